// The search-condition dialog, the result page and the stored-result screens, driven
// offscreen on a real data folder.
#include "../search/SearchFolder.h"

#include "core/model/CustomerMasters.h"
#include "core/settings/VesmarEnvironments.h"
#include "customers/search/VesmarSearch.h"
#include "customers/searchpages/FormCustomerSearchResult.h"
#include "customers/searchpages/SearchCustomerDlg.h"
#include "customers/searchpages/SearchResultUtility.h"
#include "platform/rtl/StringList.h"
#include "ui/controls/StringGrid.h"
#include "ui/controls/VesmarDialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFontMetrics>
#include <QGroupBox>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>

#include <functional>

namespace vesmar::test {
namespace {

// Answers the next search dialog: drive sets controls, then OK (or Cancel).
void SpDriveSearch(TScriptedDialogs& dialogs, std::function<void(TSearchCustomerDlg&)> drive, bool ok = true) {
  // The callback runs later, inside Execute or NewSearch, so drive is captured by copy. The cast
  // is unchecked: the next dialog to open must be the search dialog.
  dialogs.Push(TDialogAnswer::FormDriven([drive, ok](QDialog& form) {
    drive(static_cast<TSearchCustomerDlg&>(form));
    return ok ? int(mrOk) : int(mrCancel);
  }));
}

// The IDs come out in list order, so comparing them checks the sorting as well as the membership.
QList<int> SpIDs(const TCustomerList* list) {
  QList<int> ids;
  for (const TCustomer* c : *list) ids << c->ID();
  return ids;
}

class SearchPagesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Type 3 is the one the CheckFixed box stands for; the dialog test expects it in the list of
    // type IDs.
    f.AddCustomerType(3, QStringLiteral("固定"));
    dialogs.OnUnscripted = [](const QString& what) { ADD_FAILURE() << what.toStdString(); };
  }
  void TearDown() override {
    // Deleting the shared windows here gives the next test fresh ones, and does so while the data
    // folder f still exists.
    delete GetFormCustomerSearchResult();
    delete GetFormSearchResultUtility();
    delete SearchCustomerDlg();
  }
  TSearchFolder f;
  TScriptedDialogs dialogs;
};

