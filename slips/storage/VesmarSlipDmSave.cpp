// Saving a slip: the header row and every child row, rewritten inside one transaction under
// the save lock.
//
// All or nothing: every row writer raises when a row cannot be posted, and any error inside
// the transaction rolls the whole save back, so the tables keep the slip as it was. A
// failed save gives the slip object back its number, update count, status, customer
// LastDate and course numbers of before the call, so a retry never takes a number that
// another PC has used meanwhile. The caller gets -1 and Notice, which it shows the staff
// once; the engine's text goes to LastSaveError.
//
// Courses: re-saving a settled slip keeps its purchase rows in Customer_Prepaid (the
// rewrite does not delete them) and updates them in place while the shop sells courses;
// the values of the sale (style, maximum) stay as sold. A course sold on a goods line keeps
// its number in the line row (PrepaidID, PrepaidNo 1) like a technique course, so a re-save
// finds it again. Goods courses count their uses on goods lines.
//
// The change counters of Locks.ini are raised after the transaction, in one change of the
// file made after the save lock is given back (the counters have a lock of their own; the
// next PC's save need not wait for them), as is a visit of today into this PC's last-visit
// work tables. The change-log row is written inside the
// transaction; the check list keeps the slip's new text only after a commit.
#include "slips/storage/VesmarSlipDm.h"

#include "slips/storage/SlipEditorServices.h"

#include "core/model/CustomerMasters.h"
#include "core/model/TaxRules.h"
#include "core/model/VesmarSlipClasses.h"
#include "core/settings/VesmarEnvironments.h"
#include "core/support/SharedLockFile.h"
#include "core/support/StoreNotice.h"
#include "core/support/StoreChanges.h"
#include "customers/data/DModuleLastVisit.h"
#include "customers/data/VesmarCustomerDm.h"
#include "database/goods/VesmarItemsDm.h"
#include "platform/db/DbError.h"
#include "platform/db/DbSession.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/TextLiterals.h"
#include "core/model/VesmarTechStaffs.h"

#include <QRandomGenerator>

#include <cmath>
#include <vector>

// The customer and day of a stored settled slip (none: CustomerID 0).
struct TSlipStoredVisit {
  int CustomerShopID = 0;
  int CustomerID = 0;
  TDateTime Date = 0;
};

