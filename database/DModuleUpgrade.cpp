/*
 * Brings the database of one data folder to the shape of the table catalogue and repairs its
 * contents. RunAllUpgradeSteps takes the numbered steps in ascending order; for each,
 * RunUpgradeStep adds the missing fields and RunFills derives their values from data already
 * there, within one transaction. FAdded and FChangedTables carry what the current step did from
 * the adding code to the fills and to ReportsChange. RunStartChecks is the second path: checks
 * that mostly look before they write, so that a settled folder is left alone.
 * ConvertIntroducedRelations and WidenCampaignListKey belong to neither path and are called on
 * their own.
 */
#include "database/DModuleUpgrade.h"

#include "database/DatabaseStatistics.h"
#include "platform/rtl/TextLiterals.h"

#include "database/TableCatalogue.h"
#include "platform/db/DbError.h"
#include "platform/db/DbField.h"
#include "platform/db/DbSession.h"
#include "platform/db/DbTable.h"

#include <QMap>

#include <algorithm>
#include <cmath>
#include <set>

namespace {

QString Q(const QString& name) { return TDbSession::QuoteIdent(name); }

// SQL text of the customer key of two integer columns: "1-123".
QString KeySql(const QString& shop, const QString& customer) {
  // In SQLite joining text with NULL gives NULL, so a row that lacks its shop or customer number
  // gets no key rather than half of one. Fills that set CustomerShopID therefore do so before they
  // build the key.
  return QStringLiteral("(CAST(%1 AS TEXT) || '-' || CAST(%2 AS TEXT))").arg(Q(shop), Q(customer));
}

// Minutes since midnight of a time value (whole days count 24 hours each).
long long Minutes(double value) { return static_cast<long long>(std::floor(value * 1440.0 + 1e-6)); }

// NULL becomes 0, which FillIntroducedStaff then recognises as a missing date because it lies
// below 100.
double ToDouble(const QVariant& v) { return v.isNull() ? 0.0 : v.toDouble(); }

}  // namespace

// Both tables hold the master menu as it was when CopyNewMenus last copied it; a master key that
// is absent from them counts as a new menu.
const char* const TDModuleUpgrade::TechSnapshotName = "Menu_T_Snapshot";
const char* const TDModuleUpgrade::ItemSnapshotName = "Menu_I_Snapshot";

// The folder is kept beside the session because TTable objects take it as their database name. The
// settings are moved in, so the run-once marks set by the checks change this object's FSettings
// and have to be read back from there.
TDModuleUpgrade::TDModuleUpgrade(const QString& dataFolder, TLogSink log, TSettings settings)
    : FSession(TDbSession::ForFolder(dataFolder)),
      FFolder(dataFolder),
      FLog(std::move(log)),
      FSettings(std::move(settings)) {}

void TDModuleUpgrade::Log(const QString& text) const {
  if (FLog) FLog(text);
}

void TDModuleUpgrade::ShowWait() const {
  if (OnShowWait) OnShowWait();
}

// Must give the same text as KeySql does in the database, or keys made here would not match the
// stored CustomerKey: 1 and 123 give "1-123".
QString TDModuleUpgrade::CustomerKey(int shopID, int customerID) {
  return QString::number(shopID) + u'-' + QString::number(customerID);
}

// Codes outside 1 to 5, and the 0 that a NULL turns into, give 0. Old and new codes overlap, so a
// stored value may pass through once: old 4 becomes 1, and a second pass would make that 9.
int TDModuleUpgrade::MapOldRelationCode(int code) {
  switch (code) {
    case 1:
      return 9;
    case 2:
      return 2;
    case 3:
      return 4;
    case 4:
      return 1;
    case 5:
      return 8;
    default:
      return 0;
  }
}

// Case is ignored as SQLite ignores it in column names; otherwise a field stored in another
// spelling would look missing and be added a second time.
bool TDModuleUpgrade::HasField(const QString& table, const QString& field) {
  for (const auto& c : FSession->Columns(table))
    if (c.Name.compare(field, Qt::CaseInsensitive) == 0) return true;
  return false;
}

// The key has to be built exactly as RunUpgradeStep builds it when it inserts into FAdded. The
// answer concerns the step run last, since the set is emptied when a step begins.
bool TDModuleUpgrade::WasAdded(const QString& table, const QString& field) const {
  return FAdded.contains((TTableCatalogue::BaseName(table) + u'.' + field).toUpper());
}

QString TDModuleUpgrade::T(const QString& table) { return FSession->TableIdent(table); }

// Returns the count from the session, which CheckCustomerVisitDates reports as the number of
// customers changed.
int TDModuleUpgrade::Exec(const QString& sql, const QVariantList& params) {
  return FSession->ExecNative(sql, params);
}

// Whether a row of the table meets the condition: an update that would change nothing is
// not run (it is still a write, and waits for the damage check).
bool TDModuleUpgrade::AnyRow(const QString& table, const QString& condition) {
  // Both arguments go into the SQL as they are, so the table must already be quoted, as T()
  // returns it. EXISTS stops at the first matching row, which keeps the test cheap on large
  // tables.
  return FSession->SelectValue(QStringLiteral("SELECT EXISTS (SELECT 1 FROM %1 WHERE %2)").arg(table, condition))
             .toInt() != 0;
}

// ---------------------------------------------------------------- field additions

std::vector<int> TDModuleUpgrade::UpgradeSteps() {
  // The set removes repeats and sorts, so steps come out in ascending order. Catalogue fields with
  // step 0 or less belong to no upgrade step and are left out.
  std::set<int> steps;
  for (const auto& f : TTableCatalogue::AllFields())
    if (f.Step > 0) steps.insert(f.Step);
  return {steps.begin(), steps.end()};
}

bool TDModuleUpgrade::RunAllUpgradeSteps() {
  bool changed = false;
  // The call stands to the left of || on purpose: the other way round, the first step that reports
  // a change would keep all later steps from running. A step that throws ends the loop, while the
  // steps before it have already been committed.
  for (int step : UpgradeSteps()) changed = RunUpgradeStep(step) || changed;
  return changed;
}

namespace {

// Within one step a table may gain its fields by more than one ALTER statement; each of
// these fields begins a further statement of its table (the settled table's name stands
// for its in-shop copies too).
struct TStatementStart {
  const char* Table;
  int Step;
  // The first field of the further statement; the fields after it in the catalogue stay with it
  // until the next start.
  const char* Field;
};
// Customer.db has two entries for step 1, so its fields of that step can fall into three
// statements: those before AddressBarcode, those from there on, and those from DisabledEmailDM on.
// The split follows catalogue order, so moving a field there can move it to another statement.
const TStatementStart StatementStarts[] = {
    {"Customer.db", 1, "AddressBarcode"},   {"Customer.db", 1, "DisabledEmailDM"},
    {"Slip.db", 4, "CustomerTypeID"},       {"Slip_R.db", 4, "CustomerTypeID"},
    {"Reserved.db", 7, "StaffID"},          {"D_Staff.db", 10, "WorkMinutes"},
    {"Act_DM.db", 33, "Purpose"},           {"Target.db", 42, "TaxType"},
    {"Customer.db", 44, "ABCGenerationID"}, {"Stock.db", 53, "RefShopID"},
};

// Table and field are compared with case, so an entry in StatementStarts must be spelled as the
// catalogue spells it or the split does not happen.
bool StartsStatement(const TCatalogueField& field) {
  for (const auto& s : StatementStarts)
    if (s.Step == field.Step && qstrcmp(s.Table, field.Table) == 0 && qstrcmp(s.Field, field.Name) == 0)
      return true;
  return false;
}

// Steps 1 and 9, and the first statement of step 10, check and rebuild their table with
// lines of their own ("○…を再構築しています" before each statement, a marked last line).
bool RebuildStyle(int step, int statement) {
  // The statement number counts from 0. In step 10 the first statement of a table is logged in the
  // rebuild style and a second one, such as that beginning with WorkMinutes in D_Staff.db, in the
  // ordinary style.
  return step == 1 || step == 9 || (step == 10 && statement == 0);
}

// The code tables that gain SortIndex in step 61, in the order they are checked.
const char* const SortIndexTables[] = {
    "Area.db",          "Cate_I.db",   "Cate_T.db",    "Cate_LI.db",  "Cate_LT.db",  "Job.db",
    "Location.db",      "Maker.DB",    "HeadPlace.db", "Relation.db", "Supplier.db", "Weather.db",
    "Reason.db",        "TD_Cate.db",  "TD_Memo.db",   "TD_Rod.db",   "TD_Style.db", "TD_Wait.db",
    "Customer_Rank.db", "CostKind.db", "D_Items.db",   "Menu_Set.db", "Discount.db"};

}  // namespace

