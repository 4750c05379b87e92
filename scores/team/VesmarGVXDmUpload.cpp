// The upload files of TDModuleGVX: the shop and staff files from the master lists, and the
// slip, customer and slip-item files from the slip tables, as the ranking sender uploads them.

#include "scores/team/VesmarGVXDm.h"

#include "core/model/CustomerClasses.h"
#include "core/model/ShopClasses.h"
#include "core/model/TaxRules.h"
#include "core/settings/VesmarEnvironments.h"
#include "platform/rtl/Formats.h"
#include "platform/rtl/SharedFiles.h"
#include "scores/team/VesmarGVXDmColumns.h"

#include <QDir>
#include <QSaveFile>

#include <cmath>

namespace {

QString GVXUploadF(const char* name) { return QString::fromLatin1(name); }

int GVXUploadVendor() { return Environment->GVXRanking.VendorID; }
int GVXUploadCompany() { return Environment->CompanyID; }

QString GVXUploadCompanyKey() { return QStringLiteral("%1_%2").arg(GVXUploadVendor()).arg(GVXUploadCompany()); }
// The key of a shop or staff member.
QString GVXUploadKey(int id) { return GVXUploadCompanyKey() + QStringLiteral("_%1").arg(id); }
// The key of a slip or customer of a shop.
QString GVXUploadKey(int shopID, int id) { return GVXUploadKey(shopID) + QStringLiteral("_%1").arg(id); }

QString GVXUploadDay(TDateTime d) { return FormatDateTime(QStringLiteral("yyyy-mm-dd"), d); }
QString GVXUploadTime(TDateTime d) { return FormatDateTime(QStringLiteral("yyyy-mm-dd hh:nn:ss"), d); }
QString GVXUploadMoney(Currency c) { return FormatCurr(QStringLiteral("0"), c); }
QString GVXUploadFlag(bool on) { return on ? QStringLiteral("1") : QStringLiteral("0"); }

// The file of the lines, each in UTF-8 and ended by CR LF, replacing an older one; it holds
// staff and customer details, so it never gives rights to others. Raises EInOutError.
void GVXUploadWrite(const QString& fileName, const QStringList& lines) {
  QByteArray bytes;
  for (const QString& line : lines) bytes += line.toUtf8() + "\r\n";
  const QString path = NormalizePath(fileName);
  QSaveFile f(path);
  const bool opened = f.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
  if (opened) PrepareSharedReplacement(f.handle(), path, TSharedFileKind::CustomerData);
  if (!opened || f.write(bytes) != bytes.size() || !f.commit())
    throw EInOutError(QStringLiteral("ファイル %1 に書き込めません: %2").arg(fileName, f.errorString()));
}

// The same for the writers that report a failure by their result.
int GVXUploadWriteCounted(const QString& fileName, const QStringList& lines, const char* operation) {
  try {
    GVXUploadWrite(fileName, lines);
    return static_cast<int>(lines.size());
  } catch (const std::exception& e) {
    AddErrorLogLine(QStringLiteral(" [TDModuleGVX.%1] ").arg(QLatin1String(operation)) + ErrorLogText(e));
    return -1;
  }
}

// An amount of a slip or line as stored, without and with tax by the slip's tax type: 1
// holds it without tax, 0 has no tax (both the same), any other type holds it with tax.
// Each computed amount keeps four decimals, ties to even.
void GVXUploadSales(Currency stored, int taxType, double rate, Currency& without, Currency& with) {
  without = with = stored;
  if (taxType == 1)
    with = stored * (1.0 + rate);
  else if (taxType != 0)
    without = stored / (1.0 + rate);
}

}  // namespace

