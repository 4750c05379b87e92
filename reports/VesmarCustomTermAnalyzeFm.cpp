/*
 * The common base of the period analysis pages: it holds the period, the shop and the tax display
 * and builds the bands that choose them. The user's choices end in setters that store the value
 * and report the change. A changed period goes through TermChanged, which renews captions and the
 * period's tax before RunLoadData calls LoadData; a changed tax display reloads directly, and a
 * changed shop only renews the title here. TermMode decides which controls are shown and how the
 * month menu is read. Initializing holds back loads and storing while the selectors are filled.
 */
#include "reports/VesmarCustomTermAnalyzeFm.h"

#include "reports/VesmarAnalyzeBaseTools.h"

#include "core/model/ShopClasses.h"
#include "core/model/TaxRules.h"
#include "core/settings/VesmarEnvironments.h"
#include "core/support/StoreChanges.h"
#include "platform/rtl/Formats.h"
#include "platform/rtl/StringList.h"
#include "ui/controls/StringGrid.h"
#include "ui/controls/VesmarDialogs.h"
#include "ui/dates/XvDatePicker.h"
#include "ui/forms/FormUtility.h"
#include "ui/printing/CellPaint.h"
#include "ui/printing/VesmarPrintDlg.h"

#include <QAction>
#include <QComboBox>
#include <QCursor>
#include <QEvent>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QTabBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// A static inside a function is built at its first use, so a lookup can be installed even while
// other global objects are still being set up.
TPeriodTaxLookup& TermAnalyzeTaxLookup() {
  static TPeriodTaxLookup lookup;
  return lookup;
}

// Answers false without an environment, which spares the callers a null check of their own.
bool TermAnalyzeRole(int role) { return Environment && Environment->HasRole(role); }

// The end of a month (23:59:59.999 of its last day).
TDateTime TermAnalyzeMonthEnd(TDateTime date) { return EndOfTheDay(EndOfTheMonth(date)); }

// Monday of the week of the date (weeks run Monday to Sunday).
TDateTime TermAnalyzeMonday(TDateTime date) { return DateOf(date) - (DayOfWeek(date) + 5) % 7; }

// Tool buttons of the base after a page's own (lower help-context numbers go first).
constexpr int kTermAnalyzeToolOrder = 9000;
// A load running longer than this shows the wait dialog until it ends.
constexpr double kTermAnalyzeSlowLoadSeconds = 1.0;

}  // namespace

// ---- the period tax lookup ------------------------------------------------------------------

void SetPeriodTaxLookup(TPeriodTaxLookup lookup) { TermAnalyzeTaxLookup() = std::move(lookup); }

bool PeriodTaxLookupInstalled() { return static_cast<bool>(TermAnalyzeTaxLookup()); }

bool LookUpPeriodTax(int startShopID, int endShopID, TDateTime startDate, TDateTime endDate, uint8_t mode,
                     uint8_t& taxType, double& taxRate) {
  // An installed lookup decides alone, its result included; the lines below serve only when there
  // is none.
  if (const TPeriodTaxLookup& lookup = TermAnalyzeTaxLookup())
    return lookup(startShopID, endShopID, startDate, endDate, mode, taxType, taxRate);
  taxType = static_cast<uint8_t>(Environment ? Environment->GetTaxTypeOfDate(startDate) : 1);
  taxRate = GetConsumptionTaxRate(startDate);
  // In this fallback the start date alone counts; the shops, the end date and the mode play no
  // part. True means that the rate of that date equals the environment's rate.
  return Environment && taxRate == Environment->GetTaxRate();
}

// Unpacks the preview flag and the orientation from the print dialog's parameters; param must not
// be null.
void PrintGridReport(QPrinter* printer, const TVesmarPrintParam* param, const QString& title, TStringGrid* grid,
                     const TGridCellDrawEvent& cellFormat, const TGridDrawEvent& afterDraw, QSize belowGrid) {
  PrintGridReport(printer, param->Preview, param->Orientation, title, grid, cellFormat, afterDraw, belowGrid);
}

