/*
 * Shows one set of selectors (shop, staff, visit type, tax display) above two sheets: the totals
 * of a free date range and the course over a range of months. Each selector, picker and button
 * handler ends in a setter that stores the new value, brings the control in line and then runs a
 * hook or refresh. LoadData refreshes only the sheet in front, while the period setters refresh
 * the sheet whose period they change. The figures come from LoadTotalData and LoadTransitionData,
 * and UpdateTitle runs before either of them. FormCreate has to set the periods before
 * InitControls, because choosing the first shop can already reach the load path. One month menu
 * serves several buttons, and FPopupComponent remembers which of them opened it.
 */
#include "reports/VesmarCustomTransitionFm.h"

#include "core/model/MenuClasses.h"
#include "core/model/ShopClasses.h"
#include "core/model/TaxRules.h"
#include "core/settings/VesmarEnvironments.h"
#include "platform/rtl/StringList.h"
#include "reports/VesmarAnalyzeBaseTools.h"
#include "reports/VesmarCustomTermAnalyzeFm.h"
#include "ui/controls/VesmarDialogs.h"
#include "ui/dates/XvDatePicker.h"
#include "ui/forms/FormUtility.h"
#include "ui/printing/VesmarPrintDlg.h"

#include <QAction>
#include <QComboBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QSignalBlocker>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Gives false while there is no Environment, so everything that depends on a role stays closed.
bool TransitionRole(int role) { return Environment && Environment->HasRole(role); }

// A band button of fixed size.
TXvButton* TransitionButton(QWidget* parent, const char* name, const QString& caption, int tag, int width) {
  TXvButton* b = MakeAnalyzeButton(parent, name, caption, tag, width);
  b->setFixedSize(b->size());
  return b;
}

// Freezes the picker at the size the helper left it with, so the row layout can't stretch it.
TDateTimePicker* TransitionPicker(QWidget* parent, const char* name) {
  TDateTimePicker* p = MakeAnalyzePicker(parent, name);
  p->setFixedSize(p->size());
  return p;
}

// A band of controls above a sheet's own area; gives the area.
QWidget* TransitionSheet(QWidget* sheet, QWidget*& band, const char* bandName, const char* areaName) {
  // The band keeps its 32 pixels and the area, added with stretch 1, takes the rest of the sheet.
  // The band comes back through the reference parameter, the area as the result.
  auto* layout = new QVBoxLayout(sheet);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  band = new QWidget(sheet);
  band->setObjectName(QString::fromLatin1(bandName));
  band->setFixedHeight(32);
  // The constructor casts this layout back to QHBoxLayout to add the band's controls, so the type
  // here and the casts there must change together.
  auto* row = new QHBoxLayout(band);
  row->setContentsMargins(8, 3, 8, 3);
  auto* area = new QWidget(sheet);
  area->setObjectName(QString::fromLatin1(areaName));
  layout->addWidget(band);
  layout->addWidget(area, 1);
  return area;
}

constexpr int kTransitionToolOrder = 9000;  // after a page's own tool buttons
constexpr int kStaffDropDownMax = 32;

// Takes any day of the month: 2024-02-10 gives 2024-02-29 23:59:59.999. Queries up to this value
// therefore include the whole last day.
TDateTime TransitionMonthEnd(TDateTime date) { return EndOfTheDay(EndOfTheMonth(date)); }

}  // namespace

