// The lists by staff: the statement of each condition run on a folder, the result line and
// the tick rules.
#include "ListsFolder.h"

#include "core/model/CustomerExInfoClasses.h"
#include "customers/data/DModuleLastVisit.h"
#include "customerlists/CustomerListByStaff.h"
#include "customerlists/CustomerListQueries.h"
#include "ui/controls/StringGrid.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QPrinter>
#include <QRadioButton>
#include <QRegularExpression>

namespace vesmar::test {
namespace {

// These tests check the lists by staff on three levels: the statement built from a query, the page
// that loads and ticks its rows, and the printed report. The fixture seeds visits that differ in
// nomination, customer type, staff and next date, then builds the last-visit data the page
// compares against. Tests of the result line and the column order work on rows made in memory
// instead. The print tests write a PDF and read it back as text with outside programs.
class CustomerListByStaffTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (int id = 1; id <= 4; ++id) f.Add({1, id, QStringLiteral("客%1").arg(id)});
    f.Add({2, 9, QStringLiteral("他店客")});  // a customer of shop 2 who came to shop 1
    // Visits on 2026-03-01 with the planned next visit: 1 nominated and new, due yesterday;
    // 2 free and returning, due today; 3 free and regular with staff 5, due next week, and
    // back on 03-05; 4 a colour visit only.
    const auto visit = [this](int shop, int slip, int id, int day, int staff, QVariant named, int type,
                              int visitType, TDateTime next) {
      // The first 1 is the shop of the slip and the later shop is the customer's own, so customer
      // 9 of shop 2 still gets a slip in shop 1.
      SearchSlip s{1, slip, EncodeDate(2026, 3, day), shop, id};
      s.StaffID = staff, s.NamedStaffID = named, s.CustomerTypeID = type, s.VisitTypeID = visitType;
      f.AddSlip(s);
      // The next date is written by a second statement on the Slip_V row, so it must follow
      // AddSlip. A next date of 0 stands for none planned, as on customer 3's second visit.
      f.Exec(QStringLiteral("UPDATE Slip_V SET NextDate=? WHERE ShopID=1 AND SlipID=?"), {next, slip});
    };
    visit(1, 1, 1, 1, 3, 3, 1, 1, SearchToday - 1);
    visit(1, 2, 2, 1, 3, QVariant(), 2, 1, SearchToday);
    visit(1, 3, 3, 1, 5, QVariant(), 3, 1, SearchToday + 7);
    visit(1, 4, 3, 5, 5, QVariant(), 3, 1, 0);
    visit(1, 5, 4, 1, 3, QVariant(), 1, 2, SearchToday);
    visit(2, 6, 9, 1, 3, QVariant(), 1, 1, SearchToday);
    // This runs after the last slip is in, because customer 3's return on 03-05 has to be part of
    // the last-visit data.
    GetDModuleLastVisit()->BuildCustomerLastVisitData();
  }
  // The numbers are sorted before they are compared, so these checks fix who is found and not the
  // order of the statement.
  QList<int> Run(const TCustomerListByStaffQuery& q) {
    TCustomerExInfoList list;
    f.Module()->LoadCustomerExInfos(CustomerListByStaffSQL(q), &list, f.Cut);
    QList<int> ids;
    for (const TCustomerExInfo* i : list) ids << i->ID();
    std::sort(ids.begin(), ids.end());
    return ids;
  }
  TListsFolder f;
};

TEST_F(CustomerListByStaffTest, ConditionsOnAFolder) {
  TCustomerListByStaffQuery q;
  q.ShopID = 1;
  q.ByNextDate = false;
  q.StartDate = EncodeDate(2026, 3, 1);
  q.EndDate = EncodeDate(2026, 3, 1);
  // Visit type 1 keeps customer 4 out of each result below, since its only visit has type 2.
  q.VisitTypeID = 1;
  const QStringList sql = CustomerListByStaffSQL(q);
  // The conditions are checked by their position in the statement, so adding or moving a line in
  // the builder shifts these indexes.
  EXPECT_EQ(sql.value(3), QStringLiteral(" AND V1.ShopID=1"));
  EXPECT_EQ(sql.value(4), QStringLiteral(" AND V1.\"Date\" BETWEEN '03/01/2026' AND '03/01/2026'"));
  EXPECT_EQ(sql.value(5), QStringLiteral(" AND V1.VisitTypeID=1"));
  struct Row {
    // Mode 0 takes everyone, 1 those with a nominated staff member and 2 those without. Modes 3, 4
    // and 5 select customer types 1, 2 and 3, so mode 3 finds both 1 and 9.
    int mode;
    QList<int> ids;
  } rows[] = {{0, {1, 2, 3, 9}}, {1, {1}}, {2, {2, 3, 9}}, {3, {1, 9}}, {4, {2}}, {5, {3}}};
  for (const Row& r : rows) {
    q.NamedMode = r.mode;
    EXPECT_EQ(Run(q), r.ids) << "mode " << r.mode;
  }
  q.NamedMode = 0;
  // Only customer 3 was served by staff 5. Setting StaffID back to -1 afterwards lifts the
  // condition again.
  q.StaffID = 5;
  EXPECT_EQ(Run(q), (QList<int>{3}));
  q.StaffID = -1;
  q.ShopID = 0;
  EXPECT_EQ(Run(q), (QList<int>{1, 2, 3, 9})) << "every shop: the one slip shop here";
  q.ShopID = 1;
  q.ByNextDate = true;  // planned between yesterday and today
  q.StartDate = SearchToday - 1;
  q.EndDate = SearchToday;
  // Customer 1 is due yesterday, 2 and 9 today. Customer 3 is due in seven days and falls outside,
  // and 4 is due today but has the wrong visit type.
  EXPECT_EQ(Run(q), (QList<int>{1, 2, 9}));
}