std::vector<const TCatalogueTable*> TDModuleUpgrade::StepTables(int step) {
  std::vector<const TCatalogueTable*> tables;
  // Adds a table and directly after it the catalogue entries whose SameAs points to it, so a table
  // and its copies are checked together.
  auto add = [&](const TCatalogueTable* t) {
    // A name the catalogue does not know gives null and is passed over. A table already in the
    // list is not added again, which matters because a table with several fields in the step
    // arrives here once per field.
    if (!t || std::find(tables.begin(), tables.end(), t) != tables.end()) return;
    tables.push_back(t);
    for (const auto& copy : TTableCatalogue::Tables())
      if (copy.SameAs && TTableCatalogue::FindTable(U(copy.SameAs)) == t) tables.push_back(&copy);
  };
  // The listed tables come first and fix the order for step 61; the loop over the fields then adds
  // whatever else the catalogue assigns to that step.
  if (step == 61)
    for (const char* name : SortIndexTables) add(TTableCatalogue::FindTable(U(name)));
  for (const auto& f : TTableCatalogue::AllFields())
    if (f.Step == step) add(TTableCatalogue::FindTable(U(f.Table)));
  return tables;
}

bool TDModuleUpgrade::RunUpgradeStep(int step) {
  // The tables of the step in catalogue order, each followed by its in-shop copies.
  const std::vector<const TCatalogueTable*> tables = StepTables(step);
  // Both sets describe a single step. A leftover from the step before would make RunFills
  // overwrite data in fields that have long been in use.
  FAdded.clear();
  FChangedTables.clear();
  bool added = false;
  // Names the table being worked on for the failure message. It is empty while the fills run, and
  // the message then lists all tables of the step.
  QString current;
  try {
    TDbTransaction tx(*FSession);
    for (const TCatalogueTable* table : tables) {
      const QString name = U(table->Name);
      current = name;
      if (!FSession->TableExists(name)) continue;  // made later in its current shape
      // The step's fields of the table, one list per ALTER statement.
      std::vector<std::vector<const TCatalogueField*>> statements;
      for (const TCatalogueField* f : TTableCatalogue::Fields(*table)) {
        if (f->Step != step) continue;
        // A new list is begun for the first field and at each field named in StatementStarts. A
        // first field that is itself a start opens one list, not two.
        if (statements.empty() || StartsStatement(*f)) statements.emplace_back();
        statements.back().push_back(f);
      }
      if (statements.empty()) statements.emplace_back();  // checked, nothing of this step to add
      bool rebuilt = false;
      for (size_t i = 0; i < statements.size(); ++i) {
        const bool own = RebuildStyle(step, static_cast<int>(i));
        // Consecutive statements in the rebuild style share one "checking" line. In step 1 it
        // appears once for Customer.db however many statements follow; in step 10 the ordinary
        // second statement logs its own again.
        if (!own || i == 0 || !RebuildStyle(step, static_cast<int>(i) - 1))
          Log(U("○") + name + U("を確認しています"));
        // Only fields the table lacks are collected, so a folder that already has part of a step
        // gets the rest, and running a step again adds nothing.
        TFieldDefs missing;
        for (const TCatalogueField* f : statements[i])
          if (!HasField(name, U(f->Name))) missing.AddParadox(U(f->Name), TTableCatalogue::TypeLetters(*f));
        if (missing.Count() > 0) {
          ShowWait();
          if (own) Log(U("○") + name + U("を再構築しています"));
          TTable tool(name);
          tool.SetDatabaseName(FFolder);
          tool.AddFields(missing);
          // Recorded per field for WasAdded, which decides which fills run. Fields that were there
          // before are not entered, so their values are kept.
          for (const auto& d : missing)
            FAdded.insert((TTableCatalogue::BaseName(name) + u'.' + d.Name).toUpper());
          FChangedTables.insert(TTableCatalogue::BaseName(name).toUpper());
          // The session caches column lists. Without this call HasField would still answer from
          // the old list when the next statement or a fill asks for a field just added.
          FSession->SchemaChanged();
          added = true;
          rebuilt = rebuilt || own;
          if (!own) Log(name + U("を変更しました"));
        } else if (!own) {
          Log(name + U("は最新です"));
        }
        // The closing line of the rebuild style belongs after the last statement of a run of such
        // statements: with three in step 1 it comes at the third, in step 10 already at the first.
        // Because rebuilt gathers over the whole run, one changed statement is enough for the
        // "changed" line.
        const bool lastOwn =
            own && (i + 1 == statements.size() || !RebuildStyle(step, static_cast<int>(i) + 1));
        if (lastOwn) Log(rebuilt ? U("○") + name + U("を変更しました") : U("◎") + name + U("は最新です"));
      }
    }
    current.clear();
    // The fills run before the commit, so new columns and their values take effect together. If
    // the columns were committed first and a fill then failed, the next run would find the fields
    // present and not fill them.
    if (added) RunFills(step);
    tx.Commit();
  } catch (const std::exception& e) {
    // The step was not committed, so its additions must not be reported by WasAdded or
    // TableChanged. The cached schema is dropped for the same reason: it may list columns that
    // were not kept.
    FAdded.clear();
    FChangedTables.clear();
    FSession->SchemaChanged();
    // The failure may have come from a fill between Progress and its closing call, which would
    // leave the progress display open.
    EndProgress();
    QStringList names;
    for (const TCatalogueTable* table : tables) names << U(table->Name);
    Log(U("●") + (current.isEmpty() ? names.join(u'、') : current) + U("の更新に失敗しました ") +
        QString::fromUtf8(e.what()));
    // Passed on after logging, so RunAllUpgradeSteps does not go on to later steps that may build
    // on this one.
    throw;
  }
  FSession->SchemaChanged();
  return added && ReportsChange(step);
}

// What a step reports as its change, where that is not simply "a field was added".
bool TDModuleUpgrade::ReportsChange(int step) const {
  // Asked only after something was added; the cases narrow that down to particular tables or
  // fields.
  switch (step) {
    case 11:  // both visit tables
      return TableChanged("Slip_V.db") && TableChanged("_Slip_V.db");
    case 42:  // the tax fields, not the shop
      return WasAdded("Target.db", "TaxType") || WasAdded("Target.db", "TaxRate");
    case 44:  // the ABC age band and cycle, not the rank and position fields
      return WasAdded("Customer.db", "ABCGenerationID") || WasAdded("Customer.db", "AvgCycle");
    case 50:  // the in-shop tables
      return TableChanged("_Slip_T.db");
    case 51:
      return TableChanged("_Slip_I.db");
    case 76:
      return TableChanged("_Slip_V.db");
    // The caller has already established that a field was added, so true here means just that.
    default:
      return true;
  }
}

bool TDModuleUpgrade::TableChanged(const QString& table) const {
  return FChangedTables.contains(TTableCatalogue::BaseName(table).toUpper());
}

// Callers count the position from 1, so the last row reports position equal to maximum. With no
// rows there is no progress call at all, just the EndProgress that follows the loop.
void TDModuleUpgrade::Progress(int maximum, int position) const {
  if (OnProgress) OnProgress(maximum, position);
}

void TDModuleUpgrade::EndProgress() const {
  if (OnProgressEnd) OnProgressEnd();
}

// ---------------------------------------------------------------- fills

