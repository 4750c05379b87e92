/*
 * Asks for passwords in forms built in code, checks them against a stored digest, and edits the
 * settings of the access restriction. Execute passes CheckAccessPassword first, which upgrades a
 * plain password before it compares anything, and then fills the controls from copies of two
 * environment records. ButtonOKClick checks the input, builds new records and puts them in the
 * dialog's members once the user agrees. Execute then writes the members to Environment and saves
 * them, so cancelling the dialog leaves the settings it shows as they were.
 */
#include "ui/controls/PasswordDlg.h"

#include "core/model/ShopClasses.h"
#include "core/settings/VesmarEnvironments.h"
#include "platform/inifile/IniFiles.h"
#include "ui/controls/VesmarDialogs.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPushButton>
#include <QScreen>

#include <memory>

namespace {

// Adding half the denominator before the division rounds a non-negative value to the nearest whole
// number: 164 units at 7 pixels per 4 units give (1148 + 2) / 4 = 287. The product is taken in 64
// bits, so it cannot overflow an int on the way.
int MulDiv(int value, int numerator, int denominator) {
  return static_cast<int>((static_cast<long long>(value) * numerator + denominator / 2) / denominator);
}

// The run-time prompt: a label, one or two masked edits and OK/Cancel, sized in dialog units.
std::unique_ptr<TXvModalForm> BuildPasswordForm(const QString& caption, const QString& prompt,
                                                const QString& value, bool withCheck) {
  // Without an active window the parent is null and the form stands alone. The returned pointer
  // owns the form, and the form owns the controls made below.
  auto form = std::make_unique<TXvModalForm>(QApplication::activeWindow());
  form->setWindowTitle(caption);
  const QFontMetrics fm(form->font());
  // The average letter width over 52 letters. Four horizontal units make one such width and eight
  // vertical units one line height, so the form grows with its font: a 364-pixel alphabet gives dx
  // = 7, and h(8) is 14 pixels.
  const int dx =
      fm.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz")) / 52;
  const int dy = fm.height();
  auto h = [dx](int v) { return MulDiv(v, dx, 4); };
  auto v = [dy](int n) { return MulDiv(n, dy, 8); };

  // A wrapping label takes the edit's whole width (adjustSize would make it as narrow as a
  // few characters and break the prompt into pieces) and the height its lines need.
  const auto placeLabel = [&](QLabel* l, int top) {
    // Wrapping and width are settled before the height is asked for, because the height depends on
    // how many lines the prompt breaks into at that width.
    l->setWordWrap(true);
    l->setFixedWidth(h(164));
    l->setFixedHeight(l->heightForWidth(h(164)));
    l->move(h(8), top);
  };
  auto* label = new QLabel(prompt, form.get());
  label->setObjectName(QStringLiteral("LabelPrompt"));
  placeLabel(label, v(8));

  // The edit starts with the caller's value, fully selected, so typing replaces it. With a second
  // edit both start from the same value and therefore match until one is changed.
  auto makeEdit = [&](const QString& name, int top) {
    auto* edit = new QLineEdit(value, form.get());
    edit->setObjectName(name);
    edit->setEchoMode(QLineEdit::Password);
    edit->setMaxLength(255);
    edit->setAttribute(Qt::WA_InputMethodEnabled, false);
    edit->setGeometry(h(8), top, h(164), edit->sizeHint().height());
    edit->selectAll();
    return edit;
  };
  // The lowest edit so far; the second label and then the buttons are placed from its bottom edge,
  // so a longer prompt pushes everything below it down.
  QLineEdit* last = makeEdit(QStringLiteral("EditPassword"), label->y() + label->height() + 5);
  if (withCheck) {
    auto* label2 = new QLabel(QStringLiteral("パスワードの再入力"), form.get());
    placeLabel(label2, last->y() + last->height() + 12);
    last = makeEdit(QStringLiteral("EditPasswordCheck"), label2->y() + label2->height() + 5);
  }
  // The button row is centred in the form's 180 units: 38 + 50 + 4 + 50 + 38. A change to one of
  // these widths needs the others adjusted.
  const int top = last->y() + last->height() + 15;
  auto* ok = new QPushButton(QStringLiteral("OK"), form.get());
  ok->setObjectName(QStringLiteral("ButtonOK"));
  ok->setDefault(true);
  ok->setGeometry(h(38), top, h(50), v(14));
  // The lambda holds the bare pointer because a unique_ptr cannot be copied into it. The pointer
  // stays good after the form is returned, since only its ownership moves, and the connection ends
  // with the form.
  QObject::connect(ok, &QPushButton::clicked, form.get(), [f = form.get()] { f->done(mrOk); });
  auto* cancel = new QPushButton(QStringLiteral("キャンセル"), form.get());
  cancel->setObjectName(QStringLiteral("ButtonCancel"));
  cancel->setGeometry(h(92), top, h(50), v(14));
  QObject::connect(cancel, &QPushButton::clicked, form.get(), [f = form.get()] { f->done(mrCancel); });
  form->setFixedSize(h(180), cancel->y() + cancel->height() + 13);
  // The screen's geometry carries its own offset on the desktop, so the centre is right for a
  // primary screen that does not begin at 0,0 too.
  if (QScreen* screen = QApplication::primaryScreen())
    form->move(screen->geometry().center() - form->rect().center());
  return form;
}

// A missing edit reads as empty text, the same as an edit left blank.
QString EditText(QWidget& form, const char* name) {
  auto* edit = form.findChild<QLineEdit*>(QString::fromLatin1(name));
  return edit ? edit->text() : QString();
}

// The one settings dialog, owned through this pointer: GetPasswordConfigDlg fills it and
// FreePasswordConfigDlg empties it.
TPasswordConfigDlg* PasswordConfigDlg = nullptr;

}  // namespace

