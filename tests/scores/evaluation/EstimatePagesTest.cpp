// The evaluation pages offscreen on a real data folder: the sheet editor's answer columns,
// rows and checks, the monthly list with its lock and fixed pair, the administration of the
// catalogue and templates, and the month's totals with their print and CSV. Shop 1 本店 with
// 山田 花子 (11), 佐藤 次郎 (12), 鈴木 三郎 (13) and 高橋 四郎 (14); shop 2 支店 with 田中 五郎 (15).

#include "scores/ScoresTestFolder.h"
#include "scores/evaluation/VesmarEstimateAdminFm.h"
#include "scores/evaluation/VesmarEstimateDm.h"
#include "scores/evaluation/VesmarEstimateDocumentEditorFm.h"
#include "scores/evaluation/VesmarEstimateDocumentTemplateEditorFm.h"
#include "scores/evaluation/VesmarEstimateListFm.h"
#include "scores/evaluation/VesmarEstimatetTotalFm.h"
#include "scores/evaluation/VesmarEstimationDlg.h"
#include "scores/evaluation/VesmarEstimations.h"

#include "core/model/ShopClasses.h"
#include "database/DModuleNew.h"
#include "platform/rtl/DateUtils.h"
#include "ui/controls/JrelStringGrid.h"
#include "ui/controls/StringGrid.h"
#include "ui/controls/VesmarDialogs.h"
#include "ui/controls/XvSpinEdit.h"
#include "ui/forms/FormUtility.h"
#include "ui/forms/ListDialog.h"
#include "ui/printing/CellPaint.h"
#include "ui/printing/VesmarPrintDlg.h"
#include "ui/printing/VesmarPrinter.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QPlainTextEdit>
#include <QLineEdit>
#include <QFile>
#include <QFontMetrics>
#include <QLabel>
#include <QListWidget>
#include <QPrinter>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

using namespace vesmar::test;

namespace {

class EstimatePages : public ::testing::Test {
 protected:
  EstimatePages() {
    TDModuleNew creator(Environment->DatabaseDir, [](const QString&) {}, {7, 3});
    for (const char* table : {"Cate_Est.db", "Est_Item.db", "Est_Tmp.db", "Est_Res.db"})
      creator.CreateTableIfMissing(QString::fromLatin1(table));
    Folder.Exec(QStringLiteral("DELETE FROM Cate_Est"));
    Dialogs.OnUnscripted = [](const QString& what) { ADD_FAILURE() << what.toStdString(); };
    Shop = Folder.AddShop(1, u"本店"_qs);
    Branch = Folder.AddShop(2, u"支店"_qs);
    const char16_t* names[][2] = {{u"山田", u"花子"}, {u"佐藤", u"次郎"}, {u"鈴木", u"三郎"}, {u"高橋", u"四郎"}};
    for (int i = 0; i < 4; ++i) Staff[i] = AddStaff(11 + i, names[i][0], names[i][1], Shop);
    Goro = AddStaff(15, u"田中", u"五郎", Branch);
    CurrentShop = Shop;
    Environment->ApplicationKinds = TIntSet{akFront, akAdmin};
    Dm = GetDModuleEstimate();
  }
  ~EstimatePages() override {
    delete GetFormEstimateList();
    delete GetFormEstimateAdmin();
    delete GetFormEstimateTotal();
  }
  TStaff* AddStaff(int id, const char16_t* family, const char16_t* first, TShop* shop) {
    TStaff* s = Folder.AddStaff(id, QString::fromUtf16(family));
    s->FirstName = QString::fromUtf16(first);
    s->SetShop(shop);
    return s;
  }
  // Category 1 "接客" with items 1 (three lines) and 2, category 2 "技術" with item 3.
  void MakeCatalogue() {
    const struct {
      const char16_t* category;
      std::vector<const char16_t*> items;
    } rows[] = {{u"接客", {u"挨拶\r\n笑顔\r\n言葉遣い", u"身だしなみ"}}, {u"技術", {u"カット"}}};
    for (const auto& row : rows) {
      auto c = TEstimationCategory::NewWithID(0, QString::fromUtf16(row.category));
      ASSERT_GT(Dm->SaveCategory(c.get()), 0);
      for (const char16_t* text : row.items) {
        TEstimation* item = c->Items()->GetItem(c->Items()->Add(TEstimation::NewWithID(0, QString::fromUtf16(text))));
        ASSERT_GT(Dm->SaveEstimation(item), 0);
      }
    }
    Dm->LoadCategories(&Catalogue);
    Dm->LoadEstimations(&Catalogue);
  }
  // A stored template of the whole catalogue; gives its ID.
  int StoreTemplate(const QString& name, uint8_t valueType = evtList, bool enabled = true) {
    auto t = TEstimateDocument::New();
    t->SetCaption(name);
    t->ValueType = valueType;
    t->SetEnabled(enabled);
    for (TEstimationCategory* c : Catalogue)
      if (c->ID() > 0) t->Categories()->AddItem(c, true);
    EXPECT_EQ(Dm->SaveTemplate(t.get()), 3);
    return t->ID();
  }
  std::unique_ptr<TEstimateDocument> LoadedTemplate(int id) {
    auto t = TEstimateDocument::New();
    Dm->LoadTemplate(t.get(), id, &Catalogue);
    return t;
  }
  void StoreSheet(TEstimateDocument* t, TStaff* writer, TStaff* target, std::initializer_list<int> values,
                  TShop* shop = nullptr) {
    auto s = TEstimateDocument::CreateFromTemplate(t, writer, target);
    s->SetID(202403);
    s->Shop = shop ? shop : Shop;
    auto v = values.begin();
    for (TEstimation* e : *s->GetAllEstimations()) e->Value = *v++;
    ASSERT_TRUE(Dm->SaveResult(s.get()));
  }
  int Rows(const QString& where) const {
    return Folder.Value(QStringLiteral("SELECT COUNT(*) FROM Est_Res WHERE ") + where).toInt();
  }
  // The grid as the screen shows it, the fill of a cell (3 pixels in from its lower left
  // corner, away from its text) and the first and last pixel columns of its text (-1 when
  // nothing is drawn on the fill).
  static QImage Painted(TStringGrid* grid) {
    grid->viewport()->repaint();
    return grid->viewport()->grab().toImage();
  }
  static QColor Fill(const QImage& image, TStringGrid* grid, int col, int row) {
    const QRect r = grid->CellRect(col, row);
    return image.pixelColor(r.left() + 3, r.bottom() - 3);
  }
  static std::pair<int, int> Ink(const QImage& image, TStringGrid* grid, int col, int row) {
    const QRect r = grid->CellRect(col, row).adjusted(1, 1, -1, -1);
    const QColor fill = Fill(image, grid, col, row);
    int first = -1, last = -1;
    for (int x = r.left(); x <= r.right(); ++x)
      for (int y = r.top(); y <= r.bottom(); ++y)
        if (image.pixelColor(x, y) != fill) {
          if (first < 0) first = x - grid->CellRect(col, row).left();
          last = x - grid->CellRect(col, row).left();
          break;
        }
    return {first, last};
  }
  static int ColOf(TStringGrid* grid, const QString& caption, int row = 0) {
    for (int c = 0; c < grid->ColCount(); ++c)
      if (grid->Cells(c, row) == caption) return c;
    return -1;
  }

  FixedClock Clock{EncodeDateTime(2024, 3, 15, 10, 0, 0, 0)};
  TScoresTestFolder Folder;
  TScriptedDialogs Dialogs;
  TShop* Shop = nullptr;
  TShop* Branch = nullptr;
  TStaff* Staff[4] = {};
  TStaff* Goro = nullptr;
  TDModuleEstimate* Dm = nullptr;
  TEstimationCategoryList Catalogue;
};

}  // namespace

