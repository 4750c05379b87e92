// The point ledger on a real data folder.
#include "cards/data/DModuleCard.h"
#include "cards/data/VesmarCardData.h"
#include "cards/layouts/CardLayouts.h"

#include "core/model/CustomerClasses.h"
#include "core/model/MenuClasses.h"
#include "core/model/ShopClasses.h"
#include "core/model/VesmarSlipClasses.h"
#include "database/DModuleNew.h"
#include "platform/db/DbSession.h"
#include "platform/rtl/TextLiterals.h"
#include "support/Installation.h"

namespace vesmar::test {
namespace {

class PointLedgerFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteInstallation(Folder.Path(), F("[General]\nCompanyID=7\nShopID=1\n"));
    LoadInstallationSettings(Folder.Path());
    TDModuleNew creator(Environment->DatabaseDir, [](const QString&) {}, {7, 1});
    for (const char* table : {"Customer.db", "Cust_Pt.db", "Slip_R.db", "Slip_V.db", "Slip_T.db"})
      creator.CreateTableIfMissing(QString::fromLatin1(table));
    Shop = TShop::NewWithID(1, U("銀座店")).release();
    ShopList->AddItem(Shop, false);
    CurrentShop = Shop;
    InitShopCustomer();
    Session().ExecNative(F("INSERT INTO Customer (ShopID, CustomerID, FamilyName, FirstName, KanaFamilyName) "
                           "VALUES (1, 25, ?, ?, ?), (1, 26, ?, ?, ?)"),
                         {U("鈴木"), U("一郎"), U("ｽｽﾞｷ"), U("田中"), U("花"), U("ﾀﾅｶ")});
  }
  void TearDown() override {
    ResetDataModules();
    TDbSession::ReleaseThreadSessions();
    TDModuleCustom::SetDataFolderSettingsProvider({});
    FinalizeEnvironments();
    if (ShopCustomer) ShopCustomer->Shop = nullptr;
    CurrentShop = nullptr;
    ShopList->Clear();
    ClearMenuMasterLists();
    VisitTypeList->Clear();
    ClearStaffRegistrations();  // refers to the staff records
    AllStaffList->Clear();
    CardDataSettings() = TCardDataSettings();
  }
  TDbSession& Session() const { return *TDbSession::ForFolder(Environment->DatabaseDir); }
  QVariant Value(const QString& sql) const { return Session().SelectValue(sql); }

  std::unique_ptr<TVesmarCardData> CardOf(int customerID, int slipID, int use, int add, int total) {
    auto card = TVesmarCardData::New();
    EXPECT_TRUE(GetDModuleCard()->LoadCustomer(1, customerID, card.get()));
    card->SlipID = slipID;
    card->UsePoint = use;
    card->AddPoint = add;
    card->TotalPoint = total;
    return card;
  }

  TempFolder Folder;
  TShop* Shop = nullptr;
};

