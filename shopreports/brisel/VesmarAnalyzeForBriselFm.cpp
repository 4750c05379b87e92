/*
 * Builds the page of the ten-day sales report: period and shop controls above a grid with a line
 * per report item and a count/amount column pair per day, plus printing and CSV export. A choice
 * of period or shop goes through ApplyTerm, SetTerm and UpdateView, which rebuilds the line and
 * column lists, lays out the grid, has the data module fill Table and copies its cells out as
 * text. The grid's object slots hold pointers into Lines and Columns, and Table is keyed by the
 * same items, so all of them must be renewed together and in that order. Discount and counting
 * modes live in the data module and are mirrored by check boxes and the ini file.
 */
#include "shopreports/brisel/VesmarAnalyzeForBriselFm.h"

#include "core/model/ShopClasses.h"
#include "core/model/ValueTables.h"
#include "core/settings/VesmarEnvironments.h"
#include "core/support/StoreChanges.h"
#include "platform/inifile/IniFiles.h"
#include "platform/rtl/Formats.h"
#include "reports/VesmarAnalyzeBaseTools.h"
#include "reports/VesmarAnalyzes.h"
#include "reports/VesmarCustomTermAnalyzeFm.h"
#include "reports/VesmarOriginalSheet.h"
#include "reports/VesmarReportBars.h"
#include "shopreports/brisel/VesmarAnalyzeForBriselDm.h"
#include "ui/controls/StringGrid.h"
#include "ui/dates/XvDatePicker.h"
#include "ui/forms/FormUtility.h"
#include "ui/printing/CellPaint.h"
#include "ui/printing/VesmarPrintDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int kBriselToolOrder = 200;
// LoadSettings and SaveSettings share this ini section; changing it on its own would drop the
// choices already stored.
const QString kBriselSection = QStringLiteral("Original_3");
// The heading row picks its colour by column parity: even data columns hold counts, odd ones
// amounts. Screen and print use the same constants.
constexpr TColor kBriselEvenHeader = 0xA5BC7E;
constexpr TColor kBriselOddHeader = 0xBCFCDE;
constexpr TColor kBriselCaption = 0xA5FFFF;

// Without an Environment no role is held, so the page then behaves as neither office nor front.
bool BriselRole(int role) { return Environment && Environment->HasRole(role); }

// The lines whose caption reaches over the label column, right-aligned.
bool BriselWideCaption(int lineID) { return lineID == 110 || lineID == 131 || lineID == 132 || lineID == 140; }

// The position (1, 2, ...) of a label character in column 0, 0 for none.
int BriselLabelPosition(const TStringGrid* grid, int row) {
  // The slot holds the number itself cast to a pointer, so it must not be dereferenced; a cleared
  // slot (nullptr) reads as 0.
  return static_cast<int>(reinterpret_cast<intptr_t>(grid->Objects(0, row)));
}

// The quoted characters are literals, the rest format codes: 1 May 2024 gives "2024年05月".
QString BriselMonthCaption(TDateTime date) { return FormatDateTime(QStringLiteral("yyyy'年'mm'月'"), date); }

// Adds the short weekday name in full-width brackets after the date.
QString BriselDayText(TDateTime date) {
  return FormatDateTime(QStringLiteral("yyyy'年'mm'月'dd'日'"), date) + QStringLiteral("（") +
         FormatDateTime(QStringLiteral("ddd"), date) + QStringLiteral("）");
}

}  // namespace

