/*
 * Brings the database up to date when the program starts. DataModuleCreate sets up a creator for
 * new tables and an upgrader for existing ones, both reporting through this module's log and wait
 * dialog. Execute makes the base tables, runs steps 1 to 83 in order and ends with passes over
 * passwords, targets, statistics, settings and the log file. An exception in a step ends the run
 * and reaches the caller, while the password and target passes log their failures and let the
 * start go on. Flags in the settings keep one-time work from being repeated.
 */
#include "database/DModuleMaintenance.h"

#include "database/DatabaseStatistics.h"
#include "platform/rtl/TextLiterals.h"

#include "core/dates/DateUtilsFromCalEx.h"
#include "core/settings/VesmarEnvironments.h"
#include "core/support/DModuleSecure.h"
#include "database/DModuleNew.h"
#include "database/DModuleUpgrade.h"
#include "platform/db/DbError.h"
#include "platform/db/DbQuery.h"
#include "platform/db/DbSession.h"
#include "platform/db/DbTable.h"
#include "platform/rtl/Cp932.h"
#include "platform/rtl/Formats.h"
#include "platform/rtl/SysUtils.h"
#include "ui/controls/XvWaitDialog.h"

namespace {


TVesmarEnvironment& Env() {
  if (!Environment) throw Exception(U("設定が読み込まれていません"));
  return *Environment;
}

}  // namespace

const char* const TDModuleMaintenance::LogFileName = "Db_Check.log";

TDModuleMaintenance::TDModuleMaintenance() {
  // TableTool and QueryTool serve AddFields; TableTemp, QueryTemp and BM_Temp serve
  // CopyQueryToTable. Neither helper disturbs what the other has open.
  TableTool = &AddComponent<TTable>(QStringLiteral("TableTool"));
  QueryTool = &AddComponent<TQuery>(QStringLiteral("QueryTool"));
  WaitDialog = &AddComponent<TXvWaitDialog>(QStringLiteral("WaitDialog"));
  TableTemp = &AddComponent<TTable>(QStringLiteral("TableTemp"));
  QueryTemp = &AddComponent<TQuery>(QStringLiteral("QueryTemp"));
  BM_Temp.Source = QueryTemp;
  BM_Temp.Destination = TableTemp;
  BM_Temp.Mode = TBatchMode::batCopy;

  WaitDialog->Caption = U("しばらくお待ちください...");
  WaitDialog->SetWaitType(wtAnimation);
  WaitDialog->AllowAbort = false;
  WaitDialog->Msg = U("ただいま処理中です。\r\n\r\nしばらくお待ちください…");
  WaitDialog->CompletedMsg = U("処理は完了しました\r\n\r\n「完了」を押してください");
  WaitDialog->CompletedAction = caClose;
}

TDModuleMaintenance::~TDModuleMaintenance() {
  // Both helpers hold callbacks into this object, so they are released while its log and wait
  // dialog still exist.
  FUpgrade.reset();
  FNew.reset();
}

void TDModuleMaintenance::DataModuleCreate() {
  TVesmarEnvironment& env = Env();
  TDModuleCustom::DataModuleCreate();
  // An empty DatabaseDir keeps the folder the base class set up. The directory has to be settled
  // before DataFolder is handed to the two helpers.
  if (!env.DatabaseDir.isEmpty()) SetDatabaseDir(env.DatabaseDir);

  auto log = [this](const QString& text) { Log(text); };
  FNew = std::make_unique<TDModuleNew>(DataFolder, log, TDModuleNew::TSettings{env.CompanyID, env.ShopID});
  // The upgrader works on these values and shows its changes through Settings(); CheckIntroMemos,
  // CheckCustomerVisitDates and SaveSettings write them back later.
  TDModuleUpgrade::TSettings settings;
  settings.ShopID = env.ShopID;
  settings.RoundType = env.RoundType;
  settings.TechUseAllMenu = env.TechMenu.UseAllMenu;
  settings.ItemUseAllMenu = env.ItemMenu.UseAllMenu;
  settings.CustomerKeySetted = env.Maintenance.Customer_CustomerKey_Setted;
  settings.NextMemoIntroChecked = env.ReadString(QStringLiteral("Maintenance"),
                                                 QStringLiteral("NextMemoIntroChecked"), QStringLiteral("0"));
  // Only the text 1 counts as done, with or without blanks around it; a missing entry reads as 0.
  settings.CustomerVisitDatesSet =
      env.ReadString(QStringLiteral("Maintenance"), QStringLiteral("Customer_VisitDates_Setted"), QStringLiteral("0"))
          .trimmed() == QStringLiteral("1");
  FUpgrade = std::make_unique<TDModuleUpgrade>(DataFolder, log, settings);
  FUpgrade->IsNationalHoliday = [](TDateTime day) { return IsNationalHoliday(day); };

  FNew->OnShowWait = [this] { ShowWait(); };
  FUpgrade->OnShowWait = [this] { ShowWait(); };
  FUpgrade->OnProgress = [this](int maximum, int position) { ShowProgress(maximum, position); };
  FUpgrade->OnProgressEnd = [this] { EndProgress(); };
  // The introductions become relations in the same unit of work as the new table.
  FNew->OnCustomerRelationCreated = [this] { FUpgrade->ConvertIntroducedRelations(); };
}