namespace {

// Names are string literals: looked up by their address once the table's fields are known.
TField& SlipSaveField(TDataSet& t, const char* name) {
  if (TField* f = t.FindFieldByLiteral(name)) return *f;
  return t.FieldByName(F(name));  // raises the layer's error for a missing field
}
bool SlipSaveHas(TDataSet& t, const char* name) { return t.FindFieldByLiteral(name) != nullptr; }
void SlipSaveInt(TDataSet& t, const char* name, int64_t value) { SlipSaveField(t, name).SetAsInteger(value); }
void SlipSaveMoney(TDataSet& t, const char* name, Currency value) { SlipSaveField(t, name).SetAsCurrency(value); }
void SlipSaveDate(TDataSet& t, const char* name, TDateTime value) { SlipSaveField(t, name).SetAsDateTime(value); }
void SlipSaveBool(TDataSet& t, const char* name, bool value) { SlipSaveField(t, name).SetAsBoolean(value); }
void SlipSaveText(TDataSet& t, const char* name, const QString& value) { SlipSaveField(t, name).SetAsString(value); }
void SlipSaveNull(TDataSet& t, const char* name) { SlipSaveField(t, name).Clear(); }
template <class T>
void SlipSaveRef(TDataSet& t, const char* name, const T* record) {
  if (record) SlipSaveInt(t, name, record->ID());
}
template <class T>
int SlipSaveIDOr0(const T* record) {
  return record ? record->ID() : 0;
}

int SlipSaveShopID(const TVesmarSlip* slip) { return slip->Shop ? slip->Shop->ID() : 0; }
int SlipSaveCustomerShopID(const TVesmarSlip* slip) {
  const TCustomer* c = slip->Customer();
  return c && c->Shop ? c->Shop->ID() : SlipSaveShopID(slip);
}
QString SlipSaveCustomerKey(const TVesmarSlip* slip) {
  return QString::number(SlipSaveCustomerShopID(slip)) + u'-' + QString::number(slip->Customer()->ID());
}
bool SlipSaveIsShopCustomer(const TVesmarSlip* slip) { return !slip->Customer() || slip->Customer()->ID() == 0; }
bool SlipSaveDayAfter(TDateTime date, TDateTime base) { return std::floor(date) > std::floor(base); }

// Posts the row; a row that cannot be posted is cancelled and the error goes on, so the save
// rolls back instead of committing a slip with a row missing.
void SlipSavePost(TDataSet& t) {
  try {
    t.Post();
  } catch (...) {
    t.Cancel();
    throw;
  }
}

// The columns every slip row of the header and summary tables shares.
void SlipSaveCustomerColumns(TDataSet& t, const TVesmarSlip* slip) {
  const TCustomer* c = slip->Customer();
  SlipSaveInt(t, "CustomerID", c ? c->ID() : 0);
  if (c && SlipSaveHas(t, "CustomerShopID")) SlipSaveInt(t, "CustomerShopID", SlipSaveCustomerShopID(slip));
  SlipSaveInt(t, "AreaID", c ? SlipSaveIDOr0(c->Area) : 0);
  SlipSaveInt(t, "JobID", c ? SlipSaveIDOr0(c->Job) : 0);
  // The previous visit (LoadLastSlips); the walk-in customer has none of its own.
  if (c && c->ID() > 0 && c->LastDate > 30)
    SlipSaveDate(t, "LastDate", c->LastDate);
  else
    SlipSaveNull(t, "LastDate");
  SlipSaveBool(t, "IsShopCustomer", SlipSaveIsShopCustomer(slip));
}

// StaffID, NamedStaffID, LastStaffID, LastNamedStaffID and NextDate from the first enabled
// visit type (a column whose staff member is not there keeps what the row had).
void SlipSaveVisitTypeColumns(TDataSet& t, const TVesmarSlip* slip) {
  const TVesmarSlipVisitType* vt = slip->GetFirstEnabledVisitType();
  if (!vt) return;
  SlipSaveRef(t, "StaffID", vt->Staff);
  SlipSaveRef(t, "NamedStaffID", vt->NamedStaff);
  if (const TVesmarSlipVisitType* pv = vt->PreviousVisit) {
    SlipSaveRef(t, "LastStaffID", pv->Staff);
    SlipSaveRef(t, "LastNamedStaffID", pv->NamedStaff);
  }
  if (SlipSaveDayAfter(vt->NextDate, slip->Date))
    SlipSaveDate(t, "NextDate", vt->NextDate);
  else
    SlipSaveNull(t, "NextDate");
}

// IntroducedType ... IntroducedRelationID emptied, then filled for a new customer's first
// visit or the walk-in customer.
void SlipSaveIntroducerColumns(TDataSet& t, const TCustomer* c, bool fill) {
  for (const char* name : {"IntroducedType", "IntroducedShopID", "IntroducedCustomerID", "IntroducedStaffID",
                           "IntroducedRelationID"})
    SlipSaveNull(t, name);
  if (!fill || !c) return;
  SlipSaveInt(t, "IntroducedType", c->IntroducedType);
  if (c->IntroducedType == 1 && c->IntroducedStaff) {
    SlipSaveRef(t, "IntroducedShopID", c->IntroducedStaff->Shop());
    SlipSaveInt(t, "IntroducedStaffID", c->IntroducedStaff->ID());
  } else if (c->IntroducedType == 2 && c->IntroducedCustomer) {
    const TCustomer* by = c->IntroducedCustomer;
    if (by->Shop) SlipSaveInt(t, "IntroducedShopID", by->Shop->ID());
    SlipSaveInt(t, "IntroducedCustomerID", by->ID());
    SlipSaveRef(t, "IntroducedStaffID", c->IntroducedStaff);
    SlipSaveInt(t, "IntroducedRelationID", c->IntroducedRelationID);
  }
}

void SlipSaveCustomerTypeColumns(TDataSet& t, TVesmarSlip* slip, const TCustomerType* ct) {
  SlipSaveInt(t, "CustomerTypeID", ct->ID());
  if (ct->ID() == 1 && slip->Customer()) SlipSaveInt(t, "IntroducedType", slip->Customer()->IntroducedType);
  const char* const sections[6] = {"Completed_Customer", "Completed_Staff", "Completed_Items",
                                   "Completed_App",      "Completed_Work",  "Completed_Else"};
  for (int i = 0; i < 6; ++i) SlipSaveBool(t, sections[i], slip->IsSectionCompleted(i));
  SlipSaveBool(t, "IsLocked", slip->IsLocked);
  SlipSaveMoney(t, "CashSales", slip->GetCashSales());
  SlipSaveMoney(t, "CardSales", slip->GetCardSales());
  SlipSaveMoney(t, "SpecialOff", slip->GetSpecialOff());
}

void SlipSaveLaterColumns(TDataSet& t, TVesmarSlip* slip, bool summary) {
  const TCustomer* c = slip->Customer();
  if (SlipSaveHas(t, "TaxType")) {
    SlipSaveInt(t, "TaxType", slip->TaxType);
    SlipSaveField(t, "TaxRate").SetAsFloat(slip->TaxRate);
    SlipSaveInt(t, "FractionType", slip->FractionType);
    SlipSaveInt(t, "RoundType", slip->RoundType);
  }
  if (SlipSaveHas(t, "IsNewCustomer")) {
    SlipSaveBool(t, "IsNewCustomer", slip->IsNewCustomer);
    SlipSaveIntroducerColumns(t, c, slip->IsNewCustomer || SlipSaveIsShopCustomer(slip));
  }
  if (summary && SlipSaveHas(t, "IsClaim")) SlipSaveBool(t, "IsClaim", slip->IsClaim());
  if (SlipSaveHas(t, "CustomerCaption")) {
    SlipSaveText(t, "CustomerCaption", slip->GetCustomerName());
    SlipSaveText(t, "KeepLabel", slip->KeepLabel);
    SlipSaveBool(t, "IsReserved", slip->IsReserved);
    SlipSaveDate(t, "StartTime", slip->StartTime);
    SlipSaveDate(t, "EndTime", slip->EndTime);
  }
  if (SlipSaveHas(t, "CustomerKey")) {
    if (c)
      SlipSaveText(t, "CustomerKey", SlipSaveCustomerKey(slip));
    else
      SlipSaveNull(t, "CustomerKey");
    SlipSaveInt(t, "CustomerRankID", SlipSaveIDOr0(slip->CustomerRank));
  }
}

QString SlipSaveLargeColumn(const char* prefix, int id) {
  return F(prefix) + QStringLiteral("%1").arg(id, 2, 10, QLatin1Char('0'));
}

// Line members the save may change, to give back after a failed save.
struct SlipSaveLineState {
  TVesmarSlipItem* Line;
  int PrepaidRefID;
  TVesmarSlipItem* SourceLine;
  int No;
};

const TSlipEnv* SlipSaveEnv() { return Environment ? &Environment->Slip : nullptr; }

QString SlipSaveErrorText(const std::exception& e) {
  if (auto* db = dynamic_cast<const EDatabaseError*>(&e)) return db->Message();
  return QString::fromLocal8Bit(e.what());
}

// The cause of a failed save in words the staff can act on (a damaged database: stop and
// restore; rights, a full disk, an unreachable or busy folder: what to set or ask), or
// empty when nothing but another try helps.
QString SlipSaveReason(const std::exception& e) {
  const auto* db = dynamic_cast<const EDatabaseError*>(&e);
  if (!db) return {};
  switch (db->Kind()) {
    case TDbErrorKind::Corrupt:
    case TDbErrorKind::DiskFull:
    case TDbErrorKind::Missing:
    case TDbErrorKind::Locked:
      return db->Message();
    case TDbErrorKind::ReadOnly:
      return db->EngineCode() != 0 ? db->Message() : QString();
    default:
      return {};
  }
}

TSlipStoredVisit SlipStoredVisit(TDbSession& session, int shopID, int slipID) {
  TSlipStoredVisit visit;
  const auto rows = session.SelectRows(QStringLiteral("SELECT CustomerShopID, CustomerID, \"Date\" FROM %1 WHERE "
                                                      "ShopID = ? AND SlipID = ?")
                                           .arg(session.TableIdent(F("Slip_R"))),
                                       {shopID, slipID});
  if (rows.empty()) return visit;
  const auto& r = rows.front();
  visit.CustomerID = r[1].isNull() ? 0 : r[1].toInt();
  visit.CustomerShopID = r[0].isNull() || r[0].toInt() < 1 ? shopID : r[0].toInt();
  visit.Date = r[2].isNull() ? 0 : r[2].toDouble();
  return visit;
}

}  // namespace

// ---- the save ------------------------------------------------------------------------------

int TDModuleSlip::SaveSlip(TVesmarSlip* slip, bool inShop) { return DoSaveSlip(slip, inShop, {}); }

