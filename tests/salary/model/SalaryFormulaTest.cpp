// The formula model: tokens and their display, range nodes with their bounds, selectors and
// their copies, and the captions of a row formula.

#include "salary/model/QaSalaryClasses.h"

#include <gtest/gtest.h>

namespace {

// Replaces the tokens of e and returns e itself, so a call can stand directly as an argument. The
// kinds are guessed by CreateFromText, as in the next test.
TQaExpression* FormulaSet(TQaExpression* e, const QStringList& tokens) {
  e->Symbols()->Clear();
  for (const QString& t : tokens) e->Symbols()->Add(TQaCalcSymbol::CreateFromText(t));
  return e;
}

TEST(SalaryFormulaTest, TokensGuessTheirKindAndShowFullWidth) {
  // The guessed kind does not tell whether a token has a number: 0.1 and 2147483647 become
  // csVariable, yet their Value is read. Code that needs the number should not rely on Kind alone.
  struct Case {
    QString Text;
    uint8_t Kind;
    double Value;
    QString Display;
  } cases[] = {
      {u"/"_qs, csOperator, 0, u"÷"_qs},     {u"+"_qs, csOperator, 0, u"＋"_qs},
      {u"*"_qs, csOperator, 0, u"×"_qs},
      {u"("_qs, csOperator, 0, u"（"_qs},     {u"100"_qs, csNumber, 100, u"１００"_qs},
      {u"-7"_qs, csNumber, -7, u"－７"_qs},   {u"0.1"_qs, csVariable, 0.1, u"０．１"_qs},
      {u"2147483647"_qs, csVariable, 2147483647, u"２１４７４８３６４７"_qs},
      {u"技術売上"_qs, csVariable, 0, u"技術売上"_qs}, {u"ｶｯﾄ"_qs, csVariable, 0, u"カット"_qs},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Text.toStdString());
    auto s = TQaCalcSymbol::CreateFromText(c.Text);
    EXPECT_EQ(s->Kind, c.Kind);
    EXPECT_EQ(s->Value, c.Value);
    EXPECT_EQ(s->GetDisplayText(), c.Display);
  }
  // SetText reads the number only for a number token.
  auto v = TQaCalcSymbol::Create(u"12"_qs, csVariable);
  // Creation reads the number for a csVariable token too, while SetText below changes only the
  // text of such a token: it then holds the text 34 and still the value 12.
  EXPECT_EQ(v->Value, 12);
  v->SetText(u"34"_qs);
  EXPECT_EQ(v->Value, 12);
  v->Kind = csNumber;
  v->SetText(u"abc"_qs);
  // A number token whose text cannot be read gets 0 and does not keep its old 12.
  EXPECT_EQ(v->Value, 0);
  v->AuxValue = 4;
  v->Value = 5;
  // Set to another kind first, so that the return to csNumber by Clear is visible.
  v->Kind = csFunction;
  v->Clear();
  EXPECT_EQ(v->Value, 0);
  EXPECT_EQ(v->AuxValue, 0);
  EXPECT_EQ(v->Kind, csNumber);
  EXPECT_EQ(v->Text(), QString());
  TQaCalcSymbolList list;
  EXPECT_EQ(list.Add(TQaCalcSymbol::CreateFromText(u"1"_qs)), 0);
  EXPECT_EQ(list.Add(TQaCalcSymbol::CreateFromText(u"+"_qs)), 1);
  EXPECT_THROW(list.GetItem(2), EListError);
  EXPECT_THROW(list.GetItem(-1), EListError);
  // The list takes over the raw pointer, hence release().
  list.Insert(2, TQaCalcSymbol::CreateFromText(u"2"_qs).release());  // at the end: appended
  EXPECT_EQ(list.GetItem(2)->Text(), u"2"_qs);
  {
    // With three tokens held, index 3 would still append and 4 is past the end. An Insert that
    // throws must not take the token over, so the unique_ptr keeps it and frees it once.
    const std::unique_ptr<TQaCalcSymbol> past = TQaCalcSymbol::CreateFromText(u"3"_qs);
    EXPECT_THROW(list.Insert(4, past.get()), EListError);
  }
  list.Delete(2);
  list.Delete(0);
  EXPECT_EQ(list.GetItem(0)->Text(), u"+"_qs);
  EXPECT_EQ(GetSymbolKindName(3), u"計算結果"_qs);
  EXPECT_EQ(GetSymbolKindName(5), QString());
  EXPECT_EQ(OperatorDisplayMap().Count(), 6);
}