// ---------------------------------------------------------------- log and wait dialog

void TDModuleMaintenance::Log(const QString& Text) {
  // The listener gets the plain text, FLogLines the text with the time. A line that starts with ●
  // marks the failure as reported, which keeps Execute from logging the same exception again.
  if (OnLog) OnLog(nullptr, Text);
  FLogLines.Add(u'[' + FormatDateTime(QStringLiteral("yyyy/mm/dd hh:nn:ss"), Now()) + u']' + Text);
  if (Text.startsWith(u'●')) FFailureLogged = true;
  WaitDialog->Repaint();
}

void TDModuleMaintenance::ShowWait() {
  if (!WaitDialog->Showing()) WaitDialog->Start();
  WaitDialog->Repaint();
}

void TDModuleMaintenance::ShowProgress(int maximum, int position) {
  // Changes the animation into a bar at the first report. EndProgress changes it back without
  // closing the dialog, ready for the next step.
  if (WaitDialog->WaitType() != wtProgress) WaitDialog->SetWaitType(wtProgress);
  if (!WaitDialog->Showing()) WaitDialog->Start();
  bool aborted = false;  // the maintenance's dialog has no cancel button
  WaitDialog->SetProgress(maximum, position, aborted);
}

void TDModuleMaintenance::EndProgress() { WaitDialog->SetWaitType(wtAnimation); }

// ---------------------------------------------------------------- tools

bool TDModuleMaintenance::AddFields(const QString& TableName, const QString& ProbeField,
                                    const QString& AlterSQL) {
  // ProbeField stands for the whole change: if the table has it, AlterSQL counts as applied and
  // false comes back. The SQL must therefore add that field, or it would run again at the next
  // start. A failed statement leaves as an exception.
  Log(U("○") + TableName + U("を確認しています"));
  TableTool->Close();
  TableTool->SetTableName(TableName);
  TableTool->Open();
  const bool found = TableTool->FindField(ProbeField) != nullptr;
  TableTool->Close();
  if (found) {
    Log(TableName + U("は最新です"));
    return false;
  }
  ShowWait();
  QueryTool->Close();
  QueryTool->SQL().Clear();
  QueryTool->SQL().Add(AlterSQL);
  QueryTool->ExecSQL();
  Session()->SchemaChanged();
  Log(TableName + U("を変更しました"));
  return true;
}

bool TDModuleMaintenance::CopyQueryToTable(const QString& TableName, const QString& SQL,
                                           const QString& IndexFields) {
  // Copies the query's rows into the table and then makes IndexFields its primary key, unless they
  // are empty. The rows must be unique in those fields. The function returns true or throws.
  QueryTemp->Close();
  QueryTemp->SetSQLText(SQL);
  TableTemp->Close();
  TableTemp->SetTableName(TableName);
  BM_Temp.Source = QueryTemp;
  BM_Temp.Destination = TableTemp;
  BM_Temp.Mode = TBatchMode::batCopy;
  BM_Temp.Execute();
  QueryTemp->Close();
  if (!IndexFields.isEmpty()) TableTemp->AddIndex(QString(), IndexFields, ixPrimary | ixUnique);
  TableTemp->Close();
  return true;
}

// ---------------------------------------------------------------- the sequence

bool TDModuleMaintenance::Execute() {
  FLogLines.Clear();
  FFailureLogged = false;
  Log(U("データを最新の状態に保守しています…"));
  bool changed = false;
  try {
    // The base tables an installation brings, each made in its current shape.
    changed = FNew->CreateBaseTables() || changed;
    // RunStep has to stand left of the ||. The other way round, the first change would skip the
    // calls of all later steps.
    for (int step = 1; step <= 77; ++step) changed = RunStep(step) || changed;
    // The results of these six steps are dropped, so even new indexes from step 81 do not make
    // Execute report a change.
    for (int step = 78; step <= 83; ++step) RunStep(step);
    DigestCampaignPasswords();
    CopyVisitTypeTargets();
    CheckStatistics();
    SaveSettings();
    WriteLogFile();
  } catch (const std::exception& e) {
    // A step that logged its own ● line has already given the reason; otherwise the exception's
    // text is logged here. The dialog is finished before the exception goes on to the caller.
    if (!FFailureLogged) Log(U("●") + ExceptionMessage(e));
    WaitDialog->Finish(false);
    throw;
  }
  WaitDialog->Finish(true);
  return changed;
}