TEST_F(CustomerListByStaffTest, PageStatesTicksAndTitle) {
  TFormCustomerListByStaff page;
  page.Init();
  page.SetDates(EncodeDate(2026, 3, 1), EncodeDate(2026, 3, 1));
  // Kind 0 reads the two dates as visit dates, which is also why the title further down speaks of
  // customers who came. Dates and kind must be set before LoadList.
  page.SetDateKind(0);
  page.LoadList();
  ASSERT_EQ(page.Infos()->Count(), 4);
  // Rows are looked up by the number in column 2, because their order is not what this test
  // checks. Row 0 holds the titles, so the search starts at 1.
  const auto row = [&page](int id) {
    for (int r = 1; r < page.GridInfo->RowCount(); ++r)
      if (page.GridInfo->Cells(2, r) == QString::number(id)) return r;
    return -1;
  };
  // 3 came again: the later date shows, it is not ticked, it counts as a return.
  EXPECT_EQ(page.GridInfo->Cells(7, row(3)), QStringLiteral("2026年03月05日(木)"));
  EXPECT_EQ(page.GridInfo->Cells(0, row(3)), QString());
  EXPECT_EQ(page.GridInfo->Cells(0, row(1)), QStringLiteral("○"));
  EXPECT_EQ(page.GridInfo->Cells(1, row(9)), QStringLiteral("新宿店"));
  EXPECT_EQ(page.GridInfo->ColWidths(1), 64) << "another shop's customer shows the column";
  // One of the four rows has a later visit. The entry rate is 100% because each of the four visits
  // on 03-01 has a next date, even though customer 3's visit on 03-05 has none.
  EXPECT_TRUE(page.LabelResult->text().contains(QStringLiteral("以後来店：1人")));
  EXPECT_TRUE(page.LabelResult->text().contains(QStringLiteral("入力率:100%)")))
      << page.LabelResult->text().toStdString();
  page.popSelectClick(1);  // overdue: 1 only (2 is due today)
  // After loading, customers 1, 2 and 9 were ticked, so a choice replaces the earlier ticks and
  // does not add to them.
  EXPECT_EQ(page.CheckedRows().size(), 1);
  EXPECT_EQ(page.CheckedRows().value(0)->ID(), 1);
  page.popSelectClick(13);
  EXPECT_EQ(page.CheckedRows().size(), 3);
  EXPECT_EQ(page.BuildTitle(), QStringLiteral("2026年3月1日～2026年3月1日に来店したカットの顧客"));
  // Sorting by the last visit, ascending: those who did not come back first.
  TFormCustomerListByStaff::SortDescending = true;
  page.SortByColumn(7);
  // Index 3 is the last of the four rows, the place of the one customer who came again.
  EXPECT_EQ(page.Infos()->GetItem(3)->ID(), 3);
}

// The tick choices by date state, a tick clicked on the first row, the title row, the
// last-visit column wide enough for its date.
TEST_F(CustomerListByStaffTest, TickChoicesTitleRowAndDateWidths) {
  TFormCustomerListByStaff page;
  page.Init();
  page.SetDates(EncodeDate(2026, 3, 1), EncodeDate(2026, 3, 1));
  page.SetDateKind(0);
  page.LoadList();
  ASSERT_EQ(page.Infos()->Count(), 4);
  const auto checked = [&page] {
    QList<int> ids;
    for (const TCustomerExInfo* i : page.CheckedRows()) ids << i->ID();
    std::sort(ids.begin(), ids.end());
    return ids;
  };
  page.popSelectClick(2);  // neither overdue nor back
  // Customer 1 is overdue and 3 came back, which leaves the two who are due today.
  EXPECT_EQ(checked(), (QList<int>{2, 9}));
  page.popSelectClick(3);  // came again
  EXPECT_EQ(checked(), (QList<int>{3}));
  EXPECT_EQ(page.GridInfo->Cells(2, 0), QStringLiteral("ID"));
  EXPECT_EQ(page.GridInfo->Cells(7, 0), QStringLiteral("最終来店日"));
  const QFontMetrics metrics(page.GridInfo->font());
  // The width is measured with the grid's own font plus 6 pixels, so the check holds whatever font
  // the machine supplies.
  EXPECT_GE(page.GridInfo->ColWidths(7), metrics.horizontalAdvance(QStringLiteral("2026年03月05日(木)")) + 6);
  // The state is read first because either a ticked or an unticked customer may stand on row 1
  // after the choice above.
  const bool first = page.GridInfo->Cells(0, 1).isEmpty();
  page.GridInfoCheckCellClick(1);
  EXPECT_EQ(page.GridInfo->Cells(0, 1).isEmpty(), !first) << "the first row's tick turns over";
}

