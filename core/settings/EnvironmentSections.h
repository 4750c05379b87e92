#pragma once
// The key tables of the sections (defined in EnvironmentSections.cpp). Each table names its
// section, and every key with its kind, default and flags; the load, the save procedures
// and the tests walk these tables.

#include "core/settings/EnvironmentKeys.h"
#include "core/settings/EnvironmentRecords.h"

class TVesmarEnvironment;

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
  static const TKeyTable<TVesmarEnvironment>& PrintLabel();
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
  static const TKeyTable<TOldNewTaxInfoEnv>& OldTaxInfo();
  static const TKeyTable<TOldNewTaxInfoEnv>& NewTaxInfo();
  static const TKeyTable<TEnabledEnv>& MoveCarte();
  static const TKeyTable<TEnabledEnv>& CustomerCategorize();
  static const TKeyTable<TChartEnv>& Chart();
  static const TKeyTable<TCustomerInfoEnv>& CustomerInfo();
};
