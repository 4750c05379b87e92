// Copies on the slip tables brought back in line with their source: the date of the slip on
// its child rows, the stock movements of the slips with goods, the work master's values on
// the work rows, and the staff of the visit kinds on the headers, reference rows and lines.
//
// Detail dates: only the child rows of the slips dated in the period change. A child row
// whose slip is missing from "Slip.db" is not given a date: it is counted in
// OrphanDetailRows and written to the error log (the orphans dated in the period, and the
// undated ones when the period starts at the beginning of the data).
//
// The staff update counts its maximum over all four walks, so its progress ends there.

#include "database/utility/DModuleUtility.h"

#include "core/model/VesmarSlipClasses.h"
#include "core/settings/VesmarEnvironments.h"
#include "database/utility/UtilityRowWork.h"
#include "database/goods/VesmarItemsDm.h"
#include "platform/db/DbSession.h"
#include "platform/rtl/SysUtils.h"

#include <QHash>
#include <QStringList>

#include <utility>
#include <vector>

namespace {

TDModuleUtility::TUtilitySlipLoader& UtilDetailSlipLoader() {
  static TDModuleUtility::TUtilitySlipLoader loader;
  return loader;
}

// The orphans named in the error log per table; the count names them all.
constexpr int UtilDetailOrphansNamed = 20;

// The slip walk of the staff update: header tables or line tables of the period, with the
// shared position and maximum.
struct TUtilDetailStaffWalk {
  TDModuleUtility& Module;
  TDbSession& Db;
  int Position = 0;
  int Max = 0;
};

std::vector<std::vector<QVariant>> UtilDetailStaffRows(TDbSession& db, const char* table, bool lines,
                                                       TDateTime startDate, TDateTime endDate) {
  return db.SelectRows(QStringLiteral("SELECT rowid, ShopID, SlipID%1 FROM %2 WHERE %3 ORDER BY rowid")
                           .arg(lines ? QStringLiteral(", VisitTypeID") : QString(),
                                db.TableIdent(QString::fromLatin1(table)),
                                UtilityRowPeriodCondition(QStringLiteral("\"Date\""))),
                       UtilityRowPeriod(startDate, endDate));
}

// Headers take the staff of their slip's first visit kind (in key order), lines the staff of
// their own visit kind; a slip without that visit kind row keeps its values.
void UtilDetailUpdateStaffRows(TUtilDetailStaffWalk& walk, const char* table,
                               const std::vector<std::vector<QVariant>>& rows, bool lines) {
  TDbSession& db = walk.Db;
  const QString ident = db.TableIdent(QString::fromLatin1(table));
  const QString visits = db.TableIdent(QStringLiteral("Slip_V.db"));
  const QString lookup =
      lines ? QStringLiteral("SELECT StaffID, NamedStaffID FROM %1 WHERE ShopID = ? AND SlipID = ? AND VisitTypeID = ?")
                  .arg(visits)
            : QStringLiteral("SELECT StaffID, NamedStaffID FROM %1 WHERE ShopID = ? AND SlipID = ? "
                             "ORDER BY ShopID, SlipID, VisitTypeID LIMIT 1")
                  .arg(visits);
  const QString update =
      lines ? QStringLiteral("UPDATE %1 SET StaffID = ? WHERE rowid = ?").arg(ident)
            : QStringLiteral("UPDATE %1 SET StaffID = ?, NamedStaffID = ?, LastStaffID = ?, LastNamedStaffID = ? "
                             "WHERE rowid = ?")
                  .arg(ident);
  const QString caption = QString::fromLatin1(table) + QStringLiteral("の変換中…");
  for (const auto& row : rows) {
    ++walk.Position;
    QVariantList keys{row[1], row[2]};
    if (lines) keys << row[3];
    const auto found = db.SelectRows(lookup, keys);
    if (!found.empty()) {
      const auto& v = found.front();
      const QVariantList values = lines ? QVariantList{v[0], row[0]} : QVariantList{v[0], v[1], v[0], v[1], row[0]};
      UtilityWriteRow(db, update, values);
    }
    walk.Module.DoProgress(walk.Position, walk.Max, caption);
  }
}

}  // namespace

