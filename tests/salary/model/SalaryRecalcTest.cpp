// The recalculation of slips: substitution of scores and row captions, rounding, deduction,
// cap and cut-off, the two kinds of total, passes, RowIDs and the copies of a slip.

#include "salary/model/QaSalaryClasses.h"

#include <gtest/gtest.h>

namespace {

class SalaryRecalcTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FSaved = SalaryCalculator;
    SalaryCalculator = &FCalculator;
  }
  void TearDown() override { SalaryCalculator = FSaved; }

  TQaSalaryRow* Manual(const QString& caption, double value, uint8_t calcType = scPayment) {
    auto* row = new TQaSalaryRow();
    row->Caption = caption;
    row->Value = Currency(value);
    row->CalcType = calcType;
    FSlip.Rows()->Add(row);
    return row;
  }
  // An automatic amount row; the formula is one variable token per text (the engine reads
  // only the joined text).
  TQaSalaryRow* Auto(const QString& caption, const QString& formula, uint8_t calcType = scPayment) {
    auto* row = new TQaSalaryRow();
    row->Caption = caption;
    row->ValueType = svAuto;
    row->CalcType = calcType;
    row->Expression()->Expression()->Symbols()->Add(TQaCalcSymbol::Create(formula, csVariable));
    FSlip.Rows()->Add(row);
    return row;
  }
  TQaSalaryRow* Total(const QString& caption, uint8_t totalType = 1, const QStringList& rows = {}) {
    auto* row = new TQaSalaryRow();
    row->Caption = caption;
    row->RowType = srTotal;
    row->TotalValueType = totalType;
    row->TotalRows = rows;
    FSlip.Rows()->Add(row);
    return row;
  }
  void Score(const QString& caption, long double value) { FSlip.Score()->Items()->SetValue(caption, true, value); }

  TCalculater_MathsParser FCalculator;
  TCalculaterComponent* FSaved = nullptr;
  TQaSalarySlip FSlip;
};

TEST_F(SalaryRecalcTest, CommissionAndAutomaticTotal) {
  Manual(u"基本給"_qs, 200000);
  TQaSalaryRow* commission = Auto(u"歩合"_qs, u"技術売上*0.1"_qs);
  TQaSalaryRow* total = Total(u"総支給額"_qs);
  Score(u"技術売上"_qs, 1234567);
  FSlip.Recalculate();
  EXPECT_EQ(commission->CalcText, u"1234567*0.1"_qs);
  EXPECT_EQ(commission->Memo, u"1234567*0.1"_qs);
  EXPECT_EQ(commission->Value.Raw(), 1234567000);
  EXPECT_TRUE(commission->Calculated);
  EXPECT_EQ(total->Value.Raw(), 3234567000);
  EXPECT_EQ(total->CalcText, u"歩合+基本給"_qs);

  commission->CalcType = scDeduction;
  commission->AutoMemo = false;
  commission->Memo = u"手書き"_qs;
  FSlip.Recalculate();
  EXPECT_EQ(commission->Value.Raw(), 1234560000);
  EXPECT_EQ(commission->Memo, u"手書き"_qs);
  // An automatic total adds amount rows whatever their kind.
  EXPECT_EQ(total->Value.Raw(), 3234560000);
}

