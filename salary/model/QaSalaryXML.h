#pragma once
// The XML form of the salary model on the object store (scores/model/QaXMLClasses.h): slips
// and templates (root SalarySlip, comment "給与明細書データ"), row lists (Rows,
// "給与項目リストデータ"), rows (Row, "給与項目データ"), row formulas (Expression,
// "給与計算式データ"), formulas (Expression, "計算式データ"), and, without a comment, token
// lists (Symbols), ranges (Range) and selectors (Selector). Each reader/writer has its
// object in Target (not owned). Nested objects are child elements with the ClassName of
// their object and no comment; list items carry an Index attribute (never read).
//
//   <SalarySlip ClassName="TQaSalarySlip" ID="12"> ID Caption Memo CreateTime ModifiedTime
//     PayDate EmployeeCode EmployeeName SectionName TemplateID TemplateName Status
//     <Rows ClassName="TQaSalaryRowList"> <Row ClassName="TQaSalaryRow" Index="0" RowID="1">
//       RowID RowType ValueType Caption Explanation Memo Value Visible CalcType
//       TotalValueType AddOtherTotal TotalRows AutoMemo
//       <Expression ClassName="TQaSalaryExpression"> Caption Memo Threshold ThresholdOption
//         Limit LimitOption, then <Selector ClassName=...> or <Expression ClassName="TQaExpression">
//     <Score ClassName="TQaScore" ID=..> (QaScoreXML.h)
//
// A token is the record "@,Text,Kind,Value,AuxValue,@" in comma text (a field with a blank,
// a control character, a comma or a quote in double quotes). Money is written as a float of
// yen and read back to 1/10000 (halves to even). Captions, CalcString and AsString are
// written only.
//
// Reading: a missing element keeps the object's value; unknown elements are ignored. A
// Selector without ClassName is a plain TQaRangeSelector (its selection fails and it keeps
// its default range); a class name that is no registered range selector leaves the row
// formula as it was. No reader or writer raises: an error gives false and what was read
// before stays; a selector's own part (parameter, ranges) failing fails the row formula.

#include "salary/model/QaSalaryClasses.h"
#include "salary/model/QaScoreXML.h"

class TQaCalcSymbolListXML : public TQaXMLReaderWriter {
 public:
  using TQaXMLReaderWriter::TQaXMLReaderWriter;
  bool WriteObject() override;
  // Stops at the first record that is not valid (false; the symbols before it stay).
  bool ReadObject() override;
  TQaCalcSymbolList* Target = nullptr;
};

// One token's record; ReadSymbolRecord raises EConvertError for a record that is not valid.
QString SymbolRecord(const TQaCalcSymbol& symbol);
void ReadSymbolRecord(const QString& record, TQaCalcSymbol& symbol);

class TQaExpressionXML : public TQaXMLReaderWriter {
 public:
  using TQaXMLReaderWriter::TQaXMLReaderWriter;
  bool WriteObject() override;
  bool ReadObject() override;
  TQaExpression* Target = nullptr;
};

class TQaRangeNodeXML : public TQaXMLReaderWriter {
 public:
  using TQaXMLReaderWriter::TQaXMLReaderWriter;
  bool WriteObject() override;
  bool ReadObject() override;
  TQaRangeNode* Target = nullptr;
};

class TQaRangeSelectorXML : public TQaXMLReaderWriter {
 public:
  using TQaXMLReaderWriter::TQaXMLReaderWriter;
  bool WriteObject() override;
  bool ReadObject() override;
  TQaRangeSelector* Target = nullptr;
};

class TQaSimpleRangeSelectorXML : public TQaRangeSelectorXML {
 public:
  using TQaRangeSelectorXML::TQaRangeSelectorXML;
  // The base part caught; an error in the own part raises to the caller.
  bool WriteObject() override;
  bool ReadObject() override;
};

class TQaSalaryExpressionXML : public TQaXMLReaderWriter {
 public:
  using TQaXMLReaderWriter::TQaXMLReaderWriter;
  bool WriteObject() override;
  bool ReadObject() override;
  TQaSalaryExpression* Target = nullptr;
};

class TQaSalaryRowXML : public TQaXMLReaderWriter {
 public:
  using TQaXMLReaderWriter::TQaXMLReaderWriter;
  bool WriteObject() override;
  bool ReadObject() override;
  TQaSalaryRow* Target = nullptr;
};

class TQaSalaryRowListXML : public TQaXMLReaderWriter {
 public:
  using TQaXMLReaderWriter::TQaXMLReaderWriter;
  bool WriteObject() override;
  bool ReadObject() override;
  TQaSalaryRowList* Target = nullptr;
};

class TQaSalarySlipXML : public TQaXMLReaderWriter {
 public:
  using TQaXMLReaderWriter::TQaXMLReaderWriter;
  bool WriteObject() override;
  bool ReadObject() override;
  TQaSalarySlip* Target = nullptr;
};
