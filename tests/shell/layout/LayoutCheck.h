#pragma once
// The layout checks of one shown window, as a salon's 1366×768 screen with a 40-pixel panel
// shows it: the window (with a title bar of a window manager) fits the work area; every
// visible button, label and edit lies inside its window (inside the content of a scroll
// area, where it sits in one) and is no narrower or lower than its text needs or than its
// own minimum size hint; the cells of the string grids and the headers of the tables show
// their whole text; no date control shows English month or weekday names. The grids and
// tables are painted once more into a recorder of the texts they draw: a value (an amount, a
// count, a date) that its cell cuts off (drawn wider than the cell's clip, typically a
// right-aligned amount losing its left digits) or that is shortened to "…" fails. The body
// of a window or a tab is seen whole without scrolling; the last column of a grid is not cut
// at its right edge; a chart with figures shows the numbers of its value axes.
//
// A failure names the window, the control (its object name, else its class and text, with
// the named widgets it sits in) and the problem, in Japanese, as the sweep lists them.

#include <QList>
#include <QRect>
#include <QRectF>
#include <QSet>
#include <QString>
#include <QStringList>

class QWidget;

// One text as a control draws it: its box and the clip it was drawn in, in the painter's
// coordinates (no clip: Clip is empty).
struct TDrawnText {
  QString Text;
  QRectF Box;
  QRectF Clip;
};
// The texts the widget draws when it paints itself once (its children not).
QList<TDrawnText> RecordDrawnTexts(QWidget* widget);
// The part of the text its clip cuts off, in pixels on the left and on the right.
int DrawnTextCutLeft(const TDrawnText& t);
int DrawnTextCutRight(const TDrawnText& t);

struct TLayoutFailure {
  QString Window;
  QString Control;
  QString Problem;
  QString Line() const { return Window + QStringLiteral(" | ") + Control + QStringLiteral(" | ") + Problem; }
};

class TLayoutCheck {
 public:
  // The work area of the screen (the screen less its panel). A window manager adds a title
  // bar and a border to each window (ScreenArea.h); they count against the area.
  explicit TLayoutCheck(const QRect& workArea) : FWorkArea(workArea) {}

  // Checks the window as it is shown now; the failures are appended. windowName names it in
  // the list (its title when empty).
  void CheckWindow(QWidget* window, const QString& windowName = QString());

  const QRect& WorkArea() const { return FWorkArea; }
  QList<TLayoutFailure> Failures;
  QStringList CheckedWindows;
  // Texts on screen in English: a window's title, a label, a button, a box's title, a tab, a
  // column title, a message (the print and text sweeps of the sweep's program list them).
  QList<TLayoutFailure> EnglishTexts;
  // The English words of a text that are neither proper names nor formats ("Subject", "Body").
  static QStringList EnglishWords(const QString& text);
  void CheckMessageText(const QString& window, const QString& text);

  // How a control is named in the list.
  static QString ControlName(const QWidget* control);
  // The text a label or button shows.
  static QString TextOf(const QWidget* control);

 private:
  void Fail(const QString& window, const QWidget* control, const QString& problem);
  void CheckPlacement(const QString& window, QWidget* root, QWidget* control);
  void CheckTextRoom(const QString& window, QWidget* control);
  void CheckDateTexts(const QString& window, QWidget* control);
  void CheckGridCells(const QString& window, QWidget* control);
  void CheckColumn(const QString& window, QWidget* control, int column, int width, const QStringList& texts, int margin);
  void CheckDrawnTexts(const QString& window, QWidget* control);
  void CheckEnglish(const QString& window, const QWidget* control, const QString& text);
  void CheckBodyScroll(const QString& window, QWidget* root, class QScrollArea* area);
  void CheckLastColumn(const QString& window, class TCustomGrid* grid);
  void CheckChartNumbers(const QString& window, class QChartView* view);

  QRect FWorkArea;
  QString FWindowClass;
  QSet<QString> FSeen;
};
