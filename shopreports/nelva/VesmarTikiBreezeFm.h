#pragma once
// TFormTikiBreeze "ティキブリーズ集計表": the point sheet of the chain TikiBreeze ("ティキブリーズ"
// of panel 17 on the shop-report menu, registered as "TikiBreeze"). For one month it shows
// every active, enabled staff member's points summed over all stored months up to and
// including that month (no lower bound; the stored ShopID plays no part), per shop tab:
// "全店舗", then one tab per enabled shop, where a staff member counts under his current shop
// with all his points.
//
// GridData: "ID", "スタッフ名", "店舗名" ("-" without a shop), "総ポイント", a hidden column,
// and "カラー", "店販売上", "トリートメント", "皆勤", which show only while "詳細表示" is checked
// (a switch of the widths, no new read). "追加と修正" opens the point editor for the shown
// month on a PC with the master-administration role and reloads after a save. The sheet
// has no print or CSV output, so both tool buttons are hidden.

#include "reports/VesmarCustomTermAnalyzeFm.h"

class QCheckBox;
class QTabBar;
class TStringGrid;

class TFormTikiBreeze : public TFormCustomTermAnalyze {
  Q_OBJECT
 public:
  explicit TFormTikiBreeze(QWidget* parent = nullptr);

  enum { colID = 0, colName = 1, colShop = 2, colPoint = 3, colSpare = 4, colColorAP = 5, colTenpanSales = 6,
         colAGAP = 7, colKaikin = 8, ColumnCount = 9 };

  QTabBar* TabsMain = nullptr;
  TStringGrid* GridData = nullptr;
  QCheckBox* CBoxShowDetail = nullptr;
  TXvButton* ButtonAddOrEdit = nullptr;
  TXvButton* ButtonSpacer = nullptr;

  void InitControls() override;
  void UpdatePage() override;
  void UpdateTitle() override;
  void LoadData() override;
  void ExportCSV(const QString& fileName) override;

  void ShowDetailColumns();
  void ButtonAddOrEditClick();
  void GridDataDrawCell(QPainter& canvas, int col, int row, const QRect& rect);
  // The shop of the selected tab; nil for "全店舗".
  TShop* SelectedShop() const;

 private:
  void FillShopTabs();
};

// The one page, made on first use.
TFormTikiBreeze* GetFormTikiBreeze();
