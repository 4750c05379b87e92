/*
 * Runs the sales report page: a day, a visit type and a shop range go in, and three grids with
 * daily and month-to-date sales, technique categories and targets come out. Input events lead to
 * LoadData, which compares the inputs with the remembered ones, calls LoadFigures when a new read
 * is due and then refills the three grids from the results kept in members. LoadFigures takes its
 * numbers from the analysis, cash book and daily-value data modules, with the same range for each.
 * The data objects are made in FormCreate, so nothing may load before it. Screen, print and CSV
 * export share the same grid cells, so a text put into a cell reaches all three.
 */
#include "shopreports/carnow/VesmarAnalyzeForCarnowFm.h"

#include "frontdesk/cashbook/DModuleCost.h"
#include "core/model/MenuClasses.h"
#include "core/model/ShopClasses.h"
#include "core/model/ValueTables.h"
#include "core/model/VesmarValueItems.h"
#include "core/settings/VesmarEnvironments.h"
#include "core/support/StoreChanges.h"
#include "frontdesk/attendance/VesmarDailyDm.h"
#include "platform/rtl/Formats.h"
#include "platform/rtl/StringList.h"
#include "reports/VesmarAnalyzeBaseTools.h"
#include "reports/VesmarOriginalSheet.h"
#include "reports/VesmarReportBars.h"
#include "shopreports/carnow/VesmarAnalyzeForCarnowDm.h"
#include "shopreports/carnow/VesmarTargetEditorForCarnowFm.h"
#include "ui/controls/BasisLine.h"
#include "ui/controls/StringGrid.h"
#include "ui/dates/XvDatePicker.h"
#include "ui/forms/FormUtility.h"
#include "ui/printing/CellPaint.h"
#include "ui/printing/VesmarGridPrinter.h"
#include "ui/printing/VesmarPrintDlg.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QTabWidget>
#include <QVBoxLayout>

#include <cmath>

namespace {

// False while Environment is still null, so a page without an environment behaves as one without
// the role.
bool ReportRole(int role) { return Environment && Environment->HasRole(role); }

// An amount of exactly zero gives zeroText, by default an empty cell; the sales sheet passes a
// dash where an empty cell would be unclear.
QString Amount(Currency value, const QString& zeroText = QString()) {
  return value == Currency() ? zeroText : FormatCurr(QStringLiteral(",0"), value);
}
QString Amount(double value, const QString& zeroText = QString()) {
  return value == 0 ? zeroText : FormatFloat(QStringLiteral(",0"), value);
}
// Unlike Amount this writes a zero as "0", which the target sheet needs: a target or difference of
// 0 is a figure there, not a gap.
QString Money(Currency value) { return FormatCurr(QStringLiteral(",0"), value); }
// The value must already be in percent: the caller multiplies by 100, so a ratio of 0.75 has to
// arrive here as 75 to read "75.0%".
QString Rate(double value) { return FormatFloat(QStringLiteral(",0.0%"), value); }

// Fills row 0 from column 0 on, one column per caption; the grid needs at least that many columns,
// and columns past the list keep their text.
void SetHeaders(TStringGrid* grid, std::initializer_list<const char*> captions) {
  int col = 0;
  for (const char* caption : captions) grid->SetCells(col++, 0, QString::fromUtf8(caption));
}

}  // namespace

