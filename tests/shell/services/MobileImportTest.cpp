// The import of beamed contact cards: which files of the watched folder are taken and in
// which order, what each answer of the customer side does to the record and to the stored
// import time, the start-up of the watcher, and [MobileImport] read back from the INI file.

#include "shell/services/MobileImport.h"

#include "core/model/CustomerClasses.h"
#include "core/settings/VesmarEnvironments.h"
#include "customers/address/vCardUtils.h"
#include "platform/rtl/Cp932.h"
#include "platform/rtl/Formats.h"
#include "platform/sys/DirMontr.h"
#include "support/TestSupport.h"
#include "ui/controls/VesmarDialogs.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTest>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <ostream>

using namespace vesmar::test;

// Readable texts in the failure messages (found by argument-dependent lookup).
static void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

namespace {

// A card's answer from the fake vCard dialog.
struct TCardReply {
  // The tests fill this struct by position, so the order of the fields matters: {true, true,
  // "090-1", "", "", "c@d"} means accepted, new, Tel1, Tel2, Email1, Email2. Moving a text field
  // would compile and shift the values silently.
  bool Accepted = true;
  bool New = false;  // a new customer (with NewTel1 ...), else the existing customer 3-25
  QString Tel1{}, Tel2{}, Email1{}, Email2{};
  bool Edit = false;
};

// The customer side: records every call as one line.
struct TFakeCustomerSide {
  // The tests compare this list as a whole, so it checks the order of the calls and the absence of
  // others, not only their content.
  QStringList Calls;
  bool EditorOpen = false;
  bool Found = true;
  bool EditOK = true;
  bool SaveOK = true;
  std::map<QString, TCardReply> Replies;       // by file name; missing: refused
  // Called after the dialog is recorded and before its answer is built. Tests use it to raise an
  // error, to drop in another card or to read the file for real.
  std::function<void(const QString&)> OnCard;  // runs inside the dialog

