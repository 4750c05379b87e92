#pragma once
// TFormTaxInformation "消費税率変更に関して": the notice about the consumption tax rising from
// 8 % to 10 % on 2019-10-01, shown after the main window's first page until that day. It says,
// by the tax type in force today, the PC's roles and who keeps the menu prices, whether the
// menus must be re-priced, and offers the re-pricing dialog.
//
// The re-pricing dialog lives elsewhere; it is connected with SetTaxNoticeMenuAdjust. Until
// then the button "メニュー料金を一括変更する" stays disabled and its hint says so.
//
// [TaxInfo] NoDialog "1" keeps the notice from showing again.

#include "platform/rtl/DateUtils.h"

#include <QDialog>
#include <QString>

#include <functional>

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class TXvButton;

// The command of the notice's re-pricing button (empty: the button stays disabled).
void SetTaxNoticeMenuAdjust(std::function<void()> run);
bool HasTaxNoticeMenuAdjust();

class TFormTaxInformation : public QDialog {
  Q_OBJECT
 public:
  explicit TFormTaxInformation(QWidget* parent = nullptr);

  QLabel* LabelHeader = nullptr;
  QLabel* LabelCurrentInfo = nullptr;
  QPlainTextEdit* MBoxInfo = nullptr;
  TXvButton* ButtonRun = nullptr;
  QCheckBox* CBoxNeverShowDialog = nullptr;
  TXvButton* ButtonClose = nullptr;

  int TaxType = 0;       // the tax type in force today
  double TaxRate = 0.0;  // the legal rate of today
  // The re-pricing dialog; taken from SetTaxNoticeMenuAdjust when the notice is made.
  std::function<void()> OnRunMenuAdjust;

  // Fills the texts from the clock, the settings and the roles.
  void FormCreate();
  void ButtonRunClick();
  void ButtonCloseClick();
  // The explanation as built (lines separated by CR LF).
  const QString& InfoText() const { return FInfoText; }

 private:
  QString FInfoText;
};

// The tax-change day, and the first day the shops' re-pricing may run.
TDateTime TaxNoticeChangeDate();
TDateTime TaxNoticeRunFromDate();

// Shows the notice modelessly when [TaxInfo] NoDialog is 0 and today is not after the change
// day; at most once a run. Gives the notice shown, else nullptr.
TFormTaxInformation* ShowTaxNoticeIfDue();
// The notice of this run (nullptr before it was shown); tests free it.
TFormTaxInformation* FormTaxInformation();
void FreeFormTaxInformation();
