/*
 * Lists sales, discounts and point discounts per active staff member over all shops for a range of
 * days. A load prepares and opens three grouped queries borrowed from the analysis module, clears
 * the grid, and then walks the active staff list, looking each member up by ID in the query
 * results. The staff list decides the rows: figures of a staff ID that is not in it are not shown.
 * Printing and export take the finished grid and read no data again.
 */
#include "shopreports/lumeri/VesmarAnalyzeForLumeriFm.h"

#include "analyses/data/VesmarAnalyzeDm.h"
#include "core/model/ShopClasses.h"
#include "core/settings/VesmarEnvironments.h"
#include "core/support/DModuleCustom.h"
#include "platform/rtl/Formats.h"
#include "reports/VesmarOriginalSheet.h"
#include "ui/controls/StringGrid.h"
#include "ui/printing/VesmarPrintDlg.h"

#include <QPointer>

#include <algorithm>
#include <cmath>

namespace {

// Number of grid columns and size of the headings array; a new column needs a heading and a
// SetCells call in the staff loop as well.
constexpr int kLumeriCols = 7;

// Closes the queries on every way out of a load.
class TLumeriQueriesCloser {
 public:
  explicit TLumeriQueriesCloser(std::initializer_list<TQuery*> queries) : FQueries(queries) {}
  ~TLumeriQueriesCloser() {
    for (TQuery* q : FQueries) q->Close();
  }
  // A copy would close the same queries when it goes out of scope, perhaps while the load still
  // reads them.
  TLumeriQueriesCloser(const TLumeriQueriesCloser&) = delete;
  TLumeriQueriesCloser& operator=(const TLumeriQueriesCloser&) = delete;

 private:
  // Borrowed pointers: the queries belong to the analysis module, so they are closed here but not
  // deleted.
  std::vector<TQuery*> FQueries;
};

// Closes the query before its text is replaced, since the module's queries may still be in use
// from an earlier load. None of the three statements has a shop condition, so the range 0 to 9999
// narrows nothing and the dates alone limit the result.
void LumeriStatement(TQuery& query, const QString& sql, TDateTime start, TDateTime end) {
  query.Close();
  query.SetSQLText(sql);
  SetSheetRangeParams(query, 0, 9999, start, end);
}

}  // namespace

TFormAnalyzeForLumeri::TFormAnalyzeForLumeri(QWidget* parent) : TFormCustomTermAnalyze(parent) {
  setObjectName(QStringLiteral("FormAnalyzeForLumeri"));
  SetCaption(QStringLiteral("スタッフ集計表"));
  GridData = MakeSheetGrid(ClientArea, "GridData");
  GridData->OnDrawCell = [this](QObject*, QPainter& canvas, int col, int row, const QRect& rect, TGridDrawState) {
    PaintTermSheetCell(GridData, canvas, col, row, rect);
  };
  GridData->OnMouseDown = [this](QObject*, Qt::MouseButton, Qt::KeyboardModifiers, int x, int y) {
    GridDataMouseDown(x, y);
  };
  GridData->OnTopLeftChanged = [this](QObject*) { GridData->InvalidateGrid(); };
}

void TFormAnalyzeForLumeri::InitControls() {
  TFormCustomTermAnalyze::InitControls();
  // Every shop, amounts as stored.
  PanelAnalyzeOption->hide();
}

void TFormAnalyzeForLumeri::ShopChanged() {
  TFormCustomTermAnalyze::ShopChanged();
  LoadData();
}

void TFormAnalyzeForLumeri::UpdateTitle() {
  const QString day = QStringLiteral("yyyy\"年\"m\"月\"d\"日\"");
  SetTitle(QStringLiteral("  ") + FormatDateTime(day, StartDate) + QStringLiteral("～") +
           FormatDateTime(day, EndDate) + QStringLiteral("のスタッフ成績表"));
}

