// The Planning Tulu staff results over a real data folder: the records of a period with the
// counts, the main and approach sales, the large-category shares and the return rate of an
// earlier month of every shop; the empty period, unknown staff members, the settings, the
// period steps of the page, the CSV file and the XML data packet.
#include "shopreports/tulu/VesmarAnalyzeForTuluDm.h"
#include "shopreports/tulu/VesmarAnalyzeForTuluFm.h"

#include "analyses/data/VesmarAnalyzeDm.h"
#include "platform/db/DbError.h"
#include "platform/rtl/Cp932.h"
#include "reports/VesmarAnalyzes.h"
#include "reports/VesmarReportBars.h"
#include "shopreports/ChainSheetFixture.h"
#include "ui/controls/StringGrid.h"

#include <QComboBox>
#include <QProcess>
#include <QTabWidget>

namespace vesmar::test {
namespace tulu {

TDateTime Day(int year, int month, int day) { return EncodeDate(year, month, day); }

class TuluSheet : public ChainSheetFixture {
 protected:
  void SetUp() override {
    ChainSheetFixture::SetUp();
    AddStaff(1, 1, QStringLiteral("担当"), QStringLiteral("一"));
    AddStaff(2, 1, QStringLiteral("担当"), QStringLiteral("二"));
    AddStaff(3, 2, QStringLiteral("担当"), QStringLiteral("三"));
    // The analysis module reads its items from the data folder when it is made: made first,
    // it keeps the items given here.
    GetDModuleAnalyze();
    for (int id = 0; id <= 5; ++id) {
      TechLargeCategoryList->Add(TVesmarLargeCategory::NewWithID(id, QStringLiteral("大%1").arg(id)));
      auto item = TLargeCategoryAnalyzeItem::NewWithID(10 + id, QStringLiteral("項目%1").arg(id));
      item->Categories()->Add(TechLargeCategoryList->FindByID(id));
      LargeCategoryAnalyzeItemList->Add(std::move(item));
    }
    AddCategory(TechCategoryList, 1, QStringLiteral("カット"));
    AddCategory(TechCategoryList, 2, QStringLiteral("パーマ"));
    AddCategory(ItemCategoryList, 1, QStringLiteral("シャンプー"));  // shares a technique category's ID
  }
  void TearDown() override {
    TechLargeCategoryList->Clear();
    ChainSheetFixture::TearDown();
  }

  // March 2024 in shop 1 (and one slip of shop 2); November and December 2023 for the
  // return rate.
  void FillMarch() {
    const TDateTime m5 = Day(2024, 3, 5);
    TSlip s;
    s.Date = m5;
    // Staff 1: a new customer who asked for him (cut and perm, a shampoo), a regular one
    // (cut), a claim.
    s.Slip = 1, s.Customer = 100, s.Staff = 1, s.Named = 1, s.CustomerType = 1, s.Tech = 10000, s.Item = 2000,
    s.ItemPointOff = 200;
    AddSlip(s);
    AddTechLine(1, 1, 1, m5, 1, 1, 6000);
    AddTechLine(1, 1, 2, m5, 1, 2, 4000);
    AddItemLine(1, 1, 1, m5, 1, 1, 1, 2000);
    AddApproach(1, 1, 0, 1, 1, 2, 1, 1000, m5);  // staff 2 suggested part of the cut
    AddApproach(1, 1, 1, 1, 1, 2, 1, 500, m5);   // and the shampoo
    s = TSlip{};
    s.Date = m5, s.Slip = 2, s.Customer = 101, s.Staff = 1, s.Tech = 5000, s.Sex = 0, s.TechPointOff = 100;
    AddSlip(s);
    AddTechLine(1, 2, 1, m5, 1, 1, 5000);
    s = TSlip{};
    s.Date = m5, s.Slip = 4, s.Customer = 104, s.Staff = 1, s.Tech = 9000, s.Claim = true;
    AddSlip(s);
    // Staff 9, whom no list knows.
    s = TSlip{};
    s.Date = m5, s.Slip = 3, s.Customer = 102, s.Staff = 9, s.Tech = 3000;
    AddSlip(s);
    // Staff 2: the shop customer without a customer type, and an introduced new customer who
    // asked for her, with her own suggestion on it.
    s = TSlip{};
    s.Date = m5, s.Slip = 5, s.Customer = 0, s.Staff = 2, s.CustomerType = QVariant(), s.Tech = 2000, s.Sex = 0,
    s.ShopCustomer = true;
    AddSlip(s);
    s = TSlip{};
    s.Date = m5, s.Slip = 6, s.Customer = 103, s.Staff = 2, s.Named = 2, s.CustomerType = 1, s.Tech = 4000;
    AddSlip(s);
    AddTechLine(1, 6, 1, m5, 2, 2, 4000);
    AddApproach(1, 6, 0, 1, 2, 2, 1, 1500, m5);
    AddCustomer(1, 103, QStringLiteral("紹介"), QVariant(), 1);
    AddCustomer(1, 100, QStringLiteral("新規"));
    // Shop 2.
    s = TSlip{};
    s.Shop = 2, s.Date = m5, s.Slip = 1, s.Customer = 200, s.Staff = 3, s.Tech = 7000;
    AddSlip(s);
    // November: staff 1 serves shop 1's customer 100 (back in December with staff 2, and in
    // March) and shop 2's customer 101 (never back).
    s = TSlip{};
    s.Date = Day(2023, 11, 10), s.Slip = 50, s.Customer = 100, s.Staff = 1, s.Tech = 1000;
    AddSlip(s);
    s.Shop = 2, s.Slip = 51, s.Customer = 101;
    AddSlip(s);
    s = TSlip{};
    s.Date = Day(2023, 12, 15), s.Slip = 52, s.Customer = 100, s.Staff = 2, s.Tech = 1000;
    AddSlip(s);
  }

