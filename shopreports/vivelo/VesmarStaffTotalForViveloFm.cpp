/*
 * Lays out, paints and prints the staff grid for both Vivelo sheets, and computes the monthly
 * averages and allowances of the half-year pay score table. FillViveloStaffRows stores the staff
 * ID in the object slot of column 0, and the loaders place query results through it with
 * ViveloStaffRow. On the half-year page TermChanged keeps the chosen months apart and, when there
 * is a closing day, replaces StartDate and EndDate with the days to read. LoadData queries those
 * days in stages over one query object, so a result must be used up before the next statement is
 * opened.
 */
#include "shopreports/vivelo/VesmarStaffTotalForViveloFm.h"

#include "core/model/ShopClasses.h"
#include "core/settings/VesmarEnvironments.h"
#include "core/support/DModuleCustom.h"
#include "platform/db/DbQuery.h"
#include "platform/rtl/Formats.h"
#include "platform/rtl/SysUtils.h"
#include "reports/VesmarAnalyzeBaseTools.h"
#include "reports/VesmarOriginalSheet.h"
#include "salary/storage/VesmarSalaryDm.h"
#include "shopreports/vivelo/VesmarViveloPay.h"
#include "ui/controls/StringGrid.h"
#include "ui/controls/XvButton.h"
#include "ui/printing/CellPaint.h"
#include "ui/printing/VesmarPrintDlg.h"

#include <QFontMetrics>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QScopedValueRollback>
#include <QVBoxLayout>

#include <algorithm>
#include <vector>

namespace {

constexpr int kHalfYearMonths = 6;

QString MoneyText(Currency value) { return FormatCurr(QStringLiteral(",0"), value); }

void SetCell(TStringGrid* grid, int col, int row, const QString& text) { grid->SetCells(col, row, text); }

// Returns 0 without settings, which TermChanged takes as no shift.
int ClosingDay() { return Environment ? Environment->Salary.EndOfScoreTerm : 0; }

QString MonthTitleText(TDateTime date) { return FormatDateTime(QStringLiteral("yyyy\"年\"m\"月\""), date); }

// The cell's background and alignment: the heading row centred, the accent headings on
// their colour; the ID on the name colour, the name on the total-row colour; figures right.
void ViveloCellStyle(const TViveloGridStyle& style, int col, int row, TColor& background, int& alignment) {
  if (row == 0) {
    // Both ends of the accent range are included, so a style with equal ends marks one heading.
    background = col >= style.AccentFrom && col <= style.AccentTo ? clSheetAccent : clSheetTitle;
    alignment = 1;
  } else if (col == 0) {
    background = clSheetNameCol;
    alignment = 2;
  } else if (col == 1) {
    background = clSheetTotalRow;
    alignment = 0;
  } else {
    background = clWhite;
    alignment = 2;
  }
}

}  // namespace

// ---- shared by both Vivelo sheets ------------------------------------------------------------

void PaintViveloCell(const TStringGrid* grid, const TViveloGridStyle& style, QPainter& canvas, int col, int row,
                     const QRect& rect) {
  TColor background = clWhite;
  int alignment = 2;
  ViveloCellStyle(style, col, row, background, alignment);
  DrawSheetCell(canvas, rect, grid->Cells(col, row), background, alignment);
}

// Takes colour and alignment from the same function as PaintViveloCell, so paper and screen cannot
// drift apart.
void ViveloPrintColor(const TViveloGridStyle& style, int col, int row, TCellParam& param) {
  TColor background = clWhite;
  int alignment = 2;
  ViveloCellStyle(style, col, row, background, alignment);
  param.Color = background;
  param.HorzAlign = static_cast<unsigned char>(alignment);
}

QString ViveloPeriodText(TDateTime startDay, TDateTime endDay) {
  const QString format = QStringLiteral("yyyy\"年\"m\"月\"d\"日\"");
  return QStringLiteral("集計期間：") + FormatDateTime(format, startDay) + QStringLiteral("～") +
         FormatDateTime(format, endDay);
}

