// Saving, loading and deleting whole slips on a real data folder.
#include "SlipStorageFolder.h"

#include "core/model/CustomerMasters.h"
#include "core/model/WorkClasses.h"
#include "core/settings/VesmarEnvironments.h"
#include "core/settings/EnvironmentStartup.h"
#include "core/support/SharedLockFile.h"
#include "core/support/StoreChanges.h"
#include "customers/data/DModuleLastVisit.h"
#include "customers/data/VesmarCustomerDm.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/Cp932.h"
#include "platform/rtl/TextLiterals.h"
#include "slips/storage/VesmarSlipDm.h"
#include "slips/utils/VesmarSlipUtils.h"
#include "core/model/VesmarTechStaffs.h"
#include "ui/controls/VesmarDialogs.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <set>
#include <thread>

namespace vesmar::test {
namespace {

// Masters: shop 1 selling courses, two visit types, staff 3, 4 and 6, a cut in category 11
// (large category 1, visit type 1), a ten-use course (102) for the dose menu 103, goods 201,
// a work, a claim kind and a technique-detail category with a memo phrase.
struct SlipSaveMasters {
  explicit SlipSaveMasters(TSlipStorageFolder& f) {
    Shop = f.AddShop(1, U("銀座店"));
    Shop->EnabledPrepaid = true;
    f.AddCustomerType(1, U("新規"));
    Repeat = f.AddCustomerType(2, U("再来"));
    Hanako = f.AddStaff(3, U("山田"), U("花子"));
    Jiro = f.AddStaff(4, U("佐藤"), U("次郎"));
    Saburo = f.AddStaff(6, U("鈴木"), U("三郎"));
    Cut = f.AddVisitType(1, U("カット"));
    f.AddVisitType(2, U("カラー"));
    auto large = TVesmarLargeCategory::NewWithID(1, U("カット"));
    TechLargeCategoryList->AddItem(large.get(), false);
    auto category = TVesmarCategory::NewWithID(11, U("カット"));
    category->LargeCategory = large.release();
    category->VisitType = Cut;
    Category = category.get();
    TechCategoryList->AddItem(category.release(), false);
    CutMenu = f.AddMenu(101, U("カット"), "5000", 0);
    CutMenu->SetCategory(Category);
    Course = f.AddMenu(102, U("10回券"), "30000", 0);
    Dose = f.AddMenu(103, U("トリートメント"), "3000", 0);
    Course->PrepaidItemType = 1;
    Course->PrepaidMax = 10;
    Course->PrepaidDose = Dose;
    Course->PrepaidDoseID = 103;
    Dose->PrepaidItemType = 2;
    Shampoo = f.AddMenu(201, U("シャンプー剤"), "2000", 1);
    WorkList->AddItem(TVesmarWork::NewWithID(5, U("シャンプー")).release(), false);
    ClaimList->AddItem(TVesmarClaimItem::NewWithID(8, U("仕上がり")).release(), false);
    TechMemoList->AddItem(TNumberedObject::NewWithID(2, U("根元から")).release(), false);
    TechDetailMaster->AddCategory(TVesmarTechDetailCategory::NewWithID(11, U("カット")).release());
    InitDistributionList(3);
    FOUND(FOUND(DistributionList->FindByID(2))->Rates()->FindByID(1))->Rate = 0.6;
    FOUND(FOUND(DistributionList->FindByID(2))->Rates()->FindByID(2))->Rate = 0.4;
  }
  ~SlipSaveMasters() { InitDistributionList(0); }

  // A full slip of customer 25 (stored in Customer.db unless told it is there) dated the
  // given day.
  std::unique_ptr<TVesmarSlip> NewSlip(TSlipStorageFolder& f, TDateTime date, bool storeCustomer = true) const {
    if (storeCustomer)
      f.Session().ExecNative(F("INSERT OR IGNORE INTO Customer (ShopID, CustomerID, FamilyName, FirstName) "
                               "VALUES (1, 25, ?, ?)"),
                             {U("鈴木"), U("一郎")});
    auto slip = TVesmarSlip::New();
    slip->Shop = Shop;
    auto customer = TCustomer::New();
    customer->SetID(25);
    customer->Shop = Shop;
    customer->FamilyName = U("鈴木");
    customer->FirstName = U("一郎");
    slip->SetCustomer(std::move(customer));
    slip->SetDate(date);
    slip->InTime = date + 10.0 / 24;
    slip->OutTime = date + 11.5 / 24;
    slip->Memo = U("次回はカラー");
    TVesmarSlipVisitType* cut = slip->VisitTypes()->GetItem(0);
    cut->SetEnabled(true);
    cut->CustomerType = Repeat;
    cut->SetStaff(Hanako);
    TVesmarSlipVisitType* color = slip->VisitTypes()->GetItem(1);
    color->IsClaim = true;
    auto claim = TVesmarClaimItem::NewWithID(8, U("仕上がり"));
    claim->Memo = U("毛先が重い");
    color->Claims()->AddItem(claim.release(), false);
    TVesmarSlipItem* line = slip->Techs()->GetItem(slip->Techs()->AddMenu(CutMenu));
    line->Off = Currency(500);
    line->Staffs[0] = Hanako;
    line->Staffs[2] = Saburo;
    slip->Items()->GetItem(slip->Items()->AddMenu(Shampoo))->Count = 2;
    slip->Approaches()->AddMenuItem(CutMenu);
    slip->Approaches()->AddMenuItem(Shampoo)->Staff = Jiro;
    slip->Works()->GetItem(0)->Staff = Jiro;
    TVesmarTechDetailCategory* detail = slip->TechDetail()->AddCategory(TVesmarTechDetailCategory::NewWithID(11, U("カット")).release());
    detail->AddMemo(TechMemoList->GetItem(0))->Staff = Hanako;
    slip->SlipStaff = Jiro;
    slip->Generation = UnknownGeneration;  // a slip always has an age band; none is "不明"
    slip->ReceivedMoney = Currency(20000);
    slip->SetCashSales(slip->GetSales(3));
    return slip;
  }

