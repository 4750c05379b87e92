// Bulk maintenance of Customer.db: address codes, age bands, telephone keys, birthdays,
// referral notices and mail addresses, each over every row of every shop.
//
// Rows are edited one by one as before, but posted in transactions of a few hundred rows,
// so a run over a large table does not sync the disk for each customer; a row whose post
// fails is cancelled and the run goes on.
//
// The carrier-domain changes are installation data: section [MailDomainChange] of the main
// INI file, keys OldCarrier and NewCarrier (the carriers' names for the description) and
// Old1..Old9 / New1..New9 (the domains). Without them no domain is renamed.
#include "customers/data/VesmarCustomerDm.h"

#include "core/model/CustomerMasters.h"
#include "core/model/TaxRules.h"
#include "core/settings/VesmarEnvironments.h"
#include "core/support/XvUtils.h"
#include "customers/data/CustomerDmSupport.h"
#include "customers/maintenance/MaintenanceLog.h"
#include "customers/postal/PostNoDm.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/Formats.h"
#include "platform/rtl/WidthMap.h"
#include "ui/controls/VesmarDialogs.h"
#include "ui/controls/XvWaitDialog.h"

#include <cmath>

using vesmar::customers::F;

namespace {

constexpr int MaintenanceChunk = 200;
constexpr int MaintenanceCarrierPairs = 9;
// Counted from day 0, 1899-12-30: two days reach 1900-01-01 and fourteen more the 15th.
// RegulateBirthday stores it where no birthday was entered and leaves it alone on the next run.
const TDateTime MaintenanceNoBirthday = 16;  // 1900-01-15

struct TCarrierDomainChange {
  QString OldDomain;
  QString NewDomain;
};

QString MaintenanceIni(const QString& key) {
  return Environment ? Trim(Environment->ReadString(QStringLiteral("MailDomainChange"), key, QString())) : QString();
}

// Reads the numbered pairs in order and drops one with either half empty. A gap does not end the
// list: with Old2 blank, pairs 1 and 3 are still returned.
std::vector<TCarrierDomainChange> MaintenanceCarrierChanges() {
  std::vector<TCarrierDomainChange> pairs;
  for (int i = 1; i <= MaintenanceCarrierPairs; ++i) {
    TCarrierDomainChange p{MaintenanceIni(QStringLiteral("Old%1").arg(i)), MaintenanceIni(QStringLiteral("New%1").arg(i))};
    if (!p.OldDomain.isEmpty() && !p.NewDomain.isEmpty()) pairs.push_back(p);
  }
  return pairs;
}

QString MaintenanceCount(int n) { return FormatFloat(QStringLiteral(",0"), static_cast<double>(n)); }

QString MaintenanceStartLine(int count) {
  return U("チェック開始：総数 ") + MaintenanceCount(count) + u' ' +
         FormatDateTime(QStringLiteral("yyyy\"年\"mm\"月\"dd\"日\" hh:nn:ss"), Now());
}

const QString MaintenanceRule = QStringLiteral("-----------------------------------");

void MaintenancePrepareDialog(TXvWaitDialog& d, bool allowAbort, TCompletedAction action) {
  d.AllowAbort = allowAbort;
  d.CompletedAction = action;
  d.Msg = U("ただいま処理中です。\r\n\r\nしばらくお待ちください…");
  d.CompletedMsg = U("処理は完了しました\r\n\r\n「完了」を押してください");
  d.Background().BackgroundType = btStripe;
}

// The same month and day in the year 1800 (29 February, which 1800 lacks, becomes the 28th).
TDateTime MaintenanceIn1800(TDateTime value) {
  int y, m, d;
  DecodeDate(value, y, m, d);
  return EncodeDate(1800, m, std::min(d, DaysInAMonth(1800, m)));
}

}  // namespace

// ---- mail-address functions ----------------------------------------------------------------

QString NormalizeMailAddress(const QString& address) {
  // Width comes first, so that a full-width at sign or comma is found by the searches below.
  QString s = ToHalfWidth(address);
  const int at = s.indexOf(u'@');
  // Without an at sign, or with nothing after it, the result is empty; ResetMailAddress stores
  // that and so deletes the address.
  if (at < 0 || at == s.size() - 1) return {};
  for (int i = at; i < s.size(); ++i)
    if (s[i] == u',') s[i] = u'.';
  return s;
}

