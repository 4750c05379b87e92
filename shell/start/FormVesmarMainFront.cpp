// The main window and the reception page: the command button "受付と予約" ("受付") opens it
// through the show routine, and the page's selection events reach the customer panel.
#include "shell/start/FormVesmarMain.h"

#include "frontdesk/front/FormFront.h"

void TFormVesmarMain::ShowFrontPage() {
  TFormFront* page = GetFormFront();
  if (!page->OnShowReserveBook) {
    page->OnShowReserveBook = [this](QWidget* back) { ShowReserveBook(back); };
    page->UpdateHookButtons();
  }
  ConnectCustomerTool(page);
  ShowPage(page, nullptr);
  if (OnShowCustomerOfSlip) {
    page->FOnInShopSelect = [this](QObject* sender, TVesmarSlip* slip) { CustomerPanelRefresh(sender, slip); };
    page->FOnDoneSelect = page->FOnInShopSelect;
  } else {
    page->FOnInShopSelect = nullptr;
    page->FOnDoneSelect = nullptr;
  }
}

void TFormVesmarMain::CustomerPanelRefresh(QObject*, TVesmarSlip* Slip) {
  if (OnShowCustomerOfSlip) OnShowCustomerOfSlip(Slip);
}
