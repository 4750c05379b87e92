// The formula evaluator: operators, precedence, functions and edge values, bad input through the calculator, the slot limit
// on both sides, and seeded random texts against a small recursive-descent evaluator.

#include "salary/model/MathsParser.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>

#include <cmath>
#include <stdexcept>

namespace {

struct MathsGoodCase {
  const char* Text;
  double Expected;
};

// One parser takes all the texts in turn, so each SetExpression has to replace the earlier compile
// completely; anything left over would show up as a wrong value in the next case.
TEST(MathsParserTest, EvaluatesOperatorsFunctionsAndEdgeValues) {
  const double pi = 3.14159265358979;
  // A chain of powers groups from the left: 2^3^2 is (2^3)^2 = 64, not 2^9 = 512, and 2^0.5^2 is
  // about 2, not 2^0.25. Adjacent brackets multiply, so (1+2)(3+4) is 3*7 = 21. The variables x
  // and a are not set here and count as 0. erf(0)+erfc(0) must give 1 although erfc(0) alone lies
  // about 3e-8 above it, so erf(0) has to carry the opposite difference.
  const MathsGoodCase cases[] = {
      {"1+2*3", 7},           {"8/2/2", 2},          {"2^3^2", 64},          {"5-3+2", 4},
      {"2*-3", -6},           {"-5+3", -2},          {"2--3", 5},            {"(5)+1", 6},
      {"[1+2]*{3}", 9},       {"(1+2)(3+4)", 21},    {"sqrt(16)+abs(-3)", 7}, {"2*pi", 2 * pi},
      {"exp(0)", 1},          {"log10(1000)", 3},    {"1234567*0.1", 123456.7}, {"2^-1", 0.5},
      {"10-2-3", 5},          {"2 * ( 3 + 4 )", 14}, {"SQRT(4)*PI", 2 * pi}, {"ln(1)+cos(0)", 1},
      {"arcsin(1)*2", pi},    {"arcsin(-1)*2", -pi}, {"arccos(-1)", pi},    {"erf(0)+erfc(0)", 1}, {"2^0.5^2", 2.0000000000000004}, {"0^0", 1},
      {"x+5", 5},             {"2*a", 0},            {"-(2+3)*2", -10},      {"tan(0)+sin(0)+arctan(0)+arccos(1)", 0},
      // erfc at 0 by the approximation's own branch for x >= 0, not 2 less it.
      {"erfc(0)", 1.0000000300000005},
      // The largest whole exponent multiplies (a negative base has no logarithm).
      {"(-1)^2147483647", -1},
      // The largest double is a result, not an overflow.
      {"179769313486231570814527423731704356798070567525844996598917476803157260780028538760589558632766878171540458953514382464"
       "234321326889464182768467546703537516986049910576551282076245490090389328944075868508455133942304583236903222948165808559"
       "332123348274797826204144723168738177180919299881250404026184124858368*1",
       1.7976931348623157e308},
  };
  TMathsParser parser;
  for (const MathsGoodCase& c : cases) {
    const QString text = QString::fromUtf8(c.Text);
    SCOPED_TRACE(c.Text);
    parser.SetExpression(text);
    // The tolerance is absolute up to 1 and relative above it: 1e-9 for an expected 0, 2.1e-8 for
    // 21, about 1.8e299 for the largest double. It still tells erfc(0) = 1.00000003 from a plain
    // 1.
    EXPECT_NEAR(parser.GetValue(), c.Expected, 1e-9 * std::max(1.0, std::fabs(c.Expected)));
  }
  // Mathematically the same, but the passes fix the rounding: 1234567*0.1 exactly as a double.
  parser.SetExpression(QStringLiteral("1234567*0.1"));
  EXPECT_EQ(parser.GetValue(), 1234567 * 0.1);
}

TEST(MathsParserTest, VariablesTheirNamesAndCollisions) {
  TMathsParser parser;
  parser.SetV(1, 5);
  parser.SetV(8, 3);
  EXPECT_EQ(parser.GetV(1), 5);
  EXPECT_EQ(parser.GetV(8), 3);
  EXPECT_EQ(parser.GetVName(8), QStringLiteral("x"));
  // Slots run from 1 to 8, so the indexes on both sides of that range are refused, and naming
  // checks the index even when the name is empty.
  EXPECT_THROW(parser.GetV(0), EListError);
  EXPECT_THROW(parser.GetV(9), EListError);
  EXPECT_THROW(parser.SetV(9, 1), EListError);
  EXPECT_THROW(parser.SetVName(0, QString()), EListError);
  EXPECT_EQ(parser.GetVName(1), QStringLiteral("a"));
  // Giving a slot the name it already has must not count as a collision with itself.
  EXPECT_NO_THROW(parser.SetVName(1, QStringLiteral("a")));
  EXPECT_NO_THROW(parser.SetVName(8, QStringLiteral("x")));
  parser.SetExpression(QStringLiteral("a*2"));
  EXPECT_EQ(parser.GetValue(), 10);
  // One compiled text, evaluated for new values.
  parser.SetV(1, 7);
  // SetExpression is not called again, so the compiled form has to look the variable up at
  // evaluation: 7*2 = 14, where a value stored at compile time would still give 10.
  EXPECT_EQ(parser.GetValue(), 14);

  parser.SetVName(2, QStringLiteral("a"));
  parser.SetV(2, 100);
  parser.SetExpression(QStringLiteral("a+1"));
  // The slot that held the name first keeps it. Slot 2 ends with an empty name, so a+1 reads slot
  // 1 and gives 7+1 = 8, not 100+1 = 101.
  EXPECT_EQ(parser.GetVName(2), QString());
  EXPECT_EQ(parser.GetValue(), 8);

  // The longest name first: "ab" is not read as a followed by b.
  parser.SetVName(3, QStringLiteral("ab"));
  parser.SetV(3, 40);
  // Names match without regard to case, so AB reads slot 3: 40+7 = 47.
  parser.SetExpression(QStringLiteral("AB+a"));
  EXPECT_EQ(parser.GetValue(), 47);
}

// Faults of the text are thrown by SetExpression, faults of the arithmetic only by GetValue. That
// is why 1/0 compiles without an exception below and throws on the next line.
TEST(MathsParserTest, ErrorsAndTheirMessages) {
  TMathsParser parser;
  EXPECT_THROW(parser.SetExpression(QStringLiteral("1,000")), ESyntaxError);
  EXPECT_EQ(parser.LastErrorMessage(), QStringLiteral("誤った表記が見られます。修正して下さい。"));
  // A failed compile leaves nothing to evaluate: GetValue throws as well instead of returning a
  // stale result.
  EXPECT_FALSE(parser.Compiled());
  EXPECT_THROW(parser.GetValue(), ESyntaxError);
  EXPECT_THROW(parser.SetExpression(QStringLiteral("(1+2")), EMissMatchingBracket);
  EXPECT_EQ(parser.LastErrorMessage(), QStringLiteral("括弧の数が一致していません。式を再点検してください。"));
  // The characters are all allowed in a number, so this fails in the conversion of the literal and
  // has its own exception type.
  EXPECT_THROW(parser.SetExpression(QStringLiteral("1.2.3")), EConvertError);
  parser.SetExpression(QStringLiteral("1/0"));
  EXPECT_THROW(parser.GetValue(), EZeroDivide);
  parser.SetExpression(QStringLiteral("sqrt(-1)"));
  EXPECT_THROW(parser.GetValue(), EInvalidOp);
  parser.SetExpression(QStringLiteral("ln(0)"));
  // A logarithm of exactly 0 is reported as a division by zero, one of a negative number as an
  // invalid operation; the two powers below inherit the same split through their logarithm.
  EXPECT_THROW(parser.GetValue(), EZeroDivide);
  parser.SetExpression(QStringLiteral("log10(0-1)"));
  EXPECT_THROW(parser.GetValue(), EInvalidOp);
  parser.SetExpression(QStringLiteral("0^-0.5"));  // exp(-0.5 ln 0): the logarithm of 0
  EXPECT_THROW(parser.GetValue(), EZeroDivide);
  parser.SetExpression(QStringLiteral("(0-8)^0.5"));
  EXPECT_THROW(parser.GetValue(), EInvalidOp);
  parser.SetExpression(QStringLiteral("10^400"));
  EXPECT_THROW(parser.GetValue(), EOverflow);
  // Language picks the wording of the messages that follow: 0 gives English, while the default
  // used above gives Japanese. The exception types stay the same.
  parser.Language = 0;
  EXPECT_THROW(parser.SetExpression(QStringLiteral("2x")), ESyntaxError);
  EXPECT_EQ(parser.LastErrorMessage(), QStringLiteral("The expression is improper. Please check it."));
  EXPECT_THROW(parser.SetExpression(QStringLiteral(")")), EMissMatchingBracket);
  EXPECT_EQ(parser.LastErrorMessage(), QStringLiteral("Number of bracket is miss-matching. Review your expression."));
}

// The calculator turns each failure, whether from compiling or from evaluating, into a plain 0
// without letting an exception out. A caller therefore cannot tell a bad text from a formula whose
// result is 0.
TEST(MathsParserTest, BadInputGivesZeroThroughTheCalculator) {
  const QString controls = QStringLiteral("1+\t2") + QChar(0x01) + QStringLiteral("\n");
  const QString deepOpen = QString(200, u'(') + QStringLiteral("1");
  // Some of these look valid but are not part of the grammar: 1e5 has no exponent notation, 2(3)
  // does not multiply although two adjacent brackets do, full-width digits are not digits, and an
  // item name that was not replaced by its number is unknown. The 400 nines lie beyond the largest
  // double.
  const QString cases[] = {
      QString(),          QStringLiteral("("),    QStringLiteral(")("),   QStringLiteral("()"),
      QStringLiteral("1,000"), QStringLiteral("(1+2"), QStringLiteral("1.2.3"), QStringLiteral("1/0"),
      QStringLiteral("0/0"), QStringLiteral("0^-1"), QStringLiteral("sqrt(-1)"), QStringLiteral("ln(0)"),
      QStringLiteral("log10(-1)"), QStringLiteral("arcsin(2)"), QStringLiteral("(-8)^0.5"),
      QStringLiteral("10^400"), QStringLiteral("2(3)"), QStringLiteral("2x"), QStringLiteral("1e5"),
      QStringLiteral("5*"),  QStringLiteral("*5"),   QStringLiteral("++"),   QStringLiteral("(-)"),
      QStringLiteral("2*--3"), QStringLiteral("."), QStringLiteral("1000*技術売上"),
      QStringLiteral("１２"), controls,  deepOpen,
      QString(400, u'9'),  QStringLiteral("1") + QChar(0xE0F1) + QChar(0xE001),
      QStringLiteral("exp(1000)"), QStringLiteral("sin"), QStringLiteral("pi pi"),
  };
  TCalculater_MathsParser calculator;
  for (const QString& text : cases) {
    SCOPED_TRACE(text.toStdString());
    // Starting from -1 shows that the 0 checked below really came from Calculate.
    double value = -1;
    EXPECT_NO_THROW(value = calculator.Calculate(text));
    EXPECT_EQ(value, 0);
  }
  // A deep bracket that is whole computes its value: depth is no fault.
  EXPECT_EQ(calculator.Calculate(QString(200, u'(') + QStringLiteral("1+2") + QString(200, u')')), 3);
}

// Brackets nested half a million deep: a compile that passed over the whole text once per
// bracket would take minutes per text here (its work grows with the square of the depth);
// read in one pass, each compiles in a moment. The verdict is the values.
TEST(MathsParserTest, DeeplyNestedBracketsCompileInOnePass) {
  // At this depth a pass over the text per bracket would cost on the order of 500000 squared,
  // 2.5e11 steps.
  constexpr int depth = 500000;
  const auto nested = [](const QString& inside, QChar open = u'(', QChar close = u')') {
    return QString(depth, open) + inside + QString(depth, close);
  };
  TCalculater_MathsParser calculator;
  EXPECT_EQ(calculator.Calculate(nested(QStringLiteral("1"))), 1);
  // The values show that the brackets still group: 2*(3+4) is 14 and would be 10 without them, and
  // -[5]+1 is -4, not -(5+1) = -6.
  EXPECT_EQ(calculator.Calculate(QStringLiteral("2*") + nested(QStringLiteral("3+4"))), 14);
  EXPECT_EQ(calculator.Calculate(QStringLiteral("-") + nested(QStringLiteral("5"), u'[', u']') + QStringLiteral("+1")), -4);
  EXPECT_EQ(calculator.Calculate(nested(QStringLiteral("-2"), u'{', u'}') + QStringLiteral("*") + nested(QStringLiteral("3"))), -6);
  EXPECT_EQ(calculator.Calculate(QStringLiteral("sqrt") + nested(QStringLiteral("16"))), 4);
  // Whole at every depth, or refused: one bracket short, one too many, or out of order.
  TMathsParser parser;
  EXPECT_THROW(parser.SetExpression(nested(QStringLiteral("1")).chopped(1)), EMissMatchingBracket);
  // The numbers of opening and closing brackets agree here and only their order is wrong, so the
  // error is one of syntax and not of matching.
  EXPECT_THROW(parser.SetExpression(QStringLiteral(")") + nested(QStringLiteral("1")) + QStringLiteral("(")), ESyntaxError);
  EXPECT_THROW(parser.SetExpression(nested(QStringLiteral("2(3)"))), ESyntaxError);
  // A function at every level needs an operation each: past the slots, refused.
  QString functions;
  for (int i = 0; i < 100; ++i) functions += QStringLiteral("abs(");
  EXPECT_THROW(parser.SetExpression(functions + QStringLiteral("1") + QString(100, u')')), ESyntaxError);
  // The first 80 functions take 80 slots, and the sign after a bracket is read as 0-1, which adds
  // two literals and one operation: 83 in all, inside the limit of 89.
  parser.SetExpression(functions.left(4 * 80) + QStringLiteral("-1") + QString(80, u')'));
  EXPECT_EQ(parser.GetValue(), 1);
}

// n literals joined by "+": n literals and n-1 operations.
QString MathsSum(int n) {
  QStringList ones;
  for (int i = 0; i < n; ++i) ones.append(QStringLiteral("1"));
  return ones.join(u'+');
}

// Literals and operations share 89 slots. A plain sum of n ones needs 2n-1, so it jumps from 89 at
// n = 45 to 91 at n = 46; the nested roots below supply the missing case of exactly 90.
TEST(MathsParserTest, SlotLimitOnBothSides) {
  TCalculater_MathsParser calculator;
  EXPECT_EQ(calculator.Calculate(MathsSum(45)), 45);  // 45 + 44 = 89 slots
  EXPECT_EQ(calculator.Parser()->OperationCount(), 44);
  EXPECT_EQ(calculator.Calculate(MathsSum(46)), 0);
  TMathsParser parser;
  EXPECT_THROW(parser.SetExpression(MathsSum(46)), ESyntaxError);
  EXPECT_THROW(parser.SetExpression(MathsSum(90)), ESyntaxError);  // beyond the literal slots
  EXPECT_THROW(parser.SetExpression(MathsSum(300)), ESyntaxError);
  // A function's operation takes a slot too: 44 literals, 43 additions, 2 roots.
  EXPECT_EQ(calculator.Calculate(QStringLiteral("sqrt(sqrt(1))+") + MathsSum(43)), 44);
  // One more root than above makes 44 + 43 + 3 = 90 slots, the smallest number that is refused.
  EXPECT_EQ(calculator.Calculate(QStringLiteral("sqrt(sqrt(sqrt(1)))+") + MathsSum(43)), 0);
}

// ---- random texts -------------------------------------------------------------------------

struct MathsIllConditioned : std::runtime_error {
  // It derives from runtime_error, so a handler for it has to stand before the one for
  // runtime_error; otherwise a text to be skipped would be taken for an error with the expected
  // value 0.
  MathsIllConditioned() : std::runtime_error("ill-conditioned") {}
};

// Usual precedence (^ binds tightest and groups from the left, a sign binds the operand that
// follows it: after "^" the single primary, elsewhere the power chain), blanks ignored.
// A result that depends on the evaluation order (a division by a value next to 0, a domain
// edge, a huge magnitude) is reported as ill-conditioned.
class MathsReference {
 public:
  // With blanks gone, letters lowered and the three bracket kinds made one, the methods below can
  // match plain prefixes. A pair such as [1) would pass here, but the generator closes each
  // bracket with its own kind.
  explicit MathsReference(const QString& text) : FText(text.toLower()) {
    FText.remove(u' ');
    FText.replace(u'[', u'(').replace(u'{', u'(').replace(u']', u')').replace(u'}', u')');
  }
  // Each level calls the one that binds tighter: Sum, Product, Signed, Power, Primary, and Primary
  // returns to Sum inside brackets. FPos is not reset, so an object evaluates its text once.
  double Evaluate() {
    const double v = Sum();
    if (FPos != FText.size()) throw std::runtime_error("trailing");
    return v;
  }

