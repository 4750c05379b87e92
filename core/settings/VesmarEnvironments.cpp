/*
 * Loads the program's settings from the main INI file into one object and writes single sections
 * back on request. InitializeEnvironments finds the file, LoadEnvironment runs the key tables over
 * it in a fixed order, and only then is the object published as Environment and the standing
 * objects started; FinalizeEnvironments takes this down again. The save procedures write to the
 * file and leave the loaded object alone, so a caller that wants both must change both. The rest
 * gives display names, tax rates by date, tables by company number and a walk over the key tables
 * that also yields the known section names.
 */
#include "core/settings/VesmarEnvironments.h"

#include "platform/db/DbError.h"
#include "platform/inifile/IniDocument.h"

#include "platform/sys/UserKeyStore.h"
#include "platform/sys/XvWTSUtils.h"

#include "core/model/ShopClasses.h"
#include "core/settings/EnvironmentSecrets.h"
#include "core/settings/EnvironmentSections.h"
#include "core/settings/EnvironmentStartup.h"
#include "core/support/DModuleCustom.h"
#include "core/support/DModuleSecure.h"
#include "core/support/LogFile.h"
#include "core/support/XvUtils.h"
#include "platform/rtl/Cp932.h"
#include "platform/rtl/Formats.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

    // ---- globals ----
    TVesmarEnvironment* Environment = nullptr;
// Path of the main INI file. InitializeEnvironments sets it before the load, and the save
// procedures and on-demand loads use it unless they are given another name.
QString EnvironmentFileName;
QString SendListFileName;
TSharedLockFile* SharedLockFile = nullptr;
// Made before the load, which fills it only when it exists. It owns its layouts;
// Environment->CurrentPrintLabelEnv merely points at one of them.
TStringList* PrintLabelEnvs = nullptr;
// The three logs are null until StartStandingObjects runs and again after StopStandingObjects, and
// FrontLog stays null when its switch is off. Test them before use.
TLogFile* ErrorLog = nullptr;
TLogFile* OnlineLog = nullptr;
TLogFile* FrontLog = nullptr;
// This and the next two are filled by CheckProgramVersion, not by the load of the settings.
QString LastProgramVersion;
QString PreProgramVersion;
bool IsVersionUp = false;
// Starting value only: the load replaces it with Cost.MorningMoneyID.
int OpeningFloatCostCategoryID = 1;

// Time and text are joined without a gap, so the caller's text must begin with its own space.
// Before the start and after the end there is no log, and the line is dropped.
void AddErrorLogLine(const QString& textAfterTime) {
  if (!ErrorLog) return;
  ErrorLog->Add(FormatDateTime(QStringLiteral("yyyy/mm/dd hh:nn:ss"), Now()) + textAfterTime);
  ErrorLog->Flush();  // the error log never raises (IgnoreIOErrors)
}

QString ErrorLogText(const std::exception& error) {
  QString text = ExceptionMessage(error);
  // The detail exists only on database errors. simplified() turns its line breaks and runs of
  // blanks into single spaces, so it stays on one line in the log.
  if (const auto* db = dynamic_cast<const EDatabaseError*>(&error); db && !db->Detail().isEmpty())
    text += QStringLiteral(" [") + db->Detail().simplified() + u']';
  return text;
}

