/*
 * Lists one staff member's customers, sales, approaches and next reservations by day in a grid. A
 * shop change refills the staff selector, takes its first member and loads; a choice in the
 * selector goes through SetStaff to the same load. LoadData calls FillDays, which first lays out a
 * row for each day of the period and then places the rows of two grouped statements by their date,
 * so a day without slips keeps blank figures. Screen and print take their cell colours from the
 * same CellStyle.
 */
#include "analyses/pages/VesmarDailyTotalListStaffFm.h"

#include "analyses/data/VesmarAnalyzeDm.h"
#include "core/model/ShopClasses.h"
#include "platform/db/DbQuery.h"
#include "platform/rtl/Formats.h"
#include "reports/VesmarAnalyzeBaseTools.h"
#include "ui/controls/StringGrid.h"
#include "ui/forms/FormUtility.h"
#include "ui/printing/CellPaint.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Indexed by the ds column constants, so the order here must follow the enum in the header. An
// entry left out at the end would still compile and give a null pointer for the last heading.
const char* const kDailyStaffHeaders[dsColumnCount] = {
    "日",       "曜",       "総客数",   "技術客",    "新規客",    "再来客",     "固定客",
    "指名客",   "紹介客",   "技術売上", "店販売上",  "総売上",    "指名売上",   "客単価",
    "技術AP件数", "技術AP売上", "店販AP件数", "店販AP売上", "次回予約数"};

// The statements, each grouped by the slip date. A staff ID 0 names no one. The slips read
// once for the member's own slips (sales with claims, counts without) and the slips he
// introduced, whoever served them; a day has figures of a kind only where it has slips of it.
const char* const kDailyStaffSlipSql =
    "SELECT R.\"Date\", SUM(CASE WHEN R.StaffID=:STAFFID THEN 1 ELSE 0 END) AS SlipCount, "
    "SUM(CASE WHEN R.StaffID=:STAFFID THEN R.TechSalesWithoutTax END) AS TechSales, "
    "SUM(CASE WHEN R.StaffID=:STAFFID THEN R.ItemSalesWithoutTax END) AS ItemSales, "
    "SUM(CASE WHEN R.StaffID=:STAFFID THEN R.TotalSalesWithoutTax END) AS TotalSales, "
    "SUM(CASE WHEN R.StaffID=:STAFFID THEN (CASE WHEN R.NamedStaffID IS NOT NULL AND R.NamedStaffID<>0 THEN "
    "R.TechSalesWithoutTax ELSE 0 END) END) AS NamedSales, "
    "SUM(CASE WHEN R.StaffID=:STAFFID AND (R.IsClaim IS NULL OR R.IsClaim=false) THEN 1 ELSE 0 END) AS CNT, "
    "SUM(CASE WHEN R.StaffID=:STAFFID AND (R.IsClaim IS NULL OR R.IsClaim=false) AND R.TechCount<>0 THEN 1 ELSE 0 END) "
    "AS TechCount, "
    "SUM(CASE WHEN R.StaffID=:STAFFID AND (R.IsClaim IS NULL OR R.IsClaim=false) AND R.NextDate IS NOT NULL THEN 1 "
    "ELSE 0 END) AS NextDate, "
    "SUM(CASE WHEN R.StaffID=:STAFFID AND (R.IsClaim IS NULL OR R.IsClaim=false) AND R.NamedStaffID IS NOT NULL AND "
    "R.NamedStaffID<>0 THEN 1 ELSE 0 END) AS NamedCount, "
    "SUM(CASE WHEN R.StaffID=:STAFFID AND (R.IsClaim IS NULL OR R.IsClaim=false) AND R.CustomerTypeID=1 THEN 1 ELSE 0 "
    "END) AS NewCount, "
    "SUM(CASE WHEN R.StaffID=:STAFFID AND (R.IsClaim IS NULL OR R.IsClaim=false) AND R.CustomerTypeID=2 THEN 1 ELSE 0 "
    "END) AS RetCount, "
    "SUM(CASE WHEN R.StaffID=:STAFFID AND (R.IsClaim IS NULL OR R.IsClaim=false) AND R.CustomerTypeID=3 THEN 1 ELSE 0 "
    "END) AS FixCount, "
    "SUM(CASE WHEN R.IntroducedStaffID=:STAFFID THEN 1 ELSE 0 END) AS IntroCount FROM \"Slip_R.db\" R WHERE R.\"Date\" "
    "BETWEEN :START AND :END AND R.ShopID BETWEEN :STARTSHOPID AND :ENDSHOPID AND (R.StaffID=:STAFFID OR "
    "R.IntroducedStaffID=:STAFFID) GROUP BY R.\"Date\"";