TFormCustomTransition::TFormCustomTransition(QWidget* parent) : TFormCustomChild(parent) {
  setObjectName(QStringLiteral("FormCustomTransition"));
  SetCaption(QStringLiteral("集計と推移"));

  ButtonPreview = MakeAnalyzeToolButton(ToolBar, "ButtonPreview", QStringLiteral("プレビュー"),
                                       QStringLiteral("印刷イメージを表示します"), kTransitionToolOrder);
  // Stays hidden and has no OnClick bound here, unlike the print and export buttons below.
  ButtonPreview->hide();
  ButtonPrint = MakeAnalyzeToolButton(ToolBar, "ButtonPrint", QStringLiteral("印刷"), QStringLiteral("印刷します"),
                                     kTransitionToolOrder + 1);
  ButtonExport = MakeAnalyzeToolButton(ToolBar, "ButtonExport", QStringLiteral("エクスポート"),
                                      QStringLiteral("表をファイルに出力します"), kTransitionToolOrder + 2);
  ButtonPrint->OnClick = [this](QObject*) { ButtonPrintClick(); };
  ButtonExport->OnClick = [this](QObject*) { ButtonExportClick(); };

  QWidget* frame = ClientArea;
  PanelTool = new QWidget(frame);
  PanelTool->setObjectName(QStringLiteral("PanelTool"));
  auto* tool = new QHBoxLayout(PanelTool);
  tool->setContentsMargins(8, 2, 8, 2);
  PanelOffice = MakeAnalyzeSelector(PanelTool, "PanelOffice", nullptr, QStringLiteral("店舗"), "ComboShop", 160, LabelShop, ComboShop);
  PanelStaff = MakeAnalyzeSelector(PanelTool, "PanelStaff", nullptr, QStringLiteral("スタッフ"), "ComboStaff", 140, LabelStaff,
                                  ComboStaff);
  PanelVisitType = MakeAnalyzeSelector(PanelTool, "PanelVisitType", nullptr, QStringLiteral("来店種別"), "ComboVisitType", 120,
                                      LabelVisitType, ComboVisitType);
  PanelTax = MakeAnalyzeSelector(PanelTool, "PanelTax", nullptr, QStringLiteral("金額"), "ComboTaxType", 100, LabelTaxTypeCaption,
                                ComboTaxType);
  tool->addWidget(PanelOffice);
  tool->addWidget(PanelStaff);
  tool->addWidget(PanelVisitType);
  tool->addStretch();
  tool->addWidget(PanelTax);
  // QComboBox emits activated only when the user chooses an entry, not on setCurrentIndex, so
  // filling or selecting in code doesn't come back through these handlers.
  connect(ComboShop, qOverload<int>(&QComboBox::activated), this, [this](int) { ComboShopChange(); });
  connect(ComboStaff, qOverload<int>(&QComboBox::activated), this, [this](int) { ComboStaffChange(); });
  connect(ComboVisitType, qOverload<int>(&QComboBox::activated), this, [this](int) { ComboVisitTypeChange(); });
  connect(ComboTaxType, qOverload<int>(&QComboBox::activated), this, [this](int) { ComboTaxTypeChange(); });

  PageMain = new QTabWidget(frame);
  PageMain->setObjectName(QStringLiteral("PageMain"));
  // Created without a parent, since addTab hands the sheet to the tab widget, which then owns it.
  SheetTotal = new QWidget;
  SheetTotal->setObjectName(QStringLiteral("SheetTotal"));
  SheetTransition = new QWidget;
  SheetTransition->setObjectName(QStringLiteral("SheetTransition"));
  PageMain->addTab(SheetTotal, QStringLiteral("期間集計"));
  PageMain->addTab(SheetTransition, QStringLiteral("推移"));

  TotalArea = TransitionSheet(SheetTotal, PanelTerm, "PanelTerm", "TotalArea");
  DBoxStartDate = TransitionPicker(PanelTerm, "DBoxStartDate");
  DBoxEndDate = TransitionPicker(PanelTerm, "DBoxEndDate");
  ButtonPrevMonth = TransitionButton(PanelTerm, "ButtonPrevMonth", QStringLiteral("1ヶ月戻る"), 0, 76);
  ButtonNextMonth = TransitionButton(PanelTerm, "ButtonNextMonth", QStringLiteral("1ヶ月進む"), 1, 76);
  // This Tag is 1, the same as ButtonStartMonth's, so PopupMonthItemClick tells this button by its
  // pointer and not by its Tag.
  ButtonMonthDirect = TransitionButton(PanelTerm, "ButtonMonthDirect", QStringLiteral("月を指定"), 1, 84);
  {
    auto* row = static_cast<QHBoxLayout*>(PanelTerm->layout());
    row->addWidget(MakeAnalyzeLabel(PanelTerm, nullptr, QStringLiteral("集計期間　開始日")));
    row->addWidget(DBoxStartDate);
    row->addWidget(MakeAnalyzeLabel(PanelTerm, nullptr, QStringLiteral("～　終了日")));
    row->addWidget(DBoxEndDate);
    row->addWidget(ButtonPrevMonth);
    row->addWidget(ButtonNextMonth);
    row->addWidget(ButtonMonthDirect);
    row->addStretch();
  }
  // Both pickers share one handler, which picks the side by comparing the sender.
  DBoxStartDate->OnChange = [this](QObject* sender) { DBoxStartDateCloseUp(sender); };
  DBoxEndDate->OnChange = [this](QObject* sender) { DBoxStartDateCloseUp(sender); };
  for (TXvButton* b : {ButtonPrevMonth, ButtonNextMonth})
    b->OnClick = [this](QObject* sender) { ButtonPrevMonthClick(sender); };
  ButtonMonthDirect->OnClick = [this](QObject*) { ButtonMonthDirectClick(); };

  TransitionArea = TransitionSheet(SheetTransition, PanelTransitionTerm, "PanelTransitionTerm", "TransitionArea");
  // Tag 1 stands for the start month and Tag 2 for the end month, both when the menu is opened and
  // when its choice is applied.
  ButtonStartMonth = TransitionButton(PanelTransitionTerm, "ButtonStartMonth", QStringLiteral("月を指定"), 1, 92);
  ButtonEndMonth = TransitionButton(PanelTransitionTerm, "ButtonEndMonth", QStringLiteral("月を指定"), 2, 92);
  // The Tag is the number of years to move, and ButtonPrevYearClick uses it directly as the step.
  ButtonPrevYear = TransitionButton(PanelTransitionTerm, "ButtonPrevYear", QStringLiteral("1年戻る"), -1, 72);
  ButtonNextYear = TransitionButton(PanelTransitionTerm, "ButtonNextYear", QStringLiteral("1年進む"), 1, 72);
  {
    auto* row = static_cast<QHBoxLayout*>(PanelTransitionTerm->layout());
    row->addWidget(MakeAnalyzeLabel(PanelTransitionTerm, nullptr, QStringLiteral("集計期間")));
    row->addWidget(ButtonStartMonth);
    row->addWidget(MakeAnalyzeLabel(PanelTransitionTerm, nullptr, QStringLiteral("～")));
    row->addWidget(ButtonEndMonth);
    row->addWidget(ButtonPrevYear);
    row->addWidget(ButtonNextYear);
    row->addStretch();
  }
  for (TXvButton* b : {ButtonStartMonth, ButtonEndMonth})
    b->OnClick = [this](QObject* sender) { ButtonStartMonthClick(sender); };
  for (TXvButton* b : {ButtonPrevYear, ButtonNextYear})
    b->OnClick = [this](QObject* sender) { ButtonPrevYearClick(sender); };

  // A single menu for all month buttons; it is rebuilt for the wanted year before it is shown.
  PopupMonth = new QMenu(this);
  PopupMonth->setObjectName(QStringLiteral("PopupMonth"));

  auto* layout = new QVBoxLayout(frame);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(PanelTool);
  layout->addWidget(PageMain, 1);
  // Connected only after the tabs are in place: adding the first tab emits currentChanged, which
  // would otherwise start a load from within the constructor.
  connect(PageMain, &QTabWidget::currentChanged, this, [this](int) { PageMainChange(); });
}

