/*
 * Loads templates, staff definitions, monthly projects, slips and fixed score sets from the salary
 * tables into model objects and writes them back as index columns plus XML text. DataModuleCreate
 * fills the shared lists first; LoadProject then builds one month from that staff list and the
 * stored slips. The methods share the module's table and query members, so each closes its dataset
 * before opening it anew. A stamp of each slip's text stays in the project between reading and
 * writing, which lets SaveSlip and DeleteSlip notice a row changed meanwhile. A save that meets a
 * database error or a failed XML writer answers false and leaves its transaction uncommitted.
 */
#include "salary/storage/VesmarSalaryDm.h"

#include "salary/model/QaSalaryXML.h"
#include "salary/model/QaScoreXML.h"

#include "core/model/ShopClasses.h"
#include "core/settings/VesmarEnvironments.h"
#include "frontdesk/attendance/VesmarDailyDm.h"
#include "platform/db/DbError.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/SysUtils.h"
#include "ui/forms/ListDialog.h"

#include <QCryptographicHash>
#include <QCursor>
#include <QGuiApplication>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

// A refused write of the salary tables: the engine's text goes to the error log, the caller
// answers false and its page tells the staff what to do.
void LogSalaryDbError(const EDatabaseError& e) {
  AddErrorLogLine(QStringLiteral(" [EDatabaseError] ") + ErrorLogText(e));
}

// Latin-1 is enough because the table, field and parameter names passed here are plain ASCII; the
// Japanese texts go through QStringLiteral instead.
QString F(const char* name) { return QString::fromLatin1(name); }

// The hourglass while an operation runs, the default cursor again at its end; nothing
// without a GUI application (the tools and the tests).
class TSalaryBusyCursor {
 public:
  // The cast gives nil for a console application or none at all. The answer is kept in FShown so
  // that the destructor restores exactly when the constructor has set a cursor. Qt stacks override
  // cursors, so LoadProject may call LoadProjectSlips, which has its own: the inner restore only
  // returns to the outer hourglass.
  TSalaryBusyCursor() : FShown(qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr) {
    if (FShown) QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
  }
  ~TSalaryBusyCursor() {
    if (FShown) QGuiApplication::restoreOverrideCursor();
  }
  // A copy would restore the cursor a second time for a single override, so copying is ruled out.
  TSalaryBusyCursor(const TSalaryBusyCursor&) = delete;
  TSalaryBusyCursor& operator=(const TSalaryBusyCursor&) = delete;

 private:
  bool FShown;
};

// What a stored slip's text was, to tell later whether another PC changed it.
QByteArray SlipStamp(const QString& data) { return QCryptographicHash::hash(data.toUtf8(), QCryptographicHash::Sha1); }

// The whole trimmed text must be a number: " 12 " gives 12, while "" and "12a" give the fallback.
// Callers pick a fallback that suits their test, such as -1 for an object without a stored number.
int IntOr(const QString& text, int otherwise) {
  bool ok = false;
  const int value = text.trimmed().toInt(&ok);
  return ok ? value : otherwise;
}

int EndOfScoreTermSetting() { return Environment ? Environment->Salary.EndOfScoreTerm : 0; }

// The slip of one row with non-empty Data, read; nil for an empty Data.
std::unique_ptr<TQaSalarySlip> ReadSlip(TDataSet& d) {
  // The slip's ID is left to the caller, since it depends on the list the slip goes into: the
  // StaffID within a project, the ProjectID within a ledger.
  const QString xml = d.FieldByName(F("Data")).AsString().trimmed();
  if (xml.isEmpty()) return nullptr;
  auto slip = std::make_unique<TQaSalarySlip>();
  TQaSalarySlipXML reader;
  reader.Target = slip.get();
  reader.LoadFromXMLText(xml);  // a slip that fails to load keeps what was read
  return slip;
}

}  // namespace

// The day plays no part: both 1 and 30 April 2014 give 201404. The numbers sort in calendar order,
// also across a year's end (201312 < 201401), and LoadStaffSlips relies on this for its range.
int YearMonthOf(TDateTime date) {
  int y = 0, m = 0, d = 0;
  DecodeDate(date, y, m, d);
  return y * 100 + m;
}

