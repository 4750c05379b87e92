#include "scores/evaluation/VesmarEstimateDm.h"

#include "core/model/ShopClasses.h"
#include "core/model/ValueTables.h"
#include "core/settings/VesmarEnvironments.h"
#include "core/support/StoreChanges.h"
#include "platform/db/DbSession.h"
#include "scores/evaluation/VesmarEstimations.h"

#include <cmath>
#include <functional>

namespace {

QString EstF(const char* name) { return QString::fromLatin1(name); }

int EstInt(const TDataSet& d, const char* name) {
  const TField& f = d.FieldByName(EstF(name));
  return f.IsNull() ? 0 : f.AsInteger();
}

void EstLogFailure(const QString& operation, const std::exception& error) {
  AddErrorLogLine(QStringLiteral(" [TDModuleEstimate.") + operation + QStringLiteral("] ") +
                  QString::fromUtf8(error.what()));
}

// Runs a statement with its parameters bound by name.
void EstExec(TQuery& q, const QString& sql, const std::function<void(TQuery&)>& bind) {
  TDataSetCloser closer(q);
  q.Close();
  q.SetSQLText(sql);
  bind(q);
  q.ExecSQL();
}

// Opens a select and hands each row to apply.
void EstRead(TQuery& q, const QString& sql, const std::function<void(TQuery&)>& bind,
             const std::function<void(TQuery&)>& apply) {
  TDataSetCloser closer(q);
  q.Close();
  q.SetSQLText(sql);
  bind(q);
  q.Open();
  for (; !q.Eof(); q.Next()) apply(q);
}

// The highest stored number of a key column plus one (1 for an empty table).
int EstNextID(TQuery& q, const QString& table, const QString& field) {
  int next = 1;
  EstRead(
      q, QStringLiteral("SELECT MAX(%1) AS LASTID FROM \"%2\"").arg(field, table), [](TQuery&) {},
      [&](TQuery& row) { next = EstInt(row, "LASTID") + 1; });
  return next;
}

int EstStaffID(const TStaff* staff) { return staff ? staff->ID() : 0; }

}  // namespace

TDModuleEstimate::TDModuleEstimate()
    : TableCate_Est(AddComponent<TQuery>(QStringLiteral("TableCate_Est"))),
      TableEst_Item(AddComponent<TQuery>(QStringLiteral("TableEst_Item"))),
      TableEst_Tmp(AddComponent<TQuery>(QStringLiteral("TableEst_Tmp"))),
      TableEst_Res(AddComponent<TQuery>(QStringLiteral("TableEst_Res"))),
      QueryTool(AddComponent<TQuery>(QStringLiteral("QueryTool"))),
      QueryLoadList(AddComponent<TQuery>(QStringLiteral("QueryLoadList"))) {}

TDModuleEstimate* GetDModuleEstimate() { return GetDataModuleInstance<TDModuleEstimate>(); }

// ---- catalogue ----------------------------------------------------------------------------

int TDModuleEstimate::LoadCategories(TEstimationCategoryList* list) {
  if (!list) return 0;
  list->Clear();
  list->Add(TEstimationCategory::NewWithID(0, QStringLiteral("未分類")));
  int n = 0;
  EstRead(
      TableCate_Est, QStringLiteral("SELECT CategoryID, Caption, Status FROM \"Cate_Est.db\" ORDER BY CategoryID"),
      [](TQuery&) {},
      [&](TQuery& q) {
        auto category = TEstimationCategory::NewWithID(EstInt(q, "CategoryID"), q.FieldByName(EstF("Caption")).AsString());
        category->SetEnabled(EstInt(q, "Status") == 0);
        // A stored row numbered 0 cannot stand beside the built-in category.
        if (list->Add(std::move(category)) >= 0) ++n;
      });
  return n;
}

