// The month's salary project page over a real data folder: a new month's row and list, the
// first slip from last month's typed amounts, a recreation, refused writes, the score
// columns shown and stored, the month menu, the score export and the slip and score imports.
#include "SalaryPagesFixture.h"

#include "salary/editors/QaSalarySlipEditorFm.h"
#include "salary/model/QaSalaryXML.h"
#include "salary/model/QaScoreXML.h"
#include "salary/pages/VesmarSalaryProjectFm.h"

#include "core/settings/VesmarEnvironments.h"
#include "core/support/StoreChanges.h"
#include "platform/inifile/IniFiles.h"
#include "ui/controls/StringGrid.h"
#include "ui/forms/FormUtility.h"
#include "ui/forms/ListDialog.h"
#include "ui/printing/CellPaint.h"

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTest>

#include <sys/stat.h>

namespace vesmar::test {
namespace {

struct SalaryProjectPageTest : ::testing::Test {
  explicit SalaryProjectPageTest(const QString& ini = QString()) : Folder(ini) {}
  ~SalaryProjectPageTest() override { delete Page; }

  TFormSalaryProject* Open() {
    Page = CreateChildPage<TFormSalaryProject>();
    return Page;
  }
  // Makes the member's row of the salary list current.
  void Select(int staffID) {
    for (int r = 1; r < Page->GridSalary->RowCount(); ++r)
      if (Page->GridSalary->Cells(0, r) == QString::number(staffID)) {
        Page->GridSalary->SetRow(r);
        return;
      }
    ADD_FAILURE() << "no row of staff " << staffID;
  }
  QString Done(int staffID) const {
    for (int r = 1; r < Page->GridSalary->RowCount(); ++r)
      if (Page->GridSalary->Cells(0, r) == QString::number(staffID)) return Page->GridSalary->Cells(6, r);
    return QStringLiteral("(no row)");
  }
  Currency Amount(int staffID, const QString& caption) const {
    const TQaSalarySlip* slip = Page->Project->Slips()->FindByID(QString::number(staffID));
    const TQaSalaryRow* row = slip ? slip->Rows()->FindByCaption(caption) : nullptr;
    return row ? row->Value : Currency(-1);
  }
  void RefuseWrites(const char* table, const char* action) const {
    Folder.Exec(QStringLiteral("CREATE TRIGGER refuse_%1_%2 BEFORE %2 ON %1 BEGIN SELECT RAISE(ABORT, 'refused'); END")
                    .arg(QLatin1String(table), QLatin1String(action)));
  }

