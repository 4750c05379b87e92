// The chain card layouts, their point rules and the Carnow stamps.
#include "cards/layouts/CardLayouts.h"
#include "cards/serial/CarnowCardPrint.h"

#include "core/model/CustomerClasses.h"
#include "core/model/MenuClasses.h"
#include "core/model/ShopClasses.h"
#include "core/model/VesmarSlipClasses.h"
#include "platform/rtl/Cp932.h"
#include "platform/rtl/Formats.h"
#include "platform/rtl/TextLiterals.h"
#include "support/Installation.h"

#include <functional>
#include <typeinfo>
#include <utility>

namespace vesmar::test {
namespace {

// Builds card data objects of each chain from one fixed installation and slip, then compares the
// lines they print and the points they work out with literal values. SetUp writes a settings file,
// loads it into the global environment and makes a slip with two visit types, of which the first
// is enabled and has staff. The tests change that slip, the staff and the global settings in place
// and print again, so the order of statements inside a test matters. TearDown puts the globals
// back, and every test starts from a new fixture.
class CardLayoutsFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    // The four Morvent entries are days=text pairs that cover a normal entry, zero days, a missing
    // text and a text with blanks around it. PrintShopID=1 with PrintCompanyID=0 is what gives the
    // "007-" in front of the customer numbers expected below.
    WriteInstallation(Folder.Path(), U("[General]\nCompanyID=1\nShopID=7\n"
                                       "[CardSystem]\nPrintCompanyID=0\nPrintShopID=1\nPrintNextDate=1\n"
                                       "[CardForMorvent]\n30=割引\n0=無料\n45=\n10= ドリンク \n"));
    // Loading has to follow the writing of the file. The print width is set after it, so 26 bytes
    // is the value in force, and the centring, rules and cuts expected below are all worked out
    // from that number.
    LoadInstallationSettings(Folder.Path());
    CardDataSettings().PrintWidth = 26;
    Cut = TVisitType::NewWithID(1, U("カット"));
    Color = TVisitType::NewWithID(2, U("カラー"));
    Staff = TStaff::NewWithID(3, QString());
    Staff->FamilyName = U("山田");
    Staff->FirstName = U("花子");
    Slip = TVesmarSlip::New();
    // The list is emptied first so that index 0 is surely the cut and index 1 the colour; the
    // tests address them by these positions.
    Slip->VisitTypes()->Clear();
    for (TVisitType* master : {Cut.get(), Color.get()})
      Slip->VisitTypes()->Add(TVesmarSlipVisitType::NewFrom(master).release());
    Slip->VisitTypes()->GetItem(0)->SetEnabled(true);
    Slip->VisitTypes()->GetItem(0)->SetStaff(Staff.get());
    Slip->Date = EncodeDate(2024, 1, 10);
  }
  // CardDataSettings() outlives the fixture, so it is reset here. Otherwise the width, or the
  // round type set by the Vandry test, would carry over into the next test.
  void TearDown() override {
    Slip->VisitTypes()->Clear();
    FinalizeEnvironments();
    CardDataSettings() = TCardDataSettings();
  }
  // Splits printed text at CRLF and drops the one empty piece after the final line end, so
  // "a\r\nb\r\n" gives two lines. Only that last piece goes: an empty line inside the text stays,
  // which the Fenwin case without staff needs.
  static QStringList Lines(const QString& text) {
    QStringList lines = text.split(F("\r\n"));
    if (!lines.isEmpty() && lines.back().isEmpty()) lines.removeLast();
    return lines;
  }
  // Assigns the slip straight to the field and does not go through SetSlip, so nothing is worked
  // out from it here. Tests set sales and points themselves and call the Calc methods when they
  // want them. The card does not own the slip, which stays with the fixture.
  template <class T>
  std::unique_ptr<T> CardFor(bool withSlip) {
    auto card = NewCardData<T>();
    card->CustomerID = 123;
    card->CustomerName = U("鈴木 一郎");
    card->VisitDate = EncodeDate(2024, 1, 10);
    if (withSlip) card->Slip = Slip.get();
    return card;
  }

  // Members are destroyed in reverse order, so the slip goes before the staff and visit types it
  // was built from. The slip refers to Staff itself: a family name changed later shows up in the
  // next print. Keep Slip last.
  TempFolder Folder;
  std::unique_ptr<TVisitType> Cut, Color;
  std::unique_ptr<TStaff> Staff;
  std::unique_ptr<TVesmarSlip> Slip;
};

