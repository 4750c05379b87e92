/*
 * Fills string grids with monthly customer counts and the counts and shares of those who came
 * back, by customer type, attribute, nomination or technique category, and also makes the points
 * of the cycle graph. A counting method lays out its sheet, opens queries of the return-rate data
 * module and looks up one figure per row and month. The grid carries the keys between these steps:
 * the objects of row 0 hold year and month, those of columns 0 and 1 the block and the kind of
 * row, and those of the figures a mark telling whether they are final. The counting methods do not
 * build work tables themselves, so BuildWorkTables, or BuildTechWorkTables for the technique
 * sheet, has to come first.
 */
#include "analyses/data/VesmarReturnRateSheets.h"

#include "analyses/data/VesmarReturnRateDm.h"
#include "core/model/MenuClasses.h"
#include "core/model/TaxRules.h"
#include "core/model/ValueTables.h"
#include "core/settings/VesmarEnvironments.h"
#include "platform/db/DbQuery.h"
#include "platform/rtl/Formats.h"
#include "reports/VesmarAnalyzes.h"
#include "ui/controls/StringGrid.h"
#include "ui/controls/XvWaitDialog.h"

#include <QFontMetrics>

#include <algorithm>
#include <climits>
#include <memory>

namespace {

// Columns 0 and 1 hold the labels, and from here a month takes two columns, the count on the left
// and the rate on the right: the first month has 2 and 3, the second 4 and 5.
constexpr int FirstMonthCol = 2;
// These markers share the object slots with real IDs, so the IDs of customer types, cycle bands
// and other listed entries must not take the values 99 or 100.
constexpr std::intptr_t UnknownBlock = 99;
constexpr std::intptr_t TotalBlock = 100;
constexpr std::intptr_t CountRow = 99;  // the "客数" row of the customer-type and technique sheets
constexpr std::intptr_t KindCustomers = 1;
constexpr std::intptr_t KindReturns = 2;

QString CountText(double value) { return FormatFloat(QStringLiteral(",0"), value); }

// The rate cell: part / whole x 100, "-" for a zero whole.
QString RateText(double part, double whole) {
  return whole > 0 ? FormatFloat(QStringLiteral("0.0%"), part / whole * 100.0) : QStringLiteral("-");
}

// Keeps in the cell's object whether the figure is final (1) or can still grow (0), as IsFixed
// decides. Customer counts get 1 at once, since later returns do not alter them.
void Mark(TStringGrid* grid, int col, int row, bool fixed) {
  grid->SetObjects(col, row, IntObject(fixed ? 1 : 0));
}

// The count of a located row, 0 when the query has none.
int LocatedCount(TQuery& query, const QString& keys, const QVariantList& values) {
  return query.Locate(keys, values) ? query.FieldByName(QStringLiteral("CNT")).AsInteger() : 0;
}

// Splits the header key, 202403 into 2024 and 3. The key sits on the left column of a month's
// pair; the right column has none and would give 0 and 0.
void YearMonthOf(const TStringGrid* grid, int col, int& year, int& month) {
  const std::intptr_t ym = ObjectInt(grid->Objects(col, 0));
  year = static_cast<int>(ym / 100);
  month = static_cast<int>(ym % 100);
}

// Closes the queries a counting routine opened, also when it raised.
class TQueriesCloser {
 public:
  explicit TQueriesCloser(std::initializer_list<TQuery*> queries) : FQueries(queries) {}
  ~TQueriesCloser() {
    for (TQuery* q : FQueries) q->Close();
  }
  TQueriesCloser(const TQueriesCloser&) = delete;
  TQueriesCloser& operator=(const TQueriesCloser&) = delete;

 private:
  std::vector<TQuery*> FQueries;
};

// Shows the build steps of the work tables in the wait window.
class TBuildWait {
 public:
  explicit TBuildWait(bool show) {
    if (!show) return;
    FWait = std::make_unique<TXvWaitDialog>();
    FWait->Caption = QStringLiteral("再来率の計算");
    FWait->Msg = QStringLiteral("再来率を計算しています");
    FWait->Start();
    // The callback holds the address of this object, so the destructor takes it off before the
    // dialog is finished. Left in place, a later build would call into an object that no longer
    // exists, which is also why copying is ruled out.
    GetDModuleReturnRate()->OnBuildStep = [this](const QString& caption, int step, int steps) {
      if (FWait->Form()) FWait->Form()->SetMessage(caption);
      bool aborted = false;
      // The scale is one longer than the number of steps: with 5 steps it runs to 6, so the bar is
      // not yet full while step 5 is still at work. The value of aborted is not read, so the build
      // is not cancelled from here.
      FWait->SetProgress(steps + 1, step, aborted);
    };
  }
  ~TBuildWait() {
    if (!FWait) return;
    GetDModuleReturnRate()->OnBuildStep = nullptr;
    FWait->Finish(true);
  }
  TBuildWait(const TBuildWait&) = delete;
  TBuildWait& operator=(const TBuildWait&) = delete;

 private:
  std::unique_ptr<TXvWaitDialog> FWait;
};

}  // namespace

// ---- period work tables --------------------------------------------------------------------

