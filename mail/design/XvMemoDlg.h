#pragma once
// TMemoDlg ("文章の入力"): the text of a new text item, typed or loaded from a text file, and
// saved to one.

#include "ui/controls/XvButton.h"

#include <QString>

class QPlainTextEdit;
class QPushButton;

class TMemoDlg : public TXvModalForm {
  Q_OBJECT
 public:
  explicit TMemoDlg(QWidget* parent = nullptr);

  // Empties the memo and shows the dialog modally; true on OK.
  bool Execute();
  // The memo's lines, each followed by CR LF.
  QString GetText() const;
  void SetText(const QString& text);

  // Reads a text file (UTF-8, else CP932) into the memo, replacing it; false when it cannot.
  bool LoadFile(const QString& fileName);
  // Writes the memo's lines to the file (CP932, CR LF); false when it cannot.
  bool SaveFile(const QString& fileName) const;

  QPlainTextEdit* MBox = nullptr;
  QPushButton* ButtonOK = nullptr;
  QPushButton* ButtonCancel = nullptr;
  QPushButton* ButtonLoad = nullptr;
  QPushButton* ButtonSave = nullptr;

 private:
  void LoadClick();
  void SaveClick();
};

// Reads a text file as the design's text files are read: UTF-8 when it is, else CP932; line
// ends kept as read. Raises EInOutError when the file cannot be read.
QString ReadDesignTextFile(const QString& fileName);
