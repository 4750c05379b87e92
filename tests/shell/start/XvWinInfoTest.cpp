// System and process information: the parsers of /proc texts on sample texts, the process
// list over a small /proc tree made in a temporary folder, and the readers on the real
// machine where their result is certain (the test's own process, the loopback interface).

#include "shell/start/XvWinInfo.h"
#include "platform/rtl/TextLiterals.h"

#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkInterface>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

using vesmar::test::TempFolder;
using vesmar::test::WriteBytes;


// A /proc/<pid>/stat line: fields 3 (state) to 44 after the name, with the ones the list
// reads set: ppid 4, utime 14, stime 15, priority 18, nice 19, threads 20, start 22,
// policy 41.
QByteArray StatLine(int pid, const QByteArray& comm, int ppid, int utime, int stime, int nice, int threads,
                    qint64 start, int policy = 0) {
  // Index 0 holds field 3, so a field number minus 3 is its index: utime, field 14, lands at index
  // 11. The 42 slots start as "0", so whatever is not set below still parses as a number.
  QList<QByteArray> f;
  for (int field = 3; field <= 44; ++field) f << "0";
  auto set = [&](int field, const QByteArray& v) { f[field - 3] = v; };
  set(3, "S");
  set(4, QByteArray::number(ppid));
  set(14, QByteArray::number(utime));
  set(15, QByteArray::number(stime));
  set(18, QByteArray::number(20 + nice));
  set(19, QByteArray::number(nice));
  set(20, QByteArray::number(threads));
  set(22, QByteArray::number(start));
  set(41, QByteArray::number(policy));
  // The name goes in unescaped, as the kernel writes it. A name holding ")" therefore gives
  // several closing parentheses, and only the last one ends the name.
  return QByteArray::number(pid) + " (" + comm + ") " + f.join(' ') + "\n";
}

// MemAvailable wins when present: the first row expects 8000000 kB, not the 4200000 kB that free,
// buffers and cached add up to. Without it that sum is the answer: 100 + 20 + 30 = 150 kB. The kB
// values come back as bytes, and a text without MemTotal gives no result at all.
TEST(XvWinInfoParse, MemInfo) {
  struct Row {
    const char* name;
    QByteArray text;
    bool found;
    uint64_t total, avail;
  } rows[] = {
      {"current kernel",
       "MemTotal:       16314496 kB\nMemFree:         1000000 kB\nMemAvailable:    8000000 kB\n"
       "Buffers:          200000 kB\nCached:          3000000 kB\n",
       true, 16314496ull * 1024, 8000000ull * 1024},
      {"without MemAvailable", "MemTotal: 1000 kB\nMemFree: 100 kB\nBuffers: 20 kB\nCached: 30 kB\n", true,
       1000ull * 1024, 150ull * 1024},
      {"available above total is cut", "MemTotal: 100 kB\nMemAvailable: 400 kB\n", true, 102400, 102400},
      {"no total", "MemFree: 100 kB\n", false, 0, 0},
      {"empty", "", false, 0, 0},
  };
  for (const Row& r : rows) {
    const auto m = ParseMemInfo(r.text);
    // ASSERT ends the test on a mismatch, so the rows that expect no result are the only ones the
    // next line skips.
    ASSERT_EQ(m.has_value(), r.found) << r.name;
    if (!m) continue;
    EXPECT_EQ(m->TotalPhys, r.total) << r.name;
    EXPECT_EQ(m->AvailPhys, r.avail) << r.name;
    // Where the available amount was cut to the total, this expects 0 used; uncut, the unsigned
    // subtraction would wrap round to a huge number.
    EXPECT_EQ(m->UsedPhys(), r.total - r.avail) << r.name;
  }
}

