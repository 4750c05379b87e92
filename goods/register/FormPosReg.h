#pragma once
// TFormPosReg "レジ": the goods register. The cashier scans or picks retail items, changes
// prices, counts and discounts in the line grid, notes the buyer's sex, age band, job and
// visit motive, and settles through the pay dialog. Each sale is an ordinary settled slip of
// the current shop (a TVesmarGoodsSlip holding goods lines only and a copy of the shop
// customer), stored by the slip module's settled save; the register computes no tax and
// rounds no total: every figure it shows or prints is one of the slip's sales kinds.
//
// Barcodes (Enter in EBoxBarcode; an empty box settles): "21", "45" and "49" add the item
// whose stored barcode is the scanned text (one line per scan, count 1). "25" sets the
// attribute of its category (01 sex, 02 age band or the "不明" band, 03 job, 04 motive); any
// other valid code does nothing. A refused code (not 13 digits, a wrong check digit, a code
// the register does not use, an item code no item carries) is told in the status line under
// the box (LabelStatus, with a beep; no modal box, so the next scan goes on) with what to do,
// until the next scan or slip; the box is emptied and keeps the focus for the next scan, and
// the focus may leave it freely.
//
// Settlement: the pay dialog takes the payment, then SlipPaid stores the slip. A save the
// slip module refuses (-1: the write lock or a failed save, which the module has told) prints
// no receipt and starts no new slip: the slip stays on screen with its payment, so "清算"
// can store it again. After a stored sale the receipt prints (PrintReceipt) and a new slip
// follows with the register staff kept.
//
// The item administration (OnShowItemAdmin) and the label counts (OnRunItemCountEditor) are
// hooks, filled by the register itself with the item pages of this library (a test may put
// its own there); a button whose hook is empty is disabled with a hint.

#include "ui/pages/FormCustomChild.h"

#include <QString>

#include <functional>
#include <memory>

class QButtonGroup;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QRadioButton;
class QTimer;
class TStringGrid;
class TNumberedList;
class TNumberedObject;
class TVesmarGoodsSlip;
class TVesmarMenuItem;
class TVesmarSlipItem;
class TPrinterTextChannel;

class TFormPosReg : public TFormCustomChild {
  Q_OBJECT
 public:
  explicit TFormPosReg(QWidget* parent = nullptr);
  ~TFormPosReg() override;

  // Grid columns.
  enum : int { ColNo = 0, ColName = 1, ColPrice = 2, ColCount = 3, ColAmount = 4, ColOff = 5, ColNet = 6 };

  TVesmarGoodsSlip* Slip() const { return FSlip.get(); }
  TVesmarMenuItem* DefaultItem() const { return FDefaultItem; }

  void NewSlip();
  // Loads the stored settled slip of the current shop; a number that does not exist leaves
  // a fresh slip (shown as new).
  void OpenSlip(int slipID);
  void ShowSlip();
  void ShowTitle();
  void ShowTotals();
  void FillGrid();
  void FocusBarcode();
  // One scanned code (Algorithms of the header); raises the parser's error.
  void ProcessBarcode(const QString& code);
  // What the status line says of a code that is refused (empty: the code is not refused).
  static QString RefusedBarcodeText(const QString& code);
  void EBoxBarcodeEnter();
  // A typed cell on a row with a line: price, count or discount; other text is ignored.
  void SetLineCell(int col, int row, const QString& text);
  TVesmarSlipItem* RowLine(int row) const;

  void ButtonAddItemClick();
  void ButtonDelItemClick();
  void ButtonOffClick();
  void ButtonAllOffClick();
  void ButtonDefaultItemClick();
  void ButtonDoneClick();
  void ButtonOpenSlipClick();
  void ButtonSlipListClick();
  void ButtonBarcodePrintClick();
  void PrintMasterSheet(int tag);
  void SlipPaid();  // the pay dialog took the payment (its cancel is off): store the sale
  // The receipt of the current slip on a channel of ReceiptChannel (the printer by default).
  void PrintReceipt();

  void RefreshPage() override;
  void FormActivate() override;
  void FormDeactivate() override;

  // Where the receipt goes (tests record it); empty: the program's printer.
  std::function<std::unique_ptr<TPrinterTextChannel>()> ReceiptChannel;
  // The result of the last settled save (-1: refused, nothing printed, the slip kept).
  int LastSaveResult = 0;

  // ---- hooks of pages of other parts (empty: the button is disabled) ----
  std::function<void(QWidget* backPage)> OnShowItemAdmin;
  // Runs the item count editor; true on OK, the counts then in the items' Tag.
  std::function<bool()> OnRunItemCountEditor;
  void UpdateHookButtons();

  // ---- controls ----
  QLineEdit* EBoxBarcode = nullptr;
  QLabel* LabelStatus = nullptr;  // under the barcode box: a refused scan and what to do
  TStringGrid* GridItem = nullptr;
  TXvButton* ButtonAddItem = nullptr;
  TXvButton* ButtonDelItem = nullptr;
  TXvButton* ButtonOff = nullptr;
  TXvButton* ButtonAllOff = nullptr;
  TXvButton* ButtonDefaultItem = nullptr;
  QRadioButton* RadioSexMale = nullptr;
  QRadioButton* RadioSexFemale = nullptr;
  QListWidget* LBoxGeneration = nullptr;
  QListWidget* LBoxJob = nullptr;
  QListWidget* LBoxReason = nullptr;
  QComboBox* ComboStaff = nullptr;
  QGroupBox* RadioPayMethod = nullptr;
  QButtonGroup* PayMethodButtons = nullptr;
  QLineEdit* VBoxTotalPrice = nullptr;
  QLineEdit* VBoxTotalOff = nullptr;
  QLineEdit* VBoxTotalSalesWithoutTax = nullptr;
  QLineEdit* VBoxTax = nullptr;
  QLineEdit* VBoxTotalSalesWithTax = nullptr;
  TXvButton* ButtonDone = nullptr;
  QLabel* LabelSlipID = nullptr;
  QLineEdit* VBoxSlipID = nullptr;
  TXvButton* ButtonAddSlip = nullptr;
  TXvButton* ButtonEditSlip = nullptr;
  TXvButton* ButtonOpenSlip = nullptr;
  TXvButton* ButtonSlipList = nullptr;
  TXvButton* ButtonItemStock = nullptr;
  TXvButton* ButtonBarcodePrint = nullptr;
  TXvButton* ButtonMasterPrint = nullptr;
  QMenu* PopupMaster = nullptr;
  QTimer* Timer1 = nullptr;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void FillAttributeList(QListWidget* list, const TNumberedList* source, TNumberedObject* selected,
                         TNumberedObject* unknown = nullptr);
  void AttributeListClick(QListWidget* list);
  void OffLine(TVesmarSlipItem* line);
  void AddLine(const TVesmarMenuItem* item);
  std::unique_ptr<TVesmarGoodsSlip> FSlip;
  TVesmarMenuItem* FDefaultItem = nullptr;
  bool FShowing = false;
};

// The one register page, made on first use.
TFormPosReg* GetFormPosReg();
