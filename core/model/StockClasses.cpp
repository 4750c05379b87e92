/*
 * Keeps the stock movements of retail items and turns their counts into money. A movement takes
 * its unit price from the item given to SetItem; its in and out amounts are then worked out on
 * demand from count and price, or read from stored figures, depending on FAutoMoney. The list
 * finds or creates the movement of an item, sorts by a chosen key and sums money through the same
 * getters, so a movement's switches also decide what it adds to the totals.
 */
#include "core/model/StockClasses.h"

#include "platform/rtl/SysUtils.h"

void TVesmarStockHistory::Create() {
  TNumberedObject::Create();
  OldCount = 0;
  InCount = 0;
  OutCount = 0;
  Memo.clear();
  // The :: is needed because the member Date hides the function of that name here.
  Date = ::Date();
  FItem = nullptr;
  OrderID = -1;
  SlipID = -1;
  LinkID = -1;
  ShopID = 0;
  FIgnoreTotal = false;
  UnitMoney = Currency();
  FInMoney = Currency();
  FOutMoney = Currency();
  FAutoMoney = true;
  InKind = 0;
  OutKind = 1;
  RefShopID = -1;
  StockID = 0;
}

void TVesmarStockHistory::Assign(const TNumberedObject* source) {
  if (auto* s = dynamic_cast<const TVesmarStockHistory*>(source)) {
    OldCount = s->OldCount;
    InCount = s->InCount;
    OutCount = s->OutCount;
    Memo = s->Memo;
    Date = s->Date;
    FItem = s->FItem;
    OrderID = s->OrderID;
    SlipID = s->SlipID;
    LinkID = s->LinkID;
    ShopID = s->ShopID;
    FIgnoreTotal = s->FIgnoreTotal;
    UnitMoney = s->UnitMoney;
    // Reads the getters, not the fields: 3 pieces in at 500 store 1500 in the copy. With
    // FAutoMoney on the copy still computes its amounts, and the 1500 shows once that is switched
    // off. A source with FIgnoreTotal on gives 0, so its stored amounts do not reach the copy.
    FInMoney = s->GetInMoney();
    FOutMoney = s->GetOutMoney();
    FAutoMoney = s->FAutoMoney;
    InKind = s->InKind;
    OutKind = s->OutKind;
    RefShopID = s->RefShopID;
    StockID = s->StockID;
  }
  TNumberedObject::Assign(source);
}

QString TVesmarStockHistory::GetCaption() const {
  return IntToStr(FID) + QStringLiteral(" の在庫は") + IntToStr(OldCount) + QStringLiteral("個です");
}

void TVesmarStockHistory::SetItem(TVesmarMenuItem* item) {
  FItem = item;
  // The price is taken once, so a later change of the item's Cost does not reach this movement. A
  // nil item keeps the earlier price.
  if (item) UnitMoney = item->Cost;
}

void TVesmarStockHistory::SetAutoMoney(bool value) {
  FAutoMoney = value;
  if (value) {
    FInMoney = Currency();
    FOutMoney = Currency();
  }
}

Currency TVesmarStockHistory::GetInMoney() const {
  if (FIgnoreTotal) return Currency();
  // An amount given to SetInMoney counts only while FAutoMoney is off.
  if (!FAutoMoney) return FInMoney;
  return UnitMoney * InCount;
}

Currency TVesmarStockHistory::GetOutMoney() const {
  if (FIgnoreTotal) return Currency();
  if (!FAutoMoney) return FOutMoney;
  return UnitMoney * OutCount;
}

TVesmarStockHistory* TVesmarStockHistoryList::GetByItemID(int itemId) {
  if (TVesmarStockHistory* found = FindByID(itemId)) return found;
  auto history = TVesmarStockHistory::New();
  history->SetID(itemId);
  history->SetItem(ItemMenuList ? ItemMenuList->FindByID(itemId) : nullptr);
  TVesmarStockHistory* raw = history.get();
  // The list takes over the object here; the caller gets a plain pointer and must not delete it.
  AddItem(history.release(), false);
  return raw;
}

namespace {
template <class T>
int Cmp(const T& a, const T& b) {
  // Gives -1, 0 or 1 without subtracting the values, which could overflow for large counts.
  return (a > b) - (a < b);
}
}  // namespace

void TVesmarStockHistoryList::SortBy(int key) {
  Sort([key](const TNumberedObject* x, const TNumberedObject* y) {
    auto* a = static_cast<const TVesmarStockHistory*>(x);
    auto* b = static_cast<const TVesmarStockHistory*>(y);
    auto categoryId = [](const TVesmarStockHistory* h) {
      return h->Item() && h->Item()->Category() ? h->Item()->Category()->ID() : 0;
    };
    switch (key) {
      case 0:
        // Whole days only, so two movements of one day compare equal whatever their time.
        return Cmp(Trunc(a->Date), Trunc(b->Date));
      case 1:
        return Cmp(a->InCount, b->InCount);
      case 2:
        return Cmp(a->OutCount, b->OutCount);
      case 3:
        return Cmp(a->SlipID, b->SlipID);
      case 4:
        return Cmp(a->OrderID, b->OrderID);
      case 5:
        return Cmp(a->LinkID, b->LinkID);
      case 6:
        return Cmp(CompareText(a->Memo, b->Memo), 0);
      case 7:
        return Cmp(categoryId(a), categoryId(b));
      default:
        return 0;
    }
  });
}

int TVesmarStockHistoryList::GetTotalInCount() const {
  int n = 0;
  for (TVesmarStockHistory* h : *this) n += h->InCount;
  return n;
}

int TVesmarStockHistoryList::GetTotalOutCount() const {
  int n = 0;
  for (TVesmarStockHistory* h : *this) n += h->OutCount;
  return n;
}

// Leaves out movements with FIgnoreTotal, whose getters give 0, while the count totals above still
// include them.
Currency TVesmarStockHistoryList::GetTotalInMoney() const {
  Currency sum;
  for (TVesmarStockHistory* h : *this) sum += h->GetInMoney();
  return sum;
}

Currency TVesmarStockHistoryList::GetTotalOutMoney() const {
  Currency sum;
  for (TVesmarStockHistory* h : *this) sum += h->GetOutMoney();
  return sum;
}

QString GetStockInKindName(int kind, bool shortName) {
  static const char16_t* const kLong[] = {u"仕入れ", u"他店から移動", u"返品", u"その他"};
  static const char16_t* const kShort[] = {u"仕入", u"他店から", u"返品", u"その他"};
  if (kind < 0 || kind > 3) return QString();
  return QString::fromUtf16(shortName ? kShort[kind] : kLong[kind]);
}

QString GetStockOutKindName(int kind, bool shortName) {
  static const char16_t* const kLong[] = {u"店で使用",     u"販売",       u"スタッフ購入",
                                          u"モデルに使用", u"他店へ移動", u"その他"};
  static const char16_t* const kShort[] = {u"店使用", u"販売", u"ｽﾀｯﾌ購入", u"ﾓﾃﾞﾙ用", u"他店へ", u"その他"};
  // Guards the table index; there are six kinds here against four for goods coming in.
  if (kind < 0 || kind > 5) return QString();
  return QString::fromUtf16(shortName ? kShort[kind] : kLong[kind]);
}