  // Leaves out the folder, which is different in each run.
  static QString Name(const QString& fileName) { return QFileInfo(fileName).fileName(); }
  static QString Text(const TCustomer* c) {
    const TAddress* a = c->Address();
    // The four texts go in with one call, so a percent sign in one of them is not taken for a
    // place to fill.
    return QStringLiteral("%1 %2|%3|%4|%5").arg(c->ID()).arg(a->Tel1, a->Tel2, a->Email1, a->Email2);
  }
  // The hooks keep a pointer to this object, so it has to stay at its address for as long as the
  // importer can call them.
  void Connect(TMobileImport& target) {
    target.Hooks.TakeByCustomerEditor = [this](const QString& f) {
      Calls << QStringLiteral("editor ") + Name(f);
      // True means the open editor has taken the card; the importer then shows no dialog for it.
      return EditorOpen;
    };
    target.Hooks.RunvCardDialog = [this](const QString& f) {
      Calls << QStringLiteral("dialog ") + Name(f);
      if (OnCard) OnCard(f);
      TvCardImportResult r;
      const auto it = Replies.find(Name(f));
      // The untouched default result counts as a refusal, so tests need replies only for the cards
      // that are to be accepted.
      if (it == Replies.end()) return r;
      const TCardReply& c = it->second;
      r.Accepted = c.Accepted;
      if (c.New) {
        r.NewCustomer = TCustomer::New();
        // A fixed number makes the recorded line predictable: a new customer is saved as "save 0
        // ...".
        r.NewCustomer->SetID(0);
        TAddress* a = r.NewCustomer->Address();
        a->Tel1 = QStringLiteral("new-tel1");
        a->Tel2 = QStringLiteral("new-tel2");
        a->Email1 = QStringLiteral("new@mail1");
        a->Email2 = QStringLiteral("new@mail2");
      } else {
        // An existing customer is named only by its two numbers. The record comes later, through
        // LoadCustomer.
        r.ShopID = 3;
        r.CustomerID = 25;
      }
      // The card's values travel beside the record and not in it; merging them is left to the
      // importer, which is what the save lines check.
      r.Tel1 = c.Tel1;
      r.Tel2 = c.Tel2;
      r.Email1 = c.Email1;
      r.Email2 = c.Email2;
      r.EditAfterImport = c.Edit;
      return r;
    };
    target.Hooks.LoadCustomer = [this](int shopID, int customerID, TCustomer* c) {
      Calls << QStringLiteral("load %1-%2").arg(shopID).arg(customerID);
      // Returns before the record is touched, as for a customer that no longer exists.
      if (!Found) return false;
      c->SetID(customerID);
      TAddress* a = c->Address();
      // The "old" texts, like the "new" ones above, show in a recorded line whether a field came
      // from the record or from the card.
      a->Tel1 = QStringLiteral("old-tel1");
      a->Tel2 = QStringLiteral("old-tel2");
      a->Email1 = QStringLiteral("old@mail1");
      a->Email2 = QStringLiteral("old@mail2");
      return true;
    };
    target.Hooks.EditCustomer = [this](TCustomer* c) {
      // Recorded before the answer, so the line shows what the user would see in the editor: the
      // card's values are already merged in.
      Calls << QStringLiteral("edit ") + Text(c);
      return EditOK;
    };
    target.Hooks.SaveCustomer = [this](TCustomer* c) {
      Calls << QStringLiteral("save ") + Text(c);
      return SaveOK;
    };
  }
};

class MobileImportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    QDir dir(Folder.Path());
    // The "Mobile" folder for the cards is left out on purpose: Setup makes it, so cards can be
    // written only after Start.
    for (const char* sub : {"Program", "Data", "Logs", "Temp"}) dir.mkpath(QString::fromLatin1(sub));
    Dialogs.OnUnscripted = [](const QString& q) {
      ADD_FAILURE() << "unscripted dialog: " << q.toStdString();
    };
  }
  void TearDown() override {
    // The importer goes first, while the settings it was set up with are still loaded.
    Import.reset();
    FinalizeEnvironments();
    // The poll interval is shared by all monitors, so a temporary one is enough to set it. Without
    // this a test's interval would carry over into the next test.
    TDirMonitor().SetInterval(2000);
  }
  // Writes the INI with [MobileImport] (the cards folder, the last import time) and loads it.
  void Load(const QString& lastImport = QStringLiteral("2026/05/10 10:00:00"), bool enabled = true,
            int interval = 3000) {
    const QString ini =
        QStringLiteral(
            "[Database]\r\nDatabaseDir=%1/Data\r\nLockFileDir=%1/Data/Locks\r\nTempDir=%1/Temp\r\n"
            "LabelDir=%1/Labels\r\nLogDir=%1/Logs\r\nPhotoDir=%1/Photo\r\n[GVXRanking]\r\nEnabled=0\r\n"
            "[MobileImport]\r\nEnabled=%2\r\nMonitorFolder=%3\r\nMonitorInterval=%4\r\nLastImportTime=%5\r\n")
            .arg(Folder.Path())
            .arg(enabled ? 1 : 0)
            .arg(Cards())
            .arg(interval)
            .arg(lastImport);
    // The settings file is written in code page 932 and not in UTF-8.
    WriteBytes(IniFile(), ToCp932(ini));
    InitializeEnvironments({QStringLiteral("/INI=") + IniFile()}, Folder.File(QStringLiteral("Program")));
  }
  // Settings loaded (from a new INI file, or from the one there), the watcher set up and the fake customer
  // side connected.
  void Start(bool writeIni = true) {
    // With writeIni false the INI file left by an earlier run is read again, which plays a restart
    // of the program.
    if (writeIni)
      Load();
    else
      InitializeEnvironments({QStringLiteral("/INI=") + IniFile()}, Folder.File(QStringLiteral("Program")));
    Import = std::make_unique<TMobileImport>();
    // The hooks are connected before Setup switches the watcher on, so a run started by the
    // watcher finds them in place.
    Side.Connect(*Import);
    Import->Setup(Environment->MobileImport);
    ASSERT_TRUE(Import->DirMonitorImport()->Active());
  }
  QString Cards() const { return Folder.File(QStringLiteral("Mobile")); }
  QString IniFile() const { return Folder.File(QStringLiteral("Vesmar.ini")); }
  // 2026-05-10 10:00:00 local time plus the seconds (and milliseconds).
  static QDateTime At(int seconds, int msecs = 0) {
    return QDateTime(QDate(2026, 5, 10), QTime(10, 0, 0)).addSecs(seconds).addMSecs(msecs);
  }
  void Card(const QString& name, const QDateTime& time, const QString& folder = QString()) {
    const QString path = (folder.isEmpty() ? Cards() : folder) + u'/' + name;
    // Enough of a card for the fake dialog, which does not read the file unless a test's OnCard
    // does.
    WriteBytes(path, "BEGIN:VCARD\r\nVERSION:2.1\r\nN:Test;Card\r\nEND:VCARD\r\n");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    // The time is set after the content because writing would move it to the present. Qt changes a
    // file's time only through an open file.
    ASSERT_TRUE(file.setFileTime(time, QFileDevice::FileModificationTime)) << path.toStdString();
  }
  QString StoredTime() {
    // Read by a separate tool, so the check covers what is in the file and not what the program's
    // own INI code believes is there.
    const auto r = RunProgram(QStringLiteral("crudini"),
                              {QStringLiteral("--get"), IniFile(), QStringLiteral("MobileImport"),
                               QStringLiteral("LastImportTime")});
    return QString::fromUtf8(r.Out).trimmed();
  }
  QString MemoryTime() const {
    // Formatted as in the INI file, to the second, so both times can be compared with the same
    // text.
    return FormatDateTime(QStringLiteral("yyyy/mm/dd hh:nn:ss"), Environment->MobileImport.LastImportTime);
  }

  TempFolder Folder;
  TScriptedDialogs Dialogs;
  TFakeCustomerSide Side;
  // The last member is destroyed first, so the hooks inside never outlive the fake side or the
  // folder.
  std::unique_ptr<TMobileImport> Import;
};

