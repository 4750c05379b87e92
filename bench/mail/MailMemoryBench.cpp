// The memory a large received mail takes: a mail of about 53 MB (a short text and a 39 MB
// attachment in base64) is put into a loopback POP3 mailbox (tests/support/pop3_peer.py) and
// received by the mailbox data module into a fresh data folder. Printed: the mail's size, the
// process's peak memory above what it held before the receive (VmHWM, reset through
// /proc/self/clear_refs), and their ratio; the receive should stay within about twice the
// mail's size.
//
//   bench_mail_memory [--mb SIZE] [--peer PATH/pop3_peer.py]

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
QByteArray BenchMail(int mb) {
  const qsizetype raw = static_cast<qsizetype>(mb) * 1024 * 1024 * 3 / 4;
  QByteArray data(raw, Qt::Uninitialized);
  QRandomGenerator gen(42);
  gen.fillRange(reinterpret_cast<quint32*>(data.data()), static_cast<qsizetype>(raw / 4));
  QByteArray mail = "From: sender@mail.example\r\nTo: shop@salon.example\r\nSubject: large\r\n"
                    "Message-ID: <large.1@mail.example>\r\nDate: Tue, 15 Dec 2026 10:30:00 +0900\r\n"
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

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  int mb = 53;
  QString peer = QStringLiteral(VESMAR_BENCH_SOURCE_DIR "/tests/support/pop3_peer.py");
  const QStringList args = app.arguments();
  for (qsizetype i = 1; i + 1 < args.size(); ++i) {
    if (args[i] == u"--mb") mb = args[i + 1].toInt();
    if (args[i] == u"--peer") peer = args[i + 1];
  }
  QTemporaryDir root, box;
  InitializeEnvironments({}, root.path() + u'/');
  InstallDataFolderSettings();
  QDir().mkpath(Environment->DatabaseDir);
  TDModuleNew creator(Environment->DatabaseDir, [](const QString&) {}, {7, 1});
  creator.CreateTableIfMissing(QStringLiteral("Mail_Box.db"));
  ShopList->Add(TShop::NewWithID(1, QStringLiteral("本店")).release());
  CurrentShop = ShopList->FindByID(1);
  qint64 size = 0;
  {
    const QByteArray mail = BenchMail(mb);
    size = mail.size();
    QFile f(box.path() + QStringLiteral("/000.eml"));
    if (!f.open(QIODevice::WriteOnly) || f.write(mail) != mail.size()) return 1;
  }
  QProcess server;
  server.start(QStringLiteral("/usr/bin/python3"), {peer, box.path(), QStringLiteral("shop"), QStringLiteral("pw")});
  if (!server.waitForStarted(10000) || !server.waitForReadyRead(20000)) {
    std::fprintf(stderr, "the POP3 peer did not start: %s\n", server.readAllStandardError().constData());
    return 1;
  }
  TSendMailEnv& env = Environment->SendMail;
  env.PopServer = QStringLiteral("127.0.0.1");
  env.PopPortNo = server.readLine().trimmed().toInt();
  env.PopUserName = QStringLiteral("shop");
  env.PopPassword = QStringLiteral("pw");
  TDModuleMail* module = GetDModuleMail();
  const qint64 before = BenchStatusKb("VmRSS:");
  if (!BenchResetPeak()) std::fprintf(stderr, "cannot reset the peak (VmHWM); the figure includes the start\n");
  QElapsedTimer timer;
  timer.start();
  module->ReceiveMails();
  const qint64 ms = timer.elapsed();
  const qint64 peak = BenchStatusKb("VmHWM:");
  const int stored = module->LastStoredCount();
  server.kill();
  server.waitForFinished(5000);
  const double mailMb = static_cast<double>(size) / (1024.0 * 1024.0);
  const double growthMb = static_cast<double>(peak - before) / 1024.0;
  std::printf("mail %.1f MB, stored %d, receive %lld ms\n", mailMb, stored, static_cast<long long>(ms));
  std::printf("peak memory above the start of the receive: %.1f MB (ratio %.2f of the mail's size)\n", growthMb,
              growthMb / mailMb);
  ResetDataModules();
  FinalizeEnvironments();
  return stored == 1 ? 0 : 1;
}
