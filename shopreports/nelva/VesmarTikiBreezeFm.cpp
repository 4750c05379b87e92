/*
 * Shows accumulated points per staff member in a grid, filtered by shop tabs, and opens the editor
 * that changes them. InitControls fills the tabs and sets the form up while Initializing holds
 * back loading; after that a tab change or a saved edit leads to LoadData. LoadData sums the
 * stored months in SQL, then picks and names the staff from the lists in memory, so the shop
 * filter follows the staff list and not the stored rows. ShowDetailColumns runs last in each load
 * because the load itself resets the column widths.
 */
#include "shopreports/nelva/VesmarTikiBreezeFm.h"

#include "core/model/ShopClasses.h"
#include "core/settings/VesmarEnvironments.h"
#include "platform/rtl/Formats.h"
#include "reports/VesmarAnalyzeBaseTools.h"
#include "reports/VesmarOriginalSheet.h"
#include "shopreports/nelva/VesmarNelvaDm.h"
#include "shopreports/nelva/VesmarTikiBreezePointEditor.h"
#include "ui/controls/StringGrid.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QPointer>
#include <QScopedValueRollback>
#include <QSignalBlocker>
#include <QTabBar>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int kTikiDetailWidth = 80;

}  // namespace

TFormTikiBreeze::TFormTikiBreeze(QWidget* parent) : TFormCustomTermAnalyze(parent) {
  setObjectName(QStringLiteral("FormTikiBreeze"));
  SetCaption(QStringLiteral("ティキブリーズ集計表"));
  ButtonAddOrEdit = MakeAnalyzeToolButton(ToolBar, "ButtonAddOrEdit", QStringLiteral("追加と修正"),
                                          QStringLiteral("ポイントの追加と修正を行います"), 20);
  ButtonAddOrEdit->OnClick = [this](QObject*) { ButtonAddOrEditClick(); };
  ButtonSpacer = new TXvButton(ToolBar);
  ButtonSpacer->setObjectName(QStringLiteral("ButtonSpacer"));
  ButtonSpacer->resize(12, 65);
  ButtonSpacer->setEnabled(false);
  SetHelpContext(ButtonSpacer, 21);

  CBoxShowDetail = new QCheckBox(QStringLiteral("詳細表示"), PanelAnalyzeOption);
  CBoxShowDetail->setObjectName(QStringLiteral("CBoxShowDetail"));
  if (auto* band = qobject_cast<QBoxLayout*>(PanelAnalyzeOption->layout())) band->insertWidget(0, CBoxShowDetail);
  // The clicked signal comes from the user's clicks and not from setChecked, so code that changes
  // the box must call ShowDetailColumns itself.
  connect(CBoxShowDetail, &QCheckBox::clicked, this, [this] { ShowDetailColumns(); });

  auto* layout = new QVBoxLayout(ClientArea);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  TabsMain = new QTabBar(ClientArea);
  TabsMain->setObjectName(QStringLiteral("TabsMain"));
  TabsMain->setExpanding(false);
  TabsMain->setUsesScrollButtons(true);
  layout->addWidget(TabsMain);
  auto* host = new QWidget(ClientArea);
  layout->addWidget(host, 1);
  GridData = MakeSheetGrid(host, "GridData");
  GridData->OnDrawCell = [this](QObject*, QPainter& canvas, int col, int row, const QRect& rect, TGridDrawState) {
    GridDataDrawCell(canvas, col, row, rect);
  };
  GridData->OnSelectCell = [this](QObject*, int, int, bool&) { GridData->InvalidateGrid(); };
  GridData->OnTopLeftChanged = [this](QObject*) { GridData->InvalidateGrid(); };
  AttachSheetMouseSelection(GridData);
  // A tab change reads the data again, as the shop filter is applied while the rows are filled.
  connect(TabsMain, &QTabBar::currentChanged, this, [this](int) {
    if (!Initializing) RunLoadData();
  });
}