 private:
  static double Check(double v) {
    // Infinity and NaN have to be caught first as errors, for which the calculator owes a 0. A
    // finite value above 1e100 is only skipped, since another order of evaluation might overflow.
    if (!std::isfinite(v)) throw std::runtime_error("overflow");
    if (std::fabs(v) > 1e100) throw MathsIllConditioned();
    return v;
  }
  static void Near(double v, double edge) {
    // A value exactly on the edge passes, because both evaluators then agree on the outcome and
    // the caller decides it. For edge 0, 0 passes, 1e-12 is skipped and 0.001 passes.
    if (v != edge && std::fabs(v - edge) < 1e-9) throw MathsIllConditioned();
  }
  // A failed match leaves FPos where it was, which lets the callers try one alternative after
  // another.
  bool Take(const QString& s) {
    if (!FText.mid(FPos).startsWith(s)) return false;
    FPos += s.size();
    return true;
  }
  double Sum() {
    double v = Product();
    for (;;) {
      if (Take(QStringLiteral("+"))) v = Check(v + Product());
      else if (Take(QStringLiteral("-"))) v = Check(v - Product());
      else return v;
    }
  }
  double Product() {
    double v = Signed();
    for (;;) {
      if (Take(QStringLiteral("*"))) v = Check(v * Signed());
      else if (Take(QStringLiteral("/"))) {
        const double d = Signed();
        if (d == 0) throw std::runtime_error("zero");
        Near(d, 0);
        v = Check(v / d);
      } else {
        return v;
      }
    }
  }
  // The sign is applied after the whole power chain, so -2^2 is -4.
  double Signed() { return Take(QStringLiteral("-")) ? -Power() : Power(); }
  double Power() {
    double v = Primary();
    while (Take(QStringLiteral("^"))) {
      // The exponent is a single primary with its own sign, so 2^-1^2 is (2^-1)^2 = 0.25.
      const double e = Take(QStringLiteral("-")) ? -Primary() : Primary();
      // The order of these cases matters: 0^0 is 1 and 0 to a positive power is 0 before any edge
      // is tested. What remains for a base of 0 is a negative exponent, an error.
      if (e == 0) v = 1;
      else if (v == 0 && e > 0) v = 0;
      else {
        Near(v, 0);
        if (v < 0 && std::floor(e) != e) throw std::runtime_error("domain");
        if (v == 0) throw std::runtime_error("zero");
        v = Check(std::pow(v, e));
      }
    }
    return v;
  }
  double Primary() {
    static const char* functions[] = {"sqrt", "abs", "ln", "log10", "exp", "sin", "cos", "arctan"};
    for (const char* f : functions) {
      // The opening bracket belongs to the match, so Sum starts directly at the argument.
      if (!Take(QString::fromLatin1(f) + u'(')) continue;
      const double x = Sum();
      if (!Take(QStringLiteral(")"))) throw std::runtime_error("bracket");
      const QString name = QString::fromLatin1(f);
      // Near runs before the sign test, so a tiny negative left by rounding, such as -1e-12, is
      // skipped and not counted as a domain error.
      if (name == u"sqrt"_qs) { Near(x, 0); if (x < 0) throw std::runtime_error("domain"); return std::sqrt(x); }
      if (name == u"abs"_qs) return std::fabs(x);
      if (name == u"ln"_qs || name == u"log10"_qs) {
        Near(x, 0);
        if (x <= 0) throw std::runtime_error("domain");
        return name == u"ln"_qs ? std::log(x) : std::log10(x);
      }
      if (name == u"exp"_qs) return Check(std::exp(x));
      if (std::fabs(x) > 1e6 && name != u"arctan"_qs) throw MathsIllConditioned();  // sin, cos of a big angle
      if (name == u"sin"_qs) return std::sin(x);
      if (name == u"cos"_qs) return std::cos(x);
      return std::atan(x);
    }
    if (Take(QStringLiteral("("))) {
      const double v = Sum();
      if (!Take(QStringLiteral(")"))) throw std::runtime_error("bracket");
      return v;
    }
    if (Take(QStringLiteral("pi"))) return 3.14159265358979;
    if (Take(QStringLiteral("x"))) return 0;
    const int start = FPos;
    while (FPos < FText.size() && (FText[FPos].isDigit() || FText[FPos] == u'.')) ++FPos;
    if (FPos == start) throw std::runtime_error("operand");
    return FText.mid(start, FPos - start).toDouble();
  }

