/*
 * Builds the staff page in a chain: a radio button picks the view, ViewChanged turns it into tabs,
 * and RebuildView collects the current tab's members into FList, sorts them if a sort column is
 * set and fills the grid. Column 0 of a filled row carries the TStaff pointer, and selecting,
 * editing, deleting and moving go back through it from a row to a member. Role, fingerprint
 * setting and the DisplayCols_Staff setting decide which columns are seen. Changes go to the
 * member object, then to the master data module, then back to the grid. Fingerprint and attendance
 * functions arrive as callbacks, and their buttons stay disabled until these are installed.
 */
#include "master/staff/FormStaffAdmin.h"

#include "core/model/MenuClasses.h"
#include "core/model/ShopClasses.h"
#include "core/model/TaxRules.h"
#include "core/settings/VesmarEnvironments.h"
#include "master/VesmarMasterDm.h"
#include "master/staff/StaffEditor.h"
#include "platform/rtl/Cp932.h"
#include "platform/rtl/Formats.h"
#include "ui/controls/ColumnFit.h"
#include "ui/controls/StringGrid.h"
#include "ui/controls/VesmarDialogs.h"
#include "ui/forms/FormUtility.h"
#include "ui/printing/VesmarGridPrinter.h"
#include "ui/printing/VesmarPrintDlg.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPointer>
#include <QRadioButton>
#include <QTabBar>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Header, ID and name colours are used both on screen and in print, while the selection colour is
// for the screen only.
const TColor StaffAdminHeader = static_cast<TColor>(0xFF9A9A);
const TColor StaffAdminFixed = static_cast<TColor>(0xA5BC7E);
const TColor StaffAdminName = static_cast<TColor>(0xBCFCDE);
const TColor StaffAdminSelection = static_cast<TColor>(0x3EBBFF);

struct TStaffAdminColumn {
  const char* Title;
  int Width;
};
// The position in this table is the column number. SetStaffRow, StaffAdminCompare, ColumnShown and
// the saved DisplayCols_Staff numbers all depend on it, so inserting a column in the middle means
// changing them together.
const TStaffAdminColumn StaffAdminColumns[StaffGridColumnCount] = {
    {"ID", 36},         {"名前", 100},         {"ふりがな", 100}, {"性別", 36},       {"ランク", 100},
    {"所属店舗", 100},  {"他に表示する店舗", 160}, {"〒", 100},      {"住所", 160},      {"電話番号1", 100},
    {"電話番号2", 100}, {"誕生日", 100},       {"入社日", 100},   {"マイナンバー", 100}, {"備考", 200},
    {"指紋登録", 100}};

// A static inside a function is built on first use, so the hooks can be installed at any point of
// start-up, whatever the order in which globals are initialised.
TStaffFingerprintHooks& StaffAdminFingerHooks() {
  static TStaffFingerprintHooks hooks;
  return hooks;
}

std::function<TFormCustomChild*()>& StaffAdminAttendance() {
  static std::function<TFormCustomChild*()> accessor;
  return accessor;
}

// Without an Environment the answer is false, so the page falls back to its read-only state.
bool StaffAdminIsAdmin() { return Environment && Environment->HasRole(akAdmin); }
bool StaffAdminFingerOn() { return Environment && Environment->FingerAuth.Enabled; }

TXvButton* StaffAdminButton(TFormCustomChild* page, const char* name, const QString& caption, const QString& hint) {
  auto* b = new TXvButton(page->ToolBar);
  b->setObjectName(QString::fromLatin1(name));
  b->SetCaption(caption);
  b->resize(75, 65);
  if (!hint.isEmpty()) SetControlHint(b, hint);
  return b;
}

// Values up to 15 count as no date and give an empty cell, so 0 shows nothing while 45000 shows
// 2023年3月15日. The quoted characters in the format are literal text.
QString StaffAdminDate(TDateTime d) {
  return d > 15 ? FormatDateTime(QStringLiteral("yyyy\"年\"m\"月\"d\"日\""), d) : QString();
}

// Byte strings in which a-z and A-Z compare equal regardless of case.
int StaffAdminCompareText(const QString& a, const QString& b) {
  // Comparing the CP932 bytes rather than the QString makes the order follow the Japanese code
  // page instead of Unicode.
  const QByteArray x = ToCp932(a), y = ToCp932(b);
  const int n = std::min(x.size(), y.size());
  for (int i = 0; i < n; ++i) {
    // The bytes have to be unsigned: as signed chars the lead bytes of Japanese characters would
    // be negative and sort before ASCII.
    unsigned char cx = static_cast<unsigned char>(x[i]), cy = static_cast<unsigned char>(y[i]);
    if (cx >= 'A' && cx <= 'Z') cx = static_cast<unsigned char>(cx + 32);
    if (cy >= 'A' && cy <= 'Z') cy = static_cast<unsigned char>(cy + 32);
    if (cx != cy) return cx < cy ? -1 : 1;
  }
  // When the common part is equal the shorter text comes first, so "Ab" sorts before "abc".
  return x.size() == y.size() ? 0 : (x.size() < y.size() ? -1 : 1);
}

