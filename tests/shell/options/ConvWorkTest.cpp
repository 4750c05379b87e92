// The conversion of work records to menu staff: the work records through the conversion
// table, the main staff of slips without work records, the log, only this shop's rows, a
// second run giving the same rows, and an error leaving the menu staff as it was.

#include "shell/options/ConvWorkDlg.h"

#include "OptionFolder.h"
#include "core/model/CustomerClasses.h"
#include "core/model/CustomerMasters.h"
#include "core/model/MenuClasses.h"
#include "core/model/ShopClasses.h"
#include "core/model/WorkClasses.h"
#include "platform/rtl/Cp932.h"
#include "platform/rtl/DateUtils.h"

#include <QDateEdit>
#include <QDir>
#include <QLabel>
#include <QRegularExpression>

#include <tuple>

#include <gtest/gtest.h>

using namespace vesmar::test;

namespace {

void ConvWorkEmptyMasters() {
  if (ShopCustomer) ShopCustomer->Shop = nullptr;
  CurrentShop = nullptr;
  ShopList->Clear();
  ClearStaffRegistrations();  // refers to the staff records
  AllStaffList->Clear();
  WorkList->Clear();
  ClearMenuMasterLists();
  ClearCustomerMasterLists();
}

// Shop 1 (this PC) and shop 2 in one data folder, May 2024:
//   works 1 カット作業 (position 0: menu 1), 2 カラー作業 (position 1: menus 9, 2; 9 unknown),
//   3 パーマ作業 (position 0: menu 3, on no slip);
//   slip 101 with menus 1 and 2 and the three works, a stale menu-staff row;
//   slip 102 with menu 1 and no works, visit type 1 served by staff 12;
//   slip 103 of June with a menu-staff row outside the period;
//   shop 2: slip 101 with its own menu-staff row, work records for its slip 102.
class ConvWorkFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ConvWorkEmptyMasters();
    TVesmarClock::SetFixedNow(EncodeDateTime(2024, 6, 20, 18, 30, 0, 0));
    Folder = std::make_unique<TOptionFolder>();
    InitShopCustomer();
    TDModuleNew creator(Environment->DatabaseDir, [](const QString&) {}, {7, 1});
    for (const char* table : {"Slip_T.db", "Slip_I.db", "Slip_V.db", "Slip_W.db", "Slip_Ms.db"})
      creator.CreateTableIfMissing(QString::fromLatin1(table));

    TShop* shop = TShop::NewWithID(1, QStringLiteral("本店")).release();
    ShopList->AddItem(shop, false);
    CurrentShop = shop;
    ShopCustomer->Shop = shop;
    for (auto [id, family, first] : {std::tuple{11, "山田", "花子"}, std::tuple{12, "佐藤", "次郎"}}) {
      TStaff* staff = TStaff::NewWithID(id, QString()).release();
      staff->FamilyName = QString::fromUtf8(family);
      staff->FirstName = QString::fromUtf8(first);
      AllStaffList->AddItem(staff, false);
    }
    TVisitType* visit = TVisitType::NewWithID(1, QStringLiteral("カット")).release();
    VisitTypeList->AddItem(visit, false);
    ShopVisitTypeList->AddItem(visit, false);
    TVesmarCategory* category = TVesmarCategory::NewWithVisitType(visit).release();
    category->SetID(1);
    TechCategoryList->AddItem(category, false);
    for (auto [id, caption] : {std::pair{1, "カット"}, std::pair{2, "カラー"}, std::pair{3, "パーマ"}}) {
      TVesmarMenuItem* menu = TVesmarMenuItem::NewWithKind(0).release();
      menu->SetID(id);
      menu->SetCaption(QString::fromUtf8(caption));
      menu->SetCategory(category);
      AllTechMenuList->AddItem(menu, false);
      TechMenuList->AddItem(menu, false);
    }
    for (auto [id, caption] : {std::pair{1, "カット作業"}, std::pair{2, "カラー作業"}, std::pair{3, "パーマ作業"}})
      WorkList->AddItem(TVesmarWork::NewWithID(id, QString::fromUtf8(caption)).release(), false);

