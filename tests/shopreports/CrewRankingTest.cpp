// The crew ranking and the staff MVP sheet over a real data folder: June slips of two shops,
// approach lines, return visits and daily values build the 23-field table; tables of values
// written into it give the places, points and the overall ranking; the settings dialog, the
// painting, the printout and the export.
#include "shopreports/crew/VesmarRankingCrewConfigDlg.h"
#include "shopreports/crew/VesmarRankingCrewFm.h"
#include "shopreports/original/VesmarOriginalDm.h"

#include "platform/inifile/IniFiles.h"
#include "platform/rtl/Formats.h"
#include "reports/VesmarOriginalSheet.h"
#include "shopreports/SheetTestText.h"
#include "shopreports/SlipRowFixture.h"
#include "ui/controls/StringGrid.h"
#include "ui/forms/StaffDlg.h"
#include "ui/printing/CellPaint.h"

#include <QFontMetrics>
#include <QImage>
#include <QListWidget>
#include <QPainter>
#include <QRegularExpression>
#include <QTabWidget>

namespace vesmar::test {
namespace {

TDateTime June(int day) { return EncodeDate(2024, 6, day); }

class CrewRanking : public SlipRowFixture {
 protected:
  void SetUp() override {
    SlipRowFixture::SetUp();
    TDModuleNew creator(Environment->DatabaseDir, [](const QString&) {}, {7, 1});
    ASSERT_TRUE(creator.CreateTableIfMissing(QStringLiteral("D_Staff_V.db")));
    Rank = RankList->AddItem(TNumberedObject::NewWithID(1, QStringLiteral("スタイリスト")).release(), false);
    AddStaff(1, QStringLiteral("山田"), QStringLiteral("一郎"), 1, Rank);
    AddStaff(2, QStringLiteral("佐藤"), QStringLiteral("二郎"), 2);
    AddStaff(3, QStringLiteral("鈴木"), QStringLiteral("三郎"), 2);
    AddStaff(5, QStringLiteral("高橋"), QStringLiteral("五郎"), 0);
    AddStaff(6, QStringLiteral("田中"), QStringLiteral("六郎"), 1);
    AddStaff(7, QStringLiteral("伊藤"), QStringLiteral("七子"), 2);
  }
  void TearDown() override {
    FreeStaffDlg();
    delete GetRankingCrewConfigDlg();
    SlipRowFixture::TearDown();
    RankList->Clear();
  }

  void AddStaff(int id, const QString& family, const QString& first, int shop, TNumberedObject* rank = nullptr) {
    auto staff = TStaff::NewWithID(id, QString());
    staff->FamilyName = family;
    staff->FirstName = first;
    staff->Rank = rank;
    staff->Active = true;
    TStaff* s = staff.get();
    AllStaffList->AddItem(staff.release(), false);
    if (shop) s->SetShop(ShopList->FindByID(shop));
  }
  void AddDaily(int staff, int item, TDateTime date, int value) {
    Exec(QStringLiteral("INSERT INTO D_Staff_V (StaffID, ItemID, \"Date\", Value_Integer, Value_Float) "
                        "VALUES (?, ?, ?, ?, 0)"),
         {staff, item, date, value});
  }
  void AddJune() {
    // Staff 1: a slip naming himself, one naming nobody, a claim (sales only). Staff 3 at
    // shop 2: a slip naming 7, goods only naming himself. Staff 12 is in no staff list;
    // staff 5 only introduces; staff 2 has a claim only.
    AddSlip({.Shop = 1, .Slip = 1, .Date = June(3), .Staff = 1, .Tech = 10000, .TechCount = 1, .ItemCount = 1, .Named = 1});
    AddSlip({.Shop = 1, .Slip = 2, .Date = June(4), .Staff = 1, .Tech = 5000, .TechCount = 1, .Introduced = 5});
    AddSlip({.Shop = 1, .Slip = 3, .Date = June(30), .Staff = 1, .Tech = 3001, .TechCount = 1, .Named = 1, .Claim = true});
    AddSlip({.Shop = 2, .Slip = 1, .Date = June(5), .Staff = 3, .Tech = 8000, .TechCount = 1, .Named = 7, .Introduced = 5});
    AddSlip({.Shop = 2, .Slip = 2, .Date = June(6), .Staff = 3, .Item = 900, .ItemCount = 1, .Named = 3});
    AddSlip({.Shop = 2, .Slip = 3, .Date = June(7), .Staff = 12, .Tech = 4000, .TechCount = 1});
    AddSlip({.Shop = 1, .Slip = 6, .Date = June(9), .Staff = 2, .Tech = 2000, .TechCount = 1, .Introduced = 5, .Claim = true});
    AddSlip({.Shop = 2, .Slip = 4, .Date = June(8), .Staff = 0, .Tech = 700, .TechCount = 1});
    AddSlip({.Shop = 1, .Slip = 4, .Date = EncodeDate(2024, 7, 1), .Staff = 1, .Tech = 9999, .TechCount = 1});
    AddSlip({.Shop = 1, .Slip = 5, .Date = EncodeDate(2024, 5, 31), .Staff = 1, .Tech = 9999, .TechCount = 1, .Introduced = 6});
    AddRetailLine(1, 1, June(3), 1, 0, 1500);
    AddRetailLine(1, 2, June(4), 1, 0, 500);
    AddRetailLine(1, 1, June(3), 1, 1, 1200);
    AddRetailLine(2, 2, June(6), 3, 1, 800);
    AddRetailLine(2, 2, June(6), 3, 1, 200);
    AddRetailLine(2, 2, June(6), 3, 2, 300);  // another kind: retail too
    AddRetailLine(1, 4, EncodeDate(2024, 7, 2), 6, 0, 5000);
    // Daily values: leaflets 1 and 3, work points 4, reservations 5, another item 9.
    AddDaily(1, 1, June(3), 10);
    AddDaily(1, 1, June(4), 10);
    AddDaily(1, 3, June(4), 5);
    AddDaily(1, 4, June(5), 7);
    AddDaily(1, 5, June(5), 1);
    AddDaily(6, 5, June(5), 3);
    AddDaily(6, 1, June(5), 0);  // no leaflets: no rate
    AddDaily(12, 5, June(7), 1);
    AddDaily(6, 9, June(5), 8);
    AddDaily(3, 3, June(6), 4);
    AddDaily(6, 4, EncodeDate(2024, 7, 1), 99);
    // Visits of the return-rate months. February: staff 1 two new customers (one back after
    // 95 days) and a fixed one back within the month (served by nobody). March: staff 1 a new
    // customer back after 92 days, staff 2 a returning one back after 14 days.
    int slip = 100;
    AddTypedVisit(1, slip++, EncodeDate(2024, 2, 5), 100, 1, 1);
    AddTypedVisit(1, slip++, EncodeDate(2024, 5, 10), 100, 0, 2);
    AddTypedVisit(1, slip++, EncodeDate(2024, 2, 6), 101, 1, 1);
    AddTypedVisit(1, slip++, EncodeDate(2024, 2, 7), 102, 1, 3);
    AddTypedVisit(1, slip++, EncodeDate(2024, 2, 20), 102, 0, 3);
    AddTypedVisit(1, slip++, EncodeDate(2024, 3, 5), 103, 1, 1);
    AddTypedVisit(1, slip++, EncodeDate(2024, 6, 5), 103, 0, 2);
    AddTypedVisit(2, slip++, EncodeDate(2024, 3, 6), 104, 2, 2);
    AddTypedVisit(2, slip++, EncodeDate(2024, 3, 20), 104, 0, 2);
  }

