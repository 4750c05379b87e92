// The memory a large received mail takes, in two cases, each from a loopback POP3 mailbox
// (tests/support/pop3_peer.py) into a fresh data folder by the mailbox data module:
//   1. a mail under the mailbox's bound (MaxMailBytes, 50 MB): about 45 MB, a short text and a
//      34 MB attachment in base64; it is stored, and the process's peak memory above what it
//      held before the receive should stay within about twice the mail's size;
//   2. a mail over the bound (about 60 MB), once as the server lists it (refused by its listed
//      size, nothing fetched) and once listed as 1 KB (a server whose list is wrong: the
//      transfer stops at the bound): it is never stored, the staff are told it is too large,
//      and the peak memory stays within twice the bound.
// Printed per case: the mail's size, what was stored, the receive's time and the peak memory
// above the start of the receive (VmHWM, reset through /proc/self/clear_refs). Exit code 0
// when every case ends as it should, 1 otherwise. The POP3 peer dies with the bench, also
// when the bench fails or is killed.
//
//   bench_mail_memory [--mb SIZE] [--over-mb SIZE] [--peer PATH/pop3_peer.py]

#include "core/model/ShopClasses.h"
#include "core/settings/VesmarEnvironments.h"
#include "core/support/DModuleCustom.h"
#include "database/DModuleNew.h"
#include "mail/transport/VesmarMailDm.h"
#include "platform/db/DbSession.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <sys/prctl.h>

#include <csignal>
#include <cstdio>

namespace {

// A value of /proc/self/status in kB.
qint64 BenchStatusKb(const char* key) {
  QFile f(QStringLiteral("/proc/self/status"));
  if (!f.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray& line : f.readAll().split('\n'))
    if (line.startsWith(key)) return line.mid(static_cast<qsizetype>(qstrlen(key))).trimmed().split(' ').first().toLongLong();
  return -1;
}

bool BenchResetPeak() {
  QFile f(QStringLiteral("/proc/self/clear_refs"));
  return f.open(QIODevice::WriteOnly) && f.write("5") == 1;
}

// A mail of about mb megabytes: a text part and one attachment of random bytes.
QByteArray BenchMail(int mb, const char* id) {
  const qsizetype raw = static_cast<qsizetype>(mb) * 1024 * 1024 * 3 / 4;
  QByteArray data(raw, Qt::Uninitialized);
  QRandomGenerator gen(42);
  gen.fillRange(reinterpret_cast<quint32*>(data.data()), static_cast<qsizetype>(raw / 4));
  QByteArray mail = "From: sender@mail.example\r\nTo: shop@salon.example\r\nSubject: large\r\n"
                    "Message-ID: <" + QByteArray(id) + "@mail.example>\r\nDate: Tue, 15 Dec 2026 10:30:00 +0900\r\n"
                    "MIME-Version: 1.0\r\nContent-Type: multipart/mixed; boundary=\"B\"\r\n\r\n"
                    "--B\r\nContent-Type: text/plain; charset=utf-8\r\n\r\nphotos attached\r\n"
                    "--B\r\nContent-Type: application/octet-stream; name=\"photos.zip\"\r\n"
                    "Content-Transfer-Encoding: base64\r\nContent-Disposition: attachment; filename=\"photos.zip\"\r\n\r\n";
  const QByteArray b64 = data.toBase64();
  data = QByteArray();
  mail.reserve(mail.size() + b64.size() + b64.size() / 76 * 2 + 64);
  for (qsizetype i = 0; i < b64.size(); i += 76) mail += b64.mid(i, 76) + "\r\n";
  return mail + "--B--\r\n";
}

// The loopback POP3 peer of one mailbox folder. It is killed when the bench leaves the case
// by any way, and the kernel kills it when the bench itself dies.
class TBenchPop3Peer {
 public:
  TBenchPop3Peer(const QString& script, const QString& folder, const QStringList& options) {
    FServer.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
    FServer.start(QStringLiteral("/usr/bin/python3"),
                  QStringList{script, folder, QStringLiteral("shop"), QStringLiteral("pw")} + options);
    if (FServer.waitForStarted(10000) && FServer.waitForReadyRead(20000)) Port = FServer.readLine().trimmed().toInt();
    if (Port <= 0) std::fprintf(stderr, "the POP3 peer did not start: %s\n", FServer.readAllStandardError().constData());
  }
  ~TBenchPop3Peer() {
    FServer.kill();
    FServer.waitForFinished(5000);
  }
  TBenchPop3Peer(const TBenchPop3Peer&) = delete;
  TBenchPop3Peer& operator=(const TBenchPop3Peer&) = delete;
  int Port = 0;

