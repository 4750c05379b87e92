/*
 * Builds, fills and paints the grids that list slips, and sums a slip list into a totals record. A
 * setup function writes the header row first; its cell objects then steer both the row writers and
 * the slip painter, which recognise a visit-kind column by its object and not by its position.
 * Rows keep raw slip pointers in cell 0, and painting reads through them, so the slips must
 * outlive the rows that show them. For the totals, SumSlipList fills the record,
 * FillSlipTotalsGrid turns it into text and marks, and TotalsGridDrawCell draws the marks as
 * parentheses.
 */
#include "ui/forms/FormUtilitySlips.h"

#include "core/model/MenuClasses.h"
#include "platform/rtl/Formats.h"
#include "ui/forms/FormUtility.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>

namespace {

// The format groups thousands and drops decimals, so 12345 is shown as 12,345 and an amount with a
// fraction is rounded in the text alone.
QString Money(Currency value) { return FormatCurr(QStringLiteral(",0"), value); }
QString Count(int value) { return FormatFloat(QStringLiteral(",0"), double(value)); }
// In this format nn stands for minutes, and the quoted characters are copied as they are: five
// past ten gives 10時05分.
QString TimeText(TDateTime t) { return FormatDateTime(QStringLiteral("hh\"時\"nn\"分\""), t); }

int TextWidth(const TStringGrid* grid, const QString& text) {
  return QFontMetrics(grid->font()).horizontalAdvance(text);
}

// A time column ("10時05分"): its design width, or the text's room in the grid's font.
int TimeColumnWidth(const TStringGrid* grid) { return GridValueWidth(grid, QStringLiteral("00時00分"), 56); }

// A missing list counts as no kinds, so the grids still get their other columns. VisitKind does
// not repeat this test and must be called with an index below this count.
int VisitKindCount() { return ShopVisitTypeList ? ShopVisitTypeList->Count() : 0; }
TVisitType* VisitKind(int i) { return ShopVisitTypeList->GetItem(i); }

// SlipGridTextColumn is the number 1 dressed as a pointer, not an object. Callers cast the header
// to TVisitType and read it, so the marker has to be ruled out before that cast.
bool IsVisitKindColumn(const void* headerObject) {
  return headerObject && headerObject != SlipGridTextColumn;
}

// Row 0 is spared because its objects define what each column is. Objects are dropped together
// with the text, so that no row keeps pointing at a slip of the previous list.
void ClearBelowHeader(TStringGrid* grid) {
  for (int row = 1; row < grid->RowCount(); ++row)
    for (int col = 0; col < grid->ColCount(); ++col) {
      grid->SetCells(col, row, QString());
      grid->SetObjects(col, row, nullptr);
    }
}

// Wipes the header as well, for the grids whose header is written again in the same call.
void ClearAll(TStringGrid* grid) {
  for (int row = 0; row < grid->RowCount(); ++row)
    for (int col = 0; col < grid->ColCount(); ++col) {
      grid->SetCells(col, row, QString());
      grid->SetObjects(col, row, nullptr);
    }
}

// Shops are compared by ID, so two objects for one shop count as the same. If either pointer is
// null, they match only when both are.
bool SameShop(const TShop* a, const TShop* b) { return a && b ? a->ID() == b->ID() : a == b; }

// Cells of the customer's shop and number: no customer "" and "??"; the shop's anonymous
// customer (number below 1) both empty; otherwise the number, and a shop name only when
// the customer belongs to another shop than the slip. Gives the shop name written.
QString SetCustomerCells(TStringGrid* grid, int row, int shopCol, int idCol, const TVesmarSlip* slip,
                         bool visitMode) {
  const TCustomer* customer = slip->Customer();
  QString shopText, idText;
  if (!customer) {
    idText = QStringLiteral("??");
  } else if (customer->ID() >= 1) {
    idText = QString::number(customer->ID());
    if (!SameShop(customer->Shop, slip->Shop)) {
      // In visit mode the rows show where the visit took place, so the slip's shop is named;
      // otherwise the customer's home shop is. In both cases the name appears just when the two
      // shops differ.
      const TShop* shown = visitMode ? slip->Shop : customer->Shop;
      shopText = shown ? shown->GetCaption() : QString();
    }
  }
  // Both cells are written even when empty, which removes what an earlier slip or customer left in
  // the row.
  grid->SetCells(shopCol, row, shopText);
  grid->SetCells(idCol, row, idText);
  return shopText;
}

// The staff of each visit-kind column (the header object is the kind).
void SetVisitKindCells(TStringGrid* grid, int row, const TVesmarSlip* slip) {
  // Walking the header objects instead of computing positions lets the same code serve the three
  // slip-list layouts and the reception grid.
  for (int col = 0; col < grid->ColCount(); ++col) {
    const void* header = grid->Objects(col, 0);
    if (!IsVisitKindColumn(header)) continue;
    const auto* kind = static_cast<const TVisitType*>(header);
    const TVesmarSlipVisitType* visit = slip->VisitTypes()->FindByID(kind->ID());
    // A kind that the slip lacks, that is switched off or that has no staff gives an empty cell,
    // so rewriting a row also clears a name that no longer applies.
    grid->SetCells(col, row,
                   visit && visit->GetEnabled() && visit->Staff ? visit->Staff->GetFullName() : QString());
  }
}

// Column of the first money cell and of the in-time for a layout of n visit kinds.
int MoneyColumn(int layout, int n) { return layout == 0 ? 5 + n : 5; }
// With three kinds, layout 0 has money in columns 8 to 13 and times in 14 and 15; layout 1 has
// money in 5 to 10, kinds in 11 to 13 and times in 14 and 15; layout 2 has money in 5 to 10, times
// in 11 and 12 and kinds from 13. The 6 money columns and this order must agree with
// SetupSlipGridHeader.
int TimeColumn(int layout, int n) { return layout == 0 ? 11 + n : layout == 1 ? 11 + n : 11; }

// Fits a shop column: hidden when no row had a shop name, else as wide as the widest of its
// header and the names, each with the extra text appended.
void FitShopColumn(TStringGrid* grid, int col, const QStringList& names, const QString& extra) {
  if (names.isEmpty()) {
    grid->SetColWidths(col, -1);
    return;
  }
  int width = TextWidth(grid, grid->Cells(col, 0) + extra);
  for (const QString& name : names) width = std::max(width, TextWidth(grid, name + extra));
  grid->SetColWidths(col, width);
}

}  // namespace