int TDModuleSlip::SettleInShopSlip(TVesmarSlip* slip, int inShopSlipID,
                                   const std::function<void(TVesmarSlip*, int)>& alsoInTransaction) {
  return DoSaveSlip(slip, false, [this, slip, inShopSlipID, &alsoInTransaction](TVesmarSlip* saved, int settledID) {
    if (inShopSlipID > 0 && !DeleteSlipRows(SlipSaveShopID(slip), inShopSlipID, true, true))
      throw EDatabaseError(U("来店中の伝票を削除できませんでした。"));
    if (alsoInTransaction) alsoInTransaction(saved, settledID);
  });
}

int TDModuleSlip::DoSaveSlip(TVesmarSlip* slip, bool inShop,
                             const std::function<void(TVesmarSlip*, int)>& alsoInTransaction) {
  LastSaveError.clear();
  Notice = {};
  if (!slip) return -1;
  if (!inShop && slip->Customer() && slip->Customer()->ID() > 0) {
    // The customer modules build their work tables when they are made: never inside the
    // save's transaction, whose rollback would take the tables with it, nor under the save
    // lock, since they are this PC's own. While the last-visit tables are being built in the
    // background the save does not wait for them.
    GetDModuleCustomer();
    if (!LastVisitBuildPending()) GetDModuleLastVisit();
  }
  bool waited = false;
  if (!AcquireSaveLock(waited)) {
    LastSaveError = SaveLockError.isEmpty() ? U("現在他で書き込み中です。しばらくしてから再度試してください")
                                            : SaveLockError;
    if (!SaveLockError.isEmpty()) AddErrorLogLine(F(" [SaveSlip] ") + SaveLockError);
    Notice = TStoreNotice::Of(TStoreNotice::Busy, LastSaveError);
    return -1;
  }
  // What a failed save gives back.
  const int oldID = slip->ID();
  const int oldUpdateCount = slip->UpdateCount;
  const int oldStatus = slip->Status();
  const TDateTime oldLastDate = slip->Customer() ? slip->Customer()->LastDate : 0;
  std::vector<SlipSaveLineState> lineStates;
  for (TVesmarSlipItemList* lines : {slip->Techs(), slip->Items()})
    for (int i = 0; i < lines->Count(); ++i) {
      TVesmarSlipItem* line = lines->GetItem(i);
      lineStates.push_back({line, line->PrepaidRefID, line->SourceLine, line->No});
    }

  int result = -1;
  bool isNew = false;
  bool committed = false;
  const TSlipEnv* env = SlipSaveEnv();
  const bool logging = !env || env->EnabledUpdateLog;
  TVesmarSlipCheckList::TPendingCheck logCheck;
  bool lastVisitAfterCommit = false;
  QString reason;
  bool damaged = false;  // refused for a damaged database
  Saving = true;
  try {
    std::shared_ptr<TDbSession> session = Session();
    const TLastVisitBuildHold buildHold;  // the background build reads nothing meanwhile
    TDbTransaction transaction(*session);
    const int shopID = SlipSaveShopID(slip);
    if (slip->ID() <= 0) {
      isNew = true;
      // The highest number of the shop, read inside the transaction (bound, prepared once).
      const QVariant max = session->SelectValue(
          QStringLiteral("SELECT MAX(SlipID) FROM %1 WHERE ShopID=?")
              .arg(session->TableIdent(inShop ? F("_Slip") : F("Slip"))),
          {shopID});
      int newID = (max.isNull() ? 0 : max.toInt()) + 1;
      if (inShop) newID += static_cast<int>(QRandomGenerator::global()->bounded(300));
      slip->SetID(newID);
    } else {
      slip->UpdateCount = slip->UpdateCount + 1;
    }
    // The settled visit a correction replaces: its customer's last visit may have to move.
    const TSlipStoredVisit replaced = !inShop && !isNew ? SlipStoredVisit(*session, shopID, slip->ID()) : TSlipStoredVisit{};
    // A new number's rows are cleared only where some are stored (left by older data).
    if ((!isNew || SlipRowsStored(shopID, slip->ID(), inShop)) && !DeleteSlip(slip, true, inShop))
      throw EDatabaseError(U("伝票の古い行を削除できませんでした。"));
    // A settled slip is stored as settled (3): the header and summary rows carry the status
    // (a failed save gives the old one back).
    if (!inShop) slip->SetStatus(3);
    WriteSlipHeader(slip, inShop);
    result = slip->ID();

    if (TCustomer* c = slip->Customer(); c && c->ID() > 0) {
      c->LastDate = slip->Date;
      if (!inShop) {
        GetDModuleCustomer()->SaveNextMemosOfSlip(slip);
        // Today's visit goes into this PC's last-visit work tables once the slip is
        // stored (below, after the save lock): they are no shared data, and a background
        // build still running takes the stored slip in.
        if (std::floor(slip->Date) == std::floor(Date())) lastVisitAfterCommit = true;
      }
    }
    SaveSlipSummary(slip, inShop);
    SaveVisitTypes(slip, inShop);
    if (!inShop) SavePrepaids(slip, inShop);
    SaveSlipLines(slip, inShop);
    SaveApproaches(slip, inShop);
    SaveClaims(slip, inShop);
    SaveWorks(slip, inShop);
    SaveTechDetails(slip, inShop);
    SaveMenuStaffs(slip, inShop);
    if (slip->IsNewCustomer) SaveCustomerAttributes(slip);
    if (!inShop) KeepCustomerVisitDates(slip, replaced);
    if (OnSaveRowsWritten) OnSaveRowsWritten(slip, inShop);
    if (!inShop) {
      // The sale rows of the goods lines ([Stock] DecStockBySlip) belong to the goods data
      // module, which writes them through the same connection inside this transaction: a
      // row that cannot be written fails the save, so nothing is settled.
      if (Environment && Environment->DecStockBySlip) GetDModuleItems()->SaveSlipStock(slip, shopID);
    }
    if (alsoInTransaction) alsoInTransaction(slip, result);
    // The change-log row belongs to the save's transaction: a slip and its row are stored
    // together or not at all. The check list keeps the new text only after the commit.
    if (logging) {
      logCheck = CheckList()->PrepareSave(slip, inShop, isNew);
      CheckList()->RaiseCheck(logCheck, slip);
    }
    transaction.Commit();
    committed = true;
    if (logging) CheckList()->CommitSave(logCheck);
    slip->SummaryLoaded = false;
  } catch (const std::exception& e) {
    result = -1;
    LastSaveError = SlipSaveErrorText(e);
    reason = SlipSaveReason(e);
    const auto* db = dynamic_cast<const EDatabaseError*>(&e);
    damaged = db && db->Kind() == TDbErrorKind::Corrupt;
    AddErrorLogLine(F(" [SaveSlip] ") + ErrorLogText(e));
    slip->SetID(oldID);
    slip->UpdateCount = oldUpdateCount;
    if (slip->Status() != oldStatus) slip->SetStatus(oldStatus);
    if (slip->Customer()) slip->Customer()->LastDate = oldLastDate;
    for (const SlipSaveLineState& s : lineStates) {
      s.Line->PrepaidRefID = s.PrepaidRefID;
      s.Line->SourceLine = s.SourceLine;
      s.Line->No = s.No;
    }
    for (int part = 0; part < SlipTablePartCount; ++part)
      for (bool set : {false, true}) SlipTable(static_cast<TSlipTablePart>(part), set).Close();
    TableCustomer->Close();
    TableCustomerPrepaid->Close();
  }

  ReleaseSaveLock();
  Saving = false;
  if (committed && lastVisitAfterCommit) {
    try {
      NoteLastVisitOfSlip(slip);
    } catch (const std::exception& e) {
      // The slip is stored; the last-visit tables show it after their next build.
      AddErrorLogLine(F(" [SaveSlip] ") + QString::fromUtf8(e.what()));
    }
  }

  // The pages that show settled slips read again when shown (this PC's mark; the others
  // hear of it through the [Done] counter below).
  if (committed && !inShop) MarkStoreChanged(QString::fromLatin1(kStoreSlips));
  if (committed) {
    // The change counters: the settled or in-shop one, then, after a wait for the lock, both
    // once more (in-shop, then settled), so every PC reloads both lists after a contended
    // save. One change of Locks.ini, made under its own lock after the save lock is given
    // back: the next PC's save need not wait for it.
    try {
      if (TSharedLockFile* locks = SharedLockFile) {
        QStringList counters{inShop ? F("InShop") : F("Done")};
        if (waited) counters << F("InShop") << F("Done");
        const std::vector<int> serials = locks->IncSerials(counters);
        const int serial = serials.empty() ? 0 : serials.front();
        // Recorded as seen, so this PC's reception page does not reload for its own save.
        if (inShop)
          LastInShopSerial = KnownInShopSerial = serial;
        else
          LastDoneSerial = KnownDoneSerial = serial;
        if (!locks->LastChangeProblem().isEmpty()) ReportCounterFailure(locks->LastChangeProblem());
      }
    } catch (const std::exception& e) {
      // The slip is stored, but the other PCs do not hear of it.
      ReportCounterFailure(e);
    }
  }

  if (committed) {
    // A next reservation booked in the editor is stored now, with the settled number.
    if (!inShop) StoreNextReserveOfSlip(slip);
  } else {
    // One message: the cause when the staff can act on it, for a damaged database never
    // "save again". Shown, it tells the damage, so the background check's finding of the same
    // damage (which this save may have waited for) is not told a second time.
    Notice = TStoreNotice::Of(
        TStoreNotice::Failed,
        reason.isEmpty() ? U("伝票を保存できませんでした。伝票は保存前の状態のままです。もう一度保存してください。")
                         : U("伝票を保存できませんでした。伝票は保存前の状態のままです。\r\n\r\n") + reason,
        damaged);
  }
  return result;
}

