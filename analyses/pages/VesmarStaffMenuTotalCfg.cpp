/*
 * Edits an ordered list of menus in a modal dialog and keeps it stored as a comma-separated ID
 * text. Execute loads the settings and turns the mode's text into FMenuList; the button handlers
 * change that list first and then redraw the grid from it through ShowMenus. Grid row r stands for
 * list index r - 1, since the header takes row 0. On OK, SaveParam turns the list back into text.
 */
#include "analyses/pages/VesmarStaffMenuTotalCfg.h"

#include "core/model/MenuClasses.h"
#include "core/settings/VesmarEnvironments.h"
#include "reports/VesmarAnalyzeGridCells.h"
#include "slips/editor/MenuSelectDlg.h"
#include "ui/controls/StringGrid.h"
#include "ui/controls/VesmarDialogs.h"
#include "ui/forms/FormUtility.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

TVesmarMenuList* StaffMenuMaster(int mode) { return mode == 1 ? ItemMenuList : TechMenuList; }

TXvButton* StaffMenuCfgButton(QWidget* parent, const char* name, const QString& caption, int tag) {
  auto* b = new TXvButton(parent);
  b->setObjectName(QString::fromLatin1(name));
  b->SetCaption(caption);
  b->Tag = tag;
  b->setFixedSize(80, 26);
  return b;
}

}  // namespace

// FMenuList is created with false because it only borrows its menus: clearing it or deleting an
// entry must not destroy the menu itself.
TFormStaffMenuTotalCfg::TFormStaffMenuTotalCfg(QWidget* parent)
    : TCustomSmallDlg(parent), FMenuList(std::make_unique<TVesmarMenuList>(false)) {
  setObjectName(QStringLiteral("FormStaffMenuTotalCfg"));
  setWindowTitle(QStringLiteral("メニュー集計設定"));
  resize(400, 420);
  auto* body = new QWidget;
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(12, 8, 12, 6);
  auto* row = new QHBoxLayout;
  GridMenu = MakeAnalyzeGrid(body, "GridMenu", false);
  GridMenu->SetColCount(2);
  GridMenu->SetRowCount(2);
  GridMenu->SetFixedCols(0);
  GridMenu->SetFixedRows(1);
  GridMenu->setMinimumSize(260, 200);
  GridMenu->OnDrawCell = [this](QObject*, QPainter& canvas, int col, int r, const QRect& rect, TGridDrawState) {
    const TAnalyzeCellStyle style = r == 0 ? TAnalyzeCellStyle{clGridHeaderLight, 1}
                                           : TAnalyzeCellStyle{r == GridMenu->Row() ? clGridCurrentRow : clWhite,
                                                               static_cast<uint8_t>(col == 0 ? 2 : 0)};
    PaintAnalyzeCell(canvas, rect, GridMenu->Cells(col, r), style, GridMenu->font());
  };
  row->addWidget(GridMenu, 1);
  auto* buttons = new QVBoxLayout;
  ButtonAdd = StaffMenuCfgButton(body, "ButtonAdd", QStringLiteral("追加"), 0);
  ButtonDel = StaffMenuCfgButton(body, "ButtonDel", QStringLiteral("削除"), 0);
  ButtonUp = StaffMenuCfgButton(body, "ButtonUp", QStringLiteral("上へ"), -1);
  ButtonDown = StaffMenuCfgButton(body, "ButtonDown", QStringLiteral("下へ"), 1);
  for (TXvButton* b : {ButtonAdd, ButtonDel, ButtonUp, ButtonDown}) buttons->addWidget(b);
  buttons->addStretch();
  row->addLayout(buttons);
  column->addLayout(row, 1);
  CBoxShowTotal = new QCheckBox(QStringLiteral("合計を表示する"), body);
  CBoxShowTotal->setObjectName(QStringLiteral("CBoxShowTotal"));
  column->addWidget(CBoxShowTotal);
  SetBodyWidget(body);

  ButtonAdd->OnClick = [this](QObject*) { ButtonAddClick(); };
  ButtonDel->OnClick = [this](QObject*) { ButtonDelClick(); };
  ButtonUp->OnClick = [this](QObject* sender) { ButtonUpClick(sender); };
  // Same handler as the up button; the sender's Tag, -1 or 1, gives the direction.
  ButtonDown->OnClick = [this](QObject* sender) { ButtonUpClick(sender); };
}

TFormStaffMenuTotalCfg::~TFormStaffMenuTotalCfg() = default;

void TFormStaffMenuTotalCfg::FormCreate() {
  TCustomSmallDlg::FormCreate();
  SetHeaderText(QStringLiteral("集計するメニューを設定します"));
}