namespace {

// Null means that the platform's own probe answers; SetRemoteSessionProbe puts another one in its
// place.
TRemoteSessionProbe RemoteSessionProbe = nullptr;

// The session probe of the platform layer, read once when the program starts.
bool DefaultRemoteSessionProbe() { return WTSInfo().RemoteSession; }

// The main INI file of the save procedures.
QString MainFile(const QString& fileName = QString()) {
  return fileName.isEmpty() ? EnvironmentFileName : fileName;
}

// Writes through the key table and protects the file; every save procedure ends here.
template <class R>
void SaveTable(const TKeyTable<R>& table, const R& record, const QString& fileName = QString(),
               unsigned required = kfSaved, unsigned excluded = 0) {
  // The two flag masks go to SaveKeys and choose the keys: by default those marked kfSaved, with
  // none left out. Procedures that write extra keys besides the table, such as SaveGVXRankingEnv
  // and SaveReceiptForDorvelEnv, do not come through here and must call ProtectSettingsFile
  // themselves.
  TIniFile ini(MainFile(fileName));
  SaveKeys(ini, table, record, required, excluded);
  ProtectSettingsFile(ini.FileName());
}

struct TRoleKey {
  const char16_t* Key;
  int Role;
};
// The keys of [ApplicationKind]. LoadRoles reads this table and the write-back in LoadEnvironment
// walks it too, so a role added here is both read and written.
constexpr TRoleKey RoleKeys[] = {{u"FRONT", akFront},  {u"ADMIN", akAdmin},           {u"OFFICE", akOffice},
                                 {u"GVX", akGVX},      {u"GOODSSTORE", akGoodsStore}, {u"SALARY", akSalary},
                                 {u"MARZEL", akMarzel}};

// Roles of an installation whose file has no [ApplicationKind] section. Type 3, for example, gives
// front, admin and salary. Type 4 and unknown numbers give no role.
TIntSet RolesOfApplicationType(int type) {
  switch (type) {
    case 0:
      return {akFront};
    case 1:
      return {akAdmin, akOffice, akSalary};
    case 2:
      return {akGoodsStore};
    case 3:
      return {akFront, akAdmin, akSalary};
    case 5:
      return {akFront, akAdmin, akGVX};
    default:
      return {};
  }
}

// Writes done by the load itself go to the file at once; a refused write does not stop the
// start (the settings in memory are complete), it is reported.
void WriteBack(const QString& fileName, TLoadReport& report, const std::function<void(TIniFile&)>& write) {
  // One refused write skips the remaining writes of the same callback, then the load goes on. Each
  // call opens the file anew, so it sees what earlier write-backs left there.
  try {
    TIniFile ini(fileName);
    write(ini);
    ProtectSettingsFile(fileName);
  } catch (const Exception& e) {
    report.Add(QStringLiteral("設定ファイルに書き込めません: %1").arg(e.Message()));
  }
}

// When the section exists, its switches alone decide, even if none of them is on. When it is
// missing, the set stays empty and writeRoles tells LoadEnvironment to derive the roles from
// ApplicationType, which has not been read yet at this point.
void LoadRoles(const TCustomIniFile& ini, TVesmarEnvironment& env, bool& writeRoles) {
  env.ApplicationKinds.Clear();
  writeRoles = !ini.SectionExists(QStringLiteral("ApplicationKind"));
  if (!writeRoles) {
    for (const TRoleKey& r : RoleKeys) {
      QString text;
      TKeyValue v;
      const QString key = QString::fromUtf16(r.Key);
      if (!ReadKeyText(ini, QStringLiteral("ApplicationKind"), key, text)) continue;
      // A blank value counts as off without a message; a value that cannot be decoded also leaves
      // the role off but is reported.
      if (DecodeKeyText(TKeyKind::Bool, text, 255, v)) {
        if (std::get<bool>(v)) env.ApplicationKinds.Include(r.Role);
      } else if (!Trim(text).isEmpty()) {
        env.LoadReport.Add(BadValueMessage(QStringLiteral("ApplicationKind"), key, text, false));
      }
    }
  }
}

// Lines of a section as key=value, in file order.
void ReadLines(const TCustomIniFile& ini, const QString& section, TStringList& lines) {
  lines.Clear();
  ini.ReadSectionValues(section, lines);
}

// Each key is a shop number and its value the switch. The array is cleared first, so shops that
// the section does not name are off.
void LoadShopSwitches(const TCustomIniFile& ini, const QString& section, std::array<bool, 256>& switches,
                      TLoadReport& report) {
  switches.fill(false);
  TStringList keys;
  ini.ReadSection(section, keys);
  for (int i = 0; i < keys.Count(); ++i) {
    int id;
    // The number becomes an array index, so keys outside 0 to 255 and keys that are no number are
    // passed over, here without a message.
    if (!TryStrToInt(Trim(keys[i]), id) || id < 0 || id > 255) continue;
    const QString text = ini.ReadString(section, keys[i], QString());
    int n;
    // Anything but zero switches on: "3=1" and "3=2" both set shop 3, "3=0" and "3=" leave it off,
    // and "3=x" leaves it off and is reported.
    if (TryStrToInt(Trim(text), n))
      switches[static_cast<size_t>(id)] = n != 0;
    else if (!Trim(text).isEmpty())
      report.Add(BadValueMessage(section, keys[i], text, false));
  }
}

// Joins the values of [TargetNote] into one text, each line ended by CR LF, the last one included.
// An empty section gives an empty text.
QString TargetNoteOf(const TCustomIniFile& ini) {
  TStringList lines;
  ReadLines(ini, QStringLiteral("TargetNote"), lines);
  // The keys set the order of the note. They are sorted as text, so numbered keys need equal width
  // to follow their numbers: 01, 02, 10.
  lines.Sort();
  QString note;
  for (int i = 0; i < lines.Count(); ++i) note += lines.ValueFromIndex(i) + QStringLiteral("\r\n");
  return note;
}

// Compares whole items as text: "1, 3,12" contains 3 but not 2, and "03" does not match 3.
bool ListContainsNumber(const QString& commaList, int number) {
  TStringList items;
  items.SetCommaText(commaList);
  for (int i = 0; i < items.Count(); ++i)
    if (Trim(items[i]) == IntToStr(number)) return true;
  return false;
}

// Looks at the file's lines once for what the INI rules silently skip: lines that are
// neither a section, a key, a comment nor blank, and sections the program does not know.
// Only positions are reported, never a line's text (it may hold a password).
void CheckFileLines(const QString& fileName, TLoadReport& report) {
  QFile file(fileName);
  if (!file.open(QIODevice::ReadOnly)) return;
  const QList<QByteArray> lines = file.readAll().split('\n');
  const QStringList& known = KnownEnvironmentSections();
  // Name of the last readable section header. It stays empty above the first header, and keys
  // found there are reported.
  QString section;
  for (int i = 0; i < lines.size(); ++i) {
    QByteArray raw = lines[i];
    if (raw.endsWith('\r')) raw.chop(1);
    // Tested before the line is looked at as a header, so an overlong header does not change the
    // current section. The message gives the line's position and size only.
    if (TIniDocument::IsOverlongLine(raw)) {
      report.Add(QStringLiteral("設定ファイルの %1 行目は長すぎる (%2 バイト) ため無視しました。この行を削除するか、"
                                "正しい設定ファイルに置き換えてください。")
                     .arg(i + 1)
                     .arg(raw.size()));
      continue;
    }
    const QByteArray line = raw.trimmed();
    if (line.isEmpty() || line.startsWith(';')) continue;
    if (line.startsWith('[')) {
      // The text between the brackets is the section name and what follows the closing bracket is
      // ignored. A header without a closing bracket falls through to the message for unreadable
      // lines, and the former section stays in force.
      const int close = line.indexOf(']');
      if (close > 0) {
        section = Trim(FromCp932(line.mid(1, close - 1)));
        bool isKnown = false;
        for (const QString& k : known)
          if (SameText(k, section)) isKnown = true;
        // Only a hint for the reader of the log: the section becomes the current one all the same,
        // so its key lines are not reported one by one.
        if (!isKnown)
          report.Add(
              QStringLiteral(
                  "設定ファイルのセクション [%1] はこのプログラムでは使われません (内容はそのまま残します)。")
                  .arg(section));
        continue;
      }
    } else if (line.indexOf('=') > 0 && !section.isEmpty()) {
      // A key line needs a name before the equals sign and a section above it. "=5" or a key
      // before the first header goes on to the message below.
      continue;
    }
    report.Add(QStringLiteral("設定ファイルの %1 行目%2は読めないため無視しました (内容はそのまま残します)。")
                   .arg(i + 1)
                   .arg(section.isEmpty() ? QString() : QStringLiteral(" ([%1] セクション)").arg(section)));
  }
}

// The settings whose values other keys' defaults use; an empty object before the start-up.
const TVesmarEnvironment& CurrentEnvironment() {
  // While LoadEnvironment runs, Environment is still null at the first start. The load therefore
  // passes its own object to LoadKeys and does not come here.
  static const TVesmarEnvironment empty;
  return Environment ? *Environment : empty;
}

// A blank folder setting is passed over. ForceDirectories also makes the missing parent folders.
void CreateFolder(const QString& dir) {
  if (!dir.isEmpty()) ForceDirectories(dir);
}

// Shared by the start-up load and LoadBackupEnv, so that both apply the same correction after the
// table.
void LoadBackupKeys(const TCustomIniFile& ini, TBackupEnv& record, const TVesmarEnvironment& env,
                    TLoadReport* report) {
  LoadKeys(ini, TEnvironmentTables::Backup(), record, env, report);
  // Values from 200 up are replaced by 130; 199 stays as it is. Only the record changes, not the
  // file.
  if (record.ConfirmType >= 200) record.ConfirmType = 130;
}

// Collects the enabled entries from three sources: the file, the company number and the staff
// distribution switch. CompanyID and StaffDistribution must be loaded before this runs.
void LoadOriginalMenus(const TCustomIniFile& ini, TVesmarEnvironment& env) {
  TIntSet& entries = env.OriginalMenus->Entries;
  entries.Clear();
  TStringList keys;
  ini.ReadSection(QStringLiteral("OriginalMenus"), keys);
  for (int i = 0; i < keys.Count(); ++i) {
    int entry, value;
    if (!TryStrToInt(Trim(keys[i]), entry) || entry < 1 || entry > 255) continue;
    // Only the value 1 switches an entry on; "5=2" or "5=x" does nothing and gives no message.
    if (TryStrToInt(Trim(ini.ReadString(QStringLiteral("OriginalMenus"), keys[i], QString())), value) &&
        value == 1)
      entries.Include(entry);
  }
  // The company's entries are added on top and the file cannot take them away: company 16 has
  // entry 2 even where the file says "2=0".
  const TIntSet byCompany = OriginalMenuEntriesOfCompany(env.CompanyID);
  for (int m = 0; m < 256; ++m)
    if (byCompany.Contains(m)) entries.Include(m);
  // Entry 5 goes with the staff distribution, whatever the file and the company say.
  if (env.StaffDistribution.Enabled) entries.Include(5);
}

// The keys ResetGVXRankingEnv writes, from the settings as loaded. The ranking password is
// kept in the key store: the file holds it (vendorPassInFile) only while the store cannot
// be written.
void WriteRankingResetKeys(TCustomIniFile& ini, const TVesmarEnvironment& env, const QString& vendorPassInFile) {
  // Writes into the INI object it is given and leaves the storing and protecting to the caller.
  // RankingFollowUp passes an object held in memory and updates the file once; ResetGVXRankingEnv
  // passes the file itself.
  const QString s = QStringLiteral("GVXRanking");
  ini.WriteString(s, QStringLiteral("VendorID"), QStringLiteral("1"));
  ini.WriteString(s, QStringLiteral("VendorPass"), vendorPassInFile);
  ini.WriteString(s, QStringLiteral("CompanyID"), IntToStr(env.CompanyID));
  ini.WriteString(s, QStringLiteral("LogFileName"),
                  StoredSettingsPath(IncludeTrailingPathDelimiter(env.LogDir) + QStringLiteral("ranking_send.log")));
  ini.WriteString(s, QStringLiteral("ShopID"), IntToStr(env.ShopID));
  ini.WriteString(s, QStringLiteral("ExportDir"),
                  StoredSettingsPath(IncludeTrailingPathDelimiter(env.InstallationDir) + QStringLiteral("upload")));
  ini.WriteString(s, QStringLiteral("MoveFolder"),
                  StoredSettingsPath(IncludeTrailingPathDelimiter(env.InstallationDir) +
                                     QStringLiteral("upload_done")));
  ini.WriteString(s, QStringLiteral("AfterMethod"), QStringLiteral("1"));
}

// [GVXRanking] at every start: the send program must find the whole section, with this
// installation's numbers and folders, whatever the file held before.
void RankingFollowUp(const QString& fileName, TVesmarEnvironment& env, int configured, const QString& vendorPassInFile,
                     TLoadReport& report) {
  // Worked out once because it is needed twice: for the file inside the try block and for the
  // settings in memory after it.
  const bool disabled = IsRankingUploadDisabledCompany(env.CompanyID);
  // All keys in memory, then the file replaced once.
  try {
    TMemIniFile w(fileName);
    const QString s = QStringLiteral("GVXRanking");
    // A missing key was read as 0, so a new file gets the whole record here and is marked with 1.
    // With -3 or less in the file these keys are left alone, while the ones below are still
    // written.
    if (configured > -3) {
      // The password is changed in a copy, because the settings in memory must keep the real one
      // when the file gets an empty text.
      TGVXRankingEnv record = env.GVXRanking;
      record.VendorPass = vendorPassInFile;
      SaveKeys(w, TEnvironmentTables::GVXRanking(), record);
      w.WriteString(s, QStringLiteral("Configured"), QStringLiteral("1"));
    }
    // Must follow SaveKeys: where both write the same key, the later value stands. VendorID
    // therefore ends as 1 whatever the record held.
    WriteRankingResetKeys(w, env, vendorPassInFile);
    w.WriteString(QStringLiteral("GVXRanking_UploadURLList"),
                  QString::fromUtf16(VendorEndpoints::RankingUploadURL), QStringLiteral("1"));
    w.WriteString(s, QStringLiteral("VendorID"), QStringLiteral("1"));
    w.WriteString(s, QStringLiteral("CompanyID"), IntToStr(env.CompanyID));
    w.WriteString(s, QStringLiteral("ShopID"), IntToStr(env.ShopID));
    // Comes after the record was written, so the blank address replaces the one SaveKeys may have
    // put there.
    if (disabled) w.WriteString(s, QStringLiteral("UploadURL"), QString());
    w.UpdateFile();
    ProtectSettingsFile(fileName);
  } catch (const Exception& e) {
    report.Add(QStringLiteral("設定ファイルに書き込めません: %1").arg(e.Message()));
  }
  // Outside the try block, so the upload address is gone for this run even when the file could not
  // be written.
  if (disabled) env.GVXRanking.UploadURL.clear();
  CreateFolder(env.GVXRanking.ExportDir);
}

// Passwords of older files in the forms kept today, once at start: an access digest that is
// unsalted MD5 salted, a plain access password (older files) turned into its digest and
// removed, and a ranking password found in the file moved into the key store. Gives the
// ranking password that stays in the file (the key store could not be written).
QString RewriteStoredSecrets(const QString& fileName, TVesmarEnvironment& env, TLoadReport& report) {
  // Changes the secrets in env first and writes to the file once at the end. The steps build on
  // each other: the digest made from a plain password passes through the same MD5 test as one read
  // from the file.
  TAccessControlEnv& ac = env.AccessControl;
  TSecurityEnv& sec = env.Security;
  const bool plain = !ac.Password.isEmpty();
  if (plain) {
    // An existing digest goes before the plain password; a new one is made only when none is
    // stored. The plain text is cleared from memory in both cases.
    if (ac.HashedPassword.isEmpty()) ac.HashedPassword = AccessPasswordDigest(ac.Password);
    ac.Password.clear();
  }
  // Must be taken before the salting below, since the comparison with the customer password needs
  // the digest as it was in the file. When both were equal they get the same salted text and so
  // stay equal.
  const QString hashedBefore = ac.HashedPassword.trimmed();
  const bool hashedMd5 = IsAccessPasswordMd5(ac.HashedPassword);
  const bool customerMd5 = IsAccessPasswordMd5(sec.CustomerAccessPassword);
  if (hashedMd5) ac.HashedPassword = SaltedAccessPasswordMd5(ac.HashedPassword);
  // The customer data's password is the restriction's where the settings dialog set both.
  if (customerMd5)
    sec.CustomerAccessPassword = hashedMd5 && sec.CustomerAccessPassword.trimmed().compare(hashedBefore, Qt::CaseInsensitive) == 0
                                     ? ac.HashedPassword
                                     : SaltedAccessPasswordMd5(sec.CustomerAccessPassword);
  bool vendorMoved = false;
  const bool vendorInFile = !env.GVXRanking.VendorPass.isEmpty();
  if (vendorInFile) {
    // On success the key in the file is blanked further down. On failure the password stays in the
    // file and the load goes on with a message.
    vendorMoved = StoreVendorPass(fileName, env.GVXRanking.VendorPass);
    if (!vendorMoved)
      report.Add(QStringLiteral("ランキング送信のパスワードを保管できません (%1)。設定ファイルに残しています。")
                     .arg(QDir::toNativeSeparators(UserKeyStoreFile())));
  } else {
    // Nothing in the file is the usual case: the password comes from the key store. Later code can
    // read it from the settings without knowing where it was kept.
    env.GVXRanking.VendorPass = ReadStoredVendorPass(fileName);
  }
  // Without a change the file is not opened for writing here. Each key has its own condition, so
  // unchanged secrets are not rewritten.
  if (plain || hashedMd5 || customerMd5 || vendorMoved)
    WriteBack(fileName, report, [&](TIniFile& w) {
      if (plain) w.DeleteKey(QStringLiteral("AccessControl"), QStringLiteral("Password"));
      if (plain || hashedMd5) w.WriteString(QStringLiteral("AccessControl"), QStringLiteral("HashedPassword"), ac.HashedPassword);
      if (customerMd5)
        w.WriteString(QStringLiteral("Security"), QStringLiteral("CustomerAccessPassword"), sec.CustomerAccessPassword);
      if (vendorMoved) w.WriteString(QStringLiteral("GVXRanking"), QStringLiteral("VendorPass"), QString());
    });
  // The password is given back only when the store refused it. RankingFollowUp writes this result
  // into the file, so an empty text here would blank the only stored password in that case.
  return vendorInFile && !vendorMoved ? env.GVXRanking.VendorPass : QString();
}

}  // namespace

// ---- the settings object ----

TVesmarEnvironment::TVesmarEnvironment()
    : DefaultPrintLabelEnv(std::make_unique<TPrintLabelEnv>()),
      CameraSystem(std::make_unique<TCameraSystemEnv>()),
      OriginalMenus(std::make_unique<TOriginalMenusEnv>()),
      Tools(std::make_unique<TStringList>()),
      TimeCard(std::make_unique<TTimeCardEnv>()),
      CardForMorvent(std::make_unique<TCardSystemForMorventEnv>()),
      BarcodeFont(std::make_unique<QFont>()) {}

TVesmarEnvironment::~TVesmarEnvironment() = default;

