// The upload files of TDModuleGVX: the shop and staff files from the master lists, and the
// slip, customer and slip-item files from the slip tables, as the ranking sender uploads them.

#include "scores/team/VesmarGVXDm.h"

#include "core/model/CustomerClasses.h"
#include "core/model/ShopClasses.h"
#include "core/model/TaxRules.h"
#include "core/settings/VesmarEnvironments.h"
#include "platform/rtl/Formats.h"
#include "platform/rtl/SharedFiles.h"
#include "platform/rtl/SysUtils.h"
#include "scores/team/VesmarGVXDmColumns.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace {

QString GVXUploadF(const char* name) { return QString::fromLatin1(name); }

int GVXUploadVendor() { return Environment->GVXRanking.VendorID; }
int GVXUploadCompany() { return Environment->CompanyID; }

QString GVXUploadCompanyKey() { return QStringLiteral("%1_%2").arg(GVXUploadVendor()).arg(GVXUploadCompany()); }
// The key of a shop or staff member.
QString GVXUploadKey(int id) { return GVXUploadCompanyKey() + QStringLiteral("_%1").arg(id); }

QString GVXUploadDay(TDateTime d) { return FormatDateTime(QStringLiteral("yyyy-mm-dd"), d); }
QString GVXUploadTime(TDateTime d) { return FormatDateTime(QStringLiteral("yyyy-mm-dd hh:nn:ss"), d); }
QString GVXUploadFlag(bool on) { return on ? QStringLiteral("1") : QStringLiteral("0"); }

// The file of the lines, each in UTF-8 and ended by CR LF, replacing an older one; it holds
// staff and customer details, so it never gives rights to others. Raises EInOutError.
void GVXUploadWrite(const QString& fileName, const QStringList& lines) {
  QByteArray bytes;
  for (const QString& line : lines) bytes += line.toUtf8() + "\r\n";
  const QString path = NormalizePath(fileName);
  QSaveFile f(path);
  const bool opened = f.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
  if (opened) PrepareSharedReplacement(f.handle(), path, TSharedFileKind::CustomerData);
  if (!opened || f.write(bytes) != bytes.size() || !f.commit())
    throw EInOutError(QStringLiteral("ファイル %1 に書き込めません: %2").arg(fileName, f.errorString()));
}

// The same for the writers that report a failure by their result.
int GVXUploadWriteCounted(const QString& fileName, const QStringList& lines, const char* operation) {
  try {
    GVXUploadWrite(fileName, lines);
    return static_cast<int>(lines.size());
  } catch (const std::exception& e) {
    AddErrorLogLine(QStringLiteral(" [TDModuleGVX.%1] ").arg(QLatin1String(operation)) + ErrorLogText(e));
    return -1;
  }
}

// An amount of a slip or line as stored, without and with tax by the slip's tax type: 1
// holds it without tax, 0 has no tax (both the same), any other type holds it with tax.
// Each computed amount keeps four decimals, ties to even.
void GVXUploadSales(Currency stored, int taxType, double rate, Currency& without, Currency& with) {
  without = with = stored;
  if (taxType == 1)
    with = stored * (1.0 + rate);
  else if (taxType != 0)
    without = stored / (1.0 + rate);
}

// One line of an upload file, built cell by cell: the cells are joined by commas, texts
// and keys quoted as QuoteCSVText quotes them, amounts whole yen (ties away from zero, as
// FormatCurr "0" rounds).
class TGVXUploadLine {
 public:
  explicit TGVXUploadLine(const QString& companyKey) : FCompanyKey(companyKey) { FText.reserve(640); }

