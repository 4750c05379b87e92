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

class UtilityRun : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteInstallation(Temp.Path(), QStringLiteral("[General]\nCompanyID=7\nShopID=1\n"));
    LoadInstallationSettings(Temp.Path());
    TDModuleNew creator(Environment->DatabaseDir, [](const QString&) {}, {7, 1});
    for (const char* t : {"Slip.db", "Slip_R.db", "Slip_V.db", "Slip_T.db", "Slip_I.db"})
      creator.CreateTableIfMissing(QString::fromLatin1(t));
    Module = GetDModuleUtility();
    Module->OnStepProgress = [this](TObject*, int position, int max, const QString& caption) {
      Steps.push_back({position, max});
      Captions.push_back(caption);
    };
  }
  void TearDown() override {
    Module->OnStepProgress = {};
    ResetDataModules();
    TDbSession::ReleaseThreadSessions();
    TDModuleCustom::SetDataFolderSettingsProvider({});
    FinalizeEnvironments();
  }
  TempFolder Temp;
  TDModuleUtility* Module = nullptr;
  std::vector<std::pair<int, int>> Steps;
  QStringList Captions;
};

TEST(UtilityRunNames, KindsAndStepCounts) {
  using K = TSlipMaintenanceKind;
  EXPECT_EQ(GetSlipMaintenanceName(K::smMenuCategory), QStringLiteral("メニューカテゴリの整合性"));
  EXPECT_EQ(GetSlipMaintenanceName(K::smStock), QStringLiteral("商品在庫の再保存"));
  EXPECT_EQ(GetSlipMaintenanceName(K::smTaxRate), QStringLiteral("消費税率の変更"));
  QString name = QStringLiteral("unchanged");
  GetSlipMaintenanceName(10, name);
  EXPECT_EQ(name, QStringLiteral("unchanged"));
  GetSlipMaintenanceName(-1, name);
  EXPECT_EQ(name, QStringLiteral("unchanged"));

  EXPECT_EQ(TDModuleUtility::SlipMaintenanceStepCount(0), 0);
  EXPECT_EQ(TDModuleUtility::SlipMaintenanceStepCount(0x3FF), 22);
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
  Module->RunSlipMaintenance(kinds, {0, -1}, 0.0, Date());
  EXPECT_TRUE(Captions.isEmpty());

  Module->RunSlipMaintenance(kinds, {1, 10}, 0.0, Date());
  ASSERT_EQ(Captions.size(), 2);
  // The rate comes before the input method; both count 1 + 5 steps.
  EXPECT_EQ(Captions[0], QStringLiteral("消費税率の再設定中..."));
  EXPECT_EQ(Captions[1], QStringLiteral("消費税設定の再設定中..."));
  EXPECT_EQ(Steps[0], std::make_pair(0, 6));
  EXPECT_EQ(Steps[1], std::make_pair(1, 6));
}

}  // namespace
