#pragma once
// The section records of the settings object: one plain record per section of the main
// INI file, its fields in the order of the section's keys. Every field is zero, false or
// empty until the load; the defaults live in the key tables (EnvironmentSections.cpp), so
// that load, save and defaults come from one place. A record is passed by value to its
// section's save procedure.
//
// Types: Boolean -> bool, byte -> uint8_t, integer -> int, float -> double, string and
// comma list -> QString (the comma text as the file holds it; read it with
// TStringList::SetCommaText), time and date-time -> TDateTime, colour -> TColor,
// sets of small numbers -> TIntSet.
//
// The owned objects of the time-card settings (TTimeCardEnv) and of the label layouts
// (TPrintLabelEnv) have units of their own: TimeCardEnvs.h and PrintLabelEnvs.h.

#include "platform/rtl/Colors.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/SysUtils.h"

#include <QString>

#include <bitset>
#include <cstdint>
#include <initializer_list>

// A set of small numbers 0-255 (the original's "set of byte").
class TIntSet {
 public:
  TIntSet() = default;
  TIntSet(std::initializer_list<int> members) {
    for (int m : members) Include(m);
  }
  void Include(int m) {
    if (m >= 0 && m < 256) FBits.set(static_cast<size_t>(m));
  }
  void Exclude(int m) {
    if (m >= 0 && m < 256) FBits.reset(static_cast<size_t>(m));
  }
  bool Contains(int m) const { return m >= 0 && m < 256 && FBits.test(static_cast<size_t>(m)); }
  bool IsEmpty() const { return FBits.none(); }
  void Clear() { FBits.reset(); }
  bool operator==(const TIntSet& other) const { return FBits == other.FBits; }

 private:
  std::bitset<256> FBits;
};

// ---- installation, folders and general sections ----

struct TErrorActionEnv {  // [ErrorAction]
  bool EnabledLog = false;
  int MaxLogSize = 0;
};

struct TOldNewTaxInfoEnv {  // [OldTaxInfo] and [NewTaxInfo]
  uint8_t TaxType = 0;
  double TaxRate = 0;
};

struct TMaintenanceEnv {  // [Maintenance]
  bool Customer_CustomerKey_Setted = false;
  TDateTime LastGenerationChecked = 0;
};

struct TGUIEnv {  // [GUI]
  QString WavDir;
  QString EnterWaveFileName;
  QString ClickWaveFileName;
};

struct TPrintEnv {  // [Print]
  bool IgnoreWrap = false;
};

struct TOfficeEnv {  // [Office]
  QString Caption;
};

struct TSecurityEnv {  // [Security]
  bool HideCustomerAccess = false;
  QString CustomerAccessPassword;       // MD5 digest, 32 hexadecimal digits
  bool CustomerAccessUnlocked = false;  // run time only
  bool HideCustomerTel = false;         // hidden information includes the telephone numbers
};

struct TAccessControlEnv {  // [AccessControl]
  bool Enabled = false;
  QString Password;        // plain text as older files kept it; never saved
  QString HashedPassword;  // MD5 digest, 32 hexadecimal digits
  bool LockNormalPrinting = false;
  bool LockCustomerPrinting = false;
  bool LockSalary = false;
  QString ApplyShops;  // comma list of shop IDs; empty = all shops
  bool LockTimeCard = false;
};

// ---- front desk and reservation sections ----

struct TFrontEnv {  // [Front]
  bool EnabledLog = false;
  bool ShowInShop = false;
  bool ShowReserve = false;
  bool UseCheapEditor = false;
  int GridRowHeight = 0;
  bool CustomerParamToCaption = false;
};

struct TReserveEnv {  // [Reserve]
  TDateTime StartTime = 0;
  TDateTime EndTime = 0;
  int Span = 0;
  int RowsPerStaff = 0;
  int UnderGridHeight = 0;
  int RowsPerTime = 0;
  uint8_t TableType = 0;
  bool SaveLastSlip = false;
};