// The controls write at once to the dialog's WorkOption, and the caller's option is filled when OK
// closes it. The checks inside the callback therefore read WorkOption and those after Execute read
// option.
TEST_F(SearchPagesTest, DialogControlsWriteTheOptionAndOkWritesTheTrace) {
  auto option = TCustomerSearchOption::New();
  // No shop stands for all shops, which the combo box shows as its own entry.
  option->Shop = nullptr;
  // Starting from an empty list means the IDs 1,3 seen below can come only from the two clicks.
  option->CustomerTypes.Clear();
  option->EnabledDate = true;
  // Counting visits within the period makes sense only while the period is on. The test starts
  // with both set and later switches the period off.
  option->VisitCountInfo.InTerm = true;
  SpDriveSearch(dialogs, [](TSearchCustomerDlg& d) {
    EXPECT_EQ(d.ComboShop->currentText(), QStringLiteral("全店舗"));
    d.CheckNew->click();
    d.CheckFixed->click();
    EXPECT_EQ(d.WorkOption()->CustomerTypes.GetIDCommaText(), QStringLiteral("1,3"));
    // Clicking CheckNew again takes type 1 out and leaves 3, the value expected after OK.
    d.CheckNew->click();  // unchecked again
    // The claim search greys out the type boxes but does not clear them: type 3 is still in the
    // option at the end.
    d.CheckClaim->click();
    EXPECT_TRUE(d.WorkOption()->IsClaim);
    EXPECT_FALSE(d.CheckNew->isEnabled());
    EXPECT_FALSE(d.CheckFixed->isEnabled());
    // The visit period off: the in-term count becomes the total count.
    d.GroupVisitCount->setChecked(true);
    // setChecked does not emit clicked, so the test emits it to run the code that follows a user's
    // click.
    d.GroupVisitCount->clicked(true);
    d.GroupVisitDate->setChecked(false);
    d.GroupVisitDate->clicked(false);
    EXPECT_FALSE(d.WorkOption()->EnabledDate);
    // With no period there is no in-term count, so the radio button is disabled, the total is
    // chosen and InTerm drops to false.
    EXPECT_FALSE(d.RadioCountInTerm->isEnabled());
    EXPECT_TRUE(d.RadioCountTotal->isChecked());
    EXPECT_FALSE(d.WorkOption()->VisitCountInfo.InTerm);
    d.RadioFemale->click();
    d.ComboBloodType->setCurrentIndex(4);
    d.EditMemo->setText(QStringLiteral("[常連] 50%"));
    // The menu page keeps its lists when the set-menu page is chosen.
    d.PageDetail->setCurrentIndex(1);
    d.PageDetail->setCurrentIndex(2);
    EXPECT_EQ(d.WorkOption()->VisitDetailType, 2);
  });
  // Execute opens the dialog, which runs the callback queued above, and returns true for OK.
  ASSERT_TRUE(SearchCustomerDlg()->Execute(option.get()));
  EXPECT_EQ(option->CustomerTypes.GetIDCommaText(), QStringLiteral("3"));
  EXPECT_TRUE(option->IsClaim);
  EXPECT_EQ(option->Sex, 1);
  EXPECT_EQ(option->BloodType, 4);
  EXPECT_TRUE(option->VisitCountInfo.Enabled);
  EXPECT_FALSE(option->VisitCountInfo.InTerm);

  // The trace lands in the log folder: the text form, the marker, then the statement.
  const QString trace = SearchCustomerDlg()->TraceFileName();
  ASSERT_FALSE(trace.isEmpty());
  // The trace goes to the log folder, or to the temporary folder when no log folder is set.
  EXPECT_TRUE(trace.startsWith(Environment->LogDir.isEmpty() ? Environment->TempDir : Environment->LogDir));
  TStringList lines;
  lines.LoadFromFile(trace);
  const QStringList text = lines.ToQStringList();
  ASSERT_FALSE(text.isEmpty());
  EXPECT_EQ(text.first(), QStringLiteral("[TCustomerSearchOption]"));
  const int marker = text.indexOf(QStringLiteral("------ Generated SQL ------"));
  // The option's text comes first, so the marker must be found, and not at index 0.
  ASSERT_GT(marker, 0);
  // The statement may run over several lines, so they are joined before the search for SELECT.
  EXPECT_TRUE(text.mid(marker + 1).join(u' ').contains(QStringLiteral("SELECT"), Qt::CaseInsensitive));
}

TEST_F(SearchPagesTest, CancelLeavesTheOptionAndTheNextRunShowsItAgain) {
  auto option = TCustomerSearchOption::New();
  option->Sex = 0;
  SpDriveSearch(dialogs, [](TSearchCustomerDlg& d) {
    d.RadioFemale->click();
    d.CheckClaim->click();
  }, false);
  // The clicks changed the dialog's own copy, so after Cancel the caller's option still has Sex 0
  // and no claim flag.
  EXPECT_FALSE(SearchCustomerDlg()->Execute(option.get()));
  EXPECT_EQ(option->Sex, 0);
  EXPECT_FALSE(option->IsClaim);
  // The second run must load its controls from the option, not from what the cancelled run left
  // behind. CheckNew being enabled shows that the lock set by the claim box is gone too.
  SpDriveSearch(dialogs, [](TSearchCustomerDlg& d) {
    EXPECT_TRUE(d.RadioMale->isChecked());
    EXPECT_FALSE(d.CheckClaim->isChecked());
    EXPECT_TRUE(d.CheckNew->isEnabled());
  }, false);
  SearchCustomerDlg()->Execute(option.get());
}

TEST_F(SearchPagesTest, PeriodMenuItems) {
  // Items 0 and 2 start in mid-month, 3 and 5 on the first of a month, and these four end today,
  // as does item 6. Item 7 covers the whole of 2025, and item 8 a single month, which offset 13
  // makes February 2026.
  struct Row {
    int item, offset;
    TDateTime first, last;
  } rows[] = {
      {0, 0, EncodeDate(2026, 2, 11), SearchToday},  {3, 0, EncodeDate(2026, 2, 1), SearchToday},
      {2, 0, EncodeDate(2025, 9, 11), SearchToday},  {5, 0, EncodeDate(2025, 9, 1), SearchToday},
      {6, 0, EncodeDate(2026, 1, 1), SearchToday},   {7, 0, EncodeDate(2025, 1, 1), EncodeDate(2025, 12, 31)},
      {8, 13, EncodeDate(2026, 2, 1), EncodeDate(2026, 2, 28)},
  };
  for (const Row& r : rows) {
    TDateTime first = 0, last = 0;
    // Adding 0.5 makes the current time noon. The exact comparisons below then fail if the time of
    // day leaks into either end of the period.
    SearchCustomerTermOf(r.item, r.offset, SearchToday + 0.5, first, last);
    EXPECT_EQ(first, r.first) << r.item;
    EXPECT_EQ(last, r.last) << r.item;
  }
}

