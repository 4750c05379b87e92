#include "shell/services/CheckOnline.h"

#include "core/support/LogFile.h"
#include "platform/rtl/Cp932.h"
#include "support/StatusServer.h"
#include "support/TestSupport.h"
#include "ui/controls/VesmarDialogs.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

using namespace vesmar::test;

namespace {

class CheckOnlineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The loopback peer must never be reached through a proxy of the environment.
    for (const char* v : {"http_proxy", "https_proxy", "HTTP_PROXY", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
      qunsetenv(v);
    ASSERT_GT(Server.Port(), 0) << "python3 status server did not start";
    Log = std::make_unique<TLogFile>(Folder.File(QStringLiteral("VESMAR_Online.log")));
    Status = std::make_unique<TOnlineStatus>();
    Status->Settings.CompanyID = 12;
    Status->Settings.ShopID = 3;
    Status->ProgramVersion = QStringLiteral("1.2.3");
    Status->ResponseDir = Folder.Path();
    Status->Log = Log.get();
    Status->TimeoutMs = 5000;
    Status->CurrentShopCaption = [](QString& c) {
      c = QStringLiteral("銀座&本店 1");
      return true;
    };
    Status->AdapterAddress = [] { return QStringLiteral("00-1a-2b-3c-4d-5e"); };
    Dialogs.OnUnscripted = [](const QString& q) {
      ADD_FAILURE() << "unscripted dialog: " << q.toStdString();
    };
  }
  void TearDown() override {
    Status.reset();
    WaitForOnlineChecks(10000);
  }

  // Runs the start-up check and waits for its result and, unless an update is offered at
  // once in its place, for the status report it starts.
  bool RunCheck(const QString& url, bool* reachable = nullptr, bool report = true) {
    Status->Settings.CheckURL = url;
    QSignalSpy finished(Status.get(), &TOnlineStatus::CheckOnlineFinished);
    QSignalSpy reported(Status.get(), &TOnlineStatus::StatusReportFinished);
    Status->CheckOnline();
    if (!finished.wait(15000)) return false;
    if (reachable) *reachable = finished.first().first().toBool();
    return !report || reported.wait(15000);
  }
  QStringList LogLines() {
    Log->Flush();
    return FromCp932(ReadBytes(Log->FileName)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
  }

  TempFolder Folder;
  StatusServer Server{Folder.File(QStringLiteral("requests.txt"))};
  std::unique_ptr<TLogFile> Log;
  std::unique_ptr<TOnlineStatus> Status;
  TScriptedDialogs Dialogs;
};

TEST(OnlineAddress, Encodings) {
  struct Row {
    const char* Name;
    QString Text;
    QByteArray Address;  // the check address encoding
    QByteArray Value;    // a query value's encoding
  };
  const Row rows[] = {
      {"plain", QStringLiteral("abc-1.2_~"), "abc-1.2_~", "abc-1.2_~"},
      {"blank and marks", QStringLiteral("a b*#%<>"), "a%20b%2A%23%25%3C%3E", "a%20b%2A%23%25%3C%3E"},
      {"query marks", QStringLiteral("a&b=c?d/e+f"), "a&b=c?d/e+f", "a%26b%3Dc%3Fd%2Fe%2Bf"},
      {"non-ASCII as UTF-8", QStringLiteral("銀座"), "%E9%8A%80%E5%BA%A7", "%E9%8A%80%E5%BA%A7"},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(EncodeOnlineAddress(r.Text), r.Address) << r.Name;
    EXPECT_EQ(EncodeQueryValue(r.Text), r.Value) << r.Name;
  }
  EXPECT_TRUE(IsHTTPAddress(QStringLiteral("HttpS://x")));
  EXPECT_FALSE(IsHTTPAddress(QStringLiteral("htt")));
  EXPECT_FALSE(IsHTTPAddress(QStringLiteral("support.example")));
}

TEST(OnlineAddress, ResultLineQuotesOddBodyLines) {
  EXPECT_EQ(
      HTTPResultLine("http://h/x", 200, QStringLiteral("HTTP/1.1 200 OK"), "say \"hi\"\r\nplain\r\na b\r\n"),
      QStringLiteral("○ http://h/x : \"say \"\"hi\"\"\" plain \"a b\""));
  EXPECT_EQ(HTTPResultLine("http://h/x", 503, QStringLiteral("HTTP/1.1 503 Busy"), "ignored"),
            QStringLiteral("× http://h/x : HTTP/1.1 503 Busy"));
}

TEST(OnlineAddress, OfflineSwitchInAnyForm) {
  struct Row {
    QStringList Args;
    bool Expected;
  };
  const Row rows[] = {
      {{QStringLiteral("/OffLine")}, true},   {{QStringLiteral("-offline")}, true},
      {{QStringLiteral("/OFFLINE")}, true},   {{QStringLiteral("OffLine")}, false},
      {{QStringLiteral("/OffLine2")}, false}, {{QStringLiteral("/Salary"), QStringLiteral("-Offline")}, true},
  };
  for (const Row& r : rows)
    EXPECT_EQ(CommandLineHasSwitch(r.Args, QStringLiteral("OffLine")), r.Expected)
        << r.Args.join(u' ').toStdString();
}

TEST_F(CheckOnlineTest, FoundReplySetsTheOfferAndWritesTheStatusFile) {
  // The status timer's first tick comes at once and makes the offer in place of the first
  // report; the user declines.
  Dialogs.Push(TDialogAnswer::Message(mrNo));
  bool started = false;
  Status->StartUpdate = [&] { return started = true; };
  bool reachable = false;
  ASSERT_TRUE(RunCheck(Server.Url(QStringLiteral("found")), &reachable, false));
  EXPECT_TRUE(reachable);
  EXPECT_TRUE(Status->Online());
  EXPECT_EQ(Status->NewVersion, QStringLiteral("2.3.4"));
  ASSERT_EQ(Dialogs.Log().size(), 1);
  EXPECT_EQ(Dialogs.Last().Text,
            QStringLiteral("プログラムの更新が見つかりました\r\n\r\n新しいバージョン：2.3.4\r\n\r\n"
                           "今すぐに更新をおこないますか？"));
  EXPECT_EQ(Dialogs.Last().Buttons, static_cast<TMsgDlgButtons>(mbYes | mbNo));
  EXPECT_FALSE(started);
  EXPECT_FALSE(Status->UpdateFound);  // offered once only
  EXPECT_TRUE(Status->TimerStatus->isActive());
  EXPECT_EQ(Status->TimerStatus->interval(), 180000);

  // The next tick reports.
  QSignalSpy reported(Status.get(), &TOnlineStatus::StatusReportFinished);
  Status->TimerStatusTimer();
  ASSERT_TRUE(reported.wait(15000));

  // Exactly the two requests, with the values encoded in full.
  const QString shop = QStringLiteral("%E9%8A%80%E5%BA%A7%26%E6%9C%AC%E5%BA%97%201");
  const QStringList requests = Server.Requests();
  ASSERT_EQ(requests.size(), 2);
  EXPECT_EQ(requests[0], QStringLiteral("/found/vesmar_chk.php?appType=0&companyID=12&shopID=3&ver=1.2.3"
                                        "&app=VESMAR&cmd=confirm&shopName=") +
                             shop + QStringLiteral("&mac=00-1a-2b-3c-4d-5e"));
  EXPECT_EQ(requests[1],
            QStringLiteral("/found/vesmar_chk.php?appType=0&companyID=12&shopID=3&ver=1.2.3&status=0"
                           "&app=VESMAR&shopName=") +
                shop + QStringLiteral("&mac=00-1a-2b-3c-4d-5e"));

  // One word per line, in CP932 with CR LF, read back as bytes.
  const QByteArray expected = ToCp932(QStringLiteral("○\r\n") + Server.Url(QStringLiteral("found")) +
                                      QStringLiteral("?appType=0&companyID=12&shopID=3&ver=1.2.3&app=VESMAR"
                                                     "&cmd=confirm&shopName=") +
                                      shop +
                                      QStringLiteral("&mac=00-1a-2b-3c-4d-5e\r\n:\r\nconfirm=found\r\n"
                                                     "newVersion=2.3.4\r\n"));
  EXPECT_EQ(ReadBytes(Folder.File(QStringLiteral("response_status.txt"))), expected);
  const QStringList log = LogLines();  // the report is not logged
  ASSERT_EQ(log.size(), 1);
  EXPECT_TRUE(log[0].startsWith(QStringLiteral("○ http://127.0.0.1:"))) << log[0].toStdString();
  EXPECT_TRUE(log[0].endsWith(QStringLiteral(" : confirm=found newVersion=2.3.4"))) << log[0].toStdString();
}

TEST_F(CheckOnlineTest, AcceptedOfferStartsTheUpdateAndAsksToQuit) {
  UpdateStarted = false;
  Dialogs.Push(TDialogAnswer::Message(mrYes));
  Status->StartUpdate = [] { return true; };
  QSignalSpy quit(Status.get(), &TOnlineStatus::QuitRequested);
  ASSERT_TRUE(RunCheck(Server.Url(QStringLiteral("found")), nullptr, false));
  EXPECT_EQ(quit.count(), 1);
  EXPECT_TRUE(UpdateStarted);
  UpdateStarted = false;

  // When the receiver cannot start, the program goes on.
  Status->UpdateFound = true;
  Dialogs.Push(TDialogAnswer::Message(mrYes));
  Status->StartUpdate = [] { return false; };
  Status->TimerStatusTimer();
  EXPECT_EQ(quit.count(), 1);
  EXPECT_FALSE(UpdateStarted);
  EXPECT_TRUE(Status->TimerStatus->isActive());
}

TEST_F(CheckOnlineTest, FailedChecksAreLoggedAndReportStopped) {
  struct Row {
    const char* Name;
    QString Url;
    QString LogSuffix;  // what the logged line ends with
  };
  const ClosedPort closedPort;
  const QString refused = QStringLiteral("http://127.0.0.1:%1/x.php").arg(closedPort.Port());
  const Row rows[] = {
      {"no offer", Server.Url(QStringLiteral("none")), QStringLiteral(" : confirm=none")},
      {"server error", Server.Url(QStringLiteral("error")),
       QStringLiteral(" : HTTP/1.0 500 Internal Server Error")},
      {"no connection", refused, QStringLiteral(" = 接続を拒否されました（")},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.Name);
    QFile::remove(Folder.File(QStringLiteral("requests.txt")));
    QFile::remove(Folder.File(QStringLiteral("response_status.txt")));
    Log->Truncate();
    Status->UpdateFound = false;
    bool reachable = true;
    ASSERT_TRUE(RunCheck(r.Url, &reachable));
    const bool ok = r.Url.contains(QStringLiteral("/none/"));
    EXPECT_EQ(reachable, ok);
    EXPECT_EQ(Status->Online(), ok);
    EXPECT_FALSE(Status->UpdateFound);
    EXPECT_EQ(Status->TimerStatus->isActive(), ok);
    EXPECT_EQ(QFile::exists(Folder.File(QStringLiteral("response_status.txt"))), ok);
    const QStringList log = LogLines();
    ASSERT_EQ(log.size(), 1);
    EXPECT_TRUE(log[0].startsWith(ok ? QStringLiteral("○ ") : QStringLiteral("× ")));
    EXPECT_TRUE(r.Url == refused ? log[0].contains(r.LogSuffix) && log[0].endsWith(QStringLiteral("）"))
                                 : log[0].endsWith(r.LogSuffix))
        << log[0].toStdString();
    if (r.Url != refused) {
      // The report that followed: status 0 while reachable, 2 after a failure.
      const QStringList requests = Server.Requests();
      ASSERT_EQ(requests.size(), 2);
      EXPECT_TRUE(requests[1].contains(ok ? QStringLiteral("&status=0&") : QStringLiteral("&status=2&")));
    }
    Status->TimerStatus->stop();
  }
}

TEST_F(CheckOnlineTest, OfflineModeSendsNothing) {
  Status->LoadFromEnvironment({QStringLiteral("-OFFLINE")});  // no settings object: defaults, then the switch
  Status->ResponseDir = Folder.Path();
  Status->Log = Log.get();
  EXPECT_TRUE(Status->Settings.DisabledOnlineMode);
  Status->Settings.CheckURL = Server.Url(QStringLiteral("none"));
  QSignalSpy changed(Status.get(), &TOnlineStatus::OnlineChanged);
  Status->CheckOnline();
  Status->SendStatus(0);
  EXPECT_TRUE(WaitForOnlineChecks(0));  // no worker was started
  EXPECT_FALSE(Status->Online());
  EXPECT_GE(changed.count(), 1);
  QCoreApplication::processEvents();
  EXPECT_TRUE(Server.Requests().isEmpty());

  // Back online from the status bar: the start-up check runs again.
  QSignalSpy finished(Status.get(), &TOnlineStatus::CheckOnlineFinished);
  Status->ToggleOfflineMode();
  ASSERT_TRUE(finished.wait(15000));
  EXPECT_TRUE(Status->Online());
  Status->ToggleOfflineMode();
  EXPECT_FALSE(Status->Online());
  EXPECT_FALSE(Status->TimerStatus->isActive());
}

TEST_F(CheckOnlineTest, AResultAfterItsOwnerIsGoneIsDropped) {
  // The window closes while its start-up check waits for the slow server: the handler
  // would log the line and write the status file, so neither may appear.
  Status->Settings.CheckURL = Server.Url(QStringLiteral("slow"));
  Status->CheckOnline();
  Status.reset();
  ASSERT_TRUE(WaitForOnlineChecks(15000));
  QCoreApplication::processEvents();       // the queued result finds no receiver
  EXPECT_EQ(Server.Requests().size(), 1);  // the request did go out and was answered
  EXPECT_TRUE(LogLines().isEmpty());
  EXPECT_FALSE(QFile::exists(Folder.File(QStringLiteral("response_status.txt"))));

  // The same on the worker itself: a receiver deleted while its request runs never gets
  // its callback, while one still alive gets the same result.
  bool ran = false;
  QString seen;
  auto gone = std::make_unique<QObject>();
  QObject alive;
  const QString url = Server.Url(QStringLiteral("slow"));
  TCheckOnlineThread* thread =
      TCheckOnlineThread::Create({url, EncodeOnlineAddress(url)}, 10000, gone.get(),
                                 [&](const QString&, bool, const QString&) { ran = true; });
  QObject::connect(thread, &TCheckOnlineThread::Result, &alive,
                   [&](const QString&, bool, const QString& line) { seen = line; });
  gone.reset();
  ASSERT_TRUE(WaitForOnlineChecks(15000));
  QCoreApplication::processEvents();
  EXPECT_TRUE(seen.endsWith(QStringLiteral(" : confirm=none"))) << seen.toStdString();
  EXPECT_FALSE(ran);
}

TEST_F(CheckOnlineTest, AnAnswerArrivingAfterGoingOfflineIsDropped) {
  // Staff pick "オフライン" while a request is on its way. A result is delivered through the
  // main loop only, so switching before the loop runs again always comes first.
  struct Row {
    const char* Name;
    const char* Kind;  // the server's reply
    bool Report;       // a status report (after being online); else the start-up check
  };
  const Row rows[] = {
      {"start-up check", "slow", false},
      {"start-up check offering an update", "found", false},
      {"status report", "slow", true},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.Name);
    Status->Settings.DisabledOnlineMode = false;
    if (r.Report) {
      ASSERT_TRUE(RunCheck(Server.Url(QStringLiteral("none"))));
      ASSERT_TRUE(Status->Online());
    }
    QFile::remove(Folder.File(QStringLiteral("requests.txt")));
    QFile::remove(Folder.File(QStringLiteral("response_status.txt")));
    Log->Flush();
    Log->Truncate();
    Status->Settings.CheckURL = Server.Url(QString::fromLatin1(r.Kind));
    QSignalSpy changed(Status.get(), &TOnlineStatus::OnlineChanged);
    QSignalSpy checked(Status.get(), &TOnlineStatus::CheckOnlineFinished);
    QSignalSpy reported(Status.get(), &TOnlineStatus::StatusReportFinished);
    if (r.Report)
      Status->TimerStatusTimer();
    else
      Status->CheckOnline();
    Status->ToggleOfflineMode();
    ASSERT_TRUE(Status->Settings.DisabledOnlineMode);
    ASSERT_TRUE(WaitForOnlineChecks(15000));
    QCoreApplication::processEvents();

    EXPECT_EQ(Server.Requests().size(), 1);  // answered, and nothing sent after it
    EXPECT_FALSE(Status->Online());
    for (const QList<QVariant>& c : changed) EXPECT_FALSE(c.first().toBool());
    EXPECT_EQ(checked.count() + reported.count(), 0);
    EXPECT_FALSE(Status->TimerStatus->isActive());
    EXPECT_FALSE(Status->UpdateFound);
    EXPECT_FALSE(QFile::exists(Folder.File(QStringLiteral("response_status.txt"))));
    EXPECT_TRUE(Dialogs.Log().isEmpty());  // no update offer
    // The start-up check's answer is still logged; a report never is.
    const QStringList log = LogLines();
    ASSERT_EQ(log.size(), r.Report ? 0 : 1);
    if (!r.Report) {
      EXPECT_TRUE(log[0].startsWith(QStringLiteral("○ "))) << log[0].toStdString();
    }
  }
}

