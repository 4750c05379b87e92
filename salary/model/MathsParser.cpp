#include "salary/model/MathsParser.h"

#include <cfloat>
#include <cmath>
#include <vector>

namespace {

// Internal marks for function and variable names: private-use characters, which no valid
// text holds (a text holding one is refused before compiling).
constexpr char16_t MathsMarkFirst = 0xE000;
constexpr char16_t MathsMarkLast = 0xE0FF;
constexpr char16_t MathsFunctionBracket = 0xE0F0;
constexpr char16_t MathsVariableHead = 0xE0F1;

enum : uint8_t {
  mpPower = 1, mpMultiply = 2, mpDivide = 3, mpAdd = 4, mpSubtract = 5,
  mpExp = 6, mpLn = 7, mpLog10 = 8, mpSin = 9, mpCos = 10, mpTan = 11, mpAbs = 12,
  mpArcSin = 13, mpArcCos = 14, mpArcTan = 15, mpErf = 16, mpErfc = 17, mpSqrt = 18,
};

struct TMathsFunction {
  const char16_t* Name;
  uint8_t Code;
};

// The order of replacement: longer names that contain shorter ones first.
constexpr TMathsFunction MathsFunctions[] = {
    {u"log10", mpLog10}, {u"sqrt", mpSqrt},     {u"ln", mpLn},         {u"exp", mpExp},   {u"arcsin", mpArcSin},
    {u"arccos", mpArcCos}, {u"arctan", mpArcTan}, {u"sin", mpSin},     {u"cos", mpCos},   {u"tan", mpTan},
    {u"abs", mpAbs},     {u"erfc", mpErfc},     {u"erf", mpErf},
};

QString MathsFunctionMark(uint8_t code) {
  QString mark;
  mark += QChar(MathsFunctionBracket);
  mark += QChar(char16_t(MathsMarkFirst + code));
  mark += QChar(MathsFunctionBracket);
  return mark;
}

QString MathsVariableMark(int index) {
  QString mark;
  mark += QChar(MathsVariableHead);
  mark += QChar(char16_t(MathsMarkFirst + index));
  return mark;
}

// The function code of the mark ending just before position at (0 when there is none).
uint8_t MathsFunctionBefore(const QString& text, int at) {
  if (at < 3) return 0;
  if (text[at - 1] != QChar(MathsFunctionBracket) || text[at - 3] != QChar(MathsFunctionBracket)) return 0;
  const char16_t middle = text[at - 2].unicode();
  if (middle <= MathsMarkFirst || middle > MathsMarkFirst + mpSqrt) return 0;
  return static_cast<uint8_t>(middle - MathsMarkFirst);
}

bool MathsIsDigit(QChar c) { return c >= u'0' && c <= u'9'; }

QString MathsSlotText(int slot) { return QStringLiteral("%1").arg(slot, 2, 10, QLatin1Char('0')); }

// erfc by the rational approximation erfcc of Numerical Recipes.
long double MathsErfc(long double x) {
  const long double z = std::fabs(x);
  const long double t = 1.0L / (1.0L + 0.5L * z);
  const long double r =
      t * std::exp(-z * z - 1.26551223L +
                   t * (1.00002368L +
                        t * (0.37409196L +
                             t * (0.09678418L +
                                  t * (-0.18628806L +
                                       t * (0.27886807L +
                                            t * (-1.13520398L +
                                                 t * (1.48851587L + t * (-0.82215223L + t * 0.17087277L)))))))));
  return x >= 0 ? r : 2.0L - r;
}

[[noreturn]] void MathsRaiseZeroDivide() { throw EZeroDivide(QStringLiteral("0 で除算しました。")); }
[[noreturn]] void MathsRaiseInvalid() { throw EInvalidOp(QStringLiteral("浮動小数点演算が正しくありません。")); }

// The standard real power: 1 for a zero exponent, 0 for a zero base and a positive exponent,
// repeated multiplication for whole exponents, else exp(exponent * ln base).
long double MathsPower(long double base, long double exponent) {
  if (exponent == 0) return 1;
  if (base == 0 && exponent > 0) return 0;
  if (std::floor(exponent) == exponent && std::fabs(exponent) <= 2147483647.0L) {
    auto n = static_cast<int64_t>(std::fabs(exponent));
    long double result = 1, factor = base;
    while (n > 0) {
      if (n & 1) result *= factor;
      n >>= 1;
      if (n > 0) factor *= factor;
    }
    if (exponent < 0) {
      if (result == 0) MathsRaiseZeroDivide();
      result = 1 / result;
    }
    return result;
  }
  if (base < 0) MathsRaiseInvalid();
  if (base == 0) MathsRaiseZeroDivide();
  return std::exp(exponent * std::log(base));
}

// A result stored as a double; beyond the double range (or not a number) is an error.
double MathsStore(long double value) {
  if (std::isnan(value)) MathsRaiseInvalid();
  if (!std::isfinite(value) || std::fabs(value) > static_cast<long double>(DBL_MAX))
    throw EOverflow(QStringLiteral("浮動小数点演算でオーバーフローしました。"));
  return static_cast<double>(value);
}

}  // namespace

