#pragma once
// TFormSalaryMenu "給与計算": the entry page of the salary pages, one button per page. The
// main window's "給与管理" shows it with no back page (and the start switch "Salary" in
// place of the first page); every page it opens has the menu as its back page.
//
// The lock: with [AccessControl] Enabled and LockSalary both on, each showing of the menu
// asks for the access password (CheckAccessPassword); a refusal shows the message page
// "給与計算は使用が制限されています" and nothing of the salary data is loaded. The salary
// pages are reached only through this menu, so the lock covers them all.
//
// The pages are reached through a registry by page class ("TFormSalaryProject",
// "TFormSalarySystem", "TFormSalarySimulation", "TFormSalaryLedger",
// "TFormStaffSalaryList", "TFormMonthlyDataForNelva"), filled at start; a button whose page
// is not registered is disabled with a hint that says so. "月データ確認" shows only with
// [Salary] ForNelva (read when the menu is made).

#include "ui/pages/FormCustomChild.h"

#include <QString>

#include <functional>

class QLabel;

// The accessor of a salary page by its class name; an empty function takes it away again.
void SetSalaryMenuPage(const QString& pageClass, std::function<TFormCustomChild*()> accessor);
bool HasSalaryMenuPage(const QString& pageClass);

class TFormSalaryMenu : public TFormCustomChild {
  Q_OBJECT
 public:
  explicit TFormSalaryMenu(QWidget* parent = nullptr);

  QLabel* LabelInfo = nullptr;
  TXvButton* ButtonMakeSlip = nullptr;
  TXvButton* ButtonSalaryLedger = nullptr;
  TXvButton* ButtonStaffSalaryList = nullptr;
  TXvButton* ButtonSalaryConfig = nullptr;
  TXvButton* ButtonCheckMonthlyData = nullptr;
  TXvButton* ButtonSalarySimulation = nullptr;

  // The page class a button opens; empty for any other control.
  QString PageClassOf(const TXvButton* button) const;

  bool CanShowPage() override;
  // The buttons' hook state, then the base's refresh.
  void RefreshPage() override;

  void ButtonMakeSlipClick();
  void ButtonSalaryConfigClick();
  void ButtonSalarySimulationClick();
  void ButtonSalaryLedgerClick();
  void ButtonStaffSalaryListClick();
  void ButtonCheckMonthlyDataClick();

 protected:
  void FormCreate() override;

 private:
  void OpenPage(const QString& pageClass);
  struct TMenuButton {
    TXvButton* Button;
    QString PageClass;
    QString Hint;
  };
  QList<TMenuButton> FButtons;
};

// The one menu page, made on first use.
TFormSalaryMenu* GetFormSalaryMenu();