// Types 3 and 8 give the same class on both panels. Elsewhere at least one side falls back, to
// plain TVesmarCardData on the serial panel or to Lisbane on the vendor panel. Type 11 has no
// layout of its own and gets both fallbacks.
TEST_F(CardLayoutsFixture, ChoiceByCardDataType) {
  struct Row {
    int Type;
    // type_info cannot be copied, so the rows hold references; the objects behind typeid live
    // until the program ends.
    const std::type_info& Serial;
    const std::type_info& Vendor;
  } rows[] = {
      {0, typeid(TVesmarCardData), typeid(TCardDataForLisbane)},
      {1, typeid(TCardDataForTulu), typeid(TCardDataForLisbane)},
      {2, typeid(TCardDataForFenwin), typeid(TCardDataForLisbane)},
      {3, typeid(TCardDataForLisbane), typeid(TCardDataForLisbane)},
      {4, typeid(TVesmarCardData), typeid(TCardDataForVandry)},
      {5, typeid(TCardDataForBrix), typeid(TCardDataForLisbane)},
      {6, typeid(TVesmarCardData), typeid(TCardDataForMorvent)},
      {7, typeid(TCardDataForOstrel), typeid(TCardDataForLisbane)},
      {8, typeid(TCardDataForTalqo), typeid(TCardDataForTalqo)},
      {9, typeid(TVesmarCardData), typeid(TCardDataForDunio)},
      {10, typeid(TVesmarCardData), typeid(TCardDataForUlmo)},
      {11, typeid(TVesmarCardData), typeid(TCardDataForLisbane)},
  };
  for (const Row& row : rows) {
    auto serial = CreateSerialPanelCardData(row.Type);
    auto vendor = CreateVendorPanelCardData(row.Type);
    // typeid of the dereferenced pointer gives the class actually created, and the comparison is
    // exact: a class derived from the expected one would fail.
    EXPECT_EQ(typeid(*serial), row.Serial) << row.Type;
    EXPECT_EQ(typeid(*vendor), row.Vendor) << row.Type;
    EXPECT_EQ(serial->ShopID, 7) << "Clear ran";
  }
}

TEST_F(CardLayoutsFixture, LisbaneLinesAndTheStaffCut) {
  auto card = CardFor<TCardDataForLisbane>(true);
  card->CurrentPoint = 100;
  card->UsePoint = 10;
  card->AddPoint = 25;
  card->TotalPoint = 115;
  card->Messages()->Add(U("またのご来店をお待ちしております。"));  // 34 bytes
  Slip->VisitTypes()->GetItem(0)->NextDate = EncodeDate(2024, 2, 10);
  const QStringList lines = Lines(card->BuildPrintLines());
  const QStringList want = {
      U("ID:007-000123"),
      QString(7, u' ') + U("鈴木 一郎 様"),
      U("来店日:2024/1/10"),
      U("担当者:山田"),
      QString(26, u'-'),
      U("前回ポイント: 100P"),
      U("使用ポイント:  10P"),
      U("追加ポイント:  25P"),
      QString(26, u'-'),
      U("現在ポイント: 115P"),
      QString(26, u'-'),
      U("次回: 2024/2/10"),
      U("またのご来店をお待ちしてお"),
  };
  EXPECT_EQ(lines, want);

  // The next visit prints also on the slip's own day; a date of 20 or below is no date.
  Slip->VisitTypes()->GetItem(0)->NextDate = Slip->Date;
  EXPECT_EQ(Lines(card->BuildPrintLines()).at(11), U("次回: 2024/1/10"));
  Slip->VisitTypes()->GetItem(0)->NextDate = 20.0;
  EXPECT_EQ(Lines(card->BuildPrintLines()).at(11), U("またのご来店をお待ちしてお"));

  // A twelve-character family name is cut to (26 - 7) div 2 = 9 characters.
  Staff->FamilyName = U("一二三四五六七八九十百千");
  EXPECT_EQ(Lines(card->BuildPrintLines()).at(3), U("担当者:一二三四五六七八九"));
  // A disabled first visit type prints a blank name.
  Slip->VisitTypes()->GetItem(0)->SetEnabled(false);
  EXPECT_EQ(Lines(card->BuildPrintLines()).at(3), U("担当者: "));
}

