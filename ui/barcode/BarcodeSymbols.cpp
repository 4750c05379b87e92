/*
 * Turns the text in bar.Code into a string of digits, one per bar or space, which the caller
 * scales and paints. An odd digit is a bar and an even one a space, and digit / 2 + 1 is its width
 * in modules; the customer code instead uses each digit as a mask of three rows. EncodeBar picks
 * the encoder by type. Every encoder clears SymbolText first and fills it, check characters
 * included, only when it succeeds. Input that an encoder rejects gives an empty pattern, so
 * callers must test for that.
 */
#include "ui/barcode/BarcodeSymbols.h"

#include <QList>
#include <QStringList>

#include <array>

namespace {

// Accepts ASCII digits only, because DigitAt subtracts '0' and its result indexes tables. An empty
// string passes, so callers check the length or emptiness themselves.
bool IsDigits(const QString& s) {
  for (QChar c : s)
    if (c < u'0' || c > u'9') return false;
  return true;
}

int DigitAt(const QString& s, int index) { return s.at(index).unicode() - u'0'; }

// ---- EAN / UPC ------------------------------------------------------------------------

// Left-hand odd (set A), left-hand even (set B) and right-hand (set C) digit patterns.
constexpr std::array<const char*, 10> JanSetA = {"0001101", "0011001", "0010011", "0111101", "0100011",
                                                 "0110001", "0101111", "0111011", "0110111", "0001011"};
constexpr std::array<const char*, 10> JanSetB = {"0100111", "0110011", "0011011", "0100001", "0011101",
                                                 "0111001", "0000101", "0010001", "0001001", "0010111"};
constexpr std::array<const char*, 10> JanSetC = {"1110010", "1100110", "1101100", "1000010", "1011100",
                                                 "1001110", "1010000", "1000100", "1001000", "1110100"};
// EAN-13: the sets of digits 2 to 7 by the leading digit.
constexpr std::array<const char*, 10> JanLeadParity = {"AAAAAA", "AABABB", "AABBAB", "AABBBA", "ABAABB",
                                                       "ABBAAB", "ABBBAA", "ABABAB", "ABABBA", "ABBABA"};
// UPC-E, number system 0: the sets of the six digits by the check digit (A odd, B even).
constexpr std::array<const char*, 10> UpcEParity = {"BBBAAA", "BBABAA", "BBAABA", "BBAAAB", "BABBAA",
                                                    "BAABBA", "BAAABB", "BABABA", "BABAAB", "BAABAB"};

QString JanDigit(int digit, char set) {
  const char* p = set == 'A' ? JanSetA[digit] : set == 'B' ? JanSetB[digit] : JanSetC[digit];
  return QString::fromLatin1(p);
}

// ---- two-width tables -----------------------------------------------------------------

const QString Code39Chars = QStringLiteral("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%");
// Positions 0 to 15 are data characters and 16 to 19 the start and stop letters; EncodeNW7 relies
// on that border.
const QString NW7Chars = QStringLiteral("0123456789-$:/.+ABCD");

// Wide elements of the 2-of-5 digits, weights 1, 2, 4, 7, 0 (4 + 7 stands for 0).
constexpr std::array<const char*, 10> TwoOfFive = {"nnwwn", "wnnnw", "nwnnw", "wwnnn", "nnwnw",
                                                   "wnwnn", "nwwnn", "nnnww", "wnnwn", "nwnwn"};

// Code 39: nine elements (five bars, four spaces), "1" marking a wide one, bar first.
// The 40 characters with two wide bars follow the 2-of-5 bar order in groups of ten
// ("1".."9","0" / "A".."J" / "K".."T" / "U".."Z","-","."," ","*"), the group naming the
// wide space; "$", "/", "+", "%" have three wide spaces and no wide bar.
QString Code39Elements(int value) {
  static const std::array<const char*, 4> Special = {"010101000", "010100010", "010001010", "000101010"};
  if (value < 0) value = 43;  // "*", start and stop
  if (value >= 39 && value <= 42) return QString::fromLatin1(Special[value - 39]);
  // Position of the character inside the order "1234567890" of its group, and its group.
  int group, place;
  if (value <= 9) {
    group = 0;
    place = value;
  } else if (value <= 35) {
    group = (value - 10) / 10 + 1;
    place = (value - 10) % 10 + 1;  // "A" behaves as "1", "J" as "0"
    if (place == 10) place = 0;
  } else {  // "-" ".", " ", then "*" as 43
    group = 3;
    // "-", "." and " " follow "Z" at places 7, 8 and 9 of the last group, and "*" takes the place
    // of "0".
    place = value == 43 ? 0 : value - 36 + 7;
  }
  const char* bars = TwoOfFive[place];
  // Wide space by group: "1".."0" second, "A".."J" third, "K".."T" fourth, "U".."*" first.
  static const std::array<int, 4> WideSpace = {1, 2, 3, 0};
  QString out;
  for (int i = 0; i < 5; ++i) {
    out += bars[i] == 'w' ? u'1' : u'0';
    if (i < 4) out += i == WideSpace[group] ? u'1' : u'0';
  }
  return out;
}

// Codabar: seven elements, bar first, "1" wide.
constexpr std::array<const char*, 20> NW7Elements = {"0000011", "0000110", "0001001", "1100000", "0010010",
                                                     "1000010", "0100001", "0100100", "0110000", "1001000",
                                                     "0001100", "0011000", "1000101", "1010001", "1010100",
                                                     "0010101", "0011010", "0101001", "0001011", "0001110"};

// Element string of wide/narrow flags starting with a bar, then the narrow gap when asked.
QString TwoWidth(const QString& wideFlags, bool gap) {
  QString out;
  for (int i = 0; i < wideFlags.size(); ++i) {
    const bool bar = i % 2 == 0;
    const bool wide = wideFlags.at(i) == u'1' || wideFlags.at(i) == u'w';
    out += QChar(u'0' + (wide ? 2 : 0) + (bar ? 1 : 0));
  }
  if (gap) out += u'0';
  return out;
}

// The spaces carry no data here, so a digit takes ten elements: "wnnnw" becomes "3010101030".
QString BarsOnly(const char* flags) {  // five bars each followed by a narrow space
  QString out;
  for (int i = 0; i < 5; ++i) out += flags[i] == 'w' ? QStringLiteral("30") : QStringLiteral("10");
  return out;
}

// Already in pattern digits: three bars and three spaces, the last being the narrow gap, so no
// conversion through TwoWidth is needed.
constexpr std::array<const char*, 10> NecDigits = {"321010", "101230", "103030", "103210", "121030",
                                                   "121210", "123010", "301030", "301210", "303010"};

// ---- customer barcode -----------------------------------------------------------------

// The three bars of the digits, the hyphen (10) and CC1 to CC8 (11 to 18): L long, A
// ascender, D descender, T timing.
constexpr std::array<const char*, 19> CustomerBars = {"LTT", "LLT", "LDA", "DLA", "LAD", "LTL", "DAL",
                                                      "ALD", "ADL", "TLL", "TLT", "DAT", "DTA", "ADT",
                                                      "TDA", "ATD", "TAD", "TTL", "LLL"};

// Translates each bar into its row mask: 7 is full height, 6 the upper two rows, 3 the lower two
// and 2 the middle alone. Digit 0, "LTT", becomes "702020". The value must be 0 to 18, as it
// indexes the table unchecked.
QString CustomerSymbol(int value) {
  QString out;
  for (const char* p = CustomerBars[value]; *p; ++p) {
    switch (*p) {
      case 'L':
        out += u'7';
        break;
      case 'A':
        out += u'6';
        break;
      case 'D':
        out += u'3';
        break;
      default:
        out += u'2';
        break;
    }
    out += u'0';
  }
  return out;
}

// ---- Code 128 -------------------------------------------------------------------------

// Element widths (bar, space, ...) of the values 0 to 105 and the stop.
constexpr std::array<const char*, 107> Code128Widths = {
    "212222", "222122", "222221", "121223", "121322", "131222", "122213", "122312", "132212", "221213",
    "221312", "231212", "112232", "122132", "122231", "113222", "123122", "123221", "223211", "221132",
    "221231", "213212", "223112", "312131", "311222", "321122", "321221", "312212", "322112", "322211",
    "212123", "212321", "232121", "111323", "131123", "131321", "112313", "132113", "132311", "211313",
    "231113", "231311", "112133", "112331", "132131", "113123", "113321", "133121", "313121", "211331",
    "231131", "213113", "213311", "213131", "311123", "311321", "331121", "312113", "312311", "332111",
    "314111", "221411", "431111", "111224", "111422", "121124", "121421", "141122", "141221", "112214",
    "112412", "122114", "122411", "142112", "142211", "241211", "221114", "413111", "241112", "134111",
    "111242", "121142", "121241", "114212", "124112", "124211", "411212", "421112", "421211", "212141",
    "214121", "412121", "111143", "111341", "131141", "114113", "114311", "411113", "411311", "113141",
    "114131", "311141", "411131", "211412", "211214", "211232", "2331112"};

// Widths to the element-pattern digits: a bar of w modules is 2(w-1)+1, a space 2(w-1).
QString WidthsToPattern(const char* widths) {
  QString out;
  for (int i = 0; widths[i]; ++i) {
    const int w = widths[i] - '0';
    out += QChar(u'0' + 2 * (w - 1) + (i % 2 == 0 ? 1 : 0));
  }
  return out;
}

// Indexed by value - 64 for code set A. These are also the names a user writes between angle
// brackets, so the spelling here decides what is accepted.
const std::array<const char*, 32> AsciiControlNames = {"NUL", "SOH", "STX", "ETX", "EOT", "ENO", "ACK", "BEL",
                                                       "BS",  "HT",  "LF",  "VT",  "FF",  "CR",  "SO",  "SI",
                                                       "DLE", "DC1", "DC2", "DC3", "DC4", "NAK", "SYN", "ETB",
                                                       "CAN", "EM",  "SUB", "ESC", "FS",  "GS",  "RS",  "US"};

// ---- Code 93 --------------------------------------------------------------------------

const QString Code93Chars = QStringLiteral("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%");
// Values 0 to 42 follow Code93Chars; 43 to 46 are the four shift characters, which have no single
// character of their own.
constexpr std::array<const char*, 47> Code93Widths = {
    "131112", "111213", "111312", "111411", "121113", "121212", "121311", "111114", "131211", "141111",
    "211113", "211212", "211311", "221112", "221211", "231111", "112113", "112212", "112311", "122112",
    "132111", "111123", "111222", "111321", "121122", "131121", "212112", "212211", "211122", "211221",
    "221121", "222111", "112122", "112221", "122121", "123111", "121131", "311112", "311211", "321111",
    "112131", "113121", "211131", "121221", "312111", "311121", "122211"};

}  // namespace

