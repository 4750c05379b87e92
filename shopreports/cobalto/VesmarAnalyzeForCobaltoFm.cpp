/*
 * Lays out, fills, draws, prints and exports one grid of cumulative return figures per customer
 * type, cycle and month. A load fixes the reason and the span, runs the base load, lays the grid
 * out, and only with a known reason has the data module build its work tables and fills the
 * figures from them. The integer keys in the cells' objects tie the steps together: the layout
 * writes them for headings and labels, the fill reads them to find what belongs in a cell and adds
 * a settled flag, and both painting routines read them all. So the layout has to run before the
 * fill, and a change to the keys touches both painters too.
 */
#include "shopreports/cobalto/VesmarAnalyzeForCobaltoFm.h"

#include "core/model/CustomerMasters.h"
#include "core/settings/VesmarEnvironments.h"
#include "master/VesmarMasterDm.h"
#include "platform/rtl/Formats.h"
#include "reports/VesmarAnalyzeBaseTools.h"
#include "reports/VesmarAnalyzes.h"
#include "reports/VesmarOriginalSheet.h"
#include "shopreports/original/VesmarOriginalDm.h"
#include "ui/controls/StringGrid.h"
#include "ui/printing/CellPaint.h"
#include "ui/printing/VesmarPrintDlg.h"

#include <QPainter>
#include <QPointer>
#include <QScopedValueRollback>
#include <QTabWidget>

#include <algorithm>
#include <map>
#include <tuple>

namespace {

constexpr int kCobaltoMonths = 7;
// Cycle and customer type IDs share the number range of this key: the fill treats a row as a cycle
// row of a type only when both its keys are below it.
constexpr int kBlockKey = 99;  // the visits rows (column 1) and the total block (column 0)

// The object pointer is used as a plain number, and a cell without an object reads as key 0.
int CellKey(const TStringGrid* grid, int col, int row) {
  return static_cast<int>(reinterpret_cast<intptr_t>(grid->Objects(col, row)));
}
// Storing 0 is the same as storing no object, so an unsettled figure and a cell that was never
// filled have the same key.
void SetCellKey(TStringGrid* grid, int col, int row, int key) {
  grid->SetObjects(col, row, reinterpret_cast<void*>(static_cast<intptr_t>(key)));
}

// The band colour of a block: odd type keys one colour, even ones the other (99 counts as 100).
bool OddBlock(int typeKey) { return ((typeKey >= kBlockKey ? typeKey + 1 : typeKey) % 2) != 0; }

}  // namespace

TFormAnalyzeForCobalto::TFormAnalyzeForCobalto(QWidget* parent) : TFormCustomTermAnalyze(parent) {
  setObjectName(QStringLiteral("FormAnalyzeForCobalto"));
  SetCaption(QStringLiteral("来店動機分析"));
  PageControl1 = MakeSheetPageControl(ClientArea);
  PageControl1->setObjectName(QStringLiteral("PageControl1"));
  SheetReturnRate = AddSheetTab(PageControl1, "SheetReturnRate", QStringLiteral("再来率"));
  GridReturnRate = MakeSheetGrid(SheetReturnRate, "GridReturnRate");
  // Unlike the standard sheet grid: the default cursor, no thumb tracking, default drawing.
  GridReturnRate->SetOptions(goFixedVertLine | goFixedHorzLine | goVertLine | goHorzLine | goColSizing);
  GridReturnRate->SetDefaultDrawing(true);
  GridReturnRate->viewport()->unsetCursor();
  GridReturnRate->OnDrawCell = [this](QObject*, QPainter& canvas, int col, int row, const QRect& rect,
                                      TGridDrawState) { GridReturnRateDrawCell(canvas, col, row, rect); };
  // The selected cell gets its colour from the draw handler, so a move has to repaint the cell
  // that is left as well as the new one.
  GridReturnRate->OnSelectCell = [this](QObject*, int, int, bool&) { GridReturnRate->InvalidateGrid(); };
  GridReturnRate->OnTopLeftChanged = [this](QObject*) { GridReturnRate->InvalidateGrid(); };
}

