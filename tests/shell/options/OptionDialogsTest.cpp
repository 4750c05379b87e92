// The settings dialogs of the options hub, each on its own installation: the slip-lock gate
// and dialog, the staff distribution shares, the summary-mail figure sets and log, the
// receipt preview, and the next-memo, mobile-import and caller-ID dialogs.

#include "OptionFolder.h"

#include "core/model/ShopClasses.h"
#include "core/model/VesmarTechStaffs.h"
#include "master/VesmarMasterDm.h"
#include "platform/rtl/Cp932.h"
#include "platform/rtl/DateUtils.h"
#include "shell/options/DistributionListDlg.h"
#include "shell/options/OptionConfigDlgs.h"
#include "shell/options/ReceiptConfigDlg.h"
#include "shell/options/SlipPasswordDlg.h"
#include "shell/options/SummaryMailConfigDlg.h"
#include "slips/settle/ReceiptForms.h"
#include "ui/controls/CheckGroupBox.h"
#include "ui/controls/StringGrid.h"
#include "ui/controls/XvSpinEdit.h"
#include "ui/dates/XvDatePicker.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTableWidget>

#include <gtest/gtest.h>

using namespace vesmar::test;

namespace {

// ---- slip edit lock ----

class OptionSlipLock : public ::testing::Test {
 protected:
  // The installation is a local of each test body and is already destroyed when TearDown runs, so
  // the dialog is freed here without a loaded Environment.
  void TearDown() override { FreeSlipPasswordDlg(); }
};

TEST_F(OptionSlipLock, NoLockOpensWithoutAskingAndCancelWritesNothing) {
  TOptionFolder folder(QStringLiteral("[Slip]\nLockType=0\n"));
  folder.Dialogs.Push(TDialogAnswer::Form(mrCancel));
  EXPECT_FALSE(GetSlipPasswordDlg()->Execute());
  // A log of one entry, the form itself, shows that no password was asked for with LockType=0.
  ASSERT_EQ(folder.Dialogs.Log().size(), 1);
  EXPECT_EQ(folder.Dialogs.Last().Kind, TDialogKind::Form);
  EXPECT_EQ(folder.Ini(QStringLiteral("Slip"), QStringLiteral("LockType")), QStringLiteral("0"));
}

TEST_F(OptionSlipLock, WrongPasswordOffersRetryAndCancelKeepsTheDialogShut) {
  TOptionFolder folder(QStringLiteral("[Slip]\nLockType=1\n"));
  // The password is set in Environment rather than in the INI text, because the file does not hold
  // it in plain form.
  Environment->Slip.EditPassword = QStringLiteral("Lock-9");
  folder.Dialogs.Push(TDialogAnswer::Input(QStringLiteral("lock-9")));  // case counts
  folder.Dialogs.Push(TDialogAnswer::Message(mrRetry));
  folder.Dialogs.Push(TDialogAnswer::Input(QStringLiteral("Lock-9")));
  folder.Dialogs.Push(TDialogAnswer::Form(mrCancel));
  GetSlipPasswordDlg()->Execute();
  // The four entries are the first input, the error message, the second input and the settings
  // form, which opens only after the right password.
  ASSERT_EQ(folder.Dialogs.Log().size(), 4);
  EXPECT_TRUE(folder.Dialogs.Log()[0].Masked);
  EXPECT_EQ(folder.Dialogs.Log()[1].Text, QStringLiteral("パスワードが間違っています。"));
  EXPECT_EQ(folder.Dialogs.Log()[1].Buttons, mbRetry | mbCancel);

  // In the second round a wrong password is followed by Cancel. The last OK answers the notice
  // that the settings stay closed, and Execute returns false without a form being shown.
  folder.Dialogs.Push(TDialogAnswer::Input(QStringLiteral("x")));
  folder.Dialogs.Push(TDialogAnswer::Message(mrCancel));
  folder.Dialogs.Push(TDialogAnswer::Message(mrOk));
  EXPECT_FALSE(GetSlipPasswordDlg()->Execute());
  EXPECT_EQ(folder.Dialogs.Last().Text, QStringLiteral("パスワードが間違っているため、設定画面は開けません"));
}

TEST_F(OptionSlipLock, DaysRuleShowsItsSpinnerAndIsWrittenAfterTheConfirmation) {
  TOptionFolder folder(QStringLiteral("[Slip]\nLockType=2\nTimeLockType=2\nLockDays=3\n"));
  // The stored password is empty, so the empty input queued next matches it. With LockType=2 the
  // question is still asked.
  Environment->Slip.EditPassword.clear();
  folder.Dialogs.Push(TDialogAnswer::Input(QString()));
  folder.Dialogs.Push(TDialogAnswer::FormDriven([&](QDialog& form) {
    auto& dlg = static_cast<TSlipPasswordDlg&>(form);
    // TimeLockType=2 is the rule by days, so the group is visible and, of its three panels, only
    // the one with the days can be edited.
    EXPECT_FALSE(dlg.GroupTime->isHidden());
    EXPECT_TRUE(dlg.PanelDays->isEnabled());
    EXPECT_FALSE(dlg.PanelHours->isEnabled());
    EXPECT_FALSE(dlg.PanelTime->isEnabled());
    // Two different new passwords keep the dialog open.
    dlg.CGroupPassword->SetChecked(true);
    dlg.EBoxNewPassword->setText(QStringLiteral("a1"));
    dlg.EBoxNewPasswordCheck->setText(QStringLiteral("a2"));
    // The answer is queued from inside the open form, right before the click that uses it up. Here
    // it closes the message about the two passwords that differ.
    folder.Dialogs.Push(TDialogAnswer::Message(mrOk));
    dlg.ButtonOK->Click();
    // mrNone means that the OK click did not close the form, so the entries can be corrected and
    // OK clicked again.
    EXPECT_EQ(dlg.ModalResult(), mrNone);
    dlg.EBoxNewPasswordCheck->setText(QStringLiteral("a1"));
    dlg.SBoxDays->SetValue(5);
    folder.Dialogs.Push(TDialogAnswer::Message(mrYes));
    dlg.ButtonOK->Click();
    // The confirmation is built from the values in the dialog: the spinner's 5 and not the stored
    // 3, plus a line for the password change.
    EXPECT_TRUE(folder.Dialogs.Last().Text.contains(QStringLiteral("5日以上経過していると編集禁止にします")));
    EXPECT_TRUE(folder.Dialogs.Last().Text.contains(QStringLiteral("パスワードの変更")));
    // The scripted form returns the result that the OK button has set, so Execute sees the same
    // outcome as after a real click.
    return dlg.ModalResult();
  }));
  EXPECT_TRUE(GetSlipPasswordDlg()->Execute());
  // OK updates the settings in memory as well as the INI file; the lines below check both.
  EXPECT_EQ(Environment->Slip.LockDays, 5);
  EXPECT_EQ(Environment->Slip.EditPassword, QStringLiteral("a1"));
  EXPECT_EQ(folder.Ini(QStringLiteral("Slip"), QStringLiteral("LockDays")), QStringLiteral("5"));
  EXPECT_FALSE(folder.Ini(QStringLiteral("Slip"), QStringLiteral("EditPassword")).contains(QStringLiteral("a1")))
      << "the password is not written in the clear";
}

TEST_F(OptionSlipLock, EverySettledSlipHidesTheTimeRulesButKeepsThem) {
  TOptionFolder folder(QStringLiteral("[Slip]\nLockType=0\nTimeLockType=1\nLockHours=30\n"));
  folder.Dialogs.Push(TDialogAnswer::FormDriven([&](QDialog& form) {
    auto& dlg = static_cast<TSlipPasswordDlg&>(form);
    // The button id is the LockType value itself, so checking button 3 ends up as LockType 3.
    dlg.LockTypeButtons->button(3)->setChecked(true);
    EXPECT_TRUE(dlg.GroupTime->isHidden());
    folder.Dialogs.Push(TDialogAnswer::Message(mrYes));
    dlg.ButtonOK->Click();
    return dlg.ModalResult();
  }));
  EXPECT_TRUE(GetSlipPasswordDlg()->Execute());
  EXPECT_EQ(Environment->Slip.LockType, 3);
  // The hidden controls still hold the values they were loaded with, so saving writes TimeLockType
  // 1 and 30 hours back and a later change of lock type finds them again.
  EXPECT_EQ(Environment->Slip.TimeLockType, 1);
  EXPECT_EQ(Environment->Slip.LockHours, 30);
}

// ---- staff distribution ----

class OptionDistribution : public ::testing::Test {
 protected:
  void TearDown() override { FreeDistributionListDlg(); }
  // Column 0 holds the row caption, so the first share goes to column 1. SetCells takes the column
  // first and then the row, and cells beyond the given list keep their text.
  static void SetRow(TDistributionListDlg& dlg, int n, const QStringList& cells) {
    for (int c = 0; c < cells.size(); ++c) dlg.GridDistribution->SetCells(c + 1, n, cells[c]);
  }
};

TEST_F(OptionDistribution, SharesMustAddUpToAHundredAfterRounding) {
  TOptionFolder folder(QStringLiteral("[StaffDistribution]\nEnabled=1\nMaxStaffCount=2\n"));
  GetDModuleMaster();
  TDistributionListDlg* dlg = GetDistributionListDlg();
  // One cancelled opening loads the dialog from the settings. The dialog object stays alive after
  // it, so the test can edit the grid and call Validate directly.
  folder.Dialogs.Push(TDialogAnswer::Form(mrCancel));
  dlg->Execute();
  struct Row {
    const char* Name;
    QStringList Three;
    QStringList Expected;
  };
  // 33 + 33 + 33 is 99 and is refused, while 33.33 + 33.33 + 33.34 is exactly 100. The number
  // message starts with the cell's text, so an empty cell leaves nothing in front of it. In the
  // last row 50 + 40 is 90, so both messages come, the number first.
  const Row rows[] = {
      {"a third each, whole numbers", {"33", "33", "33"}, {"3人の時の比率の合計が100%になっていません"}},
      {"two decimals that round to 100", {"33.33", "33.33", "33.34"}, {}},
      {"an empty cell", {"50", "", "50"}, {"は数値ではありません"}},
      {"a word, the other cells adding up", {"abc", "50", "50"}, {"abcは数値ではありません"}},
      {"a word and a short sum", {"abc", "50", "40"}, {"abcは数値ではありません", "3人の時の比率の合計が100%になっていません"}},
  };
  dlg->SBoxMaxCount->SetValue(3);
  // Raising the count to 3 adds a row filled with 100 div 3 = 33, which adds up to 99 and so has
  // to be corrected by hand before saving.
  EXPECT_EQ(dlg->GridDistribution->Cells(3, 3), QStringLiteral("33")) << "a new row starts with 100 div n";
  EXPECT_EQ(dlg->GridDistribution->Cells(3, 0), QStringLiteral("3人目"));
  // Rows 1 and 2 are made valid first, because Validate checks the whole grid and would otherwise
  // add their messages to those of row 3.
  SetRow(*dlg, 1, {QStringLiteral("100")});
  SetRow(*dlg, 2, {QStringLiteral("60"), QStringLiteral("40")});
  for (const Row& r : rows) {
    SetRow(*dlg, 3, r.Three);
    EXPECT_EQ(dlg->Validate(), r.Expected) << r.Name;
  }
}

TEST_F(OptionDistribution, OkSavesTheSharesAndTheSettings) {
  TOptionFolder folder(QStringLiteral("[StaffDistribution]\nEnabled=1\nMaxStaffCount=2\n"));
  GetDModuleMaster();
  folder.Dialogs.Push(TDialogAnswer::FormDriven([&](QDialog& form) {
    auto& dlg = static_cast<TDistributionListDlg&>(form);
    EXPECT_FALSE(dlg.ReadOnly());
    dlg.SBoxMaxCount->SetValue(3);
    SetRow(dlg, 1, {QStringLiteral("100")});
    SetRow(dlg, 2, {QStringLiteral("70"), QStringLiteral("30")});
    folder.Dialogs.Push(TDialogAnswer::Message(mrOk));  // the 33/33/33 row is refused
    dlg.ButtonOK->Click();
    EXPECT_EQ(dlg.ModalResult(), mrNone);
    // The last share becomes 34, so 33 + 33 + 34 = 100 and the same open dialog now accepts the
    // grid.
    dlg.GridDistribution->SetCells(3, 3, QStringLiteral("34"));
    folder.Dialogs.Push(TDialogAnswer::Message(mrYes));
    dlg.ButtonOK->Click();
    EXPECT_EQ(folder.Dialogs.Last().Text, QStringLiteral("設定を保存します。\r\n\r\nよろしいですか？"));
    return dlg.ModalResult();
  }));
  EXPECT_TRUE(GetDistributionListDlg()->Execute());
  EXPECT_EQ(folder.Ini(QStringLiteral("StaffDistribution"), QStringLiteral("MaxStaffCount")), QStringLiteral("3"));
  // One record is stored for each share of each staff count: 1 + 2 + 3 = 6.
  EXPECT_EQ(folder.Session().SelectValue(QStringLiteral("SELECT COUNT(*) FROM Distribute_Def")).toInt(), 6);
  // The grid holds percentages and the table holds fractions, so the 30 entered for the second of
  // two staff is stored as 0.3.
  EXPECT_NEAR(folder.Session()
                  .SelectValue(QStringLiteral("SELECT Rate FROM Distribute_Def WHERE StaffCount=2 AND No=2"))
                  .toDouble(),
              0.3, 1e-9);
  // The saved shares are in use at once: the third of three staff gets the 34 % just entered.
  EXPECT_NEAR(GetShareRate(3, 3), 0.34, 1e-9);
}

TEST_F(OptionDistribution, WithoutTheAdminRoleTheDialogIsReadOnly) {
  // Enabled=1 keeps the feature switched on, so the disabled controls below can only come from the
  // missing admin role.
  TOptionFolder folder(QStringLiteral("[StaffDistribution]\nEnabled=1\n"), /*admin=*/false);
  GetDModuleMaster();
  folder.Dialogs.Push(TDialogAnswer::FormDriven([](QDialog& form) {
    auto& dlg = static_cast<TDistributionListDlg&>(form);
    EXPECT_TRUE(dlg.ReadOnly());
    EXPECT_FALSE(dlg.CBoxEnabled->isEnabled());
    EXPECT_FALSE(dlg.GridDistribution->isEnabled());
    return int(mrCancel);
  }));
  EXPECT_FALSE(GetDistributionListDlg()->Execute());
}

// ---- summary mail ----

TEST(OptionSummaryMail, FigureSetsAreStoredByLineNumber) {
  TOptionFolder folder(QStringLiteral("[SummaryMail]\nParams=0\nMonthParams=1\nEnabledMonthTotal=1\n"));
  Environment->SummaryMail.ScoreCaption15.clear();
  Environment->SummaryMail.ScoreCaption16 = QStringLiteral("物販件数");
  Environment->SummaryMail.ScoreCaption17 = QStringLiteral("回数券");
  folder.Dialogs.Push(TDialogAnswer::FormDriven([](QDialog& form) {
    auto& dlg = static_cast<TSummaryMailConfigDlg&>(form);
    EXPECT_EQ(dlg.CLBoxParams->count(), 17) << "the empty name gets no line";
    EXPECT_EQ(dlg.CLBoxParams->item(15)->text(), QStringLiteral("物販件数"));
    // The line carries its figure number, 16, in the user data although it stands at index 15.
    EXPECT_EQ(dlg.CLBoxParams->item(15)->data(Qt::UserRole).toInt(), 16);
    EXPECT_EQ(dlg.CLBoxParams->item(0)->checkState(), Qt::Checked);
    dlg.CLBoxParams->item(0)->setCheckState(Qt::Unchecked);
    dlg.CLBoxParams->item(15)->setCheckState(Qt::Checked);
    dlg.CLBoxMonthParams->item(16)->setCheckState(Qt::Checked);
    // Switching the totals off disables the controls inside the group but must not clear the
    // checks made in it.
    dlg.CGroupMonthTotal->SetChecked(false);
    EXPECT_FALSE(dlg.RadioLastYear_1->isEnabled());
    dlg.RadioTaxType[1]->setChecked(true);
    return int(mrOk);
  }));
  EXPECT_TRUE(GetSummaryMailConfigDlg()->Execute());
  EXPECT_EQ(folder.Ini(QStringLiteral("SummaryMail"), QStringLiteral("Params")), QStringLiteral("15"));
  EXPECT_EQ(folder.Ini(QStringLiteral("SummaryMail"), QStringLiteral("MonthParams")), QStringLiteral("1,16"))
      << "the running-total checks are kept while the totals are off";
  EXPECT_EQ(folder.Ini(QStringLiteral("SummaryMail"), QStringLiteral("EnabledMonthTotal")), QStringLiteral("0"));
  // The radio buttons count from 0 and the stored tax type from 1, so button 1 is written as 2.
  EXPECT_EQ(folder.Ini(QStringLiteral("SummaryMail"), QStringLiteral("TaxType")), QStringLiteral("2"));
  FreeSummaryMailConfigDlg();
}

TEST(OptionSummaryMail, LogListsThePeriodsMailsAndShowsTheChosenBody) {
  TOptionFolder folder;
  const TDateTime day = EncodeDate(2026, 12, 1);
  // The mails go out at 18:00 (0.75 of a day) on three successive days. The first two belong to
  // shop 1 and the third to shop 2, so the shop filter and the period can be told apart.
  for (int i = 0; i < 3; ++i)
    folder.Session().ExecNative(
        QStringLiteral("INSERT INTO SummaryMailLog (ShopID, MailID, \"Time\", Subject, \"To\", SummaryDate, Body) "
                       "VALUES (?, ?, ?, ?, ?, ?, ?)"),
        {i == 2 ? 2 : 1, i + 1, day + i + 0.75, QStringLiteral("成績 %1").arg(i), QStringLiteral("a@example.jp"),
         day + i, QStringLiteral("本文%1").arg(i)});
  auto shop = TShop::NewWithID(1, QStringLiteral("本店"));
  auto* page = CreateChildPage<TFormSummaryMailLog>();
  EXPECT_FALSE(page->PanelTax->isVisibleTo(page)) << "no tax display";
  page->SetShop(shop.get());
  page->SetTerm(day, day + 1);  // the end day whole
  // The row count includes the header, so 3 means two mails. The second was sent at 18:00 on the
  // end day and would be missing if the period stopped at that day's midnight.
  ASSERT_EQ(page->GridLog->RowCount(), 3);
  EXPECT_EQ(page->GridLog->Cells(0, 1), QStringLiteral("2026年12月01日（火）18時00分"));
  EXPECT_EQ(page->GridLog->Cells(2, 2), QStringLiteral("成績 1"));
  // Loading the list shows the body of the first mail without a row being chosen.
  EXPECT_EQ(page->MemoBody->toPlainText(), QStringLiteral("本文0"));
  // Grid rows count from 1 below the header, so row 2 is the second mail, the one with body 1.
  page->ShowBodyOfRow(2);
  EXPECT_EQ(page->MemoBody->toPlainText(), QStringLiteral("本文1"));
  page->SetShop(nullptr);  // 全店合計
  page->SetTerm(day, day + 2);
  ASSERT_EQ(page->GridLog->RowCount(), 4);
  // The subject stands in column 3 here and in column 2 for a single shop, so the list for all
  // shops has one more column before it.
  EXPECT_EQ(page->GridLog->Cells(2, 3), QStringLiteral("成績 2")) << "the other shop's mail";
  page->SetTerm(day + 10, day + 11);
  // The grid keeps one blank row under the header when nothing is found, so a row count of 2 does
  // not mean that a mail exists. The body has to be emptied as well, or the last mail's text would
  // stay on show.
  EXPECT_EQ(page->GridLog->RowCount(), 2) << "one empty data row";
  EXPECT_EQ(page->GridLog->Cells(1, 1), QString());
  EXPECT_TRUE(page->MemoBody->toPlainText().isEmpty());
  delete page;
}

// ---- receipt layouts ----

TEST(OptionReceipt, PreviewShowsTheDialogsTitleAndCancelKeepsTheStoredOne) {
  TOptionFolder folder(QStringLiteral("[Slip]\nReceiptType=4\n[Receipt]\nTitle=領収証\n"));
  folder.Dialogs.Push(TDialogAnswer::FormDriven([&](QDialog& form) {
    auto& dlg = static_cast<TLetterReceiptConfigDlg&>(form);
    dlg.EBoxTitle->setText(QStringLiteral("お買上明細"));
    // The preview opens while the settings form is still open, so its answer is queued from within
    // the outer one and used by the click on the preview button.
    folder.Dialogs.Push(TDialogAnswer::FormDriven([](QDialog& preview) {
      EXPECT_EQ(static_cast<TFormReceiptLetterSize&>(preview).TitleText, QStringLiteral("お買上明細"));
      return int(mrOk);
    }));
    dlg.ButtonPreview->Click();
    EXPECT_EQ(Environment->Receipt.Title, QStringLiteral("領収証")) << "put back after the preview";
    return int(mrCancel);
  }));
  EXPECT_FALSE(GetLetterReceiptConfigDlg()->Execute());
  // Entry 0 is the settings form and entry 1 the preview. For a form the log holds its class name,
  // which shows that ReceiptType=4 leads to this layout.
  EXPECT_EQ(folder.Dialogs.Log()[1].Text, QStringLiteral("TFormReceiptLetterSize"));
  EXPECT_EQ(Environment->Receipt.Title, QStringLiteral("領収証"));
  EXPECT_EQ(folder.Ini(QStringLiteral("Receipt"), QStringLiteral("Title")), QStringLiteral("領収証"));
  FreeReceiptConfigDlgs();
}

TEST(OptionReceipt, DiscountWithTaxFollowsTheTaxTypeAndKeepsItsValue) {
  TOptionFolder folder(QStringLiteral("[Receipt]\nOffWithTax=1\nTotalOffOnly=1\n"));
  for (int taxType : {1, 2}) {
    // Both tax records get the same type, so the result does not depend on which of them the
    // dialog consults.
    Environment->OldTaxInfo.TaxType = taxType;
    Environment->NewTaxInfo.TaxType = taxType;
    folder.Dialogs.Push(TDialogAnswer::FormDriven([taxType](QDialog& form) {
      auto& dlg = static_cast<TLetterReceiptConfigDlg&>(form);
      EXPECT_EQ(dlg.CBoxOffWithTax->isEnabled(), taxType == 1) << taxType;
      // The box stays checked even where type 2 disables it. OK then writes 1 back, and the choice
      // is still there when the tax type changes again.
      EXPECT_TRUE(dlg.CBoxOffWithTax->isChecked());
      EXPECT_FALSE(dlg.CBoxTotalOffOnly->isChecked()) << "the box is the inverse of the key";
      return int(mrOk);
    }));
    EXPECT_TRUE(GetLetterReceiptConfigDlg()->Execute());
    EXPECT_EQ(folder.Ini(QStringLiteral("Receipt"), QStringLiteral("OffWithTax")), QStringLiteral("1"));
    // The value is inverted on loading and again on saving, so an untouched box gives back the
    // stored 1. The second pass of the loop starts from what the first one wrote.
    EXPECT_EQ(folder.Ini(QStringLiteral("Receipt"), QStringLiteral("TotalOffOnly")), QStringLiteral("1"));
  }
  FreeReceiptConfigDlgs();
}

// ---- next memo, mobile import, caller ID ----

class OptionSmallConfigs : public ::testing::Test {
 protected:
  void TearDown() override { FreeOptionConfigDlgs(); }
};

TEST_F(OptionSmallConfigs, NextMemoMailChoiceAndBoxes) {
  TOptionFolder folder(QStringLiteral("[NextMemo]\nEnabled_MailInput=1\nEnabled_NoTel=0\nEnabled_MailError=1\n"));
  folder.Dialogs.Push(TDialogAnswer::FormDriven([](QDialog& form) {
    auto& dlg = static_cast<TNextMemoConfigDlg&>(form);
    // Enabled_MailInput=1 selects the second of the mail choices, so the choice and the key agree
    // on opening.
    EXPECT_TRUE(dlg.RadioMail[1]->isChecked());
    EXPECT_TRUE(dlg.CBoxes[3]->isHidden());
    dlg.RadioMail[0]->setChecked(true);
    dlg.CBoxes[5]->setChecked(true);
    return int(mrOk);
  }));
  EXPECT_TRUE(GetNextMemoConfigDlg()->Execute());
  EXPECT_EQ(folder.Ini(QStringLiteral("NextMemo"), QStringLiteral("Enabled_MailInput")), QStringLiteral("0"));
  // The mail choice covers two keys: choosing the first button leaves both Enabled_MailInput and
  // Enabled_NoMail at 0.
  EXPECT_EQ(folder.Ini(QStringLiteral("NextMemo"), QStringLiteral("Enabled_NoMail")), QStringLiteral("0"));
  EXPECT_EQ(folder.Ini(QStringLiteral("NextMemo"), QStringLiteral("Enabled_NoTel")), QStringLiteral("1"));
  EXPECT_TRUE(Environment->NextMemo.Enabled_MailError) << "not edited, kept";
}

TEST_F(OptionSmallConfigs, MobileIntervalIsShownAndStoredInWholeSeconds) {
  TOptionFolder folder(QStringLiteral("[MobileImport]\nMonitorInterval=3500\nSyncWindows=0\n"));
  folder.Dialogs.Push(TDialogAnswer::FormDriven([](QDialog& form) {
    auto& dlg = static_cast<TMobileImportConfigDlg&>(form);
    // 3500 ms is shown as 3 seconds, with the fraction cut off.
    EXPECT_EQ(dlg.SBoxInterval->Value(), 3);
    EXPECT_FALSE(dlg.CBoxShowReceiveStatus->isEnabled());
    return int(mrOk);
  }));
  EXPECT_TRUE(GetMobileImportConfigDlg()->Execute());
  // OK writes the displayed 3 seconds back as 3000 ms, so the extra half second is lost even
  // though nothing was edited.
  EXPECT_EQ(folder.Ini(QStringLiteral("MobileImport"), QStringLiteral("MonitorInterval")), QStringLiteral("3000"));
}

TEST_F(OptionSmallConfigs, PhoneBookKeepsDigitsOnlyAndIsWrittenOnOk) {
  TOptionFolder folder(QStringLiteral("[NumberDisplay]\nPhoneBook=Book.txt\nCheckModule=1\n"));
  folder.Dialogs.Push(TDialogAnswer::FormDriven([&](QDialog& form) {
    auto& dlg = static_cast<TNumberDisplayConfigDlg&>(form);
    EXPECT_EQ(dlg.GridPhoneBook->rowCount(), 0) << "no file yet";
    // The first entry mixes hyphens, parentheses and full-width digits; the marks are dropped and
    // the digits become half-width, giving 0312345678. The second contains no digit, so its number
    // is empty, but its row is added all the same.
    for (const char* entry : {"03-(1234)-５６７８", "なし"}) {
      folder.Dialogs.Push(TDialogAnswer::Input(QString::fromUtf8(entry)));
      dlg.ButtonAddTel->Click();
    }
    EXPECT_EQ(dlg.GridPhoneBook->item(0, 0)->text(), QStringLiteral("0312345678"));
    EXPECT_EQ(dlg.GridPhoneBook->item(1, 0)->text(), QString());
    dlg.GridPhoneBook->item(0, 1)->setText(QStringLiteral("山田"));
    dlg.CBoxCheckModule->setChecked(false);
    // The interval can only be edited while the module check is on, so clearing the box disables
    // it at once.
    EXPECT_FALSE(dlg.SBoxCheckInterval->isEnabled());
    return int(mrOk);
  }));
  EXPECT_TRUE(GetNumberDisplayConfigDlg()->Execute());
  // The book is a CP932 text with one number=name line per row, ended by CR LF. The row without
  // number or name is written too, as a bare "=".
  EXPECT_EQ(ReadBytes(folder.ProgramDir() + QStringLiteral("Book.txt")), ToCp932(QStringLiteral("0312345678=山田\r\n=\r\n")));
  EXPECT_EQ(folder.Ini(QStringLiteral("NumberDisplay"), QStringLiteral("CheckModule")), QStringLiteral("0"));
  // The next opening reads the book back.
  folder.Dialogs.Push(TDialogAnswer::FormDriven([](QDialog& form) {
    auto& dlg = static_cast<TNumberDisplayConfigDlg&>(form);
    // The bare "=" line is read back as a row of its own, so the book keeps both rows over a save
    // and a reload.
    EXPECT_EQ(dlg.GridPhoneBook->rowCount(), 2);
    EXPECT_EQ(dlg.GridPhoneBook->item(0, 1)->text(), QStringLiteral("山田"));
    return int(mrCancel);
  }));
  EXPECT_FALSE(GetNumberDisplayConfigDlg()->Execute());
}

}  // namespace