void TDModuleSlip::ReportCounterFailure(const std::exception& error) {
  AddErrorLogLine(F(" [Locks.ini] ") + ErrorLogText(error));
  if (FCounterFailureShown) return;
  FCounterFailureShown = true;
  Notice = TStoreNotice::Of(TStoreNotice::Warning,
                                U("伝票は保存しました。ただし、ロックファイルを更新できなかったため、他のパソコンの画面は"
                                  "自動では新しくなりません (他のパソコンでは画面を開き直してください)。\r\n\r\n") +
                                    SlipSaveErrorText(error));
}

void TDModuleSlip::ReportCounterFailure(const QString& problem) {
  AddErrorLogLine(F(" [Locks.ini] ") + problem);
  if (FCounterFailureShown) return;
  FCounterFailureShown = true;
  Notice = TStoreNotice::Of(TStoreNotice::Warning, U("伝票は保存しました。\r\n\r\n") + problem);
}

// ---- header row ----------------------------------------------------------------------------

void TDModuleSlip::WriteSlipHeader(TVesmarSlip* slip, bool inShop) {
  TTable& t = SlipTable(TSlipTablePart::Slip, inShop);
  t.Open();
  t.Append();
  const TCustomer* c = slip->Customer();
  SlipSaveInt(t, "ShopID", SlipSaveShopID(slip));
  SlipSaveInt(t, "SlipID", slip->ID());
  SlipSaveDate(t, "Date", slip->Date);
  SlipSaveInt(t, "Status", slip->Status());
  SlipSaveCustomerColumns(t, slip);
  SlipSaveDate(t, "InTime", slip->InTime);
  SlipSaveDate(t, "OutTime", slip->OutTime);
  SlipSaveDate(t, "Stay", slip->GetStayTime());
  SlipSaveInt(t, "PayMethod", slip->PayMethod);
  SlipSaveMoney(t, "ReceivedMoney", slip->ReceivedMoney);
  SlipSaveDate(t, "LastUpdate", Date());
  SlipSaveInt(t, "UpdateCount", slip->UpdateCount);
  if (slip->ReserveID > 0) SlipSaveInt(t, "ReserveID", slip->ReserveID);
  SlipSaveRef(t, "SlipStaffID", slip->SlipStaff);
  SlipSaveText(t, "Memo", slip->Memo);
  if (SlipSaveHas(t, "ReasonID")) {
    SlipSaveInt(t, "ReasonID", SlipSaveIDOr0(slip->Reason));
    SlipSaveInt(t, "GenerationID", SlipSaveIDOr0(slip->Generation));
    SlipSaveBool(t, "Completed", slip->IsCompleted());
  }
  if (SlipSaveHas(t, "CustomerTypeID")) {
    if (const TCustomerType* ct = slip->GetCustomerType()) {
      SlipSaveCustomerTypeColumns(t, slip, ct);
      SlipSaveVisitTypeColumns(t, slip);
    }
  }
  SlipSaveLaterColumns(t, slip, false);
  if (SlipSaveHas(t, "Sexuality") && c) SlipSaveInt(t, "Sexuality", c->Sexuality);
  SlipSavePost(t);
  t.Close();
}

