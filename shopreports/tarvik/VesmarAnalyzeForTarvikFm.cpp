/*
 * Shows one month of staff results in a grid, and prints and exports that same grid. LoadData has
 * the Tarvik data module rebuild the stored month, then FillGrid reads the stored rows back as
 * formatted text. Screen drawing and printing share one cell style function, so they differ only
 * in the selected row. The heading texts double as field names of the query, which ties the grid
 * layout to the SELECT list.
 */
#include "shopreports/tarvik/VesmarAnalyzeForTarvikFm.h"

#include "core/support/DModuleCustom.h"
#include "platform/rtl/Formats.h"
#include "reports/VesmarAnalyzeBaseTools.h"
#include "reports/VesmarOriginalSheet.h"
#include "shopreports/tarvik/VesmarAnalyzeForTarvikDm.h"
#include "ui/controls/StringGrid.h"
#include "ui/printing/CellPaint.h"
#include "ui/printing/VesmarPrintDlg.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QFontMetrics>
#include <QPointer>
#include <QScopedValueRollback>

#include <algorithm>

namespace {

// FillGrid looks up its query fields by these same texts, so a heading can only change together
// with the column name or alias in the SELECT; StaffID is read AS ID for this reason.
const char* const kTarvikHeadings[] = {"ID",       "スタッフ名", "店舗名",         "再来数",           "指名売上",  "紹介客数",
                                       "技術AP売上", "店販売上",   "リーフ総回収数", "アシスタント指名", "新規再来率"};
constexpr int kTarvikColumns = 11;

// Colour and alignment of a cell: row 0 the heading, column 0 the ID, columns 1 and 2 the
// two names, the figures white and right-aligned.
void TarvikCellStyle(int col, int row, TColor& background, int& alignment) {
  if (row == 0) {
    background = clSheetHeader;
    alignment = 1;
  } else if (col == 0) {
    background = clSheetFirstCol;
    alignment = 2;
  } else if (col <= 2) {
    background = clSheetNameCol;
    alignment = 0;
  } else {
    background = clWhite;
    alignment = 2;
  }
}

}  // namespace

TFormAnalyzeForTarvik::TFormAnalyzeForTarvik(QWidget* parent) : TFormCustomTermAnalyze(parent) {
  setObjectName(QStringLiteral("FormAnalyzeForTarvik"));
  SetCaption(QStringLiteral("成績集計表"));
  auto* layout = new QVBoxLayout(ClientArea);
  layout->setContentsMargins(0, 0, 0, 0);
  GridData = MakeSheetGrid(ClientArea, "GridData");
  GridData->OnDrawCell = [this](QObject*, QPainter& canvas, int col, int row, const QRect& rect, TGridDrawState) {
    GridDataDrawCell(canvas, col, row, rect);
  };
  // The highlight spans the whole row, so a new selection redraws the grid: the row left behind
  // must lose its colour too.
  GridData->OnSelectCell = [this](QObject*, int, int, bool&) { GridData->InvalidateGrid(); };
  GridData->OnTopLeftChanged = [this](QObject*) { GridData->InvalidateGrid(); };
}

void TFormAnalyzeForTarvik::InitControls() {
  TFormCustomTermAnalyze::InitControls();
  // While Initializing is true, LoadData stops before the build, so a load started by the setters
  // below does not rebuild the month. The former value returns when the method ends.
  const QScopedValueRollback<bool> initializing(Initializing, true);
  SetTermMode(1);
  SetTaxType(0);
  ComboShop->setEnabled(false);
  PanelOffice->hide();
}

void TFormAnalyzeForTarvik::UpdateTitle() {
  TFormCustomTermAnalyze::UpdateTitle();
  SetTitle(QStringLiteral("  %1年%2月度成績表").arg(YearOf(StartDate)).arg(MonthOf(StartDate)));
}

void TFormAnalyzeForTarvik::LoadData() {
  TFormCustomTermAnalyze::LoadData();
  if (Initializing) return;
  TAnalyzeWaitCursor cursor;
  const int year = YearOf(StartDate), month = MonthOf(StartDate);
  GetDModuleTarvik()->BuildMonth(year, month);
  FillGrid(year, month);
}

