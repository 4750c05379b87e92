/*
 * Edits who referred a customer, on a private copy that reaches the caller's customer only when
 * the dialog is confirmed. Execute fills the copy and the combos, then ShowIntroduced draws the
 * controls from the copy. The handlers change the copy, and those that alter the kind or search
 * for a person call ShowIntroduced again. FShowing marks that redraw, so the group box does not
 * take it for a click. One dialog instance is shared and made on first use.
 */
#include "slips/editor/VesmarIntroDlgFm.h"

#include "core/model/ShopClasses.h"
#include "customers/data/CustomerLookup.h"
#include "customers/data/VesmarCustomerDm.h"
#include "customers/data/CustomerRelation.h"
#include "ui/controls/VesmarDialogs.h"
#include "ui/forms/StaffDlg.h"

#include <QCoreApplication>
#include <QPointer>

namespace {

const QString IntroNotSpecified = QStringLiteral("（指定なし）");

TIntroCustomerPicker& IntroPickerSlot() {
  static TIntroCustomerPicker picker;
  return picker;
}

TCustomer* IntroDefaultPicker(const TCustomer*) {
  QString text;
  if (!Dialogs().InputQuery(QStringLiteral("紹介者の検索"),
                            QStringLiteral("紹介者の顧客IDを入力してください"), text))
    return nullptr;
  // Blanks around the number are accepted; text that is no number becomes -1 and is refused, as is
  // 0. Cancel returns without a message, while a bad or unknown number is reported.
  const int id = StrToIntDef(text.trimmed(), -1);
  if (id < 1) {
    ShowMessage(QStringLiteral("顧客IDを正しく入力してください"));
    return nullptr;
  }
  const int shopID = CurrentShop ? CurrentShop->ID() : 0;
  TCustomer* found = GetDModuleCustomer()->GetCustomer(shopID, id, nullptr, true);
  if (!found) ShowMessage(QStringLiteral("該当する顧客が見つかりません"));
  return found;
}

}  // namespace

void SetIntroCustomerPicker(TIntroCustomerPicker picker) { IntroPickerSlot() = std::move(picker); }
bool HasIntroCustomerPicker() { return static_cast<bool>(IntroPickerSlot()); }

TIntroDlg::TIntroDlg(QWidget* parent) : TCustomSmallDlg(parent), FCustomer(TCustomer::New()) {
  setObjectName(QStringLiteral("IntroDlg"));
  setWindowTitle(QStringLiteral("紹介情報"));
  resize(420, 260);
  CGroupIntro = new TCheckGroupBox(QStringLiteral("紹介"), this);
  CGroupIntro->setObjectName(QStringLiteral("CGroupIntro"));
  CGroupIntro->setGeometry(12, 50, 396, 160);
  RadioStaff = new QRadioButton(QStringLiteral("スタッフから紹介"), CGroupIntro);
  RadioStaff->setGeometry(12, 22, 140, 20);
  RadioCustomer = new QRadioButton(QStringLiteral("他の顧客から紹介"), CGroupIntro);
  RadioCustomer->setGeometry(160, 22, 140, 20);
  LabelName = new QLabel(CGroupIntro);
  LabelName->setObjectName(QStringLiteral("LabelName"));
  LabelName->setGeometry(12, 52, 280, 20);
  ButtonSearch = new TXvButton(CGroupIntro);
  ButtonSearch->setObjectName(QStringLiteral("ButtonSearch"));
  ButtonSearch->SetCaption(QStringLiteral("検索"));
  ButtonSearch->setGeometry(300, 48, 80, 26);
  ButtonOtherShop = new TXvButton(CGroupIntro);
  ButtonOtherShop->setObjectName(QStringLiteral("ButtonOtherShop"));
  ButtonOtherShop->SetCaption(QStringLiteral("他店舗"));
  ButtonOtherShop->setGeometry(300, 116, 80, 26);
  ButtonOtherShop->OnClick = [this](QObject*) { ButtonOtherShopClick(); };
  ButtonOtherShop->hide();
  LabelRelation = new QLabel(QStringLiteral("続柄"), CGroupIntro);
  LabelRelation->setGeometry(12, 90, 60, 20);
  ComboRelation = new QComboBox(CGroupIntro);
  ComboRelation->setObjectName(QStringLiteral("ComboRelation"));
  ComboRelation->setGeometry(80, 88, 140, 22);
  LabelStaff = new QLabel(QStringLiteral("紹介担当"), CGroupIntro);
  LabelStaff->setGeometry(12, 120, 60, 20);
  ComboStaff = new QComboBox(CGroupIntro);
  ComboStaff->setObjectName(QStringLiteral("ComboStaff"));
  ComboStaff->setGeometry(80, 118, 140, 22);
  ComboRelation->setMaxVisibleItems(20);
  ComboStaff->setMaxVisibleItems(20);

  CGroupIntro->OnCheck = [this](QObject*) { CGroupIntroCheck(); };
  // The numbers 1 and 2 are the values stored in IntroducedType. A setChecked call does not emit
  // clicked, so ShowIntroduced can set the radios without coming back here.
  connect(RadioStaff, &QRadioButton::clicked, this, [this] { RadioKindClick(1); });
  connect(RadioCustomer, &QRadioButton::clicked, this, [this] { RadioKindClick(2); });
  ButtonSearch->OnClick = [this](QObject*) { ButtonSearchClick(); };
  connect(ComboRelation, &QComboBox::activated, this, [this](int) { ComboRelationChange(); });
  connect(ComboStaff, &QComboBox::activated, this, [this](int) { ComboStaffChange(); });
}