// One row per day and item type, so a single day can bring several rows; FillDays puts each type
// into its own pair of columns.
const char* const kDailyStaffApproachSql =
    "SELECT A.\"Date\", A.ItemType, SUM(A.ApCount) AS ApCount, SUM(A.ApSales) AS ApSales FROM \"Slip_Ap.db\" A "
    "WHERE A.\"Date\" BETWEEN :START AND :END AND A.ShopID BETWEEN :STARTSHOPID AND :ENDSHOPID AND "
    "A.StaffID=:STAFFID GROUP BY A.\"Date\", A.ItemType";

// Drops the time of day, so that the period's limits and the dates read from a query compare as
// whole day numbers: 45000.75 gives 45000.
int DayKey(TDateTime date) { return static_cast<int>(std::floor(date)); }
// 1234 becomes 1,234 and 0 stays a visible 0, which differs from the blank cell of a day that has
// no figures of the kind.
QString Count(const TField& field) { return FormatFloat(QStringLiteral(",0"), static_cast<double>(field.AsInteger())); }

}  // namespace

TFormDailyTotalListStaff::TFormDailyTotalListStaff(QWidget* parent) : TFormCustomTermAnalyze(parent) {
  setObjectName(QStringLiteral("FormDailyTotalListStaff"));
  SetCaption(QStringLiteral("スタッフ別日集計一覧"));
  PanelStaff = MakeAnalyzeSelector(PanelAnalyzeOption, "PanelStaff", "LabelStaff", QStringLiteral("スタッフ"), "ComboStaff",
                                   140, LabelStaff, ComboStaff);
  if (auto* band = qobject_cast<QBoxLayout*>(PanelAnalyzeOption->layout())) band->insertWidget(1, PanelStaff);
  // The activated signal comes only from a choice by the user, not from setCurrentIndex, so
  // filling the selector in code starts no load from here.
  connect(ComboStaff, qOverload<int>(&QComboBox::activated), this, [this](int index) {
    SetStaff(index >= 0 ? static_cast<TStaff*>(ComboStaff->itemData(index).value<void*>()) : nullptr);
  });
  GridData = MakeAnalyzeGrid(ClientArea, "GridData", false);
  GridData->SetColCount(dsColumnCount);
  GridData->SetRowCount(2);
  GridData->SetFixedCols(2);
  GridData->SetFixedRows(1);
  // Cells are painted from the grid's text at each draw; the true asks CellStyle for the screen
  // look, with the current row highlighted.
  GridData->OnDrawCell = [this](QObject*, QPainter& canvas, int col, int row, const QRect& rect, TGridDrawState) {
    PaintAnalyzeCell(canvas, rect, GridData->Cells(col, row), CellStyle(col, row, true), GridData->font());
  };
  auto* client = new QVBoxLayout(ClientArea);
  client->setContentsMargins(0, 0, 0, 0);
  client->addWidget(GridData, 1);
}

TFormDailyTotalListStaff::~TFormDailyTotalListStaff() = default;

// Each entry carries a bare TStaff pointer, usable only while that staff object lives. FStaff is
// not touched here and may still name a member of the former list, so the caller must set it
// afterwards, as ShopChanged does.
void TFormDailyTotalListStaff::FillStaffSelector() {
  const QSignalBlocker block(ComboStaff);
  ComboStaff->clear();
  const TStaffList* staffs = Shop ? Shop->StaffList() : AllStaffList;
  if (staffs)
    for (TStaff* staff : *staffs) ComboStaff->addItem(staff->GetFullName(), QVariant::fromValue(static_cast<void*>(staff)));
}

void TFormDailyTotalListStaff::InitControls() {
  TFormCustomTermAnalyze::InitControls();  // the shop: ShopChanged fills the selector
}

void TFormDailyTotalListStaff::ShopChanged() {
  TFormCustomTermAnalyze::ShopChanged();
  FillStaffSelector();
  // Setting the index in code does not reach SetStaff, so FStaff is set by hand to match the entry
  // shown. That also leaves one load at the end instead of two.
  if (ComboStaff->count() > 0) {
    const QSignalBlocker block(ComboStaff);
    ComboStaff->setCurrentIndex(0);
    FStaff = static_cast<TStaff*>(ComboStaff->itemData(0).value<void*>());
  } else {
    FStaff = nullptr;
  }
  // The list follows the shop at once: figures of the former shop under the new shop's title
  // would be read as the new shop's.
  if (!Initializing) RunLoadData();
}

// The selector is not moved: a caller other than the selector itself has to bring ComboStaff into
// line.
void TFormDailyTotalListStaff::SetStaff(TStaff* staff) {
  FStaff = staff;
  RunLoadData();
}