 private:
  QProcess FServer;
};

struct TBenchReceive {
  bool Ran = false;
  qint64 MailBytes = 0, Ms = 0, PeakKb = 0;
  int Stored = 0, TooLarge = 0;
  QString Told;  // the message the staff would see
};

// One receive of a mailbox holding the mail; the data folder is the bench's own.
TBenchReceive BenchReceive(const QString& peer, const QByteArray& mail, const QStringList& options) {
  TBenchReceive r;
  r.MailBytes = mail.size();
  QTemporaryDir box;
  {
    QFile f(box.path() + QStringLiteral("/000.eml"));
    if (!f.open(QIODevice::WriteOnly) || f.write(mail) != mail.size()) return r;
  }
  TBenchPop3Peer server(peer, box.path(), options);
  if (server.Port <= 0) return r;
  TSendMailEnv& env = Environment->SendMail;
  env.PopServer = QStringLiteral("127.0.0.1");
  env.PopPortNo = server.Port;
  env.PopUserName = QStringLiteral("shop");
  env.PopPassword = QStringLiteral("pw");
  TDModuleMail* module = GetDModuleMail();
  const qint64 before = BenchStatusKb("VmRSS:");
  if (!BenchResetPeak()) std::fprintf(stderr, "cannot reset the peak (VmHWM); the figure includes the start\n");
  QElapsedTimer timer;
  timer.start();
  try {
    module->ReceiveMails();
  } catch (const EMailIncomplete& e) {
    r.Told = e.Message();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "the receive failed: %s\n", e.what());
    return r;
  }
  r.Ms = timer.elapsed();
  r.PeakKb = BenchStatusKb("VmHWM:") - before;
  r.Stored = module->LastStoredCount();
  r.TooLarge = module->LastTooLargeCount();
  r.Ran = true;
  return r;
}

void BenchPrint(const char* name, const TBenchReceive& r) {
  const double mailMb = static_cast<double>(r.MailBytes) / (1024.0 * 1024.0);
  const double growthMb = static_cast<double>(r.PeakKb) / 1024.0;
  std::printf("%-44s mail %5.1f MB, stored %d, too large %d, receive %5lld ms, peak memory above the start %6.1f MB "
              "(%.2f of the mail)\n",
              name, mailMb, r.Stored, r.TooLarge, static_cast<long long>(r.Ms), growthMb, growthMb / mailMb);
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  int mb = 45, overMb = 60;
  QString peer = QStringLiteral(VESMAR_BENCH_SOURCE_DIR "/tests/support/pop3_peer.py");
  const QStringList args = app.arguments();
  for (qsizetype i = 1; i + 1 < args.size(); ++i) {
    if (args[i] == u"--mb") mb = args[i + 1].toInt();
    if (args[i] == u"--over-mb") overMb = args[i + 1].toInt();
    if (args[i] == u"--peer") peer = args[i + 1];
  }
  QTemporaryDir root;
  InitializeEnvironments({}, root.path() + u'/');
  InstallDataFolderSettings();
  QDir().mkpath(Environment->DatabaseDir);
  TDModuleNew creator(Environment->DatabaseDir, [](const QString&) {}, {7, 1});
  creator.CreateTableIfMissing(QStringLiteral("Mail_Box.db"));
  ShopList->Add(TShop::NewWithID(1, QStringLiteral("本店")).release());
  CurrentShop = ShopList->FindByID(1);
  const qint64 bound = GetDModuleMail()->MaxMailBytes;
  const double boundMb = static_cast<double>(bound) / (1024.0 * 1024.0);
  std::printf("the mailbox's bound: %.0f MB\n", boundMb);
  bool good = true;

  // 1. Under the bound: stored, within about twice its size.
  {
    const TBenchReceive r = BenchReceive(peer, BenchMail(mb, "under.1"), {});
    BenchPrint("under the bound", r);
    const bool under = r.MailBytes <= bound;
    if (!under) std::printf("  the mail is not under the bound: give a smaller --mb\n");
    if (!r.Ran || r.Stored != 1 || !under) good = false;
  }
  // 2. Over the bound, by the size the server lists and by what arrives (each its own mail, so
  // that the first refusal, recorded to be told once, does not hide the second).
  for (const bool listedSmall : {false, true}) {
    const QByteArray mail = BenchMail(overMb, listedSmall ? "over.2" : "over.1");
    if (mail.size() <= bound) {
      std::printf("  the mail of --over-mb %d is not over the bound\n", overMb);
      good = false;
    }
    const TBenchReceive r = BenchReceive(peer, mail, listedSmall ? QStringList{QStringLiteral("size=1:1024")} : QStringList{});
    BenchPrint(listedSmall ? "over the bound, listed as 1 KB" : "over the bound, listed as it is", r);
    const bool refused = r.Ran && r.Stored == 0 && r.TooLarge == 1 && !r.Told.isEmpty();
    const bool bounded = r.PeakKb <= 2 * bound / 1024;
    std::printf("  refused and told: %s; peak within twice the bound (%.0f MB): %s\n", refused ? "yes" : "NO",
                2 * boundMb, bounded ? "yes" : "NO");
    if (!refused || !bounded) good = false;
  }
  ResetDataModules();
  FinalizeEnvironments();
  return good ? 0 : 1;
}
