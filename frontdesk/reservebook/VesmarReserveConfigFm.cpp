// The reservation settings page and the group editor.
#include "frontdesk/reservebook/VesmarReserveConfigFm.h"

#include "core/settings/VesmarEnvironments.h"
#include "frontdesk/reserve/VesmarReserveDm.h"
#include "platform/rtl/DateUtils.h"
#include "ui/controls/VesmarDialogs.h"
#include "ui/dates/XvTimeEditor.h"
#include "ui/forms/FormUtility.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Builds the settings page of the reservation book and the modal dialog that edits one group's
// name and members. Value changes on the page go into Environment->Reserve at once, but only while
// FReady is true, so RefreshPage can load the controls without writing them back. TableType picks
// the sheet: 1 shows the group grid, other values the staff grid. Both grids keep raw pointers to
// their list objects in column 0, and the edit, move and delete handlers take their object from
// there. After such a list changes or is loaded again, its grid has to be filled again, or rows
// and objects no longer match.
TXvButton* ReserveConfigButton(QWidget* parent, const char* name, const QString& caption, int width = 80) {
  auto* b = new TXvButton(parent);
  b->setObjectName(QString::fromLatin1(name));
  b->SetCaption(caption);
  b->setFixedSize(width, 24);
  return b;
}

// -1 unless the text is a whole number >= 0.
int ReserveConfigCount(const QString& text) {
  bool ok = false;
  // Trimming lets " 3 " pass as 3. toInt clears ok for empty text, for "2.5" and for numbers
  // beyond int, and a parsed "-1" fails the n >= 0 test, so these give -1, while "0" stays a valid
  // count.
  const int n = text.trimmed().toInt(&ok);
  return ok && n >= 0 ? n : -1;
}

}  // namespace

// ---- group editor ----------------------------------------------------------------------------

TReserveGroupEditor::TReserveGroupEditor(QWidget* parent) : TCustomSmallDlg(parent) {
  setObjectName(QStringLiteral("ReserveGroupEditor"));
  setWindowTitle(QStringLiteral("予約グループ"));
  SetHeaderText(QStringLiteral("グループ名と所属するスタッフを選択してください"));
  // The name handler below and FillLists use FWorkGroup without a null check, so a group exists
  // from construction on. Execute replaces it with a new one for each run.
  FWorkGroup = TReserveGroup::New();
  FCandidates = std::make_unique<TStaffList>(false);
  resize(460, 360);
  auto* body = new QWidget(this);
  body->setGeometry(12, 56, 436, 250);
  auto* grid = new QGridLayout(body);
  grid->addWidget(new QLabel(QStringLiteral("グループ名称："), body), 0, 0);
  EditName = new QLineEdit(body);
  EditName->setObjectName(QStringLiteral("EditName"));
  grid->addWidget(EditName, 0, 1, 1, 3);
  grid->addWidget(new QLabel(QStringLiteral("メンバー："), body), 1, 0);
  grid->addWidget(new QLabel(QStringLiteral("スタッフ一覧"), body), 1, 3);
  ListMembers = new QListWidget(body);
  ListCandidates = new QListWidget(body);
  ButtonAddMember = ReserveConfigButton(body, "ButtonAddMember", QStringLiteral("<< 追加"));
  ButtonRemoveMember = ReserveConfigButton(body, "ButtonRemoveMember", QStringLiteral("削除 >>"));
  auto* middle = new QVBoxLayout;
  middle->addStretch(1);
  middle->addWidget(ButtonAddMember);
  middle->addWidget(ButtonRemoveMember);
  middle->addStretch(1);
  grid->addWidget(ListMembers, 2, 0, 1, 2);
  grid->addLayout(middle, 2, 2);
  grid->addWidget(ListCandidates, 2, 3);
  // The name reaches the working copy with each change, so Execute does not read EditName again on
  // OK. The lambda looks FWorkGroup up when it runs and so follows the replacement made by
  // Execute.
  connect(EditName, &QLineEdit::textChanged, this, [this](const QString& t) { FWorkGroup->SetCaption(t); });
  ButtonAddMember->OnClick = [this](QObject*) { AddMember(); };
  ButtonRemoveMember->OnClick = [this](QObject*) { RemoveMember(); };
  connect(ListCandidates, &QListWidget::itemDoubleClicked, this, [this] { AddMember(); });
  connect(ListMembers, &QListWidget::itemDoubleClicked, this, [this] { RemoveMember(); });
}

