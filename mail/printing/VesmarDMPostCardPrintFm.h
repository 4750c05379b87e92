#pragma once
// TFormDMPostCardPrint "DM印刷-はがき": the address side of direct-mail post cards printed
// onto the cards, one customer per card of 100 x 148 mm: post number, address, name with
// "様", the customer ID and the postal customer barcode when the label layout in use asks
// for them, from the print position of the layout (PostCardTopMargin, PostCardLeftMargin in
// millimetres from the card's top and left edges). The printer's paper is set to the card.
//
// The barcode prints the customer's stored address code (one missing is not worked out here);
// a code that cannot be read prints no barcode (the error goes to the error log). Printing
// marks each printed customer with Tag 1 once the job has ended.

#include "ui/printing/LRItems.h"
#include "ui/printing/LRPreview.h"

#include <QStringList>

#include <vector>

class TCustomer;
class TCustomerList;
class TLRCustBarItem;

class TFormDMPostCardPrint : public TFormLRPreview {
  Q_OBJECT
 public:
  explicit TFormDMPostCardPrint(QPrinter* printer = nullptr, QWidget* parent = nullptr);
  ~TFormDMPostCardPrint() override;

  void SetCustomerList(TCustomerList* list);
  void Preview() override;
  void Print() override;
  void MakePages() override;
  void FitPreviewImage() override;

  // The status bar's note of the barcode ("バーコード印字", "[フォント使用]"; empty without).
  QString BarcodeNote() const;

  TLRLayoutPanel LRLayoutPanel1;
  TLRSubPanel& LRPanelMain;
  TLRItem* LRItemPostNo = nullptr;
  TLRItem* LRItemAddress = nullptr;
  TLRItem* LRItemName = nullptr;
  TLRItem* LRItemCustomerID = nullptr;
  TLRItem* LRItemBarcode = nullptr;
  TLRCustBarItem* LRItemCustBar = nullptr;

 private:
  void FillCard();
  void PrepareCodes();

  TCustomerList* FCustomers = nullptr;
  int FCount = 0;
  int FNext = 0;
  int FTopOffset = 0;
  bool FPrinting = false;
  bool FFontMode = false;
  std::vector<int> FDesignTops;
  QStringList FStates;
  QStringList FCodes;
  std::vector<bool> FRefused;
  std::vector<TCustomer*> FPrinted;
};

TFormDMPostCardPrint* GetFormDMPostCardPrint();
