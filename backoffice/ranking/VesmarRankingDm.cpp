// The ranking data module: its components, the tax of a period, the shared helpers of the
// builds (statements, step logs, row writes, the page reads) and the shop ranking of a
// period ("~Ranking_Shop.db").
#include "backoffice/ranking/VesmarRankingDm.h"

#include "reports/VesmarReturnRateDm.h"
#include "backoffice/ranking/RankingRows.h"
#include "database/RankingColumns.h"
#include "core/model/ShopClasses.h"
#include "core/model/TaxRules.h"
#include "core/model/VesmarValueItems.h"
#include "core/settings/VesmarEnvironments.h"
#include "platform/rtl/SysUtils.h"

#include <chrono>

// ---- the rows ------------------------------------------------------------------------------

void TRankingColumns::Add(const QString& name, const QString& type, bool hidden) {
  // Names are indexed in upper case, so lookups ignore case. The position is taken before the
  // column is appended, which makes it the index the column is about to get.
  FIndex.insert(name.toUpper(), Count());
  FColumns.push_back({name, type, hidden});
}

// A size of 0 leaves the type letter alone; type A with size 40 gives "A40", the form that Define
// hands to AddParadox.
void TRankingColumns::Add(const TRankingColumnDef& def) {
  Add(QString::fromUtf8(def.Name), QChar::fromLatin1(def.Type) + (def.Size > 0 ? QString::number(def.Size) : QString()));
}

int TRankingColumns::IndexOf(const QString& name) const { return FIndex.value(name.toUpper(), -1); }

// Unlike IndexOf, which answers -1, this raises for an unknown name, so a misspelt column stops
// the build instead of indexing outside the row.
int TRankingColumns::operator[](const QString& name) const {
  const int index = IndexOf(name);
  if (index < 0)
    throw EDatabaseError(QStringLiteral("ランキングの列がありません: ") + name, TDbErrorKind::UnknownField);
  return index;
}

// The old definitions are cleared first, so a table can be defined again; BuildShopData does this
// before each CreateTable.
void TRankingColumns::Define(TTable& table, const QString& primaryKey) const {
  table.FieldDefs().Clear();
  table.IndexDefs().Clear();
  for (const TRankingColumn& c : FColumns) table.FieldDefs().AddParadox(c.Name, c.Type);
  table.IndexDefs().Add(QString(), primaryKey, ixPrimary);
}

// Writes the rows with one parameterised INSERT. Names, marks and values all follow the order of
// columns, so a row must hold a value for each column at the same position. The result is the
// number of rows the table accepted, which can be lower than rows.size().
int InsertRankingRows(TDbSession& session, const QString& table, const TRankingColumns& columns,
                      const std::vector<const TRankingValues*>& rows) {
  QStringList names, marks;
  for (int c = 0; c < columns.Count(); ++c) {
    names << session.FieldIdent(table, columns.At(c).Name);
    marks << QStringLiteral("?");
  }
  const QString sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                          .arg(session.TableIdent(table), names.join(u','), marks.join(u','));
  // Column types starting with A are text; their values are fitted to the column before the
  // insert, while empty values and other types are bound as they are.
  std::vector<bool> text(static_cast<size_t>(columns.Count()));
  for (int c = 0; c < columns.Count(); ++c)
    text[static_cast<size_t>(c)] = columns.At(c).Type.startsWith(u'A');
  int written = 0;
  QVariantList values;
  for (const TRankingValues* row : rows) {
    values.clear();
    for (int c = 0; c < columns.Count(); ++c) {
      const QVariant& v = (*row)[static_cast<size_t>(c)];
      values << (text[static_cast<size_t>(c)] && RankingHasValue(v)
                     ? session.FitTextToColumn(table, columns.At(c).Name, v.toString())
                     : v);
    }
    // Only database errors are swallowed, one row at a time; anything else ends the loop and
    // reaches the caller. The transaction belongs to the caller too.
    try {
      session.ExecNative(sql, values);
      ++written;
    } catch (const EDatabaseError&) {
      // A row the table refuses is left out; the others are written.
    }
  }
  return written;
}

// Gives a column name not yet in used and records it there in upper case, to match the case-blind
// lookup of TRankingColumns. An empty caption with id 7 gives "項目_7"; if that is taken as well,
// "項目_7_2", then "項目_7_3" and so on. Captions need the same used set throughout one table, or two
// columns could get one name.
QString RankingUniqueColumnName(const QString& caption, int id, const QString& suffix, QSet<QString>& used) {
  QString name = caption + suffix;
  if (caption.isEmpty() || used.contains(name.toUpper())) {
    const QString base = (caption.isEmpty() ? QStringLiteral("項目") : caption) + u'_' + QString::number(id);
    name = base;
    for (int n = 2; used.contains(name.toUpper()); ++n) name = base + u'_' + QString::number(n);
  }
  used.insert(name.toUpper());
  return name;
}

