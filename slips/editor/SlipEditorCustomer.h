#pragma once
// The top of the slip editor: the slip's customer and the attributes the slip records.
//   - the customer: ID box (Enter loads the customer of the slip's shop; an ID the shop does
//     not hold is refused), "新規", "検索", "店舗客（フリー）", sex, the shop customer's
//     caption, "詳細" (customer editor) or, for the shop customer, "紹介" (referral), the
//     last visit, another shop's customer, the next-visit memo hint, "変更";
//   - the attributes: generation, customer rank, visit reason (or, on a shop with a single
//     visit type, the compact panel: referral and a reason radio group), job and area;
//   - the visit figures ([ABC] Enabled): visits, cycle and sales of the term, with the
//     automatic customer rank and the next-visit dates from the average cycle.
// Changing the customer re-reads what depends on it: previous visits, prepaid courses,
// points. Prepaid lines of the former customer are removed (and the staff told).

#include "platform/rtl/Currency.h"
#include "platform/rtl/StringList.h"
#include "ui/controls/XvButton.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QObject>
#include <QRadioButton>

#include <memory>

class TCustomer;
class TSlipEditorFrame;
class TVesmarSlip;

// The automatic rank letter of the visit figures: sales classes below 30,000 / 70,000 /
// 100,000 yen and from 100,000; visit classes below 3, 3-4, 5-6, 7-11, from 12.
QString ABCRankLetter(Currency totalSales, int visitCount);

class TSlipCustomerPanel : public QObject {
  Q_OBJECT
 public:
  explicit TSlipCustomerPanel(TSlipEditorFrame* editor);

  void ShowHeader();
  void ShowCustomerInfo();
  void CustomerChanged();
  void SetCustomerChangeEnabled(bool enabled);
  void ShowVisitFigures();
  void ApplyVisitFigures(int days);
  // Removes the prepaid lines before another customer is taken; true when any went.
  bool CheckPrepaidOfCustomer();
  // Places the compact panel inside the visit-type area (single visit type) or removes it.
  void UseCompactPanel(bool compact);

  // ---- handlers ----
  void EBoxCustomerIDEnter();
  void ButtonSearchClick();
  void ButtonNewCustomerClick();
  void CBoxShopCustomerClick();
  void SexClick(int sex);
  void ButtonCaptionClick();
  void ButtonDetailClick();
  void LabelNextMemoClick();
  void ButtonABCClick();
  void ButtonUnlockCustomerClick();
  void AttributeChanged(QComboBox* combo);
  void RGroupReasonClick(int index);

  const TStringList* ABCParams() const { return FABCParams.get(); }
  int ABCResult() const { return FABCResult; }
  bool CompactPanelUsed() const { return FCompact; }

  QWidget* PanelCustomer = nullptr;
  QLineEdit* EBoxCustomerID = nullptr;
  TXvButton* ButtonNewCustomer = nullptr;  // "新規"
  TXvButton* ButtonSearch = nullptr;       // "検索"
  QLabel* LabelKana = nullptr;
  QLabel* LabelName = nullptr;
  QCheckBox* CBoxShopCustomer = nullptr;  // "店舗客（フリー）"
  QRadioButton* RButtonMale = nullptr;    // "男性", tag 0
  QRadioButton* RButtonFemale = nullptr;  // "女性", tag 1
  QLabel* LabelSex = nullptr;             // hidden
  TXvButton* ButtonCaption = nullptr;     // the shop customer's caption
  TXvButton* ButtonDetail = nullptr;      // "詳細" / "紹介"
  QLabel* LabelLastVisit = nullptr;
  QLabel* LabelOtherShop = nullptr;
  QLabel* LabelNextMemo = nullptr;  // "来店メモがあります"
  TXvButton* ButtonABC = nullptr;   // [ABC] Title
  TXvButton* ButtonUnlockCustomer = nullptr;  // "変更"
  QWidget* PanelAttributes = nullptr;
  QComboBox* ComboGeneration = nullptr;
  QComboBox* ComboRank = nullptr;
  QComboBox* ComboReason = nullptr;
  QLabel* LabelReason = nullptr;
  QComboBox* ComboJob = nullptr;   // hidden
  QComboBox* ComboArea = nullptr;  // hidden
  QComboBox* ComboShop = nullptr;  // hidden
  QLabel* LabelCustomerInfo = nullptr;
  QGroupBox* PanelCompact = nullptr;
  TXvButton* ButtonIntroduced = nullptr;  // the referral of the compact panel
  QLabel* LabelIntroduced = nullptr;
  QGroupBox* RGroupReason = nullptr;  // "来店動機"
  QButtonGroup* ReasonButtons = nullptr;
  QLabel* LabelElapsedDays = nullptr;
  QLabel* LabelAutoRank = nullptr;  // hidden

 private:
  TVesmarSlip* Slip() const;
  bool IsShopCustomer() const;
  void FillCombos();
  void ShowIntroduced();
  void ShowCombo(QComboBox* combo, const void* value);

  TSlipEditorFrame* FEditor = nullptr;
  std::unique_ptr<TStringList> FABCParams;
  int FABCResult = 0;
  bool FCompact = false;
  bool FShowing = false;
  bool FChangeEnabled = true;
};