  TSalaryPagesFolder Folder;
  TFormSalaryProject* Page = nullptr;
};

TEST_F(SalaryProjectPageTest, ANewMonthStoresItsRowAndListsTheActiveStaffWithoutSlips) {
  ASSERT_EQ(Folder.Value(QStringLiteral("SELECT COUNT(*) FROM Salary_Project")).toInt(), 0);
  Open();
  EXPECT_EQ(Folder.Value(QStringLiteral("SELECT Caption FROM Salary_Project WHERE ProjectID = 202405")).toString(),
            QStringLiteral("2024年5月 の給与計算"));
  EXPECT_EQ(Page->Title(), QStringLiteral("2024年5月 の給与計算"));
  EXPECT_EQ(Page->ButtonMonthSelect->Caption(), QStringLiteral("2024年5月"));
  ASSERT_EQ(Page->GridSalary->RowCount(), 5);
  EXPECT_EQ(Page->GridSalary->Rows(0), QStringList({QStringLiteral("ID"), QStringLiteral("スタッフ名"),
                                                     QStringLiteral("店名"), QStringLiteral("ランク"),
                                                     QStringLiteral("給与システム"), QStringLiteral("給与計算"),
                                                     QStringLiteral("入力済")}));
  for (int id : {1, 2, 3, 4}) EXPECT_EQ(Done(id), QString()) << id;
  EXPECT_EQ(Page->GridSalary->Cells(4, 1), QStringLiteral("技術者給与"));
  EXPECT_EQ(Page->GridSalary->Cells(4, 4), QString()) << "staff 4 has no salary system";
  EXPECT_EQ(Page->GridSalary->ColWidths(5), -1);
  EXPECT_TRUE(Page->MBoxMemo->isReadOnly());
  // Opened again, the month finds its row and the stored slip, and the staff definitions
  // as they are now.
  auto may = Folder.Project(2024, 5);
  Folder.StoreSlip(*may, 2, Currency(200000));
  ActiveSalaryStaff(4)->Template = Folder.Template;
  ASSERT_TRUE(Folder.Module()->SaveStaffDef(ActiveSalaryStaff(4)));
  ActiveSalaryStaff(4)->Template = nullptr;
  Page->OpenMonth(2024, 5);
  EXPECT_EQ(Page->GridSalary->Cells(4, 4), QStringLiteral("技術者給与"));
  EXPECT_EQ(Folder.Value(QStringLiteral("SELECT COUNT(*) FROM Salary_Project")).toInt(), 1);
  EXPECT_EQ(Done(2), QStringLiteral("○"));
}

// The first slip of a month takes last month's typed 基本給; a recreation starts at 0. Each
// is stored at once and marked done.
TEST_F(SalaryProjectPageTest, TheFirstSlipTakesLastMonthsBaseSalaryAndARecreationStartsAtZero) {
  auto april = Folder.Project(2024, 4);
  Folder.StoreSlip(*april, 1, Currency(250000), Currency(5000));
  Open();
  Select(1);
  Folder.Dialogs.Push(TDialogAnswer::Form(mrOk));
  Page->ButtonEditSalarySlipClick();
  EXPECT_EQ(Folder.Dialogs.Last().Text, QStringLiteral("TQaSalarySlipEditor"));
  EXPECT_EQ(Amount(1, QStringLiteral("基本給")), Currency(250000));
  EXPECT_EQ(Amount(1, QStringLiteral("支給合計")), Currency(255000)) << "a new slip is recalculated";
  EXPECT_EQ(Done(1), QStringLiteral("○"));
  const QString stored = Folder.StoredSlipXml(202405, 1);
  EXPECT_TRUE(stored.contains(QStringLiteral("2024年5月度給与明細書 担当 1 (店1)"))) << stored.toStdString();
  EXPECT_TRUE(stored.contains(QStringLiteral("250000"))) << stored.toStdString();

  Page->UpdateRecreateMenu(Page->GridSalary);
  EXPECT_EQ(Page->popReCreate->text(), QStringLiteral("「技術者給与」で給与明細を作り直す"));
  Folder.Dialogs.Push(TDialogAnswer::Message(mrYes));
  Folder.Dialogs.Push(TDialogAnswer::Form(mrOk));
  Page->popReCreateClick(Page->popReCreate);
  EXPECT_EQ(Amount(1, QStringLiteral("基本給")), Currency(0));
  EXPECT_EQ(Page->Project->Slips()->Count(), 1);
  EXPECT_FALSE(Folder.StoredSlipXml(202405, 1).contains(QStringLiteral("250000")));
}

// A member without a salary system: the recreate item asks for one; cancelling the choice
// changes nothing.
TEST_F(SalaryProjectPageTest, WithoutASystemTheRecreationAsksAndACancelChangesNothing) {
  Open();
  // A deleted salary system (status 1) is not offered.
  auto* deleted = new TQaSalarySlip;
  deleted->Caption = QStringLiteral("旧給与");
  deleted->ID = QStringLiteral("2");
  deleted->Status = 1;
  SalaryTemplates->Add(deleted);
  Select(4);
  Page->UpdateRecreateMenu(Page->GridSalary);
  EXPECT_EQ(Page->popReCreate->text(), QStringLiteral("給与明細を作り直す"));
  QStringList offered;
  Folder.Dialogs.Push(TDialogAnswer::FormDriven([&offered](QDialog& form) {
    const QListWidget* box = static_cast<TListDialog&>(form).LBox;
    for (int i = 0; i < box->count(); ++i) offered << box->item(i)->text();
    return int(mrCancel);
  }));
  Page->popReCreateClick(Page->popReCreate);
  EXPECT_EQ(Folder.Dialogs.Last().Text, QStringLiteral("TListDialog"));
  EXPECT_EQ(offered, QStringList{QStringLiteral("技術者給与")});
  EXPECT_EQ(Page->Project->Slips()->Count(), 0);
  EXPECT_EQ(Folder.Value(QStringLiteral("SELECT COUNT(*) FROM Salary_Slip")).toInt(), 0);
}

// The status line names the collection time only for a real date-time (above 10).
TEST_F(SalaryProjectPageTest, TheStatusLineNamesTheCollectionTimeOfARealDate) {
  Open();
  struct Row {
    double LastUpdate;
    bool Named;
  } const rows[] = {{0, false}, {10, false}, {10.5, true}, {EncodeDateTime(2024, 5, 15, 18, 39, 0, 0), true}};
  for (const Row& row : rows) {
    Page->Project->LastUpdate = row.LastUpdate;
    Page->FillScoreGrid();
    EXPECT_EQ(Page->LabelStatus->text().startsWith(QStringLiteral("集計日時：")), row.Named) << row.LastUpdate;
  }
  EXPECT_TRUE(Page->LabelStatus->text().startsWith(QStringLiteral("集計日時：2024年05月15日（")))
      << Page->LabelStatus->text().toStdString();
}

// A write the salary tables refuse leaves the list and the project as they were, and says so.
TEST_F(SalaryProjectPageTest, ARefusedWriteLeavesThePageAsItWas) {
  auto may = Folder.Project(2024, 5);
  Folder.StoreSlip(*may, 2, Currency(180000));
  Open();
  ASSERT_EQ(Done(2), QStringLiteral("○"));
  RefuseWrites("Salary_Slip", "INSERT");
  RefuseWrites("Salary_Slip", "UPDATE");
  RefuseWrites("Salary_Slip", "DELETE");
  RefuseWrites("Salary_Score", "INSERT");
  RefuseWrites("Salary_Score", "UPDATE");

  Select(1);  // a new slip
  Folder.Dialogs.Push(TDialogAnswer::Form(mrOk));
  Folder.Dialogs.Push(TDialogAnswer::Message(mrOk));
  Page->ButtonEditSalarySlipClick();
  EXPECT_TRUE(Folder.Dialogs.Last().Text.contains(QStringLiteral("給与明細を保存できませんでした")));
  EXPECT_EQ(Done(1), QString());
  EXPECT_EQ(Page->Project->Slips()->FindByID(QStringLiteral("1")), nullptr);

  Select(2);  // an existing slip edited: the editor's change is not taken
  Folder.Dialogs.Push(TDialogAnswer::FormDriven([](QDialog& form) {
    auto& editor = static_cast<TQaSalarySlipEditor&>(form);
    editor.WorkSlip()->Rows()->GetItem(0)->Value = Currency(1);
    return int(mrOk);
  }));
  Folder.Dialogs.Push(TDialogAnswer::Message(mrOk));
  Page->ButtonEditSalarySlipClick();
  EXPECT_EQ(Amount(2, QStringLiteral("基本給")), Currency(180000));

  Folder.Dialogs.Push(TDialogAnswer::Message(mrYes));
  Folder.Dialogs.Push(TDialogAnswer::Message(mrOk));
  Page->ButtonDelSalarySlipClick();
  EXPECT_TRUE(Folder.Dialogs.Last().Text.contains(QStringLiteral("削除できませんでした")));
  EXPECT_EQ(Done(2), QStringLiteral("○"));
  EXPECT_NE(Page->Project->Slips()->FindByID(QStringLiteral("2")), nullptr);

  Page->CBoxScoreFixed->setChecked(true);
  Folder.Dialogs.Push(TDialogAnswer::Message(mrOk));
  Page->CBoxScoreFixedClick();
  EXPECT_TRUE(Folder.Dialogs.Last().Text.contains(QStringLiteral("成績表を保存できませんでした")));
  EXPECT_FALSE(Page->Project->ScoreFixed);
  EXPECT_FALSE(Page->CBoxScoreFixed->isChecked());
  EXPECT_EQ(Folder.Dialogs.Pending(), 0);
}

struct SalaryProjectColumnsTest : SalaryProjectPageTest {
  SalaryProjectColumnsTest() : SalaryProjectPageTest(QStringLiteral("ScoreDisplayCols=2,5\n")) {}
};

// "2,5" shows ID, name, shop and score column 5; unticking 店舗 and closing the panel stores
// "0,1,5" in [Salary].
TEST_F(SalaryProjectColumnsTest, TheShownColumnsFollowTheSettingAndTheClosedPanelStoresThem) {
  Open();
  TStringGrid* g = Page->GridScore;
  ASSERT_GT(g->ColCount(), 7);
  for (int c = 0; c < 7; ++c) EXPECT_EQ(g->ColWidths(c) > 0, c <= 2 || c == 5) << "column " << c;
  EXPECT_EQ(g->ColWidths(0), 48);
  EXPECT_EQ(g->ColWidths(1), 120);
  EXPECT_FALSE(Page->CLBoxField->item(0)->flags() & Qt::ItemIsEnabled);
  Page->ButtonSelectFieldsClick();
  EXPECT_EQ(Page->PanelField->width(), 160);
  Page->CLBoxField->item(2)->setCheckState(Qt::Unchecked);
  EXPECT_GT(g->ColWidths(2), 0) << "ticking has no effect while the panel is open";
  Page->ButtonSelectFieldsClick();
  EXPECT_EQ(Page->PanelField->width(), 0);
  EXPECT_EQ(g->ColWidths(2), -1);
  EXPECT_EQ(Environment->Salary.ScoreDisplayCols, QStringLiteral("0,1,5"));
  const std::unique_ptr<TIniFile> ini = Environment->CreateIniFile();
  EXPECT_EQ(ini->ReadString(QStringLiteral("Salary"), QStringLiteral("ScoreDisplayCols"), QString()),
            QStringLiteral("0,1,5"));
}

// The month menu opens on the page's year; "前の年" shows the year before; a month opens it.
TEST_F(SalaryProjectPageTest, TheMonthMenuStepsToTheYearBeforeAndOpensAMonth) {
  Open();
  Page->ButtonMonthSelectClick();
  auto captions = [this] {
    QStringList out;
    for (QAction* a : Page->PopupMonth->actions()) out << (a->isSeparator() ? QStringLiteral("-") : a->text());
    return out;
  };
  QStringList expected;
  for (int m = 1; m <= 12; ++m) expected << QStringLiteral("2024年%1月").arg(m);
  expected << QStringLiteral("-") << QStringLiteral("前の年") << QStringLiteral("次の年");
  EXPECT_EQ(captions(), expected);
  Page->PopupMonth->actions().at(13)->trigger();
  QCoreApplication::processEvents();
  EXPECT_EQ(captions().first(), QStringLiteral("2023年1月"));
  Page->PopupMonth->actions().at(2)->trigger();
  Page->PopupMonth->hide();
  EXPECT_EQ(Page->Project->Year, 2023);
  EXPECT_EQ(Page->Project->Month, 3);
  EXPECT_EQ(Page->ButtonMonthSelect->Caption(), QStringLiteral("2023年3月"));
  EXPECT_EQ(Folder.Value(QStringLiteral("SELECT COUNT(*) FROM Salary_Project WHERE ProjectID = 202303")).toInt(), 1);
  // The next use starts at the page's year again.
  Page->ButtonMonthSelectClick();
  EXPECT_EQ(captions().first(), QStringLiteral("2024年1月"));
  Page->PopupMonth->hide();
}

// ".XML" in any case writes the score sets as XML; any other name the visible table as CSV.
TEST_F(SalaryProjectPageTest, TheScoreExportChoosesXmlByTheExtension) {
  ASSERT_TRUE(HasProgram(QStringLiteral("xmllint")));
  Open();
  TempFolder out;
  struct Row {
    const char* Name;
    bool Xml;
  } rows[] = {{"scores.XML", true}, {"scores.xml", true}, {"scores.csv", false}};
  for (const Row& r : rows) {
    const QString file = out.File(QString::fromLatin1(r.Name));
    Folder.Dialogs.Push(TDialogAnswer::Choice(TDialogKind::SaveFile, file));
    Page->ButtonExportScoreClick();
    EXPECT_EQ(Folder.Dialogs.Last().Value, QStringLiteral("成績表-2024年4月"));
    const QByteArray bytes = ReadBytes(file);
    EXPECT_EQ(bytes.startsWith("<?xml"), r.Xml) << r.Name;
    if (r.Xml) {
      EXPECT_EQ(RunProgram(QStringLiteral("xmllint"), {QStringLiteral("--noout"), file}).ExitCode, 0) << r.Name;
    } else {
      EXPECT_TRUE(bytes.contains("ID") && bytes.contains(",")) << bytes.left(40).toStdString();
    }
    QFile::remove(file);
  }
}

// The score files name the staff and their pay: CSV and XML alike are 0640 whatever the
// umask (a private folder: the group reads at most).
TEST_F(SalaryProjectPageTest, TheScoreFilesGiveOthersNothingWhateverTheUmask) {
  Open();
  TempFolder out;
  for (const unsigned umask : {0u, 022u}) {
    for (const char* kind : {"csv", "xml"}) {
      SCOPED_TRACE(testing::Message() << kind << ", umask " << std::oct << umask);
      ScopedUmask mask(umask);
      const QString file = out.File(QStringLiteral("scores-%1.%2").arg(umask).arg(QLatin1String(kind)));
      Folder.Dialogs.Push(TDialogAnswer::Choice(TDialogKind::SaveFile, file));
      Page->ButtonExportScoreClick();
      struct stat st {};
      ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &st), 0);
      EXPECT_EQ(st.st_mode & 07777, 0640u);
    }
  }
}

