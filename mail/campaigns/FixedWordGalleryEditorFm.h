#pragma once
// TFixedWordGalleryEditor "定型文の追加と削除": edits the phrases of one category of the
// program-wide phrase store (FixedWordGallery(), "FixedWord.ini" of the program folder):
// "メール文章", "顧客メモ", "伝票メモ" or "次回来店メモ". The caller names the category; the
// category box shows it and stays disabled. The phrases are added, edited, deleted and moved
// in the list; OK writes the list back to the category's section, Cancel writes nothing.
// A phrase the file cannot hold ("=" or a line break in it, "[" or ";" at its start) is
// refused when it is typed, so OK never loses the list; a file that cannot be written
// keeps the dialog open with the list as it was edited.

#include "ui/controls/CustomSmallDlg.h"

class QComboBox;
class QListWidget;

class TFixedWordGalleryEditor : public TCustomSmallDlg {
  Q_OBJECT
 public:
  explicit TFixedWordGalleryEditor(QWidget* parent = nullptr);

  // Edits the phrases of the category with that caption; true on OK (the phrases written).
  bool Execute(const QString& categoryCaption);

  void ButtonAddClick();
  void ButtonEditClick();
  void ButtonDelClick();
  void ButtonUpClick();
  void ButtonDownClick();
  void ButtonOKClick();

  QComboBox* ComboCategory = nullptr;
  QListWidget* LBoxWord = nullptr;
  TXvButton* ButtonAdd = nullptr;
  TXvButton* ButtonEdit = nullptr;
  TXvButton* ButtonDel = nullptr;
  TXvButton* ButtonUp = nullptr;
  TXvButton* ButtonDown = nullptr;

 private:
  // The INI section of the category being edited.
  QString Section() const;
  // False (with the reason shown) when the phrase cannot be stored as typed.
  bool AcceptPhrase(const QString& phrase) const;
  void MoveSelected(int by);

  QString FCategory;
};

TFixedWordGalleryEditor* GetFixedWordGalleryEditor();
