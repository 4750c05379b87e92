/*
 * Counts the claims of a shop range and period in two grids: by claim kind with their memos, and
 * by staff member against kind. LoadTotalData fills both; the global ClaimList supplies the kinds,
 * as rows of one and columns of the other, while FClaimList holds the single claims read for the
 * first. Each load stores the kind objects in its grid and matches claims to them by ID. The same
 * style functions serve screen and print, and they read the grid's texts to decide which category
 * cells are joined, so blank category cells carry meaning.
 */
#include "analyses/pages/VesmarClaimAnalyzeFm.h"

#include "analyses/data/VesmarTechAnalyzeDm.h"
#include "core/model/MenuClasses.h"
#include "core/model/ShopClasses.h"
#include "platform/rtl/Formats.h"
#include "reports/VesmarAnalyzeBaseTools.h"
#include "ui/controls/StringGrid.h"
#include "ui/forms/FormUtility.h"
#include "ui/printing/CellPaint.h"
#include "ui/printing/VesmarGridPrinter.h"
#include "ui/printing/VesmarPrintDlg.h"

#include <QCheckBox>
#include <QFontMetrics>
#include <QPainter>
#include <QPointer>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>
#include <vector>

namespace {

constexpr int kClaimMemoColWidth = 300;
constexpr int kClaimMemoInset = 4;
// The shade of the kind captions of the claim-total grid and of the staff grid's kind row.
constexpr TColor kClaimKindShade = 0xF0E0D0;

QString ClaimCount(double value) { return FormatFloat(QStringLiteral(",0"), value); }

// The memo cell: white, word-wrapped from the top left, 4 pixels in.
void StyleClaimMemoCell(TCellParam& cell) {
  cell.Color = clWhite;
  cell.HorzAlign = 0;
  cell.VertAlign = 0;
  cell.WordWrap = true;
  cell.MarginX = kClaimMemoInset;
  cell.MarginY = kClaimMemoInset;
}

TStringGrid* ClaimGrid(QWidget* parent, const char* name) {
  TStringGrid* grid = MakeAnalyzeGrid(parent, name, false);
  // The joined category cells reach over their neighbours.
  RepaintAnalyzeGridOnScroll(grid);
  return grid;
}

}  // namespace

TFormClaimAnalyze::TFormClaimAnalyze(QWidget* parent)
    : TFormCustomTransition(parent), FClaimList(std::make_unique<TVesmarClaimItemList>(true)) {
  setObjectName(QStringLiteral("FormClaimAnalyze"));
  SetCaption(QStringLiteral("クレーム分析"));

  auto* layout = new QVBoxLayout(TotalArea);
  layout->setContentsMargins(2, 2, 2, 2);
  PageClaim = new QTabWidget(TotalArea);
  PageClaim->setObjectName(QStringLiteral("PageClaim"));
  layout->addWidget(PageClaim, 1);

  SheetClaimTotal = new QWidget(PageClaim);
  SheetClaimTotal->setObjectName(QStringLiteral("SheetClaimTotal"));
  auto* total = new QVBoxLayout(SheetClaimTotal);
  total->setContentsMargins(4, 4, 4, 4);
  CBoxShowMemo = new QCheckBox(QStringLiteral("備考を表示する"), SheetClaimTotal);
  CBoxShowMemo->setObjectName(QStringLiteral("CBoxShowMemo"));
  CBoxShowMemo->setChecked(true);
  total->addWidget(CBoxShowMemo);
  GridClaimTotal = ClaimGrid(SheetClaimTotal, "GridClaimTotal");
  total->addWidget(GridClaimTotal, 1);
  PageClaim->addTab(SheetClaimTotal, QStringLiteral("　クレーム集計　"));

  SheetClaimStaff = new QWidget(PageClaim);
  SheetClaimStaff->setObjectName(QStringLiteral("SheetClaimStaff"));
  auto* staff = new QVBoxLayout(SheetClaimStaff);
  staff->setContentsMargins(4, 4, 4, 4);
  GridClaimStaff = ClaimGrid(SheetClaimStaff, "GridClaimStaff");
  staff->addWidget(GridClaimStaff, 1);
  PageClaim->addTab(SheetClaimStaff, QStringLiteral("　スタッフ別クレーム集計　"));

  // The memo column bypasses PaintAnalyzeCell because it needs wrapping and insets;
  // StyleClaimMemoCell gives the print the same layout. Row 0 keeps the ordinary header style.
  GridClaimTotal->OnDrawCell = [this](QObject*, QPainter& canvas, int col, int row, const QRect& rect, TGridDrawState) {
    if (col == 3 && row > 0) {
      TCellParam cell;
      cell.Rect = rect;
      cell.Width = rect.width();
      cell.Height = rect.height();
      cell.Text = GridClaimTotal->Cells(col, row);
      cell.Font = GridClaimTotal->font();
      StyleClaimMemoCell(cell);
      canvas.save();
      canvas.setPen(Qt::black);
      DrawCellText(canvas, cell);
      canvas.restore();
      return;
    }
    PaintAnalyzeCell(canvas, rect, GridClaimTotal->Cells(col, row), ClaimTotalCellStyle(col, row),
                     GridClaimTotal->font());
  };
  GridClaimStaff->OnDrawCell = [this](QObject*, QPainter& canvas, int col, int row, const QRect& rect, TGridDrawState) {
    PaintAnalyzeCell(canvas, rect, GridClaimStaff->Cells(col, row), ClaimStaffCellStyle(col, row),
                     GridClaimStaff->font());
  };
  // Switching the memos changes the column count and the row heights, so the whole grid is
  // rebuilt, which also reads the claims again. The staff grid has no memos and is left alone.
  connect(CBoxShowMemo, &QCheckBox::clicked, this, [this] {
    if (!Creating()) LoadClaimTotal();
  });
}

