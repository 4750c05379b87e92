#pragma once
// TShopEditor "店舗": creates or edits one shop on a copy: identity, address with postal
// look-up, visit types and the standard one, floor data and features, its staff (members
// added from other shops, members moved away), regular holidays with a sample calendar and
// opening hours per weekday.
//
// Staff moves are only recorded while the dialog is open (PendingStaffMoves); OK carries
// them out with TStaff::SetShop and lists the members in ChangedStaff, which the shop page
// saves after the shop. Cancel, and every new load, forget them. A saved shop's ID is shown
// but never editable (references to it would break); a new shop's ID is taken at saving.

#include "ui/controls/CustomSmallDlg.h"

#include <memory>
#include <utility>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QRadioButton;
class QTabWidget;
class QTimeEdit;
class TMonthlyCalendar;
class TShop;
class TShopHolidayItem;
class TStaff;
class TStringGrid;

class TShopEditor : public TCustomSmallDlg {
  Q_OBJECT
 public:
  using TStaffMove = std::pair<TStaff*, TShop*>;  // the member, the shop it goes to

  explicit TShopEditor(QWidget* parent = nullptr);
  ~TShopEditor() override;

  bool Execute(TShop* shop);
  void SetShop(TShop* shop);
  void SetReadOnly(bool value) override;
  TShop* Shop() const { return FShop.get(); }
  const std::vector<TStaffMove>& PendingStaffMoves() const { return FPendingStaffMoves; }
  const std::vector<TStaff*>& ChangedStaff() const { return FChangedStaff; }

  void InitControls();
  void LoadControls();
  void FillPrimaryVisitTypes();
  void FillStaff();
  void FillHolidays();
  void FillOpenTimes();
  void BuildMonthMenu(int year);
  void ShowCalendarMonth(int year, int month);

  void ButtonPostNoToAddressClick();
  void ButtonAddressToPostNoClick();
  void SetPostalAddress(const QString& postNo1, const QString& postNo2, const QString& address);
  void ButtonAddStaffClick();
  void ButtonMoveStaffClick();
  void ButtonAddHolidayClick();
  void ButtonEditHolidayClick();
  void ButtonDeleteHolidayClick();
  void SelectOpenTimeCell(int col, int row);

  QTabWidget* PageControl = nullptr;
  QWidget* PanelMain = nullptr;
  QWidget* PanelAddress = nullptr;
  QWidget* PanelVisitType = nullptr;
  QLineEdit* EBoxShopID = nullptr;
  QLabel* LabelAutoID = nullptr;
  QLineEdit* EBoxShopName = nullptr;
  QRadioButton* RadioBeauty = nullptr;
  QRadioButton* RadioBarber = nullptr;
  QCheckBox* CBoxEnabled = nullptr;
  QLineEdit* EBoxPostNo1 = nullptr;
  QLineEdit* EBoxPostNo2 = nullptr;
  QLineEdit* EBoxAddress1 = nullptr;
  QLineEdit* EBoxAddress2 = nullptr;
  QLineEdit* EBoxTel1 = nullptr;
  QLineEdit* EBoxTel2 = nullptr;
  QLineEdit* EBoxFax = nullptr;
  QLineEdit* EBoxEmail1 = nullptr;
  QLineEdit* EBoxEmail2 = nullptr;
  TXvButton* ButtonPostNoToAddress = nullptr;
  TXvButton* ButtonAddressToPostNo = nullptr;
  QMenu* PopupAddress = nullptr;
  QListWidget* CLBoxVisitType = nullptr;
  QComboBox* ComboPrimaryVisitType = nullptr;
  QLineEdit* EBoxWeightNormal = nullptr;
  QLineEdit* EBoxWeightHoliday = nullptr;
  QComboBox* ComboLocation = nullptr;
  QLineEdit* EBoxFloorSpace = nullptr;
  QLineEdit* EBoxParking = nullptr;
  QLineEdit* EBoxCutChairs = nullptr;
  QLineEdit* EBoxShampooChairs = nullptr;
  QCheckBox* CBoxCredit = nullptr;
  QCheckBox* CBoxPrepaid = nullptr;
  TStringGrid* GridStaff = nullptr;
  TStringGrid* GridStaffCount = nullptr;
  TXvButton* ButtonAddStaff = nullptr;
  TXvButton* ButtonMoveStaff = nullptr;
  TStringGrid* GridHoliday = nullptr;
  TXvButton* ButtonAddHoliday = nullptr;
  TXvButton* ButtonEditHoliday = nullptr;
  TXvButton* ButtonDeleteHoliday = nullptr;
  TMonthlyCalendar* Calendar = nullptr;
  TXvButton* ButtonPrevMonth = nullptr;
  TXvButton* ButtonNextMonth = nullptr;
  TXvButton* ButtonMonth = nullptr;
  QMenu* PopupMonth = nullptr;
  TStringGrid* GridOpenTime = nullptr;
  QTimeEdit* BoxTime = nullptr;

 protected:
  void FormCreate() override;

 private:
  void BuildGeneralSheet(QWidget* sheet);
  void BuildDetailSheet(QWidget* sheet);
  void BuildStaffSheet(QWidget* sheet);
  void BuildHolidaySheet(QWidget* sheet);
  void AddressEdited(int tag, const QString& text);
  void DrawTimeCell(TStringGrid* grid, QPainter& p, int col, int row, const QRect& r);
  TShopHolidayItem* CurrentHoliday() const;

  std::unique_ptr<TShop> FShop;  // the working copy
  TShop* FTarget = nullptr;      // the shop being edited
  std::vector<TStaffMove> FPendingStaffMoves;
  std::vector<TStaff*> FChangedStaff;
  bool FLoading = false;
};

TShopEditor* GetShopEditor();
// 'hh:nn', empty for 00:00.
QString FormatOpenTime(double time);