TEST(CustomerListByStaffResult, ReturnRateAndEmptyList) {
  TCustomerExInfoList rows;
  for (int i = 0; i < 8; ++i) {
    auto info = TCustomerExInfo::New();
    info->VisitDate = EncodeDate(2026, 3, 1);
    // A last visit later than the listed visit counts as a return. That is so for i = 0 to 2, and
    // 3 of 8 is 37.5%, while next dates for i = 0 to 3 make 4 of 8, or 50%.
    info->LastVisitDate = i < 3 ? EncodeDate(2026, 3, 4) : info->VisitDate;
    info->NextDate = i < 4 ? EncodeDate(2026, 4, 1) : 0;
    rows.AddItem(info.release(), false);
  }
  EXPECT_EQ(
      CustomerListByStaffResultText(rows, true),
      QStringLiteral("  顧客数：8人 次回来店入力済み：4人(入力率:50%)　以後来店：3人（戻り率：37.5%）"));
  // With false the part about next dates is left out, and the count of returns stays the same.
  EXPECT_EQ(CustomerListByStaffResultText(rows, false),
            QStringLiteral("  顧客数：8人　以後来店：3人（戻り率：37.5%）"));
  TCustomerExInfoList none;
  // With no customers there is nothing to divide by, so the entry rate shows "--" and the return
  // rate is dropped altogether.
  EXPECT_EQ(CustomerListByStaffResultText(none, true),
            QStringLiteral("  顧客数：0人 次回来店入力済み：0人(入力率:--)　以後来店：0人"));
}

// The sort order of the columns: another shop before the number, equal values equal, names in
// byte order with the shorter first, next dates by the day, those who came again after the
// others; a date counts as given from 30 on.
TEST(CustomerListByStaffResult, ColumnOrderAndDatesFromThirtyOn) {
  TListsFolder f;
  const auto row = [](int id, const char* family, int shop) {
    auto c = TCustomer::New();
    c->SetID(id);
    c->FamilyName = QString::fromUtf8(family);
    c->Shop = ShopList->FindByID(shop);
    return TCustomerExInfo::NewForCustomer(c.release());
  };
  const auto a = row(1, "山田", 2), b = row(2, "山田", 1);
  // Row a has the smaller number but the larger shop, so a positive result shows that the shop
  // decides first.
  EXPECT_GT(CompareCustomerExInfos(a.get(), b.get(), 1), 0) << "shop 2 after shop 1 whatever the number";
  EXPECT_EQ(CompareCustomerExInfos(a.get(), b.get(), 3), 0);
  const auto c = row(3, "山田花", 1), d = row(4, "阿部", 1), e = row(5, "ab", 1), g = row(6, "AB", 1);
  EXPECT_LT(CompareCustomerExInfos(a.get(), c.get(), 3), 0);
  EXPECT_GT(CompareCustomerExInfos(c.get(), a.get(), 3), 0);
  // Only a difference is asked for here, as the test does not fix which of the two characters
  // comes first.
  EXPECT_NE(CompareCustomerExInfos(a.get(), d.get(), 3), 0);
  EXPECT_EQ(CompareCustomerExInfos(e.get(), g.get(), 3), 0) << "letters without regard to case";
  a->VisitDate = b->VisitDate = 46000.25;
  EXPECT_EQ(CompareCustomerExInfos(a.get(), b.get(), 5), 0);
  b->VisitDate = 46000.5;
  // Column 5 compares the time of day too, 0.25 being 06:00 and 0.5 noon. Column 6 below treats
  // the same kind of difference as equal.
  EXPECT_LT(CompareCustomerExInfos(a.get(), b.get(), 5), 0);
  a->NextDate = 46000.0;
  b->NextDate = 46000.5;
  EXPECT_EQ(CompareCustomerExInfos(a.get(), b.get(), 6), 0) << "the same day";
  a->VisitDate = b->VisitDate = 46000;
  // Both rows share the visit date 46000, so a counts as returned through its later last visit
  // alone, and b does not.
  a->LastVisitDate = 46005;  // came again
  b->LastVisitDate = 46000;
  EXPECT_GT(CompareCustomerExInfos(a.get(), b.get(), 7), 0);
  EXPECT_LT(CompareCustomerExInfos(b.get(), a.get(), 7), 0);
  EXPECT_FALSE(CustomerListByStaffDateText(30).isEmpty());
  EXPECT_TRUE(CustomerListByStaffDateText(29.9).isEmpty());
  EXPECT_EQ(ParseCompleteCheckParams(QStringLiteral("0,5")), (QList<int>{0, 5}));
}

