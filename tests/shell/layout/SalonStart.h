#pragma once
// The real main window on a generated salon, started as the program starts it: the demo PC
// of shop 1 (the salon data generator's installation and INI, as scripts/run.sh makes it: shops,
// staff, menus, customers, weeks of settled slips and today's customers in the shop), its
// settings read from its own Vesmar_J.ini, the start's hooks installed, the splash with the
// start-up maintenance, the main window made and connected (StartMainWindow). No status
// request leaves the machine: the installation names no status server.
//
// Header-only: the wiring test (in the shell's test program) and the layout sweep's driver
// (a program of its own, for its screen) start the window the same way.

#include "bench/gen/VesmarGenData.h"
#include "support/Installation.h"
#include "core/model/VesmarSlipClasses.h"
#include "core/settings/VesmarEnvironments.h"
#include "core/support/DModuleCustom.h"
#include "frontdesk/reserve/VesmarReserveClasses.h"
#include "frontdesk/reserve/VesmarReserveDlg.h"
#include "platform/db/DbSession.h"
#include "platform/rtl/Cp932.h"
#include "platform/sys/XvWTSUtils.h"
#include "shell/start/FormSplash.h"
#include "shell/start/FormVesmarMain.h"
#include "shell/start/VesmarStart.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <stdexcept>

namespace vesmar::test {

// Small: a few seconds to generate, enough for every list to hold rows.
inline TGenDataOptions SalonStartOptions() {
  TGenDataOptions o;
  o.Shops = 2;
  o.StaffPerShop = 4;
  o.Customers = 120;
  o.Days = 40;
  o.InShopSlips = 3;
  o.BatchSize = 500;
  return o;
}

// Generates the salon in folder unless it holds one already.
inline void PrepareSalon(const QString& folder, const TGenDataOptions& options = SalonStartOptions()) {
  if (QFileInfo::exists(folder + QStringLiteral("/Database/") + QLatin1String(TDbSession::DatabaseFileName))) return;
  GenerateSalonFolder(folder, options);
}

// Reads the installation's settings as the program does and starts the main window (made and
// connected, not shown). Not a remote session.
inline TFormVesmarMain* StartSalonMainWindow(const QString& folder) {
  SetRemoteSessionProbe([] { return false; });
  WTSInfo().RemoteSession = false;
  LoadInstallationSettings(QDir(folder).absolutePath());
  InstallStartHooks();
  return StartMainWindow();
}

// Frees what StartSalonMainWindow made.
inline void StopSalonMainWindow(TFormVesmarMain* main) {
  if (main) main->CloseWithoutQuestions();
  // As the program ends: its background work first.
  StopBackgroundWork();
  delete main;
  FreeSplash();
  // The counter's lists hold slips of this start (their staff and shops go with the
  // settings): the next start reads them afresh.
  InShopSlipList->Clear();
  DoneSlipList->Clear();
  // So do the reservation book's day lists: their reservations' previous slips hold menu
  // lines of the categories the data modules free.
  ClearReserveDayLists();
  FrontNeedsReload = true;
  KnownInShopSerial = KnownDoneSerial = KnownReserveSerial = 0;
  // The reservation dialog keeps the last reservation, whose lines refer to the menus and
  // categories the data modules free: it goes first, and so do the book's reservations of the
  // shown day.
  delete GetReserveDlg();
  DayReserves->Clear();
  ResetDataModules();
  TDbSession::ReleaseThreadSessions();
  TDModuleCustom::SetDataFolderSettingsProvider({});
  FinalizeEnvironments();
  SetRemoteSessionProbe(nullptr);
}

}  // namespace vesmar::test
