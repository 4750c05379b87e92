// Load steps whose loaders are not built yet. The start-up order calls each of them at
// its place; each body is replaced by its loader when that is written (the lists they
// fill stay empty until then).
#include "master/VesmarMasterDm.h"

void TDModuleMaster::LoadCustomerTypeList() {}
void TDModuleMaster::LoadAreaList() {}
void TDModuleMaster::LoadJobList() {}
void TDModuleMaster::LoadWeatherList() {}
void TDModuleMaster::LoadReasonList() {}
void TDModuleMaster::LoadWorkList() {}
void TDModuleMaster::LoadWorkGroupList() {}
void TDModuleMaster::LoadDailyItemList() {}
void TDModuleMaster::LoadGenerationList() {}
void TDModuleMaster::LoadTechDetailLists() {}
void TDModuleMaster::LoadTechDetailCategoryList() {}
void TDModuleMaster::LoadStyleAndCodeLists() {}
void TDModuleMaster::LoadSetMenuList() {}
void TDModuleMaster::LoadDiscountList() {}
void TDModuleMaster::LoadDistributionList() {}
void TDModuleMaster::LoadCustomerRankList() {}
void TDModuleMaster::LoadCustomerCategoryLists() {}