TReserveGroupEditor::~TReserveGroupEditor() = default;

// Rebuilds both lists so that row i of a list is index i of FWorkGroup->Staffs() or FCandidates.
// AddMember and RemoveMember index by the current row and depend on this match. The rows are read
// first because clear() loses the selection.
void TReserveGroupEditor::FillLists() {
  const int member = ListMembers->currentRow(), candidate = ListCandidates->currentRow();
  ListMembers->clear();
  for (TStaff* s : *FWorkGroup->Staffs()) ListMembers->addItem(s->GetFullName());
  ListCandidates->clear();
  for (TStaff* s : *FCandidates) ListCandidates->addItem(s->GetFullName());
  // Keeps the selection near the moved entry: with the last of 3 candidates moved, row 2 becomes
  // min(2, 1) = 1, the new last one. An empty list gives -1, which means no selection, and a
  // former -1 stays -1.
  ListMembers->setCurrentRow(std::min(member, ListMembers->count() - 1));
  ListCandidates->setCurrentRow(std::min(candidate, ListCandidates->count() - 1));
}

// Moves the current candidate into the working group; the caller's group is not touched. The staff
// pointer is taken before Delete(i), since index i names someone else afterwards. It is reached by
// the button and by a double click on the candidates.
void TReserveGroupEditor::AddMember() {
  const int i = ListCandidates->currentRow();
  // currentRow() is -1 when nothing is selected, for example after the last candidate has been
  // moved.
  if (i < 0 || i >= FCandidates->Count()) return;
  TStaff* s = (*FCandidates)[i];
  FWorkGroup->Staffs()->Add(s);
  FCandidates->Delete(i);
  FillLists();
}

// The reverse of AddMember: the pointer is read and added to the candidates before index i is
// deleted from the group, and FillLists then brings rows and indexes back in step.
void TReserveGroupEditor::RemoveMember() {
  const int i = ListMembers->currentRow();
  if (i < 0 || i >= FWorkGroup->Staffs()->Count()) return;
  TStaff* s = (*FWorkGroup->Staffs())[i];
  FCandidates->Add(s);
  FWorkGroup->Staffs()->Delete(i);
  FillLists();
}

// The dialog object is kept between calls, so each run starts with a new working group and an
// emptied candidate list; otherwise changes from an earlier cancelled run would show up again.
// group must not be null, as it is written to on OK.
bool TReserveGroupEditor::Execute(TReserveGroup* group) {
  FWorkGroup = TReserveGroup::New();
  FWorkGroup->Assign(group);
  FCandidates->Clear();
  // Candidates are the shop's staff minus the members, compared by ID and not by pointer, so
  // nobody who already belongs to the group is offered again.
  for (TStaff* s : *ShopStaffList)
    if (!FWorkGroup->ContainsStaffID(s->ID())) FCandidates->Add(s);
  {
    // Loading the name is not an edit, so the textChanged handler is kept out of it. The blocker
    // ends with this scope, and typing in the dialog works normally again.
    const QSignalBlocker block(EditName);
    EditName->setText(FWorkGroup->GetCaption());
  }
  FillLists();
  // Any result other than mrOk leaves here, before the copy is assigned back, so the caller's
  // group keeps its old name and members.
  if (ShowModal() != mrOk) return false;
  group->Assign(FWorkGroup.get());
  return true;
}

