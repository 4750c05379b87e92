/*
 * Shows works and work groups in four grids and writes changes both to the global lists and
 * through GetDModuleMaster(). Each grid row keeps a raw pointer to its work or group in column 0,
 * and the button handlers read that pointer back, so a grid has to be refilled after its list
 * changes. The two dialogs edit a private copy, and their caller's object changes only after OK. A
 * new object is saved before it joins its global list. WorkCategoryList is derived from
 * TechCategoryList and WorkList and is rebuilt after changes that affect it.
 */
#include "master/works/FormWorkList.h"
#include "master/works/WorkListEntry.h"

#include "core/model/MenuClasses.h"
#include "core/model/WorkClasses.h"
#include "core/settings/VesmarEnvironments.h"
#include "master/VesmarMasterDm.h"
#include "platform/rtl/Formats.h"
#include "ui/controls/StringGrid.h"
#include "ui/controls/VesmarDialogs.h"
#include "ui/forms/FormUtility.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

const TColor WorkListIDColumn = static_cast<TColor>(0xA5BC7E);
const TColor WorkListNameColumn = static_cast<TColor>(0xBCFCDE);

// Counts as not admin while Environment is null. The role is asked again on each call, so button
// states follow it only when UpdatePage, SheetChanged or SelectWorkRow runs.
bool WorkListIsAdmin() { return Environment && Environment->HasRole(akAdmin); }

TXvButton* WorkListButton(TFormCustomChild* page, const char* name, const QString& caption, const QString& hint) {
  auto* b = new TXvButton(page->ToolBar);
  b->setObjectName(QString::fromLatin1(name));
  b->SetCaption(caption);
  b->resize(75, 65);
  SetControlHint(b, hint);
  return b;
}

// Reads back the object stored in column 0 of a row. Row 0 is the header and gives null, as does
// the blank filler row of an empty grid. The cast is unchecked, so T must match what the grid was
// filled with: TVesmarWork in the work grids, TVesmarWorkGroup in GridGroup.
template <class T>
T* WorkListObject(TStringGrid* g, int row) {
  if (row < 1 || row >= g->RowCount()) return nullptr;
  return static_cast<T*>(g->Objects(0, row));
}

// Each line carries its work as a raw pointer in Qt::UserRole, and the add and remove handlers of
// TWorkGroupDlg cast it back to the same type. Refilling destroys the old items, and the selection
// goes with them.
void WorkListFillBox(QListWidget* box, const QList<TVesmarWork*>& works) {
  box->clear();
  for (TVesmarWork* w : works) {
    auto* item = new QListWidgetItem(WorkListItemText(w), box);
    item->setData(Qt::UserRole, QVariant::fromValue<void*>(w));
  }
}

// Returns a separate list of the pointers, so it stays valid when the group's own list is changed
// or cleared afterwards.
QList<TVesmarWork*> WorkListMembers(const TVesmarWorkGroup* group) {
  QList<TVesmarWork*> list;
  for (TVesmarWork* w : *group->Works()) list << w;
  return list;
}

// Has to run after a work is added, deleted, moved or given another category, because
// FillCategoryWorkGrid reads WorkCategoryList and not WorkList. Does nothing until all three lists
// exist.
void WorkListRebuildCategories() {
  if (WorkCategoryList && TechCategoryList && WorkList) WorkCategoryList->Build(TechCategoryList, WorkList);
}

}  // namespace

QString WorkListItemText(const TVesmarWork* w) {
  if (w->Category) return w->GetCaption() + QStringLiteral("（") + w->Category->GetCaption() + QStringLiteral("）");
  return QStringLiteral("[") + QString::number(w->ID()) + QStringLiteral("]") + w->GetCaption();
}

QString GroupWorksText(const TVesmarWorkGroup* group) {
  QString text;
  for (TVesmarWork* w : *group->Works()) text += WorkListItemText(w) + QStringLiteral("  ");
  return text;
}

// ---- TWorkDlg -------------------------------------------------------------------------------

