/*
 * Lists one shop's direct-mail campaigns of one month in a grid, and creates new ones either blank
 * or from a customer search. The shop box, the year box and the month tabs decide what LoadDMList
 * reads into FActions; the grid rows point at the campaigns in that list, so the two have to be
 * refilled together. FFilling keeps the signal handlers quiet while the code fills those controls
 * itself. A wizard button goes through ActionWizardSearch, RunSearch and EditNewCampaign, and a
 * failed search ends the chain before the editor opens. Storing and deleting are left to the data
 * module, whose return values decide whether the list changes.
 */
#include "mail/campaigns/VesmarActionListFm.h"

#include "core/model/CustomerClasses.h"
#include "core/model/CustomerMasters.h"
#include "core/model/ShopClasses.h"
#include "core/model/TaxRules.h"
#include "core/settings/VesmarEnvironments.h"
#include "customers/data/VesmarCustomerDm.h"
#include "customers/search/VesmarSearch.h"
#include "mail/campaigns/VesmarActionDM.h"
#include "mail/campaigns/VesmarActions.h"
#include "mail/campaigns/VesmarDMActionEditorFm.h"
#include "platform/rtl/Formats.h"
#include "platform/rtl/StringList.h"
#include "ui/controls/StringGrid.h"
#include "ui/controls/VesmarDialogs.h"
#include "ui/controls/XvWaitDialog.h"
#include "ui/forms/FormUtility.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// The month tabs, drawn by the program's tab painter.
class TActionMonthTabs : public QTabBar {
 public:
  explicit TActionMonthTabs(QWidget* parent) : QTabBar(parent) {
    QFont f = font();
    f.setBold(true);  // measured bold, so the active caption fits
    setFont(f);
  }

 protected:
  // The base painting is not called: TabDrawCentered draws each tab in full, and the current one
  // is passed as active.
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    for (int i = 0; i < count(); ++i)
      FormUtility()->TabDrawCentered(p, this, i, tabRect(i), i == currentIndex());
  }
};

// The size is also set as the minimum, because a layout could otherwise shrink the button below
// it. The name goes through Latin-1, so it must stay plain; caption and hint can be Japanese.
TXvButton* ActionListButton(QWidget* parent, const char* name, const QString& caption, const QString& hint,
                            QSize size) {
  auto* b = new TXvButton(parent);
  b->setObjectName(QString::fromLatin1(name));
  b->SetCaption(caption);
  b->resize(size);
  b->setMinimumSize(size);
  SetControlHint(b, hint);
  return b;
}

// Without an Environment this answers no, and so does the role check below, so both can be called
// before the settings exist.
bool ActionListNeedPurpose() { return Environment && Environment->DM.NeedPurpose; }
bool ActionListRole(int role) { return Environment && Environment->HasRole(role); }

// The message for a store that gave -1. StoreAction handles the refusal after another PC's send
// separately, since a writable data folder would not cure that one.
void ActionListStoreFailed() {
  ShowError(
      QStringLiteral("DMを保存できませんでした。\r\n"
                     "データフォルダに書き込めるかを確かめてから、もう一度操作してください。"));
}

// The titles, the widths below and the cells built in FillGridRow share one column order. The
// texts are UTF-8 and are read with fromUtf8.
const char* const GridTitles[] = {"日付",     "イベント名", "状態",       "内容種別", "媒体種別",
                                  "対象人数", "作成日時",   "担当責任者", "使用目的", "備考"};
const int GridWidths[] = {100, 120, 64, 80, 80, 64, 120, 80, 140, 140};
// The loops index all three by this number, so a new column needs an entry in each of them; a
// short table would be read past its end.
constexpr int GridCols = 10;

}  // namespace

// ---- the wizards' searches -------------------------------------------------------------------