void TDModuleGVX::PrepareUploadCategories() {
  FUploadCategoryIDs.clear();
  FUploadCategoryColumns.clear();
  const TGVXRankingEnv& env = Environment->GVXRanking;
  const std::pair<int, const char*> settings[] = {
      {env.LargeCategoryID_Cut, "LargeCategoryID_Cut"},
      {env.LargeCategoryID_Color, "LargeCategoryID_Color"},
      {env.LargeCategoryID_Perm, "LargeCategoryID_Perm"},
      {env.LargeCategoryID_Treatment, "LargeCategoryID_Treatment"},
      {env.LargeCategoryID_Straight, "LargeCategoryID_Straight"},
      {env.LargeCategoryID_Facial, "LargeCategoryID_Facial"},
      {env.LargeCategoryID_Relaxation, "LargeCategoryID_Relaxation"},
  };
  for (const auto& [id, key] : settings) {
    FUploadCategoryColumns.append(GVXLargeTechCategoryColumn(id, "GVXRanking", key));
    FUploadCategoryIDs.append(id);
  }
}

namespace {

// The name of a daily file: folder + kind + "_" + shop + "_" + day + "_" + the time of writing.
QString GVXUploadDailyName(const QString& folder, const char* kind, int shopID, TDateTime day) {
  return IncludeTrailingPathDelimiter(folder) + QLatin1String(kind) + QStringLiteral("_%1_").arg(shopID) +
         FormatDateTime(QStringLiteral("yyyymmdd"), day) + FormatDateTime(QStringLiteral("_yyyymmdd_hhnnss"), Now()) +
         QStringLiteral(".csv");
}

// Writes the day's lines (when there are any) as a daily file, lists its path and empties them.
void GVXUploadFlushDay(const QString& folder, const char* kind, int shopID, TDateTime day, QStringList& lines,
                       QStringList& files, int& written) {
  if (lines.isEmpty()) return;
  const QString name = GVXUploadDailyName(folder, kind, shopID, day);
  GVXUploadWrite(name, lines);
  files.append(name);
  ++written;
  lines.clear();
}

void GVXUploadBindSlips(TQuery& q, int shopID, TDateTime start, TDateTime end) {
  q.ParamByName(GVXUploadF("SHOPID")).SetAsInteger(shopID);
  q.ParamByName(GVXUploadF("STARTDATE")).SetAsDateTime(start);
  q.ParamByName(GVXUploadF("ENDDATE")).SetAsDateTime(end);
}

// The slips of one shop and period. The shop is a range so that SQLite takes the date index.
const QString GVXUploadSlipRange =
    QStringLiteral("R.ShopID BETWEEN :SHOPID AND :SHOPID AND R.\"Date\" BETWEEN :STARTDATE AND :ENDDATE");

QString GVXUploadLine(const QStringList& cells) { return cells.join(u','); }

}  // namespace

// ---- shop and staff files ---------------------------------------------------------------------

int TDModuleGVX::ExportShopCSV(const QString& fileName) {
  QStringList lines;
  if (ShopList)
    for (const TShop* shop : *ShopList) {
      const TAddress* a = shop->Address();
      lines << GVXUploadLine({QString::number(GVXUploadVendor()), QString::number(GVXUploadCompany()),
                              QString::number(shop->ID()), QuoteCSVText(GVXUploadCompanyKey()),
                              QuoteCSVText(GVXUploadKey(shop->ID())), QuoteCSVText(shop->GetCaption()),
                              GVXUploadFlag(!shop->GetEnabled()), QString::number(shop->ShopType),
                              QuoteCSVText(a->GetPostNo()), QuoteCSVText(a->Address1()), QuoteCSVText(a->Address2()),
                              QuoteCSVText(a->GetTel()), QuoteCSVText(a->Fax), QuoteCSVText(a->GetEmail()),
                              QuoteCSVText(QString()), QuoteCSVText(GVXUploadTime(Now()))});
    }
  return GVXUploadWriteCounted(fileName, lines, "ExportShopCSV");
}

