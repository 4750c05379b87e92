/*
 * Turns the bytes of a vCard file into property items, and the items into the fields a customer
 * record takes. Both other loaders end in LoadFromBytes, which joins physical lines into logical
 * ones, splits each at its first colon, decodes the value as the head's parameters say and stores
 * an item. Parse runs last and fills the fields from Items alone. Tels, Mails and Addresses point
 * into Items, so their pointers hold only until Items is changed or loaded again.
 */
#include "customers/address/vCardUtils.h"

#include "platform/rtl/Cp932.h"
#include "platform/rtl/TextLiterals.h"

#include <QFile>
#include <QStringDecoder>

namespace {

// One logical line, still as raw bytes, because each property can name its own character set and
// that is known only once its head has been read.
struct TvCardLine {
  QByteArray Text;
  int LineNo = 0;  // first physical line, from 1
};

// Called only inside the try block of LoadFromBytes, whose catch empties the card before the error
// goes on to the caller.
[[noreturn]] void vCardRefuse(int lineNo, const QString& what) {
  throw EvCardError(U("vCardファイルの形式が正しくありません（%1行目：%2）。\r\n"
                      "このファイルのデータは取り込まれていません。携帯電話から送り直してください。")
                        .arg(lineNo)
                        .arg(what));
}

// Looks for the word anywhere in the head, so both the bare parameter and the "ENCODING=" form
// match.
bool vCardIsQuotedPrintable(const QByteArray& head) {
  return head.toUpper().contains("QUOTED-PRINTABLE");
}

// Text of bytes in the named character set; without one UTF-8 when the bytes are UTF-8,
// else the Japanese code page.
QString vCardDecodeText(const QByteArray& bytes, const QString& charset) {
  const QString cs = charset.trimmed().toUpper();
  if (cs == QLatin1String("UTF-8") || cs == QLatin1String("UTF8")) return QString::fromUtf8(bytes);
  if (cs.isEmpty() || cs == QLatin1String("SHIFT_JIS") || cs == QLatin1String("SHIFT-JIS") ||
      cs == QLatin1String("SJIS") || cs == QLatin1String("CP932") || cs == QLatin1String("WINDOWS-31J") ||
      cs == QLatin1String("MS_KANJI")) {
    if (cs.isEmpty()) {
      // Stateless makes a multi-byte character cut off at the end count as an error, so such bytes
      // go on to the CP932 reading. Pure ASCII passes as UTF-8.
      QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
      const QString text = utf8(bytes);
      if (!utf8.hasError()) return text;
    }
    return FromCp932(bytes);
  }
  // Other names go to Qt's own decoders; a name Qt does not know falls back to CP932 rather than
  // refusing the card.
  QStringDecoder decoder(cs.toLatin1().constData());
  if (decoder.isValid()) return decoder(bytes);
  return FromCp932(bytes);
}

QByteArray vCardDecodeQuotedPrintable(const QByteArray& in) {
  QByteArray out;
  out.reserve(in.size());
  auto hex = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
  };
  for (qsizetype i = 0; i < in.size(); ++i) {
    // An escape needs two characters after the sign: "=41" gives 4 * 16 + 1 = 65, the letter A,
    // while "=4" at the end of the value is copied unchanged.
    if (in[i] == '=' && i + 2 < in.size()) {
      const int h = hex(in[i + 1]), l = hex(in[i + 2]);
      if (h >= 0 && l >= 0) {
        out += char(h * 16 + l);
        i += 2;
        continue;
      }
    }
    out += in[i];  // a sign that is no escape stays as written
  }
  return out;
}

// Splits at ";" not escaped by a backslash; escapes stay for vCardUnescape.
template <class S, class C>
QList<S> vCardSplit(const S& value, C separator, C escape) {
  QList<S> parts;
  S current;
  for (qsizetype i = 0; i < value.size(); ++i) {
    const auto c = value[i];
    // The escape and the character after it are copied as a pair, so an escaped separator does not
    // split: "a\;b;c" gives "a\;b" and "c".
    if (c == escape && i + 1 < value.size()) {
      current += c;
      current += value[++i];
    } else if (c == separator) {
      parts << current;
      current = S();
    } else {
      current += c;
    }
  }
  // The last part is added even when empty, so the result has at least one element; LoadFromBytes
  // relies on this when it takes the front of the head's parts.
  parts << current;
  return parts;
}

// Reads each backslash together with the character after it, so an escaped backslash followed by
// "n" becomes a backslash and an "n", not a line break. Unknown escapes keep their backslash.
QString vCardUnescape(const QString& s) {
  QString out;
  out.reserve(s.size());
  for (qsizetype i = 0; i < s.size(); ++i) {
    if (s[i] == u'\\' && i + 1 < s.size()) {
      const QChar n = s[++i];
      if (n == u'n' || n == u'N')
        out += u'\n';
      else if (n == u';' || n == u',' || n == u'\\' || n == u':')
        out += n;
      else
        out += u'\\', out += n;
    } else {
      out += s[i];
    }
  }
  return out;
}