TFormAnalyzeForBrisel::TFormAnalyzeForBrisel(QWidget* parent)
    : TFormCustomChild(parent),
      Lines(std::make_unique<TNumberedList>(true)),
      Columns(std::make_unique<TDateItemList>(true)) {
  WatchStores({QString::fromLatin1(kStoreSlips)});
  setObjectName(QStringLiteral("FormAnalyzeForBrisel"));
  SetCaption(QStringLiteral("売上旬報"));
  const TReportToolButtons tools = MakeReportToolButtons(
      ToolBar, kBriselToolOrder, [this] { ButtonPreviewClick(); }, [this] { ButtonExportClick(); });
  ButtonPreview = tools.Preview;
  ButtonPrint = tools.Print;
  ButtonExport = tools.Export;
  // An empty button at order 203 that stays disabled.
  ButtonSpare = MakeAnalyzeToolButton(ToolBar, "ButtonSpare", QString(), QString(), kBriselToolOrder + 3);
  ButtonSpare->setEnabled(false);

  auto* bands = new QVBoxLayout(ClientArea);
  bands->setContentsMargins(0, 0, 0, 0);
  bands->setSpacing(0);
  PanelTerm = new QWidget(ClientArea);
  PanelTerm->setObjectName(QStringLiteral("PanelTerm"));
  auto* termRows = new QVBoxLayout(PanelTerm);
  termRows->setContentsMargins(8, 2, 8, 2);
  termRows->setSpacing(2);
  LabelInfo = MakeAnalyzeLabel(PanelTerm, "LabelInfo", QStringLiteral("  表示する期間を指定して「適用」ボタンを押してください"));
  LabelInfo->setStyleSheet(QStringLiteral("color: red;"));
  termRows->addWidget(LabelInfo);
  auto* term = new QHBoxLayout;
  termRows->addLayout(term);
  // Radio buttons exclude each other within one parent. These two belong to PanelTerm and the
  // three ten-day parts to PanelMonth, so they form two independent groups; moving them under one
  // parent would merge the choices.
  RadioMonth = new QRadioButton(QStringLiteral("月指定"), PanelTerm);
  RadioMonth->setObjectName(QStringLiteral("RadioMonth"));
  RadioAny = new QRadioButton(QStringLiteral("任意で指定"), PanelTerm);
  RadioAny->setObjectName(QStringLiteral("RadioAny"));
  RadioMonth->setChecked(true);
  term->addWidget(RadioMonth);
  PanelMonth = new QWidget(PanelTerm);
  PanelMonth->setObjectName(QStringLiteral("PanelMonth"));
  auto* month = new QHBoxLayout(PanelMonth);
  month->setContentsMargins(0, 0, 0, 0);
  ButtonMonthDirect = MakeAnalyzeButton(PanelMonth, "ButtonMonthDirect", QString(), 0, 96);
  // Pins the size the button was created with, so that the layout does not resize it when the
  // month caption is set later.
  ButtonMonthDirect->setFixedSize(ButtonMonthDirect->size());
  month->addWidget(ButtonMonthDirect);
  RadioMonth_1 = new QRadioButton(QStringLiteral("上旬（1～10日）"), PanelMonth);
  RadioMonth_2 = new QRadioButton(QStringLiteral("中旬（11～20日）"), PanelMonth);
  RadioMonth_3 = new QRadioButton(QStringLiteral("下旬（21～末日）"), PanelMonth);
  RadioMonth_1->setObjectName(QStringLiteral("RadioMonth_1"));
  RadioMonth_2->setObjectName(QStringLiteral("RadioMonth_2"));
  RadioMonth_3->setObjectName(QStringLiteral("RadioMonth_3"));
  RadioMonth_1->setChecked(true);
  for (QRadioButton* r : {RadioMonth_1, RadioMonth_2, RadioMonth_3}) month->addWidget(r);
  term->addWidget(PanelMonth);
  term->addWidget(RadioAny);
  const TReportPeriodBar anyTerm = MakeReportPeriodBar(PanelTerm, "PanelAny", false, QStringLiteral("開始日"));
  anyTerm.Row->setContentsMargins(0, 0, 0, 0);
  PanelAny = anyTerm.Panel;
  DBoxStartDate = anyTerm.StartDate;
  DBoxEndDate = anyTerm.EndDate;
  ButtonPrevMonth = anyTerm.PrevMonth;
  ButtonNextMonth = anyTerm.NextMonth;
  term->addWidget(PanelAny);
  ButtonApply = MakeAnalyzeButton(PanelTerm, "ButtonApply", QStringLiteral("適用"), 0, 64);
  ButtonApply->setFixedSize(ButtonApply->size());
  term->addWidget(ButtonApply);
  term->addStretch();
  auto* boxes = new QHBoxLayout;
  termRows->addLayout(boxes);
  CBoxShowHoliday = new QCheckBox(QStringLiteral("休みの日も表示"), PanelTerm);
  CBoxBeforeOff = new QCheckBox(QStringLiteral("値引前の金額"), PanelTerm);
  CBoxAllowDuplicate = new QCheckBox(QStringLiteral("技術客を個別に集計"), PanelTerm);
  CBoxShowHoliday->setObjectName(QStringLiteral("CBoxShowHoliday"));
  CBoxBeforeOff->setObjectName(QStringLiteral("CBoxBeforeOff"));
  CBoxAllowDuplicate->setObjectName(QStringLiteral("CBoxAllowDuplicate"));
  for (QCheckBox* box : {CBoxShowHoliday, CBoxBeforeOff, CBoxAllowDuplicate}) {
    boxes->addWidget(box);
    // The clicked signal comes from the user and not from setChecked. With toggled, ticking
    // CBoxBeforeOff in LoadSettings would run the handler while CBoxAllowDuplicate is still
    // unticked and reset a loaded CountType of 1 to 0.
    connect(box, &QCheckBox::clicked, this, [this] { CBoxShowHolidayClick(); });
  }
  QLabel* labelShop = nullptr;
  PanelOffice = MakeAnalyzeSelector(PanelTerm, "PanelOffice", "LabelShop", QStringLiteral("店舗"), "ComboShop", 180,
                                    labelShop, ComboShop);
  boxes->addSpacing(24);
  boxes->addWidget(PanelOffice);
  boxes->addStretch();
  bands->addWidget(PanelTerm);
  connect(RadioMonth, &QRadioButton::toggled, this, [this] { RadioMonthClick(); });
  connect(RadioAny, &QRadioButton::toggled, this, [this] { RadioMonthClick(); });
  ButtonMonthDirect->OnClick = [this](QObject*) { ButtonMonthDirectClick(); };
  ButtonPrevMonth->OnClick = [this](QObject* sender) { ButtonPrevMonthClick(sender); };
  // Both arrows share one handler, which tells the direction from the sender.
  ButtonNextMonth->OnClick = [this](QObject* sender) { ButtonPrevMonthClick(sender); };
  ButtonApply->OnClick = [this](QObject*) { ButtonApplyClick(); };
  // The activated signal reports a user's choice only; code that sets the index must call SetShop
  // itself, as InitControls does.
  connect(ComboShop, qOverload<int>(&QComboBox::activated), this, [this](int) { ComboShopChange(); });
  PopupMonth = new QMenu(this);
  PopupMonth->setObjectName(QStringLiteral("PopupMonth"));

  auto* gridArea = new QWidget(ClientArea);
  gridArea->setObjectName(QStringLiteral("PanelGrid"));
  bands->addWidget(gridArea, 1);
  GridData = MakeSheetGrid(gridArea, "GridData");
  GridData->OnDrawCell = [this](QObject*, QPainter& canvas, int col, int row, const QRect& rect, TGridDrawState) {
    GridDataDrawCell(canvas, col, row, rect);
  };
  AttachSheetMouseSelection(GridData);
  // Some cells paint beyond their own rectangle (see GridDataDrawCell), so a scroll repaints the
  // whole grid instead of leaving pieces of such text behind.
  GridData->OnTopLeftChanged = [this](QObject*) { GridData->InvalidateGrid(); };
}

