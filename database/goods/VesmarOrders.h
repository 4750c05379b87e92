#pragma once
// Purchase orders: a shop's order of retail items from one supplier, its lines, its money
// and the order sheet that goes to the supplier by mail (plain text or HTML).
//
// Money rules (Currency throughout, four decimals):
//   line amount   OrderCount x Cost
//   line tax      exclusive or none: amount x rate + 0.000000001 to the nearest yen (an exact
//                 half yen goes up); inclusive: total - total / (1 + rate), four decimals
//   line total    exclusive or none: amount + tax + 0.000000001 to the nearest yen;
//                 inclusive: the amount
//   order tax     computed on the subtotal, never summed from the lines: exclusive or none:
//                 subtotal x rate cut by FractionType (0 down, 1 nearest with halves to
//                 even, 2 up, by magnitude; any other value gives 0); inclusive: subtotal -
//                 subtotal / (1 + rate) rounded by RoundAmount with the order's RoundType
//   order total   exclusive or none: subtotal + tax; inclusive: the subtotal
// An order keeps the tax rules of its own date (TaxType, TaxRate, FractionType, RoundType
// are fixed when it is made and stored with it).
//
// The sheets end every line with CR LF. The text sheet lines up its columns by CP932 bytes
// (a caption longer than 20 bytes pushes its numbers right). The HTML sheet escapes every
// text it inserts (& < > "), so a caption or memo never changes the mail's markup.

#include "core/model/MenuClasses.h"
#include "core/model/NumberedObjects.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/StringList.h"

#include <QString>

#include <cstdint>
#include <memory>

class TOrder;
class TShop;
class TStaff;

// One line of an order: a copy of the retail item as it was when the line was made.
class TOrderItem : public TVesmarMenuItem {
  VESMAR_NUMBERED_CLASS(TOrderItem)
 public:
  // A retail-item line (kind 1) with the item's fields, OrderCount 0, no order.
  static std::unique_ptr<TOrderItem> NewFromItem(const TVesmarMenuItem* item);
  void Create() override;
  // With a TOrderItem source also OrderCount and Order; then the item's fields.
  void Assign(const TNumberedObject* source) override;

  Currency GetAmount() const;
  Currency GetTax() const;
  Currency GetTotal() const;

  int OrderCount = 0;
  TOrder* Order = nullptr;  // the order whose line list holds the line; not owned
};

// The lines of one order (owned). A line added gets the list's order; a second line of one
// item is not refused.
class TOrderItemList : public TTypedNumberedList<TOrderItem> {
 public:
  TOrderItemList() : TTypedNumberedList(true) {}
  // Appends the line (the list takes it over); gives its index.
  int AddLine(std::unique_ptr<TOrderItem> line);

  TOrder* Order = nullptr;  // the owning order; not owned

 protected:
  void DoItemNotify(TNumberedObject* item, TListNotification action) override;
};

class TOrder : public TNumberedObject {
  VESMAR_NUMBERED_CLASS(TOrder)
 public:
  // An order made for the supplier (nil: none) with SetSupplier applied.
  static std::unique_ptr<TOrder> NewForSupplier(TSupplier* supplier);
  ~TOrder() override;
  // ID -1, the PC's shop, today, not received, no lines, supplier or staff, the tax type
  // and legal rate of today and the [General] fraction and rounding types.
  void Create() override;
  // Every field; the lines are copied (the copies belong to this order).
  void Assign(const TNumberedObject* source) override;

  // "No." + ID when stored (ID 1 or more), a blank, then the supplier's caption followed by
  // " への注文書" when there is a supplier. An unstored order's caption begins with the blank.
  QString GetCaption() const override;
  // Sets the supplier and the recipient lines: "御中", then "<person> 様" for each of its
  // two contact persons that has a name. ToIndex stays as it was.
  void SetSupplier(TSupplier* supplier);
  TSupplier* Supplier() const { return FSupplier; }
  // The supplier's caption, a blank and the chosen recipient line. Raises without a
  // supplier or with ToIndex outside the lines.
  QString GetRecipient() const;

  Currency GetSubtotal() const;
  Currency GetTax() const;
  Currency GetTotal() const;

  // Format 0 the text sheet, 1 the HTML sheet, any other value an empty text.
  void MakeSheet(int format, QString& text) const;
  QString MakeTextSheet() const;
  QString MakeHTMLSheet() const;

  TOrderItemList* Items() const { return FItems.get(); }
  TStringList* ToLines() const { return FToLines.get(); }

  int ToIndex = 0;  // the recipient line of ToLines (0: "御中")
  QString Memo;
  TShop* Shop = nullptr;    // not owned
  TStaff* Staff = nullptr;  // not owned; nil when none
  TDateTime Date = 0;
  uint8_t StockStatus = 0;  // 0 未入荷, 1 入荷済, 2 キャンセル
  double TaxRate = 0;
  uint8_t FractionType = 0;
  uint8_t RoundType = 0;
  uint8_t TaxType = 0;  // 0 none, 1 exclusive, 2 inclusive

 private:
  std::unique_ptr<TOrderItemList> FItems;
  std::unique_ptr<TStringList> FToLines;
  TSupplier* FSupplier = nullptr;  // not owned
};

// The orders of a list are owned.
class TOrderList : public TTypedNumberedList<TOrder> {
 public:
  TOrderList() : TTypedNumberedList(true) {}
  Currency GetTaxTotal() const;
  Currency GetSubtotalTotal() const;
  Currency GetTotalTotal() const;
  int CountByStatus(int status) const;
};

// The order's rate; without an order the legal rate of today.
double GetTaxRateOfOrder(const TOrder* order);
// The order's tax type; without an order [General] TaxType.
int GetTaxTypeOfOrder(const TOrder* order);
// 0 "未入荷", 1 "入荷済", 2 "キャンセル", other values empty.
QString GetOrderStatusName(int status);