// Each call opens the main file anew, as do ReadString and WriteString, which go through it. Code
// that needs many keys should hold on to one object.
std::unique_ptr<TIniFile> TVesmarEnvironment::CreateIniFile() const {
  return std::make_unique<TIniFile>(EnvironmentFileName);
}

QString TVesmarEnvironment::ReadString(const QString& section, const QString& key,
                                       const QString& defaultValue) const {
  return CreateIniFile()->ReadString(section, key, defaultValue);
}

// The value goes to the file only. Fields already loaded from the same key keep their old value
// until the next load.
void TVesmarEnvironment::WriteString(const QString& section, const QString& key, const QString& value) const {
  auto ini = CreateIniFile();
  ini->WriteString(section, key, value);
  ProtectSettingsFile(ini->FileName());
}

// Valid for shops 0 to 254; other numbers, 255 included, give false before the array is touched.
bool TVesmarEnvironment::ShopUsesAllItemMenus(int shopID) const {
  return shopID >= 0 && shopID <= 254 && ShopUseAllMenu_Item[static_cast<size_t>(shopID)];
}

bool TVesmarEnvironment::ShopUsesAllTechMenus(int shopID) const {
  return shopID >= 0 && shopID <= 254 && ShopUseAllMenu_Tech[static_cast<size_t>(shopID)];
}

// CompareDate looks at the day and ignores the time. With the change date that the load sets,
// 2014-03-31 takes the old type and 2014-04-01, at any hour, the new one.
int TVesmarEnvironment::GetTaxTypeOfDate(TDateTime date) const {
  return CompareDate(date, TaxChangeDate) < 0 ? OldTaxInfo.TaxType : NewTaxInfo.TaxType;
}

// ---- remote session and command line ----

void SetRemoteSessionProbe(TRemoteSessionProbe probe) { RemoteSessionProbe = probe; }

bool IsRemoteSessionForSettings() {
  return RemoteSessionProbe ? RemoteSessionProbe() : DefaultRemoteSessionProbe();
}

// The path ends with a slash, so callers append a file name directly.
QString UserInstallationDir() {
  return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Vesmar/");
}

// Decides which settings file this run uses. Without /INI it looks beside the program, then in the
// user's data folder, and the file need not exist yet. With /INI the file must exist and be
// readable, otherwise the start ends with EInOutError.
QString MainIniFileNameFromCommandLine(const QStringList& arguments, const QString& programDir) {
  TStringList params(arguments);
  const QString given = Trim(params.Values(QStringLiteral("/INI")));
  // Values gives an empty text both for a missing /INI and for one without a name. Looking up the
  // name tells the two apart.
  if (params.IndexOfName(QStringLiteral("/INI")) < 0) {
    const QString beside = IncludeTrailingPathDelimiter(programDir) + QStringLiteral("Vesmar_J.ini");
    // An existing file is taken even when the folder is read-only. In a writable folder the name
    // is given back even if the file is still missing; the load then runs on defaults.
    if (QFileInfo::exists(beside) || QFileInfo(programDir).isWritable()) return beside;
    // A program folder this user cannot write, without settings of its own (a program the
    // administrator installed): this user's installation lies in the user's data folder.
    const QString own = UserInstallationDir();
    QDir().mkpath(own);
    return own + QStringLiteral("Vesmar_J.ini");
  }
  // "/INI=" without a name is a slip of the command line, not a wish for the defaults.
  if (given.isEmpty())
    throw EInOutError(QStringLiteral(
        "コマンドラインの /INI に設定ファイルが指定されていません。/INI=設定ファイルの場所 の形で指定してください。"));
  const QFileInfo info(NormalizePath(given));
  // A mistyped name must not start the program with default settings in a new file, so a missing
  // file or a folder is an error here.
  if (!info.exists() || !info.isFile())
    throw EInOutError(
        QStringLiteral("コマンドラインの /INI で指定された設定ファイル「%1」が見つかりません。").arg(given));
  // Opened only to see whether this user can read it. The message then names the text from the
  // command line and not a resolved path.
  QFile probe(info.absoluteFilePath());
  if (!probe.open(QIODevice::ReadOnly))
    throw EInOutError(
        QStringLiteral("コマンドラインの /INI で指定された設定ファイル「%1」を読み込めません。").arg(given));
  // The canonical path has links and relative parts resolved, so a later change of the working
  // folder does not make the name point elsewhere.
  return info.canonicalFilePath();
}

