/*
 * Builds the data folder, shops, staff and content types that the campaign tests run on, and
 * empties the shared lists again at the end. The constructor makes and upgrades tables when it
 * gets no folder, then fills process-wide lists such as AllStaffList and DMTypeList, so two of
 * these objects alive at once would share and clear the same lists. AddCustomer and AddVisit write
 * rows by SQL, Customer builds a record in memory, and Rows turns a result into text that a test
 * can compare.
 */
#include "CampaignFolder.h"

#include "core/model/CustomerMasters.h"
#include "core/model/ShopClasses.h"
#include "core/support/DModuleCustom.h"
#include "core/support/VesmarUtils.h"
#include "database/DModuleNew.h"
#include "database/DModuleUpgrade.h"

namespace vesmar::test {

TCampaignFolder::TCampaignFolder(const QString& iniMore, const QString& existingFolder)
    : FCustomers(iniMore, 1, existingFolder) {
  if (existingFolder.isEmpty()) {
    TDModuleNew creator(FCustomers.DataFolder(), [](const QString&) {}, {7, 1});
    for (const char* table :
         {"Act_DM.db", "DM_List.db", "DM_Mail.db", "Con_Mail.db", "Con_Mail_Pub", "Mail_Adr.db", "Slip_V.db"})
      creator.CreateTableIfMissing(QString::fromLatin1(table));
    // The campaign list as an older start made it, then upgraded as every start does.
    TDModuleUpgrade upgrade(FCustomers.DataFolder(), [](const QString&) {}, {});
    upgrade.RunUpgradeStep(59);
    upgrade.WidenCampaignListKey();
  }

  auto staff = TStaff::NewWithID(11, QString());
  staff->FamilyName = QStringLiteral("佐藤");
  staff->FirstName = QStringLiteral("一郎");
  staff->SetShop(ShopList->FindByID(1));
  // Taken before release(), which leaves the unique_ptr null. The list holds the object from then
  // on, so Staff is good until the destructor clears AllStaffList.
  Staff = staff.get();
  AllStaffList->Add(staff.release());
  DMTypeList->Add(TNumberedObject::NewWithID(1, QStringLiteral("誕生日")).release());
  DMTypeList->Add(TNumberedObject::NewWithID(2, QStringLiteral("季節のご案内")).release());
  FOUND(ShopList->FindByID(1))->Address()->Tel2 = QStringLiteral("03-1111-2222");
  SetFixedWordGalleryFile(PhraseFile());
}

TCampaignFolder::~TCampaignFolder() {
  // The body runs before FCustomers is destroyed, so the data modules go while their folder still
  // exists.
  ResetDataModules();
  DMActionCache->Clear();
  MailTemplates->Clear();
  MailAddresses->Clear();
  SetFixedWordGalleryFile(QString());
  AllStaffList->Clear();
}

QStringList TCampaignFolder::Rows(const QString& sql, const QVariantList& params) const {
  QStringList out;
  for (const auto& row : FCustomers.Session().SelectRows(sql, params)) {
    QStringList cells;
    // NULL gets its own mark to keep it apart from an empty text: (1, NULL, '') becomes
    // "1|<null>|".
    for (const QVariant& v : row) cells << (v.isNull() ? QStringLiteral("<null>") : v.toString());
    out << cells.join(u'|');
  }
  return out;
}

void TCampaignFolder::AddCustomer(int shopID, int id, const QString& family, const QString& email) {
  Exec(QStringLiteral(
           "INSERT INTO Customer (ShopID, CustomerID, CustomerKey, FamilyName, FirstName, Email1, PostNo1, "
           "PostNo2, Address1, Address2, Tel1) VALUES (?, ?, ?, ?, '花子', ?, '100', '0001', '東京都', "
           "'1-2', '03-0000-0000')"),
       {shopID, id, QStringLiteral("%1-%2").arg(shopID).arg(id), family,
        email.isEmpty() ? QVariant() : email});
}

std::unique_ptr<TCustomer> TCampaignFolder::Customer(int shopID, int id, const QString& family) const {
  auto c = CustomerFolderCustomer(shopID, id, family);
  TAddress* a = c->Address();
  a->SetPostNo1(QStringLiteral("100"));
  a->SetPostNo2(QStringLiteral("0001"));
  a->SetAddress1(QStringLiteral("東京都"));
  a->SetAddress2(QStringLiteral("1-2"));
  a->Tel1 = QStringLiteral("03-0000-0000");
  return c;
}

void TCampaignFolder::AddVisit(int shopID, int slipID, int customerShopID, int customerID, TDateTime date,
                               bool claim) {
  Exec(QStringLiteral(
           "INSERT INTO Slip_V (ShopID, SlipID, VisitTypeID, Date, CustomerShopID, CustomerID, IsClaim) "
           "VALUES (?, ?, 1, ?, ?, ?, ?)"),
       {shopID, slipID, date, customerShopID, customerID, claim ? 1 : 0});
}

}  // namespace vesmar::test
