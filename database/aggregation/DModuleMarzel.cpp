/*
 * Copies one shop's slips, slip lines and the staff from the data tables into the records of an
 * export builder, and runs that export over ShopList. The three loaders share the one query
 * QuerySlip: each closes it, sets its own SQL and leaves it closed, so they can only run one after
 * another. Every row becomes one builder record, with null numbers and amounts read as zero and
 * each sales amount turned into a pair by the slip's tax type and rate. RunMarzelExport gives each
 * shop its own builder, fills it through LoadUpdateData and then has it build the package.
 */
#include "database/aggregation/DModuleMarzel.h"

#include "core/model/ShopClasses.h"
#include "core/settings/VesmarEnvironments.h"

#include <memory>

namespace {

// Closes the query on every path.
struct MarzelQueryCloser {
  TQuery& Query;
  ~MarzelQueryCloser() { Query.Close(); }
};

// Null reads as 0, so callers cannot tell an empty id from a stored 0; the checks below therefore
// test for values above 0.
int MarzelInt(TDataSet& ds, const char* name) {
  TField& f = ds.FieldByName(QLatin1String(name));
  return f.IsNull() ? 0 : static_cast<int>(f.AsInteger());
}

Currency MarzelMoney(TDataSet& ds, const char* name) {
  TField& f = ds.FieldByName(QLatin1String(name));
  return f.IsNull() ? Currency() : f.AsCurrency();
}

// Full years from the birthday to the day; -1 without a birthday.
int MarzelAge(TDateTime birthday, TDateTime day) {
  // A date value counts whole days, so anything below 1 holds no day; LoadSlips passes 0 for a
  // null birthday.
  if (birthday < 1) return -1;
  int by, bm, bd, y, m, d;
  DecodeDate(birthday, by, bm, bd);
  DecodeDate(day, y, m, d);
  int age = y - by;
  // One year less while this year's birthday is still ahead: born 1990-06-15, the age is 22 on
  // 2013-06-14 and 23 a day later.
  if (m < bm || (m == bm && d < bd)) --age;
  return age;
}

// The pair (without tax, with tax) of a stored amount: tax type 1 stores it without tax.
void MarzelSalesPair(Currency stored, int taxType, double rate, Currency& without, Currency& with) {
  // With a rate of 0.05, a stored 1000 of type 1 gives 1000 and 1050; a stored 1050 of another
  // type gives 1000 and 1050 too. Any type but 1, including the 0 of a null field, counts as
  // stored with tax.
  if (taxType == 1) {
    without = stored;
    with = Currency(stored.ToDouble() * (1.0 + rate));
  } else {
    with = stored;
    without = Currency(stored.ToDouble() / (1.0 + rate));
  }
}

// The position is the meaning here: MarzelCategories fills the seven values in the order in which
// MarzelSetFlags reads its flags. A change to one order needs the same change in the other.
struct MarzelCategorySettings {
  int Values[7];
};

MarzelCategorySettings MarzelCategories() {
  const TMarzelEnv& e = Environment->Marzel;
  return {{e.LargeCategoryID_Cut, e.LargeCategoryID_Color, e.LargeCategoryID_Perm, e.LargeCategoryID_Treatment,
           e.LargeCategoryID_Straight, e.LargeCategoryID_Facial, e.LargeCategoryID_Relaxation}};
}

// A template because slip and slip line records are separate types that carry the same seven
// flags.
template <class T>
void MarzelSetFlags(T& r, const bool flags[7]) {
  r.IsCut = flags[0];
  r.IsColor = flags[1];
  r.IsPerm = flags[2];
  r.IsTreatment = flags[3];
  r.IsStraight = flags[4];
  r.IsFacial = flags[5];
  r.IsRelaxation = flags[6];
}

// Serves the slip and line queries, which both name SHOPID, START and END; their conditions
// include the first and the last day.
void MarzelBindPeriod(TQuery& q, int shopID, TDateTime startDate, TDateTime endDate) {
  q.ParamByName(QStringLiteral("SHOPID")).SetAsInteger(shopID);
  q.ParamByName(QStringLiteral("START")).SetAsDate(startDate);
  q.ParamByName(QStringLiteral("END")).SetAsDate(endDate);
}

}  // namespace

