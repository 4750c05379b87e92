/*
 * Builds the SELECT statements of the customer lists and the texts and sort order that go with
 * them; nothing here runs a statement. The incomplete list rests on the kind numbers 0 to 6: the
 * parser reads them from the setting, and the SQL, the caption and the text written back go
 * through them in the same ascending order. For the staff list, the result line and the comparison
 * work on loaded TCustomerExInfo rows. MaintenanceKeySQL rewrites the text that
 * MaintenanceSearchSQL makes, so these two must change together.
 */
#include "customerlists/CustomerListQueries.h"

#include "core/model/CustomerExInfoClasses.h"
#include "core/model/CustomerMasters.h"
#include "core/model/ShopClasses.h"
#include "platform/db/DbSession.h"
#include "platform/rtl/Cp932.h"
#include "platform/rtl/Formats.h"

#include <cmath>
#include <cstring>

namespace {

// Ends inside the WHERE clause, so callers can append further " AND ..." conditions directly.
QString ListQueriesShop(int shopID) {
  return QStringLiteral("SELECT C.* FROM \"Customer.db\" C WHERE C.ShopID=") + QString::number(shopID);
}

// The conditions of the incomplete kinds 0 to 6 on the customer row C. A blank field is
// stored as null, so each text is compared through COALESCE.
const char* const ListQueriesIncomplete[7] = {
    "( COALESCE(C.FamilyName,\"\")=\"\" AND COALESCE(C.FirstName,\"\")=\"\" )",
    "( COALESCE(C.KanaFamilyName,\"\")=\"\" AND COALESCE(C.KanaFirstName,\"\")=\"\" )",
    "( C.Birthday BETWEEN '1/1/1801' AND '1/31/1900')",
    "( COALESCE(C.PostNo1,\"\")=\"\" OR COALESCE(C.PostNo2,\"\")=\"\" )",
    "( COALESCE(C.Address1,\"\")=\"\")",
    "( COALESCE(C.Tel1,\"\")=\"\" AND COALESCE(C.Tel2,\"\")=\"\" )",
    "( COALESCE(C.Email1,\"\")=\"\" AND COALESCE(C.Email2,\"\")=\"\" )",
};

QString ListQueriesDate(TDateTime date) {
  return QLatin1Char('\'') + FormatDateTime(QStringLiteral("mm/dd/yyyy"), date) + QLatin1Char('\'');
}

// Dates below 30, zero included, count as not set. The planned count and the date text both test
// here, so they agree on which rows have a date.
bool ListQueriesDateSet(TDateTime date) { return date >= 30; }

// Dropping the time of day makes two times on the same day compare as equal.
int ListQueriesDay(TDateTime date) { return static_cast<int>(std::floor(date)); }

// Needed for differences of dates: cast to int, 0.25 (six hours) would become 0 and the two times
// would look equal; here it gives 1.
int ListQueriesSign(double v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }

// Byte order of the CP932 texts, ASCII letters without regard to case.
int ListQueriesCompareText(const QString& a, const QString& b) {
  const QByteArray x = ToCp932(a).toUpper(), y = ToCp932(b).toUpper();
  // The common length decides first; if it is equal, the shorter text comes first, so "AB" stands
  // before "ABC".
  const int c = std::memcmp(x.constData(), y.constData(), static_cast<size_t>(std::min(x.size(), y.size())));
  if (c != 0) return c < 0 ? -1 : 1;
  return x.size() < y.size() ? -1 : (x.size() > y.size() ? 1 : 0);
}

}  // namespace

QStringList KanaCustomerListSQL(int shopID, const QString& kana) {
  // The kana match as they stand: a "%" or "_" among them is no wildcard.
  QString k = TDbSession::LikeText(kana);
  // Doubled quotes keep a quote in the kana from ending the SQL literal.
  k.replace(u'\'', QStringLiteral("''"));
  return {ListQueriesShop(shopID),
          QStringLiteral(" AND C.KanaFamilyName LIKE '") + k + QStringLiteral("%'") + TDbSession::LikeEscape(),
          QStringLiteral("ORDER BY C.KanaFamilyName,C.KanaFirstName")};
}

QStringList IDCustomerListSQL(int shopID) {
  // "ORDER BY" has no leading blank, here as in the other lists, so the lines must be joined with
  // a line break or a blank; otherwise shop 3 would give "C.ShopID=3ORDER BY".
  return {ListQueriesShop(shopID), QStringLiteral("ORDER BY C.CustomerID")};
}