TIntroDlg::~TIntroDlg() = default;

void TIntroDlg::FillCombos() {
  ComboStaff->clear();
  // Staff pointers go in as void* and ComboStaffChange casts them back, so these items must hold a
  // TStaff* or null. The null entry at index 0 means no staff.
  ComboStaff->addItem(IntroNotSpecified, QVariant::fromValue<void*>(nullptr));
  if (AllStaffList)
    for (TStaff* s : *AllStaffList) ComboStaff->addItem(s->GetFullName(), QVariant::fromValue<void*>(s));
  ComboRelation->clear();
  for (int kind = 0; kind <= 12; ++kind) ComboRelation->addItem(GetRelationTypeName(kind), kind);
}

bool TIntroDlg::Execute(TCustomer* customer) {
  if (!customer) return false;
  FCustomer->Assign(customer);
  // Must come before ShowIntroduced, which looks the current relation and staff up in the combos.
  FillCombos();
  ShowIntroduced();
  if (ShowModal() != mrOk) return false;
  customer->Assign(FCustomer.get());
  // These four are set after Assign, so the dialog's values stand whatever Assign does with them.
  customer->IntroducedType = FCustomer->IntroducedType;
  customer->IntroducedStaff = FCustomer->IntroducedStaff;
  customer->IntroducedCustomer = FCustomer->IntroducedCustomer;
  customer->IntroducedRelationID = FCustomer->IntroducedRelationID;
  return true;
}

void TIntroDlg::ShowIntroduced() {
  FShowing = true;
  const TCustomer* c = FCustomer.get();
  LabelRelation->hide();
  ComboRelation->hide();
  LabelStaff->hide();
  ComboStaff->hide();
  CGroupIntro->SetChecked(c->IntroducedType != 0);
  RadioStaff->setChecked(c->IntroducedType == 1);
  RadioCustomer->setChecked(c->IntroducedType == 2);
  switch (c->IntroducedType) {
    case 1:
      LabelName->setText(c->IntroducedStaff ? c->IntroducedStaff->GetFullName() : IntroNotSpecified);
      break;
    case 2: {
      LabelName->setText(c->IntroducedCustomer ? IntToStr(c->IntroducedCustomer->ID()) + QLatin1Char(' ') +
                                                     c->IntroducedCustomer->GetFullName()
                                               : IntroNotSpecified);
      LabelRelation->show();
      ComboRelation->show();
      LabelStaff->show();
      ComboStaff->show();
      // A relation outside 0 to 12 is not found, giving index -1 and an empty combo. An unlisted
      // staff member shows as entry 0 instead. Neither changes the stored value.
      ComboRelation->setCurrentIndex(ComboRelation->findData(static_cast<int>(c->IntroducedRelationID)));
      ComboStaff->setCurrentIndex(
          std::max(0, ComboStaff->findData(QVariant::fromValue<void*>(c->IntroducedStaff))));
      break;
    }
    default:
      LabelName->clear();
      break;
  }
  FShowing = false;
}