TEST_F(PointLedgerFixture, NumbersRunPerCustomerAndASecondSaveEditsTheRow) {
  TDModuleCard* dm = GetDModuleCard();
  auto other = CardOf(26, 7, 0, 5, 5);
  ASSERT_TRUE(dm->AppendPointHistory(other.get()));
  EXPECT_EQ(other->HistoryNo, 1);

  auto card = CardOf(25, 8, 0, 20, 20);
  EXPECT_EQ(card->CustomerName, U("鈴木 一郎"));
  card->VisitDate = EncodeDate(2024, 5, 1) + 0.75;  // the ledger keeps the day of the visit
  ASSERT_TRUE(dm->AppendPointHistory(card.get())) << dm->LastError.toStdString();
  EXPECT_TRUE(Session().SelectValue(F("SELECT \"Date\" = ? FROM Cust_Pt WHERE CustomerID = 25"),
                                    {EncodeDate(2024, 5, 1)}).toBool());
  EXPECT_EQ(card->HistoryNo, 1);  // the other customer's row does not count
  EXPECT_TRUE(card->Saved);
  card->UsePoint = 10;
  card->TotalPoint = 10;
  ASSERT_TRUE(dm->AppendPointHistory(card.get()));
  EXPECT_EQ(card->HistoryNo, 1);
  EXPECT_EQ(Value(F("SELECT COUNT(*) FROM Cust_Pt WHERE CustomerID = 25")).toInt(), 1);
  EXPECT_EQ(Value(F("SELECT UsePoint FROM Cust_Pt WHERE CustomerID = 25")).toInt(), 10);
  EXPECT_EQ(Value(F("SELECT StaffID FROM Cust_Pt WHERE CustomerID = 25")).toInt(), 1);  // the card's shop
  EXPECT_EQ(Value(F("SELECT NippouID FROM Cust_Pt WHERE CustomerID = 25")).toInt(), 8);

  auto next = CardOf(25, 9, 0, 30, 40);
  ASSERT_TRUE(dm->AppendPointHistory(next.get()));
  EXPECT_EQ(next->HistoryNo, 2);
  auto third = CardOf(25, 10, 0, 5, 45);  // the number after the highest, not after the first
  ASSERT_TRUE(dm->AppendPointHistory(third.get())) << dm->LastError.toStdString();
  EXPECT_EQ(third->HistoryNo, 3);
  // A record whose row has gone gets a new number instead of editing nothing.
  Session().ExecNative(F("DELETE FROM Cust_Pt WHERE CustomerID = 25 AND \"No\" = 1"));
  ASSERT_TRUE(dm->AppendPointHistory(card.get()));
  EXPECT_EQ(card->HistoryNo, 4);

  auto total = TVesmarCardData::New();
  ASSERT_TRUE(dm->LoadCustomer(1, 25, total.get()));
  dm->LoadTotalPoint(total.get());
  EXPECT_EQ(total->CurrentPoint, 10);  // the row with the highest number
  ASSERT_TRUE(dm->LoadCustomer(1, 26, total.get()));
  Session().ExecNative(F("DELETE FROM Cust_Pt WHERE CustomerID = 26"));
  dm->LoadTotalPoint(total.get());
  EXPECT_EQ(total->CurrentPoint, 0);
  EXPECT_FALSE(dm->LoadCustomer(1, 99, total.get()));
  EXPECT_EQ(total->CustomerID, 0);
}

TEST_F(PointLedgerFixture, ReopeningASlipShowsThePointsAsStored) {
  TDModuleCard* dm = GetDModuleCard();
  auto card = CardOf(25, 12, 10, 20, 120);
  ASSERT_TRUE(dm->AppendPointHistory(card.get()));
  auto slip = TVesmarSlip::New();
  slip->Shop = Shop;
  slip->SetID(12);
  auto reopened = TVesmarCardData::New();
  ASSERT_TRUE(dm->LoadPointsOfSlip(slip.get(), reopened.get()));
  EXPECT_EQ(reopened->CurrentPoint, 110);
  EXPECT_EQ(reopened->UsePoint, 10);
  EXPECT_EQ(reopened->AddPoint, 20);
  EXPECT_EQ(reopened->HistoryNo, 1);
  // A second row of the slip (written by another PC): the later one holds.
  auto again = CardOf(25, 12, 5, 30, 145);
  ASSERT_TRUE(dm->AppendPointHistory(again.get()));
  ASSERT_EQ(again->HistoryNo, 2);
  ASSERT_TRUE(dm->LoadPointsOfSlip(slip.get(), reopened.get()));
  EXPECT_EQ(reopened->HistoryNo, 2);
  EXPECT_EQ(reopened->UsePoint, 5);
  EXPECT_EQ(reopened->CurrentPoint, 120);
  slip->SetID(13);
  EXPECT_FALSE(dm->LoadPointsOfSlip(slip.get(), reopened.get()));
  // The rows of a slip are found by an index, not by a scan of the ledger.
  const auto plan =
      Session().SelectRows(F("EXPLAIN QUERY PLAN SELECT * FROM Cust_Pt WHERE StaffID = 1 AND NippouID = 12"));
  ASSERT_FALSE(plan.empty());
  EXPECT_TRUE(plan.back().back().toString().contains(F("USING INDEX")))
      << plan.back().back().toString().toStdString();
  EXPECT_EQ(reopened->HistoryNo, 0);
}