TEST(SalaryFormulaTest, ExpressionTextsAndCopies) {
  TQaExpression e;
  // An empty formula calculates as 0 but displays as nothing.
  EXPECT_EQ(e.GetCalcString(), u"0"_qs);
  EXPECT_EQ(e.GetDisplayText(), QString());
  FormulaSet(&e, {u"技術売上"_qs, u"*"_qs, u"0.1"_qs});
  e.Symbols()->GetItem(2)->AuxValue = 5;
  EXPECT_EQ(e.GetCalcString(), u"技術売上*0.1"_qs);
  EXPECT_EQ(e.GetDisplayText(), u"技術売上×０．１"_qs);
  TQaExpression copy;
  copy.Assign(&e);
  // Refilling the source after the copy shows that Assign duplicated the tokens, AuxValue
  // included, and did not share them.
  FormulaSet(&e, {u"1"_qs});
  EXPECT_EQ(copy.GetCalcString(), u"技術売上*0.1"_qs);
  EXPECT_EQ(copy.Symbols()->GetItem(2)->AuxValue, 5);
}

TEST(SalaryFormulaTest, RangeNodeBoundsCaptionsAndSetters) {
  // A new node has the lower bound 0, inclusive, and no upper bound.
  TQaRangeNode fresh;
  EXPECT_TRUE(fresh.Contains(0));
  EXPECT_TRUE(fresh.Contains(1e12));
  EXPECT_FALSE(fresh.Contains(-1));
  EXPECT_EQ(fresh.GetAsString(), u">=0"_qs);
  EXPECT_EQ(fresh.GetCaption(), u"0 <= x "_qs);

  TQaRangeNode band;
  band.SetMin(100000);
  band.SetMax(200000);  // an open upper side becomes strict
  EXPECT_EQ(band.MaxOption(), boStrict);
  EXPECT_TRUE(band.Contains(100000));
  EXPECT_TRUE(band.Contains(199999.99));
  EXPECT_FALSE(band.Contains(200000));
  EXPECT_FALSE(band.Contains(99999.99));
  EXPECT_EQ(band.GetCaption(), u"100000 <= x < 200000"_qs);
  EXPECT_EQ(band.GetAsString(), u">=100000,<200000"_qs);

  band.SetMinOption(boStrict);
  band.SetMaxOption(boInclusive);
  // The setter does not compare the two bounds: 100000 < x <= 0.5 is accepted and simply contains
  // no number.
  band.SetMax(0.5);  // a bound never changes a strict or inclusive option
  EXPECT_EQ(band.MaxOption(), boInclusive);
  EXPECT_EQ(band.GetAsString(), u">100000,<=0.5"_qs);
  EXPECT_EQ(band.GetCaption(), u"100000 < x <= 0.5"_qs);
  EXPECT_FALSE(band.Contains(100000));
  // Both sides at their edges: a strict lower side leaves its bound out, an inclusive upper
  // side takes its bound in.
  band.SetMax(200000);
  for (const auto& [x, in] : {std::pair{100000.0, false}, std::pair{100000.01, true}, std::pair{200000.0, true},
                              std::pair{200000.01, false}})
    EXPECT_EQ(band.Contains(x), in) << x;
  // Back to the bound that the following checks expect.
  band.SetMax(0.5);

  band.SetMinOption(boOpen);
  // Opening a side also drops its bound to 0, so the old 100000 does not return when the side is
  // closed again.
  EXPECT_EQ(band.Min(), 0);
  EXPECT_TRUE(band.Contains(-1e9));
  EXPECT_TRUE(band.Contains(0.5));
  EXPECT_FALSE(band.Contains(0.51));
  // The blanks around x stay when one side is missing: a leading one here, a trailing one for the
  // new node above.
  EXPECT_EQ(band.GetCaption(), u" x <= 0.5"_qs);
  EXPECT_EQ(band.GetAsString(), u"<=0.5"_qs);
  band.SetMin(3);  // an open lower side becomes inclusive
  // The lower side closes as inclusive and the upper one as strict, so bands that share a bound,
  // such as 0 to 100000 and 100000 to 200000, meet without overlapping.
  EXPECT_EQ(band.MinOption(), boInclusive);
  band.SetMinOption(boOpen);
  band.SetMaxOption(boOpen);
  EXPECT_EQ(band.Max(), 0);
  EXPECT_EQ(band.GetCaption(), QString());
  EXPECT_EQ(band.GetAsString(), QString());
  EXPECT_TRUE(band.Contains(-5));
}

