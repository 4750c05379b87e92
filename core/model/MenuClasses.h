#pragma once
// Menu master records: technical menus and retail items (TVesmarMenuItem, told apart by
// ItemType), their categories and large categories, claim kinds, visit types, suppliers
// and set menus, and the global master lists that the master-data module fills at start.
//
// Links between records are plain references to records owned by the master lists:
// a menu is listed in its category's Menus (not owned) through SetCategory; destroying a
// menu takes it out of that list, destroying a category clears the Category of the menus
// and claim kinds still listed in it. The global lists are freed in an order that keeps
// every reference valid (menus and set menus before categories).

#include "core/model/AddressClasses.h"
#include "core/model/NumberedObjects.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/StringList.h"

#include <QString>

#include <cstdint>
#include <memory>

class TVesmarCategory;
class TVesmarLargeCategory;
class TVisitType;

// ---- suppliers -----------------------------------------------------------------------------

class TSupplier : public THasAddressObject {
  VESMAR_NUMBERED_CLASS(TSupplier)
 public:
  QString GetCaption() const override { return CompanyName; }
  void Assign(const TNumberedObject* source) override;

  QString CompanyName;
  QString KanaCompanyName;
  QString Person1;
  QString Person2;
  QString Memo;
};

class TSupplierList : public TTypedNumberedList<TSupplier> {
 public:
  using TTypedNumberedList::TTypedNumberedList;
};

// ---- menus and retail items ----------------------------------------------------------------

class TVesmarMenuItem : public TNumberedObject {
  VESMAR_NUMBERED_CLASS(TVesmarMenuItem)
 public:
  // A new menu (ItemType 0) or retail item (1) with the creation values.
  static std::unique_ptr<TVesmarMenuItem> NewWithKind(int itemType);
  ~TVesmarMenuItem() override;

  // Base Create, then the creation values with the given ItemType.
  void CreateWithKind(int itemType);
  void Assign(const TNumberedObject* source) override;

  TVesmarCategory* Category() const { return FCategory; }
  // Leaves the old category's Menus, joins the new one's (Add: no second menu of the same
  // ID) and sorts it by SortIndex. The same category again re-adds and re-sorts.
  void SetCategory(TVesmarCategory* category);
  // WarningCount of 1 or more, and the count at least WarningCount.
  bool ReachesWarningCount(int count) const { return WarningCount >= 1 && count >= WarningCount; }
  int GetPrepaidRemaining() const { return PrepaidMax - PrepaidUsedCount; }
  // "20" (technical menu) or "21" (retail item) + ID in ten digits + the JAN check digit,
  // stored in Barcode; Barcode emptied when it cannot be made (negative ID). Never raises.
  QString MakeBarcode();

  uint8_t ItemType = 0;  // 0 technical menu, 1 retail item
  Currency Price;
  Currency Cost;
  TSupplier* Supplier = nullptr;
  bool ForSale = true;
  bool ForInner = false;
  int WarningCount = 0;
  int Minutes = 0;
  QString Memo;
  QString Barcode;
  uint8_t PrepaidItemType = 0;  // 0 not prepaid, 1 course for sale, 2 one dose of a course
  int PrepaidMax = 0;
  uint8_t PrepaidStyle = 0;
  TVesmarMenuItem* PrepaidDose = nullptr;
  int PrepaidDoseID = -1;
  // Run time only, for the entries of a customer's prepaid courses.
  int PrepaidRefID = -1;
  bool PrepaidFinished = false;
  int PrepaidUsedCount = 0;
  TDateTime PrepaidDate = 0;
  bool Status = false;  // the table's Status column above 0

 private:
  friend class TVesmarCategory;
  TVesmarCategory* FCategory = nullptr;
};

class TVesmarCategoryList;

class TVesmarMenuList : public TTypedNumberedList<TVesmarMenuItem> {
 public:
  using TTypedNumberedList::TTypedNumberedList;