TWorkDlg::TWorkDlg(QWidget* parent) : TCustomSmallDlg(parent), FWork(TVesmarWork::New()) {
  setObjectName(QStringLiteral("WorkDlg"));
  setWindowTitle(QStringLiteral("作業項目入力"));
  resize(380, 300);
  int y = 52;
  // Places a label and its control on one line and moves y down by 28. The seven rows start at 52,
  // so y ends at 52 + 7 * 28 = 248, where LabelNo goes.
  auto row = [this, &y](const QString& label, QWidget* w) {
    (new QLabel(label, this))->setGeometry(16, y, 120, 22);
    w->setParent(this);
    w->setGeometry(140, y, 200, 22);
    y += 28;
  };
  ComboVisitType = new QComboBox;
  ComboCategory = new QComboBox;
  EBoxWorkID = new QLineEdit;
  EBoxCaption = new QLineEdit;
  EBoxPoint = new QLineEdit;
  EBoxPrice = new QLineEdit;
  SBoxMinutes = new QSpinBox;
  SBoxMinutes->setSingleStep(5);
  SBoxMinutes->setRange(0, 9999);
  row(QStringLiteral("来店種別："), ComboVisitType);
  row(QStringLiteral("技術種別："), ComboCategory);
  row(QStringLiteral("ID："), EBoxWorkID);
  row(QStringLiteral("作業名称："), EBoxCaption);
  row(QStringLiteral("ポイント："), EBoxPoint);
  row(QStringLiteral("金額："), EBoxPrice);
  row(QStringLiteral("所要時間（分）："), SBoxMinutes);
  LabelNo = new QLabel(this);
  LabelNo->setGeometry(16, y, 120, 22);
  EBoxWorkID->setReadOnly(true);
  // This and the handlers below copy each edit into FWork at once, so FWork is up to date whenever
  // the dialog closes. FLoading mutes them while LoadControls fills the controls.
  connect(EBoxCaption, &QLineEdit::textChanged, this, [this](const QString& t) {
    if (!FLoading) FWork->SetCaption(t);
  });
  connect(EBoxPoint, &QLineEdit::textChanged, this, [this](const QString& t) {
    // Text that is not a number, an empty box included, gives 0.
    if (!FLoading) FWork->Point = t.toFloat();
  });
  connect(EBoxPrice, &QLineEdit::textChanged, this, [this](const QString& t) {
    // Thousands separators are dropped before parsing, so "1,500" is read as 1500. Text that still
    // does not parse gives a default Currency().
    if (!FLoading) FWork->Price = StrToCurrDef(QString(t).remove(u','), Currency());
  });
  connect(SBoxMinutes, &QSpinBox::valueChanged, this, [this](int v) {
    if (!FLoading) FWork->Minutes = v;
  });
  connect(ComboVisitType, &QComboBox::currentIndexChanged, this, [this](int) {
    if (!FLoading) FWork->VisitType = static_cast<TVisitType*>(ComboVisitType->currentData().value<void*>());
  });
  connect(ComboCategory, &QComboBox::currentIndexChanged, this, [this](int) {
    if (!FLoading) FWork->Category = static_cast<TVesmarCategory*>(ComboCategory->currentData().value<void*>());
  });
}

// Defined here and not in the header, because the unique_ptr member needs the complete TVesmarWork
// type to delete it and the header only forward-declares that type.
TWorkDlg::~TWorkDlg() = default;

void TWorkDlg::FormCreate() {
  TCustomSmallDlg::FormCreate();
  SetHeaderText(QStringLiteral("作業項目に関する設定を入力してください"));
}

void TWorkDlg::LoadControls() {
  // Without this flag, clearing a combo box and adding its first entry would fire
  // currentIndexChanged and overwrite FWork->VisitType and FWork->Category before the findData
  // calls below look them up.
  FLoading = true;
  ComboVisitType->clear();
  if (ShopVisitTypeList)
    for (TVisitType* v : *ShopVisitTypeList) ComboVisitType->addItem(v->GetCaption(), QVariant::fromValue<void*>(v));
  // A visit type that is not in the list gives -1, which leaves the box with no selection. FWork
  // keeps its value until the user picks an entry.
  ComboVisitType->setCurrentIndex(ComboVisitType->findData(QVariant::fromValue<void*>(FWork->VisitType)));
  ComboCategory->clear();
  // The null entry stands first, so a work without a category finds index 0 and choosing this
  // entry clears the category.
  ComboCategory->addItem(QStringLiteral("（指定なし）"), QVariant::fromValue<void*>(nullptr));
  if (TechCategoryList)
    for (TVesmarCategory* c : *TechCategoryList)
      if (c->GetEnabled()) ComboCategory->addItem(c->GetCaption(), QVariant::fromValue<void*>(c));
  // Only enabled categories are offered. For a category that is not among them findData gives -1,
  // which is raised to 0 so that the box still shows an entry.
  ComboCategory->setCurrentIndex(std::max(0, ComboCategory->findData(QVariant::fromValue<void*>(FWork->Category))));
  EBoxWorkID->setText(QString::number(FWork->ID()));
  EBoxWorkID->setEnabled(false);  // a saved work keeps its ID; a new one gets the next at saving
  EBoxCaption->setText(FWork->GetCaption());
  EBoxPoint->setText(FormatFloat(QStringLiteral("0.0"), static_cast<double>(FWork->Point)));
  EBoxPrice->setText(FormatCurr(QStringLiteral("0"), FWork->Price));
  SBoxMinutes->setValue(FWork->Minutes);
  LabelNo->setText(QString::number(FWork->SortIndex()));
  FLoading = false;
}

// Edits a copy: work must not be null and stays untouched unless the user confirms with OK. The
// caller has to save the work itself and can then ask CategoryChanged() whether the category lists
// need a rebuild.
bool TWorkDlg::Execute(TVesmarWork* work) {
  FWork->Assign(work);
  FCategoryChanged = false;
  LoadControls();
  EBoxCaption->setFocus();
  if (ShowModal() != mrOk) return false;
  // Must be compared before the Assign below, after which both sides would be equal.
  FCategoryChanged = FWork->Category != work->Category;
  work->Assign(FWork.get());
  return true;
}

TWorkDlg* GetWorkDlg() {
  // One dialog is shared by all callers. QPointer turns null if the dialog is destroyed, and the
  // next call then creates a new one.
  static QPointer<TWorkDlg> dlg;
  if (!dlg) dlg = TCustomSmallDlg::Create<TWorkDlg>();
  return dlg;
}

// ---- TWorkGroupDlg --------------------------------------------------------------------------