  TGVXUploadLine& Int(qint64 value) {
    Next();
    Digits(value, 0);
    return *this;
  }
  TGVXUploadLine& Flag(bool on) {
    Next();
    FText += on ? u'1' : u'0';
    return *this;
  }
  TGVXUploadLine& Raw(QStringView cell) {
    Next();
    FText += cell;
    return *this;
  }
  TGVXUploadLine& Text(const QString& text) {
    Next();
    FText += u'"';
    for (const QChar c : text) {
      if (c == u'\\' || c == u'"') FText += u'\\';
      FText += c;
    }
    FText += u'"';
    return *this;
  }
  // The quoted key of the company and the IDs, joined by "_"; without IDs the company's key.
  TGVXUploadLine& Key(std::initializer_list<qint64> ids) {
    Next();
    FText += u'"';
    FText += FCompanyKey;
    for (const qint64 id : ids) {
      FText += u'_';
      Digits(id, 0);
    }
    FText += u'"';
    return *this;
  }
  TGVXUploadLine& Money(Currency value) { return Int(RoundCurrencyToYenHalfAway(value).Raw() / Currency::Scale); }
  // A count as FormatFloat "0" writes it.
  TGVXUploadLine& Count(double value) {
    if (std::isfinite(value) && value == std::floor(value) && std::fabs(value) < 1e15) return Int(static_cast<qint64>(value));
    return Raw(FormatFloat(QStringLiteral("0"), value));
  }
  // The cells of a date: "yyyy-mm-dd" quoted, yyyy, m, yyyymm.
  TGVXUploadLine& Date(TDateTime value) {
    int y = 0, m = 0, d = 0;
    DecodeDate(value, y, m, d);
    Next();
    FText += u'"';
    Digits(y, 4);
    FText += u'-';
    Digits(m, 2);
    FText += u'-';
    Digits(d, 2);
    FText += u'"';
    Next();
    Digits(y, 4);
    Int(m);
    Next();
    Digits(y, 4);
    Digits(m, 2);
    return *this;
  }
  // "yyyy-mm-dd hh:nn:ss" quoted.
  TGVXUploadLine& Stamp(TDateTime value) {
    int y = 0, m = 0, d = 0, h = 0, n = 0, sec = 0, ms = 0;
    DecodeDateTime(value, y, m, d, h, n, sec, ms);
    Next();
    FText += u'"';
    Digits(y, 4);
    FText += u'-';
    Digits(m, 2);
    FText += u'-';
    Digits(d, 2);
    FText += u' ';
    Digits(h, 2);
    FText += u':';
    Digits(n, 2);
    FText += u':';
    Digits(sec, 2);
    FText += u'"';
    return *this;
  }
  // The tax rate as FormatFloat "0.00" writes it (the last rate's text kept).
  TGVXUploadLine& Rate(double rate, double& lastRate, QString& lastText) {
    if (lastText.isEmpty() || rate != lastRate) {
      lastRate = rate;
      lastText = FormatFloat(QStringLiteral("0.00"), rate);
    }
    return Raw(lastText);
  }
  TGVXUploadLine& Zeros(int count) {
    for (int i = 0; i < count; ++i) Flag(false);
    return *this;
  }

  QString Take() { return std::move(FText); }

 private:
  void Next() {
    if (FStarted) FText += u',';
    FStarted = true;
  }
  // The number, padded with zeros to the width.
  void Digits(qint64 value, int width) {
    char buffer[24];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value < 0 ? -value : value);
    if (value < 0) FText += u'-';
    for (int pad = width - static_cast<int>(end - buffer); pad > 0; --pad) FText += u'0';
    FText += QLatin1StringView(buffer, end - buffer);
  }

  const QString& FCompanyKey;
  QString FText;
  bool FStarted = false;
};

}  // namespace

void TDModuleGVX::PrepareUploadCategories() {
  FUploadCategoryIDs.clear();
  FUploadCategoryColumns.clear();
  FUploadCompanyKey = GVXUploadCompanyKey();
  FUploadRateText.clear();
  const TGVXRankingEnv& env = Environment->GVXRanking;
  const std::pair<int, const char*> settings[] = {
      {env.LargeCategoryID_Cut, "LargeCategoryID_Cut"},
      {env.LargeCategoryID_Color, "LargeCategoryID_Color"},
      {env.LargeCategoryID_Perm, "LargeCategoryID_Perm"},
      {env.LargeCategoryID_Treatment, "LargeCategoryID_Treatment"},
      {env.LargeCategoryID_Straight, "LargeCategoryID_Straight"},
      {env.LargeCategoryID_Facial, "LargeCategoryID_Facial"},
      {env.LargeCategoryID_Relaxation, "LargeCategoryID_Relaxation"},
  };
  for (const auto& [id, key] : settings) {
    FUploadCategoryColumns.append(GVXLargeTechCategoryColumn(id, "GVXRanking", key));
    FUploadCategoryIDs.append(id);
  }
}

void TDModuleGVX::FindUploadCategoryFields() {
  FUploadCategoryFields.clear();
  for (const QString& column : FUploadCategoryColumns) FUploadCategoryFields.append(&QuerySlip.FieldByName(column));
}

