#pragma once
// TFormMenuList "技術メニュー一覧表": per visit type and category, every enabled technique
// menu with its master price and, one column per enabled shop, the price that shop charges
// (its own row of Menu_TS.db), empty and grey where the shop does not use the menu.

#include "ui/pages/FormCustomChild.h"

#include "core/model/MenuClasses.h"

class QTabBar;
class TStringGrid;

class TFormMenuList : public TFormCustomChild {
  Q_OBJECT
 public:
  explicit TFormMenuList(QWidget* parent = nullptr);

  void UpdatePage() override;
  // 0: technique menus (the only kind this page lists).
  void SetMenuKind(int kind);
  int MenuKind() const { return FMenuKind; }
  QString ShopTableName() const { return FTableName; }

  void InitMenuGrid();
  void FillVisitTypeTabs();
  void FillCategoryTabs();
  void FillMenuGrid();
  void SetShopPrices(int row);
  TVesmarCategory* SelectedCategory() const;
  TVesmarMenuItem* CurrentMenu() const;
  // The colour a cell is painted in.
  TColor CellColor(int col, int row) const;

  void ButtonEditClick();
  void ButtonDeleteClick();
  void ButtonPrintClick();

  TXvButton* ButtonDelete = nullptr;
  TXvButton* ButtonEdit = nullptr;
  TXvButton* ButtonPrint = nullptr;
  QTabBar* TabVisitType = nullptr;
  QTabBar* TabCategory = nullptr;
  TStringGrid* GridMenu = nullptr;

 protected:
  void FormCreate() override;

 private:
  void DrawMenuCell(QPainter& canvas, int col, int row, const QRect& rect);
  bool OpenShopTable();
  void CloseShopTable();

  int FMenuKind = 0;
  QString FTableName = QStringLiteral("Menu_TS.db");
  bool FFilling = false;
  bool FTableOpen = false;
};

TFormMenuList* GetFormMenuList();
