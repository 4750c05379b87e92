/*
 * Tests the access password from its digest up to the dialogs that ask for it and set it. The
 * fixture gives each test a new settings object, an INI file in a temporary folder and a scripted
 * dialog service. Its tests push the answers in the order of the prompts, run the dialog code, and
 * then compare the result, the logged questions, the settings in memory and, where it matters, the
 * INI text. The digest test needs none of this and takes iconv and md5sum as its outside
 * reference.
 */
#include "ui/controls/PasswordDlg.h"

#include "core/model/ShopClasses.h"
#include "core/settings/VesmarEnvironments.h"
#include "core/support/DModuleSecure.h"
#include "tests/support/TestSupport.h"
#include "ui/controls/VesmarDialogs.h"
#include "ui/controls/XvSecureUtils.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

using namespace vesmar::test;

namespace {

// A settings object on an INI file of its own for the length of a test.
class PasswordFixture : public ::testing::Test {
 protected:
  // Environment and EnvironmentFileName are globals, so the old values are saved before anything
  // is replaced.
  void SetUp() override {
    FSavedEnv = Environment;
    FSavedFile = EnvironmentFileName;
    Environment = new TVesmarEnvironment;
    EnvironmentFileName = FTemp.File(QStringLiteral("Vesmar_J.ini"));
    // The settings object has a file name of its own beside the global one; both must point to the
    // temporary file.
    Environment->EnvironmentFileName = EnvironmentFileName;
    // A question nobody scripted fails the test with its text, so the cause can be read in the
    // output.
    Dialogs.OnUnscripted = [](const QString& p) { ADD_FAILURE() << p.toStdString(); };
  }
  void TearDown() override {
    // The config dialog is freed first, while the settings object it works on still exists; the
    // next test then gets a new dialog. Only the test's own settings object is deleted before the
    // saved pointer returns.
    FreePasswordConfigDlg();
    delete Environment;
    Environment = FSavedEnv;
    EnvironmentFileName = FSavedFile;
  }
  // Changes the settings in memory only; the INI file is not written here.
  void Restrict(const QString& password) {
    Environment->AccessControl.Enabled = true;
    Environment->AccessControl.HashedPassword = HashPasswordText(password);
  }
  void AnswerPassword(const QString& text) {
    // The field is found by its object name, and mrOk closes the prompt as OK would.
    Dialogs.Push(TDialogAnswer::Form(mrOk, {{QStringLiteral("EditPassword"), text}}));
  }
  // Latin-1 turns each byte into one character, so reading cannot fail, and the ASCII keys,
  // digests and passwords looked for are found whatever else the file holds.
  QString IniText() { return QString::fromLatin1(ReadBytes(EnvironmentFileName)); }

  TempFolder FTemp;
  // Within the fixture this member hides the function Dialogs().
  TScriptedDialogs Dialogs;
  TVesmarEnvironment* FSavedEnv = nullptr;
  QString FSavedFile;
};

}  // namespace

