/*
 * Turns the stock totals into a paged print, a preview or a CSV file. BuildRows sorts Source and
 * filters it by the ticked groups into FRows, which all outputs share, so it must run again after
 * a change of Source, Grouping or Groups. LayOutPages splits FRows into pages of lines and
 * headings, and DrawPage paints one such page for both the layout in MakePages and the printer in
 * Print. ExportCsv writes FRows directly, without headings of groups or a total.
 */
#include "goods/totals/VesmarItemTotalPrintFm.h"

#include "core/model/MenuClasses.h"
#include "core/model/StockClasses.h"
#include "goods/common/GoodsPageTools.h"
#include "platform/rtl/Cp932.h"
#include "platform/rtl/Formats.h"
#include "ui/controls/VesmarDialogs.h"

#include <QFile>
#include <QPainter>
#include <QPointer>

#include <algorithm>
#include <climits>

namespace {

// Columns (left, width) in report units over the printable width of 720.
struct TItemTotalPrintColumn {
  int Left;
  int Width;
  Qt::Alignment Align;
};
// The columns adjoin without gaps: each Left is the Left plus Width of the one before, and the
// last ends at 540 + 180 = 720. Changing a width means moving the columns after it and keeping
// that sum equal to ItemTotalPrintWidth, where DrawPage puts the right border.
const TItemTotalPrintColumn ItemTotalPrintColumns[7] = {
    {0, 48, Qt::AlignRight},    {48, 220, Qt::AlignLeft},   {268, 56, Qt::AlignRight}, {324, 80, Qt::AlignRight},
    {404, 56, Qt::AlignRight},  {460, 80, Qt::AlignRight},  {540, 180, Qt::AlignLeft}};
constexpr int ItemTotalPrintLeft = 37;
constexpr int ItemTotalPrintWidth = 720;
constexpr int ItemTotalPrintRowHeight = 22;

QString ItemTotalPrintCount(int value) { return FormatFloat(QStringLiteral(",0"), static_cast<double>(value)); }
QString ItemTotalPrintYen(Currency value) { return FormatCurr(QStringLiteral(",0"), value); }

// Null means no grouping, no item, or an item without a category or supplier.
const TNumberedObject* ItemTotalPrintGroup(const TVesmarStockHistory* row, int grouping) {
  const TVesmarMenuItem* item = row->Item();
  if (!item) return nullptr;
  if (grouping == 1) return item->Category();
  if (grouping == 2) return item->Supplier;
  return nullptr;
}

}  // namespace

TFormItemTotalPrint::TFormItemTotalPrint(QPrinter* printer, QWidget* parent)
    : TFormLRPreview(printer, parent), FRows(std::make_unique<TVesmarStockHistoryList>(false)) {
  setObjectName(QStringLiteral("FormItemTotalPrint"));
  setWindowTitle(QStringLiteral("入出庫集計印刷"));
}

TFormItemTotalPrint::~TFormItemTotalPrint() = default;

// Gives 0 for a row without a group, which can't be told from a group whose ID is 0; callers that
// care also ask ItemTotalPrintGroup.
int TFormItemTotalPrint::GroupID(const TVesmarStockHistory* row) const {
  const TNumberedObject* group = ItemTotalPrintGroup(row, Grouping);
  return group ? group->ID() : 0;
}