TActionWizardPlan ActionWizardSearch(TActionWizard wizard, TCustomerSearchOption* option, TShop* shop,
                                     TDateTime today) {
  today = DateOf(today);
  int y = 0, m = 0, d = 0;
  DecodeDate(today, y, m, d);
  // The shop may be null, which is what the page passes for its head office entry.
  option->Shop = shop;
  option->VisitedShop = shop;
  TActionWizardPlan plan;
  switch (wizard) {
    case TActionWizard::Birthday: {
      // Those born next month; the visit period keeps its default.
      const int next = MonthOf(IncMonth(today, 1));
      // Search type 2 goes with Month, type 1 with the two birth dates used for Adult. IncMonth
      // shortens the day where needed, so 31 January gives the end of February and not March; in
      // December the month is 1.
      option->BirthDayInfo.SearchType = 2;
      option->BirthDayInfo.Month = next;
      plan = {QStringLiteral("お誕生日DM"), QStringLiteral("%1月生まれのお客様").arg(next)};
      break;
    }
    case TActionWizard::Lost: {
      // Last seen in the month four months ago: a visit in that month and none after it.
      const TDateTime month = StartOfTheMonth(IncMonth(today, -4));
      // Run on 15 March 2024, month is 1 November 2023, the period covers that November, and the
      // remark names 2023 and 11. The year comes from month and not from today, since the two
      // differ from January to April.
      option->EnabledDate = true;
      option->StartDate = month;
      option->EndDate = EndOfTheMonth(month);
      option->IsLost = true;
      plan = {QStringLiteral("ごぶさたDM"),
              QStringLiteral("%1年%2月が最終来店のお客様").arg(YearOf(month)).arg(MonthOf(month))};
      break;
    }
    case TActionWizard::NewCustomer: {
      // This month's visits recorded with the new-customer type (the first of the master).
      option->EnabledDate = true;
      // The period is the whole current month, also when it is not over: on 10 May it runs from 1
      // May to the end of May.
      option->StartDate = StartOfTheMonth(today);
      option->EndDate = EndOfTheMonth(today);
      // Cleared first so that the new-customer type is the only one in the option; with an empty
      // master the list stays empty.
      option->CustomerTypes.Clear();
      if (CustomerTypeList && CustomerTypeList->Count() > 0)
        option->CustomerTypes.AddItem(CustomerTypeList->GetItem(0), false);
      option->IsLost = true;
      plan = {QStringLiteral("新規客お礼DM"), QStringLiteral("%1年%2月に新規で来られたお客様").arg(y).arg(m)};
      break;
    }
    case TActionWizard::Adult:
      // Those who turn 20 in the school year from 2 April Y-20 to 1 April Y-19 of birth.
      option->EnabledDate = false;
      // Only the calendar year of today counts. On any day of 2024 the births run from 2 April
      // 2004 to 1 April 2005, both given as full dates, and the remark carries 2025.
      option->BirthDayInfo.SearchType = 1;
      option->BirthDayInfo.StartDate = EncodeDate(y - 20, 4, 2);
      option->BirthDayInfo.EndDate = EncodeDate(y - 19, 4, 1);
      plan = {QStringLiteral("成人式DM"), QStringLiteral("%1年度に成人式を迎えるお客様").arg(y + 1)};
      break;
    case TActionWizard::Campaign:
      // Visits from the first of the month a year ago to today.
      option->EnabledDate = true;
      // On 15 March 2024 the period starts on 1 March 2023. Going back to the first of the month
      // makes it a little longer than twelve months, except on the first itself.
      option->StartDate = StartOfTheMonth(IncMonth(today, -12));
      option->EndDate = today;
      plan = {QStringLiteral("キャンペーンDM"), QStringLiteral("最近1年間に来られたお客様")};
      break;
  }
  return plan;
}

// ---- the page ------------------------------------------------------------------------------

