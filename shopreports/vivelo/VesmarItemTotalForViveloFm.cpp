/*
 * Sums the retail shares of a shop's staff over a four-month term and derives a retail pay from
 * them. LoadData lays out the staff rows, runs four grouped queries that fill one column apiece,
 * and then reads the amounts back from the cell texts to compute the pay, so that order must stay.
 * The days queried go into ReadStart and ReadEnd, which leaves StartDate and EndDate as the chosen
 * term for the title and the buttons. Grid layout, row lookup, painting and printing come from the
 * helpers shared with the pay score table.
 */
#include "shopreports/vivelo/VesmarItemTotalForViveloFm.h"

#include "core/settings/VesmarEnvironments.h"
#include "core/support/DModuleCustom.h"
#include "platform/db/DbQuery.h"
#include "platform/rtl/Formats.h"
#include "reports/VesmarAnalyzeBaseTools.h"
#include "reports/VesmarOriginalSheet.h"
#include "salary/storage/VesmarSalaryDm.h"
#include "shopreports/vivelo/VesmarStaffTotalForViveloFm.h"
#include "shopreports/vivelo/VesmarViveloPay.h"
#include "ui/controls/StringGrid.h"
#include "ui/controls/XvButton.h"
#include "ui/forms/FormUtility.h"

#include <QLabel>
#include <QPointer>
#include <QScopedValueRollback>

namespace {

constexpr int kTermMonths = 4;
constexpr int kNoSpecialItem = 9999;  // the special item when the setting names none

// The accent range starts and ends at the same column, so a single heading, the retail pay, gets
// the accent colour.
const TViveloGridStyle kItemTotalStyle{TFormItemTotalForVivelo::colRetailPay, TFormItemTotalForVivelo::colRetailPay};

}  // namespace

TFormItemTotalForVivelo::TFormItemTotalForVivelo(QWidget* parent) : TFormCustomTermAnalyze(parent) {
  setObjectName(QStringLiteral("FormItemTotalForVivelo"));
  SetCaption(QStringLiteral("スタッフ給与成績表"));
  MakeViveloControls(ClientArea, GridScore, LabelMemo);
  GridScore->OnDrawCell = [this](QObject*, QPainter& canvas, int col, int row, const QRect& rect, TGridDrawState) {
    GridScoreDrawCell(canvas, col, row, rect);
  };
}

void TFormItemTotalForVivelo::InitControls() {
  SetTermMode(3);
  TFormCustomTermAnalyze::InitControls();
  // Stays true to the end of the function, so a LoadData reached from the setters below returns at
  // once. The rollback then restores the earlier value.
  const QScopedValueRollback<bool> initializing(Initializing, true);
  SetTaxType(Environment ? Environment->TaxType : 0);
  StartDate = ViveloDefaultFourMonthStart(Date());
  EndDate = ViveloTermEnd(StartDate, kTermMonths);
  // The sign of Tag picks the caption here, and ButtonFourMonthsClick multiplies by the same Tag,
  // so text and direction agree.
  for (TXvButton* button : {ButtonPrevYear, ButtonNextYear}) {
    button->SetCaption(button->Tag < 0 ? QStringLiteral("4ヶ月戻る") : QStringLiteral("4ヶ月進む"));
    button->OnClick = [this](QObject* sender) { ButtonFourMonthsClick(sender); };
  }
  MemoText.clear();
  LabelMemo->clear();
}

void TFormItemTotalForVivelo::ShopChanged() {
  TFormCustomTermAnalyze::ShopChanged();
  RunLoadData();
}

void TFormItemTotalForVivelo::UpdateTitle() { SetTitle(ViveloTitle(StartDate, EndDate)); }

void TFormItemTotalForVivelo::ButtonFourMonthsClick(QObject* Sender) {
  auto* button = qobject_cast<TXvButton*>(Sender);
  // Tag -1 gives -4 months. A sender that is no button gives 0, which sets the current range
  // again.
  const int months = (button ? button->Tag : 0) * kTermMonths;
  // Both ends move by the same number of months from the first of their month, so the term keeps
  // its length: April to July with Tag 1 becomes August to November.
  const TDateTime start = IncMonth(StartOfTheMonth(StartDate), months);
  const TDateTime end = IncMonth(StartOfTheMonth(EndDate), months);
  SetMonthRange(YearOf(start), MonthOf(start), YearOf(end), MonthOf(end));
}

