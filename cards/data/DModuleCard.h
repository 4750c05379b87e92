#pragma once
// The card data module: the point ledger "Cust_PT.db" and the customer behind a card.
//
// The ledger holds one row per point transaction of a customer, keyed (ShopID, CustomerID,
// No): No runs per customer from 1, and the customer's current total is TotalPoint of the
// row with the highest No. NippouID is the slip of the transaction and StaffID the shop at
// which the card was handled (a shop number despite the column's name); the rows of one slip
// are (StaffID = the slip's shop, NippouID = the slip's ID), the pair by which the slip data
// module deletes them with the slip.
//
// Numbering: a new row takes the highest No + 1 inside the write transaction that inserts it
// (its own, or a savepoint inside the caller's, as in a settlement), and the key is unique,
// so two PCs never store the same number; a clash on the key is retried with the next one.
//
// Every operation reads through this thread's connection and keeps nothing open between
// calls. A write that fails gives false (the error goes to the error log), nothing is
// shown: the calling page decides what the staff see.

#include "core/support/DModuleCustom.h"

#include <QString>
#include <QVariant>

#include <vector>

class TCardData;
class TCardDataForFenwin2;
class TCardDataForFenwin2List;
class TCardDataForQuillon;
class TCustomer;
class TStringList;
class TVesmarCardData;
class TVesmarSlip;

class TDModuleCard : public TDModuleCustom {
 public:
  // The customer row (shop, ID) into the card's Customer, ShopID, CustomerID and
  // CustomerName, after Clear; false (the card as Clear left it) when there is no such row.
  bool LoadCustomer(int shopID, int customerID, TVesmarCardData* card);
  // CurrentPoint := the customer's current total (0 without a row); true.
  bool LoadTotalPoint(TVesmarCardData* card);
  // Clear and SetSlip (the points the slip gives), then the slip's ledger row, when there is
  // one, as stored: CurrentPoint = TotalPoint - AddPoint + UsePoint, UsePoint, AddPoint and
  // HistoryNo of the row. True when the row was found.
  bool LoadPointsOfSlip(TVesmarSlip* slip, TVesmarCardData* card);
  // Stores the card as a ledger row: the row of HistoryNo when it exists is edited,
  // otherwise a row with the next No is added and HistoryNo set to it. Saved := true on
  // success. False when the row could not be written (HistoryNo and Saved as before).
  bool AppendPointHistory(TVesmarCardData* card);
  // The highest No of the customer + 1 (1 for the first row).
  int NextPointNo(int shopID, int customerID);
  // Family name + " " + first name of the customer, empty when there is no such customer.
  // infoFolder: read from the shared information database in that folder instead of the
  // module's own data folder.
  QString GetCustomerName(int shopID, int customerID, const QString& infoFolder = QString());
  // ExtraLines := two lines per master visit type: caption + "担当者", then "　" + the staff
  // member of the customer's latest visit of that type + "（yy/mm/dd）", or "　" alone
  // without such a visit. True when lines were built.
  bool BuildLastStaffLines(TVesmarCardData* card);
  // lines := the customer's latest n settled technique visits (no claims), newest first:
  // "mm/dd" + " " + the naming category ("%-6s") + the sales without tax (",0", "%6s").
  // The naming category is the first of the large technique categories 3, 2, 1, 4, 5 that
  // the slip counts, its caption cut to 6 bytes.
  void BuildVisitHistory(TVesmarCardData* card, TStringList* lines, int n);
  // The settled slip's stamp lines "CustomerID=", "Date=yyyy/mm/dd", "Cut=", "Color=" and
  // "Perm=" (or "Straight=1" when the slip has perms and a technique of large category 4),
  // from its summary row; empty when there is no such slip. infoFolder as above.
  QString BuildSlipStampText(int shopID, int slipID, const QString& infoFolder = QString());

  // ---- the Carnow stamp card "Card_Wq.db" (ShopID, CustomerID, Date; Status 0 open, 1 closed)
  // Stores the stamp of its shop, customer and day (edited when that day has a row); with
  // closeFirst every stamp of the customer is closed first, in the same transaction.
  // 0 stored, -1 failed.
  int SaveStamp(const TCardDataForFenwin2* stamp, bool closeFirst);
  // The customer's open stamps of the shop, in ascending date, into the emptied list.
  void LoadStamps(int shopID, int customerID, TCardDataForFenwin2List* list);

  // ---- the course card "Card_Quillon.db" (ShopID, CustomerID, No as the ledger)
  bool SaveCourseCard(TCardDataForQuillon* card);
  // Clear and SetSlip, then the slip's course-card row (shop of the slip, SlipID) as stored.
  bool LoadCourseCardOfSlip(TVesmarSlip* slip, TCardDataForQuillon* card);
  // The customer's latest course-card row: its total becomes CurrentPoint, its course,
  // term, counts, registration date and (for club due) partner are taken over.
  bool LoadLastCourseCard(TCardDataForQuillon* card);

  QString LastError;  // the engine's text of the last failed write

 private:
  std::shared_ptr<TDbSession> SessionOf(const QString& infoFolder) const;
  static int CardCustomerShopID(const TVesmarCardData* card);
  // Creates the stamp and course-card tables of the data folder when they are missing.
  void EnsureCardTables();
  // The customer row into customer (reset to the shop customer first); false when missing.
  bool LoadCustomerRecord(int shopID, int customerID, TCustomer* customer);
  void TakeCourseRow(const std::vector<QVariant>& row, TCardDataForQuillon* card, bool last);
};

// The one card data module, made on first use.
TDModuleCard* GetDModuleCard();