// With an afterDraw the grid is added together with that callback, and the content is enlarged by
// belowGrid so there is room to draw under the table. Without one the grid is set directly and
// belowGrid is not used.
void PrintGridReport(QPrinter* printer, bool preview, int orientation, const QString& title, TStringGrid* grid,
                     const TGridCellDrawEvent& cellFormat, const TGridDrawEvent& afterDraw, QSize belowGrid) {
  TVesmarGridPrinter p(printer);
  p.Title = title;
  p.SetOrientation(orientation);
  if (afterDraw) {
    p.AddGrid(QString(), grid, cellFormat, afterDraw);
    p.AutoSize();
    // The width is compared with both margins added, as the content width includes them: 600 below
    // the grid with margins of 50 needs 700. The height is added instead, since that part lies
    // under the grid.
    if (belowGrid.width() + p.MarginLeft + p.MarginRight > p.ContentWidth)
      p.SetContentWidth(belowGrid.width() + p.MarginLeft + p.MarginRight);
    if (belowGrid.height() > 0) p.SetContentHeight(p.ContentHeight + belowGrid.height());
  } else {
    p.OnDrawCell = cellFormat;
    p.SetGrid(grid);
  }
  // A grid narrower than its title: the page is widened to the title's longest line, so the
  // title is never wrapped into lines its band cannot hold.
  int titleWidth = 0;
  const QFontMetrics metrics(ScreenPixelFont(p.TitleFont));
  // Works on a copy, as replace changes the string in place. Line ends are unified first, so that
  // no carriage return is measured with a line.
  for (const QString& line : QString(title).replace(QLatin1String("\r\n"), QLatin1String("\n")).split(u'\n'))
    titleWidth = std::max(titleWidth, metrics.horizontalAdvance(line) + 8);
  if (titleWidth + p.MarginLeft + p.MarginRight > p.ContentWidth) p.SetContentWidth(titleWidth + p.MarginLeft + p.MarginRight);
  if (preview)
    p.Preview();
  else
    p.Print();
}

// Drops a time of day first, so a date already at the end of its day comes back unchanged.
TDateTime EndOfTheDay(TDateTime date) { return ComposeDateTime(DateOf(date), EncodeTime(23, 59, 59, 999)); }

// ---- the page ---------------------------------------------------------------------------------

