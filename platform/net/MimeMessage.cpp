#include "platform/net/MimeMessage.h"

#include "platform/net/jconvert.h"
#include "platform/rtl/Cp932.h"

#include <QRegularExpression>
#include <QUrl>

#include <cerrno>
#include <cstring>

#include <iconv.h>

namespace {

// The head of a message or part (up to the first empty line) and the body behind it (a view
// into raw: a large body is never copied here).
void MimeSplit(QByteArrayView raw, QByteArray& head, QByteArrayView& body) {
  qsizetype pos = 0;
  while (pos < raw.size()) {
    const qsizetype nl = raw.indexOf('\n', pos);
    const qsizetype end = nl < 0 ? raw.size() : nl;
    qsizetype length = end - pos;
    if (length > 0 && raw[end - 1] == '\r') --length;
    if (length == 0) {
      head = raw.first(pos).toByteArray();
      body = nl < 0 ? QByteArrayView() : raw.sliced(nl + 1);
      return;
    }
    pos = nl < 0 ? raw.size() : nl + 1;
  }
  head = raw.toByteArray();
  body = QByteArrayView();
}

// Unfolded header lines of a head.
QList<QByteArray> MimeHeaderLines(const QByteArray& head) {
  QList<QByteArray> lines;
  for (QByteArray line : head.split('\n')) {
    if (line.endsWith('\r')) line.chop(1);
    if (line.isEmpty()) continue;
    if ((line.startsWith(' ') || line.startsWith('\t')) && !lines.isEmpty()) lines.last() += ' ' + line.trimmed();
    else lines.append(line);
  }
  return lines;
}

QByteArray MimeHeaderOf(const QByteArray& head, const QByteArray& name, bool* found = nullptr) {
  const QByteArray key = name.toLower() + ':';
  for (const QByteArray& line : MimeHeaderLines(head))
    if (line.toLower().startsWith(key)) {
      if (found) *found = true;
      return line.mid(key.size()).trimmed();
    }
  if (found) *found = false;
  return {};
}

// "text/plain; charset=..." -> "text/plain"
QByteArray MimeMainValue(const QByteArray& value) {
  const qsizetype semi = value.indexOf(';');
  return (semi < 0 ? value : value.left(semi)).trimmed().toLower();
}

QString MimeIconvName(const QByteArray& charset) {
  const QByteArray c = charset.trimmed().toLower();
  if (c == "shift_jis" || c == "shift-jis" || c == "sjis" || c == "x-sjis" || c == "ms_kanji" || c == "csshiftjis" ||
      c == "windows-31j" || c == "cp932" || c == "x-ms-cp932")
    return QStringLiteral("CP932");
  if (c == "x-euc-jp") return QStringLiteral("EUC-JP");
  return QString::fromLatin1(c).toUpper();
}

bool MimeIconv(const QByteArray& in, const QString& from, QString& out) {
  iconv_t cd = iconv_open("UTF-8", from.toLatin1().constData());
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  QByteArray buffer(in.size() * 4 + 16, '\0');
  char* inp = const_cast<char*>(in.constData());
  size_t inLeft = static_cast<size_t>(in.size());
  char* outp = buffer.data();
  size_t outLeft = static_cast<size_t>(buffer.size());
  bool ok = iconv(cd, &inp, &inLeft, &outp, &outLeft) != static_cast<size_t>(-1);
  if (ok) ok = iconv(cd, nullptr, nullptr, &outp, &outLeft) != static_cast<size_t>(-1);
  iconv_close(cd);
  if (ok) out = QString::fromUtf8(buffer.left(buffer.size() - static_cast<qsizetype>(outLeft)));
  return ok;
}

// The bytes as far as they read in the code: each run of bytes that does not read becomes one
// mark (〓); bad counts those runs. False when iconv does not know the code.
bool MimeIconvLenient(const QByteArray& in, const QString& from, QString& out, int& bad) {
  iconv_t cd = iconv_open("UTF-8", from.toLatin1().constData());
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  static const QByteArray mark = QStringLiteral("〓").toUtf8();
  QByteArray buffer(in.size() * 4 + 16, '\0');  // a byte gives 4 UTF-8 bytes at most, a mark 3
  char* inp = const_cast<char*>(in.constData());
  size_t inLeft = static_cast<size_t>(in.size());
  char* outp = buffer.data();
  size_t outLeft = static_cast<size_t>(buffer.size());
  bool lastWasMark = false;
  bad = 0;
  while (inLeft > 0) {
    char* before = outp;
    if (iconv(cd, &inp, &inLeft, &outp, &outLeft) != static_cast<size_t>(-1)) break;
    if (errno == E2BIG) break;  // cannot happen with the buffer's size; keep what came
    if (outp != before) lastWasMark = false;
    if (!lastWasMark) {
      std::memcpy(outp, mark.constData(), static_cast<size_t>(mark.size()));
      outp += mark.size();
      outLeft -= static_cast<size_t>(mark.size());
      ++bad;
      lastWasMark = true;
    }
    ++inp;  // the byte that does not read
    --inLeft;
  }
  iconv(cd, nullptr, nullptr, &outp, &outLeft);
  iconv_close(cd);
  out = QString::fromUtf8(buffer.left(buffer.size() - static_cast<qsizetype>(outLeft)));
  return true;
}

// ISO-2022-JP as far as it reads, by its escapes: ESC $ B and ESC $ @ open two-byte JIS
// X 0208 (read through code page 932, so the NEC rows of Windows mail read too), ESC ( I
// half-width katakana, any other ESC ( x one-byte Roman. A line break ends a two-byte
// run as every line of a JIS text must (so one line left open garbles no line after it).
// Each run of what does not read (a pair outside the table, a lone byte of a pair, a control
// or 8-bit byte inside a run of pairs, an escape this text cannot have and what it selects)
// becomes one mark (〓); bad counts those runs.
QString MimeJisLenient(const QByteArray& in, int& bad) {
  enum { kRoman, kKanji, kKana, kUnknown } mode = kRoman;
  QString out;
  out.reserve(in.size());
  bool lastWasMark = false;
  bad = 0;
  const auto mark = [&] {
    if (!lastWasMark) {
      out += QStringLiteral("〓");
      ++bad;
    }
    lastWasMark = true;
  };
  const auto put = [&](const QString& text) {
    out += text;
    lastWasMark = false;
  };
  const auto at = [&in](qsizetype i) { return i < in.size() ? static_cast<unsigned char>(in[i]) : -1; };
  for (qsizetype i = 0; i < in.size();) {
    const int c = at(i);
    if (c == 0x1B) {
      const int d = at(i + 1), e = at(i + 2);
      if (d == '$' && (e == 'B' || e == '@')) {
        mode = kKanji;
        i += 3;
      } else if (d == '(' && e == 'I') {
        mode = kKana;
        i += 3;
      } else if (d == '(' && e >= 0x40) {
        mode = kRoman;
        i += 3;
      } else if (d == '$' && e >= 0x28) {
        // Another two-byte set (JIS X 0212, 0213, ...): what it selects does not read.
        mark();
        mode = kUnknown;
        i += e == '(' ? 4 : 3;  // ESC $ ( F names its set by a fourth byte
      } else {
        mark();  // an escape cut short
        ++i;
      }
      continue;
    }
    if (c == '\r' || c == '\n') {
      mode = kRoman;
      put(QChar(c));
      ++i;
      continue;
    }
    if (c >= 0x80) {
      mark();
      ++i;
      continue;
    }
    switch (mode) {
      case kRoman:
        put(QChar(c));
        ++i;
        break;
      case kKana:
        if (c >= 0x21 && c <= 0x5F) put(FromCp932(QByteArray(1, static_cast<char>(c + 0x80))));
        else put(QChar(c));
        ++i;
        break;
      case kKanji: {
        const int d = at(i + 1);
        if (c < 0x21 || c > 0x7E || d < 0x21 || d > 0x7E) {
          mark();
          ++i;
          break;
        }
        const TBytePair p = JisPairToSjis(static_cast<unsigned char>(c), static_cast<unsigned char>(d));
        const char pair[2] = {static_cast<char>(p.First), static_cast<char>(p.Second)};
        const QString ch = FromCp932(QByteArrayView(pair, 2));
        if (ch.size() == 1 && ch != u"?") put(ch);
        else mark();
        i += 2;
        break;
      }
      case kUnknown:
        mark();
        ++i;
        break;
    }
  }
  return out;
}

// UTF-8 as far as it reads: the runs that do not read (bad) and the characters of two bytes
// or more that do (good), so that text that is UTF-8 with a few broken bytes is told from
// text in another code.
void MimeUtf8Counts(const QByteArray& in, int& good, int& bad) {
  good = bad = 0;
  bool lastBad = false;
  for (qsizetype i = 0; i < in.size();) {
    const auto c = static_cast<unsigned char>(in[i]);
    int n = c < 0x80 ? 1 : (c >= 0xC2 && c <= 0xDF) ? 2 : (c >= 0xE0 && c <= 0xEF) ? 3 : (c >= 0xF0 && c <= 0xF4) ? 4 : 0;
    bool ok = n > 0 && i + n <= in.size();
    for (int k = 1; ok && k < n; ++k) ok = (static_cast<unsigned char>(in[i + k]) & 0xC0) == 0x80;
    if (ok) {
      if (n > 1) ++good;
      lastBad = false;
      i += n;
    } else {
      if (!lastBad) ++bad;
      lastBad = true;
      ++i;
    }
  }
}

QByteArray MimeQuotedPrintable(const QByteArray& in, bool headerWord) {
  QByteArray out;
  out.reserve(in.size());
  auto hex = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
  };
  for (qsizetype i = 0; i < in.size(); ++i) {
    const char c = in[i];
    if (headerWord && c == '_') {
      out += ' ';
    } else if (c == '=') {
      if (i + 1 < in.size() && in[i + 1] == '\n') {  // soft line break
        i += 1;
      } else if (i + 2 < in.size() && in[i + 1] == '\r' && in[i + 2] == '\n') {
        i += 2;
      } else if (i + 2 < in.size() && hex(in[i + 1]) >= 0 && hex(in[i + 2]) >= 0) {
        out += static_cast<char>(hex(in[i + 1]) * 16 + hex(in[i + 2]));
        i += 2;
      } else {
        out += c;
      }
    } else {
      out += c;
    }
  }
  return out;
}

