#pragma once
// TFormShopDailyList "お店の設定": for one shop and one month, the settings of every day
// (open or closed, opening and closing time, hours, sales weight, weather and staff per
// visit type), under a two-level header; a day is changed in the shop-day editor.
//
// The stored day records and the day editor belong to folders built after this one (the
// front desk's day-data module, the back office's day editor): the shell installs them
// here at start (SetShopDailyHooks). Without a loader the days show what the shop's own
// rules give; without an editor "編集" stays disabled.
//
// The page keeps its own month navigation, shop selector (shown only with the all-shops
// role; no all-shops entry), print and export.

#include "ui/pages/FormCustomChild.h"

#include <functional>
#include <memory>

class QComboBox;
class QPainter;
class TShop;
class TShopDailyData;
class TShopDailyDataList;
class TStringGrid;

struct TShopDailyHooks {
  std::function<void(TShopDailyDataList* days)> LoadShopDays;  // the stored records of the range
  std::function<bool(TShopDailyData* day)> SaveShopDay;
  std::function<bool(TShopDailyData* day)> EditShopDay;  // the day editor; true on OK
};
void SetShopDailyHooks(TShopDailyHooks hooks);
const TShopDailyHooks& ShopDailyHooks();

class TFormShopDailyList : public TFormCustomChild {
  Q_OBJECT
 public:
  explicit TFormShopDailyList(QWidget* parent = nullptr);
  ~TFormShopDailyList() override;

  void RefreshPage() override;
  void UpdatePage() override;
  void InitControls();
  void SetMonth(int year, int month);
  void TermChanged();
  void ShopChanged();
  void LoadData();
  void UpdateTitle();
  void ButtonEditClick();
  void ButtonExportClick();
  void ButtonPrintClick();
  TShop* Shop() const;
  TShopDailyDataList* Days() const { return FDays.get(); }
  int Year() const { return FYear; }
  int Month() const { return FMonth; }

  QComboBox* ComboShop = nullptr;
  TStringGrid* GridDaily = nullptr;
  TXvButton* ButtonEdit = nullptr;
  TXvButton* ButtonPrint = nullptr;
  TXvButton* ButtonExport = nullptr;
  TXvButton* ButtonPrevMonth = nullptr;
  TXvButton* ButtonNextMonth = nullptr;

 private:
  void GridDailyDrawCell(QPainter& p, int col, int row, const QRect& r);

  std::unique_ptr<TShopDailyDataList> FDays;
  int FYear = 0;
  int FMonth = 0;
};

TFormShopDailyList* GetFormShopDailyList();
