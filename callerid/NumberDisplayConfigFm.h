#pragma once
// The monitor's settings dialog: edits a copy of the settings record and tells which groups
// of it changed (NumberDisplayConfig.h), so that the window re-applies only those.

#include "callerid/NumberDisplayConfig.h"

#include <QDialog>
#include <QFont>

#include <functional>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QWidget;

class TFormNumberDisplayConfig : public QDialog {
  Q_OBJECT
 public:
  explicit TFormNumberDisplayConfig(QWidget* parent = nullptr);

  // Shows the dialog modally on a copy of config; true when confirmed with a change, and
  // then config holds the edited record. ChangeFlags stays readable afterwards.
  bool Execute(TNumberDisplayConfig& config);
  uint8_t ChangeFlags() const { return FChangeFlags; }
  const TNumberDisplayConfig& Config() const { return FConfig; }

  void ConfigToControls();
  void ControlsToConfig();
  void UpdateActionControls();
  void ShowDisplaySettings();
  uint8_t GetChangeFlags() const;

  void ButtonPortDefaultClick();
  void ButtonBrowseBackColorClick();
  void ButtonBrowseFontClick();
  void ButtonOKClick();

  // The font chooser (QFontDialog unless a test puts its own).
  static std::function<bool(QFont& font, QWidget* parent)> FontChooser;

  QTabWidget* PageControl1 = nullptr;
  QWidget* SheetAction = nullptr;
  QWidget* SheetPort = nullptr;
  QWidget* SheetInterface = nullptr;
  QComboBox* ComboActionType = nullptr;
  QLabel* LabelPhoneBook = nullptr;
  QLineEdit* EBoxPhoneBookFileName = nullptr;
  QPushButton* ButtonBrowsePhoneBook = nullptr;
  QLabel* LabelTargetClassName = nullptr;
  QLineEdit* EBoxTargetClassName = nullptr;
  QLabel* LabelCommandName = nullptr;
  QLineEdit* EBoxCommandName = nullptr;
  QPushButton* ButtonBrowseCommand = nullptr;
  QLineEdit* EBoxLogFileName = nullptr;
  QPushButton* ButtonBrowseLogFile = nullptr;
  QLineEdit* EBoxLogViewer = nullptr;
  QComboBox* ComboAdapter = nullptr;
  QSpinBox* SBoxPort = nullptr;
  QComboBox* ComboBitRate = nullptr;
  QComboBox* ComboCharSize = nullptr;
  QComboBox* ComboParityBits = nullptr;
  QComboBox* ComboStopBits = nullptr;
  QComboBox* ComboFlow = nullptr;
  QSpinBox* SBoxBufLenReceive = nullptr;
  QSpinBox* SBoxBufLenTrans = nullptr;
  QPushButton* ButtonPortDefault = nullptr;
  QPushButton* ButtonBrowseBackColor = nullptr;
  QFrame* ShapeBackColor = nullptr;
  QLabel* LabelBackColor = nullptr;
  QPushButton* ButtonBrowseFont = nullptr;
  QLabel* LabelFont = nullptr;
  QCheckBox* CBoxStoreLastState = nullptr;
  QCheckBox* CBoxEnabledWindowAnimate = nullptr;
  QSpinBox* SBoxWindowAnimateTime = nullptr;
  QPushButton* ButtonOK = nullptr;
  QPushButton* ButtonCancel = nullptr;

 private:
  void BuildSheetAction();
  void BuildSheetPort();
  void BuildSheetInterface();
  void KeepWindowControls();
  void BrowseFile(QLineEdit* field, bool save, const char* filter, const QString& extension);

  TNumberDisplayConfig FConfig;
  TNumberDisplayConfig FOriginal;
  uint8_t FChangeFlags = 0;
};