TFormActionList::TFormActionList(QWidget* parent)
    : TFormCustomChild(parent),
      XvWaitDialog1(std::make_unique<TXvWaitDialog>()),
      FActions(std::make_unique<TDMActionList>(true)) {
  setObjectName(QStringLiteral("FormActionList"));
  SetCaption(QStringLiteral("イベント一覧"));
  const QSize tool(75, 65);
  ButtonEdit = ActionListButton(ToolBar, "ButtonEdit", QStringLiteral("編集"),
                                QStringLiteral("現在選択しているイベントの内容を表示/編集します"), tool);
  ButtonAdd = ActionListButton(ToolBar, "ButtonAdd", QStringLiteral("新規作成"),
                               QStringLiteral("新しいイベントを作成します"), tool);
  ButtonDel = ActionListButton(ToolBar, "ButtonDel", QStringLiteral("削除"),
                               QStringLiteral("現在選択しているイベントを削除します"), tool);
  ButtonEdit->OnClick = [this](QObject*) { ButtonEditClick(); };
  ButtonAdd->OnClick = [this](QObject*) { ButtonAddClick(); };
  ButtonDel->OnClick = [this](QObject*) { ButtonDelClick(); };

  XvWaitDialog1->Caption = QStringLiteral("しばらくお待ちください...");
  XvWaitDialog1->Msg = QStringLiteral("ただいま処理中です。\r\n\r\nしばらくお待ちください…");
  XvWaitDialog1->CompletedAction = caClose;
  XvWaitDialog1->SetWaitType(wtAnimation);

  PanelOffice = new QWidget(ClientArea);
  PanelOffice->setObjectName(QStringLiteral("PanelOffice"));
  auto* office = new QHBoxLayout(PanelOffice);
  office->setContentsMargins(0, 0, 0, 0);
  office->addWidget(new QLabel(QStringLiteral("店舗"), PanelOffice));
  ComboShop = new QComboBox(PanelOffice);
  ComboShop->setObjectName(QStringLiteral("ComboShop"));
  ComboShop->setMinimumWidth(160);
  office->addWidget(ComboShop);
  office->addStretch(1);

  PageMain = new QTabWidget(ClientArea);
  PageMain->setObjectName(QStringLiteral("PageMain"));
  // Both sheets are made without a parent; addTab puts them under PageMain, which then owns them.
  SheetDMTool = new QWidget;
  SheetDMTool->setObjectName(QStringLiteral("SheetDMTool"));
  SheetDM = new QWidget;
  SheetDM->setObjectName(QStringLiteral("SheetDM"));
  PageMain->addTab(SheetDMTool, QStringLiteral("DM作成"));
  PageMain->addTab(SheetDM, QStringLiteral("DM一覧"));
  TFormUtility::SetTabPainter(
      PageMain, [](QPainter& canvas, QTabWidget* control, int index, const QRect& rect, bool active) {
        FormUtility()->TabDrawCentered(canvas, control, index, rect, active);
      });

  // The wizards' sheet.
  LabelTool = new QLabel(QStringLiteral("■目的別DM作成"), SheetDMTool);
  LabelTool->setObjectName(QStringLiteral("LabelTool"));
  const QSize wizard(120, 65);
  ButtonBirthdayDM = ActionListButton(SheetDMTool, "ButtonBirthdayDM", QStringLiteral("お誕生日"),
                                      QStringLiteral("お誕生日DMを作成します"), wizard);
  ButtonLost = ActionListButton(SheetDMTool, "ButtonLost", QStringLiteral("ごぶさた"),
                                QStringLiteral("ごぶさた客へのDMを作成します"), wizard);
  ButtonNewCustomer = ActionListButton(SheetDMTool, "ButtonNewCustomer", QStringLiteral("新規客お礼"),
                                       QStringLiteral("新規客に対するお礼のDMを作成します"), wizard);
  ButtonAdult = ActionListButton(SheetDMTool, "ButtonAdult", QStringLiteral("成人式"),
                                 QStringLiteral("成人式のお客様にDMを作成します"), wizard);
  ButtonCampaign = ActionListButton(SheetDMTool, "ButtonCampaign", QStringLiteral("キャンペーン"),
                                    QStringLiteral("キャンペーンDMを作成します"), wizard);
  ButtonActionList = ActionListButton(SheetDMTool, "ButtonActionList", QStringLiteral("DM作成"),
                                      QStringLiteral("DM作成"), wizard);
  ButtonBirthdayDM->OnClick = [this](QObject*) { RunWizard(TActionWizard::Birthday); };
  ButtonLost->OnClick = [this](QObject*) { RunWizard(TActionWizard::Lost); };
  ButtonNewCustomer->OnClick = [this](QObject*) { RunWizard(TActionWizard::NewCustomer); };
  ButtonAdult->OnClick = [this](QObject*) { RunWizard(TActionWizard::Adult); };
  ButtonCampaign->OnClick = [this](QObject*) { RunWizard(TActionWizard::Campaign); };
  ButtonActionList->OnClick = [this](QObject*) { ButtonActionListClick(); };
  auto* tools = new QGridLayout(SheetDMTool);
  tools->setContentsMargins(12, 12, 12, 12);
  tools->setSpacing(8);
  tools->addWidget(LabelTool, 0, 0, 1, 3);
  int n = 0;
  // Places the six buttons three to a row below the label. The fifth, n = 4, lands in row 1 + 4 /
  // 3 = 2 and column 4 % 3 = 1.
  for (TXvButton* b :
       {ButtonBirthdayDM, ButtonLost, ButtonNewCustomer, ButtonAdult, ButtonCampaign, ButtonActionList}) {
    tools->addWidget(b, 1 + n / 3, n % 3);
    ++n;
  }
  // The empty row 3 and column 3 take the spare space, which keeps the buttons together at the top
  // left.
  tools->setRowStretch(3, 1);
  tools->setColumnStretch(3, 1);

  // The list sheet.
  ComboYearDM = new QComboBox(SheetDM);
  ComboYearDM->setObjectName(QStringLiteral("ComboYearDM"));
  ComboYearDM->setMinimumWidth(90);
  TabsMonthDM = new TActionMonthTabs(SheetDM);
  TabsMonthDM->setObjectName(QStringLiteral("TabsMonthDM"));
  TabsMonthDM->setExpanding(false);
  TabsMonthDM->setUsesScrollButtons(true);
  GridDM = new TStringGrid(SheetDM);
  GridDM->setObjectName(QStringLiteral("GridDM"));
  GridDM->SetColCount(GridCols);
  // The title row and one blank row, the same minimum that FillGrid keeps for an empty month.
  GridDM->SetRowCount(2);
  GridDM->SetFixedCols(2);
  GridDM->SetFixedRows(1);
  GridDM->SetOptions(GridDM->Options() | goRowSelect);
  for (int c = 0; c < GridCols; ++c) {
    GridDM->SetColWidths(c, GridWidths[c]);
    GridDM->SetCells(c, 0, QString::fromUtf8(GridTitles[c]));
  }
  FormUtility()->AttachSelectRow(GridDM);
  GridDM->OnDblClick = [this](QObject*) { ButtonEditClick(); };
  auto* top = new QHBoxLayout;
  top->addWidget(ComboYearDM);
  top->addWidget(TabsMonthDM, 1);
  auto* list = new QVBoxLayout(SheetDM);
  list->setContentsMargins(4, 4, 4, 4);
  list->addLayout(top);
  list->addWidget(GridDM, 1);

  auto* v = new QVBoxLayout(ClientArea);
  v->setContentsMargins(4, 4, 4, 4);
  v->addWidget(PanelOffice);
  v->addWidget(PageMain, 1);

  // Qt sends these signals for changes made by code as well as by the staff. Without the FFilling
  // test, clearing and filling a box would start a load for each passing selection.
  connect(ComboShop, &QComboBox::currentIndexChanged, this, [this](int) {
    if (!FFilling) ComboShopChange();
  });
  connect(ComboYearDM, &QComboBox::currentIndexChanged, this, [this](int) {
    if (!FFilling) LoadDMList();
  });
  connect(TabsMonthDM, &QTabBar::currentChanged, this, [this](int) {
    if (!FFilling) LoadDMList();
  });
}

