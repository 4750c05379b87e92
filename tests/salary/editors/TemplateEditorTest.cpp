// The template editor and the row select dialog: the row grid, moves at the ends, rows taken
// under new numbers, the scores the template needs, Cancel leaving the template, and OK of
// the row select dialog only on a row node.
#include "SalaryEditorsFixture.h"

#include "salary/editors/QaSalaryRowEditorFm.h"
#include "salary/editors/QaSalaryRowSelectorFm.h"
#include "salary/editors/QaSalarySlipTemplateEditorFm.h"
#include "salary/model/QaSalaryXML.h"

#include <QAction>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTreeWidget>

namespace vesmar::test {
namespace {

// Like the slip tests' helper, with the value type as an option: rows are typed by hand unless
// svAuto is given. The slip's list takes the row over, and the pointer returned stays usable for
// setting up formulas.
TQaSalaryRow* AddTemplateRow(TQaSalarySlip& slip, const QString& caption, uint8_t type, uint8_t valueType = svManual) {
  auto* row = new TQaSalaryRow;
  row->Caption = caption;
  row->RowType = type;
  row->ValueType = valueType;
  slip.Rows()->Add(row);
  return row;
}

// The template as XML text, compared before and after a run to show that Cancel changed nothing
// that is written there.
QString TemplateXml(TQaSalarySlip* slip) {
  TQaSalarySlipXML w;
  w.Target = slip;
  QString xml;
  EXPECT_TRUE(w.WriteObject());
  EXPECT_TRUE(w.GetXMLText(xml));
  return xml;
}

// The captions in list order, so that one comparison checks both the number of rows and their
// places. A blank row gives an empty text.
QStringList Captions(const TQaSalarySlip* slip) {
  QStringList out;
  for (int i = 0; i < slip->Rows()->Count(); ++i) out << slip->Rows()->GetItem(i)->Caption;
  return out;
}

// The template has three rows: an amount typed by hand, a blank row and a total. The tests go by
// these places, where grid row n is item n - 1 because of the heading line.
struct TemplateEditorTest : ::testing::Test {
  TEditorFolder Folder;
  TEditorDialogs Dialogs;
  std::unique_ptr<TQaSalarySlipTemplateEditor> Editor{TCustomSmallDlg::Create<TQaSalarySlipTemplateEditor>()};
  TQaSalarySlip Template;

