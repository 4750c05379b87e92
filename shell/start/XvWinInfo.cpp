/*
 * Collects facts about the PC and its processes from the proc file system, Qt and the C library.
 * The parsers work on text that was already read, while the classes read the files below a given
 * proc root and pass the text to them. TXvProcessList holds a snapshot ordered by process id, and
 * a process's modules are read only when LoadModules asks for them. TXvWinInfo keeps many of its
 * answers from the first request, so a later call repeats that answer and not the present state.
 */
#include "shell/start/XvWinInfo.h"

#include "platform/rtl/SysUtils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QNetworkInterface>
#include <QRegularExpression>
#include <QScreen>
#include <QSysInfo>

#include <algorithm>
#include <cmath>
#include <map>

#include <pwd.h>
#include <unistd.h>

namespace {

// A file that cannot be opened gives the same empty result as an empty file. The parsers turn that
// into their own "nothing found": nullopt, 0 or an empty list.
QByteArray ReadProcFile(const QString& fileName) {
  QFile f(fileName);
  // /proc files report size 0: read until the end.
  if (!f.open(QIODevice::ReadOnly)) return {};
  return f.readAll();
}

// "Key:   value unit" lines of /proc/meminfo and /proc/cpuinfo.
bool SplitKeyValue(const QByteArray& line, QByteArray& key, QByteArray& value) {
  // Only the first colon separates, so a value may hold colons itself. Without a colon, key and
  // value are left as they were.
  const int colon = line.indexOf(':');
  if (colon < 0) return false;
  key = line.left(colon).trimmed();
  value = line.mid(colon + 1).trimmed();
  return true;
}

// Takes the number before the first blank as units of 1024 bytes: "16384 kB" gives 16777216. Text
// that is not a number gives 0.
uint64_t KiloBytes(const QByteArray& value) {
  const QByteArray number = value.split(' ').value(0);
  bool ok = false;
  const qulonglong n = number.toULongLong(&ok);
  return ok ? static_cast<uint64_t>(n) * 1024u : 0;
}

double TicksPerSecond() {
  const long hz = sysconf(_SC_CLK_TCK);
  // sysconf returns -1 on failure. The fallback keeps the result positive, because Refresh divides
  // by it.
  return hz > 0 ? static_cast<double>(hz) : 100.0;
}

}  // namespace

// ---- parsers ----

std::optional<TMemoryStatus> ParseMemInfo(const QByteArray& text) {
  // Optional, so that a missing line differs from a value of 0: without MemTotal there is no
  // result, without MemAvailable an estimate is made.
  std::optional<uint64_t> total, available;
  uint64_t freeMem = 0, buffers = 0, cached = 0;
  for (const QByteArray& line : text.split('\n')) {
    QByteArray key, value;
    if (!SplitKeyValue(line, key, value)) continue;
    if (key == "MemTotal")
      total = KiloBytes(value);
    else if (key == "MemAvailable")
      available = KiloBytes(value);
    else if (key == "MemFree")
      freeMem = KiloBytes(value);
    else if (key == "Buffers")
      buffers = KiloBytes(value);
    else if (key == "Cached")
      cached = KiloBytes(value);
  }
  if (!total) return std::nullopt;
  TMemoryStatus status;
  status.TotalPhys = *total;
  // Older kernels have no MemAvailable line. Then 1000 kB free, 200 kB buffers and 3000 kB cached
  // count as 4200 kB available.
  status.AvailPhys = available ? *available : freeMem + buffers + cached;
  // The estimate could exceed the total. The cap keeps the difference of these unsigned numbers
  // from wrapping round.
  if (status.AvailPhys > status.TotalPhys) status.AvailPhys = status.TotalPhys;
  return status;
}

int ParseCpuMHz(const QByteArray& text) {
  for (const QByteArray& line : text.split('\n')) {
    QByteArray key, value;
    if (!SplitKeyValue(line, key, value) || key != "cpu MHz") continue;
    bool ok = false;
    const double mhz = value.toDouble(&ok);
    // The first "cpu MHz" line decides for all processors: 2394.6 gives 2395, and an unreadable
    // number gives 0 without trying the next line.
    return ok && mhz > 0 ? static_cast<int>(std::lround(mhz)) : 0;
  }
  return 0;
}

