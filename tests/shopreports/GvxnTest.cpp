// The GVXN customer list over a real data folder: the customers of a shop and visit type in
// the period, their cells (birthday without a year, the visits at any date, the last visit and
// its staff member), the empty list, no visit type, hidden details, the export behind the
// function password, and editing with a save that fails.
#include "shopreports/gvxn/VesmarCustomerListForGVXNFm.h"

#include "core/model/CustomerExInfoClasses.h"
#include "platform/rtl/Cp932.h"
#include "shopreports/ChainSheetFixture.h"
#include "ui/controls/StringGrid.h"
#include "ui/controls/XvSecureUtils.h"
#include "customers/editor/VesmarCustomerEditorFm.h"

#include <QFileInfo>

#include <QBoxLayout>
#include <QComboBox>
#include <QFontMetrics>
#include <QImage>
#include <QTest>
#include <QLabel>

namespace vesmar::test {
namespace gvxn {

TDateTime Day(int month, int day) { return EncodeDate(2024, month, day); }

class GvxnList : public ChainSheetFixture {
 protected:
  void SetUp() override {
    ChainSheetFixture::SetUp();
    // The customer module reads and writes the customer's side tables too.
    TDModuleNew creator(Environment->DatabaseDir, [](const QString&) {}, {7, 1});
    ASSERT_TRUE(creator.CreateBaseTables());
    for (const char* t : {"Customer_Backup.db", "Customer_Relation.db", "Customer_Tech.db", "Customer_Next.db",
                          "Customer_DeadAddress.db", "Customer_Category.db", "Customer_Prepaid.db",
                          "Customer_Photo.db", "Cust_Pt.db", "Cate_Count.db", "Cate_Sales.db"})
      creator.CreateTableIfMissing(QString::fromLatin1(t));  // some come with the base tables
    AddStaff(1, 1, QStringLiteral("担当"), QStringLiteral("一"));
    AddStaff(2, 1, QStringLiteral("担当"), QStringLiteral("二"));
    Exec(QStringLiteral("INSERT INTO Customer (ShopID, CustomerID, FamilyName, FirstName, Sexuality, Birthday, PostNo1, "
                        "PostNo2, Address1) VALUES (1, 10, '山田', '花子', 1, ?, '100', '0001', '東京都千代田区'), "
                        "(1, 11, '佐藤', '一郎', 0, ?, NULL, NULL, NULL), (1, 12, '鈴木', '三郎', 0, 16, NULL, NULL, NULL), "
                        "(2, 20, '田中', '四郎', 0, 16, NULL, NULL, NULL)"),
         {EncodeDate(1800, 4, 5), EncodeDate(1990, 6, 15)});
    int slip = 1;
    const auto visit = [&](int shop, TDateTime date, int customer, int staff, int visitType = 1, bool claim = false,
                           int customerShop = 0) {
      TSlip s;
      s.Shop = shop, s.Slip = slip++, s.Date = date, s.Customer = customer, s.Staff = staff, s.VisitType = visitType;
      s.Claim = claim, s.Tech = 1000;
      AddSlip(s);
      if (customerShop)
        Exec(QStringLiteral("UPDATE Slip_V SET CustomerShopID = ? WHERE ShopID = ? AND SlipID = ?"),
             {customerShop, shop, s.Slip});
    };
    // 10: before, twice in March (two slips on the 20th, staff 1 and 2), after.
    visit(1, Day(2, 10), 10, 1);
    visit(1, Day(3, 5), 10, 1);
    visit(1, Day(3, 20), 10, 1);
    visit(1, Day(3, 20), 10, 2);
    visit(1, Day(4, 5), 10, 1);
    visit(1, Day(3, 5), 10, 2, 2);  // another visit type
    // 11: once in March at shop 2 (a visit of another shop counts too).
    visit(2, Day(3, 8), 11, 1, 1, false, 1);
    // 12: a claim only; 20: of shop 2.
    visit(1, Day(3, 9), 12, 1, 1, true);
    visit(1, Day(3, 9), 20, 1, 1, false, 2);
    for (int id = 1; id <= 2; ++id) VisitTypeList->Add(TVisitType::NewWithID(id, QStringLiteral("来店%1").arg(id)));
  }
  TFormCustomerListForGVXN* Open() {
    TFormCustomerListForGVXN* page = Keep(GetFormCustomerListForGVXN());
    page->SetTerm(Day(3, 1), Day(3, 31));
    return page;
  }
  static int RowOf(const TStringGrid* grid, const QString& name) {
    for (int r = 1; r < grid->RowCount(); ++r)
      if (grid->Cells(0, r) == name) return r;
    return -1;
  }
};

TEST_F(GvxnList, TheCustomersOfTheShopAndVisitType) {
  TFormCustomerListForGVXN* page = Open();
  EXPECT_EQ(page->ComboShop->findText(QStringLiteral("全店合計")), -1) << "a shop is always chosen";
  EXPECT_EQ(page->Shop, ShopList->FindByID(1));
  TStringGrid* grid = page->GridCustomerList;
  EXPECT_EQ(grid->Rows(0), (QStringList{"顧客名", "会員No", "性別", "年齢", "職業", "〒", "住所", "生年月日", "来店動機",
                                        "前回来店日", "来店回数", "担当者"}));
  EXPECT_EQ(grid->RowCount(), 3);
  EXPECT_EQ(grid->FixedCols(), 2);
  EXPECT_EQ(grid->FixedRows(), 1);
  EXPECT_EQ(page->LabelCount->text(), QStringLiteral("2人の顧客"));
  const int hanako = RowOf(grid, QStringLiteral("山田 花子"));
  ASSERT_GT(hanako, 0);
  // No year: month and day; visits at any date; the last visit of the period and its highest staff.
  EXPECT_EQ(grid->Rows(hanako), (QStringList{"山田 花子", "10", "女", "", "", "100-0001", "東京都千代田区 ", "04/05", "",
                                             "2024/03/20", "5", "担当 二"}));
  const int ichiro = RowOf(grid, QStringLiteral("佐藤 一郎"));
  ASSERT_GT(ichiro, 0);
  EXPECT_EQ(grid->Rows(ichiro), (QStringList{"佐藤 一郎", "11", "男", "33", "", "", " ", "1990/06/15", "", "2024/03/08",
                                             "1", "担当 一"}));
  EXPECT_EQ(static_cast<TCustomerRankingItem*>(grid->Objects(0, ichiro))->ID(), 11);
  // Visit type 2: 10 alone; an empty period: one empty row.
  page->ComboVisitType->setCurrentIndex(1);
  Q_EMIT page->ComboVisitType->activated(1);
  EXPECT_EQ(page->LabelCount->text(), QStringLiteral("1人の顧客"));
  page->SetTerm(Day(1, 1), Day(1, 31));
  EXPECT_EQ(page->LabelCount->text(), QStringLiteral("0人の顧客"));
  EXPECT_EQ(grid->RowCount(), 2);
  EXPECT_EQ(grid->Rows(1).join(QString()), QString());
}

TEST_F(GvxnList, TheBirthdayRule) {
  struct TCase {
    TDateTime Birthday;
    const char* Text;
  };
  const TCase cases[] = {{EncodeDate(1800, 4, 5), "04/05"}, {EncodeDate(1990, 6, 15), "1990/06/15"},
                         {16, ""},  {0, ""},  {51, "1900/02/19"},  {50, ""},  {EncodeDate(1801, 4, 5), ""}};
  for (const TCase& c : cases)
    EXPECT_EQ(TFormCustomerListForGVXN::BirthdayText(c.Birthday), QString::fromUtf8(c.Text)) << c.Birthday;
}

// The visit type's label and selector stand on the option panel after the shop selector,
// the label just before its selector.
TEST_F(GvxnList, TheVisitTypeSelectorIsLabelled) {
  TFormCustomerListForGVXN* page = Open();
  EXPECT_EQ(page->LabelVisitType->text(), QStringLiteral("来店種別"));
  auto* option = qobject_cast<QBoxLayout*>(page->PanelAnalyzeOption->layout());
  ASSERT_TRUE(option);
  const int office = option->indexOf(page->PanelOffice);
  const int label = option->indexOf(page->LabelVisitType);
  EXPECT_GT(label, office);
  EXPECT_EQ(option->indexOf(page->ComboVisitType), label + 1);
  EXPECT_FALSE(page->ButtonSpare->isEnabled()) << "a spacer";
}

TEST_F(GvxnList, WithoutVisitTypesNothingIsLoaded) {
  VisitTypeList->Clear();
  TFormCustomerListForGVXN* page = Open();
  EXPECT_EQ(page->ComboVisitType->count(), 0);
  EXPECT_EQ(page->LabelCount->text(), QString());
  EXPECT_EQ(page->CustomerList->Count(), 0);
}

// Hidden details stay hidden in the grid and in the file; the file needs the function password.
TEST_F(GvxnList, TheExportAsksForThePasswordAndWritesWhatTheGridShows) {
  Environment->Security.HideCustomerAccess = true;
  Environment->Security.CustomerAccessUnlocked = false;
  Environment->AccessControl.Enabled = true;
  Environment->AccessControl.LockCustomerPrinting = true;
  Environment->AccessControl.HashedPassword = HashPasswordText(QStringLiteral("secret"));
  TFormCustomerListForGVXN* page = Open();
  TStringGrid* grid = page->GridCustomerList;
  const int hanako = RowOf(grid, QStringLiteral("山田 花子"));
  EXPECT_EQ(grid->Cells(5, hanako), QStringLiteral("***"));
  EXPECT_EQ(grid->Cells(6, hanako), QStringLiteral("**********"));
  const QString csv = Folder.Path() + QStringLiteral("/gvxn.csv");
  Dialogs.Push(TDialogAnswer::InputCancel());
  page->ButtonExport->Click();
  EXPECT_FALSE(QFileInfo::exists(csv));
  EXPECT_EQ(Dialogs.Pending(), 0);
  Dialogs.Push(TDialogAnswer::Input(QStringLiteral("secret")));
  Dialogs.Push(TDialogAnswer::Choice(TDialogKind::SaveFile, csv));
  page->ButtonExport->Click();
  EXPECT_EQ(Dialogs.Last().Kind, TDialogKind::SaveFile);
  const QString text = FromCp932(ReadBytes(csv));
  EXPECT_TRUE(text.contains(QStringLiteral("***"))) << text.toStdString();
  EXPECT_FALSE(text.contains(QStringLiteral("千代田"))) << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("04/05")));
}

