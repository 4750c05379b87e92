#pragma once
// Salary slips: rows (blank, heading, amount, total), the row list, the slip (also the form
// of a salary-system template), the slip list and the project base, with the engine that
// fills the automatic rows.
//
// The engine turns a row's formula into plain arithmetic text (score names, then row
// captions replaced by numbers) and hands it to SalaryCalculator; a text that cannot be
// evaluated gives 0. Score names go in longest first, so 技術売上 is not replaced inside
// 前担当技術売上. Row captions go in longest first as well (among captions of equal length
// in row order), so rows 手当 and 店長手当 do not turn a formula naming 店長手当 into
// "店長" followed by a number; a caption that two rows share takes the later row's value.
//
// Money: Value is yen x 10000 in 64 bits (Currency); a row's caption stands in a formula for
// its value in whole yen. A recalculation is one pass in row order: a formula naming a row
// further down sees that row's value from before the pass.

#include "salary/model/MathsParser.h"
#include "salary/model/QaSalaryCalculations.h"
#include "scores/model/QaScoreClasses.h"

#include "platform/rtl/Currency.h"
#include "platform/rtl/DateUtils.h"

#include <QStringList>

#include <functional>
#include <memory>

class TQaSalarySlip;

// The calculator of every salary formula (made with the salary globals); with none the
// automatic rows are left as they are.
extern TCalculaterComponent* SalaryCalculator;

// A new object of a registered class ("TQaExpression", "TQaRangeSelector",
// "TQaSimpleRangeSelector", "TQaSalaryExpression", "TQaSalaryRow", "TQaSalarySlip"); null
// for a name that is not registered. The caller owns it.
TObject* CreateQaObject(const QString& className);
void RegisterQaClass(const QString& className, std::function<TObject*()> factory);

class TQaSalaryExpression : public TObject {
 public:
  // No selector, both bounds 0 and open.
  TQaSalaryExpression();
  ~TQaSalaryExpression() override;
  TQaSalaryExpression(const TQaSalaryExpression&) = delete;
  TQaSalaryExpression& operator=(const TQaSalaryExpression&) = delete;

  TQaExpression* Expression() const { return FExpression.get(); }
  TQaRangeSelector* Selector() const { return FSelector.get(); }
  // Installs a copy of the selector (of its own class); the caller keeps the one it passed.
  // Null removes the selector.
  void SetSelector(const TQaRangeSelector* selector);
  // The selected range's formula with a selector, else Expression.
  TQaExpression* GetCurrentExpression() const;
  // The selector's caption, or the formula's display text with "(下限有)", "(上限有)" or
  // "(下限上限有)" when a bound is set.
  QString GetCaption() const;
  // With a selector, lines ended CR LF: its caption, each range "caption : formula" and
  // "x=" + the parameter (",0"); else GetCaption.
  QString GetDetailText() const;
  void Assign(const TQaSalaryExpression* source);

  QString Memo;
  double Threshold = 0;
  uint8_t ThresholdOption = boOpen;
  double Limit = 0;
  uint8_t LimitOption = boOpen;

 private:
  std::unique_ptr<TQaExpression> FExpression;
  std::unique_ptr<TQaRangeSelector> FSelector;
};

enum TQaSalaryRowType : uint8_t { srBlank = 0, srHeading = 1, srAmount = 2, srTotal = 3 };
enum TQaSalaryValueType : uint8_t { svManual = 0, svAuto = 1 };
enum TQaSalaryCalcType : uint8_t { scPayment = 0, scDeduction = 1, scIgnored = 2 };

// 0 "空白行", 1 "見出し", 2 "金額行", 3 "合計行".
QString GetSalaryRowTypeName(int type);
// 0 "手入力", 1 "自動".
QString GetSalaryValueTypeName(int type);
// 0 "支給", 1 "控除", 2 "無視".
QString GetSalaryCalcTypeName(int type);

class TQaSalaryRow : public TObject {
 public:
  using TRowEvent = std::function<void(TQaSalaryRow* sender)>;

  TQaSalaryRow();
  ~TQaSalaryRow() override;
  TQaSalaryRow(const TQaSalaryRow&) = delete;
  TQaSalaryRow& operator=(const TQaSalaryRow&) = delete;

  TQaSalaryExpression* Expression() const { return FExpression.get(); }
  TQaSalarySlip* Owner() const { return FOwner; }
  void SetOwner(TQaSalarySlip* owner) { FOwner = owner; }
  Currency GetValue() const { return Value; }
  void SetValue(Currency value) { Value = value; }

  // Every field but Owner, Calculated, CalcText, UsesRowValues and OnChange.
  void Assign(const TQaSalaryRow* source);
  // Recalculates an automatic amount row or a total row; OnChange when the value changed.
  void Calculate();
  bool CalculateAmount();
  bool CalculateTotal();
  // Whether the formula text changes when row captions are put in (no calculation).
  bool CheckCalcText();
  // The description (also stored into Explanation).
  QString GetDescription(bool detailed);
  QString GetHint(bool detailed);
  // The variable names of an automatic amount row: the selector's ParamName, or every
  // variable symbol of the current formula in order.
  void GetVariables(QStringList& list) const;

  int32_t RowID = 0;
  uint8_t RowType = srAmount;
  QString Memo;
  QString Caption;
  QString Explanation;
  Currency Value;
  bool Visible = true;
  uint8_t ValueType = svManual;
  uint8_t CalcType = scPayment;
  uint8_t TotalValueType = 1;
  bool AddOtherTotal = true;
  QStringList TotalRows;
  bool AutoMemo = true;
  bool Calculated = false;
  QString CalcText;
  bool UsesRowValues = false;
  TRowEvent OnChange;

