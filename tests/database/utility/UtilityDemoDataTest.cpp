// The demonstration data of the utility module on a small data folder: masking the
// customers, moving the dates by whole weeks, random customer attributes on the slips and the
// day records of the current shop.

#include "database/utility/DModuleUtility.h"

#include "core/model/CustomerMasters.h"
#include "core/model/ShopClasses.h"
#include "core/settings/VesmarEnvironments.h"
#include "database/DModuleNew.h"
#include "platform/db/DbSession.h"
#include "platform/rtl/DateUtils.h"
#include "support/Installation.h"
#include "support/TestSupport.h"

#include <QFile>

#include <gtest/gtest.h>

#include <set>

using namespace vesmar::test;

namespace {

// Builds a data folder with customer, slip and day tables plus two shops in memory, of which shop
// 1 is the current one. The module under test reads both the database and global lists such as
// ShopList, AreaList and WeatherList, so a test fills the lists it needs and TearDown empties them
// again. Progress reports are collected in Captions, LastPosition and LastMax.
class UtilityDemoData : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteInstallation(Temp.Path(), QStringLiteral("[General]\nCompanyID=7\nShopID=1\n"));
    LoadInstallationSettings(Temp.Path());
    TDModuleNew creator(Environment->DatabaseDir, [](const QString&) {}, {7, 1});
    for (const char* t : {"Customer.db", "Slip.db", "Slip_R.db", "Slip_T.db", "D_Shop.db", "D_Visit.db"})
      creator.CreateTableIfMissing(QString::fromLatin1(t));
    // The list takes over the released object; CurrentShop below only points at an entry in it.
    for (int id : {1, 2}) ShopList->Add(TShop::NewWithID(id, QStringLiteral("店%1").arg(id)).release());
    CurrentShop = ShopList->FindByID(1);
    Module = GetDModuleUtility();
    // The callback writes into this fixture, so the module must not report after the test;
    // ResetDataModules comes first in TearDown.
    Module->OnProgress = [this](TObject*, int position, int max, const QString& caption) {
      Captions << caption;
      LastPosition = position;
      LastMax = max;
    };
  }
  void TearDown() override {
    ResetDataModules();
    TDbSession::ReleaseThreadSessions();
    ClearCustomerMasterLists();
    WeatherList->Clear();
    // Cleared before ShopList, whose entry it points to. The shops in turn go before AllStaffList,
    // because their staff lists hold the same TStaff records.
    CurrentShop = nullptr;
    ShopList->Clear();
    ClearStaffRegistrations();  // refers to the staff records
    AllStaffList->Clear();
    TDModuleCustom::SetDataFolderSettingsProvider({});
    FinalizeEnvironments();
  }
  TDbSession& Db() const { return *TDbSession::ForFolder(Environment->DatabaseDir); }
  void Exec(const QString& sql, const QVariantList& params = {}) const { Db().ExecNative(sql, params); }
  QVariant Value(const QString& sql, const QVariantList& params = {}) const { return Db().SelectValue(sql, params); }
  // Each line of the section is a table file, an equals sign and the date fields to move,
  // separated by commas. ShiftDates takes its work from this file.
  void WriteUpdateFiles(const QByteArray& section) const {
    WriteBytes(Environment->ProgramDir + QStringLiteral("Vesmar_R.ini"), "[UpdateFiles]\r\n" + section);
  }
  // Numbers run from 0, so a list of four holds 0 to 3, with 0 standing for "not set" where the
  // tests draw random values.
  static void AddList(TNumberedList* list, int count) {
    for (int id = 0; id < count; ++id) list->Add(TNumberedObject::NewWithID(id, QStringLiteral("項目%1").arg(id)).release());
  }

  TempFolder Temp;
  TDModuleUtility* Module = nullptr;
  QStringList Captions;
  int LastPosition = 0, LastMax = 0;
};

