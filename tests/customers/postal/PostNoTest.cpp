// Postal codes: validation, the import of the postal service's CSV file (CP932, made by
// iconv), lookups with the candidate menu, and the old table kept when an import fails.
#include "../data/CustomerFolder.h"

#include "customers/postal/PostNoDm.h"
#include "customers/postal/SelectStateDlgFm.h"
#include "platform/db/WorkTableClaim.h"
#include "platform/rtl/Cp932.h"
#include "ui/controls/VesmarDialogs.h"
#include "ui/controls/XvWaitDialog.h"

#include <QAction>
#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QTimer>

#include <signal.h>

namespace vesmar::test {
namespace {

QString PostNoFixture() {
  return qEnvironmentVariable("VESMAR_SOURCE_DIR") + QStringLiteral("/tests/customers/postal/fixtures/KEN_ALL_SAMPLE.CSV");
}

// A CSV file in CP932 made by iconv from UTF-8 lines.
void PostNoWriteCsv(const QString& fileName, const QStringList& lines) {
  const ProcessResult r = RunProgram(QStringLiteral("iconv"), {QStringLiteral("-f"), QStringLiteral("UTF-8"),
                                                               QStringLiteral("-t"), QStringLiteral("CP932")},
                                     (lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8());
  ASSERT_EQ(r.ExitCode, 0) << r.Err.toStdString();
  WriteBytes(fileName, r.Out);
}

QStringList PostNoColumn(TCustomerFolder& f, const char* sql) {
  QStringList out;
  for (const auto& r : f.Session().SelectRows(QString::fromUtf8(sql))) out << r[0].toString();
  return out;
}

void PostNoImportAll(const QString& file = PostNoFixture()) { GetDModulePostNo()->ImportPostNo(file, false); }

TEST(PostNoValidation, CodesAndMessages) {
  struct Row {
    const char* In;
    const char* Out;    // the code after validation
    const char* Error;  // the message raised, or nullptr
  } rows[] = {
      {"123-4567", "1234567", nullptr},
      {"100", "100", nullptr},
      {"12", "12", "少なくとも3桁入力してください"},
      {"1-2", "12", "少なくとも3桁入力してください"},
      {"000", "000", "不正な郵便番号です"},
      {"abc", "abc", "不正な郵便番号です"},
      {" 123", " 123", "不正な郵便番号です"},
  };
  for (const Row& r : rows) {
    QString code = QString::fromUtf8(r.In);
    try {
      TDModulePostNo::ValidatePostNo(code);
      EXPECT_EQ(r.Error, nullptr) << r.In;
    } catch (const EPostNoException& e) {
      ASSERT_NE(r.Error, nullptr) << r.In << ": " << e.what();
      EXPECT_STREQ(e.what(), r.Error) << r.In;
    }
    EXPECT_EQ(code, QString::fromUtf8(r.Out)) << r.In;
  }
}

TEST(PostNoImport, KantoOnlyKeepsLineNumbersAndSplitsBrackets) {
  TCustomerFolder f;
  TScriptedDialogs dialogs;
  QStringList offered;
  dialogs.Push(TDialogAnswer::FormDriven([&](QDialog& form) {
    auto& d = static_cast<TSelectStateDlg&>(form);
    for (int i = 0; i < d.CLBoxState->count(); ++i) offered << d.CLBoxState->item(i)->text();
    d.ComboAreaSelect->setCurrentIndex(0);  // none: OK is refused
    d.ComboAreaSelectChange();
    EXPECT_FALSE(d.ButtonOK->isEnabled());
    d.ComboAreaSelect->setCurrentIndex(d.ComboAreaSelect->findText(QStringLiteral("関東")));
    d.ComboAreaSelectChange();
    EXPECT_TRUE(d.ButtonOK->isEnabled());
    return int(mrOk);
  }));
  GetDModulePostNo()->ImportPostNo(PostNoFixture(), true);
  EXPECT_EQ(dialogs.Pending(), 0);
  ASSERT_EQ(offered.size(), 47);
  EXPECT_EQ(offered.front(), QStringLiteral("北海道"));
  EXPECT_EQ(offered.back(), QStringLiteral("沖縄県"));

  // Hokkaido (line 1) and Osaka (line 6) are left out; the serial numbers are the lines'.
  EXPECT_EQ(PostNoColumn(f, "SELECT SerialNo FROM P_No ORDER BY SerialNo").join(u','),
            QStringLiteral("2,3,4,5,7,8,9,10"));
  const auto row = [&](int serial, const char* field) {
    return f.Value(QStringLiteral("SELECT \"%1\" FROM P_No WHERE SerialNo = ?").arg(QString::fromLatin1(field)),
                   {serial});
  };
  EXPECT_EQ(row(5, "Town").toString(), QStringLiteral("本町"));
  EXPECT_EQ(row(5, "Town2").toString(), QStringLiteral("（１～３丁目）"));
  EXPECT_EQ(row(5, "StateCode").toInt(), 14);
  EXPECT_EQ(row(5, "CityCode").toInt(), 14101);
  EXPECT_EQ(row(5, "KanaTown").toString(), QStringLiteral("ﾎﾝﾁｮｳ(1-3ﾁｮｳﾒ)"));
  EXPECT_EQ(row(5, "HasChoume").toInt(), 1);
  EXPECT_EQ(row(5, "PostNo_Int").toInt(), 2300001);
  // An opening bracket without its closing one takes the rest; a closing one alone stays.
  EXPECT_EQ(row(8, "Town").toString(), QStringLiteral("大手町"));
  EXPECT_EQ(row(8, "Town2").toString(), QStringLiteral("（１丁目"));
  EXPECT_EQ(row(9, "Town").toString(), QStringLiteral("２丁目）"));
  EXPECT_TRUE(row(9, "Town2").isNull());
  EXPECT_EQ(row(9, "HasMultiPostNo").toInt(), 1);
  EXPECT_EQ(row(9, "IsKoaza").toInt(), 0);
  EXPECT_EQ(row(9, "HasChoume").toInt(), 1);
  EXPECT_EQ(row(9, "HasMultiTown").toInt(), 0);
  EXPECT_EQ(row(10, "StateCode").toInt(), 19);
  EXPECT_EQ(row(10, "UpdateStatus").toInt(), 2);
  EXPECT_EQ(row(10, "UpdateReason").toInt(), 3);
  EXPECT_EQ(row(10, "OldPostNo").toString(), QStringLiteral("400  "));
  EXPECT_FALSE(f.Session().TableExists(QStringLiteral("P_No_Import")));
  bool indexed = false;
  for (const TDbIndexInfo& i : f.Session().Indexes(QStringLiteral("P_No")))
    indexed = indexed || i.Fields == QStringList{QStringLiteral("PostNo")};
  EXPECT_TRUE(indexed);

  QStringList states;
  EXPECT_EQ(GetDModulePostNo()->GetStateList(states), 3);
  states.sort();
  EXPECT_EQ(states, (QStringList{QStringLiteral("山梨県"), QStringLiteral("東京都"), QStringLiteral("神奈川県")}));

  // Cancel in the prefecture dialog changes nothing.
  dialogs.Push(TDialogAnswer::Form(mrCancel));
  PostNoWriteCsv(f.File(QStringLiteral("other.csv")), {QStringLiteral(
      "\"47201\",\"900  \",\"9000001\",\"ｵｷﾅﾜｹﾝ\",\"ﾅﾊｼ\",\"ｺｳｴﾝ\",\"沖縄県\",\"那覇市\",\"公園\",0,0,0,0,0,0")});
  GetDModulePostNo()->ImportPostNo(f.File(QStringLiteral("other.csv")), true);
  EXPECT_EQ(f.Value(QStringLiteral("SELECT COUNT(*) FROM P_No")).toInt(), 8);
}

// The town area is split at its first opening bracket (full width before half width) and the
// first closing one after it (full width first); the lookup gives the town part with the
// bracketed part cleaned. Town2 holds 20 bytes.
TEST(PostNoImport, TheTownAreaSplitAtItsBrackets) {
  TCustomerFolder f;
  const struct {
    const char* Value;
    const char* Town;
    const char* Town2;
    const char* Address;  // the town part of the address
  } rows[] = {
      {"本町（１～３丁目）", "本町", "（１～３丁目）", "本町１～３丁目"},
      {"（大字なし）西", "", "（大字なし）", "大字なし"},
      {"北（あ）南（い）", "北", "（あ）", "北あ"},
      {"東）西（丁目", "東）西", "（丁目", "東）西丁目"},
      {"中央(1)", "中央", "(1)", "中央1"},
      {"中(1)央（２）", "中(1)央", "（２）", "中(1)央２"},
      {"中(1)央", "中", "(1)", "中1"},
      {"疑問?町", "疑問?町", "", "疑問?町"},
      {"本郷（１)２）", "本郷", "（１)２）", "本郷１２"},
      {"本郷(１）２)", "本郷", "(１）", "本郷１"},
      {"末尾（", "末尾", "（", "末尾"},
      {"町（ １丁目 ）", "町", "（ １丁目 ）", "町１丁目"},
      {"丸の内（その他）", "丸の内", "（その他）", "丸の内"},
      {"芝（記載なし）", "芝", "（記載なし）", "芝"},
      {"町（あいうえおかきく）", "町", "（あいうえおかきく）", "町あいうえおかきく"},
      {"町（あいうえおかきくけ）", "町", "（あいうえおかきくけ", "町あいうえおかきくけ"},
      {"千代田", "千代田", "", "千代田"},
  };
  QStringList lines;
  for (size_t i = 0; i < std::size(rows); ++i)
    lines << QStringLiteral("\"13101\",\"100  \",\"%1\",\"ﾄｳｷｮｳﾄ\",\"ﾁﾖﾀﾞｸ\",\"ﾁﾖﾀﾞ\",\"東京都\",\"千代田区\",\"%2\","
                            "0,0,0,0,0,0")
                 .arg(1000101 + int(i))
                 .arg(QString::fromUtf8(rows[i].Value));
  PostNoWriteCsv(f.File(QStringLiteral("towns.csv")), lines);
  PostNoImportAll(f.File(QStringLiteral("towns.csv")));
  for (size_t i = 0; i < std::size(rows); ++i) {
    SCOPED_TRACE(rows[i].Value);
    const int serial = int(i) + 1;
    EXPECT_EQ(f.Value(QStringLiteral("SELECT IFNULL(Town, '') FROM P_No WHERE SerialNo = ?"), {serial}).toString(),
              QString::fromUtf8(rows[i].Town));
    EXPECT_EQ(f.Value(QStringLiteral("SELECT IFNULL(Town2, '') FROM P_No WHERE SerialNo = ?"), {serial}).toString(),
              QString::fromUtf8(rows[i].Town2));
    EXPECT_EQ(GetDModulePostNo()->GetAddressOfPostNo(QString::number(1000101 + int(i))),
              QStringLiteral("東京都千代田区") + QString::fromUtf8(rows[i].Address));
  }
}

TEST(PostNoLookup, AddressesCandidatesAndTheMenu) {
  TCustomerFolder f;
  TDModulePostNo* m = GetDModulePostNo();
  EXPECT_EQ(m->GetAddressOfPostNo(QStringLiteral("230-0001")), QString());  // no table yet
  EXPECT_FALSE(m->PopupAddressesOfPostNo(QStringLiteral("2300001"), nullptr, AllPostNoAddressParts));
  PostNoImportAll();

  EXPECT_EQ(m->GetAddressOfPostNo(QStringLiteral("230-0001")), QStringLiteral("神奈川県横浜市鶴見区本町１～３丁目"));
  EXPECT_EQ(m->GetAddressOfPostNo(QStringLiteral("23000019")), QStringLiteral("神奈川県横浜市鶴見区本町１～３丁目"));
  EXPECT_EQ(m->GetAddressOfPostNo(QStringLiteral("105-0011")), QStringLiteral("東京都港区芝公園"));  // その他 dropped
  EXPECT_EQ(m->GetAddressOfPostNo(QStringLiteral("1000005")), QString());  // two town areas
  EXPECT_THROW(m->GetAddressOfPostNo(QStringLiteral("12")), EPostNoException);

  struct Selected {
    QString Post1, Post2, Address;
    int Calls = 0;
  } got;
  m->OnSelectAddress = [&](TDModulePostNo*, const QString& p1, const QString& p2, const QString& address) {
    got = {p1, p2, address, got.Calls + 1};
  };
  QLineEdit edit;
  // One match fills the caller's fields without a menu, with the parts asked for.
  EXPECT_TRUE(m->PopupAddressesOfPostNo(QStringLiteral("230-0001"), &edit, apCity | apTown));
  EXPECT_EQ(got.Calls, 1);
  EXPECT_EQ(got.Post1, QStringLiteral("230"));
  EXPECT_EQ(got.Post2, QStringLiteral("0001"));
  EXPECT_EQ(got.Address, QStringLiteral("横浜市鶴見区本町１～３丁目"));

  // A prefix matches every code that begins with it; the menu lists them in code order.
  EXPECT_TRUE(m->PopupAddressesOfPostNo(QStringLiteral("100"), &edit, apTown));
  EXPECT_EQ(got.Calls, 1);
  QStringList captions;
  for (QAction* a : m->PopupAddress()->actions()) captions << a->text();
  EXPECT_EQ(captions, (QStringList{QStringLiteral("100-0001 千代田"), QStringLiteral("100-0004 大手町１丁目"),
                                   QStringLiteral("100-0004 ２丁目）"), QStringLiteral("100-0005 丸の内次のビルを除く"),
                                   QStringLiteral("100-0005 丸の内")}));
  // Six digits are still a prefix: both codes of 100-000x.
  EXPECT_TRUE(m->PopupAddressesOfPostNo(QStringLiteral("100000"), &edit, apTown));
  EXPECT_EQ(m->PopupAddress()->actions().size(), 5);
  EXPECT_EQ(got.Calls, 1);
  m->PopupAddress()->actions().at(3)->trigger();
  EXPECT_EQ(got.Calls, 2);
  EXPECT_EQ(got.Post1 + u'-' + got.Post2, QStringLiteral("100-0005"));
  EXPECT_EQ(got.Address, QStringLiteral("丸の内次のビルを除く"));
  m->PopupAddress()->hide();

  // By address text: the text is a value, never part of the statement.
  EXPECT_TRUE(m->PopupPostNosOfAddress(QStringLiteral("芝公園"), &edit, AllPostNoAddressParts));
  EXPECT_EQ(got.Calls, 3);
  EXPECT_EQ(got.Post1 + got.Post2, QStringLiteral("1050011"));
  EXPECT_TRUE(m->PopupPostNosOfAddress(QStringLiteral("本町"), &edit, AllPostNoAddressParts));
  EXPECT_EQ(m->PopupAddress()->actions().size(), 3);  // 神奈川, 大阪, 山梨
  m->PopupAddress()->hide();
  EXPECT_FALSE(m->PopupPostNosOfAddress(QStringLiteral("x' OR '1'='1"), &edit, AllPostNoAddressParts));
  // "%" and "_" are characters of the text, not wildcards over every address.
  for (const char* text : {"%", "_", "本%町", "\\"})
    EXPECT_FALSE(m->PopupPostNosOfAddress(QString::fromUtf8(text), &edit, AllPostNoAddressParts)) << text;
  EXPECT_EQ(got.Calls, 3);

  // A row without a postal code still splits at its tab: no code, the address whole.
  PostNoWriteCsv(f.File(QStringLiteral("nocode.csv")),
                 {QStringLiteral("\"13101\",\"100  \",\"\",\"ﾄｳｷｮｳﾄ\",\"ﾁﾖﾀﾞｸ\",\"ﾑﾊﾞﾝﾁ\",\"東京都\",\"千代田区\",\"無番地\",0,0,0,0,0,0")});
  PostNoImportAll(f.File(QStringLiteral("nocode.csv")));
  EXPECT_TRUE(m->PopupPostNosOfAddress(QStringLiteral("無番地"), &edit, AllPostNoAddressParts));
  EXPECT_EQ(got.Calls, 4);
  EXPECT_EQ(got.Post1 + got.Post2, QString());
  EXPECT_EQ(got.Address, QStringLiteral("東京都千代田区無番地"));
}

TEST(PostNoImportFailure, BadLineUnreadableFileAndAbortKeepTheOldTable) {
  TCustomerFolder f;
  PostNoImportAll();
  const int before = f.Value(QStringLiteral("SELECT COUNT(*) FROM P_No")).toInt();
  ASSERT_EQ(before, 10);
  const QString good = QStringLiteral(
      "\"47201\",\"900  \",\"9000001\",\"ｵｷﾅﾜｹﾝ\",\"ﾅﾊｼ\",\"ｺｳｴﾝ\",\"沖縄県\",\"那覇市\",\"公園\",0,0,0,0,0,0");
  const QString bad = QStringLiteral("\"47201\",\"900  \",\"9000002\",\"ｵｷﾅﾜｹﾝ\",\"ﾅﾊｼ\",\"ｺｳｴﾝ\",\"沖縄県\",\"那覇市\",\"公園\",0,0,0,0,0");
  PostNoWriteCsv(f.File(QStringLiteral("bad.csv")), {good, good, bad});
  try {
    GetDModulePostNo()->ImportPostNo(f.File(QStringLiteral("bad.csv")), false);
    ADD_FAILURE() << "a line with 14 values was accepted";
  } catch (const std::exception& e) {
    EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral("3 行目"))) << e.what();
  }
  EXPECT_EQ(f.Value(QStringLiteral("SELECT COUNT(*) FROM P_No")).toInt(), before);
  EXPECT_FALSE(f.Session().TableExists(QStringLiteral("P_No_Import")));