bool ReplaceMailDomain(QString& address, const QString& oldDomain, const QString& newDomain) {
  // Only the part after the "@": a local part that happens to hold the domain's text stays.
  const int at = address.lastIndexOf(u'@');
  if (at < 0 || oldDomain.isEmpty()) return false;
  QString domain = address.mid(at + 1);
  if (!domain.contains(oldDomain)) return false;
  domain.replace(oldDomain, newDomain, Qt::CaseInsensitive);
  address = address.left(at + 1) + domain;
  return true;
}

// Stops at the first pair that fits, so one call does not rename its own result: with the pairs
// a=b and b=c, domain a ends as b. The order of the numbered keys therefore matters.
QString RenameCarrierDomains(const QString& address) {
  QString s = address;
  for (const TCarrierDomainChange& p : MaintenanceCarrierChanges())
    if (ReplaceMailDomain(s, p.OldDomain, p.NewDomain)) break;
  return s;
}

// ---- the walk --------------------------------------------------------------------------------

TXvWaitDialog& TDModuleCustomer::WaitDialog() {
  if (!FWaitDialog) {
    FWaitDialog = std::make_shared<TXvWaitDialog>();
    FWaitDialog->Caption = U("バーコードのリセット");
    MaintenancePrepareDialog(*FWaitDialog, true, caShowButton);
    FWaitDialog->OnAborted = [](TXvWaitDialog*) { ShowMessage(U("処理は中断されました")); };
  }
  return *FWaitDialog;
}

TXvWaitDialog& TDModuleCustomer::WaitDialog2() {
  if (!FWaitDialog2) {
    FWaitDialog2 = std::make_shared<TXvWaitDialog>();
    FWaitDialog2->Caption = U("しばらくお待ちください...");
    MaintenancePrepareDialog(*FWaitDialog2, false, caClose);
    FWaitDialog2->CommonAVI = aviRecycleFile;
  }
  return *FWaitDialog2;
}

// Calls perRow once for each row, with the table open on it; perRow does its own Edit and Post and
// may throw. Returns the number of rows visited, including those that failed or were skipped and
// the one on which the user aborted. Without a dialog the run cannot be aborted.
int TDModuleCustomer::WalkCustomerRows(TXvWaitDialog* dialog, const std::function<void(TTable&)>& perRow) {
  TTable& t = TableCustomer;
  vesmar::customers::OpenCustomerTable(t, QStringLiteral("Customer.db"));
  vesmar::customers::TCustomerCloseGuard close(t);
  const int count = t.RecordCount();
  auto session = Session();
  std::unique_ptr<TDbTransaction> tx;
  int done = 0;
  t.First();
  while (!t.Eof()) {
    if (!tx) tx = std::make_unique<TDbTransaction>(*session);
    try {
      perRow(t);
    } catch (const std::exception& e) {
      // A perRow that threw after Edit can leave the row in edit state; it is cancelled so that
      // Next does not move on with pending changes. One that threw before Edit has nothing to
      // cancel.
      if (t.State() == TDataSetState::dsEdit || t.State() == TDataSetState::dsInsert) t.Cancel();
      vesmar::customers::LogCustomerError(QStringLiteral("顧客データの一括処理"), e);
    }
    ++done;
    // With 450 rows this commits at 200 and 400, and the last 50 go with the commit after the
    // loop; with exactly 400 no transaction is open there. The reset makes the next row open a new
    // one.
    if (done % MaintenanceChunk == 0) {
      tx->Commit();
      tx.reset();
    }
    bool aborted = false;
    if (dialog) dialog->SetProgress(count, done, aborted);
    // Leaves by way of the commit below, so the rows handled before the abort keep their changes.
    if (aborted) break;
    t.Next();
  }
  if (tx) tx->Commit();
  return done;
}

// ---- the runs --------------------------------------------------------------------------------

int TDModuleCustomer::ResetAddressBarcodes() {
  TXvWaitDialog& dialog = WaitDialog();
  dialog.Caption = U("バーコードのリセット");
  dialog.Start();
  if (!Session()->TableExists(F("Customer.db"))) return 0;
  {
    // The column is looked for through a table object of its own, closed again before the walk
    // opens the shared TableCustomer.
    TTable probe;
    probe.SetDatabaseName(DataFolder);
    probe.SetTableName(F("Customer.db"));
    probe.Open();
    const bool has = probe.FindField(F("AddressBarcode")) != nullptr;
    probe.Close();
    if (!has) {
      dialog.Finish(true);
      return 0;
    }
  }
  TDModulePostNo* postNo = GetDModulePostNo();
  int posted = 0;
  WalkCustomerRows(&dialog, [&](TTable& t) {
    const QString postal = t.FieldByName(F("PostNo1")).AsString() + t.FieldByName(F("PostNo2")).AsString();
    const QString address = t.FieldByName(F("Address1")).AsString() + u' ' + t.FieldByName(F("Address2")).AsString();
    QString code;
    try {
      code = postNo->MakeAddressCode(postal, address);
    } catch (const std::exception&) {
      code.clear();  // an invalid postal code keeps what is stored
    }
    // Without a code the row is neither edited nor counted; the result counts posted rows only.
    if (code.isEmpty()) return;
    t.Edit();
    t.FieldByName(F("AddressBarcode")).SetAsString(code);
    t.Post();
    ++posted;
  });
  return posted;
}

