/*
 * Converts between UTF-16 and code page 932 by table lookup. The first call that needs the tables
 * makes T() construct them, asking iconv about each single byte, each double-byte pair and each
 * UTF-16 unit; later calls just read them. If iconv lacks the converter, that first call throws.
 * Encoding, measuring and cutting count characters by the same rules, so their byte counts agree.
 */
#include "platform/rtl/Cp932.h"

#include <QVector>

#include <array>
#include <cerrno>
#include <iconv.h>
#include <stdexcept>

namespace {

// The arrays start zeroed, so whatever the constructor skips or iconv refuses stays marked as
// invalid. They take about 256 KB.
struct Tables {
  // Encoding: UTF-16 code unit -> CP932 (0 = unmappable; 0x00 itself is handled apart).
  std::array<uint16_t, 65536> enc{};
  // Decoding: single bytes and double bytes (lead << 8 | trail) -> UTF-16 (0 = invalid).
  std::array<char16_t, 256> single{};
  std::array<char16_t, 65536> dbl{};
  std::array<bool, 256> lead{};

  Tables() {
    // Naming the byte order explicitly keeps iconv from writing a byte order mark, which would
    // spoil the length checks below.
    iconv_t toUni = iconv_open("UTF-16LE", "CP932");
    iconv_t fromUni = iconv_open("CP932", "UTF-16LE");
    if (toUni == reinterpret_cast<iconv_t>(-1) || fromUni == reinterpret_cast<iconv_t>(-1))
      throw std::runtime_error("iconv has no CP932 converter (install the glibc gconv modules)");
    // The gap from 0xA0 to 0xDF holds single bytes, among them the half-width katakana.
    for (int b = 0x81; b <= 0xFC; ++b) lead[b] = (b <= 0x9F || b >= 0xE0);
    // Returns 0 unless the whole input turns into exactly one UTF-16 unit. The output buffer has
    // room for more, so a longer result is noticed by its length.
    auto decode = [&](const char* in, size_t len) -> char16_t {
      char inBuf[2] = {in[0], len > 1 ? in[1] : '\0'};
      char outBuf[8];
      char* ip = inBuf;
      char* op = outBuf;
      size_t il = len, ol = sizeof outBuf;
      // Null buffers reset the converter, so a failed attempt cannot influence the next one.
      iconv(toUni, nullptr, nullptr, nullptr, nullptr);
      if (iconv(toUni, &ip, &il, &op, &ol) == static_cast<size_t>(-1) || il != 0) return 0;
      if (sizeof outBuf - ol != 2) return 0;
      return static_cast<char16_t>(static_cast<unsigned char>(outBuf[0]) |
                                   (static_cast<unsigned char>(outBuf[1]) << 8));
    };
    for (int b = 1; b < 256; ++b) {
      if (lead[b]) continue;
      const char c = static_cast<char>(b);
      single[b] = decode(&c, 1);
    }
    for (int l = 0x81; l <= 0xFC; ++l) {
      if (!lead[l]) continue;
      for (int t = 0x40; t <= 0xFC; ++t) {
        if (t == 0x7F) continue;
        const char in[2] = {static_cast<char>(l), static_cast<char>(t)};
        dbl[(l << 8) | t] = decode(in, 2);
      }
    }
    // The encoding table is queried separately rather than derived from dbl, because several CP932
    // pairs decode to the same character and iconv decides which one is written.
    for (int u = 1; u < 65536; ++u) {
      // A surrogate is no character by itself and stays unmappable.
      if (u >= 0xD800 && u <= 0xDFFF) continue;
      char inBuf[2] = {static_cast<char>(u & 0xFF), static_cast<char>(u >> 8)};
      char outBuf[4];
      char* ip = inBuf;
      char* op = outBuf;
      size_t il = 2, ol = sizeof outBuf;
      iconv(fromUni, nullptr, nullptr, nullptr, nullptr);
      if (iconv(fromUni, &ip, &il, &op, &ol) == static_cast<size_t>(-1)) continue;
      const size_t n = sizeof outBuf - ol;
      if (n == 1) enc[u] = static_cast<unsigned char>(outBuf[0]);
      else if (n == 2)
        enc[u] = static_cast<uint16_t>((static_cast<unsigned char>(outBuf[0]) << 8) |
                                       static_cast<unsigned char>(outBuf[1]));
    }
    iconv_close(toUni);
    iconv_close(fromUni);
  }
};

// Construction runs once, even with several threads. If it throws, the static remains
// unconstructed and the next call tries again.
const Tables& T() {
  static const Tables tables;
  return tables;
}

}  // namespace