// Comparing instead of subtracting avoids overflow on values far apart.
int StaffAdminCompareInt(long long a, long long b) { return a < b ? -1 : (a > b ? 1 : 0); }

// Rank or shop by sort index, a member without one after all others.
int StaffAdminCompareRef(const TNumberedObject* a, const TNumberedObject* b) {
  // Two missing references have to compare equal, or the sort would lose its strict ordering.
  // SortList reverses the result for a descending sort, so members without a rank or shop then
  // come first.
  if (!a || !b) return a == b ? 0 : (a ? -1 : 1);
  return StaffAdminCompareInt(a->SortIndex(), b->SortIndex());
}

// Returns a negative, zero or positive value for the ascending order of one grid column. Both
// members need a non-null Address(), as the address columns read through it without a test. Column
// 15 has no case and yields 0, so sorting by it leaves the order unchanged.
int StaffAdminCompare(int col, const TStaff* a, const TStaff* b) {
  const TAddress* x = a->Address();
  const TAddress* y = b->Address();
  switch (col) {
    case 1: return StaffAdminCompareText(a->GetFullName(), b->GetFullName());
    case 2: return StaffAdminCompareText(a->GetKanaFullName(), b->GetKanaFullName());
    case 3: return StaffAdminCompareInt(a->Sexuality, b->Sexuality);
    case 4: return StaffAdminCompareRef(a->Rank, b->Rank);
    case 5: return StaffAdminCompareRef(a->Shop(), b->Shop());
    case 6: return StaffAdminCompareText(a->GetWorkShopsText(), b->GetWorkShopsText());
    case 7: return StaffAdminCompareText(x->PostNo1() + x->PostNo2(), y->PostNo1() + y->PostNo2());
    case 8: return StaffAdminCompareText(x->Address1() + x->Address2(), y->Address1() + y->Address2());
    case 9: return StaffAdminCompareText(x->Tel1, y->Tel1);
    case 10: return StaffAdminCompareText(x->Tel2, y->Tel2);
    case 11:
      // Rounding down drops the time of day: 30000.25 and 30000.75 are the same birthday.
      return StaffAdminCompareInt(static_cast<long long>(std::floor(a->Birthday)),
                                  static_cast<long long>(std::floor(b->Birthday)));
    case 12:
      return StaffAdminCompareInt(static_cast<long long>(std::floor(a->EnteredDate)),
                                  static_cast<long long>(std::floor(b->EnteredDate)));
    case 13: return StaffAdminCompareText(a->MyNumber, b->MyNumber);
    case 14: return StaffAdminCompareText(a->Memo, b->Memo);
    default: return 0;
  }
}

}  // namespace

void SetStaffFingerprintHooks(TStaffFingerprintHooks hooks) { StaffAdminFingerHooks() = std::move(hooks); }
void SetStaffAttendancePage(std::function<TFormCustomChild*()> accessor) { StaffAdminAttendance() = std::move(accessor); }
const TStaffFingerprintHooks& StaffFingerprintHooks() { return StaffAdminFingerHooks(); }
// Tells only that an accessor is installed; the accessor itself may still return null, which the
// attendance button tests on its own.
bool HasStaffAttendancePage() { return static_cast<bool>(StaffAdminAttendance()); }

QString StaffGridTitle(int col) {
  return col >= 0 && col < StaffGridColumnCount ? QString::fromUtf8(StaffAdminColumns[col].Title) : QString();
}
int StaffGridDefaultWidth(int col) { return col >= 0 && col < StaffGridColumnCount ? StaffAdminColumns[col].Width : 0; }