void TDModuleUpgrade::RunFills(int step) {
  // Each fill depends on WasAdded, so it writes when its field is new in this run and leaves a
  // folder that already had the field untouched. It works inside the transaction of
  // RunUpgradeStep; the steps without a case need no derived values.
  switch (step) {
    case 1:
      // The dates come first because FillIntroducedStaff looks for visits before RegisterDate,
      // which this call has just filled.
      if (WasAdded("Customer.db", "RegisterDate")) FillCustomerDates();
      if (WasAdded("Customer.db", "DisabledEmailDM")) FillIntroducedStaff();
      break;
    case 4:
      for (const char* t : {"Slip.db", "Slip_R.db"})
        if (WasAdded(U(t), "IsLocked")) FillSlipFields(U(t));
      break;
    case 6:
      if (WasAdded("Order_I.db", "Date")) {
        // Each order line takes the date of its order; a line whose order no longer exists gets
        // NULL.
        Exec(
            QStringLiteral(
                "UPDATE %1 SET \"Date\" = (SELECT o.\"Date\" FROM %2 o WHERE o.\"OrderID\" = %1.\"OrderID\")")
                .arg(T("Order_I"), T("Order")));
        Log(U("○Order_I.dbの日付をセットしました"));
      }
      break;
    case 7:
      // Reservation numbers are per shop: the shop is part of the match.
      for (const char* t : {"Resev_Mn.db", "Resev_V.db"})
        if (WasAdded(U(t), "AcceptDate") && FSession->TableExists("Reserved")) {
          // The shop is compared with IS instead of =, so rows that have no shop on either side
          // still match.
          Exec(QStringLiteral("UPDATE %1 SET \"AcceptDate\" = (SELECT r.\"AcceptDate\" FROM %2 r WHERE "
                              "r.\"ReservedID\" = %1.\"ReservedID\" AND r.\"ShopID\" IS %1.\"ShopID\")")
                   .arg(T(U(t)), T("Reserved")));
          Log(U("○") + U(t) + U("の日付をセットしました"));
        }
      break;
    case 8:
      if (WasAdded("D_Staff_V.db", "ShopID")) {
        Exec(QStringLiteral("UPDATE %1 SET \"ShopID\" = ?").arg(T("D_Staff_V")), {FSettings.ShopID});
        Log(U("○D_Staff_V.dbの店舗IDをセットしました"));
      }
      break;
    case 10:
      // Either field calls for new minutes, but the clock times are cut to whole minutes and the
      // marks reset just when WorkTime is new, which the argument tells.
      if (WasAdded("D_Staff.db", "WorkTime") || WasAdded("D_Staff.db", "WorkMinutes"))
        FillAttendance(WasAdded("D_Staff.db", "WorkTime"));
      break;
    case 12:
      if (WasAdded("D_Shop.db", "WorkMinutes")) FillShopDayMinutes();
      break;
    case 26:
      if (WasAdded("Stock.db", "UnitMoney")) {
        Log(U("○Stock.dbのデータを設定しています"));
        Exec(QStringLiteral("UPDATE %1 SET \"IgnoreTotal\" = 0").arg(T("Stock")));
        // The values come from the item's present cost: cost 200 with 3 in and 1 out gives
        // UnitMoney 200, TotalIn 600 and TotalOut 200. The outer condition leaves out stock rows
        // whose item is no longer in the menu; without it they would be set to NULL.
        Exec(QStringLiteral("UPDATE %1 SET (\"UnitMoney\", \"TotalIn\", \"TotalOut\") = (SELECT m.\"Cost\", "
                            "m.\"Cost\" * %1.\"InCount\", m.\"Cost\" * %1.\"OutCount\" FROM %2 m WHERE "
                            "m.\"ItemID\" = %1.\"ItemID\") WHERE \"ItemID\" IN (SELECT \"ItemID\" FROM %2)")
                 .arg(T("Stock"), T("Menu_I")));
        Log(U("○Stock.dbのデータをセットしました"));
      }
      break;
    case 28:
      for (const char* t : {"Slip.db", "Slip_R.db"})
        if (WasAdded(U(t), "TaxType")) {
          Log(U("○") + U(t) + U("のデータを設定しています"));
          // The rows that were there before the field all get the same rate of 0.05, whatever
          // their date; the rounding comes from the settings.
          Exec(QStringLiteral("UPDATE %1 SET \"TaxType\" = 1, \"TaxRate\" = 0.05, \"FractionType\" = 0, "
                              "\"RoundType\" = ?")
                   .arg(T(U(t))),
               {FSettings.RoundType});
        }
      break;
    case 32:
      if (WasAdded("D_Shop.db", "DayOfWeek")) FillShopDayTypes();
      break;
    case 34:
      if (WasAdded("D_Shop.db", "IsHoliday")) {
        Log(U("○D_Shop.dbのデータを設定しています"));
        Exec(QStringLiteral(
                 "UPDATE %1 SET \"IsHoliday\" = 1 WHERE \"Date\" IS NOT NULL AND \"ShopStatus\" >= 3")
                 .arg(T("D_Shop")));
      }
      break;
    case 35:
      if (WasAdded("Order.db", "TaxType")) {
        Log(U("○注文書のデータを設定しています"));
        Exec(QStringLiteral("UPDATE %1 SET \"TaxType\" = 1, \"TaxRate\" = 0.05, \"FractionType\" = 0, "
                            "\"RoundType\" = ?")
                 .arg(T("Order")),
             {FSettings.RoundType});
      }
      break;
    case 36:
      if (WasAdded("Work.db", "SortIndex"))
        Exec(QStringLiteral("UPDATE %1 SET \"SortIndex\" = \"WorkID\"").arg(T("Work")));
      break;
    case 39:
      for (const char* t : {"Slip_R.db", "Slip_V.db"})
        if (WasAdded(U(t), "CustomerShopID")) {
          Log(U("○") + U(t) + U("のデータを設定しています"));
          // Rows from before the field name no shop for the customer, so the customer is taken to
          // belong to the shop of the row.
          Exec(QStringLiteral("UPDATE %1 SET \"CustomerShopID\" = \"ShopID\"").arg(T(U(t))));
        }
      break;
    case 42:
      if (WasAdded("Target.db", "ShopID")) {
        Log(U("○目標データを更新しています"));
        Exec(QStringLiteral("UPDATE %1 SET \"ShopID\" = ?").arg(T("Target")), {FSettings.ShopID});
      }
      break;
    case 43:
      if (WasAdded("Customer.db", "CustomerKey")) {
        Log(U("○Customer.dbの情報を確認しています"));
        // The rows are read in full before the loop, so the updates do not disturb a query still
        // running on the same table.
        const auto rows = FSession->SelectRows(
            QStringLiteral("SELECT rowid, \"Tel1\", \"Tel2\" FROM %1").arg(T("Customer")));
        // Keeps the characters 0 to 9 and drops the rest, so "012-34 (5)" becomes "012345";
        // full-width digits are dropped as well. The result is text, so a leading zero stays, and
        // a number without any digit gives NULL instead of an empty string.
        auto digits = [](const QVariant& v) {
          QString out;
          for (QChar c : v.toString())
            if (c >= u'0' && c <= u'9') out += c;
          return out.isEmpty() ? QVariant() : QVariant(out);
        };
        int done = 0;
        for (const auto& r : rows) {
          Exec(QStringLiteral("UPDATE %1 SET \"Tel1ID\" = ?, \"Tel2ID\" = ? WHERE rowid = ?")
                   .arg(T("Customer")),
               {digits(r[1]), digits(r[2]), r[0]});
          Progress(static_cast<int>(rows.size()), ++done);
        }
        EndProgress();
        Exec(QStringLiteral("UPDATE %1 SET \"CustomerKey\" = %2")
                 .arg(T("Customer"), KeySql("ShopID", "CustomerID")));
      }
      break;
    case 45:
      for (const char* t : {"Slip.db", "Slip_R.db"})
        if (WasAdded(U(t), "CustomerKey")) {
          Log(U("○") + U(t) + U("の情報を確認しています"));
          // The slip table may not have CustomerShopID yet, since step 39 fills it for Slip_R and
          // Slip_V but not for Slip. The slip's own shop then takes its place in the key.
          const QString shop =
              HasField(U(t), "CustomerShopID") ? QStringLiteral("CustomerShopID") : QStringLiteral("ShopID");
          Exec(QStringLiteral("UPDATE %1 SET \"CustomerKey\" = %2").arg(T(U(t)), KeySql(shop, "CustomerID")));
        }
      break;
    case 53:
      if (WasAdded("Stock.db", "InKind")) {
        Log(U("○在庫データを設定しています"));
        // InKind is set for every row, OutKind just where something went out: 1 when a slip is
        // attached, 0 when stock left without a slip. Rows that meet neither condition keep
        // OutKind as the new column left it.
        Exec(QStringLiteral("UPDATE %1 SET \"InKind\" = 0").arg(T("Stock")));
        Exec(QStringLiteral("UPDATE %1 SET \"OutKind\" = 1 WHERE \"SlipID\" > 0").arg(T("Stock")));
        Exec(QStringLiteral("UPDATE %1 SET \"OutKind\" = 0 WHERE \"SlipID\" IS NULL AND \"OutCount\" > 0")
                 .arg(T("Stock")));
      }
      break;
    case 54:
      if (WasAdded("Staff.db", "PrimaryVisitTypeID") && FSession->TableExists("Staff_V"))
        Exec(QStringLiteral("UPDATE %1 SET \"PrimaryVisitTypeID\" = (SELECT MIN(v.\"VisitTypeID\") FROM %2 v "
                            "WHERE v.\"StaffID\" = %1.\"StaffID\")")
                 .arg(T("Staff"), T("Staff_V")));
      break;
    case 59:
      if (WasAdded("DM_List.db", "CustomerShopID")) {
        Log(U("○DM_List.dbのデータを設定しています"));
        // The customer's shop has to be set before the next statement, which builds the key from
        // it and would otherwise produce NULL.
        Exec(QStringLiteral("UPDATE %1 SET \"CustomerShopID\" = \"ShopID\"").arg(T("DM_List")));
        Exec(QStringLiteral("UPDATE %1 SET \"CustomerKey\" = %2")
                 .arg(T("DM_List"), KeySql("CustomerShopID", "CustomerID")));
      }
      break;
    case 60:
      if (WasAdded("Reserved.db", "CustomerShopID")) {
        Log(U("○Reserved.dbのデータを設定しています"));
        Exec(QStringLiteral("UPDATE %1 SET \"CustomerShopID\" = \"ShopID\"").arg(T("Reserved")));
        // Reservations without a customer number get no key; a number of 0 would otherwise give
        // the key of the shop customer.
        Exec(QStringLiteral("UPDATE %1 SET \"CustomerKey\" = %2 WHERE \"CustomerID\" > 0")
                 .arg(T("Reserved"), KeySql("CustomerShopID", "CustomerID")));
      }
      break;
    case 67:
      if (WasAdded("Shop.db", "PrimaryVisitTypeID")) {
        Log(U("○Shop.dbのデータを設定しています"));
        Exec(QStringLiteral("UPDATE %1 SET \"PrimaryVisitTypeID\" = 1").arg(T("Shop")));
      }
      break;
    case 76:
      if (WasAdded("Slip_V.db", "TechCount")) {
        Log(U("○Slip_Vのデータを設定しています"));
        // The old rows hold no counts, so a positive sales amount counts as 1. A NULL amount fails
        // the comparison and falls to 0.
        Exec(QStringLiteral(
                 "UPDATE %1 SET \"TechCount\" = CASE WHEN \"TechSalesWithoutTax\" > 0 THEN 1 ELSE 0 END, "
                 "\"ItemCount\" = CASE WHEN \"ItemSalesWithoutTax\" > 0 THEN 1 ELSE 0 END, "
                 "\"CustomerKey\" = %2")
                 .arg(T("Slip_V"), KeySql("CustomerShopID", "CustomerID")));
      }
      break;
    default:
      break;
  }
}

