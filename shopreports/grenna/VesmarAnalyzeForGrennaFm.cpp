/*
 * Fills a table of 35 figures per month for one shop or a range of shops. BuildMonths reads sums
 * for all shops into FTypes and FCategories and keeps them until the period or a category setting
 * changes; FillMonths adds up the shops in range, converts the amounts to the chosen tax display
 * and writes the cells. LoadTransitionData runs the two in that order and clears the grid between
 * them. Screen, print and CSV all take their text from that grid.
 */
#include "shopreports/grenna/VesmarAnalyzeForGrennaFm.h"

#include "analyses/data/VesmarReturnRateDm.h"
#include "core/model/MenuClasses.h"
#include "core/model/ShopClasses.h"
#include "core/model/TaxRules.h"
#include "core/settings/VesmarEnvironments.h"
#include "platform/rtl/Formats.h"
#include "reports/VesmarAnalyzeBaseTools.h"
#include "reports/VesmarCustomTermAnalyzeFm.h"
#include "reports/VesmarOriginalSheet.h"
#include "shopreports/grenna/VesmarAnalyzeForGrennaDm.h"
#include "ui/controls/StringGrid.h"
#include "ui/printing/CellPaint.h"
#include "ui/printing/VesmarPrintDlg.h"

#include <QPointer>

#include <algorithm>
#include <functional>
#include <map>
#include <tuple>

namespace {

// Row numbers are written out in FillMonths and ShadedRows as well, so adding or moving a row
// means changing those and the captions together.
constexpr int kGrennaRows = 35;

// Caption i belongs to grid row i + 1, below the month heading. The blocks are rows 1 to 4 for all
// slips, 5 to 7 for nominations, 8 to 19 for four category groups of three rows, 20 to 31 for
// three customer types of four rows, and 32 to 35 for the totals.
const char* const kGrennaCaptions[kGrennaRows] = {
    "技術売上",   "店販売上",   "客数",       "客単価",     "指名売上", "指名数",     "指名客単価",
    "P売上",      "客数",       "客単価",     "ストP売上",  "客数",     "客単価",     "K売上",
    "客数",       "客単価",     "T売上",      "客数",       "客単価",   "新規再来率", "新規客数",
    "新規客売上", "客単価",     "再来固定率", "再来客数",   "再来客売上", "客単価",   "固定再来率",
    "固定客数",   "固定客売上", "客単価",     "総再来率",   "総客数",   "総客売上",   "客単価"};

using TGrennaFigures = TFormAnalyzeForGrenna::TFigures;
using TGrennaShopFigures = TFormAnalyzeForGrenna::TShopFigures;
using TGrennaMonth = std::pair<int, int>;                // year, month
using TGrennaTypeMonth = std::tuple<int, int, int>;      // year, month, customer type

// Also used for plain counts, which need the same thousands separators.
QString GrennaYen(double value) { return FormatFloat(QStringLiteral(",0"), value); }
// amount / count as ",0", or `none` when the count is 0 or less.
QString GrennaPer(double amount, int count, const QString& none) { return count > 0 ? GrennaYen(amount / count) : none; }
// The factor 100 is applied here, and the format just adds the sign: 3 returns of 8 visits give
// "37.5%". Without visits there is no rate, and a dash avoids the division by zero.
QString GrennaRate(int returns, int visits) {
  return visits > 0 ? FormatFloat(QStringLiteral("0.0%"), double(returns) / visits * 100) : QStringLiteral("-");
}
int GrennaInt(TQuery& q, const char* field) { return q.FieldByName(QString::fromLatin1(field)).AsInteger(); }
Currency GrennaCurrency(TQuery& q, const char* field) { return q.FieldByName(QString::fromLatin1(field)).AsCurrency(); }

// Closes the query, gives it the statement, binds it, opens it, hands each row to take and
// closes it again, also when an error ends the read.
void GrennaReadRows(TQuery& q, const QString& sql, const std::function<void(TQuery&)>& bind,
                    const std::function<void(TQuery&)>& take) {
  TDataSetCloser closer(q);
  q.Close();
  q.SetSQLText(sql);
  // Binding has to wait until the statement is set, since the parameters belong to it. A statement
  // without parameters may pass an empty function.
  if (bind) bind(q);
  q.Open();
  // The loop moves the query itself, so take should just read the current row and neither step nor
  // close it.
  for (; !q.Eof(); q.Next()) take(q);
}

}  // namespace