// The frequency is rounded, not truncated: 1799.512 gives 1800. A missing or unreadable frequency
// gives 0. The ARM text has no "model name" line, so the name comes from "Hardware" and not from
// the "Model" line after it.
TEST(XvWinInfoParse, CpuInfo) {
  struct Row {
    const char* name;
    QByteArray text;
    int mhz;
    const char* model;
  } rows[] = {
      {"x86, two processors, the first counts",
       "processor\t: 0\nvendor_id\t: GenuineIntel\nmodel name\t: Intel(R) Core(TM) i5-8250U CPU @ 1.60GHz\n"
       "cpu MHz\t\t: 1799.512\n\nprocessor\t: 1\nmodel name\t: other\ncpu MHz\t\t: 3400.000\n",
       1800, "Intel(R) Core(TM) i5-8250U CPU @ 1.60GHz"},
      {"arm without frequency",
       "processor\t: 0\nBogoMIPS\t: 108.00\n\nHardware\t: BCM2835\nModel\t: Raspberry Pi 4\n", 0, "BCM2835"},
      {"unreadable number", "cpu MHz : fast\n", 0, ""},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(ParseCpuMHz(r.text), r.mhz) << r.name;
    EXPECT_EQ(ParseCpuModelName(r.text), U(r.model)) << r.name;
  }
  // Both x86 spellings share one text; the ARM name stands for the machines that get the Japanese
  // word for "unknown".
  EXPECT_EQ(ProcessorTypeText(QStringLiteral("x86_64")), QStringLiteral("Intel Pentium"));
  EXPECT_EQ(ProcessorTypeText(QStringLiteral("i386")), QStringLiteral("Intel Pentium"));
  EXPECT_EQ(ProcessorTypeText(QStringLiteral("arm64")), U("不明"));
}

// The second row has blanks and a closing parenthesis inside the name, so splitting the line at
// blanks or at the first ")" would shift every later field. The "no name" row has plenty of
// numbers but no parentheses, and is refused for that reason.
TEST(XvWinInfoParse, ProcStat) {
  struct Row {
    const char* name;
    QByteArray text;
    bool ok;
    int pid;
    const char* comm;
    int ppid, threads, nice;
    uint64_t user, kernel, start;
  } rows[] = {
      {"plain", StatLine(812, "bash", 800, 250, 75, 0, 1, 123456), true, 812, "bash", 800, 1, 0, 250, 75,
       123456},
      {"blanks and parentheses in the name", StatLine(4321, "my (odd) prog)", 1, 9, 8, -5, 7, 99), true, 4321,
       "my (odd) prog)", 1, 7, -5, 9, 8, 99},
      {"cut short", "12 (x) S 1 2 3\n", false, 0, "", 0, 0, 0, 0, 0, 0},
      {"no name", "12 x S 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20\n", false, 0, "", 0, 0, 0, 0, 0,
       0},
      {"empty", "", false, 0, "", 0, 0, 0, 0, 0, 0},
  };
  for (const Row& r : rows) {
    const auto s = ParseProcStat(r.text);
    ASSERT_EQ(s.has_value(), r.ok) << r.name;
    if (!s) continue;
    EXPECT_EQ(s->ProcessID, r.pid) << r.name;
    EXPECT_EQ(s->Comm, U(r.comm)) << r.name;
    EXPECT_EQ(s->ParentProcessID, r.ppid) << r.name;
    EXPECT_EQ(s->Threads, r.threads) << r.name;
    EXPECT_EQ(s->Nice, r.nice) << r.name;
    EXPECT_EQ(s->UserTicks, r.user) << r.name;
    EXPECT_EQ(s->KernelTicks, r.kernel) << r.name;
    EXPECT_EQ(s->StartTicks, r.start) << r.name;
  }
  // The last argument sets field 41, far behind the start time in field 22, so this also checks
  // that the parser counts on correctly to the later fields.
  EXPECT_EQ(ParseProcStat(StatLine(5, "rt", 1, 0, 0, 0, 1, 0, 1))->Policy, 1u);
  EXPECT_EQ(ParseBootTime("cpu  1 2 3\nbtime 1700000000\nprocesses 5\n"), 1700000000);
  // A text without a btime line gives 0 rather than an error.
  EXPECT_EQ(ParseBootTime("cpu 1 2 3\n"), 0);
}

