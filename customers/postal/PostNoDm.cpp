// The postal-code data module: validation, lookups, the popup of candidates, the
// prefecture list and the import of the postal service's CSV file.
#include "customers/postal/PostNoDm.h"

#include "customers/postal/SelectStateDlgFm.h"
#include "platform/db/DbSession.h"
#include "platform/db/DbTable.h"
#include "platform/db/WorkTableClaim.h"
#include "platform/rtl/Cp932.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/TextLiterals.h"
#include "ui/controls/VesmarDialogs.h"
#include "ui/controls/XvWaitDialog.h"

#include <QAction>
#include <QFile>
#include <QStringDecoder>
#include <QMenu>
#include <QWidget>

#include <exception>

namespace {

// The position gives the prefecture's number: StateCodeList counts from 1, so 北海道 is 1, 東京都 13 and
// 沖縄県 47. FillImportTable compares these numbers with the thousands of the city code, so a changed
// order would import the wrong prefectures.
const char* const kPostNoStates[] = {
    "北海道", "青森県", "岩手県", "宮城県", "秋田県", "山形県", "福島県", "茨城県", "栃木県", "群馬県",
    "埼玉県", "千葉県", "東京都", "神奈川県", "新潟県", "富山県", "石川県", "福井県", "山梨県", "長野県",
    "岐阜県", "静岡県", "愛知県", "三重県", "滋賀県", "京都府", "大阪府", "兵庫県", "奈良県", "和歌山県",
    "鳥取県", "島根県", "岡山県", "広島県", "山口県", "徳島県", "香川県", "愛媛県", "高知県", "福岡県",
    "佐賀県", "長崎県", "熊本県", "大分県", "宮崎県", "鹿児島県", "沖縄県"};

// Values of a published line, in the file's order.
enum PostNoCsvValue {
  pcCityCode,
  pcOldPostNo,
  pcPostNo,
  pcKanaState,
  pcKanaCity,
  pcKanaTown,
  pcState,
  pcCity,
  pcTown,
  pcHasMultiPostNo,
  pcIsKoaza,
  pcHasChoume,
  pcHasMultiTown,
  pcUpdateStatus,
  pcUpdateReason,
  // Stands last, so it equals the number of values, 15, and FillImportTable refuses a line with
  // fewer. A further value has to go in before it.
  PostNoCsvValueCount
};

// The user pressed abort in the wait dialog.
struct TPostNoImportAborted {};

// Lines filled into the import table per transaction: few enough that other PCs' writes
// wait only briefly, many enough that the import does not sync the disk for each line.
constexpr int PostNoImportChunk = 2000;

// Blanks around the number are ignored; text that is no number, or one too large for an int, gives
// 0, so a caller cannot tell it from a real 0. Leading zeros are lost: "0600000" gives 600000.
int PostNoInt(const QString& text) {
  bool ok = false;
  const int v = text.trimmed().toInt(&ok);
  return ok ? v : 0;
}

// Splits "postNo<TAB>address" (a line without a tab is a code when it reads as a number).
void PostNoSplitLine(const QString& line, QString& postNo, QString& address) {
  // The first tab separates the two; a later one would stay in the address.
  const int tab = line.indexOf(u'\t');
  if (tab >= 0) {
    postNo = line.left(tab);
    address = line.mid(tab + 1);
  } else if (PostNoInt(line) != 0 || line.trimmed() == QLatin1String("0")) {
    // PostNoInt gives 0 for plain text too, which is why the line "0" has its own test.
    postNo = line;
    address.clear();
  } else {
    postNo.clear();
    address = line;
  }
}

}  // namespace

QString CleanPostNoTown2(const QString& town2) {
  if (town2.contains(U("その他")) || town2.contains(U("記載"))) return {};
  QString s = town2;
  // Both widths are removed before the trim, so a blank just inside a bracket goes as well: "( 1丁目
  // )" gives "1丁目".
  for (const char* bracket : {"（", "）", "(", ")"}) s.remove(U(bracket));
  return s.trimmed();
}