void TDModuleUtility::SetSlipLoader(TUtilitySlipLoader loader) { UtilDetailSlipLoader() = std::move(loader); }
bool TDModuleUtility::HasSlipLoader() { return static_cast<bool>(UtilDetailSlipLoader()); }

void TDModuleUtility::UpdateDetailDates(const QString& tableName, const QString& dateField, TDateTime startDate,
                                        TDateTime endDate) {
  TDbSession& db = DbSession();
  const QString ident = db.TableIdent(tableName);
  const QString field = db.FieldIdent(tableName, dateField);
  const QString slips = db.TableIdent(QStringLiteral("Slip.db"));
  TDbTransaction transaction(db);
  // Rows of the slips of the period, and the orphans of the period.
  const bool fromTheBeginning = startDate <= 0;
  QVariantList params = UtilityRowPeriod(startDate, endDate) + UtilityRowPeriod(startDate, endDate);
  params << (fromTheBeginning ? 1 : 0);
  const auto rows = db.SelectRows(
      QStringLiteral("SELECT C.rowid, S.\"Date\", C.%1, S.SlipID IS NULL, C.ShopID, C.SlipID FROM %2 C "
                     "LEFT JOIN %3 S ON S.ShopID = C.ShopID AND S.SlipID = C.SlipID "
                     "WHERE (S.SlipID IS NOT NULL AND %4) OR (S.SlipID IS NULL AND ((%5) OR (? AND C.%1 IS NULL))) "
                     "ORDER BY C.rowid")
          .arg(field, ident, slips, UtilityRowPeriodCondition(QStringLiteral("S.\"Date\"")),
               UtilityRowPeriodCondition(QStringLiteral("C.") + field)),
      params);
  const QString update = QStringLiteral("UPDATE %1 SET %2 = ? WHERE rowid = ?").arg(ident, field);
  const QString caption = tableName + QStringLiteral("の変換中…");
  const int max = static_cast<int>(rows.size());
  int position = 0, orphans = 0;
  QStringList named;
  for (const auto& row : rows) {
    ++position;
    if (row[3].toBool()) {
      ++orphans;
      const QString key = QStringLiteral("%1-%2").arg(UtilityRowInt(row[4])).arg(UtilityRowInt(row[5]));
      if (named.size() < UtilDetailOrphansNamed && !named.contains(key)) named << key;
    } else {
      const QVariant& slipDate = row[1];
      if (!slipDate.isNull() && slipDate.toDouble() > 0 && (row[2].isNull() || row[2].toDouble() != slipDate.toDouble())) {
        UtilityWriteRow(db, update, {slipDate, row[0]});
      }
    }
    DoProgress(position, max, caption);
  }
  transaction.Commit();
  if (orphans > 0) {
    OrphanDetailRows += orphans;
    AddErrorLogLine(QStringLiteral(" [UpdateDetailDates] %1: 伝票のない明細 %2 行（日付は変更していません） 店舗-伝票: %3%4")
                        .arg(tableName)
                        .arg(orphans)
                        .arg(named.join(QStringLiteral(", ")), named.size() < orphans ? QStringLiteral(" ...") : QString()));
  }
}