TEST_F(EstimatePages, SheetEditorColumnsAndRows) {
  MakeCatalogue();
  auto t = LoadedTemplate(StoreTemplate(u"月次"_qs));
  auto sheet = TEstimateDocument::CreateFromTemplate(t.get(), Staff[0], Staff[1]);
  sheet->Shop = Shop;
  TEstimateDocumentEditor* ed = GetEstimateDocumentEditor();
  ed->SetDocument(sheet.get());
  TJrelStringGrid* grid = ed->GridEstimation;
  // The default list: five check columns headed 5 … 1.
  ASSERT_EQ(grid->ColCount(), 7);
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(grid->Cells(2 + i, 0), QString::number(5 - i));
    EXPECT_EQ(grid->ColumnOf(2 + i)->ButtonStyle(), cbsCheckBox);
    EXPECT_EQ(ed->ColumnPoints(2 + i), 5 - i);
  }
  EXPECT_EQ(grid->ColWidths(0), 64);
  EXPECT_EQ(grid->ColWidths(2), 20);
  // One row per item, the category named in its first row only; three lines: 3 × default − 8.
  ASSERT_EQ(grid->RowCount(), 4);
  EXPECT_EQ(grid->Cells(0, 1), u"接客"_qs);
  EXPECT_EQ(grid->Cells(0, 2), QString());
  EXPECT_EQ(grid->Cells(0, 3), u"技術"_qs);
  EXPECT_EQ(grid->RowHeights(1), 3 * grid->DefaultRowHeight() - 8);
  EXPECT_EQ(grid->RowHeights(2), grid->DefaultRowHeight());
  EXPECT_EQ(ed->HeaderText(), Staff[0]->GetFullName() + u"さんが"_qs + Staff[1]->GetFullName() + u"さんを評価します"_qs);
  EXPECT_EQ(ed->ComboWriter->count(), 4);  // the sheet's shop's staff
  EXPECT_EQ(ed->ComboWriter->currentIndex(), 0);
  EXPECT_EQ(ed->ComboTarget->currentIndex(), 1);
  EXPECT_TRUE(ed->ComboWriter->isEnabled());
  EXPECT_EQ(ed->RowItem(grid->RowCount()), nullptr);
  EXPECT_EQ(ed->RowItem(0), nullptr);
  // The value list beside the grid: a row per line under "評価" | "点数".
  EXPECT_EQ(ed->VLEditorValueList->RowCount(), 6);
  EXPECT_EQ(ed->VLEditorValueList->Cells(1, 0), u"点数"_qs);
  EXPECT_EQ(ed->VLEditorValueList->Cells(0, 5), u"悪い"_qs);
  // A picked sheet takes no typed number.
  ed->NumberEdited(2, 1, u"3"_qs);
  EXPECT_EQ(ed->RowItem(1)->Value, 0);
  // On the screen the item column takes the width the others and 32 pixels leave.
  ed->show();
  QCoreApplication::processEvents();
  ed->SetDocument(sheet.get());
  EXPECT_EQ(grid->ColWidths(1), std::max(160, grid->viewport()->width() - 64 - 5 * 20 - 32));
  ed->hide();

  // A click marks exactly one answer per row.
  ed->CheckCellClick(3, 1);
  ed->CheckCellClick(5, 1);
  EXPECT_EQ(ed->RowItem(1)->Value, 2);
  EXPECT_EQ(grid->Cells(5, 1), u"1"_qs);
  EXPECT_EQ(grid->Cells(3, 1), QString());

  // A 0-point line gives no column.
  sheet->ValueList = QStringList({u"未評価=0"_qs, u"良い=2"_qs, u"悪い=1"_qs, u"不明=x"_qs});
  ed->SetDocument(sheet.get());
  ASSERT_EQ(grid->ColCount(), 4);
  EXPECT_EQ(grid->Cells(2, 0), u"2"_qs);
  EXPECT_EQ(grid->Cells(3, 0), u"1"_qs);
  EXPECT_TRUE(ed->VLEditorValueList->isVisibleTo(ed));

  // Typed answers: one spin column "評価", a stored answer shown, an unanswered one empty.
  sheet->ValueType = evtNumber;
  sheet->FindEstimation(1)->Value = 1;
  ed->SetDocument(sheet.get());
  EXPECT_EQ(grid->Cells(2, 1), u"1"_qs);
  EXPECT_EQ(grid->Cells(2, 2), QString());
  ASSERT_EQ(grid->ColCount(), 3);
  EXPECT_EQ(grid->Cells(2, 0), u"評価"_qs);
  EXPECT_EQ(grid->ColumnOf(2)->ButtonStyle(), cbsSpin);
  EXPECT_EQ(grid->ColWidths(2), 48);
  EXPECT_FALSE(ed->VLEditorValueList->isVisibleTo(ed));
}

// On the screen the sheet shows the items' texts beside the answers, and the mouse marks the
// answers: a click on each answer column gives that column's points, a double-click marks as
// well, and the pointer is a hand over the answer cells only.
TEST_F(EstimatePages, SheetEditorShowsTheItemsAndTakesTheMouse) {
  MakeCatalogue();
  auto t = LoadedTemplate(StoreTemplate(u"月次"_qs));
  auto sheet = TEstimateDocument::CreateFromTemplate(t.get(), Staff[0], Staff[1]);
  sheet->Shop = Shop;
  TEstimateDocumentEditor* ed = GetEstimateDocumentEditor();
  ed->SetDocument(sheet.get());  // set up before the dialog is on the screen, as the list does
  ed->show();
  QCoreApplication::processEvents();
  TJrelStringGrid* grid = ed->GridEstimation;
  EXPECT_EQ(grid->LeftCol(), 1);
  const QRect items = grid->CellRect(1, 1);
  EXPECT_FALSE(items.isEmpty());
  EXPECT_EQ(grid->ColWidths(1), std::max(160, grid->viewport()->width() - 64 - 5 * 20 - 32));
  EXPECT_LT(grid->CellRect(6, 1).right(), grid->viewport()->width());  // every answer column in view

  const auto marks = [grid](int row) {
    QStringList m;
    for (int c = 2; c < grid->ColCount(); ++c)
      if (grid->Cells(c, row) == u"1"_qs) m << grid->Cells(c, 0);
    return m.join(u',');
  };
  for (int c = 2; c < grid->ColCount(); ++c) {
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->CellRect(c, 1).center());
    EXPECT_EQ(ed->RowItem(1)->Value, 7 - c) << c;
    EXPECT_EQ(marks(1), QString::number(7 - c)) << c;
  }
  // A second click on the marked answer keeps it.
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->CellRect(6, 1).center());
  EXPECT_EQ(ed->RowItem(1)->Value, 1);
  EXPECT_EQ(marks(1), u"1"_qs);
  QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, grid->CellRect(3, 2).center());
  EXPECT_EQ(ed->RowItem(2)->Value, 4);
  EXPECT_EQ(marks(2), u"4"_qs);
  // The items' texts and the category column take no answer.
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->CellRect(1, 3).center());
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->CellRect(0, 3).center());
  EXPECT_EQ(ed->RowItem(3)->Value, 0);
  EXPECT_EQ(marks(3), QString());

  for (int c : {2, 6}) {
    QTest::mouseMove(grid->viewport(), grid->CellRect(c, 3).center());
    EXPECT_EQ(grid->viewport()->cursor().shape(), Qt::PointingHandCursor) << c;
  }
  QTest::mouseMove(grid->viewport(), grid->CellRect(1, 3).center());
  EXPECT_EQ(grid->viewport()->cursor().shape(), Qt::ArrowCursor);
  EXPECT_EQ(ed->ColumnPoints(1), 0);
  EXPECT_EQ(ed->ColumnPoints(grid->ColCount()), 0) << "no column beyond the last";

  // On the screen: the header in the header colour, the categories in the first-column
  // colour, the current row (3, clicked last) in the current-row colour, the others white;
  // the items' texts from the left, a mark "○" in the middle of its cell.
  ASSERT_EQ(grid->Row(), 3);
  const QImage image = Painted(grid);
  EXPECT_EQ(Fill(image, grid, 1, 0), ToQColor(clGridHeader));
  EXPECT_EQ(Fill(image, grid, 0, 2), ToQColor(clGridFixed));
  EXPECT_EQ(Fill(image, grid, 3, 3), ToQColor(clGridCurrentRow));
  EXPECT_EQ(Fill(image, grid, 1, 3), ToQColor(clGridCurrentRow));
  EXPECT_EQ(Fill(image, grid, 3, 2), QColor(Qt::white));
  EXPECT_EQ(Fill(image, grid, 1, 2), QColor(Qt::white));
  const auto [itemLeft, itemRight] = Ink(image, grid, 1, 2);
  EXPECT_GE(itemLeft, 6);
  EXPECT_LE(itemLeft, 12) << "the item's text starts 8 pixels in";
  const auto [markLeft, markRight] = Ink(image, grid, 3, 2);  // 4 points on row 2
  EXPECT_GE(markRight - markLeft, 7) << "a ring, not a digit";
  EXPECT_LE(std::abs((markLeft + markRight) / 2 - grid->ColWidths(3) / 2), 2) << "centred";
  EXPECT_EQ(Ink(image, grid, 2, 2).first, -1) << "an answer not given";
  ed->hide();
}

