/*
 * Gathers retail items into FItems and turns them into a ruled list for preview, print or CSV.
 * SetShop has to run before BuildList, because AddItem looks items up in the shop's list;
 * PreviewItems and PrintItems instead take a list the caller has already made. MakePages and Print
 * both call ResetCounters, cut FItems into pages with LayOutPages and draw them with DrawPage, so
 * screen and paper agree. The bits of Options steer filtering, page breaks, columns and totals
 * throughout, and Grouping decides both the order of collection and the headings.
 */
#include "goods/items/VesmarItemListPrintFm.h"

#include "goods/common/GoodsPageTools.h"
#include "core/model/MenuClasses.h"
#include "core/model/ShopClasses.h"
#include "core/model/StockClasses.h"
#include "master/VesmarMasterDm.h"
#include "platform/rtl/Cp932.h"
#include "platform/rtl/Formats.h"
#include "ui/controls/VesmarDialogs.h"

#include <QCoreApplication>
#include <QFile>
#include <QPainter>
#include <QPointer>

namespace {

// Columns (left, width) in report units over the printable width of 720.
struct TItemPrintColumn {
  int Left;
  int Width;
  Qt::Alignment Align;
};
// Each Left is the previous Left plus Width, and the widths add up to 720, so changing one width
// moves all columns after it. The order must match heads in DrawPage and the list from ItemCells;
// the total line there repeats 376 and 520 as plain numbers.
const TItemPrintColumn ItemPrintColumns[9] = {
    {0, 44, Qt::AlignRight},     {44, 180, Qt::AlignLeft},    {224, 32, Qt::AlignHCenter},
    {256, 32, Qt::AlignHCenter}, {288, 44, Qt::AlignRight},   {332, 44, Qt::AlignRight},
    {376, 104, Qt::AlignLeft},   {480, 40, Qt::AlignRight},   {520, 200, Qt::AlignLeft}};
constexpr int ItemPrintRowHeight = 22;
constexpr int ItemPrintHeadingHeight = 24;
constexpr int ItemPrintLeft = 37;

// Sized in pixels, not points, so the text keeps its proportion to the row heights and column
// widths.
QFont ItemPrintFont(int pixels, bool bold = false) {
  QFont f(QStringLiteral("ＭＳ Ｐゴシック"));
  f.setPixelSize(pixels);
  f.setBold(bold);
  return f;
}

// Groups thousands, so 12000 becomes 12,000; in the CSV that comma makes the field a quoted one.
QString ItemPrintYen(Currency value) { return FormatCurr(QStringLiteral(",0"), value); }

// The stock figure travels as the item's relative object. The result is null when there is none or
// it is of another type, so callers test it before reading OldCount.
const TVesmarStockHistory* ItemPrintMovement(const TVesmarMenuItem* item) {
  return dynamic_cast<const TVesmarStockHistory*>(item->RelativeObject());
}

// The group of an item under the grouping (nil: none), and its record ID (-1 for none).
const TNumberedObject* ItemPrintGroupOf(const TVesmarMenuItem* item, int grouping) {
  if (grouping == 1) return item->Category();
  if (grouping == 2) return item->Supplier;
  return nullptr;
}
int ItemPrintGroupID(const TNumberedObject* group) { return group ? group->ID() : -1; }

// A CSV field, quoted (inner quotes doubled) when it holds a blank, a control character, a
// comma or a double quote.
QString ItemPrintCsvField(const QString& field) {
  bool quote = false;
  // U+3000 is the full-width space, which counts as a blank here; the test below 0x20 also catches
  // tabs and line breaks.
  for (QChar c : field)
    if (c == u' ' || c == u',' || c == u'"' || c.unicode() < 0x20 || c == QChar(0x3000)) quote = true;
  if (!quote) return field;
  QString text = field;
  // Inner quotes are doubled before the outer ones are added, otherwise the outer pair would be
  // doubled too: A "B" becomes "A ""B""".
  text.replace(u'"', QStringLiteral("\"\""));
  return u'"' + text + u'"';
}

}  // namespace