  EXPECT_THROW(GetDModulePostNo()->ImportPostNo(f.File(QStringLiteral("missing.csv")), false), Exception);
  EXPECT_EQ(f.Value(QStringLiteral("SELECT COUNT(*) FROM P_No")).toInt(), before);

  // Abort pressed while the first lines are read.
  QStringList many;
  for (int i = 0; i < 50; ++i) many << good;
  PostNoWriteCsv(f.File(QStringLiteral("many.csv")), many);
  TScriptedDialogs dialogs;
  dialogs.Push(TDialogAnswer::Message(mrOk));
  QTimer::singleShot(0, [] { GetDModulePostNo()->WaitDialog().Abort(true); });
  GetDModulePostNo()->ImportPostNo(f.File(QStringLiteral("many.csv")), false);
  EXPECT_EQ(dialogs.Pending(), 0);
  EXPECT_TRUE(dialogs.Last().Text.contains(QStringLiteral("中断"))) << dialogs.Last().Text.toStdString();
  EXPECT_EQ(f.Value(QStringLiteral("SELECT COUNT(*) FROM P_No")).toInt(), before);
  EXPECT_FALSE(f.Session().TableExists(QStringLiteral("P_No_Import")));

  // A file that reads whole replaces the table; empty lines add no row.
  PostNoWriteCsv(f.File(QStringLiteral("new.csv")), {good, QString(), good});
  GetDModulePostNo()->ImportPostNo(f.File(QStringLiteral("new.csv")), false);
  EXPECT_EQ(PostNoColumn(f, "SELECT SerialNo FROM P_No ORDER BY SerialNo").join(u','), QStringLiteral("1,3"));
}

// A file without one postal row never empties the table; a UTF-8 file (the postal
// service's newer form, with or without a byte-order mark) is read as UTF-8, not garbled;
// bytes in neither encoding are refused with the encodings expected.
TEST(PostNoImportFailure, EmptyFilesAreRefusedAndUtf8IsRead) {
  TCustomerFolder f;
  PostNoImportAll();
  ASSERT_EQ(f.Value(QStringLiteral("SELECT COUNT(*) FROM P_No")).toInt(), 10);
  const QByteArray line = QStringLiteral(
      "\"47201\",\"900  \",\"9000001\",\"ｵｷﾅﾜｹﾝ\",\"ﾅﾊｼ\",\"ｺｳｴﾝ\",\"沖縄県\",\"那覇市\",\"公園（１丁目）\",0,0,0,0,0,0\r\n")
                              .toUtf8();
  struct Row {
    const char* Name;
    QByteArray Bytes;
    const char* Refusal;  // part of the message, or nullptr when the file is imported
  };
  const Row rows[] = {
      {"0 bytes", QByteArray(), "郵便番号の行がありません"},
      {"blank lines only", "\r\n\r\n\r\n", "郵便番号の行がありません"},
      {"neither CP932 nor UTF-8", "\"\x85\x40\",\"\xFD\xFE\"\r\n", "文字コード"},
      {"UTF-8", line, nullptr},
      {"UTF-8 with a byte-order mark", "\xEF\xBB\xBF" + line, nullptr},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Name);
    const QString file = f.File(QStringLiteral("postal.csv"));
    WriteBytes(file, row.Bytes);
    if (row.Refusal) {
      try {
        GetDModulePostNo()->ImportPostNo(file, false);
        ADD_FAILURE() << "imported";
      } catch (const std::exception& e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QString::fromUtf8(row.Refusal))) << e.what();
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral("変更されていません"))) << e.what();
      }
      EXPECT_EQ(f.Value(QStringLiteral("SELECT COUNT(*) FROM P_No")).toInt(), 10) << "the old table was lost";
      EXPECT_FALSE(f.Session().TableExists(QStringLiteral("P_No_Import")));
    } else {
      GetDModulePostNo()->ImportPostNo(file, false);
      EXPECT_EQ(f.Value(QStringLiteral("SELECT COUNT(*) FROM P_No")).toInt(), 1);
      EXPECT_EQ(f.Value(QStringLiteral("SELECT State || City || Town || Town2 FROM P_No")).toString(),
                QStringLiteral("沖縄県那覇市公園（１丁目）"));
      EXPECT_EQ(f.Value(QStringLiteral("SELECT CityCode FROM P_No")).toInt(), 47201);
    }
  }
  // A file whose rows all lie outside the chosen prefectures keeps the table too, and says
  // so; an empty file imported for chosen prefectures says it holds no rows at all.
  TScriptedDialogs dialogs;
  const struct {
    const char* Name;
    QByteArray Bytes;
    const char* Refusal;
  } chosen[] = {
      {"only Okinawa, Kanto chosen", "\xEF\xBB\xBF" + line, "選んだ都道府県の郵便番号がありません"},
      {"0 bytes, Kanto chosen", QByteArray(), "郵便番号の行がありません"},
  };
  for (const auto& row : chosen) {
    SCOPED_TRACE(row.Name);
    dialogs.Push(TDialogAnswer::FormDriven([](QDialog& form) {
      auto& d = static_cast<TSelectStateDlg&>(form);
      d.ComboAreaSelect->setCurrentIndex(d.ComboAreaSelect->findText(QStringLiteral("関東")));
      d.ComboAreaSelectChange();
      return int(mrOk);
    }));
    const QString file = f.File(QStringLiteral("chosen.csv"));
    WriteBytes(file, row.Bytes);
    try {
      GetDModulePostNo()->ImportPostNo(file, true);
      ADD_FAILURE() << "imported";
    } catch (const std::exception& e) {
      EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QString::fromUtf8(row.Refusal))) << e.what();
    }
    EXPECT_EQ(dialogs.Pending(), 0);
    EXPECT_EQ(f.Value(QStringLiteral("SELECT COUNT(*) FROM P_No")).toInt(), 1);
  }
}

