// The load of the main INI file: defaults and conversions, the load-time rules, bad input
// and the "/INI" parameter.

#include "SettingsTestSupport.h"

#include "core/model/ShopClasses.h"
#include "core/settings/EnvironmentSecrets.h"
#include "core/support/LogFile.h"
#include "core/support/SharedLockFile.h"
#include "platform/inifile/IniFiles.h"
#include "platform/rtl/Colors.h"
#include "platform/rtl/Cp932.h"
#include "platform/rtl/Formats.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <functional>

#include <sys/stat.h>
#include <unistd.h>

namespace vesmar::test {
namespace {

// These helpers turn values of different types into text, so that one table of strings can check
// them all.
QString T(TDateTime t) { return FormatDateTime(QStringLiteral("hh:nn:ss"), t); }
QString B(bool b) { return b ? QStringLiteral("1") : QStringLiteral("0"); }
QString I(int64_t n) { return IntToStr(n); }
// A colour with a name comes out as that name and any other as hex. This is why the tables expect
// both "clRed" and "$00BCFCDE".
QString C(TColor c) { return ColorToString(c); }

// Get runs only when CheckRows is called, after the load. A getter may ignore its argument and
// read a global instead, as the rows for the opening float and the morning money do.
struct ValueRow {
  const char* Name;
  std::function<QString(const TVesmarEnvironment&)> Get;
  QString Expected;
};

// Needs a loaded Environment, so Start must come first. EXPECT lets the remaining rows run after a
// mismatch.
void CheckRows(const std::vector<ValueRow>& rows) {
  for (const ValueRow& r : rows) EXPECT_EQ(r.Get(*Environment), r.Expected) << r.Name;
}

class SettingsLoad : public SettingsTest {};

TEST_F(SettingsLoad, FixtureKeysConvertOrFallBackToTheirDefaults) {
  WriteIni(FixtureBytes());
  Start();
  // Every folder and file setting in the table is expected below this path.
  const QString tmp = Folder.Path();
  // Row names quote the file's text where it matters. "$" and "0x" both mark hexadecimal: 0x24 is
  // 2*16+4 = 36 and $3C is 3*16+12 = 60. A value that does not convert or lies outside its range
  // gives the default, so the time 25:00 becomes 09:00 and the rate "abc" becomes 0.05. Some keys
  // inherit from another section when they have no value of their own, such as
  // Slip.PayDialogWaitSec from [General] and Chart.ReturnMonths from the ranking settings.
  CheckRows({
      // hexadecimal integers, text in CP932
      {"General.CompanyID $1F", [](auto& e) { return I(e.CompanyID); }, "31"},
      {"General.ShopID 0x3", [](auto& e) { return I(e.ShopID); }, "3"},
      {"General.CompanyName", [](auto& e) { return e.CompanyName; }, QStringLiteral("サロン・テスト")},
      {"General.TaxRate", [](auto& e) { return FloatToStr(e.GetTaxRate()); }, "0.1"},
      {"General.RoundType out of byte range", [](auto& e) { return I(e.RoundType); }, "0"},
      {"General.Version", [](auto& e) { return I(e.Version); }, "3"},
      // folders: "\" read as "/", defaults from the program and data folders
      {"Database.DatabaseDir", [](auto& e) { return e.DatabaseDir; }, tmp + "/data"},
      {"Database.LockFileDir", [](auto& e) { return e.LockFileDir; }, tmp + "/data/Locks"},
      {"Database.TempDir", [](auto& e) { return e.TempDir; }, tmp + "/Temp"},
      {"Database.LogDir", [](auto& e) { return e.LogDir; }, tmp + "/Logs"},
      {"SaveLockFileName", [](auto& e) { return e.SaveLockFileName; }, tmp + "/data/Locks/save.lck"},
      {"LockFile.CheckInterval default", [](auto& e) { return I(e.CheckInterval); }, "2000"},
      {"SaveLock.MaxTryCount default", [](auto& e) { return I(e.MaxTryCount); }, "20"},
      {"ToolBar.ShowToolHint default", [](auto& e) { return B(e.ShowToolHint); }, "1"},
      // times
      {"Reserve.StartTime 25:00", [](auto& e) { return T(e.Reserve.StartTime); }, "09:00:00"},
      {"Reserve.EndTime empty", [](auto& e) { return T(e.Reserve.EndTime); }, "21:00:00"},
      {"Reserve.Span abc", [](auto& e) { return I(e.Reserve.Span); }, "10"},
      {"Reserve.RowsPerStaff $A", [](auto& e) { return I(e.Reserve.RowsPerStaff); }, "10"},
      {"Reserve.UnderGridHeight default", [](auto& e) { return I(e.Reserve.UnderGridHeight); }, "200"},
      {"Reserve.SaveLastSlip", [](auto& e) { return B(e.Reserve.SaveLastSlip); }, "0"},
      {"ShopDaily.DefaultOpenTime", [](auto& e) { return T(e.ShopDaily.DefaultOpenTime); }, "10:30:00"},
      {"ShopDaily.DefaultCloseTime default", [](auto& e) { return T(e.ShopDaily.DefaultCloseTime); },
       "23:00:00"},
      {"ShopDaily.IntervalMinutes -5", [](auto& e) { return I(e.ShopDaily.IntervalMinutes); }, "10"},
      {"Slip.LockTime", [](auto& e) { return T(e.Slip.LockTime); }, "18:30:00"},
      // slip
      {"Slip.LockHours 0x24", [](auto& e) { return I(e.Slip.LockHours); }, "36"},
      {"Slip.CompletedColor $ form", [](auto& e) { return C(e.Slip.CompletedColor); }, "clRed"},
      {"Slip.PayDialogWaitSec from General", [](auto& e) { return I(e.Slip.PayDialogWaitSec); }, "25"},
      {"Slip.GiftCaption default", [](auto& e) { return e.Slip.GiftCaption; }, QStringLiteral("商品券")},
      {"Slip.CustomerTypeOfShopCustomer default",
       [](auto& e) { return I(e.Slip.CustomerTypeOfShopCustomer); }, "1"},
      // colours
      {"ReturnRate.FixedFontColor", [](auto& e) { return C(e.ReturnRate.FixedFontColor); }, "clRed"},
      {"ReturnRate.UnFixedFontColor bad", [](auto& e) { return C(e.ReturnRate.UnFixedFontColor); }, "clGray"},
      {"CheapSlipEditor.LabelColor default", [](auto& e) { return C(e.CheapSlipEditor.LabelColor); },
       "$00BCFCDE"},
      {"No1OfToday.ShopColor default", [](auto& e) { return C(e.No1OfToday.ShopColor); }, "clBlue"},
      // multi-line texts
      {"Receipt.HeaderText <BR>", [](auto& e) { return e.Receipt.HeaderText; },
       QStringLiteral("上の行\r\n下の行")},
      {"Receipt.FooterText default", [](auto& e) { return e.Receipt.FooterText; },
       QStringLiteral("またのご来店をお待ちしております。")},
      {"CardSystem.DefaultMessage <br> any case", [](auto& e) { return e.CardSystem.DefaultMessage; },
       QStringLiteral("一行目\r\n二行目")},
      // card system
      {"CardSystem.Rate abc", [](auto& e) { return FormatFloat("0.00000", e.CardSystem.Rate); }, "0.05000"},
      {"CardSystem.PortName", [](auto& e) { return e.CardSystem.PortName; }, "COM3"},
      {"CardSystem.InfoDatabase from DatabaseDir", [](auto& e) { return e.CardSystem.InfoDatabase; },
       tmp + "/data"},
      {"CardSystem.UnitName default", [](auto& e) { return e.CardSystem.UnitName; }, QStringLiteral("ﾎﾟｲﾝﾄ")},
      {"CashDrawer.OpenChar default", [](auto& e) { return I(e.CashDrawer.OpenChar); }, "85"},
      {"CashDrawer.CallAppName default", [](auto& e) { return e.CashDrawer.CallAppName; }, "draweropen.exe"},
      // work process input type follows [General]
      {"WorkProcess.InputType from General", [](auto& e) { return I(e.WorkProcess.InputType); }, "2"},
      {"General.WorkProcessInputType after", [](auto& e) { return I(e.WorkProcessInputType); }, "2"},
      // customers and analyses
      {"Customer.InvalidCheckValue default", [](auto& e) { return I(e.Customer.InvalidCheckValue); }, "1000"},
      {"CustomerList.DisplayFields default", [](auto& e) { return e.CustomerList.DisplayFields; },
       "0,1,2,3,4,5,6,7"},
      {"CustomerRanking.ShowTotal missing", [](auto& e) { return B(e.CustomerRanking.ShowTotal); }, "0"},
      {"Chart.ReturnMonths from Ranking", [](auto& e) { return I(e.Chart.ReturnMonths); }, "6"},
      {"Chart.ReturnRateSpan from Ranking", [](auto& e) { return I(e.Chart.ReturnRateSpan); }, "120"},
      {"Chart.LargeCategoryID_Perm", [](auto& e) { return I(e.Chart.LargeCategoryID_Perm); }, "8"},
      {"StaffAdmin.MaxStaffID 99999", [](auto& e) { return I(e.StaffAdmin.MaxStaffID); }, "60000"},
      {"Maintenance.LastGenerationChecked abc",
       [](auto& e) { return FloatToStr(e.Maintenance.LastGenerationChecked); }, "0"},
      {"NumberDisplay.CheckInterval $3C", [](auto& e) { return I(e.NumberDisplay.CheckInterval); }, "60"},
      {"NumberDisplay.Modules default", [](auto& e) { return e.NumberDisplay.Modules; }, "Vesmar_N.exe"},
      {"Office.Caption default", [](auto& e) { return e.Office.Caption; }, QStringLiteral("本社")},
      {"ABC.Title default", [](auto& e) { return e.ABC.Title; }, QStringLiteral("ABC分析")},
      {"GUI.WavDir", [](auto& e) { return e.GUI.WavDir; }, tmp + "/WAV"},
      {"CameraSystem.PhotoDir", [](auto& e) { return e.CameraSystem->PhotoDir; }, tmp + "/Photo"},
      {"FingerAuth.FingerDataDir", [](auto& e) { return e.FingerAuth.FingerDataDir; }, tmp + "/Finger"},
      {"MobileImport.LastImportTime", [](auto& e) { return DateTimeToStr(e.MobileImport.LastImportTime); },
       "2013/05/06 7:08:09"},
      {"Target.Note sorted", [](auto& e) { return e.Target.Note; }, "first\r\nsecond\r\n"},
      {"Target.InputByShop default", [](auto& e) { return B(e.Target.InputByShop); }, "1"},
      {"Tools lines", [](auto& e) { return e.Tools->Text(); },
       QStringLiteral("電卓=calc.exe\r\nメモ=notepad.exe\r\n")},
      {"Cost.MorningMoneyID", [](auto& e) { return I(e.Cost.MorningMoneyID); }, "7"},
      {"opening float category", [](auto&) { return I(OpeningFloatCostCategoryID); }, "7"},
      {"morning money", [](auto&) { return FormatCurr(",0", GetMorningMoneyPrice()); }, "30,000"},
      {"Security unlocked", [](auto& e) { return B(e.Security.CustomerAccessUnlocked); }, "0"},
  });
}

// Sets are compared whole, so an element too many fails just as a missing one does.
TEST_F(SettingsLoad, SetsAndShopSwitches) {
  WriteIni(FixtureBytes());
  Start();
  const TVesmarEnvironment& e = *Environment;
  EXPECT_EQ(e.Slip.CompletedCheckSections, (TIntSet{1, 3}));
  EXPECT_EQ(e.Slip.CustomerInfos, (TIntSet{2, 4}));
  // LastSlipLoadSections missing: {3, 4}, plus 8 (ApplyLastTechDetail) and 9 (StaffDistribution)
  EXPECT_EQ(e.Slip.LastSlipLoadSections, (TIntSet{3, 4, 8, 9}));
  EXPECT_EQ(e.ItemTotal.PriceOutKinds, (TIntSet{5}));
  EXPECT_EQ(e.ItemTotal.CountInKinds, (TIntSet{0, 1, 2, 3}));  // empty gives the default set
  EXPECT_EQ(e.ItemTotal.UsedOutKinds, (TIntSet{0, 3}));
  EXPECT_TRUE(e.ShopUsesAllItemMenus(3));
  EXPECT_FALSE(e.ShopUsesAllItemMenus(4));
  // Slot 255 of the array is set, as the check two lines down shows, yet the method answers false
  // for 255 as for -1. It accepts a narrower range of shop numbers than the array can hold.
  EXPECT_FALSE(e.ShopUsesAllItemMenus(255));
  EXPECT_FALSE(e.ShopUsesAllItemMenus(-1));
  EXPECT_TRUE(e.ShopUseAllMenu_Item[255]);
  EXPECT_TRUE(e.HasRole(akFront));
  EXPECT_TRUE(e.HasRole(akSalary));
  EXPECT_FALSE(e.HasRole(akAdmin));
  // The summary joins the names of the active roles with a blank and leaves out the admin role,
  // which is off here.
  EXPECT_EQ(GetRoleSummary(), QStringLiteral("店舗機能 給与管理"));
}

// With the admin role, one shop in the list that takes prepaid cards is enough. Without it only
// the current shop counts, and having none means no.
TEST_F(SettingsLoad, PrepaidFollowsTheShopListOnAnAdminPcElseTheCurrentShop) {
  WriteIni(FixtureBytes());
  Start();
  ShopList->Clear();
  auto a = TShop::NewWithID(1, QStringLiteral("本店"));
  auto b = TShop::NewWithID(2, QStringLiteral("駅前店"));
  // Only the second shop takes prepaid cards. The first one is the current shop in both the admin
  // row and the shop PC row, so the differing answers come from the role alone.
  b->EnabledPrepaid = true;
  // The plain pointer is taken before release(), after which a.get() would be null.
  TShop* shopA = a.get();
  ShopList->Add(a.release());
  ShopList->Add(b.release());
  struct Row {
    const char* Name;
    bool Admin;
    TShop* Current;
    bool Expected;
  } rows[] = {
      {"admin, one shop takes prepaid cards", true, shopA, true},
      {"shop PC, its own shop does not", false, shopA, false},
      {"shop PC without a current shop", false, nullptr, false},
  };
  // The rows overwrite the global CurrentShop, so its value is kept and put back at the end.
  TShop* saved = CurrentShop;
  for (const Row& r : rows) {
    // The role is switched in the loaded settings without a new start, because IsPrepaidEnabled
    // looks at it when called.
    if (r.Admin)
      Environment->ApplicationKinds.Include(akAdmin);
    else
      Environment->ApplicationKinds.Exclude(akAdmin);
    CurrentShop = r.Current;
    EXPECT_EQ(IsPrepaidEnabled(), r.Expected) << r.Name;
  }
  CurrentShop = saved;
  ShopList->Clear();
}

TEST_F(SettingsLoad, CardSystemIsSwitchedOffInARemoteSessionUnlessAllowed) {
  struct Row {
    const char* Name;
    bool Remote;
    const char* OnTerminal;
    bool Expected;
  } rows[] = {{"local", false, "0", true}, {"remote", true, "0", false}, {"remote allowed", true, "1", true}};
  for (const Row& r : rows) {
    WriteIniText(QStringLiteral("[CardSystem]\nEnabled=1\nEnabledOnTerminal=%1\n").arg(r.OnTerminal));
    // Must be set before Start, since the load decides whether the card system stays on.
    Remote = r.Remote;
    Start();
    EXPECT_EQ(Environment->CardSystem.Enabled, r.Expected) << r.Name;
    // the file keeps the switch unless the card settings are saved
    EXPECT_EQ(TIniFile(IniFile()).ReadString("CardSystem", "Enabled", ""), "1") << r.Name;
  }
}

// The first start copies the general tax type into [OldTaxInfo]. From then on the two are
// independent, which the second start shows with 2 for old dates and 1 for new ones.
TEST_F(SettingsLoad, TaxTypeOfOldDatesIsFixedInTheFileAtFirstStart) {
  WriteIniText(QStringLiteral("[General]\nTaxType=2\n"));
  Start();
  EXPECT_EQ(TIniFile(IniFile()).ReadString("OldTaxInfo", "TaxType", ""), "2");
  // a later change of the general tax type leaves old dates alone
  TIniFile(IniFile()).WriteString("General", "TaxType", "1");
  Start();
  // The border lies between 31 March and 1 April 2014: the first date still has the old type, the
  // second the new one.
  EXPECT_EQ(Environment->GetTaxTypeOfDate(EncodeDate(2014, 3, 31)), 2);
  EXPECT_EQ(Environment->GetTaxTypeOfDate(EncodeDate(2014, 4, 1)), 1);
  // A time of day must not disturb the comparison of dates: 23:59 on 1 April still counts as that
  // day.
  EXPECT_EQ(Environment->GetTaxTypeOfDate(EncodeDateTime(2014, 4, 1, 23, 59, 0, 0)), 1);
  // Neither rate is in the INI text, so both are defaults.
  EXPECT_DOUBLE_EQ(Environment->OldTaxInfo.TaxRate, 0.05);
  EXPECT_DOUBLE_EQ(Environment->NewTaxInfo.TaxRate, 0.08);
  // Nothing was stored for this total yet, and it reads as 1; after the set, the stored 2 wins.
  EXPECT_EQ(GetTotalTaxType("ShopTotal"), 1);
  SetTotalTaxType("ShopTotal", 2);
  EXPECT_EQ(GetTotalTaxType("ShopTotal"), 2);
}

// Type 3 stands for the front, admin and salary roles. The load writes them out as single
// switches, the ones that are off included.
TEST_F(SettingsLoad, RolesFromTheApplicationTypeAreWrittenOnce) {
  WriteIniText(QStringLiteral("[General]\nApplicationType=3\n"));
  Start();
  EXPECT_TRUE(Environment->HasRole(akFront) && Environment->HasRole(akAdmin) &&
              Environment->HasRole(akSalary));
  EXPECT_FALSE(Environment->HasRole(akOffice));
  TIniFile ini(IniFile());
  const char* keys[][2] = {{"FRONT", "1"},      {"ADMIN", "1"},  {"OFFICE", "0"}, {"GVX", "0"},
                           {"GOODSSTORE", "0"}, {"SALARY", "1"}, {"MARZEL", "0"}};
  // The fallback "?" tells a key that was never written from one written as "0".
  for (auto& k : keys) EXPECT_EQ(ini.ReadString("ApplicationKind", k[0], "?"), k[1]) << k[0];
  // The second file lists FRONT only. The company number alone has to bring the Marzel role.
  WriteIniText(QStringLiteral("[General]\nCompanyID=86\n[ApplicationKind]\nFRONT=1\n"));
  Start();
  EXPECT_TRUE(Environment->HasMarzelRole());
}

// Shop 3 is not among the shops 1 and 2 the restriction applies to, so the load turns it off in
// memory and unlocks customer access with it.
TEST_F(SettingsLoad, AccessRestrictionOutsideItsShopsIsOffForTheRun) {
  WriteIniText(
      QStringLiteral("[ApplicationKind]\nFRONT=1\n[General]\nShopID=3\n[AccessControl]\nEnabled=1\n"
                     "ApplyShops=1,2\n[Security]\nHideCustomerAccess=1\n"));
  Start();
  EXPECT_FALSE(Environment->AccessControl.Enabled);
  EXPECT_FALSE(Environment->Security.HideCustomerAccess);
  EXPECT_TRUE(Environment->Security.CustomerAccessUnlocked);
  // The file must keep its 1. Otherwise the restriction could not come back at the second start,
  // once shop 3 is added to the list.
  EXPECT_EQ(TIniFile(IniFile()).ReadString("AccessControl", "Enabled", ""), "1");
  // Only the shop list changes here, so the different result below comes from that list and the
  // unchanged Enabled line.
  TIniFile(IniFile()).WriteString("AccessControl", "ApplyShops", "1,3");
  Start();
  EXPECT_TRUE(Environment->AccessControl.Enabled);
  EXPECT_FALSE(Environment->Security.CustomerAccessUnlocked);
}

TEST_F(SettingsLoad, CompanyRulesAndFolders) {
  WriteIniText(QStringLiteral("[General]\nCompanyID=76\nForceWorkDir=1\n[FingerAuth]\nEnabled=1\n"));
  Start();
  // The INI text has no [ABC] section; the company number switches the analysis on.
  EXPECT_TRUE(Environment->ABC.Enabled);
  // ForceWorkDir makes the program folder the working directory. The expected path is canonical
  // because the temporary folder may be reached through a symbolic link, which currentPath() shows
  // resolved.
  EXPECT_EQ(QDir::currentPath(), QFileInfo(Folder.Path()).canonicalFilePath());
  for (const char* dir : {"Database/Locks", "Temp", "Photo", "Finger"})
    EXPECT_TRUE(QFileInfo(Folder.File(dir)).isDir()) << dir;
  // The load creates its working folders but not the label folder; a missing one just means no
  // layouts.
  EXPECT_FALSE(QFileInfo(Folder.File("Labels")).exists());
  // The shared lock file belongs in the lock folder below the default database folder.
  EXPECT_EQ(SharedLockFile->FileName, Folder.File("Database/Locks/Locks.ini"));
}

// No INI file is written before Start, so every value below is a default, and any key found in the
// file afterwards was put there by the load.
TEST_F(SettingsLoad, MissingIniStartsWithDefaultsAndWritesOnlyTheLoadsOwnKeys) {
  Start();
  const TVesmarEnvironment& e = *Environment;
  EXPECT_EQ(e.ShopID, 1);
  EXPECT_EQ(e.CompanyName, QStringLiteral("(未設定)"));
  EXPECT_EQ(e.TaxType, 1);
  EXPECT_DOUBLE_EQ(e.GetTaxRate(), 0.08);
  EXPECT_TRUE(e.HasRole(akFront));
  // Just the plain default {3, 4}. The 8 and 9 seen with the fixture file come from two further
  // switches, which are not set here.
  EXPECT_EQ(e.Slip.LastSlipLoadSections, (TIntSet{3, 4}));
  EXPECT_EQ(e.Slip.EditPassword, QString());
  EXPECT_EQ(e.StaffAdmin.MaxStaffID, 60000);
  EXPECT_EQ(e.ProductName, "VESMAR");
  EXPECT_EQ(e.DefaultPrintLabelEnv->Name, QStringLiteral("標準ラベル"));
  EXPECT_EQ(e.GetPrintLabelEnv(), e.DefaultPrintLabelEnv.get());
  // Missing keys are normal and must not be reported; on failure the messages are printed.
  EXPECT_TRUE(e.LoadReport.Messages().isEmpty()) << e.LoadReport.Messages().join("\n").toStdString();
  TStringList sections;
  TIniFile(IniFile()).ReadSections(sections);
  // the load's own write-backs: the roles, the tax type of old dates, the ranking upload's
  // section for the send program
  EXPECT_EQ(sections.CommaText(), "ApplicationKind,OldTaxInfo,GVXRanking,GVXRanking_UploadURLList");
  // In Qt's permission flags 0x0070 covers read, write and execute for the group and 0x0007 the
  // same for others, so the mask 0x0077 must leave nothing.
  EXPECT_EQ(QFile::permissions(IniFile()) & 0x0077, QFileDevice::Permissions());  // owner only
  EXPECT_EQ(QFile::permissions(IniFile()) & (QFileDevice::ReadGroup | QFileDevice::ReadOther),
            QFileDevice::Permissions());
}

TEST_F(SettingsLoad, BadLinesUnknownSectionsAndBadValuesAreLoggedOnce) {
  QByteArray bytes = FixtureBytes();
  // The header without "]" opens no section, so it is reported as a line of [Slip], the last
  // section that was opened.
  bytes += "[Slip]\r\nEditPassword=\r\n[General\r\n";
  WriteIni(bytes);
  Start();
  // Read after the load, which is when the problems are logged.
  const QString log = ErrorLogText();
  struct Row {
    const char* Name;
    QString Text;
    // An exact number rather than "at least one", so that a problem reported twice fails as well.
    int Count;
  } rows[] = {
      // the line without "=" and the header without "]", both inside [Slip]
      {"broken lines", QStringLiteral("([Slip] セクション)は読めない"), 2},
      {"unknown section", QStringLiteral("[MysterySection]"), 1},
      {"bad integer", QStringLiteral("[Reserve] Span の値 \"abc\""), 1},
      {"bad byte", QStringLiteral("[General] RoundType の値 \"9999\""), 1},
      {"bad colour", QStringLiteral("[ReturnRate] UnFixedFontColor"), 1},
      {"bad float", QStringLiteral("[CardSystem] Rate"), 1},
      {"bad shop switch", QStringLiteral("[ShopUseAllMenu_Item] 4"), 1},
  };
  for (const Row& r : rows) EXPECT_EQ(log.count(r.Text), r.Count) << r.Name << "\n" << log.toStdString();
  // empty and missing values are no problems; the line's text is never logged
  EXPECT_FALSE(log.contains("EndTime"));
  // This word stands in the fixture's unreadable line. The message may name the section but not
  // repeat the text, which could hold anything.
  EXPECT_FALSE(log.contains("garbage"));
  // Each message of the load report appears in the log exactly once, under the tag for settings.
  EXPECT_EQ(log.count(QStringLiteral("[設定]")), Environment->LoadReport.Messages().size());
}

TEST_F(SettingsLoad, SecretsNeverReachTheLog) {
  WriteIniText(QStringLiteral("[Security]\nCustomerAccessPassword=\n[Slip]\nEditPassword=~Xzz@\n"));
  // a secret whose value does not convert would be reported without its value; a
  // scrambled text always reads, so nothing at all is reported for it
  Start();
  // Looks for the start of the stored text, which must not show up even in its scrambled form.
  EXPECT_FALSE(ErrorLogText().contains("~Xzz"));
  // The scrambled text was read as a password, not dropped as unreadable.
  EXPECT_FALSE(Environment->Slip.EditPassword.isEmpty());
  // The message function is called directly with its secret flag set, since no load in this test
  // leads to it. The value must be left out of the text.
  EXPECT_EQ(BadValueMessage("Slip", "EditPassword", "geheim", true).contains("geheim"), false);
}

// Three states in turn: no password of its own, so the fallback applies; an own password, which
// wins; and the own one cleared, which brings the fallback back. The fallback line has to survive
// the saves for the last step to work.
TEST_F(SettingsLoad, EditPasswordFallsBackToTheInstallationsPassword) {
  WriteIniText(QStringLiteral("[Slip]\nFallbackEditPassword=%1\n")
                   .arg(EncodeStoredPassword(QStringLiteral("inst-pw"), TScrambleForm::Slip)));
  Start();
  EXPECT_EQ(Environment->Slip.EditPassword, "inst-pw");
  // The copy carries the fallback in EditPassword, just as a settings dialog would hand it back.
  TSlipEnv slip = Environment->Slip;
  SaveSlipEnv(slip);  // the fallback is not written as this PC's password
  // The result is an empty value, not a missing key, which would give "?".
  EXPECT_EQ(TIniFile(IniFile()).ReadString("Slip", "EditPassword", "?"), "");
  slip.EditPassword = QStringLiteral("店長の鍵");
  SaveSlipEnv(slip, QString(), true);
  // The file must hold the scrambled form, never the password as typed. The start after it proves
  // that this form can be read back.
  EXPECT_NE(TIniFile(IniFile()).ReadString("Slip", "EditPassword", ""), slip.EditPassword);
  Start();
  EXPECT_EQ(Environment->Slip.EditPassword, QStringLiteral("店長の鍵"));
  slip.EditPassword.clear();
  // Saving an empty password clears the stored one, so the next start falls back again.
  SaveSlipEnv(slip);
  Start();
  EXPECT_EQ(Environment->Slip.EditPassword, "inst-pw");
}

TEST_F(SettingsLoad, IniParameterReplacesTheMainFile) {
  // A second folder, apart from the program folder, shows which files follow the INI file and
  // which stay behind.
  TempFolder other;
  WriteBytes(other.File("a.ini"), ToCp932(QStringLiteral("[General]\r\nShopID=42\r\nForceWorkDir=0\r\n")));
  // The switch stands behind another parameter, so its position must not matter.
  Start({QStringLiteral("OffLine"), QStringLiteral("/INI=") + other.File("a.ini")});
  EXPECT_EQ(Environment->ShopID, 42);
  // The name is kept in canonical form, so the comparison needs it too.
  EXPECT_EQ(EnvironmentFileName, QFileInfo(other.File("a.ini")).canonicalFilePath());
  // The send list does not follow the switch; it stays in the program folder.
  EXPECT_EQ(SendListFileName, Folder.File("Vesmar_R.ini"));
  EXPECT_FALSE(QFile::exists(IniFile()));  // nothing written into the program folder
  CheckProgramVersion("1.2.3", true);
  // The version record, in contrast, is kept beside the INI file that was named.
  EXPECT_TRUE(QFile::exists(other.File("ProgramVersion.ini")));
  // With no record yet, the last version reads "0" and the run counts as an upgrade. The second
  // call finds 1.2.3 recorded and reports no change.
  EXPECT_TRUE(IsVersionUp);
  EXPECT_EQ(LastProgramVersion, "0");
  CheckProgramVersion("1.2.3", true);
  EXPECT_FALSE(IsVersionUp);
  EXPECT_EQ(LastProgramVersion, "1.2.3");

  struct Row {
    const char* Name;
    QString Value;
    const char* Message;
  } rows[] = {{"missing file", other.File("none.ini"), "見つかりません"},
              {"a folder", other.Path(), "見つかりません"}};
  for (const Row& r : rows) {
    // The settings of the previous run must be gone first; otherwise the null check after the
    // failed load would prove nothing.
    FinalizeEnvironments();
    // Caught by hand because the message is checked too: it has to say what is wrong and name the
    // path given.
    try {
      // The switch is written in small letters here, so its case must not matter either.
      InitializeEnvironments({QStringLiteral("/ini=") + r.Value}, Folder.Path());
      ADD_FAILURE() << r.Name << ": no error";
    } catch (const EInOutError& e) {
      EXPECT_TRUE(e.Message().contains(QString::fromUtf8(r.Message))) << r.Name << e.Message().toStdString();
      EXPECT_TRUE(e.Message().contains(r.Value)) << r.Name;
    }
    // A refused INI file must not leave half-loaded settings behind.
    EXPECT_EQ(Environment, nullptr) << r.Name;
    // Matters for the folder row: naming a folder must not lead to a default INI file being
    // created in it.
    EXPECT_FALSE(QFile::exists(r.Value + "/Vesmar_J.ini")) << r.Name;
  }
  // no switch means the program folder's file; a switch without a name is refused
  EXPECT_EQ(MainIniFileNameFromCommandLine({"OffLine"}, Folder.Path()), Folder.File("Vesmar_J.ini"));
  // A value of blanks only counts as no name.
  for (const char* empty : {"/INI=", "/INI= "})
    EXPECT_THROW(MainIniFileNameFromCommandLine({QString::fromLatin1(empty)}, Folder.Path()), EInOutError) << empty;
}

TEST_F(SettingsLoad, StandingLogsAndSaveLock) {
  WriteIniText(QStringLiteral("[Front]\nEnabledLog=1\n[Database]\nDataShared=1\n"));
  ForceDirectories(Folder.File("Database/Locks"));
  // A lock file with content has to exist before the start, which is why its folder is created by
  // hand above.
  WriteBytes(Folder.File("Database/Locks/save.lck"), "old");
  Start();
  // This log exists only while its switch is on; the other two are there without one.
  ASSERT_NE(FrontLog, nullptr);
  EXPECT_TRUE(FrontLog->TimeStamp);
  EXPECT_EQ(ErrorLog->FileName, Folder.File("Logs/VESMAR_Error.log"));
  EXPECT_EQ(OnlineLog->FileName, Folder.File("Logs/VESMAR_Online.log"));
  // The start empties the save lock file, so the old content is gone.
  EXPECT_EQ(ReadBytes(Folder.File("Database/Locks/save.lck")), QByteArray());
  // The second start has the switch off. The pointer must be null again and not still refer to the
  // log of the first run.
  WriteIniText(QStringLiteral("[Front]\nEnabledLog=0\n"));
  Start();
  EXPECT_EQ(FrontLog, nullptr);
}

}  // namespace
// The child role of SettingsProgramVersion: loads the settings the parent names and records
// a version, as the main window does at its start.
TEST(SettingsProgramVersionChild, RecordsTheVersion) {
  // The variable is set only by the parent test. In an ordinary run this test is skipped and
  // touches nothing.
  const QString ini = qEnvironmentVariable("VESMAR_PROGRAM_VERSION_CHILD");
  if (ini.isEmpty()) GTEST_SKIP() << "the child role of SettingsProgramVersion.*";
  // The INI file's own folder is passed as the program folder, so without the rule under test the
  // record would land there.
  InitializeEnvironments({QStringLiteral("/INI=") + ini}, QFileInfo(ini).absolutePath());
  CheckProgramVersion(QStringLiteral("2.0.0"), true);  // never raises
  // The parent searches the output for this line. It shows where the record went and which version
  // was found before the new one was stored.
  std::printf("file=%s last=%s\n", ProgramVersionFileName().toUtf8().constData(), LastProgramVersion.toUtf8().constData());
  FinalizeEnvironments();
}

// Settings in a folder this user may read but not change (the administrator's, beside the
// program): the record of the versions run goes to the user's configuration, starting from
// the record beside the settings; nothing is written into their folder.
TEST(SettingsProgramVersion, ASettingsFolderOfRootKeepsTheRecordInTheUsersConfiguration) {
  if (::geteuid() != 0) GTEST_SKIP() << "a folder of root and a second user need root";
  // The folder belongs to root. Mode 0755 set on the next line lets the second user pass through
  // it without being able to change it.
  TempFolder f;
  ::chmod(QFile::encodeName(f.Path()).constData(), 0755);
  const QString settings = f.File(QStringLiteral("settings")), salon = f.File(QStringLiteral("salon")),
                home = f.File(QStringLiteral("home"));
  for (const QString& dir : {settings, salon, home}) QDir().mkpath(dir);
  const QString ini = settings + QStringLiteral("/Vesmar_J.ini");
  // All data folders point into salon, which the second user will own. Whatever the load creates
  // there cannot be mistaken for a write into the settings folder.
  WriteBytes(ini, QStringLiteral("[Database]\r\nDatabaseDir=%1/Data\r\nTempDir=%1/Temp\r\nLabelDir=%1/Labels\r\n"
                                 "LogDir=%1/Logs\r\nPhotoDir=%1/Photo\r\n")
                      .arg(salon)
                      .toUtf8());
  // The older record the child has to start from. It must not be changed by the run.
  WriteBytes(settings + QStringLiteral("/ProgramVersion.ini"), "[Program]\r\nLastVersion=1.0.0\r\nPreVersion=0.9\r\n");
  for (const QString& file : {ini, settings + QStringLiteral("/ProgramVersion.ini")})
    ::chmod(QFile::encodeName(file).constData(), 0644);
  ::chmod(QFile::encodeName(settings).constData(), 0755);
  // Only these two trees change hands; settings stays with root, readable but not writable for the
  // second user.
  for (const QString& own : {salon, home})
    RunProgram(QStringLiteral("chown"), {QStringLiteral("-R"), QStringLiteral("%1:%1").arg(SecondUserID), own});
  const QString program = QCoreApplication::applicationFilePath();
  // The second user must be able to reach the test program and both folders; if not, the test is
  // skipped with the reason.
  const QString unavailable = SecondUserUnavailable({program, settings, home});
  if (!unavailable.isEmpty()) GTEST_SKIP() << unavailable.toStdString();
  // Listed before the child runs, so that a file added or removed by it shows up in the comparison
  // at the end.
  const QStringList before = QDir(settings).entryList(QDir::Files);

  // The test program runs itself, filtered down to the child role. XDG_CONFIG_HOME and HOME point
  // into the test's own home folder, so no real configuration is read or written.
  const ProcessResult r = RunAsSecondUser(program, {QStringLiteral("--gtest_filter=SettingsProgramVersionChild.*")},
                                          {QStringLiteral("VESMAR_PROGRAM_VERSION_CHILD=") + ini,
                                           QStringLiteral("XDG_CONFIG_HOME=") + home + QStringLiteral("/.config"),
                                           QStringLiteral("HOME=") + home});
  ASSERT_EQ(r.ExitCode, 0) << r.Out.constData() << r.Err.constData();
  const QString own = home + QStringLiteral("/.config/Vesmar/ProgramVersion.ini");
  // 1.0.0 can only come from the record beside the settings, as the user's own record did not
  // exist before.
  EXPECT_TRUE(r.Out.contains(QStringLiteral("file=%1 last=1.0.0").arg(own).toUtf8())) << r.Out.constData();
  const TIniFile record(own);
  // Recording 2.0.0 moves the last version to PreVersion: 1.0.0 takes the place of 0.9.
  EXPECT_EQ(record.ReadString(QStringLiteral("Program"), QStringLiteral("LastVersion"), QString()), QStringLiteral("2.0.0"));
  EXPECT_EQ(record.ReadString(QStringLiteral("Program"), QStringLiteral("PreVersion"), QString()), QStringLiteral("1.0.0"));
  EXPECT_EQ(QDir(settings).entryList(QDir::Files), before);
  EXPECT_EQ(TIniFile(settings + QStringLiteral("/ProgramVersion.ini")).ReadString(QStringLiteral("Program"), QStringLiteral("LastVersion"), QString()),
            QStringLiteral("1.0.0"));
}

}  // namespace vesmar::test
