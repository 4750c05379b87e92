#include "core/settings/EnvironmentSections.h"

#include "core/settings/EnvironmentSecrets.h"
#include "core/settings/VesmarEnvironments.h"

// Every section of the main INI file that the settings object holds, key by key, in the
// order of the keys of its record. Defaults are texts in the key's own format; a default
// that depends on other settings is a function of the values read before it.

namespace {

constexpr TKeyKind kBool = TKeyKind::Bool;
constexpr TKeyKind kByte = TKeyKind::Byte;
constexpr TKeyKind kInt = TKeyKind::Int;
constexpr TKeyKind kFloat = TKeyKind::Float;
constexpr TKeyKind kFloat5 = TKeyKind::Float5;
constexpr TKeyKind kStr = TKeyKind::String;
constexpr TKeyKind kText = TKeyKind::Text;
constexpr TKeyKind kTextAnyBR = TKeyKind::TextAnyBR;
constexpr TKeyKind kTime = TKeyKind::Time;
constexpr TKeyKind kTimeLong = TKeyKind::TimeLong;
constexpr TKeyKind kDateTime = TKeyKind::DateTime;
constexpr TKeyKind kDateYmd = TKeyKind::DateYmd;
constexpr TKeyKind kColor = TKeyKind::Color;
constexpr TKeyKind kSet = TKeyKind::Set;
constexpr TKeyKind kScrambled = TKeyKind::Scrambled;
constexpr TKeyKind kPath = TKeyKind::Path;

constexpr unsigned S = kfSaved;
constexpr unsigned SL = kfSaved | kfLockGroup;

// Folders the file does not name lie in the installation's folder (that of the main INI
// file), never beside the program.
QString InInstallationDir(const TVesmarEnvironment& e, const char16_t* name) {
  return IncludeTrailingPathDelimiter(e.InstallationDir) + QString::fromUtf16(name);
}

}  // namespace

// ---- fields of the settings object ----

const TKeyTable<TVesmarEnvironment>& TEnvironmentTables::General1() {
  using R = TVesmarEnvironment;
  static const TKeyTable<R> t{u"General",
                              {
                                  {u"ApplicationType", kInt, &R::ApplicationType, u"0"},
                                  {u"Version", kInt, &R::Version, u"1"},
                              }};
  return t;
}

const TKeyTable<TVesmarEnvironment>& TEnvironmentTables::Database() {
  using R = TVesmarEnvironment;
  static const TKeyTable<R> t{u"Database",
                              {
                                  {u"DataShared", kBool, &R::DataShared, u"0"},
                                  {u"DatabaseDir", kPath, &R::DatabaseDir, u"", 0,
                                   [](const R& e, const R&) { return InInstallationDir(e, u"Database"); }},
                                  {u"LockFileDir", kPath, &R::LockFileDir, u"", 0,
                                   [](const R& e, const R&) {
                                     return IncludeTrailingPathDelimiter(e.DatabaseDir) +
                                            QStringLiteral("Locks");
                                   }},
                                  {u"TempDir", kPath, &R::TempDir, u"", 0,
                                   [](const R& e, const R&) { return InInstallationDir(e, u"Temp"); }},
                                  {u"LabelDir", kPath, &R::LabelDir, u"", 0,
                                   [](const R& e, const R&) { return InInstallationDir(e, u"Labels"); }},
                                  {u"LogDir", kPath, &R::LogDir, u"", 0,
                                   [](const R& e, const R&) { return InInstallationDir(e, u"Logs"); }},
                                  {u"PhotoDir", kPath, &R::PhotoDir, u"", 0,
                                   [](const R& e, const R&) { return InInstallationDir(e, u"Photo"); }},
                              }};
  return t;
}

const TKeyTable<TVesmarEnvironment>& TEnvironmentTables::General2() {
  using R = TVesmarEnvironment;
  static const TKeyTable<R> t{u"General",
                              {
                                  {u"ForceWorkDir", kBool, &R::ForceWorkDir, u"1"},
                                  {u"CompanyID", kInt, &R::CompanyID, u"0"},
                                  {u"CompanyName", kStr, &R::CompanyName, u"(未設定)"},
                                  {u"ShopID", kInt, &R::ShopID, u"1", kfShortId},
                                  {u"TaxType", kByte, &R::TaxType, u"1"},
                                  {u"TaxRate", kFloat, &R::FTaxRate, u"0.08"},
                                  {u"FractionType", kByte, &R::FractionType, u"0"},
                                  {u"RoundType", kByte, &R::RoundType, u"0"},
                              }};
  return t;
}

const TKeyTable<TVesmarEnvironment>& TEnvironmentTables::Debug() {
  using R = TVesmarEnvironment;
  static const TKeyTable<R> t{u"Debug", {{u"Ini_Exists", kBool, &R::IniExists, u"0"}}};
  return t;
}

const TKeyTable<TVesmarEnvironment>& TEnvironmentTables::ToolBar() {
  using R = TVesmarEnvironment;
  static const TKeyTable<R> t{u"ToolBar", {{u"ShowToolHint", kBool, &R::ShowToolHint, u"1"}}};
  return t;
}

const TKeyTable<TVesmarEnvironment>& TEnvironmentTables::ToolPanel() {
  using R = TVesmarEnvironment;
  static const TKeyTable<R> t{u"ToolPanel",
                              {
                                  {u"ShowToolPanel", kBool, &R::ShowToolPanel, u"1"},
                                  {u"EnabledCustomerInfo", kBool, &R::EnabledCustomerInfo, u"1"},
                              }};
  return t;
}

const TKeyTable<TVesmarEnvironment>& TEnvironmentTables::General3() {
  using R = TVesmarEnvironment;
  static const TKeyTable<R> t{u"General",
                              {
                                  {u"ShowCloseDialog", kBool, &R::ShowCloseDialog, u"0"},
                                  {u"WorkProcessInputType", kByte, &R::WorkProcessInputType, u"0"},
                                  {u"PayDialogWaitSec", kInt, &R::GeneralPayDialogWaitSec, u"10"},
                              }};
  return t;
}

const TKeyTable<TVesmarEnvironment>& TEnvironmentTables::LockFile() {
  using R = TVesmarEnvironment;
  static const TKeyTable<R> t{u"LockFile", {{u"CheckInterval", kInt, &R::CheckInterval, u"2000"}}};
  return t;
}

const TKeyTable<TVesmarEnvironment>& TEnvironmentTables::SaveLock() {
  using R = TVesmarEnvironment;
  static const TKeyTable<R> t{u"SaveLock",
                              {
                                  {u"MaxTryCount", kInt, &R::MaxTryCount, u"20"},
                                  {u"Interval", kInt, &R::Interval, u"200"},
                              }};
  return t;
}

const TKeyTable<TVesmarEnvironment>& TEnvironmentTables::Stock() {
  using R = TVesmarEnvironment;
  static const TKeyTable<R> t{u"Stock", {{u"DecStockBySlip", kBool, &R::DecStockBySlip, u"0"}}};
  return t;
}

const TKeyTable<TVesmarEnvironment>& TEnvironmentTables::PrintLabel() {
  using R = TVesmarEnvironment;
  static const TKeyTable<R> t{u"PrintLabel", {{u"CurrentLabelEnvName", kStr, &R::CurrentLabelEnvName, u""}}};
  return t;
}

const TKeyTable<TVesmarEnvironment>& TEnvironmentTables::SlipFallback() {
  using R = TVesmarEnvironment;
  static const TKeyTable<R> t{
      u"Slip", {{u"FallbackEditPassword", kScrambled, &R::FFallbackEditPassword, u"", kfSecret}}};
  return t;
}

// ---- front desk and reservation ----

const TKeyTable<TReserveEnv>& TEnvironmentTables::Reserve() {
  using R = TReserveEnv;
  static const TKeyTable<R> t{u"Reserve",
                              {
                                  {u"StartTime", kTime, &R::StartTime, u"9:00:00", S},
                                  {u"EndTime", kTime, &R::EndTime, u"21:00:00", S},
                                  {u"Span", kInt, &R::Span, u"10", S},
                                  {u"RowsPerStaff", kInt, &R::RowsPerStaff, u"3", S},
                                  {u"UnderGridHeight", kInt, &R::UnderGridHeight, u"200", S},
                                  {u"RowsPerTime", kInt, &R::RowsPerTime, u"5", S},
                                  {u"TableType", kByte, &R::TableType, u"0", S},
                                  {u"SaveLastSlip", kBool, &R::SaveLastSlip, u"1", S},
                              }};
  return t;
}

const TKeyTable<TSearchCustomerEnv>& TEnvironmentTables::SearchCustomer() {
  using R = TSearchCustomerEnv;
  static const TKeyTable<R> t{u"SearchCustomer",
                              {
                                  {u"MonthCountBeforeToday", kInt, &R::MonthCountBeforeToday, u"3"},
                                  {u"EasySearchMode", kByte, &R::EasySearchMode, u"0"},
                                  {u"EasySearchSortIndex", kInt, &R::EasySearchSortIndex, u"-1"},
                                  {u"UseCustomerKey", kBool, &R::UseCustomerKey, u"1"},
                                  {u"EnabledLastVisit", kBool, &R::EnabledLastVisit, u"1"},
                              }};
  return t;
}

const TKeyTable<TEasySearchCustomerEnv>& TEnvironmentTables::EasySearchCustomer() {
  using R = TEasySearchCustomerEnv;
  static const TKeyTable<R> t{u"EasySearchCustomer",
                              {
                                  {u"Last_Left", kInt, &R::Last_Left, u"0", S},
                                  {u"Last_Top", kInt, &R::Last_Top, u"0", S},
                                  {u"Last_Width", kInt, &R::Last_Width, u"0", S},
                                  {u"Last_Height", kInt, &R::Last_Height, u"0", S},
                                  {u"LastVisitColumnWidth", kInt, &R::LastVisitColumnWidth, u"160", S},
                              }};
  return t;
}

const TKeyTable<TNextMemoEnv>& TEnvironmentTables::NextMemo() {
  using R = TNextMemoEnv;
  static const TKeyTable<R> t{
      u"NextMemo",
      {
          {u"Enabled_Intro", kBool, &R::Enabled_Intro, u"1", S},
          {u"Enabled_Birthday", kBool, &R::Enabled_Birthday, u"1", S},
          {u"Enabled_NearlyBirthday", kBool, &R::Enabled_NearlyBirthday, u"1", S},
          {u"Enabled_ComingOfAgeCeremony", kBool, &R::Enabled_ComingOfAgeCeremony, u"1", S},
          {u"Enabled_MailInput", kBool, &R::Enabled_MailInput, u"0", S},
          {u"Enabled_MailError", kBool, &R::Enabled_MailError, u"1", S},
          {u"Enabled_NoAddress", kBool, &R::Enabled_NoAddress, u"0", S},
          {u"Enabled_NoTel", kBool, &R::Enabled_NoTel, u"0", S},
          {u"Enabled_NoMail", kBool, &R::Enabled_NoMail, u"0", S},
          {u"Enabled_Approach", kBool, &R::Enabled_Approach, u"1", S},
      }};
  return t;
}

