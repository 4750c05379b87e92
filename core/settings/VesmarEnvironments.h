#pragma once
// The settings object of the program and its main INI file Vesmar_J.ini.
//
// All settings of a PC are loaded once at start into the one object Environment, which
// every subsystem reads directly. A settings dialog changes the fields it shows and calls
// the save procedure of its section, which writes just that section's saved keys; nothing
// else in the file changes (other keys, unknown sections, comments and broken lines stay as
// they are). Every INI read or write opens the file, so another PC sharing it sees a change
// at its next read. After every write the main INI file is made readable by its owner only,
// since it holds passwords.
//
// The sections are described by key tables (EnvironmentKeys.h, EnvironmentSections.cpp):
// one table per record, which the load, the save procedures and the defaults share.
//
// Start-up (InitializeEnvironments), before any window:
//   1. create Environment; 2. the INI file name: the program folder + "Vesmar_J.ini", or the
//   value of the command-line parameter "/INI=path" (which must name a readable file);
//   3. LoadEnvironment; 4. SharedLockFile on LockFileDir + "Locks.ini"; 5. when DataShared,
//   an empty save.lck; 6. the standing logs ErrorLog, OnlineLog and, when [Front]
//   EnabledLog, FrontLog; the problems the load found (values that did not convert, broken
//   lines, unknown sections) are written once into ErrorLog.

#include "core/settings/EnvironmentKeys.h"
#include "core/settings/EnvironmentRecords.h"
#include "core/settings/PrintLabelEnvs.h"
#include "core/settings/TimeCardEnvs.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/SysUtils.h"

#include <QFont>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <memory>

class TSharedLockFile;
class TLogFile;

// Roles of the PC (members of ApplicationKinds).
enum TApplicationKind : int {
  akFront = 0,
  akAdmin = 1,
  akOffice = 2,
  akGVX = 3,
  akGoodsStore = 6,
  akSalary = 7,
  akMarzel = 8,
};

class TVesmarEnvironment : public TObject {
 public:
  TVesmarEnvironment();
  ~TVesmarEnvironment() override;
  TVesmarEnvironment(const TVesmarEnvironment&) = delete;
  TVesmarEnvironment& operator=(const TVesmarEnvironment&) = delete;

  double GetTaxRate() const { return FTaxRate; }
  void SetTaxRate(double rate) { FTaxRate = rate; }
  TPrintLabelEnv* GetPrintLabelEnv() const {
    return CurrentPrintLabelEnv ? CurrentPrintLabelEnv : DefaultPrintLabelEnv.get();
  }
  void SetCurrentPrintLabelEnv(TPrintLabelEnv* layout) { CurrentPrintLabelEnv = layout; }
  // A new INI-file object on EnvironmentFileName; the caller owns it.
  std::unique_ptr<TIniFile> CreateIniFile() const;
  // One string of any section of the main INI file.
  QString ReadString(const QString& section, const QString& key, const QString& defaultValue) const;
  void WriteString(const QString& section, const QString& key, const QString& value) const;
  bool HasRole(int role) const { return ApplicationKinds.Contains(role); }
  bool HasMarzelRole() const { return HasRole(akMarzel); }
  bool ShopUsesAllItemMenus(int shopID) const;
  bool ShopUsesAllTechMenus(int shopID) const;
  // [OldTaxInfo] TaxType before TaxChangeDate, [NewTaxInfo] TaxType from that day on.
  int GetTaxTypeOfDate(TDateTime date) const;

  // 1. label layouts
  TPrintLabelEnv* CurrentPrintLabelEnv = nullptr;  // not owned; a layout of PrintLabelEnvs
  std::unique_ptr<TPrintLabelEnv> DefaultPrintLabelEnv;
  // 2.
  std::unique_ptr<TCameraSystemEnv> CameraSystem;
  std::unique_ptr<TOriginalMenusEnv> OriginalMenus;

  // The installation's fallback slip-edit password ([Slip] FallbackEditPassword, stored
  // like EditPassword and written only by the setup).
  const QString& FallbackEditPassword() const { return FFallbackEditPassword; }

 private:
  friend struct TEnvironmentTables;
  double FTaxRate = 0;  // [General] TaxRate
  QString FFallbackEditPassword;

