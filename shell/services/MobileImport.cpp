#include "shell/services/MobileImport.h"

#include "core/model/CustomerClasses.h"
#include "core/settings/VesmarEnvironments.h"
#include "core/support/LogFile.h"
#include "platform/rtl/Formats.h"
#include "platform/sys/DirMontr.h"
#include "ui/controls/VesmarDialogs.h"

#include <QDateTime>
#include <QDir>

#include <algorithm>
#include <cmath>
#include <exception>

namespace {

constexpr int kDefaultMonitorInterval = 3000;

// Times compared at the precision that LastImportTime keeps in the INI file.
int64_t WholeSeconds(TDateTime value) { return std::llround(value * SecsPerDay); }

QString WatchedFolder(const QString& folder) { return QDir::fromNativeSeparators(folder); }

void LogError(const QString& where, const QString& text) {
  AddErrorLogLine(QStringLiteral(" [") + where + QStringLiteral("] ") + text);
}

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
  if (!QFileInfo(folder).isDir() && !QDir().mkpath(folder))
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

TMobileImport::TCardOutcome TMobileImport::ImportFile(const QString& fileName) {
  if (Hooks.TakeByCustomerEditor && Hooks.TakeByCustomerEditor(fileName)) return TCardOutcome::Passed;
  TvCardImportResult card = Hooks.RunvCardDialog(fileName);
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

void TMobileImport::DirMonitorImportChange() {
  if (!FDirMonitorImport->Active() || !Ready() || !Environment) return;
  FDirMonitorImport->SetActive(false);
  TMobileImportEnv& settings = Environment->MobileImport;
  const QString folder = FDirMonitorImport->Directory();

  std::exception_ptr error;
  QString unsaved;  // the card whose customer could not be saved
  try {
    bool stopped = false;
    for (QList<TvCardFile> files = PendingFiles(folder, settings.LastImportTime);
         !files.isEmpty() && !stopped; files = PendingFiles(folder, settings.LastImportTime)) {
      for (const TvCardFile& file : files) {
        if (WholeSeconds(file.Time) <= WholeSeconds(settings.LastImportTime)) continue;
        const TDateTime before = settings.LastImportTime;
        settings.LastImportTime = file.Time;
        TCardOutcome outcome = TCardOutcome::Passed;
        try {
          outcome = ImportFile(file.FileName);
        } catch (...) {
          settings.LastImportTime = before;
          throw;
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
  if (FEnabled) FDirMonitorImport->SetActive(true);
  if (error) std::rethrow_exception(error);
}
