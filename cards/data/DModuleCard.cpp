/*
 * Moves card data between the database and the card objects: customers, the point history in
 * Cust_PT, stamps in Card_Wq and course cards in Card_Quillon, plus text lines built from past
 * slips. A load by slip leaves the row's number in HistoryNo, and a later save uses it to update
 * that row instead of adding one. The saves work in a transaction, catch exceptions, and report
 * through LastError and the error log; the loads let database exceptions reach the caller. Queries
 * by the card's customer take their shop from CardCustomerShopID, so reads and writes meet on the
 * same key.
 */
#include "cards/data/DModuleCard.h"

#include "cards/data/VesmarCardData.h"
#include "cards/layouts/CardLayouts.h"
#include "core/model/CustomerClasses.h"
#include "core/model/MenuClasses.h"
#include "core/model/ShopClasses.h"
#include "core/model/VesmarSlipClasses.h"
#include "core/settings/VesmarEnvironments.h"
#include "platform/db/DbError.h"
#include "platform/db/DbTable.h"
#include "platform/rtl/Cp932.h"
#include "platform/rtl/Formats.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/TextLiterals.h"

#include <cmath>

TDModuleCard* GetDModuleCard() { return GetDataModuleInstance<TDModuleCard>(); }

// Picks the shop half of the customer key: the customer's own shop, then the current shop, then
// the card's ShopID. The result can differ from card->ShopID when a customer of one shop is served
// in another, so the two must not be swapped in queries.
int TDModuleCard::CardCustomerShopID(const TVesmarCardData* card) {
  if (const TCustomer* c = card->Customer(); c && c->Shop) return c->Shop->ID();
  if (CurrentShop) return CurrentShop->ID();
  return card->ShopID;
}

bool TDModuleCard::LoadCustomer(int shopID, int customerID, TVesmarCardData* card) {
  // The card is cleared before the query, so a false return does not bring back what it held
  // before.
  card->Clear();
  if (Environment) card->CompanyID = Environment->CompanyID;
  std::shared_ptr<TDbSession> session = Session();
  const auto rows = session->SelectRows(
      QStringLiteral(
          "SELECT ShopID, CustomerID, FamilyName, FirstName, KanaFamilyName, KanaFirstName FROM %1 "
          "WHERE ShopID = ? AND CustomerID = ?")
          .arg(session->TableIdent(F("Customer"))),
      {shopID, customerID});
  if (rows.empty()) return false;
  const auto& row = rows.front();
  TCustomer* c = card->Customer();
  c->SetID(row[1].toInt());
  c->FamilyName = row[2].toString();
  c->FirstName = row[3].toString();
  c->KanaFamilyName = row[4].toString();
  c->KanaFirstName = row[5].toString();
  TShop* shop = ShopList ? ShopList->FindByID(row[0].toInt()) : nullptr;
  // A shop number that is not in ShopList falls back to CurrentShop, which may be null. The card's
  // ShopID below still keeps the number asked for.
  c->Shop = shop ? shop : CurrentShop;
  card->ShopID = shopID;
  card->CustomerID = customerID;
  card->CustomerName = c->GetFullName();
  return true;
}

// Reads the running total from the customer's row with the highest number, so the card must
// already hold its customer. A customer without history gets 0 and the result is still true.
bool TDModuleCard::LoadTotalPoint(TVesmarCardData* card) {
  std::shared_ptr<TDbSession> session = Session();
  const QVariant total = session->SelectValue(
      QStringLiteral(
          "SELECT TotalPoint FROM %1 WHERE ShopID = ? AND CustomerID = ? ORDER BY \"No\" DESC LIMIT 1")
          .arg(session->TableIdent(F("Cust_PT"))),
      {CardCustomerShopID(card), card->Customer()->ID()});
  card->CurrentPoint = total.isNull() ? 0 : total.toInt();
  return true;
}

