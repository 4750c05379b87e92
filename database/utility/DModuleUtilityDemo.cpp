// The demonstration data of TDModuleUtility: the data folder's own data turned into data that
// can be shown to anyone. Each operation changes its tables in place in one transaction (an
// error leaves them as they were); the demo-data page backs the tables up first.
//
// Beyond the visible fields, the masking also empties what would give the old values away:
// the telephone search keys (Tel1ID, Tel2ID) take the digits of the masked numbers, and the
// postal barcode code, which follows the address, is emptied with it.
//
// The date shift moves only real dates: a value below 30 is "not set" and stays so.
//
// The day records are looked up by the current shop and the date, so the records of other
// shops are never touched.

#include "database/utility/DModuleUtility.h"

#include "core/dates/DateUtilsFromCalEx.h"
#include "core/model/CustomerMasters.h"
#include "core/model/ShopClasses.h"
#include "database/exchange/VesmarUpdateFileMaker.h"
#include "platform/db/DbSession.h"
#include "platform/rtl/Cp932.h"

#include <QVariant>

#include <cmath>
#include <limits>
#include <random>
#include <utility>
#include <vector>

namespace {

// Rows of a large table are read in slices of this many, by rowid.
constexpr int UtilityDemoSlice = 500;

QString UtilityDemoCaption(const QString& caption, int position, int max) {
  return caption + QStringLiteral("（ %1 / %2 ）").arg(position).arg(max);
}

std::mt19937& UtilityDemoEngine() {
  static std::mt19937 engine{std::random_device{}()};
  return engine;
}

// A whole number from low to high, both inclusive; low when the range is empty.
int UtilityDemoRandom(int low, int high) {
  if (high <= low) return low;
  return std::uniform_int_distribution<int>(low, high)(UtilityDemoEngine());
}

int UtilityDemoCount(const TNumberedList* list) { return list ? list->Count() : 0; }

// Digits only, full-width digits taken as half-width ones; null when there are none.
QVariant UtilityDemoTelDigits(const QString& tel) {
  QString out;
  for (QChar c : tel) {
    if (c >= u'0' && c <= u'9')
      out += c;
    else if (c.unicode() >= 0xFF10 && c.unicode() <= 0xFF19)
      out += QChar(u'0' + (c.unicode() - 0xFF10));
  }
  return out.isEmpty() ? QVariant() : QVariant(out);
}

bool UtilityDemoHasColumn(TDbSession& db, const QString& table, const QString& field) {
  for (const TDbColumnInfo& c : db.Columns(table))
    if (c.Name.compare(field, Qt::CaseInsensitive) == 0) return true;
  return false;
}

}  // namespace

// ---- the masking rules ----

QString TDModuleUtility::MaskedDemoName(const QString& value) {
  if (value.isEmpty()) return QStringLiteral("○");
  const int first = value.size() > 1 && value.at(0).isHighSurrogate() && value.at(1).isLowSurrogate() ? 2 : 1;
  return value.left(first) + QStringLiteral("○");
}

QString TDModuleUtility::MaskedDemoTel(const QString& value) {
  const int keep = std::max(0, static_cast<int>(value.size()) - 4);
  return value.left(keep) + QString(value.size() - keep, u'*');
}

QString TDModuleUtility::MaskedDemoMail(const QString& value) {
  QString out = value;
  for (int i = 1; i < out.size(); i += 2)
    if (out.at(i) != u'.' && out.at(i) != u'@') out[i] = u'*';
  return out;
}

int TDModuleUtility::DemoDateShiftDays(TDateTime latestSlip, TDateTime today) {
  const int days = static_cast<int>(std::floor(DateOf(today) - DateOf(latestSlip) + 0.5));
  if (days <= 0) return 0;
  return days / 7 * 7;
}

// ---- masking ----