// Nil also when the lists are not yet created or the entry found is not a TSalaryStaff, so callers
// must test the result.
TSalaryStaff* ActiveSalaryStaff(int staffID) {
  return SalaryStaffs ? dynamic_cast<TSalaryStaff*>(SalaryStaffs->FindByID(staffID)) : nullptr;
}

// Never returns nil, but the project must not be nil. A new score takes its items from
// SalaryScoreItems as they are at that moment; items added to that list later do not reach it.
TQaScore* SalaryScoreOf(TVesmarSalaryProject* project, int staffID) {
  const QString id = QString::number(staffID);
  if (TQaScore* score = project->Scores()->FindByID(id)) return score;
  auto* score = new TQaScore();
  if (SalaryScoreItems) score->Items()->CopyFrom(SalaryScoreItems);
  score->ID = id;
  project->Scores()->Add(score);
  return score;
}

TDModuleSalary::TDModuleSalary()
    : TableSalary_Project(AddComponent<TTable>(F("TableSalary_Project"))),
      QuerySalarySlip(AddComponent<TQuery>(F("QuerySalarySlip"))),
      TableSalary_Template(AddComponent<TTable>(F("TableSalary_Template"))),
      TableSalary_TemplateRow(AddComponent<TTable>(F("TableSalary_TemplateRow"))),
      TableSalary_StaffDef(AddComponent<TTable>(F("TableSalary_StaffDef"))),
      TableSalary_Slip(AddComponent<TTable>(F("TableSalary_Slip"))),
      QueryScore(AddComponent<TQuery>(F("QueryScore"))),
      TableSalary_Score(AddComponent<TTable>(F("TableSalary_Score"))),
      QuerySrc(AddComponent<TQuery>(F("QuerySrc"))),
      TableDest(AddComponent<TTable>(F("TableDest"))),
      QueryTool(AddComponent<TQuery>(F("QueryTool"))),
      QueryScore2(AddComponent<TQuery>(F("QueryScore2"))),
      TableStaff_Manager(AddComponent<TTable>(F("TableStaff_Manager"))) {
  TableSalary_Project.SetTableName(F("Salary_Project.db"));
  TableSalary_Template.SetTableName(F("Salary_Template.db"));
  TableSalary_TemplateRow.SetTableName(F("Salary_TemplateRow.db"));
  TableSalary_StaffDef.SetTableName(F("Salary_StaffDef.db"));
  TableSalary_Slip.SetTableName(F("Salary_Slip.db"));
  TableSalary_Score.SetTableName(F("Salary_Score.db"));
  TableStaff_Manager.SetTableName(F("Staff_Manager.db"));
  // One batch move serves the copying of any query result into a table: the SQL of QuerySrc and
  // the name of TableDest are left open here and must be set before it runs.
  BMPre.Mode = TBatchMode::batCopy;
  BMPre.Source = &QuerySrc;
  BMPre.Destination = &TableDest;
}

void TDModuleSalary::DataModuleCreate() {
  TDModuleCustom::DataModuleCreate();
  // The shared lists have to exist before anything below fills them; an already initialized set is
  // kept.
  if (!SalaryScoreItems) InitializeSalaryGlobals();
  BuildSalaryScoreItems();
  // One score item per staff daily value item, named by its caption.
  if (TVesmarValueItemList* items = DailyValueItems())
    for (TNumberedObject* item : *items)
      SalaryScoreItems->Add(TQaScoreItem::CreateValue(item->GetCaption(), 0).release());
  // Templates must be loaded before the staff definitions, because LoadStaffDefs looks up each
  // TemplateID in SalaryTemplates and leaves the member without a template when it finds none.
  LoadTemplates(SalaryTemplates);
  LoadTemplateRows(SalaryTemplateRows);
  LoadStaffDefs(SalaryStaffs);
  FillVariableNames();
}

// ---- loading ---------------------------------------------------------------------------