void TReturnRateSheets::BuildWorkTables(const TStaff* staff) {
  const int staffID = staff ? staff->ID() : 0;
  // The test compares the staff member alone. Code that changes the shops, the dates, the visit
  // type or the technique-customer setting has to reset FWorkTablesCurrent, or the tables of the
  // old settings are used again.
  if (FWorkTablesCurrent && FWorkTablesStaffID == staffID) return;
  // Cleared before the build and set after it, so that a build that raises leaves the flag false
  // and the next call builds again.
  FWorkTablesCurrent = false;
  TReturnPeriodParams params;
  params.StartShopID = StartShopID;
  params.EndShopID = EndShopID;
  params.StartDate = StartDate;
  params.EndDate = EndDate;
  params.StaffID = staffID;
  params.VisitTypeID = VisitType ? VisitType->ID() : 0;
  params.OnlyTechCustomer = Environment && Environment->ReturnRate.OnlyTechCustomer;
  {
    TBuildWait wait(ShowWait);
    GetDModuleReturnRate()->MakePeriodTables(params);
  }
  FWorkTablesCurrent = true;
  FWorkTablesStaffID = staffID;
}

void TReturnRateSheets::BuildTechWorkTables(const TStaff* staff) {
  // Built anew on every call. The sex choice goes into the tables here, which is why
  // CountByTechCategory binds no sex parameters to its queries.
  TBuildWait wait(ShowWait);
  GetDModuleReturnRate()->MakeTechTables(StartShopID, EndShopID, StartDate, EndDate, staff ? staff->ID() : 0,
                                         SexChoice);
}

// ---- grid layout ---------------------------------------------------------------------------

void TReturnRateSheets::SetupMonthColumns(TStringGrid* grid, int firstCol) const {
  // Wipes texts and objects of the whole grid, because keys and marks left from an earlier sheet
  // would be read as those of the new one. Callers therefore set the row count before this call
  // and write their row labels after it.
  for (int r = 0; r < grid->RowCount(); ++r)
    for (int c = 0; c < grid->ColCount(); ++c) {
      grid->SetCells(c, r, QString());
      grid->SetObjects(c, r, nullptr);
    }
  std::vector<std::pair<QString, int>> headers;
  TDateTime date = StartOfTheMonth(StartDate);
  int lastYear = -1;
  // The body runs once before the test, so there is at least one month column even when EndDate
  // lies before StartDate.
  do {
    const int year = YearOf(date);
    const int month = MonthOf(date);
    // The year is written where it changes: November 2023 to January 2024 gives 2023年 over 11月, an
    // empty line over 12月, then 2024年 over 1月. The empty first line keeps the months on one level.
    // The key stored with each header is complete, for example 202312.
    headers.emplace_back(year != lastYear ? QStringLiteral("%1年\n%2月").arg(year).arg(month)
                                          : QStringLiteral("\n%1月").arg(month),
                         year * 100 + month);
    lastYear = year;
    date = IncMonth(date, 1);
  } while (date <= EndDate);
  grid->SetColCount(firstCol + 2 * static_cast<int>(headers.size()));
  grid->SetFixedCols(firstCol);
  for (size_t i = 0; i < headers.size(); ++i) {
    const int col = firstCol + 2 * static_cast<int>(i);
    grid->SetCells(col, 0, headers[i].first);
    grid->SetObjects(col, 0, IntObject(headers[i].second));
  }
}

// Widens the label column to its longest text plus some room, starting from the present width so
// that it does not shrink. It then scrolls so that the latest month is in view: with 26 columns,
// of which 10 are visible, LeftCol becomes 25-10+1 = 16, but not less than the first column after
// the fixed ones.
void TReturnRateSheets::FitFirstColumn(TStringGrid* grid) const {
  const QFontMetrics metrics(grid->font());
  int width = grid->ColWidths(0);
  for (int r = 1; r < grid->RowCount(); ++r)
    width = std::max(width, metrics.horizontalAdvance(grid->Cells(0, r) + QStringLiteral("WW")));
  grid->SetColWidths(0, width);
  const int last = grid->ColCount() - 1;
  if (last >= grid->FixedCols() && grid->LeftCol() + grid->VisibleColCount() <= last)
    grid->SetLeftCol(std::max(grid->FixedCols(), last - std::max(grid->VisibleColCount(), 1) + 1));
}

void TReturnRateSheets::FitValueColumns(TStringGrid* grid) {
  const QFontMetrics metrics(grid->font());
  for (int c = grid->FixedCols(); c < grid->ColCount(); ++c) {
    int width = grid->ColWidths(c);
    // A column of width 0 is hidden and stays so; measuring its texts would bring it back into
    // view.
    if (width <= 0) continue;
    for (int r = grid->FixedRows(); r < grid->RowCount(); ++r)
      width = std::max(width, metrics.horizontalAdvance(grid->Cells(c, r)) + 6);
    grid->SetColWidths(c, width);
  }
}

// A figure is final when even a customer of the month's last day has used up his maxDays before
// EndDate. For March and 30 days the limit is 30 April: with EndDate on that day the figure is
// still open, with 1 May it is final. INT_MAX stands for no upper limit, so such a month is never
// final, and it must not be added to the date.
bool TReturnRateSheets::IsFixed(int yearMonth, int maxDays) const {
  if (maxDays == INT_MAX) return false;
  const TDateTime lastDay = EndOfTheMonth(EncodeDate(yearMonth / 100, yearMonth % 100, 1));
  return CompareDate(lastDay + maxDays, EndDate) < 0;
}

// The statements test the sex against two values joined by OR. Choice 2 binds 0 and 1 and so takes
// both, while any other choice binds the same value twice. The parameters are looked up with
// FindParam because not every statement has all three.
void TReturnRateSheets::SetSexParams(TQuery& query) const {
  const int sex1 = SexChoice == 2 ? 0 : SexChoice;
  const int sex2 = SexChoice == 2 ? 1 : SexChoice;
  if (TParam* p = query.Params().FindParam(QStringLiteral("SEX1"))) p->SetAsInteger(sex1);
  if (TParam* p = query.Params().FindParam(QStringLiteral("SEX2"))) p->SetAsInteger(sex2);
  if (TParam* p = query.Params().FindParam(QStringLiteral("CYCLEID"))) p->SetAsInteger(SelectedCycleID());
}