int TDModuleGVX::ExportStaffCSV(const QString& fileName) {
  QStringList lines;
  if (AllStaffList)
    for (const TStaff* staff : *AllStaffList) {
      const int shopID = staff->Shop() ? staff->Shop()->ID() : 0;
      lines << GVXUploadLine({QString::number(GVXUploadVendor()), QString::number(GVXUploadCompany()),
                              QString::number(staff->ID()), QuoteCSVText(GVXUploadCompanyKey()),
                              QuoteCSVText(GVXUploadKey(staff->ID())), QuoteCSVText(GVXUploadKey(shopID)),
                              QuoteCSVText(staff->GetFullName()), GVXUploadFlag(!staff->Active),
                              QString::number(staff->Sexuality), QStringLiteral("1"), QuoteCSVText(QString()),
                              QuoteCSVText(GVXUploadTime(Now()))});
    }
  return GVXUploadWriteCounted(fileName, lines, "ExportStaffCSV");
}

// ---- lines of the slip queries ----------------------------------------------------------------

QString TDModuleGVX::MakeSlipLine(bool ageFromBirthday) {
  const TQuery& q = QuerySlip;
  const int shopID = GVXInt(q, "ShopID"), slipID = GVXInt(q, "SlipID");
  const TDateTime date = GVXFloat(q, "Date");
  const int customerShopID = GVXInt(q, "CustomerShopID"), customerID = GVXInt(q, "CustomerID");
  int age = 0;
  if (ageFromBirthday) {
    age = GetAge(GVXFloat(q, "Birthday"), date);
    if (age < 0) age = 0;
  } else {
    age = GVXInt(q, "TechType");
  }
  const int taxType = GVXInt(q, "TaxType");
  const double rate = GVXFloat(q, "TaxRate");
  QStringList cells{QString::number(GVXUploadVendor()),
                    QString::number(GVXUploadCompany()),
                    QString::number(shopID),
                    QString::number(slipID),
                    QuoteCSVText(GVXUploadCompanyKey()),
                    QuoteCSVText(GVXUploadKey(shopID)),
                    QuoteCSVText(GVXUploadKey(shopID, slipID)),
                    QuoteCSVText(GVXUploadDay(date)),
                    FormatDateTime(QStringLiteral("yyyy"), date),
                    FormatDateTime(QStringLiteral("m"), date),
                    FormatDateTime(QStringLiteral("yyyymm"), date),
                    QStringLiteral("0"),
                    QString::number(customerShopID),
                    QString::number(customerID),
                    QuoteCSVText(GVXUploadKey(customerShopID, customerID)),
                    QString::number(GVXInt(q, "Sexuality")),
                    QString::number(age)};
  for (const char* column : {"TechSalesWithoutTax", "ItemSalesWithoutTax", "TotalSalesWithoutTax"}) {
    Currency without, with;
    GVXUploadSales(GVXMoney(q, column), taxType, rate, without, with);
    cells << GVXUploadMoney(without) << GVXUploadMoney(with);
  }
  cells << GVXUploadMoney(GVXMoney(q, "Tax")) << QString::number(taxType) << FormatFloat(QStringLiteral("0.00"), rate);
  cells << QuoteCSVText(GVXUploadKey(GVXInt(q, "StaffID")));
  const int introducer = GVXInt(q, "IntroducedStaffID");
  const bool introduced = GVXInt(q, "IntroducedType") > 0 && introducer > 0;
  cells << QuoteCSVText(introduced ? GVXUploadKey(introducer) : QString());
  const bool claim = GVXInt(q, "IsClaim") != 0;
  cells << GVXUploadFlag(!claim) << GVXUploadFlag(claim) << GVXUploadFlag(GVXInt(q, "TechCount") > 0)
        << GVXUploadFlag(GVXInt(q, "ItemCount") > 0) << GVXUploadFlag(GVXInt(q, "NamedStaffID") > 0)
        << GVXUploadFlag(introduced) << QStringLiteral("0") << QStringLiteral("0");
  // The walk-in customer of the shop has no customer type.
  const int type = GVXInt(q, "IsShopCustomer") != 0 ? 0 : GVXInt(q, "CustomerTypeID");
  for (int t : {1, 2, 3, 0}) cells << GVXUploadFlag(type == t);
  for (const QString& column : FUploadCategoryColumns) cells << GVXUploadFlag(q.FieldByName(column).AsInteger() > 0);
  for (int i = 0; i < 8; ++i) cells << QStringLiteral("0");
  cells << QuoteCSVText(GVXUploadTime(GVXFloat(q, "LastUpdate")));
  return GVXUploadLine(cells);
}

