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
// A period page in one-month mode without tax display and without "全店合計": the month
// and the shop are the base's (its bands, SetMonth, SetShop); the attendance period computed
// from the month and the closing day shows beside the closing-day choice (LabelMonth). Print
// and export through the base's buttons, of the sheet shown.

#include "frontdesk/staffplan/VesmarTimeCards.h"
#include "reports/VesmarCustomTermAnalyzeFm.h"
#include "ui/controls/StringGrid.h"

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

class TFormAttendanceList : public TFormCustomTermAnalyze {
  Q_OBJECT
 public:
  explicit TFormAttendanceList(QWidget* parent = nullptr);
  ~TFormAttendanceList() override;

  void SelectStaff(TStaff* staff);
  TShop* ShownShop() const { return Shop; }
  TStaff* SelectedStaff() const { return FStaff; }
  TDateTime PeriodStart() const { return FStart; }
  TDateTime PeriodEnd() const { return FEnd; }
  TStaffList* Staffs() const { return FStaffs.get(); }
  TTimeCardList* CardsOf(const TStaff* staff) const;
  bool DetailShown() const;

  void InitControls() override;
  void LoadClosingDay();
  void RadioLastDayNormalClick();
  void ButtonApplyLastDateClick();
  void ComputePeriod();
  void TermChanged() override;
  void ShopChanged() override;
  void LoadData() override;
  void BuildGrids();
  void FillList();
  void ShowStaff();
  void FillDetail();
  int FindDayRow(TDateTime date) const;
  void UpdateButtons();
  void ComboStaffChange();
  void ButtonEditClick();
  void ButtonDelClick();
  // Landscape for the list sheet, portrait for the detail sheet, then the base's print.
  void ButtonPrintClick() override;
  void PrintReport(TVesmarCustomPrintDlg* Sender, TVesmarPrintParam* Param) override;
  // The file name proposed for the shown sheet's CSV.
  QString ExportFileName() const;
  QString GetExportFileName() override { return ExportFileName(); }
  void ExportCSV(const QString& fileName) override;
  void XvButton3Click();
  void RefreshPage() override;

  QLabel* LabelMonth = nullptr;  // the attendance period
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

 private:
  TShopDailyData* ShopDayOf(TDateTime date) const;
  TTimeCard* DetailCard(int row) const;
  void DrawDetailCell(QPainter& canvas, int col, int row, const QRect& rect);
  void DrawListCell(QPainter& canvas, int col, int row, const QRect& rect);
  TDateTime Month() const { return StartOfTheMonth(StartDate); }
  TDateTime FStart = 0;  // the attendance period
  TDateTime FEnd = 0;
  TStaff* FStaff = nullptr;
  std::unique_ptr<TStaffList> FStaffs;
  std::unique_ptr<TShopDailyDataList> FDays;
  std::vector<std::unique_ptr<TTimeCardList>> FCardLists;  // one per staff member, in staff order
  std::vector<int> FCardListStaffIDs;
  bool FFilling = false;
};

TFormAttendanceList* GetFormAttendanceList();
