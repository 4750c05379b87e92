// The slip editor: typed amounts with the totals and the formula rows that name rows, the
// cells that may be edited, the popup's states, the shown score items, a score file, rows
// taken from the library, and Cancel leaving the caller's slip as it was.
#include "SalaryEditorsFixture.h"

#include "salary/editors/QaSalaryRowEditorFm.h"
#include "salary/editors/QaSalaryRowSelectorFm.h"
#include "salary/editors/QaSalarySlipEditorFm.h"
#include "salary/model/QaSalaryXML.h"
#include "salary/model/QaScoreXML.h"
#include "platform/rtl/Formats.h"

#include <QAction>
#include <QTabWidget>
#include <QImage>
#include <QFontMetrics>
#include <QCoreApplication>
#include <QLabel>
#include <QFile>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTreeWidget>

namespace vesmar::test {
namespace {

// The row goes into the slip's list and the pointer returned is for the test's use; no test
// deletes it. No RowID is set here: the fixture counts on Add numbering the rows 1, 2, 3 and so on
// in the order of the calls.
TQaSalaryRow* AddSlipRow(TQaSalarySlip& slip, const QString& caption, uint8_t type) {
  auto* row = new TQaSalaryRow;
  row->Caption = caption;
  row->RowType = type;
  slip.Rows()->Add(row);
  return row;
}

// Gives the slip as one XML text, so that two calls can be compared to see whether anything
// written there changed. The checks are EXPECT, since ASSERT cannot be used in a function that
// returns a value; a failed write is reported and the text is still returned.
QString SlipXml(TQaSalarySlip* slip) {
  TQaSalarySlipXML w;
  w.Target = slip;
  QString xml;
  EXPECT_TRUE(w.WriteObject());
  EXPECT_TRUE(w.GetXMLText(xml));
  return xml;
}

// Members are built in the order declared, and that order matters: Slip must stand before the row
// pointers, whose initialisers add to it, and the call order of AddSlipRow fixes the row numbers.
// A row inserted in the middle would shift the numbers that TotalRows names and the grid rows the
// tests use.
struct SlipEditorTest : ::testing::Test {
  TEditorFolder Folder;
  TEditorDialogs Dialogs;
  std::unique_ptr<TQaSalarySlipEditor> Editor{TCustomSmallDlg::Create<TQaSalarySlipEditor>()};
  TQaSalarySlip Slip;
  TQaSalaryRow* Heading = AddSlipRow(Slip, QStringLiteral("支給"), srHeading);  // RowID 1
  TQaSalaryRow* Base = AddSlipRow(Slip, QStringLiteral("基本給"), srAmount);    // 2
  TQaSalaryRow* Extra = AddSlipRow(Slip, QStringLiteral("手当"), srAmount);     // 3
  TQaSalaryRow* Blank = AddSlipRow(Slip, QString(), srBlank);                   // 4
  TQaSalaryRow* Total = AddSlipRow(Slip, QStringLiteral("支給合計"), srTotal);  // 5

  SlipEditorTest() {
    Slip.Caption = QStringLiteral("2026年11月");
    Slip.EmployeeCode = QStringLiteral("0012");
    Slip.EmployeeName = QStringLiteral("山田");
    // 手当 is calculated as 基本給 / 10, one symbol for each part of the formula. Its amount stays 0
    // until something calculates it: typing 2000 as 基本給 gives 200, and a recalculation at 1000
    // gives 100.
    Extra->ValueType = svAuto;
    TQaCalcSymbolList* s = Extra->Expression()->Expression()->Symbols();
    for (const char* t : {"基本給", "/", "10"}) s->Add(TQaCalcSymbol::CreateFromText(QString::fromUtf8(t)));
    Total->TotalValueType = 0;
    // These are RowIDs written as text, not positions in the list: 2 is 基本給 and 3 is 手当.
    Total->TotalRows = QStringList({"2", "3"});
    Base->Value = Currency(1000);
  }