TEST_F(SearchPagesTest, UnnamedResultsAreNumberedAndClosingSelectsThePrevious) {
  for (int i = 1; i <= 3; ++i) f.AddCustomer(1, i);
  TFormCustomerSearchResult* page = GetFormCustomerSearchResult();
  for (int i = 0; i < 3; ++i) {
    // The visit period is switched off because these customers have no visits and would otherwise
    // drop out of the result.
    SpDriveSearch(dialogs, [](TSearchCustomerDlg& d) { d.GroupVisitDate->setChecked(false), d.GroupVisitDate->clicked(false); });
    ASSERT_TRUE(page->NewSearch());
  }
  ASSERT_EQ(page->TabsMain->count(), 3);
  // The tab text has a blank on both sides; the caption of the result itself, checked below, has
  // none.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(page->TabsMain->tabText(i), QStringLiteral(" 検索結果 %1 ").arg(i + 1));
  // Four rows: the titles and three customers.
  EXPECT_EQ(page->GridResult->RowCount(), 4);
  page->TabsMain->setCurrentIndex(1);
  // Closing the middle tab selects result 1 on its left, not result 3, which moves into the freed
  // place.
  page->CloseResult();
  ASSERT_EQ(page->TabsMain->count(), 2);
  EXPECT_EQ(page->SelectedResult()->GetCaption(), QStringLiteral("検索結果 1"));
  EXPECT_EQ(page->OpenResults()->Count(), 2);
  // A result already open (same stored ID) selects its tab instead of a second one.
  page->SelectedResult()->SetID(9);
  // The other tab is selected first, so that the jump back to tab 0 can be seen.
  page->TabsMain->setCurrentIndex(1);
  auto again = TCustomerSearchResult::New();
  again->SetID(9);
  // release() hands the result to the page, which here adds no tab because ID 9 is already open.
  page->AddResult(again.release());
  EXPECT_EQ(page->TabsMain->count(), 2);
  EXPECT_EQ(page->TabsMain->currentIndex(), 0);
}

TEST_F(SearchPagesTest, EmptyResultCancelledSearchAndOptionalColumns) {
  TFormCustomerSearchResult* page = GetFormCustomerSearchResult();
  // A cancelled search makes NewSearch return false and opens no tab, whereas the search below
  // opens one although it finds nobody.
  SpDriveSearch(dialogs, [](TSearchCustomerDlg&) {}, false);
  EXPECT_FALSE(page->NewSearch());
  EXPECT_EQ(page->TabsMain->count(), 0);
  SpDriveSearch(dialogs, [](TSearchCustomerDlg& d) {
    d.GroupVisitCount->setChecked(true), d.GroupVisitCount->clicked(true);
    d.GroupIntroduce->setChecked(true), d.GroupIntroduce->clicked(true);
  });
  ASSERT_TRUE(page->NewSearch());
  EXPECT_EQ(page->SelectedResult()->Customers()->Count(), 0);
  EXPECT_EQ(page->GridResult->RowCount(), 2);
  // There are 18 fixed columns, 0 to 17. The visit-count and introduction conditions add one each,
  // so their titles stand in columns 18 and 19.
  ASSERT_EQ(page->GridResult->ColCount(), 20);
  EXPECT_EQ(page->GridResult->Cells(18, 0), QStringLiteral("来店回数"));
  EXPECT_EQ(page->GridResult->Cells(19, 0), QStringLiteral("紹介客数"));
}

