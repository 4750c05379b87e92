#pragma once
// A string grid whose columns are described by column items: caption, fonts, colour,
// alignments, whether the column may be edited, the input-method mode, a value type (text
// or integer) and an editing style (text, drop-down list, fixed drop-down list, ellipsis
// button, check box, spin button, drop-down calendar). The in-place editor TInplaceEdit3D
// draws and operates the button of the current column's style.
//
// Columns and grid stay one to one: changing ColCount adds or frees column items, adding or
// removing an item changes ColCount.
//
// Pop-ups (the list and the calendar) are frameless tool windows shown without activation,
// so the keyboard stays in the editor. A click anywhere outside the editor and the pop-up,
// or the editor losing the focus, closes them (the nearest thing to the cancel-mode
// notification).
//
// Calendar cells: the edit masks "!99/99/00;1;_" and "!9999年99月00日;1;_" are used to type
// into an empty cell (an untouched mask stores as empty text). The program's locale writes
// four-digit years, which those masks cannot hold, so a cell that holds a date, and a date
// chosen in the calendar, is edited without the mask and shows the full date.

#include "platform/rtl/DateUtils.h"
#include "platform/rtl/StringList.h"
#include "ui/controls/ImeMode.h"
#include "ui/controls/StringGrid.h"
#include "ui/dates/JrelInplaceCalender.h"

#include <QFont>
#include <QListWidget>

#include <functional>
#include <memory>
#include <vector>

class TJrelStringGrid;
class TJrelGridColumns;
class QToolButton;

enum TInputDataType { dtString, dtInteger };
enum TJrelColumnButtonStyle {
  cbsList,
  cbsDropList,
  cbsEllipsis,
  cbsCheckBox,
  cbsSimple,
  cbsSpin,
  cbsCalendar
};
enum TAlignmentV { tavTop, tavCenter, tavBottom };
enum TJrelDateFormat { dtLong, dtShort };
enum TJrelGridStyle { mgsNormal, mgsStriped };

class TJrelSpinButtonOption {
 public:
  int Increment = 1;
  int MaxValue = 0;
  int MinValue = 0;  // equal MinValue and MaxValue: no limit
  void Assign(const TJrelSpinButtonOption& source) { *this = source; }
};

class TJrelGridColumn {
 public:
  explicit TJrelGridColumn(TJrelGridColumns* collection);

  TAlignment FixAlignment() const { return FFixAlignment; }
  void SetFixAlignment(TAlignment value);
  TAlignmentV FixAlignmentV() const { return FFixAlignmentV; }
  void SetFixAlignmentV(TAlignmentV value);
  TJrelSpinButtonOption& SpinButtonOption() { return FSpinButtonOption; }
  void SetSpinButtonOption(const TJrelSpinButtonOption& value) { FSpinButtonOption.Assign(value); }
  TAlignment Alignment() const { return FAlignment; }
  void SetAlignment(TAlignment value);
  TAlignmentV AlignmentV() const { return FAlignmentV; }
  void SetAlignmentV(TAlignmentV value);
  bool CanEdit = true;
  TColor Color() const { return FColor; }
  void SetColor(TColor value);
  QString Caption() const { return FCaption; }
  void SetCaption(const QString& value);
  TInputDataType DataType = dtString;
  const QFont& FixCellFont() const { return FFixCellFont; }
  void SetFixCellFont(const QFont& value);
  const QFont& Font() const { return FFont; }
  void SetFont(const QFont& value);
  TImeMode ImeMode = imDisable;
  TJrelColumnButtonStyle ButtonStyle() const { return FButtonStyle; }
  void SetButtonStyle(TJrelColumnButtonStyle value);
  const TStringList& ListStrings() const { return FListStrings; }
  void SetListStrings(const TStringList& value);
  TJrelMonthCalColors& CalColors() { return FCalColors; }
  void SetCalColors(const TJrelMonthCalColors& value) { FCalColors.Assign(value); }
  TJrelDateFormat DateFormat = dtShort;

  // Copies from another column; raises EAssignError for anything else.
  void Assign(const TJrelGridColumn* source);
  void Assign(const TObject* source);
  int Index() const;

 private:
  void Changed();
  void Repaint();

  TJrelGridColumns* FCollection;
  TAlignment FFixAlignment = taCenter;
  TAlignmentV FFixAlignmentV = tavCenter;
  TJrelSpinButtonOption FSpinButtonOption;
  TAlignment FAlignment = taLeftJustify;
  TAlignmentV FAlignmentV = tavCenter;
  TColor FColor = clWindow;
  QString FCaption;
  QFont FFixCellFont;
  QFont FFont;
  TJrelColumnButtonStyle FButtonStyle = cbsSimple;
  TStringList FListStrings;
  TJrelMonthCalColors FCalColors;
};

class TJrelGridColumns {
 public:
  explicit TJrelGridColumns(TJrelStringGrid* grid);
  ~TJrelGridColumns();

  TJrelStringGrid* Grid() const { return FGrid; }
  int Count() const { return int(FItems.size()); }
  TJrelGridColumn* Items(int index) const;
  TJrelGridColumn* Add();
  void Delete(int index);
  void Clear();
  void Assign(const TJrelGridColumns& source);
  int IndexOf(const TJrelGridColumn* column) const;
  bool Synchronize = true;

  // Runs after an item was added, removed or changed.
  void Update();

 private:
  friend class TJrelStringGrid;
  void AddSilently();
  void DeleteSilently(int index);
  TJrelStringGrid* FGrid;
  std::vector<std::unique_ptr<TJrelGridColumn>> FItems;
};