TFormAnalyzeForGrenna::TFormAnalyzeForGrenna(QWidget* parent) : TFormCustomTransition(parent) {
  setObjectName(QStringLiteral("FormAnalyzeForGrenna"));
  SetCaption(QStringLiteral("集計表"));
  GridData = MakeSheetGrid(TransitionArea, "GridData");
  QFont font(QStringLiteral("ＭＳ ゴシック"));
  font.setPixelSize(12);
  GridData->setFont(font);
  // One row more than the figures, for the month heading.
  GridData->SetRowCount(kGrennaRows + 1);
  GridData->SetColCount(2);
  GridData->SetFixedRows(1);
  GridData->SetFixedCols(1);
  GridData->OnDrawCell = [this](QObject*, QPainter& canvas, int col, int row, const QRect& rect, TGridDrawState) {
    GridDataDrawCell(canvas, col, row, rect);
  };
  GridData->OnSelectCell = [this](QObject*, int col, int row, bool& canSelect) {
    GridDataSelectCell(col, row, canSelect);
  };
  GridData->OnTopLeftChanged = [this](QObject*) { GridDataTopLeftChanged(); };
  AttachSheetMouseSelection(GridData);
}

// Marks every second block of rows as a band. Painting and printing both ask here, which keeps
// paper and screen alike.
bool TFormAnalyzeForGrenna::ShadedRows(int row) {
  return (row >= 5 && row <= 7) || (row >= 11 && row <= 13) || (row >= 17 && row <= 19) || (row >= 24 && row <= 27) ||
         (row >= 32 && row <= 35);
}

void TFormAnalyzeForGrenna::InitControls() {
  TFormCustomTransition::InitControls();
  ShowTransitionSheetOnly();
}

void TFormAnalyzeForGrenna::UpdateTitle() {
  // Without a chosen shop the title names the total of all shops.
  SetTitle(QStringLiteral("店舗成績 ") + AnalyzeMonthText(TransitionStartMonth) + QStringLiteral("～") +
           AnalyzeMonthText(TransitionEndMonth) + QStringLiteral("の") +
           (Shop ? Shop->GetCaption() : QStringLiteral("全店合計")) + QStringLiteral("[") + GetTaxTypeName(TaxType, 1) +
           QStringLiteral("]"));
}

// The range's build holds every shop: a shop change only reloads (the return counts are read
// again when the database changed).
void TFormAnalyzeForGrenna::ShopChanged() { TFormCustomTransition::ShopChanged(); }

void TFormAnalyzeForGrenna::TransitionTermChanged() {
  // Set before the base call, so that a load started from there already sees that the sums are out
  // of date.
  FNeedsPreTables = true;
  TFormCustomTransition::TransitionTermChanged();
}

void TFormAnalyzeForGrenna::LoadTransitionData() {
  TAnalyzeSlowLoadWait wait(1.0);
  TAnalyzeWaitCursor cursor;
  const TDateTime first = StartOfTheMonth(TransitionStartMonth);
  const TDateTime last = StartOfTheMonth(TransitionEndMonth);
  // A range such as May to March is kept from the builds and from FillMonths, whose loop would run
  // over no month and cut the table down to two columns.
  const bool inverted = first > last;
  // The builds come first, so that one that fails leaves the grid as it was.
  if (!inverted) BuildMonths(first, last);
  for (int c = 0; c < GridData->ColCount(); ++c)
    for (int r = 0; r < GridData->RowCount(); ++r) {
      // Clears every old column, because FillMonths leaves cells without a figure untouched and
      // they would otherwise keep the last range's text.
      GridData->SetCells(c, r, QString());
      GridData->SetObjects(c, r, nullptr);
    }
  GridData->SetRowCount(kGrennaRows + 1);
  for (int r = 1; r <= kGrennaRows; ++r) GridData->SetCells(0, r, QString::fromUtf8(kGrennaCaptions[r - 1]));
  // A range whose first month lies after its last: the row captions alone, the columns kept.
  if (inverted) return;
  FillMonths();
}

