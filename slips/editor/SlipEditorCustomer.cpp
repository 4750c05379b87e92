/*
 * Builds the customer area at the top of the slip editor and keeps it in step with the slip the
 * frame is editing. Picking a customer by ID, by search or as the walk-in customer first drops
 * prepaid lines, then puts the customer on the slip, then runs CustomerChanged, which reloads what
 * depends on the customer and redraws. ShowHeader copies slip and customer into the widgets and
 * raises FShowing meanwhile, so that handlers do not write half-filled widgets back.
 * ShowVisitFigures is more than display: depending on the settings it also writes next-visit dates
 * and the customer's rank. The slip itself is fetched from the frame for each operation and may be
 * null.
 */
#include "slips/editor/SlipEditorCustomer.h"

#include "core/model/ABCVisitClasses.h"
#include "core/model/CustomerClasses.h"
#include "core/model/CustomerMasters.h"
#include "core/model/QaBaseObjects.h"
#include "core/model/ShopClasses.h"
#include "core/model/TaxRules.h"
#include "core/model/VesmarSlipClasses.h"
#include "core/settings/VesmarEnvironments.h"
#include "customers/data/VesmarCustomerDm.h"
#include "customers/editor/CustomerEditorEntry.h"
#include "customers/quicksearch/EasySearchEntry.h"
#include "cards/data/VesmarCardData.h"
#include "platform/rtl/Formats.h"
#include "slips/editor/SlipEditorFrame.h"
#include "slips/editor/SlipEditorLines.h"
#include "slips/storage/SlipEditorServices.h"
#include "slips/editor/SlipEditorStaffs.h"
#include "slips/editor/VesmarIntroDlgFm.h"
#include "slips/storage/VesmarSlipDm.h"
#include "ui/controls/VesmarDialogs.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QVBoxLayout>

#include <cmath>

namespace {

const QString kCustomerNone = QStringLiteral("（指定なし）");

TXvButton* CustomerPanelButton(QWidget* parent, const char* name, const QString& caption) {
  auto* b = new TXvButton(parent);
  b->setObjectName(QString::fromLatin1(name));
  b->SetCaption(caption);
  b->setFixedHeight(24);
  b->setCursor(Qt::PointingHandCursor);
  return b;
}

QComboBox* CustomerPanelCombo(QWidget* parent, const char* name) {
  auto* c = new QComboBox(parent);
  c->setObjectName(QString::fromLatin1(name));
  return c;
}

// Fills combo with a "none" entry followed by the list's records, storing the record pointers as
// item data. The first entry carries a null pointer, so ShowCombo finds it for an unset attribute
// and AttributeChanged clears the attribute when it is picked. A null list leaves just that entry.
// The records stay owned by their list.
void CustomerPanelFill(QComboBox* combo, const TNumberedList* list) {
  combo->clear();
  combo->addItem(kCustomerNone, QVariant::fromValue<void*>(nullptr));
  if (!list) return;
  for (int i = 0; i < list->Count(); ++i) {
    TNumberedObject* o = list->GetItem(i);
    combo->addItem(o->GetCaption(), QVariant::fromValue<void*>(o));
  }
}

// The shop under which customers are looked up: the slip's own shop first, then the current shop,
// then the shop number of the settings, and 0 when none of them exists.
int CustomerPanelShopID(const TVesmarSlip* slip) {
  if (slip && slip->Shop) return slip->Shop->ID();
  return CurrentShop ? CurrentShop->ID() : (Environment ? Environment->ShopID : 0);
}

const TABCEnv* CustomerPanelABC() { return Environment ? &Environment->ABC : nullptr; }

}  // namespace

// Turns sales and visits into a class each and reads the letter from the table, sales picking the
// string and visits the character in it. For example 80,000 yen and 5 visits give classes 3 and 3,
// so "AAAAA"[2], an A; 100,000 yen and 7 visits give 4 and 4, so "AAASS"[3], an S. The limits
// belong to the higher class: exactly 30,000 yen is already class 2.
QString ABCRankLetter(Currency totalSales, int visitCount) {
  const int sales = totalSales < Currency(30000) ? 1 : totalSales < Currency(70000) ? 2 : totalSales < Currency(100000) ? 3 : 4;
  const int count = visitCount < 3 ? 1 : visitCount < 5 ? 2 : visitCount < 7 ? 3 : visitCount < 12 ? 4 : 5;
  static const char* const table[4] = {"CCCBB", "BBBBA", "AAAAA", "AAASS"};
  return QString(QLatin1Char(table[sales - 1][count - 1]));
}

