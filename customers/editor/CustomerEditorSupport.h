#pragma once
// What the customer editor needs besides its own controls:
//
// - TCustomerEditorHooks: the parts of other folders the editor reaches (the slip module for
//   the visit history and the last staff, the slip editor and viewer, the customer-summary
//   figures, the DM campaigns, the photo editor, the send-mail dialog, the fixed-phrase
//   editor). The shell connects them at start; a hook left empty leaves its page empty and
//   its button off, so the editor works in tests and in a program built without those parts.
// - The customer-information password ([Security] CustomerAccessPassword): kept as a salted
//   PBKDF2-HMAC-SHA256 digest (AccessPasswordDigest of DModuleSecure.h). The older forms (the
//   unsalted MD5 of earlier files, and the salted MD5 the start puts in its place) are
//   accepted and replaced by the salted digest of the password at its first successful use.
//   After a failed try the next one is refused for a while (1, 2, 4 ... up to 30 seconds).
// - The relation diagram's geometry and the visit history's trimming, pure functions that
//   the pages use and the tests check.

#include "platform/rtl/DateUtils.h"

#include <QString>

#include <functional>

class TABCVisitParam;
class TCustomer;
class TVesmarSlip;
class TVesmarSlipList;

// One DM campaign that reached the customer, as the DM list shows it.
struct TCustomerDMRow {
  TDateTime Date = 0;
  QString Caption;
  int State = 0;   // 0 "実施前", 1 "実施中", 2 "済"
  QString Kind;    // the caption of its content kind
  int Medium = 0;  // 0 "ハガキ", 1 "封書", 2 "電子メール", 3 "電話"
  QString Memo;
  int ID = 0;
};

struct TCustomerEditorHooks {
  // The settled slip headers of the customer for the history limit (0 all .. 6 three
  // years), newest first.
  std::function<void(TCustomer* customer, TVesmarSlipList* list, int limit)> LoadHistory;
  // Fills, for every visit type of the scratch slip, the customer's last earlier slip.
  std::function<void(TVesmarSlip* slip)> LoadLastSlips;
  // Opens a slip of the history: loads it completely and shows it in the viewer, or (with
  // [CustomerEditor] AllowHistoryEdit) edits it after the slip editor's own checks and saves it.
  std::function<void(TVesmarSlip* header, TCustomer* customer)> OpenHistorySlip;
  // Shows a settled slip of the shop read-only (the prepaid page).
  std::function<void(int shopID, int slipID)> ShowSlip;
  // The customer-summary figures; false when the customer has no counted slip.
  std::function<bool(int shopID, int customerID, int termKind, TABCVisitParam* figures)> CalcABC;
  // The DM campaigns that included the customer, and the campaign editor on one of them.
  std::function<QList<TCustomerDMRow>(TCustomer* customer)> LoadDMRows;
  std::function<bool(int campaignID)> EditDM;
  // The photo editor on a picture file; true when it saved the picture.
  std::function<bool(const QString& fileName)> EditPhoto;
  // The program's send-mail dialog addressed to the address.
  std::function<void(const QString& address)> SendMail;
  // The fixed-phrase editor on a category caption ("顧客メモ", "次回来店メモ").
  std::function<void(const QString& caption)> EditFixedWords;
  // Opens a "mailto:" address with the desktop's mail program ([SendMail] UseDefaultMailer).
  std::function<void(const QString& url)> OpenUrl;
};

TCustomerEditorHooks& CustomerEditorHooks();

// ---- the customer-information password ----
// The salted form of a password.
QString MakeCustomerAccessDigest(const QString& password);
// True when the entry matches the stored digest (salted or the older MD5 form; an empty
// stored value never matches). Upgraded is set when the stored value was the MD5 form and
// stored now holds the salted form of the entry.
bool CheckCustomerAccessPassword(const QString& entry, QString& stored, bool& upgraded);

// Failed tries of this run and the time before which the next try is refused.
class TCustomerAccessThrottle {
 public:
  // True when a try is allowed now.
  static bool Allowed(TDateTime now);
  static void Failed(TDateTime now);
  static void Succeeded();
  static void Reset();
  static int Failures();
};

// ---- relation diagram ----
struct TRelationCell {
  int Col = 0;
  int Row = 0;
  int Side = 0;  // the side of the node the link reaches
};
constexpr int RelationCellSize = 66;
// Cells per side of the square canvas for the number of relations: 4n + 1, n = ceil(N / 8) >= 1.
int RelationMapCells(int relationCount);
// The cell of the relation at the index (list order) on a canvas for relationCount relations.
TRelationCell RelationMapCell(int index, int relationCount);

// ---- visit history ----
// Trims the loaded headers (newest first) to the history limit in memory when they cover
// it; false (list untouched) when the limit needs a new read. Limit 0 always needs one.
bool TrimHistoryList(TVesmarSlipList* list, int limit, TDateTime today);
// "全ての履歴", "過去5回分まで" ... "過去3年分まで".
QString HistoryLimitName(int limit);
