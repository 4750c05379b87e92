// The export package read back by an independent reader (Python's struct, zlib, XML and
// configparser modules), never by our own code.
#include "database/aggregation/MarzelUpdateFile.h"

#include "MarzelTestSupport.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>

#include <gtest/gtest.h>

using namespace vesmar::test;


// Fills a builder with three slips, one line item and one staff member, builds the package on disk
// and compares what the Python reader reports with literal values. The checks go from outside
// inwards: file name and cleaned work folder, header and entry names, rows of the slip and staff
// XML, then control.ini. Two of the slips share a key but differ in date, which lets the test tell
// the rows posted to the XML (2) from the slips loaded (3).
TEST(MarzelPackage, FullPackageReadBackWithDuplicateKeyDropped) {
  TempFolder temp;
  // The expected file name and UpdateBuildTime below both spell out this instant, so changing it
  // means changing those two literals as well.
  FixedClock clock(EncodeDateTime(2014, 5, 6, 7, 8, 9, 0));
  // These three numbers come back as the start of the file name (1_120_3), as the first three
  // header values and as the prefix of CustomerKey (1-120-3-77).
  TMarzel_UpdateFileBuilder b(1, 120, 3);
  b.WorkFolder = temp.File(QStringLiteral("work/sub"));  // made with its parents
  for (int i = 0; i < 2; ++i) {  // the same key twice: the second row is dropped
    TMarzel_SlipData* s = b.AddSlip();
    s->SlipID = 5;
    // The date is the one value that differs between the two rows: 2014-05-02 for i = 0 and
    // 2014-05-03 for i = 1. The Date check on the first row uses it to see which of them survived.
    s->Date = EncodeDate(2014, 5, 2 + i);
    s->CustomerID = 77;
    s->TotalSalesWithTax = Currency(1080);
    s->IsCut = true;
  }
  TMarzel_SlipData* later = b.AddSlip();
  later->SlipID = 6;
  // This slip is added last but has the earliest date, so the expected DateList shows that dates
  // come out in ascending order and not in the order of loading.
  later->Date = EncodeDate(2014, 4, 30);
  TMarzel_SlipItemData* line = b.AddSlipItem();
  // The line item belongs to slip 5, the key that was added twice. SlipItemCount is expected to be
  // 1, so the repeated slip does not multiply its lines.
  line->SlipID = 5;
  line->ItemNo = 101;
  line->MenuID = 50000;
  TMarzel_Staff* staff = b.AddStaff();
  staff->StaffID = 9;
  // A name outside ASCII, with a space in it, shows that the text survives the XML encoding; it is
  // compared again after the Python reader has parsed the file.
  staff->Name = QStringLiteral("山田 花子");

  // This is an assertion and not an expectation because everything below opens the package that
  // Build leaves behind.
  ASSERT_TRUE(b.Build());
  // The name is made of the three constructor numbers and the fixed clock: 1, 120, 3, then
  // 20140506 and 070809.
  EXPECT_EQ(QFileInfo(b.PackageFileName).fileName(), QStringLiteral("1_120_3_20140506_070809.marzel"));
  // The four parts are packed into the one package file, and none of them may be left behind in
  // the work folder after a successful build.
  for (const char* work : {"Marzel_Slip.xml", "Marzel_SlipItems.xml", "Marzel_Staff.xml", "control.ini"})
    EXPECT_FALSE(QFile::exists(temp.File(QStringLiteral("work/sub/")) + QLatin1String(work))) << work;

  const QJsonObject p = MarzelReadPackage(temp, b.PackageFileName);
  // The last value is the number of entries, which the reader uses as its loop count: three XML
  // files and control.ini make 4.
  EXPECT_EQ(p[QStringLiteral("header")].toArray(), (QJsonArray{1, 120, 3, 2, 4}));
  // List comparison is sensitive to order, so this fixes the sequence of the entries in the
  // package as well as their names.
  EXPECT_EQ(MarzelEntryNames(p), (QStringList{"Marzel_Slip.xml", "Marzel_SlipItems.xml", "Marzel_Staff.xml",
                                             "control.ini"}));
  const QJsonObject slips = MarzelEntry(p, QStringLiteral("Marzel_Slip.xml"));
  const QJsonArray rows = slips[QStringLiteral("rows")].toArray();
  // Three slips were added and one repeated a key, which leaves two rows. The test stops here on a
  // mismatch, since the next line indexes the array.
  ASSERT_EQ(rows.size(), 2);
  const QJsonObject first = rows[0].toObject();
  EXPECT_EQ(first[QStringLiteral("Date")].toString(), QStringLiteral("20140502"));  // the first of the pair kept
  // The key joins the three constructor numbers and the CustomerID of 77 with hyphens; the test
  // sets no CustomerKey of its own.
  EXPECT_EQ(first[QStringLiteral("CustomerKey")].toString(), QStringLiteral("1-120-3-77"));
  // XML attributes are text, so the amount is compared as a string: a whole amount has no decimal
  // places, and on the next line a true flag is written as 1.
  EXPECT_EQ(first[QStringLiteral("TotalSalesWithTax")].toString(), QStringLiteral("1080"));
  EXPECT_EQ(first[QStringLiteral("IsCut")].toString(), QStringLiteral("1"));
  // The test never sets TaxType, so the 2 is a value the export supplies by itself.
  EXPECT_EQ(first[QStringLiteral("TaxType")].toString(), QStringLiteral("2"));
  // The time part has colons but the milliseconds follow the seconds with no separator: 07:08:09
  // and 000 give 07:08:09000.
  EXPECT_EQ(first[QStringLiteral("UpdateBuildTime")].toString(), QStringLiteral("20140506T07:08:09000"));
  // The key of the XML file is a list of numbers separated by spaces, unlike the Keys section of
  // control.ini checked below, which lists column names separated by commas.
  EXPECT_EQ(slips[QStringLiteral("key")].toString(), QStringLiteral("1 2 3 4"));
  // The count covers the field definitions in the metadata and not the attributes of a row, so
  // adding or removing a slip field changes this number.
  EXPECT_EQ(slips[QStringLiteral("fields")].toArray().size(), 37);
  EXPECT_EQ(MarzelEntry(p, QStringLiteral("Marzel_Staff.xml"))[QStringLiteral("rows")].toArray()[0].toObject()
                [QStringLiteral("Name")].toString(),
            QStringLiteral("山田 花子"));

  const QJsonObject ini = MarzelEntry(p, QStringLiteral("control.ini"))[QStringLiteral("ini")].toObject();
  const QJsonObject params = ini[QStringLiteral("DataParams")].toObject();
  // The list has 2014/05/03 although the row with that date was dropped as a duplicate: dates are
  // gathered from the loaded slips. Each date appears once, in ascending order, with slashes here
  // where the XML uses 20140502.
  EXPECT_EQ(params[QStringLiteral("DateList")].toString(), QStringLiteral("2014/04/30,2014/05/02,2014/05/03"));
  EXPECT_EQ(params[QStringLiteral("SlipCount")].toString(), QStringLiteral("3"));  // loaded, not posted
  EXPECT_EQ(params[QStringLiteral("SlipItemCount")].toString(), QStringLiteral("1"));
  EXPECT_EQ(ini[QStringLiteral("Keys")].toObject()[QStringLiteral("Marzel_SlipItems.xml")].toString(),
            QStringLiteral("VendorID,CompanyID,ShopID,SlipID,ItemNo"));
  // There are three keys against four entries in the package, one fewer because control.ini is
  // itself one of the entries.
  EXPECT_EQ(ini[QStringLiteral("UpdateFiles")].toObject().keys().size(), 3);
  EXPECT_EQ(ini[QStringLiteral("Options")].toObject()[QStringLiteral("DeleteDateListBeforeUpdate")].toString(),
            QStringLiteral("1"));
  EXPECT_EQ(ini[QStringLiteral("General")].toObject()[QStringLiteral("CompanyID")].toString(), QStringLiteral("120"));
}

