/*
 * Declares typed accessors to the key tables that describe the settings sections, together with
 * the default endpoint strings. Each accessor hands out a const reference to a table whose
 * template argument names the object the keys belong to: the settings object itself or a separate
 * record. Code that walks a table therefore needs an object of exactly that type. Some sections
 * are split over several tables, so handling such a section completely means walking each of its
 * parts.
 */
#pragma once
// The key tables of the sections (defined in EnvironmentSections.cpp). Each table names its
// section, and every key with its kind, default and flags; the load, the save procedures
// and the tests walk these tables.

#include "core/settings/EnvironmentKeys.h"
#include "core/settings/EnvironmentRecords.h"
#include "core/settings/PrintLabelEnvs.h"
#include "core/settings/TimeCardEnvs.h"

// A forward declaration is enough here, because naming a reference to
// TKeyTable<TVesmarEnvironment> as a return type does not need the complete class. It also keeps
// this header from including the one that defines the settings object.
class TVesmarEnvironment;

// [SendMail] LastTime, read and written on its own, outside the record.
struct TSendMailLastTimeEnv {
  // Being in a struct of its own, the time can be read or written without walking the keys of
  // TSendMailEnv. A freshly constructed object holds zero until a value is assigned.
  TDateTime LastTime = 0;
};

// Every member is a static function, so the struct carries no state and serves as a scope; call
// them as TEnvironmentTables::Database() without creating an object. The returned tables are
// shared and const: a caller neither owns nor changes them.
struct TEnvironmentTables {
  // Fields of the settings object itself, one table per visit of a section.
  static const TKeyTable<TVesmarEnvironment>& General1();  // ApplicationType, Version
  static const TKeyTable<TVesmarEnvironment>& Database();
  static const TKeyTable<TVesmarEnvironment>& General2();  // company, shop, tax, rounding
  static const TKeyTable<TVesmarEnvironment>& Debug();
  static const TKeyTable<TVesmarEnvironment>& ToolBar();
  static const TKeyTable<TVesmarEnvironment>& ToolPanel();
  static const TKeyTable<TVesmarEnvironment>& General3();  // close dialog, work input, pay wait
  static const TKeyTable<TVesmarEnvironment>& LockFile();
  static const TKeyTable<TVesmarEnvironment>& SaveLock();
  static const TKeyTable<TVesmarEnvironment>& Stock();
  // This table fills fields of the settings object, whereas PrintLabelLayout and PrintLabelWrap
  // fill a TPrintLabelEnv. The three cannot be walked against the same object.
  static const TKeyTable<TVesmarEnvironment>& PrintLabel();
  // Bound to the settings object, unlike Slip(), which is bound to TSlipEnv. Walking Slip() alone
  // therefore does not touch this password field.
  static const TKeyTable<TVesmarEnvironment>& SlipFallback();  // [Slip] FallbackEditPassword

