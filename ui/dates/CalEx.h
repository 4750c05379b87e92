#pragma once
// Month calendar controls that know Japanese holidays. TCustomCalendarEx keeps the selected
// day as a Julian day number and classifies days through its holiday engine
// (core/dates/HolidayCalendar.h: rule lists, equinox days, substitute holidays, the
// citizens' holiday); TMonthlyCalendar draws one month as a seven-column grid, optionally
// with the rokuyo of each day.
//
// Everything is drawn into an off-screen buffer by Changed() and copied to the screen in
// one piece when the control paints. The client area is the frame's contents rectangle;
// the cell and mouse arithmetic below works in client coordinates.
#include "core/dates/HolidayCalendar.h"
#include "platform/rtl/Colors.h"
#include "platform/rtl/StringList.h"

#include <QFont>
#include <QFrame>
#include <QPixmap>

#include <cstdint>
#include <functional>

class QPainter;

// A font of the calendar with its colour (the colour travels with the font, as the
// original's fonts carry theirs).
struct TCalExFont {
  QFont Font;
  TColor Color = clBlack;
};

// The seven fonts of a calendar, by index: Weekday, Saturday, Sunday, DayOfWeek (header
// row), Holiday, SpecialDay, Rokuyo. Setting one copies the given font into it, or into
// all seven when Synchronize is set; every change runs OnChange.
class TCalExFonts : public TObject {
 public:
  enum TIndex { fiWeekday, fiSaturday, fiSunday, fiDayOfWeek, fiHoliday, fiSpecialDay, fiRokuyo, fiCount };
  TCalExFonts();
  const TCalExFont& Font(int index) const { return FFonts[index]; }
  void SetFont(int index, const TCalExFont& font);
  const TCalExFont& Weekday() const { return FFonts[fiWeekday]; }
  const TCalExFont& Saturday() const { return FFonts[fiSaturday]; }
  const TCalExFont& Sunday() const { return FFonts[fiSunday]; }
  const TCalExFont& DayOfWeek() const { return FFonts[fiDayOfWeek]; }
  const TCalExFont& Holiday() const { return FFonts[fiHoliday]; }
  const TCalExFont& SpecialDay() const { return FFonts[fiSpecialDay]; }
  const TCalExFont& Rokuyo() const { return FFonts[fiRokuyo]; }

  bool Synchronize = false;
  std::function<void()> OnChange;

 private:
  TCalExFont FFonts[fiCount];
};

class TCustomCalendarEx : public QFrame {
 public:
  using TDayChangeEvent = std::function<void(TCustomCalendarEx* sender, int32_t y, uint8_t m, uint8_t d)>;
  using TKeyEvent = std::function<void(TCustomCalendarEx* sender, int key, Qt::KeyboardModifiers shift)>;
  using TMouseEvent = std::function<void(TCustomCalendarEx* sender, Qt::MouseButton button, int x, int y)>;

  explicit TCustomCalendarEx(QWidget* parent = nullptr);
  ~TCustomCalendarEx() override;

  TCalExFonts& Fonts() { return FFonts; }

  int32_t JuliusDay() const { return FJuliusDay; }
  void SetJuliusDay(int32_t value);
  int32_t Year() const;
  uint8_t Month() const;
  uint8_t Day() const;
  // A combination that is no valid date is refused silently.
  void SetYear(int32_t value);
  void SetMonth(uint8_t value);
  void SetDay(uint8_t value);

  const TStringList& HolidayList() const { return FCalendar.HolidayList(); }
  void SetHolidayList(const TStringList& lines) { FCalendar.SetHolidayList(lines); }
  const TStringList& SpecialDayList() const { return FCalendar.SpecialDayList(); }
  void SetSpecialDayList(const TStringList& lines) { FCalendar.SetSpecialDayList(lines); }
  THolidayCalendar& Calendar() { return FCalendar; }

  TColor Color() const { return FColor; }
  void SetColor(TColor value);
  bool AutoEquinox() const { return FCalendar.AutoEquinox(); }
  void SetAutoEquinox(bool value) { FCalendar.SetAutoEquinox(value); }
  bool AutoFurikae() const { return FCalendar.AutoFurikae(); }
  void SetAutoFurikae(bool value) { FCalendar.SetAutoFurikae(value); }
  bool AutoKokumin() const { return FCalendar.AutoKokumin(); }
  void SetAutoKokumin(bool value) { FCalendar.SetAutoKokumin(value); }