// ---- summary and visit types ---------------------------------------------------------------

// The last visit kept on the customer row follows the settled slips: a visit moves it
// forward, and a correction that takes the slip off its day or customer gives that day
// back to the customer's latest slip left.
void TDModuleSlip::KeepCustomerVisitDates(TVesmarSlip* slip, const TSlipStoredVisit& replaced) {
  const int shopID = SlipSaveShopID(slip);
  const TCustomer* c = slip->Customer();
  const int customerID = c ? c->ID() : 0;
  const int customerShopID = SlipSaveCustomerShopID(slip);
  const double day = std::floor(slip->Date);
  TDModuleCustomer* customers = GetDModuleCustomer();
  if (replaced.CustomerID > 0 && (replaced.CustomerShopID != customerShopID || replaced.CustomerID != customerID ||
                                  std::floor(replaced.Date) != day))
    customers->ForgetCustomerVisit(replaced.CustomerShopID, replaced.CustomerID, replaced.Date);
  if (customerID > 0) customers->NoteCustomerVisit(customerShopID, customerID, day, shopID);
}

int TDModuleSlip::SaveSlipSummary(TVesmarSlip* slip, bool inShop) {
  TTable& t = SlipTable(TSlipTablePart::Slip_R, inShop);
  t.Open();
  // The save has deleted the slip's old summary row (DeleteSlip), so the row is always new:
  // a row left under the key fails the save on the primary key.
  t.Append();
  const TCustomer* c = slip->Customer();
  SlipSaveInt(t, "ShopID", SlipSaveShopID(slip));
  SlipSaveInt(t, "SlipID", slip->ID());
  SlipSaveDate(t, "Date", slip->Date);
  SlipSaveInt(t, "Status", slip->Status());
  SlipSaveCustomerColumns(t, slip);
  if (c) SlipSaveInt(t, "Sexuality", c->Sexuality);
  SlipSaveInt(t, "PayMethod", slip->PayMethod);
  SlipSaveMoney(t, "TechSalesWithoutTax", slip->GetSales(4));
  SlipSaveMoney(t, "ItemSalesWithoutTax", slip->GetSales(5));
  SlipSaveMoney(t, "TotalSalesWithoutTax", slip->GetSales(1));
  SlipSaveMoney(t, "Tax", slip->GetSales(2));
  SlipSaveMoney(t, "TotalSalesWithTax", slip->GetSales(3));
  SlipSaveDate(t, "LastUpdate", Date());
  SlipSaveDate(t, "InTime", slip->InTime);
  SlipSaveDate(t, "OutTime", slip->OutTime);
  if (TechLargeCategoryList)
    for (int i = 0; i < TechLargeCategoryList->Count(); ++i) {
      const int id = TechLargeCategoryList->GetItem(i)->ID();
      if (TField* f = t.FindField(SlipSaveLargeColumn("LargeTechCategory_", id)))
        f->SetAsInteger(slip->CountTechsInLargeCategory(id));
    }
  if (ItemLargeCategoryList)
    for (int i = 0; i < ItemLargeCategoryList->Count(); ++i) {
      const int id = ItemLargeCategoryList->GetItem(i)->ID();
      if (TField* f = t.FindField(SlipSaveLargeColumn("LargeItemCategory_", id)))
        f->SetAsInteger(slip->CountItemsInLargeCategory(id));
    }
  if (SlipSaveHas(t, "ReasonID")) {
    SlipSaveInt(t, "ReasonID", SlipSaveIDOr0(slip->Reason));
    SlipSaveInt(t, "GenerationID", SlipSaveIDOr0(slip->Generation));
    SlipSaveBool(t, "Completed", slip->IsCompleted());
    SlipSaveInt(t, "SlipStaffID", SlipSaveIDOr0(slip->SlipStaff));
  }
  if (SlipSaveHas(t, "CustomerTypeID")) {
    if (const TCustomerType* ct = slip->GetCustomerType()) {
      SlipSaveCustomerTypeColumns(t, slip, ct);
      SlipSaveInt(t, "TechCount", slip->Techs()->Count());
      SlipSaveInt(t, "ItemCount", slip->Items()->Count());
      SlipSaveVisitTypeColumns(t, slip);
    }
  }
  SlipSaveLaterColumns(t, slip, true);
  int age = 0;
  if (c && c->ID() != 0) age = GetAge(c->Birthday, slip->Date);
  if (age < 1 || age > 110) age = 0;
  if (age == 0 && slip->Generation) age = slip->Generation->MinAge;
  SlipSaveInt(t, "TechType", age);
  SlipSavePost(t);
  t.Close();
  return slip->ID();
}

void TDModuleSlip::SaveVisitTypes(TVesmarSlip* slip, bool inShop) {
  TTable& t = SlipTable(TSlipTablePart::Slip_V, inShop);
  t.Open();
  const TCustomer* c = slip->Customer();
  const bool pointOff = SlipSaveHas(t, "TechPointOff") && SlipSaveEnv() && SlipSaveEnv()->InputPointOff;
  for (int i = 0; i < slip->VisitTypes()->Count(); ++i) {
    const TVesmarSlipVisitType* vt = slip->VisitTypes()->GetItem(i);
    if (!vt->GetEnabled()) continue;
    t.Append();
    SlipSaveInt(t, "ShopID", SlipSaveShopID(slip));
    SlipSaveInt(t, "SlipID", slip->ID());
    SlipSaveInt(t, "VisitTypeID", vt->ID());
    SlipSaveInt(t, "Status", 0);
    SlipSaveDate(t, "Date", slip->Date);
    SlipSaveRef(t, "CustomerTypeID", vt->CustomerType);
    SlipSaveRef(t, "StaffID", vt->Staff);
    SlipSaveRef(t, "NamedStaffID", vt->NamedStaff);
    SlipSaveBool(t, "IsClaim", vt->IsClaim);
    SlipSaveMoney(t, "TechSalesWithoutTax", vt->GetSales(1));
    SlipSaveMoney(t, "ItemSalesWithoutTax", vt->GetSales(2));
    if (const TVesmarSlip* prev = vt->PreviousSlip(); prev && prev->ID() > 0) {
      if (const TVesmarSlipVisitType* pv = prev->VisitTypes()->FindByID(vt->ID())) {
        SlipSaveDate(t, "LastDate", prev->Date);
        SlipSaveRef(t, "LastStaffID", pv->Staff);
        SlipSaveRef(t, "LastNamedStaffID", pv->NamedStaff);
      }
    }
    if (SlipSaveDayAfter(vt->NextDate, slip->Date)) SlipSaveDate(t, "NextDate", vt->NextDate);
    if (c) {
      SlipSaveInt(t, "CustomerID", c->ID());
      SlipSaveBool(t, "IsShopCustomer", c->ID() == 0);
      SlipSaveInt(t, "CustomerShopID", SlipSaveCustomerShopID(slip));
    }
    if (pointOff) {
      SlipSaveMoney(t, "TechPointOff", vt->TechPointOff);
      SlipSaveMoney(t, "ItemPointOff", vt->ItemPointOff);
    }
    if (slip->ReserveID > 0) SlipSaveInt(t, "ReserveID", slip->ReserveID);
    if (SlipSaveHas(t, "TechCount")) {
      SlipSaveInt(t, "TechCount", vt->GetTechLineCount());
      SlipSaveInt(t, "ItemCount", vt->GetItemCount());
    }
    if (SlipSaveHas(t, "TaxType")) {
      SlipSaveInt(t, "TaxType", slip->TaxType);
      SlipSaveField(t, "TaxRate").SetAsFloat(slip->TaxRate);
    }
    if (SlipSaveHas(t, "CustomerKey") && c) {
      SlipSaveText(t, "CustomerKey", SlipSaveCustomerKey(slip));
      SlipSaveInt(t, "Sexuality", c->Sexuality);
    }
    if (SlipSaveHas(t, "ReasonID") && slip->Reason) SlipSaveInt(t, "ReasonID", slip->Reason->ID());
    SlipSavePost(t);
  }
  t.Close();
}