// The older unsalted digest is the MD5 of the password's CP932 bytes (as md5sum gives it);
// it, the salted form the start writes in its place and a new salted digest all check the
// password, case-sensitively; two digests of one password differ by their salts.
TEST(PasswordDigest, EqualsMd5sumOfTheCp932Bytes) {
  TempFolder temp;
  // The third text has ① and 髙, which CP932 contains and plain Shift_JIS does not, so a codec that
  // is merely similar gives another digest.
  for (const QString& text :
       {QStringLiteral("abc"), QStringLiteral("パスワード"), QStringLiteral("ＡＢＣ①～髙")}) {
    const QString utf8 = temp.File(QStringLiteral("utf8.txt")),
                  cp932 = temp.File(QStringLiteral("cp932.txt"));
    WriteBytes(utf8, text.toUtf8());
    const ProcessResult conv = RunProgram(QStringLiteral("iconv"), {"-f", "UTF-8", "-t", "CP932", utf8});
    ASSERT_EQ(conv.ExitCode, 0) << conv.Err.toStdString();
    WriteBytes(cp932, conv.Out);
    const ProcessResult sum = RunProgram(QStringLiteral("md5sum"), {cp932});
    ASSERT_EQ(sum.ExitCode, 0);
    // md5sum prints 32 hex digits and then the file name. The program's digest is in upper case.
    const QString expected = QString::fromLatin1(sum.Out.left(32)).toUpper();
    EXPECT_EQ(AccessPasswordMd5(text), expected) << text.toStdString();
    EXPECT_TRUE(IsPasswordHashMatch(text, expected.toLower())) << "digests compare without case";
    // The salted form is made from the old digest alone, without the password, so a stored digest
    // can be converted when nobody has typed it. The prefix tells the two salted forms apart:
    // PBKDF2-MD5 starts from the MD5 digest, PBKDF2 from the password.
    const QString salted = SaltedAccessPasswordMd5(expected);
    EXPECT_TRUE(salted.startsWith(QStringLiteral("PBKDF2-MD5:"))) << salted.toStdString();
    // The old digest must not be readable inside the new form.
    EXPECT_FALSE(salted.contains(expected, Qt::CaseInsensitive));
    EXPECT_TRUE(IsPasswordHashMatch(text, salted)) << text.toStdString();
    const QString digest = HashPasswordText(text);
    EXPECT_TRUE(digest.startsWith(QStringLiteral("PBKDF2:"))) << digest.toStdString();
    EXPECT_TRUE(IsPasswordHashMatch(text, digest)) << text.toStdString();
    EXPECT_NE(HashPasswordText(text), digest) << "each digest has a salt of its own";
    for (const QString& stored : {expected, salted, digest})
      EXPECT_FALSE(IsPasswordHashMatch(text + u'x', stored)) << stored.toStdString();
  }
  EXPECT_FALSE(IsPasswordHashMatch(QStringLiteral("abc"), QString())) << "an empty digest never matches";
  // Even a blank entry does not match a missing digest.
  EXPECT_FALSE(IsPasswordHashMatch(QString(), QString()));
  EXPECT_FALSE(IsPasswordHashMatch(QStringLiteral("ABC"), HashPasswordText(QStringLiteral("abc"))));
  EXPECT_FALSE(IsPasswordHashMatch(QStringLiteral("ABC"), AccessPasswordMd5(QStringLiteral("abc"))));
  // A digest whose salt was taken out is no digest of the program's.
  EXPECT_FALSE(IsPasswordHashMatch(QStringLiteral("abc"),
                                   QStringLiteral("PBKDF2::") + TDModuleSecure::DigestPassword(QStringLiteral("abc"), QString())));
}

// Each row scripts a whole conversation. In the second, "secret1" fails by its case, Retry answers
// the warning, and "Secret1" passes: three questions in all.
TEST_F(PasswordFixture, CheckAccessPasswordRightWrongRetryAndCancel) {
  Restrict(QStringLiteral("Secret1"));
  struct Row {
    const char* name;
    QStringList entries;  // one prompt each; "<cancel>" cancels it
    QList<int> warnings;  // answers to the "wrong password" warnings
    bool expected;
  } rows[] = {
      {"right", {"Secret1"}, {}, true},
      {"wrong then retry then right", {"secret1", "Secret1"}, {mrRetry}, true},
      {"wrong then cancel", {"nope"}, {mrCancel}, false},
      {"empty entry counts as wrong", {""}, {mrCancel}, false},
      {"cancel at the prompt", {"<cancel>"}, {}, false},
  };
  for (const Row& row : rows) {
    for (int i = 0; i < row.entries.size(); ++i) {
      if (row.entries[i] == "<cancel>")
        Dialogs.Push(TDialogAnswer::Form(mrCancel));
      else
        AnswerPassword(row.entries[i]);
      // The warning belongs right after the entry that causes it, as answers are used in the order
      // they are pushed. An accepted or cancelled entry has none.
      if (i < row.warnings.size()) Dialogs.Push(TDialogAnswer::Message(row.warnings[i]));
    }
    // The log keeps growing over the rows, so only the questions from here on belong to this row.
    const int asked = Dialogs.Log().size();
    EXPECT_EQ(CheckAccessPassword(), row.expected) << row.name;
    // An answer left over would mean that a prompt or a warning never came.
    EXPECT_EQ(Dialogs.Pending(), 0) << row.name;
    for (int i = asked; i < Dialogs.Log().size(); ++i) {
      const TDialogQuestion& q = Dialogs.Log()[i];
      if (q.Kind == TDialogKind::Message) {
        EXPECT_EQ(q.Text, QStringLiteral("パスワードが間違っています。")) << row.name;
        EXPECT_EQ(q.Buttons, mbRetry | mbCancel) << row.name;
      } else {
        EXPECT_EQ(q.Caption, QStringLiteral("パスワードの入力")) << row.name;
      }
    }
  }
  Environment->AccessControl.Enabled = false;
  // No answer is pushed, so a prompt would fail the test.
  EXPECT_TRUE(CheckAccessPassword()) << "no prompt when the restriction is off";
}