int TReturnRateSheets::SelectedCycleID() const { return Cycle ? Cycle->ID() : 0; }

// Without a selected cycle there is no upper limit, and IsFixed then leaves the returns of every
// month open.
int TReturnRateSheets::SelectedMaxDays() const { return Cycle ? Cycle->MaxDays : INT_MAX; }

// ---- customer-type sheet -------------------------------------------------------------------

void TReturnRateSheets::SetupCustomerTypeSheet(TStringGrid* grid) const {
  // Lists the rows first so that the row count is known before the grid is set up. A block is a
  // customer row followed by one row per cycle band: 3 types and 4 bands give (3+1) x 5 = 20 rows
  // under the header. The caption stands on the first row only, but the key is stored on all of
  // them, so a row can be counted without looking back for its block.
  std::vector<std::tuple<QString, std::intptr_t, QString, std::intptr_t>> rows;
  const auto addBlock = [&](const QString& caption, std::intptr_t key) {
    rows.emplace_back(caption, key, QStringLiteral("客数"), CountRow);
    for (const TCycle* band : *CycleList) rows.emplace_back(QString(), key, band->GetCaption(), band->ID());
  };
  for (const TCustomerType* type : *CustomerTypeList) addBlock(type->GetCaption(), type->ID());
  addBlock(QStringLiteral("合計"), UnknownBlock);
  // The grid needs a row beyond the fixed header, even when there is nothing to list.
  grid->SetRowCount(std::max(2, 1 + static_cast<int>(rows.size())));
  grid->SetFixedRows(1);
  SetupMonthColumns(grid);
  grid->SetRowHeights(0, 32);
  grid->SetDefaultColWidth(48);
  grid->SetColWidths(0, 40);
  grid->SetColWidths(1, 64);
  for (size_t i = 0; i < rows.size(); ++i) {
    const int r = 1 + static_cast<int>(i);
    grid->SetCells(0, r, std::get<0>(rows[i]));
    grid->SetObjects(0, r, IntObject(std::get<1>(rows[i])));
    grid->SetCells(1, r, std::get<2>(rows[i]));
    grid->SetObjects(1, r, IntObject(std::get<3>(rows[i])));
  }
  FitFirstColumn(grid);
}

// Counts in two passes per month: the rows of the customer types first, then the total block from
// the sums gathered on the way. The returns shown for a band include those of the bands above it
// in the block, so the order of CycleList decides what a row means.
void TReturnRateSheets::CountByCustomerType(TStringGrid* grid) {
  SetupCustomerTypeSheet(grid);
  TDModuleReturnRate* dm = GetDModuleReturnRate();
  // The same condition goes into both statements. Narrowing just one of them would divide the
  // returns of one group by the customers of another.
  const QString named = NamedChoice == 1   ? QStringLiteral(" AND R1.NamedStaffID>0")
                        : NamedChoice == 2 ? QStringLiteral(" AND R1.NamedStaffID IS NULL")
                                           : QString();
  TQueriesCloser closer{&dm->QueryReturnRate, &dm->QueryCustomerTypeCount};
  dm->QueryReturnRate.Close();
  // A return is counted in each band whose day range contains the gap between the two visits. The
  // sums built from it below count a return once only as long as the bands do not overlap.
  dm->QueryReturnRate.SetSQLText(
      QStringLiteral(
          "SELECT R1.Y, R1.M, R1.CustomerTypeID, C.CycleID, COUNT(R1.CustomerID) AS CNT\r\n"
          "FROM \"~Ret_01.db\" R1, \"~Ret_02.db\" R2, \"Cycle.db\" C\r\n"
          "WHERE R1.ShopID=R2.ShopID AND R1.SlipID=R2.SlipID AND R1.VisitTypeID=R2.VisitTypeID AND\r\n"
          "(R2.D-R1.\"Date\" BETWEEN C.MinDays AND C.MaxDays) AND (R1.Sexuality=:SEX1 OR "
          "R1.Sexuality=:SEX2)%1\r\nGROUP BY R1.Y, R1.M, R1.CustomerTypeID, C.CycleID\r\n")
          .arg(named));
  dm->QueryCustomerTypeCount.Close();
  dm->QueryCustomerTypeCount.SetSQLText(
      QStringLiteral(
          "SELECT R1.Y, R1.M, R1.CustomerTypeID, COUNT(R1.SlipID) AS CNT\r\nFROM \"~Ret_01.db\" R1\r\n"
          "WHERE (R1.Sexuality=:SEX1 OR R1.Sexuality=:SEX2)%1\r\nGROUP BY R1.Y, R1.M, R1.CustomerTypeID\r\n")
          .arg(named));
  SetSexParams(dm->QueryReturnRate);
  SetSexParams(dm->QueryCustomerTypeCount);
  dm->QueryReturnRate.Open();
  dm->QueryCustomerTypeCount.Open();

  const int lastCol = grid->ColCount();
  for (int c = FirstMonthCol; c + 1 < lastCol; c += 2) {
    int year, month;
    YearMonthOf(grid, c, year, month);
    const int ym = year * 100 + month;
    TValueLine customers(CustomerTypeList, false);
    TValueLine bandReturns(CycleList, false);
    for (TCustomerType* type : *CustomerTypeList)
      customers.SetValue(type, LocatedCount(dm->QueryCustomerTypeCount, QStringLiteral("Y;M;CustomerTypeID"),
                                            {year, month, type->ID()}));
    std::intptr_t previousType = -1;
    int running = 0;
    for (int r = 1; r < grid->RowCount(); ++r) {
      const std::intptr_t t = ObjectInt(grid->Objects(0, r));
      const std::intptr_t k = ObjectInt(grid->Objects(1, r));
      // The running count starts again with each type. With 100 customers, 10 returns in the first
      // band and 15 in the second, the rows show 10 with 10.0% and 25 with 25.0%.
      if (t != previousType) running = 0;
      previousType = t;
      // The total block has to wait, since its figures need the sums of all types.
      if (t >= UnknownBlock) continue;
      const TCustomerType* type = CustomerTypeList->FindByID(static_cast<int>(t));
      const double typeCustomers = customers.GetValue(type);
      if (k == CountRow) {
        grid->SetCells(c, r, CountText(typeCustomers));
        Mark(grid, c, r, true);
        continue;
      }
      TCycle* band = CycleList->FindByID(static_cast<int>(k));
      const bool fixed = IsFixed(ym, band ? band->MaxDays : INT_MAX);
      running += LocatedCount(dm->QueryReturnRate, QStringLiteral("Y;M;CustomerTypeID;CycleID"),
                              {year, month, static_cast<int>(t), static_cast<int>(k)});
      // Adds the count that already includes the earlier bands, so the total rows below take the
      // value as it is and must not add it up over the bands again.
      if (band) bandReturns.SetValue(band, bandReturns.GetValue(band) + running);
      grid->SetCells(c, r, CountText(running));
      grid->SetCells(c + 1, r, RateText(running, typeCustomers));
      Mark(grid, c, r, fixed);
      Mark(grid, c + 1, r, fixed);
    }
    double customerSum = 0;
    for (TCustomerType* type : *CustomerTypeList) customerSum += customers.GetValue(type);
    for (int r = 1; r < grid->RowCount(); ++r) {
      if (ObjectInt(grid->Objects(0, r)) != UnknownBlock) continue;
      const std::intptr_t k = ObjectInt(grid->Objects(1, r));
      if (k == CountRow) {
        grid->SetCells(c, r, CountText(customerSum));
        Mark(grid, c, r, true);
        continue;
      }
      TCycle* band = CycleList->FindByID(static_cast<int>(k));
      const bool fixed = IsFixed(ym, band ? band->MaxDays : INT_MAX);
      const double returns = band ? bandReturns.GetValue(band) : 0;
      grid->SetCells(c, r, CountText(returns));
      grid->SetCells(c + 1, r, RateText(returns, customerSum));
      Mark(grid, c, r, fixed);
      Mark(grid, c + 1, r, fixed);
    }
  }
  // The totals are read back from the cells, so all months must be written before this call.
  if (ShowTotal) AddCustomerTypeTotals(grid);
}