void RankingSetCountAndSales(TRankingValues& row, const TRankingColumns& c, const char16_t* countColumn,
                             int count, const char16_t* salesColumn, Currency sales) {
  RankingSet(row, c, countColumn, count);
  RankingSet(row, c, salesColumn, RankingMoney(sales));
}

void RankingSetCustomerType(TRankingValues& row, const TRankingColumns& c, int type, int count,
                            Currency sales) {
  // The two tests stand side by side because the shop customers have their own pair of columns.
  // Types 1 to 3 pick entry type - 1 of the column arrays, so type 2 uses entry 1; other values
  // write nothing.
  if (type == RankingShopCustomers) RankingSetCountAndSales(row, c, u"店舗客数", count, u"店舗客売上", sales);
  if (type >= 1 && type <= 3)
    RankingSetCountAndSales(row, c, RankingTypeCountColumns[type - 1], count,
                            RankingTypeSalesColumns[type - 1], sales);
}

void RankingSetApproach(TRankingValues& row, const TRankingColumns& c, int itemType, int count,
                        Currency sales) {
  // Item types other than 0 and 1 leave the row untouched.
  if (itemType == 0) RankingSetCountAndSales(row, c, u"技術AP件数", count, u"技術AP売上", sales);
  if (itemType == 1) RankingSetCountAndSales(row, c, u"店販AP件数", count, u"店販AP売上", sales);
}

void RankingSetTechCount(TRankingValues& row, const TRankingColumns& c, int count, Currency sales) {
  RankingSet(row, c, u"技術客数", count);
  // Without customers the average stays empty instead of dividing by zero. Sales of 90,000 from 12
  // customers give 7,500.
  RankingSet(row, c, u"客単価", count > 0 ? RankingMoney(sales / static_cast<double>(count)) : QVariant());
}

// Packs year and month into one number that sorts by time: a day in March 2024 gives 202403.
int RankingYearMonth(TDateTime date) {
  int y = 0, m = 0, d = 0;
  DecodeDate(date, y, m, d);
  return y * 100 + m;
}

// ---- the module ----------------------------------------------------------------------------

namespace {

// The columns of "~Ranking_Shop.db" in table order; hidden ones are not offered by the pages.
const TRankingColumns& RankingShopColumns() {
  // Built once, on the first call, and shared afterwards. ID has to stay the first entry, because
  // BuildShopData writes the shop ID to position 0 without looking it up.
  static const TRankingColumns columns = [] {
    TRankingColumns c;
    const struct {
      const char16_t* Name;
      const char16_t* Type;
      bool Hidden;
    } fields[] = {
        {u"ID", u"S", false},           {u"店舗名", u"A40", false},     {u"技術売上", u"$", false},
        {u"店販売上", u"$", false},     {u"総売上", u"$", false},       {u"スタッフ数", u"N", true},
        {u"一人売上(技)", u"$", false}, {u"一人売上(総)", u"$", false}, {u"新規客数", u"I", false},
        {u"再来客数", u"I", false},     {u"固定客数", u"I", false},     {u"店舗客数", u"I", false},
        {u"総客数", u"I", false},       {u"指名客数", u"I", false},     {u"紹介客数", u"I", false},
        {u"新規売上", u"$", false},     {u"再来売上", u"$", false},     {u"固定売上", u"$", false},
        {u"店舗客売上", u"$", false},   {u"指名売上", u"$", false},     {u"紹介売上", u"$", false},
        {u"技術客数", u"I", false},     {u"客単価", u"$", false},       {u"新規再来率", u"N", false},
        {u"再来固定率", u"N", false},   {u"固定再来率", u"N", false},   {u"技術AP件数", u"I", false},
        {u"技術AP売上", u"$", false},   {u"店販AP件数", u"I", false},   {u"店販AP売上", u"$", false},
        {u"備考", u"A100", true},       {u"ShopSortIndex", u"S", true},
    };
    for (const auto& f : fields) c.Add(QString::fromUtf16(f.Name), QString::fromUtf16(f.Type), f.Hidden);
    return c;
  }();
  return columns;
}

const QString RankingShopTable = QStringLiteral("~Ranking_Shop.db");
const QString RankingTechTable = QStringLiteral("~Ranking_Tech.db");
const QString RankingStaffTable = QStringLiteral("~Ranking_Staff.db");

}  // namespace

