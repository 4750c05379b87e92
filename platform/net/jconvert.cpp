/*
 * Guesses the code of a Japanese byte string and rewrites it in another, using the JIS row and
 * cell pair as the meeting point of the arithmetic. ConvertJapaneseCode detects first and then
 * picks one of six converters. The two that write JIS share JcToJis, which tracks the escape mode,
 * and the two that read it share JcFromJis; each passes in a small function for its own two-byte
 * step. The header encoder sends runs of double-byte text through SjisToJis and then EncodeBase64.
 * The one thing kept between calls is the lookup table in JcCarriable, built on first use and
 * constant afterwards.
 */
#include "platform/net/jconvert.h"

#include "platform/rtl/Cp932.h"

#include <QHash>

namespace {

using uchar8 = unsigned char;

// Byte at pos, or -1 when pos lies past the text.
int JcByte(const QByteArray& s, qsizetype pos) {
  // Since -1 lies outside every range tested with JcIn here, callers can look one byte ahead
  // without checking the length first.
  return pos >= 0 && pos < s.size() ? static_cast<uchar8>(s[pos]) : -1;
}

bool JcIn(int b, int lo, int hi) { return b >= lo && b <= hi; }

const QByteArray JcKanjiIn = QByteArrayLiteral("\x1b$B");
const QByteArray JcKanjiOut = QByteArrayLiteral("\x1b(J");

// Cell bytes of the full-width forms of the half-width katakana 0xA1 to 0xDF.
constexpr uchar8 JcKanaCells[63] = {
    0x23, 0x56, 0x57, 0x22, 0x26, 0x72, 0x21, 0x23, 0x25, 0x27, 0x29, 0x63, 0x65, 0x67, 0x43, 0x3C,
    0x22, 0x24, 0x26, 0x28, 0x2A, 0x2B, 0x2D, 0x2F, 0x31, 0x33, 0x35, 0x37, 0x39, 0x3B, 0x3D, 0x3F,
    0x41, 0x44, 0x46, 0x48, 0x4A, 0x4B, 0x4C, 0x4D, 0x4E, 0x4F, 0x52, 0x55, 0x58, 0x5B, 0x5E, 0x5F,
    0x60, 0x61, 0x62, 0x64, 0x66, 0x68, 0x69, 0x6A, 0x6B, 0x6C, 0x6D, 0x6F, 0x73, 0x2B, 0x2C,
};

// Punctuation (0xA1 to 0xA5), the long vowel mark 0xB0 and the two sound marks 0xDE and 0xDF live
// in the symbol row 0x21; the other katakana are in row 0x25.
uchar8 JcKanaRow(uchar8 kana) {
  return (kana <= 0xA5 || kana == 0xB0 || kana == 0xDE || kana == 0xDF) ? 0x21 : 0x25;
}

// The kana at text[pos] (step is 1 for Shift_JIS, 2 for EUC, where each byte has 0x8E in
// front), combined with a voiced or semi-voiced mark behind it.
TBytePair JcKanaToJis(const QByteArray& text, qsizetype& pos, int step) {
  const int kana = JcByte(text, pos + step - 1);
  // The step is taken before any check, so the caller's loop always moves on. With a 0x8E as the
  // last byte pos ends one past the size, which the loop condition tolerates.
  pos += step;
  if (!JcIn(kana, 0xA1, 0xDF)) return {0x22, 0x2E};  // not a katakana: a geta mark
  TBytePair out{JcKanaRow(static_cast<uchar8>(kana)), JcKanaCells[kana - 0xA1]};
  // In EUC the mark counts only behind its own 0x8E; otherwise the next byte belongs to another
  // character.
  const bool markFollows = step == 1 || JcByte(text, pos) == 0x8E;
  const int mark = markFollows ? JcByte(text, pos + step - 1) : -1;
  // In the JIS katakana row the voiced form sits one cell after the plain one, and for 0xCA to
  // 0xCE the semi-voiced form sits two after. So 0xB6 gives 0x25 0x2B, and 0xB6 0xDE gives 0x25
  // 0x2C; 0xCA 0xDF gives cell 0x4F + 2 = 0x51. A mark that fits no kana is not consumed and is
  // converted on the next call as a character of its own.
  const bool voicedKana = JcIn(kana, 0xB6, 0xC4) || JcIn(kana, 0xCA, 0xCE);
  if (mark == 0xDE && kana == 0xB3) {
    out = {0x25, 0x74};  // ヴ
    pos += step;
  } else if (mark == 0xDE && voicedKana) {
    ++out.Second;
    pos += step;
  } else if (mark == 0xDF && JcIn(kana, 0xCA, 0xCE)) {
    out.Second += 2;
    pos += step;
  }
  return out;
}

// Keeps control bytes, ESC, space and 8-bit values out of a two-byte run, where they would corrupt
// the JIS stream.
bool JcSevenBit(const TBytePair& p) { return JcIn(p.First, 0x21, 0x7E) && JcIn(p.Second, 0x21, 0x7E); }

// Walks Shift_JIS or EUC-JP into JIS. pairOf gives the JIS pair of the two-byte character at
// pos and steps pos past it; false when the character has no JIS form.
template <class PairOf>
QByteArray JcToJis(const QByteArray& text, bool euc, PairOf pairOf) {
  QByteArray out;
  // Two bytes per input byte covers a run of half-width katakana; frequent mode changes can need
  // more, and the array then grows.
  out.reserve(text.size() * 2 + 8);
  bool kanji = false;
  // Both mode switches write an escape only on a real change, so neighbouring characters of one
  // kind share a single escape.
  auto roman = [&] {
    if (kanji) out += JcKanjiOut;
    kanji = false;
  };
  auto twoByte = [&] {
    if (!kanji) out += JcKanjiIn;
    kanji = true;
  };
  // Each branch must advance i. That binds pairOf too: it has to step pos even when it returns
  // false, or this loop would never end.
  for (qsizetype i = 0; i < text.size();) {
    const uchar8 c = static_cast<uchar8>(text[i]);
    if (c == 13 || c == 10 || c <= 0x7F) {
      roman();
      out += static_cast<char>(c);
      ++i;
      continue;
    }
    // The kana test comes before pairOf because these bytes are not the start of an ordinary pair:
    // 0xA1 to 0xDF stand alone in Shift_JIS, and 0x8E is a prefix in EUC.
    const bool kana = euc ? c == 0x8E : JcIn(c, 0xA1, 0xDF);
    TBytePair p;
    if (kana) {
      p = JcKanaToJis(text, i, euc ? 2 : 1);
    } else if (!pairOf(text, i, p)) {
      roman();
      out += '?';
      continue;
    }
    twoByte();
    out += static_cast<char>(p.First);
    out += static_cast<char>(p.Second);
  }
  // Closes a run still open at the end; an empty text gives an empty result without escapes.
  roman();
  return out;
}

// Unicode character -> the first Shift_JIS pair JIS can carry that stands for it.
const QHash<char16_t, TBytePair>& JcCarriable() {
  // The first call fills the table; initialisation of a local static is thread-safe.
  static const QHash<char16_t, TBytePair> table = [] {
    QHash<char16_t, TBytePair> t;
    // The order of the add calls matters: the first pair found for a character stays, so a JIS X
    // 0208 position wins over a duplicate in the NEC rows.
    auto add = [&](int leadLo, int leadHi) {
      for (int a = leadLo; a <= leadHi; ++a)
        for (int b = 0x40; b <= 0xFC; ++b) {
          if (b == 0x7F) continue;
          const char bytes[2] = {static_cast<char>(a), static_cast<char>(b)};
          const QString s = FromCp932(QByteArrayView(bytes, 2));
          // For an invalid pair FromCp932 returns "?" plus the trail byte decoded by itself, so
          // the length alone already rules it out.
          if (s.size() != 1 || s[0] == u'?' || s[0] == QChar(0xFFFD)) continue;
          if (!t.contains(s[0].unicode())) t.insert(s[0].unicode(), {static_cast<uchar8>(a), static_cast<uchar8>(b)});
        }
    };
    add(0x81, 0x84);  // JIS X 0208 symbols, letters, kana
    add(0x88, 0x9F);  // JIS X 0208 kanji
    add(0xE0, 0xEA);
    add(0x87, 0x87);  // the NEC special row (circled digits, Roman numerals ...)
    add(0xED, 0xEE);  // the NEC-selected IBM extensions
    return t;
  }();
  return table;
}

}  // namespace

