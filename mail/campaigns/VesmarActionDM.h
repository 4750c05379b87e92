#pragma once
// The direct-mail data module: stores the campaigns of VesmarActions.h and what hangs on
// them: the campaign rows (Act_DM.db), their recipients (DM_List.db), their e-mail texts
// (DM_Mail.db), the user and standard mail templates (Con_Mail.db, Con_Mail_Pub.db) and the
// mail address book (Mail_Adr.db); and it finds the visits that make a campaign's result
// (Slip_V.db). It shows nothing: a save gives the number it stored or -1, and the engine's
// text goes to the error log; the pages decide what the staff are told.
//
// Writing
// -------
// SaveDMAction writes the campaign row, its recipients and its mail in one transaction: any
// failed row gives -1 and leaves the stored campaign (and the campaign's ID) as it was.
// A new campaign, template or address (ID 0 or less) takes its number inside that write
// transaction, one more than the highest of its shop (1 for the shop's first), and is
// inserted, never found and edited: two PCs saving at once cannot overwrite each other's
// record, the second one waits for the first and takes the next number. A stored record is
// edited in place, or inserted again under its number when another PC deleted its row.
// Templates and addresses are stored under their own shop (ShopID of the record), new ones
// under this PC's shop.
//
// Recipients are keyed by (campaign shop, campaign, customer shop, customer): customers of
// two shops with one number are both kept (the start-up maintenance widens the older key
// that lacked the customer's shop).
//
// Several PCs open one campaign. A recipient's status only moves forward (not done, failed,
// not known, sent): the store reads the stored statuses inside its write transaction, and a
// copy that holds a recipient behind its stored status (another PC sent since the copy was
// read) is refused with DMActionSentElsewhere; the copy then takes the stored recipients.
// A stored recipient that was mailed and that the copy does not hold (its customer no
// longer exists) keeps its row. The send takes each recipient with ClaimDMCustomer, which
// reads the status under the same lock, so two PCs never mail one recipient twice.
//
// Reading
// -------
// Loads read the whole table (every shop) unless they name a shop. The header loads
// (LoadDMActionHeaderList, LoadDMActions, LoadDMMail) use the calling thread's connection
// and nothing of the module's own, so the past-campaign loader may run them on a worker
// thread; they add to a list under the list's lock (the program-wide cache has one).

#include "core/support/DModuleCustom.h"
#include "core/support/DModuleSecure.h"
#include "platform/rtl/DateUtils.h"

#include <QString>

#include <functional>

class TCustomer;
class TDMAction;
class TDMActionList;
class TDMActionResultList;
class TDataSet;
class TMailAddressItem;
class TMailAddressList;
class TMailContent;
class TMailContentList;
class TShop;

// What SaveDMAction and SaveDMCustomers give for a copy older than the stored campaign.
constexpr int DMActionSentElsewhere = -2;
// The staff's message for that refusal.
QString DMActionSentElsewhereText();

// What the send's claim of a recipient found.
enum class TDMClaim {
  Claimed,  // stored as "not known" (3): this PC mails it now
  Taken,    // sent or being sent by another run: the copy took the stored status, no mail
  Failed,   // the claim could not be written (logged): no mail
};

class TDModuleAction : public TDModuleCustom {
 public:
  // Points the postal-code module at this module's data folder and loads MailTemplates
  // (user templates) and MailAddresses.
  void DataModuleCreate() override;

