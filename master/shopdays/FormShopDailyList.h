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
// A period page of one month: the base's month navigation, shop selector (shown only with
// the all-shops role; no all-shops entry), print and export. The page shows no amounts, so
// the tax display is not offered.

#include "reports/VesmarCustomTermAnalyzeFm.h"

#include <functional>
#include <memory>

class QPainter;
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

class TFormShopDailyList : public TFormCustomTermAnalyze {
  Q_OBJECT
 public:
  explicit TFormShopDailyList(QWidget* parent = nullptr);
  ~TFormShopDailyList() override;

  void UpdatePage() override;
  void InitControls() override;
  void TermChanged() override;
  void ShopChanged() override;
  void LoadData() override;
  void UpdateTitle() override;
  void PrintReport(TVesmarCustomPrintDlg* Sender, TVesmarPrintParam* Param) override;
  void ExportCSV(const QString& fileName) override;
  void ButtonEditClick();
  TShopDailyDataList* Days() const { return FDays.get(); }

  TStringGrid* GridDaily = nullptr;
  TXvButton* ButtonEdit = nullptr;

 private:
  void GridDailyDrawCell(QPainter& p, int col, int row, const QRect& r);
  void BuildDays();

  std::unique_ptr<TShopDailyDataList> FDays;
};

TFormShopDailyList* GetFormShopDailyList();