// A national file of lines enough that an import is still filling its table when it is
// killed (UTF-8 with a byte-order mark, as the postal service's newer files are).
void PostNoWriteLargeFile(const QString& fileName, int count) {
  QByteArray bytes = "\xEF\xBB\xBF";
  for (int i = 0; i < count; ++i)
    bytes += QStringLiteral("\"13101\",\"100  \",\"%1\",\"ﾄｳｷｮｳﾄ\",\"ﾁﾖﾀﾞｸ\",\"ﾁﾖﾀﾞ\",\"東京都\",\"千代田区\",\"千代田\",0,0,0,0,0,0\r\n")
                 .arg(1000000 + i)
                 .toUtf8();
  WriteBytes(fileName, bytes);
}

// The gauge moves in steps, but the last line is always reported, which completes the wait
// dialog (1,001 lines: steps of 2); an abort seen only at the last line ends nothing, as
// every line is read by then.
TEST(PostNoImport, TheLastLineCompletesTheImport) {
  TCustomerFolder f;
  PostNoWriteLargeFile(f.File(QStringLiteral("odd.csv")), 1001);
  PostNoImportAll(f.File(QStringLiteral("odd.csv")));
  EXPECT_TRUE(GetDModulePostNo()->WaitDialog().Completed());
  EXPECT_EQ(f.Value(QStringLiteral("SELECT COUNT(*) FROM P_No")).toInt(), 1001);

  PostNoWriteLargeFile(f.File(QStringLiteral("two.csv")), 2);
  TScriptedDialogs dialogs;
  QTimer::singleShot(0, [] { GetDModulePostNo()->WaitDialog().Abort(true); });
  PostNoImportAll(f.File(QStringLiteral("two.csv")));
  EXPECT_EQ(dialogs.Log().size(), 0) << "no abort reported";
  EXPECT_EQ(f.Value(QStringLiteral("SELECT COUNT(*) FROM P_No")).toInt(), 2);
}

}  // namespace