// The other chains' card faces, line by line, for one card: customer 123 of shop 7 with
// 100 points before, 10 used, 25 added, 115 now; the cut served by 山田 花子 (the colour off),
// next visit 2024/2/10, one message of 34 bytes, one extra line and one history line.
TEST_F(CardLayoutsFixture, LinesOfEachChain) {
  const QString rule(26, u'-');
  const QString message = U("またのご来店をお待ちしております。");
  const QString cutMessage = U("またのご来店をお待ちしてお");
  Slip->VisitTypes()->GetItem(0)->NextDate = EncodeDate(2024, 2, 10);
  // Gives every chain the same data, though not every chain prints all of it: the extra line
  // appears only for Tulu and Brix. Messages and extra lines are appended, so fill must run once
  // for each new card.
  auto fill = [&](TVesmarCardData& card) {
    card.CustomerID = 123;
    card.CustomerName = U("鈴木 一郎");
    card.VisitDate = EncodeDate(2024, 1, 10);
    card.Slip = Slip.get();
    card.CurrentPoint = 100;
    card.UsePoint = 10;
    card.AddPoint = 25;
    card.TotalPoint = 115;
    card.Messages()->Add(message);
    card.ExtraLines()->Add(U("特典あり"));
  };
  struct Row {
    const char* Name;
    std::function<std::unique_ptr<TVesmarCardData>()> Make;
    std::function<void()> Settings;
    QStringList Want;
  };
  const QString centred = QString(7, u' ') + U("鈴木 一郎 様");
  // The rows share one slip and one environment. Fenwin prints the message whole while the others
  // that print it cut it to 13 characters. Brix centres "123:鈴木 一郎 様", 16 bytes, with (26 - 16) /
  // 2 = 5 spaces. Unlike Lisbane, Ulmo leaves out a next visit that falls on the slip's own day.
  const Row rows[] = {
      {"Fenwin", [] { return std::unique_ptr<TVesmarCardData>(NewCardData<TCardDataForFenwin>()); }, {},
       {U("ID:   123 鈴木 一郎 様"), U("カット担当者"), U("  山田 花子（24/01/10）"), rule, U("[　]カラー"), F(" "),
        U("現在ﾎﾟｲﾝﾄ:   115ﾎﾟｲﾝﾄ"), rule, message}},
      {"Vandry", [] { return std::unique_ptr<TVesmarCardData>(NewCardData<TCardDataForVandry>()); }, {},
       {U("ID:007-000123"), centred, U("来店日:2024/1/10"), U("今回担当:山田"), rule, U("1/5 カット"), rule,
        U("現在ポイント: 115P"), rule, cutMessage}},
      {"Talqo", [] { return std::unique_ptr<TVesmarCardData>(NewCardData<TCardDataForTalqo>()); }, {},
       {U("ID:007-000123"), U("鈴木 一郎 様"), rule, U("来店日:2024年1月10日"), U("担当者:山田 花子"), rule,
        U("追加ポイント:  25P"), U("現在ポイント: 115P"), rule, cutMessage}},
      {"Talqo without the shop", [] { return std::unique_ptr<TVesmarCardData>(NewCardData<TCardDataForTalqo>()); },
       [] { Environment->CardSystem.PrintShopID = false; },
       {U("ID:000123"), U("鈴木 一郎 様"), rule, U("来店日:2024年1月10日"), U("担当者:山田 花子"), rule,
        U("追加ポイント:  25P"), U("現在ポイント: 115P"), rule, cutMessage}},
      {"Dunio", [] { return std::unique_ptr<TVesmarCardData>(NewCardData<TCardDataForDunio>()); }, {},
       {U("ID:007-000123"), centred, U("来店日:2024/1/10"), U("担当者:山田"), U("合計ポイント:115P"),
        U("次回: 2024/2/10"), cutMessage}},
      {"Dunio with the point detail", [] { return std::unique_ptr<TVesmarCardData>(NewCardData<TCardDataForDunio>()); },
       [] { Environment->CardSystem.PrintPointDetail = true; },
       {U("ID:007-000123"), centred, U("来店日:2024/1/10"), U("担当者:山田"), U("前回ポイント:100P"),
        U("使用ポイント: 10P"), U("追加ポイント: 25P"), U("合計ポイント:115P"), U("次回: 2024/2/10"), cutMessage}},
      {"Ulmo with one visit type", [] { return std::unique_ptr<TVesmarCardData>(NewCardData<TCardDataForUlmo>()); },
       {},
       {U("ID:007-000123"), centred, U("来店日:2024/1/10"), U("担当者:山田"), rule, U("前回ポイント: 100P"),
        U("使用ポイント:  10P"), U("追加ポイント:  25P"), rule, U("現在ポイント: 115P"), rule,
        U("次回: 2024/2/10"), cutMessage}},
      {"Ulmo with two visit types", [] { return std::unique_ptr<TVesmarCardData>(NewCardData<TCardDataForUlmo>()); },
       [this] {
         // With a second visit type enabled, Ulmo replaces the single staff line by one
         // "name(visit type)" line for each, and the rule that followed the staff line is gone.
         Slip->VisitTypes()->GetItem(1)->SetEnabled(true);
         Slip->VisitTypes()->GetItem(1)->SetStaff(Staff.get());
       },
       {U("ID:007-000123"), centred, U("来店日:2024/1/10"), U("山田(カット)"), U("山田(カラー)"),
        U("前回ポイント: 100P"), U("使用ポイント:  10P"), U("追加ポイント:  25P"), rule, U("現在ポイント: 115P"), rule,
        U("次回: 2024/2/10"), cutMessage}},
      {"Ulmo prints no next visit on the slip's own day",
       [] { return std::unique_ptr<TVesmarCardData>(NewCardData<TCardDataForUlmo>()); },
       [this] { Slip->VisitTypes()->GetItem(0)->NextDate = Slip->Date; },
       {U("ID:007-000123"), centred, U("来店日:2024/1/10"), U("担当者:山田"), rule, U("前回ポイント: 100P"),
        U("使用ポイント:  10P"), U("追加ポイント:  25P"), rule, U("現在ポイント: 115P"), rule, cutMessage}},
      {"Tulu", [] { return std::unique_ptr<TVesmarCardData>(NewCardData<TCardDataForTulu>()); }, {},
       {U("ID:   123 鈴木 一郎 様"), U(" 特典あり"), rule, U("現在ﾎﾟｲﾝﾄ:   115ﾎﾟｲﾝﾄ"), rule}},
      {"Tulu with the date", [] { return std::unique_ptr<TVesmarCardData>(NewCardData<TCardDataForTulu>()); },
       [] { Environment->CardSystem.PrintDate = true; },
       {U("ID:   123 鈴木 一郎 様"), U("来店日:2024/1/10"), U(" 特典あり"), rule, U("現在ﾎﾟｲﾝﾄ:   115ﾎﾟｲﾝﾄ"), rule}},
      {"Brix", [] { return std::unique_ptr<TVesmarCardData>(NewCardData<TCardDataForBrix>()); }, {},
       {QString(5, u' ') + U("123:鈴木 一郎 様"), U("顧客ID:123"), U("来店日:2024/1/10"), U("特典あり"), rule,
        U("前回ﾎﾟｲﾝﾄ: 100ﾎﾟｲﾝﾄ"), U("使用ﾎﾟｲﾝﾄ:  10ﾎﾟｲﾝﾄ"), U("追加ﾎﾟｲﾝﾄ:  25ﾎﾟｲﾝﾄ"), rule,
        U("現在ﾎﾟｲﾝﾄ: 115ﾎﾟｲﾝﾄ"), rule, cutMessage}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Name);
    // The whole card system section is copied before a row changes it and put back after the
    // checks, so a switch such as PrintPointDetail holds for one row only. The settings run before
    // Make, so they are already in force when the card is created.
    const TCardSystemEnv saved = Environment->CardSystem;
    if (row.Settings) row.Settings();
    auto card = row.Make();
    fill(*card);
    // Only Vandry has history lines; for other cards the cast gives null and the step is skipped.
    if (auto* vandry = dynamic_cast<TCardDataForVandry*>(card.get())) vandry->HistoryLines()->Add(U("1/5 カット"));
    EXPECT_EQ(Lines(card->BuildPrintLines()), row.Want);
    // A second print must give the same lines, so BuildPrintLines may not add to the card's own
    // lists or use them up.
    EXPECT_EQ(Lines(card->BuildPrintLines()), row.Want) << "printed again";
    Environment->CardSystem = saved;
    // Undoes what a row may have done to the slip. The next row again expects the visit on
    // 2024/2/10 and the colour off and without staff.
    Slip->VisitTypes()->GetItem(0)->NextDate = EncodeDate(2024, 2, 10);
    Slip->VisitTypes()->GetItem(1)->SetEnabled(false);
    Slip->VisitTypes()->GetItem(1)->SetStaff(nullptr);
  }

  // Long staff names: Talqo cuts the full name to (26 - 7) div 2 characters after "担当者:",
  // Ulmo a line longer than 26 bytes to 13 characters.
  Staff->FamilyName = U("一二三四五六七八九十百千");
  auto talqo = NewCardData<TCardDataForTalqo>();
  fill(*talqo);
  EXPECT_EQ(Lines(talqo->BuildPrintLines()).at(4), U("担当者:一二三四五六七八九"));
  Slip->VisitTypes()->GetItem(1)->SetEnabled(true);
  Slip->VisitTypes()->GetItem(1)->SetStaff(Staff.get());
  auto ulmo = NewCardData<TCardDataForUlmo>();
  fill(*ulmo);
  // The uncut line is 12 name characters plus "(カット)", 24 + 8 = 32 bytes, which is over 26. The
  // cut counts characters, not bytes: 13 of them leave the name and the opening bracket.
  EXPECT_EQ(Lines(ulmo->BuildPrintLines()).at(3), U("一二三四五六七八九十百千("));
  Slip->VisitTypes()->GetItem(1)->SetEnabled(false);
  Slip->VisitTypes()->GetItem(1)->SetStaff(nullptr);
  Staff->FamilyName = U("山田");

  // Fenwin without staff on the first visit type: an empty line under its caption.
  Slip->VisitTypes()->GetItem(0)->SetStaff(nullptr);
  auto fenwin = NewCardData<TCardDataForFenwin>();
  fill(*fenwin);
  EXPECT_EQ(Lines(fenwin->BuildPrintLines()).mid(1, 2), QStringList({U("カット担当者"), QString()}));
}

