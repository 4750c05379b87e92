#include "database/aggregation/MarzelUpdateFile.h"

#include "platform/inifile/IniFiles.h"
#include "platform/rtl/Cp932.h"
#include "platform/rtl/Formats.h"
#include "platform/rtl/SysUtils.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <zlib.h>

#include <functional>
#include <set>

// ---- records ---------------------------------------------------------------------------------

TMarzel_SlipData::TMarzel_SlipData(int vendorID, int companyID, int shopID)
    : VendorID(vendorID), CompanyID(companyID), ShopID(shopID) {
  Clear();
}

void TMarzel_SlipData::Clear() {
  SlipID = 0;
  Date = MinDateTime;
  Status = 0;
  TechSalesWithoutTax = TechSalesWithTax = ItemSalesWithoutTax = ItemSalesWithTax = Currency();
  TotalSalesWithoutTax = TotalSalesWithTax = TotalTax = Currency();
  TaxType = 2;
  TaxRate = 0.05;
  CustomerShopID = ShopID;
  CustomerID = Sexuality = Age = CustomerType = StaffID = IntroducedStaffID = 0;
  IsTechCustomer = IsItemCustomer = IsNamed = IsIntroduced = IsClaim = false;
  IsCut = IsColor = IsPerm = IsTreatment = IsStraight = IsFacial = IsRelaxation = false;
  LastUpdate = Now();
}

QString TMarzel_SlipData::GetCustomerKey() const {
  return QStringLiteral("%1-%2-%3-%4").arg(VendorID).arg(CompanyID).arg(CustomerShopID).arg(CustomerID);
}

TMarzel_SlipItemData::TMarzel_SlipItemData(int vendorID, int companyID, int shopID)
    : VendorID(vendorID), CompanyID(companyID), ShopID(shopID) {
  Clear();
}

void TMarzel_SlipItemData::Clear() {
  SlipID = ItemNo = Status = ItemType = MenuID = LargeCategoryID = CategoryID = 0;
  StaffID = ApproachStaffID = 0;
  ItemCount = 1;
  Date = MinDateTime;
  UnitPrice = TotalPrice = Off = SalesWithoutTax = SalesWithTax = Currency();
  IsCut = IsColor = IsPerm = IsTreatment = IsStraight = IsFacial = IsRelaxation = false;
  LastUpdate = Now();
}

TMarzel_Staff::TMarzel_Staff(int vendorID, int companyID) : VendorID(vendorID), CompanyID(companyID) { Clear(); }

void TMarzel_Staff::Clear() {
  StaffID = ShopID = Status = Sexuality = StaffKind = 0;
  SortIndex = -1;
  Name.clear();
  LastUpdate = Now();
}

// ---- data packets ----------------------------------------------------------------------------