QString ParseCpuModelName(const QByteArray& text) {
  QString fallback;
  for (const QByteArray& line : text.split('\n')) {
    QByteArray key, value;
    if (!SplitKeyValue(line, key, value)) continue;
    if (key == "model name") return QString::fromUtf8(value);
    // Kept only as a fallback while the search for "model name" goes on. The comparison is
    // case-sensitive, so the numeric "model" line of x86 processors is not taken for "Model".
    if (fallback.isEmpty() && (key == "Model" || key == "Hardware")) fallback = QString::fromUtf8(value);
  }
  return fallback;
}

QString ProcessorTypeText(const QString& cpuArchitecture) {
  static const QStringList x86{QStringLiteral("i386"), QStringLiteral("x86_64")};
  return x86.contains(cpuArchitecture) ? QStringLiteral("Intel Pentium") : QStringLiteral("不明");
}

std::optional<TProcStat> ParseProcStat(const QByteArray& text) {
  const int open = text.indexOf('(');
  // The name may hold blanks and parentheses itself, so it runs from the first "(" to the last
  // ")": "42 (a) b) S 1" gives "a) b". Splitting the whole line at blanks would shift the later
  // fields.
  const int close = text.lastIndexOf(')');
  if (open <= 0 || close < open) return std::nullopt;
  TProcStat s;
  bool ok = false;
  s.ProcessID = text.left(open).trimmed().toInt(&ok);
  if (!ok) return std::nullopt;
  s.Comm = QString::fromUtf8(text.mid(open + 1, close - open - 1));
  // Fields after the name, numbered as proc(5) numbers them from 3 (state).
  const QList<QByteArray> f = text.mid(close + 1).simplified().split(' ');
  // Entry 0 is field 3, so field 22, the start time, is entry 19 and needs 20 entries.
  if (f.size() < 20) return std::nullopt;
  // Translates a field number into a list position: field 14 is entry 11. Text that is not a
  // number gives 0.
  auto num = [&](int field) { return f.value(field - 3).toLongLong(); };
  s.State = f[0].isEmpty() ? '?' : f[0][0];
  s.ParentProcessID = static_cast<int>(num(4));
  s.UserTicks = static_cast<uint64_t>(num(14));
  s.KernelTicks = static_cast<uint64_t>(num(15));
  s.Priority = static_cast<int>(num(18));
  s.Nice = static_cast<int>(num(19));
  s.Threads = static_cast<int>(num(20));
  s.StartTicks = static_cast<uint64_t>(num(22));
  // Field 41 is entry 38 and needs 39 entries. In a shorter line Policy keeps the value TProcStat
  // starts with.
  if (f.size() >= 39) s.Policy = static_cast<unsigned>(num(41));
  return s;
}

// Gives the boot time in seconds since the epoch. Refresh takes 0 as unknown and then leaves
// CreationTime unset.
int64_t ParseBootTime(const QByteArray& text) {
  for (const QByteArray& line : text.split('\n'))
    if (line.startsWith("btime ")) return line.mid(6).trimmed().toLongLong();
  return 0;
}

TPriority PriorityFromNice(int nice, unsigned policy) {
  // Policies 1 and 2 are Linux's real-time ones, SCHED_FIFO and SCHED_RR, for which nice has no
  // meaning. They must be tested before the nice bands, which rely on their order too: nice 5
  // passes the first three and stops at "below 15".
  if (policy == 1 || policy == 2) return {0x100, 24};
  if (nice <= -10) return {0x80, 13};
  if (nice < 0) return {0x8000, 10};
  if (nice == 0) return {0x20, 8};
  if (nice < 15) return {0x4000, 6};
  return {0x40, 4};
}

