// The main window and the reception page: the command button "受付と予約" ("受付") opens it
// through the show routine, hands it the card panel, and the page's selection events reach
// the customer information panel.
#include "shell/start/FormVesmarMain.h"

#include "backoffice/shopdaily/FormShopDailyTotal.h"
#include "cards/panel/CardSystemChoice.h"
#include "core/model/CustomerClasses.h"
#include "core/model/VesmarSlipClasses.h"
#include "core/settings/VesmarEnvironments.h"
#include "frontdesk/front/FormFront.h"
#include "frontdesk/info/VesmarCustomerInfoFrame.h"
#include "frontdesk/info/VesmarCustomerNextMemoViewerFm.h"
#include "scores/team/VesmarGVXDailyReportFm.h"

#include <QBoxLayout>
#include <QTabWidget>

void TFormVesmarMain::SetupFrontPanels() {
  if (!FrameCustomerInfo && SheetCustomerTool) {
    FrameCustomerInfo = new TFrameCustomerInfo(SheetCustomerTool);
    FrameCustomerInfo->Init();
    if (auto* box = qobject_cast<QBoxLayout*>(SheetCustomerTool->layout())) box->addWidget(FrameCustomerInfo, 1);
    else SheetCustomerTool->layout()->addWidget(FrameCustomerInfo);
    FrameCustomerInfo1 = FrameCustomerInfo;
    OnShowCustomerOfSlip = [this](TVesmarSlip* slip) {
      // A failure is not shown: the counter goes on, the error log keeps it.
      try {
        FrameCustomerInfo->SetSlip(slip);
      } catch (const std::exception&) {
        QString line = QStringLiteral(" [TFormVesmarMain.SlipSelectProc]");
        if (slip && slip->Customer()) line += QStringLiteral(" ") + slip->Customer()->GetCaption();
        AddErrorLogLine(line);
      }
    };
  }
  // The card panel: once, on a usable data folder, below the clock and above the tool sheets.
  if (!FCardPanel && Environment && DataFolderFailure().isEmpty()) {
    if (IFrameCardSystem* cards = CreateCardSystem(PanelTool)) {
      FCardSystem = cards;
      FCardPanel = cards->PanelWidget();
      if (auto* box = qobject_cast<QBoxLayout*>(PanelTool->layout())) {
        const int at = PageTools ? box->indexOf(PageTools) : -1;
        box->insertWidget(at < 0 ? box->count() : at, FCardPanel);
      }
    }
  }
}

IFrameCardSystem* TFormVesmarMain::CardSystem() const { return FCardPanel ? FCardSystem : nullptr; }

void TFormVesmarMain::ShowFrontPage() {
  TFormFront* page = GetFormFront();
  if (!page->OnShowReserveBook) {
    page->OnShowReserveBook = [this](QWidget* back) { ShowReserveBook(back); };
    page->UpdateHookButtons();
  }
  if (!page->OnShowShopDailyTotal) {
    page->OnShowShopDailyTotal = [](TDateTime day, QWidget* back) { ShowShopDailyTotal(day, day, back); };
    page->UpdateHookButtons();
  }
  if (!page->OnShowDailyReportForGVX) {
    page->OnShowDailyReportForGVX = [](TDateTime day, QWidget* back) { ShowDailyReportForGVX(day, back); };
    page->UpdateHookButtons();
  }
  if (!page->OnShowNextMemos)
    page->OnShowNextMemos = [](TCustomer* customer, bool show) {
      if (show) NextMemoViewer()->ShowMemos(customer ? customer->NextMemos() : nullptr);
      else if (NextMemoViewerExists() && NextMemoViewer()->isVisible())
        NextMemoViewer()->SetMemos(customer ? customer->NextMemos() : nullptr);
    };
  page->SetCardSystem(CardSystem());
  ConnectCustomerTool(page);
  if (OnShowCustomerOfSlip) {
    page->FOnInShopSelect = [this](QObject* sender, TVesmarSlip* slip) { CustomerPanelRefresh(sender, slip); };
    page->FOnDoneSelect = page->FOnInShopSelect;
  } else {
    page->FOnInShopSelect = nullptr;
    page->FOnDoneSelect = nullptr;
  }
  ShowPage(page, nullptr);
}

void TFormVesmarMain::CustomerPanelRefresh(QObject*, TVesmarSlip* Slip) {
  if (OnShowCustomerOfSlip) OnShowCustomerOfSlip(Slip);
}
