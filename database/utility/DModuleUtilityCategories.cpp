// The menu categories on the slip lines and approach rows, and the category columns of the
// reference rows ("LargeTechCategory_00".."_12", "LargeItemCategory_00".."_12": lines per
// technique large category, retail quantities per retail large category).
//
// Progress is reported after every walked row, so that it always ends at its maximum; the
// approach rows are a walk of their own with their own maximum.

#include "database/utility/DModuleUtility.h"

#include "core/settings/VesmarEnvironments.h"
#include "database/utility/UtilityRowWork.h"
#include "platform/db/DbSession.h"

#include <QHash>
#include <QStringList>

#include <map>
#include <utility>
#include <vector>

namespace {

// Copies the current menu categories onto the stored slip lines and approach rows, then rebuilds
// the per-category columns of the reference rows from those lines. The two line repairs look menus
// up in a hash and update row by row. The summary repair goes through temporary tables: a pivot
// per category master, a count table per slip joined to it, and a map in memory from which the
// reference rows are written. It groups by the large category stored on the lines, so it reflects
// the current menus only if the line repairs ran first. The pivots must exist before the counts,
// which also read the column lists the pivots leave in the module.
struct TUtilCatMenuCategory {
  QVariant CategoryID, LargeCategoryID, VisitTypeID;
};

// Menu ID -> its category, large category and visit kind, for menus whose category exists.
QHash<int, TUtilCatMenuCategory> UtilCatLookup(TDbSession& db, const char* menuTable, const char* menuKey,
                                                const char* categoryTable) {
  QHash<int, TUtilCatMenuCategory> lookup;
  const auto rows = db.SelectRows(QStringLiteral("SELECT M.%1, M.CategoryID, C.LargeCategoryID, C.VisitTypeID "
                                                 "FROM %2 M, %3 C WHERE M.CategoryID = C.CategoryID")
                                      .arg(QString::fromLatin1(menuKey), db.TableIdent(QString::fromLatin1(menuTable)),
                                           db.TableIdent(QString::fromLatin1(categoryTable))));
  // A NULL menu ID would become 0 through toInt and pass for menu 0, so it is skipped. If a menu
  // ID is read twice, the later row replaces the earlier one.
  for (const auto& r : rows)
    if (!r[0].isNull()) lookup.insert(r[0].toInt(), {r[1], r[2], r[3]});
  return lookup;
}

// The lines (approachType < 0: with the large category) or the approach rows of one kind
// (without it) of the period get the categories of their menus; rows whose menu or
// category is gone keep theirs.
void UtilCatUpdateRows(TDModuleUtility& module, TDbSession& db, const QHash<int, TUtilCatMenuCategory>& lookup,
                       const char* table, const char* menuField, int approachType, const char* caption,
                       TDateTime startDate, TDateTime endDate) {
  const QString ident = db.TableIdent(QString::fromLatin1(table));
  // The callers pass -1 for slip lines, 0 for technique approaches and 1 for retail approaches;
  // from 0 up the number is also the ItemType the rows are filtered by.
  const bool approach = approachType >= 0;
  QString where = UtilityRowPeriodCondition(QStringLiteral("\"Date\""));
  QVariantList params = UtilityRowPeriod(startDate, endDate);
  if (approach) {
    where += QStringLiteral(" AND ItemType = ?");
    // Appended last because the ItemType placeholder stands after those of the period condition.
    params << approachType;
  }
  // All rows are read before the first update, which gives the progress its maximum in advance and
  // keeps the updates from disturbing the walk.
  const auto rows = db.SelectRows(QStringLiteral("SELECT rowid, %1 FROM %2 WHERE %3 ORDER BY rowid")
                                      .arg(QString::fromLatin1(menuField), ident, where),
                                  params);
  // The placeholders must stay in the order in which the values are collected below: the large
  // category for lines only, then category, visit kind and rowid.
  const QString update =
      approach ? QStringLiteral("UPDATE %1 SET CategoryID = ?, VisitTypeID = ? WHERE rowid = ?").arg(ident)
               : QStringLiteral("UPDATE %1 SET LargeCategoryID = ?, CategoryID = ?, VisitTypeID = ? WHERE rowid = ?")
                     .arg(ident);
  const QString text = QString::fromUtf8(caption);
  const int max = static_cast<int>(rows.size());
  int position = 0;
  for (const auto& row : rows) {
    ++position;
    // An empty menu ID counts as not found, so the row keeps its categories instead of taking
    // those of menu 0.
    const auto found = row[1].isNull() ? lookup.end() : lookup.find(row[1].toInt());
    if (found != lookup.end()) {
      QVariantList values;
      if (!approach) values << found->LargeCategoryID;
      values << found->CategoryID << found->VisitTypeID << row[0];
      // The result is not needed here: a row whose write is rejected keeps its old categories and
      // the walk goes on.
      UtilityWriteRow(db, update, values);
    }
    // Stands outside the condition so that rows without a matching menu are reported too and the
    // position still reaches the maximum.
    module.DoProgress(position, max, text);
  }
}

// "Cate_000" for 0, "Cate_1000" for 1000.
QString UtilCatColumnName(int largeCategoryID) {
  // The pivot builder and the reader of the count tables both take their names from here, so they
  // match; 12 gives "Cate_012" on both sides.
  return QStringLiteral("Cate_") + QStringLiteral("%1").arg(largeCategoryID, 3, 10, QLatin1Char('0'));
}

// One pivot table: a row per large category with 1 in its own column. Gives the columns.
QString UtilCatBuildPivot(TDbSession& db, const char* categoryTable, const char* pivotTable) {
  std::vector<int> ids;
  // The condition leaves out negative and NULL IDs. The ascending order becomes the column order
  // of the pivot and, through the returned list, of the count table.
  for (const auto& r :
       db.SelectRows(QStringLiteral("SELECT LargeCategoryID FROM %1 WHERE LargeCategoryID >= 0 ORDER BY LargeCategoryID")
                         .arg(db.TableIdent(QString::fromLatin1(categoryTable)))))
    ids.push_back(r[0].toInt());
  QStringList columns, definitions;
  for (int id : ids) {
    columns << UtilCatColumnName(id);
    definitions << TDbSession::QuoteIdent(columns.last()) + QStringLiteral(" INTEGER");
  }
  // The temp prefix limits the drop and the inserts to the temporary table, whatever the data
  // folder itself contains.
  const QString pivot = QStringLiteral("temp.") + TDbSession::QuoteIdent(QString::fromLatin1(pivotTable));
  db.ExecNative(QStringLiteral("DROP TABLE IF EXISTS %1").arg(pivot));
  // The key column comes first and is there even without any large category, so the CREATE
  // statement stays valid with an empty list.
  definitions.prepend(QStringLiteral("LargeCategoryID INTEGER PRIMARY KEY"));
  db.ExecNative(QStringLiteral("CREATE TEMP TABLE %1 (%2)")
                    .arg(TDbSession::QuoteIdent(QString::fromLatin1(pivotTable)), definitions.join(QStringLiteral(", "))));
  // The table was made by native statements, so the session is told of it before it is looked up
  // by name again.
  db.SchemaChanged();
  // The other columns of each row stay NULL. With the categories 0, 1 and 5, the row of 5 holds 1
  // in Cate_005 and nothing in Cate_000 and Cate_001, so a SUM over a column picks up the lines of
  // that one category.
  for (size_t i = 0; i < ids.size(); ++i)
    db.ExecNative(QStringLiteral("INSERT INTO %1 (LargeCategoryID, %2) VALUES (?, 1)")
                      .arg(pivot, TDbSession::QuoteIdent(columns[static_cast<int>(i)])),
                  {ids[i]});
  return columns.join(u',');
}

// "~Slip_LCTC" or "~Slip_LCIC": per slip of the period its lines whose large category
// exists, and per large category the lines (technique) or the quantities (retail).
void UtilCatBuildSlipCounts(TDbSession& db, const QString& columnList, bool retail, TDateTime startDate,
                            TDateTime endDate) {
  const QString work = QString::fromLatin1(retail ? "~Slip_LCIC" : "~Slip_LCTC");
  const QString countName = QString::fromLatin1(retail ? "ItemCount" : "TechCount");
  // Splitting an empty string would give one empty entry and with it a column without a name,
  // hence the separate case.
  const QStringList columns = columnList.isEmpty() ? QStringList() : columnList.split(u',');
  QStringList definitions{QStringLiteral("ShopID INTEGER"), QStringLiteral("SlipID INTEGER"),
                          countName + QStringLiteral(" INTEGER")};
  QString sums;
  for (const QString& c : columns) {
    const QString q = TDbSession::QuoteIdent(c);
    definitions << q + QStringLiteral(" INTEGER");
    // Two technique lines of large category 1 and one of category 3 give Cate_001 = 2 and Cate_003
    // = 1. Retail lines with the quantities 2 and 3 in category 1 give 5. A category the slip has
    // no line in sums to NULL.
    sums += retail ? QStringLiteral(", SUM(P.%1 * L.\"Count\")").arg(q) : QStringLiteral(", SUM(P.%1)").arg(q);
  }
  // The INSERT below names no columns, so this order has to match its SELECT: shop, slip, line
  // count, the sums, and then the slip ID once more for Flug. The grouping by shop and slip keeps
  // the primary key unique.
  definitions << QStringLiteral("Flug INTEGER") << QStringLiteral("PRIMARY KEY (ShopID, SlipID)");
  TDbTransaction transaction(db);
  db.ExecNative(QStringLiteral("DROP TABLE IF EXISTS temp.%1").arg(TDbSession::QuoteIdent(work)));
  db.ExecNative(
      QStringLiteral("CREATE TEMP TABLE %1 (%2)").arg(TDbSession::QuoteIdent(work), definitions.join(QStringLiteral(", "))));
  db.SchemaChanged();
  const QString lines = db.TableIdent(QString::fromLatin1(retail ? "Slip_I.db" : "Slip_T.db"));
  const QString pivot = db.TableIdent(QString::fromLatin1(retail ? "~Cate_LIP" : "~Cate_LTP"));
  // The join drops lines whose large category is NULL or not in the pivot, and a slip left with no
  // line gets no row at all. The count covers every large category in the pivot, also those above
  // 12 that have no column on the reference row.
  db.ExecNative(QStringLiteral("INSERT INTO temp.%1 SELECT L.ShopID, L.SlipID, COUNT(L.\"No\")%2, L.SlipID "
                               "FROM %3 L, %4 P WHERE %5 AND L.LargeCategoryID = P.LargeCategoryID "
                               "GROUP BY L.ShopID, L.SlipID")
                    .arg(TDbSession::QuoteIdent(work), sums, lines, pivot,
                         UtilityRowPeriodCondition(QStringLiteral("L.\"Date\""))),
                UtilityRowPeriod(startDate, endDate));
  transaction.Commit();
}

// Per slip: the count and the values of the columns Cate_000..Cate_012 that the work table
// has (an empty value is 0).
struct TUtilCatSlipCounts {
  QVariant Count;
  // The index is the large category ID, 0 to 12.
  int Values[13];
  // Separates a column the work table lacks from a sum of 0: the first leaves the reference column
  // as it is, the second writes 0 into it.
  bool Has[13];
};

// Loads a count table into a map keyed by shop and slip. Without the table the map is empty and
// present is false, so a lookup finds nothing and the reference columns of that kind stay
// untouched.
std::map<std::pair<int, int>, TUtilCatSlipCounts> UtilCatReadSlipCounts(TDbSession& db, const char* work,
                                                                        const char* countName, bool& present) {
  std::map<std::pair<int, int>, TUtilCatSlipCounts> counts;
  present = db.TableExists(QString::fromLatin1(work));
  if (!present) return counts;
  const QString ident = db.TableIdent(QString::fromLatin1(work));
  QStringList select{QStringLiteral("ShopID"), QStringLiteral("SlipID"), QString::fromLatin1(countName)};
  std::vector<int> present13;
  QStringList names;
  for (const TDbColumnInfo& c : db.Columns(QString::fromLatin1(work))) names << c.Name;
  // Large categories may have gaps, so the columns that exist are noted in ascending order, in
  // step with the select list.
  for (int i = 0; i <= 12; ++i) {
    const QString name = UtilCatColumnName(i);
    if (names.contains(name, Qt::CaseInsensitive)) {
      present13.push_back(i);
      select << TDbSession::QuoteIdent(name);
    }
  }
  for (const auto& r : db.SelectRows(QStringLiteral("SELECT %1 FROM %2").arg(select.join(u','), ident))) {
    TUtilCatSlipCounts c;
    c.Count = r[2];
    for (int i = 0; i <= 12; ++i) {
      c.Values[i] = 0;
      c.Has[i] = false;
    }
    // Result columns 0 to 2 are shop, slip and count, so the k-th existing category is at 3 + k.
    // If only Cate_000 and Cate_005 exist, k = 1 reads r[4] into Values[5].
    for (size_t k = 0; k < present13.size(); ++k) {
      c.Values[present13[k]] = UtilityRowInt(r[3 + k]);
      c.Has[present13[k]] = true;
    }
    counts[{r[0].toInt(), r[1].toInt()}] = c;
  }
  return counts;
}

}  // namespace