TDModulePostNo::TDModulePostNo() : FWaitDialog(std::make_unique<TXvWaitDialog>()) {
  FWaitDialog->Caption = U("しばらくお待ちください...");
  FWaitDialog->AllowAbort = true;
  FWaitDialog->CompletedAction = caShowButton;
}

// Defined here and not in the header, because the unique_ptr members need the full QMenu and
// TXvWaitDialog types, which the header only declares.
TDModulePostNo::~TDModulePostNo() = default;

TDModulePostNo* GetDModulePostNo() { return GetDataModuleInstance<TDModulePostNo>(); }

// Built at the first call and shared afterwards. The text after "=" is the number that the
// selection dialog reads back from each entry.
const QStringList& TDModulePostNo::StateCodeList() {
  static const QStringList list = [] {
    QStringList l;
    int code = 0;
    for (const char* name : kPostNoStates) l << U(name) + u'=' + QString::number(++code);
    return l;
  }();
  return list;
}

void TDModulePostNo::SetDatabaseName(const QString& name) {
  FDatabaseName = name;
  SetDatabaseDir(name);
}

bool TDModulePostNo::PostNoTableExists() { return Session()->TableExists(F(TableName)); }

// Made at the first use and owned by the module. The same menu serves each later popup, so a
// caller must not delete it.
QMenu* TDModulePostNo::PopupAddress() {
  if (!FPopupAddress) FPopupAddress = std::make_unique<QMenu>();
  return FPopupAddress.get();
}

// ---- validation and lookups ----------------------------------------------------------------

void TDModulePostNo::ValidatePostNo(QString& code) {
  // "060-0001" becomes "0600001". The length counts CP932 bytes, so two full-width digits (4
  // bytes) get past this test and fail at the digit test below.
  code.remove(u'-');
  if (Cp932Length(code) < 3) throw EPostNoException(U("少なくとも3桁入力してください"));
  // Digits only: a blank or a sign would pass a number conversion but never names a code.
  bool digits = true;
  for (QChar c : code) digits = digits && c >= u'0' && c <= u'9';
  // "000" is refused as not above 0, and so is a run of digits too long for 64 bits, for which
  // toLongLong gives 0.
  if (!digits || code.toLongLong() <= 0) throw EPostNoException(U("不正な郵便番号です"));
}

// The code comes by value, so the "-" that ValidatePostNo removes stays in the caller's text. The
// table is looked for first: without it the result is empty and even a malformed code raises
// nothing.
std::vector<TDModulePostNo::TPostNoRow> TDModulePostNo::RowsOfPostNo(QString code, bool ordered) {
  std::vector<TPostNoRow> rows;
  if (!PostNoTableExists()) return rows;
  ValidatePostNo(code);
  auto s = Session();
  const QString table = s->TableIdent(F(TableName));
  QString where;
  QVariantList params;
  if (code.size() < 7) {
    // A prefix: the range finds the rows through the index ("0"-"9" sort below ":"), the
    // LIKE keeps the match exact.
    where = QStringLiteral("\"PostNo\" >= ? AND \"PostNo\" < ? AND \"PostNo\" LIKE ?");
    // For "060" the range runs from "060" up to, but not including, "060:". "0600000" and
    // "0609999" lie inside, "0610000" outside.
    params << code << code + u':' << code + u'%';
  } else {
    where = QStringLiteral("\"PostNo\" = ?");
    // Digits after the seventh are ignored: "06000011" looks up "0600001".
    params << code.left(7);
  }
  // The columns are read by position below and must keep the order of the members of TPostNoRow.
  // The code itself is bound as a parameter, not written into the text.
  const QString sql =
      QStringLiteral("SELECT \"PostNo\", \"State\", \"City\", \"Town\", \"Town2\" FROM %1 WHERE %2%3")
          .arg(table, where, ordered ? QStringLiteral(" ORDER BY \"PostNo\", \"SerialNo\"") : QString());
  for (const auto& r : s->SelectRows(sql, params))
    rows.push_back({r[0].toString(), r[1].toString(), r[2].toString(), r[3].toString(), r[4].toString()});
  return rows;
}

