// The cash book's dialogs and page on a real data folder, offscreen: the money count's rows,
// sums and limits; the entry dialog's category check, morning-float form, carry-over and
// shop; the page's register check, roles, shop range, new entries of the PC's own shop, a
// save that fails, deleting; and the today page's entry and count hooks.
#include "backoffice/cost/VesmarCostDlg.h"
#include "backoffice/cost/VesmarCostListFm.h"
#include "backoffice/cost/VesmarMoneyDlg.h"

#include "backoffice/cost/CostTestFolder.h"

#include "core/model/ShopClasses.h"
#include "platform/inifile/IniFiles.h"
#include "platform/rtl/Formats.h"
#include "platform/sys/UserKeyStore.h"
#include "ui/controls/HistoryComboBox.h"
#include "ui/controls/JrelStringGrid.h"
#include "ui/controls/NValEditC.h"
#include "ui/controls/VesmarDialogs.h"
#include "ui/dates/XvDatePicker.h"

#include <QCheckBox>
#include <QComboBox>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

namespace vesmar::test {
namespace {

// A folder with the cash book's tables; the shared dialogs and the page are made afresh for
// each test, and the memo history goes into the folder.
class CostPagesTest : public ::testing::Test {
 protected:
  // F comes before Dialogs in the members, so the folder exists by the time the body asks for its
  // path. A dialog that no test has queued an answer for is reported as a failure with its text.
  explicit CostPagesTest(const QString& ini = QStringLiteral("[ApplicationKind]\nFRONT=1\n")) : F(ini) {
    SetUserKeyStoreFile(F.Path() + QStringLiteral("/UserKeys.ini"));
    Dialogs.OnUnscripted = [](const QString& what) { ADD_FAILURE() << "unexpected dialog: " << what.toStdString(); };
  }
  // The body runs before the members are destroyed, so the page and the dialogs go while the
  // folder and the dialog script still exist. The page is deleted before the two dialogs it opens,
  // and the key store file is unset last.
  ~CostPagesTest() override {
    delete GetFormCostList();
    delete GetCostDlg();
    delete GetMoneyDlg();
    SetUserKeyStoreFile(QString());
  }
  // The row of a piece in the money dialog.
  static int PieceRow(TMoneyDlg& dlg, int index) {
    // Row 0 holds the headings, so the search starts at 1. The index names a piece whatever the
    // sort order: 1 is 1円玉, 10 is 10,000円札. A piece that is not in the grid gives -1.
    for (int r = 1; r < dlg.GridMoney->RowCount(); ++r)
      if (dlg.RowIndex(r) == index) return r;
    return -1;
  }
  // The ASSERT leaves only this helper, so after an unknown caption the calling script goes on
  // with the old choice. Setting the index from code does not emit Qt's activated signal; a test
  // that needs it must emit it itself.
  static void Choose(QComboBox* combo, const QString& caption) {
    const int i = combo->findText(caption);
    ASSERT_GE(i, 0) << caption.toStdString();
    combo->setCurrentIndex(i);
  }
  // Form-driven dialogs are in the log too, so only entries of kind Message are taken, in the
  // order they were shown.
  QStringList MessagesShown() const {
    QStringList texts;
    for (const TDialogQuestion& q : Dialogs.Log())
      if (q.Kind == TDialogKind::Message) texts << q.Text;
    return texts;
  }