// Builds a range whose formula is one token, used as a label in the tests; the caller or the list
// it is added to has to free it.
TQaRangeNode* SelectorRange(double min, uint8_t minOption, double max, uint8_t maxOption, const QString& formula) {
  auto* node = new TQaRangeNode();
  node->SetMin(min);
  // Each option has to follow its bound. SetMax turns an open side strict, so with the order
  // reversed a call with max 0 and boOpen would end as x < 0, and a range from 100000 upwards
  // would match nothing.
  node->SetMinOption(minOption);
  node->SetMax(max);
  node->SetMaxOption(maxOption);
  FormulaSet(node->Expression(), {formula});
  return node;
}

// Ranges are kept sorted by their lower bound and searched in that order, and the default range
// serves when none matches. 55000 lies in both [0, 100000) and [50000, 60000], and the first of
// them wins with formula 2; -1 lies in none and gets 1.
TEST(SalaryFormulaTest, SelectorSortsAndPicksTheFirstMatch) {
  TQaSimpleRangeSelector s;
  EXPECT_EQ(s.GetCaption(), u"値により分岐"_qs);
  s.ParamName = u"技術売上"_qs;
  EXPECT_EQ(s.GetCaption(), u"「技術売上」について場合わけ"_qs);
  FormulaSet(s.DefaultRange()->Expression(), {u"1"_qs});
  s.Ranges()->Add(SelectorRange(100000, boInclusive, 0, boOpen, u"3"_qs));
  s.Ranges()->Add(SelectorRange(0, boInclusive, 100000, boStrict, u"2"_qs));
  s.Ranges()->Add(SelectorRange(50000, boInclusive, 60000, boInclusive, u"9"_qs));  // overlaps [0, 100000)
  ASSERT_EQ(s.Ranges()->Count(), 3);
  EXPECT_EQ(s.Ranges()->GetItem(0)->Min(), 0);
  EXPECT_EQ(s.Ranges()->GetItem(1)->Min(), 50000);
  EXPECT_EQ(s.Ranges()->GetItem(2)->Min(), 100000);
  const struct {
    double Parameter;
    const char16_t* Formula;
  } picks[] = {{100000, u"3"}, {99999.99, u"2"}, {55000, u"2"}, {0, u"2"}, {-1, u"1"}, {5e9, u"3"}};
  for (const auto& p : picks) {
    s.SetParameter(p.Parameter);
    EXPECT_EQ(s.SelectedRange()->Expression()->GetCalcString(), QString::fromUtf16(p.Formula)) << p.Parameter;
  }
  // Bounds within 0.5 count as equal: insertion keeps their order; far bounds sort by value.
  TQaRangeNodeList list;
  // 10.4 and 10 differ by 0.4, which rounds to 0, so a stays before b as inserted. The bounds of c
  // and d differ by 6e9, more than 32 bits hold, and must still sort by value.
  list.Add(SelectorRange(10.4, boInclusive, 0, boOpen, u"a"_qs));
  list.Add(SelectorRange(10, boInclusive, 0, boOpen, u"b"_qs));
  list.Add(SelectorRange(3e9, boInclusive, 0, boOpen, u"c"_qs));
  list.Add(SelectorRange(-3e9, boInclusive, 0, boOpen, u"d"_qs));
  QString order;
  for (int i = 0; i < list.Count(); ++i) order += list.GetItem(i)->Expression()->GetCalcString();
  EXPECT_EQ(order, u"dabc"_qs);
  // The difference is rounded half to even: 0.7 apart sorts, exactly 0.5 apart is a tie.
  TQaRangeNodeList near;
  // 10.7 - 10 = 0.7 rounds to 1, so g moves before f; 20.5 - 20 = 0.5 rounds to the even 0, so h
  // stays before i.
  near.Add(SelectorRange(10.7, boInclusive, 0, boOpen, u"f"_qs));
  near.Add(SelectorRange(10, boInclusive, 0, boOpen, u"g"_qs));
  near.Add(SelectorRange(20.5, boInclusive, 0, boOpen, u"h"_qs));
  near.Add(SelectorRange(20, boInclusive, 0, boOpen, u"i"_qs));
  order.clear();
  for (int i = 0; i < near.Count(); ++i) order += near.GetItem(i)->Expression()->GetCalcString();
  EXPECT_EQ(order, u"gfhi"_qs);
  list.AutoSort = false;
  list.Add(SelectorRange(-9e9, boInclusive, 0, boOpen, u"e"_qs));
  // Without sorting, the smallest bound of all stays at the end, where it was added.
  EXPECT_EQ(list.GetItem(4)->Expression()->GetCalcString(), u"e"_qs);
  list.Delete(0);  // nor after a removal
  EXPECT_EQ(list.GetItem(3)->Expression()->GetCalcString(), u"e"_qs);

  TQaRangeSelector plain;
  // The base class has no rule for choosing a range; a derived selector has to supply DoSelect.
  EXPECT_THROW(plain.DoSelect(), EAbstractError);
  // A selector copied onto itself keeps its ranges.
  s.CopyFrom(&s);
  EXPECT_EQ(s.Ranges()->Count(), 3);
  EXPECT_EQ(s.ParamName, u"技術売上"_qs);
  // The selected range removed: the default range is the one selected.
  s.SetParameter(100000);
  // Index 2 is the range from 100000 that was just selected. The selection must not keep pointing
  // at the freed node.
  s.Ranges()->Delete(2);
  EXPECT_EQ(s.SelectedRange(), s.DefaultRange());
}

