#pragma once
// What the analyses borrow from the slips and where their pages join the analysis menu: the
// period tax lookup over the settled slips (GetTaxTypeOfPeriod) for the period pages
// (reports/, a library below the slips), and the registrations of the analysis pages
// built so far on the menu's buttons and the analysis options on the options hub; installed
// at start.
void InstallAnalysisHooks();
