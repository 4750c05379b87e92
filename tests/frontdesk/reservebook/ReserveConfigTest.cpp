// The reservation settings page: reservation columns typed into the staff grid, their order,
// the switch of book type, the default button, and the group editor with its delete question.
#include "frontdesk/reservebook/VesmarReserveConfigFm.h"

#include "ReserveBookFolder.h"

#include "ui/dates/XvTimeEditor.h"

#include <QFile>
#include <QTest>

namespace vesmar::test {
namespace {

// Drives the reservation settings page through its real controls and checks the grids against what
// reaches the database and the settings file. Every test gets a fresh data folder and a page
// refreshed from it. The page is deleted in the destructor body, so it goes before the folder it
// works on. Changes made behind the page's back, such as new permissions, show only after another
// RefreshPage, while edits made on the page are checked in the tables at once.
class ReserveConfigTest : public ::testing::Test {
 protected:
  ReserveConfigTest() {
    Page = GetFormReserveConfig();
    Page->RefreshPage();
  }
  ~ReserveConfigTest() override { delete Page; }
  // The column name is spliced into the statement because SQL cannot bind an identifier; only the
  // staff number is a bound parameter.
  int Stored(TStaff* s, const char* column) const {
    return F.Value(QStringLiteral("SELECT %1 FROM Staff_Rs WHERE StaffID = ?").arg(QString::fromLatin1(column)), {s->ID()})
        .toInt();
  }
  TReserveBookFolder F;
  TFormReserveConfig* Page = nullptr;
};

TEST_F(ReserveConfigTest, ColumnCountsTypedInTheGrid) {
  TStringGrid* g = Page->GridStaff;
  ASSERT_EQ(g->RowCount(), 1 + 3) << "every staff member of the shop is listed";
  EXPECT_EQ(g->Cells(1, 1), F.Hanako->GetFullName());
  EXPECT_EQ(g->Cells(2, 1), QStringLiteral("0"));
  // The rows build on each other: 3 is stored first, so both refused texts must leave that 3 in
  // place, and the last row shows that 0 is a valid count and not a refusal.
  struct TRow {
    QString Text;
    bool Taken;
    int Stored;
  } rows[] = {{QStringLiteral("3"), true, 3},
              {QStringLiteral("abc"), false, 3},
              {QStringLiteral("-1"), false, 3},
              {QStringLiteral("0"), true, 0}};
  for (const TRow& r : rows) {
    EXPECT_EQ(Page->SetMaxCountText(1, r.Text), r.Taken) << r.Text.toStdString();
    EXPECT_EQ(Stored(F.Hanako, "MaxCount"), r.Stored) << r.Text.toStdString();
  }
  // Through the grid's own in-place editor.
  g->SetCol(2);
  g->SetRow(2);
  g->setFocus();
  g->ShowEditor();
  ASSERT_NE(g->InplaceEditor(), nullptr);
  // Selecting all makes the typed digit replace the cell's text instead of joining it. No Enter
  // and no change of focus follows, so the count must be stored on the keystroke itself.
  g->InplaceEditor()->selectAll();
  QTest::keyClicks(g->InplaceEditor(), QStringLiteral("2"));
  EXPECT_EQ(Stored(F.Jiro, "MaxCount"), 2);
}

TEST_F(ReserveConfigTest, OrderMovesWithinTheList) {
  for (TStaff* s : {F.Hanako, F.Jiro, F.Saburo}) F.Permit(s, 1);
  Page->RefreshPage();
  TStringGrid* g = Page->GridStaff;
  g->SetRow(1);
  Page->ButtonUp->Click();  // first row: nothing
  EXPECT_EQ(g->Cells(1, 1), F.Hanako->GetFullName());
  Page->ButtonDown->Click();
  EXPECT_EQ(g->Cells(1, 2), F.Hanako->GetFullName());
  EXPECT_EQ(g->Row(), 2) << "the moved row stays selected";
  // Only the relation of the two indexes is checked; their exact values are free as long as they
  // sort the same way as the grid.
  EXPECT_LT(Stored(F.Jiro, "SortIndex"), Stored(F.Hanako, "SortIndex"));
  g->SetRow(3);
  Page->ButtonDown->Click();  // last row: nothing
  EXPECT_EQ(g->Cells(1, 3), F.Saburo->GetFullName());
  // The order survives a reload of the page.
  Page->RefreshPage();
  EXPECT_EQ(g->Cells(1, 1), F.Jiro->GetFullName());
}

TEST_F(ReserveConfigTest, BookTypeDefaultsAndGroups) {
  Page->ButtonDefaultClick();
  EXPECT_EQ(Environment->Reserve.Span, 10);
  EXPECT_DOUBLE_EQ(Environment->Reserve.StartTime, EncodeTime(9, 0, 0, 0));
  EXPECT_DOUBLE_EQ(Environment->Reserve.EndTime, EncodeTime(22, 0, 0, 0));

  EXPECT_TRUE(Page->GroupTypeB->isHidden());
  Page->RadioTypeB->click();
  EXPECT_EQ(Environment->Reserve.TableType, 1);
  EXPECT_FALSE(Page->GroupTypeB->isHidden());
  EXPECT_EQ(Page->Pages->currentIndex(), 1);

  // "追加": the editor takes two members; the group is stored and listed.
  F.Dialogs.Push(TDialogAnswer::FormDriven([&](QDialog& form) {
    // The answer is queued before the button handler runs, because the handler shows the editor
    // and returns only when it has closed.
    auto& dlg = static_cast<TReserveGroupEditor&>(form);
    EXPECT_EQ(dlg.EditName->text(), QStringLiteral("新しいグループ"));
    EXPECT_EQ(dlg.ListCandidates->count(), 3);
    dlg.EditName->setText(QStringLiteral("カット班"));
    dlg.ListCandidates->setCurrentRow(0);
    dlg.ButtonAddMember->Click();
    // The first addition took its row out of the candidates, so index 1 now means the former third
    // entry. That is why the stored group holds Hanako and Saburo and not Jiro.
    dlg.ListCandidates->setCurrentRow(1);
    dlg.ButtonAddMember->Click();
    EXPECT_EQ(dlg.ListMembers->count(), 2);
    EXPECT_EQ(dlg.ListCandidates->count(), 1);
    return int(mrOk);
  }));
  Page->ButtonAddGroupClick();
  ASSERT_EQ(ReserveGroups->Count(), 1);
  EXPECT_EQ(Page->GridGroup->Cells(0, 1), QStringLiteral("カット班"));
  // Each member name is followed by a space, the last one too.
  EXPECT_EQ(Page->GridGroup->Cells(1, 1), F.Hanako->GetFullName() + u' ' + F.Saburo->GetFullName() + u' ');

  // "削除" asks first; Cancel keeps the group.
  Page->GridGroup->SetRow(1);
  F.Dialogs.Push(TDialogAnswer::Message(mrCancel));
  Page->ButtonDeleteGroupClick();
  EXPECT_EQ(F.Dialogs.Last().Text, QStringLiteral("「カット班」を削除します。\r\nよろしいですか？"));
  EXPECT_EQ(F.Value(QStringLiteral("SELECT COUNT(*) FROM Resev_Gr")).toInt() > 0, true);
  F.Dialogs.Push(TDialogAnswer::Message(mrYes));
  Page->ButtonDeleteGroupClick();
  EXPECT_EQ(ReserveGroups->Count(), 0);

  // Leaving the page writes the section.
  Page->FormDeactivate();
  QFile ini(Environment->EnvironmentFileName);
  ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
  const QByteArray text = ini.readAll();
  // Both values were set earlier in this test, by the radio button and by the default button, and
  // are found in the file after the page was left.
  EXPECT_TRUE(text.contains("TableType=1")) << text.toStdString();
  EXPECT_TRUE(text.contains("EndTime=22:00")) << text.toStdString();
}

}  // namespace
}  // namespace vesmar::test