// Deleting through the unique_ptr members needs their complete types, which the includes above
// supply.
TFormActionList::~TFormActionList() = default;

// Sets up the choices but reads no campaigns itself: the handlers are blocked while the shops are
// filled, and the rows come with RefreshPage.
void TFormActionList::FormCreate() {
  TFormCustomChild::FormCreate();
  FFilling = true;
  ComboShop->clear();
  // Head office is always entry 0 and carries a null shop, so a null FShop means head office and
  // not a missing choice.
  AddItemObject(ComboShop, QStringLiteral("本部"), nullptr);
  if (ShopList)
    for (TShop* s : *ShopList)
      if (s->GetEnabled()) AddItemObject(ComboShop, s->GetCaption(), s);
  // Only the office role may switch shops; for others the box is hidden and disabled but still
  // holds the selection made below.
  const bool office = ActionListRole(akOffice);
  PanelOffice->setVisible(office);
  ComboShop->setEnabled(office);
  // A current shop that is not enabled was not added above, so it cannot be selected and the page
  // starts with head office. FShop is set by hand in both branches because ComboShopChange does
  // not run here.
  if (ActionListRole(akFront) && CurrentShop && SelectItemObject(ComboShop, CurrentShop, false) >= 0) {
    FShop = CurrentShop;
  } else {
    ComboShop->setCurrentIndex(0);
    FShop = static_cast<TShop*>(ItemObject(ComboShop, 0));
  }
  FFilling = false;
  // Called after FFilling is cleared, because it sets and clears the flag itself; calling it
  // earlier would end the protection of the shop fill.
  FillYearsAndMonths();
  PageMain->setCurrentWidget(SheetDM);
  // The free search depends on a dialog supplied through the editor hooks. ButtonActionListClick
  // tests the same hook again before using it.
  ApplyHookState(ButtonActionList, static_cast<bool>(DMActionEditorHooks().EditSearchOption),
                 QStringLiteral("DM作成"), QStringLiteral("顧客検索の画面"));
}

