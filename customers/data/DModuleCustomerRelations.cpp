// Relations between customers: one row of Customer_Relation.db per direction.
#include "customers/data/VesmarCustomerDm.h"

#include "customers/data/CustomerDmSupport.h"
#include "customers/data/CustomerRelation.h"
#include "platform/rtl/DateUtils.h"

using vesmar::customers::F;
using vesmar::customers::OpenCustomerTable;
using vesmar::customers::TCustomerCloseGuard;

namespace {

// Stores, loads and deletes the links between customers in Customer_Relation. A row is found by
// owner, related customer and an ExCode of 0, and describes the link from the owner's side only;
// the opposite direction is a row of its own that the caller saves separately. Loading turns the
// rows of one owner into link objects and reads each related customer from Customer.db, and
// LoadRelationsOfRelated repeats this one step further out. The methods share the module's table
// and query objects, so each closes what it opened before it returns.
QVariantList CustomerRelationKey(const TCustomerRelation* r) {
  return {CustomerShopID(r->Owner), r->Owner->ID(), CustomerShopID(r->Related), r->Related->ID(), 0};
}

}  // namespace

// Returns false when either end is missing or when Post fails, which is logged; errors from
// opening or searching the table are thrown. SaveIntroducerLinks calls this twice, once per
// direction.
bool TDModuleCustomer::SaveRelation(TCustomerRelation* relation) {
  if (!relation || !relation->Owner || !relation->Related) return false;
  TTable& t = TableCustomer_Relation;
  OpenCustomerTable(t, QStringLiteral("Customer_Relation.db"));
  TCustomerCloseGuard close(t);
  const QVariantList key = CustomerRelationKey(relation);
  if (t.FindKey(key)) {
    t.Edit();
  } else {
    t.Append();
    t.FieldByName(F("ShopID")).SetAsInteger(key[0].toInt());
    t.FieldByName(F("CustomerID")).SetAsInteger(key[1].toInt());
    t.FieldByName(F("DestCustomerShopID")).SetAsInteger(key[2].toInt());
    t.FieldByName(F("DestCustomerID")).SetAsInteger(key[3].toInt());
    t.FieldByName(F("ExCode")).SetAsInteger(0);
  }
  // The type is not part of the key, so a pair has one row per direction: saving type 2 and later
  // type 5 leaves a single row with type 5.
  t.FieldByName(F("RelationType")).SetAsInteger(relation->RelationType);
  t.FieldByName(F("AutoCaption")).SetAsBoolean(relation->AutoCaption());
  t.FieldByName(F("Caption")).SetAsString(relation->GetCaption());
  t.FieldByName(F("Memo")).SetAsString(relation->Memo);
  t.FieldByName(F("LastUpdate")).SetAsDateTime(Date());
  try {
    t.Post();
    return true;
  } catch (const std::exception& e) {
    t.Cancel();
    vesmar::customers::LogCustomerError(QStringLiteral("顧客の関係の保存"), e);
    return false;
  }
}

// Removes this direction only; the reverse row stays until it is deleted itself. False also means
// that no such row was stored.
bool TDModuleCustomer::DeleteRelation(TCustomerRelation* relation) {
  if (!relation || !relation->Owner || !relation->Related) return false;
  TTable& t = TableCustomer_Relation;
  OpenCustomerTable(t, QStringLiteral("Customer_Relation.db"));
  TCustomerCloseGuard close(t);
  if (!t.FindKey(CustomerRelationKey(relation))) return false;
  t.Delete();
  return true;
}

