// The slip print dialog printed to PDF (pdfinfo, pdftotext): sheets of the ticked members in
// list order, portrait for one slip a sheet, the remark column and memo area, the rank
// selection, the block captions and the sheet the preview shows.
#include "SalaryPagesFixture.h"

#include "salary/pages/VesmarSalaryPrintDlgFm.h"

#include "core/model/ShopClasses.h"
#include "core/settings/VesmarEnvironments.h"
#include "platform/inifile/IniFiles.h"
#include "ui/controls/StringGrid.h"
#include "ui/forms/FormUtility.h"
#include "ui/controls/XvSpinEdit.h"

#include <QAction>
#include <QCheckBox>
#include <QListWidget>
#include <QMenu>
#include <QPrinter>
#include <QRadioButton>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>

namespace vesmar::test {
namespace {

struct SalaryPrintDlgTest : ::testing::Test {
  explicit SalaryPrintDlgTest(const QString& ini = QStringLiteral("PrintCountPerPage=2\nPrintDirection=0\n"))
      : Folder(ini) {
    Printer.setOutputFormat(QPrinter::PdfFormat);
    Printer.setOutputFileName(Pdf);
    auto stored = Folder.Project(2024, 5);
    for (int id : {1, 2, 3, 4, 9}) Folder.StoreSlip(*stored, id, Currency(id * 100000), Currency(0));
    Project = Folder.Project(2024, 5);
    Dlg.reset(TCustomSmallDlg::Create<TSalaryPrintDlg>(&Printer));
    Dlg->Project = Project.get();
  }
  ~SalaryPrintDlgTest() override { RankList->Clear(); }

  // Executes the dialog; the action looks at it, then "印刷実行" (or Cancel when print is off).
  void Run(const std::function<void()>& look = {}, bool print = true) {
    Folder.Dialogs.Push(TDialogAnswer::FormDriven([this, look, print](QDialog&) {
      if (look) look();
      if (!print) return int(mrCancel);
      Dlg->ButtonOK->Click();
      return Dlg->ModalResult();
    }));
    Dlg->Execute();
  }
  int Pages() const {
    const QString info = QString::fromUtf8(RunProgram(QStringLiteral("pdfinfo"), {Pdf}).Out);
    const auto m = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info);
    return m.hasMatch() ? m.captured(1).toInt() : -1;
  }
  QString PageText(int page) const {
    return QString::fromUtf8(RunProgram(QStringLiteral("pdftotext"),
                                        {QStringLiteral("-layout"), QStringLiteral("-f"), QString::number(page),
                                         QStringLiteral("-l"), QString::number(page), Pdf, QStringLiteral("-")})
                                 .Out);
  }
  int Line(int staffID) const {
    for (int i = 0; i < Dlg->CLBoxStaffs->count(); ++i)
      if (Dlg->LineStaff(i)->ID() == staffID) return i;
    return -1;
  }

