/*
 * Edits one shop's monthly targets, one visit type per tab, together with the shop's open days for
 * that month. LoadValues fills the fields for the current shop, month and tab; typing sets flags
 * in FModified, and changing tab, choosing a month or pressing OK first passes through
 * ConfirmSave, which may call SaveValues. The current tab and month must stay as they are until
 * that question is answered, because SaveValues stores under them. FLoading and FTabGuard keep
 * changes made by the code from being taken for the user's. The dialog is kept between showings,
 * so Execute reads the stored values each time.
 */
#include "shopreports/carnow/VesmarTargetEditorForCarnowFm.h"

#include "core/model/MenuClasses.h"
#include "core/model/ShopClasses.h"
#include "platform/rtl/Formats.h"
#include "reports/VesmarAnalyzeBaseTools.h"
#include "shopreports/carnow/VesmarAnalyzeForCarnowDm.h"
#include "ui/controls/NValEdit.h"
#include "ui/controls/NValEditC.h"
#include "ui/controls/VesmarDialogs.h"
#include "ui/pages/FormCustomChild.h"

#include <QAction>
#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QScopedValueRollback>
#include <QTabBar>
#include <QVBoxLayout>

#include <cmath>

namespace {

QLabel* RightLabel(QWidget* parent, const char* name) {
  auto* label = new QLabel(parent);
  label->setObjectName(QString::fromLatin1(name));
  label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  label->setMinimumWidth(120);
  label->setFrameShape(QFrame::StyledPanel);
  return label;
}

QString MonthCaption(int year, int month) {
  return FormatDateTime(QStringLiteral("yyyy\"年\"m\"月\""), EncodeDate(year, month, 1));
}

}  // namespace

