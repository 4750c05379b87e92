#pragma once
// The score chart's picture, shared by the chart page of the analyses and the team score
// chart: the widget that shows the 1300 × 1000 picture and the radar drawn into it.

#include <QPicture>
#include <QStringList>
#include <QWidget>

#include <array>

class QPainter;

// The picture of the chart sheet: the chart fitted proportionally into the whole sheet
// (centred), or at its own size with a margin of 8.
class TChartImage : public QWidget {
 public:
  explicit TChartImage(QWidget* parent, const QPicture* picture);
  void SetFit(bool fit);
  bool Fit() const { return FFit; }
  // Where the picture lies in the widget.
  QRect PictureRect() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  const QPicture* FPicture;
  bool FFit = true;
};

// The radar of the three checkpoints into the 1300 × 1000 picture: white ground, the octagons
// of the radii (month's end, 20th, 10th, so the smaller lie on top) filled under the axes and
// the grey rings, or outlined (width 3) over them, the captions of the first eight axes
// outside the outer ring and the legend at (64, 64). The team score chart draws it too.
void DrawChartRadar(QPainter& canvas, const std::array<std::array<int, 8>, 3>& radii, const QStringList& captions,
                    bool fill);