// The rows sit on the edges of the nice ranges: 14 still belongs with 1, while 15 belongs with 19,
// and -10 already shares its result with -20. Policies 1 and 2 override the nice value; policy 3
// does not, and gives the same result as policy 0.
TEST(XvWinInfoParse, PriorityClasses) {
  struct Row {
    int nice;
    unsigned policy, cls;
    int base;
  } rows[] = {{0, 0, 0x20, 8},   {-1, 0, 0x8000, 10}, {-10, 0, 0x80, 13}, {-20, 0, 0x80, 13},
              {1, 0, 0x4000, 6}, {14, 0, 0x4000, 6},  {15, 0, 0x40, 4},   {19, 0, 0x40, 4},
              {0, 1, 0x100, 24}, {0, 2, 0x100, 24},   {0, 3, 0x20, 8}};
  for (const Row& r : rows) {
    const TPriority p = PriorityFromNice(r.nice, r.policy);
    EXPECT_EQ(p.PriorityClass, r.cls) << "nice " << r.nice << " policy " << r.policy;
    EXPECT_EQ(p.BasePriority, r.base) << "nice " << r.nice << " policy " << r.policy;
  }
}

// Consecutive mappings of one file merge into one module, from the first start to the last end:
// 55d0c0010000 minus 55d0c0000000 is 0x10000. The " (deleted)" mark must be taken off first, or
// the second line would count as another file. Bracketed names, mappings without a path and
// unreadable lines give no module, and a blank inside a path is kept.
TEST(XvWinInfoParse, MapsGiveOneModulePerFile) {
  const QByteArray maps =
      "55d0c0000000-55d0c0002000 r--p 00000000 08:01 1234   /opt/vesmar/Vesmar_J\n"
      "55d0c0002000-55d0c0010000 r-xp 00002000 08:01 1234   /opt/vesmar/Vesmar_J (deleted)\n"
      "55d0c1000000-55d0c1100000 rw-p 00000000 00:00 0      [heap]\n"
      "7f0000000000-7f0000021000 rw-p 00000000 00:00 0 \n"
      "7f1000000000-7f1000200000 r-xp 00000000 08:01 99     /usr/lib/x86_64-linux-gnu/libc.so.6\n"
      "7f2000000000-7f2000001000 r--p 00000000 08:01 100    /home/salon/My Fonts/PBbarcd.TTF\n"
      "7ffd00000000-7ffd00021000 rw-p 00000000 00:00 0      [stack]\n"
      "garbage line\n";
  const auto modules = ParseProcMaps(maps);
  // The count is asserted because the lines below index the result directly.
  ASSERT_EQ(modules.size(), 3u);
  EXPECT_EQ(modules[0].ModuleName, QStringLiteral("Vesmar_J"));
  EXPECT_EQ(modules[0].ExePath, QStringLiteral("/opt/vesmar/Vesmar_J"));
  EXPECT_EQ(modules[0].BaseAddress, 0x55d0c0000000ull);
  EXPECT_EQ(modules[0].BaseSize, 0x10000ull);
  EXPECT_EQ(modules[1].ModuleName, QStringLiteral("libc.so.6"));
  EXPECT_EQ(modules[1].BaseSize, 0x200000ull);
  EXPECT_EQ(modules[2].ExePath, QStringLiteral("/home/salon/My Fonts/PBbarcd.TTF"));
}

