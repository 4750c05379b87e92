#pragma once
// The pie of the analysis pages: a Qt Charts pie and, for its "3D表示", the same slices drawn
// tilted with a rim (Qt Charts has no 3D pie); its two buttons: "表示" opens the display menu
// "マーカー", "凡例", "3D表示" whose checks follow the pie when it opens, "グラフのみ" shows the
// chart alone and "表を表示" the table again; drawing onto a canvas for print.

#include "platform/rtl/Colors.h"

#include <QString>
#include <QWidget>

#include <vector>

class QAction;
class QChartView;
class QMenu;
class QPainter;
class QPieSeries;
class QSplitter;
class QStackedWidget;
class TXvButton;

// A pie drawn tilted with a rim: slices of the counts with their colours and labels, marks
// and legend as the chart's.
class TTiltedPieView : public QWidget {
  Q_OBJECT
 public:
  explicit TTiltedPieView(QWidget* parent = nullptr);
  struct TSlice {
    double Value = 0;
    QString Label;
    TColor Color = clBlack;
  };
  std::vector<TSlice> Slices;
  bool ShowMarks = true;
  bool ShowLegend = false;
  void Draw(QPainter& canvas, const QRect& area) const;

 protected:
  void paintEvent(QPaintEvent* event) override;
};

class TAnalyzePie {
 public:
  // The chart (named chartName, marks shown, legend hidden, flat) and the tilted view in a
  // stack under parent, the two buttons there too; the menu owned by menuOwner.
  TAnalyzePie(QWidget* parent, QWidget* menuOwner, const QString& chartName);

  // "グラフのみ": the grid beside the chart in the splitter hidden (its width kept) or shown
  // again at its width (at least minWidth), the button's caption to match.
  void ToggleChartOnly(QSplitter* splitter, QWidget* grid, int minWidth);

  void Clear();
  void AddSlice(double value, const QString& label, TColor color);
  // The tilted view repainted after slices were added.
  void Changed();
  // The menu's checks from the pie; a chosen entry applied.
  void MenuShowing();
  void MenuChosen(QAction* item);
  bool Tilted() const;
  // The pie as shown, into the area.
  void Draw(QPainter& canvas, const QRect& area) const;

  QStackedWidget* Stack = nullptr;
  QChartView* Chart = nullptr;
  QPieSeries* Series = nullptr;
  TTiltedPieView* Chart3D = nullptr;
  QMenu* Popup = nullptr;
  QAction* popMark = nullptr;
  QAction* popLegend = nullptr;
  QAction* pop3D = nullptr;
  TXvButton* ButtonGraphDisplay = nullptr;
  TXvButton* ButtonGraphShow = nullptr;

 private:
  int FGridWidth = 0;
};
