/*
 * Stores and loads campaigns, their recipients and mail text, reusable mail templates and the
 * address book as tables in the data folder. The public save methods open a transaction, catch and
 * log errors and answer with a result code, while the Write and Insert helpers throw so that the
 * caller never reaches its commit. Recipient rows are shared with other PCs: ClaimDMCustomer marks
 * a recipient before a send, SaveDMCustomerStatus records the outcome, and saves of a whole
 * recipient list first call DMCustomersCurrent to see whether the copy in memory is outdated.
 * LoadDMActionHeaderList reads campaigns without their recipients, which LoadDMCustomers adds
 * separately.
 */
#include "mail/campaigns/VesmarActionDM.h"

#include "core/model/CustomerClasses.h"
#include "core/model/CustomerMasters.h"
#include "core/model/ShopClasses.h"
#include "core/settings/VesmarEnvironments.h"
#include "core/support/DModuleSecure.h"
#include "customers/data/VesmarCustomerDm.h"
#include "customers/postal/PostNoDm.h"
#include "mail/campaigns/VesmarActions.h"
#include "platform/db/DbError.h"
#include "platform/db/DbQuery.h"
#include "platform/db/DbSession.h"
#include "platform/db/DbTable.h"
#include "platform/rtl/Cp932.h"
#include "platform/rtl/SysUtils.h"

#include <QBuffer>
#include <QHash>

#include <cmath>
#include <limits>
#include <optional>

namespace {

QString F(const char* text) { return QString::fromUtf8(text); }

// The day after the last day of a period: dates are compared as "from start, before this".
TDateTime ActionDmDayAfter(TDateTime end) { return std::floor(end) + 1; }

// The shop object wins over the configured number; 0 means that neither is available.
int ActionDmCurrentShopID() {
  if (CurrentShop) return CurrentShop->ID();
  return Environment ? Environment->ShopID : 0;
}

// One more than the highest number of the shop's rows (1 for the shop's first); read inside
// the caller's write transaction, so no other PC takes the number meanwhile.
int ActionDmNextNumber(TDbSession& session, const QString& table, const QString& column, int shopID) {
  // With 41 as the highest number the result is 42. Gaps below the maximum are not filled, but
  // deleting the highest row makes its number available again.
  const QVariant max =
      session.SelectValue(QStringLiteral("SELECT MAX(%1) FROM %2 WHERE \"ShopID\" = ?")
                              .arg(TDbSession::QuoteIdent(column), session.TableIdent(table)),
                          {shopID});
  return (max.isNull() ? 0 : max.toInt()) + 1;
}

// A table dataset closed however its scope is left.
class TActionDmTable {
 public:
  TActionDmTable(const QString& folder, const QString& name) {
    FTable.SetDatabaseName(folder);
    FTable.SetTableName(name);
    FTable.Open();
  }
  // A row may still be in edit or insert state when an assignment threw before Post, so it is
  // cancelled first. Exceptions are swallowed because the destructor can run during unwinding,
  // where a second exception would end the program.
  ~TActionDmTable() {
    try {
      if (FTable.State() == TDataSetState::dsEdit || FTable.State() == TDataSetState::dsInsert)
        FTable.Cancel();
      FTable.Close();
    } catch (...) {
    }
  }
  TTable* operator->() { return &FTable; }
  TTable& operator*() { return FTable; }

 private:
  TTable FTable;
};

// A missing object is stored as NULL rather than 0, and ReadDMAction turns that NULL back into a
// null pointer.
void ActionDmSetIntOrNull(TTable& t, const char* field, const TNumberedObject* object) {
  TField& f = t.FieldByName(F(field));
  if (object)
    f.SetAsInteger(object->ID());
  else
    f.Clear();
}

// FindField yields null for an absent column, so a table without the column reads the same as one
// holding NULL: both give the fallback. The date, text and boolean readers below follow the same
// rule.
int ActionDmInt(TDataSet& row, const char* field, int fallback = 0) {
  TField* f = row.FindField(F(field));
  return f && !f->IsNull() ? f->AsInteger() : fallback;
}

// 0 stands for no date; ReadDMAction relies on this when it replaces unset start and end dates.
TDateTime ActionDmDate(TDataSet& row, const char* field) {
  TField* f = row.FindField(F(field));
  return f && !f->IsNull() ? f->AsDateTime() : 0;
}

QString ActionDmText(TDataSet& row, const char* field) {
  TField* f = row.FindField(F(field));
  return f && !f->IsNull() ? f->AsString() : QString();
}

bool ActionDmBool(TDataSet& row, const char* field, bool fallback) {
  TField* f = row.FindField(F(field));
  return f && !f->IsNull() ? f->AsBoolean() : fallback;
}

// An empty result means no picture, which SaveDMAction stores as NULL.
QByteArray ActionDmBitmapBytes(const QImage& picture) {
  QByteArray bytes;
  if (picture.isNull()) return bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  picture.save(&buffer, "BMP");
  return bytes;
}

// The size of a text column in CP932 bytes (fallback when the table does not say).
int ActionDmTextSize(TDbSession& session, const QString& table, const QString& field, int fallback) {
  for (const TDbColumnInfo& c : session.Columns(table))
    if (c.Name.compare(field, Qt::CaseInsensitive) == 0) return c.Size > 0 ? c.Size : fallback;
  return fallback;
}

// Shop 3 and customer 120 give "3-120". The separator keeps shop 1, customer 23 ("1-23") apart
// from shop 12, customer 3 ("12-3"). The same form is written to DM_List's CustomerKey and used
// for the lookups in memory, so changing it would break the match with stored rows.
QString ActionDmKey(int shopID, int customerID) {
  return QString::number(shopID) + u'-' + QString::number(customerID);
}

// Where a recipient's campaign went, by the campaign's medium.
QString ActionDmToAddress(const TDMAction* campaign, const TCustomer* c) {
  const TAddress* a = c->Address();
  switch (campaign->MediaType) {
    case dmEmail:
      return a->GetEmail();
    case dmTelephone:
      return a->GetTel();
    // Every other medium gets the postal form: postcode and both address lines, joined by single
    // spaces.
    default:
      return a->GetPostNo() + u' ' + a->Address1() + u' ' + a->Address2();
  }
}

}  // namespace

TDModuleAction* GetDModuleAction() { return GetDataModuleInstance<TDModuleAction>(); }