// ---- slip-list grid ----

void SetupSlipGridHeader(TStringGrid* grid, bool visitMode, int layout) {
  // Collects the columns in a vector first, so the column count, captions and objects come from
  // one list whatever the layout. Rows are not touched here; FillSlipGrid is to follow with the
  // same visitMode and layout, or its cells land under other captions.
  const int n = VisitKindCount();
  QStringList money = {QStringLiteral("技術売上"), QStringLiteral("店販売上"), QStringLiteral("税抜小計"),
                       QStringLiteral("消費税"),   QStringLiteral("税込合計"), QStringLiteral("支払")};
  const QStringList times = {QStringLiteral("来店時刻"), QStringLiteral("清算時刻")};
  struct TColumn {
    QString Caption;
    void* Object;
  };
  // These five columns lead in each layout and are the fixed ones. That is why the column formulas
  // start from 5.
  std::vector<TColumn> columns = {
      {QString(), nullptr},
      {QStringLiteral("伝票No"), nullptr},
      {visitMode ? QStringLiteral("来店店舗") : QStringLiteral("顧客店舗"), nullptr},
      {QStringLiteral("顧客ID"), nullptr},
      {visitMode ? QStringLiteral("日付") : QStringLiteral("顧客名"), SlipGridTextColumn},
  };
  auto addKinds = [&] {
    for (int i = 0; i < n; ++i) columns.push_back({VisitKind(i)->GetCaption(), VisitKind(i)});
  };
  auto addMoney = [&] {
    for (const QString& c : money) columns.push_back({c, nullptr});
  };
  auto addTimes = [&] {
    for (const QString& c : times) columns.push_back({c, SlipGridTextColumn});
  };
  if (layout == 0) {
    addKinds();
    addMoney();
    addTimes();
  } else if (layout == 1) {
    addMoney();
    addKinds();
    addTimes();
  } else {
    addMoney();
    addTimes();
    addKinds();
  }
  grid->SetColCount(static_cast<int>(columns.size()));
  SetGridTag(grid, layout);
  grid->SetFixedCols(5);
  grid->SetDefaultColWidth(56);
  for (int col = 0; col < grid->ColCount(); ++col) {
    grid->SetCells(col, 0, columns[size_t(col)].Caption);
    grid->SetObjects(col, 0, columns[size_t(col)].Object);
  }
  // Column 2 gets no width here, because FillSlipGrid fits or hides it once the shop names are
  // known.
  grid->SetColWidths(0, 24);
  grid->SetColWidths(1, 44);
  grid->SetColWidths(3, 44);
  grid->SetColWidths(4, 114);
  // The time columns are found by caption, since their position depends on the layout and the
  // number of kinds.
  for (int col = 5; col < grid->ColCount(); ++col)
    if (times.contains(grid->Cells(col, 0))) grid->SetColWidths(col, TimeColumnWidth(grid));
  for (int col = 5; col < grid->ColCount(); ++col) {
    void* header = grid->Objects(col, 0);
    if (!IsVisitKindColumn(header)) continue;
    const auto* kind = static_cast<const TVisitType*>(header);
    // A disabled kind is hidden by the width -1 but keeps its column. Leaving it out would shift
    // the columns behind it away from what MoneyColumn and TimeColumn compute.
    grid->SetColWidths(col, kind->GetEnabled()
                                ? std::max(90, TextWidth(grid, kind->GetCaption() + QStringLiteral(" ")))
                                : -1);
  }
  grid->SetDefaultDrawing(false);
  grid->SetOptions(grid->Options() | goColSizing | goThumbTracking);
  grid->SetDefaultRowHeight(18);
}