std::vector<TXvModule> ParseProcMaps(const QByteArray& text) {
  std::vector<TXvModule> modules;
  // Holds positions and not pointers, since modules may move its elements when it grows.
  std::map<QString, size_t> byPath;
  for (const QByteArray& raw : text.split('\n')) {
    // address perms offset dev inode pathname (the path may hold blanks)
    const QByteArray line = raw.trimmed();
    int pos = 0;
    QList<QByteArray> head;
    // Reads exactly five columns and leaves the rest of the line whole, because a path with blanks
    // would be torn apart by a plain split.
    for (int i = 0; i < 5 && pos < line.size(); ++i) {
      while (pos < line.size() && line[pos] == ' ') ++pos;
      const int start = pos;
      while (pos < line.size() && line[pos] != ' ') ++pos;
      head.append(line.mid(start, pos - start));
    }
    if (head.size() < 5) continue;
    QString path = QString::fromUtf8(line.mid(pos).trimmed());
    // Drops anonymous mappings, which have no path, and entries such as [heap] and [stack].
    if (!path.startsWith(u'/')) continue;
    // A file replaced while the program runs (an update) is still its module, under its name.
    if (path.endsWith(QStringLiteral(" (deleted)"))) path.chop(10);
    const QList<QByteArray> range = head[0].split('-');
    if (range.size() != 2) continue;
    bool ok1 = false, ok2 = false;
    const uint64_t from = range[0].toULongLong(&ok1, 16);
    const uint64_t to = range[1].toULongLong(&ok2, 16);
    if (!ok1 || !ok2 || to < from) continue;
    auto it = byPath.find(path);
    if (it == byPath.end()) {
      TXvModule m;
      m.ExePath = path;
      m.ModuleName = QFileInfo(path).fileName();
      m.BaseAddress = from;
      m.BaseSize = to - from;
      byPath.emplace(path, modules.size());
      modules.push_back(m);
    } else {
      TXvModule& m = modules[it->second];
      // The end must be computed before BaseAddress changes, as it uses the old base. Ranges
      // 1000-3000 and 5000-6000 (hex) become base 1000 and size 5000, so gaps between a file's
      // mappings count as part of the module.
      const uint64_t end = std::max(m.BaseAddress + m.BaseSize, to);
      m.BaseAddress = std::min(m.BaseAddress, from);
      m.BaseSize = end - m.BaseAddress;
    }
  }
  return modules;
}

// ---- processes ----

TXvProcessList::TXvProcessList(const QString& procRoot) : FRoot(procRoot) { Refresh(); }

// Rebuilds the whole list. Pointers from Find, indexes and loaded modules belong to the old
// snapshot and must not be used after this.
void TXvProcessList::Refresh() {
  FItems.clear();
  const double hz = TicksPerSecond();
  const int64_t boot = ParseBootTime(ReadProcFile(FRoot + QStringLiteral("/stat")));
  const QDir root(FRoot);
  std::vector<int> ids;
  for (const QString& name : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    bool ok = false;
    const int id = name.toInt(&ok);
    if (ok && id >= 0) ids.push_back(id);
  }
  // The folder lists names as text, with "10" before "9". Sorting the numbers gives the true order
  // of ids.
  std::sort(ids.begin(), ids.end());
  for (int id : ids) {
    const QString dir = FRoot + u'/' + QString::number(id);
    const auto stat = ParseProcStat(ReadProcFile(dir + QStringLiteral("/stat")));
    if (!stat) continue;  // ended meanwhile
    TXvProcess p;
    p.ProcessID = id;
    p.ExePath = QFileInfo(dir + QStringLiteral("/exe")).symLinkTarget();
    if (p.ExePath.endsWith(QStringLiteral(" (deleted)"))) p.ExePath.chop(10);
    if (!p.ExePath.isEmpty()) {
      p.ExeFile = QFileInfo(p.ExePath).fileName();
    } else {
      // Another user's process: the first word of the command line, else the short name.
      const QByteArray cmdline = ReadProcFile(dir + QStringLiteral("/cmdline"));
      const QString first = QString::fromUtf8(cmdline.left(cmdline.indexOf('\0')));
      // Kernel threads have an empty command line, so they are named by the short name from stat.
      p.ExeFile = first.isEmpty() ? stat->Comm : QFileInfo(first).fileName();
    }
    if (id == 0) p.ExeFile = QStringLiteral("System Idle");
    p.Threads = stat->Threads;
    p.ParentProcessID = stat->ParentProcessID;
    const TPriority prio = PriorityFromNice(stat->Nice, stat->Policy);
    p.BasePriority = prio.BasePriority;
    p.PriorityClass = prio.PriorityClass;
    if (boot > 0) {
      // StartTicks counts from boot. With boot 1000 and 4250 ticks at 100 per second, 42.5 is cut
      // to 42 and the start is 1042.
      const qint64 started = boot + static_cast<qint64>(static_cast<double>(stat->StartTicks) / hz);
      p.CreationTime = FromQDateTime(QDateTime::fromSecsSinceEpoch(started).toLocalTime());
    }
    // Ticks become seconds and then a fraction of a day, the unit of TDateTime: 8640 ticks at 100
    // per second are 86.4 s, or 0.001.
    p.KernelTime = static_cast<double>(stat->KernelTicks) / hz / SecsPerDay;
    p.UserTime = static_cast<double>(stat->UserTicks) / hz / SecsPerDay;
    FItems.push_back(std::move(p));
  }
}

