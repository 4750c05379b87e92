/*
 * Writes a slip out as plain text and uses that text to tell whether the slip has changed since it
 * was last recorded. The check list holds snapshots whose caption is the dump, found by shop, slip
 * ID and in-shop flag. A save goes through CheckSlip or AddNewSlip in one step, or is split into
 * PrepareSave, which only compares, RaiseCheck, which notifies, and CommitSave, which records. The
 * update log entries at the end carry a source and a destination text and are sorted by number.
 */
#include "slips/utils/VesmarSlipUtils.h"

#include "core/model/TaxRules.h"
#include "core/model/VesmarSlipClasses.h"
#include "core/model/WorkClasses.h"
#include "platform/rtl/Formats.h"

namespace {

QString SlipUtilsCaption(const TNumberedObject* record) { return record ? record->GetCaption() : QString(); }

// Whole yen, half away from zero: FormatFloat("0") of the amount, worked out on the
// amount's own four decimals (a dump is written at every save).
QString SlipUtilsYen(Currency amount) {
  // Negative amounts are made positive before the division, which truncates toward zero. Raw 15000
  // (1.5 yen) gives 2, -5000 gives -1 and -4999 gives 0.
  const int64_t raw = amount.Raw();
  const int64_t yen = raw >= 0 ? (raw + 5000) / 10000 : -((5000 - raw) / 10000);
  return QString::number(yen);
}

QString SlipUtilsLineText(const TVesmarSlipItem* line) {
  return QString::number(line->ID()) + u' ' + line->GetCaption() + u' ' + SlipUtilsYen(line->Price) + u' ' +
         QString::number(line->Count) + u' ' + SlipUtilsYen(line->GetAmount()) + u' ' + SlipUtilsYen(line->Off) +
         u' ' + SlipUtilsYen(line->GetNetAmount());
}

const QString& SlipUtilsHyphens() {
  static const QString line(31, u'-');
  return line;
}

}  // namespace