  // ---- campaigns
  // Stores the campaign row, its recipients and, for an e-mail campaign, its mail; a new
  // campaign takes its number. A campaign numbered by this save is stored with an empty end
  // date. Gives the ActionID, or -1 with nothing changed; DMActionSentElsewhere (nothing
  // changed, the copy's recipients read again) for a copy older than another PC's send. On
  // success the cache holds a copy.
  int SaveDMAction(TDMAction* campaign);
  // Replaces the campaign's recipient rows (one transaction); the rows written, or -1 with
  // the stored rows left as they were, or DMActionSentElsewhere as SaveDMAction.
  int SaveDMCustomers(TDMAction* campaign);
  // The send's claim of one recipient, in one write transaction: a recipient stored as sent,
  // or as not known while the copy does not hold it so (or the staff did not ask to send it
  // again), is Taken; any other is stored as not known (3) with its text and Claimed.
  TDMClaim ClaimDMCustomer(TDMAction* campaign, TCustomer* customer, bool resendUnknown);
  // Deletes the campaign's recipient rows; a failure is logged and ignored.
  void DeleteDMCustomers(TDMAction* campaign);
  // Stores one recipient's status (Tag) and text (ListValue, e-mail campaigns) in its row
  // at once, writing the row when the campaign has none for it yet: the campaign send keeps
  // each result the moment it is known, so a run that ends badly forgets no mail sent.
  // False (logged) when it could not be written.
  bool SaveDMCustomerStatus(TDMAction* campaign, TCustomer* customer);
  // Replaces the campaign's mail row (an e-mail campaign has one, other media none); false
  // when it could not be written (the stored row left as it was).
  bool SaveDMMail(TDMAction* campaign);
  // Deletes the campaign's mail row; a failure is logged and ignored.
  void DeleteDMMail(TDMAction* campaign);
  // Fills the campaign from the Act_DM row the dataset stands on; a shop the shop list does
  // not hold becomes this PC's shop.
  void ReadDMAction(TDMAction* campaign, TDataSet& row);
  // Clears the list and adds the shop's campaigns (shop 0 without one) dated from start to
  // end, both days included, in number order, each with its mail and without recipients
  // (the shop given is the shop of each); stops after the campaign for which stop answers
  // true. Gives the number added.
  int LoadDMActionHeaderList(TDMActionList* list, TShop* shop, TDateTime start, TDateTime end,
                             const std::function<bool()>& stop = {});
  // Every campaign of the shop.
  int LoadDMActions(TDMActionList* list, TShop* shop);
  // The campaign's recipients: the stored customers with their selection, status and text
  // (ListValue); a recipient whose customer row no longer exists is left out.
  void LoadDMCustomers(TDMAction* campaign);
  // The campaign's mail into its MailContent (cleared first; stays clear without a row).
  void LoadDMMail(TDMAction* campaign);
  // Clears the list and adds this PC's shop's campaigns that list the customer (by shop and
  // number), without mail and recipients; gives their number.
  int LoadDMActionListOfCustomer(TCustomer* customer, TDMActionList* list);
  // Deletes the campaign row, its recipients and mail (one transaction) and drops it from the
  // cache: 0; -1 when there was no such row or the deletion failed.
  int DeleteDMAction(TDMAction* campaign);
  // Each result's VisitDate := the earliest day from start to end (both included) on which
  // its customer (shop and number) came without a claim; 0 without one.
  void CheckDMResults(TDMActionResultList* results, TDateTime start, TDateTime end);
  // The earliest and latest campaign dates of all shops; false (both today) without any.
  bool GetDMDateRange(TDateTime& first, TDateTime& last);

  // ---- templates and address book
  // Clears the list and adds the standard (Con_Mail_Pub.db) or the user templates of every
  // shop, in table order; the two flags keep their defaults. Gives the number.
  int LoadMailTemplates(TMailContentList* list, bool standard);
  // Stores a user template (a new one, ID 0 or less, under this PC's shop); the ContentID
  // or -1 with nothing changed.
  int SaveMailTemplate(TMailContent* content);
  int LoadMailAddresses(TMailAddressList* list);
  // The AddressID or -1 with nothing changed.
  int SaveMailAddress(TMailAddressItem* item);
  void DeleteMailAddress(TMailAddressItem* item);

 private:
  void WriteDMCustomers(TDMAction* campaign);
  // Inside the caller's write transaction: false when a stored recipient is ahead of the copy.
  bool DMCustomersCurrent(TDMAction* campaign);
  // After a refused store: the copy's recipients as stored.
  void ReadDMCustomersAgain(TDMAction* campaign);
  // One recipient's Tag and text into its row (written when there is none); raises.
  void WriteDMCustomerStatus(TDMAction* campaign, TCustomer* customer);
  void InsertDMCustomer(TDMAction* campaign, TCustomer* customer, int addressSize, int keySize);
  void WriteDMMail(TDMAction* campaign);
  void LogActionError(const QString& operation, const std::exception& error) const;
};

TDModuleAction* GetDModuleAction();