TFormAnalyzeForBrisel::~TFormAnalyzeForBrisel() {
  Table.reset();  // before the lists it is keyed by
}

// Starts with the whole current month as the term, which fills the date boxes and gives the month
// menu its year. No report is built here; the grid stays hidden until a term is applied.
void TFormAnalyzeForBrisel::FormCreate() {
  TFormCustomChild::FormCreate();
  const TDateTime today = Date();
  StartDate = StartOfTheMonth(today);
  EndDate = EndOfTheMonth(today);
  DBoxStartDate->SetDate(StartDate);
  DBoxEndDate->SetDate(EndDate);
  InitControls();
}

void TFormAnalyzeForBrisel::InitControls() {
  const TDateTime today = Date();
  // The tool tip is more than a hint: ApplyTerm parses it to learn the chosen month, while the
  // caption is only for show. Whoever changes one must change the other.
  ButtonMonthDirect->setToolTip(FormatDateTime(QStringLiteral("yyyy/mm/dd"), today));
  ButtonMonthDirect->SetCaption(BriselMonthCaption(today));
  // Preselects the part of the month today falls in: the 10th gives the first, the 11th and the
  // 20th the second, the 21st the third.
  const int day = DayOf(today);
  (day <= 10 ? RadioMonth_1 : day <= 20 ? RadioMonth_2 : RadioMonth_3)->setChecked(true);
  RadioMonth->setChecked(true);
  // Called directly because setChecked emits no toggled signal when the button is already checked,
  // and the panels must match in any case.
  RadioMonthClick();
  CBoxShowHoliday->setChecked(false);
  GridData->hide();
  const bool office = BriselRole(akOffice);
  PanelOffice->setVisible(office);
  TStringList shops;
  if (ShopList) ShopList->FillStrings(&shops, QStringLiteral("全店合計"), false, true);
  {
    const QSignalBlocker block(ComboShop);
    AssignItems(ComboShop, shops);
  }
  ComboShop->setEnabled(office);
  ComboShop->setMaxVisibleItems(ComboDropDownCount);
  // A front user starts on the current shop, others on the first entry of the list. The combo can
  // be changed with the office role only.
  if (BriselRole(akFront)) {
    SetShop(CurrentShop);
    SelectItemObject(ComboShop, CurrentShop, false);
  } else {
    // Falls back to the whole chain when the list is empty.
    SetShop(nullptr);
    if (ComboShop->count() > 0) {
      ComboShop->setCurrentIndex(0);
      SetShop(static_cast<TShop*>(ItemObject(ComboShop, 0)));
    }
  }
  LoadSettings();
}

