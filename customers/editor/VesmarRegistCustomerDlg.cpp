/*
 * Runs the modal dialog that gives a new customer an ID and collects name, reading and sex.
 * Execute loads the boxes from the TCustomer it is handed; after that the widget signals write
 * each change straight into that same object, so the caller's customer is edited while the dialog
 * is still open. The ID is either taken on opening or, when NewCustomerIDMethod is 1, fetched by
 * button from the kana family name. OK closes the dialog only after its ID checks pass, while
 * Cancel hands the ID back if the data is shared. One dialog instance is reused, so Execute has to
 * reset the state left by the previous customer.
 */
#include "customers/editor/VesmarRegistCustomerDlg.h"
#include "customers/editor/CustomerEditorEntry.h"

#include "core/model/CustomerClasses.h"
#include "core/model/ShopClasses.h"
#include "core/settings/VesmarEnvironments.h"
#include "core/support/XvUtils.h"
#include "customers/data/KanaUtils.h"
#include "customers/data/VesmarCustomerDm.h"
#include "customers/quicksearch/EasySearchCustomerDlg.h"
#include "platform/rtl/Cp932.h"
#include "platform/rtl/TextLiterals.h"
#include "ui/controls/VesmarDialogs.h"

#include <QAction>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QRadioButton>

namespace {

// The parent widget owns the returned box, so nothing here deletes it.
QLineEdit* RegistEdit(QWidget* parent, const char* name, int x, int y, int w) {
  auto* e = new QLineEdit(parent);
  e->setObjectName(F(name));
  e->setGeometry(x, y, w, 24);
  return e;
}

TXvButton* RegistButton(QWidget* parent, const char* name, const QString& caption, int x, int y, int w) {
  auto* b = new TXvButton(parent);
  b->setObjectName(F(name));
  b->SetCaption(caption);
  b->setGeometry(x, y, w, 25);
  return b;
}

}  // namespace

TRegistCustomerDlg::TRegistCustomerDlg(QWidget* parent) : TCustomSmallDlg(parent) {
  setObjectName(F("RegistCustomerDlg"));
  setWindowTitle(U("新規顧客登録"));
  resize(440, 300);
  auto label = [this](const QString& text, int x, int y) { (new QLabel(text, this))->setGeometry(x, y, 80, 24); };
  label(U("顧客ID"), 16, 60);
  label(U("ふりがな"), 16, 92);
  label(U("名前"), 16, 124);
  label(U("性別"), 16, 156);
  EBoxCustomerID = RegistEdit(this, "EBoxCustomerID", 100, 60, 100);
  EBoxCustomerID->setFocusPolicy(Qt::ClickFocus);  // not a tab stop
  EBoxKanaFamilyName = RegistEdit(this, "EBoxKanaFamilyName", 100, 92, 140);
  EBoxKanaFirstName = RegistEdit(this, "EBoxKanaFirstName", 250, 92, 140);
  EBoxFamilyName = RegistEdit(this, "EBoxFamilyName", 100, 124, 140);
  EBoxFirstName = RegistEdit(this, "EBoxFirstName", 250, 124, 140);
  RadioMale = new QRadioButton(U("男性"), this);
  RadioMale->setGeometry(100, 156, 80, 24);
  RadioFemale = new QRadioButton(U("女性"), this);
  RadioFemale->setGeometry(180, 156, 80, 24);
  // Both ID buttons occupy the same spot; Execute shows exactly one of them, depending on how IDs
  // are assigned.
  ButtonBlunkID = RegistButton(this, "ButtonBlunkID", U("抜けIDを使う"), 210, 60, 100);
  ButtonGetNewID = RegistButton(this, "ButtonGetNewID", U("IDを取得"), 210, 60, 100);
  ButtonCheckCustomerName = RegistButton(this, "ButtonCheckCustomerName", U("名前が既存かどうか確認"), 100, 190, 200);
  ButtonCheckCustomerName->setToolTip(U("同姓同名の顧客がいないかどうかチェックします。\n既に登録済みの顧客であった場合は、そちらを使用してください。"));
  LabelChangeKana = new QLabel(U("頭文字が変更されました。「IDを取得」を押してください。"), this);
  LabelChangeKana->setStyleSheet(QStringLiteral("color: red;"));
  LabelChangeKana->setGeometry(16, 222, 400, 20);
  PopupBlunkID = new QMenu(this);
  setTabOrder(EBoxKanaFamilyName, EBoxKanaFirstName);
  setTabOrder(EBoxKanaFirstName, EBoxFamilyName);
  setTabOrder(EBoxFamilyName, EBoxFirstName);
  setTabOrder(EBoxFirstName, RadioMale);

  // The customer's ID follows the box, so code that wants to change the ID sets the box text. Text
  // that is not a number becomes 0 through toInt, for example "12a", and ButtonOKClick then
  // refuses it.
  connect(EBoxCustomerID, &QLineEdit::textChanged, this, [this](const QString& t) {
    if (!FLoading && FCustomer) FCustomer->SetID(t.trimmed().toInt());
  });
  // The numbers are the tags that EditChanged switches on, so both places must change together.
  const std::pair<QLineEdit*, int> names[] = {
      {EBoxKanaFamilyName, 0}, {EBoxKanaFirstName, 1}, {EBoxFamilyName, 2}, {EBoxFirstName, 4}};
  for (const auto& [edit, tag] : names) {
    // A plain copy, because a structured binding cannot be captured by a lambda before C++20.
    const int t = tag;
    connect(edit, &QLineEdit::textChanged, this, [this, t](const QString& text) { EditChanged(t, text); });
    // Enter moves on to the next box.
    connect(edit, &QLineEdit::returnPressed, this, [this] { focusNextChild(); });
  }
  // When the choice moves, both radio buttons emit toggled; the test on "on" lets just the newly
  // selected one write its value.
  connect(RadioMale, &QRadioButton::toggled, this, [this](bool on) {
    if (on && FCustomer && !FLoading) FCustomer->Sexuality = 0;
  });
  connect(RadioFemale, &QRadioButton::toggled, this, [this](bool on) {
    if (on && FCustomer && !FLoading) FCustomer->Sexuality = 1;
  });
  ButtonGetNewID->OnClick = [this](QObject*) { ButtonGetNewIDClick(); };
  ButtonBlunkID->OnClick = [this](QObject*) { ButtonBlunkIDClick(); };
  ButtonCheckCustomerName->OnClick = [this](QObject*) { ButtonCheckCustomerNameClick(); };
}