TFormCustomTransition::~TFormCustomTransition() = default;

// The default periods are the current month for the totals and January to December of the current
// year for the course. They are assigned directly first, so InitControls finds valid dates, and
// then passed through the setters, which bring the pickers and month captions in line.
void TFormCustomTransition::FormCreate() {
  TFormCustomChild::FormCreate();
  const TDateTime today = Date();
  TotalStartDate = StartOfTheMonth(today);
  TotalEndDate = TransitionMonthEnd(today);
  TransitionStartMonth = EncodeDate(YearOf(today), 1, 1);
  TransitionEndMonth = EndOfTheDay(EncodeDate(YearOf(today), 12, 31));
  // Set before InitControls, because the staff selector is filled from there by way of SetShop and
  // ShopChanged. A page that wants no entry for the whole staff has to clear it in its
  // InitControls before calling the base.
  AllowAllStaff = true;
  InitControls();
  SetTotalTerm(TotalStartDate, TotalEndDate);
  SetTransitionTerm(TransitionStartMonth, TransitionEndMonth);
  InstallAnalyzeTabPainter(this);
}

// Loads the front sheet on every call, whether or not any data has changed since the last load.
void TFormCustomTransition::RefreshPage() {
  TFormCustomChild::RefreshPage();
  LoadData();
}