QStringList IncompleteCustomerListSQL(int shopID, const QList<int>& kinds) {
  QStringList sql{ListQueriesShop(shopID)};
  QList<int> chosen;
  // Going through 0 to 6 instead of through kinds sorts them and drops duplicates and numbers
  // outside the condition table: {5, 0, 9, 5} becomes {0, 5}, which asks for a missing name or
  // missing telephone numbers.
  for (int k = 0; k <= 6; ++k)
    if (kinds.contains(k)) chosen << k;
  if (!chosen.isEmpty()) {
    // The parentheses are needed because AND binds tighter than OR: without them the second and
    // later conditions would also let in customers of other shops.
    sql << QStringLiteral(" AND (");
    for (int i = 0; i < chosen.size(); ++i) {
      sql << QString::fromUtf8(ListQueriesIncomplete[chosen[i]]);
      if (i + 1 < chosen.size()) sql << QStringLiteral(" OR ");
    }
    sql << QStringLiteral(")");
  }
  sql << QStringLiteral("ORDER BY C.CustomerID");
  return sql;
}

QString IncompleteListCaption(const QList<int>& kinds) {
  QString caption;
  for (int k = 0; k <= 6; ++k)
    if (kinds.contains(k)) caption += GetCustomerFieldCaption(k) + u' ';
  return caption.isEmpty() ? QString() : caption + QStringLiteral("が未入力の顧客");
}

QList<int> ParseCompleteCheckParams(const QString& text) {
  // A blank setting gives the default kinds, but a text without one valid number, such as "9,x",
  // gives an empty list. "5, 0,9,5" gives {0, 5}: blanks around a number are trimmed, and a
  // repeated or unknown one is passed over.
  if (text.trimmed().isEmpty()) return {0, 1, 4, 5};
  QList<int> kinds;
  for (const QString& part : text.split(u',')) {
    bool ok = false;
    const int k = part.trimmed().toInt(&ok);
    if (ok && k >= 0 && k <= 6 && !kinds.contains(k)) kinds << k;
  }
  std::sort(kinds.begin(), kinds.end());
  return kinds;
}

// An empty choice gives an empty text, which ParseCompleteCheckParams reads as the default kinds.
QString CompleteCheckParamsText(const QList<int>& kinds) {
  QStringList parts;
  for (int k = 0; k <= 6; ++k)
    if (kinds.contains(k)) parts << QString::number(k);
  return parts.join(u',');
}

QStringList KanaRowTabs() {
  // Splitting at the empty string gives the single characters plus an empty part at each end,
  // which SkipEmptyParts removes.
  return QString::fromUtf8("あかさたなはまやらわ").split(QString(), Qt::SkipEmptyParts);
}

QStringList KanaRowCharacters(const QString& row) {
  static const char* const rows[] = {"あいうえお", "かきくけこ", "さしすせそ", "たちつてと", "なにぬねの",
                                     "はひふへほ", "まみむめも", "やゆよ",     "らりるれろ", "わ"};
  for (const char* r : rows) {
    const QString chars = QString::fromUtf8(r);
    // A row is found by its first character, so "や" gives やゆよ while "ゆ" finds nothing. Every text
    // starts with the empty string, so without the second test an empty row would return the あ
    // row.
    if (chars.startsWith(row) && !row.isEmpty()) return chars.split(QString(), Qt::SkipEmptyParts);
  }
  return {};
}

// ---- lists by staff ----

QStringList CustomerListByStaffSQL(const TCustomerListByStaffQuery& q) {
  const QString range = QStringLiteral("BETWEEN ") + ListQueriesDate(q.StartDate) + QStringLiteral(" AND ") +
                        ListQueriesDate(q.EndDate);
  // The join with V1 gives one row per matching visit, so a customer with two such visits appears
  // twice. The outer join keeps customers who have no last-visit row.
  QStringList sql{
      QStringLiteral("SELECT C.*,L.\"Date\" AS LastVisitDate, V1.\"Date\" AS VisitDate, V1.\"NextDate\""),
      QStringLiteral("FROM \"Customer.db\" C LEFT OUTER JOIN \"~CustomerLastVisit.db\" L ON "
                     "(C.CustomerKey=L.CustomerKey),\"Slip_V.db\" V1"),
      QStringLiteral("WHERE C.CustomerKey=V1.CustomerKey AND V1.CustomerID>0 ")};
  if (q.ShopID > 0) sql << QStringLiteral(" AND V1.ShopID=") + QString::number(q.ShopID);
  if (q.ByNextDate)
    sql << QStringLiteral(" AND V1.\"NextDate\" ") + range;
  else
    sql << QStringLiteral(" AND V1.\"Date\" ") + range;
  sql << QStringLiteral(" AND V1.VisitTypeID=") + QString::number(q.VisitTypeID);
  // Unlike the shop, where 0 means no condition, staff number 0 is a condition of its own; a
  // negative number leaves it out.
  if (q.StaffID >= 0) sql << QStringLiteral(" AND V1.StaffID=") + QString::number(q.StaffID);
  // Modes 1 and 2 test whether a nominated staff member is stored, modes 3 to 5 the customer types
  // 1 to 3. Any other mode adds no condition.
  switch (q.NamedMode) {
    case 1:
      sql << QStringLiteral(" AND V1.NamedStaffID IS NOT NULL");
      break;
    case 2:
      sql << QStringLiteral(" AND V1.NamedStaffID IS NULL");
      break;
    case 3:
      sql << QStringLiteral(" AND V1.CustomerTypeID=1");
      break;
    case 4:
      sql << QStringLiteral(" AND V1.CustomerTypeID=2");
      break;
    case 5:
      sql << QStringLiteral(" AND V1.CustomerTypeID=3");
      break;
    default:
      break;
  }
  return sql;
}