// Builds the controls and connects them but loads nothing; the shop, the month and the tabs are
// set in FormCreate.
TTargetEditorForCarnow::TTargetEditorForCarnow(QWidget* parent)
    : TCustomSmallDlg(parent), FTarget(std::make_unique<TTargetForCarnow>()),
      FShopMonth(std::make_unique<TManthlyShopParamForCarnow>()) {
  FTarget->Create();
  FShopMonth->Create();
  setObjectName(QStringLiteral("TargetEditorForCarnow"));
  setWindowTitle(QStringLiteral("店舗目標"));
  auto* body = new QWidget(this);
  auto* layout = new QVBoxLayout(body);
  layout->setContentsMargins(8, 8, 8, 8);

  auto* monthRow = new QHBoxLayout;
  ButtonMonthDirect = new TXvButton(body);
  ButtonMonthDirect->setObjectName(QStringLiteral("ButtonMonthDirect"));
  ButtonMonthDirect->setFixedSize(120, 26);
  monthRow->addWidget(ButtonMonthDirect);
  monthRow->addStretch(1);
  layout->addLayout(monthRow);
  PopupMonth = new QMenu(this);
  PopupMonth->setObjectName(QStringLiteral("PopupMonth"));
  // The menu is rebuilt at each click, starting from the year now chosen, as an earlier use may
  // have left it on another year.
  ButtonMonthDirect->OnClick = [this](QObject*) {
    BuildMonthPopup(Year);
    PopupUnder(PopupMonth, ButtonMonthDirect);
  };

  TabsVisitType = new QTabBar(body);
  TabsVisitType->setObjectName(QStringLiteral("TabsVisitType"));
  TabsVisitType->setExpanding(false);
  layout->addWidget(TabsVisitType);
  GroupBox1 = new QGroupBox(QStringLiteral("店舗目標"), body);
  GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
  auto* grid = new QGridLayout(GroupBox1);
  const auto row = [&](int r, const QString& caption, QWidget* field) {
    grid->addWidget(new QLabel(caption, GroupBox1), r, 0);
    grid->addWidget(field, r, 1);
  };
  VBoxTechSalesWithoutTax = new TNValEditC(GroupBox1);
  VBoxTechSalesWithoutTax->setObjectName(QStringLiteral("VBoxTechSalesWithoutTax"));
  VBoxItemSalesWithoutTax = new TNValEditC(GroupBox1);
  VBoxItemSalesWithoutTax->setObjectName(QStringLiteral("VBoxItemSalesWithoutTax"));
  LabelTotalSalesWithoutTax = RightLabel(GroupBox1, "LabelTotalSalesWithoutTax");
  VBoxCustomerCount = new TNValEdit(GroupBox1);
  VBoxCustomerCount->setObjectName(QStringLiteral("VBoxCustomerCount"));
  LabelSalesPerCustomer = RightLabel(GroupBox1, "LabelSalesPerCustomer");
  // The three fields take whole numbers with thousands separators; the cast gives the two editor
  // classes one common type for the list.
  for (TNValEditBase* edit : {static_cast<TNValEditBase*>(VBoxTechSalesWithoutTax),
                              static_cast<TNValEditBase*>(VBoxItemSalesWithoutTax),
                              static_cast<TNValEditBase*>(VBoxCustomerCount)}) {
    edit->SetFixDecimal(0);
    edit->SetPutAComma(true);
    edit->setMinimumWidth(120);
  }
  row(0, QStringLiteral("技術売上："), VBoxTechSalesWithoutTax);
  row(1, QStringLiteral("店販売上："), VBoxItemSalesWithoutTax);
  row(2, QStringLiteral("売 上 高 ："), LabelTotalSalesWithoutTax);
  row(3, QStringLiteral("客 　　 数："), VBoxCustomerCount);
  row(4, QStringLiteral("客 単 価 ："), LabelSalesPerCustomer);
  layout->addWidget(GroupBox1);
  LabelStore = new QLabel(QStringLiteral("金額は税抜です。来店種別の目標を保存すると、その合計がデータ管理の「目標入力」の"
                                         "店舗目標になります。"),
                          body);
  LabelStore->setObjectName(QStringLiteral("LabelStore"));
  LabelStore->setWordWrap(true);
  layout->addWidget(LabelStore);

  GroupBox2 = new QGroupBox(QStringLiteral("店舗"), body);
  GroupBox2->setObjectName(QStringLiteral("GroupBox2"));
  auto* shopColumn = new QVBoxLayout(GroupBox2);
  auto* shopRow = new QHBoxLayout;
  shopColumn->addLayout(shopRow);
  shopRow->addWidget(new QLabel(QStringLiteral("営業日数："), GroupBox2));
  VBoxOpenDays = new TNValEdit(GroupBox2);
  VBoxOpenDays->setObjectName(QStringLiteral("VBoxOpenDays"));
  VBoxOpenDays->SetFixDecimal(0);
  VBoxOpenDays->SetZeroDisplay(true);
  VBoxOpenDays->setMinimumWidth(80);
  shopRow->addWidget(VBoxOpenDays);
  shopRow->addWidget(new QLabel(QStringLiteral("日"), GroupBox2));
  LabelOpenDaysSource = new QLabel(QStringLiteral("店舗の営業日の設定から数えた日数です。OKで保存されます。"), GroupBox2);
  LabelOpenDaysSource->setObjectName(QStringLiteral("LabelOpenDaysSource"));
  LabelOpenDaysSource->setWordWrap(true);
  LabelOpenDaysSource->hide();
  shopRow->addStretch(1);
  shopColumn->addWidget(LabelOpenDaysSource);
  layout->addWidget(GroupBox2);
  layout->addStretch(1);
  SetBodyWidget(body);
  resize(380, 420);

  // The index is the field's place in FModified: 0 technique sales, 1 retail sales, 2 customers, 3
  // open days. The two flags tell which result labels depend on the field; open days affect
  // neither, so they only mark the change.
  const auto watch = [this](TNValEditBase* edit, int index, bool total, bool perCustomer) {
    edit->OnChange = [this, index, total, perCustomer](QObject*) {
      // LoadValues sets the fields from code. Without this test, loading would mark them as
      // changed and the user would be asked to save values nobody typed.
      if (FLoading) return;
      FModified[index] = true;
      if (total || perCustomer) UpdateLabels();
    };
  };
  watch(VBoxTechSalesWithoutTax, 0, true, true);
  watch(VBoxItemSalesWithoutTax, 1, true, false);
  watch(VBoxCustomerCount, 2, false, true);
  watch(VBoxOpenDays, 3, false, false);
  connect(TabsVisitType, &QTabBar::currentChanged, this, [this](int index) { TabChanged(index); });
  ButtonCancel->hide();
  ButtonOK->OnClick = [this](QObject*) { ButtonOKClick(); };
}