// Vandry: one point per PerSales yen of the slip's sales, rounded by the round type;
// without a step no points.
TEST_F(CardLayoutsFixture, VandryPointsPerStepByTheRoundType) {
  struct Row {
    const char* Name;
    int Sales, PerSales;
    uint8_t Round;
    int Want;
  } rows[] = {
      {"truncated", 1290, 100, 0, 12},   {"ceiling", 1210, 100, 1, 13},      {"half to even, down", 1250, 100, 2, 12},
      {"half to even, up", 1350, 100, 2, 14}, {"nearest", 1260, 100, 2, 13}, {"no step", 1250, 0, 0, 0},
  };
  for (const Row& row : rows) {
    auto card = CardFor<TCardDataForVandry>(false);
    CardDataSettings().PointRoundType = row.Round;
    card->Sales = row.Sales;
    card->PerSales = row.PerSales;
    // A leftover value that CalcAddPoint has to overwrite; the row without a step would otherwise
    // pass without anything being written.
    card->AddPoint = 99;
    card->CalcAddPoint();
    EXPECT_EQ(card->AddPoint, row.Want) << row.Name;
  }
}

// Tulu: the technique sales of the visit types listed for points, enabled or not; without a
// list the slip's technique sales. A cut of 5,000 yen and a colour of 6,000 (the colour off).
TEST_F(CardLayoutsFixture, TuluSalesOfTheVisitTypesForPoint) {
  auto cutCategory = TVesmarCategory::NewWithVisitType(Cut.get());
  auto colorCategory = TVesmarCategory::NewWithVisitType(Color.get());
  // Each menu is destroyed at the end of its pass, so the slip's line must keep the price without
  // it. The two categories live until the end of the test.
  for (auto [category, price] : {std::pair{cutCategory.get(), 5000}, std::pair{colorCategory.get(), 6000}}) {
    auto menu = TVesmarMenuItem::NewWithKind(0);
    menu->Price = price;
    menu->SetCategory(category);
    Slip->Techs()->AddMenu(menu.get());
  }
  struct Row {
    const char* List;
    // Blanks around a number are ignored, and so are parts that are no number or match no visit
    // type: "2,x,9" counts the colour alone. A list that matches nothing, such as "9", gives 0 and
    // does not fall back to the total.
    int Want;
  } rows[] = {{"", 11000}, {"1", 5000}, {" 2 ", 6000}, {"1,2", 11000}, {"2,x,9", 6000}, {"9", 0}};
  for (const Row& row : rows) {
    Environment->CardSystem.VisitTypeForPoint = F(row.List);
    auto card = CardFor<TCardDataForTulu>(true);
    EXPECT_EQ(card->GetSalesAmount(), Currency(row.Want)) << row.List;
  }
  // Through SetSlip: the sales of the listed visit types and their points, Sales x Rate with
  // halves to even (5,000 x 1/16 = 312.5 gives 312), the slip's number and day. A card
  // without slip has no sales.
  Environment->CardSystem.VisitTypeForPoint = F("1");
  auto card = NewCardData<TCardDataForTulu>();
  // The rate has to be set before SetSlip, because SetSlip works out the points at once. 1/16 is
  // exact in binary, so 312.5 is a true tie and really tests the rounding.
  card->Rate = 0.0625f;
  Slip->SetID(77);
  card->SetSlip(Slip.get());
  EXPECT_EQ(card->Sales, Currency(5000));
  EXPECT_EQ(card->AddPoint, 312);
  EXPECT_EQ(card->SlipID, 77);
  EXPECT_DOUBLE_EQ(card->VisitDate, Slip->Date);
  card->SetSlip(nullptr);
  EXPECT_EQ(card->GetSalesAmount(), Currency(0));
  // The tech lines were made from menus that use the local categories, so they are cleared while
  // those categories still exist; the slip itself outlives this test body.
  Slip->Techs()->Clear();
}