namespace {

enum class MarzelPacketType { I2, I4, Date, DateTime, Money, Double, WideString, String };

struct MarzelPacketColumn {
  const char* Name;
  MarzelPacketType Type;
  int Width;  // characters, for texts
};

QString MarzelDateText(TDateTime value) {
  if (value < MinDateTime || value > MaxDateTime) value = MinDateTime;
  int y, m, d;
  DecodeDate(value, y, m, d);
  return QStringLiteral("%1%2%3").arg(y, 4, 10, QLatin1Char('0')).arg(m, 2, 10, QLatin1Char('0')).arg(d, 2, 10, QLatin1Char('0'));
}

QString MarzelDateTimeText(TDateTime value) {
  if (value < MinDateTime || value > MaxDateTime) value = MinDateTime;
  int h, n, s, ms;
  DecodeTime(value, h, n, s, ms);
  return MarzelDateText(value) + QStringLiteral("T%1:%2:%3%4")
                                     .arg(h, 2, 10, QLatin1Char('0'))
                                     .arg(n, 2, 10, QLatin1Char('0'))
                                     .arg(s, 2, 10, QLatin1Char('0'))
                                     .arg(ms, 3, 10, QLatin1Char('0'));
}

QString MarzelFieldTypeAttributes(const MarzelPacketColumn& c) {
  switch (c.Type) {
    case MarzelPacketType::I2: return QStringLiteral("fieldtype=\"i2\"");
    case MarzelPacketType::I4: return QStringLiteral("fieldtype=\"i4\"");
    case MarzelPacketType::Date: return QStringLiteral("fieldtype=\"date\"");
    case MarzelPacketType::DateTime: return QStringLiteral("fieldtype=\"dateTime\"");
    case MarzelPacketType::Money: return QStringLiteral("fieldtype=\"r8\" SUBTYPE=\"Money\"");
    case MarzelPacketType::Double: return QStringLiteral("fieldtype=\"r8\"");
    case MarzelPacketType::WideString:
      return QStringLiteral("fieldtype=\"string.uni\" WIDTH=\"%1\"").arg(c.Width * 2);
    case MarzelPacketType::String: return QStringLiteral("fieldtype=\"string\" WIDTH=\"%1\"").arg(c.Width);
  }
  return {};
}

QString MarzelMoneyText(Currency v) { return CurrToStr(v); }
QString MarzelFlag(bool v) { return v ? QStringLiteral("1") : QStringLiteral("0"); }

// Writes one packet; gives the number of rows posted (a repeated primary key is dropped).
template <class T>
int MarzelWritePacket(const QString& fileName, const std::vector<MarzelPacketColumn>& columns, int keyCount,
                      const TMarzel_OwningList<T>& list,
                      const std::function<QStringList(const T&)>& values) {
  QString xml = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
                               "<DATAPACKET Version=\"2.0\"><METADATA><FIELDS>");
  for (const auto& c : columns)
    xml += QStringLiteral("<FIELD attrname=\"%1\" %2/>").arg(QLatin1String(c.Name), MarzelFieldTypeAttributes(c));
  QString key;
  for (int i = 1; i <= keyCount; ++i) key += (i > 1 ? QStringLiteral(" ") : QString()) + QString::number(i);
  xml += QStringLiteral("</FIELDS><PARAMS DEFAULT_ORDER=\"%1\" PRIMARY_KEY=\"%1\" LCID=\"1041\"/></METADATA><ROWDATA>")
             .arg(key);
  std::set<QStringList> keys;
  int posted = 0;
  for (int r = 0; r < list.Count(); ++r) {
    QStringList row = values(*list.Items(r));
    row.append(MarzelDateTimeText(Now()));  // UpdateBuildTime
    if (!keys.insert(row.mid(0, keyCount)).second) continue;
    xml += QStringLiteral("<ROW");
    for (size_t i = 0; i < columns.size(); ++i)
      xml += QStringLiteral(" %1=\"%2\"").arg(QLatin1String(columns[i].Name), row.value(static_cast<int>(i)).toHtmlEscaped());
    xml += QStringLiteral("/>");
    ++posted;
  }
  xml += QStringLiteral("</ROWDATA></DATAPACKET>\r\n");
  QSaveFile file(fileName);
  if (!file.open(QIODevice::WriteOnly) || file.write(xml.toUtf8()) < 0 || !file.commit())
    throw EInOutError(QStringLiteral("集計データのファイル「%1」を書き込めませんでした。作業フォルダの空き容量と書き込み権限を確かめてください。")
                          .arg(QDir::toNativeSeparators(fileName)));
  return posted;
}

using MarzelPT = MarzelPacketType;

