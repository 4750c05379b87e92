#pragma once
// TFormStaffAdmin "スタッフ管理": lists the global staff lists by view (all / deleted, by
// shop, by visit type), adds, edits, deletes and restores members, puts them in order,
// prints and exports the list and enrols fingerprints. Every change is saved at once
// through the master data module. The shop editor reuses the grid's layout, fill and
// drawing (InitStaffGrid, FillStaffGrid, AttachStaffGrid).
//
// The personal number (column 13) is shown only on a PC with the master-administration
// role; elsewhere the grid, and so its print and CSV, hold "******". Without the role the
// column is also unchecked in the field chooser and cannot be checked.
//
// The fingerprint log-in belongs to the shell, which is built after this folder: it
// installs its enrolment and its "is a template on file" test here at start
// (SetStaffFingerprintHooks). Without them the fingerprint button stays disabled.

#include "ui/pages/FormCustomChild.h"

#include <functional>
#include <memory>

class QCheckBox;
class QLabel;
class QListWidget;
class QPainter;
class QRadioButton;
class QTabBar;
class TStaff;
class TStaffList;
class TStringGrid;

struct TStaffFingerprintHooks {
  std::function<bool(TStaff* staff)> Enrol;       // opens enrolment for the member (nil: none chosen); true on OK
  std::function<bool(int staffID)> IsRegistered;  // the member's template file exists
};
void SetStaffFingerprintHooks(TStaffFingerprintHooks hooks);
const TStaffFingerprintHooks& StaffFingerprintHooks();

// Titles and default widths of the staff grid's 16 columns (the last one, "指紋登録",
// only while [FingerAuth] Enabled is on).
constexpr int StaffGridColumnCount = 16;
QString StaffGridTitle(int col);
int StaffGridDefaultWidth(int col);

class TFormStaffAdmin : public TFormCustomChild {
  Q_OBJECT
 public:
  explicit TFormStaffAdmin(QWidget* parent = nullptr);
  ~TFormStaffAdmin() override;

  // Titles, widths and column count on the grid, the field chooser's lines and the widths
  // of the columns shown.
  void InitStaffGrid(TStringGrid* grid);
  // One row per member from row 1, the member as the row's object; at least one data row.
  void FillStaffGrid(TStaffList* list, TStringGrid* grid);
  void SetStaffRow(TStringGrid* grid, int row, TStaff* staff);
  // The page's drawing and mouse handlers on another grid (the shop editor's).
  void AttachStaffGrid(TStringGrid* grid);
  void GridStaffDrawCell(TStringGrid* grid, QPainter& p, int col, int row, const QRect& r);

  void RefreshPage() override;
  void UpdatePage() override;

  // Rebuilds the tabs for the chosen view and selects the first.
  void ViewChanged();
  // Rebuilds the current tab's list (keeping the tab), sorted again when a sort column is set.
  void RebuildView();
  void SortByColumn(int col);
  void SelectRow(int row);
  TStaff* SelectedStaff() const;

  void ButtonAddClick();
  void ButtonEditClick();
  void ButtonDeleteClick();  // delete, or restore on the deleted tab
  void ButtonMoveClick(int tag);
  void ButtonPrintClick();
  void ButtonExportClick();
  void ButtonFingerClick();
  // Applies the field chooser's checks to the widths and writes DisplayCols_Staff.
  void FieldCheckChanged();
  bool DeletedTab() const;

  QLabel* LabelReadOnly = nullptr;
  QRadioButton* RadioAll = nullptr;
  QRadioButton* RadioShop = nullptr;
  QRadioButton* RadioVisitType = nullptr;
  QTabBar* TabsMain = nullptr;
  TStringGrid* GridStaff = nullptr;
  QListWidget* CLBoxField = nullptr;
  QWidget* PanelField = nullptr;
  TXvButton* ButtonAdd = nullptr;
  TXvButton* ButtonEdit = nullptr;
  TXvButton* ButtonDelete = nullptr;
  TXvButton* ButtonUp = nullptr;
  TXvButton* ButtonDown = nullptr;
  TXvButton* ButtonPrint = nullptr;
  TXvButton* ButtonExport = nullptr;
  TXvButton* ButtonAttendance = nullptr;
  TXvButton* ButtonFinger = nullptr;
  TXvButton* ButtonField = nullptr;

  int SortColumn() const { return FSortCol; }
  bool SortDescending() const { return FDescending; }
  TStaffList* ViewList() const { return FList.get(); }

 private:
  void SortList();
  void FillFieldChooser();
  void ApplyColumnWidths(TStringGrid* grid);
  bool ColumnShown(int col) const;
  int ColumnCount() const;

  std::unique_ptr<TStaffList> FList;  // not owning
  int FSortCol = 0;
  bool FDescending = false;
  bool FLoadingFields = false;
};

TFormStaffAdmin* GetFormStaffAdmin();
// The page showing the monthly attendance (the front desk's page, set by the shell).
void SetStaffAttendancePage(std::function<TFormCustomChild*()> accessor);
bool HasStaffAttendancePage();
