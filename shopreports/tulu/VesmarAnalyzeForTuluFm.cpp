/*
 * Runs the staff results page, which turns a period and a shop choice into a grid that can be
 * printed and exported. The date pickers, month buttons, month menu and shop box change the period
 * or the shop range and then call UpdateView, which sets the title and has LoadStaffTotal rebuild
 * the records and refill the grid. The records stay in the data module's CDSStaff, so an XML
 * export writes that record set, while CSV and print take the text in the grid. The page builds
 * its controls in the constructor, but the period and shop they show are set later, in FormCreate.
 */
#include "shopreports/tulu/VesmarAnalyzeForTuluFm.h"

#include "analyses/data/VesmarAnalyzeDm.h"
#include "core/model/ShopClasses.h"
#include "core/settings/VesmarEnvironments.h"
#include "platform/rtl/Formats.h"
#include "reports/VesmarAnalyzeBaseTools.h"
#include "reports/VesmarAnalyzes.h"
#include "reports/VesmarCustomTermAnalyzeFm.h"
#include "reports/VesmarOriginalSheet.h"
#include "reports/VesmarReportBars.h"
#include "shopreports/tulu/VesmarAnalyzeForTuluDm.h"
#include "ui/controls/StringGrid.h"
#include "ui/controls/VesmarDialogs.h"
#include "ui/dates/XvDatePicker.h"
#include "ui/forms/FormUtility.h"
#include "ui/printing/CellPaint.h"
#include "ui/printing/VesmarPrintDlg.h"

#include <QComboBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The page's tool buttons start at this order value; ButtonSpare takes 203, three places after the
// start.
constexpr int kTuluToolOrder = 200;

// False as long as no Environment exists, so a page built that early behaves as if the user held
// no role.
bool TuluRole(int role) { return Environment && Environment->HasRole(role); }

// "2024年4月1日（月）".
QString TuluDayWithWeekday(TDateTime date) {
  return AnalyzeDayText(date) + QStringLiteral("（") + FormatDateTime(QStringLiteral("ddd"), date) + QStringLiteral("）");
}

// Drops texts and attached objects, but only within the grid's present size. A caller that resizes
// the grid therefore has to clear again afterwards.
void TuluClearGridCells(TStringGrid* grid) {
  for (int r = 0; r < grid->RowCount(); ++r)
    for (int c = 0; c < grid->ColCount(); ++c) {
      grid->SetCells(c, r, QString());
      grid->SetObjects(c, r, nullptr);
    }
}

// The text of one field as the grid shows it: money in whole yen, shares with one decimal
// and a per-cent sign, counts with separators; an empty value shows 0 in its format.
QString TuluCellText(const TField& f) {
  // The field type alone picks the format, so a new column in the records gets its look without a
  // change here. Share fields must already hold per-cent values: 45.6 shows as "45.6%". Text
  // passes unchanged, which lets LoadStaffTotal recognise a blank name.
  switch (f.DataType()) {
    case TFieldType::ftCurrency: return FormatFloat(QStringLiteral(",0"), f.AsCurrency().ToDouble());
    case TFieldType::ftFloat: return FormatFloat(QStringLiteral(",0.0%"), f.AsFloat());
    case TFieldType::ftSmallint:
    case TFieldType::ftInteger: return FormatFloat(QStringLiteral(",0"), double(f.AsInteger()));
    default: return f.AsString();
  }
}

}  // namespace