// Turns a displayed count back into a number: "1,234" becomes 1234. An empty cell, the "-" of a
// rate or other text counts as 0.
int TReturnRateSheets::GetCellCount(const TStringGrid* grid, int col, int row) {
  bool ok = false;
  const int value = grid->Cells(col, row).remove(u',').toInt(&ok);
  return ok ? value : 0;
}

void TReturnRateSheets::AddCustomerTypeTotals(TStringGrid* grid) const {
  // The old column count serves as the position of the new column and as the end of the summing
  // loop, which keeps the total out of its own sum.
  const int col = grid->ColCount();
  grid->SetColCount(col + 2);
  std::vector<int> sums(static_cast<size_t>(grid->RowCount()), 0);
  for (int r = 1; r < grid->RowCount(); ++r)
    for (int c = FirstMonthCol; c < col; c += 2) sums[static_cast<size_t>(r)] += GetCellCount(grid, c, r);
  int blockCustomers = 0;
  for (int r = 1; r < grid->RowCount(); ++r) {
    const int sum = sums[static_cast<size_t>(r)];
    grid->SetCells(col, r, CountText(sum));
    Mark(grid, col, r, true);
    // The customer row comes first in its block, and its sum is the divisor for the band rows
    // after it. The total rate is thus total returns over total customers, not a mean of the
    // monthly rates.
    if (ObjectInt(grid->Objects(1, r)) == CountRow) {
      blockCustomers = sum;
      continue;
    }
    grid->SetCells(col + 1, r, RateText(sum, blockCustomers));
    Mark(grid, col + 1, r, true);
  }
  grid->SetCells(col, 0, QStringLiteral("\n合計"));
  // The object of this header is the mark 1 and not a year and month, so the column cannot be read
  // with YearMonthOf.
  Mark(grid, col, 0, true);
}

// ---- attribute sheets ----------------------------------------------------------------------