// Weights run 3, 1, 3 from the last digit leftwards, so leading zeros do not change the result.
// "1234567" sums to 21 + 6 + 15 + 4 + 9 + 2 + 3 = 60 and gives 0; without the test for a remainder
// of 0 it would give 10, which is no digit.
int Modulo10Weight3(const QString& digits) {
  int sum = 0;
  for (int i = digits.size() - 1, pos = 1; i >= 0; --i, ++pos) sum += DigitAt(digits, i) * (pos % 2 ? 3 : 1);
  return sum % 10 == 0 ? 0 : 10 - sum % 10;
}

// ---- UPC conversions ------------------------------------------------------------------

QString UPCAToUPCE(const QString& upcA) {
  if (upcA.size() != 11 || !IsDigits(upcA) || upcA.at(0) != u'0') return {};
  auto s = [&](int from, int count) { return upcA.mid(from - 1, count); };
  auto c = [&](int i) { return upcA.at(i - 1); };
  if (s(7, 4) == u"0000" && c(6) != u'0' && c(11) >= u'5') return s(1, 6) + c(11);
  if (s(6, 5) == u"00000" && c(5) != u'0') return s(1, 5) + c(11) + u'4';
  if (s(5, 5) == u"00000" && c(4) >= u'3') return s(1, 4) + s(10, 2) + u'3';
  if (s(5, 4) == u"0000" && c(4) <= u'2') return s(1, 3) + s(9, 3) + c(4);
  return {};
}

