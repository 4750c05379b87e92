#pragma once
// TDiscountEditor "値引設定": one bulk discount (name, rate 0-100 in steps of 5, the
// technical and retail categories it applies to), edited on a copy. OK checks, in this
// order, a name ("名称を入力してください"), a rate of at least 1 ("値引率が不正です") and a
// target with categories ("対象の選択に誤りがあります"); each refusal keeps the dialog open.
// Only a discount that passes is written back (Assign) into the caller's.

#include "core/model/VesmarDiscounts.h"
#include "ui/controls/CheckGroupBox.h"
#include "ui/controls/CustomSmallDlg.h"

#include <QLineEdit>
#include <QListWidget>
#include <QSpinBox>

#include <memory>

class TDiscountEditor : public TCustomSmallDlg {
  Q_OBJECT
 public:
  explicit TDiscountEditor(QWidget* parent = nullptr);
  ~TDiscountEditor() override;

  bool Execute(TVesmarDiscount* discount);
  TVesmarDiscount* Discount() const { return FDiscount.get(); }  // the working copy

  void ButtonOKClick();
  void SelectAll(QListWidget* box, bool checked);

  QLineEdit* EditName = nullptr;         // "値引名称："
  QSpinBox* EditRate = nullptr;          // "値引率：" ... "％"
  TCheckGroupBox* CGroupTech = nullptr;  // "技術メニュー"
  TCheckGroupBox* CGroupItem = nullptr;  // "店販メニュー"
  QListWidget* CLBoxTech = nullptr;
  QListWidget* CLBoxItem = nullptr;
  TXvButton* ButtonTechAll = nullptr;   // "全選択"
  TXvButton* ButtonTechNone = nullptr;  // "全解除"
  TXvButton* ButtonItemAll = nullptr;
  TXvButton* ButtonItemNone = nullptr;

 protected:
  void FormCreate() override;

 private:
  void ReadCategories(QListWidget* box, TVesmarCategoryList* into, const TVesmarCategoryList* from);
  std::unique_ptr<TVesmarDiscount> FDiscount;
};

TDiscountEditor* DiscountEditor();
void FreeDiscountEditor();