 public:
  TIntSet ApplicationKinds;
  QString ProductName;
  bool IniExists = false;  // [Debug] Ini_Exists
  QString EnvironmentFileName;
  // [General] and [Database]
  int Version = 0;
  int CompanyID = 0;
  QString CompanyName;
  int ShopID = 0;
  QString DatabaseDir;
  QString ProgramDir;  // the running program's folder, with a trailing delimiter
  // The folder of the main INI file, with a trailing delimiter: the installation. Folders the
  // file does not name lie below it, relative names of the file are read against it, and
  // whatever the program keeps for the installation (data-exchange lists, the mailbox's
  // received list, the update list ...) is written there, never beside the program, whose
  // folder may be read-only.
  QString InstallationDir;
  QString LockFileDir;
  QString TempDir;
  QString LabelDir;
  QString LogDir;
  QString PhotoDir;
  bool ForceWorkDir = false;
  QString CurrentLabelEnvName;  // [PrintLabel]
  uint8_t TaxType = 0;
  uint8_t RoundType = 0;
  uint8_t FractionType = 0;
  bool DataShared = false;
  bool ShowToolHint = false;         // [ToolBar]
  bool ShowToolPanel = false;        // [ToolPanel]
  int CheckInterval = 0;             // [LockFile]
  QString SaveLockFileName;          // lock folder + "save.lck"
  int MaxTryCount = 0;               // [SaveLock]
  int Interval = 0;                  // [SaveLock]
  bool DecStockBySlip = false;       // [Stock]
  bool EnabledCustomerInfo = false;  // [ToolPanel]
  uint8_t WorkProcessInputType = 0;
  bool ShowCloseDialog = false;
  // Read only for the load: [General] ApplicationType and PayDialogWaitSec.
  int ApplicationType = 0;
  int GeneralPayDialogWaitSec = 0;

  // 7. one record per section, in the order of the file's description
  TReserveEnv Reserve;
  TCardSystemEnv CardSystem;
  std::unique_ptr<TStringList> Tools;  // the lines of [Tools] as key=value, in file order
  TSearchCustomerEnv SearchCustomer;
  TCashDrawerEnv CashDrawer;
  TBarcodeReaderEnv BarcodeReader;
  TItemMenuEnv ItemMenu;
  TTechMenuEnv TechMenu;
  TMenuDialogEnv MenuDialog;
  TFTPEnv FTP;
  TOriginal_1Env Original_1;
  TOriginal_2Env Original_2;
  TOriginal_7Env Original_7;
  TOriginal_15Env Original_15;
  TOriginal_13Env Original_13;
  TSlipEnv Slip;
  TCustomerEnv Customer;
  TCommunicateEnv Communicate;
  TCustomerListPrintEnv CustomerListPrint;
  TOfficeEnv Office;
  TCustomerRankingEnv CustomerRanking;
  TAnalyzeEnv Analyze;
  TSendMailEnv SendMail;
  TErrorActionEnv ErrorAction;
  TSummaryMailEnv SummaryMail;
  TGUIEnv GUI;
  TRiZavoreEnv RiZavore;
  TReturnRateEnv ReturnRate;
  TShopDailyEnv ShopDaily;
  TEstimateEnv Estimate;
  TSlipCustomerInfoEnv SlipCustomerInfo;
  TSupportEnv Support;
  TCustomerEditorEnv CustomerEditor;
  TCustomerListEnv CustomerList;
  TSalaryEnv Salary;
  TGVXEnv GVX;
  TDMEnv DM;
  TRankingEnv Ranking;
  TMoneyDialogEnv MoneyDialog;
  TAccessControlEnv AccessControl;
  TWorkProcessEnv WorkProcess;
  TWorkAnalyzeEnv WorkAnalyze;
  TReceiptForDorvelEnv ReceiptForDORVEL;
  TAttendanceListEnv AttendanceList;
  TTotalForDorvelEnv TotalForDorvel;
  TStaffDistributionEnv StaffDistribution;
  TPostNoEnv PostNo;
  TCustomerInfoEnv CustomerInfo;
  TItemAdminEnv ItemAdmin;
  TZelvikEnv Zelvik;
  TNo1OfTodayEnv No1OfToday;
  TScoreEnv Score;
  TBackupEnv Backup;
  TSlipListEnv SlipList;
  TStaffMenuTotalEnv StaffMenuTotal;
  TCostEnv Cost;
  TStaffAdminEnv StaffAdmin;
  TUmbrioEnv Umbrio;
  TPayDialogEnv PayDialog;
  TMaintenanceEnv Maintenance;
  TABCEnv ABC;
  TFrontEnv Front;
  TOriginal_12Env Original_12;
  TOriginal_16Env Original_16;
  std::unique_ptr<TTimeCardEnv> TimeCard;
  TMarzelEnv Marzel;
  TNextMemoEnv NextMemo;
  TReceiptEnv Receipt;
  TOffInputEnv OffInput;
  std::unique_ptr<TCardSystemForMorventEnv> CardForMorvent;
  TItemSearchEnv ItemSearch;
  TSkyloEnv Skylo;
  TOriginal_MelrinEnv Original_Melrin;
  TItemTotalEnv ItemTotal;
  TCustomerSearchResultEnv CustomerSearchResult;
  TMobileImportEnv MobileImport;
  TCompareLastYearEnv CompareLastYear;
  TOriginal_CobaltoEnv Original_Cobalto;
  TOriginal_21Env Original_21;
  TCheapSlipEditorEnv CheapSlipEditor;
  TSupportMailEnv SupportMail;
  TNumberDisplayEnv NumberDisplay;
  TExtraDataSendEnv ExtraDataSend;
  TShopDailyTotalEnv ShopDailyTotal;
  TRivoloEnv Rivolo;
  TGVXRankingEnv GVXRanking;
  TTargetEnv Target;
  TEasySearchCustomerEnv EasySearchCustomer;
  TSecurityEnv Security;
  TPrintEnv Print;
  TRankingCrewEnv RankingCrew;
  TOnlineUpdateEnv OnlineUpdate;
  TFingerAuthEnv FingerAuth;
  TOriginal_27Env Original_27;
  TSalaryForViveloEnv SalaryForVivelo;
  TEnabledEnv MoveCarte;
  TEnabledEnv CustomerCategorize;
  TChartEnv Chart;
  TOldNewTaxInfoEnv OldTaxInfo;
  TOldNewTaxInfoEnv NewTaxInfo;
  TDateTime TaxChangeDate = 0;  // 2014-04-01
  std::array<bool, 256> ShopUseAllMenu_Tech{};
  std::array<bool, 256> ShopUseAllMenu_Item{};
  // 8. set by the start-up of the main window once the barcode font is installed
  QString BarcodeFontName;
  std::unique_ptr<QFont> BarcodeFont;