// Creates the widgets and wires the handlers, but shows no data: the combos and reason buttons
// stay empty until ShowHeader calls FillCombos. The widgets belong to their Qt parents; the panel
// itself is a child of the editor window and owns only the text list of the visit figures.
TSlipCustomerPanel::TSlipCustomerPanel(TSlipEditorFrame* editor)
    : QObject(editor->Window()), FEditor(editor), FABCParams(std::make_unique<TStringList>()) {
  PanelCustomer = new QWidget(editor->Window());
  PanelCustomer->setObjectName(QStringLiteral("PanelCustomer"));
  PanelCustomer->setGeometry(8, 36, editor->Window()->width() - 16, 92);
  auto* g = new QGridLayout(PanelCustomer);
  g->setContentsMargins(0, 0, 0, 0);
  g->setVerticalSpacing(2);

  auto* idRow = new QHBoxLayout;
  idRow->addWidget(new QLabel(QStringLiteral("顧客ID"), PanelCustomer));
  EBoxCustomerID = new QLineEdit(PanelCustomer);
  EBoxCustomerID->setObjectName(QStringLiteral("EBoxCustomerID"));
  // The upper limit keeps the number within an int. With a validator, QLineEdit emits
  // returnPressed only for acceptable text, so Enter in an empty box does not reach
  // EBoxCustomerIDEnter, while 0 does and is turned away there.
  EBoxCustomerID->setValidator(new QIntValidator(0, 999999999, EBoxCustomerID));
  EBoxCustomerID->setFixedWidth(90);
  idRow->addWidget(EBoxCustomerID);
  ButtonNewCustomer = CustomerPanelButton(PanelCustomer, "ButtonNewCustomer", QStringLiteral("新規"));
  ButtonSearch = CustomerPanelButton(PanelCustomer, "ButtonSearch", QStringLiteral("検索"));
  CBoxShopCustomer = new QCheckBox(QStringLiteral("店舗客（フリー）"), PanelCustomer);
  CBoxShopCustomer->setObjectName(QStringLiteral("CBoxShopCustomer"));
  ButtonUnlockCustomer = CustomerPanelButton(PanelCustomer, "ButtonUnlockCustomer", QStringLiteral("変更"));
  ButtonUnlockCustomer->hide();
  for (QWidget* w : std::initializer_list<QWidget*>{ButtonNewCustomer, ButtonSearch, CBoxShopCustomer, ButtonUnlockCustomer})
    idRow->addWidget(w);
  idRow->addStretch();
  g->addLayout(idRow, 0, 0);

  auto* nameRow = new QHBoxLayout;
  auto* names = new QVBoxLayout;
  LabelKana = new QLabel(PanelCustomer);
  LabelKana->setObjectName(QStringLiteral("LabelKana"));
  LabelName = new QLabel(PanelCustomer);
  LabelName->setObjectName(QStringLiteral("LabelName"));
  QFont big = LabelName->font();
  big.setPointSize(big.pointSize() + 3);
  big.setBold(true);
  LabelName->setFont(big);
  names->addWidget(LabelKana);
  names->addWidget(LabelName);
  nameRow->addLayout(names, 1);
  RButtonMale = new QRadioButton(QStringLiteral("男性"), PanelCustomer);
  RButtonMale->setObjectName(QStringLiteral("RButtonMale"));
  RButtonFemale = new QRadioButton(QStringLiteral("女性"), PanelCustomer);
  RButtonFemale->setObjectName(QStringLiteral("RButtonFemale"));
  LabelSex = new QLabel(PanelCustomer);
  LabelSex->hide();
  ButtonCaption = CustomerPanelButton(PanelCustomer, "ButtonCaption", QStringLiteral("見出し"));
  ButtonCaption->setToolTip(QStringLiteral("店顧客の表示名称を変更できます。"));
  ButtonDetail = CustomerPanelButton(PanelCustomer, "ButtonDetail", QStringLiteral("詳細"));
  ButtonABC = CustomerPanelButton(PanelCustomer, "ButtonABC",
                                  Environment && !Environment->ABC.Title.isEmpty() ? Environment->ABC.Title
                                                                                   : QStringLiteral("ABC分析"));
  for (QWidget* w : std::initializer_list<QWidget*>{RButtonMale, RButtonFemale, ButtonCaption, ButtonDetail, ButtonABC})
    nameRow->addWidget(w);
  g->addLayout(nameRow, 1, 0);

  auto* infoRow = new QHBoxLayout;
  LabelLastVisit = new QLabel(PanelCustomer);
  LabelLastVisit->setObjectName(QStringLiteral("LabelLastVisit"));
  LabelOtherShop = new QLabel(PanelCustomer);
  LabelOtherShop->setObjectName(QStringLiteral("LabelOtherShop"));
  LabelNextMemo = new QLabel(QStringLiteral("<a href=\"memo\">来店メモがあります</a>"), PanelCustomer);
  LabelNextMemo->setObjectName(QStringLiteral("LabelNextMemo"));
  LabelElapsedDays = new QLabel(PanelCustomer);
  LabelElapsedDays->setObjectName(QStringLiteral("LabelElapsedDays"));
  LabelAutoRank = new QLabel(PanelCustomer);
  LabelAutoRank->setObjectName(QStringLiteral("LabelAutoRank"));
  LabelAutoRank->hide();
  for (QWidget* w : std::initializer_list<QWidget*>{LabelLastVisit, LabelOtherShop, LabelNextMemo, LabelElapsedDays})
    infoRow->addWidget(w);
  infoRow->addStretch();
  g->addLayout(infoRow, 2, 0);

  // The attributes at the right.
  PanelAttributes = new QWidget(PanelCustomer);
  PanelAttributes->setObjectName(QStringLiteral("PanelAttributes"));
  auto* a = new QGridLayout(PanelAttributes);
  a->setContentsMargins(0, 0, 0, 0);
  ComboGeneration = CustomerPanelCombo(PanelAttributes, "ComboGeneration");
  ComboRank = CustomerPanelCombo(PanelAttributes, "ComboRank");
  ComboReason = CustomerPanelCombo(PanelAttributes, "ComboReason");
  ComboJob = CustomerPanelCombo(PanelAttributes, "ComboJob");
  ComboArea = CustomerPanelCombo(PanelAttributes, "ComboArea");
  ComboShop = CustomerPanelCombo(PanelAttributes, "ComboShop");
  LabelReason = new QLabel(QStringLiteral("来店動機"), PanelAttributes);
  a->addWidget(new QLabel(QStringLiteral("年代"), PanelAttributes), 0, 0);
  a->addWidget(ComboGeneration, 0, 1);
  a->addWidget(new QLabel(QStringLiteral("ランク"), PanelAttributes), 1, 0);
  a->addWidget(ComboRank, 1, 1);
  a->addWidget(LabelReason, 2, 0);
  a->addWidget(ComboReason, 2, 1);
  // These three are in no layout, so they must stay hidden or they would lie over the other
  // attributes. They are still filled, and ShowHeader still selects the customer's area and job in
  // them.
  for (QComboBox* c : {ComboJob, ComboArea, ComboShop}) c->hide();
  LabelCustomerInfo = new QLabel(PanelCustomer);
  LabelCustomerInfo->setObjectName(QStringLiteral("LabelCustomerInfo"));
  LabelCustomerInfo->setAlignment(Qt::AlignTop | Qt::AlignLeft);
  // The attributes and the info text share one grid cell spanning the three rows; ShowHeader makes
  // just one of them visible, depending on CustomerInfoType.
  g->addWidget(PanelAttributes, 0, 1, 3, 1);
  g->addWidget(LabelCustomerInfo, 0, 1, 3, 1);
  g->setColumnStretch(0, 3);
  g->setColumnStretch(1, 2);

  // The compact panel (a shop with a single visit type).
  PanelCompact = new QGroupBox(QStringLiteral("紹介"), editor->Window());
  PanelCompact->setObjectName(QStringLiteral("PanelCompact"));
  auto* c = new QHBoxLayout(PanelCompact);
  ButtonIntroduced = CustomerPanelButton(PanelCompact, "ButtonIntroduced", QStringLiteral("紹介"));
  LabelIntroduced = new QLabel(PanelCompact);
  c->addWidget(ButtonIntroduced);
  c->addWidget(LabelIntroduced, 1);
  RGroupReason = new QGroupBox(QStringLiteral("来店動機"), PanelCompact);
  RGroupReason->setObjectName(QStringLiteral("RGroupReason"));
  // The group box needs its layout now, because FillCombos adds the reason buttons through
  // RGroupReason->layout().
  new QHBoxLayout(RGroupReason);
  ReasonButtons = new QButtonGroup(RGroupReason);
  c->addWidget(RGroupReason, 2);
  PanelCompact->hide();

  // Handlers.
  connect(EBoxCustomerID, &QLineEdit::returnPressed, this, [this] { EBoxCustomerIDEnter(); });
  ButtonSearch->OnClick = [this](QObject*) { ButtonSearchClick(); };
  ButtonNewCustomer->OnClick = [this](QObject*) { ButtonNewCustomerClick(); };
  // The check box, radio buttons and combos are connected through clicked and activated, which Qt
  // emits for user actions but not for setChecked or setCurrentIndex. Switching to toggled or
  // currentIndexChanged would make ShowHeader trigger the handlers.
  connect(CBoxShopCustomer, &QCheckBox::clicked, this, [this] { CBoxShopCustomerClick(); });
  connect(RButtonMale, &QRadioButton::clicked, this, [this] { SexClick(0); });
  connect(RButtonFemale, &QRadioButton::clicked, this, [this] { SexClick(1); });
  ButtonCaption->OnClick = [this](QObject*) { ButtonCaptionClick(); };
  ButtonDetail->OnClick = [this](QObject*) { ButtonDetailClick(); };
  ButtonIntroduced->OnClick = [this](QObject*) { ButtonDetailClick(); };
  connect(LabelNextMemo, &QLabel::linkActivated, this, [this] { LabelNextMemoClick(); });
  ButtonABC->OnClick = [this](QObject*) { ButtonABCClick(); };
  ButtonUnlockCustomer->OnClick = [this](QObject*) { ButtonUnlockCustomerClick(); };
  for (QComboBox* combo : {ComboGeneration, ComboRank, ComboReason, ComboJob, ComboArea})
    connect(combo, &QComboBox::activated, this, [this, combo] { AttributeChanged(combo); });
  connect(ReasonButtons, &QButtonGroup::idClicked, this, [this](int id) { RGroupReasonClick(id); });

  // The controls handed to the frame as the ones that change data. The detail, figures and unlock
  // buttons are left out of this list; ButtonDetailClick passes the read-only state on to the
  // referral dialog itself.
  for (QWidget* w : std::initializer_list<QWidget*>{EBoxCustomerID, ButtonNewCustomer, ButtonSearch, CBoxShopCustomer,
                                                    RButtonMale, RButtonFemale, ButtonCaption, ComboGeneration,
                                                    ComboRank, ComboReason, ComboJob, ComboArea, PanelCompact})
    editor->AddReadOnlyControl(w);
}