TEST_F(MobileImportTest, SetupFromTheSettings) {
  struct Row {
    const char* Name;
    bool Enabled;
    bool WithFolder;
    int Interval;
    bool Active;
    int ExpectedInterval;  // of the shared poll timer, which was 700 before
  } rows[] = {
      {"enabled", true, true, 1500, true, 1500},
      {"enabled, interval not set", true, true, 0, true, 3000},
      {"disabled: the shared interval stays", false, true, 1500, false, 700},
      {"enabled without a folder", true, false, 1500, false, 700},
  };
  // An interval of 0 falls back to 3000. In the two rows that do not watch, the shared timer must
  // keep its 700, since other monitors may depend on it.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Name);
    // Removed for each row so that the check further down shows whether this Setup made the
    // folder.
    QDir(Cards()).removeRecursively();
    TDirMonitor().SetInterval(700);
    TMobileImportEnv settings;
    settings.Enabled = row.Enabled;
    settings.MonitorFolder = row.WithFolder ? Cards() : QString();
    settings.MonitorInterval = row.Interval;
    TMobileImport importer;
    importer.Setup(settings);
    EXPECT_EQ(importer.DirMonitorImport()->Active(), row.Active);
    EXPECT_EQ(importer.DirMonitorImport()->Interval(), row.ExpectedInterval);
    EXPECT_EQ(importer.DirMonitorImport()->Directory(), row.Active ? Cards() : QString());
    EXPECT_EQ(QFileInfo(Cards()).isDir(), row.Active) << "the folder is made only when watched";
    // Switching off again after a start: off, folder cleared.
    settings.Enabled = false;
    // A second Setup on the same object has to stop a running watch, and must also do no harm
    // where none was started, as in the last two rows.
    importer.Setup(settings);
    EXPECT_FALSE(importer.DirMonitorImport()->Active());
    EXPECT_TRUE(importer.DirMonitorImport()->Directory().isEmpty());
  }
}