void TFormAnalyzeForCobalto::InitControls() {
  // The grid rows and the settled test both take their cycles from this list; while it is empty a
  // block has its visits row alone.
  if (CycleList) GetDModuleMaster()->LoadCycleList(CycleList);
  TFormCustomTermAnalyze::InitControls();
  // While this is true LoadData stops before it touches the grid, so a load set off by the setters
  // below reads no return figures. The former value comes back on leaving the method.
  QScopedValueRollback<bool> initializing(Initializing, true);
  FHasReason = false;
  FReasonCaption.clear();
  SetTaxType(0);
  SetTermMode(1);
}

void TFormAnalyzeForCobalto::LoadData() {
  TAnalyzeWaitCursor cursor;
  // An ID that the list does not hold gives null here, the same as having no list or no
  // environment.
  const TNumberedObject* reason =
      ReasonList && Environment ? ReasonList->FindByID(Environment->Original_Cobalto.ReasonID) : nullptr;
  FHasReason = reason != nullptr;
  FReasonID = reason ? reason->ID() : 0;
  FReasonCaption = reason ? reason->GetCaption() : QString();
  // Six months back from the start month: a StartDate in July gives 1 January, and the seven
  // columns run from January to July.
  FSpanStart = IncMonth(StartOfTheMonth(StartDate), -(kCobaltoMonths - 1));
  FSpanEnd = EndDate;
  // The reason and span are set before this call, so an override that the base load reaches
  // already sees the new values.
  TFormCustomTermAnalyze::LoadData();
  if (Initializing) return;
  // Runs without a reason too, which removes the figures of the previous load.
  InitReturnGrid();
  if (FHasReason) {
    // Has to come before the fill, whose two statements select from the work tables.
    GetDModuleOriginal()->BuildReasonReturnTables(StartShopID, EndShopID, FSpanStart, FSpanEnd, FReasonID);
    FillReturnGrid();
  }
  GridReturnRate->InvalidateGrid();
}

void TFormAnalyzeForCobalto::InitReturnGrid() {
  TStringGrid* grid = GridReturnRate;
  // Clears at the old size, before the resize, so that no text or settled flag of the last load
  // shows up under a new heading or row.
  for (int c = 0; c < grid->ColCount(); ++c)
    for (int r = 0; r < grid->RowCount(); ++r) {
      grid->SetCells(c, r, QString());
      grid->SetObjects(c, r, nullptr);
    }
  grid->SetColCount(std::max(3, 2 + 2 * kCobaltoMonths));
  grid->SetFixedCols(2);
  grid->SetFixedRows(1);
  grid->SetDefaultColWidth(48);
  grid->SetColWidths(0, 40);
  grid->SetColWidths(1, 64);
  grid->SetRowHeights(0, 32);
  // No month has year 0, so the first heading shows its year.
  int year = 0;
  for (int i = 0; i < kCobaltoMonths; ++i) {
    const TDateTime month = IncMonth(FSpanStart, i);
    const int y = YearOf(month), m = MonthOf(month);
    const int c = 2 + 2 * i;
    // The year appears only where it changes: a span from September shows it on September and
    // again on January. The line break stays in either case, which keeps the month on the second
    // line.
    grid->SetCells(c, 0, (y != year ? QStringLiteral("%1年").arg(y) : QString()) + QStringLiteral("\n%1月").arg(m));
    // March 2024 becomes 202403. Only the count column is keyed; the rate column beside it keeps
    // 0, by which the painters join it to its neighbour.
    SetCellKey(grid, c, 0, y * 100 + m);
    year = y;
  }
  // Rows: per customer type its visits row and one row per cycle, then the total block.
  std::vector<std::tuple<QString, QString, int, int>> rows;  // texts of columns 0, 1; keys
  // Only the first row of a block has the caption, but all its rows carry the type key, which is
  // how the fill and the painters recognise the block.
  const auto addBlock = [&rows](const QString& caption, int typeKey) {
    rows.emplace_back(caption, QStringLiteral("客数"), typeKey, kBlockKey);
    if (CycleList)
      for (TCycle* cycle : *CycleList) rows.emplace_back(QString(), cycle->GetCaption(), typeKey, cycle->ID());
  };
  if (CustomerTypeList)
    for (TCustomerType* type : *CustomerTypeList) addBlock(type->GetCaption(), type->ID());
  addBlock(QStringLiteral("合計"), kBlockKey);
  // With 3 customer types and 4 cycles there are 4 blocks of 5 rows, so 21 rows with the heading.
  grid->SetRowCount(std::max(2, 1 + static_cast<int>(rows.size())));
  int r = 1;
  for (const auto& [text0, text1, typeKey, cycleKey] : rows) {
    grid->SetCells(0, r, text0);
    grid->SetCells(1, r, text1);
    SetCellKey(grid, 0, r, typeKey);
    SetCellKey(grid, 1, r, cycleKey);
    ++r;
  }
}