struct TSearchCustomerEnv {  // [SearchCustomer]
  int MonthCountBeforeToday = 0;
  uint8_t EasySearchMode = 0;
  int EasySearchSortIndex = 0;
  bool UseCustomerKey = false;
  bool EnabledLastVisit = false;
};

struct TEasySearchCustomerEnv {  // [EasySearchCustomer]
  int Last_Left = 0;
  int Last_Top = 0;
  int Last_Width = 0;
  int Last_Height = 0;
  int LastVisitColumnWidth = 0;
};

struct TNextMemoEnv {  // [NextMemo]
  bool Enabled_Intro = false;
  bool Enabled_Birthday = false;
  bool Enabled_NearlyBirthday = false;
  bool Enabled_ComingOfAgeCeremony = false;
  bool Enabled_MailInput = false;
  bool Enabled_MailError = false;
  bool Enabled_NoAddress = false;
  bool Enabled_NoTel = false;
  bool Enabled_NoMail = false;
  bool Enabled_Approach = false;
};

struct TShopDailyEnv {  // [ShopDaily]
  bool AutoStaffCount = false;
  TDateTime DefaultOpenTime = 0;
  TDateTime DefaultCloseTime = 0;
  int IntervalMinutes = 0;
};

struct TAttendanceListEnv {  // [AttendanceList]
  int LastDay = 0;
  bool ShowWorkMinutes = false;
};

// [CameraSystem]: a plain object owned by the settings object.
class TCameraSystemEnv : public TObject {
 public:
  bool Enabled = false;
  QString VideoDeviceName;
  QString PhotoDir;
  int VideoWidth = 0;
  int VideoHeight = 0;
  bool StayOnTop = false;
  int AutoInterval = 0;
  int StoreDays = 0;
};

struct TFingerAuthEnv {  // [FingerAuth]
  bool Enabled = false;
  int SecurityLevel = 0;
  int SamplingCount = 0;
  int SamplingTimeout = 0;
  int AutoTimeout = 0;
  bool FixDllVerOnLoad = false;
  QString FingerDataDir;
};

struct TNumberDisplayEnv {  // [NumberDisplay], the caller-ID link
  bool Enabled = false;
  bool RunModuleOnStart = false;
  bool CheckModule = false;
  int CheckInterval = 0;
  QString Modules;  // a program name inside the program folder (ResolveProgramInFolder)
  QString PhoneBook;
  QString UnknownTel;
};

struct TMobileImportEnv {  // [MobileImport]
  bool Enabled = false;
  bool SyncWindows = false;
  QString MonitorFolder;
  int MonitorInterval = 0;
  TDateTime LastImportTime = 0;
  bool ShowReceiveStatus = false;
};

// ---- slip, receipt and device sections ----

struct TSlipEnv {  // [Slip]
  bool ReadOnly = false;
  uint8_t ReceiptType = 0;
  bool ReceiptIsWide = false;
  uint8_t CompletedType = 0;
  TIntSet CompletedCheckSections;
  TColor CompletedColor = 0;
  uint8_t LockType = 0;
  uint8_t TimeLockType = 0;
  int LockHours = 0;
  int LockDays = 0;
  TDateTime LockTime = 0;
  // The password that lifts the edit lock: the stored one, or the installation's fallback
  // ([Slip] FallbackEditPassword, written by the setup) while none is stored. Empty means
  // that no password lifts the lock. Never log or show it.
  QString EditPassword;
  bool InputPointOff = false;
  int PayDialogWaitSec = 0;
  bool EnabledPayDialog = false;
  bool EnabledUpdateLog = false;
  bool ShowAllWork = false;
  bool ShowStaffList = false;
  int CustomerTypeOfShopCustomer = 0;
  uint8_t CustomerInfoType = 0;
  TIntSet CustomerInfos;
  TIntSet LastSlipLoadSections;
  bool ApplyLastTechDetail = false;
  bool ApplyMainStaffToApproach_Tech = false;
  bool ApplyMainStaffToApproach_Item = false;
  bool ForceApproachSalesToItemSales = false;
  bool ItemSalesToApproachSales = false;
  bool ItemSalesToDistributedSales = false;
  int MonthOfRenewCustomer = 0;
  bool EnabledTaxChange = false;
  bool EnabledTaxTypeChange = false;
  bool EnabledTaxRateChange = false;
  bool ApplyLastNamed = false;
  bool EnabledCustomerLock = false;
  bool ShowElapsedDays = false;
  bool EnabledDeletedListExport = false;
  bool EnabledGift = false;
  QString GiftCaption;
  QString GiftShortCaption;
};

