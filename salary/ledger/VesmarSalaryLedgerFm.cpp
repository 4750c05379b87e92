#include "salary/ledger/VesmarSalaryLedgerFm.h"

#include "core/model/ShopClasses.h"
#include "platform/rtl/Formats.h"
#include "reports/VesmarAnalyzeBaseTools.h"
#include "reports/VesmarAnalyzeGridCells.h"
#include "reports/VesmarCustomTermAnalyzeFm.h"
#include "salary/storage/VesmarSalaryDm.h"
#include "ui/controls/StringGrid.h"
#include "ui/forms/FormUtility.h"
#include "ui/printing/CellPaint.h"
#include "ui/printing/VesmarPrintDlg.h"

#include <QComboBox>
#include <QPointer>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdint>

namespace {

// The grid row's object is the RowID of its total row (0: no row).
void* LedgerRowKey(int32_t rowID) { return reinterpret_cast<void*>(static_cast<std::intptr_t>(rowID)); }

QString LedgerYen(Currency amount) { return FormatCurr(QStringLiteral(",0"), amount); }

}  // namespace

Currency ParseLedgerAmount(const QString& text) {
  QString digits = text;
  digits.remove(u',').remove(u'\u00A5').remove(u'\uFFE5');
  bool ok = false;
  const qlonglong yen = digits.toLongLong(&ok);
  // A whole number of yen that a fixed-point amount cannot hold counts as none either.
  if (!ok || yen > INT64_MAX / 10000 || yen < INT64_MIN / 10000) return Currency();
  return Currency(static_cast<long long>(yen));
}

TFormSalaryLedger::TFormSalaryLedger(QWidget* parent)
    : TFormCustomTransition(parent), FLedger(std::make_unique<TVesmarSalaryLedger>()) {
  setObjectName(QStringLiteral("FormSalaryLedger"));
  SetCaption(QStringLiteral("給与台帳"));

  PageSalaryLedger = new QTabWidget(TransitionArea);
  PageSalaryLedger->setObjectName(QStringLiteral("PageSalaryLedger"));
  SheetStaffSalaryLedger = new QWidget;
  SheetStaffSalaryLedger->setObjectName(QStringLiteral("SheetStaffSalaryLedger"));
  PageSalaryLedger->addTab(SheetStaffSalaryLedger, QStringLiteral("スタッフ別"));
  // Its one sheet is no tab to choose: the bar shows only with a second one.
  PageSalaryLedger->setTabBarAutoHide(true);
  GridData = MakeAnalyzeGrid(SheetStaffSalaryLedger, "GridData", false);
  GridData->SetFixedCols(0);
  GridData->OnDrawCell = [this](QObject*, QPainter& canvas, int col, int row, const QRect& rect, TGridDrawState) {
    GridDataDrawCell(canvas, col, row, rect);
  };
  GridData->OnTopLeftChanged = [this](QObject*) { GridDataTopLeftChanged(); };
  auto* sheet = new QVBoxLayout(SheetStaffSalaryLedger);
  sheet->setContentsMargins(0, 0, 0, 0);
  sheet->addWidget(GridData);
  auto* area = new QVBoxLayout(TransitionArea);
  area->setContentsMargins(0, 0, 0, 0);
  area->addWidget(PageSalaryLedger);
  connect(PageSalaryLedger, &QTabWidget::currentChanged, this, [this](int) { PageSalaryLedgerChange(); });
}

TFormSalaryLedger::~TFormSalaryLedger() = default;

void TFormSalaryLedger::InitControls() {
  AllowAllStaff = false;
  TFormCustomTransition::InitControls();
  Initializing = true;
  ShowTransitionSheetOnly();
  PanelStaff->setVisible(true);
  SetTaxType(0);
  PageSalaryLedger->setCurrentWidget(SheetStaffSalaryLedger);
  PageSalaryLedgerChange();
  Initializing = false;
}

void TFormSalaryLedger::PageSalaryLedgerChange() {
  ComboStaff->setEnabled(PageSalaryLedger->currentWidget() == SheetStaffSalaryLedger);
}

void TFormSalaryLedger::ShopChanged() {
  TFormCustomTransition::ShopChanged();
  PanelVisitType->setVisible(false);
}

void TFormSalaryLedger::UpdateTitle() {
  SetTitle(QStringLiteral("給与台帳 ") + (Staff ? Staff->GetFullName() : QString()) + u' ' +
           AnalyzeMonthText(TransitionStartMonth) + QStringLiteral("～") + AnalyzeMonthText(TransitionEndMonth));
}

void TFormSalaryLedger::LoadTransitionData() {
  TFormCustomTransition::LoadTransitionData();
  LoadLedger();
}