// Builds and wires the controls only. The handlers lead to LoadData, which dereferences the figure
// objects, and those exist from FormCreate on.
TFormAnalyzeForCarnow::TFormAnalyzeForCarnow(QWidget* parent) : TFormCustomChild(parent) {
  setObjectName(QStringLiteral("FormAnalyzeForCarnow"));
  SetCaption(QStringLiteral("売上日集計"));
  // The month's targets of 目標入力 and the settled slips, as another page or PC changes them.
  WatchStores({QString::fromLatin1(kStoreTargets), QString::fromLatin1(kStoreSlips)});
  const TReportToolButtons tools =
      MakeReportToolButtons(ToolBar, 100, [this] { ButtonPrintClick(); }, [this] { ButtonExportClick(); });
  ButtonPreview = tools.Preview;
  ButtonPrint = tools.Print;
  ButtonExport = tools.Export;
  ButtonTarget = MakeAnalyzeToolButton(ToolBar, "ButtonTarget", QStringLiteral("目標入力"),
                                       QStringLiteral("店舗目標を入力します"), 130);
  ButtonTarget->OnClick = [this](QObject*) { ButtonTargetClick(); };

  auto* area = new QVBoxLayout(ClientArea);
  area->setContentsMargins(0, 0, 0, 0);
  area->setSpacing(0);
  TReportDayButtons dayButtons;
  dayButtons.PrevName = "ButtonPrevDay";
  dayButtons.PrevCaption = QStringLiteral("1日前");
  dayButtons.PrevHint = QStringLiteral("集計期間を1日分戻します");
  dayButtons.NextName = "ButtonNextDay";
  dayButtons.NextCaption = QStringLiteral("1日後");
  dayButtons.NextHint = QStringLiteral("集計期間を1日分進めます");
  const TReportDayBar dayBar = MakeReportDayBar(ClientArea, "PanelTerm", dayButtons);
  PanelTerm = dayBar.Panel;
  DBoxDate = dayBar.Date;
  ButtonPrevDay = dayBar.Prev;
  ButtonNextDay = dayBar.Next;
  QHBoxLayout* term = dayBar.Row;
  // The day bar comes with its row already filled, so the label is inserted at position 0 to stand
  // before the date box; the later widgets are appended.
  term->insertWidget(0, MakeAnalyzeLabel(PanelTerm, "LabelDate", QStringLiteral("日付")));
  term->addSpacing(12);
  QLabel* visitLabel = nullptr;
  term->addWidget(MakeAnalyzeSelector(PanelTerm, "PanelVisitType", "LabelVisitType", QStringLiteral("来店種別"),
                                      "ComboVisitType", 140, visitLabel, ComboVisitType));
  ButtonRefresh = MakeAnalyzeButton(PanelTerm, "ButtonRefresh", QStringLiteral("更新"), 0, 64);
  SetControlHint(ButtonRefresh, QStringLiteral("最新の情報に更新します"));
  term->addWidget(ButtonRefresh);
  term->addStretch(1);
  area->addWidget(PanelTerm);
  QLabel* shopLabel = nullptr;
  auto* office = new QWidget(ClientArea);
  auto* officeRow = new QHBoxLayout(office);
  officeRow->setContentsMargins(8, 0, 8, 3);
  PanelOffice = MakeAnalyzeSelector(office, "PanelOffice", "LabelShop", QStringLiteral("店舗"), "ComboShop", 180,
                                    shopLabel, ComboShop);
  officeRow->addWidget(PanelOffice);
  officeRow->addStretch(1);
  area->addWidget(office);
  auto* pageArea = new QWidget(ClientArea);
  area->addWidget(pageArea, 1);
  PageMain = MakeSheetPageControl(pageArea);
  SheetSummary = AddSheetTab(PageMain, "SheetSummary", QStringLiteral("売上と客数"));
  GridSales = MakeSheetGrid(SheetSummary, "GridSales");
  LabelSalesBasis = MakeBasisLine(SheetSummary);
  SheetSummary->layout()->addWidget(LabelSalesBasis);
  SheetTech = AddSheetTab(PageMain, "SheetTech", QStringLiteral("技術分析"));
  GridTech = MakeSheetGrid(SheetTech, "GridTech");
  SheetTarget = AddSheetTab(PageMain, "SheetTarget", QStringLiteral("目標と予想"));
  GridTarget = MakeSheetGrid(SheetTarget, "GridTarget");
  LabelTargetBasis = MakeBasisLine(SheetTarget);
  SheetTarget->layout()->addWidget(LabelTargetBasis);
  // The three grids share one paint routine. The grid pointer and the sales flag are captured by
  // value, because the handlers run long after this loop's variables are gone.
  for (TStringGrid* grid : {GridSales, GridTech, GridTarget}) {
    const bool sales = grid == GridSales;
    grid->OnDrawCell = [this, grid, sales](QObject*, QPainter& canvas, int col, int row, const QRect& rect,
                                           TGridDrawState) { PaintCell(grid, sales, canvas, col, row, rect); };
    // Repaints the whole grid after scrolling rather than just the newly exposed strip.
    grid->OnTopLeftChanged = [grid](QObject*) { grid->InvalidateGrid(); };
    AttachSheetMouseSelection(grid);
  }

  DBoxDate->OnChange = [this](QObject*) { LoadData(false); };
  ButtonPrevDay->OnClick = [this](QObject*) { ButtonPrevDayClick(-1); };
  ButtonNextDay->OnClick = [this](QObject*) { ButtonPrevDayClick(1); };
  ButtonRefresh->OnClick = [this](QObject*) { LoadData(true); };
  // The activated signal comes from a user's choice and not from setCurrentIndex, so filling or
  // presetting the combos in code starts no load.
  connect(ComboVisitType, qOverload<int>(&QComboBox::activated), this, [this](int) { LoadData(false); });
  connect(ComboShop, qOverload<int>(&QComboBox::activated), this, [this](int) { LoadData(false); });
}

// Defined here because the unique_ptr members need the complete types of what they delete, which
// this file includes.
TFormAnalyzeForCarnow::~TFormAnalyzeForCarnow() = default;

// The QPointer turns null when the page is destroyed, so the next call makes a new page instead of
// returning a dangling pointer.
TFormAnalyzeForCarnow* GetFormAnalyzeForCarnow() {
  static QPointer<TFormAnalyzeForCarnow> page;
  if (!page) page = CreateChildPage<TFormAnalyzeForCarnow>();
  return page;
}