QByteArray MimeUndoTransfer(const QByteArray& data, const QByteArray& encoding) {
  if (encoding == "base64") return QByteArray::fromBase64(data);
  if (encoding == "quoted-printable") return MimeQuotedPrintable(data, false);
  return data;
}

void MimeParseParts(const QByteArray& head, QByteArrayView body, QList<TMimePart>& parts, int depth,
                    qsizetype maxAttachmentData) {
  const QByteArray contentType = MimeHeaderOf(head, "Content-Type");
  const QByteArray type = contentType.isEmpty() ? QByteArray("text/plain") : MimeMainValue(contentType);
  if (type.startsWith("multipart/") && depth < 20) {
    const QByteArray boundary = MimeHeaderParameter(contentType, "boundary");
    if (!boundary.isEmpty()) {
      const QByteArray dash = "--" + boundary;
      // The pieces between the boundary lines, as views into the body.
      QList<QByteArrayView> pieces;
      qsizetype start = -1;  // of the current piece; -1 before the first boundary
      qsizetype pos = 0;
      while (pos < body.size()) {
        const qsizetype nl = body.indexOf('\n', pos);
        const qsizetype end = nl < 0 ? body.size() : nl;
        QByteArrayView bare = body.sliced(pos, end - pos);
        if (bare.endsWith('\r')) bare.chop(1);
        if (bare.startsWith(dash)) {
          if (start >= 0) pieces.append(body.sliced(start, pos - start));
          start = -1;
          if (bare.sliced(dash.size()).trimmed().startsWith("--")) break;
          start = nl < 0 ? body.size() : nl + 1;
        }
        pos = nl < 0 ? body.size() : nl + 1;
      }
      if (start >= 0 && pos >= body.size()) pieces.append(body.sliced(std::min(start, body.size())));  // no closing boundary
      for (const QByteArrayView piece : pieces) {
        QByteArray h;
        QByteArrayView b;
        MimeSplit(piece, h, b);
        MimeParseParts(h, b, parts, depth + 1, maxAttachmentData);
      }
      return;
    }
  }
  TMimePart part;
  part.RawHeader = head;
  part.ContentType = type;
  part.Charset = MimeHeaderParameter(contentType, "charset").toLower();
  part.TransferEncoding = MimeMainValue(MimeHeaderOf(head, "Content-Transfer-Encoding"));
  if (part.TransferEncoding.isEmpty()) part.TransferEncoding = "7bit";
  const QByteArray disposition = MimeHeaderOf(head, "Content-Disposition");
  bool extended = false;
  QByteArray name = MimeHeaderParameter(disposition, "filename", &extended);
  if (name.isEmpty()) name = MimeHeaderParameter(contentType, "name", &extended);
  part.FileName = extended ? QString::fromUtf8(name) : DecodeMimeWords(name);
  part.Attachment = MimeMainValue(disposition) == "attachment" || !part.FileName.isEmpty();
  // The last line break belongs to the boundary that follows.
  QByteArrayView data = body;
  if (depth > 0) {
    if (data.endsWith("\r\n")) data.chop(2);
    else if (data.endsWith('\n')) data.chop(1);
  }
  if (!part.Attachment || maxAttachmentData < 0 || data.size() <= maxAttachmentData)
    part.Data = MimeUndoTransfer(data.toByteArray(), part.TransferEncoding);
  parts.append(part);
}

}  // namespace