TFormCustomTermAnalyze::TFormCustomTermAnalyze(QWidget* parent) : TFormCustomChild(parent) {
  setObjectName(QStringLiteral("FormCustomTermAnalyze"));
  SetCaption(QStringLiteral("成績表"));

  ButtonPreview = MakeAnalyzeToolButton(ToolBar, "ButtonPreview", QStringLiteral("プレビュー"),
                                        QStringLiteral("印刷イメージを表示します"), kTermAnalyzeToolOrder);
  ButtonPreview->hide();
  ButtonPrint = MakeAnalyzeToolButton(ToolBar, "ButtonPrint", QStringLiteral("印刷"), QStringLiteral("印刷します"),
                                      kTermAnalyzeToolOrder + 1);
  ButtonExport = MakeAnalyzeToolButton(ToolBar, "ButtonExport", QStringLiteral("エクスポート"),
                                       QStringLiteral("表をファイルに出力します"), kTermAnalyzeToolOrder + 2);
  ButtonPrint->OnClick = [this](QObject*) { ButtonPrintClick(); };
  ButtonExport->OnClick = [this](QObject*) { ButtonExportClick(); };

  // The bands above the page's own area.
  QWidget* frame = ClientArea;
  PanelTerm = new QWidget(frame);
  PanelTerm->setObjectName(QStringLiteral("PanelTerm"));
  PanelTerm->setFixedHeight(32);
  LabelTermTitle = MakeAnalyzeLabel(PanelTerm, "LabelTermTitle", QStringLiteral("集計期間　開始日"));
  LabelTermTitle->setGeometry(8, 4, 100, 24);
  DBoxStartDate = MakeAnalyzePicker(PanelTerm, "DBoxStartDate");
  LabelTermEnd = MakeAnalyzeLabel(PanelTerm, "LabelTermEnd", QStringLiteral("～　終了日"));
  LabelTermEnd->setGeometry(236, 4, 60, 24);
  DBoxEndDate = MakeAnalyzePicker(PanelTerm, "DBoxEndDate");
  DBoxEndDate->move(296, 4);
  // The number after the caption is the button's Tag. ButtonPrevMonthClick serves both buttons and
  // steps forward only for Tag 1.
  ButtonPrevMonth = MakeAnalyzeButton(PanelTerm, "ButtonPrevMonth", QString(), 0, 72);
  ButtonNextMonth = MakeAnalyzeButton(PanelTerm, "ButtonNextMonth", QString(), 1, 80);
  ButtonMonthDirect = MakeAnalyzeButton(PanelTerm, "ButtonMonthDirect", QStringLiteral("直接指定"), 0, 92);
  DBoxStartDate->OnChange = [this](QObject* sender) { DBoxStartDateCloseUp(sender); };
  DBoxEndDate->OnChange = [this](QObject* sender) { DBoxStartDateCloseUp(sender); };
  ButtonPrevMonth->OnClick = [this](QObject* sender) { ButtonPrevMonthClick(sender); };
  ButtonNextMonth->OnClick = [this](QObject* sender) { ButtonPrevMonthClick(sender); };
  ButtonMonthDirect->OnClick = [this](QObject*) { ButtonMonthDirectClick(); };

  PanelTermMonthRange = new QWidget(frame);
  PanelTermMonthRange->setObjectName(QStringLiteral("PanelTermMonthRange"));
  PanelTermMonthRange->setFixedHeight(32);
  auto* range = new QHBoxLayout(PanelTermMonthRange);
  range->setContentsMargins(8, 3, 8, 3);
  LabelMonthRangeCaption = MakeAnalyzeLabel(PanelTermMonthRange, "LabelMonthRangeCaption", QStringLiteral("集計期間"));
  ButtonStartMonth = MakeAnalyzeButton(PanelTermMonthRange, "ButtonStartMonth", QStringLiteral("月を指定"), 1, 92);
  LabelMonthRangeSep = MakeAnalyzeLabel(PanelTermMonthRange, "LabelMonthRangeSep", QStringLiteral("～"));
  ButtonEndMonth = MakeAnalyzeButton(PanelTermMonthRange, "ButtonEndMonth", QStringLiteral("月を指定"), 2, 92);
  // These tags are the number of years that ButtonPrevYearClick adds.
  ButtonPrevYear = MakeAnalyzeButton(PanelTermMonthRange, "ButtonPrevYear", QStringLiteral("1年戻る"), -1, 72);
  ButtonNextYear = MakeAnalyzeButton(PanelTermMonthRange, "ButtonNextYear", QStringLiteral("1年進む"), 1, 72);
  for (QWidget* w : std::initializer_list<QWidget*>{LabelMonthRangeCaption, ButtonStartMonth, LabelMonthRangeSep,
                                                    ButtonEndMonth, ButtonPrevYear, ButtonNextYear}) {
    // The layout could otherwise stretch the buttons; this holds them at the size they were made
    // with.
    if (auto* b = qobject_cast<TXvButton*>(w)) b->setFixedSize(b->size());
    range->addWidget(w);
  }
  range->addStretch();
  for (TXvButton* b : {ButtonStartMonth, ButtonEndMonth})
    b->OnClick = [this](QObject* sender) { ButtonStartMonthClick(sender); };
  for (TXvButton* b : {ButtonPrevYear, ButtonNextYear})
    b->OnClick = [this](QObject* sender) { ButtonPrevYearClick(sender); };

  PanelAnalyzeOption = new QWidget(frame);
  PanelAnalyzeOption->setObjectName(QStringLiteral("PanelAnalyzeOption"));
  auto* option = new QHBoxLayout(PanelAnalyzeOption);
  option->setContentsMargins(8, 2, 8, 2);
  PanelOffice = MakeAnalyzeSelector(PanelAnalyzeOption, "PanelOffice", "LabelShop", QStringLiteral("店舗"), "ComboShop", 180,
                                    LabelShop, ComboShop);
  PanelTax = MakeAnalyzeSelector(PanelAnalyzeOption, "PanelTax", "LabelTaxTypeCaption", QStringLiteral("金額"),
                                 "ComboTaxType", 100, LabelTaxTypeCaption, ComboTaxType);
  option->addWidget(PanelOffice);
  option->addStretch();
  option->addWidget(PanelTax);
  // QComboBox sends activated only for a choice by the user, so an index set from code does not
  // come back into these handlers.
  connect(ComboShop, qOverload<int>(&QComboBox::activated), this, [this](int) { ComboShopChange(); });
  connect(ComboTaxType, qOverload<int>(&QComboBox::activated), this, [this](int) { ComboTaxTypeChange(); });

  PopupMonth = new QMenu(this);
  PopupMonth->setObjectName(QStringLiteral("PopupMonth"));

  // The layout gives a hidden widget no room, and with spacing and margins at 0 the page's area
  // moves up without a gap when a band is hidden.
  auto* bands = new QVBoxLayout(frame);
  bands->setContentsMargins(0, 0, 0, 0);
  bands->setSpacing(0);
  bands->addWidget(PanelTerm);
  bands->addWidget(PanelTermMonthRange);
  bands->addWidget(PanelAnalyzeOption);
  // From here on ClientArea is the page's own area, below the bands.
  ClientArea = new QWidget(frame);
  ClientArea->setObjectName(QStringLiteral("TermClientArea"));
  bands->addWidget(ClientArea, 1);
}

