// The daily summary mail of the analysis module: the figures of a day (and, as [SummaryMail]
// asks, of the month to date and of last year's day and month) as short text lines, built
// from two work tables of slip rows, offered in the send dialog and filed in SummaryMailLog.
#include "analyses/data/VesmarAnalyzeDm.h"

#include "core/model/MenuClasses.h"
#include "core/model/TaxRules.h"
#include "core/settings/VesmarEnvironments.h"
#include "platform/db/DbSession.h"
#include "platform/rtl/Formats.h"
#include "ui/controls/VesmarDialogs.h"

#include <QStringList>

namespace {

// The static sits inside the function so that it is built on first use; a sender can therefore be
// set during start-up, whatever the order in which the files are initialised.
TSummaryMailSender& SummaryMailSender() {
  static TSummaryMailSender sender;
  return sender;
}

// The lines of a section, by their number in the Params and MonthParams sets.
enum TSummaryLine {
  // These numbers are what params.Contains is asked for, so renumbering an entry would make
  // existing settings switch on a different line. A new line needs a number not yet used.
  slTechSales = 0,
  slItemSales = 1,
  slTotalSales = 2,
  slCustomers = 3,
  slTechCustomers = 4,
  slTechAverage = 5,
  slStaffCount = 6,
  slPerHead = 7,
  slClaims = 8,
  slNew = 9,
  slRepeat = 10,
  slFixed = 11,
  slColor = 12,
  slPerm = 13,
  slTreatment = 14,
};

// Whole numbers with thousands separators, such as 12,346 for 12345.6; used for customer counts as
// well as for money.
QString Amount(double value) { return FormatFloat(QStringLiteral(",0"), value); }

// A large category the summary table carries (columns 01 to 12); another ID has no column,
// so its line is left out.
bool IsSummaryCategory(int id) { return id >= 1 && id <= 12; }

QString SummaryCategorySum(int id, const QString& alias) {
  // The alias is selected even without a category, so the statement keeps the same columns
  // whatever the settings are.
  if (!IsSummaryCategory(id)) return QStringLiteral("NULL AS ") + alias;
  const QString column = QStringLiteral("S.LargeTechCategory_") + FormatFloat(QStringLiteral("00"), id);
  // Dividing the column by itself counts slips, not services: a slip with 3 of them adds 3/3 = 1
  // to the sum.
  return QStringLiteral("SUM(%1/%1) AS %2").arg(column, alias);
}

// The flags are 0/1 integers; an empty claim or shop-customer flag counts as not set, as
// everywhere else in the program.
const QString kSummaryOfDateSql = QStringLiteral(
    "SELECT R.ShopID, R.SlipID, R.\"Date\", EXTRACT(YEAR FROM R.\"Date\") AS Y, EXTRACT(MONTH FROM R.\"Date\") AS M, "
    "R.TechSalesWithoutTax, R.ItemSalesWithoutTax, R.TotalSalesWithoutTax, R.CustomerTypeID, "
    "CAST(CAST( CAST(CAST(R.CustomerTypeID-1 AS BOOLEAN) AS INTEGER)-1 AS BOOLEAN) AS INTEGER) AS IsNew, "
    "CAST(CAST( CAST(CAST(R.CustomerTypeID-2 AS BOOLEAN) AS INTEGER)-1 AS BOOLEAN) AS INTEGER) AS IsRet, "
    "CAST(CAST( CAST(CAST(R.CustomerTypeID-3 AS BOOLEAN) AS INTEGER)-1 AS BOOLEAN) AS INTEGER) AS IsFix, "
    "CAST(CAST(COALESCE(R.IsShopCustomer, 0) AS BOOLEAN) AS INTEGER) AS IsShopCustomer, "
    "CAST(CAST( CAST(CAST(COALESCE(R.IsShopCustomer, 0) AS BOOLEAN) AS INTEGER)-1 AS BOOLEAN) AS INTEGER) AS IsCustomer, "
    "CAST(CAST(COALESCE(R.IsClaim, 0) AS BOOLEAN) AS INTEGER) AS IsClaim, "
    "CAST(CAST( CAST(CAST(COALESCE(R.IsClaim, 0) AS BOOLEAN) AS INTEGER)-1 AS BOOLEAN) AS INTEGER) AS IsNotClaim, "
    "CAST(R.TechCount/R.TechCount AS INTEGER) IsTech, R.TaxType, R.TaxRate, "
    "R.LargeTechCategory_01, R.LargeTechCategory_02, R.LargeTechCategory_03, R.LargeTechCategory_04, "
    "R.LargeTechCategory_05, R.LargeTechCategory_06, R.LargeTechCategory_07, R.LargeTechCategory_08, "
    "R.LargeTechCategory_09, R.LargeTechCategory_10, R.LargeTechCategory_11, R.LargeTechCategory_12 "
    "FROM \"Slip_R.db\" R WHERE R.ShopID BETWEEN :STARTSHOPID AND :ENDSHOPID AND R.\"Date\" BETWEEN :START AND :END");

// The nested casts turn a flag round without CASE. For IsNotClaim, a claim of 0 becomes 0, less 1
// is -1, which as a boolean is true, so 1; a claim of 1 becomes 1, less 1 is 0, so 0. The total is
// added up from technical and item sales. VisitTypeID is carried along for the sales lines by
// visit type.
const QString kSummaryOfDateVisitTypeSql = QStringLiteral(
    "SELECT V.ShopID, V.SlipID, V.VisitTypeID, V.\"Date\", EXTRACT(YEAR FROM V.\"Date\") AS Y, "
    "EXTRACT(MONTH FROM V.\"Date\") AS M, V.TechSalesWithoutTax, V.ItemSalesWithoutTax, "
    "V.TechSalesWithoutTax + V.ItemSalesWithoutTax AS TotalSalesWithoutTax, V.CustomerTypeID, "
    "CAST(CAST(COALESCE(V.IsShopCustomer, 0) AS BOOLEAN) AS INTEGER) AS IsShopCustomer, "
    "CAST(CAST( CAST(CAST(COALESCE(V.IsShopCustomer, 0) AS BOOLEAN) AS INTEGER)-1 AS BOOLEAN) AS INTEGER) AS IsCustomer, "
    "CAST(CAST(COALESCE(V.IsClaim, 0) AS BOOLEAN) AS INTEGER) AS IsClaim, "
    "CAST(CAST( CAST(CAST(COALESCE(V.IsClaim, 0) AS BOOLEAN) AS INTEGER)-1 AS BOOLEAN) AS INTEGER) AS IsNotClaim "
    "FROM \"Slip_V.db\" V WHERE V.ShopID BETWEEN :STARTSHOPID AND :ENDSHOPID AND V.\"Date\" BETWEEN :START AND :END");

}  // namespace