TWorkGroupDlg::TWorkGroupDlg(QWidget* parent) : TCustomSmallDlg(parent), FGroup(TVesmarWorkGroup::New()) {
  setObjectName(QStringLiteral("WorkGroupDlg"));
  setWindowTitle(QStringLiteral("作業グループ"));
  resize(560, 380);
  (new QLabel(QStringLiteral("作業グループ名："), this))->setGeometry(16, 52, 120, 22);
  EboxCaption = new QLineEdit(this);
  EboxCaption->setObjectName(QStringLiteral("EboxCaption"));
  EboxCaption->setGeometry(140, 52, 200, 22);
  (new QLabel(QStringLiteral("このグループの作業"), this))->setGeometry(16, 80, 200, 20);
  (new QLabel(QStringLiteral("グループ化されていない作業項目"), this))->setGeometry(316, 80, 220, 20);
  LBoxWorks = new QListWidget(this);
  LBoxWorks->setGeometry(16, 100, 220, 220);
  LBoxNoGrouped = new QListWidget(this);
  LBoxNoGrouped->setGeometry(316, 100, 220, 220);
  LBoxWorks->setSelectionMode(QAbstractItemView::ExtendedSelection);
  LBoxNoGrouped->setSelectionMode(QAbstractItemView::ExtendedSelection);
  auto* add = new QPushButton(QStringLiteral("←追加"), this);
  add->setGeometry(244, 140, 64, 24);
  auto* remove = new QPushButton(QStringLiteral("削除→"), this);
  remove->setGeometry(244, 172, 64, 24);
  auto* removeAll = new QPushButton(QStringLiteral("全て削除"), this);
  removeAll->setGeometry(244, 204, 64, 24);
  connect(add, &QPushButton::clicked, this, [this] { ButtonAddClick(); });
  connect(remove, &QPushButton::clicked, this, [this] { ButtonRemoveClick(); });
  connect(removeAll, &QPushButton::clicked, this, [this] { ButtonRemoveAllClick(); });
  // A double click runs the same handler as the button, so it moves the whole selection and not
  // just the line under the mouse.
  connect(LBoxNoGrouped, &QListWidget::itemDoubleClicked, this, [this] { ButtonAddClick(); });
  connect(LBoxWorks, &QListWidget::itemDoubleClicked, this, [this] { ButtonRemoveClick(); });
  // There is no loading flag here. LoadGroup blocks the signals of this box instead while it sets
  // the text.
  connect(EboxCaption, &QLineEdit::textChanged, this, [this](const QString& t) { FGroup->SetCaption(t); });
}

TWorkGroupDlg::~TWorkGroupDlg() = default;

void TWorkGroupDlg::FormCreate() {
  TCustomSmallDlg::FormCreate();
  SetHeaderText(QStringLiteral("作業グループの編集"));
}

// Call this before Execute, which only shows what was copied here. Both the group and the list of
// ungrouped works are copies, so adding and removing in the dialog leaves the global lists alone,
// and Cancel needs no undo. The works themselves are shared pointers to the global objects.
void TWorkGroupDlg::SetGroup(TVesmarWorkGroup* group) {
  FGroup->Assign(group);
  FUngrouped.clear();
  if (UngroupedWorkList)
    for (TVesmarWork* w : *UngroupedWorkList) FUngrouped << w;
}

void TWorkGroupDlg::LoadUngrouped() { WorkListFillBox(LBoxNoGrouped, FUngrouped); }

void TWorkGroupDlg::LoadGroup() {
  const QSignalBlocker block(EboxCaption);
  EboxCaption->setText(FGroup->GetCaption());
  WorkListFillBox(LBoxWorks, WorkListMembers(FGroup.get()));
}

// True means only that OK was pressed. The result stays in Group(), and the caller has to assign
// it to the real group and save it.
bool TWorkGroupDlg::Execute() {
  LoadUngrouped();
  LoadGroup();
  return ShowModal() == mrOk;
}

// Moves each selected work from FUngrouped to the group copy. The loop changes only those two
// lists and not the boxes, so the items and row numbers stay valid until both boxes are refilled
// at the end.
void TWorkGroupDlg::ButtonAddClick() {
  for (int i = LBoxNoGrouped->count() - 1; i >= 0; --i) {
    QListWidgetItem* item = LBoxNoGrouped->item(i);
    if (!item->isSelected()) continue;
    auto* w = static_cast<TVesmarWork*>(item->data(Qt::UserRole).value<void*>());
    FGroup->Works()->AddItem(w, false);
    FUngrouped.removeOne(w);
  }
  LoadUngrouped();
  LoadGroup();
}

// The reverse of ButtonAddClick. Works are taken from the bottom up and appended, so with rows 2
// and 5 selected, row 5 enters FUngrouped before row 2.
void TWorkGroupDlg::ButtonRemoveClick() {
  for (int i = LBoxWorks->count() - 1; i >= 0; --i) {
    QListWidgetItem* item = LBoxWorks->item(i);
    if (!item->isSelected()) continue;
    auto* w = static_cast<TVesmarWork*>(item->data(Qt::UserRole).value<void*>());
    FGroup->Works()->Remove(w);
    FUngrouped << w;
  }
  LoadUngrouped();
  LoadGroup();
}