// Takes the modes into the data module first and then shows them in the boxes. The module's
// present values serve as defaults, so a missing key changes nothing, and a stored value other
// than 1 shows as unticked.
void TFormAnalyzeForBrisel::LoadSettings() {
  TDModuleAnalyzeForBrisel* dm = GetDModuleAnalyzeForBrisel();
  if (!Environment) return;
  std::unique_ptr<TIniFile> ini = Environment->CreateIniFile();
  CBoxShowHoliday->setChecked(ini->ReadBool(kBriselSection, QStringLiteral("ShowHoliday"), false));
  dm->SalesType = ini->ReadInteger(kBriselSection, QStringLiteral("SalesType"), dm->SalesType);
  dm->CountType = ini->ReadInteger(kBriselSection, QStringLiteral("CountType"), dm->CountType);
  CBoxBeforeOff->setChecked(dm->SalesType == 1);
  CBoxAllowDuplicate->setChecked(dm->CountType == 1);
}

// Runs from ApplyTerm, so a ticked box is stored once a term is applied and not at the click. The
// two modes come from the data module, which CBoxShowHolidayClick keeps in step with the boxes.
void TFormAnalyzeForBrisel::SaveSettings() {
  if (!Environment) return;
  TDModuleAnalyzeForBrisel* dm = GetDModuleAnalyzeForBrisel();
  std::unique_ptr<TIniFile> ini = Environment->CreateIniFile();
  ini->WriteBool(kBriselSection, QStringLiteral("ShowHoliday"), CBoxShowHoliday->isChecked());
  ini->WriteInteger(kBriselSection, QStringLiteral("SalesType"), dm->SalesType);
  ini->WriteInteger(kBriselSection, QStringLiteral("CountType"), dm->CountType);
}

// Turns the shop into an ID range for the queries: shop 12 gives 12 to 12, null gives 0 to 9999
// for all shops.
void TFormAnalyzeForBrisel::SetShop(TShop* shop) {
  Shop = shop;
  StartShopID = shop ? shop->ID() : 0;
  EndShopID = shop ? shop->ID() : 9999;
}

void TFormAnalyzeForBrisel::RadioMonthClick() {
  PanelMonth->setVisible(RadioMonth->isChecked());
  PanelAny->setVisible(RadioAny->isChecked());
}