// FList is created as a non-owning list, so clearing it on each rebuild leaves the members alive
// in the global lists.
TFormStaffAdmin::TFormStaffAdmin(QWidget* parent) : TFormCustomChild(parent), FList(std::make_unique<TStaffList>(false)) {
  setObjectName(QStringLiteral("FormStaffAdmin"));
  SetCaption(QStringLiteral("スタッフ管理"));
  ButtonAdd = StaffAdminButton(this, "ButtonAdd", QStringLiteral("スタッフ追加"), QStringLiteral("新しいスタッフを追加します"));
  ButtonEdit = StaffAdminButton(this, "ButtonEdit", QStringLiteral("スタッフ編集"),
                                QStringLiteral("選択したスタッフの情報を編集します"));
  ButtonDelete = StaffAdminButton(this, "ButtonDelete", QStringLiteral("スタッフ削除"),
                                  QStringLiteral("選択したスタッフを削除します"));
  ButtonUp = StaffAdminButton(this, "ButtonUp", QStringLiteral("上へ"), QStringLiteral("選択したスタッフの表示順序を上にします"));
  ButtonDown =
      StaffAdminButton(this, "ButtonDown", QStringLiteral("下へ"), QStringLiteral("選択したスタッフの表示順序を下にします"));
  ButtonPrint = StaffAdminButton(this, "ButtonPrint", QStringLiteral("印刷"), QStringLiteral("スタッフの一覧を印刷します"));
  ButtonExport = StaffAdminButton(this, "ButtonExport", QStringLiteral("エクスポート"),
                                  QStringLiteral("スタッフの一覧をファイルに出力します"));
  ButtonAttendance =
      StaffAdminButton(this, "ButtonAttendance", QStringLiteral("勤怠管理"), QStringLiteral("勤怠管理表を表示します"));
  ButtonFinger =
      StaffAdminButton(this, "ButtonFinger", QStringLiteral("指紋登録"), QStringLiteral("スタッフの指紋を登録します"));
  ButtonUp->Tag = -1;
  ButtonDown->Tag = 1;
  ButtonAdd->OnClick = [this](QObject*) { ButtonAddClick(); };
  ButtonEdit->OnClick = [this](QObject*) { ButtonEditClick(); };
  ButtonDelete->OnClick = [this](QObject*) { ButtonDeleteClick(); };
  ButtonUp->OnClick = [this](QObject*) { ButtonMoveClick(-1); };
  ButtonDown->OnClick = [this](QObject*) { ButtonMoveClick(1); };
  ButtonPrint->OnClick = [this](QObject*) { ButtonPrintClick(); };
  ButtonExport->OnClick = [this](QObject*) { ButtonExportClick(); };
  ButtonFinger->OnClick = [this](QObject*) { ButtonFingerClick(); };
  // The accessor is looked up at each click, not captured here, so it may be installed after the
  // page has been built.
  ButtonAttendance->OnClick = [this](QObject*) {
    if (StaffAdminAttendance())
      if (TFormCustomChild* page = StaffAdminAttendance()()) ShowPage(page, this);
  };

  auto* layout = new QVBoxLayout(ClientArea);
  LabelReadOnly = MakeReadOnlyNotice(ClientArea);
  layout->addWidget(LabelReadOnly);
  auto* views = new QHBoxLayout;
  RadioAll = new QRadioButton(QStringLiteral("すべて表示"), ClientArea);
  RadioShop = new QRadioButton(QStringLiteral("店舗別に表示"), ClientArea);
  RadioVisitType = new QRadioButton(QStringLiteral("来店種別毎に表示"), ClientArea);
  // Checked before the toggled signals are connected, so ViewChanged does not run while the tabs
  // and the grid do not exist yet.
  RadioAll->setChecked(true);
  views->addWidget(RadioAll);
  views->addWidget(RadioShop);
  views->addWidget(RadioVisitType);
  views->addStretch();
  ButtonField = new TXvButton(ClientArea);
  ButtonField->setObjectName(QStringLiteral("ButtonField"));
  ButtonField->SetCaption(QStringLiteral("項目選択"));
  ButtonField->setFixedSize(80, 24);
  views->addWidget(ButtonField);
  layout->addLayout(views);
  TabsMain = new QTabBar(ClientArea);
  layout->addWidget(TabsMain);
  auto* body = new QHBoxLayout;
  GridStaff = new TStringGrid(ClientArea);
  GridStaff->setObjectName(QStringLiteral("GridStaff"));
  body->addWidget(GridStaff, 1);
  PanelField = new QWidget(ClientArea);
  auto* fl = new QVBoxLayout(PanelField);
  fl->addWidget(new QLabel(QStringLiteral("表示する項目"), PanelField));
  CLBoxField = new QListWidget(PanelField);
  CLBoxField->setObjectName(QStringLiteral("CLBoxField"));
  fl->addWidget(CLBoxField, 1);
  auto* close = new TXvButton(PanelField);
  close->SetCaption(QStringLiteral("閉じる >>"));
  close->setFixedSize(80, 24);
  fl->addWidget(close);
  PanelField->setFixedWidth(180);
  PanelField->hide();
  body->addWidget(PanelField);
  layout->addLayout(body, 1);

  ButtonField->OnClick = [this](QObject*) { PanelField->show(); };
  close->OnClick = [this](QObject*) { PanelField->hide(); };
  for (QRadioButton* r : {RadioAll, RadioShop, RadioVisitType})
    connect(r, &QRadioButton::toggled, this, [this](bool on) {
      // Changing the view makes one button report off and another on; reacting only to "on"
      // rebuilds the page once.
      if (on) ViewChanged();
    });
  connect(TabsMain, &QTabBar::currentChanged, this, [this] { RebuildView(); });
  connect(CLBoxField, &QListWidget::itemChanged, this, [this] {
    if (!FLoadingFields) FieldCheckChanged();
  });
  // Comes after the chooser's itemChanged connection, so FLoadingFields has to keep this first
  // fill from being taken for a user's choice.
  InitStaffGrid(GridStaff);
  AttachStaffGrid(GridStaff);
  GridStaff->OnDblClick = [this](QObject*) { ButtonEditClick(); };
  // Sorting by a header click is set up here and not in AttachStaffGrid, so a grid attached by
  // another form does not sort this page's list.
  GridStaff->OnMouseUp = [this](QObject*, Qt::MouseButton, Qt::KeyboardModifiers, int x, int y) {
    int col = -1, row = -1;
    if (GridStaff->MouseToCell(x, y, col, row) && row == 0) SortByColumn(col);
  };
}

