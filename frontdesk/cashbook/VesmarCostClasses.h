#pragma once
// The records of the cash book: the counted register money of a day (TMoneyCount), one
// entry of the cash book (TCostItem: the morning float, an income or an expense by cost
// category), lists of entries (TCostList) and the monthly income statement of a shop
// (TIncomeStatement).
//
// Cost categories are the records of the global CostKindList (master data); the category
// of ID OpeningFloatCostCategoryID ([Cost] MorningMoneyID) is the morning float.

#include "core/model/NumberedObjects.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/DateUtils.h"

#include <QString>

#include <array>
#include <cstdint>

class TShop;
class TStaff;

// ---- the money count ----
// Index 1 to 10 count the pieces of 1, 5, 10, 50, 100, 500, 1000, 2000, 5000 and 10000
// yen; index 0 belongs to no piece (value 0, never shown, stored unchanged).
using TMoneyCount = std::array<int32_t, 11>;

void ClearMoneyCount(TMoneyCount& counts);
// 0 outside 1-10.
int GetDenominationValue(int index);
// "１円玉" ... "１０,０００円札"; empty outside 1-10.
QString GetDenominationName(int index);
bool IsMoneyCountEmpty(const TMoneyCount& counts);
Currency GetMoneyCountTotal(const TMoneyCount& counts);

// ---- categories ----
// The morning-float category of CostKindList (by OpeningFloatCostCategoryID); nil when absent.
TNumberedObject* GetBuiltInCostCategory();
// A record that equals no category: the state before the first group at group breaks.
extern TNumberedObject* const CostCategorySentinel;

// ---- one entry ----
class TCostItem : public TNumberedObject {
  VESMAR_NUMBERED_CLASS(TCostItem)
 public:
  // Shop = the PC's current shop, today, now, expense (-1), no category or staff, price 0.
  void Create() override;
  // From another entry: date, time, direction, category, staff, price and memo (never the
  // shop), then the numbered part.
  void Assign(const TNumberedObject* source) override;
  // The category's caption and a blank; without one "入金 ", "出金 " or "（不明）".
  QString GetCaption() const override;
  // "2026年12月16日 " and the signed amount as currency.
  QString GetDescription() const override;

  Currency GetSignedAmount() const { return Price * static_cast<int>(CostType); }
  QString GetCategoryCaption() const;
  bool IsMorningMoney() const;

  int8_t CostType = -1;  // +1 income, -1 expense
  TDateTime Date = 0;
  TDateTime Time = 0;
  Currency Price;  // entered positive
  QString Memo;
  TNumberedObject* CostKind = nullptr;  // not owned
  TStaff* Staff = nullptr;              // not owned
  TShop* Shop = nullptr;                // not owned

 protected:
  TCostItem() = default;
};

class TCostList : public TTypedNumberedList<TCostItem> {
 public:
  using TTypedNumberedList<TCostItem>::TTypedNumberedList;
  // Sum of the signed amounts.
  Currency GetTotal() const;
  // Ascending by category ID; an entry without category sorts as 9999.
  void SortByCategory();
  // The first entry whose category has that ID; nil if none.
  TCostItem* FindByCategoryID(int id) const;
  // Each entry of this list takes (Assign) the entry of other whose category ID is this
  // entry's own ID.
  void CopyAmountsFrom(const TCostList* other);
};

// ---- the income statement of one shop and month ----
class TIncomeStatement : public TNumberedObject {
  VESMAR_NUMBERED_CLASS(TIncomeStatement)
 public:
  ~TIncomeStatement() override;
  // This month, zero sales, today's tax rate and type, empty memo, then FillCostLists.
  void Create() override;
  // "損益計算書 本店 2026年12月".
  QString GetCaption() const override;
  // Create, then the shop and month with the tax rate and type of the month's first day.
  static std::unique_ptr<TIncomeStatement> CreateFor(TShop* shop, int year, int month);
  // One expense of price 0 per category of CostKindList (the morning float left out) in
  // both lists, each entry taking the category's ID and caption.
  void FillCostLists();

  int GetYearMonth() const { return Year * 100 + Month; }
  Currency GetTotal() const;                                  // shop + office costs, signed
  Currency GetGrandTotal() const { return GetTotal() + TotalSales; }  // the month's profit

  Currency TotalSales, TechSales, ItemSales;
  TCostList* OfficeCosts = nullptr;  // owned; stored in "Cost_Office.db"
  TCostList* ShopCosts = nullptr;    // owned; the month's expenses of the cash book
  TShop* Shop = nullptr;             // not owned
  uint8_t TaxType = 0;
  int Month = 0, Year = 0;
  double TaxRate = 0;
  QString Memo;

 protected:
  TIncomeStatement() = default;
};