TEST_F(SalaryRecalcTest, RoundingDeductionCapAndCutOff) {
  struct Case {
    const char16_t* Name;
    const char16_t* Formula;
    uint8_t CalcType;
    double Limit;
    uint8_t LimitOption;
    double Threshold;
    uint8_t ThresholdOption;
    int64_t Raw;
  } cases[] = {
      {u"half to even down", u"0.03125", scPayment, 0, boOpen, 0, boOpen, 312},   // 312.5
      {u"half to even up", u"0.09375", scPayment, 0, boOpen, 0, boOpen, 938},     // 937.5
      {u"deduction", u"1234.9", scDeduction, 0, boOpen, 0, boOpen, 12340000},
      {u"negative deduction", u"0-1234.9", scDeduction, 0, boOpen, 0, boOpen, -12340000},
      {u"ignored keeps fractions", u"1234.9", scIgnored, 0, boOpen, 0, boOpen, 12349000},
      {u"cap strict", u"123456.7", scPayment, 100000, boStrict, 0, boOpen, 1000000000},
      {u"cap inclusive", u"123456.7", scPayment, 100000, boInclusive, 0, boOpen, 1000000000},
      {u"cap open", u"123456.7", scPayment, 100000, boOpen, 0, boOpen, 1234567000},
      {u"below the cap", u"99999", scPayment, 100000, boStrict, 0, boOpen, 999990000},
      {u"cap of a fraction", u"5", scPayment, 1.03125, boStrict, 0, boOpen, 10312},
      {u"no cap at 0", u"5", scPayment, 0, boStrict, 0, boOpen, 50000},
      {u"cap below one yen", u"5", scPayment, 0.5, boStrict, 0, boOpen, 5000},
      {u"cut-off below one yen", u"0.4", scPayment, 0, boOpen, 0.5, boStrict, 0},
      {u"cut-off strict at the bound", u"50000", scPayment, 0, boOpen, 50000, boStrict, 500000000},
      {u"cut-off inclusive at the bound", u"50000", scPayment, 0, boOpen, 50000, boInclusive, 0},
      {u"cut-off strict below", u"49999", scPayment, 0, boOpen, 50000, boStrict, 0},
      {u"cut-off inclusive below", u"49999", scPayment, 0, boOpen, 50000, boInclusive, 0},
      {u"cut-off inclusive above", u"50000.5", scPayment, 0, boOpen, 50000, boInclusive, 500005000},
      {u"cut-off open", u"49999", scPayment, 0, boOpen, 50000, boOpen, 499990000},
      {u"cut-off compares the capped value", u"80000", scPayment, 40000, boStrict, 50000, boStrict, 0},
      {u"negative cut-off is none", u"5", scPayment, 0, boOpen, -10, boStrict, 50000},
      {u"no cut-off at 0", u"0-5", scPayment, 0, boOpen, 0, boInclusive, -50000},
      {u"unbalanced bracket", u"(2*3", scPayment, 0, boOpen, 0, boOpen, 0},
  };
  TQaSalaryRow* row = Auto(u"行"_qs, QString());
  for (const Case& c : cases) {
    SCOPED_TRACE(QString::fromUtf16(c.Name).toStdString());
    row->Expression()->Expression()->Symbols()->GetItem(0)->SetText(QString::fromUtf16(c.Formula));
    row->CalcType = c.CalcType;
    row->Expression()->Limit = c.Limit;
    row->Expression()->LimitOption = c.LimitOption;
    row->Expression()->Threshold = c.Threshold;
    row->Expression()->ThresholdOption = c.ThresholdOption;
    row->Value = Currency(777);
    row->Calculate();
    EXPECT_EQ(row->Value.Raw(), c.Raw);
  }
}

TEST_F(SalaryRecalcTest, FailedFormulaGivesZeroAndShowsItsText) {
  TQaSalaryRow* row = Auto(u"歩合"_qs, u"(技術売上*0.1"_qs);
  Score(u"技術売上"_qs, 1234567);
  row->Value = Currency(5);
  FSlip.Recalculate();
  EXPECT_EQ(row->Value.Raw(), 0);
  EXPECT_TRUE(row->Calculated);
  EXPECT_EQ(row->Memo, u"(1234567*0.1"_qs);
  // A result beyond the money range stops the row: it keeps its value.
  row->Expression()->Expression()->Symbols()->GetItem(0)->SetText(u"10^300"_qs);
  row->Value = Currency(5);
  row->Calculate();
  EXPECT_EQ(row->Value, Currency(5));
  EXPECT_EQ(row->Memo, u"(1234567*0.1"_qs);
  // Without a calculator nothing happens.
  SalaryCalculator = nullptr;
  row->Expression()->Expression()->Symbols()->GetItem(0)->SetText(u"7"_qs);
  row->Calculate();
  EXPECT_EQ(row->Value, Currency(5));
}

