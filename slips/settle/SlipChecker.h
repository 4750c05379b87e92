#pragma once
// The slip checker: what the slip editors run on a slip before it is settled or saved.
//
// TSlipCheckerDlg::CheckSlip collects findings of three levels (1 information, 2 warning,
// 3 error) in its check list, in this order: the customer, the date, a waiting slip not of
// today, lines of a visit type the slip lists but has not ticked, the staff and customer
// type of every ticked visit type, prepaid lines on the shop customer. Execute passes a
// slip without findings silently; otherwise it shows the findings (caption "伝票入力チェック"),
// and the user goes back to the slip (Cancel) or, when no finding is an error, saves anyway
// (OK). The dialog is shown through the dialog service (form name "TSlipCheckerDlg").

#include "core/model/NumberedObjects.h"

#include <QDialog>
#include <QString>

#include <cstdint>

class QLabel;
class QPushButton;
class QTreeWidget;
class TVesmarSlip;

class TSlipCheckItem : public TNumberedObject {
  VESMAR_NUMBERED_CLASS(TSlipCheckItem)
 public:
  QString Caption;  // what the finding is about ("顧客", "日付", a line, a visit type ...)
  QString Message;
  uint8_t Level = 0;  // 1 information, 2 warning, 3 error
};

class TSlipCheckList : public TTypedNumberedList<TSlipCheckItem> {
 public:
  TSlipCheckList() : TTypedNumberedList(true) {}
  void AddCheck(const QString& caption, const QString& message, uint8_t level);
  uint8_t GetMaxLevel() const;  // 0 when empty
};

class TSlipCheckerDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TSlipCheckerDlg(QWidget* parent = nullptr);
  ~TSlipCheckerDlg() override;

  // True when the slip passes (nothing shown) or the dialog was closed with OK.
  bool Execute(TVesmarSlip* slip);
  // Fills the check list from the slip; true when nothing was found.
  bool CheckSlip();
  // Fills the list view, the header icon and text and OK from the check list.
  void ShowFindings();

  TSlipCheckList* CheckList() const { return FCheckList.get(); }
  TVesmarSlip* Slip = nullptr;  // not owned

  QLabel* ImageHeader;
  QLabel* LabelHeader;
  QTreeWidget* ListView1;
  QPushButton* ButtonOK;
  QPushButton* ButtonCancel;

 private:
  std::unique_ptr<TSlipCheckList> FCheckList;
};

// The one checker dialog, made on first use.
TSlipCheckerDlg* SlipCheckerDlg();