// Finds the newest history row written for a slip. AppendPointHistory stores the card's ShopID in
// StaffID and the slip's number in NippouID, which is why those two columns are searched here.
// Without a slip or a row it returns false, with the card already cleared and given the slip.
bool TDModuleCard::LoadPointsOfSlip(TVesmarSlip* slip, TVesmarCardData* card) {
  card->Clear();
  card->SetSlip(slip);
  if (!slip) return false;
  std::shared_ptr<TDbSession> session = Session();
  const auto rows = session->SelectRows(
      QStringLiteral(
          "SELECT TotalPoint, AddPoint, UsePoint, \"No\" FROM %1 WHERE StaffID = ? AND NippouID = ? "
          "ORDER BY \"No\" DESC LIMIT 1")
          .arg(session->TableIdent(F("Cust_PT"))),
      {slip->Shop ? slip->Shop->ID() : 0, slip->ID()});
  if (rows.empty()) return false;
  const auto& row = rows.front();
  card->SlipID = slip->ID();
  card->UsePoint = row[2].toInt();
  card->AddPoint = row[1].toInt();
  // TotalPoint is the balance after the slip, so the balance before it is worked back: a total of
  // 120 with 30 added and 10 used gives 120 - 30 + 10 = 100.
  card->CurrentPoint = row[0].toInt() - card->AddPoint + card->UsePoint;
  // Keeping the row's number makes a later AppendPointHistory update this row rather than add a
  // second one for the slip.
  card->HistoryNo = row[3].toInt();
  return true;
}

// Gives the highest number plus one, or 1 for a customer without rows. Nothing reserves the
// number, so another PC can take it before the insert; AppendPointHistory retries for that reason.
int TDModuleCard::NextPointNo(int shopID, int customerID) {
  std::shared_ptr<TDbSession> session = Session();
  const QVariant max =
      session->SelectValue(QStringLiteral("SELECT MAX(\"No\") FROM %1 WHERE ShopID = ? AND CustomerID = ?")
                               .arg(session->TableIdent(F("Cust_PT"))),
                           {shopID, customerID});
  return (max.isNull() ? 0 : max.toInt()) + 1;
}

// Updates the history row named by HistoryNo, or inserts a new one when there is no such number or
// the update matches no row. It returns false only after three failed attempts.
bool TDModuleCard::AppendPointHistory(TVesmarCardData* card) {
  LastError.clear();
  const int shopID = CardCustomerShopID(card);
  const int customerID = card->Customer()->ID();
  // The order must match the column order of both statements below: the UPDATE puts its key after
  // these values, the INSERT puts it before them. The floor drops the time of day, so 45000.75 is
  // stored as 45000.
  const QVariantList values = {std::floor(card->VisitDate),
                               card->UsePoint,
                               card->AddPoint,
                               card->TotalPoint,
                               card->SlipID,
                               card->ShopID};
  // A clash on the key (another PC took the number meanwhile) tries the next number.
  for (int attempt = 0; attempt < 3; ++attempt) {
    try {
      std::shared_ptr<TDbSession> session = Session();
      const QString table = session->TableIdent(F("Cust_PT"));
      // Opened inside the try, so each attempt has its own transaction, and an exception leaves
      // the block before Commit is reached.
      TDbTransaction transaction(*session);
      bool edited = false;
      if (card->HistoryNo > 0) {
        QVariantList params = values;
        params << shopID << customerID << card->HistoryNo;
        edited = session->ExecNative(QStringLiteral("UPDATE %1 SET \"Date\" = ?, UsePoint = ?, AddPoint = ?, "
                                                    "TotalPoint = ?, NippouID = ?, StaffID = ? "
                                                    "WHERE ShopID = ? AND CustomerID = ? AND \"No\" = ?")
                                         .arg(table),
                                     params) > 0;
      }
      int no = card->HistoryNo;
      // Also reached when HistoryNo was set but its row no longer exists; the points then go into
      // a new row with a fresh number.
      if (!edited) {
        no = NextPointNo(shopID, customerID);
        QVariantList params = {shopID, customerID, no};
        params << values;
        session->ExecNative(
            QStringLiteral("INSERT INTO %1 (ShopID, CustomerID, \"No\", \"Date\", UsePoint, AddPoint, "
                           "TotalPoint, NippouID, StaffID) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)")
                .arg(table),
            params);
      }
      transaction.Commit();
      // The card is changed only after the commit, so a failed attempt leaves HistoryNo as it was
      // and the next attempt starts from the same state.
      card->HistoryNo = no;
      card->Saved = true;
      return true;
    } catch (const EDatabaseError& e) {
      LastError = e.Message() + u' ' + e.Detail();
    } catch (const std::exception& e) {
      LastError = QString::fromUtf8(e.what());
    }
  }
  AddErrorLogLine(F(" [AppendPointHistory] ") + LastError);
  return false;
}

