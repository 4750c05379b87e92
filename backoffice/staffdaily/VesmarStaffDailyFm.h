#pragma once
// TFormStaffDaily "スタッフ別日毎データ入力": one day's staff daily values as a table of staff
// members by the enabled input items. "入力" (or a double click) opens the front desk's value
// dialog for the row's staff member and the shown day (it holds the [StaffDaily] lock or is
// read-only while another PC holds it); the page reloads the day when it closes. The rows are
// the current shop's staff, or every active staff member with "すべてのスタッフを表示" or
// without a current shop; values of staff members not shown stay out.

#include "platform/rtl/DateUtils.h"
#include "ui/pages/FormCustomChild.h"

#include <memory>

class QCheckBox;
class QDateEdit;
class QPainter;
class TJrelStringGrid;
class TStaff;
class TStaffDailyValueList;

class TFormStaffDaily : public TFormCustomChild {
  Q_OBJECT
 public:
  explicit TFormStaffDaily(QWidget* parent = nullptr);
  ~TFormStaffDaily() override;

  void RefreshPage() override;
  // Makes the day the shown one and reloads it.
  void SetDate(TDateTime date);
  TDateTime ShownDate() const { return FDate; }
  TStaffDailyValueList* Values() const { return FValues.get(); }

  // Builds the columns and staff rows, then writes the values.
  void FillGrid();
  TStaff* RowStaff(int row) const;
  void ButtonEditStaffDailyClick();

  QDateEdit* DBoxDate = nullptr;
  TXvButton* ButtonPrev = nullptr;
  TXvButton* ButtonNext = nullptr;
  QCheckBox* CBoxShowAll = nullptr;
  TJrelStringGrid* GridValues = nullptr;
  TXvButton* ButtonEditStaffDaily = nullptr;
  TXvButton* ButtonStaffDailyAdmin = nullptr;
  TXvButton* ButtonStaffDailyTotal = nullptr;

 private:
  void DrawCell(QPainter& canvas, int col, int row, const QRect& rect);
  TDateTime FDate = 0;
  bool FLoading = false;
  std::unique_ptr<TStaffDailyValueList> FValues;
};

TFormStaffDaily* GetFormStaffDaily();
