#pragma once
// The card (vCard) import dialog as the pages of other folders run it (the customer list's
// import), without the dialog itself: what it gave, copied out of it.

#include <QString>

#include <memory>

class TCustomer;

// The numbers and addresses of the card that the staff chose to take.
struct TvCardImportData {
  QString Tel1, Tel2, Mail1, Mail2;
  bool HasData() const { return !Tel1.isEmpty() || !Tel2.isEmpty() || !Mail1.isEmpty() || !Mail2.isEmpty(); }
  void Clear() { *this = TvCardImportData(); }
};

struct TvCardImportChoice {
  bool TargetIsNew = false;                // the card makes a new customer
  std::unique_ptr<TCustomer> NewCustomer;  // a copy of that new customer, when there is one
  bool HasTarget = false;                  // an existing customer was chosen ...
  int TargetShopID = 0;                    // ... its shop (0 without one) and number
  int TargetID = 0;
  bool OpenCustomer = false;               // the customer editor is to open on the customer
  TvCardImportData Data;
};

// Reads the card file and runs the import dialog from its first step (raises when the file
// cannot be read or holds no card); true on OK, the choice then filled.
bool RunvCardImport(const QString& fileName, TvCardImportChoice& choice);
