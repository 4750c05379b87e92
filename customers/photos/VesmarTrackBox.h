#pragma once
// TTrackBox: the photo editor's selection rectangle, a painted control with eight 5 x 5
// sizing handles. Pressing inside a handle zone and dragging resizes it by that handle;
// pressing elsewhere and dragging moves it. OnTrackChange follows every move (false) and
// resize (true). Nothing holds the rectangle inside its parent.
//
// HandleIndex: 0 top-left, 1 top-middle, 2 top-right, 3 right-middle, 4 bottom-right,
// 5 bottom-middle, 6 bottom-left, 7 left-middle, 8 none. TrackState: 0 idle, 1 resizing,
// 2 moving.

#include "platform/rtl/Colors.h"

#include <QRect>
#include <QWidget>

#include <functional>

class TTrackBox : public QWidget {
 public:
  explicit TTrackBox(QWidget* parent = nullptr);

  TColor TrackColor() const { return FTrackColor; }
  void SetTrackColor(TColor value);
  bool TrackLineVisible() const { return FTrackLineVisible; }
  void SetTrackLineVisible(bool value);
  bool TrackSizeEnable() const { return FTrackSizeEnable; }
  void SetTrackSizeEnable(bool value) { FTrackSizeEnable = value; }
  std::function<void(TTrackBox* sender, bool sized)> OnTrackChange;

  int HandleIndex = 8;
  int TrackState = 0;
  int DownX = 0;
  int DownY = 0;

  // The rectangle inside the handles in the parent's coordinates.
  QRect GetTrackRect() const { return QRect(x() + 2, y() + 2, width() - 4, height() - 4); }
  // The handle whose zone holds the point (the last of 0..7 that does), or -1.
  int HandleAt(int x, int y) const;

  // The mouse, in the control's own coordinates.
  void MouseDown(int x, int y);
  void MouseMove(int x, int y);
  void MouseUp();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  TColor FTrackColor = clBlack;
  bool FTrackLineVisible = true;
  bool FTrackSizeEnable = true;
};
