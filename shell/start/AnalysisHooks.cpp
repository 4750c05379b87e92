#include "shell/start/AnalysisHooks.h"

#include "analyses/base/VesmarCustomTermAnalyzeFm.h"
#include "analyses/pages/VesmarAnalyzeByCustomerTypeFm.h"
#include "analyses/pages/VesmarAnalyzeFm.h"
#include "analyses/pages/VesmarAnalyzeOptionFm.h"
#include "analyses/pages/VesmarCustomerCategorizeFm.h"
#include "analyses/pages/VesmarCycleAndSalesFm.h"
#include "analyses/pages/VesmarDailyTotalListStaffFm.h"
#include "analyses/pages/VesmarMoveCarteFm.h"
#include "analyses/pages/VesmarReturnRateFm.h"
#include "analyses/pages/VesmarTechCategoryTotalByStaffFm.h"
#include "analyses/pages/VesmarTimeDistributionFm.h"
#include "analyses/pages/VesmarTransitionOfCustomerFm.h"
#include "analyses/pages/VesmarTransitionOfTechRateFm.h"
#include "analyses/pages/VesmarTransitionOfTotalFm.h"
#include "shell/options/FormOption.h"
#include "slips/queries/VesmarSlipQueries.h"
#include "slips/storage/VesmarSlipDm.h"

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
  // Moved cartes and customer categorisation (the menu hides their buttons by [MoveCarte] and
  // [CustomerCategorize] Enabled).
  SetAnalyzePage(QStringLiteral("ButtonMoveCarte"), [] { return static_cast<TFormCustomChild*>(GetFormMoveCarte()); });
  SetAnalyzePage(QStringLiteral("ButtonCustomerCategorize"),
                 [] { return static_cast<TFormCustomChild*>(GetFormCustomerCategorize()); });
  // The analysis options from the options hub.
  SetOptionCommand(QStringLiteral("ButtonAnalyzeOption"), [] { ShowPage(GetFormAnalyzeOption(), GetFormOption()); });
}