struct TPayDialogEnv {  // [PayDialog]
  int Last_Left = 0;
  int Last_Top = 0;
  int Last_Width = 0;
  int Last_Height = 0;
};

struct TMoneyDialogEnv {  // [MoneyDialog]
  bool SortDesc = false;
};

struct TOffInputEnv {  // [OffInput]
  uint8_t DivideType = 0;
};

struct TCheapSlipEditorEnv {  // [CheapSlipEditor]
  int FontSize = 0;
  TColor LabelColor = 0;
};

struct TEstimateEnv {  // [Estimate]
  uint8_t EditType = 0;
};

struct TSlipCustomerInfoEnv {  // [SlipCustomerInfo]
  bool Enabled = false;
  int BirthdaySpanDays = 0;
};

struct TSlipListEnv {  // [SlipList]
  int TotalType = 0;
};

struct TBarcodeReaderEnv {  // [BarcodeReader]
  bool Enabled = false;
};

struct TMenuDialogEnv {  // [MenuDialog]
  uint8_t VisitTypeStyle = 0;
  uint8_t GridType = 0;
  int CardWidth = 0;
  int CardHeight = 0;
  int CardCols = 0;
  bool InvisibleEmpty = false;
  int LastWidth = 0;
  int LastHeight = 0;
  int LastLeft = 0;
  int LastTop = 0;
  bool ShowVisitTypeOnSimple = false;
  int FontSize = 0;
};

struct TItemMenuEnv {  // [ItemMenu]
  int DefaultItemID = 0;
  bool UseAllMenu = false;
  bool InputSupplierAtShop = false;
  int MaxItemID = 0;
};

struct TTechMenuEnv {  // [TechMenu]
  int DefaultItemID = 0;
  bool UseAllMenu = false;
  int MaxTechID = 0;
};

struct TReceiptEnv {  // [Receipt], the letter receipt
  QString Title;
  QString HeaderText;  // line breaks as CR LF
  QString FooterText;
  QString PrinterName;
  QString BinName;
  QString PaperName;
  bool NoPrintMinus = false;
  bool TotalOffOnly = false;
  bool OffWithTax = false;
  bool ShowTotalPriceAndOff = false;
  bool SeparateItemOff = false;
};

struct TStaffDistributionEnv {  // [StaffDistribution]
  bool Enabled = false;
  int MaxStaffCount = 0;
  uint8_t ApplyMainStaffToFirst = 0;
  bool InputByID = false;
};

struct TWorkProcessEnv {  // [WorkProcess]
  bool Enabled = false;
  uint8_t InputType = 0;
  int MaxColumns = 0;
  int ColumnWidth = 0;
  bool TotalByMaster = false;
};

struct TCostEnv {  // [Cost], the opening cash float
  int MorningMoneyID = 0;
  uint8_t MorningMoneyType = 0;
  int MorningMoneyPrice = 0;
};

