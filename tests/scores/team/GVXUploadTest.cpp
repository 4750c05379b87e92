// The upload files of the team data module, as bytes and as python3's csv module reads them
// (escapechar "\", no doubled quotes): the shop and staff files from the master lists, the
// daily slip, customer and slip-item files and the period slip file from seeded slips.

#include "scores/team/GVXTestFolder.h"

#include "core/model/AddressClasses.h"
#include "scores/team/VesmarGVXDm.h"

#include "platform/rtl/DateUtils.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

#include <csignal>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

using namespace vesmar::test;

namespace {

// Seeds a test folder's data, runs the module's exports into it and checks the files as exact
// bytes and as parsed cells. The clock stands at 2024-06-03 09:30:00, which gives both the
// "20240603_093000" in file names and the time cell of the shop and staff lines. The constructor
// body runs after the members are built, so the company number goes into the Environment as the
// folder's setup left it. Tests choose their own subfolders, so a failure forced in one does not
// disturb another.
class GVXUpload : public ::testing::Test {
 protected:
  // Company 5 shows up in the expected lines as the cells 1,5 and as the key prefix "1_5".
  GVXUpload() { Environment->CompanyID = 5; }

  TDateTime May(int day) const { return EncodeDate(2024, 5, day); }
  QString Out(const QString& name) const { return F.Folder.Path() + QStringLiteral("/upload/") + name; }
  QStringList UploadFiles() const {
    return QDir(F.Folder.Path() + QStringLiteral("/upload")).entryList(QDir::Files, QDir::Name);
  }

  // A default QVariant leaves the birthday null. The customer number goes into the first name, so
  // customer 11 reads "鈴木 11郎" and a line can be traced back to its record.
  void Customer(int id, QVariant birthday, const QString& memo = QString()) const {
    F.Insert("Customer", {{"ShopID", 3}, {"CustomerID", id}, {"CustomerKey", QStringLiteral("3-%1").arg(id)},
                          {"FamilyName", u"鈴木"_qs}, {"FirstName", QStringLiteral("%1郎").arg(id)},
                          {"KanaFamilyName", u"スズキ"_qs}, {"KanaFirstName", u"ロウ"_qs}, {"Birthday", birthday},
                          {"Memo", memo}});
  }
  // A settled slip of shop 3 for the customer, tax type 1 at 8 %, by staff member 5.
  void Slip(int slipID, TDateTime date, int customerID, TGVXRow more = {}) const {
    // The defaults are stored first and the caller's columns are written over them, so a test
    // names just what differs. LastUpdate stays 2024-05-01 18:30:15 whatever the slip's date is,
    // which is the time the slip, customer and item lines end with.
    F.Slip(3, slipID, date, {{"CustomerShopID", 3}, {"CustomerID", customerID},
                             {"CustomerKey", QStringLiteral("3-%1").arg(customerID)}, {"CustomerTypeID", 2},
                             {"Sexuality", 2}, {"StaffID", 5}, {"TaxType", 1}, {"TaxRate", 0.08}, {"IsClaim", 0},
                             {"IsShopCustomer", 0}, {"LastUpdate", EncodeDateTime(2024, 5, 1, 18, 30, 15, 0)}});
    F.UpdateSlip(3, slipID, more);
  }
  // Stores a technique line of 10000 less 500, so 9500 before tax and 760 tax at 8 %. Columns
  // given in more replace these values in a second statement.
  void TechLine(int slipID, int no, TDateTime date, int techID, int large, TGVXRow more = {}) const {
    F.Insert("Slip_T", {{"ShopID", 3}, {"SlipID", slipID}, {"No", no}, {"Date", date}, {"TechID", techID},
                        {"CategoryID", 11}, {"LargeCategoryID", large}, {"Price", 10000}, {"Off", 500},
                        {"SalesWithoutTax", 9500}, {"Tax", 760}, {"StaffID", 5}});
    // Without columns the statement would have an empty SET list, which is no valid SQL.
    if (more.size() > 0) {
      QStringList sets;
      QVariantList params;
      // Column names cannot be bound as parameters, so they are joined into the text while their
      // values go into the list in the same order.
      for (const auto& [column, value] : more) {
        sets << QString::fromLatin1(column) + QStringLiteral("=?");
        params << value;
      }
      // These two come last because the placeholders are matched by position and the WHERE clause
      // follows the SET list. The clause does not name the shop, so it expects slip numbers that
      // are used in one shop.
      params << slipID << no;
      F.Folder.Exec(u"UPDATE Slip_T SET "_qs + sets.join(u',') + u" WHERE SlipID=? AND No=?"_qs, params);
    }
  }

  // The seeded days 1 to 3 of May: slips on the 1st and the 3rd, none on the 2nd.
  void SeedThreeDays() const {
    // The memo holds a line break, quotes and a backslash, so the customer file has to escape it
    // and a reader has to keep one record over two text lines.
    Customer(11, EncodeDate(1985, 7, 9), u"一行目\r\n二行目 \"引用\" C:\\x"_qs);
    Customer(12, QVariant());
    Slip(101, May(1), 11, {{"TechSalesWithoutTax", 10000}, {"ItemSalesWithoutTax", 2000}, {"TotalSalesWithoutTax", 12000},
                           {"Tax", 960}, {"TotalSalesWithTax", 12960}, {"TechType", 38}, {"IntroducedType", 1},
                           {"IntroducedStaffID", 6}, {"NamedStaffID", 5}, {"TechCount", 1}, {"ItemCount", 1},
                           {"LargeTechCategory_02", 1}});
    // The second slip of the same customer on the same day: its tax type reads 10000 as including
    // tax, and its introducer has no introduction type beside it.
    Slip(102, May(1), 11, {{"TaxType", 2}, {"TechSalesWithoutTax", 10000}, {"IsClaim", 1}, {"IntroducedType", 0},
                           {"IntroducedStaffID", 6}});
    // Customer number 0 together with IsShopCustomer makes the walk-in slip, which has no customer
    // record to look up.
    Slip(103, May(3), 0, {{"IsShopCustomer", 1}, {"CustomerTypeID", 1}, {"TaxType", 0}, {"TechSalesWithoutTax", 10000}});
    Slip(104, May(3), 12, {{"TechSalesWithoutTax", 5000}});
    // This slip, one day past the period, and the next one, of shop 4 inside it, must stay out of
    // the exports of shop 3. A missing date or shop condition would change the counts the tests
    // expect.
    Slip(105, May(4), 12);
    F.Slip(4, 1, May(2));
    F.Insert("Menu_T", {{"TechID", 200}, {"Caption", u"カラー"_qs}});
    F.Insert("Menu_T", {{"TechID", 201}, {"Caption", u"カット"_qs}});
    F.Insert("Menu_I", {{"ItemID", 500}, {"Caption", u"シャンプー"_qs}});
    TechLine(101, 1, May(1), 200, 2);
    // The goods line belongs to staff member 6 while its slip belongs to 5, so the test can tell
    // which of the two the export takes.
    F.Insert("Slip_I", {{"ShopID", 3}, {"SlipID", 101}, {"No", 2}, {"Date", May(1)}, {"ItemID", 500}, {"CategoryID", 30},
                        {"LargeCategoryID", 2}, {"Price", 1000}, {"Count", 2}, {"TotalPrice", 2000}, {"Off", 0},
                        {"SalesWithoutTax", 2000}, {"Tax", 160}, {"StaffID", 6}});
    TechLine(103, 1, May(3), 201, 1);
    TechLine(103, 2, May(3), 999, 1);  // no menu record: left out
  }

