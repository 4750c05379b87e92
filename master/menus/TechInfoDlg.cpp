/*
 * Runs a modal editor for one technique menu on a private copy, so cancelling leaves the caller's
 * item as it was. Execute sets the mode, SetMenu fills the copy and LoadControls pushes it into
 * the widgets. User edits then flow back into the copy, most of them through ControlChange, and OK
 * assigns the copy to the caller's item. FLoading is the shared switch that keeps loading from
 * being taken for editing. The chosen category is held beside the copy in FCategory. An event
 * filter turns Enter into a walk through the usable fields that ends in a save prompt.
 */
#include "master/menus/TechInfoDlg.h"

#include "core/settings/VesmarEnvironments.h"
#include "master/menus/MenuDialogHooks.h"
#include "platform/rtl/Colors.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/SysUtils.h"
#include "ui/controls/NValEdit.h"
#include "ui/controls/NValEditC.h"
#include "ui/controls/VesmarDialogs.h"
#include "ui/controls/XvSpinEdit.h"
#include "ui/forms/FormUtility.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>

#include <cfenv>
#include <cmath>

namespace {

// TColor keeps blue in its high byte and red in its low byte, so 0xFFE6E6 is a pale blue and
// 0xFF0000 below is pure blue. ToQColor has to be applied before Qt sees either value.
constexpr TColor TechInfoLockedColor = 0xFFE6E6;
constexpr TColor TechInfoBlue = 0xFF0000;

// No layout manages these labels, so adjustSize is what makes the label as large as its caption;
// without it a long caption could be cut off.
QLabel* TechInfoLabel(QWidget* parent, const QString& text, int x, int y) {
  auto* l = new QLabel(text, parent);
  l->move(x, y);
  l->adjustSize();
  return l;
}

void TechInfoPaintBase(QWidget* control, TColor color) {
  QPalette pal = control->palette();
  pal.setColor(QPalette::Base, ToQColor(color));
  control->setPalette(pal);
}

}  // namespace

// Widgets draw their text with different palette roles: labels and check boxes with WindowText,
// edits with Text, buttons with ButtonText. Setting all three lets one function serve whatever
// control it is given.
void MenuEditorTextColor(QWidget* control, TColor color) {
  QPalette pal = control->palette();
  pal.setColor(QPalette::WindowText, ToQColor(color));
  pal.setColor(QPalette::Text, ToQColor(color));
  pal.setColor(QPalette::ButtonText, ToQColor(color));
  control->setPalette(pal);
}

// A line edit is made read-only rather than disabled, so its text can still be selected and
// copied. Other controls have no read-only state in common and are disabled instead. Code that
// asks whether a control is usable must therefore test both states, as EnterPressed does.
void MenuEditorLock(QWidget* control, bool editable) {
  if (auto* edit = qobject_cast<QLineEdit*>(control))
    edit->setReadOnly(!editable);
  else
    control->setEnabled(editable);
  TechInfoPaintBase(control, editable ? clWindow : TechInfoLockedColor);
}