// Of the four configured entries two give a line; the one with 0 days and the one without text are
// dropped. Days count from 10 January: 30 days on is 9 February, 10 days on is 20 January. The
// entries keep the order of the file, and the text is trimmed.
TEST_F(CardLayoutsFixture, MorventBenefitsFromTheSettings) {
  auto card = CardFor<TCardDataForMorvent>(true);
  card->AddPoint = 40;
  card->CalcAddPoint();
  EXPECT_EQ(card->AddPoint, 40) << "no point arithmetic";
  ASSERT_EQ(card->BenefitLines()->Count(), 2);
  EXPECT_EQ(card->BenefitLines()->Strings(0), U("2月9日まで割引"));
  EXPECT_EQ(card->BenefitLines()->Strings(1), U("1月20日までドリンク"));
  TStringList none;
  // A date of 0 stands for no date and gives no lines, although the settings hold entries.
  TCardDataForMorvent::BuildBenefitLines(&none, 0);
  EXPECT_EQ(none.Count(), 0);
  const QStringList lines = Lines(card->BuildPrintLines());
  // The benefits take the place right after the four head lines, between two rules.
  EXPECT_EQ(lines.mid(4, 4), QStringList({QString(26, u'-'), U("2月9日まで割引"), U("1月20日までドリンク"), QString(26, u'-')}));
}

