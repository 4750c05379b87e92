#pragma once
// The data module of today's No.1 bulletin: the day table "~No1OfToday_01.db" of every shop
// and day of a date range that has at least one slip that is not a claim (a day with claims
// only has no row). Per shop and day: CNT (non-claim slips), TechSales, ItemSales and
// TotalSales (the sums over every slip of the day, claims included), ShopCustomerCount and
// NormalCustomerCount (slips of the shop customer and of the others), NotNewCount (others
// whose customer type is not 1), FemaleCount (slips of sex code 1), CutCount, ColorCount
// and PermCount (slips whose column of the large technique category of [No1OfToday] is not
// 0). A category whose column the slip table lacks counts 0. Dates are bound as parameters.
//
// The table lives in this connection's temporary schema: each PC builds its own.

#include "core/support/DModuleCustom.h"
#include "platform/db/BatchMove.h"
#include "platform/db/DbQuery.h"
#include "platform/db/DbTable.h"
#include "platform/rtl/DateUtils.h"

#include <QStringList>

class TDModuleNo1OfToday : public TDModuleCustom {
 public:
  TDModuleNo1OfToday();

  void BuildDayTable(TDateTime StartDate, TDateTime EndDate);
  // The column of a large technique category in the slip table, or empty when the table
  // has none of that name.
  QString LargeCategoryColumn(int categoryID);
  // The slip table's columns of large technique categories, and the one of a category among them.
  QStringList LargeCategoryColumns();
  static QString LargeCategoryColumn(int categoryID, const QStringList& columns);

  TQuery& QueryFirst;
  TTable& TableNo1OfToday_01;
  TBatchMove BMFirst;
  TQuery& QueryDay;
  TQuery& QueryTotal;
};

TDModuleNo1OfToday* GetDModuleNo1OfToday();