  TShop* Shop = nullptr;
  TCustomerType* Repeat = nullptr;
  TStaff *Hanako = nullptr, *Jiro = nullptr, *Saburo = nullptr;
  TVisitType* Cut = nullptr;
  TVesmarCategory* Category = nullptr;
  TVesmarMenuItem *CutMenu = nullptr, *Course = nullptr, *Dose = nullptr, *Shampoo = nullptr;
};

const QString SlipSaveIni = F("[Slip]\r\nEnabledUpdateLog=1\r\nItemSalesToDistributedSales=1\r\n"
                              "[StaffDistribution]\r\nEnabled=1\r\nMaxStaffCount=3\r\n");

class SlipSaveLoadTest : public ::testing::Test {
 protected:
  SlipSaveLoadTest() : Folder(SlipSaveIni), Masters(Folder) {}
  QVariant Value(const QString& sql, const QVariantList& params = {}) const { return Folder.Value(sql, params); }
  int Count(const QString& table, int slipID) const {
    return Value(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE ShopID = 1 AND SlipID = ?").arg(table), {slipID}).toInt();
  }

  TSlipStorageFolder Folder;
  SlipSaveMasters Masters;
  TScriptedDialogs Dialogs;
};

TEST_F(SlipSaveLoadTest, FullSlipRoundTripAndNumbering) {
  auto slip = Masters.NewSlip(Folder, EncodeDate(2018, 5, 10));
  TDModuleSlip* dm = GetDModuleSlip();
  const TDateTime dayBefore = Date();
  ASSERT_EQ(dm->SaveSlip(slip.get(), false), 1) << dm->LastSaveError.toStdString();
  const TDateTime dayAfter = Date();
  EXPECT_EQ(slip->Status(), 3);
  // The day of the save, which the data exchange sends by.
  const double lastUpdate = Value(F("SELECT LastUpdate FROM Slip_R WHERE SlipID = 1")).toDouble();
  EXPECT_TRUE(lastUpdate == dayBefore || lastUpdate == dayAfter) << lastUpdate;
  EXPECT_EQ(slip->UpdateCount, 0);

  // Stored columns of every part.
  EXPECT_EQ(Value(F("SELECT CustomerID || '/' || CustomerKey || '/' || Memo FROM Slip WHERE SlipID = 1")).toString(),
            U("25/1-25/次回はカラー"));
  EXPECT_EQ(Value(F("SELECT LargeTechCategory_01 FROM Slip_R WHERE SlipID = 1")).toInt(), 1);
  EXPECT_EQ(Value(F("SELECT ItemCount FROM Slip_R WHERE SlipID = 1")).toInt(), 1);  // one goods line
  EXPECT_EQ(Value(F("SELECT TechCount FROM Slip_V WHERE SlipID = 1 AND VisitTypeID = 1")).toInt(), 1);
  EXPECT_EQ(Count(F("Slip_V"), 1), 1);  // the claim visit type is not enabled
  EXPECT_EQ(Value(F("SELECT VisitTypeID || '/' || StaffID FROM Slip_T WHERE SlipID = 1")).toString(), F("1/3"));
  EXPECT_EQ(Value(F("SELECT \"Count\" || '/' || TotalPrice FROM Slip_I WHERE SlipID = 1")).toString(), F("2/4000"));
  EXPECT_EQ(Value(F("SELECT Memo FROM Slip_C WHERE SlipID = 1")).toString(), U("毛先が重い"));
  EXPECT_EQ(Count(F("Slip_Ap"), 1), 1);  // the approach without staff writes no row
  EXPECT_EQ(Count(F("Slip_W"), 1), 1);
  EXPECT_EQ(Value(F("SELECT \"Option\" || '/' || ToolID FROM Slip_TD WHERE SlipID = 1")).toString(), F("3/2"));
  // Staff in slots 0 and 2 are positions 1 and 2 of two: 0.6 and 0.4 of the net 4,500.
  const auto shares = Folder.Session().SelectRows(
      F("SELECT StaffNo, StaffCount, Rate, StaffSales FROM Slip_Ms WHERE SlipID = 1 ORDER BY StaffNo"));
  ASSERT_EQ(shares.size(), 2u);
  EXPECT_EQ(shares[1][0].toInt(), 2);
  EXPECT_EQ(shares[1][1].toInt(), 2);
  EXPECT_DOUBLE_EQ(shares[0][2].toDouble(), 0.6);
  EXPECT_DOUBLE_EQ(shares[0][3].toDouble() + shares[1][3].toDouble(), 4500.0);
  EXPECT_DOUBLE_EQ(shares[1][3].toDouble(), 1800.0);

  // Loaded back, the dump is the same.
  auto loaded = TVesmarSlip::New();
  ASSERT_TRUE(dm->LoadSlip(1, 1, loaded.get(), false));
  EXPECT_EQ(GetSlipDumpText(loaded.get()).toStdString(), GetSlipDumpText(slip.get()).toStdString());
  ASSERT_EQ(loaded->Techs()->Count(), 1);
  EXPECT_EQ(loaded->Techs()->GetItem(0)->Staffs[2], Masters.Saburo);
  EXPECT_EQ(loaded->VisitTypes()->GetItem(1)->Claims()->Count(), 0);  // not enabled: no claim flag read
  EXPECT_EQ(FOUND(loaded->TechDetail()->FindCategoryByID(11))->Memos()->Count(), 1);

  // A re-save rewrites every row and raises the update count; the next new slip is 2.
  ASSERT_EQ(dm->SaveSlip(loaded.get(), false), 1);
  EXPECT_EQ(loaded->UpdateCount, 1);
  EXPECT_EQ(Count(F("Slip_T"), 1), 1);
  auto second = Masters.NewSlip(Folder, EncodeDate(2018, 5, 11));
  EXPECT_EQ(dm->SaveSlip(second.get(), false), 2);

  // In-shop numbers lie within 1 to 300 above the highest.
  for (int highest : {0, 1000}) {
    if (highest) Folder.Session().ExecNative(F("UPDATE _Slip SET SlipID = 1000 WHERE ShopID = 1"));
    auto inShop = Masters.NewSlip(Folder, Date());
    const int id = dm->SaveSlip(inShop.get(), true);
    EXPECT_GE(id, highest + 1);
    EXPECT_LE(id, highest + 300);
    EXPECT_EQ(inShop->Status(), 0);
  }
  EXPECT_EQ(Dialogs.Log().size(), 0);
}

TEST_F(SlipSaveLoadTest, AFailedWriterRollsBackAndKeepsNumberAndCount) {
  TDModuleSlip* dm = GetDModuleSlip();
  auto slip = Masters.NewSlip(Folder, EncodeDate(2018, 5, 10));
  ASSERT_EQ(dm->SaveSlip(slip.get(), false), 1);
  slip->Memo = U("変更");
  slip->Techs()->Clear();
  dm->OnSaveRowsWritten = [](TVesmarSlip*, bool) { throw EDatabaseError(F("disk full")); };
  EXPECT_EQ(dm->SaveSlip(slip.get(), false), -1);
  EXPECT_EQ(dm->LastSaveError, F("disk full"));
  EXPECT_EQ(Dialogs.Log().size(), 0) << "the module shows nothing; its caller shows the notice";
  EXPECT_EQ(dm->Notice.Kind, TStoreNotice::Failed);
  EXPECT_EQ(dm->Notice.Text, U("伝票を保存できませんでした。伝票は保存前の状態のままです。もう一度保存してください。"));
  EXPECT_EQ(slip->ID(), 1);
  EXPECT_EQ(slip->UpdateCount, 0);
  EXPECT_EQ(Value(F("SELECT Memo FROM Slip WHERE SlipID = 1")).toString(), U("次回はカラー"));
  EXPECT_EQ(Count(F("Slip_T"), 1), 1);
  EXPECT_EQ(Value(F("SELECT COUNT(*) FROM Slip_Log WHERE Status = 2")).toInt(), 0);  // nothing logged

  // A new slip whose save fails stays unnumbered.
  auto fresh = Masters.NewSlip(Folder, EncodeDate(2018, 5, 12));
  EXPECT_EQ(dm->SaveSlip(fresh.get(), false), -1);
  EXPECT_EQ(fresh->ID(), -1);
  EXPECT_EQ(fresh->Status(), 0);
  EXPECT_EQ(Value(F("SELECT COUNT(*) FROM Slip")).toInt(), 1);
  dm->OnSaveRowsWritten = nullptr;
  EXPECT_EQ(dm->SaveSlip(fresh.get(), false), 2);
  EXPECT_TRUE(dm->Notice.Empty()) << "a stored save has nothing to tell";
}

// The change-log row is part of the save's transaction: a save that cannot commit (another
// PC holds a read open past the time-out) leaves neither the slip's new rows nor its row,
// and the check list still compares with the text that is stored.
TEST_F(SlipSaveLoadTest, ASaveAndItsChangeLogRowRollBackTogether) {
  TDModuleSlip* dm = GetDModuleSlip();
  auto slip = Masters.NewSlip(Folder, EncodeDate(2018, 5, 10));
  ASSERT_EQ(dm->SaveSlip(slip.get(), false), 1);
  EXPECT_EQ(
      Value(F("SELECT Status || '/' || \"No\" FROM Slip_Log WHERE ShopID = 1 AND SlipID = 1")).toString(),
      F("0/1"));
  const QString stored = GetSlipDumpText(slip.get());

  slip->Memo = U("変更");
  {
    TDbSession reader(Folder.DataFolder());
    reader.ExecNative(F("BEGIN"));
    reader.SelectValue(F("SELECT COUNT(*) FROM Slip"));
    Folder.Session().SetBusyTimeout(200);
    EXPECT_EQ(dm->SaveSlip(slip.get(), false), -1);
    Folder.Session().SetBusyTimeout(TDbSession::DefaultBusyTimeoutMs);
    reader.ExecNative(F("ROLLBACK"));
  }
  EXPECT_EQ(Value(F("SELECT Memo FROM Slip WHERE SlipID = 1")).toString(), U("次回はカラー"));
  EXPECT_EQ(Value(F("SELECT COUNT(*) FROM Slip_Log WHERE ShopID = 1 AND SlipID = 1")).toInt(), 1);

  ASSERT_EQ(dm->SaveSlip(slip.get(), false), 1);
  const auto rows =
      Folder.Session().SelectRows(F("SELECT \"No\", Status, Source FROM Slip_Log WHERE ShopID = 1 AND "
                                    "SlipID = 1 ORDER BY \"No\""));
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[1][0].toInt(), 2);
  EXPECT_EQ(rows[1][1].toInt(), 2);
  EXPECT_EQ(rows[1][2].toString(), stored);  // the text before the change, not the failed save's
}

// A damaged database: once the check of the open has found the damage, the save is refused
// before anything is written and the staff get its cause once, with what to do (restore the
// backup), never "save again".
TEST_F(SlipSaveLoadTest, ADamagedDatabaseIsToldAsTheCauseOnce) {
  TDModuleSlip* dm = GetDModuleSlip();
  auto slip = Masters.NewSlip(Folder, EncodeDate(2018, 5, 10));
  ASSERT_EQ(dm->SaveSlip(slip.get(), false), 1);
  auto next = Masters.NewSlip(Folder, EncodeDate(2018, 5, 11));
  {
    // Pages of a table of their own, in the middle of the file; the save never reads them.
    TDbTransaction tx(Folder.Session());
    Folder.Session().ExecNative(F("CREATE TABLE Filler (ID INTEGER PRIMARY KEY, Caption TEXT)"));
    for (int i = 0; i < 20000; ++i)
      Folder.Session().ExecNative(F("INSERT INTO Filler VALUES (?, ?)"), {i, QString(60, QChar(u'a' + i % 26))});
    tx.Commit();
  }
  TDbSession::ReleaseThreadSessions();
  ResetDataModules();
  TDbSession::ForgetCheckedFiles();
  const QString db = QDir(Folder.DataFolder()).filePath(QLatin1String(TDbSession::DatabaseFileName));
  // A check still reading the intact file would pass it: it ends before the damage.
  TDbSession::WaitForBackgroundCheck(db);
  {
    QFile f(db);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    f.seek(f.size() * 3 / 4 / 4096 * 4096);
    f.write(QByteArray(32 * 1024, '\x5A'));
  }
  const QByteArray before = ReadBytes(db);
  dm = GetDModuleSlip();
  TDbSession::StartDamageCheckInBackground(Folder.DataFolder());
  TDbSession::WaitForBackgroundCheck(db);
  EXPECT_EQ(dm->SaveSlip(next.get(), false), -1);
  EXPECT_TRUE(dm->Notice.Damage);
  // The caller shows the notice.
  Dialogs.Push(TDialogAnswer::Message(mrOk));
  ShowStoreNotice(dm->Notice);
  ASSERT_EQ(Dialogs.Log().size(), 1);
  EXPECT_EQ(Dialogs.Log().front().Type, TMsgDlgType::mtError);
  const QString shown = Dialogs.Log().front().Text;
  EXPECT_TRUE(shown.contains(U("保存できませんでした"))) << shown.toStdString();
  EXPECT_TRUE(shown.contains(U("壊れています"))) << shown.toStdString();
  EXPECT_TRUE(shown.contains(U("バックアップからデータを戻してください"))) << shown.toStdString();
  EXPECT_FALSE(shown.contains(U("もう一度保存"))) << shown.toStdString();
  EXPECT_FALSE(shown.contains(F("malformed"))) << shown.toStdString();
  EXPECT_TRUE(dm->LastSaveError.contains(U("壊れています"))) << dm->LastSaveError.toStdString();
  // The message told the damage: the answer to a background check's finding of it says
  // nothing more.
  EXPECT_FALSE(TDbSession::TakeDamageToTell(db));
  EXPECT_EQ(next->ID(), -1);
  TDbSession::ReleaseThreadSessions();
  EXPECT_TRUE(ReadBytes(db) == before) << "the damaged database was written";
}

TEST_F(SlipSaveLoadTest, MemosHiddenBySettledSaveAndShownAgainAfterDeletion) {
  Folder.Session().ExecNative(F("INSERT INTO Customer_Next (ShopID, CustomerID, InputShopID, \"No\", Visible, "
                                "MethodOnNextTime, Caption) VALUES (1, 25, 1, 1, 1, 1, ?)"),
                              {U("前髪を短めに")});
  TDModuleSlip* dm = GetDModuleSlip();
  auto slip = Masters.NewSlip(Folder, EncodeDate(2018, 5, 10));
  ASSERT_TRUE(GetDModuleCustomer()->LoadCustomer(1, 25, slip->Customer()));
  ASSERT_EQ(dm->SaveSlip(slip.get(), false), 1);
  EXPECT_EQ(Value(F("SELECT Visible || '/' || NextSlipID FROM Customer_Next")).toString(), F("0/1"));
  Folder.Session().ExecNative(F("INSERT INTO Cust_Pt (ShopID, CustomerID, \"No\", NippouID, StaffID) VALUES (1, 25, 1, 1, 1)"));

  // A deletion inside a save keeps points and logs nothing; a user deletion logs "削除".
  auto loaded = TVesmarSlip::New();
  ASSERT_TRUE(dm->LoadSlip(1, 1, loaded.get(), false));
  ASSERT_TRUE(dm->SaveSlip(loaded.get(), false) > 0);
  EXPECT_EQ(Value(F("SELECT COUNT(*) FROM Slip_Log WHERE Status = 3")).toInt(), 0);
  ASSERT_TRUE(dm->DeleteSlip(loaded.get(), false, false));
  EXPECT_EQ(Value(F("SELECT Visible || '/' || NextSlipID FROM Customer_Next")).toString(), F("1/0"));
  EXPECT_EQ(Value(F("SELECT COUNT(*) FROM Cust_Pt")).toInt(), 0);
  EXPECT_EQ(Value(F("SELECT COUNT(*) FROM Slip_Log WHERE Status = 3 AND Source = Dest")).toInt(), 1);
  for (const char* table : {"Slip", "Slip_R", "Slip_V", "Slip_T", "Slip_I", "Slip_C", "Slip_Ap", "Slip_W",
                            "Slip_TD", "Slip_Ms"})
    EXPECT_EQ(Count(F(table), 1), 0) << table;
}

TEST_F(SlipSaveLoadTest, CourseSoldAndUsedOnOneSlipAndKeptOnResave) {
  TDModuleSlip* dm = GetDModuleSlip();
  auto slip = Masters.NewSlip(Folder, EncodeDate(2018, 5, 10));
  slip->Techs()->AddMenu(Masters.Course);
  slip->Techs()->AddMenu(Masters.Dose);
  ASSERT_EQ(dm->SaveSlip(slip.get(), false), 1);
  EXPECT_EQ(Value(F("SELECT PrepaidID || '/' || MaxValue || '/' || UsedValue || '/' || Status || '/' || "
                    "(LastUsed = ?) FROM Customer_Prepaid"),
                  {EncodeDate(2018, 5, 10)})
                .toString(),
            F("1/10/1/0/1"));
  EXPECT_EQ(Value(F("SELECT PrepaidID || '/' || PrepaidNo FROM Slip_T WHERE TechID = 103")).toString(), F("1/2"));
  EXPECT_TRUE(Value(F("SELECT PrepaidID IS NULL AND PrepaidNo IS NULL FROM Slip_T WHERE TechID = 101")).toBool());

  // The shop stops selling courses; a re-save keeps the course as sold.
  Masters.Shop->EnabledPrepaid = false;
  Masters.Course->PrepaidMax = 5;
  auto loaded = TVesmarSlip::New();
  ASSERT_TRUE(dm->LoadSlip(1, 1, loaded.get(), false));
  ASSERT_EQ(dm->SaveSlip(loaded.get(), false), 1);
  EXPECT_EQ(Value(F("SELECT COUNT(*) || '/' || MAX(MaxValue) || '/' || MAX(UsedValue) FROM Customer_Prepaid")).toString(),
            F("1/10/1"));

  // A second slip uses the course; deleting it gives the use back.
  auto user = Masters.NewSlip(Folder, EncodeDate(2018, 6, 1));
  user->Techs()->GetItem(user->Techs()->AddMenu(Masters.Dose))->PrepaidRefID = 1;
  Folder.Session().ExecNative(F("UPDATE Customer_Prepaid SET MaxValue = 2"));  // used up on its maximum
  ASSERT_EQ(dm->SaveSlip(user.get(), false), 2);
  EXPECT_EQ(Value(F("SELECT UsedValue || '/' || Status || '/' || (LastUsed = ?) FROM Customer_Prepaid"),
                  {EncodeDate(2018, 6, 1)})
                .toString(),
            F("2/1/1"));  // the later use is the last
  ASSERT_TRUE(dm->DeleteSlip(user.get(), true, false));
  EXPECT_EQ(Value(F("SELECT UsedValue || '/' || Status FROM Customer_Prepaid")).toString(), F("1/0"));

  // A course no other slip names (bought before the data was taken over) gets its use back too.
  for (const char* sql : {"CREATE TEMP TABLE OldCourse AS SELECT * FROM Customer_Prepaid",
                          "UPDATE OldCourse SET PrepaidID = 7, SlipID = 99, UsedValue = 0",
                          "INSERT INTO Customer_Prepaid SELECT * FROM OldCourse"})
    Folder.Session().ExecNative(F(sql));
  auto old = Masters.NewSlip(Folder, EncodeDate(2018, 7, 1));
  old->Techs()->GetItem(old->Techs()->AddMenu(Masters.Dose))->PrepaidRefID = 7;
  ASSERT_GT(dm->SaveSlip(old.get(), false), 0);
  EXPECT_EQ(Value(F("SELECT UsedValue FROM Customer_Prepaid WHERE PrepaidID = 7")).toInt(), 1);
  ASSERT_TRUE(dm->DeleteSlip(old.get(), true, false));
  EXPECT_EQ(Value(F("SELECT UsedValue FROM Customer_Prepaid WHERE PrepaidID = 7")).toInt(), 0);

  // A course sold now takes the number after the shop's highest; another shop's courses
  // have numbers of their own.
  Folder.Session().ExecNative(F("UPDATE OldCourse SET ShopID = 2, PrepaidID = 20"));
  Folder.Session().ExecNative(F("INSERT INTO Customer_Prepaid SELECT * FROM OldCourse"));
  Masters.Shop->EnabledPrepaid = true;
  auto another = Masters.NewSlip(Folder, EncodeDate(2018, 8, 1));
  another->Techs()->AddMenu(Masters.Course);
  ASSERT_GT(dm->SaveSlip(another.get(), false), 0);
  EXPECT_EQ(Value(F("SELECT MAX(PrepaidID) FROM Customer_Prepaid WHERE ShopID = 1")).toInt(), 8);
}

// Technique lines and approaches carry their category's visit type; a line takes its visit
// type's staff only while the slip has that visit type on.
TEST_F(SlipSaveLoadTest, LinesAndApproachesCarryTheirCategorysVisitType) {
  auto colour = TVesmarCategory::NewWithID(12, U("カラー"));
  colour->LargeCategory = Masters.Category->LargeCategory;
  colour->VisitType = FOUND(VisitTypeList->FindByID(2));
  TVesmarMenuItem* dye = Folder.AddMenu(104, U("カラー"), "6000", 0);
  dye->SetCategory(colour.get());
  TechCategoryList->AddItem(colour.release(), false);
  auto slip = Masters.NewSlip(Folder, EncodeDate(2018, 5, 10));
  slip->VisitTypes()->GetItem(1)->SetStaff(Masters.Jiro);  // colour stays off (a claim only)
  slip->Techs()->AddMenu(dye);
  FOUND(slip->Approaches()->FindByMenuItem(Masters.CutMenu))->Staff = Masters.Saburo;
  ASSERT_EQ(GetDModuleSlip()->SaveSlip(slip.get(), false), 1);
  EXPECT_EQ(Value(F("SELECT VisitTypeID || '/' || IFNULL(StaffID, '-') FROM Slip_T WHERE TechID = ?"), {104}).toString(),
            F("2/-"));
  EXPECT_EQ(Value(F("SELECT VisitTypeID || '/' || StaffID FROM Slip_T WHERE TechID = 101")).toString(), F("1/3"));
  EXPECT_EQ(Value(F("SELECT ItemType || '/' || VisitTypeID || '/' || CategoryID || '/' || StaffID FROM Slip_Ap "
                    "WHERE MenuID = 101")).toString(),
            F("0/1/11/6"));
}

TEST_F(SlipSaveLoadTest, GoodsCourseCountsItsUsesOnGoodsLines) {
  Masters.Shampoo->PrepaidItemType = 2;
  auto goodsCourse = Folder.AddMenu(202, U("シャンプー5本券"), "8000", 1);
  goodsCourse->PrepaidItemType = 1;
  goodsCourse->PrepaidMax = 5;
  goodsCourse->PrepaidDose = Masters.Shampoo;
  TDModuleSlip* dm = GetDModuleSlip();
  auto slip = Masters.NewSlip(Folder, EncodeDate(2018, 5, 10));  // holds two shampoos
  slip->Items()->Insert(0, TVesmarSlipItem::NewFromMenu(goodsCourse).release());
  ASSERT_EQ(dm->SaveSlip(slip.get(), false), 1);
  EXPECT_EQ(Value(F("SELECT ItemType || '/' || UsedValue FROM Customer_Prepaid")).toString(), F("1/2"));
  // The selling goods row keeps its course number, so a re-save finds it again.
  auto loaded = TVesmarSlip::New();
  ASSERT_TRUE(dm->LoadSlip(1, 1, loaded.get(), false));
  ASSERT_EQ(dm->SaveSlip(loaded.get(), false), 1);
  EXPECT_EQ(Value(F("SELECT COUNT(*) FROM Customer_Prepaid")).toInt(), 1);
}

// The header's dates and staff: the next visit only when after the slip's day, the customer's
// last visit only when set (a value above 30), the previous visit's staff as the last staff.
// The staff shares of each line: one row per filled staff slot, techniques as kind 0 and
// goods as kind 1, nothing else.
TEST_F(SlipSaveLoadTest, MenuStaffRowsPerLineAndSlot) {
  auto slip = Masters.NewSlip(Folder, EncodeDate(2018, 5, 10));
  slip->Items()->GetItem(0)->Staffs[0] = Masters.Jiro;
  const int id = GetDModuleSlip()->SaveSlip(slip.get(), false);
  ASSERT_GT(id, 0);
  QStringList rows;
  for (const auto& r : Folder.Session().SelectRows(
           F("SELECT ItemType, \"No\", StaffNo, StaffID, StaffCount FROM Slip_MS WHERE SlipID = ? "
             "ORDER BY ItemType, \"No\", StaffNo"),
           {id}))
    rows << F("%1/%2/%3/%4/%5").arg(r[0].toInt()).arg(r[1].toInt()).arg(r[2].toInt()).arg(r[3].toInt()).arg(r[4].toInt());
  EXPECT_EQ(rows, QStringList({F("0/0/0/3/2"), F("0/0/2/6/2"), F("1/0/0/4/1")}));
}

// A slip numbered 0 has never been stored: it takes the shop's next number.
TEST_F(SlipSaveLoadTest, ASlipNumberedZeroIsStoredAsANewSlip) {
  TDModuleSlip* dm = GetDModuleSlip();
  auto first = Masters.NewSlip(Folder, EncodeDate(2018, 5, 10));
  const int id = dm->SaveSlip(first.get(), false);
  ASSERT_GT(id, 0);
  auto slip = Masters.NewSlip(Folder, EncodeDate(2018, 5, 10));
  slip->SetID(0);
  EXPECT_EQ(dm->SaveSlip(slip.get(), false), id + 1);
  EXPECT_EQ(Value(F("SELECT COUNT(*) FROM Slip WHERE SlipID = 0"), {}).toInt(), 0);
}

// A new slip takes the shop's highest number plus one. Rows that older data left under that
// number in any of the slip's tables (or a next-visit note pointing at it) are cleared before
// the new slip's rows go in, one table at a time; a number with nothing under it is saved the
// same way.
TEST_F(SlipSaveLoadTest, ANewNumberClearsWhatOlderDataLeftUnderIt) {
  TDModuleSlip* dm = GetDModuleSlip();
  auto first = Masters.NewSlip(Folder, EncodeDate(2018, 5, 10));
  const int id = dm->SaveSlip(first.get(), false);
  ASSERT_EQ(id, 1);
  const char* const tables[] = {"Slip_R", "Slip_V", "Slip_T", "Slip_I", "Slip_C",
                                "Slip_Ap", "Slip_W", "Slip_TD", "Slip_Ms"};
  std::map<QString, int> own;
  for (const char* table : tables) own[F(table)] = Count(F(table), id);
  int next = id;
  for (const char* left : tables) {
    ++next;
    Folder.Session().ExecNative(QStringLiteral("INSERT INTO %1 (ShopID, SlipID) VALUES (1, ?)").arg(F(left)), {next});
    auto slip = Masters.NewSlip(Folder, EncodeDate(2018, 5, 11));
    ASSERT_EQ(dm->SaveSlip(slip.get(), false), next) << left << ": " << dm->LastSaveError.toStdString();
    for (const char* table : tables) EXPECT_EQ(Count(F(table), next), own[F(table)]) << left << " left, " << table;
  }
  // Another customer's note that points at the next number is shown again and unlinked.
  ++next;
  Folder.Session().ExecNative(F("INSERT INTO Customer_Next (ShopID, CustomerID, InputShopID, \"No\", Visible, "
                                "MethodOnNextTime, Caption, NextSlipShopID, NextSlipID) VALUES (1, 30, 1, 1, 0, 1, ?, 1, ?)"),
                              {U("カラーの相談"), next});
  auto slip = Masters.NewSlip(Folder, EncodeDate(2018, 5, 12));
  ASSERT_EQ(dm->SaveSlip(slip.get(), false), next);
  EXPECT_EQ(Value(F("SELECT Visible || '/' || NextSlipShopID || '/' || NextSlipID FROM Customer_Next "
                    "WHERE CustomerID = 30")).toString(),
            F("1/0/0"));
  // A number with nothing under it.
  auto clean = Masters.NewSlip(Folder, EncodeDate(2018, 5, 13));
  ASSERT_EQ(dm->SaveSlip(clean.get(), false), next + 1);
  for (const char* table : tables) EXPECT_EQ(Count(F(table), next + 1), own[F(table)]) << table;
}

TEST_F(SlipSaveLoadTest, HeaderNextAndLastDatesAndLastStaff) {
  struct Row {
    const char* Name;
    TDateTime Next, Last;
    bool WantNext, WantLast;
    double At = 0;  // the slip's time of day
  };
  const TDateTime day = EncodeDate(2018, 5, 10);
  const Row rows[] = {
      {"next day, last date 31", day + 1, 31, true, true},
      {"next day at midnight, the slip at 18:00", day + 1, 31, true, true, 0.75},
      {"same day at a later hour, last date 30", day + 0.9, 30, false, false},
      {"the day before, no last date", day - 1, 0, false, false},
      {"no next date", 0, day - 40, false, true},
  };
  TDModuleSlip* dm = GetDModuleSlip();
  for (const Row& row : rows) {
    auto slip = Masters.NewSlip(Folder, day + row.At);
    slip->VisitTypes()->GetItem(0)->NextDate = row.Next;
    slip->Customer()->LastDate = row.Last;
    const int id = dm->SaveSlip(slip.get(), false);
    ASSERT_GT(id, 0) << row.Name;
    EXPECT_EQ(Value(F("SELECT NextDate IS NOT NULL FROM Slip WHERE SlipID = ?"), {id}).toBool(), row.WantNext)
        << row.Name;
    EXPECT_EQ(Value(F("SELECT NextDate IS NOT NULL FROM Slip_V WHERE SlipID = ? AND VisitTypeID = 1"), {id}).toBool(),
              row.WantNext)
        << row.Name;
    if (row.WantNext) {
      EXPECT_TRUE(Value(F("SELECT NextDate = ? FROM Slip WHERE SlipID = ?"), {row.Next, id}).toBool()) << row.Name;
    }
    EXPECT_EQ(Value(F("SELECT LastDate IS NOT NULL FROM Slip WHERE SlipID = ?"), {id}).toBool(), row.WantLast)
        << row.Name;
    if (row.WantLast) {
      EXPECT_TRUE(Value(F("SELECT LastDate = ? FROM Slip WHERE SlipID = ?"), {row.Last, id}).toBool()) << row.Name;
    }
    EXPECT_DOUBLE_EQ(slip->Customer()->LastDate, day + row.At) << row.Name;  // the copy takes the slip's date
  }

  // The previous visit's staff become the last staff; nominated staff go to their own columns.
  auto previous = Masters.NewSlip(Folder, day - 30);
  previous->VisitTypes()->GetItem(0)->SetStaff(Masters.Jiro);
  previous->VisitTypes()->GetItem(0)->SetNominatedStaff(Masters.Saburo);
  auto slip = Masters.NewSlip(Folder, day);
  slip->VisitTypes()->GetItem(0)->SetNominatedStaff(Masters.Jiro);
  slip->VisitTypes()->GetItem(0)->PreviousVisit = previous->VisitTypes()->GetItem(0);
  const int id = dm->SaveSlip(slip.get(), false);
  ASSERT_GT(id, 0);
  EXPECT_EQ(Value(F("SELECT StaffID || '/' || NamedStaffID || '/' || LastStaffID || '/' || LastNamedStaffID "
                    "FROM Slip WHERE SlipID = ?"),
                  {id})
                .toString(),
            F("3/4/4/6"));
  // The visit-type row names the previous visit only when that slip is stored (has a number).
  const auto lastOfVisit = [&] {
    return Value(F("SELECT IFNULL(LastStaffID, '') || '/' || (LastDate IS NOT NULL) FROM Slip_V WHERE SlipID = ? AND "
                   "VisitTypeID = 1"),
                 {id})
        .toString();
  };
  auto earlier = Masters.NewSlip(Folder, day - 20);
  earlier->VisitTypes()->GetItem(0)->SetStaff(Masters.Saburo);
  earlier->SetID(0);
  TVesmarSlip* earlierSlip = earlier.get();
  slip->VisitTypes()->GetItem(0)->SetPreviousSlip(std::move(earlier));
  ASSERT_EQ(dm->SaveSlip(slip.get(), false), id);
  EXPECT_EQ(lastOfVisit(), F("/0"));
  earlierSlip->SetID(1);
  ASSERT_EQ(dm->SaveSlip(slip.get(), false), id);
  EXPECT_EQ(lastOfVisit(), F("6/1"));

  // Without an enabled visit type no staff and no next date are written.
  auto bare = Masters.NewSlip(Folder, day);
  bare->VisitTypes()->GetItem(0)->SetEnabled(false);
  bare->VisitTypes()->GetItem(0)->NextDate = day + 5;
  const int bareID = dm->SaveSlip(bare.get(), false);
  ASSERT_GT(bareID, 0);
  EXPECT_TRUE(Value(F("SELECT StaffID IS NULL AND NamedStaffID IS NULL AND NextDate IS NULL FROM Slip "
                      "WHERE SlipID = ?"),
                    {bareID})
                  .toBool());
}

// The previous visit of a stored slip is the latest settled visit before the slip's day: a
// slip stored with its hour leaves an earlier slip of that day out, and a stored slip keeps
// the visit before it as its row holds it.
TEST_F(SlipSaveLoadTest, ThePreviousVisitOfAStoredSlipIsBeforeItsDay) {
  TDModuleSlip* dm = GetDModuleSlip();
  const TDateTime day = EncodeDate(2018, 5, 10);
  auto before = Masters.NewSlip(Folder, day - 10);
  ASSERT_GT(dm->SaveSlip(before.get(), false), 0);
  auto morning = Masters.NewSlip(Folder, day + 10.0 / 24);
  ASSERT_GT(dm->SaveSlip(morning.get(), false), 0);
  auto afternoon = Masters.NewSlip(Folder, day + 15.0 / 24);
  afternoon->Customer()->LastDate = day - 30;  // as an older version wrote it
  const int id = dm->SaveSlip(afternoon.get(), false);
  ASSERT_GT(id, 0);
  auto read = TVesmarSlip::New();
  ASSERT_TRUE(dm->LoadSlip(1, id, read.get(), false, AllSlipLoadParts));
  const TVesmarSlip* previous = read->VisitTypes()->GetItem(0)->PreviousSlip();
  ASSERT_NE(previous, nullptr);
  EXPECT_EQ(std::floor(previous->Date), day - 10) << "the morning's slip is of the same day";
  EXPECT_EQ(read->Customer()->LastDate, day - 30) << "as the row holds it";
  // Loaded for a new slip, the customer's previous visit is that one too.
  auto fresh = TVesmarSlip::New();
  fresh->SetDate(day);
  fresh->SetID(-1);
  fresh->AssignCustomer(read->Customer());
  {
    FixedClock clock(day + 0.7);
    dm->LoadLastSlips(fresh.get(), false);
  }
  EXPECT_EQ(std::floor(fresh->Customer()->LastDate), day - 10);
}

// Who introduced a customer is stored for a new customer's first visit and for the walk-in
// customer only; a staff introduction and a customer introduction fill different columns.
TEST_F(SlipSaveLoadTest, IntroducerColumnsOfNewCustomers) {
  auto introducer = TCustomer::New();
  introducer->SetID(30);
  introducer->Shop = Masters.Shop;
  struct Row {
    const char* Name;
    bool NewCustomer;
    uint8_t Kind;
    bool ByStaff, ByCustomer;
    const char* Want;  // type/staff/customer/relation
  };
  const Row rows[] = {
      {"staff introduction", true, 1, true, false, "1/4//"},
      {"staff introduction without the staff member", true, 1, false, false, "1///"},
      {"customer introduction with a staff member", true, 2, true, true, "2/4/30/3"},
      {"customer introduction without a customer", true, 2, true, false, "2///"},
      {"a repeat customer", false, 2, true, true, "///"},
  };
  TDModuleSlip* dm = GetDModuleSlip();
  for (const Row& row : rows) {
    auto slip = Masters.NewSlip(Folder, EncodeDate(2018, 5, 10));
    slip->IsNewCustomer = row.NewCustomer;
    TCustomer* c = slip->Customer();
    c->IntroducedType = row.Kind;
    c->IntroducedStaff = row.ByStaff ? Masters.Jiro : nullptr;
    c->IntroducedCustomer = row.ByCustomer ? introducer.get() : nullptr;
    c->IntroducedRelationID = 3;
    const int id = dm->SaveSlip(slip.get(), false);
    ASSERT_GT(id, 0) << row.Name;
    EXPECT_EQ(Value(F("SELECT IFNULL(IntroducedType, '') || '/' || IFNULL(IntroducedStaffID, '') || '/' || "
                      "IFNULL(IntroducedCustomerID, '') || '/' || IFNULL(IntroducedRelationID, '') FROM Slip "
                      "WHERE SlipID = ?"),
                    {id})
                  .toString(),
              F(row.Want))
        << row.Name;
  }
}

// An in-shop save leaves the customer's memos and last visits, the courses and the slip's
// status alone and only moves the customer copy's last date; a settled save hides the memos
// and writes the last visit only for a slip of today.
TEST_F(SlipSaveLoadTest, WhatEachSetWritesBesideTheSlip) {
  // The last-visit table is built at its module's start from the visits stored so far: one
  // earlier visit of another customer, so the table starts with a row.
  Folder.Session().ExecNative(F("INSERT INTO Slip_V (ShopID, SlipID, VisitTypeID, \"Date\", CustomerShopID, "
                                "CustomerID, IsClaim) VALUES (1, 900, 1, ?, 1, 26, 0)"),
                              {EncodeDate(2018, 1, 5)});
  GetDModuleLastVisit();
  struct Row {
    const char* Name;
    bool InShop;
    double DaysBack;
    int WantVisible;
    bool WantLastVisit;
    int WantCourses, WantStatus;
  };
  const Row rows[] = {
      {"in shop, today", true, 0, 1, false, 0, 0},
      {"settled, yesterday", false, 1, 0, false, 1, 3},
      {"settled, today", false, 0, 0, true, 1, 3},
      {"settled, today at 15:00", false, -0.625, 0, true, 1, 3},
  };
  TDModuleSlip* dm = GetDModuleSlip();
  for (const Row& row : rows) {
    Folder.Session().ExecNative(F("DELETE FROM Customer_Next"));
    Folder.Session().ExecNative(F("DELETE FROM Customer_Prepaid"));
    Folder.Session().ExecNative(F("DELETE FROM \"~CustomerLastVisit\" WHERE CustomerID = 25"));
    Folder.Session().ExecNative(F("INSERT INTO Customer_Next (ShopID, CustomerID, InputShopID, \"No\", Visible, "
                                  "MethodOnNextTime, Caption) VALUES (1, 25, 1, 1, 1, 1, ?)"),
                                {U("前髪を短めに")});
    auto slip = Masters.NewSlip(Folder, Date() - row.DaysBack);
    ASSERT_TRUE(GetDModuleCustomer()->LoadCustomer(1, 25, slip->Customer())) << row.Name;
    slip->Techs()->AddMenu(Masters.Course);
    ASSERT_GT(dm->SaveSlip(slip.get(), row.InShop), 0) << row.Name;
    EXPECT_EQ(Value(F("SELECT Visible FROM Customer_Next")).toInt(), row.WantVisible) << row.Name;
    EXPECT_EQ(Value(F("SELECT COUNT(*) > 0 FROM \"~CustomerLastVisit\" WHERE CustomerID = 25")).toBool(),
              row.WantLastVisit)
        << row.Name;
    EXPECT_EQ(Value(F("SELECT COUNT(*) FROM Customer_Prepaid")).toInt(), row.WantCourses) << row.Name;
    EXPECT_EQ(slip->Status(), row.WantStatus) << row.Name;
    EXPECT_DOUBLE_EQ(slip->Customer()->LastDate, slip->Date) << row.Name;
  }
}

// The customer row keeps its last visit from the settled slips: a visit after the stored day
// moves it there (with the shop of the visit), one before it or on it leaves it, an in-shop
// slip and the walk-in customer never touch it; a deletion or a correction that takes the
// slip of the last day away gives the day back to the latest slip left.
TEST_F(SlipSaveLoadTest, TheCustomersLastVisitFollowsTheSettledSlips) {
  TDModuleSlip* dm = GetDModuleSlip();
  const TDateTime d0 = EncodeDate(2026, 3, 10);
  Folder.Session().ExecNative(F("INSERT INTO Customer (ShopID, CustomerID, FamilyName, LastDate, LastShopID) "
                                "VALUES (1, 25, ?, ?, 2)"),
                              {U("鈴木"), d0});
  auto stored = [&] {
    const auto rows = Folder.Session().SelectRows(F("SELECT LastDate, LastShopID FROM Customer WHERE ShopID = 1 AND "
                                                    "CustomerID = 25"));
    return std::make_pair(rows.front()[0].isNull() ? 0.0 : rows.front()[0].toDouble(),
                          rows.front()[1].isNull() ? 0 : rows.front()[1].toInt());
  };
  auto save = [&](TDateTime day, bool inShop) {
    auto slip = Masters.NewSlip(Folder, day, false);
    EXPECT_GT(dm->SaveSlip(slip.get(), inShop), 0);
    return slip;
  };
  auto before = save(d0 - 1, false);
  EXPECT_EQ(stored(), std::make_pair(d0, 2)) << "a slip dated before the last visit";
  auto onTheDay = save(d0, false);
  EXPECT_EQ(stored(), std::make_pair(d0, 2)) << "a slip of the last visit's day";
  save(d0 + 5, true);
  EXPECT_EQ(stored(), std::make_pair(d0, 2)) << "an in-shop slip";
  auto after = save(d0 + 1, false);
  EXPECT_EQ(stored(), std::make_pair(d0 + 1, 1)) << "a slip dated after the last visit";

  // The walk-in customer's slips leave the customer rows alone, its own record (number 0)
  // as well, also when such a slip is corrected to another day.
  Folder.Session().ExecNative(F("INSERT OR IGNORE INTO Customer (ShopID, CustomerID, FamilyName) VALUES (1, 0, ?)"),
                              {U("来店客")});
  const auto walkInLastDate = [&] {
    return Value(F("SELECT IFNULL(LastDate, 0) FROM Customer WHERE ShopID = 1 AND CustomerID = 0")).toDouble();
  };
  const double walkInBefore = walkInLastDate();
  auto walkIn = Masters.NewSlip(Folder, d0 + 9, false);
  walkIn->SetCustomer(nullptr);
  EXPECT_GT(dm->SaveSlip(walkIn.get(), false), 0);
  EXPECT_EQ(stored(), std::make_pair(d0 + 1, 1));
  walkIn->SetDate(d0 + 8);
  EXPECT_GT(dm->SaveSlip(walkIn.get(), false), 0);
  EXPECT_EQ(stored(), std::make_pair(d0 + 1, 1));
  EXPECT_DOUBLE_EQ(walkInLastDate(), walkInBefore);
  // A slip of the walk-in's record itself (number 0): its memos for the next visit stay shown.
  Folder.Session().ExecNative(F("INSERT INTO Customer_Next (ShopID, CustomerID, InputShopID, \"No\", Visible, "
                                "MethodOnNextTime, Caption) VALUES (1, 0, 1, 1, 1, 1, ?)"),
                              {U("来店客のメモ")});
  auto ofRecordZero = Masters.NewSlip(Folder, d0 + 7, false);
  ofRecordZero->Customer()->SetID(0);
  const int zeroID = dm->SaveSlip(ofRecordZero.get(), false);
  EXPECT_GT(zeroID, 0);
  EXPECT_EQ(Value(F("SELECT Visible FROM Customer_Next WHERE CustomerID = 0")).toInt(), 1);
  // Its visit rows are the walk-in's; a customer's are not.
  EXPECT_EQ(Value(F("SELECT MIN(IsShopCustomer) FROM Slip_V WHERE SlipID = ?"), {zeroID}).toInt(), 1);
  EXPECT_EQ(Value(F("SELECT MAX(IsShopCustomer) FROM Slip_V WHERE SlipID = ?"), {after->ID()}).toInt(), 0);
  EXPECT_DOUBLE_EQ(walkInLastDate(), walkInBefore);
  EXPECT_EQ(stored(), std::make_pair(d0 + 1, 1));

  // The latest slip corrected to an earlier day: the day before is the last visit again.
  after->SetDate(d0 - 3);
  ASSERT_GT(dm->SaveSlip(after.get(), false), 0);
  EXPECT_EQ(stored(), std::make_pair(d0, 1)) << "the correction took the last day away";
  // A deletion that is not of the last day changes nothing; of the last day, the latest
  // slip left gives it.
  ASSERT_TRUE(dm->DeleteSlip(after.get(), true, false));
  EXPECT_EQ(stored(), std::make_pair(d0, 1));
  ASSERT_TRUE(dm->DeleteSlip(onTheDay.get(), true, false));
  EXPECT_EQ(stored(), std::make_pair(d0 - 1, 1));
  ASSERT_TRUE(dm->DeleteSlip(before.get(), true, false));
  EXPECT_EQ(stored(), std::make_pair(0.0, 0)) << "no settled slip left";

  // A slip moved to another customer gives the first one's day back too.
  auto moved = save(d0 + 2, false);
  EXPECT_EQ(stored().first, d0 + 2);
  Folder.Session().ExecNative(F("INSERT INTO Customer (ShopID, CustomerID, FamilyName) VALUES (1, 26, ?)"), {U("青木")});
  moved->Customer()->SetID(26);
  ASSERT_GT(dm->SaveSlip(moved.get(), false), 0);
  EXPECT_EQ(stored().first, 0.0);
  EXPECT_DOUBLE_EQ(Value(F("SELECT LastDate FROM Customer WHERE CustomerID = 26")).toDouble(), d0 + 2);
}

// The last visit across shops: a visit at another shop on the last day leaves the shop of the
// first; when the last day's slips are recounted, of two shops that day the higher one's is
// the shop of the last visit; a slip of another shop corrected or deleted gives its day back
// to the customer of its own shop. A date with a time counts by its day. Customer 1, the
// lowest number, is kept like any other; a customer without slips keeps what she has.
TEST_F(SlipSaveLoadTest, TheLastVisitAcrossShopsAndDays) {
  TDModuleSlip* dm = GetDModuleSlip();
  TShop* branch = Folder.AddShop(2, U("新宿店"));
  const TDateTime d0 = EncodeDate(2026, 3, 10);
  Folder.Session().ExecNative(F("INSERT INTO Customer (ShopID, CustomerID, FamilyName, LastDate) VALUES (1, 25, ?, "
                                "NULL), (1, 1, ?, NULL), (1, 27, ?, ?)"),
                              {U("鈴木"), U("青木"), U("森"), d0 + 3});
  auto stored = [&](int customer) {
    const auto rows = Folder.Session().SelectRows(
        F("SELECT LastDate, LastShopID FROM Customer WHERE ShopID = 1 AND CustomerID = ?"), {customer});
    return std::make_pair(rows.front()[0].isNull() ? 0.0 : rows.front()[0].toDouble(),
                          rows.front()[1].isNull() ? 0 : rows.front()[1].toInt());
  };
  auto save = [&](TShop* shop, TDateTime date, int customer = 25) {
    auto slip = Masters.NewSlip(Folder, date, false);
    slip->Shop = shop;
    slip->Customer()->SetID(customer);
    EXPECT_GT(dm->SaveSlip(slip.get(), false), 0) << dm->LastSaveError.toStdString();
    return slip;
  };
  auto atBranch = save(branch, d0 + 3);
  EXPECT_EQ(stored(25), std::make_pair(d0 + 3, 2));
  auto atHome = save(Masters.Shop, d0 + 3);
  EXPECT_EQ(stored(25), std::make_pair(d0 + 3, 2)) << "a second visit on the day";
  auto later = save(Masters.Shop, d0 + 5);
  EXPECT_EQ(stored(25), std::make_pair(d0 + 5, 1));
  ASSERT_TRUE(dm->DeleteSlip(later.get(), true, false));
  EXPECT_EQ(stored(25), std::make_pair(d0 + 3, 2)) << "of the day's two shops the higher";
  atBranch->SetDate(d0 + 1);
  ASSERT_GT(dm->SaveSlip(atBranch.get(), false), 0);
  EXPECT_EQ(stored(25), std::make_pair(d0 + 3, 1)) << "the other shop's slip corrected to an earlier day";
  ASSERT_TRUE(dm->DeleteSlip(atHome.get(), true, false));
  EXPECT_EQ(stored(25), std::make_pair(d0 + 1, 2));
  ASSERT_TRUE(dm->DeleteSlip(atBranch.get(), true, false));
  EXPECT_EQ(stored(25), std::make_pair(0.0, 0)) << "the other shop's slip deleted";

  auto first = save(Masters.Shop, d0 + 2 + 0.5, 1);
  EXPECT_EQ(stored(1), std::make_pair(d0 + 2, 1)) << "the day of a date with a time";
  ASSERT_GT(dm->SaveSlip(first.get(), false), 0);
  EXPECT_EQ(stored(1), std::make_pair(d0 + 2, 1)) << "saved again on its day";
  ASSERT_TRUE(dm->DeleteSlip(first.get(), true, false));
  EXPECT_EQ(stored(1), std::make_pair(0.0, 0));
  EXPECT_EQ(stored(27), std::make_pair(d0 + 3, 0)) << "a customer without slips, last seen on a day of the others'";
}

// A settled save of today that fails puts nothing into the last-visit work tables: they take
// the visit only once the slip is stored.
TEST_F(SlipSaveLoadTest, AFailedSaveOfTodayLeavesTheLastVisitsAlone) {
  GetDModuleLastVisit();
  TDModuleSlip* dm = GetDModuleSlip();
  auto slip = Masters.NewSlip(Folder, Date());
  ASSERT_TRUE(GetDModuleCustomer()->LoadCustomer(1, 25, slip->Customer()));
  dm->OnSaveRowsWritten = [](TVesmarSlip*, bool) { throw EDatabaseError(F("disk full")); };
  EXPECT_EQ(dm->SaveSlip(slip.get(), false), -1);
  dm->OnSaveRowsWritten = nullptr;
  for (const char* table : {"~CustomerLastVisit", "~CustomerLastVisit_All"})
    EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(*) FROM \"%1\" WHERE CustomerID = 25").arg(F(table))).toInt(), 0)
        << table;
  ASSERT_GT(dm->SaveSlip(slip.get(), false), 0);
  for (const char* table : {"~CustomerLastVisit", "~CustomerLastVisit_All"})
    EXPECT_GT(Value(QStringLiteral("SELECT COUNT(*) FROM \"%1\" WHERE CustomerID = 25").arg(F(table))).toInt(), 0)
        << table;
}