// The incoming value is the edit's first text. It is overwritten on OK and left as it was on
// cancel.
bool InputPasswordDialog(const QString& caption, const QString& prompt, QString& value) {
  auto form = BuildPasswordForm(caption, prompt, value, false);
  if (form->ShowModal() != mrOk) return false;
  value = EditText(*form, "EditPassword");
  return true;
}

// The form is built once, outside the loop, so both entries are still there when the user chooses
// to retry. The caller's value changes only after the two texts agree.
bool InputNewPasswordDialog(const QString& caption, const QString& prompt, QString& value) {
  auto form = BuildPasswordForm(caption, prompt, value, true);
  for (;;) {
    if (form->ShowModal() != mrOk) return false;
    const QString first = EditText(*form, "EditPassword");
    if (EditText(*form, "EditPasswordCheck") == first) {
      value = first;
      return true;
    }
    if (Dialogs().MessageDlg(QStringLiteral("パスワードの再入力が異なります"), TMsgDlgType::mtWarning,
                             mbRetry | mbCancel) != mrRetry)
      return false;
  }
}

// Does nothing once the plain field is empty, so it can be called before every check. The digest
// has to be made before the plain text is cleared, and the save comes after both so that it writes
// the finished record.
void UpgradeLegacyAccessPassword() {
  if (!Environment) return;
  TAccessControlEnv& ac = Environment->AccessControl;
  if (ac.Password.isEmpty()) return;
  // A digest that already exists wins; the plain text beside it is then dropped without being
  // hashed.
  if (ac.HashedPassword.isEmpty()) ac.HashedPassword = HashPasswordText(ac.Password);
  ac.Password.clear();
  SaveAccessControlEnv(ac);
  if (!EnvironmentFileName.isEmpty()) {
    TIniFile ini(EnvironmentFileName);
    // Deletes the key itself from the INI file instead of relying on the cleared field.
    ini.DeleteKey(QStringLiteral("AccessControl"), QStringLiteral("Password"));
    ProtectSettingsFile(EnvironmentFileName);
  }
}

// Without settings, or with the restriction off, there is nothing to ask and the answer is true.
// The upgrade must run before the loop, because the comparison reads HashedPassword alone and a
// file with just a plain password would have nothing to compare.
bool CheckAccessPassword() {
  if (!Environment || !Environment->AccessControl.Enabled) return true;
  UpgradeLegacyAccessPassword();
  // Declared outside the loop, so a wrong entry comes back in the next prompt, selected and ready
  // to be typed over.
  QString entry;
  for (;;) {
    if (!InputPasswordDialog(QStringLiteral("パスワードの入力"),
                             QStringLiteral("パスワードを入力してください"), entry))
      return false;
    // An empty entry is refused before the digest is looked at.
    if (!entry.isEmpty() && IsPasswordHashMatch(entry, Environment->AccessControl.HashedPassword))
      return true;
    if (Dialogs().MessageDlg(QStringLiteral("パスワードが間違っています。"), TMsgDlgType::mtWarning,
                             mbRetry | mbCancel) != mrRetry)
      return false;
  }
}

