/*
 * Lays out a slip list as landscape pages for the preview and the printer. SetSlipList flattens
 * the slips into FLines, and page count, row texts and drawing all work from those lines. Only a
 * pointer to the list is kept and slips are looked up by index while drawing, so the list must
 * stay alive and unchanged until the output is done. The title and the list have to be set before
 * Preview or Print. MakePages and Print both go through DrawPage, which keeps screen and paper
 * alike.
 */
#include "backoffice/slips/VesmarSlipListPrintFm.h"

#include "core/model/CustomerClasses.h"
#include "core/model/ShopClasses.h"
#include "core/model/TaxRules.h"
#include "core/model/VesmarSlipClasses.h"
#include "platform/rtl/Formats.h"
#include "slips/queries/VesmarSlipQueries.h"
#include "slips/storage/VesmarSlipDm.h"
#include "ui/controls/VesmarDialogs.h"

#include <QCoreApplication>
#include <QPainter>
#include <QPointer>

namespace {

// Widths of the 13 line items in page pixels (landscape A4 less the margins).
constexpr int PrintColumnWidths[13] = {34, 50, 56, 150, 76, 76, 76, 66, 76, 50, 90, 24, 127};
// With RowsPerPage at 50 a page needs 26 + 16 + 50 * 12 + 16 + 8 + 16 = 682 pixels. That leaves
// 112 of the 794 for the top and bottom margins, so a larger row height or row count soon runs off
// the page.
constexpr int PrintRowHeight = 12;
constexpr int PrintTitleHeight = 26;
constexpr int PrintHeaderHeight = 16;

QFont PrintFont(int pixelSize, bool bold = false) {
  QFont f(QStringLiteral("ＭＳ Ｐゴシック"));
  f.setPixelSize(pixelSize);
  f.setBold(bold);
  return f;
}

QString Yen(Currency value) { return FormatCurr(QStringLiteral(",0"), value); }

// The number and money items are set to the right; the name (3) and items 9 to 12 stay left.
bool RightAligned(int item) { return item == 0 || item == 1 || item == 2 || (item >= 4 && item <= 8); }

}  // namespace

TFormSlipListPrint::TFormSlipListPrint(QPrinter* printer, QWidget* parent) : TFormLRPreview(printer, parent) {
  setObjectName(QStringLiteral("FormSlipListPrint"));
  setWindowTitle(QStringLiteral("伝票一覧印刷プレビュー"));
  // The 13 column widths add up to 951, which leaves 172 of the 1123 pixels for the left and right
  // margins.
  LightRep1.Width = 1123;
  LightRep1.Height = 794;
}

void TFormSlipListPrint::SetSlipList(TVesmarSlipList* slips) {
  FSlips = slips;
  // Cleared before the null test, so passing null leaves an empty report and not the lines of the
  // previous list.
  FLines.clear();
  if (!slips) return;
  for (int i = 0; i < slips->Count(); ++i) {
    const int entries = slips->GetItem(i)->VisitTypes()->Count();
    // Every slip gets at least one line, also one without visit-kind entries.
    const int lines = std::max(1, entries);
    // A slip without entries followed by one with two gives {0, -1, first, last}, {1, 0, first},
    // {1, 1, last}. A single line is both first and last, so it carries the figures and the
    // closing rule.
    for (int j = 0; j < lines; ++j) FLines.push_back({i, entries > 0 ? j : -1, j == 0, j == lines - 1});
  }
}

int TFormSlipListPrint::CountPages() const {
  const int n = static_cast<int>(FLines.size());
  // Rounds up: 50 lines give 99 / 50 = 1 page, 51 give 100 / 50 = 2. An empty list still gives one
  // page, which carries the zero totals.
  return n <= 0 ? 1 : (n + RowsPerPage - 1) / RowsPerPage;
}

QStringList TFormSlipListPrint::LineTexts(int lineIndex) const {
  QStringList texts(13, QString());
  // DrawPage asks for all 50 rows of a page, also those past the end, and indexes the result
  // without a check. The list returned must therefore always have 13 items.
  if (!FSlips || lineIndex < 0 || lineIndex >= static_cast<int>(FLines.size())) return texts;
  const TLine& line = FLines[size_t(lineIndex)];
  const TVesmarSlip* slip = FSlips->GetItem(line.SlipIndex);
  if (line.First) {
    const TCustomer* customer = slip->Customer();
    texts[0] = QString::number(line.SlipIndex + 1);
    texts[1] = QString::number(slip->ID());
    // A customer whose ID is below 1 is printed by name with the ID column left empty.
    texts[2] = customer && customer->ID() >= 1 ? QString::number(customer->ID()) : QString();
    texts[3] = customer ? customer->GetFullName() : QString();
    texts[4] = Yen(slip->GetSales(4));
    texts[5] = Yen(slip->GetSales(5));
    // The subtotal without tax is derived as the total with tax less the tax, the same two figures
    // printed in items 8 and 7.
    texts[6] = Yen(slip->GetSales(3) - slip->GetSales(2));
    texts[7] = Yen(slip->GetSales(2));
    texts[8] = Yen(slip->GetSales(3));
    texts[9] = slip->GetPayMethodText();
  }
  if (line.EntryIndex >= 0) {
    const TVesmarSlipVisitType* entry = slip->VisitTypes()->GetItem(line.EntryIndex);
    texts[10] = entry->GetCaption();
    // Only one mark fits the column, and a claim takes precedence over a nomination.
    texts[11] = entry->IsClaim ? QStringLiteral("ク") : (entry->Nominated ? QStringLiteral("指") : QString());
    texts[12] = entry->Staff ? entry->Staff->GetFullName() : QString();
  }
  return texts;
}

