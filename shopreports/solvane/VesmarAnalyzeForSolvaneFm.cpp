/*
 * Shows the staff results in a grid and lets the user choose its columns. LoadData is the main
 * path: it has the data module build the rows, converts the amounts, copies them to the grid,
 * fills the column list, adds the total row and sets the widths, in an order where each step needs
 * the one before. The ticks in CLBoxField decide which columns have a width, and they come from
 * the stored DisplayCols setting. Closing the chooser sends the ticks back to that setting and
 * applies them without a new query.
 */
#include "shopreports/solvane/VesmarAnalyzeForSolvaneFm.h"

#include "core/model/TaxRules.h"
#include "core/settings/VesmarEnvironments.h"
#include "platform/db/DbError.h"
#include "platform/rtl/Formats.h"
#include "reports/VesmarAnalyzeBaseTools.h"
#include "reports/VesmarOriginalSheet.h"
#include "shopreports/solvane/VesmarAnalyzeForSolvaneDm.h"
#include "ui/controls/ColumnFit.h"
#include "ui/controls/StringGrid.h"
#include "ui/controls/XvButton.h"
#include "ui/printing/VesmarPrintDlg.h"

#include <QBoxLayout>
#include <QFontMetrics>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QSet>
#include <QTabWidget>

namespace {

constexpr int kSolvaneFieldPanelWidth = 160;

}  // namespace

TFormAnalyzeForSolvane::TFormAnalyzeForSolvane(QWidget* parent) : TFormCustomTermAnalyze(parent) {
  setObjectName(QStringLiteral("FormAnalyzeForSolvane"));
  SetCaption(QStringLiteral("成績集計表"));
  auto* body = new QHBoxLayout(ClientArea);
  body->setContentsMargins(0, 0, 0, 0);
  body->setSpacing(0);
  PageMain = new QTabWidget(ClientArea);
  PageMain->setObjectName(QStringLiteral("PageMain"));
  // The stretch factor gives the tab all the width left over, so hiding the fixed-width chooser
  // beside it widens the grid at once.
  body->addWidget(PageMain, 1);
  SheetStaffTotal = AddSheetTab(PageMain, "SheetStaffTotal", QStringLiteral("スタッフ別成績集計"));
  GridData = MakeSheetGrid(SheetStaffTotal, "GridData");
  GridData->OnDrawCell = [this](QObject*, QPainter& canvas, int col, int row, const QRect& rect, TGridDrawState) {
    PaintTermSheetCell(GridData, canvas, col, row, rect);
  };
  // Scrolling repaints the whole grid, not only the cells that come into view.
  GridData->OnTopLeftChanged = [this](QObject*) { GridData->InvalidateGrid(); };
  AttachSheetMouseSelection(GridData);
  LabelInfo = new QLabel(SheetStaffTotal);
  LabelInfo->setObjectName(QStringLiteral("LabelInfo"));
  LabelInfo->setWordWrap(true);
  // A label paints the Window colour of its palette only with this switched on; the white set
  // below would otherwise have no effect.
  LabelInfo->setAutoFillBackground(true);
  QPalette white = LabelInfo->palette();
  white.setColor(QPalette::Window, Qt::white);
  LabelInfo->setPalette(white);
  SheetStaffTotal->layout()->addWidget(LabelInfo);

  PanelField = new QWidget(ClientArea);
  PanelField->setObjectName(QStringLiteral("PanelField"));
  PanelField->setFixedWidth(kSolvaneFieldPanelWidth);
  PanelField->hide();
  auto* fields = new QVBoxLayout(PanelField);
  fields->setContentsMargins(2, 2, 2, 2);
  LabelField = new QLabel(QStringLiteral("表示する項目"), PanelField);
  LabelField->setObjectName(QStringLiteral("LabelField"));
  fields->addWidget(LabelField);
  ButtonCloseFields1 = new TXvButton(PanelField);
  ButtonCloseFields1->setObjectName(QStringLiteral("ButtonCloseFields1"));
  ButtonCloseFields1->SetCaption(QStringLiteral("閉じる >>"));
  SetControlHint(ButtonCloseFields1, QStringLiteral("ツールを閉じます"));
  ButtonCloseFields1->setFixedHeight(26);
  ButtonCloseFields1->OnClick = [this](QObject*) { ButtonCloseFields1Click(); };
  fields->addWidget(ButtonCloseFields1);
  CLBoxField = new QListWidget(PanelField);
  CLBoxField->setObjectName(QStringLiteral("CLBoxField"));
  fields->addWidget(CLBoxField, 1);
  body->addWidget(PanelField);

  ButtonSelectFields = MakeAnalyzeToolButton(ToolBar, "ButtonSelectFields", QStringLiteral("項目選択"),
                                             QStringLiteral("表示する項目を選択します"), 100);
  ButtonSelectFields->OnClick = [this](QObject*) { ButtonSelectFieldsClick(); };
}