int TDModuleEstimate::LoadEstimations(TEstimationCategoryList* categories) {
  if (!categories) return 0;
  for (TEstimationCategory* c : *categories) c->Items()->Clear();
  int n = 0;
  EstRead(
      TableEst_Item,
      QStringLiteral("SELECT EstimationID, CategoryID, Caption, Status FROM \"Est_Item.db\" ORDER BY EstimationID"),
      [](TQuery&) {},
      [&](TQuery& q) {
        if (q.FieldByName(EstF("CategoryID")).IsNull()) return;
        TEstimationCategory* category = categories->FindByID(EstInt(q, "CategoryID"));
        if (!category) return;
        auto item = TEstimation::NewWithID(EstInt(q, "EstimationID"), q.FieldByName(EstF("Caption")).AsString());
        item->SetEnabled(EstInt(q, "Status") == 0);
        if (category->Items()->Add(std::move(item)) >= 0) ++n;
      });
  return n;
}

int TDModuleEstimate::SaveCategory(TEstimationCategory* category) {
  if (!category) return 0;
  const std::shared_ptr<TDbSession> session = Session();
  try {
    TDbTransaction transaction(*session);
    int id = category->ID();
    const QVariant caption = session->FitTextToColumn(QStringLiteral("Cate_Est"), EstF("Caption"), category->GetCaption());
    const int status = category->GetEnabled() ? 0 : 1;
    bool stored = false;
    if (id > 0) {
      EstExec(TableCate_Est,
              QStringLiteral("UPDATE \"Cate_Est.db\" SET Caption = :CAPTION, Status = :STATUS WHERE CategoryID = :ID"),
              [&](TQuery& q) {
                q.ParamByName(EstF("CAPTION")).SetValue(caption);
                q.ParamByName(EstF("STATUS")).SetAsInteger(status);
                q.ParamByName(EstF("ID")).SetAsInteger(id);
              });
      stored = TableCate_Est.RowsAffected() > 0;
    } else {
      id = EstNextID(QueryTool, QStringLiteral("Cate_Est.db"), EstF("CategoryID"));
    }
    if (!stored)
      EstExec(TableCate_Est,
              QStringLiteral("INSERT INTO \"Cate_Est.db\" (CategoryID, Caption, Status) VALUES (:ID, :CAPTION, :STATUS)"),
              [&](TQuery& q) {
                q.ParamByName(EstF("ID")).SetAsInteger(id);
                q.ParamByName(EstF("CAPTION")).SetValue(caption);
                q.ParamByName(EstF("STATUS")).SetAsInteger(status);
              });
    // A deleted category hands its items to "未分類".
    if (status != 0)
      EstExec(TableEst_Item, QStringLiteral("UPDATE \"Est_Item.db\" SET CategoryID = 0 WHERE CategoryID = :ID"),
              [&](TQuery& q) { q.ParamByName(EstF("ID")).SetAsInteger(id); });
    transaction.Commit();
    MarkStoreChanged(kStoreEvaluationTemplates);
    category->SetID(id);
    return id;
  } catch (const std::exception& e) {
    EstLogFailure(QStringLiteral("SaveCategory"), e);
    return 0;
  }
}

int TDModuleEstimate::SaveEstimation(TEstimation* item) {
  if (!item) return 0;
  const std::shared_ptr<TDbSession> session = Session();
  try {
    TDbTransaction transaction(*session);
    int id = item->ID();
    const QVariant caption = session->FitTextToColumn(QStringLiteral("Est_Item"), EstF("Caption"), item->GetCaption());
    const int status = item->GetEnabled() ? 0 : 1;
    const QVariant categoryID = item->Category ? QVariant(item->Category->ID()) : QVariant();
    const auto bind = [&](TQuery& q) {
      q.ParamByName(EstF("ID")).SetAsInteger(id);
      q.ParamByName(EstF("CATEGORYID")).SetValue(categoryID);
      q.ParamByName(EstF("CAPTION")).SetValue(caption);
      q.ParamByName(EstF("STATUS")).SetAsInteger(status);
    };
    bool stored = false;
    if (id > 0) {
      EstExec(TableEst_Item,
              QStringLiteral("UPDATE \"Est_Item.db\" SET CategoryID = :CATEGORYID, Caption = :CAPTION, "
                             "Status = :STATUS WHERE EstimationID = :ID"),
              bind);
      stored = TableEst_Item.RowsAffected() > 0;
    } else {
      id = EstNextID(QueryTool, QStringLiteral("Est_Item.db"), EstF("EstimationID"));
    }
    if (!stored)
      EstExec(TableEst_Item,
              QStringLiteral("INSERT INTO \"Est_Item.db\" (EstimationID, CategoryID, Caption, Status) "
                             "VALUES (:ID, :CATEGORYID, :CAPTION, :STATUS)"),
              bind);
    transaction.Commit();
    MarkStoreChanged(kStoreEvaluationTemplates);
    item->SetID(id);
    return id;
  } catch (const std::exception& e) {
    EstLogFailure(QStringLiteral("SaveEstimation"), e);
    return 0;
  }
}