// Replaces the sender set before. Setting an empty one turns sending off, since
// HasSummaryMailSender then gives false.
void SetSummaryMailSender(TSummaryMailSender sender) { SummaryMailSender() = std::move(sender); }
bool HasSummaryMailSender() { return bool(SummaryMailSender()); }

// The guarded way into SendSummaryMail, which lets its errors through. An error is logged before
// the message is shown. False stands for a failure as well as for a mail that was not sent, so the
// caller cannot tell them apart by the result.
bool OfferSummaryMail(TShop* shop, TDateTime day) {
  try {
    return GetDModuleAnalyze()->SendSummaryMail(shop, day);
  } catch (const std::exception& error) {
    AddErrorLogLine(QStringLiteral(" [TDModuleAnalyze.SendSummaryMail] ") + ErrorLogText(error));
    ShowError(QStringLiteral("集計メールを作成できませんでした。データフォルダーを確認してから、もう一度送信してください。"));
    return false;
  }
}

// ---- work tables --------------------------------------------------------------------------

void TDModuleAnalyze::MakeSummaryTable(const QString& tableName, const QString& sql, int shopID, bool append,
                                       TDateTime start, TDateTime end) {
  // Runs one of the two slip queries and moves its rows into the named work table. The SQL passed
  // in must use exactly the four parameters bound below.
  TDataSetCloser closer(QuerySummaryPre);
  QuerySummaryPre.Close();
  QuerySummaryPre.SetSQLText(sql);
  // A shopID below 1 means all shops, written as the range 0 to 9999; for a single shop both ends
  // are the same number.
  QuerySummaryPre.ParamByName(QStringLiteral("STARTSHOPID")).SetAsInteger(shopID < 1 ? 0 : shopID);
  QuerySummaryPre.ParamByName(QStringLiteral("ENDSHOPID")).SetAsInteger(shopID < 1 ? 9999 : shopID);
  QuerySummaryPre.ParamByName(QStringLiteral("START")).SetAsDateTime(start);
  QuerySummaryPre.ParamByName(QStringLiteral("END")).SetAsDateTime(end);
  // The table component serves both work tables in turn, and its name may only be changed while it
  // is closed.
  TableSummaryOfDate.Close();
  TableSummaryOfDate.SetTableName(tableName);
  // Appending to a table that an earlier run of this PC never made starts it instead.
  BMSummaryPre.Mode = append && Session()->TableExists(tableName) ? TBatchMode::batAppend : TBatchMode::batCopy;
  // In copy mode the rows of an earlier mail are replaced; in append mode they stay, so the caller
  // must not append a period that is already in the table.
  BMSummaryPre.Execute();
  TableSummaryOfDate.Close();
}

