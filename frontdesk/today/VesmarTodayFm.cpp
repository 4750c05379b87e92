/*
 * Builds and runs the page for the current shop's day: opening data, attendance, sales figures and
 * the cash in the register. The constructor only lays out the widgets and connects the clicks;
 * FormCreate loads and stores the day's record, and RefreshPage later reads cards, figures and
 * register again. The day record, TodayTimeCards and WorkingStaffs are common state that the
 * handlers change, save through GetDModuleToday() and then draw from. Steps that need another
 * screen go through On... hooks, and a hook that is not set makes its click do nothing.
 */
#include "frontdesk/today/VesmarTodayFm.h"

#include "core/model/ShopClasses.h"
#include "core/model/ShopDailyClasses.h"
#include "core/model/TaxRules.h"
#include "core/settings/TimeCardEnvs.h"
#include "core/settings/VesmarEnvironments.h"
#include "frontdesk/staffplan/VesmarTimeCardDlg.h"
#include "frontdesk/staffplan/VesmarTimeCards.h"
#include "frontdesk/staffplan/VesmarTimeDlgFm.h"
#include "frontdesk/cashbook/DModuleCost.h"
#include "frontdesk/today/VesmarTodayDm.h"
#include "platform/rtl/Colors.h"
#include "platform/rtl/Formats.h"
#include "slips/queries/VesmarSlipQueries.h"
#include "slips/storage/VesmarSlipDm.h"
#include "ui/controls/ColumnFit.h"
#include "ui/controls/VesmarDialogs.h"
#include "ui/forms/FormUtility.h"
#include "ui/forms/FormUtilitySlips.h"
#include "ui/forms/StaffDlg.h"

#include <QAction>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPointer>
#include <QVBoxLayout>

namespace {

// The Qt parent owns the button and deletes it, so callers keep a plain pointer. The height is
// fixed at 26 and only the width varies, which keeps the button rows even.
TXvButton* TodayFmButton(QWidget* parent, const char* name, const QString& caption, int tag = 0, int width = 80) {
  auto* b = new TXvButton(parent);
  b->setObjectName(QString::fromLatin1(name));
  b->SetCaption(caption);
  b->Tag = tag;
  b->setFixedSize(width, 26);
  return b;
}

QLabel* TodayFmLabel(QWidget* parent, const char* name, const QString& text = QString()) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(QString::fromLatin1(name));
  return label;
}

// White text on the colour, or the plain label without one.
void TodayFmColors(QLabel* label, TColor background, TColor text) {
  // With clNone the background is no longer filled, so the label shows its parent behind it and
  // only the text colour counts. RefreshShopData uses that form for the day type and the coloured
  // form for the open or closed state.
  label->setAutoFillBackground(background != clNone);
  QPalette p = label->palette();
  if (background != clNone) p.setColor(QPalette::Window, ToQColor(background));
  p.setColor(QPalette::WindowText, ToQColor(text));
  label->setPalette(p);
  if (background != clNone) SetLabelColor(label, background);
}

// Whole yen with thousands separators: 12345 gives "12,345". A negative amount brings its own
// minus sign, which RefreshRegister relies on when it adds a sign only to positive differences.
QString TodayFmYen(Currency value) { return FormatFloat(QStringLiteral(",0"), value.ToDouble()); }

// nn stands for minutes, and the inner quotes keep the two Japanese characters as plain text: five
// past nine gives "09時05分".
QString TodayFmTime(TDateTime time) { return FormatDateTime(QStringLiteral("hh\"時\"nn\"分\""), time); }

// A value-and-caption pair of the figures panels.
QLabel* TodayFmFigure(QGridLayout* grid, int row, int column, const QString& caption, const char* name) {
  // The grid must already be set on its box, because the box is taken from it as parent for both
  // labels. One figure takes two grid columns: column 2 puts its caption in grid column 4 and its
  // value in 5, the two columns in which the buttons below the register sales stand.
  auto* parent = grid->parentWidget();
  grid->addWidget(new QLabel(caption, parent), row, column * 2);
  QLabel* value = TodayFmLabel(parent, name);
  value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  value->setMinimumWidth(90);
  grid->addWidget(value, row, column * 2 + 1);
  return value;
}

// A missing environment or time card section counts as single selection, so the page also works
// before the settings exist.
bool TodayFmTimeCardsMultiSelect() { return Environment && Environment->TimeCard && Environment->TimeCard->AllowMultiSelect; }

bool TodayFmFingerAuth() { return Environment && Environment->FingerAuth.Enabled; }

}  // namespace