TFormCustomTermAnalyze::~TFormCustomTermAnalyze() = default;

void TFormCustomTermAnalyze::Loaded() {
  TFormCustomChild::Loaded();
  // A page that wants another mode sets it after this call and before FormCreate, which picks the
  // first period by TermMode.
  SetTermMode(0);
}

void TFormCustomTermAnalyze::FormCreate() {
  TFormCustomChild::FormCreate();
  // These take effect in InitControls below, so changing them after this method has returned does
  // not alter the shop list already filled.
  AllowAllShops = true;
  AllShopsFirst = false;
  PrintOrientation = 1;
  const TDateTime today = Date();
  // Mode 3 opens on the calendar year, the others on the current month.
  if (TermMode == 3) {
    StartDate = EncodeDate(YearOf(today), 1, 1);
    EndDate = EndOfTheDay(EncodeDate(YearOf(today), 12, 31));
  } else {
    StartDate = StartOfTheMonth(today);
    EndDate = TermAnalyzeMonthEnd(today);
  }
  // Every period page shows slips: shown again after a slip was saved or deleted since its
  // last load, on this PC or another, it reads again (StoresChanged).
  WatchStores({QString::fromLatin1(kStoreSlips)});
  // Shop and tax display must stand before SetTerm, because SetTerm runs the first load.
  InitControls();
  // The dates are already stored, but SetTerm makes no test for an unchanged period. SetStartDate
  // and SetEndDate would return here without loading.
  SetTerm(StartDate, EndDate);
  InstallAnalyzeTabPainter(this);
}

void TFormCustomTermAnalyze::RefreshPage() { TFormCustomChild::RefreshPage(); }

void TFormCustomTermAnalyze::InitControls() {
  // While this is set, SetTaxType neither stores nor reloads, and SetShop lets a first choice of
  // all shops through although Shop is already null.
  Initializing = true;
  const bool office = TermAnalyzeRole(akOffice);
  PanelOffice->setVisible(office);
  // Disabled while it is filled, so that ComboShopChange returns at once should it be called in
  // between.
  ComboShop->setEnabled(false);
  TStringList shops;
  if (ShopList)
    ShopList->FillStrings(&shops, AllowAllShops ? QStringLiteral("全店合計") : QString(), AllShopsFirst, true);
  {
    const QSignalBlocker block(ComboShop);
    AssignItems(ComboShop, shops);
  }
  if (TermAnalyzeRole(akFront)) {
    SetShop(CurrentShop);
    // SetShop returns early for the shop already held, so the entry is selected here as well, in
    // the freshly filled list.
    SelectItemObject(ComboShop, CurrentShop, false);
  } else {
    // Cleared so that SetShop does not take the first entry for the shop already held and return
    // without telling the page.
    Shop = nullptr;
    if (ComboShop->count() > 0) {
      ComboShop->setCurrentIndex(0);
      SetShop(static_cast<TShop*>(ItemObject(ComboShop, 0)));
    }
  }
  ComboShop->setEnabled(office);
  ComboShop->setMaxVisibleItems(ComboDropDownCount);
  // Needs the visibility of PanelOffice set above; SetTaxType calls it again once PanelTax is
  // settled.
  UpdateOptionBand();
  FillTaxTypeSelector(ComboTaxType);
  // The setting is kept under objectName, so a page needs its final name by now, and pages of the
  // same name share one setting.
  SetTaxType(static_cast<uint8_t>(GetTotalTaxType(objectName())));
  Initializing = false;
}

// The one path for a changed period. The tax is looked up before the load because ToDisplayAmount
// converts with PeriodTaxType and PeriodTaxRate; amounts converted earlier would use those of the
// previous period.
void TFormCustomTermAnalyze::TermChanged() {
  TAnalyzeWaitCursor cursor;
  if (TermMode == 1) {
    ButtonMonthDirect->SetCaption(MonthText(StartDate));
  } else if (TermMode == 3) {
    ButtonStartMonth->SetCaption(MonthText(StartDate));
    ButtonEndMonth->SetCaption(MonthText(EndDate));
  }
  LookUpTermTax();
  RunLoadData();
}

