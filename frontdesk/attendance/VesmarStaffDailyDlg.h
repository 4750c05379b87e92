#pragma once
// TStaffDailyDlg ("成績入力"): the daily report values of one staff member on one day, one
// grid row per daily item. OK writes every value of the list in one transaction; a write
// that fails stores nothing, says so and the dialog reports false.
//
// On a shared data folder the dialog holds the staff member's StaffDaily lock in Locks.ini
// while it is open (taken in one test-and-set step, released on every way out); a second
// dialog for the same staff member, on this PC or another, opens read-only with
// "他で編集中のため変更は出来ません".

#include "frontdesk/attendance/VesmarDailyDm.h"
#include "ui/controls/CustomSmallDlg.h"
#include "ui/controls/StringGrid.h"

#include <QLabel>

#include <memory>

class TStaffDailyDlg : public TCustomSmallDlg {
  Q_OBJECT
 public:
  explicit TStaffDailyDlg(QWidget* parent = nullptr);
  ~TStaffDailyDlg() override;

  bool Execute(TStaff* staff, TDateTime date);
  void SetReadOnly(bool value) override;

  void FillItems();
  void ShowValues();
  int FindItemRow(int itemID) const;
  void GridValuesSetEditText(int col, int row, const QString& value);
  void GridValuesKeyPress(int key);

  TStringGrid* GridValues = nullptr;
  QLabel* LabelReadOnly = nullptr;
  TStaffDailyValueList* Values() const { return FValues.get(); }
  TStaff* Staff() const { return FStaff; }

 private:
  std::unique_ptr<TStaffDailyValueList> FValues;
  TStaff* FStaff = nullptr;
  TDateTime FDate = 0;
};

TStaffDailyDlg* GetStaffDailyDlg();
