/*
 * Paints a purchase order page by page, for the screen preview and for the printer. Prepare stores
 * the order and resets the counters; after that MakePages and Print both run DrawPage once for
 * each page from 1 to CountPages, so both outputs share one layout. DrawPage does the geometry and
 * takes its strings from RowTexts, TotalRowTexts, FooterText and ShopInfoText. The order is only
 * pointed to, so it must stay alive until the preview is closed or the job has ended.
 */
#include "goods/orders/VesmarOrderPrintFm.h"

#include "goods/common/GoodsPageTools.h"
#include "core/model/ShopClasses.h"
#include "database/goods/VesmarOrders.h"
#include "platform/rtl/Formats.h"
#include "ui/controls/VesmarDialogs.h"

#include <QCoreApplication>
#include <QPainter>
#include <QPointer>

namespace {

// Units are those of the 794 x 1123 sheet set in the constructor. The band leaves equal margins:
// 37 + 720 = 757, and 794 - 757 = 37 on the right.
constexpr int OrderPrintLeft = 37;
constexpr int OrderPrintWidth = 720;
constexpr int OrderPrintRowHeight = 23;
// The headings end at 273 + 26 = 299, just above this; 26 rows of 23 end at 301 + 598 = 899, above
// the total row at 921. A change to RowsPerPage or the row height has to keep that room.
constexpr int OrderPrintGridTop = 301;
// The heading columns: left edge and width within the band.
constexpr int OrderPrintColLeft[5] = {0, 280, 360, 440, 520};
// Each left edge is the one before plus its width, and the last column ends at 520 + 200 = 720,
// the band width; change both arrays together.
constexpr int OrderPrintColWidth[5] = {280, 80, 80, 80, 200};

QFont OrderPrintFont(int pixels, bool bold = false, bool underline = false) {
  QFont f(QStringLiteral("ＭＳ Ｐゴシック"));
  f.setPixelSize(pixels);
  f.setBold(bold);
  f.setUnderline(underline);
  return f;
}

QString OrderPrintYen(Currency value) { return FormatCurr(QStringLiteral(",0"), value); }

QRect OrderPrintCell(int col, int top, int height = OrderPrintRowHeight) {
  return QRect(OrderPrintLeft + OrderPrintColLeft[col], top, OrderPrintColWidth[col], height);
}

}  // namespace

TFormOrderPrint::TFormOrderPrint(QPrinter* printer, QWidget* parent) : TFormLRPreview(printer, parent) {
  setObjectName(QStringLiteral("FormOrderPrint"));
  // A4 portrait at 96 dots per inch: 210 mm gives 794 and 297 mm gives 1123, rounded.
  LightRep1.Width = 794;
  LightRep1.Height = 1123;
}

// Has to run before pages are made or printed, as the Preview and Print without an argument use
// whatever order is stored here. A null order is accepted and leaves caption and title without a
// name.
void TFormOrderPrint::Prepare(TOrder* order) {
  Order = order;
  setWindowTitle(QStringLiteral("印刷プレビュー（") + (order ? order->GetCaption() : QString()) + QStringLiteral("）"));
  LightRep1.Title = order ? order->GetCaption() : QString();
  LineIndex = 0;
  Finished = false;
  PageNo = 1;
  LastPage = 0;
}

int TFormOrderPrint::CountPages() const {
  // Example with 26 rows a page: 25 lines and the tax row fill one page (25 / 26 + 1 = 1), while
  // 26 lines push the tax row to page 2. No lines, or no order, still give one page.
  const int lines = Order ? Order->Items()->Count() : 0;
  // The row after the last line (the tax row) ends the order.
  return lines / RowsPerPage + 1;
}