TFormStaffAdmin::~TFormStaffAdmin() {
  // FieldCheckChanged changes only the settings object in memory; here it is handed over for
  // saving, provided the Environment still exists.
  if (Environment) SaveStaffAdminEnv(Environment->StaffAdmin);
}

// With fingerprints off, column 15 is left out of the grid altogether instead of being hidden, so
// code that touches it has to check the grid's column count.
int TFormStaffAdmin::ColumnCount() const { return StaffAdminFingerOn() ? 16 : 15; }

// ID and name are shown in every case. The role test comes before the setting, so a 13 stored in
// DisplayCols_Staff does not reveal that column. An empty setting shows every other column;
// "0,1,4" shows ID, name and rank only. An entry that is not a number converts to 0 and matches
// nothing here.
bool TFormStaffAdmin::ColumnShown(int col) const {
  if (col <= 1) return true;
  if (col == 13 && !StaffAdminIsAdmin()) return false;
  const QString setting = Environment ? Environment->StaffAdmin.DisplayCols_Staff.trimmed() : QString();
  if (setting.isEmpty()) return true;
  for (const QString& part : setting.split(u',', Qt::SkipEmptyParts))
    if (part.trimmed().toInt() == col) return true;
  return false;
}

void TFormStaffAdmin::FillFieldChooser() {
  // Adding and checking items raises itemChanged. Without this flag FieldCheckChanged would
  // overwrite DisplayCols_Staff from a half-filled list while ColumnShown is still reading it.
  FLoadingFields = true;
  CLBoxField->clear();
  const bool admin = StaffAdminIsAdmin();
  for (int c = 0; c < ColumnCount(); ++c) {
    auto* item = new QListWidgetItem(StaffGridTitle(c), CLBoxField);
    item->setData(Qt::UserRole, StaffGridDefaultWidth(c));
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(ColumnShown(c) ? Qt::Checked : Qt::Unchecked);
    // A disabled line cannot be toggled by the user, which keeps its check in step with the fixed
    // answers of ColumnShown.
    if (c <= 1 || (c == 13 && !admin)) item->setFlags(item->flags() & ~Qt::ItemIsEnabled);
  }
  FLoadingFields = false;
}

void TFormStaffAdmin::ApplyColumnWidths(TStringGrid* grid) {
  // A hidden column stays in the grid with width -1, so the column numbers remain valid for cells,
  // sorting and export.
  for (int c = 0; c < grid->ColCount(); ++c) grid->SetColWidths(c, ColumnShown(c) ? StaffGridDefaultWidth(c) : -1);
}

void TFormStaffAdmin::InitStaffGrid(TStringGrid* grid) {
  grid->SetColCount(ColumnCount());
  // ID and name stay in place while the other columns scroll sideways.
  grid->SetFixedCols(2);
  grid->SetFixedRows(1);
  grid->SetDefaultColWidth(100);
  grid->SetDefaultRowHeight(18);
  for (int c = 0; c < grid->ColCount(); ++c) grid->SetCells(c, 0, StaffGridTitle(c));
  // The chooser is refilled even when the grid belongs to another form, since both depend on the
  // same role and settings.
  FillFieldChooser();
  ApplyColumnWidths(grid);
}

void TFormStaffAdmin::FieldCheckChanged() {
  QStringList checked;
  for (int i = 0; i < CLBoxField->count(); ++i)
    if (CLBoxField->item(i)->checkState() == Qt::Checked) checked << QString::number(i);
  if (Environment) Environment->StaffAdmin.DisplayCols_Staff = checked.join(u',');
  ApplyColumnWidths(GridStaff);
  GridStaff->InvalidateGrid();
}

