#pragma once
// TFormStaffMenuTotalCfg "メニュー集計設定": the menus that the staff-by-menu totals count, in
// column order, and whether they show totals: [StaffMenuTotal] TechMenus (mode 0, technique
// menus) or ItemMenus (mode 1, retail items), and ShowTotal.
//
// Execute(mode) reads the section from the INI file again (another PC may have changed it),
// lists the configured menus that the master still knows, and shows the dialog. "追加" picks
// menus with the menu-selection dialog and appends those not listed yet (a menu listed twice
// would leave its second column without counts); "削除" removes the current row's menu;
// "上へ" / "下へ" move it one place, the selection following it. OK writes the IDs in the
// shown order and the switch, and copies them into the settings object; Cancel writes nothing.
// The shop reports' distributed-menu totals use it too (mode 0).

#include "core/settings/EnvironmentRecords.h"
#include "ui/controls/CustomSmallDlg.h"

#include <memory>

class QCheckBox;
class TStringGrid;
class TVesmarMenuList;

class TFormStaffMenuTotalCfg : public TCustomSmallDlg {
  Q_OBJECT
 public:
  explicit TFormStaffMenuTotalCfg(QWidget* parent = nullptr);
  ~TFormStaffMenuTotalCfg() override;

  // True when closed with OK; the settings are then saved.
  bool Execute(int mode);
  // The menus of the mode's comma list that its master list holds, in list order, once each.
  static void ParseMenuIDs(int mode, const QString& ids, TVesmarMenuList* menus);
  // The list into the grid (at least two rows); the row of the index becomes current.
  void ShowMenus(int currentIndex = 0);
  // The listed menus' IDs as comma text, in list order.
  QString MenuIDText() const;

  void ButtonAddClick();
  void ButtonDelClick();
  void ButtonUpClick(QObject* Sender);

  int Mode = 0;
  TVesmarMenuList* MenuList() const { return FMenuList.get(); }
  const TStaffMenuTotalEnv& Param() const { return FParam; }

  TStringGrid* GridMenu = nullptr;
  QCheckBox* CBoxShowTotal = nullptr;
  TXvButton* ButtonAdd = nullptr;
  TXvButton* ButtonDel = nullptr;
  TXvButton* ButtonUp = nullptr;    // Tag -1
  TXvButton* ButtonDown = nullptr;  // Tag 1

 protected:
  void FormCreate() override;

 private:
  void SaveParam();
  TStaffMenuTotalEnv FParam;
  std::unique_ptr<TVesmarMenuList> FMenuList;  // not owning
};

TFormStaffMenuTotalCfg* GetFormStaffMenuTotalCfg();