// Reverses UPCAToUPCE: "0123455" ends in 5, so it expands to "012345" + "0000" + "5". The extra
// conditions on the fourth, fifth and sixth digits refuse codes the other direction would not
// produce, so each number keeps one short form.
QString UPCEToUPCA(const QString& upcE) {
  if (upcE.size() != 7 || !IsDigits(upcE) || upcE.at(0) != u'0') return {};
  auto t = [&](int from, int count) { return upcE.mid(from - 1, count); };
  auto c = [&](int i) { return upcE.at(i - 1); };
  if (c(7) >= u'5' && c(6) != u'0') return t(1, 6) + QStringLiteral("0000") + c(7);
  if (c(7) == u'4' && c(5) != u'0') return t(1, 5) + QStringLiteral("00000") + c(6);
  if (c(7) == u'3' && c(4) >= u'3') return t(1, 4) + QStringLiteral("00000") + t(5, 2);
  if (c(7) <= u'2') return t(1, 3) + c(7) + QStringLiteral("0000") + t(4, 3);
  return {};
}

// ---- encoders -------------------------------------------------------------------------

QString EncodeJAN(TBarSource& bar) {
  bar.SymbolText.clear();
  const QString& code = bar.Code;
  if ((code.size() != 7 && code.size() != 12) || !IsDigits(code)) return {};
  const QString digits = code + QChar(u'0' + Modulo10Weight3(code));
  QString p = QStringLiteral("101");
  if (digits.size() == 8) {
    for (int i = 0; i < 4; ++i) p += JanDigit(DigitAt(digits, i), 'A');
    p += QStringLiteral("01010");
    for (int i = 4; i < 8; ++i) p += JanDigit(DigitAt(digits, i), 'C');
  } else {
    // The leading digit has no bars of its own; it shows only in the choice of sets for the next
    // six. A leading 4 selects "ABAABB".
    const char* parity = JanLeadParity[DigitAt(digits, 0)];
    for (int i = 1; i < 7; ++i) p += JanDigit(DigitAt(digits, i), parity[i - 1]);
    p += QStringLiteral("01010");
    for (int i = 7; i < 13; ++i) p += JanDigit(DigitAt(digits, i), 'C');
  }
  // The closing guard "101" plus one narrow space, which counts towards the width: a 13-digit code
  // has 3 + 42 + 5 + 42 + 4 = 96 modules.
  p += QStringLiteral("1010");
  bar.SymbolText = digits;
  return p;
}