  // Keep this order: the constructor uses F first, and on the way out Dialogs is destroyed before
  // the folder.
  TCostTestFolder F;
  TScriptedDialogs Dialogs;
};

// ---- the money count ----

class MoneyDlgTest : public CostPagesTest {
 protected:
  // With SortDesc=0 the smallest piece stands in row 1. Without this setting the largest comes
  // first, as the keyboard test below relies on.
  MoneyDlgTest() : CostPagesTest(QStringLiteral("[MoneyDialog]\nSortDesc=0\n")) {}
};

TEST_F(MoneyDlgTest, RowsSumsSortAndTheSettingWrittenOnOK) {
  TMoneyDlg* dlg = GetMoneyDlg();
  TJrelStringGrid* g = dlg->GridMoney;
  // One heading row and ten pieces.
  ASSERT_EQ(g->RowCount(), 11);
  EXPECT_EQ(g->Cells(0, 1), QStringLiteral("１円玉"));
  EXPECT_EQ(g->Cells(0, 10), QStringLiteral("１０,０００円札"));
  EXPECT_EQ(g->Rows(0), (QStringList{"種類", "枚数", "小計"}));

  // Rows are looked up by piece, so these lines would hold in either order. The total comes to 3 ×
  // 10,000 + 2 × 5 = 30,010, with the unreadable text adding nothing.
  dlg->CountEntered(PieceRow(*dlg, 10), QStringLiteral("3"));
  dlg->CountEntered(PieceRow(*dlg, 2), QStringLiteral("2"));
  dlg->CountEntered(PieceRow(*dlg, 5), QStringLiteral("abc"));  // not a number: 0
  EXPECT_EQ(g->Cells(2, PieceRow(*dlg, 2)), QStringLiteral("10"));
  EXPECT_EQ(g->Cells(2, PieceRow(*dlg, 10)), QStringLiteral("30,000"));
  EXPECT_EQ(g->Cells(2, PieceRow(*dlg, 5)), QStringLiteral("0"));
  EXPECT_EQ(dlg->GetTotal(), Currency(30010));
  EXPECT_EQ(dlg->LabelTotal->text(), Format(QStringLiteral("%m"), {Currency(30010)}));
  EXPECT_TRUE(dlg->LabelTotal->text().contains(QStringLiteral("30,010")));

  // Typed into the count cell: Enter goes on to the next row.
  const int tens = PieceRow(*dlg, 3);
  // The cursor has to be on the count cell before ShowEditor, because the editor opens for the
  // current cell. selectAll makes the typed 4 replace the 0 that is already there.
  g->SetCol(1);
  g->SetRow(tens);
  g->ShowEditor();
  ASSERT_NE(g->Editor(), nullptr);
  g->Editor()->selectAll();
  QTest::keyClicks(g->Editor(), QStringLiteral("4"));
  QTest::keyClick(g->Editor(), Qt::Key_Return);
  EXPECT_EQ(dlg->Counts()[3], 4);
  EXPECT_EQ(g->Cells(2, tens), QStringLiteral("40"));
  EXPECT_EQ(g->Row(), tens + 1);
  // The four 10-yen pieces are taken out again; otherwise the total after the sort would be 30,050
  // and not 30,010.
  dlg->CountEntered(tens, QStringLiteral("0"));

  // Largest first: every count stays on its piece.
  dlg->CBoxSortDesc->click();
  EXPECT_EQ(g->Cells(0, 1), QStringLiteral("１０,０００円札"));
  EXPECT_EQ(g->Cells(0, 10), QStringLiteral("１円玉"));
  EXPECT_EQ(g->Cells(1, 1), QStringLiteral("3"));
  EXPECT_EQ(g->Cells(2, 1), QStringLiteral("30,000"));
  EXPECT_EQ(g->Cells(1, PieceRow(*dlg, 2)), QStringLiteral("2"));
  EXPECT_EQ(g->Cells(1, PieceRow(*dlg, 1)), QStringLiteral("0"));
  // Counts() goes by piece and not by row, so piece 10 still has its 3 although it moved from row
  // 10 to row 1.
  EXPECT_EQ(dlg->Counts()[10], 3);
  EXPECT_EQ(dlg->Counts()[2], 2);
  EXPECT_EQ(dlg->GetTotal(), Currency(30010));

  // OK hands the counts back and writes the order to the settings file.
  TMoneyCount counts{};
  counts[7] = 4;
  // The answer is queued before the call that opens the dialog, since that call runs the script
  // and returns only when the form is done. Four of piece 7 make 4,000, so the 30,010 from before
  // must be gone when the form opens.
  Dialogs.Push(TDialogAnswer::FormDriven([](QDialog& form) {
    auto& money = static_cast<TMoneyDlg&>(form);
    EXPECT_EQ(money.GetTotal(), Currency(4000)) << "the caller's counts are loaded";
    money.CountEntered(PieceRow(money, 6), QStringLiteral("1"));
    money.ButtonOK->Click();
    return money.ModalResult();
  }));
  ASSERT_TRUE(dlg->ExecuteWithCounts(counts));
  // The array is both input and output: the loaded 4 comes back untouched and the single 500円玉
  // typed in the dialog is added to it.
  EXPECT_EQ(counts[7], 4);
  EXPECT_EQ(counts[6], 1);
  // A fresh TIniFile reads the setting back, so the value must have reached the file. It is 1
  // because the check box was clicked further up, while the fixture's file began with 0.
  EXPECT_EQ(TIniFile(EnvironmentFileName).ReadString(QStringLiteral("MoneyDialog"), QStringLiteral("SortDesc"), QString()),
            QStringLiteral("1"));
}

TEST_F(MoneyDlgTest, CountsBeyondWhatTheDayTableHoldsAreRefused) {
  TMoneyDlg* dlg = GetMoneyDlg();
  // Both ends of the range are accepted, 0 and 32767, and the values just outside are refused.
  // 99999999999 does not fit 32 bits, so it also covers a number that cannot be converted to an
  // int.
  struct {
    const char* Text;
    bool Accepted;
  } rows[] = {{"32767", true}, {"32768", false}, {"-1", false}, {"99999999999", false}, {"0", true}};
  for (const auto& row : rows) {
    Dialogs.Push(TDialogAnswer::FormDriven([&](QDialog& form) {
      auto& money = static_cast<TMoneyDlg&>(form);
      money.CountEntered(PieceRow(money, 1), QString::fromLatin1(row.Text));
      money.ButtonOK->Click();
      const int result = money.ModalResult();
      // A refused count leaves the dialog open without mrOk, so the script has to press Cancel to
      // end it, and Execute then returns false.
      if (result != mrOk) {
        money.ButtonCancel->Click();
        return money.ModalResult();
      }
      return result;
    }));
    // Queued after the form's answer because the message appears while the form is already
    // running. Accepted rows queue none, as no message is due.
    if (!row.Accepted) Dialogs.Push(TDialogAnswer::Message(mrOk));
    const int before = Dialogs.Log().size();
    EXPECT_EQ(dlg->Execute(), row.Accepted) << row.Text;
    if (!row.Accepted) {
      // A refusal must add at least two log entries, the form itself and the message over it,
      // before the last one is compared.
      ASSERT_GT(Dialogs.Log().size(), before + 1) << row.Text;
      EXPECT_EQ(Dialogs.Last().Text, QStringLiteral("「１円玉」の枚数は0から32767までの数で入力してください")) << row.Text;
    }
  }
}

// Counted as staff count, from the top with the keyboard: a cell reached by ↓ takes what is
// typed in place of its text ("0", or the count held from before); the next opening starts on the first row again (10,000円札 with
// the default order), wherever the last count ended.
TEST_F(CostPagesTest, TypedCountsReplaceTheCellAndEveryOpeningStartsOnTheFirstRow) {
  TMoneyDlg* dlg = GetMoneyDlg();
  TJrelStringGrid* g = dlg->GridMoney;
  // The key is sent first and then the text, both to the same editor widget, so the grid must keep
  // using one editor when ↓ moves it to another row. Key 0 or an empty text leaves that half out.
  auto type = [](QWidget* editor, int key, const QString& text = QString()) {
    if (key) QTest::keyClick(editor, static_cast<Qt::Key>(key));
    if (!text.isEmpty()) QTest::keyClicks(editor, text);
  };
  Dialogs.Push(TDialogAnswer::FormDriven([&](QDialog& form) {
    auto& money = static_cast<TMoneyDlg&>(form);
    money.show();
    EXPECT_EQ(g->Row(), 1);
    EXPECT_EQ(g->Cells(0, 1), QStringLiteral("１０,０００円札"));
    g->ShowEditor();
    type(g->Editor(), 0, QStringLiteral("1"));  // 10,000円札: 1
    type(g->Editor(), Qt::Key_Down, QStringLiteral("2"));  // 5,000円札: 2, not "72"
    EXPECT_EQ(g->Cells(1, 2), QStringLiteral("2"));
    // From row 2, three steps down reach row 5, which is piece 6 in largest-first order. The two
    // steps after it end on row 7, piece 4.
    type(g->Editor(), Qt::Key_Down);
    type(g->Editor(), Qt::Key_Down);
    type(g->Editor(), Qt::Key_Down, QStringLiteral("3"));  // 500円玉
    type(g->Editor(), Qt::Key_Down);
    type(g->Editor(), Qt::Key_Down);  // the count ends on 50円玉
    // Leaving both row and column away from their starting values is what gives the checks at the
    // second opening their meaning.
    g->SetCol(2);                      // and the cursor is left on the amounts
    money.ButtonOK->Click();
    return money.ModalResult();
  }));
  TMoneyCount counts{};
  // Piece 9 is 5,000円札 in row 2. Its held 7 is the text that the typed 2 must replace; appending
  // would give 72.
  counts[9] = 7;
  ASSERT_TRUE(dlg->ExecuteWithCounts(counts));
  EXPECT_EQ(counts[10], 1);
  EXPECT_EQ(counts[9], 2);
  EXPECT_EQ(counts[6], 3);
  // That is 10,000 + 10,000 + 1,500 = 21,500.
  EXPECT_EQ(dlg->GetTotal(), Currency(10000 + 2 * 5000 + 3 * 500));
  Dialogs.Push(TDialogAnswer::FormDriven([&](QDialog& form) {
    auto& money = static_cast<TMoneyDlg&>(form);
    EXPECT_EQ(g->Row(), 1) << "the second opening starts on the first row";
    EXPECT_EQ(g->Col(), 1) << "in the count column";
    EXPECT_EQ(g->Cells(0, g->Row()), QStringLiteral("１０,０００円札"));
    money.ButtonCancel->Click();
    return money.ModalResult();
  }));
  EXPECT_FALSE(dlg->ExecuteWithCounts(counts));
}

// ---- one entry ----

TEST_F(CostPagesTest, EntryNeedsACategoryAndKeepsItsShop) {
  TShop* other = F.AddShop(2, QStringLiteral("支店"));
  // The entry starts as 800 paid out, with no category and with another shop than the PC's own, so
  // each later check has a value that could wrongly be changed.
  auto item = F.Entry(-1, 800);
  item->Shop = other;
  item->SetID(5);
  Dialogs.Push(TDialogAnswer::FormDriven([this](QDialog& form) {
    auto& dlg = static_cast<TCostDlg&>(form);
    EXPECT_EQ(dlg.ComboCostKind->itemText(0), QStringLiteral("（指定なし）"));
    // （指定なし） stands first and three categories follow it.
    EXPECT_EQ(dlg.ComboCostKind->count(), 4);
    // isHidden is asked and not isVisible, because a child of a window that is not on screen is
    // never visible, even when nothing has hidden it.
    EXPECT_FALSE(dlg.RadioOut->isHidden());
    EXPECT_TRUE(dlg.RadioOut->isChecked());
    EXPECT_TRUE(dlg.ButtonYesterdayMoney->isHidden());
    EXPECT_TRUE(dlg.LabelMorningMoney->isHidden()) << "an ordinary entry is no morning float";
    EXPECT_EQ(dlg.LabelID->text(), QStringLiteral("5"));
    dlg.ButtonOK->Click();  // no category yet
    EXPECT_NE(dlg.ModalResult(), mrOk) << "the dialog stays open";
    // The second attempt goes to a real category and back, so it covers a choice that was
    // withdrawn as well as one never made.
    Choose(dlg.ComboCostKind, QStringLiteral("交通費"));
    Choose(dlg.ComboCostKind, QStringLiteral("（指定なし）"));
    dlg.ButtonOK->Click();
    EXPECT_NE(dlg.ModalResult(), mrOk) << "（指定なし） is no category";
    Choose(dlg.ComboCostKind, QStringLiteral("交通費"));
    dlg.RadioIn->click();
    dlg.EBoxPrice->SetValue(Currency(1200));
    // The change handler is called by hand, so the test does not depend on SetValue raising it.
    dlg.EBoxPrice->OnChange(dlg.EBoxPrice);
    dlg.ComboMemo->setEditText(QStringLiteral("電車代"));
    dlg.ButtonOK->Click();
    return dlg.ModalResult();
  }));
  // One answer for each of the two refused OK clicks; both messages come up while the entry form
  // is still running.
  Dialogs.Push(TDialogAnswer::Message(mrOk));
  Dialogs.Push(TDialogAnswer::Message(mrOk));
  ASSERT_TRUE(GetCostDlg()->Execute(item.get()));
  EXPECT_EQ(MessagesShown(), (QStringList{"項目を選択してください", "項目を選択してください"}));
  EXPECT_EQ(item->Shop, other) << "an entry of another shop keeps its shop";
  EXPECT_EQ(item->CostKind, F.Travel);
  // CostType carries the direction: 1 is paid in and -1 paid out. The entry began at -1, so
  // RadioIn has changed it.
  EXPECT_EQ(item->CostType, 1);
  EXPECT_EQ(item->Price, Currency(1200));
  EXPECT_EQ(item->Memo, QStringLiteral("電車代"));
  EXPECT_EQ(item->ID(), 5);
  EXPECT_EQ(GetCostDlg()->ComboMemo->itemText(0), QStringLiteral("電車代")) << "the memo joins the history";

  // Cancel leaves the entry as it was.
  Dialogs.Push(TDialogAnswer::FormDriven([](QDialog& form) {
    // The same entry is opened again, so the form must show the direction saved by the first run.
    // The direction and memo changed here must not reach the entry.
    auto& dlg = static_cast<TCostDlg&>(form);
    EXPECT_TRUE(dlg.RadioIn->isChecked()) << "an entry paid in shows 入金";
    dlg.RadioOut->click();
    dlg.ComboMemo->setEditText(QStringLiteral("x"));
    dlg.ButtonCancel->Click();
    return dlg.ModalResult();
  }));
  EXPECT_FALSE(GetCostDlg()->Execute(item.get()));
  EXPECT_EQ(item->CostType, 1);
  EXPECT_EQ(item->Memo, QStringLiteral("電車代"));
}

TEST_F(CostPagesTest, MorningFloatFormAndTheCarryOverFromTheLastDayWithEntries) {
  // The expected texts call this day 10 December 2026, which puts kCostDay on the 15th.
  const TDateTime lastDay = kCostDay - 5;
  // This day's register comes to 10,000 in cash sales + 30,000 in - 2,000 out = 38,000, the amount
  // carried over to kCostDay.
  F.AddSlip({.Shop = 1, .SlipID = 1, .Date = lastDay, .Cash = 10000});
  // Nearer to kCostDay, but a day with sales alone is passed over. Its 7,000 is not added to the
  // carry-over either.
  F.AddSlip({.Shop = 1, .SlipID = 2, .Date = kCostDay - 2, .Cash = 7000});  // sales but no entries
  F.AddCost(1, 1, lastDay, 1, 30000);
  F.AddCost(1, 2, lastDay, -1, 2000);
  // The day before kCostDay has an entry, but of shop 2, so it must not be taken as shop 1's last
  // day.
  F.AddCost(2, 1, kCostDay - 1, 1, 99999);  // another shop's entry
  F.AddCost(1, 3, kCostDay + 1, 1, 1500);   // a day that came to nothing
  F.AddCost(1, 4, kCostDay + 1, -1, 1500);

  // The two rows that give 0 differ: with no earlier entries at all the memo stays empty, while a
  // last day that came to 0 still counts as a carry-over and fills the memo. The row dated lastDay
  // also shows that a day's own entries do not count as earlier ones.
  struct {
    const char* Name;
    TDateTime Date;
    int Price;
    QString Info;
    QString Memo;   // the memo after the carry-over
    QString Typed;  // then typed over it, empty for none
  } rows[] = {
      {"after a gap", kCostDay, 38000, QStringLiteral("2026年12月10日からの繰越金"), QStringLiteral("繰越金"), QString()},
      {"the first day with entries", lastDay, 0, QStringLiteral("これより前の入出金がないため繰越金は0円です"), QString(), QString()},
      {"a memo typed after the carry-over", kCostDay, 38000, QStringLiteral("2026年12月10日からの繰越金"),
       QStringLiteral("繰越金"), QStringLiteral("繰越金（両替済）")},
      {"a last day whose register came to 0", kCostDay + 2, 0, QStringLiteral("2026年12月16日からの繰越金"),
       QStringLiteral("繰越金"), QString()},
  };
  for (const auto& row : rows) {
    // Every case starts from 5,000, so an expected 0 can only come from the button having set the
    // price.
    auto item = F.Entry(1, 5000, F.Float, row.Date);
    Dialogs.Push(TDialogAnswer::FormDriven([&](QDialog& form) {
      auto& dlg = static_cast<TCostDlg&>(form);
      EXPECT_TRUE(dlg.RadioIn->isHidden() && dlg.RadioOut->isHidden()) << row.Name << ": no direction choice";
      EXPECT_FALSE(dlg.LabelMorningMoney->isHidden());
      EXPECT_FALSE(dlg.ButtonYesterdayMoney->isHidden());
      dlg.ButtonYesterdayMoney->Click();
      EXPECT_EQ(dlg.EBoxPrice->Value(), Currency(row.Price)) << row.Name;
      EXPECT_EQ(dlg.LabelInfo->text(), row.Info) << row.Name;
      EXPECT_EQ(dlg.ComboMemo->currentText(), row.Memo) << row.Name;
      if (!row.Typed.isEmpty()) dlg.ComboMemo->setEditText(row.Typed);
      dlg.ButtonOK->Click();
      return dlg.ModalResult();
    }));
    ASSERT_TRUE(GetCostDlg()->Execute(item.get())) << row.Name;
    EXPECT_EQ(item->CostType, 1) << row.Name << ": the float keeps its direction";
    EXPECT_EQ(item->Price, Currency(row.Price)) << row.Name;
    EXPECT_EQ(item->Memo, row.Typed.isEmpty() ? row.Memo : row.Typed) << row.Name;
  }
}

// ---- the page ----

TEST_F(CostPagesTest, RegisterCheckOfTheDay) {
  // The expected register is 12,000 in sales plus 30,000 - 2,500 = 27,500 of entries, which makes
  // 39,500. The 700 of the next day must stay out of it.
  F.AddSlip({.Shop = 1, .SlipID = 1, .Date = kCostDay, .Cash = 12000});
  F.AddCost(1, 1, kCostDay, 1, 30000);
  F.AddCost(1, 2, kCostDay, -1, 2500);
  F.AddCost(1, 3, kCostDay + 1, -1, 700);  // the next day
  TFormCostList* page = GetFormCostList();
  page->SetDate(kCostDay);
  EXPECT_EQ(page->Costs()->Count(), 2);
  EXPECT_EQ(page->GridCost->RowCount(), 3);
  EXPECT_EQ(page->GridCost->Cells(0, 1), QStringLiteral("＋"));
  EXPECT_EQ(page->GridCost->Cells(2, 2), QStringLiteral("-2,500"));
  EXPECT_EQ(page->LabelCashSales->text(), QStringLiteral("12,000"));
  EXPECT_EQ(page->LabelTotalCost->text(), QStringLiteral("27,500"));
  EXPECT_EQ(page->LabelRegisterMoney->text(), QStringLiteral("39,500"));
  EXPECT_TRUE(page->LabelRegisterMoneyRealStatus->isHidden()) << "not counted yet";
  EXPECT_TRUE(page->LabelRegisterMoneyReal->text().isEmpty());

  // The difference is counted minus expected: 39 × 1,000 + 4 × 100 = 39,400 against 39,500 gives
  // -100. Too little and too much share one colour, and a match has another.
  struct {
    int Thousands, Hundreds;
    QString Real, Status;
    TColor Color;
  } counts[] = {
      {39, 4, QStringLiteral("39,400"), QStringLiteral("-100 円の誤差があります"), 0x0000FF},
      {39, 6, QStringLiteral("39,600"), QStringLiteral("+100 円の誤差があります"), 0x0000FF},
      {39, 5, QStringLiteral("39,500"), QStringLiteral("レジ金は一致しています"), 0xFF0000},
  };
  for (const auto& c : counts) {
    // The count is written to the tables behind the page, so the labels change only after
    // RefreshPage.
    F.SetMoneyCount(1, kCostDay, c.Thousands, c.Hundreds);
    page->RefreshPage();
    EXPECT_EQ(page->LabelRegisterMoneyReal->text(), c.Real);
    EXPECT_EQ(page->LabelRegisterMoneyRealStatus->text(), c.Status);
    EXPECT_EQ(LabelColor(page->LabelRegisterMoneyRealStatus), c.Color) << c.Status.toStdString();
    EXPECT_FALSE(page->LabelRegisterMoneyRealStatus->isHidden());
  }
  // A stored count of nothing but zeros is no count.
  F.SetMoneyCount(1, kCostDay, 0, 0);
  // Without this rule the page would report the whole 39,500 as missing on a day when nobody has
  // counted.
  page->RefreshPage();
  EXPECT_TRUE(page->LabelRegisterMoneyRealStatus->isHidden());
  EXPECT_TRUE(page->LabelRegisterMoneyReal->text().isEmpty());

  // Counting on the page stores the shop's count of the day; the entry dialog's coins show it again.
  Dialogs.Push(TDialogAnswer::FormDriven([](QDialog& form) {
    // The same 39,500 is made of other pieces than before, 3 × 10,000 + 9 × 1,000 + 500, so the
    // stored count can be told from the earlier ones while the register still matches.
    auto& money = static_cast<TMoneyDlg&>(form);
    TMoneyCount counts{};
    counts[10] = 3;
    counts[7] = 9;
    counts[6] = 1;
    money.SetCounts(counts);
    money.ButtonOK->Click();
    return money.ModalResult();
  }));
  page->ButtonCountRegisterMoney->Click();
  EXPECT_EQ(page->LabelRegisterMoneyReal->text(), QStringLiteral("39,500"));
  EXPECT_EQ(page->LabelRegisterMoneyRealStatus->text(), QStringLiteral("レジ金は一致しています"));
  TMoneyCount stored{};
  GetDModuleCost()->LoadCoinCountOfDay(1, 1, kCostDay, stored);
  EXPECT_EQ(GetMoneyCountTotal(stored), Currency(39500));
  Dialogs.Push(TDialogAnswer::FormDriven([](QDialog& form) {
    auto& money = static_cast<TMoneyDlg&>(form);
    EXPECT_EQ(money.GetTotal(), Currency(39500));
    money.ButtonOK->Click();
    return money.ModalResult();
  }));
  // The handler is called without opening an entry first. The shared money dialog still holds the
  // count from the page, and OK puts its total into the price box.
  GetCostDlg()->ButtonBrowseClick();
  EXPECT_EQ(GetCostDlg()->EBoxPrice->Value(), Currency(39500));

  // A day without anything.
  page->ButtonNext->Click();
  // The first step lands on the day with the 700 entry, the second on an empty one.
  page->ButtonNext->Click();
  EXPECT_EQ(page->ShownDate(), kCostDay + 2);
  // The grid keeps one blank row under the headings when there are no entries, so RowCount alone
  // cannot tell an empty day; RowEntry returning null does.
  EXPECT_EQ(page->GridCost->RowCount(), 2);
  EXPECT_EQ(page->RowEntry(1), nullptr);
  EXPECT_EQ(page->LabelRegisterMoney->text(), QStringLiteral("0"));
  EXPECT_TRUE(page->LabelRegisterMoneyRealStatus->isHidden());
}

TEST_F(CostPagesTest, EntriesAddedEditedDeletedAndAFailedSaveTold) {
  TFormCostList* page = GetFormCostList();
  page->SetDate(kCostDay);
  // Three quarters of a day is 18:00, the time the new row must show. The clock has to stay in
  // scope while entries are added.
  FixedClock clock(kCostDay + 0.75);
  Dialogs.Push(TDialogAnswer::FormDriven([this](QDialog& form) {
    auto& dlg = static_cast<TCostDlg&>(form);
    EXPECT_TRUE(dlg.RadioOut->isChecked());
    Choose(dlg.ComboCostKind, QStringLiteral("消耗品"));
    dlg.EBoxPrice->SetValue(Currency(2500));
    dlg.EBoxPrice->OnChange(dlg.EBoxPrice);
    dlg.ButtonOK->Click();
    return dlg.ModalResult();
  }));
  page->ButtonAddOut->Click();
  ASSERT_EQ(page->Costs()->Count(), 1);
  EXPECT_EQ(page->GridCost->Cells(1, 1), QStringLiteral("消耗品 "));
  EXPECT_EQ(page->GridCost->Cells(2, 1), QStringLiteral("-2,500"));
  EXPECT_EQ(page->GridCost->Cells(5, 1), QStringLiteral("18時00分"));
  // The table holds the price without a sign; the minus in the grid comes from the direction.
  EXPECT_EQ(F.Value(QStringLiteral("SELECT Price FROM Cost WHERE ShopID=1 AND SerialNo=1")).toDouble(), 2500.0);

  // Edited: the row changes in place.
  page->GridCost->SetRow(1);
  // The double click below acts on the grid's current row, so row 1 had to be selected first. One
  // row left in the table afterwards shows that the edit did not insert a second entry.
  Dialogs.Push(TDialogAnswer::FormDriven([](QDialog& form) {
    auto& dlg = static_cast<TCostDlg&>(form);
    dlg.EBoxPrice->SetValue(Currency(3000));
    dlg.EBoxPrice->OnChange(dlg.EBoxPrice);
    dlg.ButtonOK->Click();
    return dlg.ModalResult();
  }));
  page->GridCost->OnDblClick(page->GridCost);
  EXPECT_EQ(F.Rows(QStringLiteral("Cost")), 1);
  EXPECT_EQ(page->LabelTotalCost->text(), QStringLiteral("-3,000"));

  // A save that the table refuses is told, and the entry is not listed as stored.
  F.Session().ExecNative(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON Cost BEGIN SELECT RAISE(ABORT, 'locked'); END"));
  // The trigger makes every INSERT into Cost fail but leaves UPDATE and DELETE alone, so it can
  // stay in place for the deletion at the end of the test.
  Dialogs.Push(TDialogAnswer::FormDriven([this](QDialog& form) {
    auto& dlg = static_cast<TCostDlg&>(form);
    Choose(dlg.ComboCostKind, QStringLiteral("交通費"));
    dlg.EBoxPrice->SetValue(Currency(800));
    dlg.EBoxPrice->OnChange(dlg.EBoxPrice);
    dlg.ButtonOK->Click();
    return dlg.ModalResult();
  }));
  // This answers the error message, which is shown only after the entry form has been closed with
  // OK.
  Dialogs.Push(TDialogAnswer::Message(mrOk));
  page->ButtonAddIn->Click();
  EXPECT_TRUE(Dialogs.Last().Text.startsWith(QStringLiteral("入出金を保存できませんでした。")));
  EXPECT_EQ(Dialogs.Last().Type, TMsgDlgType::mtError);
  EXPECT_EQ(page->Costs()->Count(), 1);
  EXPECT_EQ(page->LabelTotalCost->text(), QStringLiteral("-3,000"));

  // Deleting asks first: Cancel keeps the entry, Yes removes it.
  page->GridCost->SetRow(1);
  // Answers are used in turn, so each deletion gets its own. The question names the category and
  // the signed amount as last edited, 3,000 and not 2,500.
  Dialogs.Push(TDialogAnswer::Message(mrCancel));
  page->ButtonDelCost->Click();
  EXPECT_EQ(Dialogs.Last().Text, QStringLiteral("経費項目\r\n消耗品  -3,000\r\nを削除してもよろしいですか？"));
  EXPECT_EQ(page->Costs()->Count(), 1);
  Dialogs.Push(TDialogAnswer::Message(mrYes));
  page->ButtonDelCost->Click();
  EXPECT_EQ(page->Costs()->Count(), 0);
  EXPECT_EQ(F.Rows(QStringLiteral("Cost")), 0);
}

class CostPageReadOnlyTest : public CostPagesTest {
 protected:
  // FRONT=0 takes the front desk role away, and with no OFFICE key the office panel stays hidden.
  CostPageReadOnlyTest() : CostPagesTest(QStringLiteral("[ApplicationKind]\nFRONT=0\n")) {}
};

TEST_F(CostPageReadOnlyTest, WithoutTheFrontDeskRoleNothingChanges) {
  F.AddCost(1, 1, kCostDay, -1, 500);
  TFormCostList* page = GetFormCostList();
  page->SetDate(kCostDay);
  for (TXvButton* b : {page->ButtonAddMorning, page->ButtonAddIn, page->ButtonAddOut, page->ButtonEditCost,
                       page->ButtonDelCost, page->ButtonCountRegisterMoney, page->ButtonCountRegisterMoney2})
    EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
  EXPECT_TRUE(page->PanelOffice->isHidden());
  EXPECT_FALSE(page->ButtonSlipList->isEnabled()) << "the slip list is not connected";
  page->GridCost->SetRow(1);
  // A real entry must be in the row; on a blank row no dialog would open for another reason and
  // the test would prove nothing.
  ASSERT_NE(page->RowEntry(1), nullptr);
  page->GridCost->OnDblClick(page->GridCost);
  // The handler is called directly because the button is disabled, so the handler itself has to
  // hold back as well.
  page->ButtonEditCostClick();
  EXPECT_TRUE(Dialogs.Log().isEmpty()) << "no entry dialog opens";
}

class CostPageOfficeTest : public CostPagesTest {
 protected:
  // With both roles set, the page can edit entries and also choose among the shops.
  CostPageOfficeTest() : CostPagesTest(QStringLiteral("[ApplicationKind]\nFRONT=1\nOFFICE=1\n")) {}
};

TEST_F(CostPageOfficeTest, AllShopsAndNewEntriesOfTheOwnShop) {
  TShop* branch = F.AddShop(2, QStringLiteral("支店"));
  // The sums for all shops are 1,000 + 2,000 = 3,000 in sales and 100 - 40 = 60 in entries, so
  // 3,060 is expected. The counts, 1 × 1,000 + 1 × 100 and 2 × 1,000, add up to 3,100.
  F.AddSlip({.Shop = 1, .SlipID = 1, .Date = kCostDay, .Cash = 1000});
  F.AddSlip({.Shop = 2, .SlipID = 1, .Date = kCostDay, .Cash = 2000});
  F.AddCost(1, 1, kCostDay, 1, 100);
  F.AddCost(2, 1, kCostDay, -1, 40);
  F.SetMoneyCount(1, kCostDay, 1, 1);
  F.SetMoneyCount(2, kCostDay, 2, 0);
  TFormCostList* page = GetFormCostList();
  page->SetDate(kCostDay);
  EXPECT_EQ(page->Shop(), CurrentShop) << "the front desk starts on its own shop";
  EXPECT_FALSE(page->PanelOffice->isHidden());
  EXPECT_TRUE(page->ComboShop->isEnabled());
  // 全店舗 is the last item, after the shops.
  const int all = page->ComboShop->count() - 1;
  EXPECT_EQ(page->ComboShop->itemText(all), QStringLiteral("全店舗"));
  page->ComboShop->setCurrentIndex(all);
  // Qt emits activated only for a choice made by the user, so the test sends it after setting the
  // index.
  Q_EMIT page->ComboShop->activated(all);
  // A null shop stands for all shops, so code that uses Shop() must allow for it.
  EXPECT_EQ(page->Shop(), nullptr);
  EXPECT_EQ(page->Costs()->Count(), 2);
  EXPECT_EQ(page->LabelCashSales->text(), QStringLiteral("3,000"));
  EXPECT_EQ(page->LabelRegisterMoney->text(), QStringLiteral("3,060"));
  EXPECT_EQ(page->LabelRegisterMoneyReal->text(), QStringLiteral("3,100")) << "the counts of both shops";
  EXPECT_FALSE(page->ButtonCountRegisterMoney->isEnabled()) << "the own shop's count is not made of others'";

  // Shown: the branch. A new entry still belongs to the PC's own shop.
  page->ComboShop->setCurrentIndex(page->ComboShop->findText(QStringLiteral("支店")));
  Q_EMIT page->ComboShop->activated(page->ComboShop->currentIndex());
  EXPECT_EQ(page->Shop(), branch);
  Dialogs.Push(TDialogAnswer::FormDriven([this](QDialog& form) {
    auto& dlg = static_cast<TCostDlg&>(form);
    Choose(dlg.ComboCostKind, QStringLiteral("消耗品"));
    dlg.ButtonOK->Click();
    return dlg.ModalResult();
  }));
  page->ButtonAddOut->Click();
  // Shop 1 had one entry and gets the new one; the branch still has its single entry, the only one
  // listed while it is shown.
  EXPECT_EQ(F.Value(QStringLiteral("SELECT COUNT(*) FROM Cost WHERE ShopID=1")).toInt(), 2);
  EXPECT_EQ(F.Value(QStringLiteral("SELECT COUNT(*) FROM Cost WHERE ShopID=2")).toInt(), 1);
  EXPECT_EQ(page->Costs()->Count(), 1) << "listed under its own shop only";

  // The branch's entry edited here stays the branch's.
  F.Session().ExecNative(QStringLiteral("UPDATE Cost SET CostKindID=3 WHERE ShopID=2"));
  // The UPDATE went past the page, so the page has to read the entry again before the dialog opens
  // with the category that OK asks for.
  page->RefreshPage();
  page->GridCost->SetRow(1);
  Dialogs.Push(TDialogAnswer::FormDriven([](QDialog& form) {
    auto& dlg = static_cast<TCostDlg&>(form);
    dlg.ComboMemo->setEditText(QStringLiteral("支店の備品"));
    dlg.ButtonOK->Click();
    return dlg.ModalResult();
  }));
  page->ButtonEditCost->Click();
  EXPECT_EQ(F.Value(QStringLiteral("SELECT Memo FROM Cost WHERE ShopID=2 AND SerialNo=1")).toString(),
            QStringLiteral("支店の備品"));
  // Two entries from the start and one added; the edit changed the branch's row and inserted
  // nothing.
  EXPECT_EQ(F.Rows(QStringLiteral("Cost")), 3);
}

TEST_F(CostPagesTest, TodayPageHooksStoreTheEntryAndTheCount) {
  FixedClock clock(kCostDay + 0.4);
  Dialogs.Push(TDialogAnswer::FormDriven([](QDialog& form) {
    auto& dlg = static_cast<TCostDlg&>(form);
    EXPECT_TRUE(dlg.RadioIn->isHidden()) << "the morning float";
    EXPECT_EQ(dlg.EBoxPrice->Value(), Currency(30000));
    dlg.ButtonOK->Click();
    return dlg.ModalResult();
  }));
  // The arguments are the direction, the starting price and whether it is the morning float. The
  // true is what hides the direction buttons in the form.
  EXPECT_TRUE(NewTodayCostEntry(1, Currency(30000), true));
  EXPECT_EQ(GetDModuleCost()->GetMorningMoneyOfDay(1, 1, kCostDay), Currency(30000));

  F.SetMoneyCount(1, kCostDay, 2, 0);  // counted earlier today: the dialog starts from it
  Dialogs.Push(TDialogAnswer::FormDriven([](QDialog& form) {
    auto& money = static_cast<TMoneyDlg&>(form);
    EXPECT_EQ(money.GetTotal(), Currency(2000));
    money.CountEntered(PieceRow(money, 10), QStringLiteral("3"));
    money.ButtonOK->Click();
    return money.ModalResult();
  }));
  EXPECT_TRUE(EditTodayMoneyCount());
  TMoneyCount stored{};
  GetDModuleCost()->LoadCoinCountOfDay(1, 1, kCostDay, stored);
  // Only piece 10 was typed in. The two 1,000-yen notes counted earlier come back with it, so a
  // later count adds to the day's stored count and does not wipe it.
  EXPECT_EQ(stored[10], 3);
  EXPECT_EQ(stored[7], 2);

  Dialogs.Push(TDialogAnswer::FormDriven([](QDialog& form) {
    auto& dlg = static_cast<TCostDlg&>(form);
    dlg.ButtonCancel->Click();
    return dlg.ModalResult();
  }));
  // Cancel gives false and writes nothing: the one row left in Cost is the morning float stored
  // above.
  EXPECT_FALSE(NewTodayCostEntry(-1, Currency(), false));
  EXPECT_EQ(F.Rows(QStringLiteral("Cost")), 1);
}

}  // namespace
}  // namespace vesmar::test
