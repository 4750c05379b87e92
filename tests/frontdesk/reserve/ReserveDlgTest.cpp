// The reservation dialog driven on the offscreen platform: the time shown and kept, the
// checks of OK in both book modes, and the warning for a staff member planned off.
#include "frontdesk/reserve/VesmarReserveDlg.h"

#include "ReserveTestFolder.h"

#include "core/model/VesmarSlipClasses.h"
#include "customers/data/VesmarCustomerDm.h"
#include "frontdesk/reserve/VesmarReserveDm.h"
#include "frontdesk/reservebook/VesmarReserveFm.h"
#include "frontdesk/staffplan/VesmarScheduleDm.h"
#include "slips/storage/VesmarSlipDm.h"
#include "platform/rtl/DateUtils.h"
#include "ui/controls/VesmarDialogs.h"

#include <QCoreApplication>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

namespace vesmar::test {
namespace {

const QString ReserveDlgIni =
    QStringLiteral("[Reserve]\nStartTime=9:00:00\nEndTime=21:00:00\nSpan=10\nTableType=%1\nSaveLastSlip=1\n");

class ReserveDlgTest : public ::testing::Test {
 protected:
  explicit ReserveDlgTest(int tableType = 0) : F(ReserveDlgIni.arg(tableType)) {
    // Groups and permissions another test loaded point at staff records that are gone.
    ReservePermissions->Clear();
    ReserveGroups->Clear();
    Cut = F.AddVisitType(1, QStringLiteral("カット"));
    Stylist = F.AddStaff(3, QStringLiteral("佐藤"), QStringLiteral("一郎"), Cut);
    auto p = TReservePermission::NewWithID(3, QString());
    p->Staff = Stylist;
    p->MaxCount = 1;
    ReservePermissions->Add(p.release());
    Dialogs.OnUnscripted = [](const QString& what) { ADD_FAILURE() << what.toStdString(); };
    delete GetReserveDlg();  // boxes for this test's visit types
  }
  ~ReserveDlgTest() override {
    delete GetReserveDlg();
    ReservePermissions->Clear();
    ReserveGroups->Clear();
  }
  // A reservation of a new customer for a cut with the stylist, 40 minutes.
  std::unique_ptr<TReserveItem> NewReserve(int h, int m) {
    auto r = TReserveItem::New();
    r->Date = EncodeDate(2026, 12, 20);
    r->SetTime(EncodeTime(h, m, 0, 0));
    r->Customer()->SetID(-1);
    r->Customer()->FamilyName = QStringLiteral("田中");
    TVesmarSlipVisitType* vt = FOUND(r->VisitTypes()->FindByID(1));
    vt->SetEnabled(true);
    vt->SetStaff(Stylist);
    vt->Minutes = 40;
    r->CalcMinutes();
    return r;
  }
  // A registered customer of the current shop.
  static std::unique_ptr<TCustomer> Registered(int id, const QString& family) {
    auto customer = TCustomer::New();
    customer->SetID(id);
    customer->Shop = CurrentShop;
    customer->FamilyName = family;
    return customer;
  }
  // A settled visit of the customer on 2026-11-20: the menus as lines, the cut with the
  // stylist; gives its number.
  int SavePreviousVisit(const TCustomer* customer, const QList<TVesmarMenuItem*>& menus) {
    auto previous = TVesmarSlip::New();
    previous->SetDate(EncodeDate(2026, 11, 20));
    previous->AssignCustomer(customer);
    for (TVesmarMenuItem* m : menus) previous->Techs()->AddMenu(m);
    FOUND(previous->VisitTypes()->FindByID(1))->SetEnabled(true);
    FOUND(previous->VisitTypes()->FindByID(1))->SetStaff(Stylist);
    const int slipID = GetDModuleSlip()->SaveSlip(previous.get(), false);
    EXPECT_GT(slipID, 0) << GetDModuleSlip()->LastSaveError.toStdString();
    return slipID;
  }
  // Runs the dialog; Drive clicks and gives the result.
  bool Run(TReserveItem* r, const std::function<int(TReserveDlg&)>& drive) {
    Dialogs.Push(TDialogAnswer::FormDriven([&](QDialog& form) { return drive(static_cast<TReserveDlg&>(form)); }));
    return GetReserveDlg()->Execute(r);
  }
  TReserveTestFolder F;
  TVisitType* Cut = nullptr;
  TStaff* Stylist = nullptr;
  TScriptedDialogs Dialogs;
};

TEST_F(ReserveDlgTest, TimeShownAndStoredOnTheCombos) {
  struct Row {
    const char* Name;
    int H, M;
    const char* HourText;
    const char* MinuteText;
    int WantH, WantM;
  };
  const Row rows[] = {
      {"10:07 to the next five minutes", 10, 7, "10時", "10分", 10, 10},
      {"before the first hour", 8, 30, "09時", "30分", 9, 30},
      {"after the last minute entry", 12, 58, "12時", "55分", 12, 55},
  };
  for (const Row& row : rows) {
    auto r = NewReserve(row.H, row.M);
    EXPECT_TRUE(Run(r.get(), [&](TReserveDlg& dlg) {
      EXPECT_EQ(dlg.ComboHour->currentText(), QString::fromUtf8(row.HourText)) << row.Name;
      EXPECT_EQ(dlg.ComboMinute->currentText(), QString::fromUtf8(row.MinuteText)) << row.Name;
      EXPECT_EQ(dlg.ComboHour->count(), 13) << "9 to 21";
      EXPECT_TRUE(dlg.PanelNew->isVisibleTo(&dlg));
      EXPECT_EQ(dlg.EditFamilyName->text(), QStringLiteral("田中"));
      EXPECT_EQ(dlg.SpinTotalMinutes->value(), 40);
      dlg.ButtonOK->Click();
      return dlg.ModalResult();
    })) << row.Name;
    EXPECT_EQ(MinuteOfDay(r->Time()), row.WantH * 60 + row.WantM) << row.Name;
    EXPECT_EQ(SecondOf(r->Time()), 0);
  }
}

TEST_F(ReserveDlgTest, ChecksOfOK) {
  struct Row {
    const char* Name;
    std::function<void(TReserveItem&, TReserveDlg&)> Change;
    const char* Message;  // nil: accepted
  };
  const Row rows[] = {
      {"registered without a number",
       [](TReserveItem&, TReserveDlg& dlg) {
         dlg.RadioRegistered->setChecked(true);
       },
       "顧客を指定してください"},
      {"new customer without a name",
       [](TReserveItem& r, TReserveDlg& dlg) {
         dlg.EditFamilyName->setText(QString());
         dlg.NewCustomerEditChange();
       },
       "名前を入力してください"},
      {"new customer with the kana only",
       [](TReserveItem&, TReserveDlg& dlg) {
         dlg.EditFamilyName->setText(QString());
         dlg.EditKanaFamilyName->setText(QStringLiteral("たなか"));
         dlg.NewCustomerEditChange();
       },
       nullptr},
      {"no minutes",
       [](TReserveItem&, TReserveDlg& dlg) {
         dlg.VisitTypeBoxes()[0].SpinMinutes->setValue(0);
       },
       "所要時間を指定してください"},
      {"a visit type without staff",
       [](TReserveItem&, TReserveDlg& dlg) {
         dlg.VisitTypeBoxes()[0].ComboStaff->setCurrentIndex(0);
         dlg.VisitTypeBoxChanged(0, 1);
       },
       "カット に担当者を指定してください\r\n"},
  };
  for (const Row& row : rows) {
    auto r = NewReserve(10, 0);
    const bool ok = Run(r.get(), [&](TReserveDlg& dlg) {
      row.Change(*r, dlg);
      if (row.Message) Dialogs.Push(TDialogAnswer::Message(mrOk));
      dlg.ButtonOK->Click();
      if (dlg.ModalResult() == mrOk) return static_cast<int>(mrOk);
      dlg.ButtonCancel->Click();
      return dlg.ModalResult();
    });
    EXPECT_EQ(ok, row.Message == nullptr) << row.Name;
    if (row.Message) {
      EXPECT_EQ(Dialogs.Last().Text, QString::fromUtf8(row.Message)) << row.Name;
    }
  }
}

TEST_F(ReserveDlgTest, WarnsOfAStaffMemberPlannedOff) {
  auto plan = TStaffSchedule::NewSchedule(Stylist, EncodeDate(2026, 12, 20));
  plan->SetShift(1);
  ASSERT_EQ(GetDModuleSchedule()->SaveSchedule(plan.get()), 0);
  auto r = NewReserve(10, 0);
  Dialogs.Push(TDialogAnswer::FormDriven([&](QDialog& form) {
    auto& dlg = static_cast<TReserveDlg&>(form);
    dlg.ButtonOK->Click();
    EXPECT_EQ(dlg.ModalResult(), mrNone) << "Cancel keeps the dialog open";
    dlg.ButtonOK->Click();
    return dlg.ModalResult();
  }));
  Dialogs.Push(TDialogAnswer::Message(mrCancel));
  Dialogs.Push(TDialogAnswer::Message(mrYes));
  EXPECT_TRUE(GetReserveDlg()->Execute(r.get()));
  const TDialogQuestion& warning = Dialogs.Log()[1];
  EXPECT_TRUE(warning.Text.startsWith(QStringLiteral("2026年12月20日(日) "))) << warning.Text.toStdString();
  EXPECT_TRUE(warning.Text.contains(QStringLiteral("佐藤 一郎は公休の予定です\r\n"))) << warning.Text.toStdString();
  EXPECT_TRUE(warning.Text.endsWith(QStringLiteral("\r\n\r\nこの予約を保存しますか？")));
}

TEST_F(ReserveDlgTest, TotalMinutesVisitAndUnknownCustomer) {
  auto r = NewReserve(10, 0);
  bool visit = false;
  Dialogs.Push(TDialogAnswer::FormDriven([&](QDialog& form) {
    auto& dlg = static_cast<TReserveDlg&>(form);
    EXPECT_FALSE(dlg.ButtonVisit->isHidden());
    // One visit type in the shop: the total is that visit type's minutes.
    dlg.SpinTotalMinutes->setValue(70);
    EXPECT_EQ(FOUND(r->VisitTypes()->FindByID(1))->Minutes, 70);
    EXPECT_EQ(dlg.VisitTypeBoxes()[0].SpinMinutes->value(), 70);
    // A number the shop does not hold is refused and changes nothing.
    dlg.RadioRegistered->click();
    dlg.EditCustomerID->setText(QStringLiteral("4711"));
    Dialogs.Push(TDialogAnswer::Message(mrOk));
    dlg.EditCustomerIDEnter();
    EXPECT_EQ(Dialogs.Last().Text, QStringLiteral("番号 4711 の顧客は登録されていません"));
    EXPECT_EQ(r->Customer()->FamilyName, QStringLiteral("田中"));
    dlg.ButtonVisit->Click();
    return dlg.ModalResult();
  }));
  EXPECT_TRUE(GetReserveDlg()->ExecuteWithVisit(r.get(), visit));
  EXPECT_TRUE(visit) << "closed by 来店 without the checks of OK";
  EXPECT_EQ(r->Minutes, 70);
}

// The number of a registered customer is looked up when it is left, by Tab as by Return,
// once per typed number.
TEST_F(ReserveDlgTest, ACustomerNumberIsLookedUpWhenItIsLeft) {
  auto stored = Registered(31, QStringLiteral("小林"));
  stored->FirstName = QStringLiteral("健");
  ASSERT_GT(GetDModuleCustomer()->SaveCustomer(stored.get(), false, true), 0);
  auto r = NewReserve(10, 0);
  EXPECT_FALSE(Run(r.get(), [&](TReserveDlg& dlg) {
    dlg.show();
    dlg.activateWindow();
    dlg.RadioRegistered->click();
    dlg.EditCustomerID->setFocus();
    QCoreApplication::processEvents();
    dlg.EditCustomerID->selectAll();
    QTest::keyClicks(dlg.EditCustomerID, QStringLiteral("31"));
    QTest::keyClick(dlg.EditCustomerID, Qt::Key_Tab);
    EXPECT_FALSE(dlg.EditCustomerID->hasFocus());
    EXPECT_EQ(r->Customer()->FamilyName, QStringLiteral("小林")) << "Tab looks the number up";
    // A number the shop does not hold: told once, by Return; left again unchanged: not again.
    dlg.EditCustomerID->setFocus();
    dlg.EditCustomerID->selectAll();
    QTest::keyClicks(dlg.EditCustomerID, QStringLiteral("4711"));
    Dialogs.Push(TDialogAnswer::Message(mrOk));
    QTest::keyClick(dlg.EditCustomerID, Qt::Key_Return);
    const int asked = Dialogs.Log().size();
    EXPECT_EQ(Dialogs.Last().Text, QStringLiteral("番号 4711 の顧客は登録されていません"));
    dlg.EditCustomerID->setFocus();
    QTest::keyClick(dlg.EditCustomerID, Qt::Key_Tab);
    EXPECT_EQ(Dialogs.Log().size(), asked);
    dlg.EditCustomerID->setFocus();
    QTest::keyClick(dlg.EditCustomerID, Qt::Key_Return);
    EXPECT_EQ(Dialogs.Log().size(), asked) << "Return again on the same number: not again";
    EXPECT_EQ(r->Customer()->FamilyName, QStringLiteral("小林"));
    return int(mrCancel);
  }));
}

// A registered customer's previous visit: shown, taken over by "<< 前回と同じ" (each menu
// once, the staff), and marked with the reservation when it is stored.
TEST_F(ReserveDlgTest, PreviousVisitTakenOverAndMarked) {
  TVesmarCategory* category = F.AddCategory(11, QStringLiteral("カット"), Cut);
  TVesmarMenuItem* cutMenu = F.AddMenu(101, QStringLiteral("カット"), category, 40);
  TVesmarMenuItem* shampoo = F.AddMenu(102, QStringLiteral("シャンプー"), category, 10);
  auto customer = Registered(25, QStringLiteral("山本"));
  const int slipID = SavePreviousVisit(customer.get(), {cutMenu, shampoo, cutMenu});
  ASSERT_GT(slipID, 0);

  auto r = TReserveItem::New();
  r->Date = EncodeDate(2026, 12, 20);
  r->SetTime(EncodeTime(11, 0, 0, 0));
  r->AssignCustomer(customer.get());
  FOUND(r->VisitTypes()->FindByID(1))->SetEnabled(true);
  EXPECT_TRUE(Run(r.get(), [&](TReserveDlg& dlg) {
    EXPECT_EQ(dlg.TreeLastVisit->topLevelItemCount(), 1);
    EXPECT_TRUE(dlg.ButtonLastVisit->isEnabled());
    EXPECT_EQ(dlg.TreeLastVisit->topLevelItem(0)->child(1)->text(0), QStringLiteral("佐藤 一郎"));
    dlg.ButtonLastVisit->Click();
    EXPECT_EQ(dlg.GridMenu->rowCount(), 3) << "two menus and the empty row";
    EXPECT_EQ(dlg.SpinTotalMinutes->value(), 50);
    dlg.ButtonOK->Click();
    return dlg.ModalResult();
  }));
  ASSERT_EQ(r->Menus()->Count(), 2) << "each menu of the previous visit once";
  EXPECT_EQ(FOUND(r->VisitTypes()->FindByID(1))->Staff, Stylist);
  EXPECT_EQ(FOUND(r->VisitTypes()->FindByID(1))->Tag, 1);
  EXPECT_EQ(static_cast<int>(FOUND(r->VisitTypes()->FindByID(1))->Data), slipID);

  ASSERT_EQ(GetDModuleReserve()->SaveReserve(r.get()), 1);
  EXPECT_EQ(F.Value(QStringLiteral("SELECT ReserveID FROM Slip_V WHERE SlipID = ?"), {slipID}).toInt(), 1);
  EXPECT_DOUBLE_EQ(F.Value(QStringLiteral("SELECT NextDate FROM Slip WHERE SlipID = ?"), {slipID}).toDouble(),
                   EncodeDate(2026, 12, 20));
  EXPECT_EQ(F.Value(QStringLiteral("SELECT SourceSlipID FROM Reserved WHERE ReservedID = 1")).toInt(), slipID);
}

// A registered customer's reading, name and telephone number show whole (the boxes were one
// character wide), and the date speaks Japanese.
TEST_F(ReserveDlgTest, RegisteredCustomerShowsWholeAndTheDateInJapanese) {
  auto customer = Registered(25, QStringLiteral("佐々木"));
  customer->FirstName = QStringLiteral("美智子");
  customer->KanaFamilyName = QStringLiteral("ささき");
  customer->KanaFirstName = QStringLiteral("みちこ");
  customer->Address()->Tel1 = QStringLiteral("090-1234-5678");
  auto r = NewReserve(10, 0);
  r->AssignCustomer(customer.get());
  r->Date = EncodeDate(2026, 12, 16);
  EXPECT_FALSE(Run(r.get(), [&](TReserveDlg& dlg) {
    dlg.show();
    QCoreApplication::processEvents();
    for (QLabel* label : {dlg.LabelName, dlg.LabelKana, dlg.LabelTel}) {
      EXPECT_FALSE(label->text().isEmpty());
      EXPECT_GE(label->width(), label->fontMetrics().horizontalAdvance(label->text())) << label->text().toStdString();
    }
    EXPECT_EQ(dlg.DatePicker->text(), QStringLiteral("2026年12月16日 水曜日"));
    EXPECT_GE(dlg.DatePicker->width(), dlg.DatePicker->sizeHint().width());
    dlg.hide();
    return int(mrCancel);
  }));
}

// In a shop of one visit type a total with nothing reserved yet goes into that visit type.
TEST_F(ReserveDlgTest, TotalOfAShopOfOneVisitTypeGoesIntoIt) {
  auto r = TReserveItem::New();
  ASSERT_EQ(r->VisitTypes()->Count(), 1);
  r->ClearVisitTypes();
  r->Minutes = 75;
  r->PutMinutesIntoVisitTypes();
  EXPECT_EQ(r->VisitTypes()->GetItem(0)->Minutes, 75);
}

// In a shop of two visit types the total typed for the one reserved goes into it: the
// reservation stores it, opens again with it and the visit made from it keeps it; a row
// stored before (the total alone) opens with its total too.
TEST_F(ReserveDlgTest, TypedTotalIsKeptWhenTheReservationOpensAgain) {
  F.AddVisitType(2, QStringLiteral("カラー"));
  delete GetReserveDlg();
  auto r = NewReserve(10, 0);
  r->Date = Date();
  FOUND(r->VisitTypes()->FindByID(1))->Minutes = 0;
  r->CalcMinutes();
  EXPECT_TRUE(Run(r.get(), [&](TReserveDlg& dlg) {
    dlg.SpinTotalMinutes->setValue(60);
    dlg.ButtonOK->Click();
    return dlg.ModalResult();
  }));
  EXPECT_EQ(r->Minutes, 60);
  EXPECT_EQ(FOUND(r->VisitTypes()->FindByID(1))->Minutes, 60);
  const int id = GetDModuleReserve()->SaveReserve(r.get());
  ASSERT_GT(id, 0);
  EXPECT_EQ(F.Value(QStringLiteral("SELECT Minutes FROM Resev_V WHERE ReservedID = ?"), {id}).toInt(), 60);

  auto again = TReserveItem::New();
  ASSERT_TRUE(GetDModuleReserve()->LoadReserve(1, id, again.get()));
  int shown = -1;
  Run(again.get(), [&](TReserveDlg& dlg) {
    shown = dlg.SpinTotalMinutes->value();
    return int(mrCancel);
  });
  EXPECT_EQ(shown, 60);

  // A row of the total alone (its visit type with 0 minutes), as older rows are.
  F.Session().ExecSql(QStringLiteral("UPDATE Resev_V SET Minutes = 0 WHERE ReservedID = ?"), {id});
  auto older = TReserveItem::New();
  ASSERT_TRUE(GetDModuleReserve()->LoadReserve(1, id, older.get()));
  EXPECT_EQ(FOUND(older->VisitTypes()->FindByID(1))->Minutes, 60);
  EXPECT_EQ(older->CalcMinutes(), 60);

  // The visit: an in-shop slip of the reservation, marked as reserved with its number, and
  // the reservation stored as visited keeps its 60 minutes.
  {
    TDModuleNew creator(Environment->DatabaseDir, [](const QString&) {}, {7, 1});
    for (const char* table : {"_Slip.db", "_Slip_R.db", "_Slip_V.db", "_Slip_T.db", "_Slip_I.db", "_Slip_C.db",
                              "_Slip_Ap.db", "_Slip_W.db", "_Slip_TD.db", "_Slip_Ms.db"})
      creator.CreateTableIfMissing(QString::fromLatin1(table));
    TDModuleUpgrade upgrade(Environment->DatabaseDir, [](const QString&) {}, {1, 0});
    upgrade.RunAllUpgradeSteps();
  }
  const int slipID = SaveVisitSlipOfReserve(older.get(), false);
  ASSERT_GT(slipID, 0);
  auto slip = TVesmarSlip::New();
  ASSERT_TRUE(GetDModuleSlip()->LoadSlip(1, slipID, slip.get(), true));
  EXPECT_TRUE(slip->IsReserved);
  EXPECT_EQ(slip->ReserveID, id);
  older->Status = 1;
  ASSERT_EQ(GetDModuleReserve()->SaveReserve(older.get()), id);
  EXPECT_EQ(F.Value(QStringLiteral("SELECT Minutes FROM Reserved WHERE ReservedID = ?"), {id}).toInt(), 60);
}

// "<< 前回と同じ" on a new reservation (nothing reserved yet) takes the visit types of the
// previous visits with their menus and staff.
TEST_F(ReserveDlgTest, PreviousVisitOnANewReservationReservesItsVisitTypes) {
  TVesmarCategory* category = F.AddCategory(11, QStringLiteral("カット"), Cut);
  TVesmarMenuItem* cutMenu = F.AddMenu(101, QStringLiteral("カット"), category, 40);
  auto customer = Registered(26, QStringLiteral("中村"));
  ASSERT_GT(SavePreviousVisit(customer.get(), {cutMenu}), 0);
  auto r = TReserveItem::New();
  r->Date = EncodeDate(2026, 12, 20);
  r->AssignCustomer(customer.get());
  EXPECT_FALSE(Run(r.get(), [&](TReserveDlg& dlg) {
    dlg.ButtonLastVisit->Click();
    return int(mrCancel);
  }));
  EXPECT_TRUE(FOUND(r->VisitTypes()->FindByID(1))->GetEnabled());
  EXPECT_EQ(FOUND(r->VisitTypes()->FindByID(1))->Staff, Stylist);
  EXPECT_EQ(r->Menus()->Count(), 1);
  EXPECT_EQ(r->Minutes, 40);
}

class ReserveDlgGroupTest : public ReserveDlgTest {
 protected:
  ReserveDlgGroupTest() : ReserveDlgTest(1) {}
};

TEST_F(ReserveDlgGroupTest, GroupBookChecksAndNomination) {
  auto group = TReserveGroup::NewWithID(1, QStringLiteral("Aチーム"));
  group->Staffs()->Add(Stylist);
  ReserveGroups->Add(group.release());
  auto r = NewReserve(10, 0);
  r->ClearVisitTypes();
  r->CalcMinutes();
  // Without a group it asks for one; with a group it takes 0 minutes and no staff.
  EXPECT_TRUE(Run(r.get(), [&](TReserveDlg& dlg) {
    EXPECT_TRUE(dlg.PanelGroup->isVisibleTo(&dlg));
    EXPECT_FALSE(dlg.ScrollVisitTypes->isVisibleTo(&dlg));
    dlg.ComboGroup->setCurrentIndex(-1);
    dlg.ComboGroupChange();
    Dialogs.Push(TDialogAnswer::Message(mrOk));
    dlg.ButtonOK->Click();
    EXPECT_EQ(Dialogs.Last().Text, QStringLiteral("グループ名を指定してください"));
    dlg.ComboGroup->setCurrentIndex(0);
    dlg.ComboGroupChange();
    EXPECT_EQ(dlg.ComboGroupStaff->count(), 2);
    dlg.ComboGroupStaff->setCurrentIndex(1);
    dlg.ComboGroupStaffChange();
    EXPECT_TRUE(dlg.CheckGroupNamed->isEnabled());
    dlg.CheckGroupNamed->setChecked(true);
    dlg.CheckGroupNamedClick();
    dlg.ButtonOK->Click();
    return dlg.ModalResult();
  }));
  EXPECT_EQ(r->Staff, Stylist);
  EXPECT_EQ(r->NamedStaff, Stylist);
  TVesmarSlipVisitType* vt = r->VisitTypes()->FindByID(1);
  ASSERT_NE(vt, nullptr);
  EXPECT_TRUE(vt->GetEnabled()) << "the nominated staff member's visit type after closing";
  EXPECT_EQ(vt->Staff, Stylist);
  EXPECT_EQ(vt->NamedStaff, Stylist);
}

}  // namespace
}  // namespace vesmar::test