  // What the load found wrong (each problem once); written into ErrorLog at start.
  TLoadReport LoadReport;
};

// ---- globals of the unit ----
extern TVesmarEnvironment* Environment;
extern QString EnvironmentFileName;
extern QString SendListFileName;
extern TSharedLockFile* SharedLockFile;
extern TStringList* PrintLabelEnvs;  // owns its TPrintLabelEnv objects
extern TLogFile* ErrorLog;
// Appends the time "yyyy/mm/dd hh:nn:ss" followed by the text to the error log and writes
// it out at once; nothing happens before the logs exist.
void AddErrorLogLine(const QString& textAfterTime);
// An error as the error log keeps it: the message, and a data-layer error's engine text and
// statement in brackets (which the staff never see).
QString ErrorLogText(const std::exception& error);
extern TLogFile* OnlineLog;
extern TLogFile* FrontLog;  // only when [Front] EnabledLog
extern QString LastProgramVersion;
extern QString PreProgramVersion;
extern bool IsVersionUp;

// The ID of the cash in/out category that records the opening cash float (the cost unit
// leaves it out of its income statements); the load sets it to [Cost] MorningMoneyID.
extern int OpeningFloatCostCategoryID;

// Whether the program runs in a remote session; the load switches the card system and
// other devices off there unless their settings allow them. Until the platform's session
// information is wired in, the default probe looks at the session's environment
// (SSH_CONNECTION, XRDP_SESSION); tests set their own.
using TRemoteSessionProbe = bool (*)();
void SetRemoteSessionProbe(TRemoteSessionProbe probe);  // nullptr: the default probe
bool IsRemoteSessionForSettings();

// The main INI file named by the command line (arguments after the program name): the
// value of "/INI=path" when given, else the program folder + "Vesmar_J.ini" (when the program
// folder holds none and this user may not write there: UserInstallationDir's). A "/INI"
// value must name an existing, readable file (EInOutError with a Japanese message
// otherwise, so that no settings are silently created elsewhere); it is made absolute.
QString MainIniFileNameFromCommandLine(const QStringList& arguments, const QString& programDir);
// The installation folder of a user whose program folder is not theirs to write: the user's
// data folder + "Vesmar/" (with the trailing delimiter).
QString UserInstallationDir();

// The whole start-up and its end. programDir empty: the running program's folder.
// A second InitializeEnvironments before FinalizeEnvironments does nothing.
void InitializeEnvironments(const QStringList& arguments, const QString& programDir = QString());
void FinalizeEnvironments();

// The data modules' data folder and its sharing, read from the settings whenever a module
// opens its folder: installed by the program's start and by the tools that open an
// installation (TDModuleCustom::SetDataFolderSettingsProvider).
void InstallDataFolderSettings();