int TDModuleSalary::LoadProject(TVesmarSalaryProject* Project) {
  TSalaryBusyCursor cursor;
  // Emptied before the project row is looked up, so a result of 1 also leaves no slips, stamps or
  // scores of the month held before. The staff list is filled in either case, which gives a new
  // month its members.
  Project->Slips()->Clear();
  Project->SlipStamps.clear();
  Project->Scores()->Clear();
  Project->Staffs()->Clear();
  if (SalaryStaffs)
    for (TNumberedObject* m : *SalaryStaffs) Project->Staffs()->Add(TSalaryStaff::CreateFrom(static_cast<TStaff*>(m)));
  TTable& t = TableSalary_Project;
  TDataSetCloser closer(t);
  t.Close();
  t.Open();
  if (!t.Locate(F("ProjectID"), Project->GetProjectID())) return 1;
  LoadProjectSlips(Project);
  // A stored slip may belong to someone no longer in SalaryStaffs. Such a member is taken from
  // AllStaffList with salary enabled, no template and a base salary of zero, so that the slip
  // still has its staff entry. The FindByID test keeps members already listed from being added
  // twice.
  for (int i = 0; i < Project->Slips()->Count(); ++i) {
    const TQaSalarySlip* slip = Project->Slips()->GetItem(i);
    const int id = IntOr(slip->ID, -1);
    auto* member = AllStaffList ? static_cast<TStaff*>(AllStaffList->FindByID(id)) : nullptr;
    if (member && !Project->Staffs()->FindByID(member->ID())) {
      auto added = TSalaryStaff::New();
      static_cast<TStaff*>(added.get())->Assign(member);
      added->SalaryEnabled = true;
      added->Template = nullptr;
      added->BaseSalary = Currency();
      Project->Staffs()->Add(std::move(added));
    }
  }
  // The table still stands on the row located above, since LoadProjectSlips reads through
  // QuerySalarySlip and does not move it.
  Project->Memo = t.FieldByName(F("Memo")).AsString();
  // Sorted only now, because the loop above appends its members at the end.
  Project->Staffs()->SortByID();
  return 0;
}

// Replaces slips and stamps together. Slips read without their stamps would be refused by SaveSlip
// as rows made by another PC.
void TDModuleSalary::LoadProjectSlips(TVesmarSalaryProject* Project) {
  TSalaryBusyCursor cursor;
  Project->Slips()->Clear();
  Project->SlipStamps.clear();
  TQuery& q = QuerySalarySlip;
  TDataSetCloser closer(q);
  q.Close();
  q.SetSQLText(F("SELECT * FROM \"Salary_Slip.db\" WHERE ProjectID=:PROJECTID"));
  q.ParamByName(F("PROJECTID")).SetAsInteger(Project->GetProjectID());
  q.Open();
  for (; !q.Eof(); q.Next()) {
    const int staffID = q.FieldByName(F("StaffID")).AsInteger();
    // Stamped before the empty-Data test, so a row without a slip is known too and a later
    // SaveSlip may fill it. The hash covers the untrimmed text, just as SlipUnchangedSince
    // compares it.
    Project->SlipStamps.insert(staffID, SlipStamp(q.FieldByName(F("Data")).AsString()));
    auto slip = ReadSlip(q);
    if (!slip) continue;
    // Within a project a slip is keyed by its staff member, whatever ID the XML held; SaveSlip
    // turns this ID back into the StaffID.
    slip->ID = QString::number(staffID);
    Project->Slips()->Add(std::move(slip));
  }
}

namespace {

// Every row of a salary table whose XML in "Data" loads; empty and unreadable rows are left out.
template <class TObject, class TReader, class TList>
void LoadXmlRows(TTable& t, TList* List) {
  List->Clear();
  TDataSetCloser closer(t);
  t.Close();
  t.Open();
  for (t.First(); !t.Eof(); t.Next()) {
    const QString xml = t.FieldByName(QStringLiteral("Data")).AsString().trimmed();
    if (xml.isEmpty()) continue;
    auto object = std::make_unique<TObject>();
    TReader reader;
    reader.Target = object.get();
    // The list takes over the object only after a successful load; otherwise the unique_ptr frees
    // it at the end of the round. ReadSlip differs here and keeps a partly read slip. The key
    // column is not copied into the object.
    if (reader.LoadFromXMLText(xml)) List->Add(std::move(object));
  }
}

}  // namespace

void TDModuleSalary::LoadTemplates(TQaSalarySlipList* List) {
  TSalaryBusyCursor cursor;
  LoadXmlRows<TQaSalarySlip, TQaSalarySlipXML>(TableSalary_Template, List);
}