  TSalaryPagesFolder Folder;
  TempFolder Out;
  QString Pdf = Out.File(QStringLiteral("slips.pdf"));
  QPrinter Printer{QPrinter::HighResolution};
  std::unique_ptr<TVesmarSalaryProject> Project;
  std::unique_ptr<TSalaryPrintDlg> Dlg;
};

// Five ticked at two a sheet: sheets of 2, 2 and 1 slips in list order; amounts in whole yen
// with separators, 0 as "0".
TEST_F(SalaryPrintDlgTest, FiveTickedAtTwoASheetGiveThreeSheets) {
  ASSERT_TRUE(HasProgram(QStringLiteral("pdftotext")));
  // Stacked with their memo areas, the second slip's memo still lies on the sheet.
  Project->Slips()->FindByID(QStringLiteral("1"))->Memo = QStringLiteral("一人目の連絡");
  Project->Slips()->FindByID(QStringLiteral("2"))->Memo = QStringLiteral("二人目の連絡");
  Run([this] {
    EXPECT_EQ(Dlg->CLBoxStaffs->count(), 5);
    EXPECT_TRUE(Dlg->RadioGridDirection->isEnabled());
  });
  EXPECT_EQ(Dlg->ModalResult(), mrOk);
  ASSERT_EQ(Pages(), 3);
  const QString names[] = {QStringLiteral("担当 1"), QStringLiteral("担当 2"), QStringLiteral("担当 3"),
                           QStringLiteral("担当 4"), QStringLiteral("担当 9")};
  const int sheetOf[] = {1, 1, 2, 2, 3};
  for (int page = 1; page <= 3; ++page) {
    const QString text = PageText(page);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(text.contains(names[i]), sheetOf[i] == page) << page << " " << i;
  }
  const QString first = PageText(1);
  EXPECT_TRUE(first.contains(QStringLiteral("2024年5月度給与明細書")));
  EXPECT_TRUE(first.contains(QStringLiteral("一人目の連絡")) && first.contains(QStringLiteral("二人目の連絡")))
      << first.toStdString();
  EXPECT_TRUE(first.contains(QStringLiteral("200,000"))) << first.toStdString();
  EXPECT_TRUE(first.contains(QRegularExpression(QStringLiteral("手当\\s+0(\\s|$)")))) << first.toStdString();
  EXPECT_TRUE(SalaryConfig->PrintCountPerPage == 2);
  // An unticked member leaves no gap: four ticked give two full sheets.
  Run([this] { Dlg->CLBoxStaffs->item(Line(2))->setCheckState(Qt::Unchecked); });
  ASSERT_EQ(Pages(), 2);
  EXPECT_TRUE(PageText(1).contains(QStringLiteral("担当 3")));
  EXPECT_TRUE(PageText(2).contains(QStringLiteral("担当 9")));
}

// A member without a slip cannot be ticked.
TEST_F(SalaryPrintDlgTest, AMemberWithoutASlipStaysUnticked) {
  Project->Slips()->Delete(Project->Slips()->IndexOf(Project->Slips()->FindByID(QStringLiteral("3"))));
  Run([this] {
    QListWidgetItem* line = Dlg->CLBoxStaffs->item(Line(3));
    EXPECT_FALSE(line->flags() & Qt::ItemIsEnabled);
    EXPECT_EQ(line->checkState(), Qt::Unchecked);
    Dlg->ButtonSelectAllClick(Dlg->ButtonSelectAll);
    EXPECT_EQ(line->checkState(), Qt::Unchecked);
    EXPECT_EQ(Dlg->CLBoxStaffs->item(Line(1))->checkState(), Qt::Checked);
    Dlg->ButtonSelectAllClick(Dlg->ButtonUnSelectAll);
    EXPECT_EQ(Dlg->CLBoxStaffs->item(Line(1))->checkState(), Qt::Unchecked);
  }, false);
  // Ticked all the same (not through the dialog), the member without a slip is skipped: the
  // other four fill two sheets.
  Run([this] {
    Dlg->ButtonSelectAllClick(Dlg->ButtonSelectAll);
    Dlg->CLBoxStaffs->item(Line(3))->setCheckState(Qt::Checked);
  });
  EXPECT_EQ(Pages(), 2);
}

// Nothing to print says why and prints nothing: nobody ticked, or a month without slips.
TEST_F(SalaryPrintDlgTest, NothingToPrintSaysWhyAndPrintsNothing) {
  struct TRow {
    const char* Name;
    bool NoSlips;
    const char* Says;
  };
  for (const TRow& row : {TRow{"nobody ticked", false, "チェックが付いていません"},
                          TRow{"no slip made yet", true, "給与明細はまだ作られていません"}}) {
    auto empty = Folder.Project(2024, 7);
    if (row.NoSlips) Dlg->Project = empty.get();
    for (bool preview : {true, false}) {
      Folder.Dialogs.Push(TDialogAnswer::FormDriven([this, preview](QDialog&) {
        Dlg->ButtonSelectAllClick(Dlg->ButtonUnSelectAll);
        Folder.Dialogs.Push(TDialogAnswer::Message(mrOk));
        preview ? Dlg->ButtonPreviewClick() : Dlg->ButtonOK->Click();
        return Dlg->ModalResult() == mrOk ? int(mrOk) : int(mrCancel);
      }));
      EXPECT_NE(Dlg->Execute(), mrOk) << row.Name << preview;
      EXPECT_EQ(Folder.Dialogs.Last().Kind, TDialogKind::Message) << row.Name << preview;
      EXPECT_TRUE(Folder.Dialogs.Last().Text.contains(QString::fromUtf8(row.Says))) << row.Name << preview;
      EXPECT_FALSE(QFileInfo::exists(Pdf)) << row.Name << preview;
    }
    Dlg->Project = Project.get();
  }
}

// "給与システムから選択" offers the systems in use and ticks their members; "店舗から選択" a shop's.
TEST_F(SalaryPrintDlgTest, TheSystemAndShopMenusTickTheirMembers) {
  auto* deleted = new TQaSalarySlip;
  deleted->ID = QStringLiteral("99");
  deleted->Caption = QStringLiteral("廃止した体系");
  deleted->Status = 1;
  SalaryTemplates->Add(deleted);
  Run([this] {
    Dlg->ButtonSelectAllClick(Dlg->ButtonUnSelectAll);
    Dlg->ButtonByShopClick(Dlg->ButtonBySystem);
    const QList<QAction*> items = Dlg->PopupSelect->actions();
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items[0]->text(), QStringLiteral("技術者給与"));
    items[0]->trigger();
    Dlg->PopupSelect->hide();
    for (int id : {1, 2, 3, 4, 9})
      EXPECT_EQ(Dlg->CLBoxStaffs->item(Line(id))->checkState() == Qt::Checked, id <= 3) << id;
    Dlg->ButtonByShopClick(Dlg->ButtonByShop);
    Dlg->PopupSelect->actions().at(1)->trigger();
    Dlg->PopupSelect->hide();
    for (int id : {1, 2, 3, 4, 9})
      EXPECT_EQ(Dlg->CLBoxStaffs->item(Line(id))->checkState() == Qt::Checked, id == 3 || id == 4) << id;
  }, false);
}