// Recomputes the age band from the birthday and GenerationList. A row is posted even when its band
// ends up cleared or unchanged, so the result counts rows written, not differences.
int TDModuleCustomer::UpdateGenerations(bool withProgress) {
  TXvWaitDialog* dialog = withProgress ? &WaitDialog() : nullptr;
  if (dialog) dialog->Start();
  int posted = 0;
  bool hasField = true;
  WalkCustomerRows(dialog, [&](TTable& t) {
    TField* generation = t.FindField(F("GenerationID"));
    if (!generation) {
      hasField = false;
      return;
    }
    TField& birthday = t.FieldByName(F("Birthday"));
    const TDateTime value = birthday.IsNull() ? 0 : birthday.AsDateTime();
    t.Edit();
    // A date in 1800, which RegulateBirthday stores for an unknown year, is negative because day 0
    // is 1899-12-30; it gets no band, like an empty birthday.
    if (value > 0) {
      const TGeneration* band = GenerationList ? GenerationList->FindByAge(GetAge(value)) : nullptr;
      if (band)
        generation->SetAsInteger(band->ID());
      else
        generation->Clear();
    } else {
      generation->Clear();
    }
    t.Post();
    ++posted;
  });
  return hasField ? posted : 0;
}

// Rebuilds Tel1ID and Tel2ID from the telephone numbers as entered. Only Tel1ID is looked for: a
// table without it is left as it is, and one that has it is expected to have Tel2ID too.
int TDModuleCustomer::ResetTelIDs(bool withProgress) {
  TXvWaitDialog* dialog = withProgress ? &WaitDialog() : nullptr;
  if (dialog) dialog->Start();
  int posted = 0;
  WalkCustomerRows(dialog, [&](TTable& t) {
    TField* tel1ID = t.FindField(F("Tel1ID"));
    if (!tel1ID) return;
    t.Edit();
    tel1ID->SetAsString(ExtractDigits(t.FieldByName(F("Tel1")).AsString()));
    t.FieldByName(F("Tel2ID")).SetAsString(ExtractDigits(t.FieldByName(F("Tel2")).AsString()));
    t.Post();
    ++posted;
  });
  return posted;
}

// Sorts each birthday into one of three groups: plausible, which stays; not entered, which becomes
// 1900-01-15; and year unknown, which moves to 1800 with its month and day. A later run recognises
// the converted values by the first two checks and only counts them.
void TDModuleCustomer::RegulateBirthday() {
  TMaintenanceLog log(QStringLiteral("VESMAR_RegulateBirthday.log"), QStringLiteral("VESMAR RegulateBirthday Log"),
                      U("誕生日のチェック・調整処理のログ"));
  TXvWaitDialog& dialog = WaitDialog();
  dialog.Start();
  int noBirthday = 0;
  int unknownYear = 0;
  const TDateTime today = Date();
  bool started = false;
  WalkCustomerRows(&dialog, [&](TTable& t) {
    // The record count is at hand only while the walk has the table open, so the first row writes
    // the heading; for an empty table it is written after the walk.
    if (!started) {
      started = true;
      log.Add(MaintenanceRule);
      log.Add(MaintenanceStartLine(t.RecordCount()));
    }
    TField& field = t.FieldByName(F("Birthday"));
    // An empty field counts as day 0, and a time of day is cut off so that the comparisons see
    // whole days.
    const TDateTime stored = field.IsNull() ? 0 : std::floor(field.AsDateTime());
    TDateTime changed = stored;
    // Must come before the range checks: a date in 1800 is negative and would otherwise be posted
    // and logged again on each run.
    if (YearOf(stored) == 1800) {
      ++unknownYear;
      return;
    }
    if (stored == MaintenanceNoBirthday) {
      ++noBirthday;
      return;
    }
    if (stored >= 0 && stored < MaintenanceNoBirthday) {
      changed = MaintenanceNoBirthday;  // 1899-12-30 (or empty) up to 1900-01-14
    } else if (stored < 0 || stored >= today) {
      // Before 1899-12-30, or today and later: 2090-05-03 becomes 1800-05-03. Today's date is
      // taken as a missing year too.
      changed = MaintenanceIn1800(stored);
    } else {
      return;  // 1900-01-16 up to yesterday
    }
    const QString prefix = QStringLiteral("[%1] %2 : ")
                               .arg(t.FieldByName(F("CustomerID")).AsString(), 6)
                               .arg(t.FieldByName(F("FamilyName")).AsString() + u' ' +
                                    t.FieldByName(F("FirstName")).AsString());
    // Notes the failed row in this log, then rethrows so that the walk cancels the edit and goes
    // on; the row enters neither total.
    try {
      t.Edit();
      field.SetAsDateTime(changed);
      t.Post();
    } catch (...) {
      log.Add(QStringLiteral("ERROR : ") + prefix);
      throw;
    }
    if (changed == MaintenanceNoBirthday)
      ++noBirthday;
    else
      ++unknownYear;
    log.Add(QStringLiteral("CONVERT : ") + prefix + FormatDateTime(QStringLiteral("yyyy/mm/dd"), stored) +
            QStringLiteral(" >> ") + FormatDateTime(QStringLiteral("yyyy/mm/dd"), changed));
  });
  if (!started) {
    log.Add(MaintenanceRule);
    log.Add(MaintenanceStartLine(0));
  }
  log.Add(U("調整処理は終了しました"));
  log.Add(U("未入力件数：") + MaintenanceCount(noBirthday));
  log.Add(U("年の未入力：") + MaintenanceCount(unknownYear));
  log.Add(QString());
  log.Save();
}