void TDModuleSalary::LoadTemplateRows(TQaSalaryRowList* List) {
  TSalaryBusyCursor cursor;
  LoadXmlRows<TQaSalaryRow, TQaSalaryRowXML>(TableSalary_TemplateRow, List);
}

// Works in two passes: each active member first gets default settings, then the stored rows
// overwrite them. A member without a row therefore stays enabled, with no template and a zero base
// salary.
void TDModuleSalary::LoadStaffDefs(TSalaryStaffList* List) {
  List->Clear();
  if (ActiveStaffList)
    for (TNumberedObject* m : *ActiveStaffList) {
      auto staff = TSalaryStaff::New();
      static_cast<TStaff*>(staff.get())->Assign(m);
      staff->SalaryEnabled = true;
      staff->Template = nullptr;
      staff->BaseSalary = Currency();
      List->Add(std::move(staff));
    }
  TTable& t = TableSalary_StaffDef;
  TDataSetCloser closer(t);
  t.Close();
  t.Open();
  for (t.First(); !t.Eof(); t.Next()) {
    auto* staff = dynamic_cast<TSalaryStaff*>(List->FindByID(t.FieldByName(F("StaffID")).AsInteger()));
    // Definitions of people who are not in the active list are passed over; their rows stay in the
    // table.
    if (!staff) continue;
    staff->SalaryEnabled = t.FieldByName(F("SalaryEnabled")).AsBoolean();
    staff->Template = nullptr;
    const TField& templ = t.FieldByName(F("TemplateID"));
    // The column holds a number but slips are keyed by text, so 7 is looked up as "7". The pointer
    // refers into SalaryTemplates and is not a copy.
    if (!templ.IsNull() && SalaryTemplates)
      staff->Template = SalaryTemplates->FindByID(QString::number(templ.AsInteger()));
    staff->BaseSalary = t.FieldByName(F("BaseSalary")).AsCurrency();
  }
  List->SortByID();
}

void TDModuleSalary::LoadStaffSlips(TStaff* Staff, TVesmarSalaryLedger* Ledger, TDateTime StartDate,
                                    TDateTime EndDate) {
  TSalaryBusyCursor cursor;
  Ledger->Slips()->Clear();
  TQuery& q = QuerySalarySlip;
  TDataSetCloser closer(q);
  q.Close();
  q.SetSQLText(F("SELECT * FROM \"Salary_Slip.db\" WHERE StaffID=:STAFFID AND ProjectID BETWEEN :STARTID AND :ENDID"));
  // Without a staff member the query asks for StaffID 0.
  q.ParamByName(F("STAFFID")).SetAsInteger(Staff ? Staff->ID() : 0);
  // ProjectID is compared as year and month: November 2013 to February 2014 becomes 201311 to
  // 201402, both ends included. The days of the two dates do not matter.
  q.ParamByName(F("STARTID")).SetAsInteger(YearMonthOf(StartDate));
  q.ParamByName(F("ENDID")).SetAsInteger(YearMonthOf(EndDate));
  q.Open();
  for (; !q.Eof(); q.Next()) {
    auto slip = ReadSlip(q);
    if (!slip) continue;
    // A ledger holds one person's slips over several months, so the month's ProjectID serves as
    // the key here instead of the StaffID.
    slip->ID = QString::number(q.FieldByName(F("ProjectID")).AsInteger());
    Ledger->Slips()->Add(std::move(slip));
  }
}

// ---- saving ----------------------------------------------------------------------------

bool TDModuleSalary::SlipXmlText(TQaSalarySlip* slip, QString& text) {
  TQaSalarySlipXML writer;
  writer.Target = slip;
  return writer.GetXMLText(text);
}

bool TDModuleSalary::ScoresXmlText(TQaScoreList* scores, QString& text) {
  TQaScoreListXML writer;
  writer.Target = scores;
  return writer.GetXMLText(text);
}

