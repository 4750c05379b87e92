/*
 * Lays out a slip as receipt lines and sends them, top to bottom, to a text channel. Printing and
 * preview both go through WriteRollReceipt and pass different channels, so a layout change shows
 * up in both. Widths are counted in CP932 bytes, where a full-width character takes two and a
 * blank one, so that the figures line up in the fixed-pitch font. The writer copies its settings
 * when it is built; Write adds up list prices and discounts while it prints the slip lines, so
 * those totals can only come after them.
 */
#include "slips/settle/RollReceipt.h"

#include "core/model/ShopClasses.h"
#include "core/model/VesmarSlipClasses.h"
#include "core/settings/VesmarEnvironments.h"
#include "platform/rtl/Cp932.h"
#include "platform/rtl/Formats.h"
#include "platform/rtl/StringList.h"
#include "slips/settle/ReceiptTextChannel.h"

#include <QFile>

namespace {

const QString RollReceiptFont = QStringLiteral("ＭＳ ゴシック");
const QString RollReceiptIndent = QStringLiteral("　");

QString RollReceiptYen(Currency value) { return FormatCurr(QStringLiteral(",0"), value); }

class TRollReceiptWriter {
 public:
  // Both widths leave 12 bytes between the caption column and the end of the rule (30 - 18, 40 -
  // 28). Count and amount take 11 of them, so a new width must keep that room.
  TRollReceiptWriter(const TVesmarSlip* slip, bool wide, TPrinterTextChannel& channel)
      : Slip(slip), Channel(channel), RuleLength(wide ? 40 : 30), Column(wide ? 28 : 18) {
    // Without an environment ReceiptType stays 1 and the lines print net amounts.
    if (Environment) {
      ReceiptType = Environment->Slip.ReceiptType;
      Receipt = Environment->Receipt;
    } else {
      Receipt.ShowTotalPriceAndOff = true;
    }
  }

  void Font(int size, bool bold) { Channel.SetFont(RollReceiptFont, size, bold); }
  void Line(const QString& text) { Channel.WriteLine(text); }
  // Also sets the font back to 9 plain. The lines after a rule that set no font of their own rely
  // on this.
  void Rule() {
    Font(9, false);
    Line(RollReceiptIndent + QString(RuleLength, u'-'));
  }
  // Pads with half of the free bytes, or with none when the text is wider than the rule.
  // removeFront then drops characters from the front: the 14-byte title on a 30-byte rule gets 8
  // blanks and keeps 7 with removeFront 1.
  QString Centre(const QString& text, int removeFront) const {
    const int pad = std::max(0, (RuleLength - Cp932Length(text)) / 2);
    return (QString(pad, u' ') + text).mid(removeFront);
  }
  QString SlipLine(const TVesmarSlipItem* line) const {
    QString text = RollReceiptCaption(line->GetCaption(), Column);
    // Only the printing of the figures is suppressed: Write still adds the line to its totals.
    if (Receipt.NoPrintMinus && line->Price < Currency(0)) return text;
    const Currency amount = ReceiptType == 2 ? line->GetAmount() : line->GetNetAmount();
    // Count and amount fill 3 + 8 = 11 characters, the width of the figure in TotalLine, so both
    // kinds of line end in the same column.
    return text + Format(QStringLiteral("%3d"), {line->Count}) +
           Format(QStringLiteral("%8s"), {RollReceiptYen(amount)});
  }
  QString DiscountLine(const TVesmarSlipItem* line) const {
    const QString caption = QStringLiteral("値引き");
    // Sets the word flush right in the caption column: it takes 6 bytes, so a column of 18 gets 12
    // blanks in front. The three blanks after it stand in for the count.
    const int pad = std::max(0, Column - Cp932Length(caption));
    return RollReceiptCaption(QString(pad, u' ') + caption, Column) + QStringLiteral("   ") +
           Format(QStringLiteral("%8s"), {FormatCurr(QStringLiteral("-,0"), line->Off)});
  }
  QString TotalLine(const QString& label, Currency amount, bool bracketed = false) const {
    QString padded = RollReceiptCaption(label, Column);
    const QString figure = Format(QStringLiteral("%11s"), {RollReceiptYen(amount)});
    if (!bracketed) return RollReceiptIndent + padded + figure;
    // Two padding blanks make room for the two brackets, so the line stays as long as the others:
    // 1 + 16 + 11 + 1 = 29 bytes after the indent in the narrow layout. The label must be at least
    // two bytes shorter than the column, or its own text is cut.
    padded.chop(2);
    return RollReceiptIndent + u'(' + padded + figure + u')';
  }

  void Write();