// Each option box writes its setting at once (kept in memory until "印刷実行" stores it).
TEST_F(SalaryPrintDlgTest, EachOptionBoxWritesItsSetting) {
  Run([this] {
    struct Row {
      QCheckBox* Box;
      bool* Flag;
    } rows[] = {{Dlg->CBoxPrintMemo, &SalaryConfig->PrintMemo},
                {Dlg->CBoxDetail, &SalaryConfig->PrintDetail},
                {Dlg->CBoxPrintShop, &SalaryConfig->PrintShop},
                {Dlg->CBoxPrintRank, &SalaryConfig->PrintRank},
                {Dlg->CBoxPrintSystem, &SalaryConfig->PrintSalarySystem}};
    for (const Row& r : rows) {
      const bool before = *r.Flag;
      EXPECT_EQ(r.Box->isChecked(), before) << r.Box->objectName().toStdString();
      r.Box->click();
      EXPECT_EQ(*r.Flag, !before) << r.Box->objectName().toStdString();
    }
    Dlg->RadioGridDirection->findChildren<QRadioButton*>().at(1)->click();
    EXPECT_EQ(SalaryConfig->PrintDirection, 1);
  }, false);
}

// A slip grid's cells: the header, heading rows (bold, their band over the grid lines), total
// rows and amount rows with the amount right and the texts wrapped.
TEST_F(SalaryPrintDlgTest, TheSlipCellsFollowTheirRowKinds) {
  TQaSalarySlip slip;
  AddPagesRow(&slip, QStringLiteral("支給"), srHeading);
  AddPagesRow(&slip, QStringLiteral("基本給"), srAmount);
  AddPagesRow(&slip, QStringLiteral("合計"), srTotal);
  AddPagesRow(&slip, QString(), srBlank);
  TStringGrid grid;
  SalaryGrid::FillSlipGrid(&slip, &grid, false, false);
  struct Row {
    int Col, Row;
    TColor Color;
    int Align;
    bool Bold, Wrap, Widened;
  } rows[] = {
      {1, 0, clGridHeader, 1, true, false, false},      {0, 1, clGridRowLabel, 0, true, false, false},
      {1, 1, clGridRowLabel, 0, true, false, true},     {3, 1, clGridRowLabel, 0, true, false, true},
      {1, 2, clWhite, 0, false, false, false},          {2, 2, clWhite, 0, false, true, false},
      {3, 2, clWhite, 2, false, false, false},          {4, 2, clWhite, 0, false, true, false},
      {1, 3, clGridFixedGreen, 2, false, false, false}, {2, 3, clGridFixedGreen, 0, false, false, false},
      {3, 3, clGridFixedGreen, 2, false, false, false}, {3, 4, clWhite, 2, false, false, false},
  };
  for (const Row& r : rows) {
    TCellParam p;
    p.Rect = QRect(100, 10, 50, 18);
    TSalaryPrintDlg::SlipCellFormat(&grid, r.Col, r.Row, p);
    const std::string at = std::to_string(r.Col) + "," + std::to_string(r.Row);
    EXPECT_EQ(p.Color, r.Color) << at;
    EXPECT_EQ(p.HorzAlign, r.Align) << at;
    EXPECT_EQ(p.Font.bold(), r.Bold) << at;
    EXPECT_EQ(p.WordWrap, r.Wrap) << at;
    EXPECT_EQ(p.Rect, r.Widened ? QRect(98, 10, 52, 18) : QRect(100, 10, 50, 18)) << at;
  }
}