// A slip without a customer stores the walk-in columns, no customer shop and no last date.
TEST_F(SlipSaveLoadTest, SlipWithoutACustomer) {
  auto slip = Masters.NewSlip(Folder, EncodeDate(2018, 5, 10));
  slip->SetCustomer(nullptr);
  const int id = GetDModuleSlip()->SaveSlip(slip.get(), false);
  ASSERT_GT(id, 0) << GetDModuleSlip()->LastSaveError.toStdString();
  EXPECT_EQ(Value(F("SELECT CustomerID || '/' || AreaID || '/' || JobID || '/' || (LastDate IS NULL) || '/' || "
                    "(IsShopCustomer <> 0) || '/' || (CustomerShopID IS NULL) || '/' || (Sexuality IS NULL) "
                    "FROM Slip WHERE SlipID = ?"),
                  {id})
                .toString(),
            F("0/0/0/1/1/1/1"));
}

// The summary row keeps the customer's age on the slip's day; an age below 1 or above 110
// is taken as unknown and the slip's age band gives its lowest age instead.
TEST_F(SlipSaveLoadTest, SummaryAgeOfTheCustomer) {
  const struct {
    int BornYear;
    int Want;  // -1: the age band's lowest age
  } rows[] = {{1988, 30}, {1908, 110}, {1907, -1}, {2017, 1}, {2018, -1}};  // 1 and 110 on the edges
  for (const auto& row : rows) {
    auto slip = Masters.NewSlip(Folder, EncodeDate(2018, 5, 10));
    slip->Customer()->Birthday = EncodeDate(row.BornYear, 5, 1);
    const int id = GetDModuleSlip()->SaveSlip(slip.get(), false);
    ASSERT_GT(id, 0);
    EXPECT_EQ(Value(F("SELECT TechType FROM Slip_R WHERE SlipID = ?"), {id}).toInt(),
              row.Want < 0 ? UnknownGeneration->MinAge : row.Want)
        << row.BornYear;
  }
}

