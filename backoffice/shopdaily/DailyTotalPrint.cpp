/*
 * Sends the shop daily grids to a grid printer owned by the form object. Each layout clears what
 * the printer holds, sets orientation and title, hands over its grids with a cell callback and
 * ends in Finish, which chooses between preview and paper. PrintSingle carries this sequence for
 * the one-grid layouts, so their public methods differ only in orientation and cell kind;
 * PrintSales runs it for several captioned grids.
 */
#include "backoffice/shopdaily/DailyTotalPrint.h"

#include "backoffice/shopdaily/FormShopDailyTotal.h"
#include "ui/controls/StringGrid.h"

#include <QPainter>

namespace {

constexpr int kPortrait = 0;
constexpr int kLandscape = 1;

// The kind is captured by value because the printer calls the function for each cell later, after
// CellFormat has returned.
TGridCellDrawEvent CellFormat(TShopDailyGridKind kind) {
  return [kind](TStringGrid* grid, QPainter&, int col, int row, TCellParam& param) {
    const TShopDailyCellStyle style = ShopDailyCellStyle(kind, grid, col, row);
    param.HorzAlign = style.Align;
    param.Color = style.Color;
    if (kind == TShopDailyGridKind::LargeCategory) param.Font = ScreenPixelFont(QFont(QStringLiteral("ＭＳ ゴシック")));
    // Bold comes after the font is chosen; set earlier, it would be lost when LargeCategory
    // replaces the whole font.
    param.Font.setBold(style.Bold);
    if (style.WidenLeft || style.WidenUp) param.ExpandRect(style.WidenLeft, style.WidenUp, 0, 0);
  };
}

}  // namespace

TFormDailyTotalPrint::TFormDailyTotalPrint(QPrinter* printer) : FPrinter(std::make_unique<TVesmarGridPrinter>(printer)) {}

TFormDailyTotalPrint::~TFormDailyTotalPrint() = default;

// Replaces the whole grid printer, so a reference taken earlier from Printer() is no longer valid.
void TFormDailyTotalPrint::SetPrinter(QPrinter* printer) { FPrinter = std::make_unique<TVesmarGridPrinter>(printer); }

void TFormDailyTotalPrint::Finish(bool preview) {
  if (preview)
    FPrinter->Preview();
  else
    FPrinter->Print();
}

void TFormDailyTotalPrint::PrintSales(const QString& title, const std::vector<std::pair<QString, TStringGrid*>>& grids,
                                      bool preview) {
  FPrinter->ResetLayout();
  FPrinter->SetOrientation(kLandscape);
  FPrinter->Title = title;
  // The last grid takes the VisitType cells and those before it Payment: of three grids, 0 and 1
  // are Payment and 2 is VisitType. The caller's order therefore decides the formatting.
  for (size_t i = 0; i < grids.size(); ++i)
    FPrinter->AddGrid(grids[i].first.trimmed(), grids[i].second,
                      CellFormat(i + 1 < grids.size() ? TShopDailyGridKind::Payment : TShopDailyGridKind::VisitType));
  FPrinter->AutoSize();
  Finish(preview);
}

// kind must be the number of a TShopDailyGridKind value, as it is cast straight back.
void TFormDailyTotalPrint::PrintSingle(const QString& title, TStringGrid* grid, int orientation, int kind,
                                       bool preview) {
  FPrinter->ResetLayout();
  FPrinter->SetOrientation(orientation);
  FPrinter->Title = title;
  FPrinter->OnDrawCell = CellFormat(static_cast<TShopDailyGridKind>(kind));
  FPrinter->SetGrid(grid);
  Finish(preview);
}

void TFormDailyTotalPrint::PrintStaff(const QString& title, TStringGrid* grid, bool preview) {
  PrintSingle(title, grid, kLandscape, static_cast<int>(TShopDailyGridKind::Staff), preview);
}

void TFormDailyTotalPrint::PrintCategory(const QString& title, TStringGrid* grid, bool preview) {
  PrintSingle(title, grid, kPortrait, static_cast<int>(TShopDailyGridKind::Tech), preview);
}

// Shares the Tech cell kind with the category and set-menu tables, so a change to that style
// reaches all three.
void TFormDailyTotalPrint::PrintMenu(const QString& title, TStringGrid* grid, bool preview) {
  PrintSingle(title, grid, kPortrait, static_cast<int>(TShopDailyGridKind::Tech), preview);
}

void TFormDailyTotalPrint::PrintSetMenu(const QString& title, TStringGrid* grid, bool preview) {
  PrintSingle(title, grid, kPortrait, static_cast<int>(TShopDailyGridKind::Tech), preview);
}

void TFormDailyTotalPrint::PrintApproach(const QString& title, TStringGrid* grid, bool preview) {
  PrintSingle(title, grid, kLandscape, static_cast<int>(TShopDailyGridKind::Approach), preview);
}

void TFormDailyTotalPrint::PrintWork(const QString& title, TStringGrid* grid, bool preview) {
  PrintSingle(title, grid, kLandscape, static_cast<int>(TShopDailyGridKind::Work), preview);
}

void TFormDailyTotalPrint::PrintLargeCategory(const QString& title, TStringGrid* grid, bool preview) {
  PrintSingle(title, grid, kLandscape, static_cast<int>(TShopDailyGridKind::LargeCategory), preview);
}

// Created on the first call and kept until the program ends. All callers share it, so a printer
// set with SetPrinter stays in use for later prints.
TFormDailyTotalPrint* GetFormDailyTotalPrint() {
  static TFormDailyTotalPrint* form = new TFormDailyTotalPrint();
  return form;
}