QString TDModuleGVX::MakeCustomerLine() {
  const TQuery& q = QuerySlip;
  // The walk-in customer gives an empty line.
  if (GVXInt(q, "IsShopCustomer") != 0) return QString();
  const int customerShopID = GVXInt(q, "CustomerShopID"), customerID = GVXInt(q, "CustomerID");
  // Not stored (NULL), or the customer module's value for none (16): no birthday.
  const TDateTime birthday = GVXFloat(q, "Birthday");
  int y = 0, m = 0, d = 0;
  if (birthday > TCustomer::NoBirthday) DecodeDate(birthday, y, m, d);
  const QStringList cells{QString::number(GVXUploadVendor()),
                          QString::number(GVXUploadCompany()),
                          QString::number(customerShopID),
                          QString::number(customerID),
                          QuoteCSVText(GVXUploadKey(customerShopID, customerID)),
                          QuoteCSVText(GVXUploadCompanyKey()),
                          QuoteCSVText(GVXUploadKey(customerShopID)),
                          QStringLiteral("0"),
                          QuoteCSVText(GVXText(q, "FamilyName") + u' ' + GVXText(q, "FirstName")),
                          QuoteCSVText(GVXText(q, "KanaFamilyName") + u' ' + GVXText(q, "KanaFirstName")),
                          QString::number(GVXInt(q, "Sexuality")),
                          QString::number(y),
                          QString::number(m),
                          QString::number(d),
                          QuoteCSVText(GVXText(q, "Memo")),
                          QString::number(GVXInt(q, "CustomerTypeID")),
                          QuoteCSVText(GVXUploadDay(GVXFloat(q, "Date"))),
                          QuoteCSVText(GVXUploadKey(GVXInt(q, "StaffID"))),
                          QuoteCSVText(GVXUploadKey(GVXInt(q, "ShopID"))),
                          QuoteCSVText(GVXUploadTime(GVXFloat(q, "LastUpdate")))};
  return GVXUploadLine(cells);
}

QString TDModuleGVX::MakeSlipItemLine() {
  const TQuery& q = QuerySlipItem;
  const int shopID = GVXInt(q, "ShopID"), slipID = GVXInt(q, "SlipID");
  const int itemType = GVXInt(q, "ItemType");
  const int lineNo = itemType * 100 + GVXInt(q, "LineNo");
  const TDateTime date = GVXFloat(q, "LineDate");
  const int taxType = GVXInt(q, "TaxType");
  const double rate = GVXFloat(q, "TaxRate");
  const int customerShopID = GVXInt(q, "CustomerShopID"), customerID = GVXInt(q, "CustomerID");
  QStringList cells{QString::number(GVXUploadVendor()),
                    QString::number(GVXUploadCompany()),
                    QString::number(shopID),
                    QString::number(slipID),
                    QString::number(lineNo),
                    QuoteCSVText(GVXUploadCompanyKey()),
                    QuoteCSVText(GVXUploadKey(shopID)),
                    QuoteCSVText(GVXUploadKey(shopID, slipID)),
                    QuoteCSVText(GVXUploadKey(shopID, slipID) + QStringLiteral("_%1").arg(lineNo)),
                    QuoteCSVText(GVXUploadDay(date)),
                    FormatDateTime(QStringLiteral("yyyy"), date),
                    FormatDateTime(QStringLiteral("m"), date),
                    FormatDateTime(QStringLiteral("yyyymm"), date),
                    QStringLiteral("0"),
                    QString::number(itemType),
                    QString::number(GVXInt(q, "MenuID")),
                    QuoteCSVText(GVXText(q, "MenuCaption")),
                    QString::number(GVXInt(q, "CategoryID")),
                    QString::number(GVXInt(q, "LargeCategoryID")),
                    QuoteCSVText(GVXUploadKey(customerShopID, customerID)),
                    GVXUploadMoney(GVXMoney(q, "Price")),
                    FormatFloat(QStringLiteral("0"), GVXFloat(q, "ItemCount")),
                    GVXUploadMoney(GVXMoney(q, "TotalPrice")),
                    GVXUploadMoney(GVXMoney(q, "Off"))};
  Currency without, with;
  GVXUploadSales(GVXMoney(q, "SalesWithoutTax"), taxType, rate, without, with);
  cells << GVXUploadMoney(without) << GVXUploadMoney(with) << GVXUploadMoney(GVXMoney(q, "Tax"))
        << QString::number(taxType) << FormatFloat(QStringLiteral("0.00"), rate)
        << QuoteCSVText(GVXUploadKey(GVXInt(q, "MenuStaffID"))) << QuoteCSVText(QString()) << QuoteCSVText(QString());
  const bool claim = GVXInt(q, "IsClaim") != 0;
  cells << GVXUploadFlag(!claim) << GVXUploadFlag(claim) << GVXUploadFlag(itemType == 0) << GVXUploadFlag(itemType == 1)
        << QStringLiteral("0");
  const int large = GVXInt(q, "LargeCategoryID");
  for (int id : FUploadCategoryIDs) cells << GVXUploadFlag(itemType == 0 && large == id);
  for (int i = 0; i < 8; ++i) cells << QStringLiteral("0");
  cells << QuoteCSVText(GVXUploadTime(GVXFloat(q, "LastUpdate")));
  return GVXUploadLine(cells);
}