void TFormAnalyzeForCobalto::FillReturnGrid() {
  TDModuleOriginal* dm = GetDModuleOriginal();
  using TKey = std::tuple<int, int, int>;  // year x 100 + month, customer type, cycle
  std::map<TKey, int> returns;
  std::map<std::pair<int, int>, int> visits;
  // Runs one statement for the current reason and hands over each row with its month as year x 100
  // + month, the form of the heading keys. A statement passed in needs a REASONID parameter and
  // the columns Y and M.
  const auto read = [this](TQuery& query, const QString& sql, const std::function<void(TQuery&, int ym)>& take) {
    TDataSetCloser closer(query);
    query.Close();
    query.SetSQLText(sql);
    query.Params().ParamByName(QStringLiteral("REASONID")).SetAsInteger(FReasonID);
    query.Open();
    for (; !query.Eof(); query.Next())
      take(query, query.FieldByName(QStringLiteral("Y")).AsInteger() * 100 +
                      query.FieldByName(QStringLiteral("M")).AsInteger());
  };
  // Counts visits by the band that holds the days between T.Date and N.D, both limits included. A
  // visit without a row in the second table, or with a gap outside the bands, is not counted;
  // bands that overlap would count it once in each.
  read(dm->QueryTotal,
       QStringLiteral("SELECT T.Y, T.M, T.CustomerTypeID, C.CycleID, COUNT(T.SlipID) AS CNT "
                      "FROM \"~Ret_Cobalto_01.db\" T, \"~Ret_Cobalto_02.db\" N, \"Cycle.db\" C "
                      "WHERE (T.ShopID = N.ShopID) AND (T.SlipID = N.SlipID) "
                      "AND ((N.D - T.\"Date\") BETWEEN C.MinDays AND C.MaxDays) AND (T.ReasonID = :REASONID) "
                      "GROUP BY T.Y, T.M, T.CustomerTypeID, C.CycleID"),
       [&returns](TQuery& q, int ym) {
         // The grouping gives one row per key, so a plain assignment is enough.
         returns[{ym, q.FieldByName(QStringLiteral("CustomerTypeID")).AsInteger(),
                  q.FieldByName(QStringLiteral("CycleID")).AsInteger()}] = q.FieldByName(QStringLiteral("CNT")).AsInteger();
       });
  read(dm->QueryTool,
       QStringLiteral("SELECT T.Y, T.M, T.CustomerTypeID, COUNT(T.SlipID) AS CNT FROM \"~Ret_Cobalto_01.db\" T "
                      "WHERE (T.ReasonID = :REASONID) GROUP BY T.Y, T.M, T.CustomerTypeID"),
       [&visits](TQuery& q, int ym) {
         visits[{ym, q.FieldByName(QStringLiteral("CustomerTypeID")).AsInteger()}] =
             q.FieldByName(QStringLiteral("CNT")).AsInteger();
       });

  TStringGrid* grid = GridReturnRate;
  const TDateTime spanLast = DateOf(FSpanEnd);
  const QString countFormat = QStringLiteral(",0"), rateFormat = QStringLiteral("0.0%");
  for (int c = 2; c + 1 < grid->ColCount(); c += 2) {
    // The month comes from the heading's key, not from its text, which mostly lacks the year.
    const int ym = CellKey(grid, c, 0);
    if (ym <= 0) continue;
    const TDateTime monthEnd = EndOfTheMonth(EncodeDate(ym / 100, ym % 100, 1));
    const auto visitsOf = [&](int type) {
      const auto it = visits.find({ym, type});
      return it == visits.end() ? 0 : it->second;
    };
    const auto settledFor = [&](int cycleID) {
      const TCycle* cycle = CycleList ? CycleList->FindByID(cycleID) : nullptr;
      // With a month ending 31 March and MaxDays 30 the limit is 30 April, so the figure is
      // settled from a span end of 1 May on, not on 30 April itself. DateOf drops the time that
      // EndOfTheMonth adds.
      return cycle && DateOf(monthEnd) + cycle->MaxDays < spanLast;
    };
    const auto writeFigure = [&](int r, int count, int base, bool settled) {
      grid->SetCells(c, r, FormatFloat(countFormat, double(count)));
      // 3 of 8 visits give 37.5; without visits a dash stands in place of a division by zero.
      grid->SetCells(c + 1, r, base > 0 ? FormatFloat(rateFormat, double(count) / base * 100) : QStringLiteral("-"));
      SetCellKey(grid, c, r, settled ? 1 : 0);
      SetCellKey(grid, c + 1, r, settled ? 1 : 0);
    };
    // Made anew for each month, so one month's totals do not run into the next.
    std::map<int, int> bandTotals;
    int running = 0, currentType = 0;
    for (int r = 1; r < grid->RowCount(); ++r) {
      const int type = CellKey(grid, 0, r), cycle = CellKey(grid, 1, r);
      // The cumulative count starts again at each block.
      if (type != currentType) {
        running = 0;
        currentType = type;
      }
      if (type < kBlockKey && cycle < kBlockKey) {
        const auto it = returns.find({ym, type, cycle});
        // Band counts of 5, none and 3 become 5, 5 and 8. The sum follows the row order, so it
        // means "this band or an earlier one" only while CycleList is in ascending order of days.
        running += it == returns.end() ? 0 : it->second;
        // Adds the cumulative count, not the band's own: types with 5, 5, 8 and 2, 3, 3 give
        // totals of 7, 8 and 11.
        bandTotals[cycle] += running;
        writeFigure(r, running, visitsOf(type), settledFor(cycle));
      } else if (cycle == kBlockKey) {
        // The total block's visits row passes here as well; its figure is provisional and is
        // replaced in the second pass.
        grid->SetCells(c, r, FormatFloat(countFormat, double(visitsOf(type))));
        SetCellKey(grid, c, r, 1);
      }
    }
    // The total block: the cumulative counts added over the customer types.
    int visitsTotal = 0;
    // Sums the listed types only, the same ones whose rows feed bandTotals, so the total rates
    // have a matching base.
    if (CustomerTypeList)
      for (TCustomerType* type : *CustomerTypeList) visitsTotal += visitsOf(type->ID());
    for (int r = 1; r < grid->RowCount(); ++r) {
      if (CellKey(grid, 0, r) != kBlockKey) continue;
      const int cycle = CellKey(grid, 1, r);
      if (cycle == kBlockKey) {
        grid->SetCells(c, r, FormatFloat(countFormat, double(visitsTotal)));
        SetCellKey(grid, c, r, 1);
      } else {
        // A band that no type row has added to reads as 0 here.
        writeFigure(r, bandTotals[cycle], visitsTotal, settledFor(cycle));
      }
    }
  }
}

