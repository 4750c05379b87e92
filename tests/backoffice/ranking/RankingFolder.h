#pragma once
// A data folder for the ranking builds: the slip summary and visit rows, approaches, works,
// staff-menu shares, shop days with their staffing, staff daily values and the date-wise
// ranking tables, with writers for each and readers of the built tables. Shops 1 "本店" and
// 2 "駅前店" (sort indexes 20 and 10) and the disabled shop 3 "旧店"; the step logs' tick
// counter advances 7 ms a call.

#include "frontdesk/attendance/AttendanceTestFolder.h"

#include "backoffice/ranking/VesmarRankingDm.h"
#include "core/model/MenuClasses.h"
#include "frontdesk/attendance/VesmarDailyDm.h"
#include "platform/rtl/Cp932.h"
#include "platform/rtl/Formats.h"
#include "reports/VesmarAnalyzes.h"

#include <QMap>

#include <map>

namespace vesmar::test {

class TRankingFolder : public TAttendanceTestFolder {
 public:
  explicit TRankingFolder(const QString& moreIni = QString()) : TAttendanceTestFolder(moreIni) {
    TDModuleNew creator(Environment->DatabaseDir, [](const QString&) {}, {7, 1});
    for (const char* table : {"D_Visit.db", "Staff.db", "Work.db", "Ranking_Shop.db", "Ranking_Staff.db"})
      creator.CreateTableIfMissing(QString::fromLatin1(table));
    ShopList->FindByID(1)->SetSortIndex(20);
    AddShop(2, QStringLiteral("駅前店"))->SetSortIndex(10);
    TShop* old = AddShop(3, QStringLiteral("旧店"));
    old->SetEnabled(false);
    Ranking()->TickCount = [this] { return Tick += 7; };
  }
  ~TRankingFolder() {
    LargeCategoryAnalyzeItemList->Clear();
    RankList->Clear();
  }

  TDModuleRanking* Ranking() const { return GetDModuleRanking(); }
  void Exec(const QString& sql, const QVariantList& params = {}) const { Session().ExecNative(sql, params); }

  // A staff member of a shop (in the master and in "Staff.db") with its sort index, rank and
  // main visit type.
  TStaff* AddStaffOf(int id, int shopID, const QString& family, int sortIndex = 0,
                     const QString& rank = QString(), int primaryVisitType = 1) {
    TStaff* staff = AddStaff(id, family, QStringLiteral("花子"));
    staff->SetShop(ShopList->FindByID(shopID));
    staff->SetSortIndex(sortIndex);
    if (!rank.isEmpty()) {
      RankList->Add(TNumberedObject::NewWithID(RankList->Count() + 1, rank));
      staff->Rank = RankList->Last();
    }
    Exec(
        QStringLiteral("INSERT INTO Staff (StaffID, ShopID, Status, PrimaryVisitTypeID) VALUES (?, ?, 0, ?)"),
        {id, shopID, primaryVisitType});
    return staff;
  }