struct TCardSystemEnv {  // [CardSystem], the point card
  uint8_t SystemType = 0;
  bool Enabled = false;
  QString PortName;  // "COMn" or a device path (SerialPortDeviceName)
  QString UnitName;
  float Rate = 0;
  bool EnabledOnTerminal = false;
  bool PrintDate = false;
  bool DebugMode = false;
  int CardDataType = 0;
  QString DefaultMessage;  // line breaks as CR LF
  bool SelectMessage = false;
  QString VisitTypeForPoint;
  QString DeviceName;
  uint8_t PointRateType = 0;
  int PerSales = 0;
  int PerSalesPoint = 0;
  uint8_t PointRoundType = 0;
  uint8_t InfoMode = 0;
  QString InfoURL;
  QString InfoDatabase;
  QString InfoServerAddress;
  int InfoServerPort = 6666;
  int InfoServerTimeout = 3000;  // ms to wait for the reply line
  int TerminateWaitMSec = 0;
  bool PrintCompanyID = false;
  bool PrintShopID = false;
  QString StaffCaption;
  int PrintX = 0;
  int PrintY = 0;
  int PrintStyle = 0;
  bool PrintNextDate = false;
  bool PrintPointDetail = false;
  uint8_t SalesForPointType = 0;
  uint8_t PointTaxType = 0;
};

struct TCashDrawerEnv {  // [CashDrawer]
  bool Enabled = false;
  uint8_t SystemType = 0;
  QString PortName;  // "COMn" or a device path (SerialPortDeviceName)
  bool EnabledOnTerminal = false;
  uint8_t OpenChar = 0;
  QString CallAppName;  // a program name inside the program folder (ResolveProgramInFolder)
};

// ---- customer, analysis and total sections ----

struct TCustomerEnv {  // [Customer]
  bool ReadOnly = false;
  uint8_t NewCustomerIDMethod = 0;
  int ShopCustomerID = 0;
  uint8_t DefaultSexuality = 0;
  int InvalidCheckValue = 0;
  int BlunkIDFrom = 0;
  int BlunkIDTo = 0;
  int BlunkIDMaxCount = 0;
};

struct TCustomerEditorEnv {  // [CustomerEditor]
  int HistorySortType = 0;
  int LastHistoryTab = 0;
  uint8_t HistoryLoadType = 0;
  bool AllowHistoryEdit = false;
};

struct TCustomerInfoEnv {  // [CustomerInfo]
  bool Last_ShowApproach = false;
  bool Last_ShowPrice = false;
  bool Last_ShowCurrentShopName = false;
  bool Last_ShowMemo = false;
  bool History_ShowTech = false;
  bool History_ShowItem = false;
  bool History_ShowStaff = false;
  bool History_ShowApproach = false;
  bool History_ShowPrice = false;
  bool History_NewIsFirst = false;
  bool History_ShowCurrentShopName = false;
  bool History_ShowMemo = false;
  bool ShowInfoToTop = false;
};

struct TCustomerListEnv {  // [CustomerList]
  bool Enabled = false;
  QString CompleteCheckParams;
  QString DisplayFields;
};

struct TCustomerSearchResultEnv {  // [CustomerSearchResult]
  QString DisplayFields;
  uint8_t PrintType = 0;
  QString PrintCols;
};

struct TCustomerRankingEnv {  // [CustomerRanking]
  QString GridCols;
  uint8_t PrintType = 0;
  bool ShowTotal = false;
  QString PrintCols;
  bool EnabledClearCustomerRank = false;
};

struct TCustomerListPrintEnv {  // [CustomerListPrint]
  bool EnabledLog = false;
};

struct TPostNoEnv {  // [PostNo]
  bool IncludeState = false;
  bool IncludeCity = false;
  bool IncludeTown = false;
};

struct TAnalyzeEnv {  // [Analyze]
  int TermCloseDay = 0;
};

struct TReturnRateEnv {  // [ReturnRate]
  int DefaultCycleID = 0;
  TColor FixedFontColor = 0;
  TColor UnFixedFontColor = 0;
  bool OnlyTechCustomer = false;
};

struct TWorkAnalyzeEnv {  // [WorkAnalyze]
  bool TotalByMaster = false;
  int RateType = 0;
};

struct TShopDailyTotalEnv {  // [ShopDailyTotal]
  bool VisitTypeEnabled = false;
  bool ShowMaterialCost = false;
  uint8_t StaffTechSalesType = 0;
  uint8_t StaffItemSalesType = 0;
};