TEST_F(MobileImportTest, NewerCardsOnlyOldestFirst) {
  Start();
  const QString elsewhere = Folder.File(QStringLiteral("Elsewhere"));
  QDir().mkpath(elsewhere);
  // A folder with a matching name: neither it nor the card inside it may be taken.
  QDir().mkpath(Cards() + QStringLiteral("/sub.vcf"));
  Card(QStringLiteral("b.vcf"), At(20));
  Card(QStringLiteral("A.VCF"), At(10, 400));
  // Times count in whole seconds. Once A.VCF is done the stored time is 10:00:10, so this card at
  // 10.9 s is no longer newer and is passed over.
  Card(QStringLiteral("c.vcf"), At(10, 900));  // the same second as A.VCF
  Card(QStringLiteral("d.vCf"), At(30, 700));
  Card(QStringLiteral("e.vcf"), At(15));  // older than b.vcf, listed after it by name
  Card(QStringLiteral("old.vcf"), At(-5));
  // Cut to the second this is 10:00:00, the same as the last import, and only later seconds count
  // as newer.
  Card(QStringLiteral("equal.vcf"), At(0, 600));  // the stored second itself
  Card(QStringLiteral("note.txt"), At(40));
  Card(QStringLiteral("deep.vcf"), At(40), Cards() + QStringLiteral("/sub.vcf"));
  Card(QStringLiteral("target.vcf"), At(50), elsewhere);
  // The link and its target are newer than all cards taken, so taking it would add calls and move
  // the stored time to 10:00:50.
  ASSERT_TRUE(QFile::link(elsewhere + QStringLiteral("/target.vcf"), Cards() + QStringLiteral("/link.vcf")));

  Import->DirMonitorImportChange();
  // Order of time, not of name: 10, 15, 20 and 30 seconds. The suffix matches in any case.
  EXPECT_EQ(Side.Calls, (QStringList{"editor A.VCF", "dialog A.VCF", "editor e.vcf", "dialog e.vcf",
                                     "editor b.vcf", "dialog b.vcf", "editor d.vCf", "dialog d.vCf"}));
  EXPECT_EQ(MemoryTime(), QStringLiteral("2026/05/10 10:00:30"));
  EXPECT_EQ(StoredTime(), QStringLiteral("2026/05/10 10:00:30"));
  EXPECT_TRUE(Import->DirMonitorImport()->Active()) << "on again after the run";

  // After a restart the stored time, kept to the second, still covers the last card.
  Import.reset();
  FinalizeEnvironments();
  Side.Calls.clear();
  // The last card was from 10:00:30.7 and the file holds 10:00:30. Compared with its milliseconds
  // the card would look newer and be imported twice.
  Start(false);
  Import->DirMonitorImportChange();
  EXPECT_EQ(Side.Calls, QStringList{});
}

TEST_F(MobileImportTest, TwoCardsWithTheSameTimeOnlyTheFirst) {
  Start();
  // Written first but second by name. With equal times the name decides, so x.vcf is taken, the
  // stored time becomes 10:00:10 and y.vcf is not newer any more.
  Card(QStringLiteral("y.vcf"), At(10));
  Card(QStringLiteral("x.vcf"), At(10));
  Side.Replies[QStringLiteral("x.vcf")] = {true, true};
  Side.Replies[QStringLiteral("y.vcf")] = {true, true};
  Import->DirMonitorImportChange();
  EXPECT_EQ(Side.Calls,
            (QStringList{"editor x.vcf", "dialog x.vcf", "save 0 new-tel1|new-tel2|new@mail1|new@mail2"}));
  EXPECT_EQ(StoredTime(), QStringLiteral("2026/05/10 10:00:10"));
}

