/*
 * Shared tools for the report sheets: grids inside tabs, their painting on screen and paper, the
 * route of query rows into work tables and in-memory sets, and the ID list and month rules. One
 * style function picks colour and alignment from the cell position for both the painters and the
 * print callbacks; the painters then add the selected row. A build binds its query, copies rows
 * with CopyToWorkTable, collects results by ID after ResetResultSet and ends with FillSheetGrid.
 * The functions keep no state of their own: queries, tables, sets and grids are passed in by the
 * caller.
 */
#include "reports/VesmarOriginalSheet.h"

#include "core/settings/VesmarEnvironments.h"

#include "platform/db/BatchMove.h"
#include "platform/db/DbQuery.h"
#include "platform/db/DbTable.h"
#include "platform/db/MemDataSet.h"
#include "ui/controls/StringGrid.h"
#include "ui/printing/CellPaint.h"

#include <QPainter>
#include <QTabWidget>
#include <QStringList>
#include <QVBoxLayout>

namespace {

constexpr int kSheetRowHeight = 18;
constexpr int kSheetTabBorder = 4;

// A layout already on the host is returned as it is, and margin then has no effect. This lets
// AddSheetTab create the tab's layout and MakeSheetGrid add to it later.
QVBoxLayout* SheetFillLayout(QWidget* host, int margin) {
  if (auto* existing = qobject_cast<QVBoxLayout*>(host->layout())) return existing;
  auto* layout = new QVBoxLayout(host);
  layout->setContentsMargins(margin, margin, margin, margin);
  layout->setSpacing(0);
  return layout;
}

// The heading row is excluded even when the grid's current row is 0, so it keeps its heading
// colour.
bool SheetSelectedRow(const TStringGrid* grid, int row) { return row >= 1 && row == grid->Row(); }

// Colour and alignment of a cell of the two standard layouts, without the selected row.
void SheetCellStyle(bool transition, int col, int row, TColor& background, int& alignment) {
  // The order of the tests matters: row 0 comes first, so the corner cell gets the heading style
  // and not that of column 0. For row 3, column 1, a period sheet gives the name colour with
  // alignment 0, while a month-range sheet falls through to white with alignment 2.
  if (row == 0) {
    background = transition ? clSheetTitle : clSheetHeader;
    alignment = 1;
  } else if (col == 0) {
    background = clSheetFirstCol;
    alignment = transition ? 0 : 2;
  } else if (col == 1 && !transition) {
    background = clSheetNameCol;
    alignment = 0;
  } else {
    background = clWhite;
    alignment = 2;
  }
}

void PaintSheetCell(bool transition, TStringGrid* grid, QPainter& canvas, int col, int row, const QRect& rect) {
  TColor background = clWhite;
  int alignment = 0;
  SheetCellStyle(transition, col, row, background, alignment);
  if (SheetSelectedRow(grid, row)) background = clSheetSelected;
  DrawSheetCell(canvas, rect, grid->Cells(col, row), background, alignment);
}

// Takes no grid, so the current row cannot reach the paper. HorzAlign receives the same 0, 1 or 2
// that DrawSheetCell takes.
void SheetPrintColor(bool transition, int col, int row, TCellParam& param) {
  TColor background = clWhite;
  int alignment = 0;
  SheetCellStyle(transition, col, row, background, alignment);
  param.Color = background;
  param.HorzAlign = static_cast<unsigned char>(alignment);
}

}  // namespace

// ---- controls ---------------------------------------------------------------------------------

QTabWidget* MakeSheetPageControl(QWidget* clientArea) {
  auto* pageMain = new QTabWidget(clientArea);
  pageMain->setObjectName(QStringLiteral("PageMain"));
  SheetFillLayout(clientArea, 0)->addWidget(pageMain);
  return pageMain;
}

QWidget* AddSheetTab(QTabWidget* pageMain, const char* name, const QString& caption) {
  auto* tab = new QWidget(pageMain);
  tab->setObjectName(QString::fromLatin1(name));
  SheetFillLayout(tab, kSheetTabBorder);
  pageMain->addTab(tab, u' ' + caption + u' ');
  return tab;
}

TStringGrid* MakeSheetGrid(QWidget* tab, const char* name) {
  auto* grid = new TStringGrid(tab);
  grid->setObjectName(QString::fromLatin1(name));
  grid->SetBorderStyleSingle(false);
  grid->SetDefaultRowHeight(kSheetRowHeight);
  grid->SetDefaultDrawing(false);
  grid->SetOptions(goFixedVertLine | goFixedHorzLine | goVertLine | goHorzLine | goColSizing | goThumbTracking);
  grid->viewport()->setCursor(Qt::PointingHandCursor);
  SheetFillLayout(tab, kSheetTabBorder)->addWidget(grid);
  return grid;
}

void AttachSheetMouseSelection(TStringGrid* grid) {
  // The handler is stored in the grid it captures. It takes the single OnMouseDown slot, so a page
  // that assigns its own handler afterwards loses the row selection.
  grid->OnMouseDown = [grid](QObject*, Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y) {
    FormUtility()->GridSelectRowMouseDown(grid, button, shift, x, y);
  };
}

// ---- painting ---------------------------------------------------------------------------------

void DrawSheetCell(QPainter& canvas, const QRect& rect, const QString& text, TColor background, int alignment) {
  canvas.fillRect(rect, ToQColor(background));
  canvas.setPen(ToQColor(clBlack));
  Qt::Alignment align = Qt::AlignVCenter;
  QString shown = text;
  if (alignment == 0) {
    align |= Qt::AlignLeft;
    shown.prepend(u' ');
  } else if (alignment == 1) {
    align |= Qt::AlignHCenter;
  } else {
    align |= Qt::AlignRight;
    shown.append(u' ');
  }
  canvas.drawText(rect, static_cast<int>(align) | Qt::TextSingleLine, shown);
}

