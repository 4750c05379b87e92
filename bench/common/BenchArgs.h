// The command line of the benchmarks on a large salon:
//   [--large DIR | --root DIR] [--rounds N] [--repeats N] [--case TEXT] [--months N,N...]
#pragma once

#include <QString>
#include <QList>
#include <QStringList>

struct TBenchArgs {
  QString Large;  // the large folder
  QString Root;   // where to make it when --large is not given
  QString Only;   // --case: only the cases whose name holds this text
  int Rounds = 5;
  int Repeats = 5;
  // --months: the lengths of the periods, in months ending with the last whole month, of the
  // cases that are timed at several lengths (each at least 1).
  QList<int> Months{1};
};

// Reads the words after the program's name into args (the counts at least 1; what is not
// given keeps its value). With caseOption false --case is not taken. On any other word prints
// usage and returns false.
bool ParseBenchArgs(const QStringList& arguments, TBenchArgs& args, const char* usage, bool caseOption = true);

// --large, or the folder `name` under --root, or under `temp` when neither is given.
QString BenchLargeFolder(const TBenchArgs& args, const QString& temp, const QString& name = QStringLiteral("large"));