// Picking a month changes only the button's caption and tool tip; the report follows when the term
// is applied.
void TFormAnalyzeForBrisel::BuildMonthMenu(int year) {
  BuildReportMonthMenu(PopupMonth, ButtonMonthDirect, year, this, [this](TDateTime first) {
    ButtonMonthDirect->SetCaption(BriselMonthCaption(first));
    ButtonMonthDirect->setToolTip(FormatDateTime(QStringLiteral("yyyy/mm/dd"), first));
  });
}

void TFormAnalyzeForBrisel::ButtonMonthDirectClick() {
  BuildMonthMenu(YearOf(StartDate));
  PopupUnder(PopupMonth, ButtonMonthDirect);
}

// Works on copies and moves only the date boxes; StartDate and EndDate keep the term in force
// until it is applied.
void TFormAnalyzeForBrisel::ButtonPrevMonthClick(QObject* Sender) {
  TDateTime start = StartDate, end = EndDate;
  ShiftSheetTermByMonths(start, end, Sender == ButtonNextMonth ? 1 : -1);
  DBoxStartDate->SetDate(start);
  DBoxEndDate->SetDate(end);
}

// Derives the term from whichever radio is checked, builds the report and then stores the
// settings.
void TFormAnalyzeForBrisel::ApplyTerm() {
  TDateTime start = StartDate, end = EndDate;
  if (RadioMonth->isChecked()) {
    // An unreadable tool tip yields 0, and the term in force is then used again.
    const TDateTime day = StrToDateDef(ButtonMonthDirect->toolTip(), 0);
    if (day > 0) {
      // The tool tip may hold any day of the month (today at the start), so it is brought back to
      // the 1st before days are added.
      const TDateTime first = StartOfTheMonth(day);
      if (RadioMonth_1->isChecked()) {
        start = first;
        // Both ends count: the 1st plus 9 is the 10th, and the second part runs from plus 10 to
        // plus 19, the 11th to the 20th.
        end = first + 9;
      } else if (RadioMonth_2->isChecked()) {
        start = first + 10;
        end = first + 19;
      } else {
        start = first + 20;
        // The last part varies with the month, from 8 days in a 28-day February to 11 in a 31-day
        // month.
        end = EndOfTheMonth(first);
      }
    }
  } else {
    start = DBoxStartDate->Date();
    end = DBoxEndDate->Date();
  }
  SetTerm(start, end);
  SaveSettings();
}

void TFormAnalyzeForBrisel::SetTerm(TDateTime start, TDateTime end) {
  // Drops any time of day so that the term consists of whole days, then writes it back to the date
  // boxes, also when it came from the month radios.
  StartDate = DateOf(start);
  EndDate = DateOf(end);
  DBoxStartDate->SetDate(StartDate);
  DBoxEndDate->SetDate(EndDate);
  UpdateView();
}

void TFormAnalyzeForBrisel::UpdateView() {
  TAnalyzeWaitCursor cursor;
  // A build that runs longer than a second shows the wait dialog until it ends.
  TAnalyzeSlowLoadWait wait(1.0);
  SetTitle(QStringLiteral("  ") + GetTermText() + QStringLiteral("の") +
           (Shop ? Shop->GetCaption() : QStringLiteral("全店合計")));
  NoteStoresRead();
  // The order matters: new lists and table first, then the grid bound to the new items, then the
  // queries into the table, and the text last. Until BuildGridLayout has run, the grid's slots may
  // still point at items of the previous build.
  BuildColumns();
  BuildGridLayout();
  GetDModuleAnalyzeForBrisel()->BuildReport(StartShopID, EndShopID, StartDate, EndDate, Table.get());
  FillGrid();
}

// Rebuilds with the term, shop and modes in force, without reading the period controls into a new
// term or saving settings.
void TFormAnalyzeForBrisel::StoresChanged() { UpdateView(); }

QString TFormAnalyzeForBrisel::GetTermText() const {
  if (RadioMonth->isChecked()) {
    const QRadioButton* part = RadioMonth_1->isChecked() ? RadioMonth_1 : RadioMonth_2->isChecked() ? RadioMonth_2 : RadioMonth_3;
    return ButtonMonthDirect->Caption() + QStringLiteral("　") + part->text();
  }
  return BriselDayText(StartDate) + QStringLiteral("～") + BriselDayText(EndDate);
}