TEST_F(PasswordFixture, LegacyPlainPasswordBecomesItsDigestAndIsRemoved) {
  // The plain password is put in both the file and the settings object, as if it had been loaded.
  // The check has to replace it in both.
  WriteBytes(EnvironmentFileName, "[AccessControl]\r\nEnabled=1\r\nPassword=OldPass\r\n");
  Environment->AccessControl.Enabled = true;
  Environment->AccessControl.Password = QStringLiteral("OldPass");
  AnswerPassword(QStringLiteral("OldPass"));
  EXPECT_TRUE(CheckAccessPassword());
  EXPECT_TRUE(Environment->AccessControl.Password.isEmpty());
  const QString ini = IniText();
  EXPECT_TRUE(IsPasswordHashMatch(QStringLiteral("OldPass"), Environment->AccessControl.HashedPassword));
  EXPECT_TRUE(ini.contains(QStringLiteral("HashedPassword=") + Environment->AccessControl.HashedPassword))
      << ini.toStdString();
  // The whole file is searched, so the old password may not survive under another key either.
  EXPECT_FALSE(ini.contains(QStringLiteral("OldPass"))) << ini.toStdString();
}

TEST_F(PasswordFixture, NewPasswordPromptRetriesOnAMismatch) {
  Dialogs.Push(TDialogAnswer::Form(mrOk, {{"EditPassword", "abc"}, {"EditPasswordCheck", "abd"}}));
  Dialogs.Push(TDialogAnswer::Message(mrRetry));
  Dialogs.Push(TDialogAnswer::Form(mrOk, {{"EditPassword", "abc"}, {"EditPasswordCheck", "abc"}}));
  QString value;
  EXPECT_TRUE(InputNewPasswordDialog(QStringLiteral("登録"), QStringLiteral("新しいパスワード"), value));
  EXPECT_EQ(value, QStringLiteral("abc"));
  // Entry 0 of the log is the first prompt, 1 the warning and 2 the second prompt.
  EXPECT_EQ(Dialogs.Log()[1].Text, QStringLiteral("パスワードの再入力が異なります"));
}

// The prompt on one line when it fits the box ("パスワードを入力してください"), on as many
// lines as it needs when it does not, always as wide as the edit.
TEST_F(PasswordFixture, ThePromptTakesTheWidthOfTheEdit) {
  const struct {
    const char* Prompt;
    int Lines;
  } rows[] = {{"パスワードを入力してください", 1},
              {"編集するにはパスワードが必要です\r\nパスワードを入力してください", 2}};
  for (const auto& r : rows) {
    // The function runs on the live form, and the number it returns is the form's result.
    Dialogs.Push(TDialogAnswer::FormDriven([&r](QDialog& form) {
      auto* label = form.findChild<QLabel*>(QStringLiteral("LabelPrompt"));
      auto* edit = form.findChild<QLineEdit*>(QStringLiteral("EditPassword"));
      EXPECT_TRUE(label && edit);
      // A plain return, because gtest's ASSERT macros only work in functions returning void. It
      // also keeps the null pointers from being used below.
      if (!label || !edit) return int(mrCancel);
      EXPECT_EQ(label->width(), edit->width()) << r.Prompt;
      // The two limits fix the number of lines: with one line the label is at least one line
      // height tall and less than two.
      EXPECT_GE(label->height(), r.Lines * label->fontMetrics().height()) << r.Prompt;
      EXPECT_LT(label->height(), (r.Lines + 1) * label->fontMetrics().height()) << r.Prompt;
      EXPECT_LE(label->geometry().bottom(), edit->y()) << r.Prompt;
      return int(mrCancel);
    }));
    QString value;
    EXPECT_FALSE(InputPasswordDialog(QStringLiteral("パスワードの入力"), QString::fromUtf8(r.Prompt), value));
  }
}