TMathsParser::TMathsParser() {
  static const char16_t* names[VariableCount] = {u"a", u"b", u"c", u"d", u"e", u"f", u"g", u"x"};
  for (int i = 0; i < VariableCount; ++i) FVName[i] = QString::fromUtf16(names[i]);
}

double TMathsParser::GetV(int index) const {
  if (index < 1 || index > VariableCount) RaiseListIndexError(index);
  return FV[index - 1];
}

void TMathsParser::SetV(int index, double value) {
  if (index < 1 || index > VariableCount) RaiseListIndexError(index);
  FV[index - 1] = value;
}

QString TMathsParser::GetVName(int index) const {
  if (index < 1 || index > VariableCount) RaiseListIndexError(index);
  return FVName[index - 1];
}

void TMathsParser::SetVName(int index, const QString& name) {
  if (index < 1 || index > VariableCount) RaiseListIndexError(index);
  FVName[index - 1] = name;
}

void TMathsParser::RaiseSyntax() {
  FLastError = Language == 1 ? QStringLiteral("誤った表記が見られます。修正して下さい。")
                             : QStringLiteral("The expression is improper. Please check it.");
  throw ESyntaxError(FLastError);
}

void TMathsParser::RaiseBracket() {
  FLastError = Language == 1 ? QStringLiteral("括弧の数が一致していません。式を再点検してください。")
                             : QStringLiteral("Number of bracket is miss-matching. Review your expression.");
  throw EMissMatchingBracket(FLastError);
}

int TMathsParser::NewResultSlot() {
  // Two digits per slot number: slot 99 is the last one.
  if (FBase + FOperationCount + 1 > SlotCount || FOperationCount + 1 > MaxOperations) RaiseSyntax();
  return FBase + FOperationCount + 1;
}

void TMathsParser::AppendOperation(uint8_t code, int left, int right, int sign) {
  const int slot = NewResultSlot();
  FOperations[FOperationCount] = TOperation{code, static_cast<uint8_t>(left), static_cast<uint8_t>(right),
                                            static_cast<int8_t>(sign)};
  ++FOperationCount;
  (void)slot;
}

// The slot number of the two digits at position at, which must stand alone (no digit on
// either side); else the text is improper.
int TMathsParser::ReadSlot(const QString& text, int at) {
  if (at < 0 || at + 1 >= text.size()) RaiseSyntax();
  if (!MathsIsDigit(text[at]) || !MathsIsDigit(text[at + 1])) RaiseSyntax();
  if (at > 0 && MathsIsDigit(text[at - 1])) RaiseSyntax();
  if (at + 2 < text.size() && MathsIsDigit(text[at + 2])) RaiseSyntax();
  const int slot = (text[at].unicode() - u'0') * 10 + (text[at + 1].unicode() - u'0');
  if (slot < 1 || slot == 9 || slot >= FBase + FOperationCount + 1) RaiseSyntax();
  return slot;
}