// One lookup serves both walks, and both are committed together, so an error in the approach rows
// also discards the changes to the lines.
void TDModuleUtility::UpdateTechCategories(TDateTime startDate, TDateTime endDate) {
  TDbSession& db = DbSession();
  TDbTransaction transaction(db);
  const auto lookup = UtilCatLookup(db, "Menu_T.db", "TechID", "Cate_T.db");
  UtilCatUpdateRows(*this, db, lookup, "Slip_T.db", "TechID", -1, "技術メニューの変換中...", startDate, endDate);
  UtilCatUpdateRows(*this, db, lookup, "Slip_Ap.db", "MenuID", 0, "技術アプローチの変換中...", startDate, endDate);
  transaction.Commit();
}

// Works as the technique repair does, with the retail menus and the approach rows of ItemType 1.
void TDModuleUtility::UpdateItemCategories(TDateTime startDate, TDateTime endDate) {
  TDbSession& db = DbSession();
  TDbTransaction transaction(db);
  const auto lookup = UtilCatLookup(db, "Menu_I.db", "ItemID", "Cate_I.db");
  UtilCatUpdateRows(*this, db, lookup, "Slip_I.db", "ItemID", -1, "商品メニューの変換中...", startDate, endDate);
  UtilCatUpdateRows(*this, db, lookup, "Slip_Ap.db", "MenuID", 1, "商品アプローチの変換中...", startDate, endDate);
  transaction.Commit();
}

