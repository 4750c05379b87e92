// The totals page on a real data folder: the staff rows (the shop's staff without values,
// another shop's staff with values stored here), the group totals of integer and real items
// only, the "合計" row, the day table over every day of the period, and the tab and staff
// member in the print title and in the CSV file name, and the printed cell styles (PDF read
// back: colours, alignment).
#include "backoffice/staffdaily/VesmarStaffDailyTotalFm.h"
#include "frontdesk/attendance/VesmarDailyDm.h"

#include "frontdesk/attendance/AttendanceTestFolder.h"

#include "platform/rtl/Cp932.h"
#include "support/TestSupport.h"
#include "ui/controls/JrelStringGrid.h"
#include "ui/controls/VesmarDialogs.h"
#include "ui/printing/VesmarPrintDlg.h"
#include "ui/printing/CellPaint.h"
#include "ui/printing/VesmarPrinter.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QImage>
#include <QPrinter>
#include <QRegularExpression>
#include <QTabWidget>

#include <gtest/gtest.h>

namespace vesmar::test {
namespace {

// Shop 1: staff 3 (no values) and 4; staff 5 of shop 2 with values stored under shop 1.
// Items 1 "指名数" (integer), 2 "単価" (real), 3 "所感" (text), 4 "朝礼" (yes/no); group 1 "計"
// of all four. Staff 4: 指名数 2 on 3/30 and 3 on 4/2, 単価 1.5 and 2.25, 所感, 朝礼; staff 5:
// 指名数 10 on 3/31.
class StaffDailyTotalTest : public ::testing::Test {
 protected:
  StaffDailyTotalTest() {
    for (int id : {3, 4}) {
      TStaff* s = F.AddStaff(id, QStringLiteral("店員"), QString::number(id));
      CurrentShop->ActiveStaffList()->AddItem(s, false);
      ActiveStaffList->AddItem(s, false);
    }
    TStaff* away = TStaff::NewWithID(5, QString()).release();
    away->FamilyName = QStringLiteral("他店");
    away->FirstName = QStringLiteral("五郎");
    AllStaffList->AddItem(away, false);
    Count = F.AddItem(1, QStringLiteral("指名数"), vtInteger);
    Price = F.AddItem(2, QStringLiteral("単価"), vtFloat);
    Note = F.AddItem(3, QStringLiteral("所感"), vtString);
    Flag = F.AddItem(4, QStringLiteral("朝礼"), vtBoolean);
    TStaff* four = AllStaffList->FindByID(4);
    Store(four, Count, QStringLiteral("2"), Day(3, 30));
    Store(four, Count, QStringLiteral("3"), Day(4, 2));
    Store(four, Price, QStringLiteral("1.5"), Day(3, 30));
    Store(four, Price, QStringLiteral("2.25"), Day(4, 2));
    Store(four, Note, QStringLiteral("12"), Day(3, 30));
    Store(four, Flag, QStringLiteral("1"), Day(3, 30));
    Store(away, Count, QStringLiteral("10"), Day(3, 31));
    auto group = TVesmarValueItemGroup::New();
    group->SetCaption(QStringLiteral("計"));
    for (TVesmarValueItem* item : {Count, Price, Note, Flag}) group->Items()->AddItem(item, false);
    EXPECT_TRUE(GetDModuleDaily()->SaveItemGroup(group.get()));
    Dialogs.OnUnscripted = [](const QString& what) { ADD_FAILURE() << "unexpected dialog: " << what.toStdString(); };
    Page = GetFormStaffDailyTotal();
    ShowPage(Page, nullptr);
    Page->SetShop(CurrentShop);
    Page->SetTerm(Day(3, 30), Day(4, 2));
  }
  ~StaffDailyTotalTest() override {
    delete GetFormStaffDailyTotal();
    ActiveStaffList->Clear();
    CurrentShop->ActiveStaffList()->Clear();
  }
  static TDateTime Day(int m, int d) { return EncodeDate(2024, m, d); }
  void Store(TStaff* staff, TVesmarValueItem* item, const QString& text, TDateTime date) {
    auto v = TStaffDailyValue::NewValue(staff, item);
    v->SetValueText(text);
    ASSERT_TRUE(GetDModuleDaily()->SaveStaffValue(v.get(), date));
  }
  static QStringList Row(TStringGrid* grid, int row) {
    QStringList texts;
    for (int c = 0; c < grid->ColCount(); ++c) texts << grid->Cells(c, row);
    return texts;
  }
  static QStringList Column(TStringGrid* grid, int col) {
    QStringList texts;
    for (int r = 1; r < grid->RowCount(); ++r) texts << grid->Cells(col, r);
    return texts;
  }

