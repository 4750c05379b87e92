// The large-category analysis items of "Ana_LC" (one row per item and target category) and
// the counts per staff member of the slips that match them.
#include "analyses/data/VesmarAnalyzeDm.h"
#include "analyses/data/VesmarTechAnalyzeDm.h"
#include "core/model/MenuClasses.h"
#include "core/settings/VesmarEnvironments.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/SysUtils.h"
#include "reports/VesmarAnalyzes.h"

#include <algorithm>

// Keeps the large-category analysis items in "Ana_LC" and counts, per staff member, the slips that
// match each of them. Loading folds the category rows of an item into one object, and saving
// spreads it out again after deleting its old rows. Counting takes two routes: items of a single
// category are copied from a category-by-staff table built from the slip lines, while the others
// are turned into an SQL condition. That condition runs either on a work table filled beforehand,
// one query per item, or inside one grouped query that gives the technique customers too. Both
// routes write into the caller's value table and leave cells without a match as they were.
void TDModuleAnalyze::LoadLargeCategoryAnalyzeItems() {
  LargeCategoryAnalyzeItemList->Clear();
  TDataSetCloser closer(QueryTool);
  QueryTool.Close();
  // The rows of one item share their SortNo; ID and category keep them together and in the
  // order they were written when several items have the same (or no) SortNo.
  QueryTool.SetSQLText(
      QStringLiteral("SELECT A.* FROM \"Ana_LC.db\" A ORDER BY A.SortNo, A.ID, A.LargeCategoryID"));
  QueryTool.Open();
  TLargeCategoryAnalyzeItem* item = nullptr;
  for (; !QueryTool.Eof(); QueryTool.Next()) {
    const int id = QueryTool.FieldByName(QStringLiteral("ID")).AsInteger();
    // A change of ID starts a new item, so this relies on the sort order: rows with IDs 4, 4, 7
    // give two items. Caption, flags and omitted categories are taken from the first row of each
    // item alone.
    if (!item || item->ID() != id) {
      auto made = TLargeCategoryAnalyzeItem::NewWithID(id, QueryTool.FieldByName(QStringLiteral("Caption")).AsString());
      made->IsDouble = QueryTool.FieldByName(QStringLiteral("IsDouble")).AsBoolean();
      made->IsOr = QueryTool.FieldByName(QStringLiteral("IsOr")).AsBoolean();
      made->AddTotal = QueryTool.FieldByName(QStringLiteral("AddTotal")).AsBoolean();
      TStringList omitted;
      omitted.SetCommaText(QueryTool.FieldByName(QStringLiteral("OmitCategories")).AsString());
      // An empty or non-numeric piece becomes -1 and is dropped like an ID the category list does
      // not know, unless a category really has the ID -1.
      for (int i = 0; i < omitted.Count(); ++i)
        if (TVesmarLargeCategory* c = TechLargeCategoryList->FindByID(StrToIntDef(omitted[i].trimmed(), -1)))
          made->OmitCategories()->Add(c);
      // The plain pointer is taken before the move, because the list owns the object afterwards
      // and "made" is empty; the following rows still add their categories through it.
      item = made.get();
      LargeCategoryAnalyzeItemList->Add(std::move(made));
    }
    // A row whose category is not in the list adds nothing, but its item is still loaded, possibly
    // with no categories at all.
    if (TVesmarLargeCategory* c =
            TechLargeCategoryList->FindByID(QueryTool.FieldByName(QStringLiteral("LargeCategoryID")).AsInteger()))
      item->Categories()->Add(c);
  }
}

// Removes the rows of all categories of the item. It opens no transaction of its own, so that
// within a save the delete is undone together with the rest; database errors go on to the caller.
void TDModuleAnalyze::DeleteItemRows(int itemID) {
  QueryDeleteLargeCategoryAnalyzeItem.Close();
  QueryDeleteLargeCategoryAnalyzeItem.SetSQLText(QStringLiteral("DELETE FROM \"Ana_LC.db\" WHERE ID=:ID"));
  QueryDeleteLargeCategoryAnalyzeItem.ParamByName(QStringLiteral("ID")).SetAsInteger(itemID);
  QueryDeleteLargeCategoryAnalyzeItem.ExecSQL();
}

// Only a database error turns into false, any other exception passes through. The item object and
// the loaded list are not touched.
bool TDModuleAnalyze::DeleteLargeCategoryAnalyzeItem(const TLargeCategoryAnalyzeItem* item) {
  try {
    DeleteItemRows(item->ID());
    return true;
  } catch (const EDatabaseError&) {
    return false;
  }
}