// The loaders use QuerySlip without testing it, so this has to run before any of them.
void TDModuleMarzel::DataModuleCreate() {
  QuerySlip = &AddComponent<TQuery>(QStringLiteral("QuerySlip"));
  TDModuleCustom::DataModuleCreate();
}

TDModuleMarzel* GetDModuleMarzel() { return GetDataModuleInstance<TDModuleMarzel>(); }

// DataKinds is a set of bits: with mdkSlip and mdkStaff set, the lines are left out. Only this
// method empties the builder; a loader called directly adds to what is there.
int TDModuleMarzel::LoadUpdateData(TMarzel_UpdateFileBuilder* builder, TDateTime startDate, TDateTime endDate) {
  builder->Clear();
  int count = 0;
  if (builder->DataKinds & mdkSlip) count += LoadSlips(builder, startDate, endDate);
  if (builder->DataKinds & mdkSlipItem) count += LoadSlipItems(builder, startDate, endDate);
  if (builder->DataKinds & mdkStaff) count += LoadStaff(builder);
  return count;
}

int TDModuleMarzel::LoadSlips(TMarzel_UpdateFileBuilder* builder, TDateTime startDate, TDateTime endDate) {
  TQuery& q = *QuerySlip;
  q.Close();
  MarzelQueryCloser closer{q};
  // The outer join keeps a slip whose customer row is missing; its birthday is then null and its
  // age becomes 0.
  q.SetSQLText(QStringLiteral(
      "SELECT R.*, C.Birthday AS CustomerBirthday FROM \"Slip_R.db\" R LEFT OUTER JOIN \"Customer.db\" C "
      "ON (C.ShopID = R.CustomerShopID AND C.CustomerID = R.CustomerID) "
      "WHERE R.ShopID = :SHOPID AND R.\"Date\" >= :START AND R.\"Date\" <= :END ORDER BY R.SlipID"));
  MarzelBindPeriod(q, builder->ShopID, startDate, endDate);
  q.Open();
  const MarzelCategorySettings categories = MarzelCategories();
  QString categoryFields[7];
  for (int i = 0; i < 7; ++i)
    categoryFields[i] = QStringLiteral("LargeTechCategory_%1").arg(categories.Values[i], 2, 10, QLatin1Char('0'));
  int count = 0;
  for (q.First(); !q.Eof(); q.Next()) {
    TMarzel_SlipData* s = builder->AddSlip();
    s->SlipID = MarzelInt(q, "SlipID");
    s->Date = q.FieldByName(QStringLiteral("Date")).AsDateTime();
    s->CustomerShopID = MarzelInt(q, "CustomerShopID");
    s->CustomerID = MarzelInt(q, "CustomerID");
    s->Sexuality = MarzelInt(q, "Sexuality");
    s->StaffID = MarzelInt(q, "StaffID");
    s->IntroducedStaffID = MarzelInt(q, "IntroducedStaffID");
    s->LastUpdate = q.FieldByName(QStringLiteral("LastUpdate")).AsDateTime();
    s->Status = 0;
    TField& birthday = q.FieldByName(QStringLiteral("CustomerBirthday"));
    // The age is that on the day of the slip, not today. The -1 for no birthday is raised to 0, so
    // 0 means unknown as well as under one year.
    s->Age = std::max(0, MarzelAge(birthday.IsNull() ? 0 : birthday.AsDateTime(), s->Date));
    s->CustomerType = q.FieldByName(QStringLiteral("IsShopCustomer")).AsBoolean() ? 0 : MarzelInt(q, "CustomerTypeID");
    const double rate = q.FieldByName(QStringLiteral("TaxRate")).AsFloat();
    // Narrowed to 1 or 2, which matches the two branches of MarzelSalesPair; null becomes 2.
    const int taxType = MarzelInt(q, "TaxType") == 1 ? 1 : 2;
    // Despite their names, the WithoutTax fields of the table hold amounts with tax unless the tax
    // type is 1, so both halves of the pair come from here.
    MarzelSalesPair(MarzelMoney(q, "TechSalesWithoutTax"), taxType, rate, s->TechSalesWithoutTax, s->TechSalesWithTax);
    MarzelSalesPair(MarzelMoney(q, "ItemSalesWithoutTax"), taxType, rate, s->ItemSalesWithoutTax, s->ItemSalesWithTax);
    MarzelSalesPair(MarzelMoney(q, "TotalSalesWithoutTax"), taxType, rate, s->TotalSalesWithoutTax,
                    s->TotalSalesWithTax);
    s->TaxType = taxType;
    // Taken from the slip as stored, not worked out as the difference of the pair.
    s->TotalTax = MarzelMoney(q, "Tax");
    s->TaxRate = rate;
    s->IsTechCustomer = MarzelInt(q, "TechCount") > 0;
    s->IsItemCustomer = MarzelInt(q, "ItemCount") > 0;
    s->IsNamed = MarzelInt(q, "NamedStaffID") > 0;
    s->IsIntroduced = MarzelInt(q, "IntroducedType") > 0 && s->IntroducedStaffID > 0;
    s->IsClaim = q.FieldByName(QStringLiteral("IsClaim")).AsBoolean();
    bool flags[7];
    for (int i = 0; i < 7; ++i) {
      // The field was chosen by the category setting: a setting of 3 reads LargeTechCategory_03. A
      // count above 0 sets the flag.
      TField& f = q.FieldByName(categoryFields[i]);
      flags[i] = !f.IsNull() && f.AsInteger() > 0;
    }
    MarzelSetFlags(*s, flags);
    ++count;
  }
  return count;
}

