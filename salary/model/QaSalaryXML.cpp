#include "salary/model/QaSalaryXML.h"

#include "platform/rtl/StringList.h"

#include <cmath>

// ---- tokens -------------------------------------------------------------------------------

QString SymbolRecord(const TQaCalcSymbol& symbol) {
  TStringList fields;
  fields.Add(QStringLiteral("@"));
  fields.Add(symbol.Text());
  fields.Add(IntToStr(symbol.Kind));
  fields.Add(FloatToStr(symbol.Value));
  fields.Add(FloatToStr(symbol.AuxValue));
  fields.Add(QStringLiteral("@"));
  return fields.CommaText();
}

void ReadSymbolRecord(const QString& record, TQaCalcSymbol& symbol) {
  TStringList fields;
  fields.SetCommaText(record);
  if (fields.Count() < 2 || fields[0] != u"@" || fields[fields.Count() - 1] != u"@")
    throw EConvertError(QStringLiteral("不正なパラメータ[TQaCalcSymbol]：\r\n") + record);
  symbol.Clear();
  symbol.SetText(fields[1]);
  symbol.Kind = static_cast<uint8_t>(fields.Count() > 2 ? StrToIntDef(fields[2], 0) : 0);
  if (fields.Count() > 3) symbol.Value = StrToFloat(fields[3]);
  if (fields.Count() > 4) symbol.AuxValue = StrToFloat(fields[4]);
}