TFormItemListPrint::TFormItemListPrint(QPrinter* printer, QWidget* parent)
    : TFormLRPreview(printer, parent),
      FShopItems(std::make_unique<TVesmarMenuList>(true)),
      FItems(std::make_unique<TVesmarMenuList>(false)) {
  setObjectName(QStringLiteral("FormItemListPrint"));
  setWindowTitle(QStringLiteral("商品一覧"));
}

TFormItemListPrint::~TFormItemListPrint() = default;

// A null shop means all shops together. FItems is emptied first because its entries may come from
// the shop list that is about to be refilled.
void TFormItemListPrint::SetShop(TShop* shop) {
  Shop = shop;
  FItems->Clear();
  if (shop) {
    ShopCaption = shop->GetCaption();
    GetDModuleMaster()->LoadShopItemMenus(shop, FShopItems.get());
  } else {
    ShopCaption = QStringLiteral("全店合計");
    FShopItems->Clear();
    if (ItemMenuList) FShopItems->AssignItems(ItemMenuList);
  }
}

// Without a shop the given item itself is listed if enabled. With one, the shop's item of the same
// ID takes its place, so price, cost and flags are the shop's; an item the shop lacks or has
// disabled is left out.
void TFormItemListPrint::AddItem(TVesmarMenuItem* item) {
  if (!Shop) {
    if (item->GetEnabled()) FItems->AddItem(item, false);
    return;
  }
  TVesmarMenuItem* own = FShopItems->FindByID(item->ID());
  if (!own || !own->GetEnabled()) return;
  // The stock figure hangs on the item passed in, so it is carried over to the shop's item;
  // without this the count and value columns would find no movement.
  own->SetRelativeObject(item->RelativeObject());
  FItems->AddItem(own, false);
}

// Collects in group order first and filters afterwards. LayOutPages relies on this order, since it
// only compares neighbouring items.
void TFormItemListPrint::BuildList() {
  FItems->Clear();
  if (Grouping == 0) {
    if (ItemMenuList)
      for (TVesmarMenuItem* item : *ItemMenuList) AddItem(item);
  } else {
    for (int g = 0; g < Groups.Count(); ++g) {
      if (Grouping == 1) {
        if (auto* category = dynamic_cast<TVesmarCategory*>(Groups.Objects(g)))
          for (TVesmarMenuItem* item : *category->Menus()) AddItem(item);
      } else if (auto* supplier = dynamic_cast<TSupplier*>(Groups.Objects(g))) {
        // Suppliers hold no item list here, so the enabled categories are searched for each
        // supplier and matched by supplier ID.
        if (ItemCategoryList)
          for (TVesmarCategory* category : *ItemCategoryList) {
            if (!category->GetEnabled()) continue;
            for (TVesmarMenuItem* item : *category->Menus())
              if (item->Supplier && item->Supplier->ID() == supplier->ID()) AddItem(item);
          }
      }
    }
  }
  // Runs backwards so that Delete does not shift items still to be checked.
  for (int i = FItems->Count() - 1; i >= 0; --i) {
    const TVesmarMenuItem* item = FItems->GetItem(i);
    const TVesmarStockHistory* movement = ItemPrintMovement(item);
    // Only a known count below 1 drops the item; one without a movement stays.
    bool drop = (Options & 2) && movement && movement->OldCount < 1;
    const bool sale = Options & 4, store = Options & 8;
    // With both bits (4 + 8 = 12) neither flag is checked and even an item with both flags off
    // stays. With 4 alone only ForSale items stay, with 8 alone only ForInner ones, and with
    // neither bit the list ends up empty.
    if (!(sale && store)) {
      if (sale && !item->ForSale) drop = true;
      if (store && !item->ForInner) drop = true;
      if (!sale && !store) drop = true;
    }
    if (drop) FItems->Delete(i);
  }
  RowCount = FItems->Count();
}

// Takes the caller's list as it stands: the stock and use filters of BuildList do not run, and
// with Grouping set the items must already lie in group order. A null list gives an empty report.
void TFormItemListPrint::PreviewItems(TVesmarMenuList* items) {
  FItems->Clear();
  if (items) FItems->AssignRefs(items);
  RowCount = FItems->Count();
  Preview();
}