void TDModuleUpgrade::FillCustomerDates() {
  if (!FSession->TableExists("Slip_R")) return;
  Log(U("○Customer.dbの日付を設定しています"));
  // Takes the dates of the customer's first and last settled slip. MIN and MAX over no rows give
  // NULL, so the outer EXISTS is needed to keep customers without slips from having their dates
  // overwritten.
  Exec(QStringLiteral(
           "UPDATE %1 SET (\"RegisterDate\", \"LastDate\") = (SELECT MIN(s.\"Date\"), MAX(s.\"Date\") "
           "FROM %2 s WHERE s.\"ShopID\" = %1.\"ShopID\" AND s.\"CustomerID\" = %1.\"CustomerID\") "
           "WHERE EXISTS (SELECT 1 FROM %2 s WHERE s.\"ShopID\" = %1.\"ShopID\" AND "
           "s.\"CustomerID\" = %1.\"CustomerID\")")
           .arg(T("Customer"), T("Slip_R")));
  Log(U("○Customer.dbの日付をセットしました"));
}

// The staff member who served the introducer at the introducer's last visit before the
// new customer registered. The introducer is looked up in its own shop (customer numbers
// are per shop): by the introducer's shop when given, else by the customer's.
void TDModuleUpgrade::FillIntroducedStaff() {
  if (!FSession->TableExists("Slip_V")) return;
  Log(U("○Customer.dbの紹介担当者を設定しています"));
  const auto customers = FSession->SelectRows(
      QStringLiteral(
          "SELECT rowid, \"ShopID\", \"IntroducedShopID\", \"IntroducedCustomerID\", \"RegisterDate\" "
          "FROM %1 WHERE \"IntroducedCustomerID\" > 0")
          .arg(T("Customer")));
  // Claim visits do not count, and a visit on the reference day itself is too late because the
  // comparison is strict. Several visits on the same day are decided by the lowest VisitTypeID.
  const QString visit =
      QStringLiteral(
          "SELECT \"StaffID\" FROM %1 WHERE \"ShopID\" = ? AND \"CustomerID\" = ? AND "
          "IFNULL(\"IsClaim\", 0) = 0 AND \"Date\" < ? ORDER BY \"Date\" DESC, \"VisitTypeID\" LIMIT 1")
          .arg(T("Slip_V"));
  int done = 0;
  for (const auto& c : customers) {
    // A missing, zero or negative introducer's shop means the introducer belongs to the customer's
    // own shop.
    const int shop = c[2].isNull() || c[2].toInt() <= 0 ? c[1].toInt() : c[2].toInt();
    double reference = ToDouble(c[4]);
    // Values under 100 are no real registration dates but stand for an empty field. Today's date
    // takes their place, so the introducer's latest earlier visit is used.
    if (reference < 100) reference = Date();
    const QVariant staff = FSession->SelectValue(visit, {shop, c[3], reference});
    // Without a usable staff number the row is not written and keeps what it had.
    if (!staff.isNull() && staff.toInt() > 0)
      Exec(QStringLiteral("UPDATE %1 SET \"IntroducedStaffID\" = ? WHERE rowid = ?").arg(T("Customer")),
           {staff, c[0]});
    Progress(static_cast<int>(customers.size()), ++done);
  }
  EndProgress();
}

void TDModuleUpgrade::FillSlipFields(const QString& table) {
  Log(U("○") + table + U("のデータを設定しています"));
  const QString slip = T(table);
  // Tells the settled slips from the current ones by name: "Slip_R.db" contains "_R." and
  // "Slip.db" does not. The table must therefore be passed with its extension.
  const bool settled = table.toUpper().contains(QStringLiteral("_R."));
  if (FSession->TableExists("Slip_V")) {
    // Customer type of the slip: its visit rows other than claims.
    const QString v = T("Slip_V");
    // The visit rows of a slip may differ in type, and MAX settles on one value. Slips with no
    // visit other than claims are left out by the EXISTS.
    Exec(
        QStringLiteral(
            "UPDATE %1 SET \"CustomerTypeID\" = (SELECT MAX(v.\"CustomerTypeID\") FROM %2 v WHERE "
            "v.\"ShopID\" = %1.\"ShopID\" AND v.\"SlipID\" = %1.\"SlipID\" AND IFNULL(v.\"IsClaim\", 0) = 0) "
            "WHERE EXISTS (SELECT 1 FROM %2 v WHERE v.\"ShopID\" = %1.\"ShopID\" AND "
            "v.\"SlipID\" = %1.\"SlipID\" AND IFNULL(v.\"IsClaim\", 0) = 0)")
            .arg(slip, v));
    // Must follow the statement above, because it picks the slips by the CustomerTypeID set there.
    // The customer is found through the visit rows of the slip and then looked up in the slip's
    // shop.
    Exec(QStringLiteral(
             "UPDATE %1 SET \"IntroducedType\" = (SELECT c.\"IntroducedType\" FROM %2 c WHERE "
             "c.\"ShopID\" = %1.\"ShopID\" AND c.\"CustomerID\" = (SELECT MAX(v.\"CustomerID\") FROM %3 v "
             "WHERE v.\"ShopID\" = %1.\"ShopID\" AND v.\"SlipID\" = %1.\"SlipID\" AND "
             "IFNULL(v.\"IsClaim\", 0) = 0)) WHERE \"CustomerTypeID\" = 1")
             .arg(slip, T("Customer"), v));
  }
  if (FSession->TableExists("Slip_R")) {
    // Card sales for pay method 1, cash sales for every other method.
    Exec(QStringLiteral(
             "UPDATE %1 SET (\"CardSales\", \"CashSales\") = (SELECT "
             "CASE WHEN r.\"PayMethod\" = 1 THEN IFNULL(r.\"TotalSalesWithTax\", 0) ELSE 0 END, "
             "CASE WHEN IFNULL(r.\"PayMethod\", 0) <> 1 THEN IFNULL(r.\"TotalSalesWithTax\", 0) ELSE 0 END "
             "FROM %2 r WHERE r.\"ShopID\" = %1.\"ShopID\" AND r.\"SlipID\" = %1.\"SlipID\") "
             "WHERE EXISTS (SELECT 1 FROM %2 r WHERE r.\"ShopID\" = %1.\"ShopID\" AND r.\"SlipID\" = "
             "%1.\"SlipID\")")
             .arg(slip, T("Slip_R")));
  }
  // The line counts are filled for settled slips only. Treatments count every row, items just the
  // rows that have an ItemID, and a slip without lines is not touched.
  if (settled) {
    if (FSession->TableExists("Slip_T"))
      Exec(QStringLiteral(
               "UPDATE %1 SET \"TechCount\" = (SELECT COUNT(*) FROM %2 t WHERE t.\"ShopID\" = %1.\"ShopID\" "
               "AND t.\"SlipID\" = %1.\"SlipID\") WHERE EXISTS (SELECT 1 FROM %2 t WHERE "
               "t.\"ShopID\" = %1.\"ShopID\" AND t.\"SlipID\" = %1.\"SlipID\")")
               .arg(slip, T("Slip_T")));
    if (FSession->TableExists("Slip_I"))
      Exec(QStringLiteral(
               "UPDATE %1 SET \"ItemCount\" = (SELECT COUNT(i.\"ItemID\") FROM %2 i WHERE "
               "i.\"ShopID\" = %1.\"ShopID\" AND i.\"SlipID\" = %1.\"SlipID\") WHERE EXISTS (SELECT 1 FROM "
               "%2 i WHERE i.\"ShopID\" = %1.\"ShopID\" AND i.\"SlipID\" = %1.\"SlipID\")")
               .arg(slip, T("Slip_I")));
  }
  // Slips from before these fields are treated as finished in every respect and unlocked; the
  // statement has no condition and covers the whole table.
  Exec(QStringLiteral(
           "UPDATE %1 SET \"Completed_Customer\" = 1, \"Completed_Staff\" = 1, \"Completed_Items\" = 1, "
           "\"Completed_App\" = 1, \"Completed_Work\" = 1, \"Completed_Else\" = 1, \"IsLocked\" = 0")
           .arg(slip));
}