void TWorkGroupDlg::ButtonRemoveAllClick() {
  if (Dialogs().MessageDlg(QStringLiteral("全ての作業をグループからはずします。\r\nよろしいですか？"),
                           TMsgDlgType::mtInformation, mbYes | mbCancel) != mrYes)
    return;
  // The members have to be copied to FUngrouped before Clear, which empties the list they are read
  // from. This still touches only the dialog's copy.
  for (TVesmarWork* w : WorkListMembers(FGroup.get())) FUngrouped << w;
  FGroup->Works()->Clear();
  LoadUngrouped();
  LoadGroup();
}

TWorkGroupDlg* GetWorkGroupDlg() {
  static QPointer<TWorkGroupDlg> dlg;
  if (!dlg) dlg = TCustomSmallDlg::Create<TWorkGroupDlg>();
  return dlg;
}

// ---- TFormWorkList --------------------------------------------------------------------------

TFormWorkList::TFormWorkList(QWidget* parent) : TFormCustomChild(parent) {
  setObjectName(QStringLiteral("FormWorkList"));
  SetCaption(QStringLiteral("作業一覧"));
  ButtonAddWork = WorkListButton(this, "ButtonAddWork", QStringLiteral("作業追加"), QStringLiteral("新しく作業を追加します"));
  ButtonEditWork = WorkListButton(this, "ButtonEditWork", QStringLiteral("作業編集"),
                                  QStringLiteral("選択した作業の情報を変更します"));
  ButtonDeleteWork = WorkListButton(this, "ButtonDeleteWork", QStringLiteral("作業削除"),
                                    QStringLiteral("選択した作業を削除します"));
  ButtonAddGroup = WorkListButton(this, "ButtonAddGroup", QStringLiteral("グループ追加"),
                                  QStringLiteral("新しく作業グループを追加します"));
  ButtonEditGroup = WorkListButton(this, "ButtonEditGroup", QStringLiteral("グループ編集"),
                                   QStringLiteral("選択した作業グループの情報を変更します"));
  ButtonDeleteGroup = WorkListButton(this, "ButtonDeleteGroup", QStringLiteral("グループ削除"),
                                     QStringLiteral("選択した作業グループを削除します"));
  ButtonDown = WorkListButton(this, "ButtonDown", QStringLiteral("下へ"), QStringLiteral("選択した作業の表示順序を下にします"));
  ButtonUp = WorkListButton(this, "ButtonUp", QStringLiteral("上へ"), QStringLiteral("選択した作業の表示順序を上にします"));
  // The handlers below pass 1 and -1 themselves and do not read Tag, so the two have to be kept in
  // step.
  ButtonDown->Tag = 1;
  ButtonUp->Tag = -1;
  ButtonAddWork->OnClick = [this](QObject*) { ButtonAddWorkClick(); };
  ButtonEditWork->OnClick = [this](QObject*) { ButtonEditWorkClick(); };
  ButtonDeleteWork->OnClick = [this](QObject*) { ButtonDeleteWorkClick(); };
  ButtonAddGroup->OnClick = [this](QObject*) { ButtonAddGroupClick(); };
  ButtonEditGroup->OnClick = [this](QObject*) { ButtonEditGroupClick(); };
  ButtonDeleteGroup->OnClick = [this](QObject*) { ButtonDeleteGroupClick(); };
  ButtonDown->OnClick = [this](QObject*) { ButtonMoveClick(1); };
  ButtonUp->OnClick = [this](QObject*) { ButtonMoveClick(-1); };

  auto* layout = new QVBoxLayout(ClientArea);
  LabelReadOnly = MakeReadOnlyNotice(ClientArea);
  layout->addWidget(LabelReadOnly);
  PageControl = new QTabWidget(ClientArea);
  layout->addWidget(PageControl, 1);
  auto* all = new QWidget;
  auto* byCategory = new QWidget;
  auto* groups = new QWidget;
  PageControl->addTab(all, QStringLiteral("すべての作業項目"));
  PageControl->addTab(byCategory, QStringLiteral("分類で表示"));
  PageControl->addTab(groups, QStringLiteral("作業集計グループ"));
  auto* v1 = new QVBoxLayout(all);
  TabVisitType = new QTabBar;
  GridWork = new TStringGrid;
  v1->addWidget(TabVisitType);
  v1->addWidget(GridWork, 1);
  auto* v2 = new QVBoxLayout(byCategory);
  TabCategory = new QTabBar;
  GridCategoryWork = new TStringGrid;
  v2->addWidget(TabCategory);
  v2->addWidget(GridCategoryWork, 1);
  auto* h3 = new QHBoxLayout(groups);
  GridGroup = new TStringGrid;
  h3->addWidget(GridGroup, 3);
  auto* right = new QVBoxLayout;
  LabelUngrouped = new QLabel;
  GridUngrouped = new TStringGrid;
  right->addWidget(LabelUngrouped);
  right->addWidget(GridUngrouped, 1);
  h3->addLayout(right, 2);
  for (TStringGrid* g : {GridWork, GridCategoryWork}) {
    InitWorkGrid(g);
    g->OnDblClick = [this](QObject*) { ButtonEditWorkClick(); };
  }
  GridGroup->SetColCount(3);
  GridGroup->SetFixedRows(1);
  GridGroup->SetColWidths(0, 32);
  GridGroup->SetColWidths(1, 120);
  GridGroup->SetColWidths(2, 260);
  GridGroup->OnDblClick = [this](QObject*) { ButtonEditGroupClick(); };
  GridUngrouped->SetColCount(3);
  GridUngrouped->SetFixedRows(1);
  GridUngrouped->SetColWidths(0, 28);
  GridUngrouped->SetColWidths(1, 100);
  GridUngrouped->SetColWidths(2, 100);
  for (TStringGrid* g : {GridWork, GridCategoryWork, GridGroup, GridUngrouped}) {
    // With default drawing off, DrawCell must paint the background and text of each cell in all
    // four grids.
    g->SetDefaultDrawing(false);
    g->SetOptions(g->Options() | goRowSelect);
    g->OnDrawCell = [this, g](QObject*, QPainter& p, int col, int row, const QRect& r, TGridDrawState) {
      DrawCell(g, p, col, row, r);
    };
    g->OnTopLeftChanged = [g](QObject*) { g->InvalidateGrid(); };
    // SelectWorkRow makes the clicked row current, enables the move buttons to match it and
    // repaints. It ignores clicks on the header row.
    g->OnMouseDown = [this, g](QObject*, Qt::MouseButton, Qt::KeyboardModifiers, int x, int y) {
      int col = -1, row = -1;
      if (g->MouseToCell(x, y, col, row)) SelectWorkRow(g, row);
    };
  }
  // Connected last on purpose: adding the first tab to an empty QTabWidget or QTabBar emits
  // currentChanged, and these handlers use grids that are created further up.
  connect(TabVisitType, &QTabBar::currentChanged, this, [this] { FillWorkGrid(); });
  connect(TabCategory, &QTabBar::currentChanged, this, [this] { FillCategoryWorkGrid(); });
  connect(PageControl, &QTabWidget::currentChanged, this, [this] { SheetChanged(); });
}

