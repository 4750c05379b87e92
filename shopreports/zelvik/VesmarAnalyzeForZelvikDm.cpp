/*
 * Builds one result row per staff member in memory by merging several queries by staff ID.
 * BuildStaffTotals first seeds the rows with the active staff, then has MakeWorkSalesTables
 * prepare the work tables, and merges their sums and the other figures through
 * UpdateZelvikStaffRow. A last pass adds the technique total, fills in missing names and turns
 * empty figures into 0. The reads share QueryTotal, so each result must be read to its end before
 * the next statement opens; the table copies run on QuerySrc instead.
 */
#include "shopreports/zelvik/VesmarAnalyzeForZelvikDm.h"

#include "analyses/data/VesmarReturnRateDm.h"
#include "core/model/ShopClasses.h"
#include "core/settings/VesmarEnvironments.h"
#include "platform/db/DbError.h"
#include "reports/VesmarOriginalSheet.h"

#include <QStringList>

#include <functional>

namespace {

// The SQL texts below spell these table names out again, so a name changed here must be changed
// there too.
const QString kZelvikM1 = QStringLiteral("~Slip_WorkSales_M1.db");
const QString kZelvikM2 = QStringLiteral("~Slip_WorkSales_M2.db");
const QString kZelvikM3 = QStringLiteral("~Slip_WorkSales_M3.db");
const QString kZelvikM4 = QStringLiteral("~Slip_WorkSales_M4.db");

// The money fields the last pass of BuildStaffTotals sets to 0 when they are still null; the
// return rate is a float and is handled beside them.
const char* const kZelvikMoneyFields[] = {"技術売上", "再来売上", "技術AP売上", "商品AP売上", "担当技術売上", "作業売上", "カード売上"};

}  // namespace

TDModuleAnalyzeForZelvik::TDModuleAnalyzeForZelvik()
    : QuerySrc(AddComponent<TQuery>(QStringLiteral("QuerySrc"))),
      TableDest(AddComponent<TTable>(QStringLiteral("TableDest"))),
      QueryAnalyze(AddComponent<TQuery>(QStringLiteral("QueryAnalyze"))),
      QueryTotal(AddComponent<TQuery>(QStringLiteral("QueryTotal"))),
      CDSStaff(AddComponent<TMemDataSet>(QStringLiteral("CDSStaff"))) {
  BMTool.Mode = TBatchMode::batCopy;
  BMTool.Source = &QuerySrc;
  BMTool.Destination = &TableDest;
  CDSStaff.AddFieldDef(QStringLiteral("ID"), TFieldType::ftSmallint);
  CDSStaff.AddFieldDef(QStringLiteral("担当者"), TFieldType::ftString, 40);
  CDSStaff.AddFieldDef(QStringLiteral("技術売上"), TFieldType::ftCurrency);
  CDSStaff.AddFieldDef(QStringLiteral("再来率"), TFieldType::ftFloat);
  CDSStaff.AddFieldDef(QStringLiteral("再来売上"), TFieldType::ftCurrency);
  CDSStaff.AddFieldDef(QStringLiteral("技術AP売上"), TFieldType::ftCurrency);
  CDSStaff.AddFieldDef(QStringLiteral("商品AP売上"), TFieldType::ftCurrency);
  CDSStaff.AddFieldDef(QStringLiteral("担当技術売上"), TFieldType::ftCurrency);
  CDSStaff.AddFieldDef(QStringLiteral("作業売上"), TFieldType::ftCurrency);
  CDSStaff.AddFieldDef(QStringLiteral("カード売上"), TFieldType::ftCurrency);
}

TDModuleAnalyzeForZelvik* GetDModuleAnalyzeForZelvik() { return GetDataModuleInstance<TDModuleAnalyzeForZelvik>(); }

// Entries are split at commas, trimmed and parsed as decimal integers. Text, fractions and numbers
// beyond the int range fail the parse and are dropped; duplicates stay, which does no harm inside
// an IN list.
QString TDModuleAnalyzeForZelvik::CardIDSqlList(const QString& cardIDList) {
  QStringList ids;
  for (const QString& entry : cardIDList.split(u',', Qt::SkipEmptyParts)) {
    bool ok = false;
    const int id = entry.trimmed().toInt(&ok);
    // The parsed number is written back instead of the entry's own text, so " 0701" becomes 701
    // and the SQL list holds nothing but integers and commas.
    if (ok) ids << QString::number(id);
  }
  return ids.join(u',');
}