// ---- lines and courses ---------------------------------------------------------------------

void TDModuleSlip::SaveSlipLines(TVesmarSlip* slip, bool inShop) {
  const int shopID = SlipSaveShopID(slip);
  for (int kind = 0; kind < 2; ++kind) {
    TTable& t = SlipTable(kind == 0 ? TSlipTablePart::Slip_T : TSlipTablePart::Slip_I, inShop);
    TVesmarSlipItemList* lines = kind == 0 ? slip->Techs() : slip->Items();
    t.Open();
    for (int i = 0; i < lines->Count(); ++i) {
      TVesmarSlipItem* line = lines->GetItem(i);
      t.Append();
      SlipSaveInt(t, "ShopID", shopID);
      SlipSaveInt(t, "SlipID", slip->ID());
      SlipSaveInt(t, "No", i);
      SlipSaveInt(t, "Status", 0);
      SlipSaveInt(t, kind == 0 ? "TechID" : "ItemID", line->ID());
      SlipSaveMoney(t, "Price", line->Price);
      if (kind == 1) {
        SlipSaveInt(t, "Count", line->Count);
        SlipSaveMoney(t, "TotalPrice", RoundCurrencyToYen(line->Price * line->Count));
      }
      SlipSaveMoney(t, "Off", line->Off);
      SlipSaveMoney(t, "SalesWithoutTax", line->GetNetAmount());
      SlipSaveMoney(t, "Tax", line->GetTax());
      SlipSaveMoney(t, "SalesWithTax", line->GetTotal());
      if (const TVesmarCategory* category = line->Category()) {
        SlipSaveInt(t, "CategoryID", category->ID());
        SlipSaveRef(t, "LargeCategoryID", category->LargeCategory);
        if (const TVisitType* visitType = category->VisitType) {
          SlipSaveInt(t, "VisitTypeID", visitType->ID());
          const TVesmarSlipVisitType* vt = slip->VisitTypes()->FindByID(visitType->ID());
          if (vt && vt->GetEnabled() && vt->Staff) SlipSaveInt(t, "StaffID", vt->Staff->ID());
        }
      }
      SlipSaveDate(t, "Date", slip->Date);
      SlipSaveRef(t, "SetMenuID", line->SetMenu);
      if (line->PrepaidItemType == 2 && line->PrepaidRefID <= 0 && line->SourceLine)
        line->PrepaidRefID = line->SourceLine->PrepaidRefID;
      if (line->PrepaidItemType != 0) {
        SlipSaveInt(t, "PrepaidID", line->PrepaidRefID);
        SlipSaveInt(t, "PrepaidNo", line->PrepaidItemType);
      }
      SlipSavePost(t);
      line->No = i;
    }
    t.Close();
  }
  if (!inShop)
    for (TVesmarSlipItemList* lines : {slip->Techs(), slip->Items()})
      for (int i = 0; i < lines->Count(); ++i)
        if (lines->GetItem(i)->PrepaidRefID > 0) UpdatePrepaidUsage(shopID, lines->GetItem(i)->PrepaidRefID);
}

int TDModuleSlip::SavePrepaids(TVesmarSlip* slip, bool inShop) {
  if (inShop) return 0;
  const int shopID = SlipSaveShopID(slip);
  const bool selling = slip->Shop && slip->Shop->EnabledPrepaid;
  TTable& t = *TableCustomerPrepaid;
  t.Open();
  int written = 0;
  const TCustomer* c = slip->Customer();
  for (int kind = 0; kind < 2; ++kind) {
    TVesmarSlipItemList* lines = kind == 0 ? slip->Techs() : slip->Items();
    for (int i = 0; i < lines->Count(); ++i) {
      TVesmarSlipItem* line = lines->GetItem(i);
      if (line->PrepaidItemType != 1) continue;
      bool usedHere = false;
      if (line->PrepaidRefID <= 0) {
        // A course is sold only while the shop sells courses; a course sold before keeps
        // its row whatever the switch says now.
        if (!selling) continue;
        line->PrepaidRefID = GetNewPrepaidID(shopID);
        for (int j = 0; j < lines->Count(); ++j) {
          TVesmarSlipItem* user = lines->GetItem(j);
          if (user->PrepaidItemType == 2 && line->PrepaidDose && user->ID() == line->PrepaidDose->ID()) {
            user->SourceLine = line;
            usedHere = true;
          }
        }
      }
      const bool found = t.FindKey({shopID, line->PrepaidRefID, i});
      if (found) {
        t.Edit();
      } else {
        t.Append();
        SlipSaveInt(t, "ShopID", shopID);
        SlipSaveInt(t, "PrepaidID", line->PrepaidRefID);
        SlipSaveInt(t, "No", i);
      }
      SlipSaveInt(t, "PrepaidType", 1);
      SlipSaveInt(t, "Status", line->PrepaidFinished ? 1 : 0);
      SlipSaveInt(t, "ItemType", line->ItemType);
      SlipSaveInt(t, "MenuID", line->ID());
      SlipSaveInt(t, "SlipID", slip->ID());
      SlipSaveText(t, "MenuName", line->GetCaption());
      if (c) {
        SlipSaveInt(t, "CustomerShopID", SlipSaveCustomerShopID(slip));
        SlipSaveInt(t, "CustomerID", c->ID());
        SlipSaveText(t, "CustomerKey", SlipSaveCustomerKey(slip));
        SlipSaveText(t, "CustomerName", c->GetFullName());
      }
      SlipSaveDate(t, "Date", slip->Date);
      SlipSaveDate(t, "ExpireDate", 0);
      if (!found) {
        // The values of the sale; a re-save keeps them as sold.
        SlipSaveInt(t, "PrepaidStyle", line->PrepaidStyle);
        SlipSaveInt(t, "MaxValue", line->PrepaidMax);
        SlipSaveInt(t, "UsedValue", line->PrepaidUsedCount);
      }
      if (usedHere) {
        SlipSaveInt(t, "UsedValue", 1);
        SlipSaveDate(t, "LastUsed", slip->Date);
      }
      SlipSaveMoney(t, "SalesWithoutTax", line->GetNetAmount());
      SlipSaveMoney(t, "Tax", line->GetTax());
      SlipSaveMoney(t, "SalesWithTax", line->GetTotal());
      SlipSaveInt(t, "TaxType", slip->TaxType);
      SlipSaveField(t, "TaxRate").SetAsFloat(slip->TaxRate);
      SlipSaveDate(t, "LastUpdate", Date());
      SlipSavePost(t);
      ++written;
    }
  }
  t.Close();
  return written;
}

