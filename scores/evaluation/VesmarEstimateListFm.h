#pragma once
// TFormEstimateList "スタッフ評価表": who has evaluated whom in one shop, one month and one
// template: writers down the side, evaluated members across the top, each written sheet
// marked "評価済み" (a self-evaluation on the diagonal). "評価開始" writes a new sheet in
// TEstimateDocumentEditor, "修正" corrects one under its own writer and member, "取り消し"
// deletes it; with [Estimate] EditType other than 0 written sheets are locked. A sheet that
// cannot be stored or deleted is reported and the month read again. A template stored on
// 評価表管理 is read when the page is shown again. Without a template the page says where one
// is made (LabelNoTemplate). A period page in
// one-month mode without the all-shops entry; reached from the data-administration hub
// (ButtonEstimate).

#include "reports/VesmarCustomTermAnalyzeFm.h"

#include <memory>

class QLabel;
class QTabBar;
class TEstimateDocument;
class TEstimateDocumentList;
class TEstimationCategoryList;
class TStaff;
class TStaffList;
class TStringGrid;

class TFormEstimateList : public TFormCustomTermAnalyze {
  Q_OBJECT
 public:
  explicit TFormEstimateList(QWidget* parent = nullptr);
  ~TFormEstimateList() override;

  TEstimateDocumentList* Templates() const { return FTemplates.get(); }
  TEstimateDocumentList* Sheets() const { return FSheets.get(); }
  TEstimateDocument* CurrentTemplate() const;
  TEstimateDocument* CurrentSheet() const;
  int MonthKey() const;

  void InitControls() override;
  void StoresChanged() override;
  void UpdateTitle() override;
  void LoadData() override;
  void ShopChanged() override;
  void FillGrid();
  void UpdateButtons();
  void ButtonAddClick();
  void ButtonEditClick();
  void ButtonDelClick();
  void GridDblClick();

  QTabBar* TabsTemplate = nullptr;
  QLabel* LabelNoTemplate = nullptr;
  QLabel* Label3 = nullptr;
  QLabel* LabelWriter = nullptr;
  TStringGrid* GridStaffs = nullptr;
  TXvButton* ButtonAdd = nullptr;
  TXvButton* ButtonEdit = nullptr;
  TXvButton* ButtonDel = nullptr;

 private:
  void DrawCell(class QPainter& canvas, int col, int row, const QRect& rect);
  // The catalogue and the templates, a tab per enabled template (the shown one kept).
  void LoadTemplates();
  bool StoreSheet(TEstimateDocument* sheet);
  std::unique_ptr<TEstimationCategoryList> FCategories;
  std::unique_ptr<TEstimateDocumentList> FTemplates;
  std::unique_ptr<TEstimateDocumentList> FSheets;
  bool FFilling = false;
};

TFormEstimateList* GetFormEstimateList();