  // The first menu whose Barcode equals the code (letters a-z without case); nil when none.
  TVesmarMenuItem* FindByBarcode(const QString& code) const;
  // By the category's ID (no category last), then SortIndex, then ID; all reversed with the flag.
  void SortByCategory(bool descending = false);
  // PrepaidDose of every menu with PrepaidDoseID above 0 from this list (nil when absent).
  void LinkPrepaidDoses();
  // The course for sale (type 1) whose dose is the given one-dose menu (type 2); else nil.
  TVesmarMenuItem* FindPrepaidForDose(const TVesmarMenuItem* dose) const;
  // The first entry (no object) when given, then the enabled menus of the prepaid type.
  void FillPrepaidStrings(int prepaidType, TStringList* strings, const QString& firstEntry = QString()) const;

  // The category list that the menus' categories come from (not owned).
  TVesmarCategoryList* Categories = nullptr;
};

// ---- claim kinds ---------------------------------------------------------------------------

class TVesmarClaimItem : public TNumberedObject {
  VESMAR_NUMBERED_CLASS(TVesmarClaimItem)
 public:
  void Assign(const TNumberedObject* source) override;
  TVesmarCategory* Category() const { return FCategory; }
  // Stores the category and adds the claim kind to its Claims; a previous category keeps it.
  void SetCategory(TVesmarCategory* category);

  QString Memo;
  int Checked = 0;

 private:
  friend class TVesmarCategory;
  TVesmarCategory* FCategory = nullptr;
};

class TVesmarClaimItemList : public TTypedNumberedList<TVesmarClaimItem> {
 public:
  using TTypedNumberedList::TTypedNumberedList;
  // Appends a new claim kind filled from the given one (no duplicate check); gives its index.
  int AddCopy(const TVesmarClaimItem* claim);
};

// ---- categories ------------------------------------------------------------------------------

class TVesmarLargeCategory : public TNumberedObject {
  VESMAR_NUMBERED_CLASS(TVesmarLargeCategory)
 public:
  // Create, then the visit type.
  virtual void CreateWithVisitType(TVisitType* visitType);
  void Assign(const TNumberedObject* source) override;

  TVisitType* VisitType = nullptr;
  uint8_t ItemType = 0;  // 0 technical, 1 retail (set on categories by the master-data load)
};

class TVesmarCategory : public TVesmarLargeCategory {
  VESMAR_NUMBERED_CLASS(TVesmarCategory)
 public:
  static std::unique_ptr<TVesmarCategory> NewWithVisitType(TVisitType* visitType);
  ~TVesmarCategory() override;
  // Makes Menus and Claims (every way of creating a category has them).
  void Create() override;

  TVesmarMenuList* Menus() const { return FMenus.get(); }         // not owning
  TVesmarClaimItemList* Claims() const { return FClaims.get(); }  // not owning
  TVesmarLargeCategory* LargeCategory = nullptr;

 private:
  std::unique_ptr<TVesmarMenuList> FMenus;
  std::unique_ptr<TVesmarClaimItemList> FClaims;
};

class TVesmarLargeCategoryList : public TTypedNumberedList<TVesmarLargeCategory> {
 public:
  using TTypedNumberedList::TTypedNumberedList;
  int GetMaxID() const;  // 0 for an empty list
};

class TVesmarCategoryList : public TTypedNumberedList<TVesmarCategory> {
 public:
  using TTypedNumberedList::TTypedNumberedList;
};

// ---- visit types -----------------------------------------------------------------------------

class TVisitType : public TNumberedObject {
  VESMAR_NUMBERED_CLASS(TVisitType)
 public:
  void Create() override;
  // Takes the source's TechCategories and ItemCategories references (not the disabled lists).
  void Assign(const TNumberedObject* source) override;
  // Empties TechCategories, adds the categories of this visit type from the list and appends
  // their disabled menus to DisabledTechMenus (which is not emptied).
  void CollectTechCategories(const TVesmarCategoryList* categories);
  void CollectItemCategories(const TVesmarCategoryList* categories);

