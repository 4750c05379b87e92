#pragma once
// TCheapSlipEditor ("伝票"): the one-window slip editor of the counter, for large type and
// pointing. The customer's attributes and the staff are chosen by clicking cells of two
// choice grids, technique and goods lines come from the menu selection dialog with their
// prices, counts and discounts typed into grids, and the received money is typed at the
// bottom. Like the full editor it never stores the slip: the caller does after true.
//
//   if (CheapSlipEditor()->Execute(slip)) {
//     // an in-shop slip comes back with ID -1; InShopSlipID() is the number it had and its
//     // in-shop rows are still stored: settle it with
//     // SettleInShopSlip(slip, nullptr, CheapSlipEditor()->InShopSlipID())
//   }
//
// Cells take whole yen; thousands separators are removed and a text that is no whole number
// is ignored (the cell shows the stored value again). An ID typed into the ID box that the
// slip's shop does not hold is refused.

#include "platform/rtl/Currency.h"
#include "ui/controls/StringGrid.h"
#include "ui/controls/XvButton.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>

class TSlipEditorHandOver;
class TVesmarSlip;
class TVesmarSlipItem;
class TVesmarSlipItemList;
class TVesmarSlipVisitType;

// Kinds of the choice-grid rows (column 0's object).
enum TCheapChoiceKind : int { ckCustomerType = 1, ckSex = 2, ckGeneration = 3, ckReason = 4, ckJob = 5, ckStaff = 6 };

class TCheapSlipEditor : public TXvModalForm {
  Q_OBJECT
 public:
  explicit TCheapSlipEditor(QWidget* parent = nullptr);

  bool Execute(TVesmarSlip* slip);
  int InShopSlipID() const { return FInShopSlipID; }
  TVesmarSlip* Slip() const { return FSlip; }
  void SetHandOver(TSlipEditorHandOver* handOver) { FHandOver = handOver; }

  void PrepareLayout();
  void SetSlip(TVesmarSlip* slip);
  void ShowCustomer();
  void ShowTechLines();
  void ShowItemLines();
  void ShowTotals();
  void CustomerChanged();

  // ---- choice grids ----
  // The value a choice cell holds (column 0 holds the row's kind); nil for an empty cell
  // and for "(未指定)" (the marker 9999 then).
  bool IsChosenCell(TStringGrid* grid, int col, int row) const;
  void ChoiceCellClick(TStringGrid* grid, int col, int row);
  void CBoxNamedClick();

  // ---- lines (kind 0 technique, 1 goods) ----
  void ButtonAddClick(int kind);
  void ButtonDeleteClick(int kind);
  void ButtonAllOffClick();
  void OffButtonClick(int row);
  // A typed cell (separators removed; a text that is no whole number changes nothing).
  void SetLineCell(int kind, int col, int row, const QString& text);
  TVesmarSlipItem* RowLine(int kind, int row) const;

  // ---- customer and settlement ----
  void EBoxCustomerIDEnter();
  void ButtonSearchClick();
  void ButtonInfoClick();
  void ButtonRegistClick();
  void EBoxReceivedChange();
  void ButtonOKClick();

  QLineEdit* EBoxCustomerID = nullptr;
  QLabel* LabelCustomerName = nullptr;
  TStringGrid* GridChoice = nullptr;
  QListWidget* LBoxJob = nullptr;
  QListWidget* LBoxReason = nullptr;
  QListWidget* LBoxGeneration = nullptr;
  QListWidget* LBoxSex = nullptr;
  QListWidget* LBoxCustomerType = nullptr;
  QListWidget* LBoxStaff = nullptr;  // hidden (the staff grid replaces it)
  TStringGrid* GridStaff = nullptr;
  QCheckBox* CBoxNamed = nullptr;  // "指名"
  TStringGrid* GridTech = nullptr;
  TStringGrid* GridTechTotal = nullptr;
  TStringGrid* GridItem = nullptr;
  TStringGrid* GridItemTotal = nullptr;
  TStringGrid* GridTotal = nullptr;
  QLabel* LabelTotal = nullptr;   // "お支払い総額"
  QLineEdit* EBoxReceived = nullptr;  // "お預り金額"
  QLabel* LabelChange = nullptr;  // "おつり"
  TXvButton* ButtonTechAdd = nullptr;
  TXvButton* ButtonTechDelete = nullptr;
  TXvButton* ButtonAllOff = nullptr;  // "全値引"
  TXvButton* ButtonItemAdd = nullptr;
  TXvButton* ButtonItemDelete = nullptr;
  TXvButton* ButtonSearch = nullptr;  // "検索"
  TXvButton* ButtonInfo = nullptr;    // "情報"
  TXvButton* ButtonRegist = nullptr;  // "登録"
  TXvButton* ButtonOK = nullptr;      // "精算"

 private:
  TVesmarSlipVisitType* VisitType() const;
  TVesmarSlipItemList* Lines(int kind) const;
  TStringGrid* LineGrid(int kind) const { return kind == 0 ? GridTech : GridItem; }
  void ShowLines(int kind);
  void ShowLineRow(int kind, int row);
  void ShowLineTotal(int kind);
  void FitGridsToColumns(int rowHeight);
  void BuildChoiceGrid();
  void BuildStaffGrid();
  void DrawChoiceCell(TStringGrid* grid, QPainter& canvas, int col, int row, const QRect& rect);
  void SelectListValues();

  TVesmarSlip* FSlip = nullptr;  // not owned
  TSlipEditorHandOver* FHandOver = nullptr;
  int FInShopSlipID = -1;
  bool FRegisteredHere = false;
  bool FShowing = false;
};

// The one simplified editor, made on first use.
TCheapSlipEditor* CheapSlipEditor();
void FreeCheapSlipEditor();
