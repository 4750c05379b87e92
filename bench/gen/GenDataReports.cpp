#include "bench/gen/GenDataReports.h"

#include "core/model/ShopClasses.h"
#include "core/model/ShopDailyClasses.h"
#include "core/model/VesmarTechStaffs.h"
#include "core/settings/VesmarEnvironments.h"
#include "master/VesmarMasterDm.h"
#include "platform/rtl/DateUtils.h"

#include <stdexcept>

void GenDataShopOpeningHours(TShop* shop) {
  for (TShopOpenTerm* term : *shop->OpenTerms()) {
    term->IsOpen = true;
    term->SetOpenTime(EncodeTime(10, 0, 0, 0));
    term->SetCloseTime(EncodeTime(19, 0, 0, 0));
  }
}

void GenDataWriteDistributionRates() {
  const int most = Environment && Environment->StaffDistribution.MaxStaffCount > 0
                       ? Environment->StaffDistribution.MaxStaffCount
                       : 4;
  InitDistributionList(most);
  // The first staff member keeps the larger part; the others share the rest evenly.
  for (TDistribution* d : *DistributionList) {
    const int count = d->ID();
    const double first = count == 1 ? 1.0 : count == 2 ? 0.6 : 0.4;
    for (TDistributionRate* r : *d->Rates()) r->Rate = r->ID() == 1 ? first : (1.0 - first) / (count - 1);
  }
  if (!GetDModuleMaster()->SaveDistributions())
    throw std::runtime_error(QStringLiteral("分配比率を保存できません。").toStdString());
}
