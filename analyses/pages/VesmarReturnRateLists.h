#pragma once
// The rules of the return-rate page that hang on a cell: which of its two list buttons a cell
// offers, and the customer list behind a cell (its caption, its description and its SQL over
// "Customer.db" and the page's work tables). Kept apart from the page so that they can be
// read and tested without widgets.
//
// The cell is read through the grid's cell objects (VesmarReturnRateSheets.h): the row-0
// object of the column is year x 100 + month (0 on a rate column and the fixed columns),
// column 0's object the row's block, column 1's the row kind.
//
// A list is always a list of customers keyed by their own shop and number
// (CustomerShopID x 10,000,000,000 + CustomerID of the work table), so a customer who
// visited another shop is found under his own shop.
//
// Unknown blocks list what their counts hold: the count of an unknown block is the total
// less the listed blocks, so the unknown age band is "no band or none of 0 to 7" and the
// unknown job and visit reason are "none, or an ID the master does not list".

#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

class TCycle;
class TStringGrid;

enum class TReturnRateSheet { CustomerType, Tech, Staff, Age, Job, Reason, Blood, Named, CycleGraph };

// The two list buttons of a cell.
struct TReturnRateButtons {
  bool Returns = false;  // 顧客一覧
  bool Lost = false;     // 失客一覧
  bool operator==(const TReturnRateButtons&) const = default;
};

// The customer-type and technique grids: no list on a row without block or a column without
// month, nor (customer-type grid with 合計を表示) on the total pair; 失客一覧 on return rows.
TReturnRateButtons CustomerTypeCellButtons(const TStringGrid* grid, int col, int row, bool totalPair);
// The other grids: a row below the header in a month column; 失客一覧 on return rows (kind
// 2; on the nominated-staff grid kind 2 and up).
TReturnRateButtons AttributeCellButtons(const TStringGrid* grid, int col, int row, bool named);

// The cell a list is built for.
struct TReturnRateCell {
  int Year = 0;
  int Month = 0;
  std::intptr_t Group = 0;  // column 0's object
  std::intptr_t Kind = 0;   // column 1's object
};
TReturnRateCell ReturnRateCellOf(const TStringGrid* grid, int col, int row);

// What a list depends on besides the cell.
struct TReturnRateListInput {
  TReturnRateSheet Sheet = TReturnRateSheet::CustomerType;
  TReturnRateCell Cell;
  int Sexuality = 2;               // 0 男性のみ, 1 女性のみ, 2 両方
  int NamedType = 0;               // customer-type sheet: 0 both, 1 named only, 2 free only
  const TCycle* Cycle = nullptr;   // the page's cycle (sheets other than customer type and technique)
  QString VisitTypeText;           // the texts of the visit-type and staff selectors
  QString StaffText;
};

struct TReturnRateListText {
  QString Caption;      // "再来客", "来店客" or "失客"
  QString Description;  // two lines
  QStringList SQL;      // the cell's visitors or returners
  QStringList LostSQL;  // lost lists: the starting set less the customers of "~Lost_01.db"
};

// The list of the cell; false when the sheet or the cell has none (the staff and cycle-graph
// sheets, a technique row whose analysis item is unknown, a lost list asked on a visitor
// row). For a lost list, SQL is the return list whose customers "~Lost_01.db" receives, and
// LostSQL the list shown.
bool BuildReturnRateList(const TReturnRateListInput& input, bool lost, TReturnRateListText& out);
