#pragma once
// Facts about the PC for the program-information file, the version dialog, the online
// check's address parameter and the supervision of companion programs: the system's name
// and version, computer and user names, folders, processor, memory, keyboard, screen, the
// registered owner, the running processes, the first disk's serial number and a network
// adapter's address. Nothing is stored; each value is read on first use and kept.
//
// On Linux the facts come from /proc (processes, memory, processor), /dev/disk/by-id (disk
// serial), QSysInfo, QNetworkInterface and the screen. What this platform has no
// counterpart for is given in the "unknown" form: the Windows and system folders are empty,
// the keyboard type and sub-type are 0 ("不明"), the registered organisation, owner and
// product ID are empty, and a processor that is no x86 kind is "不明".
//
// The readers take the root of the /proc tree as an argument so that tests can hand them a
// tree of sample texts; the parsers of single /proc texts are free functions.

#include "platform/rtl/DateUtils.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/SysUtils.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

VESMAR_DECLARE_EXCEPTION(ESystemInfoError, Exception)

// ---- parsers of /proc texts ----

struct TMemoryStatus {
  uint64_t TotalPhys = 0;  // bytes
  uint64_t AvailPhys = 0;  // bytes
  uint64_t UsedPhys() const { return TotalPhys >= AvailPhys ? TotalPhys - AvailPhys : 0; }
};
// /proc/meminfo: MemTotal and MemAvailable (kB). A kernel without MemAvailable gives
// MemFree + Buffers + Cached. Empty result when MemTotal is missing.
std::optional<TMemoryStatus> ParseMemInfo(const QByteArray& text);

// /proc/cpuinfo: the first processor's "cpu MHz", rounded; 0 when there is none.
int ParseCpuMHz(const QByteArray& text);
// /proc/cpuinfo: the first "model name" (x86) or "Model"/"Hardware" line; empty when none.
QString ParseCpuModelName(const QByteArray& text);
// The processor kind text of the running machine's architecture (QSysInfo's names): the x86
// family is "Intel Pentium" (the kind a 32-bit program is told on every Pentium-class PC),
// anything else "不明".
QString ProcessorTypeText(const QString& cpuArchitecture);

// One line of /proc/<pid>/stat. The command name stands in parentheses and may itself hold
// blanks and parentheses: it runs to the last ")".
struct TProcStat {
  int ProcessID = 0;
  QString Comm;  // the kernel's short name (at most 15 characters)
  char State = '?';
  int ParentProcessID = 0;
  uint64_t UserTicks = 0;
  uint64_t KernelTicks = 0;
  int Priority = 0;
  int Nice = 0;
  int Threads = 0;
  uint64_t StartTicks = 0;  // after boot
  unsigned Policy = 0;      // scheduling policy (1 FIFO, 2 round robin: real time)
};
std::optional<TProcStat> ParseProcStat(const QByteArray& text);
// "btime" of /proc/stat: the boot time in seconds since 1970 (0 when missing).
int64_t ParseBootTime(const QByteArray& text);

// The Windows-style priority class and base priority for a nice value and policy:
// real time 0x100/24, nice <= -10 high 0x80/13, nice < 0 above normal 0x8000/10, 0 normal
// 0x20/8, nice < 15 below normal 0x4000/6, else idle 0x40/4.
struct TPriority {
  unsigned PriorityClass = 0x20;
  int BasePriority = 8;
};
TPriority PriorityFromNice(int nice, unsigned policy);

// /proc/<pid>/maps: one module per mapped file (first path seen first), with the lowest
// start address as base and the span to the highest end as size. Anonymous and special
// mappings ("[heap]", "[stack]" ...) are left out.
struct TXvModule {
  QString ModuleName;  // the file name
  QString ExePath;     // the full path
  uint64_t BaseAddress = 0;
  uint64_t BaseSize = 0;
};
std::vector<TXvModule> ParseProcMaps(const QByteArray& text);

// ---- processes ----

struct TXvProcess {
  int ProcessID = 0;
  QString ExeFile;  // the executable's file name without folder
  QString ExePath;  // the full path of the executable (empty when it cannot be read)
  int Threads = 0;
  int ParentProcessID = 0;
  int BasePriority = 8;
  unsigned PriorityClass = 0x20;
  TDateTime CreationTime = 0;  // local date and time
  TDateTime ExitTime = 0;      // running processes have none
  TDateTime KernelTime = 0;    // durations in days
  TDateTime UserTime = 0;
  std::vector<TXvModule> Modules;  // filled by LoadModules
};

