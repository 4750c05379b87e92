#pragma once
// The cells of the CSV files the program writes for people to open in a spreadsheet.
//
// A spreadsheet runs a cell that begins with "=", "+", "-" or "@" (or with a tab or a line
// break) as a formula. Such a cell is written with an apostrophe before it, which the
// spreadsheet takes as the mark of a text and does not show. A number stays a number: "-1,234",
// "+5", "-12.5%", "-¥3,000" are written as they stand, and so is a lone "-" or "+" (a blank
// figure, which no spreadsheet runs).
//
// Files that another program reads (the partner organisation's uploads, the outside firms'
// exports) keep their own fields: they are not for spreadsheets, and their readers would take
// the apostrophe for part of the value.

#include <QString>
#include <QStringList>

// The text as a spreadsheet shows it as text (an apostrophe before a cell it would run).
QString CsvTextCell(const QString& text);
// The cell as a field of a line: CsvTextCell, then in double quotes (a quote doubled) when it
// holds a comma, a quote or a character of code 32 or below, or with quoteWideBlank a
// full-width blank.
QString CsvField(const QString& text, bool quoteWideBlank = false);
// The fields joined by commas (no line end).
QString CsvLine(const QStringList& cells, bool quoteWideBlank = false);