QString ViveloTitle(TDateTime startDate, TDateTime endDate) {
  return QStringLiteral("  ") + MonthTitleText(startDate) + QStringLiteral("～") + MonthTitleText(endDate) +
         QStringLiteral("の成績集計");
}

// Prints the grid with one footer line below it. The footer is measured here once, and the result
// serves both for the space announced to PrintGridReport and for the drawing itself.
void PrintViveloGrid(TVesmarCustomPrintDlg* Sender, TVesmarPrintParam* Param, const QString& title,
                     TStringGrid* grid, const TViveloGridStyle& style, const QString& footer) {
  // The page is laid out in screen pixels: the footer is measured and drawn in the grid's
  // font at its screen size.
  const QFont font = ScreenPixelFont(grid->font());
  const QFontMetrics metrics(font);
  const int lineHeight = metrics.height();
  // Half a line of space separates grid and footer: a line height of 16 gives a gap of 8 and a
  // footer block of 24.
  const int gap = lineHeight / 2;
  // The 8 extra pixels leave some room beyond the measured text.
  const int width = metrics.horizontalAdvance(footer) + 8;
  // The size passed last must match what the footer callback uses up, gap plus line height. Both
  // callbacks capture by value, so they hold their own copies of style, font and text.
  PrintGridReport(
      &Sender->Printer().Printer(), Param, title, grid,
      [style](TStringGrid*, QPainter&, int col, int row, TCellParam& param) { ViveloPrintColor(style, col, row, param); },
      [footer, font, gap, lineHeight, width](TGridParam*, QPainter& canvas, int& x, int& y) {
        // Save and restore keep the footer's font and pen from carrying over to whatever is
        // painted next.
        canvas.save();
        canvas.setFont(font);
        canvas.setPen(Qt::black);
        canvas.drawText(QRect(x, y + gap, width, lineHeight), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                        footer);
        canvas.restore();
        // y is a reference: moving it past the footer tells the caller where the used space ends.
        y += gap + lineHeight;
      },
      QSize(width, gap + lineHeight));
}

// Creates the grid and the memo label and hands them back through the reference parameters. Both
// are children of clientArea, which deletes them, so the callers must not.
void MakeViveloControls(QWidget* clientArea, TStringGrid*& grid, QLabel*& memo) {
  auto* layout = qobject_cast<QVBoxLayout*>(clientArea->layout());
  if (!layout) {
    layout = new QVBoxLayout(clientArea);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
  }
  grid = new TStringGrid(clientArea);
  grid->setObjectName(QStringLiteral("GridScore"));
  grid->SetDefaultRowHeight(18);
  // The grid draws no cells of its own; the page has to set OnDrawCell, as both constructors do
  // right after this call.
  grid->SetDefaultDrawing(false);
  grid->SetOptions(goFixedVertLine | goFixedHorzLine | goVertLine | goHorzLine | goRangeSelect | goColSizing |
                   goThumbTracking);
  // Repaints the whole grid after scrolling.
  grid->OnTopLeftChanged = [grid](QObject*) { grid->InvalidateGrid(); };
  // Stretch 1 gives the grid the spare height, while the label below keeps the height of its text.
  layout->addWidget(grid, 1);
  memo = new QLabel(clientArea);
  memo->setObjectName(QStringLiteral("LabelMemo"));
  memo->setContentsMargins(4, 2, 4, 2);
  layout->addWidget(memo, 0);
}

