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

class QComboBox;
class QHBoxLayout;
class QVBoxLayout;
class QFont;
class QGroupBox;
class QLabel;
class QListWidget;
class QRadioButton;
class TNumberedList;
class TNumberedObject;
class TStringList;
class QObject;
class QPainter;
class QTabBar;
class QWidget;
class TSupplier;
class TVesmarCategory;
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

// A CSV field, put in double quotes (inner quotes doubled) when it holds a comma, a double
// quote or a character up to the blank, or (quoteWideBlank) an ideographic blank; a cell a
// spreadsheet would run as a formula written as text (CsvField of core/support/CsvCells.h).
QString GoodsCsvField(const QString& field, bool quoteWideBlank = false);

// A bulk change of marked items (the item administration's and the item search's menus):
// 1 category, 2 price, 3 cost, 4 supplier, 5 warning count, 6 memo, 11/12 for sale or not,
// 21/22 kept in stock or not, 7 delete, 8 restore.
struct TGoodsBulkChange {
  int Tag = 0;
  TVesmarCategory* Category = nullptr;
  TSupplier* Supplier = nullptr;
  double Number = 0;
  QString Memo;
  QString Question;  // the confirmation
};
// A number typed into a bulk change: full width made half width, "," and the yen sign
// dropped, trimmed; nothing left is 0; rounded to the nearest whole number (halves to the
// even one). NaN for a text that is no number or too large for a whole number of yen.
double GoodsBulkNumber(const QString& text);
// Asks what the change of the tag needs (a list or an input box) and writes its question;
// false after Cancel, after a refused number ("適切な値を入力してください" shown) and for
// another tag.
bool AskGoodsBulkChange(int tag, TGoodsBulkChange& change);

// The font of the goods prints ("ＭＳ Ｐゴシック" at a pixel height).
QFont GoodsPrintFont(int pixels, bool bold = false);

// Tabs of records: emptied, then one tab per record of the list (only the enabled ones with
// enabledOnly) holding its record, the first chosen. GoodsTabRecord: the chosen tab's record.
void FillGoodsRecordTabs(QTabBar* tabs, const TNumberedList* records, bool enabledOnly);
TNumberedObject* GoodsTabRecord(const QTabBar* tabs);

// The grouping of the goods print dialogs: the radio group "分類" (分類なし, 商品カテゴリ別 chosen,
// 仕入先別) and the check list "出力する分類" of the groups to print.
struct TGoodsGroupingBox {
  QGroupBox* Box = nullptr;
  QRadioButton* RadioNone = nullptr;
  QRadioButton* RadioCategory = nullptr;
  QRadioButton* RadioSupplier = nullptr;
  QLabel* LabelGroups = nullptr;
  QListWidget* List = nullptr;
  QVBoxLayout* GroupsLayout = nullptr;  // the label and the list (a dialog may add below)
  // 0 分類なし, 1 商品カテゴリ別, 2 仕入先別.
  int Grouping() const;
  void SetGrouping(int grouping);
  // The groups of the grouping, every entry ticked: the categories (every one with
  // allCategories, else the enabled ones) or the enabled suppliers; none for 分類なし, which
  // hides the label and disables the list.
  void FillGroups(bool allCategories);
  void CheckAll(bool checked);
  // The ticked groups with their records.
  void TickedGroups(TStringList& groups) const;
};
// The radio group at the left, the list at the right, in row; a radio click refills the list.
TGoodsGroupingBox MakeGoodsGroupingBox(QWidget* parent, QHBoxLayout* row, bool allCategories);

// The group "出力プリンタ" of the goods print dialogs: the printer list (the program's printer
// chosen), a choice sets the program's printer, "詳細..." opens its page setup.
QGroupBox* MakeGoodsPrinterBox(QWidget* parent, QComboBox*& combo, TXvButton*& setup);
// The printer list again, the program's printer chosen.
void FillGoodsPrinters(QComboBox* combo);