// FResult is created here because RefreshShopSales and RefreshRegSales write into it without a
// null check. No shop data is read in the constructor; that waits for FormCreate.
TFormVesmarToday::TFormVesmarToday(QWidget* parent) : TFormCustomChild(parent), FResult(std::make_unique<TShopResult>()) {
  setObjectName(QStringLiteral("FormVesmarToday"));
  SetCaption(QStringLiteral("今日のお店"));

  auto* outer = new QVBoxLayout(ClientArea);
  LabelDate = TodayFmLabel(ClientArea, "LabelDate");
  QFont big = LabelDate->font();
  big.setPointSize(big.pointSize() + 4);
  big.setBold(true);
  LabelDate->setFont(big);
  outer->addWidget(LabelDate);

  // shop data and attendance side by side
  auto* top = new QHBoxLayout();
  outer->addLayout(top);
  auto* shopBox = new QGroupBox(QStringLiteral("今日のお店"), ClientArea);
  shopBox->setObjectName(QStringLiteral("PanelShopData"));
  auto* shopGrid = new QGridLayout(shopBox);
  LabelStatus = TodayFmLabel(shopBox, "LabelStatus");
  LabelStatus->setAlignment(Qt::AlignCenter);
  shopGrid->addWidget(LabelStatus, 0, 0, 1, 2);
  LabelDayType = TodayFmLabel(shopBox, "LabelDayType");
  shopGrid->addWidget(LabelDayType, 0, 2);
  shopGrid->addWidget(new QLabel(QStringLiteral("今日の天気"), shopBox), 1, 0);
  LabelWeather = TodayFmLabel(shopBox, "LabelWeather");
  shopGrid->addWidget(LabelWeather, 1, 1, 1, 2);
  shopGrid->addWidget(new QLabel(QStringLiteral("開店時刻"), shopBox), 2, 0);
  LabelOpenTime = TodayFmLabel(shopBox, "LabelOpenTime");
  shopGrid->addWidget(LabelOpenTime, 2, 1, 1, 2);
  shopGrid->addWidget(new QLabel(QStringLiteral("閉店時刻"), shopBox), 3, 0);
  LabelCloseTime = TodayFmLabel(shopBox, "LabelCloseTime");
  shopGrid->addWidget(LabelCloseTime, 3, 1, 1, 2);
  ButtonEditTodayData = TodayFmButton(shopBox, "ButtonEditTodayData", QStringLiteral("変更"));
  shopGrid->addWidget(ButtonEditTodayData, 4, 2);
  shopGrid->addWidget(new QLabel(QStringLiteral("　□消費税10%に対応済みのバージョンです"), shopBox), 5, 0, 1, 3);
  top->addWidget(shopBox);

  auto* staffBox = new QGroupBox(QStringLiteral("出勤状況"), ClientArea);
  staffBox->setObjectName(QStringLiteral("PanelAttendance"));
  auto* staffLayout = new QVBoxLayout(staffBox);
  ListVTimeCards = new QTreeWidget(staffBox);
  ListVTimeCards->setObjectName(QStringLiteral("ListVTimeCards"));
  ListVTimeCards->setRootIsDecorated(false);
  ListVTimeCards->setSelectionBehavior(QAbstractItemView::SelectRows);
  ListVTimeCards->setEditTriggers(QAbstractItemView::NoEditTriggers);
  ListVTimeCards->header()->setSectionsClickable(false);
  // The order of these captions is the order in which ListVTimeCardsData gives its texts; a column
  // added or moved here has to be changed there too.
  ListVTimeCards->setHeaderLabels({QStringLiteral("スタッフ名"), QStringLiteral("出勤時刻"), QStringLiteral("退出時刻"),
                                   QStringLiteral("状態"), QStringLiteral("備考")});
  const int widths[5] = {100, 64, 64, 72, 80};
  for (int i = 0; i < 5; ++i) ListVTimeCards->setColumnWidth(i, widths[i]);
  ListVTimeCards->viewport()->setCursor(Qt::PointingHandCursor);
  staffLayout->addWidget(ListVTimeCards);
  auto* staffButtons = new QHBoxLayout();
  // The handlers connected below pass fixed numbers, 0 for coming in and 1 for leaving, and do not
  // read the button's tag. Changing a tag alone therefore leaves what a click does unchanged; the
  // same holds for the three cash buttons.
  ButtonStaffIn = TodayFmButton(staffBox, "ButtonStaffIn", QStringLiteral("出勤"), 0, 60);
  ButtonStaffOut = TodayFmButton(staffBox, "ButtonStaffOut", QStringLiteral("退出"), 1, 60);
  ButtonHelpStaff = TodayFmButton(staffBox, "ButtonHelpStaff", QStringLiteral("他店舗"), 0, 60);
  ButtonFingerPrint = TodayFmButton(staffBox, "ButtonFingerPrint", QStringLiteral("指紋認証"));
  ButtonAttendanceList = TodayFmButton(staffBox, "ButtonAttendanceList", QStringLiteral("出勤状況一覧"), 0, 100);
  for (TXvButton* b : {ButtonStaffIn, ButtonStaffOut, ButtonHelpStaff, ButtonFingerPrint, ButtonAttendanceList})
    staffButtons->addWidget(b);
  // Off until a staff member is chosen in the list (or while the fingerprint records it).
  SetControlHint(ButtonStaffIn, QStringLiteral("一覧で選んだスタッフの出勤を記録します（指紋認証を使う時は指紋で記録します）"));
  SetControlHint(ButtonStaffOut, QStringLiteral("一覧で選んだ出勤中のスタッフの退出を記録します（指紋認証を使う時は指紋で記録します）"));
  SetControlHint(ButtonHelpStaff, QStringLiteral("他店舗のスタッフの出勤を記録します（指紋認証を使う時は指紋で記録します）"));
  staffButtons->addStretch();
  staffLayout->addLayout(staffButtons);
  top->addWidget(staffBox, 1);

  // shop sales (PC without the goods register)
  auto* salesBox = new QGroupBox(QStringLiteral("本日の店舗状況"), ClientArea);
  // Kept as a member, like PanelRegSales, because both panels are always built and RefreshPage
  // shows just one of them.
  PanelShopSales = salesBox;
  salesBox->setObjectName(QStringLiteral("PanelShopSales"));
  auto* salesLayout = new QVBoxLayout(salesBox);
  LabelTaxInfo = TodayFmLabel(salesBox, "LabelTaxInfo");
  salesLayout->addWidget(LabelTaxInfo);
  GridTotal = new TStringGrid(salesBox);
  GridTotal->setObjectName(QStringLiteral("GridTotal"));
  GridTotal->setMinimumHeight(100);
  salesLayout->addWidget(GridTotal);
  auto* salesButtons = new QHBoxLayout();
  ButtonSlipList = TodayFmButton(salesBox, "ButtonSlipList", QStringLiteral("伝票一覧"));
  ButtonDailyTotal = TodayFmButton(salesBox, "ButtonDailyTotal", QStringLiteral("日集計"));
  salesButtons->addWidget(ButtonSlipList);
  salesButtons->addWidget(ButtonDailyTotal);
  salesButtons->addStretch();
  salesLayout->addLayout(salesButtons);
  outer->addWidget(salesBox);

  // register sales (PC with the goods register)
  auto* regSalesBox = new QGroupBox(QStringLiteral("本日の売上状況"), ClientArea);
  PanelRegSales = regSalesBox;
  regSalesBox->setObjectName(QStringLiteral("PanelRegSales"));
  auto* regSalesGrid = new QGridLayout(regSalesBox);
  LabelCustomerCount = TodayFmFigure(regSalesGrid, 0, 0, QStringLiteral("総 客 数"), "LabelCustomerCount");
  LabelCashCount = TodayFmFigure(regSalesGrid, 1, 0, QStringLiteral("現金客数"), "LabelCashCount");
  LabelAverage = TodayFmFigure(regSalesGrid, 2, 0, QStringLiteral("客単価"), "LabelAverage");
  LabelSalesWithoutTax = TodayFmFigure(regSalesGrid, 0, 1, QStringLiteral("売上(税抜)"), "LabelSalesWithoutTax");
  LabelTax = TodayFmFigure(regSalesGrid, 1, 1, QStringLiteral("消 費 税"), "LabelTax");
  LabelSalesWithTax = TodayFmFigure(regSalesGrid, 2, 1, QStringLiteral("総売上（税込）"), "LabelSalesWithTax");
  LabelCashSalesWithTax = TodayFmFigure(regSalesGrid, 0, 2, QStringLiteral("現金(税込)"), "LabelCashSalesWithTax");
  LabelCardSalesWithTax = TodayFmFigure(regSalesGrid, 1, 2, QStringLiteral("カード（税込）"), "LabelCardSalesWithTax");
  XvButton2 = TodayFmButton(regSalesBox, "XvButton2", QStringLiteral("伝票一覧"));
  ButtonDailyTotal2 = TodayFmButton(regSalesBox, "ButtonDailyTotal2", QStringLiteral("日集計"));
  regSalesGrid->addWidget(XvButton2, 3, 4);
  regSalesGrid->addWidget(ButtonDailyTotal2, 3, 5);
  outer->addWidget(regSalesBox);

  // the register check
  auto* registerBox = new QGroupBox(QStringLiteral("レジの状況"), ClientArea);
  PanelRegister = registerBox;
  registerBox->setObjectName(QStringLiteral("PanelRegister"));
  auto* registerGrid = new QGridLayout(registerBox);
  LabelCashSales = TodayFmFigure(registerGrid, 0, 0, QStringLiteral("現金売上(税込)"), "LabelCashSales");
  LabelCostBalance = TodayFmFigure(registerGrid, 1, 0, QStringLiteral("入出金合計"), "LabelCostBalance");
  LabelRegisterCalc = TodayFmFigure(registerGrid, 0, 1, QStringLiteral("レジ金（計算）"), "LabelRegisterCalc");
  LabelRegisterReal = TodayFmFigure(registerGrid, 1, 1, QStringLiteral("レジ金（実際）"), "LabelRegisterReal");
  LabelRegisterStatus = TodayFmLabel(registerBox, "LabelRegisterStatus");
  LabelRegisterStatus->setAlignment(Qt::AlignCenter);
  registerGrid->addWidget(LabelRegisterStatus, 2, 0, 1, 4);
  auto* registerButtons = new QHBoxLayout();
  ButtonMoning = TodayFmButton(registerBox, "ButtonMoning", QStringLiteral("朝釣銭"), 1, 60);
  ButtonIncome = TodayFmButton(registerBox, "ButtonIncome", QStringLiteral("入金"), 2, 60);
  ButtonOutgo = TodayFmButton(registerBox, "ButtonOutgo", QStringLiteral("出金"), 3, 60);
  ButtonCostDetail = TodayFmButton(registerBox, "ButtonCostDetail", QStringLiteral("レジ詳細・・・"), 0, 100);
  ButtonRegisterMoneyReal = TodayFmButton(registerBox, "ButtonRegisterMoneyReal", QStringLiteral("レジ金確認"));
  for (TXvButton* b : {ButtonMoning, ButtonIncome, ButtonOutgo, ButtonCostDetail, ButtonRegisterMoneyReal})
    registerButtons->addWidget(b);
  registerButtons->addStretch();
  registerGrid->addLayout(registerButtons, 3, 0, 1, 4);
  outer->addWidget(registerBox);
  outer->addStretch();

  // handlers
  ButtonEditTodayData->OnClick = [this](QObject*) { ButtonEditTodayDataClick(); };
  ButtonStaffIn->OnClick = [this](QObject*) { ButtonStaffInClick(0); };
  ButtonStaffOut->OnClick = [this](QObject*) { ButtonStaffInClick(1); };
  ButtonHelpStaff->OnClick = [this](QObject*) { ButtonHelpStaffClick(); };
  ButtonFingerPrint->OnClick = [this](QObject*) { ButtonFingerPrintClick(); };
  // The hook is tested at the moment of the click, so it may be connected after the page has been
  // built.
  ButtonAttendanceList->OnClick = [this](QObject*) {
    if (OnShowAttendanceList) OnShowAttendanceList();
  };
  ButtonSlipList->OnClick = [this](QObject*) {
    if (OnShowSlipList) OnShowSlipList();
  };
  ButtonDailyTotal->OnClick = [this](QObject*) {
    if (OnShowDailyTotal) OnShowDailyTotal();
  };
  // Takes over the handler set just above, so this line has to stay after that assignment.
  ButtonDailyTotal2->OnClick = ButtonDailyTotal->OnClick;
  XvButton2->OnClick = [this](QObject*) {
    if (OnShowPosRegSlipList) OnShowPosRegSlipList();
  };
  ButtonMoning->OnClick = [this](QObject*) { ButtonMoningClick(1); };
  ButtonIncome->OnClick = [this](QObject*) { ButtonMoningClick(2); };
  ButtonOutgo->OnClick = [this](QObject*) { ButtonMoningClick(3); };
  ButtonCostDetail->OnClick = [this](QObject*) {
    if (OnShowCostList) OnShowCostList();
  };
  ButtonRegisterMoneyReal->OnClick = [this](QObject*) { ButtonRegisterMoneyRealClick(); };
  // Qt sends this signal for changes made by code as well as by the mouse, which is why
  // RefreshTimeCardList blocks it while it rebuilds the rows.
  connect(ListVTimeCards, &QTreeWidget::itemSelectionChanged, this, [this] { ListVTimeCardsChange(); });
  connect(ListVTimeCards, &QTreeWidget::itemDoubleClicked, this, [this] { ListVTimeCardsDblClick(); });

  auto* iniInfo = new QAction(QStringLiteral("IniFileInfo"), this);
  iniInfo->setObjectName(QStringLiteral("IniFileInfo1"));
  iniInfo->setShortcut(QKeySequence(Qt::Key_F1));
  // F1 answers only while the focus is on this page or on a widget inside it, so other pages can
  // use the key for themselves. The action has no menu entry; adding it to the form is what makes
  // the shortcut work.
  iniInfo->setShortcutContext(Qt::WidgetWithChildrenShortcut);
  connect(iniInfo, &QAction::triggered, this, [this] { IniFileInfo1Click(); });
  addAction(iniInfo);
}