void TDModuleUtility::BuildCategoryPivots() {
  TDbSession& db = DbSession();
  TDbTransaction transaction(db);
  // Both lists are emptied first, so that a failure does not leave the columns of an earlier run
  // beside pivots that were not built.
  TechCategoryColumns.clear();
  ItemCategoryColumns.clear();
  TechCategoryColumns = UtilCatBuildPivot(db, "Cate_LT.db", "~Cate_LTP");
  ItemCategoryColumns = UtilCatBuildPivot(db, "Cate_LI.db", "~Cate_LIP");
  transaction.Commit();
}

// A failed count table is left out (its reference columns keep their values); the cause goes
// to the error log.
void TDModuleUtility::BuildSlipTechCategoryCounts(TDateTime startDate, TDateTime endDate) {
  try {
    // Needs the pivot and the column list from BuildCategoryPivots.
    UtilCatBuildSlipCounts(DbSession(), TechCategoryColumns, false, startDate, endDate);
  } catch (const std::exception& e) {
    // The error goes no further than the log; UpdateSummaryCategories notices it by the missing
    // work table.
    AddErrorLogLine(QStringLiteral(" [BuildSlipTechCategoryCounts] ") + UtilityRowErrorText(e));
  }
}

void TDModuleUtility::BuildSlipItemCategoryCounts(TDateTime startDate, TDateTime endDate) {
  try {
    // Only the category columns hold quantities here; ItemCount still counts lines.
    UtilCatBuildSlipCounts(DbSession(), ItemCategoryColumns, true, startDate, endDate);
  } catch (const std::exception& e) {
    AddErrorLogLine(QStringLiteral(" [BuildSlipItemCategoryCounts] ") + UtilityRowErrorText(e));
  }
}

