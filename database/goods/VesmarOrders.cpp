/*
 * Computes the money of purchase orders and renders an order as a text or HTML sheet. An order
 * owns its line list; the list stamps its order on a line as it is added, and the line reads its
 * tax rate and tax type through that pointer. Subtotals, taxes and totals are worked out afresh
 * from the lines on each call, so no stored sum can go stale. Making a sheet resolves the
 * recipient first, which raises when no valid one is chosen. The list totals add up the results of
 * the single orders.
 */
#include "database/goods/VesmarOrders.h"

#include "core/model/ShopClasses.h"
#include "core/model/VesmarSlipClasses.h"
#include "core/settings/VesmarEnvironments.h"
#include "platform/rtl/Formats.h"
#include "platform/rtl/SysUtils.h"

#include <QStringList>

#include <cmath>

namespace {

// The added fraction that makes an exact half yen of a line go up.
constexpr long double kOrderHalfNudge = 0.000000001L;

Currency OrderWholeYen(long double value) { return Currency(static_cast<long long>(Round(value + kOrderHalfNudge))); }

// |value| cut to whole yen by the fraction type, the sign kept; an unknown type gives 0.
Currency OrderCutByFraction(Currency value, int fractionType) {
  const int64_t raw = value.Raw();
  // Cutting the magnitude and restoring the sign afterwards treats negative amounts as mirror
  // images: -80.5 gives -80, -80 and -81 for types 0, 1 and 2, as 80.5 gives 80, 80 and 81.
  const int64_t magnitude = raw < 0 ? -raw : raw;
  int64_t yen;
  switch (fractionType) {
    case 0:
      yen = magnitude / Currency::Scale;
      break;
    case 1:
      yen = RoundCurrencyToYen(Currency::FromRaw(magnitude)).Raw() / Currency::Scale;
      break;
    case 2:
      // Adding one raw unit less than a yen lifts any fraction but leaves whole yen alone: 80.0001
      // gives 81, and exactly 80 stays 80.
      yen = (magnitude + Currency::Scale - 1) / Currency::Scale;
      break;
    default:
      return Currency();
  }
  return Currency(static_cast<long long>(raw < 0 ? -yen : yen));
}

// Each line of the text as a line of the sheet (CR LF, CR or LF break it).
void OrderAddLines(QStringList& sheet, const QString& text) {
  QString normal = text;
  // The pair must be replaced before the single CR, or each CR LF would turn into two line breaks.
  normal.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
  // An empty text still adds one empty line, because splitting it gives a single empty part.
  sheet << normal.split(u'\n');
}

QString OrderSheetText(const QStringList& lines) {
  QString text;
  for (const QString& line : lines) text += line + QStringLiteral("\r\n");
  return text;
}

// Decimals are dropped for display only; the calculations keep them. 18000 shows as "18,000".
QString OrderNumber(Currency value) { return FormatCurr(QStringLiteral(",0"), value); }
QString OrderNumber(int value) { return FormatFloat(QStringLiteral(",0"), static_cast<double>(value)); }

QString OrderHtml(const QString& text) { return text.toHtmlEscaped(); }

}  // namespace

// ---- free functions ----

double GetTaxRateOfOrder(const TOrder* order) {
  if (order) return order->TaxRate;
  // A line that belongs to no order takes today's rate, so its tax can differ from one day to the
  // next.
  return GetConsumptionTaxRate(Date());
}

int GetTaxTypeOfOrder(const TOrder* order) {
  if (order) return order->TaxType;
  return Environment ? Environment->TaxType : 1;
}

QString GetOrderStatusName(int status) {
  switch (status) {
    case 0:
      return QStringLiteral("未入荷");
    case 1:
      return QStringLiteral("入荷済");
    case 2:
      return QStringLiteral("キャンセル");
    default:
      return QString();
  }
}

// ---- TOrderItem ----

std::unique_ptr<TOrderItem> TOrderItem::NewFromItem(const TVesmarMenuItem* item) {
  auto line = New();
  line->CreateWithKind(1);
  line->Assign(item);
  // Assign also copies the count and the order when the item is itself an order line, so both are
  // reset after it. The order is set again when the line enters a list.
  line->OrderCount = 0;
  line->Order = nullptr;
  return line;
}

