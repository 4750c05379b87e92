// The customer barcode: address numbers from addresses, the address code with the town cut
// by the postal-code table, the barcode text checked against the bars zint draws, and the
// address code the customer module stores.
#include "../data/CustomerFolder.h"

#include "customers/postal/PostNoDm.h"
#include "support/PostalBars.h"
#include "platform/rtl/DateUtils.h"

#include <QHash>

namespace vesmar::test {
namespace {

QString BarcodeFixture() {
  return qEnvironmentVariable("VESMAR_SOURCE_DIR") + QStringLiteral("/tests/customers/postal/fixtures/KEN_ALL_SAMPLE.CSV");
}

TEST(CustomerBarcodeNumbers, ExtractAddressNumbers) {
  const std::pair<const char*, const char*> rows[] = {
      {"三丁目12番地5号", "3-12-5"},
      {"二十三番地", "23"},
      {"十一番地五号", "11-5"},
      {"二十番地", "20"},
      {"十番地", "10"},
      {"三丁目十二", "3"},  // the tail is not converted; its kanji become separators
      {"5・6番地", "56"},
      {"5･6番地", "56"},
      {"1&2/3.4番地", "1234"},
      {"１－２－３", "1-2-3"},  // full width
      {"1-2-3 サンハイツ101", "1-2-3-101"},
      {"12-3 3F", "12-3-3"},
      {"1番地 ABビル 3F", "1-3"},
      {"3-4 A棟", "3-4A"},
      {"A棟12号", "A12"},
      {"八幡町三丁目", "8-3"},  // without the town cut its numeral counts
      {"1の2の3", "1-2-3"},
      {"百番地", "100"},
      {"", ""},
  };
  for (const auto& [in, out] : rows)
    EXPECT_EQ(TDModulePostNo::ExtractAddressNumbers(QString::fromUtf8(in)).toStdString(), out) << in;
}

TEST(CustomerBarcodeText, MakeCustomerBarcode) {
  const std::pair<const char*, const char*> rows[] = {
      {"12345673-12-5", "(12345673-12-5DDDDDDDD)"},
      {"1234567", "(1234567DDDDDDDDDDDDDH)"},
      {"12345671-2-3-4-5-6A", "(12345671-2-3-4-5-6A04)"},   // control on 19, digit on 20
      {"12345671-2-3-4-5-67A", "(12345671-2-3-4-5-67AF)"},  // control on 20, digit dropped
      {"1234567A", "(1234567A0DDDDDDDDDDDF)"},
      {"1234567a", "(1234567A0DDDDDDDDDDDF)"},
      {"2630023-5-2-1KA", "(2630023-5-2-1B0A0DDDD)"},
      {"1234567Z", "(1234567C5DDDDDDDDDDD9)"},
      {"12345678901234567890123", "(123456789012345678905)"},  // cut to 20
  };
  for (const auto& [in, out] : rows)
    EXPECT_EQ(TDModulePostNo::MakeCustomerBarcode(QString::fromLatin1(in)).toStdString(), out) << in;
}

TEST(CustomerBarcodeText, ZintDrawsTheSameSymbols) {
  ASSERT_TRUE(HasProgram(QStringLiteral("zint"))) << "scripts/setup.sh installs zint";
  int read = 0;
  for (const char* code : {"12345673-12-5", "1234567", "12345671-2-3-4-5-6A", "12345671-2-3-4-5-67A", "1234567A",
                           "1234567a", "2630023-5-2-1KA", "1234567Z", "15400233-16-4-205", "1060032",
                           "9000001-1-1", "0600000", "5400001-3-12"}) {
    bool refused = false;
    const QString bars = BarcodeZintBars(QString::fromLatin1(code), refused);
    if (refused) continue;  // zint reads no letter whose digit falls after position 20
    ++read;
    EXPECT_EQ(BarcodeDecodeBars(bars).toStdString(),
              TDModulePostNo::MakeCustomerBarcode(QString::fromLatin1(code)).toStdString())
        << code;
  }
  EXPECT_GE(read, 12);
}

TEST(CustomerBarcodeAddressCode, TownCutByTheTableAndStoredWithTheCustomer) {
  TCustomerFolder f;
  TDModulePostNo* m = GetDModulePostNo();
  // Without the table there is no address code, and no error.
  EXPECT_EQ(m->MakeAddressCode(QStringLiteral("12"), QStringLiteral("本町三丁目")), QString());
  m->ImportPostNo(BarcodeFixture(), false);

  EXPECT_EQ(m->MakeAddressCode(QStringLiteral("400-0001"), QStringLiteral("甲府市本町三丁目12番地5号")),
            QStringLiteral("40000013-12-5"));
  EXPECT_EQ(m->MakeAddressCode(QStringLiteral("4000001"), QStringLiteral("八幡町三丁目")), QStringLiteral("40000018-3"));
  // A bracket with "その他" adds nothing to the town, so the town still cuts.
  EXPECT_EQ(m->MakeAddressCode(QStringLiteral("105-0011"), QStringLiteral("港区芝公園四丁目2番8号")),
            QStringLiteral("10500114-2-8"));
  EXPECT_EQ(m->MakeAddressCode(QStringLiteral("2000000"), QStringLiteral("八幡町三丁目")), QStringLiteral("20000008-3"));
  EXPECT_THROW(m->MakeAddressCode(QStringLiteral("abc"), QStringLiteral("本町")), EPostNoException);

  // The customer module builds the code when a record is saved or read without one.
  auto c = CustomerFolderCustomer(1, 5, QStringLiteral("山田"));
  c->Address()->SetPostNo1(QStringLiteral("400"));
  c->Address()->SetPostNo2(QStringLiteral("0001"));
  c->Address()->SetAddress1(QStringLiteral("甲府市本町三丁目12番地"));
  c->Address()->SetAddress2(QStringLiteral("5号"));
  ASSERT_EQ(f.Module()->SaveCustomer(c.get(), false), 5);
  EXPECT_EQ(f.Value(QStringLiteral("SELECT AddressBarcode FROM Customer WHERE CustomerID = 5")).toString(),
            QStringLiteral("40000013-12-5"));
  f.Exec(QStringLiteral("UPDATE Customer SET AddressBarcode = NULL, Address2 = '7号' WHERE CustomerID = 5"));
  auto read = TCustomer::New();
  ASSERT_TRUE(f.Module()->LoadCustomer(1, 5, read.get()));
  EXPECT_EQ(read->Address()->AddressBarcode, QStringLiteral("40000013-12-7"));
  // An invalid postal code leaves it empty.
  c->Address()->SetPostNo1(QStringLiteral("0"));
  c->Address()->SetPostNo2(QString());
  ASSERT_EQ(f.Module()->SaveCustomer(c.get(), false), 5);
  EXPECT_TRUE(f.Value(QStringLiteral("SELECT AddressBarcode FROM Customer WHERE CustomerID = 5")).isNull());
}

}  // namespace
}  // namespace vesmar::test