// Writes a memo for each slip that names an introducer. IntroducedShopID and IntroducedCustomerID
// say whose record receives it; the joined customer row supplies the name of the person brought
// in.
int TDModuleCustomer::RebuildIntroductionMemos() {
  TXvWaitDialog& dialog = WaitDialog();
  dialog.Start();
  TQuery q;
  q.Name = QStringLiteral("QueryTool2");
  q.SetDatabaseName(DataFolder);
  q.SQL().Clear();
  q.SQL().Add(QStringLiteral(
      "SELECT R.ShopID,R.SlipID,R.\"Date\",R.CustomerShopID,R.CustomerID,R.IntroducedShopID,R.IntroducedCustomerID,"
      "R.IntroducedStaffID,C.FamilyName+\" \"+C.FirstName AS CustomerName"));
  q.SQL().Add(QStringLiteral("FROM \"Slip_R.db\" R ,\"Customer.db\" C"));
  q.SQL().Add(QStringLiteral(
      "WHERE R.IntroducedCustomerID>0 AND R.CustomerShopID=C.ShopID AND R.CustomerID=C.CustomerID"));
  vesmar::customers::TCustomerCloseGuard close(q);
  q.Open();
  const int count = q.RecordCount();
  int stored = 0;
  int done = 0;
  for (q.First(); !q.Eof(); q.Next()) {
    try {
      auto memo = TCustomerNextMemo::New();
      // The key is made from the customer who was brought in, not from the receiver of the memo.
      memo->SpecialKey = MakeIntroMemoKey(q.FieldByName(F("CustomerShopID")).AsInteger(),
                                          q.FieldByName(F("CustomerID")).AsInteger());
      memo->SetCaption(q.FieldByName(F("CustomerName")).AsString() + U(" 様を紹介"));
      memo->ImageIndex = 7;
      memo->RegisterDate = q.FieldByName(F("Date")).AsDateTime();
      if (SaveNextMemoOfCustomer(q.FieldByName(F("IntroducedShopID")).AsInteger(),
                                 q.FieldByName(F("IntroducedCustomerID")).AsInteger(), memo.get(), nullptr) >= 0)
        ++stored;
    } catch (const std::exception& e) {
      vesmar::customers::LogCustomerError(QStringLiteral("紹介メモの再作成"), e);
    }
    bool aborted = false;
    dialog.SetProgress(count, ++done, aborted);
    if (aborted) break;
  }
  return stored;
}

// The fixed lines describe NormalizeMailAddress and must be changed along with it. The renaming is
// listed only when at least one complete pair is set up.
void TDModuleCustomer::GetMailAddressRules(QStringList& lines) {
  lines.clear();
  lines << U("調整内容：") << U("　○全角がある場合は半角にする") << U("　○@以降にカンマがある場合はドットに変更")
        << U("　○@以降がない場合は削除");
  const auto pairs = MaintenanceCarrierChanges();
  if (pairs.empty()) return;
  const QString oldName = MaintenanceIni(QStringLiteral("OldCarrier"));
  const QString newName = MaintenanceIni(QStringLiteral("NewCarrier"));
  lines << U("　○") + oldName + U("から") + newName + U("への変更");
  for (const TCarrierDomainChange& p : pairs) lines << QStringLiteral("    ") + p.OldDomain + u'=' + p.NewDomain;
}

