#include "shell/start/AnalysisHooks.h"

#include "analyses/base/VesmarCustomTermAnalyzeFm.h"
#include "analyses/pages/VesmarAnalyzeByCustomerTypeFm.h"
#include "analyses/pages/VesmarAnalyzeFm.h"
#include "analyses/pages/VesmarDailyTotalListStaffFm.h"
#include "analyses/pages/VesmarTechCategoryTotalByStaffFm.h"
#include "slips/queries/VesmarSlipQueries.h"
#include "slips/storage/VesmarSlipDm.h"

void InstallAnalysisHooks() {
  SetPeriodTaxLookup([](int startShopID, int endShopID, TDateTime startDate, TDateTime endDate, uint8_t mode,
                        uint8_t& taxType, double& taxRate) {
    return GetTaxTypeOfPeriod(*GetDModuleSlip(), startShopID, endShopID, startDate, endDate, mode, taxType, taxRate);
  });
  // The staff pages of the analysis menu.
  SetAnalyzePage(QStringLiteral("ButtonTechCategoryTotalByStaff"),
                 [] { return static_cast<TFormCustomChild*>(GetFormTechCategoryTotalByStaff()); });
  SetAnalyzePage(QStringLiteral("ButtonCustomerType"), [] { return static_cast<TFormCustomChild*>(GetFormAnalyzeByCustomerType()); });
  SetAnalyzePage(QStringLiteral("ButtonDailyListStaff"), [] { return static_cast<TFormCustomChild*>(GetFormDailyTotalListStaff()); });
}
