// The customer editor driven offscreen on a fixture data folder: the mode of an opening and
// its record lock, the birthday block, hidden information and its password, the linked
// combos, the relation diagram and the history limits.
#include "../data/CustomerFolder.h"

#include "core/model/CustomerMasters.h"
#include "core/model/VesmarSlipClasses.h"
#include "core/settings/VesmarEnvironments.h"
#include "core/support/SharedLockFile.h"
#include "core/support/DModuleSecure.h"
#include "customers/editor/CustomerEditorSupport.h"
#include "customers/data/CustomerRelation.h"
#include "customers/editor/VesmarCustomerEditorFm.h"
#include "platform/inifile/IniFiles.h"
#include "platform/rtl/Formats.h"
#include "ui/controls/CheckGroupBox.h"
#include "ui/controls/StringGrid.h"
#include "ui/controls/VesmarDialogs.h"
#include "ui/controls/XvSecureUtils.h"
#include "ui/controls/XvSpinEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QImage>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>

#include <functional>
#include <vector>

namespace vesmar::test {
namespace {

// Inserts the row straight into the table, past the customer module, so neither the lock rules nor
// the save checks touch the fixture data. Columns not named here keep the table's defaults; a test
// that needs a birthday or a sex sets it with its own SQL.
void CustEdTestAddCustomer(TCustomerFolder& f, int shopID, int id, const QString& family = QStringLiteral("山田"),
                           const QString& address1 = QString()) {
  f.Exec(QStringLiteral("INSERT INTO Customer (ShopID, CustomerID, FamilyName, FirstName, Address1) VALUES (?, ?, ?, '花子', ?)"),
         {shopID, id, family, address1});
}

// A failed load is recorded with EXPECT because ASSERT cannot be used in a function that returns a
// value. The test then goes on with the object as New made it. The caller owns the customer and
// must keep it alive while the editor runs, since Execute gets the bare pointer.
std::unique_ptr<TCustomer> CustEdTestLoad(int shopID, int id) {
  auto c = TCustomer::New();
  EXPECT_TRUE(GetDModuleCustomer()->LoadCustomer(shopID, id, c.get())) << shopID << "-" << id;
  return c;
}

// Runs the editor on the customer; Drive gets the shown editor and gives the modal result.
bool CustEdTestRun(TScriptedDialogs& dialogs, TCustomerEditor& editor, TCustomer* customer,
                   const std::function<int(TCustomerEditor&)>& drive, bool showButtons = true) {
  // The answer is queued before Execute, which takes it when the editor opens. The lambda holds
  // drive by reference, so it has to run before this function returns.
  dialogs.Push(TDialogAnswer::FormDriven([&](QDialog& form) {
    // The cast is unchecked: the form that takes this answer has to be the editor, so no earlier
    // dialog may consume it.
    auto& e = static_cast<TCustomerEditor&>(form);
    const int r = drive(e);
    // A drive that hands back e.ModalResult() with no button having closed the form would give
    // mrNone; it is turned into a cancel so that the run ends.
    return r == mrNone ? int(mrCancel) : r;
  }));
  return editor.Execute(customer, showButtons);
}

// An empty string means that no PC holds the record; otherwise the text identifies the holder.
QString CustEdTestLockValue(int id) { return SharedLockFile->CustomerLockValue(id); }

}  // namespace

// Each row isolates one reason for the mode. A setting that forbids editing, a foreign shop
// without sharing and a key of another PC all open read-only; the remaining two open for editing,
// and of these just the shared one takes a key.
TEST(CustomerEditorMode, DecisionTableAndLocksIni) {
  struct Row {
    const char* Name;
    const char* Ini;
    int CustomerShop;
    // Puts a key of another PC on the record before the editor opens.
    bool OtherPcKey;
    bool ReadOnly;
    const char* Message;
    // Whether this PC's key is on the record during the opening. It is false for the read-only
    // rows, which take no key, and for data that is not shared, where no key is taken either.
    bool OwnKeyWhileOpen;
  } rows[] = {
      {"ReadOnly setting", "[Customer]\nReadOnly=1\n[Database]\nDataShared=1\n", 1, false, true, "編集は許可されていません", false},
      {"another shop, not shared", "", 2, false, true, "編集は許可されていません", false},
      {"another PC has it open", "[Database]\nDataShared=1\n", 1, true, true, "他で編集中のため変更は出来ません", false},
      {"shared and free", "[Database]\nDataShared=1\n", 1, false, false, "", true},
      {"not shared", "", 1, false, false, "", false},
  };
  const QString otherKey = QStringLiteral("FRONT-PC2,2026/12/15 09:00:00");
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Name);
    // A new folder per row keeps the settings, the record and the keys of one row out of the next.
    TCustomerFolder f(QString::fromUtf8(row.Ini));
    CustEdTestAddCustomer(f, row.CustomerShop, 5);
    auto editor = std::make_unique<TCustomerEditor>();
    TScriptedDialogs dialogs;
    // The foreign key has to be in place before Execute, because the mode is decided at the
    // opening.
    if (row.OtherPcKey) { ASSERT_TRUE(SharedLockFile->TryLockCustomerAs(5, otherKey)); }
    auto customer = CustEdTestLoad(row.CustomerShop, 5);
    bool okEnabled = false;
    QString keyWhileOpen;
    const bool accepted = CustEdTestRun(dialogs, *editor, customer.get(), [&](TCustomerEditor& e) {
      EXPECT_EQ(e.IsReadOnly(), row.ReadOnly);
      EXPECT_EQ(e.LabelReadOnly->text(), QString::fromUtf8(row.Message));
      okEnabled = e.ButtonOK->isEnabled() && e.ButtonVisit->isEnabled() && e.ButtonReserve->isEnabled();
      EXPECT_TRUE(e.ButtonCancel->isEnabled());
      // Read while the editor is still open: after a cancel the key is already gone, so a later
      // look could not tell whether one had been taken.
      keyWhileOpen = CustEdTestLockValue(5);
      // The read-only rows leave by cancel, the editable ones by OK, so the result of Execute
      // mirrors the mode.
      return row.ReadOnly ? int(mrCancel) : int(mrOk);
    });
    EXPECT_EQ(accepted, !row.ReadOnly);
    EXPECT_EQ(okEnabled, !row.ReadOnly);
    // The exact text is compared for the foreign key. Checking merely that it is not this PC's own
    // would also pass if the opening had wiped it.
    if (row.OtherPcKey)
      EXPECT_EQ(keyWhileOpen, otherKey);
    else
      EXPECT_EQ(TSharedLockFile::IsOwnValue(keyWhileOpen), row.OwnKeyWhileOpen) << keyWhileOpen.toStdString();
    if (accepted) {
      // The key stays until the caller's save, which releases it.
      EXPECT_EQ(TSharedLockFile::IsOwnValue(CustEdTestLockValue(5)), row.OwnKeyWhileOpen);
      // SaveCustomer answers with the customer's number on success, here 5, and with -1 when it
      // refuses.
      EXPECT_EQ(GetDModuleCustomer()->SaveCustomer(customer.get(), false), 5);
      EXPECT_TRUE(CustEdTestLockValue(5).isEmpty());
    }
    // A key left after an accepted opening is dropped by the event loop, so the loop has to run
    // before the final state is compared.
    QCoreApplication::processEvents();
    // Another PC's key survives the read-only opening untouched.
    EXPECT_EQ(CustEdTestLockValue(5), row.OtherPcKey ? otherKey : QString());
  }
}