// The years come from the campaigns of all shops, so changing the shop needs no refill. If the
// dates cannot be read, the error is logged and the current year alone is offered.
void TFormActionList::FillYearsAndMonths() {
  FFilling = true;
  TDateTime first = 0, last = 0;
  try {
    if (!GetDModuleAction()->GetDMDateRange(first, last)) first = last = Date();
  } catch (const std::exception& e) {
    AddErrorLogLine(QStringLiteral(" [イベント一覧] ") + QString::fromUtf8(e.what()));
    first = last = Date();
  }
  const int thisYear = YearOf(Date());
  ComboYearDM->clear();
  // Gap years are listed too. With campaigns from 2021 and 2023 only, and today in 2024, the loop
  // adds 2021, 2022 and 2023, and the next step adds 2024.
  for (int y = YearOf(first); y <= YearOf(last); ++y) ComboYearDM->addItem(QStringLiteral("%1年").arg(y), y);
  if (ComboYearDM->findData(thisYear) < 0)
    ComboYearDM->addItem(QStringLiteral("%1年").arg(thisYear), thisYear);
  // The current year is certain to be found, since it was added just above if the range lacked it.
  ComboYearDM->setCurrentIndex(ComboYearDM->findData(thisYear));
  while (TabsMonthDM->count() > 0) TabsMonthDM->removeTab(0);
  TStringList months;
  FillMonthNames(&months);
  for (int i = 0; i < months.Count(); ++i)
    TabsMonthDM->setTabData(TabsMonthDM->addTab(months[i]), ListNumberOf(months.Objects(i)));
  // Relies on the tabs standing in calendar order: May selects index 4.
  TabsMonthDM->setCurrentIndex(MonthOf(Date()) - 1);
  FFilling = false;
}

// Reads the chosen month again, which also brings in campaigns other PCs have stored since.
void TFormActionList::RefreshPage() {
  TFormCustomChild::RefreshPage();
  LoadDMList();
}

// Gives 0 when nothing is selected, which LoadDMList takes as a sign not to read.
int TFormActionList::SelectedYear() const {
  const int i = ComboYearDM->currentIndex();
  return i < 0 ? 0 : ComboYearDM->itemData(i).toInt();
}

// The number comes from the data stored on the tab, not from its position; 0 without a current
// tab.
int TFormActionList::SelectedMonth() const {
  const int i = TabsMonthDM->currentIndex();
  return i < 0 ? 0 : TabsMonthDM->tabData(i).toInt();
}

// Choosing the same shop again reads nothing. The comparison also holds for head office, where
// both pointers are null.
void TFormActionList::ComboShopChange() {
  auto* shop = static_cast<TShop*>(ItemObject(ComboShop, ComboShop->currentIndex()));
  if (shop == FShop) return;
  FShop = shop;
  LoadDMList();
}

void TFormActionList::LoadDMList() {
  const int year = SelectedYear(), month = SelectedMonth();
  if (year > 0 && month > 0) {
    const TDateTime start = EncodeDate(year, month, 1);
    // The whole last day: campaigns keep the time of day they were dated with.
    const TDateTime end = EndOfTheMonth(start) + EncodeTime(23, 59, 59, 999);
    try {
      GetDModuleAction()->LoadDMActionHeaderList(FActions.get(), FShop, start, end);
    } catch (const std::exception& e) {
      AddErrorLogLine(QStringLiteral(" [イベント一覧] ") + QString::fromUtf8(e.what()));
      // Drops whatever the failed load had already added, so that part of a month is not shown as
      // the whole.
      FActions->Clear();
      ShowError(
          QStringLiteral("DMの一覧を読み込めませんでした。\r\n"
                         "データフォルダを確かめてから、もう一度表示してください。"));
    }
    // The data module delivers the campaigns in number order; the grid shows them by date.
    FActions->SortByDate(true);
  }
  // Runs in every case, also after a failed load, because the rows would otherwise keep pointing
  // at campaigns the list no longer holds.
  FillGrid();
}

