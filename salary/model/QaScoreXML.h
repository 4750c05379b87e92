#pragma once

#include <memory>
// The XML form of score sets (named score values, scores/model/QaScoreClasses.h) on the
// object store of scores/model/QaXMLClasses.h. Each reader/writer has its object in Target
// (not owned). Documents, as written:
//
//   <Scores ClassName="TQaScoreList"><!--成績リストデータ-->
//     <Score ClassName="TQaScore" Index="0" ID="12"> ID Caption Memo ScoreCount
//       <Items ClassName="TQaScoreItemList">
//         <ScoreItem ClassName="TQaScoreItem" Index="0"> ID Caption Value Format </ScoreItem>
//   ...
// A score written on its own is the root Score (comment "成績データ"), a list of items the
// root ScoreItemList (comment "成績リストデータ"), one item the root ScoreItem (comment
// "成績項目データ"). ScoreCount is written only; the kind of an item is not stored, its
// effective format is (so an item read back has its Format set).
//
// Readers keep a value whose element is missing; list readers clear the list and append each
// item whose reader succeeded. No reader or writer raises: an error gives false, and what was
// read before stays.

#include "scores/model/QaScoreClasses.h"
#include "scores/model/QaXMLClasses.h"

class TQaScoreItemXML : public TQaXMLReaderWriter {
 public:
  using TQaXMLReaderWriter::TQaXMLReaderWriter;
  bool WriteObject() override;
  bool ReadObject() override;
  TQaScoreItem* Target = nullptr;
};

class TQaScoreItemListXML : public TQaXMLReaderWriter {
 public:
  using TQaXMLReaderWriter::TQaXMLReaderWriter;
  bool WriteObject() override;
  bool ReadObject() override;
  TQaScoreItemList* Target = nullptr;
};

class TQaScoreXML : public TQaXMLReaderWriter {
 public:
  using TQaXMLReaderWriter::TQaXMLReaderWriter;
  bool WriteObject() override;
  bool ReadObject() override;
  TQaScore* Target = nullptr;
};

class TQaScoreListXML : public TQaXMLReaderWriter {
 public:
  using TQaXMLReaderWriter::TQaXMLReaderWriter;
  bool WriteObject() override;
  bool ReadObject() override;
  TQaScoreList* Target = nullptr;
};

// Shared by the score and salary readers and writers.
namespace QaXml {
// The writer's own root element and comment when it has no element yet.
void BeginWrite(TQaXMLReaderWriter& w, const QString& rootName, const TObject* object, const QString& comment);
// The element to read: the preset one, else the document element (null when none).
QDomElement ReadElement(TQaXMLReaderWriter& r);
// The float of the child element; the default when there is none; a text that is no number
// raises EConvertError.
long double ReadFloat(const TQaXMLReaderWriter& r, const QDomNode& node, const QString& name, long double defaultValue);
// The Index attribute of a list item.
void SetIndex(QDomElement& element, int index);
// The object written by its own writer into a child element of parent's element.
template <class TWriter, class TObj>
bool WriteChild(TQaXMLReaderWriter& parent, const QString& name, TObj* object) {
  TWriter writer(parent.Document);
  writer.Target = object;
  writer.Element = parent.AddElement(parent.Element, name, object);
  return writer.WriteObject();
}
// The object read by its own reader from a child element; a missing child reads nothing
// (true).
template <class TReader, class TObj>
bool ReadChild(TQaXMLReaderWriter& parent, const QDomElement& element, const QString& name, TObj* object) {
  const QDomElement child = element.firstChildElement(name);
  if (child.isNull()) return true;
  TReader reader(parent.Document);
  reader.Target = object;
  reader.Element = child;
  return reader.ReadObject();
}
// Each item of a list written by the item's own writer as an indexed child of into.
template <class TWriter, class TList>
void WriteItems(TQaXMLReaderWriter& parent, QDomElement& into, const QString& childName, TList* list) {
  for (int i = 0; i < list->Count(); ++i) {
    auto* item = list->GetItem(i);
    TWriter writer(parent.Document);
    writer.Target = item;
    writer.Element = parent.AddElement(into, childName, item);
    SetIndex(writer.Element, i);
    writer.WriteObject();
  }
}
// Each child element of that name read into a new item by the item's reader; the items that
// read are handed to add (an owning pointer), the others dropped.
template <class TItem, class TReader, class TAdd>
void ReadItems(TQaXMLReaderWriter& parent, const QDomElement& element, const QString& childName, TAdd add) {
  for (QDomElement child = element.firstChildElement(childName); !child.isNull();
       child = child.nextSiblingElement(childName)) {
    auto item = std::make_unique<TItem>();
    TReader reader(parent.Document);
    reader.Target = item.get();
    reader.Element = child;
    if (reader.ReadObject()) add(std::move(item));
  }
}
}  // namespace QaXml