class TInplaceEdit3D;

// The drop-down list of the list styles: a top-most tool window on the desktop.
class TPopListBox : public QListWidget {
  Q_OBJECT

 public:
  explicit TPopListBox(TInplaceEdit3D* editor);
  int ItemHeight() const { return FItemHeight; }
  void SetItemHeight(int value) { FItemHeight = value; }

 protected:
  void mouseReleaseEvent(QMouseEvent* e) override;

 private:
  TInplaceEdit3D* FEditor;
  int FItemHeight = 11;
};

enum TEditStyle { esSimple, esEllipsis, esPickList, esFixedList, esCheckBox, esSpin, esCalendar };

class TInplaceEdit3D : public TInplaceEdit {
  Q_OBJECT

 public:
  explicit TInplaceEdit3D(TJrelStringGrid* grid);
  ~TInplaceEdit3D() override;

  bool Checked = false;
  TEditStyle EditStyle() const { return FEditStyle; }
  void SetEditStyle(TEditStyle value);
  int ButtonWidth() const { return FButtonWidth; }
  bool Pressed() const { return FPressed; }
  bool ListVisible() const { return FListVisible; }
  TPopListBox* PickList() const { return FPickList; }
  QWidget* SpinButton() const { return FSpinButton; }
  TDateTime Date = 0;
  bool CalendarShown() const { return FCalendarShown; }
  const TJrelCalendarParts& CalendarParts() const { return FCal; }

  QString EditText() const override;
  void UpdateContents() override;
  void SetEditMask(const QString& delphiMask);
  QRect ButtonRect() const;

  void DropDown();
  void CloseUp(bool accept);
  void SpinUp();
  void SpinDown();
  void ShowCalendar();
  void HideCalendar();
  void UpdateCalendarTitle();
  void ShowDate();

 protected:
  void paintEvent(QPaintEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void focusInEvent(QFocusEvent* e) override;
  void focusOutEvent(QFocusEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  TJrelStringGrid* JrelGrid() const;
  bool OverButton(const QPoint& p) const;
  void Spin(int direction);
  void WatchOutsideClicks(bool on);
  void PlaceSpinButton();
  bool InsidePopups(QObject* o) const;
  QPoint PopupPosition(int popupHeight) const;

  TEditStyle FEditStyle = esSimple;
  int FButtonWidth = 0;
  bool FPressed = false;
  bool FTracking = false;
  bool FListVisible = false;
  TPopListBox* FPickList = nullptr;
  QListWidget* FActiveList = nullptr;
  QWidget* FSpinButton = nullptr;
  TJrelCalendarParts FCal;
  bool FCalendarShown = false;
  bool FWatching = false;
};

class TJrelStringGrid : public TStringGrid {
  Q_OBJECT

 public:
  using TJrelEditBtnEvent = std::function<void(QObject* Sender, int ACol, int ARow, QString& str)>;
  using TJrelCheckCellEvent = std::function<void(QObject* Sender, int ACol, int ARow, bool Check)>;

  explicit TJrelStringGrid(QWidget* parent = nullptr);
  ~TJrelStringGrid() override;

  QString About;
  TJrelEditBtnEvent OnListBoxClick, OnEditButtonClick;
  TJrelCheckCellEvent OnCheckCellClick;
  TJrelGridColumns& GridColumns() { return *FGridColumns; }
  void SetGridColumns(const TJrelGridColumns& value);
  TJrelGridStyle GridStyle() const { return FGridStyle; }
  void SetGridStyle(TJrelGridStyle value);
  TColor StripeColor() const { return FStripeColor; }
  void SetStripeColor(TColor value);
  bool FixAutoNum() const { return FFixAutoNum; }
  void SetFixAutoNum(bool value);

  TJrelGridColumn* ColumnOf(int col) const;
  TColor GetCellColor(int col, int row) const;
  // The text a fixed cell shows: its own text, else the column caption in row 0, else the
  // row number (counted from the first data row) when FixAutoNum is on.
  QString FixedCellText(int col, int row) const;
  TInplaceEdit3D* Editor() const { return static_cast<TInplaceEdit3D*>(InplaceEditor()); }

  QString ReadEditText(int col, int row);
  void WriteEditText(int col, int row, QString value);
  bool CanModifyCell();
  void ColumnCountChanged();
  void EditButtonClick();
  void ListBoxClick(const QString& value);
  void DoCheckCellClick(int col, int row, bool checked);

  // "年"/"月"/"日" dates or short dates; today for anything else.
  static TDateTime ParseDateText(const QString& text);

  QString GetEditText(int col, int row) override { return ReadEditText(col, row); }
  void SetEditText(int col, int row, const QString& value) override { WriteEditText(col, row, value); }
  bool CanEditModify() override { return CanModifyCell(); }

 protected:
  void DrawCell(QPainter& canvas, int col, int row, const QRect& rect, TGridDrawState state) override;
  void SizeChanged(int oldColCount, int oldRowCount) override;
  TInplaceEdit* CreateEditor() override;
  void mousePressEvent(QMouseEvent* e) override;

 private:
  std::unique_ptr<TJrelGridColumns> FGridColumns;
  TJrelGridStyle FGridStyle = mgsNormal;
  TColor FStripeColor = clYellow;
  bool FFixAutoNum = false;
};

// Edit mask, empty mask text and display format of a calendar column.
QString JrelDateEditMask(TJrelDateFormat format);
QString JrelDateEmptyText(TJrelDateFormat format);
QString JrelDateDisplayFormat(TJrelDateFormat format);
