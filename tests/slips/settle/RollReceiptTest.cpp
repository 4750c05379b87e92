// The roll receipt as the text channel receives it.
#include "SettleMasters.h"

#include "core/settings/VesmarEnvironments.h"
#include "platform/rtl/Cp932.h"
#include "slips/settle/ReceiptTextChannel.h"
#include "slips/settle/RollReceipt.h"

#include <QDir>

namespace vesmar::test {
namespace {

// Prints a known slip through WriteRollReceipt into a recording channel and compares the resulting
// text lines, so no printer is needed. Widths are counted in CP932 bytes, where a kanji takes two
// columns and an ASCII character one. Expected lines are therefore built from a padded caption
// plus a right-aligned quantity and amount. Options come from the global Environment, so a test
// sets them before calling Print and may print the same slip again after a change.
class RollReceiptFixture : public ::testing::Test {
 protected:
  RollReceiptFixture() : Masters(Folder) {}

  // The slip of 2024-06-12 11:30: the cut at 5,000 less 500, goods 2 x 2,000, 10,000 received.
  std::unique_ptr<TVesmarSlip> Slip() {
    auto slip = Masters.NewSlip(Folder, EncodeDate(2024, 6, 12));
    slip->SetID(57);
    slip->Techs()->GetItem(0)->Off = Currency(500);
    // AddMenu returns the index of the new row, which GetItem needs to reach it.
    slip->Items()->GetItem(slip->Items()->AddMenu(Masters.Goods))->Count = 2;
    slip->ReceivedMoney = Currency(10000);
    // This has to follow the rows and the discount, because the sales figure is worked out from
    // them.
    slip->SetCashSales(slip->GetSales(3));
    slip->SlipStaff = Masters.Jiro;
    return slip;
  }
  QStringList Print(const TVesmarSlip* slip, bool wide = false) {
    TRecordingTextChannel channel;
    WriteRollReceipt(slip, wide, channel);
    EXPECT_TRUE(channel.Closed);
    QStringList lines;
    for (const TReceiptTextLine& line : channel.Lines) {
      // Columns aligned by counting bytes only line up in a fixed-width font, so the font is
      // checked on each line.
      EXPECT_EQ(line.FontName, U("ＭＳ ゴシック"));
      lines << line.Text;
    }
    return lines;
  }
  // Gives the first match or -1, so callers use it both to find a line and to prove that one is
  // absent.
  static int IndexStarting(const QStringList& lines, const QString& start) {
    for (int i = 0; i < lines.size(); ++i)
      if (lines[i].startsWith(start)) return i;
    return -1;
  }