int TDModuleUtility::MaskCustomers() {
  TDbSession& db = DbSession();
  const QString name = QStringLiteral("Customer.db");
  const QString table = db.TableIdent(name);
  const bool telIDs = UtilityDemoHasColumn(db, name, QStringLiteral("Tel1ID")) &&
                      UtilityDemoHasColumn(db, name, QStringLiteral("Tel2ID"));
  const bool barcode = UtilityDemoHasColumn(db, name, QStringLiteral("AddressBarcode"));
  QString sets = QStringLiteral(
      "FamilyName = ?, FirstName = ?, KanaFamilyName = ?, KanaFirstName = ?, Address1 = ?, Address2 = '', "
      "Tel1 = ?, Tel2 = '', FAX = ?, Email1 = ?, Email2 = ''");
  if (telIDs) sets += QStringLiteral(", Tel1ID = ?, Tel2ID = NULL");
  if (barcode) sets += QStringLiteral(", AddressBarcode = ''");
  const QString update = QStringLiteral("UPDATE %1 SET %2 WHERE rowid = ?").arg(table, sets);
  const QString select = QStringLiteral(
                             "SELECT rowid, FamilyName, FirstName, KanaFamilyName, KanaFirstName, PostNo1, PostNo2, "
                             "Tel1, FAX, Email1, Email2 FROM %1 WHERE rowid > ? ORDER BY rowid LIMIT %2")
                             .arg(table)
                             .arg(UtilityDemoSlice);
  const QString caption = QStringLiteral("顧客データの変更中...");

  TDbTransaction transaction(db);
  const int max = db.SelectValue(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)).toInt();
  int position = 0, changed = 0;
  qint64 last = std::numeric_limits<qint64>::min();
  for (;;) {
    const auto rows = db.SelectRows(select, {last});
    if (rows.empty()) break;
    for (const auto& row : rows) {
      last = row[0].toLongLong();
      const QString postNo = row[5].toString() + row[6].toString();
      QString address;
      if (postNo.size() >= 7 && AddressOfPostNo) address = Cp932LeftBytes(AddressOfPostNo(postNo), 60);  // alpha 60
      const QString tel = MaskedDemoTel(row[7].toString());
      const QString mail = row[9].toString().isEmpty() ? row[10].toString() : row[9].toString();
      QVariantList values{MaskedDemoName(row[1].toString()),
                          MaskedDemoName(row[2].toString()),
                          MaskedDemoName(row[3].toString()),
                          MaskedDemoName(row[4].toString()),
                          address,
                          tel,
                          MaskedDemoTel(row[8].toString()),
                          MaskedDemoMail(mail)};
      if (telIDs) values << UtilityDemoTelDigits(tel);
      values << row[0];
      try {
        db.ExecNative(update, values);
        ++changed;
      } catch (const std::exception&) {
        // The row stays as it was; the walk goes on.
      }
      ++position;
      DoProgress(position, max, UtilityDemoCaption(caption, position, max));
    }
  }
  transaction.Commit();
  return changed;
}

// ---- date shift ----

QStringList TDModuleUtility::DemoShiftTables() {
  TVesmarUpdateFileMaker maker;
  QStringList tables;
  for (int i = 0; i < maker.UpdateFiles.Count(); ++i) {
    const QString table = TVesmarUpdateFileMaker::CheckedTableName(maker.UpdateFiles.Names(i));
    if (!TVesmarUpdateFileMaker::FieldsOf(maker.UpdateFiles.ValueFromIndex(i)).isEmpty() && !tables.contains(table))
      tables << table;
  }
  return tables;
}