// A slip read into a member who has one keeps his ID and is stored; a file that does not read
// replaces nothing, for a slip and for the score table alike.
TEST_F(SalaryProjectPageTest, AnImportKeepsTheMembersIDAndAnUnreadableFileReplacesNothing) {
  auto may = Folder.Project(2024, 5);
  Folder.StoreSlip(*may, 1, Currency(210000));
  TQaSalarySlip* other = Folder.StoreSlip(*may, 2, Currency(330000));
  TempFolder files;
  const QString slipFile = files.File(QStringLiteral("slip2.xml"));
  {
    TQaSalarySlipXML writer;
    writer.Target = other;
    ASSERT_TRUE(writer.SaveToFile(slipFile));
  }
  const QString bad = files.File(QStringLiteral("bad.xml"));
  WriteBytes(bad, "<?xml version=\"1.0\"?><Slip><Rows>");
  Open();
  Select(1);
  Folder.Dialogs.Push(TDialogAnswer::Choice(TDialogKind::OpenFile, bad));
  Folder.Dialogs.Push(TDialogAnswer::Message(mrOk));
  Page->popExportSalarySlipClick(Page->popImportSalarySlip);
  EXPECT_TRUE(Folder.Dialogs.Last().Text.contains(QStringLiteral("読み込めませんでした")));
  EXPECT_EQ(Amount(1, QStringLiteral("基本給")), Currency(210000));
  EXPECT_TRUE(Folder.StoredSlipXml(202405, 1).contains(QStringLiteral("210000")));

  Folder.Dialogs.Push(TDialogAnswer::Choice(TDialogKind::OpenFile, slipFile));
  Page->popExportSalarySlipClick(Page->popImportSalarySlip);
  EXPECT_EQ(Amount(1, QStringLiteral("基本給")), Currency(330000));
  EXPECT_EQ(Page->Project->Slips()->Count(), 2);
  EXPECT_TRUE(Folder.StoredSlipXml(202405, 1).contains(QStringLiteral("330000")));
  EXPECT_EQ(Page->Project->Slips()->FindByID(QStringLiteral("1"))->EmployeeName, QStringLiteral("担当 2"));

  const int sets = Page->Project->Scores()->Count();
  ASSERT_GT(sets, 0);
  Folder.Dialogs.Push(TDialogAnswer::Choice(TDialogKind::OpenFile, bad));
  Folder.Dialogs.Push(TDialogAnswer::Message(mrOk));
  Page->ButtonImportScoreClick();
  EXPECT_EQ(Page->Project->Scores()->Count(), sets);
  EXPECT_FALSE(Page->Project->ScoreFixed);
  EXPECT_EQ(Folder.Dialogs.Pending(), 0);
}