TEST_F(CardLayoutsFixture, QuillonCoursesPairAndReservationBonus) {
  auto quillon = CardFor<TCardDataForQuillon>(false);
  // Sales must be in place before SetCardType, which works out the points itself: 10,000 / 50 =
  // 200 for type 2. Type 0 earns double that, 400, and triple, 600, for a pair.
  quillon->Sales = 10000;
  quillon->SetCardType(2);
  EXPECT_EQ(quillon->AddPoint, 200);  // one point per 50 yen
  auto due = CardFor<TCardDataForQuillon>(false);
  due->Sales = 10000;
  due->IsPair = true;
  due->SetCardType(0);
  EXPECT_EQ(due->AddPoint, 3 * quillon->AddPoint);
  // IsPair is a plain field, so changing it has no effect on the points until CalcAddPoint runs
  // again.
  due->IsPair = false;
  due->CalcAddPoint();
  EXPECT_EQ(due->AddPoint, 2 * quillon->AddPoint);

  struct Row {
    uint8_t Type;
    int Bonus;
  } rows[] = {{0, 100}, {1, 100}, {2, 50}};
  for (const Row& row : rows) {
    auto card = CardFor<TCardDataForQuillon>(false);
    card->Sales = 1000;
    card->CurrentPoint = 30;
    // The reservation is set before the card type, yet the bonus must fit the type chosen
    // afterwards. AddPoint stays without the bonus, while the total and the printed line include
    // it. For type 2: 1,000 / 50 = 20 points, printed as 20 + 50 = 70, and a total of 30 + 20 + 50
    // = 100.
    card->SetReserve(true);
    card->SetCardType(row.Type);
    card->CalcTotalPoint();
    EXPECT_EQ(card->ReservePoint, row.Bonus) << int(row.Type);
    EXPECT_EQ(card->TotalPoint, 30 + card->AddPoint + row.Bonus) << int(row.Type);
    const QString added = U(" 追加ポイント:") + QString::number(card->AddPoint + row.Bonus).rightJustified(4, u' ') + u'P';
    EXPECT_TRUE(Lines(card->BuildPrintLines()).contains(added)) << int(row.Type);
  }

  auto colors = CardFor<TCardDataForQuillon>(false);
  colors->SetCardType(1);
  // Expiry is the last day of the term: six months from 31 January is 31 July, less one day 30
  // July. Customer type 1 has a full year, so 30 January 2025, and 14 uses in place of 7.
  colors->InitDate = EncodeDate(2024, 1, 31);
  colors->SetColorCustomerType(0);
  EXPECT_EQ(FormatDateTime(F("yyyy/mm/dd"), colors->GetExpiryDate()), F("2024/07/30"));
  EXPECT_EQ(colors->ColorTotalCount, 7);
  colors->SetColorCustomerType(1);
  EXPECT_EQ(colors->ColorTotalCount, 14);
  EXPECT_EQ(colors->GetCourseName(), U("club colors(1年)"));
  const QStringList lines = Lines(colors->BuildPrintLines());
  EXPECT_EQ(lines.at(0), U(" 顧客ID：000123"));
  EXPECT_TRUE(lines.contains(U(" 使用回数:0回/14回")));
  EXPECT_TRUE(lines.contains(U(" 有効期限:2025/1/30")));
}