  void LoadSettings(const QString& ini) {
    WriteInstallation(Folder.Path(),
                      QStringLiteral("[General]\nCompanyID=7\nShopID=1\nTaxType=1\nTaxRate=0.1\n") + ini);
    LoadInstallationSettings(Folder.Path());
  }

  // The crew table, one line per row: the StaffID, then "field=value" of every field that is
  // not empty, in table order.
  static QStringList CrewRows() {
    TTable& t = GetDModuleOriginal()->TableRanking_Crew;
    EXPECT_FALSE(t.Active()) << "left closed";
    TDataSetCloser closer(t);
    t.Open();
    QStringList rows;
    for (t.First(); !t.Eof(); t.Next()) {
      QStringList row{t.Fields(0).AsString()};
      for (int i = 1; i < t.FieldCount(); ++i) {
        const TField& f = t.Fields(i);
        if (f.IsNull()) continue;
        const bool number = f.DataType() == TFieldType::ftFloat || f.DataType() == TFieldType::ftCurrency;
        row << f.FieldName() + u'=' + (number ? QString::number(f.AsFloat(), 'g', 10) : f.AsString());
      }
      rows << row.join(u'|');
    }
    return rows;
  }

  TFormRankingCrew* Open() {
    TFormRankingCrew* page = KeepOnce(GetFormRankingCrew());
    EXPECT_EQ(GetFormRankingCrew(), page) << "one page per run";
    return page;
  }

  // A crew table of the given rows ("StaffID|担当者名|店販購入率|指名客数|主担売上", empty
  // values as NULL), then the grids built from it.
  TFormRankingCrew* Ranked(const QStringList& rows, const QString& fields = QString(),
                           const QString& ignore = QString()) {
    TFormRankingCrew* page = Open();
    GetDModuleOriginal()->CreateCrewTable();
    for (const QString& line : rows) {
      const QStringList v = line.split(u'|');
      QVariantList values{v[0].toInt(), v[1]};
      for (int i = 2; i < 5; ++i) values << (v[i].isEmpty() ? QVariant() : QVariant(v[i].toDouble()));
      Db().ExecSql(QStringLiteral("INSERT INTO \"~Ranking_Crew.db\" (StaffID, \"担当者名\", \"店販購入率\", \"指名客数\", "
                                  "\"主担売上\") VALUES (?, ?, ?, ?, ?)"),
                   values);
    }
    Environment->RankingCrew.Fields = fields;
    Environment->RankingCrew.IgnoreStaffs = ignore;
    page->LoadGrids();
    return page;
  }

