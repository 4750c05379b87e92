#pragma once
// TCostDlg "経費管理": one entry of the cash book edited on a working copy (Item): category,
// direction, amount, memo, staff member, date and time. The morning float has no direction
// choice; it offers "前日のレジ金を繰越", the register money at the end of the last earlier
// day with entries of the PC's shop (that day's cash sales and the signed sum of its
// entries). "貨幣で入力" fills the amount from the shared money dialog's count. OK needs a
// category ("項目を選択してください", the dialog stays open); it copies the working copy back
// to the caller's entry (never its shop) and remembers the memo in the memo box's history.
// Cancel leaves the entry as it was.

#include "ui/controls/CustomSmallDlg.h"

#include <memory>

class QComboBox;
class QGroupBox;
class QRadioButton;
class TCostItem;
class TDateTimePicker;
class THistoryComboBox;
class TNValEditC;
class TXvTimeEditor;

// The user key under which the memo box keeps its history.
extern const QString CostMemoHistoryKey;

class TCostDlg : public TCustomSmallDlg {
  Q_OBJECT
 public:
  explicit TCostDlg(QWidget* parent = nullptr);
  ~TCostDlg() override;

  bool Execute(TCostItem* item);
  TCostItem* Item() const { return FItem.get(); }

  void FillControls();
  void ButtonBrowseClick();
  void ButtonYesterdayMoneyClick();
  void ButtonOKClick();

  QGroupBox* GroupCost = nullptr;
  QComboBox* ComboCostKind = nullptr;
  QRadioButton* RadioIn = nullptr;   // tag 1
  QRadioButton* RadioOut = nullptr;  // tag -1
  TNValEditC* EBoxPrice = nullptr;
  TXvButton* ButtonBrowse = nullptr;
  THistoryComboBox* ComboMemo = nullptr;
  QComboBox* ComboStaff = nullptr;
  TDateTimePicker* DBoxDate = nullptr;
  TXvTimeEditor* TBoxTime = nullptr;
  QLabel* LabelID = nullptr;
  QLabel* LabelMorningMoney = nullptr;
  TXvButton* ButtonYesterdayMoney = nullptr;
  QLabel* LabelInfo = nullptr;

 protected:
  void FormCreate() override;
  void FormShow() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  std::unique_ptr<TCostItem> FItem;
  bool FFilling = false;
};

TCostDlg* GetCostDlg();
