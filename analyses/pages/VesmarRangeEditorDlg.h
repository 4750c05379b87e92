#pragma once
// TRangeEditor "範囲項目編集": edits an ordered list of numeric bands (caption, minimum in Tag,
// maximum in Data), listed from the highest to the lowest: the first band's upper end is open
// and the last band's lower end fixed, both shown locked as "(MAX)" / grey. The dialog
// changes the bands of the list it is given in place (only enabled records are shown); the
// caller stores the list when it closes with OK. "確認" reports the first value from the last
// band's minimum to the first band's minimum + 1 that no band or more than one band holds.

#include "ui/controls/CustomSmallDlg.h"

class TNumberedList;
class TNumberedObject;
class TStringGrid;

class TRangeEditor : public TCustomSmallDlg {
  Q_OBJECT
 public:
  explicit TRangeEditor(QWidget* parent = nullptr);

  void SetRanges(TNumberedList* list);
  TNumberedList* Ranges() const { return FRanges; }
  bool Execute();  // modal; true on OK

  void LoadGrid();
  void UpdateButtons(int row);
  // Locked: the "～" column, the first band's maximum and the last band's minimum.
  bool IsLockedCell(int col, int row) const;
  // The bands of the whole list whose range holds value.
  int CountCovering(int value) const;
  // The check's message.
  QString CheckText() const;

  void GridDataSelectCell(int col, int row, bool& canSelect);
  void GridDataSetEditText(int col, int row, const QString& value);
  void ButtonAddRangeClick();
  void ButtonUPClick(int step);  // -1 up, +1 down
  void ButtonDelClick();
  void ButtonCheckClick();

  TStringGrid* GridData = nullptr;
  TXvButton* ButtonAddRange = nullptr;
  TXvButton* ButtonDel = nullptr;
  TXvButton* ButtonUP = nullptr;
  TXvButton* ButtonDown = nullptr;
  TXvButton* ButtonCheck = nullptr;

 private:
  TNumberedObject* BandOfRow(int row) const;
  TNumberedList* FRanges = nullptr;
};