// Returns the number of category rows posted: 3 for an item of three categories, 1 when IsDouble
// is set. With no categories the old rows are still deleted and the result is 0. SortNo is not
// written here, so the place of a saved item has to be stored afterwards with
// SaveLargeCategoryAnalyzeItemOrder.
int TDModuleAnalyze::SaveLargeCategoryAnalyzeItem(TLargeCategoryAnalyzeItem* item) {
  const int oldID = item->ID();
  int written = 0;
  try {
    // Declared inside the try block, so leaving it by an exception ends the uncommitted
    // transaction before the handler below puts the ID back.
    TDbTransaction transaction(Session());
    // The delete comes first: it takes the write lock, so the highest ID read next cannot be
    // handed out to another PC at the same time.
    DeleteItemRows(item->ID());
    // A negative ID marks an item that was never stored.
    if (item->ID() < 0) {
      TDataSetCloser closeQuery(QueryTool);
      QueryTool.Close();
      QueryTool.SetSQLText(QStringLiteral("SELECT MAX(A.ID) AS LastID FROM \"Ana_LC.db\" A"));
      QueryTool.Open();
      const TField& last = QueryTool.FieldByName(QStringLiteral("LastID"));
      // The highest ID of an empty table is null, which gives 1; with a highest ID of 12 the new
      // item gets 13.
      item->SetID(last.IsNull() ? 1 : last.AsInteger() + 1);
    }
    TDataSetCloser closeTable(TableAna_LC);
    TableAna_LC.Open();
    const QString omitted = item->OmitCategories()->GetIDCommaText();
    for (const TVesmarLargeCategory* c : *item->Categories()) {
      // The item's old rows are gone by now, so a row is found only when the same category stands
      // twice in the item. It is then overwritten instead of doubled, though it counts again in
      // the result.
      if (TableAna_LC.Locate(QStringLiteral("ID;LargeCategoryID"), QVariantList{item->ID(), c->ID()}))
        TableAna_LC.Edit();
      else
        TableAna_LC.Append();
      TableAna_LC.FieldByName(QStringLiteral("ID")).SetAsInteger(item->ID());
      TableAna_LC.FieldByName(QStringLiteral("LargeCategoryID")).SetAsInteger(c->ID());
      TableAna_LC.FieldByName(QStringLiteral("Caption")).SetAsString(item->GetCaption());
      TableAna_LC.FieldByName(QStringLiteral("IsDouble")).SetAsBoolean(item->IsDouble);
      TableAna_LC.FieldByName(QStringLiteral("IsOr")).SetAsBoolean(item->IsOr);
      TableAna_LC.FieldByName(QStringLiteral("AddTotal")).SetAsBoolean(item->AddTotal);
      TableAna_LC.FieldByName(QStringLiteral("OmitCategories")).SetAsString(omitted);
      TableAna_LC.Post();
      ++written;
      if (item->IsDouble) break;  // two lines of the first category: the others are not stored
    }
    TableAna_LC.Close();
    transaction.Commit();
  } catch (...) {
    // Nothing was stored: the old rows are back and a new item is still new.
    item->SetID(oldID);
    throw;
  }
  return written;
}

// Stores each item's position in the list, from 0, on all its category rows. An item without
// stored rows changes nothing, and a failure on the way leaves the whole former order, as the
// commit comes last.
void TDModuleAnalyze::SaveLargeCategoryAnalyzeItemOrder(const TLargeCategoryAnalyzeItemList* list) {
  TDbTransaction transaction(Session());
  TDataSetCloser closer(QueryTool);
  for (int i = 0; i < list->Count(); ++i) {
    QueryTool.Close();
    QueryTool.SetSQLText(QStringLiteral("UPDATE \"Ana_LC.db\" SET SortNo=:SORTNO WHERE ID=:ID"));
    QueryTool.ParamByName(QStringLiteral("SORTNO")).SetAsInteger(i);
    QueryTool.ParamByName(QStringLiteral("ID")).SetAsInteger(list->GetItem(i)->ID());
    QueryTool.ExecSQL();
  }
  transaction.Commit();
}