void TRegistCustomerDlg::FormCreate() {
  TCustomSmallDlg::FormCreate();
  SetHeaderText(U("新しく登録する顧客の情報を入力してください"));
  // OK and Cancel check first; they close the dialog themselves.
  ButtonOK->SetModalResult(mrNone);
  ButtonCancel->SetModalResult(mrNone);
  ButtonOK->OnClick = [this](QObject*) { ButtonOKClick(); };
  ButtonCancel->OnClick = [this](QObject*) { ButtonCancelClick(); };
}

TRegistCustomerDlg* RegistCustomerDlg() {
  // QPointer turns null once the dialog is destroyed, so a later call builds a fresh one instead
  // of returning a dangling pointer.
  static QPointer<TRegistCustomerDlg> dialog;
  if (!dialog) {
    dialog = TCustomSmallDlg::Create<TRegistCustomerDlg>();
    if (auto* app = QCoreApplication::instance())
      QObject::connect(app, &QCoreApplication::aboutToQuit, dialog.data(), &QObject::deleteLater);
  }
  return dialog;
}

bool TRegistCustomerDlg::Shared() const { return Environment && Environment->DataShared; }

// The customer must not be null and must outlive the call, since the signal handlers write to it
// through FCustomer. Returns true only when the dialog ends with mrOk.
bool TRegistCustomerDlg::Execute(TCustomer* customer) {
  FCustomer = customer;
  const bool byKana = Environment && Environment->Customer.NewCustomerIDMethod == 1;
  const int shopID = CurrentShop ? CurrentShop->ID() : 0;
  // In kana mode no number is drawn yet: the ID stays 0 until ButtonGetNewIDClick supplies one,
  // and OK refuses 0.
  const int number = byKana ? 0 : GetDModuleCustomer()->GetNewCustomerID(shopID);
  customer->SetID(number);
  customer->Sexuality = Environment ? Environment->Customer.DefaultSexuality : 1;
  // Kept as the fallback that ButtonOKClick puts back in the box when an ID is rejected. In kana
  // mode this is 0, so the next OK asks for an ID to be fetched.
  FStartID = number;
  // -1 means that no ID has been fetched by kana for this customer.
  FKanaRowCode = -1;
  // Blocks the write-back while the boxes are filled. Without it, replacing the previous
  // customer's family name with an empty one would run EditChanged and clear the kana just loaded.
  FLoading = true;
  ButtonGetNewID->setVisible(byKana);
  ButtonBlunkID->setVisible(!byKana);
  EBoxCustomerID->setText(QString::number(number));
  EBoxKanaFamilyName->setText(customer->KanaFamilyName);
  EBoxKanaFirstName->setText(customer->KanaFirstName);
  EBoxFamilyName->setText(customer->FamilyName);
  EBoxFirstName->setText(customer->FirstName);
  (customer->Sexuality == 0 ? RadioMale : RadioFemale)->setChecked(true);
  LabelChangeKana->setVisible(false);
  FLoading = false;
  EBoxFamilyName->setFocus();
  return ShowModal() == mrOk;
}

void TRegistCustomerDlg::EditChanged(int tag, const QString& text) {
  if (FLoading || !FCustomer) return;
  switch (tag) {
    case 0:
      FCustomer->KanaFamilyName = text;
      // The warning appears when the kana now falls in another row than the one the current ID was
      // fetched for, and goes away again if the user returns to that row.
      LabelChangeKana->setVisible(Environment && Environment->Customer.NewCustomerIDMethod == 1 &&
                                  GetKanaRowCode(text) != FKanaRowCode);
      break;
    case 1:
      FCustomer->KanaFirstName = text;
      break;
    case 2:
      FCustomer->FamilyName = text;
      // Emptying the name also empties its reading. The clear fires textChanged on the kana box,
      // so this method runs again with tag 0 and updates the customer too.
      if (text.isEmpty()) EBoxKanaFamilyName->clear();
      break;
    case 4:
      FCustomer->FirstName = text;
      if (text.isEmpty()) EBoxKanaFirstName->clear();
      break;
  }
}