struct TEnabledEnv {  // [MoveCarte], [CustomerCategorize]
  bool Enabled = false;
};

struct TRankingEnv {  // [Ranking]
  int ReturnMonths = 0;
  int ReturnRateSpan = 0;
  QString DisplayCols_Shop;
  QString DisplayCols_Staff;
  QString DisplayCols_Tech;
  int VisitType_Staff = 0;
  bool UsePrimaryVisitType = false;
  bool UseWorkSales = false;
  bool UseGlobalRanking = false;
  bool RankingMaster = false;
  uint8_t StaffTechSalesType = 0;
  uint8_t StaffItemSalesType = 0;
};

struct TRankingCrewEnv {  // [RankingCrew]
  QString IgnoreStaffs;
  QString Fields;
  int DaysOfReturnRate = 0;
  int DailyItemID_LeafCount = 0;
  int DailyItemID_LeafReturn = 0;
  int DailyItemID_WorkPoint = 0;
  int DailyItemID_ReserveCount = 0;
};

struct TScoreEnv {  // [Score]
  QString ShopTarget_VisibleItems;
  QString StaffTarget_VisibleItems;
};

struct TTargetEnv {  // [TargetNote] and [Target]
  QString Note;      // values of [TargetNote], sorted by line, each followed by CR LF
  bool InputByShop = false;
};

struct TCompareLastYearEnv {  // [CompareLastYear]
  QString VisibleFields;
};

struct TChartEnv {  // [Chart]
  QString SelectedScores;
  int ReturnMonths = 0;
  int ReturnRateSpan = 0;
  int LargeCategoryID_Color = 0;
  int LargeCategoryID_Perm = 0;
  int LargeCategoryID_Treatment = 0;
};

struct TStaffMenuTotalEnv {  // [StaffMenuTotal]
  QString TechMenus;
  QString ItemMenus;
  bool ShowTotal = false;
};

struct TStaffAdminEnv {  // [StaffAdmin]
  QString DisplayCols_Staff;
  int MinStaffID = 0;
  int MaxStaffID = 0;  // at most 60000
};

struct TABCEnv {  // [ABC]
  bool Enabled = false;
  uint8_t VisitTermType = 0;
  bool NextDateMaintenanceDone = false;
  QString Title;
  bool EnabledDefaultParams = false;
  bool AutoApplyNextDate = false;
  bool AutoApplyCustomerRank = false;
};

struct TNo1OfTodayEnv {  // [No1OfToday]
  int Cut_LargeCategoryID = 0;
  int Color_LargeCategoryID = 0;
  int Perm_LargeCategoryID = 0;
  QString GraphicFileName;
  bool StretchGraphic = false;
  TColor TitleColor = 0;
  TColor ShopColor = 0;
  TColor DateColor = 0;
};

struct TItemAdminEnv {  // [ItemAdmin]
  bool ShowByCategory = false;
  bool ShowTotalCost = false;
  bool ShowDeleted = false;
  bool ShowEnabledDate = false;
  bool ShowMemo = false;
  bool ShowWarning = false;
};

struct TItemSearchEnv {  // [ItemSearch]
  bool IsActive = false;
  bool EnabledIn = false;
  bool EnabledSale = false;
  bool EnabledOut = false;
  bool ExistOnly = false;
};

struct TItemTotalEnv {  // [ItemTotal], stock-in kinds 0-3 and stock-out kinds 0-5
  bool IncludeSales = false;
  bool ShowDetail = false;
  TIntSet CountInKinds;
  TIntSet CountOutKinds;
  TIntSet PriceInKinds;
  TIntSet PriceOutKinds;
  TIntSet UsedOutKinds;
  TIntSet VisibleInKinds;
  TIntSet VisibleOutKinds;
  bool ShowTotal = false;
  bool StockAtEndDate = false;
};

// ---- mail and direct-mail sections ----