TEST_F(SalaryRecalcTest, LaterRowSettlesOnTheSecondPass) {
  TQaSalaryRow* first = Auto(u"合算"_qs, u"後段+1"_qs);
  TQaSalaryRow* later = Auto(u"後段"_qs, u"10"_qs);
  int changes = 0;
  first->OnChange = [&](TQaSalaryRow* sender) {
    EXPECT_EQ(sender, first);
    ++changes;
  };
  FSlip.Recalculate();
  EXPECT_EQ(first->Value, Currency(1));
  EXPECT_EQ(later->Value, Currency(10));
  FSlip.Recalculate();
  EXPECT_EQ(first->Value, Currency(11));
  FSlip.Recalculate();
  EXPECT_EQ(changes, 2);  // not called when the value stays
}

TEST_F(SalaryRecalcTest, CaptionsGoInLongestFirst) {
  Score(u"技術売上"_qs, 100);
  Score(u"前担当技術売上"_qs, 30.25);
  Score(u"店販売上"_qs, 12345.67);
  TQaSalaryRow* scores = Auto(u"成績"_qs, u"前担当技術売上+技術売上"_qs);
  TQaSalaryRow* rounded = Auto(u"丸め"_qs, u"店販売上"_qs);
  Manual(u"手当"_qs, 1000);
  Manual(u"店長手当"_qs, 5000);
  TQaSalaryRow* nested = Auto(u"入れ子"_qs, u"店長手当+手当"_qs);
  Manual(u"重複"_qs, 1);
  Manual(u"重複"_qs, 2);
  TQaSalaryRow* duplicate = Auto(u"結果"_qs, u"重複*10"_qs);
  Manual(u"Aa"_qs, 3);
  Manual(u"AA"_qs, 4);
  TQaSalaryRow* letters = Auto(u"文字"_qs, u"aa"_qs);
  TQaSalaryRow* merged = Auto(u"統合"_qs, u"Aa"_qs);  // one entry for both spellings, the later value
  TQaSalaryRow* spelling = Auto(u"綴り"_qs, u"AA"_qs);  // the entry keeps the first spelling
  // A second score item of a caption: the first one counts, as the score lookup finds it.
  FSlip.Score()->Items()->Add(TQaScoreItem::CreateOfKind(u"店販売上"_qs, qskMoney).release());
  FSlip.Score()->Items()->GetItem(FSlip.Score()->Items()->Count() - 1)->Value = 999;
  Manual(u"端数"_qs, -2.5);
  TQaSalaryRow* half = Auto(u"半"_qs, u"端数"_qs);
  TQaSalaryRow* toFirst = Auto(u"先頭参照"_qs, u"成績"_qs);  // the first row of the slip
  FSlip.Recalculate();
  EXPECT_EQ(scores->CalcText, u"30.3+100"_qs);
  EXPECT_EQ(rounded->CalcText, u"12345.7"_qs);
  EXPECT_EQ(nested->CalcText, u"5000+1000"_qs);
  EXPECT_EQ(nested->Value, Currency(6000));
  EXPECT_EQ(duplicate->Value, Currency(20));
  // Row captions are matched as they stand; "aa" names neither row.
  EXPECT_EQ(letters->CalcText, u"aa"_qs);
  EXPECT_EQ(merged->CalcText, u"4"_qs);
  EXPECT_EQ(spelling->CalcText, u"AA"_qs);
  EXPECT_EQ(half->CalcText, u"-3"_qs);
  EXPECT_EQ(toFirst->CalcText, u"130"_qs);

  EXPECT_TRUE(nested->CheckCalcText());
  EXPECT_FALSE(scores->CheckCalcText());
  // Only automatic amount rows on a slip run the dry run.
  TQaSalaryRow* manual = FSlip.Rows()->GetItem(2);
  manual->Expression()->Expression()->Symbols()->Add(TQaCalcSymbol::Create(u"手当"_qs, csVariable));
  manual->UsesRowValues = true;
  EXPECT_FALSE(manual->CheckCalcText());
  EXPECT_FALSE(manual->UsesRowValues);
  nested->RowType = srTotal;
  EXPECT_FALSE(nested->CheckCalcText());
  nested->RowType = srAmount;
  TQaSalaryRow free;
  free.ValueType = svAuto;
  free.Expression()->Expression()->Symbols()->Add(TQaCalcSymbol::Create(u"手当"_qs, csVariable));
  EXPECT_FALSE(free.CheckCalcText());
}