void TFormAnalyzeForLumeri::LoadData() {
  TFormCustomTermAnalyze::LoadData();
  TDModuleAnalyze* dm = GetDModuleAnalyze();
  TQuery& tech = dm->QueryTool1;
  TQuery& items = dm->QueryTool2;
  TQuery& points = dm->QueryTool3;
  // Declared before the first statement, so the queries are also closed when preparing or opening
  // one of them throws.
  const TLumeriQueriesCloser closer{&tech, &items, &points};
  // Grouping by StaffID leaves one row per staff member, so a single Locate later finds the
  // member's whole sum.
  LumeriStatement(tech,
                  QStringLiteral("SELECT T.StaffID, SUM(T.Price) AS TotalPrice, SUM(T.Off) AS TotalOff, "
                                 "SUM(T.SalesWithTax) AS TotalSalesWithTax FROM \"Slip_T.db\" T "
                                 "WHERE T.\"Date\" BETWEEN :START AND :END GROUP BY T.StaffID"),
                  StartDate, EndDate);
  LumeriStatement(items,
                  QStringLiteral("SELECT I.StaffID, SUM(I.TotalPrice) AS TotalPrice, SUM(I.Off) AS TotalOff, "
                                 "SUM(I.SalesWithTax) AS TotalSalesWithTax FROM \"Slip_I.db\" I "
                                 "WHERE I.\"Date\" BETWEEN :START AND :END GROUP BY I.StaffID"),
                  StartDate, EndDate);
  // The ledger's points are summed per slip first: the ledger has no index on the slip's shop
  // and ID, and joined row by row it was searched by the shop alone, once per slip of the term
  // (minutes on a few years of points). Summed first, the engine joins it by a key of its own.
  LumeriStatement(points,
                  QStringLiteral("SELECT R.StaffID, SUM(P.UsePoint) AS UsePoint FROM \"Slip_R.db\" R "
                                 "LEFT OUTER JOIN (SELECT ShopID, NippouID, SUM(UsePoint) AS UsePoint "
                                 "FROM \"Cust_Pt.db\" GROUP BY ShopID, NippouID) P "
                                 "ON P.ShopID = R.ShopID AND P.NippouID = R.SlipID "
                                 "WHERE R.\"Date\" BETWEEN :START AND :END GROUP BY R.StaffID"),
                  StartDate, EndDate);
  tech.Open();
  items.Open();
  points.Open();

  TStringGrid* g = GridData;
  // The cells carry staff pointers as well as texts; both are cleared so that nothing of an
  // earlier, longer list stays behind.
  for (int r = 0; r < g->RowCount(); ++r)
    for (int c = 0; c < g->ColCount(); ++c) {
      g->SetCells(c, r, QString());
      g->SetObjects(c, r, nullptr);
    }
  g->SetColCount(kLumeriCols);
  const int staffCount = ActiveStaffList ? ActiveStaffList->Count() : 0;
  // One heading row plus one row per member, but at least two: 5 members give 6 rows, and an empty
  // or absent list gives the heading and one blank row.
  g->SetRowCount(std::max(staffCount + 1, 2));
  const char* headings[kLumeriCols] = {"ID", "名前", "定価売上", "値引額", "合計", "ポイント値引額", "ポイント合計"};
  for (int c = 0; c < kLumeriCols; ++c) g->SetCells(c, 0, QString::fromUtf8(headings[c]));
  g->SetDefaultColWidth(100);
  g->SetColWidths(0, 32);

  const TOriginal_27Env& env = Environment->Original_27;
  const QString staffField = QStringLiteral("StaffID");
  for (int i = 0; i < staffCount; ++i) {
    const int r = i + 1;
    TStaff* staff = ActiveStaffList->GetItem(i);
    g->SetObjects(0, r, staff);
    g->SetCells(0, r, QString::number(staff->ID()));
    g->SetCells(1, r, staff->GetFullName());
    Currency price, off, total, pointOff;
    // A member without a row in a query gets nothing added from it and still keeps a line in the
    // table.
    if (tech.Locate(staffField, staff->ID())) {
      price = tech.FieldByName(QStringLiteral("TotalPrice")).AsCurrency();
      off = tech.FieldByName(QStringLiteral("TotalOff")).AsCurrency();
      total = tech.FieldByName(QStringLiteral("TotalSalesWithTax")).AsCurrency();
    }
    // The retail query is opened in either case; the setting only decides whether its amounts are
    // added to those of the technique lines.
    if (env.IncludeItemSales && items.Locate(staffField, staff->ID())) {
      price += items.FieldByName(QStringLiteral("TotalPrice")).AsCurrency();
      off += items.FieldByName(QStringLiteral("TotalOff")).AsCurrency();
      total += items.FieldByName(QStringLiteral("TotalSalesWithTax")).AsCurrency();
    }
    // Points become yen here: 300 points used at a rate of 1.5 give a discount of 450.
    if (points.Locate(staffField, staff->ID()))
      pointOff = Currency(static_cast<double>(points.FieldByName(QStringLiteral("UsePoint")).AsInteger()) * env.PointRate);
    // With sales of 10,000 and a point discount of 450 the last column shows 10,450.
    const Currency pointTotal = total + pointOff;
    const QString yen = QStringLiteral(",0");
    g->SetCells(2, r, FormatCurr(yen, price));
    g->SetCells(3, r, FormatCurr(yen, off));
    g->SetCells(4, r, FormatCurr(yen, total));
    g->SetCells(5, r, FormatCurr(yen, pointOff));
    g->SetCells(6, r, FormatCurr(yen, pointTotal));
  }
  g->InvalidateGrid();
}

void TFormAnalyzeForLumeri::GridDataMouseDown(int x, int y) {
  int col = -1, row = -1;
  // A click on the heading row or outside the cells leaves the current row as it is.
  if (GridData->MouseToCell(x, y, col, row) && row >= 1 && row < GridData->RowCount()) GridData->SetRow(row);
  GridData->InvalidateGrid();
}

void TFormAnalyzeForLumeri::PrintReport(TVesmarCustomPrintDlg* Sender, TVesmarPrintParam* Param) {
  TFormCustomTermAnalyze::PrintReport(Sender, Param);
  PrintGridReport(&Sender->Printer().Printer(), Param, Title(), GridData, TermSheetPrintColor);
}

void TFormAnalyzeForLumeri::ExportCSV(const QString& fileName) { ExportGridFile(GridData, fileName); }

TFormAnalyzeForLumeri* GetFormAnalyzeForLumeri() {
  // QPointer turns null when the page is destroyed, so the next call makes a new page and does not
  // return a dangling pointer.
  static QPointer<TFormAnalyzeForLumeri> page;
  if (!page) page = CreateChildPage<TFormAnalyzeForLumeri>();
  return page;
}
