// Load steps whose loaders are not built yet. The start-up order calls each of them at
// its place; each body is replaced by its loader when that is written (the lists they
// fill stay empty until then): the daily report items, the discounts and the staff-share
// rates wait for their record classes.
#include "master/VesmarMasterDm.h"

void TDModuleMaster::LoadDailyItemList() {}
void TDModuleMaster::LoadDiscountList() {}
void TDModuleMaster::LoadDistributionList() {}