// Rebuilds the grid for the active staff and returns their IDs in row order, the first ID
// belonging to row 1. Figures and column widths of an earlier load are lost, so callers hide
// columns and fill cells afterwards.
QList<int> FillViveloStaffRows(TStringGrid* grid, TShop* shop, const QStringList& headings, int defaultWidth,
                               int nameWidth) {
  // Clears before resizing, because rows that survive would keep old figures, and an old ID in
  // column 0 would still be found by ViveloStaffRow. With an empty staff list row 1 is such a
  // survivor.
  for (int row = 0; row < grid->RowCount(); ++row)
    for (int col = 0; col < grid->ColCount(); ++col) {
      grid->SetCells(col, row, QString());
      grid->SetObjects(col, row, nullptr);
    }
  const int cols = static_cast<int>(headings.size());
  grid->SetColCount(cols);
  grid->SetFixedCols(1);
  grid->SetFixedRows(1);
  grid->SetDefaultColWidth(defaultWidth);
  // Set column by column to undo widths from earlier, such as the -1 of a hidden column.
  for (int col = 0; col < cols; ++col) grid->SetColWidths(col, defaultWidth);
  grid->SetColWidths(0, 32);
  grid->SetColWidths(1, nameWidth);
  for (int col = 0; col < cols; ++col) grid->SetCells(col, 0, headings[col]);

  QList<int> ids;
  // Without a shop the global list of active staff is used.
  const TStaffList* staffs = shop ? shop->ActiveStaffList() : ActiveStaffList;
  if (staffs)
    for (TNumberedObject* entry : *staffs) {
      auto* staff = static_cast<TStaff*>(entry);
      // Row 0 is the heading, so the fifth staff member goes to row 5 and the grid needs at least
      // six rows.
      const int row = static_cast<int>(ids.size()) + 1;
      if (row >= grid->RowCount()) grid->SetRowCount(row + 1);
      // The slot holds the number itself cast to a pointer, not an address, so it must never be
      // dereferenced or freed. An ID of 0 would look like an empty slot to ViveloStaffRow.
      grid->SetObjects(0, row, reinterpret_cast<void*>(static_cast<intptr_t>(staff->ID())));
      grid->SetCells(0, row, QString::number(staff->ID()));
      grid->SetCells(1, row, staff->GetFullName());
      ids << staff->ID();
    }
  // Drops rows left from a longer list, and keeps one empty row under the heading when there is no
  // staff.
  grid->SetRowCount(std::max(static_cast<int>(ids.size()) + 1, 2));
  return ids;
}

// Returns the staff member's row, or 0 when there is none. Row 0 is the heading and never a match,
// so callers can test the result as a condition.
int ViveloStaffRow(const TStringGrid* grid, int staffID) {
  for (int row = 1; row < grid->RowCount(); ++row) {
    void* object = grid->Objects(0, row);
    if (object && reinterpret_cast<intptr_t>(object) == staffID) return row;
  }
  return 0;
}

// Without settings the role counts as missing, so the pay columns stay hidden.
bool ViveloSalaryRole() { return Environment && Environment->HasRole(akSalary); }

// ---- the pay score table ----------------------------------------------------------------------

TFormStaffTotalForVivelo::TFormStaffTotalForVivelo(QWidget* parent) : TFormCustomTermAnalyze(parent) {
  setObjectName(QStringLiteral("FormStaffTotalForVivelo"));
  SetCaption(QStringLiteral("スタッフ給与成績表"));
  MakeViveloControls(ClientArea, GridScore, LabelMemo);
  GridScore->OnDrawCell = [this](QObject*, QPainter& canvas, int col, int row, const QRect& rect, TGridDrawState) {
    GridScoreDrawCell(canvas, col, row, rect);
  };
}

void TFormStaffTotalForVivelo::InitControls() {
  SetTermMode(3);
  TFormCustomTermAnalyze::InitControls();
  // Blocks LoadData until the function ends, so the term and the captions are complete before any
  // figures are read.
  const QScopedValueRollback<bool> initializing(Initializing, true);
  // The base shows the shop selector on a PC with the all-shops role only.
  SetTaxType(Environment ? Environment->TaxType : 0);
  StartDate = ViveloDefaultHalfYearStart(Date());
  EndDate = ViveloTermEnd(StartDate, kHalfYearMonths);
  // ButtonHalfYearClick multiplies by the same Tag whose sign chooses the caption here.
  for (TXvButton* button : {ButtonPrevYear, ButtonNextYear}) {
    button->SetCaption(button->Tag < 0 ? QStringLiteral("半年戻る") : QStringLiteral("半年進む"));
    button->OnClick = [this](QObject* sender) { ButtonHalfYearClick(sender); };
  }
  MemoText.clear();
  LabelMemo->clear();
}