void TFormAnalyzeForCobalto::ShopChanged() {
  TFormCustomTermAnalyze::ShopChanged();
  RunLoadData();
}

void TFormAnalyzeForCobalto::UpdateTitle() {
  // The base call has to write the title afresh first, or each update would wrap the already
  // wrapped text once more.
  TFormCustomTermAnalyze::UpdateTitle();
  SetTitle(QStringLiteral("来店動機：") + (FHasReason ? FReasonCaption : QStringLiteral("不明")) +
           QStringLiteral("（") + Title() + QStringLiteral("）"));
}

QString TFormAnalyzeForCobalto::GetExportFileName() {
  if (!FHasReason) return QStringLiteral("不明な来店動機の再来率.csv");
  return QStringLiteral("来店動機[") + FReasonCaption + QStringLiteral("]の顧客再来率.csv");
}

void TFormAnalyzeForCobalto::ExportCSV(const QString& fileName) { ExportGridFile(GridReturnRate, fileName); }

void TFormAnalyzeForCobalto::GridReturnRateDrawCell(QPainter& canvas, int col, int row, const QRect& rect) {
  TStringGrid* grid = GridReturnRate;
  canvas.save();
  QFont font = grid->font();
  font.setBold(false);
  QColor pen = Qt::black;
  QRect box = rect;
  TColor back = clWhite;
  int alignment = 2;
  QString text = grid->Cells(col, row);
  const int typeKey = CellKey(grid, 0, row);
  const bool visitsRow = row >= 1 && CellKey(grid, 1, row) == kBlockKey;
  if (row == 0) {
    back = clSheetHeader;
    font.setBold(true);
    // A heading without a key is widened 2 pixels to the left, over the grid line, so that a
    // month's count and rate columns look like one heading.
    if (!grid->Objects(col, row)) box.adjust(-2, 0, 0, 0);
    canvas.fillRect(box, ToQColor(back));
    canvas.setFont(font);
    canvas.setPen(pen);
    canvas.drawText(box, Qt::AlignHCenter | Qt::AlignTop, text);
    canvas.restore();
    return;
  }
  if (col == 0) {
    back = OddBlock(typeKey) ? clSheetFirstCol : clSheetAltBand;
    font.setBold(true);
    alignment = 0;
    // Later rows of a block reach 2 pixels up over the line between them, which makes the type
    // column look like one tall cell. Row 1 has only the heading above it.
    if (row >= 2 && CellKey(grid, 0, row - 1) == typeKey) box.adjust(0, -2, 0, 0);
  } else if (col == 1) {
    back = visitsRow ? clSheetTitle : (OddBlock(typeKey) ? clSheetFirstCol : clSheetAltBand);
    alignment = 0;
  } else {
    if (col == grid->Col() && row == grid->Row())
      back = clSheetSelected;
    else if (visitsRow)
      back = clSheetTitle;
    // Cells without a figure count as unsettled too, which does not show as they have no text.
    const bool settled = CellKey(grid, col, row) == 1;
    const TColor fixedColor = Environment ? Environment->ReturnRate.FixedFontColor : clBlack;
    const TColor unfixedColor = Environment ? Environment->ReturnRate.UnFixedFontColor : clGray;
    pen = ToQColor(settled ? fixedColor : unfixedColor);
  }
  canvas.fillRect(box, ToQColor(back));
  canvas.setFont(font);
  canvas.setPen(pen);
  if (alignment == 0)
    canvas.drawText(box, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, u' ' + text);
  else
    canvas.drawText(box, Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine, text + u' ');
  canvas.restore();
}

