#pragma once
// The mail address book's two dialogs.
//
// TMailAddressItemDlg "メールアドレス" edits one entry (a copy: OK copies the result back,
// Cancel leaves the entry as it was); it stores nothing. A new entry reads "新規追加", a
// stored one "ID：" and its number.
//
// TMailAddressDlg "メールアドレス" lists a book (the program-wide MailAddresses unless
// another list is given) and adds, edits and deletes its entries, each change stored at
// once through the data module; or it picks an entry (GetSelected after OK). The book given
// takes the dialog's entries on OK, and also on Cancel when something was stored or deleted
// meanwhile, since those changes are in the table already. An edit whose store failed
// ("保存に失敗しました") is put back as it was stored, so OK never hands on values the table
// does not hold.

#include "ui/controls/CustomSmallDlg.h"

#include <memory>

class QLineEdit;
class QRadioButton;
class QTreeWidget;
class TMailAddressItem;
class TMailAddressList;

class TMailAddressItemDlg : public TCustomSmallDlg {
  Q_OBJECT
 public:
  explicit TMailAddressItemDlg(QWidget* parent = nullptr);
  ~TMailAddressItemDlg() override;

  bool Execute(TMailAddressItem* item);

  QLabel* LabelID = nullptr;
  QLineEdit* EBoxCaption = nullptr;
  QLineEdit* EBoxMailAddress = nullptr;
  QLineEdit* EBoxMemo = nullptr;
  QRadioButton* RadioPC = nullptr;
  QRadioButton* RadioMobile = nullptr;

 private:
  std::unique_ptr<TMailAddressItem> FItem;  // the working entry
  bool FShowing = false;
};

class TMailAddressDlg : public TCustomSmallDlg {
  Q_OBJECT
 public:
  explicit TMailAddressDlg(QWidget* parent = nullptr);
  ~TMailAddressDlg() override;

  // True on OK.
  bool Execute(TMailAddressList* list = nullptr);
  // The entry of the selected row; nil when none is selected.
  TMailAddressItem* GetSelected() const;

  void ButtonAddressBookClick();  // 追加
  void ButtonRegAddressClick();   // 編集
  void ButtonEditAddressClick();  // 削除

  QTreeWidget* ListVAddress = nullptr;
  TXvButton* ButtonAddressBook = nullptr;
  TXvButton* ButtonRegAddress = nullptr;
  TXvButton* ButtonEditAddress = nullptr;

 private:
  void FillView();
  void SelectItem(const TMailAddressItem* item);

  std::unique_ptr<TMailAddressList> FList;  // the working book (copies)
  bool FChanged = false;
};

TMailAddressItemDlg* GetMailAddressItemDlg();
TMailAddressDlg* GetMailAddressDlg();