QByteArray MimeHeaderParameter(const QByteArray& value, const QByteArray& name, bool* extended) {
  if (extended) *extended = false;
  // Walk "; key=value" pieces, quotes respected.
  QList<QPair<QByteArray, QByteArray>> params;
  qsizetype i = value.indexOf(';');
  while (i >= 0 && i < value.size()) {
    ++i;
    while (i < value.size() && (value[i] == ' ' || value[i] == '\t')) ++i;
    const qsizetype eq = value.indexOf('=', i);
    if (eq < 0) break;
    const QByteArray key = value.mid(i, eq - i).trimmed().toLower();
    i = eq + 1;
    while (i < value.size() && (value[i] == ' ' || value[i] == '\t')) ++i;
    QByteArray v;
    if (i < value.size() && value[i] == '"') {
      ++i;
      while (i < value.size() && value[i] != '"') {
        if (value[i] == '\\' && i + 1 < value.size()) ++i;
        v += value[i++];
      }
      i = value.indexOf(';', i);
    } else {
      const qsizetype semi = value.indexOf(';', i);
      v = value.mid(i, semi < 0 ? -1 : semi - i).trimmed();
      i = semi;
    }
    params.append({key, v});
  }
  const QByteArray lower = name.toLower();
  for (const auto& p : params)
    if (p.first == lower) return p.second;
  // RFC 2231: name*=charset'lang'pct-text, or name*0*=..., name*1*=...
  QByteArray joined;
  bool any = false, encoded = false;
  for (int n = -1; n < 100; ++n) {
    bool found = false;
    for (const auto& p : params) {
      const QByteArray plainKey = n < 0 ? lower + '*' : lower + '*' + QByteArray::number(n);
      if (p.first == plainKey || p.first == plainKey + '*') {
        found = true;
        const bool enc = n < 0 || p.first.endsWith('*');
        QByteArray v = p.second;
        if (enc && !any) {
          const qsizetype q1 = v.indexOf('\''), q2 = q1 < 0 ? -1 : v.indexOf('\'', q1 + 1);
          if (q2 >= 0) v = v.mid(q2 + 1);
        }
        joined += enc ? QUrl::fromPercentEncoding(v).toUtf8() : v;
        encoded = encoded || enc;
        any = true;
        break;
      }
    }
    if (n < 0 && found) break;
    if (n >= 0 && !found) break;
  }
  if (any && extended) *extended = encoded;
  return joined;
}