void TFormAnalyzeForBrisel::BuildColumns() {
  // The table is keyed by the items of both lists, so it goes before they are refilled.
  Table.reset();
  TDModuleAnalyzeForBrisel::BuildColumns(Columns.get(), StartDate, EndDate);
  TDModuleAnalyzeForBrisel::BuildLines(Lines.get());
  Table = std::make_unique<TValueTable>(Lines.get(), Columns.get());
}

void TFormAnalyzeForBrisel::BuildGridLayout() {
  TStringGrid* grid = GridData;
  const auto clear = [grid] {
    for (int r = 0; r < grid->RowCount(); ++r)
      for (int c = 0; c < grid->ColCount(); ++c) {
        grid->SetCells(c, r, QString());
        grid->SetObjects(c, r, nullptr);
      }
  };
  // Cleared at the old size and again at the new one, so that neither cells lost by shrinking nor
  // cells gained by growing keep text or pointers from the previous build.
  clear();
  // Two label columns and a pair per item: ten days plus the two totals make 12 items and 26
  // columns. The minimums leave one pair and one row beyond the fixed ones set below.
  grid->SetColCount(std::max(2 + 2 * Columns->Count(), 4));
  grid->SetRowCount(std::max(2 + Lines->Count(), 3));
  clear();
  grid->SetCells(1, 1, QStringLiteral("メニュー"));
  for (int i = 0; i < Columns->Count(); ++i) {
    TDateItem* item = Columns->GetItem(i);
    const int col = 2 + 2 * i;
    grid->SetCells(col + 1, 0, item->GetCaption());
    grid->SetCells(col, 1, QStringLiteral("数"));
    grid->SetCells(col + 1, 1, QStringLiteral("金額"));
    // Both columns of a pair carry the day item, so FillGrid can look up any column by itself. The
    // slots are untyped and must be read back as the type stored here.
    grid->SetObjects(col, 0, item);
    grid->SetObjects(col + 1, 0, item);
  }
  // The vertical labels of column 0, a character a row from each block's first row.
  struct TBlock {
    QString Text;
    int Position = -1;
  } blocks[3] = {{QStringLiteral("美容売上")}, {QStringLiteral("ブゼ商品")}, {QStringLiteral("顧客内容")}};
  for (int i = 0; i < Lines->Count(); ++i) {
    const TNumberedObject* line = Lines->GetItem(i);
    const int row = 2 + i;
    grid->SetCells(1, row, line->GetCaption());
    grid->SetObjects(1, row, const_cast<TNumberedObject*>(line));
    const int id = line->ID();
    // Sorts lines into label blocks by ID: 101 to 109 the first, below 100 and 130 the second, 151
    // to 189 the third. Others, such as 110 or 140, get no label of their own.
    const int block = (id > 100 && id < 110) ? 0 : (id < 100 || id == 130) ? 1 : (id > 150 && id < 190) ? 2 : -1;
    if (block >= 0 && blocks[block].Position < 0) blocks[block].Position = row;
  }
  for (const TBlock& b : blocks) {
    if (b.Position < 0) continue;
    // A label runs down from its block's first row whatever the block's length, and stops at the
    // grid's last row. A block without lines gets no label.
    for (int k = 0; k < b.Text.size() && b.Position + k < grid->RowCount(); ++k) {
      grid->SetCells(0, b.Position + k, b.Text.at(k));
      // Stored from 1 up, since 0 is what an empty slot reads as; drawing and printing treat
      // positions above 1 differently.
      grid->SetObjects(0, b.Position + k, reinterpret_cast<void*>(static_cast<intptr_t>(k + 1)));
    }
  }
  grid->SetFixedRows(2);
  grid->SetFixedCols(2);
  grid->SetColWidths(0, 22);
  grid->SetColWidths(1, 120);
}