QString EncodeUPC(TBarSource& bar) {
  bar.SymbolText.clear();
  const QString& code = bar.Code;
  if ((code.size() != 7 && code.size() != 11) || !IsDigits(code)) return {};
  // The check digit of a short code is that of its long form, so it has to be expanded first. This
  // also rejects short codes that have no valid expansion.
  const QString upcA = code.size() == 7 ? UPCEToUPCA(code) : code;
  if (upcA.isEmpty()) return {};
  const int check = Modulo10Weight3(upcA);
  QString p = QStringLiteral("101");
  if (code.size() == 11) {
    const QString digits = upcA + QChar(u'0' + check);
    for (int i = 0; i < 6; ++i) p += JanDigit(DigitAt(digits, i), 'A');
    p += QStringLiteral("01010");
    for (int i = 6; i < 12; ++i) p += JanDigit(DigitAt(digits, i), 'C');
    p += QStringLiteral("1010");
  } else {
    // Neither the leading 0 nor the check digit is drawn as a digit; the check digit shows in the
    // choice of sets. "0123455" expands to "01234500005", sums to 42, gets 8 and so uses "BABAAB".
    const char* parity = UpcEParity[check];
    for (int i = 1; i < 7; ++i) p += JanDigit(DigitAt(code, i), parity[i - 1]);
    p += QStringLiteral("0101010");
  }
  bar.SymbolText = code + QChar(u'0' + check);
  return p;
}

