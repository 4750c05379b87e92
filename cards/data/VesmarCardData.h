#pragma once
// One point-card transaction of one customer: the points on the card before the visit, the
// points used and added, the new total, the sales amount and rate the added points come
// from, and the text lines the card reader/writer prints.
//
//   TCardData        the numbers and the point arithmetic, independent of the slip model
//   TVesmarCardData  bound to the customer, the slip and the [CardSystem] settings
//
// Creation is two-phase (a constructor cannot run a subclass's Clear): make the record with
// New(), which constructs it and then runs the virtual Clear once.
//
// Point arithmetic (CalcAddPoint):
//   per-step mode (PerSalesMode): Trunc(Sales / PerSales) x PerSalesPoint, 0 for PerSales <= 0
//   rate mode: x = Sales x Rate + 0.0004, from the currency's scaled integer and the
//   single-precision rate in extended precision; then by PointRoundType 0 truncate,
//   1 ceiling, 2 and above nearest with halves to even. The 0.0004 is added before every
//   round type, so in type 1 an exact product goes one point up (2000 yen at 0.05 gives 101):
//   the cards already issued carry totals made this way.
//
// Text widths are bytes of the CP932 form (CardDataSettings().PrintWidth per line).

#include "platform/rtl/Currency.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/SysUtils.h"

#include <QString>

#include <cstdint>
#include <memory>

class TCustomer;
class TVesmarSlip;

// The values every card record and card layout shares.
struct TCardDataSettings {
  float DefaultPointRate = 0.05f;   // set at start from [CardSystem] Rate
  Currency DefaultPerSales = 2000;  // not changed
  uint8_t PointRoundType = 0;       // set by TVesmarCardData::Clear
  int PrintWidth = 26;              // bytes per printed card line; set by the card panels
  QString PointUnitName;            // set by TVesmarCardData::Clear
};
TCardDataSettings& CardDataSettings();
// At program start, after the settings are loaded: DefaultPointRate := [CardSystem] Rate.
void InitCardDataSettings();
// At program end: the unit name is emptied.
void FinalizeCardDataSettings();

class TCardData : public TObject {
 public:
  TCardData();
  ~TCardData() override;
  TCardData(const TCardData&) = delete;
  TCardData& operator=(const TCardData&) = delete;

  // Second phase of the creation: Clear.
  void Init() { Clear(); }

  virtual QString BuildPrintLines();
  virtual void Clear();
  virtual void CalcAddPoint();
  virtual void CalcTotalPoint();    // TotalPoint := CurrentPoint - UsePoint + AddPoint
  virtual void CalcAddFromTotal();  // AddPoint := TotalPoint - CurrentPoint + UsePoint

  // Blanks in front to centre the text in PrintWidth bytes; unchanged when not shorter.
  static QString CenterPrintText(const QString& text);
  // The text repeated until the result is at least PrintWidth bytes long (at least once).
  static QString MakePrintRule(const QString& text);

  int CompanyID = 0;
  int ShopID = 0;  // the shop at which the card is handled
  int CustomerID = 0;
  QString CustomerName;
  TDateTime VisitDate = 0;
  int CurrentPoint = 0;
  int UsePoint = 0;
  int AddPoint = 0;
  int TotalPoint = 0;
  float Rate = 0;
  Currency Sales;
  TStringList* Messages() const { return FMessages.get(); }
  bool Saved = false;  // stored as a ledger row
  TStringList* PrintLines() const { return FPrintLines.get(); }
  int HistoryNo = 0;  // No of the ledger row holding this record, 0 while none
  TStringList* ExtraLines() const { return FExtraLines.get(); }
  int SlipID = 0;
  Currency PerSales;
  bool PerSalesMode = false;
  int PerSalesPoint = 1;

 private:
  std::unique_ptr<TStringList> FMessages;
  std::unique_ptr<TStringList> FPrintLines;
  std::unique_ptr<TStringList> FExtraLines;
};

class TVesmarCardData : public TCardData {
 public:
  TVesmarCardData();
  ~TVesmarCardData() override;
  static std::unique_ptr<TVesmarCardData> New();

  // The base Clear, then the company, shop, walk-in customer and the [CardSystem] values.
  void Clear() override;
  virtual void SetCustomer(const TCustomer* customer);
  // Customer, Sales, SlipID, VisitDate and the staff lines from the slip, then CalcAddPoint.
  virtual void SetSlip(TVesmarSlip* slip);
  // The slip amount points are computed from ([CardSystem] PointTaxType, SalesForPointType).
  virtual Currency GetSalesAmount();

  TCustomer* Customer() const { return FCustomer.get(); }
  TVesmarSlip* Slip = nullptr;  // not owned

 private:
  std::unique_ptr<TCustomer> FCustomer;
};
