// The XML documents of the salary model and of score sets: the exact form, a slip read back
// whole, the file checked by xmllint, token records, selectors of unknown or missing class,
// malformed parts and documents the store refuses.

#include "salary/model/QaSalaryXML.h"

#include "platform/rtl/Cp932.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

#include <functional>

using namespace vesmar::test;

namespace {

// Heads the text a writer gives back when it writes a document on its own. It names shift_jis even
// in a QString, since the writers put the same declaration into the CP932 file. The CRLF belongs
// to it.
const QString SalaryXmlDeclaration = u"<?xml version=\"1.0\" encoding=\"shift_jis\"?>\r\n"_qs;

// The text with the attributes of every start tag in name order: the DOM keeps them in no
// fixed order, and XML gives their order no meaning.
QString SalaryXmlCanonical(const QString& text) {
  // Matches only start tags with at least one attribute whose names are plain letters, so the XML
  // declaration, comments, end tags and bare elements pass through unchanged. An attribute name
  // with a digit or hyphen would leave its tag unmatched and so in unsettled order. Group 3 keeps
  // the slash of an empty element.
  static const QRegularExpression tag(u"<([A-Za-z]+)((?: [A-Za-z]+=\"[^\"]*\")+)(/?)>"_qs);
  static const QRegularExpression attribute(u" [A-Za-z]+=\"[^\"]*\""_qs);
  QString out;
  qsizetype last = 0;
  for (auto it = tag.globalMatch(text); it.hasNext();) {
    const QRegularExpressionMatch m = it.next();
    QStringList attributes;
    // Each piece keeps its leading blank, which is why the join further down needs no separator.
    for (auto a = attribute.globalMatch(m.captured(2)); a.hasNext();) attributes.append(a.next().captured(0));
    // Plain string order, upper case before lower: ClassName, ID, Index, RowID. Expected texts in
    // the tests must list attributes in this order.
    attributes.sort();
    // Copies the text between the previous tag and this one as it stands, then the rebuilt tag.
    // The tail after the last tag is added on return.
    out += text.mid(last, m.capturedStart() - last) + u'<' + m.captured(1) + attributes.join(QString()) + m.captured(3) + u'>';
    last = m.capturedEnd();
  }
  return out + text.mid(last);
}

// Appends one token made from the text and returns the symbol as the list now holds it, so a
// caller can still change its fields, as the row test does with AuxValue.
TQaCalcSymbol* SalaryXmlToken(TQaExpression* e, const QString& text) {
  e->Symbols()->Add(TQaCalcSymbol::CreateFromText(text));
  return e->Symbols()->GetItem(e->Symbols()->Count() - 1);
}

// Compares the whole document, so element order, empty elements, option numbers, the missing
// indentation and the closing CRLF are all fixed here. A new or moved element in the row writer
// has to be entered here too.
TEST(SalaryXmlTest, RowDocumentInItsExactForm) {
  TQaSalaryRow row;
  row.RowID = 3;
  row.Caption = u"歩合"_qs;
  row.ValueType = svAuto;
  // Raw currency counts ten-thousandths: 1234567000 stands for 123456.7 and is written without
  // trailing zeros.
  row.Value = Currency::FromRaw(1234567000);
  row.TotalRows = {u"1"_qs, u"2"_qs};
  // The threshold option is strict and goes out as 0. The limit is left alone and shows the
  // defaults, 0 with option 2, which is the open bound.
  row.Expression()->Threshold = 0.5;
  row.Expression()->ThresholdOption = boStrict;
  SalaryXmlToken(row.Expression()->Expression(), u"技術売上"_qs);
  SalaryXmlToken(row.Expression()->Expression(), u"*"_qs);
  // The auxiliary value is the last number of a token record, so this token ends up as
  // @,0.1,2,0.1,2,@ while the other two keep 0 there.
  SalaryXmlToken(row.Expression()->Expression(), u"0.1"_qs)->AuxValue = 2;
  TQaSalaryRowXML writer;
  writer.Target = &row;
  QString text;
  ASSERT_TRUE(writer.GetXMLText(text));
  // Captions show the formula in its display form, with × and full-width digits, while CalcString
  // keeps the characters as entered. True is written as -1, and the row list as 1,2.
  EXPECT_EQ(SalaryXmlCanonical(text),
            SalaryXmlDeclaration +
                u"<Row ClassName=\"TQaSalaryRow\" RowID=\"3\"><!--給与項目データ--><RowID>3</RowID><RowType>2</RowType>"
                u"<ValueType>1</ValueType><Caption>歩合</Caption><Explanation/><Memo/><Value>123456.7</Value>"
                u"<Visible>-1</Visible><CalcType>0</CalcType><TotalValueType>1</TotalValueType>"
                u"<AddOtherTotal>-1</AddOtherTotal><TotalRows>1,2</TotalRows><AutoMemo>-1</AutoMemo>"
                u"<Expression ClassName=\"TQaSalaryExpression\"><Caption>技術売上×０．１(下限有)</Caption><Memo/>"
                u"<Threshold>0.5</Threshold><ThresholdOption>0</ThresholdOption><Limit>0</Limit>"
                u"<LimitOption>2</LimitOption><Expression ClassName=\"TQaExpression\"><Caption>技術売上×０．１</Caption>"
                u"<CalcString>技術売上*0.1</CalcString><Symbols ClassName=\"TQaCalcSymbolList\">"
                u"<Symbol Index=\"0\">@,技術売上,2,0,0,@</Symbol><Symbol Index=\"1\">@,*,1,0,0,@</Symbol>"
                u"<Symbol Index=\"2\">@,0.1,2,0.1,2,@</Symbol></Symbols></Expression></Expression></Row>\r\n"_qs);
}

// Builds a range with a single-token formula. The lower option keeps its default, which includes
// the bound, and max has no effect on an open range. The node is made with new and nothing here
// deletes it; callers pass it straight to a range list.
TQaRangeNode* SalaryXmlRange(double min, double max, uint8_t maxOption, const QString& formula) {
  auto* node = new TQaRangeNode();
  node->SetMin(min);
  node->SetMax(max);
  node->SetMaxOption(maxOption);
  SalaryXmlToken(node->Expression(), formula);
  return node;
}

// A slip with a manual row, a row chosen by a selector, a capped row, a listed total and a
// heading, and its score.
void SalaryXmlFill(TQaSalarySlip& slip) {
  // Many fields are moved off their defaults, because a value equal to its default would look
  // right after reading even if it had never been written.
  slip.ID = u"42"_qs;
  slip.Caption = u"2014年4月度給与明細書"_qs;
  // The angle brackets and the ampersand need escaping in XML, so a memo that comes back unchanged
  // shows that both directions handle them.
  slip.Memo = u"備考 <&>"_qs;
  slip.CreateTime = EncodeDateTime(2014, 4, 25, 9, 8, 7, 0);
  slip.ModifiedTime = EncodeDateTime(2014, 4, 26, 10, 0, 1, 0);
  slip.PayDate = EncodeDate(2014, 4, 25);
  slip.EmployeeCode = u"E-7"_qs;
  slip.EmployeeName = u"山田 花子"_qs;
  slip.SectionName = u"本店"_qs;
  slip.TemplateID = u"2"_qs;
  slip.TemplateName = u"スタイリスト"_qs;
  slip.Status = 1;
  // No row gets a RowID here: the list numbers them from 1 as they are added, and the total row
  // below refers to those numbers.
  auto* base = new TQaSalaryRow();
  base->Caption = u"基本給"_qs;
  // Uses all four decimals, 200000.1234, so a rounded amount would be noticed.
  base->Value = Currency::FromRaw(2000001234);
  base->Visible = false;
  base->Memo = u"月額"_qs;
  slip.Rows()->Add(base);
  auto* commission = new TQaSalaryRow();
  commission->Caption = u"歩合"_qs;
  commission->ValueType = svAuto;
  commission->Value = Currency::FromRaw(1234567891);
  commission->AutoMemo = false;
  // This selector is a local and is gone when the function returns, while the slip is used
  // afterwards. The row therefore has to hold a selector of its own, and later changes go through
  // Selector(), not through s.
  TQaSimpleRangeSelector s;
  s.ParamName = u"技術売上"_qs;
  SalaryXmlToken(s.DefaultRange()->Expression(), u"0"_qs);
  // Added in descending order on purpose: the list sorts them, and the round trip test expects the
  // range from 0 to 100000 at index 0.
  s.Ranges()->Add(SalaryXmlRange(100000, 0, boOpen, u"技術売上*0.2"_qs));
  s.Ranges()->Add(SalaryXmlRange(0, 100000, boStrict, u"技術売上*0.1"_qs));
  // 150000 is not below 100000, so the open range is selected and the current formula is 技術売上*0.2.
  // The readers must arrive at the same choice.
  s.SetParameter(150000);
  commission->Expression()->SetSelector(&s);
  // Switched off only after the ranges were added, so they are already sorted. It differs from the
  // default and must come back as off.
  static_cast<TQaSimpleRangeSelector*>(commission->Expression()->Selector())->Ranges()->AutoSort = false;
  commission->Expression()->Limit = 100000;
  commission->Expression()->LimitOption = boInclusive;
  commission->Expression()->Memo = u"歩合の式"_qs;
  slip.Rows()->Add(commission);
  auto* deduction = new TQaSalaryRow();
  deduction->Caption = u"控除額"_qs;
  deduction->CalcType = scDeduction;
  deduction->Value = Currency(-20000);
  slip.Rows()->Add(deduction);
  auto* heading = new TQaSalaryRow();
  heading->RowType = srHeading;
  heading->Caption = u"合計"_qs;
  slip.Rows()->Add(heading);
  auto* total = new TQaSalaryRow();
  total->RowType = srTotal;
  // TotalValueType and AddOtherTotal differ from the defaults 1 and true that the row document
  // shows.
  total->TotalValueType = 0;
  total->TotalRows = {u"1"_qs, u"3"_qs};
  total->AddOtherTotal = false;
  total->Caption = u"差引"_qs;
  slip.Rows()->Add(total);
  slip.Score()->ID = u"42"_qs;
  slip.Score()->Caption = u"山田"_qs;
  // The factory result is released because the list takes a raw pointer. This item gets its format
  // from its kind, the next one has a format text of its own.
  slip.Score()->Items()->Add(TQaScoreItem::CreateOfKind(u"技術売上"_qs, qskMoney).release());
  // A quarter is exact in binary, so the value can be compared for equality after its trip through
  // decimal text.
  slip.Score()->Items()->GetItem(0)->Value = 150000.25L;
  slip.Score()->Items()->Add(TQaScoreItem::CreateWithFormat(u"r"_qs, u"総再来率"_qs, u"0.00%"_qs, 0.5L).release());
  // These three hold the state of a calculation and are not part of the document. They are set on
  // each row so that the comparison can tell a fresh object from one that was given them by the
  // reader.
  for (int i = 0; i < slip.Rows()->Count(); ++i) {
    slip.Rows()->GetItem(i)->Calculated = true;
    slip.Rows()->GetItem(i)->CalcText = u"計算"_qs;
    slip.Rows()->GetItem(i)->UsesRowValues = true;
  }
}

// Here a is the slip that was written and b the one read from its document. An ASSERT in this
// helper leaves only the helper: the calling test is marked failed but goes on.
void SalaryXmlExpectSame(const TQaSalarySlip& a, const TQaSalarySlip& b) {
  EXPECT_EQ(b.ID, a.ID);
  EXPECT_EQ(b.Caption, a.Caption);
  EXPECT_EQ(b.Memo, a.Memo);
  EXPECT_EQ(b.CreateTime, a.CreateTime);
  EXPECT_EQ(b.ModifiedTime, a.ModifiedTime);
  EXPECT_EQ(b.PayDate, a.PayDate);
  EXPECT_EQ(b.EmployeeCode, a.EmployeeCode);
  EXPECT_EQ(b.EmployeeName, a.EmployeeName);
  EXPECT_EQ(b.SectionName, a.SectionName);
  EXPECT_EQ(b.TemplateID, a.TemplateID);
  EXPECT_EQ(b.TemplateName, a.TemplateName);
  EXPECT_EQ(b.Status, a.Status);
  // Must hold before the loop, which uses the row count of a to index into b.
  ASSERT_EQ(b.Rows()->Count(), a.Rows()->Count());
  for (int i = 0; i < a.Rows()->Count(); ++i) {
    const TQaSalaryRow* x = a.Rows()->GetItem(i);
    const TQaSalaryRow* y = b.Rows()->GetItem(i);
    SCOPED_TRACE(x->Caption.toStdString());
    EXPECT_EQ(y->RowID, x->RowID);
    EXPECT_EQ(y->RowType, x->RowType);
    EXPECT_EQ(y->ValueType, x->ValueType);
    EXPECT_EQ(y->Caption, x->Caption);
    EXPECT_EQ(y->Memo, x->Memo);
    // Compares the stored integers, so a difference of one ten-thousandth fails.
    EXPECT_EQ(y->Value.Raw(), x->Value.Raw());
    EXPECT_EQ(y->Visible, x->Visible);
    EXPECT_EQ(y->CalcType, x->CalcType);
    EXPECT_EQ(y->TotalValueType, x->TotalValueType);
    EXPECT_EQ(y->AddOtherTotal, x->AddOtherTotal);
    EXPECT_EQ(y->TotalRows, x->TotalRows);
    EXPECT_EQ(y->AutoMemo, x->AutoMemo);
    // Rows made by the reader must belong to the slip they were read into, not to the source and
    // not to nothing.
    EXPECT_EQ(y->Owner(), &b);
    // Checked against the default values and not against x, in which SalaryXmlFill set all three.
    EXPECT_FALSE(y->Calculated);
    EXPECT_EQ(y->CalcText, QString());
    EXPECT_FALSE(y->UsesRowValues);
    EXPECT_EQ(y->Expression()->GetDetailText(), x->Expression()->GetDetailText());
    // The current formula is the one of the selected range when there is a selector, so this also
    // compares which range each side selected.
    EXPECT_EQ(y->Expression()->GetCurrentExpression()->GetCalcString(),
              x->Expression()->GetCurrentExpression()->GetCalcString());
    EXPECT_EQ(y->Expression()->Memo, x->Expression()->Memo);
    EXPECT_EQ(y->Expression()->Limit, x->Expression()->Limit);
    EXPECT_EQ(y->Expression()->LimitOption, x->Expression()->LimitOption);
    EXPECT_EQ(y->Expression()->Threshold, x->Expression()->Threshold);
    EXPECT_EQ(y->Expression()->ThresholdOption, x->Expression()->ThresholdOption);
  }
  EXPECT_EQ(b.Score()->ID, a.Score()->ID);
  EXPECT_EQ(b.Score()->Caption, a.Score()->Caption);
  ASSERT_EQ(b.Score()->Items()->Count(), a.Score()->Items()->Count());
  for (int i = 0; i < a.Score()->Items()->Count(); ++i) {
    EXPECT_EQ(b.Score()->Items()->GetItem(i)->Caption, a.Score()->Items()->GetItem(i)->Caption);
    EXPECT_EQ(b.Score()->Items()->GetItem(i)->ID, a.Score()->Items()->GetItem(i)->ID);
    EXPECT_EQ(b.Score()->Items()->GetItem(i)->Value, a.Score()->Items()->GetItem(i)->Value);
    // The document stores the format an item is shown with, so the read item has it in Format
    // itself. For the money item, whose format comes from its kind, that is ",0".
    EXPECT_EQ(b.Score()->Items()->GetItem(i)->Format, a.Score()->Items()->GetItem(i)->GetFormat());
  }
}

// Checks pieces of the written text, reads it into a second slip, then writes that one and reads
// it into a third. Comparing the third with the first shows that nothing gets lost by repeating
// the trip.
TEST(SalaryXmlTest, SlipRoundTripsWhole) {
  TQaSalarySlip slip;
  SalaryXmlFill(slip);
  TQaSalarySlipXML writer;
  writer.Target = &slip;
  QString written;
  ASSERT_TRUE(writer.GetXMLText(written));
  // Only the expectations on the text use the sorted form. The reader below gets the text as it
  // was written.
  const QString text = SalaryXmlCanonical(written);
  EXPECT_TRUE(text.startsWith(SalaryXmlDeclaration + u"<SalarySlip ClassName=\"TQaSalarySlip\" ID=\"42\"><!--給与明細書データ--><ID>42</ID>"_qs));
  EXPECT_TRUE(text.contains(u"<Rows ClassName=\"TQaSalaryRowList\"><Row ClassName=\"TQaSalaryRow\" Index=\"0\" RowID=\"1\"><RowID>1</RowID>"_qs));
  EXPECT_TRUE(text.contains(u"<Selector ClassName=\"TQaSimpleRangeSelector\"><DefaultRange ClassName=\"TQaRangeNode\">"_qs));
  // The range added second comes first because of the sorting. The strict upper bound reads as
  // &lt; in both the caption and the AsString form, escaped in the document.
  EXPECT_TRUE(text.contains(u"<Parameter>150000</Parameter><ParamName>技術売上</ParamName><Ranges ClassName=\"TQaRangeNodeList\"><Range ClassName=\"TQaRangeNode\" Index=\"0\"><Caption>0 &lt;= x &lt; 100000</Caption><AsString>&gt;=0,&lt;100000</AsString>"_qs));
  EXPECT_TRUE(text.contains(u"<AutoSort>0</AutoSort></Ranges></Selector></Expression>"_qs));
  // The value keeps its 150000.25 although the format ",0" would show no decimals: formats do not
  // touch stored values.
  EXPECT_TRUE(text.contains(u"<Score ClassName=\"TQaScore\" ID=\"42\"><ID>42</ID><Caption>山田</Caption><Memo/><ScoreCount>2</ScoreCount><Items ClassName=\"TQaScoreItemList\"><ScoreItem ClassName=\"TQaScoreItem\" Index=\"0\"><ID/><Caption>技術売上</Caption><Value>150000.25</Value><Format>,0</Format></ScoreItem>"_qs));
  EXPECT_TRUE(text.contains(u"<Value>123456.7891</Value>"_qs));
  EXPECT_FALSE(text.contains(u"計算"_qs)) << "CalcText is not stored";
  EXPECT_EQ(text.count(u"<!--"_qs), 1) << "nested objects get no comment";

  TQaSalarySlipXML reader;
  TQaSalarySlip back;
  reader.Target = &back;
  ASSERT_TRUE(reader.LoadFromXMLText(written));
  SalaryXmlExpectSame(slip, back);
  // The ClassName attribute has to bring back the actual class, since the base class has no ranges
  // or parameter name.
  auto* selector = dynamic_cast<TQaSimpleRangeSelector*>(back.Rows()->GetItem(1)->Expression()->Selector());
  ASSERT_NE(selector, nullptr);
  EXPECT_FALSE(selector->Ranges()->AutoSort);
  ASSERT_EQ(selector->Ranges()->Count(), 2);
  EXPECT_EQ(selector->Ranges()->GetItem(0)->Min(), 0);
  // The document has no element for the chosen range. It follows from Parameter: 150000 lies
  // outside the range below 100000, so the second one is selected.
  EXPECT_EQ(selector->SelectedRange(), selector->Ranges()->GetItem(1));
  EXPECT_EQ(selector->Ranges()->GetItem(1)->MaxOption(), boOpen);
  EXPECT_EQ(selector->Ranges()->GetItem(0)->Max(), 100000);

  // Written again, the same text.
  TQaSalarySlipXML again;
  again.Target = &back;
  QString second;
  ASSERT_TRUE(again.GetXMLText(second));
  // The blank after the name keeps Rows and RowID elements out of the count. Five is the number of
  // rows SalaryXmlFill adds.
  EXPECT_EQ(second.count(u"<Row "_qs), 5);
  TQaSalarySlip third;
  TQaSalarySlipXML thirdReader;
  thirdReader.Target = &third;
  ASSERT_TRUE(thirdReader.LoadFromXMLText(second));
  SalaryXmlExpectSame(slip, third);
}

TEST(SalaryXmlTest, FileIsCp932AndXmllintAcceptsIt) {
  TempFolder temp;
  TQaSalarySlip slip;
  SalaryXmlFill(slip);
  // 髙 and ① exist in CP932 but not in plain Shift_JIS, and the two tables disagree on ～. A strict
  // Shift_JIS codec would lose or refuse some of them, although the declaration says shift_jis.
  slip.Memo = u"髙橋～①"_qs;
  TQaSalarySlipXML writer;
  writer.Target = &slip;
  const QString file = temp.File(u"slip.xml"_qs);
  ASSERT_TRUE(writer.SaveToFile(file));
  const QByteArray bytes = ReadBytes(file);
  EXPECT_TRUE(bytes.startsWith("<?xml version=\"1.0\" encoding=\"shift_jis\"?>"));
  EXPECT_TRUE(bytes.contains(ToCp932(u"髙橋～①"_qs)));
  // The programs are required, not optional: on a machine without them this test fails and is not
  // skipped.
  ASSERT_TRUE(HasProgram(u"iconv"_qs));
  ASSERT_TRUE(HasProgram(u"xmllint"_qs));
  // Decoding with iconv checks the bytes against a CP932 table other than the one the writer used.
  // A byte sequence it cannot decode gives a non-zero exit code.
  const ProcessResult utf8 = RunProgram(u"iconv"_qs, {u"-f"_qs, u"CP932"_qs, u"-t"_qs, u"UTF-8"_qs, file});
  ASSERT_EQ(utf8.ExitCode, 0) << utf8.Err.toStdString();
  const QString plain = temp.File(u"slip-utf8.xml"_qs);
  // The converted copy declares what it now is.
  QByteArray converted = utf8.Out;
  // Without this check a changed declaration would make the replacement below do nothing, and
  // xmllint would then decode UTF-8 bytes under the wrong name.
  ASSERT_TRUE(converted.startsWith("<?xml version=\"1.0\" encoding=\"shift_jis\"?>"));
  converted.replace("encoding=\"shift_jis\"", "encoding=\"UTF-8\"");
  WriteBytes(plain, converted);
  // With --noout and no schema, the exit code tells only whether the document is well formed.
  const ProcessResult lint = RunProgram(u"xmllint"_qs, {u"--noout"_qs, plain});
  EXPECT_EQ(lint.ExitCode, 0) << lint.Err.toStdString();
  // XPath counts from 1, so Row[2] is the commission row, which is index 1 in the list. The blank
  // and line end that xmllint may print are trimmed.
  const ProcessResult rows = RunProgram(u"xmllint"_qs, {u"--xpath"_qs,
                                                        u"string(/SalarySlip/Rows/Row[2]/Expression/Selector/ParamName)"_qs, plain});
  EXPECT_EQ(QString::fromUtf8(rows.Out).trimmed(), u"技術売上"_qs) << rows.Err.toStdString();

  TQaSalarySlip back;
  TQaSalarySlipXML reader;
  reader.Target = &back;
  ASSERT_TRUE(reader.LoadFromFile(file));
  EXPECT_EQ(back.Memo, u"髙橋～①"_qs);
  SalaryXmlExpectSame(slip, back);
}

TEST(SalaryXmlTest, TokenRecordsQuoteAndRefuse) {
  TQaCalcSymbol symbol;
  // Comma, quote and blank each force quoting. The record wraps the text in quotes and doubles
  // those inside, so a,"b" c becomes "a,""b"" c".
  symbol.SetText(u"a,\"b\" c"_qs);
  symbol.Kind = csVariable;
  symbol.Value = 1.5;
  symbol.AuxValue = -2;
  EXPECT_EQ(SymbolRecord(symbol), u"@,\"a,\"\"b\"\" c\",2,1.5,-2,@"_qs);
  TQaCalcSymbol back;
  ReadSymbolRecord(SymbolRecord(symbol), back);
  EXPECT_EQ(back.Text(), u"a,\"b\" c"_qs);
  EXPECT_EQ(back.Kind, csVariable);
  EXPECT_EQ(back.Value, 1.5);
  EXPECT_EQ(back.AuxValue, -2);
  TQaCalcSymbol empty;
  EXPECT_EQ(SymbolRecord(empty), u"@,,0,0,0,@"_qs);

  // Fields are split at commas and at blanks outside quotes. Thus @,a b,2,1,0,@ gives text a, kind
  // b, value 2 and auxiliary value 1; b is no number, so the kind becomes 0. An unreadable kind is
  // tolerated, an unreadable value or auxiliary value is not. For refused records the last three
  // columns are unused.
  const struct {
    const char16_t* Record;
    bool Valid;
    const char16_t* Text;
    uint8_t Kind;
    double Value;
  } cases[] = {
      {u"@,12,@", true, u"12", 0, 12},            // a number text gives its value
      {u"@,x,abc,0,0,@", true, u"x", 0, 0},       // an unreadable kind is 0
      {u"@,7,2,3.5,0,@", true, u"7", 2, 3.5},     // a stored value wins
      {u"@,7,2,3.5,@", false, u"", 0, 0},         // the closing "@" read as AuxValue
      {u"@,@", true, u"@", 0, 0},
      {u"@,a b,2,1,0,@", true, u"a", 0, 2},       // an unquoted blank splits the text
      {u"@,x,2,zz,0,@", false, u"", 0, 0},
      {u"x,1,2,@", false, u"", 0, 0},
      {u"@", false, u"", 0, 0},
      {u"@,x,2,1,0", false, u"", 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(QString::fromUtf16(c.Record).toStdString());
    TQaCalcSymbol s;
    if (!c.Valid) {
      EXPECT_THROW(ReadSymbolRecord(QString::fromUtf16(c.Record), s), EConvertError);
      continue;
    }
    ReadSymbolRecord(QString::fromUtf16(c.Record), s);
    EXPECT_EQ(s.Text(), QString::fromUtf16(c.Text));
    EXPECT_EQ(s.Kind, c.Kind);
    EXPECT_EQ(s.Value, c.Value);
  }
  try {
    ReadSymbolRecord(u"bad"_qs, back);
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message(), u"不正なパラメータ[TQaCalcSymbol]：\r\nbad"_qs);
  }

  // A bad record ends the list: the symbols before it stay, the reader says false.
  TQaExpression e;
  TQaExpressionXML reader;
  reader.Target = &e;
  // The formula reader still returns true: the false of its symbol list is not passed on. The
  // token 2 after the broken record is not read, which leaves 1+ as the formula.
  EXPECT_TRUE(reader.LoadFromXMLText(u"<Expression><Symbols><Symbol>@,1,0,1,0,@</Symbol><Symbol>@,+,1,0,0,@</Symbol>"
                                     u"<Symbol>broken</Symbol><Symbol>@,2,0,2,0,@</Symbol></Symbols></Expression>"_qs));
  EXPECT_EQ(e.GetCalcString(), u"1+"_qs);
  TQaCalcSymbolListXML list;
  list.Target = e.Symbols();
  // Read directly, the list reports the failure. It was emptied before reading, so the 1+ from
  // above is gone and only the 3 read before the bad record remains.
  EXPECT_FALSE(list.LoadFromXMLText(u"<Symbols><Symbol>@,3,0,3,0,@</Symbol><Symbol>@,x</Symbol></Symbols>"_qs));
  EXPECT_EQ(e.GetCalcString(), u"3"_qs);
}

// The row formula of a Row document read into a row whose formula is 9 with a selector.
TQaSalaryRow* SalaryXmlReadRow(TQaSalaryRow& row, const QString& expression, bool& result) {
  // Gives the row a known earlier state, formula 9 and a selector named 前, so that a test can tell
  // a part that was kept from one that was replaced or removed. The outcome of the load goes to
  // result, the return value is just the row passed in.
  SalaryXmlToken(row.Expression()->Expression(), u"9"_qs);
  TQaSimpleRangeSelector previous;
  previous.ParamName = u"前"_qs;
  row.Expression()->SetSelector(&previous);
  TQaSalaryRowXML reader;
  reader.Target = &row;
  result = reader.LoadFromXMLText(u"<Row><Caption>行</Caption>"_qs + expression + u"</Row>"_qs);
  return &row;
}

// A selector class of another unit, known to the readers only through the class registry.
class SalaryXmlTestSelector : public TQaSimpleRangeSelector {
 public:
  // Makes an instance requested through a base pointer one of this class and not of the inherited
  // one. The caller receives a raw new object.
  TQaRangeSelector* NewInstance() const override { return new SalaryXmlTestSelector(); }
};

TEST(SalaryXmlTest, SelectorsOfMissingUnknownAndBrokenClass) {
  bool ok = false;
  // No ClassName: a plain selector, its default range read, its selection failing.
  TQaSalaryRow plain;
  // The document offers no ranges to choose from, so the default range is the selected one and its
  // formula 7 takes the place of the 9 the row started with.
  SalaryXmlReadRow(plain,
                   u"<Expression><Selector><DefaultRange><Min>5</Min><MinOption>0</MinOption><Expression><Symbols>"
                   u"<Symbol>@,7,0,7,0,@</Symbol></Symbols></Expression></DefaultRange></Selector></Expression>"_qs,
                   ok);
  EXPECT_TRUE(ok);
  TQaRangeSelector* selector = plain.Expression()->Selector();
  ASSERT_NE(selector, nullptr);
  EXPECT_EQ(selector->ClassName(), u"TQaRangeSelector"_qs);
  EXPECT_EQ(selector->SelectedRange(), selector->DefaultRange());
  EXPECT_EQ(selector->DefaultRange()->Min(), 5);
  EXPECT_EQ(selector->DefaultRange()->MinOption(), boStrict);
  EXPECT_EQ(plain.Expression()->GetCurrentExpression()->GetCalcString(), u"7"_qs);
  // Written, the plain selector leaves an empty element and the row goes on.
  TQaSalaryRowXML writer;
  writer.Target = &plain;
  QString text;
  // The row is written with success, although a plain selector written as a document of its own
  // makes GetXMLText return false, as DocumentsOfEachKindOnTheirOwn shows.
  ASSERT_TRUE(writer.GetXMLText(text));
  EXPECT_TRUE(text.contains(u"<Selector ClassName=\"TQaRangeSelector\"/></Expression><"_qs) ||
              text.contains(u"<Selector ClassName=\"TQaRangeSelector\"/></Expression></Row>"_qs))
      << text.toStdString();

  // A class that is no range selector, registered or not: the formula stays as it was.
  for (const QString& name : {u"TQaExpression"_qs, u"TUnknownSelector"_qs}) {
    // The row and the formula memo are still read and the load reports true. Only the selector and
    // the token 1 are passed over, so the earlier 前 and 9 remain.
    TQaSalaryRow other;
    SalaryXmlReadRow(other, u"<Expression><Memo>m</Memo><Selector ClassName=\""_qs + name +
                                u"\"/><Expression><Symbols><Symbol>@,1,0,1,0,@</Symbol></Symbols></Expression></Expression>"_qs,
                     ok);
    EXPECT_TRUE(ok);
    ASSERT_NE(other.Expression()->Selector(), nullptr);
    EXPECT_EQ(dynamic_cast<TQaSimpleRangeSelector*>(other.Expression()->Selector())->ParamName, u"前"_qs);
    EXPECT_EQ(other.Expression()->Expression()->GetCalcString(), u"9"_qs);
    EXPECT_EQ(other.Expression()->Memo, u"m"_qs);
    EXPECT_EQ(other.Caption, u"行"_qs);
  }

  // A registered descendant of the simple selector is made of its own class and read as a
  // simple selector.
  RegisterQaClass(u"TSalaryXmlTestSelector"_qs, [] { return static_cast<TObject*>(new SalaryXmlTestSelector()); });
  TQaSalaryRow derived;
  SalaryXmlReadRow(derived,
                   u"<Expression><Selector ClassName=\"TSalaryXmlTestSelector\"><Parameter>150</Parameter>"
                   u"<ParamName>総売上</ParamName><Ranges><Range><Min>100</Min><Expression><Symbols>"
                   u"<Symbol>@,3,0,3,0,@</Symbol></Symbols></Expression></Range></Ranges></Selector></Expression>"_qs,
                   ok);
  EXPECT_TRUE(ok);
  auto* own = dynamic_cast<SalaryXmlTestSelector*>(derived.Expression()->Selector());
  ASSERT_NE(own, nullptr);
  EXPECT_EQ(own->ParamName, u"総売上"_qs);
  EXPECT_EQ(own->Parameter(), 150);
  ASSERT_EQ(own->Ranges()->Count(), 1);
  EXPECT_EQ(own->Ranges()->GetItem(0)->Min(), 100);
  // A bound whose element is missing stays as it was: the upper side open.
  EXPECT_EQ(own->Ranges()->GetItem(0)->MaxOption(), boOpen);
  EXPECT_EQ(own->Ranges()->GetItem(0)->Expression()->GetCalcString(), u"3"_qs);
  // The parameter 150 stands before the ranges in the document, yet the selection takes in the
  // range read after it: 150 is above 100 and the top is open, so its formula 3 is current.
  EXPECT_EQ(derived.Expression()->GetCurrentExpression()->GetCalcString(), u"3"_qs);

  // No Selector element: the selector goes, the formula is read.
  TQaSalaryRow none;
  // An absent selector is not treated like other missing elements, which leave a value alone: here
  // it removes the selector 前, and the formula 2 replaces the 9.
  SalaryXmlReadRow(none, u"<Expression><Expression><Symbols><Symbol>@,2,0,2,0,@</Symbol></Symbols></Expression></Expression>"_qs, ok);
  EXPECT_TRUE(ok);
  EXPECT_EQ(none.Expression()->Selector(), nullptr);
  EXPECT_EQ(none.Expression()->GetCurrentExpression()->GetCalcString(), u"2"_qs);

  // A simple selector whose own part is malformed fails the row formula, and so the row.
  TQaSalaryExpression broken;
  TQaSalaryExpressionXML reader;
  reader.Target = &broken;
  // The parameter belongs to the selector itself, so its failure goes up to the formula. A bad
  // range, as in the next case, costs only that range.
  EXPECT_FALSE(reader.LoadFromXMLText(u"<Expression><Selector ClassName=\"TQaSimpleRangeSelector\"><Parameter>abc</Parameter>"
                                      u"</Selector></Expression>"_qs));
  // A malformed range is left out, the others are read; the parameter selects.
  TQaSalaryExpression ranges;
  TQaSalaryExpressionXML rangeReader;
  rangeReader.Target = &ranges;
  ASSERT_TRUE(rangeReader.LoadFromXMLText(
      u"<Expression><Selector ClassName=\"TQaSimpleRangeSelector\"><Parameter>50</Parameter><Ranges>"
      u"<Range><Min>x</Min></Range><Range><Min>10</Min><MaxOption>2</MaxOption><Max>99</Max></Range></Ranges>"
      u"</Selector></Expression>"_qs));
  auto* simple = dynamic_cast<TQaSimpleRangeSelector*>(ranges.Selector());
  ASSERT_NE(simple, nullptr);
  ASSERT_EQ(simple->Ranges()->Count(), 1);
  // Option 2 makes the upper side open, and the stored 99 is then dropped. That leaves 50 inside a
  // range that starts at 10.
  EXPECT_EQ(simple->Ranges()->GetItem(0)->Max(), 0);  // an open bound reads as 0
  EXPECT_EQ(simple->SelectedRange(), simple->Ranges()->GetItem(0));
  EXPECT_TRUE(simple->Ranges()->AutoSort);
}

TEST(SalaryXmlTest, MissingValuesKeepDefaultsAndBadValuesFail) {
  TQaSalaryRowList rows;
  TQaSalaryRowListXML reader;
  reader.Target = &rows;
  // Of the three rows the second is dropped for its value, while the foreign element between the
  // rows and the unknown one inside the last row are skipped without failing the list.
  ASSERT_TRUE(reader.LoadFromXMLText(u"<Rows><Row><RowID>4</RowID><Caption>a</Caption></Row>"
                                     u"<Row><Caption>b</Caption><Value>oops</Value></Row>"
                                     u"<Other/><Row><Caption>c</Caption><Value>-1.23455</Value><Visible>0</Visible>"
                                     u"<Unknown>1</Unknown></Row></Rows>"_qs));
  ASSERT_EQ(rows.Count(), 2);
  EXPECT_EQ(rows.GetItem(0)->RowID, 4);
  EXPECT_EQ(rows.GetItem(0)->Value.Raw(), 0);
  EXPECT_TRUE(rows.GetItem(0)->Visible);
  EXPECT_EQ(rows.GetItem(0)->RowType, srAmount);
  EXPECT_EQ(rows.GetItem(1)->Caption, u"c"_qs);
  EXPECT_EQ(rows.GetItem(1)->Value.Raw(), -12346);  // -12345.5 to even
  EXPECT_FALSE(rows.GetItem(1)->Visible);
  // The number is 2 and not 5, although the row before it has 4: it is not the highest RowID plus
  // one.
  EXPECT_EQ(rows.GetItem(1)->RowID, 2);  // numbered as the list numbers a new row

  TQaSalaryRow huge;
  TQaSalaryRowXML one;
  one.Target = &huge;
  // The amount is far beyond the range of a currency value. It fails the row, with no wrapped or
  // clamped amount left in it.
  EXPECT_FALSE(one.LoadFromXMLText(u"<Row><Caption>x</Caption><Value>1e300</Value></Row>"_qs));
  EXPECT_EQ(huge.Caption, u"x"_qs);  // what was read before stays
  EXPECT_EQ(huge.Value.Raw(), 0);

  // A document type is refused: nothing is read.
  TQaSalarySlip slip;
  slip.Caption = u"元"_qs;
  TQaSalarySlipXML slipReader;
  slipReader.Target = &slip;
  // The caption keeps its earlier text, so neither the entity's content nor an empty string has
  // reached the slip.
  EXPECT_FALSE(slipReader.LoadFromXMLText(
      u"<?xml version=\"1.0\"?><!DOCTYPE SalarySlip [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>"
      u"<SalarySlip><Caption>&x;</Caption></SalarySlip>"_qs));
  EXPECT_EQ(slip.Caption, u"元"_qs);
  // Without a Target there is nothing to write from or read into, and both calls answer false.
  TQaSalarySlipXML nothing;
  EXPECT_FALSE(nothing.WriteObject());
  EXPECT_FALSE(nothing.LoadFromXMLText(u"<SalarySlip/>"_qs));
}

// A text that does not parse is no document: the reader says false and the object, a
// list above all, keeps what it held.
template <class T, class TObj>
void SalaryXmlExpectUnparsedRefused(TObj* object, const std::function<QString()>& state) {
  // The state callback reduces the object to a text that would change if it were touched, such as
  // a count or a caption. The same unclosed text serves for each reader, since parsing ends before
  // the root name could matter.
  const QString before = state();
  T reader;
  reader.Target = object;
  EXPECT_FALSE(reader.LoadFromXMLText(u"<Scores><Score>"_qs)) << object;
  EXPECT_EQ(state(), before);
}

template <class T>
void SalaryXmlExpectNoObject() {
  // The small document is well formed, so the refusal can only come from the missing Target.
  T rw;
  EXPECT_FALSE(rw.WriteObject());
  EXPECT_FALSE(rw.LoadFromXMLText(u"<X/>"_qs));
}

// A writer asked for a second root element meets the store's refusal: false, no raise.
template <class T, class TObj>
void SalaryXmlExpectSecondRootRefused(TObj* object) {
  T w;
  w.Target = object;
  // Puts the first root element into the writer's document. Clearing Element then makes the next
  // call start at the document again, where XML allows no second root.
  EXPECT_TRUE(w.WriteObject());
  w.Element = QDomElement();
  // Starts as true so that the false expected below must come from the call.
  bool result = true;
  EXPECT_NO_THROW(result = w.WriteObject());
  EXPECT_FALSE(result);
}

TEST(SalaryXmlTest, DocumentsOfEachKindOnTheirOwn) {
  TQaScoreItem scoreItem;
  SalaryXmlExpectSecondRootRefused<TQaScoreItemXML>(&scoreItem);
  TQaScoreItemList scoreItems;
  SalaryXmlExpectSecondRootRefused<TQaScoreItemListXML>(&scoreItems);
  TQaScore scoreSet;
  SalaryXmlExpectSecondRootRefused<TQaScoreXML>(&scoreSet);
  TQaScoreList scoreSets;
  SalaryXmlExpectSecondRootRefused<TQaScoreListXML>(&scoreSets);
  TQaCalcSymbolList tokens;
  SalaryXmlExpectSecondRootRefused<TQaCalcSymbolListXML>(&tokens);
  TQaExpression plainFormula;
  SalaryXmlExpectSecondRootRefused<TQaExpressionXML>(&plainFormula);
  TQaRangeNode node;
  SalaryXmlExpectSecondRootRefused<TQaRangeNodeXML>(&node);
  TQaSimpleRangeSelector simpleSelector;
  // The general selector writer is given a simple selector because its first write has to succeed.
  // A plain TQaRangeSelector would make it return false.
  SalaryXmlExpectSecondRootRefused<TQaRangeSelectorXML>(static_cast<TQaRangeSelector*>(&simpleSelector));
  TQaSalaryExpression salaryFormula;
  SalaryXmlExpectSecondRootRefused<TQaSalaryExpressionXML>(&salaryFormula);
  TQaSalaryRow oneRow;
  SalaryXmlExpectSecondRootRefused<TQaSalaryRowXML>(&oneRow);
  TQaSalaryRowList rowList;
  SalaryXmlExpectSecondRootRefused<TQaSalaryRowListXML>(&rowList);
  TQaSalarySlip oneSlip;
  SalaryXmlExpectSecondRootRefused<TQaSalarySlipXML>(&oneSlip);

  // Each kept object holds something first. An empty list would look the same whether or not the
  // reader cleared it.
  TQaScoreItemList keptItems;
  keptItems.Add(TQaScoreItem::CreateOfKind(u"技術売上"_qs, qskMoney).release());
  SalaryXmlExpectUnparsedRefused<TQaScoreItemListXML>(&keptItems, [&] { return QString::number(keptItems.Count()); });
  TQaScoreList keptScores;
  keptScores.Add(new TQaScore());
  SalaryXmlExpectUnparsedRefused<TQaScoreListXML>(&keptScores, [&] { return QString::number(keptScores.Count()); });
  TQaScore keptScore;
  keptScore.Caption = u"元"_qs;
  SalaryXmlExpectUnparsedRefused<TQaScoreXML>(&keptScore, [&] { return keptScore.Caption; });
  TQaScoreItem keptItem;
  keptItem.Caption = u"元"_qs;
  SalaryXmlExpectUnparsedRefused<TQaScoreItemXML>(&keptItem, [&] { return keptItem.Caption; });
  TQaCalcSymbolList keptTokens;
  keptTokens.Add(TQaCalcSymbol::CreateFromText(u"1"_qs));
  SalaryXmlExpectUnparsedRefused<TQaCalcSymbolListXML>(&keptTokens, [&] { return QString::number(keptTokens.Count()); });
  TQaSalaryRowList keptRows;
  keptRows.Add(new TQaSalaryRow());
  SalaryXmlExpectUnparsedRefused<TQaSalaryRowListXML>(&keptRows, [&] { return QString::number(keptRows.Count()); });
  TQaSalaryRow keptRow;
  keptRow.Caption = u"元"_qs;
  SalaryXmlExpectUnparsedRefused<TQaSalaryRowXML>(&keptRow, [&] { return keptRow.Caption; });
  TQaSalaryExpression keptFormula;
  keptFormula.Memo = u"元"_qs;
  SalaryXmlExpectUnparsedRefused<TQaSalaryExpressionXML>(&keptFormula, [&] { return keptFormula.Memo; });
  TQaRangeNode keptNode;
  keptNode.SetMin(5);
  SalaryXmlExpectUnparsedRefused<TQaRangeNodeXML>(&keptNode, [&] { return QString::number(keptNode.Min()); });
  TQaSimpleRangeSelector keptSelector;
  keptSelector.Ranges()->Add(new TQaRangeNode());
  SalaryXmlExpectUnparsedRefused<TQaSimpleRangeSelectorXML>(static_cast<TQaRangeSelector*>(&keptSelector),
                                                            [&] { return QString::number(keptSelector.Ranges()->Count()); });
  TQaExpression keptExpression;
  SalaryXmlToken(&keptExpression, u"7"_qs);
  SalaryXmlExpectUnparsedRefused<TQaExpressionXML>(&keptExpression, [&] { return keptExpression.GetCalcString(); });

  // The same check for the slip reader stands in MissingValuesKeepDefaultsAndBadValuesFail.
  SalaryXmlExpectNoObject<TQaCalcSymbolListXML>();
  SalaryXmlExpectNoObject<TQaExpressionXML>();
  SalaryXmlExpectNoObject<TQaRangeNodeXML>();
  SalaryXmlExpectNoObject<TQaRangeSelectorXML>();
  SalaryXmlExpectNoObject<TQaSimpleRangeSelectorXML>();
  SalaryXmlExpectNoObject<TQaSalaryExpressionXML>();
  SalaryXmlExpectNoObject<TQaSalaryRowXML>();
  SalaryXmlExpectNoObject<TQaSalaryRowListXML>();
  SalaryXmlExpectNoObject<TQaScoreItemXML>();
  SalaryXmlExpectNoObject<TQaScoreItemListXML>();
  SalaryXmlExpectNoObject<TQaScoreXML>();
  SalaryXmlExpectNoObject<TQaScoreListXML>();

  TQaExpression formula;
  SalaryXmlToken(&formula, u"1"_qs);
  TQaExpressionXML formulaWriter;
  formulaWriter.Target = &formula;
  QString text;
  ASSERT_TRUE(formulaWriter.GetXMLText(text));
  // A root element carries a comment naming its content. The selector and range documents below
  // are exceptions: their first child follows the root tag directly.
  EXPECT_TRUE(SalaryXmlCanonical(text).startsWith(SalaryXmlDeclaration + u"<Expression ClassName=\"TQaExpression\"><!--計算式データ--><Caption>１</Caption>"_qs));

  TQaSimpleRangeSelector selector;
  selector.Ranges()->Add(SalaryXmlRange(5, 0, boOpen, u"2"_qs));
  TQaSimpleRangeSelectorXML selectorWriter;
  selectorWriter.Target = &selector;
  ASSERT_TRUE(selectorWriter.GetXMLText(text));
  EXPECT_TRUE(SalaryXmlCanonical(text).startsWith(SalaryXmlDeclaration + u"<Selector ClassName=\"TQaSimpleRangeSelector\"><DefaultRange"_qs));
  TQaRangeNodeXML rangeWriter;
  rangeWriter.Target = selector.Ranges()->GetItem(0);
  ASSERT_TRUE(rangeWriter.GetXMLText(text));
  // For an open top the caption ends after x and keeps the blank, and the max of 0 given above
  // does not appear.
  EXPECT_TRUE(SalaryXmlCanonical(text).startsWith(SalaryXmlDeclaration + u"<Range ClassName=\"TQaRangeNode\"><Caption>5 &lt;= x </Caption>"_qs));
  TQaRangeSelector plain;
  TQaRangeSelectorXML plainWriter;
  plainWriter.Target = &plain;
  // Only descendants with content of their own can be written alone. The plain base selector
  // yields no document.
  EXPECT_FALSE(plainWriter.GetXMLText(text));

  TQaSalaryRowList rows;
  rows.Add(new TQaSalaryRow());
  rows.Add(new TQaSalaryRow());
  TQaSalaryRowListXML rowsWriter;
  rowsWriter.Target = &rows;
  ASSERT_TRUE(rowsWriter.GetXMLText(text));
  // Index counts from 0, while the RowID the list gives counts from 1.
  EXPECT_TRUE(SalaryXmlCanonical(text).startsWith(SalaryXmlDeclaration + u"<Rows ClassName=\"TQaSalaryRowList\"><!--給与項目リストデータ--><Row ClassName=\"TQaSalaryRow\" Index=\"0\" RowID=\"1\">"_qs));
  EXPECT_EQ(text.count(u"<Row "_qs), 2);
  TQaSalaryExpression rowFormula;
  TQaSalaryExpressionXML rowFormulaWriter;
  rowFormulaWriter.Target = &rowFormula;
  ASSERT_TRUE(rowFormulaWriter.GetXMLText(text));
  EXPECT_TRUE(SalaryXmlCanonical(text).startsWith(SalaryXmlDeclaration + u"<Expression ClassName=\"TQaSalaryExpression\"><!--給与計算式データ-->"_qs));

  TQaSalaryRow row;
  TQaSalaryRowXML rowReader;
  rowReader.Target = &row;
  // An empty text is refused in the same way as one with an unclosed element.
  EXPECT_FALSE(rowReader.LoadFromXMLText(QString()));
  EXPECT_FALSE(rowReader.LoadFromXMLText(u"<Row>"_qs));
}

TEST(SalaryXmlTest, ScoreDocuments) {
  TQaScoreList list;
  for (int i = 0; i < 2; ++i) {
    auto* score = new TQaScore();
    score->ID = QString::number(10 + i);
    score->Memo = u"メモ"_qs;
    score->Items()->Add(TQaScoreItem::CreateOfKind(u"総再来率"_qs, qskOneDecimal).release());
    // Gives 12.5 and 13.5, both exact in binary, so that the two scores can be told apart and
    // compared for equality.
    score->Items()->GetItem(0)->Value = 12.5L + i;
    list.Add(score);
  }
  TQaScoreListXML writer;
  writer.Target = &list;
  QString text;
  ASSERT_TRUE(writer.GetXMLText(text));
  EXPECT_TRUE(SalaryXmlCanonical(text).startsWith(SalaryXmlDeclaration + u"<Scores ClassName=\"TQaScoreList\"><!--成績リストデータ-->"
                                                     u"<Score ClassName=\"TQaScore\" ID=\"10\" Index=\"0\"><ID>10</ID>"_qs));
  TQaScoreItemListXML itemWriter;
  itemWriter.Target = list.GetItem(0)->Items();
  QString items;
  ASSERT_TRUE(itemWriter.GetXMLText(items));
  // Standing alone the list has the root name ScoreItemList, while inside a score the same list is
  // the element Items. The format 0.0 comes from the one-decimal kind.
  EXPECT_EQ(SalaryXmlCanonical(items), SalaryXmlDeclaration + u"<ScoreItemList ClassName=\"TQaScoreItemList\"><!--成績リストデータ-->"
                                          u"<ScoreItem ClassName=\"TQaScoreItem\" Index=\"0\"><ID/><Caption>総再来率</Caption>"
                                          u"<Value>12.5</Value><Format>0.0</Format></ScoreItem></ScoreItemList>\r\n"_qs);
  TQaScoreItemList itemsBack;
  TQaScoreItemListXML itemReader;
  itemReader.Target = &itemsBack;
  ASSERT_TRUE(itemReader.LoadFromXMLText(items));
  ASSERT_EQ(itemsBack.Count(), 1);
  EXPECT_EQ(itemsBack.GetItem(0)->Value, 12.5L);
  TQaScoreXML scoreWriter;
  scoreWriter.Target = list.GetItem(1);
  QString one;
  ASSERT_TRUE(scoreWriter.GetXMLText(one));
  EXPECT_TRUE(SalaryXmlCanonical(one).contains(u"<Score ClassName=\"TQaScore\" ID=\"11\"><!--成績データ-->"_qs));
  TQaScoreItemXML itemOnly;
  itemOnly.Target = list.GetItem(1)->Items()->GetItem(0);
  QString single;
  ASSERT_TRUE(itemOnly.GetXMLText(single));
  // Searched without sorting because the tag has a single attribute: an item outside a list gets
  // no Index.
  EXPECT_TRUE(single.contains(u"<ScoreItem ClassName=\"TQaScoreItem\"><!--成績項目データ-->"_qs));

  TQaScoreList back;
  // Put in beforehand to show that reading replaces the list. If it appended, the count below
  // would be 3.
  back.Add(new TQaScore());
  TQaScoreListXML reader;
  reader.Target = &back;
  ASSERT_TRUE(reader.LoadFromXMLText(text + u""_qs));
  ASSERT_EQ(back.Count(), 2);
  EXPECT_EQ(back.GetItem(1)->ID, u"11"_qs);
  EXPECT_EQ(back.GetItem(1)->Memo, u"メモ"_qs);
  const TQaScoreItem* item = back.GetItem(1)->Items()->GetItem(0);
  EXPECT_EQ(item->Value, 13.5L);
  EXPECT_EQ(item->Format, u"0.0"_qs);  // set explicitly
  // The kind is not in the document, so it falls back to 0. What it meant for display survives in
  // Format, which now holds 0.0 as a text.
  EXPECT_EQ(item->Kind, 0);

  // An item with a malformed value is left out; a score without Items keeps its items.
  TQaScore score;
  score.Items()->Add(TQaScoreItem::CreateValue(u"残す"_qs, 1).release());
  TQaScoreXML scoreReader;
  scoreReader.Target = &score;
  ASSERT_TRUE(scoreReader.LoadFromXMLText(u"<Score><ID>5</ID></Score>"_qs));
  EXPECT_EQ(score.Items()->Count(), 1);
  // With Items present the old item 残す is dropped first, then a fails on its value and only b is
  // added. The count is 1 again, but for another reason than above.
  ASSERT_TRUE(scoreReader.LoadFromXMLText(u"<Score><Items><ScoreItem><Caption>a</Caption><Value>q</Value></ScoreItem>"
                                          u"<ScoreItem><Caption>b</Caption></ScoreItem></Items></Score>"_qs));
  ASSERT_EQ(score.Items()->Count(), 1);
  EXPECT_EQ(score.Items()->GetItem(0)->Caption, u"b"_qs);
  // The format an item has when the document gives none.
  EXPECT_EQ(score.Items()->GetItem(0)->Format, u",0.#"_qs);
}

}  // namespace