// An imported score table is kept: the project is fixed, so the month opened again shows the
// imported values rather than a new collection.
TEST_F(SalaryProjectPageTest, AnImportedScoreTableIsKeptWhenTheMonthIsOpenedAgain) {
  Open();
  TQaScoreList scores;
  auto* score = new TQaScore;
  score->ID = QStringLiteral("1");
  score->Items()->Add(TQaScoreItem::CreateValue(SalaryScoreItems->GetItem(0)->Caption, 777).release());
  scores.Add(score);
  TempFolder files;
  const QString file = files.File(QStringLiteral("scores.xml"));
  TQaScoreListXML writer;
  writer.Target = &scores;
  ASSERT_TRUE(writer.SaveToFile(file));
  Folder.Dialogs.Push(TDialogAnswer::Choice(TDialogKind::OpenFile, file));
  Page->ButtonImportScoreClick();
  EXPECT_TRUE(Page->CBoxScoreFixed->isChecked());
  Page->OpenMonth(2024, 5);
  ASSERT_TRUE(Page->Project->ScoreFixed);
  EXPECT_EQ(TSalaryDataFolder::Item(*Page->Project, 1, SalaryScoreItems->GetItem(0)->Caption), 777);
}


// A click on a row of either grid selects the member in both (the slip operations take the
// salary list's row); the headers ID, name and shop sort the score table (members without a
// shop last) and show the hand cursor; the salary list keeps its order.
TEST_F(SalaryProjectPageTest, AClickSelectsInBothGridsAndTheHeadersSortTheScoreTable) {
  Open();
  static_cast<TStaff*>(Page->Project->Staffs()->FindByID(1))->SetShop(nullptr);
  Page->FillScoreGrid();
  Page->resize(1200, 700);
  Page->show();
  Page->PageMain->setCurrentWidget(Page->SheetScore);
  QCoreApplication::processEvents();
  TStringGrid* score = Page->GridScore;
  auto click = [](TStringGrid* g, int col, int row) {
    const QRect r = g->CellRect(col, row);
    ASSERT_FALSE(r.isEmpty()) << col << "," << row;
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, r.center());
  };
  click(score, 3, 3);
  EXPECT_EQ(score->Row(), 3);
  EXPECT_EQ(Page->GridSalary->Row(), 3) << "the same member's row on the salary list";
  EXPECT_EQ(Page->CurrentStaff()->ID(), 3);
  click(score, 1, 1);
  EXPECT_EQ(Page->CurrentStaff()->ID(), 1);
  click(score, 0, 2);
  EXPECT_EQ(Page->CurrentStaff()->ID(), 2);
  auto ids = [score] {
    QStringList out;
    for (int r = 1; r < score->RowCount(); ++r) out << score->Cells(0, r);
    return out;
  };
  ASSERT_EQ(ids(), QStringList({"1", "2", "3", "4"}));
  // By shop: shop 1 (2), shop 2 (3, 4), no shop (1) last; by ID back again.
  click(score, 2, 0);
  EXPECT_EQ(ids(), QStringList({"2", "3", "4", "1"}));
  click(score, 0, 0);
  EXPECT_EQ(ids(), QStringList({"1", "2", "3", "4"}));
  click(score, 2, 0);
  click(score, 1, 0);
  EXPECT_EQ(ids(), QStringList({"1", "2", "3", "4"}));
  EXPECT_EQ(Page->GridSalary->Cells(0, 1), QStringLiteral("1")) << "the salary list keeps its order";
  // The hand over the sortable headers only.
  QTest::mouseMove(score->viewport(), score->CellRect(2, 0).center());
  EXPECT_EQ(score->viewport()->cursor().shape(), Qt::PointingHandCursor);
  QTest::mouseMove(score->viewport(), score->CellRect(3, 0).center());
  EXPECT_EQ(score->viewport()->cursor().shape(), Qt::ArrowCursor);
  QTest::mouseMove(score->viewport(), score->CellRect(1, 2).center());
  EXPECT_EQ(score->viewport()->cursor().shape(), Qt::ArrowCursor);
  Page->hide();
}