// One character outside the table, lower case included, rejects the whole code. The optional check
// character is the sum of values modulo 43: "A1" gives 10 + 1 = 11, which is "B", and the text
// reads "*A1B*".
QString EncodeCode39(TBarSource& bar) {
  bar.SymbolText.clear();
  if (bar.Code.isEmpty()) return {};
  QString p = TwoWidth(Code39Elements(-1), true);
  int sum = 0;
  for (QChar c : bar.Code) {
    const int v = static_cast<int>(Code39Chars.indexOf(c));
    if (v < 0) return {};
    sum += v;
    p += TwoWidth(Code39Elements(v), true);
  }
  QString text = u'*' + bar.Code;
  if (bar.CD) {
    p += TwoWidth(Code39Elements(sum % 43), true);
    text += Code39Chars.at(sum % 43);
  }
  p += TwoWidth(Code39Elements(-1), true);
  bar.SymbolText = text + u'*';
  return p;
}

QString EncodeNW7(TBarSource& bar) {
  bar.SymbolText.clear();
  if (bar.Code.isEmpty()) return {};
  const int start = static_cast<int>(NW7Chars.indexOf(bar.StartChar));
  const int stop = static_cast<int>(NW7Chars.indexOf(bar.StopChar));
  // Catches both a character that is not in the table (-1) and one that is not a start or stop
  // letter.
  if (start < 16 || stop < 16) return {};
  auto element = [](int v) { return TwoWidth(QString::fromLatin1(NW7Elements[v]), true); };
  QString p = element(start);
  int sum = start + stop;
  for (QChar c : bar.Code) {
    const int v = static_cast<int>(NW7Chars.indexOf(c));
    if (v < 0) return {};
    sum += v;
    p += element(v);
  }
  QString text = bar.StartChar + bar.Code;
  if (bar.CD) {
    // Start and stop count in the sum, and the check character brings it up to a multiple of 16.
    // "123" between two A's sums to 16 + 1 + 2 + 3 + 16 = 38, so the check value is 10, shown as
    // "-". It is below 16, so it cannot become a start or stop letter.
    const int check = sum % 16 == 0 ? 0 : 16 - sum % 16;
    p += element(check);
    text += NW7Chars.at(check);
  }
  p += element(stop);
  bar.SymbolText = text + bar.StopChar;
  return p;
}

QString EncodeITF(TBarSource& bar) {
  bar.SymbolText.clear();
  if (bar.Code.isEmpty() || !IsDigits(bar.Code)) return {};
  QString digits = bar.Code;
  // Digits are drawn in pairs, so the count including the check digit must be even. "123" becomes
  // "0123" without a check digit, but stays as it is with one and ends as "1236". The pair loop
  // would read past the end of an odd string.
  if ((digits.size() + (bar.CD ? 1 : 0)) % 2 == 1) digits.prepend(u'0');
  if (bar.CD) digits += QChar(u'0' + Modulo10Weight3(digits));
  QString p = QStringLiteral("1010");
  for (int i = 0; i < digits.size(); i += 2) {
    // The first digit of a pair sets the bars and the second the spaces between them: "12" gives
    // "3012101032".
    const char* bars = TwoOfFive[DigitAt(digits, i)];
    const char* spaces = TwoOfFive[DigitAt(digits, i + 1)];
    for (int k = 0; k < 5; ++k) {
      p += bars[k] == 'w' ? u'3' : u'1';
      p += spaces[k] == 'w' ? u'2' : u'0';
    }
  }
  p += QStringLiteral("301");
  bar.SymbolText = digits;
  return p;
}