// The name becomes part of the title, and PrintReport passes that same title on, so a printout
// also tells whose days it lists.
void TFormDailyTotalListStaff::UpdateTitle() {
  TFormCustomTermAnalyze::UpdateTitle();
  if (FStaff) SetTitle(Title() + u'(' + FStaff->GetFullName() + u')');
}

// FillDays reads FStaff->ID() without a test of its own, so this check must stay in front of it.
void TFormDailyTotalListStaff::LoadData() {
  TFormCustomTermAnalyze::LoadData();
  if (FStaff) FillDays();
}

// Needs FStaff set. The headings and day rows are written before the queries are opened, and the
// query rows then only fill cells of existing rows.
void TFormDailyTotalListStaff::FillDays() {
  TStringGrid* g = GridData;
  ClearAnalyzeGrid(g);
  g->SetColCount(dsColumnCount);
  g->SetFixedCols(2);
  for (int c = 0; c < dsColumnCount; ++c) {
    g->SetCells(c, 0, QString::fromUtf8(kDailyStaffHeaders[c]));
    g->SetColWidths(c, c == dsDay ? 36 : c == dsWeekday ? 28 : c >= dsTechApCount ? 80 : 64);
  }
  const int first = DayKey(StartDate), last = DayKey(EndDate);
  // Both ends count: 45000 to 45030 gives 31 days and, with the heading, 32 grid rows. An end
  // before the start gives 0 days and leaves the heading row alone, which is why the fixed row is
  // set only when a row follows it.
  const int days = std::max(0, last - first + 1);
  g->SetRowCount(days + 1);
  if (days > 0) g->SetFixedRows(1);
  int lastMonth = -1;
  for (int d = 0; d < days; ++d) {
    const TDateTime day = first + d;
    // The -1 matches no month, so the first row shows its month too. From 30 January to 2 February
    // the rows read 1月30, 31, 2月01, 02.
    const bool withMonth = MonthOf(day) != lastMonth;
    lastMonth = MonthOf(day);
    g->SetCells(dsDay, d + 1, FormatDateTime(withMonth ? QStringLiteral("m\"月\"dd") : QStringLiteral("dd"), day));
    g->SetCells(dsWeekday, d + 1, FormatDateTime(QStringLiteral("ddd"), day));
  }
  // Grid row of a date, one past its day offset because row 0 holds the headings: with first
  // 45000, a date of 45002 gives row 3. A date outside the period gives -1, which both loops skip.
  const auto rowOf = [first, days](const TField& date) {
    const int d = DayKey(date.AsDateTime()) - first;
    return d >= 0 && d < days ? d + 1 : -1;
  };
  const auto money = [this](const TField& field) {
    return FormatFloat(QStringLiteral(",0"),
                       ToDisplayAmount(RoundCurrencyToYen(field.AsCurrency())).ToExtended());
  };

  TDModuleAnalyze* dm = GetDModuleAnalyze();
  TQuery& slips = dm->QueryDailyTotalSales;
  TQuery& approach = dm->QueryTool3;
  // The queries belong to the analysis module and serve other work as well, so the closers are set
  // up before anything is opened and cover every way out of the method.
  TDataSetCloser closeSlips(slips), closeApproach(approach);
  const std::pair<TQuery*, const char*> statements[] = {{&slips, kDailyStaffSlipSql}, {&approach, kDailyStaffApproachSql}};
  // Both statements use the same five parameter names, so one loop binds them; a parameter added
  // to only one of them would need its own handling.
  for (const auto& [query, sql] : statements) {
    query->Close();
    query->SetSQLText(QString::fromUtf8(sql));
    query->ParamByName(QStringLiteral("START")).SetAsDateTime(StartDate);
    query->ParamByName(QStringLiteral("END")).SetAsDateTime(EndDate);
    query->ParamByName(QStringLiteral("STARTSHOPID")).SetAsInteger(StartShopID);
    query->ParamByName(QStringLiteral("ENDSHOPID")).SetAsInteger(EndShopID);
    query->ParamByName(QStringLiteral("STAFFID")).SetAsInteger(FStaff->ID());
    query->Open();
  }

  for (; !slips.Eof(); slips.Next()) {
    const int row = rowOf(slips.FieldByName(QStringLiteral("Date")));
    if (row < 0) continue;
    // The counts of the slips other than claims.
    int techCustomers = 0;
    // A day can have a row and still a CNT of 0, when it holds only claim slips or slips the
    // member merely introduced. The count cells then stay blank and techCustomers stays 0, which
    // also keeps the average from dividing by zero.
    if (slips.FieldByName(QStringLiteral("CNT")).AsInteger() > 0) {
      g->SetCells(dsCustomers, row, Count(slips.FieldByName(QStringLiteral("CNT"))));
      g->SetCells(dsTechCustomers, row, Count(slips.FieldByName(QStringLiteral("TechCount"))));
      g->SetCells(dsNew, row, Count(slips.FieldByName(QStringLiteral("NewCount"))));
      g->SetCells(dsRepeat, row, Count(slips.FieldByName(QStringLiteral("RetCount"))));
      g->SetCells(dsFixed, row, Count(slips.FieldByName(QStringLiteral("FixCount"))));
      g->SetCells(dsNamed, row, Count(slips.FieldByName(QStringLiteral("NamedCount"))));
      g->SetCells(dsNextDate, row, Count(slips.FieldByName(QStringLiteral("NextDate"))));
      techCustomers = slips.FieldByName(QStringLiteral("TechCount")).AsInteger();
    }
    // The sales of every slip of the member.
    if (slips.FieldByName(QStringLiteral("SlipCount")).AsInteger() > 0) {
      // On a day with introductions only, the sums have no slip of the member to add and come back
      // NULL; the SlipCount test leaves those cells blank instead of showing 0.
      const TField& tech = slips.FieldByName(QStringLiteral("TechSales"));
      g->SetCells(dsTechSales, row, money(tech));
      g->SetCells(dsItemSales, row, money(slips.FieldByName(QStringLiteral("ItemSales"))));
      g->SetCells(dsTotalSales, row, money(slips.FieldByName(QStringLiteral("TotalSales"))));
      g->SetCells(dsNamedSales, row, money(slips.FieldByName(QStringLiteral("NamedSales"))));
      // The amount is rounded and converted before the division, so the average agrees with the
      // sales shown beside it: 30,000 over 4 technique customers gives 7,500. Claim slips add to
      // the sales but not to the divisor.
      if (techCustomers > 0)
        g->SetCells(dsTechAverage, row,
                    FormatFloat(QStringLiteral(",0"),
                                ToDisplayAmount(RoundCurrencyToYen(tech.AsCurrency())).ToExtended() / techCustomers));
    }
    // A slip the member both served and introduced counts here and in the columns above; one
    // served by a colleague counts only here.
    if (slips.FieldByName(QStringLiteral("IntroCount")).AsInteger() > 0)
      g->SetCells(dsIntroduced, row, Count(slips.FieldByName(QStringLiteral("IntroCount"))));
  }
  for (; !approach.Eof(); approach.Next()) {
    const int row = rowOf(approach.FieldByName(QStringLiteral("Date")));
    const int type = approach.FieldByName(QStringLiteral("ItemType")).AsInteger();
    // Type 0 goes to the technique columns and type 1 to the shop sales columns; without this test
    // any other type would land in the latter.
    if (row < 0 || (type != 0 && type != 1)) continue;
    g->SetCells(type == 0 ? dsTechApCount : dsItemApCount, row, Count(approach.FieldByName(QStringLiteral("ApCount"))));
    g->SetCells(type == 0 ? dsTechApSales : dsItemApSales, row, money(approach.FieldByName(QStringLiteral("ApSales"))));
  }
  FitAnalyzeColumns(g);
  g->InvalidateGrid();
}