TEST_F(GvxnList, EditingSavesTheCustomerOrSaysThatTheSaveFailed) {
  // Member number 1: a save gives the number, and 1 is a save too.
  Exec(QStringLiteral("INSERT INTO Customer (ShopID, CustomerID, FamilyName, FirstName, Sexuality) "
                      "VALUES (1, 1, '伊藤', '一', 1)"));
  TSlip first;
  first.Slip = 90, first.Date = Day(3, 25), first.Customer = 1, first.Staff = 1, first.Tech = 1000;
  AddSlip(first);
  TFormCustomerListForGVXN* page = Open();
  TStringGrid* grid = page->GridCustomerList;
  const int one = RowOf(grid, QStringLiteral("伊藤 一"));
  ASSERT_GT(one, 0);
  grid->SetRow(one);
  Dialogs.Push(TDialogAnswer::FormDriven([](QDialog& form) {
    if (auto* editor = qobject_cast<TCustomerEditor*>(&form)) editor->Working()->FirstName = QStringLiteral("壱");
    return int(mrOk);
  }));
  page->ButtonEditCustomerClick();
  EXPECT_EQ(grid->Cells(0, one), QStringLiteral("伊藤 壱"));
  const int ichiro = RowOf(grid, QStringLiteral("佐藤 一郎"));
  grid->SetRow(ichiro);
  Dialogs.Push(TDialogAnswer::FormDriven([](QDialog& form) {
    auto* editor = qobject_cast<TCustomerEditor*>(&form);
    if (editor) editor->Working()->FamilyName = QStringLiteral("佐々木");
    return int(mrOk);
  }));
  page->ButtonEditCustomerClick();
  EXPECT_EQ(grid->Cells(0, ichiro), QStringLiteral("佐々木 一郎"));
  EXPECT_EQ(Db().SelectValue(QStringLiteral("SELECT FamilyName FROM Customer WHERE CustomerID = 11")).toString(),
            QStringLiteral("佐々木"));
  // A save the data folder refuses: the message, the row as it was.
  Exec(QStringLiteral("CREATE TRIGGER refuse_customer BEFORE UPDATE ON Customer BEGIN SELECT RAISE(ABORT, 'refused'); END"));
  Exec(QStringLiteral("CREATE TRIGGER refuse_new_customer BEFORE INSERT ON Customer BEGIN SELECT RAISE(ABORT, 'refused'); END"));
  Dialogs.Push(TDialogAnswer::FormDriven([](QDialog& form) {
    if (auto* editor = qobject_cast<TCustomerEditor*>(&form)) editor->Working()->FamilyName = QStringLiteral("高橋");
    return int(mrOk);
  }));
  Dialogs.Push(TDialogAnswer::Message(mrOk));
  page->ButtonEditCustomerClick();
  EXPECT_EQ(Dialogs.Last().Text, QStringLiteral("保存に失敗しました"));
  EXPECT_EQ(grid->Cells(0, ichiro), QStringLiteral("佐々木 一郎"));
}

