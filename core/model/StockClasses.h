#pragma once
// Stock movements: one change of the stock of one retail item in a shop (bought in,
// received from another shop, returned, sold, used, bought by staff, used on models, sent
// away). The stock table of the goods subsystem stores them under these field names.

#include "core/model/MenuClasses.h"
#include "core/model/NumberedObjects.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/DateUtils.h"

#include <QString>

#include <cstdint>

class TOrder;
class TVesmarSlip;

class TVesmarStockHistory : public TNumberedObject {
  VESMAR_NUMBERED_CLASS(TVesmarStockHistory)
 public:
  // Base Create, then the creation values (Date today, links -1, OutKind 1, AutoMoney on).
  void Create() override;
  // Copies every field; the copy stores the source's GetInMoney/GetOutMoney as its money.
  void Assign(const TNumberedObject* source) override;
  // ID + " の在庫は" + OldCount + "個です".
  QString GetCaption() const override;

  bool HasMovement() const { return InCount != 0 || OutCount != 0; }
  int GetNewCount() const { return OldCount + InCount - OutCount; }
  TVesmarMenuItem* Item() const { return FItem; }
  // Stores the item; with an item UnitMoney becomes its Cost.
  void SetItem(TVesmarMenuItem* item);
  bool IgnoreTotal() const { return FIgnoreTotal; }
  void SetIgnoreTotal(bool value) { FIgnoreTotal = value; }
  bool AutoMoney() const { return FAutoMoney; }
  // Switching it on drops the stored money.
  void SetAutoMoney(bool value);
  void SetInMoney(Currency value) { FInMoney = value; }
  void SetOutMoney(Currency value) { FOutMoney = value; }
  // 0 with IgnoreTotal; the stored money without AutoMoney; else count x UnitMoney.
  Currency GetInMoney() const;
  Currency GetOutMoney() const;

  int OldCount = 0;
  int InCount = 0;
  int OutCount = 0;
  QString Memo;
  TDateTime Date = 0;
  int OrderID = -1;
  int SlipID = -1;
  int LinkID = -1;
  int ShopID = 0;
  Currency UnitMoney;
  uint8_t InKind = 0;   // GetStockInKindName
  uint8_t OutKind = 1;  // GetStockOutKindName
  int RefShopID = -1;
  int StockID = 0;  // the row's number within its shop (column StockID); 0 not stored

 private:
  TVesmarMenuItem* FItem = nullptr;
  bool FIgnoreTotal = false;
  Currency FInMoney;   // column TotalIn
  Currency FOutMoney;  // column TotalOut
  bool FAutoMoney = true;
};

class TVesmarStockHistoryList : public TTypedNumberedList<TVesmarStockHistory> {
 public:
  using TTypedNumberedList::TTypedNumberedList;

  // Where the movements come from, when they are saved as new rows: the settled slip whose
  // goods lines they are, or the purchase order whose receipt they are (neither owned).
  TVesmarSlip* Slip = nullptr;
  TOrder* Order = nullptr;

  // The movement whose ID is the item ID; else a new one with that ID and the item of
  // ItemMenuList, appended and returned.
  TVesmarStockHistory* GetByItemID(int itemId);
  // Ascending by 0 Date (day), 1 InCount, 2 OutCount, 3 SlipID, 4 OrderID, 5 LinkID,
  // 6 Memo (a-z without case), 7 the item's category ID (0 without); other keys: no order.
  void SortBy(int key);
  int GetTotalInCount() const;
  int GetTotalOutCount() const;
  Currency GetTotalInMoney() const;
  Currency GetTotalOutMoney() const;
};

// 0 "仕入れ" 1 "他店から移動" 2 "返品" 3 "その他" (short: "仕入" "他店から" "返品" "その他").
QString GetStockInKindName(int kind, bool shortName = false);
// 0 "店で使用" 1 "販売" 2 "スタッフ購入" 3 "モデルに使用" 4 "他店へ移動" 5 "その他"
// (short names with half-width katakana); empty for other kinds.
QString GetStockOutKindName(int kind, bool shortName = false);