    TDbSession& db = Folder->Session();
    db.ExecNative(QStringLiteral("CREATE TABLE \"__work2menu\" (WorkID INTEGER, Caption CHAR(40), StaffNo SMALLINT, "
                                 "Menus CHAR(100))"));
    db.ExecNative(QStringLiteral("INSERT INTO \"__work2menu\" VALUES (1, 'カット作業', 0, '1'), "
                                 "(2, 'カラー作業', 1, '9,x,-2,2'), (3, 'パーマ作業', 0, '3')"));
    const double may10 = EncodeDate(2024, 5, 10), may11 = EncodeDate(2024, 5, 11), june2 = EncodeDate(2024, 6, 2);
    db.ExecNative(QStringLiteral("INSERT INTO Slip (ShopID, SlipID, Date) VALUES (1, 101, ?), (1, 102, ?), (1, 103, ?), "
                                 "(2, 101, ?), (2, 102, ?)"),
                  {may10, may11, june2, may10, may11});
    db.ExecNative(QStringLiteral("INSERT INTO Slip_T (ShopID, SlipID, No, TechID, Price) VALUES (1, 101, 0, 1, 3000), "
                                 "(1, 101, 1, 2, 5000), (1, 102, 0, 1, 3000), (1, 103, 0, 1, 3000), (2, 101, 0, 1, 3000), "
                                 "(2, 102, 0, 1, 3000)"));
    db.ExecNative(QStringLiteral("INSERT INTO Slip_W (ShopID, SlipID, WorkID, StaffID, Date) VALUES (1, 101, 1, 11, ?), "
                                 "(1, 101, 2, 12, ?), (1, 101, 3, 11, ?), (2, 101, 1, 12, ?), (2, 102, 1, 12, ?)"),
                  {may10, may10, may10, may10, may11});
    db.ExecNative(QStringLiteral("INSERT INTO Slip_V (ShopID, SlipID, VisitTypeID, StaffID) VALUES (1, 102, 1, 12)"));
    db.ExecNative(QStringLiteral("INSERT INTO Slip_Ms (ShopID, SlipID, ItemType, No, StaffNo, MenuID, StaffID, Date) "
                                 "VALUES (1, 101, 0, 0, 2, 1, 12, ?), (1, 103, 0, 0, 0, 1, 11, ?), "
                                 "(2, 101, 0, 0, 0, 1, 11, ?)"),
                  {may10, june2, may10});
    Dlg = GetConvWorkDlg();
    Dlg->DBoxStart->setDate(QDate(2024, 5, 1));
    Dlg->DBoxEnd->setDate(QDate(2024, 5, 31));
  }
  void TearDown() override {
    FreeConvWorkDlg();
    Folder.reset();
    ConvWorkEmptyMasters();
    TVesmarClock::ClearFixedNow();
  }
  // Every menu-staff row as "shop/slip/line/position:menu=staff", in key order.
  QStringList MenuStaffs() const {
    QStringList rows;
    for (const auto& r : Folder->Session().SelectRows(QStringLiteral(
             "SELECT ShopID, SlipID, No, StaffNo, MenuID, StaffID FROM Slip_Ms ORDER BY ShopID, SlipID, No, StaffNo")))
      rows << QStringLiteral("%1/%2/%3/%4:%5=%6").arg(r[0].toInt()).arg(r[1].toInt()).arg(r[2].toInt()).arg(r[3].toInt())
                  .arg(r[4].toInt()).arg(r[5].toInt());
    return rows;
  }
  void Run() {
    Folder->Dialogs.Push(TDialogAnswer::Message(mrOk));
    Dlg->ButtonExecute->Click();
  }

  std::unique_ptr<TOptionFolder> Folder;
  TConvWorkDlg* Dlg = nullptr;
};