TEST_F(SalaryRecalcTest, TotalsOfListedAndOfAutomaticRows) {
  Manual(u"基本給"_qs, 100);    // 1
  TQaSalaryRow* sub = Total(u"小計"_qs);  // 2
  Manual(u"支給額"_qs, 300000);  // 3
  auto* heading = new TQaSalaryRow();
  heading->RowType = srHeading;
  heading->Caption = u"見出し"_qs;
  FSlip.Rows()->Add(heading);     // 4
  Manual(u"控除額"_qs, 20000, scDeduction);  // 5
  Manual(u"無視"_qs, 7, scIgnored);         // 6
  TQaSalaryRow* auto1 = Total(u"合計"_qs);  // 7
  TQaSalaryRow* listed = Total(u"差引"_qs, 0, {u"3"_qs, u"5"_qs, u"6"_qs, u"99"_qs, u"x"_qs, u"8"_qs});  // 8
  ASSERT_EQ(listed->RowID, 8);
  FSlip.Recalculate();
  EXPECT_EQ(sub->Value, Currency(100));
  EXPECT_EQ(sub->CalcText, u"基本給"_qs);
  EXPECT_EQ(listed->Value, Currency(280000));
  EXPECT_EQ(listed->CalcText, u"支給額-控除額"_qs);
  EXPECT_EQ(listed->GetDescription(false), u"支給額+控除額+無視"_qs);
  EXPECT_EQ(listed->Explanation, u"支給額+控除額+無視"_qs);
  // Automatic total: amount rows up to the total above, that total added with AddOtherTotal.
  // Whatever the kind of an amount row; headings passed over.
  EXPECT_EQ(auto1->Value, Currency(7 + 20000 + 300000 + 100));
  EXPECT_EQ(auto1->CalcText, u"無視+控除額+支給額+小計"_qs);
  auto1->AddOtherTotal = false;
  auto1->Calculate();
  EXPECT_EQ(auto1->Value, Currency(7 + 20000 + 300000));
  EXPECT_EQ(auto1->CalcText, u"無視+控除額+支給額"_qs);
  EXPECT_TRUE(auto1->Calculated);
  sub->AddOtherTotal = false;
  sub->Calculate();
  EXPECT_EQ(sub->Value, Currency(100));
  // The first row: nothing above.
  TQaSalarySlip other;
  auto* lone = new TQaSalaryRow();
  lone->RowType = srTotal;
  other.Rows()->Add(lone);
  lone->Calculate();
  EXPECT_TRUE(lone->Calculated);
  EXPECT_EQ(lone->Value, Currency(0));
  // A free row has no slip: nothing is added and it is not calculated.
  TQaSalaryRow free;
  free.RowType = srTotal;
  free.Calculate();
  EXPECT_FALSE(free.Calculated);
  free.TotalValueType = 0;
  EXPECT_EQ(free.GetDescription(false), QString());
}

TEST_F(SalaryRecalcTest, SelectorTakesItsParameterFromTheScore) {
  TQaSalaryRow* row = Auto(u"歩合"_qs, u"0"_qs);
  TQaSimpleRangeSelector s;
  s.ParamName = u"技術売上"_qs;
  s.DefaultRange()->Expression()->Symbols()->Add(TQaCalcSymbol::Create(u"技術売上*0.1"_qs, csVariable));
  auto* high = new TQaRangeNode();
  high->SetMin(100000);
  high->Expression()->Symbols()->Add(TQaCalcSymbol::Create(u"技術売上*0.2"_qs, csVariable));
  s.Ranges()->Add(high);
  row->Expression()->SetSelector(&s);
  Score(u"技術売上"_qs, 100000);
  FSlip.Recalculate();
  EXPECT_EQ(row->Value, Currency(20000));
  FSlip.Score()->Items()->SetValue(u"技術売上"_qs, false, 99999);
  FSlip.Recalculate();
  EXPECT_EQ(row->CalcText, u"99999*0.1"_qs);
  QStringList names;
  row->GetVariables(names);
  EXPECT_EQ(names, QStringList{u"技術売上"_qs});
  // A missing score item counts as 0, and is not added to the score.
  FSlip.Score()->Items()->Clear();
  EXPECT_FALSE(row->CheckCalcText());
  EXPECT_EQ(FSlip.Score()->Items()->Count(), 0);
  EXPECT_EQ(static_cast<TQaSimpleRangeSelector*>(row->Expression()->Selector())->Parameter(), 0);
  EXPECT_EQ(row->Expression()->Selector()->SelectedRange(), row->Expression()->Selector()->DefaultRange());
}

