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
// Records of the mail, data-exchange, salary, partner and chain sections exist so that the
// settings object can hold them; their keys are added with those sections.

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

// ---- records whose keys come with the mail, data-exchange, salary, partner and chain
// sections ----

struct TSendMailEnv {};    // [SendMail]
struct TSummaryMailEnv {   // [SummaryMail]
  QString ScoreCaption15;  // captions of score items 15-17, filled by the code using it
  QString ScoreCaption16;
  QString ScoreCaption17;
};
struct TDMEnv {};                // [DM]
struct TCommunicateEnv {};       // [Communicate]
struct TFTPEnv {};               // [FTP]
struct TBackupEnv {};            // [Backup]
struct TExtraDataSendEnv {};     // [ExtraDataSend]
struct TSupportEnv {};           // [Support]
struct TSupportMailEnv {};       // [SupportMail]
struct TOnlineUpdateEnv {};      // [OnlineUpdate]
struct TSalaryEnv {};            // [Salary]
struct TSalaryForViveloEnv {};   // [SalaryForVivelo]
struct TGVXEnv {};               // [GVX]
struct TGVXRankingEnv {};        // [GVXRanking]
struct TMarzelEnv {};            // [Marzel], [MarzelItemImport]
struct TSkyloEnv {};             // [Skylo]
struct TRivoloEnv {};            // [Rivolo]
struct TZelvikEnv {};            // [Zelvik]
struct TUmbrioEnv {};            // [Umbrio]
struct TTotalForDorvelEnv {};    // [TotalForDorvel]
struct TReceiptForDorvelEnv {};  // [ReceiptForDORVEL]
struct TOriginal_1Env {};        // [Original_1]
struct TOriginal_2Env {};        // [Original_2]
struct TOriginal_7Env {};        // [Original_7]
struct TOriginal_12Env {};       // [Original_12]
struct TOriginal_13Env {};       // [Original_13]
struct TOriginal_15Env {};       // [Original_15]
struct TOriginal_16Env {};       // [Original_16]
struct TOriginal_21Env {};       // [Original_21]
struct TOriginal_27Env {};       // [Original_27]
struct TOriginal_MelrinEnv {};   // [Original_Melrin]
struct TOriginal_CobaltoEnv {};  // [Original_Cobalto]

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

// [OriginalMenus]: the optional menu entries switched on (entries 0-255).
class TOriginalMenusEnv : public TObject {
 public:
  bool IsEnabled(int entry) const { return Entries.Contains(entry); }
  TIntSet Entries;
};

// [CardForMorvent]: one chain's card settings; its lines come with the chain sections.
class TCardSystemForMorventEnv : public TObject {};

// [TimeCard], [TimeCard_ShiftCaptions], [TimeCard_ShiftMarks]; filled with the time-card
// settings.
class TTimeCardEnv : public TObject {};

// A label layout ([PrintLabel] of the main file, or a *.Label file of the label folder);
// its keys come with the label layouts.
class TPrintLabelEnv : public TObject {
 public:
  QString Name;
  QString Summary;
  QString FileName;
};
