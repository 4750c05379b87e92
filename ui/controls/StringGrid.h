#pragma once
// The program's grids: a cell grid painted by itself, with fixed rows and columns that are
// ordinary cells (row 0 of a grid with one fixed row is a cell with a text), a current cell,
// one in-place editor that moves from cell to cell, and the hooks the program's grids
// override: SelectCell, DrawCell, Click, GetEditText/SetEditText, CanEditModify, SizeChanged,
// CreateEditor.
//
// TCustomGrid: geometry, current cell, keys, mouse, scrolling by whole rows and columns,
//   painting (DefaultDrawing fills cells; DrawCell draws the contents).
// TStringGrid: a text per cell (and an object), drawn 2 pixels in.
// TInplaceEdit: the editor, a line edit placed over the current cell; every change of its
//   text is written to the cell at once through SetEditText.

#include "platform/rtl/Colors.h"

#include <QAbstractScrollArea>
#include <QLineEdit>
#include <QRect>

#include <functional>
#include <vector>

class TCustomGrid;
class QPainter;

enum TGridOption : unsigned {
  goFixedVertLine = 1u << 0,
  goFixedHorzLine = 1u << 1,
  goVertLine = 1u << 2,
  goHorzLine = 1u << 3,
  goRangeSelect = 1u << 4,
  goDrawFocusSelected = 1u << 5,
  goRowSizing = 1u << 6,
  goColSizing = 1u << 7,
  goRowMoving = 1u << 8,
  goColMoving = 1u << 9,
  goEditing = 1u << 10,
  goTabs = 1u << 11,
  goRowSelect = 1u << 12,
  goAlwaysShowEditor = 1u << 13,
  goThumbTracking = 1u << 14,
};
using TGridOptions = unsigned;

enum TGridDrawStateFlag : unsigned { gdSelected = 1u << 0, gdFocused = 1u << 1, gdFixed = 1u << 2 };
using TGridDrawState = unsigned;

enum TScrollStyle { ssNone, ssHorizontal, ssVertical, ssBoth };

class TInplaceEdit : public QLineEdit {
  Q_OBJECT

 public:
  explicit TInplaceEdit(TCustomGrid* grid);
  TCustomGrid* Grid() const { return FGrid; }
  // Takes the current cell's text (and whatever else a subclass reads from the grid).
  virtual void UpdateContents();
  // The text as it is written back to the cell.
  virtual QString EditText() const { return text(); }
  // Sets the text and writes it to the cell as a typed change does.
  void SetEditText(const QString& value);
  bool Updating() const { return FUpdating; }

 protected:
  void keyPressEvent(QKeyEvent* e) override;
  void focusOutEvent(QFocusEvent* e) override;
  void TextChanged();

  bool FUpdating = false;

 private:
  TCustomGrid* FGrid;
};

class TCustomGrid : public QAbstractScrollArea {
  Q_OBJECT

 public:
  using TNotifyEvent = std::function<void(QObject* Sender)>;
  using TSelectCellEvent = std::function<void(QObject* Sender, int ACol, int ARow, bool& CanSelect)>;
  using TDrawCellEvent = std::function<void(QObject* Sender, QPainter& Canvas, int ACol, int ARow,
                                            const QRect& Rect, TGridDrawState State)>;
  using TMouseEvent =
      std::function<void(QObject* Sender, Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y)>;
  using TKeyEvent = std::function<void(QObject* Sender, int& Key, Qt::KeyboardModifiers Shift)>;
  using TGetEditEvent = std::function<void(QObject* Sender, int ACol, int ARow, QString& Value)>;
  using TSetEditEvent = std::function<void(QObject* Sender, int ACol, int ARow, const QString& Value)>;

  explicit TCustomGrid(QWidget* parent = nullptr);
  ~TCustomGrid() override;

  int ColCount() const { return FColCount; }
  void SetColCount(int value);
  int RowCount() const { return FRowCount; }
  void SetRowCount(int value);
  int FixedCols() const { return FFixedCols; }
  void SetFixedCols(int value);
  int FixedRows() const { return FFixedRows; }
  void SetFixedRows(int value);
  int DefaultColWidth() const { return FDefaultColWidth; }
  void SetDefaultColWidth(int value);
  int DefaultRowHeight() const { return FDefaultRowHeight; }
  void SetDefaultRowHeight(int value);
  int ColWidths(int col) const;
  void SetColWidths(int col, int width);  // -1 hides the column
  int RowHeights(int row) const;
  void SetRowHeights(int row, int height);
  // The width `col` has when every other shown column and the grid lines take theirs out of
  // the view's: a column of this width ends the grid at the view's right edge.
  int RoomForCol(int col) const;
  // Sizes `col` to that room where it is at least `minWidth` (only narrower where `grow` is
  // false), so that the last column is seen whole; a grid whose other columns leave less
  // keeps the column as it is and scrolls sideways.
  void FitColToView(int col, int minWidth, bool grow = true);
  int GridLineWidth() const { return FGridLineWidth; }
  void SetGridLineWidth(int value);
  TGridOptions Options() const { return FOptions; }
  void SetOptions(TGridOptions value);
  TScrollStyle ScrollBars() const { return FScrollBars; }
  void SetScrollBars(TScrollStyle value);
  bool DefaultDrawing() const { return FDefaultDrawing; }
  void SetDefaultDrawing(bool value) { FDefaultDrawing = value; }
  TColor Color() const { return FColor; }
  void SetColor(TColor value);
  TColor FixedColor() const { return FFixedColor; }
  void SetFixedColor(TColor value);
  bool BorderStyleSingle() const { return frameShape() != QFrame::NoFrame; }
  void SetBorderStyleSingle(bool value);

