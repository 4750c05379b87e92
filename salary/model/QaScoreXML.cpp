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
    for (int i = 0; i < Target->Count(); ++i) {
      TQaScoreItem* item = Target->GetItem(i);
      TQaScoreItemXML writer(Document);
      writer.Target = item;
      writer.Element = AddElement(Element, QStringLiteral("ScoreItem"), item);
      QaXml::SetIndex(writer.Element, i);
      writer.WriteObject();
    }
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
    for (QDomElement child = e.firstChildElement(QStringLiteral("ScoreItem")); !child.isNull();
         child = child.nextSiblingElement(QStringLiteral("ScoreItem"))) {
      auto item = std::make_unique<TQaScoreItem>();
      TQaScoreItemXML reader(Document);
      reader.Target = item.get();
      reader.Element = child;
      if (reader.ReadObject()) Target->Add(item.release());
    }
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
    for (int i = 0; i < Target->Count(); ++i) {
      TQaScore* score = Target->GetItem(i);
      TQaScoreXML writer(Document);
      writer.Target = score;
      writer.Element = AddElement(Element, QStringLiteral("Score"), score);
      QaXml::SetIndex(writer.Element, i);
      writer.WriteObject();
    }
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
    for (QDomElement child = e.firstChildElement(QStringLiteral("Score")); !child.isNull();
         child = child.nextSiblingElement(QStringLiteral("Score"))) {
      auto score = std::make_unique<TQaScore>();
      TQaScoreXML reader(Document);
      reader.Target = score.get();
      reader.Element = child;
      if (reader.ReadObject()) Target->Add(score.release());
    }
    return true;
  } catch (const std::exception&) {
    return false;
  }
}