struct TSendMailEnv {  // [SendMail]; LastTime is read and written on its own
  QString FromName;
  QString FromAddress;
  bool EnabledSignature = false;
  QString Signature;  // line breaks as CR LF
  QString SMTPServer;
  int SMTPPortNo = 0;
  bool SMTPUseSSL = false;
  bool EnabledSMTPAuth = false;
  QString SMTPUserName;
  QString SMTPPassword;  // never log or show it
  bool EnabledLog = false;
  bool PopBeforeSMTP = false;
  QString PopServer;
  int PopPortNo = 0;
  bool PopUseSSL = false;
  QString PopUserName;
  QString PopPassword;  // never log or show it
  bool EnabledBCC = false;
  QString BCC;
  int MaxLogSize = 0;
  bool UseDefaultMailer = false;
  bool UseMAPI = false;
  bool EncPassword = false;  // informative: the passwords are always written scrambled
  bool ForceSendBCC = false;
  int LimitCount = 0;
  int NeedSpan = 0;
  bool HidePassword = false;  // the settings dialog shows the passwords masked
};

struct TSummaryMailEnv {  // [SummaryMail], the daily and monthly sales summary by mail
  QString LastAddress;
  TDateTime LastSendDate = 0;
  int Color_LargeCategoryID = 0;
  int Perm_LargeCategoryID = 0;
  int Treatment_LargeCategoryID = 0;
  TIntSet Params;       // score items (GetScoreItemName)
  TIntSet MonthParams;  // score items of the monthly summary
  bool EnabledMonthTotal = false;
  QString ScoreCaption15;  // captions of score items 15-17, filled by the code using it
  QString ScoreCaption16;
  QString ScoreCaption17;
  uint8_t TaxType = 0;
  bool EnabledLastYear_Day = false;
  bool EnabledLastYear_Month = false;
  int LastYear_Type = 0;
};

struct TDMEnv {  // [DM], direct mail
  QString DMDesignFilePath;
  bool NeedPurpose = false;
};

// ---- data exchange, support and update sections ----
// The program names of these sections ([Support] VNCExeName and SupportExe, [OnlineUpdate]
// UpdateTool, [GVXRanking] SendExeName) are started only through ResolveProgramInFolder, and
// extra parameters through SplitProgramArguments (EnvironmentPaths.h).

struct TCommunicateEnv {  // [Communicate]
  bool EnabledSend = false;
  bool EnabledReceive = false;
  bool AutoConnect = false;
  bool AutoDisConnect = false;
  bool DisabledOnlineMode = false;
  QString CheckURL;
  bool SendLog = false;
  QString DownloadLogFile;
  int OnlineCheckInterval = 0;
  bool SendPhoto = false;
  bool KillMainProgram = false;
};

struct TFTPEnv {  // [FTP], the data-exchange account
  QString ServerName;
  int PortNo = 0;
  QString UserName;
  QString Password;  // plain text as the installation writes it; never log or show it
  bool LogEnabled = false;
  bool Passive = false;
  bool Cache = false;
  int NoopInterval = 0;
  int Retries = 0;
  int RetryInterval = 0;
  int TimeOut = 0;
};

struct TBackupEnv {  // [Backup]
  QString BackupDir;
  QString CopyDir;
  bool EnabledCopy = false;
  TDateTime LastBackupTime = 0;
  int ConfirmType = 0;  // 100 or more: remind after (value - 100) days
  bool SendPhoto = false;
};

struct TExtraDataSendEnv {  // [ExtraDataSend]
  bool Enabled = false;
  QString Folder;
};

struct TSupportEnv {  // [Support], remote support
  QString Host;
  int Port = 0;
  int SendInterval = 0;
  QString VNCExeName;
  QString SupportExe;
  bool ShortCutCreated = false;
};

struct TSupportMailEnv {  // [SupportMail], the PC's environment information to the vendor
  QString ToAddress;
  QString FromAddress;
  QString SMTPServer;
  int SMTPPort = 0;
  bool AuthSMTP = false;
  QString SMTPPassword;  // plain text as the installation writes it; never log or show it
  QString Subject;
  bool AttachLogFiles = false;
};

