#pragma once
// TMarzelImportItemDlg "MARZEL商品データインポート": the wizard over the catalogue import
// (TMarzelItemImport). Sheets in order: the two file names, the category map (catalogue
// code = retail category ID, 0 adds a category), the options (ID difference, large
// category and supplier for what is added), the confirmation and the run with its log.
// The master lists are not reloaded: after an import that changed something the staff are
// asked to start the program again. Opened from the options hub.

#include "database/aggregation/MarzelImportItem.h"
#include "ui/controls/CustomSmallDlg.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QProgressBar;
class QSpinBox;
class QStackedWidget;
class QTableWidget;

class TMarzelImportItemDlg : public TCustomSmallDlg {
  Q_OBJECT
 public:
  explicit TMarzelImportItemDlg(QWidget* parent = nullptr);

  // Reads the settings, shows the start sheet and the wizard; its modal result (mrOk after
  // an import that changed something, mrIgnore after one that changed nothing).
  int Execute();

  QString CategoryFileName;
  QString ItemFileName;
  QString LogFileName;
  TStringList CategoryMap;

  QStackedWidget* PageMain = nullptr;
  QWidget* SheetStart = nullptr;
  QWidget* SheetCategoryMap = nullptr;
  QWidget* SheetOption = nullptr;
  QWidget* SheetConfirm = nullptr;
  QWidget* SheetRun = nullptr;
  QLineEdit* EBoxMarzelCategoryFileName = nullptr;
  QLineEdit* EBoxMarzelItemFileName = nullptr;
  TXvButton* ButtonCategoryFile = nullptr;
  TXvButton* ButtonItemFile = nullptr;
  QListWidget* LBoxItemCategory = nullptr;
  QListWidget* LBoxSrc = nullptr;
  QTableWidget* VLCategoryMap = nullptr;
  QSpinBox* SBoxIDMinus = nullptr;
  QComboBox* ComboLargeCategory = nullptr;
  QComboBox* ComboSupplier = nullptr;
  QLabel* LabelConfirm = nullptr;
  QPlainTextEdit* MemoLog = nullptr;
  QProgressBar* ProgressBar = nullptr;
  TXvButton* ButtonBack = nullptr;

  void NextPage();
  void PrevPage();
  void UpdatePage();
  void StoreCategoryMap();
  // The import over the dialog's choices; the number of categories and items changed or added.
  int RunImport();
  void LoadSettings();
  void SaveSettings();

  void done(int r) override;

 protected:
  void FormCreate() override;

 private:
  void ResetButtons();
  void ShowSheet(QWidget* sheet);
  void FillImport(TMarzelItemImport& import) const;
};

TMarzelImportItemDlg* GetMarzelImportItemDlg();
