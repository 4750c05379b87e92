/*
 * Builds a goods receipt line by line from a slip and sends it to a printer channel in print
 * order. The two formatters share one layout, 18 + 3 + 8 and 18 + 11 bytes, so the amounts of
 * goods and totals end in the same column at byte 29. The writer collects the footer text before
 * it prints anything, takes the sums from the slip, and closes the channel once it has begun
 * printing, whether or not a step fails.
 */
#include "goods/register/PosRegReceipt.h"

#include "core/model/ShopClasses.h"
#include "core/model/VesmarSlipClasses.h"
#include "core/settings/VesmarEnvironments.h"
#include "platform/rtl/Cp932.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/Formats.h"
#include "platform/rtl/StringList.h"
#include "slips/settle/ReceiptTextChannel.h"
#include "slips/settle/RollReceipt.h"

#include <QFile>

namespace {

const QString ReceiptFont = QStringLiteral("ＭＳ ゴシック");

QString ReceiptYen(Currency amount) { return FormatFloat(QStringLiteral(",0"), amount.ToDouble()); }

}  // namespace

// A count of 2 at 1500 gives the caption field, "  2" and "   1,500". rightJustified never cuts,
// so a count above 999 pushes the amount to the right.
QString FormatReceiptItemLine(const QString& caption, int count, Currency amount) {
  return RollReceiptCaption(caption, 18) + QString::number(count).rightJustified(3, u' ') +
         ReceiptYen(amount).rightJustified(8, u' ');
}

QString FormatReceiptTotalLine(const QString& label, Currency amount) {
  const int length = Cp932Length(label);
  return label + QString(std::max(0, 18 - length), u' ') + ReceiptYen(amount).rightJustified(11, u' ');
}

QStringList ReadReceiptMessageLines() {
  QStringList lines;
  if (!Environment) return lines;
  const QString file = Environment->ProgramDir + QStringLiteral("message.txt");
  if (!QFile::exists(file)) return lines;
  TStringList message;
  try {
    message.LoadFromFile(file);
  } catch (const std::exception&) {
    return lines;  // an unreadable footer prints no lines
  }
  for (int i = 0; i < message.Count(); ++i) lines << message.Strings(i);
  return lines;
}

void WritePosRegReceipt(const TVesmarSlip* slip, TPrinterTextChannel& channel) {
  if (!slip) return;
  const QStringList message = ReadReceiptMessageLines();
  // The goods lines and the totals must agree: with amounts before discount, the extra list price
  // and discount totals lead down to the subtotal; with net amounts they are left out.
  const bool listPrices = Environment && Environment->Slip.ReceiptType == 2;
  try {
    channel.SetFont(ReceiptFont, 10, true);
    channel.WriteLine(QStringLiteral("　　　領　　収　　証"));
    channel.WriteLine(slip->Shop ? slip->Shop->GetCaption() : QString());
    channel.SetFont(ReceiptFont, 9, false);
    // A missing shop or address still writes its lines, with empty text, so the heading keeps its
    // number of lines.
    const TAddress* address = slip->Shop ? slip->Shop->Address() : nullptr;
    channel.WriteLine(address ? address->Address1() : QString());
    channel.WriteLine(address ? address->Address2() : QString());
    channel.WriteLine(address ? address->Tel1 : QString());
    channel.WriteLine(QString());
    channel.WriteLine(FormatDateTime(QStringLiteral("yyyy\"年\"mm\"月\"dd\"日（\"ddd\"） \""), slip->Date) +
                      FormatDateTime(QStringLiteral("hh:nn"), slip->OutTime));
    channel.WriteLine(QString());
    const TVesmarSlipItemList* items = slip->Items();
    for (int i = 0; i < items->Count(); ++i) {
      const TVesmarSlipItem* line = items->GetItem(i);
      channel.WriteLine(FormatReceiptItemLine(line->GetCaption(), line->Count,
                                              listPrices ? line->GetAmount() : line->GetNetAmount()));
    }
    if (listPrices) {
      channel.WriteLine(FormatReceiptTotalLine(QStringLiteral("定価計"), slip->GetSales(6)));
      channel.WriteLine(FormatReceiptTotalLine(QStringLiteral("値引き"), slip->GetSales(7)));
    }
    channel.WriteLine(FormatReceiptTotalLine(QStringLiteral("小　計"), slip->GetSales(1)));
    channel.WriteLine(FormatReceiptTotalLine(QStringLiteral("消費税"), slip->GetSales(2)));
    channel.WriteLine(QString(30, u'-'));
    channel.WriteLine(FormatReceiptTotalLine(QStringLiteral("合　計"), slip->GetSales(3)));
    channel.WriteLine(FormatReceiptTotalLine(QStringLiteral("お預り"), slip->ReceivedMoney));
    channel.WriteLine(FormatReceiptTotalLine(QStringLiteral("お　釣"), slip->GetChange()));
    channel.WriteLine(QString());
    for (const QString& line : message) channel.WriteLine(line);
    channel.WriteLine(QString());
    // ID 123 prints as No.0000000123; a negative ID prints as ten zeros.
    channel.WriteLine(QStringLiteral("No.") +
                      QString::number(std::max(0, slip->ID())).rightJustified(10, u'0'));
    channel.WriteLine(QString());
    channel.WriteLine(QString());
  } catch (...) {
    channel.Close();
    throw;
  }
  channel.Close();
}
