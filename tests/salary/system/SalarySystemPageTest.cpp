// The salary-system page over a real data folder: the template grid with deleted systems,
// copy, export and import, failed saves that leave lists and grids as they were, the row
// library with its deletion lasting, and the staff assignment with the base salary stored
// on a change of row and on leaving the page.
#include "SalaryPagesFixture.h"

#include "salary/editors/QaSalaryRowEditorFm.h"
#include "salary/editors/QaSalarySlipTemplateEditorFm.h"
#include "salary/model/QaSalaryXML.h"
#include "salary/system/VesmarSalarySystemFm.h"

#include "ui/controls/JrelStringGrid.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QTreeWidget>

namespace vesmar::test {
namespace {

// Fixture for the tests below: a data folder, a queue of dialog answers and the one page that
// GetFormSalarySystem hands out. A test fills the folder first, then calls Open(), then drives the
// page through its public controls and handlers. Results are checked in up to three places: the
// shared lists in memory, the text in the grids, and the database tables.
class SalarySystemPage : public ::testing::Test {
 protected:
  // The ini text has to come in through the constructor, because Folder is built before a test
  // body runs. A test that needs another setting derives a fixture, as SalarySystemPageForNelva
  // does.
  explicit SalarySystemPage(const QString& ini = QString()) : Folder(ini) {}
  // GoogleTest runs TearDown before it destroys the fixture, so the page goes while Folder and
  // Dialogs still exist. Leaving the page to a later moment would let it outlive the data it
  // shows.
  void TearDown() override { delete GetFormSalarySystem(); }
  // Shows the page with no page to go back to and gives it a fixed size, so that the cells which
  // tests click or paint lie at the same places in each run. Templates, library rows and staff
  // settings a test needs at opening must be in the folder before this call.
  TFormSalarySystem* Open() {
    TFormSalarySystem* page = GetFormSalarySystem();
    ShowPage(page, nullptr);
    page->resize(1200, 700);
    return page;
  }
  // The grid row that shows the member.
  int StaffRow(TFormSalarySystem* page, int staffID) {
    // Row 0 is the heading, so the search starts at 1. StaffOfRow can give null for a row without
    // a member, hence the test before ID(). A member whom the current filter leaves out gives -1.
    for (int r = 1; r < page->GridStaff->RowCount(); ++r)
      if (page->StaffOfRow(r) && page->StaffOfRow(r)->ID() == staffID) return r;
    return -1;
  }
  // Reads the stored value from the table, not the page's object, so a test can tell "changed in
  // memory" from "saved". The column name is pasted into the SQL because a name cannot be bound as
  // a parameter; the ID is bound. With nothing stored the QVariant is invalid, which the base
  // salary test relies on.
  QVariant StaffDef(const char* field, int staffID) {
    return Folder.Value(QStringLiteral("SELECT %1 FROM Salary_StaffDef WHERE StaffID=?").arg(QLatin1String(field)),
                        {staffID});
  }

