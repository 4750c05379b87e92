#pragma once
// TFormAnalyzeOption "集計・分析オプション": the analysis items of the program-wide list on the
// sheet "技術大項目", in their order, with 追加, 修正, 削除, 上へ and 下へ. Every change is written
// at once through the analysis data module (the item's rows, then the order of the whole list)
// and the grid is rebuilt from the list.

#include "ui/pages/FormCustomChild.h"

class QTabWidget;
class TLargeCategoryAnalyzeItem;
class TStringGrid;

class TFormAnalyzeOption : public TFormCustomChild {
  Q_OBJECT
 public:
  explicit TFormAnalyzeOption(QWidget* parent = nullptr);
  ~TFormAnalyzeOption() override;

  QTabWidget* PageMain = nullptr;
  QWidget* SheetLargeCategory = nullptr;
  QWidget* Panel1 = nullptr;
  TXvButton* ButtonAddTechCategory = nullptr;
  TXvButton* ButtonEditTechCategory = nullptr;
  TXvButton* ButtonDelTechCategory = nullptr;
  TXvButton* ButtonUP = nullptr;    // Tag -1
  TXvButton* ButtonDown = nullptr;  // Tag 1
  TStringGrid* GridLargeCategoryAnalyze = nullptr;

  void FormCreate() override;
  void RefreshPage() override;
  void PageMainChange();
  void FillGrid();
  // The item of the current data row, nullptr on the header or an empty row.
  TLargeCategoryAnalyzeItem* CurrentItem() const;

  void ButtonAddTechCategoryClick();
  void ButtonEditTechCategoryClick();
  void ButtonDelTechCategoryClick();
  void ButtonUPClick(QObject* Sender);
  void GridLargeCategoryAnalyzeMouseDown(int x, int y);
  // 上へ from row 2 on, 下へ up to the row before the last item.
  void UpdateMoveButtons();

 private:
  // The item's rows, then the order of the list; a failure is told once and logged.
  bool SaveItem(TLargeCategoryAnalyzeItem* item);
  bool SaveOrder();
};

TFormAnalyzeOption* GetFormAnalyzeOption();
