// The slip editor's visit-type boxes, staff per menu and approach staff on a real folder.
#include "../settle/SettleMasters.h"

#include "core/model/ShopClasses.h"
#include "core/model/WorkClasses.h"
#include "slips/editor/FormSlip.h"
#include "slips/editor/SlipEditorLines.h"
#include "slips/editor/SlipEditorStaffs.h"
#include "ui/controls/VesmarDialogs.h"

namespace vesmar::test {
namespace {

// Drives the staff tabs of the slip editor through their handlers, without opening the window, and
// compares the controls, the grid text and the slip's own objects after a step. A test builds a
// fresh world, makes a slip from the masters, prepares it and then calls Bind, which gives the
// slip to the shared editor and returns its staff tabs. Since no real input happens, a test sets
// the box or cell first and then calls the handler that reads it.
struct SlipStaffsWorld {
  explicit SlipStaffsWorld(const QString& ini = QString()) : Folder(ini), Masters(Folder) {
    RegisterStaffByVisitType(Masters.Hanako);
  }
  // Runs before the members are destroyed, so the editors go while Folder and Masters still exist.
  // The staff registration lives outside this struct and would otherwise carry a pointer into
  // Masters over to the next test.
  ~SlipStaffsWorld() {
    FreeSlipEditors();
    ClearStaffRegistrations();
  }
  TSlipStaffTabs* Bind(TVesmarSlip* slip) {
    Editor = SlipEditor();
    Editor->SetSlip(slip);
    return Editor->Staffs();
  }
  TSlipStorageFolder Folder;
  SettleMasters Masters;
  TScriptedDialogs Dialogs;
  TSlipEditor* Editor = nullptr;
};

TEST(SlipStaffsVisitTypes, TickingSetsAnEmptyNextDateAndUntickingClearsIt) {
  SlipStaffsWorld w;
  auto slip = w.Masters.NewSlip(w.Folder, Date());
  TVesmarSlipVisitType* color = slip->VisitTypes()->GetItem(1);
  ASSERT_FALSE(color->GetEnabled());
  TSlipStaffTabs* tabs = w.Bind(slip.get());
  ASSERT_EQ(tabs->Boxes.size(), size_t(2));
  TSlipStaffTabs::TVisitTypeBox& box = tabs->Boxes[1];
  EXPECT_EQ(box.Box->objectName(), F("ChkGB_1"));
  EXPECT_TRUE(tabs->Boxes[0].Box->isChecked());
  EXPECT_FALSE(box.Box->isChecked());

  // Ticking fills the empty next date with the slip's own date, and unticking puts it back to 0.0.
  box.Box->setChecked(true);
  tabs->VisitTypeChanged(1, vrBox);
  EXPECT_TRUE(color->GetEnabled());
  EXPECT_EQ(color->NextDate, slip->Date);
  box.Box->setChecked(false);
  tabs->VisitTypeChanged(1, vrBox);
  EXPECT_FALSE(color->GetEnabled());
  EXPECT_EQ(color->NextDate, 0.0);

  // The claim box shows its detail button.
  box.Claim->setChecked(true);
  tabs->VisitTypeChanged(1, vrClaim);
  EXPECT_TRUE(color->IsClaim);
  EXPECT_FALSE(box.ClaimDetail->isHidden());
}

TEST(SlipStaffsMenuStaffs, SlotColumnsFollowMaxStaffCount) {
  struct Row {
    const char* Ini;
    int Columns;
  };
  // The column count is MaxStaffCount plus two leading columns: 2 gives 4 and 5 gives 7.
  const Row rows[] = {{"[StaffDistribution]\nEnabled=1\nMaxStaffCount=2\n", 4},
                      {"[StaffDistribution]\nEnabled=1\nMaxStaffCount=5\n", 7}};
  for (const Row& row : rows) {
    SlipStaffsWorld w(QString::fromLatin1(row.Ini));
    auto slip = w.Masters.NewSlip(w.Folder, Date());
    TSlipStaffTabs* tabs = w.Bind(slip.get());
    tabs->ShowMenuStaffs();
    EXPECT_EQ(tabs->GridTechStaff->ColCount(), row.Columns) << row.Ini;
    EXPECT_EQ(tabs->GridItemStaff->ColCount(), row.Columns) << row.Ini;
    // The last column's header carries the highest slot number: column 3 reads 2, column 6 reads
    // 5.
    EXPECT_EQ(tabs->GridTechStaff->Cells(row.Columns - 1, 0), U("担当者 %1").arg(row.Columns - 2)) << row.Ini;
    EXPECT_EQ(tabs->GridItemStaff->RowCount(), 2) << "at least one data row";
    EXPECT_TRUE(w.Editor->PageControl->isTabVisible(w.Editor->PageControl->indexOf(w.Editor->PageMenuStaffs)));
  }
}

TEST(SlipStaffsMenuStaffs, StaffByIDAndByChoice) {
  SlipStaffsWorld w(F("[StaffDistribution]\nEnabled=1\nMaxStaffCount=2\nInputByID=1\n"));
  auto slip = w.Masters.NewSlip(w.Folder, Date());
  TSlipStaffTabs* tabs = w.Bind(slip.get());
  ASSERT_TRUE(w.Editor->CBoxInputByID->isChecked());
  tabs->ShowMenuStaffs();
  TVesmarSlipItem* cut = slip->Techs()->GetItem(0);
  struct Row {
    QString Text;
    TStaff* Expected;
    QString Cell;
  };
  // The order matters: "3" fills the slot first, so "4" has a staff member to clear.
  const Row rows[] = {
      {F("3"), w.Masters.Hanako, F("3")},
      {F("4"), nullptr, QString()},  // 佐藤 is not in the active staff list
      {F("x"), nullptr, QString()},
  };
  for (const Row& row : rows) {
    // Column 3 is the second slot, Staffs[1], because slots begin at column 2. The text is put in
    // the cell first so that the test can see a refused entry being wiped.
    tabs->GridTechStaff->SetCells(3, 1, row.Text);
    tabs->SetMenuStaffByID(0, 3, 1, row.Text);
    ASSERT_GE(cut->Staffs.size(), size_t(2));
    EXPECT_EQ(cut->Staffs[1], row.Expected) << row.Text.toStdString();
    EXPECT_EQ(tabs->GridTechStaff->Cells(3, 1), row.Cell) << row.Text.toStdString();
  }
  // Drop-down mode: the first entry clears the slot.
  w.Editor->CBoxInputByID->setChecked(false);
  const auto& entries = tabs->StaffEntries();
  // A missing entry would give entries.size(), which the assertion below stops before it is used
  // as a choice.
  const int hanako = int(std::find(entries.begin(), entries.end(), w.Masters.Hanako) - entries.begin());
  ASSERT_LT(hanako, int(entries.size()));
  tabs->MenuStaffChosen(0, 2, 1, hanako);
  EXPECT_EQ(cut->Staffs[0], w.Masters.Hanako);
  EXPECT_EQ(tabs->GridTechStaff->Cells(2, 1), U("山田 花子"));
  tabs->MenuStaffChosen(0, 2, 1, 0);
  EXPECT_EQ(cut->Staffs[0], nullptr);
}

TEST(SlipStaffsApproach, AChoiceCopiesTheLineNetAndARowWithoutStaffIgnoresSales) {
  SlipStaffsWorld w;
  auto slip = w.Masters.NewSlip(w.Folder, Date());
  // Set before Bind so that the line already carries the discount. The net of 4,500 expected
  // further down is what remains after these 500.
  slip->Techs()->GetItem(0)->Off = Currency(500);
  slip->Approaches()->AddMenuItem(w.Masters.CutMenu);
  TSlipStaffTabs* tabs = w.Bind(slip.get());
  tabs->ShowApproaches();
  TVesmarApproachItem* ap = tabs->ApproachRow(0, 1);
  ASSERT_NE(ap, nullptr);
  EXPECT_EQ(tabs->GridTechAp->Cells(2, 1), U("（指定なし）"));
  const Currency before = ap->ApSales;
  // Without a staff member on the row the typed amount is dropped. The same text is taken as 1234
  // later, once someone is chosen.
  tabs->SetApproachCell(0, 3, 1, F("1,234"));
  EXPECT_EQ(ap->ApSales, before);

  const auto& entries = tabs->StaffEntries();
  const int hanako = int(std::find(entries.begin(), entries.end(), w.Masters.Hanako) - entries.begin());
  ASSERT_LT(hanako, int(entries.size()));
  tabs->ApproachStaffChosen(0, 1, hanako);
  EXPECT_EQ(ap->Staff, w.Masters.Hanako);
  EXPECT_EQ(ap->ApSales, Currency(4500));
  EXPECT_EQ(tabs->GridTechAp->Cells(3, 1), F("4,500"));
  tabs->SetApproachCell(0, 3, 1, F("1,234"));
  EXPECT_EQ(ap->ApSales, Currency(1234));
  // Entry 0 removes the staff member and blanks the sales cell too.
  tabs->ApproachStaffChosen(0, 1, 0);
  EXPECT_EQ(ap->Staff, nullptr);
  EXPECT_EQ(tabs->GridTechAp->Cells(3, 1), QString());
}

}  // namespace
}  // namespace vesmar::test