// One dialog is created on first use and then shared. QPointer becomes null when Qt destroys the
// dialog, so a later call builds a new one and does not return a dangling pointer.
TReserveGroupEditor* GetReserveGroupEditor() {
  static QPointer<TReserveGroupEditor> dlg;
  if (!dlg) dlg = TCustomSmallDlg::Create<TReserveGroupEditor>();
  return dlg;
}

// ---- settings page ---------------------------------------------------------------------------

TFormReserveConfig::TFormReserveConfig(QWidget* parent) : TFormCustomChild(parent) {
  // The constructor builds and wires the controls but loads no values. FReady is still false here,
  // so signals from setting ranges do not reach Environment->Reserve; RefreshPage does the
  // loading.
  setObjectName(QStringLiteral("FormReserveConfig"));
  SetCaption(QStringLiteral("予約設定"));
  auto* kind = new QGroupBox(QStringLiteral("予約表の種類"), ClientArea);
  RadioTypeA = new QRadioButton(QStringLiteral("Aタイプ"), kind);
  RadioTypeB = new QRadioButton(QStringLiteral("Bタイプ"), kind);
  auto* kindLayout = new QHBoxLayout(kind);
  kindLayout->addWidget(RadioTypeA);
  kindLayout->addWidget(RadioTypeB);
  kindLayout->addStretch(1);

  auto* times = new QGroupBox(QStringLiteral("時間表"), ClientArea);
  auto* timeLayout = new QGridLayout(times);
  EditStartTime = new TXvTimeEditor(times);
  EditEndTime = new TXvTimeEditor(times);
  SpinSpan = new TXvSpinEdit(times);
  SpinSpan->setSingleStep(5);
  SpinSpan->SetMinValue(0);
  SpinSpan->SetMaxValue(120);
  ButtonDefault = ReserveConfigButton(times, "ButtonDefault", QStringLiteral("既定の設定"));
  timeLayout->addWidget(new QLabel(QStringLiteral("開始時間："), times), 0, 0);
  timeLayout->addWidget(EditStartTime, 0, 1, 1, 2);
  timeLayout->addWidget(new QLabel(QStringLiteral("最終時間："), times), 1, 0);
  timeLayout->addWidget(EditEndTime, 1, 1, 1, 2);
  timeLayout->addWidget(new QLabel(QStringLiteral("時間間隔："), times), 2, 0);
  timeLayout->addWidget(SpinSpan, 2, 1);
  timeLayout->addWidget(new QLabel(QStringLiteral("分"), times), 2, 2);
  timeLayout->addWidget(ButtonDefault, 3, 1, 1, 2);
  GroupTypeB = new QGroupBox(QStringLiteral("Bタイプ"), times);
  auto* bLayout = new QHBoxLayout(GroupTypeB);
  SpinRowsPerTime = new TXvSpinEdit(GroupTypeB);
  SpinRowsPerTime->SetMinValue(1);
  SpinRowsPerTime->SetMaxValue(99);
  bLayout->addWidget(new QLabel(QStringLiteral("時間ごとの枠数："), GroupTypeB));
  bLayout->addWidget(SpinRowsPerTime);
  timeLayout->addWidget(GroupTypeB, 4, 0, 1, 3);
  auto* order = new QWidget(ClientArea);
  auto* orderLayout = new QHBoxLayout(order);
  orderLayout->addWidget(new QLabel(QStringLiteral("表示順序"), order));
  ButtonUp = ReserveConfigButton(order, "ButtonUp", QStringLiteral("上へ"), 60);
  ButtonDown = ReserveConfigButton(order, "ButtonDown", QStringLiteral("下へ"), 60);
  orderLayout->addWidget(ButtonUp);
  orderLayout->addWidget(ButtonDown);

  Pages = new QStackedWidget(ClientArea);
  auto* sheetA = new QWidget;
  auto* aLayout = new QVBoxLayout(sheetA);
  aLayout->addWidget(new QLabel(QStringLiteral("各スタッフの予約枠割り当て"), sheetA));
  aLayout->addWidget(new QLabel(QStringLiteral("予約を取らないスタッフは「0」にしてください"), sheetA));
  GridStaff = new TStringGrid(sheetA);
  GridStaff->setObjectName(QStringLiteral("GridStaff"));
  aLayout->addWidget(GridStaff, 1);
  auto* sheetB = new QWidget;
  auto* sbLayout = new QVBoxLayout(sheetB);
  sbLayout->addWidget(new QLabel(QStringLiteral("予約グループの設定"), sheetB));
  auto* groupButtons = new QHBoxLayout;
  ButtonAddGroup = ReserveConfigButton(sheetB, "ButtonAddGroup", QStringLiteral("追加"), 60);
  ButtonEditGroup = ReserveConfigButton(sheetB, "ButtonEditGroup", QStringLiteral("編集"), 60);
  ButtonDeleteGroup = ReserveConfigButton(sheetB, "ButtonDeleteGroup", QStringLiteral("削除"), 60);
  groupButtons->addWidget(ButtonAddGroup);
  groupButtons->addWidget(ButtonEditGroup);
  groupButtons->addWidget(ButtonDeleteGroup);
  groupButtons->addStretch(1);
  sbLayout->addLayout(groupButtons);
  GridGroup = new TStringGrid(sheetB);
  GridGroup->setObjectName(QStringLiteral("GridGroup"));
  sbLayout->addWidget(GridGroup, 1);
  // The order of these two calls fixes the page numbers used by ShowTableTypePage: 0 for the staff
  // sheet, 1 for the group sheet.
  Pages->addWidget(sheetA);
  Pages->addWidget(sheetB);

  auto* left = new QVBoxLayout;
  left->addWidget(times);
  left->addWidget(order);
  left->addStretch(1);
  auto* middle = new QHBoxLayout;
  middle->addLayout(left);
  middle->addWidget(Pages, 1);
  auto* client = new QVBoxLayout(ClientArea);
  client->addWidget(kind);
  client->addLayout(middle, 1);

  GridStaff->SetColCount(3);
  GridStaff->SetFixedCols(0);
  GridStaff->SetOptions(GridStaff->Options() | goEditing);
  // With goEditing on, this confines the cursor to column 2, the number of reservation columns, so
  // ID and name cannot be edited.
  GridStaff->OnSelectCell = [](QObject*, int col, int, bool& can) { can = col == 2; };
  // The result of SetMaxCountText is not used: text that is no valid count leaves the stored
  // number as it was and saves nothing.
  GridStaff->OnSetEditText = [this](QObject*, int col, int row, const QString& value) {
    if (col == 2) SetMaxCountText(row, value);
  };
  GridStaff->SetDefaultDrawing(false);
  GridStaff->OnDrawCell = [this](QObject*, QPainter& canvas, int col, int row, const QRect& rect, TGridDrawState) {
    TColor back = clWhite;
    Qt::Alignment align = Qt::AlignLeft;
    // The first match wins: the header row, then the current row, then the ID column. The ID cell
    // of the current row therefore takes the current-row colour and not the green one.
    if (row == 0) back = clGridHeader, align = Qt::AlignHCenter;
    else if (row == GridStaff->Row()) back = clGridCurrentRow;
    else if (col == 0) back = clGridHeaderGreen;
    if (row > 0 && col != 1) align = Qt::AlignRight;
    canvas.fillRect(rect, ToQColor(back));
    canvas.setPen(Qt::black);
    canvas.drawText(rect.adjusted(3, 0, -3, 0), int(align | Qt::AlignVCenter), GridStaff->Cells(col, row));
  };
  GridGroup->SetColCount(2);
  GridGroup->SetFixedCols(1);
  GridGroup->SetOptions(GridGroup->Options() | goRowSelect);
  GridGroup->SetDefaultRowHeight(40);
  GridGroup->OnDblClick = [this](QObject*) { ButtonEditGroupClick(); };

  // A change of type toggles both radio buttons, one off and one on. The test of on lets just the
  // newly checked one act. TableType must be stored before ShowTableTypePage, which reads it from
  // there.
  connect(RadioTypeA, &QRadioButton::toggled, this, [this](bool on) {
    if (!FReady || !on) return;
    Environment->Reserve.TableType = 0;
    ShowTableTypePage();
  });
  connect(RadioTypeB, &QRadioButton::toggled, this, [this](bool on) {
    if (!FReady || !on) return;
    Environment->Reserve.TableType = 1;
    ShowTableTypePage();
  });
  EditStartTime->OnTimeChange = [this](QObject*) {
    if (FReady) Environment->Reserve.StartTime = EditStartTime->Time();
  };
  EditEndTime->OnTimeChange = [this](QObject*) {
    if (FReady) Environment->Reserve.EndTime = EditEndTime->Time();
  };
  connect(SpinSpan, QOverload<int>::of(&QSpinBox::valueChanged), this, [this](int v) {
    // The spin edit can go down to 0, but a span of 0 makes no time slots, so it is ignored and
    // the settings keep the last positive span. Values above 0 are also passed on as the minute
    // step of both time editors.
    if (!FReady || v <= 0) return;
    Environment->Reserve.Span = v;
    EditStartTime->SetMinuteInterval(v);
    EditEndTime->SetMinuteInterval(v);
  });
  connect(SpinRowsPerTime, QOverload<int>::of(&QSpinBox::valueChanged), this, [this](int v) {
    if (FReady) Environment->Reserve.RowsPerTime = v;
  });
  ButtonDefault->OnClick = [this](QObject*) { ButtonDefaultClick(); };
  ButtonUp->OnClick = [this](QObject*) { MovePermission(-1); };
  ButtonDown->OnClick = [this](QObject*) { MovePermission(1); };
  ButtonAddGroup->OnClick = [this](QObject*) { ButtonAddGroupClick(); };
  ButtonEditGroup->OnClick = [this](QObject*) { ButtonEditGroupClick(); };
  ButtonDeleteGroup->OnClick = [this](QObject*) { ButtonDeleteGroupClick(); };
}