bool TDModuleMaintenance::RunStep(int step) {
  // Cleared for each step, so a failure that an earlier step logged and survived does not silence
  // the message of a later one.
  FFailureLogged = false;
  TDModuleNew& creator = *FNew;
  TDModuleUpgrade& upgrade = *FUpgrade;
  // Numbers without a case, such as 1, 4 or 26, go to RunUpgradeStep. Step 5 makes table group 1,
  // and steps 14 to 25 make groups 2 to 13, the step number less 12.
  switch (step) {
    case 2:
      return CreateCampaignList();
    case 3:
      return CreateCampaignMail();
    case 5:
      return creator.CreateTableGroup1();
    case 14:
      return creator.CreateTableGroup2();
    case 15:
      return creator.CreateTableGroup3();
    case 16:
      return creator.CreateTableGroup4();
    case 17:
      return creator.CreateTableGroup5();
    case 18:
      return creator.CreateTableGroup6();
    case 19:
      return creator.CreateTableGroup7();
    case 20:
      return creator.CreateTableGroup8();
    case 21:
      return creator.CreateTableGroup9();
    case 22:
      return creator.CreateTableGroup10();
    case 23:
      return creator.CreateTableGroup11();
    case 24:
      return creator.CreateTableGroup12();
    case 25:
      return creator.CreateTableGroup13();
    case 27:
      return upgrade.CheckShopCustomer();
    case 59: {
      const bool added = upgrade.RunUpgradeStep(59);
      // added stands on the right, so the key is checked even when the step has already changed
      // something. Step 81 does the same with its two index checks.
      return upgrade.WidenCampaignListKey() || added;
    }
    case 62: {
      const bool added = upgrade.RunUpgradeStep(62);
      upgrade.RefreshPrepaidItemTypes();  // at every start
      return added;
    }
    case 78:
      upgrade.CheckNewMenus();
      return false;
    case 79:
      upgrade.CheckCustomerKeys();
      CheckCustomerVisitDates();
      return false;
    case 80:
      CheckIntroMemos();
      return false;
    case 81: {
      const bool keyIndex = upgrade.CheckCustomerKeyIndex();
      return upgrade.CheckCatalogueIndexes() || keyIndex;
    }
    case 82:
      upgrade.PackInShopTables();
      return false;
    case 83:
      upgrade.SwitchTo8PercentMenus();
      return false;
    default:
      if (step < 1 || step > 83) return false;
      return upgrade.RunUpgradeStep(step);
  }
}

// Step 2: the campaign lists, with the lists of the older campaign table taken over in the
// same unit of work, so a failed import leaves the table to be made again next start.
bool TDModuleMaintenance::CreateCampaignList() {
  auto session = Session();
  TDbTransaction tx(*session);
  const bool created = FNew->CreateCampaignTable(QStringLiteral("DM_List.db"));
  // Imported only when the table has just been made, so a later start cannot bring in the old rows
  // a second time.
  if (created && session->TableExists(QStringLiteral("Cust_DM"))) ImportCampaignLists();
  tx.Commit();
  session->SchemaChanged();
  return created;
}

bool TDModuleMaintenance::CreateCampaignMail() {
  auto session = Session();
  TDbTransaction tx(*session);
  const bool created = FNew->CreateCampaignTable(QStringLiteral("DM_Mail.db"));
  tx.Commit();
  session->SchemaChanged();
  return created;
}