namespace {

// The name of a daily file: folder + kind + "_" + shop + "_" + day + "_" + the time of writing.
QString GVXUploadDailyName(const QString& folder, const char* kind, int shopID, TDateTime day) {
  return IncludeTrailingPathDelimiter(folder) + QLatin1String(kind) + QStringLiteral("_%1_").arg(shopID) +
         FormatDateTime(QStringLiteral("yyyymmdd"), day) + FormatDateTime(QStringLiteral("_yyyymmdd_hhnnss"), Now()) +
         QStringLiteral(".csv");
}

const char* const GVXUploadDailyKinds[] = {"slip", "customer", "slipitem"};


// Removes the temporary files of daily files that no export is writing any more (an export
// that was stopped, or killed, before it gave its files their names). A file another
// export still writes holds its lock and stays.
void GVXUploadRemoveLeftovers(const QString& folder) {
  QStringList patterns;
  for (const char* kind : GVXUploadDailyKinds) patterns << QLatin1String(kind) + QStringLiteral("_*.csv.part");
  for (const QFileInfo& part : QDir(folder).entryInfoList(patterns, QDir::Files | QDir::Hidden)) {
#ifdef Q_OS_UNIX
    const QByteArray path = QFile::encodeName(part.absoluteFilePath());
    const int fd = ::open(path.constData(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) continue;
    if (TryLockWholeFile(fd)) ::unlink(path.constData());
    ::close(fd);
#else
    QFile::remove(part.absoluteFilePath());
#endif
  }
}

// Removes the older files of the day that the new file replaces (same kind, shop and day,
// another time of writing), so the folder holds each day's slips once.
void GVXUploadRemoveReplaced(const QString& target) {
  const QFileInfo file(target);
  const QString name = file.fileName();
  // kind_shop_yyyymmdd_ + "yyyymmdd_hhnnss.csv"
  const qsizetype stamp = name.size() - static_cast<qsizetype>(QStringLiteral("yyyymmdd_hhnnss.csv").size());
  if (stamp <= 0) return;
  const QString day = name.left(stamp);
  static const QRegularExpression written(QStringLiteral("^\\d{8}_\\d{6}\\.csv$"));
  for (const QFileInfo& older : file.dir().entryInfoList({day + QStringLiteral("*.csv")}, QDir::Files)) {
    if (older.fileName() == name || !written.match(older.fileName().mid(stamp)).hasMatch()) continue;
    QFile::remove(older.absoluteFilePath());
  }
}

// The daily files of one export. Each is written in full under a temporary name
// (".part" added, locked while it is written) with the export folder's group and no rights
// for others; Commit makes them all durable, then gives each its name, removes the files
// of the same day that an earlier export wrote, and lists it. One flush of the disk thus
// serves every file of the export, where a flush per file takes most of its time. A file
// that cannot be written raises EInOutError after the files before it are committed;
// whatever is not committed is removed. The temporary files an export left behind are
// removed when the next one starts.
class TGVXDailyFiles {
 public:
  TGVXDailyFiles(const QString& folder, int shopID, QStringList& files, int& written)
      : FFolder(NormalizePath(folder)), FShopID(shopID), FFiles(files), FWritten(written) {
    GVXUploadRemoveLeftovers(FFolder);
  }
  ~TGVXDailyFiles() {
    for (TPending& p : FPending) {
      QFile::remove(p.File->fileName());
      p.File->close();
    }
  }
  TGVXDailyFiles(const TGVXDailyFiles&) = delete;
  TGVXDailyFiles& operator=(const TGVXDailyFiles&) = delete;

  // The day's lines (when there are any) as the kind's file of the day; the lines are emptied.
  void Add(const char* kind, TDateTime day, QStringList& lines) {
    if (lines.isEmpty()) return;
    const QString target = GVXUploadDailyName(FFolder, kind, FShopID, day);
    QByteArray bytes;
    for (const QString& line : lines) bytes += line.toUtf8() + "\r\n";
    lines.clear();
    auto file = std::make_unique<QFile>(target + QStringLiteral(".part"));
    const bool opened = file->open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered);
    if (opened) {
      ApplySharedFileMode(file->handle(), FFolder, TSharedFileKind::CustomerData);
#ifdef Q_OS_UNIX
      // Held until the file is closed: it tells a file an export is writing from one an export
      // that ended (or was killed) left behind.
      TryLockWholeFile(file->handle());
#endif
    }
    if (!opened || file->write(bytes) != bytes.size()) {
      const QString why = file->errorString();
      file->close();
      if (opened) file->remove();
      Commit();
      throw EInOutError(QStringLiteral("ファイル %1 に書き込めません: %2").arg(target, why));
    }
    FPending.push_back({std::move(file), target});
  }

  void Commit() {
#ifdef Q_OS_UNIX
    for (const TPending& p : FPending) ::fdatasync(p.File->handle());
#endif
    QString failed;
    for (TPending& p : FPending) {
      // Named while still open (and locked), so no other export takes it for a leftover.
      if (std::rename(QFile::encodeName(p.File->fileName()).constData(), QFile::encodeName(p.Target).constData()) == 0) {
        p.File->close();
        GVXUploadRemoveReplaced(p.Target);
        FFiles.append(p.Target);
        ++FWritten;
      } else {
        if (failed.isEmpty()) failed = p.Target;
        QFile::remove(p.File->fileName());
        p.File->close();
      }
    }
    FPending.clear();
    if (!failed.isEmpty()) throw EInOutError(QStringLiteral("ファイル %1 に書き込めません").arg(failed));
  }

 private:
  struct TPending {
    std::unique_ptr<QFile> File;
    QString Target;
  };
  QString FFolder;
  int FShopID;
  QStringList& FFiles;
  int& FWritten;
  std::vector<TPending> FPending;
};

void GVXUploadBindSlips(TQuery& q, int shopID, TDateTime start, TDateTime end) {
  q.ParamByName(GVXUploadF("SHOPID")).SetAsInteger(shopID);
  q.ParamByName(GVXUploadF("STARTDATE")).SetAsDateTime(start);
  q.ParamByName(GVXUploadF("ENDDATE")).SetAsDateTime(end);
}

// The slips of one shop and period. The shop is a range so that SQLite takes the date index.
const QString GVXUploadSlipRange =
    QStringLiteral("R.ShopID BETWEEN :SHOPID AND :SHOPID AND R.\"Date\" BETWEEN :STARTDATE AND :ENDDATE");

QString GVXUploadLine(const QStringList& cells) { return cells.join(u','); }

}  // namespace