struct SlipLoadFallbackRow {
  const char* Name;
  QVariant TaxType, TaxRate, RoundType;
  int WantTaxType;
  double WantRate;
  int WantRound;
};

TEST_F(SlipSaveLoadTest, LoadFallsBackForMissingTaxSettings) {
  TDModuleSlip* dm = GetDModuleSlip();
  auto slip = Masters.NewSlip(Folder, EncodeDate(2015, 6, 1));
  ASSERT_EQ(dm->SaveSlip(slip.get(), false), 1);
  const int generalTax = Environment->TaxType;
  const int generalRound = Environment->RoundType;
  const SlipLoadFallbackRow rows[] = {
      {"stored", 2, 0.1, 3, 2, 0.1, 3},
      {"tax type null", QVariant(), 0.08, 0, generalTax, 0.08, 0},
      {"tax type 3", 3, 0.08, 0, generalTax, 0.08, 0},
      {"round type 6", 1, 0.08, 6, 1, 0.08, 6},
      {"round type 7", 1, 0.08, 7, 1, 0.08, generalRound},
      {"round type null", 1, 0.08, QVariant(), 1, 0.08, generalRound},
      {"rate null, 2015-06-01", 1, QVariant(), 0, 1, 0.08, 0},
  };
  for (const SlipLoadFallbackRow& row : rows) {
    Folder.Session().ExecNative(F("UPDATE Slip SET TaxType = ?, TaxRate = ?, RoundType = ? WHERE SlipID = 1"),
                                {row.TaxType, row.TaxRate, row.RoundType});
    auto loaded = TVesmarSlip::New();
    ASSERT_TRUE(dm->LoadSlip(1, 1, loaded.get(), false)) << row.Name;
    EXPECT_EQ(loaded->TaxType, row.WantTaxType) << row.Name;
    EXPECT_DOUBLE_EQ(loaded->TaxRate, row.WantRate) << row.Name;
    EXPECT_EQ(loaded->RoundType, row.WantRound) << row.Name;
  }
  auto missing = TVesmarSlip::New();
  EXPECT_FALSE(dm->LoadSlip(1, 99, missing.get(), false));
  EXPECT_EQ(dm->CheckList()->FindSnapshot(1, 99, false), nullptr);
}

