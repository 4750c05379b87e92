#pragma once
// TFormAttendanceList ("勤怠管理"): the attendance of one shop over one attendance period,
// on two sheets: "スタッフ別詳細" (one staff member, a row per day and a totals row) and
// "スタッフ一覧" (every staff member, a column per day with the figure chosen in
// ComboDataType). Cards are corrected or cleared on the detail sheet; both sheets print and
// export as CSV (CP932, the shared grid export).
//
// The period is a month, or with a closing day ([AttendanceList] LastDay) the days after
// the previous month's closing day up to this month's: consecutive periods never share a
// day. The summary counts as present only the cards on which the staff member came in.
//
// The page carries its own month and shop selector (TermPanel); the month moves with
// ButtonPrevMonth / ButtonNextMonth or SetMonth.

#include "frontdesk/staffplan/VesmarTimeCards.h"
#include "ui/controls/StringGrid.h"
#include "ui/pages/FormCustomChild.h"

#include <QComboBox>
#include <QLabel>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>

#include <memory>
#include <vector>

class TShop;
class TShopDailyData;
class TShopDailyDataList;
class TStaff;
class TStaffList;

class TFormAttendanceList : public TFormCustomChild {
  Q_OBJECT
 public:
  explicit TFormAttendanceList(QWidget* parent = nullptr);
  ~TFormAttendanceList() override;

  void SetMonth(int year, int month);
  void SetShop(TShop* shop);
  void SelectStaff(TStaff* staff);
  TShop* ShownShop() const { return FShop; }
  TStaff* SelectedStaff() const { return FStaff; }
  TDateTime PeriodStart() const { return FStart; }
  TDateTime PeriodEnd() const { return FEnd; }
  TStaffList* Staffs() const { return FStaffs.get(); }
  TTimeCardList* CardsOf(const TStaff* staff) const;
  bool DetailShown() const;

  void InitControls();
  void LoadClosingDay();
  void RadioLastDayNormalClick();
  void ButtonApplyLastDateClick();
  void ComputePeriod();
  void TermChanged();
  void ShopChanged();
  void LoadData();
  void BuildGrids();
  void FillList();
  void ShowStaff();
  void FillDetail();
  int FindDayRow(TDateTime date) const;
  void UpdateButtons();
  void ComboStaffChange();
  void ButtonEditClick();
  void ButtonDelClick();
  void ButtonPrintClick();
  // The file name proposed for the shown sheet's CSV.
  QString ExportFileName() const;
  void ButtonExportClick();
  void XvButton3Click();
  void RefreshPage() override;

  QWidget* TermPanel = nullptr;
  TXvButton* ButtonPrevMonth = nullptr;
  QLabel* LabelMonth = nullptr;
  TXvButton* ButtonNextMonth = nullptr;
  QComboBox* ComboShop = nullptr;
  QWidget* PanelLastDay = nullptr;
  QRadioButton* RadioLastDayNormal = nullptr;
  QRadioButton* RadioLastDayOther = nullptr;
  QSpinBox* SBoxLastDay = nullptr;
  QLabel* LabelLastDay = nullptr;
  TXvButton* ButtonApplyLastDate = nullptr;
  QTabWidget* PageMain = nullptr;
  QWidget* SheetStaff = nullptr;
  QWidget* SheetList = nullptr;
  QComboBox* ComboStaff = nullptr;
  QLabel* LabelStaffInfo = nullptr;
  TStringGrid* GridDetail = nullptr;
  QLabel* LabelMsg = nullptr;
  QComboBox* ComboDataType = nullptr;
  TStringGrid* GridList = nullptr;
  TXvButton* ButtonEdit = nullptr;
  TXvButton* ButtonDel = nullptr;
  TXvButton* XvButton3 = nullptr;
  TXvButton* ButtonPrint = nullptr;
  TXvButton* ButtonExport = nullptr;

 protected:
  void FormCreate() override;

 private:
  TShopDailyData* ShopDayOf(TDateTime date) const;
  TTimeCard* DetailCard(int row) const;
  void DrawDetailCell(QPainter& canvas, int col, int row, const QRect& rect);
  void DrawListCell(QPainter& canvas, int col, int row, const QRect& rect);
  int FYear = 2000;
  int FMonth = 1;
  TDateTime FStart = 0;
  TDateTime FEnd = 0;
  TShop* FShop = nullptr;
  TStaff* FStaff = nullptr;
  std::unique_ptr<TStaffList> FStaffs;
  std::unique_ptr<TShopDailyDataList> FDays;
  std::vector<std::unique_ptr<TTimeCardList>> FCardLists;  // one per staff member, in staff order
  std::vector<int> FCardListStaffIDs;
  bool FFilling = false;
};

TFormAttendanceList* GetFormAttendanceList();
