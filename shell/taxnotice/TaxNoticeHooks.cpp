/*
 * Hands the main window two callbacks, one opening the demo-data maker, the other the tax notice.
 */
#include "shell/taxnotice/TaxNoticeHooks.h"

#include "shell/start/FormVesmarMain.h"
#include "shell/taxnotice/FormDemoData.h"
#include "shell/taxnotice/FormTaxInformation.h"

void InstallTaxNoticeHooks(TFormVesmarMain* main) {
  if (!main) return;
  main->OnShowDemo = [] { ShowDemoDataMaker(); };
  main->OnTaxChangeCheck = [] { ShowTaxNoticeIfDue(); };
}
