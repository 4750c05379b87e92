/*
 * Lets the user edit one cost rate per menu category in two grids and keeps the rates in an INI
 * file. Execute fills both grids from the file, shows the dialog modally and writes the cells back
 * only once OK has passed ValidateRates. Between loading and saving the cell texts are the only
 * copy of the rates, so FillRateGrid, CategoryRows and SaveRates have to agree on the columns and
 * on where the category rows end.
 */
#include "backoffice/shopdaily/MaterialCostRateDlg.h"

#include "backoffice/shopdaily/FormShopDailyTotal.h"
#include "backoffice/shopdaily/ShopDailySalesData.h"
#include "core/model/MenuClasses.h"
#include "core/settings/VesmarEnvironments.h"
#include "platform/rtl/Formats.h"
#include "platform/rtl/SysUtils.h"
#include "ui/controls/StringGrid.h"
#include "ui/controls/VesmarDialogs.h"
#include "ui/forms/FormUtility.h"

#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace {

constexpr int kColID = 0;
constexpr int kColCaption = 1;
constexpr int kColRate = 2;

// Header row centred on the header colour; the ID right-aligned on the fixed-column colour,
// the caption on the second-header colour, the rate white and right-aligned.
TShopDailyCellStyle RateCellStyle(int col, int row) {
  // The row test comes first so that the header cells above the ID and caption columns get the
  // header style as well.
  if (row == 0) return {clGridHeader, 1, false, 0, 0};
  if (col == kColID) return {clGridRowLabel, 2, false, 0, 0};
  if (col == kColCaption) return {clGridFixed, 0, false, 0, 0};
  return {clWhite, 2, false, 0, 0};
}

TStringGrid* MakeRateGrid(QWidget* parent, const QString& name) {
  auto* grid = new TStringGrid(parent);
  grid->setObjectName(name);
  grid->SetColCount(3);
  grid->SetRowCount(2);
  grid->SetFixedRows(1);
  // The ID and caption columns are fixed, which leaves the rate as the only column open to
  // editing.
  grid->SetFixedCols(2);
  grid->SetColWidths(kColID, 32);
  grid->SetColWidths(kColCaption, 120);
  grid->SetColWidths(kColRate, 80);
  grid->SetOptions(grid->Options() | goEditing | goAlwaysShowEditor);
  grid->SetCells(kColCaption, 0, QStringLiteral("分類名"));
  grid->SetCells(kColRate, 0, QStringLiteral("比率"));
  grid->SetDefaultDrawing(false);
  grid->OnDrawCell = [grid](QObject*, QPainter& canvas, int col, int row, const QRect& rect, TGridDrawState) {
    PaintShopDailyCell(canvas, rect, grid->Cells(col, row), RateCellStyle(col, row), grid->font());
  };
  return grid;
}

void FillRateGrid(TStringGrid* grid, const TVesmarCategoryList* list, const TCustomIniFile& ini, int kind) {
  // Blanking the old rows first keeps a stale ID out of the placeholder row, which CategoryRows
  // would take for a category. No categories give 2 rows with row 1 blank; three categories give 4
  // rows.
  for (int r = 1; r < grid->RowCount(); ++r)
    for (int c = 0; c < grid->ColCount(); ++c) grid->SetCells(c, r, QString());
  grid->SetRowCount(std::max((list ? list->Count() : 0) + 1, 2));
  int row = 1;
  if (list)
    for (const TVesmarCategory* category : *list) {
      grid->SetCells(kColID, row, QString::number(category->ID()));
      grid->SetCells(kColCaption, row, category->GetCaption());
      // SaveRates parses this text again, so two decimals are the precision a rate keeps through
      // the dialog.
      grid->SetCells(kColRate, row, FormatFloat(QStringLiteral("0.00"), GetMaterialCostRate(ini, category->ID(), kind)));
      ++row;
    }
}

