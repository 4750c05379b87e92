/*
 * Turns an object into a small XML document and back, with derived classes supplying WriteObject
 * and ReadObject. On the way out, WriteObject fills the DOM through the Write calls, DocumentText
 * serialises the nodes by hand, and the text is passed through CP932. On the way in, the encoding
 * is settled first, then a stream pass vets the content, then the DOM parses it, and ReadObject
 * runs even when the document ended up empty. Element and Document are the shared state: replacing
 * the document drops Element first, so that reading starts again at the document element.
 */
#include "scores/model/QaXMLClasses.h"

#include "platform/rtl/Cp932.h"
#include "platform/rtl/Formats.h"
#include "platform/rtl/SharedFiles.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QXmlStreamReader>

namespace {

// Must agree with the bytes SaveToFile writes: LoadFromFile chooses its decoder by this name, so
// changing one without the other would garble Japanese text.
const QString kQaXmlDeclarationData = QStringLiteral("version=\"1.0\" encoding=\"shift_jis\"");

// Works on UTF-16 units, so both halves of a surrogate pair pass and characters beyond the basic
// plane survive.
bool QaXmlIsAllowedChar(char16_t c) { return c >= 0x20 || c == u'\t' || c == u'\n' || c == u'\r'; }

// Text content: & < > escaped, CR kept as a character reference (a reader would turn a bare
// CR into LF), characters XML cannot hold left out.
void QaXmlAppendEscaped(QString& out, const QString& text, bool attribute) {
  for (QChar qc : text) {
    const char16_t c = qc.unicode();
    switch (c) {
      case u'&':
        out += QLatin1String("&amp;");
        break;
      case u'<':
        out += QLatin1String("&lt;");
        break;
      case u'>':
        out += QLatin1String("&gt;");
        break;
      case u'\r':
        out += QLatin1String("&#13;");
        break;
      case u'"':
        // The quote is escaped only in attributes, where it would end the value; QaXmlAppendNode
        // always delimits them with double quotes.
        out += attribute ? QLatin1String("&quot;") : QLatin1String("\"");
        break;
      case u'\t':
        // A reader normalises a bare tab or line feed in an attribute to a space, so there both go
        // out as references; in element text they survive as they are.
        out += attribute ? QLatin1String("&#9;") : QLatin1String("\t");
        break;
      case u'\n':
        out += attribute ? QLatin1String("&#10;") : QLatin1String("\n");
        break;
      default:
        if (QaXmlIsAllowedChar(c)) out += qc;
        break;
    }
  }
}

// For CDATA sections and comments, where references are not recognised: a forbidden character can
// only be dropped, and & or < must stay unescaped.
QString QaXmlStripped(const QString& text) {
  QString out;
  out.reserve(text.size());
  for (QChar c : text)
    if (QaXmlIsAllowedChar(c.unicode())) out += c;
  return out;
}

// Appends one node and, by recursion, everything below it, adding no white space of its own, since
// that would become part of the text read back. Node kinds not tested for here are left out.
void QaXmlAppendNode(QString& out, const QDomNode& node) {
  if (node.isElement()) {
    const QDomElement e = node.toElement();
    out += u'<' + e.tagName();
    const QDomNamedNodeMap attributes = e.attributes();
    for (int i = 0; i < attributes.count(); ++i) {
      const QDomAttr a = attributes.item(i).toAttr();
      out += u' ' + a.name() + QLatin1String("=\"");
      QaXmlAppendEscaped(out, a.value(), true);
      out += u'"';
    }
    if (!e.hasChildNodes()) {
      out += QLatin1String("/>");
      return;
    }
    out += u'>';
    for (QDomNode child = e.firstChild(); !child.isNull(); child = child.nextSibling()) QaXmlAppendNode(out, child);
    out += QLatin1String("</") + e.tagName() + u'>';
  } else if (node.isCDATASection()) {
    out += QLatin1String("<![CDATA[") + QaXmlStripped(node.toCDATASection().data()) + QLatin1String("]]>");
  } else if (node.isText()) {
    QaXmlAppendEscaped(out, node.toText().data(), false);
  } else if (node.isComment()) {
    out += QLatin1String("<!--") + QaXmlStripped(node.toComment().data()) + QLatin1String("-->");
  } else if (node.isProcessingInstruction()) {
    const QDomProcessingInstruction pi = node.toProcessingInstruction();
    out += QLatin1String("<?") + pi.target() + u' ' + pi.data() + QLatin1String("?>");
  }
}

// The declared encoding of a file's first bytes; empty without a declaration.
QString QaXmlDeclaredEncoding(const QByteArray& bytes) {
  // A UTF-16 file does not begin with these single-byte characters, so it gives an empty name here
  // and is recognised by its byte order mark in LoadFromFile.
  const QByteArray head = bytes.left(256);
  if (!head.startsWith("<?xml")) return QString();
  const int end = head.indexOf("?>");
  // A declaration that does not close within the 256 bytes counts as none.
  if (end < 0) return QString();
  static const QRegularExpression pattern(QStringLiteral("encoding\\s*=\\s*[\"']([A-Za-z0-9._-]+)[\"']"));
  const QRegularExpressionMatch m = pattern.match(QString::fromLatin1(head.left(end)));
  return m.hasMatch() ? m.captured(1).toLower() : QString();
}

// Expects the name in lower case, as QaXmlDeclaredEncoding gives it; the comparison is exact.
bool QaXmlIsShiftJisName(const QString& name) {
  static const QStringList names = {QStringLiteral("shift_jis"),  QStringLiteral("shift-jis"),
                                    QStringLiteral("sjis"),       QStringLiteral("x-sjis"),
                                    QStringLiteral("windows-31j"), QStringLiteral("cp932"),
                                    QStringLiteral("ms_kanji"),   QStringLiteral("csshiftjis")};
  return names.contains(name);
}

bool QaXmlIsUtf8(const QByteArray& bytes) {
  QStringDecoder decoder(QStringDecoder::Utf8);
  // The conversion to QString is what runs the decoder, so this variable has to stay although
  // nothing reads it: hasError reports on that run. Plain ASCII and empty input both pass.
  const QString text = decoder(bytes);
  return !decoder.hasError();
}

// False when the content holds a document type declaration (so no entity of it is ever
// expanded) or elements nested deeper than kQaXmlMaxDepth: one pass of the stream reader
// before the DOM reads anything, ended at the first such element. (Qt's DOM takes time
// growing with the square of the nesting: 200,000 nested elements took minutes.)
template <class TContent>
bool QaXmlAcceptable(const TContent& content) {
  // Given a QString the reader works on decoded text; given a QByteArray it finds the encoding
  // itself from the mark or the declaration.
  QXmlStreamReader reader(content);
  int depth = 0;
  while (!reader.atEnd()) {
    switch (reader.readNext()) {
      case QXmlStreamReader::DTD:
        return false;
      case QXmlStreamReader::StartElement:
        // The document element makes depth 1, so 32 nested elements pass and the 33rd ends the
        // scan.
        if (++depth > kQaXmlMaxDepth) return false;
        break;
      case QXmlStreamReader::EndElement:
        --depth;
        break;
      case QXmlStreamReader::Invalid:
        return false;  // the DOM would not read it either
      default:
        break;
    }
  }
  return true;
}

template <class TContent>
void QaXmlSetContent(QDomDocument& document, const TContent& content) {
  // The vetting must come first, as the short circuit keeps refused content away from the DOM.
  // Either failure then loads an empty string, which clears whatever the document held before.
  if (!QaXmlAcceptable(content) || !document.setContent(content)) document.setContent(QString());
}

}  // namespace