  static const TKeyTable<TReserveEnv>& Reserve();
  static const TKeyTable<TCardSystemEnv>& CardSystem();
  static const TKeyTable<TSearchCustomerEnv>& SearchCustomer();
  static const TKeyTable<TCameraSystemEnv>& CameraSystem();
  static const TKeyTable<TCashDrawerEnv>& CashDrawer();
  static const TKeyTable<TBarcodeReaderEnv>& BarcodeReader();
  static const TKeyTable<TTechMenuEnv>& TechMenu();
  static const TKeyTable<TItemMenuEnv>& ItemMenu();
  static const TKeyTable<TMenuDialogEnv>& MenuDialog();
  static const TKeyTable<TSlipEnv>& Slip();
  static const TKeyTable<TCustomerEnv>& Customer();
  static const TKeyTable<TCustomerListPrintEnv>& CustomerListPrint();
  static const TKeyTable<TOfficeEnv>& Office();
  static const TKeyTable<TCustomerRankingEnv>& CustomerRanking();
  static const TKeyTable<TAnalyzeEnv>& Analyze();
  static const TKeyTable<TErrorActionEnv>& ErrorAction();
  static const TKeyTable<TGUIEnv>& GUI();
  static const TKeyTable<TReturnRateEnv>& ReturnRate();
  static const TKeyTable<TShopDailyEnv>& ShopDaily();
  static const TKeyTable<TEstimateEnv>& Estimate();
  static const TKeyTable<TSlipCustomerInfoEnv>& SlipCustomerInfo();
  static const TKeyTable<TCustomerEditorEnv>& CustomerEditor();
  static const TKeyTable<TCustomerListEnv>& CustomerList();
  static const TKeyTable<TRankingEnv>& Ranking();
  static const TKeyTable<TMoneyDialogEnv>& MoneyDialog();
  static const TKeyTable<TAccessControlEnv>& AccessControl();
  static const TKeyTable<TWorkProcessEnv>& WorkProcess();
  static const TKeyTable<TWorkAnalyzeEnv>& WorkAnalyze();
  static const TKeyTable<TAttendanceListEnv>& AttendanceList();
  static const TKeyTable<TStaffDistributionEnv>& StaffDistribution();
  static const TKeyTable<TPostNoEnv>& PostNo();
  static const TKeyTable<TItemAdminEnv>& ItemAdmin();
  static const TKeyTable<TNo1OfTodayEnv>& No1OfToday();
  static const TKeyTable<TScoreEnv>& Score();
  static const TKeyTable<TSlipListEnv>& SlipList();
  static const TKeyTable<TStaffMenuTotalEnv>& StaffMenuTotal();
  static const TKeyTable<TCostEnv>& Cost();
  static const TKeyTable<TStaffAdminEnv>& StaffAdmin();
  static const TKeyTable<TPayDialogEnv>& PayDialog();
  static const TKeyTable<TMaintenanceEnv>& Maintenance();
  static const TKeyTable<TABCEnv>& ABC();
  static const TKeyTable<TFrontEnv>& Front();
  static const TKeyTable<TNextMemoEnv>& NextMemo();
  static const TKeyTable<TReceiptEnv>& Receipt();
  static const TKeyTable<TOffInputEnv>& OffInput();
  static const TKeyTable<TItemSearchEnv>& ItemSearch();
  static const TKeyTable<TItemTotalEnv>& ItemTotal();
  static const TKeyTable<TCustomerSearchResultEnv>& CustomerSearchResult();
  static const TKeyTable<TMobileImportEnv>& MobileImport();
  static const TKeyTable<TCompareLastYearEnv>& CompareLastYear();
  static const TKeyTable<TCheapSlipEditorEnv>& CheapSlipEditor();
  static const TKeyTable<TNumberDisplayEnv>& NumberDisplay();
  static const TKeyTable<TShopDailyTotalEnv>& ShopDailyTotal();
  static const TKeyTable<TEasySearchCustomerEnv>& EasySearchCustomer();
  static const TKeyTable<TSecurityEnv>& Security();
  static const TKeyTable<TPrintEnv>& Print();
  static const TKeyTable<TTargetEnv>& Target();
  static const TKeyTable<TRankingCrewEnv>& RankingCrew();
  static const TKeyTable<TFingerAuthEnv>& FingerAuth();
  // OldTaxInfo and NewTaxInfo return the same type, so swapping them still compiles. Keep a
  // separate TOldNewTaxInfoEnv for each, since walking both against one record would let the
  // second load overwrite the first.
  static const TKeyTable<TOldNewTaxInfoEnv>& OldTaxInfo();
  static const TKeyTable<TOldNewTaxInfoEnv>& NewTaxInfo();
  // MoveCarte and CustomerCategorize also share one record type. Only the choice of accessor tells
  // the two apart, so each needs its own TEnabledEnv.
  static const TKeyTable<TEnabledEnv>& MoveCarte();
  static const TKeyTable<TEnabledEnv>& CustomerCategorize();
  static const TKeyTable<TChartEnv>& Chart();
  static const TKeyTable<TCustomerInfoEnv>& CustomerInfo();

  // time cards and label layouts
  static const TKeyTable<TTimeCardEnv>& TimeCard();
  static const TKeyTable<TPrintLabelEnv>& PrintLabelLayout();  // MarginLeft to PostCardLeftMargin
  // Works on the same record type as PrintLabelLayout, so both must be walked over one
  // TPrintLabelEnv to cover the keys of the two tables.
  static const TKeyTable<TPrintLabelEnv>& PrintLabelWrap();    // WrapAtSpace, after the fonts

  // mail and direct mail
  static const TKeyTable<TSendMailEnv>& SendMail();
  // Takes a TSendMailLastTimeEnv, not a TSendMailEnv, so saving the time through this table leaves
  // the other mail settings out of the write.
  static const TKeyTable<TSendMailLastTimeEnv>& SendMailLastTime();
  static const TKeyTable<TSummaryMailEnv>& SummaryMail();
  static const TKeyTable<TDMEnv>& DM();