void TFormItemTotalForVivelo::LoadData() {
  if (Initializing) return;
  const TSalaryForViveloEnv settings = Environment ? Environment->SalaryForVivelo : TSalaryForViveloEnv{};
  const QString special = settings.SpecialItems.trimmed();
  // The same list serves the general column and both special columns of one load, so they split
  // the sales by the same IDs.
  SpecialItemIDs = special.isEmpty() ? QList<int>{kNoSpecialItem} : SheetIDList(special);
  TAnalyzeWaitCursor cursor;
  TFormCustomTermAnalyze::LoadData();
  const bool salary = ViveloSalaryRole();

  static const char* const headings[colCount] = {"",       "名前", "店販実績", "一般商品売上", "特別商品売上(定価)",
                                                 "特別商品売上(値引)", "店販実績給"};
  QStringList texts;
  for (const char* h : headings) texts << QString::fromUtf8(h);
  TStringGrid* grid = GridScore;
  FillViveloStaffRows(grid, Shop, texts, 120, 120);
  // Has to follow FillViveloStaffRows, which sets every column width anew.
  if (!salary) grid->SetColWidths(colRetailPay, -1);

  ViveloScoreDays(StartDate, EndDate, Environment ? Environment->Salary.EndOfScoreTerm : 0, ReadStart, ReadEnd);
  MemoText = ViveloPeriodText(ReadStart, ReadEnd);
  LabelMemo->setText(MemoText);

  // The pay score table uses this query object too, so nothing may rely on a statement left in it.
  TQuery& q = GetDModuleSalary()->QueryScore;
  TDataSetCloser closer(q);
  // Runs one sum per staff member and writes it into the given column. A staff member outside the
  // grid gets row 0 and is passed over, and one without matching sales keeps an empty cell rather
  // than a 0.
  const auto fill = [&](int col, const QString& join, const QString& condition) {
    q.Close();
    q.SetSQLText(QStringLiteral("SELECT S.StaffID, SUM(S.StaffSales) AS Sales FROM \"Slip_MS.db\" S ") + join +
                 QStringLiteral(" WHERE (S.ItemType = 1) AND (S.\"Date\" BETWEEN :START AND :END)") + condition +
                 QStringLiteral(" GROUP BY S.StaffID"));
    // The statement has no shop condition, only the days, so sales made in other shops count for
    // the staff member as well.
    SetSheetRangeParams(q, 0, 9999, ReadStart, ReadEnd);
    q.Open();
    for (; !q.Eof(); q.Next())
      if (const int row = ViveloStaffRow(grid, q.FieldByName(QStringLiteral("StaffID")).AsInteger()))
        grid->SetCells(col, row, FormatCurr(QStringLiteral(",0"), q.FieldByName(QStringLiteral("Sales")).AsCurrency()));
  };
  // The discount is a column of the retail line, so only the two special columns need this join.
  // The three keys tie a share to its line.
  const QString lines = QStringLiteral(
      "INNER JOIN \"Slip_I.db\" I ON (S.ShopID = I.ShopID) AND (S.SlipID = I.SlipID) AND (S.\"No\" = I.\"No\")");
  fill(colItemSales, QString(), QString());
  fill(colGeneral, QString(), QStringLiteral(" AND ") + SheetIDCondition(QStringLiteral("S.MenuID"), SpecialItemIDs, true));
  fill(colSpecial, lines,
       QStringLiteral(" AND ") + SheetIDCondition(QStringLiteral("S.MenuID"), SpecialItemIDs) +
           QStringLiteral(" AND (I.Off <= 0)"));
  // Off > 0 here and Off <= 0 above exclude each other, so no line counts in both special columns.
  fill(colSpecialOff, lines,
       QStringLiteral(" AND ") + SheetIDCondition(QStringLiteral("S.MenuID"), SpecialItemIDs) +
           QStringLiteral(" AND (I.Off > 0)"));

  if (!salary) return;
  for (int row = 1; row < grid->RowCount(); ++row) {
    // With no staff the grid still has one empty row, which carries no ID and gets no pay.
    if (!grid->Objects(0, row)) continue;
    // The amounts are read from the formatted cells, so the pay rests on the whole figures the
    // user sees. A change to the ",0" format in fill affects this calculation too.
    const Currency pay = ViveloRetailPay(StrToIntLoose(grid->Cells(colGeneral, row)),
                                         StrToIntLoose(grid->Cells(colSpecial, row)),
                                         StrToIntLoose(grid->Cells(colSpecialOff, row)), settings.RateOfNormalItem,
                                         settings.RateOfSpecialItem, settings.RateOfSpecialItemWithOff);
    grid->SetCells(colRetailPay, row, FormatCurr(QStringLiteral(",0"), pay));
  }
}

void TFormItemTotalForVivelo::PrintReport(TVesmarCustomPrintDlg* Sender, TVesmarPrintParam* Param) {
  TFormCustomTermAnalyze::PrintReport(Sender, Param);
  PrintViveloGrid(Sender, Param, Title(), GridScore, kItemTotalStyle, MemoText);
}

void TFormItemTotalForVivelo::ExportCSV(const QString& fileName) { ExportGridFile(GridScore, fileName); }

void TFormItemTotalForVivelo::GridScoreDrawCell(QPainter& canvas, int col, int row, const QRect& rect) {
  PaintViveloCell(GridScore, kItemTotalStyle, canvas, col, row, rect);
}

TFormItemTotalForVivelo* GetFormItemTotalForVivelo() {
  static QPointer<TFormItemTotalForVivelo> page;
  // The QPointer turns null when the page is destroyed, so the next call builds a new page instead
  // of returning a dangling pointer.
  if (!page) page = CreateChildPage<TFormItemTotalForVivelo>();
  return page;
}