void TFormTikiBreeze::FillShopTabs() {
  // Removing and adding tabs changes the current index. With the signals blocked, the refill does
  // not start a load for each change.
  const QSignalBlocker blocker(TabsMain);
  while (TabsMain->count() > 0) TabsMain->removeTab(0);
  TabsMain->addTab(QStringLiteral("全店舗"));
  // Tab 0 carries shop ID 0, but SelectedShop recognises it by its index. The other tabs carry the
  // ID of their shop, because disabled shops are skipped and a tab's index does not give the
  // position in ShopList.
  TabsMain->setTabData(0, 0);
  if (!ShopList) return;
  for (const TShop* shop : *ShopList) {
    if (!shop->GetEnabled()) continue;
    const int index = TabsMain->addTab(shop->GetCaption());
    TabsMain->setTabData(index, shop->ID());
  }
  TabsMain->setCurrentIndex(0);
}

TShop* TFormTikiBreeze::SelectedShop() const {
  const int index = TabsMain->currentIndex();
  // The index is -1 when the bar has no tabs. LoadData takes a null result as no filter, so it
  // then shows the staff of every shop.
  if (index <= 0 || !ShopList) return nullptr;
  return ShopList->FindByID(TabsMain->tabData(index).toInt());
}

void TFormTikiBreeze::InitControls() {
  FillShopTabs();
  TFormCustomTermAnalyze::InitControls();
  // While this is true, LoadData and the tab handler return without reading, so the settings below
  // cause no load. The rollback object restores the former value when the method ends.
  const QScopedValueRollback<bool> initializing(Initializing, true);
  PanelOffice->hide();
  ComboShop->setEnabled(false);
  SetTaxType(0);
  SetTermMode(1);
  // The band holds "詳細表示" although it shows neither selector.
  PanelAnalyzeOption->show();
  // No print or CSV output: the buttons would only answer as if something was written.
  ButtonPrint->hide();
  ButtonExport->hide();
}

void TFormTikiBreeze::UpdatePage() {
  TFormCustomTermAnalyze::UpdatePage();
  // Set after the base's update so that this state stands. Without an Environment the button stays
  // disabled.
  ButtonAddOrEdit->setEnabled(Environment && Environment->HasRole(akAdmin));
}

void TFormTikiBreeze::UpdateTitle() {
  TFormCustomTermAnalyze::UpdateTitle();
  // The quoted parts of the format are literal text and mm gives two digits: a StartDate in March
  // 2024 gives "2024年03月までのポイント集計表".
  SetTitle(FormatDateTime(QStringLiteral("yyyy\"年\"mm\"月\""), StartDate) + QStringLiteral("までのポイント集計表"));
}