TVesmarSlip* TSlipCustomerPanel::Slip() const { return FEditor->Slip(); }

// Also true without a slip or without a customer, so a false result tells the caller that
// slip->Customer() can be used without a further null check.
bool TSlipCustomerPanel::IsShopCustomer() const {
  TVesmarSlip* slip = Slip();
  return !slip || !slip->Customer() || slip->Customer()->IsShopCustomer();
}

// Rebuilds the choices from the global lists, which loses the current selections; the caller has
// to set them again with ShowCombo. The reason buttons are deleted and made anew, with ids
// counting from 0 in list order, so a button's id is the index into ReasonList that ShowHeader and
// RGroupReasonClick work with.
void TSlipCustomerPanel::FillCombos() {
  CustomerPanelFill(ComboGeneration, GenerationList);
  CustomerPanelFill(ComboRank, CustomerRankList);
  CustomerPanelFill(ComboReason, ReasonList);
  CustomerPanelFill(ComboJob, JobList);
  CustomerPanelFill(ComboArea, AreaList);
  CustomerPanelFill(ComboShop, ShopList);
  for (QAbstractButton* b : ReasonButtons->buttons()) delete b;
  int id = 0;
  if (ReasonList)
    for (int i = 0; i < ReasonList->Count(); ++i) {
      auto* rb = new QRadioButton(ReasonList->GetItem(i)->GetCaption(), RGroupReason);
      RGroupReason->layout()->addWidget(rb);
      ReasonButtons->addButton(rb, id++);
    }
}