// Loads every section of EnvironmentFileName into the object, in the file's order of
// sections; writes back only what the load itself must write ([ApplicationKind] when it
// was missing, [OldTaxInfo] TaxType when it was not set, and at every start the whole
// [GVXRanking] section that the ranking send program reads, with this installation's
// numbers and folders, plus [GVXRanking_UploadURLList]; the companies of
// IsRankingUploadDisabledCompany get an empty UploadURL, in the file and in memory).
// Also fills PrintLabelEnvs from the label folder and creates [GVXRanking] ExportDir.
void LoadEnvironment(TVesmarEnvironment& env);

// Makes a settings file readable and writable by its owner only.
void ProtectSettingsFile(const QString& fileName);

// ---- name tables ----
QString GetRoleName(int role);
QString GetRoleSummary();
QString GetRoundTypeName(int roundType);
QString GetFractionTypeName(int fractionType);
QString GetHistoryLimitName(int historyLoadType);
QString GetScoreItemName(int item, const TSummaryMailEnv* summaryMail = nullptr);
QString GetSlipLockText(const TSlipEnv& slip);
QString GetAccessControlSummary(const TAccessControlEnv& accessControl);

// ---- set texts of the comma-list keys ----
QString StockInKindsToText(const TIntSet& kinds);    // 0-3 written
TIntSet TextToStockInKinds(const QString& text);     // 0-7 read
QString StockOutKindsToText(const TIntSet& kinds);   // 0-5 written
TIntSet TextToStockOutKinds(const QString& text);    // 0-7 read
QString SummaryParamsToText(const TIntSet& params);  // 0-17 written
TIntSet TextToSummaryParams(const QString& text);    // 0-31 read
QString CustomerInfosToText(const TIntSet& infos);   // 0-9
TIntSet TextToCustomerInfos(const QString& text);
QString SlipLoadSectionsToText(const TIntSet& sections);  // 0-9
TIntSet TextToSlipLoadSections(const QString& text);

// ---- tax by date and program versions ----
double GetConsumptionTaxRate(TDateTime date);
// Reads ProgramVersion.ini (ProgramVersionFileName); with update, records the version. A
// record that cannot be written goes to the error log: this never raises.
void CheckProgramVersion(const QString& version, bool update);
// ProgramVersion.ini beside the main INI file when this user may write there, else in the
// user's configuration folder (Vesmar/ProgramVersion.ini): never beside a program this user
// may not change.
QString ProgramVersionFileName();
// Reads RiZavore.ini of the program folder into the record.
void LoadRiZavoreEnv(TRiZavoreEnv& record, const QString& programDir);

// ---- save procedures and on-demand loads (an empty fileName means the main INI file) ----
void SaveMaintenanceEnv(bool customerKeySetted, TDateTime lastGenerationChecked);
void SaveSecurityEnv(const TSecurityEnv& record, const QString& fileName = QString());
void SaveAccessControlEnv(const TAccessControlEnv& record, const QString& fileName = QString());
int GetTotalTaxType(const QString& screenKey);
void SetTotalTaxType(const QString& screenKey, int mode);

void SaveReserveEnv(const TReserveEnv& record);
void SaveEasySearchCustomerEnv(int left, int top, int width, int height, int lastVisitColumnWidth);
void SaveNextMemoEnv(const TNextMemoEnv& record);
void SaveAttendanceListEnv(int lastDay, bool showWorkMinutes);
void SaveNumberDisplayEnv(const TNumberDisplayEnv& record);
void SaveMobileImportEnv(const TMobileImportEnv& record);
void LoadNextDayList(TStringList& list, bool fill);
// The Windows infrared receive settings have no counterpart here: both give false and
// leave the record as it is.
bool ReadInfraredReceiveSettings(TMobileImportEnv& record);
bool WriteInfraredReceiveSettings(const TMobileImportEnv& record);

void SaveSlipEnv(const TSlipEnv& record, const QString& fileName = QString(), bool lockOnly = false);
void SavePayDialogEnv(int left, int top, int width, int height);
void SaveMoneyDialogEnv(bool sortDesc);
void SaveOffInputEnv(int divideType);
void SaveCheapSlipEditorEnv(int fontSize);
void LoadMenuDialogEnv(TMenuDialogEnv& record);
void SaveMenuDialogEnv(const TMenuDialogEnv& record);
void SaveReceiptEnv(const TReceiptEnv& record);
void SaveStaffDistributionEnv(bool enabled, int maxStaffCount, int applyMainStaffToFirst, bool inputByID);
void SaveCostEnv(const TCostEnv& record, bool withID);
void SaveCardSystemEnv(const TCardSystemEnv& record);
void SaveCashDrawerEnv(const TCashDrawerEnv& record);
Currency GetMorningMoneyPrice();
// With the ADMIN role: whether any shop of ShopList takes prepaid cards; otherwise the
// current shop's switch (false without a current shop).
bool IsPrepaidEnabled();

