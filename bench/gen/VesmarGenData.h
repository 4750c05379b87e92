#pragma once
// The salon data generator: makes an installation folder (Vesmar_J.ini, Database, Logs ...)
// whose data folder holds an invented but plausible salon: shops, staff, visit types,
// categories, technique menus and retail items with tax-inclusive prices, customers with
// kana names, birthdays, addresses and telephone numbers, and years of settled slips with
// several visit types, discounts, prepaid head-spa courses and cash or card payment, plus
// today's in-shop slips.
//
// Everything is written through the program's own data modules, exactly as the program
// writes it: the start-up maintenance makes the tables, the master data module saves the
// masters, the customer data module saves the customers (SaveCustomer) and the slip data
// module saves every slip (SaveSlip, settled or in-shop), so the slip summaries, visit-type
// rows, lines, last visits, Locks.ini counters and next numbers are the program's. The
// saves run inside large transactions (one per batch of customers or slips; the modules'
// own transactions nest in them as savepoints), which is what makes the generator fast.
//
// Deterministic: one seed gives the same table contents, byte for byte, provided the clock
// is the same (Options.Now fixes it; otherwise the program's clock gives today). The module
// gives a new in-shop slip the shop's highest number plus a random offset from the system's
// generator, which no seed reaches; the generator therefore numbers today's in-shop slips
// itself the same way from its seed and saves each under its number (UpdateCount 1, as a
// slip saved twice).
//
// Visits follow customers' cycles: each customer has a home shop, a favourite staff member,
// a cycle of 3 to 12 weeks and a loyalty; visits end when a customer stops coming. With
// Options.SlipLines the cycles are scaled and visits thinned so that the folder holds about
// that many slip lines (within a few per cent).

#include "platform/rtl/DateUtils.h"

#include <QString>

#include <cstdint>
#include <functional>

struct TGenDataOptions {
  uint64_t Seed = 1;
  int Shops = 2;
  int StaffPerShop = 6;
  int TechMenus = 24;  // technique menus (the built-in list, repeated with a number beyond it)
  int Items = 12;      // retail items
  int Customers = 2000;
  int Days = 90;       // days of settled slips, today included
  int SlipLines = 0;   // above 0: about this many settled slip lines (cycles scaled to it)
  int InShopSlips = 4;   // today's in-shop slips per shop
  // How full the reservation books of today and the next 13 days are: 6 is a busy salon's
  // (about half of every staff member's day on the first days, a third later), 0 none.
  int Reservations = 6;
  int BatchSize = 2000;  // saves per transaction
  bool SlipLog = false;  // [Slip] EnabledUpdateLog for the generated slips (change log rows)
  // [Stock] DecStockBySlip on (the settled saves write the goods' sale rows) and one stock-in
  // (bought in) per retail item and shop on the first day of every month of the period
  // (WriteGenDataStockIns).
  bool Stock = false;
  TDateTime Now = 0;     // above 0: the clock is fixed to this moment while generating
};

struct TGenDataReport {
  int Shops = 0;
  int Staff = 0;
  int TechMenus = 0;
  int Items = 0;
  int Customers = 0;
  int Slips = 0;       // settled
  int SlipLines = 0;   // settled technique and goods lines
  int InShopSlips = 0;
  int Courses = 0;     // prepaid courses sold
  int Reservations = 0;  // of today (from now on) and the next 13 days
  int Attendance = 0;    // today's time cards
  int StockIns = 0;    // stock-in rows (Options.Stock)
  int SheetRows = 0;   // staff day values, monthly averages and evaluations (GenDataSheets.h)
  int64_t Rows = 0;    // rows of every table of the data folder at the end
  double MasterSeconds = 0;
  double CustomerSeconds = 0;
  double SlipSeconds = 0;
  double SheetSeconds = 0;
  double TotalSeconds = 0;
  // The process's CPU time (every thread) over the slips' phase and the whole run: on a
  // machine shared with other work the wall times above carry the waits for a core.
  double SlipCpuSeconds = 0;
  double TotalCpuSeconds = 0;
  QString DataFolder;
};

// The small demo folder of scripts/run.sh and the large benchmark folder.
TGenDataOptions SmallDemoOptions();
TGenDataOptions LargeFolderOptions();

// The goods bought in at every shop, through the goods data module: each retail item on the
// first day of every month from first to last (first itself for its month), as many as the
// shop's slips sell of it that month and a few more, by the box of six, so that no stock goes
// below zero. Reads the sale rows of the slips, so it runs after them. Gives the rows written.
int WriteGenDataStockIns(TDateTime first, TDateTime last);

// Writes Vesmar_J.ini into the installation folder (only when it has none): every folder
// below it, shop 1 of company 1, front desk, master administration and salary on this PC,
// tax-inclusive prices, no status server, the built shop-report sheets on the shop-report
// menu; beside it GenDataRegisterIniName, the same PC with the goods register as well.
void WriteGenDataInstallation(const QString& folder);
inline constexpr const char* GenDataRegisterIniName = "Vesmar_J_Register.ini";

// Makes the folder's data. Raises (std::runtime_error with a Japanese text) when the data
// folder already holds a database or a save fails; what was committed before stays. Starts
// and ends the settings and data modules of this process itself. Progress gets a line now
// and then.
TGenDataReport GenerateSalonFolder(const QString& folder, const TGenDataOptions& options,
                                   const std::function<void(const QString&)>& progress = {});

// A benchmark's salon: made in `folder` with `options` unless its database is there already.
// Prints what was made; on a failure prints "<program>: <reason>" and returns false.
bool GenerateSalonFolderIfMissing(const QString& folder, const TGenDataOptions& options, const char* program);