// The campaigns of this PC's shop are its rows of Act_DM.db (their date and media type);
// the old list rows are matched by shop and campaign number, since campaign numbers are
// counted per shop.
void TDModuleMaintenance::ImportCampaignLists() {
  Log(U("○Act_DM.dbからデータをインポートしています"));
  auto session = Session();
  if (!session->TableExists(QStringLiteral("Act_DM"))) return;
  const auto rows = session->SelectRows(
      QStringLiteral("SELECT c.\"ShopID\", c.\"ActionID\", c.\"CustomerID\", a.\"Date\", a.\"MediaType\", "
                     "c.\"Email1\", c.\"Email2\", c.\"Tel1\", c.\"PostNo1\", c.\"PostNo2\", c.\"Address1\", "
                     "c.\"Address2\" FROM %1 c JOIN %2 a ON a.\"ShopID\" = c.\"ShopID\" AND "
                     "a.\"ActionID\" = c.\"ActionID\" WHERE a.\"ShopID\" = ? ORDER BY c.\"ShopID\", "
                     "c.\"ActionID\", c.\"CustomerID\"")
          .arg(session->TableIdent(QStringLiteral("Cust_DM")), session->TableIdent(QStringLiteral("Act_DM"))),
      {Env().ShopID});
  const QString insert =
      QStringLiteral(
          "INSERT INTO %1 (\"ShopID\", \"ActionID\", \"CustomerID\", \"Status\", \"Date\", \"MediaType\", "
          "\"Selected\", \"ToAddress\") VALUES (?, ?, ?, 1, ?, ?, 1, ?)")
          .arg(session->TableIdent(QStringLiteral("DM_List")));
  auto text = [](const QVariant& v) { return v.isNull() ? QString() : v.toString(); };
  for (const auto& r : rows) {
    QString address;
    // The media type picks the contact: 2 takes Email1, or Email2 if the first is blank, and 3
    // takes Tel1. Other values, and null, which reads as 0, give the postal address: 123 and 4567
    // become "123-4567", followed by the two address parts.
    switch (r[4].toInt()) {
      case 2:  // e-mail
        address = Trim(text(r[5])).isEmpty() ? text(r[6]) : text(r[5]);
        break;
      case 3:  // telephone
        address = text(r[7]);
        break;
      default:
        address = text(r[8]) + u'-' + text(r[9]) + u' ' + text(r[10]) + u' ' + text(r[11]);
        break;
    }
    // The limit counts CP932 bytes, not characters: 120 bytes hold 60 full-width characters or 120
    // Latin letters.
    address = Cp932LeftBytes(address, 120);
    try {
      session->ExecNative(insert, {r[0], r[1], r[2], r[3], r[4], address.isEmpty() ? QVariant() : address});
    } catch (const EDatabaseError&) {
      // a row that cannot be written is left out; the walk goes on
    }
  }
}

// Step 80: the flag is written at once, so a later failure of the sequence does not
// make the next start hide the memos again.
void TDModuleMaintenance::CheckIntroMemos() {
  // Comparing the upgrader's value before and after the call shows whether there is anything to
  // record; an unchanged flag causes no write.
  const QString before = FUpgrade->Settings().NextMemoIntroChecked;
  FUpgrade->CheckIntroMemos();
  const QString after = FUpgrade->Settings().NextMemoIntroChecked;
  if (after != before)
    Record([&] { Env().WriteString(QStringLiteral("Maintenance"), QStringLiteral("NextMemoIntroChecked"), after); });
}

// Replaces campaign passwords by their digests and can run at every start: a value that is already
// a digest is passed over, as digesting it again would change it. One transaction covers all rows,
// so a failure leaves them as they were.
void TDModuleMaintenance::DigestCampaignPasswords() {
  auto session = Session();
  try {
    if (!session->TableExists(QStringLiteral("Act_DM"))) return;
    bool column = false;
    for (const TDbColumnInfo& c : session->Columns(QStringLiteral("Act_DM")))
      column = column || c.Name.compare(U("EditPassword"), Qt::CaseInsensitive) == 0;
    if (!column) return;
    const QString table = session->TableIdent(QStringLiteral("Act_DM"));
    const auto rows = session->SelectRows(
        QStringLiteral("SELECT \"ShopID\", \"ActionID\", \"EditPassword\" FROM %1 WHERE \"EditPassword\" <> ''").arg(table));
    TDbTransaction tx(*session);
    int digested = 0;
    for (const auto& r : rows) {
      const QString stored = r[2].toString();
      if (IsCampaignPasswordDigest(stored)) continue;
      // IS also matches a NULL shop or campaign number, which = would not, so each row read above
      // is found again.
      session->ExecNative(QStringLiteral("UPDATE %1 SET \"EditPassword\" = ? WHERE \"ShopID\" IS ? AND \"ActionID\" IS ?")
                              .arg(table),
                          {CampaignPasswordDigest(stored), r[0], r[1]});
      ++digested;
    }
    tx.Commit();
    if (digested > 0) Log(U("○DMのパスワード %1 件を保護しました").arg(digested));
  } catch (const std::exception& e) {
    // The start goes on; the next one tries again. The engine's text names no value.
    Log(U("●DMのパスワードを保護できませんでした"));
    AddErrorLogLine(U(" [DMのパスワード] ") + ExceptionMessage(e));
  }
}