QStringList TFormSlipListPrint::TotalTexts(int pageNo) const {
  QStringList texts(8, QString());
  // Pages before the last get only the continuation note in item 7; the other seven items stay
  // empty.
  if (pageNo < CountPages()) {
    texts[7] = QStringLiteral("以下次ページ");
    return texts;
  }
  const int count = FSlips ? FSlips->Count() : 0;
  int techCount = 0;
  Currency tech, item, without, tax, total;
  TDateTime first = 0, last = 0;
  // The sums run over the whole list and not over the lines of this page. Counting slips instead
  // of report lines keeps a slip with several entries from being added more than once.
  for (int i = 0; i < count; ++i) {
    TVesmarSlip* slip = FSlips->GetItem(i);
    if (slip->HasTechs()) ++techCount;
    tech += slip->GetSales(4);
    item += slip->GetSales(5);
    without += slip->GetSales(3) - slip->GetSales(2);
    tax += slip->GetSales(2);
    total += slip->GetSales(3);
    // The first slip sets both ends of the period. Without the i == 0 test the starting value 0
    // would remain as the earliest date.
    if (i == 0 || slip->Date < first) first = slip->Date;
    if (i == 0 || slip->Date > last) last = slip->Date;
  }
  // An empty list has no dates of its own, so today's date is used to look up the tax type.
  if (count == 0) first = last = Date();
  uint8_t taxType = 0;
  double rate = 0;
  const int shop = CurrentShop ? CurrentShop->ID() : 0;
  // Fills taxType for the period from the earliest to the latest slip; the note in item 7 is
  // worded from it.
  GetTaxTypeOfPeriod(*GetDModuleSlip(), shop, shop, first, last, 0, taxType, rate);
  texts[0] = QStringLiteral("合計");
  texts[1] = FormatFloat(QStringLiteral(",0"), double(count)) + QStringLiteral("件の伝票(技術客") +
             FormatFloat(QStringLiteral(",0"), double(techCount)) + QStringLiteral("件)");
  texts[2] = Yen(tech);
  texts[3] = Yen(item);
  texts[4] = Yen(without);
  texts[5] = Yen(tax);
  texts[6] = Yen(total);
  texts[7] = QStringLiteral("※技術・店販売上は") + GetTaxTypeName(taxType, 0);
  return texts;
}

QString TFormSlipListPrint::FooterText(int pageNo) const {
  return CountPages() >= 2 ? QStringLiteral("- %1 -").arg(pageNo) : QString();
}