// The painted grid: the heading row, the name and number columns in their colours, the
// current row over them; the number, the age and the visit count on the right, the rest on
// the left.
TEST_F(GvxnList, TheGridsColoursAndAlignments) {
  TFormCustomerListForGVXN* page = Open();
  page->resize(2100, 400);
  page->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(page));
  TStringGrid* grid = page->GridCustomerList;
  for (int c = 0; c < grid->ColCount(); ++c) grid->SetColWidths(c, 160);  // room on both sides of every text
  const int current = RowOf(grid, QStringLiteral("山田 花子")), other = RowOf(grid, QStringLiteral("佐藤 一郎"));
  ASSERT_GT(current, 0);
  ASSERT_GT(other, 0);
  grid->SetRow(current);
  QCoreApplication::processEvents();
  QImage image(grid->viewport()->size(), QImage::Format_RGB32);
  image.fill(Qt::black);
  grid->viewport()->render(&image);
  struct TCase {
    int Col, Row;
    TColor Background;
    int Alignment;  // 0 left, 1 centred, 2 right
  };
  const TCase cases[] = {
      {0, 0, 0xFF9A9A, 1},      {10, 0, 0xFF9A9A, 1},     {0, other, 0xA5BC7E, 0},  {1, other, 0xBCFCDE, 2},
      {2, other, clWhite, 0},   {3, other, clWhite, 2},   {7, other, clWhite, 0},   {10, other, clWhite, 2},
      {11, other, clWhite, 0},  {0, current, 0x3EBBFF, 0}, {1, current, 0x3EBBFF, 2}, {10, current, 0x3EBBFF, 2},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "cell " << c.Col << "," << c.Row);
    const QRect cell = grid->CellRect(c.Col, c.Row);
    const QRgb corner = image.pixel(cell.left() + 1, cell.top() + 1);
    EXPECT_EQ(static_cast<TColor>(qRed(corner) | (qGreen(corner) << 8) | (qBlue(corner) << 16)), c.Background);
    int first = -1, last = -1;
    for (int x = cell.left(); x <= cell.right(); ++x)
      for (int y = cell.top(); y <= cell.bottom(); ++y)
        if (qGray(image.pixel(x, y)) < 96) {
          if (first < 0) first = x;
          last = x;
          break;
        }
    ASSERT_GE(first, 0) << "the text is drawn";
    const int mid = cell.left() + cell.width() / 2;
    const bool placed = c.Alignment == 0   ? last < mid && first - cell.left() >= 2
                        : c.Alignment == 1 ? first < mid && last > mid
                                           : first > mid && cell.right() - last >= 2;
    EXPECT_TRUE(placed) << "text from " << first - cell.left() << " to " << last - cell.left() << " of "
                        << cell.width();
  }
}

