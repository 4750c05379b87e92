// The slip maintenance run: the names of its kinds, the steps it counts and the steps it
// announces in its fixed order.

#include "database/utility/DModuleUtility.h"

#include "core/settings/VesmarEnvironments.h"
#include "database/DModuleNew.h"
#include "platform/db/DbSession.h"
#include "support/Installation.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

using namespace vesmar::test;

namespace {

// Records each announced step in two lists that grow together: Steps[i] holds the position and
// maximum that came with Captions[i]. A test that clears one of them must not pair them up
// afterwards.
class UtilityRun : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteInstallation(Temp.Path(), QStringLiteral("[General]\nCompanyID=7\nShopID=1\n"));
    LoadInstallationSettings(Temp.Path());
    TDModuleNew creator(Environment->DatabaseDir, [](const QString&) {}, {7, 1});
    for (const char* t : {"Slip.db", "Slip_R.db", "Slip_V.db", "Slip_T.db", "Slip_I.db", "Slip_Ap.db", "Slip_W.db",
                          "Slip_C.db", "Menu_T.db", "Menu_I.db", "Cate_T.db", "Cate_I.db", "Cate_LT.db", "Cate_LI.db",
                          "Customer.db", "Work.db", "Stock.db"})
      creator.CreateTableIfMissing(QString::fromLatin1(t));
    Module = GetDModuleUtility();
    // The stock step throws without a loader, so one is set that reports each slip as gone. That
    // is enough to let the run pass through the step.
    TDModuleUtility::SetSlipLoader([](int, int, TVesmarSlip*) { return false; });
    Module->OnStepProgress = [this](TObject*, int position, int max, const QString& caption) {
      Steps.push_back({position, max});
      Captions.push_back(caption);
    };
  }
  void TearDown() override {
    // The handler captures this and has to go before the fixture does.
    Module->OnStepProgress = {};
    TDModuleUtility::SetSlipLoader({});
    ResetDataModules();
    TDbSession::ReleaseThreadSessions();
    TDModuleCustom::SetDataFolderSettingsProvider({});
    FinalizeEnvironments();
  }
  TDbSession& Db() const { return *TDbSession::ForFolder(Environment->DatabaseDir); }
  QVariant Value(const QString& sql) const { return Db().SelectValue(sql); }

  TempFolder Temp;
  TDModuleUtility* Module = nullptr;
  std::vector<std::pair<int, int>> Steps;
  QStringList Captions;
};

// The names and step counts need neither a database nor a loaded environment, so these checks run
// without the fixture.
TEST(UtilityRunNames, KindsAndStepCounts) {
  using K = TSlipMaintenanceKind;
  EXPECT_EQ(GetSlipMaintenanceName(K::smMenuCategory), QStringLiteral("メニューカテゴリの整合性"));
  EXPECT_EQ(GetSlipMaintenanceName(K::smStock), QStringLiteral("商品在庫の再保存"));
  EXPECT_EQ(GetSlipMaintenanceName(K::smTaxRate), QStringLiteral("消費税率の変更"));
  QString name = QStringLiteral("unchanged");
  // Ten kinds are numbered from 0 to 9. For the numbers just outside, 10 and -1, the string passed
  // in is left as it was.
  GetSlipMaintenanceName(10, name);
  EXPECT_EQ(name, QStringLiteral("unchanged"));
  GetSlipMaintenanceName(-1, name);
  EXPECT_EQ(name, QStringLiteral("unchanged"));

  EXPECT_EQ(TDModuleUtility::SlipMaintenanceStepCount(0), 0);
  // 0x3FF sets the ten lowest bits, one for each kind.
  EXPECT_EQ(TDModuleUtility::SlipMaintenanceStepCount(0x3FF), 22);
  // One step for each of the seven tables whose dates follow the slip.
  EXPECT_EQ(TDModuleUtility::SlipMaintenanceStepCount(SlipMaintenanceBit(K::smDetailDate)), 7);
  EXPECT_EQ(TDModuleUtility::SlipMaintenanceStepCount(SlipMaintenanceBit(K::smTaxType)), 5);
}

TEST_F(UtilityRun, NothingChosenAnnouncesNothing) {
  Module->RunSlipMaintenance(0, {}, 0.0, Date());
  EXPECT_TRUE(Captions.isEmpty());
}

