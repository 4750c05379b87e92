// Eight programs (this test program started again in its child role) on one shared folder of a
// small generated salon, each running a fixed number of rounds at full speed: a settled slip, a
// check-in, a reservation of one staff member at one time of tomorrow (the same slot for all),
// an edit of one customer (under the editor's lock), the shop's targets of the month and a
// stock receipt. Then every figure is checked: no slip number twice, every slip a program was
// told was saved there, every booking of the slot a reservation of its own with its menu and
// visit type (the book shows those beyond the member's columns as over his limit), the
// customer's last edit whole, the month's targets one program's whole sheet, the stock rows
// those of the receipts, and the engine's integrity check.

#include "shell/layout/SalonStart.h"
#include "support/TestSupport.h"

#include "core/model/CustomerClasses.h"
#include "core/model/MenuClasses.h"
#include "core/model/ShopClasses.h"
#include "core/model/StockClasses.h"
#include "core/model/VesmarSlipClasses.h"
#include "core/support/SharedLockFile.h"
#include "customers/data/VesmarCustomerDm.h"
#include "database/goods/VesmarItemsDm.h"
#include "frontdesk/reserve/VesmarReserveClasses.h"
#include "frontdesk/reserve/VesmarReserveDm.h"
#include "master/VesmarMasterDm.h"
#include "platform/inifile/IniFiles.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/DateUtils.h"
#include "scores/model/VesmarScores.h"
#include "scores/targets/VesmarMonthlyDm.h"
#include "slips/storage/VesmarSlipDm.h"

#include <QCoreApplication>
#include <QProcess>

#include <map>
#include <set>

#include <gtest/gtest.h>