// The two ways out differ in timing. A cancel has freed the key by the time Execute returns, with
// no events processed; an accept keeps it so that the caller can save under it, and the event loop
// clears it if no save came.
TEST(CustomerEditorMode, CancelAndUnsavedAcceptReleaseTheKeyAtTheEventLoop) {
  TCustomerFolder f(QStringLiteral("[Database]\nDataShared=1\n"));
  CustEdTestAddCustomer(f, 1, 7);
  auto editor = std::make_unique<TCustomerEditor>();
  TScriptedDialogs dialogs;
  auto customer = CustEdTestLoad(1, 7);
  EXPECT_FALSE(CustEdTestRun(dialogs, *editor, customer.get(), [](TCustomerEditor&) { return int(mrCancel); }));
  EXPECT_TRUE(CustEdTestLockValue(7).isEmpty());
  EXPECT_TRUE(CustEdTestRun(dialogs, *editor, customer.get(), [](TCustomerEditor& e) {
    // The reserve button closes the editor with an accepting result of its own, which is passed on
    // through ModalResult instead of being made up here.
    e.ButtonReserve->Click();
    return e.ModalResult();
  }));
  // The two request flags tell the caller what to open next, so the click on one button must leave
  // the other flag down.
  EXPECT_TRUE(editor->ReserveRequested);
  EXPECT_FALSE(editor->VisitRequested);
  EXPECT_FALSE(CustEdTestLockValue(7).isEmpty()) << "held for the caller's save";
  QCoreApplication::processEvents();
  EXPECT_TRUE(CustEdTestLockValue(7).isEmpty()) << "a caller that does not save does not leave the key behind";
}

// No editor is involved: the module checks the key and the setting itself when it writes, so code
// that saves without opening the editor meets the same refusals.
TEST(CustomerEditorLocks, TheWriterRefusesReadOnlyPcsAndRecordsOfAnotherPc) {
  {
    TCustomerFolder f(QStringLiteral("[Database]\nDataShared=1\n"));
    CustEdTestAddCustomer(f, 1, 3, QStringLiteral("元"));
    auto c = CustEdTestLoad(1, 3);
    c->FamilyName = QStringLiteral("変更");
    // The key appears after the customer was loaded, which shows that the check is made at the
    // moment of writing and not at loading.
    ASSERT_TRUE(SharedLockFile->TryLockCustomerAs(3, QStringLiteral("FRONT-PC2,2026/12/15 09:00:00")));
    EXPECT_EQ(GetDModuleCustomer()->SaveCustomer(c.get(), false), -1);
    // The stored name is read back with SQL, since the object in memory already holds the changed
    // one and would prove nothing.
    EXPECT_EQ(f.Value(QStringLiteral("SELECT FamilyName FROM Customer WHERE CustomerID = 3")).toString(), QStringLiteral("元"));
    // The foreign key has to go first, or this PC's own could not be put in its place.
    SharedLockFile->UnlockCustomer(3);
    // The same unsaved change is tried again under this PC's value; the holder of the key is the
    // one thing that differs from the refused attempt.
    ASSERT_TRUE(SharedLockFile->TryLockCustomerAs(3, CustomerLockValue()));
    EXPECT_EQ(GetDModuleCustomer()->SaveCustomer(c.get(), false), 3) << "this PC's own key";
    // A successful save also gives the key back.
    EXPECT_TRUE(CustEdTestLockValue(3).isEmpty());
  }
  {
    // Here there is neither sharing nor a key, so the refusal can come from the ReadOnly setting
    // alone.
    TCustomerFolder f(QStringLiteral("[Customer]\nReadOnly=1\n"));
    CustEdTestAddCustomer(f, 1, 3, QStringLiteral("元"));
    auto c = CustEdTestLoad(1, 3);
    c->FamilyName = QStringLiteral("変更");
    EXPECT_EQ(GetDModuleCustomer()->SaveCustomer(c.get(), false), -1);
    EXPECT_EQ(f.Value(QStringLiteral("SELECT FamilyName FROM Customer WHERE CustomerID = 3")).toString(), QStringLiteral("元"));
  }
}