TTargetEditorForCarnow::~TTargetEditorForCarnow() = default;

// The dialog is created on first use and then shared. If it is destroyed along with its parent
// window, the QPointer turns null and the next call creates a new one instead of returning a dead
// pointer.
TTargetEditorForCarnow* GetTargetEditorForCarnow() {
  static QPointer<TTargetEditorForCarnow> dlg;
  if (!dlg) dlg = TCustomSmallDlg::Create<TTargetEditorForCarnow>(QApplication::activeWindow());
  return dlg;
}

void TTargetEditorForCarnow::FormCreate() {
  TCustomSmallDlg::FormCreate();
  SetHeaderText(QStringLiteral("店舗目標を入力してください"));
  // Without a current shop the ID is 0, and SaveValues then refuses to store anything.
  ShopID = CurrentShop ? CurrentShop->ID() : 0;
  {
    // Adding the first tab to an empty tab bar already emits currentChanged. The guard stops
    // TabChanged from loading at that point, when Year and Month are not set yet.
    const QScopedValueRollback<bool> guard(FTabGuard, true);
    if (VisitTypeList)
      for (int i = 0; i < VisitTypeList->Count(); ++i) TabsVisitType->addTab(VisitTypeList->GetItem(i)->GetCaption());
    if (TabsVisitType->count() > 0) TabsVisitType->setCurrentIndex(0);
  }
  TabsVisitType->setMinimumHeight(TabsVisitType->sizeHint().height());
  // Is -1 when there are no visit types; LoadValues then returns at once.
  FTabIndex = TabsVisitType->currentIndex();
  const TDateTime today = Date();
  Year = YearOf(today);
  Month = MonthOf(today);
  ButtonMonthDirect->SetCaption(FormatDateTime(QStringLiteral("yyyy\"年\"mm\"月\""), today));
  SetControlHint(ButtonMonthDirect, FormatDateTime(QStringLiteral("yyyy/mm/dd"), today));
  LoadValues();
}

// Tabs are added in the order of VisitTypeList, so a tab's index is also the index in the list. 0
// stands for no visit type and is refused by SaveValues.
int TTargetEditorForCarnow::VisitTypeIDOfTab(int index) const {
  if (!VisitTypeList || index < 0 || index >= VisitTypeList->Count()) return 0;
  return VisitTypeList->GetItem(index)->ID();
}

bool TTargetEditorForCarnow::Modified() const {
  return FModified[0] || FModified[1] || FModified[2] || FModified[3];
}

void TTargetEditorForCarnow::MarkUnchanged() {
  for (bool& m : FModified) m = false;
}

void TTargetEditorForCarnow::SetMonth(int year, int month) {
  // Choosing the month already shown reads nothing again, so the fields stay as they are. For
  // another month LoadValues overwrites them, which is why the caller asks about unsaved changes
  // first.
  if (year == Year && month == Month) return;
  Year = year;
  Month = month;
  ButtonMonthDirect->SetCaption(MonthCaption(year, month));
  SetControlHint(ButtonMonthDirect, FormatDateTime(QStringLiteral("yyyy/mm/dd"), EncodeDate(year, month, 1)));
  LoadValues();
}

bool TTargetEditorForCarnow::Execute() {
  // FSaved covers one showing: it becomes true with any successful save, including one made on a
  // tab change, so the caller learns that stored values changed even if the dialog is then closed
  // by its box.
  FSaved = false;
  // The dialog lives as long as the program: each showing reads the stored values, which
  // another PC may have saved since.
  LoadValues();
  ShowModal();
  // The close box keeps no change: the next showing reads the stored values again.
  if (Modified()) LoadValues();
  return FSaved;
}

