#pragma once
// TXvSpinEdit: the integer spin edit with the input method switched off; a character it
// does not accept (digits, "+", "-", the decimal separator, control characters) is dropped
// with a beep (through the dialog service), while Enter passes without one. OnKeyPress sees
// every character, a dropped one as the null character.
// TXvRadioGroup: a radio group that also gives OnKeyDown, OnKeyPress and OnKeyUp.

#include <QButtonGroup>
#include <QGroupBox>
#include <QSpinBox>
#include <QStringList>

#include <functional>

using TKeyPressEvent = std::function<void(QObject* sender, QChar& key)>;
using TKeyEvent = std::function<void(QObject* sender, int& key, Qt::KeyboardModifiers shift)>;

class TXvSpinEdit : public QSpinBox {
  Q_OBJECT
 public:
  explicit TXvSpinEdit(QWidget* parent = nullptr);
  int MinValue() const { return minimum(); }
  void SetMinValue(int v) { setMinimum(v); }
  int MaxValue() const { return maximum(); }
  void SetMaxValue(int v) { setMaximum(v); }
  int Value() const { return value(); }
  void SetValue(int v) { setValue(v); }
  TKeyPressEvent OnKeyPress;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
};

class TXvRadioGroup : public QGroupBox {
  Q_OBJECT
 public:
  explicit TXvRadioGroup(QWidget* parent = nullptr);
  void SetItems(const QStringList& items);
  // The items fill this many columns, top to bottom and then left to right (1 by default).
  void SetColumns(int columns);
  int Columns() const { return FColumns; }
  int ItemIndex() const;
  void SetItemIndex(int index);
  TKeyEvent OnKeyDown;
  TKeyPressEvent OnKeyPress;
  TKeyEvent OnKeyUp;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void ArrangeItems();
  QButtonGroup* FGroup = nullptr;
  int FColumns = 1;
};
