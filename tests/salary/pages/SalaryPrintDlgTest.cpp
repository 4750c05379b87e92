// The slip print dialog printed to PDF (pdfinfo, pdftotext): sheets of the ticked members in
// list order, portrait for one slip a sheet, the remark column and memo area, the rank
// selection, the block captions and the sheet the preview shows.
#include "SalaryPagesFixture.h"

#include "salary/pages/VesmarSalaryPrintDlgFm.h"

#include "core/model/ShopClasses.h"
#include "ui/controls/XvSpinEdit.h"

#include <QAction>
#include <QCheckBox>
#include <QListWidget>
#include <QMenu>
#include <QPrinter>
#include <QRadioButton>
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