void TFormStaffAdmin::SetStaffRow(TStringGrid* grid, int row, TStaff* s) {
  const TAddress* a = s->Address();
  // SelectedStaff, ButtonMoveClick and the highlight in GridStaffDrawCell read the member back
  // from column 0, so the object has to be set there.
  grid->SetObjects(0, row, s);
  grid->SetCells(0, row, QString::number(s->ID()));
  grid->SetCells(1, row, s->FamilyName + u' ' + s->FirstName);
  grid->SetCells(2, row, s->KanaFamilyName + u' ' + s->KanaFirstName);
  grid->SetCells(3, row, GetSexName(s->Sexuality));
  grid->SetCells(4, row, s->Rank ? s->Rank->GetCaption() : QString());
  grid->SetCells(5, row, s->Shop() ? s->Shop()->GetCaption() : QString());
  grid->SetCells(6, row, s->GetWorkShopsText());
  // "150" and "0001" give "150-0001"; with both parts empty the cell stays blank instead of
  // showing a lone hyphen.
  grid->SetCells(7, row, a->PostNo1().isEmpty() && a->PostNo2().isEmpty() ? QString() : a->PostNo1() + u'-' + a->PostNo2());
  grid->SetCells(8, row, a->Address1() + u' ' + a->Address2());
  grid->SetCells(9, row, a->Tel1);
  grid->SetCells(10, row, a->Tel2);
  grid->SetCells(11, row, StaffAdminDate(s->Birthday));
  grid->SetCells(12, row, StaffAdminDate(s->EnteredDate));
  // The personal number never reaches the grid (nor its print or CSV) without the role.
  grid->SetCells(13, row, StaffAdminIsAdmin() ? s->MyNumber : QStringLiteral("******"));
  grid->SetCells(14, row, s->Memo);
  // The grid's own column count decides, because this grid may have been set up without the
  // fingerprint column. If no hook is installed the cell stays blank.
  if (grid->ColCount() > 15) {
    const auto& registered = StaffAdminFingerHooks().IsRegistered;
    grid->SetCells(15, row, registered && registered(s->ID()) ? QStringLiteral("登録済み") : QString());
  }
}

void TFormStaffAdmin::FillStaffGrid(TStaffList* list, TStringGrid* grid) {
  // A null list is treated as an empty one.
  const int count = list ? list->Count() : 0;
  // One row is the header and at least one data row has to remain beside it: 0 members give 2
  // rows, 5 members give 6.
  grid->SetRowCount(std::max(2, count + 1));
  grid->SetFixedRows(1);
  // Rows are reused between fills, so texts and member pointers of the previous list have to be
  // wiped. A row left with no object counts as empty for selection and drawing.
  for (int r = 1; r < grid->RowCount(); ++r)
    for (int c = 0; c < grid->ColCount(); ++c) {
      grid->SetCells(c, r, QString());
      grid->SetObjects(c, r, nullptr);
    }
  for (int i = 0; i < count; ++i) SetStaffRow(grid, i + 1, (*list)[i]);
  // Names, ranks, shops, numbers and dates shown whole; the long free texts (the other
  // shops, the address, the memo) keep their width.
  ApplyColumnWidths(grid);
  for (int c = 0; c < grid->ColCount(); ++c)
    if (ColumnShown(c) && c != 6 && c != 8 && c != 14) FitColumnToTexts(grid, c, StaffGridDefaultWidth(c), 240);
  grid->InvalidateGrid();
}

void TFormStaffAdmin::AttachStaffGrid(TStringGrid* grid) {
  // GridStaffDrawCell paints background and text of every cell, so the grid's own drawing is
  // switched off.
  grid->SetDefaultDrawing(false);
  grid->SetOptions(grid->Options() | goRowSelect);
  // The handlers hold this page and the grid by pointer, so the page has to outlive any other grid
  // it is attached to.
  grid->OnDrawCell = [this, grid](QObject*, QPainter& p, int col, int row, const QRect& r, TGridDrawState) {
    GridStaffDrawCell(grid, p, col, row, r);
  };
  grid->OnTopLeftChanged = [grid](QObject*) { grid->InvalidateGrid(); };
  grid->OnMouseDown = [this, grid](QObject*, Qt::MouseButton, Qt::KeyboardModifiers, int x, int y) {
    int col = -1, row = -1;
    // Presses on the header row do nothing here; on the page's own grid the mouse release there
    // sorts.
    if (!grid->MouseToCell(x, y, col, row) || row < 1) return;
    // SelectRow also updates the up and down buttons, which belong to the page's own grid; another
    // grid just moves its current row.
    if (grid == GridStaff)
      SelectRow(row);
    else {
      grid->SetRow(row);
      grid->InvalidateGrid();
    }
  };
}

void TFormStaffAdmin::GridStaffDrawCell(TStringGrid* grid, QPainter& p, int col, int row, const QRect& r) {
  TColor fill = clWhite;
  TColor text = clBlack;
  bool bold = false;
  if (row == 0) {
    // FSortCol describes this page's list, so only its own grid marks the sorted header. It starts
    // at 0, which marks the ID column at first.
    if (grid == GridStaff && col == FSortCol) {
      fill = 0x800000;
      text = clWhite;
    } else {
      fill = StaffAdminHeader;
      bold = true;
    }
  } else if (row == grid->Row() && grid->Objects(0, row)) {
    fill = StaffAdminSelection;
  } else if (col == 0) {
    fill = StaffAdminFixed;
  } else if (col == 1) {
    fill = StaffAdminName;
  }
  p.fillRect(r, ToQColor(fill));
  QFont f = p.font();
  f.setBold(bold);
  p.setFont(f);
  p.setPen(ToQColor(text));
  const QString s = grid->Cells(col, row);
  if (row == 0)
    p.drawText(r, Qt::AlignCenter, s);
  else if (col == 0)
    p.drawText(r.adjusted(0, 0, -2, 0), Qt::AlignRight | Qt::AlignVCenter, s);
  else
    p.drawText(r.adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, u' ' + s);
}