TEST_F(SlipSaveLoadTest, SettlingAnInShopSlipIsOneTransaction) {
  TDModuleSlip* dm = GetDModuleSlip();
  auto slip = Masters.NewSlip(Folder, Date());
  const int inShopID = dm->SaveSlip(slip.get(), true);
  ASSERT_GT(inShopID, 0);
  slip->SetID(-1);
  // The ledger row fails: the settled slip is not stored and the in-shop slip stays.
  EXPECT_EQ(dm->SettleInShopSlip(slip.get(), inShopID,
                                 [](TVesmarSlip*, int) { throw EDatabaseError(F("ledger row refused")); }),
            -1);
  EXPECT_EQ(slip->ID(), -1);
  EXPECT_EQ(slip->Status(), 0);  // the settled status is given back with the number
  EXPECT_EQ(Value(F("SELECT COUNT(*) FROM Slip")).toInt(), 0);
  EXPECT_EQ(Value(F("SELECT COUNT(*) FROM _Slip_T")).toInt(), 1);
  int ledgerFor = 0;
  EXPECT_EQ(dm->SettleInShopSlip(slip.get(), inShopID, [&ledgerFor](TVesmarSlip*, int id) { ledgerFor = id; }), 1)
      << dm->LastSaveError.toStdString();
  EXPECT_EQ(ledgerFor, 1);
  EXPECT_EQ(Value(F("SELECT COUNT(*) FROM Slip_T")).toInt(), 1);
  EXPECT_EQ(Value(F("SELECT COUNT(*) FROM _Slip")).toInt() + Value(F("SELECT COUNT(*) FROM _Slip_T")).toInt(), 0);
}