QString TDModulePostNo::AddressText(const TPostNoRow& row, TPostNoAddressParts parts) {
  QString text;
  if (parts & apState) text += row.State;
  if (parts & apCity) text += row.City;
  if (parts & apTown) {
    text += row.Town;
    if (!row.Town2.isEmpty()) text += CleanPostNoTown2(row.Town2);
  }
  return text;
}

// A prefix gives an address too when a single row matches it. A code shared by several rows gives
// an empty text, the same answer as an unknown code; PopupAddressesOfPostNo is the way to offer
// those rows.
QString TDModulePostNo::GetAddressOfPostNo(QString code) {
  const auto rows = RowsOfPostNo(code, false);
  if (rows.size() != 1) return {};
  return AddressText(rows.front(), AllPostNoAddressParts);
}

bool TDModulePostNo::PopupAddressesOfPostNo(QString code, QWidget* edit, TPostNoAddressParts parts) {
  const auto rows = RowsOfPostNo(code, true);
  if (rows.empty()) return false;
  QStringList lines;
  for (const TPostNoRow& r : rows) lines << r.PostNo + u'\t' + AddressText(r, parts);
  return SettlePopup(lines, edit);
}

bool TDModulePostNo::PopupPostNosOfAddress(const QString& text, QWidget* edit, TPostNoAddressParts parts) {
  if (!PostNoTableExists()) return false;
  auto s = Session();
  // The four columns are searched as one text, so a typed address may run from the city into the
  // town. IFNULL is needed because joining a NULL makes the whole text NULL, and the row would
  // then match nothing.
  const QString sql =
      QStringLiteral(
          "SELECT \"PostNo\", \"State\", \"City\", \"Town\", \"Town2\" FROM %1 "
          "WHERE (IFNULL(\"State\",'') || IFNULL(\"City\",'') || IFNULL(\"Town\",'') || IFNULL(\"Town2\",'')) "
          "LIKE ?%2 ORDER BY \"PostNo\", \"SerialNo\"")
          .arg(s->TableIdent(F(TableName)), TDbSession::LikeEscape());
  QStringList lines;
  for (const auto& r : s->SelectRows(sql, {u'%' + TDbSession::LikeText(text) + u'%'})) {
    const TPostNoRow row{r[0].toString(), r[1].toString(), r[2].toString(), r[3].toString(), r[4].toString()};
    lines << row.PostNo + u'\t' + AddressText(row, parts);
  }
  if (lines.isEmpty()) return false;
  return SettlePopup(lines, edit);
}

// Takes a line as the two popup methods build it: "0600001", a tab and the address reach the
// handler as "060", "0001" and the address. The handler is tested first because calling an empty
// std::function throws.
void TDModulePostNo::SelectLine(const QString& line) {
  QString postNo, address;
  PostNoSplitLine(line, postNo, address);
  if (OnSelectAddress) OnSelectAddress(this, postNo.left(3), postNo.mid(3), address);
}

// A single candidate is handed over at once, without a menu. True means that a candidate was
// delivered or that the menu is open; popup() does not wait, so with several lines OnSelectAddress
// runs later, when the user picks one.
bool TDModulePostNo::SettlePopup(const QStringList& lines, QWidget* edit) {
  if (lines.isEmpty()) return false;
  if (lines.size() == 1) {
    SelectLine(lines.front());
    return true;
  }
  QMenu* menu = PopupAddress();
  // Removes the previous lookup's entries, which would otherwise stay above the new ones.
  menu->clear();
  for (const QString& line : lines) {
    QString postNo, address;
    PostNoSplitLine(line, postNo, address);
    QAction* action = menu->addAction(postNo.left(3) + u'-' + postNo.mid(3) + u' ' + address);
    action->setData(line);
    // The line is captured by value, since the caller's list is gone by the time an entry is
    // picked.
    QObject::connect(action, &QAction::triggered, menu, [this, line] { SelectLine(line); });
  }
  const QPoint at = edit ? edit->mapToGlobal(edit->rect().bottomLeft()) : QPoint();
  menu->popup(at);
  return true;
}