void PaintTermSheetCell(TStringGrid* grid, QPainter& canvas, int col, int row, const QRect& rect) {
  PaintSheetCell(false, grid, canvas, col, row, rect);
}

void PaintTransitionSheetCell(TStringGrid* grid, QPainter& canvas, int col, int row, const QRect& rect) {
  PaintSheetCell(true, grid, canvas, col, row, rect);
}

void TermSheetPrintColor(TStringGrid*, QPainter&, int col, int row, TCellParam& param) {
  SheetPrintColor(false, col, row, param);
}

void TransitionSheetPrintColor(TStringGrid*, QPainter&, int col, int row, TCellParam& param) {
  SheetPrintColor(true, col, row, param);
}

// ---- builds -----------------------------------------------------------------------------------

void SetSheetRangeParams(TQuery& query, int startShopID, int endShopID, TDateTime startDate, TDateTime endDate) {
  TParams& params = query.Params();
  // A name the statement lacks is skipped without an error, so one call serves statements that use
  // only some of the four. A misspelt parameter therefore stays unbound and is not reported here.
  if (TParam* p = params.FindParam(QStringLiteral("STARTSHOPID"))) p->SetAsInteger(startShopID);
  if (TParam* p = params.FindParam(QStringLiteral("ENDSHOPID"))) p->SetAsInteger(endShopID);
  if (TParam* p = params.FindParam(QStringLiteral("START"))) p->SetAsDate(startDate);
  if (TParam* p = params.FindParam(QStringLiteral("END"))) p->SetAsDate(endDate);
}

void CopyToWorkTable(TQuery& source, TTable& destination, TBatchMove& move, const QString& tableName,
                     const QString& sql, const std::function<void(TQuery&)>& bind) {
  source.Close();
  source.SetSQLText(sql);
  // Binding has to follow SetSQLText, because the parameters belong to the statement just set. An
  // empty bind is allowed for statements without parameters.
  if (bind) bind(source);
  destination.Close();
  destination.SetTableName(tableName);
  // These pointers are not reset on return, so move must not be executed again after source or
  // destination is gone.
  move.Source = &source;
  move.Destination = &destination;
  move.Mode = TBatchMode::batCopy;
  // The guard closes the source when Execute raises as well as on the normal way out. The
  // destination is not closed here.
  struct TClose {
    TQuery& Query;
    ~TClose() { Query.Close(); }
  } close{source};
  move.Execute();
}

void ResetResultSet(TMemDataSet& set) {
  set.Close();
  // No fields are defined here: the caller must have set them up, "ID" included. The index is
  // added before CreateDataSet so that the new set has it from the start.
  set.AddIndex(QStringLiteral("Primary"), QStringLiteral("ID"), ixPrimary | ixUnique);
  set.CreateDataSet();
}

void EditOrAppendByID(TMemDataSet& set, int id) {
  // Lets several passes of a build fill one row: the first pass for ID 7 appends it, and a later
  // one finds it and edits it. The caller sets the other fields and finishes with PostResultRow.
  if (set.Locate(QStringLiteral("ID"), id)) {
    set.Edit();
    return;
  }
  set.Append();
  set.FieldByName(QStringLiteral("ID")).SetAsInteger(id);
}

void PostResultRow(TMemDataSet& set) {
  try {
    set.Post();
  } catch (...) {
    // Without the cancel the refused row would stay pending and get in the way of the next move in
    // the set.
    set.Cancel();
    throw;
  }
}

void FillSheetGrid(TDataSet& set, TStringGrid* grid, int defaultWidth, int idWidth, int nameWidth) {
  DataSetToGrid(set, grid);
  // The default width applies to all columns, so the two special widths must follow it. The
  // ColCount tests cover results with fewer than two columns.
  grid->SetDefaultColWidth(defaultWidth);
  if (grid->ColCount() > 0) grid->SetColWidths(0, idWidth);
  if (grid->ColCount() > 1) grid->SetColWidths(1, nameWidth);
}

// ---- settings and months -----------------------------------------------------------------------

QList<int> SheetIDList(const QString& setting) {
  QList<int> ids;
  for (const QString& part : setting.split(u',', Qt::SkipEmptyParts)) {
    bool ok = false;
    const int id = part.trimmed().toInt(&ok);
    // "5,,x, 12" gives 5 and 12: the split skips the empty part, x fails toInt, and trimming
    // removes the blank. A number too large for int fails as well; order and duplicates are kept.
    if (ok) ids << id;
  }
  return ids;
}

QString SheetIDCondition(const QString& field, const QList<int>& ids, bool notIn) {
  // SQL has no valid form for an empty IN list, so constant conditions stand in for it. Otherwise
  // IDs 3 and 7 give "(FIELD IN (3,7))", with the field text inserted unchanged.
  if (ids.isEmpty()) return notIn ? QStringLiteral("(1=1)") : QStringLiteral("(1=0)");
  QStringList numbers;
  for (int id : ids) numbers << QString::number(id);
  return QStringLiteral("(%1 %2 (%3))").arg(field, notIn ? QStringLiteral("NOT IN") : QStringLiteral("IN"),
                                            numbers.join(u','));
}

void ShiftMonthForReturnRate(int year, int month, int& outYear, int& outMonth) {
  const TDateTime first = EncodeDate(year, month, 1);
  // With a setting of 4, March 2024 becomes November 2023. The same 4 applies while no Environment
  // exists.
  const int back = Environment ? Environment->Salary.DecMonthsForReturnRate : 4;
  const TDateTime shifted = IncMonth(first, -back);
  outYear = YearOf(shifted);
  outMonth = MonthOf(shifted);
}