struct TOnlineUpdateEnv {  // [OnlineUpdate]
  bool Enabled = false;
  QString UpdateTool;
};

// ---- salary, partner and chain sections ----

struct TSalaryEnv {  // [Salary]
  int ScoreMonthDec = 0;
  int EndOfScoreTerm = 0;
  int DecMonthsForReturnRate = 0;
  int DaysOfReturnRate = 0;
  int VisitTypeOfReturnRate = 0;
  QString ScoreDisplayCols;
  int LastStaffLimitDays = 0;
  int LargeTechCategoryOfCut = 0;
  int LargeTechCategoryOfColor = 0;
  int LargeTechCategoryOfPerm = 0;
  int LargeTechCategoryOfTreatment = 0;
  bool ManualStaffCount = false;  // defaults to ForNelva
  bool ForNelva = false;
  int ReturnRateAvgMonths = 0;
  bool ForceSalesToWithoutTax = false;
  QString SpecialTechMenus;
  QString SpecialItemMenus;
};

struct TSalaryForViveloEnv {  // [SalaryForVivelo]
  QString SpecialItems;
  double RateOfNormalItem = 0;
  double RateOfSpecialItem = 0;
  double RateOfSpecialItemWithOff = 0;
};

struct TGVXEnv {  // [GVX], team reports of the partner organisation
  int LargeTechCategoryOfCut = 0;
  int LargeTechCategoryOfColor = 0;
  int LargeTechCategoryOfPerm = 0;
  int LargeTechCategoryOfTreatment = 0;
  int TechCategoryOfTreatment = 0;
  int TechCategoryOfStraight = 0;
  int ReturnMonths = 0;
  int ReturnRateSpan = 0;
  QString CommentPath;
};

// [GVXRanking]: the ranking data that the outside send program SendExeName uploads. The
// send program reads this section, so its password stays in the form it expects (plain
// text); the main INI file is readable by its owner only.
struct TGVXRankingEnv {
  bool Enabled = false;
  int LargeCategoryID_Cut = 0;
  int LargeCategoryID_Color = 0;
  int LargeCategoryID_Perm = 0;
  int LargeCategoryID_Treatment = 0;
  int LargeCategoryID_Straight = 0;
  int LargeCategoryID_Facial = 0;
  int LargeCategoryID_Relaxation = 0;
  QString UploadURL;
  int VendorID = 0;
  QString VendorPass;  // never log or show it
  int CompanyID = 0;
  int ShopID = 0;
  QString LogFileName;
  QString DetailLogFileName;
  QString SendExeName;
  QString ExportDir;
  int DataVersion = 0;
  bool ShowProgress = false;
  bool ShowConfirm = false;
  int AfterMethod = 0;
  QString MoveFolder;
  QString RunParams;  // split with SplitProgramArguments, never through a shell
  int SendCount = 0;
  bool DeleteDateListBeforeUpdate = false;
  QString RankingURL;
  QString LoginName;
  QString LoginPass;  // never log or show it
  bool EnabledBrowse = false;
  bool SendExData = false;
};

struct TMarzelEnv {  // [Marzel] and [MarzelItemImport] IDChangeValue
  bool Enabled = false;
  int LargeCategoryID_Cut = 0;
  int LargeCategoryID_Color = 0;
  int LargeCategoryID_Perm = 0;
  int LargeCategoryID_Treatment = 0;
  int LargeCategoryID_Straight = 0;
  int LargeCategoryID_Facial = 0;
  int LargeCategoryID_Relaxation = 0;
  QString Host;
  int Port = 0;
  bool Passive = false;
  QString User;
  QString Password;  // never log or show it
  QString LogFile;
  QString Title;
  QString Folder;
  QString URL;
  bool ShowInner = false;
  int IDChangeValue = 0;
  bool DefaultSend = false;
};

struct TSkyloEnv {  // [Skylo]
  bool Enabled = false;
  QString Account;
  QString Password;  // never log or show it
  QString UploadFolder;
};

struct TRivoloEnv {  // [Rivolo]
  bool Enabled = false;
  bool OutputHeader = false;
};

