#include "shell/start/AnalysisHooks.h"

#include "analyses/base/VesmarCustomTermAnalyzeFm.h"
#include "analyses/pages/VesmarAnalyzeFm.h"
#include "analyses/pages/VesmarReturnRateFm.h"
#include "analyses/pages/VesmarTransitionOfCustomerFm.h"
#include "slips/queries/VesmarSlipQueries.h"
#include "slips/storage/VesmarSlipDm.h"

void InstallAnalysisHooks() {
  SetPeriodTaxLookup([](int startShopID, int endShopID, TDateTime startDate, TDateTime endDate, uint8_t mode,
                        uint8_t& taxType, double& taxRate) {
    return GetTaxTypeOfPeriod(*GetDModuleSlip(), startShopID, endShopID, startDate, endDate, mode, taxType, taxRate);
  });
  // The analysis pages built so far join the analysis menu by their button's name.
  SetAnalyzePage(QStringLiteral("ButtonReturnRate"), [] { return static_cast<TFormCustomChild*>(GetFormReturnRate()); });
  SetAnalyzeAttributePage(
      [](TFormCustomChild* menu, uint8_t kind) { GetFormTransitionOfCustomer()->ShowWithType(menu, kind); });
}