void TDModuleUtility::ResaveSlipStock(TDateTime startDate, TDateTime endDate) {
  const TUtilitySlipLoader& loader = UtilDetailSlipLoader();
  if (!loader) throw Exception(QStringLiteral("伝票を読み込めないため、商品在庫を再保存できません。"));
  TDbSession& db = DbSession();
  TDbTransaction transaction(db);
  const auto slips = db.SelectRows(QStringLiteral("SELECT I.ShopID, I.SlipID FROM %1 I WHERE %2 "
                                                  "GROUP BY I.ShopID, I.SlipID ORDER BY I.ShopID, I.SlipID")
                                       .arg(db.TableIdent(QStringLiteral("Slip_I.db")),
                                            UtilityRowPeriodCondition(QStringLiteral("I.\"Date\""))),
                                   UtilityRowPeriod(startDate, endDate));
  TDModuleItems* items = GetDModuleItems();
  const int max = static_cast<int>(slips.size());
  int position = 0;
  QStringList missing;
  for (const auto& s : slips) {
    ++position;
    const int shopID = UtilityRowInt(s[0]), slipID = UtilityRowInt(s[1]);
    // A slip of its own for each, so nothing of the one before stays on it.
    std::unique_ptr<TVesmarSlip> slip = TVesmarSlip::New();
    if (loader(shopID, slipID, slip.get()))
      items->SaveSlipStock(slip.get(), shopID);
    else
      missing << QStringLiteral("%1-%2").arg(shopID).arg(slipID);
    DoProgress(position, max, QStringLiteral("商品在庫の調整中...") + QStringLiteral("（ %1 / %2 ）").arg(position).arg(max));
  }
  transaction.Commit();
  if (!missing.isEmpty())
    AddErrorLogLine(QStringLiteral(" [ResaveSlipStock] 伝票のない店販明細（在庫は変更していません） 店舗-伝票: ") +
                    missing.join(QStringLiteral(", ")));
}

void TDModuleUtility::UpdateWorkData(TDateTime startDate, TDateTime endDate) {
  TDbSession& db = DbSession();
  TDbTransaction transaction(db);
  QHash<int, std::vector<QVariant>> works;
  for (const auto& w :
       db.SelectRows(QStringLiteral("SELECT WorkID, Point, Price, Minutes FROM %1").arg(db.TableIdent(QStringLiteral("Work.db")))))
    if (!w[0].isNull()) works.insert(w[0].toInt(), w);
  const QString ident = db.TableIdent(QStringLiteral("Slip_W.db"));
  const auto rows = db.SelectRows(QStringLiteral("SELECT rowid, WorkID FROM %1 WHERE %2 ORDER BY rowid")
                                      .arg(ident, UtilityRowPeriodCondition(QStringLiteral("\"Date\""))),
                                  UtilityRowPeriod(startDate, endDate));
  const QString update = QStringLiteral("UPDATE %1 SET Point = ?, Price = ?, Minutes = ? WHERE rowid = ?").arg(ident);
  const QString caption = QStringLiteral("作業データの変換中…");
  const int max = static_cast<int>(rows.size());
  int position = 0;
  for (const auto& row : rows) {
    ++position;
    const auto found = row[1].isNull() ? works.end() : works.find(row[1].toInt());
    if (found != works.end()) {
      UtilityWriteRow(db, update, {(*found)[1], (*found)[2], (*found)[3], row[0]});
    }
    DoProgress(position, max, caption);
  }
  transaction.Commit();
}

void TDModuleUtility::UpdateStaff(TDateTime startDate, TDateTime endDate) {
  TDbSession& db = DbSession();
  TDbTransaction transaction(db);
  const struct {
    const char* Name;
    bool Lines;
  } tables[] = {{"Slip.db", false}, {"Slip_R.db", false}, {"Slip_T.db", true}, {"Slip_I.db", true}};
  TUtilDetailStaffWalk walk{*this, db};
  for (const auto& t : tables)
    walk.Max += db.SelectValue(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2")
                                   .arg(db.TableIdent(QString::fromLatin1(t.Name)),
                                        UtilityRowPeriodCondition(QStringLiteral("\"Date\""))),
                               UtilityRowPeriod(startDate, endDate))
                    .toInt();
  for (const auto& t : tables)
    UtilDetailUpdateStaffRows(walk, t.Name, UtilDetailStaffRows(db, t.Name, t.Lines, startDate, endDate), t.Lines);
  transaction.Commit();
}