// A name keeps its first character, and an empty one still becomes the circle. A telephone number
// loses its last four characters, or all of them when it is shorter. In a mail address each second
// character becomes a star, except that dots and at-signs stay: in "abc.def@ghijklm" positions 2,
// 6, 10, 12 and 14 are replaced while 4 and 8 are kept.
TEST_F(UtilityDemoData, MaskingRulesKeepOnlyWhatShowsNothing) {
  struct Row {
    const char* Name;
    QString (*Mask)(const QString&);
    const char* Value;
    const char* Expected;
  };
  const Row rows[] = {
      {"family name of two kanji", &TDModuleUtility::MaskedDemoName, "山田", "山○"},
      {"kana first name", &TDModuleUtility::MaskedDemoName, "はなこ", "は○"},
      {"empty name", &TDModuleUtility::MaskedDemoName, "", "○"},
      {"a character outside the basic plane stays whole", &TDModuleUtility::MaskedDemoName, "𠮷野", "𠮷○"},
      {"telephone of twelve characters", &TDModuleUtility::MaskedDemoTel, "03-1234-5678", "03-1234-****"},
      {"telephone of three characters", &TDModuleUtility::MaskedDemoTel, "110", "***"},
      {"no telephone", &TDModuleUtility::MaskedDemoTel, "", ""},
      {"mail of fifteen characters, dot at 4 and at-sign at 8", &TDModuleUtility::MaskedDemoMail, "abc.def@ghijklm",
       "a*c.d*f@g*i*k*m"},
  };
  for (const Row& r : rows) EXPECT_EQ(r.Mask(QString::fromUtf8(r.Value)), QString::fromUtf8(r.Expected)) << r.Name;
}

TEST_F(UtilityDemoData, MaskCustomersWritesEveryPersonalField) {
  // Customer 1 has all fields filled. Customer 2 has the gaps: no first name, an incomplete postal
  // code, a three-digit number and a mail address in the second field only.
  Exec(QStringLiteral(
           "INSERT INTO Customer (ShopID, CustomerID, FamilyName, FirstName, KanaFamilyName, KanaFirstName, PostNo1, "
           "PostNo2, Address1, Address2, Tel1, Tel2, FAX, Email1, Email2, Tel1ID, Tel2ID, AddressBarcode) VALUES "
           "(1, 1, '山田', '花子', 'やまだ', 'はなこ', '100', '0001', '千代田区1-1', '201号', '０９０-9012-5678', "
           "'090-1111-2222', '03-9999-0000', 'abc.def@ghijklm', 'x@y.jp', '0312345678', '09011112222', '1000001-1'),"
           "(1, 2, '佐藤', '', 'さとう', '', '10', '', '港区', '', '110', '', '', '', 'only@two.jp', '110', '', '')"));
  QStringList looked;
  // Stands in for the postal code lookup and records what it is asked: '100' and '0001' are joined
  // to 1000001, while the '10' of customer 2 must not arrive here.
  Module->AddressOfPostNo = [&](const QString& code) {
    looked << code;
    return QStringLiteral("東京都千代田区千代田");
  };
  EXPECT_EQ(Module->MaskCustomers(), 2);
  EXPECT_EQ(looked, QStringList{QStringLiteral("1000001")}) << "only a code of seven digits is looked up";
  const auto rows = Db().SelectRows(QStringLiteral(
      "SELECT FamilyName, FirstName, KanaFamilyName, KanaFirstName, Address1, Address2, Tel1, Tel2, FAX, Email1, "
      "Email2, Tel1ID, Tel2ID, AddressBarcode FROM Customer ORDER BY CustomerID"));
  // The search key takes the digits of the masked number, full-width ones as half-width.
  const QStringList first = {"山○", "花○", "や○", "は○", "東京都千代田区千代田", "", "０９０-9012-****", "", "03-9999-****",
                             "a*c.d*f@g*i*k*m", "", "0909012", "", ""};
  // With the first mail field empty, the masked second address moves into it. Address1 is emptied
  // because no code could be looked up, and *** has no digits left for a search key.
  const QStringList second = {"佐○", "○", "さ○", "○", "", "", "***", "", "", "o*l*@*w*.*p", "", "", "", ""};
  for (int i = 0; i < first.size(); ++i) {
    EXPECT_EQ(rows[0][i].toString(), first[i]) << "customer 1, column " << i;
    EXPECT_EQ(rows[1][i].toString(), second[i]) << "customer 2, column " << i;
  }
  EXPECT_EQ(Captions.last(), QStringLiteral("顧客データの変更中...（ 2 / 2 ）"));
}