void TFormAnalyzeForSolvane::InitControls() {
  TFormCustomTermAnalyze::InitControls();
  LabelInfo->setText(QStringLiteral("\n　　M～:メンズ\n　　L～:レディース"));
  // Hidden directly and not through ButtonCloseFields1Click, so starting the page does not write
  // the column setting.
  PanelField->hide();
}

// The figures are summed per shop range in the queries, so another shop needs a full reload.
void TFormAnalyzeForSolvane::ShopChanged() {
  TFormCustomTermAnalyze::ShopChanged();
  RunLoadData();
}

void TFormAnalyzeForSolvane::LoadData() {
  TFormCustomTermAnalyze::LoadData();
  // Controls changing during start-up would otherwise run the queries for selections that are not
  // final.
  if (Initializing) return;
  TAnalyzeWaitCursor cursor;
  TDModuleAnalyzeForSolvane* dm = GetDModuleAnalyzeForSolvane();
  dm->BuildStaffTotals(StartShopID, EndShopID, StartDate, EndDate);
  // Has to come before the copy to the grid, which would otherwise show the amounts unconverted.
  ConvertAmountsForTax();
  DataSetToGrid(dm->CDSStaff, GridData);
  GridData->SetDefaultColWidth(56);
  GridData->SetFixedRows(1);
  // Needs the titles in row 0 of the filled grid, and has to precede ApplyColumnWidths, which
  // reads the ticks made here.
  FillFieldList();
  AddTotalRow();
  ApplyColumnWidths();  // the total row's figures count too
}

// Changes the dataset in place, so it may run only once per build; a second run would convert
// amounts that are already converted. LoadData keeps to this by rebuilding the rows each time.
// Unit prices are converted like the sums, not divided anew, and one tax rate applies to the whole
// period.
void TFormAnalyzeForSolvane::ConvertAmountsForTax() {
  if (TaxType == 0 || TaxType == PeriodTaxType) return;
  TMemDataSet& set = GetDModuleAnalyzeForSolvane()->CDSStaff;
  for (set.First(); !set.Eof(); set.Next()) {
    // A row that fails is logged and the loop goes on with the next one.
    try {
      set.Edit();
      for (const QString& name : TDModuleAnalyzeForSolvane::AmountFields) {
        TField& f = set.FieldByName(name);
        f.SetAsCurrency(PriceForTaxMode(PeriodTaxType, TaxType, f.AsCurrency(), PeriodTaxRate));
      }
      PostResultRow(set);
    } catch (const EDatabaseError& error) {
      AddErrorLogLine(QStringLiteral("スタッフ成績の税表示を変えられませんでした: ") + ErrorLogText(error));
    }
  }
  set.First();
}