// One editor and one customer go through three openings, each starting from what the last one left
// in the customer: a known date, then no birthday, then an unknown year set by hand.
TEST(CustomerEditorBirthday, UncheckedGroupStoresNoBirthdayAndTheYearToggleKeepsMonthAndDay) {
  TCustomerFolder f;
  CustEdTestAddCustomer(f, 1, 4);
  f.Exec(QStringLiteral("UPDATE Customer SET Birthday = ? WHERE CustomerID = 4"), {EncodeDate(1985, 5, 20)});
  auto editor = std::make_unique<TCustomerEditor>();
  TScriptedDialogs dialogs;
  auto customer = CustEdTestLoad(1, 4);
  ASSERT_TRUE(CustEdTestRun(dialogs, *editor, customer.get(), [](TCustomerEditor& e) {
    EXPECT_EQ(e.ComboYearType->currentIndex(), 3);  // Showa
    // Showa years count from 1926 as year 1, so 1985 is shown as 1985 - 1925 = 60.
    EXPECT_EQ(e.SBoxYear->Value(), 60);
    e.CBoxYearType->click();  // the year becomes unknown
    // An unknown year is held as a marker year inside the date, so month and day survive in the
    // same field. Code that reads the year has to test for the marker first.
    EXPECT_EQ(YearOf(e.Working()->Birthday), TCustomer::UnknownBirthYear);
    // isVisibleTo asks whether the control would show if the editor did, so the answer does not
    // depend on the offscreen window being on display.
    EXPECT_FALSE(e.SBoxYear->isVisibleTo(&e));
    EXPECT_EQ(e.SBoxMonth->Value(), 5);
    EXPECT_EQ(e.SBoxDay->Value(), 20);
    // Having no year is not the same as having no birthday: the group stays checked while month
    // and day are known.
    EXPECT_TRUE(e.GroupBirthday->Checked());
    e.CBoxYearType->click();  // known again: the remembered year
    EXPECT_EQ(e.Working()->Birthday, EncodeDate(1985, 5, 20));
    EXPECT_TRUE(e.SBoxYear->isVisibleTo(&e));
    // The spin boxes write through to the working copy at once. The caller's customer takes the
    // new day when the editor is accepted, which is checked after the run.
    e.SBoxDay->SetValue(21);
    EXPECT_EQ(e.Working()->Birthday, EncodeDate(1985, 5, 21));
    return int(mrOk);
  }));
  EXPECT_EQ(customer->Birthday, EncodeDate(1985, 5, 21));

  ASSERT_TRUE(CustEdTestRun(dialogs, *editor, customer.get(), [](TCustomerEditor& e) {
    // Unchecking the group outranks the date controls, which keep their last values.
    e.GroupBirthday->SetChecked(false);
    return int(mrOk);
  }));
  EXPECT_EQ(customer->Birthday, TCustomer::NoBirthday) << "whatever the spins show";

  // An unknown year whose remembered year is earlier than 1900 comes back as 1900.
  customer->Birthday = EncodeDate(TCustomer::UnknownBirthYear, 3, 3);
  // BirthYear holds the remembered year while the date itself carries the marker.
  customer->BirthYear = 1850;
  ASSERT_TRUE(CustEdTestRun(dialogs, *editor, customer.get(), [](TCustomerEditor& e) {
    EXPECT_TRUE(e.GroupBirthday->Checked());
    EXPECT_FALSE(e.CBoxYearType->isChecked());
    // Making the year known again restores the remembered one, raised to the lower bound: 1850
    // becomes 1900, and 3 March is kept.
    e.CBoxYearType->click();
    return int(mrOk);
  }));
  EXPECT_EQ(customer->Birthday, EncodeDate(1900, 3, 3));
}