// Selects the entry whose stored pointer equals value. A record that is not in the combo shows as
// the "none" entry, but the slip keeps its value, since this only changes the display.
void TSlipCustomerPanel::ShowCombo(QComboBox* combo, const void* value) {
  const int i = combo->findData(QVariant::fromValue<void*>(const_cast<void*>(value)));
  combo->setCurrentIndex(i < 0 ? 0 : i);
}

// Moves the compact panel into the visit-type area and hides the reason combo, whose place the
// radio buttons take. The height leaves 56 above and 8 below but never drops under 40: an area 200
// high gives 136, one 90 high gives 40 instead of 26.
void TSlipCustomerPanel::UseCompactPanel(bool compact) {
  FCompact = compact;
  TSlipStaffTabs* staffs = FEditor->Staffs();
  if (compact && staffs) {
    PanelCompact->setParent(staffs->ScrollVisitTypes);
    PanelCompact->setGeometry(8, 56, 510, std::max(40, staffs->ScrollVisitTypes->height() - 64));
    // setParent hides a widget, so the panel has to be shown again after the move, and raised
    // above its new siblings.
    PanelCompact->show();
    PanelCompact->raise();
  } else {
    PanelCompact->hide();
  }
  LabelReason->setVisible(!compact);
  ComboReason->setVisible(!compact);
}

// ---- header and customer ----------------------------------------------------------------------

