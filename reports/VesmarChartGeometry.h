#pragma once
// The geometry of the score chart's radar, apart from any widget: a picture 1300 × 1000 with
// its centre at (650, 500), an outer ring of radius 400 that stands for the month's target,
// and eight axes counter-clockwise from the top (0 up, 1 up-left, 2 left, 3 down-left, 4 down,
// 5 down-right, 6 right, 7 up-right). A diagonal axis places a point r from the centre at the
// offsets ±Round(r ÷ √2) on both coordinates.
//
// The target rows of the chart's grid: the month's target scaled to the checkpoint, a third at
// the 10th and two thirds at the 20th; an item with the average flag (a unit price, a ratio, a
// rate) keeps the month's value at every checkpoint.

#include <QPoint>
#include <QPolygon>

#include <array>

constexpr int kChartPictureWidth = 1300;
constexpr int kChartPictureHeight = 1000;
constexpr int kChartRadius = 400;
constexpr int kChartAxisCount = 8;
inline QPoint ChartCentre() { return {kChartPictureWidth / 2, kChartPictureHeight / 2}; }

// The checkpoints of a month: the 10th, the 20th and the month's end.
enum TChartCheckpoint : int { ccDay10 = 0, ccDay20 = 1, ccMonthEnd = 2 };

// 1/3, 2/3 and 1 for the checkpoints; 1 for an average item (and for an unknown checkpoint).
double ChartTargetFactor(int checkpoint, bool average);
// How far from the centre an achieved figure lies: Round(achieved ÷ target × radius), cut at
// the radius; 0 (the centre) without a target above 0 and for a figure below 0.
int ChartPointRadius(double achieved, double target, int radius = kChartRadius);
// Round(r ÷ √2), the offset of a diagonal point.
int ChartDiagonal(int r);
// The point r from the centre along the axis (0 to 7; another axis is the centre).
QPoint ChartAxisPoint(int axis, int r, QPoint centre = ChartCentre());
// The closed octagon of the eight radii: nine points, the first repeated at the end.
QPolygon ChartOctagon(const std::array<int, kChartAxisCount>& radii, QPoint centre = ChartCentre());