TEST(CustomerEditorHiddenInfo, PanelsUnlockButtonAndPassword) {
  // The throttle's state belongs to the class and outlives an editor, so wrong attempts made in
  // another test could delay this one.
  TCustomerAccessThrottle::Reset();
  // The clock stands still at noon (half a day added to the date), so two clicks in a row happen
  // at the same moment until the test moves the time.
  FixedClock clock(EncodeDate(2026, 12, 15) + 0.5);
  {
    TCustomerFolder f(QStringLiteral("[Security]\nHideCustomerAccess=1\n"));
    CustEdTestAddCustomer(f, 1, 1, QStringLiteral("山田"), QStringLiteral("東京都"));
    // This customer has no address, and the expectations below show that a record with nothing to
    // hide keeps its address panel open under the same setting.
    CustEdTestAddCustomer(f, 1, 2, QStringLiteral("佐藤"));
    auto editor = std::make_unique<TCustomerEditor>();
    TScriptedDialogs dialogs;
    auto withAddress = CustEdTestLoad(1, 1);
    CustEdTestRun(dialogs, *editor, withAddress.get(), [](TCustomerEditor& e) {
      EXPECT_TRUE(e.PanelHide->isVisibleTo(&e));
      EXPECT_FALSE(e.PanelAddress->isVisibleTo(&e));
      EXPECT_FALSE(e.ButtonUnlock->isVisibleTo(&e)) << "no password configured";
      return int(mrCancel);
    });
    auto without = CustEdTestLoad(1, 2);
    CustEdTestRun(dialogs, *editor, without.get(), [](TCustomerEditor& e) {
      EXPECT_FALSE(e.PanelHide->isVisibleTo(&e));
      EXPECT_TRUE(e.PanelAddress->isVisibleTo(&e));
      return int(mrCancel);
    });
  }
  // The stored MD5 form (salted at the start) is accepted once and replaced by the salted
  // digest of the password.
  TCustomerFolder f(QStringLiteral("[Security]\nHideCustomerAccess=1\nCustomerAccessPassword=%1\n")
                        .arg(AccessPasswordMd5(QStringLiteral("ひみつ"))));
  CustEdTestAddCustomer(f, 1, 1, QStringLiteral("山田"), QStringLiteral("東京都"));
  auto editor = std::make_unique<TCustomerEditor>();
  TScriptedDialogs dialogs;
  auto customer = CustEdTestLoad(1, 1);
  CustEdTestRun(dialogs, *editor, customer.get(), [&](TCustomerEditor& e) {
    EXPECT_TRUE(e.ButtonUnlock->isVisibleTo(&e));
    // The answers are queued in the order in which the click will ask for them: first the password
    // prompt, then the message about the wrong entry.
    dialogs.Push(TDialogAnswer::Input(QStringLiteral("ちがう")));
    dialogs.Push(TDialogAnswer::Message(mrOk));
    e.ButtonUnlock->Click();
    EXPECT_EQ(dialogs.Last().Text, QStringLiteral("パスワードが無効です"));
    EXPECT_TRUE(e.PanelHide->isVisibleTo(&e));
    dialogs.Push(TDialogAnswer::Message(mrOk));  // at once again: refused without asking
    e.ButtonUnlock->Click();
    // The last dialog was a message and not an input, which shows that the second click was turned
    // away before the password was asked for.
    EXPECT_EQ(dialogs.Last().Kind, TDialogKind::Message);
    EXPECT_TRUE(dialogs.Last().Text.contains(QStringLiteral("しばらく待って")));
    // Moves the clock five seconds on; times are counted in days, hence the division. That is
    // enough for the wait after one wrong entry to be over.
    TVesmarClock::SetFixedNow(Now() + 5.0 / SecsPerDay);
    dialogs.Push(TDialogAnswer::Input(QStringLiteral("ひみつ")));
    e.ButtonUnlock->Click();
    EXPECT_FALSE(e.PanelHide->isVisibleTo(&e));
    EXPECT_TRUE(e.PanelAccess->isVisibleTo(&e));
    return int(mrCancel);
  });
  // The new digest is in the settings although the editor was cancelled: the replacement belongs
  // to the unlock and not to saving the customer.
  const QString stored = Environment->Security.CustomerAccessPassword;
  EXPECT_TRUE(stored.startsWith(QStringLiteral("PBKDF2:"))) << stored.toStdString();
  // The old digest must not live on inside the new text, in upper or lower case.
  EXPECT_FALSE(stored.contains(AccessPasswordMd5(QStringLiteral("ひみつ")), Qt::CaseInsensitive));
  // Starts as true so that the false expected below has to be written by the check itself: a
  // password already in the new form asks for no further replacement.
  bool upgraded = true;
  QString copy = stored;
  EXPECT_TRUE(CheckCustomerAccessPassword(QStringLiteral("ひみつ"), copy, upgraded));
  EXPECT_FALSE(upgraded);
  // The new form still tells a wrong password from the right one.
  EXPECT_FALSE(CheckCustomerAccessPassword(QStringLiteral("ちがう"), copy, upgraded));
  // The unlock lasts for one opening.
  CustEdTestRun(dialogs, *editor, customer.get(), [](TCustomerEditor& e) {
    EXPECT_TRUE(e.PanelHide->isVisibleTo(&e));
    return int(mrCancel);
  });
}

// Rank and area each have two combos, and a choice in either has to reach its partner. Both
// directions are tried, because a link that worked one way would leave the two pages disagreeing.
TEST(CustomerEditorCombos, RankAndAreaFollowBetweenTheGeneralAndTheAbcPage) {
  TCustomerFolder f(QStringLiteral("[ABC]\nEnabled=1\n"));
  // release hands the object over to the master list, so the test keeps no pointer to it.
  AreaList->Add(TNumberedObject::NewWithID(5, QStringLiteral("南区")).release());
  CustomerRankList->Add(TNumberedObject::NewWithID(1, QStringLiteral("A")).release());
  CustomerRankList->Add(TNumberedObject::NewWithID(2, QStringLiteral("B")).release());
  CustEdTestAddCustomer(f, 1, 8);
  auto editor = std::make_unique<TCustomerEditor>();
  TScriptedDialogs dialogs;
  auto customer = CustEdTestLoad(1, 8);
  ASSERT_TRUE(CustEdTestRun(dialogs, *editor, customer.get(), [](TCustomerEditor& e) {
    // If the text were missing, findText would give -1 and the combo would be cleared, and the
    // comparison on the next line would then fail.
    e.ComboCustomerRank2->setCurrentIndex(e.ComboCustomerRank2->findText(QStringLiteral("B")));
    EXPECT_EQ(e.ComboCustomerRank->currentText(), QStringLiteral("B"));
    e.ComboCustomerRank->setCurrentIndex(e.ComboCustomerRank->findText(QStringLiteral("A")));
    EXPECT_EQ(e.ComboCustomerRank2->currentText(), QStringLiteral("A"));
    // This area is not added above; it has to come with the fixture folder.
    e.ComboArea->setCurrentIndex(e.ComboArea->findText(QStringLiteral("北区")));
    EXPECT_EQ(e.ComboArea2->currentText(), QStringLiteral("北区"));
    e.ComboArea2->setCurrentIndex(e.ComboArea2->findText(QStringLiteral("南区")));
    EXPECT_EQ(e.ComboArea->currentText(), QStringLiteral("南区"));
    return int(mrOk);
  }));
  ASSERT_TRUE(customer->Rank && customer->Area);
  // The last choice made wins, whichever page it came from: rank A has number 1, and the area
  // picked on the second combo has number 5.
  EXPECT_EQ(customer->Rank->ID(), 1);
  EXPECT_EQ(customer->Area->ID(), 5);
}

