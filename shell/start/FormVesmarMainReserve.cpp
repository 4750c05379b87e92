// The main window and the reservation side: the list panel on the reservation tab of the
// shop sheet (reloaded each time the tab is chosen), the reservation book of [Reserve]
// TableType with its settings page, and the caller-ID pop-ups fed by the copy-data channel.
#include "shell/start/FormVesmarMain.h"

#include "core/model/CustomerClasses.h"
#include "core/settings/VesmarEnvironments.h"
#include "customers/editor/VesmarCustomerEditorFm.h"
#include "customers/editor/VesmarRegistCustomerDlg.h"
#include "customers/quicksearch/EasySearchCustomerDlg.h"
#include "frontdesk/callerid/VesmarNumberDisplayFm.h"
#include "frontdesk/front/FormFront.h"
#include "frontdesk/reserve/VesmarReserveDlg.h"
#include "frontdesk/reservebook/VesmarReserveConfigFm.h"
#include "frontdesk/reservebook/VesmarReserveFm.h"
#include "frontdesk/reservebook/VesmarReserveTypeBFm.h"
#include "frontdesk/reservelist/VesmarReserveListFrame.h"
#include "mail/mailbox/VesmarMailListFm.h"
#include "shell/start/MasterHooks.h"

#include <QTabWidget>

void TFormVesmarMain::SetupReservePanels() {
  TReserveDlg::OnPrepareCountGrid = [](QTableWidget* grid) { PrepareReserveCountTable(grid); };
  if (!OnCallerNumber)
    OnCallerNumber = [](const QString& senderKey, const QString& number) {
      NumberDisplayController()->ShowNumber(senderKey, number);
    };
  NumberDisplayController()->OnFormCreated = [this](TFormNumberDisplay* form) {
    // "詳細 ..." and the registration entries: the customer editor, the new-customer dialog
    // and the quick search of the customer part.
    form->OnEditCustomer = [](TCustomer* customer) {
      TCustomerEditor* editor = CustomerEditor();
      if (!editor->Execute(customer, true)) return 0;
      return editor->VisitRequested ? 2 : editor->ReserveRequested ? 3 : 1;
    };
    form->OnEditCustomerInfo = [](TCustomer* customer) { return CustomerEditor()->Execute(customer, false); };
    form->OnRegistCustomer = [](TCustomer* customer) { return RegistCustomerDlg()->Execute(customer); };
    form->OnPickCustomer = []() -> std::unique_ptr<TCustomer> {
      TEasySearchCustomerDlg* search = EasySearchCustomerDlg();
      if (!search->Execute() || !search->SelectedCustomer) return nullptr;
      auto picked = TCustomer::New();
      picked->Assign(search->SelectedCustomer);
      return picked;
    };
    form->OnCheckIn = [this](const TCustomer* customer) {
      ShowFrontPage();
      GetFormFront()->CheckInCustomer(customer);
    };
    form->OnReserve = [this](const TCustomer* customer) {
      ShowReserveBook(GetFormFront());
      GetFormReserve()->AddReserveForCustomer(customer);
    };
  };
  // The mailbox page's follow-ups of the sender's customer.
  TFormMailList::OnCheckInCustomer = [this](const TCustomer* customer) {
    ShowFrontPage();
    GetFormFront()->CheckInCustomer(customer);
  };
  TFormMailList::OnReserveCustomer = [this](const TCustomer* customer) {
    ShowReserveBook(GetFormFront());
    GetFormReserve()->AddReserveForCustomer(customer);
  };
  if (!SheetReserve || !PageShop || !Environment || !DataFolderFailure().isEmpty()) return;
  FrameReserve = new TFrameReserve(SheetReserve);
  FrameReserve->Init();
  SheetReserve->layout()->addWidget(FrameReserve);
  FrameReserve->OnEditCustomer = [](TCustomer* customer) { return CustomerEditor()->Execute(customer, false); };
  FrameReserve->FOnVisit = [this](QObject*) {
    if (ActivePage() == GetFormFront()) ShowFrontPage();
  };
  connect(PageShop, &QTabWidget::currentChanged, FrameReserve, [this](int index) {
    if (PageShop->widget(index) == SheetReserve) FrameReserve->RefreshList();
  });
}

void TFormVesmarMain::ShowReserveBook(QWidget* backPage) {
  auto showConfig = [](QWidget* back) { ShowPage(GetFormReserveConfig(), back); };
  auto editCustomer = [](TCustomer* customer) { return CustomerEditor()->Execute(customer, false); };
  if (Environment && Environment->Reserve.TableType != 0) {
    TFormReserveTypeB* page = GetFormReserveTypeB();
    page->OnShowConfig = showConfig;
    page->OnShowFront = [this] { ShowFrontPage(); };
    page->OnEditCustomer = editCustomer;
    page->UpdateHookButtons();
    ShowPage(page, backPage);
    return;
  }
  TFormReserve* page = GetFormReserve();
  page->OnShowConfig = showConfig;
  page->OnShowFront = [this] { ShowFrontPage(); };
  page->OnEditCustomer = editCustomer;
  page->OnMakeDM = MakeDMForCustomers;
  page->UpdateHookButtons();
  if (OnShowCustomerOfSlip)
    page->OnReserveSelect = [this](QObject* sender, TVesmarSlip* slip) { CustomerPanelRefresh(sender, slip); };
  else
    page->OnReserveSelect = nullptr;
  ShowPage(page, backPage);
}
