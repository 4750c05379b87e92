#pragma once
// Set-oriented services of the slip data module over many settled slips: the tax basis of
// a period, a customer's visit statistics, moving slips between customers, the changed-
// dates file and the CSV of deleted slips. They work on the module's data folder with
// statements of their own, closed in every case; every value that comes from a customer,
// a setting or a caller's selection is a bound parameter.
//
// MoveSlipsToCustomer runs all of its updates in one transaction (the settled slip tables,
// the introductions and the customer's prepaid courses), so a failure leaves every table as
// it was. MoveSlipsOfSelection likewise, for the customers a key statement selects (read
// once, before anything moves).

#include "slips/storage/VesmarSlipDm.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <cstdint>
#include <functional>

class TCustomer;

// Title, position, maximum and message of a long export.
using TSlipQueryProgress =
    std::function<void(TObject* sender, const QString& title, int position, int max, const QString& message)>;

// TaxType 0 none, 1 exclusive, 2 inclusive, chosen by Mode over the period's slips of the
// shops StartShopID..EndShopID; TaxRate the highest stored rate (the legal rate of the start
// date without slips). True when TaxRate equals [General] TaxRate.
bool GetTaxTypeOfPeriod(TDModuleSlip& module, int startShopID, int endShopID, TDateTime startDate,
                        TDateTime endDate, uint8_t mode, uint8_t& taxType, double& taxRate);
// The same for every day of the period that has slips, each as GetTaxTypeOfPeriod gives it for
// that day alone, from one statement; keyed by the day's number (the whole days of TDateTime).
struct TDayTaxType {
  uint8_t TaxType = 0;
  double TaxRate = 0;
};
void GetTaxTypesOfDays(TDModuleSlip& module, int startShopID, int endShopID, TDateTime startDate, TDateTime endDate,
                       uint8_t mode, QHash<int, TDayTaxType>& days);
// Appends the lines of the sections (bits 0..9) to Lines; gives how many were appended.
int GetVisitStatistics(TDModuleSlip& module, const TCustomer* customer, uint16_t sections, TStringList* lines);
bool MoveSlipsToCustomer(TDModuleSlip& module, const TCustomer* fromCustomer, const TCustomer* toCustomer);
// KeySelect: a statement selecting customer keys; Params: its bound values.
bool MoveSlipsOfSelection(TDModuleSlip& module, const QStringList& keySelect, const QVariantMap& params,
                          const TCustomer* toCustomer);
// Deletes every settled slip of the customer (each in its own transaction, points with it);
// the check list and the change log are not told. Gives the number of slips deleted.
int DeleteSlipsOfCustomer(TDModuleSlip& module, const TCustomer* customer);
// Appends the slip's date ("yyyy/mm/dd") to Modified_Date.txt beside the program
// (core/support/ModifiedDates.h); a date of 0 or less is looked up. False (nothing written)
// when there is no date or no folder took it.
bool AddModifiedDate(TDModuleSlip& module, int shopID, int slipID, TDateTime date);
// The CSV of the slips deleted in the period, from the change log; gives the slip lines.
int ExportDeletedSlips(TDModuleSlip& module, int shopID, const QString& fileName, TDateTime startDate,
                       TDateTime endDate, bool withHeader, const TSlipQueryProgress& onProgress = {});