namespace {

// The 2-of-5 family without interleaving: check digit, start, digit elements, stop.
QString EncodeTwoOfFive(TBarSource& bar, bool check, const char* start, QString (*digit)(int),
                        const char* stop) {
  bar.SymbolText.clear();
  if (bar.Code.isEmpty() || !IsDigits(bar.Code)) return {};
  QString digits = bar.Code;
  if (check) digits += QChar(u'0' + Modulo10Weight3(digits));
  QString p = QString::fromLatin1(start);
  for (int i = 0; i < digits.size(); ++i) p += digit(DigitAt(digits, i));
  p += QString::fromLatin1(stop);
  bar.SymbolText = digits;
  return p;
}

QString CtfDigit(int d) { return BarsOnly(TwoOfFive[d]); }
QString MatrixDigit(int d) { return TwoWidth(QString::fromLatin1(TwoOfFive[d]), true); }
QString NecDigit(int d) { return QString::fromLatin1(NecDigits[d]); }

}  // namespace

QString EncodeCTF(TBarSource& bar) { return EncodeTwoOfFive(bar, bar.CD, "303010", CtfDigit, "30103"); }
QString EncodeIATA(TBarSource& bar) { return EncodeTwoOfFive(bar, true, "1010", CtfDigit, "301"); }
QString EncodeMatrix(TBarSource& bar) { return EncodeTwoOfFive(bar, bar.CD, "301010", MatrixDigit, "30101"); }
QString EncodeNEC(TBarSource& bar) { return EncodeTwoOfFive(bar, bar.CD, "3030", NecDigit, "123"); }

QString EncodeCustomer(TBarSource& bar) {
  bar.SymbolText.clear();
  QString work = bar.Code;
  // Ensures the loop below can read 20 characters. Only those first 20 are examined, while the
  // shown text keeps the whole padded string.
  if (work.size() < 21) work += QString(21 - work.size(), u' ');
  constexpr int Fill = 14;  // CC4
  QList<int> symbols;
  for (int i = 0; i < 20 && symbols.size() < 20; ++i) {
    const QChar c = work.at(i);
    if (c >= u'0' && c <= u'9') {
      symbols << c.unicode() - u'0';
    } else if (c == u'-') {
      symbols << 10;
    } else if (c >= u'A' && c <= u'Z') {
      const int n = c.unicode() - u'A';
      // A letter takes two symbols, a control code for its group of ten and a digit: "M" is letter
      // 12 and becomes 12, 2. When only one place is left, the letter is replaced by the fill
      // symbol so the total stays at 20.
      if (symbols.size() <= 18)
        symbols << 11 + n / 10 << n % 10;
      else
        symbols << Fill;
    } else if (c == u' ') {
      symbols << Fill;
    }
  }
  // A postal customer barcode always holds 20 characters: when skipped characters left
  // it short, the rest is filled with CC4 as for the blanks after a short address.
  while (symbols.size() < 20) symbols << Fill;
  int sum = 0;
  for (int v : symbols) sum += v;
  // Brings the sum to a multiple of 19. Twenty fill symbols sum to 280, remainder 14, so the check
  // is 5. Values above 10 are control codes without a character and appear as a blank in the text.
  const int check = sum % 19 == 0 ? 0 : 19 - sum % 19;
  QString p = QStringLiteral("007030");
  for (int v : symbols) p += CustomerSymbol(v);
  p += CustomerSymbol(check);
  p += QStringLiteral("307000");
  bar.SymbolText = work + (check <= 10 ? QStringLiteral("0123456789-").at(check) : QChar(u' '));
  return p;
}