void TOrderItem::Create() {
  TVesmarMenuItem::Create();
  OrderCount = 0;
  Order = nullptr;
}

void TOrderItem::Assign(const TNumberedObject* source) {
  if (auto* s = dynamic_cast<const TOrderItem*>(source)) {
    OrderCount = s->OrderCount;
    // This is the source's order, not the future owner; adding the line to a list replaces it.
    Order = s->Order;
  }
  // Runs for every kind of source: a plain menu item fills the item's fields and leaves OrderCount
  // and Order untouched.
  TVesmarMenuItem::Assign(source);
}

Currency TOrderItem::GetAmount() const { return Cost * OrderCount; }

// GetTax and GetTotal call each other, but in opposite cases: GetTax needs the total only for type
// 2, GetTotal needs the tax only for the other types. Both must keep testing the same type or the
// calls would never end.
Currency TOrderItem::GetTax() const {
  const long double rate = GetTaxRateOfOrder(Order);
  if (GetTaxTypeOfOrder(Order) == 2) {
    const Currency total = GetTotal();
    // The tax contained in the price: a total of 1100 at 10% gives 1100 - 1000 = 100.
    return Currency(total.ToExtended() - total.ToExtended() / (1.0L + rate));
  }
  return OrderWholeYen(GetAmount().ToExtended() * rate);
}

Currency TOrderItem::GetTotal() const {
  if (GetTaxTypeOfOrder(Order) == 2) return GetAmount();
  return OrderWholeYen((GetAmount() + GetTax()).ToExtended());
}

// ---- TOrderItemList ----

int TOrderItemList::AddLine(std::unique_ptr<TOrderItem> line) {
  // A null line is refused with -1 and the list stays as it was.
  if (!line) return -1;
  TOrderItem* raw = line.release();
  AddItem(raw, false);
  return IndexOf(raw);
}

void TOrderItemList::DoItemNotify(TNumberedObject* item, TListNotification action) {
  // AddLine relies on this to point the line at its new order; without it the line would compute
  // its tax from a foreign order or from today's settings.
  if (action == lnAdded)
    if (auto* line = dynamic_cast<TOrderItem*>(item)) line->Order = Order;
  TTypedNumberedList::DoItemNotify(item, action);
}

// ---- TOrder ----

std::unique_ptr<TOrder> TOrder::NewForSupplier(TSupplier* supplier) {
  auto order = New();
  order->SetSupplier(supplier);
  return order;
}

TOrder::~TOrder() = default;

void TOrder::Create() {
  TNumberedObject::Create();
  SetID(-1);
  Shop = CurrentShop;
  // The qualifier is needed because the member Date hides the function of the same name.
  Date = ::Date();
  StockStatus = 0;
  FItems = std::make_unique<TOrderItemList>();
  // Set before any line can be added, since the list hands this pointer on to its lines.
  FItems->Order = this;
  FToLines = std::make_unique<TStringList>();
  ToIndex = 0;
  FSupplier = nullptr;
  Staff = nullptr;
  Memo.clear();
  // The tax type and rate are looked up by Date, so Date has to be set above. Without an
  // Environment the type is 1.
  TaxType = static_cast<uint8_t>(Environment ? Environment->GetTaxTypeOfDate(Date) : 1);
  TaxRate = GetConsumptionTaxRate(Date);
  FractionType = Environment ? Environment->FractionType : 0;
  RoundType = Environment ? Environment->RoundType : 0;
}

void TOrder::Assign(const TNumberedObject* source) {
  // Assigning an order to itself must skip this block, because clearing FItems would destroy the
  // very lines to be copied.
  if (auto* s = dynamic_cast<const TOrder*>(source); s && s != this) {
    ToIndex = s->ToIndex;
    Memo = s->Memo;
    Shop = s->Shop;
    Staff = s->Staff;
    Date = s->Date;
    StockStatus = s->StockStatus;
    TaxRate = s->TaxRate;
    FractionType = s->FractionType;
    RoundType = s->RoundType;
    TaxType = s->TaxType;
    FSupplier = s->FSupplier;
    // The recipient lines are copied as they stand instead of being rebuilt from the supplier, so
    // the copied ToIndex keeps pointing at the same text.
    FToLines->Assign(*s->FToLines);
    FItems->Clear();
    for (TOrderItem* line : *s->FItems) {
      auto copy = TOrderItem::New();
      // The copy still points at the source order here; AddLine below moves it to this one.
      copy->Assign(line);
      FItems->AddLine(std::move(copy));
    }
  }
  TNumberedObject::Assign(source);
}

