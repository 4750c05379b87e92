#pragma once
// The two page-receipt layouts printed on an ordinary printer, both "レシート設定":
//   TDorvelReceiptConfigDlg   [ReceiptForDORVEL] ([Slip] ReceiptType 3)
//   TLetterReceiptConfigDlg   [Receipt]          ([Slip] ReceiptType 4)
// Both write their section only on OK. The preview prints a made-up slip (the first visit
// type with the first active staff member, the first three technique menus, for the letter
// receipt with a 30 % discount and two retail items) with the values as they stand in the
// dialog: the settings record is saved, the controls stored into it for the preview and the
// saved record put back, so that Cancel after a preview leaves the settings unchanged.
// With fewer menus in the master data the slip simply has fewer lines.
//
// Printers come from the installed printers (QPrinterInfo); a stored printer that is no
// longer installed falls back to the default printer. Qt does not list a printer's paper
// trays by name, so the tray box keeps the stored tray name as an editable text.

#include "core/settings/EnvironmentRecords.h"
#include "ui/controls/CustomSmallDlg.h"

#include <memory>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class TVesmarSlip;

class TReceiptConfigDlgBase : public TCustomSmallDlg {
  Q_OBJECT
 public:
  explicit TReceiptConfigDlgBase(QWidget* parent = nullptr);
  QComboBox* ComboReceiptPrinter = nullptr;
  QComboBox* ComboBin = nullptr;
  TXvButton* ButtonPreview = nullptr;
  // Fills the printer combo and shows the stored printer (or the default one).
  void FillPrinters(const QString& printerName, const QString& binName);
  // The made-up slip of the preview (letter: with discount and retail items).
  static std::unique_ptr<TVesmarSlip> MakePreviewSlip(bool letter);
};

class TDorvelReceiptConfigDlg : public TReceiptConfigDlgBase {
  Q_OBJECT
 public:
  explicit TDorvelReceiptConfigDlg(QWidget* parent = nullptr);
  QCheckBox* CBoxEnabled = nullptr;
  QPlainTextEdit* MemoFooter = nullptr;
  QLineEdit* EBoxRogoPath = nullptr;
  TXvButton* ButtonRogo = nullptr;
  QWidget* ShapeTitleColor = nullptr;
  QLineEdit* EBoxTitle = nullptr;
  QCheckBox* CBoxPrintAdvice = nullptr;
  QCheckBox* CBoxPrintSubTotal = nullptr;
  QCheckBox* CBoxPaperIsA5 = nullptr;
  TColor TitleColor = 0;

  bool Execute();
  void StoreControls(TReceiptForDorvelEnv& record) const;
  void ButtonPreviewClick();
  void ShapeTitleColorClick();
  void ButtonRogoClick();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
};

class TLetterReceiptConfigDlg : public TReceiptConfigDlgBase {
  Q_OBJECT
 public:
  explicit TLetterReceiptConfigDlg(QWidget* parent = nullptr);
  QLineEdit* EBoxTitle = nullptr;
  QPlainTextEdit* MemoHeader = nullptr;
  QPlainTextEdit* MemoFooter = nullptr;
  QComboBox* ComboPaper = nullptr;
  QCheckBox* CBoxTotalOffOnly = nullptr;
  QCheckBox* CBoxOffWithTax = nullptr;

  bool Execute();
  void StoreControls(TReceiptEnv& record) const;
  void ButtonPreviewClick();
  void FillPapers(const QString& paperName);
};

TDorvelReceiptConfigDlg* GetDorvelReceiptConfigDlg();
TLetterReceiptConfigDlg* GetLetterReceiptConfigDlg();
void FreeReceiptConfigDlgs();  // tests