TDModuleRanking::TDModuleRanking()
    : TableRanking_Shop(AddComponent<TTable>(QStringLiteral("TableRanking_Shop"))),
      TableRanking_Staff(AddComponent<TTable>(QStringLiteral("TableRanking_Staff"))),
      QueryRanking(AddComponent<TQuery>(QStringLiteral("QueryRanking"))),
      TableRanking_Tech(AddComponent<TTable>(QStringLiteral("TableRanking_Tech"))),
      QueryTool(AddComponent<TQuery>(QStringLiteral("QueryTool"))),
      QueryTool2(AddComponent<TQuery>(QStringLiteral("QueryTool2"))),
      TableRanking_Shop_Gb(AddComponent<TTable>(QStringLiteral("TableRanking_Shop_Gb"))),
      TableRanking_Staff_Gb(AddComponent<TTable>(QStringLiteral("TableRanking_Staff_Gb"))),
      QueryRet1(AddComponent<TQuery>(QStringLiteral("QueryRet1"))),
      QueryRet2(AddComponent<TQuery>(QStringLiteral("QueryRet2"))),
      QueryRet3(AddComponent<TQuery>(QStringLiteral("QueryRet3"))) {
  TableRanking_Shop.SetTableName(RankingShopTable);
  RankingShopColumns().Define(TableRanking_Shop, QStringLiteral("ID"));
  TableRanking_Staff.SetTableName(RankingStaffTable);
  TableRanking_Tech.SetTableName(RankingTechTable);
  TableRanking_Shop_Gb.SetTableName(QStringLiteral("Ranking_Shop.db"));
  TableRanking_Staff_Gb.SetTableName(QStringLiteral("Ranking_Staff.db"));
  // OpenRanking compares against this field and not the constant, so the staff table it accepts
  // follows the field.
  FStaffTableName = RankingStaffTable;
  // The clock is a replaceable function, and Ticks answers 0 when it is empty. A steady clock
  // keeps the step times right when the system time is changed.
  TickCount = [] {
    return static_cast<qint64>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                   std::chrono::steady_clock::now().time_since_epoch())
                                   .count());
  };
}

TDModuleRanking::~TDModuleRanking() = default;

TDModuleRanking* GetDModuleRanking() { return GetDataModuleInstance<TDModuleRanking>(); }

void TDModuleRanking::DataModuleCreate() {
  // The tax list exists only from here on, and MakeTaxInfoList, ConvertMoney and RowTax use it
  // without a check, so this must run before a build.
  TDModuleCustom::DataModuleCreate();
  FTaxInfoList = std::make_unique<TShopTaxInfoList>(true);
  FLogLines = std::make_unique<TStringList>();
}

// ---- tax of a period -------------------------------------------------------------------

int TDModuleRanking::MakeTaxInfoList(TDateTime start, TDateTime end) {
  // Gives each shop of ShopList one tax type and one rate for the period, decided by its slips.
  // The type is the one with more slips: 120 slips of type 1 against 80 of type 2 give type 1.
  // Equal numbers, including no slips at all, fall back to the type in Environment, or to 1
  // without one.
  FTaxInfoList->Clear();
  TDataSetCloser closer(QueryTool);
  QueryTool.Close();
  QueryTool.SetSQLText(QStringLiteral(
      "SELECT R.ShopID, R.TaxType, COUNT(R.SlipID) AS CNT, MAX(R.TaxRate) AS MaxRate FROM \"Slip_R.db\" R "
      "WHERE R.\"Date\" BETWEEN :START AND :END GROUP BY R.ShopID, R.TaxType"));
  // Dropping the time of day makes both ends whole dates, and BETWEEN includes them both.
  QueryTool.ParamByName(QStringLiteral("START")).SetAsDate(std::floor(start));
  QueryTool.ParamByName(QStringLiteral("END")).SetAsDate(std::floor(end));
  QueryTool.Open();
  // (shop, type) -> slips and highest rate.
  QHash<QPair<int, int>, QPair<int, double>> counts;
  for (; !QueryTool.Eof(); QueryTool.Next()) {
    const TField& shop = QueryTool.FieldByName(QStringLiteral("ShopID"));
    const TField& type = QueryTool.FieldByName(QStringLiteral("TaxType"));
    // Slips without a shop or a tax type cannot be assigned to an entry and are passed over.
    if (shop.IsNull() || type.IsNull()) continue;
    counts.insert({shop.AsInteger(), type.AsInteger()},
                  {RankingInt(QueryTool, "CNT"), QueryTool.FieldByName(QStringLiteral("MaxRate")).AsFloat()});
  }
  int added = 0;
  for (TShop* shop : *ShopList) {
    auto info = TShopTaxInfo::New();
    info->SetID(shop->ID());
    // The value -1 marks a shop for which no slips were found, so that a stored rate of 0 still
    // counts as a rate.
    double rate = -1.0;
    int slips[3] = {0, 0, 0};
    // All three types take part in the highest rate, type 0 included, though only types 1 and 2
    // are compared for the tax type.
    for (int type = 0; type <= 2; ++type) {
      auto it = counts.constFind({shop->ID(), type});
      if (it == counts.constEnd()) continue;
      slips[type] = it->first;
      if (it->second > rate) rate = it->second;
    }
    // Slips without tax do not vote.
    if (slips[1] == slips[2])
      info->TaxType = Environment ? Environment->TaxType : 1;
    else
      info->TaxType = slips[1] > slips[2] ? 1 : 2;
    // A shop without slips in the period gets the consumption tax rate of today.
    info->TaxRate = rate < 0 ? GetConsumptionTaxRate(Date()) : rate;
    // Counts the entries the list took, which is what the method returns.
    if (FTaxInfoList->Add(std::move(info)) >= 0) ++added;
  }
  return added;
}