TEST_F(PointLedgerFixture, CustomerNameOfShopAndNumber) {
  Session().ExecNative(F("INSERT INTO Customer (ShopID, CustomerID, FamilyName, FirstName) VALUES (2, 25, ?, ?)"),
                       {U("佐藤"), U("三郎")});
  TDModuleCard* dm = GetDModuleCard();
  EXPECT_EQ(dm->GetCustomerName(1, 26), U("田中 花"));
  EXPECT_EQ(dm->GetCustomerName(2, 25), U("佐藤 三郎"));
  EXPECT_EQ(dm->GetCustomerName(1, 25), U("鈴木 一郎"));
  EXPECT_EQ(dm->GetCustomerName(2, 26), QString());
}

// Stamp rows: one per customer and day (a second save of the day edits it), stored on the
// day of the visit; closing leaves the rows of other customers and shops open, and a reading
// gives the open rows of the one customer in order of their days.
TEST_F(PointLedgerFixture, StampRowsPerCustomerAndDay) {
  TDModuleCard* dm = GetDModuleCard();
  const auto stamp = [](int shopID, int customerID, TDateTime date, int point) {
    auto s = std::make_unique<TCardDataForFenwin2>();
    s->ShopID = shopID;
    s->CustomerID = customerID;
    s->Date = date;
    s->Point = point;
    s->Cut = true;
    return s;
  };
  const TDateTime d1 = EncodeDate(2024, 5, 1), d2 = EncodeDate(2024, 5, 8);
  ASSERT_EQ(dm->SaveStamp(stamp(1, 25, d2 + 0.75, 2).get(), false), 0) << dm->LastError.toStdString();
  ASSERT_EQ(dm->SaveStamp(stamp(1, 25, d1 + 0.4, 1).get(), false), 0);
  ASSERT_EQ(dm->SaveStamp(stamp(1, 25, d2 + 0.2, 3).get(), false), 0);  // the same day again
  ASSERT_EQ(dm->SaveStamp(stamp(1, 26, d1, 9).get(), false), 0);
  ASSERT_EQ(dm->SaveStamp(stamp(2, 25, d1, 8).get(), false), 0);
  TCardDataForFenwin2List list;
  dm->LoadStamps(1, 25, &list);
  ASSERT_EQ(list.Count(), 2);
  EXPECT_DOUBLE_EQ(list.Items(0)->Date, d1);
  EXPECT_EQ(list.Items(0)->Point, 1);
  EXPECT_DOUBLE_EQ(list.Items(1)->Date, d2);
  EXPECT_EQ(list.Items(1)->Point, 3);
  EXPECT_TRUE(list.Items(1)->Cut);

  // A new card closes the customer's rows and starts with the new one.
  ASSERT_EQ(dm->SaveStamp(stamp(1, 25, d2 + 7, 1).get(), true), 0);
  EXPECT_EQ(Session().SelectValue(F("SELECT COUNT(*) FROM Card_Wq WHERE ShopID = 1 AND CustomerID = 25 AND Status = 1"))
                .toInt(),
            2)
      << "the closed rows are marked invalid";
  dm->LoadStamps(1, 25, &list);
  ASSERT_EQ(list.Count(), 1);
  EXPECT_DOUBLE_EQ(list.Items(0)->Date, d2 + 7);
  dm->LoadStamps(1, 26, &list);
  ASSERT_EQ(list.Count(), 1);
  EXPECT_EQ(list.Items(0)->Point, 9);
  dm->LoadStamps(2, 25, &list);
  ASSERT_EQ(list.Count(), 1);
  EXPECT_EQ(list.Items(0)->Point, 8);
}

