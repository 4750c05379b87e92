#pragma once
// The front desk's side of the slip editors' hooks (slips/storage/SlipEditorServices.h): the
// visit figures from TDModuleABC, the next reservation made, edited, stored and deleted
// through the reservation model, dialog and data module, and the reception page's customer
// editor and next-memo viewer. Installed by the reception page before an editor opens.

class TFormFront;

void InstallSlipEditorFrontServices(TFormFront* front);