int TDModuleUtility::ShiftDates() {
  TDbSession& db = DbSession();
  TVesmarUpdateFileMaker maker;
  // Every name of the hand-edited settings file is checked before anything changes.
  struct TUtilityDemoShift {
    QString Table;
    QStringList Fields;
  };
  std::vector<TUtilityDemoShift> entries;
  for (int i = 0; i < maker.UpdateFiles.Count(); ++i) {
    TUtilityDemoShift entry;
    const QString table = TVesmarUpdateFileMaker::CheckedTableName(maker.UpdateFiles.Names(i));
    const QStringList fields = TVesmarUpdateFileMaker::FieldsOf(maker.UpdateFiles.ValueFromIndex(i));
    if (!fields.isEmpty()) entry.Table = db.TableIdent(table);  // an entry without fields changes nothing
    for (const QString& field : fields)
      entry.Fields << db.FieldIdent(table, TVesmarUpdateFileMaker::CheckedFieldName(table, field));
    entries.push_back(std::move(entry));
  }

  const TDateTime today = Date();
  const QVariant latest = db.SelectValue(
      QStringLiteral("SELECT MAX(S.\"Date\") FROM %1 S WHERE S.\"Date\" < ?").arg(db.TableIdent(QStringLiteral("Slip.db"))),
      {today + 1.0});
  if (latest.isNull()) return 0;
  const int shift = DemoDateShiftDays(latest.toDouble(), today);
  if (shift == 0) return 0;

  TDbTransaction transaction(db);
  const int max = static_cast<int>(entries.size());
  int position = 0;
  for (const TUtilityDemoShift& entry : entries) {
    for (const QString& field : entry.Fields)
      db.ExecNative(QStringLiteral("UPDATE %1 SET %2 = %2 + ? WHERE %2 >= 30").arg(entry.Table, field), {shift});
    ++position;
    DoProgress(position, max, UtilityDemoCaption(QStringLiteral("日付の調整中..."), position, max));
  }
  transaction.Commit();
  return shift;
}

// ---- random customer attributes ----

int TDModuleUtility::RandomizeSlipCustomerData() {
  TDbSession& db = DbSession();
  const QString summary = db.TableIdent(QStringLiteral("Slip_R.db"));
  const QString slips = db.TableIdent(QStringLiteral("Slip.db"));
  const int areas = UtilityDemoCount(AreaList);
  const int reasons = UtilityDemoCount(ReasonList);
  const int ages = UtilityDemoCount(GenerationList);
  const QString caption = QStringLiteral("履歴の顧客データにランダム値を設定中...");
  const QString select = QStringLiteral("SELECT rowid, ShopID, SlipID FROM %1 WHERE rowid > ? ORDER BY rowid LIMIT %2")
                             .arg(summary)
                             .arg(UtilityDemoSlice);
  const QString setSummary =
      QStringLiteral("UPDATE %1 SET AreaID = ?, ReasonID = ?, GenerationID = ? WHERE rowid = ?").arg(summary);
  const QString setSlip =
      QStringLiteral("UPDATE %1 SET AreaID = ?, ReasonID = ?, GenerationID = ? WHERE ShopID = ? AND SlipID = ?")
          .arg(slips);

  TDbTransaction transaction(db);
  const int max = db.SelectValue(QStringLiteral("SELECT COUNT(*) FROM %1").arg(summary)).toInt();
  int position = 0, changed = 0;
  qint64 last = std::numeric_limits<qint64>::min();
  for (;;) {
    const auto rows = db.SelectRows(select, {last});
    if (rows.empty()) break;
    for (const auto& row : rows) {
      last = row[0].toLongLong();
      // With an empty list the field becomes 0 (not set).
      const int area = areas > 0 ? UtilityDemoRandom(1, areas - 1) : 0;
      const int reason = reasons > 0 ? UtilityDemoRandom(1, reasons - 1) : 0;
      const int age = UtilityDemoRandom(0, ages - 2);
      try {
        db.ExecNative(setSummary, {area, reason, age, row[0]});
        ++changed;
      } catch (const std::exception&) {
      }
      try {
        db.ExecNative(setSlip, {area, reason, age, row[1], row[2]});
      } catch (const std::exception&) {
      }
      ++position;
      DoProgress(position, max, UtilityDemoCaption(caption, position, max));
    }
  }
  transaction.Commit();
  return changed;
}

// ---- day records ----