const TKeyTable<TShopDailyEnv>& TEnvironmentTables::ShopDaily() {
  using R = TShopDailyEnv;
  static const TKeyTable<R> t{u"ShopDaily",
                              {
                                  {u"AutoStaffCount", kBool, &R::AutoStaffCount, u"0"},
                                  {u"DefaultOpenTime", kTime, &R::DefaultOpenTime, u"9:00:00"},
                                  {u"DefaultCloseTime", kTime, &R::DefaultCloseTime, u"23:00:00"},
                                  {u"IntervalMinutes", kInt, &R::IntervalMinutes, u"10"},
                              }};
  return t;
}

const TKeyTable<TAttendanceListEnv>& TEnvironmentTables::AttendanceList() {
  using R = TAttendanceListEnv;
  static const TKeyTable<R> t{u"AttendanceList",
                              {
                                  {u"LastDay", kInt, &R::LastDay, u"0", S},
                                  {u"ShowWorkMinutes", kBool, &R::ShowWorkMinutes, u"1", S},
                              }};
  return t;
}

const TKeyTable<TCameraSystemEnv>& TEnvironmentTables::CameraSystem() {
  using R = TCameraSystemEnv;
  static const TKeyTable<R> t{
      u"CameraSystem",
      {
          {u"Enabled", kBool, &R::Enabled, u"0"},
          {u"VideoDeviceName", kStr, &R::VideoDeviceName, u""},
          {u"PhotoDir", kPath, &R::PhotoDir, u"", 0,
           [](const TVesmarEnvironment& e, const R&) { return InInstallationDir(e, u"Photo"); }},
          {u"VideoWidth", kInt, &R::VideoWidth, u"320"},
          {u"VideoHeight", kInt, &R::VideoHeight, u"240"},
          {u"StayOnTop", kBool, &R::StayOnTop, u"1"},
          {u"AutoInterval", kInt, &R::AutoInterval, u"10000"},
          {u"StoreDays", kInt, &R::StoreDays, u"3"},
      }};
  return t;
}

const TKeyTable<TFingerAuthEnv>& TEnvironmentTables::FingerAuth() {
  using R = TFingerAuthEnv;
  static const TKeyTable<R> t{u"FingerAuth",
                              {
                                  {u"Enabled", kBool, &R::Enabled, u"0"},
                                  {u"SecurityLevel", kInt, &R::SecurityLevel, u"3"},
                                  {u"SamplingCount", kInt, &R::SamplingCount, u"3"},
                                  {u"SamplingTimeout", kInt, &R::SamplingTimeout, u"5"},
                                  {u"AutoTimeout", kInt, &R::AutoTimeout, u"20"},
                                  {u"FixDllVerOnLoad", kBool, &R::FixDllVerOnLoad, u"1"},
                                  {u"FingerDataDir", kPath, &R::FingerDataDir, u"", 0,
                                   [](const TVesmarEnvironment& e, const R&) {
                                     return InInstallationDir(e, u"Finger");
                                   }},
                              }};
  return t;
}

const TKeyTable<TNumberDisplayEnv>& TEnvironmentTables::NumberDisplay() {
  using R = TNumberDisplayEnv;
  static const TKeyTable<R> t{u"NumberDisplay",
                              {
                                  {u"Enabled", kBool, &R::Enabled, u"0", S},
                                  {u"RunModuleOnStart", kBool, &R::RunModuleOnStart, u"1", S},
                                  {u"CheckModule", kBool, &R::CheckModule, u"1", S},
                                  {u"CheckInterval", kInt, &R::CheckInterval, u"60", S},
                                  {u"Modules", kStr, &R::Modules, u"Vesmar_N.exe", S},
                                  {u"PhoneBook", kStr, &R::PhoneBook, u"PhoneBook.txt", S},
                                  {u"UnknownTel", kStr, &R::UnknownTel, u"P"},
                              }};
  return t;
}

const TKeyTable<TMobileImportEnv>& TEnvironmentTables::MobileImport() {
  using R = TMobileImportEnv;
  // The folder and the status switch default to what the infrared receive settings gave
  // (ReadInfraredReceiveSettings fills the record before the section is read).
  static const TKeyTable<R> t{u"MobileImport",
                              {
                                  {u"Enabled", kBool, &R::Enabled, u"0", S},
                                  {u"SyncWindows", kBool, &R::SyncWindows, u"1", S},
                                  {u"MonitorFolder", kStr, &R::MonitorFolder, u"", S,
                                   [](const TVesmarEnvironment&, const R& r) { return r.MonitorFolder; }},
                                  {u"MonitorInterval", kInt, &R::MonitorInterval, u"3000", S},
                                  {u"LastImportTime", kDateTime, &R::LastImportTime, u"0100/01/01", S},
                                  {u"ShowReceiveStatus", kBool, &R::ShowReceiveStatus, u"0", S,
                                   [](const TVesmarEnvironment&, const R& r) {
                                     return r.ShowReceiveStatus ? QStringLiteral("1") : QStringLiteral("0");
                                   }},
                              }};
  return t;
}

const TKeyTable<TFrontEnv>& TEnvironmentTables::Front() {
  using R = TFrontEnv;
  static const TKeyTable<R> t{u"Front",
                              {
                                  {u"EnabledLog", kBool, &R::EnabledLog, u"0"},
                                  {u"ShowInShop", kBool, &R::ShowInShop, u"1"},
                                  {u"ShowReserve", kBool, &R::ShowReserve, u"1"},
                                  {u"UseCheapEditor", kBool, &R::UseCheapEditor, u"0"},
                                  {u"GridRowHeight", kInt, &R::GridRowHeight, u"18"},
                                  {u"CustomerParamToCaption", kBool, &R::CustomerParamToCaption, u"0"},
                              }};
  return t;
}

// ---- slip, receipt and devices ----

const TKeyTable<TSlipEnv>& TEnvironmentTables::Slip() {
  using R = TSlipEnv;
  static const TKeyTable<R> t{
      u"Slip",
      {
          {u"ReadOnly", kBool, &R::ReadOnly, u"0", S},
          {u"ReceiptType", kByte, &R::ReceiptType, u"0", S},
          {u"ReceiptIsWide", kBool, &R::ReceiptIsWide, u"0", S},
          {u"CompletedType", kByte, &R::CompletedType, u"1", S},
          {u"CompletedCheckSections", kSet, &R::CompletedCheckSections, u"", S, nullptr, 7, 5},
          {u"CompletedColor", kColor, &R::CompletedColor, u"clGreen", S},
          {u"LockType", kByte, &R::LockType, u"0", SL},
          {u"TimeLockType", kByte, &R::TimeLockType, u"0", SL},
          {u"LockHours", kInt, &R::LockHours, u"24", SL},
          {u"LockDays", kInt, &R::LockDays, u"1", SL},
          {u"LockTime", kTimeLong, &R::LockTime, u"12:00:00", SL},
          // The fallback comes with the installation ([Slip] FallbackEditPassword).
          {u"EditPassword", kScrambled, &R::EditPassword, u"", SL | kfSecret,
           [](const TVesmarEnvironment& e, const R&) {
             return EncodeStoredPassword(e.FallbackEditPassword(), TScrambleForm::Slip);
           }},
          {u"InputPointOff", kBool, &R::InputPointOff, u"0", S},
          {u"PayDialogWaitSec", kInt, &R::PayDialogWaitSec, u"10", S,
           [](const TVesmarEnvironment& e, const R&) { return IntToStr(e.GeneralPayDialogWaitSec); }},
          {u"EnabledPayDialog", kBool, &R::EnabledPayDialog, u"1", S},
          {u"EnabledUpdateLog", kBool, &R::EnabledUpdateLog, u"1"},
          {u"ShowAllWork", kBool, &R::ShowAllWork, u"0", S},
          {u"ShowStaffList", kBool, &R::ShowStaffList, u"1", S},
          {u"CustomerTypeOfShopCustomer", kInt, &R::CustomerTypeOfShopCustomer, u"1", S},
          {u"CustomerInfoType", kByte, &R::CustomerInfoType, u"0", S},
          {u"CustomerInfos", kSet, &R::CustomerInfos, u"", S, nullptr, 9, 9},
          {u"LastSlipLoadSections", kSet, &R::LastSlipLoadSections, u"3,4", S, nullptr, 9, 9},
          {u"ApplyLastTechDetail", kBool, &R::ApplyLastTechDetail, u"0", S},
          {u"ApplyMainStaffToApproach_Tech", kBool, &R::ApplyMainStaffToApproach_Tech, u"0", S},
          {u"ApplyMainStaffToApproach_Item", kBool, &R::ApplyMainStaffToApproach_Item, u"0", S},
          {u"ForceApproachSalesToItemSales", kBool, &R::ForceApproachSalesToItemSales, u"0", S},
          {u"ItemSalesToApproachSales", kBool, &R::ItemSalesToApproachSales, u"1"},
          {u"ItemSalesToDistributedSales", kBool, &R::ItemSalesToDistributedSales, u"1"},
          {u"MonthOfRenewCustomer", kInt, &R::MonthOfRenewCustomer, u"0", S},
          {u"EnabledTaxChange", kBool, &R::EnabledTaxChange, u"0", S},
          {u"EnabledTaxTypeChange", kBool, &R::EnabledTaxTypeChange, u"0", S},
          {u"EnabledTaxRateChange", kBool, &R::EnabledTaxRateChange, u"0", S},
          {u"ApplyLastNamed", kBool, &R::ApplyLastNamed, u"1", S},
          {u"EnabledCustomerLock", kBool, &R::EnabledCustomerLock, u"0"},
          {u"ShowElapsedDays", kBool, &R::ShowElapsedDays, u"0"},
          {u"EnabledDeletedListExport", kBool, &R::EnabledDeletedListExport, u"0"},
          {u"EnabledGift", kBool, &R::EnabledGift, u"0"},
          {u"GiftCaption", kStr, &R::GiftCaption, u"商品券"},
          {u"GiftShortCaption", kStr, &R::GiftShortCaption, u"券"},
      }};
  return t;
}

const TKeyTable<TPayDialogEnv>& TEnvironmentTables::PayDialog() {
  using R = TPayDialogEnv;
  static const TKeyTable<R> t{u"PayDialog",
                              {
                                  {u"Last_Left", kInt, &R::Last_Left, u"0", S},
                                  {u"Last_Top", kInt, &R::Last_Top, u"0", S},
                                  {u"Last_Width", kInt, &R::Last_Width, u"0", S},
                                  {u"Last_Height", kInt, &R::Last_Height, u"0", S},
                              }};
  return t;
}

const TKeyTable<TMoneyDialogEnv>& TEnvironmentTables::MoneyDialog() {
  using R = TMoneyDialogEnv;
  static const TKeyTable<R> t{u"MoneyDialog", {{u"SortDesc", kBool, &R::SortDesc, u"1", S}}};
  return t;
}

const TKeyTable<TOffInputEnv>& TEnvironmentTables::OffInput() {
  using R = TOffInputEnv;
  static const TKeyTable<R> t{u"OffInput", {{u"DivideType", kByte, &R::DivideType, u"1", S}}};
  return t;
}

const TKeyTable<TCheapSlipEditorEnv>& TEnvironmentTables::CheapSlipEditor() {
  using R = TCheapSlipEditorEnv;
  static const TKeyTable<R> t{u"CheapSlipEditor",
                              {
                                  {u"FontSize", kInt, &R::FontSize, u"12", S},
                                  {u"LabelColor", kColor, &R::LabelColor, u"$00BCFCDE"},
                              }};
  return t;
}