void TSlipCustomerPanel::ShowHeader() {
  // Redraws the whole area from the slip and can be called at any time; the handlers also use it
  // to throw away input they refuse. The lists are filled first, as the selections that follow
  // look up their entries. Without a customer the labels are cleared and the ID box shows 0.
  TVesmarSlip* slip = Slip();
  if (!slip) return;
  // While this is set, the check box, sex, reason and attribute handlers return at once, so that
  // filling the widgets cannot change the slip.
  FShowing = true;
  FillCombos();
  FEditor->Window()->setWindowTitle(slip->GetCaption());
  const TSlipEnv* env = Environment ? &Environment->Slip : nullptr;
  const bool infoType = env && env->CustomerInfoType == 1;
  PanelAttributes->setVisible(!infoType);
  LabelCustomerInfo->setVisible(infoType);

  if (FCompact) {
    PanelCompact->setVisible(true);
    ButtonIntroduced->setVisible(slip->IsNewCustomer);
    LabelIntroduced->setVisible(slip->IsNewCustomer);
    const int reason = ReasonList && slip->Reason ? ReasonList->IndexOf(slip->Reason) : -1;
    if (QAbstractButton* b = ReasonButtons->button(reason < 0 ? 0 : reason)) b->setChecked(true);
    ShowIntroduced();
  } else {
    ShowCombo(ComboReason, slip->Reason);
  }
  ShowCombo(ComboGeneration, slip->Generation);
  ShowCombo(ComboRank, slip->CustomerRank);

  TCustomer* c = slip->Customer();
  if (c) {
    CBoxShopCustomer->setChecked(c->IsShopCustomer());
    EBoxCustomerID->setText(QString::number(c->ID()));
    LabelName->setText(slip->GetCustomerName());
    LabelKana->setText(c->GetKanaName());
    RButtonMale->setChecked(c->Sexuality == 0);
    RButtonFemale->setChecked(c->Sexuality == 1);
    LabelSex->setText(GetSexName(c->Sexuality) + QStringLiteral("性"));
    ShowCombo(ComboArea, c->Area);
    ShowCombo(ComboJob, c->Job);
    // The walk-in customer has no visits of its own (its LastDate is when it was made).
    if (!c->IsShopCustomer() && c->LastDate > 30 && c->LastDate < Now())
      LabelLastVisit->setText(QStringLiteral("前回 ") + FormatDateTime(QStringLiteral("yyyy\"年\"m\"月\"d\"日\" dddd"), c->LastDate));
    else
      LabelLastVisit->clear();
    // The shops are compared by ID rather than by pointer; the hint appears only when both shops
    // are known and differ.
    const bool other = c->Shop && slip->Shop && c->Shop->ID() != slip->Shop->ID();
    LabelOtherShop->setText(other ? QStringLiteral("他店舗の顧客(") + c->Shop->GetCaption() + u')' : QString());
    ButtonCaption->setVisible(c->IsShopCustomer());
    LabelNextMemo->setVisible(c->NextMemos() && c->NextMemos()->GetVisibleCount() > 0);
    if (c->IsShopCustomer()) {
      ButtonDetail->SetCaption(QStringLiteral("紹介"));
      QString hint;
      if (c->IntroducedCustomer) hint += QStringLiteral("紹介者：") + c->IntroducedCustomer->GetFullName() + QStringLiteral("\r\n");
      if (c->IntroducedStaff) hint += QStringLiteral("紹介担当:") + c->IntroducedStaff->GetFullName();
      ButtonDetail->setToolTip(hint);
    } else {
      ButtonDetail->SetCaption(QStringLiteral("詳細"));
      ButtonDetail->setToolTip(QString());
    }
  } else {
    for (QLabel* l : {LabelName, LabelKana, LabelLastVisit, LabelOtherShop, LabelSex}) l->clear();
    EBoxCustomerID->setText(QStringLiteral("0"));
    LabelNextMemo->hide();
  }
  FShowing = false;
  // With the automatic settings on, this call changes the customer's rank and the slip's
  // next-visit dates, so a redraw is not free of side effects.
  if (c) ShowVisitFigures();

  // Counts from the last visit to today, not to the slip's date. Rounding both down drops the time
  // of day: a last visit at 45000.8 seen on day 45010 gives 10 days.
  TVesmarSlip* last = slip->GetLastVisitSlip();
  if (env && env->ShowElapsedDays && last)
    LabelElapsedDays->setText(QStringLiteral("前回から ") + QString::number(int(std::floor(Date()) - std::floor(last->Date))) +
                              QStringLiteral(" 日経過しています"));
  else
    LabelElapsedDays->clear();
  const TABCEnv* abc = CustomerPanelABC();
  ButtonABC->setVisible(abc && abc->Enabled);
  ButtonABC->setEnabled(!IsShopCustomer());
  ShowCustomerInfo();
}

// Names one referrer only, and the referring customer goes before the referring staff member,
// unlike the tooltip in ShowHeader, which lists both. The label is emptied when there is neither.
void TSlipCustomerPanel::ShowIntroduced() {
  TVesmarSlip* slip = Slip();
  TCustomer* c = slip ? slip->Customer() : nullptr;
  QString text;
  if (c && c->IntroducedCustomer) text = QStringLiteral("紹介者：") + c->IntroducedCustomer->GetFullName();
  else if (c && c->IntroducedStaff) text = QStringLiteral("紹介担当:") + c->IntroducedStaff->GetFullName();
  LabelIntroduced->setText(text);
}

// Has a text only with CustomerInfoType 1 and a customer other than the walk-in one. The text
// comes from a service function that may not be set, in which case the label stays empty.
void TSlipCustomerPanel::ShowCustomerInfo() {
  TVesmarSlip* slip = Slip();
  const TSlipEnv* env = Environment ? &Environment->Slip : nullptr;
  if (!slip || !env || env->CustomerInfoType != 1 || IsShopCustomer()) {
    LabelCustomerInfo->clear();
    return;
  }
  const auto& info = SlipEditorServices().CustomerInfoText;
  LabelCustomerInfo->setText(info ? info(slip->Customer()) : QString());
}

// Remembers the lock apart from the read-only state: the controls open only when changes are
// enabled and the editor is not read-only. The unlock button follows the lock alone.
// EBoxCustomerIDEnter tests the stored flag as well.
void TSlipCustomerPanel::SetCustomerChangeEnabled(bool enabled) {
  FChangeEnabled = enabled;
  const bool editable = enabled && !FEditor->IsReadOnly();
  for (QWidget* w : std::initializer_list<QWidget*>{CBoxShopCustomer, EBoxCustomerID, ComboShop, ButtonNewCustomer,
                                                    ButtonSearch, RButtonMale, RButtonFemale, ButtonCaption})
    w->setEnabled(editable);
  ButtonUnlockCustomer->setVisible(!enabled);
}

