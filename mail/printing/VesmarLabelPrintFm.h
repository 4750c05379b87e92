#pragma once
// TFormLabelPrint "DM印刷-ラベル": the recipients of a direct mail on sheets of address labels,
// one customer per label, in the columns and rows of the label layout in use
// (Environment->GetPrintLabelEnv()): post number, address, name with "様", the customer ID
// and the postal customer barcode when the layout asks for them, a frame around each label.
// The barcode is drawn (mode 1) or, when the barcode font was installed at start and the
// layout asks for it, printed as text in that font (mode 2); mode 0 prints none.
//
// Before the pages are made, every customer's address code is worked out (a missing one from
// the post number and the address) and checked; a customer whose code cannot be read prints
// without barcode (the error goes to the error log) and the other labels keep theirs. Printing
// marks each printed customer with Tag 1 once the job has ended; a preview marks none.

#include "ui/printing/LRItems.h"
#include "ui/printing/LRPreview.h"

#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

class TAddress;
class TCustomer;
class TCustomerList;
class TLRCustBarItem;
class TLRItemR;
class TPrintLabelEnv;

// Millimetres in report units: round(mm x 96 / 25.4).
int LabelMMToPixels(double mm);

// The address as the labels print it: line 1, CR LF, line 2; with wrapAtSpace every blank
// (half or full width) a line break; with states given (the prefectures, printed without
// them) the first prefecture of the list found in the text taken out of it once and moved to
// the front of the list.
QString LabelAddressText(const TAddress& address, bool wrapAtSpace, QStringList* states);
// "001-0000012345": the customer's shop ID and ID.
QString LabelCustomerIDText(const TCustomer& customer);

// The address code a label prints for the customer: the stored one, or, when none is stored
// and the post number has 7 characters or more, the one worked out from the post number and
// the full address (stored in the customer's address for the run, not saved). Empty when
// none can be had; raises when the postal module or the barcode item refuses it.
QString LabelAddressCode(TCustomer& customer);

class TFormLabelPrint : public TFormLRPreview {
  Q_OBJECT
 public:
  explicit TFormLabelPrint(QPrinter* printer = nullptr, QWidget* parent = nullptr);
  ~TFormLabelPrint() override;

  void SetCustomerList(TCustomerList* list);
  int CustomerCount() const { return FCount; }

  void Preview() override;
  void Print() override;
  void MakePages() override;
  void FitPreviewImage() override;

  int BarcodeMode() const { return FBarcodeMode; }
  // The code each customer's label prints in the barcode, set when the pages are made; a
  // refused customer prints no barcode at all.
  const QStringList& LabelCodes() const { return FCodes; }
  bool CodeRefused(int index) const {
    return index >= 0 && index < static_cast<int>(FRefused.size()) && FRefused[static_cast<size_t>(index)];
  }

  TLRGridPanel LRGrid;
  TLRSubPanel& SPanelLabel;
  TLRItem* LRItemTop = nullptr;
  TLRItem* LRItemPostNo = nullptr;
  TLRItem* LRItemAddress = nullptr;
  TLRItem* LRItemName = nullptr;
  TLRItem* LRItemCustomerID = nullptr;
  TLRCustBarItem* LRItemCustBar = nullptr;
  TLRItemR* LRItemRect = nullptr;
  TLRItem* LRItemBarcode = nullptr;

 private:
  void PrepareCodes();
  void LayoutPanel();
  void FillLabel();
  void StackLabelItems();
  void DrawPage(QPainter& canvas);

  TCustomerList* FCustomers = nullptr;
  int FCount = 0;
  int FNext = 0;
  int FBarcodeMode = 0;
  int FLabelTopMargin = 0;
  int FLabelSideMargin = 0;
  bool FPrinting = false;
  QStringList FStates;
  QStringList FCodes;
  std::vector<bool> FRefused;  // the customer's code could not be read: no barcode
  std::vector<TCustomer*> FPrinted;
  int FAddressHeight = 31;
  std::vector<std::pair<TCustomLRItem*, int>> FBelowAddress;
};

TFormLabelPrint* GetFormLabelPrint();