void TFormItemTotalPrint::BuildRows() {
  FRows->Clear();
  if (!Source) return;
  std::vector<TVesmarStockHistory*> rows;
  for (TVesmarStockHistory* m : *Source) rows.push_back(m);
  // Sort key: the row's own ID without grouping, else the ID of its group.
  auto key = [this](const TVesmarStockHistory* m) {
    if (Grouping == 0) return m->ID();
    const TNumberedObject* group = ItemTotalPrintGroup(m, Grouping);
    return group ? group->ID() : INT_MIN;  // without a group first
  };
  // The stable sort keeps the order of Source within a group. Rows 5, 7 and 9 in groups 2, 1 and 2
  // come out as 7, 5, 9.
  std::stable_sort(rows.begin(), rows.end(), [&key](const TVesmarStockHistory* a, const TVesmarStockHistory* b) {
    return key(a) < key(b);
  });
  for (TVesmarStockHistory* m : rows) {
    // Without grouping all rows are kept. With grouping a row needs a ticked group, so rows
    // without a group drop out, and with nothing ticked the result is empty.
    bool keep = Grouping == 0;
    if (!keep) {
      // Besides the ID, the row must really have a group; otherwise the 0 of a row without one
      // would match a ticked record with ID 0.
      const int id = GroupID(m);
      for (int g = 0; g < Groups.Count() && !keep; ++g)
        if (const auto* group = dynamic_cast<const TNumberedObject*>(Groups.Objects(g))) keep = group->ID() == id && ItemTotalPrintGroup(m, Grouping);
    }
    if (keep) FRows->AddItem(m, false);
  }
}

std::vector<std::vector<TFormItemTotalPrint::TLine>> TFormItemTotalPrint::LayOutPages() const {
  // Starts with one page, so that an empty list still prints a blank form.
  std::vector<std::vector<TLine>> pages(1);
  auto place = [&pages](TLine line) {
    // The page is broken before a line is placed, not after, so an exactly full last page isn't
    // followed by an empty one.
    if (int(pages.back().size()) >= LinesPerPage) pages.emplace_back();
    pages.back().push_back(std::move(line));
  };
  // current starts at 0, which may also be the ID of the first group; started makes sure that
  // group gets its heading too.
  bool started = false;
  int current = 0;
  // A heading is placed whenever the group ID changes. This relies on the order from BuildRows:
  // unsorted rows would repeat headings. Headings take up a line of the page like rows do.
  for (const TVesmarStockHistory* m : *FRows) {
    if (Grouping == 1 || Grouping == 2) {
      const int id = GroupID(m);
      if (!started || id != current) {
        started = true;
        current = id;
        const TNumberedObject* group = ItemTotalPrintGroup(m, Grouping);
        TLine heading;
        heading.Heading = true;
        heading.Caption = group ? group->GetCaption() : QString();
        place(heading);
      }
    }
    TLine line;
    line.Row = m;
    place(line);
  }
  return pages;
}

QStringList TFormItemTotalPrint::RowCells(const TVesmarStockHistory* m) const {
  const TVesmarMenuItem* item = m->Item();
  const QString category = item && item->Category() ? item->Category()->GetCaption() : QString();
  const QString supplier = item && item->Supplier ? item->Supplier->GetCaption() : QString();
  // The last column shows what the headings don't: the supplier when grouped by category, the
  // category when grouped by supplier, else both, with a blank between them if neither is empty.
  QString last;
  if (Grouping == 1)
    last = supplier;
  else if (Grouping == 2)
    last = category;
  else
    last = category.isEmpty() || supplier.isEmpty() ? category + supplier : category + u' ' + supplier;
  // Seven cells in the order of ItemTotalPrintColumns; DrawPage indexes them by column.
  return {QString::number(m->ID()),
          item ? item->GetCaption() : QString(),
          ItemTotalPrintCount(m->InCount),
          ItemTotalPrintYen(m->GetInMoney()),
          ItemTotalPrintCount(m->OutCount),
          ItemTotalPrintYen(m->GetOutMoney()),
          last};
}

QString TFormItemTotalPrint::OutputDateLine() const {
  // Parts in double quotes are copied as they are; yyyy, m, d and ddd outside them are replaced by
  // year, month, day and short weekday name.
  return FormatDateTime(QStringLiteral("yyyy\"年\"m\"月\"d\"日（\"ddd\"）\""), Now()) + QStringLiteral("出力");
}

