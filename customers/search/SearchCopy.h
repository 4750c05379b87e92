#pragma once
// The search and ranking work tables are made from a statement's rows.

#include <QString>

#include <functional>

class TQuery;

// Copies the rows of the statement into a new table of that name in the data folder
// (replacing it) and, when primary names fields, gives it that primary index; bind sets the
// statement's parameters. Gives the number of rows copied.
int SearchCopyToTable(const QString& folder, const QString& sql, const QString& table, const QString& primary,
                      const std::function<void(TQuery&)>& bind = {});
