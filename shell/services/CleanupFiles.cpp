#include "shell/services/CleanupFiles.h"

#include "core/settings/VesmarEnvironments.h"
#include "core/support/LogFile.h"
#include "platform/inifile/IniFiles.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/Formats.h"
#include "platform/rtl/SysUtils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

struct TKindDef {
  int ID;
  const char16_t* Caption;
  const char16_t* Description;
  bool Checked;
};

const TKindDef kKinds[] = {
    {1, u"一時作業ファイル", u"作業用の一時作成ファイル", true},
    {2, u"受信展開ファイル", u"受信データを展開したファイル", true},
    {3, u"不要な作業ファイル", u"エラーなどのため残った不要なファイル", true},
    {4, u"古いバックアップ", u"最新ではない古いバックアップファイル", false},
    {5, u"受信ファイル", u"受信したそのもののファイル", false},
};

QString WithDelimiter(const QString& folder) {
  return folder.isEmpty() ? QString() : IncludeTrailingPathDelimiter(NormalizePath(folder));
}

// The canonical form of a folder, or empty when it is missing, not a folder or a link.
QString CanonicalFolder(const QString& folder) {
  if (folder.isEmpty()) return {};
  const QFileInfo info(ExcludeTrailingPathDelimiter(folder));
  if (!info.exists() || !info.isDir() || info.isSymLink()) return {};
  return info.canonicalFilePath();
}

#ifdef Q_OS_WIN
constexpr Qt::CaseSensitivity kPathCase = Qt::CaseInsensitive;
#else
constexpr Qt::CaseSensitivity kPathCase = Qt::CaseSensitive;
#endif

// The forms a folder is known by, without a trailing delimiter: made absolute and cleaned,
// and resolved through links when it exists.
QStringList FolderForms(const QString& folder) {
  if (Trim(folder).isEmpty()) return {};
  const QString clean = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
  QStringList forms{clean};
  const QString canonical = QFileInfo(clean).canonicalFilePath();
  if (!canonical.isEmpty() && canonical.compare(clean, kPathCase) != 0) forms << canonical;
  return forms;
}

bool IsSameOrAncestor(const QString& ancestor, const QString& path) {
  return path.compare(ancestor, kPathCase) == 0 || IsPathInside(path, ancestor);
}

// The kinds that take every file of their folder.
bool TakesEveryFile(int kindID) { return kindID == 1 || kindID == 2 || kindID == 5; }

bool HasLzhExtension(const QString& path) {
  return ExtractFileExt(path).compare(QStringLiteral(".lzh"), Qt::CaseInsensitive) == 0;
}

void Walk(const QString& folder, const QStringList& masks, bool subFolders, QList<TCleanupFile>& out) {
  QDir dir(folder);
  const QFileInfoList files =
      dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks, QDir::Name);
  for (const QFileInfo& f : files) {
    if (f.isSymLink() || !f.isFile()) continue;
    for (const QString& m : masks) {
      if (CleanupMaskMatches(m, f.fileName())) {
        out.append({f.absoluteFilePath(), f.size(), QString()});
        break;
      }
    }
  }
  if (!subFolders) return;
  const QFileInfoList dirs =
      dir.entryInfoList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDir::Name);
  for (const QFileInfo& d : dirs)
    if (!d.isSymLink()) Walk(d.absoluteFilePath(), masks, true, out);
}

// A file that may still be deleted: a plain file (no link) inside the root.
bool SafeToDelete(const QString& path, const QString& canonicalRoot) {
  const QFileInfo info(path);
  if (info.isSymLink() || !info.isFile()) return false;
  const QString parent = QFileInfo(info.absolutePath()).canonicalFilePath();
  return !parent.isEmpty() && (parent == canonicalRoot || IsPathInside(parent, canonicalRoot));
}

// The old statement traces of the log folder (see CleanupIsOldTrace).
void WalkOldTraces(const QString& logRoot, QList<TCleanupFile>& out) {
  const TDateTime now = Now();
  const QFileInfoList files =
      QDir(logRoot).entryInfoList(QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDir::Name);
  for (const QFileInfo& f : files)
    if (!f.isSymLink() && f.isFile() && CleanupIsOldTrace(f.fileName(), now))
      out.append({f.absoluteFilePath(), f.size(), logRoot});
}

}  // namespace

bool CleanupIsOldTrace(const QString& fileName, TDateTime now) {
  static const QRegularExpression re(QStringLiteral("^ReturnByStaff_CustomerTypes_(\\d{4})(\\d{2})(\\d{2})_"
                                                    "(\\d{2})(\\d{2})(\\d{2})\\.txt$"),
                                     QRegularExpression::CaseInsensitiveOption);
  const QRegularExpressionMatch m = re.match(fileName);
  if (!m.hasMatch()) return false;
  TDateTime day = 0;
  TDateTime time = 0;
  if (!TryEncodeDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt(), day) ||
      !TryEncodeTime(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt(), 0, time))
    return false;  // not a name the program made
  return day + time < now - CleanupTraceKeepDays;
}

