/*
 * Turns stamp rows into the card's print text in one pass, carrying a running balance and point
 * sum from row to row, so the order of the list decides what each line shows.
 */
#include "cards/serial/CarnowCardPrint.h"

#include "platform/rtl/Formats.h"

namespace {

QString CarnowPrintColumns(const QString& a, const QString& b, const QString& c, const QString& d) {
  return Format(QStringLiteral("%4s  %4s  %4s  %4s"), {a, b, c, d});
}

}  // namespace

QString CarnowCardPrintText(const TCardDataForFenwin2List& history, const TCardDataForFenwin2* current,
                            bool newCard) {
  // Without a current row the text is empty, even when the history has rows.
  if (!current) return QString();
  std::vector<const TCardDataForFenwin2*> rows;
  if (newCard) {
    rows.push_back(current);
  } else {
    for (int i = 0; i < history.Count(); ++i) rows.push_back(history.Items(i));
  }
  const TDateTime issue = newCard ? current->Date : history.FirstDate();
  // Twelve months with the last day included: an issue on 1 April ends on 31 March of the next
  // year.
  const TDateTime expiry = IncMonth(issue, 12) - 1;
  TStringList lines;
  lines.Add(QStringLiteral("ID:") + Format(QStringLiteral("%6d"), {current->CustomerID}) + u' ' +
            current->CustomerName + QStringLiteral(" 様"));
  lines.Add(QStringLiteral("発 行 日：") + FormatDateTime(QStringLiteral("yyyy/mm/dd"), issue));
  lines.Add(QStringLiteral("有効期限：") + FormatDateTime(QStringLiteral("yyyy/mm/dd"), expiry));
  lines.Add(TCardData::MakePrintRule(QStringLiteral("-")));
  lines.Add(CarnowPrintColumns(QStringLiteral("日付"), QStringLiteral("値引"), QStringLiteral("残高"),
                               QStringLiteral("ﾎﾟｲﾝﾄ")));
  lines.Add(TCardData::MakePrintRule(QStringLiteral("-")));
  int balance = 10000;
  int points = 0;
  for (const TCardDataForFenwin2* row : rows) {
    // Each line shows the state after its own visit: discounts of 500 and 300 print the balances
    // 9500 and 9200, and points of 2 and 3 print 0002 and 0005.
    balance -= row->Off;
    points += row->Point;
    lines.Add(CarnowPrintColumns(FormatDateTime(QStringLiteral("mmdd"), row->Date),
                                 FormatFloat(QStringLiteral("0000"), static_cast<double>(row->Off)),
                                 FormatFloat(QStringLiteral("0000"), static_cast<double>(balance)),
                                 FormatFloat(QStringLiteral("0000"), static_cast<double>(points))));
  }
  return lines.Text();
}