// The order matters: M2 joins M1, and M3 sums M2 after its nulls are replaced. Take a slip with
// technique 10000 whose main staff member is A, with one work line of 3000 done by B: M1 holds
// 3000, M2 holds 7000 as TechSales, M3 gives A 7000 and M4 gives B 3000, so the slip's 10000 is
// split but not changed.
void TDModuleAnalyzeForZelvik::MakeWorkSalesTables(int startShopID, int endShopID, TDateTime startDate,
                                                   TDateTime endDate) {
  const auto range = [=](TQuery& q) { SetSheetRangeParams(q, startShopID, endShopID, startDate, endDate); };
  CopyToWorkTable(QuerySrc, TableDest, BMTool, kZelvikM1,
                  QStringLiteral("SELECT W.ShopID, W.SlipID, SUM(W.Price) AS SlipWorkPrice FROM \"Slip_W.db\" W "
                                 "WHERE (W.ShopID BETWEEN :STARTSHOPID AND :ENDSHOPID) "
                                 "AND (W.\"Date\" BETWEEN :START AND :END) GROUP BY W.ShopID, W.SlipID"),
                  range);
  // The outer join keeps slips that have no work lines; an inner join would lose their technique
  // sales. For those slips both SlipWorkPrice and the difference come out null.
  CopyToWorkTable(QuerySrc, TableDest, BMTool, kZelvikM2,
                  QStringLiteral("SELECT R.ShopID, R.SlipID, R.\"Date\", R.StaffID, R.TechSalesWithoutTax, "
                                 "M.SlipWorkPrice, R.TechSalesWithoutTax - M.SlipWorkPrice AS TechSales "
                                 "FROM \"Slip_R.db\" R LEFT OUTER JOIN \"~Slip_WorkSales_M1.db\" M "
                                 "ON (R.ShopID = M.ShopID AND R.SlipID = M.SlipID) "
                                 "WHERE (R.ShopID BETWEEN :STARTSHOPID AND :ENDSHOPID) "
                                 "AND (R.\"Date\" BETWEEN :START AND :END)"),
                  range);
  // The two updates replace the nulls left by the outer join. A slip with technique 8000 and no
  // work lines gets work price 0 and TechSales 8000; left null, it would be skipped by the SUM for
  // M3.
  QuerySrc.Close();
  QuerySrc.SetSQLText(QStringLiteral("UPDATE \"~Slip_WorkSales_M2.db\" SET SlipWorkPrice = 0 WHERE SlipWorkPrice IS NULL"));
  QuerySrc.ExecSQL();
  QuerySrc.SetSQLText(
      QStringLiteral("UPDATE \"~Slip_WorkSales_M2.db\" SET TechSales = TechSalesWithoutTax WHERE TechSales IS NULL"));
  QuerySrc.ExecSQL();
  // No range parameters are needed here, because M2 already holds only slips of the chosen shops
  // and days.
  CopyToWorkTable(QuerySrc, TableDest, BMTool, kZelvikM3,
                  QStringLiteral("SELECT M.StaffID, SUM(M.TechSales) AS StaffTechSales "
                                 "FROM \"~Slip_WorkSales_M2.db\" M GROUP BY M.StaffID"),
                  {});
  // Grouped by the staff member on the work line, not by the slip's main one, which is what
  // credits the work to whoever did it.
  CopyToWorkTable(QuerySrc, TableDest, BMTool, kZelvikM4,
                  QStringLiteral("SELECT W.StaffID, SUM(W.Price) AS StaffWorkSales FROM \"Slip_W.db\" W "
                                 "WHERE (W.ShopID BETWEEN :STARTSHOPID AND :ENDSHOPID) "
                                 "AND (W.\"Date\" BETWEEN :START AND :END) GROUP BY W.StaffID"),
                  range);
}

namespace {

// The row of the ID (appended with the ID alone when missing), changed by set and posted; a
// row that cannot be posted is given up.
void UpdateZelvikStaffRow(TMemDataSet& set, int staffID, const std::function<void()>& set_fields) {
  // Amounts booked on a staff ID of 0 or below are dropped, so the rows can add up to less than
  // the sales of the period.
  if (staffID <= 0) return;
  try {
    EditOrAppendByID(set, staffID);
    if (set_fields) set_fields();
    PostResultRow(set);
  } catch (const EDatabaseError&) {
  }
}

}  // namespace

