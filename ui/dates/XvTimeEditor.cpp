/*
 * Edits a time of day with an hour list and a minute list. FHour and FMinute hold the value and
 * the lists display it: BuildLists fills them from the formats and the minute interval, and
 * ShowTime selects the matching items and fires OnTimeChange. A choice in a list comes back
 * through the change handlers to SetHour or SetMinute. BuildLists and ShowTime block the combo
 * signals, so their own changes do not take that way back.
 */
#include "ui/dates/XvTimeEditor.h"

#include "platform/rtl/Formats.h"
#include "platform/rtl/SysUtils.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QSignalBlocker>

TXvTimeEditor::TXvTimeEditor(QWidget* parent) : QFrame(parent) {
  ComboHour = new QComboBox(this);
  ComboHour->setObjectName(QStringLiteral("ComboHour"));
  ComboMinute = new QComboBox(this);
  ComboMinute->setObjectName(QStringLiteral("ComboMinute"));
  // The two lists side by side, each as wide as its entries; a layout that places the
  // editor gets its size from them.
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(2, 2, 2, 2);
  row->setSpacing(5);
  row->addWidget(ComboHour);
  row->addWidget(ComboMinute);
  for (QComboBox* combo : {ComboHour, ComboMinute}) combo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  resize(123, 24);
  connect(ComboHour, &QComboBox::currentIndexChanged, this, &TXvTimeEditor::ComboHourChange);
  connect(ComboMinute, &QComboBox::currentIndexChanged, this, &TXvTimeEditor::ComboMinuteChange);
  ComboHour->setMaxVisibleItems(FHourDropDownCount);
  ComboMinute->setMaxVisibleItems(FMinuteDropDownCount);
  BuildLists();
  SetTime(::Time());
}

TDateTime TXvTimeEditor::Time() const {
  TDateTime t = 0;
  // Built from the stored numbers, so minute 50 is returned exactly even where a 15-minute list
  // shows 45. Seconds are dropped.
  TryEncodeTime(FHour, FMinute, 0, 0, t);
  return t;
}

void TXvTimeEditor::SetTime(TDateTime value) {
  FLastTime = value;
  int h, m, s, ms;
  DecodeTime(value, h, m, s, ms);
  FHour = h;
  FMinute = m;
  ShowTime();
}

void TXvTimeEditor::SetHour(int value) {
  FHour = value;
  ShowTime();
}

void TXvTimeEditor::SetMinute(int value) {
  FMinute = value;
  ShowTime();
}

void TXvTimeEditor::SetMinuteInterval(int value) {
  // At least 1, because BuildLists takes the minute modulo the interval.
  FMinuteInterval = std::max(1, value);
  BuildLists();
}

void TXvTimeEditor::SetMinuteFormat(const QString& value) {
  FMinuteFormat = value;
  BuildLists();
}

void TXvTimeEditor::SetHourFormat(const QString& value) {
  FHourFormat = value;
  BuildLists();
}

void TXvTimeEditor::SetDirectInput(bool value) {
  FDirectInput = value;
  for (QComboBox* combo : {ComboHour, ComboMinute}) {
    const QSignalBlocker block(combo);
    const int index = combo->currentIndex();
    combo->setEditable(value);
    combo->setCurrentIndex(index);
    if (value) {
      // Connected after setEditable, which creates the line edit. textEdited reports typing only,
      // so text set by selecting an item does not return here.
      connect(combo->lineEdit(), &QLineEdit::textEdited, this,
              [this, combo](const QString& text) { ComboTextEdited(combo, text); });
    }
  }
}

void TXvTimeEditor::SetHourDropDownCount(int value) {
  FHourDropDownCount = value;
  ComboHour->setMaxVisibleItems(value);
}

void TXvTimeEditor::SetMinuteDropDownCount(int value) {
  FMinuteDropDownCount = value;
  ComboMinute->setMaxVisibleItems(value);
}

void TXvTimeEditor::BuildLists() {
  {
    // Without the blocks, the first item added to the empty list would become current and its
    // handler would set the hour to 0.
    const QSignalBlocker blockHour(ComboHour);
    const QSignalBlocker blockMinute(ComboMinute);
    ComboHour->clear();
    for (int h = 0; h <= 23; ++h) ComboHour->addItem(FormatFloat(FHourFormat, double(h)), h);
    ComboMinute->clear();
    for (int m = 0; m <= 59; ++m)
      if (m % FMinuteInterval == 0) ComboMinute->addItem(FormatFloat(FMinuteFormat, double(m)), m);
  }
  ShowTime();
}

void TXvTimeEditor::ShowTime() {
  {
    const QSignalBlocker blockHour(ComboHour);
    const QSignalBlocker blockMinute(ComboMinute);
    ComboHour->setCurrentIndex(ComboHour->findData(FHour));
    int m = FMinute;
    // With interval 15 and minute 50, 50 / 15 rounds to 3, so 45 is selected. FMinute keeps 50,
    // since the blocked signal cannot write 45 back.
    if (FMinuteInterval > 0) m = int(Round(double(FMinute) / FMinuteInterval)) * FMinuteInterval;
    ComboMinute->setCurrentIndex(ComboMinute->findData(m));
  }
  if (OnTimeChange) OnTimeChange(this);
}

void TXvTimeEditor::ComboHourChange(int index) {
  // -1 means no selection; the item data would read as 0 there and set the hour to midnight.
  if (index < 0) return;
  SetHour(ComboHour->itemData(index).toInt());
}

void TXvTimeEditor::ComboMinuteChange(int index) {
  if (index < 0) return;
  SetMinute(ComboMinute->itemData(index).toInt());
}

void TXvTimeEditor::ComboTextEdited(QComboBox* combo, const QString& text) {
  // Typed text selects the item it names; text that names none changes nothing.
  const int index = combo->findText(text);
  // Selecting the item runs the combo's own change handler. The text has to equal a whole entry:
  // with the format "00", 7 finds nothing and 07 selects hour 7.
  if (index >= 0 && index != combo->currentIndex()) combo->setCurrentIndex(index);
}
