/*
 * Supports the customer editor with one shared set of hooks, the password check and the growing
 * wait after failures, the relation diagram's cell positions and the in-memory trimming of the
 * visit history. A caller asks Allowed before a password check and reports Failed or Succeeded
 * after it, since the check itself does not touch the wait. The failure count and the blocked time
 * live in memory for the whole process.
 */
#include "customers/editor/CustomerEditorSupport.h"

#include "core/model/VesmarSlipClasses.h"
#include "core/support/DModuleSecure.h"
#include "platform/rtl/SysUtils.h"

#include <algorithm>
#include <cmath>

TCustomerEditorHooks& CustomerEditorHooks() {
  static TCustomerEditorHooks hooks;
  return hooks;
}

// ---- the customer-information password ---------------------------------------------------

namespace {

int CustomerAccessFailures = 0;
TDateTime CustomerAccessBlockedUntil = 0;

}  // namespace

QString MakeCustomerAccessDigest(const QString& password) { return AccessPasswordDigest(password); }

bool CheckCustomerAccessPassword(const QString& entry, QString& stored, bool& upgraded) {
  upgraded = false;
  if (!AccessPasswordMatches(entry, stored)) return false;
  // Only the caller's string changes here; when upgraded comes back true the caller has to store
  // it, or the settings keep the older form.
  if (!IsAccessPasswordDigest(stored)) {
    // An MD5 form: the password just given makes the salted digest of itself.
    stored = MakeCustomerAccessDigest(entry);
    upgraded = true;
  }
  return true;
}

bool TCustomerAccessThrottle::Allowed(TDateTime now) { return now >= CustomerAccessBlockedUntil; }

void TCustomerAccessThrottle::Failed(TDateTime now) {
  ++CustomerAccessFailures;
  // The capped shift keeps a long run of failures from overflowing: failure 1 waits 1 second,
  // failure 4 waits 8, and from failure 6 on the 32 is cut to 30.
  const int seconds = std::min(30, 1 << std::min(CustomerAccessFailures - 1, 5));
  CustomerAccessBlockedUntil = now + seconds / SecsPerDay;
}

void TCustomerAccessThrottle::Succeeded() { Reset(); }

void TCustomerAccessThrottle::Reset() {
  CustomerAccessFailures = 0;
  CustomerAccessBlockedUntil = 0;
}

int TCustomerAccessThrottle::Failures() { return CustomerAccessFailures; }

// ---- relation diagram --------------------------------------------------------------------

int RelationMapCells(int relationCount) {
  const int n = std::max(1, (relationCount + 7) / 8);
  return 4 * n + 1;
}

TRelationCell RelationMapCell(int index, int relationCount) {
  // Ring r lies 2 * r cells from the centre c and holds eight nodes; the r - 1 shift moves the
  // side nodes of outer rings off the inner ones' line. With 9 relations c is 4: index 0 gets
  // column 4, row 2, and index 8 column 5, row 0.
  const int c = RelationMapCells(relationCount) / 2;
  const int r = index / 8 + 1;
  switch (index % 8) {
    case 0: return {c + r - 1, c - 2 * r, 2};
    case 1: return {c + 2 * r, c + r - 1, 3};
    case 2: return {c - (r - 1), c + 2 * r, 4};
    case 3: return {c - 2 * r, c - (r - 1), 1};
    case 4: return {c + 2 * r, c - 2 * r, 3};
    case 5: return {c + 2 * r, c + 2 * r, 4};
    case 6: return {c - 2 * r, c + 2 * r, 3};
    default: return {c - 2 * r, c - 2 * r, 4};
  }
}

// ---- visit history -----------------------------------------------------------------------

QString HistoryLimitName(int limit) {
  static const char16_t* const names[] = {u"全ての履歴",     u"過去5回分まで",  u"過去10回分まで", u"過去15回分まで",
                                          u"過去1年分まで", u"過去2年分まで", u"過去3年分まで"};
  return (limit >= 0 && limit < 7) ? QString::fromUtf16(names[limit]) : QString();
}

bool TrimHistoryList(TVesmarSlipList* list, int limit, TDateTime today) {
  if (limit <= 0 || limit > 6) return false;
  if (limit <= 3) {
    const int keep = limit * 5;
    // A list this short may come from a narrower read, so it cannot prove that no further slips
    // exist.
    if (list->Count() <= keep) return false;
    list->SortByDate(true);
    while (list->Count() > keep) list->Delete(list->Count() - 1);
    return true;
  }
  // The oldest loaded slip (the list may be shown oldest first); today for an empty list.
  TDateTime oldest = Trunc(today);
  for (int i = 0; i < list->Count(); ++i) oldest = std::min<TDateTime>(oldest, Trunc(list->GetItem(i)->Date));
  const int years = limit - 3;
  const TDateTime cutOff = IncYear(Trunc(today), -years);
  // Only a slip older than the cut-off shows that the loaded list reaches back far enough; limit
  // 5, for example, cuts two years before today.
  if (!(cutOff > oldest)) return false;
  list->SortByDate(true);
  for (int i = list->Count() - 1; i >= 0; --i)
    if (Trunc(list->GetItem(i)->Date) < cutOff) list->Delete(i);
  return true;
}