TEST_F(CheckOnlineTest, TheLastReportGetsABoundedWaitAtTheEnd) {
  ASSERT_TRUE(RunCheck(Server.Url(QStringLiteral("none"))));
  QFile::remove(Folder.File(QStringLiteral("requests.txt")));
  // Closing: the timer stops and "status=2" goes out; the program end waits for it, then
  // the window is gone.
  Status->StopStatusReporting();
  WaitForOnlineChecks(kLastStatusReportWaitMs);
  Status.reset();
  const QStringList requests = Server.Requests();
  ASSERT_EQ(requests.size(), 1);
  EXPECT_TRUE(requests[0].contains(QStringLiteral("&status=2&"))) << requests[0].toStdString();

  // A server slower than the wait (3 seconds) does not hold the end up: the wait gives up.
  Status = std::make_unique<TOnlineStatus>();
  Status->Settings.CheckURL = Server.Url(QStringLiteral("slow"));
  Status->StopStatusReporting();
  EXPECT_FALSE(WaitForOnlineChecks(kLastStatusReportWaitMs));
}

TEST_F(CheckOnlineTest, TheCloseReportGoesOutOnlyAfterTheReportBeforeIt) {
  // The timer's report is still waiting for a slow server when the window closes: the
  // close's "status=2" must reach the server after it, never overtake it.
  ASSERT_TRUE(RunCheck(Server.Url(QStringLiteral("none"))));
  QFile::remove(Folder.File(QStringLiteral("requests.txt.events")));
  Status->Settings.CheckURL = Server.Url(QStringLiteral("pause"));
  Status->TimerStatusTimer();
  Status->StopStatusReporting();
  ASSERT_TRUE(WaitForOnlineChecks(15000));
  // The first check's own "answered" line may reach the log after it was cleared: only the
  // paused server's lines count. The server writes each "answered" line just before its reply
  // goes out, so a request that reply lets go comes after it; the last line may still be on its
  // way when the client is done: the lines are waited for.
  QStringList events;
  for (QDeadlineTimer deadline(10000); events.size() < 4 && !deadline.hasExpired(); QThread::msleep(20)) {
    events.clear();
    for (const QString& e : Server.Events())
      if (e.contains(QStringLiteral(" /pause/"))) events << e;
  }
  ASSERT_EQ(events.size(), 4) << Server.Events().join(u'\n').toStdString();
  EXPECT_TRUE(events[0].startsWith(QStringLiteral("arrived ")) && events[0].contains(QStringLiteral("&status=0&")))
      << events.join(u'\n').toStdString();
  EXPECT_TRUE(events[1].startsWith(QStringLiteral("answered ")) && events[1].contains(QStringLiteral("&status=0&")))
      << events.join(u'\n').toStdString();
  EXPECT_TRUE(events[2].startsWith(QStringLiteral("arrived ")) && events[2].contains(QStringLiteral("&status=2&")))
      << events.join(u'\n').toStdString();
}