int TDModuleMarzel::LoadSlipItems(TMarzel_UpdateFileBuilder* builder, TDateTime startDate, TDateTime endDate) {
  TQuery& q = *QuerySlip;
  const MarzelCategorySettings categories = MarzelCategories();
  const int idChange = Environment->Marzel.IDChangeValue;
  int count = 0;
  // Two passes with the same SQL, first over the technique lines in Slip_T, then over the retail
  // lines in Slip_I. The closer sits inside the loop, so the query is closed between them.
  for (int pass = 0; pass < 2; ++pass) {
    const bool retail = pass == 1;
    q.Close();
    MarzelQueryCloser closer{q};
    q.SetSQLText(QStringLiteral("SELECT L.*, R.TaxType AS SlipTaxType, R.TaxRate AS SlipTaxRate, "
                                "R.LastUpdate AS SlipLastUpdate FROM \"%1\" L LEFT OUTER JOIN \"Slip_R.db\" R "
                                "ON (R.ShopID = L.ShopID AND R.SlipID = L.SlipID) "
                                "WHERE L.ShopID = :SHOPID AND L.\"Date\" >= :START AND L.\"Date\" <= :END "
                                "ORDER BY L.SlipID, L.No")
                     .arg(retail ? QStringLiteral("Slip_I.db") : QStringLiteral("Slip_T.db")));
    MarzelBindPeriod(q, builder->ShopID, startDate, endDate);
    q.Open();
    for (q.First(); !q.Eof(); q.Next()) {
      TMarzel_SlipItemData* s = builder->AddSlipItem();
      s->SlipID = MarzelInt(q, "SlipID");
      s->Date = q.FieldByName(QStringLiteral("Date")).AsDateTime();
      s->Status = 0;
      s->LargeCategoryID = MarzelInt(q, "LargeCategoryID");
      s->CategoryID = MarzelInt(q, "CategoryID");
      s->UnitPrice = MarzelMoney(q, "Price");
      s->Off = MarzelMoney(q, "Off");
      s->StaffID = MarzelInt(q, "StaffID");
      s->ApproachStaffID = MarzelInt(q, "ApproachStaffID");
      TField& last = q.FieldByName(QStringLiteral("SlipLastUpdate"));
      s->LastUpdate = last.IsNull() ? 0 : last.AsDateTime();
      TField& rateField = q.FieldByName(QStringLiteral("SlipTaxRate"));
      // A line without its slip gets rate 0, which makes both amounts of the pair equal to the
      // stored one.
      const double rate = rateField.IsNull() ? 0.0 : rateField.AsFloat();
      MarzelSalesPair(MarzelMoney(q, "SalesWithoutTax"), MarzelInt(q, "SlipTaxType"), rate, s->SalesWithoutTax,
                      s->SalesWithTax);
      if (!retail) {
        s->ItemNo = MarzelInt(q, "No");
        s->ItemType = 0;
        s->MenuID = MarzelInt(q, "TechID");
        s->ItemCount = 1;
        s->TotalPrice = s->UnitPrice;
        // A line without a category reads as 0 and must not match a setting that is also 0, hence
        // the test before comparing.
        bool flags[7] = {};
        if (s->LargeCategoryID > 0)
          for (int i = 0; i < 7; ++i) flags[i] = s->LargeCategoryID == categories.Values[i];
        MarzelSetFlags(*s, flags);
      } else {
        s->ItemNo = MarzelInt(q, "No") + 100;
        s->ItemType = 1;
        s->MenuID = MarzelInt(q, "ItemID");
        // Only ids from 20000 up are shifted: with a setting of 30000, 20001 goes out as 50001
        // while 19999 stays. The item import shifts the other way, subtracting its own
        // IDChangeValue.
        if (s->MenuID >= 20000) s->MenuID += idChange;
        s->ItemCount = MarzelInt(q, "Count");
        s->TotalPrice = MarzelMoney(q, "TotalPrice");
      }
      ++count;
    }
  }
  return count;
}