// The base class goes first. The two lists are loaded in separate try blocks, so a failure in one
// does not keep the other from loading.
void TDModuleAction::DataModuleCreate() {
  TDModuleCustom::DataModuleCreate();
  GetDModulePostNo()->SetDatabaseName(DataFolder);
  // A folder without the template or address table starts with empty lists.
  try {
    LoadMailTemplates(MailTemplates, false);
  } catch (const std::exception& e) {
    // The load may have added some rows before it failed; clearing drops that partial list.
    MailTemplates->Clear();
    LogActionError(QStringLiteral("メールテンプレートの読み込み"), e);
  }
  try {
    LoadMailAddresses(MailAddresses);
  } catch (const std::exception& e) {
    MailAddresses->Clear();
    LogActionError(QStringLiteral("メールアドレスの読み込み"), e);
  }
}

// Database errors carry an extra detail text, which is appended in brackets when present. Other
// exceptions are logged with their message alone.
void TDModuleAction::LogActionError(const QString& operation, const std::exception& error) const {
  QString text = ExceptionMessage(error);
  if (auto* db = dynamic_cast<const EDatabaseError*>(&error); db && !db->Detail().isEmpty())
    text += QStringLiteral(" (") + db->Detail() + u')';
  AddErrorLogLine(QStringLiteral(" [DM] ") + operation + QStringLiteral(": ") + text);
}

// ---------------------------------------------------------------- campaigns: writing

int TDModuleAction::SaveDMAction(TDMAction* campaign) {
  // Returns the campaign's number on success, -1 on failure and DMActionSentElsewhere when the
  // copy was outdated.
  if (!campaign) return -1;
  // The number is assigned before the commit, so the old one is kept for the catch block. A new
  // campaign that fails to save thus counts as new again at the next attempt.
  const int oldID = campaign->ID();
  const int shopID = DMActionShopID(campaign);
  // Declared outside the try block so that the handler can tell an outdated copy from a database
  // error.
  bool stale = false;
  try {
    auto session = Session();
    TDbTransaction transaction(*session);
    const bool isNew = campaign->ID() <= 0;
    // Read under the write lock: a send of another PC since this copy was read is never
    // undone by storing the copy.
    if (!isNew && !DMCustomersCurrent(campaign)) {
      stale = true;
      // Throwing leaves the transaction's scope before the handler runs, so the recipients are
      // read again outside it.
      throw Exception(QStringLiteral("他のパソコンで送信済みのため、それより前に読み込んだ内容は保存しません"));
    }
    // The number has to exist before any row is written, because the campaign, recipient and mail
    // rows all carry it.
    if (isNew)
      campaign->SetID(
          ActionDmNextNumber(*session, QStringLiteral("Act_DM"), QStringLiteral("ActionID"), shopID));
    {
      // This block closes the table before the recipient and mail rows are written and the
      // transaction is committed.
      TActionDmTable t(DataFolder, QStringLiteral("Act_DM.db"));
      // An existing campaign whose row cannot be found is appended again under the number it
      // already has.
      if (!isNew && t->Locate(QStringLiteral("ShopID;ActionID"), QVariantList{shopID, campaign->ID()}))
        t->Edit();
      else
        t->Append();
      t->FieldByName(F("ShopID")).SetAsInteger(shopID);
      t->FieldByName(F("ActionID")).SetAsInteger(campaign->ID());
      // The column is called Enabled but holds Marked; ReadDMAction maps it back the same way.
      t->FieldByName(F("Enabled")).SetAsBoolean(campaign->Marked);
      t->FieldByName(F("Status")).SetAsInteger(campaign->Status);
      ActionDmSetIntOrNull(*t, "MainStaffID", campaign->MainStaff);
      t->FieldByName(F("Caption")).SetAsString(campaign->GetCaption());
      t->FieldByName(F("MediaType")).SetAsInteger(campaign->MediaType);
      ActionDmSetIntOrNull(*t, "DMTypeID", campaign->DMType);
      t->FieldByName(F("Date")).SetAsDateTime(campaign->Date);
      t->FieldByName(F("StartDate")).SetAsDateTime(campaign->StartDate);
      // A new campaign gets no end date. ReadDMAction shows today's date for that NULL, and the
      // next save of the campaign writes whatever EndDate then holds.
      if (isNew)
        t->FieldByName(F("EndDate")).Clear();
      else
        t->FieldByName(F("EndDate")).SetAsDateTime(campaign->EndDate);
      t->FieldByName(F("Result")).SetAsInteger(campaign->Result);
      t->FieldByName(F("Memo")).SetAsString(campaign->Memo);
      t->FieldByName(F("ResultMemo")).SetAsString(campaign->ResultMemo);
      // DesignFileName decides for both design columns: a table without it skips the picture as
      // well. A campaign without a picture clears the stored one.
      if (t->FindField(F("DesignFileName"))) {
        t->FieldByName(F("DesignFileName")).SetAsString(campaign->DesignFileName);
        const QByteArray design = ActionDmBitmapBytes(campaign->Picture);
        if (design.isEmpty())
          t->FieldByName(F("Design")).Clear();
        else
          t->FieldByName(F("Design")).SetAsBytes(design);
      }
      // Writes a column only if the table has it, so a table lacking some of the columns below can
      // still be saved to.
      auto optional = [&](const char* field, auto&& write) {
        if (TField* f = t->FindField(F(field))) write(*f);
      };
      optional("Purpose", [&](TField& f) { f.SetAsString(campaign->Purpose); });
      // Never in the clear: a password held as typed is stored as its digest.
      optional("EditPassword", [&](TField& f) { f.SetAsString(CampaignPasswordDigest(campaign->EditPassword)); });
      optional("ListCount", [&](TField& f) { f.SetAsInteger(campaign->ListCount); });
      optional("OutputCount", [&](TField& f) { f.SetAsInteger(campaign->OutputCount); });
      optional("CreateTime", [&](TField& f) { f.SetAsDateTime(campaign->CreateTime); });
      optional("UpdateTime", [&](TField& f) { f.SetAsDateTime(campaign->UpdateTime); });
      optional("OutputTime", [&](TField& f) { f.SetAsDateTime(campaign->OutputTime); });
      t->Post();
    }
    // Both helpers throw on failure, so Commit is reached only when the campaign, its recipients
    // and its mail have been written.
    WriteDMCustomers(campaign);
    WriteDMMail(campaign);
    transaction.Commit();
  } catch (const std::exception& e) {
    campaign->SetID(oldID);
    LogActionError(QStringLiteral("DMの保存 (%1-%2)").arg(shopID).arg(oldID), e);
    // Only the recipients are replaced with the stored ones; the campaign's other fields keep the
    // values they had in memory.
    if (stale) {
      ReadDMCustomersAgain(campaign);
      return DMActionSentElsewhere;
    }
    return -1;
  }
  // The cache is updated after the commit, so a failed save leaves it as it was.
  DMActionCache->StoreCampaign(campaign);
  return campaign->ID();
}

