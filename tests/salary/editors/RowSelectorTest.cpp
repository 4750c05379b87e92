// The row selector: the template mode's two lists, blank rows, the sort kept for the
// program run, the selection handed back and OK refused without one.
#include "SalaryEditorsFixture.h"

#include "salary/editors/QaSalaryRowSelectorFm.h"

#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QTreeWidget>

namespace vesmar::test {
namespace {

// valueType is stored for both amounts and totals, so one helper serves either kind; the editor
// reads the field that fits the row.
TQaSalaryRow* AddRow(TQaSalaryRowList* rows, const QString& caption, uint8_t type, uint8_t valueType = svManual) {
  auto* row = new TQaSalaryRow;
  row->Caption = caption;
  row->RowType = type;
  row->ValueType = valueType;
  row->TotalValueType = valueType;
  rows->Add(row);
  return row;
}

// Reads the items from top to bottom as they stand in the tree, so the result shows the current
// sort order.
QStringList Column(const QTreeWidget* tree, int column) {
  QStringList out;
  for (int i = 0; i < tree->topLevelItemCount(); ++i) out << tree->topLevelItem(i)->text(column);
  return out;
}

// The click goes to the header's viewport, which is the widget that receives its mouse events, at
// the middle of the section. The form should be shown first so that the sections have their real
// positions.
void ClickHeader(QTreeWidget* tree, int section) {
  QHeaderView* h = tree->header();
  QTest::mouseClick(h->viewport(), Qt::LeftButton, {},
                    QPoint(h->sectionViewportPosition(section) + h->sectionSize(section) / 2, h->height() / 2));
}

// Template A holds every case the columns must show, a blank row, an automatic amount and a total
// among them. B has a single row, so the two lists cannot be mistaken for each other.
struct RowSelectorTest : ::testing::Test {
  TEditorFolder Folder;
  TEditorDialogs Dialogs;
  TQaSalarySlipList Templates;
  TQaSalarySlip* A = new TQaSalarySlip;
  TQaSalarySlip* B = new TQaSalarySlip;