// Course card rows: numbered per shop and customer, a second save edits its own row (a row
// gone gets a new number), the days without their hours, the pair read from the card's shop.
TEST_F(PointLedgerFixture, CourseCardRowsPerShopAndCustomer) {
  Session().ExecNative(F("INSERT INTO Customer (ShopID, CustomerID, FamilyName, FirstName) VALUES (2, 25, ?, ?)"),
                       {U("佐藤"), U("三郎")});
  ShopList->AddItem(TShop::NewWithID(2, U("新宿店")).release(), false);
  TDModuleCard* dm = GetDModuleCard();
  const TDateTime d0 = EncodeDate(2024, 4, 1), d1 = EncodeDate(2024, 5, 1);
  const auto course = [&](int shopID, int customerID, int slipID, int total, int pairID) {
    auto card = std::make_unique<TCardDataForQuillon>();
    EXPECT_TRUE(dm->LoadCustomer(shopID, customerID, card.get()));
    card->SlipID = slipID;
    card->VisitDate = d1 + 0.75;
    card->InitDate = d0 + 0.6;
    card->SetCardType(0);
    card->TotalPoint = total;
    if (pairID > 0) {
      card->PairCustomer()->SetID(pairID);
      card->PairCustomer()->Shop = Shop;
    }
    return card;
  };
  const auto number = [&](TCardDataForQuillon* card) {
    EXPECT_TRUE(dm->SaveCourseCard(card)) << dm->LastError.toStdString();
    return card->HistoryNo;
  };
  auto first = course(1, 25, 12, 30, 26);
  EXPECT_EQ(number(first.get()), 1);
  auto other1 = course(2, 25, 40, 1, 0), other2 = course(2, 25, 41, 2, 0), other3 = course(2, 25, 42, 3, 0);
  EXPECT_EQ(number(other1.get()), 1);  // another shop's customer 25 counts on its own
  EXPECT_EQ(number(other2.get()), 2);
  EXPECT_EQ(number(other3.get()), 3);
  auto second = course(1, 25, 13, 50, 0);
  EXPECT_EQ(number(second.get()), 2);
  auto third = course(1, 25, 14, 60, 0);
  EXPECT_EQ(number(third.get()), 3);  // after the highest, not after the first
  auto ofOther = course(1, 26, 15, 5, 0);
  EXPECT_EQ(number(ofOther.get()), 1);
  const auto rowOf = [&](int shopID, int customerID, int no) {
    const auto rows = Session().SelectRows(
        F("SELECT \"Date\", InitDate, IFNULL(PairCustomerID, -1), TotalPoint FROM Card_Quillon WHERE ShopID = ? AND "
          "CustomerID = ? AND \"No\" = ?"),
        {shopID, customerID, no});
    return rows.empty() ? std::vector<QVariant>() : rows.front();
  };
  auto row = rowOf(1, 25, 1);
  ASSERT_EQ(row.size(), 4u);
  EXPECT_DOUBLE_EQ(row[0].toDouble(), d1);
  EXPECT_DOUBLE_EQ(row[1].toDouble(), d0);
  EXPECT_EQ(row[2].toInt(), 26);
  EXPECT_EQ(rowOf(1, 25, 2)[2].toInt(), -1);  // no pair: none stored

  // A second save edits its own row only; a row gone gets the next number.
  first->TotalPoint = 40;
  EXPECT_EQ(number(first.get()), 1);
  EXPECT_EQ(rowOf(1, 25, 1)[3].toInt(), 40);
  EXPECT_EQ(rowOf(1, 25, 2)[3].toInt(), 50);
  EXPECT_EQ(rowOf(1, 25, 3)[3].toInt(), 60);
  EXPECT_EQ(rowOf(2, 25, 1)[3].toInt(), 1);
  EXPECT_EQ(rowOf(1, 26, 1)[3].toInt(), 5);
  Session().ExecNative(F("DELETE FROM Card_Quillon WHERE ShopID = 1 AND CustomerID = 25 AND \"No\" = 1"));
  EXPECT_EQ(number(first.get()), 4);
  // The slip taken again as a new card: its later row holds. Customer 25 of the other shop
  // has higher numbers by now, which are not this customer's.
  auto retaken = course(1, 25, 12, 45, 26);
  EXPECT_EQ(number(retaken.get()), 5);
  for (int k = 4; k <= 6; ++k) {
    auto more = course(2, 25, 40 + k, k, 0);
    EXPECT_EQ(number(more.get()), k);
  }

  // Read back: the slip's row with its pair (the card's shop), the customer's last row.
  auto slip = TVesmarSlip::New();
  slip->Shop = Shop;
  slip->SetID(12);
  TCardDataForQuillon again;
  ASSERT_TRUE(dm->LoadCourseCardOfSlip(slip.get(), &again));
  EXPECT_EQ(again.TotalPoint, 45);
  EXPECT_EQ(again.PairCustomer()->ID(), 26);
  EXPECT_EQ(again.PairCustomer()->FamilyName, U("田中"));
  slip->SetID(13);
  TCardDataForQuillon unpaired;
  ASSERT_TRUE(dm->LoadCourseCardOfSlip(slip.get(), &unpaired));
  EXPECT_EQ(unpaired.PairCustomer()->ID(), 0);
  TCardDataForQuillon last;
  ASSERT_TRUE(dm->LoadCustomer(1, 25, &last));
  ASSERT_TRUE(dm->LoadLastCourseCard(&last));
  EXPECT_EQ(last.CurrentPoint, 45);  // row 5, the customer's highest number
  EXPECT_EQ(last.PairCustomer()->ID(), 26) << "a card of type 0 keeps its pair";
}