  int Col() const { return FCol; }
  void SetCol(int value);
  int Row() const { return FRow; }
  void SetRow(int value);
  int TopRow() const { return FTopRow; }
  void SetTopRow(int value);
  int LeftCol() const { return FLeftCol; }
  void SetLeftCol(int value);
  int VisibleRowCount() const;
  int VisibleColCount() const;

  // The cell rectangle in viewport coordinates (empty when the cell is not on screen).
  QRect CellRect(int col, int row) const;
  // The cell under a viewport point; false (and -1, -1) outside every cell.
  bool MouseToCell(int x, int y, int& col, int& row) const;

  bool EditorMode() const;
  void SetEditorMode(bool value);
  TInplaceEdit* InplaceEditor() const { return FInplaceEdit; }
  void ShowEditor();
  void HideEditor();
  void InvalidateCell(int col, int row);
  void InvalidateGrid() { viewport()->update(); }

  TNotifyEvent OnClick, OnDblClick, OnTopLeftChanged;
  TSelectCellEvent OnSelectCell;
  TDrawCellEvent OnDrawCell;
  TMouseEvent OnMouseDown, OnMouseUp;
  TKeyEvent OnKeyDown;
  TGetEditEvent OnGetEditText;
  TSetEditEvent OnSetEditText;
  // The in-place editor left its cell (the cell's text as typed): an amount is shown in its
  // display form again from here.
  using TEditDoneEvent = std::function<void(QObject* Sender, int ACol, int ARow)>;
  TEditDoneEvent OnEditDone;

  // Hooks of the editor (public so that the editor can reach them).
  virtual QString GetEditText(int col, int row);
  virtual void SetEditText(int col, int row, const QString& value);
  virtual bool CanEditModify();
  virtual bool CanEditShow();
  // Keys the editor passes on to the grid (cell moves, Enter, Esc).
  void EditorKey(QKeyEvent* e) { keyPressEvent(e); }

 protected:
  virtual bool SelectCell(int col, int row);
  // Draws a cell's contents; the background was filled when DefaultDrawing is on.
  virtual void DrawCell(QPainter& canvas, int col, int row, const QRect& rect, TGridDrawState state);
  virtual void Click();
  virtual void SizeChanged(int oldColCount, int oldRowCount);
  virtual TInplaceEdit* CreateEditor();
  // Moves the current cell (SelectCell is asked) without the click notification; with show
  // the grid scrolls to it.
  bool MoveColRow(int col, int row, bool show);
  // Moves the current cell and sends the click notification, as the user's moves do.
  void FocusCell(int col, int row);

  void paintEvent(QPaintEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;
  void scrollContentsBy(int dx, int dy) override;
  void focusInEvent(QFocusEvent* e) override;

 private:
  void ChangeSize(int newCols, int newRows);
  void UpdateScrollBars();
  void ScrollToCurrent();
  int MaxTopRow() const;
  int MaxLeftCol() const;
  void UpdateEditorPlace();
  bool CellVisibleWidth(int col) const { return ColWidths(col) > 0; }

  int FColCount = 5;
  int FRowCount = 5;
  int FFixedCols = 1;
  int FFixedRows = 1;
  int FDefaultColWidth = 64;
  int FDefaultRowHeight = 24;
  std::vector<int> FColWidths;
  std::vector<int> FRowHeights;
  int FGridLineWidth = 1;
  TGridOptions FOptions = goFixedVertLine | goFixedHorzLine | goVertLine | goHorzLine | goRangeSelect;
  TScrollStyle FScrollBars = ssBoth;
  bool FDefaultDrawing = true;
  TColor FColor = clWindow;
  TColor FFixedColor = clBtnFace;
  int FCol = 1;
  int FRow = 1;
  int FTopRow = 1;
  int FLeftCol = 1;
  bool FScrolling = false;
  TInplaceEdit* FInplaceEdit = nullptr;
  bool FEditorMode = false;
};

class TStringGrid : public TCustomGrid {
  Q_OBJECT

 public:
  explicit TStringGrid(QWidget* parent = nullptr);

  QString Cells(int col, int row) const;
  void SetCells(int col, int row, const QString& value);
  void* Objects(int col, int row) const;
  void SetObjects(int col, int row, void* value);
  QStringList Rows(int row) const;
  QStringList Cols(int col) const;

 protected:
  QString GetEditText(int col, int row) override;
  void SetEditText(int col, int row, const QString& value) override;
  void DrawCell(QPainter& canvas, int col, int row, const QRect& rect, TGridDrawState state) override;
  void SizeChanged(int oldColCount, int oldRowCount) override;

 private:
  struct TCell {
    QString Text;
    void* Object = nullptr;
  };
  std::vector<std::vector<TCell>> FCells;  // [row][col]
};