// The range's slips that are no claim by shop, month and customer type (the nominated ones
// beside them), and the technique lines of each category group by shop and month, read when
// the range or a category setting changes; the return counts when the database changed. A slip
// is its shop and number, so the shops' counts add up.
void TFormAnalyzeForGrenna::BuildMonths(TDateTime first, TDateTime last) {
  TDModuleGrenna* dm = GetDModuleGrenna();
  // The position in this array is the group number k used from here to FillMonths: it names the
  // columns C0 to C3 and S0 to S3, is part of the FCategories key and decides the rows.
  const QString settings[4] = {Environment->Original_12.Category_Perm, Environment->Original_12.Category_Straight,
                               Environment->Original_12.Category_Color, Environment->Original_12.Category_Treatment};
  // Lets a changed category setting force a new read even when the period stayed the same.
  const QString key = QStringList{settings[0], settings[1], settings[2], settings[3]}.join(u'|');
  const auto bindRange = [&](TQuery& q) {
    q.ParamByName(QStringLiteral("START")).SetAsDateTime(first);
    q.ParamByName(QStringLiteral("END")).SetAsDateTime(EndOfTheDay(EndOfTheMonth(last)));
  };
  if (FNeedsPreTables || key != FBuildKey) {
    // The key is emptied before the maps, so a read that fails halfway is not taken for a finished
    // one. The next load reads again, because a real key has at least its three bars and cannot
    // equal the empty text.
    FBuildKey.clear();
    FTypes.clear();
    FCategories.clear();
    GrennaReadRows(
        dm->QueryTotal,
        QStringLiteral(
            "SELECT R.ShopID, EXTRACT(YEAR FROM R.\"Date\") AS Y, EXTRACT(MONTH FROM R.\"Date\") AS M, R.CustomerTypeID, "
            "COUNT(*) AS Slips, SUM(CASE WHEN R.TechCount<>0 THEN 1 ELSE 0 END) AS TechCnt, "
            "SUM(R.TechSalesWithoutTax) AS TechSales, SUM(R.ItemSalesWithoutTax) AS ItemSales, "
            "SUM(CASE WHEN R.NamedStaffID>0 AND R.TechCount<>0 THEN 1 ELSE 0 END) AS NamedCnt, "
            "SUM(CASE WHEN R.NamedStaffID>0 THEN R.TechSalesWithoutTax ELSE 0 END) AS NamedSales "
            "FROM \"Slip_R.db\" R WHERE R.\"Date\" BETWEEN :START AND :END AND (R.IsClaim IS NULL OR R.IsClaim=FALSE) "
            "GROUP BY R.ShopID, EXTRACT(YEAR FROM R.\"Date\"), EXTRACT(MONTH FROM R.\"Date\"), R.CustomerTypeID"),
        bindRange, [&](TQuery& r) {
          // The grouping gives each combination of shop, month and type one row, so plain
          // assignment is enough. Count takes only slips with a technique, Slips takes all: of 10
          // slips with 8 technique slips, Count is 8, and this is the customer number the page
          // shows and divides by.
          TGrennaShopFigures& f =
              FTypes[{GrennaInt(r, "ShopID"), GrennaInt(r, "Y"), GrennaInt(r, "M"), GrennaInt(r, "CustomerTypeID")}];
          f.Slips = GrennaInt(r, "Slips");
          f.Count = GrennaInt(r, "TechCnt");
          f.Sales = GrennaCurrency(r, "TechSales");
          f.ItemSales = GrennaCurrency(r, "ItemSales");
          f.NamedCount = GrennaInt(r, "NamedCnt");
          f.NamedSales = GrennaCurrency(r, "NamedSales");
        });
    // The four category groups in the order of their rows (Perm, Straight, Color, Treatment)
    // in one pass over the lines; a group without categories counts no line.
    QStringList groups;
    for (const QString& setting : settings) {
      const QString condition = SheetIDCondition(QStringLiteral("T.CategoryID"), SheetIDList(setting));
      // The number of groups already in the list is the suffix, so the first setting yields C0 and
      // S0. DISTINCT makes a slip with two lines of the same group count once, while both lines
      // add to the sales. Slip numbers need no shop here because the statement groups by shop.
      groups << QStringLiteral("COUNT(DISTINCT CASE WHEN %1 THEN T.SlipID END) AS C%2, "
                               "SUM(CASE WHEN %1 THEN T.SalesWithoutTax END) AS S%2")
                    .arg(condition)
                    .arg(groups.size());
    }
    GrennaReadRows(dm->QueryTechType,
                   QStringLiteral("SELECT T.ShopID, EXTRACT(YEAR FROM T.\"Date\") AS Y, EXTRACT(MONTH FROM T.\"Date\") AS M, %1 "
                                  "FROM \"Slip_T.db\" T WHERE T.\"Date\" BETWEEN :START AND :END "
                                  "GROUP BY T.ShopID, EXTRACT(YEAR FROM T.\"Date\"), EXTRACT(MONTH FROM T.\"Date\")")
                       .arg(groups.join(QStringLiteral(", "))),
                   bindRange, [&](TQuery& r) {
                     for (int k = 0; k < 4; ++k) {
                       const int count = r.FieldByName(QStringLiteral("C%1").arg(k)).AsInteger();
                       // A month without a line of the group has no row for it.
                       if (count == 0) continue;
                       // Only groups with a line get an entry; FillMonths relies on that to tell a
                       // group without lines from one with figures.
                       TGrennaFigures& f = FCategories[{GrennaInt(r, "ShopID"), GrennaInt(r, "Y"), GrennaInt(r, "M"), k}];
                       f.Count = count;
                       f.Sales = r.FieldByName(QStringLiteral("S%1").arg(k)).AsCurrency();
                     }
                   });
    // Reached only when both reads have ended without an error, so the maps and the key always
    // belong together.
    FNeedsPreTables = false;
    FBuildKey = key;
  }
  // Stands outside the cached part, so it runs on every load and leaves it to FReturns what to
  // read again. Without a visit type nothing is updated, and FillMonths then shows dashes for the
  // rates.
  if (VisitTypeList && !VisitTypeList->IsEmpty()) {
    const int back = Environment->Salary.DecMonthsForReturnRate;
    // The visits to be judged lie some months before the columns shown, to leave customers time to
    // return. With a setting of 3 and columns April to June, they are the visits of January to
    // March, and the end passed along is that of June.
    const TDateTime visitsFrom = IncMonth(first, -back), visitsTo = IncMonth(last, -back);
    const TDateTime end = EndOfTheDay(EndOfTheMonth(last));
    const int visitType = VisitTypeList->GetItem(0)->ID();
    const int span = SheetCycleMaxDays(Environment->Umbrio.ReturnCycleID);
    FReturns.Update(visitsFrom, visitsTo, end, visitType, span);
  }
}