// ---- creation -------------------------------------------------------------------------------

TQaXMLReaderWriter::TQaXMLReaderWriter() {
  Document.appendChild(Document.createProcessingInstruction(QStringLiteral("xml"), kQaXmlDeclarationData));
}

// A QDomDocument is a handle, so the copy refers to the same nodes and what a nested writer adds
// appears in its parent's document.
TQaXMLReaderWriter::TQaXMLReaderWriter(const QDomDocument& document) : Document(document) {
  // A document without content of its own yet: give it one, so that this reader/writer and
  // its nested ones share it.
  if (Document.isNull()) Document.setContent(QString());
}

TQaXMLReaderWriter::~TQaXMLReaderWriter() = default;

// ---- writing --------------------------------------------------------------------------------

QDomElement TQaXMLReaderWriter::AddElement(const QDomNode& parent, const QString& name, const TObject* obj) {
  QDomElement element = Document.createElement(name);
  if (obj) element.setAttribute(QStringLiteral("ClassName"), obj->ClassName());
  if (parent.isNull()) {
    // XML allows a single document element, so a second one is refused before it is attached and
    // the tree stays as it was.
    if (!Document.documentElement().isNull())
      throw EXmlStoreError(QStringLiteral("XML文書にはすでにルート要素があるため、要素 %1 を追加できません").arg(name));
    Document.appendChild(element);
  } else {
    // appendChild is not const, so a copy of the handle is used; it still refers to the caller's
    // node, and the child lands there.
    QDomNode target = parent;
    target.appendChild(element);
  }
  return element;
}