// The order matters: the figure objects come first, then the combos and the shop range, then the
// grid columns, and LoadData last because it uses all of them.
void TFormAnalyzeForCarnow::FormCreate() {
  TFormCustomChild::FormCreate();
  DayFigures = std::make_unique<TAnalyzeParamsForCarnow>();
  DayFigures->Create();
  MonthFigures = std::make_unique<TAnalyzeParamsForCarnow>();
  MonthFigures->Create();
  Target = std::make_unique<TTargetForCarnow>();
  Target->Create();
  ShopMonth = std::make_unique<TManthlyShopParamForCarnow>();
  ShopMonth->Create();
  ValueGroups = std::make_unique<TVesmarValueItemGroupList>();
  // Day 0 differs from any real date in the date box, which makes the first LoadData see a change
  // and read the figures even without force.
  Day = 0;
  DBoxDate->SetDate(Date());
  InitControls();
  GridSales->SetColCount(6);
  // No fixed column here: this grid has two label columns, 0 and 3, and PaintCell gives both their
  // label look by itself.
  GridSales->SetFixedCols(0);
  GridSales->SetFixedRows(1);
  const int widths[] = {120, 80, 120, 120, 80, 120};
  for (int c = 0; c < 6; ++c) GridSales->SetColWidths(c, widths[c]);
  GridTech->SetColCount(5);
  GridTech->SetFixedCols(1);
  GridTech->SetFixedRows(1);
  GridTech->SetColWidths(0, 160);
  for (int c = 1; c < 5; ++c) GridTech->SetColWidths(c, 100);
  InstallAnalyzeTabPainter(this);
  LoadData(false);
}

// Fills both combos and sets the starting shop range. It must run before the first LoadData, which
// reads the visit type from the combo.
void TFormAnalyzeForCarnow::InitControls() {
  PageMain->setCurrentIndex(0);
  {
    const QSignalBlocker block(ComboVisitType);
    ComboVisitType->clear();
    // The null object stands for all visit types; LoadData takes it over as a null VisitType,
    // which LoadFigures turns into visit type ID 0.
    AddItemObject(ComboVisitType, QStringLiteral("全種別"), nullptr);
    for (int i = 0; i < VisitTypeList->Count(); ++i)
      AddItemObject(ComboVisitType, VisitTypeList->GetItem(i)->GetCaption(), VisitTypeList->GetItem(i));
    ComboVisitType->setCurrentIndex(0);
  }
  const bool office = ReportRole(akOffice);
  // Hides the parent widget, not just the selector, so that its margins leave no empty strip for
  // users without the office role.
  PanelOffice->parentWidget()->setVisible(office);
  ComboShop->setEnabled(office);
  TStringList shops;
  if (ShopList) ShopList->FillStrings(&shops, QStringLiteral("全店合計"), false, true);
  {
    const QSignalBlocker block(ComboShop);
    AssignItems(ComboShop, shops);
  }
  KeepComboEntriesWhole(ComboShop);
  // Without the office role LoadData never reads the shop combo, so the shop range of such a user
  // comes from this callback alone.
  TakeAnalyzeStartShop(ComboShop, [this](TShop* shop) { SetShop(shop); });
}

// A null shop means all shops and becomes the range 0 to 9999; a shop with ID 12 becomes 12 to 12.
// An ID above 9999 would drop out of the total of all shops.
void TFormAnalyzeForCarnow::SetShop(TShop* shop) {
  Shop = shop;
  StartShopID = shop ? shop->ID() : 0;
  EndShopID = shop ? shop->ID() : 9999;
}

// The quoted parts of the format are literal text, so the Japanese date marks pass through
// unchanged; month and day carry no leading zero.
QString TFormAnalyzeForCarnow::DayText(TDateTime day) {
  return FormatDateTime(QStringLiteral("yyyy\"年\"m\"月\"d\"日（\"ddd\"）\""), day);
}

QString TFormAnalyzeForCarnow::VisitTypeText() const {
  return VisitType ? VisitType->GetCaption() : QStringLiteral("全て");
}