  // data exchange, support and update
  static const TKeyTable<TCommunicateEnv>& Communicate();
  static const TKeyTable<TFTPEnv>& FTP();
  static const TKeyTable<TBackupEnv>& Backup();
  static const TKeyTable<TExtraDataSendEnv>& ExtraDataSend();
  static const TKeyTable<TSupportEnv>& Support();
  static const TKeyTable<TSupportMailEnv>& SupportMail();
  static const TKeyTable<TOnlineUpdateEnv>& OnlineUpdate();

  // salary, partners and chains
  static const TKeyTable<TSalaryEnv>& Salary();
  static const TKeyTable<TSalaryForViveloEnv>& SalaryForVivelo();
  static const TKeyTable<TGVXEnv>& GVX();
  static const TKeyTable<TGVXRankingEnv>& GVXRanking();
  // The three Marzel tables describe parts of one TMarzelEnv. Pass the same record to each; a walk
  // over this table alone leaves the fields of the other two as they were.
  static const TKeyTable<TMarzelEnv>& Marzel();             // Enabled to ShowInner
  static const TKeyTable<TMarzelEnv>& MarzelItemImport();   // IDChangeValue
  static const TKeyTable<TMarzelEnv>& MarzelDefaultSend();  // [Marzel] DefaultSend
  static const TKeyTable<TSkyloEnv>& Skylo();
  static const TKeyTable<TRivoloEnv>& Rivolo();
  static const TKeyTable<TZelvikEnv>& Zelvik();
  static const TKeyTable<TUmbrioEnv>& Umbrio();
  static const TKeyTable<TTotalForDorvelEnv>& TotalForDorvel();
  // The capitals in this name differ from those in TReceiptForDorvelEnv and TotalForDorvel, and
  // C++ names are case-sensitive, so the spelling has to be matched exactly.
  static const TKeyTable<TReceiptForDorvelEnv>& ReceiptForDORVEL();
  static const TKeyTable<TOriginal_1Env>& Original_1();
  static const TKeyTable<TOriginal_2Env>& Original_2();
  static const TKeyTable<TOriginal_7Env>& Original_7();
  static const TKeyTable<TOriginal_12Env>& Original_12();
  static const TKeyTable<TOriginal_13Env>& Original_13();
  static const TKeyTable<TOriginal_15Env>& Original_15();
  static const TKeyTable<TOriginal_16Env>& Original_16();
  static const TKeyTable<TOriginal_21Env>& Original_21();
  static const TKeyTable<TOriginal_27Env>& Original_27();
  static const TKeyTable<TOriginal_MelrinEnv>& Original_Melrin();
  static const TKeyTable<TOriginal_CobaltoEnv>& Original_Cobalto();
};

// The endpoints of the vendor and of the partner organisation are installation values: the
// installation writes them into the main INI file. Until it does, the defaults point into
// the reserved domain ".example", so nothing is ever sent to a host nobody chose.
namespace VendorEndpoints {
// Being inline, these constants can sit in a header included by many source files without
// duplicate definitions. constexpr also makes the pointer itself const. This value is a complete
// URL with scheme and path, while the server and host constants below are bare names, so the two
// forms are not interchangeable.
inline constexpr const char16_t* StatusCheckURL = u"https://support.vesmar.example/vesmar_chk.php";
inline constexpr const char16_t* FTPServer = u"ftp.vesmar.example";
// The same host is also written out inside StatusCheckURL. The literals are independent, so
// changing one does not change the other.
inline constexpr const char16_t* SupportHost = u"support.vesmar.example";
inline constexpr const char16_t* SupportMailTo = u"support@vesmar.example";
inline constexpr const char16_t* SupportMailFrom = u"vesmar@vesmar.example";
inline constexpr const char16_t* SupportSMTPServer = u"smtp.vesmar.example";
// Upload and site addresses are two separate literals on the same host; neither is built from the
// other, so a change of host has to be made in both.
inline constexpr const char16_t* RankingUploadURL = u"https://ranking.gvx.example/upload.php";
inline constexpr const char16_t* RankingSiteURL = u"https://ranking.gvx.example/";
}  // namespace VendorEndpoints
