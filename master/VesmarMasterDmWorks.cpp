// Work items (Work.db) and work groups (Work_Gr.db: one row per work of a group, the
// group's caption and status repeated on every row).
#include "core/model/WorkClasses.h"
#include "platform/rtl/TextLiterals.h"
#include "master/MasterDmSupport.h"
#include "master/VesmarMasterDm.h"

using namespace vesmar::master;

// Rebuilds WorkList from the enabled rows of Work.db and returns how many works it then holds.
// VisitTypeList and TechCategoryList must be filled before this runs, because each row stores only
// IDs and the links are pointers looked up in those lists.
int TDModuleMaster::LoadWorkList() {
  WorkList->Clear();
  {
    OpenTable(TableWork, QStringLiteral("Work.db"));
    TCloseGuard close(TableWork);
    TTable& t = TableWork;
    for (t.First(); !t.Eof(); t.Next()) {
      if (t.FieldByName(F("Status")).AsInteger() != 0) continue;  // disabled works are not loaded
      auto work = TVesmarWork::New();
      work->SetID(t.FieldByName(F("WorkID")).AsInteger());
      TField& visitType = t.FieldByName(F("VisitTypeID"));
      // A NULL column gives a work without a visit type. The check is needed because a NULL must
      // not be looked up as if it were a stored ID; the category below follows the same rule.
      work->VisitType = visitType.IsNull() ? nullptr : VisitTypeList->FindByID(visitType.AsInteger());
      TField& category = t.FieldByName(F("CategoryID"));
      work->Category = category.IsNull() ? nullptr : TechCategoryList->FindByID(category.AsInteger());
      work->SetEnabled(true);
      work->SetCaption(t.FieldByName(F("Caption")).AsString());
      work->Point = static_cast<float>(t.FieldByName(F("Point")).AsFloat());
      work->Price = t.FieldByName(F("Price")).AsCurrency();
      work->Minutes = t.FieldByName(F("Minutes")).AsInteger();
      // Only a missing sort index falls back to the ID; 0 and below are kept.
      TField& sortIndex = t.FieldByName(F("SortIndex"));
      work->SetSortIndex(sortIndex.IsNull() ? work->ID() : sortIndex.AsInteger());
      // release() ends the unique_ptr's ownership, so from here on the list holds the work.
      WorkList->AddItem(work.release(), false);
    }
  }
  WorkList->Sort();
  return WorkList->Count();
}

// Rebuilds the groups by folding the rows that share a GroupID into one object. It must run after
// LoadWorkList(), since the groups hold pointers to the works in WorkList and not works of their
// own. Without the table the list stays empty and the result is 0.
int TDModuleMaster::LoadWorkGroupList() {
  WorkGroupList->Clear();
  if (!TableWork_Gr.Session()->TableExists(QStringLiteral("Work_Gr.db"))) return 0;
  OpenTable(TableWork_Gr, QStringLiteral("Work_Gr.db"));
  TCloseGuard close(TableWork_Gr);
  TTable& t = TableWork_Gr;
  for (t.First(); !t.Eof(); t.Next()) {
    if (t.FieldByName(F("Status")).AsInteger() != 0) continue;
    const int groupID = t.FieldByName(F("GroupID")).AsInteger();
    TVesmarWorkGroup* group = WorkGroupList->FindByID(groupID);
    // The first enabled row of a group creates it and supplies its caption; later rows only add
    // works. Rows (group 3, work 10) and (group 3, work 11) thus make one group with two works.
    if (!group) {
      auto made = TVesmarWorkGroup::NewWithID(groupID, t.FieldByName(F("Caption")).AsString());
      group = made.get();
      WorkGroupList->AddItem(made.release(), false);
    }
    // A work that is not in WorkList, such as a disabled one that LoadWorkList() skipped, is left
    // out, but its group stays.
    if (TVesmarWork* work = WorkList->FindByID(t.FieldByName(F("WorkID")).AsInteger()))
      group->Works()->AddItem(work, false);
  }
  return WorkGroupList->Count();
}

