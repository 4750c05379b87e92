// The menu list per shop (each shop's own price, empty and grey where the shop does not use
// the menu) and the printed list read back from PDF: heading rows, 40 rows a page, the page
// number from two pages on, the shop columns, and six shops refused.
#include "MenuPagesFixture.h"

#include "core/model/ShopClasses.h"

#include <QCheckBox>
#include <QImage>
#include <QListWidget>
#include <QPrinter>
#include <QRegularExpression>

namespace vesmar::test {
namespace {

TEST(MenuListPage, EachShopsPriceOrAnEmptyGreyCell) {
  TMenuPagesFolder folder;
  TFormMenuList* list = GetFormMenuList();
  list->SetMenuKind(0);
  ShowPage(list, nullptr);
  list->resize(900, 600);
  TStringGrid* grid = list->GridMenu;
  EXPECT_EQ(list->Title(), QStringLiteral("技術メニュー一覧表"));
  ASSERT_EQ(grid->ColCount(), 5) << "ID, name, master price and the two enabled shops";
  EXPECT_EQ(grid->Cells(3, 0), QStringLiteral("本店"));
  EXPECT_EQ(grid->Cells(4, 0), QStringLiteral("駅前店"));
  EXPECT_EQ(list->TabCategory->count(), 3) << "a disabled category still gets a tab";
  // Menu 1: shop 1's own price, shop 2 does not use it. Menu 2: shop 1's row has no price
  // of its own, shop 2 no row: the master price. Menu 3 is disabled.
  EXPECT_EQ(MenuPagesColumn(grid, 0), (QStringList{"1", "2"}));
  EXPECT_EQ(grid->Rows(1).mid(2), (QStringList{"5,000", "4,800", ""}));
  EXPECT_EQ(grid->Rows(2).mid(2), (QStringList{"4,000", "4,000", "4,000"}));
  EXPECT_EQ(list->CellColor(4, 1), static_cast<TColor>(0xEAEAEA));
  EXPECT_EQ(list->CellColor(3, 2), static_cast<TColor>(clWhite));
  const QImage shot = grid->viewport()->grab().toImage();
  EXPECT_EQ(shot.pixelColor(grid->CellRect(4, 1).center()), ToQColor(0xEAEAEA)) << "painted grey";

  // An empty category keeps one empty data row.
  list->TabCategory->setCurrentIndex(2);
  EXPECT_EQ(grid->RowCount(), 2);
  EXPECT_EQ(grid->Objects(0, 1), nullptr);

  // Deleting here drops the menu from the list at once.
  list->TabCategory->setCurrentIndex(0);
  MenuPagesClickCell(grid, 1, 1);
  TScriptedDialogs dialogs;
  dialogs.Push(TDialogAnswer::Message(mrYes));
  list->ButtonDeleteClick();
  EXPECT_EQ(dialogs.Last().Text, QStringLiteral("「ロング」を削除します。よろしいですか？"));
  EXPECT_EQ(MenuPagesColumn(grid, 0), (QStringList{"2"}));
  EXPECT_EQ(folder.F.Value(QStringLiteral("SELECT Status FROM Menu_T WHERE TechID = 1")).toInt(), 1);
}

// ---- the print ----

QString MenuPrintText(const QString& pdf, int page) {
  const ProcessResult r = RunProgram(QStringLiteral("pdftotext"),
                                     {QStringLiteral("-layout"), QStringLiteral("-f"), QString::number(page),
                                      QStringLiteral("-l"), QString::number(page), pdf, QStringLiteral("-")});
  EXPECT_EQ(r.ExitCode, 0) << r.Err.toStdString();
  return QString::fromUtf8(r.Out);
}

int MenuPrintPages(const QString& pdf) {
  const ProcessResult r = RunProgram(QStringLiteral("pdfinfo"), {pdf});
  for (const QString& line : QString::fromUtf8(r.Out).split(u'\n'))
    if (line.startsWith(QStringLiteral("Pages:"))) return line.mid(6).trimmed().toInt();
  return -1;
}

// Pixels of the page in the heading colour $9FF4AE.
int MenuPrintHeadingPixels(const TempFolder& tmp, const QString& pdf, int page) {
  const QString prefix = tmp.File(QStringLiteral("page"));
  const ProcessResult r = RunProgram(QStringLiteral("pdftoppm"),
                                     {QStringLiteral("-r"), QStringLiteral("30"), QStringLiteral("-f"),
                                      QString::number(page), QStringLiteral("-l"), QString::number(page),
                                      QStringLiteral("-png"), QStringLiteral("-singlefile"), pdf, prefix});
  EXPECT_EQ(r.ExitCode, 0) << r.Err.toStdString();
  const QImage image(prefix + QStringLiteral(".png"));
  EXPECT_FALSE(image.isNull());
  int n = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const QColor c = image.pixelColor(x, y);
      if (std::abs(c.red() - 0xAE) < 6 && std::abs(c.green() - 0xF4) < 6 && std::abs(c.blue() - 0x9F) < 6)
        ++n;
    }
  return n;
}

void MenuPrintRun(const QString& pdf, const QStringList& categories, const QStringList& shops) {
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(pdf);
  TFormTechListPrint report(&printer);
  report.Init();
  TTechPrintParam param;
  for (const QString& c : categories) param.CategoryIDs.Add(c);
  for (const QString& s : shops) param.ShopIDs.Add(s);
  report.Title = QStringLiteral("技術メニュー一覧");
  report.Param = &param;
  report.Print();
}

TEST(TechListPrint, HeadingsFortyRowsAPageAndTheFooter) {
  ASSERT_TRUE(HasProgram(QStringLiteral("pdftotext")));
  // Category 1 holds 38 enabled menus: its heading and menus fill 39 rows, so the heading
  // of category 2 is the last row of page 1 and its menu opens page 2.
  TMenuPagesFolder folder(MenuPagesAdminIni(), [](const TMasterFolder& f) {
    for (int id = 100; id < 136; ++id)
      f.Exec(QStringLiteral("INSERT INTO Menu_T (TechID, CategoryID, Caption, Price, Status, SortIndex) "
                            "VALUES (?, 1, ?, 1000, 0, ?)"),
             {id, QStringLiteral("メニュー%1").arg(id), id});
  });
  TempFolder tmp;
  ASSERT_EQ(FOUND(TechCategoryList->FindByID(1))->Menus()->Count(), 39);

  const QString pdf = tmp.File(QStringLiteral("list.pdf"));
  MenuPrintRun(pdf, {QStringLiteral("1"), QStringLiteral("2")},
               {QStringLiteral("2"), QStringLiteral("1"), QStringLiteral("9")});
  ASSERT_EQ(MenuPrintPages(pdf), 2);
  const QString page1 = MenuPrintText(pdf, 1);
  const QString page2 = MenuPrintText(pdf, 2);
  EXPECT_TRUE(page1.contains(QStringLiteral("技術メニュー一覧")));
  EXPECT_TRUE(page1.contains(QStringLiteral("カット カラー"))) << "the heading text names the categories";
  EXPECT_TRUE(page1.contains(QStringLiteral("出力")));
  for (const char* title : {"駅前店", "本店", "?????"})
    EXPECT_TRUE(page1.contains(QString::fromUtf8(title))) << title;
  EXPECT_TRUE(page1.contains(QStringLiteral("メニュー135")));
  EXPECT_TRUE(page1.contains(QStringLiteral("カラー")));
  EXPECT_FALSE(page1.contains(QStringLiteral("リタッチ")))
      << "the heading ends page 1, its menu opens page 2";
  EXPECT_TRUE(page2.contains(QStringLiteral("リタッチ")));
  // The footer "- n -" (the text layer may drop the narrow blanks).
  EXPECT_TRUE(page1.contains(QRegularExpression(QStringLiteral("-\\s*1\\s*-"))));
  EXPECT_TRUE(page2.contains(QRegularExpression(QStringLiteral("-\\s*2\\s*-"))));
  // Menu 1's row: master 5,000; 駅前店 does not use it (empty); 本店 4,800; the unknown
  // shop 9 has no row, so the master price.
  QString row1;
  for (const QString& line : page1.split(u'\n'))
    if (line.contains(QStringLiteral("ロング"))) row1 = line;
  EXPECT_EQ(row1.count(QStringLiteral("5,000")), 2) << row1.toStdString();
  EXPECT_TRUE(row1.contains(QStringLiteral("4,800"))) << row1.toStdString();
  EXPECT_FALSE(page1.contains(QStringLiteral("ショート"))) << "disabled menus are not printed";
  EXPECT_GT(MenuPrintHeadingPixels(tmp, pdf, 1), 50) << "heading rows are painted";
  EXPECT_EQ(MenuPrintHeadingPixels(tmp, pdf, 2), 0) << "page 2 starts with a menu row";

  // One page: no page number.
  const QString small = tmp.File(QStringLiteral("small.pdf"));
  MenuPrintRun(small, {QStringLiteral("2")}, {});
  ASSERT_EQ(MenuPrintPages(small), 1);
  const QString only = MenuPrintText(small, 1);
  EXPECT_TRUE(only.contains(QStringLiteral("リタッチ")));
  EXPECT_FALSE(only.contains(QRegularExpression(QStringLiteral("-\\s*1\\s*-"))));
  EXPECT_GT(MenuPrintHeadingPixels(tmp, small, 1), 0);
}

TEST(TechListPrint, TheDialogTakesFiveShopsInListOrderAndRefusesSix) {
  TMenuPagesFolder folder(MenuPagesAdminIni(), [](const TMasterFolder& f) {
    f.Exec(
        QStringLiteral("INSERT INTO Shop (ShopID, ShopName, Status) VALUES (4, 'D', 0), (5, 'E', 0), "
                       "(6, 'F', 0), (7, 'G', 0)"));
  });
  TTechPrintDlg* dlg = GetTechPrintDlg();
  EXPECT_EQ(dlg->windowTitle(), QStringLiteral("技術メニュー印刷"));
  EXPECT_EQ(dlg->HeaderText(), QStringLiteral("技術メニューの一覧を印刷します"));
  dlg->ApplyParam();
  ASSERT_EQ(dlg->CLBoxTechCategory->count(), 2) << "the enabled categories";
  for (int i = 0; i < 2; ++i) EXPECT_EQ(dlg->CLBoxTechCategory->item(i)->checkState(), Qt::Checked);
  ASSERT_EQ(dlg->CLBoxShop->count(), 6) << "the enabled shops";
  int prints = 0;
  dlg->OnPrint = [&](TVesmarCustomPrintDlg*, TVesmarPrintParam*) { ++prints; };
  for (int i = dlg->CLBoxShop->count() - 1; i >= 0; --i) dlg->CLBoxShop->item(i)->setCheckState(Qt::Checked);
  {
    TScriptedDialogs dialogs;
    dialogs.Push(TDialogAnswer::Message(mrOk));
    dlg->ButtonOKClick();
    EXPECT_EQ(dialogs.Last().Text, QStringLiteral("店舗の選択は5つまでです"));
    EXPECT_EQ(prints, 0);
    EXPECT_EQ(dlg->ModalResult(), mrNone) << "the dialog stays open";
  }
  dlg->CLBoxShop->item(0)->setCheckState(Qt::Unchecked);
  dlg->CLBoxTechCategory->item(0)->setCheckState(Qt::Unchecked);
  dlg->ButtonOKClick();
  EXPECT_EQ(prints, 1);
  EXPECT_EQ(dlg->TechParam()->ShopIDs.CommaText(), QStringLiteral("2,4,5,6,7"));
  EXPECT_EQ(dlg->TechParam()->CategoryIDs.CommaText(), QStringLiteral("2"));
}

}  // namespace
}  // namespace vesmar::test