bool IsCp932LeadByte(unsigned char b) { return T().lead[b]; }

// U+0000 needs its own test because its table entry, 0, otherwise means unmappable.
bool IsCp932Mappable(QChar c) { return c.unicode() == 0 || T().enc[c.unicode()] != 0; }

bool IsCp932DoubleByte(QChar c) { return T().enc[c.unicode()] > 0xFF; }

QByteArray ToCp932(QStringView text) {
  const Tables& t = T();
  QByteArray out;
  out.reserve(text.size() * 2);
  for (int i = 0; i < text.size(); ++i) {
    const char16_t u = text[i].unicode();
    if (u == 0) {
      out.append('\0');
      continue;
    }
    // The pair is consumed as a whole, giving one "?" instead of two; a lone surrogate falls
    // through to the table and also gives "?".
    if (QChar::isHighSurrogate(u) && i + 1 < text.size() && QChar::isLowSurrogate(text[i + 1].unicode())) {
      ++i;  // a character outside the BMP has no CP932 form
      out.append('?');
      continue;
    }
    const uint16_t e = t.enc[u];
    if (e == 0) out.append('?');
    else if (e <= 0xFF) out.append(static_cast<char>(e));
    else {
      out.append(static_cast<char>(e >> 8));
      out.append(static_cast<char>(e & 0xFF));
    }
  }
  return out;
}

QString FromCp932(QByteArrayView bytes) {
  const Tables& t = T();
  QString out;
  out.reserve(bytes.size());
  for (qsizetype i = 0; i < bytes.size(); ++i) {
    const unsigned char b = static_cast<unsigned char>(bytes[i]);
    if (b == 0) {
      out.append(QChar(0));
      continue;
    }
    // When the pair is invalid only the lead is consumed, so the following byte is decoded by
    // itself: 0x81 0x20 becomes "?" and a space. This keeps a line break or letter after a stray
    // lead.
    if (t.lead[b]) {
      if (i + 1 < bytes.size()) {
        const unsigned char tr = static_cast<unsigned char>(bytes[i + 1]);
        const char16_t u = t.dbl[(b << 8) | tr];
        if (u) {
          out.append(QChar(u));
          ++i;
          continue;
        }
      }
      out.append(u'?');  // a broken double-byte sequence
      continue;
    }
    const char16_t u = t.single[b];
    out.append(u ? QChar(u) : QChar(u'?'));
  }
  return out;
}

// Equals the size of ToCp932's result without building it: an unmappable character or a surrogate
// pair counts 1, for its "?".
int Cp932Length(QStringView text) {
  const Tables& t = T();
  int n = 0;
  for (int i = 0; i < text.size(); ++i) {
    const char16_t u = text[i].unicode();
    if (QChar::isHighSurrogate(u) && i + 1 < text.size() && QChar::isLowSurrogate(text[i + 1].unicode())) {
      ++i;
      ++n;
      continue;
    }
    n += t.enc[u] > 0xFF ? 2 : 1;
  }
  return n;
}

// Cuts only between characters, so the result may be a byte short of the limit: "aあ" with maxBytes
// 2 gives "a", since あ would reach 3. A limit of zero or less gives an empty string.
QString Cp932LeftBytes(QStringView text, int maxBytes) {
  const Tables& t = T();
  int n = 0;
  int i = 0;
  for (; i < text.size(); ++i) {
    const char16_t u = text[i].unicode();
    int len = t.enc[u] > 0xFF ? 2 : 1;
    int units = 1;
    if (QChar::isHighSurrogate(u) && i + 1 < text.size() && QChar::isLowSurrogate(text[i + 1].unicode())) {
      len = 1;
      units = 2;
    }
    if (n + len > maxBytes) break;
    n += len;
    // The loop adds one itself; this adds the second unit of a surrogate pair, so a pair is never
    // split.
    i += units - 1;
  }
  return text.left(i).toString();
}