// Scans until a byte settles the question. The loops stop before the last byte, so an empty or
// one-byte text is jcAscii.
TJapaneseCode DetectJapaneseCode(const QByteArray& s) {
  const qsizetype L = s.size();
  for (qsizetype i = 0; i < std::min<qsizetype>(512, L - 1); ++i) {
    const uchar8 c = static_cast<uchar8>(s[i]);
    if (c < 8 || c == 255) return jcBinary;
  }
  int code = jcAscii;
  qsizetype pos = 0;
  // jcEucOrSjis does not end the scan: a later, unambiguous byte can still turn it into jcEuc or
  // jcSjis.
  while ((code == jcAscii || code == jcEucOrSjis) && pos < L - 1) {
    const int c = JcByte(s, pos);
    if (c == 0x1B) {
      ++pos;
      if (JcByte(s, pos) == '$') {
        ++pos;
        const int d = JcByte(s, pos);
        if (d == 'B') code = jcJis;
        else if (d == '@') code = jcOldJis;
      }
    } else if (c < 8 || c == 255) {
      code = jcBinary;
    } else if (c <= 0x7F) {
    } else if (JcIn(c, 0x81, 0x8D) || JcIn(c, 0x8F, 0x9F)) {
      code = jcSjis;
    } else if (c == 0x8E) {
      // 0x8E is either the EUC katakana prefix or a Shift_JIS lead byte. A next byte in 0xA1 to
      // 0xDF fits both; one elsewhere in the trail range fits only Shift_JIS.
      const int d = JcByte(s, ++pos);
      if (JcIn(d, 0x40, 0x7E) || JcIn(d, 0x80, 0xA0) || JcIn(d, 0xE0, 0xFC)) code = jcSjis;
      else if (JcIn(d, 0xA1, 0xDF)) code = jcEucOrSjis;
    } else if (JcIn(c, 0xA1, 0xDF)) {
      int d = JcByte(s, ++pos);
      if (JcIn(d, 0xF0, 0xFE)) {
        code = jcEuc;
      } else if (JcIn(d, 0xA1, 0xDF)) {
        code = jcEucOrSjis;
      } else if (JcIn(d, 0xE0, 0xEF)) {
        code = jcEucOrSjis;
        // Here the bytes may be a katakana followed by a Shift_JIS lead, or an EUC pair, so the
        // rest of the run is searched for a byte that only one code uses. A byte below 0x40 ends
        // the run, as does the -1 at the end of the text.
        while (d >= 0x40 && pos < L && code == jcEucOrSjis) {
          if (JcIn(d, 0x81, 0x8D) || JcIn(d, 0x8F, 0x9C)) code = jcSjis;
          else if (d == 0xFD || d == 0xFE) code = jcEuc;
          d = JcByte(s, ++pos);
        }
      } else if (JcIn(d, 0, 0x9F)) {
        code = jcSjis;
      }
    } else if (JcIn(c, 0xF0, 0xFE)) {
      code = jcEuc;
    } else if (JcIn(c, 0xE0, 0xEF)) {
      const int d = JcByte(s, ++pos);
      // Second bytes up to 0xA0 are below the EUC range, and 0xFD and 0xFE are above the Shift_JIS
      // one; the values between decide nothing.
      if (JcIn(d, 0x40, 0x7E) || JcIn(d, 0x80, 0xA0)) code = jcSjis;
      else if (d == 0xFD || d == 0xFE) code = jcEuc;
      else if (JcIn(d, 0xA1, 0xFC)) code = jcEucOrSjis;
    }
    ++pos;
  }
  return static_cast<TJapaneseCode>(code);
}