QString TOrder::GetCaption() const {
  QString caption = ID() >= 1 ? QStringLiteral("No.") + IntToStr(ID()) : QString();
  caption += u' ';
  if (FSupplier) caption += FSupplier->GetCaption() + QStringLiteral(" への注文書");
  return caption;
}

void TOrder::SetSupplier(TSupplier* supplier) {
  FSupplier = supplier;
  FToLines->Clear();
  // Present even without a supplier, so index 0 exists after each call.
  FToLines->Add(QStringLiteral("御中"));
  if (!supplier) return;
  // A nameless person takes no place: if only Person2 has a name, that person is at index 1, not
  // 2.
  for (const QString& person : {supplier->Person1, supplier->Person2})
    if (!person.isEmpty()) FToLines->Add(person + QStringLiteral(" 様"));
}

QString TOrder::GetRecipient() const {
  if (!FSupplier) throw Exception(QStringLiteral("注文書の宛先（仕入先）が選ばれていません。仕入先を選んでください。"));
  // SetSupplier can shorten the lines without touching ToIndex: index 2 kept from a supplier with
  // two named persons raises here for a supplier with one.
  if (ToIndex < 0 || ToIndex >= FToLines->Count())
    throw Exception(QStringLiteral("注文書の宛先が正しく選ばれていません。宛先を選び直してください。"));
  return FSupplier->GetCaption() + u' ' + FToLines->Strings(ToIndex);
}

Currency TOrder::GetSubtotal() const {
  Currency sum;
  for (TOrderItem* line : *FItems) sum += line->GetAmount();
  return sum;
}

Currency TOrder::GetTax() const {
  const Currency subtotal = GetSubtotal();
  if (TaxType == 2) {
    const Currency without = subtotal / (1.0 + TaxRate);
    return RoundAmount(RoundType, subtotal - without);
  }
  // Cutting once on the subtotal can differ from the line taxes: three lines of 105 at 10% show 11
  // each, 33 together, while the order's 31.5 becomes 31 with type 0 and 32 with type 1 or 2.
  return OrderCutByFraction(subtotal * TaxRate, FractionType);
}

Currency TOrder::GetTotal() const {
  if (TaxType == 2) return GetSubtotal();
  return GetSubtotal() + GetTax();
}

void TOrder::MakeSheet(int format, QString& text) const {
  switch (format) {
    case 0:
      // The text is replaced only after the sheet is complete, so if the recipient raises, the
      // caller's text is unchanged.
      text = MakeTextSheet();
      break;
    case 1:
      text = MakeHTMLSheet();
      break;
    default:
      text.clear();
      break;
  }
}

QString TOrder::MakeTextSheet() const {
  const QString separator(39, u'-');
  // A blank before each number column: a count beside a wide amount ("12" and "18,000")
  // never reads as one number ("1218,000").
  const QString row = QStringLiteral("%-20s %6s %3s %6s");
  QStringList sheet;
  sheet << QStringLiteral("=== 注文書 ===") << GetRecipient() << QStringLiteral("以下の商品の注文をお願いいたします。")
        << separator;
  for (TOrderItem* line : *FItems)
    sheet << Format(row, {line->GetCaption(), OrderNumber(line->Cost), OrderNumber(line->OrderCount),
                          OrderNumber(line->GetAmount())});
  sheet << separator;
  // With type 2 the subtotal equals the total, so these two rows are left out.
  if (TaxType != 2) {
    sheet << Format(row, {QStringLiteral("小計"), QString(), QString(), OrderNumber(GetSubtotal())});
    sheet << Format(row, {QStringLiteral("消費税"), QString(), QString(), OrderNumber(GetTax())});
  }
  sheet << Format(row, {QStringLiteral("合計"), QString(), QString(), OrderNumber(GetTotal())});
  sheet << separator;
  OrderAddLines(sheet, Memo);
  sheet << separator << QString();
  sheet << (Shop ? Shop->GetCaption() : QString());
  if (Staff) sheet << Staff->GetFullName();
  return OrderSheetText(sheet);
}