// Works from the maps in memory and the return counts, so another shop range needs no new read of
// the slips. Expects the cells to be cleared and the captions written beforehand.
void TFormAnalyzeForGrenna::FillMonths() {
  const TDateTime first = StartOfTheMonth(TransitionStartMonth);
  const TDateTime last = StartOfTheMonth(TransitionEndMonth);
  // The same test as in BuildMonths, so return counts are asked for only when they were updated
  // there.
  const bool rates = VisitTypeList && !VisitTypeList->IsEmpty();
  // The shop range's sums: a month with a slip has a totals row and a nomination row, a
  // customer type with a slip its row.
  std::map<TGrennaMonth, TGrennaFigures> totals, named;
  std::map<TGrennaTypeMonth, TGrennaFigures> types;
  for (const auto& [k, v] : FTypes) {
    const auto& [shop, y, m, type] = k;
    // The maps hold every shop; this is where the chosen range is applied, with both ends
    // included.
    if (shop < StartShopID || shop > EndShopID) continue;
    TGrennaFigures& t = totals[{y, m}];
    t.Count += v.Count;
    t.Sales += v.Sales;
    t.ItemSales += v.ItemSales;
    // A month without a nomination shows 0, 0 and "-", as the sums of nothing give.
    TGrennaFigures& n = named[{y, m}];
    n.Count += v.NamedCount;
    n.Sales += v.NamedSales;
    // The type is part of this key, while totals and named above gather all types of the month,
    // also those outside 1 to 3 that have no rows of their own.
    TGrennaFigures& f = types[{y, m, type}];
    f.Count += v.Count;
    f.Sales += v.Sales;
  }
  std::map<TGrennaMonth, TGrennaFigures> categories[4];
  for (const auto& [k, v] : FCategories) {
    const auto& [shop, y, m, group] = k;
    if (shop < StartShopID || shop > EndShopID) continue;
    TGrennaFigures& f = categories[group][{y, m}];
    f.Count += v.Count;
    f.Sales += v.Sales;
  }

  TStringGrid* g = GridData;
  g->SetCells(0, 0, QString::number(YearOf(first)) + QStringLiteral("年"));
  const QString dash = QStringLiteral("-");
  int c = 1;
  // The column number advances in the loop head, so a month skipped with continue still keeps its
  // place in the table.
  for (TDateTime month = first; month <= last; month = IncMonth(month, 1), ++c) {
    const int y = YearOf(month), m = MonthOf(month);
    // The grid grows before the first cell of a new month is written; surplus columns are cut off
    // after the loop.
    if (g->ColCount() <= c) g->SetColCount(c + 1);
    const auto set = [&](int row, const QString& text) { g->SetCells(c, row, text); };
    set(0, QString::number(m) + QStringLiteral("月"));
    const auto found = totals.find({y, m});
    // A month without a slip in the shop range shows its heading alone, not zeros.
    if (found == totals.end()) continue;

    uint8_t taxType = 0;
    double taxRate = 0;
    // Asked for each month separately, because type and rate may differ between the months of one
    // range. The results taxType and taxRate describe the month, whereas TaxType is the display
    // chosen on the page.
    LookUpPeriodTax(StartShopID, EndShopID, month, EndOfTheDay(EndOfTheMonth(month)), 0, taxType, taxRate);
    // The sums are added up without tax and converted once, so an average below comes from the
    // converted total and not from converted single slips.
    const auto convert = [&](Currency amount) { return PriceForTaxMode(taxType, TaxType, amount, taxRate).ToDouble(); };

    const TGrennaFigures& t = found->second;
    const double techSales = convert(t.Sales);
    // The last block repeats figures of the first beside the overall return rate: row 34 equals
    // row 1, row 33 equals row 3 and row 35 equals row 4.
    for (const int row : {1, 34}) set(row, GrennaYen(techSales));
    set(2, GrennaYen(convert(t.ItemSales)));
    for (const int row : {3, 33}) set(row, GrennaYen(t.Count));
    for (const int row : {4, 35}) set(row, GrennaPer(techSales, t.Count, dash));

    const TGrennaFigures& n = named[{y, m}];
    const double namedSales = convert(n.Sales);
    set(5, GrennaYen(namedSales));
    set(6, GrennaYen(n.Count));
    set(7, GrennaPer(namedSales, n.Count, dash));

    for (int k = 0; k < 4; ++k) {
      // Three rows per group: k = 2 starts at row 14, with sales in 14, customers in 15 and the
      // average in 16.
      const int row = 8 + 3 * k;
      const auto f = categories[k].find({y, m});
      // A group without lines gets a dash for its average, and its sales and customer cells stay
      // blank.
      if (f == categories[k].end()) {
        set(row + 2, dash);
        continue;
      }
      const double sales = convert(f->second.Sales);
      set(row, GrennaYen(sales));
      set(row + 1, GrennaYen(f->second.Count));
      set(row + 2, GrennaPer(sales, f->second.Count, dash));
    }

    int sy = 0, sm = 0;
    // The rate belongs to the visit month sy/sm found here, while the customers and sales next to
    // it belong to the column's own month.
    ShiftMonthForReturnRate(y, m, sy, sm);
    for (int type = 1; type <= 3; ++type) {
      // Four rows per type: type 3 starts at row 28 with the rate, followed by customers, sales
      // and average.
      const int row = 20 + 4 * (type - 1);
      // The rate is written before the check for slips, since its visits come from another month:
      // a type without slips in this month can still have one.
      const TSheetReturnCount r = rates ? FReturns.Of(StartShopID, EndShopID, sy, sm, type) : TSheetReturnCount{};
      set(row, GrennaRate(r.Returns, r.Visits));
      const auto f = types.find({y, m, type});
      if (f == types.end()) continue;
      // A type whose slips had no technique has a count of 0; its average is then left blank
      // instead of showing a dash.
      const double sales = convert(f->second.Sales);
      set(row + 1, GrennaYen(f->second.Count));
      set(row + 2, GrennaYen(sales));
      set(row + 3, GrennaPer(sales, f->second.Count, QString()));
    }
    // Type 0 asks for all customer types together, which makes it the overall rate.
    const TSheetReturnCount all = rates ? FReturns.Of(StartShopID, EndShopID, sy, sm, 0) : TSheetReturnCount{};
    set(32, GrennaRate(all.Returns, all.Visits));
  }
  // Here c is one past the last month, so three months give 4 columns with the captions. This
  // removes the columns of a longer earlier range; the lower limit keeps one column beside the
  // fixed one.
  g->SetColCount(std::max(c, 2));
  g->SetDefaultColWidth(72);
  g->SetColWidths(0, 100);
}