QDomComment TQaXMLReaderWriter::AddComment(const QString& text) {
  // WriteObject has to set Element before it calls this, or the comment is silently skipped.
  if (!WriteComments || Element.isNull()) return QDomComment();
  QDomComment comment = Document.createComment(text);
  Element.appendChild(comment);
  return comment;
}

QDomElement TQaXMLReaderWriter::WriteString(const QDomNode& parent, const QString& name, const QString& text) {
  QDomElement element = AddElement(parent, name, nullptr);
  // An empty text leaves the element without children, written as <Name/>. Since the element
  // exists, ReadString gives back the empty text and not its default.
  if (!text.isEmpty()) element.appendChild(Document.createTextNode(text));
  return element;
}

QDomElement TQaXMLReaderWriter::WriteInteger(const QDomNode& parent, const QString& name, int64_t value) {
  return WriteString(parent, name, IntToStr(value));
}

QDomElement TQaXMLReaderWriter::WriteFloat(const QDomNode& parent, const QString& name, long double value) {
  // The value is narrowed to double first, so digits beyond a double's precision are lost before
  // formatting.
  return WriteString(parent, name, FloatToStr(static_cast<double>(value)));
}

QDomElement TQaXMLReaderWriter::WriteBoolean(const QDomNode& parent, const QString& name, bool value) {
  return WriteString(parent, name, value ? QStringLiteral("-1") : QStringLiteral("0"));
}

QDomElement TQaXMLReaderWriter::WriteDateTimeText(const QDomNode& parent, const QString& name, TDateTime value,
                                                  const QString& format) {
  return WriteString(parent, name, FormatDateTime(format, value));
}

QDomElement TQaXMLReaderWriter::WriteDateTime(const QDomNode& parent, const QString& name, TDateTime value) {
  // Here mm is the month and nn the minutes.
  return WriteDateTimeText(parent, name, value, QStringLiteral("yyyy/mm/dd hh:nn:ss"));
}

QDomElement TQaXMLReaderWriter::WriteDate(const QDomNode& parent, const QString& name, TDateTime value) {
  return WriteDateTimeText(parent, name, value, QStringLiteral("yyyy/mm/dd"));
}

// ---- reading --------------------------------------------------------------------------------

QDomNode TQaXMLReaderWriter::SelectNode(const QDomNode& node, const QString& path) {
  if (node.isNull() || path.isEmpty()) return QDomNode();
  QDomNode current = node;
  // Goes down one level per step without backtracking. For "Rows/Row" the first Rows is taken, and
  // if it has no Row the result is null, even when a second Rows has one.
  for (const QString& step : path.split(u'/')) {
    // A leading, trailing or doubled "/" gives an empty step. firstChildElement would take an
    // empty name as any element, so the path is refused instead.
    if (step.isEmpty()) return QDomNode();
    current = current.firstChildElement(step);
    if (current.isNull()) return QDomNode();
  }
  return current;
}

// Tells a missing element from an empty one, which an empty string alone could not; text is left
// untouched when the result is false.
bool TQaXMLReaderWriter::FoundText(const QDomNode& node, const QString& name, QString& text) const {
  const QDomNode found = SelectNode(node, name);
  if (found.isNull()) return false;
  // text() joins the text of all descendants, so a path naming a container yields its children's
  // texts run together.
  text = found.toElement().text();
  return true;
}

QString TQaXMLReaderWriter::ReadString(const QDomNode& node, const QString& name, const QString& defaultValue) const {
  QString text;
  return FoundText(node, name, text) ? text : defaultValue;
}

int TQaXMLReaderWriter::ReadInteger(const QDomNode& node, const QString& name, int defaultValue) const {
  QString text;
  if (!FoundText(node, name, text)) return defaultValue;
  return StrToIntDef(text, defaultValue);
}

long double TQaXMLReaderWriter::ReadFloat(const QDomNode& node, const QString& name, long double defaultValue) const {
  QString text;
  long double value = 0;
  if (!FoundText(node, name, text) || !TryStrToFloat(text, value)) return defaultValue;
  return value;
}