TEST_F(CardLayoutsFixture, OstrelTextCutAt240Bytes) {
  struct Row {
    const char* Name;
    QString Last;
    int WantBytes;
  } rows[] = {
      {"single bytes end at 240", F("xxxx"), 240},
      {"a double-byte character at byte 240 is left out", U("ああ"), 239},
  };
  for (const Row& row : rows) {
    auto card = CardFor<TCardDataForOstrel>(false);
    card->SetSlip(Slip.get());
    // The customer is set again after SetSlip, so the expected head does not depend on what the
    // slip brings along.
    card->CustomerName = U("鈴木 一郎");
    card->CustomerID = 123;
    int remaining = 239 - Cp932Length(card->BuildPrintLines());  // message lines up to byte 239
    ASSERT_GT(remaining, 24) << row.Name;
    // A filler message takes 20 dots and a CRLF, 22 bytes. The loop stops with 3 to 24 bytes left,
    // so the closing filler has at least one dot and with its CRLF ends exactly at byte 239. One
    // byte is then free: "xxxx" gives its first x, while "あ" needs two bytes and is left out
    // whole.
    while (remaining > 24) {
      card->Messages()->Add(QString(20, u'.'));
      remaining -= 22;
    }
    card->Messages()->Add(QString(remaining - 2, u'.'));
    card->Messages()->Add(row.Last);
    const QString text = card->BuildPrintLines();
    EXPECT_EQ(Cp932Length(text), row.WantBytes) << row.Name;
    EXPECT_TRUE(text.startsWith(U("No.007-123\r\n鈴木 一郎 様\r\n来店日 2024/1/10\r\n担当 山田\r\n"))) << row.Name;
  }
}