// Rereads the database when the day or the visit type differs from the remembered one, or when
// force is set; for the office role every call rereads. The title and the grids are refreshed in
// either case. Pass force when stored data changed but the inputs did not, otherwise the old
// figures stay.
void TFormAnalyzeForCarnow::LoadData(bool force) {
  TAnalyzeWaitCursor cursor;
  bool changed = false;
  // Cuts off the time of day, since Day also serves as both ends of the daily period.
  const TDateTime day = DateOf(DBoxDate->Date());
  if (!SameDate(day, Day)) {
    Day = day;
    changed = true;
  }
  const int index = ComboVisitType->currentIndex();
  auto* visitType = index < 0 ? nullptr : static_cast<TVisitType*>(ItemObject(ComboVisitType, index));
  if (visitType != VisitType) {
    VisitType = visitType;
    changed = true;
  }
  // The shop is taken over without comparing it with the former one, so changed is set
  // unconditionally to keep a new shop from showing the old shop's figures.
  if (ReportRole(akOffice)) {
    const int shopIndex = ComboShop->currentIndex();
    SetShop(shopIndex < 0 ? nullptr : static_cast<TShop*>(ItemObject(ComboShop, shopIndex)));
    changed = true;
  }
  // Comes after the shop and visit type are taken over, so the title names the selection being
  // shown.
  SetTitle(QStringLiteral("  ") + DayText(Day) + QStringLiteral("の") +
           (Shop ? Shop->GetCaption() : QStringLiteral("全店合計")) + QStringLiteral("（") + VisitTypeText() +
           QStringLiteral("）"));
  if (changed || force) LoadFigures();
  FillSalesGrid();
  FillTechGrid();
  FillTargetGrid();
}

// Another page or PC changed the data while day and visit type stayed the same, so the read has to
// be forced.
void TFormAnalyzeForCarnow::StoresChanged() { LoadData(true); }

// Reads everything twice, for the day alone and for the month up to that day, into separate
// objects. Only members are filled here; the Fill methods turn them into cells.
void TFormAnalyzeForCarnow::LoadFigures() {
  ++FigureLoads;
  NoteStoresRead();
  // With one visit type the lines are keyed by that type's own categories, otherwise by the full
  // category list. The casts give both branches a common type. These keys decide the rows of the
  // technique sheet.
  TNumberedList* keys = VisitType ? static_cast<TNumberedList*>(VisitType->TechCategories())
                                  : static_cast<TNumberedList*>(TechCategoryList);
  const int visitTypeID = VisitType ? VisitType->ID() : 0;
  // The month side runs from the first to the selected day, not to the month's end: with the 10th
  // selected it covers the 1st to the 10th.
  const TDateTime monthStart = StartOfTheMonth(Day);
  TDModuleAnalyzeForCarnow* dm = GetDModuleAnalyzeForCarnow();
  // New lines for every load, because the key list changes with the visit type and a line stays
  // bound to the keys it was made with.
  DayCategories = std::make_unique<TValueLine>(keys, false);
  MonthCategories = std::make_unique<TValueLine>(keys, false);
  dm->LoadDailyFigures(StartShopID, EndShopID, visitTypeID, Day, Day, *DayFigures);
  dm->LoadCategorySales(StartShopID, EndShopID, visitTypeID, Day, Day, *DayCategories);
  dm->LoadDailyFigures(StartShopID, EndShopID, visitTypeID, monthStart, Day, *MonthFigures);
  dm->LoadCategorySales(StartShopID, EndShopID, visitTypeID, monthStart, Day, *MonthCategories);
  dm->LoadTarget(StartShopID, EndShopID, visitTypeID, Day, *Target);

  // The cash book is of all visit types.
  TDModuleCost* cost = GetDModuleCost();
  // Fills the cash members of one side. MorningMoney has to be set first, because it is taken out
  // of the cost balance: a balance of 12,000 with 10,000 morning money leaves 2,000. GetBookCash
  // adds the two up again, so without the subtraction the morning money would count twice.
  const auto book = [&](TAnalyzeParamsForCarnow& p, TDateTime from) {
    p.MorningMoney = cost->GetMorningMoney(StartShopID, EndShopID, from, Day);
    p.CashSales = cost->GetCashSales(StartShopID, EndShopID, from, Day);
    p.OtherCashBalance = cost->GetCostBalance(StartShopID, EndShopID, from, Day) - p.MorningMoney;
    cost->LoadCoinCount(StartShopID, EndShopID, from, Day, p.MoneyCount);
  };
  book(*DayFigures, Day);
  book(*MonthFigures, monthStart);

  // One shop's month, or for all shops the months of every shop added up.
  if (Shop)
    dm->LoadShopMonth(StartShopID, Day, *ShopMonth);
  else
    dm->LoadShopMonths(StartShopID, EndShopID, Day, *ShopMonth);

  // The groups are reloaded before the value lines are made, since the lines are keyed by this
  // list and FillSalesGrid looks its elements up with the same group objects.
  GetDModuleDaily()->LoadItemGroups(ValueGroups.get());
  DayValues = std::make_unique<TValueLine>(ValueGroups.get(), false);
  MonthValues = std::make_unique<TValueLine>(ValueGroups.get(), false);
  GetDModuleDaily()->SumGroupValues(StartShopID, EndShopID, DayValues.get(), Day, Day);
  GetDModuleDaily()->SumGroupValues(StartShopID, EndShopID, MonthValues.get(), monthStart, Day);
}