// This and the next method only tie a work table to its query. BuildSummaryMailBody calls them in
// pairs with the same shop and dates, because a section reads both tables for one period.
void TDModuleAnalyze::MakeSummaryOfDateTable(int shopID, bool append, TDateTime start, TDateTime end) {
  MakeSummaryTable(QStringLiteral("~SummaryOfDate.db"), kSummaryOfDateSql, shopID, append, start, end);
}

void TDModuleAnalyze::MakeSummaryOfDateVisitTypeTable(int shopID, bool append, TDateTime start, TDateTime end) {
  MakeSummaryTable(QStringLiteral("~SummaryOfDate_V.db"), kSummaryOfDateVisitTypeSql, shopID, append, start, end);
}

double TDModuleAnalyze::GetAverageStaffCount(int shopID, TDateTime start, TDateTime end) {
  TDataSetCloser closer(QueryStaffCount);
  QueryStaffCount.Close();
  // Grouping by shop and date first adds up the several D_Visit rows a day may have, so that they
  // count as one day in the mean below.
  QueryStaffCount.SetSQLText(QStringLiteral(
      "SELECT D.ShopID, D.\"Date\", SUM(D.Count_Staff) AS StaffCount FROM \"D_Visit.db\" D WHERE D.ShopID BETWEEN "
      ":STARTSHOPID AND :ENDSHOPID AND D.\"Date\" BETWEEN :START AND :END GROUP BY D.ShopID, D.\"Date\""));
  QueryStaffCount.ParamByName(QStringLiteral("STARTSHOPID")).SetAsInteger(shopID < 1 ? 0 : shopID);
  QueryStaffCount.ParamByName(QStringLiteral("ENDSHOPID")).SetAsInteger(shopID < 1 ? 9999 : shopID);
  QueryStaffCount.ParamByName(QStringLiteral("START")).SetAsDateTime(start);
  QueryStaffCount.ParamByName(QStringLiteral("END")).SetAsDateTime(end);
  QueryStaffCount.Open();
  double sum = 0;
  int days = 0;
  for (QueryStaffCount.First(); !QueryStaffCount.Eof(); QueryStaffCount.Next()) {
    sum += QueryStaffCount.FieldByName(QStringLiteral("StaffCount")).AsFloat();
    ++days;
  }
  // Without any record the result is 0, which the mail body takes as the sign to leave out the
  // figure per head.
  return days > 0 ? sum / days : 0;
}