// Tries a number first, then the words: "-1" and "2" give true, "0" gives false, "true" matches in
// any case, and "yes" falls through to the default.
bool TQaXMLReaderWriter::ReadBoolean(const QDomNode& node, const QString& name, bool defaultValue) const {
  QString text;
  if (!FoundText(node, name, text)) return defaultValue;
  double number = 0;
  if (TryStrToFloat(text, number)) return number != 0;
  const QString word = Trim(text);
  if (SameText(word, QStringLiteral("True"))) return true;
  if (SameText(word, QStringLiteral("False"))) return false;
  return defaultValue;
}

TDateTime TQaXMLReaderWriter::ReadDateTime(const QDomNode& node, const QString& name, TDateTime defaultValue) const {
  QString text;
  TDateTime value = 0;
  // A blank element counts as no date and gives the default without being parsed.
  if (!FoundText(node, name, text) || Trim(text).isEmpty() || !TryStrToDateTime(text, value)) return defaultValue;
  return value;
}

TDateTime TQaXMLReaderWriter::ReadDate(const QDomNode& node, const QString& name, TDateTime defaultValue) const {
  // The default goes through DateOf as well, so a time of day in it is dropped too.
  return DateOf(ReadDateTime(node, name, defaultValue));
}

// ---- text and files -------------------------------------------------------------------------

QString TQaXMLReaderWriter::DocumentText() const {
  QString out;
  // Walks the top-level nodes in document order, so the declaration comes first because the
  // constructor appended it before any root.
  for (QDomNode node = Document.firstChild(); !node.isNull(); node = node.nextSibling()) {
    QaXmlAppendNode(out, node);
    out += QLatin1String("\r\n");
  }
  return out;
}

bool TQaXMLReaderWriter::GetXMLText(QString& xml) {
  xml.clear();
  // When this fails the caller is left with an empty string, though the document may already hold
  // part of the object.
  if (!WriteObject()) return false;
  // The stored text is CP932: what has no CP932 form is stored as "?".
  xml = FromCp932(ToCp932(DocumentText()));
  return true;
}

bool TQaXMLReaderWriter::SaveToFile(const QString& fileName) {
  // Has to run before DocumentText, which only serialises what the document holds by then. The
  // result is kept for the caller and does not stop the save.
  const bool written = WriteObject();
  const QByteArray bytes = ToCp932(DocumentText());
  // Scores, slips and salary systems name staff and their pay: never readable by others.
  if (!WriteSharedFile(NormalizePath(fileName), bytes, TSharedFileKind::CustomerData))
    throw EInOutError(QStringLiteral("ファイル %1 に保存できません。保存先のフォルダと空き容量を確かめてください。")
                          .arg(fileName));
  return written;
}

void TQaXMLReaderWriter::SetDocumentText(const QString& text) {
  // Element would otherwise still refer to a node of the old document, and ReadObject would read
  // that one instead of the new document element.
  Element = QDomElement();
  QaXmlSetContent(Document, text);
}

bool TQaXMLReaderWriter::LoadFromXMLText(const QString& xml) {
  SetDocumentText(xml);
  return ReadObject();
}

bool TQaXMLReaderWriter::LoadFromFile(const QString& fileName) {
  QFile file(NormalizePath(fileName));
  QByteArray bytes;
  // When the file cannot be opened, bytes stays empty; it then passes as UTF-8, fails to parse and
  // leaves an empty document for ReadObject.
  if (file.open(QIODevice::ReadOnly)) bytes = file.readAll();
  const QString encoding = QaXmlDeclaredEncoding(bytes);
  // CP932 is used when declared, or when nothing is declared and the bytes cannot be anything
  // else. The bytes 82 A0 (あ in CP932) are not valid UTF-8, since 82 cannot start a character, so
  // they select it. The byte order marks are tested because UTF-16 data would fail the UTF-8 check
  // as well and be taken for CP932.
  const bool cp932 = QaXmlIsShiftJisName(encoding) ||
                     (encoding.isEmpty() && !bytes.startsWith("\xEF\xBB\xBF") && !bytes.startsWith("\xFF\xFE") &&
                      !bytes.startsWith("\xFE\xFF") && !QaXmlIsUtf8(bytes));
  if (cp932) {
    // Decoded here, so the parser receives text and never has to handle the declared Shift_JIS
    // itself.
    SetDocumentText(FromCp932(bytes));
  } else {
    Element = QDomElement();
    // The raw bytes are passed on, which lets the parser apply the byte order mark or declared
    // encoding.
    QaXmlSetContent(Document, bytes);
  }
  return ReadObject();
}