TEST_F(SlipSaveLoadTest, HeaderListsAndHistory) {
  TDModuleSlip* dm = GetDModuleSlip();
  // 20 settled slips of customer 25, one every two months back from today.
  for (int i = 0; i < 20; ++i) {
    auto slip = Masters.NewSlip(Folder, IncMonth(Date(), -2 * i));
    ASSERT_GT(dm->SaveSlip(slip.get(), false), 0);
  }
  // 14 weekly visits within the last year and one five years back.
  for (int week = 1; week <= 14; ++week) {
    auto slip = Masters.NewSlip(Folder, Date() - 7 * week);
    ASSERT_GT(dm->SaveSlip(slip.get(), false), 0);
  }
  auto old = Masters.NewSlip(Folder, IncYear(Date(), -5));
  ASSERT_GT(dm->SaveSlip(old.get(), false), 0);
  auto customer = TCustomer::New();
  customer->SetID(25);
  customer->Shop = Masters.Shop;
  TVesmarSlipList list(true);
  dm->GetSlipHeaderListForCustomer(customer.get(), &list, 2);
  ASSERT_EQ(list.Count(), 10);
  EXPECT_DOUBLE_EQ(list.GetItem(0)->Date, Date());  // newest first
  EXPECT_TRUE(list.GetItem(0)->SummaryLoaded);
  EXPECT_EQ(list.GetItem(0)->Status(), 3);  // settled
  EXPECT_EQ(list.GetItem(0)->GetSales(1), Currency(8500));
  EXPECT_TRUE(list.GetItem(0)->VisitTypes()->GetItem(0)->GetEnabled());
  // Ranges 1-3 keep the newest 5, 10 or 15 slips, ranges 4-6 the last one, two or three years
  // (back to the same day), any other range every slip.
  const struct {
    THistoryRange Range;
    int Want;
  } ranges[] = {{1, 5}, {3, 15}, {4, 7 + 14}, {5, 13 + 14}, {6, 19 + 14}, {7, 35}, {0, 35}};
  for (const auto& row : ranges) {
    dm->GetSlipHeaderListForCustomer(customer.get(), &list, row.Range);
    EXPECT_EQ(list.Count(), row.Want) << "range " << int(row.Range);
  }
  dm->GetSlipHeaderList(1, &list, Date(), false, false, AllSlipLoadParts);
  ASSERT_EQ(list.Count(), 1);
  EXPECT_EQ(list.GetItem(0)->Techs()->Count(), 1);
  dm->LoadSlipHistory(customer.get(), &list);
  EXPECT_EQ(list.Count(), 35);
  EXPECT_EQ(list.GetItem(0)->Items()->Count(), 1);
  // A claim slip brings its claims, by its own row's claim flag.
  Folder.Session().ExecNative(F("UPDATE Slip_R SET IsClaim = (SlipID = 1)"));
  dm->LoadSlipHistory(customer.get(), &list);
  int withClaims = 0;
  for (int i = 0; i < list.Count(); ++i)
    if (list.GetItem(i)->Claims()->Count() > 0) ++withClaims;
  EXPECT_EQ(withClaims, 1);
  for (int i = 0; i < list.Count(); ++i)
    if (list.GetItem(i)->Claims()->Count() > 0) {
      EXPECT_EQ(list.GetItem(i)->Claims()->GetItem(0)->ID(), 8);  // the claim kind of the master
      EXPECT_EQ(list.GetItem(i)->Claims()->GetItem(0)->GetCaption(), U("仕上がり"));
    }
  // A customer without a shop has no history (and is no reason to fail).
  auto shopless = TCustomer::New();
  shopless->SetID(25);
  shopless->Shop = nullptr;
  dm->LoadSlipHistory(shopless.get(), &list);
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(dm->LoadSlipsBySQL(F("SELECT ShopID, SlipID FROM Slip WHERE SlipID <= 3"), &list), 3);
}

// The previous slip of each visit type: the customer's newest earlier slip of that type that
// is no claim for it, read with the last-slip sections only and without previous slips of its own.
TEST_F(SlipSaveLoadTest, PreviousSlipOfEachVisitType) {
  TDModuleSlip* dm = GetDModuleSlip();
  Folder.Session().ExecNative(F("INSERT INTO Customer (ShopID, CustomerID, FamilyName) VALUES (1, 26, ?)"), {U("田中")});
  auto save = [&](int day, int month, int customerID, bool cut, bool color, bool cutClaim) {
    auto slip = Masters.NewSlip(Folder, EncodeDate(2018, month, day));
    slip->Customer()->SetID(customerID);
    TVesmarSlipVisitType* c = slip->VisitTypes()->GetItem(0);
    c->SetEnabled(cut);
    c->IsClaim = cutClaim;
    TVesmarSlipVisitType* k = slip->VisitTypes()->GetItem(1);
    k->SetEnabled(color);
    k->IsClaim = false;
    k->SetStaff(Masters.Jiro);
    const int id = dm->SaveSlip(slip.get(), false);
    EXPECT_GT(id, 0);
    return id;
  };
  const int older = save(1, 2, 25, true, false, false);
  const int lastCut = save(1, 3, 25, true, false, false);
  save(1, 4, 25, true, false, true);  // a claim for the cut: not a previous cut
  const int lastColor = save(15, 4, 25, false, true, false);
  save(1, 5, 26, true, true, false);   // another customer
  const int later = save(1, 6, 25, true, true, false);
  const int current = save(10, 5, 25, true, true, false);

  auto slip = TVesmarSlip::New();
  ASSERT_TRUE(dm->LoadSlip(1, current, slip.get(), false));
  EXPECT_TRUE(slip->LastLoaded);
  TVesmarSlip* cutPrevious = slip->VisitTypes()->GetItem(0)->PreviousSlip();
  TVesmarSlip* colorPrevious = slip->VisitTypes()->GetItem(1)->PreviousSlip();
  ASSERT_TRUE(cutPrevious && colorPrevious);
  EXPECT_EQ(cutPrevious->ID(), lastCut);
  EXPECT_EQ(colorPrevious->ID(), lastColor);
  EXPECT_TRUE(cutPrevious->IsLastSlip);
  EXPECT_EQ(cutPrevious->VisitTypes()->GetItem(0)->PreviousSlip(), nullptr);  // no chain of previous slips
  EXPECT_EQ(cutPrevious->Techs()->Count(), 1);          // lines: a last-slip section
  EXPECT_EQ(cutPrevious->Works()->GetItem(0)->Staff, nullptr);  // works: not one
  EXPECT_EQ(slip->Works()->GetItem(0)->Staff, Masters.Jiro);

  // A new slip looks back from today, whatever its date; a stored one from its own day.
  auto fresh = Masters.NewSlip(Folder, EncodeDate(2018, 1, 1));
  EXPECT_EQ(dm->LoadLastSlips(fresh.get(), false), 2);
  ASSERT_TRUE(fresh->VisitTypes()->GetItem(0)->PreviousSlip());
  EXPECT_EQ(fresh->VisitTypes()->GetItem(0)->PreviousSlip()->ID(), later);
  fresh->SetID(99);
  EXPECT_EQ(dm->LoadLastSlips(fresh.get(), false), 0);
  EXPECT_EQ(fresh->VisitTypes()->GetItem(0)->PreviousSlip(), nullptr);
  EXPECT_EQ(fresh->VisitTypes()->GetItem(1)->PreviousSlip(), nullptr);
  (void)older;
}