// Both grids' colours: the header, the current row, the name columns and the white figures;
// the printed score table takes the same colours and alignments.
TEST_F(SalaryProjectPageTest, TheGridsAndThePrintedScoreTableShareTheirColours) {
  Open();
  Page->resize(1200, 700);
  Page->show();
  QCoreApplication::processEvents();
  TStringGrid* g = Page->GridSalary;
  g->SetRow(2);
  const QImage image = g->viewport()->grab().toImage();
  auto colour = [&](int col, int row) {
    const QRect r = g->CellRect(col, row);
    return QColor(image.pixel(r.left() + 2, r.top() + 2));
  };
  EXPECT_EQ(colour(0, 0), ToQColor(clGridHeader));
  EXPECT_EQ(colour(3, 0), ToQColor(clGridHeader));
  EXPECT_EQ(colour(0, 1), ToQColor(clGridRowLabel));
  EXPECT_EQ(colour(1, 1), ToQColor(clGridRowLabel));
  EXPECT_EQ(colour(2, 1), ToQColor(clWhite));
  EXPECT_EQ(colour(0, 2), ToQColor(clGridCurrentRow));
  EXPECT_EQ(colour(4, 2), ToQColor(clGridCurrentRow));
  Page->hide();
  struct Row {
    int Col, Row;
    TColor Color;
    int Align;
    bool Bold;
  } rows[] = {{0, 0, clGridHeader, 1, true}, {5, 0, clGridHeader, 1, true}, {0, 1, clGridRowLabel, 2, false},
              {1, 1, clGridRowLabel, 0, false}, {2, 1, clWhite, 2, false}, {6, 3, clWhite, 2, false}};
  for (const Row& r : rows) {
    TCellParam p;
    TFormSalaryProject::ScoreCellFormat(r.Col, r.Row, p);
    EXPECT_EQ(p.Color, r.Color) << r.Col << "," << r.Row;
    EXPECT_EQ(p.HorzAlign, r.Align) << r.Col << "," << r.Row;
    EXPECT_EQ(p.Font.bold(), r.Bold) << r.Col << "," << r.Row;
  }
}