void TFormStaffAdmin::RefreshPage() {
  {
    // Blocking RadioAll keeps ViewChanged from running before the grid is set up again. The button
    // that loses its check still reports "off", which the handler ignores.
    const QSignalBlocker block(RadioAll);
    RadioAll->setChecked(true);
  }
  // Role and fingerprint setting may have changed since the last visit, and with them the column
  // count and the chooser's locked lines.
  InitStaffGrid(GridStaff);
  ViewChanged();
  TFormCustomChild::RefreshPage();
}

void TFormStaffAdmin::UpdatePage() {
  const bool admin = StaffAdminIsAdmin();
  // The edit button is not in this list because without the role it opens the editor read-only.
  for (TXvButton* b : {ButtonAdd, ButtonDelete, ButtonUp, ButtonDown}) b->setEnabled(admin);
  LabelReadOnly->setVisible(!admin);
  // The setting decides whether the button is seen, the installed hook whether it can be pressed.
  ButtonFinger->setVisible(StaffAdminFingerOn());
  ButtonFinger->setEnabled(static_cast<bool>(StaffAdminFingerHooks().Enrol));
  ButtonAttendance->setEnabled(static_cast<bool>(StaffAdminAttendance()));
}

void TFormStaffAdmin::ViewChanged() {
  {
    // Each tab removed or added could change the current index and trigger a rebuild with
    // half-built tabs. The signals are held back and RebuildView is called once at the end.
    const QSignalBlocker block(TabsMain);
    while (TabsMain->count()) TabsMain->removeTab(0);
    if (RadioShop->isChecked()) {
      // The tab keeps the shop itself as an untyped pointer. RebuildView casts it back according
      // to the checked radio button, so tabs and radio buttons have to change together.
      if (ShopList)
        for (TShop* s : *ShopList) TabsMain->setTabData(TabsMain->addTab(s->GetCaption()), QVariant::fromValue<void*>(s));
    } else if (RadioVisitType->isChecked()) {
      if (VisitTypeList)
        for (TVisitType* v : *VisitTypeList)
          TabsMain->setTabData(TabsMain->addTab(v->GetCaption()), QVariant::fromValue<void*>(v));
    } else {
      // These two tabs carry no data and are told apart by index: 0 for active members, 1 for
      // deleted ones.
      TabsMain->addTab(QStringLiteral(" すべてのスタッフ "));
      TabsMain->addTab(QStringLiteral(" 削除済みのスタッフ "));
    }
    TabsMain->setCurrentIndex(0);
  }
  RebuildView();
}

// Index 1 means "deleted" only in the view of all staff; in the shop view it is simply the second
// shop.
bool TFormStaffAdmin::DeletedTab() const { return RadioAll->isChecked() && TabsMain->currentIndex() == 1; }

void TFormStaffAdmin::RebuildView() {
  FList->Clear();
  const int tab = TabsMain->currentIndex();
  // With no shops or visit types there is no tab and the index is -1; data is then null and the
  // list stays empty.
  void* data = tab >= 0 ? TabsMain->tabData(tab).value<void*>() : nullptr;
  if (RadioShop->isChecked()) {
    if (auto* shop = static_cast<TShop*>(data))
      for (TStaff* s : *shop->ActiveStaffList()) FList->Add(s);
  } else if (RadioVisitType->isChecked()) {
    if (auto* vt = static_cast<TVisitType*>(data); vt && ActiveStaffList)
      for (TStaff* s : *ActiveStaffList)
        if (s->HasVisitType(vt)) FList->Add(s);
  } else if (tab == 1) {
    if (AllStaffList)
      for (TStaff* s : *AllStaffList)
        if (!s->Active) FList->Add(s);
  } else if (ActiveStaffList) {
    for (TStaff* s : *ActiveStaffList) FList->Add(s);
  }
  // The same button deletes or restores depending on the tab, so its caption has to follow every
  // tab change.
  ButtonDelete->SetCaption(DeletedTab() ? QStringLiteral("スタッフ復活") : QStringLiteral("スタッフ削除"));
  // Without a sort column the rows keep the order of the list they were taken from.
  if (FSortCol != 0) SortList();
  FillStaffGrid(FList.get(), GridStaff);
}

void TFormStaffAdmin::SortList() {
  if (FSortCol == 0) {
    FList->Sort();
    return;
  }
  const int col = FSortCol;
  const bool desc = FDescending;
  std::vector<TStaff*> items;
  for (TStaff* s : *FList) items.push_back(s);
  // A stable sort keeps members with equal keys in their previous order. Descending tests c > 0
  // rather than negating the ascending test, so equal members still compare as "not before" each
  // other, as std::stable_sort requires.
  std::stable_sort(items.begin(), items.end(), [col, desc](const TStaff* a, const TStaff* b) {
    const int c = StaffAdminCompare(col, a, b);
    return desc ? c > 0 : c < 0;
  });
  // The pointers are already copied into items, and the list does not own the members, so emptying
  // and refilling it only changes the order.
  FList->Clear();
  for (TStaff* s : items) FList->Add(s);
}

