#pragma once
// TFormNationalAverage "全国平均との比較" ("全国平均" of the analysis menu): ten key figures of
// one shop and month beside the average of the shops of the same location type and the
// national average of the partner organisation ("Avg_National"), each graded against the
// national value (GetGrade) with its word and face, and a comment picked by the grade of the
// technique sales per staff member and the weaker of spend per customer and customers per
// staff member: the file "技術売上<g>-<w>.txt" of [GVX] CommentPath, shown as it stands
// ("コメントはありませんでした[g-w]" without one). The page writes nothing.
//
// The shop's own approach and operating-profit rates are not collected, so these two rows
// show "-" and no grade, the approach rate takes no part in the comment's choice (w is 1 or
// 2), and a note under the grid says so.
//
// The three scores are emptied before every load, so a month without an averages row shows
// no averages and grades every figure 0 ("評価なし"). "全店合計" takes every shop's figures
// and location -1. Print: landscape, the grid alone with its faces. No tax display, no export.

#include "platform/rtl/Colors.h"
#include "reports/VesmarCustomTermAnalyzeFm.h"

#include <QList>
#include <QPixmap>
#include <QString>

#include <memory>

class QLabel;
class QPlainTextEdit;
class TCellParam;
class TQaScore;
class TQaScoreItem;
class TStringGrid;

// The grade of an own figure against the national one: 0 when the national value is not
// above 0, else by r = own × 100 ÷ national truncated: 1 from 120, 2 115-119, 3 110-114,
// 4 105-109, 5 96-104, 6 91-95, 7 86-90, 8 76-85, 9 below 76 (a negative r too).
int GetGrade(double own, double national);
// The grade's word ("評価なし" for 0) and font colour (grey for 0, blue 1-3, black 4-6, red 7-9).
QString GradeWord(int grade);
TColor GradeFontColor(int grade);
// own × 100 ÷ national truncated; -1 when the national value is not above 0.
int NationalRatio(double own, double national);
// The weaker figure of the comment: 1 spend per customer, 2 customers per staff member when
// its ratio (not negative) is below that of spend per customer.
int WeakestFigure(int r2, int r3);

class TFormNationalAverage : public TFormCustomTermAnalyze {
  Q_OBJECT
 public:
  explicit TFormNationalAverage(QWidget* parent = nullptr);
  ~TFormNationalAverage() override;

  // ---- hooks ----
  void InitControls() override;
  void LoadData() override;
  void ShopChanged() override;
  void UpdateTitle() override;
  void RefreshPage() override;
  void PrintReport(TVesmarCustomPrintDlg* Sender, TVesmarPrintParam* Param) override;

  // ---- operations ----
  void ResetScores();
  void ShowComment();
  // The data row whose item has the ID text; -1 when none.
  int FindItemRow(const QString& id) const;
  // The file of the comment pair.
  QString CommentFileName(int grade, int weakest) const;

  std::unique_ptr<TQaScore> OwnScore;
  std::unique_ptr<TQaScore> AreaScore;
  std::unique_ptr<TQaScore> NationalScore;
  QList<QPixmap> Faces;  // grades 1-9, 19 × 19
  int CommentGrade = 0;
  int CommentWeakest = 1;

  // ---- controls ----
  TXvButton* ButtonActionList = nullptr;
  QWidget* PanelGrid = nullptr;
  TStringGrid* GridData = nullptr;
  QPlainTextEdit* MemoMsg = nullptr;
  QWidget* Panel1 = nullptr;
  QLabel* LabelMsgInfo = nullptr;
  QLabel* LabelNote = nullptr;  // the figures left out of the grades and the comment

  // ---- handlers ----
  void FormCreate() override;
  void GridDataDrawCell(QPainter& canvas, int col, int row, const QRect& rect);
  // The print style of a cell: the screen's without the current row, the grade column's face
  // drawn into the cell and its word after the indent.
  void PrintCellStyle(QPainter& canvas, int col, int row, TCellParam& param) const;
  void ButtonActionListClick();

 private:
  // The look of a cell (background, font colour, alignment 0 left 1 centre 2 right, the grade
  // of column 4), the current row highlighted when asked.
  void CellLook(int col, int row, bool highlight, TColor& back, TColor& font, int& align, int& grade) const;
  void UpdateHookButtons();
};

TFormNationalAverage* GetFormNationalAverage();
