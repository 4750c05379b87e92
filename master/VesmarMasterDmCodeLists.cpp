// The simple code lists (customer types, areas, jobs, weather, reasons, styles, direct-mail
// types, cost kinds, customer ranks, analysis classifications, treatment-detail lists), the
// age bands (Generation.db), the visit cycles (Cycle.db) and the treatment-detail
// categories (TD_Cate.db); the generic simple-list saver and the lookup by list kind.
#include "core/model/CustomerMasters.h"
#include "platform/rtl/TextLiterals.h"
#include "core/model/WorkClasses.h"
#include "core/settings/VesmarEnvironments.h"
#include "master/MasterDmSupport.h"
#include "master/VesmarMasterDm.h"

using namespace vesmar::master;

// Indexed by simple-list kind; an empty name is a kind without a table.
const char* const TDModuleMaster::SimpleListTables[11] = {
    "Area.db",   "Job.db", "Reason.db", "Generation.db", "Cate_T.db", "Cate_I.db", "", "Weather.db",
    "Reason.db", "",       ""};
// Parallel to SimpleListTables: the same index gives the table and its key column, for example
// kind 7 gives Weather.db and WeatherID. Kinds 2 and 8 share Reason.db. Change both arrays
// together, along with the upper bound tested in GetSimpleListItem.
const char* const TDModuleMaster::SimpleListIDFields[11] = {
    "AreaID",   "JobID", "ReasonID", "GenerationID", "CategoryID", "CategoryID", "", "WeatherID",
    "ReasonID", "",      ""};

// Has its own loop instead of using LoadNumberedList because it makes TCustomerType records. The
// list keeps the table's order; no sort index is read.
int TDModuleMaster::LoadCustomerTypeList() {
  CustomerTypeList->Clear();
  OpenTable(TableC_Type, QStringLiteral("c_type.db"));
  TCloseGuard close(TableC_Type);
  TTable& t = TableC_Type;
  for (t.First(); !t.Eof(); t.Next()) {
    if (t.FieldByName(F("Status")).AsInteger() != 0) continue;
    auto type = TCustomerType::NewWithID(t.FieldByName(F("CustomerTypeID")).AsInteger(),
                                         t.FieldByName(F("Caption")).AsString());
    CustomerTypeList->AddItem(type.release(), false);
  }
  return CustomerTypeList->Count();
}

// The 0 switches off the shop filter and true leaves out disabled rows; the job, weather and
// reason loaders pass the same pair.
int TDModuleMaster::LoadAreaList() {
  return LoadNumberedList(AreaList, QStringLiteral("Area.db"), 0, true, QStringLiteral("AreaID"));
}

int TDModuleMaster::LoadJobList() {
  return LoadNumberedList(JobList, QStringLiteral("Job.db"), 0, true, QStringLiteral("JobID"));
}

int TDModuleMaster::LoadWeatherList() {
  return LoadNumberedList(WeatherList, QStringLiteral("Weather.db"), 0, true, QStringLiteral("WeatherID"));
}

int TDModuleMaster::LoadReasonList() {
  return LoadNumberedList(ReasonList, QStringLiteral("Reason.db"), 0, true, QStringLiteral("ReasonID"));
}

// Passes false for enabledOnly, so disabled ranks are in the list too and code that offers ranks
// for choice cannot take presence in the list as enabled.
int TDModuleMaster::LoadCustomerRankList() {
  return LoadNumberedList(CustomerRankList, QStringLiteral("Customer_Rank.db"), 0, false,
                          QStringLiteral("CustomerRankID"));
}

// All five lists include disabled rows, unlike the style and code lists loaded below.
void TDModuleMaster::LoadTechDetailLists() {
  LoadNumberedList(HeadPlaceList, QStringLiteral("HeadPlace.db"), 0, false, QStringLiteral("HeadPlaceID"));
  LoadNumberedList(StyleList, QStringLiteral("TD_Style.db"), 0, false, QStringLiteral("StyleID"));
  LoadNumberedList(RodList, QStringLiteral("TD_Rod.db"), 0, false, QStringLiteral("RodID"));
  LoadNumberedList(WaitList, QStringLiteral("TD_Wait.db"), 0, false, QStringLiteral("WaitID"));
  LoadNumberedList(TechMemoList, QStringLiteral("TD_Memo.db"), 0, false, QStringLiteral("MemoID"));
}