  QString FText;
  int FPos = 0;
};

// Well-formed texts; Slots counts the literals and operations the parser will need.
class MathsGenerator {
 public:
  explicit MathsGenerator(quint32 seed) : FRandom(seed) {}
  QString Next(int& slots) {
    FSlots = 0;
    const QString text = Sum(0, true);
    slots = FSlots;
    return text;
  }

 private:
  int Pick(int n) { return static_cast<int>(FRandom.bounded(n)); }
  QString Blank() { return Pick(8) == 0 ? QStringLiteral(" ") : QString(); }
  // The flag first marks the operand that opens the text or a bracket. Only there does a leading
  // sign cost slots; in 3*-4 it costs none.
  QString Sum(int depth, bool first) {
    QString text = Operand(depth, first);
    const int terms = Pick(depth == 0 ? 5 : 3);
    for (int i = 0; i < terms; ++i) {
      static const char ops[] = {'+', '-', '*', '/'};
      text += Blank() + QLatin1Char(ops[Pick(4)]) + Blank() + Operand(depth, false);
      ++FSlots;
    }
    return text;
  }
  QString Operand(int depth, bool first) {
    QString text;
    if (Pick(5) == 0) {
      text += QLatin1Char('-');
      if (first) FSlots += 2;  // "(-" becomes "(0-": a literal and an operation
    }
    text += Primary(depth);
    if (Pick(6) == 0) {
      // The two slots are the exponent's literal and the power operation; a minus before the
      // exponent adds none.
      text += QStringLiteral("^") + (Pick(4) == 0 ? QStringLiteral("-") : QString()) + QString::number(Pick(4));
      FSlots += 2;
    }
    return text;
  }
  QString Primary(int depth) {
    // From depth 3 on only numbers, pi and x can be drawn, which ends the recursion after at most
    // three nested brackets or functions.
    const int kind = depth >= 3 ? Pick(3) : Pick(6);
    static const char* brackets[] = {"()", "[]", "{}"};
    switch (kind) {
      case 0:
      case 1: {
        ++FSlots;
        QString number = QString::number(Pick(100));
        if (Pick(4) == 0) number += QLatin1Char('.') + QString::number(Pick(10));
        return number;
      }
      case 2: {
        if (Pick(2) == 0) {
          ++FSlots;
          return Pick(2) ? QStringLiteral("pi") : QStringLiteral("PI");
        }
        return QStringLiteral("x");  // a variable takes no literal slot
      }
      case 3:
      case 4: {
        const char* b = brackets[Pick(3)];
        return QLatin1Char(b[0]) + Sum(depth + 1, true) + QLatin1Char(b[1]);
      }
      default: {
        static const char* functions[] = {"sqrt", "abs", "ln", "log10", "exp", "sin", "cos", "arctan", "ABS"};
        ++FSlots;
        return QString::fromLatin1(functions[Pick(9)]) + QStringLiteral("(") + Sum(depth + 1, true) +
               QStringLiteral(")");
      }
    }
  }

