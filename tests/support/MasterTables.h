#pragma once
// The tables the master-data module reads at its load, for fixtures that make a data folder
// the module can load from.

namespace vesmar::test {

inline constexpr const char* kMasterTables[] = {
    "Shop.db",          "Shop_Ex.db",        "Shop_V.db",       "V_Type.db",
    "Rank.db",          "Staff.db",          "Staff_V.db",      "Staff_Shop.db",
    "Staff_Manager.db", "Staff_Captain.db",  "Cate_LT.db",      "Cate_LI.db",
    "Cate_T.db",        "Cate_I.db",         "Supplier.db",     "Menu_T.db",
    "Menu_I.db",        "Menu_TS.db",        "Menu_IS.db",      "Claim.db",
    "Location.db",      "c_type.db",         "Area.db",         "Job.db",
    "Weather.db",       "Reason.db",         "Work.db",         "Work_Gr.db",
    "D_Items.db",       "Generation.db",     "HeadPlace.db",    "TD_Style.db",
    "TD_Rod.db",        "TD_Wait.db",        "TD_Memo.db",      "TD_Cate.db",
    "Style_H.db",       "Style_C.db",        "Style_P.db",      "DMType.db",
    "CostKind.db",      "Menu_Set.db",       "Discount.db",     "Distribute_Def.db",
    "Customer_Rank.db", "Generation_ABC.db", "Regular_Tech.db", "SalesRange.db",
    "Cate_Count.db",    "Cate_Sales.db",     "Cycle.db",
};

}  // namespace vesmar::test