// An empty folder name means the module's own session; another name opens the data of that folder.
std::shared_ptr<TDbSession> TDModuleCard::SessionOf(const QString& infoFolder) const {
  return infoFolder.isEmpty() ? Session() : TDbSession::ForFolder(infoFolder);
}

QString TDModuleCard::GetCustomerName(int shopID, int customerID, const QString& infoFolder) {
  std::shared_ptr<TDbSession> session = SessionOf(infoFolder);
  const auto rows = session->SelectRows(
      QStringLiteral("SELECT FamilyName, FirstName FROM %1 WHERE ShopID = ? AND CustomerID = ?")
          .arg(session->TableIdent(F("Customer"))),
      {shopID, customerID});
  // No match gives an empty string, while a found customer has at least the joining space, even
  // with both names empty.
  if (rows.empty()) return QString();
  return rows.front()[0].toString() + u' ' + rows.front()[1].toString();
}

// Builds two lines for each visit type in list order: a heading, then the staff member of the
// customer's latest visit of that type with its date. The result is false without a visit type
// list or when that list is empty.
bool TDModuleCard::BuildLastStaffLines(TVesmarCardData* card) {
  TStringList* lines = card->ExtraLines();
  lines->Clear();
  if (!VisitTypeList) return false;
  std::shared_ptr<TDbSession> session = Session();
  const QString visits = session->TableIdent(F("Slip_V"));
  const int shopID = CardCustomerShopID(card);
  const int customerID = card->Customer()->ID();
  // One grouped query fetches the latest date of each visit type, so types the customer never used
  // need no query of their own.
  const auto latest = session->SelectRows(
      QStringLiteral("SELECT VisitTypeID, MAX(\"Date\") FROM %1 WHERE CustomerShopID = ? AND CustomerID = ? "
                     "GROUP BY VisitTypeID")
          .arg(visits),
      {shopID, customerID});
  for (int i = 0; i < VisitTypeList->Count(); ++i) {
    const TVisitType* vt = VisitTypeList->GetItem(i);
    lines->Add(vt->GetCaption() + QStringLiteral("担当者"));
    QVariant date;
    for (const auto& row : latest)
      if (row[0].toInt() == vt->ID()) date = row[1];
    // A type without a visit still gets a second line holding one full-width space, which keeps
    // the output at two lines per type.
    if (date.isNull()) {
      lines->Add(QStringLiteral("　"));
      continue;
    }
    // Several slips can share the latest date; the highest SlipID among them decides the staff
    // member.
    const QVariant staffID = session->SelectValue(
        QStringLiteral(
            "SELECT StaffID FROM %1 WHERE CustomerShopID = ? AND CustomerID = ? AND VisitTypeID = ? "
            "AND \"Date\" = ? ORDER BY SlipID DESC LIMIT 1")
            .arg(visits),
        {shopID, customerID, vt->ID(), date});
    const TStaff* staff =
        AllStaffList && !staffID.isNull() ? AllStaffList->FindByID(staffID.toInt()) : nullptr;
    // A staff number missing from AllStaffList leaves the name empty, but the date is still shown.
    lines->Add(QStringLiteral("　") + (staff ? staff->GetFullName() : QString()) + u'（' +
               FormatDateTime(QStringLiteral("yy/mm/dd"), date.toDouble()) + u'）');
  }
  return lines->Count() > 0;
}