void TFormCustomTermAnalyze::LookUpTermTax() {
  if (TaxType != 0) LookUpPeriodTax(StartShopID, EndShopID, StartDate, EndDate, 0, PeriodTaxType, PeriodTaxRate);
  // The rate is held as a fraction, hence the factor 100: 0.1 is shown as 10%.
  SetControlHint(LabelTaxTypeCaption, QStringLiteral("この期間の入力は") + GetTaxTypeName(PeriodTaxType, 2) +
                                          QStringLiteral("（") + FormatFloat(QStringLiteral("0.#%"), PeriodTaxRate * 100) +
                                          QStringLiteral("）です"));
}

// An overriding page should call this too: NoteStoresRead belongs to the watch set up in
// FormCreate, which goes by the last load.
void TFormCustomTermAnalyze::LoadData() {
  NoteStoresRead();
  UpdateTitle();
}

// Goes past TermChanged because the dates, and with them the button captions, have not changed.
void TFormCustomTermAnalyze::StoresChanged() {
  // The slips of the period may hold another tax type now (the first slips of a month).
  LookUpTermTax();
  RunLoadData();
}

void TFormCustomTermAnalyze::RunLoadData() {
  TAnalyzeWaitCursor cursor;
  TAnalyzeSlowLoadWait wait(kTermAnalyzeSlowLoadSeconds, [this] { FWaitShown = true; });
  // A destructor does the tidying so that FWaitShown is also cleared and the time recorded when
  // LoadData throws. It must be declared after wait: locals are destroyed in reverse order, so
  // wait still exists when its seconds are read.
  struct TEnd {
    TFormCustomTermAnalyze* Page;
    const TAnalyzeSlowLoadWait& Wait;
    ~TEnd() {
      Page->FLastLoadSeconds = Wait.Seconds();
      Page->FWaitShown = false;
    }
  } end{this, wait};
  LoadData();
}

// Figures are not read again here; a page whose data depend on the shop has to see to its own
// reload.
void TFormCustomTermAnalyze::ShopChanged() { UpdateTitle(); }

void TFormCustomTermAnalyze::TaxTypeChanged() {
  // During the set-up the load is left to SetTerm at the end of FormCreate; otherwise the data
  // could be read twice.
  if (!Initializing) RunLoadData();
}

QString TFormCustomTermAnalyze::MonthText(TDateTime date) const { return AnalyzeMonthText(date); }

QString TFormCustomTermAnalyze::DayText(TDateTime date) const { return AnalyzeDayText(date); }

// The title is also handed to the print dialog and used for the proposed export file name, so a
// change in its wording reaches both.
void TFormCustomTermAnalyze::UpdateTitle() {
  QString period;
  if (TermMode == 1)
    period = MonthText(StartDate);
  else if (TermMode == 2)
    period = DayText(StartDate);
  else
    period = DayText(StartDate) + QStringLiteral("～") + DayText(EndDate);
  QString title = QStringLiteral("  ") + period + QStringLiteral("の") + (Shop ? Shop->GetCaption() : QStringLiteral("全店合計"));
  if (TaxType != 0) title += u'[' + GetTaxTypeName(TaxType, 2) + u']';
  SetTitle(title);
}

void TFormCustomTermAnalyze::PrintReport(TVesmarCustomPrintDlg*, TVesmarPrintParam*) {}

QString TFormCustomTermAnalyze::GetExportFileName() { return Title() + QStringLiteral(".csv"); }

void TFormCustomTermAnalyze::ExportCSV(const QString&) {}

bool TFormCustomTermAnalyze::ExportGridFile(TStringGrid* grid, const QString& fileName) {
  // 0 means success; for another result the user is shown the write error before the caller gets
  // false.
  if (ExportGridToCsv(grid, fileName) == 0) return true;
  ShowCsvWriteError(fileName);
  return false;
}

// ---- operations -------------------------------------------------------------------------------

void TFormCustomTermAnalyze::SetShop(TShop* shop) {
  // Compared by ID, so another object for the same shop counts as no change.
  if (Shop && shop && Shop->ID() == shop->ID()) return;
  // All shops chosen again is no change either; only the set-up's first choice of all shops
  // (Shop still nil) tells the page its shop.
  if (!Shop && !shop && !Initializing) return;
  Shop = shop;
  // The shop is passed on as a range of IDs: shop 12 becomes 12 to 12, and all shops 0 to 9999. An
  // ID above 9999 would fall outside the total.
  StartShopID = shop ? shop->ID() : 0;
  EndShopID = shop ? shop->ID() : 9999;
  {
    // The selection also has to follow when the shop is set from code; the blocker keeps that from
    // being reported as a new choice.
    const QSignalBlocker block(ComboShop);
    SelectItemObject(ComboShop, shop, false);
  }
  ShopChanged();
}

