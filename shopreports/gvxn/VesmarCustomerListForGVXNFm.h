#pragma once
// TFormCustomerListForGVXN "顧客リスト": the customer list the partner organisation GVXN asks
// for, opened by "顧客リスト" of panel 1 on the shop-report menu. A period page for one shop
// (no all-shops entry) and one visit type ("来店種別"): every customer registered at the shop
// who came for that visit type in the period (any shop; no claims, not the anonymous
// customer), from the customer module's ranking, with member number, sex, age, occupation,
// address, birthday, visit motive, the last visit in the period, the visits of that type at
// any date and the staff member of the last visit. No printout.
//
// "顧客編集" (or a double click) opens the customer editor on the row's customer and saves a
// confirmed change ("保存に失敗しました" when the save fails, the row keeping its text).
// The list holds personal data: postal number and address show masked as on every customer
// list while the customer details are hidden, and the CSV export asks for the function
// password first (as the other customer lists do), so it writes what the grid shows.

#include "reports/VesmarCustomTermAnalyzeFm.h"

#include <memory>

class QComboBox;
class QLabel;
class TCustomer;
class TCustomerRankingItem;
class TCustomerRankingItemList;

class TFormCustomerListForGVXN : public TFormCustomTermAnalyze {
  Q_OBJECT
 public:
  explicit TFormCustomerListForGVXN(QWidget* parent = nullptr);
  ~TFormCustomerListForGVXN() override;

  static constexpr int ColCount = 12;

  TXvButton* ButtonEditCustomer = nullptr;
  TXvButton* ButtonSpare = nullptr;  // disabled
  QLabel* LabelVisitType = nullptr;
  QComboBox* ComboVisitType = nullptr;
  QLabel* LabelCount = nullptr;
  TStringGrid* GridCustomerList = nullptr;
  std::unique_ptr<TCustomerRankingItemList> CustomerList;

  void InitControls() override;
  void LoadData() override;
  void ShopChanged() override;
  void ButtonExportClick() override;

  void FillGrid();
  void FillRow(int row);
  static void FitColumnWidths(TStringGrid* grid, int lowerWidth, int upperWidth);
  // The birthday cell: "yyyy/mm/dd" after day 50 of the date scale, "mm/dd" for a birthday
  // kept without its year (1800), else empty.
  static QString BirthdayText(double birthday);

  void ComboVisitTypeChange();
  void ButtonEditCustomerClick();
  void GridCustomerListDrawCell(QPainter& canvas, int col, int row, const QRect& rect);
};

TFormCustomerListForGVXN* GetFormCustomerListForGVXN();