// Two JIS rows share one lead byte: the odd row takes trails 0x40 to 0x9E, the even one 0x9F to
// 0xFC. Row 0x30, cell 0x21 gives trail 0x21 + 0x7E = 0x9F and lead 0x18 + 0x70 = 0x88.
TBytePair JisPairToSjis(unsigned char r, unsigned char c) {
  TBytePair p;
  // The offset grows by one from cell 0x60 on to skip 0x7F, which is no trail byte: 0x5F becomes
  // 0x7E, 0x60 becomes 0x80.
  if (r % 2 == 1) p.Second = static_cast<uchar8>(c + (c < 0x60 ? 0x1F : 0x20));
  else p.Second = static_cast<uchar8>(c + 0x7E);
  // Leads jump from 0x9F (row 0x5E) to 0xE0 (row 0x5F), leaving out the half-width katakana.
  p.First = static_cast<uchar8>((r + 1) / 2 + (r < 0x5F ? 0x70 : 0xB0));
  return p;
}

// The reverse: 0x88 0x9F gives row 0x18 * 2 = 0x30 and cell 0x21. Input is not range-checked; a
// lead from 0xF0 on yields a row above 0x7E, which SjisToJis recognises with JcSevenBit.
TBytePair SjisPairToJis(unsigned char a, unsigned char b) {
  TBytePair p;
  p.First = static_cast<uchar8>(((a < 0xA0 ? a - 0x70 : a - 0xB0) * 2) & 0xFF);
  if (b < 0x9F) {
    p.First = static_cast<uchar8>(p.First - 1);
    p.Second = static_cast<uchar8>(b < 0x80 ? b - 0x1F : b - 0x20);
  } else {
    p.Second = static_cast<uchar8>(b - 0x7E);
  }
  return p;
}

