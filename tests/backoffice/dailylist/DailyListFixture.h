#pragma once
// The shop daily total's folder (shops 1 本店 and 2 駅前店, visit types 1 ヘア and 2 ネイル) with
// the cash book tables, the large categories 1 カット, 3 カラー and 5 パーマ and writers of
// what the daily total list reads: slip summaries with their tax type, technique lines by
// large category, cash-book rows and money counts.

#include "../shopdaily/ShopDailyPageFixture.h"

#include "backoffice/dailylist/FormDailyTotalList.h"

#include <initializer_list>

namespace vesmar::test {
namespace {

class TDailyListFolder : public TShopDailyFolder {
 public:
  explicit TDailyListFolder(const QString& ini) : TShopDailyFolder(ini) {
    TDModuleNew creator(F.DataFolder(), [](const QString&) {}, {7, 1});
    for (const char* t : {"Cost.db", "Coin_Cnt.db", "Cost_Office.db", "IncomeStatement.db"})
      creator.CreateTableIfMissing(QString::fromLatin1(t));
    F.Exec(QStringLiteral("INSERT INTO Cate_LT (LargeCategoryID, VisitTypeID, Caption, Status, SortIndex) VALUES "
                          "(1, 1, 'カット', 0, 1), (3, 1, 'カラー', 0, 2), (5, 1, 'パーマ', 0, 3)"));
  }
  ~TDailyListFolder() { delete FList.data(); }

  // The slip row of "Slip.db" that the day's tax type is read from.
  void SetTaxType(int shop, int slip, TDateTime date, int taxType, double rate = 0.1) const {
    F.Exec(QStringLiteral("INSERT INTO Slip (ShopID, SlipID, \"Date\", TaxType, TaxRate) VALUES (?, ?, ?, ?, ?)"),
           {shop, slip, date, taxType, rate});
  }
  void SetSex(int shop, int slip, int sex) const {
    F.Exec(QStringLiteral("UPDATE Slip_R SET Sexuality=? WHERE ShopID=? AND SlipID=?"), {sex, shop, slip});
  }
  // A technique slip of visit type 1: its summary, its visit row and one line per large
  // category given (a category twice gives two lines).
  void AddCategorySlip(int shop, int slip, TDateTime date, std::initializer_list<int> categories) const {
    AddSlip({.Shop = shop, .Slip = slip, .Date = date, .Cash = 1000, .Tech = 1000, .TechCount = 1});
    AddVisit({.Shop = shop, .Slip = slip, .VisitType = 1, .Date = date, .Tech = 1000});
    int no = 0;
    for (int category : categories)
      F.Exec(QStringLiteral("INSERT INTO Slip_T (ShopID, SlipID, No, \"Date\", VisitTypeID, TechID, StaffID, "
                            "LargeCategoryID, SalesWithoutTax) VALUES (?, ?, ?, ?, 1, 1, 5, ?, 500)"),
             {shop, slip, ++no, date, category});
  }
  // An analysis item over large categories (one row per target category).
  void AddItem(int id, const QString& caption, std::initializer_list<int> categories, bool isDouble, bool isOr,
               const QString& omitted = QString()) const {
    for (int category : categories)
      F.Exec(QStringLiteral("INSERT INTO Ana_LC (ID, LargeCategoryID, Caption, IsDouble, IsOr, OmitCategories, "
                            "AddTotal, SortNo) VALUES (?, ?, ?, ?, ?, ?, 1, ?)"),
             {id, category, caption, isDouble ? 1 : 0, isOr ? 1 : 0, omitted, id});
  }
  void AddCost(int shop, int serial, TDateTime date, int costType, double price, QVariant kind = QVariant()) const {
    F.Exec(QStringLiteral("INSERT INTO Cost (ShopID, SerialNo, CostType, \"Date\", \"Time\", Price, CostKindID) "
                          "VALUES (?, ?, ?, ?, 0.5, ?, ?)"),
           {shop, serial, costType, date, price, kind});
  }
  // The counted 1000-yen notes and 100-yen coins of the day.
  void SetMoneyCount(int shop, TDateTime date, int thousands, int hundreds) const {
    F.Exec(QStringLiteral("INSERT INTO Coin_Cnt (ShopID, \"Date\", CoinType_05, CoinType_07) VALUES (?, ?, ?, ?)"),
           {shop, date, hundreds, thousands});
  }
  // Loads the master data, then makes the list page.
  TFormDailyTotalList* List() {
    F.Master();
    FList = GetFormDailyTotalList();
    return FList;
  }

 private:
  QPointer<TFormDailyTotalList> FList;
};

}  // namespace
}  // namespace vesmar::test