QString DecodeMailText(const QByteArray& bytes, const QByteArray& charset) {
  bool eightBit = false;
  for (char c : bytes) eightBit = eightBit || static_cast<unsigned char>(c) >= 0x80;
  int utf8Good = 0, utf8Bad = 0;
  MimeUtf8Counts(bytes, utf8Good, utf8Bad);
  const QString declared = charset.trimmed().isEmpty() ? QString() : MimeIconvName(charset);
  // Text that reads whole as UTF-8 with characters beyond ASCII is UTF-8 whatever its label
  // says (Shift_JIS, EUC-JP and Western text almost never reads so): the commonest mislabel.
  if (!declared.isEmpty() && eightBit && utf8Bad == 0) return QString::fromUtf8(bytes);
  QString out;
  int bad = 0;
  // JIS by the program's own reader: iconv's knows JIS X 0208 only (not the NEC rows of
  // Windows mail) and reads a line left in two-byte mode and the lines after it as kanji
  // (a text of 7 bits only: 8-bit bytes are not JIS at all).
  const bool jisDeclared = declared == u"ISO-2022-JP";
  if (jisDeclared && !eightBit) return MimeJisLenient(bytes, bad);
  if (!declared.isEmpty()) {
    if (MimeIconv(bytes, declared, out)) return out;
    if (declared.startsWith(u"ISO-2022-JP") && !eightBit) return MimeJisLenient(bytes, bad);
  }
  // Undeclared, or not in its declared code: JIS by its escapes; else UTF-8 when the bytes
  // read as UTF-8 (Shift_JIS and EUC-JP text almost never does); else UTF-8 with a few broken
  // bytes when most of it reads so; else the Japanese code the detection finds.
  const TJapaneseCode code = DetectJapaneseCode(bytes);
  if (declared.isEmpty() && code != jcJis && code != jcOldJis && code != jcBinary && utf8Bad == 0)
    return QString::fromUtf8(bytes);
  // A control byte makes the detection say "binary"; the escapes still say JIS.
  const bool jisEscapes = code == jcJis || code == jcOldJis || bytes.contains("\x1b$B") || bytes.contains("\x1b$@");
  if (jisEscapes && !eightBit) return MimeJisLenient(bytes, bad);
  // What does not read whole: decoded as far as it reads, each piece that does not marked.
  if (utf8Good > utf8Bad && MimeIconvLenient(bytes, QStringLiteral("UTF-8"), out, bad)) return out;
  const QString detected = code == jcEuc ? QStringLiteral("EUC-JP") : QStringLiteral("CP932");
  if (code != jcBinary && MimeIconv(bytes, detected, out)) return out;
  if (!declared.isEmpty() && declared != u"ISO-2022-JP" && MimeIconvLenient(bytes, declared, out, bad)) return out;
  if (MimeIconvLenient(bytes, detected, out, bad)) return out;
  return FromCp932(ConvertJapaneseCode(bytes, jcSjis));
}