QString TMathsParser::ReduceOperators(QString content) {
  static const struct {
    QChar Op;
    uint8_t Code;
  } passes[] = {{u'^', mpPower}, {u'/', mpDivide}, {u'*', mpMultiply}, {u'-', mpSubtract}, {u'+', mpAdd}};
  for (const auto& pass : passes) {
    for (;;) {
      const int p = content.indexOf(pass.Op);
      if (p < 0) break;
      const int left = ReadSlot(content, p - 2);
      int q = p + 1;
      int sign = 1;
      if (q < content.size() && content[q] == u'-') {
        sign = -1;
        ++q;
      }
      const int right = ReadSlot(content, q);
      AppendOperation(pass.Code, left, right, sign);
      content.replace(p - 2, q + 2 - (p - 2), MathsSlotText(FBase + FOperationCount));
    }
  }
  return content;
}

void TMathsParser::SetExpression(const QString& text) {
  FExpression = text;
  // 1. duplicate names: the later variable loses its name.
  for (int i = 0; i < VariableCount - 1; ++i)
    for (int j = i + 1; j < VariableCount; ++j)
      if (!FVName[j].isEmpty() && FVName[j] == FVName[i]) FVName[j].clear();
  FCompiled = false;
  FOperationCount = 0;
  FBase = FirstLiteralSlot;
  FResultSlot = 0;

  for (QChar c : text)
    if (c.unicode() >= MathsMarkFirst && c.unicode() <= MathsMarkLast) RaiseSyntax();

  // 2.-3. lower case, no blanks, one outer bracket, one kind of bracket, ")(" multiplies.
  QString s = LowerCase(text);
  s.remove(QLatin1Char(' '));
  s = QStringLiteral("(") + s + QStringLiteral(")");
  s.replace(QLatin1Char('['), QLatin1Char('(')).replace(QLatin1Char('{'), QLatin1Char('('));
  s.replace(QLatin1Char(']'), QLatin1Char(')')).replace(QLatin1Char('}'), QLatin1Char(')'));
  s.replace(QStringLiteral(")("), QStringLiteral(")*("));
  // 4. bracket counts.
  if (s.count(QLatin1Char('(')) != s.count(QLatin1Char(')'))) RaiseBracket();
  // 5. signs.
  s.replace(QStringLiteral("+-"), QStringLiteral("-"));
  s.replace(QStringLiteral("(-"), QStringLiteral("(0-"));
  // 6. functions and pi.
  for (const TMathsFunction& f : MathsFunctions) s.replace(QString::fromUtf16(f.Name), MathsFunctionMark(f.Code));
  s.replace(QStringLiteral("pi"), QStringLiteral("3.14159265358979"));
  // 7. variables, longest name first, the higher number first among equal lengths.
  std::array<int, VariableCount> order{};
  for (int i = 0; i < VariableCount; ++i) order[i] = VariableCount - 1 - i;
  std::stable_sort(order.begin(), order.end(),
                   [this](int a, int b) { return FVName[a].size() > FVName[b].size(); });
  for (int i : order)
    if (!FVName[i].isEmpty()) s.replace(LowerCase(FVName[i]), MathsVariableMark(i + 1));
  // 8. literal numbers into slots 10, 11, ...
  QString out = s.left(1);
  QString pending;
  int nextLiteral = FirstLiteralSlot;
  for (int i = 1; i < s.size(); ++i) {
    const QChar c = s[i];
    if (MathsIsDigit(c) || c == u'.') {
      pending += c;
      continue;
    }
    if (!pending.isEmpty()) {
      const double value = StrToFloat(pending);
      if (!std::isfinite(value)) throw EOverflow(QStringLiteral("浮動小数点演算でオーバーフローしました。"));
      if (nextLiteral > SlotCount) RaiseSyntax();
      FSlots[nextLiteral] = value;
      out += MathsSlotText(nextLiteral++);
      pending.clear();
    }
    out += c;
  }
  s = out;
  // 9. variable marks become the slots 01..08.
  for (int i = 0; i < VariableCount; ++i)
    if (!FVName[i].isEmpty()) s.replace(MathsVariableMark(i + 1), MathsSlotText(i + 1));
  // 10. nothing but slots, brackets, operators and function marks.
  for (int i = 0; i < s.size(); ++i) {
    const QChar c = s[i];
    if (MathsIsDigit(c) || c == u'(' || c == u')' || c == u'^' || c == u'*' || c == u'/' || c == u'+' ||
        c == u'-')
      continue;
    if (c == QChar(MathsFunctionBracket) && i + 2 < s.size() && MathsFunctionBefore(s, i + 3)) {
      i += 2;
      continue;
    }
    RaiseSyntax();
  }
  // 11.
  FBase = nextLiteral;
  // 12. innermost bracket first, in one pass: the text read so far stands in `work`, and each
  // open bracket keeps where its content begins there (and the function in front of it). At
  // its closing bracket the content is reduced to one slot, which replaces it. Each character
  // is copied a bounded number of times, so the work grows with the length of the text, not
  // with its square (a text of deeply nested brackets compiles as fast as a flat one).
  QString work;
  work.reserve(s.size());
  struct TOpenBracket {
    int Start;
    uint8_t Function;
  };
  std::vector<TOpenBracket> open;
  for (const QChar c : s) {
    if (c == u'(') {
      const uint8_t code = MathsFunctionBefore(work, static_cast<int>(work.size()));
      if (code) work.chop(3);
      open.push_back({static_cast<int>(work.size()), code});
      continue;
    }
    if (c != u')') {
      work += c;
      continue;
    }
    if (open.empty()) RaiseSyntax();
    const TOpenBracket bracket = open.back();
    open.pop_back();
    const QString content = ReduceOperators(work.mid(bracket.Start));
    if (content.size() != 2) RaiseSyntax();
    int slot = ReadSlot(content, 0);
    FResultSlot = slot;
    if (bracket.Function) {
      AppendOperation(bracket.Function, slot, 0, 1);
      slot = FBase + FOperationCount;
      FResultSlot = slot;
    }
    work.truncate(bracket.Start);
    work += MathsSlotText(slot);
  }
  if (!open.empty()) RaiseSyntax();
  s = work;
  // 13. what remains must be one value.
  s = ReduceOperators(s);
  if (s.size() != 2 || FResultSlot == 0) RaiseSyntax();
  FResultSlot = ReadSlot(s, 0);
  FCompiled = true;
}