// Loads the controls from the settings with FReady lowered, so that setting one control does not
// write a half-loaded page back. FReady goes up again as the last step.
void TFormReserveConfig::RefreshPage() {
  TFormCustomChild::RefreshPage();
  FReady = false;
  const TReserveEnv& env = Environment->Reserve;
  (env.TableType == 1 ? RadioTypeB : RadioTypeA)->setChecked(true);
  // Called directly because the radio handlers return early while FReady is false, and setChecked
  // raises no signal when the button was checked already.
  ShowTableTypePage();
  SpinSpan->SetValue(env.Span);
  // The span handler is inactive during loading, so the minute step is set here. A stored span of
  // 0 or less becomes a step of 1 minute.
  EditStartTime->SetMinuteInterval(std::max(1, env.Span));
  EditEndTime->SetMinuteInterval(std::max(1, env.Span));
  EditStartTime->SetTime(env.StartTime);
  EditEndTime->SetTime(env.EndTime);
  FReady = true;
}

void TFormReserveConfig::FormDeactivate() {
  TFormCustomChild::FormDeactivate();
  // Nothing is saved when there is no settings object. Leaving the page is the one point here
  // where the [Reserve] values are written out.
  if (Environment) SaveReserveEnv(Environment->Reserve);
}

// Loads and shows the half that belongs to the current TableType; the other half keeps its old
// contents until its type is chosen. The rows-per-time box is filled here and not in RefreshPage,
// since it matters for type 1 alone.
void TFormReserveConfig::ShowTableTypePage() {
  if (Environment->Reserve.TableType == 1) {
    FillGroupGrid();
    SpinRowsPerTime->SetValue(Environment->Reserve.RowsPerTime);
    Pages->setCurrentIndex(1);
    GroupTypeB->show();
  } else {
    GetDModuleReserve()->LoadPermissions(ReservePermissions);
    FillStaffGrid(-1);
    Pages->setCurrentIndex(0);
    GroupTypeB->hide();
  }
}