void TFormItemListPrint::PrintItems(TVesmarMenuList* items) {
  FItems->Clear();
  if (items) FItems->AssignRefs(items);
  RowCount = FItems->Count();
  Print();
}

// A negative count is valued as 0, so it cannot lower the total: cost 300 with count 5 gives 1500,
// with count -2 gives 0.
Currency TFormItemListPrint::StockValue(const TVesmarMenuItem* item) const {
  const TVesmarStockHistory* movement = ItemPrintMovement(item);
  const int count = movement ? std::max(movement->OldCount, 0) : 0;
  return item->Cost * count;
}

QStringList TFormItemListPrint::ItemCells(const TVesmarMenuItem* item) const {
  const TVesmarStockHistory* movement = ItemPrintMovement(item);
  QString group;
  // Under supplier grouping the supplier already stands in the heading row, so the column shows
  // the category instead.
  if (Grouping == 2)
    group = item->Category() ? item->Category()->GetCaption() : QString();
  else
    group = item->Supplier ? item->Supplier->GetCaption() : QString();
  return {QString::number(item->ID()),
          item->GetCaption(),
          item->ForSale ? QStringLiteral("○") : QString(),
          item->ForInner ? QStringLiteral("○") : QString(),
          ItemPrintYen(item->Price),
          ItemPrintYen(item->Cost),
          group,
          (Options & 128) && movement ? QString::number(movement->OldCount) : QString(),
          (Options & 32) ? ItemPrintYen(StockValue(item)) : item->Memo};
}

// Starts with one empty page, so an empty list still yields a sheet. Rows keep pointers to the
// items, so FItems must not change until the pages are drawn.
std::vector<std::vector<TFormItemListPrint::TRow>> TFormItemListPrint::LayOutPages() const {
  std::vector<std::vector<TRow>> pages(1);
  // Headings and items both pass through here and each takes one of the RowsPerPage places.
  auto place = [&pages](TRow row) {
    if (int(pages.back().size()) >= RowsPerPage) pages.emplace_back();
    pages.back().push_back(std::move(row));
  };
  bool started = false;
  const TNumberedObject* current = nullptr;
  for (const TVesmarMenuItem* item : *FItems) {
    if (Grouping == 1 || Grouping == 2) {
      const TNumberedObject* group = ItemPrintGroupOf(item, Grouping);
      // An item without a group has ID -1, the same as the initial null current; started makes
      // sure such an item at the head of the list still gets its heading.
      if (!started || ItemPrintGroupID(group) != ItemPrintGroupID(current)) {
        started = true;
        current = group;
        // Bit 1 starts each group on a new page; the check for an empty page avoids a blank sheet
        // before the first group or after a break.
        if ((Options & 1) && !pages.back().empty()) pages.emplace_back();
        TRow heading;
        heading.Kind = TRow::Group;
        heading.Caption = group ? group->GetCaption() : QString();
        place(heading);
      }
    }
    TRow row;
    row.Kind = TRow::Item;
    row.ItemRecord = item;
    place(row);
  }
  return pages;
}

QString TFormItemListPrint::OutputDateLine() const {
  return FormatDateTime(QStringLiteral("yyyy\"年\"m\"月\"d\"日（\"ddd\"）\""), Now()) + QStringLiteral("出力");
}

QString TFormItemListPrint::StockDateLine() const {
  return FormatDateTime(QStringLiteral("yyyy\"年\"m\"月\"d\"日（\"ddd\"）\""), StockDate) + QStringLiteral("現在の在庫数");
}