double TMathsParser::GetValue() const {
  if (!FCompiled) const_cast<TMathsParser*>(this)->RaiseSyntax();
  std::array<double, SlotCount + 1> slots = FSlots;
  for (int i = 0; i < VariableCount; ++i) slots[i + 1] = FV[i];
  for (int i = 0; i < FOperationCount; ++i) {
    const TOperation& op = FOperations[i];
    const long double left = slots[op.Left];
    const long double right = slots[op.Right];
    const long double sign = op.Sign;
    long double r = 0;
    switch (op.Code) {
      case mpPower: r = MathsPower(left, sign * right); break;
      case mpMultiply: r = sign * left * right; break;
      case mpDivide:
        if (right == 0) {
          if (left == 0) MathsRaiseInvalid();
          MathsRaiseZeroDivide();
        }
        r = sign * left / right;
        break;
      case mpAdd: r = left + sign * right; break;
      case mpSubtract: r = left - sign * right; break;
      case mpExp: r = std::exp(left); break;
      case mpLn:
      case mpLog10:
        if (left < 0) MathsRaiseInvalid();
        if (left == 0) MathsRaiseZeroDivide();
        r = op.Code == mpLn ? std::log(left) : std::log10(left);
        break;
      case mpSin: r = std::sin(left); break;
      case mpCos: r = std::cos(left); break;
      case mpTan: r = std::tan(left); break;
      case mpAbs: r = std::fabs(left); break;
      case mpArcSin:
      case mpArcCos:
        if (left < -1 || left > 1) MathsRaiseInvalid();
        r = op.Code == mpArcSin ? std::asin(left) : std::acos(left);
        break;
      case mpArcTan: r = std::atan(left); break;
      case mpErf: r = 1.0L - MathsErfc(left); break;
      case mpErfc: r = MathsErfc(left); break;
      case mpSqrt:
        if (left < 0) MathsRaiseInvalid();
        r = std::sqrt(left);
        break;
      default: MathsRaiseInvalid();
    }
    slots[FBase + i + 1] = MathsStore(r);
  }
  return slots[FResultSlot];
}

double TCalculater_MathsParser::Calculate(const QString& text) {
  try {
    FParser.SetExpression(text);
    const double value = FParser.GetValue();
    return std::isfinite(value) ? value : 0;
  } catch (...) {
    return 0;
  }
}