const TKeyTable<TEstimateEnv>& TEnvironmentTables::Estimate() {
  using R = TEstimateEnv;
  static const TKeyTable<R> t{u"Estimate", {{u"EditType", kByte, &R::EditType, u"0"}}};
  return t;
}

const TKeyTable<TSlipCustomerInfoEnv>& TEnvironmentTables::SlipCustomerInfo() {
  using R = TSlipCustomerInfoEnv;
  static const TKeyTable<R> t{u"SlipCustomerInfo",
                              {
                                  {u"Enabled", kBool, &R::Enabled, u"1"},
                                  {u"BirthdaySpanDays", kInt, &R::BirthdaySpanDays, u"14"},
                              }};
  return t;
}

const TKeyTable<TSlipListEnv>& TEnvironmentTables::SlipList() {
  using R = TSlipListEnv;
  static const TKeyTable<R> t{u"SlipList", {{u"TotalType", kInt, &R::TotalType, u"0"}}};
  return t;
}

const TKeyTable<TBarcodeReaderEnv>& TEnvironmentTables::BarcodeReader() {
  using R = TBarcodeReaderEnv;
  static const TKeyTable<R> t{u"BarcodeReader", {{u"Enabled", kBool, &R::Enabled, u"0"}}};
  return t;
}

const TKeyTable<TMenuDialogEnv>& TEnvironmentTables::MenuDialog() {
  using R = TMenuDialogEnv;
  static const TKeyTable<R> t{u"MenuDialog",
                              {
                                  {u"VisitTypeStyle", kByte, &R::VisitTypeStyle, u"1", S},
                                  {u"GridType", kByte, &R::GridType, u"0", S},
                                  {u"CardWidth", kInt, &R::CardWidth, u"100", S},
                                  {u"CardHeight", kInt, &R::CardHeight, u"32", S},
                                  {u"CardCols", kInt, &R::CardCols, u"5", S},
                                  {u"InvisibleEmpty", kBool, &R::InvisibleEmpty, u"1", S},
                                  {u"LastWidth", kInt, &R::LastWidth, u"-1", S},
                                  {u"LastHeight", kInt, &R::LastHeight, u"-1", S},
                                  {u"LastLeft", kInt, &R::LastLeft, u"-1", S},
                                  {u"LastTop", kInt, &R::LastTop, u"-1", S},
                                  {u"ShowVisitTypeOnSimple", kBool, &R::ShowVisitTypeOnSimple, u"1", S},
                                  {u"FontSize", kInt, &R::FontSize, u"9", S},
                              }};
  return t;
}

const TKeyTable<TItemMenuEnv>& TEnvironmentTables::ItemMenu() {
  using R = TItemMenuEnv;
  static const TKeyTable<R> t{u"ItemMenu",
                              {
                                  {u"DefaultItemID", kInt, &R::DefaultItemID, u"-1"},
                                  {u"UseAllMenu", kBool, &R::UseAllMenu, u"0"},
                                  {u"InputSupplierAtShop", kBool, &R::InputSupplierAtShop, u"0"},
                                  {u"MaxItemID", kInt, &R::MaxItemID, u"-1"},
                              }};
  return t;
}

const TKeyTable<TTechMenuEnv>& TEnvironmentTables::TechMenu() {
  using R = TTechMenuEnv;
  static const TKeyTable<R> t{u"TechMenu",
                              {
                                  {u"DefaultItemID", kInt, &R::DefaultItemID, u"-1"},
                                  {u"UseAllMenu", kBool, &R::UseAllMenu, u"0"},
                                  {u"MaxTechID", kInt, &R::MaxTechID, u"-1"},
                              }};
  return t;
}

const TKeyTable<TReceiptEnv>& TEnvironmentTables::Receipt() {
  using R = TReceiptEnv;
  static const TKeyTable<R> t{
      u"Receipt",
      {
          {u"Title", kStr, &R::Title, u"領　収　証", S},
          {u"HeaderText", kText, &R::HeaderText,
           u"#顧客名#様本日はご来店誠にありがとうございました。<BR>本日の担当は#担当者#でした。", S},
          {u"FooterText", kText, &R::FooterText, u"またのご来店をお待ちしております。", S},
          {u"PrinterName", kStr, &R::PrinterName, u"", S},
          {u"BinName", kStr, &R::BinName, u"", S},
          {u"PaperName", kStr, &R::PaperName, u"", S},
          {u"NoPrintMinus", kBool, &R::NoPrintMinus, u"0", S},
          {u"TotalOffOnly", kBool, &R::TotalOffOnly, u"0", S},
          {u"OffWithTax", kBool, &R::OffWithTax, u"0", S},
          {u"ShowTotalPriceAndOff", kBool, &R::ShowTotalPriceAndOff, u"1"},
          {u"SeparateItemOff", kBool, &R::SeparateItemOff, u"0"},
      }};
  return t;
}

const TKeyTable<TStaffDistributionEnv>& TEnvironmentTables::StaffDistribution() {
  using R = TStaffDistributionEnv;
  static const TKeyTable<R> t{u"StaffDistribution",
                              {
                                  {u"Enabled", kBool, &R::Enabled, u"0", S},
                                  {u"MaxStaffCount", kInt, &R::MaxStaffCount, u"4", S},
                                  {u"ApplyMainStaffToFirst", kByte, &R::ApplyMainStaffToFirst, u"0", S},
                                  {u"InputByID", kBool, &R::InputByID, u"0", S},
                              }};
  return t;
}

const TKeyTable<TWorkProcessEnv>& TEnvironmentTables::WorkProcess() {
  using R = TWorkProcessEnv;
  static const TKeyTable<R> t{
      u"WorkProcess",
      {
          {u"Enabled", kBool, &R::Enabled, u"1"},
          {u"InputType", kByte, &R::InputType, u"0", 0,
           [](const TVesmarEnvironment& e, const R&) { return IntToStr(e.WorkProcessInputType); }},
          {u"MaxColumns", kInt, &R::MaxColumns, u"-1"},
          {u"ColumnWidth", kInt, &R::ColumnWidth, u"48"},
          {u"TotalByMaster", kBool, &R::TotalByMaster, u"0"},
      }};
  return t;
}

const TKeyTable<TCostEnv>& TEnvironmentTables::Cost() {
  using R = TCostEnv;
  static const TKeyTable<R> t{u"Cost",
                              {
                                  {u"MorningMoneyID", kInt, &R::MorningMoneyID, u"1", S | kfWithFlag},
                                  {u"MorningMoneyType", kByte, &R::MorningMoneyType, u"1", S},
                                  {u"MorningMoneyPrice", kInt, &R::MorningMoneyPrice, u"0", S},
                              }};
  return t;
}

const TKeyTable<TCardSystemEnv>& TEnvironmentTables::CardSystem() {
  using R = TCardSystemEnv;
  static const TKeyTable<R> t{
      u"CardSystem",
      {
          {u"SystemType", kByte, &R::SystemType, u"0"},
          {u"Enabled", kBool, &R::Enabled, u"0", S},
          {u"PortName", kStr, &R::PortName, u"COM1", S},
          {u"UnitName", kStr, &R::UnitName, u"ﾎﾟｲﾝﾄ", S},
          {u"Rate", kFloat5, &R::Rate, u"0.05", S},
          {u"EnabledOnTerminal", kBool, &R::EnabledOnTerminal, u"0", S},
          {u"PrintDate", kBool, &R::PrintDate, u"0", S},
          {u"DebugMode", kBool, &R::DebugMode, u"0"},
          {u"CardDataType", kInt, &R::CardDataType, u"0", S},
          {u"DefaultMessage", kTextAnyBR, &R::DefaultMessage, u"", S},
          {u"SelectMessage", kBool, &R::SelectMessage, u"0", S},
          {u"VisitTypeForPoint", kStr, &R::VisitTypeForPoint, u"", S},
          {u"DeviceName", kStr, &R::DeviceName, u"", S},
          {u"PointRateType", kByte, &R::PointRateType, u"0", S},
          {u"PerSales", kInt, &R::PerSales, u"2000", S},
          {u"PerSalesPoint", kInt, &R::PerSalesPoint, u"1", S},
          {u"PointRoundType", kByte, &R::PointRoundType, u"0", S},
          {u"InfoMode", kByte, &R::InfoMode, u"0", S},
          {u"InfoURL", kStr, &R::InfoURL, u"http://localhost/scripts/VesmarCardSystem.dll", S},
          {u"InfoDatabase", kStr, &R::InfoDatabase, u"", S,
           [](const TVesmarEnvironment& e, const R&) { return e.DatabaseDir; }},
          {u"InfoServerAddress", kStr, &R::InfoServerAddress, u"localhost", S},
          {u"InfoServerPort", kInt, &R::InfoServerPort, u"6666", S},
          {u"InfoServerTimeout", kInt, &R::InfoServerTimeout, u"3000", S},
          {u"TerminateWaitMSec", kInt, &R::TerminateWaitMSec, u"3000", S},
          {u"PrintCompanyID", kBool, &R::PrintCompanyID, u"0", S},
          {u"PrintShopID", kBool, &R::PrintShopID, u"1", S},
          {u"StaffCaption", kStr, &R::StaffCaption, u"担当者", S},
          {u"PrintX", kInt, &R::PrintX, u"4", S},
          {u"PrintY", kInt, &R::PrintY, u"0", S},
          {u"PrintStyle", kInt, &R::PrintStyle, u"1", S},
          {u"PrintNextDate", kBool, &R::PrintNextDate, u"0", S},
          {u"PrintPointDetail", kBool, &R::PrintPointDetail, u"0", S},
          {u"SalesForPointType", kByte, &R::SalesForPointType, u"0", S},
          {u"PointTaxType", kByte, &R::PointTaxType, u"1"},
      }};
  return t;
}

const TKeyTable<TCashDrawerEnv>& TEnvironmentTables::CashDrawer() {
  using R = TCashDrawerEnv;
  static const TKeyTable<R> t{u"CashDrawer",
                              {
                                  {u"Enabled", kBool, &R::Enabled, u"0", S},
                                  {u"SystemType", kByte, &R::SystemType, u"0", S},
                                  {u"PortName", kStr, &R::PortName, u"COM1", S},
                                  {u"EnabledOnTerminal", kBool, &R::EnabledOnTerminal, u"0", S},
                                  {u"OpenChar", kByte, &R::OpenChar, u"85", S},
                                  {u"CallAppName", kStr, &R::CallAppName, u"draweropen.exe", S},
                              }};
  return t;
}

// ---- installation and general ----

const TKeyTable<TErrorActionEnv>& TEnvironmentTables::ErrorAction() {
  using R = TErrorActionEnv;
  static const TKeyTable<R> t{u"ErrorAction",
                              {
                                  {u"EnabledLog", kBool, &R::EnabledLog, u"1"},
                                  {u"MaxLogSize", kInt, &R::MaxLogSize, u"2097152"},
                              }};
  return t;
}