  // Members are built in the order they are declared, so the time is fixed before the folder and
  // the module exist.
  FixedClock Clock{EncodeDateTime(2024, 6, 3, 9, 30, 0, 0)};
  TGVXTestFolder F;
  TDModuleGVX* Dm = GetDModuleGVX();
};

}  // namespace

TEST_F(GVXUpload, QuotedTextsEscapeBackslashesFirst) {
  struct Row {
    const char16_t* Text;
    const char16_t* Quoted;
  };
  // The third row shows why the order counts. Backslash and quote become two backslashes, then a
  // backslash and a quote. Escaping the quote first would have its new backslash doubled too,
  // giving four backslashes and a bare quote that ends the field early. Commas and line breaks
  // pass unchanged, as the enclosing quotes protect them.
  const Row rows[] = {{u"", u"\"\""},
                      {u"A\"B\\C", u"\"A\\\"B\\\\C\""},
                      {u"\\\"", u"\"\\\\\\\"\""},
                      {u"a,b\r\nc", u"\"a,b\r\nc\""},
                      {u"青山", u"\"青山\""}};
  for (const Row& r : rows) EXPECT_EQ(QuoteCSVText(QString::fromUtf16(r.Text)), QString::fromUtf16(r.Quoted));
  // The escaping alone adds no enclosing quotes; those come from QuoteCSVText.
  EXPECT_EQ(EscapeCSVText(u"A\"B\\C"_qs), u"A\\\"B\\\\C"_qs);
}

TEST_F(GVXUpload, ShopFileBytes) {
  TShop* a = F.Folder.AddShop(1, u"A\"B\\C"_qs);
  a->Address()->SetAddress1(u"東京都"_qs);
  a->Address()->Tel1 = u"03-1111"_qs;
  a->Address()->Email1 = u"a@b.jp"_qs;
  TShop* b = F.Folder.AddShop(2, u"二号店"_qs);
  // With one half of the post number set the hyphen is still written, giving "-0001"; the first
  // shop has neither half and gets an empty cell instead of a lone hyphen.
  b->Address()->SetPostNo2(u"0001"_qs);
  b->SetEnabled(false);
  b->ShopType = 1;
  // A telephone number of blanks counts as empty, so the second number, 06-2222, takes its cell.
  // The second mail address steps in the same way for the first.
  b->Address()->Tel1 = u"  "_qs;
  b->Address()->Tel2 = u"06-2222"_qs;
  b->Address()->Fax = u"06-3333"_qs;
  b->Address()->Email2 = u"c@d.jp"_qs;
  TShop* c = F.Folder.AddShop(3, u"青山店"_qs);
  c->Address()->SetPostNo1(u"150"_qs);
  c->Address()->SetPostNo2(u"0002"_qs);
  c->Address()->SetAddress2(u"渋谷区1,2"_qs);
  // The single-file exports do not make their folder, so it has to exist before the call.
  QDir().mkpath(Out(QString()));
  ASSERT_EQ(Dm->ExportShopCSV(Out(u"shop.csv"_qs)), 3);
  // The bytes fix what a parser would hide: numbers stand bare, texts are quoted even when empty,
  // and each line ends in CR LF, the last one too.
  const QByteArray expected = QStringLiteral(
                                  "1,5,1,\"1_5\",\"1_5_1\",\"A\\\"B\\\\C\",0,0,\"\",\"東京都\",\"\",\"03-1111\",\"\",\"a@b.jp\",\"\","
                                  "\"2024-06-03 09:30:00\"\r\n"
                                  "1,5,2,\"1_5\",\"1_5_2\",\"二号店\",1,1,\"-0001\",\"\",\"\",\"06-2222\",\"06-3333\",\"c@d.jp\",\"\","
                                  "\"2024-06-03 09:30:00\"\r\n"
                                  "1,5,3,\"1_5\",\"1_5_3\",\"青山店\",0,0,\"150-0002\",\"\",\"渋谷区1,2\",\"\",\"\",\"\",\"\","
                                  "\"2024-06-03 09:30:00\"\r\n")
                                  .toUtf8();
  EXPECT_EQ(ReadBytes(Out(u"shop.csv"_qs)), expected);
  const QList<QStringList> rows = F.ReadCsv(Out(u"shop.csv"_qs));
  ASSERT_EQ(rows.size(), 3);
  // The same 16 cells in each row show that the escaped quote and the comma inside an address did
  // not split or join fields.
  for (const QStringList& row : rows) EXPECT_EQ(row.size(), 16);
  EXPECT_EQ(rows[0][5], u"A\"B\\C"_qs);
  EXPECT_EQ(rows[2][10], u"渋谷区1,2"_qs);
  // The file holds no rights for others.
  EXPECT_EQ(QFileInfo(Out(u"shop.csv"_qs)).permissions() & (QFile::ReadOther | QFile::WriteOther), QFile::Permissions());
}