void TXvProcessList::LoadModules(int index) {
  // An index outside the list, negative ones included, makes at() throw. A process that has ended,
  // or whose maps may not be read, gets an empty module list.
  TXvProcess& p = FItems.at(static_cast<size_t>(index));
  p.Modules =
      ParseProcMaps(ReadProcFile(FRoot + u'/' + QString::number(p.ProcessID) + QStringLiteral("/maps")));
}

const TXvProcess* TXvProcessList::Find(int processID) const {
  for (const TXvProcess& p : FItems)
    if (p.ProcessID == processID) return &p;
  return nullptr;
}

// Fills two lists in step: the name and the id at the same index belong to one process.
TProcessList::TProcessList(const QString& procRoot) {
  const TXvProcessList list(procRoot);
  for (int i = 0; i < list.Count(); ++i) {
    Names.Add(list.Items(i).ExeFile);
    ProcessIDs.append(list.Items(i).ProcessID);
  }
}

namespace {

bool SameProgramName(const QString& candidate, const QString& wanted) {
  if (candidate.isEmpty()) return false;
  if (candidate.compare(wanted, Qt::CaseInsensitive) == 0) return true;
  // Lets a Windows-style name find a program without the ending: "Send.exe" matches "send". It
  // does not work the other way round, so "Send" does not match "send.exe".
  if (wanted.endsWith(QStringLiteral(".exe"), Qt::CaseInsensitive))
    return candidate.compare(wanted.left(wanted.size() - 4), Qt::CaseInsensitive) == 0;
  return false;
}

bool IsScriptInterpreter(const QString& name) {
  static const QStringList interpreters{QStringLiteral("sh"),      QStringLiteral("bash"),
                                        QStringLiteral("dash"),    QStringLiteral("perl"),
                                        QStringLiteral("python3"), QStringLiteral("python")};
  return interpreters.contains(name);
}

QStringList ProcessNamesOf(const QString& pidDir) {
  QStringList names;
  const QString exe = QFile::symLinkTarget(pidDir + QStringLiteral("/exe"));
  const QString exeName = QFileInfo(exe).fileName();
  if (!exeName.isEmpty()) names << exeName;
  QFile cmd(pidDir + QStringLiteral("/cmdline"));
  if (cmd.open(QIODevice::ReadOnly)) {
    // The arguments are separated by zero bytes. Only the first two are used, so a limited read is
    // enough.
    const QList<QByteArray> argv = cmd.read(8192).split('\0');
    if (!argv.isEmpty()) {
      const QString arg0 = QFileInfo(QString::fromLocal8Bit(argv[0])).fileName();
      if (!arg0.isEmpty()) names << arg0;
      // For a script the process is its interpreter, and the script's name is the next argument:
      // "python3 /opt/tool.py" adds "tool.py". Both names are tested because the exe link may lead
      // to a versioned name such as "python3.11".
      if (argv.size() > 1 && (IsScriptInterpreter(exeName) || IsScriptInterpreter(arg0)))
        names << QFileInfo(QString::fromLocal8Bit(argv[1])).fileName();
    }
  }
  return names;
}

}  // namespace

QStringList ProcessProgramNames(const QString& pidDir) { return ProcessNamesOf(pidDir); }

bool IsProcessRunning(const QString& name, const QString& procRoot) {
  // Only the file name counts, so a full path may be passed. An empty name is answered with false
  // before any process is read.
  const QString wanted = ExtractFileName(NormalizePath(Trim(name)));
  if (wanted.isEmpty()) return false;
  const TXvProcessList list(procRoot);
  for (int i = 0; i < list.Count(); ++i)
    if (SameProgramName(list.Items(i).ExeFile, wanted)) return true;
  // The second pass reads each process's files again to find scripts and differing first
  // arguments. It runs only when the names already in the snapshot gave no match.
  for (int i = 0; i < list.Count(); ++i)
    for (const QString& n : ProcessNamesOf(procRoot + u'/' + QString::number(list.Items(i).ProcessID)))
      if (SameProgramName(n, wanted)) return true;
  return false;
}

