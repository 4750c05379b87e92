// The quick search's layout with explicit choices: its statement run on a small customer
// table, and the dialog in that layout (panels, defaults, hints, buttons, the shop searched).
#include "../data/CustomerFolder.h"

#include "core/settings/VesmarEnvironments.h"
#include "customers/quicksearch/EasySearchCustomer.h"
#include "customers/quicksearch/EasySearchCustomerDlg.h"
#include "ui/controls/VesmarDialogs.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTreeWidget>

#include <algorithm>

namespace vesmar::test {
namespace {

// Checks the search with explicit choices twice over: first the statement built from word, target,
// method and sex, run on real rows, then the dialog that offers those choices. Both tests begin
// with EasyChoiceFill, which empties the table and inserts seven customers. Customer 5 of shop 2
// repeats the names and telephone of customer 1, so a search that forgot the shop would betray
// itself by one extra hit. Names and numbers holding a quote, "%", "_" or a backslash are there
// for the matching of special characters.
void EasyChoiceFill(TCustomerFolder& f) {
  f.Module();
  f.Exec(QStringLiteral("DELETE FROM Customer"));
  struct Customer {
    int Shop, Id, Sex;
    const char *Family, *First, *KanaFamily, *KanaFirst, *Tel1, *Tel2;
  } customers[] = {
      {1, 1, 1, "山田", "花子", "やまだ", "はなこ", "03-1111-2222", nullptr},
      {1, 2, 0, "山田", "太郎", "やまだ", "たろう", nullptr, "090-2222-3333"},
      {1, 3, 0, "小山", "太一", "こやま", "たいち", "06-5555-1111", nullptr},
      {1, 4, 1, "O'Hara", "Kim", "おはら", "きむ", nullptr, nullptr},
      {1, 6, 0, "50%", "引", "ご%", "_ひき", nullptr, nullptr},
      {1, 7, 0, "A\\B", "_", "えー\\", "び", "0_31", nullptr},
      {2, 5, 1, "山田", "花子", "やまだ", "はなこ", "03-1111-2222", nullptr},
  };
  for (const Customer& c : customers) {
    // A null pointer becomes a null QVariant, not an empty string, so a customer without a
    // telephone has no value there at all.
    auto s = [](const char* t) { return t ? QVariant(QString::fromUtf8(t)) : QVariant(); };
    f.Exec(QStringLiteral("INSERT INTO Customer (ShopID, CustomerID, Sexuality, FamilyName, FirstName, KanaFamilyName, "
                          "KanaFirstName, Tel1, Tel2, CustomerKey) VALUES (?,?,?,?,?,?,?,?,?,?)"),
           {c.Shop, c.Id, c.Sex, s(c.Family), s(c.First), s(c.KanaFamily), s(c.KanaFirst), s(c.Tel1), s(c.Tel2),
            QStringLiteral("%1-%2").arg(c.Shop).arg(c.Id)});
  }
}

// Sorted as text, where "10" would come before "2"; the single-digit numbers of the table keep
// both orders the same. An empty list gives "", which the rows without a hit expect.
QString EasyChoiceIDs(const TCustomerList& list) {
  QStringList ids;
  for (int i = 0; i < list.Count(); ++i) ids << QString::number(list.GetItem(i)->ID());
  std::sort(ids.begin(), ids.end());
  return ids.join(u',');
}

// A blank splits the word into family and given name: for "やまだ はな" the family part leaves
// customers 1 and 2, the given part only 1. "やま" finds customer 3 by "contains" because of "こやま".
// A lone "_" finds nobody among the names, since customer 7 has it as the given name and a word
// without a blank is held against the family name.
TEST(EasySearchChoiceStatement, EachChoiceFindsItsCustomers) {
  TCustomerFolder f;
  EasyChoiceFill(f);
  struct Row {
    const char* Word;
    int Target, Method, Sex;
    const char* Found;  // customer numbers of shop 1, sorted
  } rows[] = {
      {"やまだ", estKana, esmStartsWith, essBoth, "1,2"},
      {"やまだ はな", estKana, esmStartsWith, essBoth, "1"},
      {"やま", estKana, esmExact, essBoth, ""},
      {"やまだ", estKana, esmExact, essBoth, "1,2"},
      {"やま", estKana, esmContains, essBoth, "1,2,3"},
      {"やま", estKana, esmContains, essMale, "2,3"},
      {"やま", estKana, esmContains, essFemale, "1"},
      {"　太", estName, esmStartsWith, essBoth, "2,3"},  // the family part blank: the given name alone
      {"山", estName, esmContains, essBoth, "1,2,3"},
      {"", estName, esmStartsWith, essFemale, "1,4"},   // nothing typed: the sex alone, this shop
      {"1111", estTel, esmContains, essBoth, "1,3"},
      {"090", estTel, esmStartsWith, essBoth, "2"},     // Tel2 counts as well
      {"O'Hara", estName, esmExact, essBoth, "4"},      // a quote is a character of the word
      {"x') OR ('1'='1", estName, esmContains, essBoth, ""},
      // "%", "_" and the escape character match themselves, whatever the method.
      {"%", estKana, esmContains, essBoth, "6"},
      {"ご%", estKana, esmStartsWith, essBoth, "6"},
      {"ご_", estKana, esmStartsWith, essBoth, ""},
      {"　_", estKana, esmStartsWith, essBoth, "6"},
      {"_", estName, esmContains, essBoth, ""},
      {"　_", estName, esmStartsWith, essBoth, "7"},
      {"\\", estName, esmContains, essBoth, "7"},
      {"A\\", estName, esmStartsWith, essBoth, "7"},
      {"\\", estKana, esmContains, essBoth, "7"},
      {"_", estTel, esmContains, essBoth, "7"},
      {"0%", estTel, esmStartsWith, essBoth, ""},
  };
  for (const Row& r : rows) {
    // The last argument is the shop, so customer 5 may not turn up in any row.
    const TEasySearchStatement st = MakeEasySearchChoiceStatement(QString::fromUtf8(r.Word), r.Target, r.Method, r.Sex, 1);
    TCustomerList list;
    // The typed words travel in Params, apart from the SQL text; a quote in the word therefore
    // cannot end a string in the statement.
    f.Module()->SearchCustomers(st.SQL, &list, st.Params);
    EXPECT_EQ(EasyChoiceIDs(list), QString::fromUtf8(r.Found)) << r.Word << " / " << st.SQL.join(u' ').toStdString();
  }
  // One condition a line, "AND" lines between them, the shop last.
  const TEasySearchStatement st = MakeEasySearchChoiceStatement(QStringLiteral("やまだ はな"), estKana, esmExact, essMale, 2);
  // The list is compared line by line, down to the blank after WHERE. Each name part has its own
  // placeholder, while sex and shop stand in the text as numbers.
  EXPECT_EQ(st.SQL, (QStringList{QStringLiteral("SELECT * FROM \"Customer.db\""), QStringLiteral("WHERE "),
                                 QStringLiteral("(Sexuality=0)"), QStringLiteral("AND"),
                                 QStringLiteral("(KanaFamilyName=:WORD1)"), QStringLiteral("AND"),
                                 QStringLiteral("(KanaFirstName=:WORD2)"), QStringLiteral("AND"),
                                 QStringLiteral("(ShopID=2)")}));
}

TEST(EasySearchChoiceDlg, LayoutDefaultsButtonsAndTheCurrentShop) {
  TCustomerFolder f;
  EasyChoiceFill(f);
  // Set before the dialog runs, because the layout is expected to be in place when the callback
  // starts.
  Environment->SearchCustomer.EasySearchMode = 1;
  TScriptedDialogs dialogs;
  // Starts at a value that is none of the offered actions, so the 2 checked later must come from
  // the dialog.
  int action = -1;
  QString count, kanaHint, nameHint;
  // Starts true, so the later check for false fails if the callback never reaches the telephone
  // choice.
  bool telIme = true;
  dialogs.Push(TDialogAnswer::FormDriven([&](QDialog& form) {
    auto& d = static_cast<TEasySearchCustomerDlg&>(form);
    EXPECT_TRUE(d.ChoiceLayout());
    EXPECT_TRUE(d.PanelAuto->isHidden());
    EXPECT_FALSE(d.PanelSelect->isHidden());
    EXPECT_TRUE(d.RadioTarget[estKana]->isChecked());
    EXPECT_TRUE(d.RadioMethod[esmStartsWith]->isChecked());
    EXPECT_TRUE(d.RadioSex[essBoth]->isChecked());
    EXPECT_EQ(d.RadioGroupTarget->title(), QStringLiteral("検索対象"));
    EXPECT_EQ(d.RadioGroupMethod->title(), QStringLiteral("検索方法"));
    EXPECT_EQ(d.RadioGroupSex->title(), QStringLiteral("性別"));
    // The word given to the dialog went into the box of this layout and was searched.
    EXPECT_EQ(d.EBoxSearchWord->text(), QStringLiteral("やまだ"));
    // Count and hint are copied now, as the clicks below change the target and with it the hint.
    count = d.LabelCount->text();
    kanaHint = d.EBoxSearchWord->toolTip();
    // click() emits clicked as a user's press does; setChecked() would emit only toggled.
    d.RadioTarget[estName]->click();
    nameHint = d.EBoxSearchWord->toolTip();
    d.RadioTarget[estTel]->click();
    telIme = d.EBoxSearchWord->testAttribute(Qt::WA_InputMethodEnabled);
    EXPECT_EQ(d.EBoxSearchWord->toolTip(), QStringLiteral("検索文字を入力してください"));
    // Actions 0 and 2: "情報表示" in the OK button's place, "予約" to its left.
    EXPECT_TRUE(d.ButtonOK->isHidden());
    EXPECT_EQ(d.ActionButtons.size(), 2);
    EXPECT_EQ(d.ActionButtons.at(0)->Caption(), QStringLiteral("情報表示"));
    // The OK button is hidden but keeps its geometry, which serves as the anchor for the action
    // buttons.
    EXPECT_EQ(d.ActionButtons.at(0)->geometry(), d.ButtonOK->geometry());
    EXPECT_EQ(d.ActionButtons.at(1)->Caption(), QStringLiteral("予約"));
    // One button width and a gap of 8 to the left: with OK at x 400 and 100 wide, this would be
    // 292.
    EXPECT_EQ(d.ActionButtons.at(1)->x(), d.ButtonOK->x() - d.ButtonOK->width() - 8);
    EXPECT_FALSE(d.ButtonSearch->isHidden());
    EXPECT_FALSE(d.ButtonClear->isHidden());
    // The telephone, from the start, by Enter in the box.
    d.RadioMethod[esmStartsWith]->click();
    d.EBoxSearchWord->setText(QStringLiteral("03"));
    // Invoking the signal by name runs what is connected to it, with no key event and no focus
    // needed.
    QMetaObject::invokeMethod(d.EBoxSearchWord, "returnPressed");
    // Only customer 1 of shop 1 has a number starting with 03; customer 5 has the same number in
    // shop 2.
    EXPECT_EQ(d.ListCustomer->topLevelItemCount(), 1);
    // The row is selected before the action is clicked; SelectedCustomer is checked against it
    // after the dialog closes.
    d.ListCustomer->setCurrentItem(d.ListCustomer->topLevelItem(0));
    d.ActionButtons.at(1)->Click();
    return d.ModalResult();
  }));
  EXPECT_TRUE(EasySearchCustomerDlg()->ExecuteWithWordAndActions(QStringLiteral("やまだ"), {0, 2}, action));
  EXPECT_EQ(count, QStringLiteral("2人の顧客が見つかりました"));  // shop 1 only
  EXPECT_TRUE(kanaHint.startsWith(QStringLiteral("検索したい文字をかなで入力してください。")));
  // Two line breaks, so the hint has three lines.
  EXPECT_EQ(kanaHint.count(u'\n'), 2);
  EXPECT_TRUE(nameHint.startsWith(QStringLiteral("検索したい文字を漢字で入力してください。")));
  EXPECT_FALSE(telIme);
  EXPECT_EQ(action, 2);
  ASSERT_NE(EasySearchCustomerDlg()->SelectedCustomer, nullptr);
  EXPECT_EQ(EasySearchCustomerDlg()->SelectedCustomer->ID(), 1);

  // Back to the automatic layout at the next start.
  Environment->SearchCustomer.EasySearchMode = 0;
  bool autoShown = false;
  dialogs.Push(TDialogAnswer::FormDriven([&](QDialog& form) {
    auto& d = static_cast<TEasySearchCustomerDlg&>(form);
    // The box of the choice layout must be empty again, although "03" was typed there in the run
    // before.
    autoShown = !d.PanelAuto->isHidden() && d.PanelSelect->isHidden() && d.EBoxSearchWord->text().isEmpty();
    return mrCancel;
  }));
  EXPECT_FALSE(EasySearchCustomerDlg()->Execute());
  EXPECT_TRUE(autoShown);
  // An answer left in the queue would mean that an expected dialog never opened.
  EXPECT_EQ(dialogs.Pending(), 0);
}

}  // namespace
}  // namespace vesmar::test