// A typed answer is entered in its cell with the keys and shown on the right of the cell.
TEST_F(EstimatePages, SheetEditorTakesTypedAnswersFromTheKeys) {
  MakeCatalogue();
  auto t = LoadedTemplate(StoreTemplate(u"月次"_qs, evtNumber));
  auto sheet = TEstimateDocument::CreateFromTemplate(t.get(), Staff[0], Staff[1]);
  sheet->Shop = Shop;
  TEstimateDocumentEditor* ed = GetEstimateDocumentEditor();
  ed->SetDocument(sheet.get());
  ed->show();
  ed->activateWindow();
  QCoreApplication::processEvents();
  TJrelStringGrid* grid = ed->GridEstimation;
  grid->SetCol(2);
  grid->SetRow(2);
  grid->ShowEditor();
  auto* editor = grid->findChild<QLineEdit*>();
  ASSERT_NE(editor, nullptr);
  ASSERT_TRUE(editor->isVisible()) << "the number cell takes typing";
  QTest::keyClicks(editor, u"7"_qs);
  EXPECT_EQ(ed->RowItem(2)->Value, 7);
  EXPECT_EQ(grid->Cells(2, 2), u"7"_qs);
  // The cell as drawn, not its editor: in an active window the editor keeps the focus and
  // stays over the cell, so the focus leaves it before the editor is put away.
  if (QWidget* focused = QApplication::focusWidget()) focused->clearFocus();
  grid->HideEditor();
  ASSERT_FALSE(editor->isVisible());
  const QImage image = Painted(grid);
  const auto [left, right] = Ink(image, grid, 2, 2);
  EXPECT_GT(left, grid->ColWidths(2) / 2) << "right-aligned";
  EXPECT_GE(right, grid->ColWidths(2) - 14);
  ed->hide();
}

// Sheets of odd templates: a value list without lines (no answer column, an empty list
// beside it) and a template without items (no item row).
TEST_F(EstimatePages, SheetEditorWithoutAnswerColumnsOrItems) {
  MakeCatalogue();
  auto t = LoadedTemplate(StoreTemplate(u"月次"_qs));
  auto sheet = TEstimateDocument::CreateFromTemplate(t.get(), Staff[0], Staff[1]);
  sheet->Shop = Shop;
  sheet->ValueList.clear();
  TEstimateDocumentEditor* ed = GetEstimateDocumentEditor();
  ed->show();
  QCoreApplication::processEvents();
  ed->SetDocument(sheet.get());
  TJrelStringGrid* grid = ed->GridEstimation;
  EXPECT_EQ(grid->ColCount(), 2);
  EXPECT_EQ(grid->Col(), 1);
  EXPECT_EQ(grid->ColWidths(1), std::max(160, grid->viewport()->width() - 64 - 32));
  EXPECT_EQ(ed->VLEditorValueList->RowCount(), 2);
  EXPECT_EQ(ed->VLEditorValueList->Cells(0, 1), QString());
  auto empty = TEstimateDocument::CreateFromTemplate(t.get(), Staff[0], Staff[1]);
  empty->Categories()->Clear();
  ed->SetDocument(empty.get());
  EXPECT_EQ(grid->RowCount(), 2);
  EXPECT_EQ(ed->RowItem(1), nullptr);
  EXPECT_EQ(grid->Cells(1, 1), QString());
  ed->hide();
}

TEST_F(EstimatePages, SheetEditorRefusesIncompleteAndOutOfRange) {
  MakeCatalogue();
  auto t = LoadedTemplate(StoreTemplate(u"月次"_qs, evtNumber));
  auto sheet = TEstimateDocument::CreateFromTemplate(t.get(), Staff[0], Staff[1]);
  sheet->Shop = Shop;
  sheet->MinValue = 3;
  sheet->MaxValue = 10;
  TEstimateDocumentEditor* ed = GetEstimateDocumentEditor();
  // OK on the typed answers: whether the dialog closed, and the message it showed.
  const auto okGives = [&](std::initializer_list<const char*> typed, bool refused = true) {
    ed->SetDocument(sheet.get());
    int row = 1;
    for (const char* text : typed) ed->NumberEdited(2, row++, QString::fromLatin1(text));
    Dialogs.Push(TDialogAnswer::FormDriven([](QDialog& d) {
      auto& dlg = static_cast<TEstimateDocumentEditor&>(d);
      dlg.ButtonOK->Click();
      return dlg.ModalResult() == mrNone ? mrCancel : dlg.ModalResult();
    }));
    if (refused) Dialogs.Push(TDialogAnswer::Message(mrOk));
    const int before = Dialogs.Log().size();
    const bool ok = ed->Execute();
    QString said;
    for (int i = before; i < Dialogs.Log().size(); ++i)
      if (Dialogs.Log()[i].Kind == TDialogKind::Message) said = Dialogs.Log()[i].Text;
    return std::make_pair(ok, said);
  };
  const struct {
    std::initializer_list<const char*> typed;
    bool ok;
    const char16_t* message;
  } cases[] = {
      {{"5", "", "7"}, false, u"入力が完了していません"},
      {{"5", "abc", "7"}, false, u"入力が完了していません"},
      {{"5", "11", "7"}, false, u"評価は3～10の数字で入力してください。\r\n（身だしなみ）"},
      {{"2", "4", "7"}, false, u"評価は3～10の数字で入力してください。\r\n（挨拶\r\n笑顔\r\n言葉遣い）"},
      {{"3", "10", "7"}, true, u""},
  };
  for (const auto& c : cases) {
    const auto [ok, said] = okGives(c.typed, !c.ok);
    EXPECT_EQ(ok, c.ok);
    EXPECT_EQ(said, QString::fromUtf16(c.message));
  }
  // Without bounds the field's 16 bits limit the answer.
  sheet->MinValue = sheet->MaxValue = 0;
  EXPECT_FALSE(okGives({"1", "32768", "1"}).first);
  EXPECT_TRUE(okGives({"1", "32767", "1"}, false).first);
  // A sheet without writer is not complete.
  sheet->Writer = nullptr;
  EXPECT_EQ(okGives({"1", "1", "1"}).second, u"入力が完了していません"_qs);
  // Picked answers: every item needs one.
  sheet->Writer = Staff[0];
  sheet->ValueType = evtList;
  ed->SetDocument(sheet.get());
  ed->CheckCellClick(2, 1);
  ed->CheckCellClick(2, 3);
  EXPECT_EQ(ed->CheckComplete(), u"入力が完了していません"_qs);
  ed->CheckCellClick(6, 2);
  EXPECT_EQ(ed->CheckComplete(), QString());
}

