#pragma once
// TAddressConverterDlg "住所変換": the wizard that rewrites part of the first address line
// and/or the postal code of every matching customer of every shop in Customer.db, and
// puts a logged run back later.
//
// Kinds: 0 the first occurrence of an address text replaced, 1 the same and a new postal
// code, 2 the postal code alone (customers whose code equals the old one exactly). With the
// address or postal code the stored address code of the customer barcode is built again,
// so no stale barcode is printed.
//
// The log ("AddressConvertLog_yyyymmdd_hhnnss.log" in the log folder, INI form, CP932,
// saved on "完了" when CBoxSaveLog is checked; owner-only, since it holds addresses):
//   ;comment lines with the date and a summary
//   [Setting]  Method, ConvertType, DateTime, the entered texts, ConvertCount (Restored=1
//              after a restore)
//   [Convert]  "<shop>-<number>=<old Address1 or @>,<old PostNo1>,<old PostNo2>" (comma text)
// The key names shop and number, since numbers repeat between shops; a key of a number
// alone (an older log) stands for that number in every shop. A restore writes a record
// back only where its values still equal what the run wrote, so a customer edited since
// keeps the edit.

#include "ui/controls/XvButton.h"

#include <QString>
#include <QStringList>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QRadioButton;
class QStackedWidget;
class QTreeWidget;

class TAddressConverterDlg : public TXvModalForm {
 public:
  explicit TAddressConverterDlg(QWidget* parent = nullptr);

  // Resets the wizard and shows it; true unless it was closed with Cancel.
  bool Execute();
  void Reset();

  QStackedWidget* PageControl = nullptr;
  QWidget* SheetStart = nullptr;
  QWidget* SheetConvertParam = nullptr;
  QWidget* SheetRestoreParam = nullptr;
  QWidget* SheetProgress = nullptr;
  QWidget* SheetEnd = nullptr;
  QLabel* LabelHeader = nullptr;
  QRadioButton* RadioConvertAddress = nullptr;
  QRadioButton* RadioRestoreAddress = nullptr;
  QRadioButton* RadioAddress = nullptr;
  QRadioButton* RadioAddressWithPostNo = nullptr;
  QRadioButton* RadioPostNo = nullptr;
  QGroupBox* GroupAddress = nullptr;
  QGroupBox* GroupPostNo = nullptr;
  QWidget* PanelPostNo = nullptr;
  QLineEdit* EBoxAddress_Old = nullptr;
  QLineEdit* EBoxAddress_New = nullptr;
  QLineEdit* EBoxPostNo1 = nullptr;
  QLineEdit* EBoxPostNo2 = nullptr;
  QLineEdit* EBoxPostNo1_Old = nullptr;
  QLineEdit* EBoxPostNo2_Old = nullptr;
  QLineEdit* EBoxPostNo1_New = nullptr;
  QLineEdit* EBoxPostNo2_New = nullptr;
  QTreeWidget* ListVRestore = nullptr;
  QLabel* LabelProgress = nullptr;
  QProgressBar* ProgressBar = nullptr;
  QLabel* LabelEnd = nullptr;
  QCheckBox* CBoxSaveLog = nullptr;
  TXvButton* ButtonBack = nullptr;
  TXvButton* ButtonOK = nullptr;
  TXvButton* ButtonCancel = nullptr;

  void ButtonOKClick();
  void ButtonBackClick();
  void ButtonCancelClick();
  void RadioTypeClick();

  // The kind chosen on SheetConvertParam (0, 1, 2).
  int ConvertType() const;
  // The file the last "完了" saved; empty when none was saved.
  const QString& SavedLogFileName() const { return FSavedLogFileName; }
  // Fills ListVRestore from the log folder.
  void FillRestoreList();

 private:
  void ShowPage(QWidget* page);
  bool CheckInputs();
  QStringList SummaryLines() const;
  void RunConvert();
  void RunRestore(const QString& fileName);
  void ShowEnd(bool ok, bool withSaveLog);
  bool SaveLog();

  QStringList FLogHead;     // comment lines and [Setting] up to ConvertCount
  QStringList FLogConvert;  // the [Convert] lines
  int FConvertCount = 0;
  QString FSavedLogFileName;
};

TAddressConverterDlg* GetAddressConverterDlg();