// Later queries can bring IDs that the active staff query did not, such as staff no longer active.
// Those rows start with the ID alone and get their name in the last pass, which therefore has to
// follow all the merges.
void TDModuleAnalyzeForZelvik::BuildStaffTotals(int startShopID, int endShopID, TDateTime startDate,
                                                TDateTime endDate) {
  // Repeat and retail approach sales are added onto what the row already holds, so the build must
  // start from an emptied set or a second run would count them twice.
  ResetResultSet(CDSStaff);
  CDSStaff.SetIndexFieldNames(QString());  // the rows in the order added; "ID" stays unique
  // These two are only the parts of "技術売上", which is the figure meant to be seen.
  for (const char* hidden : {"担当技術売上", "作業売上"}) CDSStaff.FieldByName(QString::fromUtf8(hidden)).Visible = false;
  TField& id = CDSStaff.FieldByName(QStringLiteral("ID"));
  TField& name = CDSStaff.FieldByName(QStringLiteral("担当者"));
  const auto field = [this](const char* n) -> TField& { return CDSStaff.FieldByName(QString::fromUtf8(n)); };
  // Sets the range for every statement, including those on M3 and M4 that name no parameters and
  // those that use the dates alone, so SetSheetRangeParams has to accept missing ones.
  const auto open = [&](const QString& sql) {
    QueryTotal.Close();
    QueryTotal.SetSQLText(sql);
    SetSheetRangeParams(QueryTotal, startShopID, endShopID, startDate, endDate);
    QueryTotal.Open();
  };
  const auto staffOf = [this] { return QueryTotal.FieldByName(QStringLiteral("StaffID")).AsInteger(); };
  const auto money = [this](const char* n) { return QueryTotal.FieldByName(QString::fromUtf8(n)).AsCurrency(); };
  TDataSetCloser closer(QueryTotal);

  // A null status counts as active, the same as 0.
  open(QStringLiteral("SELECT S.StaffID, S.FamilyName, S.FirstName FROM \"Staff.db\" S "
                      "WHERE (S.ShopID BETWEEN :STARTSHOPID AND :ENDSHOPID) AND (S.Status = 0 OR S.Status IS NULL) "
                      "AND (S.StaffID > 0)"));
  for (; !QueryTotal.Eof(); QueryTotal.Next()) {
    // The try sits inside the loop so that one row that fails, for example on an ID already
    // present, does not end the seeding of the rest.
    try {
      CDSStaff.Append();
      id.SetAsInteger(staffOf());
      name.SetAsString(QueryTotal.FieldByName(QStringLiteral("FamilyName")).AsString() + u' ' +
                       QueryTotal.FieldByName(QStringLiteral("FirstName")).AsString());
      PostResultRow(CDSStaff);
    } catch (const EDatabaseError&) {
    }
  }

  // Has to run before the next two reads, which take their sums from M3 and M4 for this same
  // range.
  MakeWorkSalesTables(startShopID, endShopID, startDate, endDate);
  open(QStringLiteral("SELECT M.StaffID, M.StaffTechSales FROM \"~Slip_WorkSales_M3.db\" M"));
  for (; !QueryTotal.Eof(); QueryTotal.Next())
    UpdateZelvikStaffRow(CDSStaff, staffOf(), [&] { field("担当技術売上").SetAsCurrency(money("StaffTechSales")); });
  open(QStringLiteral("SELECT M.StaffID, M.StaffWorkSales FROM \"~Slip_WorkSales_M4.db\" M"));
  for (; !QueryTotal.Eof(); QueryTotal.Next())
    UpdateZelvikStaffRow(CDSStaff, staffOf(), [&] { field("作業売上").SetAsCurrency(money("StaffWorkSales")); });

  // The grouping gives one row per staff member and customer type, so a member can come up several
  // times and the amounts must be added: type 2 with 5000 and type 3 with 3000 give 8000.
  open(QStringLiteral("SELECT V.StaffID, V.CustomerTypeID, SUM(V.TechSalesWithoutTax) AS TechSales "
                      "FROM \"Slip_V.db\" V WHERE (V.\"Date\" BETWEEN :START AND :END) "
                      "AND (V.IsClaim IS NULL OR V.IsClaim = FALSE) GROUP BY V.StaffID, V.CustomerTypeID"));
  for (; !QueryTotal.Eof(); QueryTotal.Next()) {
    const int type = QueryTotal.FieldByName(QStringLiteral("CustomerTypeID")).AsInteger();
    UpdateZelvikStaffRow(CDSStaff, staffOf(), [&] {
      // The check sits inside the callback, after the row was found or appended, so a member with
      // sales of other types alone still gets a row, with 0 here.
      if (type != 2 && type != 3) return;
      TField& f = field("再来売上");
      f.SetAsCurrency(f.AsCurrency() + money("TechSales"));
    });
  }

  open(QStringLiteral("SELECT A.StaffID, A.ItemType, SUM(A.ApSales) AS ApSales FROM \"Slip_AP.db\" A "
                      "WHERE (A.\"Date\" BETWEEN :START AND :END) GROUP BY A.StaffID, A.ItemType"));
  for (; !QueryTotal.Eof(); QueryTotal.Next()) {
    const bool tech = QueryTotal.FieldByName(QStringLiteral("ItemType")).AsInteger() == 0;
    UpdateZelvikStaffRow(CDSStaff, staffOf(), [&] {
      if (tech) {
        field("技術AP売上").SetAsCurrency(money("ApSales"));
      } else {
        // Every retail kind of approach adds up: the last kind read must not hide the others.
        TField& f = field("商品AP売上");
        f.SetAsCurrency(f.AsCurrency() + money("ApSales"));
      }
    });
  }

  // With no usable ID the statement would end in "IN ()", which is not valid SQL; it is skipped
  // and the card sales become 0 in the last pass.
  const QString cards = CardIDSqlList(Environment->Zelvik.CardIDList);
  if (!cards.isEmpty()) {
    // Both branches return one row per staff member under the same alias, so the loop after them
    // serves either and can simply set the amount.
    if (Environment->Zelvik.CardSalesType == 0)
      open(QStringLiteral("SELECT A.StaffID, SUM(A.ApSales) AS CardSales FROM \"Slip_AP.db\" A "
                          "WHERE (A.ShopID BETWEEN :STARTSHOPID AND :ENDSHOPID) AND (A.\"Date\" BETWEEN :START AND :END) "
                          "AND A.ItemType = 1 AND A.MenuID IN (%1) GROUP BY A.StaffID")
               .arg(cards));
    else
      open(QStringLiteral("SELECT I.StaffID, SUM(I.SalesWithoutTax) AS CardSales FROM \"Slip_I.db\" I "
                          "WHERE (I.ShopID BETWEEN :STARTSHOPID AND :ENDSHOPID) AND (I.\"Date\" BETWEEN :START AND :END) "
                          "AND I.ItemID IN (%1) GROUP BY I.StaffID")
               .arg(cards));
    for (; !QueryTotal.Eof(); QueryTotal.Next())
      UpdateZelvikStaffRow(CDSStaff, staffOf(), [&] { field("カード売上").SetAsCurrency(money("CardSales")); });
  }
  QueryTotal.Close();

  {
    // An end date of 20 May with ReturnMonths 3 gives 1 February, so the rate is that of the
    // customers of February.
    const TDateTime d = IncMonth(StartOfTheMonth(endDate), -Environment->Original_2.ReturnMonths);
    TQuery& q = GetDModuleReturnRate()->GetReturnRateByStaff(static_cast<uint16_t>(YearOf(d)),
                                                             static_cast<uint16_t>(MonthOf(d)), 0, 120, 0, 0, 1);
    TDataSetCloser rateCloser(q);
    q.Open();
    for (; !q.Eof(); q.Next()) {
      const int customers = q.FieldByName(QStringLiteral("CustomerCount")).AsInteger();
      // Guards the division below; a member without customers ends up with a rate of 0. The rate
      // is kept in percent: 12 returns of 40 customers give 30.
      if (customers <= 0) continue;
      const double rate = q.FieldByName(QStringLiteral("ReturnCount")).AsFloat() / customers * 100;
      UpdateZelvikStaffRow(CDSStaff, q.FieldByName(QStringLiteral("StaffID")).AsInteger(),
                     [&] { field("再来率").SetAsFloat(rate); });
    }
  }

  for (CDSStaff.First(); !CDSStaff.Eof(); CDSStaff.Next()) {
    try {
      CDSStaff.Edit();
      // Rows appended by a figure have no name yet. It comes from the global staff list, or is the
      // ID as text when the list is absent or does not know the member.
      if (name.AsString().trimmed().isEmpty()) {
        const TStaff* staff = AllStaffList ? AllStaffList->FindByID(id.AsInteger()) : nullptr;
        name.SetAsString(staff ? staff->GetFullName() : QString::number(id.AsInteger()));
      }
      // A part that was never set counts as 0. In the example of the work tables A gets 7000 + 0
      // and B gets 0 + 3000; someone who does all the work on their own slip gets both parts back.
      field("技術売上").SetAsCurrency(field("担当技術売上").AsCurrency() + field("作業売上").AsCurrency());
      // Every figure is a number, 0 where nothing was found.
      for (const char* n : kZelvikMoneyFields)
        if (field(n).IsNull()) field(n).SetAsCurrency(Currency());
      if (field("再来率").IsNull()) field("再来率").SetAsFloat(0);
      PostResultRow(CDSStaff);
    } catch (const EDatabaseError&) {
    }
  }
  CDSStaff.First();
}