struct TZelvikEnv {  // [Zelvik]
  QString CardIDList;
  int CardSalesType = 0;
};

struct TUmbrioEnv {  // [Umbrio]
  int DecMonthsForReturnRate = 0;
  int ReturnCycleID = 0;
};

struct TTotalForDorvelEnv {  // [TotalForDorvel]
  int LastDay = 0;
  int DecMonthsForReturnRate = 0;
  int ReturnRateSpan = 0;
};

struct TReceiptForDorvelEnv {  // [ReceiptForDORVEL], chosen by [Slip] ReceiptType 3
  bool Enabled = false;
  QString PrinterName;
  QString BinName;
  QString Footer;  // line breaks as CR LF
  QString RogoFileName;
  TColor TitleColor = 0;
  QString Title;
  bool PrintAdvice = false;
  bool PrintSubTotal = false;
  bool PaperIsA5 = false;
};

struct TOriginal_1Env {  // [Original_1]
  int ReturnMonths = 0;
  int TotalSalesType = 0;
  bool AddPointOff = false;
};

struct TOriginal_2Env {  // [Original_2]
  QString Grid1Cols;
  QString Grid2Cols;
  int ReturnDays = 0;
  int ReturnMonths = 0;
  int ReturnSalesDays = 0;
};

struct TOriginal_7Env {  // [Original_7]
  bool WorkPointFromMaster = false;
};

struct TOriginal_12Env {  // [Original_12]
  QString Category_Perm;
  QString Category_Straight;
  QString Category_Color;
  QString Category_Treatment;
};

struct TOriginal_13Env {  // [Original_13]
  QString DisplayCols;
};

struct TOriginal_15Env {  // [Original_15]
  int CategoryID_Perm = 0;
  int CategoryID_Color = 0;
  int CategoryID_Straight = 0;
  int DecMonthsForReturnRate = 0;
};

struct TOriginal_16Env {  // [Original_16]
  QString Category_Perm;
  QString Category_Straight;
  QString Category_Color;
  QString Category_Treatment;
  QString OmitStaffID;
};

struct TOriginal_21Env {  // [Original_21]
  QString DisplayCols;
};

struct TOriginal_27Env {  // [Original_27]
  bool IncludeItemSales = false;
  double PointRate = 0;
};

// [Original_Melrin]. Colour and treatment have keys of their own (LargeCategoryID_Color,
// LargeCategoryID_Treatment): reading them from the perm key would give them the perm's
// category whenever that key is set.
struct TOriginal_MelrinEnv {
  int LeafReasonID = 0;
  int LargeCategoryID_Perma = 0;
  int LargeCategoryID_Color = 0;
  int LargeCategoryID_Treatment = 0;
  int DecMonthsForReturnRate = 0;
  int DaysOfReturnRate = 0;
};

struct TOriginal_CobaltoEnv {  // [Original_Cobalto]
  int ReasonID = 0;
};

// The vendor's contact record, read from RiZavore.ini ([VESMAR]); never written.
struct TRiZavoreEnv {
  QString CompanyName;
  QString PostNo;
  QString Address;
  QString Tel;
  QString Fax;
  QString URL;
  QString SupportMail;
};

// [OriginalMenus]: the optional menu entries of the shop-report menu switched on (0-255):
// the lines of the section whose key is a number 1-255 with the value 1, the entries of the
// company number, and entry 5 with [StaffDistribution] Enabled.
class TOriginalMenusEnv : public TObject {
 public:
  bool IsEnabled(int entry) const { return Entries.Contains(entry); }
  TIntSet Entries;
};

// [CardForMorvent]: one chain's card settings as free name=value lines.
class TCardSystemForMorventEnv : public TObject {
 public:
  // Clears the list and reads every line of the section of the main INI file (or fileName).
  void Load(const QString& fileName = QString());
  // Erases the section and writes every line back, key by key, in list order.
  void Save(const QString& fileName = QString()) const;
  TStringList Lines;
};
