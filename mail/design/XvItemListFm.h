#pragma once
// TFormItemList ("オブジェクト一覧"): the items of the design page, the front-most first, with
// their kind and what they show; a row chosen selects its item on the page.

#include "mail/design/XvCustomToolFm.h"

class QTreeWidget;
class TXvDrawItem;
class TXvDrawPanel;

class TFormItemList : public TFormCustomTool {
  Q_OBJECT
 public:
  explicit TFormItemList(QWidget* parent = nullptr);

  TXvDrawPanel* Panel() const { return FPanel; }
  void SetPanel(TXvDrawPanel* page);
  // Rebuilds the rows from the page.
  void RefreshList();
  // The item of a row (row 0 the front-most).
  TXvDrawItem* ItemOfRow(int row) const;

  QTreeWidget* LVItemList = nullptr;

 private:
  TXvDrawPanel* FPanel = nullptr;
  bool FFilling = false;
};

// The kind name of an item ("文章", "画像", "図形", "不明"), what its second column shows, and its
// image index (1 text, 2 picture, 3 shape, 0 other).
QString ItemKindName(const TXvDrawItem* item);
QString ItemInfoText(const TXvDrawItem* item);
int ItemImageIndex(const TXvDrawItem* item);