bool TDModuleSalary::SaveProject(TVesmarSalaryProject* Project) {
  // Declared before the closer and so destroyed after it: the table's closer runs while the
  // transaction object still exists.
  TDbTransaction transaction(*Session());
  TTable& t = TableSalary_Project;
  TDataSetCloser closer(t);
  t.Close();
  t.Open();
  try {
    // The key decides between changing and adding, so saving a month again updates its one row.
    // The key column is written only for a new row.
    if (t.Locate(F("ProjectID"), Project->GetProjectID())) {
      t.Edit();
    } else {
      t.Append();
      t.FieldByName(F("ProjectID")).SetAsInteger(Project->GetProjectID());
    }
    t.FieldByName(F("Year")).SetAsInteger(Project->Year);
    t.FieldByName(F("Month")).SetAsInteger(Project->Month);
    t.FieldByName(F("CompanyID")).SetAsInteger(Environment ? Environment->CompanyID : 0);
    t.FieldByName(F("Caption")).SetAsString(Project->GetCaption());
    t.FieldByName(F("Status")).SetAsInteger(0);
    t.FieldByName(F("Memo")).SetAsString(Project->Memo);
    t.Post();
    transaction.Commit();
    return true;
  } catch (const EDatabaseError& e) {
    LogSalaryDbError(e);
    // Drops the half-filled row, so the shared table is not left in edit or insert state for the
    // next caller.
    t.Cancel();
    return false;
  }
}

namespace {

// One numbered row of a salary table, saved inside the caller's transaction: the stored row of
// `id` is edited, otherwise a row numbered after the last stored one is appended and `setID`
// tells the object its number. `fill` writes the columns, `xml` gives the object's text. A
// writer or database failure cancels the row, calls `restoreID` and gives false.
bool SaveNumberedXmlRow(TDbTransaction& transaction, TTable& t, const QString& key, int id,
                        const std::function<void(int)>& setID, const std::function<void()>& restoreID,
                        const std::function<void()>& fill, const std::function<bool(QString&)>& xml) {
  TDataSetCloser closer(t);
  t.Close();
  t.Open();
  try {
    // An object never stored arrives with an id of 0 or less and skips the search. One whose row
    // has since gone is appended under a new number.
    if (id > 0 && t.Locate(key, id)) {
      t.Edit();
    } else {
      id = 1;
      if (!t.IsEmpty()) {
        t.Last();
        // Takes the last row in table order: stored numbers 1, 2 and 5 give 6, the gaps staying
        // unused, and an empty table gives 1.
        id = t.FieldByName(key).AsInteger() + 1;
      }
      // Must come before xml() so that the object already bears its new number when its text is
      // written.
      setID(id);
      t.Append();
    }
    t.FieldByName(key).SetAsInteger(id);
    fill();
    t.FieldByName(QStringLiteral("XMLVersion")).SetAsInteger(1);
    QString text;
    if (!xml(text)) {
      t.Cancel();
      restoreID();
      return false;
    }
    t.FieldByName(QStringLiteral("Data")).SetAsString(text);
    t.Post();
    transaction.Commit();
    return true;
  } catch (const EDatabaseError& e) {
    LogSalaryDbError(e);
    t.Cancel();
    // The object must not keep a number that was not stored: another row could receive it later,
    // and the next save of this object would then overwrite that row.
    restoreID();
    return false;
  }
}

}  // namespace

bool TDModuleSalary::SaveTemplate(TQaSalarySlip* Template) {
  TSalaryBusyCursor cursor;
  TDbTransaction transaction(*Session());
  TTable& t = TableSalary_Template;
  const QString oldID = Template->ID;
  // The lambdas capture locals by reference, which holds because SaveNumberedXmlRow calls them
  // before it returns. An empty or non-numeric ID becomes -1 and so leads to a new row.
  return SaveNumberedXmlRow(
      transaction, t, F("TemplateID"), IntOr(Template->ID, -1), [&](int id) { Template->ID = QString::number(id); },
      [&] { Template->ID = oldID; },
      [&] {
        t.FieldByName(F("Status")).SetAsInteger(Template->Status);
        t.FieldByName(F("Caption")).SetAsString(Template->Caption);
      },
      [&](QString& xml) { return SlipXmlText(Template, xml); });
}