// One set of hooks for the whole program, made at the first call. A hook has to be assigned before
// Execute to take effect.
TMaintenanceHooks& MaintenanceHooks() {
  static TMaintenanceHooks hooks;
  return hooks;
}

// Without a hook nothing is recorded, so a later start that has one still does the copy. Once the
// hook returns, even with 0 months, the flag is set and the copy is not repeated.
void TDModuleMaintenance::CopyVisitTypeTargets() {
  const auto& copy = MaintenanceHooks().CopyVisitTypeTargets;
  const QString key = QStringLiteral("VisitTypeTargets_Copied");
  if (!copy || Env().ReadString(QStringLiteral("Maintenance"), key, QStringLiteral("0")).trimmed() == QStringLiteral("1"))
    return;
  try {
    const int months = copy();
    if (months > 0) Log(U("○来店種別の店舗目標 %1 か月分を店舗目標にしました").arg(months));
  } catch (const std::exception& e) {
    // The start goes on; the next one tries again.
    Log(U("●来店種別の店舗目標を店舗目標にできませんでした"));
    AddErrorLogLine(U(" [来店種別の店舗目標] ") + ExceptionMessage(e));
    return;
  }
  Record([&] { Env().WriteString(QStringLiteral("Maintenance"), key, QStringLiteral("1")); });
}

// After step 79 (the slips' customer shops are there): the customers' visit dates, once;
// the flag is written at once, like step 80's.
void TDModuleMaintenance::CheckCustomerVisitDates() {
  const bool before = FUpgrade->Settings().CustomerVisitDatesSet;
  FUpgrade->CheckCustomerVisitDates();
  if (FUpgrade->Settings().CustomerVisitDatesSet && !before)
    Record([] { Env().WriteString(QStringLiteral("Maintenance"), QStringLiteral("Customer_VisitDates_Setted"), QStringLiteral("1")); });
}

// Runs after the steps, so the customer key flag is recorded only if the whole sequence went
// through. LastGenerationChecked is passed along unchanged.
void TDModuleMaintenance::SaveSettings() {
  TVesmarEnvironment& env = Env();
  env.Maintenance.Customer_CustomerKey_Setted = FUpgrade->Settings().CustomerKeySetted;
  Record([&env] { SaveMaintenanceEnv(env.Maintenance.Customer_CustomerKey_Setted, env.Maintenance.LastGenerationChecked); });
}

// A setting that cannot be written does not stop the start: EInOutError is logged and dropped, and
// the work may run again next time. Other exceptions still reach the caller.
void TDModuleMaintenance::Record(const std::function<void()>& write) {
  try {
    write();
  } catch (const EInOutError& e) {
    AddErrorLogLine(U(" [設定] 起動時の点検の記録を書き込めません: ") + e.Message());
  }
}

// The planner's statistics, brought up to date in the background when they are missing or
// old (the search's plans depend on them); judging them only reads.
void TDModuleMaintenance::CheckStatistics() {
  try {
    if (!DatabaseStatisticsNeeded(*Session())) return;
  } catch (const std::exception& e) {
    AddErrorLogLine(U(" [統計情報] ") + ExceptionMessage(e));  // the start goes on without them
    return;
  }
  Log(U("○統計情報を更新します"));
  StartDatabaseStatisticsInBackground(DataFolder);
}

// Db_Check.log holds the lines of the last start only; a failure to write it is ignored.
void TDModuleMaintenance::WriteLogFile() {
  // An empty LogDir turns the file off. Execute calls this last, so the file includes the lines of
  // the passes before it.
  const QString dir = Env().LogDir;
  if (dir.isEmpty()) return;
  try {
    const QString folder = IncludeTrailingPathDelimiter(dir);
    if (!DirectoryExists(folder)) ForceDirectories(folder);
    FLogLines.SaveToFile(folder + QLatin1String(LogFileName));
  } catch (const std::exception&) {
  }
}

// ---------------------------------------------------------------- entry point

bool RunDatabaseMaintenance(TStringList* Log,
                            std::function<void(QObject* Sender, const QString& Text)> OnLog) {
  // The listener is set before Init, so lines logged during the setup reach it too. Init must come
  // before Execute, which needs the two helpers.
  auto module = std::make_unique<TDModuleMaintenance>();
  module->OnLog = std::move(OnLog);
  module->Init();
  bool result = false;
  try {
    result = module->Execute();
  } catch (...) {
    // The module and its lines are destroyed when the exception leaves, so they are copied first;
    // the caller can then show how far the run came.
    if (Log) Log->Assign(module->LogLines());
    throw;
  }
  if (Log) Log->Assign(module->LogLines());
  return result;
}