TEST_F(CheckOnlineTest, HostAddressIsCheckedByConnecting) {
  struct Row {
    const char* Name;
    QString Target;
    bool Reachable;
    QString Line;
  };
  const QString open = QStringLiteral("127.0.0.1:%1").arg(Server.Port());
  const ClosedPort closedPort;
  const QString closed = QStringLiteral("127.0.0.1:%1").arg(closedPort.Port());
  const Row rows[] = {
      {"listening", open, true, QStringLiteral("○ ") + open + QStringLiteral(" = 127.0.0.1")},
      {"closed", closed, false, QStringLiteral("× ") + closed + QStringLiteral(" = 7（接続を拒否されました）")},
  };
  for (const Row& r : rows) {
    bool reachable = !r.Reachable;
    QString line;
    QObject receiver;
    QSignalSpy done(&receiver, &QObject::objectNameChanged);
    TCheckOnlineThread::Create({r.Target, EncodeOnlineAddress(r.Target)}, 5000, &receiver,
                               [&](const QString&, bool ok, const QString& l) {
                                 reachable = ok;
                                 line = l;
                                 receiver.setObjectName(QStringLiteral("done"));
                               });
    ASSERT_TRUE(done.wait(15000)) << r.Name;
    EXPECT_EQ(reachable, r.Reachable) << r.Name;
    EXPECT_EQ(line, r.Line) << r.Name;
  }
}