bool TDModuleSalary::SaveTemplateRow(TQaSalaryRow* Row) {
  TSalaryBusyCursor cursor;
  TDbTransaction transaction(*Session());
  TTable& t = TableSalary_TemplateRow;
  const int oldID = Row->RowID;
  return SaveNumberedXmlRow(
      transaction, t, F("RowID"), Row->RowID, [&](int id) { Row->RowID = id; }, [&] { Row->RowID = oldID; },
      [&] {
        t.FieldByName(F("Status")).SetAsInteger(0);
        t.FieldByName(F("RowType")).SetAsInteger(Row->RowType);
        t.FieldByName(F("ValueType")).SetAsInteger(Row->ValueType);
        t.FieldByName(F("Caption")).SetAsString(Row->Caption);
        t.FieldByName(F("CalcType")).SetAsInteger(Row->CalcType);
      },
      [&](QString& xml) {
        TQaSalaryRowXML writer;
        writer.Target = Row;
        return writer.GetXMLText(xml);
      });
}

bool TDModuleSalary::DeleteTemplateRow(TQaSalaryRow* Row) {
  TDbTransaction transaction(*Session());
  TTable& t = TableSalary_TemplateRow;
  TDataSetCloser closer(t);
  t.Close();
  t.Open();
  try {
    // A row never saved or already gone counts as success, since the table does not hold it either
    // way. The object itself and the lists containing it are not touched.
    if (Row->RowID > 0 && t.Locate(F("RowID"), Row->RowID)) t.Delete();
    transaction.Commit();
    return true;
  } catch (const EDatabaseError&) {
    return false;
  }
}

bool TDModuleSalary::SaveStaffDef(TSalaryStaff* Staff) {
  TDbTransaction transaction(*Session());
  TTable& t = TableSalary_StaffDef;
  TDataSetCloser closer(t);
  t.Close();
  t.Open();
  try {
    if (t.Locate(F("StaffID"), Staff->ID())) {
      t.Edit();
    } else {
      t.Append();
      t.FieldByName(F("StaffID")).SetAsInteger(Staff->ID());
    }
    t.FieldByName(F("SalaryEnabled")).SetAsBoolean(Staff->SalaryEnabled);
    // A null TemplateID stands for no template, and LoadStaffDefs reads it back that way.
    if (Staff->Template)
      t.FieldByName(F("TemplateID")).SetAsInteger(IntOr(Staff->Template->ID, 0));
    else
      t.FieldByName(F("TemplateID")).Clear();
    t.FieldByName(F("BaseSalary")).SetAsCurrency(Staff->BaseSalary);
    t.Post();
    transaction.Commit();
    return true;
  } catch (const EDatabaseError& e) {
    LogSalaryDbError(e);
    t.Cancel();
    return false;
  }
}

namespace {

// Whether the located row (found or not) is the slip the project read or stored last.
bool SlipUnchangedSince(const TVesmarSalaryProject* Project, int staffID, bool found, const TTable& t) {
  // Four cases: no row and no stamp is a new slip and passes; a stamp without a row means it was
  // deleted, a row without a stamp that it was made elsewhere; with both, the hashes must agree.
  // When found is true, t must stand on that row.
  const auto seen = Project->SlipStamps.constFind(staffID);
  if (!found) return seen == Project->SlipStamps.constEnd();
  return seen != Project->SlipStamps.constEnd() && seen.value() == SlipStamp(t.FieldByName(F("Data")).AsString());
}

}  // namespace

