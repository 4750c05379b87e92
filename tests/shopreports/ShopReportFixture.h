/*
 * Builds a complete installation in a temporary folder before each test and takes it down
 * afterwards. SetUp writes and loads the settings first, since the tables are created in the
 * database folder they yield; a derived fixture therefore calls this SetUp before adding its own
 * tables. Tests then insert rows, open pages through Keep and script the dialogs. Clock, palette,
 * shops and staff lists are global, so TearDown has to reset them or they would reach the next
 * test.
 */
#pragma once
// An installation for the shop-report tests: a data folder with the slip visit rows and the
// staff master, three shops (shop 3 without staff), the PC with the all-shops role, the
// clock in April 2024; pages are made as the accessors make them and freed at the end.

#include "core/model/ShopClasses.h"
#include "core/settings/VesmarEnvironments.h"
#include "core/support/DModuleCustom.h"
#include "database/DModuleNew.h"
#include "platform/db/DbSession.h"
#include "support/Installation.h"
#include "support/TestSupport.h"
#include "ui/controls/VesmarDialogs.h"
#include "ui/forms/FormUtility.h"
#include "ui/printing/VesmarPrintDlg.h"

#include <QEvent>
#include <QPaintEvent>
#include <QRegion>

#include <gtest/gtest.h>

namespace vesmar::test {

// Records what a widget repaints.
class TPaintRecorder : public QObject {
 public:
  // Grows with each paint event until the test empties it.
  QRegion Painted;

 protected:
  // Returning false lets the widget still receive the event and paint.
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Paint) Painted += static_cast<QPaintEvent*>(e)->region();
    return false;
  }
};

class ShopReportFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    // The fraction is part of a day: 0.4 is 9:36 in the morning.
    TVesmarClock::SetFixedNow(EncodeDate(2024, 4, 10) + 0.4);
    SetRemoteSessionProbe([] { return false; });
    ResetPalette();
    WriteInstallation(Folder.Path(), QStringLiteral("[General]\nCompanyID=7\nShopID=1\nTaxType=1\nTaxRate=0.1\n"));
    LoadInstallationSettings(Folder.Path());
    TDModuleNew creator(Environment->DatabaseDir, [](const QString&) {}, {7, 1});
    // A fatal failure here keeps the test body from running; TearDown still runs.
    for (const char* t : {"Slip.db", "Slip_V.db", "Staff.db"})
      ASSERT_TRUE(creator.CreateTableIfMissing(QString::fromLatin1(t))) << t;
    Exec(QStringLiteral("DELETE FROM Staff"));
    for (int id = 1; id <= 3; ++id) {
      auto shop = TShop::NewWithID(id, QStringLiteral("店%1").arg(id));
      ShopList->AddItem(shop.release(), false);
    }
    CurrentShop = ShopList->FindByID(1);
    Environment->ApplicationKinds = TIntSet{akOffice};
    FreePrintDlgs();
    Dialogs.OnUnscripted = [](const QString& what) { ADD_FAILURE() << what.toStdString(); };
  }
  void TearDown() override {
    // Pages go first, while the shops and staff they may show still exist.
    for (QWidget* page : Pages) delete page;
    Pages.clear();
    FreePrintDlgs();
    // Points at a shop of ShopList, so it is cleared before the list is.
    CurrentShop = nullptr;
    ActiveStaffList->Clear();
    for (TShop* shop : *ShopList) {
      shop->StaffList()->Clear();
      shop->ActiveStaffList()->Clear();
    }
    AllStaffList->Clear();
    ShopList->Clear();
    CloseInstallationSettings();
    SetRemoteSessionProbe(nullptr);
    ResetPalette();
    TVesmarClock::ClearFixedNow();
  }

  template <class T>
  T* Keep(T* page) {
    // The fixture now deletes the page; keeping the same page twice would delete it twice.
    Pages.push_back(page);
    return page;
  }

  TDbSession& Db() { return *TDbSession::ForFolder(Environment->DatabaseDir); }
  void Exec(const QString& sql, const QVariantList& values = {}) { Db().ExecNative(sql, values); }

  // A row of the staff master (status 0 active).
  void AddStaffRow(int id, int shop, int status, const QString& family, const QString& first) {
    Exec(QStringLiteral("INSERT INTO Staff (StaffID, ShopID, Status, FamilyName, FirstName) VALUES (?, ?, ?, ?, ?)"),
         {id, shop, status, family, first});
  }
  // A staff member of the program's global staff list.
  void AddMasterStaff(int id, const QString& family, const QString& first) {
    // Fills only the list in memory, as AddStaffRow fills only the table; a test that needs both
    // calls both.
    auto staff = TStaff::NewWithID(id, QString());
    staff->FamilyName = family;
    staff->FirstName = first;
    AllStaffList->Add(std::move(staff));
  }

  struct TVisitRow {
    int Shop, Slip, VisitType;
    TDateTime Date;
    int CustomerShop, Customer, Staff;
    bool Claim = false, ShopCustomer = false;
  };
  void AddVisit(const TVisitRow& v) {
    // The customer type is fixed at 2 in the statement.
    Exec(QStringLiteral("INSERT INTO Slip_V (ShopID, SlipID, VisitTypeID, \"Date\", CustomerShopID, CustomerID, "
                        "StaffID, CustomerTypeID, IsClaim, IsShopCustomer) VALUES (?, ?, ?, ?, ?, ?, ?, 2, ?, ?)"),
         {v.Shop, v.Slip, v.VisitType, v.Date, v.CustomerShop, v.Customer, v.Staff, v.Claim ? 1 : 0,
          v.ShopCustomer ? 1 : 0});
  }

  TempFolder Folder;
  TScriptedDialogs Dialogs;
  std::vector<QWidget*> Pages;
};

}  // namespace vesmar::test