void TReturnRateSheets::SetupAttributeSheet(TStringGrid* grid,
                                            const std::vector<std::pair<QString, void*>>& blocks,
                                            const QString& unknownCaption, int col0Width,
                                            int col1Width) const {
  // Gives every block a customer row and, directly below it, a return row, both with the block's
  // key. The unknown and total blocks come together or not at all, and they stand last, because
  // CountByAttribute works out the unknown figures from the blocks above.
  std::vector<std::pair<QString, void*>> all = blocks;
  if (!unknownCaption.isEmpty()) {
    all.emplace_back(unknownCaption, IntObject(UnknownBlock));
    all.emplace_back(QStringLiteral("合計"), IntObject(TotalBlock));
  }
  grid->SetRowCount(std::max(2, 1 + 2 * static_cast<int>(all.size())));
  grid->SetFixedRows(1);
  SetupMonthColumns(grid);
  grid->SetRowHeights(0, 32);
  grid->SetDefaultColWidth(48);
  grid->SetColWidths(0, col0Width);
  grid->SetColWidths(1, col1Width);
  for (size_t i = 0; i < all.size(); ++i) {
    const int r = 1 + 2 * static_cast<int>(i);
    grid->SetCells(0, r, all[i].first);
    grid->SetObjects(0, r, all[i].second);
    grid->SetCells(1, r, QStringLiteral("客数"));
    grid->SetObjects(1, r, IntObject(KindCustomers));
    grid->SetObjects(0, r + 1, all[i].second);
    grid->SetCells(1, r + 1, QStringLiteral("戻り数"));
    grid->SetObjects(1, r + 1, IntObject(KindReturns));
  }
  FitFirstColumn(grid);
}

namespace {

std::vector<std::pair<QString, void*>> ListBlocks(const TNumberedList* list) {
  std::vector<std::pair<QString, void*>> blocks;
  if (list)
    for (const TNumberedObject* item : *list) blocks.emplace_back(item->GetCaption(), IntObject(item->ID()));
  return blocks;
}

}  // namespace

void TReturnRateSheets::SetupAgeSheet(TStringGrid* grid) {
  std::vector<std::pair<QString, void*>> blocks;
  // The key is the decade, so the block with key 3 is captioned 30代.
  for (int b = 0; b <= 7; ++b) blocks.emplace_back(QStringLiteral("%1代").arg(b * 10), IntObject(b));
  SetupAttributeSheet(grid, blocks, QStringLiteral("不明"), 40, 40);
  BlockCount = 7;
}

void TReturnRateSheets::SetupJobSheet(TStringGrid* grid) {
  SetupAttributeSheet(grid, ListBlocks(JobList), QStringLiteral("不明"), 64, 40);
  BlockCount = JobList ? JobList->Count() : 0;
}

void TReturnRateSheets::SetupReasonSheet(TStringGrid* grid) {
  SetupAttributeSheet(grid, ListBlocks(ReasonList), QStringLiteral("未指定"), 64, 40);
  BlockCount = ReasonList ? ReasonList->Count() : 0;
}

void TReturnRateSheets::SetupBloodSheet(TStringGrid* grid) {
  std::vector<std::pair<QString, void*>> blocks;
  // Code 0 gets no block in this loop, since its name is the caption of the unknown block.
  // CountByBloodType matches this with CodeZero: the unknown figures are looked up under 0 instead
  // of being worked out as a remainder.
  for (int code = 1; code <= 4; ++code)
    blocks.emplace_back(GetBloodTypeName(code, QStringLiteral("型")), IntObject(code));
  SetupAttributeSheet(grid, blocks, GetBloodTypeName(0), 64, 40);
  BlockCount = 4;
}

void TReturnRateSheets::SetupStaffSheet(TStringGrid* grid) {
  std::vector<std::pair<QString, void*>> blocks;
  // The objects of this sheet are the staff pointers themselves, not wrapped IDs, and
  // CountByAttribute casts them back. The staff members must therefore still exist when the grid
  // is counted.
  for (TStaff* staff : StaffEntries)
    if (staff) blocks.emplace_back(staff->GetCaption(), staff);
  SetupAttributeSheet(grid, blocks, QString(), 100, 40);
}

// Serves the age, job, reason, blood type and staff sheets. The column named by key must be in the
// results of both returns and customers, as each figure is located by year, month and that column.
// The choice for unknown must fit the layout: None means that the row objects are staff pointers
// and that there is no total block.
void TReturnRateSheets::CountByAttribute(TStringGrid* grid, const QString& key, TQuery& returns,
                                         TQuery& customers, TUnknownBlock unknown) {
  TDModuleReturnRate* dm = GetDModuleReturnRate();
  const bool totals = unknown != TUnknownBlock::None;
  std::vector<TQuery*> used{&returns, &customers};
  if (totals) used.insert(used.end(), {&dm->QueryCustomerCount, &dm->QueryReturnTotal});
  // Names the two total queries even when this run does not open them; closing a closed query
  // changes nothing.
  TQueriesCloser closer{&returns, &customers, &dm->QueryCustomerCount, &dm->QueryReturnTotal};
  for (TQuery* q : used) {
    q->Close();
    // The parameters are bound between Close and Open, because a query takes its values when it
    // opens.
    SetSexParams(*q);
    q->Open();
  }
  const QString keys = QStringLiteral("Y;M;") + key;
  const bool staffKeys = !totals;
  for (int c = FirstMonthCol; c + 1 < grid->ColCount(); c += 2) {
    int year, month;
    YearMonthOf(grid, c, year, month);
    const bool fixed = IsFixed(year * 100 + month, SelectedMaxDays());
    const int allCustomers =
        totals ? LocatedCount(dm->QueryCustomerCount, QStringLiteral("Y;M"), {year, month}) : 0;
    const int allReturns =
        totals ? LocatedCount(dm->QueryReturnTotal, QStringLiteral("Y;M"), {year, month}) : 0;
    // The sums collect the blocks passed so far in this month, which is why the rows have to be
    // visited from top to bottom.
    int customerSum = 0, returnSum = 0, blockCustomers = 0;
    for (int r = 1; r < grid->RowCount(); ++r) {
      void* object = grid->Objects(0, r);
      const std::intptr_t kind = ObjectInt(grid->Objects(1, r));
      const std::intptr_t block = staffKeys ? 0 : ObjectInt(object);
      int count = 0;
      if (block == TotalBlock) {
        count = kind == KindCustomers ? allCustomers : allReturns;
      } else if (block == UnknownBlock && unknown == TUnknownBlock::Subtract) {
        // The remainder after the known blocks: 120 customers in all, of which 110 were found in
        // the blocks above, leave 10 unknown. Rows with a key that has no block on the sheet end
        // up here as well.
        count = kind == KindCustomers ? allCustomers - customerSum : allReturns - returnSum;
      } else {
        const int value = staffKeys ? static_cast<TStaff*>(object)->ID()
                                    : (block == UnknownBlock ? 0 : static_cast<int>(block));
        count = LocatedCount(kind == KindCustomers ? customers : returns, keys, {year, month, value});
        // The unknown block stays out of the sums, which stand for the known blocks.
        if (block != UnknownBlock) (kind == KindCustomers ? customerSum : returnSum) += count;
      }
      grid->SetCells(c, r, CountText(count));
      if (kind == KindCustomers) {
        // Kept for the return row that follows directly, as the divisor of its rate.
        blockCustomers = count;
        Mark(grid, c, r, true);
      } else {
        grid->SetCells(c + 1, r, RateText(count, blockCustomers));
        Mark(grid, c, r, fixed);
        Mark(grid, c + 1, r, fixed);
      }
    }
  }
}

