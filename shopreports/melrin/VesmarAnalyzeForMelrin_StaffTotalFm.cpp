/*
 * Shows one result set of staff figures in a grid and takes the printout and the CSV file from
 * that same grid. LoadData is the central path: BuildStaffTotals fills CDSStaff_Melrin in the
 * shared data module, the basis line is written from the return-rate values read back from that
 * module, ConvertTaxDisplay edits the rows in place, and the grid is filled last. That order
 * matters, because the grid takes whatever the result set holds at that moment.
 */
#include "shopreports/melrin/VesmarAnalyzeForMelrin_StaffTotalFm.h"

#include "core/model/MenuClasses.h"
#include "core/model/TaxRules.h"
#include "core/settings/VesmarEnvironments.h"
#include "reports/VesmarAnalyzeBaseTools.h"
#include "reports/VesmarOriginalSheet.h"
#include "shopreports/original/VesmarOriginalDm.h"
#include "ui/controls/BasisLine.h"
#include "ui/controls/ColumnFit.h"
#include "ui/controls/StringGrid.h"
#include "ui/printing/VesmarPrintDlg.h"

#include <QFontMetrics>
#include <QPointer>
#include <QTabWidget>

#include <algorithm>

namespace {

constexpr int kMelrinColWidth = 52;

}  // namespace

TFormStaffTotal_Melrin::TFormStaffTotal_Melrin(QWidget* parent) : TFormCustomTermAnalyze(parent) {
  setObjectName(QStringLiteral("FormStaffTotal_Melrin"));
  SetCaption(QStringLiteral("スタッフ集計表"));
  PageMain = MakeSheetPageControl(ClientArea);
  SheetStaffTotal = AddSheetTab(PageMain, "SheetStaffTotal", QStringLiteral("スタッフ別成績集計"));
  GridData = MakeSheetGrid(SheetStaffTotal, "GridData");
  LabelBasis = MakeBasisLine(SheetStaffTotal);
  SheetStaffTotal->layout()->addWidget(LabelBasis);
  GridData->OnDrawCell = [this](QObject*, QPainter& canvas, int col, int row, const QRect& rect, TGridDrawState) {
    GridDataDrawCell(canvas, col, row, rect);
  };
  // Scrolling repaints the whole grid, not just the newly exposed cells.
  GridData->OnTopLeftChanged = [this](QObject*) { GridData->InvalidateGrid(); };
  AttachSheetMouseSelection(GridData);
}

// The base's free range of days, shop selector and tax display.
void TFormStaffTotal_Melrin::InitControls() { TFormCustomTermAnalyze::InitControls(); }

// The base's load runs even while the page is being initialised; only the build and everything
// after it are held back until Initializing is false.
void TFormStaffTotal_Melrin::LoadData() {
  TFormCustomTermAnalyze::LoadData();
  if (Initializing) return;
  TAnalyzeWaitCursor cursor;
  TDModuleOriginal* dm = GetDModuleOriginal();
  dm->BuildStaffTotals(StartShopID, EndShopID, StartDate, EndDate);
  SetBasisLine(LabelBasis, BasisText(dm->StaffReturnYear(), dm->StaffReturnMonth(), dm->StaffReturnCustomers()));
  // Each load rebuilds the rows first, so the conversion starts from amounts in PeriodTaxType. Run
  // a second time on the same rows, it would apply the rate twice.
  ConvertTaxDisplay();
  FillSheetGrid(dm->CDSStaff_Melrin, GridData, kMelrinColWidth);
  const QFontMetrics metrics(GridData->font());
  // As wide as the title and as the widest figure (an amount is drawn right-aligned: a cut
  // would take its first digits).
  for (int col = 2; col < GridData->ColCount(); ++col)
    FitColumnToTexts(GridData, col,
                     std::max(kMelrinColWidth, metrics.horizontalAdvance(GridData->Cells(col, 0) + QStringLiteral("WW"))));
}

