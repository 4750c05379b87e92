#pragma once
// TEstimateDocumentEditor "評価表": one evaluation sheet: writer, evaluated member, input
// date, one answer per item and a comment. Answers are marked in one column per value-list
// line with points (a line of 0 points gives no column), or typed as a number within the
// template's range (1–32767 where it sets none). OK needs writer, member and every answer;
// a typed number beyond the range is refused. A stored sheet is corrected under its own
// writer and member (SetDocument with fixedPair), so a correction never lands on another
// pair's sheet. A click (or double-click) on an answer cell marks that answer; the items'
// texts take the grid's free width. Works on a copy; the caller copies it back on OK and
// stores it.

#include "ui/controls/CustomSmallDlg.h"

#include <QList>

#include <memory>

class QComboBox;
class QLabel;
class QPlainTextEdit;
class TDateTimePicker;
class TEstimateDocument;
class TEstimation;
class TJrelStringGrid;
class TStringGrid;

class TEstimateDocumentEditor : public TCustomSmallDlg {
  Q_OBJECT
 public:
  explicit TEstimateDocumentEditor(QWidget* parent = nullptr);
  ~TEstimateDocumentEditor() override;

  void SetDocument(TEstimateDocument* sheet, bool fixedPair = false);
  TEstimateDocument* Document() const { return FSheet.get(); }
  bool Execute();

  // The item of a grid row (nil for the header and empty rows); the points of an answer column.
  TEstimation* RowItem(int row) const;
  int ColumnPoints(int col) const;
  // A cell that takes an answer: an answer column of an item's row.
  bool IsAnswerCell(int col, int row) const;
  void CheckCellClick(int col, int row);
  void NumberEdited(int col, int row, const QString& text);
  // The message that stops OK, empty when the sheet may be stored.
  QString CheckComplete() const;
  void ButtonOKClick();

  QComboBox* ComboWriter = nullptr;
  QComboBox* ComboTarget = nullptr;
  TDateTimePicker* DBoxDate = nullptr;
  QLabel* LabelTemplateName = nullptr;
  QPlainTextEdit* Memo = nullptr;
  TStringGrid* VLEditorValueList = nullptr;
  TJrelStringGrid* GridEstimation = nullptr;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void FillStaffCombos();
  // Column 1 (the items' texts) takes the room the other columns and 32 pixels leave.
  void FitItemColumn();
  void SetupGrid();
  void FillRow(int row);
  void UpdateHeader();
  void DrawCell(class QPainter& canvas, int col, int row, const QRect& rect);
  std::unique_ptr<TEstimateDocument> FSheet;
  QList<int> FPoints;  // points of the answer columns from column 2
  bool FShowing = false;
};

TEstimateDocumentEditor* GetEstimateDocumentEditor();
