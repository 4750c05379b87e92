#pragma once
// The word lists the generator draws from: names with their readings (hiragana, as the
// program keeps readings), invented shop and town names, menus and retail items with
// tax-inclusive prices. All texts are UTF-16 literals.

#include <cstddef>

struct TGenDataName {
  const char16_t* Text;
  const char16_t* Kana;
};

struct TGenDataMenu {
  const char16_t* Caption;
  int Price;    // yen, tax included
  int Minutes;  // technique menus: the time it takes; retail items: 0
  int Kind;     // technique menus: index into GenDataTechLargeCategories; items: into GenDataItemCategories
  int Weight;   // how often a slip takes it, relative
};

extern const TGenDataName GenDataFamilyNames[];
extern const size_t GenDataFamilyNameCount;
extern const TGenDataName GenDataFemaleNames[];
extern const size_t GenDataFemaleNameCount;
extern const TGenDataName GenDataMaleNames[];
extern const size_t GenDataMaleNameCount;

extern const char16_t* const GenDataShopNames[];
extern const size_t GenDataShopNameCount;
// Prefecture and city of each shop's neighbourhood, and invented town names.
extern const char16_t* const GenDataCities[];
extern const size_t GenDataCityCount;
extern const char16_t* const GenDataTowns[];
extern const size_t GenDataTownCount;
extern const char16_t* const GenDataBuildings[];
extern const size_t GenDataBuildingCount;

// Visit types: 0 hair, 1 nail, 2 beauty treatment.
extern const char16_t* const GenDataVisitTypes[];
extern const size_t GenDataVisitTypeCount;
// Technique large categories and the visit type (index above) of each.
extern const char16_t* const GenDataTechLargeCategories[];
extern const int GenDataTechLargeCategoryVisitType[];
extern const size_t GenDataTechLargeCategoryCount;
extern const char16_t* const GenDataItemCategories[];
extern const size_t GenDataItemCategoryCount;

extern const TGenDataMenu GenDataTechMenus[];
extern const size_t GenDataTechMenuCount;
extern const TGenDataMenu GenDataItems[];
extern const size_t GenDataItemCount;

extern const char16_t* const GenDataCustomerTypes[];  // 新規, 再来, 固定
extern const size_t GenDataCustomerTypeCount;
extern const char16_t* const GenDataRanks[];
extern const size_t GenDataRankCount;
extern const char16_t* const GenDataAreas[];
extern const size_t GenDataAreaCount;
extern const char16_t* const GenDataJobs[];
extern const size_t GenDataJobCount;
