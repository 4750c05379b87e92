// The slip editor window on a real data folder and lock folder: the buttons by status, the
// read-only rules with the record lock in Locks.ini, the OK paths with recording fakes of
// the checker and the pay dialog, list browsing and the change history.
#include "../storage/SlipStorageFolder.h"

#include "core/settings/VesmarEnvironments.h"
#include "core/support/SharedLockFile.h"
#include "platform/inifile/IniFiles.h"
#include "slips/editor/FormSlip.h"
#include "slips/storage/VesmarSlipDm.h"
#include "slips/editor/SlipEditorStaffs.h"
#include "ui/controls/ScreenArea.h"
#include "ui/controls/VesmarDialogs.h"
#include "ui/dates/XvDatePicker.h"

#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <functional>
#include <memory>

namespace vesmar::test {
namespace {

// Runs the slip editor as a modal window and checks its state by slip status, settings and record
// lock, then what OK, Cancel and browsing leave behind in the slip, the tables and Locks.ini.
// SlipEditorDrive turns a set of checks and a closing button into a queued dialog answer, which
// runs when EditSlip, ShowSlip or EditSlipList opens the window. Answers for nested prompts are
// pushed from inside those checks, just before the click that needs them. This recorder takes the
// place of the checker and the pay dialog: it notes the calls in order and returns preset results,
// so a test can refuse either step.
class SlipEditorRecorder : public TSlipEditorHandOver {
 public:
  bool CheckSlip(TVesmarSlip* slip) override {
    Calls << QStringLiteral("check");
    Seen = slip;
    return CheckResult;
  }
  bool PayNewSlip(TVesmarSlip*) override {
    Calls << QStringLiteral("pay");
    return PayResult;
  }
  QStringList Calls;
  TVesmarSlip* Seen = nullptr;
  bool CheckResult = true;
  bool PayResult = true;
};

// A folder with shop 1 (current) and 2, and a slip of the given status and shop.
struct SlipEditorWorld {
  // Shops and the other masters are added before any slip exists, because MakeSlip uses the shop
  // pointers kept here.
  explicit SlipEditorWorld(const QString& ini) : Folder(ini) {
    Shop1 = Folder.AddShop(1, QStringLiteral("銀座店"));
    Shop2 = Folder.AddShop(2, QStringLiteral("渋谷店"));
    Folder.AddVisitType(1, QStringLiteral("カット"));
    Folder.AddCustomerType(1, QStringLiteral("新規"));
  }
  ~SlipEditorWorld() { FreeSlipEditors(); }

  // Without a shop the slip belongs to shop 1, the current one. The customer stays with shop 1 in
  // either case, so a slip of another shop differs only in its own Shop.
  std::unique_ptr<TVesmarSlip> MakeSlip(int status, TShop* shop = nullptr) {
    auto slip = TVesmarSlip::New();
    slip->Shop = shop ? shop : Shop1;
    slip->SetDate(Date());
    slip->InTime = Now();
    auto customer = TCustomer::New();
    customer->SetID(25);
    customer->Shop = Shop1;
    customer->FamilyName = QStringLiteral("鈴木");
    slip->SetCustomer(std::move(customer));
    slip->SetStatus(status);
    return slip;
  }
  QString LocksIni() const { return Environment->LockFileDir + QStringLiteral("Locks.ini"); }
  // Asks the shared lock file itself and not the editor, so the tests see what another PC would
  // see.
  bool KeyInLocks(const QString& key) const { return SharedLockFile->IsSlipLocked(key); }