// A column is as wide as its widest text with two blanks, within the bounds that are 1 or more.
TEST_F(GvxnList, ColumnWidthsFitTheTextWithinTheBounds) {
  TStringGrid grid;
  grid.SetColCount(2);
  grid.SetRowCount(2);
  grid.SetCells(0, 0, QStringLiteral("x"));
  grid.SetCells(0, 1, QString(40, u'長'));
  grid.SetCells(1, 1, QStringLiteral("ab"));
  const QFontMetrics metrics(grid.font());
  const int longText = metrics.horizontalAdvance(QString(40, u'長') + QStringLiteral("  "));
  const int shortText = metrics.horizontalAdvance(QStringLiteral("ab  "));
  ASSERT_GT(longText, 200);
  struct TCase {
    int Lower, Upper, Long, Short;
  };
  const TCase cases[] = {{0, 0, longText, shortText}, {0, 200, 200, shortText}, {100, 0, longText, 100},
                         {100, 200, 200, 100}, {-5, -5, longText, shortText}, {1, 1, 1, 1}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "bounds " << c.Lower << ", " << c.Upper);
    TFormCustomerListForGVXN::FitColumnWidths(&grid, c.Lower, c.Upper);
    EXPECT_EQ(grid.ColWidths(0), c.Long);
    EXPECT_EQ(grid.ColWidths(1), c.Short);
  }
}

}  // namespace gvxn
}  // namespace vesmar::test