TEST_F(PointLedgerFixture, AFailedWriteReportsFalseAndKeepsTheRecord) {
  TDModuleCard* dm = GetDModuleCard();
  auto card = CardOf(25, 8, 0, 20, 20);
  Session().ExecNative(F("DROP TABLE Cust_Pt"));
  Session().SchemaChanged();
  EXPECT_FALSE(dm->AppendPointHistory(card.get()));
  EXPECT_FALSE(card->Saved);
  EXPECT_EQ(card->HistoryNo, 0);
  EXPECT_FALSE(dm->LastError.isEmpty());
}

TEST_F(PointLedgerFixture, SalesAmountByThePointSettings) {
  struct Row {
    const char* Name;
    int PointTaxType, SalesForPointType, TaxType;
    const char* Want;
  } rows[] = {
      {"with tax, slip total, tax added", 2, 1, 1, "5500"},
      {"with tax, technique sales, tax added", 2, 0, 1, "5500"},
      {"with tax, technique sales, tax included", 2, 0, 2, "5000"},
      {"without tax, slip sales, tax added", 1, 1, 1, "5000"},
      {"without tax, technique sales, tax included", 1, 0, 2, "4545.4545"},
  };
  auto menu = TVesmarMenuItem::NewWithKind(0);
  menu->SetID(101);
  menu->Price = 5000;
  for (const Row& row : rows) {
    Environment->CardSystem.PointTaxType = static_cast<uint8_t>(row.PointTaxType);
    Environment->CardSystem.SalesForPointType = static_cast<uint8_t>(row.SalesForPointType);
    auto slip = TVesmarSlip::New();
    slip->Shop = Shop;
    slip->Techs()->AddMenu(menu.get());
    slip->TaxType = static_cast<uint8_t>(row.TaxType);
    slip->TaxRate = 0.1;
    auto card = TVesmarCardData::New();
    card->SetSlip(slip.get());
    EXPECT_EQ(CurrToStr(card->Sales), QString::fromLatin1(row.Want)) << row.Name;
  }
}