void TSlipCustomerPanel::ButtonUnlockCustomerClick() { FEditor->SetCustomerChangeEnabled(true); }

bool TSlipCustomerPanel::CheckPrepaidOfCustomer() {
  TVesmarSlip* slip = Slip();
  // Has to run before the slip takes the new customer, because this test must see the former one.
  // A slip of the walk-in customer is left as it is.
  if (!slip || IsShopCustomer()) return false;
  bool removed = false;
  for (TVesmarSlipItemList* lines : {slip->Techs(), slip->Items()})
    for (int i = lines->Count() - 1; i >= 0; --i)
      if (lines->GetItem(i)->PrepaidItemType != 0) {
        lines->Delete(i);
        removed = true;
      }
  if (removed) {
    FEditor->RefreshLines();
    ShowMessage(QStringLiteral("顧客が変更されたため、プリペイドメニューは削除されました"));
  }
  return removed;
}

// Loads the customer with the typed ID and puts it on the slip. A number that is unreadable, not
// positive or already on the slip changes nothing; ShowHeader then writes the current ID back into
// the box.
void TSlipCustomerPanel::EBoxCustomerIDEnter() {
  TVesmarSlip* slip = Slip();
  if (!slip || FEditor->IsReadOnly() || !FChangeEnabled) return;
  bool ok = false;
  const int id = EBoxCustomerID->text().trimmed().toInt(&ok);
  const int current = slip->Customer() ? slip->Customer()->ID() : 0;
  if (!ok || id <= 0 || id == current) {
    ShowHeader();
    return;
  }
  // The customer is read first: an ID the shop does not hold changes nothing.
  auto found = TCustomer::New();
  if (!GetDModuleCustomer()->LoadCustomer(CustomerPanelShopID(slip), id, found.get())) {
    ShowError(QStringLiteral("顧客番号 %1 の顧客はこの店舗に登録されていません。\r\n番号を確かめて入力し直してください。").arg(id));
    ShowHeader();
    EBoxCustomerID->selectAll();
    return;
  }
  // From here the change is certain, so the prepaid lines can go. The loaded record is then moved
  // into the slip, and found must not be used afterwards.
  CheckPrepaidOfCustomer();
  slip->SetCustomer(std::move(found));
  slip->IsNewCustomer = false;
  CustomerChanged();
}

void TSlipCustomerPanel::ButtonSearchClick() {
  TVesmarSlip* slip = Slip();
  if (!slip) return;
  // A null result means nothing was picked; the prepaid lines are removed only after this test, so
  // cancelling leaves the slip untouched.
  TCustomer* chosen = PickCustomerInQuickSearch();
  if (!chosen) return;
  CheckPrepaidOfCustomer();
  slip->AssignCustomer(chosen);
  CustomerChanged();
}

void TSlipCustomerPanel::ButtonNewCustomerClick() {
  TVesmarSlip* slip = Slip();
  if (!slip) return;
  auto customer = TCustomer::New();
  // The shop is set before the registration dialog opens, the slip's shop going before the current
  // one. If registration is cancelled, the record is dropped with this function and the slip keeps
  // its customer.
  customer->Shop = slip->Shop ? slip->Shop : CurrentShop;
  if (!RegisterNewCustomer(customer.get())) return;
  CheckPrepaidOfCustomer();
  slip->SetCustomer(std::move(customer));
  // The flag makes later choices of generation, rank and reason go to the customer record too, see
  // AttributeChanged.
  slip->IsNewCustomer = true;
  // The customer is reached through the slip because the local pointer was emptied by the move
  // above.
  GetDModuleCustomer()->SaveCustomer(slip->Customer(), false, true);
  ShowHeader();
}

// Ticking the box puts the shared walk-in customer on the slip. Unticking cannot name another
// customer, so ShowHeader sets the tick again from the slip; the walk-in customer is left by
// entering, searching or registering someone.
void TSlipCustomerPanel::CBoxShopCustomerClick() {
  TVesmarSlip* slip = Slip();
  if (!slip || FShowing) return;
  if (CBoxShopCustomer->isChecked() && ShopCustomer) {
    CheckPrepaidOfCustomer();
    slip->AssignCustomer(ShopCustomer);
    CustomerChanged();
    return;
  }
  ShowHeader();
}