TEST(SalaryFormulaTest, SelectorCopySurvivesItsSource) {
  auto source = std::make_unique<TQaSimpleRangeSelector>();
  source->ParamName = u"総売上"_qs;
  source->Ranges()->Add(SelectorRange(0, boInclusive, 100000, boStrict, u"2"_qs));
  source->Ranges()->Add(SelectorRange(100000, boInclusive, 0, boOpen, u"3"_qs));
  source->SetParameter(150000);
  TQaSalaryExpression e;
  // The expression stores a copy of its own, so the caller keeps ownership of source and may free
  // it at once, as happens below.
  e.SetSelector(source.get());
  EXPECT_NE(e.Selector(), source.get());
  source.reset();
  // The copy must have the concrete class of its source, or the parameter and its name would be
  // lost.
  auto* copy = dynamic_cast<TQaSimpleRangeSelector*>(e.Selector());
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->Parameter(), 150000);
  EXPECT_EQ(copy->ParamName, u"総売上"_qs);
  ASSERT_EQ(copy->Ranges()->Count(), 2);
  // The selection is carried over as the matching node of the copy; the source's pointer would
  // dangle after the reset above.
  EXPECT_EQ(copy->SelectedRange(), copy->Ranges()->GetItem(1));
  EXPECT_EQ(e.GetCurrentExpression()->GetCalcString(), u"3"_qs);

  // The default range selected in the source: the copy's own default range.
  TQaSimpleRangeSelector other;
  other.SetParameter(-5);
  TQaSalaryExpression f;
  f.SetSelector(&other);
  EXPECT_EQ(f.Selector()->SelectedRange(), f.Selector()->DefaultRange());
  // Assigning a salary expression to itself through its own selector keeps it whole.
  e.SetSelector(e.Selector());
  // The argument was the very selector being replaced, so it has to be copied before the old one
  // is freed.
  EXPECT_EQ(e.GetCurrentExpression()->GetCalcString(), u"3"_qs);
  e.SetSelector(nullptr);
  EXPECT_EQ(e.Selector(), nullptr);
}

int SalaryFormulaFreed = 0;
// An object that counts its own end.
template <class T>
struct SalaryFormulaCounted : T {
  // The override compiles only if T has a virtual destructor, and the count rises only if the list
  // deletes through it.
  ~SalaryFormulaCounted() override { ++SalaryFormulaFreed; }
};