int TDModuleUtility::FillShopDays() {
  TDbSession& db = DbSession();
  const QString table = db.TableIdent(QStringLiteral("D_Shop.db"));
  const int shopID = CurrentShopID();
  const int weathers = UtilityDemoCount(WeatherList);
  const TDateTime first = EncodeDate(2000, 1, 1), today = Date();
  const int max = std::max(0, static_cast<int>(std::lround(today - first)) + 1);  // days of the loop
  const QString caption = QStringLiteral("1日ごとの店舗データにランダム値を設定中...");
  const QString find =
      QStringLiteral("SELECT rowid FROM %1 WHERE ShopID = ? AND \"Date\" >= ? AND \"Date\" < ? ORDER BY \"Date\" LIMIT 1")
          .arg(table);
  const QString update = QStringLiteral(
                             "UPDATE %1 SET Enabled = 1, ShopStatus = 2, WeatherID = ?, DayOfWeek = ?, DayType = ? "
                             "WHERE rowid = ?")
                             .arg(table);
  const QString insert = QStringLiteral(
                             "INSERT INTO %1 (ShopID, \"Date\", Enabled, ShopStatus, WeatherID, DayOfWeek, DayType) "
                             "VALUES (?, ?, 1, 2, ?, ?, ?)")
                             .arg(table);

  TDbTransaction transaction(db);
  int position = 0, changed = 0;
  for (TDateTime day = first; day <= today; day += 1.0) {
    const QVariant weather = weathers > 0 ? UtilityDemoRandom(1, weathers) : 0;
    const int dayOfWeek = DayOfWeek(day);
    const int dayType = IsNationalHoliday(day) ? 1 : 0;
    try {
      const QVariant row = db.SelectValue(find, {shopID, day, day + 1.0});
      if (row.isNull())
        db.ExecNative(insert, {shopID, day, weather, dayOfWeek, dayType});
      else
        db.ExecNative(update, {weather, dayOfWeek, dayType, row});
      ++changed;
    } catch (const std::exception&) {
    }
    ++position;
    DoProgress(position, max, UtilityDemoCaption(caption, position, max));
  }
  transaction.Commit();
  return changed;
}

int TDModuleUtility::FillDailyStaffCounts() {
  TDbSession& db = DbSession();
  const QString table = db.TableIdent(QStringLiteral("D_Visit.db"));
  const int shopID = CurrentShopID();
  const int staffCount = CurrentShop && CurrentShop->StaffList() ? CurrentShop->StaffList()->Count() : 0;
  const TDateTime first = EncodeDate(2000, 1, 1), today = Date();
  const int max = std::max(0, static_cast<int>(std::lround(today - first)) + 1);
  const QString caption = QStringLiteral("1日ごとのスタッフ数を設定中...");
  // The first row of the shop's day in key order (shop, date, visit type).
  const QString find = QStringLiteral(
                           "SELECT rowid FROM %1 WHERE ShopID = ? AND \"Date\" >= ? AND \"Date\" < ? "
                           "ORDER BY \"Date\", VisitTypeID LIMIT 1")
                           .arg(table);
  const QString update = QStringLiteral("UPDATE %1 SET VisitTypeID = 1, Count_Staff = ? WHERE rowid = ?").arg(table);
  const QString insert =
      QStringLiteral("INSERT INTO %1 (ShopID, \"Date\", VisitTypeID, Count_Staff) VALUES (?, ?, 1, ?)").arg(table);

  TDbTransaction transaction(db);
  int position = 0, changed = 0;
  for (TDateTime day = first; day <= today; day += 1.0) {
    try {
      const QVariant row = db.SelectValue(find, {shopID, day, day + 1.0});
      if (row.isNull())
        db.ExecNative(insert, {shopID, day, staffCount});
      else
        db.ExecNative(update, {staffCount, row});
      ++changed;
    } catch (const std::exception&) {
      // A key clash (the day already has a row of visit type 1): that day stays as it was.
    }
    ++position;
    DoProgress(position, max, UtilityDemoCaption(caption, position, max));
  }
  transaction.Commit();
  return changed;
}
