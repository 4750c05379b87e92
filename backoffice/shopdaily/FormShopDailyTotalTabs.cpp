// The per-staff, score, large-category, approach and work tabs of the shop daily total: the
// page frames them (sheets, grids, print layouts, export); their fills are a part of their
// own. Until it is built each tab shows an empty grid.
#include "backoffice/shopdaily/FormShopDailyTotal.h"

#include "ui/controls/StringGrid.h"

void TFormShopDailyTotal::ShowStaffScoreTab() { ClearShopDailyGrid(GridScore); }
void TFormShopDailyTotal::ShowStaffTab() { ClearShopDailyGrid(GridStaff); }
void TFormShopDailyTotal::ShowLargeCategoryTab() {
  if (!LargeCategoryBuilt) ClearShopDailyGrid(GridLargeCategory);
  LargeCategoryBuilt = true;
}
void TFormShopDailyTotal::ShowApproachTab() {
  if (!ApproachBuilt) ClearShopDailyGrid(GridAp);
  ApproachBuilt = true;
}
void TFormShopDailyTotal::ShowWorkTab() { ClearShopDailyGrid(GridWork); }
