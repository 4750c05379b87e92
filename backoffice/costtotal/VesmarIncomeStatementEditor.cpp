/*
 * Shows one month's income statement in a grid and lets the user type the head-office amounts.
 * Execute borrows the statement while the modal dialog runs, and ShowStatement lays out its rows
 * and sets the row numbers the other methods go by. A typed amount goes through SetEditText into
 * the cost item, then UpdateRow and UpdateTotals refresh the derived cells. Row totals come from
 * the cell texts but the profit comes from the statement, so cells and cost items must stay in
 * step.
 */
#include "backoffice/costtotal/VesmarIncomeStatementEditor.h"

#include "frontdesk/cashbook/DModuleCost.h"
#include "frontdesk/cashbook/VesmarCostClasses.h"
#include "backoffice/shopdaily/FormShopDailyTotal.h"
#include "core/model/TaxRules.h"
#include "platform/rtl/Formats.h"
#include "ui/controls/StringGrid.h"
#include "ui/controls/VesmarDialogs.h"
#include "ui/forms/FormUtility.h"
#include "ui/printing/CellPaint.h"
#include "ui/printing/VesmarGridPrinter.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPrinter>
#include <QVBoxLayout>

#include <cmath>

namespace {

constexpr int kStatementColShop = 1, kStatementColOffice = 2, kStatementColTotal = 3, kStatementColShare = 4;
constexpr TColor kStatementLossColor = 0x0000FF;  // red

QString StatementAmount(Currency amount) { return FormatFloat(QStringLiteral(",0"), amount.ToExtended()); }
Currency StatementAbsolute(Currency amount) { return amount < Currency() ? -amount : amount; }

}  // namespace

TIncomeStatementEditor::TIncomeStatementEditor(QWidget* parent) : TCustomSmallDlg(parent) {
  setObjectName(QStringLiteral("IncomeStatementEditor"));
  setWindowTitle(QStringLiteral("損益計算書"));
  auto* body = new QWidget;
  auto* layout = new QVBoxLayout(body);
  auto* tools = new QHBoxLayout;
  ButtonPrint = new TXvButton(body);
  ButtonPrint->setObjectName(QStringLiteral("ButtonPrint"));
  ButtonPrint->SetCaption(QStringLiteral("印刷"));
  ButtonPrint->setMinimumWidth(80);
  ButtonApplyLast = new TXvButton(body);
  ButtonApplyLast->setObjectName(QStringLiteral("ButtonApplyLast"));
  ButtonApplyLast->SetCaption(QStringLiteral("前月入力を読込"));
  ButtonApplyLast->setMinimumWidth(130);
  tools->addWidget(ButtonPrint);
  tools->addWidget(ButtonApplyLast);
  tools->addStretch();
  LabelTaxTypeCaption = new QLabel(QStringLiteral("売上"), body);
  LabelTaxTypeCaption->setObjectName(QStringLiteral("LabelTaxTypeCaption"));
  ComboTaxType = new QComboBox(body);
  ComboTaxType->setObjectName(QStringLiteral("ComboTaxType"));
  for (int type = 0; type <= 2; ++type) ComboTaxType->addItem(GetTaxTypeName(type, 0));
  LabelTaxTypeCaption->hide();
  ComboTaxType->hide();
  layout->addLayout(tools);
  GridData = new TStringGrid(body);
  GridData->setObjectName(QStringLiteral("GridData"));
  GridData->SetColCount(5);
  GridData->SetRowCount(2);
  GridData->SetFixedRows(1);
  GridData->SetFixedCols(1);
  GridData->SetDefaultColWidth(100);
  GridData->SetDefaultRowHeight(20);
  GridData->SetDefaultDrawing(false);
  GridData->SetOptions((GridData->Options() | goEditing | goAlwaysShowEditor | goColSizing) & ~goRangeSelect);
  layout->addWidget(GridData, 1);
  SetBodyWidget(body);
  resize(560, 600);

  // Keeps the cursor on the editable cells; FPlacing lets ShowStatement pass over other cells on
  // its way there.
  GridData->OnSelectCell = [this](QObject*, int col, int row, bool& canSelect) {
    canSelect = FPlacing || (col == kStatementColOffice && IsCostRow(row));
  };
  GridData->OnSetEditText = [this](QObject*, int col, int row, const QString& value) { SetEditText(col, row, value); };
  // Enter is swallowed and moves down one cost row. Below the last one comes the total, so there
  // the cursor stays.
  GridData->OnKeyDown = [this](QObject*, int& key, Qt::KeyboardModifiers) {
    if (key != Qt::Key_Return && key != Qt::Key_Enter) return;
    key = 0;
    if (GridData->Col() == kStatementColOffice && IsCostRow(GridData->Row() + 1)) GridData->SetRow(GridData->Row() + 1);
  };
  GridData->OnDrawCell = [this](QObject*, QPainter& canvas, int col, int row, const QRect& rect, TGridDrawState) {
    TShopDailyCellStyle style;
    if (row == 0)
      style = {clGridHeaderGreen, 1, false, 0, 0};
    else if (col == 0)
      style = {clGridFixed, 1, false, 0, 0};
    else if (col == kStatementColOffice && IsCostRow(row))
      style = {clGridPaleYellow, 2, false, 0, 0};
    canvas.save();
    // A loss is drawn here because it needs a red pen. The grid can also be painted while no
    // statement is set, hence the null test.
    if (row == ProfitRow && col == kStatementColTotal && Statement && Statement->GetGrandTotal() < Currency()) {
      canvas.fillRect(rect, ToQColor(style.Color));
      canvas.setPen(ToQColor(kStatementLossColor));
      canvas.drawText(rect, Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine, GridData->Cells(col, row) + u' ');
    } else {
      PaintShopDailyCell(canvas, rect, GridData->Cells(col, row), style, GridData->font());
    }
    canvas.restore();
  };
  ButtonApplyLast->OnClick = [this](QObject*) { ButtonApplyLastClick(); };
  ButtonPrint->OnClick = [this](QObject*) { ButtonPrintClick(); };
}