// A /proc tree: boot time, init (no exe link: its command line names it), the caller-ID
// monitor (exe link), a process of another user with neither (its short name), an entry
// that ended while the list was read, and names that are no processes.
class FakeProc : public ::testing::Test {
 protected:
  // gtest builds a new fixture object for each test, so every test gets its own tree and may
  // change it freely.
  void SetUp() override {
    const QString root = Root();
    QDir().mkpath(root);
    WriteBytes(root + QStringLiteral("/stat"), "cpu  1 2 3 4\nbtime 1700000000\n");
    Proc(1, StatLine(1, "systemd", 0, 100, 50, 0, 1, 10));
    // The length is given because the text contains NUL bytes: 10 for the path, 6 for "splash" and
    // 2 terminators make 18. Without it QByteArray would stop after "/sbin/init".
    WriteBytes(root + QStringLiteral("/1/cmdline"), QByteArray("/sbin/init\0splash\0", 18));
    Proc(42, StatLine(42, "Vesmar_N", 1, 300, 100, 5, 3, 2000));
    // The link is symbolic and its target is not created here, so the expected path can come only
    // from the text of the link.
    ASSERT_TRUE(QFile::link(QStringLiteral("/opt/Vesmar/Vesmar_N"), root + QStringLiteral("/42/exe")));
    Proc(77, StatLine(77, "Vesmar_J", 1, 0, 0, 0, 9, 5000));
    QDir(root).mkpath(QStringLiteral("99"));  // ended: no stat
    // Has no number for a name, so the list must pass over it.
    QDir(root).mkpath(QStringLiteral("self"));
    WriteBytes(root + QStringLiteral("/meminfo"), "MemTotal: 2048 kB\nMemAvailable: 512 kB\n");
    WriteBytes(root + QStringLiteral("/cpuinfo"), "model name\t: Sample CPU\ncpu MHz\t\t: 2400.4\n");
  }
  QString Root() const { return Folder.File(QStringLiteral("proc")); }
  // Makes the folder first, since the stat file cannot be written without it. Only stat is added;
  // a test entry that needs a command line or an exe link adds it afterwards.
  void Proc(int pid, const QByteArray& stat) {
    QDir(Root()).mkpath(QString::number(pid));
    WriteBytes(Root() + u'/' + QString::number(pid) + QStringLiteral("/stat"), stat);
  }
  TempFolder Folder;
};

// Covers the three sources of a name: the command line for 1, which gives "init" although stat
// says "systemd", the exe link for 42 and the short name for 77. The path is filled from the exe
// link alone and stays empty for the other two. The nice value 5 of process 42 leads to class
// 0x4000.
TEST_F(FakeProc, ProcessList) {
  const TXvProcessList list(Root());
  ASSERT_EQ(list.Count(), 3);
  struct Row {
    int pid;
    const char* exe;
    const char* path;
    int ppid, threads;
    unsigned cls;
  } rows[] = {{1, "init", "", 0, 1, 0x20},
              {42, "Vesmar_N", "/opt/Vesmar/Vesmar_N", 1, 3, 0x4000},
              {77, "Vesmar_J", "", 1, 9, 0x20}};
  // Tick counts mean nothing without the machine's tick rate, so the expected times are worked out
  // from the rate of the machine running the test.
  const double hz = static_cast<double>(sysconf(_SC_CLK_TCK));
  for (int i = 0; i < 3; ++i) {
    const Row& r = rows[i];
    const TXvProcess& p = list.Items(i);
    EXPECT_EQ(p.ProcessID, r.pid);
    EXPECT_EQ(p.ExeFile, U(r.exe)) << r.pid;
    EXPECT_EQ(p.ExePath, U(r.path)) << r.pid;
    EXPECT_EQ(p.ParentProcessID, r.ppid) << r.pid;
    EXPECT_EQ(p.Threads, r.threads) << r.pid;
    EXPECT_EQ(p.PriorityClass, r.cls) << r.pid;
  }
  const TXvProcess* monitor = list.Find(42);
  ASSERT_NE(monitor, nullptr);
  // The start is counted in ticks since boot: at 100 ticks a second, 2000 ticks are 20 seconds,
  // giving 1700000020. The cast drops any part of a second, hence the tolerance of one second
  // below.
  const QDateTime started =
      QDateTime::fromSecsSinceEpoch(1700000000 + static_cast<qint64>(2000 / hz)).toLocalTime();
  EXPECT_NEAR(monitor->CreationTime, FromQDateTime(started), 1.0 / SecsPerDay);
  // Times are held as fractions of a day, so they are multiplied back to seconds: 300 ticks at 100
  // a second are 3 seconds.
  EXPECT_NEAR(monitor->UserTime * SecsPerDay, 300 / hz, 1e-6);
  EXPECT_NEAR(monitor->KernelTime * SecsPerDay, 100 / hz, 1e-6);
  EXPECT_EQ(monitor->ExitTime, 0.0);
  // The folder 99 exists but has no stat file, so it must not turn up as a half-filled entry.
  EXPECT_EQ(list.Find(99), nullptr);

  // Names and ProcessIDs run in parallel: index 1 is process 42 in both.
  const TProcessList names(Root());
  EXPECT_EQ(names.Names.Count(), 3);
  EXPECT_EQ(names.Names[1], QStringLiteral("Vesmar_N"));
  EXPECT_EQ(names.ProcessIDs, (QList<int>{1, 42, 77}));
}