  TNumberedObject* Rank = nullptr;
};

// The table for June over both shops, with the defaults of [RankingCrew].
TEST_F(CrewRanking, TheTableOfJuneOverEveryShop) {
  AddJune();
  // A name is cut to 40 bytes of CP932 on a character boundary; a daily value of another item
  // gives a row and nothing more.
  AddStaff(8, QStringLiteral("長谷川長谷川長谷川長"), QStringLiteral("一二三四五六七八九十"), 0);
  AddDaily(8, 9, June(5), 1);
  GetDModuleOriginal()->BuildCrewRanking(June(1), June(30) + 0.75);
  EXPECT_EQ(Lines(CrewRows()),
            Lines({// 主担売上 18001 and 指名売上 13001 with the claim (the slip naming nobody adds
                   // nothing to 指名売上); 客単価 over the two slips with technique that are no claim.
                   QStringLiteral("1|担当者名=山田 一郎|店舗名=店1|ランク=スタイリスト|主担売上=18001|指名売上=13001|店販売上=1200|"
                                  "店販購入率=50|指名客数=1|動員数=2|次回予約数=1|次回予約率=50|単価UP=2000|作業量=7|"
                                  "新規再来率=0|総再来率=0|客単価=9000.5|リーフ配布数=20|リーフ戻り数=5|リーフ戻り率=25"),
                   // A claim only; the return rates of March.
                   QStringLiteral("2|担当者名=佐藤 二郎|店舗名=店2|主担売上=2000|指名売上=0|再来固定率=100|総再来率=100"),
                   // The slip naming 7 adds nothing to 3's 指名売上 nor to 7's.
                   QStringLiteral("3|担当者名=鈴木 三郎|店舗名=店2|主担売上=8000|指名売上=0|店販売上=1300|店販購入率=50|"
                                  "指名客数=1|動員数=2|客単価=8000|リーフ戻り数=4"),
                   // Only introductions (the claim's not counted), no shop.
                   QStringLiteral("5|担当者名=高橋 五郎|紹介客数=2"),
                   // Reservations without a slip: 次回予約率 0; item 9 changes nothing.
                   QStringLiteral("6|担当者名=田中 六郎|店舗名=店1|次回予約数=3|次回予約率=0|リーフ配布数=0"),
                   QStringLiteral("8|担当者名=長谷川長谷川長谷川長 一二三四五六七八九"),
                   QStringLiteral("12|担当者名=( 12 )|主担売上=4000|指名売上=0|店販購入率=0|指名客数=0|動員数=1|次回予約数=1|"
                                  "次回予約率=100|客単価=4000")}));
}

// The leaflet rate is right whichever of its two items comes first; the return rates are
// those of February with a window above 90 days, of March with 90.
TEST_F(CrewRanking, SettingsOfTheBuild) {
  AddJune();
  // Staff 7: six leaflets of item 1 and none of item 3.
  AddDaily(7, 1, June(5), 6);
  AddDaily(7, 3, June(5), 0);
  struct TCase {
    const char* Name;
    const char* Ini;
    QString Staff1;  // the return rates and leaflets of staff 1
    QString Staff2;
    QString Staff7 = QStringLiteral("リーフ配布数=6|リーフ戻り数=0|リーフ戻り率=0");
  };
  const auto part = [](const QString& row, const QStringList& names) {
    QStringList kept;
    for (const QString& cell : row.split(u'|'))
      for (const QString& name : names)
        if (cell.startsWith(name + u'=')) kept << cell;
    return kept.join(u'|');
  };
  const QStringList names{QStringLiteral("新規再来率"), QStringLiteral("再来固定率"), QStringLiteral("固定再来率"),
                          QStringLiteral("総再来率"),   QStringLiteral("リーフ配布数"), QStringLiteral("リーフ戻り数"),
                          QStringLiteral("リーフ戻り率"), QStringLiteral("作業量"),     QStringLiteral("次回予約数")};
  const TCase cases[] = {
      {"defaults: 90 days, March", "",
       QStringLiteral("次回予約数=1|作業量=7|新規再来率=0|総再来率=0|リーフ配布数=20|リーフ戻り数=5|リーフ戻り率=25"),
       QStringLiteral("再来固定率=100|総再来率=100")},
      {"120 days: February", "[RankingCrew]\nDaysOfReturnRate=120\n",
       QStringLiteral("次回予約数=1|作業量=7|新規再来率=50|固定再来率=100|総再来率=66.66666667|リーフ配布数=20|"
                      "リーフ戻り数=5|リーフ戻り率=25"),
       QString()},
      {"91 days: February, the return after 95 days too late", "[RankingCrew]\nDaysOfReturnRate=91\n",
       QStringLiteral("次回予約数=1|作業量=7|新規再来率=0|固定再来率=100|総再来率=33.33333333|リーフ配布数=20|"
                      "リーフ戻り数=5|リーフ戻り率=25"),
       QString()},
      {"the leaflet items swapped: returns first", "[RankingCrew]\nDailyItemID_LeafCount=3\nDailyItemID_LeafReturn=1\n",
       QStringLiteral("次回予約数=1|作業量=7|新規再来率=0|総再来率=0|リーフ配布数=5|リーフ戻り数=20|リーフ戻り率=400"),
       QStringLiteral("再来固定率=100|総再来率=100"), QStringLiteral("リーフ配布数=0|リーフ戻り数=6")},
      {"work points and reservations of other items",
       "[RankingCrew]\nDailyItemID_WorkPoint=5\nDailyItemID_ReserveCount=4\n",
       QStringLiteral("次回予約数=7|作業量=1|新規再来率=0|総再来率=0|リーフ配布数=20|リーフ戻り数=5|リーフ戻り率=25"),
       QStringLiteral("再来固定率=100|総再来率=100")},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    LoadSettings(QString::fromUtf8(c.Ini));
    GetDModuleOriginal()->BuildCrewRanking(June(1), June(30));
    const QStringList rows = CrewRows();
    ASSERT_GE(rows.size(), 2);
    EXPECT_EQ(Text(part(rows[0], names)), Text(c.Staff1));
    EXPECT_EQ(Text(part(rows[1], names)), Text(c.Staff2));
    const QStringList staff7 = rows.filter(QRegularExpression(QStringLiteral("^7\\|")));
    ASSERT_EQ(staff7.size(), 1);
    EXPECT_EQ(Text(part(staff7[0], names)), Text(c.Staff7));
  }
}

TEST_F(CrewRanking, TheReturnRateMonth) {
  struct TCase {
    TDateTime End;
    int Days, Year, Month;
  };
  const TCase cases[] = {{June(30), 90, 2024, 3},  {June(30), 91, 2024, 2}, {June(30), 120, 2024, 2},
                         {June(1), 0, 2024, 3},    {EncodeDate(2024, 2, 29), 90, 2023, 11},
                         {EncodeDate(2024, 5, 31), 120, 2024, 1}};
  for (const TCase& c : cases) {
    int year = 0, month = 0;
    TDModuleOriginal::CrewReturnRateMonth(c.End, c.Days, year, month);
    EXPECT_EQ(year * 100 + month, c.Year * 100 + c.Month) << FormatDateTime(QStringLiteral("yyyy/mm/dd"), c.End).toStdString()
                                                          << ' ' << c.Days;
  }
}

// A second build replaces the first one's rows, and an empty period leaves an empty table.
TEST_F(CrewRanking, EveryBuildMakesTheTableAnew) {
  AddJune();
  TDModuleOriginal* dm = GetDModuleOriginal();
  dm->BuildCrewRanking(June(1), June(30));
  ASSERT_EQ(CrewRows().size(), 6);
  dm->BuildCrewRanking(EncodeDate(2023, 1, 1), EncodeDate(2023, 1, 31));
  EXPECT_EQ(CrewRows(), QStringList());
  TTable& t = dm->TableRanking_Crew;
  TDataSetCloser closer(t);
  t.Open();
  ASSERT_EQ(t.FieldCount(), 23);
  EXPECT_EQ(t.Fields(3).FieldName(), QStringLiteral("ランク"));
  EXPECT_EQ(t.Fields(22).FieldName(), QStringLiteral("リーフ戻り率"));
  EXPECT_EQ(t.KeyFieldNames(), QStringList{QStringLiteral("StaffID")});
}

// One table of values: places from the values as shown (85.74 and 85.66 both 85.7) share
// place and points and the next is two lower; zero and empty values get place N and no
// points; points add up per staff member of the staff list ("( 12 )" gets none).
TEST_F(CrewRanking, PlacesAndPointsFromATableOfValues) {
  TFormRankingCrew* page = Ranked({QStringLiteral("1|山田 一郎|85.74|3|10000"), QStringLiteral("2|佐藤 二郎|85.66|3|")
                                   , QStringLiteral("3|鈴木 三郎|50|0|20000"), QStringLiteral("5|高橋 五郎||5|10000"),
                                   QStringLiteral("12|( 12 )|0|1|30000")},
                                  QStringLiteral("主担売上,店販購入率,指名客数"));
  EXPECT_EQ(Lines(Rows(page->GridByItem)),
            Lines({QStringLiteral("NO|氏名|主担売上|P|NO|氏名|店販購入率|P|NO|氏名|指名客数|P"),
                   QStringLiteral("1|( 12 )|30,000|5|1|山田 一郎|85.7|5|1|高橋 五郎|5|5"),
                   QStringLiteral("2|鈴木 三郎|20,000|4|1|佐藤 二郎|85.7|5|2|山田 一郎|3|4"),
                   QStringLiteral("3|山田 一郎|10,000|3|3|鈴木 三郎|50.0|3|2|佐藤 二郎|3|4"),
                   QStringLiteral("3|高橋 五郎|10,000|3|5|( 12 )|0.0|0|4|( 12 )|1|2"),
                   QStringLiteral("5|佐藤 二郎|0|0|5|高橋 五郎|0.0|0|5|鈴木 三郎|0|0")}));
  EXPECT_EQ(TFormRankingCrew::CellStaffID(page->GridByItem, 3, 1), 12);
  EXPECT_EQ(TFormRankingCrew::CellStaffID(page->GridByItem, 11, 2), 1);
  EXPECT_EQ(page->GridByItem->FixedCols(), 0);
  EXPECT_EQ(page->GridByItem->FixedRows(), 1);
  const int widths[4] = {28, 80, 72, 28};
  for (int c = 0; c < 12; ++c) EXPECT_EQ(page->GridByItem->ColWidths(c), widths[c % 4]) << c;
  // 山田 3 + 5 + 4, 佐藤 0 + 5 + 4, 鈴木 4 + 3 + 0, 高橋 3 + 0 + 5.
  EXPECT_EQ(Lines(Rows(page->GridMVP)), Lines({QStringLiteral("ランキング|氏名|ポイント数"), QStringLiteral("1|山田 一郎|12"),
                                                QStringLiteral("2|佐藤 二郎|9"), QStringLiteral("3|高橋 五郎|8"),
                                                QStringLiteral("4|鈴木 三郎|7")}));
  EXPECT_EQ(page->GridMVP->FixedRows(), 0);
}

// Groups of different lengths: the shorter one's rows are "-" with place N and no points;
// equal top points are all MVP, the next place skips.
TEST_F(CrewRanking, FillerRowsAndSharedMVP) {
  TFormRankingCrew* page = Open();
  TStringGrid* g = page->GridByItem;
  g->SetColCount(8);
  g->SetRowCount(5);
  const char* cells[4][8] = {{"", "A", "9", "", "", "B", "3", ""},
                             {"", "B", "5", "", "", "A", "1", ""},
                             {"", "C", "5", "", "-", "-", "-", "-"},
                             {"", "D", "-1", "", "-", "-", "-", "-"}};
  const int staff[4][2] = {{1, 2}, {2, 1}, {3, 0}, {5, 0}};
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 8; ++c) {
      g->SetCells(c, r + 1, QString::fromUtf8(cells[r][c]));
      g->SetObjects(c, r + 1, nullptr);
    }
  for (int r = 0; r < 4; ++r) {
    g->SetObjects(3, r + 1, reinterpret_cast<void*>(static_cast<intptr_t>(staff[r][0])));
    g->SetObjects(7, r + 1, reinterpret_cast<void*>(static_cast<intptr_t>(staff[r][1])));
  }
  page->RankAndScore();
  QStringList places;
  for (int r = 1; r <= 4; ++r)
    places << QStringLiteral("%1 %2 | %3 %4").arg(g->Cells(0, r), g->Cells(3, r), g->Cells(4, r), g->Cells(7, r));
  EXPECT_EQ(Lines(places), Lines({QStringLiteral("1 4 | 1 4"), QStringLiteral("2 3 | 2 3"), QStringLiteral("2 3 | 4 0"),
                                  QStringLiteral("4 0 | 4 0")}));
  // 1: 4 + 3, 2: 3 + 4, 3: 3, 5: 0.
  EXPECT_EQ(Lines(Rows(page->GridMVP)), Lines({QStringLiteral("ランキング|氏名|ポイント数"), QStringLiteral("1|山田 一郎|7"),
                                                QStringLiteral("1|佐藤 二郎|7"), QStringLiteral("3|鈴木 三郎|3"),
                                                QStringLiteral("4|高橋 五郎|0")}));
  struct TPlace {
    const char* Place;
    const char* Screen;
    const char* Paper;
  };
  for (const TPlace& p : {TPlace{"1", "MVP ", "MVP"}, TPlace{"2", "準MVP ", "準MVP"}, TPlace{"3", "3  位 ", "3位"},
                          TPlace{"12", "12  位 ", "12位"}}) {
    EXPECT_EQ(TFormRankingCrew::MVPPlaceText(QString::fromUtf8(p.Place), false), QString::fromUtf8(p.Screen));
    EXPECT_EQ(TFormRankingCrew::MVPPlaceText(QString::fromUtf8(p.Place), true), QString::fromUtf8(p.Paper));
  }
}

TEST_F(CrewRanking, ShownValuesAsNumbers) {
  const std::pair<const char*, double> cases[] = {
      {"1,234,567", 1234567}, {"85.7", 85.7},  {"\\1,200", 1200}, {"¥1,200", 1200}, {"12.5%", 12.5},
      {"-", 0},               {"", 0},         {"abc", 0},        {"\\\\5", 0},     {"-3", -3}};
  for (const auto& [text, value] : cases)
    EXPECT_DOUBLE_EQ(TFormRankingCrew::ParseNumber(QString::fromUtf8(text)), value) << text;
}

// A staff member left out is in the list only; nothing rankable chosen leaves one empty
// column and the overall ranking's headings; a chosen name that is no field of the table
// chooses nothing and reaches no statement.
TEST_F(CrewRanking, LeftOutStaffAndTheChoiceOfItems) {
  const QStringList rows{QStringLiteral("1|山田 一郎|50|2|1000"), QStringLiteral("2|佐藤 二郎|40|1|2000")};
  TFormRankingCrew* page = Ranked(rows, QStringLiteral("指名客数"), QStringLiteral("1"));
  EXPECT_EQ(Lines(Rows(page->GridByItem)), Lines({QStringLiteral("NO|氏名|指名客数|P"), QStringLiteral("1|佐藤 二郎|1|1")}));
  EXPECT_EQ(Lines(Rows(page->GridMVP)), Lines({QStringLiteral("ランキング|氏名|ポイント数"), QStringLiteral("1|佐藤 二郎|1")}));
  ASSERT_EQ(page->GridRanking->RowCount(), 3);
  EXPECT_EQ(page->GridRanking->Cells(0, 0), QStringLiteral("ID"));
  EXPECT_EQ(page->GridRanking->Cells(1, 1), QStringLiteral("山田 一郎"));
  EXPECT_EQ(page->GridRanking->FixedCols(), 2);
  EXPECT_EQ(page->GridRanking->ColWidths(0), 48) << "at least 48";

  for (const char* fields : {"店舗名", "店舗名,ランク,StaffID", "\"指名客数\" FROM x; DROP TABLE Staff; --"}) {
    SCOPED_TRACE(fields);
    page = Ranked(rows, QString::fromUtf8(fields));
    EXPECT_EQ(page->GridByItem->ColCount(), 1);
    EXPECT_EQ(page->GridByItem->RowCount(), 2);
    EXPECT_EQ(Lines(Rows(page->GridByItem)), Lines({QString(), QString()}));
    EXPECT_EQ(Lines(Rows(page->GridMVP)), Lines({QStringLiteral("ランキング|氏名|ポイント数")}));
  }
  EXPECT_TRUE(Db().TableExists(QStringLiteral("Staff")));

  // Every item, left-out IDs with blanks; the list has every field with its type.
  page = Ranked(rows, QString(), QStringLiteral(" 2 , x"));
  EXPECT_EQ(page->GridByItem->ColCount(), 19 * 4);
  EXPECT_EQ(page->GridByItem->Cells(2, 0), QStringLiteral("主担売上"));
  EXPECT_EQ(page->GridByItem->Cells(1, 1), QStringLiteral("山田 一郎"));
  // A value column is widened where its bold heading needs it.
  QFont bold = page->GridByItem->font();
  bold.setBold(true);
  EXPECT_EQ(page->GridByItem->Cells(66, 0), QStringLiteral("リーフ配布数"));
  EXPECT_GE(page->GridByItem->ColWidths(66), QFontMetrics(bold).horizontalAdvance(QStringLiteral("リーフ配布数")) + 4);
  EXPECT_EQ(page->GridByItem->ColWidths(2), 72);
  EXPECT_EQ(page->GridRanking->ColCount(), 23);
  EXPECT_EQ(page->GridRanking->Rows(1).mid(0, 9).join(u'|'), QStringLiteral("1|山田 一郎|||1,000|0|0|50.0|2"));
}

// The sheet on the period base: the build of its period, the grids, no shop selector.
TEST_F(CrewRanking, ThePageBuildsItsPeriod) {
  AddJune();
  TFormRankingCrew* page = Open();
  EXPECT_EQ(page->Caption(), QStringLiteral("スタッフMVP"));
  EXPECT_TRUE(page->PanelOffice->isHidden());
  EXPECT_FALSE(page->ComboShop->isEnabled());
  EXPECT_EQ(page->ButtonReturnRateConfig->Caption(), QStringLiteral("設定"));
  EXPECT_FALSE(page->ButtonSpacer->isEnabled());
  EXPECT_EQ(page->PageMain->tabText(0), QStringLiteral(" 項目別に表示 "));
  EXPECT_EQ(page->PageMain->tabText(1), QStringLiteral(" 一覧で表示 "));
  EXPECT_EQ(page->LabelMVP->text(), QStringLiteral("総合ランキング"));
  Environment->RankingCrew.Fields = QStringLiteral("主担売上");
  page->SetTerm(June(1), June(30));
  EXPECT_EQ(Lines(Rows(page->GridByItem)),
            Lines({QStringLiteral("NO|氏名|主担売上|P"), QStringLiteral("1|山田 一郎|18,001|6"),
                   QStringLiteral("2|鈴木 三郎|8,000|5"), QStringLiteral("3|( 12 )|4,000|4"),
                   QStringLiteral("4|佐藤 二郎|2,000|3"), QStringLiteral("6|高橋 五郎|0|0"),
                   QStringLiteral("6|田中 六郎|0|0")}));
  EXPECT_EQ(page->GridRanking->RowCount(), 7);
  EXPECT_EQ(page->GridRanking->Cells(1, 6), QStringLiteral("( 12 )"));
  // The CSV of the shown tab.
  QStringList csv = ExportedLines(page, Dialogs, Folder.File(QStringLiteral("items.csv")));
  ASSERT_EQ(csv.size(), 7);
  EXPECT_EQ(csv[1], QStringLiteral("1,\"山田 一郎\",\"18,001\",6"));
  page->PageMain->setCurrentWidget(page->SheetList);
  csv = ExportedLines(page, Dialogs, Folder.File(QStringLiteral("list.csv")));
  ASSERT_EQ(csv.size(), 7);
  EXPECT_TRUE(csv[0].startsWith(QStringLiteral("\"\"\"ID\"\"\",担当者名,店舗名"))) << Text(csv[0]);
}

// 指名売上 and 指名客数 count a member's own slips that named him: staff 3 served a slip naming
// 7 (8,000 of technique) and goods only naming himself; 7, named there, served nothing. The
// basis line says so, and names the return-rate month (June with 90 days: March; with 120:
// February).
TEST_F(CrewRanking, TheNominationsOfASlipNamingAnotherMember) {
  AddJune();
  TFormRankingCrew* page = Open();
  page->SetTerm(June(1), June(30));
  // The list of every figure, by StaffID: ID, 担当者名, 指名売上 (column 5), 指名客数 (8).
  QStringList named;
  for (int r = 1; r < page->GridRanking->RowCount(); ++r)
    named << QStringList{page->GridRanking->Cells(0, r), page->GridRanking->Cells(5, r), page->GridRanking->Cells(8, r)}.join(u'|');
  EXPECT_EQ(page->GridRanking->Cells(5, 0), QStringLiteral("指名売上"));
  EXPECT_EQ(page->GridRanking->Cells(8, 0), QStringLiteral("指名客数"));
  EXPECT_EQ(Lines(named), Lines({QStringLiteral("1|13,001|1"), QStringLiteral("2|0|"), QStringLiteral("3|0|1"),
                                 QStringLiteral("5|0|"), QStringLiteral("6|0|"), QStringLiteral("12|0|0")}));
  EXPECT_FALSE(page->LabelBasis->isHidden());
  const QString basis = page->LabelBasis->text();
  EXPECT_TRUE(basis.contains(QStringLiteral("このスタッフ自身を指名した伝票だけ"))) << Text(basis);
  EXPECT_TRUE(basis.contains(QStringLiteral("ほかのスタッフを指名した伝票"))) << Text(basis);
  EXPECT_TRUE(basis.contains(QStringLiteral("2024年3月"))) << Text(basis);
  EXPECT_TRUE(basis.contains(QStringLiteral("90日以内"))) << Text(basis);
  Environment->RankingCrew.DaysOfReturnRate = 120;
  page->SetTerm(June(1), June(29));
  EXPECT_TRUE(page->LabelBasis->text().contains(QStringLiteral("2024年2月"))) << Text(page->LabelBasis->text());
  EXPECT_TRUE(page->LabelBasis->text().contains(QStringLiteral("120日以内")));
}

// The settings dialog edits a copy: OK writes Fields (empty when all are checked) and
// IgnoreStaffs and regroups the table; Cancel writes nothing.
TEST_F(CrewRanking, TheSettingsDialogRoundTrip) {
  LoadSettings(QStringLiteral("[RankingCrew]\nFields=主担売上,指名客数\nIgnoreStaffs=3,abc,99,5\n"));
  AddJune();
  TFormRankingCrew* page = Open();
  page->SetTerm(June(1), June(30));
  EXPECT_EQ(page->GridByItem->ColCount(), 8);
  const auto ini = [] {
    return Environment->CreateIniFile()->ReadString(QStringLiteral("RankingCrew"), QStringLiteral("Fields"), QStringLiteral("?")) +
           u'/' +
           Environment->CreateIniFile()->ReadString(QStringLiteral("RankingCrew"), QStringLiteral("IgnoreStaffs"),
                                                    QStringLiteral("?"));
  };
  QStringList shown;
  Dialogs.Push(TDialogAnswer::FormDriven([&](QDialog& d) {
    auto& dlg = static_cast<TRankingCrewConfigDlg&>(d);
    EXPECT_EQ(dlg.HeaderText(), QStringLiteral("MVPに関する設定を行います"));
    for (int i = 0; i < dlg.CLBoxFields->count(); ++i)
      shown << dlg.CLBoxFields->item(i)->text() + (dlg.CLBoxFields->item(i)->checkState() == Qt::Checked ? "+" : "");
    for (int i = 0; i < dlg.LBoxIgnoreStaffs->count(); ++i) shown << dlg.LBoxIgnoreStaffs->item(i)->text();
    dlg.CLBoxFields->item(2)->setCheckState(Qt::Unchecked);   // 主担売上
    dlg.CLBoxFields->item(20)->setCheckState(Qt::Checked);    // リーフ戻り率
    dlg.LBoxIgnoreStaffs->setCurrentRow(0);                   // 鈴木
    dlg.ButtonDel->Click();
    dlg.ButtonAdd->Click();  // 山田
    dlg.ButtonAdd->Click();  // 高橋 again: once only
    dlg.ButtonAdd->Click();  // nobody chosen
    dlg.ButtonOK->Click();
    return dlg.ModalResult();
  }));
  for (int id : {1, 5, 0})
    Dialogs.Push(TDialogAnswer::FormDriven([id](QDialog& d) {
      auto& staff = static_cast<TStaffDlg&>(d);
      EXPECT_FALSE(staff.MultiSelect);
      staff.SelectedStaff = id ? AllStaffList->FindByID(id) : nullptr;
      return int(mrOk);
    }));
  page->ButtonReturnRateConfig->Click();
  EXPECT_EQ(Dialogs.Pending(), 0);
  ASSERT_EQ(shown.size(), 23);
  EXPECT_EQ(shown[0], QStringLiteral("店舗名"));
  EXPECT_EQ(shown[2], QStringLiteral("主担売上+"));
  EXPECT_EQ(shown[3], QStringLiteral("指名売上"));
  EXPECT_EQ(shown[6], QStringLiteral("指名客数+"));
  EXPECT_EQ(shown.mid(21), QStringList({QStringLiteral("鈴木 三郎"), QStringLiteral("高橋 五郎")})) << "unknown IDs dropped";
  EXPECT_EQ(Text(ini()), Text(QStringLiteral("指名客数,リーフ戻り率/5,1")));
  EXPECT_EQ(Environment->RankingCrew.IgnoreStaffs, QStringLiteral("5,1"));
  // Regrouped without a build: two items, 山田 and 高橋 left out.
  ASSERT_EQ(page->GridByItem->ColCount(), 8);
  EXPECT_EQ(page->GridByItem->Cells(2, 0), QStringLiteral("指名客数"));
  EXPECT_EQ(page->GridByItem->Cells(1, 1), QStringLiteral("鈴木 三郎"));
  EXPECT_EQ(page->GridByItem->RowCount(), 5);

  // Everything checked is stored empty; Cancel afterwards writes nothing. Each showing lists
  // the stored settings anew.
  Dialogs.Push(TDialogAnswer::FormDriven([](QDialog& d) {
    auto& dlg = static_cast<TRankingCrewConfigDlg&>(d);
    EXPECT_EQ(dlg.CLBoxFields->count(), 21);
    EXPECT_EQ(dlg.CLBoxFields->item(20)->checkState(), Qt::Checked);
    EXPECT_EQ(dlg.CLBoxFields->item(2)->checkState(), Qt::Unchecked);
    EXPECT_EQ(dlg.LBoxIgnoreStaffs->count(), 2);
    for (int i = 0; i < dlg.CLBoxFields->count(); ++i) dlg.CLBoxFields->item(i)->setCheckState(Qt::Checked);
    dlg.LBoxIgnoreStaffs->clear();
    dlg.ButtonOK->Click();
    return dlg.ModalResult();
  }));
  EXPECT_TRUE(GetRankingCrewConfigDlg()->Execute());
  EXPECT_EQ(Text(ini()), "/");
  Dialogs.Push(TDialogAnswer::FormDriven([](QDialog& d) {
    auto& dlg = static_cast<TRankingCrewConfigDlg&>(d);
    dlg.CLBoxFields->item(4)->setCheckState(Qt::Unchecked);
    dlg.ButtonAdd->Click();
    dlg.ButtonCancel->Click();
    return dlg.ModalResult();
  }));
  Dialogs.Push(TDialogAnswer::FormDriven([](QDialog& d) {
    static_cast<TStaffDlg&>(d).SelectedStaff = AllStaffList->FindByID(2);
    return int(mrOk);
  }));
  EXPECT_FALSE(GetRankingCrewConfigDlg()->Execute());
  EXPECT_EQ(Text(ini()), "/");
  EXPECT_EQ(Environment->RankingCrew.Fields, QString());
  EXPECT_EQ(Environment->RankingCrew.IgnoreStaffs, QString());
}

// The colours of the places on screen and on paper, the groups' backgrounds and alignments.
TEST_F(CrewRanking, PlacesAreRedBlueAndGreen) {
  TFormRankingCrew* page =
      Ranked({QStringLiteral("1|山田 一郎|90|4|1"), QStringLiteral("2|佐藤 二郎|80|3|1"), QStringLiteral("3|鈴木 三郎|70|2|1"),
              QStringLiteral("5|高橋 五郎|60|1|1")},
             QStringLiteral("店販購入率,指名客数"));
  // The colour of the text a painter draws: the strongest pure colour among its pixels.
  const auto textColour = [](const std::function<void(QPainter&)>& paint) {
    QImage image(120, 18, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
      QPainter painter(&image);
      paint(painter);
    }
    const QRgb back = image.pixel(1, 1);
    QString found = QStringLiteral("black");
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) {
        const QRgb p = image.pixel(x, y);
        if (p == back) continue;
        if (qRed(p) > 160 && qGreen(p) < 90 && qBlue(p) < 90) return QStringLiteral("red");
        if (qBlue(p) > 160 && qRed(p) < 90 && qGreen(p) < 90) return QStringLiteral("blue");
        if (qGreen(p) > 90 && qRed(p) < 60 && qBlue(p) < 60) return QStringLiteral("green");
      }
    return found;
  };
  QStringList screen;
  for (TStringGrid* grid : {page->GridByItem, page->GridMVP})
    for (int r = 1; r < grid->RowCount(); ++r)
      screen << textColour([&](QPainter& p) { grid->OnDrawCell(grid, p, 1, r, QRect(0, 0, 120, 18), TGridDrawState{}); });
  EXPECT_EQ(screen.join(u' '), QStringLiteral("red blue green black red blue green black"));
  // The second group follows its own places; the heading row is black.
  EXPECT_EQ(textColour([&](QPainter& p) { page->GridByItem->OnDrawCell(page->GridByItem, p, 6, 2, QRect(0, 0, 120, 18), 0); }),
            QStringLiteral("blue"));
  EXPECT_EQ(PaintedCell(page->GridByItem, 0, 0), QStringLiteral("FFB9B9 C"));
  EXPECT_EQ(PaintedCell(page->GridByItem, 4, 0), QStringLiteral("80F5F9 C"));
  EXPECT_EQ(PaintedCell(page->GridByItem, 0, 1), QStringLiteral("FFD0D0 R"));
  EXPECT_EQ(PaintedCell(page->GridByItem, 4, 1), QStringLiteral("A5FFFF R"));
  EXPECT_EQ(PaintedCell(page->GridByItem, 1, 1), QStringLiteral("FFFFFF L"));
  EXPECT_EQ(PaintedCell(page->GridByItem, 2, 1), QStringLiteral("FFFFFF R"));
  EXPECT_EQ(PaintedCell(page->GridMVP, 0, 1), QStringLiteral("A5FFFF R"));
  EXPECT_EQ(PaintedCell(page->GridMVP, 1, 1), QStringLiteral("FFFFFF L"));
  // Cells with black text draw as the sheets' plain cells do (not bold; their own texts).
  const auto plain = [](const QString& text, TColor background, int alignment) {
    QImage image(120, 18, QImage::Format_RGB32);
    image.fill(Qt::black);
    QPainter painter(&image);
    DrawSheetCell(painter, QRect(0, 0, 120, 18), text, background, alignment);
    return image;
  };
  const auto drawn = [](TStringGrid* grid, int col, int row) {
    QImage image(120, 18, QImage::Format_RGB32);
    image.fill(Qt::black);
    QPainter painter(&image);
    grid->OnDrawCell(grid, painter, col, row, QRect(0, 0, 120, 18), TGridDrawState{});
    return image;
  };
  EXPECT_TRUE(drawn(page->GridRanking, 0, 0) == plain(QStringLiteral("ID"), 0xFFB9B9, 1));
  EXPECT_TRUE(drawn(page->GridRanking, 1, 1) == plain(QStringLiteral("山田 一郎"), 0x3EBBFF, 0)) << "current row";
  EXPECT_TRUE(drawn(page->GridMVP, 0, 0) == plain(QStringLiteral("ランキング"), 0xFFB9B9, 1));
  EXPECT_TRUE(drawn(page->GridMVP, 0, 4) == plain(QStringLiteral("4  位 "), 0xA5FFFF, 2));
  EXPECT_TRUE(drawn(page->GridMVP, 1, 4) == plain(QStringLiteral("高橋 五郎"), clWhite, 0));
  EXPECT_TRUE(drawn(page->GridMVP, 2, 4) == plain(QStringLiteral("2"), clWhite, 2));
  EXPECT_TRUE(drawn(page->GridByItem, 1, 0) == plain(QStringLiteral("氏名"), 0xFFB9B9, 1));
  EXPECT_FALSE(drawn(page->GridByItem, 2, 0) == plain(QStringLiteral("店販購入率"), 0xFFB9B9, 1)) << "bold";
  page->GridRanking->SetRow(2);
  EXPECT_TRUE(drawn(page->GridRanking, 1, 1) == plain(QStringLiteral("山田 一郎"), 0xFFD0D0, 0));
  EXPECT_EQ(PaintedCell(page->GridRanking, 1, 1), QStringLiteral("FFD0D0 L"));
  EXPECT_EQ(PaintedCell(page->GridRanking, 4, 1), QStringLiteral("FFFFFF R"));
  EXPECT_EQ(PaintedCell(page->GridRanking, 4, 2), QStringLiteral("3EBBFF R"));

