// The point arithmetic and the card print lines of one card record.
#include "cards/data/VesmarCardData.h"

#include "core/model/ShopClasses.h"
#include "core/model/VesmarSlipClasses.h"
#include "platform/rtl/Cp932.h"
#include "platform/rtl/TextLiterals.h"
#include "support/Installation.h"
#include "support/TestSupport.h"

namespace vesmar::test {
namespace {

// Checks how a card record works out points, builds its print text, takes its values from a slip
// and from the settings, and is cleared. Most tests fill a record, call one step and compare the
// fields; the table-driven ones name the failing row. Rounding, print width, unit and default rate
// sit in the shared CardDataSettings(), which the fixture puts back after each test. Tests that
// load an installation also call FinalizeEnvironments() themselves, because the fixture does not.
struct CardPointRow {
  const char* Name;
  bool PerStep;
  const char* Sales;
  float Rate;
  int RoundType;
  int PerSales;
  int PerSalesPoint;
  int Want;
};

class CardDataPointFixture : public ::testing::Test {
 protected:
  // The settings outlive a test, so a changed round type or print width would otherwise reach the
  // next one. TearDown also runs after a failed ASSERT.
  void TearDown() override { CardDataSettings() = TCardDataSettings(); }
};

// In rate mode the points are sales x rate + 0.0004, then rounded. That small addition is why the
// ceiling of 2000 x 0.05 is 101 (from 100.0004) and why zero sales still give 1. In step mode the
// whole steps are counted first and then multiplied: 4000 / 2000 = 2 steps, x 3 points = 6, while
// 3999 holds one step. A step of zero or below gives 0 instead of a division.
TEST_F(CardDataPointFixture, AddedPointsByModeAndRoundType) {
  const CardPointRow rows[] = {
      {"2000 x 0.05 truncated", false, "2000", 0.05f, 0, 0, 0, 100},
      {"2000 x 0.05 ceiling goes one up", false, "2000", 0.05f, 1, 0, 0, 101},
      {"2000 x 0.05 nearest", false, "2000", 0.05f, 2, 0, 0, 100},
      {"1990 x 0.05 truncated", false, "1990", 0.05f, 0, 0, 0, 99},
      {"1990 x 0.05 ceiling", false, "1990", 0.05f, 1, 0, 0, 100},
      {"1990 x 0.05 nearest", false, "1990", 0.05f, 2, 0, 0, 100},
      {"round type above 2 is nearest", false, "1990", 0.05f, 5, 0, 0, 100},
      {"no sales", false, "0", 0.05f, 1, 0, 0, 1},
      // 0.9992 x 0.5 + 0.0004 is exactly 0.5, 2.9992 x 0.5 + 0.0004 exactly 1.5: the nearest
      // goes to the even neighbour; 0.9990 gives 0.4999, just under the half.
      {"exactly 0.5 truncated", false, "0.9992", 0.5f, 0, 0, 0, 0},
      {"exactly 0.5 ceiling", false, "0.9992", 0.5f, 1, 0, 0, 1},
      {"exactly 0.5 nearest: to even 0", false, "0.9992", 0.5f, 2, 0, 0, 0},
      {"exactly 1.5 nearest: to even 2", false, "2.9992", 0.5f, 2, 0, 0, 2},
      {"just under 0.5 nearest", false, "0.999", 0.5f, 2, 0, 0, 0},
      {"just under 0.5 ceiling", false, "0.999", 0.5f, 1, 0, 0, 1},
      // A refund: -2000 x 0.05 + 0.0004 is -99.9996, cut toward zero, not down.
      {"refund truncated toward zero", false, "-2000", 0.05f, 0, 0, 0, -99},
      {"refund ceiling", false, "-2000", 0.05f, 1, 0, 0, -99},
      {"refund nearest", false, "-2000", 0.05f, 2, 0, 0, -100},
      {"per step 3999 of 2000", true, "3999", 0, 0, 2000, 1, 1},
      {"per step 4000 of 2000", true, "4000", 0, 0, 2000, 1, 2},
      {"per step 4000 of 2000, 3 points a step", true, "4000", 0, 0, 2000, 3, 6},
      {"per step 0 gives nothing", true, "4000", 0, 0, 0, 1, 0},
      {"per step, step below zero", true, "4000", 0, 0, -1, 1, 0},
      {"per step 1999 of 2000", true, "1999", 0, 0, 2000, 1, 0},
      {"per step 2000 of 2000", true, "2000", 0, 0, 2000, 1, 1},
      {"per step, a step of 1 yen", true, "4000", 0, 0, 1, 1, 4000},
      {"per step, a refund of 3999 cut toward zero", true, "-3999", 0, 0, 2000, 1, -1},
  };
  for (const CardPointRow& row : rows) {
    TCardData card;
    card.Init();
    // The round type is a shared setting, not a field of the card, and has to be in place before
    // CalcAddPoint reads it.
    CardDataSettings().PointRoundType = static_cast<uint8_t>(row.RoundType);
    card.PerSalesMode = row.PerStep;
    // Sales go in as text so that amounts such as 0.9992 reach the four decimals of Currency
    // exactly; the rows on the half depend on that.
    card.Sales = StrToCurrDef(QString::fromLatin1(row.Sales), Currency());
    card.Rate = row.Rate;
    card.PerSales = row.PerSales;
    card.PerSalesPoint = row.PerSalesPoint;
    card.CalcAddPoint();
    EXPECT_EQ(card.AddPoint, row.Want) << row.Name;
  }
}

// Total = current - used + added, here 110 - 10 + 20 = 120. The way back solves the same sum for
// the added points: 150 - 110 + 10 = 50.
TEST_F(CardDataPointFixture, TotalsBothWays) {
  TCardData card;
  card.Init();
  card.CurrentPoint = 110;
  card.UsePoint = 10;
  card.AddPoint = 20;
  card.CalcTotalPoint();
  EXPECT_EQ(card.TotalPoint, 120);
  card.TotalPoint = 150;
  card.CalcAddFromTotal();
  EXPECT_EQ(card.AddPoint, 50);
}

// The blanks are half of the bytes left over from a width of 26, cut to a whole number and put in
// front only. Kanji count two bytes: the last row has 4 + 1 + 2 = 7 bytes, so (26 - 7) / 2 gives
// 9, and 25 bytes give 0.
TEST_F(CardDataPointFixture, PrintTextCentredInBytes) {
  struct Row {
    const char* Name;
    QString Text;
    int Blanks;
  } rows[] = {
      {"26 bytes unchanged", QString(26, u'a'), 0},
      {"longer unchanged", QString(30, u'a'), 0},
      {"25 bytes get no blank", QString(25, u'a'), 0},
      {"two kanji and the honorific: 7 bytes, 9 blanks", U("山田 様"), 9},
  };
  for (const Row& row : rows) {
    const QString out = TCardData::CenterPrintText(row.Text);
    EXPECT_EQ(out, QString(row.Blanks, u' ') + row.Text) << row.Name;
  }
  EXPECT_EQ(TCardData::MakePrintRule(F("-")), QString(26, u'-'));
  // The rule is measured in bytes too: a full-width sign takes two, so 13 of them fill the 26.
  EXPECT_EQ(TCardData::MakePrintRule(U("＝")), QString(13, QChar(0xFF1D)));
  // With a width of 18 the two-byte pattern is repeated nine times, which shows that the rule
  // follows the setting.
  CardDataSettings().PrintWidth = 18;
  EXPECT_EQ(TCardData::MakePrintRule(F("-=")), F("-=-=-=-=-=-=-=-=-="));
}

TEST_F(CardDataPointFixture, PrintLinesOfThePlainCard) {
  TCardData card;
  card.Init();
  CardDataSettings().PointUnitName = F("pt");
  card.CustomerName = U("鈴木 一郎");
  card.CustomerID = 25;
  card.VisitDate = EncodeDate(2024, 3, 5);
  card.TotalPoint = 120;
  card.ExtraLines()->Add(U("担当者：山田 花子"));
  card.Messages()->Add(U("またどうぞ"));
  const QString text = card.BuildPrintLines();
  // The text ends with CR LF, so the split leaves an empty eleventh piece. The size is asserted
  // because the checks below index into the list.
  const QStringList lines = text.split(F("\r\n"));
  ASSERT_EQ(lines.size(), 11);                                // ten lines, each ended by CR LF
  EXPECT_EQ(lines[0], QString(7, u' ') + U("鈴木 一郎 様"));  // 12 bytes of 26
  EXPECT_EQ(lines[1], U("顧客ID:25"));
  EXPECT_EQ(lines[2], U("来店日:2024/3/5"));
  // An extra line gets a single blank in front and is not centred: its 17 bytes would otherwise
  // get four. The message in lines[9] is printed as it stands.
  EXPECT_EQ(lines[3], U(" 担当者：山田 花子"));
  EXPECT_EQ(lines[4], QString(26, u'-'));
  EXPECT_EQ(lines[6], U("現在ﾎﾟｲﾝﾄ:   120pt"));
  EXPECT_EQ(lines[9], U("またどうぞ"));
  EXPECT_EQ(card.BuildPrintLines(), text) << "built again, not appended";
}

TEST_F(CardDataPointFixture, StaffLinesOfTheSlip) {
  auto cut = TVisitType::NewWithID(1, U("カット"));
  auto color = TVisitType::NewWithID(2, U("カラー"));
  auto hanako = TStaff::NewWithID(3, QString());
  hanako->FamilyName = U("山田");
  hanako->FirstName = U("花子");
  auto jiro = TStaff::NewWithID(4, QString());
  jiro->FamilyName = U("佐藤");
  jiro->FirstName = U("次郎");

  auto perm = TVisitType::NewWithID(3, U("パーマ"));
  auto nail = TVisitType::NewWithID(4, U("ネイル"));

  auto slip = TVesmarSlip::New();
  slip->SetID(42);
  slip->Date = EncodeDate(2024, 3, 5);
  slip->Customer()->SetID(25);
  slip->Customer()->FamilyName = U("鈴木");
  slip->Customer()->FirstName = U("一郎");
  // Emptied first, so that the indexes 0 to 3 used below are cut, colour, perm and nail in the
  // order of the loop.
  slip->VisitTypes()->Clear();
  for (TVisitType* master : {cut.get(), color.get(), perm.get(), nail.get()})
    slip->VisitTypes()->Add(TVesmarSlipVisitType::NewFrom(master).release());
  slip->VisitTypes()->GetItem(0)->SetEnabled(true);
  slip->VisitTypes()->GetItem(0)->SetStaff(hanako.get());
  slip->VisitTypes()->GetItem(1)->SetEnabled(true);
  slip->VisitTypes()->GetItem(1)->SetStaff(jiro.get());
  // Not on the card: a visit type not enabled though it holds staff, one enabled without staff.
  slip->VisitTypes()->GetItem(2)->SetStaff(jiro.get());
  // Switched off after the staff is set, so the entry surely ends up disabled while holding staff.
  slip->VisitTypes()->GetItem(2)->SetEnabled(false);
  slip->VisitTypes()->GetItem(3)->SetEnabled(true);
  auto card = TVesmarCardData::New();
  card->SetSlip(slip.get());
  ASSERT_EQ(card->ExtraLines()->Count(), 2);
  EXPECT_EQ(card->ExtraLines()->Strings(0), U("カット担当者：山田 花子"));
  EXPECT_EQ(card->ExtraLines()->Strings(1), U("カラー担当者：佐藤 次郎"));
  EXPECT_EQ(card->CustomerName, U("鈴木 一郎"));
  EXPECT_EQ(card->CustomerID, 25);
  EXPECT_EQ(card->SlipID, 42);
  EXPECT_EQ(card->VisitDate, EncodeDate(2024, 3, 5));

  // Deleted from the highest index down, so that the remaining indexes do not shift.
  slip->VisitTypes()->Delete(3);
  slip->VisitTypes()->Delete(2);
  slip->VisitTypes()->Delete(1);
  // The same card takes the slip again: a count of 1 shows that the two earlier lines were
  // replaced, not added to. With one visit type left on the slip, the line carries no caption in
  // front.
  card->SetSlip(slip.get());
  ASSERT_EQ(card->ExtraLines()->Count(), 1);
  EXPECT_EQ(card->ExtraLines()->Strings(0), U("担当者：山田 花子"));
  slip->VisitTypes()->Clear();
}

// The amount that earns points, by the card settings and the slip's tax type: kind 1 sales
// 5000, kind 3 total 5500, kind 4 technique sales 3000, tax rate 10%.
TEST_F(CardDataPointFixture, SalesThatEarnPointsByTaxSettings) {
  TempFolder folder;
  WriteInstallation(folder.Path(), F("[General]\nCompanyID=7\nShopID=1\n"));
  LoadInstallationSettings(folder.Path());
  struct Row {
    const char* Name;
    int PointTaxType, SalesForPointType, SlipTaxType;
    const char* Want;
  } rows[] = {
      {"with tax, all sales: the total", 2, 1, 1, "5500"},
      {"with tax, all sales on an inclusive slip: the total", 2, 1, 2, "5500"},
      {"with tax, technique on a tax-added slip: tax put on", 2, 0, 1, "3300"},
      {"with tax, technique on an inclusive slip: as stored", 2, 0, 2, "3000"},
      {"without tax, all sales: the sales", 1, 1, 1, "5000"},
      {"without tax, technique on a tax-added slip: as stored", 1, 0, 1, "3000"},
      {"without tax, technique on an inclusive slip: tax taken off", 1, 0, 2, "2727.2727"},
      {"without tax, all sales on an inclusive slip: tax taken off", 1, 1, 2, "4545.4545"},
      {"type 0 counts as without tax", 0, 1, 2, "4545.4545"},
      {"type 3 counts as without tax", 3, 1, 2, "4545.4545"},
      {"sales type 2 is technique, with tax", 2, 2, 1, "3300"},
      {"sales type 2 is technique, without tax", 1, 2, 1, "3000"},
      // A slip without tax is taken as stored either way.
      {"with tax, technique on a slip without tax", 2, 0, 0, "3000"},
      {"without tax, all sales on a slip without tax", 1, 1, 0, "5000"},
  };
  for (const Row& row : rows) {
    // Changed in the loaded settings before the card is made, so that both New and SetSlip work
    // with the row's values.
    Environment->CardSystem.PointTaxType = static_cast<uint8_t>(row.PointTaxType);
    Environment->CardSystem.SalesForPointType = static_cast<uint8_t>(row.SalesForPointType);
    auto slip = TVesmarSlip::New();
    // Switched off before the amounts are assigned, so that the slip keeps them as given; it has
    // no lines from which they could be worked out.
    slip->AutoCalc = false;
    slip->TaxType = static_cast<uint8_t>(row.SlipTaxType);
    slip->TaxRate = 0.1;
    slip->TotalSalesWithoutTax = Currency(5000);
    slip->Tax = Currency(500);
    slip->TotalSalesWithTax = Currency(5500);
    slip->TechSalesWithoutTax = Currency(3000);
    slip->ItemSalesWithoutTax = Currency(2000);
    auto card = TVesmarCardData::New();
    card->SetSlip(slip.get());
    EXPECT_EQ(card->Sales, StrToCurrDef(QString::fromLatin1(row.Want), Currency())) << row.Name;
  }
  // Undoes the load before the temporary folder goes out of scope.
  FinalizeEnvironments();
}

// A card record cleared on an installation takes its company, shop, point mode, rate, step,
// rounding, unit and default message from the card settings; the base record only the
// unit's defaults.
TEST_F(CardDataPointFixture, ClearTakesTheCardSettings) {
  struct Row {
    const char* Name;
    const char* Ini;
    bool PerStep;
    float Rate;
    int PerSales, PerSalesPoint, RoundType;
    QString Unit;
    QStringList Messages;
  } rows[] = {
      {"defaults", "", false, 0.05f, 2000, 1, 0, U("ﾎﾟｲﾝﾄ"), {}},
      {"rate mode",
       "[CardSystem]\nPointRateType=0\nRate=0.03\nPointRoundType=2\nUnitName=pt\nDefaultMessage=またどうぞ\n", false,
       0.03f, 2000, 1, 2, F("pt"), {U("またどうぞ")}},
      {"per-step mode", "[CardSystem]\nPointRateType=1\nPerSales=1000\nPerSalesPoint=3\nPointRoundType=1\n", true, 0.05f,
       1000, 3, 1, U("ﾎﾟｲﾝﾄ"), {}},
      {"any other rate type is per step too", "[CardSystem]\nPointRateType=2\n", true, 0.05f, 2000, 1, 0, U("ﾎﾟｲﾝﾄ"), {}},
  };
  for (const Row& row : rows) {
    TempFolder folder;
    // The row's keys follow the common ones, and a key left out takes its default, such as rate
    // 0.05 or step 2000. Read as UTF-8, since the default message is Japanese text.
    WriteInstallation(folder.Path(), F("[General]\nCompanyID=7\nShopID=3\n") + QString::fromUtf8(row.Ini));
    LoadInstallationSettings(folder.Path());
    auto card = TVesmarCardData::New();
    EXPECT_EQ(card->CompanyID, 7) << row.Name;
    EXPECT_EQ(card->ShopID, 3) << row.Name;
    EXPECT_EQ(card->PerSalesMode, row.PerStep) << row.Name;
    EXPECT_FLOAT_EQ(card->Rate, row.Rate) << row.Name;
    EXPECT_EQ(card->PerSales, Currency(row.PerSales)) << row.Name;
    EXPECT_EQ(card->PerSalesPoint, row.PerSalesPoint) << row.Name;
    // Rounding and unit are kept in the shared settings, not in the card, so they outlast this
    // row's card and have to be reset at the end of the loop.
    EXPECT_EQ(CardDataSettings().PointRoundType, row.RoundType) << row.Name;
    EXPECT_EQ(CardDataSettings().PointUnitName, row.Unit) << row.Name;
    EXPECT_EQ(card->Messages()->Count(), row.Messages.size()) << row.Name;
    if (!row.Messages.isEmpty()) {
      EXPECT_EQ(card->Messages()->Strings(0), row.Messages[0]) << row.Name;
    }
    // Both resets are needed per row: without them the next row could pass or fail on values left
    // by this one.
    FinalizeEnvironments();
    CardDataSettings() = TCardDataSettings();
  }
  // A value other than the usual 0.05 shows that Init reads the rate from the settings. With the
  // installation closed, mode and step come out as the unit's own defaults.
  CardDataSettings().DefaultPointRate = 0.02f;
  TCardData plain;
  plain.Init();
  EXPECT_FLOAT_EQ(plain.Rate, 0.02f);
  EXPECT_FALSE(plain.PerSalesMode);
  EXPECT_EQ(plain.PerSales, Currency(2000));
  EXPECT_EQ(plain.PerSalesPoint, 1);
}

// A panel clears its one record before each new card: nothing of the last card stays.
TEST_F(CardDataPointFixture, ClearEmptiesARecordInUse) {
  // The default differs from the 0.5 set on the card below, so the check can tell a restored rate
  // from one left over.
  CardDataSettings().DefaultPointRate = 0.04f;
  TCardData card;
  card.Init();
  card.CompanyID = 7;
  card.ShopID = 2;
  card.CustomerID = 25;
  card.HistoryNo = 3;
  card.CustomerName = U("鈴木 一郎");
  card.VisitDate = EncodeDate(2020, 1, 1);
  // Any one of the four left uncleared would make the sum checked below 9 instead of 0.
  card.CurrentPoint = card.UsePoint = card.AddPoint = card.TotalPoint = 9;
  card.Rate = 0.5f;
  card.Sales = Currency(5000);
  card.Saved = true;
  card.Messages()->Add(F("m"));
  card.ExtraLines()->Add(F("e"));
  // Fills the print lines, so that their count of 0 after Clear proves something.
  card.BuildPrintLines();
  card.SlipID = 8;
  card.PerSalesMode = true;
  card.PerSales = Currency(100);
  card.PerSalesPoint = 5;
  card.Clear();
  EXPECT_EQ(card.CompanyID, 0);
  EXPECT_EQ(card.ShopID, 0);
  EXPECT_EQ(card.CustomerID, 0);
  EXPECT_EQ(card.HistoryNo, 0);
  EXPECT_TRUE(card.CustomerName.isEmpty());
  // The visit date goes back to today and not to zero; the day in 2020 set above cannot be
  // mistaken for it.
  EXPECT_EQ(card.VisitDate, Date());
  EXPECT_EQ(card.CurrentPoint + card.UsePoint + card.AddPoint + card.TotalPoint, 0);
  EXPECT_FLOAT_EQ(card.Rate, 0.04f);
  EXPECT_EQ(card.Sales, Currency(0));
  EXPECT_FALSE(card.Saved);
  EXPECT_EQ(card.Messages()->Count() + card.ExtraLines()->Count() + card.PrintLines()->Count(), 0);
  EXPECT_EQ(card.SlipID, 0);
  EXPECT_FALSE(card.PerSalesMode);
  EXPECT_EQ(card.PerSales, Currency(2000));
  EXPECT_EQ(card.PerSalesPoint, 1);
}

}  // namespace
}  // namespace vesmar::test