TFormAnalyzeForTulu::TFormAnalyzeForTulu(QWidget* parent) : TFormCustomChild(parent) {
  setObjectName(QStringLiteral("FormAnalyzeForTulu"));
  SetCaption(QStringLiteral("成績一覧"));
  const TReportToolButtons tools = MakeReportToolButtons(
      ToolBar, kTuluToolOrder, [this] { ButtonPreviewClick(); }, [this] { ButtonExportClick(); });
  ButtonPreview = tools.Preview;
  ButtonPrint = tools.Print;
  ButtonExport = tools.Export;
  ButtonSpare = MakeAnalyzeToolButton(ToolBar, "ButtonSpare", QString(), QString(), kTuluToolOrder + 3);
  ButtonSpare->setEnabled(false);

  auto* bands = new QVBoxLayout(ClientArea);
  bands->setContentsMargins(0, 0, 0, 0);
  bands->setSpacing(0);
  const TReportPeriodBar term = MakeReportPeriodBar(ClientArea, "PanelTerm", true);
  PanelTerm = term.Panel;
  DBoxStartDate = term.StartDate;
  DBoxEndDate = term.EndDate;
  ButtonPrevMonth = term.PrevMonth;
  ButtonNextMonth = term.NextMonth;
  ButtonMonthDirect = term.MonthDirect;
  term.Row->addStretch();
  // Both pickers share one handler, which tells them apart by the sender; the two month buttons
  // below do the same.
  DBoxStartDate->OnChange = [this](QObject* sender) { DBoxStartDateCloseUp(sender); };
  DBoxEndDate->OnChange = [this](QObject* sender) { DBoxStartDateCloseUp(sender); };
  ButtonPrevMonth->OnClick = [this](QObject* sender) { ButtonPrevMonthClick(sender); };
  ButtonNextMonth->OnClick = [this](QObject* sender) { ButtonPrevMonthClick(sender); };
  ButtonMonthDirect->OnClick = [this](QObject*) { ButtonMonthDirectClick(); };
  PopupMonth = new QMenu(this);
  PopupMonth->setObjectName(QStringLiteral("PopupMonth"));
  bands->addWidget(PanelTerm);

  auto* optionBand = new QWidget(ClientArea);
  auto* option = new QHBoxLayout(optionBand);
  option->setContentsMargins(8, 2, 8, 2);
  QLabel* labelShop = nullptr;
  PanelOffice = MakeAnalyzeSelector(optionBand, "PanelOffice", "LabelShop", QStringLiteral("店舗"), "ComboShop", 180,
                                    labelShop, ComboShop);
  option->addWidget(PanelOffice);
  option->addStretch();
  // The activated signal comes only from a choice made by the user, so the index that InitControls
  // sets in code starts no reload.
  connect(ComboShop, qOverload<int>(&QComboBox::activated), this, [this](int) { ComboShopChange(); });
  bands->addWidget(optionBand);

  PageMain = MakeSheetPageControl(ClientArea);
  SheetStaffTotalList = AddSheetTab(PageMain, "SheetStaffTotalList", QStringLiteral("スタッフ別成績一覧"));
  // The grid asks the page to paint its cells. The cells hold plain text only, and
  // GridStaffTotalDrawCell derives colour and alignment from the column and row.
  GridStaffTotal = MakeSheetGrid(SheetStaffTotalList, "GridStaffTotal");
  GridStaffTotal->OnDrawCell = [this](QObject*, QPainter& canvas, int col, int row, const QRect& rect,
                                      TGridDrawState) { GridStaffTotalDrawCell(canvas, col, row, rect); };
  AttachSheetMouseSelection(GridStaffTotal);
  GridStaffTotal->OnTopLeftChanged = [this](QObject*) { GridStaffTotal->InvalidateGrid(); };
}

// InitControls comes first so that the shop range is settled before a period exists. StartDate and
// EndDate are assigned before the pickers are touched: if a picker reports the change,
// SetStartDate or SetEndDate finds the same day and returns without building records.
void TFormAnalyzeForTulu::FormCreate() {
  TFormCustomChild::FormCreate();
  InitControls();
  const TDateTime today = Date();
  StartDate = StartOfTheMonth(today);
  EndDate = EndOfTheMonth(today);
  DBoxStartDate->SetDate(StartDate);
  DBoxEndDate->SetDate(EndDate);
  InstallAnalyzeTabPainter(this);
}