void TReturnRateSheets::CountByAge(TStringGrid* grid) {
  SetupAgeSheet(grid);
  TDModuleReturnRate* dm = GetDModuleReturnRate();
  CountByAttribute(grid, QStringLiteral("Age2"), dm->QueryReturnRateAge, dm->QueryAgeCount,
                   TUnknownBlock::Subtract);
}

void TReturnRateSheets::CountByJob(TStringGrid* grid) {
  SetupJobSheet(grid);
  TDModuleReturnRate* dm = GetDModuleReturnRate();
  CountByAttribute(grid, QStringLiteral("JobID"), dm->QueryReturnRateJob, dm->QueryJobCount,
                   TUnknownBlock::Subtract);
}

void TReturnRateSheets::CountByBloodType(TStringGrid* grid) {
  SetupBloodSheet(grid);
  TDModuleReturnRate* dm = GetDModuleReturnRate();
  CountByAttribute(grid, QStringLiteral("BloodType"), dm->QueryReturnRateBlood, dm->QueryBloodCount,
                   TUnknownBlock::CodeZero);
}

void TReturnRateSheets::CountByStaff(TStringGrid* grid) {
  SetupStaffSheet(grid);
  TDModuleReturnRate* dm = GetDModuleReturnRate();
  CountByAttribute(grid, QStringLiteral("StaffID"), dm->QueryReturnRateStaff, dm->QueryStaffCount,
                   TUnknownBlock::None);
}

void TReturnRateSheets::CountByReason(TStringGrid* grid) {
  SetupReasonSheet(grid);
  TDModuleReturnRate* dm = GetDModuleReturnRate();
  // The two total queries are narrowed along with the reason queries. The unknown block is the
  // total less the known reasons, so totals over all customers would put everyone who is not new
  // under 未指定.
  TQuery* statements[] = {&dm->QueryReturnRateReason, &dm->QueryReasonCount, &dm->QueryCustomerCount,
                          &dm->QueryReturnTotal};
  // New customers only: the four stored statements narrowed for this run, put back after it
  // whatever happens.
  struct TRestore {
    std::vector<std::pair<TQuery*, QString>> Saved;
    ~TRestore() {
      for (auto& [query, text] : Saved) {
        query->Close();
        query->SetSQLText(text);
      }
    }
  } restore;
  if (NewOnly)
    for (TQuery* q : statements) {
      const QString text = q->SQL().ToQStringList().join(QStringLiteral("\r\n"));
      // The text is saved before the query is touched, so an error at any later point still finds
      // it in the list to put back.
      restore.Saved.emplace_back(q, text);
      QString narrowed = text;
      const auto at = narrowed.indexOf(QStringLiteral("WHERE"));
      // Puts the condition in front of the first WHERE clause's own conditions. This depends on
      // the statement calling its table R1 and on any OR among its conditions standing in
      // brackets, since AND binds more tightly and a bare OR would let other customers through.
      if (at >= 0) narrowed.replace(at, 5, QStringLiteral("WHERE R1.CustomerTypeID=1 AND "));
      q->Close();
      q->SetSQLText(narrowed);
    }
  CountByAttribute(grid, QStringLiteral("ReasonID"), dm->QueryReturnRateReason, dm->QueryReasonCount,
                   TUnknownBlock::Subtract);
}

// ---- nominated-staff sheet -----------------------------------------------------------------

void TReturnRateSheets::SetupNamedSheet(TStringGrid* grid) {
  // Kind gives the role of a row in its block: 1 the customers, 2 the returns, 3 and above what
  // the returning customers did next. CountByNamed matches these rows to its queries by position,
  // so a row added or moved here needs the same change in its array, its counts and its loops.
  const struct {
    const char* Block;
    int Key;
    const char* Row;
    int Kind;
  } rows[] = {{"指名客", 1, "客数", 1},
              {"", 1, "戻り数", 2},
              {"", 1, "次回同じ担当者を指名", 3},
              {"", 1, "次回別の担当者を指名", 4},
              {"", 1, "次回フリー", 5},
              {"フリー客", 2, "客数", 1},
              {"", 2, "戻り数", 2},
              {"", 2, "次回同じ担当者を指名", 3},
              {"", 2, "次回同じ担当者でフリー", 4},
              {"", 2, "次回別の担当者を指名", 5},
              {"", 2, "次回別の担当者でフリー", 6}};
  grid->SetRowCount(1 + static_cast<int>(std::size(rows)));
  grid->SetFixedRows(1);
  SetupMonthColumns(grid);
  grid->SetRowHeights(0, 32);
  grid->SetDefaultColWidth(48);
  grid->SetColWidths(0, 64);
  grid->SetColWidths(1, 132);
  for (size_t i = 0; i < std::size(rows); ++i) {
    const int r = 1 + static_cast<int>(i);
    grid->SetCells(0, r, QString::fromUtf8(rows[i].Block));
    grid->SetObjects(0, r, IntObject(rows[i].Key));
    grid->SetCells(1, r, QString::fromUtf8(rows[i].Row));
    grid->SetObjects(1, r, IntObject(rows[i].Kind));
  }
  BlockCount = 2;
  FitFirstColumn(grid);
}

