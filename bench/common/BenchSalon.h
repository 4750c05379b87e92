// Opening a generated installation folder the way the program's start does for the data
// modules, and closing it again: what every benchmark on a large salon begins and ends with.
#pragma once

#include <QString>

// Reads <dir>/Vesmar_J.ini, gives the data modules their folder and loads the master data.
// No remote session is probed (the benchmarks run on the console).
void BenchOpenSalon(const QString& dir);

// The path of the data folder's database file (for the sqlite3 shell anchor).
QString BenchDatabaseFile();

// Frees the data modules and this thread's sessions and closes the environment.
void BenchCloseSalon();