void TTargetEditorForCarnow::LoadValues() {
  if (FTabIndex < 0) return;
  // Restores the flag on every way out, so an exception while loading can't leave the fields deaf
  // to typing.
  const QScopedValueRollback<bool> loading(FLoading, true);
  const TDateTime first = EncodeDate(Year, Month, 1);
  TDModuleAnalyzeForCarnow* dm = GetDModuleAnalyzeForCarnow();
  dm->LoadTarget(ShopID, ShopID, VisitTypeIDOfTab(FTabIndex), first, *FTarget);
  dm->LoadShopMonth(ShopID, first, *FShopMonth);
  // Emptied first, so a month or visit type without a stored target shows no figures left over
  // from the one before.
  VBoxTechSalesWithoutTax->SetValue(Currency());
  VBoxItemSalesWithoutTax->SetValue(Currency());
  VBoxCustomerCount->SetValue(0);
  LabelTotalSalesWithoutTax->clear();
  LabelSalesPerCustomer->clear();
  if (FTarget->GetEnabled()) {
    VBoxTechSalesWithoutTax->SetValue(FTarget->TechSalesWithoutTax);
    VBoxItemSalesWithoutTax->SetValue(FTarget->ItemSalesWithoutTax);
    VBoxCustomerCount->SetValue(FTarget->CustomerCount);
  }
  // A month without stored days proposes the days the shop's calendar opens (as 目標と実績
  // counts them), so the forecast of 目標と予想 is not left without days nobody was asked for.
  FDaysProposed = !FShopMonth->GetEnabled();
  VBoxOpenDays->SetValue(FDaysProposed ? dm->CountCalendarOpenDays(ShopList ? ShopList->FindByID(ShopID) : nullptr, Year, Month)
                                       : FShopMonth->OpenDays);
  LabelOpenDaysSource->setVisible(FDaysProposed);
  UpdateLabels();
  // Comes last: what is in the fields now is the state that later changes are measured against.
  // Proposed days are not a change either; ButtonOKClick deals with them through FDaysProposed.
  MarkUnchanged();
}

// The total adds technique and retail sales, while the figure per customer divides the technique
// sales alone. 800,000 and 100,000 with 100 customers show 900,000 and 8,000; with no customers
// the second label is blank.
void TTargetEditorForCarnow::UpdateLabels() {
  const Currency tech = VBoxTechSalesWithoutTax->Value();
  LabelTotalSalesWithoutTax->setText(FormatCurr(QStringLiteral(",0"), tech + VBoxItemSalesWithoutTax->Value()));
  const long double count = VBoxCustomerCount->Value();
  LabelSalesPerCustomer->setText(count > 0 ? FormatFloat(QStringLiteral(",0"), tech.ToDouble() / double(count))
                                           : QString());
}

bool TTargetEditorForCarnow::SaveValues() {
  // Returns false without a message. ConfirmSave passes that on, so the caller stays on the tab or
  // in the dialog and the typed values are kept.
  if (ShopID <= 0 || VisitTypeIDOfTab(FTabIndex) <= 0) return false;
  TDModuleAnalyzeForCarnow* dm = GetDModuleAnalyzeForCarnow();
  TTargetForCarnow target;
  target.Create();
  target.Year = Year;
  target.Month = Month;
  target.TechSalesWithoutTax = VBoxTechSalesWithoutTax->Value();
  target.ItemSalesWithoutTax = VBoxItemSalesWithoutTax->Value();
  target.CustomerCount = int(std::nearbyint(double(VBoxCustomerCount->Value())));
  TManthlyShopParamForCarnow shopMonth;
  shopMonth.Create();
  shopMonth.Year = Year;
  shopMonth.Month = Month;
  shopMonth.OpenDays = int(std::nearbyint(double(VBoxOpenDays->Value())));
  const bool targetSaved = dm->SaveTarget(ShopID, VisitTypeIDOfTab(FTabIndex), target);
  // The month is stored only after the target went through. If this second step fails the target
  // is already stored, but the change flags stay set, so another attempt writes both again.
  const bool monthSaved = targetSaved && dm->SaveShopMonth(ShopID, shopMonth);
  if (!monthSaved) {
    // The engine's text is in the error log; the fields keep what was typed.
    ShowError(QStringLiteral("店舗目標を保存できませんでした。\nデータフォルダに書き込めるか確認してから、もう一度保存してください。"));
    return false;
  }
  MarkUnchanged();
  FSaved = true;
  FDaysProposed = false;
  LabelOpenDaysSource->hide();
  return true;
}

