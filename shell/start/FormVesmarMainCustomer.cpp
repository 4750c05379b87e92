// The main window and the customer side: the customer box and the customer information
// panel on the customer sheet of the tool panel, the customer editor's reach into the
// slips, the customer-summary figures and the desktop, the reception page's customer tool
// and the vCard import of the watched folder.
#include "shell/start/FormVesmarMain.h"

#include "customers/quicksearch/EasySearchCustomerDlg.h"

#include "core/model/CustomerClasses.h"
#include "core/model/ShopClasses.h"
#include "core/model/VesmarSlipClasses.h"
#include "core/settings/VesmarEnvironments.h"
#include "customers/address/VesmarvCardDlgfm.h"
#include "customers/data/VesmarCustomerDm.h"
#include "customers/editor/CustomerEditorSupport.h"
#include "customers/editor/VesmarCustomerEditorFm.h"
#include "customers/editor/VesmarRegistCustomerDlg.h"
#include "customers/frames/VesmarCustomerFrame.h"
#include "customers/photos/FormGraphicFileEditor.h"
#include "frontdesk/front/FormFront.h"
#include "frontdesk/info/VesmarABCDm.h"
#include "frontdesk/info/VesmarCustomerInfoFrame.h"
#include "frontdesk/reservebook/VesmarReserveFm.h"
#include "shell/services/MobileImport.h"
#include "slips/editor/FormSlip.h"
#include "slips/storage/VesmarSlipDm.h"
#include "ui/controls/VesmarDialogs.h"

#include <QDesktopServices>
#include <QLayout>
#include <QUrl>

namespace {

// A settled slip of the history: the viewer, or with [CustomerEditor] AllowHistoryEdit the
// slip editor, whose read-only rules (the [Slip] switches, the record lock in Locks.ini,
// the time lock with its password) decide before anything can be changed.
void MainCustomerOpenHistorySlip(TVesmarSlip* header, TCustomer* customer) {
  auto slip = TVesmarSlip::New();
  const int shopID = header->Shop ? header->Shop->ID() : CustomerShopID(customer);
  if (!GetDModuleSlip()->LoadSlip(shopID, header->ID(), slip.get(), false)) {
    ShowError(QStringLiteral("伝票を読み込めませんでした。伝票が削除されていないか確認してください。"));
    return;
  }
  if (!Environment || !Environment->CustomerEditor.AllowHistoryEdit) {
    SlipViewer()->ShowSlip(slip.get());
    return;
  }
  TSlipEditor* editor = SubSlipEditor();
  if (!editor->EditSlip(slip.get()) || editor->IsReadOnly()) return;
  GetDModuleSlip()->SaveSlip(slip.get(), false);
  ShowStoreNotice(GetDModuleSlip()->Notice);
}

void MainCustomerShowSlip(int shopID, int slipID) {
  auto slip = TVesmarSlip::New();
  if (!GetDModuleSlip()->LoadSlip(shopID, slipID, slip.get(), false)) {
    ShowError(QStringLiteral("伝票を読み込めませんでした。伝票が削除されていないか確認してください。"));
    return;
  }
  SlipViewer()->ShowSlip(slip.get());
}

void MainCustomerConnectEditor() {
  TCustomerEditorHooks& hooks = CustomerEditorHooks();
  hooks.LoadHistory = [](TCustomer* customer, TVesmarSlipList* list, int limit) {
    GetDModuleSlip()->GetSlipHeaderListForCustomer(customer, list, static_cast<THistoryRange>(limit));
  };
  hooks.LoadLastSlips = [](TVesmarSlip* slip) { GetDModuleSlip()->LoadLastSlips(slip, false); };
  hooks.OpenHistorySlip = MainCustomerOpenHistorySlip;
  hooks.ShowSlip = MainCustomerShowSlip;
  hooks.CalcABC = [](int shopID, int customerID, int termKind, TABCVisitParam* figures) {
    return GetDModuleABC()->CalcCustomer(shopID, customerID, termKind, figures);
  };
  hooks.OpenUrl = [](const QString& url) { QDesktopServices::openUrl(QUrl(url)); };
  hooks.EditPhoto = EditPhotoFile;
  SetEasySearchCustomerEditor([](TCustomer* customer) { return CustomerEditor()->Execute(customer, false); });
  SetvCardNewCustomerDialog([](TCustomer* customer) { return RegistCustomerDlg()->Execute(customer); });
}

TvCardImportResult MainCustomerRunvCard(const QString& fileName) {
  TvCardImportResult result;
  TvCardDlg* dlg = GetvCardDlg();
  dlg->SetStep(1);
  if (!dlg->ExecuteFile(fileName) || !dlg->TargetCustomer()) return result;
  result.Accepted = true;
  TCustomer* target = dlg->TargetCustomer();
  if (dlg->TargetIsNew()) {
    result.NewCustomer = TCustomer::New();
    result.NewCustomer->Assign(target);
  }
  result.ShopID = CustomerShopID(target);
  result.CustomerID = target->ID();
  const TvCardImportData& data = dlg->ImportData();
  result.Tel1 = data.Tel1;
  result.Tel2 = data.Tel2;
  result.Email1 = data.Mail1;
  result.Email2 = data.Mail2;
  result.EditAfterImport = dlg->OpenCustomer();
  return result;
}

bool MainCustomerSaveImported(TCustomer* customer) {
  TDModuleCustomer* dm = GetDModuleCustomer();
  auto stored = TCustomer::New();
  const bool isNew = !dm->LoadCustomer(CustomerShopID(customer), customer->ID(), stored.get());
  return dm->SaveCustomer(customer, false, isNew) >= 0;
}

}  // namespace