void TFormAnalyzeForBrisel::FillGrid() {
  TStringGrid* grid = GridData;
  for (int col = 2; col < grid->ColCount(); ++col) {
    const auto* item = static_cast<const TDateItem*>(grid->Objects(col, 0));
    if (!item) continue;
    for (int row = 2; row < grid->RowCount(); ++row) {
      const auto* line = static_cast<const TNumberedObject*>(grid->Objects(1, row));
      // A missing line, table or cell leaves the text blank, as BuildGridLayout cleared it.
      const TValueTableElement* cell = line && Table ? Table->GetCell(line, item) : nullptr;
      if (!cell) continue;
      if (col % 2 == 0)
        grid->SetCells(col, row, FormatFloat(line->ID() == 190 ? QStringLiteral("0.0#") : QStringLiteral(",0"), cell->Value));
      else
        grid->SetCells(col, row, FormatFloat(QStringLiteral(",0"), cell->Value2));
    }
  }
  // Runs after the table is filled, because the widths depend on the counts.
  ApplyHolidayColumns();
  grid->show();
  grid->InvalidateGrid();
}

int TFormAnalyzeForBrisel::FindTotalCustomerRow() const {
  for (int row = 2; row < GridData->RowCount(); ++row)
    if (const auto* line = static_cast<const TNumberedObject*>(GridData->Objects(1, row)); line && line->ID() == 160)
      return row;
  return -1;
}

void TFormAnalyzeForBrisel::ApplyHolidayColumns() {
  const int totalRow = FindTotalCustomerRow();
  if (totalRow < 0) return;
  const TNumberedObject* line = static_cast<const TNumberedObject*>(GridData->Objects(1, totalRow));
  for (int col = 2; col + 1 < GridData->ColCount(); col += 2) {
    const auto* item = static_cast<const TDateItem*>(GridData->Objects(col, 0));
    const TValueTableElement* cell = item && Table ? Table->GetCell(line, item) : nullptr;
    const bool hide = !CBoxShowHoliday->isChecked() && (!cell || cell->Value == 0);
    // A width of -1 hides the column; the pair is hidden or shown as one.
    GridData->SetColWidths(col, hide ? -1 : 32);
    GridData->SetColWidths(col + 1, hide ? -1 : 64);
  }
}

void TFormAnalyzeForBrisel::ButtonApplyClick() { ApplyTerm(); }

// Shared by all three boxes. Showing or hiding days takes effect at once on the present table,
// whereas the two modes change the figures only at the next build.
void TFormAnalyzeForBrisel::CBoxShowHolidayClick() {
  TDModuleAnalyzeForBrisel* dm = GetDModuleAnalyzeForBrisel();
  dm->SalesType = CBoxBeforeOff->isChecked() ? 1 : 0;
  dm->CountType = CBoxAllowDuplicate->isChecked() ? 1 : 0;
  if (Table) ApplyHolidayColumns();
}

void TFormAnalyzeForBrisel::ComboShopChange() {
  if (!BriselRole(akOffice)) return;
  const int index = ComboShop->currentIndex();
  SetShop(index >= 0 ? static_cast<TShop*>(ItemObject(ComboShop, index)) : nullptr);
  // Applies the period controls as well, so a period chosen but not yet applied takes effect along
  // with the shop.
  ApplyTerm();
}

QString TFormAnalyzeForBrisel::ExportFileName() const {
  return GetTermText() + u' ' + (Shop ? Shop->GetCaption() : QStringLiteral("全店合計")) + QStringLiteral(".csv");
}

bool TFormAnalyzeForBrisel::ExportCSV(const QString& fileName) {
  // A result of 0 means the file was written; anything else shows the error message and returns
  // false.
  if (ExportGridToCsv(GridData, fileName) == 0) return true;
  ShowCsvWriteError(fileName);
  return false;
}

void TFormAnalyzeForBrisel::ButtonExportClick() {
  QString fileName = ExportFileName();
  // A slash in a shop name would read as a folder separator, so both kinds become their full-width
  // forms: "A/B" turns into "A／B".
  fileName.replace(u'/', u'／').replace(u'\\', u'＼');
  if (AskCsvFileName(fileName)) ExportCSV(fileName);
}

void TFormAnalyzeForBrisel::ButtonPreviewClick() {
  ExecuteAnalyzePrint(1, Title(),
                      [this](TVesmarCustomPrintDlg* sender, TVesmarPrintParam* param) { PrintReport(sender, param); });
}

