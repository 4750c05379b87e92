#pragma once
// How a salary formula is held: a list of tokens (TQaCalcSymbol) that the formula editor
// builds one at a time (TQaExpression), range nodes (a formula valid for a band of one score
// value, TQaRangeNode) and the range selector that picks one of them by that value
// (TQaSimpleRangeSelector). Evaluating is not done here: the salary engine turns the
// current formula into text (GetCalcString) and hands it to the calculator (MathsParser.h).
//
// Ownership: a symbol belongs to its list, a list to its expression, an expression to its
// range node, a range node to its list or selector. Copies (Assign, CopyFrom) never share
// a node with their source, so a copy outlives the object it was made from.
//
// Range bounds: option 0 strict, 1 inclusive, 2 open. The setters keep them consistent:
// a bound set on an open side makes the lower side inclusive and the upper side strict;
// opening a side sets its bound to 0.

#include "platform/rtl/StringList.h"
#include "platform/rtl/SysUtils.h"

#include <QList>
#include <QString>

#include <cstdint>
#include <memory>

VESMAR_DECLARE_EXCEPTION(EAbstractError, Exception)  // an abstract operation was called

enum TQaCalcSymbolKind : uint8_t { csNumber = 0, csOperator = 1, csVariable = 2, csResult = 3, csFunction = 4 };

// 0 "数値", 1 "演算子", 2 "変数", 3 "計算結果", 4 "関数"; empty for other kinds.
QString GetSymbolKindName(int kind);

// The six operators with what the user sees of them: "/=÷", "*=×", "-=－", "+=＋",
// "(=（", ")=）", in this order.
const TStringList& OperatorDisplayMap();
// The captions of the score catalogue, offered as variable names by the formula editor.
TStringList& SalaryVariableNames();

class TQaCalcSymbol : public TObject {
 public:
  TQaCalcSymbol() = default;
  // The kind guessed from the text: an operator of OperatorDisplayMap, else a number when it
  // reads as a 32-bit integer (other than 2147483647, the mark of a failed read), else a
  // variable. A text with a decimal point is therefore a variable.
  static std::unique_ptr<TQaCalcSymbol> CreateFromText(const QString& text);
  // Cleared, the text set while the kind is still 0 (so a number text gives Value), then
  // the kind stored.
  static std::unique_ptr<TQaCalcSymbol> Create(const QString& text, uint8_t kind);

  void Clear();
  // The text; for a number token Value becomes the text read as a number (0 when it is none).
  void SetText(const QString& text);
  const QString& Text() const { return FText; }
  void Assign(const TQaCalcSymbol* source);
  // The operator's display form, else the text in full width.
  QString GetDisplayText() const;

  double Value = 0;
  uint8_t Kind = csNumber;
  double AuxValue = 0;  // stored and copied, read by no calculation

 private:
  QString FText;
};

class TQaCalcSymbolList : public TObject {
 public:
  explicit TQaCalcSymbolList(bool ownsObjects = true) : FOwnsObjects(ownsObjects) {}
  ~TQaCalcSymbolList() override { Clear(); }
  TQaCalcSymbolList(const TQaCalcSymbolList&) = delete;
  TQaCalcSymbolList& operator=(const TQaCalcSymbolList&) = delete;

  int Count() const { return static_cast<int>(FItems.size()); }
  TQaCalcSymbol* GetItem(int index) const;
  // Appends the symbol (an owning list takes it over).
  int Add(TQaCalcSymbol* symbol);
  int Add(std::unique_ptr<TQaCalcSymbol> symbol) { return Add(symbol.release()); }
  // Puts the symbol before the one at index (at the end for index Count()).
  void Insert(int index, TQaCalcSymbol* symbol);
  int IndexOf(const TQaCalcSymbol* symbol) const { return static_cast<int>(FItems.indexOf(symbol)); }
  void Exchange(int a, int b);
  void Delete(int index);
  void Clear();
  // Cleared, then copies of the source's symbols (owning list) or the symbols themselves.
  void Assign(const TQaCalcSymbolList* source);

 private:
  QList<TQaCalcSymbol*> FItems;
  bool FOwnsObjects = true;
};

class TQaExpression : public TObject {
 public:
  TQaExpression();
  ~TQaExpression() override;
  TQaExpression(const TQaExpression&) = delete;
  TQaExpression& operator=(const TQaExpression&) = delete;

  TQaCalcSymbolList* Symbols() const { return FSymbols.get(); }
  // The symbols' display texts joined (技術売上×０．１).
  QString GetDisplayText() const;
  // The symbols' texts joined; "0" when that is empty.
  QString GetCalcString() const;
  void Assign(const TQaExpression* source);

 private:
  std::unique_ptr<TQaCalcSymbolList> FSymbols;
};

// Whether the tokens make a formula the calculator can work out: empty when they do; else
// what is wrong, naming the token by its place (from 1) and display text, with `at` the index
// of that token (the token count when the formula stops too early). Names are read as the
// numbers they stand for; what the token order allows is then compiled as the calculator
// compiles it (so a formula too long for it is refused here too).
QString CheckFormula(const TQaExpression* expression, int* at = nullptr);