TEST_F(GVXUpload, StaffFileBytesAndFailures) {
  TShop* shop = F.Folder.AddShop(1, u"本店"_qs);
  TStaff* working = F.Folder.AddStaff(5, u"山田"_qs);
  working->FirstName = u"花子"_qs;
  working->Sexuality = 2;
  // The shop ends up in the staff line as the key "1_5_1". The second staff member gets no shop
  // and the key "1_5_0".
  working->SetShop(shop);
  TStaff* left = F.Folder.AddStaff(6, u"佐藤"_qs);
  // An inactive staff member is exported as well, with 1 instead of 0 in the cell after the name.
  // The missing first name still leaves the joining blank, "佐藤 ".
  left->Active = false;
  left->Sexuality = 1;
  QDir().mkpath(Out(QString()));
  ASSERT_EQ(Dm->ExportStaffCSV(Out(u"staff.csv"_qs)), 2);
  EXPECT_EQ(ReadBytes(Out(u"staff.csv"_qs)),
            QStringLiteral("1,5,5,\"1_5\",\"1_5_5\",\"1_5_1\",\"山田 花子\",0,2,1,\"\",\"2024-06-03 09:30:00\"\r\n"
                           "1,5,6,\"1_5\",\"1_5_6\",\"1_5_0\",\"佐藤 \",1,1,1,\"\",\"2024-06-03 09:30:00\"\r\n")
                .toUtf8());
  const QList<QStringList> rows = F.ReadCsv(Out(u"staff.csv"_qs));
  ASSERT_EQ(rows.size(), 2);
  for (const QStringList& row : rows) EXPECT_EQ(row.size(), 12);

  // A file that cannot be written gives -1; empty lists give an empty file and 0.
  EXPECT_EQ(Dm->ExportStaffCSV(Out(u"missing/staff.csv"_qs)), -1);
  EXPECT_EQ(Dm->ExportShopCSV(Out(u"missing/shop.csv"_qs)), -1);
  const QByteArray log = ReadBytes(IncludeTrailingPathDelimiter(Environment->LogDir) + u"VESMAR_Error.log"_qs);
  EXPECT_TRUE(log.contains("[TDModuleGVX.ExportStaffCSV]")) << log.toStdString();
  EXPECT_TRUE(log.contains("[TDModuleGVX.ExportShopCSV]")) << log.toStdString();
  ScoresTestEmptyMasters();
  // Here 0 is the number of lines, not a failure, and the file is made all the same. The period
  // slip file differs: without slips it is not made.
  EXPECT_EQ(Dm->ExportStaffCSV(Out(u"empty.csv"_qs)), 0);
  EXPECT_TRUE(QFileInfo::exists(Out(u"empty.csv"_qs)));
  EXPECT_EQ(ReadBytes(Out(u"empty.csv"_qs)), QByteArray());
}