bool TDModuleSalary::SaveSlip(TVesmarSalaryProject* Project, TQaSalarySlip* Slip) {
  // Reset first, so after a false result the flag tells a refusal from a database or writer
  // failure.
  SlipChangedElsewhere = false;
  TDbTransaction transaction(*Session());
  TTable& t = TableSalary_Slip;
  TDataSetCloser closer(t);
  t.Close();
  t.Open();
  const int staffID = IntOr(Slip->ID, 0);
  try {
    const bool found = t.Locate(F("ProjectID;StaffID"), {Project->GetProjectID(), staffID});
    // Compared before Edit or Append, so a refusal has no pending row to cancel.
    if (!SlipUnchangedSince(Project, staffID, found, t)) {
      SlipChangedElsewhere = true;
      AddErrorLogLine(QStringLiteral(" [Salary_Slip] %1-%2: changed by another PC since it was read; not saved")
                          .arg(Project->GetProjectID())
                          .arg(staffID));
      return false;
    }
    if (found) {
      t.Edit();
    } else {
      t.Append();
      t.FieldByName(F("ProjectID")).SetAsInteger(Project->GetProjectID());
      t.FieldByName(F("StaffID")).SetAsInteger(staffID);
    }
    t.FieldByName(F("Year")).SetAsInteger(Project->Year);
    t.FieldByName(F("Month")).SetAsInteger(Project->Month);
    // A member who is not in the project or has no shop leaves ShopID as the row had it, or unset
    // in a new row.
    if (auto* member = static_cast<TStaff*>(Project->Staffs()->FindByID(staffID)); member && member->Shop())
      t.FieldByName(F("ShopID")).SetAsInteger(member->Shop()->ID());
    t.FieldByName(F("Status")).SetAsInteger(0);
    t.FieldByName(F("XMLVersion")).SetAsInteger(1);
    const int templateID = IntOr(Slip->TemplateID, -1);
    if (templateID > 0)
      t.FieldByName(F("TemplateID")).SetAsInteger(templateID);
    else
      t.FieldByName(F("TemplateID")).Clear();
    QString xml;
    if (!SlipXmlText(Slip, xml)) {
      t.Cancel();
      return false;
    }
    t.FieldByName(F("Data")).SetAsString(xml);
    t.Post();
    transaction.Commit();
    // Only after the commit, so that a failed save keeps the stamp of what is still stored.
    // Without the new stamp, the next save of this slip would be refused as another PC's change.
    Project->SlipStamps.insert(staffID, SlipStamp(xml));
    return true;
  } catch (const EDatabaseError& e) {
    LogSalaryDbError(e);
    t.Cancel();
    return false;
  }
}

bool TDModuleSalary::DeleteSlip(TVesmarSalaryProject* Project, TQaSalarySlip* Slip) {
  SlipChangedElsewhere = false;
  TDbTransaction transaction(*Session());
  TTable& t = TableSalary_Slip;
  TDataSetCloser closer(t);
  t.Close();
  t.Open();
  const int staffID = IntOr(Slip->ID, 0);
  try {
    const bool found = t.Locate(F("ProjectID;StaffID"), {Project->GetProjectID(), staffID});
    if (!SlipUnchangedSince(Project, staffID, found, t)) {
      SlipChangedElsewhere = true;
      AddErrorLogLine(QStringLiteral(" [Salary_Slip] %1-%2: changed by another PC since it was read; not deleted")
                          .arg(Project->GetProjectID())
                          .arg(staffID));
      return false;
    }
    // Neither stored nor expected: nothing to delete. The result is false with
    // SlipChangedElsewhere also false.
    if (!found) return false;
    t.Delete();
    transaction.Commit();
    // With the stamp gone, a later SaveSlip for this member finds neither row nor stamp and stores
    // the slip as new.
    Project->SlipStamps.remove(staffID);
    return true;
  } catch (const EDatabaseError& e) {
    LogSalaryDbError(e);
    return false;
  }
}

bool TDModuleSalary::SaveScores(TVesmarSalaryProject* Project) {
  TSalaryBusyCursor cursor;
  TDbTransaction transaction(*Session());
  TTable& t = TableSalary_Score;
  TDataSetCloser closer(t);
  t.Close();
  t.Open();
  try {
    // One score row per project: a change of the closing day takes the row over.
    if (t.Locate(F("ProjectID"), Project->GetProjectID())) {
      t.Edit();
    } else {
      t.Append();
      t.FieldByName(F("ProjectID")).SetAsInteger(Project->GetProjectID());
    }
    // Overwrites the closing day the row had. If a set was stored under 20 and the setting is now
    // 0, LoadFixedScores no longer finds it under 20.
    t.FieldByName(F("EndOfTerm")).SetAsInteger(EndOfScoreTermSetting());
    t.FieldByName(F("Fixed")).SetAsBoolean(Project->ScoreFixed);
    t.FieldByName(F("Year")).SetAsInteger(Project->Year);
    t.FieldByName(F("Month")).SetAsInteger(Project->Month);
    t.FieldByName(F("StartDate")).SetAsDateTime(Project->ScoreStartDate);
    t.FieldByName(F("EndDate")).SetAsDateTime(Project->ScoreEndDate);
    t.FieldByName(F("LastUpdate")).SetAsDateTime(Project->LastUpdate);
    t.FieldByName(F("Status")).SetAsInteger(0);
    t.FieldByName(F("XMLVersion")).SetAsInteger(1);
    // Scores are stored only while fixed. Saving an unfixed project clears Data, and Fixed false
    // keeps the row out of both FixedScoreEntries and LoadFixedScores.
    if (Project->ScoreFixed) {
      QString xml;
      if (!ScoresXmlText(Project->Scores(), xml)) {
        t.Cancel();
        return false;
      }
      t.FieldByName(F("Data")).SetAsString(xml);
    } else {
      t.FieldByName(F("Data")).Clear();
    }
    t.Post();
    transaction.Commit();
    return true;
  } catch (const EDatabaseError& e) {
    LogSalaryDbError(e);
    t.Cancel();
    return false;
  }
}

