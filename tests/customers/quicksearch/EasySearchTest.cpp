// The quick search's words and statements: the kind of each word, and the customers each
// kind finds in a small customer table of two shops.
#include "../data/CustomerFolder.h"

#include "customers/quicksearch/EasySearchCustomer.h"

#include <algorithm>

namespace vesmar::test {
namespace {

TEST(EasySearchWord, ClassifySearchWord) {
  struct Row {
    const char* In;
    int Kind;
    const char* Normalized;
  } rows[] = {
      {"１２３", swCustomerID, "123"},     {"123", swCustomerID, "123"},
      {"0123", swTel, "0123"},            {"06-", swTel, "06-"},
      {"03－1234－5678", swTel, "03-1234-5678"}, {"ー", swTel, "-"},
      {"やまだ　たろう", swKana, "やまだ　たろう"}, {"　たろう", swKana, "　たろう"},
      {"山田", swName, "山田"},            {"らーめん", swName, "ら-めん"},  // the long-vowel mark becomes "-"
      {"ヤマダ", swName, "ヤマダ"},        {"0abc", swName, "0abc"},
      {"", swNone, ""},                   {"  ", swNone, "  "},
      // the edges of the full-width digits and of the digits, and a number 0
      {"９", swCustomerID, "9"},           {"０１", swTel, "01"},
      {"09", swTel, "09"},                {" 0", swName, " 0"},
  };
  for (const Row& r : rows) {
    QString word = QString::fromUtf8(r.In);
    EXPECT_EQ(ClassifySearchWord(word), r.Kind) << r.In;
    EXPECT_EQ(word.toStdString(), r.Normalized) << r.In;
  }
  EXPECT_TRUE(IsDigitText(QString()));
  EXPECT_FALSE(IsDigitText(QStringLiteral("12a")));
}

TEST(EasySearchStatement, EachKindFindsItsCustomers) {
  TCustomerFolder f;
  f.Module();
  f.Exec(QStringLiteral("DELETE FROM Customer"));
  struct Customer {
    int Shop, Id;
    const char *Family, *First, *KanaFamily, *KanaFirst, *Tel1, *Tel2;
  } customers[] = {
      {1, 123, "山田", "太郎", "やまだ", "たろう", "06-1234-5678", nullptr},
      {1, 124, "山田", "花子", "やまだ", "はなこ", "0312345678", nullptr},
      {1, 125, "田中", "太郎", "たなか", "たろう", nullptr, "090-0600-1111"},
      {2, 123, "山川", "一郎", "やまかわ", "いちろう", "045-111-2222", nullptr},
      {2, 126, "O'Neil", "Ann", "おにーる", "あん", nullptr, nullptr},
      {1, 127, "100%", "満足", "ひゃく", "まんぞく", nullptr, nullptr},
      {1, 128, "A_B", "商会", "えーびー", "しょうかい", nullptr, nullptr},
      {1, 129, "C\\D", "商会", "しーでぃー", "しょうかい", nullptr, nullptr},
  };
  for (const Customer& c : customers) {
    auto s = [](const char* t) { return t ? QVariant(QString::fromUtf8(t)) : QVariant(); };
    f.Exec(QStringLiteral("INSERT INTO Customer (ShopID, CustomerID, FamilyName, FirstName, KanaFamilyName, "
                          "KanaFirstName, Tel1, Tel2, Tel1ID, Tel2ID, CustomerKey) VALUES (?,?,?,?,?,?,?,?,?,?,?)"),
           {c.Shop, c.Id, s(c.Family), s(c.First), s(c.KanaFamily), s(c.KanaFirst), s(c.Tel1), s(c.Tel2),
            c.Tel1 ? QVariant(QString::fromUtf8(c.Tel1).remove(u'-')) : QVariant(),
            c.Tel2 ? QVariant(QString::fromUtf8(c.Tel2).remove(u'-')) : QVariant(),
            QStringLiteral("%1-%2").arg(c.Shop).arg(c.Id)});
  }
  struct Row {
    const char* Word;
    int Shop;
    const char* Found;  // shop-number keys, sorted
  } rows[] = {
      {"１２３", 0, "1-123,2-123"},
      {"１２３", 1, "1-123"},
      {"やまだ　たろう", 1, "1-123"},
      {"やま", 0, "1-123,1-124,2-123"},
      {"　たろう", 0, "1-123,1-125"},  // a leading space: the given name alone
      {"山田", 0, "1-123,1-124"},
      {"山田 花", 0, "1-124"},
      {"06-", 0, "1-123,1-125"},        // "06-" in Tel1, "06" in the digits of Tel2
      {"0312345678", 0, "1-124"},
      {"03-1234-5678", 0, "1-124"},    // typed with hyphens, stored without
      {"O'Neil", 0, "2-126"},          // a quote is a character of the word
      {"x' OR '1'='1", 0, ""},
      {"0612345678", 0, "1-123"},      // typed without hyphens, stored with them: the digits alone
      {"09006001111", 0, "1-125"},
      // "%", "_" and the escape character match themselves.
      {"%", 0, ""},
      {"_", 0, ""},
      {"100%", 0, "1-127"},
      {"10%", 0, ""},
      {"A_", 0, "1-128"},
      {"A%", 0, ""},
      {"C\\", 0, "1-129"},
      {"C\\D 商", 0, "1-129"},
      {"C_D", 0, ""},
      {"_ 商会", 0, ""},
  };
  for (const Row& r : rows) {
    const TEasySearchStatement st = MakeEasySearchStatement(QString::fromUtf8(r.Word), r.Shop);
    TCustomerList list;
    f.Module()->SearchCustomers(st.SQL, &list, st.Params);
    QStringList keys;
    for (int i = 0; i < list.Count(); ++i) keys << list.GetItem(i)->GetCustomerKey();
    std::sort(keys.begin(), keys.end());
    EXPECT_EQ(keys.join(u',').toStdString(), r.Found) << r.Word << " / " << st.SQL.join(u' ').toStdString();
  }
  EXPECT_TRUE(MakeEasySearchStatement(QStringLiteral(" "), 0).SQL.isEmpty());
}

}  // namespace
}  // namespace vesmar::test