// The column order is shared with SetWorkRow, the headers in WorkListFillWorks and the alignment
// in DrawCell: ID, name, points, price, minutes, category. Change them together.
void TFormWorkList::InitWorkGrid(TStringGrid* g) {
  g->SetColCount(6);
  g->SetFixedCols(2);
  g->SetFixedRows(1);
  const int widths[6] = {32, 120, 80, 80, 80, 120};
  for (int c = 0; c < 6; ++c) g->SetColWidths(c, widths[c]);
}

// Row 1 is the first work, so Up needs row 2 or more and Down needs a row below. With three works
// RowCount is 4: row 1 allows only Down, row 2 both, row 3 only Up. Without the admin role the
// buttons are not touched and stay as UpdatePage left them.
void TFormWorkList::SelectWorkRow(TStringGrid* g, int row) {
  if (row < 1 || row >= g->RowCount()) return;
  g->SetRow(row);
  if ((g == GridWork || g == GridCategoryWork) && WorkListIsAdmin()) {
    ButtonUp->setEnabled(row >= 2);
    ButtonDown->setEnabled(row < g->RowCount() - 1);
  }
  g->InvalidateGrid();
}

// The group sheet also yields GridWork, since only index 1 is treated differently.
TStringGrid* TFormWorkList::ActiveWorkGrid() const {
  return PageControl->currentIndex() == 1 ? GridCategoryWork : GridWork;
}

void TFormWorkList::RefreshPage() {
  TFormCustomChild::RefreshPage();
  {
    // Removing and adding tabs changes the current tab and would refill the grid again and again.
    // The signals are blocked for this block only, and the grid is filled once after it.
    const QSignalBlocker block(TabVisitType);
    while (TabVisitType->count()) TabVisitType->removeTab(0);
    if (ShopVisitTypeList)
      for (TVisitType* v : *ShopVisitTypeList) {
        const int i = TabVisitType->addTab(v->GetCaption());
        TabVisitType->setTabData(i, QVariant::fromValue<void*>(v));
      }
  }
  FillWorkGrid();
  FillGroupGrid();
  {
    const QSignalBlocker block(TabCategory);
    while (TabCategory->count()) TabCategory->removeTab(0);
    if (TechCategoryList)
      for (TVesmarCategory* c : *TechCategoryList)
        if (c->GetEnabled()) {
          const int i = TabCategory->addTab(c->GetCaption());
          // Disabled categories get no tab, so a tab's index can differ from its position in
          // TechCategoryList. The category is therefore always read from the tab data.
          TabCategory->setTabData(i, QVariant::fromValue<void*>(c));
        }
    TabCategory->setCurrentIndex(0);
  }
  FillCategoryWorkGrid();
}

void TFormWorkList::UpdatePage() {
  const bool admin = WorkListIsAdmin();
  for (TXvButton* b : {ButtonAddWork, ButtonEditWork, ButtonDeleteWork, ButtonUp, ButtonDown}) b->setEnabled(admin);
  LabelReadOnly->setVisible(!admin);
  // Must follow the loop above, which enables Up and Down for an admin on any sheet. SheetChanged
  // switches them off again on the group sheet.
  SheetChanged();
}

// Only works can be moved, so Up and Down are off on sheet 2. On the other sheets both start
// enabled whatever the current row is; SelectWorkRow narrows them on a click, and ButtonMoveClick
// checks the limits itself.
void TFormWorkList::SheetChanged() {
  const bool workSheet = PageControl->currentIndex() != 2;
  ButtonUp->setEnabled(workSheet && WorkListIsAdmin());
  ButtonDown->setEnabled(workSheet && WorkListIsAdmin());
  RefillShown();
}