// Loading into an object that holds a slip replaces its lines; what the load leaves out of
// the columns it does not know stays as the settings say.
TEST_F(SlipSaveLoadTest, ReloadingAndTheLoadOptions) {
  TDModuleSlip* dm = GetDModuleSlip();
  auto slip = Masters.NewSlip(Folder, EncodeDate(2018, 5, 10));
  const int id = dm->SaveSlip(slip.get(), false);
  ASSERT_GT(id, 0);
  auto loaded = TVesmarSlip::New();
  loaded->SummaryLoaded = true;
  for (int pass = 0; pass < 2; ++pass) ASSERT_TRUE(dm->LoadSlip(1, id, loaded.get(), false));
  EXPECT_EQ(loaded->Techs()->Count(), 1);
  EXPECT_EQ(loaded->Items()->Count(), 1);
  EXPECT_FALSE(loaded->SummaryLoaded);

  // The point discounts are read only where the settings enter them.
  Folder.Session().ExecNative(F("UPDATE Slip_V SET TechPointOff = 300 WHERE SlipID = ?"), {id});
  for (bool entered : {false, true}) {
    Environment->Slip.InputPointOff = entered;
    auto withPoints = TVesmarSlip::New();
    ASSERT_TRUE(dm->LoadSlip(1, id, withPoints.get(), false));
    EXPECT_EQ(withPoints->VisitTypes()->GetItem(0)->TechPointOff, Currency(entered ? 300 : 0)) << entered;
  }
  Environment->Slip.InputPointOff = false;

  // A detail row of an unknown kind is passed over.
  Folder.Session().ExecNative(F("INSERT INTO Slip_TD (ShopID, SlipID, CategoryID, \"Option\", TechDetailID, ToolID) "
                                "VALUES (1, ?, 11, 5, 9, 2)"),
                              {id});
  auto detailed = TVesmarSlip::New();
  ASSERT_TRUE(dm->LoadSlip(1, id, detailed.get(), false));
  EXPECT_EQ(FOUND(detailed->TechDetail()->FindCategoryByID(11))->Memos()->Count(), 1);

  // The shop customer's introducer: a customer only for a customer introduction.
  Folder.Session().ExecNative(F("UPDATE Slip SET IsShopCustomer = 1, IntroducedType = 1, IntroducedStaffID = 3, "
                                "IntroducedShopID = 1, IntroducedCustomerID = 25, IntroducedRelationID = 2 "
                                "WHERE SlipID = ?"),
                              {id});
  for (int kind : {1, 2}) {
    Folder.Session().ExecNative(F("UPDATE Slip SET IntroducedType = ? WHERE SlipID = ?"), {kind, id});
    auto shopSlip = TVesmarSlip::New();
    ASSERT_TRUE(dm->LoadSlip(1, id, shopSlip.get(), false)) << kind;
    TCustomer* c = shopSlip->Customer();
    ASSERT_TRUE(c) << kind;
    EXPECT_EQ(c->IntroducedStaff, Masters.Hanako) << kind;
    EXPECT_EQ(c->IntroducedCustomer ? c->IntroducedCustomer->ID() : 0, kind == 2 ? 25 : 0) << kind;
  }

  // Shop 0 means this PC's shop; a shop given is read as given.
  TShop* other = Folder.AddShop(2, U("新宿店"));
  TShop* keep = CurrentShop;
  CurrentShop = other;
  auto explicitShop = TVesmarSlip::New();
  EXPECT_TRUE(dm->LoadSlip(1, id, explicitShop.get(), false));
  auto thisShop = TVesmarSlip::New();
  EXPECT_FALSE(dm->LoadSlip(0, id, thisShop.get(), false));
  CurrentShop = Masters.Shop;
  EXPECT_TRUE(dm->LoadSlip(0, id, thisShop.get(), false));
  CurrentShop = keep;

  // The load log keeps the settled loads and starts again with each in-shop load.
  if (TStringList* log = dm->LoadLog()) {
    log->Clear();
    ASSERT_TRUE(dm->LoadSlip(1, id, loaded.get(), false));
    const int one = log->Count();
    ASSERT_TRUE(dm->LoadSlip(1, id, loaded.get(), false));
    EXPECT_EQ(log->Count(), 2 * one);
    auto inShop = Masters.NewSlip(Folder, Date());
    const int inShopID = dm->SaveSlip(inShop.get(), true);
    ASSERT_GT(inShopID, 0);
    // (without the previous slips, each of which is a settled load of its own)
    ASSERT_TRUE(dm->LoadSlip(1, inShopID, loaded.get(), true, TSlipLoadParts().With(lpLines)));
    EXPECT_EQ(log->Count(), one);
  } else {
    ADD_FAILURE() << "no load log";
  }
}

// The day's in-shop header list: each customer with the next-visit memos, and the in-shop
// columns (the keeping label) read back.
TEST_F(SlipSaveLoadTest, InShopHeaderListOfTheDay) {
  Folder.Session().ExecNative(F("INSERT INTO Customer_Next (ShopID, CustomerID, InputShopID, \"No\", Visible, "
                                "MethodOnNextTime, Caption) VALUES (1, 25, 1, 1, 1, 1, ?)"),
                              {U("前髪を短めに")});
  TDModuleSlip* dm = GetDModuleSlip();
  auto slip = Masters.NewSlip(Folder, Date());
  slip->KeepLabel = U("A1");
  ASSERT_GT(dm->SaveSlip(slip.get(), true), 0);
  TVesmarSlipList list(true);
  dm->GetSlipHeaderList(1, &list, Date(), true, false, AllSlipLoadParts);
  ASSERT_EQ(list.Count(), 1);
  EXPECT_EQ(list.GetItem(0)->KeepLabel, U("A1"));
  EXPECT_DOUBLE_EQ(list.GetItem(0)->InTime, slip->InTime);  // from the summary row
  EXPECT_DOUBLE_EQ(list.GetItem(0)->OutTime, slip->OutTime);
  TCustomer* c = FOUND(list.GetItem(0)->Customer());
  bool memo = false;
  for (int i = 0; i < c->NextMemos()->Count(); ++i)
    if (c->NextMemos()->GetItem(i)->Caption == U("前髪を短めに")) memo = true;
  EXPECT_TRUE(memo);

  // A walk-in's slip shows the name typed for it and the walk-in's own record.
  GetDModuleCustomer();  // makes the walk-in's row
  auto walkIn = Masters.NewSlip(Folder, Date(), false);
  walkIn->AssignCustomer(ShopCustomer);
  walkIn->SetCustomerCaption(U("山田様"));
  ASSERT_GT(dm->SaveSlip(walkIn.get(), true), 0);
  dm->GetSlipHeaderList(1, &list, Date(), true, false, AllSlipLoadParts);
  ASSERT_EQ(list.Count(), 2);
  TVesmarSlip* shown = list.GetItem(0)->Customer() && list.GetItem(0)->Customer()->ID() == 25 ? list.GetItem(1)
                                                                                              : list.GetItem(0);
  EXPECT_EQ(shown->GetCustomerName(), U("山田様"));
  EXPECT_EQ(FOUND(shown->Customer())->Memo, ShopCustomer->Memo);
}

// ---- shared data folder: counters, contention, three processes ----------------------------

const QString SlipSharedIni = SlipSaveIni + F("[Database]\r\nDataShared=1\r\n[SaveLock]\r\nMaxTryCount=2000\r\nInterval=5\r\n");

TEST(SlipSaveShared, CountersAfterPlainAndContendedSave) {
  TSlipStorageFolder f(SlipSharedIni);
  SlipSaveMasters masters(f);
  TDModuleSlip* dm = GetDModuleSlip();
  auto slip = masters.NewSlip(f, EncodeDate(2018, 5, 10));
  ASSERT_EQ(dm->SaveSlip(slip.get(), false), 1);
  EXPECT_EQ(SharedLockFile->GetDoneSerial(), 1);
  EXPECT_EQ(SharedLockFile->GetInShopSerial(), 0);
  EXPECT_EQ(dm->LastDoneSerial, 1);

  // Another holder of save.lck lets go after a while: the save waits, then raises its own
  // counter twice and the other once.
  const int fd = ::open(Environment->SaveLockFileName.toLocal8Bit().constData(), O_RDWR);
  ASSERT_GE(fd, 0);
  struct flock lock {};
  lock.l_type = F_WRLCK;
  ASSERT_EQ(::fcntl(fd, F_OFD_SETLK, &lock), 0);
  std::thread release([fd] {
    ::usleep(100 * 1000);
    ::close(fd);
  });
  const int id = dm->SaveSlip(slip.get(), true);
  release.join();
  EXPECT_GT(id, 0);
  EXPECT_EQ(SharedLockFile->GetInShopSerial(), 2);
  EXPECT_EQ(SharedLockFile->GetDoneSerial(), 2);
  EXPECT_EQ(dm->LastInShopSerial, 1);

  // A save that stored nothing tells no other PC to reload.
  dm->OnSaveRowsWritten = [](TVesmarSlip*, bool) { throw EDatabaseError(F("disk full")); };
  EXPECT_EQ(dm->SaveSlip(slip.get(), false), -1);
  dm->OnSaveRowsWritten = nullptr;
  EXPECT_EQ(SharedLockFile->GetInShopSerial(), 2);
  EXPECT_EQ(SharedLockFile->GetDoneSerial(), 2);
}

// The pages that show settled slips follow every change of them: a settled save and a
// deletion of a settled slip move this PC's mark and raise [Done] for the other PCs; an
// in-shop save and a deletion of an in-shop slip move neither.
TEST(SlipSaveShared, SettledSavesAndDeletionsTellThePagesThatShowSlips) {
  TSlipStorageFolder f(SlipSharedIni);
  SlipSaveMasters masters(f);
  TDModuleSlip* dm = GetDModuleSlip();
  const QString slips = QString::fromLatin1(kStoreSlips);
  struct TStep {
    const char* Name;
    std::function<bool()> Run;
    int DoneRaised, MarkMoved;
  };
  auto settled = masters.NewSlip(f, EncodeDate(2018, 5, 10));
  auto inShop = masters.NewSlip(f, EncodeDate(2018, 5, 10));
  const TStep steps[] = {
      {"a settled save", [&] { return dm->SaveSlip(settled.get(), false) > 0; }, 1, 1},
      {"an in-shop save", [&] { return dm->SaveSlip(inShop.get(), true) > 0; }, 0, 0},
      {"a deletion of the in-shop slip", [&] { return dm->DeleteSlip(inShop.get(), false, true); }, 0, 0},
      {"a deletion of the settled slip", [&] { return dm->DeleteSlip(settled.get(), false, false); }, 1, 1},
  };
  for (const TStep& step : steps) {
    SCOPED_TRACE(step.Name);
    const int done = SharedLockFile->GetDoneSerial();
    const uint64_t local = StoreChangeMark(slips) & 0xffffffffULL;
    ASSERT_TRUE(step.Run());
    EXPECT_EQ(SharedLockFile->GetDoneSerial(), done + step.DoneRaised);
    EXPECT_EQ((StoreChangeMark(slips) & 0xffffffffULL) - local, static_cast<uint64_t>(step.MarkMoved));
  }
}