// True means the caller may go on: nothing was changed, the save worked, or the answer was No.
// After No the flags stay set and the fields keep the typed values until the next LoadValues.
// Cancel or a failed save gives false.
bool TTargetEditorForCarnow::ConfirmSave() {
  if (!Modified()) return true;
  const int answer = Dialogs().MessageDlg(QStringLiteral("現在の目標を保存しますか？"), TMsgDlgType::mtInformation,
                                          mbYes | mbNo | mbCancel);
  if (answer == mrYes) return SaveValues();
  return answer == mrNo;
}

void TTargetEditorForCarnow::TabChanged(int index) {
  if (FTabGuard) return;
  // FTabIndex still holds the old tab here, so a save goes to the visit type the values were typed
  // for, although the tab bar already shows the new one.
  if (!ConfirmSave()) {
    // Setting the tab back emits currentChanged again; the guard keeps that from asking the same
    // question a second time.
    const QScopedValueRollback<bool> guard(FTabGuard, true);
    TabsVisitType->setCurrentIndex(FTabIndex);
    return;
  }
  FTabIndex = index;
  LoadValues();
}

void TTargetEditorForCarnow::ButtonOKClick() {
  // Taken before ConfirmSave, because a successful save clears the flags and the dialog would then
  // look untouched.
  const bool untouched = !Modified();
  if (!ConfirmSave()) {
    // Cancels the closing of the dialog, so the user can correct the values or try again.
    SetModalResult(mrNone);
    return;
  }
  // OK keeps the proposed days of a month that had none (the target as it is stored); a
  // change the staff chose not to save leaves them unstored too.
  if (!untouched || !FDaysProposed || ShopID <= 0) return;
  TManthlyShopParamForCarnow shopMonth;
  shopMonth.Create();
  shopMonth.Year = Year;
  shopMonth.Month = Month;
  shopMonth.OpenDays = int(std::nearbyint(double(VBoxOpenDays->Value())));
  if (!GetDModuleAnalyzeForCarnow()->SaveShopMonth(ShopID, shopMonth)) {
    ShowError(QStringLiteral("営業日数を保存できませんでした。\nデータフォルダに書き込めるか確認してから、もう一度OKを押してください。"));
    SetModalResult(mrNone);
    return;
  }
  // From now on these are stored days, so the note about the proposal goes, and Execute reports
  // that something was saved.
  FDaysProposed = false;
  LabelOpenDaysSource->hide();
  FSaved = true;
}

void TTargetEditorForCarnow::BuildMonthPopup(int year) {
  BuildMonthPopupItems(PopupMonth, year, {}, 0, this, [this](QAction* item) { PopupMonthItemClick(item); });
}

void TTargetEditorForCarnow::PopupMonthItemClick(QAction* item) {
  if (!item) return;
  const int tag = MonthPopupItemTag(item);
  const QString hint = MonthPopupItemHint(item);
  // An item with tag 1 leads to another year: the menu is filled for the year in its hint and
  // opened again. The chosen month has not changed yet, so there is nothing to ask about saving.
  if (tag == 1) {
    BuildMonthPopup(MonthPopupHintYear(hint));
    PopupUnder(PopupMonth, ButtonMonthDirect);
    return;
  }
  // Asked before SetMonth, as a save has to go to the month still shown and the loading would
  // overwrite what was typed.
  if (!ConfirmSave()) return;
  const QString caption = item->text();
  TDateTime day = 0;
  // The hint carries the month as a date text; an item whose hint can't be read as a date changes
  // nothing.
  if (!TryStrToDate(hint, day)) return;
  SetMonth(YearOf(day), MonthOf(day));
  // SetMonth writes a caption and hint of its own, so the item's texts are set after it.
  ButtonMonthDirect->SetCaption(caption);
  SetControlHint(ButtonMonthDirect, hint);
}
