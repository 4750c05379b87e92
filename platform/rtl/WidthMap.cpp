/*
 * Converts text one character at a time between its half-width and full-width forms. Both
 * directions share the table kHalfKana: ToFullWidth indexes it by character code, while
 * ToHalfWidth searches it and adds the index found to U+FF61. Voiced kana are not in the table, so
 * ToFullWidth joins a base kana with the mark that follows it, and SplitVoiced takes such a kana
 * apart again. A character that no rule matches is copied unchanged.
 */
#include "platform/rtl/WidthMap.h"

namespace {
// Half-width katakana U+FF61..U+FF9F and their full-width forms.
const char16_t kHalfKana[] = {
    0x3002, 0x300C, 0x300D, 0x3001, 0x30FB, 0x30F2, 0x30A1, 0x30A3, 0x30A5, 0x30A7, 0x30A9,
    0x30E3, 0x30E5, 0x30E7, 0x30C3, 0x30FC, 0x30A2, 0x30A4, 0x30A6, 0x30A8, 0x30AA, 0x30AB,
    0x30AD, 0x30AF, 0x30B1, 0x30B3, 0x30B5, 0x30B7, 0x30B9, 0x30BB, 0x30BD, 0x30BF, 0x30C1,
    0x30C4, 0x30C6, 0x30C8, 0x30CA, 0x30CB, 0x30CC, 0x30CD, 0x30CE, 0x30CF, 0x30D2, 0x30D5,
    0x30D8, 0x30DB, 0x30DE, 0x30DF, 0x30E0, 0x30E1, 0x30E2, 0x30E4, 0x30E6, 0x30E8, 0x30E9,
    0x30EA, 0x30EB, 0x30EC, 0x30ED, 0x30EF, 0x30F3, 0x309B, 0x309C,
};
constexpr char16_t kVoicedMark = 0xFF9E, kSemiVoicedMark = 0xFF9F;

// The ranges also span voiced kana such as 0x30AC, but ToFullWidth passes in values of kHalfKana,
// which has none. 0x30C3 is left out because it has no voiced form.
bool CanBeVoiced(char16_t full) {
  return (full >= 0x30AB && full <= 0x30C8 && full != 0x30C3) || (full >= 0x30CF && full <= 0x30DB) ||
         full == 0x30A6;
}
bool CanBeSemiVoiced(char16_t full) { return full >= 0x30CF && full <= 0x30DB; }

// Full-width katakana -> (half-width base, mark) where the kana is voiced or semi-voiced.
bool SplitVoiced(char16_t c, char16_t& base, char16_t& mark) {
  if (c == 0x30F4) {  // ヴ
    base = 0x30A6;
    mark = kVoicedMark;
    return true;
  }
  // ガギグゲゴ ザ..ゾ ダ..ド: odd offsets after カ (0x30AB); ッ (0x30C3) is not voiced.
  if ((c >= 0x30AC && c <= 0x30C2) || (c >= 0x30C5 && c <= 0x30C9)) {
    // A voiced kana directly follows its base, so 0x30AC gives 0x30AB. The second range counts
    // from 0x30C5 because 0x30C3 shifts the alternation of base and voiced kana by one.
    const char16_t b = c - 1;
    if (CanBeVoiced(b) && ((c >= 0x30AC && c <= 0x30C2 && (c - 0x30AC) % 2 == 0) ||
                           (c >= 0x30C5 && c <= 0x30C9 && (c - 0x30C5) % 2 == 0))) {
      base = b;
      mark = kVoicedMark;
      return true;
    }
  }
  if (c >= 0x30D0 && c <= 0x30DD) {  // バパ ビピ ブプ ベペ ボポ
    // Here three kana share a base: 0x30D1 has offset 2, which gives base 0x30CF and the
    // semi-voiced mark.
    const int off = (c - 0x30CF) % 3;
    if (off == 1 || off == 2) {
      base = c - off;
      mark = off == 1 ? kVoicedMark : kSemiVoicedMark;
      return true;
    }
  }
  return false;
}
}  // namespace

QString ToFullWidth(const QString& text) {
  QString out;
  out.reserve(text.size());
  for (int i = 0; i < text.size(); ++i) {
    const char16_t c = text[i].unicode();
    // The backslash has its own branch ahead of the ASCII range, which would otherwise turn it
    // into U+FF3C.
    if (c == u' ') out += QChar(0x3000);
    else if (c == u'\\' || c == 0x00A5) out += QChar(0xFFE5);
    else if (c >= 0x21 && c <= 0x7E) out += QChar(char16_t(c - 0x21 + 0xFF01));
    else if (c >= 0xFF61 && c <= 0xFF9F) {
      char16_t full = kHalfKana[c - 0xFF61];
      // For 0xFF76 0xFF9E the table gives 0x30AB at index 21, the mark raises it to 0x30AC, and
      // the extra ++i consumes the mark. A mark that does not fit the kana before it is left for
      // the next round and becomes 0x309B or 0x309C.
      if (i + 1 < text.size()) {
        const char16_t next = text[i + 1].unicode();
        if (next == kVoicedMark && CanBeVoiced(full)) {
          full = full == 0x30A6 ? char16_t(0x30F4) : char16_t(full + 1);
          ++i;
        } else if (next == kSemiVoicedMark && CanBeSemiVoiced(full)) {
          full = full + 2;
          ++i;
        }
      }
      out += QChar(full);
    } else {
      out += QChar(c);
    }
  }
  return out;
}

QString ToHalfWidth(const QString& text) {
  QString out;
  out.reserve(text.size());
  for (QChar qc : text) {
    const char16_t c = qc.unicode();
    if (c == 0x3000) {
      out += u' ';
      continue;
    }
    if (c == 0xFFE5) {
      out += u'\\';
      continue;
    }
    if (c >= 0xFF01 && c <= 0xFF5E) {
      out += QChar(char16_t(c - 0xFF01 + 0x21));
      continue;
    }
    if (c == 0x2019) { out += u'\''; continue; }
    if (c == 0x201D) { out += u'"'; continue; }
    char16_t base, mark;
    if (SplitVoiced(c, base, mark)) {
      // One kana becomes two characters here, so the result can be longer than the text.
      for (int k = 0; k < 63; ++k)
        if (kHalfKana[k] == base) {
          out += QChar(char16_t(0xFF61 + k));
          out += QChar(mark);
          break;
        }
      continue;
    }
    bool done = false;
    for (int k = 0; k < 63; ++k)
      if (kHalfKana[k] == c) {
        out += QChar(char16_t(0xFF61 + k));
        done = true;
        break;
      }
    if (!done) out += qc;
  }
  return out;
}