void TFormCustomTermAnalyze::SetStartDate(TDateTime date) {
  // SameDate ignores the time of day, so choosing the same day again does not reload.
  if (SameDate(date, StartDate)) return;
  StartDate = date;
  // StartDate is stored before the picker is set: should the picker report this as a change, the
  // test above ends that second call.
  DBoxStartDate->SetDate(date);
  // A day page has a single date, so the end goes along with the start.
  if (TermMode == 2) EndDate = StartDate;
  TermChanged();
}

void TFormCustomTermAnalyze::SetEndDate(TDateTime date) {
  // On a day page the end is set through SetStartDate only.
  if (TermMode == 2 || SameDate(date, EndDate)) return;
  EndDate = date;
  DBoxEndDate->SetDate(date);
  TermChanged();
}

// A date of 0 leaves its side as it is, which ApplyPopupChoice uses to move one end of a month
// range. Both sides are stored before the single TermChanged, so moving the two together loads
// once.
void TFormCustomTermAnalyze::SetTerm(TDateTime start, TDateTime end) {
  if (start > 0) {
    StartDate = start;
    DBoxStartDate->SetDate(start);
  }
  if (end > 0) {
    EndDate = end;
    DBoxEndDate->SetDate(end);
  }
  TermChanged();
}

// Mode 0 is a free period, 1 a month, 2 a day and 3 a range of months. Only controls are shown,
// placed and captioned here; the dates stay as they are and nothing is loaded.
void TFormCustomTermAnalyze::SetTermMode(uint8_t mode) {
  TermMode = mode;
  const bool range = mode == 3;
  PanelTerm->setVisible(!range);
  PanelTermMonthRange->setVisible(range);
  // The month range band has a layout of its own; what follows places the controls of PanelTerm by
  // hand.
  if (range) return;
  const bool free = mode == 0;
  LabelTermTitle->setVisible(free);
  LabelTermEnd->setVisible(free);
  DBoxEndDate->setVisible(free);
  DBoxStartDate->setVisible(mode != 1);
  ButtonMonthDirect->setVisible(mode != 2);
  const bool day = mode == 2;
  ButtonPrevMonth->SetCaption(day ? QStringLiteral("前の日") : QStringLiteral("1ヶ月戻る"));
  ButtonNextMonth->SetCaption(day ? QStringLiteral("次の日") : QStringLiteral("1ヶ月進む"));
  const int y = 3;
  if (free) {
    DBoxStartDate->move(108, 4);
    ButtonPrevMonth->move(424, y);
    ButtonNextMonth->move(500, y);
    ButtonMonthDirect->move(584, y);
  } else if (mode == 1) {
    // The month button stands between the two steps with gaps of 4: 8 + 72 = 80, then 84 + 92 =
    // 176, then 180.
    ButtonPrevMonth->move(8, y);
    ButtonNextMonth->move(180, y);
    ButtonMonthDirect->move(84, y);
    ButtonMonthDirect->SetCaption(MonthText(StartDate));
  } else {
    ButtonPrevMonth->move(24, y);
    DBoxStartDate->move(100, 4);
    ButtonNextMonth->move(228, y);
  }
}

void TFormCustomTermAnalyze::SetTaxType(uint8_t type) {
  if (type != TaxType) {
    TaxType = type;
    SelectTaxTypeEntry(ComboTaxType, type);
    // During the set-up the type has just come from the store, so it is not written back.
    if (!Initializing) StoreTaxType();
    TaxTypeChanged();
  }
  // Outside the test above, because a type equal to the one already held must still settle whether
  // the selector is shown. Type 0 hides it.
  PanelTax->setVisible(TaxType != 0);
  UpdateOptionBand();
}

// Asks isHidden and not isVisible: a child of a hidden band is never visible, so once hidden the
// band could not come back.
void TFormCustomTermAnalyze::UpdateOptionBand() {
  // A band with neither selector takes no room.
  PanelAnalyzeOption->setVisible(!PanelOffice->isHidden() || !PanelTax->isHidden());
}

void TFormCustomTermAnalyze::StoreTaxType() const {
  if (Environment) SetTotalTaxType(objectName(), TaxType);
}