  // On paper: the pen of each place, the background and alignment of each cell.
  std::array<std::unique_ptr<TStringGrid>, 3> grids = page->SplitItemGrid();
  QImage image(10, 10, QImage::Format_RGB32);
  QPainter painter(&image);
  const auto printed = [&](TStringGrid* grid, int col, int row) {
    TCellParam param;
    param.Text = grid->Cells(col, row);
    page->PrintCellParam(grid, painter, col, row, param);
    return QStringLiteral("%1 %2 %3 %4%5")
        .arg(param.Text)
        .arg(QString::number(param.Color, 16).toUpper(), QString::number(param.HorzAlign))
        .arg(QString::number(painter.pen().color().rgb() & 0xFFFFFF, 16).toUpper(), param.Font.bold() ? " bold" : "");
  };
  EXPECT_EQ(printed(grids[0].get(), 2, 0), QStringLiteral("店販購入率 FFB9B9 1 0 bold"));
  EXPECT_EQ(printed(grids[0].get(), 0, 1), QStringLiteral("1 FFFFFF 2 FF0000"));
  EXPECT_EQ(printed(grids[1].get(), 1, 2), QStringLiteral("佐藤 二郎 FFFFFF 0 FF"));
  EXPECT_EQ(printed(grids[1].get(), 3, 0), QStringLiteral("P FFB9B9 1 0")) << "the grid's first group";
  EXPECT_EQ(printed(page->GridMVP, 0, 1), QStringLiteral("MVP FFFFFF 2 FF0000"));
  EXPECT_EQ(printed(page->GridMVP, 0, 3), QStringLiteral("3位 FFFFFF 2 8000"));
  EXPECT_EQ(printed(page->GridMVP, 2, 0), QStringLiteral("ポイント数 80F5F9 1 0 bold"));
}