QString TDModuleAnalyze::BuildLargeCategoryCountSQL(const TLargeCategoryAnalyzeItem* item, int namedMode,
                                                    int sex) const {
  // The same condition text is also used by CountStaffTechCustomers on a source named W, so it
  // must not prefix its columns with S. An empty condition gives an empty statement, which the
  // caller takes as nothing to count.
  const QString condition = BuildLargeCategoryCondition(item);
  if (condition.isEmpty()) return {};
  // CNT1 counts rows and CNT2 different slips: a slip with two matching rows of one staff member
  // adds 2 to the first and 1 to the second. CountStaffByLargeCategory reads CNT1.
  QString sql = QStringLiteral(
                    "SELECT S.StaffID,COUNT(S.SlipID) AS CNT1,COUNT(DISTINCT S.SlipID) AS CNT2,SUM(S.Sales) AS Sales\r\n"
                    "FROM \"~Slip_TechLargeCategory.db\" S\r\n"
                    "WHERE %1\r\n")
                    .arg(condition);
  if (namedMode == 1) sql += QStringLiteral(" AND (S.NamedStaffID IS NOT NULL )\r\n");
  if (namedMode == 2) sql += QStringLiteral(" AND (S.NamedStaffID IS NULL )\r\n");
  // The argument is one above the stored code: 1 selects code 0, 2 selects code 1, and 0 or less
  // sets no filter.
  if (sex > 0) sql += QStringLiteral(" AND (S.Sexuality=%1)\r\n").arg(sex - 1);
  sql += QStringLiteral("GROUP BY S.StaffID\r\n");
  return sql;
}

QString TDModuleAnalyze::BuildStaffLargeCategorySQL(int namedMode, int sex) {
  const QString select = QStringLiteral(
      "SELECT T.StaffID,T.LargeCategoryID,COUNT(T.SlipID) AS CNT1,COUNT(DISTINCT T.SlipID) AS CNT2\r\n");
  const QString where = QStringLiteral(
      "WHERE T.\"Date\" BETWEEN :START AND :END AND +T.ShopID BETWEEN :STARTSHOPID AND :ENDSHOPID\r\n");
  // Grouped on the lines' date index: the staff index would walk each staff member's lines
  // apart, all over the table, and a shop range as a key every line of the shops, of every
  // date (the shop bound stays a filter).
  const QString group = QStringLiteral("GROUP BY +T.StaffID, T.LargeCategoryID\r\n");
  // Named staff and sex are read from the slip header, so without either filter the join is left
  // out and the lines are read alone.
  if (namedMode == 0 && sex <= 0) return select + QStringLiteral("FROM \"Slip_T.db\" T\r\n") + where + group;
  QString c;
  if (namedMode == 1) c = QStringLiteral("R.NamedStaffID IS NOT NULL");
  if (namedMode == 2) c = QStringLiteral("R.NamedStaffID IS NULL");
  if (sex > 0) c += (c.isEmpty() ? QString() : QStringLiteral(" AND ")) + QStringLiteral("R.Sexuality=%1").arg(sex - 1);
  // The outer join keeps lines that have no header row, with null header columns. The filters then
  // decide: named mode 2 alone counts such a line as not named, while mode 1 or any sex filter
  // drops it. Mode 1 with sex 2 gives "R.NamedStaffID IS NOT NULL AND R.Sexuality=1".
  QString sql = select +
                QStringLiteral("FROM \"Slip_T.db\" T LEFT OUTER JOIN \"Slip_R.db\" R ON (T.ShopID=R.ShopID AND "
                               "T.SlipID=R.SlipID)\r\n") +
                where;
  if (!c.isEmpty()) sql += QStringLiteral("AND ") + c + QStringLiteral("\r\n");
  return sql + group;
}

