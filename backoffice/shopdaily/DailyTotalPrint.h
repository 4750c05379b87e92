#pragma once
// TFormDailyTotalPrint: prints or previews the tab shown on the shop daily total page, one
// page each, through one grid printer. Every layout first resets the printer, so nothing of
// an earlier print remains. Orientation: landscape for the sales, per-staff, approach, work
// and large-category layouts, portrait for the category, menu and set-menu tables. Cells
// are formatted as the page paints them (ShopDailyCellStyle).

#include "ui/printing/VesmarGridPrinter.h"

#include <QString>

#include <memory>
#include <utility>
#include <vector>

class QPrinter;
class TStringGrid;

class TFormDailyTotalPrint {
 public:
  // printer nil: the program's shared printer.
  explicit TFormDailyTotalPrint(QPrinter* printer = nullptr);
  ~TFormDailyTotalPrint();
  TFormDailyTotalPrint(const TFormDailyTotalPrint&) = delete;
  TFormDailyTotalPrint& operator=(const TFormDailyTotalPrint&) = delete;

  // The three sales grids with their label captions, in the order given.
  void PrintSales(const QString& title, const std::vector<std::pair<QString, TStringGrid*>>& grids, bool preview);
  void PrintStaff(const QString& title, TStringGrid* grid, bool preview);
  void PrintCategory(const QString& title, TStringGrid* grid, bool preview);
  void PrintMenu(const QString& title, TStringGrid* grid, bool preview);
  void PrintSetMenu(const QString& title, TStringGrid* grid, bool preview);
  void PrintApproach(const QString& title, TStringGrid* grid, bool preview);
  void PrintWork(const QString& title, TStringGrid* grid, bool preview);
  void PrintLargeCategory(const QString& title, TStringGrid* grid, bool preview);

  TVesmarGridPrinter& Printer() { return *FPrinter; }
  // Tests print to their own PDF printer.
  void SetPrinter(QPrinter* printer);

 private:
  void PrintSingle(const QString& title, TStringGrid* grid, int orientation, int kind, bool preview);
  void Finish(bool preview);
  std::unique_ptr<TVesmarGridPrinter> FPrinter;
};

TFormDailyTotalPrint* GetFormDailyTotalPrint();