void TFormStaffTotalForVivelo::TermChanged() {
  // A side that still holds the days this page set keeps its chosen month; a side set anew
  // names its month. The read days always come from the chosen months.
  if (StartDate != FShiftedStart) FChosenStart = StartOfTheMonth(StartDate);
  // Each end is compared on its own, so changing just the end month leaves the chosen start month
  // alone.
  if (EndDate != FShiftedEnd) FChosenEnd = StartOfTheMonth(EndDate);
  if (ClosingDay() > 0) {
    // Shifts from the chosen months, not from the current StartDate and EndDate, so repeated calls
    // give the same days instead of shifting again.
    ViveloScoreDays(FChosenStart, FChosenEnd, ClosingDay(), StartDate, EndDate);
    FShiftedStart = StartDate;
    FShiftedEnd = EndDate;
  } else {
    // -1 stands for no shifted day, so the next call takes both months from the dates again.
    FShiftedStart = FShiftedEnd = -1;
  }
  // The base comes last so that it already works with the final days.
  TFormCustomTermAnalyze::TermChanged();
}

void TFormStaffTotalForVivelo::ShopChanged() {
  TFormCustomTermAnalyze::ShopChanged();
  RunLoadData();
}

void TFormStaffTotalForVivelo::UpdateTitle() { SetTitle(ViveloTitle(StartDate, EndDate)); }

void TFormStaffTotalForVivelo::ButtonHalfYearClick(QObject* Sender) {
  auto* button = qobject_cast<TXvButton*>(Sender);
  const int months = (button ? button->Tag : 0) * kHalfYearMonths;
  // Counts from the chosen months, because StartDate and EndDate may hold shifted days that lie in
  // other months. April to September with Tag 1 becomes October to March.
  const TDateTime start = IncMonth(FChosenStart, months);
  const TDateTime end = IncMonth(FChosenEnd, months);
  SetMonthRange(YearOf(start), MonthOf(start), YearOf(end), MonthOf(end));
}