// A customer table of an older layout, without the phone search keys and the address
// barcode: the names and numbers are masked all the same.
TEST_F(UtilityDemoData, MaskCustomersOfATableWithoutTheLaterColumns) {
  // SQLite refuses to drop a column that an index uses, so the indexes go first. Origin 'c' limits
  // this to indexes made by CREATE INDEX, as automatic ones cannot be dropped, and DISTINCT keeps
  // an index over two of these columns from being dropped twice.
  for (const auto& row : Db().SelectRows(QStringLiteral(
           "SELECT DISTINCT il.name FROM pragma_index_list('Customer') il, pragma_index_info(il.name) ii "
           "WHERE ii.name IN ('Tel1ID', 'Tel2ID', 'AddressBarcode') AND il.origin = 'c'")))
    Exec(QStringLiteral("DROP INDEX \"%1\"").arg(row[0].toString()));
  for (const char* column : {"Tel1ID", "Tel2ID", "AddressBarcode"})
    Exec(QStringLiteral("ALTER TABLE Customer DROP COLUMN %1").arg(QString::fromLatin1(column)));
  Exec(QStringLiteral("INSERT INTO Customer (ShopID, CustomerID, FamilyName, Tel1) VALUES (1, 1, '山田', '03-1234-5678')"));
  EXPECT_EQ(Module->MaskCustomers(), 1);
  const auto rows = Db().SelectRows(QStringLiteral("SELECT FamilyName, Tel1 FROM Customer"));
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0][0].toString(), QStringLiteral("山○"));
  EXPECT_EQ(rows[0][1].toString(), QStringLiteral("03-1234-****"));
}

// The shift is the number of whole days between the two dates, cut down to a multiple of seven: 1
// May to 10 June is 40 days, so 35. The time of day does not count, as the case with 0.7 shows.
TEST_F(UtilityDemoData, WeekShiftDays) {
  struct Row {
    const char* Name;
    TDateTime Latest, Today;
    int Expected;
  };
  const Row rows[] = {
      {"Wednesday to the Monday 40 days on", EncodeDate(2024, 5, 1), EncodeDate(2024, 6, 10), 35},
      {"six days ago", EncodeDate(2024, 6, 4), EncodeDate(2024, 6, 10), 0},
      {"exactly a week ago", EncodeDate(2024, 6, 3), EncodeDate(2024, 6, 10) + 0.7, 7},
      {"today", EncodeDate(2024, 6, 10) + 0.5, EncodeDate(2024, 6, 10), 0},
  };
  for (const Row& r : rows) EXPECT_EQ(TDModuleUtility::DemoDateShiftDays(r.Latest, r.Today), r.Expected) << r.Name;
}