// Needs the header from SetupSlipGridHeader. Clearing comes before the row count changes, so rows
// about to be cut off are emptied too.
void FillSlipGrid(TVesmarSlipList* slipList, TStringGrid* grid, bool visitMode, int layout) {
  ClearBelowHeader(grid);
  const int count = slipList ? slipList->Count() : 0;
  // One row for the header plus one per slip, but at least 2: five slips give 6 rows, and an empty
  // or null list gives the header and one blank row.
  grid->SetRowCount(std::max(count + 1, 2));
  QStringList shopNames;
  for (int i = 0; i < count; ++i) {
    const int row = i + 1;
    TVesmarSlip* slip = slipList->GetItem(i);
    // The painter finds the nomination and claim marks through this object, and a later
    // SetSlipGridRow call without a slip takes the row's slip from here.
    grid->SetObjects(0, row, slip);
    SetSlipGridRow(grid, row, slip, visitMode, layout);
    if (!grid->Cells(2, row).isEmpty()) shopNames.append(grid->Cells(2, row));
  }
  FitShopColumn(grid, 2, shopNames, QStringLiteral("  "));
}

// Passing null refreshes a row in place from the slip it already holds. The shop column's width is
// not refitted here; that happens in FillSlipGrid.
void SetSlipGridRow(TStringGrid* grid, int row, TVesmarSlip* slip, bool visitMode, int layout) {
  if (!slip) slip = static_cast<TVesmarSlip*>(grid->Objects(0, row));
  if (!slip) return;
  const int n = VisitKindCount();
  grid->SetCells(0, row, QString::number(row));
  grid->SetCells(1, row, QString::number(slip->ID()));
  SetCustomerCells(grid, row, 2, 3, slip, visitMode);
  // Here m means the month, as it does not follow an hour, and ddd gives the short weekday name.
  grid->SetCells(4, row,
                 visitMode ? FormatDateTime(QStringLiteral("yyyy\"年\"m\"月\"d\"日（\"ddd\"）\""), slip->Date)
                           : slip->GetCustomerName());
  SetVisitKindCells(grid, row, slip);
  const int m = MoneyColumn(layout, n);
  // As SumSlipList names the same indexes, 4 is technique sales, 5 retail sales, 3 the total with
  // tax and 2 the tax. The subtotal is the total less the tax: 1100 with 100 tax shows 1000.
  grid->SetCells(m, row, Money(slip->GetSales(4)));
  grid->SetCells(m + 1, row, Money(slip->GetSales(5)));
  grid->SetCells(m + 2, row, Money(slip->GetSales(3) - slip->GetSales(2)));
  grid->SetCells(m + 3, row, Money(slip->GetSales(2)));
  grid->SetCells(m + 4, row, Money(slip->GetSales(3)));
  grid->SetCells(m + 5, row, slip->GetPayMethodText());
  const int t = TimeColumn(layout, n);
  grid->SetCells(t, row, TimeText(slip->InTime));
  grid->SetCells(t + 1, row, TimeText(slip->OutTime));
}

