#pragma once
// THistoryComboBox: an editable combo box that remembers the texts entered in it. Its
// entries are kept under a key of the current user (SaveKey, a registry-style path) in the
// per-user key store, named after the box's object name, at most MaxHistory of them, the
// newest first. AddHistory puts the current text first when it is not in the list yet (an
// empty text is not remembered) and stores the list; LoadHistory reads it back.

#include <QComboBox>
#include <QString>

class THistoryComboBox : public QComboBox {
  Q_OBJECT
 public:
  explicit THistoryComboBox(QWidget* parent = nullptr);

  int MaxHistory() const { return FMaxHistory; }
  void SetMaxHistory(int value);
  const QString& SaveKey() const { return FSaveKey; }
  void SetSaveKey(const QString& key) { FSaveKey = key; }

  QString Text() const { return currentText(); }
  void SetText(const QString& text) { setEditText(text); }

  // Replaces the entries by the stored ones (nothing without a key or a name).
  void LoadHistory();
  // Adds the current text (see above) and stores the entries; the text stays in the edit.
  void AddHistory();
  // Stores the entries; false when the store could not be written.
  bool SaveHistory() const;

 private:
  QString FSaveKey;
  int FMaxHistory = 10;
};
