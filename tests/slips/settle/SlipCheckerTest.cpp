// The slip checker: its findings by case and what the dialog lets the user do.
#include "SettleMasters.h"

#include "slips/settle/SlipChecker.h"
#include "ui/controls/VesmarDialogs.h"

#include <QPushButton>
#include <QTreeWidget>

namespace vesmar::test {
namespace {

// Checks what the slip checker finds on a slip and what its dialog then lets the user do. The
// tests take a slip that passes, spoil it in a known way, hand it to the dialog through Slip and
// call CheckSlip, and only then read CheckList or the controls. Execute joins the check and the
// dialog into one answer: may this slip be saved.
class SlipCheckerFixture : public ::testing::Test {
 protected:
  SlipCheckerFixture() : Masters(Folder) {}
  TSlipStorageFolder Folder;
  // Must stay below Folder: members are built in declaration order and the masters are added
  // through Folder. On teardown Masters goes first and empties the staff lists.
  SettleMasters Masters;
  // Noon (0.5 of a day) of the date FindingsByCase calls today, so its rows for today and
  // yesterday hold on whatever day the tests run.
  FixedClock Clock{EncodeDate(2024, 6, 12) + 0.5};
};

struct SlipCheckerRow {
  const char* Name;
  // Applied to a fresh slip that passes on its own, so the finding of a row comes from this
  // change.
  std::function<void(TVesmarSlip&, SettleMasters&)> Change;
  // 0 means no finding at all. Levels 1 and 2 can still be saved from the dialog, 3 cannot.
  int WantLevel;
  QString WantCaption;  // of the finding with the highest level
  QString WantMessage;
};

TEST_F(SlipCheckerFixture, FindingsByCase) {
  const TDateTime today = EncodeDate(2024, 6, 12);
  const SlipCheckerRow rows[] = {
      {"complete slip of today", [](TVesmarSlip&, SettleMasters&) {}, 0, QString(), QString()},
      {"no customer", [](TVesmarSlip& s, SettleMasters&) { s.SetCustomer(nullptr); }, 3, U("顧客"),
       U("未入力です")},
      {"date in the future", [today](TVesmarSlip& s, SettleMasters&) { s.SetDate(today + 1); }, 2, U("日付"),
       U("日付を確認してください")},
      {"date before 1985-10-16", [](TVesmarSlip& s, SettleMasters&) { s.SetDate(EncodeDate(1985, 10, 15)); },
       2, U("日付"), U("日付を確認してください")},
      {"waiting slip of yesterday",
       [today](TVesmarSlip& s, SettleMasters&) {
         s.SetDate(today - 1);
         // Status 1 is what makes the slip a waiting one. The row after this one shows that the
         // status alone, on a slip of today, is no finding.
         s.SetStatus(1);
       },
       3, U("日付"), U("日付が今日の日付ではありません")},
      {"waiting slip of today", [](TVesmarSlip& s, SettleMasters&) { s.SetStatus(1); }, 0, QString(),
       QString()},
      {"line of an unticked visit type",
       [](TVesmarSlip& s, SettleMasters& m) { s.Techs()->AddMenu(m.ColorMenu); }, 3, U("カラー"),
       U("「カラー」にチェックを入れてください")},
      {"staff no longer in the shop",
       [](TVesmarSlip& s, SettleMasters& m) { s.VisitTypes()->GetItem(0)->SetStaff(m.Jiro); }, 1,
       U("佐藤 次郎"), U("この担当者は現在店にいません")},
      {"ticked visit type without staff",
       [](TVesmarSlip& s, SettleMasters&) { s.VisitTypes()->GetItem(0)->SetStaff(nullptr); }, 3, U("カット"),
       U("担当者を選択してください")},
      {"ticked visit type without customer type",
       [](TVesmarSlip& s, SettleMasters&) { s.VisitTypes()->GetItem(0)->CustomerType = nullptr; }, 3,
       U("カット"), U("種別を選択してください")},
      {"shop customer with a prepaid line",
       [](TVesmarSlip& s, SettleMasters& m) {
         s.AssignCustomer(ShopCustomer);
         s.Techs()->AddMenu(m.Dose);
       },
       3, U("プリペイド"), U("店顧客でプリペイドの使用はできません")},
  };
  TSlipCheckerDlg* dlg = SlipCheckerDlg();
  for (const SlipCheckerRow& row : rows) {
    auto slip = Masters.NewSlip(Folder, today);
    row.Change(*slip, Masters);
    // The dialog gets a bare pointer while the slip lives for this round only, so Slip is set
    // again before every check.
    dlg->Slip = slip.get();
    const bool passes = dlg->CheckSlip();
    const TSlipCheckList* list = dlg->CheckList();
    // Even a mere information fails the check: the row with the departed staff member has level 1
    // and expects false here.
    EXPECT_EQ(passes, row.WantLevel == 0) << row.Name;
    // A wrong level ends the whole table, since the search below looks for a finding of exactly
    // this level.
    ASSERT_EQ(list->GetMaxLevel(), row.WantLevel) << row.Name;
    if (row.WantLevel == 0) continue;
    bool found = false;
    for (int i = 0; i < list->Count(); ++i) {
      const TSlipCheckItem* item = list->GetItem(i);
      // Level, caption and message must match on the same item; the position in the list does not
      // matter.
      if (item->Level == row.WantLevel && item->Caption == row.WantCaption &&
          item->Message == row.WantMessage)
        found = true;
    }
    EXPECT_TRUE(found) << row.Name;
    // Has to follow CheckSlip, because the button and the list are compared with the findings of
    // that check.
    dlg->ShowFindings();
    // The date rows (level 2) expect the button enabled, the row without a customer (level 3)
    // expects it disabled.
    EXPECT_EQ(dlg->ButtonOK->isEnabled(), row.WantLevel < 3) << row.Name;
    EXPECT_EQ(dlg->ListView1->topLevelItemCount(), list->Count()) << row.Name;
  }
}

TEST_F(SlipCheckerFixture, OneErrorPerLineOfAnUntickedVisitType) {
  auto slip = Masters.NewSlip(Folder, Date());
  TVesmarMenuItem* bleach = Folder.AddMenu(104, U("ブリーチ"), "4000", 0);
  // Shares category 12 with the colour menu, so both lines belong to カラー, which NewSlip leaves
  // unticked.
  bleach->SetCategory(Masters.ColorMenu->Category());
  slip->Techs()->AddMenu(Masters.ColorMenu);
  slip->Techs()->AddMenu(bleach);
  slip->Items()->AddMenu(Masters.Goods);  // goods without a visit type are not checked
  TSlipCheckerDlg* dlg = SlipCheckerDlg();
  dlg->Slip = slip.get();
  dlg->CheckSlip();
  // Two findings, one per line and not one per visit type: the cut line of NewSlip is of a ticked
  // type and adds none. The assertion also guards GetItem(1) below.
  ASSERT_EQ(dlg->CheckList()->Count(), 2);
  EXPECT_EQ(dlg->CheckList()->GetItem(0)->Caption, U("カラー"));
  EXPECT_EQ(dlg->CheckList()->GetItem(1)->Caption, U("ブリーチ"));
}

// One slip goes through all three stages and keeps its earlier changes, so the order of the stages
// matters: no finding, then level 1, then level 3 on top of it.
TEST_F(SlipCheckerFixture, WhatTheDialogLetsThrough) {
  TScriptedDialogs dialogs;
  TSlipCheckerDlg* dlg = SlipCheckerDlg();
  // Passing slip: nothing shown.
  auto slip = Masters.NewSlip(Folder, Date());
  EXPECT_TRUE(dlg->Execute(slip.get()));
  EXPECT_EQ(dialogs.Log().size(), 0);

  // Information only: shown, OK saves, Cancel goes back.
  slip->VisitTypes()->GetItem(0)->SetStaff(Masters.Jiro);
  bool okEnabled = false;
  QString header;
  // The callback runs while the form is open, so it reads the button and the header as the user
  // would see them, then closes the form with OK.
  dialogs.Push(TDialogAnswer::FormDriven([&](QDialog&) {
    okEnabled = dlg->ButtonOK->isEnabled();
    header = dlg->LabelHeader->text();
    return int(mrOk);
  }));
  EXPECT_TRUE(dlg->Execute(slip.get()));
  // The text names the button that saves as the button reads.
  EXPECT_TRUE(header.contains(U("「") + dlg->ButtonOK->text() + U("」ボタンを押して"))) << header.toStdString();
  EXPECT_TRUE(okEnabled);
  EXPECT_EQ(dialogs.Last().Text, F("TSlipCheckerDlg"));
  dialogs.Push(TDialogAnswer::Form(mrCancel));
  EXPECT_FALSE(dlg->Execute(slip.get()));

  // An error cannot be saved from the dialog, whatever closes it.
  slip->SetCustomer(nullptr);
  dialogs.Push(TDialogAnswer::FormDriven([&](QDialog&) {
    okEnabled = dlg->ButtonOK->isEnabled();
    // Answers OK although the button is disabled, to show that Execute goes by the findings and
    // not only by how the form was closed.
    return int(mrOk);
  }));
  EXPECT_FALSE(dlg->Execute(slip.get()));
  EXPECT_FALSE(okEnabled);
  EXPECT_TRUE(dlg->LabelHeader->text().startsWith(U("入力が必要な項目")));
}

}  // namespace
}  // namespace vesmar::test