// The printout's three grids take the groups in order: ceil(groups / 3) each for the first
// two, the rest for the third.
TEST_F(CrewRanking, TheItemGroupsSplitIntoThreeGrids) {
  TFormRankingCrew* page = Open();
  struct TCase {
    int Groups;
    std::array<int, 3> Columns;
  };
  for (const TCase& c : {TCase{0, {1, 1, 1}}, TCase{1, {4, 4, 1}}, TCase{2, {4, 4, 1}}, TCase{3, {4, 4, 4}},
                         TCase{4, {8, 8, 1}}, TCase{7, {12, 12, 4}}, TCase{19, {28, 28, 20}}}) {
    SCOPED_TRACE(c.Groups);
    TStringGrid* g = page->GridByItem;
    g->SetColCount(std::max(1, c.Groups * 4));
    g->SetRowCount(3);
    for (int col = 0; col < g->ColCount(); ++col)
      for (int r = 0; r < 3; ++r) g->SetCells(col, r, c.Groups ? QStringLiteral("%1:%2").arg(col / 4).arg(r) : QString());
    for (int col = 0; col < g->ColCount(); ++col) g->SetColWidths(col, col % 4 == 1 ? 80 : 30);
    const std::array<std::unique_ptr<TStringGrid>, 3> grids = page->SplitItemGrid();
    int group = 0;
    for (int i = 0; i < 3; ++i) {
      SCOPED_TRACE(i);
      TStringGrid* part = grids[static_cast<size_t>(i)].get();
      EXPECT_EQ(part->ColCount(), c.Columns[static_cast<size_t>(i)]);
      EXPECT_EQ(part->RowCount(), 3);
      if (part->ColCount() < 4) {
        EXPECT_EQ(part->Cols(0).join(u'|'), QStringLiteral("||")) << "no data";
        EXPECT_EQ(part->ColWidths(0), 0);
        continue;
      }
      for (int col = 0; col < part->ColCount(); col += 4, ++group) {
        // Columns past the last group stay empty.
        EXPECT_EQ(part->Cells(col + 3, 2), group < c.Groups ? QStringLiteral("%1:2").arg(group) : QString()) << col;
        EXPECT_EQ(part->ColWidths(col + 1), 80) << "the screen's widths";
        EXPECT_EQ(part->ColWidths(col + 3), group < c.Groups ? 30 : 28);
      }
    }
    EXPECT_GE(group, c.Groups);
  }
}