TEST_F(CardLayoutsFixture, CarnowStamps) {
  TCardDataForFenwin2 stamp;
  EXPECT_TRUE(stamp.Valid);
  EXPECT_EQ(stamp.ShopID, 7);
  EXPECT_EQ(stamp.Date, Date());
  stamp.Perm = true;
  stamp.Straight = true;
  stamp.CalcStamp();
  EXPECT_EQ(stamp.Off, 3000);
  EXPECT_EQ(stamp.Point, 6);
  EXPECT_EQ(stamp.MenusText(), F(",Perm,Straight"));
  stamp.CustomerID = 25;
  stamp.CustomerName = U("鈴木");
  stamp.Date = EncodeDate(2024, 1, 10);
  const QString text = stamp.GetText();
  EXPECT_TRUE(text.startsWith(U("ID:25 鈴木 ") + FormatDateTime(FormatSettings().ShortDateFormat, stamp.Date)));
  EXPECT_TRUE(text.endsWith(U(" [,Perm,Straight] ") + QChar(0xA5) + U("3,000 6")));
  // The yen sign U+00A5 becomes the single byte 5C in code page 932, the same byte as a backslash,
  // so the amount keeps its width.
  EXPECT_EQ(ToCp932(text).right(8), QByteArray("\\3,000 6"));
  stamp.Cut = true;
  stamp.Color = true;
  // CalcStamp starts from zero each time: with cut and colour added the result is 4,000 and 8, not
  // an addition to the earlier 3,000 and 6.
  stamp.CalcStamp();
  EXPECT_EQ(stamp.Off, 4000);
  EXPECT_EQ(stamp.Point, 8);

  TCardDataForFenwin2List list;
  EXPECT_EQ(list.FirstDate(), Date());
  // The stamps go in out of order and the list keeps them ascending. The added 0.5 is noon, so
  // finding the stamp of the 12th by its bare date shows that FindByDate compares days and ignores
  // the time.
  for (int day : {20, 5, 12}) {
    auto s = std::make_unique<TCardDataForFenwin2>();
    s->Date = EncodeDate(2024, 1, day) + 0.5;
    s->CustomerID = day;
    list.Add(std::move(s));
  }
  ASSERT_EQ(list.Count(), 3);
  EXPECT_EQ(list.Items(0)->CustomerID, 5);
  EXPECT_EQ(list.Items(2)->CustomerID, 20);
  EXPECT_EQ(FOUND(list.FindByDate(EncodeDate(2024, 1, 12)))->CustomerID, 12);
  EXPECT_EQ(list.FindByDate(EncodeDate(2024, 1, 13)), nullptr);
  // One year from the first stamp, 5 January 2024, less one day. The next test expects 4 March
  // 2025 for 5 March 2024; a fixed number of days could not give both, because only the first span
  // contains 29 February.
  EXPECT_EQ(FormatDateTime(F("yyyy/mm/dd"), list.ExpiryDate()), F("2025/01/04"));
  list.SortByDate(true);
  EXPECT_EQ(list.Items(0)->CustomerID, 20);
  // Descending order lasts only until the list changes: deleting the 20th leaves 12 and 5, and the
  // list sorts itself so that 5 comes first.
  list.Delete(0);
  EXPECT_EQ(list.Items(0)->CustomerID, 5) << "ascending again after a change";
}

TEST_F(CardLayoutsFixture, CarnowPrintBalancesAndANewCard) {
  TCardDataForFenwin2List history;
  const struct {
    int Day;
    bool Perm, Cut;
  } visits[] = {{5, true, false}, {12, false, true}, {20, false, false}};
  for (const auto& v : visits) {
    auto stamp = std::make_unique<TCardDataForFenwin2>();
    stamp->CustomerID = 25;
    stamp->CustomerName = U("鈴木");
    stamp->Date = EncodeDate(2024, 3, v.Day);
    stamp->Perm = v.Perm;
    stamp->Cut = v.Cut;
    stamp->CalcStamp();
    history.Add(std::move(stamp));
  }
  // The list owns the stamps, and this pointer stays usable because nothing is added or deleted
  // afterwards.
  TCardDataForFenwin2* current = history.Items(2);
  EXPECT_EQ(CarnowCardPrintText(history, nullptr, false), QString());
  const QStringList all = Lines(CarnowCardPrintText(history, current, false));
  ASSERT_EQ(all.size(), 9);
  EXPECT_EQ(all[0], U("ID:    25 鈴木 様"));
  EXPECT_EQ(all[1], U("発 行 日：2024/03/05"));
  EXPECT_EQ(all[2], U("有効期限：2025/03/04"));
  EXPECT_EQ(all[4], U("日付  値引  残高  ﾎﾟｲﾝﾄ"));  // widths in bytes
  // The balance starts at 10,000 and falls by each discount: 9,000 after the perm, 8,500 after the
  // cut, unchanged by a visit without either. Points add up in the same way: 2, 3, 3. Columns
  // start at bytes 0, 6, 12 and 18, as in the caption.
  EXPECT_EQ(all.mid(6), QStringList({F("0305  1000  9000  0002"), F("0312  0500  8500  0003"), F("0320  0000  8500  0003")}));

  current->Cut = true;
  current->CalcStamp();
  // A new card carries nothing over: it takes the current stamp's day as its issue date and prints
  // that stamp alone. The balance starts again, 10,000 - 500 = 9,500, with 1 point, so six head
  // lines and one visit make seven.
  const QStringList fresh = Lines(CarnowCardPrintText(history, current, true));
  ASSERT_EQ(fresh.size(), 7);
  EXPECT_EQ(fresh[1], U("発 行 日：2024/03/20"));
  EXPECT_EQ(fresh[6], F("0320  0500  9500  0001"));
}

}  // namespace
}  // namespace vesmar::test