TEST_F(SalaryRecalcTest, RowIdsDescriptionsAndCopies) {
  auto* a = new TQaSalaryRow();
  a->RowID = 2;
  EXPECT_EQ(FSlip.Rows()->Add(a), 0);
  TQaSalaryRow* b = Manual(u"基本給"_qs, 1);  // count 2, 2 taken: 3
  TQaSalaryRow* c = Manual(u"手当"_qs, 2);    // count 3, 3 taken: 4
  auto* d = new TQaSalaryRow();
  d->RowID = -4;
  FSlip.Rows()->Add(d);  // count 4, taken: 5
  EXPECT_EQ(b->RowID, 3);
  EXPECT_EQ(c->RowID, 4);
  EXPECT_EQ(d->RowID, 5);
  FSlip.Rows()->Move(0, 2);
  EXPECT_EQ(FSlip.Rows()->IndexOf(a), 2);
  EXPECT_EQ(FSlip.Rows()->IndexOf(b), 0);
  FSlip.Rows()->Move(2, 0);
  EXPECT_THROW(FSlip.Rows()->Move(0, 9), EListError);
  EXPECT_THROW(FSlip.Rows()->Move(9, 0), EListError);
  EXPECT_EQ(b->Owner(), &FSlip);
  TQaSalarySlip empty;
  auto* first = new TQaSalaryRow();
  empty.Rows()->Add(first);
  EXPECT_EQ(first->RowID, 1);
  auto* front = new TQaSalaryRow();
  empty.Rows()->Insert(0, front);  // before the first row, numbered as an added row
  EXPECT_EQ(empty.Rows()->IndexOf(front), 0);
  EXPECT_EQ(front->RowID, 2);
  EXPECT_EQ(front->Owner(), &empty);

  EXPECT_EQ(b->GetDescription(false), u"金額を手入力"_qs);
  EXPECT_EQ(b->GetHint(false), u"基本給\r\n金額を手入力\r\n\r\n"_qs);
  a->RowType = srBlank;
  EXPECT_EQ(a->GetDescription(true), QString());
  a->RowType = srHeading;
  EXPECT_EQ(a->GetDescription(true), u"見出し行"_qs);
  a->RowType = srTotal;
  EXPECT_EQ(a->GetDescription(true), u"合計を自動計算"_qs);
  TQaSalaryRow* formula = Auto(u"歩合"_qs, u"技術売上"_qs);
  formula->Expression()->Expression()->Symbols()->Add(TQaCalcSymbol::CreateFromText(u"*"_qs));
  formula->Expression()->Expression()->Symbols()->Add(TQaCalcSymbol::CreateFromText(u"前担当総売上"_qs));
  formula->Expression()->Expression()->Symbols()->Add(TQaCalcSymbol::CreateFromText(u"技術売上"_qs));
  EXPECT_EQ(formula->GetDescription(false), u"技術売上×前担当総売上技術売上"_qs);
  QStringList names;
  formula->GetVariables(names);
  EXPECT_EQ(names, (QStringList{u"技術売上"_qs, u"前担当総売上"_qs, u"技術売上"_qs}));
  b->GetVariables(names);
  EXPECT_TRUE(names.isEmpty());

  // A template's rows with value 0; hand-entered amounts from last month's slip.
  FSlip.ID = u"12"_qs;
  FSlip.Caption = u"基本"_qs;
  FSlip.Score()->Items()->SetValue(u"技術売上"_qs, true, 5);
  TQaSalarySlip slip;
  slip.ApplyTemplate(&FSlip);
  EXPECT_EQ(slip.TemplateID, u"12"_qs);
  EXPECT_EQ(slip.TemplateName, u"基本"_qs);
  ASSERT_EQ(slip.Rows()->Count(), FSlip.Rows()->Count());
  EXPECT_EQ(slip.Rows()->GetItem(1)->Value, Currency(0));
  EXPECT_EQ(slip.Rows()->GetItem(4)->RowID, formula->RowID);
  EXPECT_EQ(slip.Rows()->GetItem(4)->Owner(), &slip);
  TQaSalarySlip last;
  auto* lastBase = new TQaSalaryRow();
  lastBase->Caption = u"基本給"_qs;
  lastBase->Value = Currency(250000);
  last.Rows()->Add(lastBase);
  auto* lastAuto = new TQaSalaryRow();
  lastAuto->Caption = u"歩合"_qs;
  lastAuto->Value = Currency(9);
  last.Rows()->Add(lastAuto);
  slip.CopyManualValues(&last);
  slip.CopyManualValues(nullptr);
  EXPECT_EQ(slip.Rows()->FindByCaption(u"基本給"_qs)->Value, Currency(250000));
  EXPECT_EQ(slip.Rows()->FindByCaption(u"歩合"_qs)->Value, Currency(0));
  EXPECT_EQ(slip.Rows()->FindByCaption(u"手当"_qs)->Value, Currency(0));
  TQaSalarySlip copy;
  copy.Assign(&FSlip);
  EXPECT_EQ(copy.Rows()->Count(), FSlip.Rows()->Count());
  EXPECT_EQ(copy.Score()->Items()->GetValue(u"技術売上"_qs, false, 0), 5);
  EXPECT_EQ(copy.ID, u"12"_qs);
  TQaSalarySlipList list;
  EXPECT_EQ(list.Add(std::make_unique<TQaSalarySlip>()), 0);
  list.GetItem(0)->ID = u"Ab"_qs;
  EXPECT_EQ(list.FindByID(u"aB"_qs), list.GetItem(0));
  EXPECT_EQ(list.FindByID(u"A"_qs), nullptr);
  EXPECT_EQ(list.Add(std::make_unique<TQaSalarySlip>()), 1);
  EXPECT_THROW(list.GetItem(2), EListError);
}