  TDModuleAnalyzeForTulu* Build(int shop, TDateTime start, TDateTime end) {
    // The approach figures take the shop the page hands to the analysis module.
    GetDModuleAnalyze()->SetShop(shop ? ShopList->FindByID(shop) : nullptr);
    TDModuleAnalyzeForTulu* dm = GetDModuleAnalyzeForTulu();
    dm->BuildStaffTotal(shop ? shop : 0, shop ? shop : 9999, start, end);
    return dm;
  }
  TFormAnalyzeForTulu* Open() { return Keep(GetFormAnalyzeForTulu()); }
  static QStringList Rows(const TStringGrid* grid) {
    QStringList rows;
    for (int r = 0; r < grid->RowCount(); ++r) rows << grid->Rows(r).join(u'|');
    return rows;
  }
  QString Heading() const {
    return QStringLiteral("担当者|総客数|技術客数|新規|PH|P|H|HH|T|P%|H%|T%|主担技術|主担店販|主担指名|技術売上|"
                          "店販売上|商品AP数|商品AP売|総売上|客単価|指名客数|指名売上|店舗客数|紹介客数|店販客数|"
                          "店販客率|男性|女性|再来率");
  }
};

TEST_F(TuluSheet, StaffFiguresOfAPeriod) {
  FillMarch();
  TFormAnalyzeForTulu* page = Open();
  EXPECT_EQ(page->StartDate, Day(2024, 4, 1)) << "this month at first";
  EXPECT_EQ(page->EndDate, Day(2024, 4, 30));
  page->SetShop(ShopList->FindByID(1));
  page->SetTerm(Day(2024, 3, 1), Day(2024, 3, 31));
  EXPECT_EQ(page->Title(), QStringLiteral("  2024年3月1日～2024年3月31日の店1"));
  EXPECT_EQ(Rows(page->GridStaffTotal),
            (QStringList{Heading(),
                         QStringLiteral("担当 一|2|2|1|0|1|2|0|0|50.0%|100.0%|0.0%|15,000|2,000|10,000|14,000|1,500|0|0|"
                                        "15,500|7,750|1|9,000|0|0|1|50.0%|1|1|50.0%"),
                         QStringLiteral("担当 二|2|1|2|0|1|0|0|0|50.0%|0.0%|0.0%|6,000|0|4,000|7,000|500|1|500|"
                                        "7,500|3,750|1|4,000|1|1|0|0.0%|1|1|0.0%"),
                         QStringLiteral("(9)|1|0|0|0|0|0|0|0|0.0%|0.0%|0.0%|3,000|0|0|3,000|0|0|0|"
                                        "0|0|0|0|0|0|0|0.0%|0|1|0.0%")}));
  EXPECT_EQ(page->GridStaffTotal->ColCount(), 30);
  EXPECT_EQ(page->GridStaffTotal->ColWidths(0), 100);
  EXPECT_EQ(page->GridStaffTotal->ColWidths(1), 56);
  // Unknown staff have no shares: the values are empty, not divided.
  TMemDataSet& cds = GetDModuleAnalyzeForTulu()->CDSStaff;
  ASSERT_TRUE(cds.Locate(QStringLiteral("ID"), 9));
  EXPECT_TRUE(cds.FieldByName(QStringLiteral("P%")).IsNull());
  EXPECT_TRUE(cds.FieldByName(QStringLiteral("客単価")).IsNull());
}

// The settings: TotalSalesType 0 adds the retail approach sales, not the own retail sales;
// AddPointOff adds the point discounts back; ReturnMonths chooses the month of the rate.
TEST_F(TuluSheet, SettingsOfTheSalesTotalThePointsAndTheReturnMonth) {
  FillMarch();
  struct TCase {
    const char* Name;
    TOriginal_1Env Settings;
    int Staff;
    const char* Field;
    QString Expected;
  };
  const std::vector<TCase> cases = {
      {"type 1: technique and retail sales", {4, 1, false}, 1, "総売上", QStringLiteral("15500")},
      {"type 0: technique and retail approach sales", {4, 0, false}, 1, "総売上", QStringLiteral("14000")},
      {"type 0 with an approach", {4, 0, false}, 2, "総売上", QStringLiteral("7500")},
      {"type 0: the average", {4, 0, false}, 1, "客単価", QStringLiteral("7000")},
      {"points added back", {4, 1, true}, 1, "技術売上", QStringLiteral("14100")},
      {"retail points added back", {4, 1, true}, 1, "店販売上", QStringLiteral("1700")},
      {"retail points left out", {4, 1, false}, 1, "店販売上", QStringLiteral("1500")},
      {"no points for the named sales", {4, 1, true}, 1, "指名売上", QStringLiteral("9000")},
      {"four months back: November, every shop", {4, 1, false}, 1, "再来率", QStringLiteral("50")},
      {"three months back: December", {3, 1, false}, 2, "再来率", QStringLiteral("100")},
      {"three months back: none in December", {3, 1, false}, 1, "再来率", QString()},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Environment->Original_1 = c.Settings;
    TMemDataSet& cds = Build(1, Day(2024, 3, 1), Day(2024, 3, 31))->CDSStaff;
    ASSERT_TRUE(cds.Locate(QStringLiteral("ID"), c.Staff));
    EXPECT_EQ(cds.FieldByName(QString::fromUtf8(c.Field)).AsString(), c.Expected);
  }
}

TEST_F(TuluSheet, AnEmptyPeriodListsTheActiveStaffWithZeros) {
  FillMarch();
  AddStaffRow(4, 1, 1, QStringLiteral("退職"), QStringLiteral("四"));  // left: not listed
  TFormAnalyzeForTulu* page = Open();
  page->SetShop(ShopList->FindByID(1));
  page->SetTerm(Day(2024, 2, 1), Day(2024, 2, 29));
  const QString zeros = QStringLiteral("|0|0|0|0|0|0|0|0|0.0%|0.0%|0.0%|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0.0%|0|0|0.0%");
  EXPECT_EQ(Rows(page->GridStaffTotal),
            (QStringList{Heading(), QStringLiteral("担当 一") + zeros, QStringLiteral("担当 二") + zeros}));
  // A shop without staff and slips: the heading and one empty row.
  page->SetShop(ShopList->FindByID(3));
  page->UpdateView();
  EXPECT_EQ(page->GridStaffTotal->RowCount(), 2);
  EXPECT_EQ(page->GridStaffTotal->Rows(1).join(QString()), QString());
}

// A combination item counts the slips that carry all its large categories; the per-slip table
// it counts in is made by the build itself (no other page has made it), and made again for
// each period.
TEST_F(TuluSheet, ACombinationOfLargeCategoriesCountsTheSlipsWithBoth) {
  FillMarch();
  TLargeCategoryAnalyzeItem* both = LargeCategoryAnalyzeItemList->GetItem(4);  // "PH"
  both->Categories()->Clear();
  both->Categories()->Add(TechLargeCategoryList->FindByID(1));
  both->Categories()->Add(TechLargeCategoryList->FindByID(2));
  struct TCase {
    const char* Name;
    TDateTime Start, End;
    int Staff;
    const char* Field;
    int Expected;
  };
  const TCase cases[] = {
      {"cut and perm on slip 1", Day(2024, 3, 1), Day(2024, 3, 31), 1, "PH", 1},
      {"perm alone is no combination", Day(2024, 3, 1), Day(2024, 3, 31), 2, "PH", 0},
      {"the single items beside it", Day(2024, 3, 1), Day(2024, 3, 31), 1, "H", 2},
      {"another period: the table is made anew", Day(2024, 4, 1), Day(2024, 4, 30), 1, "PH", 0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TMemDataSet& cds = Build(1, c.Start, c.End)->CDSStaff;
    ASSERT_TRUE(cds.Locate(QStringLiteral("ID"), c.Staff));
    EXPECT_EQ(cds.FieldByName(QString::fromUtf8(c.Field)).AsInteger(), c.Expected);
  }
}

// A record that cannot be posted (here a sex code beyond the field's range) keeps its values
// from before that query; the build goes on with the other rows and queries.
TEST_F(TuluSheet, ARecordThatCannotBePostedKeepsItsEarlierValues) {
  FillMarch();
  Exec(QStringLiteral("UPDATE Slip_R SET Sexuality = 40000 WHERE ShopID = 1 AND SlipID = 6"));
  TMemDataSet& cds = Build(1, Day(2024, 3, 1), Day(2024, 3, 31))->CDSStaff;
  ASSERT_TRUE(cds.Locate(QStringLiteral("ID"), 2));
  EXPECT_EQ(cds.FieldByName(QStringLiteral("総客数")).AsInteger(), 0);
  EXPECT_EQ(cds.FieldByName(QStringLiteral("技術客数")).AsInteger(), 1);
  ASSERT_TRUE(cds.Locate(QStringLiteral("ID"), 1));
  EXPECT_EQ(cds.FieldByName(QStringLiteral("総客数")).AsInteger(), 2);
}

// A staff member of another shop who served a slip here gets a record with the name the
// program knows; the program's name wins over the staff table's.
TEST_F(TuluSheet, StaffFromTheSlipsAreNamedFromTheStaffList) {
  FillMarch();
  TSlip s;
  s.Date = Day(2024, 3, 6), s.Slip = 7, s.Customer = 105, s.Staff = 3, s.Tech = 1000;
  AddSlip(s);
  s.Slip = 8, s.Staff = 0;  // a slip without a staff member has no record
  AddSlip(s);
  AllStaffList->FindByID(1)->FirstName = QStringLiteral("壱");
  TMemDataSet& cds = Build(1, Day(2024, 3, 1), Day(2024, 3, 31))->CDSStaff;
  ASSERT_TRUE(cds.Locate(QStringLiteral("ID"), 3));
  EXPECT_EQ(cds.FieldByName(QStringLiteral("担当者")).AsString(), QStringLiteral("担当 三"));
  EXPECT_EQ(cds.FieldByName(QStringLiteral("総客数")).AsInteger(), 1);
  ASSERT_TRUE(cds.Locate(QStringLiteral("ID"), 1));
  EXPECT_EQ(cds.FieldByName(QStringLiteral("担当者")).AsString(), QStringLiteral("担当 壱"));
  EXPECT_FALSE(cds.Locate(QStringLiteral("ID"), 0));
}

// The shop selector: shown and enabled with the all-shops role (the first shop chosen, the
// all-shops entry last); a front PC without it shows its own shop and cannot change it.
TEST_F(TuluSheet, TheShopSelectorFollowsThePcsRoles) {
  TFormAnalyzeForTulu* page = Open();
  EXPECT_FALSE(page->PanelOffice->isHidden());
  EXPECT_TRUE(page->ComboShop->isEnabled());
  EXPECT_EQ(page->ComboShop->maxVisibleItems(), ComboDropDownCount);
  EXPECT_EQ(page->ComboShop->itemText(page->ComboShop->count() - 1), QStringLiteral("全店合計"));
  EXPECT_EQ(page->Shop, ShopList->FindByID(1));
  Environment->ApplicationKinds = TIntSet{akFront};
  CurrentShop = ShopList->FindByID(2);
  page->InitControls();
  EXPECT_TRUE(page->PanelOffice->isHidden());
  EXPECT_FALSE(page->ComboShop->isEnabled());
  EXPECT_EQ(page->Shop, ShopList->FindByID(2));
  EXPECT_EQ(page->StartShopID, 2);
  page->ComboShop->setCurrentIndex(0);
  page->ComboShopChange();
  EXPECT_EQ(page->Shop, ShopList->FindByID(2)) << "no shop change without the all-shops role";
}

// All shops: every shop's slips and staff; the large categories need six analysis items.
TEST_F(TuluSheet, AllShopsAndTooFewAnalysisItems) {
  FillMarch();
  TMemDataSet& cds = Build(0, Day(2024, 3, 1), Day(2024, 3, 31))->CDSStaff;
  ASSERT_TRUE(cds.Locate(QStringLiteral("ID"), 3));
  EXPECT_EQ(cds.FieldByName(QStringLiteral("担当者")).AsString(), QStringLiteral("担当 三"));
  EXPECT_EQ(cds.FieldByName(QStringLiteral("主担技術")).AsCurrency(), Currency(7000));
  EXPECT_EQ(cds.RecordCount(), 4);
  LargeCategoryAnalyzeItemList->Delete(5);
  try {
    Build(1, Day(2024, 3, 1), Day(2024, 3, 31));
    ADD_FAILURE() << "built with five analysis items";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), TuluAnalysisItemsMessage(5));
  }
  // The page says so once and keeps its grid.
  TFormAnalyzeForTulu* page = Open();
  const QStringList before = Rows(page->GridStaffTotal);
  Dialogs.Push(TDialogAnswer::Message(mrOk));
  page->SetTerm(Day(2024, 3, 1), Day(2024, 3, 31));
  EXPECT_EQ(Dialogs.Pending(), 0);
  EXPECT_TRUE(Dialogs.Last().Text.contains(QStringLiteral("分析項目が6件必要です（登録されているのは5件です）")));
  EXPECT_EQ(Rows(page->GridStaffTotal), before);
}

TEST_F(TuluSheet, MonthStepsKeepTheDayOrTheMonthsEnd) {
  struct TCase {
    TDateTime Start, End;
    int Months;
    TDateTime NewStart, NewEnd;
  };
  const TCase cases[] = {
      {Day(2024, 1, 31), Day(2024, 1, 31), 1, Day(2024, 2, 29), Day(2024, 2, 29)},
      {Day(2024, 1, 31), Day(2024, 2, 29), 1, Day(2024, 2, 29), Day(2024, 3, 31)},
      {Day(2024, 3, 1), Day(2024, 3, 15), 1, Day(2024, 4, 1), Day(2024, 4, 15)},
      {Day(2024, 3, 1), Day(2024, 3, 31), -1, Day(2024, 2, 1), Day(2024, 2, 29)},
      {Day(2024, 3, 10), Day(2024, 3, 30), -1, Day(2024, 2, 10), Day(2024, 2, 29)},
  };
  for (const TCase& c : cases) {
    TDateTime start = c.Start, end = c.End;
    ShiftSheetTermByMonths(start, end, c.Months);
    EXPECT_EQ(start, c.NewStart) << DateToStr(c.Start).toStdString();
    EXPECT_EQ(end, c.NewEnd) << DateToStr(c.End).toStdString();
  }
  TFormAnalyzeForTulu* page = Open();
  page->SetTerm(Day(2024, 1, 31), Day(2024, 2, 29));
  page->ButtonNextMonth->Click();
  EXPECT_EQ(page->StartDate, Day(2024, 2, 29));
  EXPECT_EQ(page->EndDate, Day(2024, 3, 31));
  page->ButtonPrevMonth->Click();
  EXPECT_EQ(page->StartDate, Day(2024, 1, 29));
  EXPECT_EQ(page->EndDate, Day(2024, 2, 29));
}

TEST_F(TuluSheet, TheCsvFileAndTheDataPacketReadBack) {
  FillMarch();
  TFormAnalyzeForTulu* page = Open();
  page->SetShop(ShopList->FindByID(1));
  page->SetTerm(Day(2024, 3, 1), Day(2024, 3, 31));
  EXPECT_EQ(page->ExportFileName(), QStringLiteral("スタッフ別成績一覧 2024年3月1日（金）～2024年3月31日（日）.csv"));
  const QString csv = Folder.Path() + QStringLiteral("/tulu.csv");
  const QString xml = Folder.Path() + QStringLiteral("/tulu.xml");
  for (const QString& file : {csv, xml}) {
    Dialogs.Push(TDialogAnswer::Choice(TDialogKind::SaveFile, file));
    page->ButtonExport->Click();
  }
  const QStringList lines = FromCp932(ReadBytes(csv)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
  ASSERT_EQ(lines.size(), 4);
  EXPECT_TRUE(lines[0].startsWith(QStringLiteral("担当者,総客数,技術客数,"))) << lines[0].toStdString();
  EXPECT_TRUE(lines[1].startsWith(QStringLiteral("\"担当 一\",2,2,1,"))) << lines[1].toStdString();
  QProcess lint;
  lint.start(QStringLiteral("xmllint"), {QStringLiteral("--noout"), xml});
  ASSERT_TRUE(lint.waitForFinished(30000));
  EXPECT_EQ(lint.exitCode(), 0) << lint.readAllStandardError().toStdString();
  const QString packet = QString::fromUtf8(ReadBytes(xml));
  EXPECT_TRUE(packet.contains(QStringLiteral("<FIELD attrname=\"担当者\" fieldtype=\"string\" WIDTH=\"40\"/>")));
  EXPECT_TRUE(packet.contains(QStringLiteral("<FIELD attrname=\"主担技術\" fieldtype=\"r8\" SUBTYPE=\"Money\"/>")));
  // A field name that is no XML name is written encoded, with the name itself beside it.
  EXPECT_TRUE(packet.contains(QStringLiteral("<FIELD attrname=\"P_x0025_\" fieldname=\"P%\" fieldtype=\"r8\"/>")))
      << packet.toStdString();
  EXPECT_TRUE(packet.contains(QStringLiteral(" P_x0025_=\"50\"")));
  EXPECT_EQ(packet.count(QStringLiteral("<ROW ")), 3);
  EXPECT_TRUE(packet.contains(QStringLiteral("<ROW ID=\"1\" 担当者=\"担当 一\" 総客数=\"2\""))) << packet.toStdString();
  // An empty value is left out: staff 9 has no average spend.
  const QString row9 = packet.section(QStringLiteral("<ROW ID=\"9\""), 1).section(QStringLiteral("/>"), 0, 0);
  EXPECT_TRUE(row9.contains(QStringLiteral("総客数=\"1\""))) << row9.toStdString();
  EXPECT_FALSE(row9.contains(QStringLiteral("客単価"))) << row9.toStdString();
}

// Field names as XML names: a first character must be a letter or "_", later ones may also be
// digits, "-" and "."; anything else is encoded. A string field without a size is 255 wide.
TEST(TuluDataPacket, FieldNamesAndAStringWithoutSize) {
  TempFolder folder;
  TMemDataSet set;
  set.AddFieldDef(QStringLiteral("1st"), TFieldType::ftString, 0);
  set.AddFieldDef(QStringLiteral("_a1"), TFieldType::ftSmallint);
  set.AddFieldDef(QStringLiteral("b-2.c"), TFieldType::ftSmallint);
  set.AddFieldDef(QStringLiteral("d e"), TFieldType::ftSmallint);
  set.CreateDataSet();
  set.Append();
  set.FieldByName(QStringLiteral("1st")).SetAsString(QStringLiteral("x\r\ny"));
  set.FieldByName(QStringLiteral("_a1")).SetAsInteger(1);
  set.Post();
  const QString file = folder.Path() + QStringLiteral("/names.xml");
  ASSERT_TRUE(SaveDataSetAsDataPacket(set, file));
  const QString packet = QString::fromUtf8(ReadBytes(file));
  for (const char* field : {"<FIELD attrname=\"_x0031_st\" fieldname=\"1st\" fieldtype=\"string\" WIDTH=\"255\"/>",
                            "<FIELD attrname=\"_a1\" fieldtype=\"i2\"/>", "<FIELD attrname=\"b-2.c\" fieldtype=\"i2\"/>",
                            "<FIELD attrname=\"d_x0020_e\" fieldname=\"d e\" fieldtype=\"i2\"/>",
                            "<ROW _x0031_st=\"x&#13;&#10;y\" _a1=\"1\"/>"})
    EXPECT_TRUE(packet.contains(QString::fromUtf8(field))) << field << "\n" << packet.toStdString();
}

}  // namespace tulu
}  // namespace vesmar::test
