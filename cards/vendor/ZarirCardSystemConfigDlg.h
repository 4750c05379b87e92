#pragma once
// TZarirConfigDlg ("カードシステムの設定"): the card-system settings of the vendor-library
// panels. It edits a copy of the [CardSystem] record and, for the Morvent layout
// (CardDataType 6), a copy of the [CardForMorvent] day list; OK copies both back and saves
// them (the list only for CardDataType 6), Cancel drops the copies.

#include "core/settings/EnvironmentRecords.h"
#include "platform/rtl/StringList.h"
#include "ui/controls/CustomSmallDlg.h"

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class QSpinBox;
class QTabWidget;

class TZarirConfigDlg : public TCustomSmallDlg {
  Q_OBJECT
 public:
  explicit TZarirConfigDlg(QWidget* parent = nullptr);

  bool Execute();
  // The first day-list entry whose name is not a whole number of days above 0, as the
  // refusal message; empty when every entry is good. (The value is the layout's text.)
  static QString CheckMorventLines(const QString& text);

  TCardSystemEnv Settings;  // the copy edited
  TStringList MorventLines;

  QTabWidget* PageControl = nullptr;
  QLineEdit* EditDeviceName = nullptr;
  QGroupBox* GroupPrintItems = nullptr;
  QLineEdit* EditStaffCaption = nullptr;
  QCheckBox* CBoxPrintShopID = nullptr;
  QCheckBox* CBoxPrintCompanyID = nullptr;
  QCheckBox* CBoxPrintNextDate = nullptr;
  QCheckBox* CBoxPrintPointDetail = nullptr;
  QButtonGroup* GroupDirection = nullptr;  // 1 "縦", 3 "横"
  QLabel* LabelDirectionHint = nullptr;
  QSpinBox* EditPrintX = nullptr;
  QSpinBox* EditPrintY = nullptr;
  QSpinBox* EditPerSales = nullptr;
  QButtonGroup* GroupRound = nullptr;  // 0, 1, 2
  QPlainTextEdit* MemoMorvent = nullptr;
  QLabel* LabelToday = nullptr;
  QLabel* LabelOffToday = nullptr;

 protected:
  void FormCreate() override;
  bool FormCloseQuery() override;

 private:
  void ShowValues();
  void TakeValues();
  void RefreshCheck();
  void ShowDirectionHint();
  bool FUpdating = false;
};

TZarirConfigDlg* ZarirConfigDlg();