int TDModuleMarzel::LoadStaff(TMarzel_UpdateFileBuilder* builder) {
  TQuery& q = *QuerySlip;
  q.Close();
  MarzelQueryCloser closer{q};
  q.SetSQLText(QStringLiteral("SELECT S.*, K.Caption AS RankCaption, K.IsStylist AS RankIsStylist, "
                              "K.RankID AS RankRankID FROM \"Staff.db\" S LEFT OUTER JOIN \"Rank.db\" K "
                              "ON (S.Rank = K.RankID) ORDER BY S.SortIndex, S.StaffID"));
  q.Open();
  int count = 0;
  for (q.First(); !q.Eof(); q.Next()) {
    TMarzel_Staff* s = builder->AddStaff();
    s->StaffID = MarzelInt(q, "StaffID");
    s->ShopID = MarzelInt(q, "ShopID");
    s->Status = MarzelInt(q, "Status");
    s->Sexuality = MarzelInt(q, "Sexuality");
    s->SortIndex = MarzelInt(q, "SortIndex");
    s->Name = q.FieldByName(QStringLiteral("FamilyName")).AsString() + u' ' +
              q.FieldByName(QStringLiteral("FirstName")).AsString();
    // RankRankID is null only when no rank row was joined, which tells a missing rank from one
    // that is not a stylist's. Staff without a rank get kind 0, like stylists.
    const bool hasRank = !q.FieldByName(QStringLiteral("RankRankID")).IsNull();
    s->StaffKind = (hasRank && !q.FieldByName(QStringLiteral("RankIsStylist")).AsBoolean()) ? 1 : 0;
    ++count;
  }
  return count;
}

QStringList RunMarzelExport() {
  QStringList packages;
  for (int i = 0; i < ShopList->Count(); ++i) {
    auto builder = std::make_unique<TMarzel_UpdateFileBuilder>(1, Environment->CompanyID, ShopList->GetItem(i)->ID());
    builder->WorkFolder = Environment->TempDir;
    GetDModuleMarzel()->LoadUpdateData(builder.get(), EncodeDate(2013, 4, 1), Date());
    // The package name is read only after the build.
    builder->Build(QString());
    packages << builder->PackageFileName;
  }
  return packages;
}
