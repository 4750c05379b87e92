#pragma once
// What the three parts of the team data module share: the checked column of a large
// technique category and the readers of nullable query fields.

#include "platform/db/DbDataSet.h"
#include "platform/rtl/Currency.h"

#include <QString>

// "LargeTechCategory_NN" of the slip summary for a large-category setting; a value outside
// 0 to 12 (the columns the table has) raises EGVXSettingError naming [section] key.
QString GVXLargeTechCategoryColumn(int categoryID, const char* section, const char* key);

int GVXInt(const TDataSet& d, const char* name);
Currency GVXMoney(const TDataSet& d, const char* name);
double GVXFloat(const TDataSet& d, const char* name);
QString GVXText(const TDataSet& d, const char* name);
