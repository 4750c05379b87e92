#pragma once
// Where windows must fit: the work area of the screen (the screen less its panels, as the
// desktop reports it), and the fitting of a top-level window into it. A salon's counter PC
// may have a 1366×768 screen with a 40-pixel panel; every window of the program keeps its
// title bar and its buttons inside what is left.
//
// The desktop's own area can be replaced (SetScreenWorkArea), so that a check on a virtual
// screen sees the area a real panel would leave.

#include <QList>
#include <QRect>

class QScrollArea;
class QWidget;

// The work area of the screen the widget is on (the primary screen without one).
QRect ScreenWorkArea(const QWidget* widget = nullptr);
// Replaces the desktop's area (an empty rectangle gives it back).
void SetScreenWorkArea(const QRect& area);

// The room a window manager takes around a window: a title bar above and a thin border.
constexpr int ScreenTitleBarHeight = 30;
constexpr int ScreenFrameBorder = 2;

// The rectangle a top-level window takes with its frame. Qt places a window's frame at its
// position (pos(), move()); where the platform reports a frame smaller than a window
// manager's (none before the window is shown, a thin one offscreen), the title bar and border
// are counted below that corner.
QRect WindowFrameRect(const QWidget* window);

// A tab's page (or any pane) inside a scroll area of its own: a window lower than the page
// scrolls the page, and the tabs, the header and the buttons stay in sight. Gives the scroll
// area to put where the page was (its widget is the page).
QScrollArea* ScrollingPage(QWidget* page);

// The largest size a top-level window's client area may have so that, with its title bar
// and border, it fits the work area.
QSize ScreenClientLimit(const QWidget* widget = nullptr);
// Makes a top-level window no larger than that limit (never below its minimum) and moves it
// so that its frame lies inside the work area.
void FitWindowToScreen(QWidget* window);

// A form whose parts were placed for a fixed size, with a strip of buttons along its foot:
// every child but the strip's moves into a body of the form's size less the strip, inside a
// scroll area; the strip goes into a row of its own below it (left: notes and check boxes;
// right: the buttons, at the right edge); the window is made no larger than the screen's
// work area allows. The body keeps its places and scrolls where the screen is smaller, and
// the strip stays in sight. Gives the scroll area (its widget is the body).
QScrollArea* ArrangeFixedForm(QWidget* window, const QList<QWidget*>& stripLeft, const QList<QWidget*>& stripRight,
                              int stripHeight = 40);