void TIntroDlg::CGroupIntroCheck() {
  if (FShowing) return;
  if (CGroupIntro->Checked()) {
    // Ticking the box starts with a customer as referrer. Unticking resets only the kind, so the
    // persons and the relation stay in the copy.
    if (FCustomer->IntroducedType == 0) FCustomer->IntroducedType = 2;
  } else {
    FCustomer->IntroducedType = 0;
  }
  ShowIntroduced();
}

void TIntroDlg::RadioKindClick(int kind) {
  // Only the kind changes. IntroducedStaff serves both kinds, as the referrer in kind 1 and the
  // staff in charge in kind 2, so a person chosen under one shows up under the other.
  FCustomer->IntroducedType = static_cast<uint8_t>(kind);
  ShowIntroduced();
}

void TIntroDlg::ButtonSearchClick() {
  if (RadioStaff->isChecked()) {
    // The staff dialog keeps its settings between calls, so the mode is set before use. A
    // cancelled search leaves the staff as it was.
    StaffDlg()->MultiSelect = false;
    if (StaffDlg()->Execute()) FCustomer->IntroducedStaff = StaffDlg()->SelectedStaff;
    ShowIntroduced();
    return;
  }
  const TIntroCustomerPicker& picker = IntroPickerSlot();
  TCustomer* found = picker ? picker(FCustomer.get()) : IntroDefaultPicker(FCustomer.get());
  if (!found) return;
  // The ID alone does not settle it, since numbers are looked up per shop: customer 12 of shop 1
  // may name customer 12 of shop 2. A missing shop counts as -1 on both sides.
  const bool self = found->ID() == FCustomer->ID() &&
                    (found->Shop ? found->Shop->ID() : -1) == (FCustomer->Shop ? FCustomer->Shop->ID() : -1);
  if (self) {
    ShowMessage(QStringLiteral("本人を指定することは出来ません"));
    return;
  }
  FCustomer->IntroducedCustomer = found;
  const int staffID = GetLastStaffIDOfCustomer(found, nullptr, Date());
  // Picking a customer replaces the former staff in charge, with null when no staff ID of 1 or
  // more comes back.
  FCustomer->IntroducedStaff = staffID >= 1 && AllStaffList ? AllStaffList->FindByID(staffID) : nullptr;
  ShowIntroduced();
}

void TIntroDlg::ButtonOtherShopClick() {
  StaffDlg()->MultiSelect = false;
  if (!StaffDlg()->Execute()) return;
  FCustomer->IntroducedStaff = StaffDlg()->SelectedStaff;
  ShowIntroduced();
}

void TIntroDlg::ComboRelationChange() {
  const QVariant v = ComboRelation->currentData();
  // With no current item the data is invalid and the stored relation is kept.
  if (v.isValid()) FCustomer->IntroducedRelationID = static_cast<uint8_t>(v.toInt());
}

void TIntroDlg::ComboStaffChange() {
  FCustomer->IntroducedStaff = static_cast<TStaff*>(ComboStaff->currentData().value<void*>());
}

namespace {
QPointer<TIntroDlg>& IntroDlgSlot() {
  // The QPointer turns null when the dialog is deleted, so IntroDlg builds a new one instead of
  // returning a dangling pointer.
  static QPointer<TIntroDlg> dialog;
  return dialog;
}
}  // namespace

TIntroDlg* IntroDlg() {
  QPointer<TIntroDlg>& dialog = IntroDlgSlot();
  if (!dialog) {
    dialog = TCustomSmallDlg::Create<TIntroDlg>();
    if (auto* app = QCoreApplication::instance())
      QObject::connect(app, &QCoreApplication::aboutToQuit, dialog.data(), &QObject::deleteLater);
  }
  return dialog;
}

// Deleting null does nothing, so this may be called when no dialog was made, or twice in a row.
void FreeIntroDlg() { delete IntroDlgSlot().data(); }
