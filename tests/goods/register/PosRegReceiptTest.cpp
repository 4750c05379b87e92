// The register's text receipt: the byte columns, ReceiptType 2, the footer file, the slip
// number, and the same lines printed to PDF.
#include "PosRegFixture.h"

#include "goods/register/PosRegReceipt.h"
#include "platform/rtl/Cp932.h"

#include <QFile>
#include <QPrinter>
#include <QRegularExpression>

namespace vesmar::test {
namespace {

// An item line is an 18-byte name, a 3-wide count and an 8-wide amount, 29 bytes in all. A name
// cut in front of a two-byte character is not padded again: 17 letters plus 3 plus 8 gives 28
// bytes.
TEST(PosRegReceiptLines, CaptionsAreMadeEighteenBytes) {
  struct Row {
    const char* Name;
    QString Caption;
    int Count;
    int Amount;
    QString Want;
  };
  const Row rows[] = {
      {"short name padded", U("ヘアオイル"), 2, 1900, U("ヘアオイル") + QString(8, u' ') + F("  2   1,900")},
      {"20 half-width cut to 18", F("ABCDEFGHIJKLMNOPQRST"), 1, 555, F("ABCDEFGHIJKLMNOPQR  1     555")},
      {"18th byte starts a kanji: 17 bytes", U("ABCDEFGHIJKLMNOPQ試供品"), 12, 300,
       F("ABCDEFGHIJKLMNOPQ 12     300")},
      {"exactly 18 bytes", U("シャンプー詰替用AB"), 1, 12345, U("シャンプー詰替用AB  1  12,345")},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Name);
    EXPECT_EQ(FormatReceiptItemLine(row.Caption, row.Count, Currency(row.Amount)), row.Want);
  }
  // Five two-byte characters make 10 bytes, so 8 blanks fill the name column: 10 + 8 + 3 + 8 = 29.
  EXPECT_EQ(Cp932Length(FormatReceiptItemLine(U("ヘアオイル"), 2, Currency(1900))), 29);
  // The label is padded to 18 bytes and the amount right-aligned in 11: a 6-byte label gets 12
  // blanks, and 6 more stand before "3,030".
  EXPECT_EQ(FormatReceiptTotalLine(U("合　計"), Currency(3030)),
            U("合　計") + QString(18, u' ') + F("3,030"));
  EXPECT_EQ(Cp932Length(FormatReceiptTotalLine(U("合　計"), Currency(3030))), 29);
  // A label longer than the column is not cut.
  EXPECT_EQ(FormatReceiptTotalLine(U("とても長いラベルの合計額"), Currency(5)),
            U("とても長いラベルの合計額") + QString(10, u' ') + F("5"));
}

// Pairs one fixed sale with the lines expected for it. FillSale has to run before Golden, which
// reads the tax and the total from the page's slip.
class PosRegReceiptFixture : public PosRegFixture {
 protected:
  // 2 x ヘアオイル with 100 off, one 20-letter item at 555, a received 5,000.
  void FillSale() {
    TVesmarGoodsSlip* slip = Page->Slip();
    slip->SetDate(EncodeDate(2024, 3, 5));
    slip->OutTime = EncodeDate(2024, 3, 5) + EncodeTime(15, 7, 0, 0);
    slip->Items()->AddMenu(Oil);
    slip->Items()->GetItem(0)->Count = 2;
    slip->Items()->GetItem(0)->Off = Currency(100);
    TVesmarMenuItem* longName = Folder.AddMenu(303, F("ABCDEFGHIJKLMNOPQRST"), "555", 1);
    slip->Items()->AddMenu(longName);
    slip->SetID(42);
    // Comes after both items are added, because the cash amount is taken from the slip's total
    // with tax.
    slip->SetCashSales(slip->GetSales(3));
    slip->ReceivedMoney = Currency(5000);
  }
  // Tax, total and change are derived from the slip, so these lines check the layout and not the
  // tax arithmetic. The other amounts are fixed: 1,900 + 555 = 2,455 after the discount, 2,000 +
  // 555 = 2,555 at list prices.
  QStringList Golden(bool listPrices) const {
    const TVesmarGoodsSlip* slip = Page->Slip();
    auto total = [](const char* label, Currency amount) { return FormatReceiptTotalLine(U(label), amount); };
    QStringList lines = {U("　　　領　　収　　証"), U("銀座店"), U("東京都中央区銀座1-1"),        QString(),
                         F("03-1111-2222"),         QString(),   U("2024年03月05日（火） 15:07"), QString()};
    // With list prices the 100 off is left out of the item line, 2 x 1,000 = 2,000, and shown as a
    // total of its own further down.
    lines << U("ヘアオイル") + QString(8, u' ') + (listPrices ? F("  2   2,000") : F("  2   1,900"))
          << F("ABCDEFGHIJKLMNOPQR  1     555");
    if (listPrices) lines << total("定価計", Currency(2555)) << total("値引き", Currency(100));
    lines << total("小　計", Currency(2455)) << total("消費税", slip->GetSales(2)) << QString(30, u'-')
          << total("合　計", slip->GetSales(3)) << total("お預り", Currency(5000))
          << total("お　釣", Currency(5000) - slip->GetSales(3)) << QString() << U("またのご来店を")
          << U("お待ちしております") << QString() << F("No.0000000042") << QString() << QString();
    return lines;
  }
};

TEST_F(PosRegReceiptFixture, GoldenReceiptByReceiptTypeWithTheFooterFile) {
  QFile message(Environment->ProgramDir + F("message.txt"));
  ASSERT_TRUE(message.open(QIODevice::WriteOnly));
  // The footer is written as CP932 bytes with CRLF line ends; each of its lines becomes one
  // receipt line.
  message.write(ToCp932(U("またのご来店を\r\nお待ちしております\r\n")));
  message.close();
  FillSale();
  for (const int type : {0, 2}) {
    SCOPED_TRACE(type);
    Environment->Slip.ReceiptType = static_cast<uint8_t>(type);
    TRecordingTextChannel channel;
    WritePosRegReceipt(Page->Slip(), channel);
    QStringList texts;
    for (const TReceiptTextLine& l : channel.Lines) texts << l.Text;
    EXPECT_EQ(texts, Golden(type == 2));
    EXPECT_TRUE(channel.Closed);
    // Stops the test before the indexing below if too few lines were recorded.
    ASSERT_GE(channel.Lines.size(), 3u);
    EXPECT_EQ(channel.Lines[0].Size, 10);
    EXPECT_TRUE(channel.Lines[1].Bold);
    EXPECT_EQ(channel.Lines[2].Size, 9);
    EXPECT_FALSE(channel.Lines[2].Bold);
    EXPECT_EQ(channel.Lines[0].FontName, U("ＭＳ ゴシック"));
  }
  // Without the file the footer lines are left out.
  QFile::remove(Environment->ProgramDir + F("message.txt"));
  // The loop leaves the type at 2, so it is set back to match Golden(false).
  Environment->Slip.ReceiptType = 0;
  TRecordingTextChannel channel;
  WritePosRegReceipt(Page->Slip(), channel);
  EXPECT_EQ(channel.Lines.size(), size_t(Golden(false).size() - 2));
}

// An exception from the channel must reach the caller, and the channel must still be closed.
TEST_F(PosRegReceiptFixture, AFailingPrinterStillEndsTheJob) {
  // The printer gives up at the first item line.
  class TFailing : public TRecordingTextChannel {
   public:
    void WriteLine(const QString& text) override {
      // Eight lines, blanks included, come before the first item, so the ninth write throws and is
      // not recorded.
      if (Lines.size() == 8) throw Exception(U("プリンタエラー"));
      TRecordingTextChannel::WriteLine(text);
    }
  } channel;
  FillSale();
  EXPECT_THROW(WritePosRegReceipt(Page->Slip(), channel), Exception);
  EXPECT_TRUE(channel.Closed);
  EXPECT_EQ(channel.Lines.size(), 8u);
}

TEST_F(PosRegReceiptFixture, PrintedToPdf) {
  // Without pdftotext the test fails here; it is not skipped.
  ASSERT_TRUE(HasProgram(F("pdftotext")));
  FillSale();
  TempFolder tmp;
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  const QString pdf = tmp.File(F("receipt.pdf"));
  printer.setOutputFileName(pdf);
  // Replaces the fixture's recording channel. The lambda refers to the local printer, so the page
  // may print only while this test's scope lasts.
  Page->ReceiptChannel = [&printer] {
    return std::make_unique<TPrinterPageTextChannel>(&printer, U("レシート"));
  };
  Page->PrintReceipt();
  // The page's font spacing is the PDF's; the texts are compared without blanks.
  QString text = QString::fromUtf8(RunProgram(F("pdftotext"), {pdf, F("-")}).Out);
  // Full-width blanks go too, so the count and the amount close up behind the name: "ヘアオイル", 2 and
  // 1,900 are looked for as "ヘアオイル21,900".
  text.remove(QRegularExpression(U("[\\s　]")));
  for (const QString& want : {U("領収証"), U("銀座店"), U("2024年03月05日（火）15:07"), U("ヘアオイル21,900"),
                              F("ABCDEFGHIJKLMNOPQR1555"), QString(20, u'-'), F("No.0000000042")})
    EXPECT_TRUE(text.contains(want)) << want.toStdString() << "\n" << text.toStdString();
}

}  // namespace
}  // namespace vesmar::test
