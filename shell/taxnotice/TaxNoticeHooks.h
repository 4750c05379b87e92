#pragma once
// Connects the tax-change notice and the demo-data maker to the main window's hooks.
class TFormVesmarMain;
void InstallTaxNoticeHooks(TFormVesmarMain* main);