// Builds a package with no slips for each row of a small table and checks that empty data sets
// leave no XML entry, while control.ini is present even when there is nothing else. The case name
// is streamed into the failure messages to tell the runs apart. A failed Build ends the whole
// test, so the cases after it do not run.
TEST(MarzelPackage, WithoutSlipsOnlyStaffAndControlFile) {
  struct Case {
    const char* Name;
    int Vendor;
    bool WithStaff;
    // The expected entries in package order; the size of this list also serves as the expected
    // entry count in the header.
    QStringList Files;
    const char* DeleteDates;
  };
  // Both the vendor number and the presence of staff change between the two cases, and the
  // expected delete flag changes with them from 1 to 0.
  const Case cases[] = {
      {"staff only", 1, true, {"Marzel_Staff.xml", "control.ini"}, "1"},
      {"no data at all", 2, false, {"control.ini"}, "0"},
  };
  for (const Case& c : cases) {
    // Each case gets its own folder, so a package or work file from the first case cannot satisfy
    // or upset the checks of the second.
    TempFolder temp;
    TMarzel_UpdateFileBuilder b(c.Vendor, 7, 1);
    b.WorkFolder = temp.Path();
    if (c.WithStaff) b.AddStaff()->StaffID = 1;
    // Here the output name is passed in, where the other test lets the builder make one from its
    // numbers and the clock. The extension given is replaced: out.z becomes out.marzel, and
    // PackageFileName holds the full path of the result.
    ASSERT_TRUE(b.Build(temp.File(QStringLiteral("out.z")))) << c.Name;
    EXPECT_EQ(b.PackageFileName, temp.File(QStringLiteral("out.marzel"))) << c.Name;
    const QJsonObject p = MarzelReadPackage(temp, b.PackageFileName);
    // Index 4 is the entry count, including control.ini: 2 for the case with staff and 1 for the
    // case without data.
    EXPECT_EQ(p[QStringLiteral("header")].toArray()[4].toInt(), c.Files.size()) << c.Name;
    EXPECT_EQ(MarzelEntryNames(p), c.Files) << c.Name;
    const QJsonObject ini = MarzelEntry(p, QStringLiteral("control.ini"))[QStringLiteral("ini")].toObject();
    // With no slips there are no dates to list. A missing key would also read as an empty string
    // here, as toString gives one for an undefined value.
    EXPECT_EQ(ini[QStringLiteral("DataParams")].toObject()[QStringLiteral("DateList")].toString(), QString()) << c.Name;
    // The count is written out as the text 0 and not left empty, so unlike DateList this check
    // does need the key to exist.
    EXPECT_EQ(ini[QStringLiteral("DataParams")].toObject()[QStringLiteral("SlipCount")].toString(), QStringLiteral("0"))
        << c.Name;
    EXPECT_EQ(ini[QStringLiteral("Options")].toObject()[QStringLiteral("DeleteDateListBeforeUpdate")].toString(),
              QLatin1String(c.DeleteDates))
        << c.Name;
    // The work folder is the temp folder itself in this test, so a slip file written there would
    // show up under this path.
    EXPECT_FALSE(QFile::exists(temp.File(QStringLiteral("Marzel_Slip.xml")))) << c.Name;
  }
}
