#pragma once
// A program folder for the analysis pages: the main INI file ([General] ShopID=1 plus the
// given lines), the settings started on it, and a data folder with the slip, customer,
// cycle and master tables the pages read; small builders for the master records and the
// rows of a visit. The global master lists are emptied before and after.

#include "core/model/CustomerClasses.h"
#include "core/model/CustomerMasters.h"
#include "core/model/MenuClasses.h"
#include "core/model/ShopClasses.h"
#include "core/settings/VesmarEnvironments.h"
#include "core/support/DModuleCustom.h"
#include "database/DModuleNew.h"
#include "master/VesmarMasterDm.h"
#include "platform/db/DbSession.h"
#include "reports/VesmarAnalyzes.h"
#include "support/Installation.h"
#include "support/MasterTables.h"
#include "support/TestSupport.h"
#include "ui/controls/VesmarDialogs.h"
#include "ui/printing/VesmarPrintDlg.h"
#include "ui/printing/VesmarPrinter.h"

#include <QDir>
#include <QFile>
#include <QPrinter>
#include <QVariant>

#include <functional>

#include <memory>

namespace vesmar::test {

inline void AnalysisPageEmptyMasters() {
  if (ShopCustomer) {
    ShopCustomer->Shop = nullptr;
    ShopCustomer->CustomerType = nullptr;
  }
  CurrentShop = nullptr;
  for (TStaff* s : *AllStaffList) s->WorkShops()->Clear();
  ShopList->Clear();
  ClearStaffRegistrations();
  AllStaffList->Clear();
  ClearMenuMasterLists();
  ClearCustomerMasterLists();
  CycleList->Clear();
  LargeCategoryAnalyzeItemList->Clear();
}

// One visit: a Slip_R row and one Slip_V row per visit type.
struct TPageSlip {
  int ShopID, SlipID;
  TDateTime Date;
  int CustomerShopID, CustomerID;
  int CustomerTypeID = 2;
  int StaffID = 1;
  QVariant NamedStaffID = QVariant();
  std::vector<int> VisitTypes = {1};
  double TechSales = 5000;
  double ItemSales = 0;
  int TaxType = 1;
  double TaxRate = 0.1;
  QVariant Sexuality = QVariant();  // the slip's copy of the customer's sex
  QVariant JobID = QVariant();
  QVariant ReasonID = QVariant();
  QVariant AreaID = QVariant();
  QVariant GenerationID = QVariant();
  std::vector<double> TypeSales = {};  // the technique sales of each visit type (default: all of it)
  QVariant Tax = QVariant();           // default: the amount times the rate
  bool IsClaim = false;
};

// The print started by print into the PDF file: the shared print dialog answered with OK, the
// program's printer writing the file.
inline void PrintToPdf(TScriptedDialogs& dialogs, const QString& pdf, const std::function<void()>& print) {
  VesmarPrinterDevice().setOutputFormat(QPrinter::PdfFormat);
  VesmarPrinterDevice().setOutputFileName(pdf);
  dialogs.Push(TDialogAnswer::FormDriven([](QDialog& d) {
    auto& dlg = static_cast<TVesmarCustomPrintDlg&>(d);
    dlg.ButtonOKClick();
    return dlg.ModalResult();
  }));
  print();
  VesmarPrinterDevice().setOutputFileName(QString());
  VesmarPrinterDevice().setOutputFormat(QPrinter::NativeFormat);
}

// What that print put into the PDF file, as pdftotext reads it back. The font's wave dash
// reads back as U+301C; it is given back as "～".
inline QString PrintedPdfText(TScriptedDialogs& dialogs, const QString& pdf, const std::function<void()>& print) {
  PrintToPdf(dialogs, pdf, print);
  return QString::fromUtf8(RunProgram(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")}).Out)
      .replace(QChar(0x301C), QChar(0xFF5E));
}

class TAnalysisPageFolder {
 public:
  explicit TAnalysisPageFolder(const QString& moreIni = QString()) {
    AnalysisPageEmptyMasters();
    SetRemoteSessionProbe([] { return false; });
    WriteInstallation(FTemp.Path(), QStringLiteral("[General]\nCompanyID=7\nShopID=1\nTaxType=1\nTaxRate=0.1\n") + moreIni);
    LoadInstallationSettings(FTemp.Path());
    InitShopCustomer();
    // The tables are made once a program run and copied for every folder after it.
    static std::unique_ptr<TempFolder> made;
    const QString database = QDir(Environment->DatabaseDir).filePath(QString::fromLatin1(TDbSession::DatabaseFileName));
    if (made) {
      TDbSession::ReleaseThreadSessions();
      QFile::remove(database);
      QFile::copy(made->File(QString::fromLatin1(TDbSession::DatabaseFileName)), database);
    } else {
      TDModuleNew creator(Environment->DatabaseDir, [](const QString&) {}, {7, 1});
      for (const char* table : kMasterTables) creator.CreateTableIfMissing(QString::fromLatin1(table));
      for (const char* table : {"Slip.db", "Slip_R.db", "Slip_V.db", "Slip_T.db", "Slip_I.db", "Customer.db",
                                "Customer_Next.db", "D_Shop.db", "PostNo.db"})
        creator.CreateTableIfMissing(QString::fromLatin1(table));
      Exec(QStringLiteral("DELETE FROM Shop"));
      Exec(QStringLiteral("DELETE FROM Staff"));
      Exec(QStringLiteral("DELETE FROM Cycle"));
      TDbSession::ReleaseThreadSessions();
      made = std::make_unique<TempFolder>();
      QFile::copy(database, made->File(QString::fromLatin1(TDbSession::DatabaseFileName)));
    }
    // The master module loads the (empty) masters at its creation, as at the program's start;
    // the tests' records go into the lists after it.
    GetDModuleMaster();
    AnalysisPageEmptyMasters();
    InitShopCustomer();
  }
  ~TAnalysisPageFolder() {
    ResetDataModules();
    TDbSession::ReleaseThreadSessions();
    TDModuleCustom::SetDataFolderSettingsProvider({});
    FinalizeEnvironments();
    AnalysisPageEmptyMasters();
    SetRemoteSessionProbe(nullptr);
  }
  TAnalysisPageFolder(const TAnalysisPageFolder&) = delete;
  TAnalysisPageFolder& operator=(const TAnalysisPageFolder&) = delete;

  const QString& Path() const { return FTemp.Path(); }
  QString File(const QString& name) const { return FTemp.File(name); }
  TDbSession& Session() const { return *TDbSession::ForFolder(Environment->DatabaseDir); }
  void Exec(const QString& sql, const QVariantList& values = {}) const { Session().ExecNative(sql, values); }
  QVariant Value(const QString& sql, const QVariantList& values = {}) const {
    return Session().SelectValue(sql, values);
  }

  TShop* AddShop(int id, const QString& caption) {
    TShop* raw = TShop::NewWithID(id, caption).release();
    ShopList->AddItem(raw, false);
    if (!CurrentShop) {
      CurrentShop = raw;
      ShopCustomer->Shop = raw;
    }
    return raw;
  }
  TVisitType* AddVisitType(int id, const QString& caption) {
    TVisitType* raw = TVisitType::NewWithID(id, caption).release();
    VisitTypeList->AddItem(raw, false);
    ShopVisitTypeList->AddItem(raw, false);
    return raw;
  }
  TCustomerType* AddCustomerType(int id, const QString& caption) {
    TCustomerType* raw = TCustomerType::NewWithID(id, caption).release();
    CustomerTypeList->AddItem(raw, false);
    return raw;
  }
  // A staff member of the shop, serving the visit types.
  TStaff* AddStaff(int id, const QString& family, const QString& first, TShop* shop,
                   std::initializer_list<TVisitType*> types) {
    TStaff* raw = TStaff::NewWithID(id, QString()).release();
    raw->FamilyName = family;
    raw->FirstName = first;
    AllStaffList->AddItem(raw, false);
    raw->SetShop(shop);
    raw->WorkShops()->Add(shop);
    for (TVisitType* t : types) raw->VisitTypes()->Add(t);
    return raw;
  }
  // A band of the cycle master, in the table and in the program's list.
  void AddCycle(int id, const QString& caption, int minDays, int maxDays) {
    Exec(QStringLiteral("INSERT INTO Cycle (CycleID, Caption, Status, MinDays, MaxDays) VALUES (?, ?, 0, ?, ?)"),
         {id, caption, minDays, maxDays});
    auto cycle = TCycle::NewWithID(id, caption);
    cycle->MinDays = minDays;
    cycle->MaxDays = maxDays;
    CycleList->Add(std::move(cycle));
  }
  // A record of a customer master list (jobs, reasons, areas ...), in the program's list.
  static TNumberedObject* AddListItem(TNumberedList* list, int id, const QString& caption) {
    TNumberedObject* raw = TNumberedObject::NewWithID(id, caption).release();
    list->AddItem(raw, false);
    return raw;
  }
  void AddCustomer(int shop, int id, const QString& name, const QVariant& sex, const QVariant& birthday = QVariant(),
                   const QVariant& job = QVariant(), int blood = 0, const QVariant& reason = QVariant(),
                   const QVariant& postNo1 = QVariant(), const QVariant& postNo2 = QVariant(),
                   const QVariant& area = QVariant()) const {
    Exec(QStringLiteral("INSERT INTO Customer (ShopID, CustomerID, CustomerKey, FamilyName, FirstName, Sexuality, "
                        "Birthday, JobID, BloodType, ReasonID, PostNo1, PostNo2, AreaID) "
                        "VALUES (?, ?, ?, ?, '様', ?, ?, ?, ?, ?, ?, ?, ?)"),
         {shop, id, QStringLiteral("%1-%2").arg(shop).arg(id), name, sex, birthday, job, blood, reason, postNo1,
          postNo2, area});
  }
  void AddSlip(const TPageSlip& s) const {
    const QString key = QStringLiteral("%1-%2").arg(s.CustomerShopID).arg(s.CustomerID);
    Exec(QStringLiteral("INSERT OR IGNORE INTO Slip (ShopID, SlipID, \"Date\", CustomerShopID, CustomerID, "
                        "IsShopCustomer, CustomerKey, TaxType, TaxRate) VALUES (?, ?, ?, ?, ?, 0, ?, ?, ?)"),
         {s.ShopID, s.SlipID, s.Date, s.CustomerShopID, s.CustomerID, key, s.TaxType, s.TaxRate});
    Exec(QStringLiteral(
             "INSERT INTO Slip_R (ShopID, SlipID, \"Date\", CustomerShopID, CustomerID, CustomerKey, "
             "CustomerCaption, CustomerTypeID, StaffID, NamedStaffID, IsShopCustomer, Sexuality, TechCount, "
             "TechSalesWithoutTax, ItemSalesWithoutTax, TotalSalesWithoutTax, Tax, TotalSalesWithTax, TaxType, "
             "TaxRate, JobID, ReasonID, AreaID, GenerationID, IsClaim, Status) "
             "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, ?, 1, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 3)"),
         {s.ShopID, s.SlipID, s.Date, s.CustomerShopID, s.CustomerID, key, QStringLiteral("客%1").arg(s.CustomerID),
          s.CustomerTypeID, s.StaffID, s.NamedStaffID, s.Sexuality, s.TechSales, s.ItemSales,
          s.TechSales + s.ItemSales, s.Tax.isValid() ? s.Tax.toDouble() : (s.TechSales + s.ItemSales) * s.TaxRate,
          s.Tax.isValid() ? s.TechSales + s.ItemSales : (s.TechSales + s.ItemSales) * (1 + s.TaxRate), s.TaxType,
          s.TaxRate, s.JobID, s.ReasonID, s.AreaID, s.GenerationID, s.IsClaim ? 1 : 0});
    for (size_t i = 0; i < s.VisitTypes.size(); ++i)
      Exec(QStringLiteral("INSERT INTO Slip_V (ShopID, SlipID, VisitTypeID, \"Date\", CustomerShopID, CustomerID, "
                          "CustomerKey, CustomerTypeID, StaffID, NamedStaffID, IsShopCustomer, TechCount, "
                          "TechSalesWithoutTax, ItemSalesWithoutTax, IsClaim, Status) "
                          "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, 1, ?, ?, ?, 3)"),
           {s.ShopID, s.SlipID, s.VisitTypes[i], s.Date, s.CustomerShopID, s.CustomerID, key, s.CustomerTypeID,
            s.StaffID, s.NamedStaffID, s.TypeSales.empty() ? s.TechSales : s.TypeSales[i], i == 0 ? s.ItemSales : 0.0,
            s.IsClaim ? 1 : 0});
  }
  // A technique ("Slip_T") or goods ("Slip_I") line of a slip.
  void AddLine(bool goods, int shopID, int slipID, int no, TDateTime date, int visitTypeID, int categoryID,
               double sales, int count = 1) const {
    if (goods)
      Exec(QStringLiteral("INSERT INTO Slip_I (ShopID, SlipID, No, Status, ItemID, \"Count\", SalesWithoutTax, "
                          "CategoryID, VisitTypeID, StaffID, \"Date\") VALUES (?, ?, ?, 3, 1, ?, ?, ?, ?, 1, ?)"),
           {shopID, slipID, no, count, sales, categoryID, visitTypeID, date});
    else
      Exec(QStringLiteral("INSERT INTO Slip_T (ShopID, SlipID, No, Status, TechID, SalesWithoutTax, CategoryID, "
                          "VisitTypeID, StaffID, \"Date\") VALUES (?, ?, ?, 3, 1, ?, ?, ?, 1, ?)"),
           {shopID, slipID, no, sales, categoryID, visitTypeID, date});
  }
  void DeleteSlip(int shopID, int slipID) const {
    for (const char* t : {"Slip", "Slip_R", "Slip_V", "Slip_T", "Slip_I"})
      Exec(QStringLiteral("DELETE FROM %1 WHERE ShopID=? AND SlipID=?").arg(QLatin1String(t)), {shopID, slipID});
  }

 private:
  TempFolder FTemp;
};

}  // namespace vesmar::test