// ---- slip files -------------------------------------------------------------------------------

int TDModuleGVX::ExportSlipCSV(const QString& fileName, int shopID, TDateTime start, TDateTime end) {
  PrepareUploadCategories();  // a setting without its column: nothing is read or written
  TQuery& q = QuerySlip;
  TDataSetCloser closer(q);
  q.Close();
  q.SetSQLText(QStringLiteral("SELECT R.*, C.Birthday AS Birthday FROM \"Slip_R.db\" R LEFT OUTER JOIN \"Customer.db\" C "
                              "ON (C.CustomerKey = R.CustomerKey) WHERE ") +
               GVXUploadSlipRange + QStringLiteral(" ORDER BY R.SlipID"));
  GVXUploadBindSlips(q, shopID, start, end);
  q.Open();
  QStringList lines;
  for (; !q.Eof(); q.Next()) lines << MakeSlipLine(true);
  q.Close();
  if (lines.isEmpty()) return 0;
  return GVXUploadWriteCounted(fileName, lines, "ExportSlipCSV");
}

int TDModuleGVX::ExportDailySlipCSV(const QString& folder, int shopID, TDateTime start, TDateTime end, QStringList& files) {
  PrepareUploadCategories();
  QDir().mkpath(NormalizePath(folder));
  TQuery& q = QuerySlip;
  TDataSetCloser closer(q);
  q.Close();
  q.SetSQLText(QStringLiteral("SELECT R.*, C.FamilyName AS FamilyName, C.FirstName AS FirstName, "
                              "C.KanaFamilyName AS KanaFamilyName, C.KanaFirstName AS KanaFirstName, "
                              "C.Birthday AS Birthday, C.Memo AS Memo FROM \"Slip_R.db\" R LEFT OUTER JOIN \"Customer.db\" C "
                              "ON (C.CustomerKey = R.CustomerKey) WHERE ") +
               GVXUploadSlipRange + QStringLiteral(" ORDER BY R.\"Date\", R.SlipID"));
  GVXUploadBindSlips(q, shopID, start, end);
  q.Open();
  QStringList slips, customers;
  TDateTime day = 0;
  int written = 0;
  const auto flush = [&] {
    GVXUploadFlushDay(folder, "slip", shopID, day, slips, files, written);
    GVXUploadFlushDay(folder, "customer", shopID, day, customers, files, written);
  };
  for (; !q.Eof(); q.Next()) {
    const TDateTime date = std::floor(GVXFloat(q, "Date"));
    if (date != day && day > 0) flush();
    day = date;
    slips << MakeSlipLine(false);
    customers << MakeCustomerLine();
  }
  flush();
  return written;
}