int TDModulePostNo::GetStateList(QStringList& list) {
  // Cleared before the table test, so a missing table leaves an empty list and not the caller's
  // old entries. The query sets no order.
  list.clear();
  if (!PostNoTableExists()) return 0;
  auto s = Session();
  for (const auto& r :
       s->SelectRows(QStringLiteral("SELECT DISTINCT \"State\" FROM %1").arg(s->TableIdent(F(TableName)))))
    list << r[0].toString();
  return static_cast<int>(list.size());
}

// ---- import --------------------------------------------------------------------------------

void TDModulePostNo::DefinePostNoTable(TTable& table) {
  // The names here must match those that FillImportTable writes and the lookups select; a renamed
  // field has to change in all three places.
  TFieldDefs& f = table.FieldDefs();
  f.Clear();
  const std::pair<const char*, const char*> fields[] = {
      {"SerialNo", "I"},  {"StateCode", "S"},     {"CityCode", "I"},  {"OldPostNo", "A7"},
      {"PostNo", "A7"},   {"PostNo_Int", "I"},    {"KanaState", "A10"}, {"KanaCity", "A30"},
      {"KanaTown", "A100"}, {"State", "A10"},     {"City", "A30"},    {"Town", "A100"},
      {"Town2", "A20"},   {"Town3", "A40"},       {"HasMultiPostNo", "L"}, {"IsKoaza", "L"},
      {"HasChoume", "L"}, {"HasMultiTown", "L"},  {"UpdateStatus", "S"}, {"UpdateReason", "S"}};
  for (const auto& [name, type] : fields) f.AddParadox(F(name), F(type));
  TIndexDefs& i = table.IndexDefs();
  i.Clear();
  // SerialNo is the line number in the CSV file, hence unique. The second index, on PostNo, is the
  // one the range in RowsOfPostNo relies on.
  i.Add(QString(), F("SerialNo"), ixPrimary | ixUnique);
  i.Add(F("PostNo"), F("PostNo"), ixCaseInsensitive);
}

// False on Cancel and also when nothing is ticked; the caller's list is untouched then.
bool TDModulePostNo::ChooseStates(QStringList& selected) {
  std::unique_ptr<TSelectStateDlg> dlg(TCustomSmallDlg::Create<TSelectStateDlg>());
  dlg->StateList = StateCodeList();
  if (!dlg->Execute()) return false;
  selected = dlg->SelectedStates;
  return true;
}