// Case, outer blanks and an ".exe" ending do not matter, but the rest must match the whole name:
// "Vesmar" is not enough for "Vesmar_N", and ".ex" is not taken off. "systemd" is not found
// because process 1 is listed under its command-line name.
TEST_F(FakeProc, IsProcessRunning) {
  struct Row {
    const char* name;
    bool running;
  } rows[] = {{"Vesmar_N", true}, {"vesmar_n", true}, {"VESMAR_N.EXE", true}, {" Vesmar_N.exe ", true},
              {"init", true},     {"Vesmar", false},  {"Vesmar_N.ex", false}, {"systemd", false},
              {"", false},        {"99", false}};
  for (const Row& r : rows) EXPECT_EQ(IsProcessRunning(U(r.name), Root()), r.running) << r.name;
}

TEST_F(FakeProc, MachineFacts) {
  TXvWinInfo info(Root());
  EXPECT_EQ(info.TotalPhysMemory(), 2048u * 1024);
  EXPECT_EQ(info.AvailPhysMemory(), 512u * 1024);
  EXPECT_EQ(info.UsedPhysMemory(), 1536u * 1024);
  EXPECT_EQ(info.ProcessorName(), QStringLiteral("Sample CPU"));
  EXPECT_EQ(info.CPUFrequency(), 0);  // only when asked for
  // Set on the same object after a call that gave 0, so the switch has to take effect at the next
  // call. The sample's 2400.4 is rounded to 2400.
  info.EnabledCPUFrequency = true;
  EXPECT_EQ(info.CPUFrequency(), 2400);
  EXPECT_EQ(info.KeyBoardStr(), U("不明不明 キーボード"));
  EXPECT_TRUE(info.WindowsDir().isEmpty());
  // The closing slash lets a file name be appended directly.
  EXPECT_TRUE(info.TempDir().endsWith(u'/'));
  EXPECT_FALSE(info.WindowsName().isEmpty());
}

TEST(XvWinInfoLive, OwnProcessIsListed) {
  const QString own = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
  // Without an argument the list reads the real /proc, where the test's own process is the one
  // entry sure to exist.
  const TXvProcessList list;
  const TXvProcess* self = list.Find(static_cast<int>(getpid()));
  ASSERT_NE(self, nullptr);
  EXPECT_EQ(self->ExeFile, own);
  EXPECT_EQ(self->ExePath, QCoreApplication::applicationFilePath());
  // Upper case shows that the comparison ignores case on the real list too.
  EXPECT_TRUE(IsProcessRunning(own.toUpper()));
  TXvProcessList withModules;
  for (int i = 0; i < withModules.Count(); ++i)
    if (withModules.Items(i).ProcessID == static_cast<int>(getpid())) {
      // Modules are loaded for one entry at a time, by its index, so this has to come before its
      // Modules are read.
      withModules.LoadModules(i);
      bool hasSelf = false;
      for (const TXvModule& m : withModules.Items(i).Modules) hasSelf |= m.ModuleName == own;
      EXPECT_TRUE(hasSelf);
    }
  TXvWinInfo info;
  EXPECT_GT(info.TotalPhysMemory(), 0u);
  // The real amounts differ from machine to machine, so only their relation can be checked.
  EXPECT_LE(info.AvailPhysMemory(), info.TotalPhysMemory());
}