// ---- shop and staff files ---------------------------------------------------------------------

int TDModuleGVX::ExportShopCSV(const QString& fileName) {
  QStringList lines;
  if (ShopList)
    for (const TShop* shop : *ShopList) {
      const TAddress* a = shop->Address();
      lines << GVXUploadLine({QString::number(GVXUploadVendor()), QString::number(GVXUploadCompany()),
                              QString::number(shop->ID()), QuoteCSVText(GVXUploadCompanyKey()),
                              QuoteCSVText(GVXUploadKey(shop->ID())), QuoteCSVText(shop->GetCaption()),
                              GVXUploadFlag(!shop->GetEnabled()), QString::number(shop->ShopType),
                              QuoteCSVText(a->GetPostNo()), QuoteCSVText(a->Address1()), QuoteCSVText(a->Address2()),
                              QuoteCSVText(a->GetTel()), QuoteCSVText(a->Fax), QuoteCSVText(a->GetEmail()),
                              QuoteCSVText(QString()), QuoteCSVText(GVXUploadTime(Now()))});
    }
  return GVXUploadWriteCounted(fileName, lines, "ExportShopCSV");
}

int TDModuleGVX::ExportStaffCSV(const QString& fileName) {
  QStringList lines;
  if (AllStaffList)
    for (const TStaff* staff : *AllStaffList) {
      const int shopID = staff->Shop() ? staff->Shop()->ID() : 0;
      lines << GVXUploadLine({QString::number(GVXUploadVendor()), QString::number(GVXUploadCompany()),
                              QString::number(staff->ID()), QuoteCSVText(GVXUploadCompanyKey()),
                              QuoteCSVText(GVXUploadKey(staff->ID())), QuoteCSVText(GVXUploadKey(shopID)),
                              QuoteCSVText(staff->GetFullName()), GVXUploadFlag(!staff->Active),
                              QString::number(staff->Sexuality), QStringLiteral("1"), QuoteCSVText(QString()),
                              QuoteCSVText(GVXUploadTime(Now()))});
    }
  return GVXUploadWriteCounted(fileName, lines, "ExportStaffCSV");
}

// ---- lines of the slip queries ----------------------------------------------------------------