// The paper counterpart of the draw handler: it reads the same keys but has fixed colours of its
// own and leaves out the selection, so a change to the block or key rules belongs in both.
void TFormAnalyzeForCobalto::GetPrintCellParam(TStringGrid* grid, QPainter& canvas, int col, int row,
                                               TCellParam& param) {
  // Sets the pen back for each cell, since an unsettled figure leaves it grey.
  canvas.setPen(Qt::black);
  const int typeKey = CellKey(grid, 0, row);
  const bool visitsRow = row >= 1 && CellKey(grid, 1, row) == kBlockKey;
  constexpr TColor kHeader = 0xFFB9B9, kOdd = 0xBCFCDE, kEven = 0xFFD0D0, kVisits = 0xF8B1D8, kGrey = 0x808080;
  if (row == 0) {
    param.HorzAlign = 1;
    param.MarginX = param.MarginY = 0;
    param.Color = kHeader;
    param.Font.setBold(true);
    if (col > 0 && !grid->Objects(col, row)) param.ExpandRect(4, 0, 0, 0);
  } else if (col == 0) {
    param.Color = OddBlock(typeKey) ? kOdd : kEven;
    param.Font.setBold(true);
    if (row >= 2 && CellKey(grid, 0, row - 1) == typeKey) param.ExpandRect(0, 2, 0, 0);
  } else if (col == 1) {
    param.Color = visitsRow ? kVisits : (OddBlock(typeKey) ? kOdd : kEven);
  } else {
    param.Color = visitsRow ? kVisits : clWhite;
    param.HorzAlign = 2;
    if (CellKey(grid, col, row) != 1) canvas.setPen(ToQColor(kGrey));
  }
}

void TFormAnalyzeForCobalto::PrintReport(TVesmarCustomPrintDlg* Sender, TVesmarPrintParam* Param) {
  PrintGridReport(&Sender->Printer().Printer(), Param, Title(), GridReturnRate,
                  [this](TStringGrid* grid, QPainter& canvas, int col, int row, TCellParam& param) {
                    GetPrintCellParam(grid, canvas, col, row, param);
                  });
}

TFormAnalyzeForCobalto* GetFormAnalyzeForCobalto() {
  // The pointer turns null when the page is destroyed, so the next call makes a new page instead
  // of returning a dangling one.
  static QPointer<TFormAnalyzeForCobalto> page;
  if (!page) page = CreateChildPage<TFormAnalyzeForCobalto>();
  return page;
}