// ---- TPasswordConfigDlg ----

TPasswordConfigDlg::TPasswordConfigDlg(QWidget* parent) : TCustomSmallDlg(parent) {
  setObjectName(QStringLiteral("PasswordConfigDlg"));
  setWindowTitle(QStringLiteral("機能制限の設定"));
  resize(472, 473);
  // These labels are in no layout, so adjustSize has to give them the size of their text.
  auto redLabel = [this](const QString& text, QWidget* parentWidget, int x, int y) {
    auto* l = new QLabel(text, parentWidget);
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, ToQColor(clRed));
    l->setPalette(pal);
    l->move(x, y);
    l->adjustSize();
    return l;
  };
  auto masked = [](QWidget* parentWidget, const char* name, int x, int y) {
    auto* e = new QLineEdit(parentWidget);
    e->setObjectName(QString::fromLatin1(name));
    e->setEchoMode(QLineEdit::Password);
    e->setAttribute(Qt::WA_InputMethodEnabled, false);
    e->setGeometry(x, y, 180, 22);
    return e;
  };

  // The two check groups are nested, and a child's place is counted from its parent's corner:
  // CGroupPassword starts at 22 and is 80 high, which ends at 102 inside the outer 110.
  CGroupAccessControl = new TCheckGroupBox(QStringLiteral("機能制限を使用する"), this);
  CGroupAccessControl->setObjectName(QStringLiteral("CGroupAccessControl"));
  CGroupAccessControl->setGeometry(16, 52, 440, 110);
  CGroupPassword = new TCheckGroupBox(QStringLiteral("パスワードを変更する"), CGroupAccessControl);
  CGroupPassword->setObjectName(QStringLiteral("CGroupPassword"));
  CGroupPassword->setGeometry(12, 22, 416, 80);
  Label3 = new QLabel(QStringLiteral("新しいパスワード："), CGroupPassword);
  Label3->move(12, 24);
  Label4 = new QLabel(QStringLiteral("新しいパスワードの確認入力："), CGroupPassword);
  Label4->move(12, 50);
  EBoxNewPassword = masked(CGroupPassword, "EBoxNewPassword", 220, 20);
  EBoxNewPasswordCheck = masked(CGroupPassword, "EBoxNewPasswordCheck", 220, 46);

  GroupBox1 = new QGroupBox(QStringLiteral("制限する機能"), this);
  GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
  GroupBox1->setGeometry(16, 168, 440, 110);
  // The boxes become children of GroupBox1, so it has to exist before the first call.
  auto box = [this](const char* name, const QString& text, int x, int y) {
    auto* c = new QCheckBox(text, GroupBox1);
    c->setObjectName(QString::fromLatin1(name));
    c->move(x, y);
    return c;
  };
  CBoxNormalPrinting = box("CBoxNormalPrinting", QStringLiteral("標準的な印刷"), 12, 22);
  CBoxSalary = box("CBoxSalary", QStringLiteral("給与計算画面"), 220, 22);
  CBoxCustomerPrinting = box("CBoxCustomerPrinting", QStringLiteral("顧客関連の印刷"), 12, 46);
  CBoxCustomerAccess = box("CBoxCustomerAccess", QStringLiteral("顧客住所・連絡先の表示"), 220, 46);
  CBoxTimeCard = box("CBoxTimeCard", QStringLiteral("タイムカードの編集"), 12, 70);
  Label1 = redLabel(QStringLiteral("※パスワードは大文字小文字を区別します"), this, 20, 284);
  Label2 = redLabel(QStringLiteral("※パスワードは定期的に変更してください"), this, 20, 302);

  GroupShops = new QGroupBox(QStringLiteral("制限する店舗"), this);
  GroupShops->setObjectName(QStringLiteral("GroupShops"));
  GroupShops->setGeometry(16, 322, 440, 112);
  CLBoxShops = new QListWidget(GroupShops);
  CLBoxShops->setObjectName(QStringLiteral("CLBoxShops"));
  CLBoxShops->setGeometry(12, 20, 320, 84);
  ButtonAllShop = new TXvButton(GroupShops);
  ButtonAllShop->setObjectName(QStringLiteral("ButtonAllShop"));
  ButtonAllShop->SetCaption(QStringLiteral("全選択"));
  ButtonAllShop->SetButtonType(btHotTrack);
  ButtonAllShop->SetShowRect(true);
  ButtonAllShop->setGeometry(344, 20, 83, 25);
  ButtonAllShop->OnClick = [this](QObject* s) { ButtonAllShopClick(s); };

  // The handlers are attached last, when all the controls they read have been made.
  CGroupAccessControl->OnCheck = [this](QObject* s) { CGroupAccessControlCheck(s); };
  ButtonOK->OnClick = [this](QObject* s) { ButtonOKClick(s); };
}