// Converts an amount from the shop's tax type to the display mode of the build. It reads FTaxMode,
// FPeriodStart and the tax list, so all three must be set for the period before a step calls it. A
// shop missing from the list is converted by the tax type and rate of the period's first day.
Currency TDModuleRanking::ConvertMoney(int shopID, Currency amount) const {
  uint8_t type = 0;
  double rate = 0;
  if (!FTaxInfoList->GetTaxInfo(shopID, type, rate)) {
    type = static_cast<uint8_t>(Environment ? Environment->GetTaxTypeOfDate(FPeriodStart) : 1);
    rate = GetConsumptionTaxRate(FPeriodStart);
  }
  return PriceForTaxMode(type, FTaxMode, amount, rate);
}

// Looks the shop up as ConvertMoney does, but falls back to the tax of the given date instead of
// the period's first day, and hands type and rate back without converting anything.
void TDModuleRanking::RowTax(int shopID, TDateTime date, int& taxType, double& taxRate) const {
  uint8_t type = 0;
  if (FTaxInfoList->GetTaxInfo(shopID, type, taxRate)) {
    taxType = type;
    return;
  }
  taxType = Environment ? Environment->GetTaxTypeOfDate(date) : 1;
  taxRate = GetConsumptionTaxRate(date);
}

// ---- shared helpers --------------------------------------------------------------------

void TDModuleRanking::RunPeriodBuild(const QString& table, const std::function<void()>& steps) {
  // Releases FRows on each way out, including a rethrown error. The caller must have filled FRows
  // before the call, and nothing may use it afterwards.
  struct TFreeRows {
    std::unique_ptr<TRankingPeriodRows>& Rows;
    ~TFreeRows() { Rows.reset(); }
  } freeRows{FRows};
  // The pointers lead into FRows->Rows without copying, so the rows must stay in place until the
  // insert is done. The kind of transaction follows the table name: a work table or a data file.
  const auto write = [&] {
    std::vector<const TRankingValues*> rows;
    for (const auto& [id, values] : FRows->Rows) rows.push_back(&values);
    TDbTransaction transaction(Session(), TDbSession::IsWorkTableName(table)
                                              ? TDbSession::TWrites::WorkTablesOnly
                                              : TDbSession::TWrites::DataFile);
    InsertRankingRows(*Session(), table, FRows->Columns, rows);
    transaction.Commit();
  };
  // When a step fails, the figures gathered so far are still written before the error goes on. If
  // the named customers' step of the shop ranking fails, the table holds the sales and customer
  // counts of the steps before it, and the later columns stay empty.
  try {
    steps();
  } catch (...) {
    QueryRanking.Close();
    try {
      write();
    } catch (const std::exception&) {
      // The step's error is the one the caller gets.
    }
    throw;
  }
  // The step query is closed before the table is written, here as on the failing path.
  QueryRanking.Close();
  write();
}

// Every step shares QueryRanking, so the returned query holds its rows only until the next
// OpenStep or OpenRanking. The statement must contain :START and :END.
TQuery& TDModuleRanking::OpenStep(const QString& sql, TDateTime start, TDateTime end) {
  QueryRanking.Close();
  QueryRanking.SetSQLText(sql);
  QueryRanking.ParamByName(QStringLiteral("START")).SetAsDate(std::floor(start));
  QueryRanking.ParamByName(QStringLiteral("END")).SetAsDate(std::floor(end));
  // The shop range is optional: statements without these parameters run over all shops.
  if (TParam* p = QueryRanking.Params().FindParam(QStringLiteral("STARTSHOPID"))) p->SetAsInteger(FShopLow);
  if (TParam* p = QueryRanking.Params().FindParam(QStringLiteral("ENDSHOPID"))) p->SetAsInteger(FShopHigh);
  QueryRanking.Open();
  return QueryRanking;
}

qint64 TDModuleRanking::Ticks() const { return TickCount ? TickCount() : 0; }