TEST(SalaryFormulaTest, OwningListsFreeWhatTheyHoldAndReferringListsDoNot) {
  SalaryFormulaFreed = 0;
  {
    TQaCalcSymbolList owning;
    owning.Add(new SalaryFormulaCounted<TQaCalcSymbol>());
    owning.Add(new SalaryFormulaCounted<TQaCalcSymbol>());
    owning.GetItem(1)->SetText(u"7"_qs);
    // The argument false makes a list that refers to its items without owning them, so its Delete
    // and Clear only forget pointers.
    TQaCalcSymbolList referring(false);
    referring.Assign(&owning);
    ASSERT_EQ(referring.Count(), 2);
    EXPECT_EQ(referring.GetItem(1), owning.GetItem(1));  // the same objects, not copies
    referring.Delete(0);
    referring.Clear();
    EXPECT_EQ(SalaryFormulaFreed, 0);
    EXPECT_EQ(owning.GetItem(1)->Text(), u"7"_qs);
    owning.Delete(0);
    EXPECT_EQ(SalaryFormulaFreed, 1);
  }
  // One token was freed by Delete, the other by the end of the owning list; the referring list,
  // which went first, added nothing.
  EXPECT_EQ(SalaryFormulaFreed, 2);

  SalaryFormulaFreed = 0;
  TQaRangeNodeList nodes;
  nodes.Add(new SalaryFormulaCounted<TQaRangeNode>());
  nodes.Add(new SalaryFormulaCounted<TQaRangeNode>());
  EXPECT_THROW(nodes.GetItem(2), EListError);
  EXPECT_THROW(nodes.GetItem(-1), EListError);
  nodes.Delete(0);
  EXPECT_EQ(SalaryFormulaFreed, 1);
  nodes.Clear();
  EXPECT_EQ(SalaryFormulaFreed, 2);
  EXPECT_EQ(nodes.Count(), 0);

  SalaryFormulaFreed = 0;
  TQaSalarySlipList slips;
  slips.Add(new SalaryFormulaCounted<TQaSalarySlip>());
  slips.Add(new SalaryFormulaCounted<TQaSalarySlip>());
  slips.Delete(0);
  EXPECT_EQ(SalaryFormulaFreed, 1);
  slips.Clear();
  EXPECT_EQ(SalaryFormulaFreed, 2);
}

TEST(SalaryFormulaTest, SalaryExpressionCaptions) {
  TQaSalaryExpression e;
  FormulaSet(e.Expression(), {u"技術売上"_qs, u"*"_qs, u"0.1"_qs});
  EXPECT_EQ(e.GetCaption(), u"技術売上×０．１"_qs);
  // The suffix follows the options alone: Threshold and Limit have not been set yet.
  e.ThresholdOption = boStrict;
  EXPECT_EQ(e.GetCaption(), u"技術売上×０．１(下限有)"_qs);
  e.LimitOption = boInclusive;
  EXPECT_EQ(e.GetCaption(), u"技術売上×０．１(下限上限有)"_qs);
  e.ThresholdOption = boOpen;
  EXPECT_EQ(e.GetCaption(), u"技術売上×０．１(上限有)"_qs);
  EXPECT_EQ(e.GetDetailText(), e.GetCaption());

  TQaSimpleRangeSelector s;
  s.ParamName = u"総売上"_qs;
  s.Ranges()->Add(SelectorRange(0, boInclusive, 100000, boStrict, u"2"_qs));
  s.SetParameter(1234567.5);
  e.SetSelector(&s);
  // With a selector present its caption replaces the formula's, and the suffix for the limits
  // disappears although LimitOption is still set.
  EXPECT_EQ(e.GetCaption(), u"「総売上」について場合わけ"_qs);
  // The detail lists each range with its formula in display form, then the parameter as a rounded
  // whole number with separators: 1234567.5 shows as 1,234,568.
  EXPECT_EQ(e.GetDetailText(), u"「総売上」について場合わけ\r\n0 <= x < 100000 : ２\r\nx=1,234,568\r\n"_qs);

  TQaSalaryExpression copy;
  // An old memo shows that Assign overwrites what the target already holds.
  copy.Memo = u"old"_qs;
  e.Memo = u"備考"_qs;
  e.Threshold = 10;
  e.Limit = 20;
  copy.Assign(&e);
  EXPECT_EQ(copy.Memo, u"備考"_qs);
  EXPECT_EQ(copy.Threshold, 10);
  EXPECT_EQ(copy.Limit, 20);
  EXPECT_EQ(copy.LimitOption, boInclusive);
  EXPECT_EQ(copy.ThresholdOption, boOpen);
  EXPECT_EQ(copy.GetDetailText(), e.GetDetailText());
  EXPECT_EQ(copy.Expression()->GetCalcString(), u"技術売上*0.1"_qs);
}