TEST_F(UtilityRun, TaxStepsCountEvenWhenTheirOptionKeepsThemFromRunning) {
  using K = TSlipMaintenanceKind;
  const TSlipMaintenanceKinds kinds = SlipMaintenanceBit(K::smTaxType) | SlipMaintenanceBit(K::smTaxRate);
  // The first option is the input method, where 0 means leave it alone; the second is the rate in
  // percent, where -1 means leave it alone.
  Module->RunSlipMaintenance(kinds, {0, -1}, 0.0, Date());
  EXPECT_TRUE(Captions.isEmpty());

  Module->RunSlipMaintenance(kinds, {1, 10}, 0.0, Date());
  ASSERT_EQ(Captions.size(), 2);
  // The rate comes before the input method; both count 1 + 5 steps.
  EXPECT_EQ(Captions[0], QStringLiteral("消費税率の再設定中..."));
  EXPECT_EQ(Captions[1], QStringLiteral("消費税設定の再設定中..."));
  // The position is the number of steps begun before this one, so the first report is 0. The
  // maximum stays at 6 although two steps are announced.
  EXPECT_EQ(Steps[0], std::make_pair(0, 6));
  EXPECT_EQ(Steps[1], std::make_pair(1, 6));

  // Steps still holds the two entries of the run before, so from here on the captions alone are
  // compared.
  Captions.clear();
  Module->RunSlipMaintenance(kinds, {0, 0}, 0.0, Date());
  EXPECT_EQ(Captions, QStringList{QStringLiteral("消費税率の再設定中...")}) << "0 % is a rate";
}

TEST_F(UtilityRun, AllKindsAnnounceEighteenOfTheTwentyTwoStepsInTheirFixedOrder) {
  // The tables are empty, so this checks the announcements and their order and not the work of the
  // steps.
  Module->RunSlipMaintenance(0x3FF, {1, 10}, 0.0, Date());
  const QStringList expected = {
      QStringLiteral("技術メニューカテゴリの調整中..."),       QStringLiteral("店販メニューカテゴリの調整中..."),
      QStringLiteral("カテゴリ参照の調整中..."),               QStringLiteral("顧客種別の調整中..."),
      QStringLiteral("参照テーブルの日付を調整中..."),         QStringLiteral("来店種別テーブルの日付を調整中..."),
      QStringLiteral("技術明細テーブルの日付を調整中..."),     QStringLiteral("店販明細テーブルの日付を調整中..."),
      QStringLiteral("作業テーブルの日付を調整中..."),         QStringLiteral("アプローチテーブルの日付を調整中..."),
      QStringLiteral("クレームテーブルの日付を調整中..."),     QStringLiteral("商品在庫の再設定中..."),
      QStringLiteral("伝票顧客情報の再設定中..."),             QStringLiteral("作業データの再設定中..."),
      QStringLiteral("伝票担当者情報の再設定中..."),           QStringLiteral("消費税率の再設定中..."),
      QStringLiteral("消費税設定の再設定中..."),               QStringLiteral("次回予定日の自動設定中..."),
  };
  EXPECT_EQ(Captions, expected);
  ASSERT_EQ(Steps.size(), 18u);
  // Announced steps are numbered without gaps from 0 to 17. The tax type counts as five steps but
  // is announced once, which accounts for the four missing up to 22.
  for (size_t i = 0; i < Steps.size(); ++i) EXPECT_EQ(Steps[i], std::make_pair(static_cast<int>(i), 22)) << i;
}