void TFormStaffAdmin::SortByColumn(int col) {
  if (col < 0 || col >= GridStaff->ColCount()) return;
  FSortCol = col;
  SortList();
  FillStaffGrid(FList.get(), GridStaff);
  FDescending = !FDescending;
}

void TFormStaffAdmin::SelectRow(int row) {
  if (row < 1 || row >= GridStaff->RowCount()) return;
  GridStaff->SetRow(row);
  // The first data row cannot move up and the last cannot move down: with 5 members there are 6
  // rows, and row 5 disables the down button. Without the role both buttons stay as UpdatePage
  // left them.
  if (StaffAdminIsAdmin()) {
    ButtonUp->setEnabled(row >= 2);
    ButtonDown->setEnabled(row < GridStaff->RowCount() - 1);
  }
  GridStaff->InvalidateGrid();
}

// Gives null for the header row and for the blank row of an empty list, so callers have to test
// the result.
TStaff* TFormStaffAdmin::SelectedStaff() const {
  const int row = GridStaff->Row();
  if (row < 1 || row >= GridStaff->RowCount()) return nullptr;
  return static_cast<TStaff*>(GridStaff->Objects(0, row));
}

void TFormStaffAdmin::ButtonAddClick() {
  if (!StaffAdminIsAdmin()) return;
  // The unique_ptr holds the new member until the editor is accepted; cancelling returns early and
  // frees it.
  auto staff = TStaff::New();
  staff->SetID(GetDModuleMaster()->GetNewStaffID());
  // A new member starts with all visit types assigned, which the editor can then change.
  if (VisitTypeList) staff->VisitTypes()->AddRefsFrom(VisitTypeList);
  TShop* shop = nullptr;
  // The shop offered is that of the current shop tab, otherwise the first shop, or null if there
  // are none.
  if (RadioShop->isChecked() && TabsMain->currentIndex() >= 0)
    shop = static_cast<TShop*>(TabsMain->tabData(TabsMain->currentIndex()).value<void*>());
  if (!shop && ShopList && ShopList->Count()) shop = ShopList->First();
  TStaffEditor* editor = GetStaffEditor();
  editor->SetReadOnly(false);
  if (!editor->Execute(staff.get(), shop)) return;
  // release() below empties the unique_ptr, so the raw pointer is taken first for the steps after
  // it.
  TStaff* s = staff.get();
  s->Assign(editor->Staff());
  s->SetSortIndex(s->ID());
  s->SetShop(editor->Shop());
  if (s->Active && ActiveStaffList) ActiveStaffList->Add(s);
  // Ownership passes to the global list here; from now on the member must not be deleted by this
  // method.
  AllStaffList->AddItem(staff.release(), false);
  if (GetDModuleMaster()->SaveStaff(s, true) <= 0) return;
  // For example, proposed as 41 but saved as 42: the sort index is still 41, so it is set to 42
  // and saved separately.
  if (s->SortIndex() != s->ID()) {  // the save took another ID than the one proposed
    s->SetSortIndex(s->ID());
    GetDModuleMaster()->SaveStaffSortIndex(s);
  }
  RebuildView();
}

void TFormStaffAdmin::ButtonEditClick() {
  TStaff* staff = SelectedStaff();
  if (!staff) return;
  TStaffEditor* editor = GetStaffEditor();
  editor->SetReadOnly(!StaffAdminIsAdmin());
  if (!editor->Execute(staff, staff->Shop())) return;
  // Has to be read before SetShop below, or the lists of the former shop could no longer be found.
  TShop* oldShop = staff->Shop();
  staff->Assign(editor->Staff());
  if (editor->ShopChanged()) {
    if (oldShop) {
      // Extract takes the pointer out without destroying the member, which is still in use.
      oldShop->StaffList()->Extract(staff);
      oldShop->ActiveStaffList()->Extract(staff);
    }
    staff->SetShop(editor->Shop());
  }
  if (GetDModuleMaster()->SaveStaff(staff) <= 0) return;
  // Only this row is rewritten, so the member keeps its place in the grid until the next rebuild.
  SetStaffRow(GridStaff, GridStaff->Row(), staff);
  GridStaff->InvalidateGrid();
}

void TFormStaffAdmin::ButtonDeleteClick() {
  if (!StaffAdminIsAdmin()) return;
  TStaff* staff = SelectedStaff();
  if (!staff) return;
  const bool restore = DeletedTab();
  const QString question = staff->GetFullName() + (restore ? QStringLiteral(" を元に戻します。よろしいですか？")
                                                           : QStringLiteral(" を削除します。よろしいですか？"));
  if (Dialogs().MessageDlg(question, TMsgDlgType::mtInformation, mbYes | mbCancel) != mrYes) return;
  // The flag is set before the save because SaveStaff is given the member itself and has to see
  // the new state.
  staff->Active = restore;
  if (GetDModuleMaster()->SaveStaff(staff) <= 0) return;
  // The lists are changed only once the save has succeeded. AllStaffList is left alone: a deleted
  // member stays there with Active off, which is where the deleted tab finds it.
  TShop* shop = staff->Shop();
  if (restore) {
    if (ActiveStaffList) ActiveStaffList->Add(staff);
    if (shop) {
      shop->StaffList()->Add(staff);
      shop->ActiveStaffList()->Add(staff);
    }
  } else {
    if (ActiveStaffList) ActiveStaffList->Extract(staff);
    if (shop) {
      shop->StaffList()->Extract(staff);
      shop->ActiveStaffList()->Extract(staff);
    }
  }
  RebuildView();
}

