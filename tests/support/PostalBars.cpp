/*
 * Turns postal bars into text that a test can compare. The bars go from zint's hexadecimal dump
 * through BarcodeZintBars to a string with one digit per bar, and BarcodeDecodeBars reads such a
 * string back three digits at a time. Neither keeps state between calls apart from the decoding
 * table, which is built on first use.
 */
#include "support/PostalBars.h"

#include "support/TestSupport.h"

#include <QHash>
#include <QStringList>

namespace vesmar::test {

// The published bars of the 19 code characters, long 7, ascender 6, descender 3, timing 2.
QString BarcodeDecodeBars(const QString& bars) {
  static const QHash<QString, QChar> table = [] {
    const char* const triples[] = {"722", "772", "736", "376", "763", "727", "367", "673", "637", "277",
                                   "272", "362", "326", "632", "236", "623", "263", "227", "777"};
    const QString chars = QStringLiteral("0123456789-ABCDEFGH");
    QHash<QString, QChar> t;
    for (int i = 0; i < 19; ++i) t.insert(QString::fromLatin1(triples[i]), chars.at(i));
    return t;
  }();
  // 67 is 2 start bars, 21 characters of 3 bars and 2 stop bars, so the triples lie at 2 to 64 and
  // the last begins at 62.
  if (bars.size() != 67 || !bars.startsWith(QLatin1String("73")) || !bars.endsWith(QLatin1String("37"))) return {};
  QString text = QStringLiteral("(");
  for (int i = 2; i + 3 <= 65; i += 3) text += table.value(bars.mid(i, 3), u'?');
  return text + u')';
}

// The bars zint draws for the data: one digit per bar from its three rows.
QString BarcodeZintBars(const QString& data, bool& refused) {
  const ProcessResult r = RunProgram(QStringLiteral("zint"), {QStringLiteral("-b"), QStringLiteral("JAPANPOST"),
                                                              QStringLiteral("-d"), data, QStringLiteral("--dump")});
  refused = r.ExitCode != 0;
  QStringList rows;
  for (const QString& line : QString::fromLatin1(r.Out).split(u'\n', Qt::SkipEmptyParts)) {
    QString bits;
    const QString hex = QString(line).remove(u' ');
    for (QChar c : hex) {
      const int v = QString(c).toInt(nullptr, 16);
      for (int b = 3; b >= 0; --b) bits += (v >> b) & 1 ? u'1' : u'0';
    }
    rows << bits;
  }
  // A zint that cannot be started also ends here: its exit code stays -1, so refused is set and
  // there are no rows.
  if (rows.size() != 3) return {};
  QString bars;
  for (int col = 0; col < rows.at(1).size(); ++col) {
    auto bit = [&](int row) { return col < rows.at(row).size() && rows.at(row).at(col) == u'1'; };
    // The middle row decides whether the column holds a bar. Upper and lower bits add 4 and 1 to
    // its 2: both give 7, the upper alone 6, the lower alone 3.
    if (bit(1)) bars += QChar(u'0' + (bit(0) ? 4 : 0) + 2 + (bit(2) ? 1 : 0));
  }
  return bars;
}

}  // namespace vesmar::test