TEST_F(PasswordFixture, ConfigDialogAsksForTheCurrentPasswordFirst) {
  Restrict(QStringLiteral("Secret1"));
  AnswerPassword(QStringLiteral("wrong"));
  Dialogs.Push(TDialogAnswer::Message(mrCancel));
  EXPECT_FALSE(GetPasswordConfigDlg()->Execute());
  // The config dialog's name must not appear in the log: after a wrong password it is never
  // opened.
  for (const TDialogQuestion& q : Dialogs.Log()) EXPECT_NE(q.Text, QStringLiteral("TPasswordConfigDlg"));
}

TEST_F(PasswordFixture, HidingCustomerDataWithoutANewPasswordKeepsItUnlockable) {
  Restrict(QStringLiteral("Secret1"));
  // The first answer is for the password prompt, the second for the config dialog that follows it.
  AnswerPassword(QStringLiteral("Secret1"));
  Dialogs.Push(TDialogAnswer::FormDriven([this](QDialog& form) {
    // The cast is unchecked and relies on the order of the script: the second form asked for is
    // the config dialog.
    auto& dlg = static_cast<TPasswordConfigDlg&>(form);
    EXPECT_TRUE(dlg.CGroupAccessControl->Checked());
    EXPECT_FALSE(dlg.CGroupPassword->Checked());
    dlg.CBoxCustomerAccess->setChecked(true);
    // The question comes up during the click, so its answer has to be waiting before it.
    Dialogs.Push(TDialogAnswer::Message(mrYes));
    dlg.ButtonOK->Click();
    EXPECT_TRUE(Dialogs.Last().Text.startsWith(QStringLiteral("機能制限の設定を以下のように設定します：")));
    EXPECT_TRUE(Dialogs.Last().Text.contains(QStringLiteral("顧客住所・連絡先の表示")));
    return dlg.ModalResult();
  }));
  ASSERT_TRUE(GetPasswordConfigDlg()->Execute());
  EXPECT_TRUE(Environment->Security.HideCustomerAccess);
  // No new password was typed, so the customer data must open with the current one.
  EXPECT_TRUE(IsPasswordHashMatch(QStringLiteral("Secret1"), Environment->Security.CustomerAccessPassword));
}