 private:
  // Steps of the substitution; rowsChanged tells whether row captions changed the text.
  QString SubstitutedText(bool& rowsChanged);

  std::unique_ptr<TQaSalaryExpression> FExpression;
  TQaSalarySlip* FOwner = nullptr;
};

class TQaSalaryRowList : public TObject {
 public:
  explicit TQaSalaryRowList(TQaSalarySlip* owner = nullptr) : FOwner(owner) {}
  ~TQaSalaryRowList() override { Clear(); }
  TQaSalaryRowList(const TQaSalaryRowList&) = delete;
  TQaSalaryRowList& operator=(const TQaSalaryRowList&) = delete;

  TQaSalarySlip* Owner() const { return FOwner; }
  int Count() const { return static_cast<int>(FItems.size()); }
  TQaSalaryRow* GetItem(int index) const;
  int IndexOf(const TQaSalaryRow* row) const { return static_cast<int>(FItems.indexOf(row)); }
  // Takes the row over, gives it the list's owner and, for a RowID of 0 or below, the
  // smallest ID at least the new count that no row of the list has.
  int Add(TQaSalaryRow* row);
  int Add(std::unique_ptr<TQaSalaryRow> row) { return Add(row.release()); }
  void Insert(int index, TQaSalaryRow* row);
  void Delete(int index);
  // Takes the row out without freeing it; the caller owns it.
  TQaSalaryRow* Extract(int index);
  void Move(int from, int to);
  void Clear();
  TQaSalaryRow* FindByRowID(int id) const;
  // ASCII letters compared without case.
  TQaSalaryRow* FindByCaption(const QString& caption) const;

 private:
  void Adopt(TQaSalaryRow* row);
  QList<TQaSalaryRow*> FItems;
  TQaSalarySlip* FOwner = nullptr;
};

class TQaSalarySlip : public TObject {
 public:
  TQaSalarySlip();
  ~TQaSalarySlip() override;
  TQaSalarySlip(const TQaSalarySlip&) = delete;
  TQaSalarySlip& operator=(const TQaSalarySlip&) = delete;

  TQaSalaryRowList* Rows() const { return FRows.get(); }
  TQaScore* Score() const { return FScore.get(); }
  // Calculate on every row in order, once.
  void Recalculate();
  void Assign(const TQaSalarySlip* source);
  // Copies of the rows, RowIDs kept.
  void CopyRows(const TQaSalaryRowList* source);
  // The template's rows with value 0, its ID and caption; nothing without a template.
  void ApplyTemplate(const TQaSalarySlip* templ);
  // Hand-entered amounts taken from the source's rows of the same caption.
  void CopyManualValues(const TQaSalarySlip* source);
  // A loop among the rows: a row whose value comes back to itself through the rows it reads
  // (the row captions its formulas name, with every range of a selector, and the rows a total
  // adds). Names that are score items (of the slip's score or of `scoreNames`) are read as
  // scores, as the calculation reads them. Empty without a loop; else the captions along it,
  // the first again at the end (歩合, 総支給額, 歩合). Such rows change at every recalculation.
  QStringList FindRowCycle(const TQaScoreItemList* scoreNames = nullptr) const;

  QString ID;
  QString Caption;
  QString Memo;
  TDateTime CreateTime = 0;
  TDateTime ModifiedTime = 0;
  TDateTime PayDate = 0;
  QString EmployeeCode;
  QString EmployeeName;
  QString SectionName;
  QString TemplateID;
  QString TemplateName;
  uint8_t Status = 0;  // templates: 0 in use, 1 deleted

 private:
  std::unique_ptr<TQaSalaryRowList> FRows;
  std::unique_ptr<TQaScore> FScore;
};

// The staff's message for a loop of FindRowCycle: the rows named in order, and what to do.
QString SalaryRowCycleMessage(const QStringList& cycle);

class TQaSalarySlipList : public TObject {
 public:
  TQaSalarySlipList() = default;
  ~TQaSalarySlipList() override { Clear(); }
  TQaSalarySlipList(const TQaSalarySlipList&) = delete;
  TQaSalarySlipList& operator=(const TQaSalarySlipList&) = delete;

  int Count() const { return static_cast<int>(FItems.size()); }
  TQaSalarySlip* GetItem(int index) const;
  int IndexOf(const TQaSalarySlip* slip) const { return static_cast<int>(FItems.indexOf(slip)); }
  int Add(TQaSalarySlip* slip);
  int Add(std::unique_ptr<TQaSalarySlip> slip) { return Add(slip.release()); }
  void Delete(int index);
  void Clear();
  // ASCII letters compared without case.
  TQaSalarySlip* FindByID(const QString& id) const;

 private:
  QList<TQaSalarySlip*> FItems;
};

class TQaSalaryProject : public TObject {
 public:
  TQaSalaryProject();
  ~TQaSalaryProject() override;
  TQaSalaryProject(const TQaSalaryProject&) = delete;
  TQaSalaryProject& operator=(const TQaSalaryProject&) = delete;

  virtual QString GetCaption() const { return Caption; }
  TQaSalarySlipList* Slips() const { return FSlips.get(); }
  TQaScoreList* Scores() const { return FScores.get(); }

  QString Caption;
  QString Memo;

 private:
  std::unique_ptr<TQaSalarySlipList> FSlips;
  std::unique_ptr<TQaScoreList> FScores;
};