QString DecodeMimeWords(const QByteArray& value) {
  static const QRegularExpression word(QStringLiteral("=\\?([^?\\s]+)\\?([BbQq])\\?([^?\\s]*)\\?="));
  const QString text = QString::fromLatin1(value);
  QString out;
  qsizetype pos = 0;
  bool lastWasWord = false;
  auto it = word.globalMatch(text);
  while (it.hasNext()) {
    const auto m = it.next();
    const QString between = text.mid(pos, m.capturedStart() - pos);
    // Blanks between two encoded words are not part of the text.
    if (!(lastWasWord && between.trimmed().isEmpty())) out += DecodeMailText(between.toLatin1(), {});
    QByteArray charset = m.captured(1).toLatin1();
    if (const qsizetype star = charset.indexOf('*'); star >= 0) charset.truncate(star);  // RFC 2231 language
    const QByteArray payload = m.captured(3).toLatin1();
    const QByteArray bytes = m.captured(2).toUpper() == u'B' ? QByteArray::fromBase64(payload)
                                                             : MimeQuotedPrintable(payload, true);
    out += DecodeMailText(bytes, charset);
    pos = m.capturedEnd();
    lastWasWord = true;
  }
  out += DecodeMailText(text.mid(pos).toLatin1(), {});
  return out;
}