// Returns the slip's stamp data as Name=value lines, or an empty string when the slip is not
// found.
QString TDModuleCard::BuildSlipStampText(int shopID, int slipID, const QString& infoFolder) {
  std::shared_ptr<TDbSession> session = SessionOf(infoFolder);
  const auto rows = session->SelectRows(
      QStringLiteral(
          "SELECT CustomerID, \"Date\", LargeTechCategory_01, LargeTechCategory_02, LargeTechCategory_03 "
          "FROM %1 WHERE ShopID = ? AND SlipID = ?")
          .arg(session->TableIdent(F("Slip_R"))),
      {shopID, slipID});
  if (rows.empty()) return QString();
  const auto& row = rows.front();
  TStringList lines;
  lines.Add(QStringLiteral("CustomerID=") + QString::number(row[0].toInt()));
  lines.Add(QStringLiteral("Date=") + FormatDateTime(QStringLiteral("yyyy/mm/dd"), row[1].toDouble()));
  lines.Add(QStringLiteral("Cut=") + QString::number(row[2].toInt()));
  lines.Add(QStringLiteral("Color=") + QString::number(row[3].toInt()));
  const int perms = row[4].toInt();
  // The detail rows are counted only when the perm count is positive. With a count of 2 and a row
  // of category 4 the last line is Straight=1, without such a row it is Perm=2, and a count of 0
  // gives Perm=0 without a query.
  const bool straight =
      perms > 0 &&
      session->SelectValue(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE ShopID = ? AND SlipID = ? AND "
                                          "LargeCategoryID = 4")
                               .arg(session->TableIdent(F("Slip_T"))),
                           {shopID, slipID})
              .toInt() > 0;
  lines.Add(straight ? QStringLiteral("Straight=1") : QStringLiteral("Perm=") + QString::number(perms));
  return lines.Text();
}

// ---- card tables -------------------------------------------------------------------------------

namespace {

// Describes a table to create: the key fields in one string separated by semicolons, and pairs of
// field name and Paradox type code.
struct DModuleCardTableDef {
  const char* Name;
  const char* Primary;
  std::vector<std::pair<const char*, const char*>> Fields;
};

// Date is part of the key, so a customer has at most one stamp row per day in a shop. SaveStamp
// relies on this when it updates the day's row first.
const DModuleCardTableDef& DModuleCardStampTable() {
  static const DModuleCardTableDef def{
      "Card_Wq",
      "ShopID;CustomerID;Date",
      {{"ShopID", "S"}, {"CustomerID", "I"}, {"Date", "D"}, {"Status", "S"}, {"CustomerName", "A60"},
       {"Off", "I"}, {"Cut", "L"}, {"Color", "L"}, {"Perm", "L"}, {"Straight", "L"}, {"SlipID", "I"},
       {"Point", "S"}}};
  return def;
}

// The key ends in a running number per customer instead of the date, so one day can hold several
// course cards. SaveCourseCard assigns that number.
const DModuleCardTableDef& DModuleCardCourseTable() {
  static const DModuleCardTableDef def{
      "Card_Quillon",
      "ShopID;CustomerID;No",
      {{"ShopID", "S"},        {"CustomerID", "I"},       {"No", "I"},           {"Date", "D"},
       {"SlipID", "I"},        {"Status", "S"},           {"CardType", "S"},     {"ColorCustomerType", "S"},
       {"ColorTotalCount", "S"}, {"ColorUsedCount", "S"}, {"IsColor", "L"},      {"InitDate", "D"},
       {"PairCustomerID", "I"}, {"IsPair", "L"},          {"PointRate", "S"},    {"IsReserve", "L"},
       {"ReservePoint", "I"},   {"Sales", "$"},           {"PerSales", "$"},     {"SalesPoint", "I"},
       {"TotalAddPoint", "I"},  {"CurrentPoint", "I"},    {"UsePoint", "I"},     {"TotalPoint", "I"},
       {"Memo", "A100"}}};
  return def;
}

void DModuleCardCreateTable(const QString& folder, const DModuleCardTableDef& def) {
  TTable table;
  table.SetDatabaseName(folder);
  table.SetTableName(QString::fromLatin1(def.Name));
  // An existing table is left as it is, without comparing fields, so a field added to a definition
  // does not reach tables already created.
  if (table.Exists()) return;
  for (const auto& [name, type] : def.Fields) table.FieldDefs().AddParadox(QString::fromLatin1(name), QString::fromLatin1(type));
  table.IndexDefs().Add(QString(), QString::fromLatin1(def.Primary), ixPrimary | ixUnique);
  table.CreateTable();
}

}  // namespace

// Called by the methods that use these two tables before they build their queries, so a new data
// folder works on first use. In the saves it runs before the transaction starts.
void TDModuleCard::EnsureCardTables() {
  DModuleCardCreateTable(DataFolder, DModuleCardStampTable());
  DModuleCardCreateTable(DataFolder, DModuleCardCourseTable());
}