// ---- reception grid ----

void SetupFrontGridHeader(TVesmarSlipList* slipList, TStringGrid* grid) {
  ClearAll(grid);
  const int n = VisitKindCount();
  SetGridTag(grid, 7);
  // Seven leading columns, one per visit kind, and a last one for the menus: with three kinds that
  // is 11 columns, the kinds in 7 to 9 and the menus in 10.
  grid->SetColCount(8 + n);
  grid->SetFixedCols(4);
  grid->SetDefaultColWidth(56);
  const QString captions[] = {
      QString(), QStringLiteral("顧客店舗"), QStringLiteral("顧客ID"), QStringLiteral("顧客名"),
      QString(), QStringLiteral("来店時刻"), QStringLiteral("状態")};
  for (int col = 0; col < 7; ++col) grid->SetCells(col, 0, captions[col]);
  for (int i = 0; i < n; ++i) {
    grid->SetCells(7 + i, 0, VisitKind(i)->GetCaption());
    grid->SetObjects(7 + i, 0, VisitKind(i));
  }
  grid->SetCells(7 + n, 0, QString());
  grid->SetColWidths(0, 28);
  grid->SetColWidths(1, 56);
  grid->SetColWidths(2, 48);
  grid->SetColWidths(3, 114);
  grid->SetColWidths(5, TimeColumnWidth(grid));
  for (int col = 7; col < grid->ColCount(); ++col)
    grid->SetColWidths(col, std::max(90, TextWidth(grid, grid->Cells(col, 0) + QStringLiteral(" "))));
  // Hiding has to come after the loop above, which gives each of these columns a width of at least
  // 90 and would make a hidden one visible again.
  for (int i = 0; i < n; ++i)
    if (!VisitKind(i)->GetEnabled()) grid->SetColWidths(7 + i, -1);
  grid->SetColWidths(7 + n, 300);

  const int count = slipList ? slipList->Count() : 0;
  grid->SetRowCount(std::max(count + 1, 2));
  QStringList shopNames;
  for (int i = 0; i < count; ++i) {
    const int row = i + 1;
    TVesmarSlip* slip = slipList->GetItem(i);
    grid->SetObjects(0, row, slip);
    SetFrontGridRow(grid, row, slip);
    if (!grid->Cells(1, row).isEmpty()) shopNames.append(grid->Cells(1, row));
  }
  FitShopColumn(grid, 1, shopNames, QString());
}

void SetFrontGridRow(TStringGrid* grid, int row, TVesmarSlip* slip) {
  if (!slip) slip = static_cast<TVesmarSlip*>(grid->Objects(0, row));
  if (!slip) return;
  grid->SetCells(0, row, QString::number(row));
  if (slip->Customer()) {
    SetCustomerCells(grid, row, 1, 2, slip, false);
    grid->SetCells(3, row, slip->GetCustomerName());
  } else {
    for (int col = 1; col <= 4; ++col) grid->SetCells(col, row, QString());
  }
  grid->SetCells(5, row, TimeText(slip->InTime));
  grid->SetCells(6, row, GetSlipStatusName(slip->Status()));
  SetVisitKindCells(grid, row, slip);
  QString menus;
  // Each caption is followed by a space, so several menus read as one line in the wide last
  // column.
  for (TVesmarSlipItem* line : *slip->Techs()) menus += line->GetCaption() + QStringLiteral(" ");
  grid->SetCells(grid->ColCount() - 1, row, menus);
}