// Lays out two tables side by side: money in columns 0 to 2 and customers in columns 3 to 5, each
// as label, day and month. The value groups follow below the customer rows.
void TFormAnalyzeForCarnow::FillSalesGrid() {
  TStringGrid* g = GridSales;
  const int groups = ValueGroups ? ValueGroups->Count() : 0;
  // One header row and 18 customer rows make 19, then one row per value group: with 3 groups there
  // are 22 rows, the groups on rows 19 to 21.
  g->SetRowCount(19 + groups);
  for (int r = 1; r < g->RowCount(); ++r)
    for (int c : {1, 2, 4, 5}) g->SetCells(c, r, QString());
  // The money table ends at row 15, so the rest of its label column is blanked.
  for (int r = 16; r < g->RowCount(); ++r) g->SetCells(0, r, QString());
  SetHeaders(g, {"レジ売上", "売上", "当月計", "客数・単価分析", "本日", "当月計"});
  const QString dash = QStringLiteral("-");
  // Each side is paired with its money column; the customer column is always three further right,
  // so day is 1 and 4, month 2 and 5.
  const std::pair<const TAnalyzeParamsForCarnow*, int> sides[] = {{DayFigures.get(), 1}, {MonthFigures.get(), 2}};
  const char* leftLabels[] = {"技術売上", "店販売上", "店販個数", "売上合計", "消費税", "税込金額", "現金売上", "現金件数",
                              "クレジット売上", "クレジット件数", "準備金", "現金計", "経費計", "実質現金", "差額"};
  // Labels and values are matched by position alone. A row added or moved here needs the same
  // change in the array left below, and the index range that gets dashes checked.
  for (int i = 0; i < 15; ++i) g->SetCells(0, i + 1, QString::fromUtf8(leftLabels[i]));
  const char* rightLabels[] = {"新規/再来/固定", "再来+固定", "総客", "店顧客", "紹介", "クレーム",
                               "技術客数", "商品客数(商品のみ)", "男性/女性客数", "スタッフ数", "一人売上", "総客単価",
                               "技術客単価", "パーマ単価", "パーマ比率", "カラー比率", "トリートメント比率", "特殊係数"};
  for (int i = 0; i < 18; ++i) g->SetCells(3, i + 1, QString::fromUtf8(rightLabels[i]));
  for (int i = 0; i < groups; ++i) g->SetCells(3, 19 + i, ValueGroups->GetItem(i)->GetCaption());
  for (const auto& [p, col] : sides) {
    const TAnalyzeParamsForCarnow& f = *p;
    // Counts are wrapped as Currency so that one array and one format serve all rows. The last
    // entry is counted cash less book cash: 49,500 counted against 50,000 booked gives -500, and
    // an exact match leaves the cell empty.
    const Currency left[] = {f.TechSalesWithoutTax, f.ItemSalesWithoutTax, Currency(f.ItemSalesCount),
                             f.TotalSalesWithoutTax, f.Tax, f.TotalSalesWithTax, f.CashSalesWithTax,
                             Currency(f.CashCount), f.CardSalesWithTax, Currency(f.CardCount), f.MorningMoney,
                             f.CashSales, f.OtherCashBalance, f.GetCountedCash(), f.GetCountedCash() - f.GetBookCash()};
    // Indexes 6 to 9, the cash and credit amounts with their counts, show a zero as a dash; the
    // other rows leave it empty.
    for (int i = 0; i < 15; ++i) g->SetCells(col, i + 1, Amount(left[i], i >= 6 && i <= 9 ? dash : QString()));
    const int rc = col + 3;
    g->SetCells(rc, 1, QStringLiteral("%1 / %2 / %3").arg(f.NewCustomerCount).arg(f.RepeatCustomerCount).arg(f.FixedCustomerCount));
    g->SetCells(rc, 2, Amount(double(f.RepeatCustomerCount + f.FixedCustomerCount)));
    g->SetCells(rc, 3, Amount(double(f.CustomerCount)));
    g->SetCells(rc, 4, Amount(double(f.ShopCustomerCount)));
    g->SetCells(rc, 5, Amount(double(f.IntroducedCustomerCount)));
    g->SetCells(rc, 6, Amount(double(f.ClaimCount)));
    g->SetCells(rc, 7, Amount(double(f.TechCustomerCount)));
    g->SetCells(rc, 8, QStringLiteral("%1 (%2)").arg(f.ItemCustomerCount).arg(f.ItemOnlyCustomerCount));
    g->SetCells(rc, 9, QStringLiteral("%1 / %2").arg(f.MaleCount).arg(f.FemaleCount));
    g->SetCells(rc, 10, FormatFloat(QStringLiteral(",0.0"), double(f.StaffCount)));
    // This and the next three rows give a dash both for a divisor of 0 and for a result of 0.
    // Without AutoStaffCount the month's staff count is a daily average, so the month column shows
    // the month's sales per staff member on duty, not a daily figure.
    g->SetCells(rc, 11, f.StaffCount > 0 ? Amount(f.TechSalesWithoutTax.ToDouble() / double(f.StaffCount), dash) : dash);
    g->SetCells(rc, 12, f.CustomerCount > 0 ? Amount(f.TotalSalesWithoutTax.ToDouble() / f.CustomerCount, dash) : dash);
    g->SetCells(rc, 13, f.TechCustomerCount > 0 ? Amount(f.TechSalesWithoutTax.ToDouble() / f.TechCustomerCount, dash) : dash);
    g->SetCells(rc, 14, f.PermCustomerCount > 0 ? Amount(f.PermSales.ToDouble() / f.PermCustomerCount, dash) : dash);
    // The three ratios share the technique customers as base. With 40 of them, 10 perm, 20 color
    // and 4 treatment customers give 25.0%, 50.0% and 10.0%, and the last row is their sum, 85.0.
    // One customer can count in several ratios, so the sum may pass 100.
    if (f.TechCustomerCount > 0) {
      const float tech = float(f.TechCustomerCount);
      const float perm = float(f.PermCustomerCount) / tech * 100, color = float(f.ColorCustomerCount) / tech * 100,
                  treatment = float(f.TreatmentCustomerCount) / tech * 100;
      g->SetCells(rc, 15, FormatFloat(QStringLiteral("0.0%"), double(perm)));
      g->SetCells(rc, 16, FormatFloat(QStringLiteral("0.0%"), double(color)));
      g->SetCells(rc, 17, FormatFloat(QStringLiteral("0.0%"), double(treatment)));
      g->SetCells(rc, 18, FormatFloat(QStringLiteral("0.0"), double(perm + color + treatment)));
    } else {
      for (int r = 15; r <= 18; ++r) g->SetCells(rc, r, dash);
    }
    const TValueLine* values = col == 1 ? DayValues.get() : MonthValues.get();
    for (int i = 0; i < groups; ++i) {
      const TValueTableElement* e = values ? values->GetElement(ValueGroups->GetItem(i)) : nullptr;
      // A group without an element gets a dash, while an element holding zero prints "0", so the
      // two cases stay distinguishable.
      g->SetCells(rc, 19 + i, e ? FormatFloat(QStringLiteral(",0"), e->Value) : dash);
    }
  }
  FillSalesBasis();
  g->InvalidateGrid();
}

