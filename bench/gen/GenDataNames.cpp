/*
 * Holds the fixed word lists from which an invented salon's people, addresses, menus and goods are
 * made. Each list has its count beside it, taken from the array itself, so a new row is counted
 * without further edits. The lists refer to each other by zero-based position: a menu names its
 * large category and a large category names its visit type. Inserting or reordering entries
 * therefore means checking the lists that point at them.
 */
#include "bench/gen/GenDataNames.h"

#include <iterator>

// Each entry pairs the written name with its hiragana reading, so the two must be changed
// together.
const TGenDataName GenDataFamilyNames[] = {
    {u"佐藤", u"さとう"},     {u"鈴木", u"すずき"},     {u"高橋", u"たかはし"}, {u"田中", u"たなか"},
    {u"伊藤", u"いとう"},     {u"渡辺", u"わたなべ"},   {u"山本", u"やまもと"}, {u"中村", u"なかむら"},
    {u"小林", u"こばやし"},   {u"加藤", u"かとう"},     {u"吉田", u"よしだ"},   {u"山田", u"やまだ"},
    {u"佐々木", u"ささき"},   {u"山口", u"やまぐち"},   {u"松本", u"まつもと"}, {u"井上", u"いのうえ"},
    {u"木村", u"きむら"},     {u"林", u"はやし"},       {u"斎藤", u"さいとう"}, {u"清水", u"しみず"},
    {u"山崎", u"やまざき"},   {u"森", u"もり"},         {u"池田", u"いけだ"},   {u"橋本", u"はしもと"},
    {u"阿部", u"あべ"},       {u"石川", u"いしかわ"},   {u"前田", u"まえだ"},   {u"藤田", u"ふじた"},
    {u"小川", u"おがわ"},     {u"岡田", u"おかだ"},     {u"後藤", u"ごとう"},   {u"長谷川", u"はせがわ"},
    {u"村上", u"むらかみ"},   {u"近藤", u"こんどう"},   {u"石井", u"いしい"},   {u"坂本", u"さかもと"},
    {u"遠藤", u"えんどう"},   {u"青木", u"あおき"},     {u"藤井", u"ふじい"},   {u"西村", u"にしむら"},
    {u"福田", u"ふくだ"},     {u"太田", u"おおた"},     {u"三浦", u"みうら"},   {u"藤原", u"ふじわら"},
    {u"岡本", u"おかもと"},   {u"松田", u"まつだ"},     {u"中川", u"なかがわ"}, {u"中野", u"なかの"},
    {u"原田", u"はらだ"},     {u"小野", u"おの"},       {u"竹内", u"たけうち"}, {u"金子", u"かねこ"},
    {u"和田", u"わだ"},       {u"中山", u"なかやま"},   {u"石田", u"いしだ"},   {u"上田", u"うえだ"},
    {u"森田", u"もりた"},     {u"原", u"はら"},         {u"柴田", u"しばた"},   {u"酒井", u"さかい"},
};
// Sixty family names, which with the 32 female and 16 male names make 1,920 and 960 full names.
// That is far below the 100,000 customers of a large folder, so a name can't serve as a key.
const size_t GenDataFamilyNameCount = std::size(GenDataFamilyNames);

// Readings repeat even where the writing differs: 麻衣 and 舞 are both まい.
const TGenDataName GenDataFemaleNames[] = {
    {u"陽子", u"ようこ"},   {u"美咲", u"みさき"}, {u"愛", u"あい"},       {u"由美", u"ゆみ"},
    {u"恵", u"めぐみ"},     {u"彩", u"あや"},     {u"麻衣", u"まい"},     {u"智子", u"ともこ"},
    {u"真由美", u"まゆみ"}, {u"優子", u"ゆうこ"}, {u"沙織", u"さおり"},   {u"結衣", u"ゆい"},
    {u"葵", u"あおい"},     {u"陽菜", u"ひな"},   {u"美穂", u"みほ"},     {u"直子", u"なおこ"},
    {u"明美", u"あけみ"},   {u"千尋", u"ちひろ"}, {u"舞", u"まい"},       {u"香織", u"かおり"},
    {u"奈々", u"なな"},     {u"瞳", u"ひとみ"},   {u"久美子", u"くみこ"}, {u"さくら", u"さくら"},
    {u"理恵", u"りえ"},     {u"綾香", u"あやか"}, {u"美紀", u"みき"},     {u"幸子", u"さちこ"},
    {u"芽衣", u"めい"},     {u"莉子", u"りこ"},   {u"晴美", u"はるみ"},   {u"典子", u"のりこ"},
};
const size_t GenDataFemaleNameCount = std::size(GenDataFemaleNames);

