#pragma once
// The salon layer of the salary model: the print options of the salary settings
// (TVesmarSalaryConfig), the staff member with salary settings (TSalaryStaff), one month's
// salary calculation (TVesmarSalaryProject, its score month and period), one staff member's
// slips of several months (TVesmarSalaryLedger), the catalogue of score items that formulas
// can use, the shared salary objects, and the fill of a slip into a string grid.
//
// Score period: the salary month moved by [Salary] ScoreMonthDec (default -1: the month
// before); with a closing day D ([Salary] EndOfScoreTerm above 0) it runs from day D + 1 of
// the score month to day D of the next month. A closing day whose next day the score month
// does not have keeps the calendar month and gives false.
//
// The catalogue: 84 items every salon has, the nine allowance items of the chain add-on
// ("基本給" ... "マネージャ手当") only with [Salary] ForNelva (elsewhere they would stand in
// for slip rows of the same caption, as score names go into a formula before row
// captions), then five items per visit type.

#include "salary/model/QaSalaryClasses.h"
#include "salary/model/QaSalaryConfig.h"

#include "core/model/ShopClasses.h"

#include <QByteArray>
#include <QHash>

class TStringGrid;

class TVesmarSalaryConfig : public TQaSalaryConfig {
 public:
  using TQaSalaryConfig::TQaSalaryConfig;
  std::unique_ptr<TQaSalaryConfig> NewInstance() const override;
  void LoadFromIni(const TCustomIniFile& ini) override;
  void SaveToIni(TCustomIniFile& ini) const override;
  void Assign(const TObject* source) override;

  bool PrintMemo = true;
  int PrintCountPerPage = 2;
  uint8_t PrintDirection = 1;
  bool PrintDetail = false;
  bool PrintShop = true;
  bool PrintRank = false;
  bool PrintSalarySystem = false;
};

class TSalaryStaff : public TStaff {
  VESMAR_NUMBERED_CLASS(TSalaryStaff)
 public:
  // A new salary staff member with the fields of the staff member.
  static std::unique_ptr<TSalaryStaff> CreateFrom(const TStaff* staff);
  void Create() override;
  void Assign(const TNumberedObject* source) override;

  bool SalaryEnabled = true;
  TQaSalarySlip* Template = nullptr;  // a template of SalaryTemplates, not owned
  Currency BaseSalary;
};

class TSalaryStaffList : public TTypedNumberedList<TSalaryStaff> {
 public:
  using TTypedNumberedList::TTypedNumberedList;
};

// By the shop's ID (9999 without a shop), then by staff ID.
void SortSalaryStaffs(TSalaryStaffList* list, bool descending);

class TVesmarSalaryProject : public TQaSalaryProject {
 public:
  // This month, the tax type of the settings and today's legal rate.
  TVesmarSalaryProject();
  ~TVesmarSalaryProject() override;

  QString GetCaption() const override;  // "2014年4月 の給与計算"
  int GetProjectID() const { return Year * 100 + Month; }
  QString GetMonthText() const;       // "2014年4月"
  QString GetScoreMonthText() const;
  // The score month from [Salary] ScoreMonthDec, then CalcScoreTerm.
  bool SetScoreTerm();
  // The score period of ScoreYear/ScoreMonth; false when the closing day cannot be used.
  bool CalcScoreTerm();
  TQaScore* FindStaffScore(const TStaff* staff) const;
  // The staff member's slip, its caption set to "2014年4月度給与明細書".
  TQaSalarySlip* FindStaffSlip(const TStaff* staff) const;
  // A new slip of the member made from the salary system (no rows without one): ID and
  // employee code the staff ID, the caption "2014年4月度給与明細書 name (shop)", the
  // hand-entered amounts of the member's slip in `previous` (when given), the member's base
  // salary in the hand-entered rows "基本給" (when it is above 0), a copy of the member's score
  // of this month, recalculated.
  std::unique_ptr<TQaSalarySlip> NewStaffSlip(const TSalaryStaff* member, const TQaSalarySlip* templ,
                                              const TVesmarSalaryProject* previous) const;
  TSalaryStaffList* Staffs() const { return FStaffs.get(); }