void TFormWorkList::RefillShown() {
  switch (PageControl->currentIndex()) {
    case 0: FillWorkGrid(); break;
    case 1: FillCategoryWorkGrid(); break;
    default: FillGroupGrid(); break;
  }
}

namespace {

void WorkListFillWorks(TFormWorkList* page, TStringGrid* g, const QList<TVesmarWork*>& works) {
  // One header row plus one row per work, but never fewer than 2, so an empty list shows one blank
  // row. Five works give 6 rows, with works[0] in row 1.
  g->SetRowCount(std::max(2, static_cast<int>(works.size()) + 1));
  for (int r = 0; r < g->RowCount(); ++r)
    for (int c = 0; c < 6; ++c) {
      g->SetCells(c, r, QString());
      // Old pointers must go, because a refill may follow the deletion of a work. A blank row then
      // yields null from WorkListObject, and the handlers stop there.
      g->SetObjects(c, r, nullptr);
    }
  const QString headers[6] = {QStringLiteral("ID"),     QStringLiteral("作業名"),     QStringLiteral("ポイント"),
                              QStringLiteral("金額"),   QStringLiteral("時間（分）"), QStringLiteral("分類")};
  for (int c = 0; c < 6; ++c) g->SetCells(c, 0, headers[c]);
  for (int i = 0; i < works.size(); ++i) page->SetWorkRow(g, i + 1, works[i]);
  g->InvalidateGrid();
}

}  // namespace

void TFormWorkList::FillWorkGrid() {
  QList<TVesmarWork*> works;
  // With no tabs currentIndex() is -1 and the tab data is invalid, which converts to a null
  // pointer. The grid is then filled with an empty list.
  auto* visitType = static_cast<TVisitType*>(TabVisitType->tabData(TabVisitType->currentIndex()).value<void*>());
  if (WorkList && visitType)
    for (TVesmarWork* w : *WorkList)
      if (w->VisitType == visitType) works << w;
  WorkListFillWorks(this, GridWork, works);
}

// Takes the works from WorkCategoryList, so after a change to WorkList the result is current only
// once WorkListRebuildCategories has run.
void TFormWorkList::FillCategoryWorkGrid() {
  QList<TVesmarWork*> works;
  auto* category = static_cast<TVesmarCategory*>(TabCategory->tabData(TabCategory->currentIndex()).value<void*>());
  if (WorkCategoryList && category)
    for (TVesmarWorkCategory* wc : *WorkCategoryList)
      if (wc->Category == category)
        for (TVesmarWork* w : *wc->Works()) works << w;
  WorkListFillWorks(this, GridCategoryWork, works);
}

void TFormWorkList::SetWorkRow(TStringGrid* g, int row, TVesmarWork* w) {
  // Only column 0 carries the object, and WorkListObject looks nowhere else.
  g->SetObjects(0, row, w);
  g->SetCells(0, row, QString::number(w->ID()));
  g->SetCells(1, row, w->GetCaption());
  g->SetCells(2, row, FormatFloat(QStringLiteral("0.0"), static_cast<double>(w->Point)));
  g->SetCells(3, row, FormatCurr(QStringLiteral(",0"), w->Price));
  g->SetCells(4, row, QString::number(w->Minutes));
  g->SetCells(5, row, w->Category ? w->Category->GetCaption() : QString());
}

// Shows UngroupedWorkList as it stands. FillGroupGrid calls RebuildUngroupedWorks first for that
// reason.
void TFormWorkList::FillUngroupedGrid() {
  const int count = UngroupedWorkList ? UngroupedWorkList->Count() : 0;
  GridUngrouped->SetRowCount(std::max(2, count + 1));
  for (int r = 1; r < GridUngrouped->RowCount(); ++r)
    for (int c = 0; c < 3; ++c) {
      GridUngrouped->SetCells(c, r, QString());
      GridUngrouped->SetObjects(c, r, nullptr);
    }
  GridUngrouped->SetCells(0, 0, QStringLiteral("ID"));
  GridUngrouped->SetCells(1, 0, QStringLiteral("名称"));
  GridUngrouped->SetCells(2, 0, QStringLiteral("分類"));
  for (int i = 0; i < count; ++i) {
    TVesmarWork* w = (*UngroupedWorkList)[i];
    GridUngrouped->SetObjects(0, i + 1, w);
    GridUngrouped->SetCells(0, i + 1, QString::number(w->ID()));
    GridUngrouped->SetCells(1, i + 1, w->GetCaption());
    GridUngrouped->SetCells(2, i + 1, w->Category ? w->Category->GetCaption() : QStringLiteral("-"));
  }
  LabelUngrouped->setText(QStringLiteral("グループ化されていない作業(") + QString::number(count) + QStringLiteral("個)"));
  GridUngrouped->InvalidateGrid();
}