TFormClaimAnalyze::~TFormClaimAnalyze() = default;

// ---- hooks ------------------------------------------------------------------------------------

void TFormClaimAnalyze::InitControls() {
  TFormCustomTransition::InitControls();
  // The claims live in PageClaim inside TotalArea, so the inherited page control is fixed on its
  // total sheet and its tabs are hidden.
  PageMain->tabBar()->hide();
  PageMain->setCurrentWidget(SheetTotal);
  PageClaim->setCurrentWidget(SheetClaimTotal);
  PanelVisitType->hide();
  // Counts only: no tax display (nothing stored for it, nothing loaded yet).
  Initializing = true;
  SetTaxType(0);
  Initializing = false;
}

void TFormClaimAnalyze::UpdateTitle() {
  TFormCustomTransition::UpdateTitle();
  SetTitle(QStringLiteral("クレーム") + Title());
}

void TFormClaimAnalyze::LoadTotalData() {
  LoadClaimTotal();
  LoadClaimStaff();
  TFormCustomTransition::LoadTotalData();
}

QString TFormClaimAnalyze::GetExportFileName() {
  return Title() + (PageClaim->currentWidget() == SheetClaimTotal ? QStringLiteral("-集計.csv")
                                                                 : QStringLiteral("-スタッフ別.csv"));
}

// Writes only the grid of the tab in front, by the same test that GetExportFileName uses for the
// suffix; the two must agree.
void TFormClaimAnalyze::ExportCSV(const QString& fileName) {
  TStringGrid* grid = PageClaim->currentWidget() == SheetClaimTotal ? GridClaimTotal : GridClaimStaff;
  if (ExportGridToCsv(grid, fileName) != 0) ShowCsvWriteError(fileName);
}

// Prints both grids in one run, whichever tab is in front. The memo column needs no switch here,
// since LoadClaimTotal leaves it out of the grid while the box is unchecked.
void TFormClaimAnalyze::PrintReport(TVesmarCustomPrintDlg* Sender, TVesmarPrintParam* Param) {
  TVesmarGridPrinter printer(&Sender->Printer().Printer());
  printer.ResetLayout();
  printer.Title = Title();
  printer.SetOrientation(Param->Orientation);
  printer.MarginRight = 0;
  printer.AddGrid(Title(), GridClaimTotal, [this](TStringGrid*, QPainter&, int col, int row, TCellParam& cell) {
    if (col == 3 && row > 0) {
      StyleClaimMemoCell(cell);
      while (cell.Text.endsWith(u'\n') || cell.Text.endsWith(u'\r')) cell.Text.chop(1);
      return;
    }
    StyleAnalyzePrintCell(ClaimTotalCellStyle(col, row), cell);
  });
  printer.AddGrid(QString(), GridClaimStaff, [this](TStringGrid*, QPainter&, int col, int row, TCellParam& cell) {
    StyleAnalyzePrintCell(ClaimStaffCellStyle(col, row), cell);
  });
  printer.AutoSize();
  if (Param->Preview)
    printer.Preview();
  else
    printer.Print();
}