  RowSelectorTest() {
    A->Caption = QStringLiteral("技術者");
    B->Caption = QStringLiteral("アシスタント");
    Templates.Add(A);
    Templates.Add(B);
    AddRow(A->Rows(), QStringLiteral("基本給"), srAmount);
    AddRow(A->Rows(), QString(), srBlank);
    AddRow(A->Rows(), QStringLiteral("歩合"), srAmount, svAuto);
    AddRow(A->Rows(), QStringLiteral("合計"), srTotal, 0);
    AddRow(B->Rows(), QStringLiteral("時給"), srAmount);
  }
};

TEST_F(RowSelectorTest, TemplateModeListsRowsOfTheClickedTemplate) {
  std::unique_ptr<TQaSalaryRowSelector> s(TCustomSmallDlg::Create<TQaSalaryRowSelector>());
  Dialogs.Push(TDialogAnswer::FormDriven([&](QDialog& form) {
    form.show();
    EXPECT_EQ(s->ListVSlips->count(), 2);
    // The row list stays empty until a template is chosen.
    EXPECT_EQ(s->ListVRows->topLevelItemCount(), 0);
    EXPECT_FALSE(s->ButtonOK->isEnabled());
    s->ListVSlips->setCurrentRow(0);
    EXPECT_EQ(Column(s->ListVRows, 0), QStringList({"基本給", "( 空行 )", "歩合", "合計"}));
    // The blank row gets a placeholder as its caption but no value type. The total shows its
    // TotalValueType, where 0 reads as manual.
    EXPECT_EQ(Column(s->ListVRows, 2), QStringList({"手入力", "", "自動", "手入力"}));
    EXPECT_FALSE(s->ButtonOK->isEnabled());
    s->ListVRows->setCurrentItem(s->ListVRows->topLevelItem(2));
    EXPECT_TRUE(s->ButtonOK->isEnabled());
    EXPECT_TRUE(s->LabelRowInfo->text().contains(QStringLiteral("歩合")));
    // Changing the template drops the selected row, and with it the information text and the
    // enabled OK button.
    s->ListVSlips->setCurrentRow(1);
    EXPECT_EQ(Column(s->ListVRows, 0), QStringList({"時給"}));
    EXPECT_FALSE(s->ButtonOK->isEnabled());
    EXPECT_EQ(s->LabelRowInfo->text(), QString());
    // OK without a selected row does nothing.
    s->ListVRows->setCurrentItem(s->ListVRows->topLevelItem(0));
    // The item stays current but is no longer selected: the selection decides, not the current
    // item.
    s->ListVRows->clearSelection();
    ClickButton(s->ButtonOK);
    EXPECT_EQ(s->ModalResult(), mrNone);
    // Calls done directly, past the button, to show that the dialog itself also refuses to close
    // with OK when no row is selected.
    s->done(mrOk);
    EXPECT_TRUE(s->isVisible()) << "OK without a row keeps the list open";
    // With a row selected OK closes.
    s->ListVRows->topLevelItem(0)->setSelected(true);
    s->done(mrOk);
    EXPECT_FALSE(s->isVisible());
    // The script's return value is the result Execute sees, so the call below gives false although
    // done(mrOk) closed the form.
    return static_cast<int>(mrCancel);
  }));
  EXPECT_FALSE(s->ExecuteTemplates(&Templates));
  EXPECT_EQ(s->SelectorMode(), 2);
}

TEST_F(RowSelectorTest, SortCarriesOverAndSelectionComesBackInListOrder) {
  std::unique_ptr<TQaSalaryRowSelector> s(TCustomSmallDlg::Create<TQaSalaryRowSelector>());
  Dialogs.Push(TDialogAnswer::FormDriven([&](QDialog& form) {
    form.show();
    EXPECT_FALSE(s->ListVSlips->isVisible());
    EXPECT_EQ(Column(s->ListVRows, 0), QStringList({"基本給", "( 空行 )", "歩合", "合計"}));
    ClickHeader(s->ListVRows, 2);
    // The first click sorts upwards, and the empty text of the blank row comes first. The second
    // click on the same column reverses the order.
    EXPECT_EQ(Column(s->ListVRows, 2), QStringList({"", "手入力", "手入力", "自動"}));
    ClickHeader(s->ListVRows, 2);
    EXPECT_EQ(Column(s->ListVRows, 2), QStringList({"自動", "手入力", "手入力", ""}));
    // Another column keeps the direction.
    ClickHeader(s->ListVRows, 0);
    // Still downwards after the change of column. This matches the order of the character codes,
    // where the bracket of the blank row's placeholder is lowest.
    EXPECT_EQ(Column(s->ListVRows, 0), QStringList({"歩合", "基本給", "合計", "( 空行 )"}));
    // Selected from the bottom up on purpose: the result must follow the list, with 基本給 before the
    // blank row.
    s->ListVRows->topLevelItem(3)->setSelected(true);
    s->ListVRows->topLevelItem(1)->setSelected(true);
    return static_cast<int>(mrOk);
  }));
  ASSERT_TRUE(s->ExecuteLibrary(A->Rows()));
  EXPECT_EQ(s->SelectorMode(), 1);
  ASSERT_EQ(s->SelectedRows().size(), 2);
  EXPECT_EQ(s->SelectedRows()[0]->Caption, QStringLiteral("基本給"));
  EXPECT_EQ(s->SelectedRows()[1]->RowType, srBlank);
  EXPECT_EQ(s->GetSelectedRow(), s->SelectedRows()[0]);
  EXPECT_EQ(A->Rows()->Count(), 4) << "the shown rows stay where they are";
  // The selector hands back pointers to the caller's own rows, not copies. They still belong to A
  // and must not be deleted by whoever receives them.
  EXPECT_EQ(s->SelectedRows()[0]->Owner(), A);

  // The next selector of the run sorts the same way.
  std::unique_ptr<TQaSalaryRowSelector> next(TCustomSmallDlg::Create<TQaSalaryRowSelector>());
  Dialogs.Push(TDialogAnswer::FormDriven([&](QDialog&) {
    EXPECT_EQ(Column(next->ListVRows, 0), QStringList({"歩合", "基本給", "合計", "( 空行 )"}));
    return static_cast<int>(mrCancel);
  }));
  EXPECT_FALSE(next->ExecuteLibrary(A->Rows()));
}

}  // namespace
}  // namespace vesmar::test