  TemplateEditorTest() {
    Template.Caption = QStringLiteral("技術者給与体系");
    Template.Memo = QStringLiteral("3年以上");
    AddTemplateRow(Template, QStringLiteral("基本給"), srAmount);
    AddTemplateRow(Template, QString(), srBlank);
    AddTemplateRow(Template, QStringLiteral("支給合計"), srTotal);
  }
};

TEST_F(TemplateEditorTest, CancelAfterEditsLeavesTheTemplate) {
  TQaSalarySlipTemplateEditor* e = Editor.get();
  const QString before = TemplateXml(&Template);
  Dialogs.Push(TDialogAnswer::FormDriven([&](QDialog&) {
    EXPECT_EQ(e->windowTitle(), QStringLiteral("給与明細テンプレート : 技術者給与体系"));
    EXPECT_EQ(e->EBoxCaption->text(), QStringLiteral("技術者給与体系"));
    // The blank row is shown as ( 空行 ) though its caption is empty; the placeholder must not find
    // its way into the row, as the captions read from WorkSlip below confirm.
    EXPECT_EQ(e->GridSalary->Cols(1), QStringList({"項目", "基本給", "( 空行 )", "支給合計"}));
    EXPECT_EQ(e->GridSalary->Cols(3), QStringList({"金額", "手入力", "", "合計値"}));
    // Moves at the ends do nothing.
    e->GridSalary->SetRow(1);
    ClickButton(e->ButtonUp);
    e->GridSalary->SetRow(3);
    ClickButton(e->ButtonDown);
    EXPECT_EQ(Captions(e->WorkSlip()), QStringList({"基本給", "", "支給合計"}));
    EXPECT_EQ(e->GridSalary->Row(), 3);
    // 支給合計 goes above the blank row. The current row has to move along with it, or a second press
    // would move the other row.
    ClickButton(e->ButtonUp);
    EXPECT_EQ(Captions(e->WorkSlip()), QStringList({"基本給", "支給合計", ""}));
    EXPECT_EQ(e->GridSalary->Row(), 2) << "the moved row stays current";
    // The first row moves down, and back.
    e->GridSalary->SetRow(1);
    ClickButton(e->ButtonDown);
    EXPECT_EQ(Captions(e->WorkSlip()), QStringList({"支給合計", "基本給", ""}));
    EXPECT_EQ(e->GridSalary->Row(), 2);
    ClickButton(e->ButtonUp);
    EXPECT_EQ(Captions(e->WorkSlip()), QStringList({"基本給", "支給合計", ""}));
    e->GridSalary->SetRow(2);

    Dialogs.Push(TDialogAnswer::FormDriven([&](QDialog& inner) {
      auto& rowEditor = static_cast<TQaSalaryRowEditor&>(inner);
      // The row editor is given the working copy, not the caller's template, so it sees the rows
      // as edited so far.
      EXPECT_EQ(rowEditor.Slip, e->WorkSlip());
      rowEditor.WorkRow()->ValueType = svAuto;
      return static_cast<int>(mrOk);
    }));
    ClickButton(e->ButtonAdd);
    // The new row goes to the end, grid row 4, although row 2 is the current one.
    EXPECT_EQ(e->GridSalary->Cells(1, 4), QStringLiteral("新しい給与項目"));
    EXPECT_EQ(e->GridSalary->Cells(3, 4), QStringLiteral("自動計算"));
    Dialogs.Push(TDialogAnswer::Message(mrYes));
    e->GridSalary->SetRow(1);
    ClickButton(e->ButtonDel);
    EXPECT_EQ(Dialogs.Last().Text, QStringLiteral("給与項目：\r\n基本給\r\nを削除します。\r\n\r\nよろしいですか？"));
    e->EBoxCaption->setText(QStringLiteral("別名"));
    e->MBoxMemo->setPlainText(QStringLiteral("別の備考"));
    // The name reaches the working copy as it is typed, before OK; only handing it back to the
    // template waits for OK.
    EXPECT_EQ(e->WorkSlip()->Caption, QStringLiteral("別名"));
    return static_cast<int>(mrCancel);
  }));
  EXPECT_FALSE(e->Execute(&Template));
  // Moves, an added and a deleted row, a new name and a new memo all preceded the Cancel.
  EXPECT_EQ(TemplateXml(&Template), before);

  // OK hands name, memo and rows back.
  Dialogs.Push(TDialogAnswer::FormDriven([&](QDialog&) {
    EXPECT_EQ(e->WorkSlip()->Rows()->Count(), 3) << "each run starts from the template";
    e->EBoxCaption->setText(QStringLiteral("別名"));
    // Grid row 2 is the blank row again, as the run starts from the untouched template; moving it
    // down puts it last, behind 支給合計.
    e->GridSalary->SetRow(2);
    e->PopupToolPopup();
    EXPECT_TRUE(e->popDown->isEnabled());
    e->popDown->trigger();
    return static_cast<int>(mrOk);
  }));
  ASSERT_TRUE(e->Execute(&Template));
  EXPECT_EQ(Template.Caption, QStringLiteral("別名"));
  EXPECT_EQ(Captions(&Template), QStringList({"基本給", "支給合計", ""}));
}

TEST_F(TemplateEditorTest, TakenRowsAreNumberedAfreshAndScoresListed) {
  TQaSalarySlipTemplateEditor* e = Editor.get();
  TQaSalarySlipList others;
  auto* other = new TQaSalarySlip;
  other->Caption = QStringLiteral("アシスタント");
  others.Add(other);
  TQaSalaryRow* rate = AddTemplateRow(*other, QStringLiteral("歩合"), srAmount, svAuto);
  rate->Expression()->Expression()->Symbols()->Add(TQaCalcSymbol::CreateFromText(QStringLiteral("技術売上")));
  TQaSalaryRow* ranged = AddTemplateRow(*other, QStringLiteral("指名手当"), srAmount, svAuto);
  TQaSimpleRangeSelector selector;
  selector.ParamName = QStringLiteral("指名数");
  // This row gets its score name from the range selector's ParamName and has no symbol, so the
  // list of needed scores must look in both places.
  ranged->Expression()->SetSelector(&selector);
  TQaSalaryRow* third = AddTemplateRow(*other, QStringLiteral("技術手当"), srAmount, svAuto);
  // 技術売上 is named a second time, to show what the list does with a name that is used twice.
  third->Expression()->Expression()->Symbols()->Add(TQaCalcSymbol::CreateFromText(QStringLiteral("技術売上")));
  e->SetTemplateList(&others);
  TQaSalaryRowList library;
  auto* libRow = new TQaSalaryRow;
  // The same number as 基本給 has in the template, so the copy must be given another.
  libRow->RowID = 1;
  libRow->Caption = QStringLiteral("交通費");
  libRow->Value = Currency(300);
  library.Add(libRow);
  e->SetRowLibrary(&library);

  Dialogs.Push(TDialogAnswer::FormDriven([&](QDialog&) {
    Dialogs.Push(TDialogAnswer::Message(mrOk));
    ClickButton(e->SpeedButton8);
    EXPECT_EQ(Dialogs.Last().Text, QString()) << "no automatic rows: nothing needed";

    Dialogs.Push(TDialogAnswer::FormDriven([&](QDialog&) {
      TQaSalaryRowSelector* s = e->RowSelector();
      s->ListVSlips->setCurrentRow(0);
      // Three rows are selected at once and all three join, in the order of the list.
      for (int i = 0; i < 3; ++i) s->ListVRows->topLevelItem(i)->setSelected(true);
      return static_cast<int>(mrOk);
    }));
    e->popAddFromOtherTemplate->trigger();
    Dialogs.Push(TDialogAnswer::FormDriven([&](QDialog&) {
      e->RowSelector()->ListVRows->topLevelItem(0)->setSelected(true);
      return static_cast<int>(mrOk);
    }));
    e->popAddFromLibrary->trigger();
    const TQaSalaryRowList* rows = e->WorkSlip()->Rows();
    EXPECT_EQ(Captions(e->WorkSlip()), QStringList({"基本給", "", "支給合計", "歩合", "指名手当", "技術手当", "交通費"}));
    QList<int> ids;
    for (int i = 0; i < rows->Count(); ++i) ids << rows->GetItem(i)->RowID;
    EXPECT_EQ(QSet<int>(ids.begin(), ids.end()).size(), ids.size()) << "every row has its own number";
    EXPECT_EQ(rows->GetItem(0)->RowID, 1);
    // The row already there keeps its number and the one that joins is renumbered; its amount of
    // 300 comes along unchanged.
    EXPECT_NE(rows->GetItem(6)->RowID, 1);
    EXPECT_EQ(rows->GetItem(6)->Value, Currency(300));
    // The joined row is a copy: it is another object with the same formula, and the original still
    // belongs to its own template.
    EXPECT_NE(rows->GetItem(3), rate);
    EXPECT_EQ(rows->GetItem(3)->Expression()->Expression()->GetCalcString(), QStringLiteral("技術売上"));
    EXPECT_EQ(rate->Owner(), other);

    Dialogs.Push(TDialogAnswer::Message(mrOk));
    ClickButton(e->SpeedButton8);
    // One line for each automatic row, in row order: 歩合, 指名手当, 技術手当. Names are not merged, so 技術売上
    // stands there twice.
    EXPECT_EQ(Dialogs.Last().Text, QStringLiteral("技術売上\r\n指名数\r\n技術売上"));
    return static_cast<int>(mrCancel);
  }));
  EXPECT_FALSE(e->Execute(&Template));
  EXPECT_EQ(other->Rows()->Count(), 3);
  EXPECT_EQ(library.Count(), 1);
}

TEST_F(TemplateEditorTest, RowSelectDialogOffersOkOnRowsOnly) {
  auto* deleted = new TQaSalarySlip;
  deleted->Caption = QStringLiteral("旧体系");
  deleted->Status = 1;
  AddTemplateRow(*deleted, QStringLiteral("旧手当"), srAmount);
  // Added last, so its node is the last one in the tree, whatever templates the list already
  // holds.
  SalaryTemplates->Add(deleted);
  TSalaryRowSelectDlg* dlg = GetSalaryRowSelectDlg();
  // Two calls give the same dialog, so a selection left from one use could be met in the next.
  EXPECT_EQ(GetSalaryRowSelectDlg(), dlg);
  Dialogs.Push(TDialogAnswer::FormDriven([&](QDialog&) {
    QTreeWidget* tree = dlg->TreeVSalaryRow;
    EXPECT_TRUE(tree->updatesEnabled()) << "the filled tree paints again";
    EXPECT_EQ(dlg->HeaderText(), QStringLiteral("給与項目の選択"));
    EXPECT_EQ(tree->topLevelItemCount(), SalaryTemplates->Count());
    QTreeWidgetItem* node = tree->topLevelItem(tree->topLevelItemCount() - 1);
    EXPECT_EQ(node->text(0), QStringLiteral("旧体系")) << "deleted templates are listed too";
    EXPECT_FALSE(dlg->ButtonOK->isEnabled());
    tree->setCurrentItem(node);
    EXPECT_FALSE(dlg->ButtonOK->isEnabled());
    // A template's own node stands for no row, so there is nothing for OK to hand back.
    EXPECT_EQ(dlg->GetSelectedRow(), nullptr);
    tree->setCurrentItem(node->child(0));
    EXPECT_TRUE(dlg->ButtonOK->isEnabled());
    return static_cast<int>(mrOk);
  }));
  ASSERT_TRUE(dlg->Execute());
  // The selection can still be read after the dialog has closed, and it is the template's own row,
  // not a copy.
  EXPECT_EQ(dlg->GetSelectedRow(), deleted->Rows()->GetItem(0));
  // Refilled at each use.
  SalaryTemplates->Delete(SalaryTemplates->IndexOf(deleted));
  // The template has left the list by now, so filling the tree again must also drop the row
  // selected before and switch OK off.
  dlg->FillTree();
  EXPECT_EQ(dlg->GetSelectedRow(), nullptr);
  EXPECT_FALSE(dlg->ButtonOK->isEnabled());
}

// Moves and deletions that would make a total reach a row naming it are refused, and the
// rows stay where they were; so is OK on a template that holds a loop.
TEST_F(TemplateEditorTest, AMoveOrDeletionClosingALoopIsRefused) {
  TQaSalarySlip looped;
  looped.Caption = QStringLiteral("歩合制");
  TQaSalaryRow* commission = AddTemplateRow(looped, QStringLiteral("歩合"), srAmount, svAuto);
  // 歩合 is a tenth of 小計, so it must never be among the rows that 小計 adds up.
  commission->Expression()->Expression()->Symbols()->Add(TQaCalcSymbol::Create(QStringLiteral("小計*0.1"), csVariable));
  TQaSalaryRow* middle = AddTemplateRow(looped, QStringLiteral("中計"), srTotal);
  // With AddOtherTotal off, a total adds the rows above it only as far as the next total. 小計
  // therefore covers 手当 alone, and 中計 is what keeps 歩合 out of it.
  middle->AddOtherTotal = false;
  AddTemplateRow(looped, QStringLiteral("手当"), srAmount);
  TQaSalaryRow* sub = AddTemplateRow(looped, QStringLiteral("小計"), srTotal);
  sub->AddOtherTotal = false;  // stops at 中計
  TQaSalarySlipTemplateEditor* e = Editor.get();
  Dialogs.Push(TDialogAnswer::FormDriven([&](QDialog&) {
    TStringGrid* g = e->GridSalary;
    const QString loop = QStringLiteral("給与項目の計算が循環しています：「歩合」→「小計」→「歩合」");
    g->SetRow(1);  // 歩合 down below 中計: 小計 then reaches it
    Dialogs.Push(TDialogAnswer::Message(mrOk));
    // The argument gives the direction, 1 for down and -1 for up, whatever the method's name says.
    e->ButtonUpClick(1);
    EXPECT_TRUE(Dialogs.Last().Text.startsWith(loop)) << Dialogs.Last().Text.toStdString();
    g->SetRow(2);
    Dialogs.Push(TDialogAnswer::Message(mrYes));  // 中計 deleted: the same
    // Two answers in turn: yes to the deletion question, then OK to the message that refuses it.
    Dialogs.Push(TDialogAnswer::Message(mrOk));
    e->ButtonDelClick();
    EXPECT_TRUE(Dialogs.Last().Text.startsWith(loop));
    // Checked after both refusals: a refused move and a refused deletion leave the order as it
    // was.
    EXPECT_EQ(Captions(e->WorkSlip()), QStringList({"歩合", "中計", "手当", "小計"}));
    g->SetRow(3);  // 手当 up: harmless
    // 手当 goes above 中計, which leaves 小計 nothing to add; 歩合 is still out of its reach, so no loop
    // arises.
    e->ButtonUpClick(-1);
    EXPECT_EQ(Captions(e->WorkSlip()), QStringList({"歩合", "手当", "中計", "小計"}));
    EXPECT_EQ(g->Row(), 2) << "the moved row stays current";
    e->ButtonUpClick(-1);  // and up to the top
    EXPECT_EQ(Captions(e->WorkSlip()), QStringList({"手当", "歩合", "中計", "小計"}));
    EXPECT_EQ(g->Row(), 1);
    // Puts 手当 back at grid row 2, giving the order that the checks below compare with.
    e->ButtonUpClick(1);
    // A library row naming itself does not join; the template keeps every row it had.
    TQaSalaryRowList library;
    auto* self = new TQaSalaryRow;
    self->Caption = QStringLiteral("調整");
    self->ValueType = svAuto;
    // The row's formula names its own caption, so it is a loop by itself, whatever the template
    // holds.
    self->Expression()->Expression()->Symbols()->Add(TQaCalcSymbol::Create(QStringLiteral("調整*2"), csVariable));
    library.Add(self);
    e->SetRowLibrary(&library);
    Dialogs.Push(TDialogAnswer::FormDriven([&](QDialog&) {
      e->RowSelector()->ListVRows->topLevelItem(0)->setSelected(true);
      return static_cast<int>(mrOk);
    }));
    Dialogs.Push(TDialogAnswer::Message(mrOk));
    e->popAddFromLibraryClick();
    EXPECT_TRUE(Dialogs.Last().Text.startsWith(QStringLiteral("給与項目の計算が循環しています：「調整」→「調整」")));
    EXPECT_EQ(Captions(e->WorkSlip()), QStringList({"歩合", "手当", "中計", "小計"}));
    // Made a loop behind the editor's back: OK says so and the editor stays.
    e->WorkSlip()->Rows()->GetItem(3)->AddOtherTotal = true;
    Dialogs.Push(TDialogAnswer::Message(mrOk));
    ClickButton(e->ButtonOK);
    EXPECT_EQ(e->ModalResult(), mrNone);
    // With AddOtherTotal on, 小計 takes in 中計, and 中計 adds the rows above it, 歩合 among them; the
    // message names each step of that way.
    EXPECT_TRUE(Dialogs.Last().Text.startsWith(QStringLiteral("給与項目の計算が循環しています：「歩合」→「小計」→「中計」→「歩合」")));
    ClickButton(e->ButtonCancel);
    return e->ModalResult();
  }));
  EXPECT_FALSE(e->Execute(&looped));
  // The accepted moves of 手当 were made in the working copy, so after Cancel the template still has
  // its first order.
  EXPECT_EQ(Captions(&looped), QStringList({"歩合", "中計", "手当", "小計"}));
  // A message that failed to appear would have left its answer in the queue.
  EXPECT_EQ(Dialogs.Pending(), 0);
}

}  // namespace
}  // namespace vesmar::test