// The tag is the row step, -1 for up and 1 for down. The partner is the neighbour in the current
// view, so within a shop tab two members of that shop trade places even if others lie between them
// in the full list.
void TFormStaffAdmin::ButtonMoveClick(int tag) {
  if (!StaffAdminIsAdmin()) return;
  const int row = GridStaff->Row();
  const int other = row + tag;
  if (row < 1 || other < 1 || other >= GridStaff->RowCount()) return;
  auto* a = static_cast<TStaff*>(GridStaff->Objects(0, row));
  auto* b = static_cast<TStaff*>(GridStaff->Objects(0, other));
  if (!a || !b) return;
  const int ia = AllStaffList->IndexOf(a), ib = AllStaffList->IndexOf(b);
  if (ia >= 0 && ib >= 0) AllStaffList->Exchange(ia, ib);
  // The two sort indexes are swapped, not renumbered: 12 and 15 become 15 and 12, and no other
  // member has to be saved.
  const int sa = a->SortIndex();
  a->SetSortIndex(b->SortIndex());
  b->SetSortIndex(sa);
  GetDModuleMaster()->SaveStaffSortIndex(a);
  GetDModuleMaster()->SaveStaffSortIndex(b);
  RebuildView();
  // The rebuild refills all rows, so the moved member is looked up by pointer to keep it selected
  // for another click.
  for (int r = 1; r < GridStaff->RowCount(); ++r)
    if (GridStaff->Objects(0, r) == a) SelectRow(r);
}

void TFormStaffAdmin::ButtonPrintClick() {
  TNormalPrintDlg* dlg = NormalPrintDlg();
  const QString title = Caption();
  dlg->Param->Orientation = 0;
  dlg->Param->JobTitle = title;
  // One handler serves both printing and preview; the Preview flag in the parameters tells them
  // apart.
  auto run = [this, title](TVesmarCustomPrintDlg* sender, TVesmarPrintParam* param) {
    TVesmarGridPrinter p(&sender->Printer().Printer());
    p.Title = title;
    p.SetOrientation(param->Orientation);
    // Gives the paper the same header, ID and name colours as the screen, but no selected row and
    // no sort mark.
    p.OnDrawCell = [](TStringGrid*, QPainter&, int col, int row, TCellParam& cell) {
      if (row == 0) {
        cell.Color = StaffAdminHeader;
        cell.Font.setBold(true);
        cell.HorzAlign = 1;
      } else if (col == 0) {
        cell.Color = StaffAdminFixed;
        cell.HorzAlign = 2;
      } else if (col == 1) {
        cell.Color = StaffAdminName;
      }
    };
    p.SetGrid(GridStaff);
    if (param->Preview)
      p.Preview();
    else
      p.Print();
  };
  dlg->OnPrint = run;
  dlg->OnPreview = run;
  dlg->Execute();
  // The handlers capture this page, so they are removed as soon as the dialog returns and cannot
  // be called later without it.
  dlg->OnPrint = nullptr;
  dlg->OnPreview = nullptr;
}

void TFormStaffAdmin::ButtonExportClick() {
  QString fileName = QStringLiteral("スタッフ一覧.csv");
  if (!Dialogs().SaveFileDialog(QStringLiteral("エクスポート"),
                                QStringLiteral("CSVファイル(*.csv)|*.csv|XMLファイル(*.xml)|*.xml|全てのファイル|*.*"),
                                fileName))
    return;
  // The grid is written as it stands, with the current view and order; any result other than 0 is
  // reported as a failed write.
  if (ExportGridToCsv(GridStaff, fileName) != 0) ShowError(QStringLiteral("ファイルに書き込めませんでした。\r\n") + fileName);
}

void TFormStaffAdmin::ButtonFingerClick() {
  const auto& enrol = StaffAdminFingerHooks().Enrol;
  if (!enrol || !StaffAdminFingerOn()) return;
  // No selected member is allowed, as the hook accepts null. After success the rebuild reads the
  // registered state again for column 15.
  if (enrol(SelectedStaff())) RebuildView();
}

TFormStaffAdmin* GetFormStaffAdmin() {
  // QPointer turns null when the page is destroyed, so the next call creates a new page instead of
  // returning a dangling pointer.
  static QPointer<TFormStaffAdmin> page;
  if (!page) page = CreateChildPage<TFormStaffAdmin>();
  return page;
}
