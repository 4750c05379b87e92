#pragma once
// The evaluation data module (TDModuleEstimate): the catalogue of categories ("Cate_Est.db")
// and items ("Est_Item.db"), the templates ("Est_Tmp.db", one row per item) and the filled-in
// sheets ("Est_Res.db", one row per item of a sheet keyed by month, writer, evaluated member
// and template), and the month's totals. The catalogue, templates and sheets belong to the
// data folder, not to a shop; the shop is stored on each sheet row.
//
// Writes run in one transaction each. A new category, item or template takes the highest
// stored number plus one inside that transaction and is inserted, so two PCs never write
// into each other's record. A template or a sheet is replaced as a whole (its rows deleted
// and written again); when any of it fails the stored template or sheet stays as it was and
// the caller is told. The module shows no messages; what went wrong goes to the error log.

#include "core/support/DModuleCustom.h"
#include "platform/db/DbQuery.h"

class TEstimation;
class TEstimationCategory;
class TEstimationCategoryList;
class TEstimateDocument;
class TEstimateDocumentList;
class TShop;
class TStaff;
class TValueLine;
class TValueTable;

class TDModuleEstimate : public TDModuleCustom {
 public:
  TDModuleEstimate();

  // The built-in "未分類" (ID 0) first, then every stored category in ID order; gives the
  // number of stored categories read.
  int LoadCategories(TEstimationCategoryList* list);
  // Every stored item into the category of its CategoryID (dropped when the list has none);
  // gives the number placed.
  int LoadEstimations(TEstimationCategoryList* categories);
  // Writes the category (a new one, ID 0 or less, is inserted under the next number); a
  // disabled category hands its items to category 0. Gives the ID, 0 when it failed.
  int SaveCategory(TEstimationCategory* category);
  // The same for an item (its category's ID, null without category).
  int SaveEstimation(TEstimation* item);
  bool DeleteTemplateRows(int templateID);
  // Replaces the stored template by the object (a new one gets the next number); categories
  // without items leave no row. Gives the number of rows written, -1 when it failed (the
  // template's stored rows and its ID as they were).
  int SaveTemplate(TEstimateDocument* templ);
  // Fills the template from its rows, its categories and items taken from the catalogue
  // (rows the catalogue lacks are skipped); gives the number of rows read.
  int LoadTemplate(TEstimateDocument* templ, int templateID, TEstimationCategoryList* categories);
  // Every stored template, deleted ones included (disabled), in ID order.
  void LoadTemplates(TEstimateDocumentList* list, TEstimationCategoryList* categories);
  // The sheets of a shop, a template and the month of month, one per (writer, evaluated
  // member); items without a row stay unanswered (0).
  void LoadResults(TShop* shop, TEstimateDocument* templ, TEstimateDocumentList* list, TDateTime month);
  // Deletes the stored sheet of (month, writer, evaluated member, template) of any shop.
  bool DeleteResult(TEstimateDocument* sheet);
  // Replaces the stored sheet by the object; false (the stored sheet as it was) when any row
  // cannot be written or an answer is beyond the 16-bit field.
  bool SaveResult(TEstimateDocument* sheet);
  // Per (template row, staff column) of the table: the month's total points (Value) and the
  // number of distinct writers (Value2), over all shops.
  void LoadTemplateTotals(TValueTable* table, TDateTime month);
  // Per item (lines keyed by the template's AllEstimations): in allLine the total and the
  // distinct writers of every sheet about the member; in selfLine the member's own total
  // (Value), the others' total (Value2) and the number of other writers (Tag).
  void LoadEstimationTotals(TStaff* staff, TEstimateDocument* templ, TValueLine* selfLine, TValueLine* allLine,
                            TDateTime month);

  TQuery& TableCate_Est;
  TQuery& TableEst_Item;
  TQuery& TableEst_Tmp;
  TQuery& TableEst_Res;
  TQuery& QueryTool;
  TQuery& QueryLoadList;
};

// The one evaluation module, made on first use.
TDModuleEstimate* GetDModuleEstimate();