QString TOrder::MakeHTMLSheet() const {
  // The first placeholder is the alignment of the caption cell: left for items, right for the sum
  // rows.
  const QString row = QStringLiteral(
      "<TR><TD align=\"%s\">%s</TD><TD align=\"right\">%s</TD><TD align=\"right\">%s</TD><TD "
      "align=\"right\">%s</TD></TR>");
  QStringList sheet;
  sheet << QStringLiteral("<HTML>") << QStringLiteral("<BODY>") << QStringLiteral("<H4 align=\"center\">注文書</H4>");
  sheet << QStringLiteral("<U>") + OrderHtml(GetRecipient()) + QStringLiteral("</U>");
  sheet << QStringLiteral("<P align=\"right\">") + FormatDateTime(QStringLiteral("yyyy\"年\"mm\"月\"dd\"日\""), Date) +
               QStringLiteral("</P>");
  sheet << QStringLiteral("<P>以下の商品の注文をお願いいたします。</P>");
  sheet << QStringLiteral("<TABLE border=\"1\" cellpadding=\"2\" cellspacing=\"1\" width=\"100%\">");
  sheet << QStringLiteral("<TR bgcolor=\"#EAEAEA\"><TH>商品名</TH><TH>単価</TH><TH>数量</TH><TH>小計</TH></TR>");
  for (TOrderItem* line : *FItems)
    sheet << Format(row, {QStringLiteral("left"), OrderHtml(line->GetCaption()), OrderNumber(line->Cost),
                          OrderNumber(line->OrderCount), OrderNumber(line->GetAmount())});
  const QString right = QStringLiteral("right");
  if (TaxType != 2) {
    sheet << Format(row, {right, QStringLiteral("小計"), QString(), QString(), OrderNumber(GetSubtotal())});
    sheet << Format(row, {right, QStringLiteral("消費税"), QString(), QString(), OrderNumber(GetTax())});
  }
  sheet << Format(row, {right, QStringLiteral("合計"), QString(), QString(), OrderNumber(GetTotal())});
  sheet << QStringLiteral("</TABLE>") << QStringLiteral("<P>備考</P>");
  // Escaping leaves line breaks alone, so the memo still splits into the same lines.
  OrderAddLines(sheet, OrderHtml(Memo));
  sheet << QStringLiteral("<HR>");
  if (Shop) sheet << QStringLiteral("<P><B>") + OrderHtml(Shop->GetCaption()) + QStringLiteral("</B>");
  if (Staff) sheet << QStringLiteral("<P><B>") + OrderHtml(Staff->GetFullName()) + QStringLiteral("</B>");
  sheet << QStringLiteral("</BODY>") << QStringLiteral("</HTML>");
  return OrderSheetText(sheet);
}

// ---- TOrderList ----

Currency TOrderList::GetTaxTotal() const {
  Currency sum;
  // Each order rounds its own tax first: two orders of 1009 at 8%, cut down, give 80 + 80 = 160,
  // while 8% of 2018 would give 161.
  for (TOrder* order : *this) sum += order->GetTax();
  return sum;
}

Currency TOrderList::GetSubtotalTotal() const {
  Currency sum;
  for (TOrder* order : *this) sum += order->GetSubtotal();
  return sum;
}

Currency TOrderList::GetTotalTotal() const {
  Currency sum;
  // With inclusive orders in the list this is not the subtotal sum plus the tax sum: an inclusive
  // order of 1100 at 10% adds 1100 here and 1100 to the subtotals, its tax of 100 being contained
  // in both.
  for (TOrder* order : *this) sum += order->GetTotal();
  return sum;
}

int TOrderList::CountByStatus(int status) const {
  int n = 0;
  for (TOrder* order : *this)
    if (order->StockStatus == status) ++n;
  return n;
}