// The child role of PostNoInterruptedImport: imports the parent's large file into the
// parent's folder until it is killed.
TEST(PostNoImportChild, ImportsUntilKilled) {
  const QString folder = qEnvironmentVariable("VESMAR_POSTNO_IMPORT_CHILD");
  if (folder.isEmpty()) GTEST_SKIP() << "the child role of PostNoInterruptedImport.*";
  TCustomerFolder f(QString(), 1, folder);
  GetDModulePostNo()->ImportPostNo(f.File(QStringLiteral("large.csv")), false);
}

// An import killed half-way leaves its work table in the shared database; the next start
// drops it, but not while another PC's import holds it, and that import keeps a second one
// from starting. The postal data imported before stay as they were.
TEST(PostNoInterruptedImport, TheNextStartDropsWhatAKilledImportLeft) {
  TCustomerFolder f;
  PostNoImportAll();
  ASSERT_EQ(f.Value(QStringLiteral("SELECT COUNT(*) FROM P_No")).toInt(), 10);
  constexpr int kLines = 200000;
  PostNoWriteLargeFile(f.File(QStringLiteral("large.csv")), kLines);
  QProcess child;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("VESMAR_POSTNO_IMPORT_CHILD"), f.Path());
  child.setProcessEnvironment(env);
  child.setProcessChannelMode(QProcess::MergedChannels);
  child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=PostNoImportChild.*")});
  ASSERT_TRUE(child.waitForStarted(30000));
  const auto importRows = [&f] {
    return f.Session().TableExists(QStringLiteral("P_No_Import"))
               ? f.Value(QStringLiteral("SELECT COUNT(*) FROM P_No_Import")).toInt()
               : 0;
  };
  EXPECT_TRUE(WaitUntil([&] { return importRows() > 0 || child.state() == QProcess::NotRunning; }, 120000));
  ASSERT_EQ(child.state(), QProcess::Running) << child.readAll().toStdString();
  ::kill(static_cast<pid_t>(child.processId()), SIGKILL);
  ASSERT_TRUE(child.waitForFinished(30000));
  const int left = importRows();
  ASSERT_GT(left, 0);
  ASSERT_LT(left, kLines) << "the child finished before it was killed";

  {  // another PC's import runs now: its table stays, and a second import is refused
    const auto running = TWorkTableClaim::Take(f.DataFolder(), QStringLiteral("P_No_Import"));
    ASSERT_TRUE(running);
    EXPECT_FALSE(TDModulePostNo::ClearInterruptedImport(f.DataFolder()));
    EXPECT_EQ(importRows(), left);
    try {
      PostNoImportAll();
      ADD_FAILURE() << "a second import ran beside the first";
    } catch (const Exception& e) {
      EXPECT_TRUE(e.Message().contains(QStringLiteral("別のパソコンで郵便番号データをインポートしています")))
          << e.Message().toStdString();
    }
    EXPECT_EQ(importRows(), left);
  }
  EXPECT_TRUE(TDModulePostNo::ClearInterruptedImport(f.DataFolder()));
  EXPECT_FALSE(f.Session().TableExists(QStringLiteral("P_No_Import")));
  EXPECT_FALSE(TDModulePostNo::ClearInterruptedImport(f.DataFolder())) << "nothing left to drop";
  EXPECT_EQ(f.Value(QStringLiteral("SELECT COUNT(*) FROM P_No")).toInt(), 10);
  // The claim's side file lies in the data folder with the folder's sharing rights.
  EXPECT_TRUE(QFileInfo(f.DataFolder() + QStringLiteral("/P_No_Import.lck")).isFile());
}

}  // namespace vesmar::test