// ---- templates ----------------------------------------------------------------------------

bool TDModuleEstimate::DeleteTemplateRows(int templateID) {
  try {
    EstExec(TableEst_Tmp, QStringLiteral("DELETE FROM \"Est_Tmp.db\" WHERE TemplateID = :ID"),
            [&](TQuery& q) { q.ParamByName(EstF("ID")).SetAsInteger(templateID); });
    MarkStoreChanged(kStoreEvaluationTemplates);
    return true;
  } catch (const std::exception& e) {
    EstLogFailure(QStringLiteral("DeleteTemplateRows"), e);
    return false;
  }
}

int TDModuleEstimate::SaveTemplate(TEstimateDocument* templ) {
  if (!templ) return -1;
  const std::shared_ptr<TDbSession> session = Session();
  try {
    TDbTransaction transaction(*session);
    int id = templ->ID();
    if (id >= 1) {
      if (!DeleteTemplateRows(id)) return -1;
    } else {
      id = EstNextID(QueryTool, QStringLiteral("Est_Tmp.db"), EstF("TemplateID"));
    }
    const QString table = QStringLiteral("Est_Tmp");
    const QVariant caption = session->FitTextToColumn(table, EstF("Caption"), templ->GetCaption());
    const QVariant memo = session->FitTextToColumn(table, EstF("Memo"), templ->Memo);
    const QVariant values = session->FitTextToColumn(table, EstF("ValueList"), templ->ValueList.join(QStringLiteral("\r\n")));
    int no = 0;
    for (TEstimationCategory* category : *templ->Categories())
      for (TEstimation* item : *category->Items()) {
        EstExec(TableEst_Tmp,
                QStringLiteral("INSERT INTO \"Est_Tmp.db\" (TemplateID, \"No\", Caption, CategoryID, EstimationID, "
                               "Status, Memo, ValueType, MinValue, MaxValue, ValueList) VALUES (:ID, :NO, :CAPTION, "
                               ":CATEGORYID, :ESTIMATIONID, :STATUS, :MEMO, :VALUETYPE, :MINVALUE, :MAXVALUE, :VALUELIST)"),
                [&](TQuery& q) {
                  q.ParamByName(EstF("ID")).SetAsInteger(id);
                  q.ParamByName(EstF("NO")).SetAsInteger(no);
                  q.ParamByName(EstF("CAPTION")).SetValue(caption);
                  q.ParamByName(EstF("CATEGORYID")).SetAsInteger(category->ID());
                  q.ParamByName(EstF("ESTIMATIONID")).SetAsInteger(item->ID());
                  q.ParamByName(EstF("STATUS")).SetAsInteger(templ->GetEnabled() ? 0 : 1);
                  q.ParamByName(EstF("MEMO")).SetValue(memo);
                  q.ParamByName(EstF("VALUETYPE")).SetAsInteger(templ->ValueType);
                  q.ParamByName(EstF("MINVALUE")).SetAsInteger(templ->MinValue);
                  q.ParamByName(EstF("MAXVALUE")).SetAsInteger(templ->MaxValue);
                  q.ParamByName(EstF("VALUELIST")).SetValue(values);
                });
        ++no;
      }
    transaction.Commit();
    MarkStoreChanged(kStoreEvaluationTemplates);
    templ->SetID(id);
    return no;
  } catch (const std::exception& e) {
    EstLogFailure(QStringLiteral("SaveTemplate"), e);
    return -1;
  }
}