// ---- the claim totals -------------------------------------------------------------------------

int TFormClaimAnalyze::MemoRowHeight(const QString& memo) const {
  // The result is a whole multiple of the default height. With a default of 20, a text 18 high
  // gives 20, and one 45 high gives ceil((45 + 8) / 20) = 3 rows, or 60. The 8 is the inset above
  // and below.
  const int rowHeight = GridClaimTotal->DefaultRowHeight();
  if (memo.isEmpty()) return rowHeight;
  const QFontMetrics fm(GridClaimTotal->font());
  QString text = memo;
  text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  // The text wraps at the column width less the inset on both sides, 300 - 8 = 292, so the column
  // width must be set before a height is worked out.
  const int width = std::max(1, GridClaimTotal->ColWidths(3) - 2 * kClaimMemoInset);
  const int height = fm.boundingRect(QRect(0, 0, width, 100000), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, text)
                         .height();
  if (height <= rowHeight) return rowHeight;
  return static_cast<int>(std::ceil((height + 8) / static_cast<double>(rowHeight))) * rowHeight;
}

void TFormClaimAnalyze::LoadClaimTotal() {
  // The kind rows are built first, then the claims are read and counted per row, and the total row
  // comes last. A claim whose ID matches no kind in the list enters neither a count nor the total.
  TStringGrid* g = GridClaimTotal;
  ClearAnalyzeGrid(g);
  const bool memos = CBoxShowMemo->isChecked();
  g->SetColCount(memos ? 4 : 3);
  g->SetFixedCols(1);
  g->SetDefaultColWidth(80);
  for (int c = 0; c < g->ColCount(); ++c) g->SetColWidths(c, 80);
  g->SetColWidths(1, 100);
  if (memos) g->SetColWidths(3, kClaimMemoColWidth);
  g->SetCells(0, 0, QStringLiteral("分類"));
  g->SetCells(1, 0, QStringLiteral("クレーム内容"));
  g->SetCells(2, 0, QStringLiteral("件数"));
  if (memos) g->SetCells(3, 0, QStringLiteral("備考"));

  const int kinds = ::ClaimList ? ::ClaimList->Count() : 0;
  // With no kinds, one row still stands below the header; it holds no object and gets "-" in place
  // of a count.
  g->SetRowCount(std::max(kinds + 1, 2));
  g->SetFixedRows(1);
  const TVesmarCategory* previous = nullptr;
  for (int i = 0; i < kinds; ++i) {
    TVesmarClaimItem* kind = ::ClaimList->GetItem(i);
    const int row = i + 1;
    // The category is written only where it differs from the preceding kind's; the blanks under it
    // make ClaimTotalCellStyle join the cells. Kinds of one category must stand next to each other
    // in the list, or its caption appears again.
    if (i == 0 || kind->Category() != previous)
      g->SetCells(0, row, kind->Category() ? kind->Category()->GetCaption() : QString());
    previous = kind->Category();
    g->SetCells(1, row, kind->GetCaption());
    g->SetObjects(0, row, kind);
  }

  GetDModuleTechAnalyze()->LoadClaims(StartShopID, EndShopID, TotalStartDate, TotalEndDate, FClaimList.get());

  int total = 0;
  for (int row = 1; row < g->RowCount(); ++row) {
    // Starts each row at the default height, so that rows made tall by memos do not stay tall once
    // the memos are switched off.
    g->SetRowHeights(row, g->DefaultRowHeight());
    const auto* kind = static_cast<const TVesmarClaimItem*>(g->Objects(0, row));
    if (!kind) {
      g->SetCells(2, row, QStringLiteral("-"));
      if (memos) g->SetCells(3, row, QStringLiteral("-"));
      continue;
    }
    int count = 0;
    QStringList lines;
    // Claims without a memo count too but add no line: three claims, two of them with memos, give
    // a count of 3 and two memos in the cell.
    for (const TVesmarClaimItem* claim : *FClaimList) {
      if (claim->ID() != kind->ID()) continue;
      ++count;
      if (!claim->Memo.isEmpty()) lines << claim->Memo;
    }
    total += count;
    g->SetCells(2, row, ClaimCount(count));
    if (!memos) continue;
    const QString memo = lines.join(QStringLiteral("\r\n"));
    g->SetCells(3, row, memo);
    g->SetRowHeights(row, MemoRowHeight(memo));
  }
  // Appended after the loop, which would otherwise take this row for one without a kind and write
  // "-" into it.
  const int totalRow = g->RowCount();
  g->SetRowCount(totalRow + 1);
  g->SetRowHeights(totalRow, g->DefaultRowHeight());
  g->SetCells(0, totalRow, QStringLiteral("合計"));
  g->SetCells(2, totalRow, ClaimCount(total));
  g->InvalidateGrid();
}

