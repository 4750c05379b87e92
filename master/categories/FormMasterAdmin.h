#pragma once
// TFormMasterAdmin "メニュー分類管理": the visit types, the large categories of technique menus
// and retail goods, and the categories under them. Every change is saved at once through the
// master data module and applied to the global master lists. TCategoryDlg "分類" edits one
// category or large category.

#include "ui/controls/CustomSmallDlg.h"
#include "ui/pages/FormCustomChild.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QTabWidget;
class QWidget;
class TStringGrid;
class TVesmarCategory;
class TVesmarLargeCategory;

class TCategoryDlg : public TCustomSmallDlg {
  Q_OBJECT
 public:
  explicit TCategoryDlg(QWidget* parent = nullptr);
  // record: a TVesmarCategory or a TVesmarLargeCategory; kind 0 technique, 1 retail. True on
  // OK, after the edits went into the record.
  bool Execute(TVesmarLargeCategory* record, int kind);
  void InitControls();
  void LoadFromObject();

  QComboBox* ComboVisitType = nullptr;
  QComboBox* ComboLargeCategory = nullptr;
  QLabel* LabelLargeCategory = nullptr;
  QLineEdit* EBoxCaption = nullptr;

 protected:
  void FormCreate() override;

 private:
  TVesmarLargeCategory* FRecord = nullptr;
  TVesmarCategory* FCategory = nullptr;
  int FKind = 0;
};

TCategoryDlg* GetCategoryDlg();

class TFormMasterAdmin : public TFormCustomChild {
  Q_OBJECT
 public:
  explicit TFormMasterAdmin(QWidget* parent = nullptr);

  void RefreshPage() override;
  void UpdatePage() override;
  void UpdateLargeCategoryLimits();
  void RefreshCategories();
  void RefreshVisitTypes();
  void FillCategoryGrid(TStringGrid* grid, int kind);
  TColor CellTextColor(TStringGrid* grid, int row) const;

  // tag 1 technique, 2 retail
  void ButtonAddLargeClick(int tag);
  void ButtonEditLargeClick(int tag);
  void ButtonDeleteLargeClick(int tag);
  void ButtonAddCategoryClick(int tag);
  void ButtonEditCategoryClick(int tag);
  void ButtonShowHideCategoryClick(int tag);
  void ButtonEditVisitTypeClick();

  bool LargeLimit(int tag) const { return FLimit[tag - 1]; }
  QListWidget* LargeBox(int tag) const { return tag == 1 ? LBoxLargeTechCategory : LBoxLargeItemCategory; }
  TStringGrid* CategoryGrid(int tag) const { return tag == 1 ? GridTechCategory : GridItemCategory; }

  QLabel* LabelReadOnly = nullptr;
  QTabWidget* PageMain = nullptr;
  QWidget* SheetGeneral = nullptr;
  QWidget* SheetCategory = nullptr;
  QWidget* PanelVisitType = nullptr;
  QWidget* PanelLargeTech = nullptr;
  QWidget* PanelTechCategory = nullptr;
  QWidget* PanelLargeItem = nullptr;
  QWidget* PanelItemCategory = nullptr;
  QListWidget* LBoxVisitType = nullptr;
  QListWidget* LBoxLargeTechCategory = nullptr;
  QListWidget* LBoxLargeItemCategory = nullptr;
  TStringGrid* GridTechCategory = nullptr;
  TStringGrid* GridItemCategory = nullptr;
  // [0] add, [1] edit, [2] delete / show-hide; per side 1 technique, 2 retail
  TXvButton* LargeButtons[2][3] = {};
  TXvButton* CategoryButtons[2][3] = {};
  TXvButton* VisitTypeButtons[3] = {};

 private:
  QWidget* NewPanel(QWidget* sheet, const QString& title, QWidget* list, TXvButton* buttons[3],
                    const QString& third);
  void InitCategoryGrid(TStringGrid* grid);
  void DrawCell(TStringGrid* grid, QPainter& p, int col, int row, const QRect& r);
  void SheetChanged();
  bool FLimit[2] = {false, false};
};

TFormMasterAdmin* GetFormMasterAdmin();