  void NextDay();
  void PrevDay();
  void NextMonth();
  void PrevMonth();

  virtual TDayKinds GetDayKind(int32_t year, uint8_t month, uint8_t day) const;
  virtual const TCalExFont& GetDayFont(int32_t year, uint8_t month, uint8_t day) const;
  virtual QString GetDayNames(int32_t year, uint8_t month, uint8_t day) const;
  virtual void DecodeDayRule(const QString& line, int32_t year, uint8_t& month, uint8_t& day,
                             QString& name) const;

  int ClientWidth() const { return contentsRect().width(); }
  int ClientHeight() const { return contentsRect().height(); }
  // The off-screen drawing (for tests and printing).
  const QPixmap& Buffer() const { return FBuffer; }

  TDayChangeEvent OnDayChange;
  TKeyEvent OnKeyDown;
  TMouseEvent OnMouseDown;

 protected:
  // Redraws the buffer (only once the control has a size) and repaints.
  virtual void Changed();
  virtual void DoDayChange(int32_t y, uint8_t m, uint8_t d);
  virtual void RebuildDayLists();
  // Draws the whole client area into the painter of the buffer.
  virtual void DrawBuffer(QPainter& painter);
  void SetDate(int32_t y, uint8_t m, uint8_t d);

  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

  QPixmap FBuffer;

 private:
  TCalExFonts FFonts;
  int32_t FJuliusDay = 0;
  THolidayCalendar FCalendar;
  TColor FColor = clWindow;
};

class TMonthlyCalendar : public TCustomCalendarEx {
 public:
  explicit TMonthlyCalendar(QWidget* parent = nullptr);

  TDayOfWeek FirstDayOfWeek() const { return FFirstDayOfWeek; }
  void SetFirstDayOfWeek(TDayOfWeek value) { SetAndRedraw(FFirstDayOfWeek, value); }
  bool ShowNeighbor() const { return FShowNeighbor; }
  void SetShowNeighbor(bool value) { SetAndRedraw(FShowNeighbor, value); }
  TColor NeighborColor() const { return FNeighborColor; }
  void SetNeighborColor(TColor value) { SetAndRedraw(FNeighborColor, value); }
  bool NeighborJump() const { return FNeighborJump; }
  void SetNeighborJump(bool value) { FNeighborJump = value; }
  bool AutoResize() const { return FAutoResize; }
  void SetAutoResize(bool value) { SetAndRedraw(FAutoResize, value); }
  bool FirstRowFirstDay() const { return FFirstRowFirstDay; }
  void SetFirstRowFirstDay(bool value) { SetAndRedraw(FFirstRowFirstDay, value); }
  bool LastRowLastDay() const { return FLastRowLastDay; }
  void SetLastRowLastDay(bool value) { SetAndRedraw(FLastRowLastDay, value); }
  TColor DayOfWeekBkColor() const { return FDayOfWeekBkColor; }
  void SetDayOfWeekBkColor(TColor value) { SetAndRedraw(FDayOfWeekBkColor, value); }
  bool ShowRokuyo() const { return FShowRokuyo; }
  void SetShowRokuyo(bool value) { SetAndRedraw(FShowRokuyo, value); }

  // Day number of the first day cell (row 1, column 0).
  virtual int32_t GetFirstCellJuliusDay() const;
  // Rows including the header row.
  virtual int GetRowCount() const;
  // The cell of a client point; false where no cell of at least one pixel maps to it.
  virtual bool CellAtPoint(int x, int y, int& col, int& row) const;
  // Client rectangle of a cell; the day of a cell in rows 1 and below.
  QRect CellRect(int col, int row) const;
  int32_t CellJuliusDay(int col, int row) const;
  // The cell that shows a day; false when the grid does not show it.
  bool CellOfJuliusDay(int32_t jd, int& col, int& row) const;

 protected:
  virtual void DrawCell(QPainter& painter, int col, int row);
  void DrawBuffer(QPainter& painter) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  template <class T>
  void SetAndRedraw(T& field, T value) {
    if (field == value) return;
    field = value;
    Changed();
  }
  TDayOfWeek FFirstDayOfWeek = dowSun;
  bool FShowNeighbor = false;
  TColor FNeighborColor = 0xC0C0C0;
  bool FNeighborJump = false;
  bool FAutoResize = true;
  bool FFirstRowFirstDay = false;
  bool FLastRowLastDay = false;
  TColor FDayOfWeekBkColor = 0x800000;
  bool FShowRokuyo = false;
};