TEST_F(GVXUpload, DailyFilesOfTheDaysWithSlips) {
  SeedThreeDays();
  const QString folder = F.Folder.Path() + QStringLiteral("/upload");
  // The exports append to the caller's list and leave what is in it, so files[0] stays this text
  // and the written files start at index 1.
  QStringList files{u"already listed"_qs};
  // The result counts files, not slips: a slip file and a customer file for each of the two days
  // with slips. The 2nd has none in shop 3 and gets no files.
  EXPECT_EQ(Dm->ExportDailySlipCSV(folder, 3, May(1), May(3), files), 4);
  EXPECT_EQ(Dm->ExportDailySlipItemCSV(folder, 3, May(1), May(3), files), 2);
  // A name holds the kind, the shop, the day of the slips and the time of the export. Slip and
  // customer file of a day follow each other in the list, then comes the next day.
  const QStringList names{u"slip_3_20240501_20240603_093000.csv"_qs, u"customer_3_20240501_20240603_093000.csv"_qs,
                          u"slip_3_20240503_20240603_093000.csv"_qs, u"customer_3_20240503_20240603_093000.csv"_qs,
                          u"slipitem_3_20240501_20240603_093000.csv"_qs, u"slipitem_3_20240503_20240603_093000.csv"_qs};
  QStringList expected{u"already listed"_qs};
  for (const QString& n : names) expected << IncludeTrailingPathDelimiter(folder) + n;
  EXPECT_EQ(files, expected);
  EXPECT_EQ(UploadFiles().size(), 6) << "no temporary file left";
  EXPECT_EQ(QFileInfo(files[2]).permissions() & (QFile::ReadOther | QFile::WriteOther), QFile::Permissions());

  // The first slip line as bytes: keys, the tax of type 1, the introducer, the colour flag.
  const QByteArray slips = ReadBytes(files[1]);
  EXPECT_FALSE(slips.startsWith("\xEF\xBB\xBF"));
  // The stored sums are without tax under tax type 1, so at 8 % 10000 gives 10800, 2000 gives 2160
  // and 12000 gives 12960. LargeTechCategory_02 sets the second of the category flags, the cell at
  // index 41.
  EXPECT_TRUE(slips.startsWith(
      QStringLiteral("1,5,3,101,\"1_5\",\"1_5_3\",\"1_5_3_101\",\"2024-05-01\",2024,5,202405,0,3,11,\"1_5_3_11\",2,38,"
                     "10000,10800,2000,2160,12000,12960,960,1,0.08,\"1_5_5\",\"1_5_6\",1,0,1,1,1,1,0,0,0,1,0,0,"
                     "0,1,0,0,0,0,0,0,0,0,0,0,0,0,0,\"2024-05-01 18:30:15\"\r\n")
          .toUtf8()))
      << slips.toStdString();
  const QByteArray customers = ReadBytes(files[2]);
  // Slips 101 and 102 both belong to customer 11, so the day's file holds the same line twice; the
  // lines are not merged by customer.
  EXPECT_EQ(customers,
            QStringLiteral("1,5,3,11,\"1_5_3_11\",\"1_5\",\"1_5_3\",0,\"鈴木 11郎\",\"スズキ ロウ\",2,1985,7,9,"
                           "\"一行目\r\n二行目 \\\"引用\\\" C:\\\\x\",2,\"2024-05-01\",\"1_5_5\",\"1_5_3\",\"2024-05-01 18:30:15\"\r\n")
                    .repeated(2)
                .toUtf8())
      << "one line per slip of the customer";
  const QByteArray item = ReadBytes(files[5]);
  // The amounts run from price 10000 times 1 to 10000, less 500 to 9500, and with 8 % tax to
  // 10260. Technique lines keep their own number, here 1, in the line number and at the end of the
  // line key.
  EXPECT_TRUE(item.startsWith(
      QStringLiteral("1,5,3,101,1,\"1_5\",\"1_5_3\",\"1_5_3_101\",\"1_5_3_101_1\",\"2024-05-01\",2024,5,202405,0,0,200,"
                     "\"カラー\",11,2,\"1_5_3_11\",10000,1,10000,500,9500,10260,760,1,0.08,\"1_5_5\",\"\",\"\",1,0,1,0,0,"
                     "0,1,0,0,0,0,0,0,0,0,0,0,0,0,0,\"2024-05-01 18:30:15\"\r\n")
          .toUtf8()))
      << item.toStdString();

  // Read back as the organisation reads them.
  const QList<QList<QStringList>> read = F.ReadCsv(files.mid(1));
  ASSERT_EQ(read.size(), 6);
  const QList<QStringList> slip1 = read[0], customer1 = read[1], slip3 = read[2], customer3 = read[3];
  const QList<QStringList> item1 = read[4], item3 = read[5];
  ASSERT_EQ(slip1.size(), 2);
  ASSERT_EQ(slip3.size(), 2);
  for (const auto* file : {&slip1, &slip3})
    for (const QStringList& row : *file) EXPECT_EQ(row.size(), 56);
  // The claimed slip of tax type 2; an introducer without introduction type gives no key.
  EXPECT_EQ(slip1[1].mid(17, 2), (QStringList{u"9259"_qs, u"10000"_qs}));
  // Indexes here count from 0, while the comments and messages that speak of cells count from 1.
  // Against the first slip the claim turns the pair at 28 and 29 from 1, 0 into 0, 1.
  EXPECT_EQ(slip1[1].mid(27, 4), (QStringList{QString(), u"0"_qs, u"1"_qs, u"0"_qs}));
  // The walk-in slip: customer type 0 in cell 40 and an empty customer line.
  EXPECT_EQ(slip3[0][3], u"103"_qs);
  EXPECT_EQ(slip3[0].mid(36, 4), (QStringList{u"0"_qs, u"0"_qs, u"0"_qs, u"1"_qs}));
  EXPECT_EQ(slip3[0].mid(17, 2), (QStringList{u"10000"_qs, u"10000"_qs})) << "tax type 0";
  ASSERT_EQ(customer3.size(), 2);
  // The csv reader gives an empty row for the blank line. Because the walk-in slip still takes a
  // line, line n of the customer file belongs to line n of the slip file.
  EXPECT_EQ(customer3[0], QStringList());
  ASSERT_EQ(customer3[1].size(), 20);
  EXPECT_EQ(customer3[1].mid(11, 3), (QStringList{u"0"_qs, u"0"_qs, u"0"_qs})) << "no birthday";
  ASSERT_EQ(customer1.size(), 2);
  EXPECT_EQ(customer1[0][14], u"一行目\r\n二行目 \"引用\" C:\\x"_qs);
  // Slip items: the goods line is line 102 without flags; the line without menu is left out.
  ASSERT_EQ(item1.size(), 2);
  ASSERT_EQ(item3.size(), 1);
  for (const auto* file : {&item1, &item3})
    for (const QStringList& row : *file) EXPECT_EQ(row.size(), 53);
  const QStringList goods = item1[1];
  // The stored number is 2 and 100 is added for goods, which keeps goods and technique lines of
  // one slip apart in the number and in the line key.
  EXPECT_EQ(goods[4], u"102"_qs);
  EXPECT_EQ(goods[8], u"1_5_3_101_102"_qs);
  EXPECT_EQ(goods.mid(14, 3), (QStringList{u"1"_qs, u"500"_qs, u"シャンプー"_qs}));
  EXPECT_EQ(goods.mid(20, 3), (QStringList{u"1000"_qs, u"2"_qs, u"2000"_qs}));
  EXPECT_EQ(goods.mid(24, 2), (QStringList{u"2000"_qs, u"2160"_qs}));
  EXPECT_EQ(goods[29], u"1_5_6"_qs) << "the line's own staff member";
  EXPECT_EQ(goods.mid(34, 2), (QStringList{u"0"_qs, u"1"_qs}));
  // The stored large category 2 sets no flag here, as these cells speak for techniques; the
  // technique line with category 1 in the next check sets the first of them.
  EXPECT_EQ(goods.mid(37, 7), QStringList(7, u"0"_qs));
  EXPECT_EQ(item3[0].mid(37, 7), (QStringList{u"1"_qs, u"0"_qs, u"0"_qs, u"0"_qs, u"0"_qs, u"0"_qs, u"0"_qs}));
  EXPECT_EQ(item3[0].mid(24, 2), (QStringList{u"9500"_qs, u"9500"_qs})) << "the walk-in slip has tax type 0";

  // Nothing in the period: no file, nothing listed.
  QStringList none;
  // A period without slips is no error: the result is 0 and the list stays as it was.
  EXPECT_EQ(Dm->ExportDailySlipCSV(folder, 3, May(20), May(25), none), 0);
  EXPECT_EQ(Dm->ExportDailySlipItemCSV(folder, 3, May(20), May(25), none), 0);
  EXPECT_TRUE(none.isEmpty());

  // A day's file that cannot be written: the days before it stay written and listed.
  const auto blocker = [&](const QString& dir, const QString& name) {
    QDir().mkpath(dir + u'/' + name + QStringLiteral("/inside"));
  };
  const QString second = F.Folder.Path() + QStringLiteral("/upload2");
  blocker(second, u"slip_3_20240503_20240603_093000.csv.part"_qs);
  QStringList some;
  // The temporary name of the third day's slip file is taken, so that day fails while the first
  // day's pair is already complete. The list then names exactly the files that are there, and a
  // caller can still send them.
  EXPECT_THROW(Dm->ExportDailySlipCSV(second, 3, May(1), May(3), some), EInOutError);
  EXPECT_EQ(some, (QStringList{second + u"/slip_3_20240501_20240603_093000.csv"_qs,
                               second + u"/customer_3_20240501_20240603_093000.csv"_qs}));
  EXPECT_EQ(QDir(second).entryList(QDir::Files), (QStringList{u"customer_3_20240501_20240603_093000.csv"_qs,
                                                              u"slip_3_20240501_20240603_093000.csv"_qs}));
  // A name that cannot be given: the others are, and no temporary file stays.
  const QString third = F.Folder.Path() + QStringLiteral("/upload3");
  // Here the final name is taken and not the temporary one, so the writing succeeds and the
  // renaming fails. The export goes on with the other three files before it throws, and the
  // message names the one it could not give.
  blocker(third, u"customer_3_20240501_20240603_093000.csv"_qs);
  some.clear();
  try {
    Dm->ExportDailySlipCSV(third, 3, May(1), May(3), some);
    ADD_FAILURE() << "no error";
  } catch (const EInOutError& e) {
    EXPECT_TRUE(e.Message().contains(u"customer_3_20240501_20240603_093000.csv"_qs)) << e.what();
  }
  EXPECT_EQ(some.size(), 3);
  EXPECT_EQ(QDir(third).entryList(QDir::Files).size(), 3);

  // A folder that cannot be made (a file of that name): an error, nothing listed or left.
  const QString blocked = F.Folder.Path() + QStringLiteral("/blocked");
  // The temporary QFile creates an empty file and closes it at the end of the statement. The
  // exports cannot make a folder of that name.
  QFile(blocked).open(QIODevice::WriteOnly);
  EXPECT_THROW(Dm->ExportDailySlipCSV(blocked, 3, May(1), May(3), none), EInOutError);
  EXPECT_THROW(Dm->ExportDailySlipItemCSV(blocked, 3, May(1), May(3), none), EInOutError);
  EXPECT_TRUE(none.isEmpty());
}

