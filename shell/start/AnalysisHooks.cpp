#include "shell/start/AnalysisHooks.h"

#include "analyses/pages/VesmarAnalyzeByCustomerTypeFm.h"
#include "analyses/pages/VesmarAnalyzeFm.h"
#include "analyses/pages/VesmarAnalyzeOptionFm.h"
#include "analyses/pages/VesmarChartFm.h"
#include "analyses/pages/VesmarClaimAnalyzeFm.h"
#include "analyses/pages/VesmarCompareLastYearFm.h"
#include "analyses/pages/VesmarCustomerCategorizeFm.h"
#include "analyses/pages/VesmarCycleAndSalesFm.h"
#include "analyses/pages/VesmarDailyTotalListStaffFm.h"
#include "analyses/pages/VesmarMoveCarteFm.h"
#include "analyses/pages/VesmarPrepaidSummaryFm.h"
#include "analyses/pages/VesmarReturnRateFm.h"
#include "analyses/pages/VesmarStaffMenuTotalFm.h"
#include "analyses/pages/VesmarTechCategoryTotalByStaffFm.h"
#include "analyses/pages/VesmarTimeDistributionFm.h"
#include "analyses/pages/VesmarTotalOfYearFm.h"
#include "analyses/pages/VesmarTransitionOfCustomerFm.h"
#include "analyses/pages/VesmarTransitionOfTechRateFm.h"
#include "analyses/pages/VesmarTransitionOfTotalFm.h"
#include "analyses/pages/VesmarWorkAnalyzeFm.h"
#include "backoffice/dailylist/FormDailyTotalList.h"
#include "backoffice/shopdaily/FormShopDailyTotal.h"
#include "reports/VesmarCustomTermAnalyzeFm.h"
#include "scores/targets/VesmarMonthlyDataListFm.h"
#include "scores/targets/VesmarTargetAnalyzeFm.h"
#include "scores/team/VesmarGVXChartFm.h"
#include "scores/team/VesmarGVXGatheringAnalyzeFm.h"
#include "scores/team/VesmarGVXMonthlyReportFm.h"
#include "scores/team/VesmarGVXReportTools.h"
#include "scores/team/VesmarGVXSalesAnalyzeFm.h"
#include "scores/team/VesmarNationalAverageFm.h"
#include "shell/options/FormOption.h"
#include "shell/original/FormOriginalMenu.h"
#include "slips/queries/VesmarSlipQueries.h"
#include "slips/storage/VesmarSlipDm.h"

#include <utility>