// Loops among the rows, found before a recalculation would make them grow: each case builds a
// slip from row lines ("caption=formula" automatic, "caption:1,2" a listed total of RowIDs,
// "caption+" an automatic total that adds the total above, "caption|" one that stops at it,
// "caption" a manual amount; RowIDs from 1 in order) and expects the loop or none.
TEST(SalaryRowCycleTest, LoopsThroughFormulasAndTotalsNamedInOrder) {
  struct Case {
    const char* Name;
    QStringList Rows;
    QStringList Cycle;
    bool ScoreNames = false;  // 技術売上 is a score item of the catalogue passed in
  };
  const Case cases[] = {
      {"a commission over scores and an automatic total", {u"基本給"_qs, u"歩合=技術売上*0.1"_qs, u"総支給額|"_qs}, {}},
      {"a row naming itself", {u"歩合=歩合+1"_qs}, {u"歩合"_qs, u"歩合"_qs}},
      {"a row naming the total that adds it",
       {u"基本給"_qs, u"歩合=総支給額*0.1"_qs, u"総支給額|"_qs},
       {u"歩合"_qs, u"総支給額"_qs, u"歩合"_qs}},
      {"a row naming a later row that reads nothing back", {u"手当=調整*2"_qs, u"調整"_qs}, {}},
      {"two rows naming each other", {u"A=B+1"_qs, u"B=A+1"_qs}, {u"A"_qs, u"B"_qs, u"A"_qs}},
      {"two listed totals listing each other", {u"甲:2"_qs, u"乙:1"_qs}, {u"甲"_qs, u"乙"_qs, u"甲"_qs}},
      {"a total below that stops at a total between", {u"歩合=小計*0.1"_qs, u"中計|"_qs, u"手当"_qs, u"小計|"_qs}, {}},
      {"a total below that adds the total between",
       {u"歩合=小計*0.1"_qs, u"中計|"_qs, u"手当"_qs, u"小計+"_qs},
       {u"歩合"_qs, u"小計"_qs, u"中計"_qs, u"歩合"_qs}},
      {"a caption that is a score name reads the score", {u"歩合=技術売上*0.1"_qs, u"技術売上|"_qs}, {}, true},
      {"the same caption without the score name reads the row",
       {u"歩合=技術売上*0.1"_qs, u"技術売上|"_qs},
       {u"歩合"_qs, u"技術売上"_qs, u"歩合"_qs}},
  };
  TQaScoreItemList catalogue;
  catalogue.Add(TQaScoreItem::CreateValue(u"技術売上"_qs, 0).release());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TQaSalarySlip slip;
    for (const QString& line : c.Rows) {
      auto* row = new TQaSalaryRow();
      row->RowID = static_cast<int>(slip.Rows()->Count()) + 1;
      if (line.contains(u'=')) {
        row->Caption = line.section(u'=', 0, 0);
        row->ValueType = svAuto;
        row->Expression()->Expression()->Symbols()->Add(TQaCalcSymbol::Create(line.section(u'=', 1), csVariable));
      } else if (line.contains(u':')) {
        row->Caption = line.section(u':', 0, 0);
        row->RowType = srTotal;
        row->TotalValueType = 0;
        row->TotalRows = line.section(u':', 1).split(u',');
      } else if (line.endsWith(u'+') || line.endsWith(u'|')) {
        row->Caption = line.chopped(1);
        row->RowType = srTotal;
        row->AddOtherTotal = line.endsWith(u'+');
      } else {
        row->Caption = line;
      }
      slip.Rows()->Add(row);
    }
    EXPECT_EQ(slip.FindRowCycle(c.ScoreNames ? &catalogue : nullptr), c.Cycle);
  }
}