// Exports that stop part way: nothing half-written stays in the folder.
TEST_F(GVXUpload, AnExportThatStopsLeavesNoTemporaryFile) {
  SeedThreeDays();
  // A row of the third day that cannot be read: the first day's files are not given their
  // names either, and nothing is listed.
  const QString unreadable = F.Folder.Path() + QStringLiteral("/unreadable");
  // Text in a number column fails in the conversion, hence EConvertError and not EInOutError. Slip
  // 104 lies on the third day, after the first day's slips.
  F.UpdateSlip(3, 104, {{"TechType", u"x"_qs}});
  QStringList files;
  EXPECT_THROW(Dm->ExportDailySlipCSV(unreadable, 3, May(1), May(3), files), EConvertError);
  EXPECT_TRUE(files.isEmpty());
  // The list is empty for a folder that does not exist as well, so this holds whether or not the
  // export had made it.
  EXPECT_EQ(QDir(unreadable).entryList(QDir::Files), QStringList());
  // The column must be readable again, or the cases below would stop at this slip and not at the
  // error they are about.
  F.UpdateSlip(3, 104, {{"TechType", 0}});

  // A file that opens but cannot be written in full (the file size limit of the process
  // stands for a full disk).
  const QString full = F.Folder.Path() + QStringLiteral("/full");
  {
    // Writing past the size limit raises SIGXFSZ, which ends the process by default. With the
    // signal ignored the write fails with an error the export can report.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    // Just the soft limit is lowered; the hard one stays, so the process may raise it again
    // afterwards. 64 bytes are fewer than one slip line, so the first slip file cannot be
    // completed.
    rlimit small = old;
    small.rlim_cur = 64;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    EXPECT_THROW(Dm->ExportDailySlipCSV(full, 3, May(1), May(3), files), EInOutError);
    // The limit counts for each file the process writes, so it is lifted right after the export
    // and before the handler is put back.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
  }
  EXPECT_TRUE(files.isEmpty());
  EXPECT_EQ(QDir(full).entryList(QDir::Files), QStringList());

  // Two names that cannot be given: the other files are, and no temporary file stays.
  const QString taken = F.Folder.Path() + QStringLiteral("/taken");
  // One name is taken on each day, so the test shows that the export goes on after the first
  // failure and over to the next day: one file of each day is still named and listed.
  for (const char* name : {"customer_3_20240501_20240603_093000.csv", "slip_3_20240503_20240603_093000.csv"})
    QDir().mkpath(taken + u'/' + QLatin1String(name) + QStringLiteral("/inside"));
  EXPECT_THROW(Dm->ExportDailySlipCSV(taken, 3, May(1), May(3), files), EInOutError);
  EXPECT_EQ(files, (QStringList{taken + u"/slip_3_20240501_20240603_093000.csv"_qs,
                                taken + u"/customer_3_20240503_20240603_093000.csv"_qs}));
  EXPECT_EQ(QDir(taken).entryList(QDir::Files), (QStringList{u"customer_3_20240503_20240603_093000.csv"_qs,
                                                             u"slip_3_20240501_20240603_093000.csv"_qs}));
}