// The latest slip up to today decides the shift, 35 days from 1 May, which then applies to each
// listed field, including dates that lie after today.
TEST_F(UtilityDemoData, ShiftDatesMovesEveryListedFieldByWholeWeeks) {
  FixedClock clock(EncodeDate(2024, 6, 10) + 0.4);
  const TDateTime may1 = EncodeDate(2024, 5, 1), later = EncodeDate(2024, 7, 1);
  // Three kinds of entry: one field, two fields with a space after the comma, and none. The last
  // must neither be moved nor appear among the tables to back up.
  WriteUpdateFiles("Slip.db=Date\r\nSlip_R.db=Date, NextDate\r\nSlip_T.db=\r\n");
  Exec(QStringLiteral("INSERT INTO Slip (ShopID, SlipID, \"Date\") VALUES (1,1,?),(1,2,?),(1,3,?)"),
       {may1, may1 - 10, later});  // a slip after today does not count as the latest
  // A next date can be unset in two ways, as 0 or as NULL. Adding 35 to the 0 would turn it into a
  // real date, so both are stored here.
  Exec(QStringLiteral("INSERT INTO Slip_R (ShopID, SlipID, \"Date\", NextDate) VALUES (1,1,?,?),(1,2,?,0),(1,3,?,NULL)"),
       {may1, may1 + 30, may1, may1});
  Exec(QStringLiteral("INSERT INTO Slip_T (ShopID, SlipID, No, \"Date\") VALUES (1,1,0,?)"), {may1});

  EXPECT_EQ(Module->ShiftDates(), 35);
  EXPECT_DOUBLE_EQ(Value(QStringLiteral("SELECT \"Date\" FROM Slip WHERE SlipID=1")).toDouble(), may1 + 35);
  EXPECT_EQ(DayOfWeek(may1 + 35), DayOfWeek(may1));
  EXPECT_DOUBLE_EQ(Value(QStringLiteral("SELECT \"Date\" FROM Slip WHERE SlipID=3")).toDouble(), later + 35);
  // The stored value was may1 + 30, and 35 more days make 65.
  EXPECT_DOUBLE_EQ(Value(QStringLiteral("SELECT NextDate FROM Slip_R WHERE SlipID=1")).toDouble(), may1 + 65)
      << "both fields of an entry";
  EXPECT_EQ(Value(QStringLiteral("SELECT NextDate FROM Slip_R WHERE SlipID=2")).toDouble(), 0) << "not set stays so";
  EXPECT_TRUE(Value(QStringLiteral("SELECT NextDate FROM Slip_R WHERE SlipID=3")).isNull());
  EXPECT_DOUBLE_EQ(Value(QStringLiteral("SELECT \"Date\" FROM Slip_T")).toDouble(), may1) << "an entry without fields";
  EXPECT_EQ(TDModuleUtility::DemoShiftTables(), (QStringList{QStringLiteral("Slip.db"), QStringLiteral("Slip_R.db")}))
      << "the tables backed up before: those with fields";
  EXPECT_TRUE(Captions.last().startsWith(QStringLiteral("日付の調整中...（ "))) << Captions.last().toStdString();
  EXPECT_EQ(LastPosition, LastMax) << "one report an entry";

  Captions.clear();
  // The latest slip not after today is now 5 June, five days back, so no whole week is left and
  // the call ends without a report.
  EXPECT_EQ(Module->ShiftDates(), 0) << "the latest slip now lies within the week";
  EXPECT_TRUE(Captions.isEmpty());
}

// Table and field names go into the SQL text and cannot be bound as parameters, so the whole list
// has to be checked first. Both lists open with a valid Slip.db entry: a walk that checked entry
// by entry would already have moved that date.
TEST_F(UtilityDemoData, ShiftDatesRefusesUnknownNamesBeforeChangingAnything) {
  // With the slip 40 days back a shift of 35 is due, so an unchanged date really comes from the
  // refusal.
  FixedClock clock(EncodeDate(2024, 6, 10));
  const TDateTime may1 = EncodeDate(2024, 5, 1);
  Exec(QStringLiteral("INSERT INTO Slip (ShopID, SlipID, \"Date\") VALUES (1,1,?)"), {may1});
  for (const QByteArray& bad : {QByteArray("Slip.db=Date\r\nSlip_R.db=Date;DROP TABLE Slip\r\n"),
                                QByteArray("Slip.db=Date\r\nNoSuchTable.db=Date\r\n")}) {
    WriteUpdateFiles(bad);
    EXPECT_ANY_THROW(Module->ShiftDates()) << bad.constData();
    EXPECT_DOUBLE_EQ(Value(QStringLiteral("SELECT \"Date\" FROM Slip")).toDouble(), may1) << bad.constData();
  }
}