// The canvas has two sizes. Up to eight relations fit on 5 × 5 cells, as the row with 8 shows; the
// ninth makes it 9 × 9, and every position is then laid out anew: index 0 moves from (2, 0) to (4,
// 2).
TEST(CustomerEditorRelations, DiagramCells) {
  struct Row {
    int Relations, Index, Cells, Col, RowNo;
  } rows[] = {{1, 0, 5, 2, 0}, {9, 0, 9, 4, 2}, {9, 8, 9, 5, 0}, {9, 4, 9, 6, 2}, {8, 7, 5, 0, 0}};
  for (const Row& r : rows) {
    EXPECT_EQ(RelationMapCells(r.Relations), r.Cells) << r.Relations;
    // The index counts from 0, and the number of relations is needed as well, because the same
    // index lies elsewhere on the larger canvas.
    const TRelationCell cell = RelationMapCell(r.Index, r.Relations);
    EXPECT_EQ(QPoint(cell.Col, cell.Row), QPoint(r.Col, r.RowNo)) << r.Relations << " relations, index " << r.Index;
  }
  // Through the page: nine stored relations on the 9 × 9 canvas.
  TCustomerFolder f;
  // Ten customers give one owner and nine related ones, the smallest number that needs the larger
  // canvas.
  for (int id = 1; id <= 10; ++id) CustEdTestAddCustomer(f, 1, id, QStringLiteral("客%1").arg(id));
  auto owner = CustEdTestLoad(1, 1);
  // Keeps the related customers alive for the whole test, since the relations are made from bare
  // pointers to them.
  std::vector<std::unique_ptr<TCustomer>> related;
  for (int id = 2; id <= 10; ++id) {
    related.push_back(CustEdTestLoad(1, id));
    auto rel = TCustomerRelation::NewFor(owner.get(), 9, related.back().get());
    ASSERT_TRUE(GetDModuleCustomer()->SaveRelation(rel.get()));
  }
  auto editor = std::make_unique<TCustomerEditor>();
  TScriptedDialogs dialogs;
  CustEdTestRun(dialogs, *editor, owner.get(), [](TCustomerEditor& e) {
    e.PageCustomer->setCurrentWidget(e.SheetRelation);
    EXPECT_EQ(e.RelationMapCellCount(), 9);
    // Row 0 of the grid is the heading, so row 1 is relation index 0 and shows customer 2; row 9
    // is index 8 and shows customer 10.
    EXPECT_EQ(e.GridRelation->Cells(1, 1), QStringLiteral("2"));
    // RelationRowCell takes the grid row and not the index. Row 1 therefore has to match the
    // table's entry for index 0, (4, 2), and row 9 the one for index 8, (5, 0).
    EXPECT_EQ(e.RelationRowCell(1), QPoint(4, 2));
    EXPECT_EQ(e.GridRelation->Cells(1, 9), QStringLiteral("10"));
    EXPECT_EQ(e.RelationRowCell(9), QPoint(5, 0));
    EXPECT_EQ(e.ImageRelation->width(), 9 * RelationCellSize);
    return int(mrCancel);
  });
}

// Going from all the history to a shorter limit can be served from the slips in memory; going back
// cannot, as the dropped ones are gone. The number of reads tells the two apart.
TEST(CustomerEditorHistory, ShorterLimitTrimsInMemoryAndAllReloads) {
  TCustomerFolder f(QStringLiteral("[CustomerEditor]\nHistoryLoadType=0\nHistorySortType=0\n"));
  FixedClock clock(EncodeDate(2026, 12, 15));
  CustEdTestAddCustomer(f, 1, 6);
  int reads = 0;
  // The hook takes the place of reading the tables and counts its calls. It expects limit 0,
  // meaning all the history, for both reads of this test.
  CustomerEditorHooks().LoadHistory = [&reads](TCustomer*, TVesmarSlipList* list, int limit) {
    ++reads;
    EXPECT_EQ(limit, 0);
    for (int i = 0; i < 20; ++i) {
      auto slip = TVesmarSlip::New();
      slip->SetID(100 + i);
      // The slips run from the newest backwards, 30 days apart: number 100 is of 1 December 2026
      // and number 119 lies 570 days earlier.
      slip->SetDate(EncodeDate(2026, 12, 1) - 30 * i);
      list->Add(slip.release());
    }
  };
  auto editor = std::make_unique<TCustomerEditor>();
  TScriptedDialogs dialogs;
  auto customer = CustEdTestLoad(1, 6);
  CustEdTestRun(dialogs, *editor, customer.get(), [&](TCustomerEditor& e) {
    e.PageCustomer->setCurrentWidget(e.SheetHistory);
    // Turning to the history page costs one read; this is the base that the later counts are
    // measured against.
    EXPECT_EQ(reads, 1);
    EXPECT_EQ(e.HistorySlips()->Count(), 20);
    EXPECT_EQ(e.LabelCount->text(), QStringLiteral("20 回 "));
    e.ComboHistoryType->setCurrentIndex(1);  // "過去5回分まで"
    EXPECT_EQ(reads, 1) << "trimmed without reading the tables";
    EXPECT_EQ(e.HistorySlips()->Count(), 5);
    // The five left are the newest, 100 to 104. The bound by Count keeps GetItem within the list
    // if the expectation on the count has already failed.
    for (int i = 0; i < std::min(5, e.HistorySlips()->Count()); ++i) EXPECT_EQ(e.HistorySlips()->GetItem(i)->ID(), 100 + i);
    EXPECT_EQ(e.LabelLimitInfo->text(), QStringLiteral("過去5回分までのデータです"));
    // The choice goes into the settings as soon as it is made, even though this editor will be
    // cancelled.
    EXPECT_EQ(Environment->CustomerEditor.HistoryLoadType, 1);
    e.ComboHistoryType->setCurrentIndex(0);
    EXPECT_EQ(reads, 2) << "all the history is read again";
    return int(mrCancel);
  });
  // The hook is global and refers to a local counter, so it has to be removed before the test
  // ends.
  CustomerEditorHooks().LoadHistory = nullptr;
}