// Shows ReservePermissions so that index i stands in row i + 1. selectRow is a grid row; a value
// outside the data rows, such as -1, leaves the row selection alone.
void TFormReserveConfig::FillStaffGrid(int selectRow) {
  // Staff without an entry get one with 0 columns, so that a number can be typed for them. It is
  // added to the list in memory and not saved here. This must come before the row count is taken
  // from the list.
  for (TStaff* s : *ShopStaffList)
    if (!ReservePermissions->FindByStaff(s)) {
      auto p = TReservePermission::NewWithID(s->ID(), QString());
      p->Staff = s;
      p->MaxCount = 0;
      ReservePermissions->Add(p.release());
    }
  // At least one row stays below the header, even with an empty list. That filler row has a null
  // object, which the handlers treat as no entry.
  GridStaff->SetRowCount(std::max(2, 1 + ReservePermissions->Count()));
  for (int r = 0; r < GridStaff->RowCount(); ++r)
    for (int c = 0; c < 3; ++c) {
      // Old pointers are removed from all cells first, because the list may have been loaded again
      // since the grid was last filled.
      GridStaff->SetCells(c, r, QString());
      GridStaff->SetObjects(c, r, nullptr);
    }
  GridStaff->SetCells(0, 0, QStringLiteral("ID"));
  GridStaff->SetCells(1, 0, QStringLiteral("名前"));
  GridStaff->SetCells(2, 0, QStringLiteral("予約枠"));
  GridStaff->SetColWidths(0, 48);
  GridStaff->SetColWidths(1, 160);
  GridStaff->SetColWidths(2, 64);
  int row = 1;
  for (TReservePermission* p : *ReservePermissions) {
    // An entry whose staff member is not resolved still shows its own ID, with an empty name.
    GridStaff->SetCells(0, row, QString::number(p->Staff ? p->Staff->ID() : p->ID()));
    GridStaff->SetCells(1, row, p->Staff ? p->Staff->GetFullName() : QString());
    GridStaff->SetCells(2, row, QString::number(p->MaxCount));
    GridStaff->SetObjects(0, row, p);
    ++row;
  }
  GridStaff->SetCol(2);
  if (selectRow >= 1 && selectRow < GridStaff->RowCount()) GridStaff->SetRow(selectRow);
  GridStaff->InvalidateGrid();
}