const TKeyTable<TOldNewTaxInfoEnv>& TEnvironmentTables::OldTaxInfo() {
  using R = TOldNewTaxInfoEnv;
  static const TKeyTable<R> t{u"OldTaxInfo",
                              {
                                  {u"TaxType", kByte, &R::TaxType, u"1", 0,
                                   [](const TVesmarEnvironment& e, const R&) { return IntToStr(e.TaxType); }},
                                  {u"TaxRate", kFloat, &R::TaxRate, u"0.05"},
                              }};
  return t;
}

const TKeyTable<TOldNewTaxInfoEnv>& TEnvironmentTables::NewTaxInfo() {
  using R = TOldNewTaxInfoEnv;
  static const TKeyTable<R> t{u"NewTaxInfo",
                              {
                                  {u"TaxType", kByte, &R::TaxType, u"1", 0,
                                   [](const TVesmarEnvironment& e, const R&) { return IntToStr(e.TaxType); }},
                                  {u"TaxRate", kFloat, &R::TaxRate, u"0.08"},
                              }};
  return t;
}

const TKeyTable<TMaintenanceEnv>& TEnvironmentTables::Maintenance() {
  using R = TMaintenanceEnv;
  static const TKeyTable<R> t{
      u"Maintenance",
      {
          {u"Customer_CustomerKey_Setted", kBool, &R::Customer_CustomerKey_Setted, u"0", S},
          {u"LastGenerationChecked", kDateYmd, &R::LastGenerationChecked, u"1900/1/15", S | kfBadIsZero},
      }};
  return t;
}

const TKeyTable<TGUIEnv>& TEnvironmentTables::GUI() {
  using R = TGUIEnv;
  static const TKeyTable<R> t{u"GUI",
                              {
                                  {u"WavDir", kPath, &R::WavDir, u"", 0,
                                   [](const TVesmarEnvironment& e, const R&) {
                                     return IncludeTrailingPathDelimiter(e.ProgramDir) +
                                            QStringLiteral("WAV");
                                   }},
                                  {u"EnterWaveFileName", kStr, &R::EnterWaveFileName, u"Enter.wav"},
                                  {u"ClickWaveFileName", kStr, &R::ClickWaveFileName, u"Click.wav"},
                              }};
  return t;
}

const TKeyTable<TPrintEnv>& TEnvironmentTables::Print() {
  using R = TPrintEnv;
  static const TKeyTable<R> t{u"Print", {{u"IgnoreWrap", kBool, &R::IgnoreWrap, u"0"}}};
  return t;
}

const TKeyTable<TOfficeEnv>& TEnvironmentTables::Office() {
  using R = TOfficeEnv;
  static const TKeyTable<R> t{u"Office", {{u"Caption", kStr, &R::Caption, u"本社"}}};
  return t;
}

const TKeyTable<TSecurityEnv>& TEnvironmentTables::Security() {
  using R = TSecurityEnv;
  static const TKeyTable<R> t{
      u"Security",
      {
          {u"HideCustomerAccess", kBool, &R::HideCustomerAccess, u"0", S},
          {u"CustomerAccessPassword", kStr, &R::CustomerAccessPassword, u"", S | kfSecret},
          {u"HideCustomerTel", kBool, &R::HideCustomerTel, u"0", S},
      }};
  return t;
}

const TKeyTable<TAccessControlEnv>& TEnvironmentTables::AccessControl() {
  using R = TAccessControlEnv;
  static const TKeyTable<R> t{u"AccessControl",
                              {
                                  {u"Enabled", kBool, &R::Enabled, u"0", S},
                                  {u"Password", kStr, &R::Password, u"", kfSecret},
                                  {u"HashedPassword", kStr, &R::HashedPassword, u"", S | kfSecret},
                                  {u"LockNormalPrinting", kBool, &R::LockNormalPrinting, u"0", S},
                                  {u"LockCustomerPrinting", kBool, &R::LockCustomerPrinting, u"0", S},
                                  {u"LockSalary", kBool, &R::LockSalary, u"0", S},
                                  {u"ApplyShops", kStr, &R::ApplyShops, u"", S},
                                  {u"LockTimeCard", kBool, &R::LockTimeCard, u"0", S},
                              }};
  return t;
}

// ---- customers, analyses and totals ----

const TKeyTable<TCustomerEnv>& TEnvironmentTables::Customer() {
  using R = TCustomerEnv;
  static const TKeyTable<R> t{u"Customer",
                              {
                                  {u"ReadOnly", kBool, &R::ReadOnly, u"0"},
                                  {u"NewCustomerIDMethod", kByte, &R::NewCustomerIDMethod, u"0"},
                                  {u"ShopCustomerID", kInt, &R::ShopCustomerID, u"0"},
                                  {u"DefaultSexuality", kByte, &R::DefaultSexuality, u"1"},
                                  {u"InvalidCheckValue", kInt, &R::InvalidCheckValue, u"1000"},
                                  {u"BlunkIDFrom", kInt, &R::BlunkIDFrom, u"0"},
                                  {u"BlunkIDTo", kInt, &R::BlunkIDTo, u"0"},
                                  {u"BlunkIDMaxCount", kInt, &R::BlunkIDMaxCount, u"20"},
                              }};
  return t;
}

const TKeyTable<TCustomerEditorEnv>& TEnvironmentTables::CustomerEditor() {
  using R = TCustomerEditorEnv;
  static const TKeyTable<R> t{u"CustomerEditor",
                              {
                                  {u"HistorySortType", kInt, &R::HistorySortType, u"0", S},
                                  {u"LastHistoryTab", kInt, &R::LastHistoryTab, u"-1", S},
                                  {u"HistoryLoadType", kByte, &R::HistoryLoadType, u"0", S},
                                  {u"AllowHistoryEdit", kBool, &R::AllowHistoryEdit, u"0", S},
                              }};
  return t;
}

const TKeyTable<TCustomerInfoEnv>& TEnvironmentTables::CustomerInfo() {
  using R = TCustomerInfoEnv;
  static const TKeyTable<R> t{
      u"CustomerInfo",
      {
          {u"Last_ShowApproach", kBool, &R::Last_ShowApproach, u"0", S},
          {u"Last_ShowPrice", kBool, &R::Last_ShowPrice, u"0", S},
          {u"Last_ShowCurrentShopName", kBool, &R::Last_ShowCurrentShopName, u"1", S},
          {u"Last_ShowMemo", kBool, &R::Last_ShowMemo, u"0", S},
          {u"History_ShowTech", kBool, &R::History_ShowTech, u"1", S},
          {u"History_ShowItem", kBool, &R::History_ShowItem, u"1", S},
          {u"History_ShowStaff", kBool, &R::History_ShowStaff, u"0", S},
          {u"History_ShowApproach", kBool, &R::History_ShowApproach, u"0", S},
          {u"History_ShowPrice", kBool, &R::History_ShowPrice, u"0", S},
          {u"History_NewIsFirst", kBool, &R::History_NewIsFirst, u"1", S},
          {u"History_ShowCurrentShopName", kBool, &R::History_ShowCurrentShopName, u"1", S},
          {u"History_ShowMemo", kBool, &R::History_ShowMemo, u"0", S},
          {u"ShowInfoToTop", kBool, &R::ShowInfoToTop, u"0", S},
      }};
  return t;
}

const TKeyTable<TCustomerListEnv>& TEnvironmentTables::CustomerList() {
  using R = TCustomerListEnv;
  static const TKeyTable<R> t{u"CustomerList",
                              {
                                  {u"Enabled", kBool, &R::Enabled, u"1", S},
                                  {u"CompleteCheckParams", kStr, &R::CompleteCheckParams, u"", S},
                                  {u"DisplayFields", kStr, &R::DisplayFields, u"0,1,2,3,4,5,6,7", S},
                              }};
  return t;
}

const TKeyTable<TCustomerSearchResultEnv>& TEnvironmentTables::CustomerSearchResult() {
  using R = TCustomerSearchResultEnv;
  static const TKeyTable<R> t{u"CustomerSearchResult",
                              {
                                  {u"DisplayFields", kStr, &R::DisplayFields, u"0,1,2,3,4,5,6,7", S},
                                  {u"PrintType", kByte, &R::PrintType, u"0", S},
                                  {u"PrintCols", kStr, &R::PrintCols, u"", S},
                              }};
  return t;
}

const TKeyTable<TCustomerRankingEnv>& TEnvironmentTables::CustomerRanking() {
  using R = TCustomerRankingEnv;
  static const TKeyTable<R> t{u"CustomerRanking",
                              {
                                  {u"GridCols", kStr, &R::GridCols, u"", S},
                                  {u"PrintType", kByte, &R::PrintType, u"0", S},
                                  {u"ShowTotal", kBool, &R::ShowTotal, u"0", S},
                                  {u"PrintCols", kStr, &R::PrintCols, u"", S},
                                  {u"EnabledClearCustomerRank", kBool, &R::EnabledClearCustomerRank, u"0", S},
                              }};
  return t;
}

const TKeyTable<TCustomerListPrintEnv>& TEnvironmentTables::CustomerListPrint() {
  using R = TCustomerListPrintEnv;
  static const TKeyTable<R> t{u"CustomerListPrint", {{u"EnabledLog", kBool, &R::EnabledLog, u"0"}}};
  return t;
}

const TKeyTable<TPostNoEnv>& TEnvironmentTables::PostNo() {
  using R = TPostNoEnv;
  static const TKeyTable<R> t{u"PostNo",
                              {
                                  {u"IncludeState", kBool, &R::IncludeState, u"1"},
                                  {u"IncludeCity", kBool, &R::IncludeCity, u"1"},
                                  {u"IncludeTown", kBool, &R::IncludeTown, u"1"},
                              }};
  return t;
}

const TKeyTable<TAnalyzeEnv>& TEnvironmentTables::Analyze() {
  using R = TAnalyzeEnv;
  static const TKeyTable<R> t{u"Analyze", {{u"TermCloseDay", kInt, &R::TermCloseDay, u"0"}}};
  return t;
}

const TKeyTable<TReturnRateEnv>& TEnvironmentTables::ReturnRate() {
  using R = TReturnRateEnv;
  static const TKeyTable<R> t{u"ReturnRate",
                              {
                                  {u"DefaultCycleID", kInt, &R::DefaultCycleID, u"-1", S},
                                  {u"FixedFontColor", kColor, &R::FixedFontColor, u"clBlack", S},
                                  {u"UnFixedFontColor", kColor, &R::UnFixedFontColor, u"clGray", S},
                                  {u"OnlyTechCustomer", kBool, &R::OnlyTechCustomer, u"0"},
                              }};
  return t;
}

const TKeyTable<TWorkAnalyzeEnv>& TEnvironmentTables::WorkAnalyze() {
  using R = TWorkAnalyzeEnv;
  static const TKeyTable<R> t{u"WorkAnalyze",
                              {
                                  {u"TotalByMaster", kBool, &R::TotalByMaster, u"1", S},
                                  {u"RateType", kInt, &R::RateType, u"0", S},
                              }};
  return t;
}

const TKeyTable<TShopDailyTotalEnv>& TEnvironmentTables::ShopDailyTotal() {
  using R = TShopDailyTotalEnv;
  static const TKeyTable<R> t{u"ShopDailyTotal",
                              {
                                  {u"VisitTypeEnabled", kBool, &R::VisitTypeEnabled, u"0"},
                                  {u"ShowMaterialCost", kBool, &R::ShowMaterialCost, u"0"},
                                  {u"StaffTechSalesType", kByte, &R::StaffTechSalesType, u"0"},
                                  {u"StaffItemSalesType", kByte, &R::StaffItemSalesType, u"0"},
                              }};
  return t;
}