void TFormWorkList::FillGroupGrid() {
  RebuildUngroupedWorks();
  FillUngroupedGrid();
  const int count = WorkGroupList ? WorkGroupList->Count() : 0;
  GridGroup->SetRowCount(std::max(2, count + 1));
  for (int r = 1; r < GridGroup->RowCount(); ++r) {
    // A previous fill may have left this row several lines high for another group.
    GridGroup->SetRowHeights(r, GridGroup->DefaultRowHeight());
    for (int c = 0; c < 3; ++c) {
      GridGroup->SetCells(c, r, QString());
      GridGroup->SetObjects(c, r, nullptr);
    }
  }
  GridGroup->SetCells(0, 0, QStringLiteral("ID"));
  GridGroup->SetCells(1, 0, QStringLiteral("グループ名"));
  GridGroup->SetCells(2, 0, QStringLiteral("作業項目"));
  const QFontMetrics metrics(GridGroup->font());
  // Kept at 1 or more because it is the divisor for the line count below.
  const int cellWidth = std::max(1, GridGroup->ColWidths(2));
  for (int i = 0; i < count; ++i) {
    TVesmarWorkGroup* group = (*WorkGroupList)[i];
    const int r = i + 1;
    const QString text = GroupWorksText(group);
    GridGroup->SetObjects(0, r, group);
    GridGroup->SetCells(0, r, QString::number(group->ID()));
    GridGroup->SetCells(1, r, group->GetCaption());
    GridGroup->SetCells(2, r, text);
    // Estimates the wrapped lines from the text width. In a column 260 wide, a text of 600 pixels
    // gives 600 / 260 + 1 = 3 lines, and an empty text gives 1. DrawCell may break this text at
    // any character, so the lines fill nearly the full width.
    const int lines = metrics.horizontalAdvance(text) / cellWidth + 1;
    GridGroup->SetRowHeights(r, GridGroup->DefaultRowHeight() * lines);
  }
  GridGroup->InvalidateGrid();
}

// The cases are tested in order: header row, ID column, name column, then the rest. The first two
// columns return before the current-row colour is chosen, so the highlight shows from column 2 on.
void TFormWorkList::DrawCell(TStringGrid* g, QPainter& p, int col, int row, const QRect& r) {
  const QString text = g->Cells(col, row);
  if (row == 0) {
    p.fillRect(r, ToQColor(clGridHeader));
    QFont bold = p.font();
    bold.setBold(true);
    p.setFont(bold);
    p.setPen(Qt::black);
    p.drawText(r, Qt::AlignCenter, text);
    return;
  }
  p.setPen(Qt::black);
  if (col == 0) {
    p.fillRect(r, ToQColor(WorkListIDColumn));
    p.drawText(r, Qt::AlignRight | Qt::AlignVCenter, text + u' ');
    return;
  }
  if (col == 1) {
    p.fillRect(r, ToQColor(WorkListNameColumn));
    p.drawText(r, Qt::AlignLeft | Qt::AlignVCenter, u' ' + text);
    return;
  }
  p.fillRect(r, ToQColor(row == g->Row() ? clGridCurrentRow : clWhite));
  const bool workGrid = g == GridWork || g == GridCategoryWork;
  if (workGrid && col >= 2 && col <= 4)
    p.drawText(r, Qt::AlignRight | Qt::AlignVCenter, text + u' ');
  else if (g == GridGroup)
    p.drawText(r.adjusted(3, 0, 0, 0), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap | Qt::TextWrapAnywhere, text);
  else
    p.drawText(r, Qt::AlignLeft | Qt::AlignVCenter, u' ' + text);
}

void TFormWorkList::ButtonAddWorkClick() {
  if (!ButtonAddWork->isEnabled()) return;
  // The unique_ptr owns the new work until it joins WorkList. If the dialog is cancelled or saving
  // fails, the early return frees it and the lists stay as they were.
  auto work = TVesmarWork::NewWithID(0, QString());
  if (PageControl->currentIndex() == 1) {
    auto* category = static_cast<TVesmarCategory*>(TabCategory->tabData(TabCategory->currentIndex()).value<void*>());
    work->Category = category;
    // On the category sheet the visit type follows the category of the current tab; on the other
    // sheets it comes from the visit type tab. Both are only starting values that the dialog lets
    // the user change.
    if (category) work->VisitType = category->VisitType;
  } else {
    work->VisitType = static_cast<TVisitType*>(TabVisitType->tabData(TabVisitType->currentIndex()).value<void*>());
  }
  if (!GetWorkDlg()->Execute(work.get())) return;
  if (!GetDModuleMaster()->SaveWork(work.get())) return;
  // Ownership passes to WorkList here. The category lists are rebuilt next, before a category grid
  // is filled from them.
  WorkList->AddItem(work.release(), false);
  WorkListRebuildCategories();
  FillWorkGrid();
  if (PageControl->currentIndex() == 1) FillCategoryWorkGrid();
}

void TFormWorkList::ButtonEditWorkClick() {
  // The grids call this handler directly on a double click, so this check is what keeps the dialog
  // closed for users without the admin role.
  if (!ButtonEditWork->isEnabled()) return;
  TStringGrid* g = ActiveWorkGrid();
  TVesmarWork* w = WorkListObject<TVesmarWork>(g, g->Row());
  if (!w || !GetWorkDlg()->Execute(w)) return;
  GetDModuleMaster()->SaveWork(w);
  if (GetWorkDlg()->CategoryChanged()) WorkListRebuildCategories();
  RefillShown();
}