// ---- disk and network ----

QString AtaSerialFromDiskId(const QString& name) {
  // Partition entries repeat the serial of their disk with a "-part" ending, so they are left out.
  if (!name.startsWith(QStringLiteral("ata-")) || name.contains(QStringLiteral("-part"))) return QString();
  const int cut = name.lastIndexOf(u'_');
  // The underscore must come after the "ata-" prefix; a name without one gives -1 and ends here
  // too. "ata-MODEL_ABC123" gives "ABC123".
  if (cut < 4) return QString();
  return name.mid(cut + 1).trimmed();
}

QString GetDiskSerial(const QString& byIdFolder) {
  const QDir dir(byIdFolder);
  QString bestDevice, bestSerial;
  // The entries are links to block devices, which QDir lists only with the System filter.
  for (const QFileInfo& entry :
       dir.entryInfoList(QDir::Files | QDir::System | QDir::NoDotAndDotDot, QDir::Name)) {
    const QString serial = AtaSerialFromDiskId(entry.fileName());
    if (serial.isEmpty()) continue;
    const QString device = entry.isSymLink() ? QFileInfo(entry.symLinkTarget()).fileName() : entry.fileName();
    // With several disks the device name that sorts first wins, so sda comes before sdb whatever
    // the links are called. Of two links to the same device the first by name is kept.
    if (bestDevice.isEmpty() || device < bestDevice) {
      bestDevice = device;
      bestSerial = serial;
    }
  }
  return bestSerial;
}

QString FormatAdapterAddress(const QString& hardwareAddress) {
  const QStringList parts =
      hardwareAddress.split(QRegularExpression(QStringLiteral("[:-]")), Qt::SkipEmptyParts);
  if (parts.isEmpty()) return QString();
  QStringList bytes;
  bool allZero = true;
  for (const QString& part : parts) {
    bool ok = false;
    const int value = part.toInt(&ok, 16);
    // One bad part voids the whole address instead of giving a shortened one.
    if (!ok || value < 0 || value > 255) return QString();
    if (value) allZero = false;
    bytes << QStringLiteral("%1").arg(value, 2, 16, QLatin1Char('0'));
  }
  // Parts are padded to two lower-case digits: "0:1A:2b" gives "00-1a-2b". An address of zeros
  // only, as the loopback interface has, counts as none.
  return allZero ? QString() : bytes.join(u'-');
}

QString GetAdapterAddress(int index) {
  const QList<QNetworkInterface> all = QNetworkInterface::allInterfaces();
  // The index is a position in Qt's list of all interfaces, loopback included, so a valid index
  // may still give an empty string.
  if (index < 0 || index >= all.size()) return QString();
  return FormatAdapterAddress(all[index].hardwareAddress());
}

QString FormatProductID(const QString& productID) {
  if (productID.size() < 20) return productID;
  // Groups of 5, 3 and 7 characters, then the rest: "AAAAABBBCCCCCCCDDDDD" gives
  // "AAAAA-BBB-CCCCCCC-DDDDD".
  return productID.left(5) + u'-' + productID.mid(5, 3) + u'-' + productID.mid(8, 7) + u'-' +
         productID.mid(15);
}

// ---- the PC ----

TXvWinInfo::TXvWinInfo(const QString& procRoot) : FRoot(procRoot) {}

QString TXvWinInfo::ComputerName() {
  // The stored value is an optional, so an empty answer is remembered as well and not asked for
  // again.
  if (!FComputerName) FComputerName = QSysInfo::machineHostName().left(255);
  return *FComputerName;
}

QString TXvWinInfo::UserName() {
  if (!FUserName) {
    QString name = qEnvironmentVariable("USER");
    if (name.isEmpty()) name = qEnvironmentVariable("LOGNAME");
    if (name.isEmpty())
      if (const passwd* pw = getpwuid(getuid())) name = QString::fromLocal8Bit(pw->pw_name);
    FUserName = name.left(255);
  }
  return *FUserName;
}

QString TXvWinInfo::WindowsDir() { return QString(); }
QString TXvWinInfo::SystemDir() { return QString(); }