void TFormVesmarMain::SetupCustomerPanels() {
  MainCustomerConnectEditor();
  if (!SheetCustomerTool || !Environment || !DataFolderFailure().isEmpty()) return;
  auto* box = new TFrameCustomer(SheetCustomerTool);
  box->Init();
  FrameCustomer1 = box;
  box->OnVisit = [this](TCustomer* customer) {
    ShowFrontPage();
    GetFormFront()->CheckInCustomer(customer);
  };
  box->OnReserve = [this](TCustomer* customer) {
    ShowReserveBook(GetFormFront());
    GetFormReserve()->AddReserveForCustomer(customer);
  };
  // The customer information panel below it comes with the front panels (SetupFrontPanels).
  if (QLayout* layout = SheetCustomerTool->layout()) layout->addWidget(box);
}

void TFormVesmarMain::ConnectCustomerTool(TFormFront* page) {
  if (!page->OnEditCustomer)
    page->OnEditCustomer = [](TCustomer* customer) { return CustomerEditor()->Execute(customer, false); };
  // "顧客検索": the quick search with its four actions; the chosen customer goes back to the
  // page with the action as the page numbers it.
  if (!page->OnSearchCustomer)
    page->OnSearchCustomer = [](TCustomer* customer) {
      static const int pageAction[] = {fsaShowInfo, fsaCheckIn, fsaReserve, fsaNewSlip};
      TEasySearchCustomerDlg* search = EasySearchCustomerDlg();
      int action = -1;
      if (!search->ExecuteWithActions({0, 1, 2, 3}, action) || !search->SelectedCustomer || action < 0 || action > 3)
        return static_cast<int>(fsaNone);
      customer->Assign(search->SelectedCustomer);
      return pageAction[action];
    };
  page->UpdateHookButtons();
}

void TFormVesmarMain::ConnectMobileImport() {
  if (!MobileImport) return;
  TMobileImportHooks& hooks = MobileImport->Hooks;
  hooks.TakeByCustomerEditor = [](const QString& fileName) { return CustomerEditor()->TakevCardFile(fileName); };
  hooks.RunvCardDialog = MainCustomerRunvCard;
  hooks.LoadCustomer = [](int shopID, int customerID, TCustomer* customer) {
    return GetDModuleCustomer()->LoadCustomer(shopID, customerID, customer);
  };
  hooks.EditCustomer = [](TCustomer* customer) { return CustomerEditor()->Execute(customer, false); };
  hooks.SaveCustomer = MainCustomerSaveImported;
}