// Leaves only the course sheet. The blocker keeps currentChanged from reaching PageMainChange, so
// this starts no load; the sheet is filled by the next refresh. Afterwards TotalSheetInFront gives
// false, so LoadData and the title follow the course.
void TFormCustomTransition::ShowTransitionSheetOnly() {
  const QSignalBlocker block(PageMain);
  const int total = PageMain->indexOf(SheetTotal);
  if (total >= 0) PageMain->tabBar()->moveTab(total, PageMain->count() - 1);
  PageMain->setTabVisible(PageMain->indexOf(SheetTotal), false);
  PageMain->setCurrentWidget(SheetTransition);
  // One sheet left: no tab to choose, so no tab bar that looks like one.
  PageMain->tabBar()->hide();
}

// Fills the selectors and takes the first choices. While Initializing is true, SetShop lets nil on
// nil through and SetTaxType neither stores nor loads, so it has to be set first and cleared last.
void TFormCustomTransition::InitControls() {
  Initializing = true;
  const bool office = TransitionRole(akOffice);
  PanelOffice->setVisible(office);
  ComboShop->setEnabled(office);
  // Hidden by default; a page that filters by staff shows the panel after calling the base.
  // ComboStaffChange ignores calls while the selector isn't visible.
  PanelStaff->setVisible(false);

  TStringList strings;
  if (VisitTypeList) VisitTypeList->FillStrings(&strings, QStringLiteral("全て"), true, false);
  {
    const QSignalBlocker block(ComboVisitType);
    AssignItems(ComboVisitType, strings);
    ComboVisitType->setCurrentIndex(ComboVisitType->count() > 0 ? 0 : -1);
  }
  // Reset before the start shop is taken, since SetShop below can run ShopChanged, which sets
  // Staff again and may load with both filters.
  VisitType = nullptr;
  Staff = nullptr;

  strings.Clear();
  if (ShopList) ShopList->FillStrings(&strings, QStringLiteral("全店合計"), false, true);
  {
    const QSignalBlocker block(ComboShop);
    AssignItems(ComboShop, strings);
  }
  ComboShop->setMaxVisibleItems(ComboDropDownCount);
  TakeAnalyzeStartShop(ComboShop, [this](TShop* shop) { SetShop(shop); });

  FillTaxTypeSelector(ComboTaxType);
  // The remembered tax display is looked up by object name, so a derived page must have its own
  // name set before this runs. Type 0 hides the selector.
  SetTaxType(static_cast<uint8_t>(GetTotalTaxType(objectName())));
  {
    // Returns to the totals sheet without PageMainChange starting a load.
    const QSignalBlocker block(PageMain);
    PageMain->setCurrentWidget(SheetTotal);
  }
  Initializing = false;
}

bool TFormCustomTransition::TotalSheetInFront() const { return PageMain->currentWidget() == SheetTotal; }

