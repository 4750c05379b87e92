#pragma once
// Postal look-ups of the master editors (shop, staff member, supplier).
//
// "〒→住所" and "住所→〒" first go to the postal-code module of the customer part when its
// national table exists: that module lives in a folder built after this one, so the shell
// installs it here at start (SetMasterPostNoModule). Without it (or without its table) the
// editors fall back to the PostNo.db table of the data folder: a postal code of fewer than
// seven characters is searched as a prefix, a full one exactly; an address is searched
// anywhere in prefecture + city + town. Every candidate keeps the table's postal code as
// text, so a code that begins with 0 keeps its leading zero.

#include <QString>

#include <functional>
#include <vector>

class QMenu;
class QWidget;

struct TMasterPostNoCandidate {
  QString PostNo;   // as the table holds it
  QString Caption;  // the menu entry's text
};

// Fills the first part, the second part and the address line; the look-up calls it once
// for the entry chosen.
using TMasterPostNoApply = std::function<void(const QString& postNo1, const QString& postNo2, const QString& address)>;

// The postal-code module's look-ups: each gives false when its table does not exist (the
// caller then falls back); otherwise it looks up, lets the user choose near the anchor and
// calls apply for the choice.
struct TMasterPostNoModule {
  std::function<bool(const QString& code, QWidget* anchor, const TMasterPostNoApply& apply)> AddressesOfPostNo;
  std::function<bool(const QString& address, QWidget* anchor, const TMasterPostNoApply& apply)> PostNosOfAddress;
};
void SetMasterPostNoModule(TMasterPostNoModule module);
const TMasterPostNoModule& MasterPostNoModule();

// The fallback queries over PostNo.db (no rows when the table does not exist). Address
// candidates are captioned State + CityName + Address; post-number candidates PostNo, a
// blank, then the same.
std::vector<TMasterPostNoCandidate> QueryMasterPostNo(const QString& code);
std::vector<TMasterPostNoCandidate> QueryMasterAddress(const QString& address);

// Only a code longer than three characters is split: the first three and the rest (the
// parts stay as they are otherwise).
void SplitMasterPostNo(const QString& postNo, QString& part1, QString& part2);

// The editors' two buttons. postNo1 + postNo2 (or the address) are looked up; one
// candidate is applied at once, several fill the menu, which drops at the anchor's
// top-left corner (the menu stays the caller's, so a test can choose an entry). "住所→〒"
// without the module's table asks for at least 8 CP932 bytes first
// ("4文字（全角）以上入力してください"). The code stays as typed when the address
// look-up applies a single candidate.
void MasterPostNoToAddress(const QString& postNo1, const QString& postNo2, QWidget* anchor, QMenu* menu,
                           const TMasterPostNoApply& apply);
void MasterAddressToPostNo(const QString& address, const QString& postNo1, const QString& postNo2, QWidget* anchor,
                           QMenu* menu, const TMasterPostNoApply& apply);
