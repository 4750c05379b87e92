/*
 * Turns a typed postal code into addresses, or an address into postal codes, and hands the result
 * to the caller's callback. Both button entry points ask the installed module first. When that is
 * absent or answers false, they query the PostNo.db table through one shared query function and
 * pass the rows to one shared step, which applies a single hit at once or offers several in the
 * caller's menu. The installed module is the one piece of state kept between calls.
 */
#include "master/common/MasterPostNo.h"

#include "core/support/DModuleCustom.h"
#include "platform/db/DbQuery.h"
#include "platform/db/DbSession.h"
#include "platform/rtl/Cp932.h"
#include "ui/controls/VesmarDialogs.h"

#include <QMenu>
#include <QWidget>

namespace {

// The static is built on first use, so the module can be installed at any point of start-up. Until
// then both of its functions are empty, which is why the look-ups test them before calling.
TMasterPostNoModule& MasterPostNoInstalled() {
  static TMasterPostNoModule module;
  return module;
}

std::vector<TMasterPostNoCandidate> MasterPostNoRun(const QString& sql, const QString& param, const QString& value,
                                                    bool withCode) {
  std::vector<TMasterPostNoCandidate> rows;
  const QString folder = TDModuleCustom::DataFolderSettings().DatabaseDir;
  auto session = TDbSession::ForFolder(folder);
  // A missing table ends the look-up with no rows, before a query is opened on it.
  if (!session->TableExists(QStringLiteral("PostNo.db"))) return rows;
  TQuery q;
  q.SetDatabaseName(folder);
  q.SetSQLText(sql);
  q.ParamByName(param).SetAsString(value);
  q.Open();
  for (; !q.Eof(); q.Next()) {
    TMasterPostNoCandidate c;
    c.PostNo = q.FieldByName(QStringLiteral("PostNo")).AsString();
    const QString address = q.FieldByName(QStringLiteral("State")).AsString() +
                            q.FieldByName(QStringLiteral("CityName")).AsString() +
                            q.FieldByName(QStringLiteral("Address")).AsString();
    c.Caption = withCode ? c.PostNo + u' ' + address : address;
    rows.push_back(std::move(c));
  }
  q.Close();
  return rows;
}

// A hit's postal code fills the parts when it is longer than three characters; otherwise
// (and for a single hit of a code look-up) the current parts stay.
void MasterPostNoOffer(const std::vector<TMasterPostNoCandidate>& rows, QWidget* anchor, QMenu* menu,
                       const TMasterPostNoApply& apply, bool codeInCaption, const QString& current1,
                       const QString& current2, bool keepCodeOfSingle) {
  // Everything is captured by copy because popup returns before the user has chosen: the menu
  // entries run this after the function has ended. With the code in the caption, "1234567 ABC" is
  // cut after its first blank, which leaves "ABC" as the address.
  auto applyRow = [apply, codeInCaption, current1, current2](const TMasterPostNoCandidate& c, bool keepCode) {
    QString p1 = current1, p2 = current2;
    if (!keepCode) SplitMasterPostNo(c.PostNo, p1, p2);
    const QString address = codeInCaption ? c.Caption.mid(c.Caption.indexOf(u' ') + 1) : c.Caption;
    apply(p1, p2, address);
  };
  if (rows.empty()) return;
  if (rows.size() == 1) {
    applyRow(rows.front(), keepCodeOfSingle);
    return;
  }
  if (!menu) return;
  menu->clear();
  for (const TMasterPostNoCandidate& c : rows) {
    QAction* action = menu->addAction(c.Caption);
    // An entry picked from several also replaces the code parts, even in a code look-up: a typed
    // "150" becomes 150 and 0001 when the chosen row holds 1500001.
    QObject::connect(action, &QAction::triggered, menu, [applyRow, c] { applyRow(c, false); });
  }
  menu->popup(anchor ? anchor->mapToGlobal(QPoint(0, 0)) : QPoint());
}

}  // namespace

void SetMasterPostNoModule(TMasterPostNoModule module) { MasterPostNoInstalled() = std::move(module); }
const TMasterPostNoModule& MasterPostNoModule() { return MasterPostNoInstalled(); }

std::vector<TMasterPostNoCandidate> QueryMasterPostNo(const QString& code) {
  // What was typed matches as it stands: a "%" or "_" in it is no wildcard.
  const QString exact = TDbSession::LikeText(code);
  // The length is taken from the typed text, since escaping can lengthen it: "150" is searched as
  // "150%", "1500001" as it is.
  const QString pattern = code.size() < 7 ? exact + u'%' : exact;
  return MasterPostNoRun(QStringLiteral("SELECT * FROM \"PostNo.db\" WHERE PostNo LIKE :POSTNO") + TDbSession::LikeEscape(),
                         QStringLiteral("POSTNO"), pattern, false);
}

std::vector<TMasterPostNoCandidate> QueryMasterAddress(const QString& address) {
  return MasterPostNoRun(
      QStringLiteral("SELECT * FROM \"PostNo.db\" WHERE (State || CityName || Address) LIKE :ADDRESS") +
          TDbSession::LikeEscape(),
      QStringLiteral("ADDRESS"), u'%' + TDbSession::LikeText(address) + u'%', true);
}

void SplitMasterPostNo(const QString& postNo, QString& part1, QString& part2) {
  if (postNo.size() <= 3) return;
  part1 = postNo.left(3);
  part2 = postNo.mid(3);
}

void MasterPostNoToAddress(const QString& postNo1, const QString& postNo2, QWidget* anchor, QMenu* menu,
                           const TMasterPostNoApply& apply) {
  const QString code = postNo1 + postNo2;
  const TMasterPostNoModule& module = MasterPostNoModule();
  if (module.AddressesOfPostNo && module.AddressesOfPostNo(code, anchor, apply)) return;
  // An empty code would become the bare pattern "%", which fits whatever code a row holds.
  if (code.isEmpty()) return;
  // A single hit fills the address only: the code stays as typed.
  MasterPostNoOffer(QueryMasterPostNo(code), anchor, menu, apply, false, postNo1, postNo2, true);
}

void MasterAddressToPostNo(const QString& address, const QString& postNo1, const QString& postNo2, QWidget* anchor,
                           QMenu* menu, const TMasterPostNoApply& apply) {
  const TMasterPostNoModule& module = MasterPostNoModule();
  if (module.PostNosOfAddress && module.PostNosOfAddress(address, anchor, apply)) return;
  // A full-width character takes two bytes in CP932, so four of them reach 8, while plain ASCII
  // needs eight characters. The test comes after the module call and so limits the fallback search
  // alone.
  if (ToCp932(address).size() < 8) {
    ShowMessage(QStringLiteral("4文字（全角）以上入力してください"));
    return;
  }
  MasterPostNoOffer(QueryMasterAddress(address), anchor, menu, apply, true, postNo1, postNo2, false);
}