// ---- fixed score sets --------------------------------------------------------------------

std::vector<TFixedScoreEntry> TDModuleSalary::FixedScoreEntries() {
  std::vector<TFixedScoreEntry> entries;
  TTable& t = TableSalary_Score;
  TDataSetCloser closer(t);
  t.Close();
  t.Open();
  for (t.First(); !t.Eof(); t.Next()) {
    if (!t.FieldByName(F("Fixed")).AsBoolean()) continue;
    TFixedScoreEntry e;
    e.ProjectID = t.FieldByName(F("ProjectID")).AsInteger();
    e.EndOfTerm = t.FieldByName(F("EndOfTerm")).AsInteger();
    e.Caption = QStringLiteral("%1年%2月度の成績")
                    .arg(t.FieldByName(F("Year")).AsInteger(), 4, 10, QLatin1Char('0'))
                    .arg(t.FieldByName(F("Month")).AsInteger(), 2, 10, QLatin1Char('0'));
    entries.push_back(e);
  }
  return entries;
}

bool TDModuleSalary::LoadFixedScores(TVesmarSalaryProject* Project, int projectID, int endOfTerm) {
  TTable& t = TableSalary_Score;
  TDataSetCloser closer(t);
  t.Close();
  t.Open();
  // Tested before anything is cleared, so without a matching set the project keeps the scores it
  // has.
  if (!t.Locate(F("ProjectID;EndOfTerm;Fixed"), {projectID, endOfTerm, true})) return false;
  Project->Scores()->Clear();
  TQaScoreListXML reader;
  reader.Target = Project->Scores();
  reader.LoadFromXMLText(t.FieldByName(F("Data")).AsString().trimmed());
  // Only the scores and this date are taken over; ScoreFixed and the score period of the project
  // stay as they were.
  Project->LastUpdate = t.FieldByName(F("LastUpdate")).AsDateTime();
  return true;
}

bool TDModuleSalary::SelectFixedScores(TVesmarSalaryProject* Project) {
  const std::vector<TFixedScoreEntry> entries = FixedScoreEntries();
  TNumberedList list;
  for (const TFixedScoreEntry& e : entries) {
    auto item = TNumberedObject::NewWithID(e.ProjectID, e.Caption);
    // The list entry has room for one ID, so the closing day travels in Tag; LoadFixedScores needs
    // both to find the row.
    item->Tag = e.EndOfTerm;
    list.AddItem(item.release(), false);
  }
  TListDialog* dialog = ListDialog();
  dialog->SetMultiSelect(false);
  dialog->SetEnabledOnly(false);
  // An empty list says where its entries come from.
  dialog->SetHeaderText(entries.empty()
                            ? QStringLiteral("保存された成績表はありません。給与計算の「成績表」で「成績を固定」にした月の"
                                             "成績がここに並びます。")
                            : QStringLiteral("読み込む成績表を選択してください"));
  dialog->SetList(&list);
  const bool chosenOK = dialog->Execute();
  const TNumberedObject* chosen = chosenOK ? dialog->GetSelectedItem() : nullptr;
  // ID and Tag are copied out while the list is still attached. The dialog outlives this call but
  // the list does not, so it is detached before returning, and the chosen item is not read after
  // that.
  const int chosenID = chosen ? chosen->ID() : 0;
  const int chosenTag = chosen ? chosen->Tag : 0;
  const bool picked = chosen != nullptr;
  dialog->SetList(nullptr);
  if (!picked) return false;
  return LoadFixedScores(Project, chosenID, chosenTag);
}

TDModuleSalary* GetDModuleSalary() { return GetDataModuleInstance<TDModuleSalary>(); }