const TKeyTable<TEnabledEnv>& TEnvironmentTables::MoveCarte() {
  using R = TEnabledEnv;
  static const TKeyTable<R> t{u"MoveCarte", {{u"Enabled", kBool, &R::Enabled, u"1"}}};
  return t;
}

const TKeyTable<TEnabledEnv>& TEnvironmentTables::CustomerCategorize() {
  using R = TEnabledEnv;
  static const TKeyTable<R> t{u"CustomerCategorize", {{u"Enabled", kBool, &R::Enabled, u"1"}}};
  return t;
}

const TKeyTable<TRankingEnv>& TEnvironmentTables::Ranking() {
  using R = TRankingEnv;
  static const TKeyTable<R> t{u"Ranking",
                              {
                                  {u"ReturnMonths", kInt, &R::ReturnMonths, u"4", S},
                                  {u"ReturnRateSpan", kInt, &R::ReturnRateSpan, u"120", S},
                                  {u"DisplayCols_Shop", kStr, &R::DisplayCols_Shop, u"", S},
                                  {u"DisplayCols_Staff", kStr, &R::DisplayCols_Staff, u"", S},
                                  {u"DisplayCols_Tech", kStr, &R::DisplayCols_Tech, u"", S},
                                  {u"VisitType_Staff", kInt, &R::VisitType_Staff, u"1", S},
                                  {u"UsePrimaryVisitType", kBool, &R::UsePrimaryVisitType, u"0", S},
                                  {u"UseWorkSales", kBool, &R::UseWorkSales, u"0"},
                                  {u"UseGlobalRanking", kBool, &R::UseGlobalRanking, u"0"},
                                  {u"RankingMaster", kBool, &R::RankingMaster, u"0"},
                                  {u"StaffTechSalesType", kByte, &R::StaffTechSalesType, u"0"},
                                  {u"StaffItemSalesType", kByte, &R::StaffItemSalesType, u"0"},
                              }};
  return t;
}

const TKeyTable<TRankingCrewEnv>& TEnvironmentTables::RankingCrew() {
  using R = TRankingCrewEnv;
  static const TKeyTable<R> t{u"RankingCrew",
                              {
                                  {u"IgnoreStaffs", kStr, &R::IgnoreStaffs, u"", S},
                                  {u"Fields", kStr, &R::Fields, u"", S},
                                  {u"DaysOfReturnRate", kInt, &R::DaysOfReturnRate, u"90", S},
                                  {u"DailyItemID_LeafCount", kInt, &R::DailyItemID_LeafCount, u"1", S},
                                  {u"DailyItemID_LeafReturn", kInt, &R::DailyItemID_LeafReturn, u"3", S},
                                  {u"DailyItemID_WorkPoint", kInt, &R::DailyItemID_WorkPoint, u"4", S},
                                  {u"DailyItemID_ReserveCount", kInt, &R::DailyItemID_ReserveCount, u"5", S},
                              }};
  return t;
}

const TKeyTable<TScoreEnv>& TEnvironmentTables::Score() {
  using R = TScoreEnv;
  static const TKeyTable<R> t{u"Score",
                              {
                                  {u"ShopTarget_VisibleItems", kStr, &R::ShopTarget_VisibleItems, u""},
                                  {u"StaffTarget_VisibleItems", kStr, &R::StaffTarget_VisibleItems, u""},
                              }};
  return t;
}

const TKeyTable<TTargetEnv>& TEnvironmentTables::Target() {
  using R = TTargetEnv;
  static const TKeyTable<R> t{u"Target", {{u"InputByShop", kBool, &R::InputByShop, u"1"}}};
  return t;
}

const TKeyTable<TCompareLastYearEnv>& TEnvironmentTables::CompareLastYear() {
  using R = TCompareLastYearEnv;
  static const TKeyTable<R> t{u"CompareLastYear", {{u"VisibleFields", kStr, &R::VisibleFields, u"", S}}};
  return t;
}

const TKeyTable<TChartEnv>& TEnvironmentTables::Chart() {
  using R = TChartEnv;
  static const TKeyTable<R> t{
      u"Chart",
      {
          {u"SelectedScores", kStr, &R::SelectedScores, u"11,12,13,14,15,21,22,23", S},
          {u"ReturnMonths", kInt, &R::ReturnMonths, u"4", S,
           [](const TVesmarEnvironment& e, const R&) { return IntToStr(e.Ranking.ReturnMonths); }},
          {u"ReturnRateSpan", kInt, &R::ReturnRateSpan, u"120", S,
           [](const TVesmarEnvironment& e, const R&) { return IntToStr(e.Ranking.ReturnRateSpan); }},
          {u"LargeCategoryID_Color", kInt, &R::LargeCategoryID_Color, u"2", S},
          {u"LargeCategoryID_Perm", kInt, &R::LargeCategoryID_Perm, u"3", S},
          {u"LargeCategoryID_Treatment", kInt, &R::LargeCategoryID_Treatment, u"4", S},
      }};
  return t;
}

const TKeyTable<TStaffMenuTotalEnv>& TEnvironmentTables::StaffMenuTotal() {
  using R = TStaffMenuTotalEnv;
  static const TKeyTable<R> t{u"StaffMenuTotal",
                              {
                                  {u"TechMenus", kStr, &R::TechMenus, u"", S},
                                  {u"ItemMenus", kStr, &R::ItemMenus, u"", S},
                                  {u"ShowTotal", kBool, &R::ShowTotal, u"1", S},
                              }};
  return t;
}

const TKeyTable<TStaffAdminEnv>& TEnvironmentTables::StaffAdmin() {
  using R = TStaffAdminEnv;
  static const TKeyTable<R> t{u"StaffAdmin",
                              {
                                  {u"DisplayCols_Staff", kStr, &R::DisplayCols_Staff, u"", S},
                                  {u"MinStaffID", kInt, &R::MinStaffID, u"0", S},
                                  {u"MaxStaffID", kInt, &R::MaxStaffID, u"60000", S},
                              }};
  return t;
}

const TKeyTable<TABCEnv>& TEnvironmentTables::ABC() {
  using R = TABCEnv;
  static const TKeyTable<R> t{u"ABC",
                              {
                                  {u"Enabled", kBool, &R::Enabled, u"0", S},
                                  {u"VisitTermType", kByte, &R::VisitTermType, u"0", S},
                                  {u"NextDateMaintenanceDone", kBool, &R::NextDateMaintenanceDone, u"0", S},
                                  {u"Title", kStr, &R::Title, u"ABC分析", S},
                                  {u"EnabledDefaultParams", kBool, &R::EnabledDefaultParams, u"1", S},
                                  {u"AutoApplyNextDate", kBool, &R::AutoApplyNextDate, u"1", S},
                                  {u"AutoApplyCustomerRank", kBool, &R::AutoApplyCustomerRank, u"1", S},
                              }};
  return t;
}

const TKeyTable<TNo1OfTodayEnv>& TEnvironmentTables::No1OfToday() {
  using R = TNo1OfTodayEnv;
  static const TKeyTable<R> t{u"No1OfToday",
                              {
                                  {u"Cut_LargeCategoryID", kInt, &R::Cut_LargeCategoryID, u"1", S},
                                  {u"Color_LargeCategoryID", kInt, &R::Color_LargeCategoryID, u"2", S},
                                  {u"Perm_LargeCategoryID", kInt, &R::Perm_LargeCategoryID, u"3", S},
                                  {u"GraphicFileName", kPath, &R::GraphicFileName, u"", S,
                                   [](const TVesmarEnvironment& e, const R&) {
                                     return InInstallationDir(e, u"no1.bmp");
                                   }},
                                  {u"StretchGraphic", kBool, &R::StretchGraphic, u"1", S},
                                  {u"TitleColor", kColor, &R::TitleColor, u"clBlack", S},
                                  {u"ShopColor", kColor, &R::ShopColor, u"clBlue", S},
                                  {u"DateColor", kColor, &R::DateColor, u"clBlack", S},
                              }};
  return t;
}

const TKeyTable<TItemAdminEnv>& TEnvironmentTables::ItemAdmin() {
  using R = TItemAdminEnv;
  static const TKeyTable<R> t{u"ItemAdmin",
                              {
                                  {u"ShowByCategory", kBool, &R::ShowByCategory, u"1", S},
                                  {u"ShowTotalCost", kBool, &R::ShowTotalCost, u"0", S},
                                  {u"ShowDeleted", kBool, &R::ShowDeleted, u"0", S},
                                  {u"ShowEnabledDate", kBool, &R::ShowEnabledDate, u"0", S},
                                  {u"ShowMemo", kBool, &R::ShowMemo, u"0", S},
                                  {u"ShowWarning", kBool, &R::ShowWarning, u"0", S},
                              }};
  return t;
}

const TKeyTable<TItemSearchEnv>& TEnvironmentTables::ItemSearch() {
  using R = TItemSearchEnv;
  static const TKeyTable<R> t{u"ItemSearch",
                              {
                                  {u"IsActive", kBool, &R::IsActive, u"0"},
                                  {u"EnabledIn", kBool, &R::EnabledIn, u"1"},
                                  {u"EnabledSale", kBool, &R::EnabledSale, u"1"},
                                  {u"EnabledOut", kBool, &R::EnabledOut, u"1"},
                                  {u"ExistOnly", kBool, &R::ExistOnly, u"1"},
                              }};
  return t;
}

const TKeyTable<TItemTotalEnv>& TEnvironmentTables::ItemTotal() {
  using R = TItemTotalEnv;
  constexpr unsigned SE = S | kfEmptyIsDefault;
  static const TKeyTable<R> t{
      u"ItemTotal",
      {
          {u"IncludeSales", kBool, &R::IncludeSales, u"0", S},
          {u"ShowDetail", kBool, &R::ShowDetail, u"0", S},
          {u"CountInKinds", kSet, &R::CountInKinds, u"0,1,2,3", SE, nullptr, 7, 3},
          {u"CountOutKinds", kSet, &R::CountOutKinds, u"0,1,2,3,4,5", SE, nullptr, 7, 5},
          {u"PriceInKinds", kSet, &R::PriceInKinds, u"0", SE, nullptr, 7, 3},
          {u"PriceOutKinds", kSet, &R::PriceOutKinds, u"0,3", SE, nullptr, 7, 5},
          {u"UsedOutKinds", kSet, &R::UsedOutKinds, u"0,3", SE, nullptr, 7, 5},
          {u"VisibleInKinds", kSet, &R::VisibleInKinds, u"0,1,2,3", SE, nullptr, 7, 3},
          {u"VisibleOutKinds", kSet, &R::VisibleOutKinds, u"0,1,2,3,4,5", SE, nullptr, 7, 5},
          {u"ShowTotal", kBool, &R::ShowTotal, u"1", S},
          {u"StockAtEndDate", kBool, &R::StockAtEndDate, u"0", S},
      }};
  return t;
}

// ---- time cards and label layouts ----

