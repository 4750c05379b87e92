#pragma once
// A reader of received mail (RFC 5322 with MIME): the header lines, the addresses, the
// subject with its RFC 2047 words (B and Q, any charset iconv knows), the date, and the leaf
// parts in order (text parts decoded, attachments by name, delivery-status reports). It
// stands in for the mail library's message object, which libcurl does not give.
//
// Text is decoded by its declared charset through iconv ("Shift_JIS" and its aliases as
// CP932, so the Windows extensions survive); a part that declares no charset, or one iconv
// does not know or cannot read, is decoded by the Japanese code detection of jconvert.h.
//
// Nothing is trusted: a header without its colon, a part without its boundary, a broken
// Base64 or quoted-printable text give what can be read, never an exception.

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

struct TMimePart {
  QByteArray RawHeader;         // the part's own header lines
  QByteArray ContentType;       // lower case, "text/plain" when none is declared
  QByteArray Charset;           // lower case, empty when none is declared
  QByteArray TransferEncoding;  // lower case ("7bit" when none)
  QString FileName;             // the attachment's name, decoded; empty when none
  bool Attachment = false;      // a named part or one whose disposition says attachment
  QByteArray Data;              // the content, its transfer encoding undone (see Parse)

  bool IsText() const { return !Attachment && ContentType.startsWith("text/"); }
  // The content as text by its charset (see above); line ends as they came.
  QString Text() const;
};

class TMimeMessage {
 public:
  // A whole message, or only its header (a TOP reply). maxAttachmentData: attachments whose
  // encoded content is larger keep no Data (name and type only), so a large mail is not held
  // again decoded; -1 keeps every attachment's content. The body is read in place, never
  // copied line by line.
  static TMimeMessage Parse(const QByteArray& raw, qsizetype maxAttachmentData = -1);

  QByteArray RawHeader;  // the header lines as received, up to the blank line
  // The first header of that name (case-insensitive), unfolded; empty when absent.
  QByteArray Header(const QByteArray& name) const;
  bool HasHeader(const QByteArray& name) const;

  QString MessageID;     // the Message-ID as written (angle brackets kept); empty when none
  QString FromAddress;   // the address part of From
  QStringList ToAddresses;
  QString Subject;       // decoded
  QDateTime Date;        // invalid when the Date header is missing or unreadable
  QByteArray ContentType, Charset, TransferEncoding;  // of the message itself
  QList<TMimePart> Parts;  // leaf parts in order (a single-part message has one)
};

// A header value with its RFC 2047 encoded words decoded (blanks between two words dropped).
QString DecodeMimeWords(const QByteArray& value);
// Bytes of a declared charset as text; undeclared (empty) or unreadable: detection.
QString DecodeMailText(const QByteArray& bytes, const QByteArray& charset);
// The address parts of an address list ("Name <a@b>, c@d" -> a@b, c@d).
QStringList MailAddressesOf(const QString& list);
// The lines of a text, whatever its line ends (CR LF, LF, CR); no empty last line for a
// final line end.
QStringList MailTextLines(const QString& text);
// A header parameter ("charset", "boundary", "name" ...) of a structured value, unquoted;
// RFC 2231 forms (name*=, name*0*=) are joined and decoded.
QByteArray MimeHeaderParameter(const QByteArray& value, const QByteArray& name, bool* extended = nullptr);