// The check of a formula: each fault names its token by place and display text (and gives its
// index), signs and ")(" pass as the calculator takes them, and what only the calculator
// refuses (a sign twice, more numbers than it holds) is refused in its words.
TEST(SalaryFormulaTest, TheCheckNamesTheWrongTokenOrPasses) {
  const QString improper = u"この式は計算できません：誤った表記が見られます。修正して下さい。"_qs;
  QStringList many;
  // 50 pairs and a last 1 give 101 tokens: 51 literals and 50 additions, over the calculator's 89
  // slots.
  for (int i = 0; i < 50; ++i) many << u"1"_qs << u"+"_qs;
  many << u"1"_qs;
  // At counts from 0 while the message counts from 1, so index 1 is named as the 2nd token. A
  // passing formula gives -1. A fault that belongs to no single token gives the number of tokens,
  // as with the 2 for a formula that ends in an operator.
  const struct {
    QStringList Tokens;
    QString Wrong;
    int At;
  } cases[] = {
      {{u"技術売上"_qs, u"*"_qs, u"0.1"_qs}, QString(), -1},
      {{u"-"_qs, u"1"_qs}, QString(), -1},
      {{u"2"_qs, u"*"_qs, u"-"_qs, u"3"_qs}, QString(), -1},
      {{u"("_qs, u"-"_qs, u"3"_qs, u")"_qs}, QString(), -1},
      {{u"("_qs, u"1"_qs, u")"_qs, u"("_qs, u"2"_qs, u")"_qs}, QString(), -1},
      {{}, u"計算式が空です。この項目は 0 になります。"_qs, 0},
      {{u"技術売上"_qs, u"技術売上"_qs}, u"2番目の「技術売上」の前に演算子がありません。"_qs, 1},
      {{u"2"_qs, u"("_qs, u"3"_qs, u")"_qs}, u"2番目の「（」の前に演算子がありません。"_qs, 1},
      {{u"("_qs, u")"_qs}, u"2番目の「）」の括弧の中が空です。"_qs, 1},
      {{u"("_qs, u"1"_qs, u"+"_qs, u")"_qs}, u"4番目の「）」の前に数値か項目がありません。"_qs, 3},
      {{u")"_qs, u"1"_qs}, u"1番目の「）」に対応する「（」がありません。"_qs, 0},
      {{u"("_qs, u"("_qs, u"1"_qs, u")"_qs}, u"1番目の「（」が閉じられていません。"_qs, 0},
      {{u"1"_qs, u"+"_qs}, u"式の終わりに数値か項目がありません。"_qs, 2},
      {{u"*"_qs, u"1"_qs}, u"1番目の「×」の前に数値か項目がありません。"_qs, 0},
      {{u"2"_qs, u"*"_qs, u"-"_qs, u"-"_qs, u"3"_qs}, improper, 5},
      {many, improper, 101},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Tokens.join(u' ').toStdString());
    TQaExpression e;
    // Starts at a value that no case expects, so the check has to write the index even when the
    // formula passes.
    int at = 7;
    EXPECT_EQ(CheckFormula(FormulaSet(&e, c.Tokens), &at), c.Wrong);
    EXPECT_EQ(at, c.At);
  }
  // A number token that is no number.
  TQaExpression e;
  // The kind is given outright, because the text alone would not guarantee a number token. The
  // index argument may be left out, as the next call does.
  e.Symbols()->Add(TQaCalcSymbol::Create(u"1.2.3"_qs, csNumber));
  EXPECT_EQ(CheckFormula(&e), u"1番目の「１．２．３」は数値として読めません。"_qs);
}

}  // namespace
