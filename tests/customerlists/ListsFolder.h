#pragma once
// The search folder (slips, customers, shops 1 and 2, visit types 1 and 2, staff 3 and 5,
// today 2026-03-10) with customer rows carrying names, readings and contact data.

#include "customers/search/SearchFolder.h"

#include <QString>
#include <QVariant>

namespace vesmar::test {

struct ListsCustomer {
  ListsCustomer(int shopID, int id, QString family, QString first = {}, QString kanaFamily = {},
                QString kanaFirst = {}, QString tel1 = {}, QString tel2 = {}, QString postNo1 = {},
                QString postNo2 = {}, QString address1 = {}, QString email1 = {}, double birthday = 16)
      : ShopID(shopID),
        ID(id),
        Family(family),
        First(first),
        KanaFamily(kanaFamily),
        KanaFirst(kanaFirst),
        Tel1(tel1),
        Tel2(tel2),
        PostNo1(postNo1),
        PostNo2(postNo2),
        Address1(address1),
        Email1(email1),
        Birthday(birthday) {}
  int ShopID = 1;
  int ID = 0;
  QString Family, First, KanaFamily, KanaFirst;
  QString Tel1, Tel2, PostNo1, PostNo2, Address1, Email1;
  double Birthday = 16;
  int Sexuality = 1;
};

class TListsFolder : public TSearchFolder {
 public:
  TListsFolder();  // with the archive of deleted customers and the photo table
  void Add(const ListsCustomer& c) const;
  int Count(const QString& table, const QString& where = QStringLiteral("1=1")) const {
    return Value(QStringLiteral("SELECT COUNT(*) FROM \"%1\" WHERE %2").arg(table, where)).toInt();
  }
};

}  // namespace vesmar::test
