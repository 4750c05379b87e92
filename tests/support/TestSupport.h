#pragma once
// Shared test fixtures: a temporary folder per test under the build tree, a fixed clock,
// helpers to run peer programs (sqlite3, crudini, python3 ...) and to read files as bytes.

#include <functional>
#include "platform/rtl/DateUtils.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <exception>
#include <memory>

namespace vesmar::test {

// A fresh folder, removed when the object goes out of scope (kept with VESMAR_KEEP_TMP=1).
class TempFolder {
 public:
  TempFolder();
  const QString& Path() const { return FPath; }
  QString File(const QString& name) const { return FPath + u'/' + name; }

 private:
  std::unique_ptr<QTemporaryDir> FDir;
  QString FPath;
};

// Fixes "now" for the lifetime of the object.
class FixedClock {
 public:
  explicit FixedClock(TDateTime now) { TVesmarClock::SetFixedNow(now); }
  ~FixedClock() { TVesmarClock::ClearFixedNow(); }
};

QByteArray ReadBytes(const QString& fileName);
void WriteBytes(const QString& fileName, const QByteArray& bytes);

struct ProcessResult {
  int ExitCode = -1;
  QByteArray Out;
  QByteArray Err;
};
// Runs a program with an argument list (never a shell) and optional standard input.
ProcessResult RunProgram(const QString& program, const QStringList& args, const QByteArray& input = {},
                         int timeoutMs = 60000);
// True when the program is on the PATH; tests that need a peer fail loudly when it is
// missing, since the set-up script installs every peer.
bool HasProgram(const QString& program);
// The interpreter for the tests' Python peers and scripts: Debian's, which has the packages the
// set-up script installs, before any other on the PATH (a version manager's shim on the PATH
// starts in seconds under load and lacks those packages).
QString TestPython();

// A second OS user for the tests of folders shared by PCs whose users differ: run as root,
// the user "nobody" (uid and gid 65534, no other groups) through setpriv (util-linux).
constexpr unsigned SecondUserID = 65534;
// Empty when a process of the second user can be started here and reach every path given
// (programs it runs, folders it works in); otherwise why not, for GTEST_SKIP: not root, no
// setpriv, or a path it cannot reach (a build tree in an administrator's home folder, any
// folder closed to others).
QString SecondUserUnavailable(const QStringList& paths);
// The arguments of setpriv that run the program as the second user (for a QProcess of the
// test's own).
QStringList SecondUserArguments(const QString& program, const QStringList& args);
// Runs the program as the second user with the environment of this process plus more
// (name=value entries).
ProcessResult RunAsSecondUser(const QString& program, const QStringList& args, const QStringList& moreEnvironment = {},
                              int timeoutMs = 60000);

// Sets the process's umask for the lifetime of the object.
class ScopedUmask {
 public:
  explicit ScopedUmask(unsigned mask);
  ~ScopedUmask();
  ScopedUmask(const ScopedUmask&) = delete;
  ScopedUmask& operator=(const ScopedUmask&) = delete;

 private:
  unsigned FOld;
};

// A loopback port on which nothing listens, for as long as the object lives: its socket is
// bound and never listens, so a connection is refused and no other program can take the
// port meanwhile (a port found free and let go again could be another's a moment later).
class ClosedPort {
 public:
  ClosedPort();
  ~ClosedPort();
  ClosedPort(const ClosedPort&) = delete;
  ClosedPort& operator=(const ClosedPort&) = delete;
  int Port() const { return FPort; }

 private:
  int FSocket = -1;
  int FPort = 0;
};

// The files this process holds open (the targets of /proc/self/fd): other threads open and
// close their own meanwhile, so a test counts those of the files it looks at.
QStringList OpenFileTargets();

// Runs the event loop until the condition holds (true) or the time is up (false). Use it in
// EXPECT_TRUE/ASSERT_TRUE: QTest's QTRY_ macros report to QTest, not to the test framework.
bool WaitUntil(const std::function<bool()>& condition, int timeoutMs = 10000);

// An object a test looked up (a list's FindByID, a dialog's findChild ...) and goes on to use:
// FOUND(list->FindByID(3))->Name. Where the lookup finds nothing the test fails there, with
// the expression, and ends as by an ASSERT, instead of ending the program with a null
// dereference and the tests after it unreported. Inside an expression, where an
// ASSERT_NE(p, nullptr) cannot stand. The test framework catches the exception it ends the
// test with; within a function called by the test it ends the caller too.
struct TLookupFailed : std::exception {
  const char* what() const noexcept override { return "a lookup found nothing: the test stops there"; }
};
template <class T>
T* FoundOrFail(T* object, const char* expression, const char* file, int line) {
  if (object == nullptr) {
    ADD_FAILURE_AT(file, line) << expression << " found nothing";
    throw TLookupFailed{};
  }
  return object;
}
#define FOUND(expression) (::vesmar::test::FoundOrFail((expression), #expression, __FILE__, __LINE__))

}  // namespace vesmar::test