// The text is compared as a whole with an earlier dump, so a change is noticed only if it alters
// something written here, and equal slips must always give the same order and format. Linked
// records mostly go in by caption: another SlipStaff with the same caption leaves that line as it
// was. A null slip gives no lines.
bool DumpSlip(const TVesmarSlip* slip, TStringList* lines) {
  lines->Clear();
  if (!slip) return true;
  auto add = [lines](const QString& name, const QString& value) { lines->Add(name + u'=' + value); };
  lines->Add(QStringLiteral("[Slip]"));
  add(QStringLiteral("ID"), QString::number(slip->ID()));
  add(QStringLiteral("Shop"), SlipUtilsCaption(slip->Shop));
  add(QStringLiteral("Customer"), SlipUtilsCaption(slip->Customer()));
  add(QStringLiteral("CustomerType"), SlipUtilsCaption(slip->GetCustomerType()));
  add(QStringLiteral("Date"), FormatDateTime(QStringLiteral("yyyy/mm/dd"), slip->Date));
  add(QStringLiteral("InTime"), FormatDateTime(QStringLiteral("yyyy/mm/dd hh:nn"), slip->InTime));
  add(QStringLiteral("OutTime"), FormatDateTime(QStringLiteral("yyyy/mm/dd hh:nn"), slip->OutTime));
  add(QStringLiteral("Memo"), slip->Memo);
  add(QStringLiteral("TechSalesWithoutTax"), SlipUtilsYen(slip->GetSales(4)));
  add(QStringLiteral("ItemSalesWithoutTax"), SlipUtilsYen(slip->GetSales(5)));
  add(QStringLiteral("TotalSalesWithoutTax"), SlipUtilsYen(slip->GetSales(1)));
  add(QStringLiteral("Tax"), SlipUtilsYen(slip->GetSales(2)));
  add(QStringLiteral("TotalSalesWithTax"), SlipUtilsYen(slip->GetSales(3)));
  add(QStringLiteral("TotalPrice"), SlipUtilsYen(slip->GetSales(6)));
  add(QStringLiteral("TotalOff"), SlipUtilsYen(slip->GetSales(7)));
  add(QStringLiteral("ReceivedMoney"), SlipUtilsYen(slip->ReceivedMoney));
  add(QStringLiteral("BackMoney"), SlipUtilsYen(slip->GetChange()));
  add(QStringLiteral("SlipStaff"), SlipUtilsCaption(slip->SlipStaff));
  add(QStringLiteral("PayMethod"), slip->GetPayMethodText());
  add(QStringLiteral("CashSales"), SlipUtilsYen(slip->GetCashSales()));
  add(QStringLiteral("CardSales"), SlipUtilsYen(slip->GetCardSales()));
  add(QStringLiteral("TaxType"), GetTaxTypeName(slip->TaxType, 0));
  add(QStringLiteral("TaxRate"), FormatFloat(QStringLiteral(".00000000"), slip->TaxRate));
  add(QStringLiteral("FractionType"), QString::number(slip->FractionType));
  add(QStringLiteral("RoundType"), QString::number(slip->RoundType));
  add(QStringLiteral("Reason"), SlipUtilsCaption(slip->Reason));
  add(QStringLiteral("Generation"), SlipUtilsCaption(slip->Generation));

  int i = 0;
  for (const TVesmarSlipVisitType* visitType : *slip->VisitTypes()) {
    lines->Add(QStringLiteral("[VisitType-") + QString::number(i++) + u']');
    add(QStringLiteral("VisitType"), visitType->GetCaption());
    // The flag is written either way but the details only when it is on, so changing the staff of
    // a disabled visit type does not count as an update.
    const bool enabled = visitType->GetEnabled();
    add(QStringLiteral("Enabled"), enabled ? QStringLiteral("True") : QStringLiteral("False"));
    if (enabled) {
      add(QStringLiteral("CustomerType"), SlipUtilsCaption(visitType->CustomerType));
      add(QStringLiteral("Staff"), SlipUtilsCaption(visitType->Staff));
      add(QStringLiteral("Named"), SlipUtilsCaption(visitType->NamedStaff));
    }
  }

  lines->Add(QStringLiteral("[Techs]"));
  i = 0;
  for (const TVesmarSlipItem* line : *slip->Techs()) add(QString::number(i++), SlipUtilsLineText(line));
  lines->Add(QStringLiteral("[Items]"));
  i = 0;
  for (const TVesmarSlipItem* line : *slip->Items()) add(QString::number(i++), SlipUtilsLineText(line));

  lines->Add(QStringLiteral("[Approach]"));
  i = 0;
  for (const TVesmarApproachItem* approach : *slip->Approaches()) {
    // The position advances before the staff test, so entries passed over leave gaps: with staff
    // on entries 0 and 2 only, the keys are 0 and 2. Giving entry 1 a staff member later does not
    // renumber the others.
    const int position = i++;
    if (!approach->Staff) continue;
    const int menuID = approach->MenuItem ? approach->MenuItem->ID() : approach->ID();
    add(QString::number(position), QString::number(menuID) + u' ' + approach->Staff->GetCaption() + u' ' +
                                       SlipUtilsYen(approach->ApSales) + u' ' + QString::number(approach->ApCount));
  }

  lines->Add(QStringLiteral("[Works]"));
  for (const TVesmarStaffWork* work : *slip->Works()) {
    if (!work->Staff) continue;
    add(work->GetCaption() + u'[' + QString::number(work->ID()) + u']', work->Staff->GetCaption());
  }

  lines->Add(QStringLiteral("[Editor]"));
  add(QStringLiteral("EditMemo"), slip->EditMemo);
  return true;
}

QString GetSlipDumpText(const TVesmarSlip* slip) {
  TStringList lines;
  DumpSlip(slip, &lines);
  return lines.Text();
}

// The codes are those that PrepareSave and RemoveSlip give out; any other value gives an empty
// text.
QString GetCheckStatusText(int status) {
  switch (status) {
    case 0: return QStringLiteral("新規作成");
    case 1: return QStringLiteral("未更新");
    case 2: return QStringLiteral("更新");
    case 3: return QStringLiteral("削除");
    default: return QString();
  }
}

// ---- TVesmarSlipSnapshot ---------------------------------------------------------------------

void TVesmarSlipSnapshot::Assign(const TNumberedObject* source) {
  if (auto* s = dynamic_cast<const TVesmarSlipSnapshot*>(source)) {
    ShopID = s->ShopID;
    InShop = s->InShop;
  }
  TNumberedObject::Assign(source);
}

// ---- TVesmarSlipCheckList --------------------------------------------------------------------