// Names what a value means in a code set (0 is A, 1 is B, 2 is C). Values below 64 read the same
// in A and B; from 64 to 95, A has control names and B the character itself. The start and stop
// values, 103 and up, give an empty string.
QString Code128Token(int codeSet, int value) {
  if (value < 0 || value > 102) return {};
  if (codeSet == 2) {
    if (value < 100) return QStringLiteral("%1").arg(value, 2, 10, QChar(u'0'));
    return value == 100   ? QStringLiteral("CODEB")
           : value == 101 ? QStringLiteral("CODEA")
                          : QStringLiteral("FNC1");
  }
  if (value < 64) return QString(QChar(32 + value));
  if (value < 96) {
    if (codeSet == 0) return QString::fromLatin1(AsciiControlNames[value - 64]);
    return value == 95 ? QStringLiteral("DEL") : QString(QChar(32 + value));
  }
  switch (value) {
    case 96:
      return QStringLiteral("FNC3");
    case 97:
      return QStringLiteral("FNC2");
    case 98:
      return QStringLiteral("SHIFT");
    case 99:
      return QStringLiteral("CODEC");
    case 100:
      return codeSet == 0 ? QStringLiteral("CODEB") : QStringLiteral("FNC4");
    case 101:
      return codeSet == 0 ? QStringLiteral("FNC4") : QStringLiteral("CODEA");
    default:
      return QStringLiteral("FNC1");
  }
}

// Inverts Code128Token by trying each value, so the two cannot drift apart. Returns -1 when the
// set has no such token.
int FindCode128Value(int codeSet, const QString& token) {
  if (codeSet < 0 || codeSet > 2) return -1;
  for (int v = 0; v <= 102; ++v)
    if (Code128Token(codeSet, v) == token) return v;
  return -1;
}

QString EncodeCode128(TBarSource& bar) {
  bar.SymbolText.clear();
  const QString& code = bar.Code;
  if (code.isEmpty()) return {};
  // D is valid for NW7 but names no code set here. The change is written back to the source, so
  // the start character reads A afterwards.
  if (bar.StartChar == u'D') bar.StartChar = u'A';
  int set = bar.StartChar == u'B' ? 1 : bar.StartChar == u'C' ? 2 : 0;
  QString p = WidthsToPattern(Code128Widths[103 + set]);
  int64_t checksum = 103 + set;
  int n = 0;
  int shiftReturn = -1;  // the set to return to after a shifted token
  for (int i = 0; i < code.size();) {
    QString token;
    const QChar c = code.at(i);
    // Splits the code into tokens: "<<" is a plain "<", "<NAME>" a named function in any letter
    // case, and ">" followed by a character gives that character, so ">>" is ">". Without a
    // closing ">" the name runs to the end. In set C a digit pair has to be written as "<12>",
    // since a lone digit matches nothing there and rejects the code.
    if (c == u'<' && i + 1 < code.size() && code.at(i + 1) == u'<') {
      token = QStringLiteral("<");
      i += 2;
    } else if (c == u'<') {
      int close = static_cast<int>(code.indexOf(u'>', i + 1));
      if (close < 0) close = static_cast<int>(code.size());
      token = code.mid(i + 1, close - i - 1).toUpper();
      i = close + 1;
    } else if (c == u'>' && i + 1 < code.size()) {
      token = code.at(i + 1);
      i += 2;
    } else {
      token = c;
      ++i;
    }
    const int value = FindCode128Value(set, token);
    if (value < 0) return {};
    ++n;
    // The start value counts once and each token by its position. "A" after start B gives 104 + 33
    // * 1 = 137, remainder 34, which is "B" in that set.
    checksum += static_cast<int64_t>(value) * n;
    p += WidthsToPattern(Code128Widths[value]);
    const QString name = Code128Token(set, value);
    // A shift moves just the next token to the other set. It is found only in sets A and B, so
    // swapping 0 and 1 is enough; the old set is kept and restored after the next ordinary token.
    if (name == u"SHIFT") {
      if (shiftReturn < 0) shiftReturn = set;
      set = set == 0 ? 1 : 0;
    } else if (name == u"CODEA") {
      set = 0;
    } else if (name == u"CODEB") {
      set = 1;
    } else if (name == u"CODEC") {
      set = 2;
    } else if (shiftReturn >= 0) {
      set = shiftReturn;
      shiftReturn = -1;
    }
  }
  const int check = static_cast<int>(checksum % 103);
  p += WidthsToPattern(Code128Widths[check]);
  p += WidthsToPattern(Code128Widths[106]);
  // Read in the set in force at the end, and escaped below in the notation the input uses, so
  // names and digit pairs appear in angle brackets.
  const QString token = Code128Token(set, check);
  QString shown;
  if (token == u"<")
    shown = QStringLiteral("<<");
  else if (token == u">")
    shown = QStringLiteral(">>");
  else if (token.size() > 1)
    shown = u'<' + token + u'>';
  else
    shown = token;
  bar.SymbolText = bar.StartChar + code + shown;
  return p;
}