// The summary of the visits: technique sales, goods sales and 総売上(税抜) without tax,
// whatever tax type each slip was entered in (a slip entered with tax included holds its
// sales with the tax: 11,000 with 1,000 of tax is 10,000 without, its technique 5,500 is
// 5,000); the slip list's 技術売上 and 店販売上 are the technique and goods sales.
TEST(CustomerEditorHistory, TheSummaryIsWithoutTaxWhateverTheSlipsWereEnteredIn) {
  TCustomerFolder f(QStringLiteral("[CustomerEditor]\nHistoryLoadType=0\nHistorySortType=0\n"));
  FixedClock clock(EncodeDate(2026, 12, 15));
  CustEdTestAddCustomer(f, 1, 6);
  CustomerEditorHooks().LoadHistory = [](TCustomer*, TVesmarSlipList* list, int) {
    // Type 2 holds its sales with the tax included, type 1 without it: 3,000 plus 300 of tax makes
    // a total of 3,300. One slip of each type shows whether the summary converts the first and
    // leaves the second alone.
    const struct {
      int TaxType;
      double Sales, Tax, Total, Tech, Item;
    } slips[] = {{2, 11000, 1000, 11000, 5500, 5500}, {1, 3000, 300, 3300, 3000, 0}};
    int id = 100;
    for (const auto& s : slips) {
      auto slip = TVesmarSlip::New();
      slip->SetID(id);
      // The first slip is of 1 December 2026 and the second of 1 November, 30 days before.
      slip->SetDate(EncodeDate(2026, 12, 1) - 30 * (id - 100));
      slip->TaxType = static_cast<uint8_t>(s.TaxType);
      slip->TaxRate = 0.1;
      slip->AutoCalc = false;
      // The slots are numbered from 1: sales, tax, total, technique sales, goods sales.
      slip->SetSales(1, Currency(s.Sales));
      slip->SetSales(2, Currency(s.Tax));
      slip->SetSales(3, Currency(s.Total));
      slip->SetSales(4, Currency(s.Tech));
      slip->SetSales(5, Currency(s.Item));
      list->Add(slip.release());
      ++id;
    }
  };
  auto editor = std::make_unique<TCustomerEditor>();
  TScriptedDialogs dialogs;
  auto customer = CustEdTestLoad(1, 6);
  CustEdTestRun(dialogs, *editor, customer.get(), [&](TCustomerEditor& e) {
    e.PageCustomer->setCurrentWidget(e.SheetHistory);
    // Builds the text of a label, with thousands separated and a blank behind, so 8000 gives
    // "8,000 ". The average label and the grid cells have no such blank, which is why they are
    // compared with the trimmed text.
    const auto yen = [](double v) { return FormatFloat(QStringLiteral(",0"), v) + u' '; };
    EXPECT_EQ(e.LabelTechSalesWithoutTax->text(), yen(8000)) << "5,000 + 3,000";
    // All of it comes from the first slip: 5,500 with the tax is 5,000 without, and the second
    // slip has no goods.
    EXPECT_EQ(e.LabelItemSalesWithoutTax->text(), yen(5000));
    EXPECT_EQ(e.LabelTotalSalesWithoutTax->text(), yen(13000)) << "10,000 + 3,000";
    EXPECT_EQ(e.LabelAvgTotal->text(), yen(6500).trimmed()) << "13,000 / 2";
    // The list shows the amount as it was entered, 5,500 with the tax, while the summary above
    // counts the same sale as 5,000.
    EXPECT_EQ(e.GridSlip->Cells(4, 1), yen(5500).trimmed());
    EXPECT_EQ(e.GridSlip->Cells(5, 1), yen(5500).trimmed());
    EXPECT_EQ(e.GridSlip->Cells(4, 2), yen(3000).trimmed());
    EXPECT_EQ(e.GridSlip->Cells(5, 2), yen(0).trimmed());
    return int(mrCancel);
  });
  // Left in place, the hook would go on feeding these two slips to later tests.
  CustomerEditorHooks().LoadHistory = nullptr;
}

// The summary's counts: a technique visit has technique sales above 0; the averages and the
// interval show " - " without a divisor; the interval is the days from the first visit to
// the last over the visits less one.
TEST(CustomerEditorHistory, TheSummaryCountsTechniqueVisitsAndTheInterval) {
  struct Visit {
    TDateTime Date;
    double Tech, Item;
  };
  // The expected texts are compared whole, so the blanks behind the units are part of them.
  struct Row {
    const char* Name;
    std::vector<Visit> Visits;
    QString Count, TechCount, AvgTech, AvgTotal, Interval;
  };
  const TDateTime dec1 = EncodeDate(2026, 12, 1);
  // The mixed row separates the divisors: the technique average is 5,000 / 1 visit, the total
  // average 7,000 / 2 visits. In the last row the first and last visits are 60 days apart, and 60
  // / (3 - 1) gives 30 days.
  const Row rows[] = {
      {"no visit", {}, QStringLiteral("0 回 "), QStringLiteral("0 人 "), QStringLiteral(" - "), QStringLiteral(" - "),
       QStringLiteral(" - ")},
      {"goods only", {{dec1, 0, 2000}}, QStringLiteral("1 回 "), QStringLiteral("0 人 "), QStringLiteral(" - "),
       QStringLiteral("2,000"), QStringLiteral(" - ")},
      {"two visits, one with technique",
       {{dec1, 5000, 0}, {dec1 - 30, 0, 2000}},
       QStringLiteral("2 回 "), QStringLiteral("1 人 "), QStringLiteral("5,000"), QStringLiteral("3,500"),
       QStringLiteral("30日")},
      {"three visits",
       {{dec1, 5000, 0}, {dec1 - 30, 4000, 0}, {dec1 - 60, 3000, 0}},
       QStringLiteral("3 回 "), QStringLiteral("3 人 "), QStringLiteral("4,000"), QStringLiteral("4,000"),
       QStringLiteral("30日")},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Name);
    TCustomerFolder f(QStringLiteral("[CustomerEditor]\nHistoryLoadType=0\nHistorySortType=0\n"));
    FixedClock clock(EncodeDate(2026, 12, 15));
    CustEdTestAddCustomer(f, 1, 6);
    // The hook refers to the current row, so it is set anew in each pass and removed at its end.
    CustomerEditorHooks().LoadHistory = [&row](TCustomer*, TVesmarSlipList* list, int) {
      int id = 100;
      for (const Visit& v : row.Visits) {
        auto slip = TVesmarSlip::New();
        slip->SetID(id++);
        slip->SetDate(v.Date);
        // Type 1 amounts are without tax, so the averages follow directly from the figures in the
        // table.
        slip->TaxType = 1;
        slip->TaxRate = 0.1;
        slip->AutoCalc = false;
        slip->SetSales(1, Currency(v.Tech + v.Item));
        slip->SetSales(2, Currency((v.Tech + v.Item) / 10));
        slip->SetSales(3, Currency((v.Tech + v.Item) * 1.1));
        slip->SetSales(4, Currency(v.Tech));
        slip->SetSales(5, Currency(v.Item));
        list->Add(slip.release());
      }
    };
    auto editor = std::make_unique<TCustomerEditor>();
    TScriptedDialogs dialogs;
    auto customer = CustEdTestLoad(1, 6);
    CustEdTestRun(dialogs, *editor, customer.get(), [&](TCustomerEditor& e) {
      e.PageCustomer->setCurrentWidget(e.SheetHistory);
      EXPECT_EQ(e.LabelCount->text(), row.Count);
      EXPECT_EQ(e.LabelTechCount->text(), row.TechCount);
      EXPECT_EQ(e.LabelAvgTech->text(), row.AvgTech);
      EXPECT_EQ(e.LabelAvgTotal->text(), row.AvgTotal);
      EXPECT_EQ(e.LabelInterval->text(), row.Interval);
      return int(mrCancel);
    });
    CustomerEditorHooks().LoadHistory = nullptr;
  }
}