// Drops old work tables, builds pivots and counts, reads the counts into memory and then writes
// each reference row of the period with a single UPDATE. Either kind of count may be absent for a
// row without holding back the other.
void TDModuleUtility::UpdateSummaryCategories(TDateTime startDate, TDateTime endDate) {
  TDbSession& db = DbSession();
  TDbTransaction transaction(db);
  // Work tables of an earlier run must not stand in for a count table that fails now.
  for (const char* work : {"~Slip_LCTC", "~Slip_LCIC"})
    db.ExecNative(QStringLiteral("DROP TABLE IF EXISTS temp.%1").arg(TDbSession::QuoteIdent(QString::fromLatin1(work))));
  db.SchemaChanged();
  BuildCategoryPivots();
  BuildSlipTechCategoryCounts(startDate, endDate);
  BuildSlipItemCategoryCounts(startDate, endDate);
  bool techPresent = false, itemPresent = false;
  const auto techCounts = UtilCatReadSlipCounts(db, "~Slip_LCTC", "TechCount", techPresent);
  const auto itemCounts = UtilCatReadSlipCounts(db, "~Slip_LCIC", "ItemCount", itemPresent);

  const QString ident = db.TableIdent(QStringLiteral("Slip_R.db"));
  const auto rows = db.SelectRows(QStringLiteral("SELECT rowid, ShopID, SlipID FROM %1 WHERE %2 ORDER BY rowid")
                                      .arg(ident, UtilityRowPeriodCondition(QStringLiteral("\"Date\""))),
                                  UtilityRowPeriod(startDate, endDate));
  const QString caption = QStringLiteral("伝票参照テーブルの変換中...");
  const int max = static_cast<int>(rows.size());
  int position = 0;
  for (const auto& row : rows) {
    ++position;
    const std::pair<int, int> key{row[1].toInt(), row[2].toInt()};
    QStringList sets;
    QVariantList values;
    // Adds assignments and values in pairs, so that both lists stay in step when technique and
    // retail share one statement.
    const auto put = [&](const char* countName, const char* prefix, const TUtilCatSlipCounts& c) {
      sets << QString::fromLatin1(countName) + QStringLiteral(" = ?");
      values << QVariant(UtilityRowInt(c.Count));
      for (int i = 0; i <= 12; ++i) {
        if (!c.Has[i]) continue;
        // The reference columns have two digits where the work columns have three: the value of
        // Cate_003 goes to LargeTechCategory_03.
        sets << QString::fromLatin1(prefix) + QStringLiteral("%1 = ?").arg(i, 2, 10, QLatin1Char('0'));
        values << c.Values[i];
      }
    };
    if (const auto t = techCounts.find(key); t != techCounts.end()) put("TechCount", "LargeTechCategory_", t->second);
    if (const auto i = itemCounts.find(key); i != itemCounts.end()) put("ItemCount", "LargeItemCategory_", i->second);
    // A slip found in neither map has nothing to assign, and an UPDATE with an empty SET list
    // would not be valid SQL.
    if (!sets.isEmpty()) {
      values << row[0];
      UtilityWriteRow(db, QStringLiteral("UPDATE %1 SET %2 WHERE rowid = ?").arg(ident, sets.join(QStringLiteral(", "))),
                      values);
    }
    DoProgress(position, max, caption);
  }
  transaction.Commit();
}