void TDModuleCustomer::LoadRelations(TCustomer* customer, TCustomerRelationList* list) {
  list->Clear();
  QueryTool.Close();
  QueryTool.SetSQLText(QStringLiteral(
      "SELECT * FROM \"Customer_Relation.db\" R WHERE R.ShopID=:SHOPID AND R.CustomerID=:CUSTOMERID"));
  QueryTool.ParamByName(F("SHOPID")).SetAsInteger(CustomerShopID(customer));
  QueryTool.ParamByName(F("CUSTOMERID")).SetAsInteger(customer->ID());
  struct Row {
    int shop, id, type;
    bool autoCaption;
    QString caption, memo;
  };
  // The rows are copied and QueryTool is closed before the first customer is read, so the shared
  // query is not held open during the ReadCustomer calls.
  std::vector<Row> rows;
  {
    TCustomerCloseGuard close(QueryTool);
    QueryTool.Open();
    for (QueryTool.First(); !QueryTool.Eof(); QueryTool.Next()) {
      TField& autoCaption = QueryTool.FieldByName(F("AutoCaption"));
      rows.push_back({QueryTool.FieldByName(F("DestCustomerShopID")).AsInteger(),
                      QueryTool.FieldByName(F("DestCustomerID")).AsInteger(),
                      QueryTool.FieldByName(F("RelationType")).AsInteger(),
                      autoCaption.IsNull() || autoCaption.AsBoolean(), QueryTool.FieldByName(F("Caption")).AsString(),
                      QueryTool.FieldByName(F("Memo")).AsString()});
    }
  }
  // The related customers are read completely and kept in the holding list.
  TTable& t = TableCustomerSearch;
  OpenCustomerTable(t, QStringLiteral("Customer.db"));
  TCustomerCloseGuard close(t);
  for (const Row& row : rows) {
    // The key of Customer.db starts with the customer number, followed by the shop, the reverse of
    // the order used in Customer_Relation.
    if (!t.FindKey({row.id, row.shop})) continue;  // the related customer is gone
    TCustomer* related = ReadCustomer(t, 0);
    if (!related) continue;
    // The link keeps a plain pointer to the customer, so the object must outlive this method
    // whether or not the holding list accepts it.
    if (!ExtractedCustomers || ExtractedCustomers->Add(related) < 0) {
      // The holding list has a customer of that number: keep the one read there too.
      static std::vector<std::unique_ptr<TCustomer>> refused;
      refused.emplace_back(related);
    }
    auto link = TCustomerRelation::NewFor(customer, static_cast<uint8_t>(row.type), related);
    link->SetAutoCaption(row.autoCaption);
    link->SetCaption(row.caption);
    link->Memo = row.memo;
    list->AddItem(link.release(), false);
  }
}

// Collects the relations of every related customer. Nothing is filtered: if A is linked to B and B
// back to A, A's list yields the link from B to A. The two arguments must be different lists,
// because the target is cleared before the source is walked.
void TDModuleCustomer::LoadRelationsOfRelated(TCustomerRelationList* relations, TCustomerRelationList* list) {
  list->Clear();
  for (TCustomerRelation* r : *relations) {
    if (!r->Related) continue;
    auto temporary = std::make_unique<TCustomerRelationList>(true);
    LoadRelations(r->Related, temporary.get());
    for (TCustomerRelation* item : *temporary) {
      // An owning target gets copies, since the temporary list goes away at the end of the pass; a
      // list that does not own its items gets the loaded links themselves.
      if (list->OwnsObjects()) {
        auto copy = TCustomerRelation::New();
        copy->Assign(item);
        list->AddItem(copy.release(), false);
      } else {
        list->AddItem(item, false);
      }
    }
    if (!list->OwnsObjects()) {
      // The list only refers to the links: they stay alive until the end of the run.
      static std::vector<std::unique_ptr<TCustomerRelationList>> kept;
      kept.push_back(std::move(temporary));
    }
  }
}

// Deletes the rows in which the customer is owner and those in which it is the related one, so no
// other customer keeps a link to it. Returns 0 even when there were none, and -1 after a logged
// error.
int TDModuleCustomer::DeleteRelations(TCustomer* customer) {
  try {
    const int shopID = CustomerShopID(customer);
    Session()->ExecNative(QStringLiteral("DELETE FROM Customer_Relation WHERE (ShopID = ? AND CustomerID = ?) OR "
                                         "(DestCustomerShopID = ? AND DestCustomerID = ?)"),
                          {shopID, customer->ID(), shopID, customer->ID()});
    return 0;
  } catch (const std::exception& e) {
    vesmar::customers::LogCustomerError(QStringLiteral("顧客の関係の削除"), e);
    return -1;
  }
}
