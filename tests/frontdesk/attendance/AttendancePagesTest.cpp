// The attendance pages on the offscreen platform over a real data folder: the daily list's
// rows and clearing, the monthly page's period, summary and CSV (read back by Python's csv
// module in CP932), and the plan grid's marks and pop-up save.
#include "frontdesk/attendance/VesmarAttendanceListFm.h"
#include "frontdesk/attendance/VesmarAttendanceListOfDayFm.h"
#include "frontdesk/attendance/VesmarStaffScheduleListFm.h"

#include "frontdesk/attendance/AttendanceRows.h"
#include "frontdesk/attendance/AttendanceTestFolder.h"

#include "frontdesk/staffplan/VesmarScheduleDm.h"
#include "frontdesk/staffplan/VesmarTimeCardDlg.h"
#include "core/support/SharedLockFile.h"
#include "ui/controls/VesmarDialogs.h"

#include <QProcess>

#include <gtest/gtest.h>

namespace vesmar::test {
namespace {

// Fixture for pages seen from a front-desk PC. Sato and Suzuki keep the shop AddStaff gives them,
// while Help and Other are moved to Branch, so a test can tell the shop's own staff from people
// who only appear because a card brings them in.
class AttendancePagesTest : public ::testing::Test {
 protected:
  // The ini text goes to the folder in the initialiser list, before the body runs, so a derived
  // fixture can change settings that the folder reads while it is being built. OnUnscripted turns
  // a dialog with no pushed answer into a test failure.
  explicit AttendancePagesTest(const QString& ini = QString()) : F(ini) {
    Environment->ApplicationKinds = TIntSet{akFront};
    Sato = F.AddStaff(3, QStringLiteral("佐藤"), QStringLiteral("一郎"));
    Suzuki = F.AddStaff(4, QStringLiteral("鈴木"), QStringLiteral("花子"));
    Branch = F.AddShop(2, QStringLiteral("支店"));
    Help = F.AddStaff(5, QStringLiteral("田中"), QStringLiteral("次郎"));
    Help->SetShop(Branch);
    Other = F.AddStaff(6, QStringLiteral("高橋"), QStringLiteral("三郎"));
    Other->SetShop(Branch);
    Dialogs.OnUnscripted = [](const QString& what) { ADD_FAILURE() << what.toStdString(); };
  }
  // Declared before Dialogs, so it is destroyed after it: the scripted dialogs are gone before the
  // data folder is taken down.
  TAttendanceTestFolder F;
  TScriptedDialogs Dialogs;
  TStaff *Sato = nullptr, *Suzuki = nullptr, *Help = nullptr, *Other = nullptr;
  TShop* Branch = nullptr;
  // 4 March 2024. The tests write other days as Monday + n, so Monday + 2 is Wednesday the 6th.
  const TDateTime Monday = EncodeDate(2024, 3, 4);
};

TEST_F(AttendancePagesTest, DailyListRowsAndClearing) {
  F.AddShopDay(Monday, 1, false);
  F.AddShopDay(Monday + 1, 1, true);
  // 9:00 to 18:30 less the 60 minute break gives the 8:30 stay. The worked minutes count only from
  // the 10:00 opening: 10:00 to 18:30 is 8:30, less the break 7:30.
  F.AddCard(Monday, 1, 3, 0, 0, 900, 1830, 60, QStringLiteral("研修後"));
  // Shift 1 is a day off and the card has no times, so the time cells show dashes while the shop's
  // hours still appear.
  F.AddCard(Monday, 1, 4, 1, 0, 0, 0, 0);
  F.AddCard(Monday, 1, 5, 0, 0, 1000, 0, 0);  // help from the branch, still in
  std::unique_ptr<TFormDailyAttendanceList> page(CreateChildPage<TFormDailyAttendanceList>());
  page->SetDate(Monday);
  TStringGrid* g = page->GridTimeCard;
  EXPECT_EQ(page->Title(), QStringLiteral("2024年03月04日（月）本店の勤怠状況一覧"));
  // Four rows are the header, Sato, Suzuki and Help. Help is listed through the card stored for
  // shop 1; Other belongs to the same branch but has no card here.
  ASSERT_EQ(g->RowCount(), 4) << "two of the shop and the help; not the branch's other staff";
  EXPECT_EQ(g->Rows(1).join(u'|'), QStringLiteral("佐藤 一郎|通常勤務|9:00|18:30|60分|8:30|10:00|19:00|7:30|通常出勤|研修後"));
  EXPECT_EQ(g->Rows(2).join(u'|'), QStringLiteral("鈴木 花子|公休|-|-|-|-|10:00|19:00|||"));
  EXPECT_EQ(g->Rows(3).mid(0, 4).join(u'|'), QStringLiteral("田中 次郎|通常勤務|10:00|"));
  EXPECT_EQ(g->Cells(acWorkMinutes, 3), QString()) << "still in: no worked minutes yet";
  EXPECT_EQ(page->LabelShopInfo->text(), QStringLiteral("営業\n10:00～19:00"));

  // Clearing: asked, then the card's times, shift and attendance go; the staff stays listed.
  g->SetRow(1);
  page->UpdateButtons();
  EXPECT_TRUE(page->ButtonDel->isEnabled());
  // Answers are pushed before the click because the handler asks while it runs and takes the
  // answer from the script.
  Dialogs.Push(TDialogAnswer::Message(mrCancel));
  page->ButtonDelClick();
  EXPECT_EQ(g->Cells(acIn, 1), QStringLiteral("9:00")) << "cancelled";
  Dialogs.Push(TDialogAnswer::Message(mrYes));
  page->ButtonDelClick();
  EXPECT_EQ(Dialogs.Last().Text, QStringLiteral("2024年03月04日（月）の佐藤 一郎のタイムカードを取り消します。\r\n\r\nよろしいですか？"));
  EXPECT_EQ(g->Rows(1).join(u'|'), QStringLiteral("佐藤 一郎||||||||||"));
  // Only one card exists for staff 3, so the query needs no date. One sum covers the three columns
  // that the clearing resets.
  EXPECT_EQ(F.Value(QStringLiteral("SELECT InTime + Shift + Attendance FROM D_Staff WHERE StaffID=3")).toDouble(), 0.0);
  // AddCard does not write WorkTime, so this checks that clearing leaves no computed time behind
  // in the row.
  EXPECT_TRUE(F.Value(QStringLiteral("SELECT WorkTime FROM D_Staff WHERE StaffID=3")).isNull());
  // Reading the day again shows that the name comes from the stored data and is not just left over
  // in the grid.
  page->Reload();
  EXPECT_EQ(g->Cells(0, 1), QStringLiteral("佐藤 一郎"));

  // A closed day: "定休日" on every row, whatever the card.
  page->ButtonNextClick(1);
  // The page now shows 5 March, stored as closed. AddShopDay writes no times for such a day, so
  // the closing column stays empty. The loop starts at 1 to skip the header.
  for (int r = 1; r < g->RowCount(); ++r) {
    EXPECT_EQ(g->Cells(acOpen, r), QStringLiteral("定休日")) << r;
    EXPECT_EQ(g->Cells(acClose, r), QString()) << r;
  }
}

QList<QStringList> AttendanceReadCsv(const QString& file) {
  QProcess py;
  py.start(TestPython(),
           {QStringLiteral("-c"),
            QStringLiteral("import csv,sys\n"
                           "with open(sys.argv[1], encoding='cp932', newline='') as f:\n"
                           "  for r in csv.reader(f): sys.stdout.buffer.write(('\\x1f'.join(r) + '\\x1e').encode('utf-8'))\n"),
            file});
  py.waitForFinished(30000);
  // EXPECT and not ASSERT, since ASSERT needs a function that returns void. After a failure the
  // caller's row count check stops the test.
  EXPECT_EQ(py.exitCode(), 0) << py.readAllStandardError().toStdString();
  // Each record ends with 0x1e, so the split leaves an empty last piece, which SkipEmptyParts
  // drops. The inner split keeps empty parts so that blank cells hold their column.
  QList<QStringList> rows;
  for (const QString& line : QString::fromUtf8(py.readAllStandardOutput()).split(QChar(0x1e), Qt::SkipEmptyParts))
    rows.append(line.split(QChar(0x1f)));
  return rows;
}

TEST_F(AttendancePagesTest, MonthlyPagePeriodSummaryAndCsv) {
  // Closing day 20 makes the March period run from 21 February to 20 March.
  Environment->AttendanceList.LastDay = 20;
  Environment->AttendanceList.ShowWorkMinutes = true;
  F.AddShopDay(Monday, 1, false);
  F.AddShopDay(Monday + 1, 1, false);
  F.AddShopDay(Monday + 2, 1, true);
  F.AddCard(Monday, 1, 3, 0, 0, 900, 1830, 60);
  // Attendance 1 is "late". The comma and the quotes in the memo force the export to quote and
  // escape this cell.
  F.AddCard(Monday + 1, 1, 3, 0, 1, 1000, 1900, 0, QStringLiteral("電車遅延, \"大雪\""));
  F.AddCard(EncodeDate(2024, 3, 21), 1, 3, 0, 0, 900, 1800, 0);  // the next period
  std::unique_ptr<TFormAttendanceList> page(CreateChildPage<TFormAttendanceList>());
  page->SetMonth(2024, 3);
  EXPECT_EQ(page->PeriodStart(), EncodeDate(2024, 2, 21));
  EXPECT_EQ(page->PeriodEnd(), EncodeDate(2024, 3, 20));
  ASSERT_EQ(page->Staffs()->Count(), 2) << "the shop's staff, by ID";
  EXPECT_EQ(page->SelectedStaff(), Sato);

  TStringGrid* d = page->GridDetail;
  // 21 to 29 February are 9 days in a leap year, plus 20 in March gives 29; the other two rows are
  // the header and the totals.
  ASSERT_EQ(d->RowCount(), 29 + 2);
  EXPECT_EQ(d->Cells(0, 1), QStringLiteral("2月21日(水)"));
  EXPECT_EQ(d->Cells(0, 2), QStringLiteral("22日(木)"));
  // Rows 1 to 9 hold the February days, so 1 March is row 10. The month is written on the first
  // row and again where it changes.
  EXPECT_EQ(d->Cells(0, 10), QStringLiteral("3月01日(金)"));
  const int monday = page->FindDayRow(Monday);
  EXPECT_EQ(d->Cells(acWorkMinutes, monday), QStringLiteral("7:30"));
  EXPECT_EQ(d->Cells(acAttendance, monday + 1), QStringLiteral("遅刻"));
  EXPECT_EQ(d->Cells(acOpen, monday + 2), QStringLiteral("定休日"));
  const int last = d->RowCount() - 1;
  // 8:30 on Monday plus 9:00 on Tuesday. The worked minutes below are 7:30 plus 9:00, and the card
  // of 21 March is in neither sum.
  EXPECT_EQ(d->Cells(acWorkTime, last), QStringLiteral("17:30"));
  EXPECT_EQ(d->Cells(acWorkMinutes, last), QStringLiteral("16:30"));
  EXPECT_EQ(d->Cells(acMemo, last), QStringLiteral("出勤 2日（遅刻 1回 早退 0回）欠勤 0日"))
      << "days without a stored card are not days present";

  // CSV of the detail sheet, read back in CP932.
  EXPECT_EQ(page->ExportFileName(), QStringLiteral("2024年03月度勤怠管理表 佐藤 一郎（本店）.csv"));
  const QString file = F.Path() + QStringLiteral("/detail.csv");
  Dialogs.Push(TDialogAnswer::Choice(TDialogKind::SaveFile, file));
  page->ButtonExportClick();
  const QList<QStringList> csv = AttendanceReadCsv(file);
  // Header and totals are exported too, so records and grid rows match one to one. ASSERT keeps
  // the loop from indexing past the records read.
  ASSERT_EQ(csv.size(), d->RowCount());
  for (int r = 0; r < d->RowCount(); ++r) EXPECT_EQ(csv[r], d->Rows(r)) << "row " << r;

  // The list sheet with the actual working time; hidden column and totals.
  page->PageMain->setCurrentWidget(page->SheetList);
  // Entry 2 switches the list to the actual working time, which changes the heading of the total
  // column as well as the values.
  page->ComboDataType->setCurrentIndex(2);
  TStringGrid* l = page->GridList;
  EXPECT_EQ(l->Cells(1, 0), QStringLiteral("実働合計"));
  EXPECT_EQ(l->Cells(1, 1), QStringLiteral("16:30"));
  // Days start at column 2, after the name and the total. Nine February days and three in March
  // come before the 4th, hence offset 12.
  EXPECT_EQ(l->Cells(2 + 12, 1), QStringLiteral("7:30")) << "4 March is the 13th day";
  EXPECT_EQ(l->Cells(2, 1), QStringLiteral("0:00"));
  EXPECT_EQ(l->Cells(2, 0), QStringLiteral("2月\r\n21(水)"));
  EXPECT_FALSE(page->ButtonEdit->isEnabled()) << "no editing on the list sheet";
  const QString listFile = F.Path() + QStringLiteral("/list.csv");
  Dialogs.Push(TDialogAnswer::Choice(TDialogKind::SaveFile, listFile));
  page->ButtonExportClick();
  const QList<QStringList> listCsv = AttendanceReadCsv(listFile);
  ASSERT_EQ(listCsv.size(), l->RowCount());
  EXPECT_EQ(listCsv[0], l->Rows(0)) << "headers with line breaks stay one row";
  EXPECT_EQ(listCsv[1], l->Rows(1));

  Environment->AttendanceList.ShowWorkMinutes = false;
  page->PageMain->setCurrentWidget(page->SheetStaff);
  // The setting is changed behind the page's back, so the page has to be told to build its grids
  // again.
  page->TermChanged();
  // Width -1 marks a hidden column. The cells are still filled, which is why the total can be read
  // on the next line.
  EXPECT_EQ(d->ColWidths(acWorkMinutes), -1);
  EXPECT_EQ(d->Cells(acWorkMinutes, d->RowCount() - 1), QStringLiteral("16:30")) << "still counted";
  const QString hidden = F.Path() + QStringLiteral("/hidden.csv");
  Dialogs.Push(TDialogAnswer::Choice(TDialogKind::SaveFile, hidden));
  page->ButtonExportClick();
  // value(0) gives an empty list when nothing was read, so a failed export ends as a wrong count
  // and not as a crash.
  EXPECT_EQ(AttendanceReadCsv(hidden).value(0).size(), acColumnCount - 1) << "the hidden column is left out";

  // A front-desk PC cannot change cards of another shop.
  d->SetRow(monday);
  page->UpdateButtons();
  EXPECT_TRUE(page->ButtonDel->isEnabled());
  // Branch has staff of its own, so there is a person on the page; the PC only has the front-desk
  // role of its own shop.
  page->SetShop(Branch);
  d->SetRow(1);
  page->UpdateButtons();
  EXPECT_FALSE(page->ButtonEdit->isEnabled());
  EXPECT_FALSE(page->ButtonDel->isEnabled());
}

TEST_F(AttendancePagesTest, ScheduleMarksAndPopupSave) {
  F.AddShopDay(Monday + 2, 1, true);  // 6 March closed
  TDModuleSchedule* dm = GetDModuleSchedule();
  // Stores a plan through the data module, as a page would. SaveSchedule returns 0 on success.
  // ASSERT leaves only this lambda, not the test.
  auto stored = [&](TStaff* staff, TDateTime date, int shift) {
    auto plan = TStaffSchedule::NewSchedule(staff, date);
    plan->Shop = CurrentShop;
    plan->SetShift(shift);
    ASSERT_EQ(dm->SaveSchedule(plan.get()), 0);
  };
  // A plan on the closed 6th and one on the open 7th, so the same shift can be compared on both
  // kinds of day.
  stored(Sato, Monday + 2, 1);
  stored(Sato, Monday + 3, 1);
  std::unique_ptr<TFormStaffSchedule> page(CreateChildPage<TFormStaffSchedule>());
  page->SetMonth(2024, 3);
  TStringGrid* g = page->GridSchedule;
  // One name column plus the 31 days of March, so the column number is the day of the month. The
  // rows are the header and the two staff of the shop.
  ASSERT_EQ(g->ColCount(), 32);
  ASSERT_EQ(g->RowCount(), 3);
  const int sato = page->FindStaffRow(3), suzuki = page->FindStaffRow(4);
  EXPECT_EQ(g->Cells(6, 0), QStringLiteral("6\r\n水"));
  EXPECT_EQ(g->Cells(6, sato), GetShiftMark(2)) << "closed day, even with a plan";
  EXPECT_EQ(g->Cells(6, suzuki), GetShiftMark(2));
  EXPECT_EQ(g->Cells(7, sato), GetShiftMark(1));
  // No plan is stored for this cell, and mark 0 stands for that on an open day.
  EXPECT_EQ(g->Cells(8, suzuki), GetShiftMark(0));
  EXPECT_EQ(page->PopupShift->actions().size(), 8);
  EXPECT_EQ(page->LBoxSample->item(1)->text(), GetShiftMark(1) + QStringLiteral("…") + GetShiftCaption(1));

  // Reads the stored shift. Without a plan the result is null, which is different from a stored
  // shift 0.
  auto planShift = [&](int staffID, TDateTime date) {
    return F.Value(QStringLiteral("SELECT Shift FROM Schedule_Staff WHERE StaffID=? AND \"Date\"=?"), {staffID, date});
  };
  // The pop-up stores a new plan for an empty cell, and overwrites the one of a closed day.
  page->ShowShiftMenuAt(8, suzuki);
  // The position in the menu is the shift that gets stored: entry 3 writes shift 3, and entry 5
  // below writes shift 5.
  page->PopupShift->actions()[3]->trigger();
  // Triggering an action from code does not close the menu, and the visibility check further down
  // needs it closed.
  page->PopupShift->hide();
  EXPECT_EQ(planShift(4, EncodeDate(2024, 3, 8)).toInt(), 3);
  EXPECT_EQ(g->Cells(8, suzuki), GetShiftMark(3));
  page->ShowShiftMenuAt(6, sato);
  page->PopupShift->actions()[5]->trigger();
  page->PopupShift->hide();
  EXPECT_EQ(planShift(3, Monday + 2).toInt(), 5);
  // Sato on the 6th and 7th and Suzuki on the 8th. A fourth row would mean that the closed day's
  // plan was added again and not overwritten.
  EXPECT_EQ(F.Value(QStringLiteral("SELECT COUNT(*) FROM Schedule_Staff")).toInt(), 3);

  // Cancelling the detail dialog on an empty cell stores nothing.
  g->SetCol(9);
  g->SetRow(suzuki);
  Dialogs.Push(TDialogAnswer::Form(mrCancel));
  page->ButtonEditClick();
  // Proves that the dialog did open and took its answer; without it the next check would also pass
  // if the click had done nothing.
  EXPECT_EQ(Dialogs.Pending(), 0);
  EXPECT_TRUE(planShift(4, EncodeDate(2024, 3, 9)).isNull());

  // Without the front-desk role for the shop nor the administration role: no menu, no edit.
  Environment->ApplicationKinds = TIntSet{};
  // The roles were emptied after the page was built, so the page must work out its rights again.
  page->ShopChanged();
  EXPECT_FALSE(page->ButtonEdit->isEnabled());
  page->ShowShiftMenuAt(10, suzuki);
  EXPECT_FALSE(page->PopupShift->isVisible());
  // Calls the handler directly, past the disabled button, so the handler has to refuse by itself.
  // No answer is pushed: a dialog opening here would fail the test through OnUnscripted.
  page->ButtonEditClick();
  EXPECT_EQ(Dialogs.Pending(), 0);

  // A shop without staff still shows the day columns with two rows.
  auto* empty = F.AddShop(9, QStringLiteral("新店"));
  page->SetShop(empty);
  // The header and one blank row, so the grid keeps a body row even with nobody to list.
  EXPECT_EQ(g->RowCount(), 2);
  EXPECT_EQ(g->ColCount(), 32);
  EXPECT_EQ(g->Cells(1, 1), QString());
}

// The same staff and shops with the data folder marked as shared, which brings the lock file into
// play.
class AttendancePagesSharedTest : public AttendancePagesTest {
 protected:
  AttendancePagesSharedTest() : AttendancePagesTest(QStringLiteral("[Database]\nDataShared=1\n")) {}
};

TEST_F(AttendancePagesSharedTest, ClearingRespectsTheTimeCardLock) {
  F.AddShopDay(Monday, 1, false);
  F.AddCard(Monday, 1, 3, 0, 0, 900, 1800, 0);
  std::unique_ptr<TFormDailyAttendanceList> page(CreateChildPage<TFormDailyAttendanceList>());
  page->SetDate(Monday);
  page->GridTimeCard->SetRow(1);
  // Another PC has the staff member's card open: nothing is cleared.
  SharedLockFile->LockTimeCard(3);
  // Two answers in the order they are used: Yes to the clearing question, then OK to the message
  // that the card is being edited elsewhere.
  Dialogs.Push(TDialogAnswer::Message(mrYes));
  Dialogs.Push(TDialogAnswer::Message(mrOk));
  page->ButtonDelClick();
  EXPECT_EQ(Dialogs.Last().Text, QStringLiteral("他で編集中のため変更は出来ません"));
  EXPECT_EQ(F.Value(QStringLiteral("SELECT COUNT(*) FROM D_Staff WHERE InTime > 0")).toInt(), 1);
  // The test takes the lock itself to stand for the other PC. A refused clearing must not release
  // a lock it did not get.
  EXPECT_TRUE(SharedLockFile->IsTimeCardLocked(3)) << "the other PC's lock stays";
  SharedLockFile->UnlockTimeCard(3);
  Dialogs.Push(TDialogAnswer::Message(mrYes));
  page->ButtonDelClick();
  EXPECT_EQ(F.Value(QStringLiteral("SELECT COUNT(*) FROM D_Staff WHERE InTime > 0")).toInt(), 0);
  // The clearing takes the lock for its own write, so it has to give it back or the card would
  // stay blocked.
  EXPECT_FALSE(SharedLockFile->IsTimeCardLocked(3)) << "released after the clearing";
}

}  // namespace
}  // namespace vesmar::test