  int Year = 0;
  int Month = 0;
  int ScoreYear = 0;
  int ScoreMonth = 0;
  TDateTime ScoreStartDate = 0;
  TDateTime ScoreEndDate = 0;
  bool ScoreFixed = false;
  TDateTime LastUpdate = 0;
  double TaxRate = 0;
  uint8_t TaxType = 0;
  double InputTaxRate = 0;
  uint8_t InputTaxType = 0;
  // What each staff member's stored slip was when this project read or stored it (a digest of
  // the stored text, by staff ID); no entry: the project saw no stored slip of that member.
  // A save or deletion compares it with the stored row, so a slip that another PC changed
  // meanwhile is not overwritten.
  QHash<int, QByteArray> SlipStamps;

 private:
  std::unique_ptr<TSalaryStaffList> FStaffs;
};

class TVesmarSalaryLedger : public TQaSalaryProject {
 public:
  // The slip of that month (ID "201404"); a new empty one appended when asked.
  TQaSalarySlip* FindMonthSlip(int year, int month, bool create);

  TStaff* Staff = nullptr;
  TDateTime StartDate = 0;
  TDateTime EndDate = 0;
};

// The shared salary objects, made by InitializeSalaryGlobals (again after a finalize) and
// freed by FinalizeSalaryGlobals; SalaryConfig works on the main INI file of the settings.
extern TQaScoreItemList* SalaryScoreItems;
extern TQaSalarySlipList* SalaryTemplates;
extern TQaSalaryRowList* SalaryTemplateRows;
extern TSalaryStaffList* SalaryStaffs;
extern TVesmarSalaryConfig* SalaryConfig;
void InitializeSalaryGlobals();
void FinalizeSalaryGlobals();

// The catalogue into SalaryScoreItems (made first when missing).
void BuildSalaryScoreItems();
// SalaryVariableNames := the catalogue's captions in order.
void FillVariableNames();
// The slips' captions with the slips as objects; without all only those of Status 0.
void FillSlipStrings(const TQaSalarySlipList* slips, TStringList* strings, bool all);

// The pay totals of a slip as the slip list and the slip editor show them. Gross: the rows
// named "総支給額", or the payment amount rows when the slip has none. Deductions: the rows
// named "控除計", or the deduction amount rows when it has none. Net: always gross less
// deductions. SlipNet is what the slip's own rows named "差引支給額" give (HasNetRow).
struct TSalarySlipTotals {
  Currency Gross, Deductions, Net, SlipNet;
  bool HasGrossRow = false, HasDeductionRow = false, HasNetRow = false;
  // False when the slip's own 差引支給額 is not gross less deductions.
  bool NetAgrees() const { return !HasNetRow || SlipNet == Net; }
};
TSalarySlipTotals SalarySlipTotals(const TQaSalarySlip* slip);
// The one-line account of the totals: "総支給額 352,412円 − 控除計 0円 ＝ 差引支給額 352,412円",
// and where the slip's own 差引支給額 differs, what it says and where the system is mended.
QString SalarySlipTotalsText(const TSalarySlipTotals& totals);
// The line shown where a staff member has no salary system, naming where it is set.
QString SalaryNoSystemText();

namespace SalaryGrid {
// The slip's rows into the grid (header "項目", "摘要", "金額", "備考"; the slip row as the
// object of column 0): the template view with design, else the slip view with its amounts.
// A grid with a parent gets row heights and the widths of the two text columns that fit
// the texts.
void FillSlipGrid(TQaSalarySlip* slip, TStringGrid* grid, bool design, bool detailed);
}  // namespace SalaryGrid
