#include "cards/data/DModuleCard.h"

#include "cards/data/VesmarCardData.h"
#include "core/model/CustomerClasses.h"
#include "core/model/MenuClasses.h"
#include "core/model/ShopClasses.h"
#include "core/model/VesmarSlipClasses.h"
#include "core/settings/VesmarEnvironments.h"
#include "platform/db/DbError.h"
#include "platform/rtl/Formats.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/TextLiterals.h"

#include <cmath>

TDModuleCard* GetDModuleCard() { return GetDataModuleInstance<TDModuleCard>(); }

int TDModuleCard::CardCustomerShopID(const TVesmarCardData* card) {
  if (const TCustomer* c = card->Customer(); c && c->Shop) return c->Shop->ID();
  if (CurrentShop) return CurrentShop->ID();
  return card->ShopID;
}

bool TDModuleCard::LoadCustomer(int shopID, int customerID, TVesmarCardData* card) {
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
  c->Shop = shop ? shop : CurrentShop;
  card->ShopID = shopID;
  card->CustomerID = customerID;
  card->CustomerName = c->GetFullName();
  return true;
}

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
  card->CurrentPoint = row[0].toInt() - card->AddPoint + card->UsePoint;
  card->HistoryNo = row[3].toInt();
  return true;
}

int TDModuleCard::NextPointNo(int shopID, int customerID) {
  std::shared_ptr<TDbSession> session = Session();
  const QVariant max =
      session->SelectValue(QStringLiteral("SELECT MAX(\"No\") FROM %1 WHERE ShopID = ? AND CustomerID = ?")
                               .arg(session->TableIdent(F("Cust_PT"))),
                           {shopID, customerID});
  return (max.isNull() ? 0 : max.toInt()) + 1;
}

bool TDModuleCard::AppendPointHistory(TVesmarCardData* card) {
  LastError.clear();
  const int shopID = CardCustomerShopID(card);
  const int customerID = card->Customer()->ID();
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

std::shared_ptr<TDbSession> TDModuleCard::SessionOf(const QString& infoFolder) const {
  return infoFolder.isEmpty() ? Session() : TDbSession::ForFolder(infoFolder);
}

QString TDModuleCard::GetCustomerName(int shopID, int customerID, const QString& infoFolder) {
  std::shared_ptr<TDbSession> session = SessionOf(infoFolder);
  const auto rows = session->SelectRows(
      QStringLiteral("SELECT FamilyName, FirstName FROM %1 WHERE ShopID = ? AND CustomerID = ?")
          .arg(session->TableIdent(F("Customer"))),
      {shopID, customerID});
  if (rows.empty()) return QString();
  return rows.front()[0].toString() + u' ' + rows.front()[1].toString();
}

bool TDModuleCard::BuildLastStaffLines(TVesmarCardData* card) {
  TStringList* lines = card->ExtraLines();
  lines->Clear();
  if (!VisitTypeList) return false;
  std::shared_ptr<TDbSession> session = Session();
  const QString visits = session->TableIdent(F("Slip_V"));
  const int shopID = CardCustomerShopID(card);
  const int customerID = card->Customer()->ID();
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
    if (date.isNull()) {
      lines->Add(QStringLiteral("　"));
      continue;
    }
    const QVariant staffID = session->SelectValue(
        QStringLiteral(
            "SELECT StaffID FROM %1 WHERE CustomerShopID = ? AND CustomerID = ? AND VisitTypeID = ? "
            "AND \"Date\" = ? ORDER BY SlipID DESC LIMIT 1")
            .arg(visits),
        {shopID, customerID, vt->ID(), date});
    const TStaff* staff =
        AllStaffList && !staffID.isNull() ? AllStaffList->FindByID(staffID.toInt()) : nullptr;
    lines->Add(QStringLiteral("　") + (staff ? staff->GetFullName() : QString()) + u'（' +
               FormatDateTime(QStringLiteral("yy/mm/dd"), date.toDouble()) + u'）');
  }
  return lines->Count() > 0;
}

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