  // Types an amount in column 3. The cell is made current first because the editor switches
  // goEditing with the current cell. Row 0 of the grid holds the headings, so grid row 2 is item 1
  // of the list.
  void Type(int gridRow, const QString& text) {
    Editor->GridSalary->SetCol(3);
    Editor->GridSalary->SetRow(gridRow);
    EditCell(Editor->GridSalary, 3, gridRow, text);
  }
};

TEST_F(SlipEditorTest, TypedAmountsUpdateTotalsAndFormulaRows) {
  TQaSalarySlipEditor* e = Editor.get();
  e->SetSlip(&Slip);
  EXPECT_EQ(e->windowTitle(), QStringLiteral("2026年11月"));
  EXPECT_EQ(e->PanelInfo->text(), QStringLiteral("[ 0012 ]  山田"));
  TStringGrid* g = e->GridSalary;
  // One heading line and the five rows of the slip.
  EXPECT_EQ(g->RowCount(), 6);
  EXPECT_EQ(g->Cells(3, 2), QStringLiteral("1,000"));
  Type(2, QStringLiteral("12,345"));
  // The editor works on its own copy, so typed amounts are looked for in WorkSlip and not in Slip.
  TQaSalarySlip* w = e->WorkSlip();
  EXPECT_EQ(w->Rows()->GetItem(1)->Value, Currency(12345));
  // 12345 / 10 is 1234.5, shown without decimals as 1,235.
  EXPECT_EQ(g->Cells(3, 3), QStringLiteral("1,235")) << "the formula row naming 基本給 follows at once";
  // Compared with the sum of the two stored values rather than a fixed figure, so the check holds
  // whether 手当 keeps 1234.5 or a rounded amount.
  EXPECT_EQ(w->Rows()->GetItem(4)->Value, w->Rows()->GetItem(1)->Value + w->Rows()->GetItem(2)->Value);
  EXPECT_EQ(g->Cells(3, 5), FormatFloat(QStringLiteral(",0"), w->Rows()->GetItem(4)->Value.ToDouble()));

  // Commas are dropped wherever they stand, so "1,2,3" reads as 123; a decimal point, an empty
  // text and letters are not read. The amounts read run from -2147483646 to 2147483647, and the
  // next number on either side is refused.
  const struct {
    const char* Text;
    int Yen;
    bool Read;
  } amounts[] = {{"1234.5", 0, false}, {"", 0, false}, {"-2147483647", 0, false}, {"-2147483646", -2147483646, true},
                 {"2147483647", 2147483647, true}, {"2147483648", 0, false}, {"1,2,3", 123, true}, {"abc", 0, false}};
  for (const auto& a : amounts) {
    SCOPED_TRACE(a.Text);
    // A new row for each text, so that an amount read in one case cannot stand in for the result
    // of the next.
    TQaSalaryRow row;
    EXPECT_EQ(TQaSalarySlipEditor::ParseAmount(&row, QString::fromUtf8(a.Text)), a.Read);
    EXPECT_EQ(row.Value, Currency(a.Yen));
  }
  // A text that cannot be read does not keep the amount typed before: 12345 becomes 0, and the
  // formula row and the total follow, 0 / 10 and 0 + 0.
  Type(2, QStringLiteral("1234.5"));
  EXPECT_EQ(w->Rows()->GetItem(1)->Value, Currency(0));
  EXPECT_EQ(g->Cells(3, 5), QStringLiteral("0"));

  // A memo of an amount row is taken; the cells of other rows are not editable.
  g->SetCol(4);
  g->SetRow(2);
  // goEditing belongs to the grid as a whole, so it tells about the current cell only and is read
  // after SetCol and SetRow.
  EXPECT_TRUE(g->Options() & goEditing);
  EditCell(g, 4, 2, QStringLiteral("調整"));
  EXPECT_EQ(w->Rows()->GetItem(1)->Memo, QStringLiteral("調整"));
  // The heading, the blank row and the total. The edit is tried even though goEditing is off, and
  // the row behind the cell must still be unchanged.
  for (int row : {1, 4, 5}) {
    SCOPED_TRACE(row);
    for (int col : {3, 4}) {
      g->SetCol(col);
      g->SetRow(row);
      EXPECT_FALSE(g->Options() & goEditing);
      EditCell(g, col, row, QStringLiteral("77"));
      EXPECT_EQ(w->Rows()->GetItem(row - 1)->Memo, QString());
    }
  }
  // 基本給 is 0 by now, so the total equals 手当 alone; had the typed 77 been taken as the total's
  // amount, the two would differ.
  EXPECT_EQ(w->Rows()->GetItem(4)->Value, w->Rows()->GetItem(2)->Value) << "a total's amount cannot be typed";
}

TEST_F(SlipEditorTest, PopupStatesAndRowMoves) {
  TQaSalarySlipEditor* e = Editor.get();
  TQaSalarySlip empty;
  e->SetSlip(&empty);
  // Without rows the grid still has its heading line and one empty line, so the row count does not
  // tell that the slip is empty; the missing object in column 0 does.
  EXPECT_EQ(e->GridSalary->RowCount(), 2);
  EXPECT_EQ(e->GridSalary->Objects(0, 1), nullptr);
  e->PopupToolPopup();
  for (QAction* a : e->PopupTool->actions())
    if (!a->isSeparator()) {
      EXPECT_FALSE(a->isEnabled()) << a->text().toStdString();
    }

  e->SetSlip(&Slip);
  // The first row cannot go up and the last cannot go down. A single row can be recalculated only
  // at grid row 3, the one svAuto row: 基本給 is typed by hand and 支給合計 is a total.
  const struct {
    int Row;
    bool Up, Down, CalcRow;
  } states[] = {{1, false, true, false}, {2, true, true, false}, {3, true, true, true}, {5, true, false, false}};
  for (const auto& s : states) {
    SCOPED_TRACE(s.Row);
    e->GridSalary->SetRow(s.Row);
    // The states are worked out for the row that is current at the time of the call, so this has
    // to follow SetRow.
    e->PopupToolPopup();
    EXPECT_TRUE(e->popEdit->isEnabled());
    EXPECT_EQ(e->popUp->isEnabled(), s.Up);
    EXPECT_EQ(e->popDown->isEnabled(), s.Down);
    EXPECT_EQ(e->popCalcRow->isEnabled(), s.CalcRow);
  }
  // Moves keep the moved row current; no move past the ends.
  e->GridSalary->SetRow(2);
  e->PopupToolPopup();
  e->popDown->trigger();
  EXPECT_EQ(e->WorkSlip()->Rows()->GetItem(2)->Caption, QStringLiteral("基本給"));
  EXPECT_EQ(e->GridSalary->Row(), 3);
  e->GridSalary->SetRow(1);
  // popMoveClick is called directly, without the menu's disabled state in between, to show that
  // the move itself stops at the ends.
  e->popMoveClick(-1);
  EXPECT_EQ(e->WorkSlip()->Rows()->GetItem(0)->Caption, QStringLiteral("支給"));
  e->GridSalary->SetRow(5);
  e->popMoveClick(1);
  EXPECT_EQ(e->WorkSlip()->Rows()->GetItem(4)->Caption, QStringLiteral("支給合計"));
  e->GridSalary->SetRow(2);  // the second row up to the top
  e->popMoveClick(-1);
  EXPECT_EQ(e->WorkSlip()->Rows()->GetItem(0)->Caption, QStringLiteral("手当"));
  // 手当 is still the current row at the top, so this brings it back to grid row 2, where the
  // formula and deletion steps below expect it.
  e->popMoveClick(1);

  // Answers are queued before the action that opens the dialog, because the action does not return
  // until the dialog has been answered.
  Dialogs.Push(TDialogAnswer::Message(mrOk));
  e->GridSalary->SetRow(2);
  e->PopupToolPopup();
  e->popShowExpression->trigger();
  EXPECT_TRUE(Dialogs.Last().Text.contains(QStringLiteral("手当")));
  Dialogs.Push(TDialogAnswer::Message(mrYes));
  e->popDelete->trigger();
  EXPECT_EQ(Dialogs.Last().Text, QStringLiteral("給与項目：\r\n手当\r\nを削除します。\r\n\r\nよろしいですか？"));
  // The deletion reaches only the working copy; the caller's slip keeps its five rows.
  EXPECT_EQ(e->WorkSlip()->Rows()->Count(), 4);
  EXPECT_EQ(Slip.Rows()->Count(), 5);
}

TEST_F(SlipEditorTest, ScoreItemsShownCorrectedAndLoaded) {
  TQaScoreItemList* items = Slip.Score()->Items();
  // The four values are 1000.25, 2000.5, 3000.75 and 4001. CreateValue gives a smart pointer, and
  // release hands the item over to the list.
  for (int i = 0; i < 4; ++i) items->Add(TQaScoreItem::CreateValue(QStringLiteral("項目%1").arg(i), 1000.25 * (i + 1)).release());
  TQaSalarySlipEditor* e = Editor.get();
  e->ScoreColumns = QStringLiteral("0,1,4,6");
  e->SetSlip(&Slip);
  // With this column setting two of the four items are shown, 項目0 and 項目2. Grid rows and item
  // indexes then no longer run side by side: grid row 2 is item 2, and an edit must find its item
  // through the row shown.
  EXPECT_EQ(e->GridScore->RowCount(), 3);
  EXPECT_EQ(e->GridScore->Cols(0), QStringList({"項目名", "項目0", "項目2"}));
  EXPECT_EQ(e->GridScore->Cells(1, 1), QStringLiteral("1,000.3"));
  EditCell(e->GridScore, 1, 2, QStringLiteral("2,500"));
  // A text that is no number leaves the score as it was, unlike a slip amount, which falls to 0.
  // The kept value is the full 1000.25 and not the 1,000.3 on display.
  EditCell(e->GridScore, 1, 1, QStringLiteral("多い"));
  EXPECT_DOUBLE_EQ(static_cast<double>(e->WorkSlip()->Score()->Items()->GetItem(2)->Value), 2500);
  EXPECT_DOUBLE_EQ(static_cast<double>(e->WorkSlip()->Score()->Items()->GetItem(0)->Value), 1000.25);
  // An empty setting shows all four items. SetSlip copies the slip anew, so the 2,500 typed above
  // is gone from the working copy.
  e->ScoreColumns.clear();
  e->SetSlip(&Slip);
  EXPECT_EQ(e->GridScore->RowCount(), 5);

  // A score file; one with a document type is refused with a message and the score kept.
  TQaScore loaded;
  loaded.Items()->Add(TQaScoreItem::CreateValue(QStringLiteral("技術売上"), 88000).release());
  TQaScoreXML w;
  w.Target = &loaded;
  const QString file = Folder.Path() + QStringLiteral("/score.xml");
  ASSERT_TRUE(w.WriteObject());
  ASSERT_TRUE(w.SaveToFile(file));
  Dialogs.Push(TDialogAnswer::Choice(TDialogKind::OpenFile, file));
  ClickButton(e->ButtonLoadScore);
  EXPECT_EQ(Dialogs.Last().Text, QStringLiteral("成績データ(*.xml)|*.xml"));
  // The loaded score replaces the items rather than adding to them: none of the four earlier ones
  // is left.
  EXPECT_EQ(e->GridScore->Cols(0), QStringList({"項目名", "技術売上"}));
  EXPECT_EQ(e->GridScore->Cells(1, 1), QStringLiteral("88,000"));

  const QString bad = Folder.Path() + QStringLiteral("/entity.xml");
  QFile f(bad);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("<?xml version=\"1.0\"?>\n<!DOCTYPE Score [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>\n"
          "<Score ClassName=\"TQaScore\"><Caption>&x;</Caption></Score>\n");
  f.close();
  Dialogs.Push(TDialogAnswer::Choice(TDialogKind::OpenFile, bad));
  // The refusal opens a message after the file dialog, so a second answer has to be waiting.
  Dialogs.Push(TDialogAnswer::Message(mrOk));
  ClickButton(e->ButtonLoadScore);
  EXPECT_EQ(Dialogs.Last().Type, TMsgDlgType::mtError);
  EXPECT_EQ(e->GridScore->Cols(0), QStringList({"項目名", "技術売上"}));
  // Had the entity been expanded, the text of the file it names would stand in the caption.
  EXPECT_FALSE(e->WorkSlip()->Score()->Caption.contains(QStringLiteral("root")));
}

// The 成績 tab as it is seen: filled before the window shows, its captions are as wide as the
// widest once the grid has its size, and the current cell (総客数, the first) shows its value
// like the others (dark text on white).
TEST_F(SlipEditorTest, TheScoreTabShowsWholeCaptionsAndTheCurrentValue) {
  TQaScoreItemList* items = Slip.Score()->Items();
  for (const char* caption : {"総客数", "前担当新規客数", "紹介客売上"})
    items->Add(TQaScoreItem::CreateValue(QString::fromUtf8(caption), 123).release());
  TQaSalarySlipEditor* e = Editor.get();
  e->SetSlip(&Slip);
  e->show();
  e->PageMain->setCurrentIndex(1);
  // Showing the window and changing the tab leave layout and paint events waiting; until they have
  // run, the grid does not have its final size and the widths below could not be checked.
  QCoreApplication::processEvents();
  TStringGrid* g = e->GridScore;
  ASSERT_EQ(g->Cells(0, 1), QStringLiteral("総客数"));
  EXPECT_EQ(g->Col(), 1);
  EXPECT_EQ(g->Row(), 1);
  const QFontMetrics fm(g->font());
  // 32 pixels are added to the text's width, measured in the grid's own font so that the check
  // does not depend on the machine's fonts.
  EXPECT_EQ(g->ColWidths(0), fm.horizontalAdvance(QStringLiteral("前担当新規客数")) + 32) << "the widest caption";
  const QImage shown = g->viewport()->grab().toImage();
  // Counts the pixels darker than mid grey, starting two pixels inside the cell so that the grid
  // lines and the edge of a frame are left out.
  const auto darkPixels = [&shown](const QRect& cell) {
    int dark = 0;
    for (int y = cell.top() + 2; y < cell.bottom() - 1; ++y)
      for (int x = cell.left() + 2; x < cell.right() - 1; ++x)
        if (qGray(shown.pixel(x, y)) < 128) ++dark;
    return dark;
  };
  EXPECT_GT(darkPixels(g->CellRect(1, 1)), 0) << "総客数's value, on the current cell";
  // An ordinary cell measured the same way: if this fails too, the fault is not with the current
  // cell's colours.
  EXPECT_GT(darkPixels(g->CellRect(1, 2)), 0);
  e->hide();
}

// A row of another salary system joins the slip on OK, none on Cancel; the memo is open for
// typing.
TEST_F(SlipEditorTest, ARowOfAnotherSystemJoinsOnOKOnly) {
  TQaSalarySlipList templates;
  auto other = std::make_unique<TQaSalarySlip>();
  other->ID = QStringLiteral("7");
  other->Caption = QStringLiteral("パート給与体系");
  auto* wage = new TQaSalaryRow;
  wage->Caption = QStringLiteral("時給");
  other->Rows()->Add(wage);
  templates.Add(std::move(other));
  TQaSalarySlipEditor* e = Editor.get();
  e->TemplateList = &templates;
  // The outer function runs while Execute has the editor open. The answers for dialogs opened from
  // inside it are queued there, each just before the action that needs it.
  Dialogs.Push(TDialogAnswer::FormDriven([&](QDialog&) {
    EXPECT_TRUE(e->MBoxMemo->isEnabled());
    TQaSalaryRowList* rows = e->WorkSlip()->Rows();
    const int before = rows->Count();
    Dialogs.Push(TDialogAnswer::FormDriven([&](QDialog&) {
      e->RowSelector()->ListVSlips->setCurrentRow(0);
      e->RowSelector()->ListVRows->topLevelItem(0)->setSelected(true);
      return static_cast<int>(mrOk);
    }));
    e->popAddFromOtherTemplate2->trigger();
    EXPECT_EQ(rows->Count(), before + 1);
    EXPECT_EQ(rows->GetItem(rows->Count() - 1)->Caption, QStringLiteral("時給"));
    // The same choice as before, ended with Cancel, so that the dialog's result alone decides
    // whether the row joins.
    Dialogs.Push(TDialogAnswer::FormDriven([&](QDialog&) {
      e->RowSelector()->ListVSlips->setCurrentRow(0);
      e->RowSelector()->ListVRows->topLevelItem(0)->setSelected(true);
      return static_cast<int>(mrCancel);
    }));
    e->popAddFromOtherTemplate2->trigger();
    EXPECT_EQ(rows->Count(), before + 1);
    return static_cast<int>(mrCancel);
  }));
  EXPECT_FALSE(e->Execute(&Slip));
}

TEST_F(SlipEditorTest, LibraryRowJoinsUnderANewNumberAndCancelLeavesTheSlip) {
  TQaSalaryRowList library;
  auto* libRow = new TQaSalaryRow;
  // The number is taken on purpose: 3 is 手当 in the slip, and the total names its rows by number.
  // If the copy kept it, the total could no longer tell the two rows apart.
  libRow->RowID = 3;
  libRow->Caption = QStringLiteral("交通費");
  libRow->Value = Currency(500);
  libRow->ValueType = svAuto;
  libRow->Expression()->Expression()->Symbols()->Add(TQaCalcSymbol::CreateFromText(QStringLiteral("150")));
  library.Add(libRow);
  auto* second = new TQaSalaryRow;
  second->Caption = QStringLiteral("住宅手当");
  library.Add(second);
  TQaSalarySlipEditor* e = Editor.get();
  e->RowLibrary = &library;
  const QString before = SlipXml(&Slip);
  Dialogs.Push(TDialogAnswer::FormDriven([&](QDialog&) {
    Dialogs.Push(TDialogAnswer::FormDriven([&](QDialog&) {
      QTreeWidget* list = e->RowSelector()->ListVRows;
      list->topLevelItem(0)->setSelected(true);
      list->topLevelItem(1)->setSelected(true);
      return static_cast<int>(mrOk);
    }));
    e->popAddFromLibrary2->trigger();
    TQaSalaryRowList* rows = e->WorkSlip()->Rows();
    EXPECT_EQ(rows->Count(), 6) << "only the first selected row is copied";
    TQaSalaryRow* copy = rows->GetItem(5);
    EXPECT_EQ(copy->Caption, QStringLiteral("交通費"));
    EXPECT_NE(copy->RowID, 3);
    EXPECT_EQ(rows->FindByRowID(3)->Caption, QStringLiteral("手当"));
    EXPECT_NE(copy, libRow);
    // The taken row's formula names no row: only its own recalculation shows its amount.
    e->GridSalary->SetRow(6);
    // Replaces the 500 that came with the library row by the result of its formula, the constant
    // 150.
    e->popCalcRowClick();
    EXPECT_EQ(e->GridSalary->Cells(3, 6), QStringLiteral("150"));
    Extra->Value = Currency(0);
    // The copy's 150 must not be in the total, which lists 2 and 3 only.
    EXPECT_EQ(rows->GetItem(4)->Value, rows->GetItem(1)->Value + rows->GetItem(2)->Value)
        << "the total listing 3 counts the slip's own row";

    // A new row through the row editor, and typed amounts.
    Dialogs.Push(TDialogAnswer::FormDriven([&](QDialog& inner) {
      EXPECT_EQ(static_cast<TQaSalaryRowEditor&>(inner).WorkRow()->Caption, QStringLiteral("新しい給与項目"));
      return static_cast<int>(mrOk);
    }));
    e->popAdd->trigger();
    EXPECT_EQ(rows->Count(), 7);
    Type(2, QStringLiteral("99999"));
    // The answer to the question that the recalculation asks first.
    Dialogs.Push(TDialogAnswer::Message(mrYes));
    ClickButton(e->ButtonCalc);
    return static_cast<int>(mrCancel);
  }));
  EXPECT_FALSE(e->Execute(&Slip));
  // Two added rows, a typed amount and a recalculation were all made before Cancel, and none of
  // them may show in the slip's XML.
  EXPECT_EQ(SlipXml(&Slip), before);
  EXPECT_EQ(library.Count(), 2);
  EXPECT_EQ(libRow->RowID, 3);

  // OK hands the copy back.
  Dialogs.Push(TDialogAnswer::FormDriven([&](QDialog&) {
    Type(2, QStringLiteral("2000"));
    return static_cast<int>(mrOk);
  }));
  ASSERT_TRUE(e->Execute(&Slip));
  EXPECT_EQ(Slip.Rows()->GetItem(1)->Value, Currency(2000));
  // 2000 typed as 基本給 makes 手当 200, together 2200; the calculated rows are handed back along with
  // the typed one.
  EXPECT_EQ(Slip.Rows()->GetItem(4)->Value, Currency(2200));
}

// The line under the rows: 総支給額 − 控除計 ＝ 差引支給額 as the slip list shows them, following
// typed amounts, with what is wrong when the slip's own 差引支給額 differs; on a slip without
// rows and salary system, where the system is assigned (and 再計算 says so instead of asking).
TEST_F(SlipEditorTest, TheLineUnderTheRowsGivesTheNetOrWhereTheSystemIsSet) {
  TQaSalarySlipEditor* e = Editor.get();
  TQaSalarySlip empty;
  e->SetSlip(&empty);
  EXPECT_EQ(e->LabelTotals->text(),
            QStringLiteral("給与システムが割り当てられていません。給与設定 → スタッフへの割り当てで設定してください。"));
  Dialogs.Push(TDialogAnswer::Message(mrOk));
  ClickButton(e->ButtonCalc);
  EXPECT_EQ(Dialogs.Last().Text, QStringLiteral("この給与明細には計算する項目がありません。\r\n"
                                                "給与システムが割り当てられていません。給与設定 → スタッフへの割り当てで設定してください。"));

  // No 総支給額 or 控除計 row here: the payment and deduction amount rows stand in (手当 is
  // not calculated yet).
  e->SetSlip(&Slip);
  // Opening a slip does not calculate it: 手当 counts with its stored 0 until an amount is typed or
  // 再計算 is answered with はい.
  EXPECT_EQ(e->LabelTotals->text(), QStringLiteral("総支給額 1,000円 − 控除計 0円 ＝ 差引支給額 1,000円"));
  // Typing brings 手当 to 200, and the line is written again from 2000 + 200.
  Type(2, QStringLiteral("2000"));
  EXPECT_EQ(e->LabelTotals->text(), QStringLiteral("総支給額 2,200円 − 控除計 0円 ＝ 差引支給額 2,200円"));
  // 再計算 asks first: Cancel leaves the slip, はい recalculates every automatic row.
  e->SetSlip(&Slip);
  Dialogs.Push(TDialogAnswer::Message(mrCancel));
  ClickButton(e->ButtonCalc);
  EXPECT_EQ(e->WorkSlip()->Rows()->GetItem(2)->Value, Currency(0));
  Dialogs.Push(TDialogAnswer::Message(mrYes));
  ClickButton(e->ButtonCalc);
  EXPECT_EQ(e->WorkSlip()->Rows()->GetItem(2)->Value, Currency(100));
  EXPECT_EQ(e->LabelTotals->text(), QStringLiteral("総支給額 1,100円 − 控除計 0円 ＝ 差引支給額 1,100円"));

  // A 差引支給額 row that adds instead of subtracting.
  TQaSalaryRow* tax = AddSlipRow(Slip, QStringLiteral("所得税"), srAmount);
  // CalcType puts this row on the deduction side of the line; the other amount rows count as
  // payments.
  tax->CalcType = scDeduction;
  tax->Value = Currency(300);
  TQaSalaryRow* net = AddSlipRow(Slip, QStringLiteral("差引支給額"), srTotal);
  // The line's own sum is 1,000 − 300 = 700. 1,400 differs from it, which brings up the remark. 手当
  // is 0 again here, since the recalculation above was made on the copy.
  net->Value = Currency(1400);
  e->SetSlip(&Slip);
  EXPECT_EQ(e->LabelTotals->text(),
            QStringLiteral("総支給額 1,000円 − 控除計 300円 ＝ 差引支給額 700円（明細の差引支給額 1,400円 と合いません。"
                           "給与設定 → 給与システムで「差引支給額」を「計算する項目を指定」にし、総支給額と控除計を選んでください）"));
}

// A row taken over that would close a loop does not join; OK on a slip holding a loop is refused.
TEST_F(SlipEditorTest, ARowClosingALoopDoesNotJoinAndOKIsRefused) {
  TQaSalaryRowList library;
  auto* looping = new TQaSalaryRow;
  looping->Caption = QStringLiteral("調整");
  looping->ValueType = svAuto;
  // The formula names the row's own caption, the shortest loop there is. Name and factor stand in
  // one symbol, so the name has to be found inside the text.
  looping->Expression()->Expression()->Symbols()->Add(TQaCalcSymbol::Create(QStringLiteral("調整*2"), csVariable));
  library.Add(looping);
  TQaSalarySlipEditor* e = Editor.get();
  e->RowLibrary = &library;
  Dialogs.Push(TDialogAnswer::FormDriven([&](QDialog&) {
    Dialogs.Push(TDialogAnswer::FormDriven([&](QDialog&) {
      e->RowSelector()->ListVRows->topLevelItem(0)->setSelected(true);
      return static_cast<int>(mrOk);
    }));
    // Answers the refusal, which comes after the row dialog has closed with OK.
    Dialogs.Push(TDialogAnswer::Message(mrOk));
    e->popAddFromLibrary2->trigger();
    EXPECT_TRUE(Dialogs.Last().Text.startsWith(QStringLiteral("給与項目の計算が循環しています：「調整」→「調整」")));
    EXPECT_EQ(e->WorkSlip()->Rows()->Count(), 5);
    // 手当 made to name the total that lists it.
    TQaCalcSymbolList* symbols = e->WorkSlip()->Rows()->GetItem(2)->Expression()->Expression()->Symbols();
    // Changing the symbols directly passes by the check made when a row joins, so the loop is
    // first met at OK.
    symbols->Clear();
    symbols->Add(TQaCalcSymbol::Create(QStringLiteral("支給合計/10"), csVariable));
    Dialogs.Push(TDialogAnswer::Message(mrOk));
    ClickButton(e->ButtonOK);
    // With mrNone the dialog stays open, so the user can still mend the rows or cancel.
    EXPECT_EQ(e->ModalResult(), mrNone);
    EXPECT_TRUE(Dialogs.Last().Text.startsWith(QStringLiteral("給与項目の計算が循環しています：「手当」→「支給合計」→「手当」")));
    ClickButton(e->ButtonCancel);
    return e->ModalResult();
  }));
  EXPECT_FALSE(e->Execute(&Slip));
  // No queued answer is left over, so each expected message did appear.
  EXPECT_EQ(Dialogs.Pending(), 0);
}

}  // namespace
}  // namespace vesmar::test