// Rebuilds the list from the stored setting on every load, so ticks changed in an open chooser are
// lost if the data is reloaded before it is closed. With "0,1,4" stored, columns 2 and 3 are
// unticked and column 4 is ticked.
void TFormAnalyzeForSolvane::FillFieldList() {
  QSet<int> shown;
  for (const int index : SheetIDList(Environment->Original_13.DisplayCols)) shown.insert(index);
  // A blank setting leaves the set above empty, which alone would untick every column.
  const bool all = Environment->Original_13.DisplayCols.trimmed().isEmpty();
  CLBoxField->clear();
  for (int col = 0; col < GridData->ColCount(); ++col) {
    auto* item = new QListWidgetItem(GridData->Cells(col, 0), CLBoxField);
    // The ID and name columns show a tick but lack the checkable flag, so the user cannot remove
    // it.
    const bool fixed = col < 2;
    item->setFlags(fixed ? Qt::ItemIsEnabled : Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
    item->setCheckState(fixed || all || shown.contains(col) ? Qt::Checked : Qt::Unchecked);
  }
}

// Sets each width from the tick at the same index in the list, so list and grid have to hold the
// same columns. An unticked column gets the width -1 but keeps its texts, which is why ticking it
// again needs no reload.
void TFormAnalyzeForSolvane::ApplyColumnWidths() {
  TStringGrid* grid = GridData;
  // Fixes the ID and name columns only when at least one other column is left to scroll.
  if (grid->ColCount() > 2) grid->SetFixedCols(2);
  if (grid->ColCount() > 0) grid->SetColWidths(0, 32);
  if (grid->ColCount() > 1) grid->SetColWidths(1, 100);
  const QFontMetrics metrics(grid->font());
  for (int col = 2; col < grid->ColCount(); ++col) {
    const QListWidgetItem* item = col < CLBoxField->count() ? CLBoxField->item(col) : nullptr;
    const bool checked = item && item->checkState() == Qt::Checked;
    // As wide as the title and as the widest figure, the total row's included.
    if (checked)
      FitColumnToTexts(grid, col, metrics.horizontalAdvance(grid->Cells(col, 0) + QStringLiteral("WW")));
    else
      grid->SetColWidths(col, -1);
  }
}

// Works from the grid texts, not the dataset, and must run once per filled grid, since a second
// run would count the first total as a staff member.
void TFormAnalyzeForSolvane::AddTotalRow() {
  TStringGrid* grid = GridData;
  const int last = grid->RowCount();
  grid->SetRowCount(last + 1);
  grid->SetCells(1, last, QStringLiteral("合計"));
  for (int col = 2; col < grid->ColCount(); ++col) {
    // The mean is taken over staff, without weighting by customers: unit prices of 5,000 and 7,000
    // give 6,000 however many customers each had. Rates of 40, 0 and 60 give 50, as the zero is
    // not counted.
    double sum = 0;
    int above = 0;
    for (int row = 1; row < last; ++row) {
      const double v = StrToFloatLoose(grid->Cells(col, row));
      sum += v;
      if (v > 0) ++above;
    }
    // The kind of column is recognised by its title, so a new price or rate field needs one of
    // these two markers in its name to get a mean instead of a sum.
    const QString heading = grid->Cells(col, 0);
    QString text;
    if (heading.contains(QStringLiteral("単価")))
      text = above > 0 ? FormatFloat(QStringLiteral(",0"), sum / above) : QStringLiteral("-");
    else if (heading.contains(u'率'))
      text = above > 0 ? FormatFloat(QStringLiteral("0.0%"), sum / above) : QStringLiteral("-");
    else
      text = FormatFloat(QStringLiteral(",0"), sum);
    grid->SetCells(col, last, text);
  }
}

// The first two indexes are written whatever their state. Unticking all the others therefore
// stores "0,1" and not a blank text, which would mean every column.
void TFormAnalyzeForSolvane::SaveDisplayCols() {
  QStringList indexes;
  for (int i = 0; i < CLBoxField->count(); ++i)
    if (i < 2 || CLBoxField->item(i)->checkState() == Qt::Checked) indexes << QString::number(i);
  Environment->Original_13.DisplayCols = indexes.join(u',');
  SaveOriginal13Env(Environment->Original_13);
}

// Closed, the chooser takes no room at all (hidden rather than 0 wide).
bool TFormAnalyzeForSolvane::FieldPanelOpen() const { return !PanelField->isHidden(); }

// The tool button opens and closes the chooser by turns. Closing this way goes through the close
// button's handler, so the choice is stored and applied in both cases.
void TFormAnalyzeForSolvane::ButtonSelectFieldsClick() {
  if (!FieldPanelOpen()) {
    PanelField->show();
    return;
  }
  ButtonCloseFields1Click();
}

void TFormAnalyzeForSolvane::ButtonCloseFields1Click() {
  PanelField->hide();
  SaveDisplayCols();
  ApplyColumnWidths();
  GridData->InvalidateGrid();
}

void TFormAnalyzeForSolvane::PrintReport(TVesmarCustomPrintDlg* Sender, TVesmarPrintParam* Param) {
  // Prints the grid as it stands, with the total row and the current column widths.
  PrintGridReport(&Sender->Printer().Printer(), Param, Title(), GridData, TermSheetPrintColor);
}

void TFormAnalyzeForSolvane::ExportCSV(const QString& fileName) { ExportGridFile(GridData, fileName); }

TFormAnalyzeForSolvane* GetFormAnalyzeForSolvane() {
  // The pointer clears itself when the page is destroyed, so the next call makes a new page
  // instead of returning a dead one.
  static QPointer<TFormAnalyzeForSolvane> page;
  if (!page) page = CreateChildPage<TFormAnalyzeForSolvane>();
  return page;
}