// Checks the row and the text before changing anything, so a refused edit leaves both the entry
// and its saved record alone. The header and the filler row have no permission object and give
// false.
bool TFormReserveConfig::SetMaxCountText(int row, const QString& text) {
  auto* p = row >= 1 && row < GridStaff->RowCount() ? static_cast<TReservePermission*>(GridStaff->Objects(0, row)) : nullptr;
  const int n = ReserveConfigCount(text);
  if (!p || n < 0) return false;
  p->MaxCount = n;
  GetDModuleReserve()->SavePermission(p);
  return true;
}

// Swaps the selected entry with its neighbour, saves the order and refills the grid with the
// cursor on the moved entry. Moving index 2 up gives j = 1, so row 2 is selected. At the ends
// nothing happens: index 0 with step -1 gives j = -1.
void TFormReserveConfig::MovePermission(int step) {
  const int row = GridStaff->Row();
  auto* p = row >= 1 ? static_cast<TReservePermission*>(GridStaff->Objects(0, row)) : nullptr;
  if (!p) return;
  const int i = ReservePermissions->IndexOf(p);
  const int j = i + step;
  if (i < 0 || j < 0 || j >= ReservePermissions->Count()) return;
  ReservePermissions->Exchange(i, j);
  GetDModuleReserve()->SavePermissionOrder(ReservePermissions);
  FillStaffGrid(j + 1);
}