// Builds, in order: sheet and period, shop, staff in brackets if one is chosen, visit type, tax
// display unless it is 0, and the note if there is one. The period follows the sheet in front, so
// the title must be rebuilt when the sheet changes. The export file name and the print job take
// this same text.
void TFormCustomTransition::UpdateTitle() {
  QString shop = Shop ? Shop->GetCaption() : QStringLiteral("全店合計");
  if (Staff) shop += QStringLiteral("（") + Staff->GetFullName() + QStringLiteral("）");
  const QString visitType = VisitType ? VisitType->GetCaption() : QStringLiteral("全ての来店種別");
  QString title = TotalSheetInFront()
                      ? QStringLiteral("集計 ") + AnalyzeDayText(TotalStartDate) + QStringLiteral("～") +
                            AnalyzeDayText(TotalEndDate)
                      : QStringLiteral("推移 ") + AnalyzeMonthText(TransitionStartMonth) + QStringLiteral("～") +
                            AnalyzeMonthText(TransitionEndMonth);
  title += QStringLiteral("の") + shop + QStringLiteral("（") + visitType + QStringLiteral("）");
  if (TaxType != 0) title += u'[' + GetTaxTypeName(TaxType, 2) + u']';
  if (const QString note = CountsNote(); !note.isEmpty()) title += QStringLiteral("（") + note + QStringLiteral("）");
  SetTitle(title);
}

// Does nothing while the page is being created. The sheet behind isn't read; switching to it calls
// LoadData again through PageMainChange, so it catches up with changed selectors then.
void TFormCustomTransition::LoadData() {
  if (Creating()) return;
  TAnalyzeWaitCursor cursor;
  if (TotalSheetInFront())
    RefreshTotal();
  else
    RefreshTransition();
}

// Reads the totals even when the other sheet is in front, because the setters of the total period
// call it directly.
void TFormCustomTransition::RefreshTotal() {
  if (Creating()) return;
  TAnalyzeWaitCursor cursor;
  UpdateTitle();
  LoadTotalData();
}

void TFormCustomTransition::RefreshTransition() {
  if (Creating()) return;
  TAnalyzeWaitCursor cursor;
  UpdateTitle();
  LoadTransitionData();
}

// The staff selector is refilled before loading, so the load doesn't filter by a staff member of
// the previous shop.
void TFormCustomTransition::ShopChanged() {
  FillStaffSelector();
  LoadData();
}

void TFormCustomTransition::StaffChanged() { LoadData(); }

void TFormCustomTransition::VisitTypeChanged() { LoadData(); }

// Hook for a changed month range; the default reads the course sheet whichever sheet is in front.
void TFormCustomTransition::TransitionTermChanged() { RefreshTransition(); }

QString TFormCustomTransition::GetExportFileName() { return Title() + QStringLiteral(".csv"); }

// Empty default: a page without its own override writes no file.
void TFormCustomTransition::ExportCSV(const QString&) {}

// Empty default, reached from the print dialog through the callback in ButtonPrintClick.
void TFormCustomTransition::PrintReport(TVesmarCustomPrintDlg*, TVesmarPrintParam*) {}

// Receives the first day of a month chosen from a button with Tag 99; the default ignores it.
void TFormCustomTransition::MonthPicked(TDateTime) {}

// ---- operations -------------------------------------------------------------------------------

void TFormCustomTransition::SetShop(TShop* shop) {
  // Shops are compared by ID, not by pointer. The nil on nil case below must pass during set-up,
  // as otherwise ShopChanged wouldn't run for a page that starts with all shops and its staff
  // selector would stay empty.
  if (Shop && shop && Shop->ID() == shop->ID()) return;
  if (!Shop && !shop && !Initializing) return;  // all shops chosen again: no change
  Shop = shop;
  // One shop becomes a range of a single ID (shop 12 gives 12 to 12) and all shops become 0 to
  // 9999, so a query can use the same range condition for both.
  StartShopID = shop ? shop->ID() : 0;
  EndShopID = shop ? shop->ID() : 9999;
  ShopChanged();
}

