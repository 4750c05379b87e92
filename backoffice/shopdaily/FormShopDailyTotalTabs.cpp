// The per-staff, score, large-category, approach and work tabs of the shop daily total: the
// page frames them (sheets, grids, print layouts, export); their fills are a part of their
// own. Until it is built each tab shows an empty grid.
#include "backoffice/shopdaily/FormShopDailyTotal.h"

#include "ui/controls/StringGrid.h"

namespace {

void ShowEmpty(TStringGrid* grid) {
  for (int r = 0; r < grid->RowCount(); ++r)
    for (int c = 0; c < grid->ColCount(); ++c) {
      grid->SetCells(c, r, QString());
      grid->SetObjects(c, r, nullptr);
    }
}

}  // namespace

void TFormShopDailyTotal::ShowStaffScoreTab() { ShowEmpty(GridScore); }
void TFormShopDailyTotal::ShowStaffTab() { ShowEmpty(GridStaff); }
void TFormShopDailyTotal::ShowLargeCategoryTab() {
  if (!LargeCategoryBuilt) ShowEmpty(GridLargeCategory);
  LargeCategoryBuilt = true;
}
void TFormShopDailyTotal::ShowApproachTab() {
  if (!ApproachBuilt) ShowEmpty(GridAp);
  ApproachBuilt = true;
}
void TFormShopDailyTotal::ShowWorkTab() { ShowEmpty(GridWork); }