TEST_F(UtilityDemoData, RandomAttributesStayInTheirRangesAndReachTheSlip) {
  // The ranges differ by list: areas and reasons are drawn from 1 up, so 0 is not chosen while the
  // list has entries, whereas the age band is drawn from 0.
  AddList(AreaList, 1);
  AddList(ReasonList, 4);
  GenerationList->AddItem(UnknownGeneration, true);
  for (int i = 0; i < 20; ++i) {
    // The starting value 9 lies outside each expected range, so a row left unwritten fails the
    // counts below.
    Exec(QStringLiteral("INSERT INTO Slip_R (ShopID, SlipID, AreaID, ReasonID, GenerationID) VALUES (1,?,9,9,9)"), {i});
    Exec(QStringLiteral("INSERT INTO Slip (ShopID, SlipID, AreaID, ReasonID, GenerationID) VALUES (1,?,9,9,9)"), {i});
  }
  // Shares slip number 0 with a slip of shop 1, so an update matched by slip number alone would be
  // caught.
  Exec(QStringLiteral("INSERT INTO Slip (ShopID, SlipID, AreaID, ReasonID, GenerationID) VALUES (2,0,9,9,9)"));
  EXPECT_EQ(Module->RandomizeSlipCustomerData(), 20);
  EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(*) FROM Slip_R WHERE AreaID=1 AND GenerationID=0 AND "
                                 "ReasonID BETWEEN 1 AND 3")).toInt(),
            20)
      << "one area gives area 1, one age band gives band 0, four reasons give 1 to 3";
  // The values are drawn once a slip and carried from Slip_R to the header; two separate draws
  // would soon differ in the reason.
  EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(*) FROM Slip S JOIN Slip_R R ON R.ShopID=S.ShopID AND R.SlipID=S.SlipID "
                                 "WHERE S.AreaID=R.AreaID AND S.ReasonID=R.ReasonID AND S.GenerationID=R.GenerationID"))
                .toInt(),
            20);
  EXPECT_EQ(Value(QStringLiteral("SELECT AreaID FROM Slip WHERE ShopID=2")).toInt(), 9) << "another shop's slip";
  EXPECT_EQ(Captions.last(), QStringLiteral("履歴の顧客データにランダム値を設定中...（ 20 / 20 ）"));

  AreaList->Clear();
  ReasonList->Clear();
  // The second run overwrites the values of the first, so the zeros come from the emptied lists.
  EXPECT_EQ(Module->RandomizeSlipCustomerData(), 20);
  EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(*) FROM Slip_R WHERE AreaID=0 AND ReasonID=0")).toInt(), 20)
      << "an empty list gives 0 (not set)";
}

// The days run from 1 January 2000 to the fixed today, 10 January, both included, which makes ten.
TEST_F(UtilityDemoData, ShopDaysFillTheCurrentShopOnly) {
  FixedClock clock(EncodeDate(2000, 1, 10) + 0.5);
  AddList(WeatherList, 3);
  const TDateTime jan1 = EncodeDate(2000, 1, 1);
  // Shop 1 already has a row for 5 January. It must be filled in place, since a second row for
  // that day would make the count 11. The row of shop 2 lies inside the same period.
  Exec(QStringLiteral("INSERT INTO D_Shop (ShopID, \"Date\", Enabled, ShopStatus, WeatherID) VALUES "
                       "(2, ?, 0, 0, 0), (1, ?, 0, 0, 0)"),
       {jan1 + 2, jan1 + 4});
  EXPECT_EQ(Module->FillShopDays(), 10);
  EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(*) FROM D_Shop WHERE ShopID=1")).toInt(), 10) << "one row a day";
  EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(*) FROM D_Shop WHERE ShopID=1 AND Enabled=1 AND ShopStatus=2 AND "
                                 "WeatherID BETWEEN 1 AND 3")).toInt(),
            10);
  EXPECT_EQ(Value(QStringLiteral("SELECT Enabled + ShopStatus + WeatherID FROM D_Shop WHERE ShopID=2")).toInt(), 0)
      << "another shop's day record is left alone";
  const auto days = Db().SelectRows(QStringLiteral("SELECT \"Date\", DayOfWeek, DayType FROM D_Shop WHERE ShopID=1"));
  for (const auto& d : days) {
    EXPECT_EQ(d[1].toInt(), DayOfWeek(d[0].toDouble()));
    const int holiday = d[0].toDouble() == jan1 || d[0].toDouble() == jan1 + 9 ? 1 : 0;  // New Year, Coming of Age
    // DayOfWeek counts from Sunday as 1 to Saturday as 7. The weekends here are 1, 2, 8 and 9
    // January, so the day type is compared on six weekdays: 0 for 3 to 7 January and 1 for the
    // 10th.
    if (DayOfWeek(d[0].toDouble()) != 1 && DayOfWeek(d[0].toDouble()) != 7) {
      EXPECT_EQ(d[2].toInt(), holiday);
    }
  }
  EXPECT_EQ(Captions.last(), QStringLiteral("1日ごとの店舗データにランダム値を設定中...（ 10 / 10 ）"));

  WeatherList->Clear();
  // The rows exist by now, so this run updates them, and the result is again the number of days
  // and not of new rows.
  EXPECT_EQ(Module->FillShopDays(), 10);
  EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(*) FROM D_Shop WHERE ShopID=1 AND WeatherID=0")).toInt(), 10)
      << "no weathers: 0 (not set)";
}