// Expects an open, empty table. Blank lines are skipped but counted, so SerialNo and the line
// number in the error text agree with the file. On an exception the chunks already committed stay
// in the import table, and ImportPostNo deletes it.
int TDModulePostNo::FillImportTable(TTable& table, const TStringList& lines, const QStringList& states,
                                    bool selectStates) {
  int stored = 0;
  const int count = lines.Count();
  // The gauge moves in steps a person can see; redrawing it for each of the 120,000 lines
  // of the national file would take longer than the import.
  const int step = std::max(1, count / 500);
  auto s = Session();
  std::unique_ptr<TDbTransaction> tx;
  TStringList values;
  // As with Delphi's TStringList, this makes the delimiter alone split a line; without it a blank
  // inside an unquoted value would split it too.
  values.StrictDelimiter = true;
  for (int n = 1; n <= count; ++n) {
    if (!tx) tx = std::make_unique<TDbTransaction>(*s);
    const QString& line = lines[n - 1];
    if (!line.isEmpty()) {
      values.SetDelimitedText(line);
      if (values.Count() < PostNoCsvValueCount)
        throw Exception(U("郵便番号データの %1 行目の形式が正しくありません（値が15個ありません）。\r\n"
                          "郵便番号データは変更されていません。郵便局の郵便番号データ（CSV）を選んでください。")
                            .arg(n));
      const int cityCode = PostNoInt(values[pcCityCode]);
      // City code "13101" gives 13, and "01101" gives 1. The number is compared as text without a
      // leading zero, the form in which the dialog returns its codes.
      const int stateCode = cityCode / 1000;
      if (!selectStates || states.contains(QString::number(stateCode))) {
        table.Append();
        auto set = [&](const char* name, const QVariant& v) { table.FieldByName(F(name)).SetValue(v); };
        set("SerialNo", n);
        set("CityCode", cityCode);
        set("StateCode", stateCode);
        set("OldPostNo", values[pcOldPostNo]);
        set("PostNo", values[pcPostNo]);
        set("PostNo_Int", PostNoInt(values[pcPostNo]));
        set("KanaState", values[pcKanaState]);
        set("KanaCity", values[pcKanaCity]);
        set("KanaTown", values[pcKanaTown]);
        set("State", values[pcState]);
        set("City", values[pcCity]);
        set("HasMultiPostNo", PostNoInt(values[pcHasMultiPostNo]) != 0);
        set("IsKoaza", PostNoInt(values[pcIsKoaza]) != 0);
        set("HasChoume", PostNoInt(values[pcHasChoume]) != 0);
        set("HasMultiTown", PostNoInt(values[pcHasMultiTown]) != 0);
        set("UpdateStatus", PostNoInt(values[pcUpdateStatus]));
        set("UpdateReason", PostNoInt(values[pcUpdateReason]));
        // Splits the town at its first bracket: "旭ケ丘（１丁目）" gives Town "旭ケ丘" and Town2 "（１丁目）". The
        // brackets are stored, and CleanPostNoTown2 takes them off for display. A bracket that is
        // not closed puts the rest of the text into Town2.
        const QString town = values[pcTown];
        int open = town.indexOf(U("（"));
        if (open < 0) open = town.indexOf(u'(');
        if (open >= 0) {
          int close = town.indexOf(U("）"), open);
          if (close < 0) close = town.indexOf(u')', open);
          set("Town", town.left(open));
          set("Town2", close >= 0 ? town.mid(open, close - open + 1) : town.mid(open));
        } else {
          set("Town", town);
        }
        table.Post();
        ++stored;
      }
    }
    if (n % PostNoImportChunk == 0 || n == count) {
      tx->Commit();
      tx.reset();
    }
    if (n % step == 0 || n == count) {
      bool aborted = false;
      FWaitDialog->SetProgress(count, n, aborted);
      // An abort at the last line is ignored, as all lines are in by then.
      if (aborted && n < count) throw TPostNoImportAborted();
    }
  }
  return stored;
}

void TDModulePostNo::LoadPostNoLines(const QString& fileName, TStringList& lines) {
  QFile file(fileName);
  if (!file.open(QIODevice::ReadOnly))
    throw Exception(U("郵便番号データのファイル %1 を読み込めません。\r\nファイルを確かめてください。").arg(fileName));
  const QByteArray bytes = file.readAll();
  // A read that breaks off still returns the bytes it got, and without this test a shortened file
  // would be imported as if complete.
  if (file.error() != QFileDevice::NoError)
    throw Exception(U("郵便番号データのファイル %1 を読み込めません。\r\nファイルを確かめてください。").arg(fileName));
  QString text;
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  // The decoder returns a lazy result, and storing it as a QString is what runs the decoding. With
  // auto, hasError() below would be asked before a byte was read.
  const QString asUtf8 = utf8(bytes.startsWith("\xEF\xBB\xBF") ? bytes.mid(3) : bytes);
  bool ascii = true;
  for (char c : bytes)
    if (static_cast<unsigned char>(c) >= 0x80) {
      ascii = false;
      break;
    }
  if (!utf8.hasError() && (!ascii || bytes.startsWith("\xEF\xBB\xBF"))) {
    text = asUtf8;  // Japanese text in CP932 is almost never valid UTF-8
  } else {
    // A "?" byte is never the second half of a CP932 character, so the bytes hold just the real
    // question marks. Two of them and one undecodable sequence give 3 against 2, and the file is
    // refused.
    text = FromCp932(bytes);
    // The decoder writes "?" for a byte sequence CP932 does not have.
    if (text.count(u'?') != bytes.count('?'))
      throw Exception(U("郵便番号データのファイル %1 の文字コードを読み取れません。\r\n"
                        "郵便番号データは変更されていません。郵便局の郵便番号データ（Shift_JIS または UTF-8 の CSV）を選んでください。")
                          .arg(fileName));
  }
  lines.SetText(text);
}