// Enabled rows only. The three style tables name their key column plainly ID, while the other two
// have a column name of their own.
void TDModuleMaster::LoadStyleAndCodeLists() {
  LoadNumberedList(HairStyleList, QStringLiteral("Style_H.db"), 0, true, QStringLiteral("ID"));
  LoadNumberedList(ColorStyleList, QStringLiteral("Style_C.db"), 0, true, QStringLiteral("ID"));
  LoadNumberedList(PermaStyleList, QStringLiteral("Style_P.db"), 0, true, QStringLiteral("ID"));
  LoadNumberedList(DMTypeList, QStringLiteral("DMType.db"), 0, true, QStringLiteral("DMActionTypeID"));
  LoadNumberedList(CostKindList, QStringLiteral("Costkind.db"), 0, true, QStringLiteral("CostKindID"));
}

void TDModuleMaster::LoadCustomerCategoryLists() {
  LoadNumberedList(ABCGenerationList, QStringLiteral("Generation_ABC.db"), 0, true,
                   QStringLiteral("GenerationID"));
  LoadNumberedList(RegularTechList, QStringLiteral("Regular_Tech.db"), 0, true, QStringLiteral("TechID"));
  LoadNumberedList(SalesRangeList, QStringLiteral("SalesRange.db"), 0, true, QStringLiteral("SalesRangeID"));
  // Only the two lists below are filtered by shop. Without an Environment the ID falls to 0, which
  // turns the filter off and loads the rows of every shop.
  const int shopID = Environment ? Environment->ShopID : 0;
  LoadNumberedList(CountCategoryList, QStringLiteral("Cate_Count.db"), shopID, true,
                   QStringLiteral("CategoryID"));
  LoadNumberedList(SalesCategoryList, QStringLiteral("Cate_Sales.db"), shopID, true,
                   QStringLiteral("CategoryID"));
}

// The built-in band counts in the result, so the count is at least 1: five enabled rows give 6.
int TDModuleMaster::LoadGenerationList() {
  GenerationList->Clear();
  // The list owns its records, so it holds its own copy of the built-in band.
  GenerationList->AddItem(UnknownGeneration, true);
  if (!TableGeneration.Session()->TableExists(QStringLiteral("Generation.db")))
    return GenerationList->Count();
  OpenTable(TableGeneration, QStringLiteral("Generation.db"));
  TCloseGuard close(TableGeneration);
  TTable& t = TableGeneration;
  for (t.First(); !t.Eof(); t.Next()) {
    if (t.FieldByName(F("Status")).AsInteger() != 0) continue;
    auto band = TGeneration::NewWithID(t.FieldByName(F("GenerationID")).AsInteger(),
                                       t.FieldByName(F("Caption")).AsString());
    // Both age bounds are taken as stored, with no check of their order or of overlap with other
    // bands.
    band->MinAge = t.FieldByName(F("StartAge")).AsInteger();
    band->MaxAge = t.FieldByName(F("EndAge")).AsInteger();
    GenerationList->AddItem(band.release(), false);
  }
  return GenerationList->Count();
}

// Fills a list of the caller's rather than a global one, handing over newly made TCycle records.
// It is emptied before the table is opened, so if Cycle.db cannot be opened the caller is left
// with an empty list and the error.
int TDModuleMaster::LoadCycleList(TNumberedList* list) {
  list->Clear();
  // This component is shared with SaveNumberedListItem, which opens it on another table, so
  // neither may run while the other is still reading or writing.
  OpenTable(TableNumberedList, QStringLiteral("Cycle.db"));
  TCloseGuard close(TableNumberedList);
  TTable& t = TableNumberedList;
  for (t.First(); !t.Eof(); t.Next()) {
    if (t.FieldByName(F("Status")).AsInteger() != 0) continue;
    auto cycle =
        TCycle::NewWithID(t.FieldByName(F("CycleID")).AsInteger(), t.FieldByName(F("Caption")).AsString());
    cycle->MinDays = t.FieldByName(F("MinDays")).AsInteger();
    cycle->MaxDays = t.FieldByName(F("MaxDays")).AsInteger();
    list->AddItem(cycle.release(), false);
  }
  return list->Count();
}

