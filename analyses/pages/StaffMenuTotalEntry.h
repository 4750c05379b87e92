#pragma once
// The menu-total settings ("メニュー集計設定") as the pages of other folders use them (the
// chains' distributed-menu totals), without the dialog itself.

class QString;
class TVesmarMenuList;

// Empties menus, then adds the menus of the IDs (comma-separated; mode 0 technique menus,
// 1 retail items) that the master still knows, in the order given.
void ParseStaffMenuTotalMenuIDs(int mode, const QString& ids, TVesmarMenuList* menus);
// The settings dialog for the menus of the mode; true when OK wrote them (into the INI file
// and the settings object).
bool EditStaffMenuTotalMenus(int mode);