// Fills the shop box and picks the first shop by role. The box can be used with the akOffice role
// only. A user with akFront starts at CurrentShop, even when holding both roles.
void TFormAnalyzeForTulu::InitControls() {
  const bool office = TuluRole(akOffice);
  PanelOffice->setVisible(office);
  TStringList shops;
  if (ShopList) ShopList->FillStrings(&shops, QStringLiteral("全店合計"), false, true);
  {
    const QSignalBlocker block(ComboShop);
    AssignItems(ComboShop, shops);
  }
  ComboShop->setEnabled(office);
  ComboShop->setMaxVisibleItems(ComboDropDownCount);
  if (TuluRole(akFront)) {
    SetShop(CurrentShop);
    SelectItemObject(ComboShop, CurrentShop, false);
  } else {
    // Without akFront the page starts at all shops, then takes the object attached to the first
    // entry. The null set beforehand remains in force when the list is empty.
    SetShop(nullptr);
    if (ComboShop->count() > 0) {
      ComboShop->setCurrentIndex(0);
      SetShop(static_cast<TShop*>(ItemObject(ComboShop, 0)));
    }
  }
}

// Keeps Shop and the ID range in step; the record build reads only the range. A shop with ID 7
// gives 7 to 7, and null gives 0 to 9999, meaning all shops. The shared analysis module is told as
// well. The view is not refreshed here, so callers that need new records call UpdateView
// themselves.
void TFormAnalyzeForTulu::SetShop(TShop* shop) {
  Shop = shop;
  StartShopID = shop ? shop->ID() : 0;
  EndShopID = shop ? shop->ID() : 9999;
  GetDModuleAnalyze()->SetShop(shop);
}

void TFormAnalyzeForTulu::SetStartDate(TDateTime date) {
  // Days are compared without their time. This return also ends the circle in which setting the
  // picker calls back into this method, and it saves a rebuild when the same day is chosen again.
  if (DateOf(date) == DateOf(StartDate)) return;
  StartDate = DateOf(date);
  DBoxStartDate->SetDate(StartDate);
  UpdateView();
}

void TFormAnalyzeForTulu::SetEndDate(TDateTime date) {
  if (DateOf(date) == DateOf(EndDate)) return;
  EndDate = DateOf(date);
  DBoxEndDate->SetDate(EndDate);
  UpdateView();
}

// Changes both ends with a single rebuild. Both fields are stored before either picker is set, so
// a callback from a picker meets an unchanged day and does nothing. Calling SetStartDate and
// SetEndDate in turn would build twice, the first time for a mixed period.
void TFormAnalyzeForTulu::SetTerm(TDateTime start, TDateTime end) {
  StartDate = DateOf(start);
  EndDate = DateOf(end);
  DBoxStartDate->SetDate(StartDate);
  DBoxEndDate->SetDate(EndDate);
  UpdateView();
}

void TFormAnalyzeForTulu::UpdateView() {
  TAnalyzeWaitCursor cursor;
  // A build that runs longer than a second shows the wait dialog until it ends.
  TAnalyzeSlowLoadWait wait(1.0);
  // The title is set before the checks below, so it names the chosen period and shop even when the
  // records are not rebuilt.
  SetTitle(QStringLiteral("  ") + AnalyzeDayText(StartDate) + QStringLiteral("～") + AnalyzeDayText(EndDate) +
           QStringLiteral("の") + (Shop ? Shop->GetCaption() : QStringLiteral("全店合計")));
  if (PageMain->currentWidget() != SheetStaffTotalList) return;
  // Without the analysis items the sheet reads, the staff are told once what to set up; the
  // grid keeps what it showed.
  const int items = LargeCategoryAnalyzeItemList ? LargeCategoryAnalyzeItemList->Count() : 0;
  // A missing item list counts as 0 items and so ends here too, as long as at least one item is
  // needed.
  if (items < TuluAnalysisItemsNeeded) {
    ShowError(TuluAnalysisItemsMessage(items));
    return;
  }
  LoadStaffTotal();
}

void TFormAnalyzeForTulu::RefreshPage() {
  TFormCustomChild::RefreshPage();
  UpdateView();
}