// The explanation of the staff count follows the AutoStaffCount setting, which also selects how
// the data module counts staff; a change to either method needs its text changed here.
void TFormAnalyzeForCarnow::FillSalesBasis() {
  QString basis = QStringLiteral("店販個数：店販売上の明細の個数の合計（クレーム来店も含む）。");
  if (Environment && Environment->ShopDaily.AutoStaffCount)
    basis += QStringLiteral("スタッフ数：スタッフの仕事時間の合計を営業時間で割った人数。");
  else
    basis += QStringLiteral("スタッフ数：店舗データの来店種別ごとの出勤人数の合計（当月計は1日あたりの平均）。");
  basis += QStringLiteral("一人売上：技術売上÷スタッフ数。");
  SetBasisLine(LabelSalesBasis, basis);
}

// One row per category key and a total row below, whose place moves with the number of keys.
void TFormAnalyzeForCarnow::FillTechGrid() {
  TStringGrid* g = GridTech;
  // Clears with the old row count, before the resize. Going from 8 categories to 5 moves the total
  // from row 9 to row 6, and no old text or key object may remain. Row 0 is left to SetHeaders.
  for (int r = 1; r < g->RowCount(); ++r)
    for (int c = 0; c < g->ColCount(); ++c) {
      g->SetCells(c, r, QString());
      g->SetObjects(c, r, nullptr);
    }
  SetHeaders(g, {"", "本日売上", "当月売上計", "本日件数", "当月件数計"});
  const TNumberedList* keys = DayCategories ? DayCategories->Keys : nullptr;
  const int count = keys ? keys->Count() : 0;
  // Header, keys and total need count + 2 rows; the minimum of 3 keeps a body below the fixed
  // header when there are no keys.
  g->SetRowCount(std::max(3, count + 2));
  double sums[5] = {0, 0, 0, 0, 0};
  for (int i = 0; i < count; ++i) {
    TNumberedObject* key = keys->GetItem(i);
    const TValueTableElement* day = DayCategories->GetElement(key);
    const TValueTableElement* month = MonthCategories->GetElement(key);
    // Index 0 is a filler so that the index equals the grid column. Value carries the sales and
    // Value2 the line count; a category without an element counts as 0.
    const double values[5] = {0, day ? day->Value : 0, month ? month->Value : 0, day ? day->Value2 : 0,
                              month ? month->Value2 : 0};
    g->SetCells(0, i + 1, key->GetCaption());
    g->SetObjects(0, i + 1, key);
    for (int c = 1; c < 5; ++c) {
      g->SetCells(c, i + 1, FormatFloat(QStringLiteral(",0"), values[c]));
      // Adds the numbers themselves, not the formatted cell texts.
      sums[c] += values[c];
    }
  }
  g->SetCells(0, count + 1, QStringLiteral("合計"));
  for (int c = 1; c < 5; ++c) g->SetCells(c, count + 1, FormatFloat(QStringLiteral(",0"), sums[c]));
  g->InvalidateGrid();
}