// Today is 3 January, so three days are walked, one for each situation: no row yet, two rows that
// would clash, and one row of another visit type. The staff count to be written is 3.
TEST_F(UtilityDemoData, StaffCountsFillTheShopAndSkipADayWhoseKeyWouldClash) {
  FixedClock clock(EncodeDate(2000, 1, 3));
  for (int id : {1, 2, 3}) {
    TStaff* staff = TStaff::NewWithID(id, QString()).release();
    AllStaffList->Add(staff);
    CurrentShop->StaffList()->AddItem(staff, false);
  }
  const TDateTime jan1 = EncodeDate(2000, 1, 1);
  // Jan 2: the first row is of visit type 0 and a type-1 row exists, so the change clashes.
  Exec(QStringLiteral("INSERT INTO D_Visit (ShopID, \"Date\", VisitTypeID, Count_Staff) VALUES "
                       "(1, ?, 0, 7), (1, ?, 1, 8), (2, ?, 1, 9), (1, ?, 2, 5)"),
       {jan1 + 1, jan1 + 1, jan1, jan1 + 2});
  // Two days are written: 1 January gets a new row, and on 3 January the row of type 2 becomes
  // type 1 with its count going from 5 to 3. The clashing day is passed over.
  EXPECT_EQ(Module->FillDailyStaffCounts(), 2);
  // Subtracting jan1 turns the dates into day offsets 0 to 2, so the rows compare as plain
  // integers.
  const auto rows = Db().SelectRows(QStringLiteral(
      "SELECT ShopID, \"Date\" - ?, VisitTypeID, Count_Staff FROM D_Visit ORDER BY ShopID, \"Date\", VisitTypeID"),
      {jan1});
  // Columns are shop, day offset, visit type and staff count. Both rows of day 1 keep their 7 and
  // 8, and shop 2 keeps its 9.
  const std::vector<std::vector<int>> expected = {
      {1, 0, 1, 3}, {1, 1, 0, 7}, {1, 1, 1, 8}, {1, 2, 1, 3}, {2, 0, 1, 9}};
  ASSERT_EQ(rows.size(), expected.size());
  for (size_t i = 0; i < rows.size(); ++i)
    for (size_t c = 0; c < 4; ++c) EXPECT_EQ(rows[i][c].toInt(), expected[i][c]) << "row " << i << " column " << c;
  // Without the shop's record loaded: no staff to count, the days get 0.
  CurrentShop = nullptr;
  Module->FillDailyStaffCounts();
  const auto day = Db().SelectRows(QStringLiteral("SELECT Count_Staff FROM D_Visit WHERE ShopID=1 AND \"Date\"=?"), {jan1});
  // The row made by the first run is updated and no second one is added.
  ASSERT_EQ(day.size(), 1u);
  EXPECT_EQ(day[0][0].toInt(), 0);
}

}  // namespace