TEST_F(SearchPagesTest, NamesAddressesAndTelephoneNumbersAreShownWhole) {
  // Set before the page is fetched. Column 5 holds the address and 6 the telephone number; column
  // 4 is left out and so starts hidden.
  Environment->CustomerSearchResult.DisplayFields = QStringLiteral("0,1,5,6");
  f.AddCustomer(1, 1);
  f.AddCustomer(1, 2);
  const QString address = QStringLiteral("東京都世田谷区北沢二丁目三十四番地五号");
  f.Exec(QStringLiteral("UPDATE Customer SET Tel1 = '080-6310-8245', Address1 = ? WHERE CustomerID = 1"), {address});
  // Six repeats make an address of 114 characters, far wider than the column limit of 400 checked
  // below.
  f.Exec(QStringLiteral("UPDATE Customer SET Address1 = ? WHERE CustomerID = 2"), {address.repeated(6)});
  TFormCustomerSearchResult* page = GetFormCustomerSearchResult();
  SpDriveSearch(dialogs, [](TSearchCustomerDlg& d) { d.GroupVisitDate->setChecked(false), d.GroupVisitDate->clicked(false); });
  ASSERT_TRUE(page->NewSearch());
  TStringGrid* g = page->GridResult;
  const QFontMetrics fm = g->fontMetrics();
  int tel = -1;
  // The row is found by its number, since the order of the result is not assumed. The loop starts
  // at 1 to skip the titles, and tel stays -1 if nothing matches.
  for (int r = 1; r < g->RowCount(); ++r)
    if (g->Cells(6, r).startsWith(QStringLiteral("080"))) tel = r;
  ASSERT_GE(tel, 1);
  // The text is measured with the grid's own font, so the check holds whatever font the machine
  // supplies.
  EXPECT_GE(g->ColWidths(6), fm.horizontalAdvance(g->Cells(6, tel)) + 4) << "the telephone number is not cut";
  EXPECT_EQ(g->ColWidths(5), 400) << "a very long address is held to the limit";
  EXPECT_EQ(g->ColWidths(4), -1) << "a hidden column stays hidden";
  page->SetFieldVisible(4, true);
  EXPECT_GE(g->ColWidths(4), 0) << "shown again at its width";
}

TEST_F(SearchPagesTest, DisplayFieldsAndSorting) {
  Environment->CustomerSearchResult.DisplayFields = QStringLiteral("0,1,2,5");
  f.AddCustomer(1, 1);
  f.AddCustomer(1, 2);
  f.AddCustomer(1, 3);
  // Birthdays and names are chosen to give different orders: from youngest to oldest 1, 3, 2, and
  // by name 3, 1, 2.
  f.Exec(QStringLiteral("UPDATE Customer SET Birthday = ?, FamilyName = 'い' WHERE CustomerID = 1"), {EncodeDate(1990, 1, 1)});
  f.Exec(QStringLiteral("UPDATE Customer SET Birthday = ?, FamilyName = 'う' WHERE CustomerID = 2"), {EncodeDate(1960, 1, 1)});
  f.Exec(QStringLiteral("UPDATE Customer SET Birthday = ?, FamilyName = 'あ' WHERE CustomerID = 3"), {EncodeDate(1980, 1, 1)});
  TFormCustomerSearchResult* page = GetFormCustomerSearchResult();
  SpDriveSearch(dialogs, [](TSearchCustomerDlg& d) { d.GroupVisitDate->setChecked(false), d.GroupVisitDate->clicked(false); });
  ASSERT_TRUE(page->NewSearch());
  // A negative width marks a hidden column, so among the 18 fixed columns just the four listed may
  // be zero or wider.
  for (int col = 0; col < 18; ++col)
    EXPECT_EQ(page->GridResult->ColWidths(col) >= 0, col == 0 || col == 1 || col == 2 || col == 5) << col;
  // Hiding a column also rewrites the setting, here from 0,1,2,5 to 0,1,2, so the choice outlasts
  // the page.
  page->SetFieldVisible(5, false);
  EXPECT_EQ(Environment->CustomerSearchResult.DisplayFields, QStringLiteral("0,1,2"));
  EXPECT_EQ(page->GridResult->ColWidths(5), -1);

  TCustomerList* customers = page->SelectedResult()->Customers();
  // Column 9 is hidden at this point; sorting works on the customer list and does not need the
  // column on screen.
  page->SortByColumn(9);  // 年齢, ascending
  EXPECT_EQ(SpIDs(customers), (QList<int>{1, 3, 2}));
  page->SortByColumn(9);  // the same title again: descending
  EXPECT_EQ(SpIDs(customers), (QList<int>{2, 3, 1}));
  page->SortByColumn(1);  // 名前: a new column sorts ascending
  EXPECT_EQ(SpIDs(customers), (QList<int>{3, 1, 2}));
  // The grid is refilled after the sort: customer 3, now first in the list, is in row 1 under the
  // titles.
  EXPECT_EQ(page->GridResult->Cells(0, 1), QStringLiteral("3"));
}