void TFormCustomTermAnalyze::SetMonthRange(int startYear, int startMonth, int endYear, int endMonth) {
  if (TermMode != 3) return;
  const TDateTime first = EncodeDate(startYear, startMonth, 1);
  // The first of the following month less one day finds the last day whatever the month's length:
  // for February in a leap year, 1 March less one is the 29th.
  const TDateTime last = IncMonth(EncodeDate(endYear, endMonth, 1), 1) - 1;
  SetTerm(first, last);
}

void TFormCustomTermAnalyze::SetMonth(int year, int month) {
  const TDateTime first = EncodeDate(year, month, 1);
  SetTerm(first, TermAnalyzeMonthEnd(first));
}

// Converts from the tax type of the period's entries to the chosen display type. One type and rate
// serve the whole period, so LookUpTermTax must have run for the current dates.
Currency TFormCustomTermAnalyze::ToDisplayAmount(Currency amount) const {
  return PriceForTaxMode(PeriodTaxType, TaxType, amount, PeriodTaxRate);
}

// ---- handlers ---------------------------------------------------------------------------------

void TFormCustomTermAnalyze::ComboShopChange() {
  if (!ComboShop->isEnabled() || !TermAnalyzeRole(akOffice)) return;
  const int index = ComboShop->currentIndex();
  if (index < 0) return;
  // The entry for all shops stands for a null shop, which SetShop turns into the full range of
  // IDs.
  SetShop(static_cast<TShop*>(ItemObject(ComboShop, index)));
}

void TFormCustomTermAnalyze::ComboTaxTypeChange() {
  const int index = ComboTaxType->currentIndex();
  if (index >= 0) SetTaxType(static_cast<uint8_t>(ItemData(ComboTaxType, index)));
}

void TFormCustomTermAnalyze::DBoxStartDateCloseUp(QObject* Sender) {
  if (Sender == DBoxStartDate)
    SetStartDate(DBoxStartDate->Date());
  else if (Sender == DBoxEndDate)
    SetEndDate(DBoxEndDate->Date());
}

void TFormCustomTermAnalyze::ButtonPrevMonthClick(QObject* Sender) {
  auto* button = qobject_cast<TXvButton*>(Sender);
  // A sender that is no TXvButton counts as a step back.
  const int step = button && button->Tag == 1 ? 1 : -1;
  if (TermMode == 2) {
    SetStartDate(StartDate + step);
    return;
  }
  // Noted before the shift because IncMonth keeps the day number: 28 February plus a month is 28
  // March. A period that ran to its month's end is then extended to 31 March, while one ending in
  // mid-month keeps its day.
  const bool monthEnd = SameDate(EndDate, EndOfTheMonth(EndDate));
  TDateTime start = IncMonth(StartDate, step);
  TDateTime end = IncMonth(EndDate, step);
  if (monthEnd) end = TermAnalyzeMonthEnd(end);
  SetTerm(start, end);
}

void TFormCustomTermAnalyze::ButtonMonthDirectClick() {
  BuildMonthPopup(YearOf(StartDate));
  ShowPopupUnder(ButtonMonthDirect);
}

void TFormCustomTermAnalyze::ButtonStartMonthClick(QObject* Sender) {
  auto* button = qobject_cast<TXvButton*>(Sender);
  if (!button) return;
  // Tag 2 is the end month's button, whose menu opens at the year of the end date.
  BuildMonthPopup(YearOf(button->Tag == 2 ? EndDate : StartDate));
  ShowPopupUnder(button);
}

void TFormCustomTermAnalyze::ButtonPrevYearClick(QObject* Sender) {
  auto* button = qobject_cast<TXvButton*>(Sender);
  // Without a button the step is 0 years, which sets the same months again.
  const int years = button ? button->Tag : 0;
  const TDateTime start = IncYear(StartDate, years);
  const TDateTime end = IncYear(EndDate, years);
  // Only years and months are passed on, so the range is rebuilt from whole months: an end of 28
  // February becomes 29 February when the new year is a leap year. Outside mode 3 SetMonthRange
  // does nothing.
  SetMonthRange(YearOf(start), MonthOf(start), YearOf(end), MonthOf(end));
}

void TFormCustomTermAnalyze::ButtonPrintClick() {
  ExecuteAnalyzePrint(PrintOrientation, Title(),
                      [this](TVesmarCustomPrintDlg* sender, TVesmarPrintParam* param) { PrintReport(sender, param); });
}