const TKeyTable<TTimeCardEnv>& TEnvironmentTables::TimeCard() {
  using R = TTimeCardEnv;
  static const TKeyTable<R> t{u"TimeCard",
                              {
                                  {u"Enabled", kBool, &R::Enabled, u"0"},
                                  {u"AllowEdit", kBool, &R::AllowEdit, u"0"},
                                  {u"InTimeRoundType", kByte, &R::InTimeRoundType, u"0"},
                                  {u"OutTimeRoundType", kByte, &R::OutTimeRoundType, u"0"},
                                  {u"TimeRoundMinutes", kInt, &R::TimeRoundMinutes, u"0"},
                                  {u"WorkDayShift", kSet, &R::WorkDayShift, u"0", 0, nullptr, 7, 7},
                                  {u"FixType", kByte, &R::FixType, u"0"},
                                  {u"FixBase", kInt, &R::FixBase, u"0"},
                                  {u"FixedMinutes", kInt, &R::FixedMinutes, u"0"},
                                  {u"DefaultBlankMinutes", kInt, &R::DefaultBlankMinutes, u"0"},
                                  {u"EnabledStaffPassword", kBool, &R::EnabledStaffPassword, u"0"},
                                  {u"AllowMultiSelect", kBool, &R::AllowMultiSelect, u"0"},
                              }};
  return t;
}

// Written by TPrintLabelEnv::SaveToFile, which writes every key.
const TKeyTable<TPrintLabelEnv>& TEnvironmentTables::PrintLabelLayout() {
  using R = TPrintLabelEnv;
  static const TKeyTable<R> t{u"PrintLabel",
                              {
                                  {u"MarginLeft", kInt, &R::MarginLeft, u"5", S},
                                  {u"MarginRight", kInt, &R::MarginRight, u"5", S},
                                  {u"MarginTop", kInt, &R::MarginTop, u"44", S},
                                  {u"MarginBottom", kInt, &R::MarginBottom, u"44", S},
                                  {u"MarginLeft_MM", kInt, &R::MarginLeft_MM, u"10", S},
                                  {u"MarginRight_MM", kInt, &R::MarginRight_MM, u"10", S},
                                  {u"MarginTop_MM", kInt, &R::MarginTop_MM, u"10", S},
                                  {u"MarginBottom_MM", kInt, &R::MarginBottom_MM, u"10", S},
                                  {u"ColCount", kInt, &R::ColCount, u"3", S},
                                  {u"RowCount", kInt, &R::RowCount, u"8", S},
                                  {u"PrintBarcode", kBool, &R::PrintBarcode, u"0", S},
                                  {u"PrintRect", kBool, &R::PrintRect, u"0", S},
                                  {u"PrintCustomerID", kBool, &R::PrintCustomerID, u"1", S},
                                  {u"UseBarcodeFont", kBool, &R::UseBarcodeFont, u"1", S},
                                  {u"LabelMargin_V", kInt, &R::LabelMargin_V, u"9", S},
                                  {u"LabelMargin_H", kInt, &R::LabelMargin_H, u"2", S},
                                  {u"LabelMargin_V_MM", kInt, &R::LabelMargin_V_MM, u"5", S},
                                  {u"LabelMargin_H_MM", kInt, &R::LabelMargin_H_MM, u"5", S},
                                  {u"PrintState", kBool, &R::PrintState, u"0", S},
                                  {u"Summary", kStr, &R::Summary, u"", S},
                                  {u"DirectToPostCard", kBool, &R::DirectToPostCard, u"0", S},
                                  {u"PostCardTopMargin", kInt, &R::PostCardTopMargin, u"60", S},
                                  {u"PostCardLeftMargin", kInt, &R::PostCardLeftMargin, u"10", S},
                              }};
  return t;
}

const TKeyTable<TPrintLabelEnv>& TEnvironmentTables::PrintLabelWrap() {
  using R = TPrintLabelEnv;
  static const TKeyTable<R> t{u"PrintLabel", {{u"WrapAtSpace", kBool, &R::WrapAtSpace, u"0", S}}};
  return t;
}

// ---- mail and direct mail ----

const TKeyTable<TSendMailEnv>& TEnvironmentTables::SendMail() {
  using R = TSendMailEnv;
  constexpr unsigned SS = S | kfSecret;
  static const TKeyTable<R> t{u"SendMail",
                              {
                                  {u"FromName", kStr, &R::FromName, u"", S},
                                  {u"FromAddress", kStr, &R::FromAddress, u"", S},
                                  {u"EnabledSignature", kBool, &R::EnabledSignature, u"0", S},
                                  {u"Signature", kText, &R::Signature, u"", S},
                                  {u"SMTPServer", kStr, &R::SMTPServer, u"", S},
                                  {u"SMTPPortNo", kInt, &R::SMTPPortNo, u"25", S},
                                  {u"SMTPUseSSL", kBool, &R::SMTPUseSSL, u"0", S},
                                  {u"EnabledSMTPAuth", kBool, &R::EnabledSMTPAuth, u"0", S},
                                  {u"SMTPUserName", kStr, &R::SMTPUserName, u"", S},
                                  {u"SMTPPassword", TKeyKind::MailScrambled, &R::SMTPPassword, u"", SS},
                                  {u"EnabledLog", kBool, &R::EnabledLog, u"0", S},
                                  {u"PopBeforeSMTP", kBool, &R::PopBeforeSMTP, u"0", S},
                                  {u"PopServer", kStr, &R::PopServer, u"", S},
                                  {u"PopPortNo", kInt, &R::PopPortNo, u"110", S},
                                  {u"PopUseSSL", kBool, &R::PopUseSSL, u"0", S},
                                  {u"PopUserName", kStr, &R::PopUserName, u"", S},
                                  {u"PopPassword", TKeyKind::MailScrambled, &R::PopPassword, u"", SS},
                                  {u"EnabledBCC", kBool, &R::EnabledBCC, u"0", S},
                                  {u"BCC", kStr, &R::BCC, u"", S},
                                  {u"MaxLogSize", kInt, &R::MaxLogSize, u"2097152", S},
                                  {u"UseDefaultMailer", kBool, &R::UseDefaultMailer, u"0", S},
                                  {u"UseMAPI", kBool, &R::UseMAPI, u"1", S},
                                  {u"EncPassword", kBool, &R::EncPassword, u"1", S},
                                  {u"ForceSendBCC", kBool, &R::ForceSendBCC, u"1", S},
                                  {u"LimitCount", kInt, &R::LimitCount, u"0", S},
                                  {u"NeedSpan", kInt, &R::NeedSpan, u"0", S},
                                  // Masked unless the file asks to show them.
                                  {u"HidePassword", kBool, &R::HidePassword, u"1", S},
                              }};
  return t;
}

const TKeyTable<TSendMailLastTimeEnv>& TEnvironmentTables::SendMailLastTime() {
  using R = TSendMailLastTimeEnv;
  static const TKeyTable<R> t{u"SendMail",
                              {{u"LastTime", kDateTime, &R::LastTime, u"1899/12/30", S | kfBadIsZero}}};
  return t;
}

const TKeyTable<TSummaryMailEnv>& TEnvironmentTables::SummaryMail() {
  using R = TSummaryMailEnv;
  constexpr unsigned SE = S | kfEmptyIsDefault;
  static const TKeyTable<R> t{
      u"SummaryMail",
      {
          {u"LastAddress", kStr, &R::LastAddress, u"", S},
          {u"LastSendDate", TKeyKind::DateOrEmpty, &R::LastSendDate, u"", S},
          {u"Color_LargeCategoryID", kInt, &R::Color_LargeCategoryID, u"2", S},
          {u"Perm_LargeCategoryID", kInt, &R::Perm_LargeCategoryID, u"3", S},
          {u"Treatment_LargeCategoryID", kInt, &R::Treatment_LargeCategoryID, u"4", S},
          {u"Params", kSet, &R::Params, u"0,1,2,3,4,5,9,10,11,12,13,14", SE, nullptr, 31, 17},
          {u"MonthParams", kSet, &R::MonthParams, u"0,1,2,3,4,5,9,10,11,12,13,14", SE, nullptr, 31, 17},
          {u"EnabledMonthTotal", kBool, &R::EnabledMonthTotal, u"0", S},
          {u"TaxType", kByte, &R::TaxType, u"1", S},
          {u"EnabledLastYear_Day", kBool, &R::EnabledLastYear_Day, u"0", S},
          {u"EnabledLastYear_Month", kBool, &R::EnabledLastYear_Month, u"0", S},
          {u"LastYear_Type", kInt, &R::LastYear_Type, u"0", S},
      }};
  return t;
}

const TKeyTable<TDMEnv>& TEnvironmentTables::DM() {
  using R = TDMEnv;
  static const TKeyTable<R> t{u"DM",
                              {
                                  {u"DMDesignFilePath", kPath, &R::DMDesignFilePath, u"", 0,
                                   [](const TVesmarEnvironment& e, const R&) {
                                     return InInstallationDir(e, u"DM");
                                   }},
                                  {u"NeedPurpose", kBool, &R::NeedPurpose, u"0"},
                              }};
  return t;
}

// ---- data exchange, support and update ----

const TKeyTable<TCommunicateEnv>& TEnvironmentTables::Communicate() {
  using R = TCommunicateEnv;
  static const TKeyTable<R> t{u"Communicate",
                              {
                                  {u"EnabledSend", kBool, &R::EnabledSend, u"1", S},
                                  {u"EnabledReceive", kBool, &R::EnabledReceive, u"1", S},
                                  {u"AutoConnect", kBool, &R::AutoConnect, u"1", S},
                                  {u"AutoDisConnect", kBool, &R::AutoDisConnect, u"1", S},
                                  {u"DisabledOnlineMode", kBool, &R::DisabledOnlineMode, u"0", S},
                                  {u"CheckURL", kStr, &R::CheckURL, VendorEndpoints::StatusCheckURL, S},
                                  {u"SendLog", kBool, &R::SendLog, u"0", S},
                                  {u"DownloadLogFile", kStr, &R::DownloadLogFile, u"downlist.txt", S},
                                  {u"OnlineCheckInterval", kInt, &R::OnlineCheckInterval, u"180", S},
                                  {u"SendPhoto", kBool, &R::SendPhoto, u"1", S},
                                  {u"KillMainProgram", kBool, &R::KillMainProgram, u"1"},
                              }};
  return t;
}

// The account (server, port, name, password) comes with the installation and is never
// written by the program; SaveFTPEnv writes the connection options only.
const TKeyTable<TFTPEnv>& TEnvironmentTables::FTP() {
  using R = TFTPEnv;
  static const TKeyTable<R> t{u"FTP",
                              {
                                  {u"ServerName", kStr, &R::ServerName, VendorEndpoints::FTPServer},
                                  {u"PortNo", kInt, &R::PortNo, u"21"},
                                  {u"UserName", kStr, &R::UserName, u"VesmarUser"},
                                  {u"Password", kStr, &R::Password, u"", kfSecret},
                                  {u"LogEnabled", kBool, &R::LogEnabled, u"1", S},
                                  {u"Passive", kBool, &R::Passive, u"0", S},
                                  {u"Cache", kBool, &R::Cache, u"0", S},
                                  {u"NoopInterval", kInt, &R::NoopInterval, u"30", S},
                                  {u"Retries", kInt, &R::Retries, u"3", S},
                                  {u"RetryInterval", kInt, &R::RetryInterval, u"15", S},
                                  {u"TimeOut", kInt, &R::TimeOut, u"20", S},
                              }};
  return t;
}