namespace {
int SlipUtilsShopID(const TVesmarSlip* slip) { return slip->Shop ? slip->Shop->ID() : 0; }
// The shop takes the upper 32 bits and the slip the lower. Going through quint32 keeps a negative
// slip ID from spreading its sign over the shop half. Shop 2, slip 7 gives 2 x 4294967296 + 7 =
// 8589934599.
quint64 SlipUtilsSnapshotKey(int shopID, int slipID) {
  return (static_cast<quint64>(static_cast<quint32>(shopID)) << 32) | static_cast<quint32>(slipID);
}
}  // namespace

// Slot 1 holds the in-shop snapshots, slot 0 the others. The contains test makes the first of
// several equal keys win; a plain insert would leave the last one.
void TVesmarSlipCheckList::BuildSnapshotIndex() const {
  for (auto& index : FSnapshotIndex) index.clear();
  for (TVesmarSlipSnapshot* snapshot : *this) {
    auto& index = FSnapshotIndex[snapshot->InShop ? 1 : 0];
    const quint64 key = SlipUtilsSnapshotKey(snapshot->ShopID, snapshot->ID());
    if (!index.contains(key)) index.insert(key, snapshot);
  }
  FSnapshotIndexBuilt = true;
}

// The index is built at the first lookup and again after Notify has dropped it. ShopID, InShop and
// the ID must not change while a snapshot is in the list, since nothing here files it anew. No
// match gives null.
TVesmarSlipSnapshot* TVesmarSlipCheckList::FindSnapshot(int shopID, int slipID, bool inShop) const {
  if (!FSnapshotIndexBuilt) BuildSnapshotIndex();
  return FSnapshotIndex[inShop ? 1 : 0].value(SlipUtilsSnapshotKey(shopID, slipID), nullptr);
}

void TVesmarSlipCheckList::Notify(TNumberedObject* item, TListNotification action) {
  if (FSnapshotIndexBuilt) {
    if (action == lnAdded) {
      auto* snapshot = static_cast<TVesmarSlipSnapshot*>(item);
      auto& index = FSnapshotIndex[snapshot->InShop ? 1 : 0];
      const quint64 key = SlipUtilsSnapshotKey(snapshot->ShopID, snapshot->ID());
      // Appended: found unless an earlier snapshot has its key. Put before others: the
      // index is made again, so the first in the list is found.
      if (GetItem(Count() - 1) != item)
        FSnapshotIndexBuilt = false;
      else if (!index.contains(key))
        index.insert(key, snapshot);
    } else {
      FSnapshotIndexBuilt = false;  // before an owning list frees the record
    }
  }
  TTypedNumberedList::Notify(item, action);
}

// Leaves the list as it is, so a save that fails needs no undoing here: just skip CommitSave.
// First seen and unchanged both give status 1, and callers tell them apart with FindSnapshot.
// Source is filled only for status 2.
TVesmarSlipCheckList::TPendingCheck TVesmarSlipCheckList::PrepareSave(TVesmarSlip* slip, bool inShop,
                                                                      bool isNew) const {
  TPendingCheck check;
  check.Dest = GetSlipDumpText(slip);
  check.ShopID = SlipUtilsShopID(slip);
  check.SlipID = slip->ID();
  check.InShop = inShop;
  if (isNew) {
    check.Status = 0;
    return check;
  }
  const TVesmarSlipSnapshot* snapshot = FindSnapshot(check.ShopID, check.SlipID, inShop);
  if (!snapshot || snapshot->GetCaption() == check.Dest) {
    check.Status = 1;  // first seen, or unchanged
    return check;
  }
  check.Status = 2;
  check.Source = snapshot->GetCaption();
  return check;
}

// For a first-seen slip this must run before CommitSave: once the snapshot is stored, status 1 is
// taken as unchanged and the callback is not called.
void TVesmarSlipCheckList::RaiseCheck(const TPendingCheck& check, TVesmarSlip* slip) {
  // Unchanged: nothing to tell; first seen: the list tells with an empty Source.
  if (check.Status == 1 && FindSnapshot(check.ShopID, check.SlipID, check.InShop)) return;
  DoCheck(check.Status, check.Source, check.Dest, slip, check.InShop);
}

// A number can come round again in one run (the highest slip deleted, then a new one
// saved): the new slip's state replaces the old one's, so its next save is compared with
// itself.
void TVesmarSlipCheckList::CommitSave(const TPendingCheck& check) {
  if (TVesmarSlipSnapshot* snapshot = FindSnapshot(check.ShopID, check.SlipID, check.InShop)) {
    snapshot->SetCaption(check.Dest);
    return;
  }
  auto made = TVesmarSlipSnapshot::NewWithID(check.SlipID, check.Dest);
  // Both fields must be set before AddItem, because Notify reads them to file the snapshot in the
  // index.
  made->ShopID = check.ShopID;
  made->InShop = check.InShop;
  AddItem(made.release(), false);
}