void TReturnRateSheets::CountByNamed(TStringGrid* grid) {
  SetupNamedSheet(grid);
  TDModuleReturnRate* dm = GetDModuleReturnRate();
  // Row by row (1 to 11): the query of its count; the rows 6 to 11 are the free block.
  TQuery* queries[] = {&dm->QueryNamedCount,    &dm->QueryNamedReturn_1, &dm->QueryNamedReturn_3,
                       &dm->QueryNamedReturn_4, &dm->QueryNamedReturn_5, &dm->QueryCustomerCount,
                       &dm->QueryFreeReturn_1,  &dm->QueryFreeReturn_3,  &dm->QueryFreeReturn_4,
                       &dm->QueryFreeReturn_5,  &dm->QueryFreeReturn_6};
  TQueriesCloser closer{queries[0], queries[1], queries[2], queries[3], queries[4], queries[5],
                        queries[6], queries[7], queries[8], queries[9], queries[10]};
  for (TQuery* q : queries) {
    q->Close();
    SetSexParams(*q);
    q->Open();
  }
  for (int c = FirstMonthCol; c + 1 < grid->ColCount(); c += 2) {
    int year, month;
    YearMonthOf(grid, c, year, month);
    const bool fixed = IsFixed(year * 100 + month, SelectedMaxDays());
    int counts[11];
    // All counts of the month are read before a cell is written, because the free customers and
    // the rates draw on counts of other rows.
    for (int i = 0; i < 11; ++i) counts[i] = LocatedCount(*queries[i], QStringLiteral("Y;M"), {year, month});
    counts[5] -= counts[0];  // free visits: all visits less the named ones
    for (int i = 0; i < 11; ++i) {
      const int r = 1 + i;
      const int kind = static_cast<int>(ObjectInt(grid->Objects(1, r)));
      // The index of the customer count of the row's block; the block's return count is the one
      // after it.
      const int first = i < 5 ? 0 : 5;
      grid->SetCells(c, r, CountText(counts[i]));
      if (kind == 1) {
        Mark(grid, c, r, true);
        continue;
      }
      // Returns are measured against the customers, the later rows against the returns. With 200
      // free customers, 80 returns and 20 who named the same staff member next time, the rates are
      // 80/200 = 40.0% and 20/80 = 25.0%.
      const int whole = kind == 2 ? counts[first] : counts[first + 1];
      grid->SetCells(c + 1, r, RateText(counts[i], whole));
      Mark(grid, c, r, fixed);
      Mark(grid, c + 1, r, fixed);
    }
  }
}

// ---- cycle graph ---------------------------------------------------------------------------

TCycleGraph TReturnRateSheets::DrawCycleGraph() {
  // Buckets 0 to 36 of ten days each reach up to 369 days. Longer gaps are left out of the graph
  // and not gathered in the last bucket.
  constexpr int LastBucket = 36;
  TDModuleReturnRate* dm = GetDModuleReturnRate();
  std::vector<int> buckets(LastBucket + 1, 0);
  int highest = 0;
  {
    TQueriesCloser closer{&dm->QueryTool};
    dm->QueryTool.Close();
    // Runs the statement QueryTool holds at this moment, which must have been set beforehand and
    // must deliver CustomerTypeID and Days.
    dm->QueryTool.Open();
    TField& type = dm->QueryTool.FieldByName(QStringLiteral("CustomerTypeID"));
    TField& days = dm->QueryTool.FieldByName(QStringLiteral("Days"));
    for (; !dm->QueryTool.Eof(); dm->QueryTool.Next()) {
      if (std::find(CheckedCustomerTypes.begin(), CheckedCustomerTypes.end(), type.AsInteger()) ==
          CheckedCustomerTypes.end())
        continue;
      // The fraction is cut off, so 45 days fall into bucket 4, which is labelled with its first
      // day, 40.
      const int bucket = static_cast<int>(days.AsFloat()) / 10;
      if (bucket < 0 || bucket > LastBucket) continue;
      ++buckets.at(static_cast<size_t>(bucket));
      highest = std::max(highest, bucket);
    }
  }
  TCycleGraph graph;
  double largest = 0;
  // Goes one bucket past the highest one filled, so that the curve comes down to zero, unless the
  // last bucket is already reached. Without any rows the graph has two points at zero.
  for (int b = 0; b <= std::min(highest + 1, LastBucket); ++b) {
    graph.Points.push_back(
        {b, static_cast<double>(buckets[static_cast<size_t>(b)]), QString::number(b * 10)});
    largest = std::max(largest, graph.Points.back().Y);
  }
  // Leaves room above the highest point: a largest count of 10 gives an axis up to 13.
  graph.AxisMaximum = 1.3 * largest;
  return graph;
}