void TFormActionList::FillGrid() {
  // The selection is kept by row position, not by campaign, so after a reload it may stand on a
  // different one.
  const int current = GridDM->Row();
  // Row 0 holds the titles, so three campaigns need four rows; an empty list still keeps one blank
  // row.
  GridDM->SetRowCount(std::max(2, FActions->Count() + 1));
  for (int c = 0; c < GridCols; ++c) GridDM->SetCells(c, 1, QString());
  // A null object marks the blank row: CurrentAction then gives null, and edit and delete do
  // nothing.
  GridDM->SetObjects(0, 1, nullptr);
  for (int i = 0; i < FActions->Count(); ++i) FillGridRow(i + 1, FActions->GetItem(i));
  // If row 7 was selected and three campaigns remain, the row count is 4 and the selection moves
  // to row 3.
  GridDM->SetRow(std::clamp(current, 1, GridDM->RowCount() - 1));
  GridDM->InvalidateGrid();
}

void TFormActionList::FillGridRow(int row, TDMAction* a) {
  // The cells follow the order of GridTitles. In the formats the quoted characters are literal
  // text and nn stands for minutes, since mm is the month. A recipient count below 1 is left
  // blank, as are a missing type and a missing staff member.
  const QStringList cells{FormatDateTime(QStringLiteral("yyyy\"年\"mm\"月\"dd\"日\""), a->Date),
                          a->GetCaption(),
                          GetActionStatusName(a->Status),
                          a->DMType ? a->DMType->GetCaption() : QString(),
                          GetMediaTypeName(a->MediaType),
                          a->OutputCount >= 1
                              ? FormatFloat(QStringLiteral(",0"), static_cast<double>(a->OutputCount))
                              : QString(),
                          FormatDateTime(QStringLiteral("mm\"月\"dd\"日\" hh\"時\"nn\"分\""), a->CreateTime),
                          a->MainStaff ? a->MainStaff->GetFullName() : QString(),
                          a->Purpose,
                          a->Memo};
  for (int c = 0; c < GridCols; ++c) GridDM->SetCells(c, row, cells[c]);
  // Column 0 carries the campaign itself; CurrentAction reads it back from there.
  GridDM->SetObjects(0, row, a);
}

// The campaign still belongs to FActions, so the pointer holds only until the list is next loaded
// or the campaign is removed. Null for the title row and for the blank row.
TDMAction* TFormActionList::CurrentAction() const {
  const int row = GridDM->Row();
  if (row < 1 || row >= GridDM->RowCount()) return nullptr;
  return static_cast<TDMAction*>(GridDM->Objects(0, row));
}

// True when the data module gave a number. Of the two refusals, DMActionSentElsewhere leaves the
// campaign with its stored recipients read again, so the staff must look at it anew before saving;
// every other negative value counts as a write failure.
bool TFormActionList::StoreAction(TDMAction* action) {
  const int stored = GetDModuleAction()->SaveDMAction(action);
  if (stored >= 0) return true;
  if (stored == DMActionSentElsewhere)
    ShowError(DMActionSentElsewhereText());
  else
    ActionListStoreFailed();
  return false;
}

void TFormActionList::ButtonEditClick() {
  TDMAction* a = CurrentAction();
  if (!a) return;
  // The list load leaves recipients out, so they are fetched when a campaign is first edited. One
  // that really has none is simply read again each time.
  if (a->Customers()->Count() == 0) GetDModuleAction()->LoadDMCustomers(a);
  if (!GetDMActionEditor()->Execute(a, false)) return;
  StoreAction(a);
  // Only this row is redrawn from the edited campaign; its place in the list is not worked out
  // again until the next load.
  FillGridRow(GridDM->Row(), a);
  GridDM->InvalidateGrid();
}