TEST_F(PointLedgerFixture, LastStaffPerVisitTypeAndTheStampTextOfASlip) {
  for (auto [id, caption] : {std::pair{1, "カット"}, std::pair{2, "カラー"}, std::pair{3, "パーマ"}})
    VisitTypeList->AddItem(TVisitType::NewWithID(id, U(caption)).release(), false);
  auto hanako = TStaff::NewWithID(3, QString());
  hanako->FamilyName = U("山田");
  hanako->FirstName = U("花子");
  AllStaffList->AddItem(hanako.release(), false);
  auto jiro = TStaff::NewWithID(4, QString());
  jiro->FamilyName = U("佐藤");
  jiro->FirstName = U("次郎");
  AllStaffList->AddItem(jiro.release(), false);
  // Cuts on 2024-05-01 (花子) and 2024-06-01 (slips 8 and 9 of that day: 次郎 on the later);
  // a colour on 2024-03-10 (花子); no perm.
  const QVariantList visits = {EncodeDate(2024, 5, 1), 7, 1, 3, EncodeDate(2024, 6, 1),  8, 1, 3,
                               EncodeDate(2024, 6, 1), 9, 1, 4, EncodeDate(2024, 3, 10), 5, 2, 3};
  for (int i = 0; i < visits.size(); i += 4)
    Session().ExecNative(
        F("INSERT INTO Slip_V (ShopID, SlipID, VisitTypeID, StaffID, \"Date\", CustomerShopID, "
          "CustomerID) VALUES (1, ?, ?, ?, ?, 1, 25)"),
        {visits[i + 1], visits[i + 2], visits[i + 3], visits[i]});
  // Later cuts of another customer of the shop and of customer 25 of another shop count not,
  // nor another customer's colour on the day of 25's.
  Session().ExecNative(
      F("INSERT INTO Slip_V (ShopID, SlipID, VisitTypeID, StaffID, \"Date\", CustomerShopID, CustomerID) "
        "VALUES (1, 30, 1, 3, ?, 1, 26), (2, 31, 1, 3, ?, 2, 25), (1, 40, 2, 4, ?, 1, 26)"),
      {EncodeDate(2024, 7, 1), EncodeDate(2024, 7, 2), EncodeDate(2024, 3, 10)});
  TDModuleCard* dm = GetDModuleCard();
  auto card = TVesmarCardData::New();
  ASSERT_TRUE(dm->LoadCustomer(1, 25, card.get()));
  {
    TVisitTypeList none(false);
    TVisitTypeList* all = VisitTypeList;
    VisitTypeList = &none;
    EXPECT_FALSE(dm->BuildLastStaffLines(card.get())) << "no visit types: no lines";
    VisitTypeList = all;
  }
  ASSERT_TRUE(dm->BuildLastStaffLines(card.get()));
  EXPECT_EQ(card->ExtraLines()->ToQStringList(),
            QStringList({U("カット担当者"), U("　佐藤 次郎（24/06/01）"), U("カラー担当者"),
                         U("　山田 花子（24/03/10）"), U("パーマ担当者"), U("　")}));

  // Slip 9: two perms and a straightening (large category 4) give "Straight=1" and no perm line.
  Session().ExecNative(
      F("INSERT INTO Slip_R (ShopID, SlipID, CustomerID, \"Date\", LargeTechCategory_01, "
        "LargeTechCategory_02, LargeTechCategory_03) VALUES (1, 9, 25, ?, 1, 0, 2), (1, 10, 25, ?, 0, 1, 2)"),
      {EncodeDate(2024, 6, 1), EncodeDate(2024, 6, 2)});
  Session().ExecNative(
      F("INSERT INTO Slip_T (ShopID, SlipID, \"No\", LargeCategoryID) VALUES (1, 9, 1, 3), (1, 9, 2, 3), "
        "(1, 9, 3, 4), (1, 10, 1, 3)"));
  EXPECT_EQ(dm->BuildSlipStampText(1, 9),
            F("CustomerID=25\r\nDate=2024/06/01\r\nCut=1\r\nColor=0\r\nStraight=1\r\n"));
  EXPECT_EQ(dm->BuildSlipStampText(1, 10),
            F("CustomerID=25\r\nDate=2024/06/02\r\nCut=0\r\nColor=1\r\nPerm=2\r\n"));
  EXPECT_TRUE(dm->BuildSlipStampText(1, 11).isEmpty());
  // A straightening line on a slip that counts no perm is no straightening on the card.
  Session().ExecNative(F("INSERT INTO Slip_R (ShopID, SlipID, CustomerID, \"Date\", LargeTechCategory_01, "
                         "LargeTechCategory_02, LargeTechCategory_03) VALUES (1, 12, 25, ?, 1, 0, 0)"),
                       {EncodeDate(2024, 6, 3)});
  Session().ExecNative(F("INSERT INTO Slip_T (ShopID, SlipID, \"No\", LargeCategoryID) VALUES (1, 12, 1, 4)"));
  EXPECT_EQ(dm->BuildSlipStampText(1, 12),
            F("CustomerID=25\r\nDate=2024/06/03\r\nCut=1\r\nColor=0\r\nPerm=0\r\n"));
}