// From 20 characters on, the text is cut into groups of 5, 3 and 7 with the rest as the last
// group: 23 letters leave 8 at the end. A text of 19 characters comes back unchanged, and the
// characters need not be digits.
TEST(XvWinInfoFormats, ProductID) {
  struct Row {
    const char* in;
    const char* out;
  } rows[] = {{"12345678901234567890", "12345-678-9012345-67890"},
              {"1234567890123456789", "1234567890123456789"},
              {"ABCDEFGHIJKLMNOPQRSTUVW", "ABCDE-FGH-IJKLMNO-PQRSTUVW"},
              {"", ""}};
  for (const Row& r : rows) EXPECT_EQ(FormatProductID(U(r.in)), U(r.out)) << r.in;
}

// Each part is padded to two digits and written in lower case, so "b" becomes "0b". An address of
// zeros only or a malformed one gives an empty text, not a partial address.
TEST(XvWinInfoFormats, AdapterAddress) {
  struct Row {
    const char* in;
    const char* out;
  } rows[] = {{"00:1A:2B:3C:4D:5E", "00-1a-2b-3c-4d-5e"},
              {"0:1a:b:3c:4d:5e", "00-1a-0b-3c-4d-5e"},
              {"00:00:00:00:00:00", ""},
              {"", ""},
              {"zz:11", ""}};
  for (const Row& r : rows) EXPECT_EQ(FormatAdapterAddress(U(r.in)), U(r.out)) << r.in;

  const QList<QNetworkInterface> all = QNetworkInterface::allInterfaces();
  // Valid indexes end at size - 1, so this is the first one past the end; it and -1 give an empty
  // text instead of an error.
  EXPECT_TRUE(GetAdapterAddress(static_cast<int>(all.size())).isEmpty());
  EXPECT_TRUE(GetAdapterAddress(-1).isEmpty());
  for (int i = 0; i < all.size(); ++i)
    if (all[i].flags().testFlag(QNetworkInterface::IsLoopBack)) {
      // The loopback interface has no hardware address of its own to show.
      EXPECT_TRUE(GetAdapterAddress(i).isEmpty());
    }
}

// The serial is what follows the last underscore, and it may itself contain a hyphen, as
// "WD-WCC6Y0LP1234" does. Partition entries and names that do not start with "ata-" give nothing.
TEST(XvWinInfoFormats, DiskSerial) {
  struct Row {
    const char* name;
    const char* serial;
  } rows[] = {{"ata-WDC_WD10EZEX-08WN4A0_WD-WCC6Y0LP1234", "WD-WCC6Y0LP1234"},
              {"ata-Samsung_SSD_860_EVO_500GB_S3Z1NB0K123456A", "S3Z1NB0K123456A"},
              {"ata-WDC_WD10EZEX-08WN4A0_WD-WCC6Y0LP1234-part1", ""},
              {"nvme-eui.0025385b71b12345", ""},
              {"wwn-0x50014ee2b5e12345", ""}};
  for (const Row& r : rows) EXPECT_EQ(AtaSerialFromDiskId(U(r.name)), U(r.serial)) << r.name;

  TempFolder folder;
  const QString byId = folder.File(QStringLiteral("by-id"));
  QDir().mkpath(byId);
  // The link for sdb is made before the one for sda, yet the serial of sda is expected, so
  // creation order must not decide. The partition and NVMe links are there to be passed over.
  QFile::link(QStringLiteral("../../sdb"), byId + QStringLiteral("/ata-Disk_B_SERIALB"));
  QFile::link(QStringLiteral("../../sda"), byId + QStringLiteral("/ata-Disk_A_SERIALA"));
  QFile::link(QStringLiteral("../../sda1"), byId + QStringLiteral("/ata-Disk_A_SERIALA-part1"));
  QFile::link(QStringLiteral("../../nvme0n1"), byId + QStringLiteral("/nvme-Fast_Disk_N1"));
  EXPECT_EQ(GetDiskSerial(byId), QStringLiteral("SERIALA"));
  // A missing folder gives an empty serial, the same answer as a machine without a matching disk.
  EXPECT_TRUE(GetDiskSerial(folder.File(QStringLiteral("missing"))).isEmpty());
}

}  // namespace