QString TDModuleGVX::MakeSlipLine(bool ageFromBirthday) {
  const TQuery& q = QuerySlip;
  const int shopID = GVXInt(q, "ShopID"), slipID = GVXInt(q, "SlipID");
  const TDateTime date = GVXFloat(q, "Date");
  const int customerShopID = GVXInt(q, "CustomerShopID"), customerID = GVXInt(q, "CustomerID");
  int age = 0;
  if (ageFromBirthday) {
    age = GetAge(GVXFloat(q, "Birthday"), date);
    if (age < 0) age = 0;
  } else {
    age = GVXInt(q, "TechType");
  }
  const int taxType = GVXInt(q, "TaxType");
  const double rate = GVXFloat(q, "TaxRate");
  TGVXUploadLine line(FUploadCompanyKey);
  line.Int(GVXUploadVendor()).Int(GVXUploadCompany()).Int(shopID).Int(slipID).Key({}).Key({shopID}).Key({shopID, slipID});
  line.Date(date).Int(0).Int(customerShopID).Int(customerID).Key({customerShopID, customerID});
  line.Int(GVXInt(q, "Sexuality")).Int(age);
  for (const char* column : {"TechSalesWithoutTax", "ItemSalesWithoutTax", "TotalSalesWithoutTax"}) {
    Currency without, with;
    GVXUploadSales(GVXMoney(q, column), taxType, rate, without, with);
    line.Money(without).Money(with);
  }
  line.Money(GVXMoney(q, "Tax")).Int(taxType).Rate(rate, FUploadRate, FUploadRateText).Key({GVXInt(q, "StaffID")});
  const int introducer = GVXInt(q, "IntroducedStaffID");
  const bool introduced = GVXInt(q, "IntroducedType") > 0 && introducer > 0;
  if (introduced)
    line.Key({introducer});
  else
    line.Text(QString());
  const bool claim = GVXInt(q, "IsClaim") != 0;
  line.Flag(!claim).Flag(claim).Flag(GVXInt(q, "TechCount") > 0).Flag(GVXInt(q, "ItemCount") > 0);
  line.Flag(GVXInt(q, "NamedStaffID") > 0).Flag(introduced).Zeros(2);
  // The walk-in customer of the shop has no customer type.
  const int type = GVXInt(q, "IsShopCustomer") != 0 ? 0 : GVXInt(q, "CustomerTypeID");
  for (int t : {1, 2, 3, 0}) line.Flag(type == t);
  for (const TField* column : FUploadCategoryFields) line.Flag(column->AsInteger() > 0);
  line.Zeros(8).Stamp(GVXFloat(q, "LastUpdate"));
  return line.Take();
}

QString TDModuleGVX::MakeCustomerLine() {
  const TQuery& q = QuerySlip;
  // The walk-in customer gives an empty line.
  if (GVXInt(q, "IsShopCustomer") != 0) return QString();
  const int customerShopID = GVXInt(q, "CustomerShopID"), customerID = GVXInt(q, "CustomerID");
  // Not stored (NULL), or the customer module's value for none (16): no birthday.
  const TDateTime birthday = GVXFloat(q, "Birthday");
  int y = 0, m = 0, d = 0;
  if (birthday > TCustomer::NoBirthday) DecodeDate(birthday, y, m, d);
  TGVXUploadLine line(FUploadCompanyKey);
  line.Int(GVXUploadVendor()).Int(GVXUploadCompany()).Int(customerShopID).Int(customerID);
  line.Key({customerShopID, customerID}).Key({}).Key({customerShopID}).Int(0);
  line.Text(GVXText(q, "FamilyName") + u' ' + GVXText(q, "FirstName"));
  line.Text(GVXText(q, "KanaFamilyName") + u' ' + GVXText(q, "KanaFirstName"));
  line.Int(GVXInt(q, "Sexuality")).Int(y).Int(m).Int(d).Text(GVXText(q, "Memo")).Int(GVXInt(q, "CustomerTypeID"));
  line.Text(GVXUploadDay(GVXFloat(q, "Date"))).Key({GVXInt(q, "StaffID")}).Key({GVXInt(q, "ShopID")});
  line.Stamp(GVXFloat(q, "LastUpdate"));
  return line.Take();
}