void TFormAnalyzeForGrenna::GridDataDrawCell(QPainter& canvas, int col, int row, const QRect& rect) {
  TColor background = clWhite;
  int alignment = 2;
  if (row == 0) {
    background = clSheetTitle;
    alignment = 1;
  } else if (col == 0) {
    background = ShadedRows(row) ? clSheetNameCol : clSheetFirstCol;
    alignment = 0;
  } else if (ShadedRows(row)) {
    background = clSheetBand;
  }
  // Comes last so that the selected row overrides the band and caption colours; the heading row is
  // exempt.
  if (row > 0 && row == GridData->Row()) background = clSheetSelected;
  DrawSheetCell(canvas, rect, GridData->Cells(col, row), background, alignment);
}

// The highlight spans the row, so both the row left and the row entered must be painted again, not
// just one cell.
void TFormAnalyzeForGrenna::GridDataSelectCell(int, int, bool&) { GridData->InvalidateGrid(); }

void TFormAnalyzeForGrenna::GridDataTopLeftChanged() { GridData->InvalidateGrid(); }

void TFormAnalyzeForGrenna::PrintReport(TVesmarCustomPrintDlg* Sender, TVesmarPrintParam* Param) {
  TFormCustomTransition::PrintReport(Sender, Param);
  // The title is read from Param after the base class has had its turn with it.
  PrintGridReport(&Sender->Printer().Printer(), Param, Param->JobTitle, GridData, GetPrintCellParam);
}

// Uses the colours and alignments of GridDataDrawCell without the selected row, so the highlight
// does not reach the paper. A change to one of the two belongs in the other as well.
void TFormAnalyzeForGrenna::GetPrintCellParam(TStringGrid*, QPainter&, int col, int row, TCellParam& param) {
  if (row == 0) {
    param.Color = clSheetTitle;
    param.HorzAlign = 1;
  } else if (col == 0) {
    param.Color = ShadedRows(row) ? clSheetNameCol : clSheetFirstCol;
    param.HorzAlign = 0;
  } else {
    param.Color = ShadedRows(row) ? clSheetBand : clWhite;
    param.HorzAlign = 2;
  }
}

void TFormAnalyzeForGrenna::ExportCSV(const QString& fileName) {
  // Any result other than 0 means the file was not written as wanted, and the user is told which
  // one.
  if (ExportGridToCsv(GridData, fileName) != 0) ShowCsvWriteError(fileName);
}

TFormAnalyzeForGrenna* GetFormAnalyzeForGrenna() {
  // Becomes null by itself when the page is destroyed, so a later call builds a new page.
  static QPointer<TFormAnalyzeForGrenna> page;
  if (!page) page = CreateChildPage<TFormAnalyzeForGrenna>();
  return page;
}