// Works down the sheet by y: title at 36, caption line at 60, column headings at 84, rows from 108
// in steps of 22. TotalCost must have been set by ResetCounters beforehand.
void TFormItemListPrint::DrawPage(QPainter& p, const std::vector<TRow>& rows, int pageNo, int pageCount) {
  const int width = 720;
  int y = 36;
  p.setPen(Qt::black);
  p.setFont(ItemPrintFont(15, true));
  p.drawText(QRect(ItemPrintLeft, y, width, 22), Qt::AlignCenter, Title);
  y += 24;
  p.setFont(ItemPrintFont(11));
  p.drawText(QRect(ItemPrintLeft, y, 240, 18), Qt::AlignLeft | Qt::AlignVCenter, ShopCaption);
  if (Options & 64) p.drawText(QRect(ItemPrintLeft + 240, y, 240, 18), Qt::AlignRight | Qt::AlignVCenter, StockDateLine());
  if (Options & 16) p.drawText(QRect(ItemPrintLeft + 480, y, 240, 18), Qt::AlignRight | Qt::AlignVCenter, OutputDateLine());
  y += 24;
  const QString heads[9] = {QStringLiteral("ID"),   QStringLiteral("商品名"), QStringLiteral("店販"),
                            QStringLiteral("在庫"), QStringLiteral("価格"),   QStringLiteral("仕入額"),
                            Grouping == 2 ? QStringLiteral("分　類") : QStringLiteral("仕入先"),
                            (Options & 128) ? QStringLiteral("在庫数") : QString(),
                            (Options & 32) ? QStringLiteral("在庫金額") : QStringLiteral("備考")};
  p.setFont(ItemPrintFont(11, true));
  for (int c = 0; c < 9; ++c) {
    const QRect r(ItemPrintLeft + ItemPrintColumns[c].Left, y, ItemPrintColumns[c].Width, ItemPrintHeadingHeight);
    p.fillRect(r, QColor(0xE0, 0xE0, 0xE0));
    p.drawRect(r);
    p.drawText(r, Qt::AlignCenter, heads[c]);
  }
  y += ItemPrintHeadingHeight;
  p.setFont(ItemPrintFont(10));
  // Counts to RowsPerPage rather than to the rows present, so the frame is equally high on a
  // partly filled page.
  for (int i = 0; i < RowsPerPage; ++i, y += ItemPrintRowHeight) {
    const TRow row = i < int(rows.size()) ? rows[size_t(i)] : TRow();
    if (row.Kind == TRow::Group) {
      const QRect r(ItemPrintLeft, y, width, ItemPrintRowHeight);
      p.fillRect(r, QColor(174, 244, 159));
      p.drawText(QRect(ItemPrintLeft + ItemPrintColumns[1].Left + 2, y, ItemPrintColumns[1].Width * 3, ItemPrintRowHeight),
                 Qt::AlignLeft | Qt::AlignVCenter, row.Caption);
      continue;
    }
    const QStringList cells = row.Kind == TRow::Item ? ItemCells(row.ItemRecord) : QStringList(9, QString());
    for (int c = 0; c < 9; ++c) {
      const QRect r(ItemPrintLeft + ItemPrintColumns[c].Left, y, ItemPrintColumns[c].Width, ItemPrintRowHeight);
      // Each cell draws only its left edge; the line after the cell loop closes the right side,
      // and the one after the row loop the bottom.
      p.drawLine(r.topLeft(), r.bottomLeft());
      Qt::Alignment align = ItemPrintColumns[c].Align;
      // The last column holds either the stock value or the memo, so its alignment follows bit 32
      // and overrides the table.
      if (c == 8) align = (Options & 32) ? Qt::AlignRight : Qt::AlignLeft;
      p.drawText(r.adjusted(2, 0, -2, 0), align | Qt::AlignVCenter, cells[c]);
    }
    p.drawLine(ItemPrintLeft + width, y, ItemPrintLeft + width, y + ItemPrintRowHeight);
  }
  p.drawLine(ItemPrintLeft, y, ItemPrintLeft + width, y);
  y += 6;
  // The total covers the whole list, so it appears on the last page only, below the value column.
  if ((Options & 32) && pageNo == pageCount) {
    p.setFont(ItemPrintFont(11, true));
    p.drawText(QRect(ItemPrintLeft + 376, y, 144, 22), Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("在庫金額の合計"));
    p.drawText(QRect(ItemPrintLeft + 520, y, 200, 22), Qt::AlignRight | Qt::AlignVCenter, ItemPrintYen(TotalCost));
  }
  p.setFont(ItemPrintFont(10));
  if (pageCount >= 2)
    p.drawText(QRect(ItemPrintLeft, 1123 - 36 - 30, width, 30), Qt::AlignCenter, QStringLiteral("- %1 -").arg(pageNo));
}

