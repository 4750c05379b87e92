#include "shell/services/MobileImport.h"

#include "core/model/CustomerClasses.h"
#include "core/settings/VesmarEnvironments.h"
#include "core/support/LogFile.h"
#include "customers/address/vCardUtils.h"
#include "platform/rtl/Cp932.h"
#include "platform/rtl/Formats.h"
#include "platform/rtl/SysUtils.h"
#include "platform/sys/DirMontr.h"
#include "ui/controls/VesmarDialogs.h"

#include <QDateTime>
#include <QDir>
#include <QStringDecoder>

#include <algorithm>
#include <cmath>
#include <exception>

#ifdef Q_OS_UNIX
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

constexpr int kDefaultMonitorInterval = 3000;

// Times compared at the precision that LastImportTime keeps in the INI file.
int64_t WholeSeconds(TDateTime value) { return std::llround(value * SecsPerDay); }

QString WatchedFolder(const QString& folder) { return QDir::fromNativeSeparators(folder); }

void LogError(const QString& where, const QString& text) {
  AddErrorLogLine(QStringLiteral(" [") + where + QStringLiteral("] ") + text);
}

#ifdef Q_OS_UNIX
// A name's bytes as text: the bytes that are no UTF-8 as "%XX".
QString EscapedFileName(const QByteArray& raw) {
  QString text;
  for (qsizetype i = 0; i < raw.size();) {
    // The longest valid UTF-8 sequence from i (1 to 4 bytes).
    qsizetype len = 0;
    for (qsizetype n = 1; n <= 4 && i + n <= raw.size(); ++n) {
      QStringDecoder d(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
      const QString part = d(raw.mid(i, n));
      if (!d.hasError() && !part.isEmpty()) {
        len = n;
        text += part;
        break;
      }
    }
    if (len == 0) {
      text += QStringLiteral("%%1").arg(static_cast<unsigned char>(raw[i]), 2, 16, QLatin1Char('0')).toUpper();
      len = 1;
    }
    i += len;
  }
  return text;
}

// The name a file whose name is no UTF-8 (a phone that wrote Shift_JIS) takes: its CP932
// reading when the bytes are CP932, else its bytes escaped.
QString ReadableFileName(const QByteArray& raw) {
  const QString cp932 = FromCp932(raw);
  // The decoder writes "?" for bytes CP932 does not have: those names are escaped.
  if (ToCp932(cp932) == raw && !cp932.contains(u'/') && !cp932.contains(QChar(0))) return cp932;
  return EscapedFileName(raw);
}
#endif

}  // namespace

TMobileImport::TMobileImport(QObject* owner)
    : QObject(owner), FDirMonitorImport(std::make_unique<TDirMonitor>()) {
  FDirMonitorImport->setObjectName(QStringLiteral("DirMonitorImport"));
  FDirMonitorImport->OnChange = [this](TDirMonitor*) { DirMonitorImportChange(); };
}

TMobileImport::~TMobileImport() = default;

void TMobileImport::Setup(const TMobileImportEnv& settings) {
  const QString folder = WatchedFolder(settings.MonitorFolder.trimmed());
  // An empty folder would mean the current folder of the program: nothing to watch.
  FEnabled = settings.Enabled && !folder.isEmpty();
  if (!FEnabled) {
    FDirMonitorImport->SetActive(false);
    FDirMonitorImport->SetDirectory(QString());
    return;
  }
  if (!QFileInfo(folder).isDir() && !ForceDirectories(folder))
    LogError(QStringLiteral("TMobileImport.Setup"),
             QStringLiteral("受信フォルダを作成できません: ") + QDir::toNativeSeparators(folder));
  FDirMonitorImport->SetDirectory(folder);
  FDirMonitorImport->SetInterval(settings.MonitorInterval > 0 ? settings.MonitorInterval
                                                              : kDefaultMonitorInterval);
  FDirMonitorImport->SetActive(true);
}

bool TMobileImport::Ready() const {
  return Hooks.RunvCardDialog && Hooks.LoadCustomer && Hooks.EditCustomer && Hooks.SaveCustomer;
}

TDateTime TMobileImport::FileTimeOf(const QFileInfo& file) {
  QDateTime time = file.lastModified();
  time = time.addMSecs(-time.time().msec());
  return FromQDateTime(time);
}