  TSlipStorageFolder Folder;
  TShop* Shop1 = nullptr;
  TShop* Shop2 = nullptr;
};

// Runs one modal use: inspect sees the shown window, then the given button (by name) is
// clicked; further clicks may follow inside inspect.
TDialogAnswer SlipEditorDrive(std::function<void(TSlipEditor&)> inspect, const char* closeWith) {
  // The arguments are captured by value because the answer runs long after SlipEditorDrive has
  // returned. What inspect itself refers to must still live until the window closes. The cast
  // below is valid only for a slip editor window.
  return TDialogAnswer::FormDriven([inspect, closeWith](QDialog& form) {
    auto& ed = static_cast<TSlipEditor&>(form);
    ed.show();
    if (inspect) inspect(ed);
    // A null name means that inspect has done the closing itself.
    if (closeWith) {
      auto* button = ed.findChild<TXvButton*>(QString::fromLatin1(closeWith));
      EXPECT_NE(button, nullptr) << closeWith;
      if (button) QTest::mouseClick(button, Qt::LeftButton);
    }
    ed.hide();
    // If the click did not close the window, as with a disabled OK button, the use ends as Cancel
    // instead of reporting mrNone.
    return ed.ModalResult() == mrNone ? int(mrCancel) : ed.ModalResult();
  });
}

TEST(SlipEditorWindow, CaptionsAndBoxesByStatus) {
  struct Row {
    int Status;
    const char* Ini;
    const char* OK;
    const char* Cancel;
    bool Completed, Locked, History;
  };
  const char* on = "[Slip]\nCompletedType=1\nLockType=1\nEnabledUpdateLog=1\n";
  const char* off = "[Slip]\nCompletedType=0\nLockType=0\nEnabledUpdateLog=0\n";
  // Statuses 0 to 2 show neither boxes nor history even with the settings on. Statuses 3 to 5 show
  // them, and the last row proves that the settings can turn them off.
  const Row rows[] = {
      {0, on, "来店", "キャンセル", false, false, false}, {1, on, "清算", "閉じる", false, false, false},
      {2, on, "清算", "閉じる", false, false, false},     {3, on, "OK", "キャンセル", true, true, true},
      {4, on, "OK", "キャンセル", true, true, true},      {5, on, "OK", "キャンセル", true, true, true},
      {3, off, "OK", "キャンセル", false, false, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << "status " << row.Status << (row.Ini == on ? " on" : " off"));
    SlipEditorWorld w(QString::fromLatin1(row.Ini));
    auto slip = w.MakeSlip(row.Status);
    TScriptedDialogs dialogs;
    dialogs.Push(SlipEditorDrive(
        [&](TSlipEditor& ed) {
          EXPECT_EQ(ed.ButtonOK->Caption(), QString::fromUtf8(row.OK));
          EXPECT_EQ(ed.ButtonCancel->Caption(), QString::fromUtf8(row.Cancel));
          EXPECT_EQ(!ed.CBoxCompleted->isHidden(), row.Completed);
          EXPECT_EQ(!ed.CBoxLocked->isHidden(), row.Locked);
          EXPECT_EQ(!ed.LabelCompleted->isHidden(), !row.Completed) << "the label stands in for the box";
          EXPECT_EQ(ed.PageControl->isTabVisible(ed.PageControl->indexOf(ed.PageUpdateLog)), row.History);
          EXPECT_EQ(ed.ComboStatus->currentIndex(), row.Status);
          EXPECT_FALSE(ed.IsReadOnly());
        },
        "ButtonCancel"));
    // Closing with ButtonCancel makes EditSlip return false whatever the status or caption.
    EXPECT_FALSE(SlipEditor()->EditSlip(slip.get()));
    // An empty queue proves that the window really opened and the checks in it ran.
    EXPECT_EQ(dialogs.Pending(), 0);
  }
}

// The read-only rules, each with what Locks.ini holds during and after the window.
TEST(SlipEditorWindow, ReadOnlyRulesAndTheRecordLock) {
  struct Row {
    const char* Name;
    const char* Ini;
    bool OtherShop;
    bool KeyOfAnotherPC;
    bool ReadOnly;
    const char* Note;
    bool KeyDuring;
    bool KeyAfter;
  };
  // With shared data the key decides, so even another shop's slip can be edited. Without it no key
  // is used, and the shop decides instead. The ReadOnly setting comes before both and takes no
  // key.
  const Row rows[] = {
      {"setting ReadOnly", "[Slip]\nReadOnly=1\n[Database]\nDataShared=1\n", false, false, true,
       "編集は許可されていません", false, false},
      {"unshared, own shop", "", false, false, false, "", false, false},
      {"unshared, other shop", "", true, false, true, "他店舗の伝票のため変更は出来ません", false, false},
      {"shared, free", "[Database]\nDataShared=1\n", false, false, false, "", true, false},
      {"shared, other shop still locks", "[Database]\nDataShared=1\n", true, false, false, "", true, false},
      {"shared, key of another PC", "[Database]\nDataShared=1\n", false, true, true,
       "他で編集中のため変更は出来ません", true, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Name);
    SlipEditorWorld w(QString::fromLatin1(row.Ini));
    auto slip = w.MakeSlip(3, row.OtherShop ? w.Shop2 : w.Shop1);
    const QString key = slip->GetDateCustomerKey();
    // A key written before the window opens stands for another PC, since the editor did not take
    // it itself.
    if (row.KeyOfAnotherPC) SharedLockFile->LockSlip(key);
    // Noted after that key is written, so the last check compares only what the editor did to the
    // file.
    const bool hadFile = QFile::exists(w.LocksIni());
    for (const char* button : {"ButtonCancel", "ButtonOK"}) {
      SCOPED_TRACE(button);
      TScriptedDialogs dialogs;
      dialogs.Push(SlipEditorDrive(
          [&](TSlipEditor& ed) {
            EXPECT_EQ(ed.IsReadOnly(), row.ReadOnly);
            EXPECT_EQ(!ed.LabelReadOnly->isHidden(), row.ReadOnly);
            if (row.ReadOnly) { EXPECT_EQ(ed.LabelReadOnly->text(), QString::fromUtf8(row.Note)); }
            EXPECT_EQ(ed.ButtonOK->isEnabled(), !row.ReadOnly);
            EXPECT_EQ(ed.ComboStatus->isEnabled(), !row.ReadOnly);
            EXPECT_EQ(w.KeyInLocks(key), row.KeyDuring);
            // The editor holds a key only when it took one itself. A key of another PC is in the
            // file too, but HeldLockKey stays empty.
            EXPECT_EQ(ed.HeldLockKey().isEmpty(), !(row.KeyDuring && !row.KeyOfAnotherPC));
          },
          button));
      SlipEditor()->EditSlip(slip.get());
      // Both ways of closing give back the editor's own key and leave a foreign one in place.
      EXPECT_EQ(w.KeyInLocks(key), row.KeyAfter);
    }
    if (!Environment->DataShared) { EXPECT_EQ(QFile::exists(w.LocksIni()), hadFile) << "no lock file touched"; }
  }
}

TEST(SlipEditorWindow, TimeLockAndTheUnlockPassword) {
  // LockType 3 locks every settled slip.
  SlipEditorWorld w(QStringLiteral("[Database]\nDataShared=1\n[Slip]\nLockType=3\n"));
  auto slip = w.MakeSlip(3);
  const QString key = slip->GetDateCustomerKey();
  // Set straight in the environment, after the world has been built from the ini text that has no
  // password.
  Environment->Slip.EditPassword = QStringLiteral("Hair123");
  TScriptedDialogs dialogs;
  dialogs.Push(SlipEditorDrive(
      [&](TSlipEditor& ed) {
        EXPECT_TRUE(ed.IsReadOnly());
        EXPECT_EQ(ed.LabelReadOnly->text(), QStringLiteral("編集は禁止されています"));
        EXPECT_FALSE(ed.ButtonUnlock->isHidden());
        EXPECT_FALSE(w.KeyInLocks(key)) << "the key taken by the check is given back under the time lock";
        // Wrong password (also in another letter case), then Cancel of the prompt.
        for (const char* wrong : {"hair123", ""}) {
          dialogs.Push(TDialogAnswer::Input(QString::fromLatin1(wrong)));
          dialogs.Push(TDialogAnswer::Message(mrOk));
          QTest::mouseClick(ed.ButtonUnlock, Qt::LeftButton);
          EXPECT_EQ(dialogs.Last().Text, QStringLiteral("パスワードが無効です"));
          EXPECT_TRUE(ed.IsReadOnly());
        }
        // Cancelling the prompt takes a single answer because no message follows. The slip stays
        // read-only and no key is taken.
        dialogs.Push(TDialogAnswer::InputCancel());
        QTest::mouseClick(ed.ButtonUnlock, Qt::LeftButton);
        EXPECT_TRUE(ed.IsReadOnly());
        EXPECT_FALSE(w.KeyInLocks(key));
        dialogs.Push(TDialogAnswer::Input(QStringLiteral("Hair123")));
        QTest::mouseClick(ed.ButtonUnlock, Qt::LeftButton);
        // The newest log entry is the prompt just answered, and its input must have been hidden.
        EXPECT_TRUE(dialogs.Log()[dialogs.Log().size() - 1].Masked);
        EXPECT_FALSE(ed.IsReadOnly());
        EXPECT_TRUE(ed.ButtonOK->isEnabled());
        EXPECT_TRUE(w.KeyInLocks(key)) << "unlocking takes the record lock";
      },
      "ButtonOK"));
  EXPECT_TRUE(SlipEditor()->EditSlip(slip.get()));
  EXPECT_FALSE(w.KeyInLocks(key));
  EXPECT_EQ(dialogs.Pending(), 0);

  // No password set: nothing unlocks, not even an empty entry.
  Environment->Slip.EditPassword.clear();
  dialogs.Push(SlipEditorDrive(
      [&](TSlipEditor& ed) {
        dialogs.Push(TDialogAnswer::Input(QString()));
        dialogs.Push(TDialogAnswer::Message(mrOk));
        QTest::mouseClick(ed.ButtonUnlock, Qt::LeftButton);
        EXPECT_TRUE(ed.IsReadOnly());
      },
      "ButtonCancel"));
  EXPECT_FALSE(SlipEditor()->EditSlip(slip.get()));
  EXPECT_FALSE(w.KeyInLocks(key));
}

TEST(SlipEditorWindow, ShowSlipNeverTouchesTheLockFile) {
  SlipEditorWorld w(QStringLiteral("[Database]\nDataShared=1\n"));
  auto slip = w.MakeSlip(3);
  const QString key = slip->GetDateCustomerKey();
  // The free case runs first because the key written for the second case stays in the file.
  for (bool anotherPC : {false, true}) {
    SCOPED_TRACE(anotherPC ? "key of another PC" : "no key");
    if (anotherPC) SharedLockFile->LockSlip(key);
    // The bytes are compared, and not just the key, so a rewrite with changed content would show
    // as well.
    const QByteArray before = ReadBytes(w.LocksIni());
    TScriptedDialogs dialogs;
    dialogs.Push(SlipEditorDrive(
        [&](TSlipEditor& ed) {
          EXPECT_TRUE(ed.IsReadOnly());
          EXPECT_EQ(ed.LabelReadOnly->text(), QStringLiteral("ここでの編集は出来ません"));
          EXPECT_FALSE(ed.ButtonOK->isHidden());
          // The viewer keeps OK visible but disabled, and offers no unlock button.
          EXPECT_FALSE(ed.ButtonOK->isEnabled());
          EXPECT_TRUE(ed.ButtonUnlock->isHidden());
          EXPECT_EQ(ReadBytes(w.LocksIni()), before);
        },
        "ButtonCancel"));
    EXPECT_FALSE(SlipViewer()->ShowSlip(slip.get()));
    EXPECT_EQ(ReadBytes(w.LocksIni()), before);
    EXPECT_EQ(w.KeyInLocks(key), anotherPC);
  }
}

TEST(SlipEditorWindow, AnErrorInsideTheWindowStillGivesTheKeyBack) {
  SlipEditorWorld w(QStringLiteral("[Database]\nDataShared=1\n"));
  auto slip = w.MakeSlip(3);
  const QString key = slip->GetDateCustomerKey();
  TScriptedDialogs dialogs;
  // The key is held when the exception leaves the modal run, so no button gets a chance to release
  // it. EditSlip has to pass the error on and still give the key back.
  dialogs.Push(TDialogAnswer::FormDriven([&](QDialog&) -> int {
    EXPECT_TRUE(w.KeyInLocks(key));
    throw Exception(QStringLiteral("画面の処理で障害が発生しました"));
  }));
  EXPECT_THROW(SlipEditor()->EditSlip(slip.get()), Exception);
  EXPECT_FALSE(w.KeyInLocks(key));
}

TEST(SlipEditorWindow, OkPathsHandOverToCheckerAndPayDialog) {
  struct Row {
    const char* Name;
    int Status;
    bool PayDialog;
    bool Check, Pay;
    const char* Calls;
    bool Closed;
  };
  // Arrival calls neither step. The checker comes first, and its refusal means the pay dialog
  // isn't reached. Slips already settled are checked but not paid again.
  const Row rows[] = {
      {"arrival", 0, true, true, true, "", true},
      {"settle", 1, true, true, true, "check,pay", true},
      {"settle in treatment", 2, true, true, true, "check,pay", true},
      {"settle without pay dialog", 1, false, true, true, "check", true},
      {"checker refuses", 1, true, false, true, "check", false},
      {"pay dialog cancelled", 1, true, true, false, "check,pay", false},
      {"settled slip", 3, true, true, true, "check", true},
      {"settled slip refused", 4, true, false, true, "check", false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Name);
    SlipEditorWorld w(
        QString::fromLatin1(row.PayDialog ? "[Slip]\nEnabledPayDialog=1\n" : "[Slip]\nEnabledPayDialog=0\n"));
    auto slip = w.MakeSlip(row.Status);
    slip->SetID(57);
    SlipEditorRecorder recorder;
    recorder.CheckResult = row.Check;
    recorder.PayResult = row.Pay;
    SlipEditor()->SetHandOver(&recorder);
    TScriptedDialogs dialogs;
    bool stayedOpen = false;
    dialogs.Push(SlipEditorDrive(
        [&](TSlipEditor& ed) {
          QTest::mouseClick(ed.ButtonOK, Qt::LeftButton);
          // Read right after the OK click: mrNone means a step refused and the window is still
          // open. It is then closed with Cancel so that EditSlip can return.
          stayedOpen = ed.ModalResult() == mrNone;
          if (stayedOpen) QTest::mouseClick(ed.ButtonCancel, Qt::LeftButton);
        },
        nullptr));
    EXPECT_EQ(SlipEditor()->EditSlip(slip.get()), row.Closed);
    EXPECT_EQ(stayedOpen, !row.Closed);
    EXPECT_EQ(recorder.Calls.join(QLatin1Char(',')), QString::fromLatin1(row.Calls));
    if (!recorder.Calls.isEmpty()) { EXPECT_EQ(recorder.Seen, slip.get()); }
    // Only a finished settlement changes the number: the slip goes to -1, ready to be stored as
    // new, and the editor keeps 57 as the in-shop number. After a refusal the slip keeps 57 and
    // the editor reports -1.
    const bool settled = row.Closed && (row.Status == 1 || row.Status == 2);
    EXPECT_EQ(slip->ID(), settled ? -1 : 57);
    EXPECT_EQ(SlipEditor()->InShopSlipID(), settled ? 57 : -1);
    // The recorder ends with this pass of the loop, so the editor must let go of it first.
    SlipEditor()->SetHandOver(nullptr);
  }
}

// The in-shop rows stay until the caller's save: a settlement the caller then stores goes
// through in one step; a failed one keeps the visit.
TEST(SlipEditorWindow, SettlingLeavesTheInShopRowsToTheCaller) {
  SlipEditorWorld w(QStringLiteral("[Slip]\nEnabledPayDialog=1\n"));
  auto slip = w.MakeSlip(1);
  slip->SetCustomer(nullptr);
  // The second argument writes the slip to the in-shop table _Slip, which gives the settlement a
  // real row to leave alone.
  const int inShopID = GetDModuleSlip()->SaveSlip(slip.get(), true);
  ASSERT_GT(inShopID, 0);
  auto inShopRows = [&] {
    return w.Folder.Value(QStringLiteral("SELECT COUNT(*) FROM _Slip WHERE SlipID=?"), {inShopID}).toInt();
  };
  ASSERT_EQ(inShopRows(), 1);
  SlipEditorRecorder recorder;
  SlipEditor()->SetHandOver(&recorder);
  TScriptedDialogs dialogs;
  // No checks are needed inside, as the recorder agrees to both steps and the OK click closes the
  // window.
  dialogs.Push(SlipEditorDrive(nullptr, "ButtonOK"));
  ASSERT_TRUE(SlipEditor()->EditSlip(slip.get()));
  EXPECT_EQ(slip->ID(), -1);
  EXPECT_EQ(SlipEditor()->InShopSlipID(), inShopID);
  EXPECT_EQ(inShopRows(), 1) << "the editor deletes nothing";

  // The caller passes both the slip, now without a number, and the old in-shop number. This call
  // writes the Slip row and removes the _Slip row.
  const int settledID = GetDModuleSlip()->SettleInShopSlip(slip.get(), SlipEditor()->InShopSlipID());
  ASSERT_GT(settledID, 0);
  EXPECT_EQ(inShopRows(), 0);
  EXPECT_EQ(w.Folder.Value(QStringLiteral("SELECT COUNT(*) FROM Slip WHERE SlipID=?"), {settledID}).toInt(),
            1);
  SlipEditor()->SetHandOver(nullptr);
}

TEST(SlipEditorWindow, BrowsingAListSavesOnlyWhenAsked) {
  SlipEditorWorld w(QStringLiteral("[Database]\nDataShared=1\n"));
  TVesmarSlipList list(true);
  for (int i = 0; i < 2; ++i) {
    auto slip = w.MakeSlip(3);
    // The slips have no customer, so the arrival hour, 10 or 11, is what keeps their lock keys
    // apart. The assertion below guards this, since equal keys would make the lock checks
    // meaningless.
    slip->InTime = EncodeDateTime(2024, 5, 1, 10 + i, 0, 0, 0);
    slip->SetCustomer(nullptr);
    slip->Memo = QStringLiteral("元");
    ASSERT_GT(GetDModuleSlip()->SaveSlip(slip.get(), false), 0);
    list.AddItem(slip.release(), false);
  }
  TVesmarSlip* first = list.GetItem(0);
  TVesmarSlip* second = list.GetItem(1);
  const QString firstKey = first->GetDateCustomerKey();
  const QString secondKey = second->GetDateCustomerKey();
  ASSERT_NE(firstKey, secondKey);
  // Reads the memo from the table, because the object in memory changes whether or not it is
  // saved.
  auto memoOf = [&](TVesmarSlip* s) {
    return w.Folder.Value(QStringLiteral("SELECT Memo FROM Slip WHERE SlipID=?"), {s->ID()}).toString();
  };
  SlipEditorRecorder recorder;
  SlipEditor()->SetHandOver(&recorder);
  TScriptedDialogs dialogs;
  dialogs.Push(SlipEditorDrive(
      [&](TSlipEditor& ed) {
        EXPECT_TRUE(ed.ButtonOK->isHidden());
        EXPECT_FALSE(ed.ButtonNext->isHidden());
        EXPECT_EQ(ed.Slip(), first);
        EXPECT_TRUE(w.KeyInLocks(firstKey));
        // Cancel of the question: nothing happens.
        dialogs.Push(TDialogAnswer::Message(mrCancel));
        QTest::mouseClick(ed.ButtonNext, Qt::LeftButton);
        EXPECT_EQ(ed.Slip(), first);
        // Yes: checked, saved, then the next slip with its own lock.
        first->Memo = QStringLiteral("変更");
        // After Yes the order shows in the results: the slip is stored, its key is gone and the
        // key of the next slip is held.
        dialogs.Push(TDialogAnswer::Message(mrYes));
        QTest::mouseClick(ed.ButtonNext, Qt::LeftButton);
        EXPECT_EQ(ed.Slip(), second);
        EXPECT_EQ(memoOf(first), QStringLiteral("変更"));
        EXPECT_FALSE(w.KeyInLocks(firstKey));
        EXPECT_TRUE(w.KeyInLocks(secondKey));
        // No, past the end: the message, and the window stays on the slip with its lock.
        second->Memo = QStringLiteral("捨てる");
        // Two answers are needed: No to the question about saving, then OK to the message that the
        // list has ended.
        dialogs.Push(TDialogAnswer::Message(mrNo));
        dialogs.Push(TDialogAnswer::Message(mrOk));
        QTest::mouseClick(ed.ButtonNext, Qt::LeftButton);
        EXPECT_EQ(dialogs.Last().Text, QStringLiteral("編集する伝票はありません"));
        EXPECT_EQ(ed.Slip(), second);
        EXPECT_TRUE(w.KeyInLocks(secondKey));
      },
      "ButtonCancel"));
  SlipEditor()->EditSlipList(&list);
  EXPECT_EQ(dialogs.Pending(), 0);
  // A single check for three clicks: Cancel and No go past the checker, and only Yes calls it.
  EXPECT_EQ(recorder.Calls, QStringList{QStringLiteral("check")});
  // The answer No must keep the discarded memo out of the table.
  EXPECT_EQ(memoOf(second), QStringLiteral("元"));
  EXPECT_FALSE(w.KeyInLocks(secondKey));
  SlipEditor()->SetHandOver(nullptr);
}

TEST(SlipEditorWindow, ChangeHistoryFromTheLogRows) {
  SlipEditorWorld w(QStringLiteral("[Slip]\nEnabledUpdateLog=1\n"));
  auto slip = w.MakeSlip(3);
  slip->SetID(57);
  auto other = w.MakeSlip(3);
  other->SetID(58);
  {
    // The log row takes its time from the clock. The braces end this fixed time before the next
    // one starts.
    FixedClock clock(EncodeDateTime(2024, 5, 1, 9, 5, 7, 0));
    ASSERT_TRUE(GetDModuleSlip()->WriteSlipLog(slip.get(), 0, QString(), QStringLiteral("a")));
  }
  {
    FixedClock clock(EncodeDateTime(2024, 5, 2, 18, 30, 0, 0));
    ASSERT_TRUE(GetDModuleSlip()->WriteSlipLog(slip.get(), 2, QStringLiteral("a"), QStringLiteral("b")));
  }
  struct Expect {
    TVesmarSlip* Slip;
    QList<QStringList> Rows;
  };
  // Kind 0 is shown as 新規作成 and kind 2 as 更新, numbered from 1 in order. Slip 58 has no log rows
  // and shows one blank row, so no rows of slip 57 may remain from the use before.
  const Expect cases[] = {
      {slip.get(),
       {{QStringLiteral("1"), QStringLiteral("2024年05月01日 09時05分07秒"), QStringLiteral("新規作成"),
         QString()},
        {QStringLiteral("2"), QStringLiteral("2024年05月02日 18時30分00秒"), QStringLiteral("更新"),
         QString()}}},
      {other.get(), {{QString(), QString(), QString(), QString()}}},
  };
  for (const Expect& c : cases) {
    SCOPED_TRACE(c.Slip->ID());
    TScriptedDialogs dialogs;
    dialogs.Push(SlipEditorDrive(
        [&](TSlipEditor& ed) {
          ed.PageControl->setCurrentWidget(ed.PageUpdateLog);
          TStringGrid* g = ed.GridUpdateLog;
          EXPECT_EQ(g->ColCount(), 4);
          EXPECT_EQ(g->FixedCols(), 1);
          // The extra parentheses keep the commas in the braces from being read as further macro
          // arguments.
          EXPECT_EQ((QStringList{g->Cells(0, 0), g->Cells(1, 0), g->Cells(2, 0), g->Cells(3, 0)}),
                    (QStringList{QStringLiteral("更新No"), QStringLiteral("更新時刻"), QStringLiteral("状態"),
                                 QStringLiteral("備考")}));
          EXPECT_EQ((std::vector<int>{g->ColWidths(0), g->ColWidths(1), g->ColWidths(2), g->ColWidths(3)}),
                    (std::vector<int>{48, 200, 100, 200}));
          // One header row comes on top of the expected rows. On a mismatch the assertion leaves
          // only this function, before cells outside the grid are read, and the window still
          // closes.
          ASSERT_EQ(g->RowCount(), c.Rows.size() + 1);
          for (int r = 0; r < c.Rows.size(); ++r)
            EXPECT_EQ(
                (QStringList{g->Cells(0, r + 1), g->Cells(1, r + 1), g->Cells(2, r + 1), g->Cells(3, r + 1)}),
                c.Rows[r]);
        },
        "ButtonCancel"));
    SlipEditor()->EditSlip(c.Slip);
    EXPECT_EQ(dialogs.Pending(), 0);
  }
}

// OK writes the staff-share input mode back; Cancel writes nothing. The check boxes and the
// status box set the slip's flags; the point panel follows the point-only card system.
TEST(SlipEditorWindow, OkWritesTheWindowSettingsAndTheBoxesSetTheSlip) {
  SlipEditorWorld w(
      QStringLiteral("[StaffDistribution]\nEnabled=1\nInputByID=0\n[Slip]\nCompletedType=1\nLockType=1\n"
                     "[CardSystem]\nEnabled=1\nSystemType=4\n"));
  auto slip = w.MakeSlip(3);
  // Opens the ini file anew at each call, so it reports what was written to disk and not the
  // editor's own state.
  const auto inputByID = [] {
    const TIniFile ini(Environment->EnvironmentFileName);
    return ini.ReadString(QStringLiteral("StaffDistribution"), QStringLiteral("InputByID"), QString());
  };
  // Cancel comes first, while the file still holds 0. In the other order the 1 written by OK would
  // hide whether Cancel writes.
  for (const char* button : {"ButtonCancel", "ButtonOK"}) {
    SCOPED_TRACE(button);
    TScriptedDialogs dialogs;
    dialogs.Push(SlipEditorDrive(
        [&](TSlipEditor& ed) {
          EXPECT_TRUE(ed.PointPanelEnabled());
          EXPECT_FALSE(ed.PanelPoint->isHidden());
          ed.CBoxInputByID->setChecked(true);
          // A click toggles the box, so both flags are reset to false before the window opens and
          // the click has to turn them on.
          QTest::mouseClick(ed.CBoxLocked, Qt::LeftButton);
          QTest::mouseClick(ed.CBoxCompleted, Qt::LeftButton);
          ed.ComboStatus->setCurrentIndex(4);
          // Setting the index from code doesn't emit activated, so the signal is sent by hand to
          // act like a user's choice.
          Q_EMIT ed.ComboStatus->activated(4);
        },
        button));
    slip->IsLocked = false;
    slip->Completed = false;
    SlipEditor()->EditSlip(slip.get());
    // The boxes and the status write to the slip at once, so these values hold after Cancel as
    // well as after OK. Only the ini setting depends on the button.
    EXPECT_TRUE(slip->IsLocked);
    EXPECT_TRUE(slip->Completed);
    EXPECT_EQ(slip->Status(), 4);
    slip->SetStatus(3);
    EXPECT_EQ(inputByID(), QString::fromLatin1(QByteArray(button) == "ButtonOK" ? "1" : "0"));
  }
}

// Controls and grids that the tabs register follow the read-only state.
TEST(SlipEditorWindow, RegisteredControlsFollowTheReadOnlyState) {
  SlipEditorWorld w(QStringLiteral("[Database]\nDataShared=1\n"));
  auto unlocked = w.MakeSlip(3);
  auto locked = w.MakeSlip(3);
  // A different time and no customer give this slip a key of its own. With equal keys, locking one
  // would make the other read-only too.
  locked->InTime = Now() + 0.01;
  locked->SetCustomer(nullptr);
  SharedLockFile->LockSlip(locked->GetDateCustomerKey());
  TSlipEditor* ed = SlipEditor();
  auto* memo = new QLineEdit(ed->PageOther);
  auto* grid = new TStringGrid(ed->PageLines);
  // Editing is switched on before registering, which is what separates this grid from the
  // view-only one.
  grid->SetOptions(grid->Options() | goEditing);
  auto* viewOnly = new TStringGrid(ed->PageLines);  // never editable: stays so
  ed->AddReadOnlyControl(memo);
  ed->AddEditGrid(grid);
  ed->AddEditGrid(viewOnly);
  struct Row {
    TVesmarSlip* Slip;
    bool ReadOnly;
  };
  // Locked, free, locked again: the middle use proves that editing comes back after a read-only
  // slip, and the last that it is taken away once more.
  for (const Row& row : {Row{locked.get(), true}, Row{unlocked.get(), false}, Row{locked.get(), true}}) {
    TScriptedDialogs dialogs;
    dialogs.Push(SlipEditorDrive(
        [&](TSlipEditor& e) {
          EXPECT_EQ(e.IsReadOnly(), row.ReadOnly);
          EXPECT_EQ(memo->isEnabled(), !row.ReadOnly);
          EXPECT_EQ((grid->Options() & goEditing) != 0, !row.ReadOnly);
          EXPECT_EQ(viewOnly->Options() & goEditing, 0u);
        },
        "ButtonCancel"));
    ed->EditSlip(row.Slip);
  }
}

// On a counter PC's screen (1366×768 less a 40-pixel panel) the window and its title bar
// fit, 清算 and 閉じる lie inside the window, the date shows the slip's date (no caption of
// its own), and the visit-type boxes open at the same place each time.
TEST(SlipEditorWindow, FitsTheCounterScreenWithItsButtonsDateAndBoxes) {
  SlipEditorWorld w{QString()};
  const QRect area(0, 0, 1366, 728);
  // The work area is global, so it is reset after the loop. It has to be set before the window
  // opens.
  SetScreenWorkArea(area);
  auto slip = w.MakeSlip(1);
  slip->SetDate(EncodeDate(2026, 12, 16));
  QList<int> boxLeft;
  for (int use = 0; use < 2; ++use) {
    TScriptedDialogs dialogs;
    dialogs.Push(SlipEditorDrive(
        [&](TSlipEditor& ed) {
          // Lets pending layout and show events run, since positions measured earlier could still
          // change.
          QCoreApplication::processEvents();
          const QRect frame = WindowFrameRect(&ed);
          EXPECT_TRUE(area.contains(frame)) << frame.width() << "×" << frame.height() << " at " << frame.y();
          for (TXvButton* b : {ed.ButtonOK, ed.ButtonCancel}) {
            // A button's own position is relative to its parent panel, so it is mapped to the
            // window before the comparison.
            const QRect inWindow(b->mapTo(&ed, QPoint(0, 0)), b->size());
            EXPECT_TRUE(ed.rect().contains(inWindow)) << b->Caption().toStdString();
          }
          EXPECT_EQ(ed.DBoxDate->Text(), QStringLiteral("2026年12月16日（水）"));
          for (QLabel* l : ed.findChildren<QLabel*>()) EXPECT_NE(l->text(), QStringLiteral("DBoxDate"));
          ASSERT_FALSE(ed.Staffs()->Boxes.empty());
          // Collected over two openings of the same window, to catch boxes that shift when they
          // are built again.
          boxLeft << ed.Staffs()->Boxes.front().Box->x();
        },
        "ButtonCancel"));
    SlipEditor()->EditSlip(slip.get());
  }
  SetScreenWorkArea({});
  // Fewer than two values means a check stopped early, and the indexing below would then run past
  // the list.
  ASSERT_EQ(boxLeft.size(), 2);
  EXPECT_EQ(boxLeft[0], boxLeft[1]) << "the visit-type boxes moved right at the second opening";
}

TEST(SlipEditorWindow, ThreeInstances) {
  SlipEditorWorld w{QString()};
  // Repeated calls return the same window, while the viewer is a separate object from both
  // editors, so showing a slip there leaves the editor's slip alone.
  EXPECT_EQ(SlipEditor(), SlipEditor());
  EXPECT_NE(SlipEditor(), SlipViewer());
  EXPECT_NE(SlipViewer(), SubSlipEditor());
  EXPECT_EQ(TSlipEditor::PageCaptions().size(), 7);
}

}  // namespace
}  // namespace vesmar::test