  TVesmarCategoryList* ItemCategories() const { return FItemCategories.get(); }
  TVesmarCategoryList* TechCategories() const { return FTechCategories.get(); }
  TVesmarMenuList* DisabledTechMenus() const { return FDisabledTechMenus.get(); }
  TVesmarMenuList* DisabledItems() const { return FDisabledItems.get(); }

 private:
  std::unique_ptr<TVesmarCategoryList> FItemCategories;
  std::unique_ptr<TVesmarCategoryList> FTechCategories;
  std::unique_ptr<TVesmarMenuList> FDisabledTechMenus;
  std::unique_ptr<TVesmarMenuList> FDisabledItems;
};

class TVisitTypeList : public TTypedNumberedList<TVisitType> {
 public:
  using TTypedNumberedList::TTypedNumberedList;
  // For every visit type the tech and retail categories (nil: TechCategoryList,
  // ItemCategoryList); then UnclassifiedTechCategory gets the first visit type. Raises the
  // list's index error when the list is empty.
  void LinkCategories(const TVesmarCategoryList* techCategories = nullptr,
                      const TVesmarCategoryList* itemCategories = nullptr);
};

// ---- set menus -------------------------------------------------------------------------------

class TVesmarSetMenu : public TNumberedObject {
  VESMAR_NUMBERED_CLASS(TVesmarSetMenu)
 public:
  void Create() override;
  // Replaces the members by copies of the source's members.
  void Assign(const TNumberedObject* source) override;
  Currency GetPriceSum() const;
  Currency GetCostSum() const;
  Currency GetPrice() const { return GetPriceSum(); }
  // The members' captions joined with "＋".
  QString GetMenusText() const;
  // Caption, "ID:n", "--Menus--", then "[id]caption ¥cost >> ¥price" per member, CR LF after each.
  QString GetDescription() const override;

  // Owning: each member a copy of a master menu with the member's price inside the set.
  TVesmarMenuList* Menus() const { return FMenus.get(); }

 private:
  std::unique_ptr<TVesmarMenuList> FMenus;
};

class TVesmarSetMenuList : public TTypedNumberedList<TVesmarSetMenu> {
 public:
  using TTypedNumberedList::TTypedNumberedList;
};

// ---- prepaid kinds ---------------------------------------------------------------------------

// 1 "プリペイド(販売用)", 2 "プリペイド(1回分)", other "プリペイドではない".
QString GetPrepaidTypeName(int kind);
// Clears the list and adds the names of kinds 0, 1, 2 with the kind as the object
// (read it with ListNumberOf of core/model/TaxRules.h).
void FillPrepaidTypes(TStringList* strings);

// The EAN-13 check digit of twelve digits; -1 when the text is not twelve digits.
int JanCheckDigit(const QString& twelveDigits);

// ---- global master lists ---------------------------------------------------------------------
// Created empty at program start, freed at its end; filled by the master-data module.
extern TSupplierList* SupplierList;                      // owning
extern TVesmarLargeCategoryList* TechLargeCategoryList;  // owning
extern TVesmarLargeCategoryList* ItemLargeCategoryList;  // owning
extern TVesmarCategoryList* TechCategoryList;            // owning
extern TVesmarCategoryList* ItemCategoryList;            // owning
extern TVesmarMenuList* AllTechMenuList;                 // owning: every technical menu
extern TVesmarMenuList* TechMenuList;                    // not owning; Categories = TechCategoryList
extern TVesmarMenuList* ItemMenuList;                    // owning; Categories = ItemCategoryList
extern TVesmarSetMenuList* SetMenuList;                  // owning
extern TVesmarClaimItemList* ClaimList;                  // owning: the enabled claim kinds
extern TVisitTypeList* VisitTypeList;                    // owning
extern TVisitTypeList* ShopVisitTypeList;                // not owning: the current shop's visit types
extern TVesmarCategory* UnclassifiedTechCategory;        // "未分類", ID 0

// Empties every menu master list (references first, then menus, then categories), e.g.
// before the master data is loaded again.
void ClearMenuMasterLists();