// ---- totals ----

bool SumSlipList(TShopResult& result, TVesmarSlipList* slipList) {
  result.Clear();
  if (!slipList) return result.HasSlips;
  for (TVesmarSlip* slip : *slipList) {
    const Currency sales = slip->GetSales(1), tax = slip->GetSales(2), total = slip->GetSales(3),
                   tech = slip->GetSales(4), item = slip->GetSales(5);
    const double r = slip->TaxRate;
    ++result.CustomerCount;
    if (slip->HasTechs()) ++result.TechCustomerCount;
    if (slip->HasItems()) ++result.ItemCustomerCount;
    // For tax type 2 the technique and item amounts already contain tax and are divided to get the
    // net: at a rate of 0.1, 1100 gives 1000. In the other branch they are net and are multiplied,
    // so 1000 gives 1100. These conversions are not rounded here.
    if (slip->TaxType == 2) {
      result.TechSalesWithoutTax += tech / (1 + r);
      result.ItemSalesWithoutTax += item / (1 + r);
      result.TotalSalesWithTax += total;
      result.Tax += tax;
      result.TotalSalesWithoutTax += total - tax;
      result.TechSalesWithTax += tech;
      result.ItemSalesWithTax += item;
    } else {
      result.TechSalesWithoutTax += tech;
      result.ItemSalesWithoutTax += item;
      result.TotalSalesWithoutTax += sales;
      result.TotalSalesWithTax += total;
      result.Tax += tax;
      result.TechSalesWithTax += tech * (1 + r);
      result.ItemSalesWithTax += item * (1 + r);
    }
    const Currency cash = slip->GetCashSales(), card = slip->GetCardSales();
    // A slip with any pay method other than 0 counts as a card slip, even when part of it was paid
    // in cash; its cash part still goes to the cash sales.
    if (slip->PayMethod != 0) {
      ++result.CardCount;
      Currency cardTax, cashTax;
      // Without a cash part the card carries the whole tax. Otherwise the card's share is worked
      // out from its amount and cash gets the rest, so the shares add up to the slip's tax. At
      // 0.1, with 5500 by card, 3300 in cash and 800 tax, the card takes 5500 - 5000 = 500 and
      // cash 300.
      if (cash <= Currency()) {
        cardTax = RoundCurrencyToYen(tax);
        cashTax = Currency();
      } else {
        cardTax = RoundCurrencyToYen(card - card / (1 + r));
        cashTax = RoundCurrencyToYen(tax - cardTax);
      }
      result.CardSalesWithTax += card;
      result.CardSalesWithoutTax += card - cardTax;
      result.CashSalesWithTax += cash;
      result.CashSalesWithoutTax += cash - cashTax;
    } else {
      ++result.CashCount;
      result.CashSalesWithTax += cash;
      result.CashSalesWithoutTax += cash - tax;
    }
    result.HasSlips = true;
  }
  return result.HasSlips;
}

