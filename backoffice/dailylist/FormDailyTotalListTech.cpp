// The second tab of the daily total list: per day the technique customers and, per
// large-category analysis item, its customers and their share of the day's technique
// customers, over the work table "~Slip_TechLargeCategory" (one row per slip and visit type
// with technique lines; a slip is counted once, by shop and number).
#include "backoffice/dailylist/FormDailyTotalList.h"

#include "analyses/data/VesmarAnalyzeDm.h"
#include "analyses/data/VesmarTechAnalyzeDm.h"
#include "platform/db/DbQuery.h"
#include "platform/rtl/Formats.h"
#include "reports/VesmarAnalyzeBaseTools.h"
#include "reports/VesmarAnalyzes.h"
#include "ui/controls/StringGrid.h"

#include <QHash>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {

// Columns 0 to 2 hold the day, the weekday and the technique customers. Item i then takes a pair:
// its count in 3 + 2i and its share in 4 + 2i, so item 2 sits in columns 7 and 8.
constexpr int kDailyTechFirstItemColumn = 3;

// A non-null mark kept in column 0 of subtotal and total rows. It is the number 1 and no address,
// so it must not be dereferenced or freed.
void* DailyTechTotalRowMark() { return reinterpret_cast<void*>(static_cast<intptr_t>(1)); }

// Dropping the time of day lets the dates of the queries and those of Days meet on one key:
// 45000.75 and 45000 both give 45000.
int DailyTechDayKey(TDateTime date) { return static_cast<int>(std::floor(date)); }

QString DailyTechCount(long long value, const char* format) {
  return FormatFloat(QString::fromLatin1(format), static_cast<double>(value));
}

// count / customers as ".0" and "%", "-" without customers.
QString DailyTechShare(long long count, long long customers) {
  if (customers == 0) return QStringLiteral("-");
  // The format demands no digit before the point: 3 of 8 gives "37.5%", but 1 of 200 gives ".5%".
  return FormatFloat(QStringLiteral(".0"), static_cast<double>(count) / static_cast<double>(customers) * 100.0) +
         QStringLiteral("%");
}

// One slip, whatever its visit types: shop and number.
const QString kDailyTechSlip = QStringLiteral("%1.ShopID*10000000000+%1.SlipID");

}  // namespace

QString BuildLargeCategorySQL(const TLargeCategoryAnalyzeItem* item) {
  const QString condition = BuildLargeCategoryCondition(item);
  // An empty condition would leave a WHERE without an expression; the empty text tells the caller
  // to skip the item.
  if (condition.isEmpty()) return {};
  // Shop 2 with slip 15 becomes 20000000015 and shop 1 with slip 15 becomes 10000000015, so they
  // count as two; this holds while slip numbers stay below 10000000000. Both texts go in by one
  // arg call, so a percent sign followed by a digit in the condition is not taken for a
  // placeholder.
  return QStringLiteral("SELECT S.D,COUNT(DISTINCT %1) AS CNT,SUM(S.Sales) AS Sales\r\n"
                        "FROM \"~Slip_TechLargeCategory.db\" S\r\n"
                        "WHERE %2\r\n"
                        "GROUP BY S.D")
      .arg(kDailyTechSlip.arg(QStringLiteral("S")), condition);
}