void TPasswordConfigDlg::FormCreate() {
  TCustomSmallDlg::FormCreate();
  SetHeaderText(QStringLiteral("画面の表示や印刷機能などの制限を設定します"));
}

void TPasswordConfigDlg::FormShow() {
  TCustomSmallDlg::FormShow();
  ButtonOK->setFocus();  // a failure to focus (hidden form) is harmless
}

bool TPasswordConfigDlg::Execute() {
  if (!Environment) return false;
  // Changing the restriction needs the current password, whoever opens the dialog.
  if (!CheckAccessPassword()) return false;
  // Copied after the password check, not before: the check may have turned a plain password into a
  // digest, and an earlier copy would lack that digest and write the old state back on OK.
  AccessControl = Environment->AccessControl;
  Security = Environment->Security;

  CGroupAccessControl->SetChecked(AccessControl.Enabled);
  CBoxNormalPrinting->setChecked(AccessControl.LockNormalPrinting);
  CBoxCustomerPrinting->setChecked(AccessControl.LockCustomerPrinting);
  CBoxSalary->setChecked(AccessControl.LockSalary);
  CBoxTimeCard->setChecked(AccessControl.LockTimeCard);
  // Comes after the restriction's own check box is set, so that each opening starts without a
  // password change even if setting that box ran CGroupAccessControlCheck.
  CGroupPassword->SetChecked(false);
  EBoxNewPassword->clear();
  EBoxNewPasswordCheck->clear();
  CBoxCustomerAccess->setChecked(Security.HideCustomerAccess);
  CLBoxShops->clear();
  // Empty parts are skipped, so an empty setting gives an empty list, which stands for all shops.
  // With "1,3", shops 1 and 3 are ticked and shop 2 is not.
  const QStringList applied = AccessControl.ApplyShops.split(u',', Qt::SkipEmptyParts);
  if (ShopList) {
    for (TNumberedObject* shop : *ShopList) {
      // ButtonOKClick rebuilds ApplyShops from the rows of this list, so a shop left out here is
      // not among the stored ids either.
      if (!shop || !shop->GetEnabled()) continue;
      // Giving the list as parent adds the row and hands it over to the list. The id under
      // UserRole is what ButtonOKClick reads back; the caption is just for display.
      auto* item = new QListWidgetItem(shop->GetCaption(), CLBoxShops);
      item->setData(Qt::UserRole, shop->ID());
      item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
      const bool checked = applied.isEmpty() || applied.contains(QString::number(shop->ID()));
      item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    }
  }
  GroupShops->setEnabled(CGroupAccessControl->Checked());

  if (ShowModal() != mrOk) return false;
  // Reached after a confirmed OK alone. Both records go into Environment before either is saved.
  Environment->AccessControl = AccessControl;
  Environment->Security = Security;
  SaveAccessControlEnv(Environment->AccessControl);
  SaveSecurityEnv(Environment->Security);
  return true;
}

// Switching the restriction on with no password stored ticks the password group, and while it is
// ticked ButtonOKClick insists on a new password.
void TPasswordConfigDlg::CGroupAccessControlCheck(QObject*) {
  // The digest is what counts: the plain field is gone after the first use.
  if (CGroupAccessControl->Checked() && AccessControl.HashedPassword.isEmpty() &&
      AccessControl.Password.isEmpty())
    CGroupPassword->SetChecked(true);
  GroupShops->setEnabled(CGroupAccessControl->Checked());
}

void TPasswordConfigDlg::ButtonAllShopClick(QObject*) {
  for (int i = 0; i < CLBoxShops->count(); ++i) CLBoxShops->item(i)->setCheckState(Qt::Checked);
}