QList<TvCardFile> TMobileImport::PendingFiles(const QString& folder, TDateTime after) {
  QList<TvCardFile> files;
  const QDir dir(WatchedFolder(folder));
  if (folder.isEmpty() || !dir.exists()) return files;
  const int64_t limit = WholeSeconds(after);
  const QFileInfoList entries = dir.entryInfoList(QDir::Files | QDir::NoSymLinks, QDir::Name);
  for (const QFileInfo& fi : entries) {
    if (fi.isSymLink() || !fi.isFile()) continue;
    if (fi.suffix().compare(QLatin1String("vcf"), Qt::CaseInsensitive) != 0) continue;
    const TDateTime time = FileTimeOf(fi);
    if (WholeSeconds(time) > limit) files.append({fi.absoluteFilePath(), time});
  }
  std::stable_sort(files.begin(), files.end(), [](const TvCardFile& a, const TvCardFile& b) {
    const int64_t ta = WholeSeconds(a.Time), tb = WholeSeconds(b.Time);
    if (ta != tb) return ta < tb;
    const int byName = a.FileName.compare(b.FileName, Qt::CaseInsensitive);
    return byName != 0 ? byName < 0 : a.FileName < b.FileName;
  });
  return files;
}

TMobileImport::TCardOutcome TMobileImport::ImportFile(const QString& fileName, QString& unreadable) {
  TvCardImportResult card;
  try {
    if (Hooks.TakeByCustomerEditor && Hooks.TakeByCustomerEditor(fileName)) return TCardOutcome::Passed;
    card = Hooks.RunvCardDialog(fileName);
  } catch (const EvCardError& e) {
    unreadable = e.Message();
    return TCardOutcome::Unreadable;
  }
  if (!card.Accepted) return TCardOutcome::Passed;
  std::unique_ptr<TCustomer> customer;
  if (card.NewCustomer) {
    customer = std::move(card.NewCustomer);
  } else {
    customer = TCustomer::New();
    if (!Hooks.LoadCustomer(card.ShopID, card.CustomerID, customer.get())) return TCardOutcome::Passed;
  }
  TAddress* address = customer->Address();
  for (auto [value, field] :
       {std::pair{&card.Tel1, &address->Tel1}, std::pair{&card.Tel2, &address->Tel2},
        std::pair{&card.Email1, &address->Email1}, std::pair{&card.Email2, &address->Email2}})
    if (!value->isEmpty()) *field = *value;
  if (card.EditAfterImport && !Hooks.EditCustomer(customer.get())) return TCardOutcome::Passed;
  return Hooks.SaveCustomer(customer.get()) ? TCardOutcome::Passed : TCardOutcome::SaveFailed;
}

QString TMobileImport::SetAside(const QString& fileName) {
  const QFileInfo file(fileName);
  const QString folder = file.absolutePath() + u'/' + QLatin1String(UnreadableFolderName);
  if (!ForceDirectories(folder)) return {};
  QString target = folder + u'/' + file.fileName();
  for (int n = 2; QFileInfo::exists(target) || QFileInfo(target).isSymLink(); ++n)
    target = folder + u'/' + file.completeBaseName() + QStringLiteral("_%1.").arg(n) + file.suffix();
  return QFile::rename(fileName, target) ? target : QString();
}

QStringList TMobileImport::RenameUnreadableNames(const QString& folder) {
  QStringList failed;
#ifdef Q_OS_UNIX
  const QByteArray dirPath = QFile::encodeName(folder);
  DIR* dir = ::opendir(dirPath.constData());
  if (!dir) return failed;
  QList<QByteArray> names;
  while (const dirent* entry = ::readdir(dir)) {
    const QByteArray raw(entry->d_name);
    if (raw.startsWith('.') || !raw.toLower().endsWith(".vcf")) continue;
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    [[maybe_unused]] const QString decoded = utf8(raw);  // decoding sets hasError
    if (utf8.hasError()) names.append(raw);
  }
  ::closedir(dir);
  for (const QByteArray& raw : names) {
    const QString shown = EscapedFileName(raw);
    QString name = ReadableFileName(raw);
    const QString base = name.left(name.size() - 4);
    for (int n = 2; QFileInfo::exists(folder + u'/' + name); ++n) name = base + QStringLiteral("_%1.vcf").arg(n);
    const QByteArray from = dirPath + '/' + raw;
    const QByteArray to = QFile::encodeName(folder + u'/' + name);
    // A hard link first, so that nothing of that name is ever replaced.
    const bool renamed = ::link(from.constData(), to.constData()) == 0 && ::unlink(from.constData()) == 0;
    if (renamed) {
      LogError(QStringLiteral("TMobileImport"),
               QStringLiteral("ファイル名を読める名前に変えました: %1 → %2").arg(shown, name));
    } else {
      LogError(QStringLiteral("TMobileImport"), QStringLiteral("ファイル名を変えられません: ") + shown);
      failed << shown;
    }
  }
#else
  Q_UNUSED(folder);
#endif
  return failed;
}