void InstallAnalysisHooks() {
  SetPeriodTaxLookup([](int startShopID, int endShopID, TDateTime startDate, TDateTime endDate, uint8_t mode,
                        uint8_t& taxType, double& taxRate) {
    return GetTaxTypeOfPeriod(*GetDModuleSlip(), startShopID, endShopID, startDate, endDate, mode, taxType, taxRate);
  });
  // The analysis pages built so far join the analysis menu by their button's name.
  SetAnalyzePage(QStringLiteral("ButtonReturnRate"), [] { return static_cast<TFormCustomChild*>(GetFormReturnRate()); });
  SetAnalyzePage(QStringLiteral("ButtonWeek"), [] { return static_cast<TFormCustomChild*>(GetFormTimeDistribution()); });
  SetAnalyzePage(QStringLiteral("ButtonCycleAndSales"),
                 [] { return static_cast<TFormCustomChild*>(GetFormCycleAndSales()); });
  SetAnalyzeAttributePage(
      [](TFormCustomChild* menu, uint8_t kind) { GetFormTransitionOfCustomer()->ShowWithType(menu, kind); });
  SetAnalyzePage(QStringLiteral("ButtonTechCategoryTotalByStaff"),
                 [] { return static_cast<TFormCustomChild*>(GetFormTechCategoryTotalByStaff()); });
  SetAnalyzePage(QStringLiteral("ButtonCustomerType"), [] { return static_cast<TFormCustomChild*>(GetFormAnalyzeByCustomerType()); });
  SetAnalyzePage(QStringLiteral("ButtonDailyListStaff"), [] { return static_cast<TFormCustomChild*>(GetFormDailyTotalListStaff()); });
  SetAnalyzePage(QStringLiteral("ButtonTransitionOfTotal"), [] { return GetFormTransitionOfTotal(); });
  SetAnalyzePage(QStringLiteral("ButtonTransitionOfTechRate"), [] { return GetFormTransitionOfTechRate(); });
  // Claims, the staff-by-menu totals (technique menus, retail items) and the prepaid cards.
  SetAnalyzePage(QStringLiteral("ButtonClaimAnalyze"), [] { return static_cast<TFormCustomChild*>(GetFormClaimAnalyze()); });
  for (const auto& [name, mode] : {std::pair{"ButtonStaffMenuTotal_Tech", 0}, std::pair{"ButtonStaffMenuTotal_Item", 1}})
    SetAnalyzePage(QString::fromLatin1(name), [mode = mode] {
      TFormStaffMenuTotal* page = GetFormStaffMenuTotal();
      page->SetMode(mode);
      return static_cast<TFormCustomChild*>(page);
    });
  SetAnalyzePage(QStringLiteral("ButtonPrepaidTotal"), [] { return static_cast<TFormCustomChild*>(GetFormPrepaidSummary()); });
  // The score chart; its "目標入力" shows the monthly target list of the scores part.
  SetAnalyzePage(QStringLiteral("ButtonChart"), [] { return static_cast<TFormCustomChild*>(GetFormChart()); });
  SetChartMonthlyDataListPage([](TFormCustomChild* back) { ShowPage(GetFormMonthlyDataList(), back); });
  // The month's targets against the results day by day, and the team score chart.
  SetAnalyzePage(QStringLiteral("ButtonTargetAnalyze"), [] { return static_cast<TFormCustomChild*>(GetFormTargetAnalyze()); });
  SetAnalyzePage(QStringLiteral("ButtonGVXChart"), [] { return static_cast<TFormCustomChild*>(GetFormGVXChart()); });
  // The partner organisation's month by its four teams ("四班集計").
  SetAnalyzePage(QStringLiteral("ButtonMonthlyReport"),
                 [] { return static_cast<TFormCustomChild*>(GetFormMonthlyReportForGVX()); });
  // Its comparisons with the organisation's averages.
  SetAnalyzePage(QStringLiteral("ButtonNationalAverage"), [] { return static_cast<TFormCustomChild*>(GetFormNationalAverage()); });
  SetAnalyzePage(QStringLiteral("ButtonGatheringAnalyze"),
                 [] { return static_cast<TFormCustomChild*>(GetFormGVXGatheringAnalyze()); });
  SetAnalyzePage(QStringLiteral("ButtonSalesAnalyze"), [] { return static_cast<TFormCustomChild*>(GetFormGVXSalesAnalyze()); });
  // The pages the partner organisation's reports open ("行動", the campaign list, is
  // connected with the campaign pages in MasterHooks).
  TGVXPageHooks& team = GVXPageHooks();
  team.ShowDailyTotalList = [](QWidget* back, TDateTime start, TDateTime end) {
    TFormDailyTotalList* page = GetFormDailyTotalList();
    page->SetPeriod(start, end);
    ShowPage(page, back);
  };
  team.ShowTransitionOfCustomer = [](TFormCustomChild* back, int type) {
    GetFormTransitionOfCustomer()->ShowWithType(back, static_cast<uint8_t>(type));
  };
  team.ShowReturnRate = [](QWidget* back) { ShowPage(GetFormReturnRate(), back); };
  team.ShowCycleAndSales = [](QWidget* back) { ShowPage(GetFormCycleAndSales(), back); };
  team.ShowTechCategoryTotalByStaff = [](QWidget* back) { ShowPage(GetFormTechCategoryTotalByStaff(), back); };
  // The work volume of a period and the yearly totals.
  SetAnalyzePage(QStringLiteral("ButtonWorkAnalyze"), [] { return static_cast<TFormCustomChild*>(GetFormWorkAnalyze()); });
  SetAnalyzePage(QStringLiteral("ButtonTotalOfYear"), [] { return static_cast<TFormCustomChild*>(GetFormTotalOfYear()); });
  // Moved cartes and customer categorisation (the menu hides their buttons by [MoveCarte] and
  // [CustomerCategorize] Enabled).
  SetAnalyzePage(QStringLiteral("ButtonMoveCarte"), [] { return static_cast<TFormCustomChild*>(GetFormMoveCarte()); });
  SetAnalyzePage(QStringLiteral("ButtonCustomerCategorize"),
                 [] { return static_cast<TFormCustomChild*>(GetFormCustomerCategorize()); });
  // This year against last year, from the analysis menu and from the shop-report menu.
  SetAnalyzePage(QStringLiteral("ButtonCompareLastYear"), [] { return static_cast<TFormCustomChild*>(GetFormCompareLastYear()); });
  SetOriginalReportPage(QStringLiteral("TFormCompareLastYear"),
                        [] { return static_cast<TFormCustomChild*>(GetFormCompareLastYear()); });
  // The shop daily total of the back office: one day (店舗日集計) or a period (期間集計, this month
  // until another period is chosen on it).
  for (const auto& [name, mode] : {std::pair{"ButtonShopDailyTotal", 0}, std::pair{"ButtonTermTotal", 1}})
    SetAnalyzePage(QString::fromLatin1(name), [mode = mode] {
      TFormShopDailyTotal* page = GetFormShopDailyTotal();
      page->SetTotalMode(static_cast<uint8_t>(mode));
      return static_cast<TFormCustomChild*>(page);
    });
  // The analysis options from the options hub.
  SetOptionCommand(QStringLiteral("ButtonAnalyzeOption"), [] { ShowPage(GetFormAnalyzeOption(), GetFormOption()); });
}