QString CleanupHomeFolder() { return WithDelimiter(QDir::homePath()); }

bool CleanupFolderIsGuarded(const QString& folder, const QStringList& guarded) {
  const QStringList forms = FolderForms(folder);
  for (const QString& other : guarded)
    for (const QString& g : FolderForms(other))
      for (const QString& f : forms)
        if (IsSameOrAncestor(f, g)) return true;
  return false;
}

QStringList TCleanupFolders::GuardedFolders() const {
  QStringList out;
  for (const QString* f : {&InstallationDir, &ProgramDir, &DatabaseDir, &LogDir, &PhotoDir, &CameraPhotoDir, &LabelDir,
                           &LockFileDir, &BackupDir, &IniDir, &HomeDir})
    if (!Trim(*f).isEmpty()) out << *f;
  return out;
}

bool CleanupMaskMatches(const QString& mask, const QString& fileName) {
  QString m = mask;
  if (m.endsWith(QStringLiteral(".*"))) m.chop(2);
  if (m.isEmpty() || m == QStringLiteral("*")) return true;
  const QRegularExpression re(QRegularExpression::wildcardToRegularExpression(m),
                              QRegularExpression::CaseInsensitiveOption);
  return re.match(fileName).hasMatch();
}

QString CleanupSizeText(int64_t bytes) {
  return FormatFloat(QStringLiteral(",0KB"), static_cast<double>(bytes) / 1024.0);
}

QString CleanupMessage(int64_t checkedBytes, bool* canConfirm) {
  if (canConfirm) *canConfirm = checkedBytes >= 1;
  if (checkedBytes < 1) return QStringLiteral("削除するファイルを選択してください。");
  return FormatFloat(QStringLiteral(",0"), static_cast<double>(checkedBytes) / 1024.0) +
         QStringLiteral(" KBの空き容量が増えます。よろしければ「OK」を押してください。");
}

TCleanupFolders TCleanupFolders::FromEnvironment() {
  TCleanupFolders f;
  if (!Environment) return f;
  f.TempDir = WithDelimiter(Environment->TempDir);
  f.InstallationDir = WithDelimiter(Environment->InstallationDir);
  f.ProgramDir = WithDelimiter(Environment->ProgramDir);
  f.LogDir = WithDelimiter(Environment->LogDir);
  f.DatabaseDir = WithDelimiter(Environment->DatabaseDir);
  f.PhotoDir = WithDelimiter(Environment->PhotoDir);
  if (Environment->CameraSystem) f.CameraPhotoDir = WithDelimiter(Environment->CameraSystem->PhotoDir);
  f.LabelDir = WithDelimiter(Environment->LabelDir);
  f.LockFileDir = WithDelimiter(Environment->LockFileDir);
  f.IniDir = WithDelimiter(ExtractFilePath(Environment->EnvironmentFileName));
  QString backup = Environment->Backup.BackupDir;
  if (Trim(backup).isEmpty())
    backup = ExtractFilePath(Environment->EnvironmentFileName) + QStringLiteral("Backup");
  f.BackupDir = WithDelimiter(backup);
  return f;
}

int64_t TCleanupFiles::TotalSize() const {
  int64_t total = 0;
  for (const TCleanupFile& f : Files) total += f.Size;
  return total;
}

void TCleanupFiles::Assign(const TNumberedObject* source) {
  if (auto* s = dynamic_cast<const TCleanupFiles*>(source); s && s != this) {
    Description = s->Description;
    Folder = s->Folder;
    Masks = s->Masks;
    SubFolders = s->SubFolders;
    Files = s->Files;
    Checked = s->Checked;
  }
  TNumberedObject::Assign(source);
}

TCleanupFilesList::TCleanupFilesList() {
  for (const TKindDef& k : kKinds) {
    auto kind = TCleanupFiles::NewWithID(k.ID, QString::fromUtf16(k.Caption));
    kind->Description = QString::fromUtf16(k.Description);
    kind->Checked = k.Checked;
    Add(kind.release());
  }
}