// Stores one work: an ID of 0 or below means a new row, any other ID edits its row or appends it.
// The result is true only after the commit; a failed post gives the work back its old ID and sort
// index.
bool TDModuleMaster::SaveWork(TVesmarWork* work) {
  const int oldID = work->ID();
  const int oldSortIndex = work->SortIndex();
  TDbTransaction transaction(TableWork.Session());
  OpenTable(TableWork, QStringLiteral("Work.db"));
  TCloseGuard close(TableWork);
  TTable& t = TableWork;
  if (work->ID() <= 0) {
    // The new ID is written into the object before the post, which is why oldID and oldSortIndex
    // are kept above. The sort index starts equal to the ID, the same value LoadWorkList() uses
    // for a missing one.
    work->SetID(NextIDAfterLast(t, F("WorkID")));
    work->SetSortIndex(work->ID());
    t.Append();
  } else {
    EditOrAppend(t, {work->ID()});
  }
  t.FieldByName(F("WorkID")).SetAsInteger(work->ID());
  if (work->VisitType) t.FieldByName(F("VisitTypeID")).SetAsInteger(work->VisitType->ID());
  SetIDOrClear(t.FieldByName(F("CategoryID")), work->Category, work->Category ? work->Category->ID() : 0);
  // Status is the reverse of the enabled flag: 0 is enabled, 1 is disabled, and the loaders skip
  // every value but 0.
  t.FieldByName(F("Status")).SetAsInteger(work->GetEnabled() ? 0 : 1);
  t.FieldByName(F("Caption")).SetAsString(work->GetCaption());
  t.FieldByName(F("Point")).SetAsFloat(work->Point);
  t.FieldByName(F("Price")).SetAsCurrency(work->Price);
  t.FieldByName(F("Minutes")).SetAsInteger(work->Minutes);
  t.FieldByName(F("SortIndex")).SetAsInteger(work->SortIndex());
  if (!TryPost(t)) {
    // Rolled back: no row holds the new ID.
    if (work->ID() != oldID) {
      // Only a new work can get here, as an edited one keeps its ID. With the old ID back, the
      // next save takes the append path again.
      work->SetID(oldID);
      work->SetSortIndex(oldSortIndex);
    }
    return false;
  }
  transaction.Commit();
  return true;
}

// Removes every row of the group with one statement and turns an exception into false. A group not
// stored yet matches no row, which lets SaveWorkGroup() call this for new groups too. The object
// and WorkGroupList are not touched.
bool TDModuleMaster::DeleteWorkGroup(TVesmarWorkGroup* group) {
  try {
    QueryTool.Close();
    QueryTool.SetSQLText(QStringLiteral("DELETE FROM \"Work_Gr.db\" WHERE GroupID = :GROUPID"));
    QueryTool.ParamByName(F("GROUPID")).SetAsInteger(group->ID());
    QueryTool.ExecSQL();
    return true;
  } catch (const Exception&) {
    return false;
  }
}

// Replaces all rows of the group instead of comparing old and new ones. A group without works ends
// up with no rows, so the next load does not bring it back.
bool TDModuleMaster::SaveWorkGroup(TVesmarWorkGroup* group) {
  if (!TableWork_Gr.Session()->TableExists(QStringLiteral("Work_Gr.db"))) return false;
  const int oldID = group->ID();
  // The old rows go and the new ones come in one transaction: a failure leaves the group
  // as it was stored.
  TDbTransaction transaction(TableWork_Gr.Session());
  try {
    if (!DeleteWorkGroup(group)) return false;
    OpenTable(TableWork_Gr, QStringLiteral("Work_Gr.db"));
    TCloseGuard close(TableWork_Gr);
    TTable& t = TableWork_Gr;
    if (group->ID() <= 0) group->SetID(NextIDAfterLast(t, F("GroupID")));
    for (TVesmarWork* work : *group->Works()) {
      t.Append();
      t.FieldByName(F("GroupID")).SetAsInteger(group->ID());
      t.FieldByName(F("WorkID")).SetAsInteger(work->ID());
      t.FieldByName(F("Caption")).SetAsString(group->GetCaption());
      t.FieldByName(F("Status")).SetAsInteger(group->GetEnabled() ? 0 : 1);
      try {
        t.Post();
      } catch (const EDatabaseError& e) {
        // The same work twice in the group: its row is there already.
        t.Cancel();
        // Any other error goes on to the outer handler, which restores the ID and returns without
        // a commit.
        if (e.Kind() != TDbErrorKind::KeyViolation) throw;
      }
    }
  } catch (const Exception&) {
    group->SetID(oldID);
    return false;
  }
  transaction.Commit();
  return true;
}
