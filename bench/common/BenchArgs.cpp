/*
 * Fills a TBenchArgs that already holds the caller's defaults from the words of the command line,
 * and picks the large salon's folder from the result.
 */
#include "bench/common/BenchArgs.h"

#include <algorithm>
#include <cstdio>

bool ParseBenchArgs(const QStringList& arguments, TBenchArgs& args, const char* usage, bool caseOption) {
  for (int i = 1; i < arguments.size(); ++i) {
    // An option standing last has no value, so no branch takes it and it ends in the usage text
    // like an unknown word.
    const bool more = i + 1 < arguments.size();
    const QString& word = arguments[i];
    if (word == QLatin1String("--large") && more)
      args.Large = arguments[++i];
    else if (word == QLatin1String("--root") && more)
      args.Root = arguments[++i];
    else if (word == QLatin1String("--rounds") && more)
      args.Rounds = std::max(1, arguments[++i].toInt());
    else if (word == QLatin1String("--repeats") && more)
      args.Repeats = std::max(1, arguments[++i].toInt());
    else if (caseOption && word == QLatin1String("--case") && more)
      args.Only = arguments[++i];
    else if (caseOption && word == QLatin1String("--months") && more) {
      args.Months.clear();
      // Text that is no number reads as 0 and is raised to 1: "3,x,12" gives 3, 1, 12.
      for (const QString& n : arguments[++i].split(u',', Qt::SkipEmptyParts)) args.Months << std::max(1, n.toInt());
      if (args.Months.isEmpty()) args.Months << 1;
    }
    else {
      std::fprintf(stderr, "%s\n", usage);
      return false;
    }
  }
  return true;
}

QString BenchLargeFolder(const TBenchArgs& args, const QString& temp, const QString& name) {
  if (!args.Large.isEmpty()) return args.Large;
  return (args.Root.isEmpty() ? temp : args.Root) + u'/' + name;
}