uint8_t TVesmarSlipCheckList::CheckSlip(TVesmarSlip* slip, bool inShop) {
  const TPendingCheck check = PrepareSave(slip, inShop, false);
  // Asked before CommitSave, after which the slip would count as known. A first-seen slip is thus
  // still recorded and reported, with status 1 and an empty Source.
  const bool known = FindSnapshot(check.ShopID, check.SlipID, inShop) != nullptr;
  if (check.Status == 1 && known) return 1;
  CommitSave(check);
  DoCheck(check.Status, check.Source, check.Dest, slip, inShop);
  return check.Status;
}

// A new slip skips the comparison, so it is reported as status 0 even when a snapshot with its key
// exists; CommitSave then overwrites that one.
uint8_t TVesmarSlipCheckList::AddNewSlip(TVesmarSlip* slip, bool inShop) {
  const TPendingCheck check = PrepareSave(slip, inShop, true);
  CommitSave(check);
  DoCheck(0, QString(), check.Dest, slip, inShop);
  return 0;
}

// The same text goes out as source and destination. It is the last recorded dump if there is one,
// so later edits do not show in it; otherwise the current dump is used. The snapshot stays in the
// list.
uint8_t TVesmarSlipCheckList::RemoveSlip(TVesmarSlip* slip, bool inShop) {
  const QString dump = GetSlipDumpText(slip);
  const TVesmarSlipSnapshot* snapshot = FindSnapshot(SlipUtilsShopID(slip), slip->ID(), inShop);
  const QString text = snapshot ? snapshot->GetCaption() : dump;
  DoCheck(3, text, text, slip, inShop);
  return 3;
}

void TVesmarSlipCheckList::DoCheck(uint8_t status, const QString& source, const QString& dest, TVesmarSlip* slip,
                                   bool inShop) {
  if (OnCheck) OnCheck(this, status, source, dest, slip, inShop);
}

// Each snapshot becomes a block: a hyphen line, its position from 0, the dump split back into
// lines, and a closing hyphen line. A standard exception while writing gives false instead of
// reaching the caller.
bool TVesmarSlipCheckList::SaveToFile(const QString& fileName) const {
  TStringList lines;
  int i = 0;
  for (const TVesmarSlipSnapshot* snapshot : *this) {
    lines.Add(SlipUtilsHyphens());
    lines.Add(QString::number(i++));
    TStringList text;
    text.SetText(snapshot->GetCaption());
    lines.AddStrings(text);
    lines.Add(SlipUtilsHyphens());
  }
  try {
    // Slip texts name customers and amounts: never readable by others.
    lines.SaveToFile(fileName, TSharedFileKind::CustomerData);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

// ---- TVesmarSlipUpdateLog --------------------------------------------------------------------

void TVesmarSlipUpdateLog::Create() {
  TNumberedObject::Create();
  No = 0;
  LogVersion = 0;
  UpdateTime = 0;
  Status = 0;
  // Assign dereferences the lists of both logs, so each log must have been through Create first.
  FSource = std::make_unique<TStringList>();
  FDest = std::make_unique<TStringList>();
}

void TVesmarSlipUpdateLog::Assign(const TNumberedObject* source) {
  if (auto* s = dynamic_cast<const TVesmarSlipUpdateLog*>(source)) {
    No = s->No;
    LogVersion = s->LogVersion;
    UpdateTime = s->UpdateTime;
    Status = s->Status;
    // The texts are copied, not the pointers, so each log keeps lists of its own.
    FSource->Assign(*s->FSource);
    FDest->Assign(*s->FDest);
  }
  TNumberedObject::Assign(source);
}

// The casts are unchecked, so the list must hold only TVesmarSlipUpdateLog entries. Comparing No 3
// with No 5 gives -2 ascending and 2 descending.
void TVesmarSlipUpdateLogList::SortByNo(bool descending) {
  Sort([descending](const TNumberedObject* a, const TNumberedObject* b) {
    const int d = static_cast<const TVesmarSlipUpdateLog*>(a)->No - static_cast<const TVesmarSlipUpdateLog*>(b)->No;
    return descending ? -d : d;
  });
}