QStringList MailAddressesOf(const QString& list) {
  QStringList out;
  QString current;
  bool quoted = false;
  int angle = 0;
  auto flush = [&] {
    QString item = current.trimmed();
    current.clear();
    if (item.isEmpty()) return;
    const qsizetype lt = item.lastIndexOf(u'<'), gt = item.lastIndexOf(u'>');
    if (lt >= 0 && gt > lt) item = item.mid(lt + 1, gt - lt - 1).trimmed();
    // A comment "(...)" after a bare address.
    if (const qsizetype paren = item.indexOf(u'('); paren > 0) item = item.left(paren).trimmed();
    if (!item.isEmpty()) out << item;
  };
  for (QChar c : list) {
    if (c == u'"') quoted = !quoted;
    else if (!quoted && c == u'<') ++angle;
    else if (!quoted && c == u'>' && angle > 0) --angle;
    if (!quoted && angle == 0 && (c == u',' || c == u';')) flush();
    else current += c;
  }
  flush();
  return out;
}

QStringList MailTextLines(const QString& text) {
  QString t = text;
  t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  t.replace(u'\r', u'\n');
  QStringList lines = t.split(u'\n');
  if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
  return lines;
}

TMimeMessage TMimeMessage::Parse(const QByteArray& raw, qsizetype maxAttachmentData) {
  TMimeMessage m;
  QByteArrayView body;
  MimeSplit(raw, m.RawHeader, body);
  m.MessageID = QString::fromLatin1(m.Header("Message-ID")).trimmed();
  const QStringList from = MailAddressesOf(DecodeMimeWords(m.Header("From")));
  m.FromAddress = from.isEmpty() ? QString() : from.first();
  m.ToAddresses = MailAddressesOf(DecodeMimeWords(m.Header("To")));
  m.Subject = DecodeMimeWords(m.Header("Subject"));
  QString date = QString::fromLatin1(m.Header("Date")).trimmed();
  if (const qsizetype paren = date.indexOf(u'('); paren > 0) date = date.left(paren).trimmed();  // "(JST)"
  m.Date = QDateTime::fromString(date, Qt::RFC2822Date);
  const QByteArray contentType = m.Header("Content-Type");
  m.ContentType = contentType.isEmpty() ? QByteArray("text/plain") : MimeMainValue(contentType);
  m.Charset = MimeHeaderParameter(contentType, "charset").toLower();
  m.TransferEncoding = MimeMainValue(m.Header("Content-Transfer-Encoding"));
  if (m.TransferEncoding.isEmpty()) m.TransferEncoding = "7bit";
  MimeParseParts(m.RawHeader, body, m.Parts, 0, maxAttachmentData);
  return m;
}

QByteArray TMimeMessage::Header(const QByteArray& name) const { return MimeHeaderOf(RawHeader, name); }

bool TMimeMessage::HasHeader(const QByteArray& name) const {
  bool found = false;
  MimeHeaderOf(RawHeader, name, &found);
  return found;
}

QString TMimePart::Text() const { return DecodeMailText(Data, Charset); }