// The staff assignment as it is when the page is shown again: the system of a member who had
// none is named in the list and makes his slip, and the base salary fills the hand-entered
// 基本給 of a new or recreated slip (a base salary of 0 leaves last month's typed amount). The
// line under the list says where a missing system is set while a member has none.
TEST_F(SalaryProjectPageTest, TheAssignmentsSystemAndBaseSalaryReachTheSlips) {
  auto april = Folder.Project(2024, 4);
  Folder.StoreSlip(*april, 1, Currency(250000));
  Folder.StoreSlip(*april, 2, Currency(180000));
  Open();
  EXPECT_FALSE(Page->LabelNoSystem->isHidden());
  EXPECT_EQ(Page->LabelNoSystem->text(),
            QStringLiteral("給与システム欄が空のスタッフには給与システムが割り当てられていません。"
                           "給与設定 → スタッフへの割り当てで設定してください。"));
  // 給与設定 → スタッフへの割り当て meanwhile.
  const struct {
    int Staff;
    long long Base;
  } settings[] = {{1, 1}, {2, 0}, {4, 230000}};
  for (const auto& set : settings) {
    TSalaryStaff* entry = ActiveSalaryStaff(set.Staff);
    entry->Template = Folder.Template;
    entry->BaseSalary = Currency(set.Base);
    ASSERT_TRUE(Folder.Module()->SaveStaffDef(entry));
  }
  Folder.Module()->LoadStaffDefs(SalaryStaffs);
  Page->RefreshPage();
  EXPECT_TRUE(Page->LabelNoSystem->isHidden());
  Select(4);
  EXPECT_EQ(Page->GridSalary->Cells(4, Page->GridSalary->Row()), QStringLiteral("技術者給与"));
  const struct {
    int Staff;
    long long Base;
  } slips[] = {{1, 1}, {2, 180000}, {4, 230000}};
  for (const auto& expected : slips) {
    SCOPED_TRACE(expected.Staff);
    Select(expected.Staff);
    Folder.Dialogs.Push(TDialogAnswer::Form(mrOk));
    Page->ButtonEditSalarySlipClick();
    EXPECT_EQ(Amount(expected.Staff, QStringLiteral("基本給")), Currency(expected.Base));
    EXPECT_EQ(Amount(expected.Staff, QStringLiteral("支給合計")), Currency(expected.Base));
  }
  // A recreation starts from the base salary, not from last month's amount.
  Select(4);
  Folder.Dialogs.Push(TDialogAnswer::Message(mrYes));
  Folder.Dialogs.Push(TDialogAnswer::Form(mrOk));
  Page->popReCreateClick(Page->popReCreate);
  EXPECT_EQ(Amount(4, QStringLiteral("基本給")), Currency(230000));
  EXPECT_EQ(Folder.Dialogs.Pending(), 0);
}