// The memo area: white, the memo inside it right of the first column and below the header
// row's height, and the next block six row heights further down.
TEST_F(SalaryPrintDlgTest, TheMemoAreaLiesBelowTheGridRightOfItsFirstColumn) {
  SalaryConfig->PrintMemo = true;
  TQaSalarySlip slip;
  slip.Memo = QStringLiteral("■■■■■■■■");
  TStringGrid grid;
  SalaryGrid::FillSlipGrid(&slip, &grid, false, false);
  TGridParamList blocks;
  TGridParam* block = blocks.AddGrid(QString(), &grid, {}, {}, reinterpret_cast<intptr_t>(&slip));
  QImage image(600, 300, QImage::Format_RGB32);
  image.fill(Qt::yellow);
  QPainter canvas(&image);
  int x = 10, y = 20;
  Dlg->DrawSlipMemo(block, canvas, x, y);
  canvas.end();
  const int h = grid.DefaultRowHeight();
  EXPECT_EQ(y, 20 + 6 * h);
  EXPECT_EQ(QColor(image.pixel(11, 20 + h + 1)), QColor(Qt::white)) << "the area is filled";
  EXPECT_EQ(QColor(image.pixel(11, 20 + h - 1)), QColor(Qt::yellow)) << "the row below the grid is left";
  int inkLeft = 600, inkTop = 300;
  for (int py = 0; py < 300; ++py)
    for (int px = 0; px < 600; ++px)
      if (qGray(image.pixel(px, py)) < 100) {
        inkLeft = std::min(inkLeft, px);
        inkTop = std::min(inkTop, py);
      }
  EXPECT_GE(inkLeft, 10 + grid.ColWidths(0));
  EXPECT_GE(inkTop, 20 + h + grid.RowHeights(0));
  EXPECT_LT(inkTop, 20 + 5 * h);
}


// "ランクから選択" ticks exactly the members of the rank who have a slip.
TEST_F(SalaryPrintDlgTest, TheRankMenuTicksOnlyTheRanksMembersWithSlips) {
  auto* senior = TNumberedObject::NewWithID(1, QStringLiteral("スタイリスト")).release();
  auto* junior = TNumberedObject::NewWithID(2, QStringLiteral("アシスタント")).release();
  RankList->Add(senior);
  RankList->Add(junior);
  for (TNumberedObject* m : *Project->Staffs()) {
    auto* member = static_cast<TStaff*>(m);
    member->Rank = member->ID() <= 3 ? senior : junior;
  }
  Project->Slips()->Delete(Project->Slips()->IndexOf(Project->Slips()->FindByID(QStringLiteral("2"))));
  Run([this] {
    Dlg->ButtonByShopClick(Dlg->ButtonByRank);
    const QList<QAction*> items = Dlg->PopupSelect->actions();
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[0]->text(), QStringLiteral("スタイリスト"));
    items[0]->trigger();
    Dlg->PopupSelect->hide();
    for (int id : {1, 2, 3, 4, 9})
      EXPECT_EQ(Dlg->CLBoxStaffs->item(Line(id))->checkState() == Qt::Checked, id == 1 || id == 3) << id;
  }, false);
}