TEST_F(SearchPagesTest, CombinationsByID) {
  auto a = TCustomerSearchResult::New();
  auto b = TCustomerSearchResult::New();
  // The lists share 2 and 3, while 1 is only in a and 4 only in b, so the four methods give four
  // different results. The IDs of a are out of order on purpose.
  for (int id : {3, 1, 2}) a->Customers()->AddItem(TCustomer::NewWithID(id, QString()).release(), false);
  for (int id : {2, 3, 4}) b->Customers()->AddItem(TCustomer::NewWithID(id, QString()).release(), false);
  struct Row {
    int method;
    QList<int> ids;
    QString caption;
  } rows[] = {
      {0, {2, 3}, QStringLiteral("A かつ B")},
      {1, {1, 2, 3, 4}, QStringLiteral("A または B")},
      {2, {1}, QStringLiteral("A - B")},
      {3, {4}, QStringLiteral("B - A")},
  };
  for (const Row& r : rows) {
    auto into = TCustomerSearchResult::New();
    CombineSearchResults(a.get(), b.get(), r.method, into.get());
    // The combined lists come out in ascending ID order, even for method 1, where a starts with 3.
    EXPECT_EQ(SpIDs(into->Customers()), r.ids) << r.method;
    EXPECT_EQ(CombinedResultCaption(QStringLiteral("A"), QStringLiteral("B"), r.method), r.caption);
  }
  EXPECT_EQ(SpIDs(a->Customers()), (QList<int>{3, 1, 2}));  // the sources stay as they were
}

TEST_F(SearchPagesTest, CombinedResultIsStoredWithItsCustomersAndKeepsTheList) {
  for (int i = 1; i <= 4; ++i) f.AddCustomer(1, i);
  // Saves a result with its customers and then drops the object, so the screens below must work
  // from what was stored.
  auto store = [&](const QString& caption, QList<int> ids) {
    auto r = TCustomerSearchResult::New();
    r->SetCaption(caption);
    r->Option()->Shop = f.Shop1;
    for (int id : ids) r->Customers()->AddItem(TCustomer::NewWithID(id, QString()).release(), false);
    r->Loaded = true;
    r->StoreResult = true;
    EXPECT_GT(f.Module()->SaveSearchResult(r.get()), 0);
  };
  store(QStringLiteral("甲"), {1, 2, 3});
  store(QStringLiteral("乙"), {2, 3, 4});
  TFormSearchResultUtility* page = GetFormSearchResultUtility();
  page->RefreshPage();
  ASSERT_EQ(page->AllResults()->Count(), 2);
  // Both answers are queued before CombineClick, in the order the dialogs appear: first the
  // combination, then the saving.
  dialogs.Push(TDialogAnswer::FormDriven([](QDialog& form) {
    auto& d = static_cast<TCustomerListUtilityDlg&>(form);
    EXPECT_FALSE(d.ListMethods->isEnabled());
    // The first argument picks the side, true for A and false for B; the second is the position in
    // the list. The methods are enabled once both sides are chosen.
    d.ChooseResult(true, 0);
    d.ChooseResult(false, 1);
    EXPECT_TRUE(d.ListMethods->isEnabled());
    d.ChooseMethod(2);
    // Method 2 is A minus B: {1, 2, 3} without {2, 3, 4} leaves customer 1.
    EXPECT_EQ(d.ListNew->count(), 1);
    EXPECT_TRUE(d.ButtonOK->isEnabled());
    d.ButtonOKClick();
    // If OK left the dialog open, ModalResult is still mrNone. It is turned into a cancel, so that
    // CombineClick fails the assertion below.
    return d.ModalResult() == mrNone ? int(mrCancel) : d.ModalResult();
  }));
  dialogs.Push(TDialogAnswer::FormDriven([](QDialog& form) {
    auto& s = static_cast<TSearchResultSaveDlg&>(form);
    EXPECT_TRUE(s.CheckStoreResult->isChecked());
    // Storing the customers is ticked and locked for a combined result, so the user cannot switch
    // it off.
    EXPECT_FALSE(s.CheckStoreResult->isEnabled());
    EXPECT_EQ(s.EditCaption->text(), QStringLiteral("甲 - 乙"));
    // The first " A " and " B " give way to the captions, blanks and all.
    EXPECT_TRUE(s.MemoResult->toPlainText().startsWith(QStringLiteral("A のみに該当する顧客（甲-乙）\n合成結果：1人\n作成日時：")))
        << s.MemoResult->toPlainText().toStdString();
    return int(mrOk);
  }));
  ASSERT_TRUE(page->CombineClick());
  TFormCustomerSearchResult* results = GetFormCustomerSearchResult();
  ASSERT_NE(results->SelectedResult(), nullptr);
  const int id = results->SelectedResult()->ID();
  // The two sources were stored first, so a higher ID shows that a new result was saved and
  // neither source was overwritten.
  ASSERT_GT(id, 2);
  auto stored = TCustomerSearchResult::New();
  // Loading into a fresh object proves that customer 1 was written to the database and is not just
  // in the open page.
  ASSERT_TRUE(f.Module()->LoadSearchResult(id, stored.get(), true));
  EXPECT_EQ(SpIDs(stored->Customers()), (QList<int>{1}));
  page->OpenResults = results->OpenResults();
  page->RefreshPage();
  // The combined result is both stored and open, yet it is listed once: two sources and one
  // combination make three.
  ASSERT_EQ(page->AllResults()->Count(), 3);
  EXPECT_EQ(page->GridResults->Cells(2, 3), QStringLiteral("●"));  // the kept-list mark
}