// The type test has to come first, because the cast to QKeyEvent is valid only for key events.
// Enter together with Shift, Ctrl or Alt is not matched and keeps its normal meaning.
bool PlainEnterKey(const QEvent* event) {
  if (event->type() != QEvent::KeyPress) return false;
  const auto* key = static_cast<const QKeyEvent*>(event);
  return (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && key->modifiers() == Qt::NoModifier;
}

// Strips thousands separators and currency signs before converting, so "￥1,080" becomes "1080" and
// gives 1080. The backslash is in the list because Japanese fonts and code pages show that
// character as a yen sign. Text that is still no whole number raises, and the message quotes the
// stripped text. A minus sign is kept, so the caller has to deal with negative results.
int PriceToolAmount(const QString& entered) {
  QString text = entered;
  for (const QString& sign :
       {QStringLiteral(","), QStringLiteral("\\"), QStringLiteral("￥"), QStringLiteral("¥")})
    text.remove(sign);
  text = Trim(text);
  int value = 0;
  if (!TryStrToInt(text, value)) throw Exception(text + QStringLiteral("は数値ではありません"));
  return value;
}

// Type 1 rounds to the nearest whole number, type 2 rounds up and any other type cuts the fraction
// off. For 105.84 that gives 106, 106 and 105.
double RoundPriceFraction(double value, int fractionType) {
  // Four decimals first: 1080 / 1.08 is 1000 and must stay 1000 when rounded up.
  const double v = std::round(value * 10000.0) / 10000.0;
  switch (fractionType) {
    // nearbyint follows the current floating point mode, so the mode is set for this one call and
    // then put back for the rest of the thread. Exact halves go to the even neighbour: 108.5 gives
    // 108 and 109.5 gives 110.
    case 1: {
      const int mode = std::fegetround();
      std::fesetround(FE_TONEAREST);
      const double r = std::nearbyint(v);
      std::fesetround(mode);
      return r;
    }
    case 2:
      return std::ceil(v);
    default:
      return std::trunc(v);
  }
}

// The working copy is created before any widget, so the handlers can use FMenu without a null
// check. Signals are connected after the widgets have their ranges and steps, which keeps the
// set-up itself from being recorded as edits.
TTechInfoDlg::TTechInfoDlg(QWidget* parent)
    : TCustomSmallDlg(parent), FMenu(TVesmarMenuItem::NewWithKind(0)) {
  setObjectName(QStringLiteral("TechInfoDlg"));
  setWindowTitle(QStringLiteral("技術"));
  resize(472, 470);

  CBoxEnabled = new QCheckBox(QStringLiteral("このメニューを使用する"), this);
  CBoxEnabled->setObjectName(QStringLiteral("CBoxEnabled"));
  CBoxEnabled->setGeometry(96, 52, 250, 20);

  TechInfoLabel(this, QStringLiteral("ID"), 16, 84);
  EBoxID = new TNValEdit(this);
  EBoxID->setObjectName(QStringLiteral("EBoxID"));
  EBoxID->SetPutAComma(false);
  EBoxID->SetFixDecimal(0);
  EBoxID->SetPrmtNegative(false);
  EBoxID->setGeometry(96, 80, 80, 22);

  TechInfoLabel(this, QStringLiteral("カテゴリ"), 16, 112);
  ComboCategory = new QComboBox(this);
  ComboCategory->setObjectName(QStringLiteral("ComboCategory"));
  ComboCategory->setGeometry(96, 108, 200, 22);

  TechInfoLabel(this, QStringLiteral("名称"), 16, 140);
  EBoxCaption = new QLineEdit(this);
  EBoxCaption->setObjectName(QStringLiteral("EBoxCaption"));
  EBoxCaption->setGeometry(96, 136, 300, 22);
  ApplyImeMode(EBoxCaption, imHira);

  LabelPrice = TechInfoLabel(this, QStringLiteral("料金"), 16, 168);
  LabelPrice->setObjectName(QStringLiteral("LabelPrice"));
  EBoxPrice = new TNValEditC(this);
  EBoxPrice->setObjectName(QStringLiteral("EBoxPrice"));
  EBoxPrice->SetFixDecimal(0);
  EBoxPrice->setGeometry(96, 164, 120, 22);
  ButtonPriceTool = new TXvButton(this);
  ButtonPriceTool->setObjectName(QStringLiteral("ButtonPriceTool"));
  ButtonPriceTool->SetCaption(QStringLiteral("▼"));
  ButtonPriceTool->setGeometry(220, 164, 24, 22);
  PopupPriceTool = new QMenu(this);
  struct TTool {
    const char* Caption;
    int Tag;
  };
  // The numbers are the tags PriceToolClick switches on, and LoadControls finds the discount entry
  // by its 9. Change a tag in all three places together.
  for (const TTool& tool : {TTool{"消費税を足す", 1}, TTool{"消費税を引く", 2}, TTool{"指定金額を足す", 3},
                            TTool{"指定金額を引く", 4}, TTool{"値引き…", 9}}) {
    QAction* a = PopupPriceTool->addAction(QString::fromUtf8(tool.Caption));
    a->setData(tool.Tag);
    const int tag = tool.Tag;
    connect(a, &QAction::triggered, this, [this, tag] {
      // Exceptions must not leave a slot and travel through Qt's event loop, so a bad amount
      // raised by PriceToolAmount is caught here and shown to the user.
      try {
        PriceToolClick(tag);
      } catch (const Exception& e) {
        ShowError(e.Message());
      }
    });
  }
  ButtonPriceTool->SetDropdownMenu(PopupPriceTool);

  TechInfoLabel(this, QStringLiteral("所要時間"), 16, 196);
  SBoxMinutes = new TXvSpinEdit(this);
  SBoxMinutes->setObjectName(QStringLiteral("SBoxMinutes"));
  SBoxMinutes->SetMinValue(0);
  SBoxMinutes->SetMaxValue(9999);
  SBoxMinutes->setSingleStep(5);
  SBoxMinutes->setGeometry(96, 192, 80, 22);
  TechInfoLabel(this, QStringLiteral("分"), 180, 196);

  TechInfoLabel(this, QStringLiteral("備考"), 16, 224);
  EBoxMemo = new QLineEdit(this);
  EBoxMemo->setObjectName(QStringLiteral("EBoxMemo"));
  EBoxMemo->setGeometry(96, 220, 350, 22);

  LabelBarcode = TechInfoLabel(this, QStringLiteral("バーコード　"), 16, 252);
  EBoxBarcode = new QLineEdit(this);
  EBoxBarcode->setObjectName(QStringLiteral("EBoxBarcode"));
  EBoxBarcode->setGeometry(96, 248, 160, 22);
  ButtonBarcode = new TXvButton(this);
  ButtonBarcode->setObjectName(QStringLiteral("ButtonBarcode"));
  ButtonBarcode->SetCaption(QStringLiteral("自動取得"));
  ButtonBarcode->setGeometry(262, 248, 72, 22);
  ButtonBarcode->OnClick = [this](QObject*) { ButtonBarcodeClick(); };

  GroupPrepaid = new QGroupBox(QStringLiteral("プリペイド"), this);
  GroupPrepaid->setObjectName(QStringLiteral("GroupPrepaid"));
  GroupPrepaid->setGeometry(16, 280, 440, 110);
  TechInfoLabel(GroupPrepaid, QStringLiteral("プリペイドの種類"), 12, 24);
  ComboPrepaid = new QComboBox(GroupPrepaid);
  ComboPrepaid->setObjectName(QStringLiteral("ComboPrepaid"));
  ComboPrepaid->setGeometry(120, 20, 200, 22);
  LabelPrepaidDose = TechInfoLabel(GroupPrepaid, QStringLiteral("1回分のメニュー"), 12, 52);
  ComboPrepaidDose = new QComboBox(GroupPrepaid);
  ComboPrepaidDose->setObjectName(QStringLiteral("ComboPrepaidDose"));
  ComboPrepaidDose->setGeometry(120, 48, 200, 22);
  LabelPrepaidMax = TechInfoLabel(GroupPrepaid, QStringLiteral("上限回数"), 12, 80);
  SBoxPrepaidMax = new TXvSpinEdit(GroupPrepaid);
  SBoxPrepaidMax->setObjectName(QStringLiteral("SBoxPrepaidMax"));
  SBoxPrepaidMax->SetMinValue(0);
  SBoxPrepaidMax->SetMaxValue(999);
  SBoxPrepaidMax->setGeometry(120, 76, 80, 22);

  LabelEditShop = TechInfoLabel(this, QStringLiteral("変更は禁止されています"), 16, 400);
  LabelEditShop->setObjectName(QStringLiteral("LabelEditShop"));
  MenuEditorTextColor(LabelEditShop, clRed);
  // Both notices sit at the same position; SetEditMode shows at most one of them.
  LabelAllowEdit = TechInfoLabel(this, QStringLiteral("青色の項目のみ変更できます"), 16, 400);
  LabelAllowEdit->setObjectName(QStringLiteral("LabelAllowEdit"));
  MenuEditorTextColor(LabelAllowEdit, TechInfoBlue);

  connect(CBoxEnabled, &QCheckBox::toggled, this, [this](bool on) {
    if (!FLoading) FMenu->SetEnabled(on);
  });
  connect(ComboCategory, &QComboBox::currentIndexChanged, this, [this] { ControlChange(2); });
  // textEdited fires for typing but not for setText. The index and value signals of the combo and
  // spin boxes fire for changes made by code as well, and for those the FLoading test in
  // ControlChange is essential.
  connect(EBoxCaption, &QLineEdit::textEdited, this, [this] { ControlChange(3); });
  EBoxPrice->OnChange = [this](QObject*) { ControlChange(4); };
  connect(SBoxMinutes, &QSpinBox::valueChanged, this, [this] { ControlChange(5); });
  connect(EBoxMemo, &QLineEdit::textEdited, this, [this] { ControlChange(6); });
  connect(ComboPrepaid, &QComboBox::currentIndexChanged, this, [this] { ControlChange(7); });
  connect(ComboPrepaidDose, &QComboBox::currentIndexChanged, this, [this] { ControlChange(8); });
  connect(SBoxPrepaidMax, &QSpinBox::valueChanged, this, [this] { ControlChange(9); });
  connect(EBoxBarcode, &QLineEdit::textEdited, this, [this](const QString& text) {
    if (!FLoading) FMenu->Barcode = text;
  });
  // This has to stay behind the creation of all the widgets, because EnterOrder returns the member
  // pointers as they are at this moment.
  for (QWidget* w : EnterOrder()) w->installEventFilter(this);
}

TTechInfoDlg::~TTechInfoDlg() = default;

void TTechInfoDlg::FormCreate() {
  TCustomSmallDlg::FormCreate();
  SetHeaderText(QStringLiteral("技術メニュー項目"));
  SetEditMode(1);
}

// The menu must not be null. FCategory and FLoadedCategory survive the call, so the caller can ask
// Category() and CategoryChanged() afterwards, whereas WorkingCopy() is by then a fresh blank
// item.
bool TTechInfoDlg::Execute(TVesmarMenuItem* menu, uint8_t mode) {
  SetEditMode(mode);
  SetMenu(menu);
  const bool ok = ShowModal() == mrOk;
  // The copy must be handed over before the dose combo is cleared below. Clearing a filled combo
  // changes its index to -1 while FLoading is off, so ControlChange(8) sets the copy's PrepaidDose
  // to null and its ID to -1.
  if (ok) menu->Assign(FMenu.get());
  // The copy refers to master records only while the dialog is open.
  ComboPrepaidDose->clear();
  FMenu = TVesmarMenuItem::NewWithKind(0);
  return ok;
}

// The category is read from the caller's item, not from the copy, and remembered twice:
// FLoadedCategory stays as the baseline while FCategory follows the combo. CategoryChanged
// compares the two.
void TTechInfoDlg::SetMenu(TVesmarMenuItem* menu) {
  FMenu->Assign(menu);
  FLoadedCategory = menu->Category();
  FCategory = FLoadedCategory;
  LoadControls();
}

// Rewrites the widgets from the copy, so it also serves as the refresh after a price tool.
// FLoading is on meanwhile, otherwise clearing the category combo would reset FCategory before it
// could be looked up.
void TTechInfoDlg::LoadControls() {
  FLoading = true;
  ComboCategory->clear();
  if (TechCategoryList)
    for (TVesmarCategory* c : *TechCategoryList) AddItemObject(ComboCategory, c->GetCaption(), c);
  ComboCategory->setCurrentIndex(-1);
  // If FCategory is null or not in the list, the combo stays empty at -1 and FCategory keeps its
  // value until the user picks an entry.
  for (int i = 0; i < ComboCategory->count(); ++i)
    if (ItemObject(ComboCategory, i) == FCategory) ComboCategory->setCurrentIndex(i);
  CBoxEnabled->setChecked(FMenu->GetEnabled());
  EBoxID->SetValue(FMenu->ID());
  EBoxCaption->setText(FMenu->GetCaption());
  EBoxPrice->SetValue(FMenu->Price);
  SBoxMinutes->SetValue(FMenu->Minutes);
  EBoxMemo->setText(FMenu->Memo);
  EBoxBarcode->setText(FMenu->Barcode);
  const bool barcode = Environment && Environment->BarcodeReader.Enabled;
  LabelBarcode->setVisible(barcode);
  EBoxBarcode->setVisible(barcode);
  ButtonBarcode->setVisible(barcode);
  GroupPrepaid->setVisible(IsPrepaidEnabled());
  // The discount tool can be used only while a discount dialog is installed, so this is checked
  // again on each load.
  for (QAction* a : PopupPriceTool->actions())
    if (a->data().toInt() == 9) a->setEnabled(HasDiscountInput());
  FLoading = false;
  // FLoading is a plain flag, not a counter, and LoadPrepaidControls ends by switching it off.
  // Called earlier, it would drop the guard while the rest of this method was still loading.
  LoadPrepaidControls();
}

// Refills the prepaid group from the copy. It also runs inside the change signal of ComboPrepaid,
// and FLoading stops the refill from calling ControlChange again.
void TTechInfoDlg::LoadPrepaidControls() {
  FLoading = true;
  ComboPrepaid->clear();
  TStringList kinds;
  FillPrepaidTypes(&kinds);
  AssignItems(ComboPrepaid, kinds);
  // The combo index is the item type itself, so the order of the filled kinds must match the
  // values 0 to 2. A larger stored type selects nothing and is left unchanged in the copy.
  ComboPrepaid->setCurrentIndex(FMenu->PrepaidItemType <= 2 ? FMenu->PrepaidItemType : -1);
  const bool sales = FMenu->PrepaidItemType == 1;
  LabelPrepaidDose->setVisible(sales);
  ComboPrepaidDose->setVisible(sales);
  LabelPrepaidMax->setVisible(sales);
  SBoxPrepaidMax->setVisible(sales);
  ComboPrepaidDose->clear();
  // Type 1 is the kind that needs a dose menu and a maximum count; the doses offered are the
  // enabled menus of type 2.
  if (sales) {
    // The entry for "not set" takes index 0, so real menus start at 1. The search below and case 8
    // of ControlChange both rely on this.
    ComboPrepaidDose->addItem(QStringLiteral("(未設定)"));
    if (TechMenuList)
      for (TVesmarMenuItem* m : *TechMenuList)
        if (m->GetEnabled() && m->PrepaidItemType == 2) AddItemObject(ComboPrepaidDose, m->GetCaption(), m);
    ComboPrepaidDose->setMaxVisibleItems(std::max(1, ComboPrepaidDose->count()));
    ComboPrepaidDose->setCurrentIndex(0);
    // A stored dose that is disabled or no longer of type 2 is not listed, so the combo shows "not
    // set". The copy keeps its reference unless the user makes a choice.
    for (int i = 1; i < ComboPrepaidDose->count(); ++i)
      if (ItemObject(ComboPrepaidDose, i) == FMenu->PrepaidDose) ComboPrepaidDose->setCurrentIndex(i);
  }
  SBoxPrepaidMax->SetValue(FMenu->PrepaidMax);
  FLoading = false;
}

// May be called at any time, since it touches only the state and colours of widgets and not the
// copy. A value other than 1 or 2 locks the same fields as mode 0, but the notice appears for 0
// alone.
void TTechInfoDlg::SetEditMode(uint8_t mode) {
  FEditMode = mode;
  const bool full = mode == 2;
  const bool price = mode == 1 || mode == 2;
  MenuEditorLock(EBoxID, false);  // see the header: an ID is never typed
  for (QWidget* w : std::initializer_list<QWidget*>{ComboCategory, EBoxCaption, SBoxMinutes, EBoxMemo})
    MenuEditorLock(w, full);
  GroupPrepaid->setEnabled(full);
  // Disabling the group already disables these three, so only their background is left to set.
  for (QWidget* w : std::initializer_list<QWidget*>{ComboPrepaid, ComboPrepaidDose, SBoxPrepaidMax})
    TechInfoPaintBase(w, full ? clWindow : TechInfoLockedColor);
  MenuEditorLock(EBoxPrice, price);
  ButtonPriceTool->setEnabled(price);
  CBoxEnabled->setEnabled(true);
  MenuEditorLock(EBoxBarcode, true);
  ButtonBarcode->setEnabled(true);
  LabelEditShop->setVisible(mode == 0);
  LabelAllowEdit->setVisible(mode == 1);
  const TColor marked = mode == 1 ? TechInfoBlue : clWindowText;
  MenuEditorTextColor(LabelPrice, marked);
  MenuEditorTextColor(CBoxEnabled, marked);
}

// Tags 2 to 9 name the edited field. The category goes to FCategory, the other values straight
// into the copy. Nothing here touches the caller's item.
void TTechInfoDlg::ControlChange(int tag) {
  if (FLoading) return;
  switch (tag) {
    case 2: {
      const int i = ComboCategory->currentIndex();
      FCategory = i >= 0 ? static_cast<TVesmarCategory*>(ItemObject(ComboCategory, i)) : nullptr;
      break;
    }
    case 3:
      FMenu->SetCaption(EBoxCaption->text());
      break;
    case 4:
      FMenu->Price = EBoxPrice->Value();
      break;
    case 5:
      FMenu->Minutes = SBoxMinutes->Value();
      break;
    case 6:
      FMenu->Memo = EBoxMemo->text();
      break;
    case 7:
      // An empty selection (-1) is stored as type 0. The reload then shows or hides the dose and
      // maximum fields; their values stay in the copy when the type moves away from 1.
      FMenu->PrepaidItemType = static_cast<uint8_t>(std::max(0, ComboPrepaid->currentIndex()));
      LoadPrepaidControls();
      break;
    case 8: {
      const int i = ComboPrepaidDose->currentIndex();
      FMenu->PrepaidDose = i > 0 ? static_cast<TVesmarMenuItem*>(ItemObject(ComboPrepaidDose, i)) : nullptr;
      // The pointer and the ID describe the same menu and must change together; -1 stands for no
      // dose.
      FMenu->PrepaidDoseID = FMenu->PrepaidDose ? FMenu->PrepaidDose->ID() : -1;
      break;
    }
    case 9:
      FMenu->PrepaidMax = SBoxPrepaidMax->Value();
      break;
    default:
      break;
  }
}

// Starts from the copy's price, which ControlChange(4) keeps in step with the edit. Without an
// Environment the fraction type is 0, so tax results are cut off. Cancelling an input returns
// early and changes nothing.
void TTechInfoDlg::PriceToolClick(int tag) {
  const double rate = GetConsumptionTaxRate(Date());
  const int fraction = Environment ? Environment->FractionType : 0;
  const double price = FMenu->Price.ToDouble();
  switch (tag) {
    case 1:
      // With a rate of 0.1 a price of 1055 becomes 1160.5, stored as 1160 when cut off and 1161
      // when rounded up. Removing the tax from 1160 gives 1054.5454, cut off to 1054, so the two
      // tools do not undo each other exactly.
      FMenu->Price = Currency(RoundPriceFraction(price * (1.0 + rate), fraction));
      break;
    case 2:
      FMenu->Price = Currency(RoundPriceFraction(price / (1.0 + rate), fraction));
      break;
    case 3:
    case 4: {
      QString text = QStringLiteral("0");
      if (!Dialogs().InputQuery(QStringLiteral("金額の指定"), QStringLiteral("金額を入力してください"), text))
        return;
      const int amount = PriceToolAmount(text);
      // Zero and negative amounts are ignored without a message, so "add" cannot be turned into
      // "subtract" by typing a minus sign.
      if (amount <= 0) return;
      FMenu->Price = tag == 3 ? FMenu->Price + Currency(amount) : FMenu->Price - Currency(amount);
      break;
    }
    case 9: {
      Currency discount;
      if (!InputDiscount(FMenu->Price, discount)) return;
      FMenu->Price = FMenu->Price - discount;
      break;
    }
    default:
      return;
  }
  // The tools change only the copy, so the widgets have to be loaded again to show the new price.
  LoadControls();
}

void TTechInfoDlg::ButtonBarcodeClick() { EBoxBarcode->setText(FMenu->MakeBarcode()); }

// Gives both the order Enter follows and the set of widgets that get the event filter. EBoxID is
// left out because it is locked in every mode.
QList<QWidget*> TTechInfoDlg::EnterOrder() const {
  return {CBoxEnabled, ComboCategory, EBoxCaption,  EBoxPrice,        SBoxMinutes,
          EBoxMemo,    EBoxBarcode,   ComboPrepaid, ComboPrepaidDose, SBoxPrepaidMax};
}

// Moves to the next field that can be edited, or offers to save when none is left. In mode 1 with
// the barcode hidden, Enter on the price finds the minutes disabled, the memo read-only and the
// prepaid group disabled, so the save prompt comes at once.
void TTechInfoDlg::EnterPressed(QWidget* control) {
  const QList<QWidget*> order = EnterOrder();
  const int at = static_cast<int>(order.indexOf(control));
  for (int i = at + 1; i < order.size(); ++i) {
    QWidget* next = order[i];
    const auto* edit = qobject_cast<QLineEdit*>(next);
    // isVisibleTo also covers fields inside a hidden prepaid group.
    if (next->isVisibleTo(this) && next->isEnabled() && !(edit && edit->isReadOnly())) {
      next->setFocus();
      return;
    }
  }
  if (Dialogs().MessageDlg(QStringLiteral("このメニューを保存します。よろしいですか？"),
                           TMsgDlgType::mtInformation, mbYes | mbCancel) == mrYes) {
    SetModalResult(mrOk);
    done(mrOk);
  }
}

// Returning true swallows the key, so Enter reaches neither the field nor a default button, which
// could close the dialog early.
bool TTechInfoDlg::eventFilter(QObject* watched, QEvent* event) {
  if (PlainEnterKey(event)) {
    if (auto* w = qobject_cast<QWidget*>(watched)) EnterPressed(w);
    return true;
  }
  return TCustomSmallDlg::eventFilter(watched, event);
}

// The first focus goes to the price in mode 1. In the other modes it goes to the name, or to the
// category when none is set yet.
void TTechInfoDlg::FormShow() {
  TCustomSmallDlg::FormShow();
  if (FEditMode == 1)
    EBoxPrice->setFocus();
  else if (FCategory)
    EBoxCaption->setFocus();
  else
    ComboCategory->setFocus();
}

// QPointer falls back to null when the dialog is destroyed, so a later call makes a new one
// instead of returning a dangling pointer. Callers share this instance and must not delete it.
TTechInfoDlg* GetTechInfoDlg() {
  static QPointer<TTechInfoDlg> dialog;
  if (!dialog) {
    dialog = TCustomSmallDlg::Create<TTechInfoDlg>();
    if (auto* app = QCoreApplication::instance())
      QObject::connect(app, &QCoreApplication::aboutToQuit, dialog.data(), &QObject::deleteLater);
  }
  return dialog;
}