int TDModuleEstimate::LoadTemplate(TEstimateDocument* templ, int templateID, TEstimationCategoryList* categories) {
  if (!templ) return 0;
  templ->Categories()->Clear();
  templ->SetID(templateID);
  int n = 0;
  EstRead(
      QueryTool, QStringLiteral("SELECT * FROM \"Est_Tmp.db\" WHERE TemplateID = :ID ORDER BY \"No\""),
      [&](TQuery& q) { q.ParamByName(EstF("ID")).SetAsInteger(templateID); },
      [&](TQuery& q) {
        if (n++ == 0) {
          templ->SetCaption(q.FieldByName(EstF("Caption")).AsString());
          templ->SetEnabled(EstInt(q, "Status") == 0);
          templ->Memo = q.FieldByName(EstF("Memo")).AsString();
          templ->ValueType = static_cast<uint8_t>(EstInt(q, "ValueType"));
          templ->MinValue = EstInt(q, "MinValue");
          templ->MaxValue = EstInt(q, "MaxValue");
          const QString values = q.FieldByName(EstF("ValueList")).AsString();
          templ->ValueList = values.isEmpty() ? QStringList() : values.split(QStringLiteral("\r\n"));
        }
        TEstimationCategory* source = categories ? categories->FindByID(EstInt(q, "CategoryID")) : nullptr;
        if (!source) return;
        TEstimationCategory* own = templ->Categories()->FindByID(source->ID());
        if (!own) {
          auto added = TEstimationCategory::New();
          added->AssignHeader(source);
          own = added.get();
          templ->Categories()->Add(std::move(added));
        }
        if (TEstimation* item = source->Items()->FindByID(EstInt(q, "EstimationID"))) own->Items()->AddItem(item, true);
      });
  return n;
}

void TDModuleEstimate::LoadTemplates(TEstimateDocumentList* list, TEstimationCategoryList* categories) {
  if (!list) return;
  list->Clear();
  QList<int> ids;
  EstRead(
      QueryLoadList, QStringLiteral("SELECT TemplateID FROM \"Est_Tmp.db\" GROUP BY TemplateID ORDER BY TemplateID"),
      [](TQuery&) {}, [&](TQuery& q) { ids.append(EstInt(q, "TemplateID")); });
  for (int id : ids) {
    auto templ = TEstimateDocument::New();
    LoadTemplate(templ.get(), id, categories);
    list->Add(std::move(templ));
  }
}

// ---- sheets -------------------------------------------------------------------------------

void TDModuleEstimate::LoadResults(TShop* shop, TEstimateDocument* templ, TEstimateDocumentList* list,
                                   TDateTime month) {
  const int key = EstimateMonthKey(month);
  if (key <= 0 || !templ || !list) return;
  list->Clear();
  TEstimateDocument* sheet = nullptr;
  int writerID = -1;
  int targetID = -1;
  EstRead(
      TableEst_Res,
      QStringLiteral("SELECT * FROM \"Est_Res.db\" WHERE ResultID = :RESULTID AND TemplateID = :TEMPLATEID AND "
                     "ShopID = :SHOPID ORDER BY WriterID, TargetID, \"No\""),
      [&](TQuery& q) {
        q.ParamByName(EstF("RESULTID")).SetAsInteger(key);
        q.ParamByName(EstF("TEMPLATEID")).SetAsInteger(templ->ID());
        q.ParamByName(EstF("SHOPID")).SetAsInteger(shop ? shop->ID() : 0);
      },
      [&](TQuery& q) {
        const int w = EstInt(q, "WriterID");
        const int t = EstInt(q, "TargetID");
        if (!sheet || w != writerID || t != targetID) {
          writerID = w;
          targetID = t;
          auto made = TEstimateDocument::CreateFromTemplate(templ, AllStaffList ? AllStaffList->FindByID(w) : nullptr,
                                                            AllStaffList ? AllStaffList->FindByID(t) : nullptr);
          made->SetID(key);
          made->Date = q.FieldByName(EstF("Date")).AsDateTime();
          made->SetEnabled(EstInt(q, "Status") == 0);
          made->Memo = q.FieldByName(EstF("Memo")).AsString();
          made->Shop = shop;
          sheet = made.get();
          list->AddItem(made.release(), false);
        }
        if (TEstimation* item = sheet->FindEstimation(EstInt(q, "EstimationID"))) item->Value = EstInt(q, "Value");
      });
}