// Folded lines joined into logical lines.
std::vector<TvCardLine> vCardUnfold(const QByteArray& bytes) {
  std::vector<TvCardLine> lines;
  int lineNo = 0;
  qsizetype pos = 0;
  bool qpOpen = false;  // the last logical line is quoted-printable and ended with "="
  while (pos <= bytes.size()) {
    qsizetype end = pos;
    while (end < bytes.size() && bytes[end] != '\r' && bytes[end] != '\n') ++end;
    // A file that ends in a line break yields no extra empty line here.
    if (end == bytes.size() && pos == end) break;
    QByteArray line = bytes.mid(pos, end - pos);
    pos = end;
    // CR LF, a lone CR and a lone LF each count as one line break, which keeps LineNo in step with
    // the physical lines.
    if (pos < bytes.size() && bytes[pos] == '\r') ++pos;
    if (pos < bytes.size() && bytes[pos] == '\n') ++pos;
    ++lineNo;
    // Tested before the folding rule, because a blank at the start of a quoted-printable
    // continuation belongs to the value and must not be cut off.
    if (qpOpen && !lines.empty()) {
      lines.back().Text.chop(1);  // the soft line break's "="
      lines.back().Text += line;
    } else if (!line.isEmpty() && (line[0] == ' ' || line[0] == '\t') && !lines.empty()) {
      lines.back().Text += line.mid(1);
    } else {
      lines.push_back({line, lineNo});
    }
    const QByteArray& last = lines.empty() ? line : lines.back().Text;
    const qsizetype colon = last.indexOf(':');
    // Worked out anew after each physical line on the joined text, so a value can run over many
    // soft line breaks. Only the part before the colon is searched for the encoding.
    qpOpen = colon > 0 && vCardIsQuotedPrintable(last.left(colon)) && last.endsWith('=');
    if (end == bytes.size()) break;
  }
  return lines;
}

}  // namespace

void TvCardItem::Assign(const TvCardItem& source) {
  Name = source.Name;
  Params = source.Params;
  Values = source.Values;
}

// Resets the fields only. Items stay, since Parse calls this before reading them.
void TvCard::Clear() {
  Version.clear();
  FullName.clear();
  FamilyName.clear();
  GivenName.clear();
  Reading.clear();
  KanaFamilyName.clear();
  KanaGivenName.clear();
  Note.clear();
  Birthday = 0;
  Tels.clear();
  Mails.clear();
  Addresses.clear();
}

bool TvCard::LoadFromFile(const QString& fileName) {
  QFile file(fileName);
  if (!file.open(QIODevice::ReadOnly))
    throw EvCardError(U("vCardファイル %1 を読み込めません。").arg(fileName));
  // Checked before readAll, so an oversized file is never read into memory. Exactly 4 MiB (4194304
  // bytes) is still accepted.
  if (file.size() > MaxFileSize)
    throw EvCardError(U("vCardファイル %1 は大きすぎます。連絡先のファイルではありません。").arg(fileName));
  return LoadFromBytes(file.readAll());
}

bool TvCard::LoadFromLines(const QStringList& lines) {
  return LoadFromBytes(lines.join(QStringLiteral("\r\n")).toUtf8());
}