// Sets the month up to the selected day against the whole month's target. The five rows come from
// parallel arrays, with index 4, the sales per customer, treated apart because it needs a divisor.
void TFormAnalyzeForCarnow::FillTargetGrid() {
  TStringGrid* g = GridTarget;
  g->SetColCount(6);
  g->SetRowCount(6);
  g->SetFixedCols(1);
  g->SetFixedRows(1);
  g->SetDefaultColWidth(80);
  g->SetColWidths(0, 100);
  for (int r = 0; r < 6; ++r)
    for (int c = 0; c < 6; ++c) g->SetCells(c, r, QString());
  SetHeaders(g, {"目標・予想", "目　標", "実　績", "達成率", "予　想", "目標差異"});
  const char* labels[] = {"売上高（税抜）", "技術売上", "店販売上", "客数", "客単価"};
  for (int i = 0; i < 5; ++i) g->SetCells(0, i + 1, QString::fromUtf8(labels[i]));
  const QString dash = QStringLiteral("-");
  const TAnalyzeParamsForCarnow& a = *MonthFigures;
  const TTargetForCarnow& t = *Target;
  // Without a target its column stays empty from the clearing above, while the achievement and
  // difference columns get dashes.
  const bool hasTarget = t.GetEnabled();
  const bool hasCustomers = a.CustomerCount > 0;
  // Technique sales over all customers, the same basis as the target's GetSalesPerCustomer. It
  // therefore differs from the sales sheet, where one price divides total sales by all customers
  // and the other technique sales by technique customers.
  const Currency perCustomer = hasCustomers ? a.TechSalesWithoutTax / a.CustomerCount : Currency();
  const Currency actual[5] = {a.TotalSalesWithoutTax, a.TechSalesWithoutTax, a.ItemSalesWithoutTax,
                              Currency(a.CustomerCount), perCustomer};
  const Currency target[5] = {t.GetTotalSales(), t.TechSalesWithoutTax, t.ItemSalesWithoutTax,
                              Currency(t.CustomerCount), t.GetSalesPerCustomer()};
  // Needs a stored month and at least one day with register records, as Days is the divisor of the
  // forecast.
  const bool forecast = ShopMonth->GetEnabled() && ShopMonth->Days > 0;
  for (int i = 0; i < 5; ++i) {
    const int r = i + 1;
    const bool actualShown = i < 4 || hasCustomers;
    if (hasTarget) g->SetCells(1, r, i < 4 || target[i] > Currency() ? Money(target[i]) : dash);
    g->SetCells(2, r, actualShown ? Money(actual[i]) : dash);
    // A target of 0 gives a dash instead of a division by zero. Actual sales of 600,000 against a
    // target of 800,000 show 75.0%.
    g->SetCells(3, r, hasTarget && target[i] > Currency() && actualShown
                          ? Rate(actual[i].ToDouble() / target[i].ToDouble() * 100)
                          : dash);
    g->SetCells(4, r, forecast && actualShown
                          ? Money(actual[i] * (double(ShopMonth->OpenDays) / double(ShopMonth->Days)))
                          : dash);
    // Actual less target, so the figure is negative while the target is not yet reached: 600,000
    // against 800,000 gives -200,000.
    g->SetCells(5, r, hasTarget && actualShown ? Money(actual[i] - target[i]) : dash);
  }
  QString basis = VisitType ? QStringLiteral("目標は「目標入力」で入力した%1の目標です（税抜）。").arg(VisitType->GetCaption())
                            : QStringLiteral("目標はデータ管理の「目標入力」の店舗目標です（税抜）。");
  // Explains the empty forecast when no shop month is stored. The open days of the calendar are
  // only quoted in this text; they do not enter the forecast.
  if (!ShopMonth->GetEnabled()) {
    basis += QStringLiteral("　予想には、このページの「目標入力」で月ごとに保存する営業日数を使います。"
                            "この月はまだ保存されていないため、予想は出ません");
    // One shop: the editor proposes the days its calendar opens, the number 目標と実績 shows.
    basis += Shop ? QStringLiteral("（「目標入力」を開くと、店舗の営業日の設定から数えた%1日が入っています。OKで保存されます）。")
                        .arg(GetDModuleAnalyzeForCarnow()->CountCalendarOpenDays(Shop, YearOf(Day), MonthOf(Day)))
                  : QStringLiteral("（店舗ごとに「目標入力」で保存します）。");
  }
  SetBasisLine(LabelTargetBasis, basis);
  g->InvalidateGrid();
}