TEST_F(EstimatePages, ListShowsWhoEvaluatedWhom) {
  MakeCatalogue();
  const int id = StoreTemplate(u"月次"_qs);
  StoreTemplate(u"旧版"_qs, evtList, false);
  auto t = LoadedTemplate(id);
  StoreSheet(t.get(), Staff[1], Staff[1], {3, 3, 3});  // self-evaluation
  StoreSheet(t.get(), Staff[0], Staff[2], {5, 4, 3});
  StoreSheet(t.get(), Goro, Staff[2], {1, 1, 1}, Branch);  // another shop's writer
  StoreSheet(t.get(), Goro, Staff[3], {2, 2, 2});  // a writer not on the shop's staff list

  TFormEstimateList* p = GetFormEstimateList();
  p->SetShop(Shop);
  p->SetMonth(2024, 3);
  EXPECT_EQ(p->Title(), u"  2024年3月 本店のスタッフ評価一覧"_qs);
  ASSERT_EQ(p->TabsTemplate->count(), 1);  // the deleted template has no tab
  TStringGrid* grid = p->GridStaffs;
  ASSERT_EQ(grid->ColCount(), 5);
  ASSERT_EQ(grid->RowCount(), 5);
  EXPECT_EQ(grid->Cells(2, 2), u"評価済み"_qs);  // the diagonal
  EXPECT_EQ(grid->Cells(3, 1), u"評価済み"_qs);  // 花子 wrote about 三郎
  int marked = 0;
  for (int r = 1; r < 5; ++r)
    for (int c = 1; c < 5; ++c) marked += grid->Cells(c, r).isEmpty() ? 0 : 1;
  EXPECT_EQ(marked, 2);

  // On the screen: the members' row in the first-column colour, the chosen member's tinted;
  // the writers in the writer colour, the chosen writer's tinted; the chosen cell in the
  // current-row colour; a cell of neither white.
  p->resize(900, 600);
  p->show();
  QCoreApplication::processEvents();
  grid->SetCol(2);
  grid->SetRow(2);
  const QImage image = Painted(grid);
  EXPECT_EQ(Fill(image, grid, 2, 0), ToQColor(clGridFixed | 0x206020));
  EXPECT_EQ(Fill(image, grid, 3, 0), ToQColor(clGridFixed));
  EXPECT_EQ(Fill(image, grid, 0, 2), ToQColor(clGridRowLabel | 0xCCCCCC));
  EXPECT_EQ(Fill(image, grid, 0, 3), ToQColor(clGridRowLabel));
  EXPECT_EQ(Fill(image, grid, 2, 2), ToQColor(clGridCurrentRow));
  EXPECT_EQ(Fill(image, grid, 3, 3), QColor(Qt::white));
  p->hide();

  // An empty cell starts, a written one is corrected or cancelled ...
  grid->SetCol(1);
  grid->SetRow(1);
  p->UpdateButtons();
  EXPECT_TRUE(p->ButtonAdd->isEnabled());
  EXPECT_FALSE(p->ButtonEdit->isEnabled());
  grid->SetCol(2);
  grid->SetRow(2);
  p->UpdateButtons();
  EXPECT_FALSE(p->ButtonAdd->isEnabled());
  EXPECT_TRUE(p->ButtonEdit->isEnabled());
  EXPECT_TRUE(p->ButtonDel->isEnabled());
  // ... unless [Estimate] EditType locks written sheets.
  Environment->Estimate.EditType = 1;
  p->UpdateButtons();
  EXPECT_FALSE(p->ButtonEdit->isEnabled());
  EXPECT_FALSE(p->ButtonDel->isEnabled());
  grid->SetCol(1);
  p->UpdateButtons();
  EXPECT_TRUE(p->ButtonAdd->isEnabled());
  Environment->Estimate.EditType = 0;

  // A double click corrects a written sheet (its pair fixed) and starts an empty one.
  grid->SetCol(2);
  grid->SetRow(2);
  p->UpdateButtons();
  Dialogs.Push(TDialogAnswer::FormDriven([](QDialog& d) {
    EXPECT_FALSE(static_cast<TEstimateDocumentEditor&>(d).ComboWriter->isEnabled());
    return int(mrCancel);
  }));
  p->GridDblClick();
  grid->SetCol(4);
  p->UpdateButtons();
  Dialogs.Push(TDialogAnswer::FormDriven([](QDialog& d) {
    EXPECT_TRUE(static_cast<TEstimateDocumentEditor&>(d).ComboWriter->isEnabled());
    return int(mrCancel);
  }));
  p->GridDblClick();
  EXPECT_EQ(Dialogs.Pending(), 0);
  EXPECT_EQ(Rows(u"WriterID=12 AND TargetID=14"_qs), 0);

  // A new sheet: 花子 about herself, stored with the page's shop and month.
  grid->SetCol(1);
  grid->SetRow(1);
  Dialogs.Push(TDialogAnswer::FormDriven([](QDialog& d) {
    auto& dlg = static_cast<TEstimateDocumentEditor&>(d);
    for (int r = 1; r < dlg.GridEstimation->RowCount(); ++r) dlg.CheckCellClick(2, r);
    dlg.ButtonOK->Click();
    return dlg.ModalResult();
  }));
  p->ButtonAddClick();
  EXPECT_EQ(Rows(u"ResultID=202403 AND WriterID=11 AND TargetID=11 AND ShopID=1 AND \"Value\"=5"_qs), 3);
  EXPECT_EQ(grid->Cells(1, 1), u"評価済み"_qs);
  grid->SetCol(1);
  grid->SetRow(1);
  ASSERT_NE(p->CurrentSheet(), nullptr) << "the first member's column holds sheets too";
  EXPECT_EQ(p->CurrentSheet()->Target, Staff[0]);

  // Correcting keeps writer and member, whatever the dialog's combos are set to.
  grid->SetCol(3);
  grid->SetRow(1);
  Dialogs.Push(TDialogAnswer::FormDriven([](QDialog& d) {
    auto& dlg = static_cast<TEstimateDocumentEditor&>(d);
    EXPECT_FALSE(dlg.ComboWriter->isEnabled());
    EXPECT_FALSE(dlg.ComboTarget->isEnabled());
    dlg.ComboWriter->setCurrentIndex(3);
    dlg.CheckCellClick(6, 1);
    dlg.ButtonOK->Click();
    return dlg.ModalResult();
  }));
  p->ButtonEditClick();
  EXPECT_EQ(Rows(u"WriterID=11 AND TargetID=13 AND EstimationID=1 AND \"Value\"=1"_qs), 1);
  EXPECT_EQ(Rows(u"WriterID=14"_qs), 0);

  // Cancelling asks first and deletes that sheet only.
  Dialogs.Push(TDialogAnswer::Message(mrYes));
  p->ButtonDelClick();
  EXPECT_TRUE(Dialogs.Last().Text.startsWith(Staff[0]->GetFullName() + u"が"_qs + Staff[2]->GetFullName() +
                                             u"を評価した月次評価表を削除します。"_qs));
  EXPECT_EQ(Rows(u"WriterID=11 AND TargetID=13"_qs), 0);
  EXPECT_EQ(Rows(u"WriterID=15"_qs), 6);
  EXPECT_EQ(grid->Cells(3, 1), QString());
}