void TCleanupFilesList::CollectFiles(const TCleanupFolders& folders) {
  FFolders = folders;
  const QString received =
      folders.InstallationDir.isEmpty() ? QString() : folders.InstallationDir + QStringLiteral("Received/");
  const QStringList guarded = folders.GuardedFolders();
  for (TCleanupFiles* kind : *this) {
    kind->Files.clear();
    switch (kind->ID()) {
      case 1:
        kind->Folder = folders.TempDir;
        kind->Masks = {QStringLiteral("*.*")};
        kind->SubFolders = false;
        break;
      case 2:
      case 5:
        kind->Folder = received;
        kind->Masks = {QStringLiteral("*.*")};
        kind->SubFolders = true;
        break;
      case 3:
        kind->Folder = folders.InstallationDir;
        kind->Masks = {QStringLiteral("_QSQ*.*"),
                       QStringLiteral("Program_Ver_*.*"),
                       QStringLiteral("Files.txt"),
                       QStringLiteral("History_*.txt"),
                       QStringLiteral("Vesmar_Database.ini"),
                       QStringLiteral("Vesmar_Master.ini")};
        kind->SubFolders = false;
        break;
      case 4:
        kind->Folder = folders.BackupDir;
        kind->Masks = {QStringLiteral("VESMAR_BACKUP_*.*")};
        kind->SubFolders = false;
        break;
      default:
        continue;
    }
    if (kind->ID() == 3) {
      const QString logRoot = CanonicalFolder(folders.LogDir);
      if (!logRoot.isEmpty() && logRoot != QStringLiteral("/")) WalkOldTraces(logRoot, kind->Files);
    }
    const QString root = CanonicalFolder(kind->Folder);
    if (root.isEmpty() || root == QStringLiteral("/")) continue;
    if (TakesEveryFile(kind->ID()) && CleanupFolderIsGuarded(kind->Folder, guarded)) continue;
    Walk(root, kind->Masks, kind->SubFolders, kind->Files);
    if (kind->ID() == 2 || kind->ID() == 5) {
      const bool wantLzh = kind->ID() == 5;
      QList<TCleanupFile> kept;
      for (const TCleanupFile& f : kind->Files)
        if (HasLzhExtension(f.Path) == wantLzh) kept.append(f);
      kind->Files = kept;
    } else if (kind->ID() == 4 && !kind->Files.isEmpty()) {
      int newest = 0;
      QDateTime newestTime = QFileInfo(kind->Files[0].Path).lastModified();
      for (int i = 1; i < kind->Files.size(); ++i) {
        const QDateTime t = QFileInfo(kind->Files[i].Path).lastModified();
        if (t > newestTime) {
          newest = i;
          newestTime = t;
        }
      }
      kind->Files.removeAt(newest);
    }
  }
}

void TCleanupFilesList::LoadChecks(const QString& iniFileName) {
  TIniFile ini(iniFileName);
  for (TCleanupFiles* kind : *this)
    kind->Checked = ini.ReadBool(QStringLiteral("Cleanup"), QStringLiteral("Cleanup_%1").arg(kind->ID()),
                                 kind->ID() <= 3);
}

void TCleanupFilesList::SaveChecks(const QString& iniFileName) const {
  TIniFile ini(iniFileName);
  for (TCleanupFiles* kind : *this)
    ini.WriteBool(QStringLiteral("Cleanup"), QStringLiteral("Cleanup_%1").arg(kind->ID()), kind->Checked);
}

void TCleanupFilesList::CheckOnly(const QList<int>& ids) {
  for (TCleanupFiles* kind : *this) kind->Checked = ids.contains(kind->ID());
}

int64_t TCleanupFilesList::CheckedSize() const {
  int64_t total = 0;
  for (TCleanupFiles* kind : *this)
    if (kind->Checked) total += kind->TotalSize();
  return total;
}

bool TCleanupFilesList::DeleteFiles(const QString& logFileName, const QString& logDir,
                                    const std::function<bool(int, int)>& progress) {
  QString name = logFileName;
  if (name.isEmpty())
    name = WithDelimiter(logDir) + QStringLiteral("Cleanup_") +
           FormatDateTime(QStringLiteral("yyyymmdd_hhnnss"), Now()) + QStringLiteral(".log");
  TLogFile log(name);
  // A log that cannot be written must not stop the deletion halfway.
  log.IgnoreIOErrors = true;
  log.Add(QStringLiteral("クリーンアップ"));
  log.Add(QStringLiteral("------------------"));
  struct TEntry {
    QString Path;
    QString Root;
  };
  QList<TEntry> all;
  for (TCleanupFiles* kind : *this) {
    if (!kind->Checked) continue;
    const QString root = CanonicalFolder(kind->Folder);
    for (const TCleanupFile& f : kind->Files) all.append({f.Path, f.Root.isEmpty() ? root : f.Root});
  }
  bool completed = true;
  for (int i = 0; i < all.size(); ++i) {
    const TEntry& e = all[i];
    const bool ok = !e.Root.isEmpty() && SafeToDelete(e.Path, e.Root) && QFile::remove(e.Path);
    log.Add((ok ? QStringLiteral("○削除成功：") : QStringLiteral("×削除失敗：")) + e.Path);
    if (progress && !progress(static_cast<int>(all.size()), i + 1)) {
      completed = false;
      break;
    }
  }
  log.Add(QString());
  log.Add(completed ? QStringLiteral("完了しました") : QStringLiteral("中断しました"));
  log.Flush();
  return completed;
}

bool CleanupOnTerminate(const TCleanupFolders& folders) {
  TCleanupFilesList list;
  list.CollectFiles(folders);
  list.CheckOnly({1, 2, 3});
  return list.DeleteFiles(WithDelimiter(folders.LogDir) + QStringLiteral("Cleanup_OnTerminate.log"),
                          folders.LogDir);
}