int TDModuleGVX::ExportDailySlipItemCSV(const QString& folder, int shopID, TDateTime start, TDateTime end,
                                        QStringList& files) {
  PrepareUploadCategories();
  QDir().mkpath(NormalizePath(folder));
  // The menu staff member: the first share of the line when the sales are distributed (a
  // line without one is left out), else the line's own.
  const bool distributed = Environment->StaffDistribution.Enabled;
  const auto select = [&](int itemType) {
    const QString line = itemType == 0 ? QStringLiteral("T") : QStringLiteral("I");
    const QString lines = itemType == 0 ? QStringLiteral("\"Slip_T.db\"") : QStringLiteral("\"Slip_I.db\"");
    const QString menus = itemType == 0 ? QStringLiteral("\"Menu_T.db\"") : QStringLiteral("\"Menu_I.db\"");
    const QString menuID = itemType == 0 ? QStringLiteral("TechID") : QStringLiteral("ItemID");
    QString sql = QStringLiteral(
                      "SELECT %1.ShopID AS ShopID, %1.SlipID AS SlipID, %2 AS ItemType, %1.\"No\" AS LineNo, "
                      "%1.\"Date\" AS LineDate, %1.%3 AS MenuID, M.Caption AS MenuCaption, %1.CategoryID AS CategoryID, "
                      "%1.LargeCategoryID AS LargeCategoryID, %1.Price AS Price, %4 AS ItemCount, %5 AS TotalPrice, "
                      "%1.Off AS Off, %1.SalesWithoutTax AS SalesWithoutTax, %1.Tax AS Tax, R.TaxType AS TaxType, "
                      "R.TaxRate AS TaxRate, R.IsClaim AS IsClaim, R.CustomerShopID AS CustomerShopID, "
                      "R.CustomerID AS CustomerID, R.LastUpdate AS LastUpdate, R.\"Date\" AS SlipDate, %6 AS MenuStaffID "
                      "FROM %7 %1 JOIN %8 M ON (M.%3 = %1.%3) JOIN \"Slip_R.db\" R ON (R.ShopID = %1.ShopID AND "
                      "R.SlipID = %1.SlipID) ")
                      .arg(line)
                      .arg(itemType)
                      .arg(menuID, itemType == 0 ? QStringLiteral("1") : line + QStringLiteral(".\"Count\""),
                           itemType == 0 ? line + QStringLiteral(".Price") : line + QStringLiteral(".TotalPrice"),
                           distributed ? QStringLiteral("S.StaffID") : line + QStringLiteral(".StaffID"), lines, menus);
    if (distributed)
      sql += QStringLiteral("JOIN \"Slip_Ms.db\" S ON (S.ShopID = %1.ShopID AND S.SlipID = %1.SlipID AND S.\"No\" = %1.\"No\" "
                            "AND S.ItemType = %2 AND S.StaffNo = 0) ")
                 .arg(line)
                 .arg(itemType);
    return sql + QStringLiteral("WHERE %1.ShopID BETWEEN :SHOPID AND :SHOPID AND %1.\"Date\" BETWEEN :STARTDATE AND :ENDDATE")
                     .arg(line);
  };
  TQuery& q = QuerySlipItem;
  TDataSetCloser closer(q);
  q.Close();
  q.SetSQLText(select(0) + QStringLiteral(" UNION ALL ") + select(1) +
               QStringLiteral(" ORDER BY SlipDate, SlipID, ItemType, LineNo"));
  GVXUploadBindSlips(q, shopID, start, end);
  q.Open();
  QStringList items;
  TDateTime day = 0;
  int written = 0;
  for (; !q.Eof(); q.Next()) {
    const TDateTime date = std::floor(GVXFloat(q, "LineDate"));
    if (date != day && day > 0) GVXUploadFlushDay(folder, "slipitem", shopID, day, items, files, written);
    day = date;
    items << MakeSlipItemLine();
  }
  GVXUploadFlushDay(folder, "slipitem", shopID, day, items, files, written);
  return written;
}