// The score table holds every member of the month as soon as the month is open, also when a
// stored fixed set lacks some of them (the set's own values stay), and a member's slip shows
// the score table's figures on its 成績 tab.
TEST_F(SalaryProjectPageTest, EveryMemberHasScoresAtOnceAndTheSlipShowsThem) {
  TSalaryDataFolder::TSlip visit;
  visit.Tech = 1000;
  for (int i = 0; i < 4; ++i) {
    visit.Slip = 10 + i;
    visit.Date = EncodeDate(2024, 4, 3 + i);
    visit.Staff = i < 3 ? 3 : 1;
    Folder.AddSlip(visit);
  }
  {
    auto may = Folder.Project(2024, 5);
    Folder.Module()->SaveProject(may.get());
    auto* fixed = new TQaScore;
    fixed->Items()->CopyFrom(SalaryScoreItems);
    fixed->ID = QStringLiteral("1");
    fixed->Items()->SetValue(QStringLiteral("総客数"), false, 99);
    may->Scores()->Add(fixed);
    may->ScoreFixed = true;
    ASSERT_TRUE(Folder.Module()->SaveScores(may.get()));
  }
  Open();
  EXPECT_TRUE(Page->Project->ScoreFixed);
  TStringGrid* g = Page->GridScore;
  const int col = static_cast<int>(g->Rows(0).indexOf(QStringLiteral("総客数")));
  ASSERT_GT(col, 3);
  const auto cell = [g, col](int staffID) {
    for (int r = 1; r < g->RowCount(); ++r)
      if (g->Cells(0, r) == QString::number(staffID)) return g->Cells(col, r);
    return QStringLiteral("(no row)");
  };
  EXPECT_EQ(cell(1), QStringLiteral("99")) << "the fixed set's own value";
  EXPECT_EQ(cell(3), QStringLiteral("3"));
  EXPECT_EQ(cell(4), QStringLiteral("0"));
  EXPECT_EQ(Page->Project->Scores()->Count(), 4);

  Select(3);
  QString shown;
  Folder.Dialogs.Push(TDialogAnswer::FormDriven([&shown](QDialog& form) {
    auto& editor = static_cast<TQaSalarySlipEditor&>(form);
    for (int r = 1; r < editor.GridScore->RowCount(); ++r)
      if (editor.GridScore->Cells(0, r) == QStringLiteral("総客数")) shown = editor.GridScore->Cells(1, r);
    return int(mrCancel);
  }));
  Page->ButtonEditSalarySlipClick();
  EXPECT_EQ(shown, QStringLiteral("3"));
}

// The scores follow the slips: a slip settled after the month's scores were collected (here
// or on another PC: the settled slips' mark) is counted before a salary slip is edited, and
// the score table shows it when the page is shown again; while nothing changed, nothing is
// collected. A fixed table keeps its scores and its status line says that slips changed.
TEST_F(SalaryProjectPageTest, AScoreTableThatIsNotFixedFollowsTheSlipsSettledSince) {
  const QString slips = QString::fromLatin1(kStoreSlips);
  TSalaryDataFolder::TSlip visit;
  visit.Slip = 10;
  visit.Date = EncodeDate(2024, 4, 3);
  visit.Staff = 3;
  visit.Tech = 1000;
  Folder.AddSlip(visit);
  Open();
  ASSERT_FALSE(Page->Project->ScoreFixed);
  const auto score = [this](const char* item) {
    const TQaScore* s = Page->Project->Scores()->FindByID(QStringLiteral("3"));
    return s ? s->Items()->GetValue(QString::fromUtf8(item), false, -1) : -1.0;
  };
  const auto editorScore = [this](const char* item) {
    QString shown;
    Folder.Dialogs.Push(TDialogAnswer::FormDriven([&shown, item](QDialog& form) {
      auto& editor = static_cast<TQaSalarySlipEditor&>(form);
      for (int r = 1; r < editor.GridScore->RowCount(); ++r)
        if (editor.GridScore->Cells(0, r) == QString::fromUtf8(item)) shown = editor.GridScore->Cells(1, r);
      return int(mrCancel);
    }));
    Page->ButtonEditSalarySlipClick();
    return shown;
  };
  EXPECT_EQ(score("技術売上"), 1000.0);
  const TDateTime collected = Page->Project->LastUpdate;
  Select(3);
  EXPECT_EQ(editorScore("技術売上"), QStringLiteral("1,000"));
  EXPECT_EQ(Page->Project->LastUpdate, collected) << "nothing changed: not collected again";

  // A slip settled since: the editor's scores count it.
  visit.Slip = 11;
  visit.Tech = 2000;
  Folder.AddSlip(visit);
  MarkStoreChanged(slips);
  EXPECT_TRUE(Page->ScoresBehindSlips());
  EXPECT_EQ(editorScore("技術売上"), QStringLiteral("3,000"));
  EXPECT_EQ(score("技術売上"), 3000.0);
  EXPECT_FALSE(Page->ScoresBehindSlips());

  // Shown again after another one: the score table shows it.
  visit.Slip = 12;
  visit.Tech = 500;
  Folder.AddSlip(visit);
  MarkStoreChanged(slips);
  ShowPage(Page, nullptr);
  EXPECT_EQ(score("技術売上"), 3500.0);
  const int col = static_cast<int>(Page->GridScore->Rows(0).indexOf(QStringLiteral("技術売上")));
  ASSERT_GT(col, 3);
  for (int r = 1; r < Page->GridScore->RowCount(); ++r)
    if (Page->GridScore->Cells(0, r) == QStringLiteral("3")) EXPECT_EQ(Page->GridScore->Cells(col, r), QStringLiteral("3,500"));
  EXPECT_FALSE(Page->LabelStatus->text().contains(QStringLiteral("固定")));

  // Fixed: the scores stay as fixed; the status line tells.
  Page->CBoxScoreFixed->setChecked(true);
  Page->CBoxScoreFixedClick();
  ShowPage(Page, nullptr);
  EXPECT_FALSE(Page->LabelStatus->text().contains(QStringLiteral("この集計の後に伝票")))
      << "fixed with no slip changed since: " << Page->LabelStatus->text().toStdString();
  visit.Slip = 13;
  Folder.AddSlip(visit);
  MarkStoreChanged(slips);
  EXPECT_EQ(editorScore("技術売上"), QStringLiteral("3,500"));
  EXPECT_EQ(score("技術売上"), 3500.0);
  EXPECT_TRUE(Page->LabelStatus->text().contains(QStringLiteral("固定した成績です。この集計の後に伝票が保存または削除されています")))
      << Page->LabelStatus->text().toStdString();
}

