#pragma once
// Loads one shop's records of a period into an export builder for the outside aggregation
// service: one slip record per row of Slip_R in the period, one line record per technique
// (Slip_T) and retail (Slip_I) line, and the staff of every shop. Amounts become a fixed
// pair with and without tax; the category flags follow the [Marzel] settings.

#include "core/support/DModuleCustom.h"
#include "database/aggregation/MarzelUpdateFile.h"
#include "platform/db/DbQuery.h"

class TDModuleMarzel : public TDModuleCustom {
 public:
  void DataModuleCreate() override;

  // Empties the builder, then loads slips, lines and staff; the number of records loaded.
  // A database error ends the load with the error; what was added stays in the builder.
  int LoadUpdateData(TMarzel_UpdateFileBuilder* builder, TDateTime startDate, TDateTime endDate);
  int LoadSlips(TMarzel_UpdateFileBuilder* builder, TDateTime startDate, TDateTime endDate);
  int LoadSlipItems(TMarzel_UpdateFileBuilder* builder, TDateTime startDate, TDateTime endDate);
  int LoadStaff(TMarzel_UpdateFileBuilder* builder);

  TQuery* QuerySlip = nullptr;
};

TDModuleMarzel* GetDModuleMarzel();

// The export run: for every shop of ShopList a package of the period from 2013-04-01 to
// today in the temporary folder ([Database] TempDir). Gives the package names; an error in
// one shop ends the run with it (the packages of earlier shops stay).
QStringList RunMarzelExport();