// The total is summed over FItems before drawing, not while rows are drawn, so drawing a page
// again cannot count items twice.
void TFormItemListPrint::ResetCounters() {
  RowIndex = 0;
  CurrentGroup = nullptr;
  TotalCost = Currency();
  if (Options & 32)
    for (const TVesmarMenuItem* item : *FItems) TotalCost += StockValue(item);
}

void TFormItemListPrint::MakePages() {
  ResetCounters();
  const auto pages = LayOutPages();
  LightRep1.Title = Title;
  LightRep1.BeginLayout();
  for (size_t i = 0; i < pages.size(); ++i) {
    const std::vector<TRow>& rows = pages[i];
    const int pageNo = int(i) + 1, count = int(pages.size());
    // The callback refers to rows inside pages, so it must have run before pages goes out of scope
    // at the end of the method.
    LightRep1.LayoutPage([this, &rows, pageNo, count](QPainter& p) { DrawPage(p, rows, pageNo, count); });
  }
  LightRep1.EndLayout();
  RowIndex = RowCount;
}

void TFormItemListPrint::Preview() {
  TFormLRPreview::Preview();
  Dialogs().ExecForm(*this, QStringLiteral("TFormItemListPrint"));
}

void TFormItemListPrint::Print() {
  TFormLRPreview::Print();
  ResetCounters();
  const auto pages = LayOutPages();
  LightRep1.Title = Title;
  LightRep1.BeginPrint();
  for (size_t i = 0; i < pages.size(); ++i) {
    // The break comes before each page except the first, so no empty sheet is printed at either
    // end.
    if (i > 0) LightRep1.NewPage();
    CurrentPage = int(i) + 1;
    const std::vector<TRow>& rows = pages[i];
    const int pageNo = int(i) + 1, count = int(pages.size());
    LightRep1.PrintPage([this, &rows, pageNo, count](QPainter& p) { DrawPage(p, rows, pageNo, count); });
  }
  LightRep1.EndPrint();
  RowIndex = RowCount;
}

// Writes the items in FItems order without group headings; the category and supplier columns carry
// that information. Returns 0, or 1 when the file cannot be opened or not all bytes are written.
// An existing file is overwritten.
int TFormItemListPrint::ExportCsv(const QString& fileName) {
  QStringList lines;
  QString heading = QStringLiteral("商品ID,分類,商品名,店販,在庫,価格,仕入額,仕入先,在庫数");
  if (Options & 32) heading += QStringLiteral(",在庫金額");
  lines << heading;
  for (const TVesmarMenuItem* item : *FItems) {
    const TVesmarStockHistory* movement = ItemPrintMovement(item);
    const QStringList fields{QString::number(item->ID()),
                             item->Category() ? item->Category()->GetCaption() : QString(),
                             item->GetCaption(),
                             item->ForSale ? QStringLiteral("○") : QString(),
                             item->ForInner ? QStringLiteral("○") : QString(),
                             ItemPrintYen(item->Price),
                             ItemPrintYen(item->Cost),
                             item->Supplier ? item->Supplier->GetCaption() : QString(),
                             movement ? QString::number(movement->OldCount) : QString(),
                             (Options & 32) ? ItemPrintYen(StockValue(item)) : QString()};
    QStringList quoted;
    for (const QString& f : fields) quoted << ItemPrintCsvField(f);
    lines << quoted.join(u',');
  }
  QFile file(fileName);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return 1;
  const QByteArray bytes = ToCp932(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
  return file.write(bytes) == bytes.size() ? 0 : 1;
}

TFormItemListPrint* GetFormItemListPrint() {
  // The QPointer turns null when the form is destroyed, so a later call does not meet a dangling
  // pointer.
  static QPointer<TFormItemListPrint> form;
  return GoodsPrintForm(form);
}