// ---- technique-category sheet --------------------------------------------------------------

int TReturnRateSheets::FindTechRow(const TStringGrid* grid, int itemID, int kind) {
  // Both keys must match, since the rows of one item share its ID and the band IDs repeat from
  // item to item. The result is -1 when the sheet has no such row.
  for (int r = 1; r < grid->RowCount(); ++r)
    if (ObjectInt(grid->Objects(0, r)) == itemID && ObjectInt(grid->Objects(1, r)) == kind) return r;
  return -1;
}

// Lays out and counts in one method, because the rows depend on which items are usable. An item
// has a customer row and one row per cycle band, with returns that add up from band to band as on
// the customer-type sheet.
void TReturnRateSheets::CountByTechCategory(TStringGrid* grid) {
  std::vector<const TLargeCategoryAnalyzeItem*> items;
  for (const TLargeCategoryAnalyzeItem* item : *LargeCategoryAnalyzeItemList) {
    // With a visit type chosen, an item that has no visit type of its own is left out too.
    if (VisitType && (!item->VisitType || item->VisitType->ID() != VisitType->ID())) continue;
    // An item without target categories has no condition to count by: it is not shown.
    if (TDModuleReturnRate::BuildLargeCategoryCondition(item).isEmpty()) continue;
    items.push_back(item);
  }
  // With 3 items and 4 bands this is 1 + 3 x 5 = 16 rows.
  grid->SetRowCount(std::max(2, 1 + static_cast<int>(items.size()) * (1 + CycleList->Count())));
  grid->SetFixedRows(1);
  SetupMonthColumns(grid);
  grid->SetRowHeights(0, 32);
  grid->SetDefaultColWidth(48);
  const QFontMetrics metrics(grid->font());
  int width = 64;
  int r = 1;
  for (const TLargeCategoryAnalyzeItem* item : items) {
    width = std::max(width, metrics.horizontalAdvance(item->GetCaption() + QStringLiteral("  ")));
    grid->SetCells(0, r, item->GetCaption());
    grid->SetObjects(0, r, IntObject(item->ID()));
    grid->SetCells(1, r, QStringLiteral("客数"));
    grid->SetObjects(1, r, IntObject(CountRow));
    ++r;
    for (const TCycle* band : *CycleList) {
      grid->SetObjects(0, r, IntObject(item->ID()));
      grid->SetCells(1, r, band->GetCaption());
      grid->SetObjects(1, r, IntObject(band->ID()));
      ++r;
    }
  }
  grid->SetColWidths(0, width);
  grid->SetColWidths(1, 64);
  FitFirstColumn(grid);

  TDModuleReturnRate* dm = GetDModuleReturnRate();
  for (const TLargeCategoryAnalyzeItem* item : items) {
    const QString condition = TDModuleReturnRate::BuildLargeCategoryCondition(item);
    // The two queries are shared by all items and get a new text for each one. Declared inside the
    // loop, the closer shuts them after every item, also when one raises.
    TQueriesCloser closer{&dm->QueryCustomerCount_Tech_Total, &dm->QueryCustomerCount_Tech_Ret};
    dm->QueryCustomerCount_Tech_Total.Close();
    dm->QueryCustomerCount_Tech_Total.SetSQLText(
        QStringLiteral(
            "SELECT Y,M,COUNT(SlipID) AS CNT\r\nFROM \"~Ret_Tech_03.db\"\r\nWHERE %1\r\nGROUP BY Y, M\r\n")
            .arg(condition));
    dm->QueryCustomerCount_Tech_Ret.Close();
    // A slip whose Span is null matches no band and so counts as a customer without a return. The
    // band test is joined by AND, so a condition made of alternatives has to come in brackets.
    dm->QueryCustomerCount_Tech_Ret.SetSQLText(
        QStringLiteral(
            "SELECT Y,M,C.CycleID,COUNT(SlipID) AS CNT\r\nFROM \"~Ret_Tech_03.db\", \"Cycle.db\" C\r\n"
            "WHERE %1 AND Span BETWEEN C.MinDays AND C.MaxDays\r\nGROUP BY Y, M, C.CycleID\r\n")
            .arg(condition));
    dm->QueryCustomerCount_Tech_Total.Open();
    dm->QueryCustomerCount_Tech_Ret.Open();
    for (int c = FirstMonthCol; c + 1 < grid->ColCount(); c += 2) {
      int year, month;
      YearMonthOf(grid, c, year, month);
      const int slips = LocatedCount(dm->QueryCustomerCount_Tech_Total, QStringLiteral("Y;M"), {year, month});
      const int countRow = FindTechRow(grid, item->ID(), CountRow);
      grid->SetCells(c, countRow, CountText(slips));
      Mark(grid, c, countRow, true);
      Mark(grid, c + 1, countRow, true);
      int running = 0;
      for (const TCycle* band : *CycleList) {
        // Added before the row is looked up, so a band without a row still counts towards the ones
        // after it.
        running += LocatedCount(dm->QueryCustomerCount_Tech_Ret, QStringLiteral("Y;M;CycleID"),
                                {year, month, band->ID()});
        const int row = FindTechRow(grid, item->ID(), band->ID());
        if (row < 0) continue;
        const bool fixed = IsFixed(year * 100 + month, band->MaxDays);
        grid->SetCells(c, row, CountText(running));
        // Without slips the rate cell stays blank, unlike the other sheets, where RateText puts a
        // "-" there.
        if (slips > 0) grid->SetCells(c + 1, row, RateText(running, slips));
        Mark(grid, c, row, fixed);
        Mark(grid, c + 1, row, fixed);
      }
    }
  }
}
