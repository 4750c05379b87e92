#pragma once
// TFormStaffSchedule ("スタッフ出勤予定"): the staff plans of one month as a grid of staff
// members by days, each cell the mark of the planned shift ("○" for a day without a plan,
// "-" on the shop's closed days). A right click on a cell picks a shift from PopupShift;
// "詳細" or a double click opens the plan in the time-card dialog. Both store the plan at
// once; a plan that cannot be written is reported and the month is read again, so the grid
// always shows what is stored.
//
// Editing is allowed on a front-desk PC for its own shop and on an administration PC for
// any single shop; never for all shops. A period page in one-month mode without tax
// display: the month and the shop are the base's (its bands, SetMonth); print and export
// through the base's buttons.

#include "frontdesk/staffplan/VesmarTimeCards.h"
#include "reports/VesmarCustomTermAnalyzeFm.h"
#include "ui/controls/StringGrid.h"

#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QMenu>

#include <memory>

class TShop;
class TShopDailyDataList;
class TStaffList;

class TFormStaffSchedule : public TFormCustomTermAnalyze {
  Q_OBJECT
 public:
  explicit TFormStaffSchedule(QWidget* parent = nullptr);
  ~TFormStaffSchedule() override;

  TShop* ShownShop() const { return Shop; }  // nil: all shops
  TDailyStaffScheduleList* Plans() const { return FPlans.get(); }

  void InitControls() override;
  void ShopChanged() override;
  void UpdateEditButton();
  void LoadData() override;
  void FillGrid();
  int FindStaffRow(int staffID) const;
  // The plan of the selected staff cell of a day (a new one, not Enabled, for an empty
  // cell; the caller then owns it until it joins the day's plans); nil without such a cell.
  TStaffSchedule* GetSelectedSchedule(std::unique_ptr<TStaffSchedule>& made) const;
  void ShowShiftMenuAt(int col, int row);
  void PopupShiftItemClick(int shift);
  void ButtonEditClick();
  void PrintReport(TVesmarCustomPrintDlg* Sender, TVesmarPrintParam* Param) override;
  void ExportCSV(const QString& fileName) override;
  void RefreshPage() override;

  TStringGrid* GridSchedule = nullptr;
  TXvButton* ButtonEdit = nullptr;
  QMenu* PopupShift = nullptr;
  QListWidget* LBoxSample = nullptr;

 private:
  void StorePlan(TStaffSchedule* plan, std::unique_ptr<TStaffSchedule>& made);
  void DrawCell(QPainter& canvas, int col, int row, const QRect& rect);
  TDateTime FStart = 0;  // the days of the month shown
  TDateTime FEnd = 0;
  TStaffList* FStaffs = nullptr;  // not owned
  std::unique_ptr<TDailyStaffScheduleList> FPlans;
  std::unique_ptr<TShopDailyDataList> FDays;
};

TFormStaffSchedule* GetFormStaffSchedule();