QString TFormStaffTotal_Melrin::BasisText(int returnYear, int returnMonth, int returnCustomers) {
  const TSalaryEnv& salary = Environment->Salary;
  QString visitType;
  // A setting of 0 or less leaves the clause empty, so the sentence speaks of all visits. A type
  // that is not in the list is shown by its number.
  if (salary.VisitTypeOfReturnRate > 0) {
    const TNumberedObject* type = VisitTypeList ? VisitTypeList->FindByID(salary.VisitTypeOfReturnRate) : nullptr;
    visitType = QStringLiteral("来店種別「%1」の").arg(type ? type->GetCaption() : QString::number(salary.VisitTypeOfReturnRate));
  }
  QString text = QStringLiteral(
      "総客数・指名客数は技術のある来店（クレーム来店を除く）、技術売上はクレーム来店を含む売上で、いずれも伝票の主担当の集計"
      "です。　店販売上・店販客数はスタッフの店販アプローチ（勧めた商品）の売上と伝票数で、総売上は技術売上とその合計です。");
  // With 3 months back, January 2024, no visit type and 90 days, this reads
  // "期間の終わりの3か月前、2024年1月の来店客（全店）のうち90日以内に再来した割合です". The full stop is left off because the next
  // line ends the sentence in one of two ways.
  text += QStringLiteral("　新規再来率・再来固定率・固定再来率は、期間の終わりの%1か月前、%2年%3月の%4来店客（全店）のうち"
                         "%5日以内に再来した割合です")
              .arg(salary.DecMonthsForReturnRate)
              .arg(returnYear)
              .arg(returnMonth)
              .arg(visitType)
              .arg(salary.DaysOfReturnRate);
  text += returnCustomers > 0 ? QStringLiteral("。") : QStringLiteral("（この月の来店客がいないため、どれも 0.0% です）。");
  return text;
}

void TFormStaffTotal_Melrin::ConvertTaxDisplay() {
  // TaxType 0 means that no display is chosen, so the amounts stay as built.
  if (TaxType == 0 || TaxType == PeriodTaxType) return;
  TMemDataSet& cds = GetDModuleOriginal()->CDSStaff_Melrin;
  static const char* const money[] = {"技術売上", "店販売上", "技術客単価", "総客単価", "指名売上", "総売上"};
  for (cds.First(); !cds.Eof(); cds.Next()) {
    cds.Edit();
    for (const char* name : money) {
      // An empty amount stays empty; converting it would write a figure into a cell that had none.
      TField& field = cds.FieldByName(QString::fromUtf8(name));
      if (!field.IsNull())
        field.SetAsCurrency(PriceForTaxMode(PeriodTaxType, TaxType, field.AsCurrency(), PeriodTaxRate));
    }
    PostResultRow(cds);
  }
  cds.First();
}

void TFormStaffTotal_Melrin::ShopChanged() {
  TFormCustomTermAnalyze::ShopChanged();
  RunLoadData();
}

void TFormStaffTotal_Melrin::PrintReport(TVesmarCustomPrintDlg* Sender, TVesmarPrintParam* Param) {
  PrintGridReport(&Sender->Printer().Printer(), Param, Title(), GridData, TermSheetPrintColor);
}

void TFormStaffTotal_Melrin::ExportCSV(const QString& fileName) { ExportGridFile(GridData, fileName); }

void TFormStaffTotal_Melrin::GridDataDrawCell(QPainter& canvas, int col, int row, const QRect& rect) {
  PaintTermSheetCell(GridData, canvas, col, row, rect);
}

TFormStaffTotal_Melrin* GetFormStaffTotal_Melrin() {
  // QPointer turns null when the page is destroyed, so the next call makes a new page instead of
  // returning a dangling pointer.
  static QPointer<TFormStaffTotal_Melrin> page;
  if (!page) page = CreateChildPage<TFormStaffTotal_Melrin>();
  return page;
}
