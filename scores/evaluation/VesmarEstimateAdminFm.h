#pragma once
// TFormEstimateAdmin "評価表管理": the evaluation catalogue and the templates. On "評価分類と
// 項目" one tab per category in use ("未分類" first, never deleted) with its items; on
// "評価表テンプレート" the templates in use with their description. Categories are named in
// input boxes, items in TEstimationDlg, templates in TEstimateDocumentTemplateEditor. A
// deleted category hands its items to "未分類"; a deleted item or template stays in the
// stored templates and sheets. A change that cannot be stored is reported and the stored
// state shown again. Reached from the data-administration hub (ButtonEstimateAdmin).

#include "ui/pages/FormCustomChild.h"

#include <memory>

class QMenu;
class QTabBar;
class QTabWidget;
class TEstimateDocument;
class TEstimateDocumentList;
class TEstimation;
class TEstimationCategory;
class TEstimationCategoryList;
class TStringGrid;

class TFormEstimateAdmin : public TFormCustomChild {
  Q_OBJECT
 public:
  explicit TFormEstimateAdmin(QWidget* parent = nullptr);
  ~TFormEstimateAdmin() override;

  TEstimationCategoryList* Categories() const { return FCategories.get(); }
  TEstimateDocumentList* Templates() const { return FTemplates.get(); }
  TEstimationCategory* CurrentCategory() const;
  TEstimation* CurrentItem() const;
  TEstimateDocument* CurrentTemplate() const;

  void FormCreate() override;
  // Reads the catalogue and the templates again and shows the tab at index.
  void LoadCatalogue(int tabIndex);
  void FillTabs(int index);
  void FillItems();
  void FillTemplates(int row);
  void AddCategoryClick();
  void EditCategoryClick();
  void DeleteCategoryClick();
  void AddItemClick();
  void EditItemClick();
  void DeleteItemClick();
  void AddTemplateClick();
  void EditTemplateClick();
  void DeleteTemplateClick();

  QTabWidget* PageMain = nullptr;
  QWidget* SheetItems = nullptr;
  QWidget* SheetDocument = nullptr;
  QTabBar* TabsCategory = nullptr;
  TStringGrid* GridItem = nullptr;
  TStringGrid* GridTemplate = nullptr;
  QMenu* PopupCategory = nullptr;
  TXvButton* ButtonAddCategory = nullptr;
  TXvButton* ButtonEditCategory = nullptr;
  TXvButton* ButtonDelCategory = nullptr;
  TXvButton* ButtonAddItem = nullptr;
  TXvButton* ButtonEditItem = nullptr;
  TXvButton* ButtonDelItem = nullptr;
  TXvButton* ButtonAddTemplate = nullptr;
  TXvButton* ButtonEditTemplate = nullptr;
  TXvButton* ButtonDelTemplate = nullptr;

 private:
  void DrawGridCell(TStringGrid* grid, class QPainter& canvas, int col, int row, const QRect& rect);
  void UpdateButtons();
  std::unique_ptr<TEstimationCategoryList> FCategories;
  std::unique_ptr<TEstimateDocumentList> FTemplates;
  bool FFilling = false;
};

TFormEstimateAdmin* GetFormEstimateAdmin();