void TDModuleRanking::TimeStep(TStringList& log, const QString& label, const std::function<void()>& step) {
  const qint64 before = Ticks();
  step();
  // Reached only when the step succeeds, so a step that throws leaves no line in the log.
  log.Add(label + QString::number(Ticks() - before));
}

QString TDModuleRanking::LogFileName(const QString& name) {
  // An empty name means logging is off, and SaveLog then returns without writing.
  if (!Environment || Environment->LogDir.isEmpty()) return {};
  return IncludeTrailingPathDelimiter(Environment->LogDir) + name;
}

void TDModuleRanking::SaveLog(const TStringList& lines, const QString& name) {
  const QString file = LogFileName(name);
  if (file.isEmpty()) return;
  try {
    lines.SaveToFile(file, TSharedFileKind::Plain);
  } catch (const std::exception&) {
    // A step log is an aid: one that cannot be written changes nothing of the build.
  }
}

// ---- reading the work tables -----------------------------------------------------------

TQuery& TDModuleRanking::OpenRanking(const QString& tableName, const QString& column, bool descending) {
  // Opens a finished ranking table sorted by one column. Table and column names cannot be bound as
  // parameters, so the table must be one of the three rankings and the column must be found in it
  // before either goes into the statement. Names are compared without extension and case.
  const QString table = TDbSession::StripTableName(tableName);
  bool known = false;
  for (const QString& t : {RankingShopTable, RankingTechTable, FStaffTableName})
    known = known || TDbSession::StripTableName(t).compare(table, Qt::CaseInsensitive) == 0;
  if (!known)
    throw EDatabaseError(QStringLiteral("ランキングの表ではありません: ") + tableName,
                         TDbErrorKind::UnknownTable);
  // Both names are the catalogue's: an unknown column raises before anything runs.
  const QString field = Session()->FieldIdent(table, column);
  // This is the query the build steps use, so a page loses its open rows when a build starts.
  QueryRanking.Close();
  QueryRanking.SetSQLText(QStringLiteral("SELECT R.* FROM %1 R ORDER BY R.%2%3")
                              .arg(TDbSession::QuoteIdent(table + QStringLiteral(".db")), field,
                                   descending ? QStringLiteral(" DESC") : QString()));
  QueryRanking.Open();
  return QueryRanking;
}

// The names come from the table as it exists, so columns added by a build appear too. Hidden
// columns are dropped for the shop table and ShopSortIndex for the technique table; other tables
// list every column.
QStringList TDModuleRanking::VisibleColumns(const QString& tableName) {
  const QString table = TDbSession::StripTableName(tableName);
  const bool shop = table.compare(TDbSession::StripTableName(RankingShopTable), Qt::CaseInsensitive) == 0;
  const bool tech = table.compare(TDbSession::StripTableName(RankingTechTable), Qt::CaseInsensitive) == 0;
  QStringList names;
  for (const TDbColumnInfo& c : Session()->Columns(table)) {
    // Contains has to come first, because the lookup by name raises for a column outside the fixed
    // list.
    if (shop && RankingShopColumns().Contains(c.Name) &&
        RankingShopColumns().At(RankingShopColumns()[c.Name]).Hidden)
      continue;
    if (tech && c.Name.compare(QStringLiteral("ShopSortIndex"), Qt::CaseInsensitive) == 0) continue;
    names << c.Name;
  }
  return names;
}

// A null item, or one for which no column was recorded, gives an empty name.
QString TDModuleRanking::TechRateColumnName(const TLargeCategoryAnalyzeItem* item) const {
  return item ? FTechColumns.value(item->ID()) : QString();
}

QString TDModuleRanking::DailyValueColumnName(const TVesmarValueItem* item) const {
  return item ? FDailyColumns.value(item->ID()) : QString();
}

// ---- shop ranking of a period ----------------------------------------------------------