void TFormSlipListPrint::DrawPage(QPainter& p, int pageNo) {
  const int left = LightRep1.MarginLeft;
  const int width = LightRep1.Width - LightRep1.MarginLeft - LightRep1.MarginRight;
  int y = LightRep1.MarginTop;
  p.setPen(Qt::black);
  p.setFont(PrintFont(13, true));
  p.drawText(QRect(left, y, width, PrintTitleHeight), Qt::AlignLeft | Qt::AlignVCenter, FTitle);
  y += PrintTitleHeight;
  // Header band: the captions over the item columns (the visit-kind items share "担当者").
  const char* heads[] = {"伝票No",   "顧客ID", "顧客名",   "技術売上", "店販売上",
                         "税抜小計", "消費税", "税込合計", "支払",     "担当者"};
  // Each pair is a first column and an end column that is not included. {3, 4} starts at 34 + 50 +
  // 56 = 140 and is 150 wide; {10, 13} puts one caption over 90 + 24 + 127 = 241 pixels.
  const int spans[][2] = {{0, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 6}, {6, 7}, {7, 8}, {8, 9}, {9, 10}, {10, 13}};
  p.setFont(PrintFont(10, true));
  for (int h = 0; h < 10; ++h) {
    int x = left;
    for (int c = 0; c < spans[h][0]; ++c) x += PrintColumnWidths[c];
    int w = 0;
    for (int c = spans[h][0]; c < spans[h][1]; ++c) w += PrintColumnWidths[c];
    const QRect r(x, y, w, PrintHeaderHeight);
    p.fillRect(r, QColor(0xE0, 0xE0, 0xE0));
    p.drawRect(r);
    p.drawText(r, Qt::AlignCenter, QString::fromUtf8(heads[h]));
  }
  y += PrintHeaderHeight;
  p.setFont(PrintFont(10));
  const int firstLine = (pageNo - 1) * RowsPerPage;
  for (int row = 0; row < RowsPerPage; ++row, y += PrintRowHeight) {
    const int index = firstLine + row;
    const QStringList texts = LineTexts(index);
    // The bounds test comes first because the rows after the last line have no entry in FLines.
    const bool closes = index < static_cast<int>(FLines.size()) && FLines[size_t(index)].Last;
    int x = left;
    for (int c = 0; c < 13; ++c) {
      const QRect r(x, y, PrintColumnWidths[c], PrintRowHeight);
      // The side lines are drawn for unused rows too, so the column frame reaches the totals band
      // on a short last page.
      p.drawLine(r.topLeft(), r.bottomLeft());
      p.drawLine(r.topRight(), r.bottomRight());
      if (closes) p.drawLine(r.bottomLeft(), r.bottomRight());
      p.drawText(r.adjusted(2, 0, -2, 0),
                 (RightAligned(c) ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter, texts[c]);
      x += PrintColumnWidths[c];
    }
  }
  // Totals band: 合計 under the number columns, the counts under the name, the sums under
  // their columns and the note under the rest.
  const QStringList totals = TotalTexts(pageNo);
  const bool lastPage = pageNo >= CountPages();
  // Eight bands over the same 13 columns, again with the end not included. {0, 3} is 140 pixels
  // wide, and {9, 13} gives the note 50 + 90 + 24 + 127 = 291.
  const int spansTotal[][2] = {{0, 3}, {3, 4}, {4, 5}, {5, 6}, {6, 7}, {7, 8}, {8, 9}, {9, 13}};
  p.setFont(PrintFont(10, lastPage));
  for (int t = 0; t < 8; ++t) {
    int x = left;
    for (int c = 0; c < spansTotal[t][0]; ++c) x += PrintColumnWidths[c];
    int w = 0;
    for (int c = spansTotal[t][0]; c < spansTotal[t][1]; ++c) w += PrintColumnWidths[c];
    const QRect r(x, y, w, PrintHeaderHeight);
    if (lastPage) p.drawRect(r);
    const bool right = t >= 2 && t <= 6;
    p.drawText(r.adjusted(2, 0, -2, 0), (right ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter,
               totals[t]);
  }
  y += PrintHeaderHeight + 8;
  p.setFont(PrintFont(10));
  const QString footer = FooterText(pageNo);
  if (!footer.isEmpty()) p.drawText(QRect(left, y, width, PrintHeaderHeight), Qt::AlignCenter, footer);
}

void TFormSlipListPrint::MakePages() {
  const int pages = CountPages();
  LightRep1.Title = FTitle;
  LightRep1.BeginLayout();
  // Each page is laid out between BeginLayout and EndLayout; the page number is captured by value,
  // so each drawing callback keeps its own.
  for (int page = 1; page <= pages; ++page)
    LightRep1.LayoutPage([this, page](QPainter& p) { DrawPage(p, page); });
  LightRep1.EndLayout();
  ItemCount = static_cast<int>(FLines.size());
}

void TFormSlipListPrint::Preview() {
  TFormLRPreview::Preview();
  Dialogs().ExecForm(*this, QStringLiteral("TFormSlipListPrint"));
}

void TFormSlipListPrint::Print() {
  TFormLRPreview::Print();
  const int pages = CountPages();
  LightRep1.Title = FTitle;
  LightRep1.BeginPrint();
  for (int page = 1; page <= pages; ++page) {
    // NewPage is called between pages only: three pages take two calls, and no blank sheet
    // precedes the first.
    if (page > 1) LightRep1.NewPage();
    CurrentPage = page;
    LightRep1.PrintPage([this, page](QPainter& p) { DrawPage(p, page); });
  }
  LightRep1.EndPrint();
}

TFormSlipListPrint* GetFormSlipListPrint() {
  static QPointer<TFormSlipListPrint> form;
  // The QPointer turns null when the form is destroyed, so a later call builds and initialises a
  // new one instead of returning a dangling pointer.
  if (!form) {
    form = new TFormSlipListPrint();
    form->Init();
    if (auto* app = QCoreApplication::instance())
      QObject::connect(app, &QCoreApplication::aboutToQuit, form.data(), &QObject::deleteLater);
  }
  return form;
}
