#include "shell/start/AnalysisHooks.h"

#include "analyses/base/VesmarCustomTermAnalyzeFm.h"
#include "analyses/pages/VesmarAnalyzeFm.h"
#include "analyses/pages/VesmarAnalyzeOptionFm.h"
#include "analyses/pages/VesmarTransitionOfTechRateFm.h"
#include "shell/options/FormOption.h"
#include "slips/queries/VesmarSlipQueries.h"
#include "slips/storage/VesmarSlipDm.h"

void InstallAnalysisHooks() {
  SetPeriodTaxLookup([](int startShopID, int endShopID, TDateTime startDate, TDateTime endDate, uint8_t mode,
                        uint8_t& taxType, double& taxRate) {
    return GetTaxTypeOfPeriod(*GetDModuleSlip(), startShopID, endShopID, startDate, endDate, mode, taxType, taxRate);
  });
  // The analysis pages built so far join the menu and the options hub.
  SetAnalyzePage(QStringLiteral("ButtonTransitionOfTechRate"), [] { return GetFormTransitionOfTechRate(); });
  SetOptionCommand(QStringLiteral("ButtonAnalyzeOption"), [] { ShowPage(GetFormAnalyzeOption(), GetFormOption()); });
}