void SaveCustomerEditorEnv(int historySortType, int lastHistoryTab, int historyLoadType,
                           bool allowHistoryEdit);
void LoadCustomerInfoEnv(TCustomerInfoEnv& record);
void SaveCustomerInfoEnv(const TCustomerInfoEnv& record);
void SaveCustomerListEnv(const TCustomerListEnv& record);
void SaveCustomerSearchResultEnv(const TCustomerSearchResultEnv& record);
void SaveCustomerRankingEnv(const TCustomerRankingEnv& record);
void SaveReturnRateEnv(int defaultCycleID, TColor fixedFontColor, TColor unFixedFontColor);
void SaveWorkAnalyzeEnv(bool totalByMaster, int rateType);
void SaveRankingEnv(const TRankingEnv& record);
void SaveRankingCrewEnv(const TRankingCrewEnv& record);
void SaveCompareLastYearEnv(const TCompareLastYearEnv& record);
void SaveChartEnv(const TChartEnv& record);
void LoadStaffMenuTotalEnv(TStaffMenuTotalEnv& record);
void SaveStaffMenuTotalEnv(const TStaffMenuTotalEnv& record);
void SaveStaffAdminEnv(const TStaffAdminEnv& record);
void SaveABCEnv(const TABCEnv& record);
void SaveNo1OfTodayEnv(const TNo1OfTodayEnv& record);
void SaveItemAdminEnv(const TItemAdminEnv& record);
void SaveItemTotalEnv(const TItemTotalEnv& record);

// ---- mail and direct mail ----
// [SendMail] without LastTime. The passwords are written "@" + scrambled + "@" (an empty
// password as an empty value), whatever EncPassword holds; a stored value without markers
// reads as plain text. The signature's line breaks are stored as "<BR>".
void LoadSendMailEnv(TSendMailEnv& record);
void SaveSendMailEnv(const TSendMailEnv& record);
TDateTime LoadSendMailLastTime();
void SaveSendMailLastTime(TDateTime lastTime);
// [SummaryMail], read on demand by the summary-mail screens.
void LoadSummaryMailEnv(TSummaryMailEnv& record);
void SaveSummaryMailEnv(const TSummaryMailEnv& record);

// ---- data exchange, support and update ----
void SaveCommunicateEnv(const TCommunicateEnv& record);
// The connection options LogEnabled to TimeOut; the account keys are never written.
void SaveFTPEnv(const TFTPEnv& record);
// [Backup]; a ConfirmType of 200 or more reads as 130.
void LoadBackupEnv(TBackupEnv& record);
void SaveBackupEnv(const TBackupEnv& record);

// ---- salary, partners and chains ----
void SaveSalaryEnv(const TSalaryEnv& record);
// Every saved key of [GVXRanking], then Configured = "1".
void SaveGVXRankingEnv(const TGVXRankingEnv& record);
// The keys the send program must find as this installation has them: VendorID 1, the
// loaded VendorPass, the company and shop numbers of [General], the log file in the log
// folder, the export and done folders in the program folder and AfterMethod 1. The record
// in memory keeps the values loaded.
void ResetGVXRankingEnv();
// The keys, then [Slip] ReceiptType = 3 when Enabled is on, else 0.
void SaveReceiptForDorvelEnv(const TReceiptForDorvelEnv& record);
void SaveTotalForDorvelLastDay(int lastDay);
void SaveOriginal2Env(const TOriginal_2Env& record);
void SaveOriginal13Env(const TOriginal_13Env& record);
void SaveOriginal21Env(const TOriginal_21Env& record);
// The companies whose ranking upload address is emptied at every start.
bool IsRankingUploadDisabledCompany(int companyID);
// The optional menu entries that a company number switches on (empty for most).
TIntSet OriginalMenuEntriesOfCompany(int companyID);

// ---- the key tables, for the tests and for screens that list settings ----
// Calls visit(section, key, kind, flags) for every key of every table, in load order.
void ForEachEnvironmentKey(const std::function<void(const QString& section, const QString& key, TKeyKind kind,
                                                    unsigned flags)>& visit);
// Problems of the tables (a default that does not convert, a kind that does not fit its
// field, a key twice); empty when all is well.
QStringList CheckEnvironmentTables();
// The sections the program knows (the load reports any other section of the file once).
const QStringList& KnownEnvironmentSections();