TBytePair SjisJisCarriable(unsigned char lead, unsigned char trail) {
  if (!JcIn(lead, 0xFA, 0xFC)) return {lead, trail};
  const char bytes[2] = {static_cast<char>(lead), static_cast<char>(trail)};
  const QString s = FromCp932(QByteArrayView(bytes, 2));
  if (s.size() != 1) return {lead, trail};
  // A character without a twin keeps its own pair, which JcSevenBit then rejects in SjisToJis.
  return JcCarriable().value(s[0].unicode(), TBytePair{lead, trail});
}

TBytePair SjisKanaToJis(const QByteArray& text, qsizetype& pos) { return JcKanaToJis(text, pos, 1); }

TBytePair EucKanaToJis(const QByteArray& text, qsizetype& pos) { return JcKanaToJis(text, pos, 2); }

QByteArray SjisToJis(const QByteArray& text) {
  return JcToJis(text, false, [](const QByteArray& s, qsizetype& i, TBytePair& p) {
    const int a = JcByte(s, i), b = JcByte(s, i + 1);
    if (b < 0) {  // a lead byte cut off at the end
      i += 1;
      return false;
    }
    // Both bytes are consumed before the test, so a pair without a JIS form becomes one "?", not
    // two.
    i += 2;
    const TBytePair carried = SjisJisCarriable(static_cast<uchar8>(a), static_cast<uchar8>(b));
    p = SjisPairToJis(carried.First, carried.Second);
    return JcSevenBit(p);
  });
}

QByteArray EucToJis(const QByteArray& text) {
  return JcToJis(text, true, [](const QByteArray& s, qsizetype& i, TBytePair& p) {
    const int a = JcByte(s, i), b = JcByte(s, i + 1);
    if (b < 0) {
      i += 1;
      return false;
    }
    i += 2;
    // An EUC pair is the JIS pair with the high bits set: 0xB0 0xA1 is 0x30 0x21.
    p = {static_cast<uchar8>(a & 0x7F), static_cast<uchar8>(b & 0x7F)};
    return JcSevenBit(p);
  });
}

namespace {

// twoByte receives the index of the current byte, appends what it converts and returns the next
// index, which must be larger.
template <class TwoByte>
QByteArray JcFromJis(const QByteArray& text, TwoByte twoByte) {
  QByteArray out;
  out.reserve(text.size());
  bool kanji = false;
  for (qsizetype i = 0; i < text.size();) {
    const uchar8 c = static_cast<uchar8>(text[i]);
    if (c == 0x1B) {
      const int d = JcByte(text, i + 1);
      if (d == '$') kanji = true;
      else if (d == '(') kanji = false;
      // Every escape is taken as three bytes long and dropped from the output; only its second
      // byte selects the mode, so ESC $ B and ESC $ @ act alike.
      i += 3;
      continue;
    }
    if (kanji) {
      i = twoByte(text, i, out);
    } else {
      out += static_cast<char>(c);
      ++i;
    }
  }
  return out;
}

}  // namespace

QByteArray JisToSjis(const QByteArray& text) {
  return JcFromJis(text, [](const QByteArray& s, qsizetype i, QByteArray& out) {
    const int r = JcByte(s, i), c = JcByte(s, i + 1);
    if (c < 0) return i + 1;  // half a character at the end
    const TBytePair p = JisPairToSjis(static_cast<uchar8>(r), static_cast<uchar8>(c));
    out += static_cast<char>(p.First);
    out += static_cast<char>(p.Second);
    return i + 2;
  });
}

QByteArray JisToEuc(const QByteArray& text) {
  return JcFromJis(text, [](const QByteArray& s, qsizetype i, QByteArray& out) {
    const uchar8 b = static_cast<uchar8>(s[i]);
    // Works byte by byte, as no pairing is needed to set the high bit; a line break inside a
    // two-byte run passes unchanged.
    out += static_cast<char>(JcIn(b, 0x21, 0x7E) ? b | 0x80 : b);
    return i + 1;
  });
}

QByteArray EucToSjis(const QByteArray& text) {
  QByteArray out;
  out.reserve(text.size());
  for (qsizetype i = 0; i < text.size();) {
    const uchar8 c = static_cast<uchar8>(text[i]);
    if (c < 0x81 || c == 0xFF) {
      out += static_cast<char>(c);
      ++i;
    } else if (c == 0x8E) {
      // The kana byte is the same in both codes; only the prefix goes.
      if (i + 1 < text.size()) out += text[i + 1];
      i += 2;
    } else {
      const int d = JcByte(text, i + 1);
      i += 2;
      if (d < 0) break;
      const TBytePair p = JisPairToSjis(c & 0x7F, static_cast<uchar8>(d & 0x7F));
      out += static_cast<char>(p.First);
      out += static_cast<char>(p.Second);
    }
  }
  return out;
}