  TSlipStorageFolder Folder;
  SettleMasters Masters;
};

TEST_F(RollReceiptFixture, CaptionsAreCutOnCharacterBoundaries) {
  struct Row {
    const char* Name;
    QString Caption;
    int Column;
    QString Want;
  } rows[] = {
      {"20 single bytes to 18", F("ABCDEFGHIJKLMNOPQRST"), 18, F("ABCDEFGHIJKLMNOPQR")},
      {"ten kanji to nine", U("一二三四五六七八九十"), 18, U("一二三四五六七八九")},
      {"byte 18 a lead byte: cut to 17", F("A") + U("一二三四五六七八九"), 18,
       F("A") + U("一二三四五六七八")},
      {"short caption padded", U("カット"), 18, U("カット") + QString(12, u' ')},
      {"wide column", F("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123"), 28, F("ABCDEFGHIJKLMNOPQRSTUVWXYZ01")},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(RollReceiptCaption(row.Caption, row.Column), row.Want) << row.Name;
    // The result may be shorter than the column. "A" and nine kanji make 19 bytes; a cut at 18
    // would split the ninth kanji, so eight are kept and 17 bytes come back without padding.
    EXPECT_LE(Cp932Length(RollReceiptCaption(row.Caption, row.Column)), row.Column) << row.Name;
  }
}

TEST_F(RollReceiptFixture, LinesOfTheNormalReceipt) {
  // The file must be in place before Print; its two lines, parted by CR LF, are expected as two
  // receipt lines further down.
  WriteBytes(QDir(Environment->ProgramDir).filePath(F("message.txt")),
             ToCp932(U("ポイント2倍デー\r\n毎月12日")));
  Environment->Slip.ReceiptType = 1;
  auto slip = Slip();
  const QStringList lines = Print(slip.get());
  const QString indent = U("　");
  const QString rule = indent + QString(30, u'-');
  ASSERT_GE(lines.size(), 30);
  EXPECT_EQ(lines[1], QString(7, u' ') + U("領　　収　　証"));
  EXPECT_EQ(lines[3], rule);
  EXPECT_EQ(lines[4], QString(9, u' ') + U("鈴木 一郎 様"));
  EXPECT_EQ(lines[5], QString(8, u' ') + U("　[000000025]"));
  EXPECT_TRUE(lines.contains(indent + U("銀座店")));
  EXPECT_TRUE(lines.contains(indent + U("2024年06月12日（水） 11:30")));
  EXPECT_TRUE(lines.contains(indent + U("  担当者:山田 花子")));
  // The net amount; no discount line with type 1.
  EXPECT_TRUE(lines.contains(indent + RollReceiptCaption(U("カット"), 18) + F("  1   4,500")));
  EXPECT_TRUE(lines.contains(indent + RollReceiptCaption(U("シャンプー剤"), 18) + F("  2   4,000")));
  EXPECT_EQ(IndexStarting(lines, indent + QString(12, u' ') + U("値引き")), -1);
  // Tax type 1: sub-total and tax, then the total; all amounts end in the same column.
  const int subTotal = IndexStarting(lines, indent + U("小　計"));
  // A missing line gives -1, so this stops the test before the index is used.
  ASSERT_GT(subTotal, 0);
  // 8,500 is 4,500 for the cut plus 4,000 for the goods. The caption's 18 columns and 11 for the
  // figures make 29, the same as on an item row.
  EXPECT_EQ(lines[subTotal], indent + RollReceiptCaption(U("小　計"), 18) + F("      8,500"));
  EXPECT_TRUE(lines[subTotal + 1].startsWith(indent + U("消費税")));
  EXPECT_TRUE(lines[subTotal + 2].startsWith(indent + U("合　計")));
  EXPECT_EQ(Cp932Length(lines[subTotal]),
            Cp932Length(indent + RollReceiptCaption(U("カット"), 18) + F("  1   4,500")));
  EXPECT_TRUE(lines.contains(indent + RollReceiptCaption(U("お預り"), 18) + F("     10,000")));
  EXPECT_TRUE(lines.contains(indent + U("  レジ担当者:佐藤 次郎")));
  EXPECT_TRUE(lines.contains(indent + U("ポイント2倍デー")));
  EXPECT_TRUE(lines.contains(indent + U("毎月12日")));
  // The slip number 57 is padded with zeros to ten digits.
  EXPECT_EQ(lines[lines.size() - 3], indent + F("No.0000000057"));
}

TEST_F(RollReceiptFixture, DiscountsShownApartAndTaxTypes) {
  Environment->Slip.ReceiptType = 2;
  Environment->Receipt.SeparateItemOff = true;
  Environment->Receipt.ShowTotalPriceAndOff = true;
  auto slip = Slip();
  const QString indent = U("　");
  QStringList lines = Print(slip.get());
  const int cut = lines.indexOf(indent + RollReceiptCaption(U("カット"), 18) + F("  1   5,000"));
  ASSERT_GE(cut, 0);
  // 12 blanks, 6 bytes of caption, 3 blanks and 8 for the amount again make 29 columns, so the
  // discount ends under the price.
  EXPECT_EQ(lines[cut + 1], indent + QString(12, u' ') + U("値引き") + F("   ") + F("    -500"));
  // The list total is 5,000 plus 2 x 2,000, before the 500 taken off in the next line.
  EXPECT_TRUE(lines.contains(indent + RollReceiptCaption(U("定価計"), 18) + F("      9,000")));
  EXPECT_TRUE(lines.contains(indent + RollReceiptCaption(U("値引き"), 18) + F("        500")));

  // Tax type 0: no sub-total and no tax line; type 2: the bracketed tax after the total.
  slip->TaxType = 0;
  lines = Print(slip.get());
  EXPECT_EQ(IndexStarting(lines, indent + U("小　計")), -1);
  EXPECT_EQ(IndexStarting(lines, indent + U("消費税")), -1);
  EXPECT_GE(IndexStarting(lines, indent + U("合　計")), 0);
  slip->TaxType = 2;
  lines = Print(slip.get());
  const int bracket = IndexStarting(lines, indent + U("(内消費税"));
  ASSERT_GT(bracket, 0);
  EXPECT_TRUE(lines[bracket - 1].startsWith(indent + U("合　計")));
  EXPECT_TRUE(lines[bracket].endsWith(u')'));
  // With equal widths the closing bracket stands in the column of the total's last digit, so the
  // tax amount itself ends one column earlier.
  EXPECT_EQ(Cp932Length(lines[bracket]), Cp932Length(lines[bracket - 1]));

  // A negative-price menu with NoPrintMinus prints its caption only.
  Environment->Receipt.NoPrintMinus = true;
  TVesmarMenuItem* coupon = Folder.AddMenu(150, U("クーポン"), "-1000", 0);
  slip->Techs()->AddMenu(coupon);
  lines = Print(slip.get());
  // contains compares whole lines, so a quantity or amount after the padded caption would make
  // this fail.
  EXPECT_TRUE(lines.contains(indent + RollReceiptCaption(U("クーポン"), 18)));
}

TEST_F(RollReceiptFixture, ShopCustomerAndWideReceipt) {
  auto slip = Slip();
  slip->AssignCustomer(ShopCustomer);
  const QStringList lines = Print(slip.get(), true);
  EXPECT_EQ(lines[3], U("　") + QString(40, u'-'));
  EXPECT_EQ(lines[4], QString(17, u' ') + U("上 様"));
  // On a normal receipt this line holds the customer number; here the rule moves up into its
  // place.
  EXPECT_TRUE(lines[5].startsWith(U("　") + QString(40, u'-')));  // no customer number
  // The wide form gives its ten extra columns to the caption, 28 instead of 18, and the figures
  // keep their 11. The row is 39 wide under a rule of 40, as 29 under 30 on the normal receipt.
  EXPECT_TRUE(lines.contains(U("　") + RollReceiptCaption(U("カット"), 28) + F("  1   4,500")));
}

}  // namespace
}  // namespace vesmar::test