  TSalarySystemFolder Folder;
  // Answers are pushed before the action that opens the dialogs, in the order in which the dialogs
  // will come. Last() describes the latest dialog shown, and Pending() counts answers not yet
  // used: 0 at the end of a test proves that the expected dialogs did appear.
  TSalaryPageDialogs Dialogs;
};

TEST_F(SalarySystemPage, EmptyGridHasOneBareRowThatDisablesDelete) {
  TFormSalarySystem* page = Open();
  TStringGrid* g = page->GridTemplate;
  // An empty grid still has two rows, the heading and one bare row. A grid with a single template
  // has two rows as well, so the row count cannot tell them apart; TemplateOfRow(1) being null
  // does.
  ASSERT_EQ(g->RowCount(), 2);
  EXPECT_EQ(g->Cells(1, 0), QStringLiteral("給与システム名"));
  EXPECT_EQ(page->TemplateOfRow(1), nullptr);
  page->GridTemplateSelectCell(1);
  EXPECT_FALSE(page->ButtonDelSalaryTemplate->isEnabled());
  // isHidden() reads the widget's own flag. isVisible() would also be false when merely a parent,
  // such as a sheet, is not shown, and so would prove less.
  EXPECT_TRUE(page->PanelPreview->isHidden());
  EXPECT_EQ(page->GridSalaryRow->RowCount(), 2);
  struct {
    TStringGrid* Grid;
    std::vector<int> Widths;
  } grids[] = {{page->GridTemplate, {20, 160, 200}},
               {page->GridSalaryRow, {20, 140, 44, 44, 44, 160}},
               {page->GridStaff, {48, 120, 64, 200, 100}}};
  for (const auto& g : grids) {
    // Has to stop the test on a mismatch, since the loop below indexes Widths by the grid's own
    // column count.
    ASSERT_EQ(g.Grid->ColCount(), int(g.Widths.size())) << g.Grid->objectName().toStdString();
    for (int c = 0; c < g.Grid->ColCount(); ++c)
      EXPECT_EQ(g.Grid->ColWidths(c), g.Widths[c]) << g.Grid->objectName().toStdString() << " column " << c;
    EXPECT_EQ(g.Grid->FixedCols(), 2) << g.Grid->objectName().toStdString();
  }
}

TEST_F(SalarySystemPage, OpenedBeforeTheSalaryListsExistItMakesThemAndHandsThemToTheEditor) {
  // The template and the row are stored first, then the modules and the global lists are dropped.
  // What the page shows afterwards can therefore have come only from the stored data, loaded by
  // the page itself.
  Folder.Module();
  Folder.AddTemplate(CommissionTemplate(QStringLiteral("技術者")));
  Folder.AddLibraryRow(QStringLiteral("皆勤手当"));
  ResetDataModules();
  FinalizeSalaryGlobals();  // as at the program's start
  TFormSalarySystem* page = Open();
  // Compares pointers, not captions: the grid must show the very object in the shared list, or an
  // edit made through one would not be seen through the other.
  ASSERT_EQ(page->TemplateOfRow(1), SalaryTemplates->GetItem(0));
  page->GridTemplate->SetRow(1);
  int offered = -1;
  // Two dialogs are nested here. The answer for the selector is pushed while the editor is already
  // running, just before the command that opens it. offered starts at -1, so a selector that never
  // opens is told apart from one with an empty list. Both dialogs end with Cancel, so nothing is
  // saved.
  Dialogs.Push(TDialogAnswer::FormDriven([&](QDialog& editor) {
    Dialogs.Push(TDialogAnswer::FormDriven([&](QDialog& selector) {
      offered = selector.findChild<QTreeWidget*>(QStringLiteral("ListVRows"))->topLevelItemCount();
      return int(mrCancel);
    }));
    static_cast<TQaSalarySlipTemplateEditor&>(editor).popAddFromLibrary->trigger();
    return int(mrCancel);
  }));
  page->ButtonEditSalaryTemplateClick();
  EXPECT_EQ(offered, 1) << "the row library";
}

// Paints the grid and gives the darkest pixel of the cell's text area (0 black .. 255 white).
int DarkestInk(TStringGrid* grid, int col, int row) {
  QImage image(grid->viewport()->size(), QImage::Format_RGB32);
  grid->viewport()->render(&image);
  // The inset of 2 pixels keeps the grid lines out of the measurement, as a line could be darker
  // than the text. An area without any ink gives the brightness of the cell's background.
  const QRect r = grid->CellRect(col, row).adjusted(2, 2, -2, -2);
  int darkest = 255;
  for (int y = r.top(); y <= r.bottom(); ++y)
    for (int x = r.left(); x <= r.right(); ++x) darkest = std::min(darkest, qGray(image.pixel(x, y)));
  return darkest;
}

// The first and last pixel row of the cell that holds dark ink, counted from the cell's top.
std::pair<int, int> InkRows(TStringGrid* grid, int col, int row) {
  QImage image(grid->viewport()->size(), QImage::Format_RGB32);
  grid->viewport()->render(&image);
  // The top is not inset, because the rows are counted from it; the bottom loses one pixel for the
  // grid line. Dark pixels in rows 5 to 16 of the cell, for example, give {5, 16}, and a cell
  // without any gives {-1, -1}.
  const QRect r = grid->CellRect(col, row).adjusted(2, 0, -2, -1);
  int first = -1, last = -1;
  for (int y = r.top(); y <= r.bottom(); ++y)
    for (int x = r.left(); x <= r.right(); ++x)
      if (qGray(image.pixel(x, y)) < 100) {
        if (first < 0) first = y - r.top();
        last = y - r.top();
        // One dark pixel settles this pixel row. The break leaves the inner loop alone, so the
        // scan goes on with the next row and last keeps growing down to the lowest ink.
        break;
      }
  return {first, last};
}

TEST_F(SalarySystemPage, MemoWrapsWhileTheNameStaysOnOneCentredLine) {
  Folder.Module();
  auto templ = CommissionTemplate(QStringLiteral("技術者"));
  templ->Memo = QStringLiteral("技術者として三年以上の者、一年目のアシスタントには使用しない");
  Folder.AddTemplate(std::move(templ));
  Folder.AddTemplate(CommissionTemplate(QStringLiteral("店長")));
  TFormSalarySystem* page = Open();
  // Makes the other template current, so that row 1 is measured as an ordinary row and not in the
  // colour of the current one.
  page->GridTemplate->SetRow(2);
  const auto name = InkRows(page->GridTemplate, 1, 1);
  const auto memo = InkRows(page->GridTemplate, 2, 1);
  // Without these two checks a blank memo would pass the next comparison: its first is -1, and -1
  // + 3 = 2 is still less than the first ink row of a centred name.
  ASSERT_GE(name.first, 0);
  ASSERT_GE(memo.first, 0);
  EXPECT_LT(memo.first + 3, name.first) << "the memo starts at the top";
  EXPECT_GT(memo.second, name.second) << "and runs onto a second line";
}

TEST_F(SalarySystemPage, DeletedTemplateIsHiddenGreyAndRestorable) {
  Folder.Module();
  Folder.AddTemplate(CommissionTemplate(QStringLiteral("技術者")));
  // The second argument is the Status. 1 marks the template as deleted while it stays in the list
  // and the table; restoring it brings the Status back to 0.
  TQaSalarySlip* old = Folder.AddTemplate(CommissionTemplate(QStringLiteral("旧体系")), 1);
  TFormSalarySystem* page = Open();
  ASSERT_EQ(page->GridTemplate->RowCount(), 2);
  EXPECT_EQ(page->GridTemplate->Cells(1, 1), QStringLiteral("技術者"));
  // The drop-down list of the staff grid offers the systems in use only.
  EXPECT_EQ(page->GridStaff->GridColumns().Items(3)->ListStrings().Count(), 1);

  page->CBoxShowAll->click();
  ASSERT_EQ(page->GridTemplate->RowCount(), 3);
  ASSERT_EQ(page->TemplateOfRow(2), old);
  page->GridTemplate->SetRow(1);  // the deleted row is not the current one
  // Row 1 stays the grid's current row while the handler is told of row 2. The caption 復元
  // (restore) therefore shows that the button and the preview follow the row passed in, not the
  // grid's Row().
  page->GridTemplateSelectCell(2);
  EXPECT_EQ(page->ButtonDelSalaryTemplate->Caption(), QStringLiteral("復元"));
  EXPECT_FALSE(page->PanelPreview->isHidden());
  // Row 0 of the preview is its heading, so row 2 is the second row of the commission template.
  EXPECT_EQ(page->GridPreview->Cells(1, 2), QStringLiteral("歩合"));
  page->GridTemplate->SetRow(1);
  // The limits 80 and 60 leave a gap between the two cases, so small differences in how a font is
  // smoothed do not turn grey into black. Both cells are in the name column, whose text is painted
  // over a light ground.
  EXPECT_GT(DarkestInk(page->GridTemplate, 1, 2), 80) << "deleted text is grey";
  EXPECT_LT(DarkestInk(page->GridTemplate, 1, 1), 60) << "the current row in use is black";

  page->GridTemplate->SetRow(2);
  Dialogs.Push(TDialogAnswer::Message(mrYes));
  // Unlike the handler for a selected cell, the button takes no row and works on the current one,
  // so the deleted template has to be made current first.
  page->ButtonDelSalaryTemplateClick();
  EXPECT_TRUE(Dialogs.Last().Text.contains(QStringLiteral("を復元します。")));
  EXPECT_EQ(old->Status, 0);
  EXPECT_EQ(Folder.Value(QStringLiteral("SELECT Status FROM Salary_Template WHERE TemplateID=?"), {old->ID.toInt()}).toInt(), 0);
  // The drop-down list must be refilled by the restore: it held 1 system before and offers 2 now.
  // Otherwise staff could not be given the restored system until the page was opened again.
  EXPECT_EQ(page->GridStaff->GridColumns().Items(3)->ListStrings().Count(), 2);

  // Deleting asks with its own text; Cancel keeps it.
  page->GridTemplate->SetRow(1);
  page->GridTemplateSelectCell(1);
  EXPECT_EQ(page->ButtonDelSalaryTemplate->Caption(), QStringLiteral("削除"));
  Dialogs.Push(TDialogAnswer::Message(mrCancel));
  page->ButtonDelSalaryTemplateClick();
  EXPECT_EQ(Dialogs.Last().Text, QStringLiteral("給与システム\r\n「技術者」\r\nを削除します。\r\n\r\nよろしいですか？"));
  EXPECT_EQ(SalaryTemplates->GetItem(0)->Status, 0);
}

TEST_F(SalarySystemPage, CopyAndExportImportGiveNewNumberedTemplates) {
  Folder.Module();
  TQaSalarySlip* first = Folder.AddTemplate(CommissionTemplate(QStringLiteral("技術者")));
  TFormSalarySystem* page = Open();
  page->GridTemplate->SetRow(1);
  page->popCopyTemplate->trigger();
  ASSERT_EQ(SalaryTemplates->Count(), 2);
  TQaSalarySlip* copy = SalaryTemplates->GetItem(1);
  EXPECT_EQ(copy->Caption, QStringLiteral("コピー ～ 技術者"));
  // The copy gets the next free number, 2, in place of the original's 1. Keeping the 1 would make
  // two systems share one key in the table.
  EXPECT_EQ(copy->ID, QStringLiteral("2"));
  EXPECT_EQ(copy->Rows()->Count(), 2);
  EXPECT_EQ(page->GridTemplate->Cells(1, 2), QStringLiteral("コピー ～ 技術者"));

  // The name is given without an extension on purpose: the export has to add .xml itself, which
  // the check for the file on disk proves.
  const QString file = Folder.Path() + QStringLiteral("/exported");
  page->GridTemplate->SetRow(1);
  Dialogs.Push(TDialogAnswer::Choice(TDialogKind::SaveFile, file));
  page->popExportTemplate->trigger();
  // Value holds the file name that the save dialog proposed, built from the caption: 技術者 becomes
  // 技術者.xml. The file chosen in the answer is a different one.
  EXPECT_EQ(Dialogs.Last().Value, QStringLiteral("技術者.xml"));
  ASSERT_TRUE(QFile::exists(file + QStringLiteral(".xml")));

  Dialogs.Push(TDialogAnswer::Choice(TDialogKind::OpenFile, file + QStringLiteral(".xml")));
  page->mnImportTemplate->trigger();
  ASSERT_EQ(SalaryTemplates->Count(), 3);
  TQaSalarySlip* imported = SalaryTemplates->GetItem(2);
  // The file came from template 1 and has the same caption, yet the import adds a third template
  // under a new number. Neither the ID nor the caption is used to replace an existing one.
  EXPECT_EQ(imported->ID, QStringLiteral("3"));
  EXPECT_EQ(imported->Caption, first->Caption);
  EXPECT_EQ(imported->Rows()->Count(), 2);
  EXPECT_EQ(Folder.Count(QStringLiteral("Salary_Template")), 3);
  EXPECT_EQ(page->GridTemplate->RowCount(), 4);

  // A system whose rows loop is not taken.
  TQaSalarySlip looped;
  looped.Caption = QStringLiteral("循環");
  auto* row = new TQaSalaryRow;
  row->Caption = QStringLiteral("歩合");
  row->ValueType = svAuto;
  // The shortest possible loop: the automatic row 歩合 is calculated from 歩合+1, that is, from
  // itself. The message names the path as 「歩合」→「歩合」.
  row->Expression()->Expression()->Symbols()->Add(TQaCalcSymbol::Create(QStringLiteral("歩合+1"), csVariable));
  looped.Rows()->Add(row);
  TQaSalarySlipXML writer;
  writer.Target = &looped;
  // The file is written directly with the XML class, which takes the looped slip without
  // objection. The refusal tested below is thus made by the page's import, not by the writer.
  ASSERT_TRUE(writer.SaveToFile(file + QStringLiteral("-looped.xml")));
  Dialogs.Push(TDialogAnswer::Choice(TDialogKind::OpenFile, file + QStringLiteral("-looped.xml")));
  Dialogs.Push(TDialogAnswer::Message(mrOk));
  page->mnImportTemplate->trigger();
  EXPECT_TRUE(Dialogs.Last().Text.startsWith(QStringLiteral("給与項目の計算が循環しています：「歩合」→「歩合」")));
  EXPECT_EQ(SalaryTemplates->Count(), 3);
  EXPECT_EQ(Folder.Count(QStringLiteral("Salary_Template")), 3);
}

TEST_F(SalarySystemPage, NewAndEditedSystemsAreStoredAndShown) {
  TFormSalarySystem* page = Open();
  QString offered;
  Dialogs.Push(TDialogAnswer::FormDriven([&offered](QDialog& form) {
    auto* caption = form.findChild<QLineEdit*>(QStringLiteral("EBoxCaption"));
    // Taken before the text is replaced, so that the caption proposed for a new system can be
    // checked after the dialog has closed.
    offered = caption->text();
    caption->setText(QStringLiteral("技術者"));
    return int(mrOk);
  }));
  page->ButtonAddSalaryTemplateClick();
  EXPECT_EQ(offered, QStringLiteral("新しい給与システム"));
  ASSERT_EQ(SalaryTemplates->Count(), 1);
  TQaSalarySlip* templ = SalaryTemplates->GetItem(0);
  EXPECT_EQ(templ->ID, QStringLiteral("1"));
  EXPECT_EQ(page->GridTemplate->Cells(1, 1), QStringLiteral("技術者"));
  EXPECT_EQ(page->GridStaff->GridColumns().Items(3)->ListStrings().Count(), 1);
  // Cancel keeps nothing.
  Dialogs.Push(TDialogAnswer::Form(mrCancel));
  page->ButtonAddSalaryTemplateClick();
  EXPECT_EQ(SalaryTemplates->Count(), 1);

  page->GridTemplate->SetRow(1);
  Dialogs.Push(TDialogAnswer::FormDriven([](QDialog& form) {
    form.findChild<QLineEdit*>(QStringLiteral("EBoxCaption"))->setText(QStringLiteral("技術者B"));
    return int(mrOk);
  }));
  page->ButtonEditSalaryTemplateClick();
  // templ was fetched before the edit. Seeing the new caption through it shows that the list still
  // holds the same object, so that others which point to the template, such as staff, need no
  // update.
  EXPECT_EQ(templ->Caption, QStringLiteral("技術者B"));
  EXPECT_EQ(page->GridTemplate->Cells(1, 1), QStringLiteral("技術者B"));
  EXPECT_EQ(page->GridStaff->GridColumns().Items(3)->ListStrings().Strings(0), QStringLiteral("技術者B"));
  EXPECT_EQ(Folder.Value(QStringLiteral("SELECT Caption FROM Salary_Template WHERE TemplateID=1")).toString(),
            QStringLiteral("技術者B"));
  // The edit must update the stored record. A save that inserted a new one would leave 2 here.
  EXPECT_EQ(Folder.Count(QStringLiteral("Salary_Template")), 1);
}

TEST_F(SalarySystemPage, RowTakenOverFromASystemJoinsTheLibrary) {
  Folder.Module();
  Folder.AddTemplate(CommissionTemplate(QStringLiteral("技術者")));
  TFormSalarySystem* page = Open();
  Dialogs.Push(TDialogAnswer::FormDriven([](QDialog& form) {
    auto* tree = form.findChild<QTreeWidget*>();
    // Top-level items are the systems and their children are the rows. Child 1 of item 0 is thus
    // the second row of 技術者, the same row that GetItem(1) gives further down.
    tree->setCurrentItem(tree->topLevelItem(0)->child(1));
    return int(mrOk);
  }));
  page->popImportFromTemplate->trigger();
  ASSERT_EQ(SalaryTemplateRows->Count(), 1);
  EXPECT_EQ(SalaryTemplateRows->GetItem(0)->Caption, QStringLiteral("歩合"));
  EXPECT_EQ(SalaryTemplateRows->GetItem(0)->ValueType, svAuto);
  // The row is numbered within the library, starting at 1, independently of its place in the
  // system it came from.
  EXPECT_EQ(SalaryTemplateRows->GetItem(0)->RowID, 1);
  EXPECT_NE(SalaryTemplateRows->GetItem(0), SalaryTemplates->GetItem(0)->Rows()->GetItem(1)) << "a copy";
  EXPECT_EQ(page->GridSalaryRow->Cells(3, 1), QStringLiteral("自動"));
  EXPECT_EQ(Folder.Count(QStringLiteral("Salary_TemplateRow")), 1);
}

TEST_F(SalarySystemPage, UnreadableImportReplacesNothing) {
  Folder.Module();
  Folder.AddTemplate(CommissionTemplate(QStringLiteral("技術者")));
  Folder.AddLibraryRow(QStringLiteral("皆勤手当"));
  TFormSalarySystem* page = Open();
  const QString file = Folder.Path() + QStringLiteral("/broken.xml");
  QFile f(file);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  // The text starts as proper XML but ends with SalarySlip and Rows still open, so a parser gets
  // some way into it before it fails. A reader that took over data as it went could have changed
  // something by then.
  f.write("<?xml version=\"1.0\"?><SalarySlip><Rows>");
  f.close();
  struct {
    QAction* Command;
    const char* What;
  } cases[] = {{page->mnImportTemplate, "給与システム"}, {page->popImportSalaryRow, "給与項目"}};
  for (const auto& c : cases) {
    // Each command uses up two answers, the file to open and then the OK of the error message. The
    // same broken file serves both importers; What is the word that tells their messages apart.
    Dialogs.Push(TDialogAnswer::Choice(TDialogKind::OpenFile, file));
    Dialogs.Push(TDialogAnswer::Message(mrOk));
    c.Command->trigger();
    EXPECT_EQ(Dialogs.Last().Type, TMsgDlgType::mtError) << c.What;
    EXPECT_TRUE(Dialogs.Last().Text.contains(QString::fromUtf8(c.What))) << c.What;
  }
  EXPECT_EQ(SalaryTemplates->Count(), 1);
  EXPECT_EQ(SalaryTemplateRows->Count(), 1);
  EXPECT_EQ(Folder.Count(QStringLiteral("Salary_Template")), 1);
  EXPECT_EQ(Folder.Count(QStringLiteral("Salary_TemplateRow")), 1);
}

TEST_F(SalarySystemPage, FailedTemplateSavesLeaveListsAndGrids) {
  Folder.Module();
  TQaSalarySlip* templ = Folder.AddTemplate(CommissionTemplate(QStringLiteral("技術者")));
  TFormSalarySystem* page = Open();
  // Comes after the template is stored and the page is open, since both need a working table. From
  // here on each save of a template fails.
  Folder.RefuseWrites(QStringLiteral("Salary_Template"));
  page->GridTemplate->SetRow(1);
  page->GridTemplateSelectCell(1);

  // A new system.
  Dialogs.Push(TDialogAnswer::FormDriven([](QDialog& form) {
    form.findChild<QLineEdit*>(QStringLiteral("EBoxCaption"))->setText(QStringLiteral("新体系"));
    return int(mrOk);
  }));
  Dialogs.Push(TDialogAnswer::Message(mrOk));
  page->ButtonAddSalaryTemplateClick();
  EXPECT_EQ(Dialogs.Last().Text, QStringLiteral("給与システムの保存に失敗しました"));
  // A copy.
  Dialogs.Push(TDialogAnswer::Message(mrOk));
  // Copying works on the current row and asks nothing beforehand, so one answer is enough: the one
  // for the failure message.
  page->popCopyTemplate->trigger();
  // Covers both attempts above. Had the new system or the copy been left in the list after its
  // failed save, the count would be 2 or 3 and the page would show systems that are gone at the
  // next start.
  EXPECT_EQ(SalaryTemplates->Count(), 1);
  EXPECT_EQ(page->GridTemplate->RowCount(), 2);

  // An edit: the template takes back its name.
  Dialogs.Push(TDialogAnswer::FormDriven([](QDialog& form) {
    form.findChild<QLineEdit*>(QStringLiteral("EBoxCaption"))->setText(QStringLiteral("改名"));
    return int(mrOk);
  }));
  Dialogs.Push(TDialogAnswer::Message(mrOk));
  page->ButtonEditSalaryTemplateClick();
  EXPECT_EQ(Dialogs.Last().Text, QStringLiteral("給与システムの保存に失敗しました"));
  // The dialog was closed with OK, so the edit was accepted and then refused by the table. The
  // object has to be put back to the stored name, or the lists and the database would disagree.
  EXPECT_EQ(templ->Caption, QStringLiteral("技術者"));
  EXPECT_EQ(page->GridTemplate->Cells(1, 1), QStringLiteral("技術者"));

  // A deletion: the template stays in use.
  Dialogs.Push(TDialogAnswer::Message(mrYes));
  Dialogs.Push(TDialogAnswer::Message(mrOk));
  // Uses two answers: Yes to the question, then OK to the error. Status must be 0 again, because a
  // template left marked as deleted would vanish from the grid while the table still has it in
  // use.
  page->ButtonDelSalaryTemplateClick();
  EXPECT_EQ(templ->Status, 0);
  EXPECT_EQ(page->GridTemplate->RowCount(), 2);
  EXPECT_EQ(page->TemplateOfRow(1), templ);
  EXPECT_EQ(Dialogs.Pending(), 0);
}

TEST_F(SalarySystemPage, FailedRowSavesLeaveTheLibrary) {
  Folder.Module();
  TQaSalaryRow* row = Folder.AddLibraryRow(QStringLiteral("皆勤手当"));
  TFormSalarySystem* page = Open();
  Folder.RefuseWrites(QStringLiteral("Salary_TemplateRow"));
  page->GridSalaryRow->SetRow(1);
  Dialogs.Push(TDialogAnswer::Message(mrOk));
  page->popCopySalaryRow->trigger();
  EXPECT_EQ(Dialogs.Last().Text, QStringLiteral("給与項目の保存に失敗しました"));
  Dialogs.Push(TDialogAnswer::FormDriven([](QDialog& form) {
    form.findChild<QLineEdit*>(QStringLiteral("EBoxCaption"))->setText(QStringLiteral("精勤手当"));
    return int(mrOk);
  }));
  Dialogs.Push(TDialogAnswer::Message(mrOk));
  page->ButtonEditSalaryRowClick();
  // Through the pointer taken before the edit: the library's own row has its old caption back,
  // although the dialog returned OK with 精勤手当.
  EXPECT_EQ(row->Caption, QStringLiteral("皆勤手当"));
  // A deletion the table refuses keeps the row.
  Dialogs.Push(TDialogAnswer::Message(mrYes));
  Dialogs.Push(TDialogAnswer::Message(mrOk));
  page->ButtonDelSalaryRowClick();
  // The type tells the two messages apart: the last one shown was the error, not the question that
  // Yes had answered.
  EXPECT_EQ(Dialogs.Last().Type, TMsgDlgType::mtError);
  ASSERT_EQ(SalaryTemplateRows->Count(), 1);
  EXPECT_EQ(page->GridSalaryRow->Cells(1, 1), QStringLiteral("皆勤手当"));
  EXPECT_EQ(Dialogs.Pending(), 0);
}

TEST_F(SalarySystemPage, LibraryRowsNumberedCopiedAndDeletedForGood) {
  Folder.Module();
  Folder.AddLibraryRow(QStringLiteral("皆勤手当"));
  TQaSalaryRow* second = Folder.AddLibraryRow(QStringLiteral("通勤手当"));
  TFormSalarySystem* page = Open();
  EXPECT_EQ(page->GridSalaryRow->Cells(2, 1), QStringLiteral("金額行"));
  EXPECT_EQ(page->GridSalaryRow->Cells(3, 1), QStringLiteral("手入力"));
  EXPECT_EQ(page->GridSalaryRow->Cells(4, 1), QStringLiteral("支給"));

  page->GridSalaryRow->SetRow(2);
  page->popCopySalaryRow->trigger();
  ASSERT_EQ(SalaryTemplateRows->Count(), 3);
  EXPECT_EQ(SalaryTemplateRows->GetItem(2)->Caption, QStringLiteral("コピー ～ 通勤手当"));
  // The copy goes to the end of the library with the next number, 3, although it was made from row
  // 2.
  EXPECT_EQ(SalaryTemplateRows->GetItem(2)->RowID, 3);

  // The row is chosen again because copying may have moved the current row. The check that follows
  // makes sure that the deletion meets 通勤手当 and not its copy.
  page->GridSalaryRow->SetRow(2);
  ASSERT_EQ(page->LibraryRowOfRow(2), second);
  Dialogs.Push(TDialogAnswer::Message(mrYes));
  page->ButtonDelSalaryRowClick();
  EXPECT_EQ(Dialogs.Last().Text, QStringLiteral("給与項目\r\n「通勤手当」\r\nを削除します。\r\n\r\nよろしいですか？"));
  EXPECT_EQ(SalaryTemplateRows->Count(), 2);
  // A fresh list loaded from the table shows that the row is really gone there. Library rows have
  // no deleted state to return from, unlike the templates, which keep a record with a Status.
  TQaSalaryRowList reloaded;
  Folder.Module()->LoadTemplateRows(&reloaded);
  ASSERT_EQ(reloaded.Count(), 2);
  EXPECT_EQ(reloaded.GetItem(0)->Caption, QStringLiteral("皆勤手当"));
  EXPECT_EQ(reloaded.GetItem(1)->Caption, QStringLiteral("コピー ～ 通勤手当"));
}

TEST_F(SalarySystemPage, BaseSalaryIsStoredOnARowChangeAndOnLeavingNotOnAColumnChange) {
  Folder.Module();
  TFormSalarySystem* page = Open();
  // The staff grid lies on the second sheet. It has to be the sheet in front for the clicks below
  // to reach its cells.
  page->PageMain->setCurrentWidget(page->SheetStaffTemplate);
  TJrelStringGrid* g = page->GridStaff;
  const int row = StaffRow(page, 1);
  ASSERT_EQ(row, 1);
  ClickGridCell(g, 4, row);
  ASSERT_EQ(g->Col(), 4);
  g->SetEditText(4, row, QStringLiteral("250,000"));
  EXPECT_EQ(g->Cells(4, row), QStringLiteral("250,000")) << "the comma is taken";
  // The amount is parsed and put into the page's object at once, "250,000" as 250000. Saving it is
  // a separate, later step, which the following checks on the table pin down.
  EXPECT_EQ(page->StaffOfRow(row)->BaseSalary, Currency(250000));
  ClickGridCell(g, 3, row);  // another column of the same row
  // Moving from column 4 to 3 in the same row stores nothing, so no value exists for the member
  // yet. It is the click on the next row that brings 250000 into the table.
  EXPECT_FALSE(StaffDef("BaseSalary", 1).isValid());
  ClickGridCell(g, 4, row);
  ClickGridCell(g, 4, row + 1);  // another row
  EXPECT_EQ(StaffDef("BaseSalary", 1).toDouble(), 250000.0);
  // Typed without separators in the cell's editor: shown with them once the cell is left.
  g->ShowEditor();
  ASSERT_TRUE(g->EditorMode());
  g->InplaceEditor()->SetEditText(QStringLiteral("200000"));
  EXPECT_EQ(g->Cells(4, row + 1), QStringLiteral("200000")) << "as typed while the cell is edited";
  ClickGridCell(g, 4, row);
  EXPECT_EQ(g->Cells(4, row + 1), QStringLiteral("200,000"));
  EXPECT_EQ(g->Cells(4, row), QStringLiteral("250,000"));
  EXPECT_EQ(page->StaffOfRow(row + 1)->BaseSalary, Currency(200000));

  // Typed and then the page left by Back, to a stand-in page.
  QWidget back;
  // Shown again with a page to go back to, so that ButtonBack can really leave; Open() had given
  // none.
  ShowPage(page, &back);
  // The row is looked up by the member's ID again, since showing the page may have filled the grid
  // anew.
  ClickGridCell(g, 4, StaffRow(page, 1));
  g->SetEditText(4, StaffRow(page, 1), QStringLiteral("180000"));
  // The table still has the old 250000 while 180000 waits in the page. Without this check, the
  // next one could not show that it was leaving the page that stored the amount.
  EXPECT_EQ(StaffDef("BaseSalary", 1).toDouble(), 250000.0);
  ClickPageButton(page->ButtonBack);
  EXPECT_EQ(StaffDef("BaseSalary", 1).toDouble(), 180000.0);

  // Stored on a change of row, a typed amount is not stored again when the page is left.
  ShowPage(page, &back);
  ClickGridCell(g, 4, StaffRow(page, 3));
  g->SetEditText(4, StaffRow(page, 3), QStringLiteral("1,000"));
  ClickGridCell(g, 4, StaffRow(page, 4));
  EXPECT_EQ(StaffDef("BaseSalary", 3).toDouble(), 1000.0);
  // With the table refusing writes, a second save of the 1,000 would fail and raise a message for
  // which no answer is queued. Leaving quietly proves that the change of row had cleared the
  // waiting amount.
  Folder.RefuseWrites(QStringLiteral("Salary_StaffDef"));
  ClickPageButton(page->ButtonBack);  // no message: nothing waits
  EXPECT_EQ(page->StaffOfRow(StaffRow(page, 3))->BaseSalary, Currency(1000));
}

TEST_F(SalarySystemPage, SalaryFlagAndSystemAreStoredAtOnceAndRevertedWhenRefused) {
  Folder.Module();
  TQaSalarySlip* templ = Folder.AddTemplate(CommissionTemplate(QStringLiteral("技術者")));
  TFormSalarySystem* page = Open();
  page->PageMain->setCurrentWidget(page->SheetStaffTemplate);
  TJrelStringGrid* g = page->GridStaff;
  // Column 2 is the on/off flag, and one click switches it from on to off. No change of row is
  // needed for the save, in contrast to the base salary.
  ClickGridCell(g, 2, 1);
  EXPECT_FALSE(page->StaffOfRow(1)->SalaryEnabled);
  EXPECT_EQ(StaffDef("SalaryEnabled", 1).toInt(), 0);
  // Set in the object alone, not through the grid, so it is not in the table yet. Choosing a
  // system must store it along with TemplateID and must not reset it, which the checks for 200000
  // show.
  page->StaffOfRow(2)->BaseSalary = Currency(200000);
  g->SetEditText(3, 2, QStringLiteral("技術者"));  // the list's choice written into the cell
  page->GridStaffListBoxClick(3, 2, QStringLiteral("技術者"));
  EXPECT_EQ(page->StaffOfRow(2)->Template, templ);
  EXPECT_EQ(page->StaffOfRow(2)->BaseSalary, Currency(200000));
  EXPECT_EQ(StaffDef("BaseSalary", 2).toDouble(), 200000.0);
  EXPECT_EQ(g->Row(), 2);
  EXPECT_EQ(StaffDef("TemplateID", 2).toInt(), templ->ID.toInt());

  Folder.RefuseWrites(QStringLiteral("Salary_StaffDef"));
  Dialogs.Push(TDialogAnswer::Message(mrOk));
  // The click would switch the flag back on, but the save fails. The object and the cell, which
  // shows "0" for off, must both return to the stored state.
  ClickGridCell(g, 2, 1);
  EXPECT_EQ(Dialogs.Last().Type, TMsgDlgType::mtError);
  EXPECT_FALSE(page->StaffOfRow(1)->SalaryEnabled) << "the stored setting stands";
  EXPECT_EQ(g->Row(), 2) << "the row is not reselected";
  EXPECT_EQ(g->Cells(2, 1), QStringLiteral("0"));
  EXPECT_EQ(Dialogs.Pending(), 0);
}

TEST_F(SalarySystemPage, ShopFilterLeavesOutStaffWithoutAShop) {
  // Has to happen before the page is opened, as the page shows its own copies of the staff. Member
  // 4 still counts in the full list of 4 members plus heading, but belongs to neither shop.
  Folder.Staff(4)->SetShop(nullptr);
  Folder.Module();
  TFormSalarySystem* page = Open();
  EXPECT_EQ(page->GridStaff->RowCount(), 5);
  page->RadioShop->click();
  EXPECT_FALSE(page->ComboSelect->isHidden());
  ASSERT_EQ(page->ComboSelect->count(), 2);
  EXPECT_EQ(page->ComboSelect->currentIndex(), 0);
  EXPECT_EQ(page->GridStaff->RowCount(), 3) << "1 and 2 of the first shop";
  page->ComboSelect->setCurrentIndex(1);
  // The handler is called by hand, so the test does not depend on whether an index set in code
  // notifies the page.
  page->ComboSelectChange();
  ASSERT_EQ(page->GridStaff->RowCount(), 2);  // 3 of shop 2 alone
  EXPECT_EQ(page->GridStaff->Cells(0, 1), QStringLiteral("3"));
  page->RadioAll->click();
  EXPECT_TRUE(page->ComboSelect->isHidden());
  EXPECT_EQ(page->GridStaff->RowCount(), 5);
}

TEST_F(SalarySystemPage, RankFilterOffersEveryRankAndMatchesByID) {
  // release() gives up the unique_ptr's ownership and hands the raw object to RankList. The
  // pointers kept here are used just until RankList->Clear() at the end.
  TNumberedObject* stylist = RankList->AddItem(TNumberedObject::NewWithID(1, QStringLiteral("スタイリスト")).release(), false);
  TNumberedObject* former = RankList->AddItem(TNumberedObject::NewWithID(2, QStringLiteral("旧ランク")).release(), false);
  former->SetEnabled(false);
  Folder.Staff(2)->Rank = stylist;
  Folder.Staff(3)->Rank = former;
  Folder.Module();
  TFormSalarySystem* page = Open();
  page->RadioRank->click();
  ASSERT_EQ(page->ComboSelect->count(), 2) << "disabled ranks too";
  // The first rank is chosen from the start, which leaves the heading and member 2. Member 3 has
  // the disabled rank and is found when that one is picked.
  ASSERT_EQ(page->GridStaff->RowCount(), 2);
  EXPECT_EQ(page->GridStaff->Cells(0, 1), QStringLiteral("2"));
  page->ComboSelect->setCurrentIndex(1);
  page->ComboSelectChange();
  ASSERT_EQ(page->GridStaff->RowCount(), 2);
  EXPECT_EQ(page->GridStaff->Cells(0, 1), QStringLiteral("3"));
  delete page;  // its staff copies refer to the ranks
  // Folder's staff go on living after the test body. Their pointers to the ranks are taken away
  // before RankList is cleared, so that none is left pointing to a rank that no longer exists.
  Folder.Staff(2)->Rank = nullptr;
  Folder.Staff(3)->Rank = nullptr;
  RankList->Clear();
}

TEST_F(SalarySystemPage, OtherCommandsButtonsOpenTheirSheetsMenus) {
  TFormSalarySystem* page = Open();
  struct {
    TXvButton* Button;
    QMenu* Menu;
  } cases[] = {{page->ButtonToolTemplate, page->PopupTemplate}, {page->XvButton1, page->PopupSalaryRow}};
  for (const auto& c : cases) {
    // One handler serves both buttons and picks the menu by the button passed to it. It returns
    // while the menu is still open, which is why isVisible() can be checked directly afterwards.
    page->ButtonToolTemplateClick(c.Button);
    EXPECT_TRUE(c.Menu->isVisible()) << c.Button->objectName().toStdString();
    c.Menu->hide();
  }
}

TEST_F(SalarySystemPage, ClickedTemplateRowShowsItsPreview) {
  Folder.Module();
  Folder.AddTemplate(CommissionTemplate(QStringLiteral("技術者")));
  auto bare = std::make_unique<TQaSalarySlip>();
  bare->Caption = QStringLiteral("見出しだけ");
  auto heading = std::make_unique<TQaSalaryRow>();
  heading->Caption = QStringLiteral("支給");
  // A system with a single heading row makes the two previews differ: here row 1 is 支給, while the
  // commission template has 歩合 in row 2. A preview that was not refreshed by the click would show.
  heading->RowType = srHeading;
  bare->Rows()->Add(std::move(heading));
  Folder.AddTemplate(std::move(bare));
  TFormSalarySystem* page = Open();
  page->CBoxShowAll->click();  // a refill of the template grid alone
  ClickGridCell(page->GridTemplate, 1, 2);
  EXPECT_EQ(page->GridTemplate->Row(), 2);
  EXPECT_EQ(page->GridPreview->Cells(1, 1), QStringLiteral("支給"));
  ClickGridCell(page->GridTemplate, 2, 1);
  EXPECT_EQ(page->GridPreview->Cells(1, 2), QStringLiteral("歩合"));
}

TEST_F(SalarySystemPage, ExportToAFolderThatCannotBeWrittenSaysSo) {
  Folder.Module();
  Folder.AddTemplate(CommissionTemplate(QStringLiteral("技術者")));
  Folder.AddLibraryRow(QStringLiteral("皆勤手当"));
  TFormSalarySystem* page = Open();
  page->GridTemplate->SetRow(1);
  page->GridSalaryRow->SetRow(1);
  // The parent folders do not exist, so the file cannot be created whatever rights the user
  // running the tests has.
  const QString missing = Folder.Path() + QStringLiteral("/no/such/folder/x.xml");
  for (QAction* command : {page->popExportTemplate, page->popExportSalaryRow}) {
    Dialogs.Push(TDialogAnswer::Choice(TDialogKind::SaveFile, missing));
    Dialogs.Push(TDialogAnswer::Message(mrOk));
    command->trigger();
    EXPECT_EQ(Dialogs.Last().Type, TMsgDlgType::mtError);
    EXPECT_TRUE(Dialogs.Last().Text.contains(QStringLiteral("書き込みのできるフォルダ")));
  }
  EXPECT_EQ(Dialogs.Pending(), 0);
}

TEST_F(SalarySystemPage, GridsArePaintedInTheirColours) {
  Folder.Module();
  Folder.AddTemplate(CommissionTemplate(QStringLiteral("技術者")));
  Folder.AddTemplate(CommissionTemplate(QStringLiteral("店長")));
  TFormSalarySystem* page = Open();
  // In the table below, row 0 is the heading, row 1 an ordinary row and row 2 the current one. An
  // ordinary row has the key colour in column 0, the label colour in column 1 and white beyond;
  // the current row's colour replaces these, as columns 0 and 2 or 4 show.
  const QColor header(0x9A, 0x9A, 0xFF), current(0xFF, 0xBB, 0x3E), key(0xDE, 0xFC, 0xBC), label(0xF9, 0xF5, 0x80);
  page->GridTemplate->SetRow(2);
  page->PageMain->setCurrentWidget(page->SheetStaffTemplate);
  page->GridStaff->SetRow(2);
  page->PageMain->setCurrentWidget(page->SheetTemplate);
  struct {
    TStringGrid* Grid;
    int Col, Row;
    QColor Colour;
  } cells[] = {{page->GridTemplate, 1, 0, header}, {page->GridTemplate, 0, 1, key},   {page->GridTemplate, 1, 1, label},
               {page->GridTemplate, 2, 1, Qt::white}, {page->GridTemplate, 0, 2, current}, {page->GridTemplate, 2, 2, current},
               {page->GridStaff, 3, 0, header},     {page->GridStaff, 0, 1, key},        {page->GridStaff, 1, 1, label},
               {page->GridStaff, 4, 1, Qt::white},  {page->GridStaff, 0, 2, current},    {page->GridStaff, 4, 2, current}};
  for (const auto& c : cells) {
    // The grid's own sheet is brought to the front before painting, so that the grid is shown and
    // laid out when its cell rectangles are asked for.
    page->PageMain->setCurrentWidget(c.Grid == page->GridStaff ? page->SheetStaffTemplate : page->SheetTemplate);
    QImage image(c.Grid->viewport()->size(), QImage::Format_RGB32);
    c.Grid->viewport()->render(&image);
    // One pixel in from the cell's top left corner lies on the background, ahead of where the text
    // starts, so the exact colour can be compared.
    EXPECT_EQ(image.pixelColor(c.Grid->CellRect(c.Col, c.Row).topLeft() + QPoint(1, 1)), c.Colour)
        << c.Grid->objectName().toStdString() << " " << c.Col << "," << c.Row;
  }
}

TEST_F(SalarySystemPage, ChainTablesOnlyForTheChain) {
  TFormSalarySystem* page = Open();
  for (QAction* item : page->NelvaItems) EXPECT_FALSE(item->isVisible());
}

// The same tests' tools over a folder whose ini has ForNelva=1. It is a class of its own because
// TEST_F chooses the fixture by class and builds it without arguments.
class SalarySystemPageForNelva : public SalarySystemPage {
 protected:
  SalarySystemPageForNelva() : SalarySystemPage(QStringLiteral("ForNelva=1\n")) {}
};

TEST_F(SalarySystemPageForNelva, ChainTablesInBothMenus) {
  TFormSalarySystem* page = Open();
  for (QAction* item : page->NelvaItems) EXPECT_TRUE(item->isVisible());
  for (QMenu* menu : {page->PopupTemplate, page->PopupSalaryRow}) {
    QStringList tables;
    // Goes through the menu's actions whether visible or not, which is why visibility is checked
    // separately above. Comparing whole lists demands these four tables in this order, and no
    // other entry ending in 表.
    for (QAction* a : menu->actions())
      if (a->text().endsWith(QStringLiteral("表"))) tables << a->text();
    EXPECT_EQ(tables, QStringList({"アシスタント表", "店長表", "幹部表", "マネージャ表"})) << menu->objectName().toStdString();
  }
}

}  // namespace
}  // namespace vesmar::test