void FillSlipTotalsGrid(const TShopResult& r, TStringGrid* grid) {
  grid->SetColCount(6);
  grid->SetRowCount(5);
  grid->SetFixedRows(1);
  grid->SetFixedCols(1);
  grid->SetDefaultColWidth(80);
  // Done after the size is set, so the whole new grid is covered. It also removes the marks of an
  // earlier record, which the code below sets but never takes away.
  ClearAll(grid);
  const QString heads[] = {QString(),
                           QStringLiteral("技術"),
                           QStringLiteral("店販"),
                           QStringLiteral("合計"),
                           QStringLiteral("現金"),
                           QStringLiteral("カード")};
  const QString labels[] = {QStringLiteral("客数"), QStringLiteral("税抜売上"), QStringLiteral("消費税"),
                            QStringLiteral("税込売上")};
  for (int col = 0; col < 6; ++col) grid->SetCells(col, 0, heads[col]);
  for (int row = 1; row <= 4; ++row) grid->SetCells(0, row, labels[row - 1]);
  // The rows follow the labels and the columns the heads. The split tax figures are differences
  // between sales with and without tax, while the total column shows the summed tax itself.
  const QString cells[4][5] = {
      {Count(r.TechCustomerCount), Count(r.ItemCustomerCount), Count(r.CustomerCount), Count(r.CashCount),
       Count(r.CardCount)},
      {Money(r.TechSalesWithoutTax), Money(r.ItemSalesWithoutTax), Money(r.TotalSalesWithoutTax),
       Money(r.CashSalesWithoutTax), Money(r.CardSalesWithoutTax)},
      {Money(r.TechSalesWithTax - r.TechSalesWithoutTax), Money(r.ItemSalesWithTax - r.ItemSalesWithoutTax),
       Money(r.Tax), Money(r.CashSalesWithTax - r.CashSalesWithoutTax),
       Money(r.CardSalesWithTax - r.CardSalesWithoutTax)},
      {Money(r.TechSalesWithTax), Money(r.ItemSalesWithTax), Money(r.TotalSalesWithTax),
       Money(r.CashSalesWithTax), Money(r.CardSalesWithTax)},
  };
  for (int row = 1; row <= 4; ++row)
    for (int col = 1; col <= 5; ++col) grid->SetCells(col, row, cells[row - 1][col - 1]);
  // Figures that are only derived for the record's tax type are shown in parentheses.
  void* const mark = SlipGridTextColumn;
  // Type 0 marks nothing. Type 1 marks the tax row except its total, and the technique and retail
  // cells with tax. Type 2 marks the whole row without tax and the same four tax cells. The
  // painter just tests whether a mark is there, so its value does not matter.
  if (r.TaxType == 2)
    for (int col = 1; col <= 5; ++col) grid->SetObjects(col, 2, mark);
  if (r.TaxType != 0)
    for (int col : {1, 2, 4, 5}) grid->SetObjects(col, 3, mark);
  if (r.TaxType == 1)
    for (int col : {1, 2}) grid->SetObjects(col, 4, mark);
  grid->SetDefaultDrawing(false);
  grid->OnDrawCell = [](QObject* sender, QPainter& canvas, int col, int row, const QRect& rect,
                        TGridDrawState state) {
    if (auto* g = qobject_cast<TStringGrid*>(sender)) TotalsGridDrawCell(g, canvas, col, row, rect, state);
  };
  FormUtility()->AttachSelectRow(grid);
  grid->InvalidateGrid();
}

// ---- painters ----