// Without a template the page says where one is made; a template stored on 評価表管理 is
// there when the page is shown again, without a restart.
TEST_F(EstimatePages, ListWithoutTemplatesThenATemplateStoredElsewhere) {
  TFormEstimateList* p = GetFormEstimateList();
  p->SetShop(Shop);
  EXPECT_TRUE(p->LabelNoTemplate->isVisibleTo(p));
  EXPECT_TRUE(p->LabelNoTemplate->text().startsWith(u"評価表が定義されていません"_qs));
  EXPECT_TRUE(p->LabelNoTemplate->text().contains(u"「データ管理」の「評価項目」→「評価表テンプレート」"_qs));
  EXPECT_FALSE(p->GridStaffs->isVisibleTo(p));
  ShowPage(p, nullptr);
  EXPECT_TRUE(p->LabelNoTemplate->isVisibleTo(p));  // nothing stored: nothing read again

  MakeCatalogue();
  StoreTemplate(u"月次"_qs);
  ShowPage(p, nullptr);
  ASSERT_EQ(p->TabsTemplate->count(), 1);
  EXPECT_EQ(p->TabsTemplate->tabText(0), u"月次"_qs);
  EXPECT_FALSE(p->LabelNoTemplate->isVisibleTo(p));
  EXPECT_TRUE(p->GridStaffs->isVisibleTo(p));
  EXPECT_EQ(p->GridStaffs->ColCount(), 5);
  // A second template keeps the shown one chosen.
  p->TabsTemplate->setCurrentIndex(0);
  StoreTemplate(u"半期"_qs);
  ShowPage(p, nullptr);
  ASSERT_EQ(p->TabsTemplate->count(), 2);
  EXPECT_EQ(p->CurrentTemplate()->GetCaption(), u"月次"_qs);
  p->hide();
}

// The administration page shows the stored categories at its first showing: "未分類" and
// each category a tab with room on the screen.
TEST_F(EstimatePages, AdminShowsTheStoredCategoriesWhenFirstShown) {
  MakeCatalogue();
  TFormEstimateAdmin* p = GetFormEstimateAdmin();
  p->resize(1000, 700);
  ShowPage(p, nullptr);
  QCoreApplication::processEvents();
  ASSERT_EQ(p->TabsCategory->count(), 3);
  EXPECT_GT(p->TabsCategory->height(), 10);
  EXPECT_FALSE(p->TabsCategory->tabRect(2).isEmpty());
  EXPECT_EQ(p->GridItem->Cells(1, 1), QString());  // 未分類 holds nothing
  p->hide();
}

TEST_F(EstimatePages, AdminCategoriesAndItems) {
  MakeCatalogue();
  TFormEstimateAdmin* p = GetFormEstimateAdmin();
  p->LoadCatalogue(0);
  ASSERT_EQ(p->TabsCategory->count(), 3);
  EXPECT_EQ(p->TabsCategory->tabText(0), u"未分類"_qs);
  // "未分類" cannot be deleted.
  EXPECT_FALSE(p->ButtonDelCategory->isEnabled());
  p->DeleteCategoryClick();
  EXPECT_EQ(Dialogs.Log().size(), 0);
  Dialogs.Push(TDialogAnswer::Message(mrOk));
  p->EditCategoryClick();
  EXPECT_EQ(Dialogs.Last().Text, u"「未分類」の名前は変更できません。"_qs);
  EXPECT_EQ(Folder.Value(QStringLiteral("SELECT COUNT(*) FROM Cate_Est")).toInt(), 2);
  // Another category is renamed in place.
  p->TabsCategory->setCurrentIndex(2);
  Dialogs.Push(TDialogAnswer::Input(u"技術力"_qs));
  p->EditCategoryClick();
  EXPECT_EQ(p->TabsCategory->tabText(2), u"技術力"_qs);
  EXPECT_EQ(Folder.Value(QStringLiteral("SELECT Caption FROM Cate_Est WHERE CategoryID=2")).toString(), u"技術力"_qs);

  // Deleting "接客" moves its two items to "未分類", shown there at once.
  p->TabsCategory->setCurrentIndex(1);
  EXPECT_EQ(p->GridItem->Cells(1, 1), u"挨拶\r\n笑顔\r\n言葉遣い"_qs);
  EXPECT_EQ(p->GridItem->RowHeights(1), 3 * p->GridItem->DefaultRowHeight() - 8);
  Dialogs.Push(TDialogAnswer::Message(mrYes));
  p->DeleteCategoryClick();
  EXPECT_EQ(Dialogs.Last().Text, u"評価分類「接客」を削除します。\r\nよろしいですか？\r\n\r\n登録されている項目は「未分類」に移動します"_qs);
  ASSERT_EQ(p->TabsCategory->count(), 2);
  EXPECT_EQ(p->TabsCategory->currentIndex(), 0);
  EXPECT_EQ(p->GridItem->RowCount(), 3);
  EXPECT_EQ(p->GridItem->Cells(0, 2), u"2"_qs);

  // A new category takes the next number; a new item lands in the tab's category.
  Dialogs.Push(TDialogAnswer::Input(u"意欲"_qs));
  p->AddCategoryClick();
  ASSERT_EQ(p->TabsCategory->count(), 3);
  EXPECT_EQ(p->TabsCategory->currentIndex(), 2);
  EXPECT_EQ(Folder.Value(QStringLiteral("SELECT CategoryID FROM Cate_Est WHERE Caption='意欲'")).toInt(), 3);
  Dialogs.Push(TDialogAnswer::FormDriven([](QDialog& d) {
    auto& dlg = static_cast<TEstimationDlg&>(d);
    dlg.Memo->setPlainText(u"目標を持つ"_qs);
    dlg.ButtonOK->Click();
    return dlg.ModalResult();
  }));
  p->AddItemClick();
  EXPECT_EQ(Folder.Value(QStringLiteral("SELECT CategoryID FROM Est_Item WHERE Caption='目標を持つ'")).toInt(), 3);
  EXPECT_EQ(p->GridItem->Cells(1, 1), u"目標を持つ"_qs);

  // Editing an item into another category moves it.
  Dialogs.Push(TDialogAnswer::FormDriven([](QDialog& d) {
    auto& dlg = static_cast<TEstimationDlg&>(d);
    dlg.ComboCategory->setCurrentIndex(0);  // 未分類
    dlg.ButtonOK->Click();
    return dlg.ModalResult();
  }));
  p->EditItemClick();
  EXPECT_EQ(p->GridItem->Cells(1, 1), QString());
  EXPECT_EQ(Folder.Value(QStringLiteral("SELECT CategoryID FROM Est_Item WHERE Caption='目標を持つ'")).toInt(), 0);

  // Deleting an item hides it here but keeps the row.
  p->TabsCategory->setCurrentIndex(0);
  ASSERT_EQ(p->GridItem->RowCount(), 4);
  Dialogs.Push(TDialogAnswer::Message(mrYes));
  p->DeleteItemClick();
  EXPECT_EQ(p->GridItem->RowCount(), 3);
  EXPECT_EQ(Folder.Value(QStringLiteral("SELECT Status FROM Est_Item WHERE EstimationID=1")).toInt(), 1);
}