TEST(SalaryRowCycleTest, IgnoredRowsARangeFormulaAndTheMessage) {
  TQaSalarySlip slip;
  auto* first = new TQaSalaryRow();
  first->Caption = u"甲"_qs;
  first->RowType = srTotal;
  first->TotalValueType = 0;
  first->TotalRows = QStringList{u"2"_qs};
  slip.Rows()->Add(first);
  auto* second = new TQaSalaryRow();
  second->Caption = u"乙"_qs;
  second->RowType = srTotal;
  second->TotalValueType = 0;
  second->TotalRows = QStringList{u"1"_qs};
  second->CalcType = scIgnored;  // a listed total passes an ignored row over
  slip.Rows()->Add(second);
  first->RowID = 1;
  second->RowID = 2;
  EXPECT_TRUE(slip.FindRowCycle().isEmpty());
  second->CalcType = scDeduction;
  EXPECT_EQ(slip.FindRowCycle(), (QStringList{u"甲"_qs, u"乙"_qs, u"甲"_qs}));

  // Only one range of a selector names the row: a loop all the same.
  TQaSalarySlip ranged;
  auto* commission = new TQaSalaryRow();
  commission->Caption = u"歩合"_qs;
  commission->ValueType = svAuto;
  TQaSimpleRangeSelector s;
  s.ParamName = u"技術売上"_qs;
  s.DefaultRange()->Expression()->Symbols()->Add(TQaCalcSymbol::Create(u"技術売上*0.1"_qs, csVariable));
  auto* high = new TQaRangeNode();
  high->SetMin(100000);
  high->Expression()->Symbols()->Add(TQaCalcSymbol::Create(u"支給額*0.01"_qs, csVariable));
  s.Ranges()->Add(high);
  commission->Expression()->SetSelector(&s);
  ranged.Rows()->Add(commission);
  auto* total = new TQaSalaryRow();
  total->Caption = u"支給額"_qs;
  total->RowType = srTotal;
  ranged.Rows()->Add(total);
  EXPECT_EQ(ranged.FindRowCycle(), (QStringList{u"歩合"_qs, u"支給額"_qs, u"歩合"_qs}));
  EXPECT_EQ(SalaryRowCycleMessage(ranged.FindRowCycle()),
            u"給与項目の計算が循環しています：「歩合」→「支給額」→「歩合」\r\n"
            u"このままでは再計算のたびに金額が変わります。計算式か合計する項目を直してください。"_qs);
}

}  // namespace
