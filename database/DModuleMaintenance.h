#pragma once
// The start-up maintenance of the data folder: creates the tables it lacks, adds the
// fields older tables lack, runs the one-off fills and the checks of every start, and
// writes what it did into Db_Check.log in the log folder.
//
// The sequence has 83 fixed steps; each probes the folder first and does only what is
// missing, so a second start changes nothing. The creation steps go through the
// table-definition module (TDModuleNew), the field, fill and check steps through the
// upgrade module (TDModuleUpgrade). Each step runs in one transaction: a step that fails
// is logged with "●", its tables are left as they were, the sequence ends there (the
// settings are not saved, Db_Check.log is not written) and the next start tries again.
// Before step 1 the base tables an installation brings are created when missing.

#include "core/support/DModuleCustom.h"
#include "platform/db/BatchMove.h"
#include "platform/rtl/StringList.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class TDModuleNew;
class TDModuleUpgrade;
class TQuery;
class TTable;
class TXvWaitDialog;

// Runs the whole maintenance sequence on the data folder of the current settings
// (Environment()). Every log text is passed to OnLog (when set) as it is written, and the
// time-stamped log lines replace the contents of Log (when given). Returns true when a
// counted step changed something. A step that fails is logged with "●", its tables are
// left as they were and the error is raised to the caller after Log was filled; the
// remaining steps do not run and the next start tries again.
bool RunDatabaseMaintenance(TStringList* Log,
                            std::function<void(QObject* Sender, const QString& Text)> OnLog);

// The start's upgrades of the stores that business folders keep, filled by the shell at start
// (empty: the upgrade is not built). Each runs after the database's own steps, once per
// installation (remembered in [Maintenance] of the main INI file, written when it succeeded);
// a failure is logged with "●" and tried again at the next start.
struct TMaintenanceHooks {
  // The chain sheets' targets of one visit type ("Tg_Visit_Wq.db") that earlier versions
  // stored: each month whose shop has no monthly target gets their sum as that target; gives
  // the months written.
  std::function<int()> CopyVisitTypeTargets;
};
TMaintenanceHooks& MaintenanceHooks();

class TDModuleMaintenance : public TDModuleCustom {
 public:
  using TLogEvent = std::function<void(QObject* Sender, const QString& Text)>;

  TDModuleMaintenance();
  ~TDModuleMaintenance() override;

  // Points the module at the data folder and makes its two helper modules; needs the
  // settings object.
  void DataModuleCreate() override;

  // The sequence; true when a counted step changed something. Raises when a step fails.
  bool Execute();
  // One step of the sequence (1 to 83); true when it reports a change.
  bool RunStep(int step);

  // Adds fields to a table when its probe field is missing: "○" + TableName +
  // "を確認しています", then TableName + "は最新です" (false) or, after the statement ran,
  // TableName + "を変更しました" (true).
  bool AddFields(const QString& TableName, const QString& ProbeField, const QString& AlterSQL);
  // Writes the log line "[yyyy/mm/dd hh:nn:ss]" + Text, after handing Text to OnLog.
  void Log(const QString& Text);
  // After the steps: the planner's statistics judged, and updated in the background when
  // they are missing or old ("○統計情報を更新します").
  void CheckStatistics();
  // Starts the wait dialog when it is not shown yet.
  void ShowWait();
  // Makes (or replaces) the work table with the query's result; a primary index on
  // IndexFields ("A;B") when given.
  bool CopyQueryToTable(const QString& TableName, const QString& SQL, const QString& IndexFields);

  TLogEvent OnLog;
  const TStringList& LogLines() const { return FLogLines; }
  // The name of the maintenance log in the log folder.
  static const char* const LogFileName;

  TTable* TableTool = nullptr;
  TQuery* QueryTool = nullptr;
  TXvWaitDialog* WaitDialog = nullptr;
  TBatchMove BM_Temp;
  TTable* TableTemp = nullptr;
  TQuery* QueryTemp = nullptr;

  TDModuleNew* DModuleNew() const { return FNew.get(); }
  TDModuleUpgrade* DModuleUpgrade() const { return FUpgrade.get(); }

 private:
  bool CreateCampaignList();  // step 2
  bool CreateCampaignMail();  // step 3
  void ImportCampaignLists();
  void CheckIntroMemos();  // step 80, its flag written at once
  // After the steps: campaign edit passwords stored as typed by older versions are stored as
  // digests ("○DMのパスワード N 件を保護しました"); nothing of a password is logged.
  void DigestCampaignPasswords();
  // After the steps, once: the visit types' targets into the shops' monthly targets
  // (MaintenanceHooks().CopyVisitTypeTargets).
  void CopyVisitTypeTargets();
  void CheckCustomerVisitDates();
  void SaveSettings();
  // A record of the start's work in the settings (a step done, a flag): one that cannot be
  // written (settings this user may not change, a full disk) goes to the error log, and the
  // start goes on; the work is looked at again at the next start.
  void Record(const std::function<void()>& write);
  void WriteLogFile();
  void ShowProgress(int maximum, int position);
  void EndProgress();

  TStringList FLogLines;
  std::unique_ptr<TDModuleNew> FNew;
  std::unique_ptr<TDModuleUpgrade> FUpgrade;
  bool FFailureLogged = false;
};