// Skips only when both are set and have the same ID; nil on nil runs StaffChanged and so reads
// again.
void TFormCustomTransition::SetStaff(TStaff* staff) {
  if (Staff && staff && Staff->ID() == staff->ID()) return;
  Staff = staff;
  StaffChanged();
}

void TFormCustomTransition::SetVisitType(TVisitType* visitType) {
  if (VisitType && visitType && VisitType->ID() == visitType->ID()) return;
  VisitType = visitType;
  VisitTypeChanged();
}

// Compares only the day, so a different time on the same day changes nothing. The field is
// assigned before the picker, so a change event raised by SetDate would find the same day here and
// stop.
void TFormCustomTransition::SetTotalStartDate(TDateTime date) {
  if (SameDate(date, TotalStartDate)) return;
  TotalStartDate = date;
  DBoxStartDate->SetDate(date);
  RefreshTotal();
}

// Choosing the day already shown keeps the stored time, such as the 23:59:59.999 of a month end.
void TFormCustomTransition::SetTotalEndDate(TDateTime date) {
  if (SameDate(date, TotalEndDate)) return;
  TotalEndDate = date;
  DBoxEndDate->SetDate(date);
  RefreshTotal();
}

// Refreshes even when the dates are unchanged, unlike the two setters above. Both fields are
// assigned before either picker is touched, and both sides share one load.
void TFormCustomTransition::SetTotalTerm(TDateTime start, TDateTime end) {
  TotalStartDate = start;
  TotalEndDate = end;
  DBoxStartDate->SetDate(start);
  DBoxEndDate->SetDate(end);
  RefreshTotal();
}

// Any day stands for its month: 2024-05-17 becomes 2024-05-01, and another day of the same month
// causes no load.
void TFormCustomTransition::SetTransitionStartMonth(TDateTime date) {
  const TDateTime first = StartOfTheMonth(date);
  if (SameDate(first, TransitionStartMonth)) return;
  TransitionStartMonth = first;
  ButtonStartMonth->SetCaption(AnalyzeMonthText(first));
  TransitionTermChanged();
}

void TFormCustomTransition::SetTransitionEndMonth(TDateTime date) {
  const TDateTime last = TransitionMonthEnd(date);
  if (SameDate(last, TransitionEndMonth)) return;
  TransitionEndMonth = last;
  ButtonEndMonth->SetCaption(AnalyzeMonthText(last));
  TransitionTermChanged();
}

// Widens both sides to whole months, so 2024-01-15 to 2024-03-10 becomes 2024-01-01 to 2024-03-31
// 23:59:59.999. The hook runs once for both sides, and also when nothing changed.
void TFormCustomTransition::SetTransitionTerm(TDateTime start, TDateTime end) {
  TransitionStartMonth = StartOfTheMonth(start);
  TransitionEndMonth = TransitionMonthEnd(end);
  ButtonStartMonth->SetCaption(AnalyzeMonthText(TransitionStartMonth));
  ButtonEndMonth->SetCaption(AnalyzeMonthText(TransitionEndMonth));
  TransitionTermChanged();
}

// During set-up the value comes from the settings, so it is neither written back nor loaded. The
// panel's visibility is set even for an unchanged type, because TaxType may already be 0 when a
// page asks for 0.
void TFormCustomTransition::SetTaxType(uint8_t type) {
  if (type != TaxType) {
    TaxType = type;
    SelectTaxTypeEntry(ComboTaxType, type);
    if (!Initializing) {
      StoreTaxType();
      LoadData();
    }
  }
  PanelTax->setVisible(TaxType != 0);
}

void TFormCustomTransition::StoreTaxType() const {
  if (Environment) SetTotalTaxType(objectName(), TaxType);
}