const std::vector<MarzelPacketColumn>& MarzelSlipColumns() {
  static const std::vector<MarzelPacketColumn> c = {
      {"VendorID", MarzelPT::I2, 0}, {"CompanyID", MarzelPT::I4, 0}, {"ShopID", MarzelPT::I4, 0}, {"SlipID", MarzelPT::I4, 0},
      {"Date", MarzelPT::Date, 0}, {"Status", MarzelPT::I2, 0}, {"CustomerShopID", MarzelPT::I4, 0}, {"CustomerID", MarzelPT::I4, 0},
      {"CustomerKey", MarzelPT::String, 30}, {"Sexuality", MarzelPT::I2, 0}, {"Age", MarzelPT::I2, 0}, {"CustomerType", MarzelPT::I2, 0},
      {"TechSalesWithoutTax", MarzelPT::Money, 0}, {"TechSalesWithTax", MarzelPT::Money, 0}, {"ItemSalesWithoutTax", MarzelPT::Money, 0},
      {"ItemSalesWithTax", MarzelPT::Money, 0}, {"TotalSalesWithoutTax", MarzelPT::Money, 0}, {"TotalSalesWithTax", MarzelPT::Money, 0},
      {"TotalTax", MarzelPT::Money, 0}, {"TaxType", MarzelPT::I2, 0}, {"TaxRate", MarzelPT::Double, 0}, {"StaffID", MarzelPT::I4, 0},
      {"IntroducedStaffID", MarzelPT::I4, 0}, {"IsTechCustomer", MarzelPT::I2, 0}, {"IsItemCustomer", MarzelPT::I2, 0},
      {"IsNamed", MarzelPT::I2, 0}, {"IsIntroduced", MarzelPT::I2, 0}, {"IsClaim", MarzelPT::I2, 0}, {"IsCut", MarzelPT::I2, 0},
      {"IsColor", MarzelPT::I2, 0}, {"IsPerm", MarzelPT::I2, 0}, {"IsTreatment", MarzelPT::I2, 0}, {"IsStraight", MarzelPT::I2, 0},
      {"IsFacial", MarzelPT::I2, 0}, {"IsRelaxation", MarzelPT::I2, 0}, {"LastUpdate", MarzelPT::DateTime, 0},
      {"UpdateBuildTime", MarzelPT::DateTime, 0}};
  return c;
}

const std::vector<MarzelPacketColumn>& MarzelSlipItemColumns() {
  static const std::vector<MarzelPacketColumn> c = {
      {"VendorID", MarzelPT::I2, 0}, {"CompanyID", MarzelPT::I4, 0}, {"ShopID", MarzelPT::I4, 0}, {"SlipID", MarzelPT::I4, 0},
      {"ItemNo", MarzelPT::I4, 0}, {"Date", MarzelPT::Date, 0}, {"Status", MarzelPT::I2, 0}, {"ItemType", MarzelPT::I2, 0},
      {"MenuID", MarzelPT::I4, 0}, {"LargeCategoryID", MarzelPT::I2, 0}, {"CategoryID", MarzelPT::I2, 0}, {"UnitPrice", MarzelPT::Money, 0},
      {"ItemCount", MarzelPT::I2, 0}, {"TotalPrice", MarzelPT::Money, 0}, {"Off", MarzelPT::Money, 0}, {"SalesWithoutTax", MarzelPT::Money, 0},
      {"SalesWithTax", MarzelPT::Money, 0}, {"StaffID", MarzelPT::I4, 0}, {"ApproachStaffID", MarzelPT::I4, 0}, {"IsCut", MarzelPT::I2, 0},
      {"IsColor", MarzelPT::I2, 0}, {"IsPerm", MarzelPT::I2, 0}, {"IsTreatment", MarzelPT::I2, 0}, {"IsStraight", MarzelPT::I2, 0},
      {"IsFacial", MarzelPT::I2, 0}, {"IsRelaxation", MarzelPT::I2, 0}, {"LastUpdate", MarzelPT::DateTime, 0},
      {"UpdateBuildTime", MarzelPT::DateTime, 0}};
  return c;
}

const std::vector<MarzelPacketColumn>& MarzelStaffColumns() {
  static const std::vector<MarzelPacketColumn> c = {
      {"VendorID", MarzelPT::I2, 0}, {"CompanyID", MarzelPT::I4, 0}, {"StaffID", MarzelPT::I4, 0}, {"ShopID", MarzelPT::I4, 0},
      {"Status", MarzelPT::I2, 0}, {"Name", MarzelPT::WideString, 50}, {"Sexuality", MarzelPT::I2, 0}, {"StaffKind", MarzelPT::I2, 0},
      {"SortIndex", MarzelPT::I4, 0}, {"LastUpdate", MarzelPT::DateTime, 0}, {"UpdateBuildTime", MarzelPT::DateTime, 0}};
  return c;
}

QString MarzelKeyText(const std::vector<MarzelPacketColumn>& columns, int keyCount) {
  QStringList names;
  for (int i = 0; i < keyCount; ++i) names << QLatin1String(columns[static_cast<size_t>(i)].Name);
  return names.join(u';');
}

QString MarzelNum(int v) { return QString::number(v); }