void TFormCustomTermAnalyze::ButtonExportClick() {
  QString fileName = GetExportFileName();
  // The name goes in as a proposal; when the question is declined nothing is exported.
  if (AskAnalyzeExportFile(fileName)) ExportCSV(fileName);
}

// ---- the period menu --------------------------------------------------------------------------

int TFormCustomTermAnalyze::MonthPopupTag(const QAction* item) { return MonthPopupItemTag(item); }

QString TFormCustomTermAnalyze::MonthPopupHint(const QAction* item) { return MonthPopupItemHint(item); }

// Adds the relative choices, tags 2 to 7, to the months of the year. In mode 3 the tags are raised
// by 10, so this month is 16 instead of 6; ApplyPopupChoice reads from this that only one end is
// meant.
void TFormCustomTermAnalyze::BuildMonthPopup(int year) {
  static const std::vector<TMonthPopupEntry> relative{
      {QStringLiteral("-"), QString(), 0},      {QStringLiteral("本日"), QString(), 2},
      {QStringLiteral("昨日"), QString(), 3},   {QStringLiteral("今週"), QString(), 4},
      {QStringLiteral("先週"), QString(), 5},   {QStringLiteral("今月"), QString(), 6},
      {QStringLiteral("先月"), QString(), 7}};
  BuildMonthPopupItems(PopupMonth, year, relative, TermMode == 3 ? 10 : 0, this,
                       [this](QAction* item) { PopupMonthItemClick(item); });
}

void TFormCustomTermAnalyze::ShowPopupUnder(QWidget* button) {
  // Kept for ApplyPopupChoice, which tells the start month from the end month by the button the
  // menu was opened under.
  FPopupComponent = button;
  PopupUnder(PopupMonth, button);
}

void TFormCustomTermAnalyze::PopupMonthItemClick(QAction* item) {
  if (!item) return;
  // The menu may be rebuilt below: take what the entry says first.
  const int tag = MonthPopupTag(item);
  const QString hint = MonthPopupHint(item);
  ApplyPopupChoice(tag, hint);
}

// Splits the tag into its choice and the mark for one end: 16 is choice 6 for one end, 6 the same
// choice for the whole period. Choice 0 takes its month from the hint, and 2 to 7 count from
// today.
void TFormCustomTermAnalyze::ApplyPopupChoice(int tag, const QString& hint) {
  const bool sideOnly = tag >= 10;
  const int choice = sideOnly ? tag - 10 : tag;
  // Choice 1 only turns the menu to another year: it is rebuilt and opened again under the same
  // button, and the period stays.
  if (choice == 1) {
    BuildMonthPopup(MonthPopupHintYear(hint));
    ShowPopupUnder(sideOnly && FPopupComponent ? FPopupComponent : ButtonMonthDirect);
    return;
  }
  const TDateTime today = Date();
  TDateTime start = 0, end = 0;
  switch (choice) {
    case 0: {
      TDateTime first = 0;
      // A hint that cannot be read as a date leaves the period untouched.
      if (!TryStrToDate(hint, first)) return;
      start = StartOfTheMonth(first);
      end = TermAnalyzeMonthEnd(first);
      break;
    }
    case 2:
      start = end = today;
      break;
    case 3:
      start = end = today - 1;
      break;
    case 4:
      // On a Wednesday DayOfWeek is 4, and (4 + 5) % 7 = 2 days back is Monday; on a Sunday, 1, it
      // is 6 days back. Adding 6 then gives the week's Sunday.
      start = TermAnalyzeMonday(today);
      end = EndOfTheDay(start + 6);
      break;
    case 5:
      start = TermAnalyzeMonday(today) - 7;
      end = EndOfTheDay(start + 6);
      break;
    case 6:
      start = StartOfTheMonth(today);
      end = TermAnalyzeMonthEnd(today);
      break;
    case 7:
      // Steps back from the first of this month, so in January it arrives at December of the year
      // before.
      start = StartOfTheMonth(IncMonth(StartOfTheMonth(today), -1));
      end = TermAnalyzeMonthEnd(start);
      break;
    // An unknown choice returns before SetTerm, so nothing is loaded.
    default:
      return;
  }
  // In mode 3 the 0 tells SetTerm to keep the other end. A choice made under the start button uses
  // only the start worked out above, one made under another button only the end.
  if (!sideOnly)
    SetTerm(start, end);
  else if (FPopupComponent == ButtonStartMonth)
    SetTerm(start, 0);
  else
    SetTerm(0, end);
}

