#include "salary/model/QaScoreXML.h"

void QaXml::BeginWrite(TQaXMLReaderWriter& w, const QString& rootName, const TObject* object, const QString& comment) {
  if (!w.Element.isNull()) return;
  w.Element = w.AddElement(QDomNode(), rootName, object);
  if (!comment.isEmpty()) w.AddComment(comment);
}

QDomElement QaXml::ReadElement(TQaXMLReaderWriter& r) {
  if (r.Element.isNull()) r.Element = r.Document.documentElement();
  return r.Element;
}

long double QaXml::ReadFloat(const TQaXMLReaderWriter& r, const QDomNode& node, const QString& name,
                             long double defaultValue) {
  if (node.firstChildElement(name).isNull()) return defaultValue;
  const QString text = r.ReadString(node, name, QString());
  long double value = 0;
  if (!TryStrToFloat(text, value)) throw EConvertError(QStringLiteral("'%1' は有効な浮動小数点数値ではありません").arg(text));
  return value;
}

void QaXml::SetIndex(QDomElement& element, int index) { element.setAttribute(QStringLiteral("Index"), index); }

// ---- item ---------------------------------------------------------------------------------

bool TQaScoreItemXML::WriteObject() {
  if (!Target) return false;
  try {
    QaXml::BeginWrite(*this, QStringLiteral("ScoreItem"), Target, QStringLiteral("成績項目データ"));
    WriteString(Element, QStringLiteral("ID"), Target->ID);
    WriteString(Element, QStringLiteral("Caption"), Target->Caption);
    WriteFloat(Element, QStringLiteral("Value"), Target->Value);
    WriteString(Element, QStringLiteral("Format"), Target->GetFormat());
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

bool TQaScoreItemXML::ReadObject() {
  if (!Target) return false;
  try {
    const QDomElement e = QaXml::ReadElement(*this);
    if (e.isNull()) return false;
    Target->ID = ReadString(e, QStringLiteral("ID"), Target->ID);
    Target->Caption = ReadString(e, QStringLiteral("Caption"), Target->Caption);
    Target->Value = QaXml::ReadFloat(*this, e, QStringLiteral("Value"), Target->Value);
    Target->Format = ReadString(e, QStringLiteral("Format"), Target->GetFormat());
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

// ---- item list ----------------------------------------------------------------------------

bool TQaScoreItemListXML::WriteObject() {
  if (!Target) return false;
  try {
    QaXml::BeginWrite(*this, QStringLiteral("ScoreItemList"), Target, QStringLiteral("成績リストデータ"));
    QaXml::WriteItems<TQaScoreItemXML>(*this, Element, QStringLiteral("ScoreItem"), Target);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

bool TQaScoreItemListXML::ReadObject() {
  if (!Target) return false;
  try {
    const QDomElement e = QaXml::ReadElement(*this);
    if (e.isNull()) return false;
    Target->Clear();
    QaXml::ReadItems<TQaScoreItem, TQaScoreItemXML>(
        *this, e, QStringLiteral("ScoreItem"), [this](auto item) { Target->Add(item.release()); });
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

// ---- score --------------------------------------------------------------------------------

bool TQaScoreXML::WriteObject() {
  if (!Target) return false;
  try {
    QaXml::BeginWrite(*this, QStringLiteral("Score"), Target, QStringLiteral("成績データ"));
    Element.setAttribute(QStringLiteral("ID"), Target->ID);
    WriteString(Element, QStringLiteral("ID"), Target->ID);
    WriteString(Element, QStringLiteral("Caption"), Target->Caption);
    WriteString(Element, QStringLiteral("Memo"), Target->Memo);
    WriteInteger(Element, QStringLiteral("ScoreCount"), Target->Items()->Count());
    QaXml::WriteChild<TQaScoreItemListXML>(*this, QStringLiteral("Items"), Target->Items());
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

bool TQaScoreXML::ReadObject() {
  if (!Target) return false;
  try {
    const QDomElement e = QaXml::ReadElement(*this);
    if (e.isNull()) return false;
    Target->ID = ReadString(e, QStringLiteral("ID"), Target->ID);
    Target->Caption = ReadString(e, QStringLiteral("Caption"), Target->Caption);
    Target->Memo = ReadString(e, QStringLiteral("Memo"), Target->Memo);
    QaXml::ReadChild<TQaScoreItemListXML>(*this, e, QStringLiteral("Items"), Target->Items());
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

// ---- score list ---------------------------------------------------------------------------

bool TQaScoreListXML::WriteObject() {
  if (!Target) return false;
  try {
    QaXml::BeginWrite(*this, QStringLiteral("Scores"), Target, QStringLiteral("成績リストデータ"));
    QaXml::WriteItems<TQaScoreXML>(*this, Element, QStringLiteral("Score"), Target);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

bool TQaScoreListXML::ReadObject() {
  if (!Target) return false;
  try {
    const QDomElement e = QaXml::ReadElement(*this);
    if (e.isNull()) return false;
    Target->Clear();
    QaXml::ReadItems<TQaScore, TQaScoreXML>(*this, e, QStringLiteral("Score"),
                                            [this](auto score) { Target->Add(score.release()); });
    return true;
  } catch (const std::exception&) {
    return false;
  }
}