// Each refusal sets mrNone and returns before the members are touched, so the dialog stays open
// with its input and can be confirmed again.
void TPasswordConfigDlg::ButtonOKClick(QObject*) {
  const bool enabled = CGroupAccessControl->Checked();
  const bool changePassword = CGroupPassword->Checked();
  // The password edits count only when both groups are ticked; text left in them otherwise is
  // ignored.
  if (enabled && changePassword) {
    if (EBoxNewPassword->text().isEmpty()) {
      Dialogs().MessageDlg(QStringLiteral("パスワードを設定してください"), TMsgDlgType::mtWarning, mbOK);
      SetModalResult(mrNone);
      return;
    }
    if (EBoxNewPasswordCheck->text() != EBoxNewPassword->text()) {
      Dialogs().MessageDlg(
          QStringLiteral("パスワードが一致しません。\r\n\r\n確認入力の内容を確認してください"),
          TMsgDlgType::mtWarning, mbOK);
      SetModalResult(mrNone);
      return;
    }
  }
  // The new settings are built in local copies, because the user may still decline the question
  // below.
  TAccessControlEnv ac = AccessControl;
  TSecurityEnv sec = Security;
  ac.Enabled = enabled;
  ac.LockNormalPrinting = CBoxNormalPrinting->isChecked();
  ac.LockCustomerPrinting = CBoxCustomerPrinting->isChecked();
  ac.LockSalary = CBoxSalary->isChecked();
  ac.LockTimeCard = CBoxTimeCard->isChecked();
  // Unlike the other locks, which keep their ticks while the restriction is off, hiding customer
  // data ends with it, and its digest is then cleared below.
  sec.HideCustomerAccess = enabled && CBoxCustomerAccess->isChecked();
  ac.Password.clear();  // never kept in the clear
  if (changePassword && enabled) {
    ac.HashedPassword = HashPasswordText(EBoxNewPassword->text());
    // Customer data takes over the same new digest, so one password opens both.
    if (sec.HideCustomerAccess) sec.CustomerAccessPassword = ac.HashedPassword;
  }
  if (sec.HideCustomerAccess && sec.CustomerAccessPassword.isEmpty())
    sec.CustomerAccessPassword = ac.HashedPassword;  // hiding without a digest would lock the data for good
  if (!sec.HideCustomerAccess) sec.CustomerAccessPassword.clear();
  // Shops 1, 2 and 3 with 1 and 3 ticked give "1,3", the form that Execute splits again.
  QStringList ids, captions;
  for (int i = 0; i < CLBoxShops->count(); ++i) {
    const QListWidgetItem* item = CLBoxShops->item(i);
    if (item->checkState() != Qt::Checked) continue;
    ids << QString::number(item->data(Qt::UserRole).toInt());
    captions << item->text();
  }
  ac.ApplyShops = ids.join(u',');

  QString summary = GetAccessControlSummary(ac);
  if (sec.HideCustomerAccess) summary += QStringLiteral("\r\n顧客住所・連絡先の表示");
  if (changePassword) summary += QStringLiteral("\r\n\r\nパスワードの変更");
  // Shops are named in the question when at least one is left unticked.
  if (ids.size() < CLBoxShops->count()) {
    summary += QStringLiteral("\r\n\r\n制限する店舗：");
    for (const QString& c : captions) summary += c + u' ';
  }
  const QString question = QStringLiteral("機能制限の設定を以下のように設定します：\r\n\r\n") + summary +
                           QStringLiteral("\r\n\r\nよろしいですか？");
  if (Dialogs().MessageDlg(question, TMsgDlgType::mtConfirmation, mbYes | mbCancel) != mrYes) {
    SetModalResult(mrNone);
    return;
  }
  // Execute is waiting in ShowModal and stores these two members once it sees mrOk.
  AccessControl = ac;
  Security = sec;
  SetModalResult(mrOk);
}

// The dialog has no parent that would delete it, so it is freed when the application is about to
// quit, while Qt is still running. A call after FreePasswordConfigDlg builds a new dialog and
// connects once more; the extra call at quit finds a null pointer and deletes nothing.
TPasswordConfigDlg* GetPasswordConfigDlg() {
  if (!PasswordConfigDlg) {
    PasswordConfigDlg = TCustomSmallDlg::Create<TPasswordConfigDlg>();
    PasswordConfigDlg->setParent(nullptr);
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, [] { FreePasswordConfigDlg(); });
  }
  return PasswordConfigDlg;
}

void FreePasswordConfigDlg() {
  delete PasswordConfigDlg;
  PasswordConfigDlg = nullptr;
}