void TRegistCustomerDlg::ButtonGetNewIDClick() {
  const QString kana = EBoxKanaFamilyName->text();
  // One hiragana takes two bytes in CP932, so a single initial is enough to pass the length test.
  if (!(Cp932Length(kana) > 1 && IsHiraganaText(kana))) {
    ShowWarning(U("ふりがなを入力してください（ひらがな）\r\n\r\n頭文字だけでもかまいません"));
    return;
  }
  const int shopID = CurrentShop ? CurrentShop->ID() : 0;
  const int number = GetDModuleCustomer()->GetNewCustomerIDByKana(kana, shopID);
  // Without a usable number the old ID, row code and warning label all stay as they were.
  if (number < 1) return;
  // The earlier ID must be released before the box is set below, because setText replaces
  // FCustomer's ID through textChanged. A row code of 0 or more shows that an ID was already
  // fetched in this session.
  if (FCustomer->ID() >= 1 && FKanaRowCode >= 0 && Shared()) GetDModuleCustomer()->ReleaseNewCustomerID(FCustomer->ID());
  FKanaRowCode = GetKanaRowCode(kana);
  EBoxCustomerID->setText(QString::number(number));
  LabelChangeKana->setVisible(false);
}

void TRegistCustomerDlg::ButtonBlunkIDClick() {
  const int shopID = CurrentShop ? CurrentShop->ID() : 0;
  const TCustomerEnv& env = Environment->Customer;
  QStringList gaps;
  // A maximum of zero or less in the settings falls back to 20 entries.
  GetDModuleCustomer()->FindBlankCustomerIDs(shopID, env.BlunkIDFrom, env.BlunkIDTo,
                                             env.BlunkIDMaxCount > 0 ? env.BlunkIDMaxCount : 20, gaps);
  PopupBlunkID->clear();
  for (const QString& gap : gaps) {
    QAction* a = PopupBlunkID->addAction(gap);
    // The gap is captured by value because popup returns at once and the loop variable is gone by
    // the time the user picks an entry.
    connect(a, &QAction::triggered, this, [this, gap] { EBoxCustomerID->setText(gap); });
  }
  PopupBlunkID->popup(ButtonBlunkID->mapToGlobal(ButtonBlunkID->rect().bottomLeft()));
}

void TRegistCustomerDlg::ButtonCheckCustomerNameClick() {
  // Trimming drops the joining space when one part is missing, and leaves an empty string when
  // both are.
  const QString name = (FCustomer->FamilyName + u' ' + FCustomer->FirstName).trimmed();
  if (name.isEmpty()) {
    ShowWarning(U("名前を入力してください"));
    return;
  }
  // The user sees the customers of the same name in the quick search.
  EasySearchCustomerDlg()->ExecuteWithWord(name);
}

// Checks run from cheap to costly: an ID is present, its size is plausible or confirmed by the
// user, and it is not yet registered. Each failure returns with the dialog still open.
void TRegistCustomerDlg::ButtonOKClick() {
  if (FCustomer->ID() <= 0) {
    ShowWarning(U("IDを取得してください"));
    return;
  }
  if (!IsPlausibleCustomerID(FCustomer->ID())) {
    if (Dialogs().MessageDlg(U("このIDは他のIDに比べて大きすぎるようです。\r\nこのIDを使用することは推奨されません。\r\n\r\n"
                               "このIDを使用しますか？"),
                             TMsgDlgType::mtWarning, mbYes | mbNo) != mrYes) {
      EBoxCustomerID->setText(QString::number(FStartID));
      return;
    }
  }
  // A scratch object: only the success of the load matters, as it means the ID is taken in this
  // shop. Loading into FCustomer would overwrite what the user typed.
  auto existing = TCustomer::New();
  if (GetDModuleCustomer()->LoadCustomer(CustomerShopID(FCustomer), FCustomer->ID(), existing.get())) {
    ShowWarning(U("このIDの顧客はすでに登録されています。\r\nなるべく自動で取得されたIDを使用してください"));
    EBoxCustomerID->setText(QString::number(FStartID));
    return;
  }
  SetModalResult(mrOk);
  done(mrOk);
}

// An ID of 0, as in kana mode before any fetch, has nothing to release.
void TRegistCustomerDlg::ButtonCancelClick() {
  if (Shared() && FCustomer && FCustomer->ID() > 0) GetDModuleCustomer()->ReleaseNewCustomerID(FCustomer->ID());
  SetModalResult(mrCancel);
  done(mrCancel);
}

bool RegisterNewCustomer(TCustomer* customer) { return RegistCustomerDlg()->Execute(customer); }