// Writes one stamp per customer and day, and returns 0 on success or -1 after an error. Unlike the
// other saves it makes a single attempt.
int TDModuleCard::SaveStamp(const TCardDataForFenwin2* stamp, bool closeFirst) {
  LastError.clear();
  try {
    EnsureCardTables();
    std::shared_ptr<TDbSession> session = Session();
    const QString table = session->TableIdent(F("Card_Wq"));
    // The day is part of the key and must be a whole number: a time left in it would miss the
    // day's existing row and add another.
    const double day = std::floor(stamp->Date);
    TDbTransaction transaction(*session);
    // Closes all of the customer's earlier stamps. It must come before the new stamp is written,
    // or that one would be closed too; being in the same transaction, a failure later on does not
    // leave the old stamps closed alone.
    if (closeFirst)
      session->ExecNative(QStringLiteral("UPDATE %1 SET Status = 1 WHERE ShopID = ? AND CustomerID = ?").arg(table),
                          {stamp->ShopID, stamp->CustomerID});
    // Status 0 marks a valid stamp and 1 a closed one; LoadStamps reads only 0. The order is
    // shared by the UPDATE and the INSERT below.
    const QVariantList values = {stamp->Valid ? 0 : 1, stamp->CustomerName, stamp->Off, stamp->Cut, stamp->Color,
                                 stamp->Perm, stamp->Straight, stamp->Point};
    QVariantList params = values;
    params << stamp->ShopID << stamp->CustomerID << day;
    const int edited = session->ExecNative(
        QStringLiteral("UPDATE %1 SET Status = ?, CustomerName = ?, \"Off\" = ?, Cut = ?, Color = ?, Perm = ?, "
                       "Straight = ?, Point = ? WHERE ShopID = ? AND CustomerID = ? AND \"Date\" = ?")
            .arg(table),
        params);
    // No row for this day yet, so one is added with the key in front of the same values.
    if (edited == 0) {
      QVariantList insert = {stamp->ShopID, stamp->CustomerID, day};
      insert << values;
      session->ExecNative(QStringLiteral("INSERT INTO %1 (ShopID, CustomerID, \"Date\", Status, CustomerName, \"Off\", "
                                         "Cut, Color, Perm, Straight, Point) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
                              .arg(table),
                          insert);
    }
    transaction.Commit();
    return 0;
  } catch (const EDatabaseError& e) {
    LastError = e.Message() + u' ' + e.Detail();
  } catch (const std::exception& e) {
    LastError = QString::fromUtf8(e.what());
  }
  AddErrorLogLine(F(" [SaveStamp] ") + LastError);
  return -1;
}

// Fills the list with the customer's open stamps, oldest first. Stamps closed by SaveStamp are
// filtered out, which is why Valid can be set to true without reading Status.
void TDModuleCard::LoadStamps(int shopID, int customerID, TCardDataForFenwin2List* list) {
  list->Clear();
  EnsureCardTables();
  std::shared_ptr<TDbSession> session = Session();
  const auto rows = session->SelectRows(
      QStringLiteral("SELECT CustomerName, \"Date\", \"Off\", Cut, Color, Perm, Straight, Point FROM %1 "
                     "WHERE ShopID = ? AND CustomerID = ? AND Status = 0 ORDER BY \"Date\"")
          .arg(session->TableIdent(F("Card_Wq"))),
      {shopID, customerID});
  for (const auto& row : rows) {
    auto stamp = std::make_unique<TCardDataForFenwin2>();
    stamp->Valid = true;
    stamp->ShopID = shopID;
    stamp->CustomerID = customerID;
    stamp->CustomerName = row[0].toString();
    stamp->Date = row[1].toDouble();
    stamp->Off = row[2].toInt();
    stamp->Cut = row[3].toBool();
    stamp->Color = row[4].toBool();
    stamp->Perm = row[5].toBool();
    stamp->Straight = row[6].toBool();
    stamp->Point = row[7].toInt();
    list->Add(std::move(stamp));
  }
}

bool TDModuleCard::LoadCustomerRecord(int shopID, int customerID, TCustomer* customer) {
  // ShopCustomer serves as the starting point, so fields the query does not fill keep its values.
  // They also remain when no row is found and the result is false.
  if (ShopCustomer) customer->Assign(ShopCustomer);
  std::shared_ptr<TDbSession> session = Session();
  const auto rows = session->SelectRows(
      QStringLiteral("SELECT ShopID, CustomerID, FamilyName, FirstName, KanaFamilyName, KanaFirstName, Sexuality "
                     "FROM %1 WHERE ShopID = ? AND CustomerID = ?")
          .arg(session->TableIdent(F("Customer"))),
      {shopID, customerID});
  if (rows.empty()) return false;
  const auto& row = rows.front();
  customer->SetID(row[1].toInt());
  customer->FamilyName = row[2].toString();
  customer->FirstName = row[3].toString();
  customer->KanaFamilyName = row[4].toString();
  customer->KanaFirstName = row[5].toString();
  customer->Sexuality = static_cast<uint8_t>(row[6].toInt());
  TShop* shop = ShopList ? ShopList->FindByID(row[0].toInt()) : nullptr;
  customer->Shop = shop ? shop : CurrentShop;
  return true;
}

// Saves a course card the way AppendPointHistory saves points: update by HistoryNo, otherwise
// insert under the next number, with up to three attempts in case another PC takes that number.
bool TDModuleCard::SaveCourseCard(TCardDataForQuillon* card) {
  LastError.clear();
  const int shopID = CardCustomerShopID(card);
  const int customerID = card->Customer()->ID();
  const TCustomer* pair = card->PairCustomer();
  // A pair customer counts only with a positive ID and when it is not the ShopCustomer, whose
  // values LoadCustomerRecord puts into a customer before its query. Otherwise PairCustomerID is
  // stored as null.
  const bool hasPair = pair && pair->ID() > 0 && !(ShopCustomer && pair->IsSameCustomer(ShopCustomer));
  // These 21 values must stay in the order of the column list below. SalesPoint takes AddPoint
  // alone and TotalAddPoint adds the reserve: 30 points with a reserve of 10 are stored as 30 and
  // 40. Status is written as 0.
  const QVariantList values = {std::floor(card->VisitDate),
                               card->SlipID,
                               0,
                               card->CardType,
                               card->ColorCustomerType,
                               card->ColorTotalCount,
                               card->ColorUsedCount,
                               card->IsColor,
                               std::floor(card->InitDate),
                               hasPair ? QVariant(pair->ID()) : QVariant(),
                               card->IsPair,
                               card->GetPointRate(),
                               card->IsReserve,
                               card->ReservePoint,
                               card->Sales.ToDouble(),
                               card->PerSales.ToDouble(),
                               card->AddPoint,
                               card->AddPoint + card->ReservePoint,
                               card->CurrentPoint,
                               card->UsePoint,
                               card->TotalPoint};
  // Shared by the UPDATE and the INSERT. The separator must be exactly a comma and one space,
  // because the SET clause is made by replacing it.
  static const char* const columns =
      "\"Date\", SlipID, Status, CardType, ColorCustomerType, ColorTotalCount, ColorUsedCount, IsColor, InitDate, "
      "PairCustomerID, IsPair, PointRate, IsReserve, ReservePoint, Sales, PerSales, SalesPoint, TotalAddPoint, "
      "CurrentPoint, UsePoint, TotalPoint";
  for (int attempt = 0; attempt < 3; ++attempt) {
    try {
      EnsureCardTables();
      std::shared_ptr<TDbSession> session = Session();
      const QString table = session->TableIdent(F("Card_Quillon"));
      TDbTransaction transaction(*session);
      bool edited = false;
      if (card->HistoryNo > 0) {
        // Turns "SlipID, Status" into "SlipID = ?, Status"; the last column has no separator after
        // it, so its mark is appended separately.
        QString sets = QString::fromLatin1(columns).replace(QStringLiteral(", "), QStringLiteral(" = ?, ")) +
                       QStringLiteral(" = ?");
        QVariantList params = values;
        params << shopID << customerID << card->HistoryNo;
        edited = session->ExecNative(QStringLiteral("UPDATE %1 SET %2 WHERE ShopID = ? AND CustomerID = ? AND \"No\" = ?")
                                         .arg(table, sets),
                                     params) > 0;
      }
      int no = card->HistoryNo;
      // Covers a new card as well as one whose numbered row has disappeared. The number is the
      // customer's highest plus one, starting at 1.
      if (!edited) {
        const QVariant max = session->SelectValue(
            QStringLiteral("SELECT MAX(\"No\") FROM %1 WHERE ShopID = ? AND CustomerID = ?").arg(table), {shopID, customerID});
        no = (max.isNull() ? 0 : max.toInt()) + 1;
        QVariantList params = {shopID, customerID, no};
        params << values;
        QStringList marks;
        // The marks are counted from the parameters, 3 key values and 21 columns giving 24, so
        // they follow when a column and its value are added together.
        for (int i = 0; i < params.size(); ++i) marks << QStringLiteral("?");
        session->ExecNative(QStringLiteral("INSERT INTO %1 (ShopID, CustomerID, \"No\", %2) VALUES (%3)")
                                .arg(table, QString::fromLatin1(columns), marks.join(u',')),
                            params);
      }
      transaction.Commit();
      // Set only after the commit, so that a retry still sees the original HistoryNo.
      card->HistoryNo = no;
      card->Saved = true;
      return true;
    } catch (const EDatabaseError& e) {
      LastError = e.Message() + u' ' + e.Detail();
    } catch (const std::exception& e) {
      LastError = QString::fromUtf8(e.what());
    }
  }
  AddErrorLogLine(F(" [SaveCourseCard] ") + LastError);
  return false;
}

namespace {
// TakeCourseRow reads these columns by position, from CardType at 1 to "No" at 16, so a new column
// belongs at the end or the indexes there must change. The trailing space lets the callers append
// their WHERE clause.
const char* const DModuleCardCourseSelect =
    "SELECT SlipID, CardType, ColorCustomerType, ColorTotalCount, ColorUsedCount, IsColor, InitDate, PairCustomerID, "
    "IsPair, IsReserve, ReservePoint, PerSales, SalesPoint, CurrentPoint, UsePoint, TotalPoint, \"No\" FROM %1 ";
}  // namespace

// Copies a row into the card in one of two ways. With last false the whole row is restored for
// showing or editing again; with last true only what carries over from the customer's previous
// card is taken, as the start of a new one.
void TDModuleCard::TakeCourseRow(const std::vector<QVariant>& row, TCardDataForQuillon* card, bool last) {
  card->SetCardType(static_cast<uint8_t>(row[1].toInt()));
  card->SetColorCustomerType(static_cast<uint8_t>(row[2].toInt()));
  card->ColorTotalCount = row[3].toInt();
  card->ColorUsedCount = row[4].toInt();
  // The color mark belongs to a single visit, so a new card starts without it while the color
  // counts carry over.
  card->SetIsColor(last ? false : row[5].toBool());
  card->InitDate = row[6].toDouble();
  const int pairID = row[7].isNull() ? 0 : row[7].toInt();
  const int pairShop = last ? card->ShopID : CardCustomerShopID(card);
  // A new card takes over the pair customer only for card type 0; a reloaded card takes it for any
  // type.
  if (pairID > 0 && (!last || card->CardType == 0)) LoadCustomerRecord(pairShop, pairID, card->PairCustomer());
  if (last) {
    // The closing balance of the previous card opens the new one: a TotalPoint of 150 becomes a
    // CurrentPoint of 150. HistoryNo is not taken over, so the old row's number does not reach the
    // new card.
    card->CurrentPoint = row[15].toInt();
    return;
  }
  card->IsPair = row[8].toBool();
  card->SetReserve(row[9].toBool());
  card->ReservePoint = row[10].toInt();
  card->PerSales = Currency(row[11].toDouble());
  // Runs once the reserve and PerSales are in place. The stored points are assigned after it, so
  // the card ends with the numbers from the row.
  card->UpdateRate();
  card->AddPoint = row[12].toInt();
  card->CurrentPoint = row[13].toInt();
  card->UsePoint = row[14].toInt();
  card->TotalPoint = row[15].toInt();
  // Ties the card to its row, so that SaveCourseCard updates it.
  card->HistoryNo = row[16].toInt();
}

// Restores the newest course card saved for a slip. The card is cleared and given the slip first,
// so a false return leaves it ready as a new card for that slip.
bool TDModuleCard::LoadCourseCardOfSlip(TVesmarSlip* slip, TCardDataForQuillon* card) {
  card->Clear();
  card->SetSlip(slip);
  if (!slip) return false;
  EnsureCardTables();
  std::shared_ptr<TDbSession> session = Session();
  const auto rows = session->SelectRows(
      QString::fromLatin1(DModuleCardCourseSelect).arg(session->TableIdent(F("Card_Quillon"))) +
          QStringLiteral("WHERE ShopID = ? AND SlipID = ? ORDER BY \"No\" DESC LIMIT 1"),
      {slip->Shop ? slip->Shop->ID() : 0, slip->ID()});
  if (rows.empty()) return false;
  card->SlipID = slip->ID();
  TakeCourseRow(rows.front(), card, false);
  return true;
}

// Carries the customer's latest course card over into a new one. The card is not cleared, because
// its customer and shop form the search key and must be set beforehand; without an earlier card it
// stays unchanged and the result is false.
bool TDModuleCard::LoadLastCourseCard(TCardDataForQuillon* card) {
  EnsureCardTables();
  std::shared_ptr<TDbSession> session = Session();
  const auto rows = session->SelectRows(
      QString::fromLatin1(DModuleCardCourseSelect).arg(session->TableIdent(F("Card_Quillon"))) +
          QStringLiteral("WHERE ShopID = ? AND CustomerID = ? ORDER BY \"No\" DESC LIMIT 1"),
      {CardCustomerShopID(card), card->Customer()->ID()});
  if (rows.empty()) return false;
  TakeCourseRow(rows.front(), card, true);
  return true;
}

void TDModuleCard::BuildVisitHistory(TVesmarCardData* card, TStringList* lines, int n) {
  lines->Clear();
  if (n <= 0) return;
  // Category IDs in the order of the selected columns, which start at index 2 of the row: entry 0
  // belongs to LargeTechCategory_03, entry 1 to _02, and so on. Both orders must change together.
  static const int order[] = {3, 2, 1, 4, 5};
  std::shared_ptr<TDbSession> session = Session();
  // Takes the newest n slips that are not claims and have at least one technique; a null IsClaim
  // or TechCount counts as 0. SlipID orders slips of the same day.
  const auto rows = session->SelectRows(
      QStringLiteral("SELECT \"Date\", TechSalesWithoutTax, LargeTechCategory_03, LargeTechCategory_02, "
                     "LargeTechCategory_01, LargeTechCategory_04, LargeTechCategory_05 FROM %1 "
                     "WHERE CustomerShopID = ? AND CustomerID = ? AND COALESCE(IsClaim, 0) = 0 AND COALESCE(TechCount, 0) > 0 "
                     "ORDER BY \"Date\" DESC, SlipID DESC LIMIT ?")
          .arg(session->TableIdent(F("Slip_R"))),
      {CardCustomerShopID(card), card->Customer()->ID(), n});
  for (const auto& row : rows) {
    QString name;
    // The first category with a positive count names the visit. If category 3 has none but 2 and 1
    // both do, the caption of 2 is used; with none at all the name stays empty.
    for (int i = 0; i < 5; ++i) {
      if (row[2 + i].toInt() <= 0) continue;
      const TVesmarLargeCategory* category = TechLargeCategoryList ? TechLargeCategoryList->FindByID(order[i]) : nullptr;
      name = category ? category->GetCaption() : QString();
      // Captions are measured in CP932 bytes to fit the six-wide column, so one of 7 bytes or more
      // is cut to 6.
      if (Cp932Length(name) >= 7) name = Cp932LeftBytes(name, 6);
      break;
    }
    // The amount is right-aligned with a thousands separator: 8500 becomes " 8,500" and 12000
    // fills the six places as "12,000". A longer amount is not cut and widens the line.
    lines->Add(FormatDateTime(QStringLiteral("mm/dd"), row[0].toDouble()) + u' ' +
               Format(QStringLiteral("%-6s"), {name}) +
               Format(QStringLiteral("%6s"), {FormatFloat(QStringLiteral(",0"), row[1].toDouble())}));
  }
}
