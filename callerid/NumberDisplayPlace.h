#pragma once
// Where the monitor's windows go: the screen corner next to the taskbar.

#include <QPoint>
#include <QRect>
#include <QSize>

// left = (the taskbar's left edge when above 0, else the screen width) - width;
// top = (the taskbar's top edge when above 0, else the screen height) - height.
QPoint TaskbarCornerPosition(QSize screen, QRect taskbar, QSize window);
// The taskbar's rectangle as the desktop leaves it (the part of the primary screen outside
// its available area, on the right or at the bottom); empty when there is none there.
QRect TaskbarRect(QRect screen, QRect available);
QRect TaskbarRect();
QSize PrimaryScreenSize();
QPoint TaskbarCornerPosition(QSize window);