// The running processes of a /proc tree, in process-ID order.
class TXvProcessList : public TObject {
 public:
  explicit TXvProcessList(const QString& procRoot = QStringLiteral("/proc"));
  void Refresh();
  int Count() const { return static_cast<int>(FItems.size()); }
  const TXvProcess& Items(int index) const { return FItems.at(static_cast<size_t>(index)); }
  // Reads the module list of one entry (permission denied leaves it empty).
  void LoadModules(int index);
  // The entry of a process ID, or nullptr.
  const TXvProcess* Find(int processID) const;

 private:
  QString FRoot;
  std::vector<TXvProcess> FItems;
};

// The executable file names of the running processes, with the process ID beside each
// (ProcessIDs[i] belongs to Names[i]). Filled at once.
class TProcessList : public TObject {
 public:
  explicit TProcessList(const QString& procRoot = QStringLiteral("/proc"));
  TStringList Names;
  QList<int> ProcessIDs;
};

// True when a running process's program file name equals name, letters compared without
// regard to case. A Windows name "X.exe" also finds the program "X", as the program names
// of the settings do; a script is known by its own name as well as by its interpreter's.
bool IsProcessRunning(const QString& name, const QString& procRoot = QStringLiteral("/proc"));
// The program file names one process (its /proc/<pid> folder) is known by: the executable,
// the command's first word, and a script's name when the program is an interpreter.
QStringList ProcessProgramNames(const QString& pidDir);

// ---- disk and network ----

// The serial number of the first ATA disk, from the names of /dev/disk/by-id
// ("ata-<model>_<serial>", the entry pointing at the first disk device by name); empty when
// there is none.
QString GetDiskSerial(const QString& byIdFolder = QStringLiteral("/dev/disk/by-id"));
// The serial in one by-id name ("ata-WDC_WD10EZEX-08WN4A0_WD-WCC6Y0LPXXXX" gives
// "WD-WCC6Y0LPXXXX"); empty for partitions and other buses.
QString AtaSerialFromDiskId(const QString& name);

// The hardware address of entry Index of the network interfaces, as lower-case two-digit
// hexadecimal bytes joined by "-"; empty beyond the table or when the entry has none (the
// loopback interface).
QString GetAdapterAddress(int index);
// "00:1A:2B:3C:4D:5E" or raw bytes to "00-1a-2b-3c-4d-5e"; empty for an empty or all-zero
// address.
QString FormatAdapterAddress(const QString& hardwareAddress);

// A product ID of 20 or more characters with "-" after its 5th, 8th and 15th characters;
// shorter ones unchanged.
QString FormatProductID(const QString& productID);

// ---- the PC ----

class TXvWinInfo : public TObject {
 public:
  explicit TXvWinInfo(const QString& procRoot = QStringLiteral("/proc"));

  QString ComputerName();
  QString UserName();
  QString WindowsDir();  // no counterpart: empty
  QString SystemDir();   // no counterpart: empty
  QString TempDir();     // with a trailing "/"; raises when there is none
  QString WindowsName();
  QString ProcessorType();
  QString ProcessorName();  // the model name of the first processor
  uint64_t TotalPhysMemory();
  uint64_t AvailPhysMemory();
  uint64_t UsedPhysMemory();
  int KeyBoardType() const { return 0; }
  int KeyBoardSubType() const { return 0; }
  int FunctionKeyCount() const { return 0; }
  QString KeyBoardStr() const;
  int ScreenWidth() const;
  int ScreenHeight() const;
  bool EnabledCPUFrequency = false;
  int CPUFrequency();  // MHz when EnabledCPUFrequency, else 0
  QString RegisteredOrganization() const { return QString(); }
  QString RegisteredOwner() const { return QString(); }
  QString ProductID() const { return QString(); }

 private:
  TMemoryStatus Memory();
  QString FRoot;
  std::optional<QString> FComputerName, FUserName, FTempDir, FWindowsName, FProcessorName;
  std::optional<TMemoryStatus> FMemory;
  std::optional<int> FCPUFrequency;
};

// Keyboard type and Japanese sub-type texts (types 0 to 7, sub-types 0 to 9; others "不明").
QString KeyBoardTypeText(int type);
QString KeyBoardSubTypeText(int subType);