void TFormSalaryLedger::LoadLedger() {
  TVesmarSalaryLedger* ledger = FLedger.get();
  ledger->Staff = Staff;
  ledger->StartDate = StartOfTheMonth(TransitionStartMonth);
  ledger->EndDate = TransitionEndMonth;
  GetDModuleSalary()->LoadStaffSlips(Staff, ledger, ledger->StartDate, ledger->EndDate);

  TStringGrid* g = GridData;
  ClearAnalyzeGrid(g);
  g->SetRowCount(1);
  g->SetFixedRows(0);
  if (ledger->StartDate > ledger->EndDate) return;

  g->SetCells(0, 0, FormatDateTime(QStringLiteral("yyyy\"年\""), ledger->StartDate));
  int c = 1;
  for (TDateTime d = ledger->StartDate; d <= ledger->EndDate; d = IncMonth(d, 1), ++c) {
    if (g->ColCount() <= c) g->SetColCount(c + 1);
    g->SetCells(c, 0, QString::number(MonthOf(d)) + QStringLiteral("月"));
    TQaSalarySlip* slip = ledger->FindMonthSlip(YearOf(d), MonthOf(d), false);
    if (!slip) continue;
    TQaSalaryRowList* rows = slip->Rows();
    // Every amount of the slip (基本給, the commissions, the deductions) and its totals: a
    // ledger of totals alone says nothing of what they are made of.
    for (int i = 0; i < rows->Count(); ++i) {
      const TQaSalaryRow* row = rows->GetItem(i);
      if (row->RowType != srTotal && row->RowType != srAmount) continue;
      g->SetCells(c, FindLedgerRow(row), LedgerYen(row->GetValue()));
    }
    g->SetObjects(c, 0, slip);
  }
  g->SetColCount(std::max(c, 2));
  AddTotalColumn();
  g->SetDefaultColWidth(72);
  g->SetColWidths(0, 100);
  g->SetRowCount(std::max(g->RowCount(), 2));
  g->SetFixedRows(1);
  g->InvalidateGrid();
}

int TFormSalaryLedger::FindLedgerRow(const TQaSalaryRow* row) {
  TStringGrid* g = GridData;
  void* key = LedgerRowKey(row->RowID);
  for (int r = 1; r < g->RowCount(); ++r)
    if (g->Objects(0, r) == key) return r;
  const int r = g->RowCount();
  g->SetRowCount(r + 1);
  g->SetObjects(0, r, key);
  g->SetCells(0, r, row->Caption);
  return r;
}

void TFormSalaryLedger::AddTotalColumn() {
  TStringGrid* g = GridData;
  const int total = g->ColCount();
  g->SetColCount(total + 1);
  g->SetCells(total, 0, QStringLiteral("合計"));
  for (int r = 1; r < g->RowCount(); ++r) {
    if (!g->Objects(0, r)) continue;
    Currency sum;
    for (int c = 1; c < total; ++c) sum = sum + ParseLedgerAmount(g->Cells(c, r));
    g->SetCells(total, r, LedgerYen(sum));
  }
}

// ---- painting ---------------------------------------------------------------------------------

void TFormSalaryLedger::GridDataDrawCell(QPainter& canvas, int col, int row, const QRect& rect) {
  TColor background = clWhite;
  int alignment = 2;
  if (row == 0) {
    background = clGridHeader;
    alignment = 1;
  } else {
    if (col == 0) {
      background = clGridFixedGreen;
      alignment = 0;
    }
    if (row == GridData->Row()) background = clGridCurrentRow;
  }
  PaintAnalyzeCell(canvas, rect, GridData->Cells(col, row), background, alignment);
}

void TFormSalaryLedger::GridDataTopLeftChanged() { GridData->InvalidateGrid(); }

void TFormSalaryLedger::PrintCellFormat(TStringGrid*, QPainter&, int col, int row, TCellParam& param) {
  if (row == 0) {
    param.Color = clGridHeader;
    param.HorzAlign = 1;
  } else if (col == 0) {
    param.Color = clGridFixedGreen;
  } else {
    param.HorzAlign = 2;
  }
}

// ---- print and export -------------------------------------------------------------------------

void TFormSalaryLedger::ExportCSV(const QString& fileName) {
  if (ExportGridToCsv(GridData, fileName) != 0) ShowCsvWriteError(fileName);
}

void TFormSalaryLedger::PrintReport(TVesmarCustomPrintDlg* Sender, TVesmarPrintParam* Param) {
  PrintGridReport(&Sender->Printer().Printer(), Param, Param->JobTitle, GridData, PrintCellFormat);
}

TFormSalaryLedger* GetFormSalaryLedger() {
  static QPointer<TFormSalaryLedger> page;
  if (!page) page = CreateChildPage<TFormSalaryLedger>();
  return page;
}