TEST_F(MobileImportTest, WhatEachAnswerDoes) {
  // Each row: the first card (10 s) gets the row's answers, the second (20 s) is refused.
  struct Row {
    const char* Name;
    // Sets the answers in the fake side before the run. The reference is to the fixture's own
    // Side, which the hooks already point to.
    std::function<void(TFakeCustomerSide&)> Arrange;
    QStringList Calls;
    const char* Time;
    bool ErrorShown = false;
  } rows[] = {
      {"the open customer editor takes the cards",
       [](TFakeCustomerSide& s) { s.EditorOpen = true; },
       {"editor first.vcf", "editor second.vcf"},
       "2026/05/10 10:00:20"},
      {"the dialog refuses",
       [](TFakeCustomerSide&) {},
       {"editor first.vcf", "dialog first.vcf", "editor second.vcf", "dialog second.vcf"},
       "2026/05/10 10:00:20"},
      {"new customer: the card's values that are not empty replace",
       [](TFakeCustomerSide& s) {
         // Tel1 and Email2 are filled and the two between are empty, so the record keeps those:
         // 090-1, new-tel2, new@mail1, c@d.
         s.Replies[QStringLiteral("first.vcf")] = {true, true, "090-1", "", "", "c@d"};
       },
       {"editor first.vcf", "dialog first.vcf", "save 0 090-1|new-tel2|new@mail1|c@d", "editor second.vcf",
        "dialog second.vcf"},
       "2026/05/10 10:00:20"},
      {"existing customer",
       [](TFakeCustomerSide& s) {
         // The mirror case on a loaded record: Tel2 and Email1 come from the card, the others stay
         // as loaded.
         s.Replies[QStringLiteral("first.vcf")] = {true, false, "", "080-2", "a@b", ""};
       },
       {"editor first.vcf", "dialog first.vcf", "load 3-25", "save 25 old-tel1|080-2|a@b|old@mail2",
        "editor second.vcf", "dialog second.vcf"},
       "2026/05/10 10:00:20"},
      {"existing customer not found: skipped",
       [](TFakeCustomerSide& s) {
         // The card was accepted, but there is no record to change. It counts as dealt with, so
         // the time still moves past it and it is not offered again.
         s.Found = false;
         s.Replies[QStringLiteral("first.vcf")] = {true, false, "090-1"};
       },
       {"editor first.vcf", "dialog first.vcf", "load 3-25", "editor second.vcf", "dialog second.vcf"},
       "2026/05/10 10:00:20"},
      {"edit after the import, OK",
       [](TFakeCustomerSide& s) {
         s.Replies[QStringLiteral("first.vcf")] = {true, false, "090-1", "", "", "", true};
       },
       {"editor first.vcf", "dialog first.vcf", "load 3-25", "edit 25 090-1|old-tel2|old@mail1|old@mail2",
        "save 25 090-1|old-tel2|old@mail1|old@mail2", "editor second.vcf", "dialog second.vcf"},
       "2026/05/10 10:00:20"},
      {"edit after the import, cancelled: not saved",
       [](TFakeCustomerSide& s) {
         // A cancelled edit drops the new customer for good: no save follows, yet the import time
         // moves on as after a refusal.
         s.EditOK = false;
         s.Replies[QStringLiteral("first.vcf")] = {true, true, "", "", "", "", true};
       },
       {"editor first.vcf", "dialog first.vcf", "edit 0 new-tel1|new-tel2|new@mail1|new@mail2",
        "editor second.vcf", "dialog second.vcf"},
       "2026/05/10 10:00:20"},
      {"the save fails: the run stops before the card",
       [](TFakeCustomerSide& s) {
         // The time stays at 10:00:00, so the card is still newer and a later run can take it.
         // Going on to the second card would move the time to 10:00:20 and lose the first.
         s.SaveOK = false;
         s.Replies[QStringLiteral("first.vcf")] = {true, true};
       },
       {"editor first.vcf", "dialog first.vcf", "save 0 new-tel1|new-tel2|new@mail1|new@mail2"},
       "2026/05/10 10:00:00",
       true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Name);
    Start();
    Card(QStringLiteral("first.vcf"), At(10));
    Card(QStringLiteral("second.vcf"), At(20));
    row.Arrange(Side);
    // Pushed for the failing row only. In the others a message would be an unscripted dialog and
    // fail the test.
    if (row.ErrorShown) Dialogs.Push(TDialogAnswer::Message(mrOk));
    Import->DirMonitorImportChange();
    EXPECT_EQ(Side.Calls, row.Calls);
    EXPECT_EQ(MemoryTime(), QString::fromLatin1(row.Time));
    EXPECT_EQ(StoredTime(), QString::fromLatin1(row.Time));
    EXPECT_TRUE(Import->DirMonitorImport()->Active());
    // An answer left over would mean that the expected message was never shown.
    EXPECT_EQ(Dialogs.Pending(), 0);
    if (row.ErrorShown) {
      EXPECT_EQ(Dialogs.Last().Type, TMsgDlgType::mtError);
      EXPECT_TRUE(Dialogs.Last().Text.contains(QStringLiteral("first.vcf")));
    }
    // Each row starts from nothing: the importer goes before the settings and the fake side, and
    // the cards folder goes too, since its files would be taken again by the next row.
    Import.reset();
    FinalizeEnvironments();
    // Assigning keeps the object at its address and clears the calls, the replies and the
    // switches.
    Side = TFakeCustomerSide();
    QDir(Cards()).removeRecursively();
  }
}

