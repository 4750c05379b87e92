#pragma once
// TIntroDlg "紹介情報": who referred a customer: a staff member (kind 1) or another customer
// (kind 2, with the relation "続柄" and the staff in charge "紹介担当"). It edits a copy of
// the customer; OK assigns the copy back, Cancel changes nothing.
//
// "検索" picks the referrer: with "スタッフから紹介" the staff picker, otherwise the customer
// picker (IntroCustomerPicker; by default it asks for the customer number of the current
// shop). The customer himself is refused ("本人を指定することは出来ません"); a picked
// customer brings the staff of his latest visit along as the staff in charge.

#include "core/model/CustomerClasses.h"
#include "ui/controls/CheckGroupBox.h"
#include "ui/controls/CustomSmallDlg.h"

#include <QComboBox>
#include <QLabel>
#include <QRadioButton>

#include <functional>
#include <memory>

// Picks a referring customer for the given one; nil when the user cancelled. The customer
// returned stays alive for the run (a record of the customer module's cache).
using TIntroCustomerPicker = std::function<TCustomer*(const TCustomer* self)>;
void SetIntroCustomerPicker(TIntroCustomerPicker picker);  // empty: the default picker
bool HasIntroCustomerPicker();

class TIntroDlg : public TCustomSmallDlg {
  Q_OBJECT
 public:
  explicit TIntroDlg(QWidget* parent = nullptr);
  ~TIntroDlg() override;

  bool Execute(TCustomer* customer);
  TCustomer* Customer() const { return FCustomer.get(); }

  void ShowIntroduced();
  void CGroupIntroCheck();
  void RadioKindClick(int kind);
  void ButtonSearchClick();
  void ButtonOtherShopClick();
  void ComboRelationChange();
  void ComboStaffChange();
  void FillCombos();

  TCheckGroupBox* CGroupIntro = nullptr;  // "紹介"
  QRadioButton* RadioStaff = nullptr;     // "スタッフから紹介" (tag 1)
  QRadioButton* RadioCustomer = nullptr;  // "他の顧客から紹介" (tag 2)
  QLabel* LabelName = nullptr;
  TXvButton* ButtonSearch = nullptr;     // "検索"
  TXvButton* ButtonOtherShop = nullptr;  // "他店舗" (hidden): the staff picker for the referring staff
  QLabel* LabelRelation = nullptr;       // "続柄"
  QComboBox* ComboRelation = nullptr;
  QLabel* LabelStaff = nullptr;  // "紹介担当"
  QComboBox* ComboStaff = nullptr;

 private:
  std::unique_ptr<TCustomer> FCustomer;
  bool FShowing = false;
};

TIntroDlg* IntroDlg();
void FreeIntroDlg();