const TKeyTable<TBackupEnv>& TEnvironmentTables::Backup() {
  using R = TBackupEnv;
  static const TKeyTable<R> t{
      u"Backup",
      {
          {u"BackupDir", kPath, &R::BackupDir, u"", S,
           [](const TVesmarEnvironment&, const R&) {
             return ExtractFilePath(EnvironmentFileName) + QStringLiteral("Backup");
           }},
          {u"CopyDir", kPath, &R::CopyDir, u"", S},
          {u"EnabledCopy", kBool, &R::EnabledCopy, u"0", S},
          {u"LastBackupTime", kDateTime, &R::LastBackupTime, u"1899/12/30", S | kfBadIsZero},
          {u"ConfirmType", kInt, &R::ConfirmType, u"130", S},
          {u"SendPhoto", kBool, &R::SendPhoto, u"1", S},
      }};
  return t;
}

const TKeyTable<TExtraDataSendEnv>& TEnvironmentTables::ExtraDataSend() {
  using R = TExtraDataSendEnv;
  static const TKeyTable<R> t{u"ExtraDataSend",
                              {
                                  {u"Enabled", kBool, &R::Enabled, u"0"},
                                  {u"Folder", kStr, &R::Folder, u"Update"},
                              }};
  return t;
}

const TKeyTable<TSupportEnv>& TEnvironmentTables::Support() {
  using R = TSupportEnv;
  static const TKeyTable<R> t{u"Support",
                              {
                                  {u"Host", kStr, &R::Host, VendorEndpoints::SupportHost},
                                  {u"Port", kInt, &R::Port, u"9660"},
                                  {u"SendInterval", kInt, &R::SendInterval, u"10"},
                                  {u"VNCExeName", kStr, &R::VNCExeName, u"WinVNC.exe"},
                                  {u"SupportExe", kStr, &R::SupportExe, u"", 0,
                                   [](const TVesmarEnvironment& e, const R&) {
                                     return e.ProgramDir + QStringLiteral("TeamViewerQS_ja.exe");
                                   }},
                                  {u"ShortCutCreated", kBool, &R::ShortCutCreated, u"0"},
                              }};
  return t;
}

const TKeyTable<TSupportMailEnv>& TEnvironmentTables::SupportMail() {
  using R = TSupportMailEnv;
  static const TKeyTable<R> t{u"SupportMail",
                              {
                                  {u"ToAddress", kStr, &R::ToAddress, VendorEndpoints::SupportMailTo},
                                  {u"FromAddress", kStr, &R::FromAddress, VendorEndpoints::SupportMailFrom},
                                  {u"SMTPServer", kStr, &R::SMTPServer, VendorEndpoints::SupportSMTPServer},
                                  {u"SMTPPort", kInt, &R::SMTPPort, u"587"},
                                  {u"AuthSMTP", kBool, &R::AuthSMTP, u"1"},
                                  {u"SMTPPassword", kStr, &R::SMTPPassword, u"", kfSecret},
                                  {u"Subject", kStr, &R::Subject, u"環境情報"},
                                  {u"AttachLogFiles", kBool, &R::AttachLogFiles, u"1"},
                              }};
  return t;
}

const TKeyTable<TOnlineUpdateEnv>& TEnvironmentTables::OnlineUpdate() {
  using R = TOnlineUpdateEnv;
  static const TKeyTable<R> t{u"OnlineUpdate",
                              {
                                  {u"Enabled", kBool, &R::Enabled, u"0"},
                                  {u"UpdateTool", kStr, &R::UpdateTool, u"vuvodidar.exe"},
                              }};
  return t;
}

// ---- salary, partners and chains ----

const TKeyTable<TSalaryEnv>& TEnvironmentTables::Salary() {
  using R = TSalaryEnv;
  static const TKeyTable<R> t{
      u"Salary",
      {
          {u"ScoreMonthDec", kInt, &R::ScoreMonthDec, u"-1", S},
          {u"EndOfScoreTerm", kInt, &R::EndOfScoreTerm, u"0", S},
          {u"DecMonthsForReturnRate", kInt, &R::DecMonthsForReturnRate, u"4", S},
          {u"DaysOfReturnRate", kInt, &R::DaysOfReturnRate, u"120", S},
          {u"VisitTypeOfReturnRate", kInt, &R::VisitTypeOfReturnRate, u"0", S},
          {u"ScoreDisplayCols", kStr, &R::ScoreDisplayCols, u"", S},
          {u"LastStaffLimitDays", kInt, &R::LastStaffLimitDays, u"0", S},
          {u"LargeTechCategoryOfCut", kInt, &R::LargeTechCategoryOfCut, u"1", S},
          {u"LargeTechCategoryOfColor", kInt, &R::LargeTechCategoryOfColor, u"2", S},
          {u"LargeTechCategoryOfPerm", kInt, &R::LargeTechCategoryOfPerm, u"3", S},
          {u"LargeTechCategoryOfTreatment", kInt, &R::LargeTechCategoryOfTreatment, u"4", S},
          // ForNelva first: it is the default of ManualStaffCount.
          {u"ForNelva", kBool, &R::ForNelva, u"0", S},
          {u"ManualStaffCount", kBool, &R::ManualStaffCount, u"0", S,
           [](const TVesmarEnvironment&, const R& r) {
             return r.ForNelva ? QStringLiteral("1") : QStringLiteral("0");
           }},
          {u"ReturnRateAvgMonths", kInt, &R::ReturnRateAvgMonths, u"0"},
          {u"ForceSalesToWithoutTax", kBool, &R::ForceSalesToWithoutTax, u"0"},
          {u"SpecialTechMenus", kStr, &R::SpecialTechMenus, u""},
          {u"SpecialItemMenus", kStr, &R::SpecialItemMenus, u""},
      }};
  return t;
}

const TKeyTable<TSalaryForViveloEnv>& TEnvironmentTables::SalaryForVivelo() {
  using R = TSalaryForViveloEnv;
  static const TKeyTable<R> t{u"SalaryForVivelo",
                              {
                                  {u"SpecialItems", kStr, &R::SpecialItems, u""},
                                  {u"RateOfNormalItem", kFloat, &R::RateOfNormalItem, u"0.05"},
                                  {u"RateOfSpecialItem", kFloat, &R::RateOfSpecialItem, u"0.15"},
                                  {u"RateOfSpecialItemWithOff", kFloat, &R::RateOfSpecialItemWithOff, u"0.1"},
                              }};
  return t;
}

const TKeyTable<TGVXEnv>& TEnvironmentTables::GVX() {
  using R = TGVXEnv;
  static const TKeyTable<R> t{
      u"GVX",
      {
          {u"LargeTechCategoryOfCut", kInt, &R::LargeTechCategoryOfCut, u"1"},
          {u"LargeTechCategoryOfColor", kInt, &R::LargeTechCategoryOfColor, u"2"},
          {u"LargeTechCategoryOfPerm", kInt, &R::LargeTechCategoryOfPerm, u"3"},
          {u"LargeTechCategoryOfTreatment", kInt, &R::LargeTechCategoryOfTreatment, u"4"},
          {u"TechCategoryOfTreatment", kInt, &R::TechCategoryOfTreatment, u"7"},
          {u"TechCategoryOfStraight", kInt, &R::TechCategoryOfStraight, u"6"},
          {u"ReturnMonths", kInt, &R::ReturnMonths, u"4"},
          {u"ReturnRateSpan", kInt, &R::ReturnRateSpan, u"120"},
          {u"CommentPath", kPath, &R::CommentPath, u"", 0,
           [](const TVesmarEnvironment& e, const R&) {
             return IncludeTrailingPathDelimiter(e.ProgramDir) + QStringLiteral("Comments");
           }},
      }};
  return t;
}

const TKeyTable<TGVXRankingEnv>& TEnvironmentTables::GVXRanking() {
  using R = TGVXRankingEnv;
  static const TKeyTable<R> t{
      u"GVXRanking",
      {
          {u"Enabled", kBool, &R::Enabled, u"1", S},
          {u"LargeCategoryID_Cut", kInt, &R::LargeCategoryID_Cut, u"1", S},
          {u"LargeCategoryID_Color", kInt, &R::LargeCategoryID_Color, u"2", S},
          {u"LargeCategoryID_Perm", kInt, &R::LargeCategoryID_Perm, u"3", S},
          {u"LargeCategoryID_Treatment", kInt, &R::LargeCategoryID_Treatment, u"4", S},
          {u"LargeCategoryID_Straight", kInt, &R::LargeCategoryID_Straight, u"0", S},
          {u"LargeCategoryID_Facial", kInt, &R::LargeCategoryID_Facial, u"0", S},
          {u"LargeCategoryID_Relaxation", kInt, &R::LargeCategoryID_Relaxation, u"0", S},
          {u"UploadURL", kStr, &R::UploadURL, VendorEndpoints::RankingUploadURL, S},
          {u"VendorID", kInt, &R::VendorID, u"1", S | kfNotRead},
          {u"VendorPass", kStr, &R::VendorPass, u"", S | kfSecret},
          {u"CompanyID", kInt, &R::CompanyID, u"0", S,
           [](const TVesmarEnvironment& e, const R&) { return IntToStr(e.CompanyID); }},
          {u"ShopID", kInt, &R::ShopID, u"0", S | kfShortId,
           [](const TVesmarEnvironment& e, const R&) { return IntToStr(e.ShopID); }},
          {u"LogFileName", kPath, &R::LogFileName, u"", S,
           [](const TVesmarEnvironment& e, const R&) {
             return IncludeTrailingPathDelimiter(e.LogDir) + QStringLiteral("ranking_send.log");
           }},
          {u"DetailLogFileName", kPath, &R::DetailLogFileName, u"", S},
          {u"SendExeName", kStr, &R::SendExeName, u"gvx_send.exe", S},
          {u"ExportDir", kPath, &R::ExportDir, u"", S,
           [](const TVesmarEnvironment& e, const R&) {
             return InInstallationDir(e, u"upload");
           }},
          {u"DataVersion", kInt, &R::DataVersion, u"1", S},
          {u"ShowProgress", kBool, &R::ShowProgress, u"0", S},
          {u"ShowConfirm", kBool, &R::ShowConfirm, u"0", S},
          {u"AfterMethod", kInt, &R::AfterMethod, u"2", S},
          {u"MoveFolder", kPath, &R::MoveFolder, u"", S,
           [](const TVesmarEnvironment& e, const R&) {
             return InInstallationDir(e, u"upload_done");
           }},
          {u"RunParams", kStr, &R::RunParams, u"", S},
          {u"SendCount", kInt, &R::SendCount, u"0", S},
          {u"DeleteDateListBeforeUpdate", kBool, &R::DeleteDateListBeforeUpdate, u"1", S},
          {u"RankingURL", kStr, &R::RankingURL, VendorEndpoints::RankingSiteURL},
          {u"LoginName", kStr, &R::LoginName, u""},
          {u"LoginPass", kStr, &R::LoginPass, u"", kfSecret},
          {u"EnabledBrowse", kBool, &R::EnabledBrowse, u"0"},
          {u"SendExData", kBool, &R::SendExData, u"1"},
      }};
  return t;
}