void TFormItemTotalPrint::DrawPage(QPainter& p, const std::vector<TLine>& lines, int pageNo, int pageCount) {
  const int left = ItemTotalPrintLeft, width = ItemTotalPrintWidth;
  int y = 36;
  p.setPen(Qt::black);
  p.setFont(GoodsPrintFont(15, true));
  p.drawText(QRect(left, y, width, 22), Qt::AlignCenter, QStringLiteral("商品入出庫集計表"));
  y += 24;
  p.setFont(GoodsPrintFont(11));
  p.drawText(QRect(left, y, 480, 18), Qt::AlignLeft | Qt::AlignVCenter, Memo);
  p.drawText(QRect(left + 480, y, 240, 18), Qt::AlignRight | Qt::AlignVCenter, OutputDateLine());
  y += 24;
  const QString heads[7] = {QStringLiteral("ID"),       QStringLiteral("商品名"),   QStringLiteral("入庫数"),
                            QStringLiteral("入庫金額"), QStringLiteral("出庫数"),   QStringLiteral("出庫金額"),
                            Grouping == 1 ? QStringLiteral("仕入先")
                                          : (Grouping == 2 ? QStringLiteral("分　類") : QStringLiteral("備　考"))};
  p.setFont(GoodsPrintFont(11, true));
  for (int c = 0; c < 7; ++c) {
    const QRect r(left + ItemTotalPrintColumns[c].Left, y, ItemTotalPrintColumns[c].Width, 24);
    p.fillRect(r, QColor(0xE0, 0xE0, 0xE0));
    p.drawRect(r);
    p.drawText(r, Qt::AlignCenter, heads[c]);
  }
  y += 24;
  p.setFont(GoodsPrintFont(10));
  // Runs over all LinesPerPage lines even if fewer are filled, so the ruled table has the same
  // height on each page.
  for (int i = 0; i < LinesPerPage; ++i, y += ItemTotalPrintRowHeight) {
    const TLine line = i < int(lines.size()) ? lines[size_t(i)] : TLine();
    if (line.Heading) {
      // $9FF4AE as blue-green-red: a light green.
      p.fillRect(QRect(left, y, width, ItemTotalPrintRowHeight), QColor(0xAE, 0xF4, 0x9F));
      p.drawText(QRect(left + ItemTotalPrintColumns[1].Left + 2, y, ItemTotalPrintColumns[1].Width * 2, ItemTotalPrintRowHeight),
                 Qt::AlignLeft | Qt::AlignVCenter, line.Caption);
      // y still moves on, as it is advanced in the loop header. Skipping the cells leaves out the
      // column lines, so the caption can run on beyond its column.
      continue;
    }
    // A blank line needs seven empty cells too, because the loop below reads them by index.
    const QStringList cells = line.Row ? RowCells(line.Row) : QStringList(7, QString());
    for (int c = 0; c < 7; ++c) {
      const QRect r(left + ItemTotalPrintColumns[c].Left, y, ItemTotalPrintColumns[c].Width, ItemTotalPrintRowHeight);
      p.drawLine(r.topLeft(), r.bottomLeft());
      p.drawText(r.adjusted(2, 0, -2, 0), ItemTotalPrintColumns[c].Align | Qt::AlignVCenter, cells[c]);
    }
    p.drawLine(left + width, y, left + width, y + ItemTotalPrintRowHeight);
  }
  p.drawLine(left, y, left + width, y);
  // The total stands below the table of the last page and sums FRows, thus the printed groups and
  // not the whole Source.
  if (pageNo == pageCount) {
    y += 4;
    p.setFont(GoodsPrintFont(11, true));
    const QString totals[7] = {QString(), QStringLiteral("合計"), ItemTotalPrintCount(FRows->GetTotalInCount()),
                               ItemTotalPrintYen(FRows->GetTotalInMoney()), ItemTotalPrintCount(FRows->GetTotalOutCount()),
                               ItemTotalPrintYen(FRows->GetTotalOutMoney()), QString()};
    // The first and last columns have no total and are skipped.
    for (int c = 1; c < 6; ++c)
      p.drawText(QRect(left + ItemTotalPrintColumns[c].Left + 2, y, ItemTotalPrintColumns[c].Width - 4, ItemTotalPrintRowHeight),
                 (c == 1 ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter, totals[c]);
  }
  p.setFont(GoodsPrintFont(10));
  if (pageCount >= 2)
    p.drawText(QRect(left, 1123 - 36 - 30, width, 30), Qt::AlignCenter, QStringLiteral("- %1 -").arg(pageNo));
}

void TFormItemTotalPrint::MakePages() {
  const auto pages = LayOutPages();
  LightRep1.Title = QStringLiteral("商品入出庫集計表");
  LightRep1.BeginLayout();
  for (size_t i = 0; i < pages.size(); ++i) {
    const std::vector<TLine>& lines = pages[i];
    const int pageNo = int(i) + 1, count = int(pages.size());
    // The lambda refers to lines in the local pages, so it must not be run after this method has
    // returned. The same holds in Print.
    LightRep1.LayoutPage([this, &lines, pageNo, count](QPainter& p) { DrawPage(p, lines, pageNo, count); });
  }
  LightRep1.EndLayout();
}

void TFormItemTotalPrint::Preview() {
  TFormLRPreview::Preview();
  Dialogs().ExecForm(*this, QStringLiteral("TFormItemTotalPrint"));
}

void TFormItemTotalPrint::Print() {
  TFormLRPreview::Print();
  const auto pages = LayOutPages();
  LightRep1.Title = QStringLiteral("商品入出庫集計表");
  LightRep1.BeginPrint();
  for (size_t i = 0; i < pages.size(); ++i) {
    // A new page is begun between pages only; one before the first would put an empty sheet in
    // front.
    if (i > 0) LightRep1.NewPage();
    CurrentPage = int(i) + 1;
    const std::vector<TLine>& lines = pages[i];
    const int pageNo = int(i) + 1, count = int(pages.size());
    LightRep1.PrintPage([this, &lines, pageNo, count](QPainter& p) { DrawPage(p, lines, pageNo, count); });
  }
  LightRep1.EndPrint();
}

// Returns 0 when the whole text was written, 1 if the file can't be opened or the write falls
// short. An existing file is overwritten. Category and supplier have a column each, whatever the
// grouping.
int TFormItemTotalPrint::ExportCsv(const QString& fileName) {
  QStringList lines{QStringLiteral("商品ID,商品名,入庫数,入庫金額,出庫数,出庫金額,分類,仕入先")};
  for (const TVesmarStockHistory* m : *FRows) {
    const TVesmarMenuItem* item = m->Item();
    QStringList fields;
    // Counts and money carry thousands separators, such as "1,234", and names may contain commas,
    // so each value goes through GoodsCsvField before the join.
    for (const QString& f : {QString::number(m->ID()), item ? item->GetCaption() : QString(), ItemTotalPrintCount(m->InCount),
                             ItemTotalPrintYen(m->GetInMoney()), ItemTotalPrintCount(m->OutCount),
                             ItemTotalPrintYen(m->GetOutMoney()),
                             item && item->Category() ? item->Category()->GetCaption() : QString(),
                             item && item->Supplier ? item->Supplier->GetCaption() : QString()})
      fields << GoodsCsvField(f);
    lines << fields.join(u',');
  }
  QFile file(fileName);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return 1;
  // Lines end in CR LF, the last one included, and the text is converted to code page 932.
  const QByteArray bytes = ToCp932(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
  return file.write(bytes) == bytes.size() ? 0 : 1;
}

TFormItemTotalPrint* FormItemTotalPrint() {
  static QPointer<TFormItemTotalPrint> form;
  return GoodsPrintForm(form);
}
