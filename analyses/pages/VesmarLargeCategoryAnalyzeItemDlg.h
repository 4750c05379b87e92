#pragma once
// TLargeCategoryAnalyzeItemDlg "集計項目の編集": edits one analysis item (a named condition over
// the technique large categories) on a working copy: its caption, the target categories and
// how they join (AND / OR, two or more of the first one), the excluded categories and whether
// the item may be summed with the others. OK copies the working copy into the item; Cancel
// leaves the item as it was.

#include "ui/controls/CustomSmallDlg.h"

#include <memory>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class TLargeCategoryAnalyzeItem;
class TVesmarLargeCategoryList;

class TLargeCategoryAnalyzeItemDlg : public TCustomSmallDlg {
  Q_OBJECT
 public:
  explicit TLargeCategoryAnalyzeItemDlg(QWidget* parent = nullptr);
  ~TLargeCategoryAnalyzeItemDlg() override;

  QLineEdit* EBoxCaption = nullptr;
  QListWidget* LBoxCategories = nullptr;
  TXvButton* ButtonAddTechCategory = nullptr;  // Tag 1
  TXvButton* ButtonDelTechCategory = nullptr;  // Tag 1
  QComboBox* ComboConnect = nullptr;           // "AND", "OR"
  QCheckBox* CBoxIsDouble = nullptr;
  QLabel* LabelInfo = nullptr;
  QListWidget* LBoxOmitCategories = nullptr;
  TXvButton* ButtonAddOmitCategory = nullptr;  // Tag 2
  TXvButton* ButtonDelOmitCategory = nullptr;  // Tag 2
  QCheckBox* CBoxAddTotal = nullptr;

  TLargeCategoryAnalyzeItem* EditItem() const { return FEditItem.get(); }

  // The working copy takes the item, the dialog shows it modally; OK: the item takes the
  // working copy and the result is true.
  bool Execute(TLargeCategoryAnalyzeItem* item);
  void SetItem(const TLargeCategoryAnalyzeItem* item);
  void ShowItem();

  void EBoxCaptionChange();
  void CBoxIsDoubleClick();
  void ComboConnectChange();
  // Tag 1 the targets, Tag 2 the excluded categories: the chosen categories of the list
  // dialog are added, each once.
  void ButtonAddTechCategoryClick(QObject* Sender);
  // Tag 1 the targets, any other the excluded: the selected entry's category is removed.
  void ButtonDelTechCategoryClick(QObject* Sender);
  void CBoxAddTotalClick();

 protected:
  void FormCreate() override;

 private:
  TVesmarLargeCategoryList* ListOfTag(int tag) const;
  QListWidget* BoxOfTag(int tag) const;
  std::unique_ptr<TLargeCategoryAnalyzeItem> FEditItem;
  bool FShowing = false;
};

// The one dialog, made on first use.
TLargeCategoryAnalyzeItemDlg* GetLargeCategoryAnalyzeItemDlg();