void TFormTikiBreeze::LoadData() {
  TFormCustomTermAnalyze::LoadData();
  if (Initializing) return;
  TAnalyzeWaitCursor cursor;
  TStringGrid* grid = GridData;
  // Cleared over the size of the previous load, before the counts change, so that no text of a
  // longer list remains in the cells.
  for (int r = 0; r < grid->RowCount(); ++r)
    for (int c = 0; c < grid->ColCount(); ++c) {
      grid->SetCells(c, r, QString());
      grid->SetObjects(c, r, nullptr);
    }
  grid->SetColCount(ColumnCount);
  grid->SetFixedCols(2);
  grid->SetFixedRows(1);
  static const char* const headings[] = {"ID", "スタッフ名", "店舗名", "総ポイント", "", "カラー", "店販売上", "トリートメント", "皆勤"};
  // A width of -1 hides a column, here the spare one. The detail columns get their full width for
  // now, and ShowDetailColumns corrects them at the end.
  static const int widths[] = {32, 100, 80, 80, -1, kTikiDetailWidth, kTikiDetailWidth, kTikiDetailWidth, kTikiDetailWidth};
  for (int c = 0; c < ColumnCount; ++c) {
    grid->SetCells(c, 0, QString::fromUtf8(headings[c]));
    grid->SetColWidths(c, widths[c]);
  }

  int year = 0, month = 0, day = 0;
  DecodeDate(EndDate, year, month, day);
  TQuery& query = GetDModuleNelva()->QueryTool;
  TDataSetCloser closer(query);
  query.Close();
  query.SetSQLText(QStringLiteral(
      "SELECT G.StaffID, SUM(G.AddPoint) AS POINT, SUM(G.ColorAP) AS ColorAP, SUM(G.TenpanSales) AS TenpanSales, "
      "SUM(G.AGAP) AS AGAP, SUM(G.Kaikin) AS Kaikin FROM \"tikibrz.db\" G "
      "WHERE (G.Enabled = TRUE) AND ((CAST(G.\"Year\" AS INT) * 100 + G.\"Month\") <= :END) GROUP BY G.StaffID"));
  // Year and month become one number that sorts like the calendar: March 2024 is 202403, so
  // December 2023 (202312) is included and April 2024 (202404) is not. The CAST makes the
  // multiplication an INT one.
  query.ParamByName(QStringLiteral("END")).SetAsInteger(year * 100 + month);
  const TShop* shop = SelectedShop();
  query.Open();
  int row = 1;
  for (; !query.Eof(); query.Next()) {
    const int staffID = query.FieldByName(QStringLiteral("StaffID")).AsInteger();
    const TStaff* staff = ActiveStaffList ? ActiveStaffList->FindByID(staffID) : nullptr;
    // Stored points of someone who is disabled or no longer in the active list stay in the table
    // but get no row here.
    if (!staff || !staff->GetEnabled()) continue;
    if (shop && (!staff->Shop() || staff->Shop()->ID() != shop->ID())) continue;
    if (row >= grid->RowCount()) grid->SetRowCount(row + 1);
    grid->SetCells(colID, row, QString::number(staffID));
    grid->SetCells(colName, row, staff->GetFullName());
    grid->SetCells(colShop, row, staff->Shop() ? staff->Shop()->GetCaption() : QStringLiteral("-"));
    grid->SetCells(colPoint, row, QString::number(query.FieldByName(QStringLiteral("POINT")).AsInteger()));
    grid->SetCells(colColorAP, row, QString::number(query.FieldByName(QStringLiteral("ColorAP")).AsInteger()));
    grid->SetCells(colTenpanSales, row, QString::number(query.FieldByName(QStringLiteral("TenpanSales")).AsInteger()));
    grid->SetCells(colAGAP, row, QString::number(query.FieldByName(QStringLiteral("AGAP")).AsInteger()));
    grid->SetCells(colKaikin, row, QString::number(query.FieldByName(QStringLiteral("Kaikin")).AsInteger()));
    ++row;
  }
  // Three staff members leave row at 4, the heading included. With none it is 1, and the grid
  // still gets an empty second row, since a fixed heading row needs a normal row below it.
  grid->SetRowCount(std::max(row, 2));
  grid->SetFixedRows(1);
  ShowDetailColumns();
}

void TFormTikiBreeze::ExportCSV(const QString&) {}

void TFormTikiBreeze::ShowDetailColumns() {
  const int width = CBoxShowDetail->isChecked() ? kTikiDetailWidth : -1;
  // Relies on the four detail columns being neighbours in the enum, 5 to 8. Column 4, the spare
  // one, lies outside the loop and stays hidden.
  for (int c = colColorAP; c <= colKaikin; ++c) GridData->SetColWidths(c, width);
}

void TFormTikiBreeze::ButtonAddOrEditClick() {
  if (!ButtonAddOrEdit->isEnabled()) return;
  int year = 0, month = 0, day = 0;
  DecodeDate(StartDate, year, month, day);
  // Execute returns true only after a completed save. The reload is needed even if another month
  // was edited, because earlier months count in the shown sums.
  if (GetTikiBreezePointEditor()->Execute(year, month)) RunLoadData();
}

void TFormTikiBreeze::GridDataDrawCell(QPainter& canvas, int col, int row, const QRect& rect) {
  PaintTermSheetCell(GridData, canvas, col, row, rect);
}

TFormTikiBreeze* GetFormTikiBreeze() {
  // The QPointer becomes null when the page is destroyed, so the next call makes a new page
  // instead of returning a dangling pointer.
  static QPointer<TFormTikiBreeze> page;
  if (!page) page = CreateChildPage<TFormTikiBreeze>();
  return page;
}