TAnalyzeCellStyle TFormClaimAnalyze::ClaimTotalCellStyle(int col, int row) const {
  if (row == 0) return {clGridHeaderLight, 1};
  const bool totalRow = row == GridClaimTotal->RowCount() - 1;
  switch (col) {
    case 0:
      // An empty category cell joins the cell above, so that a category reads as one block.
      return {clGridRowLabel, 0, totalRow, 0, GridClaimTotal->Cells(0, row).isEmpty() && !totalRow ? 2 : 0};
    case 1:
      return {kClaimKindShade, 0};
    case 2:
      return {clWhite, 2, totalRow};
    default:
      return {clWhite, 0};
  }
}

// ---- the claims by staff ------------------------------------------------------------------------

void TFormClaimAnalyze::LoadClaimStaff() {
  // Columns 0 and 1 hold the staff ID and name, and kind i stands in column 2 + i. Row 0 carries
  // the categories, row 1 the kinds, and staff member i stands in row 2 + i.
  TStringGrid* g = GridClaimStaff;
  ClearAnalyzeGrid(g);
  const int kinds = ::ClaimList ? ::ClaimList->Count() : 0;
  const int colCount = std::max(2 + kinds, 3);
  g->SetColCount(colCount);
  g->SetFixedCols(2);
  g->SetCells(0, 1, QStringLiteral("ID"));
  g->SetCells(1, 1, QStringLiteral("スタッフ名"));
  const TVesmarCategory* previous = nullptr;
  for (int i = 0; i < kinds; ++i) {
    TVesmarClaimItem* kind = ::ClaimList->GetItem(i);
    const int col = 2 + i;
    if (i == 0 || kind->Category() != previous) {
      g->SetCells(col, 0, kind->Category() ? kind->Category()->GetCaption() : QString());
      g->SetObjects(col, 0, kind->Category());
    }
    previous = kind->Category();
    g->SetCells(col, 1, kind->GetCaption());
    g->SetObjects(col, 1, kind);
  }

  // The staff rows: the shop's members, then those of other shops that claims are booked to.
  std::vector<TStaff*> staff;
  if (const TStaffList* list = Shop ? Shop->StaffList() : AllStaffList)
    for (TStaff* member : *list) staff.push_back(member);
  // Counts are gathered first because the query loop can still add staff; the row count is set
  // once the final number is known. Keys are indexes, not iterators, so they stay valid while the
  // vector grows.
  std::map<std::pair<size_t, int>, int> counts;  // (staff row, kind column) -> claims
  {
    TQuery& q = GetDModuleTechAnalyze()->QueryTool;
    TDataSetCloser closer(q);
    q.Close();
    // The database does the counting and returns one row per pair of staff member and kind.
    // BETWEEN includes both ends, so equal shop IDs select a single shop.
    q.SetSQLText(QStringLiteral(
        "SELECT C.LastStaffID, C.ClaimID, COUNT(C.SlipID) AS CNT FROM \"Slip_C.db\" C WHERE C.ShopID BETWEEN "
        ":STARTSHOPID AND :ENDSHOPID AND C.\"Date\" BETWEEN :START AND :END GROUP BY C.LastStaffID, C.ClaimID"));
    q.ParamByName(QStringLiteral("STARTSHOPID")).SetAsInteger(StartShopID);
    q.ParamByName(QStringLiteral("ENDSHOPID")).SetAsInteger(EndShopID);
    q.ParamByName(QStringLiteral("START")).SetAsDateTime(TotalStartDate);
    q.ParamByName(QStringLiteral("END")).SetAsDateTime(TotalEndDate);
    q.Open();
    for (; !q.Eof(); q.Next()) {
      const int staffID = q.FieldByName(QStringLiteral("LastStaffID")).AsInteger();
      const int claimID = q.FieldByName(QStringLiteral("ClaimID")).AsInteger();
      auto member = std::find_if(staff.begin(), staff.end(), [staffID](const TStaff* s) { return s->ID() == staffID; });
      if (member == staff.end()) {
        TStaff* other = AllStaffList ? AllStaffList->FindByID(staffID) : nullptr;
        // Staff found in neither list are skipped, as are kinds without a column below; such
        // claims show nowhere in this grid, not even in its sums.
        if (!other) continue;
        staff.push_back(other);
        // push_back may have moved the elements and invalidated the old iterator, so it is taken
        // anew.
        member = staff.end() - 1;
      }
      int col = -1;
      for (int c = 2; c < 2 + kinds && col < 0; ++c)
        if (static_cast<const TVesmarClaimItem*>(g->Objects(c, 1))->ID() == claimID) col = c;
      if (col < 0) continue;
      counts[{static_cast<size_t>(member - staff.begin()), col}] += q.FieldByName(QStringLiteral("CNT")).AsInteger();
    }
  }

  const int staffRows = static_cast<int>(staff.size());
  // Leaves at least one row under the two header rows, blank if there is no staff.
  g->SetRowCount(std::max(2 + staffRows, 3));
  g->SetFixedRows(2);
  for (int i = 0; i < staffRows; ++i) {
    g->SetCells(0, 2 + i, QString::number(staff[static_cast<size_t>(i)]->ID()));
    g->SetCells(1, 2 + i, staff[static_cast<size_t>(i)]->GetFullName());
    g->SetObjects(0, 2 + i, staff[static_cast<size_t>(i)]);
  }
  // Pairs without claims stay blank. The counts are written as plain digits, not through
  // ClaimCount, because the sums below read the cells back with toInt, which gives 0 for "1,234"
  // as it does for a blank.
  for (const auto& [key, count] : counts) g->SetCells(key.second, 2 + static_cast<int>(key.first), QString::number(count));

  g->SetDefaultColWidth(80);
  g->SetColWidths(0, 32);
  g->SetColWidths(1, 100);
  const QFontMetrics fm(g->font());
  for (int c = 2; c < colCount; ++c)
    g->SetColWidths(c, std::max(g->DefaultColWidth(), fm.horizontalAdvance(g->Cells(c, 1) + QStringLiteral("wwwww"))));
  const int totalRow = g->RowCount();
  g->SetRowCount(totalRow + 1);
  g->SetCells(1, totalRow, QStringLiteral("合計"));
  for (int c = 2; c < 2 + kinds; ++c) {
    int sum = 0;
    for (int r = 2; r < totalRow; ++r) sum += g->Cells(c, r).toInt();
    g->SetCells(c, totalRow, QString::number(sum));
  }
  g->InvalidateGrid();
}

// Kinds with the categories A, A, B fill row 0 as A, blank, B in columns 2 to 4, so column 3 joins
// column 2. Column 2 is left out of the test because its left neighbour is the staff name column.
TAnalyzeCellStyle TFormClaimAnalyze::ClaimStaffCellStyle(int col, int row) const {
  // An empty category cell joins the one on its left.
  if (row == 0) return {clGridHeaderLight, 0, false, col > 2 && GridClaimStaff->Cells(col, 0).isEmpty() ? 2 : 0, 0};
  if (row == 1) return {col < 2 ? clGridHeaderLight : kClaimKindShade, 1};
  const bool totalRow = row == GridClaimStaff->RowCount() - 1;
  if (col == 0) return {clGridRowLabel, 2};
  if (col == 1) return {clGridRowLabel, 0, totalRow};
  return {clWhite, 2, totalRow};
}

TFormClaimAnalyze* GetFormClaimAnalyze() {
  // Holds one page for repeated calls; the QPointer turns null if the page is destroyed, and the
  // next call then creates another.
  static QPointer<TFormClaimAnalyze> page;
  if (!page) page = CreateChildPage<TFormClaimAnalyze>();
  return page;
}