// Leaves reading and writing to the file's owner. The procedures that write settings call it after
// writing, since a write can put a new file in place of the old one.
void ProtectSettingsFile(const QString& fileName) {
  if (QFile::exists(fileName))
    QFile::setPermissions(fileName, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

// ---- the load ----

void LoadEnvironment(TVesmarEnvironment& env) {
  using T = TEnvironmentTables;
  // Messages are gathered in the settings object because no log exists yet: its folder is itself a
  // setting. StartStandingObjects writes them to the error log after the load, if that log is
  // enabled.
  TLoadReport& report = env.LoadReport;
  const QString fileName = EnvironmentFileName;
  std::unique_ptr<TMemIniFile> file;
  try {
    // The file is read once into memory, so the tables below see one state of it even if another
    // program writes in the meantime.
    file = std::make_unique<TMemIniFile>(fileName);
  } catch (const Exception&) {
    throw EInOutError(QStringLiteral("設定ファイル「%1」を読み込めません。").arg(fileName));
  }
  const TCustomIniFile& ini = *file;
  // A missing file is no error; the keys then take their defaults. The line check reads the file a
  // second time, in its raw form.
  if (QFile::exists(fileName)) CheckFileLines(fileName, report);
  // The folder of the settings file is the base for stored paths. It is set before the tables with
  // folder keys are read.
  env.InstallationDir = ExtractFilePath(QFileInfo(fileName).absoluteFilePath());
  SetSettingsPathBase(env.InstallationDir);

  // roles, installation, folders
  bool writeRoles = false;
  LoadRoles(ini, env, writeRoles);
  // env is passed twice: as the record to fill and as the source of values that other keys'
  // defaults use. A table whose defaults need an earlier value must therefore stay behind the
  // table that reads it.
  LoadKeys(ini, T::General1(), env, env, &report);
  // Possible only now, because ApplicationType came in with the table above.
  if (writeRoles) env.ApplicationKinds = RolesOfApplicationType(env.ApplicationType);
  env.ProductName = QStringLiteral("VESMAR");
  env.EnvironmentFileName = fileName;
  LoadKeys(ini, T::Database(), env, env, &report);
  LoadKeys(ini, T::General2(), env, env, &report);
  // The installation's folder is the working folder: a relative name ends up there, not in
  // the program's folder.
  if (env.ForceWorkDir && !env.InstallationDir.isEmpty()) QDir::setCurrent(env.InstallationDir);
  // Added in memory at each load. The write-back of the roles further down uses only the roles of
  // ApplicationType, so it does not store this one.
  if (env.CompanyID == 86) env.ApplicationKinds.Include(akMarzel);
  LoadKeys(ini, T::Reserve(), env.Reserve, env, &report);
  LoadKeys(ini, T::Debug(), env, env, &report);
  LoadKeys(ini, T::ToolBar(), env, env, &report);
  LoadKeys(ini, T::ToolPanel(), env, env, &report);
  LoadKeys(ini, T::General3(), env, env, &report);
  LoadKeys(ini, T::TimeCard(), *env.TimeCard, env, &report);
  ReadLines(ini, QStringLiteral("TimeCard_ShiftCaptions"), env.TimeCard->ShiftCaptions);
  ReadLines(ini, QStringLiteral("TimeCard_ShiftMarks"), env.TimeCard->ShiftMarks);
  env.SaveLockFileName = IncludeTrailingPathDelimiter(env.LockFileDir) + QStringLiteral("save.lck");
  LoadKeys(ini, T::LockFile(), env, env, &report);
  LoadKeys(ini, T::SaveLock(), env, env, &report);

  // devices, menus and slips
  LoadKeys(ini, T::CardSystem(), env.CardSystem, env, &report);
  // Only the loaded value changes: the same file used outside a remote session has the card system
  // enabled again.
  if (IsRemoteSessionForSettings() && !env.CardSystem.EnabledOnTerminal) env.CardSystem.Enabled = false;
  LoadKeys(ini, T::Stock(), env, env, &report);
  ReadLines(ini, QStringLiteral("Tools"), *env.Tools);
  LoadKeys(ini, T::SearchCustomer(), env.SearchCustomer, env, &report);
  env.DefaultPrintLabelEnv->LoadFromIni(ini, &report);
  // The built-in layout has the main INI file as its file, so SaveToFile without a name writes
  // back there.
  env.DefaultPrintLabelEnv->FileName = fileName;
  env.DefaultPrintLabelEnv->Name = QStringLiteral("標準ラベル");
  env.DefaultPrintLabelEnv->Summary = QStringLiteral("標準に使用するラベル");
  // Needs LabelDir from the tables above. The old layouts are freed here, so a pointer to one of
  // them must not be used until it is chosen again below.
  if (PrintLabelEnvs) LoadPrintLabelEnvsFrom(env.LabelDir, *PrintLabelEnvs);
  LoadKeys(ini, T::PrintLabel(), env, env, &report);
  // Cleared before the search: an empty name, an unknown name or a missing list leaves no current
  // layout.
  env.CurrentPrintLabelEnv = nullptr;
  if (PrintLabelEnvs) {
    const int i = PrintLabelEnvs->IndexOf(env.CurrentLabelEnvName);
    if (i >= 0 && !env.CurrentLabelEnvName.isEmpty())
      env.CurrentPrintLabelEnv = dynamic_cast<TPrintLabelEnv*>(PrintLabelEnvs->Objects(i));
  }
  LoadKeys(ini, T::CameraSystem(), *env.CameraSystem, env, &report);
  LoadKeys(ini, T::CashDrawer(), env.CashDrawer, env, &report);
  LoadKeys(ini, T::BarcodeReader(), env.BarcodeReader, env, &report);
  LoadKeys(ini, T::TechMenu(), env.TechMenu, env, &report);
  LoadKeys(ini, T::ItemMenu(), env.ItemMenu, env, &report);
  LoadKeys(ini, T::MenuDialog(), env.MenuDialog, env, &report);
  LoadKeys(ini, T::Communicate(), env.Communicate, env, &report);
  LoadKeys(ini, T::FTP(), env.FTP, env, &report);
  LoadKeys(ini, T::SlipFallback(), env, env, &report);
  LoadKeys(ini, T::Slip(), env.Slip, env, &report);
  // Section 8 is added to whatever set the file gave; with the switch off, an 8 from the file
  // stays. Section 9 follows the same rule for the staff distribution further down.
  if (env.Slip.ApplyLastTechDetail) env.Slip.LastSlipLoadSections.Include(8);

  // customers, analyses, totals
  LoadKeys(ini, T::Customer(), env.Customer, env, &report);
  LoadKeys(ini, T::CustomerListPrint(), env.CustomerListPrint, env, &report);
  LoadKeys(ini, T::Office(), env.Office, env, &report);
  LoadKeys(ini, T::CustomerRanking(), env.CustomerRanking, env, &report);
  LoadKeys(ini, T::Analyze(), env.Analyze, env, &report);
  LoadKeys(ini, T::ErrorAction(), env.ErrorAction, env, &report);
  LoadKeys(ini, T::GUI(), env.GUI, env, &report);
  LoadKeys(ini, T::ReturnRate(), env.ReturnRate, env, &report);
  LoadKeys(ini, T::ShopDaily(), env.ShopDaily, env, &report);
  // Zero and negative intervals become 10; 1 and more are kept.
  if (env.ShopDaily.IntervalMinutes <= 0) env.ShopDaily.IntervalMinutes = 10;
  LoadKeys(ini, T::Estimate(), env.Estimate, env, &report);
  LoadKeys(ini, T::SlipCustomerInfo(), env.SlipCustomerInfo, env, &report);
  LoadKeys(ini, T::Support(), env.Support, env, &report);
  LoadKeys(ini, T::CustomerEditor(), env.CustomerEditor, env, &report);
  LoadKeys(ini, T::CustomerList(), env.CustomerList, env, &report);
  LoadKeys(ini, T::Salary(), env.Salary, env, &report);
  LoadKeys(ini, T::GVX(), env.GVX, env, &report);
  LoadKeys(ini, T::DM(), env.DM, env, &report);
  LoadKeys(ini, T::Ranking(), env.Ranking, env, &report);
  LoadKeys(ini, T::MoneyDialog(), env.MoneyDialog, env, &report);
  LoadKeys(ini, T::AccessControl(), env.AccessControl, env, &report);
  LoadKeys(ini, T::WorkProcess(), env.WorkProcess, env, &report);
  // A second copy of the same setting, taken once here. Code that later changes one must also
  // change the other.
  env.WorkProcessInputType = env.WorkProcess.InputType;
  LoadKeys(ini, T::WorkAnalyze(), env.WorkAnalyze, env, &report);
  LoadKeys(ini, T::ReceiptForDORVEL(), env.ReceiptForDORVEL, env, &report);
  LoadKeys(ini, T::AttendanceList(), env.AttendanceList, env, &report);
  LoadKeys(ini, T::TotalForDorvel(), env.TotalForDorvel, env, &report);
  LoadKeys(ini, T::StaffDistribution(), env.StaffDistribution, env, &report);
  if (env.StaffDistribution.Enabled) env.Slip.LastSlipLoadSections.Include(9);
  LoadKeys(ini, T::PostNo(), env.PostNo, env, &report);
  LoadKeys(ini, T::ItemAdmin(), env.ItemAdmin, env, &report);
  LoadKeys(ini, T::Zelvik(), env.Zelvik, env, &report);
  LoadKeys(ini, T::No1OfToday(), env.No1OfToday, env, &report);
  LoadKeys(ini, T::Score(), env.Score, env, &report);
  LoadKeys(ini, T::SlipList(), env.SlipList, env, &report);
  LoadKeys(ini, T::StaffMenuTotal(), env.StaffMenuTotal, env, &report);
  LoadKeys(ini, T::Cost(), env.Cost, env, &report);
  // Hands the category number to the global that code without access to the settings object can
  // read.
  OpeningFloatCostCategoryID = env.Cost.MorningMoneyID;
  LoadKeys(ini, T::StaffAdmin(), env.StaffAdmin, env, &report);
  // Upper limit of the loaded value: 65000 in the file becomes 60000, while smaller numbers stay.
  // The file is not corrected.
  if (env.StaffAdmin.MaxStaffID > 60000) env.StaffAdmin.MaxStaffID = 60000;
  LoadKeys(ini, T::Umbrio(), env.Umbrio, env, &report);
  LoadKeys(ini, T::PayDialog(), env.PayDialog, env, &report);
  LoadKeys(ini, T::Maintenance(), env.Maintenance, env, &report);
  LoadKeys(ini, T::ABC(), env.ABC, env, &report);
  // This company has the feature on even when the file switches it off.
  if (env.CompanyID == 76) env.ABC.Enabled = true;
  LoadKeys(ini, T::Front(), env.Front, env, &report);
  LoadKeys(ini, T::Marzel(), env.Marzel, env, &report);
  // Three tables fill the same record. If two of them named the same field, the later call would
  // win.
  LoadKeys(ini, T::MarzelItemImport(), env.Marzel, env, &report);
  LoadKeys(ini, T::MarzelDefaultSend(), env.Marzel, env, &report);
  LoadKeys(ini, T::NextMemo(), env.NextMemo, env, &report);
  LoadKeys(ini, T::Receipt(), env.Receipt, env, &report);
  LoadKeys(ini, T::OffInput(), env.OffInput, env, &report);
  LoadKeys(ini, T::ItemSearch(), env.ItemSearch, env, &report);
  LoadKeys(ini, T::Skylo(), env.Skylo, env, &report);
  LoadKeys(ini, T::ItemTotal(), env.ItemTotal, env, &report);
  LoadKeys(ini, T::CustomerSearchResult(), env.CustomerSearchResult, env, &report);
  ReadInfraredReceiveSettings(env.MobileImport);
  LoadKeys(ini, T::MobileImport(), env.MobileImport, env, &report);
  LoadKeys(ini, T::CompareLastYear(), env.CompareLastYear, env, &report);
  LoadKeys(ini, T::CheapSlipEditor(), env.CheapSlipEditor, env, &report);
  LoadKeys(ini, T::SupportMail(), env.SupportMail, env, &report);
  LoadShopSwitches(ini, QStringLiteral("ShopUseAllMenu_Tech"), env.ShopUseAllMenu_Tech, report);
  LoadShopSwitches(ini, QStringLiteral("ShopUseAllMenu_Item"), env.ShopUseAllMenu_Item, report);
  LoadKeys(ini, T::NumberDisplay(), env.NumberDisplay, env, &report);
  LoadKeys(ini, T::ExtraDataSend(), env.ExtraDataSend, env, &report);
  LoadKeys(ini, T::ShopDailyTotal(), env.ShopDailyTotal, env, &report);
  LoadKeys(ini, T::Rivolo(), env.Rivolo, env, &report);
  LoadKeys(ini, T::GVXRanking(), env.GVXRanking, env, &report);
  // Read while the file is still in memory and kept for RankingFollowUp, which runs after this
  // object has been released.
  const int gvxConfigured = ini.ReadInteger(QStringLiteral("GVXRanking"), QStringLiteral("Configured"), 0);
  LoadKeys(ini, T::EasySearchCustomer(), env.EasySearchCustomer, env, &report);
  LoadKeys(ini, T::Security(), env.Security, env, &report);
  // Derived at each load: when nothing is hidden, access counts as unlocked from the start.
  env.Security.CustomerAccessUnlocked = !env.Security.HideCustomerAccess;
  LoadKeys(ini, T::Print(), env.Print, env, &report);
  env.Target.Note = TargetNoteOf(ini);
  LoadKeys(ini, T::Target(), env.Target, env, &report);
  LoadOriginalMenus(ini, env);
  LoadKeys(ini, T::Original_1(), env.Original_1, env, &report);
  LoadKeys(ini, T::Original_2(), env.Original_2, env, &report);
  LoadKeys(ini, T::Original_7(), env.Original_7, env, &report);
  LoadKeys(ini, T::Original_12(), env.Original_12, env, &report);
  LoadKeys(ini, T::Original_15(), env.Original_15, env, &report);
  LoadKeys(ini, T::Original_16(), env.Original_16, env, &report);
  LoadKeys(ini, T::Original_21(), env.Original_21, env, &report);
  LoadKeys(ini, T::Original_13(), env.Original_13, env, &report);
  LoadKeys(ini, T::Original_Melrin(), env.Original_Melrin, env, &report);
  LoadKeys(ini, T::Original_Cobalto(), env.Original_Cobalto, env, &report);
  LoadKeys(ini, T::Original_27(), env.Original_27, env, &report);
  LoadKeys(ini, T::SalaryForVivelo(), env.SalaryForVivelo, env, &report);
  LoadKeys(ini, T::RankingCrew(), env.RankingCrew, env, &report);
  LoadKeys(ini, T::OnlineUpdate(), env.OnlineUpdate, env, &report);
  LoadKeys(ini, T::FingerAuth(), env.FingerAuth, env, &report);

  // tax of old dates: remember whether the file fixes it, then read it for real
  QString oldTaxText;
  // Stays 0 when the key is missing, blank or no number. The table below replaces such a value by
  // a default, so this has to be noted separately.
  int storedOldTaxType = 0;
  if (ReadKeyText(ini, QStringLiteral("OldTaxInfo"), QStringLiteral("TaxType"), oldTaxText))
    storedOldTaxType = StrToIntDef(Trim(oldTaxText), 0);
  LoadKeys(ini, T::OldTaxInfo(), env.OldTaxInfo, env, &report);
  LoadKeys(ini, T::NewTaxInfo(), env.NewTaxInfo, env, &report);
  LoadKeys(ini, T::MoveCarte(), env.MoveCarte, env, &report);
  LoadKeys(ini, T::CustomerCategorize(), env.CustomerCategorize, env, &report);
  LoadKeys(ini, T::Chart(), env.Chart, env, &report);
  // Set in code and not read from the file; GetTaxTypeOfDate uses it as the first day of the new
  // tax type.
  env.TaxChangeDate = EncodeDate(2014, 4, 1);
  // From here on ini refers to a destroyed object and must not be used. The copy in memory would
  // also miss the write-backs that follow.
  file.reset();

  // after the main file: the sections with loading routines of their own (each opens the
  // file anew, as LoadCustomerInfoEnv and the others do, reporting into this load)
  {
    // Opened again because the main object is gone. The blocks around this and the next two
    // readers close each one before the write-backs begin.
    const TIniFile sendMail(fileName);
    LoadKeys(sendMail, T::SendMail(), env.SendMail, env, &report);
  }
  // Reads a separate file in the program's folder, not in the folder of the settings.
  LoadRiZavoreEnv(env.RiZavore, env.ProgramDir);
  {
    const TIniFile customerInfo(fileName);
    LoadKeys(customerInfo, T::CustomerInfo(), env.CustomerInfo, env, &report);
  }
  {
    const TIniFile backup(fileName);
    LoadBackupKeys(backup, env.Backup, env, &report);
  }
  env.CardForMorvent->Load(fileName);

  // write-backs of the load
  if (writeRoles)
    WriteBack(fileName, report, [&](TIniFile& w) {
      for (const TRoleKey& r : RoleKeys)
        w.WriteString(QStringLiteral("ApplicationKind"), QString::fromUtf16(r.Key),
                      RolesOfApplicationType(env.ApplicationType).Contains(r.Role) ? QStringLiteral("1")
                                                                                   : QStringLiteral("0"));
    });
  // Stores the type used in this load, so that later starts find it in the file. A stored 0 or
  // negative number is replaced as well.
  if (storedOldTaxType <= 0)
    WriteBack(fileName, report, [&](TIniFile& w) {
      w.WriteString(QStringLiteral("OldTaxInfo"), QStringLiteral("TaxType"),
                    IntToStr(env.OldTaxInfo.TaxType));
    });

  // Has to run before RankingFollowUp, which writes the password key with the text given back
  // here.
  const QString vendorPassInFile = RewriteStoredSecrets(fileName, env, report);
  RankingFollowUp(fileName, env, gvxConfigured, vendorPassInFile, report);

  // folders
  CreateFolder(env.LockFileDir);
  CreateFolder(env.TempDir);
  CreateFolder(env.PhotoDir);
  // The folder for finger data is made only where the feature is in use.
  if (env.FingerAuth.Enabled) CreateFolder(env.FingerAuth.FingerDataDir);

  // shop limit of the access restriction: a front PC of a shop outside ApplyShops runs
  // without restriction (the file is not changed)
  if (env.AccessControl.Enabled && env.HasRole(akFront) && !Trim(env.AccessControl.ApplyShops).isEmpty() &&
      !ListContainsNumber(env.AccessControl.ApplyShops, env.ShopID)) {
    // With ApplyShops "1,3" a front PC of shop 2 comes here, one of shop 3 does not. A blank list
    // means that the restriction holds for every shop. The three fields change together, because
    // hidden customer data without the restriction would have no way to be unlocked by this load.
    env.AccessControl.Enabled = false;
    env.Security.HideCustomerAccess = false;
    env.Security.CustomerAccessUnlocked = true;
  }
}

// ---- name tables ----

QString GetRoleName(int role) {
  // An unknown role gives an empty text; GetRoleSummary relies on this to leave such numbers out.
  switch (role) {
    case akFront:
      return QStringLiteral("店舗機能");
    case akAdmin:
      return QStringLiteral("マスター管理");
    case akOffice:
      return QStringLiteral("全店舗表示");
    case akGVX:
      return QStringLiteral("GVX対応");
    case akGoodsStore:
      return QStringLiteral("POSレジ機能");
    case akSalary:
      return QStringLiteral("給与管理");
    case akMarzel:
      return QStringLiteral("MARZEL対応");
    default:
      return QString();
  }
}

QString GetRoleSummary() {
  if (!Environment) return QString();
  // The register role hides the others: a PC that also has the front role still shows only this
  // text.
  if (Environment->HasRole(akGoodsStore)) return QStringLiteral("レジ");
  QStringList names;
  // The names come in the order of the role numbers, parted by one space. Without a named role the
  // result is empty.
  for (int m = 0; m < 256; ++m)
    if (Environment->HasRole(m) && !GetRoleName(m).isEmpty()) names << GetRoleName(m);
  return names.join(u' ');
}

// Index 0 is an empty text on purpose of the table's numbering, so type 0 and numbers outside 0 to
// 6 look the same to the caller. Type 3, for example, names cutting off below 10 yen.
QString GetRoundTypeName(int roundType) {
  static const char16_t* const names[] = {u"",
                                          u"1円の位を四捨五入",
                                          u"10円の位を四捨五入",
                                          u"10円未満切り捨て",
                                          u"100円未満切り捨て",
                                          u"10円未満切り上げ",
                                          u"100円未満切り上げ"};
  return roundType >= 0 && roundType < 7 ? QString::fromUtf16(names[roundType]) : QString();
}

QString GetFractionTypeName(int fractionType) {
  static const char16_t* const names[] = {u"切捨て", u"四捨五入", u"切り上げ"};
  return fractionType >= 0 && fractionType < 3 ? QString::fromUtf16(names[fractionType]) : QString();
}

// The number is the position in this table, so the order must not change while stored settings
// hold it. Type 2, for example, stands for the last 10 visits; numbers outside 0 to 6 give an
// empty text.
QString GetHistoryLimitName(int historyLoadType) {
  static const char16_t* const names[] = {u"全ての履歴",     u"過去5回分まで", u"過去10回分まで",
                                          u"過去15回分まで", u"過去1年分まで", u"過去2年分まで",
                                          u"過去3年分まで"};
  return historyLoadType >= 0 && historyLoadType < 7 ? QString::fromUtf16(names[historyLoadType]) : QString();
}

// Items 0 to 14 have fixed names. Items 15 to 17 take their captions from the given mail settings
// or, without any, from the loaded settings object; if that is missing too, or the item is higher,
// the text is empty.
QString GetScoreItemName(int item, const TSummaryMailEnv* summaryMail) {
  static const char16_t* const names[] = {u"技術売上",   u"店販売上", u"総売上",          u"総客数",
                                          u"技術客数",   u"客単価",   u"スタッフ数",      u"パーヘッド",
                                          u"クレーム数", u"新規客数", u"再来客数",        u"固定客数",
                                          u"カラー客",   u"パーマ客", u"トリートメント客"};
  if (item >= 0 && item < 15) return QString::fromUtf16(names[item]);
  const TSummaryMailEnv* s = summaryMail ? summaryMail : (Environment ? &Environment->SummaryMail : nullptr);
  if (!s) return QString();
  switch (item) {
    case 15:
      return s->ScoreCaption15;
    case 16:
      return s->ScoreCaption16;
    case 17:
      return s->ScoreCaption17;
    default:
      return QString();
  }
}

// LockType chooses the sentence, and only type 2 looks further at TimeLockType and its hours, days
// or time. LockType values other than 0, 1 and 2 share the text for slips locked by sending.
QString GetSlipLockText(const TSlipEnv& slip) {
  switch (slip.LockType) {
    case 0:
      return QStringLiteral("編集禁止機能はは使用しません");
    case 1:
      return QStringLiteral("編集禁止を手動で設定します");
    case 2:
      switch (slip.TimeLockType) {
        case 0:
          return QStringLiteral("日付が本日以外の場合編集禁止にします");
        case 1:
          return IntToStr(slip.LockHours) + QStringLiteral("時間以上経過していると編集禁止にします");
        case 2:
          return IntToStr(slip.LockDays) + QStringLiteral("日以上経過していると編集禁止にします");
        case 3:
          // The quoted parts of the format are copied as they stand and nn is the minute: a
          // LockTime of 10:30 gives "翌日の10時30分を過ぎていると編集禁止にします".
          return QStringLiteral("翌日の") +
                 FormatDateTime(QStringLiteral("hh\"時\"nn\"分\""), slip.LockTime) +
                 QStringLiteral("を過ぎていると編集禁止にします");
        default:
          return QString();
      }
    default:
      return QStringLiteral("データ送信したものを自動的に編集禁止にします");
  }
}

// Builds a text of several lines with CR LF. When the restriction is on but none of the four locks
// is set, only the heading remains.
QString GetAccessControlSummary(const TAccessControlEnv& a) {
  if (!a.Enabled) return QStringLiteral("機能制限は無効になっています。");
  QString s = QStringLiteral("機能制限が有効になっています。\r\n\r\n＜制限される機能＞\r\n");
  if (a.LockNormalPrinting) s += QStringLiteral("・標準印刷\r\n");
  if (a.LockCustomerPrinting) s += QStringLiteral("・顧客印刷\r\n");
  if (a.LockSalary) s += QStringLiteral("・給与計算\r\n");
  if (a.LockTimeCard) s += QStringLiteral("・タイムカード\r\n");
  return s;
}

// ---- set texts ----

QString StockInKindsToText(const TIntSet& kinds) { return IntSetToText(kinds, 3); }
// Stock kinds are read with 7 but written with 3 or 5, and summary parameters with 31 and 17, so
// reading and writing are not mirror images. The customer and slip sections use 9 both ways.
TIntSet TextToStockInKinds(const QString& text) { return TextToIntSet(text, 7); }
QString StockOutKindsToText(const TIntSet& kinds) { return IntSetToText(kinds, 5); }
TIntSet TextToStockOutKinds(const QString& text) { return TextToIntSet(text, 7); }
QString SummaryParamsToText(const TIntSet& params) { return IntSetToText(params, 17); }
TIntSet TextToSummaryParams(const QString& text) { return TextToIntSet(text, 31); }
QString CustomerInfosToText(const TIntSet& infos) { return IntSetToText(infos, 9); }
TIntSet TextToCustomerInfos(const QString& text) { return TextToIntSet(text, 9); }
QString SlipLoadSectionsToText(const TIntSet& sections) { return IntSetToText(sections, 9); }
TIntSet TextToSlipLoadSections(const QString& text) { return TextToIntSet(text, 9); }

// ---- tax by date, versions, vendor record ----

double GetConsumptionTaxRate(TDateTime date) {
  // One period with a fixed rate. Both ends belong to the period, so each term must start on the
  // day after the one before it ends.
  struct TTerm {
    int FromY, FromM, FromD, ToY, ToM, ToD;
    double Rate;
  };
  static const TTerm terms[] = {{1900, 1, 1, 1988, 12, 31, 0.0},
                                {1989, 1, 1, 1997, 3, 31, 0.03},
                                {1997, 4, 1, 2014, 3, 31, 0.05},
                                {2014, 4, 1, 2019, 9, 30, 0.08}};
  // Days are compared without their time: 2014-03-31 gives 0.05, 2014-04-01 gives 0.08 and
  // 2019-09-30 still 0.08.
  for (const TTerm& t : terms)
    if (CompareDate(date, EncodeDate(t.FromY, t.FromM, t.FromD)) >= 0 &&
        CompareDate(date, EncodeDate(t.ToY, t.ToM, t.ToD)) <= 0)
      return t.Rate;
  // Dates after the last term, so 2019-10-01 gives 0.10. A new rate needs a closed term for the
  // present one in the table and its own value here.
  return 0.10;
}

// Chooses where the record of started versions is written: beside the settings when folder and
// file can be written, else in this user's configuration folder. The answer can change between
// calls when the rights change.
QString ProgramVersionFileName() {
  const QString folder = ExtractFilePath(EnvironmentFileName);
  const QString beside = folder + QStringLiteral("ProgramVersion.ini");
  // A file of the folder is replaced through a new file beside it: the folder must take one.
  const QFileInfo file(beside);
  if (QFileInfo(folder).isWritable() && (!file.exists() || file.isWritable())) return beside;
  return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
         QStringLiteral("/Vesmar/ProgramVersion.ini");
}

// Compares the running version with the recorded one and fills the three version globals. The
// record is updated only on request. EnvironmentFileName must be set before, since its folder
// decides where the record lies.
void CheckProgramVersion(const QString& version, bool update) {
  const QString beside = ExtractFilePath(EnvironmentFileName) + QStringLiteral("ProgramVersion.ini");
  const QString fileName = ProgramVersionFileName();
  // Until this user's own record exists, the one beside the settings (an administrator's,
  // that this user may read but not change) says what ran before.
  const TIniFile read(fileName == beside || QFileInfo::exists(fileName) ? fileName : beside);
  // A missing record reads as "0", so the first start of a version above 0 counts as a version
  // change.
  LastProgramVersion =
      read.ReadString(QStringLiteral("Program"), QStringLiteral("LastVersion"), QStringLiteral("0"));
  PreProgramVersion =
      read.ReadString(QStringLiteral("Program"), QStringLiteral("PreVersion"), QStringLiteral("0"));
  const QString oldLast = LastProgramVersion;
  // With 1.2 recorded and 1.3 running this is true and the previous version becomes 1.2.
  // LastProgramVersion keeps 1.2 for the whole run, although the file then says 1.3.
  IsVersionUp = CompareVersions(version, LastProgramVersion) > 0;
  if (IsVersionUp) PreProgramVersion = LastProgramVersion;
  // Without update the globals are filled and nothing is written, so a later call finds the same
  // state.
  if (!update) return;
  // A record that cannot be written changes nothing of the run: it is noted, never raised.
  try {
    QDir().mkpath(QFileInfo(fileName).absolutePath());
    TIniFile ini(fileName);
    ini.WriteString(QStringLiteral("Program"), QStringLiteral("LastVersion"), version);
    // One key per version that was started; starting the same version again rewrites the same key.
    // An older version is recorded as the last one too, but leaves PreVersion alone.
    ini.WriteString(QStringLiteral("History"), version, QStringLiteral("1"));
    if (IsVersionUp) ini.WriteString(QStringLiteral("Program"), QStringLiteral("PreVersion"), oldLast);
  } catch (const std::exception& e) {
    AddErrorLogLine(QStringLiteral(" [設定] 起動したバージョンの記録 %1 を書き込めません: %2")
                        .arg(QDir::toNativeSeparators(fileName), ExceptionMessage(e)));
  }
}

// A missing file or key leaves the field empty; there is neither a message nor a default text.
void LoadRiZavoreEnv(TRiZavoreEnv& r, const QString& programDir) {
  const TIniFile ini(IncludeTrailingPathDelimiter(programDir) + QStringLiteral("RiZavore.ini"));
  const QString s = QStringLiteral("VESMAR");
  r.CompanyName = ini.ReadString(s, QStringLiteral("CompanyName"), QString());
  r.PostNo = ini.ReadString(s, QStringLiteral("PostNo"), QString());
  r.Address = ini.ReadString(s, QStringLiteral("Address"), QString());
  r.Tel = ini.ReadString(s, QStringLiteral("Tel"), QString());
  r.Fax = ini.ReadString(s, QStringLiteral("Fax"), QString());
  r.URL = ini.ReadString(s, QStringLiteral("URL"), QString());
  r.SupportMail = ini.ReadString(s, QStringLiteral("SupportMail"), QString());
}

// ---- save procedures and on-demand loads ----

void SaveMaintenanceEnv(bool customerKeySetted, TDateTime lastGenerationChecked) {
  // The record is built by position, here and in other save procedures that take single values.
  // The arguments must stand in the order in which the struct declares its fields, and a reordered
  // struct would swap them silently.
  SaveTable(TEnvironmentTables::Maintenance(), TMaintenanceEnv{customerKeySetted, lastGenerationChecked});
}

void SaveSecurityEnv(const TSecurityEnv& record, const QString& fileName) {
  SaveTable(TEnvironmentTables::Security(), record, fileName);
}

void SaveAccessControlEnv(const TAccessControlEnv& record, const QString& fileName) {
  SaveTable(TEnvironmentTables::AccessControl(), record, fileName);
}

// Reads the file at each call, so a mode set by SetTotalTaxType applies at once. A screen without
// its own mode takes [General] TaxType, and 1 if that is missing too.
int GetTotalTaxType(const QString& screenKey) {
  const TIniFile ini(EnvironmentFileName);
  const int mode = ini.ReadInteger(QStringLiteral("TotalTaxType"), screenKey, -1);
  if (mode >= 0) return mode;
  return ini.ReadInteger(QStringLiteral("General"), QStringLiteral("TaxType"), 1);
}

// Writing a negative mode returns the screen to the general tax type, because GetTotalTaxType
// treats such a value as not set.
void SetTotalTaxType(const QString& screenKey, int mode) {
  TIniFile ini(EnvironmentFileName);
  ini.WriteInteger(QStringLiteral("TotalTaxType"), screenKey, mode);
  ProtectSettingsFile(ini.FileName());
}

void SaveReserveEnv(const TReserveEnv& record) { SaveTable(TEnvironmentTables::Reserve(), record); }

void SaveEasySearchCustomerEnv(int left, int top, int width, int height, int lastVisitColumnWidth) {
  SaveTable(TEnvironmentTables::EasySearchCustomer(),
            TEasySearchCustomerEnv{left, top, width, height, lastVisitColumnWidth});
}

void SaveNextMemoEnv(const TNextMemoEnv& record) { SaveTable(TEnvironmentTables::NextMemo(), record); }

void SaveAttendanceListEnv(int lastDay, bool showWorkMinutes) {
  SaveTable(TEnvironmentTables::AttendanceList(), TAttendanceListEnv{lastDay, showWorkMinutes});
}

void SaveNumberDisplayEnv(const TNumberDisplayEnv& record) {
  SaveTable(TEnvironmentTables::NumberDisplay(), record);
}

void SaveMobileImportEnv(const TMobileImportEnv& record) {
  SaveTable(TEnvironmentTables::MobileImport(), record);
  if (record.Enabled && record.SyncWindows) WriteInfraredReceiveSettings(record);
}

// The list is emptied first. The four standard lines are added only when the section gave nothing
// and the caller asked for them; they have the form caption=days and are not written to the file.
void LoadNextDayList(TStringList& list, bool fill) {
  list.Clear();
  const TIniFile ini(EnvironmentFileName);
  ini.ReadSectionValues(QStringLiteral("NextDayList"), list);
  if (list.IsEmpty() && fill) {
    list.Add(QStringLiteral("30日後=30"));
    list.Add(QStringLiteral("60日後=60"));
    list.Add(QStringLiteral("90日後=90"));
    list.Add(QStringLiteral("120日後=120"));
  }
}

bool ReadInfraredReceiveSettings(TMobileImportEnv&) { return false; }
bool WriteInfraredReceiveSettings(const TMobileImportEnv&) { return false; }

void SaveSlipEnv(const TSlipEnv& record, const QString& fileName, bool lockOnly) {
  // The password is blanked in a copy, so the caller's record stays usable as it is.
  TSlipEnv r = record;
  // The installation's fallback is not this PC's own password: keep the key empty so the
  // fallback keeps applying (and never lands in the file).
  if (Environment && !r.EditPassword.isEmpty() && r.EditPassword == Environment->FallbackEditPassword())
    r.EditPassword.clear();
  // lockOnly asks for the kfLockGroup flag as well, which narrows the write to the keys about
  // locking and leaves the other slip keys in the file alone.
  SaveTable(TEnvironmentTables::Slip(), r, fileName, lockOnly ? (kfSaved | kfLockGroup) : kfSaved);
}

void SavePayDialogEnv(int left, int top, int width, int height) {
  SaveTable(TEnvironmentTables::PayDialog(), TPayDialogEnv{left, top, width, height});
}

void SaveMoneyDialogEnv(bool sortDesc) {
  SaveTable(TEnvironmentTables::MoneyDialog(), TMoneyDialogEnv{sortDesc});
}

void SaveOffInputEnv(int divideType) {
  // The number is cut to one byte, so callers must keep it within 0 to 255: 256 would be stored as
  // 0. The same holds for the byte fields in SaveStaffDistributionEnv and SaveCustomerEditorEnv.
  SaveTable(TEnvironmentTables::OffInput(), TOffInputEnv{static_cast<uint8_t>(divideType)});
}

void SaveCheapSlipEditorEnv(int fontSize) {
  TCheapSlipEditorEnv r;
  r.FontSize = fontSize;
  SaveTable(TEnvironmentTables::CheapSlipEditor(), r);
}

// Reads the section from the file again into the caller's record and does not touch the loaded
// settings. Unreadable values are not reported.
void LoadMenuDialogEnv(TMenuDialogEnv& record) {
  const TIniFile ini(EnvironmentFileName);
  LoadKeys(ini, TEnvironmentTables::MenuDialog(), record, CurrentEnvironment(), nullptr);
}

void SaveMenuDialogEnv(const TMenuDialogEnv& record) { SaveTable(TEnvironmentTables::MenuDialog(), record); }

void SaveReceiptEnv(const TReceiptEnv& record) { SaveTable(TEnvironmentTables::Receipt(), record); }

void SaveStaffDistributionEnv(bool enabled, int maxStaffCount, int applyMainStaffToFirst, bool inputByID) {
  SaveTable(
      TEnvironmentTables::StaffDistribution(),
      TStaffDistributionEnv{enabled, maxStaffCount, static_cast<uint8_t>(applyMainStaffToFirst), inputByID});
}

// Without withID the keys marked kfWithFlag are left out of the write, so the file keeps what it
// had for them.
void SaveCostEnv(const TCostEnv& record, bool withID) {
  SaveTable(TEnvironmentTables::Cost(), record, QString(), kfSaved, withID ? 0u : unsigned{kfWithFlag});
}

void SaveCardSystemEnv(const TCardSystemEnv& record) { SaveTable(TEnvironmentTables::CardSystem(), record); }

void SaveCashDrawerEnv(const TCashDrawerEnv& record) { SaveTable(TEnvironmentTables::CashDrawer(), record); }

// Type 0 means that no opening amount is used, and the result is zero just as it is before the
// settings are loaded. Other types give the configured price.
Currency GetMorningMoneyPrice() {
  if (!Environment || Environment->Cost.MorningMoneyType == 0) return Currency();
  return Currency(static_cast<int64_t>(Environment->Cost.MorningMoneyPrice));
}

// On a PC with the admin role one prepaid shop in the list is enough; elsewhere only the current
// shop counts. A missing shop list or current shop gives false.
bool IsPrepaidEnabled() {
  if (Environment && Environment->HasRole(akAdmin)) return ShopList && ShopList->HasPrepaidShop();
  return CurrentShop && CurrentShop->EnabledPrepaid;
}

void SaveCustomerEditorEnv(int historySortType, int lastHistoryTab, int historyLoadType,
                           bool allowHistoryEdit) {
  SaveTable(TEnvironmentTables::CustomerEditor(),
            TCustomerEditorEnv{historySortType, lastHistoryTab, static_cast<uint8_t>(historyLoadType),
                               allowHistoryEdit});
}

// Adds unreadable values to the report of the running settings, where the other on-demand loads in
// this part pass none.
void LoadCustomerInfoEnv(TCustomerInfoEnv& record) {
  const TIniFile ini(EnvironmentFileName);
  LoadKeys(ini, TEnvironmentTables::CustomerInfo(), record, CurrentEnvironment(),
           Environment ? &Environment->LoadReport : nullptr);
}

void SaveCustomerInfoEnv(const TCustomerInfoEnv& record) {
  SaveTable(TEnvironmentTables::CustomerInfo(), record);
}
void SaveCustomerListEnv(const TCustomerListEnv& record) {
  SaveTable(TEnvironmentTables::CustomerList(), record);
}
void SaveCustomerSearchResultEnv(const TCustomerSearchResultEnv& record) {
  SaveTable(TEnvironmentTables::CustomerSearchResult(), record);
}
void SaveCustomerRankingEnv(const TCustomerRankingEnv& record) {
  SaveTable(TEnvironmentTables::CustomerRanking(), record);
}

// Only three fields can be chosen by the caller; the fourth one of the record is passed as false.
void SaveReturnRateEnv(int defaultCycleID, TColor fixedFontColor, TColor unFixedFontColor) {
  SaveTable(TEnvironmentTables::ReturnRate(),
            TReturnRateEnv{defaultCycleID, fixedFontColor, unFixedFontColor, false});
}

void SaveWorkAnalyzeEnv(bool totalByMaster, int rateType) {
  SaveTable(TEnvironmentTables::WorkAnalyze(), TWorkAnalyzeEnv{totalByMaster, rateType});
}

void SaveRankingEnv(const TRankingEnv& record) { SaveTable(TEnvironmentTables::Ranking(), record); }
void SaveRankingCrewEnv(const TRankingCrewEnv& record) {
  SaveTable(TEnvironmentTables::RankingCrew(), record);
}
void SaveCompareLastYearEnv(const TCompareLastYearEnv& record) {
  SaveTable(TEnvironmentTables::CompareLastYear(), record);
}
void SaveChartEnv(const TChartEnv& record) { SaveTable(TEnvironmentTables::Chart(), record); }

void LoadStaffMenuTotalEnv(TStaffMenuTotalEnv& record) {
  const TIniFile ini(EnvironmentFileName);
  LoadKeys(ini, TEnvironmentTables::StaffMenuTotal(), record, CurrentEnvironment(), nullptr);
}

void SaveStaffMenuTotalEnv(const TStaffMenuTotalEnv& record) {
  SaveTable(TEnvironmentTables::StaffMenuTotal(), record);
}
void SaveStaffAdminEnv(const TStaffAdminEnv& record) { SaveTable(TEnvironmentTables::StaffAdmin(), record); }
void SaveABCEnv(const TABCEnv& record) { SaveTable(TEnvironmentTables::ABC(), record); }
void SaveNo1OfTodayEnv(const TNo1OfTodayEnv& record) { SaveTable(TEnvironmentTables::No1OfToday(), record); }
void SaveItemAdminEnv(const TItemAdminEnv& record) { SaveTable(TEnvironmentTables::ItemAdmin(), record); }

void SaveItemTotalEnv(const TItemTotalEnv& record) {
  // The switches first, then the stock-in sets, then the stock-out sets.
  const auto& table = TEnvironmentTables::ItemTotal();
  // An empty table with the same section. It is filled from the original one, and SaveTable then
  // writes the keys in this new order.
  TKeyTable<TItemTotalEnv> ordered{table.Section, {}};
  for (int pass = 0; pass < 3; ++pass)
    for (const auto& def : table.Keys) {
      // SetWrite 3 marks the stock-in sets. The three conditions exclude each other and together
      // cover each key, so no key is lost or written twice; within a pass the table's own order
      // stays.
      const bool isSet = def.Kind == TKeyKind::Set;
      const bool inKinds = isSet && def.SetWrite == 3;
      if ((pass == 0 && !isSet) || (pass == 1 && inKinds) || (pass == 2 && isSet && !inKinds))
        ordered.Keys.push_back(def);
    }
  SaveTable(ordered, record);
}

// ---- mail and direct mail ----

void LoadSendMailEnv(TSendMailEnv& record) {
  const TIniFile ini(EnvironmentFileName);
  LoadKeys(ini, TEnvironmentTables::SendMail(), record, CurrentEnvironment(), nullptr);
}

void SaveSendMailEnv(const TSendMailEnv& record) { SaveTable(TEnvironmentTables::SendMail(), record); }

// The time of the last sending has a table of its own, so that SaveSendMailLastTime can write it
// without rewriting the other mail settings.
TDateTime LoadSendMailLastTime() {
  const TIniFile ini(EnvironmentFileName);
  TSendMailLastTimeEnv r;
  LoadKeys(ini, TEnvironmentTables::SendMailLastTime(), r, CurrentEnvironment(), nullptr);
  return r.LastTime;
}

void SaveSendMailLastTime(TDateTime lastTime) {
  SaveTable(TEnvironmentTables::SendMailLastTime(), TSendMailLastTimeEnv{lastTime});
}

// LoadEnvironment does not read this section; a caller that needs it loads it here.
void LoadSummaryMailEnv(TSummaryMailEnv& record) {
  const TIniFile ini(EnvironmentFileName);
  LoadKeys(ini, TEnvironmentTables::SummaryMail(), record, CurrentEnvironment(), nullptr);
}

void SaveSummaryMailEnv(const TSummaryMailEnv& record) {
  SaveTable(TEnvironmentTables::SummaryMail(), record);
}

// ---- data exchange, support and update ----

void SaveCommunicateEnv(const TCommunicateEnv& record) {
  SaveTable(TEnvironmentTables::Communicate(), record);
}
void SaveFTPEnv(const TFTPEnv& record) { SaveTable(TEnvironmentTables::FTP(), record); }

// Goes through LoadBackupKeys so that the limit on ConfirmType holds here as at the start.
void LoadBackupEnv(TBackupEnv& record) {
  const TIniFile ini(EnvironmentFileName);
  LoadBackupKeys(ini, record, CurrentEnvironment(), nullptr);
}

void SaveBackupEnv(const TBackupEnv& record) { SaveTable(TEnvironmentTables::Backup(), record); }

// ---- salary, partners and chains ----

void SaveSalaryEnv(const TSalaryEnv& record) { SaveTable(TEnvironmentTables::Salary(), record); }

void SaveGVXRankingEnv(const TGVXRankingEnv& record) {
  TIniFile ini(EnvironmentFileName);
  // The password goes to the key store; the file keeps it only when the store cannot be written.
  TGVXRankingEnv kept = record;
  // Only the copy is blanked; the caller's record keeps the password. When the store refuses it,
  // the copy still has it and it goes into the file.
  if (StoreVendorPass(EnvironmentFileName, record.VendorPass)) kept.VendorPass.clear();
  SaveKeys(ini, TEnvironmentTables::GVXRanking(), kept);
  // Written after the record. The value 1 lets RankingFollowUp go on renewing the section at later
  // starts.
  ini.WriteString(QStringLiteral("GVXRanking"), QStringLiteral("Configured"), QStringLiteral("1"));
  ProtectSettingsFile(ini.FileName());
}

void ResetGVXRankingEnv() {
  TIniFile ini(EnvironmentFileName);
  const TVesmarEnvironment& env = CurrentEnvironment();
  // The tests run from left to right and stop at the first that holds: nothing to store, already
  // stored, stored now. The key store is therefore written only when it lacks the present
  // password.
  const bool stored = env.GVXRanking.VendorPass.isEmpty() ||
                      ReadStoredVendorPass(EnvironmentFileName) == env.GVXRanking.VendorPass ||
                      StoreVendorPass(EnvironmentFileName, env.GVXRanking.VendorPass);
  WriteRankingResetKeys(ini, env, stored ? QString() : env.GVXRanking.VendorPass);
  ProtectSettingsFile(ini.FileName());
}

void SaveReceiptForDorvelEnv(const TReceiptForDorvelEnv& record) {
  TIniFile ini(EnvironmentFileName);
  SaveKeys(ini, TEnvironmentTables::ReceiptForDORVEL(), record);
  // The receipt type in [Slip] follows the switch: 3 when on, 0 when off. Switching off thus also
  // replaces a different type that was set there before.
  ini.WriteString(QStringLiteral("Slip"), QStringLiteral("ReceiptType"),
                  record.Enabled ? QStringLiteral("3") : QStringLiteral("0"));
  ProtectSettingsFile(ini.FileName());
}

void SaveTotalForDorvelLastDay(int lastDay) {
  TTotalForDorvelEnv r;
  r.LastDay = lastDay;
  SaveTable(TEnvironmentTables::TotalForDorvel(), r);
}

void SaveOriginal2Env(const TOriginal_2Env& record) { SaveTable(TEnvironmentTables::Original_2(), record); }
void SaveOriginal13Env(const TOriginal_13Env& record) {
  SaveTable(TEnvironmentTables::Original_13(), record);
}
void SaveOriginal21Env(const TOriginal_21Env& record) {
  SaveTable(TEnvironmentTables::Original_21(), record);
}

// RankingFollowUp asks this at each start. A number added here clears the upload address of that
// company, in the file and in memory, the next time the program starts.
bool IsRankingUploadDisabledCompany(int companyID) {
  static const int companies[] = {4,   7,   17,  31,  36,  38,  39,  40,  43,  49,  50,  66,  76,  100,
                                  103, 104, 107, 143, 150, 158, 159, 167, 180, 181, 186, 208, 209, 215};
  for (int c : companies)
    if (c == companyID) return true;
  return false;
}

// Menu entries that belong to a company without any setting in the file. Company 58, for example,
// gets entries 7 and 11, while 53 and 117 share entry 6. A company that is not in the table gets
// an empty set.
TIntSet OriginalMenuEntriesOfCompany(int companyID) {
  struct TCompanyEntries {
    int Company;
    TIntSet Entries;
  };
  static const TCompanyEntries table[] = {
      {11, {1}},  {16, {2}},   {19, {21}},  {20, {2, 4}},  {22, {3}},   {32, {18}},  {53, {6}},
      {55, {5}},  {56, {9}},   {57, {7}},   {58, {7, 11}}, {60, {8}},   {76, {22}},  {79, {12}},
      {80, {15}}, {86, {13}},  {93, {16}},  {99, {26}},    {100, {19}}, {105, {14}}, {113, {25}},
      {117, {6}}, {129, {20}}, {130, {24}}, {131, {22}},   {250, {28}},
  };
  for (const TCompanyEntries& t : table)
    if (t.Company == companyID) return t.Entries;
  return {};
}

// Keeps the section as plain lines and does not interpret them. An empty file name means the main
// INI file.
void TCardSystemForMorventEnv::Load(const QString& fileName) {
  Lines.Clear();
  const TIniFile ini(MainFile(fileName));
  ini.ReadSectionValues(QStringLiteral("CardForMorvent"), Lines);
}

void TCardSystemForMorventEnv::Save(const QString& fileName) const {
  // Erase and rewrite in memory, then replace the file once: a line that cannot be written
  // leaves the file as it was.
  const QString section = QStringLiteral("CardForMorvent");
  TMemIniFile ini(MainFile(fileName));
  // Erasing first makes lines that were removed from the list disappear from the file too; plain
  // writing would leave their keys behind.
  ini.EraseSection(section);
  for (int i = 0; i < Lines.Count(); ++i) {
    // A line without a name before the equals sign cannot be stored as a key and is left out.
    const QString name = Trim(Lines.Names(i));
    if (!name.isEmpty()) ini.WriteString(section, name, Lines.ValueFromIndex(i));
  }
  ini.UpdateFile();
  ProtectSettingsFile(ini.FileName());
}

// ---- start-up and end ----

void InitializeEnvironments(const QStringList& arguments, const QString& programDir) {
  // A second call does nothing until FinalizeEnvironments has run, so the arguments of the first
  // call stay in force.
  if (Environment) return;
  const QString dir = IncludeTrailingPathDelimiter(
      programDir.isEmpty() ? QCoreApplication::applicationDirPath() : QDir(programDir).absolutePath());
  IsVersionUp = false;
  auto env = std::make_unique<TVesmarEnvironment>();
  env->ProgramDir = dir;
  // Has to exist before LoadEnvironment, which skips the named layouts when there is no list. A
  // list left from an earlier failed start is used again.
  if (!PrintLabelEnvs) {
    PrintLabelEnvs = new TStringList();
    PrintLabelEnvs->OwnsObjects = true;
  }
  EnvironmentFileName = dir + QStringLiteral("Vesmar_J.ini");
  // The send list lies in the program's folder even when /INI names a settings file somewhere
  // else.
  SendListFileName = dir + QStringLiteral("Vesmar_R.ini");
  // Replaces the preset name above. If the command line is wrong this throws, and Environment
  // stays null.
  EnvironmentFileName = MainIniFileNameFromCommandLine(arguments, dir);
  LoadEnvironment(*env);
  // Published only after a complete load. When the load throws, the unique_ptr frees the
  // half-filled object and other code never sees it. StartStandingObjects needs the global, so it
  // comes last.
  Environment = env.release();
  StartStandingObjects();
}

// Takes things down in a fixed order: logs and lock file, then the layouts, then the settings that
// point at them. The globals end as they were before the start, so InitializeEnvironments can run
// again. Calling this without a start is harmless, since deleting a null pointer does nothing.
void FinalizeEnvironments() {
  StopStandingObjects();
  delete PrintLabelEnvs;
  PrintLabelEnvs = nullptr;
  delete Environment;
  Environment = nullptr;
  EnvironmentFileName.clear();
  SendListFileName.clear();
  SetSettingsPathBase(QString());
  LastProgramVersion.clear();
  PreProgramVersion.clear();
  IsVersionUp = false;
}

// ---- the tables, for tests and listings ----

namespace {

// Hands each key of one table to the visitor. The table check runs only when the caller wants
// problems collected.
template <class R>
void VisitTable(const TKeyTable<R>& table,
                const std::function<void(const QString&, const QString&, TKeyKind, unsigned)>& visit,
                QStringList* problems) {
  for (const auto& def : table.Keys)
    visit(QString::fromUtf16(table.Section), QString::fromUtf16(def.Key), def.Kind, def.Flags);
  if (problems) *problems << CheckKeyTable(table);
}

// The one list of key tables for listing, checking and naming sections. A new table must be added
// here as well as to the load. Otherwise CheckEnvironmentTables skips it, and CheckFileLines
// reports its section as unused unless the name stands in the extra list of
// KnownEnvironmentSections.
void VisitAll(const std::function<void(const QString&, const QString&, TKeyKind, unsigned)>& visit,
              QStringList* problems) {
  using T = TEnvironmentTables;
  VisitTable(T::General1(), visit, problems);
  VisitTable(T::Database(), visit, problems);
  VisitTable(T::General2(), visit, problems);
  VisitTable(T::Reserve(), visit, problems);
  VisitTable(T::Debug(), visit, problems);
  VisitTable(T::ToolBar(), visit, problems);
  VisitTable(T::ToolPanel(), visit, problems);
  VisitTable(T::General3(), visit, problems);
  VisitTable(T::LockFile(), visit, problems);
  VisitTable(T::SaveLock(), visit, problems);
  VisitTable(T::CardSystem(), visit, problems);
  VisitTable(T::Stock(), visit, problems);
  VisitTable(T::SearchCustomer(), visit, problems);
  VisitTable(T::PrintLabel(), visit, problems);
  VisitTable(T::CameraSystem(), visit, problems);
  VisitTable(T::CashDrawer(), visit, problems);
  VisitTable(T::BarcodeReader(), visit, problems);
  VisitTable(T::TechMenu(), visit, problems);
  VisitTable(T::ItemMenu(), visit, problems);
  VisitTable(T::MenuDialog(), visit, problems);
  VisitTable(T::SlipFallback(), visit, problems);
  VisitTable(T::Slip(), visit, problems);
  VisitTable(T::Customer(), visit, problems);
  VisitTable(T::CustomerListPrint(), visit, problems);
  VisitTable(T::Office(), visit, problems);
  VisitTable(T::CustomerRanking(), visit, problems);
  VisitTable(T::Analyze(), visit, problems);
  VisitTable(T::ErrorAction(), visit, problems);
  VisitTable(T::GUI(), visit, problems);
  VisitTable(T::ReturnRate(), visit, problems);
  VisitTable(T::ShopDaily(), visit, problems);
  VisitTable(T::Estimate(), visit, problems);
  VisitTable(T::SlipCustomerInfo(), visit, problems);
  VisitTable(T::CustomerEditor(), visit, problems);
  VisitTable(T::CustomerList(), visit, problems);
  VisitTable(T::Ranking(), visit, problems);
  VisitTable(T::MoneyDialog(), visit, problems);
  VisitTable(T::AccessControl(), visit, problems);
  VisitTable(T::WorkProcess(), visit, problems);
  VisitTable(T::WorkAnalyze(), visit, problems);
  VisitTable(T::AttendanceList(), visit, problems);
  VisitTable(T::StaffDistribution(), visit, problems);
  VisitTable(T::PostNo(), visit, problems);
  VisitTable(T::ItemAdmin(), visit, problems);
  VisitTable(T::No1OfToday(), visit, problems);
  VisitTable(T::Score(), visit, problems);
  VisitTable(T::SlipList(), visit, problems);
  VisitTable(T::StaffMenuTotal(), visit, problems);
  VisitTable(T::Cost(), visit, problems);
  VisitTable(T::StaffAdmin(), visit, problems);
  VisitTable(T::PayDialog(), visit, problems);
  VisitTable(T::Maintenance(), visit, problems);
  VisitTable(T::ABC(), visit, problems);
  VisitTable(T::Front(), visit, problems);
  VisitTable(T::NextMemo(), visit, problems);
  VisitTable(T::Receipt(), visit, problems);
  VisitTable(T::OffInput(), visit, problems);
  VisitTable(T::ItemSearch(), visit, problems);
  VisitTable(T::ItemTotal(), visit, problems);
  VisitTable(T::CustomerSearchResult(), visit, problems);
  VisitTable(T::MobileImport(), visit, problems);
  VisitTable(T::CompareLastYear(), visit, problems);
  VisitTable(T::CheapSlipEditor(), visit, problems);
  VisitTable(T::NumberDisplay(), visit, problems);
  VisitTable(T::ShopDailyTotal(), visit, problems);
  VisitTable(T::EasySearchCustomer(), visit, problems);
  VisitTable(T::Security(), visit, problems);
  VisitTable(T::Print(), visit, problems);
  VisitTable(T::Target(), visit, problems);
  VisitTable(T::RankingCrew(), visit, problems);
  VisitTable(T::FingerAuth(), visit, problems);
  VisitTable(T::OldTaxInfo(), visit, problems);
  VisitTable(T::NewTaxInfo(), visit, problems);
  VisitTable(T::MoveCarte(), visit, problems);
  VisitTable(T::CustomerCategorize(), visit, problems);
  VisitTable(T::Chart(), visit, problems);
  VisitTable(T::CustomerInfo(), visit, problems);
  VisitTable(T::TimeCard(), visit, problems);
  // Several tables can share one section, as the label tables do with [PrintLabel]. The visitor
  // then gets the same section name again and has to cope with repeats.
  VisitTable(T::PrintLabelLayout(), visit, problems);
  VisitTable(T::PrintLabelWrap(), visit, problems);
  VisitTable(T::SendMail(), visit, problems);
  VisitTable(T::SendMailLastTime(), visit, problems);
  VisitTable(T::SummaryMail(), visit, problems);
  VisitTable(T::DM(), visit, problems);
  VisitTable(T::Communicate(), visit, problems);
  VisitTable(T::FTP(), visit, problems);
  VisitTable(T::Backup(), visit, problems);
  VisitTable(T::ExtraDataSend(), visit, problems);
  VisitTable(T::Support(), visit, problems);
  VisitTable(T::SupportMail(), visit, problems);
  VisitTable(T::OnlineUpdate(), visit, problems);
  VisitTable(T::Salary(), visit, problems);
  VisitTable(T::SalaryForVivelo(), visit, problems);
  VisitTable(T::GVX(), visit, problems);
  VisitTable(T::GVXRanking(), visit, problems);
  VisitTable(T::Marzel(), visit, problems);
  VisitTable(T::MarzelItemImport(), visit, problems);
  VisitTable(T::MarzelDefaultSend(), visit, problems);
  VisitTable(T::Skylo(), visit, problems);
  VisitTable(T::Rivolo(), visit, problems);
  VisitTable(T::Zelvik(), visit, problems);
  VisitTable(T::Umbrio(), visit, problems);
  VisitTable(T::TotalForDorvel(), visit, problems);
  VisitTable(T::ReceiptForDORVEL(), visit, problems);
  VisitTable(T::Original_1(), visit, problems);
  VisitTable(T::Original_2(), visit, problems);
  VisitTable(T::Original_7(), visit, problems);
  VisitTable(T::Original_12(), visit, problems);
  VisitTable(T::Original_13(), visit, problems);
  VisitTable(T::Original_15(), visit, problems);
  VisitTable(T::Original_16(), visit, problems);
  VisitTable(T::Original_21(), visit, problems);
  VisitTable(T::Original_27(), visit, problems);
  VisitTable(T::Original_Melrin(), visit, problems);
  VisitTable(T::Original_Cobalto(), visit, problems);
}

}  // namespace

// Passes no problem list, so the tables are only listed and not checked.
void ForEachEnvironmentKey(const std::function<void(const QString& section, const QString& key, TKeyKind kind,
                                                    unsigned flags)>& visit) {
  VisitAll(visit, nullptr);
}

// The visitor does nothing here; the walk is made for the checks alone. An empty result means that
// no table has a problem.
QStringList CheckEnvironmentTables() {
  QStringList problems;
  VisitAll([](const QString&, const QString&, TKeyKind, unsigned) {}, &problems);
  return problems;
}

// Built at the first call and kept until the program ends, so the reference stays valid.
// CheckFileLines uses it to tell unknown sections from known ones.
const QStringList& KnownEnvironmentSections() {
  static const QStringList sections = [] {
    QStringList s;
    VisitAll(
        [&](const QString& section, const QString&, TKeyKind, unsigned) {
          // Names that differ only in letter case are one section, matching the comparison in
          // CheckFileLines. The same test guards the extra names below, which may repeat a table's
          // section.
          if (!s.contains(section, Qt::CaseInsensitive)) s << section;
        },
        nullptr);
    // Sections read as whole lists, on demand, or by the mail, data-exchange, salary,
    // partner, chain, label and time-card settings.
    for (const char16_t* name : {u"ApplicationKind",
                                 u"Tools",
                                 u"MainButtons",  // the main window's command buttons
                                 u"TargetNote",
                                 u"ShopUseAllMenu_Tech",
                                 u"ShopUseAllMenu_Item",
                                 u"TotalTaxType",
                                 u"NextDayList",
                                 u"SendMail",
                                 u"SummaryMail",
                                 u"DM",
                                 u"Communicate",
                                 u"FTP",
                                 u"Backup",
                                 u"ExtraDataSend",
                                 u"Support",
                                 u"SupportMail",
                                 u"OnlineUpdate",
                                 u"Salary",
                                 u"SalaryForVivelo",
                                 u"GVX",
                                 u"GVXRanking",
                                 u"GVXRanking_UploadURLList",
                                 u"Marzel",
                                 u"MarzelItemImport",
                                 u"Skylo",
                                 u"Rivolo",
                                 u"Zelvik",
                                 u"Umbrio",
                                 u"TotalForDorvel",
                                 u"ReceiptForDORVEL",
                                 u"CardForMorvent",
                                 u"OriginalMenus",
                                 u"Original_1",
                                 u"Original_2",
                                 u"Original_7",
                                 u"Original_12",
                                 u"Original_13",
                                 u"Original_15",
                                 u"Original_16",
                                 u"Original_21",
                                 u"Original_27",
                                 u"Original_Melrin",
                                 u"Original_Cobalto",
                                 u"TimeCard",
                                 u"TimeCard_ShiftCaptions",
                                 u"TimeCard_ShiftMarks"})
      if (!s.contains(QString::fromUtf16(name), Qt::CaseInsensitive)) s << QString::fromUtf16(name);
    return s;
  }();
  return sections;
}

void InstallDataFolderSettings() {
  // The provider looks at Environment when it is called, not when it is installed, so it may be
  // installed before the start.
  TDModuleCustom::SetDataFolderSettingsProvider([] {
    TDataFolderSettings s;
    // Before the load and after the end the record goes back with its default values.
    if (Environment) {
      s.DatabaseDir = Environment->DatabaseDir;
      s.DataShared = Environment->DataShared;
    }
    return s;
  });
}