// Passing the same number as first and last page limits the text to that page, and the final "-"
// sends it to standard output, where it is read as UTF-8.
QString ByStaffPdfText(const QString& pdf, int page) {
  const ProcessResult r = RunProgram(QStringLiteral("pdftotext"),
                                     {QStringLiteral("-layout"), QStringLiteral("-f"), QString::number(page),
                                      QStringLiteral("-l"), QString::number(page), pdf, QStringLiteral("-")});
  return QString::fromUtf8(r.Out);
}

// Returns -1 when the output has no page count, so a failed run cannot pass for an expected number
// of pages.
int ByStaffPdfPages(const QString& pdf) {
  const ProcessResult r = RunProgram(QStringLiteral("pdfinfo"), {pdf});
  const QRegularExpressionMatch m =
      QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(QString::fromUtf8(r.Out));
  return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// The printed list: 40 lines a page from the first row on, page numbers only when there are
// two pages or more.
TEST(CustomerListByStaffPrint, FortyLinesAPageAndPageNumbers) {
  ASSERT_TRUE(HasProgram(QStringLiteral("pdftotext")));
  TListsFolder f;
  TempFolder tmp;
  TCustomerExInfoList rows;
  // One row more than a page holds, so the second page carries exactly one customer.
  for (int i = 1; i <= 41; ++i) {
    auto c = TCustomer::New();
    c->SetID(i);
    // The number is padded to two digits, so each name has the same length and none is the
    // beginning of another.
    c->FamilyName = QStringLiteral("客%1").arg(i, 2, 10, QLatin1Char('0'));
    c->FirstName = QStringLiteral("様");
    auto info = TCustomerExInfo::NewForCustomer(c.release());
    // This number is not padded, which is why the check on page 1 uses a pattern that refuses a
    // further digit: 案内1 must not be satisfied by 案内10.
    info->ActionText = QStringLiteral("案内%1").arg(i);
    rows.AddItem(info.release(), false);
  }
  // The report draws on a printer that lives only inside this function, so the file is read after
  // the function has returned and both are gone.
  const auto print = [&tmp](const QList<TCustomerExInfo*>& lines, const QString& name) {
    const QString pdf = tmp.File(name);
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    TFormCustomerListByStaffPrint report(&printer);
    report.Init();
    report.FTitle = QStringLiteral("担当者別顧客一覧");
    report.SetRows(lines);
    report.Print();
    return pdf;
  };
  // These are plain pointers into rows, which has to outlive both prints.
  QList<TCustomerExInfo*> all;
  for (TCustomerExInfo* i : rows) all << i;
  const QString two = print(all, QStringLiteral("two.pdf"));
  ASSERT_EQ(ByStaffPdfPages(two), 2);
  const QString page1 = ByStaffPdfText(two, 1), page2 = ByStaffPdfText(two, 2);
  EXPECT_TRUE(page1.contains(QStringLiteral("客01"))) << "the first row on the first line";
  EXPECT_TRUE(page1.contains(QRegularExpression(QStringLiteral("案内1(?!\\d)")))) << "every column up to the DM";
  EXPECT_TRUE(page1.contains(QStringLiteral("客40")));
  EXPECT_FALSE(page1.contains(QStringLiteral("客41")));
  EXPECT_TRUE(page2.contains(QStringLiteral("客41")));
  EXPECT_TRUE(page1.contains(QRegularExpression(QStringLiteral("-\\s*1\\s*-"))));
  EXPECT_TRUE(page2.contains(QRegularExpression(QStringLiteral("-\\s*2\\s*-"))));

  // Exactly 40 rows fill one page, and the report must not start an empty second one.
  const QString one = print(all.mid(0, 40), QStringLiteral("one.pdf"));
  ASSERT_EQ(ByStaffPdfPages(one), 1);
  EXPECT_TRUE(ByStaffPdfText(one, 1).contains(QStringLiteral("客40")));
  EXPECT_FALSE(ByStaffPdfText(one, 1).contains(QRegularExpression(QStringLiteral("-\\s*1\\s*-"))));
}

}  // namespace
}  // namespace vesmar::test