// Loads the groups again before showing them, so the grid reflects what was stored. Group pointers
// taken before this call should be fetched again from column 0.
void TFormReserveConfig::FillGroupGrid() {
  GetDModuleReserve()->LoadGroups();
  GridGroup->SetRowCount(std::max(2, 1 + ReserveGroups->Count()));
  for (int r = 0; r < GridGroup->RowCount(); ++r)
    for (int c = 0; c < 2; ++c) {
      GridGroup->SetCells(c, r, QString());
      GridGroup->SetObjects(c, r, nullptr);
    }
  GridGroup->SetCells(0, 0, QStringLiteral("グループ名"));
  GridGroup->SetCells(1, 0, QStringLiteral("メンバー"));
  GridGroup->SetColWidths(0, 100);
  GridGroup->SetColWidths(1, 172);
  int row = 1;
  for (TReserveGroup* g : *ReserveGroups) {
    GridGroup->SetCells(0, row, g->GetCaption());
    GridGroup->SetCells(1, row, g->GetStaffNames());
    GridGroup->SetObjects(0, row, g);
    ++row;
  }
  GridGroup->InvalidateGrid();
}

// The new group is saved but not added to ReserveGroups here; FillGroupGrid brings it in by
// loading. On cancel the unique_ptr frees it and nothing is stored.
void TFormReserveConfig::ButtonAddGroupClick() {
  auto group = TReserveGroup::New();
  group->SetCaption(QStringLiteral("新しいグループ"));
  if (!GetReserveGroupEditor()->Execute(group.get())) return;
  GetDModuleReserve()->SaveGroup(group.get());
  FillGroupGrid();
}

// Also runs on a double click in the grid. Execute changes g itself on OK, and SaveGroup then
// stores that object; after a cancel neither the save nor the reload takes place.
void TFormReserveConfig::ButtonEditGroupClick() {
  const int row = GridGroup->Row();
  auto* g = row >= 1 ? static_cast<TReserveGroup*>(GridGroup->Objects(0, row)) : nullptr;
  if (!g || !GetReserveGroupEditor()->Execute(g)) return;
  GetDModuleReserve()->SaveGroup(g);
  FillGroupGrid();
}

void TFormReserveConfig::ButtonDeleteGroupClick() {
  const int row = GridGroup->Row();
  auto* g = row >= 1 ? static_cast<TReserveGroup*>(GridGroup->Objects(0, row)) : nullptr;
  if (!g) return;
  // Any answer other than Yes, including closing the box, keeps the group.
  if (Dialogs().MessageDlg(QStringLiteral("「") + g->GetCaption() + QStringLiteral("」を削除します。\r\nよろしいですか？"),
                           TMsgDlgType::mtInformation, mbYes | mbCancel) != mrYes)
    return;
  GetDModuleReserve()->DeleteGroup(g);
  FillGroupGrid();
}

// Sets a 10-minute span and the hours 9:00 to 22:00. The span gets into the settings through the
// spin edit's change handler, while the times are copied explicitly below. Table type and rows per
// time are not reset.
void TFormReserveConfig::ButtonDefaultClick() {
  SpinSpan->SetValue(10);
  EditStartTime->SetTime(EncodeTime(9, 0, 0, 0));
  EditEndTime->SetTime(EncodeTime(22, 0, 0, 0));
  if (FReady) {
    Environment->Reserve.StartTime = EditStartTime->Time();
    Environment->Reserve.EndTime = EditEndTime->Time();
  }
}

// Uses the same QPointer pattern as GetReserveGroupEditor: one shared page, built again if Qt has
// destroyed it.
TFormReserveConfig* GetFormReserveConfig() {
  static QPointer<TFormReserveConfig> page;
  if (!page) page = CreateChildPage<TFormReserveConfig>();
  return page;
}