TEST_F(GVXUpload, SalesWithAndWithoutTaxByTaxType) {
  struct Row {
    int TaxType;
    double Rate;
    int Stored;
    const char* Without;
    const char* With;
  };
  // Types 2 and 3 take the stored amount as including tax: 10000 / 1.08 is 9259.26, written 9259,
  // and 10800 / 1.08 is 10000. Type 1 adds the tax, and type 0 writes the same amount twice.
  const Row rows[] = {
      {1, 0.08, 10000, "10000", "10800"}, {2, 0.08, 10000, "9259", "10000"}, {0, 0.08, 10000, "10000", "10000"},
      {1, 0.10, 12355, "12355", "13591"},  // 13590.5: whole yen away from zero
      {2, 0.10, 11, "10", "11"},           {3, 0.08, 10800, "10000", "10800"},
  };
  F.Insert("Menu_T", {{"TechID", 200}, {"Caption", u"カット"_qs}});
  int id = 0;
  for (const Row& r : rows) {
    // Slip numbers start at 1, so row i of the table is slip i + 1 in the updates below and in the
    // checks.
    ++id;
    // The same amount goes into the technique, goods and total columns, so one expected pair
    // serves for all three places in the line.
    Slip(id, May(1), 0, {{"TaxType", r.TaxType}, {"TaxRate", r.Rate}, {"TechSalesWithoutTax", r.Stored},
                         {"ItemSalesWithoutTax", r.Stored}, {"TotalSalesWithoutTax", r.Stored}});
    TechLine(id, 1, May(1), 200, 1, {{"SalesWithoutTax", r.Stored}});
  }
  // Introduced, by nobody and by staff member 1.
  F.UpdateSlip(3, 1, {{"IntroducedType", 1}, {"IntroducedStaffID", 0}});
  F.UpdateSlip(3, 2, {{"IntroducedType", 1}, {"IntroducedStaffID", 1}});
  F.UpdateSlip(3, 3, {{"NamedStaffID", 1}});
  // Customer types 3 and 1 beside the 2 of the others (cells 37 to 40).
  F.UpdateSlip(3, 4, {{"CustomerTypeID", 3}});
  F.UpdateSlip(3, 5, {{"CustomerTypeID", 1}});
  QDir().mkpath(Out(QString()));
  // The period export returns the number of slips in its one file, unlike the daily exports, which
  // return the number of files.
  ASSERT_EQ(Dm->ExportSlipCSV(Out(u"slip.csv"_qs), 3, May(1), May(1)), static_cast<int>(std::size(rows)));
  QStringList items;
  ASSERT_EQ(Dm->ExportDailySlipItemCSV(Out(QString()), 3, May(1), May(1), items), 1);
  const QList<QList<QStringList>> read = F.ReadCsv({Out(u"slip.csv"_qs), items[0]});
  ASSERT_EQ(read.size(), 2);
  ASSERT_EQ(read[0].size(), static_cast<int>(std::size(rows)));
  ASSERT_EQ(read[1].size(), static_cast<int>(std::size(rows)));
  for (int i = 0; i < static_cast<int>(std::size(rows)); ++i) {
    const Row& r = rows[i];
    SCOPED_TRACE(i);
    const QStringList pair{QString::fromLatin1(r.Without), QString::fromLatin1(r.With)};
    for (int cell : {17, 19, 21}) EXPECT_EQ(read[0][i].mid(cell, 2), pair) << cell + 1;
    EXPECT_EQ(read[0][i][24], QString::number(r.TaxType));
    EXPECT_EQ(read[0][i].mid(30, 2), (QStringList{u"0"_qs, u"0"_qs})) << "no technique or goods count stored";
    EXPECT_EQ(read[0][i][27], i == 1 ? u"1_5_1"_qs : QString());
    EXPECT_EQ(read[0][i][33], i == 1 ? u"1"_qs : u"0"_qs);
    EXPECT_EQ(read[0][i][32], i == 2 ? u"1"_qs : u"0"_qs) << "nominated";
    EXPECT_EQ(read[0][i][25], QString::number(r.Rate, 'f', 2));
    // The types changed above sit at i = 3 and i = 4; the other slips keep type 2 from the helper.
    // Types 1, 2 and 3 set the cell at index 36, 37 or 38, and the walk-in cell at 39 stays 0.
    const int type = i == 3 ? 3 : i == 4 ? 1 : 2;
    for (int t : {1, 2, 3}) EXPECT_EQ(read[0][i][35 + t], t == type ? u"1"_qs : u"0"_qs) << "customer type " << t;
    EXPECT_EQ(read[0][i][39], u"0"_qs);
    EXPECT_EQ(read[1][i].mid(24, 2), pair);
    EXPECT_EQ(read[1][i][28], QString::number(r.Rate, 'f', 2));
  }

  // Goods quantities in whole pieces, halves away from zero.
  F.Insert("Menu_I", {{"ItemID", 500}, {"Caption", u"シャンプー"_qs}});
  // 2.5 becomes 3 and not 2, as rounding half to even would give, and -1.5 becomes -2 and not -1.
  const std::pair<double, const char*> counts[] = {{2.5, "3"}, {1.4, "1"}, {-1.5, "-2"}, {3, "3"}};
  int no = 0;
  // These lines are dated the 2nd although their slip is of the 1st, and the export of the 2nd
  // finds them: the line's own date decides the day.
  for (const auto& [count, cell] : counts)
    F.Insert("Slip_I", {{"ShopID", 3}, {"SlipID", 1}, {"No", ++no}, {"Date", May(2)}, {"ItemID", 500}, {"Count", count},
                        {"TotalPrice", 1000}, {"SalesWithoutTax", 1000}, {"StaffID", 5}});
  QStringList goods;  // into a folder not made yet
  // The daily exports make a missing folder with its parents, where the single-file exports return
  // -1.
  ASSERT_EQ(Dm->ExportDailySlipItemCSV(Out(u"new/day"_qs), 3, May(2), May(2), goods), 1);
  const QList<QList<QStringList>> lines = F.ReadCsv(goods);
  ASSERT_EQ(lines[0].size(), static_cast<int>(std::size(counts)));
  for (int i = 0; i < static_cast<int>(std::size(counts)); ++i)
    EXPECT_EQ(lines[0][i][21], QString::fromLatin1(counts[i].second)) << i;
}

TEST_F(GVXUpload, BirthdaysAndAges) {
  struct Row {
    QVariant Birthday;
    const char* Cells;  // birth year, month, day of the customer line
    int Age;            // at the slip date 2024-05-01, in the period file
  };
  // At the slip date the birthday of 9 July is still to come, so 2024 - 1985 is cut to 38; on 1
  // May itself the full 39 count. As plain numbers, days count from 1899-12-30, so 16 is
  // 1900-01-15 and values up to it mean no birthday. 17 is written as a date, yet its age of 124
  // years is given as 0, like that of a birthday after the slip.
  const Row rows[] = {{EncodeDate(1985, 7, 9), "1985 7 9", 38},
                      {EncodeDate(1985, 5, 1), "1985 5 1", 39},
                      {QVariant(), "0 0 0", 0},
                      {15.0, "0 0 0", 0},  // 1900-01-14
                      {16.0, "0 0 0", 0},  // what the customer module stores for none
                      {17.0, "1900 1 16", 0},
                      {EncodeDate(2025, 1, 1), "2025 1 1", 0}};
  int id = 0;
  for (const Row& r : rows) {
    ++id;
    Customer(id, r.Birthday);
    Slip(id, May(1), id);
  }
  Slip(50, May(1), 77);  // no customer record
  // 44 is none of the expected ages, so it shows which file copies the stored value, the daily
  // one, and which works the age out from the birthday, the period one.
  F.Folder.Exec(u"UPDATE Slip_R SET TechType=44"_qs);  // the age the slip module stored
  QStringList files;
  ASSERT_EQ(Dm->ExportDailySlipCSV(Out(u"daily"_qs), 3, May(1), May(1), files), 2);
  const QList<QList<QStringList>> daily = F.ReadCsv(files.mid(0, 1));
  for (const QStringList& row : daily[0]) EXPECT_EQ(row[16], u"44"_qs) << "the daily file's age";
  // One more than the table, for slip 50: a slip whose customer has no record is still exported.
  ASSERT_EQ(Dm->ExportSlipCSV(Out(u"slip.csv"_qs), 3, May(1), May(1)), static_cast<int>(std::size(rows)) + 1);
  const QList<QList<QStringList>> read = F.ReadCsv({files[1], Out(u"slip.csv"_qs)});
  ASSERT_EQ(read[0].size(), static_cast<int>(std::size(rows)) + 1);
  for (int i = 0; i < static_cast<int>(std::size(rows)); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(read[0][i].mid(11, 3).join(u' '), QString::fromLatin1(rows[i].Cells));
    EXPECT_EQ(read[1][i][16], QString::number(rows[i].Age));
  }
  // Family and first name are joined by a blank even when both are empty.
  EXPECT_EQ(read[0].last()[8], u" "_qs) << "no customer record: empty names";
  EXPECT_EQ(read[1].last()[3], u"50"_qs);
  EXPECT_EQ(read[1].last()[16], u"0"_qs);
  for (const QStringList& row : read[1]) EXPECT_EQ(row.size(), 56) << "the second export of the module";
}