TEST_F(EstimatePages, TemplateEditor) {
  MakeCatalogue();
  TEstimateDocumentTemplateEditor* ed = GetEstimateDocumentTemplateEditor();
  ed->SetCategories(&Catalogue);
  auto t = TEstimateDocument::New();
  t->SetCaption(u"新人用"_qs);
  t->Categories()->AddItem(Catalogue.FindByID(1), true);
  auto empty = TEstimationCategory::New();
  empty->AssignHeader(Catalogue.FindByID(2));
  t->Categories()->Add(std::move(empty));
  ed->SetTemplate(t.get());
  ASSERT_EQ(ed->LBoxCategory->count(), 2);
  EXPECT_EQ(ed->LBoxCategory->currentRow(), 0);
  ASSERT_EQ(ed->GridItem->RowCount(), 3);
  EXPECT_EQ(ed->GridItem->ColWidths(0), 48);
  EXPECT_EQ(ed->VLEditorValueList->Cells(0, 0), u"表示名"_qs);
  EXPECT_TRUE(ed->GroupRange->isHidden());  // answers picked from the list
  EXPECT_FALSE(ed->VLEditorValueList->isHidden());

  // Up from the first row and down from the last do nothing; otherwise the item moves.
  ed->GridItem->SetRow(1);
  ed->MoveItem(-1);
  EXPECT_EQ(ed->CurrentCategory()->Items()->GetItem(0)->ID(), 1);
  ed->GridItem->SetRow(2);
  ed->MoveItem(1);
  EXPECT_EQ(ed->CurrentCategory()->Items()->GetItem(1)->ID(), 2);
  EXPECT_EQ(ed->GridItem->Row(), 2);
  ed->MoveItem(-1);
  EXPECT_EQ(ed->CurrentCategory()->Items()->GetItem(0)->ID(), 2);
  EXPECT_EQ(ed->GridItem->Row(), 1);
  // Categories likewise.
  ed->MoveCategory(-1);
  EXPECT_EQ(ed->Template()->Categories()->GetItem(0)->ID(), 1);
  ed->MoveCategory(1);
  EXPECT_EQ(ed->Template()->Categories()->GetItem(0)->ID(), 2);
  EXPECT_EQ(ed->LBoxCategory->currentRow(), 1);

  // "標準をセット" and the value type's controls.
  ed->VLEditorValueList->SetCells(0, 1, u"最高"_qs);
  EXPECT_EQ(ed->EditedValueList().first(), u"最高=5"_qs);
  ed->SetDefaultValueList();
  EXPECT_EQ(ed->EditedValueList(), DefaultEstimateValueList());
  ed->ComboValueType->setCurrentIndex(1);
  EXPECT_FALSE(ed->GroupRange->isHidden());
  EXPECT_TRUE(ed->VLEditorValueList->isHidden());
  ed->ComboValueType->setCurrentIndex(0);
  EXPECT_EQ(ed->Template()->ValueType, evtList);
  EXPECT_FALSE(ed->VLEditorValueList->isHidden());
  EXPECT_TRUE(ed->GroupRange->isHidden());
  ed->ComboValueType->setCurrentIndex(1);

  // OK warns of the empty category: No stays, Yes closes.
  Dialogs.Push(TDialogAnswer::FormDriven([](QDialog& d) {
    auto& dlg = static_cast<TEstimateDocumentTemplateEditor&>(d);
    dlg.ButtonOK->Click();
    EXPECT_EQ(dlg.ModalResult(), mrNone);
    dlg.ButtonOK->Click();
    return dlg.ModalResult();
  }));
  Dialogs.Push(TDialogAnswer::Message(mrNo));
  Dialogs.Push(TDialogAnswer::Message(mrYes));
  ASSERT_TRUE(ed->Execute());
  EXPECT_EQ(Dialogs.Last().Text, u"いくつかの分類には評価項目が追加されていません。\r\nそれらの分類は削除されますが、よろしいですか？"_qs);
  // A range whose lower bound lies above the upper is refused.
  ed->SBoxMinValue->setValue(9);
  ed->SBoxMaxValue->setValue(5);
  Dialogs.Push(TDialogAnswer::Message(mrOk));
  ed->ButtonOKClick();
  EXPECT_EQ(ed->ModalResult(), mrNone);
}

TEST_F(EstimatePages, AdminTemplatesDropEmptyCategories) {
  MakeCatalogue();
  TFormEstimateAdmin* p = GetFormEstimateAdmin();
  p->LoadCatalogue(0);
  Dialogs.Push(TDialogAnswer::FormDriven([this](QDialog& d) {
    auto& dlg = static_cast<TEstimateDocumentTemplateEditor&>(d);
    dlg.EBoxCaption->setText(u"新人用"_qs);
    dlg.Template()->SetCaption(u"新人用"_qs);
    dlg.Template()->Categories()->AddItem(Catalogue.FindByID(1), true);
    auto empty = TEstimationCategory::New();
    empty->AssignHeader(Catalogue.FindByID(2));
    dlg.Template()->Categories()->Add(std::move(empty));
    dlg.ButtonOK->Click();
    return dlg.ModalResult();
  }));
  Dialogs.Push(TDialogAnswer::Message(mrYes));
  p->AddTemplateClick();
  EXPECT_EQ(Folder.Value(QStringLiteral("SELECT COUNT(*) FROM Est_Tmp WHERE TemplateID=1")).toInt(), 2);
  EXPECT_EQ(p->GridTemplate->Cells(1, 1), u"新人用"_qs);
  EXPECT_EQ(p->GridTemplate->Cells(2, 1), u"1つの分類に2つの評価項目\r\n"_qs);
  // Deleted: gone from the grid, its rows kept with Status 1.
  Dialogs.Push(TDialogAnswer::Message(mrYes));
  p->DeleteTemplateClick();
  EXPECT_EQ(p->GridTemplate->Cells(1, 1), QString());
  EXPECT_EQ(p->GridTemplate->RowCount(), 2);
  EXPECT_EQ(Folder.Value(QStringLiteral("SELECT COUNT(*) FROM Est_Tmp WHERE Status=1")).toInt(), 2);
}

TEST_F(EstimatePages, Totals) {
  MakeCatalogue();
  auto t = LoadedTemplate(StoreTemplate(u"月次"_qs, evtNumber));
  auto old = LoadedTemplate(StoreTemplate(u"旧版"_qs, evtNumber, false));
  // 花子 rated 40, 35, 45 by three colleagues (one of another shop) and 38 by herself.
  StoreSheet(t.get(), Staff[1], Staff[0], {20, 10, 10});
  StoreSheet(t.get(), Staff[2], Staff[0], {15, 10, 10});
  StoreSheet(t.get(), Goro, Staff[0], {25, 10, 10}, Branch);
  StoreSheet(t.get(), Staff[0], Staff[0], {18, 10, 10});
  StoreSheet(t.get(), Staff[1], Staff[1], {5, 5, 5});  // 次郎 only by himself
  StoreSheet(old.get(), Staff[1], Staff[0], {1, 1, 1});

  TFormEstimateTotal* p = GetFormEstimateTotal();
  p->SetShop(Shop);
  p->SetMonth(2024, 3);
  EXPECT_EQ(p->Title(), u"2024年03月 本店 評価表集計"_qs);
  TStringGrid* g = p->GridTotal;
  ASSERT_EQ(g->ColCount(), 7);  // the deleted template keeps its three columns
  EXPECT_EQ(g->Cells(1, 0), u"月次"_qs);
  EXPECT_EQ(g->Cells(4, 0), u"旧版"_qs);
  EXPECT_EQ(g->Cells(2, 1), u"評価数"_qs);
  EXPECT_EQ(g->ColWidths(0), 100);
  EXPECT_EQ(g->ColWidths(1), 64);
  EXPECT_EQ(g->ColWidths(2), 52);
  EXPECT_EQ(g->ColWidths(3), 52);
  ASSERT_EQ(g->RowCount(), 6);
  EXPECT_EQ(g->Cells(0, 2), Staff[0]->GetFullName());
  EXPECT_EQ(g->Cells(1, 2), u"158"_qs);
  EXPECT_EQ(g->Cells(2, 2), u"4"_qs);
  EXPECT_EQ(g->Cells(3, 2), u"39.5"_qs);
  EXPECT_EQ(g->Cells(4, 2), u"3"_qs);
  EXPECT_EQ(g->Cells(6, 2), u"3.0"_qs);
  EXPECT_EQ(g->Cells(1, 4), QString());  // 三郎 was not rated

  // The staff sheet: others' average over the three colleagues.
  p->PageMain->setCurrentIndex(1);
  ASSERT_EQ(p->TabsTemplate->count(), 2);  // the deleted template keeps its tab
  TStringGrid* s = p->GridEstimation;
  ASSERT_EQ(s->RowCount(), 4);
  EXPECT_EQ(s->Rows(0), (QStringList{u"分類"_qs, u"評価項目"_qs, u"合計"_qs, u"評価数"_qs, u"平均"_qs, u"自己評価"_qs,
                                     u"他者平均"_qs}));
  const int widths[] = {64, -1, 44, 44, 44, 56, 56};
  for (int c = 0; c < 7; ++c)
    if (widths[c] > 0) EXPECT_EQ(s->ColWidths(c), widths[c]) << c;
  EXPECT_GE(s->ColWidths(1), 160);
  // The category in the first row of its items only.
  EXPECT_EQ(s->Cells(0, 1), u"接客"_qs);
  EXPECT_EQ(s->Cells(0, 2), QString());
  EXPECT_EQ(s->Cells(0, 3), u"技術"_qs);
  EXPECT_EQ(s->Cells(2, 1), u"78"_qs);
  EXPECT_EQ(s->Cells(3, 1), u"4"_qs);
  EXPECT_EQ(s->Cells(4, 1), u"19.5"_qs);
  EXPECT_EQ(s->Cells(5, 1), u"18"_qs);
  EXPECT_EQ(s->Cells(6, 1), u"20.0"_qs);
  // Only a self-evaluation: no others' average.
  p->ComboStaff->setCurrentIndex(1);
  EXPECT_EQ(s->Cells(5, 1), u"5"_qs);
  EXPECT_EQ(s->Cells(6, 1), u"-"_qs);
  EXPECT_EQ(s->Cells(4, 1), u"5.0"_qs);

  // Another shop lists other staff; the totals stay those of every shop.
  p->PageMain->setCurrentIndex(0);
  p->SetShop(Branch);
  ASSERT_EQ(g->RowCount(), 3);
  EXPECT_EQ(g->Cells(0, 2), Goro->GetFullName());
  EXPECT_EQ(g->Cells(1, 2), QString());
  p->SetShop(Shop);
  EXPECT_EQ(g->Cells(1, 2), u"158"_qs);
  // A shop without staff: nothing to show on the staff sheet.
  TShop* empty = Folder.AddShop(3, u"新店"_qs);
  p->SetShop(empty);
  EXPECT_TRUE(p->GridEstimation->isHidden());
  EXPECT_FALSE(p->LabelNoData->isHidden());
  p->SetShop(Shop);
  EXPECT_FALSE(p->GridEstimation->isHidden());
  EXPECT_TRUE(p->LabelNoData->isHidden());
}