bool TDModulePostNo::ClearInterruptedImport(const QString& dataFolder) {
  return TWorkTableClaim::DropUnclaimed(dataFolder, F(ImportTableName));
}

// The choice of prefectures and the reading of the file come before the claim, so a cancel or an
// unreadable file ends the import before any table is touched.
void TDModulePostNo::ImportPostNo(const QString& fileName, bool selectStates) {
  FWaitDialog->Caption = U("インポート");
  FWaitDialog->Msg = U("郵便番号データをインポートしています。\r\nしばらくお待ちください・・・");
  FWaitDialog->CompletedMsg = U("インポートが完了しました");
  QStringList states;
  if (selectStates && !ChooseStates(states)) return;

  TStringList lines;
  LoadPostNoLines(fileName, lines);

  // Held until the import ends, however it ends.
  const auto claim = TWorkTableClaim::Take(DataFolder, F(ImportTableName));
  if (!claim)
    throw Exception(U("別のパソコンで郵便番号データをインポートしています。\r\n"
                      "郵便番号データは変更されていません。そのインポートが終わってから、もう一度インポートしてください。"));
  auto s = Session();
  TTable table;
  table.SetDatabaseName(DataFolder);
  table.SetTableName(F(ImportTableName));
  // Must follow the claim: only while it is held can a table found here be a leftover and not one
  // that another PC is filling.
  if (table.Exists()) table.DeleteTable();  // what an interrupted run left
  DefinePostNoTable(table);
  table.CreateTable();
  FWaitDialog->Start();
  try {
    table.Open();
    const int stored = FillImportTable(table, lines, states, selectStates);
    table.Close();
    // An empty file, or one without a row of the chosen prefectures, never empties the table.
    if (stored == 0) {
      // Tells apart a file whose lines all belong to other prefectures from one without any lines,
      // for the message.
      bool anyLine = false;
      for (int i = 0; i < lines.Count() && !anyLine; ++i) anyLine = !lines[i].trimmed().isEmpty();
      throw Exception(anyLine && selectStates
                          ? U("郵便番号データのファイル %1 には、選んだ都道府県の郵便番号がありません。\r\n"
                              "郵便番号データは変更されていません。").arg(fileName)
                          : U("郵便番号データのファイル %1 には郵便番号の行がありません。\r\n"
                              "郵便番号データは変更されていません。郵便局の郵便番号データ（CSV）を選んでください。")
                                .arg(fileName));
    }
    // The whole file was read: the new table takes the old one's place in one step.
    TDbTransaction tx(*s);
    TTable old;
    old.SetDatabaseName(DataFolder);
    old.SetTableName(F(TableName));
    // At the first import there is no old table. Otherwise it has to go before the rename, which
    // needs its name, and both steps share one transaction so that a failure between them does not
    // leave the program without postal data.
    if (old.Exists()) old.DeleteTable();
    table.RenameTable(TDbSession::StripTableName(F(TableName)));
    tx.Commit();
  } catch (...) {
    // Kept aside so that the cleanup can run first and an error in it cannot replace the real one.
    // The swap's transaction object is already destroyed here, as it lives inside the try block.
    const std::exception_ptr error = std::current_exception();
    try {
      table.Close();
      if (table.Exists()) table.DeleteTable();
    } catch (...) {
      // the next import replaces what is left
    }
    if (FWaitDialog->Form()) FWaitDialog->Form()->hide();
    try {
      // An abort becomes a message and a normal return; any other exception passes through to the
      // caller.
      std::rethrow_exception(error);
    } catch (const TPostNoImportAborted&) {
      ShowMessage(U("処理は中断されました。\r\n郵便番号データは変更されていません。"));
    }
  }
}