TEST_F(GVXUpload, TheMenuStaffOfDistributedSales) {
  SeedThreeDays();
  Environment->StaffDistribution.Enabled = true;
  // Two staff members share the technique line. The export takes the one with StaffNo 0, which is
  // 7, in place of the 5 stored on the line, and still writes a single line.
  for (auto [staffNo, staff] : {std::pair{0, 7}, {1, 8}})
    F.Insert("Slip_Ms", {{"ShopID", 3}, {"SlipID", 101}, {"ItemType", 0}, {"No", 1}, {"StaffNo", staffNo}, {"StaffID", staff}});
  F.Insert("Slip_Ms", {{"ShopID", 3}, {"SlipID", 101}, {"ItemType", 1}, {"No", 1}, {"StaffNo", 0}, {"StaffID", 9}});
  QStringList files;
  ASSERT_EQ(Dm->ExportDailySlipItemCSV(Out(QString()), 3, May(1), May(1), files), 1);
  const QList<QStringList> rows = F.ReadCsv(files[0]);
  ASSERT_EQ(rows.size(), 1) << "the goods line has no share of its own";
  EXPECT_EQ(rows[0][29], u"1_5_7"_qs);
}

TEST_F(GVXUpload, ALargeCategoryWithoutItsColumnWritesNothing) {
  SeedThreeDays();
  // No seeded line uses category 13. The setting itself is refused, so the error does not depend
  // on the slips of the period.
  Environment->GVXRanking.LargeCategoryID_Facial = 13;
  QStringList files;
  try {
    Dm->ExportDailySlipCSV(Out(QString()), 3, May(1), May(3), files);
    ADD_FAILURE() << "no error";
  } catch (const EGVXSettingError& e) {
    EXPECT_TRUE(e.Message().contains(u"[GVXRanking] LargeCategoryID_Facial"_qs)) << e.what();
  }
  EXPECT_THROW(Dm->ExportDailySlipItemCSV(Out(QString()), 3, May(1), May(3), files), EGVXSettingError);
  // A wrong setting comes out as an exception here too, while a file that cannot be written gives
  // -1 from the same method.
  EXPECT_THROW(Dm->ExportSlipCSV(Out(u"slip.csv"_qs), 3, May(1), May(3)), EGVXSettingError);
  EXPECT_TRUE(files.isEmpty());
  EXPECT_TRUE(UploadFiles().isEmpty());

  // The period file: without slips no file (0); a file that cannot be written -1.
  Environment->GVXRanking.LargeCategoryID_Facial = 0;
  // With the setting back at 0 the check passes and the plain results can be seen.
  EXPECT_EQ(Dm->ExportSlipCSV(Out(u"slip.csv"_qs), 3, May(20), May(25)), 0);
  EXPECT_FALSE(QFileInfo::exists(Out(u"slip.csv"_qs)));
  EXPECT_EQ(Dm->ExportSlipCSV(Out(u"missing/slip.csv"_qs), 3, May(1), May(3)), -1);
}

// ---- exports killed half-way and days exported again -----------------------------------------

namespace {

// Finds the temporary files by their ending. Folders are left out, and a folder that does not
// exist gives an empty list.
QStringList GVXPartFiles(const QString& folder) {
  return QDir(folder).entryList({u"*.part"_qs}, QDir::Files, QDir::Name);
}

}  // namespace

// The child role of AnExportKilledHalfWayLeavesNothingBehind: exports four months of days into
// the parent's folder again and again until it is killed.
TEST(GVXUploadChild, ExportsUntilKilled) {
  const QString folder = qEnvironmentVariable("VESMAR_GVX_EXPORT_CHILD");
  // In an ordinary run the variable is not set and the test skips; the parent test sets it for the
  // process it starts.
  if (folder.isEmpty()) GTEST_SKIP() << "the child role of GVXUpload.AnExportKilledHalfWayLeavesNothingBehind";
  TGVXTestFolder f;
  Environment->CompanyID = 5;
  // A killed process runs no destructors, so its own test folder would stay on the disk. The path
  // is left beside the upload folder before the first export, for the parent to delete it.
  WriteBytes(folder + u"/../child-data.txt"_qs, f.Folder.Path().toUtf8());
  // 120 days from 1 January 2023 end on 30 April, far from the days the parent exports, so what is
  // left of them cannot vanish merely by being exported again.
  const TDateTime first = EncodeDate(2023, 1, 1);
  // One transaction covers the 240 records, which saves a commit for each and brings the child to
  // its exports sooner.
  TDbTransaction seeding(f.Folder.Session());
  for (int day = 0; day < 120; ++day) {
    f.Insert("Customer", {{"ShopID", 3}, {"CustomerID", day + 1}, {"CustomerKey", QStringLiteral("3-%1").arg(day + 1)},
                          {"FamilyName", u"鈴木"_qs}});
    f.Slip(3, day + 1, first + day, {{"CustomerShopID", 3}, {"CustomerID", day + 1},
                                     {"CustomerKey", QStringLiteral("3-%1").arg(day + 1)}, {"TaxType", 1}});
  }
  seeding.Commit();
  // Each run writes 240 files, so the repeats leave the parent ample time to catch one in the
  // making.
  for (int run = 0; run < 200; ++run) {
    QStringList files;
    GetDModuleGVX()->ExportDailySlipCSV(folder, 3, first, first + 119, files);
  }
}