// A slip another PC stored after this page read the month is not overwritten: the staff are
// told to read the month again, and after that the save goes through.
TEST_F(SalaryProjectPageTest, ASlipChangedOnAnotherPcIsNotOverwritten) {
  auto may = Folder.Project(2024, 5);
  Folder.StoreSlip(*may, 2, Currency(180000));
  Open();
  Folder.Exec(QStringLiteral("UPDATE Salary_Slip SET Data = replace(Data, '180000', '190000') WHERE StaffID = 2"));
  Select(2);
  const auto typeBase = [](long long yen) {
    return TDialogAnswer::FormDriven([yen](QDialog& form) {
      static_cast<TQaSalarySlipEditor&>(form).WorkSlip()->Rows()->GetItem(0)->Value = Currency(yen);
      return int(mrOk);
    });
  };
  Folder.Dialogs.Push(typeBase(200000));
  Folder.Dialogs.Push(TDialogAnswer::Message(mrOk));
  Page->ButtonEditSalarySlipClick();
  EXPECT_EQ(Folder.Dialogs.Last().Text,
            QStringLiteral("この給与明細は、読み込んだ後に他のパソコンで変更されています。保存しませんでした。\r\n"
                           "月を選び直して最新の給与明細を読み込んでから、もう一度操作してください。"));
  EXPECT_TRUE(Folder.StoredSlipXml(202405, 2).contains(QStringLiteral("190000")));
  EXPECT_EQ(Amount(2, QStringLiteral("基本給")), Currency(180000)) << "the page keeps what it had";
  Folder.Dialogs.Push(TDialogAnswer::Message(mrYes));
  Folder.Dialogs.Push(TDialogAnswer::Message(mrOk));
  Page->ButtonDelSalarySlipClick();
  EXPECT_TRUE(Folder.Dialogs.Last().Text.contains(QStringLiteral("他のパソコンで変更されています。削除しませんでした。")));
  EXPECT_FALSE(Folder.StoredSlipXml(202405, 2).isEmpty());

  Page->OpenMonth(2024, 5);
  Select(2);
  EXPECT_EQ(Amount(2, QStringLiteral("基本給")), Currency(190000));
  Folder.Dialogs.Push(typeBase(200000));
  Page->ButtonEditSalarySlipClick();
  EXPECT_TRUE(Folder.StoredSlipXml(202405, 2).contains(QStringLiteral("200000")));
  EXPECT_EQ(Folder.Dialogs.Pending(), 0);
}

// 項目選択 opens the field panel beside the score table, from either sheet.
TEST_F(SalaryProjectPageTest, TheFieldChoiceShowsTheScoreTable) {
  Open();
  ASSERT_EQ(Page->PageMain->currentWidget(), Page->SheetSalary);
  Page->ButtonSelectFieldsClick();
  EXPECT_EQ(Page->PageMain->currentWidget(), Page->SheetScore);
  EXPECT_EQ(Page->PanelField->width(), 160);
  EXPECT_FALSE(Page->PanelField->isHidden());
  Page->ButtonSelectFieldsClick();
  EXPECT_EQ(Page->PanelField->width(), 0);
}

}  // namespace
}  // namespace vesmar::test