  // The active tab printed in colour through the print dialog into a PDF file.
  QString PrintToPdf(const QString& name) {
    const QString pdf = F.Path() + u'/' + name;
    VesmarPrinterDevice().setOutputFormat(QPrinter::PdfFormat);
    VesmarPrinterDevice().setOutputFileName(pdf);
    Dialogs.Push(TDialogAnswer::FormDriven([](QDialog& d) {
      auto& dlg = static_cast<TVesmarCustomPrintDlg&>(d);
      dlg.ColorGroup->button(1)->click();  // "カラー"
      dlg.ButtonOKClick();
      return dlg.ModalResult();
    }));
    Page->ButtonPrintClick();
    VesmarPrinterDevice().setOutputFileName(QString());
    VesmarPrinterDevice().setOutputFormat(QPrinter::NativeFormat);
    return pdf;
  }

  TAttendanceTestFolder F;
  TScriptedDialogs Dialogs;
  TFormStaffDailyTotal* Page = nullptr;
  TVesmarValueItem *Count = nullptr, *Price = nullptr, *Note = nullptr, *Flag = nullptr;
};

TEST_F(StaffDailyTotalTest, StaffAndGroupTablesWithTheirTotals) {
  TStringGrid* g = Page->GridStaff;
  EXPECT_EQ(Row(g, 0), (QStringList{"ID", "スタッフ", "指名数", "単価", "所感", "朝礼"}));
  ASSERT_EQ(g->RowCount(), 5);
  EXPECT_EQ(Row(g, 1), (QStringList{"3", "店員 3", "", "", "", ""})) << "the shop's staff without values";
  EXPECT_EQ(Row(g, 2), (QStringList{"4", "店員 4", "5", "3.75", "", ""})) << "text and yes/no items add nothing";
  EXPECT_EQ(Row(g, 3), (QStringList{"5", "他店 五郎", "10", "", "", ""})) << "values stored under this shop";
  EXPECT_EQ(Row(g, 4), (QStringList{"", "合計", "15", "0", "0", "0"})) << "integer parts only";
  // The rows are the staff records themselves, not copies of them.
  EXPECT_EQ(g->Objects(0, 1), AllStaffList->FindByID(3));
  EXPECT_EQ(Page->Staffs()->FindByID(3), AllStaffList->FindByID(3));

  TStringGrid* groups = Page->GridGroup;
  EXPECT_EQ(Row(groups, 0), (QStringList{"ID", "スタッフ", "計"}));
  EXPECT_EQ(Column(groups, 2), (QStringList{"0", "8", "10", "18"})) << "5 + 3.75, shown as its integer part";
  ASSERT_EQ(Page->GroupTotals()->Count(), 3);

  // Another shop's range: staff 5's values are stored under shop 1, so only the shop's staff.
  F.AddShop(2, QStringLiteral("駅前店"));
  Page->SetShop(ShopList->FindByID(2));
  EXPECT_EQ(Column(g, 1), (QStringList{"合計", ""}));
}

// Empty tables say what to enter where: no value in the period, or no item at all; a period
// with values shows no such line.
TEST_F(StaffDailyTotalTest, EmptyTablesSayWhatToEnterWhere) {
  EXPECT_FALSE(Page->LabelEmpty->isVisibleTo(Page));
  Page->SetTerm(Day(5, 1), Day(5, 31));
  EXPECT_TRUE(Page->LabelEmpty->isVisibleTo(Page));
  EXPECT_TRUE(Page->LabelEmpty->text().startsWith(QStringLiteral("この期間に入力された成績はありません。")));
  EXPECT_TRUE(Page->LabelEmpty->text().contains(QStringLiteral("「入力」で日ごとの成績を入力")));
  QList<TVesmarValueItem*> items;
  for (TVesmarValueItem* item : *ValueItems) items << item;
  ValueItems->Clear();
  Page->SetTerm(Day(3, 30), Day(4, 2));
  EXPECT_TRUE(Page->LabelEmpty->text().startsWith(QStringLiteral("成績の項目がありません。「項目管理」で")))
      << Page->LabelEmpty->text().toStdString();
  for (TVesmarValueItem* item : items) ValueItems->AddItem(item, false);
  Page->SetTerm(Day(3, 30), Day(4, 2));
  EXPECT_FALSE(Page->LabelEmpty->isVisibleTo(Page));
}

TEST_F(StaffDailyTotalTest, DayTableListsEveryDayWithTheMonthAtItsChanges) {
  // After the load the first staff member is chosen and has the table (without values).
  EXPECT_EQ(Page->ChosenStaff(), AllStaffList->FindByID(3));
  EXPECT_EQ(Column(Page->GridDaily, 0), (QStringList{"3月30日", "31日", "4月01日", "02日"}));
  Page->ComboStaff->setCurrentIndex(1);  // staff 4
  Page->FillDailyGrid();
  TStringGrid* g = Page->GridDaily;
  EXPECT_EQ(Row(g, 0), (QStringList{"日", "曜日", "指名数", "単価", "所感", "朝礼"}));
  EXPECT_EQ(Column(g, 0), (QStringList{"3月30日", "31日", "4月01日", "02日"}));
  EXPECT_EQ(Column(g, 1), (QStringList{"土", "日", "月", "火"}));
  EXPECT_EQ(Column(g, 2), (QStringList{"2", "", "", "3"}));
  EXPECT_EQ(Column(g, 3), (QStringList{"1.5", "", "", "2.25"}));
  EXPECT_EQ(Column(g, 4), (QStringList{"", "", "", ""}));
  // The day table ignores the shop: staff 5's value stored under shop 1 shows for shop 2 too.
  Page->ComboStaff->setCurrentIndex(2);
  Page->FillDailyGrid();
  EXPECT_EQ(Column(g, 2), (QStringList{"", "10", "", ""}));
}

// A period that starts at a time of its first day and ends at the end of its last day (as the
// period boxes give it) still holds the first and the last day's values.
TEST_F(StaffDailyTotalTest, APeriodWithTimesOfDayHoldsItsFirstAndLastDay) {
  Page->SetTerm(Day(3, 30) + 0.75, EndOfTheDay(Day(4, 2)));
  Page->ComboStaff->setCurrentIndex(1);  // staff 4
  Page->FillDailyGrid();
  TStringGrid* g = Page->GridDaily;
  EXPECT_EQ(Column(g, 0), (QStringList{"3月30日", "31日", "4月01日", "02日"}));
  EXPECT_EQ(Column(g, 2), (QStringList{"2", "", "", "3"}));
}

// A stored value of an item that is no longer listed (disabled) has no column and is left out.
TEST_F(StaffDailyTotalTest, AValueOfAnItemNoLongerListedIsLeftOut) {
  ValueItems->Clear();
  for (TVesmarValueItem* item : {Count, Price, Note}) ValueItems->AddItem(item, false);
  Page->SetTerm(Day(3, 30), Day(4, 2));
  TStringGrid* g = Page->GridStaff;
  EXPECT_EQ(Row(g, 0), (QStringList{"ID", "スタッフ", "指名数", "単価", "所感"}));
  EXPECT_EQ(Row(g, 2), (QStringList{"4", "店員 4", "5", "3.75", ""}));
  ValueItems->AddItem(Flag, false);
}

// On the screen: the header centred on the header colour, ID and name on their colours, the
// values white and on the right, the chosen row in the selection colour; the day table puts
// the day on the right and centres the weekday.
TEST_F(StaffDailyTotalTest, CellsOnTheScreen) {
  Page->resize(1000, 600);
  QCoreApplication::processEvents();
  const auto painted = [](TStringGrid* grid) {
    grid->viewport()->repaint();
    return grid->viewport()->grab().toImage();
  };
  const auto fill = [](const QImage& image, TStringGrid* grid, int col, int row) {
    const QRect r = grid->CellRect(col, row);
    return image.pixelColor(r.left() + 2, r.bottom() - 2);
  };
  // The first and last pixel columns of a cell's text, from the cell's left edge.
  const auto ink = [&fill](const QImage& image, TStringGrid* grid, int col, int row) {
    const QRect r = grid->CellRect(col, row).adjusted(1, 1, -1, -1);
    const QColor back = fill(image, grid, col, row);
    int first = -1, last = -1;
    for (int x = r.left(); x <= r.right(); ++x)
      for (int y = r.top(); y <= r.bottom(); ++y)
        if (image.pixelColor(x, y) != back) {
          if (first < 0) first = x - r.left() + 1;
          last = x - r.left() + 1;
          break;
        }
    return std::make_pair(first, last);
  };
  TStringGrid* g = Page->GridStaff;
  g->SetRow(1);
  QImage image = painted(g);
  EXPECT_EQ(fill(image, g, 2, 0), QColor(0x9A, 0x9A, 0xFF));
  EXPECT_EQ(fill(image, g, 2, 1), QColor(0xFF, 0xBB, 0x3E)) << "the chosen row";
  EXPECT_EQ(fill(image, g, 0, 2), QColor(0x7E, 0xBC, 0xA5));
  EXPECT_EQ(fill(image, g, 1, 2), QColor(0xDE, 0xFC, 0xBC));
  EXPECT_EQ(fill(image, g, 2, 2), QColor(Qt::white));
  const auto name = ink(image, g, 1, 2);
  EXPECT_GE(name.first, 3);
  EXPECT_LE(name.first, 7) << "a name a blank in from the left";
  const auto value = ink(image, g, 2, 2);
  EXPECT_GE(value.second, g->ColWidths(2) - 8);
  EXPECT_GT(value.first, g->ColWidths(2) / 2) << "a value on the right";
  const auto head = ink(image, g, 2, 0);
  EXPECT_LE(std::abs(head.first + head.second - g->ColWidths(2)), 4) << "a caption centred";
  g->SetRow(2);
  image = painted(g);
  EXPECT_EQ(fill(image, g, 2, 1), QColor(Qt::white));

  Page->PageMain->setCurrentWidget(Page->SheetDaily);
  QCoreApplication::processEvents();
  TStringGrid* d = Page->GridDaily;
  d->SetRow(3);
  image = painted(d);
  const auto day = ink(image, d, 0, 1);
  EXPECT_GE(day.second, d->ColWidths(0) - 8) << "the day on the right";
  EXPECT_GT(day.first, 3);
  const auto weekday = ink(image, d, 1, 1);
  EXPECT_LE(std::abs(weekday.first + weekday.second - d->ColWidths(1)), 4) << "the weekday centred";
}

TEST_F(StaffDailyTotalTest, PrintTitleAndCsvNameCarryTheTabAndStaff) {
  Page->PageMain->setCurrentWidget(Page->SheetDaily);
  Page->ComboStaff->setCurrentIndex(1);
  Page->FillDailyGrid();
  EXPECT_EQ(Page->GetExportFileName(),
            Page->Caption() + QStringLiteral(" ") + Page->Title() + QStringLiteral(" 日集計一覧 店員 4.csv"));
  const QString file = F.Path() + QStringLiteral("/daily.csv");
  Dialogs.Push(TDialogAnswer::Choice(TDialogKind::SaveFile, file));
  Page->ButtonExportClick();
  const QString csv = FromCp932(ReadBytes(file));
  EXPECT_TRUE(csv.contains(QStringLiteral("3月30日"))) << csv.toStdString();

  ASSERT_TRUE(HasProgram(QStringLiteral("pdftotext")));
  Page->PageMain->setCurrentWidget(Page->SheetGroup);
  EXPECT_EQ(Page->ActiveTabText(), QStringLiteral("項目グループ別集計"));
  const QString pdf = PrintToPdf(QStringLiteral("total.pdf"));
  const QString text = QString::fromUtf8(RunProgram(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")}).Out);
  EXPECT_TRUE(text.contains(QStringLiteral("スタッフ成績入力集計"))) << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("項目グループ別集計"))) << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("他店 五郎"))) << text.toStdString();
}

