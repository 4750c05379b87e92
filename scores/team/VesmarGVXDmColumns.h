#pragma once
// What the three parts of the team data module share: the checked column of a large
// technique category and the readers of nullable query fields.

#include "platform/db/DbDataSet.h"
#include "platform/rtl/Currency.h"

#include <QString>

// "LargeTechCategory_NN" of the slip summary for a large-category setting; a value outside
// 0 to 12 (the columns the table has) raises EGVXSettingError naming [section] key.
QString GVXLargeTechCategoryColumn(int categoryID, const char* section, const char* key);

// The field of a literal name (its address keys the dataset's lookup cache: pass string
// literals only); a missing field raises EDatabaseError naming it. An empty field gives 0 / "".
const TField& GVXField(const TDataSet& d, const char* name);
int GVXInt(const TDataSet& d, const char* name);
Currency GVXMoney(const TDataSet& d, const char* name);
double GVXFloat(const TDataSet& d, const char* name);
QString GVXText(const TDataSet& d, const char* name);
// The same for a name built at run time.
int GVXInt(const TDataSet& d, const QString& name);
Currency GVXMoney(const TDataSet& d, const QString& name);