// An export killed while it writes its files leaves their temporary files; the next export
// removes them, keeps the one another export is writing now, and writes its own whole.
TEST_F(GVXUpload, AnExportKilledHalfWayLeavesNothingBehind) {
  const QString folder = Out(QString());
  QDir().mkpath(folder);
  QStringList left;
  // The kill may fall just after the temporary files got their final names and leave none, so it
  // is tried up to five times.
  for (int attempt = 0; attempt < 5 && left.isEmpty(); ++attempt) {
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"VESMAR_GVX_EXPORT_CHILD"_qs, folder);
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    // Starts this same test program again, narrowed to the child test.
    child.start(QCoreApplication::applicationFilePath(), {u"--gtest_filter=GVXUploadChild.*"_qs});
    ASSERT_TRUE(child.waitForStarted(30000));
    // Waits for the first temporary file. The state is checked too, so a child that ends early
    // does not hold the test for the full two minutes.
    WaitUntil([&] { return !GVXPartFiles(folder).isEmpty() || child.state() == QProcess::NotRunning; }, 120000);
    const qint64 pid = child.processId();
    // The number is 0 once the child has ended, and kill with 0 would signal the whole process
    // group, this test included.
    ASSERT_GT(pid, 0) << child.readAll().toStdString();
    ::kill(static_cast<pid_t>(pid), SIGKILL);
    // The child has to be gone before the folder is read, so that the list cannot change any more.
    child.waitForFinished(30000);
    left = GVXPartFiles(folder);
    // The child wrote its path before its first export, so when a temporary file has been seen the
    // path is there to read.
    QDir(QString::fromUtf8(ReadBytes(F.Folder.Path() + u"/child-data.txt"_qs))).removeRecursively();
  }
  ASSERT_FALSE(left.isEmpty()) << "the kill left temporary files";
  // Another export writes this one now: it holds the file's lock.
  const QString busy = folder + u"slip_3_20230101_20240603_093000.csv.part"_qs;
  WriteBytes(busy, "1");
  const int fd = ::open(QFile::encodeName(busy).constData(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  // The zeroed fields make the lock start at 0 with length 0, which means the whole file, and
  // l_pid must be 0 for this kind of lock.
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  // An open file description lock belongs to this opening of the file and not to the process. The
  // export runs in the same process, and an ordinary process lock would not stand in its way.
  ASSERT_EQ(::fcntl(fd, F_OFD_SETLK, &lock), 0);

  SeedThreeDays();
  QStringList files;
  EXPECT_EQ(Dm->ExportDailySlipCSV(folder, 3, May(1), May(3), files), 4);
  // The other leftovers are of days in 2023, so the removal is not limited to the days being
  // exported. Just the locked file stays.
  EXPECT_EQ(GVXPartFiles(folder), QStringList{QFileInfo(busy).fileName()}) << left.size() << " left by the kill";
  ::close(fd);
  // Closing the descriptor gave up the lock. The slip item export then clears the leftover of a
  // slip file too, so the removal reaches beyond its own kind.
  EXPECT_EQ(Dm->ExportDailySlipItemCSV(folder, 3, May(1), May(3), files), 2);
  EXPECT_TRUE(GVXPartFiles(folder).isEmpty()) << "no export holds it any more";
  ASSERT_EQ(files.size(), 6);
  for (const QString& file : files) EXPECT_TRUE(ReadBytes(file).endsWith("\r\n")) << file.toStdString();
}

// The same days exported again: each day's file of a kind replaces the one written before,
// so the folder holds each slip once; other days and other shops keep their files.
TEST_F(GVXUpload, ExportingADayAgainReplacesItsFiles) {
  SeedThreeDays();
  const QString folder = Out(QString());
  QDir().mkpath(folder);
  // Three near misses: a day inside the period that has no slips in shop 3, another shop, and a
  // name of the right day without the two time parts. A looser match of old files would delete one
  // of them.
  const QStringList others{u"slip_3_20240502_20240601_080000.csv"_qs, u"slip_4_20240501_20240601_080000.csv"_qs,
                           u"slip_3_20240501_notes.csv"_qs};
  for (const QString& name : others) WriteBytes(folder + name, "kept\r\n");
  QStringList files;
  Dm->ExportDailySlipCSV(folder, 3, May(1), May(3), files);
  Dm->ExportDailySlipItemCSV(folder, 3, May(1), May(3), files);
  // A later time gives the second export new names. At the same time the files would be
  // overwritten under their old names and the removal would not show.
  TVesmarClock::SetFixedNow(EncodeDateTime(2024, 6, 3, 10, 45, 0, 0));
  QStringList again;
  EXPECT_EQ(Dm->ExportDailySlipCSV(folder, 3, May(1), May(3), again), 4);
  EXPECT_EQ(Dm->ExportDailySlipItemCSV(folder, 3, May(1), May(3), again), 2);
  // What must be left is the three foreign files and the second export's files, so a file of 09:30
  // still there would break the comparison.
  QStringList expected = others;
  for (const QString& file : again) expected << QFileInfo(file).fileName();
  expected.sort();
  EXPECT_EQ(UploadFiles(), expected);
  for (const QString& file : again) EXPECT_TRUE(file.endsWith(u"_20240603_104500.csv"_qs)) << file.toStdString();
  // Read as the organisation reads the folder: each slip of the period once.
  const QRegularExpression day(u"^slip_3_2024050[13]_\\d{8}_\\d{6}\\.csv$"_qs);
  QStringList slips;
  for (const QString& name : UploadFiles())
    if (day.match(name).hasMatch()) slips << Out(name);
  ASSERT_EQ(slips.size(), 2);
  int lines = 0;
  for (const QList<QStringList>& file : F.ReadCsv(slips)) lines += static_cast<int>(file.size());
  // Slips 101 to 104 once each; with the first export still in the folder it would be 8.
  EXPECT_EQ(lines, 4);
}