void TDModuleRanking::BuildShopData(int visitTypeID, uint8_t taxMode, TDateTime start, TDateTime end) {
  // Mode and period start come first because ConvertMoney reads them in the steps, and the tax
  // list must be ready before the first amount is converted.
  FTaxMode = taxMode;
  FPeriodStart = start;
  MakeTaxInfoList(start, end);
  TStringList log;
  // The table is closed before it is defined and created anew, so no rows of an earlier period
  // remain.
  TableRanking_Shop.Close();
  RankingShopColumns().Define(TableRanking_Shop, QStringLiteral("ID"));
  TableRanking_Shop.CreateTable();
  FRows = std::make_unique<TRankingPeriodRows>();
  FRows->Columns = RankingShopColumns();
  const int cName = RankingShopColumns()[RankingName(u"店舗名")],
            cSort = RankingShopColumns()[RankingName(u"ShopSortIndex")];
  // The enabled shops get their rows here, before any step runs. The steps only fill existing
  // rows, so figures of a disabled shop are dropped, and a shop without slips still appears with
  // empty figures.
  for (TShop* shop : *ShopList) {
    if (!shop->GetEnabled()) continue;
    TRankingValues& row = FRows->Add(shop->ID());
    row[0] = shop->ID();
    row[static_cast<size_t>(cName)] = shop->GetCaption();
    row[static_cast<size_t>(cSort)] = shop->SortIndex();
  }
  RunPeriodBuild(RankingShopTable, [&] {
    // The sales step has to run before AddShopStaffData, which divides the sales columns by the
    // staff count.
    TimeStep(log, QStringLiteral("AddSalesData:"), [&] { AddShopSalesData(visitTypeID, start, end); });
    TimeStep(log, QStringLiteral("AddCustomerCountData:"),
             [&] { AddShopCustomerCountData(visitTypeID, start, end); });
    TimeStep(log, QStringLiteral("AddCustomerTypeData:"),
             [&] { AddShopCustomerTypeData(visitTypeID, start, end); });
    TimeStep(log, QStringLiteral("AddNamedData:"), [&] { AddShopNamedData(visitTypeID, start, end); });
    TimeStep(log, QStringLiteral("AddIntroduceData:"),
             [&] { AddShopIntroduceData(visitTypeID, start, end); });
    TimeStep(log, QStringLiteral("AddTechCountData:"),
             [&] { AddShopTechCountData(visitTypeID, start, end); });
    TimeStep(log, QStringLiteral("AddReturnRateData:"),
             [&] { AddShopReturnRateData(visitTypeID, start, end); });
    TimeStep(log, QStringLiteral("AddStaffData:"), [&] { AddShopStaffData(visitTypeID, start, end); });
    TimeStep(log, QStringLiteral("AddApData:"), [&] { AddShopApData(visitTypeID, start, end); });
  });
  // Not reached when a step fails, since RunPeriodBuild passes the error on; the log is saved for
  // complete builds only.
  SaveLog(log, QStringLiteral("BuildRanking_ShopData.log"));
}

namespace {

// Walks the open step query; each row of a shop with a row in the build goes to use.
void RankingForEachShop(TQuery& q, TRankingPeriodRows& rows,
                        const std::function<void(TRankingValues&, int shopID)>& use) {
  // Closes the query when the walk ends, also when use throws. The shop field is fetched once and
  // follows the cursor.
  TDataSetCloser closer(q);
  const TField& shop = q.FieldByName(QStringLiteral("ShopID"));
  for (; !q.Eof(); q.Next()) {
    if (shop.IsNull()) continue;
    const int shopID = shop.AsInteger();
    if (TRankingValues* row = rows.Find(shopID)) use(*row, shopID);
  }
}

}  // namespace

// The visit type is not used here: of the shop steps, only the return rates and the staff count
// are narrowed by it. Claim slips are included in these sums.
void TDModuleRanking::AddShopSalesData(int, TDateTime start, TDateTime end) {
  TQuery& q = OpenStep(
      QStringLiteral("SELECT R.ShopID, SUM(R.TechSalesWithoutTax) AS TechSales, SUM(R.ItemSalesWithoutTax) "
                     "AS ItemSales, SUM(R.TotalSalesWithoutTax) AS TotalSales FROM \"Slip_R.db\" R "
                     "WHERE R.\"Date\" BETWEEN :START AND :END GROUP BY R.ShopID"),
      start, end);
  const TRankingColumns& c = FRows->Columns;
  RankingForEachShop(q, *FRows, [&](TRankingValues& row, int shop) {
    RankingSet(row, c, u"技術売上", RankingMoney(ConvertMoney(shop, RankingMoneyField(q, "TechSales"))));
    RankingSet(row, c, u"店販売上", RankingMoney(ConvertMoney(shop, RankingMoneyField(q, "ItemSales"))));
    // The total is converted from its own sum, not added up from the two converted columns.
    RankingSet(row, c, u"総売上", RankingMoney(ConvertMoney(shop, RankingMoneyField(q, "TotalSales"))));
  });
}

// Claims are left out here although their sales are in the step above. A shop with claims only
// gets no result row, so its count stays empty instead of 0.
void TDModuleRanking::AddShopCustomerCountData(int, TDateTime start, TDateTime end) {
  TQuery& q =
      OpenStep(QStringLiteral("SELECT R.ShopID, COUNT(R.SlipID) AS CNT FROM \"Slip_R.db\" R WHERE R.\"Date\" "
                              "BETWEEN :START AND :END AND %1 GROUP BY R.ShopID")
                   .arg(RankingNotClaim("R")),
               start, end);
  RankingForEachShop(q, *FRows, [&](TRankingValues& row, int) {
    RankingSet(row, FRows->Columns, u"総客数", RankingInt(q, "CNT"));
  });
}

