#pragma once
// The small dialogs of the customer editor. Each edits a private copy that reaches the
// caller's object only on OK; none writes a table except the undeliverable-address dialog's
// permanent deletion (the editor stores the rest).
//   TRelationEditor "関連する顧客"        a relation between two customers
//   TCustomerPhotoDlg "写真"              adding, editing and deleting a photo
//   TCustomerNextMemoDlg "次回来店メモ"   one next-visit memo
//   TDeadAddressDlg "削除済みのメールアドレス"  bounced addresses: put back or delete
//
// Photo dialog, "写真の修正..." while adding: the photo editor works on a copy named "$$" +
// the file name in the temporary folder, so the chosen source file is never changed. A
// saved edit moves the copy to the name without "$$"; when that file is there from an
// earlier edit of the same new photo, the newer picture replaces it, so the photo always
// names the latest edit. A source file that itself lies in the temporary folder is copied
// all the same, never edited in place.

#include "ui/controls/CustomSmallDlg.h"

#include <memory>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QListWidget;
class QRadioButton;
class QTreeWidget;
class TCustomer;
class TCustomerNextMemo;
class TCustomerRelation;
class TPhotoFile;
class TXvRadioGroup;

class TRelationEditor : public TCustomSmallDlg {
 public:
  explicit TRelationEditor(QWidget* parent = nullptr);
  ~TRelationEditor() override;
  bool Execute(TCustomerRelation* relation);
  TCustomerRelation* Working() const { return FRelation.get(); }

  QLabel* LabelDestCustomer = nullptr;
  TXvButton* ButtonSearchIntroduced = nullptr;
  QComboBox* ComboRelationType = nullptr;
  QRadioButton* RadioAuto = nullptr;
  QRadioButton* RadioManual = nullptr;
  QLabel* LabelCaption = nullptr;
  QLineEdit* EBoxCaption = nullptr;
  QLineEdit* EBoxMemo = nullptr;

  void ButtonSearchIntroducedClick();
  void ButtonOKClick();
  void ShowCaption();

 private:
  void ShowRelation();
  std::unique_ptr<TCustomerRelation> FRelation;
  bool FLoading = false;
};

class TCustomerPhotoDlg : public TCustomSmallDlg {
 public:
  explicit TCustomerPhotoDlg(QWidget* parent = nullptr);
  ~TCustomerPhotoDlg() override;

  bool ExecuteAdd();
  bool ExecuteEdit(TPhotoFile* photo);
  bool ExecuteDelete(TPhotoFile* photo);
  TPhotoFile* Working() const { return FPhoto.get(); }
  bool AddMode() const { return FAddMode; }

  QWidget* PanelSource = nullptr;
  QLineEdit* EBoxSource = nullptr;
  TXvButton* ButtonBrowse = nullptr;
  QLabel* ImagePreview = nullptr;
  QDateEdit* DBoxDate = nullptr;
  QLineEdit* EBoxMemo = nullptr;
  QListWidget* LBoxPhotoInfo = nullptr;
  TXvButton* ButtonEditPhoto = nullptr;
  QLabel* LabelFileName = nullptr;
  QLabel* LabelDeleteMsg = nullptr;
  QCheckBox* CBoxDefault = nullptr;

  void ButtonBrowseClick();
  void ButtonEditPhotoClick();
  void ShowPhoto();

 private:
  bool ChoosePicture(QString& fileName);
  std::unique_ptr<TPhotoFile> FPhoto;
  bool FAddMode = false;
  bool FLoading = false;
};

class TCustomerNextMemoDlg : public TCustomSmallDlg {
 public:
  explicit TCustomerNextMemoDlg(QWidget* parent = nullptr);
  ~TCustomerNextMemoDlg() override;
  bool Execute(TCustomerNextMemo* memo);
  TCustomerNextMemo* Working() const { return FMemo.get(); }

  QLineEdit* EBoxCaption = nullptr;
  TXvRadioGroup* RadioMethodOnNextTime = nullptr;
  QDateEdit* DBoxRegisterDate = nullptr;
  QCheckBox* CBoxVisible = nullptr;
  QComboBox* ComboImage = nullptr;

 private:
  std::unique_ptr<TCustomerNextMemo> FMemo;
  bool FLoading = false;
};

class TDeadAddressDlg : public TCustomSmallDlg {
 public:
  explicit TDeadAddressDlg(QWidget* parent = nullptr);
  bool Execute(TCustomer* customer);

  QTreeWidget* ListVAddress = nullptr;
  TXvButton* ButtonClear = nullptr;

  void FillList();
  void ButtonOKClick();
  void ButtonClearClick();

 private:
  TCustomer* FCustomer = nullptr;
  bool FRestored = false;
};

TRelationEditor* RelationEditor();
TCustomerPhotoDlg* CustomerPhotoDlg();
TCustomerNextMemoDlg* CustomerNextMemoDlg();
TDeadAddressDlg* DeadAddressDlg();

// The next-memo picture list's size (the pictures are the program's own resources).
constexpr int NextMemoImageCount = 8;