// A sheet written on 評価入力 and a template added on 評価表管理 are in the totals when the page
// is shown again.
TEST_F(EstimatePages, TotalsShownAgainReadTheNewSheetsAndTemplates) {
  MakeCatalogue();
  auto t = LoadedTemplate(StoreTemplate(u"月次"_qs, evtNumber));
  TFormEstimateTotal* p = GetFormEstimateTotal();
  p->SetShop(Shop);
  p->SetMonth(2024, 3);
  TStringGrid* g = p->GridTotal;
  EXPECT_EQ(g->Cells(1, 2), QString());
  StoreSheet(t.get(), Staff[1], Staff[0], {20, 10, 10});
  ShowPage(p, nullptr);
  EXPECT_EQ(g->Cells(1, 2), u"40"_qs);
  EXPECT_EQ(g->Cells(2, 2), u"1"_qs);
  StoreTemplate(u"スタッフ評価表（半期）"_qs);
  ShowPage(p, nullptr);
  EXPECT_EQ(g->ColCount(), 7);
  EXPECT_EQ(p->TabsTemplate->count(), 2);
  EXPECT_EQ(g->Cells(1, 2), u"40"_qs);
  // A name longer than the first column's 64 pixels widens that column to show it whole.
  QFont bold = g->font();
  bold.setBold(true);
  EXPECT_EQ(g->ColWidths(1), 64);
  EXPECT_EQ(g->ColWidths(4), QFontMetrics(bold).horizontalAdvance(g->Cells(4, 0)) + 12);
  EXPECT_GT(g->ColWidths(4), 64);
  p->hide();
}

// Entering the staff sheet reads the chosen member's figures again (a sheet written meanwhile
// counts); on the screen and on paper the grids take the colours and alignments of their rows
// and columns.
TEST_F(EstimatePages, TotalsStaffSheetAndTheLookOfTheCells) {
  MakeCatalogue();
  auto t = LoadedTemplate(StoreTemplate(u"月次"_qs, evtNumber));
  StoreSheet(t.get(), Staff[1], Staff[0], {20, 10, 10});
  TFormEstimateTotal* p = GetFormEstimateTotal();
  p->resize(1000, 600);
  p->show();
  p->SetShop(Shop);
  p->SetMonth(2024, 3);
  QCoreApplication::processEvents();
  TStringGrid* g = p->GridTotal;
  g->SetRow(2);
  QImage image = Painted(g);
  EXPECT_EQ(Fill(image, g, 1, 0), ToQColor(clGridHeader));
  EXPECT_EQ(Fill(image, g, 2, 0), ToQColor(clGridHeader)) << "the name's empty cells join it";
  EXPECT_EQ(Fill(image, g, 1, 1), ToQColor(clGridFixed));
  EXPECT_EQ(Fill(image, g, 0, 2), ToQColor(clGridRowLabel));
  EXPECT_EQ(Fill(image, g, 1, 2), ToQColor(clGridCurrentRow));
  EXPECT_EQ(Fill(image, g, 1, 3), QColor(Qt::white));
  EXPECT_GT(Ink(image, g, 1, 2).first, g->ColWidths(1) / 2) << "a figure on the right";
  EXPECT_LT(Ink(image, g, 0, 2).first, 8) << "a name on the left";

  StoreSheet(t.get(), Staff[2], Staff[0], {15, 10, 10});
  p->PageMain->setCurrentIndex(1);
  TStringGrid* s = p->GridEstimation;
  EXPECT_EQ(s->Cells(2, 1), u"35"_qs) << "read on entering the sheet";
  EXPECT_EQ(s->Cells(3, 1), u"2"_qs);
  QCoreApplication::processEvents();
  s->SetRow(1);
  image = Painted(s);
  EXPECT_EQ(Fill(image, s, 2, 0), ToQColor(clGridHeader));
  EXPECT_EQ(Fill(image, s, 0, 2), ToQColor(clGridFixed));
  EXPECT_EQ(Fill(image, s, 2, 1), ToQColor(clGridCurrentRow));
  EXPECT_EQ(Fill(image, s, 2, 2), QColor(Qt::white));
  const auto [itemLeft, itemRight] = Ink(image, s, 1, 2);
  EXPECT_GE(itemLeft, 6);
  EXPECT_LE(itemLeft, 12) << "the item's text from 8 pixels in";
  EXPECT_GT(Ink(image, s, 2, 2).first, s->ColWidths(2) / 2) << "a figure on the right";
  p->hide();

  // On paper, cell by cell.
  g->SetCells(2, 0, QString());
  const struct {
    bool StaffSheet;
    int Col, Row;
    TColor Color;
    int Align;  // 0 left, 1 centre, 2 right
    bool Bold;
    QMargins Grown;  // left, top
  } cases[] = {
      {false, 1, 0, clGridHeader, 1, false, {}},       {false, 2, 0, clGridHeader, 1, false, {2, 0, 0, 0}},
      {false, 1, 1, clGridFixed, 1, false, {}},        {false, 0, 2, clGridRowLabel, 0, false, {}},
      {false, 1, 2, clWhite, 2, false, {}},            {true, 2, 0, clGridHeader, 1, true, {}},
      {true, 0, 1, clGridFixed, 0, false, {}},         {true, 0, 2, clGridFixed, 0, false, {0, 2, 0, 0}},
      {true, 1, 2, clWhite, 0, false, {}},             {true, 2, 2, clWhite, 2, false, {}},
  };
  for (const auto& c : cases) {
    TCellParam cell;
    cell.Rect = QRect(100, 100, 50, 20);
    TFormEstimateTotal::PrintCellStyle(c.StaffSheet, c.StaffSheet ? s : g, c.Col, c.Row, cell);
    const std::string where = (c.StaffSheet ? "staff " : "total ") + std::to_string(c.Col) + "," + std::to_string(c.Row);
    EXPECT_EQ(cell.Color, c.Color) << where;
    EXPECT_EQ(cell.HorzAlign, c.Align) << where;
    EXPECT_EQ(cell.Font.bold(), c.Bold) << where;
    EXPECT_EQ(cell.Rect, QRect(100, 100, 50, 20).marginsAdded(c.Grown)) << where;
  }
}