QString EncodeCode93(TBarSource& bar) {
  bar.SymbolText.clear();
  const QString& code = bar.Code;
  if (code.isEmpty()) return {};
  QList<int> values;
  for (int i = 0; i < code.size(); ++i) {
    const QChar c = code.at(i);
    if (c == u'<') {
      // A shift character is written as its sign in angle brackets, such as "<$>"; an unbracketed
      // "$" is ordinary data with value 39. A "<" in any other form rejects the code.
      if (i + 2 >= code.size() || code.at(i + 2) != u'>') return {};
      const int shift = static_cast<int>(QStringLiteral("$%/+").indexOf(code.at(i + 1)));
      if (shift < 0) return {};
      values << 43 + shift;
      i += 2;
      continue;
    }
    const int v = static_cast<int>(Code93Chars.indexOf(c));
    if (v < 0) return {};
    values << v;
  }
  // The last value weighs 1 and weights grow leftwards, starting again at 1 after the maximum.
  auto weighted = [](const QList<int>& vs, int maxWeight) {
    int sum = 0;
    for (int i = static_cast<int>(vs.size()) - 1, w = 1; i >= 0; --i) {
      sum += vs.at(i) * w;
      w = w == maxWeight ? 1 : w + 1;
    }
    return sum % 47;
  };
  const int checkC = weighted(values, 20);
  QList<int> withC = values;
  withC << checkC;
  // The second check covers the first, so the order is fixed. For "A1", C is 1 + 10 * 2 = 21, or
  // "L", and K is 21 + 1 * 2 + 10 * 3 = 53, remainder 6. The text reads "(A1L6)".
  const int checkK = weighted(withC, 15);
  QString p = QStringLiteral("101070");
  for (int v : withC) p += WidthsToPattern(Code93Widths[v]);
  p += WidthsToPattern(Code93Widths[checkK]);
  // The start pattern again plus one closing bar, because the last symbol element would otherwise
  // be a space.
  p += QStringLiteral("1010701");
  auto shown = [](int v) {
    static const QStringList shifts = {QStringLiteral("<$>"), QStringLiteral("<%>"), QStringLiteral("</>"),
                                       QStringLiteral("<+>")};
    return v >= 43 ? shifts.at(v - 43) : QString(Code93Chars.at(v));
  };
  bar.SymbolText = u'(' + code + shown(checkC) + shown(checkK) + u')';
  return p;
}

QString EncodeBar(TBarTypes barType, TBarSource& bar) {
  switch (barType) {
    case cbarJAN:
      return EncodeJAN(bar);
    case cbarUPC:
      return EncodeUPC(bar);
    case cbarCODE39:
      return EncodeCode39(bar);
    case cbarNW7:
      return EncodeNW7(bar);
    case cbarITF:
      return EncodeITF(bar);
    case cbarCTF:
      return EncodeCTF(bar);
    case cbarIATA:
      return EncodeIATA(bar);
    case cbarMATRIX:
      return EncodeMatrix(bar);
    case cbarNEC:
      return EncodeNEC(bar);
    case cbarCUSTOMER:
      return EncodeCustomer(bar);
    case cbarCODE128:
      return EncodeCode128(bar);
    case cbarCODE93:
      return EncodeCode93(bar);
  }
  // Reached only by a value outside the listed types; it gives the same empty result as a rejected
  // code and leaves no old text behind.
  bar.SymbolText.clear();
  return {};
}