void TFormDailyTotalList::FillTechCategoryList() {
  TAnalyzeWaitCursor wait;
  TDModuleAnalyze* dm = GetDModuleAnalyze();
  // The flag covers Days as well as the work table. Code that changes the period or the shop must
  // clear it, or the grid is filled from the previous range.
  if (!CategoryTablesBuilt) {
    Days->BuildRange(StartDate, EndDate);
    dm->LoadLargeCategoryAnalyzeItems();
    if (GetDModuleTechAnalyze()->MakeSlipLargeCategoryTable(StartShopID, EndShopID, StartDate, EndDate) != 0)
      throw Exception(QStringLiteral("技術分類別の集計表を作成できませんでした。\r\nもう一度表示してください。"));
  }
  Items = LargeCategoryAnalyzeItemList;
  const int itemCount = Items ? Items->Count() : 0;

  TStringGrid* g = GridData;
  ClearShopDailyGrid(g);
  const int cols = kDailyTechFirstItemColumn + 2 * itemCount;
  int rowCount = 2;
  for (const TDateItem* day : *Days) rowCount += IsTotalRowDate(day->Date) ? 2 : 1;
  g->SetColCount(cols);
  // Two header rows, the day and subtotal rows, then the total: 31 days with 3 subtotals give 37
  // rows, the total in row 36. Without days the minimum of 4 applies and row 2 stays blank.
  g->SetRowCount(std::max(4, rowCount + 1));
  g->SetFixedRows(2);
  g->SetFixedCols(2);
  g->SetDefaultColWidth(64);
  for (int c = 0; c < cols; ++c) g->SetColWidths(c, 64);
  g->SetColWidths(0, 36);
  g->SetColWidths(1, 28);
  g->SetCells(0, 1, QStringLiteral("日"));
  g->SetCells(1, 1, QStringLiteral("曜"));
  g->SetCells(2, 1, QStringLiteral("技術客数"));

  // Each item's counts by day; an item without a target category has no query and keeps its
  // columns empty.
  std::vector<QHash<int, long long>> counts(static_cast<size_t>(itemCount));
  // Tells an item without a query from one that merely had no customers; only the latter gets
  // figures.
  std::vector<bool> counted(static_cast<size_t>(itemCount), false);
  std::vector<int> design(static_cast<size_t>(cols), 64);
  design[0] = 36;
  design[1] = 28;
  for (int i = 0; i < itemCount; ++i) {
    TLargeCategoryAnalyzeItem* item = Items->GetItem(i);
    const int col = kDailyTechFirstItemColumn + 2 * i;
    g->SetCells(col, 0, item->GetCaption());
    g->SetObjects(col, 0, item);
    g->SetCells(col, 1, QStringLiteral("客数"));
    g->SetCells(col + 1, 1, QStringLiteral("％"));
    design[static_cast<size_t>(col)] = 56;
    design[static_cast<size_t>(col) + 1] = 36;
    const QString sql = BuildLargeCategorySQL(item);
    if (sql.isEmpty()) continue;
    auto query = std::make_unique<TQuery>();
    query->SetDatabaseName(dm->DataFolder);
    query->SetSQLText(sql);
    query->Open();
    // A day without matching slips has no result row and is read back as 0 below.
    for (; !query->Eof(); query->Next())
      counts[static_cast<size_t>(i)].insert(DailyTechDayKey(query->FieldByName(QStringLiteral("D")).AsDateTime()),
                                            query->FieldByName(QStringLiteral("CNT")).AsInteger());
    query->Close();
    counted[static_cast<size_t>(i)] = true;
  }

  // The denominator is counted on its own and not summed over the items: one slip may match
  // several items, so the shares of a day can exceed 100% together.
  QHash<int, long long> customers;
  {
    TQuery day;
    day.SetDatabaseName(dm->DataFolder);
    day.SetSQLText(QStringLiteral("SELECT L.D,COUNT(DISTINCT %1) AS CNT FROM \"~Slip_TechLargeCategory.db\" L "
                                  "GROUP BY L.D")
                       .arg(kDailyTechSlip.arg(QStringLiteral("L"))));
    day.Open();
    for (; !day.Eof(); day.Next())
      customers.insert(DailyTechDayKey(day.FieldByName(QStringLiteral("D")).AsDateTime()),
                       day.FieldByName(QStringLiteral("CNT")).AsInteger());
    day.Close();
  }

  // Running subtotals and totals: index 0 the technique customers, 1 + i item i.
  std::vector<long long> running(static_cast<size_t>(itemCount + 1), 0), totals(running);
  // Shares are worked out from the sums handed in, never averaged: days with 1 of 2 and 1 of 8
  // customers give a subtotal of 2 of 10, so 20.0%.
  auto writeSums = [&](int row, const std::vector<long long>& sums, const char* format) {
    g->SetCells(2, row, DailyTechCount(sums[0], format));
    for (int i = 0; i < itemCount; ++i) {
      if (!counted[static_cast<size_t>(i)]) continue;
      const int col = kDailyTechFirstItemColumn + 2 * i;
      g->SetCells(col, row, DailyTechCount(sums[static_cast<size_t>(i) + 1], format));
      g->SetCells(col + 1, row, DailyTechShare(sums[static_cast<size_t>(i) + 1], sums[0]));
    }
  };
  int row = 2;
  // No month equals -1, so the first row always names its month.
  int lastMonth = -1;
  for (const TDateItem* day : *Days) {
    const int key = DailyTechDayKey(day->Date);
    g->SetCells(0, row, FormatDateTime(day->Month != lastMonth ? QStringLiteral("m\"月\"dd") : QStringLiteral("dd"), day->Date));
    lastMonth = day->Month;
    g->SetCells(1, row, FormatDateTime(QStringLiteral("ddd"), day->Date));
    std::vector<long long> values(running.size(), 0);
    values[0] = customers.value(key, 0);
    for (int i = 0; i < itemCount; ++i) values[static_cast<size_t>(i) + 1] = counts[static_cast<size_t>(i)].value(key, 0);
    writeSums(row, values, ",#");
    for (size_t n = 0; n < values.size(); ++n) {
      running[n] += values[n];
      totals[n] += values[n];
    }
    // The loop that sized the grid asked the same question, so the rule must answer alike both
    // times or the rows no longer fit.
    if (IsTotalRowDate(day->Date)) {
      ++row;
      g->SetCells(0, row, QStringLiteral("小計"));
      g->SetObjects(0, row, DailyTechTotalRowMark());
      writeSums(row, running, ",#");
      // Only the subtotal starts again; totals keeps adding up to the last row.
      std::fill(running.begin(), running.end(), 0);
    }
    ++row;
  }
  // Taken from the grid size and not from row, which still stands at 2 when there are no days.
  const int totalRow = g->RowCount() - 1;
  g->SetCells(0, totalRow, QStringLiteral("合計"));
  g->SetObjects(0, totalRow, DailyTechTotalRowMark());
  writeSums(totalRow, totals, ",0");
  FitColumns(design);
  g->InvalidateGrid();
  // Set last, so that a first fill broken off by an exception builds everything again on the next
  // call.
  CategoryTablesBuilt = true;
}
