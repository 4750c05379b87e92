// Every save procedure writes its own section's saved keys and nothing else: the file is
// compared byte for byte before and after, and a restart reads the changed values back.

#include "SettingsTestSupport.h"

#include "core/settings/EnvironmentSections.h"
#include "platform/inifile/IniFiles.h"
#include "platform/rtl/Colors.h"
#include "platform/rtl/Cp932.h"

#include <QFile>

#include <cmath>
#include <functional>

namespace vesmar::test {
namespace {

// A different valid value of the key's kind.
TKeyValue Changed(TKeyKind kind, const TKeyValue& v) {
  // std::get throws if the variant holds another type than the one named, so a table entry whose
  // kind does not fit its field stops the test here.
  switch (kind) {
    case TKeyKind::Bool:
      return !std::get<bool>(v);
    case TKeyKind::Byte:
      // The sum is an int, and the cast brings it back into a byte: 255 becomes 0, which is still
      // a different value.
      return static_cast<uint8_t>(std::get<uint8_t>(v) + 1);
    case TKeyKind::Int:
      return std::get<int>(v) - 3;
    case TKeyKind::Color:
      // Two colours are enough: red turns blue and everything else turns red, so the result cannot
      // equal the input.
      return std::get<int>(v) == clRed ? clBlue : clRed;
    case TKeyKind::Float:
      return std::get<double>(v) + 0.25;
    case TKeyKind::Float5:
      return std::get<float>(v) + 0.25f;
    case TKeyKind::Time:
    case TKeyKind::TimeLong:
      // Times are fractions of a day, so this adds one hour. fmod drops a completed day: 23:30
      // becomes 0:30 instead of a value above 1.
      return std::fmod(std::get<double>(v) + 1.0 / 24, 1.0);
    case TKeyKind::DateTime:
      // A day and a half moves both the date and the clock time, so losing either part in the file
      // shows up.
      return std::get<double>(v) + 1.5;
    case TKeyKind::DateYmd:
    case TKeyKind::DateOrEmpty:
      // floor takes off a time of day, which a date key does not store. 400 days is longer than
      // any year, so the year changes as well, and an empty date held as 0 becomes a real one.
      return std::floor(std::get<double>(v)) + 400;
    case TKeyKind::Text:
    case TKeyKind::TextAnyBR:
      // The added line break makes the save use its one-line form; written raw, the break would
      // split the value over two lines of the file.
      return std::get<QString>(v) + QStringLiteral("\r\n二行目");
    case TKeyKind::Scrambled:
    case TKeyKind::MailScrambled:
      // The old value plays no part. The fixed password mixes kanji, an equals sign and a double
      // quote, characters that could upset an INI line if they were stored as they stand.
      return QStringLiteral("秘密=pw\"");
    case TKeyKind::String:
    case TKeyKind::Path:
      // Half-width katakana take one byte each in CP932 and kanji take two, so both widths go
      // through the file, along with a comma inside a plain string.
      return std::get<QString>(v) + QStringLiteral("ｶﾅ,漢字");
    case TKeyKind::Set: {
      TIntSet s = std::get<TIntSet>(v);
      // Flips the membership of item 1, so the set differs whatever it held: {1, 6, 7} becomes {6,
      // 7}, and an empty set becomes {1}.
      s.Contains(1) ? s.Exclude(1) : s.Include(1);
      return s;
    }
  }
  // Reached only by a kind without a case above. It hands the value back unchanged, so a new kind
  // needs its own case to be tested.
  return v;
}

// The two functions hide the record type, which lets cases for different records share one vector.
// ChangeAndSave has to run first and a restart has to follow before Mismatches, which compares the
// reloaded record with the copy ChangeAndSave kept.
struct SaveCase {
  QString Name;
  QString Section;
  QStringList Keys;  // keys the procedure writes
  std::function<void()> ChangeAndSave;
  std::function<QStringList()> Mismatches;  // after a restart
};

// ignore: keys whose read-back the load changes on purpose.
template <class R>
SaveCase MakeCase(const char* name, const TKeyTable<R>& table, R& (*record)(TVesmarEnvironment&),
                  std::function<void(const R&)> save, unsigned required = kfSaved, QStringList ignore = {}) {
  // Both functions below hold this pointer, so the copy outlives MakeCase and stays shared even
  // when the SaveCase itself is copied.
  auto saved = std::make_shared<R>();
  SaveCase c;
  c.Name = QString::fromUtf8(name);
  c.Section = QString::fromUtf16(table.Section);
  // All bits of required must be set: with kfSaved | kfLockGroup, a key that has kfSaved alone is
  // left out and its line must then stay as it was.
  for (const auto& def : table.Keys)
    if ((def.Flags & required) == required) c.Keys << QString::fromUtf16(def.Key);
  // The table is captured by reference, so it must live as long as the case does.
  c.ChangeAndSave = [&table, record, save, saved, required] {
    // Works on a copy: the record in Environment changes only if the save procedure itself updates
    // it.
    R r = record(*Environment);
    // Fields without the required flags keep their loaded values in the record handed to the save.
    for (const auto& def : table.Keys)
      if ((def.Flags & required) == required)
        SetKeyField(r, def.Field, Changed(def.Kind, GetKeyField(r, def.Field)));
    *saved = r;
    save(r);
  };
  c.Mismatches = [&table, record, saved, required, ignore] {
    QStringList bad;
    // Environment is looked up when the function runs, not when the case is built, so this is the
    // record loaded by the latest start.
    const R& now = record(*Environment);
    for (const auto& def : table.Keys) {
      const QString key = QString::fromUtf16(def.Key);
      if ((def.Flags & required) != required || ignore.contains(key)) continue;
      // Both sides are compared in their file form, so a difference the file cannot hold does not
      // count. A time moved by 1/24 need not equal, bit for bit, the double read back from text
      // with whole seconds.
      const QString a = EncodeKeyValue(def.Kind, GetKeyField(*saved, def.Field), def.SetWrite);
      const QString b = EncodeKeyValue(def.Kind, GetKeyField(now, def.Field), def.SetWrite);
      if (a != b) bad << key + ": saved " + a + ", read " + b;
    }
    return bad;
  };
  return c;
}

// The lambda captures nothing, so it converts to the plain function pointer MakeCase takes. The
// conversion cannot take part in template deduction, which is why each case names its record type.
// "auto&" returns the member itself and not a copy.
#define REC(member) \
  [](TVesmarEnvironment & e) -> auto& { return e.member; }

std::vector<SaveCase> AllCases() {
  using T = TEnvironmentTables;
  // Procedures that take single values, or have further parameters, are wrapped in a lambda that
  // fits them to the one-record form. A saved key whose field is not passed on keeps its old text
  // and is reported by Mismatches.
  return {
      MakeCase<TReserveEnv>("SaveReserveEnv", T::Reserve(), REC(Reserve), SaveReserveEnv),
      MakeCase<TEasySearchCustomerEnv>("SaveEasySearchCustomerEnv", T::EasySearchCustomer(),
                                       REC(EasySearchCustomer),
                                       [](auto& r) {
                                         // The values go by position; two swapped arguments land
                                         // under each other's keys and are reported after the
                                         // restart, unless they happen to be equal.
                                         SaveEasySearchCustomerEnv(r.Last_Left, r.Last_Top, r.Last_Width,
                                                                   r.Last_Height, r.LastVisitColumnWidth);
                                       }),
      MakeCase<TNextMemoEnv>("SaveNextMemoEnv", T::NextMemo(), REC(NextMemo), SaveNextMemoEnv),
      MakeCase<TAttendanceListEnv>("SaveAttendanceListEnv", T::AttendanceList(), REC(AttendanceList),
                                   [](auto& r) { SaveAttendanceListEnv(r.LastDay, r.ShowWorkMinutes); }),
      MakeCase<TNumberDisplayEnv>("SaveNumberDisplayEnv", T::NumberDisplay(), REC(NumberDisplay),
                                  SaveNumberDisplayEnv),
      MakeCase<TMobileImportEnv>("SaveMobileImportEnv", T::MobileImport(), REC(MobileImport),
                                 SaveMobileImportEnv),
      MakeCase<TSlipEnv>("SaveSlipEnv", T::Slip(), REC(Slip), [](auto& r) { SaveSlipEnv(r); }, kfSaved,
                         {"LastSlipLoadSections"}),
      MakeCase<TSlipEnv>(
          "SaveSlipEnv lock only", T::Slip(), REC(Slip), [](auto& r) { SaveSlipEnv(r, {}, true); },
          kfSaved | kfLockGroup),
      MakeCase<TPayDialogEnv>(
          "SavePayDialogEnv", T::PayDialog(), REC(PayDialog),
          [](auto& r) { SavePayDialogEnv(r.Last_Left, r.Last_Top, r.Last_Width, r.Last_Height); }),
      MakeCase<TMoneyDialogEnv>("SaveMoneyDialogEnv", T::MoneyDialog(), REC(MoneyDialog),
                                [](auto& r) { SaveMoneyDialogEnv(r.SortDesc); }),
      MakeCase<TOffInputEnv>("SaveOffInputEnv", T::OffInput(), REC(OffInput),
                             [](auto& r) { SaveOffInputEnv(r.DivideType); }),
      MakeCase<TCheapSlipEditorEnv>("SaveCheapSlipEditorEnv", T::CheapSlipEditor(), REC(CheapSlipEditor),
                                    [](auto& r) { SaveCheapSlipEditorEnv(r.FontSize); }),
      MakeCase<TMenuDialogEnv>("SaveMenuDialogEnv", T::MenuDialog(), REC(MenuDialog), SaveMenuDialogEnv),
      MakeCase<TReceiptEnv>("SaveReceiptEnv", T::Receipt(), REC(Receipt), SaveReceiptEnv),
      MakeCase<TStaffDistributionEnv>(
          "SaveStaffDistributionEnv", T::StaffDistribution(), REC(StaffDistribution),
          [](auto& r) {
            SaveStaffDistributionEnv(r.Enabled, r.MaxStaffCount, r.ApplyMainStaffToFirst, r.InputByID);
          }),
      MakeCase<TCostEnv>("SaveCostEnv with ID", T::Cost(), REC(Cost), [](auto& r) { SaveCostEnv(r, true); }),
      MakeCase<TCardSystemEnv>("SaveCardSystemEnv", T::CardSystem(), REC(CardSystem), SaveCardSystemEnv),
      MakeCase<TCashDrawerEnv>("SaveCashDrawerEnv", T::CashDrawer(), REC(CashDrawer), SaveCashDrawerEnv),
      MakeCase<TMaintenanceEnv>(
          "SaveMaintenanceEnv", T::Maintenance(), REC(Maintenance),
          [](auto& r) { SaveMaintenanceEnv(r.Customer_CustomerKey_Setted, r.LastGenerationChecked); }),
      MakeCase<TSecurityEnv>("SaveSecurityEnv", T::Security(), REC(Security),
                             [](auto& r) { SaveSecurityEnv(r); }),
      MakeCase<TAccessControlEnv>("SaveAccessControlEnv", T::AccessControl(), REC(AccessControl),
                                  [](auto& r) { SaveAccessControlEnv(r); }, kfSaved,
                                  {"Enabled"}),  // off for this run: the shop is not in ApplyShops
      MakeCase<TCustomerEditorEnv>("SaveCustomerEditorEnv", T::CustomerEditor(), REC(CustomerEditor),
                                   [](auto& r) {
                                     SaveCustomerEditorEnv(r.HistorySortType, r.LastHistoryTab,
                                                           r.HistoryLoadType, r.AllowHistoryEdit);
                                   }),
      MakeCase<TCustomerInfoEnv>("SaveCustomerInfoEnv", T::CustomerInfo(), REC(CustomerInfo),
                                 SaveCustomerInfoEnv),
      MakeCase<TCustomerListEnv>("SaveCustomerListEnv", T::CustomerList(), REC(CustomerList),
                                 SaveCustomerListEnv),
      MakeCase<TCustomerSearchResultEnv>("SaveCustomerSearchResultEnv", T::CustomerSearchResult(),
                                         REC(CustomerSearchResult), SaveCustomerSearchResultEnv),
      MakeCase<TCustomerRankingEnv>("SaveCustomerRankingEnv", T::CustomerRanking(), REC(CustomerRanking),
                                    SaveCustomerRankingEnv),
      MakeCase<TReturnRateEnv>(
          "SaveReturnRateEnv", T::ReturnRate(), REC(ReturnRate),
          [](auto& r) { SaveReturnRateEnv(r.DefaultCycleID, r.FixedFontColor, r.UnFixedFontColor); }),
      MakeCase<TWorkAnalyzeEnv>("SaveWorkAnalyzeEnv", T::WorkAnalyze(), REC(WorkAnalyze),
                                [](auto& r) { SaveWorkAnalyzeEnv(r.TotalByMaster, r.RateType); }),
      MakeCase<TRankingEnv>("SaveRankingEnv", T::Ranking(), REC(Ranking), SaveRankingEnv),
      MakeCase<TRankingCrewEnv>("SaveRankingCrewEnv", T::RankingCrew(), REC(RankingCrew), SaveRankingCrewEnv),
      MakeCase<TCompareLastYearEnv>("SaveCompareLastYearEnv", T::CompareLastYear(), REC(CompareLastYear),
                                    SaveCompareLastYearEnv),
      MakeCase<TChartEnv>("SaveChartEnv", T::Chart(), REC(Chart), SaveChartEnv),
      MakeCase<TStaffMenuTotalEnv>("SaveStaffMenuTotalEnv", T::StaffMenuTotal(), REC(StaffMenuTotal),
                                   SaveStaffMenuTotalEnv),
      MakeCase<TStaffAdminEnv>("SaveStaffAdminEnv", T::StaffAdmin(), REC(StaffAdmin), SaveStaffAdminEnv),
      MakeCase<TABCEnv>("SaveABCEnv", T::ABC(), REC(ABC), SaveABCEnv),
      MakeCase<TNo1OfTodayEnv>("SaveNo1OfTodayEnv", T::No1OfToday(), REC(No1OfToday), SaveNo1OfTodayEnv),
      MakeCase<TItemAdminEnv>("SaveItemAdminEnv", T::ItemAdmin(), REC(ItemAdmin), SaveItemAdminEnv),
      MakeCase<TItemTotalEnv>("SaveItemTotalEnv", T::ItemTotal(), REC(ItemTotal), SaveItemTotalEnv),
      MakeCase<TSendMailEnv>("SaveSendMailEnv", T::SendMail(), REC(SendMail), SaveSendMailEnv),
      MakeCase<TCommunicateEnv>("SaveCommunicateEnv", T::Communicate(), REC(Communicate), SaveCommunicateEnv),
      MakeCase<TFTPEnv>("SaveFTPEnv", T::FTP(), REC(FTP), SaveFTPEnv),
      MakeCase<TBackupEnv>("SaveBackupEnv", T::Backup(), REC(Backup), SaveBackupEnv),
      MakeCase<TSalaryEnv>("SaveSalaryEnv", T::Salary(), REC(Salary), SaveSalaryEnv),
      MakeCase<TTotalForDorvelEnv>("SaveTotalForDorvelLastDay", T::TotalForDorvel(), REC(TotalForDorvel),
                                   [](auto& r) { SaveTotalForDorvelLastDay(r.LastDay); }),
      MakeCase<TOriginal_2Env>("SaveOriginal2Env", T::Original_2(), REC(Original_2), SaveOriginal2Env),
      MakeCase<TOriginal_13Env>("SaveOriginal13Env", T::Original_13(), REC(Original_13), SaveOriginal13Env),
      MakeCase<TOriginal_21Env>("SaveOriginal21Env", T::Original_21(), REC(Original_21), SaveOriginal21Env),
  };
}

// The lines of the file with the given keys of the section left out (as hex of the bytes).
std::string LinesWithout(const QByteArray& bytes, const QString& section, const QStringList& keys) {
  QStringList out;
  QString current;
  for (QByteArray line : bytes.split('\n')) {
    // The carriage return is cut off, so a line that differs only in LF or CRLF counts as equal.
    if (line.endsWith('\r')) line.chop(1);
    const QByteArray t = line.trimmed();
    if (t.startsWith('[') && t.contains(']')) {
      // For "[Slip]" the bracket is at index 5, so mid(1, 4) gives "Slip". The name holds for the
      // lines below until the next header.
      current = FromCp932(t.mid(1, t.indexOf(']') - 1)).trimmed();
      if (SameText(current, section)) continue;  // a section the save had to add
    }
    // Searching the raw bytes works because the second byte of a CP932 character is never "=".
    // Lines without a key before the sign, such as garbage or blank ones, are kept and compared.
    const int eq = t.indexOf('=');
    if (eq > 0 && SameText(current, section) &&
        keys.contains(FromCp932(t.left(eq)).trimmed(), Qt::CaseInsensitive))
      continue;
    // "A=1" becomes "A=1|413d31": the text makes a failure readable, and the hex catches different
    // bytes that decode alike. A blank line becomes a lone "|", which the loop below removes at
    // the end of the file.
    out << FromCp932(line) + u'|' + QString::fromLatin1(line.toHex());
  }
  while (!out.isEmpty() && out.last() == u"|") out.removeLast();
  return out.join(u'\n').toStdString();
}

class SettingsSave : public SettingsTest {};

TEST_F(SettingsSave, EachProcedureChangesOnlyItsOwnKeysAndReadsBack) {
  // The cases can be built before the first Start because their functions touch Environment only
  // when called. Each case begins with a fresh fixture, so no save sees the changes of an earlier
  // one.
  for (SaveCase& c : AllCases()) {
    WriteIni(FixtureBytes());
    Start();
    // Read after Start, since loading may itself rewrite parts of the file, and those changes must
    // not be blamed on the save.
    const QByteArray before = ReadBytes(IniFile());
    c.ChangeAndSave();
    const QByteArray after = ReadBytes(IniFile());
    // Without this, a procedure that writes nothing would pass the next comparison.
    EXPECT_NE(before, after) << c.Name.toStdString();
    EXPECT_EQ(LinesWithout(before, c.Section, c.Keys), LinesWithout(after, c.Section, c.Keys))
        << c.Name.toStdString();
    TIniFile ini(IniFile());
    for (const QString& k : c.Keys)
      EXPECT_TRUE(ini.ValueExists(c.Section, k)) << c.Name.toStdString() << " " << k.toStdString();
    // After the save, neither the group nor other users may read the file, which also holds
    // passwords.
    EXPECT_EQ(QFile::permissions(IniFile()) & (QFileDevice::ReadGroup | QFileDevice::ReadOther),
              QFileDevice::Permissions())
        << c.Name.toStdString();
    // Loads the record anew from the file; otherwise Mismatches would look at values that never
    // left memory.
    Start();
    const QStringList bad = c.Mismatches();
    EXPECT_TRUE(bad.isEmpty()) << c.Name.toStdString() << ": " << bad.join("; ").toStdString();
  }
}

TEST_F(SettingsSave, SpecialForms) {
  WriteIni(FixtureBytes());
  Start();
  // Opened once, before the saves: the checks below rely on this object showing what later saves
  // write.
  TIniFile ini(IniFile());
  // the card rate is written with five decimals; a bad rate saved as 0.05
  SaveCardSystemEnv(Environment->CardSystem);
  EXPECT_EQ(ini.ReadString("CardSystem", "Rate", ""), "0.05000");
  // sets: only the written range; the kinds sets as comma lists
  SaveItemTotalEnv(Environment->ItemTotal);
  EXPECT_EQ(ini.ReadString("ItemTotal", "PriceOutKinds", ""), "5");
  EXPECT_EQ(ini.ReadString("ItemTotal", "CountInKinds", ""), "0,1,2,3");
  TSlipEnv slip = Environment->Slip;
  slip.CompletedCheckSections = {1, 6, 7};
  SaveSlipEnv(slip);
  // Items 6 and 7 lie outside the range written for this key. The range belongs to the key: the
  // next one keeps 8 and 9.
  EXPECT_EQ(ini.ReadString("Slip", "CompletedCheckSections", ""), "1");
  EXPECT_EQ(ini.ReadString("Slip", "LastSlipLoadSections", ""), "3,4,8,9");
  EXPECT_EQ(ini.ReadString("Slip", "CompletedColor", ""), "clRed");
  EXPECT_EQ(ini.ReadString("Slip", "LockTime", ""), "18:30:00");
  // times of the reservation book with two-digit hours
  SaveReserveEnv(Environment->Reserve);
  EXPECT_EQ(ini.ReadString("Reserve", "StartTime", ""), "09:00:00");
  EXPECT_EQ(ini.ReadString("Reserve", "EndTime", ""), "21:00:00");
  // multi-line text on one line
  SaveReceiptEnv(Environment->Receipt);
  EXPECT_EQ(ini.ReadString("Receipt", "HeaderText", ""), QStringLiteral("上の行<BR>下の行"));
  // the opening float's ID only with the flag
  TCostEnv cost = Environment->Cost;
  cost.MorningMoneyID = 99;
  cost.MorningMoneyPrice = 5;
  SaveCostEnv(cost, false);
  // The 99 set above is not written because the flag is false, so the file's 7 stays, while the
  // price is saved all the same.
  EXPECT_EQ(ini.ReadString("Cost", "MorningMoneyID", ""), "7");
  EXPECT_EQ(ini.ReadString("Cost", "MorningMoneyPrice", ""), "5");
  // the date of the generation check
  SaveMaintenanceEnv(true, EncodeDate(2024, 2, 29));
  EXPECT_EQ(ini.ReadString("Maintenance", "LastGenerationChecked", ""), "2024/02/29");
  // what the user wrote stays
  EXPECT_EQ(ini.ReadString("Slip", "UnknownSlipKey", ""), QStringLiteral("残す値"));
  EXPECT_EQ(ini.ReadString("MysterySection", "Foo", ""), "bar");
  EXPECT_TRUE(ReadBytes(IniFile()).contains("garbage line without equals\r\n"));
  EXPECT_TRUE(ReadBytes(IniFile()).startsWith(ToCp932(QStringLiteral("; 設定ファイル"))));
}

TEST_F(SettingsSave, OnDemandSectionsAndLists) {
  // The file has no [MenuDialog] and no [NextDayList], so the values expected from those come from
  // defaults.
  WriteIniText(QStringLiteral("[StaffMenuTotal]\nTechMenus=1,2\n[CustomerInfo]\nShowInfoToTop=1\n"));
  Start();
  EXPECT_TRUE(Environment->CustomerInfo.ShowInfoToTop);
  TStaffMenuTotalEnv smt;
  LoadStaffMenuTotalEnv(smt);
  EXPECT_EQ(smt.TechMenus, "1,2");
  EXPECT_TRUE(smt.ShowTotal);
  TMenuDialogEnv md;
  LoadMenuDialogEnv(md);
  EXPECT_EQ(md.CardWidth, 100);
  TStringList days;
  LoadNextDayList(days, false);
  EXPECT_EQ(days.Count(), 0);
  LoadNextDayList(days, true);
  EXPECT_EQ(days.CommaText(), QStringLiteral("30日後=30,60日後=60,90日後=90,120日後=120"));
  // The four default entries exist in the list only; loading them does not add the section to the
  // file.
  EXPECT_FALSE(TIniFile(IniFile()).SectionExists("NextDayList"));
  // SaveSecurityEnv and SaveAccessControlEnv can write into another file
  TempFolder other;
  SaveAccessControlEnv(Environment->AccessControl, other.File("send.ini"));
  EXPECT_EQ(TIniFile(other.File("send.ini")).ReadString("AccessControl", "Enabled", ""), "0");
  // The plain password key is not written to the other file either.
  EXPECT_FALSE(TIniFile(other.File("send.ini")).ValueExists("AccessControl", "Password"));
}

}  // namespace
}  // namespace vesmar::test