TEST_F(MobileImportTest, AHookRaisesTheCardWaits) {
  Start();
  Card(QStringLiteral("first.vcf"), At(10));
  Card(QStringLiteral("second.vcf"), At(20));
  Card(QStringLiteral("third.vcf"), At(30));
  Side.OnCard = [](const QString& f) {
    // Raised from inside the second card's dialog, with one card already finished and one still to
    // come.
    if (f.endsWith(QStringLiteral("second.vcf"))) throw EInOutError(QStringLiteral("読めません"));
  };
  // The error reaches the caller; the importer does not swallow it or go on to third.vcf.
  EXPECT_THROW(Import->DirMonitorImportChange(), EInOutError);
  EXPECT_EQ(Side.Calls,
            (QStringList{"editor first.vcf", "dialog first.vcf", "editor second.vcf", "dialog second.vcf"}));
  // Losing this time would offer the first card again. With 10:00:10 stored, the second and third
  // are still newer and wait for a later run.
  EXPECT_EQ(StoredTime(), QStringLiteral("2026/05/10 10:00:10")) << "written up to the card before";
  // The watcher is paused during a run and must come back on also when the run ends by an error,
  // or no later card would be noticed.
  EXPECT_TRUE(Import->DirMonitorImport()->Active());
}

TEST_F(MobileImportTest, CardsArrivingDuringTheRunAreTaken) {
  Start();
  Card(QStringLiteral("first.vcf"), At(10));
  Side.OnCard = [this](const QString& f) {
    // The file appears while the first card is being handled, so a list of the folder made before
    // the run cannot hold it. The importer has to look again before it ends.
    if (f.endsWith(QStringLiteral("first.vcf"))) Card(QStringLiteral("late.vcf"), At(50));
  };
  Import->DirMonitorImportChange();
  EXPECT_EQ(Side.Calls,
            (QStringList{"editor first.vcf", "dialog first.vcf", "editor late.vcf", "dialog late.vcf"}));
  EXPECT_EQ(StoredTime(), QStringLiteral("2026/05/10 10:00:50"));
}

TEST_F(MobileImportTest, NothingTakenWithoutTheCustomerSide) {
  Start();
  Card(QStringLiteral("first.vcf"), At(10));
  // One missing hook is enough to hold back the whole run: not even the editor is asked, and the
  // time stays so that the card is not lost.
  Import->Hooks.RunvCardDialog = nullptr;
  Import->DirMonitorImportChange();
  EXPECT_EQ(Side.Calls, QStringList{});
  EXPECT_EQ(MemoryTime(), QStringLiteral("2026/05/10 10:00:00"));
  EXPECT_EQ(StoredTime(), QStringLiteral("2026/05/10 10:00:00"));
  EXPECT_TRUE(Import->DirMonitorImport()->Active());
  // Connected later, the waiting card is taken.
  Side.Connect(*Import);
  Import->DirMonitorImportChange();
  EXPECT_EQ(Side.Calls, (QStringList{"editor first.vcf", "dialog first.vcf"}));
}

TEST_F(MobileImportTest, TheWatcherStartsTheRun) {
  Start();
  Card(QStringLiteral("first.vcf"), QDateTime::currentDateTime());
  for (int i = 0; i < 200 && Side.Calls.isEmpty(); ++i) {
    QTest::qWait(10);
    // Polls by hand instead of waiting for the interval of 3000 ms. The loop ends as soon as a
    // call is recorded, or after 200 rounds.
    TDirMonitor::PollAll();
  }
  EXPECT_EQ(Side.Calls, (QStringList{"editor first.vcf", "dialog first.vcf"}));
  // Switched off: a new card waits.
  Side.Calls.clear();
  TMobileImportEnv off = Environment->MobileImport;
  off.Enabled = false;
  Import->Setup(off);
  // Five seconds ahead, so the card is newer than the one just taken and only the switch can keep
  // it back.
  Card(QStringLiteral("second.vcf"), QDateTime::currentDateTime().addSecs(5));
  QTest::qWait(50);
  TDirMonitor::PollAll();
  // Calling the handler directly must do nothing either while the import is off, not only the
  // poll.
  Import->DirMonitorImportChange();
  EXPECT_EQ(Side.Calls, QStringList{});
}