// Minutes worked within the shop's opening hours. A shop that closes after midnight
// closes on the next day, and so does a staff member whose leaving time is earlier than
// the coming time.
void TDModuleUpgrade::FillAttendance(bool firstAddition) {
  const QString staff = T("D_Staff");
  if (firstAddition) {
    Log(U("○D_Staff.dbのデータを調整しています"));
    // Cuts the time to the whole minute, so 540.864 minutes become 540, stored as 0.375. The small
    // addend keeps a time that floating point holds just below a full minute from losing that
    // minute.
    Exec(QStringLiteral("UPDATE %1 SET \"InTime\" = CAST(\"InTime\" * 1440 + 0.000001 AS INTEGER) / 1440.0 "
                        "WHERE \"InTime\" IS NOT NULL")
             .arg(staff));
    Exec(QStringLiteral("UPDATE %1 SET \"OutTime\" = CAST(\"OutTime\" * 1440 + 0.000001 AS INTEGER) / 1440.0 "
                        "WHERE \"OutTime\" IS NOT NULL")
             .arg(staff));
    Exec(QStringLiteral("UPDATE %1 SET \"IsNextDay\" = 0, \"HasBlunk\" = 0, \"IsLocked\" = 0").arg(staff));
  }
  Log(U("○D_Staff.dbのデータを設定しています"));
  if (!FSession->TableExists("D_Shop")) return;
  // Only days with both clock times, shift 0 and known opening hours are worked out. The bound
  // parameter is one second as a fraction of a day, so an opening time of zero counts as not set
  // and the row keeps its minutes.
  const auto rows = FSession->SelectRows(
      QStringLiteral(
          "SELECT s.rowid, s.\"InTime\", s.\"OutTime\", d.\"OpenTime\", d.\"CloseTime\" FROM %1 s "
          "JOIN %2 d ON d.\"Date\" = s.\"Date\" AND d.\"ShopID\" = s.\"ShopID\" WHERE s.\"InTime\" IS NOT "
          "NULL AND s.\"OutTime\" IS NOT NULL AND IFNULL(s.\"Shift\", 0) = 0 AND d.\"OpenTime\" > ? AND "
          "d.\"CloseTime\" IS NOT NULL")
          .arg(staff, T("D_Shop")),
      {1.0 / 86400.0});
  int done = 0;
  for (const auto& r : rows) {
    const double in = ToDouble(r[1]), open = ToDouble(r[3]);
    double out = ToDouble(r[2]), close = ToDouble(r[4]);
    // Times are fractions of a day, so adding 1 moves the time to the next day. Open 10:00 to
    // 02:00 and present 12:00 to 01:00 gives a closing time of 26:00 and a leaving time of 25:00;
    // the overlap runs from minute 720 to 1500, which is 780 minutes. Both shifts must come before
    // the max and min below.
    if (close < open) close += 1.0;
    if (out < in) out += 1.0;
    const double start = std::max(in, open);
    const double end = std::min(out, close);
    // Start and end are each cut to whole minutes before the subtraction, so stray seconds cannot
    // change the count of clock minutes.
    Exec(QStringLiteral("UPDATE %1 SET \"WorkMinutes\" = ? WHERE rowid = ?").arg(staff),
         {static_cast<int>(Minutes(end) - Minutes(start)), r[0]});
    Progress(static_cast<int>(rows.size()), ++done);
  }
  EndProgress();
}

void TDModuleUpgrade::FillShopDayMinutes() {
  Log(U("○D_Shop.dbのデータを設定しています"));
  const auto rows = FSession->SelectRows(
      QStringLiteral("SELECT rowid, \"OpenTime\", \"CloseTime\" FROM %1 WHERE \"OpenTime\" IS NOT NULL AND "
                     "\"CloseTime\" IS NOT NULL")
          .arg(T("D_Shop")));
  int done = 0;
  for (const auto& r : rows) {
    // The whole part, a date if one is stored with the time, is removed, so 45000.375 counts as
    // 0.375 or minute 540. Opening 18:00 and closing 02:00 give 1080 and 120, the latter raised to
    // 1560, hence 480 minutes; equal times give 0.
    const long long open = Minutes(ToDouble(r[1]) - std::floor(ToDouble(r[1])));
    long long close = Minutes(ToDouble(r[2]) - std::floor(ToDouble(r[2])));
    if (close < open) close += 24 * 60;
    Exec(QStringLiteral("UPDATE %1 SET \"WorkMinutes\" = ? WHERE rowid = ?").arg(T("D_Shop")),
         {static_cast<int>(close - open), r[0]});
    Progress(static_cast<int>(rows.size()), ++done);
  }
  EndProgress();
}

void TDModuleUpgrade::FillShopDayTypes() {
  Log(U("○D_Shop.dbのデータを設定しています"));
  const auto rows = FSession->SelectRows(
      QStringLiteral("SELECT rowid, \"Date\" FROM %1 WHERE \"Date\" IS NOT NULL").arg(T("D_Shop")));
  int done = 0;
  for (const auto& r : rows) {
    const TDateTime day = r[1].toDouble();
    // The holiday test is a callback the owner may leave unset; every day then gets type 0.
    // Weekends are told by DayOfWeek and not by this value.
    const int type = IsNationalHoliday && IsNationalHoliday(day) ? 1 : 0;
    Exec(QStringLiteral("UPDATE %1 SET \"DayOfWeek\" = ?, \"DayType\" = ? WHERE rowid = ?").arg(T("D_Shop")),
         {DayOfWeek(day), type, r[0]});
    Progress(static_cast<int>(rows.size()), ++done);
  }
  EndProgress();
}

// ---------------------------------------------------------------- relations, prepaid

void TDModuleUpgrade::ConvertIntroducedRelations() {
  // Customers and slips are converted in one transaction because old and new codes overlap: a
  // half-converted folder could not be told from an untouched one. Nothing here records that the
  // conversion was done, so the caller has to see that it runs once.
  TDbTransaction tx(*FSession);
  if (HasField("Customer", "IntroducedRelationID")) {
    const auto customers = FSession->SelectRows(
        QStringLiteral(
            "SELECT rowid, \"ShopID\", \"CustomerID\", \"IntroducedShopID\", \"IntroducedCustomerID\", "
            "\"IntroducedRelationID\" FROM %1 WHERE \"IntroducedCustomerID\" > 0 ORDER BY \"ShopID\", "
            "\"CustomerID\"")
            .arg(T("Customer")));
    const QString insert =
        QStringLiteral(
            "INSERT INTO %1 (\"ShopID\", \"CustomerID\", \"DestCustomerShopID\", \"DestCustomerID\", "
            "\"ExCode\", \"RelationType\", \"AutoCaption\", \"Caption\", \"Memo\", \"LastUpdate\") "
            "VALUES (?, ?, ?, ?, 0, ?, 1, NULL, ?, ?)")
            .arg(T("Customer_Relation"));
    for (const auto& c : customers) {
      const int type = MapOldRelationCode(c[5].toInt());
      // Stands outside the try, so the customer's own code is converted even when the relation
      // rows are already there.
      Exec(QStringLiteral("UPDATE %1 SET \"IntroducedRelationID\" = ? WHERE rowid = ?").arg(T("Customer")),
           {type, c[0]});
      try {
        // The relation is stored from both sides: the first row leads from the customer to the
        // introducer, the second back, each with a memo saying who introduced whom. A refused
        // insert undoes only its own statement, and the transaction goes on.
        Exec(insert, {c[1], c[2], c[3], c[4], type, U("紹介された"), Now()});
        Exec(insert, {c[3], c[4], c[1], c[2], type, U("紹介した"), Now()});
      } catch (const EDatabaseError&) {
        // A pair already made from the other side: the rest of this customer is skipped.
      }
    }
    Log(U("○顧客データの紹介続柄を変換しました"));
  }
  bool slips = false;
  for (const char* t : {"Slip.db", "Slip_R.db"}) {
    if (!FSession->TableExists(U(t)) || !HasField(U(t), "IntroducedRelationID")) continue;
    // The five known codes change as in MapOldRelationCode, but any other code is multiplied by
    // 100 here, so 7 becomes 700. A single CASE reads the old value once per row; separate updates
    // would convert some rows twice.
    Exec(
        QStringLiteral(
            "UPDATE %1 SET \"IntroducedRelationID\" = CASE \"IntroducedRelationID\" WHEN 1 THEN 9 "
            "WHEN 2 THEN 2 WHEN 3 THEN 4 WHEN 4 THEN 1 WHEN 5 THEN 8 ELSE \"IntroducedRelationID\" * 100 END "
            "WHERE \"IntroducedRelationID\" IS NOT NULL")
            .arg(T(U(t))));
    slips = true;
  }
  if (slips) Log(U("○伝票データの紹介続柄を変換しました"));
  tx.Commit();
}

