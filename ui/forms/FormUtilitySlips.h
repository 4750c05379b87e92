#pragma once
// The slip grids of the front desk, the slip lists and the customer screens, all string
// grids of one shape, with the totals record they are summed into and the two painters:
//   - the slip-list grid: one row per slip in one of three column layouts (0, 1, 2);
//   - the reception grid: the customers in the shop with their technique menus;
//   - the totals grid under a slip list: customers, sales without tax, tax and sales with
//     tax, split into technique and retail sales and into cash and card.
// Each data row's slip is the object of its cell 0. A header cell's object says how the
// column is drawn: nil right-aligned (numbers), SlipGridTextColumn left-aligned text, a
// visit type (of ShopVisitTypeList) staff names with the nomination and claim marks.
// Money is shown with ",0"; the palette of FormUtility.h is read at every paint.

#include "core/model/ShopDailyClasses.h"
#include "core/model/VesmarSlipClasses.h"
#include "ui/controls/StringGrid.h"

#include <QRect>

#include <functional>

class QEvent;
class QPainter;

// The header object of the left-aligned text columns.
void* const SlipGridTextColumn = reinterpret_cast<void*>(static_cast<std::intptr_t>(1));

// ---- slip-list grid ----
void SetupSlipGridHeader(TStringGrid* grid, bool visitMode, int layout);
void FillSlipGrid(TVesmarSlipList* slipList, TStringGrid* grid, bool visitMode, int layout);
// One slip into a row; with slip nil the row's own slip (nothing when it has none).
void SetSlipGridRow(TStringGrid* grid, int row, TVesmarSlip* slip, bool visitMode, int layout);

// The mouse over a slip list's grid, for the page's filter on the grid's viewport: a hand
// over the header and over rows with a slip, each with its hint; a left click on the header
// sorts by that column (true: the event is used), a click on a slip's row selects it and then
// calls selected. Other events give false.
bool SlipListGridMouse(TStringGrid* grid, QEvent* event, const std::function<bool(int row)>& rowHasSlip,
                       const std::function<void(int column)>& sort, const std::function<void()>& selected = {});

// ---- reception grid ----
void SetupFrontGridHeader(TVesmarSlipList* slipList, TStringGrid* grid);
void SetFrontGridRow(TStringGrid* grid, int row, TVesmarSlip* slip);

// ---- totals ----
// Clears the record and adds every slip; gives true when the list had a slip.
bool SumSlipList(TShopResult& result, TVesmarSlipList* slipList);
// Writes the 6 x 5 totals grid from the record (its TaxType decides which cells are shown
// in parentheses) and attaches TotalsGridDrawCell and the row-selecting mouse handler.
void FillSlipTotalsGrid(const TShopResult& result, TStringGrid* grid);

// ---- painters (OnDrawCell of the grids) ----
void SlipGridDrawCell(TStringGrid* grid, QPainter& canvas, int aCol, int aRow, const QRect& rect,
                      TGridDrawState state);
void TotalsGridDrawCell(TStringGrid* grid, QPainter& canvas, int aCol, int aRow, const QRect& rect,
                        TGridDrawState state);
// Makes SlipGridDrawCell the grid's painter.
void AttachSlipGridPainter(TStringGrid* grid);
