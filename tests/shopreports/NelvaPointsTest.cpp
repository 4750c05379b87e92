// The Nelva incentive points over a real data folder: the month's approach ranking built from
// "Slip_AP.db" and "Cate_T.db" (approaches of February and March 2024), the TikiBreeze point
// editor (rankings of the month before, the staff grid, the month's replacement in one
// transaction) and the TikiBreeze point sheet (points summed up to the shown month per shop).
#include "shopreports/nelva/VesmarNelvaDm.h"
#include "shopreports/nelva/VesmarTikiBreezeFm.h"
#include "shopreports/nelva/VesmarTikiBreezePointEditor.h"

#include "shopreports/SlipRowFixture.h"
#include "ui/controls/JrelStringGrid.h"

#include <QAction>
#include <QCoreApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QMenu>
#include <QTabBar>

namespace vesmar::test {
namespace {

TDateTime Day(int month, int day) { return EncodeDate(2024, month, day); }

class NelvaPoints : public SlipRowFixture {
 protected:
  void SetUp() override {
    SlipRowFixture::SetUp();
    TDModuleNew creator(Environment->DatabaseDir, [](const QString&) {}, {7, 1});
    for (const char* t : {"Cate_T.db", "tikibrz.db"}) ASSERT_TRUE(creator.CreateTableIfMissing(QString::fromLatin1(t))) << t;
    Exec(QStringLiteral("DELETE FROM Cate_T"));
    // Category 10 colour, 20 treatment, 30 another large category; 99 is missing.
    for (const auto& [category, large] : {std::pair{10, 2}, {20, 4}, {30, 1}})
      Exec(QStringLiteral("INSERT INTO Cate_T (CategoryID, LargeCategoryID) VALUES (?, ?)"), {category, large});
    Environment->ApplicationKinds = TIntSet{akAdmin};
  }

