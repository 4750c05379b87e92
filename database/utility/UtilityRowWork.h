#pragma once
// Small pieces shared by the slip repairs of the utility module: the period of a walk and
// which write failures of a single row are skipped.

#include "platform/db/DbError.h"
#include "platform/db/DbSession.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/SysUtils.h"

#include <QString>
#include <QVariant>

#include <exception>

// The condition on a date field that holds the whole days from startDate to endDate, with
// the two values of UtilityRowPeriod (the time of day of either end is ignored).
inline QString UtilityRowPeriodCondition(const QString& field) {
  return field + QStringLiteral(" >= ? AND ") + field + QStringLiteral(" < ?");
}
inline QVariantList UtilityRowPeriod(TDateTime startDate, TDateTime endDate) {
  return {DateOf(startDate), DateOf(endDate) + 1.0};
}

// A write of one row that the walk skips (the row keeps its values and the walk goes on):
// a key clash or a value the field cannot hold. Anything else (a missing table or field, a
// database held by another PC, a full disk) ends the step.
inline bool UtilityRowSkippable(const std::exception& e) {
  const auto* db = dynamic_cast<const EDatabaseError*>(&e);
  return db && (db->Kind() == TDbErrorKind::KeyViolation || db->Kind() == TDbErrorKind::Range);
}

// One row's write: false when it was skipped (UtilityRowSkippable), any other error raised.
inline bool UtilityWriteRow(TDbSession& db, const QString& sql, const QVariantList& values) {
  try {
    db.ExecNative(sql, values);
    return true;
  } catch (const std::exception& e) {
    if (!UtilityRowSkippable(e)) throw;
    return false;
  }
}

// The error log's text of an error: the message and, for the engine, its own text.
inline QString UtilityRowErrorText(const std::exception& e) {
  QString text = ExceptionMessage(e);
  if (const auto* db = dynamic_cast<const EDatabaseError*>(&e); db && !db->Detail().isEmpty())
    text += QStringLiteral(" (") + db->Detail() + u')';
  return text;
}

// A NULL number read as 0.
inline int UtilityRowInt(const QVariant& v) { return v.isNull() ? 0 : v.toInt(); }