// Printed to PDF: the three grids' groups and the overall ranking with its caption right of
// them; places 1 to 3 in red, blue and green.
TEST_F(CrewRanking, ThePrintedPage) {
  ASSERT_TRUE(HasProgram(QStringLiteral("pdftotext")));
  TFormRankingCrew* page =
      Ranked({QStringLiteral("1|山田 一郎|90|4|300"), QStringLiteral("2|佐藤 二郎|80|3|200"),
              QStringLiteral("3|鈴木 三郎|70|2|100"), QStringLiteral("5|高橋 五郎|60|1|0")},
             QStringLiteral("主担売上,店販購入率,指名客数"));
  const TPrintedSheet sheet = PrintSheet(page, Dialogs, Folder.File(QStringLiteral("mvp.pdf")),
                                         {0x0000FF, 0xFF0000, 0x008000, 0xFFB9B9, 0x80F5F9});
  for (const char* text : {"主担売上", "店販購入率", "指名客数", "総合ランキング", "MVP", "準MVP", "3位", "4位", "高橋 五郎"})
    EXPECT_TRUE(sheet.Text.contains(QString::fromUtf8(text))) << text << '\n' << Text(sheet.Text);
  // The groups stand one below the other, the ranking after them.
  EXPECT_LT(sheet.Text.indexOf(QStringLiteral("主担売上")), sheet.Text.indexOf(QStringLiteral("店販購入率")));
  EXPECT_LT(sheet.Text.indexOf(QStringLiteral("店販購入率")), sheet.Text.indexOf(QStringLiteral("指名客数")));
  // The item groups' headings (FFB9B9) stand left, the overall ranking's (80F5F9) right of
  // them in the room up to the page's right edge, so wider than one group. Only filled runs
  // count (antialiased text can hit a heading colour).
  const QImage image(Folder.File(QStringLiteral("mvp.pdf-page.png")));
  ASSERT_FALSE(image.isNull());
  const auto extent = [](const QImage& image, QRgb colour, int from) {
    int left = image.width(), right = -1;
    for (int y = 0; y < image.height(); ++y)
      for (int x = from; x + 3 < image.width(); ++x) {
        bool run = true;
        for (int i = 0; i < 4 && run; ++i) run = (image.pixel(x + i, y) & 0xFFFFFF) == colour;
        if (run) left = std::min(left, x), right = std::max(right, x + 3);
      }
    return std::make_pair(left, right);
  };
  const auto items = extent(image, ToQColor(0xFFB9B9).rgb() & 0xFFFFFF, 0);
  const auto mvp = extent(image, ToQColor(0x80F5F9).rgb() & 0xFFFFFF, 0);
  ASSERT_GE(items.second, 0);
  ASSERT_GE(mvp.second, 0);
  EXPECT_GT(mvp.first, items.second);
  EXPECT_GT(mvp.second - mvp.first, items.second - items.first);
  EXPECT_GT(mvp.second, image.width() * 9 / 10) << mvp.second << " of " << image.width();

  // Grids wider than the paper: the page is as wide as they are and 1.4 first groups more, so
  // the room for the overall ranking is 1.4 groups less 104 (of seven groups in a row here).
  page = Ranked({QStringLiteral("1|山田 一郎|90|4|300"), QStringLiteral("2|佐藤 二郎|80|3|200")});
  ASSERT_EQ(page->GridByItem->ColCount(), 19 * 4);
  PrintSheet(page, Dialogs, Folder.File(QStringLiteral("wide.pdf")), {});
  RunProgram(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("200"),
                                           QStringLiteral("-singlefile"), Folder.File(QStringLiteral("wide.pdf")),
                                           Folder.File(QStringLiteral("wide200"))});
  const QImage wide(Folder.File(QStringLiteral("wide200.png")));
  ASSERT_FALSE(wide.isNull());
  const auto wideItems = extent(wide, ToQColor(0xFFB9B9).rgb() & 0xFFFFFF, 0);
  const auto wideMvp = extent(wide, ToQColor(0x80F5F9).rgb() & 0xFFFFFF, wideItems.second + 1);
  ASSERT_GE(wideMvp.second, 0);
  int firstGroup = 0, gridWidth = 0;
  for (int c = 0; c < 4; ++c) firstGroup += page->GridByItem->ColWidths(c);
  for (int c = 0; c < 7 * 4; ++c) gridWidth += page->GridByItem->ColWidths(c) + 1;
  const double share = double(wideMvp.second - wideMvp.first) / (wideItems.second - wideItems.first);
  const double expected = (std::lround(1.4 * firstGroup) - 104.0) / gridWidth;
  EXPECT_NEAR(share, expected, expected * 0.06) << firstGroup << ' ' << gridWidth;

  // Nothing rankable: the overall ranking stands with its headings only.
  page = Ranked({QStringLiteral("1|山田 一郎|90|4|300")}, QStringLiteral("店舗名"));
  const TPrintedSheet empty = PrintSheet(page, Dialogs, Folder.File(QStringLiteral("none.pdf")), {0xFFB9B9});
  EXPECT_TRUE(empty.Text.contains(QStringLiteral("総合ランキング"))) << Text(empty.Text);
  EXPECT_FALSE(empty.Text.contains(QStringLiteral("山田"))) << Text(empty.Text);
  EXPECT_EQ(empty.Pixels.at(0xFFB9B9), 0);
}

}  // namespace
}  // namespace vesmar::test