void TIncomeStatementEditor::FormCreate() {
  TCustomSmallDlg::FormCreate();
  SetHeaderText(QStringLiteral("損益計算書"));
}

// Amounts are written into the caller's statement while the user types, so after Cancel it still
// holds the edits and the caller has to discard it. A null statement returns false without opening
// the dialog.
bool TIncomeStatementEditor::Execute(TIncomeStatement* statement) {
  if (!statement) return false;
  Statement = statement;
  setWindowTitle(statement->GetCaption());
  SetHeaderText(statement->GetCaption());
  ComboTaxType->setCurrentIndex(statement->TaxType <= 2 ? statement->TaxType : -1);
  ShowStatement();
  const bool ok = ShowModal() == mrOk;
  // The caller may free the statement after this; the null tests in the update and button methods
  // rely on the reset.
  Statement = nullptr;
  return ok;
}

// Percentage of the month's total sales: 30,000 of 120,000 gives 25.00%. Zero or negative sales
// give an empty text, which also avoids a division by zero.
QString TIncomeStatementEditor::ShareText(double amount) const {
  if (!Statement || Statement->TotalSales <= Currency()) return QString();
  return FormatFloat(QStringLiteral("0.00%"), amount / Statement->TotalSales.ToDouble() * 100.0);
}

void TIncomeStatementEditor::ShowStatement() {
  TStringGrid* g = GridData;
  ClearShopDailyGrid(g);
  const TIncomeStatement* s = Statement;
  const int costs = s ? s->OfficeCosts->Count() : 0;
  // IsCostRow depends on these numbers, so they are set before any row is filled. With 5 costs,
  // rows 4 to 8 hold the costs, row 9 the total and row 10 the profit, 11 rows in all.
  CostTotalRow = SalesRow + costs + 1;
  ProfitRow = CostTotalRow + 1;
  g->SetRowCount(ProfitRow + 1);
  const char* header[] = {"", "店舗入力分", "本部入力分", "合計", "比率"};
  for (int c = 0; c < 5; ++c) g->SetCells(c, 0, QString::fromUtf8(header[c]));
  if (!s) return;
  const std::pair<const char*, Currency> sales[] = {
      {"技術売上", s->TechSales}, {"店販売上", s->ItemSales}, {"総売上", s->TotalSales}};
  for (int i = 0; i < 3; ++i) {
    g->SetCells(0, i + 1, QString::fromUtf8(sales[i].first));
    g->SetCells(kStatementColShop, i + 1, StatementAmount(sales[i].second));
    g->SetCells(kStatementColTotal, i + 1, StatementAmount(sales[i].second));
  }
  for (int i = 0; i < costs; ++i) {
    TCostItem* office = s->OfficeCosts->GetItem(i);
    const int row = SalesRow + 1 + i;
    g->SetCells(0, row, office->GetCategoryCaption());
    // SetEditText finds the item to change through this pointer. The grid doesn't own it, so the
    // rows must be rebuilt if the statement's items are replaced.
    g->SetObjects(0, row, office);
    // Shop expenses are matched by category ID; an item without a category object is looked up by
    // its own ID. With no matching shop cost the shop cell is not filled.
    const int kind = office->CostKind ? office->CostKind->ID() : office->ID();
    if (const TCostItem* shop = s->ShopCosts->FindByCategoryID(kind)) g->SetCells(kStatementColShop, row, StatementAmount(shop->Price));
    g->SetCells(kStatementColOffice, row, StatementAmount(office->Price));
    UpdateRow(row);
  }
  g->SetCells(0, CostTotalRow, QStringLiteral("合計"));
  g->SetCells(0, ProfitRow, QStringLiteral("純利益"));
  UpdateTotals();
  if (costs > 0) {
    // SetCol runs while the cursor may still be on a row outside the costs, a move OnSelectCell
    // would refuse without the flag.
    FPlacing = true;
    g->SetCol(kStatementColOffice);
    g->SetRow(SalesRow + 1);
    FPlacing = false;
  }
  g->InvalidateGrid();
}

