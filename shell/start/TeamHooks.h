#pragma once
// What the send dialog (database/exchange) borrows from the partner organisation's team data
// module (scores/team) and from the companion programs: its ranking upload, installed at start.
//
// The files: with slips, the day files of the period of this PC's shop ([General] ShopID) from
// ExportDailySlipCSV, then ExportDailySlipItemCSV; with masters, "shop_<shop>_<yyyymmdd_hhnnss>.csv"
// and "staff_..." from ExportShopCSV and ExportStaffCSV, each listed only when it holds a line.
// Everything goes into [GVXRanking] ExportDir. An error reaches the dialog as an Exception whose
// message the staff can read: a setting's own message, otherwise a general one, the details
// going to the error log. The sender: [GVXRanking] SendExeName through TCompanionPrograms.

#include "database/exchange/SendDlg.h"

TSendDlg::TRankingUpload TeamRankingUpload();
void InstallTeamHooks();