TEST_F(SearchPagesTest, DifferentShopsAreRefusedAndAnUnstoredDeleteKeepsEverything) {
  auto a = TCustomerSearchResult::New();
  a->SetCaption(QStringLiteral("一"));
  a->Option()->Shop = f.Shop1;
  auto b = TCustomerSearchResult::New();
  b->SetCaption(QStringLiteral("二"));
  b->Option()->Shop = f.Shop2;
  // The smart pointers a and b still own the results; the list only refers to them.
  TCustomerSearchResultList list(false);
  list.AddItem(a.get(), false);
  list.AddItem(b.get(), false);
  TCustomerListUtilityDlg* dlg = GetCustomerListUtilityDlg();
  dlg->SetResults(&list);
  // The refusal appears during the second ChooseResult, when there are two shops to compare, so
  // its answer is queued before that.
  dialogs.Push(TDialogAnswer::Message(mrOk));
  dlg->ChooseResult(true, 0);
  dlg->ChooseResult(false, 1);
  EXPECT_TRUE(dialogs.Last().Text.contains(QStringLiteral("顧客店舗IDが異なるため")));
  EXPECT_FALSE(dlg->ListMethods->isEnabled());

  // An open result never stored: listed without the stored mark; deleting asks but removes nothing.
  TFormCustomerSearchResult* results = GetFormCustomerSearchResult();
  auto open = TCustomerSearchResult::New();
  open->SetCaption(QStringLiteral("未保存"));
  results->AddResult(open.release());
  TFormSearchResultUtility* page = GetFormSearchResultUtility();
  // The page learns of open results through this pointer and lists them at the next RefreshPage,
  // so the order of the two lines matters.
  page->OpenResults = results->OpenResults();
  page->RefreshPage();
  ASSERT_EQ(page->AllResults()->Count(), 1);
  EXPECT_EQ(page->GridResults->Cells(0, 1), QString());
  page->SelectRow(1);
  dialogs.Push(TDialogAnswer::Message(mrYes));
  // Even after a yes the call returns false, and the result stays both in this list and among the
  // open ones.
  EXPECT_FALSE(page->DeleteResultClick());
  EXPECT_EQ(page->AllResults()->Count(), 1);
  EXPECT_EQ(results->OpenResults()->Count(), 1);
}

}  // namespace
}  // namespace vesmar::test
