// Opening a generated installation folder the way the program's start does for the data
// modules, and closing it again: what every benchmark on a large salon begins and ends with.
#pragma once

#include <QString>
#include <QStringList>

// A copied folder's Vesmar_J.ini still names the folders of the one it was copied from, so a
// benchmark on the copy would read and write the original's database: its paths are made the
// copy's own (the file rewritten). BenchOpenSalon does it first.
void BenchOwnFolderPaths(const QString& dir);

// Reads <dir>/Vesmar_J.ini, gives the data modules their folder and loads the master data.
// No remote session is probed (the benchmarks run on the console).
void BenchOpenSalon(const QString& dir);

// The path of the data folder's database file (for the sqlite3 shell anchor).
QString BenchDatabaseFile();

// Frees the data modules and this thread's sessions and closes the environment.
void BenchCloseSalon();

class TQuery;
// The plan SQLite makes for a data module's statement as the data layer runs it (its dialect
// translated, parameters unbound), one line per step of "EXPLAIN QUERY PLAN", indented by
// depth.
QStringList BenchQueryPlan(const TQuery& query);
// Prints the plan under a heading ("plan: <heading>, <index>: used" or "NOT USED"), each
// line with two blanks before it; gives whether a step of the plan names the index.
bool BenchPrintQueryPlan(const QString& heading, const TQuery& query, const QString& index);