void TDModuleUpgrade::RefreshPrepaidItemTypes() {
  if (!FSession->TableExists("Prepaid") || !FSession->TableExists("Menu_Prepaid") ||
      !HasField("Prepaid", "ItemType"))
    return;
  // Only the rows whose kind differs from their menu's are written.
  const QString kind =
      QStringLiteral("(SELECT m.\"ItemType\" FROM %2 m WHERE m.\"PrepaidID\" = %1.\"PrepaidID\")")
          .arg(T("Prepaid"), T("Menu_Prepaid"));
  // IS NOT compares NULL like a value, so a row without a kind is found too. When the menu entry
  // is gone the wanted kind is NULL, and a row that is already NULL is not written again.
  const QString differs = QStringLiteral("\"ItemType\" IS NOT %1").arg(kind);
  if (!AnyRow(T("Prepaid"), differs)) return;
  TDbTransaction tx(*FSession);
  Exec(QStringLiteral("UPDATE %1 SET \"ItemType\" = %2 WHERE %3").arg(T("Prepaid"), kind, differs));
  tx.Commit();
}

// ---------------------------------------------------------------- checks of every start

bool TDModuleUpgrade::CheckShopCustomer() {
  Log(U("○店顧客をチェックしています"));
  // Customer number 0 of a shop stands for guests who get no record of their own, such as those
  // who just buy goods. There is one for each shop, so the shop is part of the test.
  const QVariant found = FSession->SelectValue(
      QStringLiteral("SELECT COUNT(*) FROM %1 WHERE \"ShopID\" = ? AND \"CustomerID\" = 0")
          .arg(T("Customer")),
      {FSettings.ShopID});
  if (found.toInt() > 0) {
    Log(U("◎店顧客は登録されています"));
    return false;
  }
  try {
    TDbTransaction tx(*FSession);
    // CustomerKey is not among the fields set here; CheckCustomerKeys, which runs later in the
    // same start, supplies it.
    Exec(QStringLiteral("INSERT INTO %1 (\"ShopID\", \"CustomerID\", \"FamilyName\", \"FirstName\", "
                        "\"KanaFamilyName\", \"KanaFirstName\", \"Memo\", \"RegisterDate\") VALUES (?, 0, ?, "
                        "?, ?, ?, ?, ?)")
             .arg(T("Customer")),
         {FSettings.ShopID, U("店顧客"), U("（フリー）"), U("みせこきゃく"), U("ふりー"),
          U("店顧客のデータ\r\nカルテを作成しないお客様に使用してください\r\n例）店販のみの客、子供など"),
          Date()});
    tx.Commit();
  } catch (const EDatabaseError&) {
    return false;  // the post failed: cancelled, tried again next start
  }
  Log(U("○店顧客を追加しました"));
  return true;
}

void TDModuleUpgrade::CopyNewMenus(bool tech) {
  const QString master = tech ? QStringLiteral("Menu_T") : QStringLiteral("Menu_I");
  const QString list = tech ? QStringLiteral("Menu_TS") : QStringLiteral("Menu_IS");
  const QString key = tech ? QStringLiteral("TechID") : QStringLiteral("ItemID");
  const QString snapshot = U(tech ? TechSnapshotName : ItemSnapshotName);
  if (!FSession->TableExists(master)) return;
  int posted = 0;
  // Without a snapshot nothing is copied: there is no telling which menus are new, so the first
  // run just records the present state below.
  if (FSession->TableExists(snapshot) && FSession->TableExists(list)) {
    QStringList fields{QStringLiteral("Status"), QStringLiteral("Price")};
    if (tech)
      fields << QStringLiteral("Minutes");
    else
      fields << QStringLiteral("Cost") << QStringLiteral("SupplierID") << QStringLiteral("ForSale")
             << QStringLiteral("ForInner") << QStringLiteral("WarningCount");
    QStringList quoted;
    for (const QString& f : fields) quoted << Q(f);
    // The inner condition on NULL is needed because NOT IN against a list holding a NULL is true
    // for no row, and new menus would go unnoticed. The key is selected first and the fields
    // follow in the order the insert expects.
    const auto rows =
        FSession->SelectRows(QStringLiteral("SELECT %1, %2 FROM %3 WHERE %1 NOT IN (SELECT %1 FROM %4 "
                                            "WHERE %1 IS NOT NULL)")
                                 .arg(Q(key), quoted.join(u','), T(master), T(snapshot)));
    // The shop's own row of the key: every shop's list lives in the one table.
    QStringList sets;
    for (const QString& f : quoted) sets << f + QStringLiteral(" = excluded.") + f;
    // A key the shop already lists is updated instead of refused. For treatments three fields make
    // five parameters: the shop, the key and the three values, matching the row appended below.
    const QString upsert = QStringLiteral(
                               "INSERT INTO %1 (\"ShopID\", %2, %3) VALUES (?, ?%4) ON CONFLICT DO UPDATE "
                               "SET %5")
                               .arg(T(list), Q(key), quoted.join(u','),
                                    QStringLiteral(", ?").repeated(fields.size()), sets.join(u','));
    for (const auto& r : rows) {
      QVariantList params{FSettings.ShopID};
      for (const auto& v : r) params << v;
      try {
        // One transaction per menu, so a refused row does not take the others with it.
        TDbTransaction tx(*FSession);
        Exec(upsert, params);
        tx.Commit();
        ++posted;
      } catch (const EDatabaseError&) {
      }
    }
  }
  // The snapshot is made again only when its numbers differ from the master's (new menus
  // are found by number): a start with nothing new writes nothing.
  try {
    bool same = false;
    // Both directions are checked, so a menu removed from the master also leads to a new snapshot:
    // master 1, 2, 3 differs from 1, 2 as well as from 1, 2, 3, 4. Only the numbers are compared;
    // a changed price does not count.
    if (posted == 0 && FSession->TableExists(snapshot))
      same = FSession->SelectValue(QStringLiteral("SELECT NOT EXISTS (SELECT 1 FROM %2 WHERE %1 NOT IN (SELECT %1 "
                                                  "FROM %3 WHERE %1 IS NOT NULL)) AND NOT EXISTS (SELECT 1 FROM %3 "
                                                  "WHERE %1 NOT IN (SELECT %1 FROM %2 WHERE %1 IS NOT NULL))")
                                       .arg(Q(key), T(master), T(snapshot)))
                 .toInt() == 1;
    if (!same) {
      TDbTransaction tx(*FSession);
      // Dropping and creating share a transaction. If the copy failed after a committed drop, the
      // next start would find no snapshot and take every new menu as known.
      if (FSession->TableExists(snapshot)) Exec(QStringLiteral("DROP TABLE ") + T(snapshot));
      Exec(QStringLiteral("CREATE TABLE %1 AS SELECT * FROM %2").arg(Q(snapshot), T(master)));
      tx.Commit();
    }
  } catch (const EDatabaseError&) {
  }
  FSession->SchemaChanged();
  if (posted > 0) Log(tech ? U("○新しい技術メニューがありました") : U("○新しい商品メニューがありました"));
}

void TDModuleUpgrade::CheckNewMenus() {
  if (FSettings.ShopID <= 0) return;
  Log(U("○新規メニューのチェックをしています"));
  // A shop set to use the whole master menu needs no list of its own, so that kind is skipped and
  // its snapshot not kept up.
  if (!FSettings.TechUseAllMenu) CopyNewMenus(true);
  if (!FSettings.ItemUseAllMenu) CopyNewMenus(false);
}