bool TDModuleEstimate::DeleteResult(TEstimateDocument* sheet) {
  if (!sheet) return false;
  try {
    EstExec(TableEst_Res,
            QStringLiteral("DELETE FROM \"Est_Res.db\" WHERE ResultID = :RESULTID AND WriterID = :WRITERID AND "
                           "TargetID = :TARGETID AND TemplateID = :TEMPLATEID"),
            [&](TQuery& q) {
              q.ParamByName(EstF("RESULTID")).SetAsInteger(sheet->ID());
              q.ParamByName(EstF("WRITERID")).SetAsInteger(EstStaffID(sheet->Writer));
              q.ParamByName(EstF("TARGETID")).SetAsInteger(EstStaffID(sheet->Target));
              q.ParamByName(EstF("TEMPLATEID")).SetAsInteger(sheet->Template ? sheet->Template->ID() : 0);
            });
    MarkStoreChanged(kStoreEvaluationSheets);
    return true;
  } catch (const std::exception& e) {
    EstLogFailure(QStringLiteral("DeleteResult"), e);
    return false;
  }
}

bool TDModuleEstimate::SaveResult(TEstimateDocument* sheet) {
  if (!sheet) return false;
  const std::shared_ptr<TDbSession> session = Session();
  try {
    for (TEstimation* item : *sheet->GetAllEstimations())
      if (item->Value < 0 || item->Value > EstimateValueLimit) {
        AddErrorLogLine(QStringLiteral(" [TDModuleEstimate.SaveResult] EstimationID=%1 Value=%2 beyond the field")
                            .arg(item->ID())
                            .arg(item->Value));
        return false;
      }
    TDbTransaction transaction(*session);
    if (!DeleteResult(sheet)) return false;
    const QVariant memo = session->FitTextToColumn(QStringLiteral("Est_Res"), EstF("Memo"), sheet->Memo);
    int no = 0;
    for (TEstimation* item : *sheet->AllEstimations()) {
      EstExec(TableEst_Res,
              QStringLiteral("INSERT INTO \"Est_Res.db\" (ResultID, WriterID, TargetID, TemplateID, \"No\", "
                             "EstimationID, \"Value\", ResultType, ShopID, \"Date\", Status, Memo) VALUES (:RESULTID, "
                             ":WRITERID, :TARGETID, :TEMPLATEID, :NO, :ESTIMATIONID, :VALUE, 0, :SHOPID, :DATE, 0, :MEMO)"),
              [&](TQuery& q) {
                q.ParamByName(EstF("RESULTID")).SetAsInteger(sheet->ID());
                q.ParamByName(EstF("WRITERID")).SetAsInteger(EstStaffID(sheet->Writer));
                q.ParamByName(EstF("TARGETID")).SetAsInteger(EstStaffID(sheet->Target));
                q.ParamByName(EstF("TEMPLATEID")).SetAsInteger(sheet->Template ? sheet->Template->ID() : 0);
                q.ParamByName(EstF("NO")).SetAsInteger(no);
                q.ParamByName(EstF("ESTIMATIONID")).SetAsInteger(item->ID());
                q.ParamByName(EstF("VALUE")).SetAsInteger(item->Value);
                q.ParamByName(EstF("SHOPID")).SetAsInteger(sheet->Shop ? sheet->Shop->ID() : 0);
                q.ParamByName(EstF("DATE")).SetAsDate(std::floor(sheet->Date));
                q.ParamByName(EstF("MEMO")).SetValue(memo);
              });
      ++no;
    }
    transaction.Commit();
    MarkStoreChanged(kStoreEvaluationSheets);
    return true;
  } catch (const std::exception& e) {
    EstLogFailure(QStringLiteral("SaveResult"), e);
    return false;
  }
}