bool TvCard::LoadFromBytes(const QByteArray& bytes) {
  Items.clear();
  Clear();
  try {
    // A byte-order mark that some phones put in front of a UTF-8 card.
    const std::vector<TvCardLine> lines = vCardUnfold(bytes.startsWith("\xEF\xBB\xBF") ? bytes.mid(3) : bytes);
    int depth = 0;
    int cards = 0;
    for (const TvCardLine& l : lines) {
      if (l.Text.trimmed().isEmpty()) continue;
      const qsizetype colon = l.Text.indexOf(':');
      if (colon < 0) {
        // A line that neither folds nor holds a property: one more value of the item before.
        if (!Items.empty() && depth > 0) Items.back()->Values << vCardDecodeText(l.Text, QString());
        continue;
      }
      const QByteArray head = l.Text.left(colon);
      const QByteArray raw = l.Text.mid(colon + 1);
      const QList<QByteArray> headParts = vCardSplit<QByteArray, char>(head, ';', '\\');
      QString name = QString::fromLatin1(headParts.front()).trimmed().toUpper();
      // "item1.TEL" becomes "TEL".
      if (const qsizetype dot = name.lastIndexOf(u'.'); dot >= 0) name = name.mid(dot + 1);  // group prefix
      if (name == QLatin1String("BEGIN") && raw.trimmed().toUpper() == "VCARD") {
        if (depth > 0) vCardRefuse(l.LineNo, U("カードの中に別のカードがあります"));
        ++depth;
        continue;
      }
      if (name == QLatin1String("END") && raw.trimmed().toUpper() == "VCARD") {
        if (depth == 0) vCardRefuse(l.LineNo, U("カードの始まりがありません"));
        --depth;
        ++cards;
        continue;
      }
      if (depth == 0) continue;  // text outside a card

      auto item = std::make_unique<TvCardItem>();
      item->Name = name;
      QString charset;
      bool qp = false, base64 = false;
      for (qsizetype i = 1; i < headParts.size(); ++i) {
        const QString p = QString::fromLatin1(headParts[i]).trimmed();
        item->Params << p;
        const QString u = p.toUpper();
        if (u == QLatin1String("QUOTED-PRINTABLE") || u == QLatin1String("ENCODING=QUOTED-PRINTABLE")) qp = true;
        if (u == QLatin1String("BASE64") || u == QLatin1String("ENCODING=BASE64") || u == QLatin1String("ENCODING=B"))
          base64 = true;
        // "CHARSET=" has 8 characters, so mid(8) leaves just the name of the character set.
        if (u.startsWith(QLatin1String("CHARSET="))) charset = p.mid(8);
      }
      if (base64) {
        QByteArray compact = raw;
        // Joining folded lines can leave blanks inside the value; they go first because the strict
        // decoding below would reject them.
        compact.replace(' ', QByteArray()).replace('\t', QByteArray());
        const auto decoded = QByteArray::fromBase64Encoding(compact, QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded) vCardRefuse(l.LineNo, U("%1 のBASE64の値が正しくありません").arg(name));
        item->Values << vCardDecodeText(*decoded, charset);
      } else if (qp) {
        // Split while still encoded, so a semicolon written as "=3B" stays part of its value.
        // "=E5=B1=B1;=E5=A4=AA" in UTF-8 gives the two values "山" and "太".
        for (const QByteArray& part : vCardSplit<QByteArray, char>(raw, ';', '\\'))
          item->Values << vCardUnescape(vCardDecodeText(vCardDecodeQuotedPrintable(part), charset));
      } else {
        // Here decoding comes before splitting: in CP932 the second byte of a character can equal
        // the backslash (表 is 95 5C), and splitting the bytes would take it for an escape.
        for (const QString& part : vCardSplit<QString, QChar>(vCardDecodeText(raw, charset), u';', u'\\'))
          item->Values << vCardUnescape(part);
      }
      Items.push_back(std::move(item));
    }
    if (depth > 0) vCardRefuse(lines.empty() ? 1 : lines.back().LineNo, U("カードの終わりがありません"));
    if (cards == 0) vCardRefuse(1, U("カードがありません"));
  } catch (...) {
    Items.clear();
    Clear();
    throw;
  }
  Parse();
  return true;
}

// Rebuilds all fields from Items, so it can be run again after the items were changed.
void TvCard::Parse() {
  Clear();
  auto joinName = [](const QString& family, const QString& given) {
    return given.isEmpty() ? family : family + u' ' + given;
  };
  for (const auto& owned : Items) {
    const TvCardItem& item = *owned;
    const QStringList& v = item.Values;
    // A missing value reads as empty text, so an N item with only a family name gives a FullName
    // without a trailing blank.
    auto at = [&](int i) { return i < v.size() ? v.at(i).trimmed() : QString(); };
    if (item.Name == QLatin1String("VERSION")) {
      Version = at(0);
    } else if (item.Name == QLatin1String("N")) {
      FamilyName = at(0);
      GivenName = at(1);
      FullName = joinName(FamilyName, GivenName);
    } else if (item.Name == QLatin1String("SOUND")) {
      KanaFamilyName = at(0);
      KanaGivenName = at(1);
      Reading = joinName(KanaFamilyName, KanaGivenName);
    } else if (item.Name == QLatin1String("NOTE")) {
      Note = v.join(u'\n');
    } else if (item.Name == QLatin1String("TEL")) {
      // The pointer stays good while Items grows, because the vector holds unique_ptrs and the
      // item itself does not move.
      Tels.push_back({item.FirstValue(), &item});
    } else if (item.Name == QLatin1String("EMAIL")) {
      Mails.push_back({item.FirstValue(), &item});
    } else if (item.Name == QLatin1String("ADR")) {
      Addresses.push_back({at(2), at(3), at(4), at(5), at(6), &item});
    } else if (item.Name == QLatin1String("BDAY")) {
      const QString text = at(0);
      // Only eight digits are taken: "19800229" is split into 1980, 02 and 29. "1980-02-29" has
      // ten characters and leaves Birthday as it was.
      bool digits = text.size() == 8;
      for (QChar c : text) digits = digits && c.isDigit();
      TDateTime date = 0;
      if (digits && TryEncodeDate(text.left(4).toInt(), text.mid(4, 2).toInt(), text.mid(6, 2).toInt(), date))
        Birthday = date;
    }
  }
}