// A Locks.ini that is junk or a folder: the slip is stored all the same, the problem goes
// to the error log at every save and the staff are told once; junk is kept as it is (the
// counter is still raised, behind it).
TEST(SlipSaveShared, ACounterThatCannotBeRaisedIsLoggedAndToldOnce) {
  struct Row {
    const char* Name;
    bool Folder;
  };
  for (const Row row : {Row{"junk", false}, Row{"a folder", true}}) {
    SCOPED_TRACE(row.Name);
    TSlipStorageFolder f(SlipSharedIni);
    SlipSaveMasters masters(f);
    TScriptedDialogs dialogs;
    const QString lockIni = SharedLockFile->FileName;
    QFile::remove(lockIni);
    const QByteArray junk = QByteArray("\x89PNG\r\n\x1A\n") + QByteArray(300, '\x01') + "\nnot=ini\n";
    if (row.Folder)
      ASSERT_TRUE(QDir().mkpath(lockIni));
    else
      WriteBytes(lockIni, junk);
    TDModuleSlip* dm = GetDModuleSlip();
    auto slip = masters.NewSlip(f, EncodeDate(2018, 5, 10));
    EXPECT_EQ(dm->SaveSlip(slip.get(), false), 1);
    const TStoreNotice told = dm->Notice;
    auto second = masters.NewSlip(f, EncodeDate(2018, 5, 11));
    EXPECT_EQ(dm->SaveSlip(second.get(), false), 2);
    EXPECT_TRUE(dm->Notice.Empty()) << "told once";
    EXPECT_EQ(f.Value(F("SELECT COUNT(*) FROM Slip")).toInt(), 2);
    EXPECT_EQ(told.Kind, TStoreNotice::Warning);
    dialogs.Push(TDialogAnswer::Message(mrOk));
    ShowStoreNotice(told);
    ASSERT_EQ(dialogs.Log().size(), 1);
    EXPECT_EQ(dialogs.Log().front().Type, TMsgDlgType::mtWarning);
    EXPECT_TRUE(dialogs.Log().front().Text.contains(F("Locks.ini"))) << dialogs.Log().front().Text.toStdString();
    if (!row.Folder) {
      EXPECT_TRUE(ReadBytes(lockIni).contains(QByteArray(300, '\x01'))) << "the junk was lost";
      EXPECT_EQ(SharedLockFile->GetDoneSerial(), 2);
    }
    const QString log = FromCp932(ReadBytes(IncludeTrailingPathDelimiter(Environment->LogDir) + F("VESMAR_Error.log")));
    EXPECT_EQ(log.count(F("[Locks.ini]")), 2) << log.toStdString();
    if (row.Folder) QDir(lockIni).removeRecursively();
  }
}

// The child role: 100 new settled slips into shop 1 of the parent's folder.
TEST(SlipSaveSharedChild, SavesHundredSlips) {
  const QString folder = qEnvironmentVariable("VESMAR_SLIPSAVE_CHILD");
  if (folder.isEmpty()) GTEST_SKIP() << "the child role of SlipSaveShared";
  TSlipStorageFolder f(QString(), folder);
  SlipSaveMasters masters(f);
  for (int i = 0; i < 100; ++i) {
    auto slip = masters.NewSlip(f, EncodeDate(2018, 5, 10) + i % 7);
    slip->Memo = qEnvironmentVariable("VESMAR_SLIPSAVE_TAG") + QString::number(i);
    ASSERT_GT(GetDModuleSlip()->SaveSlip(slip.get(), false), 0) << GetDModuleSlip()->LastSaveError.toStdString();
  }
}

TEST(SlipSaveShared, ThreeProcessesSaveIntoOneShop) {
  TSlipStorageFolder f(SlipSharedIni);
  SlipSaveMasters masters(f);
  masters.NewSlip(f, Date());  // the customer row
  std::vector<std::unique_ptr<QProcess>> children;
  for (int p = 0; p < 3; ++p) {
    auto child = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(F("VESMAR_SLIPSAVE_CHILD"), f.Path());
    env.insert(F("VESMAR_SLIPSAVE_TAG"), QString(QChar(u'A' + p)));
    child->setProcessEnvironment(env);
    child->setProcessChannelMode(QProcess::MergedChannels);
    child->start(QCoreApplication::applicationFilePath(), {F("--gtest_filter=SlipSaveSharedChild.SavesHundredSlips")});
    children.push_back(std::move(child));
  }
  for (auto& child : children) {
    ASSERT_TRUE(child->waitForFinished(240000));
    EXPECT_EQ(child->exitCode(), 0) << child->readAll().toStdString();
  }
  EXPECT_EQ(f.Value(F("SELECT COUNT(*) FROM Slip")).toInt(), 300);
  EXPECT_EQ(f.Value(F("SELECT COUNT(DISTINCT SlipID) FROM Slip")).toInt(), 300);
  EXPECT_EQ(f.Value(F("SELECT MAX(SlipID) FROM Slip")).toInt(), 300);
  EXPECT_EQ(f.Value(F("SELECT COUNT(DISTINCT Memo) FROM Slip")).toInt(), 300);
  EXPECT_EQ(f.Value(F("SELECT COUNT(*) FROM Slip_T")).toInt(), 300);
  TDModuleSlip* dm = GetDModuleSlip();
  for (int id = 1; id <= 300; ++id) {
    auto loaded = TVesmarSlip::New();
    ASSERT_TRUE(dm->LoadSlip(1, id, loaded.get(), false)) << id;
    auto reference = masters.NewSlip(f, loaded->Date);
    reference->Memo = loaded->Memo;
    reference->SetID(id);
    reference->SetStatus(3);
    reference->UpdateCount = loaded->UpdateCount;
    ASSERT_EQ(GetSlipDumpText(loaded.get()).toStdString(), GetSlipDumpText(reference.get()).toStdString()) << id;
  }
}

// ---- a shared folder whose PCs' users differ ----------------------------------------------

// The child role, run as the second user: one settled slip into the parent's folder; the
// exit code and standard output tell the parent what happened.
TEST(SlipSaveSecondUserChild, SavesOneSlip) {
  const QString folder = qEnvironmentVariable("VESMAR_SLIPUSER_CHILD");
  if (folder.isEmpty()) GTEST_SKIP() << "the child role of SlipSaveSecondUser";
  TSlipStorageFolder f(QString(), folder);
  SlipSaveMasters masters(f);
  TDModuleSlip* dm = GetDModuleSlip();
  int pauses = 0;
  dm->OnSaveLockWait = [&](int) { ++pauses; };
  auto slip = masters.NewSlip(f, EncodeDate(2018, 5, 11), false);
  const int id = dm->SaveSlip(slip.get(), false);
  std::printf("saved=%d pauses=%d error=%s\n", id, pauses, dm->LastSaveError.toUtf8().constData());
  std::fflush(stdout);
}

class SlipSaveSecondUser : public ::testing::Test {
 protected:
  // The data and lock folders prepared for sharing: the group nogroup, set-group-ID,
  // group-writable, the database and its tables opened to the group as an administrator
  // does once.
  void PrepareShared(TSlipStorageFolder& f) {
    for (const QString& dir : {f.DataFolder(), Environment->LockFileDir}) {
      ASSERT_EQ(::chown(QFile::encodeName(dir).constData(), 0, SecondUserID), 0);
      ASSERT_EQ(::chmod(QFile::encodeName(dir).constData(), 02775), 0);
    }
    const QString db = QDir(f.DataFolder()).filePath(QLatin1String(TDbSession::DatabaseFileName));
    ASSERT_EQ(::chown(QFile::encodeName(db).constData(), 0, SecondUserID), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(db).constData(), 0660), 0);
    // The other PC reads the same settings (its own copy, in the real world).
    ASSERT_EQ(::chmod(QFile::encodeName(f.File(F("Vesmar_J.ini"))).constData(), 0644), 0);
  }
  std::string Run(const TSlipStorageFolder& f, int& exitCode) {
    const ProcessResult r =
        RunAsSecondUser(QCoreApplication::applicationFilePath(), {F("--gtest_filter=SlipSaveSecondUserChild.SavesOneSlip")},
                        {F("VESMAR_SLIPUSER_CHILD=") + f.Path()}, 120000);
    exitCode = r.ExitCode;
    return (r.Out + r.Err).toStdString();
  }
  ScopedUmask FMask{022};
};

// A PC whose user has the usual umask 022 makes save.lck and the lock file's side file:
// another PC's user of the folder's group still takes the lock, saves and raises the
// counter. A save.lck this user may not open is told as a matter of rights at once, never
// as another PC writing.
TEST_F(SlipSaveSecondUser, TheGroupSavesIntoFilesAnotherUserMade) {
  TSlipStorageFolder f(SlipSharedIni);
  if (::geteuid() == 0) ::chmod(QFile::encodeName(f.Path()).constData(), 0755);
  const QString unavailable = SecondUserUnavailable({QCoreApplication::applicationFilePath(), f.Path()});
  if (!unavailable.isEmpty()) GTEST_SKIP() << unavailable.toStdString();
  PrepareShared(f);
  // The files of the lock folder made afresh by this user, as at a start.
  QFile::remove(Environment->SaveLockFileName);
  QFile::remove(SharedLockFile->FileName);
  QFile::remove(SharedLockFile->FileName + F(".lck"));
  StopStandingObjects();
  StartStandingObjects();
  SlipSaveMasters masters(f);
  TDModuleSlip* dm = GetDModuleSlip();
  auto slip = masters.NewSlip(f, EncodeDate(2018, 5, 10));
  ASSERT_EQ(dm->SaveSlip(slip.get(), false), 1) << dm->LastSaveError.toStdString();
  ASSERT_EQ(SharedLockFile->GetDoneSerial(), 1);
  TDbSession::ReleaseThreadSessions();

  int exitCode = -1;
  std::string out = Run(f, exitCode);
  EXPECT_EQ(exitCode, 0) << out;
  EXPECT_NE(out.find("saved=2 pauses=0 error=\n"), std::string::npos) << out;
  EXPECT_EQ(SharedLockFile->GetDoneSerial(), 2) << "the second user's counter raise was lost";
  EXPECT_EQ(f.Value(F("SELECT COUNT(*) FROM Slip")).toInt(), 2);

  // A save.lck closed to the group: refused at once, and the message says what to set.
  ASSERT_EQ(::chmod(QFile::encodeName(Environment->SaveLockFileName).constData(), 0644), 0);
  out = Run(f, exitCode);
  EXPECT_EQ(exitCode, 0) << out;
  EXPECT_NE(out.find("saved=-1 pauses=0 error="), std::string::npos) << out;
  EXPECT_NE(out.find(U("権限").toStdString()), std::string::npos) << out;
  EXPECT_EQ(out.find(U("他で書き込み中").toStdString()), std::string::npos) << out;
  EXPECT_EQ(f.Value(F("SELECT COUNT(*) FROM Slip")).toInt(), 2);

  // A database the group may only read: the cause and whom to ask, not the deletion step.
  ASSERT_EQ(::chmod(QFile::encodeName(Environment->SaveLockFileName).constData(), 0664), 0);
  const QString db = QDir(f.DataFolder()).filePath(QLatin1String(TDbSession::DatabaseFileName));
  ASSERT_EQ(::chmod(QFile::encodeName(db).constData(), 0640), 0);
  out = Run(f, exitCode);
  EXPECT_NE(out.find("saved=-1 pauses=0 error="), std::string::npos) << out;
  EXPECT_NE(out.find(U("書き込めません").toStdString()), std::string::npos) << out;
  EXPECT_NE(out.find(U("管理者").toStdString()), std::string::npos) << out;
  EXPECT_EQ(f.Value(F("SELECT COUNT(*) FROM Slip")).toInt(), 2);
}

}  // namespace
}  // namespace vesmar::test
