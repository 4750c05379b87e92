/*
 * Extends the base folder so that cash book entries can be stored: the base class builds the
 * folder first, then the constructor adds the two statement tables, then the categories.
 * Categories go into the shared CostKindList, and the members keep the pointers it returned. Entry
 * only fills an item in memory; shop, time and memo are the caller's to set before saving.
 */
#pragma once
// The today folder plus the statement tables and three cost categories: 1 the morning
// float, 2 "消耗品", 3 "交通費"; entries made in memory for the cash book's tests.

#include "frontdesk/cashbook/DModuleCost.h"
#include "frontdesk/today/TodayTestFolder.h"

#include "core/model/CustomerMasters.h"
#include "core/settings/VesmarEnvironments.h"

namespace vesmar::test {

inline const TDateTime kCostDay = EncodeDate(2026, 12, 15);

class TCostTestFolder : public TTodayTestFolder {
 public:
  // MorningMoneyID has to match the ID given to Float below, or the float would count as an
  // ordinary category.
  explicit TCostTestFolder(const QString& moreIni = QString())
      : TTodayTestFolder(QStringLiteral("[Cost]\nMorningMoneyID=1\n") + moreIni) {
    TDModuleNew creator(Environment->DatabaseDir, [](const QString&) {}, {7, 1});
    for (const char* table : {"Cost_Office.db", "IncomeStatement.db"})
      creator.CreateTableIfMissing(QString::fromLatin1(table));
    Float = AddKind(1, QStringLiteral("朝釣銭"));
    Supplies = AddKind(2, QStringLiteral("消耗品"));
    Travel = AddKind(3, QStringLiteral("交通費"));
  }
  TNumberedObject* AddKind(int id, const QString& caption) {
    // release() gives up ownership here, so callers must not delete the returned pointer.
    return CostKindList->AddItem(TNumberedObject::NewWithID(id, caption).release(), false);
  }
  std::unique_ptr<TCostItem> Entry(int costType, int price, TNumberedObject* kind = nullptr,
                                   TDateTime date = kCostDay) {
    auto item = TCostItem::New();
    item->CostType = static_cast<int8_t>(costType);
    item->Price = Currency(price);
    item->CostKind = kind;
    item->Date = date;
    return item;
  }
  int Rows(const QString& table) const { return Value(QStringLiteral("SELECT COUNT(*) FROM ") + table).toInt(); }
  TNumberedObject* Float = nullptr;
  TNumberedObject* Supplies = nullptr;
  TNumberedObject* Travel = nullptr;
};

}  // namespace vesmar::test