void TDModuleUpgrade::CheckCustomerKeys() {
  // Part 1 runs at every start. The other five, three that fill CustomerShopID and two that fill
  // CustomerKey, are done until the setting marks them as finished.
  const int parts = FSettings.CustomerKeySetted ? 1 : 6;
  // Each update is run only when a row needs it.
  auto part = [&](int i, const QString& table, const QString& set, const QString& condition) {
    Log(U("○伝票顧客関連のデータを確認しています(%1/%2)").arg(i).arg(parts));
    try {
      if (!AnyRow(table, condition)) return;
      TDbTransaction tx(*FSession);
      Exec(QStringLiteral("UPDATE %1 SET %2 WHERE %3").arg(table, set, condition));
      tx.Commit();
    } catch (const EDatabaseError&) {
    }
  };
  // A table that is not found keeps its plain quoted name, so the failure arises in the query
  // inside part(), where it is caught.
  auto ident = [&](const char* t) {
    const QString real = FSession->ResolveTableName(U(t));
    return real.isEmpty() ? Q(U(t)) : T(U(t));
  };
  // Only the rows whose key differs are written: a start on a settled folder writes nothing.
  const QString key = KeySql("ShopID", "CustomerID");
  part(1, ident("Customer"), QStringLiteral("\"CustomerKey\" = ") + key,
       QStringLiteral("\"CustomerKey\" IS NOT ") + key);
  if (parts == 1) return;
  int i = 2;
  // The customer's shop goes first, as parts 2 to 4, because the keys of parts 5 and 6 are built
  // from it and would be NULL without it.
  for (const char* t : {"Slip", "Slip_R", "Slip_V"})
    part(i++, ident(t), QStringLiteral("\"CustomerShopID\" = \"ShopID\""), QStringLiteral("\"CustomerShopID\" IS NULL"));
  for (const char* t : {"Slip", "Slip_R"})
    part(i++, ident(t), QStringLiteral("\"CustomerKey\" = ") + KeySql("CustomerShopID", "CustomerID"),
         QStringLiteral("\"CustomerKey\" IS NULL"));
  FSettings.CustomerKeySetted = true;
}

// A folder whose customers lack the last visit the settled saves keep (made before they
// kept it, or by a tool that wrote slips only): each customer's latest settled slip gives
// LastDate and LastShopID where the stored date is missing or earlier, the first one an
// empty RegisterDate. Claim visits count as visits. Set statements over the slips' customer
// index, so a large folder takes a moment; run once, remembered in the settings.
int TDModuleUpgrade::CheckCustomerVisitDates() {
  if (FSettings.CustomerVisitDatesSet) return 0;
  if (!FSession->TableExists("Customer") || !FSession->TableExists("Slip_R") || !HasField("Customer", "LastDate")) {
    // With no customers, settled slips or date field there is nothing to compare, so the check
    // counts as done.
    FSettings.CustomerVisitDatesSet = true;
    return 0;
  }
  Log(U("○Customer.dbの最終来店日を確認しています"));
  const QString customers = T("Customer");
  // Of a customer's slips of the latest day, the shop of the highest number (SQLite takes
  // the bare column from the row of the MAX).
  const QString visits = QStringLiteral(
                             "(SELECT CustomerShopID AS VShop, CustomerID AS VID, MAX(\"Date\") AS VLast, ShopID AS "
                             "VAt FROM %1 WHERE CustomerID > 0 AND CustomerShopID IS NOT NULL GROUP BY CustomerShopID, "
                             "CustomerID)")
                             .arg(T("Slip_R"));
  // Older tables may lack LastShopID; the empty text then drops the assignment from the statement.
  const QString lastShop = HasField("Customer", "LastShopID") ? QStringLiteral(", LastShopID = v.VAt") : QString();
  TDbTransaction tx(*FSession);
  ShowWait();
  // Dates are day numbers, and values up to 30 count as not set. With a latest slip on day 40100 a
  // stored 40000 is replaced and 40200 stays. An equal date leaves the row alone, its LastShopID
  // included.
  const int set = Exec(QStringLiteral("UPDATE %1 SET LastDate = v.VLast%3 FROM %2 v WHERE %1.ShopID = v.VShop AND "
                                      "%1.CustomerID = v.VID AND (%1.LastDate IS NULL OR %1.LastDate <= 30 OR "
                                      "%1.LastDate < v.VLast)")
                           .arg(customers, visits, lastShop));
  // Only an unset registration date is filled, from the earliest slip; a stored one is kept even
  // if a slip is older. These rows are not part of the returned count.
  if (HasField("Customer", "RegisterDate"))
    Exec(QStringLiteral("UPDATE %1 SET RegisterDate = v.VFirst FROM (SELECT CustomerShopID AS VShop, CustomerID AS "
                        "VID, MIN(\"Date\") AS VFirst FROM %2 WHERE CustomerID > 0 AND CustomerShopID IS NOT NULL "
                        "GROUP BY CustomerShopID, CustomerID) v WHERE %1.ShopID = v.VShop AND %1.CustomerID = v.VID "
                        "AND (%1.RegisterDate IS NULL OR %1.RegisterDate <= 30)")
             .arg(customers, T("Slip_R")));
  tx.Commit();
  // Marked after the commit, so a run that throws is repeated at the next start.
  FSettings.CustomerVisitDatesSet = true;
  if (set > 0)
    Log(U("○Customer.dbの最終来店日を設定しました（%1件）").arg(set));
  else
    Log(U("◎Customer.dbの最終来店日は最新です"));
  return set;
}

// Of the introduction memos of one customer that share a special key only the one with
// the highest number stays visible. Memos of different customers are kept apart.
void TDModuleUpgrade::CheckIntroMemos() {
  bool ok = false;
  // The setting is text: a number above 0 means the check has been done, while empty or unreadable
  // text lets it run.
  const double checked = FSettings.NextMemoIntroChecked.trimmed().toDouble(&ok);
  if (ok && checked > 0) return;
  if (!FSession->TableExists("Customer_Next")) return;
  Log(U("○次回来店メモを調整しています"));
  TDbTransaction tx(*FSession);
  const QString next = T("Customer_Next");
  // Of memos 3, 5 and 8 with the same key, 3 and 5 are hidden and 8 keeps the Visible it has. The
  // underscore in the LIKE pattern stands for any one character, so the key must have at least one
  // after INTRO.
  Exec(QStringLiteral(
           "UPDATE %1 SET \"Visible\" = 0 WHERE \"SpecialKey\" LIKE 'INTRO_%' AND \"CustomerID\" > 0 AND "
           "\"No\" < (SELECT MAX(n.\"No\") FROM %1 n WHERE n.\"SpecialKey\" = %1.\"SpecialKey\" AND "
           "n.\"ShopID\" IS %1.\"ShopID\" AND n.\"CustomerID\" = %1.\"CustomerID\")")
           .arg(next));
  tx.Commit();
  FSettings.NextMemoIntroChecked = QStringLiteral("1");
}

bool TDModuleUpgrade::CheckCustomerKeyIndex() {
  Log(U("○顧客インデックスをチェックしています"));
  bool added = false;
  for (const char* t : {"Customer.db", "Slip.db", "Slip_R.db"}) {
    TTable table{U(t)};
    table.SetDatabaseName(FFolder);
    if (!table.Exists()) continue;
    bool has = false;
    // The index is recognised by name, whatever fields it covers, and case does not matter.
    for (const QString& name : table.GetIndexNames())
      has = has || name.compare("CustomerKey", Qt::CaseInsensitive) == 0;
    if (has) continue;
    TDbTransaction tx(*FSession);
    table.AddIndex(QStringLiteral("CustomerKey"), QStringLiteral("CustomerKey"), ixCaseInsensitive);
    tx.Commit();
    added = true;
  }
  return added;
}

