#pragma once
// TStaffEditor "スタッフ": shows and edits one staff member on a private copy; it never
// writes a table. The staff page takes the copy back on OK and saves it.
//
// A saved member's ID is shown but never editable (another member's row would be
// overwritten and the references keep the old ID); a new member's ID is taken again at
// saving. The birthday is shown in the Western calendar or an era of the five offered
// ("西暦", "明治", "大正", "昭和", "平成"); a date of a later era, and a birthday that is not
// set (shown as 1899-12-30), are shown in the Western calendar. The management panel with
// the personal number is shown only with the master-administration role; its values are
// loaded and kept in the copy either way.

#include "ui/controls/CustomSmallDlg.h"

#include <memory>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPlainTextEdit;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class TDateTimePicker;
class TShop;
class TStaff;

class TStaffEditor : public TCustomSmallDlg {
  Q_OBJECT
 public:
  explicit TStaffEditor(QWidget* parent = nullptr);
  ~TStaffEditor() override;

  bool Execute(TStaff* staff, TShop* shop);
  void LoadStaff(TStaff* staff);
  void SetCurrentShop(TShop* shop);
  void SetReadOnly(bool value) override;
  TStaff* Staff() const { return FStaff.get(); }
  TShop* Shop() const { return FShop; }
  bool ShopChanged() const { return FShop != FLoadedShop; }

  void ShowBirthday();
  // The four birthday controls by tag: 0 era, 1 year, 2 month, 3 day.
  void BirthdayChanged(int tag);
  void FillPrimaryVisitTypes();
  void FillDisplayShops();
  void ButtonPostNoToAddressClick();
  void ButtonAddressToPostNoClick();
  void SetPostalAddress(const QString& postNo1, const QString& postNo2, const QString& address);

  QWidget* PanelGeneral = nullptr;
  QLineEdit* EBoxStaffID = nullptr;
  QLabel* LabelNo = nullptr;
  QLineEdit* EBoxKanaFamilyName = nullptr;
  QLineEdit* EBoxKanaFirstName = nullptr;
  QLineEdit* EBoxFamilyName = nullptr;
  QLineEdit* EBoxFirstName = nullptr;
  QButtonGroup* RadioSexuality = nullptr;
  QComboBox* ComboYearType = nullptr;
  QSpinBox* SBoxYear = nullptr;
  QComboBox* ComboMonth = nullptr;
  QComboBox* ComboDay = nullptr;
  QLabel* LabelAge = nullptr;
  QLabel* LabelEto = nullptr;
  QLabel* LabelConstellation = nullptr;
  QComboBox* ComboShop = nullptr;
  QComboBox* ComboRank = nullptr;
  QCheckBox* CBoxIsEverywhere = nullptr;
  QTabWidget* PageControl = nullptr;
  QWidget* PanelAddress = nullptr;
  QWidget* PanelContacts = nullptr;
  QWidget* PanelOther = nullptr;
  QWidget* PanelVisitTypes = nullptr;
  QWidget* PanelDisplayShops = nullptr;
  QWidget* PanelManagerShops = nullptr;
  QWidget* PanelManagement = nullptr;
  QLineEdit* EBoxPostNo1 = nullptr;
  QLineEdit* EBoxPostNo2 = nullptr;
  QLineEdit* EBoxAddress1 = nullptr;
  QLineEdit* EBoxAddress2 = nullptr;
  TXvButton* ButtonPostNoToAddress = nullptr;
  TXvButton* ButtonAddressToPostNo = nullptr;
  QMenu* PopupAddress = nullptr;
  QLineEdit* EBoxTel1 = nullptr;
  QLineEdit* EBoxTel2 = nullptr;
  QLineEdit* EBoxFax = nullptr;
  QLineEdit* EBoxEmail1 = nullptr;
  QLineEdit* EBoxEmail2 = nullptr;
  QPlainTextEdit* MBoxMemo = nullptr;
  QComboBox* ComboBloodType = nullptr;
  TDateTimePicker* DPEnteredDate = nullptr;
  QListWidget* CLBoxVisitType = nullptr;
  QComboBox* ComboPrimaryVisitType = nullptr;
  QListWidget* CLBoxDisplayShops = nullptr;
  QListWidget* CLBoxManagementShops = nullptr;
  QListWidget* CLBoxCaptainedShops = nullptr;
  QLineEdit* EBoxMyNumber = nullptr;
  QButtonGroup* RadioEmploymentType = nullptr;

 protected:
  void FormCreate() override;
  void FormShow() override;

 private:
  void LoadControls();
  void EditChanged(int tag, const QString& text);
  void RefillDays(int year, int month);

  std::unique_ptr<TStaff> FStaff;
  TShop* FShop = nullptr;
  TShop* FLoadedShop = nullptr;
  bool FLoading = false;
  bool FBirthdayLoading = false;
};

TStaffEditor* GetStaffEditor();