QByteArray SjisToEuc(const QByteArray& text) {
  QByteArray out;
  // Twice the size is the upper limit, reached when the text is all half-width katakana.
  out.reserve(text.size() * 2);
  for (qsizetype i = 0; i < text.size();) {
    const uchar8 c = static_cast<uchar8>(text[i]);
    if (c < 0x80) {
      out += static_cast<char>(c);
      ++i;
    } else if (JcIn(c, 0xA1, 0xDF)) {
      out += static_cast<char>(0x8E);
      out += static_cast<char>(c);
      ++i;
    } else {
      const int d = JcByte(text, i + 1);
      i += 2;
      if (d < 0) break;
      const TBytePair p = SjisPairToJis(c, static_cast<uchar8>(d));
      out += static_cast<char>(p.First | 0x80);
      out += static_cast<char>(p.Second | 0x80);
    }
  }
  return out;
}

QByteArray ConvertJapaneseCode(const QByteArray& text, TJapaneseCode target) {
  const TJapaneseCode code = DetectJapaneseCode(text);
  if (code == jcAscii || code == jcBinary || code == jcEucOrSjis || code == target) return text;
  const bool jis = code == jcJis || code == jcOldJis;
  switch (target) {
    case jcJis:
      if (code == jcEuc) return EucToJis(text);
      if (code == jcSjis) return SjisToJis(text);
      // This also returns a text with the older ESC $ @ escape as it is.
      return text;
    case jcEuc:
      if (jis) return JisToEuc(text);
      if (code == jcSjis) return SjisToEuc(text);
      return text;
    case jcSjis:
      if (jis) return JisToSjis(text);
      if (code == jcEuc) return EucToSjis(text);
      return text;
    default:
      return text;
  }
}

QByteArray EncodeBase64(const QByteArray& bytes) {
  static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  const qsizetype n = bytes.size();
  // Filled with "=" beforehand, so positions without input bytes are already padded: the single
  // byte 0x4D becomes "TQ==".
  QByteArray out(4 * ((n + 2) / 3), '=');
  qsizetype o = 0;
  for (qsizetype i = 0; i < n; i += 3) {
    const uint32_t b0 = static_cast<uchar8>(bytes[i]);
    const uint32_t b1 = i + 1 < n ? static_cast<uchar8>(bytes[i + 1]) : 0;
    const uint32_t b2 = i + 2 < n ? static_cast<uchar8>(bytes[i + 2]) : 0;
    const uint32_t v = (b0 << 16) | (b1 << 8) | b2;
    out[o] = alphabet[(v >> 18) & 63];
    out[o + 1] = alphabet[(v >> 12) & 63];
    if (i + 1 < n) out[o + 2] = alphabet[(v >> 6) & 63];
    if (i + 2 < n) out[o + 3] = alphabet[v & 63];
    o += 4;
  }
  return out;
}

// At most one of the two buffers holds text at a time, which keeps the output in input order. "A"
// followed by 0x88 0x9F gives "A=?ISO-2022-JP?B?GyRCMCEbKEo=?=". SjisToJis ends each run in Roman
// mode, so every word can be decoded by itself.
QByteArray EncodeMimeHeaderWords(const QByteArray& text) {
  QByteArray result, plain, twoByte;
  auto flushTwoByte = [&] {
    if (twoByte.isEmpty()) return;
    result += "=?ISO-2022-JP?B?" + EncodeBase64(SjisToJis(twoByte)) + "?=";
    twoByte.clear();
  };
  for (qsizetype i = 0; i < text.size();) {
    const uchar8 c = static_cast<uchar8>(text[i]);
    if (JcIn(c, 0x81, 0x9F) || JcIn(c, 0xE0, 0xFC)) {
      result += plain;
      plain.clear();
      // For a lead byte at the very end mid returns one byte, which SjisToJis turns into "?".
      twoByte += text.mid(i, 2);
      i += 2;
    } else {
      flushTwoByte();
      plain += static_cast<char>(c);
      ++i;
    }
  }
  flushTwoByte();
  result += plain;
  return result;
}

QByteArray EncodeMimeHeader(const QByteArray& sjisText) { return EncodeMimeHeaderWords(sjisText); }
