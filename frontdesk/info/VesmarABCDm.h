#pragma once
// TDModuleABC: a customer's visit figures from the settled slip summaries (Slip_R.db):
// visits (slips with technique lines; all slips when none has any), sales without tax,
// introduced customers, the first and last visit of the term and the first visit ever,
// written as text lines for the customer panels.
//
// The tax type and rate of a shop over a term are computed once per shop and term kind
// and kept for the life of the module (shops 0-99; other shops are not cached).

#include "core/support/DModuleCustom.h"

#include <QString>

#include <array>

class TABCVisitParam;
class TCustomer;
class TStringList;

class TDModuleABC : public TDModuleCustom {
 public:
  TDModuleABC();

  // False (the figures cleared) when the customer has no counted slip in the term.
  bool CalcCustomer(int shopID, int customerID, int termKind, TABCVisitParam* figures);
  // Clears the list and writes the figure lines; the result of CalcCustomer.
  bool GetCustomerFigureLines(int shopID, int customerID, int termKind, TStringList* lines);
  // The figure lines of the customer, with [ABC] EnabledDefaultParams preceded by the rank,
  // generation, trading area, hair length and technique attribute lines.
  bool GetCustomerInfoLines(const TCustomer* customer, int termKind, TStringList* lines);
  // The tax type and highest rate of the shop's slips from the term's start to today.
  void GetShopTaxOfTerm(int shopID, const TABCVisitParam* figures, uint8_t& taxType, double& taxRate);

 private:
  struct TTaxEntry {
    uint8_t TaxType = 0;  // 0: empty
    double TaxRate = 0;
  };
  std::array<std::array<TTaxEntry, 2>, 100> FTaxCache{};
};

TDModuleABC* GetDModuleABC();