// Real files through the real card reader: a malformed card is named once and set aside
// (kept), the cards after it are imported; a card with a byte-order mark is read; names
// that are no UTF-8 are renamed to what they read as and imported, not passed over.
TEST_F(MobileImportTest, AnUnreadableCardIsSetAsideAndTheOthersAreTaken) {
  Start();
  const QByteArray good = "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Yamada;Hanako\r\nTEL:090-1111\r\nEND:VCARD\r\n";
  const QByteArray bad = "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Broken;Card\r\n";  // never closed
  // Writes through the system calls because some names below are bytes that are no valid UTF-8,
  // and a QString would not carry them unchanged to the file system.
  auto raw = [this](const QByteArray& name, const QByteArray& bytes, int seconds) {
    const QByteArray path = QFile::encodeName(Cards()) + '/' + name;
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0) << path.constData();
    ASSERT_EQ(::write(fd, bytes.constData(), static_cast<size_t>(bytes.size())), bytes.size());
    ::close(fd);
    const qint64 t = At(seconds).toSecsSinceEpoch();
    // Access and modification time, both on the whole second. Set after the content is written,
    // since writing would change them.
    const timespec times[2] = {{static_cast<time_t>(t), 0}, {static_cast<time_t>(t), 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.constData(), times, 0), 0);
  };
  raw("good.vcf", good, 10);
  raw("bad.vcf", bad, 20);
  raw("bom.vcf", "\xEF\xBB\xBF" + good, 30);
  raw("\x83\x65\x83\x58\x83\x67.vcf", good, 40);  // "テスト" in Shift_JIS
  raw("\xFF\xFE.vcf", good, 50);                      // no text in any encoding
  QStringList read;
  // This dialog really opens the file, so the malformed card raises here and gets no further than
  // the dialog, and the names noted are those the files bear after renaming.
  Side.OnCard = [&read](const QString& f) {
    TvCard card;
    card.LoadFromFile(f);  // raises for a card that cannot be read
    read << QFileInfo(f).fileName() + u' ' + card.FamilyName;
  };
  // The keys are the names after renaming; the bytes that are no text appear as "%FF%FE". The
  // malformed card needs no reply, since reading it raises before one is looked up.
  for (const char* name : {"good.vcf", "bom.vcf", "テスト.vcf", "%FF%FE.vcf"})
    Side.Replies[QString::fromUtf8(name)] = {true, true};
  // One answer for the whole run: a second message would be unscripted and fail the test.
  Dialogs.Push(TDialogAnswer::Message(mrOk));
  Import->DirMonitorImportChange();

  EXPECT_EQ(read, (QStringList{"good.vcf Yamada", "bom.vcf Yamada", QStringLiteral("テスト.vcf Yamada"),
                               "%FF%FE.vcf Yamada"}));
  EXPECT_EQ(Side.Calls.filter(QStringLiteral("save ")).size(), 4);
  // The time has moved past the malformed card at 20 s up to the last good one at 50 s, so that
  // card does not hold up the rest.
  EXPECT_EQ(StoredTime(), QStringLiteral("2026/05/10 10:00:50"));
  ASSERT_EQ(Dialogs.Log().size(), 1) << "one message for the run";
  EXPECT_EQ(Dialogs.Last().Type, TMsgDlgType::mtError);
  EXPECT_TRUE(Dialogs.Last().Text.contains(QStringLiteral("bad.vcf"))) << Dialogs.Last().Text.toStdString();
  EXPECT_FALSE(Dialogs.Last().Text.contains(QStringLiteral("good.vcf"))) << Dialogs.Last().Text.toStdString();
  const QString aside = Cards() + QStringLiteral("/Unreadable/bad.vcf");
  // Moved to a subfolder with its bytes unchanged, so the user can still get at the contact. The
  // watch does not look into subfolders, so it is not met again.
  EXPECT_EQ(ReadBytes(aside), bad) << "the card is kept whole";
  EXPECT_FALSE(QFile::exists(Cards() + QStringLiteral("/bad.vcf")));
  EXPECT_TRUE(QFile::exists(Cards() + QStringLiteral("/テスト.vcf")));

  // The next run takes nothing again and says nothing.
  Side.Calls.clear();
  Import->DirMonitorImportChange();
  EXPECT_EQ(Side.Calls, QStringList{});
  // Still the one message of the first run.
  EXPECT_EQ(Dialogs.Log().size(), 1);
}

}  // namespace
