#include "core/support/CsvCells.h"

#include <QRegularExpression>

namespace {

// A signed number as the program's figures write it: thousands separators in threes, a
// decimal part, a percent sign after, a yen or dollar sign before the digits.
bool CsvIsNumber(const QString& text) {
  static const QRegularExpression number(
      QStringLiteral("^[+-]?[¥￥$]?(?:[0-9]{1,3}(?:,[0-9]{3})+|[0-9]+)(?:\\.[0-9]+)?%?$"));
  return number.match(text).hasMatch();
}

}  // namespace

QString CsvTextCell(const QString& text) {
  if (text.isEmpty()) return text;
  const QChar first = text.at(0);
  const bool sign = first == u'+' || first == u'-';
  const bool runs = sign || first == u'=' || first == u'@' || first == u'\t' || first == u'\r' || first == u'\n';
  if (!runs) return text;
  if (sign && (text.size() == 1 || CsvIsNumber(text))) return text;
  return u'\'' + text;
}

QString CsvField(const QString& text, bool quoteWideBlank) {
  const QString cell = CsvTextCell(text);
  bool quote = false;
  for (QChar c : cell)
    if (c.unicode() <= 0x20 || c == u',' || c == u'"' || (quoteWideBlank && c == QChar(0x3000))) {
      quote = true;
      break;
    }
  if (!quote) return cell;
  QString inner = cell;
  inner.replace(u'"', QStringLiteral("\"\""));
  return u'"' + inner + u'"';
}

QString CsvLine(const QStringList& cells, bool quoteWideBlank) {
  QStringList fields;
  fields.reserve(cells.size());
  for (const QString& c : cells) fields << CsvField(c, quoteWideBlank);
  return fields.join(u',');
}