bool TQaCalcSymbolListXML::WriteObject() {
  if (!Target) return false;
  try {
    QaXml::BeginWrite(*this, QStringLiteral("Symbols"), Target, QString());
    for (int i = 0; i < Target->Count(); ++i) {
      QDomElement e = WriteString(Element, QStringLiteral("Symbol"), SymbolRecord(*Target->GetItem(i)));
      QaXml::SetIndex(e, i);
    }
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

bool TQaCalcSymbolListXML::ReadObject() {
  if (!Target) return false;
  try {
    const QDomElement e = QaXml::ReadElement(*this);
    if (e.isNull()) return false;
    Target->Clear();
    for (QDomElement child = e.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
      auto symbol = std::make_unique<TQaCalcSymbol>();
      ReadSymbolRecord(child.text(), *symbol);
      Target->Add(std::move(symbol));
    }
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

// ---- formulas -----------------------------------------------------------------------------

bool TQaExpressionXML::WriteObject() {
  if (!Target) return false;
  try {
    QaXml::BeginWrite(*this, QStringLiteral("Expression"), Target, QStringLiteral("計算式データ"));
    WriteString(Element, QStringLiteral("Caption"), Target->GetDisplayText());
    WriteString(Element, QStringLiteral("CalcString"), Target->GetCalcString());
    QaXml::WriteChild<TQaCalcSymbolListXML>(*this, QStringLiteral("Symbols"), Target->Symbols());
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

bool TQaExpressionXML::ReadObject() {
  if (!Target) return false;
  try {
    const QDomElement e = QaXml::ReadElement(*this);
    if (e.isNull()) return false;
    QaXml::ReadChild<TQaCalcSymbolListXML>(*this, e, QStringLiteral("Symbols"), Target->Symbols());
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

// ---- ranges and selectors -----------------------------------------------------------------

bool TQaRangeNodeXML::WriteObject() {
  if (!Target) return false;
  try {
    QaXml::BeginWrite(*this, QStringLiteral("Range"), Target, QString());
    WriteString(Element, QStringLiteral("Caption"), Target->GetCaption());
    WriteString(Element, QStringLiteral("AsString"), Target->GetAsString());
    WriteFloat(Element, QStringLiteral("Min"), Target->Min());
    WriteFloat(Element, QStringLiteral("Max"), Target->Max());
    WriteInteger(Element, QStringLiteral("MinOption"), Target->MinOption());
    WriteInteger(Element, QStringLiteral("MaxOption"), Target->MaxOption());
    QaXml::WriteChild<TQaExpressionXML>(*this, QStringLiteral("Expression"), Target->Expression());
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

bool TQaRangeNodeXML::ReadObject() {
  if (!Target) return false;
  try {
    const QDomElement e = QaXml::ReadElement(*this);
    if (e.isNull()) return false;
    // Through the setters, so the stored options decide (an open bound reads as 0); a missing
    // element calls no setter, so it changes nothing (setting a bound would close an open side).
    TQaRangeNode& n = *Target;
    const auto has = [&e](const char* name) { return !e.firstChildElement(QString::fromLatin1(name)).isNull(); };
    if (has("Min")) n.SetMin(static_cast<double>(QaXml::ReadFloat(*this, e, QStringLiteral("Min"), n.Min())));
    if (has("Max")) n.SetMax(static_cast<double>(QaXml::ReadFloat(*this, e, QStringLiteral("Max"), n.Max())));
    if (has("MinOption"))
      n.SetMinOption(static_cast<uint8_t>(ReadInteger(e, QStringLiteral("MinOption"), n.MinOption())));
    if (has("MaxOption"))
      n.SetMaxOption(static_cast<uint8_t>(ReadInteger(e, QStringLiteral("MaxOption"), n.MaxOption())));
    QaXml::ReadChild<TQaExpressionXML>(*this, e, QStringLiteral("Expression"), n.Expression());
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

bool TQaRangeSelectorXML::WriteObject() {
  if (!Target) return false;
  try {
    QaXml::BeginWrite(*this, QStringLiteral("Selector"), Target, QString());
    Target->DoSelect();
    QaXml::WriteChild<TQaRangeNodeXML>(*this, QStringLiteral("DefaultRange"), Target->DefaultRange());
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

bool TQaRangeSelectorXML::ReadObject() {
  if (!Target) return false;
  try {
    const QDomElement e = QaXml::ReadElement(*this);
    if (e.isNull()) return false;
    QaXml::ReadChild<TQaRangeNodeXML>(*this, e, QStringLiteral("DefaultRange"), Target->DefaultRange());
    Target->DoSelect();
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

bool TQaSimpleRangeSelectorXML::WriteObject() {
  auto* s = dynamic_cast<TQaSimpleRangeSelector*>(Target);
  if (!s) return false;
  if (!TQaRangeSelectorXML::WriteObject()) return false;
  WriteFloat(Element, QStringLiteral("Parameter"), s->Parameter());
  WriteString(Element, QStringLiteral("ParamName"), s->ParamName);
  QDomElement ranges = AddElement(Element, QStringLiteral("Ranges"), s->Ranges());
  QaXml::WriteItems<TQaRangeNodeXML>(*this, ranges, QStringLiteral("Range"), s->Ranges());
  WriteBoolean(ranges, QStringLiteral("AutoSort"), s->Ranges()->AutoSort);
  return true;
}

bool TQaSimpleRangeSelectorXML::ReadObject() {
  auto* s = dynamic_cast<TQaSimpleRangeSelector*>(Target);
  if (!s) return false;
  if (!TQaRangeSelectorXML::ReadObject()) return false;
  const QDomElement e = Element;
  s->SetParameter(static_cast<double>(QaXml::ReadFloat(*this, e, QStringLiteral("Parameter"), s->Parameter())));
  s->ParamName = ReadString(e, QStringLiteral("ParamName"), s->ParamName);
  s->ClearRanges();
  const QDomElement ranges = e.firstChildElement(QStringLiteral("Ranges"));
  if (!ranges.isNull()) {
    QaXml::ReadItems<TQaRangeNode, TQaRangeNodeXML>(*this, ranges, QStringLiteral("Range"),
                                                    [s](auto node) { s->Ranges()->Add(node.release()); });
    s->Ranges()->AutoSort = ReadBoolean(ranges, QStringLiteral("AutoSort"), s->Ranges()->AutoSort);
  }
  s->Select();
  return true;
}

// ---- row formula --------------------------------------------------------------------------

bool TQaSalaryExpressionXML::WriteObject() {
  if (!Target) return false;
  try {
    QaXml::BeginWrite(*this, QStringLiteral("Expression"), Target, QStringLiteral("給与計算式データ"));
    WriteString(Element, QStringLiteral("Caption"), Target->GetCaption());
    WriteString(Element, QStringLiteral("Memo"), Target->Memo);
    WriteFloat(Element, QStringLiteral("Threshold"), Target->Threshold);
    WriteInteger(Element, QStringLiteral("ThresholdOption"), Target->ThresholdOption);
    WriteFloat(Element, QStringLiteral("Limit"), Target->Limit);
    WriteInteger(Element, QStringLiteral("LimitOption"), Target->LimitOption);
    if (TQaRangeSelector* selector = Target->Selector()) {
      if (dynamic_cast<TQaSimpleRangeSelector*>(selector))
        QaXml::WriteChild<TQaSimpleRangeSelectorXML>(*this, QStringLiteral("Selector"), selector);
      else
        QaXml::WriteChild<TQaRangeSelectorXML>(*this, QStringLiteral("Selector"), selector);
    } else {
      QaXml::WriteChild<TQaExpressionXML>(*this, QStringLiteral("Expression"), Target->Expression());
    }
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

bool TQaSalaryExpressionXML::ReadObject() {
  if (!Target) return false;
  try {
    const QDomElement e = QaXml::ReadElement(*this);
    if (e.isNull()) return false;
    TQaSalaryExpression& x = *Target;
    x.Memo = ReadString(e, QStringLiteral("Memo"), x.Memo);
    x.Threshold = static_cast<double>(QaXml::ReadFloat(*this, e, QStringLiteral("Threshold"), x.Threshold));
    x.ThresholdOption = static_cast<uint8_t>(ReadInteger(e, QStringLiteral("ThresholdOption"), x.ThresholdOption));
    x.Limit = static_cast<double>(QaXml::ReadFloat(*this, e, QStringLiteral("Limit"), x.Limit));
    x.LimitOption = static_cast<uint8_t>(ReadInteger(e, QStringLiteral("LimitOption"), x.LimitOption));
    const QDomElement selectorElement = e.firstChildElement(QStringLiteral("Selector"));
    if (selectorElement.isNull()) {
      x.SetSelector(nullptr);
      QaXml::ReadChild<TQaExpressionXML>(*this, e, QStringLiteral("Expression"), x.Expression());
      return true;
    }
    const QString className = selectorElement.hasAttribute(QStringLiteral("ClassName"))
                                  ? selectorElement.attribute(QStringLiteral("ClassName"))
                                  : QStringLiteral("TQaRangeSelector");
    std::unique_ptr<TObject> made(CreateQaObject(className));
    auto* selector = dynamic_cast<TQaRangeSelector*>(made.get());
    if (!selector) return true;  // not a range selector: the formula stays as it was
    x.SetSelector(selector);
    made.reset();
    if (dynamic_cast<TQaSimpleRangeSelector*>(x.Selector()))
      QaXml::ReadChild<TQaSimpleRangeSelectorXML>(*this, e, QStringLiteral("Selector"), x.Selector());
    else
      QaXml::ReadChild<TQaRangeSelectorXML>(*this, e, QStringLiteral("Selector"), x.Selector());
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

// ---- rows ---------------------------------------------------------------------------------

bool TQaSalaryRowXML::WriteObject() {
  if (!Target) return false;
  try {
    QaXml::BeginWrite(*this, QStringLiteral("Row"), Target, QStringLiteral("給与項目データ"));
    const TQaSalaryRow& r = *Target;
    Element.setAttribute(QStringLiteral("RowID"), r.RowID);
    WriteInteger(Element, QStringLiteral("RowID"), r.RowID);
    WriteInteger(Element, QStringLiteral("RowType"), r.RowType);
    WriteInteger(Element, QStringLiteral("ValueType"), r.ValueType);
    WriteString(Element, QStringLiteral("Caption"), r.Caption);
    WriteString(Element, QStringLiteral("Explanation"), r.Explanation);
    WriteString(Element, QStringLiteral("Memo"), r.Memo);
    WriteFloat(Element, QStringLiteral("Value"), r.Value.ToExtended());
    WriteBoolean(Element, QStringLiteral("Visible"), r.Visible);
    WriteInteger(Element, QStringLiteral("CalcType"), r.CalcType);
    WriteInteger(Element, QStringLiteral("TotalValueType"), r.TotalValueType);
    WriteBoolean(Element, QStringLiteral("AddOtherTotal"), r.AddOtherTotal);
    WriteString(Element, QStringLiteral("TotalRows"), TStringList(r.TotalRows).CommaText());
    WriteBoolean(Element, QStringLiteral("AutoMemo"), r.AutoMemo);
    QaXml::WriteChild<TQaSalaryExpressionXML>(*this, QStringLiteral("Expression"), r.Expression());
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

bool TQaSalaryRowXML::ReadObject() {
  if (!Target) return false;
  try {
    const QDomElement e = QaXml::ReadElement(*this);
    if (e.isNull()) return false;
    TQaSalaryRow& r = *Target;
    r.RowID = ReadInteger(e, QStringLiteral("RowID"), r.RowID);
    r.RowType = static_cast<uint8_t>(ReadInteger(e, QStringLiteral("RowType"), r.RowType));
    r.ValueType = static_cast<uint8_t>(ReadInteger(e, QStringLiteral("ValueType"), r.ValueType));
    r.Caption = ReadString(e, QStringLiteral("Caption"), r.Caption);
    r.Memo = ReadString(e, QStringLiteral("Memo"), r.Memo);
    r.Explanation = ReadString(e, QStringLiteral("Explanation"), r.Explanation);
    const long double raw = QaXml::ReadFloat(*this, e, QStringLiteral("Value"), r.Value.ToExtended()) * Currency::Scale;
    if (!std::isfinite(raw) || std::fabs(raw) >= 9.2e18L) throw EConvertError(QStringLiteral("金額が大きすぎます。"));
    r.Value = Currency::FromRaw(Round(raw));
    r.Visible = ReadBoolean(e, QStringLiteral("Visible"), r.Visible);
    r.CalcType = static_cast<uint8_t>(ReadInteger(e, QStringLiteral("CalcType"), r.CalcType));
    r.TotalValueType = static_cast<uint8_t>(ReadInteger(e, QStringLiteral("TotalValueType"), r.TotalValueType));
    r.AddOtherTotal = ReadBoolean(e, QStringLiteral("AddOtherTotal"), r.AddOtherTotal);
    TStringList totals;
    totals.SetCommaText(ReadString(e, QStringLiteral("TotalRows"), TStringList(r.TotalRows).CommaText()));
    r.TotalRows = totals.ToQStringList();
    r.AutoMemo = ReadBoolean(e, QStringLiteral("AutoMemo"), r.AutoMemo);
    QaXml::ReadChild<TQaSalaryExpressionXML>(*this, e, QStringLiteral("Expression"), r.Expression());
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

bool TQaSalaryRowListXML::WriteObject() {
  if (!Target) return false;
  try {
    QaXml::BeginWrite(*this, QStringLiteral("Rows"), Target, QStringLiteral("給与項目リストデータ"));
    QaXml::WriteItems<TQaSalaryRowXML>(*this, Element, QStringLiteral("Row"), Target);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

bool TQaSalaryRowListXML::ReadObject() {
  if (!Target) return false;
  try {
    const QDomElement e = QaXml::ReadElement(*this);
    if (e.isNull()) return false;
    Target->Clear();
    QaXml::ReadItems<TQaSalaryRow, TQaSalaryRowXML>(*this, e, QStringLiteral("Row"),
                                                    [this](auto row) { Target->Add(std::move(row)); });
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

// ---- slips --------------------------------------------------------------------------------

bool TQaSalarySlipXML::WriteObject() {
  if (!Target) return false;
  try {
    QaXml::BeginWrite(*this, QStringLiteral("SalarySlip"), Target, QStringLiteral("給与明細書データ"));
    const TQaSalarySlip& s = *Target;
    Element.setAttribute(QStringLiteral("ID"), s.ID);
    WriteString(Element, QStringLiteral("ID"), s.ID);
    WriteString(Element, QStringLiteral("Caption"), s.Caption);
    WriteString(Element, QStringLiteral("Memo"), s.Memo);
    WriteDateTime(Element, QStringLiteral("CreateTime"), s.CreateTime);
    WriteDateTime(Element, QStringLiteral("ModifiedTime"), s.ModifiedTime);
    WriteDate(Element, QStringLiteral("PayDate"), s.PayDate);
    WriteString(Element, QStringLiteral("EmployeeCode"), s.EmployeeCode);
    WriteString(Element, QStringLiteral("EmployeeName"), s.EmployeeName);
    WriteString(Element, QStringLiteral("SectionName"), s.SectionName);
    WriteString(Element, QStringLiteral("TemplateID"), s.TemplateID);
    WriteString(Element, QStringLiteral("TemplateName"), s.TemplateName);
    WriteInteger(Element, QStringLiteral("Status"), s.Status);
    QaXml::WriteChild<TQaSalaryRowListXML>(*this, QStringLiteral("Rows"), s.Rows());
    QaXml::WriteChild<TQaScoreXML>(*this, QStringLiteral("Score"), s.Score());
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

bool TQaSalarySlipXML::ReadObject() {
  if (!Target) return false;
  try {
    const QDomElement e = QaXml::ReadElement(*this);
    if (e.isNull()) return false;
    TQaSalarySlip& s = *Target;
    s.ID = ReadString(e, QStringLiteral("ID"), s.ID);
    s.Caption = ReadString(e, QStringLiteral("Caption"), s.Caption);
    s.Memo = ReadString(e, QStringLiteral("Memo"), s.Memo);
    s.CreateTime = ReadDateTime(e, QStringLiteral("CreateTime"), s.CreateTime);
    s.ModifiedTime = ReadDateTime(e, QStringLiteral("ModifiedTime"), s.ModifiedTime);
    s.PayDate = ReadDate(e, QStringLiteral("PayDate"), s.PayDate);
    s.EmployeeCode = ReadString(e, QStringLiteral("EmployeeCode"), s.EmployeeCode);
    s.EmployeeName = ReadString(e, QStringLiteral("EmployeeName"), s.EmployeeName);
    s.SectionName = ReadString(e, QStringLiteral("SectionName"), s.SectionName);
    s.TemplateID = ReadString(e, QStringLiteral("TemplateID"), s.TemplateID);
    s.TemplateName = ReadString(e, QStringLiteral("TemplateName"), s.TemplateName);
    s.Status = static_cast<uint8_t>(ReadInteger(e, QStringLiteral("Status"), s.Status));
    QaXml::ReadChild<TQaSalaryRowListXML>(*this, e, QStringLiteral("Rows"), s.Rows());
    QaXml::ReadChild<TQaScoreXML>(*this, e, QStringLiteral("Score"), s.Score());
    return true;
  } catch (const std::exception&) {
    return false;
  }
}
