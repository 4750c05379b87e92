#pragma once
// A date that may also be empty: a caption, a date picker, a clear button and a tool button
// with a menu of shortcuts counted in days from a base date. "Empty" is the base date shown
// as a blank picker (its format becomes a single blank).
//
// TDateTimePicker is the small picker the frame uses: the date shown with the program's own
// date patterns (so the picker's format is the pattern the forms write, e.g.
// "yyyy'年'MM'月'dd'日（'ddd'）'"), no free typing, Up/Down and Page Up/Down move the
// day and the month, and a drop-down calendar.

#include "platform/rtl/DateUtils.h"
#include "platform/rtl/StringList.h"

#include <QFrame>
#include <QWidget>

#include <functional>

class QCalendarWidget;
class QLabel;
class QLineEdit;
class QMenu;
class QToolButton;

class TDateTimePicker : public QWidget {
  Q_OBJECT

 public:
  using TNotifyEvent = std::function<void(QObject* Sender)>;

  explicit TDateTimePicker(QWidget* parent = nullptr);

  TDateTime Date() const { return FDate; }
  void SetDate(TDateTime value);  // from code: no OnChange
  QString Format() const { return FFormat; }
  void SetFormat(const QString& value);
  QString Text() const;
  void DropDown();
  bool DroppedDown() const;
  QCalendarWidget* Calendar() const { return FCalendar; }

  // A change made by the user (keys or the calendar).
  TNotifyEvent OnChange;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void UserSetDate(TDateTime value);
  void ShowText();

  TDateTime FDate = 0;
  QString FFormat;
  QLineEdit* FEdit = nullptr;
  QToolButton* FButton = nullptr;
  QWidget* FPopup = nullptr;
  QCalendarWidget* FCalendar = nullptr;
};

class TXvDatePicker : public QFrame {
  Q_OBJECT

 public:
  using TNotifyEvent = std::function<void(QObject* Sender)>;

  explicit TXvDatePicker(QWidget* parent = nullptr, const QString& name = QStringLiteral("XvDatePicker"));
  ~TXvDatePicker() override;

  QLabel* LabelCaption = nullptr;
  QFrame* PanelDate = nullptr;
  TDateTimePicker* DTPicker = nullptr;
  QToolButton* ButtonClear = nullptr;
  QToolButton* ButtonTool = nullptr;
  QMenu* PopupTool = nullptr;

  TDateTime Date() const;
  void SetDate(TDateTime value);
  bool IsNull() const { return FIsNull; }
  void SetIsNull(bool value);
  QString Caption() const { return FCaption; }
  void SetCaption(const QString& value);
  QString Format() const { return FFormat; }
  void SetFormat(const QString& value);
  const TStringList& ToolList() const { return FToolList; }
  void SetToolList(const TStringList& value);
  TDateTime BaseDate() const { return FBaseDate; }
  void SetBaseDate(TDateTime value);
  bool ShowTool() const { return FShowTool; }
  void SetShowTool(bool value);
  bool ShowCaption() const { return FShowCaption; }
  void SetShowCaption(bool value);
  Qt::Alignment CaptionAlignment() const;
  void SetCaptionAlignment(Qt::Alignment value);

  TNotifyEvent OnDateChange;

  void ButtonClearClick();
  void ButtonToolClick();
  void DTPickerChange();

 private:
  void BuildToolMenu();
  void ToolItemClick(int days);

  bool FIsNull = false;
  QString FCaption;
  QString FFormat;
  TStringList FToolList;
  TDateTime FBaseDate = 0;
  bool FShowTool = true;
  bool FShowCaption = true;
};