QString TDModuleGVX::MakeSlipItemLine() {
  const TQuery& q = QuerySlipItem;
  const int shopID = GVXInt(q, "ShopID"), slipID = GVXInt(q, "SlipID");
  const int itemType = GVXInt(q, "ItemType");
  const int lineNo = itemType * 100 + GVXInt(q, "LineNo");
  const int taxType = GVXInt(q, "TaxType");
  const double rate = GVXFloat(q, "TaxRate");
  const int customerShopID = GVXInt(q, "CustomerShopID"), customerID = GVXInt(q, "CustomerID");
  TGVXUploadLine line(FUploadCompanyKey);
  line.Int(GVXUploadVendor()).Int(GVXUploadCompany()).Int(shopID).Int(slipID).Int(lineNo);
  line.Key({}).Key({shopID}).Key({shopID, slipID}).Key({shopID, slipID, lineNo});
  line.Date(GVXFloat(q, "LineDate")).Int(0).Int(itemType).Int(GVXInt(q, "MenuID")).Text(GVXText(q, "MenuCaption"));
  const int large = GVXInt(q, "LargeCategoryID");
  line.Int(GVXInt(q, "CategoryID")).Int(large).Key({customerShopID, customerID});
  line.Money(GVXMoney(q, "Price")).Count(GVXFloat(q, "ItemCount")).Money(GVXMoney(q, "TotalPrice")).Money(GVXMoney(q, "Off"));
  Currency without, with;
  GVXUploadSales(GVXMoney(q, "SalesWithoutTax"), taxType, rate, without, with);
  line.Money(without).Money(with).Money(GVXMoney(q, "Tax")).Int(taxType).Rate(rate, FUploadRate, FUploadRateText);
  line.Key({GVXInt(q, "MenuStaffID")}).Text(QString()).Text(QString());
  const bool claim = GVXInt(q, "IsClaim") != 0;
  line.Flag(!claim).Flag(claim).Flag(itemType == 0).Flag(itemType == 1).Zeros(1);
  for (int id : FUploadCategoryIDs) line.Flag(itemType == 0 && large == id);
  line.Zeros(8).Stamp(GVXFloat(q, "LastUpdate"));
  return line.Take();
}

// ---- slip files -------------------------------------------------------------------------------

int TDModuleGVX::ExportSlipCSV(const QString& fileName, int shopID, TDateTime start, TDateTime end) {
  PrepareUploadCategories();  // a setting without its column: nothing is read or written
  TQuery& q = QuerySlip;
  TDataSetCloser closer(q);
  q.Close();
  q.SetSQLText(QStringLiteral("SELECT R.*, C.Birthday AS Birthday FROM \"Slip_R.db\" R LEFT OUTER JOIN \"Customer.db\" C "
                              "ON (C.CustomerKey = R.CustomerKey) WHERE ") +
               GVXUploadSlipRange + QStringLiteral(" ORDER BY R.SlipID"));
  GVXUploadBindSlips(q, shopID, start, end);
  q.Open();
  FindUploadCategoryFields();
  QStringList lines;
  for (; !q.Eof(); q.Next()) lines << MakeSlipLine(true);
  q.Close();
  if (lines.isEmpty()) return 0;
  return GVXUploadWriteCounted(fileName, lines, "ExportSlipCSV");
}

int TDModuleGVX::ExportDailySlipCSV(const QString& folder, int shopID, TDateTime start, TDateTime end, QStringList& files) {
  PrepareUploadCategories();
  ForceDirectories(NormalizePath(folder));
  TQuery& q = QuerySlip;
  TDataSetCloser closer(q);
  q.Close();
  q.SetSQLText(QStringLiteral("SELECT R.*, C.FamilyName AS FamilyName, C.FirstName AS FirstName, "
                              "C.KanaFamilyName AS KanaFamilyName, C.KanaFirstName AS KanaFirstName, "
                              "C.Birthday AS Birthday, C.Memo AS Memo FROM \"Slip_R.db\" R LEFT OUTER JOIN \"Customer.db\" C "
                              "ON (C.CustomerKey = R.CustomerKey) WHERE ") +
               GVXUploadSlipRange + QStringLiteral(" ORDER BY R.\"Date\", R.SlipID"));
  GVXUploadBindSlips(q, shopID, start, end);
  q.Open();
  FindUploadCategoryFields();
  QStringList slips, customers;
  TDateTime day = 0;
  int written = 0;
  TGVXDailyFiles daily(folder, shopID, files, written);
  const auto flush = [&] {
    daily.Add("slip", day, slips);
    daily.Add("customer", day, customers);
  };
  for (; !q.Eof(); q.Next()) {
    const TDateTime date = std::floor(GVXFloat(q, "Date"));
    if (date != day && day > 0) flush();
    day = date;
    slips << MakeSlipLine(false);
    customers << MakeCustomerLine();
  }
  flush();
  daily.Commit();
  return written;
}