// Offers the chosen shop's staff, or everyone for all shops, and selects the first entry. With
// AllowAllStaff the list starts with an entry for the whole staff. Staff is assigned directly
// instead of through SetStaff, so StaffChanged doesn't run and ShopChanged loads just once.
void TFormCustomTransition::FillStaffSelector() {
  TStringList strings;
  const TStaffList* staff = Shop ? Shop->StaffList() : AllStaffList;
  const QString whole = !AllowAllStaff ? QString() : Shop ? QStringLiteral("店全体") : QStringLiteral("全体");
  if (staff)
    staff->FillStrings(&strings, whole, true, false);
  else if (!whole.isEmpty())
    strings.AddObject(whole, nullptr);
  const QSignalBlocker block(ComboStaff);
  AssignItems(ComboStaff, strings);
  ComboStaff->setCurrentIndex(ComboStaff->count() > 0 ? 0 : -1);
  // Keeps the drop-down between 1 and 32 rows: an empty list gives 1, 50 entries give 32.
  ComboStaff->setMaxVisibleItems(std::clamp(ComboStaff->count(), 1, kStaffDropDownMax));
  Staff = ComboStaff->count() > 0 ? static_cast<TStaff*>(ItemObject(ComboStaff, 0)) : nullptr;
}

// ---- handlers ---------------------------------------------------------------------------------

void TFormCustomTransition::PageMainChange() { LoadData(); }

// Checks the role again, so a call that doesn't come from the selector can't change the shop
// either.
void TFormCustomTransition::ComboShopChange() {
  if (!TransitionRole(akOffice)) return;
  const int index = ComboShop->currentIndex();
  if (index >= 0) SetShop(static_cast<TShop*>(ItemObject(ComboShop, index)));
}

void TFormCustomTransition::ComboStaffChange() {
  if (!ComboStaff->isEnabled() || !ComboStaff->isVisible()) return;
  const int index = ComboStaff->currentIndex();
  if (index >= 0) SetStaff(static_cast<TStaff*>(ItemObject(ComboStaff, index)));
}

void TFormCustomTransition::ComboVisitTypeChange() {
  if (!ComboVisitType->isEnabled()) return;
  const int index = ComboVisitType->currentIndex();
  if (index >= 0) SetVisitType(static_cast<TVisitType*>(ItemObject(ComboVisitType, index)));
}

// The entry's data, not its position, is the tax type.
void TFormCustomTransition::ComboTaxTypeChange() {
  const int index = ComboTaxType->currentIndex();
  if (index >= 0) SetTaxType(static_cast<uint8_t>(ItemData(ComboTaxType, index)));
}

void TFormCustomTransition::DBoxStartDateCloseUp(QObject* Sender) {
  if (Sender == DBoxStartDate)
    SetTotalStartDate(DBoxStartDate->Date());
  else if (Sender == DBoxEndDate)
    SetTotalEndDate(DBoxEndDate->Date());
}

// Tag 1 steps forward; any other Tag or sender steps back. A period ending on the last day of a
// month still ends on a last day afterwards: 2/1 to 2/28 forward would be 3/1 to 3/28 by IncMonth
// alone and is moved on to 3/31. A period such as 1/11 to 2/10 just becomes 2/11 to 3/10.
void TFormCustomTransition::ButtonPrevMonthClick(QObject* Sender) {
  auto* button = qobject_cast<TXvButton*>(Sender);
  const int step = button && button->Tag == 1 ? 1 : -1;
  // Must be tested on the old end date, since IncMonth loses the information: from 1/31 and from
  // 1/28 it gives 2/28 alike in a common year.
  const bool monthEnd = SameDate(TotalEndDate, EndOfTheMonth(TotalEndDate));
  const TDateTime start = IncMonth(TotalStartDate, step);
  TDateTime end = IncMonth(TotalEndDate, step);
  // Only the day moves to the month end; the time of day is kept as it was.
  if (monthEnd) end = ComposeDateTime(EndOfTheMonth(end), TimeOf(end));
  SetTotalTerm(start, end);
}

void TFormCustomTransition::ButtonMonthDirectClick() {
  BuildMonthPopup(YearOf(TotalStartDate));
  ShowPopupUnder(ButtonMonthDirect);
}