QString CustomerListByStaffResultText(const TCustomerExInfoList& rows, bool byVisitDate) {
  const int n = rows.Count();
  int planned = 0, returned = 0;
  for (const TCustomerExInfo* r : rows) {
    if (ListQueriesDateSet(r->NextDate)) ++planned;
    if (r->GetDateState() == 1) ++returned;
  }
  QString text = QStringLiteral("  顧客数：") + FormatFloat(QStringLiteral(",0"), static_cast<double>(n)) +
                 QStringLiteral("人");
  // The planned-date part appears for lists by visit date, the return part for both kinds. With 4
  // rows, 3 planned and 1 returned, the rates are 75% and 25.0%; without rows the first shows
  // "--%" and the second is left out, which avoids dividing by zero.
  if (byVisitDate) {
    text += QStringLiteral(" 次回来店入力済み：") +
            FormatFloat(QStringLiteral(",0"), static_cast<double>(planned)) + QStringLiteral("人(入力率:");
    text += n > 0 ? FormatFloat(QStringLiteral(",0"), planned * 100.0 / n) + QStringLiteral("%)")
                  : QStringLiteral("--)");
  }
  text += QStringLiteral("　以後来店：") + FormatFloat(QStringLiteral(",0"), static_cast<double>(returned)) +
          QStringLiteral("人");
  if (n > 0)
    text += QStringLiteral("（戻り率：") + FormatFloat(QStringLiteral("0.0%"), returned * 100.0 / n) +
            QStringLiteral("）");
  return text;
}

QString CustomerListByStaffDateText(TDateTime date) {
  if (!ListQueriesDateSet(date)) return QString();
  return FormatDateTime(QStringLiteral("yyyy\"年\"mm\"月\"dd\"日(\"ddd\")\""), date);
}

int CompareCustomerExInfos(const TCustomerExInfo* a, const TCustomerExInfo* b, int column) {
  const TCustomer* ca = a->Customer();
  const TCustomer* cb = b->Customer();
  // Rows without a customer sort before those with one and are equal among themselves; the cases
  // below can then use both customers.
  if (!ca || !cb) return ca ? 1 : (cb ? -1 : 0);
  const auto shopID = [](const TCustomer* c) { return c->Shop ? c->Shop->ID() : 0; };
  switch (column) {
    case 1: {
      // The shop decides first and the customer number within it: numbers 12 and 7 of one shop
      // give 5. A customer without a shop counts as shop 0. Callers should use just the sign of
      // the result.
      const int s = shopID(ca) - shopID(cb);
      return s != 0 ? s : ca->ID() - cb->ID();
    }
    case 2:
      return ca->ID() - cb->ID();
    case 3:
      return ListQueriesCompareText(ca->GetFullName(), cb->GetFullName());
    case 4:
      return int(ca->Sexuality) - int(cb->Sexuality);
    case 5:
      return ListQueriesSign(a->VisitDate - b->VisitDate);
    case 6:
      return ListQueriesDay(a->NextDate) - ListQueriesDay(b->NextDate);
    case 7: {
      const bool sa = a->GetDateState() == 1, sb = b->GetDateState() == 1;
      // Rows in state 1 are ordered by last visit and come after all others, which are equal among
      // themselves.
      if (sa && sb) return ListQueriesSign(a->LastVisitDate - b->LastVisitDate);
      if (sb) return -1;
      if (sa) return 1;
      return 0;
    }
    case 8:
      return ListQueriesCompareText(a->ActionText, b->ActionText);
    default:
      return 0;
  }
}

// ---- bulk deletion ----

QStringList MaintenanceSearchSQL(TDateTime since) {
  // A customer whose slips all lie before the date is selected, as is one without slips; a single
  // slip on the date itself is enough to keep a customer out.
  return {QStringLiteral("SELECT C.* FROM \"Customer.db\" C"),
          QStringLiteral("WHERE C.CustomerID>0 AND C.CustomerKey NOT IN("),
          QStringLiteral("SELECT R.CustomerKey FROM \"Slip_R.db\" R"),
          QStringLiteral("WHERE R.\"Date\" >= ") + ListQueriesDate(since) + QStringLiteral(")")};
}

QStringList MaintenanceKeySQL(const QStringList& searchSQL) {
  QStringList sql = searchSQL;
  for (QString& line : sql) {
    // Replaces the first "C.*" alone and leaves the conditions as they are, so the keys are those
    // of the same customers. A statement without "C.*" comes back unchanged.
    const int at = line.indexOf(QStringLiteral("C.*"));
    if (at >= 0) {
      line.replace(at, 3, QStringLiteral("C.CustomerKey"));
      break;
    }
  }
  return sql;
}
