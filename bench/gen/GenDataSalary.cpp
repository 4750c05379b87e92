#include "bench/gen/GenDataSalary.h"

#include "salary/storage/VesmarSalaryDm.h"

#include <stdexcept>

namespace {

[[noreturn]] void GenDataSalaryFail(const QString& text) { throw std::runtime_error(text.toStdString()); }

TQaSalaryRow* GenDataSalaryRow(TQaSalarySlip* system, const QString& caption, uint8_t type, uint8_t calcType = scPayment) {
  auto* row = new TQaSalaryRow;
  row->Caption = caption;
  row->RowType = type;
  row->CalcType = calcType;
  system->Rows()->Add(row);
  return row;
}

TQaSalaryRow* GenDataSalaryFormula(TQaSalarySlip* system, const QString& caption, const QStringList& tokens,
                                   uint8_t calcType) {
  TQaSalaryRow* row = GenDataSalaryRow(system, caption, srAmount, calcType);
  row->ValueType = svAuto;
  for (const QString& token : tokens) row->Expression()->Expression()->Symbols()->Add(TQaCalcSymbol::CreateFromText(token));
  return row;
}

// The system of every generated staff member.
std::unique_ptr<TQaSalarySlip> GenDataSalarySystem() {
  auto system = std::make_unique<TQaSalarySlip>();
  system->Caption = QStringLiteral("スタイリスト給与");
  system->Memo = QStringLiteral("基本給と技術売上の10%の歩合。所得税は総支給額の5%。");
  GenDataSalaryRow(system.get(), QStringLiteral("支給"), srHeading);
  GenDataSalaryRow(system.get(), QStringLiteral("基本給"), srAmount);
  GenDataSalaryFormula(system.get(), QStringLiteral("技術歩合"), {QStringLiteral("技術売上"), QStringLiteral("*"), QStringLiteral("0.1")},
                       scPayment);
  TQaSalaryRow* gross = GenDataSalaryRow(system.get(), QStringLiteral("総支給額"), srTotal);
  GenDataSalaryRow(system.get(), QStringLiteral("控除"), srHeading);
  GenDataSalaryFormula(system.get(), QStringLiteral("所得税"), {QStringLiteral("総支給額"), QStringLiteral("*"), QStringLiteral("0.05")},
                       scDeduction);
  TQaSalaryRow* deductions = GenDataSalaryRow(system.get(), QStringLiteral("控除計"), srTotal, scDeduction);
  deductions->AddOtherTotal = false;  // the deductions alone, not 総支給額 above them
  TQaSalaryRow* net = GenDataSalaryRow(system.get(), QStringLiteral("差引支給額"), srTotal);
  net->TotalValueType = 0;
  net->TotalRows = QStringList{QString::number(gross->RowID), QString::number(deductions->RowID)};
  return system;
}

// By rank (店長, トップスタイリスト, スタイリスト, アシスタント): the generator's rank IDs 1 to 4.
Currency GenDataBaseSalary(const TStaff* member) {
  const int rank = member->Rank ? member->Rank->ID() : 0;
  return Currency(rank == 1 ? 300000 : rank == 2 ? 260000 : rank == 3 ? 230000 : 190000);
}

}  // namespace

void GenDataWriteSalary(TDateTime today) {
  // The data module makes the shared salary objects (when the program has not), which stay
  // for the run as the program keeps them.
  TDModuleSalary* dm = GetDModuleSalary();
  TQaSalarySlip* system = GenDataSalarySystem().release();
  if (!dm->SaveTemplate(system)) {
    delete system;
    GenDataSalaryFail(QStringLiteral("給与システムを保存できません。"));
  }
  SalaryTemplates->Add(system);
  for (TNumberedObject* object : *SalaryStaffs) {
    auto* member = static_cast<TSalaryStaff*>(object);
    member->Template = system;
    member->BaseSalary = GenDataBaseSalary(member);
    if (!dm->SaveStaffDef(member)) GenDataSalaryFail(QStringLiteral("給与の割り当てを保存できません。"));
  }

  // Last month's salary, as the project page makes it: the month's row, its scores, each
  // member's slip from his system.
  TVesmarSalaryProject project;
  const TDateTime lastMonth = IncMonth(StartOfTheMonth(today), -1);
  project.Year = YearOf(lastMonth);
  project.Month = MonthOf(lastMonth);
  project.SetScoreTerm();
  if (dm->LoadProject(&project) == 1 && !dm->SaveProject(&project))
    GenDataSalaryFail(QStringLiteral("給与計算の月を保存できません。"));
  dm->CollectStaffScores(&project, true);
  if (!dm->SaveScores(&project)) GenDataSalaryFail(QStringLiteral("成績表を保存できません。"));
  for (int i = 0; i < project.Staffs()->Count(); ++i) {
    const TSalaryStaff* member = project.Staffs()->GetItem(i);
    if (!member->SalaryEnabled || !member->Template) continue;
    const std::unique_ptr<TQaSalarySlip> slip = project.NewStaffSlip(member, member->Template, nullptr);
    if (!dm->SaveSlip(&project, slip.get())) GenDataSalaryFail(QStringLiteral("給与明細を保存できません。"));
  }
}
