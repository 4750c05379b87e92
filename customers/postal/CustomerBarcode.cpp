// The postal customer barcode: the address code (seven-digit postal code followed by the
// block and house numbers of the address) and the barcode text built from it, after the
// postal service's published rules.
//
// ExtractAddressNumbers, in order:
//  A. half-width form; "&", "/", "." and the middle dot (either width) removed;
//  B. the block words (丁目, 丁, 番地, 番, 号, 地割, 線, の, ノ, ﾉ) become ";" and the text is cut
//     there: each piece a ";" ended gets its kanji numerals turned into digits and a "-";
//     the rest after the last ";" is kept as it is;
//  C. kanji numerals: 二十三 → 23, 十一 → 11, 二十 → 20, 十 → 10;
//  D. every character other than an ASCII letter or digit becomes "-";
//  E. a single letter stays (one "F" is a floor mark and goes), longer runs of letters go;
//     a final "F" after a digit goes;
//  F. "-" runs collapse, and a letter item joins the number before it ("3-4A") or after it
//     ("A12").
#include "customers/postal/PostNoDm.h"

#include "platform/rtl/TextLiterals.h"
#include "platform/rtl/WidthMap.h"

namespace {

bool BarcodeIsLetter(QChar c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }
bool BarcodeIsDigit(QChar c) { return c >= u'0' && c <= u'9'; }

QString BarcodeNumeralOf(QChar c) {
  static const QString digits = U("零一二三四五六七八九");
  const int d = digits.indexOf(c);
  if (d >= 0) return QString::number(d);
  if (c == U("十").front()) return QStringLiteral("10");
  if (c == U("百").front()) return QStringLiteral("100");
  if (c == U("千").front()) return QStringLiteral("1000");
  if (c == U("万").front()) return QStringLiteral("10000");
  return QString(c);
}

// Step C over one piece.
QString BarcodeKanjiNumerals(const QString& piece) {
  QString out;
  bool lastWasDigit = false;
  for (int i = 0; i < piece.size(); ++i) {
    const QString mapped = BarcodeNumeralOf(piece.at(i));
    const bool nextIsDigit = i + 1 < piece.size() && BarcodeIsDigit(BarcodeNumeralOf(piece.at(i + 1)).front());
    if (mapped.size() >= 2) {  // 十, 百, 千, 万
      if (lastWasDigit)
        out += nextIsDigit ? QString() : QStringLiteral("0");
      else
        out += nextIsDigit ? QStringLiteral("1") : mapped;
    } else if (BarcodeIsDigit(mapped.front())) {
      out += mapped;
      lastWasDigit = true;
    } else {
      out += mapped;
      lastWasDigit = false;
    }
  }
  return out;
}

// Step E.
QString BarcodeLetters(const QString& text) {
  QString out;
  QString run;
  for (int i = 0; i < text.size(); ++i) {
    const QChar c = text.at(i);
    const bool last = i == text.size() - 1;
    if (BarcodeIsLetter(c)) {
      if (last) {
        if (run.isEmpty()) out += c;  // a run before it goes with it
        run.clear();
      } else {
        run += c;
      }
      continue;
    }
    if (!run.isEmpty()) {
      out += (run.size() == 1 && run != QLatin1String("F")) ? run : QStringLiteral("-");
      run.clear();
    }
    out += c;
  }
  if (out.size() > 2 && out.endsWith(u'F') && BarcodeIsDigit(out.at(out.size() - 2))) out.chop(1);
  return out;
}

// Step F.
QString BarcodeJoinItems(const QString& text) {
  QStringList items = text.split(u'-', Qt::SkipEmptyParts);
  for (int i = static_cast<int>(items.size()) - 1; i >= 0; --i) {
    if (!BarcodeIsLetter(items.at(i).front())) continue;
    if (BarcodeIsLetter(items.at(i).back()) && i + 1 < items.size()) {
      items[i] += items.at(i + 1);
      items.removeAt(i + 1);
    }
    if (i > 0) {
      items[i - 1] += items.at(i);
      items.removeAt(i);
    }
  }
  return items.join(u'-');
}

// Check values of the code characters: digits 0-9, "-" 10, the control characters A-H 11-18.
int BarcodeCheckValue(QChar c) {
  if (BarcodeIsDigit(c)) return c.unicode() - u'0';
  if (c == u'-') return 10;
  return 11 + (c.unicode() - u'A');
}

}  // namespace

QString TDModulePostNo::ExtractAddressNumbers(const QString& address) {
  // A.
  QString text = ToHalfWidth(address);
  for (const char* mark : {"&", "＆", "/", "／", ".", "．", "・", "･"}) text.remove(U(mark));
  // B.
  for (const char* word : {"丁目", "丁", "番地", "番", "号", "地割", "線", "の", "ノ", "ﾉ"})
    text.replace(U(word), QStringLiteral(";"));
  text.replace(U("；"), QStringLiteral(";"));
  const QStringList pieces = text.split(u';');
  QString joined;
  for (int i = 0; i + 1 < pieces.size(); ++i) joined += BarcodeKanjiNumerals(pieces.at(i)) + u'-';
  joined += pieces.back();
  // D.
  for (QChar& c : joined)
    if (!BarcodeIsLetter(c) && !BarcodeIsDigit(c)) c = u'-';
  // E, F.
  return BarcodeJoinItems(BarcodeLetters(joined));
}

QString TDModulePostNo::MakeAddressCode(QString postNo, const QString& address) {
  if (!PostNoTableExists()) return {};
  ValidatePostNo(postNo);
  QString rest = address;
  for (const TPostNoRow& row : RowsOfPostNo(postNo, false)) {
    const QString town = row.Town + (row.Town2.isEmpty() ? QString() : CleanPostNoTown2(row.Town2));
    if (town.isEmpty()) continue;
    const int at = rest.indexOf(town);
    if (at >= 0) rest = rest.mid(at + town.size());
  }
  return postNo + ExtractAddressNumbers(rest);
}

QString TDModulePostNo::MakeCustomerBarcode(const QString& addressCode) {
  QString code;
  for (QChar c : addressCode) {
    if (code.size() >= 20) break;
    if (BarcodeIsDigit(c) || c == u'-') {
      code += c;
    } else if (BarcodeIsLetter(c)) {
      const int n = c.toUpper().unicode() - u'A';
      code += QChar(u'A' + n / 10);  // A for A-J, B for K-T, C for U-Z
      if (code.size() < 20) code += QChar(u'0' + n % 10);
    }
  }
  while (code.size() < 20) code += u'D';
  int sum = 0;
  for (QChar c : code) sum += BarcodeCheckValue(c);
  const int check = 19 - sum % 19;
  QChar checkChar;
  if (check < 10)
    checkChar = QChar(u'0' + check);
  else if (check == 10)
    checkChar = u'-';
  else if (check <= 18)
    checkChar = QChar(u'A' + (check - 11));
  else
    checkChar = u'0';
  return u'(' + code + checkChar + u')';
}