void TSlipCustomerPanel::CustomerChanged() {
  // Expects the slip to hold the new customer already. The slip's data is brought up to date first
  // and the display follows, since ShowHeader and the refresh calls read the results.
  TVesmarSlip* slip = Slip();
  if (!slip) return;
  ButtonABC->setEnabled(!IsShopCustomer());
  // Comes before TakeCustomerAttributes, so that an automatic rank is already on the customer at
  // that point.
  ShowVisitFigures();
  slip->TakeCustomerAttributes();
  // The previous slips are loaded before the new-customer flag is updated and before
  // GetLastVisitSlip is asked below.
  GetDModuleSlip()->LoadLastSlips(slip, false);
  slip->UpdateIsNewCustomer();
  const TSlipEnv* env = Environment ? &Environment->Slip : nullptr;
  bool techDetail = false;
  // Only a slip with a negative ID takes over the choices of the last visit; others keep what they
  // recorded. Visit types are matched by ID, so one that the last visit did not have keeps its
  // state: with 1 and 3 on the last slip and 1, 2 and 3 here, 2 is left alone.
  if (slip->ID() < 0)
    if (TVesmarSlip* last = slip->GetLastVisitSlip()) {
      for (TVesmarSlipVisitType* before : *last->VisitTypes())
        if (auto* mine = static_cast<TVesmarSlipVisitType*>(slip->VisitTypes()->FindByID(before->ID())))
          mine->SetEnabled(before->GetEnabled());
      if (env && env->ApplyLastTechDetail) {
        slip->TechDetail()->AssignCategories(last->TechDetail());
        techDetail = true;
      }
    }
  if (env && env->ApplyMainStaffToApproach_Tech) slip->LinkTechApproaches(false);
  if (env && env->ApplyMainStaffToApproach_Item) slip->LinkItemApproaches(false);
  if (env && env->ForceApproachSalesToItemSales) slip->UpdateApproachSales();
  if (!IsShopCustomer()) GetDModuleCustomer()->LoadCustomerPrepaids(slip->Customer());
  ShowHeader();
  FEditor->RefreshVisitTypes();
  if (env && (env->ApplyMainStaffToApproach_Tech || env->ApplyMainStaffToApproach_Item)) FEditor->RefreshApproach();
  if (Environment && Environment->StaffDistribution.Enabled) {
    slip->ApplyMainStaffToLines();
    FEditor->RefreshMenuStaffs();
  }
  if (FEditor->PointPanelEnabled() && FEditor->Lines()) {
    if (!IsShopCustomer()) {
      // The card record is filled again for the new customer when the lines are shown.
      FEditor->Lines()->CardData()->Slip = nullptr;
      FEditor->PanelPoint->show();
      FEditor->RefreshLines();
    } else {
      FEditor->PanelPoint->hide();
    }
  }
  // Held back to the end, so that the visible page is redrawn once, after the other refreshes.
  if (techDetail) FEditor->RefreshActivePage();
}

// ---- attributes -------------------------------------------------------------------------------

void TSlipCustomerPanel::AttributeChanged(QComboBox* combo) {
  // Writes the picked record, or null for the "none" entry, to the slip. Generation, rank and
  // reason reach the customer only when the customer is new on this slip; the record of an
  // existing customer keeps its own values. Job and area are written to the customer in either
  // case. The cast to TGeneration holds because that combo is filled from GenerationList.
  TVesmarSlip* slip = Slip();
  if (!slip || FShowing) return;
  auto* value = static_cast<TNumberedObject*>(combo->currentData().value<void*>());
  TCustomer* c = slip->Customer();
  const bool toCustomer = c && slip->IsNewCustomer;
  if (combo == ComboGeneration) {
    slip->Generation = static_cast<TGeneration*>(value);
    if (toCustomer) c->Generation = slip->Generation;
  } else if (combo == ComboRank) {
    slip->CustomerRank = value;
    if (toCustomer) c->Rank = value;
  } else if (combo == ComboReason) {
    slip->Reason = value;
    if (toCustomer) c->Reason = value;
  } else if (combo == ComboJob) {
    if (c) c->Job = value;
  } else if (combo == ComboArea) {
    if (c) c->Area = value;
  }
}

// The index is the button id given by FillCombos. The range check covers a list that has become
// shorter since the buttons were made.
void TSlipCustomerPanel::RGroupReasonClick(int index) {
  TVesmarSlip* slip = Slip();
  if (!slip || FShowing || !ReasonList || index < 0 || index >= ReasonList->Count()) return;
  slip->Reason = ReasonList->GetItem(index);
  if (slip->IsNewCustomer && slip->Customer()) slip->Customer()->Reason = slip->Reason;
}

// Writes straight to the customer record, new or not, and does not save it.
void TSlipCustomerPanel::SexClick(int sex) {
  TVesmarSlip* slip = Slip();
  if (!slip || FShowing || !slip->Customer()) return;
  slip->Customer()->Sexuality = static_cast<uint8_t>(sex);
}

void TSlipCustomerPanel::ButtonCaptionClick() {
  TVesmarSlip* slip = Slip();
  if (!slip) return;
  QString text = slip->GetCustomerName();
  if (!Dialogs().InputQuery(QStringLiteral("見出しの変更"), QStringLiteral("店顧客に付ける見出しを入力してください"), text)) return;
  slip->SetCustomerCaption(text);
  ShowHeader();
}