// One word of pdftotext's bounding boxes.
struct TPdfWord {
  QString Text;
  double XMin = 0, YMin = 0, XMax = 0;
};

QList<TPdfWord> PdfWords(const QString& pdf) {
  const ProcessResult r = RunProgram(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
  EXPECT_EQ(r.ExitCode, 0) << r.Err.toStdString();
  static const QRegularExpression word(QStringLiteral(
      R"re(<word xMin="([0-9.]+)" yMin="([0-9.]+)" xMax="([0-9.]+)" yMax="[0-9.]+">([^<]*)</word>)re"));
  QList<TPdfWord> words;
  for (auto it = word.globalMatch(QString::fromUtf8(r.Out)); it.hasNext();) {
    const auto m = it.next();
    words.push_back({m.captured(4), m.captured(1).toDouble(), m.captured(2).toDouble(), m.captured(3).toDouble()});
  }
  return words;
}

// The pixels of the page in each colour, the PDF drawn at 40 dpi.
QHash<TColor, int> PdfColorPixels(const QString& pdf, const QList<TColor>& colors) {
  const QString png = pdf + QStringLiteral(".page");
  EXPECT_EQ(RunProgram(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("40"),
                                                    QStringLiteral("-singlefile"), pdf, png})
                .ExitCode,
            0);
  const QImage image(png + QStringLiteral(".png"));
  EXPECT_FALSE(image.isNull());
  QHash<TColor, int> pixels;
  for (TColor c : colors) pixels[c] = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      for (TColor c : colors) pixels[c] += (image.pixel(x, y) & 0xFFFFFF) == (ToQColor(c).rgb() & 0xFFFFFF);
  return pixels;
}

