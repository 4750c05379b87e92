#pragma once
// The arithmetic evaluator of the salary formulas. TMathsParser compiles a plain text such as
// "(1234567*0.1)+5000" into a list of operations over numbered value slots and evaluates it;
// TCalculater_MathsParser is the calculator the salary engine calls, which turns every error
// into the result 0.
//
// The text may hold numbers (digits and "."), the operators ^ * / - +, brackets ( [ { and
// ) ] }, the functions exp ln log10 sin cos tan abs arcsin arccos arctan erf erfc sqrt, the
// constant pi and eight named variables (V1..V8, named a b c d e f g x by default). Letters
// are read without case, blanks are ignored. Precedence: brackets and functions (innermost
// first), then ^, /, *, -, + in that order, each operator grouping from the left
// (2^3^2 = 64); a "-" straight after an operator is the sign of the right operand (2*-3).
//
// Slots: 1..8 the variables, 10.. the literal numbers in order, then one slot per operation.
// A slot number stands in the working text as two digits, so a text holds at most 89
// literals and operations together; a longer one is refused as improper (ESyntaxError)
// before anything is written past the slot table. Operands side by side without an operator
// ("2(3)", "2x") or a bracket that does not reduce to one value are improper as well.
//
// Compiling raises EMissMatchingBracket (bracket counts differ), ESyntaxError (improper
// text) or EConvertError (a number such as "1.2.3"); evaluating raises EZeroDivide,
// EInvalidOp (logarithm, root or arc function out of domain) or EOverflow (a result beyond
// the double range). The messages are Japanese with Language 1 (the default here: the
// program is Japanese), English otherwise.

#include "platform/rtl/SysUtils.h"

#include <QString>

#include <array>
#include <cstdint>

VESMAR_DECLARE_EXCEPTION(EMissMatchingBracket, Exception)
VESMAR_DECLARE_EXCEPTION(ESyntaxError, Exception)
VESMAR_DECLARE_EXCEPTION(EMathError, Exception)
VESMAR_DECLARE_EXCEPTION(EZeroDivide, EMathError)
VESMAR_DECLARE_EXCEPTION(EInvalidOp, EMathError)
VESMAR_DECLARE_EXCEPTION(EOverflow, EMathError)

class TMathsParser : public TObject {
 public:
  static constexpr int VariableCount = 8;
  static constexpr int SlotCount = 99;       // slots 1..99
  static constexpr int FirstLiteralSlot = 10;
  static constexpr int MaxOperations = 99;

  TMathsParser();

  // Variables 1..8 (index outside raises EListError).
  double GetV(int index) const;
  void SetV(int index, double value);
  QString GetVName(int index) const;
  void SetVName(int index, const QString& name);

  // Compiles the text (see the header comment for what it raises).
  void SetExpression(const QString& text);
  const QString& GetExpression() const { return FExpression; }
  // Evaluates the last compiled text; ESyntaxError when nothing is compiled.
  double GetValue() const;

  bool Compiled() const { return FCompiled; }
  const QString& LastErrorMessage() const { return FLastError; }
  int OperationCount() const { return FOperationCount; }

  int8_t Language = 1;

 private:
  struct TOperation {
    uint8_t Code = 0;
    uint8_t Left = 0;
    uint8_t Right = 0;
    int8_t Sign = 1;
  };

  [[noreturn]] void RaiseSyntax();
  [[noreturn]] void RaiseBracket();
  int NewResultSlot();
  void AppendOperation(uint8_t code, int left, int right, int sign);
  // The five operator passes over a bracket's content.
  QString ReduceOperators(QString content);
  int ReadSlot(const QString& text, int at);

  QString FExpression;
  std::array<double, VariableCount> FV{};
  std::array<QString, VariableCount> FVName;
  std::array<double, SlotCount + 1> FSlots{};
  std::array<TOperation, MaxOperations> FOperations{};
  int FOperationCount = 0;
  int FBase = FirstLiteralSlot;
  int FResultSlot = 0;
  bool FCompiled = false;
  QString FLastError;
};

// What the salary engine calls to evaluate a formula text.
class TCalculaterComponent : public TObject {
 public:
  virtual double Calculate(const QString& text) = 0;
};

class TCalculater_MathsParser : public TCalculaterComponent {
 public:
  // The parser's Expression set to the text, then its Value; 0 for any error, reported nowhere.
  double Calculate(const QString& text) override;
  TMathsParser* Parser() { return &FParser; }

 private:
  TMathsParser FParser;
};