// The block caption: the month's caption, the name with shop, rank and the salary system the
// slip stored, or without one the member's system.
TEST_F(SalaryPrintDlgTest, TheBlockCaptionNamesShopRankAndTheStoredSystem) {
  SalaryConfig->PrintShop = true;
  SalaryConfig->PrintRank = false;
  SalaryConfig->PrintSalarySystem = true;
  TStaff* member = static_cast<TStaff*>(Project->Staffs()->FindByID(1));
  TQaSalarySlip* slip = Project->FindStaffSlip(member);
  slip->TemplateName = QStringLiteral("旧体系");
  EXPECT_EQ(Dlg->SlipBlockCaption(member, slip), QStringLiteral("2024年5月度給与明細書\r\n担当 1 [店1](旧体系)"));
  slip->TemplateName.clear();
  EXPECT_EQ(Dlg->SlipBlockCaption(member, slip), QStringLiteral("2024年5月度給与明細書\r\n担当 1 [店1](技術者給与)"));
  SalaryConfig->PrintShop = false;
  SalaryConfig->PrintSalarySystem = false;
  EXPECT_EQ(Dlg->SlipBlockCaption(member, slip), QStringLiteral("2024年5月度給与明細書\r\n担当 1"));
}

// With the focus on the fourth line the preview shows that slip and the next ticked one.
TEST_F(SalaryPrintDlgTest, ThePreviewStartsAtTheLineWithTheFocus) {
  QStringList shown;
  Run([this, &shown] {
    Dlg->CLBoxStaffs->setCurrentRow(3);
    Folder.Dialogs.Push(TDialogAnswer::FormDriven([this, &shown](QDialog&) {
      for (int i = 0; i < Dlg->GridPrinter.GridList.Count(); ++i) shown << Dlg->GridPrinter.GridList.Items(i)->Caption;
      return int(mrCancel);
    }));
    Dlg->ButtonPreviewClick();
  }, false);
  ASSERT_EQ(shown.size(), 2);
  EXPECT_TRUE(shown[0].contains(QStringLiteral("担当 4")));
  EXPECT_TRUE(shown[1].contains(QStringLiteral("担当 9")));
}

struct SalaryPrintOneASheetTest : SalaryPrintDlgTest {
  SalaryPrintOneASheetTest()
      : SalaryPrintDlgTest(QStringLiteral("PrintCountPerPage=1\nPrintMemo=0\nPrintSalarySystem=1\n")) {}
};

// One slip a sheet opens in portrait with the direction disabled; the remark column and the
// memo area are printed only with "備考を印刷".
TEST_F(SalaryPrintOneASheetTest, OneASheetIsPortraitAndTheRemarksFollowTheirBox) {
  ASSERT_TRUE(HasProgram(QStringLiteral("pdftotext")));
  Dlg->Printer().SetOrientation(1);
  TQaSalarySlip* slip = Project->Slips()->FindByID(QStringLiteral("1"));
  slip->Memo = QStringLiteral("来月昇給予定");
  slip->Rows()->GetItem(0)->Memo = QStringLiteral("夜間勤務込み");
  // Made from a system since renamed: the name the slip stored prints.
  slip->TemplateName = QStringLiteral("旧体系");
  for (bool memo : {false, true}) {
    Run([this, memo] {
      EXPECT_TRUE(Dlg->RadioPortrait->isChecked());
      EXPECT_FALSE(Dlg->RadioGridDirection->isEnabled());
      EXPECT_FALSE(Dlg->CBoxPrintMemo->isChecked() && !memo);
      if (memo) Dlg->CBoxPrintMemo->click();
      for (int i = 1; i < Dlg->CLBoxStaffs->count(); ++i) Dlg->CLBoxStaffs->item(i)->setCheckState(Qt::Unchecked);
    });
    ASSERT_EQ(Pages(), 1) << memo;
    const QString text = PageText(1);
    EXPECT_EQ(text.contains(QStringLiteral("備考")), memo) << text.toStdString();
    EXPECT_EQ(text.contains(QStringLiteral("夜間勤務込み")), memo);
    EXPECT_EQ(text.contains(QStringLiteral("来月昇給予定")), memo);
    EXPECT_TRUE(text.contains(QStringLiteral("100,000")));
    EXPECT_TRUE(text.contains(QStringLiteral("(旧体系)"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("技術者給与")));
  }
  // "印刷実行" wrote the options.
  const std::unique_ptr<TIniFile> ini = Environment->CreateIniFile();
  EXPECT_TRUE(ini->ReadBool(QStringLiteral("Salary"), QStringLiteral("PrintMemo"), false));
  // Two a sheet enables the direction again.
  Run([this] {
    Dlg->SBoxSlipCountPerPage->SetValue(2);
    EXPECT_TRUE(Dlg->RadioGridDirection->isEnabled());
  }, false);
}

}  // namespace
}  // namespace vesmar::test