  QRandomGenerator FRandom;
  int FSlots = 0;
};

// Nothing is known about the right value of such a text, so only two properties are checked: no
// exception escapes, and the result is finite.
TEST(MathsParserTest, RandomTextsGiveANumberOrZero) {
  const QString alphabet = QStringLiteral("0123456789.+-*/^()[]{} ,abcdefgxpiqrtlnosEXPSIN技");
  QRandomGenerator random(20261218);
  TCalculater_MathsParser calculator;
  for (int n = 0; n < 10000; ++n) {
    QString text;
    const int length = static_cast<int>(random.bounded(1, 40));
    for (int i = 0; i < length; ++i) text += alphabet[static_cast<int>(random.bounded(alphabet.size()))];
    SCOPED_TRACE(text.toStdString());
    double value = 0;
    ASSERT_NO_THROW(value = calculator.Calculate(text));
    ASSERT_TRUE(std::isfinite(value));
  }
}

TEST(MathsParserTest, WellFormedRandomTextsAgreeWithAReferenceEvaluator) {
  MathsGenerator generator(4711);
  TCalculater_MathsParser calculator;
  int compared = 0;
  for (int n = 0; n < 10000; ++n) {
    int slots = 0;
    const QString text = generator.Next(slots);
    SCOPED_TRACE(text.toStdString());
    const double got = calculator.Calculate(text);
    ASSERT_TRUE(std::isfinite(got));
    // The generator's own count decides on which side of the limit a text lies, so a wrong count
    // there would show up here as a failure.
    if (slots > 89) {
      EXPECT_EQ(got, 0);
      continue;
    }
    double expected = 0;
    try {
      expected = MathsReference(text).Evaluate();
    } catch (const MathsIllConditioned&) {
      continue;
    } catch (const std::runtime_error&) {
      expected = 0;  // an error: the calculator gives 0
    }
    ++compared;
    ASSERT_NEAR(got, expected, 1e-9 * std::max(1.0, std::fabs(expected)));
  }
  // Skipped and oversized texts are not compared; this bound keeps the test from passing with
  // hardly any comparison made.
  EXPECT_GT(compared, 9000);
}

}  // namespace