// Opens the menu on the year of the side the button belongs to, which may differ between start and
// end.
void TFormCustomTransition::ButtonStartMonthClick(QObject* Sender) {
  auto* button = qobject_cast<TXvButton*>(Sender);
  if (!button) return;
  BuildMonthPopup(YearOf(button->Tag == 1 ? TransitionStartMonth : TransitionEndMonth));
  ShowPopupUnder(button);
}

// Moves both ends by the same number of years. The end is recomputed from the first of its month,
// so February 2023 moved one year forward ends on 2024-02-29, not on the 28th.
void TFormCustomTransition::ButtonPrevYearClick(QObject* Sender) {
  auto* button = qobject_cast<TXvButton*>(Sender);
  const int years = button ? button->Tag : 0;
  SetTransitionTerm(IncYear(StartOfTheMonth(TransitionStartMonth), years),
                    TransitionMonthEnd(IncYear(StartOfTheMonth(TransitionEndMonth), years)));
}

// ExportCSV runs only when the file question returns true, with the name as it stands after that
// call.
void TFormCustomTransition::ButtonExportClick() {
  QString fileName = GetExportFileName();
  if (AskAnalyzeExportFile(fileName)) ExportCSV(fileName);
}

// The callback calls the virtual PrintReport, so the page's own override does the printing.
void TFormCustomTransition::ButtonPrintClick() {
  ExecuteAnalyzePrint(1, Title(),
                      [this](TVesmarCustomPrintDlg* sender, TVesmarPrintParam* param) { PrintReport(sender, param); });
}

// ---- the month menu -----------------------------------------------------------------------------

void TFormCustomTransition::BuildMonthPopup(int year) {
  BuildMonthPopupItems(PopupMonth, year, {}, 0, this, [this](QAction* item) { PopupMonthItemClick(item); });
}

// For month buttons of derived pages: with Tag 99 on the button, the chosen month arrives in
// MonthPicked.
void TFormCustomTransition::ShowMonthPopup(QWidget* button, int year) {
  BuildMonthPopup(year);
  ShowPopupUnder(button);
}

// The button is recorded before the menu opens, because PopupMonthItemClick needs it to know which
// date to set.
void TFormCustomTransition::ShowPopupUnder(QWidget* button) {
  FPopupComponent = button;
  PopupUnder(PopupMonth, button);
}

void TFormCustomTransition::PopupMonthItemClick(QAction* item) {
  if (!item) return;
  // The menu may be rebuilt below: take what the entry says first.
  const int tag = MonthPopupItemTag(item);
  const QString hint = MonthPopupItemHint(item);
  QWidget* component = FPopupComponent;
  // A year entry chooses nothing yet: the menu is rebuilt for that year and opened again under the
  // same button.
  if (tag == 1) {
    BuildMonthPopup(MonthPopupHintYear(hint));
    if (component) ShowPopupUnder(component);
    return;
  }
  TDateTime first = 0;
  // Only the month entries (Tag 0) get past here, and their hint must be a date: "2024/05/01"
  // selects May 2024. Anything else leaves the periods alone.
  if (tag != 0 || !TryStrToDate(hint, first)) return;
  // Has to come before the switch: this button also carries Tag 1 and would otherwise change the
  // start month of the course.
  if (component == ButtonMonthDirect) {
    SetTotalTerm(StartOfTheMonth(first), TransitionMonthEnd(first));
    return;
  }
  auto* button = qobject_cast<TXvButton*>(component);
  if (!button) return;
  switch (button->Tag) {
    case 1:
      SetTransitionStartMonth(first);
      break;
    case 2:
      SetTransitionEndMonth(first);
      break;
    // Reserved for buttons a derived page adds; such a page handles the month in MonthPicked, and
    // no period is changed here.
    case 99:
      MonthPicked(StartOfTheMonth(first));
      break;
    default:
      break;
  }
}