TEST(OnlineFailureCause, TheLogNamesTheCauseOfEachKindOfFailure) {
  const struct {
    int Code;
    const char* Cause;
  } rows[] = {
      {6, "名前を解決できません"},   {5, "名前を解決できません"}, {7, "接続を拒否されました"},
      {28, "時間切れです"},          {60, "証明書または暗号化の確認に失敗しました"},
      {35, "証明書または暗号化の確認に失敗しました"}, {52, "応答がありません"},
      {56, "応答がありません"},      {3, "アドレスが正しくありません"}, {1, "アドレスが正しくありません"},
      {99, "通信に失敗しました"},
  };
  for (const auto& r : rows) EXPECT_EQ(OnlineFailureCause(r.Code), QString::fromUtf8(r.Cause)) << r.Code;
  // Every refusal of the secure channel or of a certificate, and every reply cut short.
  for (const int code : {53, 54, 58, 59, 77, 80, 83, 90, 91})
    EXPECT_EQ(OnlineFailureCause(code), QStringLiteral("証明書または暗号化の確認に失敗しました")) << code;
  EXPECT_EQ(OnlineFailureCause(55), QStringLiteral("応答がありません"));
  for (const int code : {0, 2, 4, 8, 78, 81, 84, 92})
    EXPECT_EQ(OnlineFailureCause(code), QStringLiteral("通信に失敗しました")) << code;
}

}  // namespace
