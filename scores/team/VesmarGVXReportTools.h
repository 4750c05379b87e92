#pragma once
// What the partner organisation's report pages share: the two cell styles of their grids (on
// screen and on paper), the advice texts of the analyses' INI files, the turning of their pie
// charts, and the pages of other folders they open (through hooks the shell fills at start).
//
// Table grids: header row 0 in LightHeaderColor, centred; data cells white, right-aligned;
// captions (column 0) left-aligned in InputColor, the total row (the last) in CategoryColor.
// Caption-and-value grids (the daily report's summary): even columns captions in CaptionColor,
// centred; odd columns values, white, right-aligned. On screen a left-aligned text gets one
// blank in front and a right-aligned one a blank behind; on paper the printer pads itself.
//
// Advice files (Msg_Gathering.ini, Msg_Sales.ini in the program folder) are opened anew at
// every read; a missing file, section or key gives an empty text, never a message. A fixed
// key is three comparison codes written one after the other ("201"); a chance entry is one of
// the section's keys 0 .. n-1, picked at chance.

#include "platform/rtl/Colors.h"
#include "platform/rtl/DateUtils.h"

#include <QList>
#include <QObject>
#include <QString>

#include <functional>

class QChartView;
class QCheckBox;
class QPainter;
class QPieSeries;
class QRect;
class QTimer;
class QWidget;
class TCellParam;
class TFormCustomChild;
class TStringGrid;
class TXvButton;

// The look of a table-grid cell: background and alignment (0 left, 1 centre, 2 right).
void GVXTableCellLook(const TStringGrid* grid, int col, int row, TColor& back, int& align);
void PaintGVXTableCell(QPainter& canvas, const TStringGrid* grid, int col, int row, const QRect& rect);
void StyleGVXTablePrintCell(const TStringGrid* grid, int col, int row, TCellParam& param);
// The plain style of the analyses' tables (no total-row colour): the heading row centred, the
// caption column left, the values right on white.
void GVXPlainCellLook(int col, int row, TColor& back, int& align);
TStringGrid* MakeGVXPlainGrid(QWidget* parent, const char* name);  // an analysis grid in it
void StyleGVXPlainPrintCell(int col, int row, TCellParam& param);
// The caption-and-value style.
void GVXCaptionCellLook(int col, TColor& back, int& align);
void PaintGVXCaptionCell(QPainter& canvas, const TStringGrid* grid, int col, int row, const QRect& rect);
void StyleGVXCaptionPrintCell(int col, TCellParam& param);

// The advice file's full name: the program folder and the file name.
QString GVXAdviceFile(const QString& name);
// "%d%d%d" of the three codes.
QString GVXAdviceKey(int a, int b, int c);
// The text under the key; empty without file, section or key.
QString ReadGVXAdvice(const QString& fileName, const QString& section, const QString& key);
// A chance entry: key = pick(n) for the n keys of the section (0 when n is 0); the key read
// goes to key. pick gives a number from 0 to n - 1 (by default at chance).
QString ReadGVXChanceAdvice(const QString& fileName, const QString& section, QString* key = nullptr,
                            const std::function<int(int)>& pick = {});

// The pie charts of a page that turn by 1 degree every 100 ms while the box is checked and
// the page is active: Activate and Deactivate follow the page, the box's click sets the
// timer to its state.
class TGVXPieRotator : public QObject {
 public:
  TGVXPieRotator(QObject* parent, QCheckBox* box);
  void AddSeries(QPieSeries* series);
  void ClearSeries() { FSeries.clear(); }
  void Activate();    // the timer to the box's state
  void Deactivate();  // stopped
  bool Running() const;
  void Tick();        // every series 1 degree further (modulo 360)
  QTimer* Timer() const { return FTimer; }

 private:
  QCheckBox* FBox;
  QTimer* FTimer;
  QList<QPieSeries*> FSeries;
};

// A pie chart of the analyses: one pie series, circled, without axes or 3D, its legend on the
// right, slices
// coloured automatically unless a colour is given; the title above it when not empty.
QChartView* MakeGVXPieChart(QWidget* parent, const char* name, const QString& title, QPieSeries*& series);
// A slice of the value under its label; the slices of 5 % of the pie or more show their label
// beside them, narrower ones only in the legend.
void AddGVXPieSlice(QPieSeries* series, double value, const QString& label, TColor color = clNone);
// The chart as shown, into the area of a canvas (print).
void DrawGVXPieChart(QPainter& canvas, QChartView* chart, const QRect& area);
// The advice text with a line break after every "。" (breaks: how many).
QString BreakGVXAdvice(const QString& text, int breaks);

// The pages of other folders the report pages open, each with the calling page as back page.
struct TGVXPageHooks {
  std::function<void(QWidget* back, TDateTime start, TDateTime end)> ShowDailyTotalList;  // 日集計一覧
  std::function<void(TFormCustomChild* back, int type)> ShowTransitionOfCustomer;          // 2 reason ... 5 item category
  std::function<void(QWidget* back)> ShowReturnRate;
  std::function<void(QWidget* back)> ShowCycleAndSales;
  std::function<void(QWidget* back)> ShowTechCategoryTotalByStaff;
  std::function<void(QWidget* back)> ShowActionList;  // the campaign list ("行動")
};
TGVXPageHooks& GVXPageHooks();
