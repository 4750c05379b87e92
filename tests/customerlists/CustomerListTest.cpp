// The statements of the customer management page run on a small folder, and the printed
// customer list.
#include "ListsFolder.h"

#include "customerlists/CustomerListForm.h"
#include "customerlists/CustomerListHooks.h"
#include "customers/editor/VesmarRegistCustomerDlg.h"
#include "customers/quicksearch/CustomerIDDlg.h"
#include "ui/controls/VesmarDialogs.h"
#include "customerlists/CustomerListPrint.h"
#include "ui/controls/StringGrid.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include "customerlists/CustomerListQueries.h"

#include "core/settings/VesmarEnvironments.h"

#include <QPrinter>
#include <QRegularExpression>

namespace vesmar::test {
namespace {

// These tests run the statements of the customer management page, drive the page itself and print
// its list. A statement goes through SearchCustomers and comes back as numbers in result order, so
// an expected list fixes the sorting too. The page tests switch tabs and edit through scripted
// dialogs and hooks, then read labels, grids, cached kana lists and the table. Environment,
// ShopList and CustomerListHooks are shared by everything in the process, so several tests keep
// the old value and put it back at the end.
QList<int> ListTestIDs(const QStringList& sql) {
  TCustomerList list;
  GetDModuleCustomer()->SearchCustomers(sql, &list);
  QList<int> ids;
  for (const TCustomer* c : list) ids << c->ID();
  return ids;
}

// Each customer is incomplete in its own way: 2 has no telephone and half a postal code, 3 only a
// second telephone and a katakana reading, 4 no name. One set of rows can therefore separate all
// the kinds of missing data.
class CustomerListSql : public ::testing::Test {
 protected:
  void SetUp() override {
    const QString tel = QStringLiteral("03-1111-2222");
    f.Add({1, 1, "山田", "花子", "やまだ", "はなこ", tel, "", "100", "0001", "東京都", "a@b.jp",
           EncodeDate(1980, 5, 1)});
    // The birthdays of customers 2 and 3 are one day apart, on either side of the limit from which
    // a date counts as entered.
    f.Add({1, 2, "矢口", "一郎", "やぐち", "いちろう", "", "", "100", "", "東京都", "",
           EncodeDate(1900, 1, 31)});
    f.Add({1, 3, "山本", "", "ヤマモト", "", "", "090-1", "", "", "", "", EncodeDate(1900, 2, 1)});
    f.Add({1, 4, "", "", "んどう", "", tel});
    f.Add({1, 5, "安部", "", "あべ", "", tel, "", "100", "0002", "大阪府"});
    f.Add({2, 6, "山口", "", "やまぐち", "", tel});  // another shop
  }
  TListsFolder f;
};

TEST_F(CustomerListSql, KanaAndNumberTabs) {
  // Katakana, "ん" and the other shop are never on a kana tab; the reading orders.
  EXPECT_EQ(ListTestIDs(KanaCustomerListSQL(1, QStringLiteral("や"))), (QList<int>{2, 1}));
  // Called directly, the statement accepts any text, so leaving "ん" out is the work of the sub-tab
  // list and not of the query.
  EXPECT_EQ(ListTestIDs(KanaCustomerListSQL(1, QStringLiteral("ん"))), (QList<int>{4}))
      << "a statement of its own would find it, but no sub-tab asks for it";
  EXPECT_FALSE(KanaRowCharacters(QStringLiteral("わ")).contains(QStringLiteral("ん")));
  EXPECT_EQ(KanaRowCharacters(QStringLiteral("や")), (QStringList{"や", "ゆ", "よ"}));
  int subTabs = 0;
  for (const QString& row : KanaRowTabs()) subTabs += KanaRowCharacters(row).size();
  EXPECT_EQ(subTabs, 44);
  // The quote must be treated as part of the searched text. If it ended the string, the OR would
  // return customers, and the expected result is none.
  EXPECT_EQ(ListTestIDs(KanaCustomerListSQL(1, QStringLiteral("x' OR 1=1 --"))), QList<int>{});
  // The list by number includes the shop customer 0 and leaves out customer 6, who belongs to shop
  // 2.
  EXPECT_EQ(ListTestIDs(IDCustomerListSQL(1)), (QList<int>{0, 1, 2, 3, 4, 5}));
}

// Three readings begin with characters that have a meaning in an SQL pattern, and each must match
// only itself. If % were a wildcard, "%い" would find customer 8 with "_い", and a live _ would let
// "_あ" find customer 7. An unescaped backslash would let the text \% find customer 7 as well.
TEST_F(CustomerListSql, KanaPatternCharactersMatchThemselves) {
  f.Add({1, 7, "百", "", "%あ", ""});
  f.Add({1, 8, "井", "", "_い", ""});
  f.Add({1, 9, "卯", "", "\\う", ""});
  struct Row {
    const char* Kana;
    QList<int> Ids;
  } rows[] = {
      {"%", {7}}, {"_", {8}}, {"\\", {9}}, {"\\う", {9}}, {"%い", {}}, {"_あ", {}}, {"\\%", {}},
  };
  for (const Row& r : rows) EXPECT_EQ(ListTestIDs(KanaCustomerListSQL(1, QString::fromUtf8(r.Kana))), r.Ids) << r.Kana;
}

TEST_F(CustomerListSql, IncompleteKinds) {
  // A customer is listed when at least one of the chosen kinds is missing. For kinds 0 and 5 that
  // gives 4, who has a telephone but no name, and 2, who has a name but no telephone. Customer 3
  // is left out because its second telephone is enough. For kind 3, customer 2 counts as missing
  // because only the first half of the postal code is there.
  struct Row {
    QList<int> kinds;
    QList<int> ids;
    const char* caption;
  } rows[] = {
      {{0, 5}, {0, 2, 4}, "名前 電話番号 が未入力の顧客"},  // 0 and 2: a name without any telephone
      {{2}, {0, 2, 4, 5}, "誕生日 が未入力の顧客"},         // 1900-01-31 is none, 1900-02-01 is one
      {{3}, {0, 2, 3, 4}, "郵便番号 が未入力の顧客"},
      {{6}, {0, 2, 3, 4, 5}, "メールアドレス が未入力の顧客"},
      {{}, {0, 1, 2, 3, 4, 5}, ""},  // no kind: every customer of the shop
  };
  // A reading counts as missing only when both of its parts are (3, 4 and 5 have a family one).
  EXPECT_EQ(ListTestIDs(IncompleteCustomerListSQL(1, {1})), QList<int>());
  for (const Row& r : rows) {
    EXPECT_EQ(ListTestIDs(IncompleteCustomerListSQL(1, r.kinds)), r.ids) << r.caption;
    EXPECT_EQ(IncompleteListCaption(r.kinds), QString::fromUtf8(r.caption));
  }
  // The kinds are joined by OR inside one pair of brackets after the shop condition. Without the
  // brackets the OR would also bring in customers of other shops. COALESCE makes a null column
  // count as empty.
  EXPECT_EQ(IncompleteCustomerListSQL(1, {0, 5}),
            (QStringList{"SELECT C.* FROM \"Customer.db\" C WHERE C.ShopID=1", " AND (",
                         "( COALESCE(C.FamilyName,\"\")=\"\" AND COALESCE(C.FirstName,\"\")=\"\" )", " OR ",
                         "( COALESCE(C.Tel1,\"\")=\"\" AND COALESCE(C.Tel2,\"\")=\"\" )", ")",
                         "ORDER BY C.CustomerID"}));
  // An empty setting gives the default kinds and not an empty choice.
  EXPECT_EQ(ParseCompleteCheckParams(QString()), (QList<int>{0, 1, 4, 5}));
  // The 9 and -1 are out of range, x is no number and the second 2 is a repeat. What remains is
  // sorted, giving 2 and 6.
  EXPECT_EQ(ParseCompleteCheckParams(QStringLiteral("6,2,9,-1,x,2")), (QList<int>{2, 6}));
  EXPECT_EQ(CompleteCheckParamsText({6, 0}), QStringLiteral("0,6"));
}

// ---- the report ----

QString ListPrintText(const QString& pdf, int page) {
  // The -layout option keeps the columns of the page in place, so the cells of one printed line
  // stay together in the text.
  const ProcessResult r = RunProgram(QStringLiteral("pdftotext"),
                                     {QStringLiteral("-layout"), QStringLiteral("-f"), QString::number(page),
                                      QStringLiteral("-l"), QString::number(page), pdf, QStringLiteral("-")});
  return QString::fromUtf8(r.Out);
}

int ListPrintPages(const QString& pdf) {
  const ProcessResult r = RunProgram(QStringLiteral("pdfinfo"), {pdf});
  const QRegularExpressionMatch m =
      QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(QString::fromUtf8(r.Out));
  return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// Prints the list to the given file with or without the value column. The check on the log runs
// for each print, so a report that lost customers fails here before its pages are read.
void ListPrintRun(const QString& pdf, TCustomerList& customers, bool withValue) {
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(pdf);
  TFormCustomerListPrint report(&printer);
  report.Init();
  report.FTitle = QStringLiteral("顧客ランキング");
  report.FSubTitle = QStringLiteral("41人の顧客");
  report.FShowListValue = withValue;
  // The report is given a pointer to the caller's list, which must stay alive until Print is done.
  report.SetCustomers(&customers);
  report.Print();
  EXPECT_TRUE(report.PrintLog().contains(QStringLiteral("顧客数：%1").arg(customers.Count())));
}

// An empty list still prints one page; the report log is saved in the log folder and says
// so, and without a log folder nothing is saved.
TEST(CustomerListPrint, EmptyListOnOnePageAndTheSavedLog) {
  TListsFolder f;
  TempFolder tmp;
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  TFormCustomerListPrint report(&printer);
  report.Init();
  TCustomerList none;
  report.SetCustomers(&none);
  // Only the page count is asked for, so the printer needs no file name. Zero customers still make
  // one page.
  EXPECT_EQ(report.CountPages(), 1);
  // The log folder belongs to the shared environment, so its old value is kept here and set again
  // on the last line.
  const QString logDir = Environment->LogDir;
  Environment->LogDir = tmp.Path();
  EXPECT_TRUE(SaveCustomerReportLog({QStringLiteral("end")}, QStringLiteral("list.log")));
  QFile file(tmp.File(QStringLiteral("list.log")));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  // The line is given without an ending, and the saved file has to close it with CR LF.
  EXPECT_EQ(file.readAll(), QByteArray("end\r\n"));
  Environment->LogDir.clear();
  EXPECT_FALSE(SaveCustomerReportLog({QStringLiteral("end")}, QStringLiteral("other.log")));
  Environment->LogDir = logDir;
}

TEST(CustomerListPrint, FortyOneCustomersOnTwoNumberedPagesMasked) {
  ASSERT_TRUE(HasProgram(QStringLiteral("pdftotext")));
  TListsFolder f;
  TempFolder tmp;
  TCustomerList customers;
  for (int i = 1; i <= 41; ++i) {
    TCustomer* c = TCustomer::New().release();
    // The customer is added first and filled afterwards through the same pointer, which works
    // because the list keeps that very object.
    customers.AddItem(c, false);
    c->SetID(i);
    c->FamilyName = QStringLiteral("顧客%1").arg(i);
    c->Address()->Tel1 = QStringLiteral("03-0000-%1").arg(i, 4, 10, QLatin1Char('0'));
    c->Address()->SetAddress1(QStringLiteral("東京都港区"));
    c->ListValue = QStringLiteral("値%1").arg(i);
  }
  // Hiding is switched on and the unlock is off, so the address is masked. The telephone has its
  // own setting, which is why it still shows in this first print.
  Environment->Security.HideCustomerAccess = true;
  Environment->Security.CustomerAccessUnlocked = false;
  const QString pdf = tmp.File(QStringLiteral("list.pdf"));
  ListPrintRun(pdf, customers, true);
  ASSERT_EQ(ListPrintPages(pdf), 2);
  const QString page1 = ListPrintText(pdf, 1), page2 = ListPrintText(pdf, 2);
  EXPECT_TRUE(page1.contains(QRegularExpression(QStringLiteral("-\\s*1\\s*-"))));
  EXPECT_TRUE(page2.contains(QRegularExpression(QStringLiteral("-\\s*2\\s*-"))));
  EXPECT_TRUE(page1.contains(QStringLiteral("顧客40"))) << "40 lines a page";
  EXPECT_FALSE(page1.contains(QStringLiteral("顧客41")));
  EXPECT_TRUE(page2.contains(QStringLiteral("顧客41")));
  EXPECT_TRUE(page1.contains(QStringLiteral("備考"))) << "the value column's heading without a caption";
  EXPECT_TRUE(page2.contains(QStringLiteral("値41")));
  EXPECT_FALSE(page1.contains(QStringLiteral("東京都"))) << "the address is hidden";
  EXPECT_TRUE(page1.contains(QStringLiteral("03-0000-0001"))) << "the telephone only where the setting asks";
  // Printing leaves Tag at 1 on each customer of the list, including the one on the second page.
  for (const TCustomer* c : customers) EXPECT_EQ(c->Tag, 1);

  Environment->Security.HideCustomerTel = true;
  TCustomerList one;
  // This customer already belongs to the first list, so true is passed here where newly made
  // customers are added with false.
  one.AddItem(customers.GetItem(0), true);
  const QString small = tmp.File(QStringLiteral("one.pdf"));
  ListPrintRun(small, one, false);
  ASSERT_EQ(ListPrintPages(small), 1);
  const QString only = ListPrintText(small, 1);
  EXPECT_FALSE(only.contains(QRegularExpression(QStringLiteral("-\\s*1\\s*-"))));
  // The telephone is gone because HideCustomerTel was switched on just before, and the value below
  // is gone because this print runs without the value column.
  EXPECT_FALSE(only.contains(QStringLiteral("03-0000-0001")));
  EXPECT_FALSE(only.contains(QStringLiteral("値1")));
}

}  // namespace
}  // namespace vesmar::test

namespace vesmar::test {
namespace {

TEST_F(CustomerListSql, PageTabsCacheAndColumns) {
  // With no saved choice of columns only the first three are shown. A hidden column has the width
  // -1.
  Environment->CustomerList.DisplayFields = QString();
  TFormCustomerList page;
  page.Init();
  EXPECT_EQ(page.LabelStatusKana->text(), QStringLiteral("「あ」で始まる顧客 : 1 人"));
  for (int c = 3; c < TFormCustomerList::ColCount; ++c) EXPECT_EQ(page.GridKana->ColWidths(c), -1) << c;
  EXPECT_EQ(page.GridKana->ColWidths(1), 100);
  // The tab is counted from the end, や being the third from last, and choosing it also loads the
  // list of its first character.
  page.TabsKana->setCurrentIndex(page.TabsKana->count() - 3);  // や
  EXPECT_EQ(page.LabelStatusKana->text(), QStringLiteral("「や」で始まる顧客 : 2 人"));
  // Row 1 is customer 2, because やぐち sorts before やまだ.
  EXPECT_EQ(page.GridKana->Cells(0, 1), QStringLiteral("2"));
  page.TabsKana2Change();  // the same sub-tab again: a second list for it
  // The three are the list for あ loaded by Init, the one for や and the second one for や.
  EXPECT_EQ(page.KanaListCount(), 3);
  // A new customer goes into the first list of its character only.
  auto c = TCustomer::New();
  c->SetID(20);
  c->KanaFamilyName = QStringLiteral("やの");
  ASSERT_TRUE(page.AddToKanaList(c.get()));
  EXPECT_EQ(page.KanaList(QStringLiteral("や"))->Count(), 3);
  // The grid now shows the second list for や, which still has its two customers, while KanaList
  // returned the first one with three.
  EXPECT_EQ(page.CurrentList()->Count(), 2);
  c->KanaFamilyName = QStringLiteral("ヤノ");
  // A katakana reading matches no loaded list, just as such customers are not found by the kana
  // statements.
  EXPECT_FALSE(page.AddToKanaList(c.get()));
  // The incomplete tab with kinds 0 and 5.
  page.SetCompleteParams({0, 5});
  page.PageCustomer->setCurrentWidget(page.SheetNotComplete);
  EXPECT_EQ(page.LabelCheckInfo->text(), QStringLiteral("名前 電話番号 が未入力の顧客 : 3 人"));
  // The chosen kinds are also written to the shared settings as text, in the form
  // ParseCompleteCheckParams reads.
  EXPECT_EQ(Environment->CustomerList.CompleteCheckParams, QStringLiteral("0,5"));
  page.PageCustomer->setCurrentWidget(page.SheetID);
  EXPECT_EQ(page.LabelStatusID->text(), QStringLiteral("ID番号順顧客一覧 : 6 人"));
}

// The column box (the first three columns always shown), an office PC's shop choice, the
// current row and the incomplete tab's kinds changed while it is shown.
TEST_F(CustomerListSql, ColumnBoxShopChoiceAndTheFirstRow) {
  EXPECT_EQ(TFormCustomerList::ColumnTitle(0), QStringLiteral("ID"));
  EXPECT_EQ(TFormCustomerList::ColumnTitle(TFormCustomerList::ColCount - 1), QStringLiteral("ランク"));
  EXPECT_TRUE(TFormCustomerList::ColumnTitle(-1).isEmpty());
  Environment->CustomerList.DisplayFields = QStringLiteral("3,5");
  const TIntSet kinds = Environment->ApplicationKinds;
  // The office kind is what lets the page offer more than its own shop, and the saved kinds are
  // put back at the end.
  Environment->ApplicationKinds.Include(akAdmin);
  TFormCustomerList page;
  page.Init();
  // Items 0 to 2 are locked because those columns cannot be hidden, and item 3 is the first that
  // can be switched.
  for (int c = 0; c < 4; ++c)
    EXPECT_EQ(bool(page.CLBoxField->item(c)->flags() & Qt::ItemIsEnabled), c == 3) << c;
  EXPECT_GT(page.GridKana->ColWidths(2), 0);
  EXPECT_GT(page.GridKana->ColWidths(3), 0);
  EXPECT_EQ(page.GridKana->ColWidths(4), -1);
  page.CLBoxField->item(3)->setCheckState(Qt::Unchecked);
  page.CLBoxField->item(4)->setCheckState(Qt::Checked);
  // The saved text was "3,5". Taking out 3 and adding 4 stores "0,1,2,4,5", so the three fixed
  // columns are written along with the chosen ones.
  EXPECT_EQ(Environment->CustomerList.DisplayFields, QStringLiteral("0,1,2,4,5"));
  EXPECT_EQ(page.GridKana->ColWidths(3), -1);
  EXPECT_GT(page.GridKana->ColWidths(4), 0);
  EXPECT_GT(page.GridKana->ColWidths(5), 0);

  // The first customer row is the current customer.
  page.TabsKana->setCurrentIndex(page.TabsKana->count() - 3);  // や
  EXPECT_EQ(page.LabelStatusKana->text(), QStringLiteral("「や」で始まる顧客 : 2 人"));
  // Row 0 holds the titles, so row 1 is the first customer. An offset error in the lookup would
  // show as a null or a different number.
  page.GridKana->SetRow(1);
  ASSERT_TRUE(page.CurrentCustomer());
  EXPECT_EQ(page.CurrentCustomer()->ID(), page.GridKana->Cells(0, 1).toInt());

  // Another shop chosen on the office PC lists that shop's customers at once.
  ASSERT_EQ(page.ComboShop->count(), 2);
  page.ComboShop->setCurrentIndex(1);
  // The one customer is number 6, the only や reading in shop 2.
  EXPECT_EQ(page.LabelStatusKana->text(), QStringLiteral("「や」で始まる顧客 : 1 人"));
  page.ComboShop->setCurrentIndex(0);
  EXPECT_EQ(page.LabelStatusKana->text(), QStringLiteral("「や」で始まる顧客 : 2 人"));

  // New kinds while the incomplete tab is shown take effect at once.
  page.SetCompleteParams({0, 5});
  page.PageCustomer->setCurrentWidget(page.SheetNotComplete);
  EXPECT_TRUE(page.LabelCheckInfo->text().startsWith(QStringLiteral("名前 電話番号 が未入力の顧客"))) << page.LabelCheckInfo->text().toStdString();
  // The tab is not changed here, so the new caption shows that setting the kinds reloads the
  // visible list.
  page.SetCompleteParams({5});
  EXPECT_TRUE(page.LabelCheckInfo->text().startsWith(QStringLiteral("電話番号 が未入力の顧客"))) << page.LabelCheckInfo->text().toStdString();
  Environment->ApplicationKinds = kinds;
}

// Customer 1 found by its number and edited is saved without an error (a save returns the
// customer's number).
TEST_F(CustomerListSql, CustomerOneByNumberIsSaved) {
  TFormCustomerList page;
  page.Init();
  TScriptedDialogs dialogs;
  // A dialog the script does not expect becomes a test failure together with its text.
  dialogs.OnUnscripted = [](const QString& text) { ADD_FAILURE() << text.toStdString(); };
  // The answer is pushed before the button is clicked, because the click opens the dialog and runs
  // this function on it. The cast relies on the number dialog being the one that opens.
  dialogs.Push(TDialogAnswer::FormDriven([](QDialog& form) {
    auto& d = static_cast<TCustomerIDDlg&>(form);
    d.EBoxCustomerID->setEditText(QStringLiteral("1"));
    d.ButtonOKClick();
    return d.ModalResult();
  }));
  // This is a copy, while CustomerListHooks() gives access to the shared hooks, so assigning the
  // copy back afterwards removes the replacement editor.
  const TCustomerListHooks hooks = CustomerListHooks();
  // The hook takes the place of the editor: it changes the name and returns true, as an accepted
  // edit would.
  CustomerListHooks().EditCustomer = [](TCustomer* c) {
    c->FamilyName = QStringLiteral("山中");
    return true;
  };
  page.ButtonSearchIDClick();
  CustomerListHooks() = hooks;
  EXPECT_EQ(dialogs.Pending(), 0);
  for (const TDialogQuestion& q : dialogs.Log()) EXPECT_NE(q.Kind, TDialogKind::Message) << q.Text.toStdString();
  // The name is read from the table and not from the page, so the check proves that the edit was
  // really saved.
  EXPECT_EQ(f.Value(QStringLiteral("SELECT FamilyName FROM Customer WHERE CustomerID = 1")).toString(),
            QStringLiteral("山中"));
}

// Shops not in use stay out of the choice: the one shop left is the page's shop, and with
// none left the PC's own shop is.
TEST_F(CustomerListSql, ShopsNotInUse) {
  TShop* own = ShopList->FindByID(1);
  TShop* other = ShopList->FindByID(2);
  ASSERT_EQ(CurrentShop, own);
  // Both shops are shared objects, so their states are kept here and restored after the loop.
  const bool ownWas = own->GetEnabled(), otherWas = other->GetEnabled();
  const struct Row {
    bool otherActive;
    // With only shop 2 in use the page lists its single や customer. With neither in use the choice
    // is empty and the page falls back to shop 1, which has two.
    int choices, ya;
  } rows[] = {{true, 1, 1}, {false, 0, 2}};
  for (const Row& r : rows) {
    own->SetEnabled(false);
    other->SetEnabled(r.otherActive);
    // The page is made anew in each round after the states are set, because Init fills the choice
    // of shops.
    TFormCustomerList page;
    page.Init();
    EXPECT_EQ(page.ComboShop->count(), r.choices);
    page.TabsKana->setCurrentIndex(page.TabsKana->count() - 3);  // や
    EXPECT_EQ(page.LabelStatusKana->text(), QStringLiteral("「や」で始まる顧客 : %1 人").arg(r.ya)) << r.choices;
  }
  own->SetEnabled(ownWas);
  other->SetEnabled(otherWas);
}

// A new customer given number 1 is saved and joins its kana list without an error.
TEST_F(CustomerListSql, NewCustomerNumberOneIsAdded) {
  // The seeded customer 1 is removed to free its number, which also leaves 矢口 as the only customer
  // on the や list.
  f.Exec(QStringLiteral("DELETE FROM Customer WHERE CustomerID = 1"));
  TFormCustomerList page;
  page.Init();
  // The や list has to be loaded before the new customer is added, since a new customer joins only
  // a list that is already there.
  page.TabsKana->setCurrentIndex(page.TabsKana->count() - 3);  // や
  TScriptedDialogs dialogs;
  dialogs.OnUnscripted = [](const QString& text) { ADD_FAILURE() << text.toStdString(); };
  dialogs.Push(TDialogAnswer::FormDriven([](QDialog& form) {
    auto& d = static_cast<TRegistCustomerDlg&>(form);
    d.EBoxCustomerID->setText(QStringLiteral("1"));
    d.EBoxKanaFamilyName->setText(QStringLiteral("やの"));
    d.EBoxFamilyName->setText(QStringLiteral("矢野"));
    d.RadioMale->setChecked(true);
    d.ButtonOK->Click();
    // If the dialog refuses the input its result is still mrNone. Returning mrCancel then ends the
    // dialog, and the checks below report the failure.
    return d.ModalResult() == mrNone ? int(mrCancel) : d.ModalResult();
  }));
  const TCustomerListHooks hooks = CustomerListHooks();
  // The editor that follows the registration is answered with true and changes nothing, so the
  // saved name is the one typed in the dialog.
  CustomerListHooks().EditCustomer = [](TCustomer*) { return true; };
  page.ButtonAddCustomerClick();
  CustomerListHooks() = hooks;
  EXPECT_EQ(dialogs.Pending(), 0);
  for (const TDialogQuestion& q : dialogs.Log()) EXPECT_NE(q.Kind, TDialogKind::Message) << q.Text.toStdString();
  EXPECT_EQ(f.Value(QStringLiteral("SELECT FamilyName FROM Customer WHERE CustomerID = 1")).toString(),
            QStringLiteral("矢野"));
  EXPECT_EQ(page.KanaList(QStringLiteral("や"))->Count(), 2) << "矢口 and 矢野";
}

}  // namespace
}  // namespace vesmar::test