// ---- totals -------------------------------------------------------------------------------

void TDModuleEstimate::LoadTemplateTotals(TValueTable* table, TDateTime month) {
  const int key = EstimateMonthKey(month);
  if (key <= 0 || !table || !table->Rows || !table->Columns) return;
  EstRead(
      QueryTool,
      QStringLiteral("SELECT TemplateID, TargetID, SUM(\"Value\") AS TOTAL, COUNT(DISTINCT WriterID) AS CNT "
                     "FROM \"Est_Res.db\" WHERE ResultID = :RESULTID GROUP BY TemplateID, TargetID"),
      [&](TQuery& q) { q.ParamByName(EstF("RESULTID")).SetAsInteger(key); },
      [&](TQuery& q) {
        TNumberedObject* templ = table->Rows->FindByID(EstInt(q, "TemplateID"));
        TNumberedObject* staff = table->Columns->FindByID(EstInt(q, "TargetID"));
        if (!templ || !staff) return;
        if (TValueTableElement* cell = table->GetCell(templ, staff)) {
          cell->Value = EstInt(q, "TOTAL");
          cell->Value2 = EstInt(q, "CNT");
        }
      });
}

void TDModuleEstimate::LoadEstimationTotals(TStaff* staff, TEstimateDocument* templ, TValueLine* selfLine,
                                            TValueLine* allLine, TDateTime month) {
  const int key = EstimateMonthKey(month);
  if (key <= 0 || !staff || !templ || !selfLine || !allLine) return;
  // The element of the item of that ID, nil when the line has no such key.
  const auto element = [](TValueLine* line, int id) -> TValueTableElement* {
    TNumberedObject* k = line->Keys ? line->Keys->FindByID(id) : nullptr;
    return k ? line->GetElement(k) : nullptr;
  };
  const auto bind = [&](TQuery& q) {
    q.ParamByName(EstF("RESULTID")).SetAsInteger(key);
    q.ParamByName(EstF("TEMPLATEID")).SetAsInteger(templ->ID());
    q.ParamByName(EstF("STAFFID")).SetAsInteger(staff->ID());
  };
  EstRead(
      QueryTool,
      QStringLiteral("SELECT EstimationID, SUM(\"Value\") AS TOTAL, COUNT(DISTINCT WriterID) AS CNT FROM \"Est_Res.db\" "
                     "WHERE ResultID = :RESULTID AND TemplateID = :TEMPLATEID AND TargetID = :STAFFID "
                     "GROUP BY EstimationID"),
      bind, [&](TQuery& q) {
        if (TValueTableElement* e = element(allLine, EstInt(q, "EstimationID"))) {
          e->Value = EstInt(q, "TOTAL");
          e->Value2 = EstInt(q, "CNT");
        }
      });
  EstRead(
      QueryTool,
      QStringLiteral("SELECT EstimationID, SUM(\"Value\") AS TOTAL FROM \"Est_Res.db\" "
                     "WHERE ResultID = :RESULTID AND TemplateID = :TEMPLATEID AND TargetID = :STAFFID "
                     "AND WriterID = :STAFFID GROUP BY EstimationID"),
      bind, [&](TQuery& q) {
        if (TValueTableElement* e = element(selfLine, EstInt(q, "EstimationID"))) e->Value = EstInt(q, "TOTAL");
      });
  if (!allLine->Keys) return;
  for (TNumberedObject* k : *allLine->Keys) {
    TValueTableElement* all = element(allLine, k->ID());
    TValueTableElement* self = element(selfLine, k->ID());
    if (!all || !self) continue;
    self->Value2 = all->Value - self->Value;
    self->Tag = static_cast<int>(std::lround(all->Value2)) - (self->Value > 0 ? 1 : 0);
  }
}
