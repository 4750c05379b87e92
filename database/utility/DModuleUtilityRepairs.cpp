#include "database/utility/DModuleUtility.h"

#include "platform/rtl/SysUtils.h"

// The repairs of the slip maintenance that are not in place yet refuse to run, so that a run
// never reports success for a step it skipped.
namespace {
[[noreturn]] void UtilityRepairMissing() {
  throw Exception(QStringLiteral("この保守処理はまだ使用できません。"));
}
}  // namespace

void TDModuleUtility::UpdateTechCategories(TDateTime, TDateTime) { UtilityRepairMissing(); }
void TDModuleUtility::UpdateItemCategories(TDateTime, TDateTime) { UtilityRepairMissing(); }
void TDModuleUtility::UpdateSummaryCategories(TDateTime, TDateTime) { UtilityRepairMissing(); }
void TDModuleUtility::ResetCustomerTypes(TDateTime, TDateTime) { UtilityRepairMissing(); }
void TDModuleUtility::UpdateSlipCustomerInfo(TDateTime, TDateTime) { UtilityRepairMissing(); }
void TDModuleUtility::UpdateDetailDates(const QString&, const QString&, TDateTime, TDateTime) { UtilityRepairMissing(); }
void TDModuleUtility::ResaveSlipStock(TDateTime, TDateTime) { UtilityRepairMissing(); }
void TDModuleUtility::UpdateWorkData(TDateTime, TDateTime) { UtilityRepairMissing(); }
void TDModuleUtility::UpdateStaff(TDateTime, TDateTime) { UtilityRepairMissing(); }