// A template whose categories were deleted from the catalogue since keeps its tab; its staff
// sheet is an empty row.
TEST_F(EstimatePages, TotalsStaffSheetOfATemplateWhoseItemsAreGone) {
  MakeCatalogue();
  StoreTemplate(u"月次"_qs, evtNumber);
  Folder.Exec(QStringLiteral("DELETE FROM Est_Item"));
  Folder.Exec(QStringLiteral("DELETE FROM Cate_Est"));
  TFormEstimateTotal* p = GetFormEstimateTotal();
  p->SetShop(Shop);
  p->SetMonth(2024, 3);
  ASSERT_EQ(p->TabsTemplate->count(), 1);
  p->PageMain->setCurrentIndex(1);
  TStringGrid* s = p->GridEstimation;
  EXPECT_TRUE(s->isVisibleTo(p));
  EXPECT_EQ(s->RowCount(), 2);
  EXPECT_EQ(s->Cells(1, 1), QString());
  EXPECT_EQ(s->Cells(2, 1), QString());
}

TEST_F(EstimatePages, TotalsPrintAndCsv) {
  ASSERT_TRUE(HasProgram(QStringLiteral("pdftotext")));
  MakeCatalogue();
  auto t = LoadedTemplate(StoreTemplate(u"月次"_qs, evtNumber));
  StoreSheet(t.get(), Staff[1], Staff[0], {20, 10, 10});
  TFormEstimateTotal* p = GetFormEstimateTotal();
  p->SetShop(Shop);
  p->SetMonth(2024, 3);
  p->PageMain->setCurrentIndex(1);
  const QString pdf = Folder.Path() + QStringLiteral("/total.pdf");
  VesmarPrinterDevice().setOutputFormat(QPrinter::PdfFormat);
  VesmarPrinterDevice().setOutputFileName(pdf);
  Dialogs.Push(TDialogAnswer::FormDriven([](QDialog& d) {
    auto& dlg = static_cast<TVesmarCustomPrintDlg&>(d);
    dlg.ButtonOKClick();
    return dlg.ModalResult();
  }));
  p->ButtonPrintClick();
  VesmarPrinterDevice().setOutputFileName(QString());
  VesmarPrinterDevice().setOutputFormat(QPrinter::NativeFormat);
  const QString printed = QString::fromUtf8(RunProgram(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")}).Out);
  EXPECT_TRUE(printed.contains(u"2024年03月 本店 評価表集計 スタッフ別詳細 "_qs + Staff[0]->GetFullName()))
      << printed.toStdString();
  EXPECT_TRUE(printed.contains(u"カット"_qs));

  const QString name = p->GetExportFileName();
  EXPECT_EQ(name, u"2024年03月 本店 評価表集計 スタッフ別詳細 スタッフ別詳細 "_qs + Staff[0]->GetFullName() + u".csv"_qs);
  const QString csv = Folder.Path() + QStringLiteral("/total.csv");
  p->ExportCSV(csv);
  QFile f(csv);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray bytes = f.readAll();
  EXPECT_TRUE(bytes.contains("20")) << bytes.toStdString();
  EXPECT_GE(bytes.count('\n'), 4);
}

TEST_F(EstimatePages, TemplateEditorPicksFromTheCatalogue) {
  MakeCatalogue();
  // A deleted item is not offered.
  Catalogue.FindByID(1)->Items()->GetItem(1)->SetEnabled(false);
  TEstimateDocumentTemplateEditor* ed = GetEstimateDocumentTemplateEditor();
  ed->SetCategories(&Catalogue);
  auto t = TEstimateDocument::New();
  ed->SetTemplate(t.get());
  const auto pick = [](int row) {
    return TDialogAnswer::FormDriven([row](QDialog& d) {
      auto& dlg = static_cast<TListDialog&>(d);
      dlg.LBox->setCurrentRow(row);
      return int(mrOk);
    });
  };
  // Category "接客" (the second enabled entry after 未分類) joins without items.
  Dialogs.Push(pick(1));
  ed->AddCategoryClick();
  ASSERT_EQ(ed->Template()->Categories()->Count(), 1);
  EXPECT_EQ(ed->Template()->Categories()->GetItem(0)->ID(), 1);
  EXPECT_EQ(ed->Template()->Categories()->GetItem(0)->Items()->Count(), 0);
  // The same one again is refused with the message.
  Dialogs.Push(pick(1));
  Dialogs.Push(TDialogAnswer::Message(mrOk));
  ed->AddCategoryClick();
  EXPECT_EQ(Dialogs.Last().Text, u"分類が選択されていないか、すでに登録されています"_qs);
  EXPECT_EQ(ed->Template()->Categories()->Count(), 1);
  // Items: the enabled ones of the same catalogue category.
  Dialogs.Push(TDialogAnswer::FormDriven([](QDialog& d) {
    auto& dlg = static_cast<TListDialog&>(d);
    EXPECT_EQ(dlg.LBox->count(), 1);
    EXPECT_TRUE(dlg.MultiSelect());
    dlg.Selection()->Add(dlg.List()->GetItem(0));
    return int(mrOk);
  }));
  ed->AddItemClick();
  ASSERT_EQ(ed->CurrentCategory()->Items()->Count(), 1);
  EXPECT_EQ(ed->GridItem->Cells(0, 1), u"1"_qs);
  // The same item once more (no check for items present), then the last row deleted.
  Dialogs.Push(TDialogAnswer::FormDriven([](QDialog& d) {
    static_cast<TListDialog&>(d).Selection()->Add(static_cast<TListDialog&>(d).List()->GetItem(0));
    return int(mrOk);
  }));
  ed->AddItemClick();
  ASSERT_EQ(ed->GridItem->RowCount(), 3);
  EXPECT_EQ(ed->GridItem->Row(), 2);
  Dialogs.Push(TDialogAnswer::Message(mrYes));
  ed->DeleteItemClick();
  EXPECT_EQ(ed->CurrentCategory()->Items()->Count(), 1);
  EXPECT_EQ(ed->GridItem->Row(), 1);
  // Removing the category asks and takes its items along; a template without items is refused.
  Dialogs.Push(TDialogAnswer::Message(mrYes));
  ed->DeleteCategoryClick();
  EXPECT_EQ(Dialogs.Last().Text, u"評価分類「接客」を個の評価表から削除します。\r\nまた、この分類に属している評価項目も同時に削除されます。\r\nよろしいですか？"_qs);
  EXPECT_EQ(ed->Template()->Categories()->Count(), 0);
  ed->EBoxCaption->setText(u"空"_qs);
  ed->Template()->SetCaption(u"空"_qs);
  Dialogs.Push(TDialogAnswer::Message(mrOk));
  ed->ButtonOKClick();
  EXPECT_EQ(ed->ModalResult(), mrNone);
  EXPECT_EQ(Dialogs.Last().Text, u"評価項目がありません。\r\n分類と評価項目を追加してください。"_qs);
}

