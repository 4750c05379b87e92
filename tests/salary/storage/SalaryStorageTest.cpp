// The salary tables through the salary data module over a real data folder: numbering of
// templates and rows, the staff definitions, the slips of a project and of a ledger, and a
// failing XML writer that must leave the stored row as it was.
#include "SalaryDataFolder.h"

#include "salary/model/QaSalaryXML.h"
#include "ui/controls/VesmarDialogs.h"

#include <gtest/gtest.h>

namespace vesmar::test {
namespace {

// A module whose XML writers fail, as a writer that meets an error does.
class TFailingWriterModule : public TDModuleSalary {
 protected:
  // The text already holds a fragment when the override answers false, so a caller that judged by
  // the text alone would store an unfinished document. The return value alone tells the failure.
  bool SlipXmlText(TQaSalarySlip*, QString& text) override {
    text = QStringLiteral("<?xml");
    return false;
  }
  bool ScoresXmlText(TQaScoreList*, QString& text) override {
    text = QStringLiteral("<?xml");
    return false;
  }
};

// Builds an unsaved slip with a single row, owned by the caller. Templates and slips share this
// type: for a template the ID is its own number, for a slip it is the staff number. The ID stays
// text, so tests can pass values that are no number.
std::unique_ptr<TQaSalarySlip> Slip(const QString& id, const QString& caption, const QString& templateID = {}) {
  auto slip = std::make_unique<TQaSalarySlip>();
  slip->ID = id;
  slip->Caption = caption;
  slip->TemplateID = templateID;
  auto row = std::make_unique<TQaSalaryRow>();
  row->Caption = QStringLiteral("基本給");
  slip->Rows()->Add(std::move(row));
  return slip;
}

TEST(SalaryStorageTest, TemplatesAreNumberedFromOneAndOnlyAPositiveStoredIDIsKept) {
  TSalaryDataFolder folder;
  TDModuleSalary* m = folder.Module();
  // The cases run in order against one folder, and each relies on the rows before it. An empty ID,
  // "0" and "x" take 1, 2 and 3. "2" is stored by then, so it is updated and the count stays 3.
  // "-5" takes 4, and "40", positive but not in the table, takes 5.
  struct {
    const char* ID;
    const char* ExpectedID;
    int ExpectedRows;
  } cases[] = {{"", "1", 1}, {"0", "2", 2}, {"x", "3", 3}, {"2", "2", 3}, {"-5", "4", 4}, {"40", "5", 5}};
  for (const auto& c : cases) {
    auto templ = Slip(QString::fromLatin1(c.ID), QStringLiteral("体系") + QString::fromLatin1(c.ID));
    // A status other than 0 lets the column check below tell a written status from an empty
    // column, which would also read as 0.
    templ->Status = 1;
    ASSERT_TRUE(m->SaveTemplate(templ.get())) << c.ID;
    EXPECT_EQ(templ->ID, QString::fromLatin1(c.ExpectedID)) << c.ID;
    EXPECT_EQ(folder.Value(QStringLiteral("SELECT COUNT(*) FROM Salary_Template")).toInt(), c.ExpectedRows) << c.ID;
  }
  // The edited row holds the last caption saved under ID 2; the columns follow the template.
  EXPECT_EQ(folder.Value(QStringLiteral("SELECT Caption FROM Salary_Template WHERE TemplateID=2")).toString(),
            QStringLiteral("体系2"));
  EXPECT_EQ(folder.Value(QStringLiteral("SELECT Status FROM Salary_Template WHERE TemplateID=2")).toInt(), 1);
  EXPECT_EQ(folder.Value(QStringLiteral("SELECT XMLVersion FROM Salary_Template WHERE TemplateID=5")).toInt(), 1);

  TQaSalarySlipList loaded;
  m->LoadTemplates(&loaded);
  ASSERT_EQ(loaded.Count(), 5);
  // The caption was made from the requested ID, 40, while the row was given number 5, so this ties
  // the new number to the right template.
  EXPECT_EQ(loaded.FindByID(QStringLiteral("5"))->Caption, QStringLiteral("体系40"));
}

TEST(SalaryStorageTest, TemplateRowsGetTheNextFreeNumberUnlessTheirOwnIsStored) {
  TSalaryDataFolder folder;
  TDModuleSalary* m = folder.Module();
  TQaSalaryRow first;
  first.Caption = QStringLiteral("基本給");
  ASSERT_TRUE(m->SaveTemplateRow(&first));
  EXPECT_EQ(first.RowID, 1);
  TQaSalaryRow vanished;
  vanished.RowID = 77;  // no longer in the table
  vanished.Caption = QStringLiteral("手当");
  // The three kinds are set explicitly so that the row's type columns can be checked after the
  // save.
  vanished.RowType = srTotal;
  vanished.ValueType = svAuto;
  vanished.CalcType = scDeduction;
  ASSERT_TRUE(m->SaveTemplateRow(&vanished));
  EXPECT_EQ(vanished.RowID, 2);
  first.Caption = QStringLiteral("基本給2");
  ASSERT_TRUE(m->SaveTemplateRow(&first));
  EXPECT_EQ(first.RowID, 1);
  EXPECT_EQ(folder.Value(QStringLiteral("SELECT COUNT(*) FROM Salary_TemplateRow")).toInt(), 2);
  // The columns are joined into one text, so a single query checks all three: 3 for the row type,
  // 1 for the value type and 1 for the calculation type. A NULL in one of them would make the
  // whole result NULL.
  EXPECT_EQ(folder.Value(QStringLiteral("SELECT RowType || ValueType || CalcType FROM Salary_TemplateRow WHERE RowID=2"))
                .toString(),
            QStringLiteral("311"));
  TQaSalaryRowList rows;
  m->LoadTemplateRows(&rows);
  ASSERT_EQ(rows.Count(), 2);
  EXPECT_EQ(rows.FindByRowID(1)->Caption, QStringLiteral("基本給2"));
  // A row whose XML does not load is left out.
  folder.Exec(QStringLiteral("UPDATE Salary_TemplateRow SET Data='<broken' WHERE RowID=2"));
  // The list still holds the two rows of the first load. A count of 1 therefore shows both that
  // the broken row is dropped and that loading replaces the contents instead of adding to them.
  m->LoadTemplateRows(&rows);
  EXPECT_EQ(rows.Count(), 1);
  // A row the database refuses is reported and keeps its number.
  folder.Exec(QStringLiteral("CREATE TRIGGER RefuseRows BEFORE INSERT ON Salary_TemplateRow "
                             "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
  TQaSalaryRow refused;
  refused.Caption = QStringLiteral("交通費");
  EXPECT_FALSE(m->SaveTemplateRow(&refused));
  EXPECT_EQ(refused.RowID, 0);
  // The row with the broken XML still counts here: it is left out on loading, not deleted from the
  // table.
  EXPECT_EQ(folder.Value(QStringLiteral("SELECT COUNT(*) FROM Salary_TemplateRow")).toInt(), 2);
}

TEST(SalaryStorageTest, StaffDefinitionsStoreNullWithoutTemplateAndReadNoneForUnknownOnes) {
  TSalaryDataFolder folder;
  TDModuleSalary* m = folder.Module();
  auto templ = Slip(QString(), QStringLiteral("体系A"));
  ASSERT_TRUE(m->SaveTemplate(templ.get()));
  // The templates must be loaded before the staff definitions, because a definition's template
  // number is turned into a pointer to an entry of SalaryTemplates. With that list empty, no
  // number could be matched.
  m->LoadTemplates(SalaryTemplates);
  m->LoadStaffDefs(SalaryStaffs);
  ASSERT_EQ(SalaryStaffs->Count(), 4) << "every active member, also without a row";
  // The list hands out its members as a base type, so the salary fields are reached through a
  // cast.
  auto* s1 = static_cast<TSalaryStaff*>(SalaryStaffs->FindByID(1));
  auto* s2 = static_cast<TSalaryStaff*>(SalaryStaffs->FindByID(2));
  auto* s3 = static_cast<TSalaryStaff*>(SalaryStaffs->FindByID(3));
  EXPECT_TRUE(s3->SalaryEnabled);
  EXPECT_EQ(s3->Template, nullptr);
  EXPECT_EQ(s3->BaseSalary, Currency());
  // All three fields are moved away from what a member without a row shows, as seen on s3 above,
  // so values read back later can't be mistaken for defaults.
  s1->Template = SalaryTemplates->GetItem(0);
  s1->BaseSalary = Currency(250000);
  s1->SalaryEnabled = false;
  ASSERT_TRUE(m->SaveStaffDef(s1));
  ASSERT_TRUE(m->SaveStaffDef(s2));
  EXPECT_EQ(folder.Value(QStringLiteral("SELECT TemplateID FROM Salary_StaffDef WHERE StaffID=1")).toInt(), 1);
  // No template is written as NULL, not as 0, which toInt alone could not tell apart; hence the
  // check with isNull.
  EXPECT_TRUE(folder.Value(QStringLiteral("SELECT TemplateID FROM Salary_StaffDef WHERE StaffID=2")).isNull());
  // A row of a retired member is ignored; a template ID that matches none gives none.
  folder.Exec(QStringLiteral("INSERT INTO Salary_StaffDef (StaffID, SalaryEnabled, TemplateID) VALUES (9, 0, 1), (3, 1, 8)"));

  // A new list is filled, so what is checked comes from the table and not from the objects edited
  // above.
  TSalaryStaffList list;
  m->LoadStaffDefs(&list);
  ASSERT_EQ(list.Count(), 4);
  auto* back1 = static_cast<TSalaryStaff*>(list.FindByID(1));
  // Pointers are compared, not captions: the loaded member must refer to the entry in
  // SalaryTemplates itself, so that list has to outlive the staff that point into it.
  EXPECT_EQ(back1->Template, SalaryTemplates->GetItem(0));
  EXPECT_FALSE(back1->SalaryEnabled);
  EXPECT_EQ(back1->BaseSalary, Currency(250000));
  EXPECT_EQ(static_cast<TSalaryStaff*>(list.FindByID(2))->Template, nullptr);
  EXPECT_EQ(static_cast<TSalaryStaff*>(list.FindByID(3))->Template, nullptr);
  EXPECT_EQ(list.FindByID(9), nullptr);
  // Strictly ascending IDs prove the order and also rule out a member listed twice, for instance
  // once as an active member and once for his row.
  for (int i = 1; i < list.Count(); ++i) EXPECT_LT(list.GetItem(i - 1)->ID(), list.GetItem(i)->ID());
}

TEST(SalaryStorageTest, ProjectSlipsStoreTheirColumnsAndARetiredMembersSlipAddsHim) {
  TSalaryDataFolder folder;
  TDModuleSalary* m = folder.Module();
  TVesmarSalaryProject project;
  TSalaryDataFolder::SetMonth(project, 2024, 4);
  // LoadProject answers 0 when the project's row was read and 1 when there is none, so the result
  // must not be read as a truth value for success.
  EXPECT_EQ(m->LoadProject(&project), 1) << "no row yet";
  project.Memo = QStringLiteral("四月");
  ASSERT_TRUE(m->SaveProject(&project));
  // The project number is year times 100 plus month, so April 2024 is 202404. Caption and company
  // are joined with a slash to check both at once.
  EXPECT_EQ(folder.Value(QStringLiteral("SELECT Caption || '/' || CompanyID FROM Salary_Project WHERE ProjectID=202404"))
                .toString(),
            QStringLiteral("2024年4月 の給与計算/7"));

  // The template column takes a positive number only: "0", an empty text and "x" all become NULL.
  // The shop comes from the staff member, not from the slip: members 1 and 2 belong to shop 1,
  // members 3 and 4 to shop 2, and staff 0 matches nobody, so its shop is NULL.
  struct {
    const char* ID;
    const char* TemplateID;
    QVariant StoredTemplate;
    QVariant StoredShop;
  } cases[] = {{"3", "2", 2, 2}, {"1", "0", QVariant(), 1}, {"2", "", QVariant(), 1}, {"4", "x", QVariant(), 2},
               {"x", "3", 3, QVariant()}};  // a slip ID that is no number is staff 0
  for (const auto& c : cases) {
    auto slip = Slip(QString::fromLatin1(c.ID), QStringLiteral("明細"), QString::fromLatin1(c.TemplateID));
    ASSERT_TRUE(m->SaveSlip(&project, slip.get())) << c.ID;
    // QString::toInt gives 0 for "x", so the lookup uses the same staff number under which the
    // slip was saved.
    const QVariantList key{202404, QString::fromLatin1(c.ID).toInt()};
    EXPECT_EQ(folder.Value(QStringLiteral("SELECT XMLVersion FROM Salary_Slip WHERE ProjectID=? AND StaffID=?"), key), 1)
        << c.ID;
    EXPECT_EQ(folder.Value(QStringLiteral("SELECT TemplateID FROM Salary_Slip WHERE ProjectID=? AND StaffID=?"), key),
              c.StoredTemplate)
        << c.ID;
    EXPECT_EQ(folder.Value(QStringLiteral("SELECT ShopID FROM Salary_Slip WHERE ProjectID=? AND StaffID=?"), key),
              c.StoredShop)
        << c.ID;
  }
  // A retired member is not in the project's staff: his slip keeps ShopID empty.
  auto retired = Slip(QStringLiteral("9"), QStringLiteral("退職者"));
  ASSERT_TRUE(m->SaveSlip(&project, retired.get()));
  EXPECT_TRUE(folder.Value(QStringLiteral("SELECT ShopID FROM Salary_Slip WHERE StaffID=9")).isNull());
  folder.Exec(QStringLiteral("INSERT INTO Salary_Slip (ProjectID, StaffID, Data) VALUES (202404, 5, NULL)"));
  auto stranger = Slip(QStringLiteral("55"), QStringLiteral("不明"));  // no staff member of the company
  ASSERT_TRUE(m->SaveSlip(&project, stranger.get()));

  TVesmarSalaryProject back;
  TSalaryDataFolder::SetMonth(back, 2024, 4);
  ASSERT_EQ(m->LoadProject(&back), 0);
  EXPECT_EQ(back.Memo, QStringLiteral("四月"));
  // Five slips from the cases plus those of staff 9 and 55 make seven. The eighth row, of staff 5,
  // has no Data and yields no slip.
  EXPECT_EQ(back.Slips()->Count(), 7) << "the row without Data is skipped";
  ASSERT_NE(back.Slips()->FindByID(QStringLiteral("9")), nullptr);
  auto* added = static_cast<TSalaryStaff*>(back.Staffs()->FindByID(9));
  ASSERT_NE(added, nullptr);
  EXPECT_TRUE(added->SalaryEnabled);
  EXPECT_EQ(added->Template, nullptr);
  // The four active members plus the retired one. Slips of staff 0 and 55 are loaded as well, but
  // add no staff entry because no member has these numbers.
  ASSERT_EQ(back.Staffs()->Count(), 5) << "staff 55 is nobody";
  EXPECT_EQ(back.Staffs()->Last()->ID(), 9);

  // The caption differs from the stored one, yet the row is found: project and staff number
  // identify a slip. The second call finds no row left and answers false.
  auto gone = Slip(QStringLiteral("3"), QString());
  EXPECT_TRUE(m->DeleteSlip(&back, gone.get()));
  EXPECT_FALSE(m->DeleteSlip(&back, gone.get()));
  // "y" reads as 0 just as "x" did, so this removes the slip saved under "x".
  auto noNumber = Slip(QStringLiteral("y"), QString());
  EXPECT_TRUE(m->DeleteSlip(&back, noNumber.get())) << "staff 0, as it was saved";
  EXPECT_EQ(folder.Value(QStringLiteral("SELECT COUNT(*) FROM Salary_Slip WHERE StaffID=0")).toInt(), 0);
  // A delete the database refuses answers false, as the saves do, and the slip stays.
  folder.Exec(QStringLiteral("CREATE TRIGGER RefuseDelete BEFORE DELETE ON Salary_Slip "
                             "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
  auto kept = Slip(QStringLiteral("1"), QString());
  EXPECT_FALSE(m->DeleteSlip(&back, kept.get()));
  EXPECT_EQ(folder.Value(QStringLiteral("SELECT COUNT(*) FROM Salary_Slip WHERE StaffID=1")).toInt(), 1);
  folder.Exec(QStringLiteral("DROP TRIGGER RefuseDelete"));

  // A month without a row leaves the project empty.
  TSalaryDataFolder::SetMonth(back, 2024, 5);
  // Called for the score it leaves in the project. Without it, the zero count of scores below
  // would hold even if LoadProject did not clear them.
  SalaryScoreOf(&back, 1);
  EXPECT_EQ(m->LoadProject(&back), 1);
  EXPECT_EQ(back.Slips()->Count(), 0);
  EXPECT_EQ(back.Scores()->Count(), 0);
  // A month whose only slip is the retired member's.
  TVesmarSalaryProject june;
  // Here the retired member's slip is the only row, so adding him can't depend on slips of active
  // members being read beside it.
  TSalaryDataFolder::SetMonth(june, 2024, 6);
  ASSERT_TRUE(m->SaveProject(&june));
  ASSERT_TRUE(m->SaveSlip(&june, retired.get()));
  ASSERT_EQ(m->LoadProject(&june), 0);
  EXPECT_NE(june.Staffs()->FindByID(9), nullptr);
}

TEST(SalaryStorageTest, ALedgerFromNovemberToFebruaryReadsTheFourProjectsBetween) {
  TSalaryDataFolder folder;
  TDModuleSalary* m = folder.Module();
  // The months run from one before the range to one after it and cross the year's end, where the
  // numbers jump from 202312 to 202401. Dividing by 100 gives the year, the remainder the month:
  // 202310 is 2023 and 10.
  for (int id : {202310, 202311, 202312, 202401, 202402, 202403}) {
    TVesmarSalaryProject project;
    TSalaryDataFolder::SetMonth(project, id / 100, id % 100);
    auto slip = Slip(QStringLiteral("2"), QString::number(id));
    ASSERT_TRUE(m->SaveSlip(&project, slip.get()));
    // Another member's slips lie in the same months, so a query that filtered by month alone would
    // return eight slips instead of four.
    auto other = Slip(QStringLiteral("1"), QString::number(id));
    ASSERT_TRUE(m->SaveSlip(&project, other.get()));
  }
  TVesmarSalaryLedger ledger;
  m->LoadStaffSlips(folder.Staff(2), &ledger, EncodeDate(2023, 11, 1), EncodeDate(2024, 2, 29));
  QStringList ids;
  // In a ledger the slip's ID is the project number, though the slip was saved with the staff
  // number 2 as its ID.
  for (int i = 0; i < ledger.Slips()->Count(); ++i) ids << ledger.Slips()->GetItem(i)->ID;
  // Sorting keeps the check independent of the order in which the rows are read.
  ids.sort();
  EXPECT_EQ(ids.join(QLatin1Char(',')), QStringLiteral("202311,202312,202401,202402"));
  // Whatever the days: the 30th of November to the 1st of February.
  m->LoadStaffSlips(folder.Staff(2), &ledger, EncodeDate(2023, 11, 30), EncodeDate(2024, 2, 1));
  // The ledger already held four slips. Four again, not eight, shows that a load replaces them,
  // and that the range is taken by whole months: the last day of November still includes November.
  EXPECT_EQ(ledger.Slips()->Count(), 4);
}

TEST(SalaryStorageTest, AFailingWriterLeavesTheStoredSlipAndScores) {
  TSalaryDataFolder folder;
  TVesmarSalaryProject project;
  TSalaryDataFolder::SetMonth(project, 2024, 4);
  auto slip = Slip(QStringLiteral("1"), QStringLiteral("良い明細"));
  ASSERT_TRUE(folder.Module()->SaveSlip(&project, slip.get()));
  project.ScoreFixed = true;
  SalaryScoreOf(&project, 1)->Items()->SetValue(QStringLiteral("総客数"), true, 12);
  ASSERT_TRUE(folder.Module()->SaveScores(&project));
  // The stored texts are kept for comparison before the failing module runs. The queries need no
  // condition, since each table holds one row at this point.
  const QString storedSlip = folder.Value(QStringLiteral("SELECT Data FROM Salary_Slip")).toString();
  const QString storedScores = folder.Value(QStringLiteral("SELECT Data FROM Salary_Score")).toString();
  ASSERT_TRUE(storedSlip.contains(QStringLiteral("良い明細")));

  // A second module works on the same folder, so the rows written by the ordinary one are what its
  // failed saves could damage.
  TFailingWriterModule failing;
  failing.Init();
  // Caption and template are both changed, so a stray write would show in the Data text as well as
  // in the TemplateID column, which was NULL after the first save.
  slip->Caption = QStringLiteral("途中");
  slip->TemplateID = QStringLiteral("3");
  EXPECT_FALSE(failing.SaveSlip(&project, slip.get()));
  EXPECT_FALSE(failing.SaveScores(&project));
  // Staff 2 has no row yet. This covers the insert, where a failure must leave no half-made row
  // behind, while the save above covers the update.
  auto fresh = Slip(QStringLiteral("2"), QStringLiteral("新規"));
  EXPECT_FALSE(failing.SaveSlip(&project, fresh.get()));
  EXPECT_EQ(folder.Value(QStringLiteral("SELECT Data FROM Salary_Slip WHERE StaffID=1")).toString(), storedSlip);
  EXPECT_TRUE(folder.Value(QStringLiteral("SELECT TemplateID FROM Salary_Slip WHERE StaffID=1")).isNull());
  EXPECT_EQ(folder.Value(QStringLiteral("SELECT COUNT(*) FROM Salary_Slip")).toInt(), 1);
  EXPECT_EQ(folder.Value(QStringLiteral("SELECT Data FROM Salary_Score")).toString(), storedScores);
  auto templ = Slip(QString(), QStringLiteral("体系"));
  // SaveTemplate fails with the same slip writer. No number may be given out then, or the template
  // would carry an ID that no row has.
  EXPECT_FALSE(failing.SaveTemplate(templ.get()));
  EXPECT_EQ(templ->ID, QString()) << "the template keeps its ID";
  EXPECT_EQ(folder.Value(QStringLiteral("SELECT COUNT(*) FROM Salary_Template")).toInt(), 0);

  // A post the database refuses gives false and leaves the template as it was.
  folder.Exec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON Salary_Template BEGIN SELECT RAISE(ABORT, 'no'); END"));
  // The ordinary module's writer works, so this refusal comes from the database, after the XML was
  // made. The outcome for the caller is the same: false and an unchanged ID.
  EXPECT_FALSE(folder.Module()->SaveTemplate(templ.get()));
  EXPECT_EQ(templ->ID, QString());
}

}  // namespace
}  // namespace vesmar::test