// Tests the trimming function by itself. The limits are the positions in the history combo, where
// 0 is all and 1 is five slips.
TEST(CustomerEditorHistory, YearLimitsTrimOnlyWhenTheLoadedSlipsReachBeyond) {
  const TDateTime today = EncodeDate(2026, 12, 15);
  struct Row {
    const char* Name;
    int Limit;
    TDateTime Oldest;
    // The expected return value, which is true when slips were cut from the list; in the rows with
    // false the list keeps its three slips.
    bool Trimmed;
    int Left;
  } rows[] = {
      {"one year, older slips loaded", 4, EncodeDate(2024, 1, 1), true, 2},
      {"one year, nothing older loaded", 4, EncodeDate(2026, 1, 10), false, 3},
      {"three years, nothing older loaded", 6, EncodeDate(2024, 1, 1), false, 3},
      {"five slips, three loaded", 1, EncodeDate(2024, 1, 1), false, 3},
      {"all", 0, EncodeDate(2024, 1, 1), false, 3},
  };
  for (const Row& r : rows) {
    TVesmarSlipList list(true);
    // The first two slips lie within every limit tried here, so the third decides. Seen from 15
    // December 2026, one year drops 1 January 2024 but keeps 10 January 2026, and three years
    // still reach 1 January 2024.
    const TDateTime dates[] = {EncodeDate(2026, 12, 1), EncodeDate(2026, 6, 1), r.Oldest};
    for (int i = 0; i < 3; ++i) {
      auto slip = TVesmarSlip::New();
      slip->SetID(i + 1);
      slip->SetDate(dates[i]);
      list.Add(slip.release());
    }
    EXPECT_EQ(TrimHistoryList(&list, r.Limit, today), r.Trimmed) << r.Name;
    EXPECT_EQ(list.Count(), r.Left) << r.Name;
  }
}

// ---- the look of the general page and the tabs ------------------------------------------------

// The rows of a rendered rectangle that hold text (dark pixels): first and last, -1 when none.
std::pair<int, int> CustEdTestTextRows(const QImage& image, const QRect& rect) {
  int first = -1, last = -1;
  for (int y = rect.top(); y <= rect.bottom(); ++y)
    for (int x = rect.left(); x <= rect.right(); ++x)
      if (qGray(image.pixel(x, y)) < 100) {
        // The first dark row is noted once, while the last one moves down with each further row
        // that has text. One dark pixel settles a row, so the rest of it is skipped.
        if (first < 0) first = y;
        last = y;
        break;
      }
  // Text on rows 6 to 14 gives {6, 14}; both stay -1 when the rectangle holds no dark pixel, which
  // callers have to check before reckoning with them.
  return {first, last};
}