void TFormAnalyzeForBrisel::PrintReport(TVesmarCustomPrintDlg* Sender, TVesmarPrintParam* Param) {
  const QString title = GetTermText() + QStringLiteral(" 売上旬報\r\n\r\n") +
                        (Shop ? Shop->GetCaption() : QStringLiteral("全店合計"));
  // The callback repeats the colours, alignments and overhangs of GridDataDrawCell for paper,
  // without the highlight of the current row. A change to the look of one has to be made in the
  // other too.
  PrintGridReport(&Sender->Printer().Printer(), Param, title, GridData,
                  [](TStringGrid* grid, QPainter&, int col, int row, TCellParam& param) {
                    if (row == 0) {
                      param.Color = clSheetTitle;
                      if (!param.Text.isEmpty()) param.ExpandRect(2, 0, 0, 0);
                    } else if (row == 1) {
                      param.Color = col % 2 == 0 ? kBriselEvenHeader : kBriselOddHeader;
                      param.HorzAlign = 1;
                    } else if (col == 0) {
                      param.Color = clSheetNameCol;
                      param.HorzAlign = 1;
                      if (BriselLabelPosition(grid, row) > 1) param.ExpandRect(0, 2, 0, 0);
                    } else if (col == 1) {
                      param.Color = kBriselCaption;
                      const auto* line = static_cast<const TNumberedObject*>(grid->Objects(1, row));
                      if (line && BriselWideCaption(line->ID())) {
                        param.HorzAlign = 2;
                        // Widens the cell to the left by column 0 and the grid line between, the
                        // same reach as on screen.
                        param.ExpandRect(grid->ColWidths(0) + grid->GridLineWidth(), 0, 0, 0);
                      }
                    } else {
                      param.Color = clWhite;
                      param.HorzAlign = 2;
                    }
                  });
}

void TFormAnalyzeForBrisel::GridDataDrawCell(QPainter& canvas, int col, int row, const QRect& rect) {
  // The two heading rows are never highlighted; below them the whole row of the grid's cursor
  // takes the selection colour, labels included.
  const bool current = row >= 2 && row == GridData->Row();
  const QString text = GridData->Cells(col, row);
  if (row == 0) {
    // A day's caption stands in the amount column of its pair and starts 2 pixels left of it.
    if (text.isEmpty()) {
      DrawSheetCell(canvas, rect, text, clSheetTitle, 0);
    } else {
      // Clipping would cut off the part that lies outside the cell's own rectangle.
      canvas.setClipping(false);
      DrawSheetCell(canvas, rect.adjusted(-2, 0, 0, 0), text, clSheetTitle, 0);
    }
  } else if (row == 1) {
    DrawSheetCell(canvas, rect, text, col % 2 == 0 ? kBriselEvenHeader : kBriselOddHeader, 1);
  } else if (col == 0) {
    // The characters of a label after its first stand 2 pixels higher: they read as a word.
    const TColor background = current ? clSheetSelected : clSheetNameCol;
    // Fills the full cell first, because the text drawn 2 pixels higher would leave a strip at the
    // bottom unpainted.
    canvas.fillRect(rect, ToQColor(background));
    DrawSheetCell(canvas, BriselLabelPosition(GridData, row) > 1 ? rect.translated(0, -2) : rect, text, background, 1);
  } else if (col == 1) {
    const auto* line = static_cast<const TNumberedObject*>(GridData->Objects(1, row));
    const TColor background = current ? clSheetSelected : kBriselCaption;
    if (line && BriselWideCaption(line->ID())) {
      // The totals' captions reach over the label column, right-aligned.
      canvas.setClipping(false);
      DrawSheetCell(canvas, rect.adjusted(-(GridData->ColWidths(0) + GridData->GridLineWidth()), 0, 0, 0), text,
                    background, 2);
    } else {
      DrawSheetCell(canvas, rect, text, background, 0);
    }
  } else {
    DrawSheetCell(canvas, rect, text, current ? clSheetSelected : clWhite, 2);
  }
}

TFormAnalyzeForBrisel* GetFormAnalyzeForBrisel() {
  // The guarded pointer turns null when the page is destroyed, so the next call creates a new one;
  // otherwise callers share the same page.
  static QPointer<TFormAnalyzeForBrisel> page;
  if (!page) page = CreateChildPage<TFormAnalyzeForBrisel>();
  return page;
}
