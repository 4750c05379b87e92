#pragma once
// Who served the customer, as the slip editor records it:
//   - the visit-type area above the tabs: one check group box per visit type of the slip
//     ("ChkGB_" + i) with its main staff ("Cb_Staff" + i), customer type ("CbType_" + i),
//     "指名" ("ChkNamed_" + i), "クレーム" ("ChkClaim_" + i) and the buttons
//     "クレーム詳細" ("BtnClaim_" + i) and "前回詳細" ("BtnLast_" + i);
//   - "メニュー別担当者": up to [StaffDistribution] MaxStaffCount staff on every technique and
//     goods line, typed as staff IDs ("IDで入力する") or chosen from the all-staff list;
//   - "アプローチ": the staff member who proposed each menu, with the sales and count
//     credited to them.
// Drop-down cells use one combo box laid over the selected cell (ComboCell).

#include "ui/controls/StringGrid.h"
#include "ui/controls/XvButton.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QObject>
#include <QPointer>
#include <QScrollArea>

#include <vector>

class TSlipEditorFrame;
class TStaff;
class TVesmarSlip;
class TVesmarSlipItem;
class TVesmarApproachItem;

// Roles of the controls of a visit-type box.
enum TVisitTypeRole : int { vrBox = 0, vrStaff = 1, vrCustomerType = 2, vrNamed = 3, vrClaim = 4, vrClaimDetail = 5, vrLast = 6 };

class TSlipStaffTabs : public QObject {
  Q_OBJECT
 public:
  explicit TSlipStaffTabs(TSlipEditorFrame* editor);

  // ---- visit types ----
  void BuildVisitTypeArea();
  void ShowVisitTypeValues();
  // One handler for every control of the boxes (index: the slip's visit type).
  void VisitTypeChanged(int index, int role);

  struct TVisitTypeBox {
    QGroupBox* Box = nullptr;
    QComboBox* Staff = nullptr;
    QComboBox* CustomerType = nullptr;
    QCheckBox* Named = nullptr;
    QCheckBox* Claim = nullptr;
    TXvButton* ClaimDetail = nullptr;
    TXvButton* Last = nullptr;
  };
  std::vector<TVisitTypeBox> Boxes;  // by the slip's visit-type index (Box nil: no box)

  // ---- staff per menu (kind 0 technique, 1 goods) ----
  void ShowMenuStaffs();
  int StaffSlotCount() const;
  // ID mode: a typed staff ID for the cell.
  void SetMenuStaffByID(int kind, int col, int row, const QString& text);
  // Drop-down mode: entry 0 "（指定なし）", then the all-staff list.
  void MenuStaffChosen(int kind, int col, int row, int entry);
  TVesmarSlipItem* MenuStaffLine(int kind, int row) const;
  TStringGrid* MenuStaffGrid(int kind) const { return kind == 0 ? GridTechStaff : GridItemStaff; }

  // ---- approaches ----
  void ShowApproaches();
  // Entry 0 clears the staff; any other entry sets it and copies the matching line's
  // net amount (or unit price) and count.
  void ApproachStaffChosen(int kind, int row, int entry);
  void SetApproachCell(int kind, int col, int row, const QString& text);
  TVesmarApproachItem* ApproachRow(int kind, int row) const;
  TStringGrid* ApproachGrid(int kind) const { return kind == 0 ? GridTechAp : GridItemAp; }

  // The drop-down entries: "（指定なし）" and the all-staff list (staff missing from it that
  // the slip names are added).
  const std::vector<TStaff*>& StaffEntries() const { return FStaffEntries; }

  QScrollArea* ScrollVisitTypes = nullptr;
  QWidget* PanelVisitTypes = nullptr;
  TStringGrid* GridTechStaff = nullptr;
  TStringGrid* GridItemStaff = nullptr;
  TStringGrid* GridTechAp = nullptr;
  TStringGrid* GridItemAp = nullptr;
  QComboBox* ComboCell = nullptr;

 private:
  TVesmarSlip* Slip() const;
  void FillStaffEntries(const std::vector<TStaff*>& extra);
  int StaffEntryOf(TStaff* staff);
  void PaintBox(int index);
  void ShowApproachRow(int kind, int row);
  void OpenComboCell(TStringGrid* grid, int col, int row, TStaff* current, std::function<void(int)> chosen);

  TSlipEditorFrame* FEditor = nullptr;
  std::vector<TStaff*> FStaffEntries;  // entry 0 nil
  bool FShowing = false;
};