const TKeyTable<TMarzelEnv>& TEnvironmentTables::Marzel() {
  using R = TMarzelEnv;
  static const TKeyTable<R> t{
      u"Marzel",
      {
          {u"Enabled", kBool, &R::Enabled, u"0"},
          {u"LargeCategoryID_Cut", kInt, &R::LargeCategoryID_Cut, u"1"},
          {u"LargeCategoryID_Color", kInt, &R::LargeCategoryID_Color, u"2"},
          {u"LargeCategoryID_Perm", kInt, &R::LargeCategoryID_Perm, u"3"},
          {u"LargeCategoryID_Treatment", kInt, &R::LargeCategoryID_Treatment, u"4"},
          {u"LargeCategoryID_Straight", kInt, &R::LargeCategoryID_Straight, u"0"},
          {u"LargeCategoryID_Facial", kInt, &R::LargeCategoryID_Facial, u"10"},
          {u"LargeCategoryID_Relaxation", kInt, &R::LargeCategoryID_Relaxation, u"11"},
          {u"Host", kStr, &R::Host, u""},
          {u"Port", kInt, &R::Port, u"21"},
          {u"Passive", kBool, &R::Passive, u"0", 0,
           [](const TVesmarEnvironment& e, const R&) {
             return e.FTP.Passive ? QStringLiteral("1") : QStringLiteral("0");
           }},
          {u"User", kStr, &R::User, u""},
          {u"Password", kStr, &R::Password, u"", kfSecret},
          {u"LogFile", kStr, &R::LogFile, u""},
          {u"Title", kStr, &R::Title, u"ランキング"},
          {u"Folder", kStr, &R::Folder, u""},
          {u"URL", kStr, &R::URL, u""},
          {u"ShowInner", kBool, &R::ShowInner, u"1"},
      }};
  return t;
}

const TKeyTable<TMarzelEnv>& TEnvironmentTables::MarzelItemImport() {
  using R = TMarzelEnv;
  static const TKeyTable<R> t{u"MarzelItemImport", {{u"IDChangeValue", kInt, &R::IDChangeValue, u"30000"}}};
  return t;
}

const TKeyTable<TMarzelEnv>& TEnvironmentTables::MarzelDefaultSend() {
  using R = TMarzelEnv;
  static const TKeyTable<R> t{u"Marzel", {{u"DefaultSend", kBool, &R::DefaultSend, u"1"}}};
  return t;
}

const TKeyTable<TSkyloEnv>& TEnvironmentTables::Skylo() {
  using R = TSkyloEnv;
  static const TKeyTable<R> t{u"Skylo",
                              {
                                  {u"Enabled", kBool, &R::Enabled, u"0"},
                                  {u"Account", kStr, &R::Account, u""},
                                  {u"Password", kStr, &R::Password, u"", kfSecret},
                                  {u"UploadFolder", kStr, &R::UploadFolder, u"SkyloUpload"},
                              }};
  return t;
}

const TKeyTable<TRivoloEnv>& TEnvironmentTables::Rivolo() {
  using R = TRivoloEnv;
  static const TKeyTable<R> t{u"Rivolo",
                              {
                                  {u"Enabled", kBool, &R::Enabled, u"0"},
                                  {u"OutputHeader", kBool, &R::OutputHeader, u"1"},
                              }};
  return t;
}

const TKeyTable<TZelvikEnv>& TEnvironmentTables::Zelvik() {
  using R = TZelvikEnv;
  static const TKeyTable<R> t{u"Zelvik",
                              {
                                  {u"CardIDList", kStr, &R::CardIDList, u"701,1200,2701"},
                                  {u"CardSalesType", kInt, &R::CardSalesType, u"1"},
                              }};
  return t;
}

const TKeyTable<TUmbrioEnv>& TEnvironmentTables::Umbrio() {
  using R = TUmbrioEnv;
  static const TKeyTable<R> t{u"Umbrio",
                              {
                                  {u"DecMonthsForReturnRate", kInt, &R::DecMonthsForReturnRate, u"4"},
                                  {u"ReturnCycleID", kInt, &R::ReturnCycleID, u"4"},
                              }};
  return t;
}

const TKeyTable<TTotalForDorvelEnv>& TEnvironmentTables::TotalForDorvel() {
  using R = TTotalForDorvelEnv;
  static const TKeyTable<R> t{u"TotalForDorvel",
                              {
                                  {u"LastDay", kInt, &R::LastDay, u"0", S},
                                  {u"DecMonthsForReturnRate", kInt, &R::DecMonthsForReturnRate, u"3"},
                                  {u"ReturnRateSpan", kInt, &R::ReturnRateSpan, u"90"},
                              }};
  return t;
}

const TKeyTable<TReceiptForDorvelEnv>& TEnvironmentTables::ReceiptForDORVEL() {
  using R = TReceiptForDorvelEnv;
  static const TKeyTable<R> t{u"ReceiptForDORVEL",
                              {
                                  {u"Enabled", kBool, &R::Enabled, u"0", S},
                                  {u"PrinterName", kStr, &R::PrinterName, u"", S},
                                  {u"BinName", kStr, &R::BinName, u"", S},
                                  {u"Footer", kText, &R::Footer, u"", S},
                                  {u"RogoFileName", kPath, &R::RogoFileName, u"", S,
                                   [](const TVesmarEnvironment&, const R&) {
                                     return ExtractFilePath(EnvironmentFileName) + QStringLiteral("rogo.bmp");
                                   }},
                                  {u"TitleColor", kColor, &R::TitleColor, u"clBlack", S},
                                  {u"Title", kStr, &R::Title, u"フォルテ満足保証", S},
                                  {u"PrintAdvice", kBool, &R::PrintAdvice, u"1", S},
                                  {u"PrintSubTotal", kBool, &R::PrintSubTotal, u"1", S},
                                  {u"PaperIsA5", kBool, &R::PaperIsA5, u"1", S},
                              }};
  return t;
}

const TKeyTable<TOriginal_1Env>& TEnvironmentTables::Original_1() {
  using R = TOriginal_1Env;
  static const TKeyTable<R> t{u"Original_1",
                              {
                                  {u"ReturnMonths", kInt, &R::ReturnMonths, u"4"},
                                  {u"TotalSalesType", kInt, &R::TotalSalesType, u"1", 0,
                                   [](const TVesmarEnvironment& e, const R&) {
                                     return e.CompanyID == 11 ? QStringLiteral("0") : QStringLiteral("1");
                                   }},
                                  {u"AddPointOff", kBool, &R::AddPointOff, u"0"},
                              }};
  return t;
}

const TKeyTable<TOriginal_2Env>& TEnvironmentTables::Original_2() {
  using R = TOriginal_2Env;
  static const TKeyTable<R> t{u"Original_2",
                              {
                                  {u"Grid1Cols", kStr, &R::Grid1Cols, u"", S},
                                  {u"Grid2Cols", kStr, &R::Grid2Cols, u"", S},
                                  {u"ReturnDays", kInt, &R::ReturnDays, u"180"},
                                  {u"ReturnMonths", kInt, &R::ReturnMonths, u"4"},
                                  {u"ReturnSalesDays", kInt, &R::ReturnSalesDays, u"120"},
                              }};
  return t;
}

const TKeyTable<TOriginal_7Env>& TEnvironmentTables::Original_7() {
  using R = TOriginal_7Env;
  static const TKeyTable<R> t{u"Original_7",
                              {{u"WorkPointFromMaster", kBool, &R::WorkPointFromMaster, u"0"}}};
  return t;
}

const TKeyTable<TOriginal_12Env>& TEnvironmentTables::Original_12() {
  using R = TOriginal_12Env;
  static const TKeyTable<R> t{u"Original_12",
                              {
                                  {u"Category_Perm", kStr, &R::Category_Perm, u"4,5"},
                                  {u"Category_Straight", kStr, &R::Category_Straight, u"6"},
                                  {u"Category_Color", kStr, &R::Category_Color, u"2,3"},
                                  {u"Category_Treatment", kStr, &R::Category_Treatment, u"7"},
                              }};
  return t;
}

const TKeyTable<TOriginal_13Env>& TEnvironmentTables::Original_13() {
  using R = TOriginal_13Env;
  static const TKeyTable<R> t{u"Original_13", {{u"DisplayCols", kStr, &R::DisplayCols, u"", S}}};
  return t;
}

const TKeyTable<TOriginal_15Env>& TEnvironmentTables::Original_15() {
  using R = TOriginal_15Env;
  static const TKeyTable<R> t{u"Original_15",
                              {
                                  {u"CategoryID_Perm", kInt, &R::CategoryID_Perm, u"4"},
                                  {u"CategoryID_Color", kInt, &R::CategoryID_Color, u"2"},
                                  {u"CategoryID_Straight", kInt, &R::CategoryID_Straight, u"6"},
                                  {u"DecMonthsForReturnRate", kInt, &R::DecMonthsForReturnRate, u"3"},
                              }};
  return t;
}

const TKeyTable<TOriginal_16Env>& TEnvironmentTables::Original_16() {
  using R = TOriginal_16Env;
  static const TKeyTable<R> t{u"Original_16",
                              {
                                  {u"Category_Perm", kStr, &R::Category_Perm, u"3"},
                                  {u"Category_Straight", kStr, &R::Category_Straight, u"4"},
                                  {u"Category_Color", kStr, &R::Category_Color, u"2,12"},
                                  {u"Category_Treatment", kStr, &R::Category_Treatment, u"6"},
                                  {u"OmitStaffID", kStr, &R::OmitStaffID, u""},
                              }};
  return t;
}

const TKeyTable<TOriginal_21Env>& TEnvironmentTables::Original_21() {
  using R = TOriginal_21Env;
  static const TKeyTable<R> t{u"Original_21", {{u"DisplayCols", kStr, &R::DisplayCols, u"", S}}};
  return t;
}

const TKeyTable<TOriginal_27Env>& TEnvironmentTables::Original_27() {
  using R = TOriginal_27Env;
  static const TKeyTable<R> t{u"Original_27",
                              {
                                  {u"IncludeItemSales", kBool, &R::IncludeItemSales, u"1"},
                                  {u"PointRate", kFloat, &R::PointRate, u"1"},
                              }};
  return t;
}

const TKeyTable<TOriginal_MelrinEnv>& TEnvironmentTables::Original_Melrin() {
  using R = TOriginal_MelrinEnv;
  static const TKeyTable<R> t{u"Original_Melrin",
                              {
                                  {u"LeafReasonID", kInt, &R::LeafReasonID, u"6"},
                                  {u"LargeCategoryID_Perma", kInt, &R::LargeCategoryID_Perma, u"3"},
                                  {u"LargeCategoryID_Color", kInt, &R::LargeCategoryID_Color, u"2"},
                                  {u"LargeCategoryID_Treatment", kInt, &R::LargeCategoryID_Treatment, u"4"},
                                  {u"DecMonthsForReturnRate", kInt, &R::DecMonthsForReturnRate, u"3"},
                                  {u"DaysOfReturnRate", kInt, &R::DaysOfReturnRate, u"90"},
                              }};
  return t;
}

const TKeyTable<TOriginal_CobaltoEnv>& TEnvironmentTables::Original_Cobalto() {
  using R = TOriginal_CobaltoEnv;
  static const TKeyTable<R> t{u"Original_Cobalto", {{u"ReasonID", kInt, &R::ReasonID, u"8"}}};
  return t;
}
