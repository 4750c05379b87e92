#pragma once
// The slip editor's first tab, "伝票明細": the technique and goods lines with their prices,
// counts and discounts, the bulk discounts, the totals with tax, the payment split and the
// register staff, and (for the point system without card device) the customer's points.
//
// The money rules live in the slip model (GetSales kinds 1-6, the line amounts, the
// payment balance); this unit shows them and calls the model in the order the counter
// expects. Every control belongs to the editor's PageLines; the input controls are
// registered with the editor's read-only switch.
//
// Kinds: 0 technique lines (GridTech), 1 goods lines (GridItem). The buttons of each panel
// carry the kind as Tag.

#include "platform/rtl/Currency.h"
#include "ui/controls/StringGrid.h"
#include "ui/controls/XvButton.h"

#include <QComboBox>
#include <QLabel>
#include <QObject>

#include <array>
#include <memory>

class TSlipEditorFrame;
class TVesmarCardData;
class TVesmarSlip;
class TVesmarSlipItem;
class TVesmarSlipItemList;
class TVesmarMenuItem;
class TVesmarDiscount;
class TNValEdit;
class TNValEditC;

class TSlipLinesTab : public QObject {
  Q_OBJECT
 public:
  explicit TSlipLinesTab(TSlipEditorFrame* editor);
  ~TSlipLinesTab() override;

  // ---- refresh ----
  void RefreshLines();  // ShowTechLines, ShowItemLines, ShowTotals, ShowPointOffs
  void ShowTechLines();
  void ShowItemLines();
  void ShowTechRow(int row);
  void ShowItemRow(int row);
  void ShowTechTotal();
  void ShowItemTotal();
  void ShowTotals();
  void ShowPayment();
  void ShowPointPanel();
  void ShowPointOffs();

  // ---- operations (kind 0 technique, 1 goods) ----
  void ButtonAddClick(int kind);
  // Adds the menus as lines of the kind, with the prepaid rules and approach rows (what
  // "追加" does after the menu selection).
  void AddMenus(int kind, const std::vector<TVesmarMenuItem*>& menus);
  void ButtonDeleteClick(int kind);
  void ButtonAllOffClick(int kind);     // "全値引"
  void ButtonDiscountClick(int kind);   // "一括値引"
  void ApplyDiscount(const TVesmarDiscount* discount);
  void ButtonPrepaidClick(int kind);    // "プリペイド"
  void ButtonTaxInputClick();           // "税込金額入力"
  // The tax-included total: spreads the difference over the technique lines; false (and a
  // message) for a text that is no number or negative.
  bool ApplyTotalWithTax(const QString& text);
  void ButtonCalcConfigClick();         // "税・端数変更"
  void ButtonPaymentClick();            // "支払変更"
  void OffButtonClick(int kind, int row);  // the ellipsis of a discount cell
  // A cell text typed into a line grid (separators removed, a whole number; other text is
  // ignored).
  void SetLineCell(int kind, int col, int row, const QString& text);
  void ComboRegisterStaffChange();
  void PointEditChange(int which);

  // The line of a grid row, or nil (header, empty row).
  TVesmarSlipItem* RowLine(int kind, int row) const;
  TStringGrid* LineGrid(int kind) const { return kind == 0 ? GridTech : GridItem; }
  TVesmarSlipItemList* LineList(int kind) const;

  TVesmarCardData* CardData() const { return FCardData.get(); }
  // Line text colours: blue for a line from a set menu, green for a prepaid line.
  static TColor LineColor(const TVesmarSlipItem* line);

  // ---- controls ----
  TStringGrid* GridTech = nullptr;
  TStringGrid* GridTechTotal = nullptr;
  TStringGrid* GridItem = nullptr;
  TStringGrid* GridItemTotal = nullptr;
  TStringGrid* GridTotal = nullptr;
  TStringGrid* GridPointOff = nullptr;
  QWidget* PanelPointOff = nullptr;
  // Per kind: "追加", "削除", "全値引", "一括値引", "プリペイド".
  std::array<TXvButton*, 2> ButtonAdd{}, ButtonDelete{}, ButtonAllOff{}, ButtonDiscount{}, ButtonPrepaid{};
  QLabel* LabelCash = nullptr;
  QLabel* LabelCard = nullptr;
  QLabel* LabelGiftCaption = nullptr;
  QLabel* LabelGift = nullptr;
  QComboBox* ComboRegisterStaff = nullptr;  // "レジ担当者"
  TXvButton* ButtonPayment = nullptr;       // "支払変更"
  TXvButton* ButtonCalcConfig = nullptr;    // "税・端数変更" / "端数変更"
  TXvButton* ButtonTaxInput = nullptr;      // "税込金額入力"
  QLabel* LabelRoundNote = nullptr;
  QLabel* LabelFractionNote = nullptr;
  QLabel* LabelTaxNote = nullptr;
  // The point panel (inside the editor's PanelPoint).
  QLabel* LabelCurrentPoint = nullptr;
  TNValEdit* VBoxUsePoint = nullptr;
  TNValEdit* VBoxAddPoint = nullptr;
  TNValEditC* VBoxSales = nullptr;
  TNValEdit* VBoxRate = nullptr;
  TNValEdit* VBoxTotalPoint = nullptr;

 private:
  TVesmarSlip* Slip() const;
  void ShowLines(int kind);
  void ShowLineRow(int kind, int row);
  void ShowLineTotal(int kind);
  void SelectLastRow(int kind);
  void ApplyMainStaffs();
  void DrawLineCell(TStringGrid* grid, QPainter& canvas, int col, int row, const QRect& rect);

  TSlipEditorFrame* FEditor = nullptr;
  std::unique_ptr<TVesmarCardData> FCardData;
  bool FShowing = false;
};