int TDModuleSlip::GetNewPrepaidID(int shopID) {
  TQuery& q = *QueryTool;
  q.Close();
  q.SetSQLText(F("SELECT MAX(P.PrepaidID) AS MaxID FROM \"Customer_Prepaid.db\" P WHERE P.ShopID= :SHOPID AND "
                 "P.PrepaidType=1"));
  q.ParamByName(F("SHOPID")).SetAsInteger(shopID);
  q.Open();
  TField& max = q.FieldByName(F("MaxID"));
  const int id = (max.IsNull() ? 0 : max.AsInteger()) + 1;
  q.Close();
  return id;
}

// The course's used value, status and last use from its use lines, written on its first
// row (in the key's order). Bound statements of the connection, prepared once: this runs
// inside the save's transaction, under the save lock.
void TDModuleSlip::UpdatePrepaidUsage(int shopID, int prepaidID) {
  std::shared_ptr<TDbSession> session = Session();
  const QString courses = session->TableIdent(F("Customer_Prepaid"));
  const auto head = session->SelectRows(
      QStringLiteral("SELECT rowid, ItemType, PrepaidStyle, MaxValue FROM %1 WHERE ShopID=? AND PrepaidID=? "
                     "ORDER BY \"No\", rowid LIMIT 1")
          .arg(courses),
      {shopID, prepaidID});
  if (head.empty()) return;
  const std::vector<QVariant>& course = head.front();
  const bool goods = course[1].toInt() == 1;
  const auto usage = session->SelectRows(
      goods ? QStringLiteral("SELECT SUM(T.Price * T.\"Count\"), SUM(T.\"Count\"), MAX(T.\"Date\") FROM %1 T "
                             "WHERE T.ShopID=? AND T.PrepaidID=? AND T.PrepaidNo=2")
                  .arg(session->TableIdent(F("Slip_I")))
            : QStringLiteral("SELECT SUM(T.Price), COUNT(*), MAX(T.\"Date\") FROM %1 T "
                             "WHERE T.ShopID=? AND T.PrepaidID=? AND T.PrepaidNo=2")
                  .arg(session->TableIdent(F("Slip_T"))),
      {shopID, prepaidID});
  const std::vector<QVariant>& used = usage.front();
  const Currency usedPrice = RoundCurrencyToYen(Currency(used[0].toDouble()));
  const int usedCount = used[1].toInt();
  const QVariant lastUsed = used[2].isNull() ? QVariant() : QVariant(used[2].toDouble());
  const int style = course[2].toInt();
  double value = 0;
  if (style == 0) value = usedCount;
  if (style == 1) value = usedPrice.ToDouble();
  // UsedValue is a whole number; the course is used up once its maximum is reached.
  session->ExecNative(
      QStringLiteral("UPDATE %1 SET UsedValue=?, Status=?, LastUsed=?, LastUpdate=? WHERE rowid=?").arg(courses),
      {QVariant::fromValue<qint64>(static_cast<qint64>(Round(value))), course[3].toDouble() <= value ? 1 : 0,
       lastUsed, static_cast<double>(Date()), course[0]});
}

// ---- approaches, claims, works, details, staff shares ---------------------------------------

void TDModuleSlip::SaveApproaches(TVesmarSlip* slip, bool inShop) {
  TTable& t = SlipTable(TSlipTablePart::Slip_Ap, inShop);
  t.Open();
  for (int i = 0; i < slip->Approaches()->Count(); ++i) {
    const TVesmarApproachItem* ap = slip->Approaches()->GetItem(i);
    if (!ap->Staff) continue;
    t.Append();
    SlipSaveInt(t, "ShopID", SlipSaveShopID(slip));
    SlipSaveInt(t, "SlipID", slip->ID());
    if (const TVesmarMenuItem* menu = ap->MenuItem) {
      SlipSaveInt(t, "ItemType", menu->ItemType);
      SlipSaveInt(t, "MenuID", menu->ID());
      if (const TVesmarCategory* category = menu->Category()) {
        SlipSaveRef(t, "VisitTypeID", category->VisitType);
        SlipSaveInt(t, "CategoryID", category->ID());
      }
    }
    SlipSaveInt(t, "StaffID", ap->Staff->ID());
    SlipSaveInt(t, "ApCount", ap->ApCount);
    SlipSaveMoney(t, "ApSales", ap->ApSales);
    SlipSaveDate(t, "Date", slip->Date);
    SlipSavePost(t);
  }
  t.Close();
}