int TDModuleCustomer::ResetMailAddress(QStringList* lines) {
  TMaintenanceLog log(QStringLiteral("VESMAR_ResetMailAddress.log"), QStringLiteral("VESMAR ResetMailAddress Log"),
                      U("メールアドレスのチェック・調整処理のログ"));
  TXvWaitDialog& dialog = WaitDialog2();
  dialog.SetWaitType(wtProgress);
  dialog.Start();
  // Lines are collected here first, so that the log file and the caller's list, which may be null,
  // get the same text.
  QStringList run;
  int changedCount = 0;
  int count = 0;
  bool started = false;
  WalkCustomerRows(&dialog, [&](TTable& t) {
    if (!started) {
      started = true;
      count = t.RecordCount();
      run << MaintenanceRule << MaintenanceStartLine(count);
    }
    TField& email1 = t.FieldByName(F("Email1"));
    TField& email2 = t.FieldByName(F("Email2"));
    const QString old1 = email1.AsString();
    const QString old2 = email2.AsString();
    QString new1 = NormalizeMailAddress(old1);
    if (!new1.isEmpty()) new1 = RenameCarrierDomains(new1);
    QString new2 = NormalizeMailAddress(old2);
    if (!new2.isEmpty()) new2 = RenameCarrierDomains(new2);
    // Case is ignored, so an address that differs only in upper and lower case is not a reason to
    // post. An empty field gives an empty result and counts as unchanged.
    const bool changed1 = new1.compare(old1, Qt::CaseInsensitive) != 0;
    const bool changed2 = new2.compare(old2, Qt::CaseInsensitive) != 0;
    if (!changed1 && !changed2) return;
    auto report = [&](const QString& head) {
      if (changed1) run << head + old1 + QStringLiteral(" >> ") + new1;
      if (changed2) run << head + old2 + QStringLiteral(" >> ") + new2;
    };
    try {
      t.Edit();
      email1.SetAsString(new1);
      email2.SetAsString(new2);
      t.Post();
    } catch (...) {
      report(QStringLiteral("ERROR : "));
      throw;
    }
    ++changedCount;
    report(QStringLiteral("CONVERT : "));
  });
  if (!started) run << MaintenanceRule << MaintenanceStartLine(0);
  run << U("調整処理は終了しました") << U("チェック件数：") + MaintenanceCount(count)
      << U("変更件数　　：") + MaintenanceCount(changedCount) << QString();
  for (const QString& line : run) log.Add(line);
  log.Save();
  if (lines) *lines = run;
  return changedCount;
}

// Empties Email1 and Email2 wherever they equal a listed address, ignoring case, for the customers
// of all shops. It works by SQL instead of WalkCustomerRows, in a single transaction committed
// after the last address.
void TDModuleCustomer::DeleteMailAddress(const QStringList& addresses, QStringList* lines) {
  TMaintenanceLog log(QStringLiteral("VESMAR_DeleteMailAddress.log"), QStringLiteral("VESMAR DeleteMailAddress Log"),
                      U("メールアドレスの削除ログ"));
  QStringList run;
  run << MaintenanceRule << U("以下のアドレスを削除しました");
  for (const QString& a : addresses) run << a;
  TXvWaitDialog& dialog = WaitDialog2();
  dialog.SetWaitType(wtAnimation);
  dialog.Start();
  {
    auto s = Session();
    const QString table = s->TableIdent(F("Customer.db"));
    TDbTransaction tx(*s);
    for (const QString& a : addresses) {
      if (a.trimmed().isEmpty()) continue;  // an empty line names no address
      // Each column is tested by itself, so a match in one leaves the row's other address. The
      // address is bound as a parameter; only the table and the two fixed column names go into the
      // text.
      for (const char* field : {"Email1", "Email2"})
        s->ExecNative(QStringLiteral("UPDATE %1 SET \"%2\" = NULL WHERE UPPER(\"%2\") = UPPER(?)")
                          .arg(table, QString::fromLatin1(field)),
                      {a});
    }
    tx.Commit();
  }
  dialog.Finish(true);
  run << QString();
  for (const QString& line : run) log.Add(line);
  log.Save();
  if (lines) *lines = run;
}