TEST_F(StaffDailyTotalTest, PrintedCellsInTheHeaderAndBodyStyles) {
  // On paper: the header row bold and centred on the header colour, ID and name on their
  // screen colours and left-aligned, the values plain and right-aligned; in the day table the
  // day right-aligned and the weekday centred. The selected row keeps no colour of its own.
  struct TCase {
    TStringGrid* Grid;
    int Col, Row;
    TColor Color;
    int Align;
    bool Bold;
  } cases[] = {
      {Page->GridStaff, 2, 0, 0xFF9A9A, 1, true},  {Page->GridStaff, 0, 0, 0xFF9A9A, 1, true},
      {Page->GridStaff, 0, 1, 0xA5BC7E, 0, false}, {Page->GridStaff, 1, 2, 0xBCFCDE, 0, false},
      {Page->GridStaff, 3, 2, clWhite, 2, false},  {Page->GridGroup, 1, 1, 0xBCFCDE, 0, false},
      {Page->GridGroup, 2, 3, clWhite, 2, false},  {Page->GridDaily, 0, 1, 0xA5BC7E, 2, false},
      {Page->GridDaily, 1, 2, 0xBCFCDE, 1, false}, {Page->GridDaily, 2, 4, clWhite, 2, false},
      {Page->GridDaily, 1, 0, 0xFF9A9A, 1, true},
  };
  Page->GridStaff->SetRow(2);
  for (const TCase& c : cases) {
    TCellParam cell;
    Page->PrintCell(c.Grid, c.Col, c.Row, cell);
    const std::string where = c.Grid->objectName().toStdString() + " " + std::to_string(c.Col) + "," + std::to_string(c.Row);
    EXPECT_EQ(cell.Color, c.Color) << where;
    EXPECT_EQ(cell.HorzAlign, c.Align) << where;
    EXPECT_EQ(cell.Font.bold(), c.Bold) << where;
  }

  ASSERT_TRUE(HasProgram(QStringLiteral("pdftoppm")));
  const QString pdf = PrintToPdf(QStringLiteral("staff.pdf"));
  const QHash<TColor, int> pixels = PdfColorPixels(pdf, {0xFF9A9A, 0xA5BC7E, 0xBCFCDE, 0x3EBBFF});
  EXPECT_GT(pixels[0xFF9A9A], 0) << "header colour";
  EXPECT_GT(pixels[0xA5BC7E], 0) << "ID colour";
  EXPECT_GT(pixels[0xBCFCDE], 0) << "name colour";
  EXPECT_EQ(pixels[0x3EBBFF], 0) << "no selection on paper";

  // Read back: "3.75" (単価 of staff 4) ends where the "0" of the 合計 row below it ends; the
  // header "ID" is centred, right of the left-aligned ID "3" below it.
  const QList<TPdfWord> words = PdfWords(pdf);
  auto first = [&](const QString& text, const std::function<bool(const TPdfWord&)>& also = {}) {
    const TPdfWord* best = nullptr;
    for (const TPdfWord& w : words)
      if (w.Text == text && (!also || also(w)) && (!best || w.XMin < best->XMin)) best = &w;
    return best;
  };
  const TPdfWord* price = first(QStringLiteral("3.75"));
  const TPdfWord* total = first(QStringLiteral("合計"));
  ASSERT_TRUE(price && total);
  const TPdfWord* zero = first(QStringLiteral("0"), [&](const TPdfWord& w) { return std::abs(w.YMin - total->YMin) < 4; });
  ASSERT_TRUE(zero);
  EXPECT_NEAR(zero->XMax, price->XMax, 0.5) << "values right-aligned";
  EXPECT_GT(zero->XMin, price->XMin + 1);
  const TPdfWord* id = first(QStringLiteral("ID"));
  const TPdfWord* three = first(QStringLiteral("3"));
  ASSERT_TRUE(id && three);
  EXPECT_GT(id->XMin, three->XMin + 1) << "the header centred over the left-aligned IDs";
}

}  // namespace
}  // namespace vesmar::test