void TDModuleSlip::SaveClaims(TVesmarSlip* slip, bool inShop) {
  TTable& t = SlipTable(TSlipTablePart::Slip_C, inShop);
  t.Open();
  for (int i = 0; i < slip->VisitTypes()->Count(); ++i) {
    const TVesmarSlipVisitType* vt = slip->VisitTypes()->GetItem(i);
    if (!vt->IsClaim) continue;
    for (int j = 0; j < vt->Claims()->Count(); ++j) {
      const TVesmarClaimItem* claim = vt->Claims()->GetItem(j);
      t.Append();
      SlipSaveInt(t, "ShopID", SlipSaveShopID(slip));
      SlipSaveInt(t, "SlipID", slip->ID());
      SlipSaveInt(t, "ClaimID", claim->ID());
      SlipSaveInt(t, "VisitTypeID", vt->ID());
      SlipSaveRef(t, "StaffID", vt->Staff);
      if (vt->PreviousVisit) SlipSaveRef(t, "LastStaffID", vt->PreviousVisit->Staff);
      SlipSaveDate(t, "Date", slip->Date);
      SlipSaveText(t, "Memo", claim->Memo);
      SlipSavePost(t);
    }
  }
  t.Close();
}

void TDModuleSlip::SaveWorks(TVesmarSlip* slip, bool inShop) {
  TTable& t = SlipTable(TSlipTablePart::Slip_W, inShop);
  t.Open();
  for (int i = 0; i < slip->Works()->Count(); ++i) {
    const TVesmarStaffWork* work = slip->Works()->GetItem(i);
    if (!work->Staff) continue;
    t.Append();
    SlipSaveInt(t, "ShopID", SlipSaveShopID(slip));
    SlipSaveInt(t, "SlipID", slip->ID());
    SlipSaveInt(t, "WorkID", work->ID());
    SlipSaveRef(t, "VisitTypeID", work->VisitType);
    SlipSaveRef(t, "CategoryID", work->Category);
    SlipSaveInt(t, "StaffID", work->Staff->ID());
    SlipSaveField(t, "Point").SetAsFloat(work->Point);
    SlipSaveMoney(t, "Price", work->Price);
    SlipSaveInt(t, "Minutes", work->Minutes);
    SlipSaveDate(t, "Date", slip->Date);
    SlipSavePost(t);
  }
  t.Close();
}

void TDModuleSlip::SaveTechDetails(TVesmarSlip* slip, bool inShop) {
  TTable& t = SlipTable(TSlipTablePart::Slip_TD, inShop);
  t.Open();
  const TVesmarTechDetail* detail = slip->TechDetail();
  for (int c = 0; c < detail->GetCategoryCount(); ++c) {
    const TVesmarTechDetailCategory* category = detail->GetCategory(c);
    const TVesmarTechDetailItemList* lists[5] = {category->Liquids(), category->Waits(), category->Rods(),
                                                 category->Memos(), category->Styles()};
    for (int option = 0; option < 5; ++option) {
      for (int i = 0; i < lists[option]->Count(); ++i) {
        const TVesmarTechDetailItem* item = lists[option]->GetItem(i);
        t.Append();
        SlipSaveInt(t, "ShopID", SlipSaveShopID(slip));
        SlipSaveInt(t, "SlipID", slip->ID());
        SlipSaveInt(t, "CategoryID", category->ID());
        SlipSaveInt(t, "Option", option);
        SlipSaveInt(t, "TechDetailID", i);
        SlipSaveRef(t, "PlaceID", item->Place);
        SlipSaveRef(t, "StyleID", item->Style);
        SlipSaveRef(t, "ToolID", item->Tool);
        SlipSaveInt(t, "Value", item->Value);
        SlipSaveRef(t, "StaffID", item->Staff);
        SlipSaveText(t, "Memo", item->Memo);
        SlipSaveDate(t, "Date", slip->Date);
        SlipSavePost(t);
      }
    }
  }
  t.Close();
}

void TDModuleSlip::SaveMenuStaffs(TVesmarSlip* slip, bool inShop) {
  TTable& t = SlipTable(TSlipTablePart::Slip_MS, inShop);
  t.Open();
  const bool byNet = !SlipSaveEnv() || SlipSaveEnv()->ItemSalesToDistributedSales;
  for (int kind = 0; kind < 2; ++kind) {
    const TVesmarSlipItemList* lines = kind == 0 ? slip->Techs() : slip->Items();
    for (int no = 0; no < lines->Count(); ++no) {
      const TVesmarSlipItem* line = lines->GetItem(no);
      const int k = line->GetStaffCount();
      if (k == 0) continue;
      const Currency base =
          PriceForTaxMode(slip->TaxType, 0, byNet ? line->GetNetAmount() : line->Price, slip->TaxRate);
      int ordinal = 0;
      for (size_t j = 0; j < line->Staffs.size(); ++j) {
        const TStaff* staff = line->Staffs[j];
        if (!staff) continue;
        ++ordinal;  // the ordinal among the filled slots: slots 0 and 2 are positions 1 and 2
        t.Append();
        SlipSaveInt(t, "ShopID", SlipSaveShopID(slip));
        SlipSaveInt(t, "SlipID", slip->ID());
        SlipSaveInt(t, "ItemType", kind);
        SlipSaveInt(t, "No", no);
        SlipSaveInt(t, "StaffNo", static_cast<int>(j));
        SlipSaveInt(t, "StaffCount", k);
        SlipSaveInt(t, "MenuID", line->ID());
        SlipSaveMoney(t, "MenuSales", base);
        SlipSaveField(t, "Rate").SetAsFloat(GetShareRate(k, ordinal));
        SlipSaveInt(t, "StaffID", staff->ID());
        SlipSaveMoney(t, "StaffSales", GetShareAmount(k, ordinal, base));
        SlipSaveDate(t, "Date", slip->Date);
        SlipSavePost(t);
      }
    }
  }
  t.Close();
}

void TDModuleSlip::SaveCustomerAttributes(TVesmarSlip* slip) {
  const TCustomer* c = slip->Customer();
  if (!c) return;
  const int shopID = slip->Shop ? slip->Shop->ID() : (CurrentShop ? CurrentShop->ID() : 0);
  TTable& t = *TableCustomer;
  t.Open();
  if (!t.Locate(F("CustomerID;ShopID"), {c->ID(), shopID})) {
    t.Close();
    return;
  }
  t.Edit();
  if (c->Reason)
    SlipSaveInt(t, "ReasonID", c->Reason->ID());
  else
    SlipSaveNull(t, "ReasonID");
  SlipSaveIntroducerColumns(t, c, true);
  SlipSaveInt(t, "IntroducedType", c->IntroducedType);
  SlipSaveInt(t, "AreaID", SlipSaveIDOr0(c->Area));
  SlipSaveInt(t, "JobID", SlipSaveIDOr0(c->Job));
  SlipSaveInt(t, "GenerationID", SlipSaveIDOr0(c->Generation));
  SlipSaveInt(t, "Sexuality", c->Sexuality);
  SlipSaveDate(t, "RegisterDate", slip->Date);
  SlipSavePost(t);
  t.Close();
}