// SQLite cannot change a primary key in place, so the table is built anew under a working name,
// filled, and renamed over the old one. Returns false when there is nothing to do, true after the
// change; a failure is logged and thrown on.
bool TDModuleUpgrade::WidenCampaignListKey() {
  const QString name = U("DM_List.db");
  if (!FSession->TableExists(name) || !HasField(name, U("CustomerShopID"))) return false;
  QStringList key;
  std::vector<std::pair<int, QString>> order;
  for (const auto& c : FSession->Columns(name))
    if (c.PrimaryKeyOrder > 0) order.emplace_back(c.PrimaryKeyOrder, c.Name.toUpper());
  std::sort(order.begin(), order.end());
  for (const auto& o : order) key << o.second;
  const QStringList wide{U("SHOPID"), U("ACTIONID"), U("CUSTOMERSHOPID"), U("CUSTOMERID")};
  if (key == wide) return false;
  Log(U("○") + name + U("のキーを変更しています"));
  ShowWait();
  const QString real = FSession->ResolveTableName(name);
  const QString work = real + U("_Widen");
  try {
    TDbTransaction tx(*FSession);
    TTable old(real);
    old.SetDatabaseName(FFolder);
    old.LoadDefinitions();
    TTable widened(work);
    widened.SetDatabaseName(FFolder);
    widened.FieldDefs() = old.FieldDefs();
    // Other indexes are carried over. The primary key and ByCustomer are left out here because
    // they are added in their new form below and would otherwise be there twice.
    for (const auto& d : old.IndexDefs())
      if (!(d.Options & ixPrimary) && d.Name.compare(U("ByCustomer"), Qt::CaseInsensitive) != 0)
        widened.IndexDefs().Add(d.Name, d.Fields, d.Options);
    widened.IndexDefs().Add(QString(), U("ShopID;ActionID;CustomerShopID;CustomerID"), ixPrimary | ixUnique);
    widened.IndexDefs().Add(U("ByCustomer"), U("CustomerShopID;CustomerID"), 0);
    widened.CreateTable();
    // Every row is copied; a row without its customer's shop takes the campaign's.
    QStringList columns, values;
    // Columns are named on both sides of the copy, so it does not depend on the two tables having
    // them in the same order.
    for (const auto& c : FSession->Columns(real)) {
      columns << Q(c.Name);
      values << (c.Name.compare(U("CustomerShopID"), Qt::CaseInsensitive) == 0
                     ? U("COALESCE(\"CustomerShopID\", \"ShopID\")")
                     : Q(c.Name));
    }
    Exec(U("INSERT INTO %1 (%2) SELECT %3 FROM %4")
             .arg(T(work), columns.join(u','), values.join(u','), T(real)));
    // Runs after the copy, when CustomerShopID has been filled in, so the key can be built for
    // rows that came without a shop: shop 2 and customer 15 give "2-15".
    if (HasField(work, U("CustomerKey")))
      Exec(U("UPDATE %1 SET \"CustomerKey\" = %2 WHERE \"CustomerKey\" IS NULL")
               .arg(T(work), KeySql("CustomerShopID", "CustomerID")));
    // The old table has to go first to free its name for the new one. The session is told in
    // between, so the rename does not work from cached information about the dropped table.
    old.DeleteTable();
    FSession->SchemaChanged();
    widened.RenameTable(real);
    tx.Commit();
  } catch (const std::exception& e) {
    FSession->SchemaChanged();
    Log(U("●") + name + U("の更新に失敗しました ") + QString::fromUtf8(e.what()));
    throw;
  }
  FSession->SchemaChanged();
  Log(U("○") + name + U("を変更しました"));
  return true;
}

// A folder made before an index joined the catalogue gets it here, on every table that
// holds its fields, and the table's statistics are taken again (ANALYZE of a sample) when
// it is large enough to have them; an up-to-date folder only reads its index lists.
bool TDModuleUpgrade::CheckCatalogueIndexes() {
  bool added = false;
  for (const TCatalogueTable& entry : TTableCatalogue::Tables()) {
    const auto indexes = TTableCatalogue::Indexes(entry, TTableShape::Current);
    if (indexes.empty()) continue;
    const QString name = U(entry.Name);
    if (!FSession->TableExists(name)) continue;
    TTable table{name};
    table.SetDatabaseName(FFolder);
    QStringList present = table.GetIndexNames();
    const std::vector<TDbColumnInfo> columns =
        FSession->Columns(name);  // a copy: adding an index drops the cache
    bool addedHere = false;
    for (const TCatalogueIndex* index : indexes) {
      const QString indexName = U(index->Name);
      // An index counts as present by its name alone; one of the same name over other fields is
      // not replaced.
      if (present.contains(indexName, Qt::CaseInsensitive)) continue;
      // An older table may lack a field of the index. It is passed over without an error and gets
      // the index at a later start, once the field has been added.
      bool complete = true;
      for (const QString& field : U(index->Fields).split(u';', Qt::SkipEmptyParts))
        complete = complete && std::any_of(columns.begin(), columns.end(), [&](const TDbColumnInfo& c) {
                     return c.Name.compare(field, Qt::CaseInsensitive) == 0;
                   });
      if (!complete) continue;
      // The catalogue has option bits of its own, which are translated one by one into those of
      // AddIndex.
      unsigned options = 0;
      if (index->Options & cixUnique) options |= ixUnique;
      if (index->Options & cixCaseInsensitive) options |= ixCaseInsensitive;
      TDbTransaction tx(*FSession);
      table.AddIndex(indexName, U(index->Fields), options);
      tx.Commit();
      present << indexName;
      Log(U("○") + name + U("の索引") + indexName + U("を追加しました"));
      added = true;
      addedHere = true;
    }
    // Statistics are taken again once per table, after all its new indexes, and not for tables
    // that gained none.
    if (!addedHere) continue;
    // The new index is weighed by the planner from the next statement on. A failure leaves
    // the index in place; the start's statistics check takes the table up again.
    try {
      if (UpdateTableStatistics(*FSession, name)) Log(U("○") + name + U("の統計情報を更新しました"));
    } catch (const std::exception& e) {
      Log(U("●") + name + U("の統計情報を更新できませんでした ") + QString::fromUtf8(e.what()));
    }
  }
  return added;
}

// Packing the in-shop tables: a table of the original's files kept its deleted records
// until it was packed. SQLite reuses the space of deleted rows by itself, so there is
// nothing to pack: the tables are left as they are (a rewrite would only write the same
// rows again, and a VACUUM would rewrite all the settled data and hold every other PC out
// meanwhile). The step keeps its lines in the log.
void TDModuleUpgrade::PackInShopTables() {
  if (FSettings.ShopID <= 0) return;
  Log(U("来店中データの調整中..."));
  Log(U("○来店中データを調整しました"));
}

void TDModuleUpgrade::SwitchTo8PercentMenus() {
  Log(U("○消費税8%用メニューの確認中"));
  // Until the changeover day the prepared 8% tables stay where they are and the current menus
  // remain in use.
  if (Date() < EncodeDate(2014, 4, 1)) return;
  struct TKind {
    const char* Current;
    const char* Old;
    const char* New;
    const char* Caption;
  };
  for (const TKind& k : {TKind{"Menu_TS.db", "Menu_TS_5P.db", "Menu_TS_8P.db", "技術"},
                         TKind{"Menu_IS.db", "Menu_IS_5P.db", "Menu_IS_8P.db", "商品"}}) {
    // The prepared table is itself the sign that the switch is due: the rename uses it up, so a
    // later start takes the other branch and just notes that it has been applied.
    if (FSession->TableExists(U(k.New))) {
      try {
        TDbTransaction tx(*FSession);
        TTable table;
        table.SetDatabaseName(FFolder);
        // A rename needs a free target, so the order is fixed: remove an earlier 5% copy, move the
        // current menu to that name, then move the 8% menu into its place. With one commit at the
        // end the shop is not left without a current menu.
        if (FSession->TableExists(U(k.Old))) {
          table.SetTableName(U(k.Old));
          table.DeleteTable();
        }
        if (FSession->TableExists(U(k.Current))) {
          table.SetTableName(U(k.Current));
          table.RenameTable(U(k.Old));
        }
        table.SetTableName(U(k.New));
        table.RenameTable(U(k.Current));
        tx.Commit();
      } catch (const std::exception& e) {
        FSession->SchemaChanged();
        Log(U("●") + U(k.Current) + U("の切り替えに失敗しました ") + QString::fromUtf8(e.what()));
        // Ends the loop: if the first kind fails, the second is not tried, while a first kind
        // already switched stays so, each having its own transaction.
        throw;
      }
      FSession->SchemaChanged();
      Log(U("○") + U(k.Caption) + U("の8%用メニューを適用しました"));
    } else if (FSession->TableExists(U(k.Old))) {
      Log(U("□") + U(k.Caption) + U("の8%用メニューは適用済みです"));
    }
  }
}

// The order matters. CheckShopCustomer may insert a customer without a key, which
// CheckCustomerKeys then supplies, giving "1-0" in shop 1. CheckCustomerKeys also fills
// CustomerShopID in the slips, by which CheckCustomerVisitDates groups them; before that, slips
// without it would be ignored. An exception from one check keeps the later ones from running.
void TDModuleUpgrade::RunStartChecks() {
  RefreshPrepaidItemTypes();
  CheckShopCustomer();
  CheckNewMenus();
  CheckCustomerKeys();
  CheckCustomerVisitDates();
  CheckIntroMemos();
  CheckCustomerKeyIndex();
  CheckCatalogueIndexes();
  PackInShopTables();
  SwitchTo8PercentMenus();
}
