#pragma once
// TStaffDlg ("スタッフ一覧"): picks one staff member, or several in multi-select mode, from
// the active staff of one shop or of all shops ("全店舗"), in a three-column grid. One
// dialog for the whole run (StaffDlg()); it clears its choice at every show and keeps the
// chosen shop for the next use.
//
//   StaffDlg()->MultiSelect = false;
//   if (StaffDlg()->Execute()) use(StaffDlg()->SelectedStaff);
//
// A click on a member chooses it (multi-select: adds it, or takes it out again when it was
// chosen). The grid notices a move of its current row, by mouse or keys, as a click; a
// click on the row that is already current is a click too.

#include "core/model/ShopClasses.h"
#include "ui/controls/CustomSmallDlg.h"
#include "ui/controls/StringGrid.h"

#include <QComboBox>
#include <QLabel>

#include <memory>

class TStaffDlg : public TCustomSmallDlg {
  Q_OBJECT

 public:
  explicit TStaffDlg(QWidget* parent = nullptr);
  ~TStaffDlg() override;

  QLabel* Label1 = nullptr;
  QComboBox* ComboShop = nullptr;
  TStringGrid* GridStaff = nullptr;

  bool MultiSelect = false;
  TStaffList* SelectedStaffs() const { return FSelectedStaffs.get(); }  // not owning
  TStaff* SelectedStaff = nullptr;

  // Shows the dialog modally; true when it was closed with OK.
  bool Execute();

  void ComboShopChange();
  void FillStaffGrid();
  void GridStaffClick();
  void GridStaffDrawCell(QPainter& canvas, int aCol, int aRow, const QRect& rect, TGridDrawState state);
  void GridStaffMouseMove(int x, int y);
  // The member of a data row; nil for the header and empty rows.
  TStaff* RowStaff(int row) const;

 protected:
  void FormCreate() override;
  void FormShow() override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  std::unique_ptr<TStaffList> FSelectedStaffs;
  bool FClicked = false;
};

// The one staff picker, made on first use; freed when the application ends.
TStaffDlg* StaffDlg();
void FreeStaffDlg();