// Defined here and not inline, since deleting the unique_ptr's TShopResult needs the complete
// type, which the includes above supply.
TFormVesmarToday::~TFormVesmarToday() = default;

void TFormVesmarToday::FormCreate() {
  TFormCustomChild::FormCreate();
  TShopDailyData* day = TodayShopData();
  // Shop and date are set before LoadShopDay because the day's row is found by these two. Without
  // a stored row the record gets the shop's defaults.
  day->Shop = CurrentShop;
  day->SetDate(Date());
  day->Reset();
  GetDModuleToday()->LoadShopDay(day);
  day->SetEnabled(true);
  // Saving at once means that opening the page leaves a row for today even when none was there. A
  // failure is only logged and the page still opens with the record in memory.
  if (!GetDModuleToday()->SaveShopDay(day))
    AddErrorLogLine(QStringLiteral(" [今日のお店] 本日の店舗データを保存できませんでした"));
  LoadTodayTimeCards();
  // The selection mode is read once, when the page is created. A changed setting has no effect on
  // a page that is already open.
  const bool multi = TodayFmTimeCardsMultiSelect();
  ListVTimeCards->setSelectionMode(multi ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
  ListVTimeCards->setToolTip(multi ? QStringLiteral("Ctrlを押しながらクリックで複数選択できます") : QString());
}

void TFormVesmarToday::FormActivate() {
  TFormCustomChild::FormActivate();
  // Redraws the shop panel from the record in memory, without a database read. Time cards, sales
  // and register are read again in RefreshPage.
  RefreshShopData();
}

void TFormVesmarToday::RefreshPage() {
  TFormCustomChild::RefreshPage();
  SetTitle(QStringLiteral("  ") + (CurrentShop ? CurrentShop->GetCaption() : QString()));
  // One flag decides both which sales panel is visible and, further down, which figures are
  // loaded. Keep the two uses together, or the visible panel would stay unfilled.
  const bool goodsStore = Environment && Environment->HasRole(akGoodsStore);
  PanelShopSales->setVisible(!goodsStore);
  PanelRegSales->setVisible(goodsStore);
  LoadTodayTimeCards();
  const bool finger = TodayFmFingerAuth();
  ButtonFingerPrint->setVisible(finger);
  ButtonHelpStaff->setEnabled(!finger);
  // With fingerprint recording these two buttons stay off, as ListVTimeCardsChange then returns at
  // once. Without it, the call at the end of this method replaces the value set here by one that
  // fits the selection.
  ButtonStaffIn->setEnabled(!finger);
  ButtonStaffOut->setEnabled(!finger);
  // Hooks not connected: their buttons stay off, their hints say which part is missing.
  const struct {
    TXvButton* Button;
    // Evaluated anew on each RefreshPage. A hook connected afterwards works in the click handler's
    // test, but the button's state follows only with the next refresh.
    bool Connected;
    const char* Hint;
    const char* Part;
  } hooked[] = {
      {ButtonEditTodayData, bool(OnEditShopDay), "本日の営業データを変更します", "営業日の編集画面"},
      {ButtonAttendanceList, bool(OnShowAttendanceList), "本日の出勤状況の一覧を表示します", "日勤表"},
      {ButtonSlipList, bool(OnShowSlipList), "本日の伝票の一覧を表示します", "伝票一覧の画面"},
      {ButtonDailyTotal, bool(OnShowDailyTotal), "本日の集計を表示します", "日計の画面"},
      {ButtonDailyTotal2, bool(OnShowDailyTotal), "本日の集計を表示します", "日計の画面"},
      {XvButton2, bool(OnShowPosRegSlipList), "本日のレジの伝票の一覧を表示します", "レジの伝票一覧の画面"},
      {ButtonMoning, bool(OnNewCostEntry), "朝の釣銭を入力します", "経費の入力画面"},
      {ButtonIncome, bool(OnNewCostEntry), "入金を入力します", "経費の入力画面"},
      {ButtonOutgo, bool(OnNewCostEntry), "出金を入力します", "経費の入力画面"},
      {ButtonCostDetail, bool(OnShowCostList), "本日の入出金の一覧を表示します", "経費一覧の画面"},
      {ButtonRegisterMoneyReal, bool(OnEditMoneyCount), "レジの現金を確認します", "レジ金確認の画面"},
      {ButtonFingerPrint, bool(OnFingerAuth), "指紋で出勤・退出を記録します", "指紋認証"},
  };
  // The table holds narrow literals, so the Japanese texts must be decoded as UTF-8 here;
  // fromLatin1, as used for the object names, would garble them.
  for (const auto& h : hooked) ApplyHookState(h.Button, h.Connected, QString::fromUtf8(h.Hint), QString::fromUtf8(h.Part));
  RefreshShopData();
  RefreshTimeCardList();
  if (goodsStore)
    RefreshRegSales();
  else
    RefreshShopSales();
  RefreshRegister();
  ListVTimeCardsChange();
}

// ---- time cards ---------------------------------------------------------------------------

void TFormVesmarToday::LoadTodayTimeCards() {
  // The call empties the list and fills it again, so a card pointer taken from TodayTimeCards
  // earlier must not be used after this point.
  GetDModuleToday()->LoadDayTimeCards(CurrentShop, TodayTimeCards, Date());
  // Staff who are in the shop according to the stored cards are put on the working list. This loop
  // only adds; taking someone off is done in UpdateWorking after a saved card.
  for (TTimeCard* card : *TodayTimeCards)
    if (card->IsInShop() && card->Staff) WorkingStaffs->Add(card->Staff);
  RefreshTimeCardList();
}

QString TFormVesmarToday::CardStatusText(const TTimeCard* card) {
  // The order of the tests matters: once someone has come in, the attendance name wins over the
  // shift. Before that, a work shift with attendance 3 or 5 still shows the attendance name,
  // another work shift shows its caption, and shift 0 leaves the cell empty.
  if (card->HasCameIn()) return card->GetAttendanceName(false);
  if (card->IsWorkShift()) {
    if (card->Attendance == 3 || card->Attendance == 5) return card->GetAttendanceName(false);
    return card->Shift() != 0 ? GetShiftCaption(card->Shift()) : QString();
  }
  return GetShiftCaption(card->Shift());
}

QStringList TFormVesmarToday::ListVTimeCardsData(const TTimeCard* card, int& imageIndex) const {
  // Attendance 3 and 5 hide the times even when the card holds some. Otherwise someone who came at
  // 9:00 and is still in the shop shows "09時00分" and "-", and the leaving time appears only once
  // IsInShop is false. Someone who has not come yet shows "-" twice.
  const bool timesShown = card->IsWorkShift() && card->Attendance != 3 && card->Attendance != 5;
  const bool cameIn = card->HasCameIn();
  const QString in = timesShown && cameIn ? TodayFmTime(card->InTime()) : QStringLiteral("-");
  const QString out = timesShown && cameIn && !card->IsInShop() ? TodayFmTime(card->OutTime()) : QStringLiteral("-");
  imageIndex = card->IsInShop() ? 0 : 1;
  return {card->Staff ? card->Staff->GetCaption() : QString(), in, out, CardStatusText(card), card->Memo};
}

void TFormVesmarToday::RefreshTimeCardList() {
  // Keep the selection by staff member across the rebuild.
  QList<const TStaff*> selected;
  for (TTimeCard* card : SelectedCards()) selected.append(card->Staff);
  // clear() and setSelected() would otherwise run ListVTimeCardsChange on a half-built list. As
  // the signal is held back, RefreshPage and ButtonStaffInClick call ListVTimeCardsChange
  // themselves after the rebuild.
  const QSignalBlocker blocker(ListVTimeCards);
  ListVTimeCards->clear();
  const TImageList* icons = FormUtility() ? FormUtility()->ImageListStaff_17 : nullptr;
  for (int row = 0; row < TodayTimeCards->Count(); ++row) {
    TTimeCard* card = TodayTimeCards->GetItem(row);
    int image = 0;
    auto* item = new QTreeWidgetItem(ListVTimeCardsData(card, image));
    // The index into TodayTimeCards is the only link from a row to its card; SelectedCards and the
    // fingerprint search both go through it. It holds until the list is filled again.
    item->setData(0, Qt::UserRole, row);
    item->setData(0, Qt::UserRole + 1, image);
    // Without the form utility or with too short an image list the row simply has no icon. Image 0
    // stands for someone in the shop, 1 for everybody else.
    if (icons && image < icons->Count()) item->setIcon(0, QIcon(icons->Image(image)));
    ListVTimeCards->addTopLevelItem(item);
    if (selected.contains(card->Staff)) item->setSelected(true);
  }
  // Names, times and states shown whole (the last column stretches).
  const int widths[4] = {100, 64, 64, 72};
  for (int c = 0; c < 4; ++c) FitTreeColumnToTexts(ListVTimeCards, c, widths[c], 200);
}

QList<TTimeCard*> TFormVesmarToday::SelectedCards() const {
  // The cards come in the order of the rows, not in the order of the clicks, so the first one is
  // the topmost selected row. An index outside TodayTimeCards is skipped.
  QList<TTimeCard*> cards;
  for (int i = 0; i < ListVTimeCards->topLevelItemCount(); ++i) {
    QTreeWidgetItem* item = ListVTimeCards->topLevelItem(i);
    const int row = item->data(0, Qt::UserRole).toInt();
    if (item->isSelected() && row >= 0 && row < TodayTimeCards->Count()) cards.append(TodayTimeCards->GetItem(row));
  }
  return cards;
}

void TFormVesmarToday::ListVTimeCardsChange() {
  if (TodayFmFingerAuth()) return;
  const QList<TTimeCard*> cards = SelectedCards();
  // With several rows selected the topmost card alone decides about both buttons. Not yet come:
  // only 出勤 is on. In the shop: only 退出. Already left, or nothing selected: both are off.
  TTimeCard* card = cards.isEmpty() ? nullptr : cards.first();
  ButtonStaffIn->setEnabled(card && !card->HasCameIn());
  ButtonStaffOut->setEnabled(card && card->HasCameIn() && card->IsInShop());
}

void TFormVesmarToday::UpdateWorking(TTimeCard* card) {
  // Called only after SaveTimeCard succeeded, so the working list follows stored cards. The person
  // is looked up by ID and the object found is the one removed, because the list may hold a
  // different object for the same staff member.
  if (!card->Staff) return;
  if (card->IsInShop())
    WorkingStaffs->Add(card->Staff);
  else if (TStaff* member = WorkingStaffs->FindByID(card->Staff->ID()))
    WorkingStaffs->Remove(member);
}

void TFormVesmarToday::ListVTimeCardsDblClick() {
  // Does not ask whether the buttons are on. A double click on one row therefore opens the card
  // even for someone who has already left, which allows a later correction.
  if (!TodayFmFingerAuth()) ButtonStaffInClick(0);
}

void TFormVesmarToday::ButtonStaffInClick(int tag) {
  const QList<TTimeCard*> cards = SelectedCards();
  if (cards.isEmpty()) return;
  const QString kind = tag == 0 ? QStringLiteral("出勤") : QStringLiteral("退出");
  // Several cards share one time from the small time dialog, and the tag decides whether it is the
  // coming or the leaving time. A single card opens the full card dialog instead, where the tag
  // plays no part.
  if (cards.count() > 1) {
    TTimeDialog* dialog = GetTimeDialog();
    if (dialog->Execute(kind + QStringLiteral("処理"), kind,
                        QStringLiteral("選択したスタッフ全ての") + kind + QStringLiteral("処理を行います\r\nよろしいですか？"), 0)) {
      for (TTimeCard* card : cards) {
        if (tag == 0)
          card->SetInTime(dialog->Time);
        else
          card->SetOutTime(dialog->Time);
        // Each card is saved on its own: a failed one leaves WorkingStaffs as it was and the loop
        // goes on with the next. The reload below then replaces the time that was set but not
        // stored.
        if (GetDModuleToday()->SaveTimeCard(card)) UpdateWorking(card);
      }
    }
  } else {
    TTimeCard* card = cards.first();
    TTimeCardDlg* dialog = GetTimeCardDlg();
    if (dialog->ExecuteTimeCard(card)) {
      // The dialog works on a card of its own, and its values reach the list's card only after
      // confirmation, so cancelling changes nothing.
      card->Assign(dialog->Card());
      if (GetDModuleToday()->SaveTimeCard(card)) UpdateWorking(card);
    }
  }
  // The list always shows what is stored.
  LoadTodayTimeCards();
  ListVTimeCardsChange();
}

void TFormVesmarToday::AddHelpStaffCard(TStaff* staff) {
  // The new card belongs to this method until it is stored. On cancel or a failed save it is
  // deleted on return and nothing reaches TodayTimeCards.
  auto card = TTimeCard::NewCard(staff, Date());
  TTimeCardDlg* dialog = GetTimeCardDlg();
  if (dialog->ExecuteTimeCard(card.get())) {
    card->Assign(dialog->Card());
    if (GetDModuleToday()->SaveTimeCard(card.get())) {
      // The card is given up before the list gets it; otherwise the smart pointer would delete, on
      // leaving, an object already handed over.
      TTimeCard* kept = card.release();
      TodayTimeCards->AddItem(kept, false);
      if (kept->Staff) WorkingStaffs->Add(kept->Staff);
    }
  }
  // Reads the stored rows again, and the helper appears among them because LoadDayTimeCards
  // includes staff of other shops with a row for this shop and date.
  LoadTodayTimeCards();
}

void TFormVesmarToday::ButtonHelpStaffClick() {
  TStaffDlg* dialog = StaffDlg();
  dialog->MultiSelect = false;
  if (!dialog->Execute() || !dialog->SelectedStaff) return;
  TStaff* staff = dialog->SelectedStaff;
  // Someone already in the shop is turned away before the card dialog opens. The comparison is by
  // ID, so it does not matter which object the dialog returns.
  if (WorkingStaffs->FindByID(staff->ID())) {
    ShowMessage(staff->GetFullName() + QStringLiteral(" はすでに登録されています"));
    return;
  }
  AddHelpStaffCard(staff);
}

void TFormVesmarToday::ButtonFingerPrintClick() {
  if (!OnFingerAuth) return;
  // Goes round again only when the staff choose retry in the question below; a cancelled or
  // unrecognised fingerprint ends it.
  for (;;) {
    TStaff* staff = nullptr;
    if (!OnFingerAuth(staff) || !staff) return;
    for (int i = 0; i < ListVTimeCards->topLevelItemCount(); ++i) {
      QTreeWidgetItem* item = ListVTimeCards->topLevelItem(i);
      const int row = item->data(0, Qt::UserRole).toInt();
      // Compares objects, not IDs: the hook has to give the same TStaff object that the day's
      // cards refer to, or the person is treated as not registered.
      if (row < TodayTimeCards->Count() && TodayTimeCards->GetItem(row)->Staff == staff) {
        // ButtonStaffInClick takes no card but works on the selected rows, so the row found must
        // be selected first.
        item->setSelected(true);
        ButtonStaffInClick(0);
        // Leaving at once is necessary: ButtonStaffInClick has rebuilt the tree, so item and the
        // loop's position no longer belong to existing rows.
        return;
      }
    }
    const int answer = Dialogs().MessageDlg(staff->GetFullName() +
                                                QStringLiteral(" は店舗に登録されていないスタッフです。\r\n出勤登録をしますか？"),
                                            TMsgDlgType::mtConfirmation, mbYes | mbCancel | mbRetry);
    if (answer == mrRetry) continue;
    if (answer == mrYes) AddHelpStaffCard(staff);
    return;
  }
}

// ---- shop data ----------------------------------------------------------------------------

void TFormVesmarToday::RefreshShopData() {
  // Draws from the record in memory only, so whoever changes or loads the day has to call this
  // afterwards.
  TShopDailyData* day = TodayShopData();
  LabelDate->setText(QStringLiteral("　　") + day->GetCaption());
  // On a closed day both times show "-" whatever times the record holds.
  if (day->Closed) {
    LabelStatus->setText(QStringLiteral("定休日"));
    TodayFmColors(LabelStatus, clRed, clWhite);
    LabelOpenTime->setText(QStringLiteral("-"));
    LabelCloseTime->setText(QStringLiteral("-"));
  } else {
    LabelStatus->setText(QStringLiteral("営業日"));
    TodayFmColors(LabelStatus, clBlue, clWhite);
    LabelOpenTime->setText(day->GetOpenTimeText(QStringLiteral("-")));
    LabelCloseTime->setText(day->GetCloseTimeText(QStringLiteral("-")));
  }
  LabelWeather->setText(day->Weather ? day->Weather->GetCaption() : QStringLiteral("（未設定）"));
  // Only 0 is a weekday; every other value is shown as weekend or holiday, in red text without a
  // background.
  if (day->DayType == 0) {
    LabelDayType->setText(QStringLiteral("平日"));
    TodayFmColors(LabelDayType, clNone, clBlack);
  } else {
    LabelDayType->setText(QStringLiteral("土日祝日"));
    TodayFmColors(LabelDayType, clNone, clRed);
  }
}

void TFormVesmarToday::ButtonEditTodayDataClick() {
  if (!OnEditShopDay) return;
  TShopDailyData* day = TodayShopData();
  // The hook edits the page's own record in place and gives false when nothing is to be saved.
  // After a failed save the record keeps the edit, so another click on 変更 hands the same values to
  // the hook again.
  if (!OnEditShopDay(day)) return;
  day->SetEnabled(true);
  if (!GetDModuleToday()->SaveShopDay(day))
    ShowError(QStringLiteral("本日の店舗データを保存できませんでした。\r\n\r\nもう一度「変更」から保存してください。"));
  RefreshShopData();
}

// ---- sales --------------------------------------------------------------------------------

void TFormVesmarToday::RefreshShopSales() {
  const int shopID = CurrentShop ? CurrentShop->ID() : 0;
  uint8_t taxType = 0;
  double taxRate = 0;
  // Shop and date are each passed twice because the query takes ranges; here the range is one shop
  // on one day. Type and rate must be in FResult before LoadShopResult and are used again for the
  // grid.
  GetTaxTypeOfPeriod(*GetDModuleSlip(), shopID, shopID, Date(), Date(), 0, taxType, taxRate);
  FResult->TaxType = taxType;
  FResult->TaxRate = taxRate;
  GetDModuleToday()->LoadShopResult(shopID, FResult.get(), Date());
  // The rate is a fraction, so 0.08 becomes "8" and 0.1 becomes "10"; "0.##" writes decimals only
  // when there are some.
  LabelTaxInfo->setText(QStringLiteral("（消費税：") + GetTaxTypeName(taxType, 0) + u' ' +
                        FormatFloat(QStringLiteral("0.##"), taxRate * 100) + QStringLiteral("%）"));
  FillSlipTotalsGrid(*FResult, GridTotal);
}

void TFormVesmarToday::RefreshRegSales() {
  // The register's figures: "売上(税抜)" and "客単価" without tax, whatever tax type the slips
  // were entered in (LoadShopResult), tax and the totals with tax as the slips hold them.
  FResult->TaxType = 0;
  FResult->TaxRate = 0;
  const int shopID = CurrentShop ? CurrentShop->ID() : 0;
  QList<QLabel*> labels{LabelCustomerCount, LabelCashCount,    LabelAverage,          LabelSalesWithoutTax,
                        LabelTax,           LabelSalesWithTax, LabelCashSalesWithTax, LabelCardSalesWithTax};
  // Without a result the labels are emptied, so figures of an earlier refresh do not stay on the
  // page as today's.
  if (!GetDModuleToday()->LoadShopResult(shopID, FResult.get(), Date())) {
    for (QLabel* label : labels) label->clear();
    return;
  }
  const TShopResult& r = *FResult;
  LabelCustomerCount->setText(IntToStr(r.CustomerCount) + QStringLiteral("人"));
  LabelCashCount->setText(IntToStr(r.CashCount) + QStringLiteral("人"));
  const QString m = QStringLiteral("%m");
  LabelAverage->setText(Format(m, {r.GetSalesPerCustomer()}));
  LabelSalesWithoutTax->setText(Format(m, {r.TotalSalesWithoutTax}));
  LabelTax->setText(Format(m, {r.Tax}));
  LabelSalesWithTax->setText(Format(m, {r.TotalSalesWithTax}));
  LabelCashSalesWithTax->setText(Format(m, {r.CashSalesWithTax}));
  LabelCardSalesWithTax->setText(Format(m, {r.CardSalesWithTax}));
}

void TFormVesmarToday::RefreshRegister() {
  const int shopID = CurrentShop ? CurrentShop->ID() : 0;
  TDModuleCost* cash = GetDModuleCost();
  const Currency cashSales = cash->GetCashSalesOfDay(shopID, shopID, Date());
  const Currency balance = cash->GetCostBalanceOfDay(shopID, shopID, Date());
  // The balance carries its sign, so money paid out lowers the expected cash: sales of 50,000 and
  // a balance of -3,000 give 47,000.
  const Currency computed = cashSales + balance;
  LabelCashSales->setText(TodayFmYen(cashSales));
  LabelCostBalance->setText(TodayFmYen(balance));
  LabelRegisterCalc->setText(TodayFmYen(computed));
  TMoneyCount count{};
  cash->LoadCoinCountOfDay(shopID, shopID, Date(), count);
  // An empty count means the cash has not been counted yet. Then no difference is reported,
  // instead of showing the whole expected amount as missing.
  if (IsMoneyCountEmpty(count)) {
    LabelRegisterReal->clear();
    LabelRegisterStatus->hide();
    return;
  }
  const Currency real = GetMoneyCountTotal(count);
  LabelRegisterReal->setText(TodayFmYen(real));
  const Currency difference = real - computed;
  // There is no tolerance: with 47,000 expected, a count of 46,500 shows "-500" in red and 47,200
  // shows "+200".
  if (difference == Currency()) {
    LabelRegisterStatus->setText(QStringLiteral("レジ金は一致しています"));
    TodayFmColors(LabelRegisterStatus, clBlue, clWhite);
  } else {
    const QString sign = difference > Currency() ? QStringLiteral("+") : QString();
    LabelRegisterStatus->setText(sign + TodayFmYen(difference) + QStringLiteral(" 円の誤差があります"));
    TodayFmColors(LabelRegisterStatus, clRed, clWhite);
  }
  // Needed because an earlier refresh without a count may have hidden the label.
  LabelRegisterStatus->show();
}

void TFormVesmarToday::ButtonMoningClick(int tag) {
  if (!OnNewCostEntry) return;
  const bool morning = tag == 1;
  // The direction carries the sign: -1 for tag 3, money taken out, and 1 for both others. Only the
  // morning change starts with a preset amount; the other two start at zero. The register is read
  // again only when the hook reports an entry.
  const int direction = tag == 3 ? -1 : 1;
  const Currency amount = morning ? GetMorningMoneyPrice() : Currency();
  if (OnNewCostEntry(direction, amount, morning)) RefreshRegister();
}

void TFormVesmarToday::ButtonRegisterMoneyRealClick() {
  if (OnEditMoneyCount && OnEditMoneyCount()) RefreshRegister();
}

void TFormVesmarToday::IniFileInfo1Click() {
  ShowMessage(EnvironmentFileName + QStringLiteral("\r\nVersion = ") +
              (Environment ? IntToStr(Environment->Version) : QStringLiteral("0")));
}

TFormVesmarToday* GetFormVesmarToday() {
  // QPointer becomes null by itself when the page is deleted, so the next call creates a new page;
  // a plain static pointer would then point to freed memory.
  static QPointer<TFormVesmarToday> page;
  if (!page) page = CreateChildPage<TFormVesmarToday>();
  return page;
}