// The order of the tests matters: the heading row wins over the day and weekday columns, and these
// return before the highlight is considered, so the current row is marked in the figure columns
// only.
TAnalyzeCellStyle TFormDailyTotalListStaff::CellStyle(int col, int row, bool screen) const {
  if (row == 0) return {clGridHeader, 1, true};
  if (col == dsDay) return {clGridHeaderGreen, 2};
  if (col == dsWeekday) return {clGridFixedGreen, 1};
  return {screen && row == GridData->Row() ? clGridCurrentRow : clWhite, 2};
}

// Passing false for the screen keeps the highlight of the current row off the paper.
void TFormDailyTotalListStaff::PrintReport(TVesmarCustomPrintDlg*, TVesmarPrintParam* Param) {
  PrintGridReport(nullptr, Param, Title(), GridData, [this](TStringGrid*, QPainter&, int col, int row, TCellParam& cell) {
    StyleAnalyzePrintCell(CellStyle(col, row, false), cell);
  });
}

void TFormDailyTotalListStaff::ExportCSV(const QString& fileName) { ExportGridFile(GridData, fileName); }

// The QPointer turns null when the page is destroyed, so the next call builds a new one instead of
// returning a dangling pointer.
TFormDailyTotalListStaff* GetFormDailyTotalListStaff() {
  static QPointer<TFormDailyTotalListStaff> page;
  if (!page) page = CreateChildPage<TFormDailyTotalListStaff>();
  return page;
}
