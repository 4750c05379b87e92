#pragma once
// The salary pages' data folder: the salary data module's folder (two shops, staff 1 and 2 in
// shop 1, 3 and 4 in shop 2, retired 9) on 2024-05-15, one salary system "技術者給与" (基本給,
// 手当, 支給合計) given to staff 1 to 3, and the scripted dialog service. Helpers store a
// slip of a month as the project page stores it.

#include "salary/storage/SalaryDataFolder.h"

#include "platform/rtl/DateUtils.h"
#include "ui/controls/VesmarDialogs.h"

#include <memory>

namespace vesmar::test {

inline TQaSalaryRow* AddPagesRow(TQaSalarySlip* slip, const QString& caption, uint8_t type, Currency value = {}) {
  auto* row = new TQaSalaryRow;
  row->Caption = caption;
  row->RowType = type;
  row->ValueType = svManual;
  row->Value = value;
  slip->Rows()->Add(row);
  return row;
}

struct TPagesDialogs : TScriptedDialogs {
  TPagesDialogs() {
    OnUnscripted = [](const QString& what) { ADD_FAILURE() << "unscripted dialog: " << what.toStdString(); };
  }
};

class TSalaryPagesFolder : public TSalaryDataFolder {
 public:
  explicit TSalaryPagesFolder(const QString& salaryIni = QString()) : TSalaryDataFolder(salaryIni) {
    Module();
    Template = new TQaSalarySlip;
    Template->Caption = QStringLiteral("技術者給与");
    AddPagesRow(Template, QStringLiteral("基本給"), srAmount);
    AddPagesRow(Template, QStringLiteral("手当"), srAmount);
    TQaSalaryRow* total = AddPagesRow(Template, QStringLiteral("支給合計"), srTotal);
    total->TotalValueType = 0;
    total->TotalRows = QStringList({QStringLiteral("1"), QStringLiteral("2")});
    for (int i = 0; i < Template->Rows()->Count(); ++i) Template->Rows()->GetItem(i)->RowID = i + 1;
    EXPECT_TRUE(Module()->SaveTemplate(Template));
    SalaryTemplates->Add(Template);
    Module()->LoadStaffDefs(SalaryStaffs);
    for (int id : {1, 2, 3}) {
      auto* member = ActiveSalaryStaff(id);
      member->Template = Template;
      EXPECT_TRUE(Module()->SaveStaffDef(member));
    }
    Module()->LoadStaffDefs(SalaryStaffs);
  }

  // A stored slip of the month for the member, with 基本給 and 手当 typed.
  TQaSalarySlip* StoreSlip(TVesmarSalaryProject& project, int staffID, Currency base, Currency extra = {}) {
    auto* slip = new TQaSalarySlip;
    slip->ApplyTemplate(Template);
    slip->ID = QString::number(staffID);
    slip->Caption = project.GetMonthText() + QStringLiteral("度給与明細書");
    slip->EmployeeName = Staff(staffID)->GetFullName();
    slip->Rows()->GetItem(0)->Value = base;
    slip->Rows()->GetItem(1)->Value = extra;
    slip->Recalculate();
    EXPECT_TRUE(Module()->SaveProject(&project));
    EXPECT_TRUE(Module()->SaveSlip(&project, slip));
    project.Slips()->Add(slip);
    return slip;
  }
  // A project of the month with its staff as the project page loads them.
  std::unique_ptr<TVesmarSalaryProject> Project(int year, int month) {
    auto project = std::make_unique<TVesmarSalaryProject>();
    project->Year = year;
    project->Month = month;
    project->SetScoreTerm();
    Module()->LoadProject(project.get());
    return project;
  }
  // The stored slip of the member in the month; empty when none.
  QString StoredSlipXml(int projectID, int staffID) const {
    return Value(QStringLiteral("SELECT Data FROM Salary_Slip WHERE ProjectID = ? AND StaffID = ?"), {projectID, staffID})
        .toString();
  }

  FixedClock Clock{EncodeDate(2024, 5, 15) + 0.5};
  TQaSalarySlip* Template = nullptr;  // in SalaryTemplates
  TPagesDialogs Dialogs;
};

}  // namespace vesmar::test
