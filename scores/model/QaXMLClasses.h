#pragma once
// The XML object store: the base of the readers and writers that keep a model as a small
// XML document (the partner organisation's team target in a memo field, the salary model
// and score sets in memo fields and files). One reader/writer owns one DOM document (Qt
// Xml), writes its object as one element with a ClassName attribute, an optional comment
// and one child element per value, reads values back by child name with a default for
// anything missing or malformed, and moves the document to and from text and files.
//
// Document form, as written:
//   <?xml version="1.0" encoding="shift_jis"?>            the declaration, then CR LF
//   <Root ClassName="TClass"><!--description--><Value>text</Value>...<Nested ClassName=..>
//   ...</Nested></Root>                                    then CR LF
// Elements follow one another without indentation (text content is kept exactly; a text
// that is blanks only reads back empty, as XML readers drop such text). Texts are CP932:
// GetXMLText gives the text as its CP932 form reads back (a character without a CP932 form
// becomes "?"), files are written and read in CP932 (a file that declares UTF-8 or UTF-16
// is read in its own encoding). Control characters other than tab, line feed and carriage
// return cannot stand in XML and are left out of the written text.
//
// Reading accepts no document type declaration: a document with one is treated as one that
// does not parse (an empty document), so no entity, external or internal, is ever expanded.
// Nor elements nested deeper than kQaXmlMaxDepth: the deepest document the writers make (a
// salary slip: slip, rows, row, expression, selector, ranges, range, formula, symbols,
// symbol) has 10 levels; a deeper one is refused in one linear pass before the DOM reads it.
//
// Value text forms: integers in decimal; floats in the general form with up to 15
// significant digits; booleans "-1"/"0" (read: any number, 0 false, or "True"/"False");
// date-times "yyyy/mm/dd hh:nn:ss"; dates "yyyy/mm/dd". Money is written as a float of yen.
//
// Element paths: ReadString selects the first node a path names below a node; a path is one
// or more element names joined by "/", each step the first child element of that name.

#include "platform/rtl/DateUtils.h"
#include "platform/rtl/SysUtils.h"

#include <QDomDocument>
#include <QDomElement>
#include <QString>

VESMAR_DECLARE_EXCEPTION(EXmlStoreError, Exception)  // the document refused a change

// The deepest nesting of elements a document read may have (the document element is 1).
constexpr int kQaXmlMaxDepth = 32;

class TQaXMLReaderWriter : public TObject {
 public:
  // A new document holding the declaration.
  TQaXMLReaderWriter();
  // Works on the given document (nested readers and writers share their parent's).
  explicit TQaXMLReaderWriter(const QDomDocument& document);
  ~TQaXMLReaderWriter() override;
  TQaXMLReaderWriter(const TQaXMLReaderWriter&) = delete;
  TQaXMLReaderWriter& operator=(const TQaXMLReaderWriter&) = delete;

  // Write the attached object under Element (creating its own root element when Element is
  // empty) / read it from Element (the document element when empty). False when no object
  // is attached or an error was raised on the way; never raise.
  virtual bool WriteObject() = 0;
  virtual bool ReadObject() = 0;

  // An element named name, with the attribute ClassName = obj's class when obj is given,
  // appended to parent, or to the document (its document element) when parent is null.
  // A second document element raises EXmlStoreError.
  QDomElement AddElement(const QDomNode& parent, const QString& name, const TObject* obj);
  // A comment appended to Element when WriteComments is on and Element is set; else null.
  QDomComment AddComment(const QString& text);
  QDomElement WriteString(const QDomNode& parent, const QString& name, const QString& text);
  QDomElement WriteInteger(const QDomNode& parent, const QString& name, int64_t value);
  QDomElement WriteFloat(const QDomNode& parent, const QString& name, long double value);
  QDomElement WriteBoolean(const QDomNode& parent, const QString& name, bool value);
  QDomElement WriteDateTimeText(const QDomNode& parent, const QString& name, TDateTime value, const QString& format);
  QDomElement WriteDateTime(const QDomNode& parent, const QString& name, TDateTime value);
  QDomElement WriteDate(const QDomNode& parent, const QString& name, TDateTime value);

  // The text of the first node the path selects below node; the default when there is none
  // (a null node included).
  QString ReadString(const QDomNode& node, const QString& name, const QString& defaultValue) const;
  int ReadInteger(const QDomNode& node, const QString& name, int defaultValue) const;
  long double ReadFloat(const QDomNode& node, const QString& name, long double defaultValue) const;
  bool ReadBoolean(const QDomNode& node, const QString& name, bool defaultValue) const;
  TDateTime ReadDateTime(const QDomNode& node, const QString& name, TDateTime defaultValue) const;
  // ReadDateTime at midnight.
  TDateTime ReadDate(const QDomNode& node, const QString& name, TDateTime defaultValue) const;

  // xml emptied, then, when WriteObject succeeds, the document's text (true).
  bool GetXMLText(QString& xml);
  // WriteObject, then the document saved to the file in CP932 whatever it returned (the file
  // holds what was written so far); gives WriteObject's result. A file that cannot be
  // written raises EInOutError.
  bool SaveToFile(const QString& fileName);
  // Parses the text into the document (a failed parse leaves it empty), then ReadObject.
  bool LoadFromXMLText(const QString& xml);
  // Loads the file into the document (a missing or unreadable file is a failed parse), then
  // ReadObject.
  bool LoadFromFile(const QString& fileName);

  // The document as text: the declaration and the root, each followed by CR LF.
  QString DocumentText() const;

  bool WriteComments = true;
  QDomElement Element;
  QDomDocument Document;

 private:
  // The first node the path selects below node; null when none.
  static QDomNode SelectNode(const QDomNode& node, const QString& path);
  bool FoundText(const QDomNode& node, const QString& name, QString& text) const;
  void SetDocumentText(const QString& text);
};
