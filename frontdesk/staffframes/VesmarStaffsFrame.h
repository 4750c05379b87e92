#pragma once
// TFrameStaffs ("店内のスタッフ"): the tool frame listing the staff members in the shop now
// (WorkingStaffs), with "他店舗" to add a help staff member from another shop. The owner
// keeps the row count equal to the count of WorkingStaffs (SetRowCount) and may set the
// icon event.

#include "ui/controls/FrameTool.h"
#include "ui/controls/XvButton.h"

#include <QTreeWidget>

#include <functional>

class TStaff;

class TFrameStaffs : public TFrameTool {
  Q_OBJECT
 public:
  explicit TFrameStaffs(QWidget* parent = nullptr);

  QTreeWidget* ListVWorkingStaff = nullptr;
  TXvButton* ButtonHelpStaff = nullptr;  // "他店舗"
  TXvButton* ButtonStaffIn = nullptr;    // "出勤", hidden
  TXvButton* ButtonStaffOut = nullptr;   // "退出", hidden
  // Changes the icon number of a row (0 before the call).
  std::function<void(TFrameStaffs* Sender, TStaff* Staff, int& ImageIndex)> OnGetStaffImageIndex;
  // The frame's "他店舗": the owner's handler when set, else ButtonHelpStaffClick.
  std::function<void()> OnHelpStaffButton;

  // Row data: the ID and the full name of WorkingStaffs' member; false outside the list.
  bool ListVWorkingStaffData(int row, QString& caption, QString& name, TStaff*& staff, int& imageIndex);
  void SetRowCount(int count);
  void ButtonHelpStaffClick();
};