// The shops the restriction applies to: those kept are ticked; fewer than all are named in
// the question; 全選択 ticks every one.
TEST_F(PasswordFixture, TheRestrictionsShopsAreTickedNamedAndKept) {
  // ShopList is shared by the whole program, so it is emptied before and after use.
  ShopList->Clear();
  // release() gives up the pointer, so the list is left holding the shop.
  for (int id : {1, 2}) ShopList->AddItem(TShop::NewWithID(id, QStringLiteral("店%1").arg(id)).release(), false);
  Restrict(QStringLiteral("Secret1"));
  Environment->AccessControl.ApplyShops = QStringLiteral("2");
  AnswerPassword(QStringLiteral("Secret1"));
  Dialogs.Push(TDialogAnswer::FormDriven([this](QDialog& form) {
    auto& dlg = static_cast<TPasswordConfigDlg&>(form);
    EXPECT_EQ(dlg.CLBoxShops->count(), 2);
    EXPECT_EQ(dlg.CLBoxShops->item(0)->checkState(), Qt::Unchecked);
    EXPECT_EQ(dlg.CLBoxShops->item(1)->checkState(), Qt::Checked);
    // Cancel at the question keeps the dialog open, so the same run can go on to tick every shop.
    Dialogs.Push(TDialogAnswer::Message(mrCancel));
    dlg.ButtonOK->Click();
    EXPECT_TRUE(Dialogs.Last().Text.contains(QStringLiteral("制限する店舗：店2 "))) << Dialogs.Last().Text.toStdString();
    dlg.ButtonAllShop->Click();
    EXPECT_EQ(dlg.CLBoxShops->item(0)->checkState(), Qt::Checked);
    EXPECT_EQ(dlg.CLBoxShops->item(1)->checkState(), Qt::Checked);
    Dialogs.Push(TDialogAnswer::Message(mrYes));
    dlg.ButtonOK->Click();
    EXPECT_FALSE(Dialogs.Last().Text.contains(QStringLiteral("制限する店舗"))) << "every shop: none named";
    return dlg.ModalResult();
  }));
  // The result is held back so that the list is cleared before the ASSERT can leave the test.
  const bool done = GetPasswordConfigDlg()->Execute();
  ShopList->Clear();
  ASSERT_TRUE(done);
  // With every shop ticked the ids are still written out one by one.
  EXPECT_EQ(Environment->AccessControl.ApplyShops, QStringLiteral("1,2"));
}

TEST_F(PasswordFixture, ConfigDialogStoresOnlyTheDigestOfANewPassword) {
  Environment->AccessControl.Enabled = false;
  Dialogs.Push(TDialogAnswer::FormDriven([this](QDialog& form) {
    auto& dlg = static_cast<TPasswordConfigDlg&>(form);
    // Ticking the restriction must also tick the password group, unlike in the customer data test,
    // where a password already exists and the group stays off.
    dlg.CGroupAccessControl->SetChecked(true);
    EXPECT_TRUE(dlg.CGroupPassword->Checked()) << "no password yet: one must be given";
    dlg.EBoxNewPassword->setText(QStringLiteral("Neu-1"));
    dlg.EBoxNewPasswordCheck->setText(QStringLiteral("Neu-2"));
    // This message has only to be acknowledged. The check for equal entries comes before the
    // confirmation, so no mrYes is needed yet.
    Dialogs.Push(TDialogAnswer::Message(mrOk));
    dlg.ButtonOK->Click();
    EXPECT_EQ(dlg.ModalResult(), mrNone) << "a mismatch keeps the dialog open";
    EXPECT_TRUE(Dialogs.Last().Text.startsWith(QStringLiteral("パスワードが一致しません。")));
    dlg.EBoxNewPasswordCheck->setText(QStringLiteral("Neu-1"));
    Dialogs.Push(TDialogAnswer::Message(mrCancel));
    dlg.ButtonOK->Click();
    EXPECT_EQ(dlg.ModalResult(), mrNone) << "Cancel at the confirmation keeps it open";
    Dialogs.Push(TDialogAnswer::Message(mrYes));
    dlg.ButtonOK->Click();
    return dlg.ModalResult();
  }));
  ASSERT_TRUE(GetPasswordConfigDlg()->Execute());
  EXPECT_TRUE(Environment->AccessControl.Enabled);
  EXPECT_TRUE(IsPasswordHashMatch(QStringLiteral("Neu-1"), Environment->AccessControl.HashedPassword));
  EXPECT_TRUE(Environment->AccessControl.Password.isEmpty());
  const QString ini = IniText();
  EXPECT_TRUE(ini.contains(Environment->AccessControl.HashedPassword)) << ini.toStdString();
  EXPECT_TRUE(Environment->AccessControl.HashedPassword.startsWith(QStringLiteral("PBKDF2:")));
  // The new password itself must not reach the file, only its digest.
  EXPECT_FALSE(ini.contains(QStringLiteral("Neu-1")));
}