  // A staff member of the global lists, in his shop; the active ones also in the active list.
  TStaff* AddStaff(int id, int shop, bool active, const QString& first) {
    auto made = TStaff::NewWithID(id, QString());
    TStaff* staff = made.get();
    staff->FamilyName = QStringLiteral("担当");
    staff->FirstName = first;
    staff->Active = active;
    AllStaffList->Add(std::move(made));
    if (shop > 0) staff->SetShop(ShopList->FindByID(shop));
    if (active) ActiveStaffList->AddItem(staff, false);
    return staff;
  }
  void AddApproach(int slip, TDateTime date, int staff, int itemType, int category, double sales = 0) {
    Exec(QStringLiteral("INSERT INTO Slip_Ap (ShopID, SlipID, ItemType, CategoryID, StaffID, ApCount, ApSales, \"Date\") "
                        "VALUES (1, ?, ?, ?, ?, 1, ?, ?)"),
         {slip, itemType, category, staff, sales, date});
  }
  void AddPoints(int year, int month, int staff, int shop, const std::array<int, 4>& points, bool enabled = true) {
    Exec(QStringLiteral("INSERT INTO tikibrz (\"Year\", \"Month\", StaffID, ShopID, Enabled, ColorAP, TenpanSales, AGAP, "
                        "Kaikin, AddPoint) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
         {year, month, staff, shop, enabled ? 1 : 0, points[0], points[1], points[2], points[3],
          points[0] + points[1] + points[2] + points[3]});
  }
  QStringList Select(const QString& sql) {
    QStringList out;
    for (const auto& r : Db().SelectRows(sql)) {
      QStringList fields;
      for (const QVariant& v : r) fields << v.toString();
      out << fields.join(u'|');
    }
    return out;
  }
  QStringList MonthRows(int year, int month) {
    return Select(QStringLiteral("SELECT StaffID, ShopID, Enabled, ColorAP, TenpanSales, AGAP, Kaikin, AddPoint FROM tikibrz "
                                 "WHERE \"Year\" = %1 AND \"Month\" = %2 ORDER BY StaffID")
                      .arg(year)
                      .arg(month));
  }
  QStringList RankingRows() {
    return Select(QStringLiteral("SELECT ID, \"担当者名\", \"カラーAP\", \"トリートメントAP\", \"店販売上\" "
                                 "FROM temp.\"~Ranking_Tvq\" ORDER BY ID"));
  }
  // Columns 0 to 3 of a ranking grid, or 0 to 5 of the staff grid, row by row.
  static QStringList Cells(const TStringGrid* grid, int cols) {
    QStringList rows;
    for (int r = 1; r < grid->RowCount(); ++r) rows << grid->Rows(r).mid(0, cols).join(u'|');
    return rows;
  }
  // The editor run for a month: drive gets it inside its modal run and gives the result.
  bool RunEditor(int year, int month, std::function<int(TTikiBreezePointEditor&)> drive) {
    TTikiBreezePointEditor* editor = GetTikiBreezePointEditor();
    Dialogs.Push(TDialogAnswer::FormDriven([editor, drive](QDialog&) { return drive(*editor); }));
    return editor->Execute(year, month);
  }
  // OK with the confirmation answered; gives the dialog's result (0 while it stays open).
  static int ClickOK(TTikiBreezePointEditor& editor, TScriptedDialogs& dialogs, int confirm = mrYes) {
    dialogs.Push(TDialogAnswer::Message(confirm));
    editor.setResult(0);
    editor.ButtonOK->Click();
    return editor.result();
  }
};

// The work table: one row per staff member with approaches of the period, every category
// empty where he has none; an unknown category counts in neither count, its retail sales
// still count; an unknown staff ID has an empty name; the days outside are left out.
TEST_F(NelvaPoints, TheMonthRankingTable) {
  AddStaff(1, 1, true, QStringLiteral("一"));
  AddStaff(2, 1, true, QStringLiteral("二"));
  AddStaff(3, 2, false, QStringLiteral("三"));  // left: still named
  AddApproach(1, Day(3, 1), 1, 0, 10);
  AddApproach(2, Day(3, 15), 1, 0, 10);
  AddApproach(3, Day(3, 31), 1, 0, 10);  // the last day counts
  AddApproach(3, Day(3, 31), 1, 0, 20);
  AddApproach(4, Day(3, 5), 1, 1, 10, 1000);  // a retail line counts only as sales
  AddApproach(5, Day(3, 6), 1, 1, 0, 500);
  AddApproach(6, Day(3, 7), 1, 0, 30);  // another large category
  AddApproach(7, Day(3, 8), 2, 0, 10);
  AddApproach(8, Day(3, 9), 2, 0, 10);
  AddApproach(9, Day(3, 10), 3, 0, 99);  // category missing from Cate_T
  AddApproach(9, Day(3, 10), 3, 1, 99, 800);
  AddApproach(10, Day(3, 11), 77, 0, 20);  // a staff ID nobody knows
  AddApproach(11, Day(2, 29), 1, 0, 10);   // February
  AddApproach(12, Day(4, 1), 2, 1, 10, 300);  // April
  TDModuleNelva* dm = GetDModuleNelva();
  EXPECT_EQ(GetDModuleNelva(), dm);
  AddApproach(13, Day(3, 12), 70000, 0, 10);  // beyond the short "ID": left out, the rest built
  dm->BuildMonthRanking(Day(3, 1), Day(3, 31));
  EXPECT_FALSE(dm->TableRanking.Active());
  dm->TableRanking.Open();
  EXPECT_EQ(dm->TableRanking.KeyFieldNames(), QStringList{QStringLiteral("ID")});
  dm->TableRanking.Close();
  EXPECT_EQ(RankingRows(), (QStringList{QStringLiteral("1|担当 一|3|1|1500"), QStringLiteral("2|担当 二|2||"),
                                        QStringLiteral("3|担当 三|||800"), QStringLiteral("77|||1|")}));
  // The build starts afresh: a period without approaches leaves the table empty.
  dm->BuildMonthRanking(Day(1, 1), Day(1, 31));
  EXPECT_TRUE(RankingRows().isEmpty());
}

// The ranking grid over prepared work-table rows: the best value's staff all checked, five
// rows and beyond them only ties with the best, six rows at least; nobody above 0 reads
// "（データなし）".
TEST_F(NelvaPoints, TheRankingGridShowsFiveAndTheTiesWithTheBest) {
  struct TCase {
    const char* Name;
    std::vector<int> Values;  // "カラーAP" of staff 1, 2, ...; -1 empty
    QStringList Rows;         // 選択|ID|成績 of the rows shown
    int RowCount;
  };
  const std::vector<TCase> cases = {
      {"three share the best", {5, 7, 4, 7, 3, 7, 2}, {"1|2|7", "1|4|7", "1|6|7", "0|1|5", "0|3|4"}, 6},
      {"ties beyond five", {7, 7, 7, 7, 7, 7, 7, 6}, {"1|1|7", "1|2|7", "1|3|7", "1|4|7", "1|5|7", "1|6|7", "1|7|7"}, 8},
      {"fewer than five", {1500, -1}, {"1|1|1,500", "0|2|0", "||", "||", "||"}, 6},
      {"nobody above 0", {0, -1}, {"|（データなし）|", "||", "||", "||", "||"}, 6},
  };
  TTikiBreezePointEditor* editor = GetTikiBreezePointEditor();
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    GetDModuleNelva()->BuildMonthRanking(Day(1, 1), Day(1, 31));  // an empty table
    for (size_t i = 0; i < c.Values.size(); ++i)
      Exec(QStringLiteral("INSERT INTO temp.\"~Ranking_Tvq\" (ID, \"担当者名\", \"カラーAP\") VALUES (?, ?, ?)"),
           {int(i) + 1, QStringLiteral("S%1").arg(i + 1), c.Values[i] < 0 ? QVariant() : QVariant(c.Values[i])});
    editor->FillRankingGrid(editor->GridColorAP, QStringLiteral("カラーAP"));
    TJrelStringGrid* grid = editor->GridColorAP;
    QStringList shown;
    for (int r = 1; r < grid->RowCount(); ++r)
      shown << grid->Cells(0, r) + u'|' + grid->Cells(1, r) + u'|' + grid->Cells(3, r);
    EXPECT_EQ(shown.mid(0, c.Rows.size()), c.Rows);
    EXPECT_EQ(grid->RowCount(), c.RowCount);
    EXPECT_EQ(grid->Rows(0), (QStringList{"選択", "ID", "名前", "成績"}));
    for (int r = 1; r < grid->RowCount(); ++r)
      if (!grid->Cells(1, r).isEmpty() && grid->Cells(1, r) != QStringLiteral("（データなし）"))
        EXPECT_EQ(TTikiBreezePointEditor::RowStaffID(grid, r), grid->Cells(1, r).toInt());
  }
}

// A run of the editor for April: the rankings of March, the staff rows (the active staff and
// those with points stored for April, by ID; a member who left named from the full list, an
// unknown one "?"), the apply button (one point for the checked staff only) and full
// attendance for all; OK saves a row per staff member, blanks and non-numbers as 0.
TEST_F(NelvaPoints, TheEditorRanksMarchAndSavesApril) {
  AddStaff(1, 1, true, QStringLiteral("一"));
  AddStaff(2, 2, true, QStringLiteral("二"));
  AddStaff(5, 0, true, QStringLiteral("五"));  // no shop
  AddStaff(4, 1, false, QStringLiteral("四"));  // left
  for (int slip : {1, 2}) AddApproach(slip, Day(3, 3), 2, 0, 10);
  AddApproach(3, Day(3, 3), 1, 0, 10);
  AddApproach(4, Day(3, 4), 1, 1, 0, 2000);
  AddApproach(5, Day(2, 4), 1, 0, 20);  // February: not in March's ranking
  AddApproach(6, Day(3, 5), 77, 0, 20);  // the best in treatment, but without a staff row
  AddPoints(2024, 4, 4, 1, {1, 0, 2, 1});
  AddPoints(2024, 4, 88, 3, {0, 0, 0, 1});
  AddPoints(2024, 3, 1, 1, {9, 9, 9, 9});  // another month stays

  const bool saved = RunEditor(2024, 4, [this](TTikiBreezePointEditor& e) {
    EXPECT_EQ(e.windowTitle(), QStringLiteral("TikiBreezeポイント"));
    EXPECT_EQ(e.ButtonMonthDirect->Caption(), QStringLiteral("2024年4月"));
    EXPECT_EQ(e.GroupRanking->title(), QStringLiteral("2024年03月度のランキング"));
    EXPECT_EQ(Cells(e.GridColorAP, 4).mid(0, 2), (QStringList{"1|2|担当 二|2", "0|1|担当 一|1"}));
    EXPECT_EQ(Cells(e.GridItemAP, 4).mid(0, 1), (QStringList{"1|1|担当 一|2,000"}));
    EXPECT_EQ(Cells(e.GridTreatAP, 4).mid(0, 1), (QStringList{"1|77||1"}));
    for (TJrelStringGrid* grid : {e.GridColorAP, e.GridItemAP, e.GridTreatAP, e.GridStaff})
      EXPECT_EQ(grid->DefaultRowHeight(), 18) << grid->objectName().toStdString();
    // Only the four point columns are edited, as integers with spin buttons.
    for (int c = 0; c < e.GridStaff->ColCount(); ++c) {
      const bool points = c >= 2 && c <= 5;
      const TJrelGridColumn* column = e.GridStaff->ColumnOf(c);
      if (!column) {
        ADD_FAILURE() << "no column item " << c;
        continue;
      }
      EXPECT_EQ(column->CanEdit, points) << c;
      EXPECT_EQ(column->ButtonStyle() == cbsSpin, points) << c;
      EXPECT_EQ(column->DataType == dtInteger, points) << c;
    }
    EXPECT_EQ(Cells(e.GridStaff, 6), (QStringList{"1|担当 一||||", "2|担当 二||||", "4|担当 四|1|0|2|1",
                                                  "5|担当 五||||", "88|?|0|0|0|1"}));
    EXPECT_EQ(e.GridStaff->Rows(0).mid(0, 6), (QStringList{"ID", "名前", "カラーAP", "店販売上", "トリートメントAP", "皆勤"}));
    EXPECT_EQ(e.TabsShop->count(), 0);
    e.GridStaff->SetCells(2, 1, QStringLiteral("5"));  // replaced by the apply button
    e.GridStaff->SetCells(2, 3, QStringLiteral("3"));  // staff 4, not checked: kept
    e.GridColorAP->SetCells(0, 2, QStringLiteral("1"));  // staff 1 checked by hand too
    e.GridItemAP->SetCells(0, 1, QStringLiteral("0"));  // staff 1 unchecked
    e.ButtonApplyPoints->Click();
    EXPECT_EQ(Cells(e.GridStaff, 5), (QStringList{"1|担当 一|1||", "2|担当 二|1||", "4|担当 四|3|0|2",
                                                  "5|担当 五|||", "88|?|0|0|0"}));
    EXPECT_EQ(e.GridStaff->Rows(0).mid(0, 6), (QStringList{"ID", "名前", "カラーAP", "店販売上", "トリートメントAP", "皆勤"}));
    e.ButtonKaikinAll->Click();
    for (int r = 1; r < e.GridStaff->RowCount(); ++r) EXPECT_EQ(e.GridStaff->Cells(5, r), QStringLiteral("1"));
    e.GridStaff->SetCells(3, 4, QStringLiteral("abc"));
    e.GridStaff->SetCells(4, 4, QStringLiteral("1.5"));
    e.GridStaff->SetCells(5, 5, QString());
    // The confirmation's Cancel keeps the dialog open and saves nothing.
    EXPECT_EQ(ClickOK(e, Dialogs, mrCancel), 0);
    EXPECT_EQ(MonthRows(2024, 4).size(), 2);
    return ClickOK(e, Dialogs);
  });
  EXPECT_TRUE(saved);
  EXPECT_EQ(Dialogs.Last().Text, QStringLiteral("ポイントデータを保存します。よろしいですか？"));
  const QStringList april = {"1|1|1|1|0|0|1|2", "2|2|1|1|0|0|1|2", "4|1|1|3|0|2|1|6", "5|0|1|0|0|0|1|1",
                             "88|0|1|0|0|0|0|0"};
  EXPECT_EQ(MonthRows(2024, 4), april);
  EXPECT_EQ(MonthRows(2024, 3), (QStringList{"1|1|1|9|9|9|9|36"}));

  // Saved again as it stands: the same rows. All blank: four zeros and AddPoint 0 each.
  EXPECT_TRUE(RunEditor(2024, 4, [this](TTikiBreezePointEditor& e) { return ClickOK(e, Dialogs); }));
  EXPECT_EQ(MonthRows(2024, 4), april);
  EXPECT_TRUE(RunEditor(2024, 4, [this](TTikiBreezePointEditor& e) {
    for (int r = 1; r < e.GridStaff->RowCount(); ++r)
      for (int c = 2; c <= 5; ++c) e.GridStaff->SetCells(c, r, QString());
    return ClickOK(e, Dialogs);
  }));
  EXPECT_EQ(MonthRows(2024, 4), (QStringList{"1|1|1|0|0|0|0|0", "2|2|1|0|0|0|0|0", "4|1|1|0|0|0|0|0",
                                             "5|0|1|0|0|0|0|0", "88|0|1|0|0|0|0|0"}));
  // Cancel saves nothing.
  EXPECT_FALSE(RunEditor(2024, 4, [](TTikiBreezePointEditor& e) {
    e.ButtonKaikinAll->Click();
    e.ButtonCancel->Click();
    return e.result();
  }));
  EXPECT_EQ(MonthRows(2024, 4).size(), 5);
  EXPECT_EQ(MonthRows(2024, 4)[0], QStringLiteral("1|1|1|0|0|0|0|0"));
}

// A previous month without approaches: "（データなし）" in all three grids with six rows, and
// the apply button changes nothing.
TEST_F(NelvaPoints, APreviousMonthWithoutApproachesOffersNobody) {
  AddStaff(1, 1, true, QStringLiteral("一"));
  AddApproach(1, Day(3, 3), 1, 0, 10);  // March, not January
  EXPECT_FALSE(RunEditor(2024, 2, [](TTikiBreezePointEditor& e) {
    for (TJrelStringGrid* grid : {e.GridColorAP, e.GridItemAP, e.GridTreatAP}) {
      EXPECT_EQ(grid->RowCount(), 6);
      EXPECT_EQ(grid->Cells(1, 1), QStringLiteral("（データなし）"));
      EXPECT_EQ(grid->Cells(0, 1), QString());
      EXPECT_EQ(TTikiBreezePointEditor::RowStaffID(grid, 1), 0);
    }
    e.GridStaff->SetCells(2, 1, QStringLiteral("4"));
    e.ButtonApplyPoints->Click();
    EXPECT_EQ(Cells(e.GridStaff, 6), (QStringList{"1|担当 一|4|||"}));
    return mrCancel;
  }));
}

// The month menu: twelve months of the year, the years around it, this month and last
// month; a month chosen reloads the dialog for it and drops what was typed.
TEST_F(NelvaPoints, TheMonthMenuSwitchesTheMonthAndDropsUnsavedInput) {
  AddStaff(1, 1, true, QStringLiteral("一"));
  AddPoints(2024, 4, 1, 1, {2, 0, 0, 0});
  AddPoints(2023, 12, 1, 1, {0, 3, 0, 0});
  EXPECT_FALSE(RunEditor(2024, 4, [](TTikiBreezePointEditor& e) {
    e.GridStaff->SetCells(2, 1, QStringLiteral("9"));
    e.BuildMonthMenu(2023);
    QList<QAction*> items = e.PopupMonth->actions();
    QStringList captions;
    for (QAction* a : items) captions << (a->isSeparator() ? QStringLiteral("-") : a->text());
    EXPECT_EQ(captions, (QStringList{"2023年1月", "2023年2月", "2023年3月", "2023年4月", "2023年5月", "2023年6月",
                                     "2023年7月", "2023年8月", "2023年9月", "2023年10月", "2023年11月", "2023年12月", "-",
                                     "前の年", "次の年", "-", "今月", "先月"}));
    // "前の年" and "次の年" only show another year's months again.
    e.MonthItemClick(items[13]);
    QCoreApplication::processEvents();
    EXPECT_EQ(e.PopupMonth->actions().value(0)->text(), QStringLiteral("2022年1月"));
    e.PopupMonth->hide();
    e.MonthItemClick(e.PopupMonth->actions().value(14));
    QCoreApplication::processEvents();
    EXPECT_EQ(e.PopupMonth->actions().value(11)->text(), QStringLiteral("2023年12月"));
    e.PopupMonth->hide();
    EXPECT_EQ(e.Month(), 4);
    EXPECT_EQ(e.GridStaff->Cells(2, 1), QStringLiteral("9"));
    items = e.PopupMonth->actions();
    e.MonthItemClick(items[11]);
    EXPECT_EQ(e.Year(), 2023);
    EXPECT_EQ(e.Month(), 12);
    EXPECT_EQ(e.ButtonMonthDirect->Caption(), QStringLiteral("2023年12月"));
    EXPECT_EQ(e.GroupRanking->title(), QStringLiteral("2023年11月度のランキング"));
    EXPECT_EQ(Cells(e.GridStaff, 4), (QStringList{"1|担当 一|0|3"}));
    e.MonthItemClick(items[17]);  // 先月: March 2024 by the clock
    EXPECT_EQ(e.Month(), 3);
    e.MonthItemClick(items[16]);  // 今月
    EXPECT_EQ(e.Year(), 2024);
    EXPECT_EQ(e.Month(), 4);
    EXPECT_EQ(Cells(e.GridStaff, 3), (QStringList{"1|担当 一|2"}));  // the 9 is gone
    return mrCancel;
  }));
  EXPECT_EQ(MonthRows(2024, 4), (QStringList{"1|1|1|2|0|0|0|2"}));
}

// A save that fails at the delete or at a row keeps the month's stored rows, tells the staff
// once that nothing was saved and keeps the dialog open with the input.
TEST_F(NelvaPoints, AFailedSaveLeavesTheMonthAsItWas) {
  AddStaff(1, 1, true, QStringLiteral("一"));
  AddStaff(2, 1, true, QStringLiteral("二"));
  AddPoints(2024, 4, 1, 1, {1, 1, 1, 1});
  AddPoints(2024, 4, 2, 1, {2, 0, 0, 0});
  const QStringList before = MonthRows(2024, 4);
  for (const char* trigger : {"BEFORE DELETE ON tikibrz", "BEFORE INSERT ON tikibrz WHEN NEW.StaffID = 2"}) {
    SCOPED_TRACE(trigger);
    Exec(QStringLiteral("CREATE TRIGGER fail_save %1 BEGIN SELECT RAISE(ABORT, 'disk full'); END")
             .arg(QString::fromLatin1(trigger)));
    Db().SchemaChanged();
    const int logged = Dialogs.Log().size();
    EXPECT_FALSE(RunEditor(2024, 4, [this](TTikiBreezePointEditor& e) {
      e.ButtonKaikinAll->Click();
      e.GridStaff->SetCells(2, 1, QStringLiteral("7"));
      Dialogs.Push(TDialogAnswer::Message(mrYes));
      Dialogs.Push(TDialogAnswer::Message(mrOk));  // the error
      e.setResult(0);
      e.ButtonOK->Click();
      EXPECT_EQ(e.result(), 0) << "the dialog stays open";
      EXPECT_EQ(e.GridStaff->Cells(2, 1), QStringLiteral("7"));
      return mrCancel;
    }));
    // The form, the confirmation, one error message.
    ASSERT_EQ(Dialogs.Log().size(), logged + 3);
    EXPECT_TRUE(Dialogs.Last().Text.contains(QStringLiteral("保存できませんでした"))) << Dialogs.Last().Text.toStdString();
    EXPECT_FALSE(Dialogs.Last().Text.contains(QStringLiteral("disk full")));
    EXPECT_EQ(MonthRows(2024, 4), before);
    Exec(QStringLiteral("DROP TRIGGER fail_save"));
    Db().SchemaChanged();
  }
  // Once the fault is gone the same save goes through.
  EXPECT_TRUE(RunEditor(2024, 4, [this](TTikiBreezePointEditor& e) {
    e.ButtonKaikinAll->Click();
    return ClickOK(e, Dialogs);
  }));
  EXPECT_EQ(MonthRows(2024, 4), (QStringList{"1|1|1|1|1|1|1|4", "2|1|1|2|0|0|1|3"}));
}

// The month's replacement: a staff member missing from the new rows loses his row, an entry
// without a staff ID is no row, the other months stay; the delete takes year and month.
TEST_F(NelvaPoints, SavingAMonthReplacesItWhole) {
  AddPoints(2024, 4, 1, 1, {1, 1, 1, 1});
  AddPoints(2024, 4, 2, 1, {2, 0, 0, 0});
  AddPoints(2023, 4, 2, 1, {3, 0, 0, 0});
  AddPoints(2024, 3, 2, 1, {4, 0, 0, 0});
  TDModuleNelva* dm = GetDModuleNelva();
  dm->SaveMonthPoints(2024, 4, {{1, 2, 0, 5, 0, 1}, {0, 1, 9, 9, 9, 9}});
  EXPECT_EQ(MonthRows(2024, 4), (QStringList{"1|2|1|0|5|0|1|6"}));
  EXPECT_EQ(MonthRows(2023, 4), (QStringList{"2|1|1|3|0|0|0|3"}));
  EXPECT_EQ(MonthRows(2024, 3), (QStringList{"2|1|1|4|0|0|0|4"}));
  EXPECT_FALSE(dm->TablePoint.Active());
  dm->DeleteMonthPoints(2024, 3);
  EXPECT_TRUE(MonthRows(2024, 3).isEmpty());
  EXPECT_EQ(MonthRows(2023, 4).size(), 1);
  EXPECT_EQ(MonthRows(2024, 4).size(), 1);
}

// The dialog itself refuses a PC without the master-administration role.
TEST_F(NelvaPoints, TheEditorNeedsTheAdministrationRole) {
  Environment->ApplicationKinds = TIntSet{akOffice};
  Dialogs.Push(TDialogAnswer::Message(mrOk));
  EXPECT_FALSE(GetTikiBreezePointEditor()->Execute(2024, 4));
  EXPECT_EQ(Dialogs.Log().size(), 1);
  EXPECT_EQ(Dialogs.Last().Kind, TDialogKind::Message);
}

class TikiBreezeSheet : public NelvaPoints {
 protected:
  TFormTikiBreeze* Open() {
    TFormTikiBreeze* page = KeepOnce(GetFormTikiBreeze());
    EXPECT_EQ(GetFormTikiBreeze(), page);
    return page;
  }
};

// No stored rows: the heading and one empty row; the month's title; the tabs; no print or
// export; the sheet's own controls.
TEST_F(TikiBreezeSheet, WithoutPointsTheHeadingAndOneEmptyRow) {
  ShopList->FindByID(3)->SetEnabled(false);
  TFormTikiBreeze* page = Open();
  EXPECT_EQ(page->Caption(), QStringLiteral("ティキブリーズ集計表"));
  EXPECT_EQ(page->Title(), QStringLiteral("2024年04月までのポイント集計表"));
  EXPECT_EQ(page->TermMode, 1);
  EXPECT_EQ(page->TaxType, 0);
  EXPECT_TRUE(page->PanelOffice->isHidden());
  EXPECT_FALSE(page->PanelAnalyzeOption->isHidden());
  EXPECT_TRUE(page->ButtonPrint->isHidden());
  EXPECT_TRUE(page->ButtonExport->isHidden());
  EXPECT_FALSE(page->ButtonSpacer->isEnabled());
  ASSERT_EQ(page->TabsMain->count(), 3);
  EXPECT_EQ(page->TabsMain->tabText(0), QStringLiteral("全店舗"));
  EXPECT_EQ(page->TabsMain->tabText(2), QStringLiteral("店2"));
  TStringGrid* grid = page->GridData;
  EXPECT_EQ(grid->RowCount(), 2);
  EXPECT_EQ(grid->ColCount(), 9);
  EXPECT_EQ(grid->FixedCols(), 2);
  EXPECT_EQ(Rows(grid)[0], QStringLiteral("ID|スタッフ名|店舗名|総ポイント||カラー|店販売上|トリートメント|皆勤"));
  EXPECT_EQ(Rows(grid)[1], QStringLiteral("||||||||"));
}

// Every stored, enabled month up to the shown one counts (no lower bound); a member who left
// or is not enabled is not shown; a member who moved counts under his current shop with all
// his points; the detail columns switch by their widths without a new read.
TEST_F(TikiBreezeSheet, PointsUpToTheMonthPerCurrentShop) {
  AddStaff(1, 1, true, QStringLiteral("一"));
  AddStaff(2, 2, true, QStringLiteral("二"));  // moved from shop 1 to shop 2
  AddStaff(4, 1, false, QStringLiteral("四"));  // left
  TStaff* off = AddStaff(6, 1, true, QStringLiteral("六"));
  AddStaff(7, 0, true, QStringLiteral("七"));  // no shop
  AddPoints(2023, 4, 1, 1, {1, 0, 0, 0});
  AddPoints(2024, 3, 1, 1, {0, 2, 0, 0});
  AddPoints(2024, 4, 1, 1, {0, 0, 3, 1});
  AddPoints(2024, 5, 1, 1, {50, 0, 0, 0});  // after the month
  AddPoints(2024, 2, 1, 1, {40, 0, 0, 0}, false);  // not enabled
  AddPoints(2024, 1, 2, 1, {1, 1, 0, 0});  // earned in shop 1
  AddPoints(2024, 4, 2, 2, {0, 0, 0, 1});
  AddPoints(2024, 4, 4, 1, {5, 5, 5, 5});
  AddPoints(2024, 4, 6, 1, {5, 5, 5, 5});
  AddPoints(2024, 4, 7, 0, {0, 0, 0, 2});
  off->Active = false;  // still in the active list, but not enabled
  TFormTikiBreeze* page = Open();
  TStringGrid* grid = page->GridData;
  const QStringList all = {"1|担当 一|店1|7||1|2|3|1", "2|担当 二|店2|3||1|1|0|1", "7|担当 七|-|2||0|0|0|2"};
  EXPECT_EQ(Rows(grid).mid(1), all);
  for (const auto& [tab, ids] : {std::pair{1, QStringList{"1"}}, {2, QStringList{"2"}}, {0, QStringList{"1", "2", "7"}}}) {
    page->TabsMain->setCurrentIndex(tab);
    QStringList shown;
    for (int r = 1; r < grid->RowCount(); ++r) shown << grid->Cells(0, r);
    EXPECT_EQ(shown, ids) << tab;
  }
  // March: April's points are left out.
  page->SetMonth(2024, 3);
  EXPECT_EQ(page->Title(), QStringLiteral("2024年03月までのポイント集計表"));
  EXPECT_EQ(Rows(grid).mid(1), (QStringList{"1|担当 一|店1|3||1|2|0|0", "2|担当 二|店2|2||1|1|0|0"}));

  page->SetMonth(2024, 4);
  EXPECT_EQ(grid->ColWidths(4), -1);
  for (int c = 5; c <= 8; ++c) EXPECT_EQ(grid->ColWidths(c), -1) << c;
  EXPECT_EQ(grid->ColWidths(3), 80);
  Exec(QStringLiteral("DELETE FROM tikibrz"));  // what shows now comes from the grid alone
  page->CBoxShowDetail->click();
  for (int c = 5; c <= 8; ++c) EXPECT_EQ(grid->ColWidths(c), 80) << c;
  EXPECT_EQ(grid->ColWidths(4), -1);
  EXPECT_EQ(Rows(grid).mid(1), all);
  page->CBoxShowDetail->click();
  for (int c = 5; c <= 8; ++c) EXPECT_EQ(grid->ColWidths(c), -1) << c;
}

// "追加と修正" needs the master-administration role; with it, it opens the editor for the
// shown month and the sheet shows what was saved.
TEST_F(TikiBreezeSheet, TheEditButtonOpensTheEditorForTheShownMonth) {
  AddStaff(1, 1, true, QStringLiteral("一"));
  Environment->ApplicationKinds = TIntSet{akOffice};
  TFormTikiBreeze* page = Open();
  page->RefreshPage();
  EXPECT_FALSE(page->ButtonAddOrEdit->isEnabled());
  EXPECT_EQ(page->GridData->RowCount(), 2);
  Environment->ApplicationKinds = TIntSet{akAdmin};
  page->RefreshPage();
  ASSERT_TRUE(page->ButtonAddOrEdit->isEnabled());
  page->SetMonth(2024, 2);
  Dialogs.Push(TDialogAnswer::FormDriven([this](QDialog& d) {
    auto& e = static_cast<TTikiBreezePointEditor&>(d);
    EXPECT_EQ(e.Year(), 2024);
    EXPECT_EQ(e.Month(), 2);
    e.GridStaff->SetCells(3, 1, QStringLiteral("4"));
    return ClickOK(e, Dialogs);
  }));
  page->ButtonAddOrEdit->Click();
  EXPECT_EQ(Rows(page->GridData).mid(1), (QStringList{"1|担当 一|店1|4||0|4|0|0"}));
}

}  // namespace
}  // namespace vesmar::test