  const TVesmarSlip* Slip;
  TPrinterTextChannel& Channel;
  const int RuleLength;
  const int Column;
  // 2 prints line amounts with the discounts shown apart; any other value prints net amounts.
  int ReceiptType = 1;
  TReceiptEnv Receipt;
};

void TRollReceiptWriter::Write() {
  const TVesmarSlip* slip = Slip;
  Font(11, true);
  Line(QString());
  Line(Centre(QStringLiteral("領　　収　　証"), 1));
  Line(QString());
  Rule();

  const TCustomer* customer = slip->Customer();
  Font(10, true);
  // A slip without a customer and one on the shop customer get the same general form of address
  // and no customer number.
  if (!customer || customer->IsShopCustomer()) {
    Line(Centre(QStringLiteral("上 様"), 0));
  } else {
    Line(Centre(customer->GetFullName() + QStringLiteral(" 様"), 0));
    Font(9, false);
    // The number is filled with zeros to nine digits: 123 prints as [000000123].
    Line(Centre(RollReceiptIndent + QStringLiteral("[%1]").arg(customer->ID(), 9, 10, QLatin1Char('0')), 0));
  }
  Rule();

  if (const TShop* shop = slip->Shop) {
    Font(10, true);
    Line(RollReceiptIndent + shop->GetCaption());
    Font(9, false);
    Line(RollReceiptIndent + shop->Address()->Address1());
    if (!shop->Address()->Address2().isEmpty()) Line(RollReceiptIndent + shop->Address()->Address2());
    Line(RollReceiptIndent + shop->Address()->Tel1);
  }
  Rule();

  // The day comes from Date and the time from OutTime. In these format codes mm is the month and
  // nn the minutes.
  Line(RollReceiptIndent + FormatDateTime(QStringLiteral("yyyy\"年\"mm\"月\"dd\"日\""), slip->Date) + u'（' +
       FormatDateTime(QStringLiteral("ddd"), slip->Date) + QStringLiteral("） ") +
       FormatDateTime(QStringLiteral("hh:nn"), slip->OutTime));
  TVesmarSlipVisitTypeList* visitTypes = slip->VisitTypes();
  for (int i = 0; i < visitTypes->Count(); ++i) {
    const TVesmarSlipVisitType* vt = visitTypes->GetItem(i);
    // One line per ticked visit type that has staff, so a person who serves two of them is printed
    // twice.
    if (vt->GetEnabled() && vt->Staff)
      Line(RollReceiptIndent + QStringLiteral("  担当者:") + vt->Staff->GetFullName());
  }
  Rule();

  Currency listTotal;
  Currency offTotal;
  for (TVesmarSlipItemList* lines : {slip->Techs(), slip->Items()})
    for (int i = 0; i < lines->Count(); ++i) {
      const TVesmarSlipItem* line = lines->GetItem(i);
      Line(RollReceiptIndent + SlipLine(line));
      const Currency amount = line->GetAmount();
      if (ReceiptType == 2 && Receipt.SeparateItemOff && amount > Currency(0) && line->Off > Currency(0))
        Line(RollReceiptIndent + DiscountLine(line));
      // A line with a negative amount counts as a discount, not as a negative price. Lines of
      // 5,000 with 500 off and of -300 give a list total of 5,000 and a discount total of 800.
      if (amount > Currency(0)) listTotal += amount;
      if (line->Off > Currency(0)) offTotal += line->Off;
      if (amount < Currency(0)) offTotal -= amount;
    }
  Rule();

  if (ReceiptType == 2 && Receipt.ShowTotalPriceAndOff) {
    Line(TotalLine(QStringLiteral("定価計"), listTotal));
    Line(TotalLine(QStringLiteral("値引き"), offTotal));
  }
  // Tax type 1 prints subtotal and tax above the total, type 2 prints the tax in brackets below
  // it, and any other value prints the total alone.
  if (slip->TaxType == 1) {
    Line(TotalLine(QStringLiteral("小　計"), slip->GetSales(1)));
    Line(TotalLine(QStringLiteral("消費税"), slip->GetSales(2)));
  }
  Line(TotalLine(QStringLiteral("合　計"), slip->GetSales(3)));
  if (slip->TaxType == 2) Line(TotalLine(QStringLiteral("内消費税"), slip->GetSales(2), true));
  Rule();

  Line(TotalLine(QStringLiteral("お預り"), slip->ReceivedMoney));
  Line(TotalLine(QStringLiteral("お　釣"), slip->GetChange()));
  Line(QString());
  if (slip->SlipStaff)
    Line(RollReceiptIndent + QStringLiteral("  レジ担当者:") + slip->SlipStaff->GetFullName());

  if (Environment) {
    const QString messageFile = Environment->ProgramDir + QStringLiteral("message.txt");
    // The file is optional and is read again for each receipt, so an edited message appears on the
    // next one.
    if (QFile::exists(messageFile)) {
      TStringList message;
      try {
        message.LoadFromFile(messageFile);
      } catch (const std::exception&) {
        message.Clear();  // an unreadable message file prints no extra lines
      }
      for (int i = 0; i < message.Count(); ++i) Line(RollReceiptIndent + message.Strings(i));
    }
  }
  Line(QString());
  Line(RollReceiptIndent + QStringLiteral("No.") +
       QStringLiteral("%1").arg(slip->ID(), 10, 10, QLatin1Char('0')));
  Line(QString());
  Line(QString());
  Channel.Close();
}

}  // namespace

QString RollReceiptCaption(const QString& caption, int column) {
  const int length = Cp932Length(caption);
  if (length <= column) return caption + QString(column - length, u' ');
  return Cp932LeftBytes(caption, column);
}

void WriteRollReceipt(const TVesmarSlip* slip, bool wide, TPrinterTextChannel& channel) {
  // Without a slip the channel is neither written to nor closed.
  if (!slip) return;
  TRollReceiptWriter(slip, wide, channel).Write();
}

bool PrintRollReceipt(const TVesmarSlip* slip, bool wide) {
  // The first call fetches the factory, the second makes a channel, which lives until this
  // function returns.
  std::unique_ptr<TPrinterTextChannel> channel = RollReceiptChannelFactory()();
  if (!channel->CanPrint()) return false;
  WriteRollReceipt(slip, wide, *channel);
  return true;
}

QPicture RollReceiptPicture(const TVesmarSlip* slip, bool wide) {
  // Collects the lines in memory, so the preview does not ask whether a printer can print.
  TRecordingTextChannel lines;
  WriteRollReceipt(slip, wide, lines);
  return ReceiptLinesPicture(lines.Lines);
}
