#pragma once
// What every result sheet of the shop reports shares on top of the two analysis bases
// (TFormCustomTermAnalyze for one period, TFormCustomTransition for a range of months). A
// sheet is a page with one accessor (GetForm<Name>, one page per run) and usually a data
// module of its own (GetDModule<Name>) that builds work tables and result sets for the
// period and shops; the page copies a result into its grid, paints it, prints and exports it.
//
// Writing a period sheet
// ----------------------
//   constructor   PageMain = MakeSheetPageControl(ClientArea); a tab per grid with
//                 AddSheetTab; the grid with MakeSheetGrid; OnDrawCell to the painter,
//                 OnTopLeftChanged and OnSelectCell (or AttachSheetMouseSelection) repaint.
//   InitControls  the base first, then the sheet's own choices inside a
//                 QScopedValueRollback(Initializing, true), so that SetTaxType or a term mode
//                 set there neither stores nor builds.
//   LoadData      the base first (the title); when not Initializing: a TAnalyzeWaitCursor,
//                 the data module's build, FillSheetGrid. A build that raises leaves the grid
//                 as it was, and the cursor comes back on every way out.
//   ShopChanged   the base (the title), then RunLoadData on sheets that reload for a shop.
//   PrintReport   PrintGridReport with TermSheetPrintColor (no selection colour on paper).
//   ExportCSV     ExportGridFile (the base's grid export, which tells the staff when the file
//                 cannot be written).
// Builds bind the shop range and the period with SetSheetRangeParams (:STARTSHOPID,
// :ENDSHOPID, :START, :END; both days belong to the period), copy statements into work
// tables with CopyToWorkTable and keep their results in an in-memory set keyed on "ID"
// (ResetResultSet, EditOrAppendByID, PostResultRow).
//
// Work tables ("~" names) live in the connection's temporary schema: each PC builds its own,
// so two PCs running one sheet at once never read each other's rows.

#include "platform/rtl/Colors.h"
#include "platform/rtl/DateUtils.h"
#include "ui/forms/FormUtility.h"

#include <QList>
#include <QString>

#include <functional>

class QPainter;
class QRect;
class QTabWidget;
class QWidget;
class TBatchMove;
class TCellParam;
class TDataSet;
class TMemDataSet;
class TQuery;
class TStringGrid;
class TTable;

// ---- the sheets' palette ----
// The sheets name the shared palette by their own words; each is the shared variable of the
// same colour, so the remote-session scheme of the main window changes every sheet at once.
inline TColor& clSheetTitle = clGridHeader;         // heading row of month-range grids ($FF9A9A)
inline TColor& clSheetHeader = clGridHeaderLight;   // heading row of period grids ($FFB9B9)
inline TColor& clSheetFirstCol = clGridFixedGreen;  // first column ($BCFCDE)
inline TColor& clSheetNameCol = clGridRowLabel;     // name column ($80F5F9)
inline TColor& clSheetSelected = clGridCurrentRow;  // selected row ($3EBBFF)
inline TColor& clSheetBand = clGridPaleYellow;      // band colour of shaded rows ($AFFAFA)
inline TColor& clSheetAltBand = clGridFixed;        // alternate band of grouped rows ($FFD0D0)
inline TColor& clSheetDateCol = clGridHeaderGreen;  // date column of day tables ($A5BC7E)
inline TColor& clSheetAccent = clGridSalmon;        // accent cells ($B3B8FD)
inline TColor& clSheetTotalRow = clGridHighlight;   // subtotal and total rows ($A5FFFF)

// ---- controls ----
// PageMain: a page control over the whole client area (a layout of its own on it).
QTabWidget* MakeSheetPageControl(QWidget* clientArea);
// A tab whose caption is the text with one blank before and after it, its border 4 pixels.
QWidget* AddSheetTab(QTabWidget* pageMain, const char* name, const QString& caption);
// A sheet grid filling the tab: flat, rows 18 pixels, painted by the sheet (DefaultDrawing
// off), hand cursor, fixed and cell lines, column sizing and thumb tracking (no row or range
// selection, no editing, no row sizing).
TStringGrid* MakeSheetGrid(QWidget* tab, const char* name);
// A click on a data row (fixed columns too) makes it the current row and repaints the grid.
void AttachSheetMouseSelection(TStringGrid* grid);

// ---- painting ----
// Fills the whole cell with the background, then draws the text on one line, centred
// vertically: alignment 0 left with one blank before the text, 1 centred, 2 right with one
// blank after it.
void DrawSheetCell(QPainter& canvas, const QRect& rect, const QString& text, TColor background, int alignment);
// The standard painter of a period sheet: row 0 clSheetHeader centred; from row 1 column 0
// clSheetFirstCol right, column 1 clSheetNameCol left, the others white right; every cell
// of the grid's current row (from row 1) clSheetSelected.
void PaintTermSheetCell(TStringGrid* grid, QPainter& canvas, int col, int row, const QRect& rect);
// The standard painter of a month-range sheet: row 0 clSheetTitle centred; column 0 from
// row 1 clSheetFirstCol left; the others white right; the current row as above.
void PaintTransitionSheetCell(TStringGrid* grid, QPainter& canvas, int col, int row, const QRect& rect);
// Print colours of a period sheet (a TGridCellDrawEvent): the painter's colours and
// alignments without the selected row.
void TermSheetPrintColor(TStringGrid* grid, QPainter& canvas, int col, int row, TCellParam& param);
// Print colours of a month-range sheet.
void TransitionSheetPrintColor(TStringGrid* grid, QPainter& canvas, int col, int row, TCellParam& param);

// ---- builds ----
// :STARTSHOPID and :ENDSHOPID as integers, :START and :END as dates (those the statement has).
void SetSheetRangeParams(TQuery& query, int startShopID, int endShopID, TDateTime startDate, TDateTime endDate);
// The work-table step: the source closed, given the statement, bound by bind, the
// destination named tableName, the batch move (copy mode from source into destination) run;
// the source is closed again. Raises what the engine raises.
void CopyToWorkTable(TQuery& source, TTable& destination, TBatchMove& move, const QString& tableName,
                     const QString& sql, const std::function<void(TQuery&)>& bind);
// The result set closed, made empty again with its fields and a primary index on "ID", opened.
void ResetResultSet(TMemDataSet& set);
// The row whose "ID" is id in edit state, or a new row with that "ID" in insert state.
void EditOrAppendByID(TMemDataSet& set, int id);
// Posts the row; a post that fails cancels the row and passes the error on.
void PostResultRow(TMemDataSet& set);
// DataSetToGrid, then the default column width and the widths of columns 0 (the ID column)
// and 1 (the name column).
void FillSheetGrid(TDataSet& set, TStringGrid* grid, int defaultWidth, int idWidth = 32, int nameWidth = 100);

// ---- settings and months ----
// The whole numbers of a comma-separated ID list of the settings ("3, 7" gives 3 and 7);
// entries that are no whole number are dropped.
QList<int> SheetIDList(const QString& setting);
// The condition "field is one of ids" (an empty list matches no row), or with notIn "field is
// none of ids" (an empty list leaves every row in). The SQL holds only the parsed numbers.
QString SheetIDCondition(const QString& field, const QList<int>& ids, bool notIn = false);
// The year and month [Salary] DecMonthsForReturnRate calendar months before the given month
// (a negative setting moves forward, 0 keeps it): the month of the visits whose return rate a
// month column shows. A month outside 1 to 12 raises the date conversion error.
void ShiftMonthForReturnRate(int year, int month, int& outYear, int& outMonth);