// Text that is no number becomes 0 through toInt, and an ID the master does not find is dropped
// silently. "12,,7" looks up 12 and then 7. Without a master the list stays empty, as it is
// cleared first.
void TFormStaffMenuTotalCfg::ParseMenuIDs(int mode, const QString& ids, TVesmarMenuList* menus) {
  menus->Clear();
  const TVesmarMenuList* master = StaffMenuMaster(mode);
  if (!master) return;
  for (const QString& entry : ids.split(u',', Qt::SkipEmptyParts))
    if (TVesmarMenuItem* menu = master->FindByID(entry.trimmed().toInt())) menus->Add(menu);
}

bool TFormStaffMenuTotalCfg::Execute(int mode) {
  Mode = mode;
  if (Environment) FParam = Environment->StaffMenuTotal;
  LoadStaffMenuTotalEnv(FParam);
  CBoxShowTotal->setChecked(FParam.ShowTotal);
  ParseMenuIDs(Mode, Mode == 1 ? FParam.ItemMenus : FParam.TechMenus, FMenuList.get());
  ShowMenus(0);
  if (ShowModal() != mrOk) return false;
  SaveParam();
  return true;
}

QString TFormStaffMenuTotalCfg::MenuIDText() const {
  QStringList ids;
  for (const TVesmarMenuItem* menu : *FMenuList) ids << QString::number(menu->ID());
  return ids.join(u',');
}

// Only the current mode's text is replaced; the other goes back as Execute loaded it. IDs unknown
// to the master never reached FMenuList, so OK removes them from the stored text.
void TFormStaffMenuTotalCfg::SaveParam() {
  (Mode == 1 ? FParam.ItemMenus : FParam.TechMenus) = MenuIDText();
  FParam.ShowTotal = CBoxShowTotal->isChecked();
  SaveStaffMenuTotalEnv(FParam);
  if (Environment) Environment->StaffMenuTotal = FParam;
}

void TFormStaffMenuTotalCfg::ShowMenus(int currentIndex) {
  TStringGrid* g = GridMenu;
  ClearAnalyzeGrid(g);
  g->SetColCount(2);
  g->SetColWidths(0, 40);
  g->SetColWidths(1, 200);
  g->SetCells(0, 0, QStringLiteral("ID"));
  g->SetCells(1, 0, QStringLiteral("名称"));
  // Keeps a row below the fixed header even for an empty list, where max(2, 0 + 1) gives 2.
  g->SetRowCount(std::max(2, FMenuList->Count() + 1));
  g->SetFixedRows(1);
  for (int i = 0; i < FMenuList->Count(); ++i) {
    TVesmarMenuItem* menu = FMenuList->GetItem(i);
    g->SetCells(0, i + 1, QString::number(menu->ID()));
    g->SetCells(1, i + 1, menu->GetCaption());
    g->SetObjects(0, i + 1, menu);
  }
  // Callers may pass -1 for an empty list: -1 + 1 = 0 is raised to 1, the first row below the
  // header.
  g->SetRow(std::clamp(currentIndex + 1, 1, g->RowCount() - 1));
  g->InvalidateGrid();
}

void TFormStaffMenuTotalCfg::ButtonAddClick() {
  TMenuSelectDlg* picker = MenuSelectDlg();
  if (!picker->Execute(Mode, nullptr, false)) return;
  int last = FMenuList->Count() - 1;
  // Add gives a negative result for a menu it does not take, so last moves only for appended ones.
  // With three listed and one new menu picked, it goes from 2 to 3.
  for (TVesmarMenuItem* menu : *picker->SelectedMenus)
    if (FMenuList->Add(menu) >= 0) last = FMenuList->Count() - 1;
  ShowMenus(last);
}

void TFormStaffMenuTotalCfg::ButtonDelClick() {
  const int index = GridMenu->Row() - 1;
  if (index < 0 || index >= FMenuList->Count()) return;
  FMenuList->Delete(index);
  // The menu that moves up into the gap becomes current; after deleting index 2 of three, min(2,
  // 1) selects the new last one.
  ShowMenus(std::min(index, FMenuList->Count() - 1));
}

void TFormStaffMenuTotalCfg::ButtonUpClick(QObject* Sender) {
  const auto* button = qobject_cast<TXvButton*>(Sender);
  const int step = button ? button->Tag : 0;
  if (step == 0) return;
  const int index = GridMenu->Row() - 1;
  const int other = index + step;
  // Stops at both ends: index 0 moved up gives -1, the last one moved down gives Count().
  if (index < 0 || index >= FMenuList->Count() || other < 0 || other >= FMenuList->Count()) return;
  FMenuList->Exchange(index, other);
  ShowMenus(other);
}

TFormStaffMenuTotalCfg* GetFormStaffMenuTotalCfg() {
  // The QPointer turns null when the dialog is destroyed, so a later call builds a new one instead
  // of returning a dangling pointer.
  static QPointer<TFormStaffMenuTotalCfg> dialog;
  if (!dialog) {
    dialog = TCustomSmallDlg::Create<TFormStaffMenuTotalCfg>();
    if (auto* app = QCoreApplication::instance())
      QObject::connect(app, &QCoreApplication::aboutToQuit, dialog.data(), &QObject::deleteLater);
  }
  return dialog;
}
