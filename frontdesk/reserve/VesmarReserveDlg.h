#pragma once
// TReserveDlg ("予約"): edits one reservation in place: day and time, the customer (a
// registered one by number, by search or by telephone number, or a new one typed in), the
// reserved menus, and either the visit types with staff, nomination and minutes (staff book,
// [Reserve] TableType 0) or the group, staff member and nomination (group book). It shows
// the customer's previous visit per visit type and can take their menus and staff over, and
// asks before accepting a reservation for a staff member whose plan that day is not a work
// shift. The caller stores the reservation (and frees a new one on Cancel).
//
// The time combos offer the hours of [Reserve] StartTime to EndTime and the minutes 00-55
// by 5; a reservation's time becomes the first shown hour and minute not below its own
// (10:07 becomes 10:10). A time after the last hour keeps the last hour, a minute above 55
// the minute 55.
//
// What other pages provide is reached through hooks, each empty until that page is built:
// the menu picker, the quick customer search and its telephone search, and the staff
// book's count grid.

#include "frontdesk/reserve/VesmarReserveClasses.h"
#include "ui/controls/CheckGroupBox.h"
#include "ui/controls/CustomSmallDlg.h"
#include "ui/controls/XvSpinEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScrollArea>
#include <QTableWidget>
#include <QTreeWidget>

#include <functional>
#include <memory>
#include <vector>

class TCustomer;
class TCustomerList;
class TVesmarSlip;

class TReserveDlg : public TCustomSmallDlg {
  Q_OBJECT
 public:
  explicit TReserveDlg(QWidget* parent = nullptr);
  ~TReserveDlg() override;

  bool Execute(TReserveItem* reserve);
  // True when closed by OK (visit false) or by "来店" (visit true).
  bool ExecuteWithVisit(TReserveItem* reserve, bool& visit);
  bool GetOpenFront() const { return CheckOpenFront->isChecked(); }
  TReserveItem* Reserve() const { return FReserve; }
  bool TypeB() const { return FTypeB != 0; }

  // ---- hooks of the pages that provide them ----
  // The menu picker: appends the chosen technical menus; false when cancelled.
  static std::function<bool(TVesmarMenuList* chosen)> OnSelectMenus;
  // The quick customer search: the chosen customer (copied), nil when cancelled.
  static std::function<const TCustomer*()> OnSearchCustomer;
  // The telephone search without a window: the customers whose numbers contain the text.
  static std::function<void(const QString& tel, TCustomerList* found)> OnSearchTel;
  // The staff book's count grid of the day it shows.
  static std::function<void(QTableWidget* grid)> OnPrepareCountGrid;

  // ---- steps ----
  void SetReserve(TReserveItem* reserve);
  void InitControls();
  void ShowReserve();
  void PrepareCustomer();
  void LinkLastSlips();
  void ShowLastVisits();
  void ShowVisitTypes();
  void ShowMenus();
  void ShowGroup();
  void UpdateTotalMinutes();
  void ApplyLastVisit();
  bool CheckStaffSchedules();
  void ApplyNamedStaff();
  void ArrangeForTableType();

  // ---- handlers ----
  void DatePickerChange();
  void ComboHourChange();
  void ComboMinuteChange();
  void ComboAcceptStaffChange();
  void ComboStatusChange();
  void RadioCustomerClick(bool newCustomer);
  void NewCustomerEditChange();
  void EditCustomerIDEnter();
  void ButtonSearchClick();
  void EditTelSearchEnter();
  void ChooseCustomer(const TCustomer* customer);
  void ButtonAddMenuClick();
  void ButtonDeleteMenuClick();
  void SpinTotalMinutesChange();
  void VisitTypeBoxChanged(int index, int kind);
  void ComboGroupChange();
  void ComboGroupStaffChange();
  void CheckGroupNamedClick();
  void MemoChange();
  void ButtonOKClick();
  void ButtonVisitClick();

  // One box per visit type of the global list, in its order.
  struct TVisitTypeBox {
    TCheckGroupBox* Box = nullptr;
    QComboBox* ComboStaff = nullptr;
    QCheckBox* CheckNamed = nullptr;
    TXvSpinEdit* SpinMinutes = nullptr;
    int VisitTypeID = 0;
  };
  const std::vector<TVisitTypeBox>& VisitTypeBoxes() const { return FBoxes; }

  QDateEdit* DatePicker = nullptr;
  QComboBox* ComboHour = nullptr;
  QComboBox* ComboMinute = nullptr;
  QComboBox* ComboAcceptStaff = nullptr;
  QRadioButton* RadioRegistered = nullptr;
  QRadioButton* RadioNew = nullptr;
  QWidget* PanelRegistered = nullptr;
  QLineEdit* EditCustomerID = nullptr;
  QLabel* LabelKana = nullptr;
  QLabel* LabelName = nullptr;
  QLabel* LabelTel = nullptr;
  TXvButton* ButtonSearch = nullptr;
  QLineEdit* EditTelSearch = nullptr;
  QWidget* PanelNew = nullptr;
  QLineEdit* EditKanaFamilyName = nullptr;
  QLineEdit* EditKanaFirstName = nullptr;
  QLineEdit* EditFamilyName = nullptr;
  QLineEdit* EditFirstName = nullptr;
  QComboBox* ComboSex = nullptr;
  QLineEdit* EditTel = nullptr;
  QTableWidget* GridMenu = nullptr;
  TXvButton* ButtonAddMenu = nullptr;
  TXvButton* ButtonDeleteMenu = nullptr;
  QTreeWidget* TreeLastVisit = nullptr;
  TXvButton* ButtonLastVisit = nullptr;
  QScrollArea* ScrollVisitTypes = nullptr;
  TXvSpinEdit* SpinTotalMinutes = nullptr;
  QLabel* LabelTotalMinutes = nullptr;
  QTableWidget* GridCount = nullptr;
  QPlainTextEdit* MemoReserve = nullptr;
  QComboBox* ComboStatus = nullptr;
  QListWidget* ListNextMemo = nullptr;
  QWidget* PanelGroup = nullptr;
  QComboBox* ComboGroup = nullptr;
  QComboBox* ComboGroupStaff = nullptr;
  QCheckBox* CheckGroupNamed = nullptr;
  QLineEdit* EditGroupMemo = nullptr;
  TXvButton* ButtonVisit = nullptr;
  QCheckBox* CheckOpenFront = nullptr;

 private:
  void BuildVisitTypeBoxes();
  bool Run(TReserveItem* reserve, bool withVisit);
  TStaff* ComboStaff(const QComboBox* combo) const;

  TReserveItem* FReserve = nullptr;
  TReserveItem* FBound = nullptr;  // the reservation while the handlers may change it
  std::unique_ptr<TVesmarSlip> FWorkSlip;
  uint8_t FTypeB = 0;
  bool FVisit = false;
  std::vector<TVisitTypeBox> FBoxes;
};

// The one reservation dialog, made on first use; freed when the application ends.
TReserveDlg* GetReserveDlg();