TEST_F(PointLedgerFixture, VisitHistoryNamesEachVisitByItsFirstCategory) {
  // Names of 7 bytes and more are cut to 6 ("カラーW" is 7, "ストレート" 10).
  const char* captions[] = {"カット", "カラーW", "パーマ", "ストレート", "ヘッドスパ施術"};
  for (int id = 1; id <= 5; ++id)
    TechLargeCategoryList->AddItem(TVesmarLargeCategory::NewWithID(id, U(captions[id - 1])).release(), false);
  // Slip 20: only category 5; 21: categories 1 and 3; 22 a claim; 23 goods only; 24 older.
  Session().ExecNative(
      F("INSERT INTO Slip_R (ShopID, SlipID, CustomerShopID, CustomerID, \"Date\", TechCount, IsClaim, "
        "TechSalesWithoutTax, LargeTechCategory_01, LargeTechCategory_03, LargeTechCategory_05) VALUES "
        "(1, 20, 1, 25, ?, 1, 0, 5000, 0, 0, 1), (1, 21, 1, 25, ?, 2, 0, 12000, 1, 1, 0), "
        "(1, 22, 1, 25, ?, 1, 1, 3000, 1, 0, 0), (1, 23, 1, 25, ?, 0, 0, 0, 0, 0, 0), "
        "(1, 24, 1, 25, ?, 1, 0, 4000, 1, 0, 0), (1, 25, 1, 26, ?, 1, 0, 4000, 1, 0, 0)"),
      {EncodeDate(2024, 7, 1), EncodeDate(2024, 7, 5), EncodeDate(2024, 7, 9), EncodeDate(2024, 7, 10),
       EncodeDate(2024, 6, 1), EncodeDate(2024, 7, 11)});
  auto card = TVesmarCardData::New();
  ASSERT_TRUE(GetDModuleCard()->LoadCustomer(1, 25, card.get()));
  TStringList lines;
  GetDModuleCard()->BuildVisitHistory(card.get(), &lines, 2);  // widths in CP932 bytes
  EXPECT_EQ(lines.ToQStringList(), QStringList({U("07/05 パーマ12,000"), U("07/01 ヘッド 5,000")}));

  // A blank claim flag is no claim, a blank technique count no technique; two slips of one
  // day, the later slip first.
  Session().ExecNative(
      F("INSERT INTO Slip_R (ShopID, SlipID, CustomerShopID, CustomerID, \"Date\", TechCount, IsClaim, "
        "TechSalesWithoutTax, LargeTechCategory_01, LargeTechCategory_02, LargeTechCategory_03) VALUES "
        "(1, 26, 1, 25, ?, 1, NULL, 3000, 1, 0, 0), (1, 27, 1, 25, ?, NULL, 0, 8000, 1, 0, 0), "
        "(1, 28, 1, 25, ?, 1, 0, 1000, 0, 0, 1), (1, 29, 1, 25, ?, 1, 0, 2000, 0, 1, 0)"),
      {EncodeDate(2024, 7, 12), EncodeDate(2024, 7, 13), EncodeDate(2024, 7, 14), EncodeDate(2024, 7, 14)});
  GetDModuleCard()->BuildVisitHistory(card.get(), &lines, 4);
  EXPECT_EQ(lines.ToQStringList(), QStringList({U("07/14 カラー 2,000"), U("07/14 パーマ 1,000"), U("07/12 カット 3,000"),
                                               U("07/05 パーマ12,000")}));
  // techniques of no large category: no name
  Session().ExecNative(
      F("INSERT INTO Slip_R (ShopID, SlipID, CustomerShopID, CustomerID, \"Date\", TechCount, IsClaim, "
        "TechSalesWithoutTax, LargeTechCategory_01, LargeTechCategory_02, LargeTechCategory_03, LargeTechCategory_04, "
        "LargeTechCategory_05) VALUES (1, 30, 1, 25, ?, 1, 0, 500, 0, 0, 0, 0, 0)"),
      {EncodeDate(2024, 7, 15)});
  GetDModuleCard()->BuildVisitHistory(card.get(), &lines, 1);
  EXPECT_EQ(lines.ToQStringList(), QStringList({QStringLiteral("07/15          500")}));
}

}  // namespace
}  // namespace vesmar::test
