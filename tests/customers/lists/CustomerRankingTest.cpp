// The ranking page: order and tie-breaks, runs and header clicks, filters, the total row of
// the figures print and the exports of a chosen range.
#include "ListsFolder.h"

#include "core/model/CustomerExInfoClasses.h"
#include "core/model/CustomerMasters.h"
#include "core/model/ShopClasses.h"
#include "core/settings/VesmarEnvironments.h"
#include "customers/lists/CustomerListHooks.h"
#include "customers/lists/CustomerRanking.h"
#include "platform/rtl/Cp932.h"
#include "ui/controls/StringGrid.h"
#include "ui/controls/VesmarDialogs.h"
#include "ui/dates/XvDatePicker.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QRadioButton>
#include <QSpinBox>
#include <QFile>
#include <QListWidget>
#include <QMenu>

namespace vesmar::test {
namespace {

TCustomerRankingItem* RankingTestItem(TCustomerRankingItemList& list, int id, int visits, int tech) {
  auto* item = TCustomerRankingItem::New().release();
  item->SetID(id);
  item->Shop = nullptr;
  item->FamilyName = QStringLiteral("客%1").arg(id);
  item->VisitCount = visits;
  item->TechSales = Currency(tech);
  list.AddItem(item, false);
  return item;
}

TEST(CustomerRankingCompare, ColumnsAndTieBreaks) {
  TCustomerRankingItemList list(true);
  TCustomerRankingItem* a = RankingTestItem(list, 1, 3, 5000);
  TCustomerRankingItem* b = RankingTestItem(list, 2, 2, 5000);
  TCustomerRankingItem* c = RankingTestItem(list, 3, 3, 7000);
  TCustomerRankingItem* d = RankingTestItem(list, 4, 3, 5000);
  d->TechSales = Currency(5000.4);  // less than half a yen more than a
  a->Address()->SetAddress1(QStringLiteral("東京都"));
  b->Address()->SetAddress1(QStringLiteral("大阪府"));
  // Names of one text: the visit count decides, either way round.
  TCustomerRankingItem* twin = RankingTestItem(list, 5, 2, 5000);
  twin->FamilyName = a->FamilyName;
  // Equal figures in two shops: the shop before the number; in one shop, the number.
  auto shop1 = TShop::NewWithID(1, QStringLiteral("本店"));
  auto shop2 = TShop::NewWithID(2, QStringLiteral("支店"));
  TCustomerRankingItem* firstShop = RankingTestItem(list, 9, 1, 100);
  TCustomerRankingItem* secondShop = RankingTestItem(list, 3, 1, 100);
  TCustomerRankingItem* sameShop = RankingTestItem(list, 4, 1, 100);
  firstShop->Shop = shop1.get();
  secondShop->Shop = shop2.get();
  sameShop->Shop = shop1.get();
  struct Row {
    const char* name;
    TCustomerRankingItem *x, *y;
    int column;
    int sign;
  } rows[] = {
      {"equal technique sales: the visit count decides", a, b, 4, 1},
      {"equal visits by visit count: technique sales decide", a, c, 3, -1},
      {"half a yen is no difference: visits, then the number", a, d, 4, -1},
      {"visits", a, b, 3, 1},
      {"names", b, a, 2, 1},
      {"the address by its real text", a, b, 23, 1},  // 東 (0x93 8C) after 大 (0x91 E5)
      {"a last staff member sorts above none", a, b, 14, 1},
      {"equal figures still differ by the customer", b, b, 14, 0},
      {"one name: more visits after", a, twin, 2, 1},
      {"one name: fewer visits before", twin, a, 2, -1},
      {"equal figures: the lower shop first, whatever the number", firstShop, secondShop, 3, -1},
      {"equal figures: the higher shop after", secondShop, firstShop, 3, 1},
      {"equal figures in one shop: the lower number first", sameShop, firstShop, 3, -1},
  };
  auto staff = TStaff::New();
  a->Staff = staff.get();
  for (const Row& r : rows) {
    const int got = CompareRankingItems(r.x, r.y, r.column);
    EXPECT_EQ((got > 0) - (got < 0), r.sign) << r.name;
  }
  a->Staff = nullptr;
  for (TCustomerRankingItem* i : {firstShop, secondShop, sameShop}) i->Shop = nullptr;
}

// The range dialog of the exports: four ways to choose, the count shown for the top ranks
// and the two ranks for any range, each only with its own way; modes outside 0 to 3 are 0.
TEST(CustomerRankingSelect, ModesTheirBoxesAndRanks) {
  TRankingSelectDlg* d = GetRankingSelectDlg();
  EXPECT_EQ(d->findChildren<QRadioButton*>().size(), 4);
  EXPECT_EQ(d->findChildren<QSpinBox*>().size(), 3);
  d->SBoxCount->setValue(7);
  d->SBoxStart->setValue(4);
  d->SBoxEnd->setValue(9);
  const struct {
    int Asked, Mode;
    bool Top, Any;
    int First, Last;
  } rows[] = {
      {-1, 0, false, false, 1, -1}, {0, 0, false, false, 1, -1}, {1, 1, true, false, 1, 7},
      {2, 2, false, false, 1, -1},  {3, 3, false, true, 4, 9},   {4, 0, false, false, 1, -1},
  };
  for (const auto& r : rows) {
    d->SetMode(r.Asked);
    EXPECT_EQ(d->Mode(), r.Mode) << r.Asked;
    EXPECT_TRUE(d->Radios[r.Mode]->isChecked()) << r.Asked;
    EXPECT_EQ(!d->PanelTop->isHidden(), r.Top) << r.Asked;
    EXPECT_EQ(!d->PanelAny->isHidden(), r.Any) << r.Asked;
    EXPECT_EQ(d->GetFirstRank(), r.First) << r.Asked;
    EXPECT_EQ(d->GetLastRank(), r.Last) << r.Asked;
  }
  TScriptedDialogs dialogs;
  for (const int answer : {int(mrOk), int(mrCancel)}) {
    dialogs.Push(TDialogAnswer::FormDriven([answer](QDialog&) { return answer; }));
    EXPECT_EQ(d->Execute(), answer == mrOk);
  }
  d->SetMode(0);
}

class CustomerRankingPage : public ::testing::Test {
 protected:
  void SetUp() override {
    // Customers 1 to 4: visits 3, 2, 2, 1 in the period; 2 and 3 tie on visits, 3 has the
    // higher technique sales. The last visit of 2 was with staff 5, the others with 3.
    for (int id = 1; id <= 4; ++id)
      f.Add({1, id, QStringLiteral("客%1").arg(id), "", "", "", QStringLiteral("03-%1").arg(id), "", "100",
             "0001", QStringLiteral("東京都%1").arg(id), QStringLiteral("c%1@x.jp").arg(id)});
    int slip = 1;
    const auto visit = [&](int id, int day, int tech, int staff) {
      SearchSlip s{1, slip++, EncodeDate(2026, 2, day), 1, id};
      s.TechSales = tech;
      s.StaffID = staff;
      f.AddSlip(s);
    };
    visit(1, 1, 1000, 3), visit(1, 2, 1000, 3), visit(1, 3, 1000, 3);
    visit(2, 1, 1000, 3), visit(2, 5, 1000, 5);
    visit(3, 1, 3000, 3), visit(3, 2, 3000, 3);
    visit(4, 1, 500, 3);
    Environment->Security.HideCustomerAccess = true;
    Environment->Security.CustomerAccessUnlocked = false;
    page = std::make_unique<TFormCustomerRanking>();
    page->Init();
    page->ComboTaxType->setCurrentIndex(1);  // with tax, as stored
    page->DBoxStartDate->SetDate(EncodeDate(2026, 1, 1));
  }
  QList<int> Order() const {
    QList<int> ids;
    for (const TCustomerRankingItem* i : page->ShownItems()) ids << i->ID();
    return ids;
  }
  QStringList Csv(const QString& file) const {
    QFile f(file);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return FromCp932(f.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
  }
  TListsFolder f;
  TempFolder tmp;
  std::unique_ptr<TFormCustomerRanking> page;
};

TEST_F(CustomerRankingPage, RunsKeepTheOrderHeadersToggleIt) {
  page->ButtonRunClick();
  EXPECT_EQ(Order(), (QList<int>{1, 3, 2, 4})) << "visits, largest first; the tie by technique sales";
  page->ButtonRunClick();
  EXPECT_EQ(Order(), (QList<int>{1, 3, 2, 4})) << "a second run keeps the direction";
  page->SortByColumn(3);
  page->ShowRanking();
  EXPECT_EQ(Order(), (QList<int>{4, 2, 3, 1})) << "the same header again reverses";
  page->SortByColumn(4);
  page->ShowRanking();
  EXPECT_EQ(Order(), (QList<int>{3, 1, 2, 4})) << "another header starts largest first";
  EXPECT_EQ(page->LabelSort->text(), QStringLiteral("ランキング項目：技術売上[内税]"));
  EXPECT_EQ(page->GridRanking->Cells(0, 1), QStringLiteral("1"));
  EXPECT_EQ(page->GridRanking->Cells(4, 1), QStringLiteral("6,000"));
  EXPECT_EQ(page->AllItems()->GetItem(0)->ListValue, QStringLiteral("6,000"));
  // Masks in the grid; the telephone only where the setting asks.
  EXPECT_EQ(page->GridRanking->Cells(22, 1), QStringLiteral("***"));
  EXPECT_EQ(page->GridRanking->Cells(23, 1), QStringLiteral("**********"));
  EXPECT_EQ(page->GridRanking->Cells(25, 1), QStringLiteral("**********"));
  EXPECT_EQ(page->GridRanking->Cells(24, 1), QStringLiteral("03-3"));
  page->SortByColumn(23);  // by the real addresses while they are hidden
  page->ShowRanking();
  EXPECT_EQ(Order(), (QList<int>{4, 3, 2, 1}));
}

// The office's shop list starts with a shop, not with all of them: its first shop counts its
// own customers only. The staff and rank filters wait for a run.
TEST_F(CustomerRankingPage, TheFirstShopOfTheListCountsItsOwnCustomersOnly) {
  f.Add({2, 5, QStringLiteral("客5")});
  SearchSlip s{2, 50, EncodeDate(2026, 2, 4), 2, 5};
  s.TechSales = 9000;
  f.AddSlip(s);
  const TIntSet kinds = Environment->ApplicationKinds;
  Environment->ApplicationKinds.Include(akAdmin);
  TFormCustomerRanking office;
  office.Init();
  Environment->ApplicationKinds = kinds;
  office.DBoxStartDate->SetDate(EncodeDate(2026, 1, 1));
  const QString before = office.LabelResult->text();
  office.ComboStaff->setCurrentIndex(1);
  office.ComboCustomerRank->setCurrentIndex(office.ComboCustomerRank->count() - 1);
  EXPECT_EQ(office.LabelResult->text(), before) << "no list before the first run";
  office.ComboStaff->setCurrentIndex(0);
  office.ComboCustomerRank->setCurrentIndex(0);
  const auto order = [&] {
    QList<int> ids;
    for (const TCustomerRankingItem* i : office.ShownItems()) ids << i->ID();
    return ids;
  };
  office.ComboShop->setCurrentIndex(1);
  office.ComboShop->setCurrentIndex(0);
  office.ButtonRunClick();
  EXPECT_EQ(order(), (QList<int>{1, 3, 2, 4}));
  office.ComboShop->setCurrentIndex(1);
  office.ButtonRunClick();
  EXPECT_EQ(order(), QList<int>{5});
}

// The rank filter keeps the customers of the chosen rank, the first rank of the list too.
TEST_F(CustomerRankingPage, TheRankFilterKeepsTheChosenRanksCustomers) {
  CustomerRankList->Add(TNumberedObject::NewWithID(1, QStringLiteral("A")));
  CustomerRankList->Add(TNumberedObject::NewWithID(2, QStringLiteral("B")));
  TFormCustomerRanking ranked;
  ranked.Init();
  ranked.DBoxStartDate->SetDate(EncodeDate(2026, 1, 1));
  ranked.ButtonRunClick();
  for (int k = 0; k < ranked.AllItems()->Count(); ++k) {
    TCustomerRankingItem* i = ranked.AllItems()->GetItem(k);
    i->Rank = i->ID() == 3 ? CustomerRankList->GetItem(1) : i->ID() == 4 ? nullptr : CustomerRankList->GetItem(0);
  }
  const auto order = [&] {
    QList<int> ids;
    for (const TCustomerRankingItem* i : ranked.ShownItems()) ids << i->ID();
    return ids;
  };
  const struct {
    int Index;
    QList<int> Shown;
  } rows[] = {{1, {1, 2}}, {2, {3}}, {0, {1, 3, 2, 4}}};
  for (const auto& r : rows) {
    ranked.ComboCustomerRank->setCurrentIndex(r.Index);
    EXPECT_EQ(order(), r.Shown) << r.Index;
  }
  for (int k = 0; k < ranked.AllItems()->Count(); ++k) ranked.AllItems()->GetItem(k)->Rank = nullptr;
}

// Dates from day 30 of the date count are shown (below it a date is empty), and an age from 1.
TEST_F(CustomerRankingPage, LastVisitDatesFromDay30AndAgesFrom1) {
  auto item = TCustomerRankingItem::New();
  const struct {
    TDateTime Date;
    QString Shown;
  } dates[] = {{29.0, QString()}, {30.0, QStringLiteral("1900/01/29")}, {31.0, QStringLiteral("1900/01/30")}};
  for (const auto& d : dates) {
    item->MaxDate = d.Date;
    item->TotalMaxDate = d.Date;
    EXPECT_EQ(page->CellText(item.get(), 13), d.Shown) << d.Date;
    EXPECT_EQ(page->CellText(item.get(), 15), d.Shown) << d.Date;
  }
  item->SetBirthday(IncYear(Date(), -1) + 1);  // a year old tomorrow
  EXPECT_EQ(page->CellText(item.get(), 20), QString());
  item->SetBirthday(IncYear(Date(), -1));
  EXPECT_EQ(page->CellText(item.get(), 20), item->GetAgeText(1));
  EXPECT_FALSE(page->CellText(item.get(), 20).isEmpty());
}

// The field list: one entry per column, the first three fixed; a column unticked is hidden
// at once, kept through the next showing and stored in the settings.
TEST_F(CustomerRankingPage, TheFieldListHidesAndKeepsColumns) {
  page->ButtonRunClick();
  QListWidget* fields = page->CLBox1;
  ASSERT_EQ(fields->count(), TFormCustomerRanking::ColCount);
  for (int c = 0; c < 4; ++c) EXPECT_EQ(bool(fields->item(c)->flags() & Qt::ItemIsEnabled), c >= 3) << c;
  const int width = page->GridRanking->ColWidths(5);
  fields->item(3)->setCheckState(Qt::Unchecked);
  fields->item(5)->setCheckState(Qt::Unchecked);
  EXPECT_LE(page->GridRanking->ColWidths(5), 0);
  fields->item(5)->setCheckState(Qt::Checked);
  EXPECT_EQ(page->GridRanking->ColWidths(5), width);
  fields->item(5)->setCheckState(Qt::Unchecked);
  page->ShowRanking();
  QStringList shown;
  for (int c = 0; c < TFormCustomerRanking::ColCount; ++c)
    if (c != 3 && c != 5) shown << QString::number(c);
  EXPECT_EQ(Environment->CustomerRanking.GridCols, shown.join(u','));
  for (const int c : {0, 3, 4, 5})
    EXPECT_EQ(fields->item(c)->checkState() == Qt::Checked, c != 3 && c != 5) << c;
  EXPECT_LE(page->GridRanking->ColWidths(3), 0);
  EXPECT_GT(page->GridRanking->ColWidths(4), 0);
}

// A click on a heading sorts by its column (the rank's heading by the fallback, the visits);
// a click on a row sorts nothing, and its right button opens the tool menu.
TEST_F(CustomerRankingPage, HeadingClicksSortRowClicksDoNot) {
  page->resize(1300, 700);
  page->show();
  page->ButtonRunClick();
  QCoreApplication::processEvents();
  const auto press = [&](Qt::MouseButton button, int col, int row) {
    const QRect cell = page->GridRanking->CellRect(col, row);
    ASSERT_FALSE(cell.isEmpty()) << col << "," << row;
    page->GridRanking->OnMouseDown(page->GridRanking, button, Qt::NoModifier, cell.center().x(), cell.center().y());
  };
  press(Qt::LeftButton, 4, 1);
  EXPECT_EQ(Order(), (QList<int>{1, 3, 2, 4}));
  EXPECT_FALSE(page->PopupTool->isVisible());
  press(Qt::RightButton, 4, 1);
  EXPECT_EQ(Order(), (QList<int>{1, 3, 2, 4}));
  EXPECT_TRUE(page->PopupTool->isVisible());
  page->PopupTool->hide();
  press(Qt::LeftButton, 4, 0);
  EXPECT_EQ(Order(), (QList<int>{3, 1, 2, 4}));
  press(Qt::LeftButton, 0, 0);
  EXPECT_EQ(Order(), (QList<int>{1, 3, 2, 4}));
  EXPECT_EQ(page->LabelSort->text(), QStringLiteral("ランキング項目："));
  page->hide();
}

// The sort line names the tax of a money column (the sales and their averages), of no other.
TEST_F(CustomerRankingPage, TheSortLineNamesTheTaxOfMoneyColumnsOnly) {
  page->ButtonRunClick();
  const struct {
    int Column;
    bool Money;
  } rows[] = {{3, false}, {4, true}, {10, true}, {11, false}, {16, false}, {17, true}, {18, true}, {19, false}};
  for (const auto& r : rows) {
    page->SortByColumn(r.Column);
    page->ShowRanking();
    EXPECT_EQ(page->LabelSort->text(), QStringLiteral("ランキング項目：") + TFormCustomerRanking::ColumnTitle(r.Column) +
                                           (r.Money ? QStringLiteral("[内税]") : QString()))
        << r.Column;
  }
  page->SortByColumn(0);  // the rank's own heading names nothing
  page->ShowRanking();
  EXPECT_EQ(page->LabelSort->text(), QStringLiteral("ランキング項目："));
}

// The titles of the 27 columns and no more; the columns printed as text (left-aligned).
TEST(CustomerRankingColumns, TitlesAndTextColumns) {
  EXPECT_EQ(TFormCustomerRanking::ColumnTitle(-1), QString());
  EXPECT_EQ(TFormCustomerRanking::ColumnTitle(0), QStringLiteral("順位"));
  EXPECT_EQ(TFormCustomerRanking::ColumnTitle(26), QStringLiteral("誕生日"));
  EXPECT_EQ(TFormCustomerRanking::ColumnTitle(27), QString());
  const struct {
    int Column;
    bool Text;
  } rows[] = {{1, false},  {2, true},  {3, false},  {12, false}, {13, true}, {14, true}, {15, true},
              {16, false}, {19, true}, {20, false}, {21, true},  {26, true}, {27, false}};
  for (const auto& r : rows) EXPECT_EQ(TFormCustomerRanking::IsTextColumn(r.Column), r.Text) << r.Column;
}

TEST_F(CustomerRankingPage, StaffFilterRenumbersAndTheTotalRow) {
  page->ButtonRunClick();
  page->ComboStaff->setCurrentIndex(page->ComboStaff->findText(QStringLiteral("山田 花子")));
  EXPECT_EQ(Order(), (QList<int>{1, 3, 4})) << "2's last visit was with another staff member";
  EXPECT_EQ(page->GridRanking->Cells(0, 2), QStringLiteral("2"));
  EXPECT_EQ(page->GridRanking->Cells(1, 2), QStringLiteral("3"));
  EXPECT_EQ(page->LabelResult->text(), QStringLiteral("3人の顧客"));
  page->SelectRange(0, 1, -1);
  EXPECT_EQ(page->Selected()->Count(), 3);
  const QList<QStringList> rows = page->PrintRows(true);
  ASSERT_EQ(rows.size(), 5);
  const QStringList& total = rows.last();
  EXPECT_EQ(total[2], QStringLiteral("合計"));
  EXPECT_EQ(total[3], QStringLiteral("6"));
  EXPECT_EQ(total[4], QStringLiteral("9,500"));
  EXPECT_EQ(total[12], QStringLiteral("-"));
  page->SelectRange(3, 2, 3);
  EXPECT_EQ(page->PrintRows(false).size(), 3) << "the title row and ranks 2 and 3";
  page->SelectRange(1, 1, 10);
  EXPECT_EQ(page->Selected()->Count(), 3) << "the first ten of three shown are the three";

  page->ComboStaff->setCurrentIndex(0);
  page->AllItems()->Clear();
  page->ShowRanking();
  EXPECT_EQ(page->GridRanking->RowCount(), 2) << "one empty data row";
  EXPECT_EQ(page->LabelResult->text(), QStringLiteral("0人の顧客"));
}

TEST_F(CustomerRankingPage, ExportsHoldTheChosenRowsMasked) {
  page->ButtonRunClick();
  page->GridRanking->SetRow(2);
  struct Row {
    int mode, first, last;
    QStringList firstCells;  // first cell of each line
  } rows[] = {
      {0, 1, -1, {"順位", "1", "2", "3", "4"}},
      {1, 1, 2, {"順位", "1", "2"}},
      {2, 1, -1, {"順位", "1", "2"}},  // down to the current row 2
      {3, 2, 3, {"2", "3"}},           // no title row
      {3, 9, 12, {}},
  };
  for (const Row& r : rows) {
    page->SelectRange(r.mode, r.first, r.last);
    const QString file = tmp.File(QStringLiteral("r%1.csv").arg(r.mode));
    QFile::remove(file);
    ASSERT_TRUE(page->ExportRange(file)) << r.mode;
    QStringList firsts;
    const QStringList lines = Csv(file);
    for (const QString& line : lines) firsts << line.section(u',', 0, 0).remove(u'"');
    EXPECT_EQ(firsts, r.firstCells) << "mode " << r.mode;
    for (const QString& line : lines)
      EXPECT_FALSE(line.contains(QStringLiteral("東京都"))) << line.toStdString();
  }
  // The table file: the chosen rows only, as shown.
  page->SelectRange(1, 1, 2);
  const QString db = tmp.File(QStringLiteral("rank.db"));
  ASSERT_TRUE(page->ExportRange(db));
  auto session = TDbSession::OpenFile(db, false);
  EXPECT_EQ(session->SelectValue(QStringLiteral("SELECT COUNT(*) FROM rank")).toInt(), 2);
  EXPECT_EQ(session->SelectValue(QStringLiteral("SELECT \"住所\" FROM rank LIMIT 1")).toString(),
            QStringLiteral("**********"));
  EXPECT_EQ(session->SelectValue(QStringLiteral("SELECT COUNT(*) FROM pragma_table_info('rank')")).toInt(),
            TFormCustomerRanking::ColCount)
      << "every shown column and no more";
  session.reset();
  // A column hidden in the field list is left out of the table.
  page->CLBox1->item(5)->setCheckState(Qt::Unchecked);
  const QString masked = tmp.File(QStringLiteral("masked.db"));
  ASSERT_TRUE(page->ExportRange(masked));
  auto hidden = TDbSession::OpenFile(masked, false);
  EXPECT_EQ(hidden->SelectValue(QStringLiteral("SELECT COUNT(*) FROM pragma_table_info('masked')")).toInt(),
            TFormCustomerRanking::ColCount - 1);
  EXPECT_EQ(hidden->SelectValue(QStringLiteral("SELECT COUNT(*) FROM pragma_table_info('masked') WHERE name = ?"),
                                {TFormCustomerRanking::ColumnTitle(5)})
                .toInt(),
            0);
}

// The figure handed on with each customer follows the sort column: none for the rank, the ID
// and the name, the grid's text from column 3, the dates of columns 13 (in the period) and 15
// (of all visits) written out, the age of column 20.
TEST_F(CustomerRankingPage, TheValueHandedOnFollowsTheSortColumn) {
  page->ButtonRunClick();
  TCustomerRankingItem* one = nullptr;
  for (int k = 0; k < page->AllItems()->Count(); ++k)
    if (page->AllItems()->GetItem(k)->ID() == 1) one = page->AllItems()->GetItem(k);
  ASSERT_NE(one, nullptr);
  one->MaxDate = EncodeDate(2026, 2, 3);
  one->TotalMaxDate = EncodeDate(2026, 3, 5);
  const struct {
    int Column;
    QString Value;
  } rows[] = {{1, QString()},
              {2, QString()},
              {3, QStringLiteral("3")},
              {13, QStringLiteral("2026年02月03日")},
              {15, QStringLiteral("2026年03月05日")},
              {20, one->GetAgeText(1)}};
  for (const auto& r : rows) {
    page->SortByColumn(r.Column);
    page->ShowRanking();
    EXPECT_EQ(one->ListValue, r.Value) << r.Column;
  }
  EXPECT_FALSE(page->CellText(one, 2).isEmpty()) << "the name column has a text to hand on";
}

// Commands on the current row: the first data row is a customer's (the editor opens on it and a
// save of one row refills it); a rank for a range needs one chosen customer, no more.
TEST_F(CustomerRankingPage, TheFirstRowsCustomerAndARangeOfOne) {
  CustomerRankList->Add(TNumberedObject::NewWithID(1, QStringLiteral("A")));
  struct TRestore {
    TCustomerListHooks Saved = CustomerListHooks();
    ~TRestore() {
      CustomerListHooks() = Saved;
      CustomerRankList->Clear();
    }
  } restore;
  page->ButtonRunClick();
  TScriptedDialogs dialogs;
  dialogs.OnUnscripted = [](const QString& q) { ADD_FAILURE() << "unexpected " << q.toStdString(); };
  QList<int> edited;
  CustomerListHooks().EditCustomer = [&](TCustomer* c) {
    edited << c->ID();
    c->FamilyName = QStringLiteral("客一");
    return true;
  };
  page->GridRanking->SetRow(1);
  page->ButtonEditCustomerClick();
  EXPECT_EQ(edited, QList<int>{1});
  EXPECT_EQ(page->GridRanking->Cells(2, 1).left(2), QStringLiteral("客一")) << "saved and shown again";
  EXPECT_TRUE(dialogs.Log().isEmpty()) << "no error after a save of one row";

  // The first one of the ranking: the question, then the stored rank.
  GetRankingSelectDlg()->SetMode(1);
  GetRankingSelectDlg()->SBoxCount->setValue(1);
  dialogs.Push(TDialogAnswer::Form(mrOk));
  dialogs.Push(TDialogAnswer::Message(mrYes));
  page->ApplyCustomerRank(1);
  EXPECT_EQ(dialogs.Pending(), 0);
  EXPECT_EQ(dialogs.Last().Text, QStringLiteral("選択された1人の顧客ランクを「A」に設定します。\r\nよろしいですか？"));
  EXPECT_EQ(f.Value(QStringLiteral("SELECT COUNT(*) FROM Customer WHERE RankID = 1")).toInt(), 1);
  EXPECT_EQ(f.Value(QStringLiteral("SELECT RankID FROM Customer WHERE CustomerID = 1")).toInt(), 1);
  // Ranks past the list choose nobody: no question.
  GetRankingSelectDlg()->SetMode(3);
  GetRankingSelectDlg()->SBoxStart->setValue(9);
  GetRankingSelectDlg()->SBoxEnd->setValue(12);
  const qsizetype asked = dialogs.Log().size();
  dialogs.Push(TDialogAnswer::Form(mrOk));
  page->ApplyCustomerRank(1);
  EXPECT_EQ(dialogs.Log().size(), asked + 1) << "the range dialog only";

  // Clearing: every loaded customer loses the rank, in the list and stored.
  for (int k = 0; k < page->AllItems()->Count(); ++k) page->AllItems()->GetItem(k)->Rank = CustomerRankList->GetItem(0);
  dialogs.Push(TDialogAnswer::Message(mrYes));
  page->ButtonClearCustomerRankClick();
  for (int k = 0; k < page->AllItems()->Count(); ++k) EXPECT_EQ(page->AllItems()->GetItem(k)->Rank, nullptr) << k;
  EXPECT_EQ(f.Value(QStringLiteral("SELECT COUNT(*) FROM Customer WHERE RankID IS NOT NULL")).toInt(), 0);
}

// The direct mail gets the sort figure as a number from column 3 on, as a text below.
TEST_F(CustomerRankingPage, TheMailCampaignsValueKindFollowsTheSortColumn) {
  struct TRestore {
    TCustomerListHooks Saved = CustomerListHooks();
    ~TRestore() { CustomerListHooks() = Saved; }
  } restore;
  page->ButtonRunClick();
  TScriptedDialogs dialogs;
  dialogs.OnUnscripted = [](const QString& q) { ADD_FAILURE() << "unexpected " << q.toStdString(); };
  int kind = 0, count = 0;
  CustomerListHooks().CreateDM = [&](TCustomerList* customers, const QString&, const QString&, int valueKind, TStaff*,
                                     bool) {
    kind = valueKind;
    count = customers->Count();
    return true;
  };
  GetRankingSelectDlg()->SetMode(0);
  const struct {
    int Column, Kind;
  } rows[] = {{2, 2}, {3, 1}};
  for (const auto& r : rows) {
    page->SortByColumn(r.Column);
    page->ShowRanking();
    dialogs.Push(TDialogAnswer::Form(mrOk));
    page->ButtonDMClick();
    EXPECT_EQ(kind, r.Kind) << r.Column;
    EXPECT_EQ(count, 4) << r.Column;
  }
}

}  // namespace
}  // namespace vesmar::test