void TFormStaffTotalForVivelo::LoadData() {
  if (Initializing) return;
  TAnalyzeWaitCursor cursor;
  TFormCustomTermAnalyze::LoadData();
  // The divisor of every monthly average below.
  const int months = ViveloMonthCount(StartDate, EndDate);
  const bool salary = ViveloSalaryRole();

  // The position in this array is the column number, so the order has to match the column
  // constants.
  static const char* const headings[colCount] = {
      "",         "名前",     "技術実績",   "店販実績",   "平均技術実績", "平均店舗売上", "平均紹介客数", "平均スタッフ数",
      "平均生産性", "役割達成度", "役割給", "役職給", "役割達成給", "売上実績給", "生産性手当", "紹介客手当"};
  QStringList texts;
  for (const char* h : headings) texts << QString::fromUtf8(h);
  TStringGrid* grid = GridScore;
  const QList<int> staffIDs = FillViveloStaffRows(grid, Shop, texts, 88, 100);
  if (!salary)
    for (int col = colAvgStaff; col <= colIntroductionPay; ++col) grid->SetColWidths(col, -1);
  // The two role level columns are hidden with the salary role as well; their cells get just a
  // dash further down.
  grid->SetColWidths(colRoleLevel, -1);
  grid->SetColWidths(colRoleLevelPay, -1);

  // These are the days the statements read, after any shift to the closing day.
  MemoText = ViveloPeriodText(StartDate, EndDate);
  LabelMemo->setText(MemoText);

  TQuery& q = GetDModuleSalary()->QueryScore;
  TDataSetCloser closer(q);
  // Closes the previous result before setting the new statement, then binds the range. SHOPID
  // occurs in only some of the statements, hence the lookup before it is set.
  const auto open = [&](const QString& sql) {
    q.Close();
    q.SetSQLText(sql);
    SetSheetRangeParams(q, StartShopID, EndShopID, StartDate, EndDate);
    if (TParam* p = q.Params().FindParam(QStringLiteral("SHOPID"))) p->SetAsInteger(Shop ? Shop->ID() : 0);
    q.Open();
  };

  // The shop's figures need one shop; with all shops they stay empty.
  Currency shopTotal;
  double staffCount = 0;
  Currency productivity;
  if (Shop) {
    open(QStringLiteral("SELECT SUM(R.TotalSalesWithoutTax) AS TotalSales FROM \"Slip_R.db\" R "
                        "WHERE (R.ShopID = :SHOPID) AND (R.\"Date\" BETWEEN :START AND :END)"));
    // A sum without GROUP BY yields exactly one row, so the field is read without testing for the
    // end.
    shopTotal = q.FieldByName(QStringLiteral("TotalSales")).AsCurrency();
    open(QStringLiteral("SELECT AVG(V.Count_Staff) AS StaffCnt FROM \"D_Visit.db\" V "
                        "INNER JOIN \"Shop.db\" S ON (V.ShopID = S.ShopID) AND (V.VisitTypeID = S.PrimaryVisitTypeID) "
                        "WHERE (V.ShopID = :SHOPID) AND (V.\"Date\" BETWEEN :START AND :END)"));
    // Rounds to one decimal, the precision the cell shows, so the productivity is based on the
    // visible staff count: 4.26 becomes 42.6, then 43, then 4.3.
    staffCount = static_cast<double>(Round(q.FieldByName(QStringLiteral("StaffCnt")).AsFloat() * 10)) / 10;
    // The test avoids dividing by zero when no staff count was found. Sales of 6,000,000 over 6
    // months with 4.0 staff give 250,000.
    if (staffCount > 0) productivity = RoundCurrencyToYen(shopTotal / months / staffCount);
  }

  // The statements read the staff of the rows only (the IDs are the program's numbers).
  if (staffIDs.isEmpty()) return;
  // Only the ID condition is built here; the statement below adds it after its own AND.
  const QString onRows = SheetIDCondition(QStringLiteral("S.StaffID"), staffIDs);

  // The shares of every shop, technique apart from everything else: every kind that is no
  // technique adds to the retail sales.
  struct TShares {
    // The flags record that a row was read at all, so a sum of zero is shown as 0 while a missing
    // kind leaves its cells empty.
    bool Tech = false, Retail = false;
    Currency TechSales, RetailSales;
  };
  // One staff member can come back in several rows, one per ItemType, so the sums are gathered
  // here before averages and pays are worked out.
  std::vector<std::pair<int, TShares>> shares;
  open(QStringLiteral("SELECT S.StaffID, S.ItemType, SUM(S.StaffSales) AS Sales FROM \"Slip_MS.db\" S "
                      "WHERE (S.\"Date\" BETWEEN :START AND :END) AND ") +
       onRows + QStringLiteral(" GROUP BY S.StaffID, S.ItemType"));
  for (; !q.Eof(); q.Next()) {
    const int staffID = q.FieldByName(QStringLiteral("StaffID")).AsInteger();
    auto it = std::find_if(shares.begin(), shares.end(), [&](const auto& e) { return e.first == staffID; });
    if (it == shares.end()) it = shares.insert(shares.end(), {staffID, TShares{}});
    const Currency sales = q.FieldByName(QStringLiteral("Sales")).AsCurrency();
    // Null is tested first, so a share without an ItemType is added to retail and never compared
    // with 0.
    if (!q.FieldByName(QStringLiteral("ItemType")).IsNull() && q.FieldByName(QStringLiteral("ItemType")).AsInteger() == 0) {
      it->second.Tech = true;
      it->second.TechSales += sales;
    } else {
      it->second.Retail = true;
      it->second.RetailSales += sales;
    }
  }
  // Only staff with at least one share in the period are visited. The others keep empty cells
  // here, also for the shop figures and the role and position pay.
  for (const auto& [staffID, share] : shares) {
    const int row = ViveloStaffRow(grid, staffID);
    if (row == 0) continue;
    if (share.Tech) {
      const Currency sales = share.TechSales;
      // The sales pay depends on the monthly average, not on the sum: 3,000,000 over 6 months
      // passes 500,000 to ViveloSalesPay.
      const Currency average = sales / months;
      SetCell(grid, colTechSales, row, MoneyText(sales));
      SetCell(grid, colAvgTech, row, MoneyText(average));
      if (salary) SetCell(grid, colSalesPay, row, MoneyText(ViveloSalesPay(average)));
    }
    if (share.Retail) SetCell(grid, colItemSales, row, MoneyText(share.RetailSales));
    if (Shop) SetCell(grid, colAvgShop, row, MoneyText(shopTotal / months));
    // Everything below belongs to hidden columns when the role is missing, so those cells are left
    // empty.
    if (!salary) continue;
    if (Shop) {
      SetCell(grid, colAvgStaff, row, FormatFloat(QStringLiteral(",0.0"), staffCount));
      SetCell(grid, colProductivity, row, MoneyText(productivity));
      // The allowance follows from the shop's productivity, so all visited rows get the same
      // amount.
      SetCell(grid, colProductivityPay, row, MoneyText(ViveloProductivityAllowance(productivity)));
    }
    SetCell(grid, colRoleLevel, row, QStringLiteral("-"));
    SetCell(grid, colRolePay, row, MoneyText(ViveloRolePay(staffID)));
    SetCell(grid, colPositionPay, row, MoneyText(ViveloPositionPay(staffID)));
    SetCell(grid, colRoleLevelPay, row, QStringLiteral("-"));
  }

  // Introduced slips of every shop, claims among them.
  open(QStringLiteral("SELECT R.IntroducedStaffID, COUNT(R.SlipID) AS CNT FROM \"Slip_R.db\" R "
                      "WHERE (R.\"Date\" BETWEEN :START AND :END) AND ") +
       SheetIDCondition(QStringLiteral("R.IntroducedStaffID"), staffIDs) + QStringLiteral(" GROUP BY R.IntroducedStaffID"));
  for (; !q.Eof(); q.Next()) {
    // Uses the introducing staff member's ID, so this stage also reaches rows that the shares
    // above left empty.
    const int row = ViveloStaffRow(grid, q.FieldByName(QStringLiteral("IntroducedStaffID")).AsInteger());
    if (row == 0) continue;
    // The average is turned into text first and the allowance is computed from that text, so both
    // agree: 7 slips over 6 months give 1.166..., shown as 1.2, and 1.2 is what
    // ViveloIntroductionAllowance gets.
    const QString average =
        FormatFloat(QStringLiteral("0.0"), static_cast<double>(q.FieldByName(QStringLiteral("CNT")).AsInteger()) / months);
    SetCell(grid, colAvgIntroduced, row, average);
    if (salary) SetCell(grid, colIntroductionPay, row, MoneyText(ViveloIntroductionAllowance(StrToFloatLoose(average))));
  }
}

void TFormStaffTotalForVivelo::PrintReport(TVesmarCustomPrintDlg* Sender, TVesmarPrintParam* Param) {
  TFormCustomTermAnalyze::PrintReport(Sender, Param);
  // The accent range is given again in GridScoreDrawCell; change both together or print and screen
  // will differ.
  PrintViveloGrid(Sender, Param, Title(), GridScore, {colAvgStaff, colIntroductionPay}, MemoText);
}

void TFormStaffTotalForVivelo::ExportCSV(const QString& fileName) { ExportGridFile(GridScore, fileName); }

void TFormStaffTotalForVivelo::GridScoreDrawCell(QPainter& canvas, int col, int row, const QRect& rect) {
  PaintViveloCell(GridScore, {colAvgStaff, colIntroductionPay}, canvas, col, row, rect);
}

TFormStaffTotalForVivelo* GetFormStaffTotalForVivelo() {
  static QPointer<TFormStaffTotalForVivelo> page;
  // Builds the page on first use, and again after it was destroyed, since the QPointer is null
  // then.
  if (!page) page = CreateChildPage<TFormStaffTotalForVivelo>();
  return page;
}