namespace vesmar::test {
namespace {

constexpr int kLoadPrograms = 8;
constexpr int kLoadRounds = 5;
const TDateTime kLoadNow = EncodeDateTime(2026, 12, 18, 15, 0, 0, 0);
// The slot every program books: tomorrow 11:00.
const TDateTime kLoadSlot = EncodeDateTime(2026, 12, 19, 11, 0, 0, 0);

// The child role: the rounds on its parent's salon; a line per write that was confirmed.
TEST(SharedFolderLoadChild, DISABLED_Rounds) {
  const QString root = qEnvironmentVariable("VESMAR_LOAD_FOLDER");
  const int me = qEnvironmentVariableIntValue("VESMAR_LOAD_INDEX");
  ASSERT_FALSE(root.isEmpty());
  FixedClock clock(kLoadNow);
  SetRemoteSessionProbe([] { return false; });
  LoadInstallationSettings(root);
  GetDModuleMaster();
  TShop* shop = CurrentShop;
  ASSERT_NE(shop, nullptr);
  TStaff* staff = nullptr;
  for (TStaff* s : *AllStaffList)
    if (s->Shop() == shop) staff = staff ? staff : s;
  TVesmarMenuItem* tech = nullptr;
  for (TVesmarMenuItem* m : *AllTechMenuList)
    if (m->PrepaidItemType == 0 && !tech) tech = m;
  TVesmarMenuItem* goods = ItemMenuList->First();
  ASSERT_TRUE(staff && tech && goods);
  const int customerID = qEnvironmentVariableIntValue("VESMAR_LOAD_CUSTOMER");
  const auto slip = [&] {
    auto s = TVesmarSlip::New();
    s->Shop = shop;
    auto c = TCustomer::New();
    c->SetID(customerID);
    c->Shop = shop;
    s->SetCustomer(std::move(c));
    s->SetDate(Date());
    TVesmarSlipVisitType* vt = s->VisitTypes()->GetItem(0);
    vt->SetEnabled(true);
    vt->SetStaff(staff);
    s->Techs()->GetItem(s->Techs()->AddMenu(tech))->Staffs[0] = staff;
    s->Items()->GetItem(s->Items()->AddMenu(goods))->Count = 1;
    return s;
  };
  for (int k = 0; k < kLoadRounds; ++k) {
    auto settled = slip();
    const int id = GetDModuleSlip()->SaveSlip(settled.get(), false);
    EXPECT_GT(id, 0) << GetDModuleSlip()->LastSaveError.toStdString();
    if (id > 0) std::printf("slip %d\n", id);
    auto inShop = slip();
    const int inShopID = GetDModuleSlip()->SaveSlip(inShop.get(), true);
    EXPECT_GT(inShopID, 0) << GetDModuleSlip()->LastSaveError.toStdString();
    if (inShopID > 0) std::printf("inshop %d\n", inShopID);
    auto reserve = TReserveItem::New();
    reserve->Date = DateOf(kLoadSlot);
    reserve->SetTime(kLoadSlot);
    reserve->AcceptDate = Date();
    reserve->Customer()->SetID(-1);
    reserve->Customer()->FamilyName = QStringLiteral("P%1K%2").arg(me).arg(k);
    reserve->Menus()->AddItem(tech, false);
    TVesmarSlipVisitType* rvt = reserve->VisitTypes()->GetItem(0);
    rvt->SetEnabled(true);
    rvt->SetStaff(staff);
    rvt->Minutes = 60;
    reserve->CalcMinutes();
    reserve->AcceptStaff = staff;
    const int reserveID = GetDModuleReserve()->SaveReserve(reserve.get());
    EXPECT_GT(reserveID, 0) << GetDModuleReserve()->LastError.toStdString();
    if (reserveID > 0) std::printf("reserve %d P%dK%d\n", reserveID, me, k);
    // The customer, edited as the editor does: its lock taken, every edited field written.
    if (SharedLockFile->TakeCustomerLock(customerID, Now())) {
      auto c = TCustomer::New();
      if (GetDModuleCustomer()->LoadCustomer(shop->ID(), customerID, c.get())) {
        const QString mark = QStringLiteral("P%1K%2").arg(me).arg(k);
        c->FamilyName = mark;
        c->FirstName = mark;
        c->Address()->SetAddress1(mark);
        c->Address()->Tel1 = mark;
        if (GetDModuleCustomer()->SaveCustomer(c.get(), false) == customerID) std::printf("edit %s\n", qPrintable(mark));
      }
      SharedLockFile->UnlockCustomer(customerID);
    }
    auto target = TVesmarScore::NewForOwner(sotShop);
    target->InitItems();
    const int value = 1000 * me + k + 1;
    target->SetInteger(QStringLiteral("客数"), value);
    target->SetCurrency(QStringLiteral("総売上"), Currency(value));
    if (GetDModuleMonthly()->SaveTarget(shop->ID(), 2026, 12, target.get())) std::printf("target %d\n", value);
    auto receipt = TVesmarStockHistory::New();
    receipt->SetItem(goods);
    receipt->ShopID = shop->ID();
    receipt->InCount = 1;
    receipt->Date = Date();
    receipt->Memo = QStringLiteral("入荷 %1").arg(me);
    const int stockID = GetDModuleItems()->SaveStockHistory(receipt.get());
    if (stockID > 0) std::printf("stock %d\n", stockID);
    std::fflush(stdout);
  }
  ResetDataModules();
}

TEST(SharedFolderLoad, EightProgramsSavingAtOnceKeepEveryFigure) {
  TempFolder top;
  const QString root = top.Path() + QStringLiteral("/salon");
  TGenDataOptions o = SalonStartOptions();
  o.Now = kLoadNow;
  PrepareSalon(root, o);
  {
    TIniFile ini(root + QStringLiteral("/Vesmar_J.ini"));
    ini.WriteBool(QStringLiteral("Database"), QStringLiteral("DataShared"), true);
    ini.WriteInteger(QStringLiteral("SaveLock"), QStringLiteral("MaxTryCount"), 3000);
    ini.WriteInteger(QStringLiteral("SaveLock"), QStringLiteral("Interval"), 10);
  }
  FixedClock clock(kLoadNow);
  SetRemoteSessionProbe([] { return false; });
  LoadInstallationSettings(root);
  GetDModuleMaster();
  const int shop = CurrentShop->ID();
  TDbSession& db = *TDbSession::ForFolder(Environment->DatabaseDir);
  const int customer = db.SelectValue(QStringLiteral("SELECT MIN(CustomerID) FROM Customer WHERE ShopID = ? AND CustomerID > 0"), {shop}).toInt();
  const int slipsBefore = db.SelectValue(QStringLiteral("SELECT COUNT(*) FROM Slip WHERE ShopID = ?"), {shop}).toInt();
  const int stockBefore = db.SelectValue(QStringLiteral("SELECT COUNT(*) FROM Stock WHERE ShopID = ?"), {shop}).toInt();
  CloseInstallationSettings();

  std::vector<std::unique_ptr<QProcess>> programs;
  for (int i = 0; i < kLoadPrograms; ++i) {
    auto p = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("VESMAR_LOAD_FOLDER"), root);
    env.insert(QStringLiteral("VESMAR_LOAD_INDEX"), QString::number(i + 1));
    env.insert(QStringLiteral("VESMAR_LOAD_CUSTOMER"), QString::number(customer));
    p->setProcessEnvironment(env);
    p->start(QCoreApplication::applicationFilePath(),
             {QStringLiteral("--gtest_also_run_disabled_tests"), QStringLiteral("--gtest_filter=SharedFolderLoadChild.*")});
    programs.push_back(std::move(p));
  }
  std::multiset<int> slips, inShop, stock;
  std::multimap<int, QString> reserves;  // number, the booking's name
  QStringList edits;
  std::set<int> targets;
  for (auto& p : programs) {
    ASSERT_TRUE(p->waitForFinished(240000));
    const QByteArray out = p->readAllStandardOutput();
    EXPECT_EQ(p->exitCode(), 0) << out.toStdString();
    EXPECT_TRUE(out.contains("[  PASSED  ] 1 test")) << out.toStdString();
    for (const QByteArray& line : out.split('\n')) {
      const QList<QByteArray> w = line.trimmed().split(' ');
      if (w.size() == 3 && w[0] == "reserve") reserves.emplace(w[1].toInt(), QString::fromLatin1(w[2]));
      if (w.size() != 2) continue;
      if (w[0] == "slip") slips.insert(w[1].toInt());
      if (w[0] == "inshop") inShop.insert(w[1].toInt());
      if (w[0] == "stock") stock.insert(w[1].toInt());
      if (w[0] == "edit") edits << QString::fromLatin1(w[1]);
      if (w[0] == "target") targets.insert(w[1].toInt());
    }
  }
  FixedClock after(kLoadNow);
  LoadInstallationSettings(root);
  TDbSession& s = *TDbSession::ForFolder(Environment->DatabaseDir);
  const auto value = [&](const QString& sql, const QVariantList& params = {}) { return s.SelectValue(sql, params); };
  EXPECT_EQ(value(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
  // Every settled and in-shop slip a program was told was saved, each under a number of its own.
  EXPECT_EQ(slips.size(), size_t(kLoadPrograms * kLoadRounds));
  EXPECT_EQ(std::set<int>(slips.begin(), slips.end()).size(), slips.size()) << "a slip number given twice";
  EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM Slip WHERE ShopID = ?"), {shop}).toInt(), slipsBefore + int(slips.size()));
  for (int id : slips)
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM Slip_T WHERE ShopID = ? AND SlipID = ?"), {shop, id}).toInt(), 1) << id;
  EXPECT_EQ(inShop.size(), size_t(kLoadPrograms * kLoadRounds));
  EXPECT_EQ(std::set<int>(inShop.begin(), inShop.end()).size(), inShop.size()) << "an in-shop number given twice";
  for (int id : inShop)
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM _Slip WHERE ShopID = ? AND SlipID = ?"), {shop, id}).toInt(), 1) << id;
  // Every booking of the slot is a reservation of its own: no number taken by two programs,
  // each with its name, its menu and its visit type.
  EXPECT_EQ(reserves.size(), size_t(kLoadPrograms * kLoadRounds));
  std::set<int> reserveNumbers;
  for (const auto& [id, name] : reserves) reserveNumbers.insert(id);
  EXPECT_EQ(reserveNumbers.size(), reserves.size()) << "a reservation number given twice";
  EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM Reserved WHERE ShopID = ? AND FamilyName LIKE 'P%K%'"), {shop}).toInt(),
            int(reserves.size()));
  for (const auto& [id, name] : reserves) {
    SCOPED_TRACE(id);
    EXPECT_EQ(value(QStringLiteral("SELECT FamilyName FROM Reserved WHERE ShopID = ? AND ReservedID = ?"), {shop, id}).toString(), name);
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM Resev_Mn WHERE ShopID = ? AND ReservedID = ?"), {shop, id}).toInt(), 1);
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM Resev_V WHERE ShopID = ? AND ReservedID = ?"), {shop, id}).toInt(), 1);
  }
  // The customer holds one edit whole, the last one confirmed to its program.
  ASSERT_FALSE(edits.isEmpty());
  const auto row = s.SelectRows(QStringLiteral("SELECT FamilyName, FirstName, Address1, Tel1 FROM Customer WHERE ShopID = ? AND CustomerID = ?"),
                                {shop, customer});
  ASSERT_EQ(row.size(), 1u);
  const QString mark = row[0][0].toString();
  EXPECT_TRUE(edits.contains(mark)) << mark.toStdString();
  for (const QVariant& field : row[0]) EXPECT_EQ(field.toString(), mark) << "an edit mixed with another";
  // The month's targets: one program's sheet, whole.
  auto sheet = TVesmarScore::NewForOwner(sotShop);
  sheet->InitItems();
  GetDModuleMonthly()->LoadTarget(shop, 2026, 12, sheet.get());
  const int count = sheet->GetInteger(QStringLiteral("客数"));
  EXPECT_TRUE(targets.count(count)) << count;
  EXPECT_EQ(sheet->GetCurrency(QStringLiteral("総売上")), Currency(count));
  const QVariantList month = {int(sotShop), shop};
  EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM Target WHERE Year = 2026 AND Month = 12 AND OwnerType = ? AND OwnerID = ?"), month).toInt(),
            value(QStringLiteral("SELECT COUNT(DISTINCT ItemID) FROM Target WHERE Year = 2026 AND Month = 12 AND OwnerType = ? AND OwnerID = ?"), month).toInt())
      << "a target item stored twice";
  // Every receipt is a stock row of its own, and the item's stock rose by as many.
  EXPECT_EQ(stock.size(), size_t(kLoadPrograms * kLoadRounds));
  EXPECT_EQ(std::set<int>(stock.begin(), stock.end()).size(), stock.size()) << "a stock number given twice";
  EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM Stock WHERE ShopID = ? AND Memo LIKE '入荷 %'"), {shop}).toInt(),
            int(stock.size()));
  EXPECT_EQ(value(QStringLiteral("SELECT COUNT(DISTINCT StockID) FROM Stock WHERE ShopID = ?"), {shop}).toInt(),
            value(QStringLiteral("SELECT COUNT(*) FROM Stock WHERE ShopID = ?"), {shop}).toInt());
  EXPECT_GE(value(QStringLiteral("SELECT COUNT(*) FROM Stock WHERE ShopID = ?"), {shop}).toInt(), stockBefore + int(stock.size()));
  EXPECT_EQ(value(QStringLiteral("SELECT SUM(InCount) || '/' || COUNT(DISTINCT ItemID) FROM Stock WHERE ShopID = ? AND Memo LIKE '入荷 %'"),
                  {shop}).toString(),
            QStringLiteral("%1/1").arg(stock.size()));
  CloseInstallationSettings();
}

}  // namespace
}  // namespace vesmar::test