void TFormActionList::ButtonAddClick() {
  // The local pointer owns the campaign until it is listed, so leaving early discards one that was
  // not stored.
  auto a = TDMAction::New();
  const bool ok = GetDMActionEditor()->Execute(a.get(), false);
  // With [DM] NeedPurpose the registration stored it before the editor opened: it is a
  // stored campaign even when the editor was cancelled, and is listed as one.
  const bool stored = ok ? StoreAction(a.get()) : a->ID() > 0;
  if (!stored) return;
  // Ownership passes to the list here. The campaign goes to the end whatever its date, and as row
  // 0 holds the titles, its row number equals the new count.
  FActions->Add(a.release());
  FillGrid();
  GridDM->SetRow(FActions->Count());
}

void TFormActionList::ButtonDelClick() {
  TDMAction* a = CurrentAction();
  if (!a) return;
  // Where a purpose is required, campaigns are kept for good: the request is refused before the
  // question is asked.
  if (ActionListNeedPurpose()) {
    ShowMessage(QStringLiteral("DMの削除はできません"));
    return;
  }
  if (!ConfirmYesCancel(QStringLiteral("選択されているイベント\r\n「") + a->GetCaption() +
                        QStringLiteral("」\r\nを削除します。\r\n\r\nよろしいですか？")))
    return;
  // The list changes only after the data module answers 0; otherwise the campaign keeps its row.
  if (GetDModuleAction()->DeleteDMAction(a) != 0) return;
  // The campaign must not be used after this, and FillGrid has to follow because the row still
  // points at it.
  FActions->Remove(a);
  FillGrid();
}

// Fills the result's customers from its own search option. False only when the search raised an
// error; finding nobody is a success, and the editor then opens without recipients.
bool TFormActionList::RunSearch(TCustomerSearchResult* result) {
  TCustomerSearchOption* option = result->Option();
  TXvWaitDialog& wait = *XvWaitDialog1;
  wait.Start();
  try {
    TDModuleCustomer* customers = GetDModuleCustomer();
    customers->PrepareSearchTables(option);
    customers->SearchCustomers(option->GetSQL()->ToQStringList(), result->Customers(),
                               option->GetSQLParams());
  } catch (const std::exception& e) {
    // Finish comes before the message so that the wait dialog is closed when the staff have to
    // answer; every way out of this method has to end the wait it started.
    wait.Finish(false);
    AddErrorLogLine(QStringLiteral(" [イベント一覧] 顧客の検索: ") + QString::fromUtf8(e.what()));
    ShowError(
        QStringLiteral("お客様を検索できませんでした。\r\n"
                       "データフォルダを確かめてから、もう一度作成してください。"));
    return false;
  }
  // Set only after the search has run through, so a failed search never passes as a loaded result.
  result->Loaded = true;
  wait.Finish(true);
  return true;
}

// The campaign lives only for this call and is not added to FActions; once stored, it appears in
// the grid with the next load of its month.
void TFormActionList::EditNewCampaign(TCustomerSearchResult* result, const QString& title,
                                      const QString& remark) {
  auto a = TDMAction::New();
  a->SetCaption(title);
  a->Memo = remark;
  a->AssignCustomers(result->Customers());
  if (GetDMActionEditor()->Execute(a.get(), true)) StoreAction(a.get());
}

// Searches for the shop chosen on the page, which need not be the shop of this PC.
void TFormActionList::RunWizard(TActionWizard wizard) {
  auto result = TCustomerSearchResult::New();
  const TActionWizardPlan plan = ActionWizardSearch(wizard, result->Option(), FShop, Date());
  if (!RunSearch(result.get())) return;
  EditNewCampaign(result.get(), plan.Title, plan.Remark);
}

void TFormActionList::ButtonActionListClick() {
  const auto& edit = DMActionEditorHooks().EditSearchOption;
  if (!edit) return;
  auto result = TCustomerSearchResult::New();
  // Preset before the dialog opens, so that it starts from the page's shop; cancelling it ends
  // here without a search.
  result->Option()->Shop = FShop;
  result->Option()->VisitedShop = FShop;
  if (!edit(result->Option())) return;
  if (!RunSearch(result.get())) return;
  EditNewCampaign(result.get(), QStringLiteral("新しいDM"), QString());
}

TFormActionList* GetFormActionList() {
  // QPointer becomes null when the page is destroyed, so the next call builds a new one; a plain
  // static pointer would be left dangling.
  static QPointer<TFormActionList> page;
  if (!page) page = CreateChildPage<TFormActionList>();
  return page;
}