// ---- the body -----------------------------------------------------------------------------

QString TDModuleAnalyze::BuildSummaryMailBody(TShop* shop, TDateTime day) {
  TSummaryMailEnv settings;
  LoadSummaryMailEnv(settings);
  // The time of day is dropped because the day serves as both ends of a BETWEEN and as the base
  // for the month start.
  day = DateOf(day);
  // No shop means 0 here, which MakeSummaryTable and GetAverageStaffCount widen to all shops.
  const int shopID = shop ? shop->ID() : 0;
  QStringList lines;
  lines << FormatDateTime(QStringLiteral("m\"月\"d\"日\"(ddd)"), day)
        << (shop ? shop->GetCaption() : QStringLiteral("全店合計"));

  const TDateTime monthStart = StartOfTheMonth(day);
  // These first two calls do not append and so clear out the rows of the previous mail. They must
  // come before the calls for last year, and they load the month to date even when only the day is
  // asked for.
  MakeSummaryOfDateTable(shopID, false, monthStart, day);
  MakeSummaryOfDateVisitTypeTable(shopID, false, monthStart, day);

  // The list comes from the shop of this PC, or from the general list when there is none, not from
  // the shop being reported.
  std::vector<const TVisitType*> visitTypes;
  if (const TVisitTypeList* list = CurrentShop ? CurrentShop->VisitTypes() : VisitTypeList)
    for (const TVisitType* v : *list) visitTypes.push_back(v);

  // For 29 February this gives 28 February of the year before.
  const TDateTime lastYearDay = IncYear(day, -1);
  if (settings.EnabledLastYear_Day || settings.EnabledLastYear_Month) {
    TDateTime start = lastYearDay;
    TDateTime end = lastYearDay;
    // The whole month already contains last year's day, so one load serves both sections. Loading
    // the day separately as well would put its slips into the table twice.
    if (settings.EnabledLastYear_Month) {
      start = IncYear(monthStart, -1);
      // The first of the next month less one day, which gives the right last day for months of any
      // length.
      end = IncMonth(start, 1) - 1;
    }
    // Appending keeps this year's rows loaded above. The two periods lie a year apart, so no slip
    // comes in twice, and each section picks its own rows by date.
    MakeSummaryOfDateTable(shopID, true, start, end);
    MakeSummaryOfDateVisitTypeTable(shopID, true, start, end);
  }

  // Writes one section to the end of lines, reading only the work tables for the slips; a period
  // that was not loaded before would be reported as having no data.
  const auto addSection = [&](const TIntSet& params, TDateTime start, TDateTime end) {
    TDataSetCloser closer(QueryTool);
    QueryTool.Close();
    // The flags are multiplied so that a slip counts only when all are 1: a new customer on a
    // claim slip gives 1*0 = 0 and is not in NewCount. Sales carry no such factor, so the amounts
    // include claim slips.
    QueryTool.SetSQLText(
        QStringLiteral("SELECT COUNT(S.SlipID) AS CNT, SUM(S.IsNew*S.IsNotClaim*IsCustomer) AS NewCount, "
                       "SUM(S.IsRet*S.IsNotClaim*IsCustomer) AS RetCount, SUM(S.IsFix*S.IsNotClaim*IsCustomer) AS "
                       "FixCount, SUM(S.IsTech*S.IsNotClaim) AS TechCount, SUM(S.IsClaim) AS ClaimCount, "
                       "SUM(S.IsNotClaim) AS CustomerCount, SUM(S.TechSalesWithoutTax) AS TechSales, "
                       "SUM(S.ItemSalesWithoutTax) AS ItemSales, SUM(S.TotalSalesWithoutTax) AS TotalSales, "
                       "MAX(S.TaxType) AS TaxType, MAX(S.TaxRate) AS TaxRate, ") +
        SummaryCategorySum(settings.Color_LargeCategoryID, QStringLiteral("ColorCount")) + QStringLiteral(", ") +
        SummaryCategorySum(settings.Perm_LargeCategoryID, QStringLiteral("PermCount")) + QStringLiteral(", ") +
        SummaryCategorySum(settings.Treatment_LargeCategoryID, QStringLiteral("TreatmentCount")) +
        QStringLiteral(" FROM \"~SummaryOfDate.db\" S WHERE S.\"Date\" BETWEEN :START AND :END"));
    QueryTool.ParamByName(QStringLiteral("START")).SetAsDateTime(start);
    QueryTool.ParamByName(QStringLiteral("END")).SetAsDateTime(end);
    QueryTool.Open();
    // Reads from whatever QueryTool has open at the moment of the call: first the section totals,
    // later the row of a visit type.
    const auto value = [&](const char* name) { return QueryTool.FieldByName(QString::fromLatin1(name)).AsFloat(); };
    // CNT includes claim slips, so a day with nothing but claims still gets its lines. Returning
    // here also leaves out the closing tax note.
    if (QueryTool.FieldByName(QStringLiteral("CNT")).AsInteger() <= 0) {
      lines << QStringLiteral("データがありませんでした");
      return;
    }
    // Stored amounts are without tax for tax type 1 and with tax otherwise.
    const int taxType = QueryTool.FieldByName(QStringLiteral("TaxType")).AsInteger();
    const double rate = value("TaxRate");
    double factor = 1;
    // With amounts wanted without tax and stored with tax at a rate of 0.1, the factor is 1/1.1
    // and 1,100 becomes 1,000. The other way round it is 1.1, and when both sides agree it is 1.
    if (settings.TaxType == 1)
      factor = taxType == 1 ? 1 : 1 / (1 + rate);
    else
      factor = taxType == 1 ? 1 + rate : 1;
    const auto convert = [factor](double amount) { return Currency(amount * factor).ToDouble(); };
    const double techSales = convert(value("TechSales"));
    const double techCustomers = value("TechCount");
    const auto count = [](double n) { return Amount(n); };
    if (params.Contains(slTechSales)) lines << QStringLiteral("技術売上:") + Amount(techSales);
    if (params.Contains(slItemSales)) lines << QStringLiteral("店販売上:") + Amount(convert(value("ItemSales")));
    if (params.Contains(slTotalSales)) lines << QStringLiteral("総売上:") + Amount(convert(value("TotalSales")));
    if (params.Contains(slCustomers)) lines << QStringLiteral("総客数:") + count(value("CustomerCount"));
    if (params.Contains(slTechCustomers)) lines << QStringLiteral("技術客数:") + count(techCustomers);
    // The average needs at least one technical customer as divisor; otherwise the line is dropped
    // instead of showing 0.
    if (params.Contains(slTechAverage) && techCustomers > 0)
      lines << QStringLiteral("客単価:") + Amount(techSales / techCustomers);
    // Remembers where the blank line goes, since the sales by visit type belong here but can be
    // queried only after the lines below have used the current query.
    const qsizetype marker = lines.size();
    lines << QString();
    // The figure per head depends on the staff line: it appears only when both are chosen and the
    // staff mean is above 0.
    if (params.Contains(slStaffCount)) {
      // This runs on QueryStaffCount, so the section row in QueryTool stays open for the lines
      // that follow.
      const double staff = GetAverageStaffCount(shopID, start, end);
      lines << QStringLiteral("スタッフ数:") + FormatFloat(QStringLiteral("0.0"), staff) + QStringLiteral("人");
      if (params.Contains(slPerHead) && staff > 0) lines << QStringLiteral("パーヘッド:") + Amount(techSales / staff);
    }
    if (params.Contains(slClaims)) lines << QStringLiteral("クレーム:") + count(value("ClaimCount"));
    if (params.Contains(slNew)) lines << QStringLiteral("新規:") + count(value("NewCount")) + QStringLiteral("人");
    if (params.Contains(slRepeat)) lines << QStringLiteral("再来:") + count(value("RetCount")) + QStringLiteral("人");
    if (params.Contains(slFixed)) lines << QStringLiteral("固定:") + count(value("FixCount")) + QStringLiteral("人");
    // The share is taken of the technical customers: 12 of 40 gives 30 and prints as 12人(30.0%).
    // The percent sign in the format is plain text, hence the factor of 100. Without technical
    // customers or a valid category there is no line.
    const auto share = [&](int line, const QString& caption, int categoryID, const char* column) {
      if (!params.Contains(line) || techCustomers <= 0 || !IsSummaryCategory(categoryID)) return;
      const double n = value(column);
      lines << caption + count(n) + QStringLiteral("人") + FormatFloat(QStringLiteral("(0.0%)"), n / techCustomers * 100);
    };
    share(slColor, QStringLiteral("カラー:"), settings.Color_LargeCategoryID, "ColorCount");
    share(slPerm, QStringLiteral("パーマ:"), settings.Perm_LargeCategoryID, "PermCount");
    share(slTreatment, QStringLiteral("トリートメント:"), settings.Treatment_LargeCategoryID, "TreatmentCount");
    // The totals cannot be read past this point; a line that needs them has to be added above.
    QueryTool.Close();

    QStringList block;
    // With a single visit type the block would only repeat the totals, so it stays empty and the
    // blank line remains.
    if (visitTypes.size() > 1) {
      QueryTool.SetSQLText(QStringLiteral(
          "SELECT S.VisitTypeID, COUNT(S.SlipID) AS CNT, SUM(S.IsNotClaim) AS CustomerCount, "
          "SUM(S.TechSalesWithoutTax) AS TechSales, SUM(S.ItemSalesWithoutTax) AS ItemSales, "
          "SUM(S.TotalSalesWithoutTax) AS TotalSales FROM \"~SummaryOfDate_V.db\" S WHERE S.\"Date\" BETWEEN :START "
          "AND :END GROUP BY S.VisitTypeID"));
      QueryTool.ParamByName(QStringLiteral("START")).SetAsDateTime(start);
      QueryTool.ParamByName(QStringLiteral("END")).SetAsDateTime(end);
      QueryTool.Open();
      // Going through the list instead of the rows fixes the order and prints a type without slips
      // as 0. Rows whose type is not in the list are not shown.
      for (const TVisitType* v : visitTypes) {
        double sales = 0;
        double customers = 0;
        if (QueryTool.Locate(QStringLiteral("VisitTypeID"), QVariantList{v->ID()})) {
          sales = convert(value("TechSales"));
          customers = value("CustomerCount");
        }
        block << v->GetCaption() + QStringLiteral("売上:") + Amount(sales) + QStringLiteral("(") + count(customers) +
                     QStringLiteral("人)");
      }
      // Takes the place of the blank line that is removed below, so the block stays set off from
      // what follows.
      block << QString();
      QueryTool.Close();
    }
    if (!block.isEmpty()) {
      // With marker 5 and two visit types, the block has 3 lines that go to 5, 6 and 7, and the
      // line that stood at 6 moves on to 8.
      lines.removeAt(marker);
      for (qsizetype i = 0; i < block.size(); ++i) lines.insert(marker + i, block[i]);
    }
    lines << QStringLiteral("※金額は") + GetTaxTypeName(settings.TaxType, 1);
  };

  // From here on the order of the calls is the order in the mail. Day sections follow Params and
  // month sections MonthParams.
  addSection(settings.Params, day, day);
  if (settings.EnabledMonthTotal) {
    lines << QStringLiteral("---------") << FormatDateTime(QStringLiteral("m\"月の累計\""), day);
    addSection(settings.MonthParams, monthStart, day);
  }
  if (settings.EnabledLastYear_Day) {
    lines << QStringLiteral("---------") << FormatDateTime(QStringLiteral("yyyy\"年\"m\"月\"d\"日\"(ddd)"), lastYearDay);
    addSection(settings.Params, lastYearDay, lastYearDay);
  }
  if (settings.EnabledLastYear_Month) {
    lines << QStringLiteral("---------");
    const TDateTime start = StartOfTheMonth(lastYearDay);
    // Type 0 compares with the full month of last year, any other with the same stretch up to the
    // same day. The work tables hold the full month in both cases, so only the end date differs.
    if (settings.LastYear_Type == 0) {
      lines << FormatDateTime(QStringLiteral("yyyy\"年\"m\"月の合計\""), lastYearDay);
      addSection(settings.MonthParams, start, EndOfTheMonth(lastYearDay));
    } else {
      lines << FormatDateTime(QStringLiteral("yyyy\"年\"m\"月の累計(\"d\"日まで)\""), lastYearDay);
      addSection(settings.MonthParams, start, lastYearDay);
    }
  }
  return lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

// ---- sending and the log ------------------------------------------------------------------

bool TDModuleAnalyze::SendSummaryMail(TShop* shop, TDateTime day) {
  TSummaryMailEnv settings;
  LoadSummaryMailEnv(settings);
  day = DateOf(day);
  QString to = settings.LastAddress;
  // The subject names the shop the mail reports, so a mail for another shop or for all shops
  // (a head-office PC has no shop of its own) bears the right name.
  QString subject = (shop ? shop->GetCaption() : QStringLiteral("全店合計")) + FormatDateTime(QStringLiteral("(m/d)"), day);
  QString body = BuildSummaryMailBody(shop, day);
  // The body is complete before the sender is asked, so an error in the figures comes up before
  // any mail goes out. Without a sender, or when it returns false, neither the settings nor the
  // log are touched.
  if (!HasSummaryMailSender() || !SummaryMailSender()(to, subject, body)) return false;
  LoadSummaryMailEnv(settings);  // another PC may have changed the other keys meanwhile
  settings.LastAddress = to;
  settings.LastSendDate = day;
  SaveSummaryMailEnv(settings);
  // Comes last, and its own errors do not get out, so a mail that was sent is reported as sent
  // even if it could not be filed.
  LogSummaryMail(subject, to, day, body);
  return true;
}

void TDModuleAnalyze::LogSummaryMail(const QString& subject, const QString& to, TDateTime day, const QString& body) {
  // The log goes by the shop of this PC, 0 when it has none, not by the shop the mail reports on.
  const int shopID = CurrentShop ? CurrentShop->ID() : 0;
  try {
    // The insert takes shopID twice, as the value to store and as the filter for the highest
    // number. MAX without GROUP BY gives a row even when the shop has no mail yet, so COALESCE
    // makes the first MailID 0 + 1 = 1.
    TDbTransaction transaction(Session());
    // The number is taken by the insert itself, so two PCs of a shop never file one twice.
    Session()->ExecNative(
        QStringLiteral("INSERT INTO SummaryMailLog (ShopID, MailID, \"Time\", Subject, \"To\", SummaryDate, Body) "
                       "SELECT ?, COALESCE(MAX(L.MailID), 0) + 1, ?, ?, ?, ?, ? FROM SummaryMailLog L WHERE L.ShopID = ?"),
        {shopID, Now(), subject, to, day, body, shopID});
    transaction.Commit();
  } catch (const std::exception& error) {
    // The error is only written to the log file, because the mail is already out and a failure
    // reported here might lead the user to send it again.
    AddErrorLogLine(QStringLiteral(" [TDModuleAnalyze.LogSummaryMail] ") + ErrorLogText(error));
  }
}
