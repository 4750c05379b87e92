/*
 * Gives the send dialog two functions: one writes the ranking CSV files, the other starts the
 * program that sends them. InstallTeamHooks hands over the pair. Both functions read Environment
 * when they run, not when they are installed, so the settings must be loaded before the first
 * upload.
 */
#include "shell/start/TeamHooks.h"

#include "core/settings/VesmarEnvironments.h"
#include "platform/rtl/Formats.h"
#include "platform/rtl/SysUtils.h"
#include "scores/team/VesmarGVXDm.h"
#include "shell/services/CompanionPrograms.h"

#include <QDir>

namespace {

// Names are appended as the files are made, so those already in files stay there when an exception
// ends the run.
void TeamHooksWriteFiles(TDateTime start, TDateTime end, bool slips, bool masters, QStringList& files) {
  TDModuleGVX* dm = GetDModuleGVX();
  const QString dir = IncludeTrailingPathDelimiter(Environment->GVXRanking.ExportDir);
  const int shopID = Environment->ShopID;
  try {
    if (slips) {
      dm->ExportDailySlipCSV(dir, shopID, start, end, files);
      dm->ExportDailySlipItemCSV(dir, shopID, start, end, files);
    }
    if (!masters) return;
    ForceDirectories(NormalizePath(dir));
    // Taken once before the loop, so both files of a run share it: shop 3 gives "shop_3_" and
    // "staff_3_" with the same ending.
    const QString stamp = FormatDateTime(QStringLiteral("yyyymmdd_hhnnss"), Now());
    QStringList failed;
    for (const bool shops : {true, false}) {
      const QString name = dir + (shops ? QStringLiteral("shop_") : QStringLiteral("staff_")) +
                           QStringLiteral("%1_").arg(shopID) + stamp + QStringLiteral(".csv");
      // A negative count means the file failed. It is collected instead of thrown at once, so the
      // staff file is still tried and one message names both.
      const int lines = shops ? dm->ExportShopCSV(name) : dm->ExportStaffCSV(name);
      if (lines > 0) files.append(name);
      if (lines < 0) failed.append(QDir::toNativeSeparators(name));
    }
    if (!failed.isEmpty())
      throw EInOutError(QStringLiteral("ファイル %1 に書き込めませんでした。\n出力先のフォルダ（[GVXRanking] ExportDir）を確認してください。")
                            .arg(failed.join(QStringLiteral("、"))));
  } catch (const EGVXSettingError&) {
    throw;  // names the setting to mend
  } catch (const EInOutError&) {
    throw;  // names the file that cannot be written
  } catch (const std::exception& e) {
    // A table that cannot be read, a value that is no number: the data layer's text and
    // statement stay in the error log.
    AddErrorLogLine(QStringLiteral(" [ランキングデータの作成] ") + ErrorLogText(e));
    throw Exception(QStringLiteral("データの読み込みに失敗しました。詳しくはエラーログ (VESMAR_Error.log) をご覧ください。"));
  }
}

bool TeamHooksStartSender(QString& error) {
  return TCompanionPrograms::FromEnvironment().StartRankingSender(Environment->GVXRanking.SendExeName,
                                                                  Environment->GVXRanking.ExportDir, &error);
}

}  // namespace

TSendDlg::TRankingUpload TeamRankingUpload() { return {TeamHooksWriteFiles, TeamHooksStartSender}; }

void InstallTeamHooks() { TSendDlg::SetRankingUpload(TeamRankingUpload()); }