TEST_F(ConvWorkFixture, FillsTheMenuStaffOfThisShopAndLogsWhatItDid) {
  Run();
  EXPECT_EQ(Folder->Dialogs.Last().Text, QStringLiteral("完了しました"));
  EXPECT_EQ(MenuStaffs(), (QStringList{
                              "1/101/0/0:1=11",  // カット作業 -> menu 1 at position 0; the stale row is gone
                              "1/101/1/1:2=12",  // カラー作業 -> menu 2 (9 unknown) at position 1
                              "1/102/0/0:1=12",  // no works: the visit type's staff
                              "1/103/0/0:1=11",  // outside the period
                              "2/101/0/0:1=11",  // the other shop's rows untouched
                          }));
  const QStringList expectedLog{QStringLiteral("[101]Menu not Found : パーマ作業(山田 花子)"),
                                QStringLiteral("[102]MainStaff Insert :カット=佐藤 次郎")};
  ASSERT_EQ(Dlg->Log.Count(), 2);
  EXPECT_EQ(Dlg->Log[0], expectedLog[0]);
  EXPECT_EQ(Dlg->Log[1], expectedLog[1]);
  EXPECT_EQ(Dlg->LastLogFileName, Environment->ProgramDir + QStringLiteral("ConvWorkLog_20240620_183000.txt"));
  EXPECT_EQ(FromCp932(ReadBytes(Dlg->LastLogFileName)).split(QRegularExpression(QStringLiteral("\r?\n")),
                                                            Qt::SkipEmptyParts),
            expectedLog);
  EXPECT_TRUE(Dlg->LabelInfo->text().startsWith(QStringLiteral("2024/05/10～1件の伝票 "))) << Dlg->LabelInfo->text().toStdString();

  // A second run over the same period gives the same rows and the same log.
  const QStringList first = MenuStaffs();
  Run();
  EXPECT_EQ(MenuStaffs(), first);
  ASSERT_EQ(Dlg->Log.Count(), 2);
  EXPECT_EQ(Dlg->Log[0], expectedLog[0]);
}

TEST_F(ConvWorkFixture, APeriodWithoutWorkRecordsStillGivesTheMainStaff) {
  Dlg->DBoxStart->setDate(QDate(2024, 5, 11));
  Dlg->DBoxEnd->setDate(QDate(2024, 5, 11));
  Run();
  EXPECT_TRUE(Dlg->LabelInfo->text().startsWith(QStringLiteral("～0件の伝票 "))) << Dlg->LabelInfo->text().toStdString();
  EXPECT_EQ(MenuStaffs(), (QStringList{"1/101/0/2:1=12", "1/102/0/0:1=12", "1/103/0/0:1=11", "2/101/0/0:1=11"}));
}

TEST_F(ConvWorkFixture, AnErrorLeavesTheMenuStaffAsItWas) {
  const QStringList before = MenuStaffs();
  // The rows of slip 102 cannot be written: the period's rows were already deleted by then.
  Folder->Session().ExecNative(QStringLiteral("CREATE TRIGGER conv_work_test BEFORE INSERT ON Slip_Ms "
                                              "WHEN NEW.SlipID = 102 BEGIN SELECT RAISE(ABORT, 'disk full'); END"));
  Folder->Dialogs.Push(TDialogAnswer::Message(mrOk));
  Dlg->ButtonExecute->Click();
  EXPECT_EQ(Folder->Dialogs.Last().Type, TMsgDlgType::mtError);
  EXPECT_FALSE(Folder->Dialogs.Last().Text.contains(QStringLiteral("disk full")));
  EXPECT_EQ(MenuStaffs(), before);
  EXPECT_TRUE(QDir(Environment->ProgramDir).entryList({QStringLiteral("ConvWorkLog_*")}).isEmpty());

  // Without the conversion table nothing is touched either, and the staff are told why.
  Folder->Session().ExecNative(QStringLiteral("DROP TRIGGER conv_work_test"));
  Folder->Session().ExecNative(QStringLiteral("DROP TABLE \"__work2menu\""));
  Folder->Session().SchemaChanged();
  Folder->Dialogs.Push(TDialogAnswer::Message(mrOk));
  Dlg->ButtonExecute->Click();
  EXPECT_TRUE(Folder->Dialogs.Last().Text.contains(QStringLiteral("__work2menu.db"))) << Folder->Dialogs.Last().Text.toStdString();
  EXPECT_EQ(MenuStaffs(), before);
}

}  // namespace
