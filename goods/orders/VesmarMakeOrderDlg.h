#pragma once
// TMakeOrderDlg "注文書作成": a purchase order written for one supplier: the staff member,
// the count and unit cost of each of the supplier's retail items (as the current shop sees
// them, with their stock on the order date), the recipient line and a memo; previewed,
// printed or e-mailed to the supplier as its HTML sheet.
//
// The dialog works on a copy of the order it is given and hands the copy back on OK (the
// caller stores it); Cancel leaves the caller's order as it was. Only the mail stores
// anything itself: a sent mail saves the copy (it takes its number then) and leaves a row in
// the order mail log with the SMTP session log; OrderStoredByMail tells the caller so after
// Cancel, so that a list can show what the data folder holds.
//
// The mail goes through the program's send dialog, which belongs to the mail part: the
// shell installs the sender at start (SetOrderMailSender); without it "メール送信" is
// disabled with a hint. The session log is forced into a temporary file of its own, which is
// removed once its text is stored; the log masks the AUTH exchange.
//
// Grid: the supplier's items sorted by category, sort index and ID, an item shown when it is
// in use or already has a count; the counts (column 5) and the unit costs (column 4) are
// typed as whole numbers 0 or more (anything else leaves the value; the cell shows it again
// when the row is left). The counts live in the stock movements of StockList, so counts
// typed for another supplier's items stay in the order when the supplier changes. Every item
// gets a movement, so an item never stocked can be ordered too.

#include "ui/controls/CustomSmallDlg.h"

#include <QString>

#include <functional>
#include <memory>

class QComboBox;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QRadioButton;
class QTabWidget;
class TJrelStringGrid;
class TOrder;
class TSupplier;
class TVesmarMenuItem;
class TVesmarMenuList;
class TVesmarStockHistoryList;

// Sends the mail in the program's send dialog, shown filled in (the staff may change the
// recipient and the subject, and send with its button), as HTML, with its SMTP session log
// written into logFile; true when the mail was sent, the texts then as they were sent.
using TOrderMailSender = std::function<bool(QString& to, QString& subject, QString& body, const QString& logFile)>;
void SetOrderMailSender(TOrderMailSender sender);
bool HasOrderMailSender();

class TMakeOrderDlg : public TCustomSmallDlg {
  Q_OBJECT
 public:
  static constexpr int CountCol = 5;
  static constexpr int CostCol = 4;

  explicit TMakeOrderDlg(QWidget* parent = nullptr);
  ~TMakeOrderDlg() override;

  // True on OK: the order then holds the copy's values, its lines exactly the items with a
  // count above 0.
  bool Execute(TOrder* order);
  // The mail of the last Execute stored the order (its number is then in the data folder).
  bool OrderStoredByMail() const { return FStoredByMail; }

  TOrder* Order() const { return FOrder.get(); }  // the copy being edited
  TVesmarStockHistoryList* StockList() const { return FStockList.get(); }
  TVesmarMenuList* ItemList() const { return FItemList.get(); }

  void ShowOrder();
  void FillGrid();
  void ShowRow(int row);
  int ApplyLines();
  void UpdateTotals();
  void GridItemSetEditText(int col, int row, const QString& text);
  bool GridItemSelectCell(int col, int row);
  void ComboSupplierChange();
  void ComboStaffChange();
  void RadioToClick(int index);
  void MemoOrderChange();
  void ButtonPreviewClick();
  void ButtonPrintClick();
  void ButtonSendMailClick();
  void UpdateHookButtons();
  TVesmarMenuItem* RowItem(int row) const;

  QComboBox* ComboSupplier = nullptr;
  QComboBox* ComboStaff = nullptr;
  QTabWidget* PageMain = nullptr;
  QWidget* SheetGeneral = nullptr;
  QWidget* SheetDetail = nullptr;
  TJrelStringGrid* GridItem = nullptr;
  QLabel* PanelNoItem = nullptr;
  QGroupBox* RadioTo = nullptr;
  QList<QRadioButton*> RadioToItems;
  QPlainTextEdit* MemoOrder = nullptr;
  QLabel* LabelTotalCostWithoutTax = nullptr;
  QLabel* LabelTax = nullptr;
  QLabel* LabelTotalCostWithTaxCaption = nullptr;
  QLabel* LabelTotalCostWithTax = nullptr;
  TXvButton* ButtonPreview = nullptr;
  TXvButton* ButtonPrint = nullptr;
  TXvButton* ButtonSendMail = nullptr;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void DrawCell(class QPainter& p, int col, int row, const QRect& rect);
  void EnableOrderButtons(bool enabled);

  std::unique_ptr<TOrder> FOrder;
  std::unique_ptr<TVesmarStockHistoryList> FStockList;
  std::unique_ptr<TVesmarMenuList> FItemList;
  bool FShowing = false;
  bool FStoredByMail = false;
};

TMakeOrderDlg* GetMakeOrderDlg();
