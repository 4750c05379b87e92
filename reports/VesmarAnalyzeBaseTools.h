#pragma once
// What the two analysis base pages (the period page and the month-by-month transition page)
// share, kept in one place so that both behave alike:
//   - the tax display selector: 税別表示 carrying 1 and 内税表示 carrying 2;
//   - the month menu: the twelve months of a year (Tag 0, hint the first day "yyyy/mm/dd"),
//     a separator, "前の年" and "次の年" (Tag 1, hint the year); the period page adds its
//     relative periods after them;
//   - the menu opened at a button's lower left corner;
//   - the hourglass for a scope, put back also when an exception passes;
//   - the shared tab painter with the hand cursor on every tab bar of a page;
//   - the controls both build (band buttons, tool buttons, selectors, date pickers) and their
//     Print and Export steps.

#include "platform/rtl/Colors.h"
#include "platform/rtl/DateUtils.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QAction;
class QComboBox;
class QDateEdit;
class QHBoxLayout;
class QLabel;
class QMenu;
class QPainter;
class QRect;
class QWidget;
class TDateTimePicker;
class TDbSession;
class TShop;
class TVesmarCustomPrintDlg;
class TVesmarPrintParam;
class TXvButton;
class TXvWaitDialog;

// Replaces the selector's entries by the two tax displays.
void FillTaxTypeSelector(QComboBox* combo);
// Selects the entry carrying the type (none when no entry carries it), without a change signal.
void SelectTaxTypeEntry(QComboBox* combo, uint8_t type);

// One entry of a month menu: its caption, hint and Tag; separators have the caption "-".
struct TMonthPopupEntry {
  QString Caption;
  QString Hint;
  int Tag = 0;
};
// Empties the menu and fills it with the months of the year, the separator and the two year
// entries, then the extra entries; every Tag is raised by tagOffset. A chosen entry (never a
// separator) goes to onClick. Entries are removed only when control is back in the event
// loop, so the entry being handled may rebuild the menu.
void BuildMonthPopupItems(QMenu* menu, int year, const std::vector<TMonthPopupEntry>& extra, int tagOffset,
                          QObject* context, const std::function<void(QAction*)>& onClick);
int MonthPopupItemTag(const QAction* item);       // -1 for no item
QString MonthPopupItemHint(const QAction* item);  // empty for no item
// The year an entry "前の年"/"次の年" hints at, 2002 when the hint is not a number.
int MonthPopupHintYear(const QString& hint);
// Opens the menu at the lower left corner of the button.
void PopupUnder(QMenu* menu, QWidget* button);
// A month as "2024年4月" and a day as "2024年4月1日".
QString AnalyzeMonthText(TDateTime date);
QString AnalyzeDayText(TDateTime date);

class TAnalyzeWaitCursor {
 public:
  TAnalyzeWaitCursor();
  ~TAnalyzeWaitCursor();
  TAnalyzeWaitCursor(const TAnalyzeWaitCursor&) = delete;
  TAnalyzeWaitCursor& operator=(const TAnalyzeWaitCursor&) = delete;

 private:
  bool FOn = false;
};

// The wait dialog of a load that may be slow, from construction to destruction: once the load
// has run longer than `seconds` by the program's clock, the dialog comes up (the data layer
// calls back while a statement of the data folder runs) and stays until the end, so it shows
// on the slow load itself. Seconds() is the time the load has taken so far.
class TAnalyzeSlowLoadWait {
 public:
  explicit TAnalyzeSlowLoadWait(double seconds, std::function<void()> onShown = {});
  ~TAnalyzeSlowLoadWait();
  TAnalyzeSlowLoadWait(const TAnalyzeSlowLoadWait&) = delete;
  TAnalyzeSlowLoadWait& operator=(const TAnalyzeSlowLoadWait&) = delete;

  bool Shown() const { return FWait != nullptr; }
  double Seconds() const;

 private:
  void Tick();
  double FThreshold;
  TDateTime FStart;
  std::function<void()> FOnShown;
  std::unique_ptr<TXvWaitDialog> FWait;
  std::shared_ptr<TDbSession> FSession;
  std::function<void()> FPrevious;
};

// Every tab bar below the page gets the shared tab painter and the hand cursor (once each).
void InstallAnalyzeTabPainter(QWidget* page);

// A band button of width × 26 with its Tag.
TXvButton* MakeAnalyzeButton(QWidget* parent, const char* name, const QString& caption, int tag, int width);
// A tool-bar button (75 × 65) with its hint, arranged by its help-context order.
TXvButton* MakeAnalyzeToolButton(QWidget* toolBar, const char* name, const QString& caption, const QString& hint,
                                 int order);
QLabel* MakeAnalyzeLabel(QWidget* parent, const char* name, const QString& caption);
// A caption and a drop-down list on a panel of their own; gives the panel.
QWidget* MakeAnalyzeSelector(QWidget* parent, const char* panelName, const char* labelName, const QString& caption,
                             const char* comboName, int comboWidth, QLabel*& label, QComboBox*& combo);
// A date picker "yyyy/mm/dd(ddd)" of 124 × 24.
TDateTimePicker* MakeAnalyzePicker(QWidget* parent, const char* name);
// The day bar of the one-day pages: "前の日" (ButtonPrev, Tag 0), the day (DBoxDate,
// "yyyy/MM/dd" with its calendar) and "次の日" (ButtonNext, Tag 1), left-aligned.
QHBoxLayout* MakeAnalyzeDayBar(QWidget* parent, TXvButton*& prev, QDateEdit*& date, TXvButton*& next);

// The shop a page starts on, its shop selector filled: with the shop role the PC's own shop
// (its entry selected when listed), else the first entry's (none for an empty list).
void TakeAnalyzeStartShop(QComboBox* combo, const std::function<void(TShop*)>& setShop);

// An analysis grid's cell: the rectangle filled, the text on one line (several with lines),
// centred vertically; alignment 0 left after one blank (moved indent pixels further), 1
// centred, 2 right with one blank after it.
void PaintAnalyzeCell(QPainter& canvas, const QRect& rect, const QString& text, TColor background, int alignment,
                      bool bold = false, TColor fontColor = clBlack, bool lines = false, int indent = 0);

// The shared ordinary print dialog with the orientation and job title, the routine as its
// preview and print events for this one run.
void ExecuteAnalyzePrint(int orientation, const QString& jobTitle,
                         const std::function<void(TVesmarCustomPrintDlg*, TVesmarPrintParam*)>& run);
// The save dialog for an export: fileName proposes the name (path separators in it are made
// full-width, so a shop name cannot propose a folder) and gives the chosen file, ".csv" added
// when it has no extension; false when cancelled.
bool AskAnalyzeExportFile(QString& fileName);
