#pragma once
// What the period pages (analyses/base, a library below the slips) borrow from the slips:
// the period tax lookup over the settled slips (GetTaxTypeOfPeriod), installed at start; and
// the analysis pages built so far, registered with the analysis menu and the options hub.
void InstallAnalysisHooks();