// The announced steps do their work over the run's period, in the run's order: the detail
// date first (so that a technique line dated off its slip is then converted), the rate
// before the input method (the amounts converted by the new rate), the next dates last on
// the three slip tables.
TEST_F(UtilityRun, TheChosenStepsWorkInTheirOrder) {
  using K = TSlipMaintenanceKind;
  // Noon on 20 April, ten days after the repaired day, so the result does not depend on the date
  // the test is run.
  FixedClock clock(EncodeDate(2026, 4, 20) + 0.5);
  const TDateTime day = EncodeDate(2026, 4, 10), before = day - 30;
  // Two visits of the same customer 30 days apart. The earlier one lies outside the run's period
  // but is needed for the visit cycle.
  for (const auto& [slip, date] : {std::pair{1, day}, std::pair{2, before}}) {
    const QVariantList keys{slip, date};
    // NextDate is bound to the slip's own date, so the next visit starts out 0 days away in all
    // three tables.
    Db().ExecNative(QStringLiteral("INSERT INTO Slip (ShopID, SlipID, \"Date\", TaxType, TaxRate, CustomerShopID, "
                                   "CustomerID, NextDate) VALUES (1, ?, ?, 1, 0.08, 1, 50, ?)"),
                    keys + QVariantList{date});
    Db().ExecNative(QStringLiteral("INSERT INTO Slip_R (ShopID, SlipID, \"Date\", TaxType, TaxRate, CustomerShopID, "
                                   "CustomerID, TechCount, IsClaim, NextDate, TechSalesWithoutTax, "
                                   "TotalSalesWithoutTax) VALUES (1, ?, ?, 1, 0.08, 1, 50, 1, 0, ?, 1000, 1000)"),
                    keys + QVariantList{date});
    Db().ExecNative(QStringLiteral("INSERT INTO Slip_V (ShopID, SlipID, VisitTypeID, \"Date\", CustomerShopID, "
                                   "CustomerID, NextDate, TechSalesWithoutTax) VALUES (1, ?, 1, ?, 1, 50, ?, 1000)"),
                    keys + QVariantList{date});
  }
  // Dated three days before the one-day period. The tax step can find this line only after the
  // date step has moved it onto its slip's day.
  Db().ExecNative(QStringLiteral("INSERT INTO Slip_T (ShopID, SlipID, No, \"Date\", Price, Off, SalesWithoutTax) "
                                 "VALUES (1, 1, 0, ?, 1000, 0, 1000)"),
                  {day - 3});
  // Any value other than 0 will do, to show that the run resets the counter itself.
  Module->OrphanDetailRows = 7;
  const TSlipMaintenanceKinds kinds = SlipMaintenanceBit(K::smDetailDate) | SlipMaintenanceBit(K::smTaxRate) |
                                      SlipMaintenanceBit(K::smTaxType) | SlipMaintenanceBit(K::smNextDate);
  Module->RunSlipMaintenance(kinds, {2, 10}, day, day);
  EXPECT_EQ(Module->OrphanDetailRows, 0) << "counted anew by each run";
  EXPECT_DOUBLE_EQ(Value(QStringLiteral("SELECT \"Date\" FROM Slip_T")).toDouble(), day);
  // 1000 at the new 10 % gives 1100. Had the input method been converted before the rate was
  // changed, the old 8 % would have given 1080.
  EXPECT_NEAR(Value(QStringLiteral("SELECT Price FROM Slip_T")).toDouble(), 1100, 1e-9);
  // The cycle is 30 days / 2 visits: the next date of the day's visit (0 days away) moves on 15.
  for (const char* table : {"Slip", "Slip_R", "Slip_V"}) {
    const auto row = Db().SelectRows(
        QStringLiteral("SELECT NextDate, TaxType FROM %1 WHERE SlipID = 1").arg(QLatin1String(table)))[0];
    // 10 April plus 15 days is 25 April.
    EXPECT_DOUBLE_EQ(row[0].toDouble(), day + 15) << table;
    if (QLatin1String(table) != QLatin1String("Slip_V")) {
      EXPECT_EQ(row[1].toInt(), 2) << table;
    }
  }
  // The option is given in percent and stored as a fraction, so 10 becomes 0.10.
  EXPECT_NEAR(Value(QStringLiteral("SELECT TaxRate FROM Slip WHERE SlipID = 1")).toDouble(), 0.10, 1e-9);
  EXPECT_NEAR(Value(QStringLiteral("SELECT TechSalesWithoutTax FROM Slip_R WHERE SlipID = 1")).toDouble(), 1100, 1e-9);
  EXPECT_NEAR(Value(QStringLiteral("SELECT TechSalesWithoutTax FROM Slip_V WHERE SlipID = 1")).toDouble(), 1100, 1e-9);
  EXPECT_NEAR(Value(QStringLiteral("SELECT TaxRate FROM Slip WHERE SlipID = 2")).toDouble(), 0.08, 1e-9)
      << "a slip before the period";
}

TEST_F(UtilityRun, AnErrorStopsTheLaterStepsAndTheEarlierOnesStayCommitted) {
  using K = TSlipMaintenanceKind;
  const TDateTime day = EncodeDate(2026, 4, 10);
  // Type 3 on a customer's first counted visit is wrong and will be set to 1, which makes the
  // first step's work visible.
  Db().ExecNative(QStringLiteral("INSERT INTO Slip_V (ShopID, SlipID, VisitTypeID, CustomerShopID, CustomerID, "
                                 "CustomerTypeID, StaffID, \"Date\") VALUES (1,1,1,1,50,3,12,?)"),
                  {day});
  Db().ExecNative(QStringLiteral("INSERT INTO Slip (ShopID, SlipID, StaffID, \"Date\") VALUES (1,1,0,?)"), {day});
  // The work step, the second of the three chosen, fails for lack of its source table.
  Db().ExecNative(QStringLiteral("DROP TABLE Work"));
  Db().SchemaChanged();
  const TSlipMaintenanceKinds kinds =
      SlipMaintenanceBit(K::smCustomerType) | SlipMaintenanceBit(K::smWork) | SlipMaintenanceBit(K::smStaff);
  EXPECT_ANY_THROW(Module->RunSlipMaintenance(kinds, {}, day, day));
  // A step is announced before it does its work, so the failing one is still in the list while the
  // staff step after it is not.
  EXPECT_EQ(Captions, (QStringList{QStringLiteral("顧客種別の調整中..."), QStringLiteral("作業データの再設定中...")}));
  EXPECT_EQ(Value(QStringLiteral("SELECT CustomerTypeID FROM Slip_V")).toInt(), 1) << "the step before stays done";
  // The visit row has staff 12, so the header would show 12 if the staff step had run.
  EXPECT_EQ(Value(QStringLiteral("SELECT StaffID FROM Slip")).toInt(), 0) << "the step after never ran";
  EXPECT_FALSE(Db().InTransaction());
}

}  // namespace