void TDModuleAnalyze::LoadStaffLargeCategoryTable(int namedMode, int sex, TDateTime start, TDateTime end) {
  // The value table built on this list is a field and outlives the call, so the list is kept in
  // FOwnedLists rather than in a local variable.
  FOwnedLists.push_back(std::make_unique<TStaffList>(false));
  TStaffList* staff = FOwnedLists.back().get();
  const TStaffList* active = FShop ? FShop->ActiveStaffList() : ActiveStaffList;
  if (active) staff->AddRefsFrom(active);
  // Staff members with lines in the period are added to the active ones, so that somebody no
  // longer active still gets a column.
  AddStaffFromQuery(staff,
                    QStringLiteral("SELECT DISTINCT T.StaffID FROM \"Slip_T.db\" T WHERE T.\"Date\" BETWEEN :START AND "
                                   ":END AND +T.ShopID BETWEEN :STARTSHOPID AND :ENDSHOPID"),
                    start, end);
  FStaffLargeCategoryTable = std::make_unique<TValueTable>(TechLargeCategoryList, staff);

  TDataSetCloser closer(QueryStaffLargeCategory);
  QueryStaffLargeCategory.Close();
  QueryStaffLargeCategory.SetSQLText(BuildStaffLargeCategorySQL(namedMode, sex));
  SetPeriodParams(QueryStaffLargeCategory, start, end);
  QueryStaffLargeCategory.Open();
  for (; !QueryStaffLargeCategory.Eof(); QueryStaffLargeCategory.Next()) {
    TQuery& q = QueryStaffLargeCategory;
    const TStaff* column = staff->FindByID(q.FieldByName(QStringLiteral("StaffID")).AsInteger());
    const TVesmarLargeCategory* row =
        TechLargeCategoryList->FindByID(q.FieldByName(QStringLiteral("LargeCategoryID")).AsInteger());
    if (!column || !row) continue;
    // Different slips are counted here, so three lines of one category on the same slip give 1.
    if (TValueTableElement* cell = FStaffLargeCategoryTable->GetCell(row, column))
      cell->Value = q.FieldByName(QStringLiteral("CNT2")).AsInteger();
  }
}

// Fills only the rows whose item has a single category. Rows and Columns must not be null; both
// callers test this first.
void TDModuleAnalyze::CopySimpleItemCounts(TValueTable* table, int namedMode, TDateTime start, TDateTime end,
                                           int sex) {
  // The large category x staff table serves the simple items alone: without one it is not
  // built (a year of lines grouped by staff and category is a good part of the wait).
  const bool anySimple = std::any_of(table->Rows->begin(), table->Rows->end(), [](const TNumberedObject* row) {
    const auto* item = dynamic_cast<const TLargeCategoryAnalyzeItem*>(row);
    return item && item->IsSingleCategory();
  });
  if (!anySimple) return;
  // Loaded anew on every call, since the named mode, sex and period are already applied in its
  // counts. It has to come before the copying loop, which reads the table.
  LoadStaffLargeCategoryTable(namedMode, sex, start, end);
  for (const TNumberedObject* row : *table->Rows) {
    const auto* item = dynamic_cast<const TLargeCategoryAnalyzeItem*>(row);
    if (!item || !item->IsSingleCategory()) continue;
    const TVesmarLargeCategory* category = item->Categories()->GetItem(0);
    for (const TNumberedObject* column : *table->Columns) {
      const TValueTableElement* from = FStaffLargeCategoryTable->GetCell(category, column);
      TValueTableElement* to = table->GetCell(item, column);
      // A column without a cell in the source table keeps its former value; it is not set to zero.
      if (from && to) to->Value = from->Value;
    }
  }
}

// The period reaches only the single-category items. The other items count whatever
// "~Slip_TechLargeCategory.db" holds, so that work table has to be filled for the same period
// beforehand.
void TDModuleAnalyze::CountStaffByLargeCategory(TValueTable* table, int namedMode, TDateTime start,
                                                TDateTime end, int sex) {
  if (!table->Rows || !table->Columns) return;
  CopySimpleItemCounts(table, namedMode, start, end, sex);
  for (const TNumberedObject* row : *table->Rows) {
    const auto* item = dynamic_cast<const TLargeCategoryAnalyzeItem*>(row);
    if (!item || item->IsSingleCategory()) continue;
    const QString sql = BuildLargeCategoryCountSQL(item, namedMode, sex);
    if (sql.isEmpty()) continue;
    TDataSetCloser closer(QueryLargeCategory);
    QueryLargeCategory.Close();
    QueryLargeCategory.SetSQLText(sql);
    QueryLargeCategory.Open();
    for (; !QueryLargeCategory.Eof(); QueryLargeCategory.Next()) {
      const TField& id = QueryLargeCategory.FieldByName(QStringLiteral("StaffID"));
      const TStaff* staff = id.IsNull() ? nullptr : FindStaff(id.AsInteger());
      if (!staff) continue;
      if (TValueTableElement* cell = table->GetCell(item, staff))
        cell->Value = QueryLargeCategory.FieldByName(QStringLiteral("CNT1")).AsInteger();
    }
  }
}