QString TXvWinInfo::TempDir() {
  if (!FTempDir) {
    const QString path = QDir::tempPath();
    // Throws before FTempDir is set, so the next call tries again.
    if (path.isEmpty() || !QFileInfo(path).isDir())
      throw ESystemInfoError(QStringLiteral("一時ディレクトリの取得に失敗しました"));
    FTempDir = IncludeTrailingPathDelimiter(path);
  }
  return *FTempDir;
}

QString TXvWinInfo::WindowsName() {
  if (!FWindowsName) {
    const QString platform = QSysInfo::prettyProductName();
    if (platform.isEmpty() || platform == QStringLiteral("unknown")) {
      FWindowsName = QStringLiteral("Unknown PlatForm");
    } else {
      // platform name, edition (the kernel), no service pack
      FWindowsName = platform + u' ' + QSysInfo::kernelType() + u' ' + QSysInfo::kernelVersion();
    }
  }
  return *FWindowsName;
}

QString TXvWinInfo::ProcessorType() { return ProcessorTypeText(QSysInfo::currentCpuArchitecture()); }

QString TXvWinInfo::ProcessorName() {
  if (!FProcessorName) FProcessorName = ParseCpuModelName(ReadProcFile(FRoot + QStringLiteral("/cpuinfo")));
  return *FProcessorName;
}

TMemoryStatus TXvWinInfo::Memory() {
  if (!FMemory)
    FMemory = ParseMemInfo(ReadProcFile(FRoot + QStringLiteral("/meminfo"))).value_or(TMemoryStatus{});
  return *FMemory;
}

uint64_t TXvWinInfo::TotalPhysMemory() { return Memory().TotalPhys; }
uint64_t TXvWinInfo::AvailPhysMemory() { return Memory().AvailPhys; }
uint64_t TXvWinInfo::UsedPhysMemory() { return Memory().UsedPhys(); }

QString TXvWinInfo::KeyBoardStr() const {
  return KeyBoardTypeText(KeyBoardType()) + KeyBoardSubTypeText(KeyBoardSubType()) +
         QStringLiteral(" キーボード");
}

int TXvWinInfo::ScreenWidth() const {
  const QScreen* s = QGuiApplication::primaryScreen();
  // There may be no primary screen, and the width is then 0. Qt gives the size in
  // device-independent pixels, which differ from physical ones on a scaled display.
  return s ? s->size().width() : 0;
}

int TXvWinInfo::ScreenHeight() const {
  const QScreen* s = QGuiApplication::primaryScreen();
  return s ? s->size().height() : 0;
}

int TXvWinInfo::CPUFrequency() {
  // Tested before the stored value: while switched off the answer is 0 and no file is read, but a
  // frequency found earlier is kept.
  if (!EnabledCPUFrequency) return 0;
  if (!FCPUFrequency) FCPUFrequency = ParseCpuMHz(ReadProcFile(FRoot + QStringLiteral("/cpuinfo")));
  return *FCPUFrequency;
}

QString KeyBoardTypeText(int type) {
  static const QStringList texts{QStringLiteral("不明"),
                                 QStringLiteral("IBM(R) PC/XT(R)互換(83キー)"),
                                 QStringLiteral("Olivetti(R)\"ICO\" (102キー)"),
                                 QStringLiteral("IBM AT(R) (84キー)"),
                                 QStringLiteral("IBM拡張(101または102キー)"),
                                 QStringLiteral("Nokia(R) 1050"),
                                 QStringLiteral("Nokia 9140"),
                                 QStringLiteral("日本語文字")};
  // The type number is the position in the list. Any number outside it, negative ones included,
  // gives the first text.
  return texts.value(type, texts[0]);
}

QString KeyBoardSubTypeText(int subType) {
  static const QStringList texts{QStringLiteral("不明"),
                                 QStringLiteral("PC-9800シリーズ"),
                                 QStringLiteral("PC-9801 VX/UX、PC-98XL/XL2(ノーマル用)"),
                                 QStringLiteral("PC-98XL/XL2(ハイレゾ用)"),
                                 QStringLiteral("PC-9800シリーズ ラップトップ用"),
                                 QStringLiteral("101"),
                                 QStringLiteral("AX"),
                                 QStringLiteral("106"),
                                 QStringLiteral("IBM-5576 002/003"),
                                 QStringLiteral("IBM-5576 001")};
  return texts.value(subType, texts[0]);
}
