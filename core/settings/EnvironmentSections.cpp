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

QString InProgramDir(const TVesmarEnvironment& e, const char16_t* name) {
  return e.ProgramDir + QString::fromUtf16(name);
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
                                   [](const R& e, const R&) { return InProgramDir(e, u"Database"); }},
                                  {u"LockFileDir", kPath, &R::LockFileDir, u"", 0,
                                   [](const R& e, const R&) {
                                     return IncludeTrailingPathDelimiter(e.DatabaseDir) +
                                            QStringLiteral("Locks");
                                   }},
                                  {u"TempDir", kPath, &R::TempDir, u"", 0,
                                   [](const R& e, const R&) { return InProgramDir(e, u"Temp"); }},
                                  {u"LabelDir", kPath, &R::LabelDir, u"", 0,
                                   [](const R& e, const R&) { return InProgramDir(e, u"Labels"); }},
                                  {u"LogDir", kPath, &R::LogDir, u"", 0,
                                   [](const R& e, const R&) { return InProgramDir(e, u"Logs"); }},
                                  {u"PhotoDir", kPath, &R::PhotoDir, u"", 0,
                                   [](const R& e, const R&) { return InProgramDir(e, u"Photo"); }},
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
                                  {u"ShopID", kInt, &R::ShopID, u"1"},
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
           [](const TVesmarEnvironment& e, const R&) { return InProgramDir(e, u"Photo"); }},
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
                                     return IncludeTrailingPathDelimiter(e.ProgramDir) +
                                            QStringLiteral("Finger");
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
                                  {u"GraphicFileName", kStr, &R::GraphicFileName, u"", S,
                                   [](const TVesmarEnvironment& e, const R&) {
                                     return IncludeTrailingPathDelimiter(e.ProgramDir) +
                                            QStringLiteral("no1.bmp");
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