// Does the work of CountStaffByLargeCategory without one query per item: every remaining item
// becomes a column of a single grouped query, beside the customer figures. The table may be null,
// in which case only the customers are filled; whatever the map held before is discarded.
void TDModuleAnalyze::CountStaffTechCustomers(TValueTable* table, int namedMode, int startShopID,
                                              int endShopID, TDateTime start, TDateTime end, int sex,
                                              std::map<int, TStaffTechCustomers>& customers) {
  customers.clear();
  const TNumberedList* rows = table ? table->Rows : nullptr;
  if (table && rows && table->Columns) CopySimpleItemCounts(table, namedMode, start, end, sex);
  // Each other item a sum of its visit types, in the named mode; the technique customers
  // take every named mode.
  std::vector<const TLargeCategoryAnalyzeItem*> counted;
  // Both figures need sales above zero, and the named one also that the visit is named to its own
  // staff member. For staff member 5, visits with sales of 4000, 0 and 6000 named to 5, 5 and 8
  // give Count_Tech 2 and Count_Named 1.
  QStringList figures{
      QStringLiteral("SUM(CASE WHEN W.Sales>0 THEN 1 ELSE 0 END) AS Count_Tech"),
      QStringLiteral(
          "SUM(CASE WHEN W.Sales>0 AND W.NamedStaffID=W.StaffID THEN 1 ELSE 0 END) AS Count_Named")};
  // This goes into the item columns and not into the WHERE clause, where it would narrow the
  // customer figures as well. The sex filter does stand in the WHERE clause and applies to both.
  const QString named = namedMode == 1   ? QStringLiteral(" AND W.NamedStaffID IS NOT NULL")
                        : namedMode == 2 ? QStringLiteral(" AND W.NamedStaffID IS NULL")
                                         : QString();
  if (rows && table->Columns)
    for (const TNumberedObject* row : *rows) {
      const auto* item = dynamic_cast<const TLargeCategoryAnalyzeItem*>(row);
      if (!item || item->IsSingleCategory()) continue;
      const QString condition = BuildLargeCategoryCondition(item);
      if (condition.isEmpty()) continue;
      // The column number is the item's index in "counted", so it must be taken before the item is
      // added: the third item counted is Item_2. Skipped rows use up no number, and the reading
      // loop depends on this match.
      figures << QStringLiteral("SUM(CASE WHEN (%1)%2 THEN 1 ELSE 0 END) AS Item_%3")
                     .arg(condition, named)
                     .arg(counted.size());
      counted.push_back(item);
    }
  TDataSetCloser closer(QueryLargeCategory);
  QueryLargeCategory.Close();
  // The inner statement is made from the items in "counted", so the list and the figures must be
  // complete at this point.
  QueryLargeCategory.SetSQLText(
      QStringLiteral("SELECT W.StaffID, %1 FROM (%2) W")
          .arg(figures.join(u','), TechVisitTypesSQL(TestedLargeCategories(counted))) +
      (sex > 0 ? QStringLiteral(" WHERE W.Sexuality=%1").arg(sex - 1) : QString()) +
      QStringLiteral(" GROUP BY W.StaffID"));
  QueryLargeCategory.ParamByName(QStringLiteral("STARTSHOPID")).SetAsInteger(startShopID);
  QueryLargeCategory.ParamByName(QStringLiteral("ENDSHOPID")).SetAsInteger(endShopID);
  QueryLargeCategory.ParamByName(QStringLiteral("START")).SetAsDateTime(start);
  QueryLargeCategory.ParamByName(QStringLiteral("END")).SetAsDateTime(end);
  QueryLargeCategory.Open();
  for (; !QueryLargeCategory.Eof(); QueryLargeCategory.Next()) {
    const TField& id = QueryLargeCategory.FieldByName(QStringLiteral("StaffID"));
    if (id.IsNull()) continue;
    // The entry is made before the staff lookup, so an ID that FindStaff does not know still has
    // its customer figures and only its item cells are left out.
    TStaffTechCustomers& c = customers[id.AsInteger()];
    c.Tech = QueryLargeCategory.FieldByName(QStringLiteral("Count_Tech")).AsInteger();
    c.Named = QueryLargeCategory.FieldByName(QStringLiteral("Count_Named")).AsInteger();
    // A staff member's item cell is written where a visit type meets the item, as a count of
    // the rows that meet it would give.
    const TStaff* staff = FindStaff(id.AsInteger());
    if (!staff) continue;
    // Without a table nothing was added to "counted", so the loop does not run and the null table
    // is never used.
    for (size_t i = 0; i < counted.size(); ++i) {
      const int count = QueryLargeCategory.FieldByName(QStringLiteral("Item_%1").arg(i)).AsInteger();
      if (count <= 0) continue;
      if (TValueTableElement* cell = table->GetCell(counted[i], staff)) cell->Value = count;
    }
  }
}
