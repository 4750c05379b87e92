// Salary slips on two PCs: a real second process (this test program started again in its
// child role) reads, changes and stores slips of the same data folder between this PC's read
// and its save. A slip changed, made or deleted there since this PC read it is neither
// overwritten nor deleted; after reading the month again this PC stores its own.
#include "SalaryDataFolder.h"

#include <QCoreApplication>
#include <QProcess>

#include <gtest/gtest.h>

namespace vesmar::test {
namespace {

const QString kChildFolder = QStringLiteral("VESMAR_SALARY_CHILD");
const QString kChildWork = QStringLiteral("VESMAR_SALARY_WORK");

std::unique_ptr<TQaSalarySlip> BaseSalarySlip(int staffID, long long yen) {
  auto slip = std::make_unique<TQaSalarySlip>();
  slip->ID = QString::number(staffID);
  slip->Caption = QStringLiteral("2024年5月度給与明細書");
  auto* row = new TQaSalaryRow;
  row->Caption = QStringLiteral("基本給");
  row->Value = Currency(yen);
  slip->Rows()->Add(row);
  return slip;
}

// The other PC: reads May 2024 afresh and, by VESMAR_SALARY_WORK, stores staff 1's slip with
// a new 基本給 ("change 250000"), stores a new slip of staff 2 ("make 2"), or deletes staff
// 1's slip ("delete 1"). Exits 0 when its write was taken.
TEST(SalarySlipOtherPc, WritesTheMonth) {
  const QString folder = qEnvironmentVariable(qPrintable(kChildFolder));
  if (folder.isEmpty()) GTEST_SKIP() << "the child role of SalarySlipTwoPcTest";
  const QStringList work = qEnvironmentVariable(qPrintable(kChildWork)).split(u' ');
  LoadInstallationSettings(folder);
  InitializeSalaryGlobals();
  {
    TDModuleSalary* m = GetDModuleSalary();
    TVesmarSalaryProject project;
    TSalaryDataFolder::SetMonth(project, 2024, 5);
    ASSERT_EQ(m->LoadProject(&project), 0);
    if (work.at(0) == QStringLiteral("change")) {
      TQaSalarySlip* slip = project.Slips()->FindByID(QStringLiteral("1"));
      ASSERT_NE(slip, nullptr);
      slip->Rows()->GetItem(0)->Value = Currency(work.at(1).toLongLong());
      EXPECT_TRUE(m->SaveSlip(&project, slip));
    } else if (work.at(0) == QStringLiteral("make")) {
      EXPECT_TRUE(m->SaveSlip(&project, BaseSalarySlip(work.at(1).toInt(), 111111).get()));
    } else {
      TQaSalarySlip* slip = project.Slips()->FindByID(work.at(1));
      ASSERT_NE(slip, nullptr);
      EXPECT_TRUE(m->DeleteSlip(&project, slip));
    }
  }
  ResetDataModules();
  FinalizeSalaryGlobals();
  CloseInstallationSettings();
}

class SalarySlipTwoPcTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TVesmarSalaryProject first;
    TSalaryDataFolder::SetMonth(first, 2024, 5);
    Folder.Module()->LoadProject(&first);
    ASSERT_TRUE(Folder.Module()->SaveProject(&first));
    ASSERT_TRUE(Folder.Module()->SaveSlip(&first, BaseSalarySlip(1, 200000).get()));
    TSalaryDataFolder::SetMonth(Here, 2024, 5);
    ASSERT_EQ(Folder.Module()->LoadProject(&Here), 0);  // this PC reads the month
  }
  // The other PC's write, done and finished before this PC goes on.
  void OtherPc(const QString& work) {
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(kChildFolder, Folder.Path());
    env.insert(kChildWork, work);
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=SalarySlipOtherPc.*")});
    ASSERT_TRUE(child.waitForFinished(120000));
    ASSERT_EQ(child.exitCode(), 0) << child.readAll().toStdString();
  }
  QString Stored(int staffID) const {
    return Folder.Value(QStringLiteral("SELECT Data FROM Salary_Slip WHERE ProjectID = 202405 AND StaffID = ?"), {staffID})
        .toString();
  }
  TQaSalarySlip* Mine(int staffID) const { return Here.Slips()->FindByID(QString::number(staffID)); }

  TSalaryDataFolder Folder;
  TVesmarSalaryProject Here;
};

TEST_F(SalarySlipTwoPcTest, AStaleCopyIsRefusedAndStoredOnceTheMonthIsReadAgain) {
  TDModuleSalary* m = Folder.Module();
  OtherPc(QStringLiteral("change 250000"));
  Mine(1)->Rows()->GetItem(0)->Value = Currency(210000);
  EXPECT_FALSE(m->SaveSlip(&Here, Mine(1)));
  EXPECT_TRUE(m->SlipChangedElsewhere);
  EXPECT_TRUE(Stored(1).contains(QStringLiteral("250000"))) << "the other PC's slip stays";
  EXPECT_FALSE(m->DeleteSlip(&Here, Mine(1)));
  EXPECT_TRUE(m->SlipChangedElsewhere);
  EXPECT_FALSE(Stored(1).isEmpty());

  // Read again, this PC's amount is stored, and its next save goes through as well.
  ASSERT_EQ(m->LoadProject(&Here), 0);
  Mine(1)->Rows()->GetItem(0)->Value = Currency(210000);
  EXPECT_TRUE(m->SaveSlip(&Here, Mine(1)));
  EXPECT_FALSE(m->SlipChangedElsewhere);
  Mine(1)->Rows()->GetItem(0)->Value = Currency(220000);
  EXPECT_TRUE(m->SaveSlip(&Here, Mine(1)));
  EXPECT_TRUE(Stored(1).contains(QStringLiteral("220000")));
}

TEST_F(SalarySlipTwoPcTest, ASlipMadeOrDeletedElsewhereIsNeitherOverwrittenNorMadeAgain) {
  TDModuleSalary* m = Folder.Module();
  // Staff 2 had no slip when this PC read the month; the other PC made one meanwhile.
  OtherPc(QStringLiteral("make 2"));
  EXPECT_FALSE(m->SaveSlip(&Here, BaseSalarySlip(2, 190000).get()));
  EXPECT_TRUE(m->SlipChangedElsewhere);
  EXPECT_TRUE(Stored(2).contains(QStringLiteral("111111")));
  // A member nobody wrote meanwhile gets his new slip.
  EXPECT_TRUE(m->SaveSlip(&Here, BaseSalarySlip(3, 170000).get()));
  // Staff 1's slip deleted on the other PC: this PC's copy does not bring it back.
  OtherPc(QStringLiteral("delete 1"));
  EXPECT_FALSE(m->SaveSlip(&Here, Mine(1)));
  EXPECT_TRUE(m->SlipChangedElsewhere);
  EXPECT_TRUE(Stored(1).isEmpty());
  EXPECT_FALSE(m->DeleteSlip(&Here, Mine(1)));
  EXPECT_TRUE(m->SlipChangedElsewhere);
}

}  // namespace
}  // namespace vesmar::test
