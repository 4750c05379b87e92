/*
 * Keeps the combo box's entries and the user's stored list in step: new texts enter at the top,
 * surplus ones fall off the end, and each newly added text is stored at once.
 */
#include "ui/controls/HistoryComboBox.h"

#include "platform/sys/UserKeyStore.h"

#include <QLineEdit>

THistoryComboBox::THistoryComboBox(QWidget* parent) : QComboBox(parent) {
  setEditable(true);
  setInsertPolicy(QComboBox::NoInsert);
}

void THistoryComboBox::SetMaxHistory(int value) {
  FMaxHistory = std::max(0, value);
  while (count() > FMaxHistory) removeItem(count() - 1);
}

void THistoryComboBox::LoadHistory() {
  if (FSaveKey.isEmpty() || objectName().isEmpty()) return;
  // clear() empties the edit line as well, so the typed text is saved here and put back last.
  const QString text = currentText();
  QStringList entries = ReadUserKeyStrings(FSaveKey, objectName());
  if (entries.size() > FMaxHistory) entries = entries.mid(0, FMaxHistory);
  clear();
  addItems(entries);
  setEditText(text);
}

void THistoryComboBox::AddHistory() {
  const QString text = currentText();
  if (text.isEmpty() || findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive) >= 0) return;
  // With MaxHistory 0 the new entry is removed again by the loop below.
  insertItem(0, text);
  while (count() > FMaxHistory) removeItem(count() - 1);
  setEditText(text);
  SaveHistory();
}

bool THistoryComboBox::SaveHistory() const {
  if (FSaveKey.isEmpty() || objectName().isEmpty()) return false;
  QStringList entries;
  for (int i = 0; i < count(); ++i) entries << itemText(i);
  return WriteUserKeyStrings(FSaveKey, objectName(), entries);
}