// Rows past the tax row come back as five empty strings, so DrawPage can index the cells and draw
// the empty boxes without asking where the order ends.
QStringList TFormOrderPrint::RowTexts(int rowIndex) const {
  QStringList cells(5, QString());
  if (!Order) return cells;
  const int lines = Order->Items()->Count();
  if (rowIndex < lines) {
    const TOrderItem* line = Order->Items()->GetItem(rowIndex);
    cells[0] = line->GetCaption();
    cells[1] = OrderPrintYen(line->Cost);
    cells[2] = FormatFloat(QStringLiteral(",0"), static_cast<double>(line->OrderCount));
    cells[3] = OrderPrintYen(line->GetAmount());
    cells[4] = line->Memo;
  } else if (rowIndex == lines && Order->TaxType != 2) {
    cells[0] = QStringLiteral("消費税");
    cells[3] = OrderPrintYen(Order->GetTax());
  }
  return cells;
}

QStringList TFormOrderPrint::TotalRowTexts(int pageNo) const {
  if (pageNo == CountPages()) return {QStringLiteral("合　計"), Order ? OrderPrintYen(Order->GetTotal()) : QString()};
  return {QStringLiteral("以下次ページ"), QString()};
}

QString TFormOrderPrint::FooterText(int pageNo) const {
  // A one-page order carries no number.
  if (CountPages() == 1) return QString();
  return QStringLiteral("- %1 -").arg(pageNo);
}

QString TFormOrderPrint::ShopInfoText() const {
  if (!Order || !Order->Shop) return QString();
  const TAddress* a = Order->Shop->Address();
  const QString crlf = QStringLiteral("\r\n");
  QString text = QStringLiteral("〒") + a->GetPostNo() + crlf + a->Address1() + crlf + a->Address2() + crlf +
                 QStringLiteral("TEL ") + a->Tel1 + QStringLiteral("  FAX ") + a->Fax + crlf;
  if (Order->Staff) text += QStringLiteral("担当者 ") + Order->Staff->GetFullName();
  return text;
}

void TFormOrderPrint::DrawPage(QPainter& p, int pageNo) {
  if (!Order) return;
  p.setPen(Qt::black);
  // Title band: the heading, the recipient and the date.
  p.setFont(OrderPrintFont(21, true));
  p.drawText(QRect(OrderPrintLeft, 37, OrderPrintWidth, 28), Qt::AlignCenter, QStringLiteral("注　文　書"));
  p.setFont(OrderPrintFont(19, false, true));
  QString recipient;
  try {
    recipient = Order->GetRecipient();
  } catch (const std::exception&) {
    recipient.clear();  // an order without a supplier has no recipient line
  }
  p.drawText(QRect(OrderPrintLeft, 80, OrderPrintWidth - 208, 26), Qt::AlignLeft | Qt::AlignVCenter, recipient);
  p.setFont(OrderPrintFont(13));
  p.drawText(QRect(OrderPrintLeft + OrderPrintWidth - 208, 80, 208, 26), Qt::AlignRight | Qt::AlignVCenter,
             FormatDateTime(QStringLiteral("gge\"年\"m\"月\"d\"日\""), Order->Date));
  // The shop, its contact text, and the request.
  p.setFont(OrderPrintFont(15, true));
  p.drawText(QRect(OrderPrintLeft, 137, 320, 20), Qt::AlignLeft | Qt::AlignVCenter,
             Order->Shop ? Order->Shop->GetCaption() : QString());
  p.setFont(OrderPrintFont(11));
  QString info = ShopInfoText();
  info.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  p.drawText(QRect(OrderPrintLeft, 158, 320, 80), Qt::AlignLeft | Qt::AlignTop, info);
  p.setFont(OrderPrintFont(12));
  p.drawText(QRect(OrderPrintLeft + 320, 180, 400, 24), Qt::AlignRight | Qt::AlignVCenter,
             QStringLiteral("下記のとおり発注いたします。よろしくお願いいたします。"));
  // The order total.
  p.setFont(OrderPrintFont(15, true));
  p.drawText(QRect(OrderPrintLeft, 241, 400, 24), Qt::AlignLeft | Qt::AlignVCenter,
             QStringLiteral("合　計　") + Format(QStringLiteral("%m"), {Order->GetTotal()}) + QStringLiteral(" ．－"));
  // Headings.
  const char* heads[5] = {"商品名", "単価", "数量", "金額", "備考"};
  p.setFont(OrderPrintFont(12, true));
  for (int c = 0; c < 5; ++c) {
    const QRect r = OrderPrintCell(c, 273, 26);
    p.drawRect(r);
    p.drawText(r, Qt::AlignCenter, QString::fromUtf8(heads[c]));
  }
  // The rows of this page.
  p.setFont(OrderPrintFont(12));
  // Rows count on through the order: page 2 starts at (2 - 1) * 26 = 26, the 27th row.
  const int first = (pageNo - 1) * RowsPerPage;
  for (int i = 0; i < RowsPerPage; ++i) {
    const int top = OrderPrintGridTop + i * OrderPrintRowHeight;
    const QStringList cells = RowTexts(first + i);
    for (int c = 0; c < 5; ++c) {
      const QRect r = OrderPrintCell(c, top);
      p.drawRect(r);
      const Qt::Alignment align = c >= 1 && c <= 3 ? Qt::AlignRight : Qt::AlignLeft;
      p.drawText(r.adjusted(4, 0, -4, 0), align | Qt::AlignVCenter, cells[c]);
    }
  }
  // The total row.
  const QStringList total = TotalRowTexts(pageNo);
  p.setFont(OrderPrintFont(12, true));
  // The caption box spans the first three columns (0 to 440), so that the sum stands under the
  // amount column.
  const QRect caption(OrderPrintLeft, 921, OrderPrintColLeft[3], 26);
  p.drawRect(caption);
  p.drawText(caption, Qt::AlignCenter, total[0]);
  const QRect amount = OrderPrintCell(3, 921, 26);
  p.drawRect(amount);
  p.drawText(amount.adjusted(4, 0, -4, 0), Qt::AlignRight | Qt::AlignVCenter, total[1]);
  // The memo.
  p.setFont(OrderPrintFont(12, true));
  p.drawText(QRect(OrderPrintLeft, 950, OrderPrintWidth, 20), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("特記事項"));
  p.setFont(OrderPrintFont(11));
  QString memo = Order->Memo;
  memo.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  p.drawRect(QRect(OrderPrintLeft, 972, OrderPrintWidth, 78));
  p.drawText(QRect(OrderPrintLeft + 4, 974, OrderPrintWidth - 8, 74), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, memo);
  // The footer.
  p.setFont(OrderPrintFont(11));
  p.drawText(QRect(OrderPrintLeft, 1056, OrderPrintWidth, 20), Qt::AlignCenter, FooterText(pageNo));
}