int TDModuleGVX::ExportDailySlipItemCSV(const QString& folder, int shopID, TDateTime start, TDateTime end,
                                        QStringList& files) {
  PrepareUploadCategories();
  ForceDirectories(NormalizePath(folder));
  // The menu staff member: the first share of the line when the sales are distributed (a
  // line without one is left out), else the line's own.
  const bool distributed = Environment->StaffDistribution.Enabled;
  const auto select = [&](int itemType) {
    const QString line = itemType == 0 ? QStringLiteral("T") : QStringLiteral("I");
    const QString lines = itemType == 0 ? QStringLiteral("\"Slip_T.db\"") : QStringLiteral("\"Slip_I.db\"");
    const QString menus = itemType == 0 ? QStringLiteral("\"Menu_T.db\"") : QStringLiteral("\"Menu_I.db\"");
    const QString menuID = itemType == 0 ? QStringLiteral("TechID") : QStringLiteral("ItemID");
    QString sql = QStringLiteral(
                      "SELECT %1.ShopID AS ShopID, %1.SlipID AS SlipID, %2 AS ItemType, %1.\"No\" AS LineNo, "
                      "%1.\"Date\" AS LineDate, %1.%3 AS MenuID, M.Caption AS MenuCaption, %1.CategoryID AS CategoryID, "
                      "%1.LargeCategoryID AS LargeCategoryID, %1.Price AS Price, %4 AS ItemCount, %5 AS TotalPrice, "
                      "%1.Off AS Off, %1.SalesWithoutTax AS SalesWithoutTax, %1.Tax AS Tax, R.TaxType AS TaxType, "
                      "R.TaxRate AS TaxRate, R.IsClaim AS IsClaim, R.CustomerShopID AS CustomerShopID, "
                      "R.CustomerID AS CustomerID, R.LastUpdate AS LastUpdate, R.\"Date\" AS SlipDate, %6 AS MenuStaffID "
                      "FROM %7 %1 JOIN %8 M ON (M.%3 = %1.%3) JOIN \"Slip_R.db\" R ON (R.ShopID = %1.ShopID AND "
                      "R.SlipID = %1.SlipID) ")
                      .arg(line)
                      .arg(itemType)
                      .arg(menuID, itemType == 0 ? QStringLiteral("1") : line + QStringLiteral(".\"Count\""),
                           itemType == 0 ? line + QStringLiteral(".Price") : line + QStringLiteral(".TotalPrice"),
                           distributed ? QStringLiteral("S.StaffID") : line + QStringLiteral(".StaffID"), lines, menus);
    if (distributed)
      sql += QStringLiteral("JOIN \"Slip_Ms.db\" S ON (S.ShopID = %1.ShopID AND S.SlipID = %1.SlipID AND S.\"No\" = %1.\"No\" "
                            "AND S.ItemType = %2 AND S.StaffNo = 0) ")
                 .arg(line)
                 .arg(itemType);
    return sql + QStringLiteral("WHERE %1.ShopID BETWEEN :SHOPID AND :SHOPID AND %1.\"Date\" BETWEEN :STARTDATE AND :ENDDATE")
                     .arg(line);
  };
  TQuery& q = QuerySlipItem;
  TDataSetCloser closer(q);
  q.Close();
  q.SetSQLText(select(0) + QStringLiteral(" UNION ALL ") + select(1) +
               QStringLiteral(" ORDER BY SlipDate, SlipID, ItemType, LineNo"));
  GVXUploadBindSlips(q, shopID, start, end);
  q.Open();
  QStringList items;
  TDateTime day = 0;
  int written = 0;
  TGVXDailyFiles daily(folder, shopID, files, written);
  for (; !q.Eof(); q.Next()) {
    const TDateTime date = std::floor(GVXFloat(q, "LineDate"));
    if (date != day && day > 0) daily.Add("slipitem", day, items);
    day = date;
    items << MakeSlipItemLine();
  }
  daily.Add("slipitem", day, items);
  daily.Commit();
  return written;
}
