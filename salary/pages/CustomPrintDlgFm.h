#pragma once
// TCustomPrintDlg: a small print dialog that offers the printer, its paper and the
// orientation, with "印刷プレビュー" (the dialog stays open) and "印刷実行" (the dialog
// closes with OK once the print went through; a printer that refuses the job says so and the
// dialog stays open). Every choice is made effective on the dialog's printer at once.
// Subclasses put their own controls above the printer group (BodyLayout) and override
// DoPrint and DoPreview; OnPrint and OnPreview are there for callers that print through the
// dialog as it is.

#include "ui/controls/CustomSmallDlg.h"
#include "ui/printing/VesmarPrintDlg.h"

#include <functional>

class QComboBox;
class QGroupBox;
class QPushButton;
class QRadioButton;
class QVBoxLayout;

class TCustomPrintDlg : public TCustomSmallDlg {
  Q_OBJECT
 public:
  // The program's shared printer unless another is given (tests print to PDF).
  explicit TCustomPrintDlg(QPrinter* printer = nullptr, QWidget* parent = nullptr);

  QGroupBox* GroupPrinter = nullptr;
  QComboBox* ComboPrinter = nullptr;
  QComboBox* ComboPaper = nullptr;
  QRadioButton* RadioPortrait = nullptr;
  QRadioButton* RadioLandScape = nullptr;
  QPushButton* ButtonPrinterSetting = nullptr;
  QPushButton* ButtonPreview = nullptr;

  std::function<void(TCustomPrintDlg* Sender)> OnPrint;
  std::function<void(TCustomPrintDlg* Sender)> OnPreview;

  TPrinterSettings& Printer() { return FSettings; }

  virtual void FillPrinterControls();
  virtual void DoPrint();
  virtual void DoPreview();
  virtual int Execute();

  void ComboPrinterChange();
  void ComboPaperChange();
  void RadioPortraitClick(QRadioButton* button);
  void ButtonPrinterSettingClick();
  void ButtonPreviewClick();
  virtual void ButtonOKClick();

 protected:
  void FormCreate() override;
  // Runs the print or the preview; false (after saying why) when the printer refused it.
  bool RunPrint(bool preview);
  QVBoxLayout* BodyLayout = nullptr;

 private:
  TPrinterSettings FSettings;
  bool FFilling = false;
};