void TFormAnalyzeForTarvik::FillGrid(int Year, int Month) {
  TStringGrid* grid = GridData;
  // When the new month has no records, row 1 is kept but never written, so without this clearing
  // it would still show the old month's first staff member.
  for (int r = 0; r < grid->RowCount(); ++r)
    for (int c = 0; c < grid->ColCount(); ++c) {
      grid->SetCells(c, r, QString());
      grid->SetObjects(c, r, nullptr);
    }
  grid->SetColCount(kTarvikColumns);
  for (int c = 0; c < kTarvikColumns; ++c) grid->SetCells(c, 0, QString::fromUtf8(kTarvikHeadings[c]));
  grid->SetFixedCols(3);
  grid->SetDefaultColWidth(88);
  grid->SetColWidths(0, 32);
  grid->SetColWidths(1, 100);
  grid->SetColWidths(2, 100);
  // A figure column is wider than the default where its heading needs it.
  const QFontMetrics metrics(grid->font());
  for (int c = 3; c < kTarvikColumns; ++c)
    grid->SetColWidths(c, std::max(88, metrics.horizontalAdvance(grid->Cells(c, 0) + QStringLiteral("WW"))));

  TQuery& q = GetDModuleTarvik()->QueryTool;
  TDataSetCloser closer(q);
  q.Close();
  q.SetSQLText(QStringLiteral("SELECT G.StaffID AS ID, G.スタッフ名, G.店舗名, G.再来数, G.指名売上, G.紹介客数, "
                              "G.技術AP売上, G.店販売上, G.リーフ総回収数, G.アシスタント指名, G.新規再来率, "
                              "G.TaxType, G.TaxRate FROM \"Gb_StaffTotal_Nimbra.db\" G "
                              "WHERE (G.\"Year\" = :YEAR) AND (G.\"Month\" = :MONTH) ORDER BY G.StaffID"));
  q.ParamByName(QStringLiteral("YEAR")).SetAsInteger(Year);
  q.ParamByName(QStringLiteral("MONTH")).SetAsInteger(Month);
  q.Open();
  int row = 1;
  for (; !q.Eof(); q.Next(), ++row) {
    if (row >= grid->RowCount()) grid->SetRowCount(row + 1);
    for (int c = 0; c < kTarvikColumns; ++c) {
      const TField& f = q.FieldByName(QString::fromUtf8(kTarvikHeadings[c]));
      QString text;
      // The stored field type picks the format, not the column position. Integer and currency
      // fields take the default branch.
      switch (f.DataType()) {
        case TFieldType::ftFloat:
          text = FormatFloat(QStringLiteral("0.0%"), f.AsFloat());
          break;
        case TFieldType::ftString:
        case TFieldType::ftMemo:
          text = f.AsString();
          break;
        default:
          text = FormatFloat(QStringLiteral(",#"), f.AsFloat());
      }
      grid->SetCells(c, row, text);
    }
  }
  // The loop leaves row at heading plus records: 3 records end at 4. With none it ends at 1 and 2
  // is used, leaving a blank row below the fixed heading.
  grid->SetRowCount(std::max(row, 2));
  grid->SetFixedRows(1);
}

void TFormAnalyzeForTarvik::GridDataDrawCell(QPainter& canvas, int col, int row, const QRect& rect) {
  TColor background = clWhite;
  int alignment = 0;
  TarvikCellStyle(col, row, background, alignment);
  // The selection colour replaces the column colour but never the heading's, and GetPrintCellParam
  // leaves it out on paper.
  if (row >= 1 && row == GridData->Row()) background = clSheetSelected;
  DrawSheetCell(canvas, rect, GridData->Cells(col, row), background, alignment);
}

void TFormAnalyzeForTarvik::GetPrintCellParam(TStringGrid*, QPainter&, int col, int row, TCellParam& param) {
  TColor background = clWhite;
  int alignment = 0;
  TarvikCellStyle(col, row, background, alignment);
  param.Color = background;
  param.HorzAlign = static_cast<unsigned char>(alignment);
}

void TFormAnalyzeForTarvik::PrintReport(TVesmarCustomPrintDlg* Sender, TVesmarPrintParam* Param) {
  PrintGridReport(&Sender->Printer().Printer(), Param, Title(), GridData, GetPrintCellParam);
}

void TFormAnalyzeForTarvik::ExportCSV(const QString& fileName) { ExportGridFile(GridData, fileName); }

TFormAnalyzeForTarvik* GetFormAnalyzeForTarvik() {
  static QPointer<TFormAnalyzeForTarvik> page;
  // QPointer turns null when the page is destroyed, so the next call makes a new page instead of
  // returning a dangling pointer.
  if (!page) page = CreateChildPage<TFormAnalyzeForTarvik>();
  return page;
}