// Deletes the campaign's rows and writes one row per recipient in list order; raises on the
// first row that cannot be written.
void TDModuleAction::InsertDMCustomer(TDMAction* campaign, TCustomer* c, int addressSize, int keySize) {
  // Adds a single row and deletes nothing itself. WriteDMCustomers clears the old rows before it
  // calls this, and WriteDMCustomerStatus calls it when its update matched no row.
  auto session = Session();
  const QString table = session->TableIdent(QStringLiteral("DM_List"));
  const QString insert =
      QStringLiteral(
          "INSERT INTO %1 (\"ShopID\", \"ActionID\", \"CustomerID\", \"Selected\", \"Status\", "
          "\"Date\", \"MediaType\", \"ToAddress\", \"Contents\", \"CustomerShopID\", "
          "\"CustomerKey\") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
          .arg(table);
  const bool email = campaign->MediaType == dmEmail;
  // A recipient can belong to another shop than the campaign, so the row carries both shop
  // numbers.
  const int customerShop = CustomerShopID(c);
  // The column size counts CP932 bytes, and a full-width character takes two of them: a size of
  // 120 holds 60 such characters.
  const QString address = Cp932LeftBytes(ActionDmToAddress(campaign, c), addressSize);
  const QVariant contents = email && !c->ListValue.isEmpty() ? QVariant(c->ListValue) : QVariant();
  // The recipient's state travels in general fields of the customer object: GetEnabled is the
  // Selected column, Tag the Status and ListValue the Contents. LoadDMCustomers fills them in
  // reverse.
  session->ExecNative(insert, {DMActionShopID(campaign), campaign->ID(), c->ID(), c->GetEnabled() ? 1 : 0, c->Tag,
                               campaign->Date, campaign->MediaType, address.isEmpty() ? QVariant() : QVariant(address),
                               contents, customerShop, Cp932LeftBytes(ActionDmKey(customerShop, c->ID()), keySize)});
}

// Replaces the stored recipients with the list in memory. It needs the caller's transaction,
// because between the delete and the last insert the table holds only part of the list.
void TDModuleAction::WriteDMCustomers(TDMAction* campaign) {
  auto session = Session();
  // A mailed recipient whose customer no longer exists is not loaded into a copy: its row
  // (the record of the mail) stays.
  QString keep;
  // With a Customer table, a row is deleted if its status is 0 or NULL, or if its customer still
  // exists. A sent row of a deleted customer therefore stays, while a row not yet sent goes.
  // Without that table no condition is added and all of the campaign's rows are deleted.
  if (session->TableExists(QStringLiteral("Customer")))
    keep = QStringLiteral(" AND (COALESCE(\"Status\", 0) = 0 OR EXISTS (SELECT 1 FROM %1 C WHERE C.\"CustomerKey\" = "
                          "%2.\"CustomerKey\"))")
               .arg(session->TableIdent(QStringLiteral("Customer")), session->TableIdent(QStringLiteral("DM_List")));
  session->ExecNative(QStringLiteral("DELETE FROM %1 WHERE \"ShopID\" = ? AND \"ActionID\" = ?")
                              .arg(session->TableIdent(QStringLiteral("DM_List"))) +
                          keep,
                      {DMActionShopID(campaign), campaign->ID()});
  // The column sizes are looked up once here rather than for each recipient.
  const int addressSize = ActionDmTextSize(*session, QStringLiteral("DM_List"), QStringLiteral("ToAddress"), 120);
  const int keySize = ActionDmTextSize(*session, QStringLiteral("DM_List"), QStringLiteral("CustomerKey"), 20);
  for (TCustomer* c : *campaign->Customers()) InsertDMCustomer(campaign, c, addressSize, keySize);
}

namespace {

// The order in which a recipient's status moves: not done, failed, not known, sent.
int ActionDmStatusRank(int status) {
  // Comparing ranks keeps the order independent of the numeric values of the status constants. A
  // status not listed here ranks 0, the same as not done.
  switch (status) {
    case dmFailed:
      return 1;
    case dmUnknown:
      return 2;
    case dmDone:
      return 3;
    default:
      return 0;
  }
}

}  // namespace

// The text tells the user that the results were read again, so it belongs after
// ReadDMCustomersAgain, which both list saves call before they return DMActionSentElsewhere.
QString DMActionSentElsewhereText() {
  return QStringLiteral(
      "他のパソコンで送信済みです。\r\n"
      "開いていたDMは送信の前に読み込んだものなので、保存しませんでした。\r\n"
      "送信の結果を読み込み直しましたので、もう一度開いて編集してください。");
}

// Tells whether saving this copy would lose a send result. For each stored row with a status, the
// copy must hold the same recipient at an equal or higher rank. Stored sent (3) against held not
// done (0) gives false; stored unknown (2) against held sent (3) passes. It must run inside the
// transaction that does the save, or another PC could write between the check and the save.
bool TDModuleAction::DMCustomersCurrent(TDMAction* campaign) {
  auto session = Session();
  // Without a recipient table there are no stored results to lose.
  if (!session->TableExists(QStringLiteral("DM_List"))) return true;
  const int shopID = DMActionShopID(campaign);
  QHash<QString, int> held;
  held.reserve(campaign->Customers()->Count());
  for (const TCustomer* c : *campaign->Customers()) held.insert(ActionDmKey(CustomerShopID(c), c->ID()), c->Tag);
  const bool customers = session->TableExists(QStringLiteral("Customer"));
  // Marks for each row whether its customer still exists. Without a Customer table the mark is 0,
  // so rows missing from the copy are passed over.
  const QString exists =
      customers ? QStringLiteral("EXISTS (SELECT 1 FROM %1 C WHERE C.\"CustomerKey\" = L.\"CustomerKey\")")
                      .arg(session->TableIdent(QStringLiteral("Customer")))
                : QStringLiteral("0");
  const auto rows = session->SelectRows(
      QStringLiteral("SELECT \"CustomerShopID\", \"CustomerID\", \"Status\", %1 FROM %2 L WHERE \"ShopID\" = ? AND "
                     "\"ActionID\" = ? AND COALESCE(\"Status\", 0) <> 0")
          .arg(exists, session->TableIdent(QStringLiteral("DM_List"))),
      {shopID, campaign->ID()});
  for (const auto& r : rows) {
    // A row without a customer shop number is taken to belong to the campaign's shop, as in
    // LoadDMCustomers.
    const auto c = held.constFind(ActionDmKey(r[0].isNull() ? shopID : r[0].toInt(), r[1].toInt()));
    if (c == held.constEnd()) {
      // Mailed by another PC to a customer it added after this copy was read.
      if (r[3].toInt() != 0) return false;
      // The customer is gone, so the copy could not have loaded this recipient, and its absence
      // does not make the copy outdated.
      continue;
    }
    if (ActionDmStatusRank(*c) < ActionDmStatusRank(r[2].toInt())) return false;
  }
  return true;
}

// Used on the error path of a refused save, so a failure here is only logged and the caller still
// returns its own result.
void TDModuleAction::ReadDMCustomersAgain(TDMAction* campaign) {
  try {
    campaign->Customers()->Clear();
    LoadDMCustomers(campaign);
  } catch (const std::exception& e) {
    LogActionError(QStringLiteral("DM対象者の読み込み (%1-%2)").arg(DMActionShopID(campaign)).arg(campaign->ID()), e);
  }
}

// Reserves one recipient for sending by storing the status unknown before the mail goes out.
// Claimed means this caller may send, Taken that the stored status stands, Failed that nothing was
// reserved. If the program stops between claim and result, the row stays unknown instead of
// looking unsent.
TDMClaim TDModuleAction::ClaimDMCustomer(TDMAction* campaign, TCustomer* c, bool resendUnknown) {
  if (!campaign || !c || campaign->ID() <= 0) return TDMClaim::Failed;
  const int oldTag = c->Tag;
  try {
    auto session = Session();
    TDbTransaction transaction(*session);
    const auto rows = session->SelectRows(
        QStringLiteral("SELECT \"Status\", \"Contents\" FROM %1 WHERE \"ShopID\" = ? AND \"ActionID\" = ? AND "
                       "\"CustomerShopID\" = ? AND \"CustomerID\" = ?")
            .arg(session->TableIdent(QStringLiteral("DM_List"))),
        {DMActionShopID(campaign), campaign->ID(), CustomerShopID(c), c->ID()});
    // A recipient without a row can be claimed too; WriteDMCustomerStatus then inserts it.
    if (!rows.empty()) {
      // Stored not done or failed can be claimed right away. Stored unknown can be claimed only if
      // resendUnknown is set and this copy also held unknown; if the copy held not done, the
      // answer is Taken.
      const int stored = rows[0][0].isNull() ? dmNotDone : rows[0][0].toInt();
      // Sent, or not known while this copy holds it otherwise or the staff did not ask to
      // send it again (another run may have it in flight): the stored status holds.
      if (stored == dmDone || (stored == dmUnknown && !(resendUnknown && oldTag == dmUnknown))) {
        // The copy takes over the stored status and, for e-mail, the contents. DMCustomersCurrent
        // then finds this recipient up to date at the next save.
        c->Tag = stored;
        if (campaign->MediaType == dmEmail) c->ListValue = rows[0][1].isNull() ? QString() : rows[0][1].toString();
        // Nothing has been written at this point, so the transaction is left without a commit.
        return TDMClaim::Taken;
      }
    }
    // WriteDMCustomerStatus stores whatever Tag holds, so it is set first; the handler puts the
    // old value back if the claim cannot be stored.
    c->Tag = dmUnknown;
    WriteDMCustomerStatus(campaign, c);
    transaction.Commit();
    return TDMClaim::Claimed;
  } catch (const std::exception& e) {
    c->Tag = oldTag;
    LogActionError(
        QStringLiteral("DM対象者の送信の確保 (%1-%2-%3)").arg(DMActionShopID(campaign)).arg(campaign->ID()).arg(c->ID()), e);
    return TDMClaim::Failed;
  }
}

// Updates the recipient's row and inserts one when the update matched none. It runs in the
// caller's transaction and throws on failure. An empty ListValue, or a medium other than e-mail,
// sets the stored contents to NULL.
void TDModuleAction::WriteDMCustomerStatus(TDMAction* campaign, TCustomer* c) {
  auto session = Session();
  const QVariant contents = campaign->MediaType == dmEmail && !c->ListValue.isEmpty() ? QVariant(c->ListValue) : QVariant();
  if (session->ExecNative(QStringLiteral("UPDATE %1 SET \"Status\" = ?, \"Contents\" = ? WHERE \"ShopID\" = ? AND "
                                         "\"ActionID\" = ? AND \"CustomerShopID\" = ? AND \"CustomerID\" = ?")
                              .arg(session->TableIdent(QStringLiteral("DM_List"))),
                          {c->Tag, contents, DMActionShopID(campaign), campaign->ID(), CustomerShopID(c), c->ID()}) == 0)
    InsertDMCustomer(campaign, c, ActionDmTextSize(*session, QStringLiteral("DM_List"), QStringLiteral("ToAddress"), 120),
                     ActionDmTextSize(*session, QStringLiteral("DM_List"), QStringLiteral("CustomerKey"), 20));
}

// Stores the status and contents the caller has set on the customer. On failure the customer keeps
// that Tag, unlike in ClaimDMCustomer, and false tells the caller that the table does not have it.
bool TDModuleAction::SaveDMCustomerStatus(TDMAction* campaign, TCustomer* c) {
  if (!campaign || !c || campaign->ID() <= 0) return false;
  try {
    auto session = Session();
    TDbTransaction transaction(*session);
    WriteDMCustomerStatus(campaign, c);
    transaction.Commit();
    return true;
  } catch (const std::exception& e) {
    LogActionError(QStringLiteral("DM対象者の送信結果の保存 (%1-%2-%3)").arg(DMActionShopID(campaign)).arg(campaign->ID()).arg(c->ID()),
                   e);
    return false;
  }
}

// Saves the recipient list without the campaign row, so the campaign must already have its number.
// Success returns the recipient count, which makes 0 a valid result for an empty list; failures
// are -1 or DMActionSentElsewhere.
int TDModuleAction::SaveDMCustomers(TDMAction* campaign) {
  if (!campaign) return -1;
  bool stale = false;
  try {
    auto session = Session();
    TDbTransaction transaction(*session);
    // Checked inside the same transaction as the rewrite, so the answer still holds when the rows
    // are replaced.
    if (!DMCustomersCurrent(campaign)) {
      stale = true;
      throw Exception(QStringLiteral("他のパソコンで送信済みのため、それより前に読み込んだ内容は保存しません"));
    }
    WriteDMCustomers(campaign);
    transaction.Commit();
  } catch (const std::exception& e) {
    LogActionError(QStringLiteral("DM対象者の保存 (%1-%2)").arg(DMActionShopID(campaign)).arg(campaign->ID()),
                   e);
    if (stale) {
      ReadDMCustomersAgain(campaign);
      return DMActionSentElsewhere;
    }
    return -1;
  }
  return campaign->Customers()->Count();
}

// Removes all of the campaign's recipient rows, including sent ones of deleted customers that
// WriteDMCustomers would keep. Errors are logged and not reported to the caller.
void TDModuleAction::DeleteDMCustomers(TDMAction* campaign) {
  if (!campaign) return;
  try {
    auto session = Session();
    session->ExecNative(QStringLiteral("DELETE FROM %1 WHERE \"ShopID\" = ? AND \"ActionID\" = ?")
                            .arg(session->TableIdent(QStringLiteral("DM_List"))),
                        {DMActionShopID(campaign), campaign->ID()});
  } catch (const std::exception& e) {
    LogActionError(QStringLiteral("DM対象者の削除"), e);
  }
}

// Deletes the campaign's mail row and writes one for an e-mail campaign; raises when that
// fails.
void TDModuleAction::WriteDMMail(TDMAction* campaign) {
  auto session = Session();
  const int shopID = DMActionShopID(campaign);
  session->ExecNative(QStringLiteral("DELETE FROM %1 WHERE \"ShopID\" = ? AND \"ActionID\" = ?")
                          .arg(session->TableIdent(QStringLiteral("DM_Mail"))),
                      {shopID, campaign->ID()});
  // The delete above has already run, so a campaign changed from e-mail to another medium loses
  // its old mail row.
  if (campaign->MediaType != dmEmail) return;
  const TMailContent* mail = campaign->MailContent();
  TActionDmTable t(DataFolder, QStringLiteral("DM_Mail.db"));
  t->Append();
  t->FieldByName(F("ShopID")).SetAsInteger(shopID);
  t->FieldByName(F("ActionID")).SetAsInteger(campaign->ID());
  t->FieldByName(F("Date")).SetAsDateTime(campaign->Date);
  t->FieldByName(F("Caption")).SetAsString(mail->GetCaption());
  t->FieldByName(F("PlainText")).SetAsBoolean(mail->PlainText);
  t->FieldByName(F("ForHandyTel")).SetAsBoolean(mail->ForHandyTel);
  t->FieldByName(F("Body")).SetAsString(mail->Body()->Text());
  t->Post();
}

// The transaction joins the delete and the insert in WriteDMMail, so a failed insert does not cost
// the mail stored before.
bool TDModuleAction::SaveDMMail(TDMAction* campaign) {
  if (!campaign) return false;
  try {
    auto session = Session();
    TDbTransaction transaction(*session);
    WriteDMMail(campaign);
    transaction.Commit();
  } catch (const std::exception& e) {
    LogActionError(QStringLiteral("DMメールの保存 (%1-%2)").arg(DMActionShopID(campaign)).arg(campaign->ID()),
                   e);
    return false;
  }
  return true;
}

// As in DeleteDMCustomers, a failure is logged and the caller gets no result.
void TDModuleAction::DeleteDMMail(TDMAction* campaign) {
  if (!campaign) return;
  try {
    auto session = Session();
    session->ExecNative(QStringLiteral("DELETE FROM %1 WHERE \"ShopID\" = ? AND \"ActionID\" = ?")
                            .arg(session->TableIdent(QStringLiteral("DM_Mail"))),
                        {DMActionShopID(campaign), campaign->ID()});
  } catch (const std::exception& e) {
    LogActionError(QStringLiteral("DMメールの削除"), e);
  }
}

// Returns 0 when the campaign was deleted and -1 for a null campaign, a missing row or an error.
int TDModuleAction::DeleteDMAction(TDMAction* campaign) {
  if (!campaign) return -1;
  const int shopID = DMActionShopID(campaign);
  try {
    auto session = Session();
    TDbTransaction transaction(*session);
    const QVariantList key{shopID, campaign->ID()};
    const QString where = QStringLiteral(" WHERE \"ShopID\" = ? AND \"ActionID\" = ?");
    // If no campaign row matches, the method returns before it touches the recipient and mail
    // tables.
    if (session->ExecNative(
            QStringLiteral("DELETE FROM ") + session->TableIdent(QStringLiteral("Act_DM")) + where, key) == 0)
      return -1;
    // Either of these tables may be absent from a folder, so each is checked before its delete.
    for (const char* table : {"DM_List", "DM_Mail"})
      if (session->TableExists(F(table)))
        session->ExecNative(QStringLiteral("DELETE FROM ") + session->TableIdent(F(table)) + where, key);
    transaction.Commit();
  } catch (const std::exception& e) {
    LogActionError(QStringLiteral("DMの削除 (%1-%2)").arg(shopID).arg(campaign->ID()), e);
    return -1;
  }
  // Dropped from the cache only after the commit, so a failed delete leaves the cached campaign in
  // place.
  DMActionCache->DropCampaign(shopID, campaign->ID());
  return 0;
}

// ---------------------------------------------------------------- campaigns: reading

void TDModuleAction::ReadDMAction(TDMAction* campaign, TDataSet& row) {
  // Fills a campaign from an Act_DM row; recipients and mail text are loaded by other methods. A
  // shop that is NULL or not in the shop list is replaced by the current shop.
  TField* shopField = row.FindField(F("ShopID"));
  TShop* shop = shopField && !shopField->IsNull() ? ShopList->FindByID(shopField->AsInteger()) : nullptr;
  campaign->Shop = shop ? shop : CurrentShop;
  campaign->SetID(ActionDmInt(row, "ActionID"));
  campaign->Marked = ActionDmBool(row, "Enabled", false);
  campaign->Status = static_cast<uint8_t>(ActionDmInt(row, "Status"));
  // Staff and campaign type are stored as numbers and resolved through the loaded lists. A NULL
  // number or a list that is not loaded gives a null pointer.
  TField* staff = row.FindField(F("MainStaffID"));
  campaign->MainStaff =
      staff && !staff->IsNull() && AllStaffList ? AllStaffList->FindByID(staff->AsInteger()) : nullptr;
  campaign->SetCaption(ActionDmText(row, "Caption"));
  campaign->MediaType = static_cast<uint8_t>(ActionDmInt(row, "MediaType"));
  TField* type = row.FindField(F("DMTypeID"));
  campaign->DMType =
      type && !type->IsNull() && DMTypeList ? DMTypeList->FindByID(type->AsInteger()) : nullptr;
  // The date has to be set before StartDate, which falls back to it.
  campaign->SetDate(ActionDmDate(row, "Date"));
  const TDateTime start = ActionDmDate(row, "StartDate");
  // Day numbers below 30 count as unset, including the 0 read for NULL. A stored 0 thus gives the
  // campaign's own date, while 45000 is kept.
  campaign->StartDate = start < 30 ? campaign->Date : start;
  const TDateTime end = ActionDmDate(row, "EndDate");
  // An unset end becomes today, so a campaign stored without an end date runs up to the day it is
  // read.
  campaign->EndDate = end < 30 ? ::Date() : end;
  campaign->Result = static_cast<uint8_t>(ActionDmInt(row, "Result"));
  campaign->Memo = ActionDmText(row, "Memo");
  campaign->ResultMemo = ActionDmText(row, "ResultMemo");
  if (row.FindField(F("DesignFileName"))) {
    campaign->DesignFileName = ActionDmText(row, "DesignFileName");
    TField* design = row.FindField(F("Design"));
    const QByteArray bytes = design && !design->IsNull() ? design->AsBytes() : QByteArray();
    // SaveDMAction writes BMP, but no format is named here, so Qt recognises the picture type from
    // the data.
    campaign->Picture = bytes.isEmpty() ? QImage() : QImage::fromData(bytes);
  }
  campaign->Purpose = ActionDmText(row, "Purpose");
  campaign->EditPassword = ActionDmText(row, "EditPassword");
  campaign->CreateTime = ActionDmDate(row, "CreateTime");
  campaign->UpdateTime = ActionDmDate(row, "UpdateTime");
  campaign->OutputTime = ActionDmDate(row, "OutputTime");
  campaign->ListCount = ActionDmInt(row, "ListCount");
  campaign->OutputCount = ActionDmInt(row, "OutputCount");
}

int TDModuleAction::LoadDMActionHeaderList(TDMActionList* list, TShop* shop, TDateTime start, TDateTime end,
                                           const std::function<bool()>& stop) {
  {
    // The list is locked only for this clear and for each added campaign, so other users of the
    // list are not held up while rows are fetched.
    auto lock = list->Lock();
    list->Clear();
  }
  TQuery q;
  q.SetDatabaseName(DataFolder);
  q.SetSQLText(
      F("SELECT * FROM \"Act_DM.db\" WHERE ShopID = :SHOPID AND \"Date\" >= :STARTDATE AND "
        "\"Date\" < :ENDDATE ORDER BY ActionID"));
  q.ParamByName(F("SHOPID")).SetAsInteger(shop ? shop->ID() : 0);
  // The end is exclusive: an end of 45000.75 becomes 45001, so a campaign at 45000.9 is found and
  // one at 45001 is not. The start is cut to the beginning of its day.
  q.ParamByName(F("STARTDATE")).SetAsDateTime(std::floor(start));
  q.ParamByName(F("ENDDATE")).SetAsDateTime(ActionDmDayAfter(end));
  q.Open();
  const bool withMail = TDbSession::ForFolder(DataFolder)->TableExists(QStringLiteral("DM_Mail"));
  int added = 0;
  for (q.First(); !q.Eof(); q.Next()) {
    auto campaign = TDMAction::New();
    ReadDMAction(campaign.get(), q);
    // A row that names no shop (none, or 0) belongs to the shop asked for.
    if (ActionDmInt(q, "ShopID") == 0) campaign->Shop = shop;
    // The mail is looked up by the campaign's shop and number, so the shop must be settled before
    // this call.
    if (withMail) LoadDMMail(campaign.get());
    {
      auto lock = list->Lock();
      // release hands the campaign over to the list.
      list->AddItem(campaign.release(), false);
    }
    ++added;
    // Asked after the campaign has been added, so stopping leaves a usable partial list and the
    // count includes the last one. An empty function means the load runs to the end.
    if (stop && stop()) break;
  }
  q.Close();
  return added;
}

int TDModuleAction::LoadDMActions(TDMActionList* list, TShop* shop) {
  // The limits lie far outside real day numbers, so the period covers every dated campaign. A row
  // whose date is NULL still fails the comparison and is left out.
  return LoadDMActionHeaderList(list, shop, -std::numeric_limits<int>::max(),
                                std::numeric_limits<int>::max());
}

void TDModuleAction::LoadDMMail(TDMAction* campaign) {
  TMailContent* mail = campaign->MailContent();
  // Cleared first, so a campaign without a mail row ends up with empty mail rather than earlier
  // text.
  mail->Clear();
  auto session = TDbSession::ForFolder(DataFolder);
  const auto rows = session->SelectRows(
      QStringLiteral(
          "SELECT \"Caption\", \"Body\", \"PlainText\", \"ForHandyTel\" FROM %1 WHERE \"ShopID\" = ? AND "
          "\"ActionID\" = ?")
          .arg(session->TableIdent(QStringLiteral("DM_Mail"))),
      {DMActionShopID(campaign), campaign->ID()});
  if (rows.empty()) return;
  const auto& r = rows.front();
  mail->SetCaption(r[0].isNull() ? QString() : r[0].toString());
  mail->Body()->SetText(r[1].isNull() ? QString() : r[1].toString());
  // A NULL flag reads as true, here and for ForHandyTel below.
  mail->PlainText = r[2].isNull() ? true : r[2].toInt() != 0;
  mail->ForHandyTel = r[3].isNull() ? true : r[3].toInt() != 0;
}

// Works in two steps: the customer module finds the recipients' customer records, then the
// campaign's own rows are read and their selection, status and contents laid over those objects.
void TDModuleAction::LoadDMCustomers(TDMAction* campaign) {
  const int shopID = DMActionShopID(campaign);
  TCustomerList* list = campaign->Customers();
  // The numbers are the caller's own integers, formatted in as numbers.
  GetDModuleCustomer()->SearchCustomers(
      {F("SELECT C.* FROM \"Customer.db\" C WHERE C.CustomerKey IN (SELECT L.CustomerKey FROM \"DM_List.db\" "
         "L "
         "WHERE L.ShopID = ") +
           QString::number(shopID) + F(" AND L.ActionID = ") + QString::number(campaign->ID()) + u')',
       F("ORDER BY C.ShopID, C.CustomerID")},
      list);
  // Indexing the customers by shop and number gives each row its customer directly instead of a
  // search through the list.
  QHash<QString, TCustomer*> byKey;
  byKey.reserve(list->Count());
  for (TCustomer* c : *list) byKey.insert(ActionDmKey(CustomerShopID(c), c->ID()), c);
  auto session = Session();
  const auto rows = session->SelectRows(
      QStringLiteral(
          "SELECT \"CustomerShopID\", \"CustomerID\", \"Selected\", \"Status\", \"Contents\" FROM %1 "
          "WHERE \"ShopID\" = ? AND \"ActionID\" = ?")
          .arg(session->TableIdent(QStringLiteral("DM_List"))),
      {shopID, campaign->ID()});
  for (const auto& r : rows) {
    TCustomer* c = byKey.value(ActionDmKey(r[0].isNull() ? shopID : r[0].toInt(), r[1].toInt()));
    // The row's customer was not loaded, so there is no object to carry its values; the row is
    // passed over.
    if (!c) continue;
    c->SetEnabled(!r[2].isNull() && r[2].toInt() != 0);
    // This is the status that DMCustomersCurrent later compares with the table to notice a send
    // from another PC.
    c->Tag = r[3].isNull() ? 0 : r[3].toInt();
    c->ListValue = r[4].isNull() ? QString() : r[4].toString();
  }
}

// Lists the current shop's campaigns that have this customer as a recipient, without their mail
// text or recipients. A null customer gives an empty list.
int TDModuleAction::LoadDMActionListOfCustomer(TCustomer* customer, TDMActionList* list) {
  {
    auto lock = list->Lock();
    list->Clear();
  }
  if (!customer) return 0;
  const int shopID = ActionDmCurrentShopID();
  TQuery q;
  q.SetDatabaseName(DataFolder);
  q.SetSQLText(
      F("SELECT A.* FROM \"Act_DM.db\" A WHERE A.ShopID = :SHOPID AND A.ActionID IN (SELECT L.ActionID "
        "FROM \"DM_List.db\" L WHERE L.ShopID = :LISTSHOPID AND L.CustomerShopID = :CUSTOMERSHOPID AND "
        "L.CustomerID = :CUSTOMERID) ORDER BY A.ActionID"));
  q.ParamByName(F("SHOPID")).SetAsInteger(shopID);
  q.ParamByName(F("LISTSHOPID")).SetAsInteger(shopID);
  // The customer's own shop is part of the match, because the same customer number can occur in
  // several shops.
  q.ParamByName(F("CUSTOMERSHOPID")).SetAsInteger(CustomerShopID(customer));
  q.ParamByName(F("CUSTOMERID")).SetAsInteger(customer->ID());
  q.Open();
  for (q.First(); !q.Eof(); q.Next()) {
    auto campaign = TDMAction::New();
    ReadDMAction(campaign.get(), q);
    auto lock = list->Lock();
    list->AddItem(campaign.release(), false);
  }
  q.Close();
  return list->Count();
}

// Gives each result the customer's first visit in the period. One grouped query covers all
// customers, so the number of results adds no further queries. Visits on days 45010 and 45020 give
// 45010.
void TDModuleAction::CheckDMResults(TDMActionResultList* results, TDateTime start, TDateTime end) {
  if (!results) return;
  auto session = Session();
  // The earliest visit of each customer in the period, claims left out.
  const auto rows = session->SelectRows(
      QStringLiteral(
          "SELECT \"CustomerShopID\", \"CustomerID\", MIN(\"Date\") FROM %1 WHERE \"Date\" >= ? AND "
          "\"Date\" < ? AND COALESCE(\"IsClaim\", 0) = 0 GROUP BY \"CustomerShopID\", \"CustomerID\"")
          .arg(session->TableIdent(QStringLiteral("Slip_V"))),
      {std::floor(start), ActionDmDayAfter(end)});
  QHash<QString, TDateTime> first;
  first.reserve(static_cast<qsizetype>(rows.size()));
  // A row lacking the shop or customer number cannot form a key and is left out.
  for (const auto& r : rows)
    if (!r[0].isNull() && !r[1].isNull())
      first.insert(ActionDmKey(r[0].toInt(), r[1].toInt()), r[2].toDouble());
  for (TDMActionResult* result : *results) {
    const TCustomer* c = result->Customer;
    // 0 means no visit in the period; it also replaces a date left from an earlier check.
    result->SetVisitDate(c ? first.value(ActionDmKey(CustomerShopID(c), c->ID()), 0) : 0);
  }
}

// Gives the dates of the earliest and latest campaign. The query has no shop condition, so the
// range spans all shops in the table.
bool TDModuleAction::GetDMDateRange(TDateTime& first, TDateTime& last) {
  auto session = Session();
  const auto rows = session->SelectRows(QStringLiteral("SELECT MIN(\"Date\"), MAX(\"Date\") FROM %1")
                                            .arg(session->TableIdent(QStringLiteral("Act_DM"))));
  // MIN and MAX over an empty table still return one row, holding NULL, so the value is tested as
  // well as the row count. Both dates then become today and the result is false.
  if (rows.empty() || rows.front()[0].isNull()) {
    first = ::Date();
    last = first;
    return false;
  }
  first = rows.front()[0].toDouble();
  last = rows.front()[1].toDouble();
  return true;
}

// ---------------------------------------------------------------- templates

int TDModuleAction::LoadMailTemplates(TMailContentList* list, bool standard) {
  // The flag chooses the source: Con_Mail_Pub for the standard templates, otherwise Con_Mail.db.
  // Rows of all shops are taken; each template keeps its shop number.
  list->Clear();
  TActionDmTable t(DataFolder, standard ? QStringLiteral("Con_Mail_Pub") : QStringLiteral("Con_Mail.db"));
  for (t->First(); !t->Eof(); t->Next()) {
    auto content = TMailContent::New();
    content->SetID(ActionDmInt(*t, "ContentID"));
    content->ShopID = ActionDmInt(*t, "ShopID");
    content->SetCaption(ActionDmText(*t, "Caption"));
    content->Body()->SetText(ActionDmText(*t, "Body"));
    TField* type = t->FindField(F("DMTypeID"));
    content->DMType =
        type && !type->IsNull() && DMTypeList ? DMTypeList->FindByID(type->AsInteger()) : nullptr;
    list->AddItem(content.release(), false);
  }
  return list->Count();
}

// Returns the template's number, or -1 on failure with its number and shop put back as they were.
int TDModuleAction::SaveMailTemplate(TMailContent* content) {
  if (!content) return -1;
  const int oldID = content->ID();
  const int oldShop = content->ShopID;
  const bool isNew = content->ID() <= 0;
  // A new template goes to the current shop, and so does an existing one without a shop. One that
  // names its shop stays there, even if another shop is current.
  const int shopID = isNew || content->ShopID <= 0 ? ActionDmCurrentShopID() : content->ShopID;
  try {
    auto session = Session();
    TDbTransaction transaction(*session);
    // Numbers are counted per shop, so a template is identified only by shop and number together.
    if (isNew)
      content->SetID(
          ActionDmNextNumber(*session, QStringLiteral("Con_Mail"), QStringLiteral("ContentID"), shopID));
    content->ShopID = shopID;
    TActionDmTable t(DataFolder, QStringLiteral("Con_Mail.db"));
    // Template 5 without a shop is looked up under the current shop; if no such row exists there,
    // it is appended with number 5.
    if (!isNew && t->Locate(QStringLiteral("ShopID;ContentID"), QVariantList{shopID, content->ID()}))
      t->Edit();
    else
      t->Append();
    t->FieldByName(F("ShopID")).SetAsInteger(shopID);
    t->FieldByName(F("ContentID")).SetAsInteger(content->ID());
    t->FieldByName(F("Caption")).SetAsString(content->GetCaption());
    ActionDmSetIntOrNull(*t, "DMTypeID", content->DMType);
    t->FieldByName(F("PlainText")).SetAsBoolean(content->PlainText);
    t->FieldByName(F("ForHandyTel")).SetAsBoolean(content->ForHandyTel);
    t->FieldByName(F("Body")).SetAsString(content->Body()->Text());
    t->Post();
    transaction.Commit();
  } catch (const std::exception& e) {
    // Both values were changed before the commit, so they are undone together; otherwise a new
    // template would look as if it were stored.
    content->SetID(oldID);
    content->ShopID = oldShop;
    LogActionError(QStringLiteral("メールテンプレートの保存 (%1-%2)").arg(shopID).arg(oldID), e);
    return -1;
  }
  return content->ID();
}

// ---------------------------------------------------------------- address book

int TDModuleAction::LoadMailAddresses(TMailAddressList* list) {
  // Reads the addresses of all shops in table order and returns how many were loaded.
  list->Clear();
  TActionDmTable t(DataFolder, QStringLiteral("Mail_Adr.db"));
  for (t->First(); !t->Eof(); t->Next()) {
    auto item = TMailAddressItem::New();
    item->SetID(ActionDmInt(*t, "AddressID"));
    item->ShopID = ActionDmInt(*t, "ShopID");
    item->SetCaption(ActionDmText(*t, "Caption"));
    item->MailAddress = ActionDmText(*t, "MailAddress");
    item->IsMobile = ActionDmBool(*t, "IsMobile", false);
    item->Memo = ActionDmText(*t, "Memo");
    list->AddItem(item.release(), false);
  }
  return list->Count();
}

// Follows the same steps as SaveMailTemplate: number and row are written in one transaction, and
// the item's number and shop are restored if that fails.
int TDModuleAction::SaveMailAddress(TMailAddressItem* item) {
  if (!item) return -1;
  const int oldID = item->ID();
  const int oldShop = item->ShopID;
  const bool isNew = item->ID() <= 0;
  // Only an existing item with a shop number keeps its shop; the others are stored under the
  // current one.
  const int shopID = isNew || item->ShopID <= 0 ? ActionDmCurrentShopID() : item->ShopID;
  try {
    auto session = Session();
    TDbTransaction transaction(*session);
    if (isNew)
      item->SetID(
          ActionDmNextNumber(*session, QStringLiteral("Mail_Adr"), QStringLiteral("AddressID"), shopID));
    item->ShopID = shopID;
    TActionDmTable t(DataFolder, QStringLiteral("Mail_Adr.db"));
    if (!isNew && t->Locate(QStringLiteral("ShopID;AddressID"), QVariantList{shopID, item->ID()}))
      t->Edit();
    else
      t->Append();
    t->FieldByName(F("ShopID")).SetAsInteger(shopID);
    t->FieldByName(F("AddressID")).SetAsInteger(item->ID());
    t->FieldByName(F("Caption")).SetAsString(item->GetCaption());
    t->FieldByName(F("MailAddress")).SetAsString(item->MailAddress);
    t->FieldByName(F("IsMobile")).SetAsBoolean(item->IsMobile);
    t->FieldByName(F("Memo")).SetAsString(item->Memo);
    // Each save sets the status to 0; LoadMailAddresses does not read this column.
    t->FieldByName(F("Status")).SetAsInteger(0);
    t->Post();
    transaction.Commit();
  } catch (const std::exception& e) {
    item->SetID(oldID);
    item->ShopID = oldShop;
    LogActionError(QStringLiteral("メールアドレスの保存 (%1-%2)").arg(shopID).arg(oldID), e);
    return -1;
  }
  return item->ID();
}

// Deletes only the stored row; the item object is neither freed nor taken out of its list here.
void TDModuleAction::DeleteMailAddress(TMailAddressItem* item) {
  if (!item) return;
  try {
    auto session = Session();
    // An item without a shop is looked for under the current shop, matching the fallback
    // SaveMailAddress uses when storing.
    session->ExecNative(QStringLiteral("DELETE FROM %1 WHERE \"ShopID\" = ? AND \"AddressID\" = ?")
                            .arg(session->TableIdent(QStringLiteral("Mail_Adr"))),
                        {item->ShopID > 0 ? item->ShopID : ActionDmCurrentShopID(), item->ID()});
  } catch (const std::exception& e) {
    LogActionError(QStringLiteral("メールアドレスの削除"), e);
  }
}
