#pragma once
// Two tabs of the slip editor:
//   "その他"    the slip memo with fixed phrases, the visit times (in, start, settlement)
//               with the stay, waiting and treatment durations, and the next visit: a date
//               per visit type, or a reservation booked from the slip;
//   "施術詳細"  the treatment details by treatment-detail category: liquids with amounts,
//               waiting times, rods, memos and styles (panels 1 to 5).
//
// The next reservation. "予約を入力" proposes the slip date plus one month (clipped to the
// month's end) and opens the reservation dialog; on OK the reservation becomes the slip's
// and waits for the slip's next settled save, which stores it with the settled number
// (SlipEditorServices.h). Cancel of the dialog drops a reservation made for it; Cancel of
// the editor drops a reservation booked during that use. "この予約を削除" deletes a stored
// reservation from the book (after a question) and drops a waiting one; both clear every
// next-visit date of the slip.

#include "core/model/NumberedObjects.h"
#include "ui/controls/StringGrid.h"
#include "ui/controls/XvButton.h"

#include <QGroupBox>
#include <QLabel>
#include <QObject>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScrollArea>
#include <QTabBar>

#include <array>
#include <functional>
#include <vector>

class QMenu;
class TSlipEditorFrame;
class TVesmarSlip;
class TVesmarTechDetailCategory;
class TVesmarTechDetailItemList;
class TXvDatePicker;
class TXvTimeEditor;

class TSlipOtherTabs : public QObject {
  Q_OBJECT
 public:
  explicit TSlipOtherTabs(TSlipEditorFrame* editor);

  // ---- "その他" ----
  void ShowElse();
  void ShowTimes();
  void ShowNextReserve();
  void BuildNextDatePickers();
  void TimeChanged(int tag);
  void MemoChanged();
  void NextDateChanged(int visitTypeID);
  void ButtonFixedWordClick();
  void InsertFixedWord(const QString& text);
  void ButtonReserveClick();
  void ButtonDeleteReserveClick();
  // Called when the editor is left: a reservation booked during a cancelled use is dropped.
  void BeginUse();
  void EndUse(bool ok);

  // ---- "施術詳細" (panels 1 liquids, 2 waiting times, 3 rods, 4 memos, 5 styles) ----
  void ShowTechDetailTabs();
  void ShowTechDetail();
  TVesmarTechDetailCategory* CurrentCategory() const;
  TVesmarTechDetailItemList* PanelList(int panel) const;
  TStringGrid* PanelGrid(int panel) const { return Grids[size_t(panel - 1)]; }
  void ButtonAddClick(int panel);
  // Adds master entries to the panel's list (what the choice dialogs give).
  void AddEntries(int panel, const std::vector<TNumberedObject*>& entries);
  void ButtonDeleteClick(int panel);
  // Moves the selected item one place (-1 up, +1 down), keeping it selected.
  void MoveItem(int panel, int step);
  void SetDetailCell(int panel, int col, int row, const QString& text);
  void PlaceChosen(int panel, int row, int entry);
  void ButtonLoadLastClick();

  // "その他"
  QPlainTextEdit* MemoSlip = nullptr;
  TXvButton* ButtonFixedWord = nullptr;
  QMenu* PopupFixedWord = nullptr;
  std::array<TXvTimeEditor*, 3> TimeEditors{};  // by tag: 0 in, 1 out, 2 start
  QLabel* LabelStayTime = nullptr;
  QLabel* LabelWaitTime = nullptr;
  QLabel* LabelServiceTime = nullptr;
  QRadioButton* RButtonNextDate = nullptr;     // "次回来店予定日"
  QRadioButton* RButtonNextReserve = nullptr;  // "次回来店予約"
  QScrollArea* ScrollNextDates = nullptr;
  std::vector<TXvDatePicker*> NextDatePickers;  // "DBoxNext_" + index, tag = visit type ID
  QGroupBox* GroupReserve = nullptr;
  QLabel* LabelNoReserve = nullptr;  // "予約は入力されていません"
  TXvButton* ButtonReserve = nullptr;
  QGroupBox* GroupReserveText = nullptr;  // "予約内容"
  QLabel* LabelReserveText = nullptr;
  TXvButton* ButtonDeleteReserve = nullptr;

  // "施術詳細"
  QTabBar* TabCategories = nullptr;
  std::array<QGroupBox*, 5> Panels{};
  std::array<TStringGrid*, 5> Grids{};  // GridLiquids, GridWaits, GridRods, GridMemo, GridStyle
  TXvButton* ButtonTechDetailMaster = nullptr;  // "項目の追加と削除"
  TXvButton* ButtonHelp = nullptr;              // "説明"
  TXvButton* ButtonLoadLast = nullptr;          // "前回の施術詳細を読込"

 private:
  TVesmarSlip* Slip() const;
  void ShowPanelGrid(int panel);
  void OpenPlaceCombo(int panel, int col, int row);

  TSlipEditorFrame* FEditor = nullptr;
  bool FShowing = false;
  // The reservation the slip held when this use began, and whether it waited to be stored.
  const void* FReserveAtStart = nullptr;
  bool FReserveToStoreAtStart = false;
};

// The fixed-phrase editor the slip memo's "定型文の追加と削除..." opens, on a category caption
// ("伝票メモ"); the shell sets it at start. Without it the entry is disabled.
void SetSlipFixedWordEditor(std::function<void(const QString& caption)> editor);