void TDModuleRanking::AddShopCustomerTypeData(int, TDateTime start, TDateTime end) {
  // The customer types and the shop customers in one statement.
  const QString key = RankingCustomerTypeKey("R");
  // The key expression puts each slip into one group, so a shop can return several rows, one per
  // key. The grouping must repeat the selected expression exactly.
  TQuery& q = OpenStep(
      QStringLiteral("SELECT R.ShopID, %1 AS TypeKey, COUNT(R.SlipID) AS CNT, SUM(R.TechSalesWithoutTax) AS "
                     "Sales FROM \"Slip_R.db\" R WHERE R.\"Date\" BETWEEN :START AND :END AND %2 AND %3 "
                     "GROUP BY R.ShopID, %1")
          .arg(key, RankingNotClaim("R"), RankingCustomerOrShopCustomer("R")),
      start, end);
  // Each result row fills a different pair of columns of the same shop row, so the rows do not
  // overwrite one another.
  RankingForEachShop(q, *FRows, [&](TRankingValues& row, int shop) {
    RankingSetCustomerType(row, FRows->Columns, RankingInt(q, "TypeKey"), RankingInt(q, "CNT"),
                           ConvertMoney(shop, RankingMoneyField(q, "Sales")));
  });
}

// A slip can have several visit rows, so customers are counted by distinct slip while the sales of
// all its named rows are added. One slip with named rows of 5,000 and 3,000 gives one customer and
// 8,000. An empty NamedStaffID fails the comparison and is left out like 0.
void TDModuleRanking::AddShopNamedData(int, TDateTime start, TDateTime end) {
  TQuery& q = OpenStep(
      QStringLiteral("SELECT V.ShopID, COUNT(DISTINCT V.SlipID) AS CNT, SUM(V.TechSalesWithoutTax) AS Sales "
                     "FROM \"Slip_V.db\" V WHERE V.\"Date\" BETWEEN :START AND :END AND %1 AND "
                     "V.NamedStaffID>0 GROUP BY V.ShopID")
          .arg(RankingNotClaim("V")),
      start, end);
  RankingForEachShop(q, *FRows, [&](TRankingValues& row, int shop) {
    RankingSetCountAndSales(row, FRows->Columns, u"指名客数", RankingInt(q, "CNT"), u"指名売上",
                            ConvertMoney(shop, RankingMoneyField(q, "Sales")));
  });
}

// Slips with an introduction type above 0 count, claims excepted; both figures come from the same
// slips.
void TDModuleRanking::AddShopIntroduceData(int, TDateTime start, TDateTime end) {
  TQuery& q = OpenStep(
      QStringLiteral("SELECT R.ShopID, COUNT(R.SlipID) AS CNT, SUM(R.TechSalesWithoutTax) AS Sales FROM "
                     "\"Slip_R.db\" R WHERE R.\"Date\" BETWEEN :START AND :END AND %1 AND "
                     "R.IntroducedType>0 GROUP BY R.ShopID")
          .arg(RankingNotClaim("R")),
      start, end);
  RankingForEachShop(q, *FRows, [&](TRankingValues& row, int shop) {
    RankingSetCountAndSales(row, FRows->Columns, u"紹介客数", RankingInt(q, "CNT"), u"紹介売上",
                            ConvertMoney(shop, RankingMoneyField(q, "Sales")));
  });
}

// The average price is formed from the same slips that are counted: the sum is converted first,
// then divided by the count in RankingSetTechCount.
void TDModuleRanking::AddShopTechCountData(int, TDateTime start, TDateTime end) {
  TQuery& q = OpenStep(
      QStringLiteral("SELECT R.ShopID, COUNT(R.SlipID) AS CNT, SUM(R.TechSalesWithoutTax) AS Sales FROM "
                     "\"Slip_R.db\" R WHERE R.\"Date\" BETWEEN :START AND :END AND %1 AND R.TechCount>0 "
                     "GROUP BY R.ShopID")
          .arg(RankingNotClaim("R")),
      start, end);
  RankingForEachShop(q, *FRows, [&](TRankingValues& row, int shop) {
    RankingSetTechCount(row, FRows->Columns, RankingInt(q, "CNT"),
                        ConvertMoney(shop, RankingMoneyField(q, "Sales")));
  });
}