// The header test comes first so that the corner cells look like headers. Column 3 is a label
// column in the sales grid alone; in the others it holds values. Only value cells show the
// current-cell color.
void TFormAnalyzeForCarnow::PaintCell(TStringGrid* grid, bool salesGrid, QPainter& canvas, int col, int row,
                                      const QRect& rect) {
  const QString text = grid->Cells(col, row);
  if (row == 0) {
    PaintAnalyzeCell(canvas, rect, text, clGridHeader, 1, true);
    return;
  }
  if (col == 0 || (salesGrid && col == 3)) {
    PaintAnalyzeCell(canvas, rect, text, clGridRowLabel, 0);
    return;
  }
  const bool current = grid->Col() == col && grid->Row() == row;
  PaintAnalyzeCell(canvas, rect, text, current ? clGridCurrentRow : clWhite, 2);
}

// ---- the buttons -----------------------------------------------------------------------------

void TFormAnalyzeForCarnow::ButtonPrevDayClick(int tag) {
  // The tag is the signed step in days, -1 or 1, since a date value counts whole days.
  DBoxDate->SetDate(DateOf(DBoxDate->Date()) + tag);
  LoadData(false);
}

// Opens the editor on the month of the selected day. A confirmed dialog forces the reload, because
// saved targets change neither the day nor the visit type.
void TFormAnalyzeForCarnow::ButtonTargetClick() {
  TTargetEditorForCarnow* dlg = GetTargetEditorForCarnow();
  dlg->SetMonth(YearOf(Day), MonthOf(Day));
  if (dlg->Execute()) LoadData(true);
}

void TFormAnalyzeForCarnow::ButtonPrintClick() {
  ExecuteAnalyzePrint(0, Title(), [this](TVesmarCustomPrintDlg* sender, TVesmarPrintParam* param) {
    PrintReport(sender, param);
  });
}

// Prints all three grids whichever tab is open, from the cells as they stand, without reading the
// data again.
void TFormAnalyzeForCarnow::PrintReport(TVesmarCustomPrintDlg* Sender, TVesmarPrintParam* Param) {
  TVesmarGridPrinter p(&Sender->Printer().Printer());
  p.SetOrientation(Param->Orientation);
  p.Title = QStringLiteral("売上日計表（") + VisitTypeText() + QStringLiteral("）  ") + DayText(Day);
  const std::pair<TStringGrid*, const char*> grids[] = {
      {GridSales, "売上と客数"}, {GridTech, "技術分析"}, {GridTarget, "目標と予想"}};
  for (const auto& [grid, caption] : grids) {
    // Copied into a plain local because the cell callback captures it by value and so does not
    // depend on the loop's bindings.
    const bool sales = grid == GridSales;
    p.AddGrid(QString::fromUtf8(caption), grid, [sales](TStringGrid*, QPainter&, int col, int row, TCellParam& param) {
      PrintCellStyle(sales, col, row, param);
    });
  }
  p.AutoSize();
  if (Param->Preview)
    p.Preview();
  else
    p.Print();
}

// Uses the same split into header, label and value cells as PaintCell, so a new label column has
// to be added in both. Value cells keep the color they came with, and the current cell is not
// marked on paper.
void TFormAnalyzeForCarnow::PrintCellStyle(bool salesGrid, int col, int row, TCellParam& param) {
  if (row == 0) {
    param.Color = 0xFFB9B9;
    param.HorzAlign = 1;
    param.Font.setBold(true);
  } else if (col == 0 || (salesGrid && col == 3)) {
    param.Color = 0x80F5F9;
    param.HorzAlign = 0;
  } else {
    param.HorzAlign = 2;
  }
}

// Proposes the name from the open tab, the visit type and the day, matching the grid that
// ButtonExportClick writes.
QString TFormAnalyzeForCarnow::GetExportFileName() const {
  return PageMain->tabText(PageMain->currentIndex()).trimmed() + QStringLiteral("（") + VisitTypeText() +
         QStringLiteral("）") + DayText(Day) + QStringLiteral(".csv");
}

void TFormAnalyzeForCarnow::ButtonExportClick() {
  QString fileName = GetExportFileName();
  // The name goes in as the proposal and comes back as the user's choice; a cancelled dialog ends
  // here with nothing written.
  if (!AskCsvFileName(fileName, QStringLiteral("カンマ区切り（*.csv）|*.csv"))) return;
  const QWidget* current = PageMain->currentWidget();
  // Exports the open tab's grid only, unlike printing; the sales grid is the fallback when neither
  // other tab is open.
  TStringGrid* grid = current == SheetTech ? GridTech : current == SheetTarget ? GridTarget : GridSales;
  // A result other than 0 means the file could not be written, and the user is told which one.
  if (ExportGridToCsv(grid, fileName) != 0) ShowCsvWriteError(fileName);
}
