#pragma once
// The cash-book figures the today pages show, read from the cash book ("Cost.db": CostType
// +1 income, -1 expense, Price) and the counted register money ("Coin_Cnt.db": CoinType_01
// to CoinType_10 are the counts of the 1 to 10000 yen pieces), and the day's cash sales of
// the slip headers. Over a shop-ID range and one day; amounts in currency.

#include "core/support/DModuleCustom.h"
#include "platform/db/DbQuery.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/DateUtils.h"

#include <array>

// The counted money of a day: 11 counts, index 1 to 10 the pieces of 1, 5, 10, 50, 100,
// 500, 1000, 2000, 5000 and 10000 yen; index 0 belongs to no piece.
struct TTodayMoneyCount {
  std::array<int, 11> Counts{};
  bool IsEmpty() const;
  Currency Total() const;
  static int PieceValue(int index);  // 0 outside 1-10
};

class TDModuleTodayCash : public TDModuleCustom {
 public:
  TDModuleTodayCash();
  Currency GetCashSalesOfDay(int firstShopID, int lastShopID, TDateTime date);
  // Income minus expenses.
  Currency GetCostBalanceOfDay(int firstShopID, int lastShopID, TDateTime date);
  // The sum of the prices of one direction (+1 income, -1 expense).
  Currency GetCostTotalOfDay(int firstShopID, int lastShopID, int costType, TDateTime date);
  TTodayMoneyCount LoadCoinCountOfDay(int firstShopID, int lastShopID, TDateTime date);

  TQuery* QueryTool = nullptr;

 private:
  Currency SumOfDay(const QString& sql, int firstShopID, int lastShopID, TDateTime date, int costType = 0);
};

TDModuleTodayCash* GetDModuleTodayCash();