TEST(CustomerEditorLook, TheSexBoxShowsBothChoicesAndTheTabsAreDrawnCentred) {
  TCustomerFolder f;
  f.Exec(QStringLiteral("INSERT INTO Customer (ShopID, CustomerID, FamilyName, FirstName, Sexuality) "
                        "VALUES (1, 5, '山田', '花子', 1)"));
  auto editor = std::make_unique<TCustomerEditor>();
  TScriptedDialogs dialogs;
  auto customer = CustEdTestLoad(1, 5);
  CustEdTestRun(dialogs, *editor, customer.get(), [&](TCustomerEditor& e) {
    // The geometry and the drawing are examined here, so the editor is shown and its pending
    // layout events are run first.
    e.show();
    QCoreApplication::processEvents();
    // 性別: both choices whole inside the box, the customer's one ticked.
    const QList<QRadioButton*> radios = e.RadioSexuality->findChildren<QRadioButton*>();
    EXPECT_EQ(radios.size(), 2);
    for (QRadioButton* r : radios) {
      SCOPED_TRACE(r->text().toStdString());
      EXPECT_TRUE(r->isVisible());
      // A widget's geometry is given in its parent's coordinates, so this comparison relies on the
      // radio buttons being direct children of the box.
      EXPECT_TRUE(e.RadioSexuality->contentsRect().contains(r->geometry())) << r->y() << " " << r->height();
      EXPECT_GE(r->height(), r->sizeHint().height());
      EXPECT_GE(r->width(), r->sizeHint().width());
    }
    EXPECT_EQ(e.RadioSexuality->ItemIndex(), 1);

    // The tabs of the three page controls: the form's colour behind a centred caption, the
    // active one centred in its tab, the others at its foot.
    for (const char* name : {"PageCustomer", "PageHistory", "PageAction"}) {
      SCOPED_TRACE(name);
      auto* pages = e.findChild<QTabWidget*>(QString::fromLatin1(name));
      // A missing control is reported and the loop moves on, since FAIL cannot be used in a lambda
      // that returns a value and the pointer must not be followed.
      if (!pages) {
        ADD_FAILURE() << "no page control";
        continue;
      }
      QTabBar* bar = pages->tabBar();
      // At its preferred size the bar has room for all its tabs, so none is cut off or scrolled
      // out of the picture.
      bar->resize(bar->sizeHint());
      const QImage image = bar->grab().toImage();
      const QColor back = pages->palette().color(QPalette::Window);
      for (int i = 0; i < bar->count(); ++i) {
        // A hidden tab is not drawn, so there is nothing of it to measure.
        if (!bar->isTabVisible(i)) continue;
        SCOPED_TRACE(bar->tabText(i).toStdString());
        const QRect tab = bar->tabRect(i);
        EXPECT_FALSE(tab.isEmpty());
        // The samples lie one pixel in from the upper corners, clear of the outermost edge and of
        // the caption in the middle.
        EXPECT_EQ(QColor(image.pixel(tab.left() + 1, tab.top() + 1)), back);
        EXPECT_EQ(QColor(image.pixel(tab.right() - 1, tab.top() + 1)), back);
        const auto [top, bottom] = CustEdTestTextRows(image, tab);
        EXPECT_GE(top, 0) << "no caption drawn";
        // Comparing the sums of top and bottom avoids halving, so the allowed 4 means 2 pixels off
        // centre: text on rows 6 to 14 in a tab of rows 0 to 19 gives 20 against 19. For the other
        // tabs the lowest text row has to be within 4 pixels of the foot.
        if (i == bar->currentIndex())
          EXPECT_LE(std::abs((top + bottom) - (tab.top() + tab.bottom())), 4) << top << "-" << bottom;
        else
          EXPECT_GE(bottom, tab.bottom() - 4) << top << "-" << bottom;
      }
    }
    return int(mrCancel);
  });
}

// "前回担当者" belongs to the customer shown: a customer without earlier slips, or a new one,
// never shows the previous customer's rows.
TEST(CustomerEditorLastStaffs, ANewCustomerDoesNotShowThePreviousCustomersStaff) {
  TCustomerFolder f;
  CustEdTestAddCustomer(f, 1, 5);
  CustEdTestAddCustomer(f, 1, 6, QStringLiteral("佐藤"));
  TVisitType* cut = TVisitType::NewWithID(1, QStringLiteral("カット")).release();
  VisitTypeList->AddItem(cut, false);  // owned by the master list
  // Both lists hold the same object, which matters when they are emptied at the end.
  ShopVisitTypeList->AddItem(cut, false);
  // The staff member stays with the test, and the slips made in the hook point to it, so it has to
  // outlive the editor runs.
  auto staff = TStaff::NewWithID(3, QString());
  staff->FamilyName = QStringLiteral("山田");
  staff->FirstName = QStringLiteral("花子");
  CustomerEditorHooks().LoadLastSlips = [&](TVesmarSlip* slip) {
    // Customer 6 gets no earlier slip, so whatever its row shows could only have been left over
    // from customer 5.
    if (slip->Customer()->ID() != 5) return;
    auto last = TVesmarSlip::New();
    last->SetDate(EncodeDate(2026, 11, 1));
    last->VisitTypes()->GetItem(0)->SetStaff(staff.get());
    // The earlier slip hangs on the single visit type and passes into its ownership.
    slip->VisitTypes()->GetItem(0)->SetPreviousSlip(std::move(last));
  };
  auto editor = std::make_unique<TCustomerEditor>();
  TScriptedDialogs dialogs;
  // Opens the same editor for the given customer and copies the first data row while the form is
  // up. Reusing one editor is the point, as a new one would have no old rows to show.
  auto rowOf = [&](TCustomer* c) {
    QStringList cells;
    CustEdTestRun(dialogs, *editor, c, [&](TCustomerEditor& e) {
      cells = e.GridLastStaffs->Rows(1);
      return int(mrCancel);
    });
    return cells;
  };
  auto five = CustEdTestLoad(1, 5);
  EXPECT_EQ(rowOf(five.get()), QStringList({QStringLiteral("カット"), QStringLiteral("山田 花子"),
                                           QStringLiteral("2026年11月1日")}));
  auto six = CustEdTestLoad(1, 6);
  // The visit type still has its row; just the staff and the date are empty.
  EXPECT_EQ(rowOf(six.get()), QStringList({QStringLiteral("カット"), QString(), QString()}));
  // Going back to the first customer shows that the row is filled anew and was not blanked for
  // good.
  EXPECT_EQ(rowOf(five.get()).value(1), QStringLiteral("山田 花子"));
  // A customer without a number gets not even the name of the visit type.
  auto unnumbered = TCustomer::New();
  EXPECT_EQ(rowOf(unnumbered.get()), QStringList({QString(), QString(), QString()}));

  // The hook refers to the local staff pointer, so it is removed before that goes out of scope.
  CustomerEditorHooks().LoadLastSlips = {};
  // The shop's list is emptied first: the master list owns the visit type, and clearing it first
  // would leave the shop's list with a dangling pointer.
  ShopVisitTypeList->Clear();
  VisitTypeList->Clear();
}

}  // namespace vesmar::test