enum TQaBoundOption : uint8_t { boStrict = 0, boInclusive = 1, boOpen = 2 };

class TQaRangeNode : public TObject {
 public:
  // Min = Max = 0, lower bound inclusive, upper bound open.
  TQaRangeNode();
  ~TQaRangeNode() override;
  TQaRangeNode(const TQaRangeNode&) = delete;
  TQaRangeNode& operator=(const TQaRangeNode&) = delete;

  TQaExpression* Expression() const { return FExpression.get(); }
  double Min() const { return FMin; }
  double Max() const { return FMax; }
  uint8_t MinOption() const { return FMinOption; }
  uint8_t MaxOption() const { return FMaxOption; }
  // An open lower side becomes inclusive.
  void SetMin(double value);
  // An open upper side becomes strict.
  void SetMax(double value);
  // Opening a side sets its bound to 0.
  void SetMinOption(uint8_t option);
  void SetMaxOption(uint8_t option);

  bool Contains(double x) const;
  // ">=100000,<200000"
  QString GetAsString() const;
  // "100000 <= x < 200000", "100000 <= x ", " x < 200000"
  QString GetCaption() const;
  void Assign(const TQaRangeNode* source);

 private:
  std::unique_ptr<TQaExpression> FExpression;
  double FMin = 0;
  double FMax = 0;
  uint8_t FMinOption = boInclusive;
  uint8_t FMaxOption = boOpen;
};

// An owning list of range nodes; while AutoSort is on it keeps itself sorted by the lower
// bound (bounds within 0.5 of each other count as equal) after every insertion or removal.
class TQaRangeNodeList : public TObject {
 public:
  TQaRangeNodeList() = default;
  ~TQaRangeNodeList() override { Clear(); }
  TQaRangeNodeList(const TQaRangeNodeList&) = delete;
  TQaRangeNodeList& operator=(const TQaRangeNodeList&) = delete;

  int Count() const { return static_cast<int>(FItems.size()); }
  TQaRangeNode* GetItem(int index) const;
  int IndexOf(const TQaRangeNode* node) const { return static_cast<int>(FItems.indexOf(node)); }
  // Takes the node over; gives its index after the sort.
  int Add(TQaRangeNode* node);
  void Delete(int index);
  void Clear();
  void Sort();

  bool AutoSort = true;

 private:
  QList<TQaRangeNode*> FItems;
};

class TQaRangeSelector : public TObject {
 public:
  TQaRangeSelector();
  ~TQaRangeSelector() override;
  TQaRangeSelector(const TQaRangeSelector&) = delete;
  TQaRangeSelector& operator=(const TQaRangeSelector&) = delete;

  // A new selector of this object's own class.
  virtual TQaRangeSelector* NewInstance() const;
  // "値により分岐"
  virtual QString GetCaption() const;
  // Abstract here: raises EAbstractError.
  virtual void Select();
  void DoSelect() { Select(); }
  // The default range copied; the selection points at the copy's own node that corresponds
  // to the source's selected one (its default range when there is none).
  virtual void CopyFrom(const TQaRangeSelector* source);

  TQaRangeNode* DefaultRange() const { return FDefaultRange.get(); }
  virtual TQaRangeNode* SelectedRange() const { return FSelectedRange; }

 protected:
  // The own node copied from the source's node by the last CopyFrom; null when none.
  virtual TQaRangeNode* CopiedRange(const TQaRangeNode* sourceNode) const { return nullptr; }
  std::unique_ptr<TQaRangeNode> FDefaultRange;
  TQaRangeNode* FSelectedRange = nullptr;
};

class TQaSimpleRangeSelector : public TQaRangeSelector {
 public:
  TQaSimpleRangeSelector();
  ~TQaSimpleRangeSelector() override;

  TQaRangeSelector* NewInstance() const override;
  // "「ParamName」について場合わけ", or the base caption without a name.
  QString GetCaption() const override;
  // The first range in list order that contains Parameter, else the default range.
  void Select() override;
  // From a simple selector: its ranges copied in its order, Parameter and ParamName; then
  // the base part.
  void CopyFrom(const TQaRangeSelector* source) override;

  TQaRangeNodeList* Ranges() const { return FRanges.get(); }
  // The selected range; the default range when the selected one has left the list.
  TQaRangeNode* SelectedRange() const override;
  // Empties the ranges; the selection falls back to the default range.
  void ClearRanges();
  double Parameter() const { return FParameter; }
  // Parameter set, then Select.
  void SetParameter(double value);

  QString ParamName;

 protected:
  TQaRangeNode* CopiedRange(const TQaRangeNode* sourceNode) const override;

 private:
  std::unique_ptr<TQaRangeNodeList> FRanges;
  double FParameter = 0;
  QList<QPair<const TQaRangeNode*, TQaRangeNode*>> FCopyMap;
};
