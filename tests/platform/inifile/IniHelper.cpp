// A second process for the INI tests: writes one key through TIniFile and exits.
//   IniHelper write <file> <section> <key> <value>
//   IniHelper write-limited <max file bytes> <file> <section> <key> <value>
// Exit code 0 on success, 3 when the write raised EInOutError (message on stderr).
#include "platform/inifile/IniFiles.h"

#include <sys/resource.h>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
  if (argc == 6 && std::strcmp(argv[1], "write") == 0) {
  } else if (argc == 7 && std::strcmp(argv[1], "write-limited") == 0) {
    // Writing past the limit fails with EFBIG instead of killing the process.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{};
    limit.rlim_cur = limit.rlim_max = std::strtoul(argv[2], nullptr, 10);
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return 2;
    ++argv;
  } else {
    std::fprintf(stderr, "usage: IniHelper write[-limited <bytes>] <file> <section> <key> <value>\n");
    return 2;
  }
  try {
    TIniFile ini(QString::fromUtf8(argv[2]));
    ini.WriteString(QString::fromUtf8(argv[3]), QString::fromUtf8(argv[4]), QString::fromUtf8(argv[5]));
  } catch (const EInOutError& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 3;
  }
  return 0;
}
