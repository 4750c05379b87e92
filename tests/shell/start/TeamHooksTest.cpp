// The send dialog's ranking upload that the start installs: the team data module's files in
// [GVXRanking] ExportDir, the errors as the staff are told them, and the ranking sender.
#include "scores/team/GVXTestFolder.h"

#include "core/settings/VesmarEnvironments.h"
#include "shell/start/TeamHooks.h"

#include <QDir>
#include <QFileInfo>

namespace vesmar::test {
namespace {

TEST(TeamHooksAtStart, TheRankingUploadWritesTheTeamFilesIntoTheExportFolder) {
  TGVXTestFolder f;
  FixedClock clock(EncodeDateTime(2024, 6, 3, 9, 30, 0, 0));
  TSendDlg::SetRankingUpload({});
  InstallTeamHooks();
  const TSendDlg::TRankingUpload upload = TSendDlg::RankingUpload();
  ASSERT_TRUE(upload.WriteFiles && upload.StartSender);
  f.Folder.AddShop(3, u"本店"_qs);
  f.Folder.AddStaff(5, u"山田"_qs);
  f.Slip(3, 1, EncodeDate(2024, 6, 1), {{"CustomerShopID", 3}, {"CustomerID", 1}, {"TaxType", 1}});
  f.Insert("Menu_T", {{"TechID", 200}, {"Caption", u"カット"_qs}});
  f.Insert("Slip_T", {{"ShopID", 3}, {"SlipID", 1}, {"No", 1}, {"Date", EncodeDate(2024, 6, 1)}, {"TechID", 200}});
  f.Slip(4, 1, EncodeDate(2024, 6, 1));  // another shop's slip stays out

  QStringList files;
  // The shop and staff files alone (a master send) into an export folder not made yet.
  const QString exportDir = Environment->GVXRanking.ExportDir;
  Environment->GVXRanking.ExportDir = f.Folder.Path() + u"/masters/upload"_qs;
  upload.WriteFiles(EncodeDate(2024, 6, 1), EncodeDate(2024, 6, 2), false, true, files);
  EXPECT_EQ(files, (QStringList{f.Folder.Path() + u"/masters/upload/shop_3_20240603_093000.csv"_qs,
                                f.Folder.Path() + u"/masters/upload/staff_3_20240603_093000.csv"_qs}));
  Environment->GVXRanking.ExportDir = exportDir;
  files.clear();
  upload.WriteFiles(EncodeDate(2024, 6, 1), EncodeDate(2024, 6, 2), true, true, files);
  const QString dir = IncludeTrailingPathDelimiter(Environment->GVXRanking.ExportDir);
  EXPECT_EQ(files, (QStringList{dir + u"slip_3_20240601_20240603_093000.csv"_qs, dir + u"customer_3_20240601_20240603_093000.csv"_qs,
                                dir + u"slipitem_3_20240601_20240603_093000.csv"_qs, dir + u"shop_3_20240603_093000.csv"_qs,
                                dir + u"staff_3_20240603_093000.csv"_qs}));
  for (const QString& file : files) EXPECT_TRUE(QFileInfo::exists(file)) << file.toStdString();
  // Without shops or staff the empty files are not listed.
  ScoresTestEmptyMasters();
  files.clear();
  upload.WriteFiles(EncodeDate(2024, 6, 1), EncodeDate(2024, 6, 2), false, true, files);
  EXPECT_TRUE(files.isEmpty());

  // A setting's own message reaches the staff; an engine's text goes to the error log only.
  Environment->GVXRanking.LargeCategoryID_Cut = 13;
  try {
    upload.WriteFiles(EncodeDate(2024, 6, 1), EncodeDate(2024, 6, 2), true, false, files);
    ADD_FAILURE() << "no error";
  } catch (const Exception& e) {
    EXPECT_TRUE(e.Message().contains(u"[GVXRanking] LargeCategoryID_Cut"_qs)) << e.what();
  }
  Environment->GVXRanking.LargeCategoryID_Cut = 1;
  // A value that is no number, a table that cannot be read.
  f.UpdateSlip(3, 1, {{"TechType", u"x"_qs}});
  for (const char* logged : {"TechType", "SELECT"}) {
    SCOPED_TRACE(logged);
    if (QByteArray(logged) == "SELECT") f.Folder.Exec(u"DROP TABLE Slip_R"_qs);
    try {
      upload.WriteFiles(EncodeDate(2024, 6, 1), EncodeDate(2024, 6, 2), true, false, files);
      ADD_FAILURE() << "no error";
    } catch (const Exception& e) {
      EXPECT_FALSE(e.Message().contains(QLatin1String(logged))) << e.what();
      EXPECT_TRUE(e.Message().contains(u"VESMAR_Error.log"_qs)) << e.what();
    }
    const QByteArray log = ReadBytes(IncludeTrailingPathDelimiter(Environment->LogDir) + u"VESMAR_Error.log"_qs);
    EXPECT_TRUE(log.contains(logged)) << log.constData();
  }

  // No sender program in the program folder: false, with the reason.
  QString error;
  EXPECT_FALSE(upload.StartSender(error));
  EXPECT_FALSE(error.isEmpty());
  TSendDlg::SetRankingUpload({});
}

}  // namespace
}  // namespace vesmar::test