const TGenDataName GenDataMaleNames[] = {
    {u"翔太", u"しょうた"}, {u"大輔", u"だいすけ"}, {u"健太", u"けんた"},   {u"拓也", u"たくや"},
    {u"誠", u"まこと"},     {u"浩二", u"こうじ"},   {u"直樹", u"なおき"},   {u"隆", u"たかし"},
    {u"蓮", u"れん"},       {u"悠斗", u"ゆうと"},   {u"和也", u"かずや"},   {u"亮", u"りょう"},
    {u"達也", u"たつや"},   {u"修", u"おさむ"},     {u"大翔", u"ひろと"},   {u"慎一", u"しんいち"},
};
const size_t GenDataMaleNameCount = std::size(GenDataMaleNames);

// Twelve names, while the number of shops is an option, so an index has to be kept below the
// count.
const char16_t* const GenDataShopNames[] = {u"本店",       u"駅前店",     u"南口店",   u"みどり台店",
                                            u"桜が丘店",   u"港町店",     u"若葉台店", u"青葉通り店",
                                            u"中央公園店", u"ひばり野店", u"旭ヶ丘店", u"白河町店"};
const size_t GenDataShopNameCount = std::size(GenDataShopNames);

// Each entry starts with the prefecture, so it can open an address as it stands.
const char16_t* const GenDataCities[] = {u"東京都世田谷区", u"東京都杉並区",   u"神奈川県横浜市青葉区",
                                         u"埼玉県さいたま市浦和区", u"千葉県船橋市", u"東京都町田市",
                                         u"神奈川県川崎市中原区", u"東京都練馬区"};
const size_t GenDataCityCount = std::size(GenDataCities);

// Nothing ties a town to a city: all 144 pairs of the 8 cities and 18 towns are possible, and a
// pair need not be a real place.
const char16_t* const GenDataTowns[] = {u"みどり台", u"桜が丘", u"若葉町",   u"旭町",     u"栄町",   u"本町",
                                        u"緑町",     u"中央",   u"ひばり野", u"青葉台",   u"東雲町", u"春日",
                                        u"富士見",   u"泉町",   u"松ヶ丘",   u"つつじ野", u"柳町",   u"日の出町"};
const size_t GenDataTownCount = std::size(GenDataTowns);

const char16_t* const GenDataBuildings[] = {u"サンライズ",   u"グリーンハイツ", u"メゾン若葉",
                                            u"コーポ桜",     u"パークサイド",   u"ハイツ旭",
                                            u"シャトー青葉", u"レジデンス栄"};
const size_t GenDataBuildingCount = std::size(GenDataBuildings);

// Positions 0 to 2 are what GenDataTechLargeCategoryVisitType holds. GenDataAnalyses.cpp also
// counts on ヘア being visit type 1, the first one.
const char16_t* const GenDataVisitTypes[] = {u"ヘア", u"ネイル", u"エステ"};
const size_t GenDataVisitTypeCount = std::size(GenDataVisitTypes);

// GenDataAnalyses.cpp uses IDs 1 to 4 for カット, カラー, パーマ and トリートメント, which is position plus one
// here. A category put in before them would attach its hair works and analysis items to the wrong
// ones; adding at the end leaves them alone.
const char16_t* const GenDataTechLargeCategories[] = {u"カット",         u"カラー", u"パーマ",
                                                      u"トリートメント", u"スパ・セット", u"ネイル",
                                                      u"エステ"};
// Runs parallel to the list above and has no count of its own, so both must keep the same length;
// the compiler doesn't check it. The first five categories belong to ヘア, ネイル gives 1 and エステ gives
// 2.
const int GenDataTechLargeCategoryVisitType[] = {0, 0, 0, 0, 0, 1, 2};
const size_t GenDataTechLargeCategoryCount = std::size(GenDataTechLargeCategories);

