#pragma once
// The slip dump, the slip check list and the change-log records read back from Slip_Log.
//
// The slip dump (DumpSlip) is a sectioned name=value text of one slip: "[Slip]" with its
// header values and amounts (whole yen, format "0"), "[VisitType-<i>]" per visit type,
// "[Techs]", "[Items]", "[Approach]", "[Works]" and "[Editor]". The check list compares
// dumps, the change log stores them (Source: before, Dest: after), the deleted-slip export
// reads them back.
//
// The check list keeps one snapshot per slip this run has loaded (settled) or saved, with
// the dump it had then. A snapshot belongs to one table set (in-shop or settled), one shop
// and one slip number: in-shop slip 57 and settled slip 57, or slip 57 of two shops, are
// different slips and never compared with each other. Dumps are compared exactly, so an
// edit that only changes the case of a letter is still a change.
//
// Check status (GetCheckStatusText): 0 "新規作成" a slip without number was saved; 1 "未更新"
// first seen or saved unchanged (never logged); 2 "更新" saved with a changed dump; 3 "削除"
// a settled slip was deleted outside a save.

#include "core/model/NumberedObjects.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/StringList.h"

#include <QHash>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

class TVesmarSlip;

// Fills Lines (emptied first) with the dump of the slip; true.
bool DumpSlip(const TVesmarSlip* slip, TStringList* lines);
// The dump as one text (the lines, each followed by CR LF).
QString GetSlipDumpText(const TVesmarSlip* slip);
// 0 "新規作成", 1 "未更新", 2 "更新", 3 "削除"; any other value an empty text.
QString GetCheckStatusText(int status);

// One snapshot of the check list: ID = the slip number, Caption = the dump text.
class TVesmarSlipSnapshot : public TNumberedObject {
  VESMAR_NUMBERED_CLASS(TVesmarSlipSnapshot)
 public:
  void Assign(const TNumberedObject* source) override;

  int ShopID = 0;
  bool InShop = false;
};

class TVesmarSlipCheckList : public TTypedNumberedList<TVesmarSlipSnapshot> {
 public:
  // Sender, Status, Source (dump before), Dest (dump after), Slip, InShop (the table set).
  using TCheckEvent = std::function<void(TObject* sender, uint8_t status, const QString& source,
                                         const QString& dest, TVesmarSlip* slip, bool inShop)>;

  TVesmarSlipCheckList() : TTypedNumberedList(true) {}

  // First sight of the slip: a snapshot is taken, status 1 is raised (empty Source). Known
  // and unchanged: 1, nothing raised. Changed: the snapshot takes the new dump, 2 is raised
  // with the old and new dumps. Gives the status.
  uint8_t CheckSlip(TVesmarSlip* slip, bool inShop = false);
  // A slip saved for the first time (it has its new number now): its snapshot is the dump,
  // replacing what an earlier slip of the same number left; 0 is raised. Gives 0.
  uint8_t AddNewSlip(TVesmarSlip* slip, bool inShop = false);
  // A deleted slip: 3 is raised with the snapshot's dump (the current dump when the slip
  // has none) as both texts; the snapshot stays. Gives 3.
  uint8_t RemoveSlip(TVesmarSlip* slip, bool inShop = false);

  // A save in two steps, so that its log row can be written inside the save's transaction
  // and the list changes only once the save is committed: PrepareSave works out what
  // AddNewSlip (isNew) or CheckSlip would raise without changing the list, RaiseCheck
  // raises it, CommitSave then stores the snapshot. CheckSlip is Prepare, Commit, Raise.
  struct TPendingCheck {
    uint8_t Status = 1;
    QString Source;
    QString Dest;
    int ShopID = 0;
    int SlipID = 0;
    bool InShop = false;
  };
  TPendingCheck PrepareSave(TVesmarSlip* slip, bool inShop, bool isNew) const;
  void RaiseCheck(const TPendingCheck& check, TVesmarSlip* slip);
  void CommitSave(const TPendingCheck& check);
  // The snapshot of a slip (the first in the list when there are several); nil when there is
  // none. Found by an index kept beside the list, so a run that saves many slips does not
  // walk them all at each save: a snapshot's number, shop and table set stay as they were
  // when it joined the list.
  TVesmarSlipSnapshot* FindSnapshot(int shopID, int slipID, bool inShop) const;
  // Per snapshot at position i: 31 hyphens, i, the dump lines, 31 hyphens. False when the
  // file could not be written (nothing raised).
  bool SaveToFile(const QString& fileName) const;

  TCheckEvent OnCheck;

 protected:
  void Notify(TNumberedObject* item, TListNotification action) override;

 private:
  void DoCheck(uint8_t status, const QString& source, const QString& dest, TVesmarSlip* slip, bool inShop);
  void BuildSnapshotIndex() const;

  // Per table set (settled, in-shop): shop and number -> the first snapshot of them. Built
  // at the first look-up, kept up as snapshots are appended, built again after one left.
  mutable QHash<quint64, TVesmarSlipSnapshot*> FSnapshotIndex[2];
  mutable bool FSnapshotIndexBuilt = false;
};

// One row of the change log Slip_Log read back: ID = the slip number.
class TVesmarSlipUpdateLog : public TNumberedObject {
  VESMAR_NUMBERED_CLASS(TVesmarSlipUpdateLog)
 public:
  void Create() override;
  void Assign(const TNumberedObject* source) override;

  int No = 0;
  int LogVersion = 0;
  TDateTime UpdateTime = 0;
  uint8_t Status = 0;
  TStringList* Source() const { return FSource.get(); }
  TStringList* Dest() const { return FDest.get(); }

 private:
  std::unique_ptr<TStringList> FSource;
  std::unique_ptr<TStringList> FDest;
};

class TVesmarSlipUpdateLogList : public TTypedNumberedList<TVesmarSlipUpdateLog> {
 public:
  TVesmarSlipUpdateLogList() : TTypedNumberedList(true) {}
  // By No, ascending or descending (entries of equal No keep no fixed order).
  void SortByNo(bool descending);
};