// Rebuilds the records for the current range and period and copies them into the grid as text.
// Field 0 is kept out of the sheet, so field i stands in column i - 1 and the field names serve as
// the column heads.
void TFormAnalyzeForTulu::LoadStaffTotal() {
  TDModuleAnalyzeForTulu* dm = GetDModuleAnalyzeForTulu();
  dm->BuildStaffTotal(StartShopID, EndShopID, StartDate, EndDate);
  TMemDataSet& cds = dm->CDSStaff;
  TStringGrid* grid = GridStaffTotal;
  // Cleared at the old size here and again at the new size below, so that neither cells cut off by
  // the resize nor cells added by it bring back earlier text.
  TuluClearGridCells(grid);
  const int columns = cds.FieldCount() - 1;
  grid->SetColCount(columns);
  // One row for the heads plus one per record: 5 records give 6 rows. With no record the count
  // stays at 2, which leaves an empty body row under the fixed head row.
  grid->SetRowCount(std::max(cds.RecordCount() + 1, 2));
  TuluClearGridCells(grid);
  for (int i = 1; i < cds.FieldCount(); ++i) grid->SetCells(i - 1, 0, cds.Fields(i).FieldName());
  int row = 1;
  for (cds.First(); !cds.Eof(); cds.Next(), ++row) {
    for (int i = 1; i < cds.FieldCount(); ++i) grid->SetCells(i - 1, row, TuluCellText(cds.Fields(i)));
    // The name column is tested after trimming, so a name of spaces counts as missing too. A
    // record with ID 12 and no name then shows "(12)" and can still be told apart.
    if (grid->Cells(0, row).trimmed().isEmpty())
      grid->SetCells(0, row, QStringLiteral("(%1)").arg(cds.FieldByName(QStringLiteral("ID")).AsInteger()));
  }
  // The loop leaves the cursor behind the last record; it is put back to the first for later
  // readers of the record set.
  cds.First();
  grid->SetDefaultColWidth(56);
  // Set after the default width, so that the name column keeps its own 100.
  grid->SetColWidths(0, 100);
  grid->SetFixedRows(1);
  grid->SetFixedCols(1);
  grid->InvalidateGrid();
}

// Sends the picked day to the end of the period that belongs to the sender. A sender that is no
// date picker is ignored.
void TFormAnalyzeForTulu::DBoxStartDateCloseUp(QObject* Sender) {
  auto* picker = qobject_cast<TDateTimePicker*>(Sender);
  if (!picker) return;
  if (picker == DBoxStartDate)
    SetStartDate(picker->Date());
  else
    SetEndDate(picker->Date());
}

// Moves the period one month forward for ButtonNextMonth and one month back for any other sender.
// The shift works on copies, and SetTerm then takes over both ends together.
void TFormAnalyzeForTulu::ButtonPrevMonthClick(QObject* Sender) {
  TDateTime start = StartDate, end = EndDate;
  ShiftSheetTermByMonths(start, end, Sender == ButtonNextMonth ? 1 : -1);
  SetTerm(start, end);
}

// A month chosen from the menu replaces the whole period with that month, from its first to its
// last day, whatever free period was set before.
void TFormAnalyzeForTulu::BuildMonthMenu(int year) {
  BuildReportMonthMenu(PopupMonth, ButtonMonthDirect, year, this,
                       [this](TDateTime first) { SetTerm(first, EndOfTheMonth(first)); });
}

void TFormAnalyzeForTulu::ButtonMonthDirectClick() {
  // The menu is rebuilt at each click, so it opens on the year in which the current period starts.
  BuildMonthMenu(YearOf(StartDate));
  PopupUnder(PopupMonth, ButtonMonthDirect);
}

// Does nothing without the akOffice role, the same condition that enables the box. An index below
// 0 means no entry is chosen and leads to all shops.
void TFormAnalyzeForTulu::ComboShopChange() {
  if (!TuluRole(akOffice)) return;
  const int index = ComboShop->currentIndex();
  SetShop(index >= 0 ? static_cast<TShop*>(ItemObject(ComboShop, index)) : nullptr);
  UpdateView();
}

// Joins the tab caption and both days, as in "スタッフ別成績一覧 2024年4月1日（月）～2024年4月30日（火）.csv". The shop
// is not part of the name; PrintTitle does add it.
QString TFormAnalyzeForTulu::ExportFileName() const {
  return PageMain->tabText(PageMain->currentIndex()).trimmed() + u' ' + TuluDayWithWeekday(StartDate) +
         QStringLiteral("～") + TuluDayWithWeekday(EndDate) + QStringLiteral(".csv");
}

