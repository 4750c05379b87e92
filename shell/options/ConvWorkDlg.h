#pragma once
// TConvWorkDlg "ConvWorkDlg": a one-off maintenance tool that fills the per-line staff of the
// technique lines ("Slip_MS.db") of the settled slips of a period from two older sources:
//
//  1. the conversion table "__work2menu.db" of the data folder, prepared by hand beforehand:
//     one row per work item: WorkID, Caption, StaffNo (the staff position on a line, 0 the
//     first) and Menus (comma text of technique menu IDs);
//  2. the slips' work records ("Slip_W.db"): of the work's menus, in the order of Menus, the
//     first one that is a technique line of the slip gets the work record's staff member at
//     the work's position (a later record for the same line and position wins); a work that
//     is unknown or none of whose menus is on the slip is logged "[slip]Menu not Found : ...";
//  3. for the slips without work records: each technique line whose menu's visit type has a
//     staff member on the slip gets that staff member as its first staff
//     ("[slip]MainStaff Insert :line=staff").
//
// Everything is restricted to this PC's shop (CurrentShop): the count, the deletion of the
// period's menu staff, both walks and the "no work records" test; the other shops' rows are
// never read or changed. Each slip's own menu-staff rows are replaced when it is written, so a
// second run over the same period gives the same rows.
//
// The whole conversion runs in one transaction of the data folder: an error (shown once, the
// engine's text in the error log) leaves every menu-staff row as it was before the run, where
// the period's rows would otherwise be deleted and only partly rebuilt. Other PCs wait for
// their saves while it runs.
//
// The log lines go to the program folder as "ConvWorkLog_yyyymmdd_hhnnss.txt" at the end of
// a completed run.

#include "core/model/WorkClasses.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/StringList.h"
#include "ui/controls/XvButton.h"

#include <QString>
#include <QStringList>

#include <vector>

class QDateEdit;
class QLabel;
class QProgressBar;
class TVesmarMenuItem;

class TWorkHasMenu : public TVesmarWork {
  VESMAR_NUMBERED_CLASS(TWorkHasMenu)
 public:
  int StaffNo = 0;
  std::vector<TVesmarMenuItem*> Menus;  // not owned: entries of TechMenuList
};

class TWorkHasMenuList : public TTypedNumberedList<TWorkHasMenu> {
 public:
  TWorkHasMenuList() : TTypedNumberedList(true) {}
};

class TConvWorkDlg : public TXvModalForm {
  Q_OBJECT
 public:
  static constexpr const char* ConversionTableName = "__work2menu.db";

  explicit TConvWorkDlg(QWidget* parent = nullptr);

  QLabel* LabelText = nullptr;
  QDateEdit* DBoxStart = nullptr;
  QDateEdit* DBoxEnd = nullptr;
  QLabel* LabelInfo = nullptr;
  QProgressBar* ProgressBar1 = nullptr;
  QProgressBar* ProgressBar2 = nullptr;
  TXvButton* ButtonExecute = nullptr;  // "実行"

  TWorkHasMenuList WorkMenus;  // the conversion table
  TStringList Log;
  QString LastLogFileName;

  int Execute();
  void ButtonExecuteClick();

  // The three steps over the period, without the questions; gives the log file written.
  // Raises on a missing conversion table, a missing shop and database errors (rolled back).
  QString RunConversion(TDateTime startDate, TDateTime endDate);
  // Step 1: the conversion table into WorkMenus.
  void LoadConversionTable();
};

TConvWorkDlg* GetConvWorkDlg();
void FreeConvWorkDlg();  // tests