  // One settled slip: its summary row and one visit row (visit type, staff, named staff; sales,
  // claim, customer and customer type alike). TechCount defaults to 1 with technique sales.
  struct TSlip {
    int Shop = 1;
    TDateTime Date = 0;
    long long Tech = 0, Item = 0;
    int Type = 2;
    int Staff = 0;
    QVariant Named = {};
    int VisitType = 1;
    bool Claim = false, ShopCustomer = false;
    int TaxType = 1;
    double Rate = 0.1;
    int Intro = 0, IntroStaff = 0;
    int TechCount = -1;
    int Customer = 0;
  };
  int AddSlip(const TSlip& s) {
    const int id = ++SlipNumbers[s.Shop];
    const int customer = s.Customer ? s.Customer : 100000 + s.Shop * 10000 + id;
    Exec(
        QStringLiteral("INSERT INTO Slip_R (ShopID, SlipID, \"Date\", TaxType, TaxRate, TechSalesWithoutTax, "
                       "ItemSalesWithoutTax, TotalSalesWithoutTax, IsClaim, IsShopCustomer, CustomerTypeID, "
                       "IntroducedType, IntroducedStaffID, TechCount, CustomerShopID, CustomerID) "
                       "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
        {s.Shop, id, s.Date, s.TaxType, s.Rate, s.Tech, s.Item, s.Tech + s.Item, s.Claim ? 1 : 0,
         s.ShopCustomer ? 1 : 0, s.Type, s.Intro, s.IntroStaff ? QVariant(s.IntroStaff) : QVariant(),
         s.TechCount >= 0 ? s.TechCount : (s.Tech ? 1 : 0), s.Shop, customer});
    AddVisit(s, id, customer);
    return id;
  }
  // A further visit row of a stored slip.
  void AddVisit(const TSlip& s, int slipID, int customer = 0) {
    Exec(QStringLiteral(
             "INSERT INTO Slip_V (ShopID, SlipID, VisitTypeID, \"Date\", CustomerTypeID, StaffID, "
             "NamedStaffID, "
             "IsClaim, IsShopCustomer, TechSalesWithoutTax, ItemSalesWithoutTax, CustomerShopID, CustomerID) "
             "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
         {s.Shop, slipID, s.VisitType, s.Date, s.Type, s.Staff ? QVariant(s.Staff) : QVariant(), s.Named,
          s.Claim ? 1 : 0, s.ShopCustomer ? 1 : 0, s.Tech, s.Item, s.Shop,
          customer ? customer : 100000 + s.Shop * 10000 + slipID});
  }
  // count customers of the type visiting on the day, of whom the first back come again (the
  // same visit type) a month later.
  void AddVisitors(int shopID, TDateTime day, int type, int count, int back) {
    TDbTransaction batch(Session());
    for (int k = 0; k < count; ++k) {
      const int customer = NextCustomer++;
      AddSlip({.Shop = shopID, .Date = day, .Tech = 1000, .Type = type, .Customer = customer});
      if (k < back)
        AddSlip({.Shop = shopID, .Date = day + 30, .Tech = 1000, .Type = 3, .Customer = customer});
    }
    batch.Commit();
  }
  // A shop day and its staffing per visit type.
  void AddStaffing(int shopID, TDateTime day, bool holiday, const std::map<int, double>& staffByVisitType) {
    AddShopDay(day, shopID, holiday);
    for (const auto& [visitType, staff] : staffByVisitType)
      Exec(QStringLiteral(
               "INSERT INTO D_Visit (ShopID, \"Date\", VisitTypeID, Count_Staff) VALUES (?, ?, ?, ?)"),
           {shopID, day, visitType, staff});
  }
  void AddApproach(int shopID, TDateTime day, int staffID, int itemType, int count, long long sales,
                   int visitType = 1) {
    Exec(QStringLiteral("INSERT INTO Slip_Ap (ShopID, SlipID, ItemType, MenuID, VisitTypeID, CategoryID, "
                        "StaffID, ApCount, "
                        "ApSales, \"Date\") VALUES (?, 1, ?, 1, ?, 1, ?, ?, ?, ?)"),
         {shopID, itemType, visitType, staffID, count, sales, day});
  }
  void AddWork(int shopID, int slipID, TDateTime day, int staffID, int workID, double point, long long price,
               int visitType = 1) {
    Exec(QStringLiteral("INSERT OR IGNORE INTO Work (WorkID, Caption, Point, Price) VALUES (?, 'w', ?, ?)"),
         {workID, point, price});
    Exec(QStringLiteral(
             "INSERT INTO Slip_W (ShopID, SlipID, WorkID, VisitTypeID, StaffID, Point, Price, \"Date\") "
             "VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
         {shopID, slipID, workID, visitType, staffID, point, price, day});
  }

  // The rows of a built table by key (ID, or "yyyy/mm/dd|shop[|staff]" for the date-wise
  // tables): column -> value as text ("" for empty).
  using TRow = QMap<QString, QString>;
  std::map<QString, TRow> Rows(const QString& table) const {
    std::map<QString, TRow> rows;
    auto session = TDbSession::ForFolder(Environment->DatabaseDir);
    const QString ident = session->TableIdent(table);
    QStringList names;
    for (const TDbColumnInfo& c : session->Columns(table)) names << c.Name;
    for (const auto& r : session->SelectRows(QStringLiteral("SELECT * FROM ") + ident)) {
      TRow row;
      for (int i = 0; i < names.size(); ++i)
        row[names[i]] = r[static_cast<size_t>(i)].isNull() ? QString() : r[static_cast<size_t>(i)].toString();
      QString key = row.value(QStringLiteral("ID"));
      if (row.contains(QStringLiteral("Date")))
        key = FormatDateTime(QStringLiteral("yyyy/mm/dd"), r[0].toDouble()) + u'|' +
              row[QStringLiteral("ShopID")] +
              (row.contains(QStringLiteral("StaffID")) ? u'|' + row[QStringLiteral("StaffID")] : QString());
      rows[key] = row;
    }
    return rows;
  }
  QStringList Columns(const QString& table) const {
    QStringList names;
    for (const TDbColumnInfo& c : TDbSession::ForFolder(Environment->DatabaseDir)->Columns(table))
      names << c.Name;
    return names;
  }
  // A step log as its lines (CP932 read back, CR LF split).
  QStringList Log(const QString& name) const {
    return FromCp932(ReadBytes(Environment->LogDir + u'/' + name))
        .split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
  }

  qint64 Tick = 0;
  std::map<int, int> SlipNumbers;
  int NextCustomer = 1;
};

inline TDateTime D(int y, int m, int d) { return EncodeDate(y, m, d); }
// The month most cases build.
inline const TDateTime May1 = EncodeDate(2024, 5, 1), May31 = EncodeDate(2024, 5, 31);

}  // namespace vesmar::test