void TIncomeStatementEditor::UpdateRow(int row) {
  TStringGrid* g = GridData;
  if (!Statement) return;
  if (row == ProfitRow) {
    const Currency profit = Statement->GetGrandTotal();
    g->SetCells(kStatementColTotal, row, StatementAmount(profit));
    g->SetCells(kStatementColShare, row, ShareText(profit.ToDouble()));
    return;
  }
  // The sign is dropped after adding, so -3000 and -2000 give 5,000 but -3000 and 500 give 2,500.
  // The cells are formatted with thousands separators, which the parsing has to accept.
  const long long total =
      std::llabs(static_cast<long long>(StrToIntLoose(g->Cells(kStatementColShop, row))) + StrToIntLoose(g->Cells(kStatementColOffice, row)));
  g->SetCells(kStatementColTotal, row, FormatFloat(QStringLiteral(",0"), static_cast<double>(total)));
  g->SetCells(kStatementColShare, row, ShareText(static_cast<double>(total)));
}

// Both column sums must be in the total row before UpdateRow is called for it, since that method
// adds up what it finds in the cells.
void TIncomeStatementEditor::UpdateTotals() {
  if (!Statement) return;
  TStringGrid* g = GridData;
  g->SetCells(kStatementColShop, CostTotalRow, StatementAmount(StatementAbsolute(Statement->ShopCosts->GetTotal())));
  g->SetCells(kStatementColOffice, CostTotalRow, StatementAmount(StatementAbsolute(Statement->OfficeCosts->GetTotal())));
  UpdateRow(CostTotalRow);
  UpdateRow(ProfitRow);
  g->InvalidateGrid();
}

// Price is set before UpdateTotals, which sums the cost items. UpdateRow reads the cell instead of
// Price, so the grid must already hold the new text.
void TIncomeStatementEditor::SetEditText(int col, int row, const QString& value) {
  if (col != kStatementColOffice || !IsCostRow(row)) return;
  auto* office = static_cast<TCostItem*>(GridData->Objects(0, row));
  if (!office) return;
  office->Price = Currency(static_cast<long long>(StrToIntLoose(value)));
  UpdateRow(row);
  UpdateTotals();
}

void TIncomeStatementEditor::ButtonApplyLastClick() {
  if (!Statement) return;
  if (Dialogs().MessageDlg(QStringLiteral("前月の入力データをセットします。\r\n現在入力中のデータはクリアされます。\r\n\r\n"
                                          "よろしいですか？"),
                           TMsgDlgType::mtInformation, mbYes | mbCancel) != mrYes)
    return;
  // Stepping back from the first of the month also crosses the year: January 2024 gives December
  // 2023.
  const TDateTime previous = IncMonth(EncodeDate(Statement->Year, Statement->Month, 1), -1);
  const std::unique_ptr<TIncomeStatement> last =
      TIncomeStatement::CreateFor(Statement->Shop, YearOf(previous), MonthOf(previous));
  // A non-zero result ends the takeover before the current amounts are touched.
  if (GetDModuleCost()->LoadIncomeStatement(last.get()) != 0) return;
  Statement->OfficeCosts->CopyAmountsFrom(last->OfficeCosts);
  ShowStatement();
}

// On paper the office input cells lose their yellow: only the heading row and column are coloured
// and bold.
void TIncomeStatementEditor::PrintCell(int col, int row, TCellParam& cell) const {
  const bool heading = row == 0 || col == 0;
  cell.Color = row == 0 ? clGridHeaderGreen : col == 0 ? clGridFixed : clWhite;
  cell.HorzAlign = heading ? 1 : 2;
  cell.Font.setBold(heading);
}

void TIncomeStatementEditor::ButtonPrintClick() {
  if (!Statement) return;
  QString printer;
  if (!Dialogs().SelectPrinter(QStringLiteral("印刷"), printer)) return;
  TVesmarGridPrinter p;
  // The chosen printer takes the job (a file output, as in tests, stays as it is).
  if (!printer.isEmpty() && p.Printer()->outputFormat() == QPrinter::NativeFormat) p.Printer()->setPrinterName(printer);
  p.Title = Statement->GetCaption();
  p.SetOrientation(0);
  p.OnDrawCell = [this](TStringGrid*, QPainter&, int col, int row, TCellParam& cell) { PrintCell(col, row, cell); };
  p.SetGrid(GridData);
  p.Print();
}

// One dialog serves all callers. QPointer turns null if the widget is deleted, and the next call
// then creates a new one.
TIncomeStatementEditor* GetIncomeStatementEditor() {
  static QPointer<TIncomeStatementEditor> dlg;
  if (!dlg) dlg = TCustomSmallDlg::Create<TIncomeStatementEditor>();
  return dlg;
}
