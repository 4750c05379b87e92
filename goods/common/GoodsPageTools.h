#pragma once
// What the goods pages share: the question before a change (an information message with Yes
// and Cancel; only Yes goes on), the cell texts of their grids (numbers right-aligned with a
// blank after them, texts left-aligned after a blank, vertically centred), and a store
// that reports a failure once in Japanese with the engine's text in the error log.

#include "platform/rtl/Colors.h"
#include "ui/controls/CustomSmallDlg.h"
#include "ui/pages/FormCustomChild.h"

#include <QPointer>
#include <QRect>
#include <QString>

#include <functional>

class QObject;
class QPainter;
class QTabBar;
class QWidget;
class TJrelStringGrid;
class TVesmarMenuList;
class TVesmarStockHistoryList;

bool GoodsConfirm(const QString& text);
void GoodsCellText(QPainter& p, const QRect& rect, const QString& text, bool rightAligned);
// A heading cell: centred on the colour, bold.
void GoodsHeadingCell(QPainter& p, const QRect& rect, const QString& text, TColor fill, TColor ink = clBlack);
// Runs the write; when it raises, the error log gets the engine's text and the staff the
// message (what was not stored and what to do). True when it ran through.
bool GoodsStore(const std::function<void()>& write, const QString& message);

// The single instances of the goods pages and dialogs (made on first use by their accessors,
// kept to the end of the run) register here; FreeGoodsSingletons deletes those made so far,
// while the master lists their records refer to are still there (the tests' folders).
void RegisterGoodsSingleton(QObject* instance);
// Registers a dialog or preview form and frees it when the application quits.
void KeepGoodsSingleton(QObject* instance);
void FreeGoodsSingletons();
// The single instance of a dialog in slot, made on first use and kept.
template <class Dialog>
Dialog* GoodsDialog(QPointer<Dialog>& slot) {
  if (!slot) {
    slot = TCustomSmallDlg::Create<Dialog>();
    KeepGoodsSingleton(slot);
  }
  return slot;
}
// The single instance of a page in slot, made on first use and registered.
template <class Page>
Page* GoodsPage(QPointer<Page>& slot) {
  if (!slot) {
    slot = CreateChildPage<Page>();
    RegisterGoodsSingleton(slot);
  }
  return slot;
}
// The single instance of a print form in slot, made and set up on first use and kept.
template <class Form>
Form* GoodsPrintForm(QPointer<Form>& slot) {
  if (!slot) {
    slot = new Form();
    slot->Init();
    KeepGoodsSingleton(slot);
  }
  return slot;
}

// Every item of the lists gets as its related object its movement in movements (made, at 0,
// for an item without rows), so a grid edits the counts through the items.
void LinkStockMovements(TVesmarStockHistoryList* movements, std::initializer_list<TVesmarMenuList*> lists);
// The items of the retail-item list that hang on one of the movements let go of it (before
// the movements go).
void UnlinkStockMovements(const TVesmarStockHistoryList* movements);

// A row of tabs of the goods pages (not stretched over the width).
QTabBar* MakeGoodsTabBar(QWidget* parent, const char* name);
// The entry grid "GridItem" of the goods dialogs: drawn by the dialog, edited in place.
TJrelStringGrid* MakeGoodsEntryGrid(QWidget* parent, int rowHeight);
// What a dialog does with its entry grid: draws a cell, allows a cell to be selected, takes an
// edited text, and says which cells open the editor at a click.
struct TGoodsGridHooks {
  std::function<void(QPainter&, int, int, const QRect&)> draw;
  std::function<bool(int, int)> select;
  std::function<void(int, int, const QString&)> edited;
  std::function<bool(int, int)> editable;
};
void HookGoodsEntryGrid(TJrelStringGrid* grid, const TGoodsGridHooks& hooks);
