// Today's No.1 bulletin over a real data folder.
#include "shopreports/sorbe/VesmarNo1OfTodayDm.h"

#include "shopreports/ShopReportFixture.h"

namespace vesmar::test {
namespace {}  // namespace
}  // namespace vesmar::test