// ItemCategoryList must be loaded first for the default liquid category. Status is not read here,
// so every row becomes a category.
void TDModuleMaster::LoadTechDetailCategoryList() {
  TechDetailMaster->ClearCategories();
  OpenTable(TableTD_Cate, QStringLiteral("TD_Cate.db"));
  TCloseGuard close(TableTD_Cate);
  TTable& t = TableTD_Cate;
  struct Flag {
    const char* Field;
    uint8_t Bit;
  };
  // Pairs each yes/no column with its bit in UseFlags. A further flag needs an entry here and a
  // free bit, and the mask is 8 bits wide.
  static const Flag flags[] = {{"UseLiquid", TVesmarTechDetailCategory::ufLiquid},
                               {"UseWait", TVesmarTechDetailCategory::ufWait},
                               {"UseRod", TVesmarTechDetailCategory::ufRod},
                               {"UseMemo", TVesmarTechDetailCategory::ufMemo},
                               {"UseCutStyle", TVesmarTechDetailCategory::ufCutStyle}};
  for (t.First(); !t.Eof(); t.Next()) {
    auto category = TVesmarTechDetailCategory::NewWithID(t.FieldByName(F("CategoryID")).AsInteger(),
                                                         t.FieldByName(F("Caption")).AsString());
    uint8_t used = 0;
    // A row with only UseWait and UseMemo true ends as ufWait | ufMemo. The mask starts at 0 for
    // each row, so nothing carries over from the row before.
    for (const Flag& flag : flags)
      if (t.FieldByName(F(flag.Field)).AsBoolean()) used |= flag.Bit;
    category->UseFlags = used;
    category->SetSortIndex(SortIndexOrID(t.FieldByName(F("SortIndex")), category->ID()));
    TField& liquid = t.FieldByName(F("DefCategoryOfLiquid"));
    // Null stands for no default; an ID without a loaded retail category also gives a null
    // pointer.
    category->DefCategoryOfLiquid =
        liquid.IsNull() ? nullptr : ItemCategoryList->FindByID(liquid.AsInteger());
    // TechDetailMaster takes over the record here, so it must be complete before the call.
    TechDetailMaster->AddCategory(category.release());
  }
}

// Close to SaveNumberedRecord, but the table is chosen by name and Status may be missing from it
// as well as SortIndex.
int TDModuleMaster::SaveNumberedListItem(TNumberedObject* record, const QString& tableName,
                                         const QString& idFieldName) {
  const int oldID = record->ID();
  TDbTransaction transaction(TableNumberedList.Session());
  OpenTable(TableNumberedList, tableName);
  TCloseGuard close(TableNumberedList);
  TTable& t = TableNumberedList;
  // Taken inside the transaction, so no other PC can use the same number before the commit.
  // EditOrAppend then finds no row with the new ID and appends one.
  if (record->ID() < 0) record->SetID(NextIDAfterLast(t, idFieldName));
  EditOrAppend(t, {record->ID()});
  t.FieldByName(idFieldName).SetAsInteger(record->ID());
  t.FieldByName(F("Caption")).SetAsString(record->GetCaption());
  if (TField* status = OptionalField(t, "Status")) status->SetAsInteger(record->GetEnabled() ? 0 : 1);
  if (TField* sortIndex = OptionalField(t, "SortIndex")) sortIndex->SetAsInteger(record->SortIndex());
  if (!TryPost(t)) {
    // The row was not stored, so the record gets back its old ID and a new one stays recognisable
    // by its negative value.
    record->SetID(oldID);
    return -1;
  }
  transaction.Commit();
  return record->ID();
}

// Reads the row straight from the table, not from the loaded lists, so it also finds disabled
// entries and those the lists left out. The caller owns the result, and changing it does not touch
// the global lists.
std::unique_ptr<TNumberedObject> TDModuleMaster::GetSimpleListItem(int kind, int id) {
  // Keeps the index within the 11 entries of both arrays.
  if (kind < 0 || kind > 10) return nullptr;
  const QString tableName = F(SimpleListTables[kind]);
  const QString idFieldName = F(SimpleListIDFields[kind]);
  // Kinds 6, 9 and 10 end here, before the table component is touched.
  if (tableName.isEmpty() || idFieldName.isEmpty()) return nullptr;
  TableTool.Close();
  TableTool.SetTableName(tableName);
  // TableTool is shared, so an index name from an earlier use is cleared before the ID column is
  // made the key that FindKey searches.
  TableTool.SetIndexName(QString());
  TableTool.SetIndexFieldNames(idFieldName);
  TableTool.Open();
  TCloseGuard close(TableTool);
  if (!TableTool.FindKey({id})) return nullptr;
  auto record = TNumberedObject::NewWithID(id, TableTool.FieldByName(F("Caption")).AsString());
  record->SetEnabled(IsEnabledStatus(TableTool.FieldByName(F("Status"))));
  return record;
}