void TFormOrderPrint::MakePages() {
  LightRep1.BeginLayout();
  for (int page = 1; page <= CountPages(); ++page)
    LightRep1.LayoutPage([this, page](QPainter& p) { DrawPage(p, page); });
  LightRep1.EndLayout();
  Finished = true;
  LastPage = CountPages();
}

void TFormOrderPrint::Preview(TOrder* order) {
  Prepare(order);
  Preview();
}

void TFormOrderPrint::Preview() {
  TFormLRPreview::Preview();
  Dialogs().ExecForm(*this, QStringLiteral("TFormOrderPrint"));
}

void TFormOrderPrint::Print(TOrder* order) {
  // The order is stored before the question, so a cancelled print still leaves it as the current
  // one. An unset AskPrintDialog counts as a refusal.
  Prepare(order);
  if (!AskPrintDialog || !AskPrintDialog(*LightRep1.Printer())) return;
  Print();
}

void TFormOrderPrint::Print() {
  TFormLRPreview::Print();
  LightRep1.BeginPrint();
  for (int page = 1; page <= CountPages(); ++page) {
    // The break comes before each page but the first, which leaves no empty sheet at the end.
    if (page > 1) LightRep1.NewPage();
    PageNo = page;
    CurrentPage = page;
    LightRep1.PrintPage([this, page](QPainter& p) { DrawPage(p, page); });
  }
  LightRep1.EndPrint();
  Finished = true;
  LastPage = CountPages();
}

TFormOrderPrint* GetFormOrderPrint() {
  // QPointer goes null when the form is destroyed, so no later call gets a stale pointer.
  static QPointer<TFormOrderPrint> form;
  return GoodsPrintForm(form);
}