// The whole file as one zlib stream (level 9, window bits 15, memory level 8).
QByteArray MarzelDeflate(const QByteArray& data) {
  z_stream z{};
  if (deflateInit2(&z, 9, Z_DEFLATED, 15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
    throw EInOutError(QStringLiteral("集計データの圧縮を始められませんでした。"));
  QByteArray out;
  out.resize(static_cast<qsizetype>(deflateBound(&z, static_cast<uLong>(data.size()))));
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
  z.avail_in = static_cast<uInt>(data.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  const int rc = deflate(&z, Z_FINISH);
  const auto written = static_cast<qsizetype>(z.total_out);
  deflateEnd(&z);
  if (rc != Z_STREAM_END) throw EInOutError(QStringLiteral("集計データの圧縮に失敗しました。"));
  out.resize(written);
  return out;
}

void MarzelAppendInt32(QByteArray& out, int32_t v) {
  const auto u = static_cast<uint32_t>(v);
  for (int i = 0; i < 4; ++i) out.append(static_cast<char>((u >> (8 * i)) & 0xFF));
}

}  // namespace

// ---- builder ---------------------------------------------------------------------------------

TMarzel_UpdateFileBuilder::TMarzel_UpdateFileBuilder(int vendorID, int companyID, int shopID)
    : VendorID(vendorID),
      CompanyID(companyID),
      ShopID(shopID),
      WorkFolder(QCoreApplication::applicationDirPath()),
      DeleteDateListBeforeUpdate(vendorID == 1) {}

TMarzel_SlipData* TMarzel_UpdateFileBuilder::AddSlip() {
  return Slips.Add(std::make_unique<TMarzel_SlipData>(VendorID, CompanyID, ShopID));
}
TMarzel_SlipItemData* TMarzel_UpdateFileBuilder::AddSlipItem() {
  return SlipItems.Add(std::make_unique<TMarzel_SlipItemData>(VendorID, CompanyID, ShopID));
}
TMarzel_Staff* TMarzel_UpdateFileBuilder::AddStaff() {
  return Staffs.Add(std::make_unique<TMarzel_Staff>(VendorID, CompanyID));
}

void TMarzel_UpdateFileBuilder::Clear() {
  Slips.Clear();
  SlipItems.Clear();
  Staffs.Clear();
  UpdateFileList.Clear();
  KeyFields.Clear();
}

bool TMarzel_UpdateFileBuilder::WriteSlipFile(const QString& fileName) {
  const auto& cols = MarzelSlipColumns();
  const int posted = MarzelWritePacket<TMarzel_SlipData>(fileName, cols, 4, Slips, [](const TMarzel_SlipData& s) {
    return QStringList{MarzelNum(s.VendorID), MarzelNum(s.CompanyID), MarzelNum(s.ShopID), MarzelNum(s.SlipID), MarzelDateText(s.Date),
                       MarzelNum(s.Status), MarzelNum(s.CustomerShopID), MarzelNum(s.CustomerID), s.GetCustomerKey().left(30),
                       MarzelNum(s.Sexuality), MarzelNum(s.Age), MarzelNum(s.CustomerType), MarzelMoneyText(s.TechSalesWithoutTax),
                       MarzelMoneyText(s.TechSalesWithTax), MarzelMoneyText(s.ItemSalesWithoutTax),
                       MarzelMoneyText(s.ItemSalesWithTax), MarzelMoneyText(s.TotalSalesWithoutTax),
                       MarzelMoneyText(s.TotalSalesWithTax), MarzelMoneyText(s.TotalTax), MarzelNum(s.TaxType),
                       QString::number(s.TaxRate, 'g', 15), MarzelNum(s.StaffID), MarzelNum(s.IntroducedStaffID),
                       MarzelFlag(s.IsTechCustomer), MarzelFlag(s.IsItemCustomer), MarzelFlag(s.IsNamed),
                       MarzelFlag(s.IsIntroduced), MarzelFlag(s.IsClaim), MarzelFlag(s.IsCut), MarzelFlag(s.IsColor),
                       MarzelFlag(s.IsPerm), MarzelFlag(s.IsTreatment), MarzelFlag(s.IsStraight),
                       MarzelFlag(s.IsFacial), MarzelFlag(s.IsRelaxation), MarzelDateTimeText(s.LastUpdate)};
  });
  if (posted == 0) {
    QFile::remove(fileName);
    return false;
  }
  UpdateFileList.Add(fileName);
  KeyFields.Add(ExtractFileName(fileName) + u'=' + MarzelKeyText(cols, 4));
  return true;
}

bool TMarzel_UpdateFileBuilder::WriteSlipItemFile(const QString& fileName) {
  const auto& cols = MarzelSlipItemColumns();
  const int posted =
      MarzelWritePacket<TMarzel_SlipItemData>(fileName, cols, 5, SlipItems, [](const TMarzel_SlipItemData& s) {
        return QStringList{MarzelNum(s.VendorID), MarzelNum(s.CompanyID), MarzelNum(s.ShopID), MarzelNum(s.SlipID), MarzelNum(s.ItemNo),
                           MarzelDateText(s.Date), MarzelNum(s.Status), MarzelNum(s.ItemType), MarzelNum(s.MenuID), MarzelNum(s.LargeCategoryID),
                           MarzelNum(s.CategoryID), MarzelMoneyText(s.UnitPrice), MarzelNum(s.ItemCount),
                           MarzelMoneyText(s.TotalPrice), MarzelMoneyText(s.Off), MarzelMoneyText(s.SalesWithoutTax),
                           MarzelMoneyText(s.SalesWithTax), MarzelNum(s.StaffID), MarzelNum(s.ApproachStaffID), MarzelFlag(s.IsCut),
                           MarzelFlag(s.IsColor), MarzelFlag(s.IsPerm), MarzelFlag(s.IsTreatment),
                           MarzelFlag(s.IsStraight), MarzelFlag(s.IsFacial), MarzelFlag(s.IsRelaxation),
                           MarzelDateTimeText(s.LastUpdate)};
      });
  if (posted == 0) {
    QFile::remove(fileName);
    return false;
  }
  UpdateFileList.Add(fileName);
  KeyFields.Add(ExtractFileName(fileName) + u'=' + MarzelKeyText(cols, 5));
  return true;
}

bool TMarzel_UpdateFileBuilder::WriteStaffFile(const QString& fileName) {
  const auto& cols = MarzelStaffColumns();
  const int posted = MarzelWritePacket<TMarzel_Staff>(fileName, cols, 3, Staffs, [](const TMarzel_Staff& s) {
    return QStringList{MarzelNum(s.VendorID), MarzelNum(s.CompanyID),    MarzelNum(s.StaffID),   MarzelNum(s.ShopID),
                       MarzelNum(s.Status),   s.Name.left(50),   MarzelNum(s.Sexuality), MarzelNum(s.StaffKind),
                       MarzelNum(s.SortIndex), MarzelDateTimeText(s.LastUpdate)};
  });
  if (posted == 0) {
    QFile::remove(fileName);
    return false;
  }
  UpdateFileList.Add(fileName);
  KeyFields.Add(ExtractFileName(fileName) + u'=' + MarzelKeyText(cols, 3));
  return true;
}

bool TMarzel_UpdateFileBuilder::WriteControlFile() {
  const QString fileName = IncludeTrailingPathDelimiter(WorkFolder) + QStringLiteral("control.ini");
  QFile::remove(fileName);  // a control file left by an earlier failed run holds nothing of this one
  TIniFile ini(fileName);
  ini.WriteInteger(QStringLiteral("General"), QStringLiteral("VendorID"), VendorID);
  ini.WriteInteger(QStringLiteral("General"), QStringLiteral("CompanyID"), CompanyID);
  ini.WriteInteger(QStringLiteral("General"), QStringLiteral("ShopID"), ShopID);
  ini.EraseSection(QStringLiteral("UpdateFiles"));
  for (int i = 0; i < UpdateFileList.Count(); ++i)
    ini.WriteInteger(QStringLiteral("UpdateFiles"), ExtractFileName(UpdateFileList[i]), 1);
  ini.EraseSection(QStringLiteral("Keys"));
  for (int i = 0; i < KeyFields.Count(); ++i)
    ini.WriteString(QStringLiteral("Keys"), KeyFields.Names(i), KeyFields.ValueFromIndex(i).replace(u';', u','));
  std::set<qint64> days;
  for (int i = 0; i < Slips.Count(); ++i) days.insert(static_cast<qint64>(DateOf(Slips.Items(i)->Date)));
  QStringList dates;
  for (qint64 d : days) dates << FormatDateTime(QStringLiteral("yyyy/mm/dd"), static_cast<TDateTime>(d));
  ini.WriteString(QStringLiteral("DataParams"), QStringLiteral("DateList"), dates.join(u','));
  ini.WriteInteger(QStringLiteral("DataParams"), QStringLiteral("SlipCount"), Slips.Count());
  ini.WriteInteger(QStringLiteral("DataParams"), QStringLiteral("SlipItemCount"), SlipItems.Count());
  ini.WriteInteger(QStringLiteral("DataParams"), QStringLiteral("StaffCount"), Staffs.Count());
  ini.WriteInteger(QStringLiteral("Options"), QStringLiteral("DeleteDateListBeforeUpdate"),
                   DeleteDateListBeforeUpdate ? 1 : 0);
  if (!QFileInfo::exists(fileName)) return false;
  UpdateFileList.Add(fileName);
  return true;
}

void TMarzel_UpdateFileBuilder::WritePackage() {
  if (UpdateFileList.Count() == 0) return;
  QByteArray out;
  MarzelAppendInt32(out, VendorID);
  MarzelAppendInt32(out, CompanyID);
  MarzelAppendInt32(out, ShopID);
  MarzelAppendInt32(out, FormatVersion);
  MarzelAppendInt32(out, UpdateFileList.Count());
  for (int i = 0; i < UpdateFileList.Count(); ++i) {
    QFile in(UpdateFileList[i]);
    if (!in.open(QIODevice::ReadOnly))
      throw EInOutError(QStringLiteral("集計データのファイル「%1」を読めませんでした。")
                            .arg(QDir::toNativeSeparators(UpdateFileList[i])));
    const QByteArray data = in.readAll();
    const QByteArray name = ToCp932(ExtractFileName(UpdateFileList[i]));
    MarzelAppendInt32(out, static_cast<int32_t>(name.size()));
    out.append(name);
    MarzelAppendInt32(out, static_cast<int32_t>(data.size()));
    out.append(MarzelDeflate(data));
  }
  QSaveFile file(PackageFileName);
  if (!file.open(QIODevice::WriteOnly) || file.write(out) != out.size() || !file.commit())
    throw EInOutError(QStringLiteral("集計データのパッケージ「%1」を書き込めませんでした。作業フォルダの空き容量と書き込み権限を確かめてください。")
                          .arg(QDir::toNativeSeparators(PackageFileName)));
}

void TMarzel_UpdateFileBuilder::DeleteWorkFiles() {
  for (int i = 0; i < UpdateFileList.Count(); ++i) QFile::remove(UpdateFileList[i]);
}

bool TMarzel_UpdateFileBuilder::Build(const QString& fileName) {
  const QString folder = IncludeTrailingPathDelimiter(WorkFolder);
  if (!ForceDirectories(folder))
    throw EInOutError(QStringLiteral("作業フォルダ「%1」を作れませんでした。").arg(QDir::toNativeSeparators(folder)));
  PackageFileName.clear();
  UpdateFileList.Clear();
  if (DataKinds & mdkSlip) WriteSlipFile(folder + QStringLiteral("Marzel_Slip.xml"));
  if (DataKinds & mdkSlipItem) WriteSlipItemFile(folder + QStringLiteral("Marzel_SlipItems.xml"));
  if (DataKinds & mdkStaff) WriteStaffFile(folder + QStringLiteral("Marzel_Staff.xml"));
  WriteControlFile();
  QString name = fileName;
  if (name.isEmpty())
    name = folder + QStringLiteral("%1_%2_%3_").arg(VendorID).arg(CompanyID).arg(ShopID) +
           FormatDateTime(QStringLiteral("yyyymmdd_hhnnss"), Now()) + QStringLiteral(".z");
  PackageFileName = ChangeFileExt(name, QStringLiteral(".marzel"));
  WritePackage();
  if (AutoDeleteWorkFiles) DeleteWorkFiles();
  return true;
}