// GenDataItems refers to these by position, 0 to 2, separately from the technique categories.
const char16_t* const GenDataItemCategories[] = {u"ヘアケア", u"スタイリング", u"ネイル・ボディ"};
const size_t GenDataItemCategoryCount = std::size(GenDataItemCategories);

// Kind: the large category of a menu (GenDataTechLargeCategories).
const TGenDataMenu GenDataTechMenus[] = {
    {u"カット", 4400, 60, 0, 60},
    {u"メンズカット", 4180, 45, 0, 0},
    {u"前髪カット", 1100, 15, 0, 6},
    {u"キッズカット", 2750, 30, 0, 3},
    {u"カラー", 6600, 90, 1, 25},
    {u"リタッチカラー", 4950, 60, 1, 12},
    {u"グレイカラー", 5500, 90, 1, 10},
    {u"ハイライト", 8800, 120, 1, 4},
    {u"パーマ", 8800, 120, 2, 8},
    {u"デジタルパーマ", 13200, 150, 2, 3},
    {u"縮毛矯正", 16500, 180, 2, 3},
    {u"トリートメント", 3300, 20, 3, 20},
    {u"髪質改善トリートメント", 7700, 45, 3, 5},
    {u"ヘッドスパ", 3850, 30, 4, 8},
    {u"シャンプー・ブロー", 2200, 30, 4, 3},
    {u"ヘアセット", 5500, 45, 4, 2},
    {u"着付け", 8800, 60, 4, 1},
    {u"ジェルネイル ワンカラー", 6050, 75, 5, 40},
    {u"ジェルネイル アート", 8250, 100, 5, 20},
    {u"ネイルケア", 3300, 40, 5, 15},
    {u"ジェルオフ", 1650, 30, 5, 25},
    {u"フェイシャル", 8800, 60, 6, 40},
    {u"シェービング", 2200, 20, 6, 20},
    {u"まつげパーマ", 5500, 50, 6, 25},
};
// The fourth value of a row is its Kind and must stay below GenDataTechLargeCategoryCount. まつげパーマ
// has 6, so it belongs to エステ and through that to visit type 2, not to パーマ as its name suggests.
const size_t GenDataTechMenuCount = std::size(GenDataTechMenus);

// Kind: the category of an item (GenDataItemCategories).
const TGenDataMenu GenDataItems[] = {
    {u"シャンプー 300ml", 3300, 0, 0, 20},
    {u"トリートメント 250g", 3850, 0, 0, 15},
    {u"カラーシャンプー", 3080, 0, 0, 8},
    {u"ヘアオイル", 2970, 0, 0, 15},
    {u"ヘアワックス", 2420, 0, 1, 10},
    {u"ヘアスプレー", 1980, 0, 1, 6},
    {u"スタイリングミルク", 2640, 0, 1, 8},
    {u"ヘアブラシ", 4400, 0, 1, 3},
    {u"ネイルオイル", 1650, 0, 2, 6},
    {u"ハンドクリーム", 1320, 0, 2, 6},
    {u"ボディミルク", 2750, 0, 2, 3},
    {u"フェイスマスク 5枚入", 1980, 0, 2, 4},
};
// Goods share the row type of the menus, but their Kind counts in GenDataItemCategories: 2 means
// ネイル・ボディ here and パーマ in a menu row.
const size_t GenDataItemCount = std::size(GenDataItems);

const char16_t* const GenDataCustomerTypes[] = {u"新規", u"再来", u"固定"};
const size_t GenDataCustomerTypeCount = std::size(GenDataCustomerTypes);

// 店長 stands at position 0 and アシスタント at 3; a rank inserted between them shifts those after it.
const char16_t* const GenDataRanks[] = {u"店長", u"トップスタイリスト", u"スタイリスト", u"アシスタント"};
const size_t GenDataRankCount = std::size(GenDataRanks);

const char16_t* const GenDataAreas[] = {u"市内", u"近隣市", u"県内", u"県外"};
const size_t GenDataAreaCount = std::size(GenDataAreas);

const char16_t* const GenDataJobs[] = {u"会社員", u"学生", u"主婦", u"自営業", u"パート・アルバイト", u"公務員", u"その他"};
const size_t GenDataJobCount = std::size(GenDataJobs);