QString TFormAnalyzeForTulu::PrintTitle() const {
  return PageMain->tabText(PageMain->currentIndex()).trimmed() + u' ' + TuluDayWithWeekday(StartDate) +
         QStringLiteral("～") + TuluDayWithWeekday(EndDate) +
         (Shop ? u' ' + Shop->GetCaption() : QStringLiteral(" 全店合計"));
}

bool TFormAnalyzeForTulu::ExportCSV(const QString& fileName) {
  if (PageMain->currentWidget() != SheetStaffTotalList) return false;
  // ExportGridToCsv returns 0 on success; any other value is reported to the user and gives false.
  if (ExportGridToCsv(GridStaffTotal, fileName) == 0) return true;
  ShowCsvWriteError(fileName);
  return false;
}

void TFormAnalyzeForTulu::ButtonExportClick() {
  QString fileName = ExportFileName();
  // The dialog receives the proposed name by reference and may replace it, so the suffix is tested
  // only afterwards. A refusal ends the export before anything is written.
  if (!AskAnalyzeExportFile(fileName)) return;
  // The file type follows the name chosen: ".xml" is the records' data packet.
  if (QFileInfo(fileName).suffix().compare(QLatin1String("xml"), Qt::CaseInsensitive) == 0) {
    if (!SaveDataSetAsDataPacket(GetDModuleAnalyzeForTulu()->CDSStaff, fileName)) ShowCsvWriteError(fileName);
    return;
  }
  ExportCSV(fileName);
}

void TFormAnalyzeForTulu::ButtonPreviewClick() {
  ExecuteAnalyzePrint(1, Title(),
                      [this](TVesmarCustomPrintDlg* sender, TVesmarPrintParam* param) { PrintReport(sender, param); });
}

// Colours the printed cells by the same split as the screen: head row, name column, figures. The
// highlight of the current row is left out on paper. A missing Param counts as no preview.
void TFormAnalyzeForTulu::PrintReport(TVesmarCustomPrintDlg* Sender, TVesmarPrintParam* Param) {
  PrintGridReport(&Sender->Printer().Printer(), Param ? Param->Preview : false, 1, PrintTitle(), GridStaffTotal,
                  [](TStringGrid*, QPainter&, int col, int row, TCellParam& param) {
                    if (row == 0) {
                      param.Color = clSheetTitle;
                      param.HorzAlign = 1;
                      param.Font.setBold(true);
                    } else if (col == 0) {
                      param.Color = clSheetNameCol;
                    } else {
                      param.Color = clWhite;
                      param.HorzAlign = 2;
                    }
                  });
}

void TFormAnalyzeForTulu::PrintGrid(const QString& title, TStringGrid* grid, bool preview) {
  PrintGridReport(&NormalPrintDlg()->Printer().Printer(), preview, 1, title, grid);
}

void TFormAnalyzeForTulu::GridStaffTotalDrawCell(QPainter& canvas, int col, int row, const QRect& rect) {
  // Row 0 is excluded so that the head row never takes the selection colour.
  const bool current = row >= 1 && row == GridStaffTotal->Row();
  QFont font = canvas.font();
  // Bold is set on or off for each cell, so a figure does not depend on the font left on the
  // canvas by an earlier cell.
  font.setBold(row == 0);
  canvas.setFont(font);
  if (row == 0)
    DrawSheetCell(canvas, rect, GridStaffTotal->Cells(col, row), clSheetTitle, 1);
  else if (col == 0)
    DrawSheetCell(canvas, rect, GridStaffTotal->Cells(col, row), current ? clSheetSelected : clSheetNameCol, 0);
  else
    DrawSheetCell(canvas, rect, GridStaffTotal->Cells(col, row), current ? clSheetSelected : clWhite, 2);
}

// Hands out one shared page. The QPointer turns null when the page is destroyed, so the next call
// creates a new one instead of returning a dead pointer.
TFormAnalyzeForTulu* GetFormAnalyzeForTulu() {
  static QPointer<TFormAnalyzeForTulu> page;
  if (!page) page = CreateChildPage<TFormAnalyzeForTulu>();
  return page;
}