void TSlipCustomerPanel::ButtonDetailClick() {
  TVesmarSlip* slip = Slip();
  if (!slip || !slip->Customer()) return;
  TCustomer* c = slip->Customer();
  // The walk-in customer, and any customer while the compact panel is in use, gets the referral
  // dialog here instead of the customer editor. Both the detail button and the compact panel's
  // button lead to this handler.
  if (c->IsShopCustomer() || FCompact) {
    TIntroDlg* dlg = IntroDlg();
    dlg->SetReadOnly(FEditor->IsReadOnly());
    if (dlg->Execute(c)) ShowHeader();
    return;
  }
  const TSlipEditorServices& s = SlipEditorServices();
  if (!s.EditCustomer) return;
  // Reads the customer into the slip's own record before editing. The customer's shop is used
  // ahead of the slip's, as a customer of another shop can be on the slip.
  GetDModuleCustomer()->LoadCustomer(c->Shop ? c->Shop->ID() : CustomerPanelShopID(slip), c->ID(), c);
  if (!s.EditCustomer(c)) return;
  // The slip takes the edited attributes before ShowHeader, whose combos show the slip's
  // generation, rank and reason.
  slip->TakeCustomerAttributes();
  GetDModuleCustomer()->SaveCustomer(c, false);
  ShowHeader();
}

void TSlipCustomerPanel::LabelNextMemoClick() {
  TVesmarSlip* slip = Slip();
  if (!slip || !slip->Customer() || slip->Customer()->NextMemos()->GetVisibleCount() < 1) return;
  if (const auto& show = SlipEditorServices().ShowNextMemos) show(slip->Customer());
}

// ---- visit figures ----------------------------------------------------------------------------

void TSlipCustomerPanel::ShowVisitFigures() {
  // Calculates the figures of the term, rewrites the text list that ButtonABCClick shows, and
  // applies the automatic settings. It returns early, leaving the former list and result in place,
  // when the figures are off, no calculation is set or the slip has the walk-in customer.
  const TABCEnv* abc = CustomerPanelABC();
  TVesmarSlip* slip = Slip();
  if (!abc || !abc->Enabled || !slip || IsShopCustomer()) return;
  const auto& calc = SlipEditorServices().CalcVisitFigures;
  if (!calc) return;
  TABCVisitParam figures;
  figures.TermKind = abc->VisitTermType;
  TCustomer* c = slip->Customer();
  calc(c->Shop ? c->Shop->ID() : CustomerPanelShopID(slip), c->ID(), abc->VisitTermType, &figures);
  TStringList& p = *FABCParams;
  p.Clear();
  const int cycle = figures.GetAverageVisitDays();
  p.Add(QStringLiteral("来店回数：") + Format(QStringLiteral("%8d"), {figures.VisitCount}));
  if (cycle > 0) p.Add(QStringLiteral("来店周期：") + Format(QStringLiteral("%8d"), {cycle}) + QStringLiteral("日"));
  p.Add(QStringLiteral("総 売 上：") + Format(QStringLiteral("%8m"), {figures.TotalSales}));
  p.Add(QStringLiteral("店販売上：") + Format(QStringLiteral("%8m"), {figures.ItemSales}));
  p.Add(QStringLiteral("技術売上：") + Format(QStringLiteral("%8m"), {figures.TechSales}));
  p.Add(QStringLiteral("紹介客数：") + Format(QStringLiteral("%8d"), {figures.IntroduceCount}));
  p.Add(QStringLiteral("初回来店：") + FormatDateTime(QStringLiteral("yyyy\"年\"m\"月\"d\"日\""), figures.FirstVisitDate));
  p.Add(QStringLiteral("　　　　　(") + figures.GetElapsedText() + u')');
  p.Add(QStringLiteral("集計期間：") + FormatDateTime(QStringLiteral("yyyy\"年\"m\"月\"d\"日～\""), figures.GetStartDate()));
  // One visit has no interval, so fewer than two visits count as no cycle; ApplyVisitFigures
  // ignores the resulting 0.
  FABCResult = figures.VisitCount < 2 ? 0 : cycle;
  if (abc->AutoApplyNextDate) ApplyVisitFigures(FABCResult);
  if (abc->AutoApplyCustomerRank) {
    // The rank is found by its caption. If no rank in the list is called exactly like the letter,
    // the customer keeps the former rank, though the label still gets the letter.
    const QString letter = ABCRankLetter(figures.TotalSales, figures.VisitCount);
    if (CustomerRankList)
      for (int i = 0; i < CustomerRankList->Count(); ++i)
        if (CustomerRankList->GetItem(i)->GetCaption() == letter) {
          c->Rank = CustomerRankList->GetItem(i);
          break;
        }
    LabelAutoRank->setText(letter);
  }
  if (FEditor->PageControl->currentWidget() == FEditor->PageOther) FEditor->RefreshOther();
}

// Proposes slip date plus days as the next visit, for enabled visit types whose date is not later
// than the slip's day. With a slip at 45000.6 and 30 days, a date of 45000 becomes 45030, while
// 45010 stays. Dates once set are later than the slip's day, so repeated calls from ShowHeader do
// not move them.
void TSlipCustomerPanel::ApplyVisitFigures(int days) {
  TVesmarSlip* slip = Slip();
  if (!slip || days <= 0) return;
  for (TVesmarSlipVisitType* vt : *slip->VisitTypes())
    if (vt->GetEnabled() && std::floor(vt->NextDate) <= std::floor(slip->Date)) vt->NextDate = std::floor(slip->Date) + days;
}

// Shows the lines left by the last completed ShowVisitFigures; nothing is calculated here.
void TSlipCustomerPanel::ButtonABCClick() { ShowMessage(FABCParams->Text()); }