void TDModuleRanking::AddShopReturnRateData(int visitTypeID, TDateTime, TDateTime end) {
  // The rates describe one month, not the period: the month of the period's end, moved back by
  // ReturnMonths, so that customers have had time to come again. An end of 20 June 2024 with
  // ReturnMonths 3 gives March 2024.
  const TRankingEnv& env = Environment->Ranking;
  const TDateTime reference = IncMonth(StartOfTheMonth(end), -env.ReturnMonths);
  const auto year = static_cast<uint16_t>(YearOf(reference));
  const auto month = static_cast<uint16_t>(MonthOf(reference));
  const TRankingColumns& c = FRows->Columns;
  // The month's visits and their next visits are gathered once, for every shop's counts.
  bool gathered = false;
  for (auto& [shopID, row] : FRows->Rows) {
    QString remark;
    TDModuleReturnRate* rates = GetDModuleReturnRate();
    // The later calls pass no year or month and rely on what the first call gathered, so the first
    // shop must take the full call.
    TQuery& q = gathered ? rates->GetReturnRateByCustomerTypeOfLastChain(env.ReturnRateSpan, visitTypeID, shopID)
                         : rates->GetReturnRateByCustomerType(year, month, env.ReturnRateSpan, visitTypeID, shopID);
    gathered = true;
    {
      // The query arrives closed from the return rate module and is opened here; the closer ends
      // it before the next shop asks for its own.
      TDataSetCloser closer(q);
      q.Open();
      for (; !q.Eof(); q.Next()) {
        const int type = RankingInt(q, "CustomerTypeID");
        const int customers = RankingInt(q, "CustomerCount");
        const int returns = RankingInt(q, "ReturnCount");  // empty reads as 0
        // Without customers the rate stays empty. With 3 returns from 12 customers the rate is
        // 0.25.
        if (customers > 0 && type >= 1 && type <= 3)
          RankingSet(row, c, RankingTypeRateColumns[type - 1], static_cast<double>(returns) / customers);
        // The remark keeps the raw counts behind the rates for every type returned, also those
        // without a rate column; the example above for type 1 reads "[1]3/12 ".
        remark += QStringLiteral("[%1]%2/%3 ").arg(type).arg(returns).arg(customers);
      }
    }
    RankingSet(row, c, u"備考", remark);
  }
}

// Averages the staff count of the daily visit rows. The join by shop and date drops holidays, so
// closed days do not lower the average, and the visit type narrows the rows when the condition
// asks for it.
void TDModuleRanking::AddShopStaffData(int visitTypeID, TDateTime start, TDateTime end) {
  TQuery& q =
      OpenStep(QStringLiteral("SELECT V.ShopID, AVG(V.Count_Staff) AS StaffCount FROM \"D_Visit.db\" V, "
                              "\"D_Shop.db\" S WHERE V.ShopID=S.ShopID AND V.\"Date\"=S.\"Date\" AND "
                              "S.IsHoliday=false AND V.\"Date\" BETWEEN :START AND :END%1 GROUP BY V.ShopID")
                   .arg(RankingVisitCondition("V", visitTypeID)),
               start, end);
  const TRankingColumns& c = FRows->Columns;
  RankingForEachShop(q, *FRows, [&](TRankingValues& row, int) {
    // The sales read below were already converted by AddShopSalesData and must not be converted
    // again. Technique sales of 1,200,000 with an average of 4.8 staff give 250,000 per person.
    const double staff = q.FieldByName(QStringLiteral("StaffCount")).AsFloat();
    if (staff > 0) {
      // An empty sales column counts as 0.
      RankingSet(row, c, u"一人売上(技)",
                 RankingMoney(RankingMoneyOf(RankingGet(row, c, u"技術売上")) / staff));
      RankingSet(row, c, u"一人売上(総)",
                 RankingMoney(RankingMoneyOf(RankingGet(row, c, u"総売上")) / staff));
    } else {
      // Without staff there is no meaningful share, so both columns are emptied instead of
      // dividing by zero.
      RankingSet(row, c, u"一人売上(技)", QVariant());
      RankingSet(row, c, u"一人売上(総)", QVariant());
    }
  });
}

// Sums the approaches by shop and item type, with no condition on visit type or claims. A shop can
// return a row for technique and one for retail, and RankingSetApproach sends each to its own
// columns.
void TDModuleRanking::AddShopApData(int, TDateTime start, TDateTime end) {
  TQuery& q = OpenStep(
      QStringLiteral("SELECT AP.ShopID, AP.ItemType, SUM(AP.ApCount) AS ApCount, SUM(AP.ApSales) AS ApSales "
                     "FROM \"Slip_AP.db\" AP WHERE AP.\"Date\" BETWEEN :START AND :END%1 "
                     "GROUP BY AP.ShopID, AP.ItemType")
          .arg(QString()),
      start, end);
  const TRankingColumns& c = FRows->Columns;
  RankingForEachShop(q, *FRows, [&](TRankingValues& row, int shop) {
    RankingSetApproach(row, c, RankingInt(q, "ItemType"), RankingInt(q, "ApCount"),
                       ConvertMoney(shop, RankingMoneyField(q, "ApSales")));
  });
}
