#pragma once
// The planner's statistics of the data folder (SQLite's sqlite_stat1): without them the
// engine guesses how selective an index is, and takes the customer index of the slip
// summaries for a condition that every row meets, where a date range would read a tenth.
//
// The start-up maintenance judges them (a few cheap reads) and, when they are missing or
// old, brings them up to date in the background on a connection of its own: the statement
// writes the file, so it waits for the damage check of the start, and it reads a sample of
// each index (PRAGMA analysis_limit) so that it holds the data folder only briefly. Tools
// that own the folder (the salon generator) measure every row instead.

#include <QString>

class TDbSession;

// True when a large table of the slips or customers has no statistics, or has grown to
// more than twice the rows they were taken on.
bool DatabaseStatisticsNeeded(TDbSession& session);
// Measures the statistics on the session's own connection; sampleRows 0 reads every row.
void UpdateDatabaseStatistics(TDbSession& session, int sampleRows);
// The statistics of one table and each of its indexes, from the sample the start takes: run
// when an index has been added to a folder in use, so that the planner weighs the new index
// against the others from the next statement on (it would otherwise guess its selectivity).
// A table below 1,000 rows is left to the planner's guess, as the start leaves it: false.
bool UpdateTableStatistics(TDbSession& session, const QString& table);
// UpdateDatabaseStatistics on a connection of its own in the background (once per run and
// folder); errors go to the error log.
void StartDatabaseStatisticsInBackground(const QString& folder);
// Waits for the background update (benchmarks and tests).
void WaitForDatabaseStatistics();
// The end of the program: an update still running is stopped and waited for, and none
// starts afterwards; true when one was running.
bool StopDatabaseStatistics();
