/*
 * Builds a search folder that also has the tables for deleted customers, photos and prepaid data,
 * and fills it with customer rows. The constructor creates the missing tables, so Add can be
 * called at once. Add derives CustomerKey from shop and ID, giving "1-5" for customer 5 of shop 1.
 */
#include "ListsFolder.h"

#include "database/DModuleNew.h"

namespace vesmar::test {

TListsFolder::TListsFolder() {
  TDModuleNew creator(DataFolder(), [](const QString&) {}, {7, 1});
  for (const char* table : {"Customer_Backup.db", "Customer_Photo.db", "Customer_Prepaid.db"})
    creator.CreateTableIfMissing(QString::fromLatin1(table));
}

void TListsFolder::Add(const ListsCustomer& c) const {
  // Empty texts are stored as NULL, not as empty strings.
  const auto v = [](const QString& s) { return s.isEmpty() ? QVariant() : QVariant(s); };
  Exec(QStringLiteral(
           "INSERT INTO Customer (ShopID, CustomerID, CustomerKey, FamilyName, FirstName, KanaFamilyName, "
           "KanaFirstName, Tel1, Tel2, PostNo1, PostNo2, Address1, Email1, Birthday, Sexuality) "
           "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
       {c.ShopID, c.ID, QStringLiteral("%1-%2").arg(c.ShopID).arg(c.ID), v(c.Family), v(c.First),
        v(c.KanaFamily), v(c.KanaFirst), v(c.Tel1), v(c.Tel2), v(c.PostNo1), v(c.PostNo2), v(c.Address1),
        v(c.Email1), c.Birthday, c.Sexuality});
}

}  // namespace vesmar::test