// The rows that hold a category (a grid without categories keeps one empty row).
int CategoryRows(const TStringGrid* grid) {
  int rows = 0;
  for (int r = 1; r < grid->RowCount(); ++r)
    if (!grid->Cells(kColID, r).isEmpty()) rows = r;
  return rows;
}

}  // namespace

TMaterialCostRateDlg::TMaterialCostRateDlg(QWidget* parent) : TCustomSmallDlg(parent) {
  setObjectName(QStringLiteral("MaterialCostRateDlg"));
  setWindowTitle(QStringLiteral("材料比率設定"));
  resize(300, 560);
  auto* body = new QWidget(this);
  auto* layout = new QVBoxLayout(body);
  layout->addWidget(new QLabel(QStringLiteral("技術カテゴリ"), body));
  GridTech = MakeRateGrid(body, QStringLiteral("GridTech"));
  layout->addWidget(GridTech, 1);
  layout->addWidget(new QLabel(QStringLiteral("商品カテゴリ"), body));
  GridItem = MakeRateGrid(body, QStringLiteral("GridItem"));
  layout->addWidget(GridItem, 1);
  body->setGeometry(8, 48, 284, 460);
}

void TMaterialCostRateDlg::FormCreate() {
  TCustomSmallDlg::FormCreate();
  SetHeaderText(QStringLiteral("各カテゴリの材料比率を設定します"));
  // With mrNone the button does not close the dialog by itself; ButtonOKClick closes it after the
  // check.
  ButtonOK->SetModalResult(mrNone);
  ButtonOK->OnClick = [this](QObject*) { ButtonOKClick(); };
}

void TMaterialCostRateDlg::LoadRates() {
  const std::unique_ptr<TIniFile> ini = Environment->CreateIniFile();
  FillRateGrid(GridTech, TechCategoryList, *ini, 0);
  FillRateGrid(GridItem, ItemCategoryList, *ini, 1);
}

bool TMaterialCostRateDlg::ValidateRates() {
  for (const TStringGrid* grid : {GridTech, GridItem})
    for (int r = 1, last = CategoryRows(grid); r <= last; ++r) {
      double value = 0;
      const QString text = grid->Cells(kColRate, r);
      if (!TryStrToFloat(text.trimmed(), value)) {
        ShowError(QStringLiteral("「") + grid->Cells(kColCaption, r) + QStringLiteral("」の比率の入力が不正です：") +
                  text);
        return false;
      }
    }
  return true;
}

// Needs a successful ValidateRates before it, since StrToFloat raises an exception on text that is
// no number.
void TMaterialCostRateDlg::SaveRates() {
  const std::unique_ptr<TIniFile> ini = Environment->CreateIniFile();
  // Kind follows the order of the grids in the loop, 0 for GridTech and 1 for GridItem, as in
  // LoadRates.
  int kind = 0;
  for (const TStringGrid* grid : {GridTech, GridItem}) {
    for (int r = 1, last = CategoryRows(grid); r <= last; ++r)
      ini->WriteFloat(CostRateSection(kind), grid->Cells(kColID, r), StrToFloat(grid->Cells(kColRate, r).trimmed()));
    ++kind;
  }
}

void TMaterialCostRateDlg::ButtonOKClick() {
  if (ValidateRates()) done(mrOk);
}

bool TMaterialCostRateDlg::Execute() {
  // The dialog object is shared between calls, so loading afresh each time drops what a cancelled
  // run left in the cells.
  LoadRates();
  if (ShowModal() != mrOk) return false;
  SaveRates();
  return true;
}

TMaterialCostRateDlg* GetMaterialCostRateDlg() {
  // The QPointer turns null when the dialog is destroyed, and the next call then creates a new
  // one.
  static QPointer<TMaterialCostRateDlg> dlg;
  if (!dlg) dlg = TCustomSmallDlg::Create<TMaterialCostRateDlg>();
  return dlg;
}