void SlipGridDrawCell(TStringGrid* grid, QPainter& canvas, int aCol, int aRow, const QRect& rect,
                      TGridDrawState) {
  const QString text = grid->Cells(aCol, aRow);
  canvas.setFont(grid->font());
  canvas.setPen(ToQColor(clBlack));
  if (aRow == 0) {
    canvas.fillRect(rect, ToQColor(clGridHeader));
    canvas.drawText(rect, Qt::AlignCenter | Qt::TextSingleLine, text);
    return;
  }
  TColor fill = clWhite;
  // The current row is highlighted while the grid has the focus, and this takes precedence over
  // the colour of the fixed columns.
  if (grid->hasFocus() && aRow == grid->Row())
    fill = clGridCurrentRow;
  else if (aCol < grid->FixedCols())
    fill = clGridFixed;
  const void* header = grid->Objects(aCol, 0);
  int indent = 0;
  bool nominated = false;
  if (IsVisitKindColumn(header))
    if (auto* slip = static_cast<TVesmarSlip*>(grid->Objects(0, aRow))) {
      const auto* kind = static_cast<const TVisitType*>(header);
      if (const TVesmarSlipVisitType* visit = slip->VisitTypes()->FindByID(kind->ID());
          visit && visit->GetEnabled()) {
        if (visit->Nominated) {
          indent = 20;
          nominated = true;
        }
        // Set after the row colours, so a claim stays visible on the current row and replaces its
        // highlight in this cell.
        if (visit->IsClaim) fill = 0x0000FF;
      }
    }
  // The order matters: the fill would cover the icon, and the text is moved 20 pixels to the right
  // to leave room for it.
  canvas.fillRect(rect, ToQColor(fill));
  if (nominated) FormUtility()->ImageListStaff_17->Draw(canvas, rect.x(), rect.y(), 4);
  if (header)
    canvas.drawText(rect.adjusted(indent, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                    QStringLiteral(" ") + text);
  else
    canvas.drawText(rect, Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine, text + QStringLiteral(" "));
}

void TotalsGridDrawCell(TStringGrid* grid, QPainter& canvas, int aCol, int aRow, const QRect& rect,
                        TGridDrawState) {
  QString text = grid->Cells(aCol, aRow);
  canvas.setFont(grid->font());
  canvas.setPen(ToQColor(clBlack));
  if (aRow == 0) {
    canvas.fillRect(rect, ToQColor(clGridHeaderLight));
    canvas.drawText(rect, Qt::AlignCenter | Qt::TextSingleLine, text);
    return;
  }
  // Unlike in the slip grid, the current row is highlighted here whether or not the grid has the
  // focus.
  const bool current = aRow == grid->Row();
  canvas.fillRect(rect, ToQColor(current ? clGridCurrentRow : aCol == 0 ? clGridRowLabel : clWhite));
  // Parentheses are added while painting, so the cell itself keeps the plain figure. Column 0
  // holds the labels and is left out.
  if (aCol > 0 && grid->Objects(aCol, aRow)) text = QStringLiteral("(") + text + QStringLiteral(")");
  canvas.drawText(rect, Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine, text + QStringLiteral(" "));
}

void AttachSlipGridPainter(TStringGrid* grid) {
  grid->OnDrawCell = [](QObject* sender, QPainter& canvas, int col, int row, const QRect& rect,
                        TGridDrawState state) {
    if (auto* g = qobject_cast<TStringGrid*>(sender)) SlipGridDrawCell(g, canvas, col, row, rect, state);
  };
}

bool SlipListGridMouse(TStringGrid* grid, QEvent* event, const std::function<bool(int row)>& rowHasSlip,
                       const std::function<void(int column)>& sort, const std::function<void()>& selected) {
  // Lets just the two mouse events through, which is also what makes the cast to QMouseEvent below
  // valid.
  if (!grid || (event->type() != QEvent::MouseMove && event->type() != QEvent::MouseButtonPress)) return false;
  const auto* me = static_cast<QMouseEvent*>(event);
  int col = 0;
  int row = 0;
  // The position is taken as relative to the viewport, so the filter has to sit on the viewport
  // and not on the grid.
  const bool onCell = grid->MouseToCell(int(me->position().x()), int(me->position().y()), col, row);
  if (event->type() == QEvent::MouseMove) {
    const bool header = onCell && row == 0;
    // rowHasSlip is called without a test for an empty function, as is sort below; just selected
    // may be left out.
    const bool slip = onCell && rowHasSlip(row);
    grid->viewport()->setCursor(header || slip ? Qt::PointingHandCursor : Qt::ArrowCursor);
    grid->setToolTip(header ? QStringLiteral("ここをクリックすると、その項目について並べ変わります")
                            : (slip ? QStringLiteral("クリックして選択し、処理を上のボタンから選んでください")
                                    : QString()));
  } else if (onCell && row == 0 && me->button() == Qt::LeftButton) {
    sort(col);
    return true;
  } else if (onCell && row > 0) {
    // The row is set before the callback runs, so selected can read the new choice from
    // grid->Row(). The result stays false here, and the grid goes on to handle the press itself.
    grid->SetRow(row);
    grid->setFocus();
    if (selected) selected();
    grid->InvalidateGrid();
  }
  return false;
}
