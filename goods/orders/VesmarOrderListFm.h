#pragma once
// TFormOrderList "注文書一覧": the current shop's purchase orders of one month, or of one
// calendar year for one supplier, with their totals and the history of the mails sent for
// them. Orders are made, edited and deleted through the make-order dialog and the goods data
// module; "注文の入庫" takes an order's goods into stock and "入庫の取消" takes the receipt
// back, each in one transaction (rows, state and order together, or nothing: a failure is
// told and the order keeps its state); both raise the stock-changed flag. Deleting an order
// keeps the stock rows of its receipt.
//
// Totals read tax-included ("合計", "(消費税)", column 7 hidden) when more of the orders shown
// were written tax-included than not; a tie follows [General] TaxType. Choosing another year
// takes effect at the next tab change, mode change or reload.
//
// TMailViewer "メール内容" shows a sent order mail (its stored sheet under the subject,
// recipient and send time, every text escaped) in a text browser that runs no script and
// loads nothing from outside, and the SMTP session log of the send. The page writes both
// into temporary files of their own for the viewer and removes them afterwards.

#include "ui/controls/CustomSmallDlg.h"
#include "ui/pages/FormCustomChild.h"

#include "platform/rtl/DateUtils.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

class QComboBox;
class QLabel;
class QPainter;
class QPlainTextEdit;
class QPrinter;
class QRadioButton;
class QTabBar;
class QTabWidget;
class QTextBrowser;
class TOrder;
class TOrderList;
class TStringGrid;
class TSupplier;

class TMailViewer : public TCustomSmallDlg {
  Q_OBJECT
 public:
  explicit TMailViewer(QWidget* parent = nullptr);

  // Shows the body file (HTML) and, when the log file exists, the log; modal.
  void Execute(const QString& bodyFile, const QString& logFile);
  void ButtonPrintClick();

  // The print question (tests answer it); a printer is asked for before each print.
  std::function<bool(QPrinter& printer)> AskPrintDialog;

  QTabWidget* PageMail = nullptr;
  QWidget* SheetMail = nullptr;
  QWidget* SheetLog = nullptr;
  QTextBrowser* WBBody = nullptr;
  QPlainTextEdit* MemoLog = nullptr;
  TXvButton* ButtonPrint = nullptr;
  QString BodyFile;
  QString LogFile;
};

TMailViewer* GetMailViewer();

class TFormOrderList : public TFormCustomChild {
  Q_OBJECT
 public:
  explicit TFormOrderList(QWidget* parent = nullptr);
  ~TFormOrderList() override;

  void RefreshPage() override;
  void FillYears();
  void SetListMode(int mode);
  void LoadOrders();
  void UpdateTotals();
  void FillMailList();
  TOrder* RowOrder(int row) const;
  TOrder* CurrentOrder() const;

  void ButtonAddOrderClick();
  void ButtonEditOrderClick();
  void ButtonDelOrderClick();
  void ButtonOrderToStockClick();
  void ButtonCancelStockClick();
  void ButtonExportClick();
  void ButtonViewMailClick();
  void UpdateViewMailButton();

  TOrderList* Orders() const { return FOrders.get(); }
  uint8_t ListMode = 0;
  uint8_t TaxDisplay = 1;
  int Year = 0;
  int Month = 0;
  TSupplier* Supplier = nullptr;

  QRadioButton* RadioMonth = nullptr;
  QRadioButton* RadioSupplier = nullptr;
  QComboBox* ComboYear = nullptr;
  QTabBar* TabsMain = nullptr;
  QTabWidget* PageOrder = nullptr;
  QWidget* SheetOrderList = nullptr;
  QWidget* SheetMailList = nullptr;
  TStringGrid* GridOrder = nullptr;
  TStringGrid* GridMailList = nullptr;
  QLabel* LabelCount = nullptr;
  QLabel* LabelCaptionWithoutTax = nullptr;
  QLabel* LabelCaptionTax = nullptr;
  QLabel* LabelCaptionWithTax = nullptr;
  QLabel* LabelTotalOrderWithoutTax = nullptr;
  QLabel* LabelOrderTax = nullptr;
  QLabel* LabelTotalOrderWithTax = nullptr;
  QLabel* LabelMsg = nullptr;
  TXvButton* ButtonAddOrder = nullptr;
  TXvButton* ButtonEditOrder = nullptr;
  TXvButton* ButtonDelOrder = nullptr;
  TXvButton* ButtonOrderToStock = nullptr;
  TXvButton* ButtonCancelStock = nullptr;
  TXvButton* ButtonExport = nullptr;
  TXvButton* ButtonViewMail = nullptr;

 private:
  void SetupGrids();
  void WriteOrderRow(int row, TOrder* order);
  QString ReceiptLines(TOrder* order) const;
  void DrawOrderCell(QPainter& p, int col, int row, const QRect& rect);
  void DrawMailCell(QPainter& p, int col, int row, const QRect& rect);
  TDateTime PeriodStart() const;
  TDateTime PeriodEnd() const;

  std::unique_ptr<TOrderList> FOrders;
  bool FFilling = false;
};

TFormOrderList* GetFormOrderList();
