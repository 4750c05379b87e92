#pragma once
// TStockEditor "商品在庫の編集": stock in and out of many retail items at once. Every retail
// item the shop knows gets one movement in Movements (its stock on the dialog's date as
// OldCount); the grid edits InCount and OutCount of those movements through each item's
// related object, so both views (by category, by supplier) edit the same movement of an
// item. The dialog stores nothing: after True the caller saves Movements
// (TDModuleItems::SaveStockMovements writes only the movements that move something).
//
// Entry modes: ExecuteInOut (both columns, the 入庫/出庫 switches shown), ExecuteIn,
// ExecuteOut. Each use starts with the kind controls reset (in kind 0, out kind 0, no
// detail) and the stock loaded afresh; the date, the view and the tabs carry over from one
// use to the next. On OK every movement takes the kinds (a move from another shop sets
// RefShopID and the memo "<shop>から移動", a move to another shop "<shop>へ移動", the out
// side after the in side), the date and the money switch; counts typed on a side that was
// switched off are cleared, kept or sent back to the grid as the staff choose.
//
// The detail combo of "その他" keeps the phrases typed there in FixedWord.ini
// ("StockInKind_Else", "StockOutKind_Else"), also when the dialog is cancelled.

#include "ui/controls/CustomSmallDlg.h"

#include "platform/rtl/DateUtils.h"

#include <memory>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QTabBar;
class TDateTimePicker;
class TJrelStringGrid;
class TShop;
class TSupplier;
class TVesmarCategory;
class TVesmarMenuItem;
class TVesmarMenuList;
class TVesmarStockHistory;
class TVesmarStockHistoryList;
class QRadioButton;

// The kinds a person enters (a sale, out kind 1, comes only from slips), each combo entry
// carrying its kind number; and the detail combo of a kind: the other shops (kinds in 1 and
// out 4), the phrases of its section (in 3, out 5), or none.
void FillStockKindCombo(QComboBox* combo, bool inSide);
int StockKindOfCombo(const QComboBox* combo);  // -1 without a choice
bool StockKindNamesShop(int kind, bool inSide);
bool StockKindTakesPhrase(int kind, bool inSide);
// The enabled or all shops of the shop list but the current shop, each with its record.
void FillOtherShopsCombo(QComboBox* combo, bool enabledOnly);
// The group of one side's kind: its title ("入庫種別", "出庫種別"), the kind combo and the
// detail combo below it.
QGroupBox* MakeStockKindGroup(QWidget* parent, bool inSide, QComboBox*& kind, QComboBox*& param);
// The detail combo for the kind chosen: the other shops (enabled ones only, or all with the
// first chosen; shopID chosen when it is in the list), or the phrases of the side with the
// text given, or hidden.
void SetupStockKindDetail(QComboBox* kind, QComboBox* param, bool inSide, bool enabledShopsOnly, int shopID,
                          const QString& text);
// The phrase section of a side: "StockInKind_Else" or "StockOutKind_Else".
QString StockPhraseSection(bool inSide);
// A phrase combo's text, when it is new, joins the list and the section is stored (a phrase
// an INI key cannot hold is refused with its message and not stored).
void KeepStockPhrase(QComboBox* combo, bool inSide);
// The stock of an item has reached its warning count: a warning count above 0 and the stock
// not above it.
bool StockAtWarning(const TVesmarMenuItem* item, int stock);

class TStockEditor : public TCustomSmallDlg {
  Q_OBJECT
 public:
  explicit TStockEditor(QWidget* parent = nullptr);
  ~TStockEditor() override;

  // 0 by category, 1 by supplier; rebuilds the tabs.
  void SetViewType(int type);
  int ViewType() const { return FViewType; }
  bool ExecuteInOut();
  bool ExecuteIn();
  bool ExecuteOut();

  TVesmarStockHistoryList* Movements() const { return FMovements.get(); }
  TVesmarMenuList* ShopItems() const { return FShopItems.get(); }
  TDateTime Date = 0;  // the date of every movement
  bool InEnabled = true;
  bool OutEnabled = true;

  // ---- steps, public for the tests ----
  void LoadStock();
  void ResetKinds();
  void TabsMainChange();
  void TabsCategoryChange();
  void FillGrid();
  // Writes one row's cells from its item's movement.
  void ShowRow(int row);
  void GridItemSetEditText(int col, int row, const QString& text);
  bool GridItemSelectCell(int col, int row);
  void ComboInKindChange();
  void ComboOutKindChange();
  void CBoxInOutClick();
  // The checks of OK; true when the dialog may close with OK.
  bool ValidateKinds();
  int InCol() const;
  int OutCol() const;
  // The item of a grid row (nil for the empty row).
  TVesmarMenuItem* RowItem(int row) const;

  QLabel* LabelInfo = nullptr;
  TDateTimePicker* DBoxDate = nullptr;
  QCheckBox* CBoxIgnoreTotal = nullptr;
  QGroupBox* RadioViewType = nullptr;  // "表示方法"
  QRadioButton* RadioByCategory = nullptr;
  QRadioButton* RadioBySupplier = nullptr;
  QGroupBox* GroupInKind = nullptr;
  QComboBox* ComboInKind = nullptr;
  QComboBox* ComboInParam = nullptr;
  QGroupBox* GroupOutKind = nullptr;
  QComboBox* ComboOutKind = nullptr;
  QComboBox* ComboOutParam = nullptr;
  QGroupBox* GroupInputType = nullptr;
  QCheckBox* CBoxIn = nullptr;
  QCheckBox* CBoxOut = nullptr;
  QTabBar* TabsMain = nullptr;
  QTabBar* TabsCategory = nullptr;
  TJrelStringGrid* GridItem = nullptr;

 // Closing in any way keeps the new phrases of the detail combos.
  void done(int r) override;

 protected:
  void FormActivate() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool Run(bool in, bool out, bool chooser);
  void ApplySides();
  void DrawCell(class QPainter& p, int col, int row, const QRect& rect);
  TVesmarCategory* CurrentCategory() const;
  TSupplier* CurrentSupplier() const;

  std::unique_ptr<TVesmarStockHistoryList> FMovements;
  std::unique_ptr<TVesmarMenuList> FShopItems;
  int FViewType = 0;
  bool FFilling = false;
};

TStockEditor* StockEditor();