void TMobileImport::DirMonitorImportChange() {
  if (!FDirMonitorImport->Active() || !Ready() || !Environment) return;
  FDirMonitorImport->SetActive(false);
  TMobileImportEnv& settings = Environment->MobileImport;
  const QString folder = FDirMonitorImport->Directory();

  std::exception_ptr error;
  QString unsaved;  // the card whose customer could not be saved
  QStringList setAside;  // the cards that could not be read, for the one message of the run
  try {
    for (const QString& name : RenameUnreadableNames(folder))
      setAside << QStringLiteral("%1\n（ファイル名を読める名前に変えられません）").arg(name);
    bool stopped = false;
    for (QList<TvCardFile> files = PendingFiles(folder, settings.LastImportTime);
         !files.isEmpty() && !stopped; files = PendingFiles(folder, settings.LastImportTime)) {
      for (const TvCardFile& file : files) {
        if (WholeSeconds(file.Time) <= WholeSeconds(settings.LastImportTime)) continue;
        const TDateTime before = settings.LastImportTime;
        settings.LastImportTime = file.Time;
        TCardOutcome outcome = TCardOutcome::Passed;
        QString why;
        try {
          outcome = ImportFile(file.FileName, why);
        } catch (...) {
          settings.LastImportTime = before;
          throw;
        }
        if (outcome == TCardOutcome::Unreadable) {
          // Passed by the stored time and kept: moved aside when the folder allows it.
          const QString moved = SetAside(file.FileName);
          const QString name = QDir::toNativeSeparators(file.FileName);
          LogError(QStringLiteral("TMobileImport"), QStringLiteral("読み込めない連絡先: %1: %2 (%3)")
                                                        .arg(name, why, moved.isEmpty() ? QStringLiteral("移動できません")
                                                                                        : QDir::toNativeSeparators(moved)));
          setAside << (moved.isEmpty()
                           ? QStringLiteral("%1\n（移動できなかったため、そのまま残しています）").arg(name)
                           : QStringLiteral("%1\n→ %2").arg(name, QDir::toNativeSeparators(moved)));
        }
        if (outcome == TCardOutcome::SaveFailed) {
          settings.LastImportTime = before;
          unsaved = file.FileName;
          stopped = true;
          break;
        }
      }
    }
  } catch (...) {
    error = std::current_exception();
  }

  try {
    SaveMobileImportEnv(settings);
  } catch (...) {
    if (!error) error = std::current_exception();
  }
  if (!unsaved.isEmpty()) {
    LogError(QStringLiteral("TMobileImport.DirMonitorImportChange"),
             QStringLiteral("顧客を保存できません: ") + QDir::toNativeSeparators(unsaved));
    try {
      ShowError(QStringLiteral("携帯から受信した連絡先を顧客データに保存できませんでした。\n%1\n"
                               "次に受信フォルダが変わったときに、もう一度取り込みます。")
                    .arg(QDir::toNativeSeparators(unsaved)));
    } catch (...) {
      if (!error) error = std::current_exception();
    }
  }
  if (!setAside.isEmpty()) {
    try {
      ShowError(QStringLiteral("携帯から受信した次のファイルは連絡先 (vCard) として読み込めないため、取り込みませんでした。"
                               "ファイルは消さずに残してあります。\n\n%1\n\n"
                               "ほかの連絡先は取り込みました。読み込めなかった連絡先は、携帯電話から送り直してください。")
                    .arg(setAside.join(QStringLiteral("\n"))));
    } catch (...) {
      if (!error) error = std::current_exception();
    }
  }
  if (FEnabled) FDirMonitorImport->SetActive(true);
  if (error) std::rethrow_exception(error);
}