void TFormWorkList::ButtonDeleteWorkClick() {
  if (!ButtonDeleteWork->isEnabled()) return;
  TStringGrid* g = ActiveWorkGrid();
  TVesmarWork* w = WorkListObject<TVesmarWork>(g, g->Row());
  if (!w) return;
  if (Dialogs().MessageDlg(QStringLiteral("「") + w->GetCaption() + QStringLiteral("」を削除します。") +
                               QStringLiteral("\r\n") + QStringLiteral("よろしいですか？"),
                           TMsgDlgType::mtInformation, mbYes | mbCancel) != mrYes)
    return;
  // A work is deleted by saving it as disabled. If saving fails the flag is set back, and no list
  // has been touched yet.
  w->SetEnabled(false);
  if (!GetDModuleMaster()->SaveWork(w)) {
    w->SetEnabled(true);
    return;
  }
  // Out of every group in memory first (the rows of Work_Gr.db stay; the loader skips
  // disabled works), then out of the owning list, which frees it.
  if (WorkGroupList)
    for (TVesmarWorkGroup* group : *WorkGroupList) group->Works()->Remove(w);
  if (UngroupedWorkList) UngroupedWorkList->Remove(w);
  if (WorkCategoryList)
    for (TVesmarWorkCategory* wc : *WorkCategoryList) wc->Works()->Remove(w);
  // The lists above must have dropped the pointer by now. The refill below then replaces the row
  // of the shown grid that still holds it, and the other sheets are refilled when they are opened.
  WorkList->Remove(w);
  RebuildUngroupedWorks();
  WorkListRebuildCategories();
  RefillShown();
}

void TFormWorkList::ButtonMoveClick(int tag) {
  if (!(tag == 1 ? ButtonDown : ButtonUp)->isEnabled()) return;
  TStringGrid* g = ActiveWorkGrid();
  const int r = g->Row();
  // tag is 1 for down and -1 for up, so to is the neighbouring grid row. The checks below refuse
  // the header row, rows past the end and the blank filler row.
  const int to = r + tag;
  if (r < 1 || r >= g->RowCount() || to <= 0 || to >= g->RowCount()) return;
  TVesmarWork* a = WorkListObject<TVesmarWork>(g, r);
  TVesmarWork* b = WorkListObject<TVesmarWork>(g, to);
  if (!a || !b) return;
  // The grid shows only part of WorkList, so neighbours here can be far apart there: rows 1 and 2
  // may be positions 0 and 4. The two works trade places by their real positions and also trade
  // sort indexes, and both are saved because both changed.
  WorkList->Exchange(WorkList->IndexOf(a), WorkList->IndexOf(b));
  const int sa = a->SortIndex();
  a->SetSortIndex(b->SortIndex());
  b->SetSortIndex(sa);
  GetDModuleMaster()->SaveWork(a);
  GetDModuleMaster()->SaveWork(b);
  if (g == GridCategoryWork) WorkListRebuildCategories();
  RefillShown();
  // The refill does not move the current row, so the selection is carried along with the moved
  // work. That allows repeated clicks and updates Up and Down for the new row.
  SelectWorkRow(g, to);
}

void TFormWorkList::ButtonAddGroupClick() {
  auto group = TVesmarWorkGroup::New();
  GetWorkGroupDlg()->SetGroup(group.get());
  if (!GetWorkGroupDlg()->Execute()) return;
  // The dialog edited its own copy, so the result has to be fetched before saving. The group joins
  // WorkGroupList only after a successful save; until then the unique_ptr frees it on return.
  group->Assign(GetWorkGroupDlg()->Group());
  if (!GetDModuleMaster()->SaveWorkGroup(group.get())) return;
  WorkGroupList->AddItem(group.release(), false);
  FillGroupGrid();
}

void TFormWorkList::ButtonEditGroupClick() {
  TVesmarWorkGroup* group = WorkListObject<TVesmarWorkGroup>(GridGroup, GridGroup->Row());
  if (!group) return;
  GetWorkGroupDlg()->SetGroup(group);
  if (!GetWorkGroupDlg()->Execute()) return;
  // Keeps the old name and members, so that a failed save can be undone in memory. Taking the copy
  // after the dialog is early enough, because the dialog never changes group itself.
  auto before = TVesmarWorkGroup::New();
  before->Assign(group);
  group->Assign(GetWorkGroupDlg()->Group());
  if (!GetDModuleMaster()->SaveWorkGroup(group)) group->Assign(before.get());
  FillGroupGrid();
}

void TFormWorkList::ButtonDeleteGroupClick() {
  TVesmarWorkGroup* group = WorkListObject<TVesmarWorkGroup>(GridGroup, GridGroup->Row());
  if (!group) return;
  if (Dialogs().MessageDlg(QStringLiteral("「") + group->GetCaption() + QStringLiteral("」を削除します。よろしいですか？"),
                           TMsgDlgType::mtInformation, mbYes | mbCancel) != mrYes)
    return;
  // The stored group goes first, so a failure leaves WorkGroupList unchanged. FillGroupGrid then
  // rebuilds the ungrouped works as well as the group rows.
  if (!GetDModuleMaster()->DeleteWorkGroup(group)) return;
  WorkGroupList->Remove(group);
  FillGroupGrid();
}

TFormWorkList* GetFormWorkList() {
  static QPointer<TFormWorkList> page;
  if (!page) page = CreateChildPage<TFormWorkList>();
  return page;
}

void ShowWorkList(QWidget* backPage) { ShowPage(GetFormWorkList(), backPage); }
