#pragma once
// A settings object with every default (an empty main INI file in a temporary program
// folder) and small builders for the master records that slips and customers point into.
// The global master lists are emptied before and after each test.

#include "core/model/CustomerClasses.h"
#include "core/model/CustomerMasters.h"
#include "core/model/MenuClasses.h"
#include "core/model/ShopClasses.h"
#include "core/settings/VesmarEnvironments.h"
#include "platform/rtl/Currency.h"
#include "support/TestSupport.h"

#include <QString>

#include <gtest/gtest.h>

namespace vesmar::test {

class ModelTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A shop in ShopList; the first one made becomes CurrentShop (and the shop customer's).
  TShop* AddShop(int id, const QString& caption);
  // A visit type in VisitTypeList and, when inShop, in ShopVisitTypeList.
  TVisitType* AddVisitType(int id, const QString& caption, bool inShop = true);
  TCustomerType* AddCustomerType(int id, const QString& caption);
  TVesmarLargeCategory* AddLargeCategory(int id, const QString& caption);
  TVesmarCategory* AddCategory(int id, const QString& caption, TVisitType* visitType,
                               TVesmarLargeCategory* large = nullptr, int itemType = 0);
  // A technique menu (itemType 0) or retail item (1) in its master list, in the category.
  TVesmarMenuItem* AddMenu(int id, const QString& caption, Currency price, TVesmarCategory* category,
                           int itemType = 0);
  TStaff* AddStaff(int id, const QString& family, const QString& first);

  TempFolder Folder;
};

// Currency from a decimal text ("80.48", "-1001").
Currency Yen(const char* text);

}  // namespace vesmar::test
