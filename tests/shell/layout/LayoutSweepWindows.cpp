// The windows of the layout sweep, in the order staff meet them. A page built later joins
// with one line here (or none, when a hub's button reaches it: the walk clicks every enabled
// button of each page it opens).
#include "shell/layout/LayoutSweep.h"

#include "analyses/data/VesmarAnalyzeDm.h"
#include "analyses/data/VesmarCompareLastYearDm.h"
#include "analyses/pages/VesmarAnalyzeFm.h"
#include "analyses/pages/VesmarAnalyzeFm.h"
#include "analyses/pages/VesmarAnalyzeOptionFm.h"
#include "analyses/pages/VesmarChartFm.h"
#include "analyses/pages/VesmarChartScoreItemSelectDlg.h"
#include "analyses/pages/VesmarClaimAnalyzeFm.h"
#include "analyses/pages/VesmarCompareLastYearFm.h"
#include "analyses/pages/VesmarCustomerCategorizeFm.h"
#include "analyses/pages/VesmarCycleAndSalesFm.h"
#include "analyses/pages/VesmarLargeCategoryAnalyzeItemDlg.h"
#include "analyses/pages/VesmarMoveCarteFm.h"
#include "analyses/pages/VesmarPrepaidSummaryFm.h"
#include "analyses/pages/VesmarPrepaidSummaryPrintFm.h"
#include "analyses/pages/VesmarRangeEditorDlg.h"
#include "backoffice/ranking/VesmarRankingFm.h"
#include "analyses/pages/VesmarReturnRateConfigDlg.h"
#include "analyses/pages/VesmarReturnRateFm.h"
#include "analyses/pages/VesmarStaffMenuTotalCfg.h"
#include "analyses/pages/VesmarStaffMenuTotalFm.h"
#include "analyses/pages/VesmarTimeDistributionFm.h"
#include "analyses/pages/VesmarTotalOfYearFm.h"
#include "analyses/pages/VesmarTransitionOfCustomerFm.h"
#include "analyses/pages/VesmarTransitionOfTechRateFm.h"
#include "analyses/pages/VesmarTransitionOfTotalFm.h"
#include "analyses/pages/VesmarWorkAnalyzeFm.h"
#include "frontdesk/cashbook/DModuleCost.h"
#include "frontdesk/cashbook/VesmarCostClasses.h"
#include "backoffice/cost/VesmarCostListFm.h"
#include "backoffice/costtotal/VesmarIncomeStatementEditor.h"
#include "backoffice/dailylist/FormDailyTotalList.h"
#include "backoffice/shopdaily/FormShopDailyTotal.h"
#include "backoffice/shopdaily/MaterialCostRateDlg.h"
#include "backoffice/shopdaily/ShopDailyEditor.h"
#include "backoffice/slips/VesmarSlipListFm.h"
#include "bench/gen/GenDataSalary.h"
#include "core/model/CustomerClasses.h"
#include "core/model/MenuClasses.h"
#include "core/model/ShopClasses.h"
#include "core/model/StockClasses.h"
#include "core/model/VesmarSlipClasses.h"
#include "core/settings/VesmarEnvironments.h"
#include "customers/admin/FormCustomerAdmin.h"
#include "customers/data/VesmarCustomerDm.h"
#include "customers/frames/VesmarCustomerFrame.h"
#include "database/exchange/SendDlg.h"
#include "frontdesk/callerid/VesmarNumberDisplayFm.h"
#include "frontdesk/front/FormFront.h"
#include "frontdesk/reserve/VesmarReserveClasses.h"
#include "frontdesk/reserve/VesmarReserveDlg.h"
#include "frontdesk/reservebook/VesmarReserveFm.h"
#include "database/goods/VesmarOrders.h"
#include "goods/items/VesmarItemAdminFm.h"
#include "goods/items/VesmarItemCountEditor.h"
#include "goods/items/VesmarItemInfoDlg.h"
#include "goods/items/VesmarItemListPrintFm.h"
#include "goods/items/VesmarStockPrintDlg.h"
#include "goods/orders/VesmarMakeOrderDlg.h"
#include "goods/orders/VesmarOrderListFm.h"
#include "goods/orders/VesmarOrderPrintFm.h"
#include "goods/register/FormPosReg.h"
#include "goods/register/FormSlipListForPosReg.h"
#include "goods/stock/VesmarSimpleStockEditorFm.h"
#include "goods/stock/VesmarStockListFm.h"
#include "goods/stock/VesmarStockListPrintFm.h"
#include "goods/totals/VesmarItemTotal2Fm.h"
#include "goods/totals/VesmarItemTotal2PrintFm.h"
#include "goods/totals/VesmarItemTotalConfigDlg.h"
#include "goods/totals/VesmarItemTotalFm.h"
#include "goods/totals/VesmarItemTotalPrintDlg.h"
#include "goods/totals/VesmarItemTotalPrintFm.h"
#include "goods/totals/VesmarSearchItemFm.h"
#include "mail/campaigns/VesmarActionListFm.h"
#include "mail/campaigns/VesmarActions.h"
#include "mail/campaigns/VesmarDMActionEditorFm.h"
#include "mail/campaigns/VesmarMailConfigFm.h"
#include "mail/design/XvDrawClasses.h"
#include "mail/design/XvDrawEditorFm.h"
#include "mail/design/XvDrawItemPropertyFm.h"
#include "mail/design/XvDrawPanelPropertyFm.h"
#include "mail/design/XvDrawPreviewFm.h"
#include "mail/design/XvDrawTemplateGalleryFm.h"
#include "mail/design/XvItemListFm.h"
#include "mail/design/XvMemoDlg.h"
#include "mail/mailbox/VesmarMailListFm.h"
#include "mail/printing/VesmarDMPostCardPrintFm.h"
#include "mail/printing/VesmarLabelPrintFm.h"
#include "mail/printing/VesmarPrintLabelConfigFm.h"
#include "master/admin/FormDataAdmin.h"
#include "reports/VesmarAnalyzes.h"
#include "salary/editors/QaExpressionEditorFm.h"
#include "salary/editors/QaRangeWizardFm.h"
#include "salary/editors/QaSalaryExpressionEditorFm.h"
#include "salary/editors/QaSalaryRowEditorFm.h"
#include "salary/editors/QaSalaryRowSelectorFm.h"
#include "salary/editors/QaSalarySlipEditorFm.h"
#include "salary/editors/QaSalarySlipTemplateEditorFm.h"
#include "salary/ledger/VesmarSalaryLedgerFm.h"
#include "salary/ledger/VesmarSalaryMonthlyDataCheckForNelva.h"
#include "salary/ledger/VesmarStaffSalaryListFm.h"
#include "salary/model/VesmarSalaryClasses.h"
#include "salary/pages/VesmarSalaryMenuFm.h"
#include "salary/pages/VesmarSalaryProjectFm.h"
#include "salary/storage/VesmarNelvaArrayViewerFm.h"
#include "salary/storage/VesmarSalaryDm.h"
#include "salary/system/VesmarSalarySimulationFm.h"
#include "salary/system/VesmarSalarySystemFm.h"
#include "scores/evaluation/VesmarEstimateAdminFm.h"
#include "scores/evaluation/VesmarEstimateDocumentEditorFm.h"
#include "scores/evaluation/VesmarEstimateDocumentTemplateEditorFm.h"
#include "scores/evaluation/VesmarEstimations.h"
#include "scores/model/VesmarGVXClasses.h"
#include "scores/model/VesmarScores.h"
#include "scores/targets/VesmarMonthlyDataListFm.h"
#include "scores/targets/VesmarMonthlyDm.h"
#include "scores/targets/VesmarTargetAnalyzeFm.h"
#include "scores/targets/VesmarTargetEditor.h"
#include "scores/team/VesmarGVXChartFm.h"
#include "scores/team/VesmarGVXDailyReportFm.h"
#include "scores/team/VesmarGVXGatheringAnalyzeFm.h"
#include "scores/team/VesmarGVXMonthlyReportFm.h"
#include "scores/team/VesmarGVXSalesAnalyzeFm.h"
#include "scores/team/VesmarGVXTargetEditorFm.h"
#include "scores/team/VesmarNationalAverageFm.h"
#include "shell/options/FormOption.h"
#include "shell/original/FormOriginalMenu.h"
#include "shell/start/FormVesmarMain.h"
#include "shopreports/ambrel/VesmarAnalyzeForAmbrelFm.h"
#include "shopreports/brisel/VesmarAnalyzeForBriselFm.h"
#include "shopreports/carnow/VesmarAnalyzeForCarnowFm.h"
#include "shopreports/carnow/VesmarAnalyzeForCarnowFm2.h"
#include "shopreports/carnow/VesmarTargetEditorForCarnowFm.h"
#include "shopreports/cobalto/VesmarAnalyzeForCobaltoFm.h"
#include "shopreports/crew/VesmarRankingCrewConfigDlg.h"
#include "shopreports/crew/VesmarRankingCrewFm.h"
#include "shopreports/distribution/VesmarDistributionTotalFm.h"
#include "shopreports/dorvel/VesmarStaffTotal_ForDORVEL.h"
#include "shopreports/druvan/VesmarAnalyzeForDruvanFm.h"
#include "shopreports/frellin/VesmarAnalyzeForFrellinFm.h"
#include "shopreports/grenna/VesmarAnalyzeForGrennaFm.h"
#include "shopreports/gvxn/VesmarCustomerListForGVXNFm.h"
#include "shopreports/kelvo/VesmarAnalyzeForKelvoFm.h"
#include "shopreports/lumeri/VesmarAnalyzeForLumeriFm.h"
#include "shopreports/melrin/VesmarAnalyzeForMelrin_StaffDailyFm.h"
#include "shopreports/melrin/VesmarAnalyzeForMelrin_StaffTotalFm.h"
#include "shopreports/melrin/VesmarAnalyzeForMelrin_YearTotalFm.h"
#include "shopreports/nelva/VesmarTikiBreezeFm.h"
#include "shopreports/orvanto/VesmarAnalyzeForOrvantoFm.h"
#include "shopreports/ostavia/VesmarAnalyzeForOstaviaFm.h"
#include "shopreports/pelmora/VesmarAnalyzeForPelmoraWorkFm.h"
#include "shopreports/queno/VesmarAnalyzeForQUENOFm.h"
#include "shopreports/solvane/VesmarAnalyzeForSolvaneFm.h"
#include "shopreports/sorbe/VesmarNo1OfTodayConfigFm.h"
#include "shopreports/sorbe/VesmarNo1OfTodayFm.h"
#include "shopreports/tamsel/VesmarAnalyzeForTamselFm.h"
#include "shopreports/tarvik/VesmarAnalyzeForTarvikFm.h"
#include "shopreports/tulu/VesmarAnalyzeForTuluFm.h"
#include "shopreports/umbrio/VesmarAnalyzeOfUmbrio1Fm.h"
#include "shopreports/vandry/VesmarAnalyzeForVandry1.h"
#include "shopreports/vandry/VesmarAnalyzeForVandry2Fm.h"
#include "shopreports/vandry/VesmarAnalyzeForVandry3Fm.h"
#include "shopreports/vantro/VesmarSlipListForVantroFm.h"
#include "shopreports/vivelo/VesmarItemTotalForViveloFm.h"
#include "shopreports/vivelo/VesmarStaffTotalForViveloFm.h"
#include "shopreports/wupo/VesmarDestributedMenuTotalFm.h"
#include "shopreports/zelvik/VesmarAnalyzeForZelvikFm.h"
#include "ui/controls/FileDialogs.h"
#include "ui/controls/StringGrid.h"
#include "ui/printing/VesmarPrintDlg.h"

#include <QTabWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QImage>
#include <QTemporaryDir>

#include <memory>

namespace {

// The reception page with the first row of a list selected.
TFormFront* LayoutSweepFront(TLayoutSweep& s, bool inShop) {
  // The page comes up first, so the grid chosen below belongs to the page in front when a caller
  // goes on to click one of its buttons.
  s.Main()->ShowFrontPage();
  TFormFront* front = GetFormFront();
  // Settling, customer information and the registered customer's reservation pass true and work on
  // GridInShop; the simplified editor and the settled slips pass false and work on GridDone.
  TStringGrid* grid = inShop ? front->GridInShop : front->GridDone;
  // Two entries click the same ButtonEdit, and the grid made active here is all that differs in
  // how they prepare the page: GridInShop leads to settling, GridDone to a settled slip.
  front->SetActiveGrid(grid);
  // Row 0 is not counted as a slip, so a grid with RowCount 1 is an empty list. The selection is
  // then left as it was, and the page is returned all the same, so a caller can't take it for
  // granted that a slip is selected.
  if (grid->RowCount() > 1) grid->SetRow(1);
  return front;
}

// A purchase order of the first supplier with a line of each of its first items.
std::unique_ptr<TOrder> LayoutSweepOrder() {
  // The supplier is null when the list is missing or empty. The order is still made in that case,
  // so whoever needs the supplier has to test order->Supplier(), as the mail entry does before it
  // builds its sheet.
  TSupplier* supplier = SupplierList && SupplierList->Count() > 0 ? SupplierList->GetItem(0) : nullptr;
  auto order = TOrder::NewForSupplier(supplier);
  if (ItemMenuList)
    for (TVesmarMenuItem* item : *ItemMenuList) {
      // The count is tested before a line is added, so the order stops at 30 lines: with 45 items
      // the first 30 go in and the 31st pass leaves the loop. A shorter list gives one line per
      // item, a missing list none.
      if (order->Items()->Count() >= 30) break;
      auto line = TOrderItem::NewFromItem(item);
      // One piece of each item, set while the line is still held here; after the move below this
      // pointer no longer gives access to it.
      line->OrderCount = 1;
      order->Items()->AddLine(std::move(line));
    }
  return order;
}

// Clicks a button of a modal form (by object name).
void LayoutSweepClick(QDialog& form, const char* name) {
  // The lookup takes both the object name and the TXvButton type. When nothing matches, nothing is
  // clicked and no error is raised, so after renaming a button the entries that name it have to be
  // changed too, or they go on checking the form without the step they are meant to take.
  if (auto* b = form.findChild<TXvButton*>(QString::fromLatin1(name))) b->Click();
}

// The shared salary objects with the score catalogue, and a sample slip of every row kind
// (an automatic row with a range branch among them), in the template list beside the salon's
// own systems.
TQaSalarySlip* LayoutSweepSalarySlip() {
  // This comes first because SalaryTemplates is used a few lines below, and several salary entries
  // hand the same global list to their dialogs straight after calling this function.
  if (!SalaryTemplates) InitializeSalaryGlobals();
  // The catalogue is built only while it is missing or empty, so repeated calls from the salary
  // entries don't fill it twice. The variable names are filled after it and together with it.
  if (!SalaryScoreItems || SalaryScoreItems->Count() == 0) {
    BuildSalaryScoreItems();
    FillVariableNames();
  }
  // The pointer is kept between calls, so the salary entries share one sample slip. What an editor
  // changes in it is seen by the entries after it, which is why the entry for the total row edits
  // a copy.
  static TQaSalarySlip* sample = nullptr;
  // On the first call the pointer is null and not in the list, so the slip is built. Later calls
  // find it and skip the block. Should the list have dropped it, the old pointer is only compared
  // here, not followed, and a new slip takes its place.
  if (SalaryTemplates->IndexOf(sample) < 0) {
    auto* slip = new TQaSalarySlip;
    slip->Caption = QStringLiteral("技術者給与体系");
    slip->EmployeeCode = QStringLiteral("0001");
    slip->EmployeeName = QStringLiteral("見本 花子");
    // Adds a row at the end of the slip and returns it for further settings. The order of the
    // calls below is part of the contract: 0 is the heading, 1 the base pay, 2 the automatic
    // technique share, 3 the blank row and 4 the total. The editor entries fetch rows 2 and 4 by
    // position, so a new row belongs after these five.
    const auto add = [slip](const QString& caption, uint8_t type, uint8_t valueType) {
      auto* row = new TQaSalaryRow;
      row->Caption = caption;
      row->RowType = type;
      row->ValueType = valueType;
      slip->Rows()->Add(row);
      return row;
    };
    add(QStringLiteral("支給"), srHeading, svManual);
    add(QStringLiteral("基本給"), srAmount, svManual)->Value = Currency(200000);
    TQaSalaryRow* rate = add(QStringLiteral("技術歩合"), srAmount, svAuto);
    TQaSimpleRangeSelector selector;
    selector.ParamName = QStringLiteral("技術売上");
    // Four bands that meet at their limits: 0 to 100,000, 100,000 to 200,000, 200,000 to 300,000
    // and 300,000 to 400,000. Each band has its own expression with the single symbol 技術売上, the
    // same name the selector branches on.
    for (int i = 0; i < 4; ++i) {
      auto* node = new TQaRangeNode;
      node->SetMin(100000.0 * i);
      node->SetMax(100000.0 * (i + 1));
      node->Expression()->Symbols()->Add(TQaCalcSymbol::CreateFromText(QStringLiteral("技術売上")));
      selector.Ranges()->Add(node);
    }
    // The selector is handed over after the loop, when its parameter name and all four bands are
    // set; it is a local of this block and ends with it.
    rate->Expression()->SetSelector(&selector);
    add(QString(), srBlank, svManual);
    add(QStringLiteral("支給合計"), srTotal, svAuto);
    // At most twelve score items, fewer when the catalogue is shorter. They take the catalogue's
    // captions in order with the values 0, 1000, 2000 and so on up to 11000, so the first one
    // shows zero. release() gives up the new item's pointer to the slip's list.
    for (int i = 0; i < 12 && i < SalaryScoreItems->Count(); ++i)
      slip->Score()->Items()->Add(TQaScoreItem::CreateValue(SalaryScoreItems->GetItem(i)->Caption, 1000.0 * i).release());
    // The slip joins the templates only when it is complete. Being in this list is also what lets
    // the row selection and the slip editors, which are given SalaryTemplates, offer it, and what
    // the test at the top looks for on the next call.
    SalaryTemplates->Add(slip);
    sample = slip;
  }
  return sample;
}

// Last month's salary: stored slips with figures, made as the salon generator makes them
// when the salon has none (an installation seeded for one day).
int LayoutSweepLastSalaryMonth(int& year) {
  // The step back is taken from the first of the month. In January it gives month 12 of the year
  // before, so the year can't be taken from today's date and is returned through the parameter
  // beside the month.
  const TDateTime lastMonth = IncMonth(StartOfTheMonth(Date()), -1);
  year = YearOf(lastMonth);
  TVesmarSalaryProject project;
  project.Year = year;
  project.Month = MonthOf(lastMonth);
  // The project is loaded only to see whether slips are there. Figures are generated when the load
  // returns 1 or brings no slips; stored slips are left as they are. The project isn't loaded
  // again afterwards, because the callers take just the year and month and have their page load
  // the slips.
  if (GetDModuleSalary()->LoadProject(&project) == 1 || project.Slips()->Count() == 0) GenDataWriteSalary(Date());
  return project.Month;
}

}  // namespace

// The registry the driver runs through from first to last, passing each entry's name, opening
// function and picture name to TLayoutSweep::Run. Entries share one process, one main window, the
// global Environment and many page objects, so an entry that changes a sheet, a switch or stored
// data should put it back before it returns. An entry written with two members leaves Picture at
// its default.
const std::vector<TLayoutSweepWindow>& LayoutSweepWindows() {
  // The table is built once, on the first call, and the reference returned stays valid until the
  // program ends. Building it opens no window: the page getters stand inside the lambdas and run
  // when the sweep calls them, by which time the main window is up.
  static const std::vector<TLayoutSweepWindow> windows{
      // The main window's pages and what their buttons open.
      {QStringLiteral("今日のお店"), [](TLayoutSweep& s) { s.ShowMainPage(QStringLiteral("ButtonToday")); }},
      {QStringLiteral("受付と予約"), [](TLayoutSweep& s) { s.Walk(LayoutSweepFront(s, true)); }, QStringLiteral("reception")},
      {QStringLiteral("受付と予約 > 清算"),
       [](TLayoutSweep& s) {
         // The row has to be chosen before the handlers and the click below, since ButtonEdit
         // takes its slip from the page and not from an argument.
         TFormFront* front = LayoutSweepFront(s, true);
         // OK of the editor runs the checker and the pay dialog; both are closed with Cancel.
         s.AnswerForm(QStringLiteral("TSlipCheckerDlg"), mrOk);
         // The answers to both forms are registered before the button is clicked, because the
         // click is what brings the forms up. The editor's handler presses its ButtonOK, which
         // leads on to the checker, and that is answered with mrOk.
         s.OnForm(QStringLiteral("TSlipEditor"), [](QDialog& form) { LayoutSweepClick(form, "ButtonOK"); });
         s.ClickPageButton(front, QStringLiteral("ButtonEdit"));
       },
       QStringLiteral("settle")},
      {QStringLiteral("受付と予約 > 伝票追加（簡易精算画面）"),
       [](TLayoutSweep& s) {
         // The simplified editor of a counter with [Front] UseCheapEditor.
         Environment->Front.UseCheapEditor = true;
         // The switch is set in the shared Environment, so it has to be on before the click and
         // covers just this one call.
         s.ClickPageButton(LayoutSweepFront(s, false), QStringLiteral("ButtonAddDone"));
         // Turned off again so that the entries after this one meet the ordinary editor when they
         // add or edit a slip.
         Environment->Front.UseCheapEditor = false;
       },
       QStringLiteral("cheap-editor")},
      {QStringLiteral("受付と予約 > 顧客情報"),
       [](TLayoutSweep& s) { s.ClickPageButton(LayoutSweepFront(s, true), QStringLiteral("ButtonCustomerInfo")); },
       QStringLiteral("customer")},
      {QStringLiteral("受付と予約 > 清算済み伝票"),
       [](TLayoutSweep& s) { s.ClickPageButton(LayoutSweepFront(s, false), QStringLiteral("ButtonEdit")); }},
      {QStringLiteral("予約一覧"),
       [](TLayoutSweep& s) {
         // The reservation book is opened through the main window with the reception page as its
         // origin, and the page is checked as it first appears. The walk comes after that, since
         // its clicks may leave the page in another state.
         s.Main()->ShowReserveBook(GetFormFront());
         s.CheckMain();
         s.Walk(GetFormReserve(), GetFormFront());
       },
       QStringLiteral("reserve_book")},
      {QStringLiteral("予約一覧 > 予約追加 > 詳細検索"),
       [](TLayoutSweep& s) {
         s.Main()->ShowReserveBook(GetFormFront());
         // ButtonSearch sits inside the dialog that ButtonAdd opens, so it can be pressed only
         // from a handler that runs while TReserveDlg is up. The handler is therefore in place
         // before the click on the next line.
         s.OnForm(QStringLiteral("TReserveDlg"), [](QDialog& form) { LayoutSweepClick(form, "ButtonSearch"); });
         s.ClickPageButton(GetFormReserve(), QStringLiteral("ButtonAdd"));
       }},
      {QStringLiteral("予約一覧 > 予約追加 > メニュー追加"),
       [](TLayoutSweep& s) {
         s.Main()->ShowReserveBook(GetFormFront());
         // The same nesting as in the entry above with another inner button: ButtonAdd opens
         // TReserveDlg, and the handler presses ButtonAddMenu in it.
         s.OnForm(QStringLiteral("TReserveDlg"), [](QDialog& form) { LayoutSweepClick(form, "ButtonAddMenu"); });
         s.ClickPageButton(GetFormReserve(), QStringLiteral("ButtonAdd"));
       }},
      {QStringLiteral("予約一覧 > 登録済みの顧客の予約"),
       [](TLayoutSweep& s) {
         // A reservation of the reception page's first customer: the reading, name and
         // telephone number in their boxes, the previous visits in the tree.
         TFormFront* front = LayoutSweepFront(s, true);
         // Row 1 is the row LayoutSweepFront selects. Without a slip in that row the reservation
         // stays empty and the dialog is opened all the same, so its layout is checked even on a
         // day without customers in the shop.
         TVesmarSlip* slip = TFormFront::RowSlip(front->GridInShop, 1);
         auto reserve = TReserveItem::New();
         if (slip) {
           auto customer = TCustomer::New();
           // A customer is looked up by shop and number together, and the shop is the customer's
           // own, taken from the slip, not the one this PC belongs to. The reservation gets the
           // customer only when the load succeeds.
           if (GetDModuleCustomer()->LoadCustomer(CustomerShopID(slip->Customer()), slip->Customer()->ID(), customer.get()))
             reserve->AssignCustomer(customer.get());
         }
         GetReserveDlg()->Execute(reserve.get());
       }},
      {QStringLiteral("顧客管理"), [](TLayoutSweep& s) { s.Walk(GetFormCustomerAdmin()); }},
      // The mailbox with its receive panel up after a receive.
      {QStringLiteral("メール一覧（受信後）"),
       [](TLayoutSweep& s) {
         TFormMailList* page = GetFormMailList();
         s.ShowPage(page, GetFormCustomerAdmin());
         // The state after a receive is put together by hand: the text is written into the label
         // and the panel shown, so no mail has to be fetched. The four-digit count makes the
         // message about as long as it gets on a busy day.
         page->LabelReceiveMsg->setText(QStringLiteral("1,234 件の新着メールを受信しました"));
         page->PanelReceive->show();
         s.CheckMain();
         // The panel is hidden after the check, so this made-up message isn't left standing on the
         // page.
         page->PanelReceive->hide();
       }},
      // The campaign list's wizard sheet (the hub's walk shows its list sheet).
      {QStringLiteral("DM一覧 > 目的別DM作成"),
       [](TLayoutSweep& s) {
         TFormActionList* page = GetFormActionList();
         s.ShowPage(page, GetFormCustomerAdmin());
         // The sheet is changed after ShowPage, so what the page showed on opening is not what
         // this entry is about; the CheckMain that follows looks at the wizard sheet. The list
         // sheet is put back at the end.
         page->PageMain->setCurrentWidget(page->SheetDMTool);
         s.CheckMain();
         page->PageMain->setCurrentWidget(page->SheetDM);
       }},
      {QStringLiteral("レジ"), [](TLayoutSweep& s) { s.Walk(GetFormPosReg()); }},
      {QStringLiteral("レジ > 伝票一覧"), [](TLayoutSweep& s) { s.Walk(GetFormSlipListForPosReg(), GetFormPosReg()); }},
      {QStringLiteral("伝票一覧"), [](TLayoutSweep& s) {
         // The list is opened for today first, and the walk then takes the page that call has
         // filled.
         OpenSlipList(Date(), nullptr, nullptr);
         s.Walk(GetFormSlipList());
       }},
      {QStringLiteral("データ管理"), [](TLayoutSweep& s) { s.Walk(GetFormDataAdmin()); }},
      // The monthly target list (its walk opens the editor on the shop's January) with the
      // item settings of its menu and the editor of a staff member on the chosen-month tab.
      {QStringLiteral("データ管理 > 目標入力 > 成績項目の設定"), [](TLayoutSweep& s) {
         TFormMonthlyDataList* page = GetFormMonthlyDataList();
         s.ShowPage(page, GetFormDataAdmin());
         // The menu's handler is called directly with the staff item as its argument, so no pop-up
         // menu has to be opened and answered.
         page->popShopTargetSettingClick(page->popStaffTargetSetting);
       }},
      {QStringLiteral("データ管理 > 目標入力 > 個人目標（指定月）"), [](TLayoutSweep& s) {
         TFormMonthlyDataList* page = GetFormMonthlyDataList();
         s.ShowPage(page, GetFormDataAdmin());
         // The tab is chosen on the editor before it opens, because the click below doesn't come
         // back to this code until the editor is closed. Index 0 is restored at the end for the
         // entries that open the same editor later.
         GetTargetEditor()->TabsRefer->setCurrentIndex(2);
         // ButtonTargetClick takes no argument, so the grid's current cell is what tells it which
         // target to open. The last column with row 1 is chosen for that, and both are set before
         // the call.
         page->GridTotal->SetCol(page->GridTotal->ColCount() - 1);
         page->GridTotal->SetRow(1);
         page->ButtonTargetClick();
         GetTargetEditor()->TabsRefer->setCurrentIndex(0);
       }},
      // The evaluation dialogs: the template editor (behind the administration's second sheet)
      // and a sheet of the default value list, which the hub's list opens only with a template.
      {QStringLiteral("データ管理 > 評価項目 > 評価表追加"), [](TLayoutSweep& s) {
         TFormEstimateAdmin* page = GetFormEstimateAdmin();
         s.ShowPage(page, GetFormDataAdmin());
         // AddTemplateClick is called while the second sheet is in front, as when staff press the
         // button there; the first sheet is put back once the editor has closed.
         page->PageMain->setCurrentIndex(1);
         page->AddTemplateClick();
         page->PageMain->setCurrentIndex(0);
       }},
      {QStringLiteral("データ管理 > 評価入力 > 評価開始"), [](TLayoutSweep&) {
         auto templ = TEstimateDocument::New();
         templ->SetCaption(QStringLiteral("評価表"));
         // Add returns the position of the new category, and GetItem fetches it from the list
         // again, so the items below go into the category the template holds. The cast brings back
         // the concrete type that gives access to Items().
         auto* category = static_cast<TEstimationCategory*>(
             templ->Categories()->GetItem(templ->Categories()->Add(TEstimationCategory::NewWithID(1, QStringLiteral("接客")))));
         // Three items numbered 1 to 3, each with a line break in its caption, so the sheet has to
         // give every row the height of two lines.
         for (int id = 1; id <= 3; ++id)
           category->Items()->Add(TEstimation::NewWithID(id, QStringLiteral("評価項目 %1\r\n二行目").arg(id)));
         // As the list opens it: one staff member evaluating another, the first item answered.
         TStaff* writer = ActiveStaffList && ActiveStaffList->Count() > 0 ? ActiveStaffList->GetItem(0) : nullptr;
         // With two or more active staff members the second is evaluated by the first. With one,
         // writer and target are the same person; with none, both are null and the sheet is made
         // without names.
         TStaff* target = ActiveStaffList && ActiveStaffList->Count() > 1 ? ActiveStaffList->GetItem(1) : writer;
         // The dialog edits a sheet made from the template and not the template itself. The sheet
         // is declared before the dialog gets its bare pointer and lives until the end of the
         // entry, so it is there for the whole of Execute.
         auto sheet = TEstimateDocument::CreateFromTemplate(templ.get(), writer, target);
         // One answer is filled in and the other two are left open, so the check sees an answered
         // row and unanswered rows side by side. The positions 0 and 0 exist because the template
         // was given one category with three items.
         sheet->Categories()->GetItem(0)->Items()->GetItem(0)->Value = 4;
         TEstimateDocumentEditor* dlg = GetEstimateDocumentEditor();
         dlg->SetDocument(sheet.get());
         dlg->Execute();
       },
       QStringLiteral("evaluation")},
      // The goods pages' dialogs that their buttons open only with a row or a choice.
      {QStringLiteral("入出庫履歴 > 在庫の調整 > 商品の入出庫"),
       [](TLayoutSweep& s) {
         s.ShowPage(GetFormStockList(), GetFormDataAdmin());
         GetFormStockList()->StockEntryClick(2);
       }},
      {QStringLiteral("入出庫履歴 > 履歴の修正"),
       [](TLayoutSweep&) {
         auto movement = TVesmarStockHistory::New();
         // The movement is made in memory and not read from the history. It takes the first goods
         // item when there is one; with an empty or missing item list the editor opens on a
         // movement without an item.
         if (ItemMenuList && ItemMenuList->Count() > 0) {
           movement->SetID(ItemMenuList->GetItem(0)->ID());
           movement->SetItem(ItemMenuList->GetItem(0));
         }
         // Both counts are filled, so the incoming and the outgoing side of the editor each have a
         // figure to show.
         movement->InCount = 1;
         movement->OutCount = 1;
         movement->InKind = 3;
         movement->OutKind = 4;
         SimpleStockEditor()->Execute(movement.get());
       }},
      {QStringLiteral("入出庫履歴 > 印刷プレビュー"),
       [](TLayoutSweep& s) {
         // The preview works on the grid of the stock page. The page is therefore shown first, its
         // grid handed to the print form next, and Preview called last.
         s.ShowPage(GetFormStockList(), GetFormDataAdmin());
         GetFormStockListPrint()->SetGrid(GetFormStockList()->GridData);
         GetFormStockListPrint()->Preview();
       }},
      {QStringLiteral("注文書一覧 > 注文書修正"),
       [](TLayoutSweep&) {
         // The order belongs to this entry, and the dialog is given a bare pointer to it. Holding
         // it in a local keeps it alive until Execute has returned.
         auto order = LayoutSweepOrder();
         GetMakeOrderDlg()->Execute(order.get());
       }},
      {QStringLiteral("注文書作成 > プレビュー"),
       [](TLayoutSweep&) {
         auto order = LayoutSweepOrder();
         GetFormOrderPrint()->Preview(order.get());
       }},
      {QStringLiteral("商品管理 > 商品の追加"),
       [](TLayoutSweep&) {
         // A new item made in memory, so the dialog opens the same way whatever goods the
         // installation has.
         auto item = TVesmarMenuItem::NewWithKind(1);
         item->SetID(999999);
         GetItemInfoDlg()->Execute(item.get(), 2);
       }},
      {QStringLiteral("商品管理 > 一覧印刷"), [](TLayoutSweep&) { StockPrintDlg()->Execute(); }},
      {QStringLiteral("商品管理 > 一覧印刷 > 印刷プレビュー"),
       [](TLayoutSweep&) {
         TFormItemListPrint* report = GetFormItemListPrint();
         report->SetShop(nullptr);
         // The option dialog of the entry above isn't used here, so what the report needs is set
         // by hand: the shop is left open with null, and the list is built before Preview lays it
         // out.
         report->BuildList();
         report->Preview();
       }},
      {QStringLiteral("入出庫集計 > 印刷"),
       [](TLayoutSweep& s) {
         s.ShowPage(GetFormItemTotal(), GetFormDataAdmin());
         // The dialog works on the totals held by the page, so the page has to be shown before
         // they are asked for.
         ItemTotalPrintDlg()->Execute(GetFormItemTotal()->Totals());
       }},
      {QStringLiteral("入出庫集計 > 印刷 > 印刷プレビュー"),
       [](TLayoutSweep& s) {
         s.ShowPage(GetFormItemTotal(), GetFormDataAdmin());
         // The print dialog stays closed here. Its source is set and its options applied by direct
         // calls, in this order because ApplyOptions takes no argument, and the preview comes last
         // so that it finds both done.
         ItemTotalPrintDlg()->Source = GetFormItemTotal()->Totals();
         ItemTotalPrintDlg()->ApplyOptions();
         FormItemTotalPrint()->Preview();
       }},
      {QStringLiteral("商品検索 > 検索実行"),
       [](TLayoutSweep& s) {
         s.ShowPage(GetFormSearchItem(), GetFormDataAdmin());
         // The search runs before the walk, so the walk meets the page with its results and not
         // only with its empty search fields.
         GetFormSearchItem()->ButtonRunClick();
         s.Walk(GetFormSearchItem(), GetFormDataAdmin());
       }},
      {QStringLiteral("棚卸詳細 > 設定"), [](TLayoutSweep&) { ItemTotalConfigDlg()->Execute(); }},
      {QStringLiteral("棚卸詳細 > 印刷プレビュー"),
       [](TLayoutSweep& s) {
         s.ShowPage(GetFormItemTotal2(), GetFormDataAdmin());
         // The preview uses the detail page's own grid, so this line has to come after ShowPage
         // and before Preview.
         GetFormItemTotal2Print()->SetGrid(GetFormItemTotal2()->GridItem);
         GetFormItemTotal2Print()->Preview();
       }},
      {QStringLiteral("データ管理 > 商品ラベル"), [](TLayoutSweep&) { GetItemCountEditor()->Execute(); }},
      {QStringLiteral("注文書一覧 > メール内容"),
       [](TLayoutSweep&) {
         // The folder with both files is removed when this object goes out of scope at the end of
         // the entry, so the viewer can read them for as long as it is open.
         QTemporaryDir dir;
         const QString body = dir.filePath(QStringLiteral("Mail.htm")), log = dir.filePath(QStringLiteral("Mail.log"));
         QFile b(body), l(log);
         const auto order = LayoutSweepOrder();
         // open is tested before the supplier, so Mail.htm is created in either case: with the
         // order sheet in it when there is a supplier, empty when there is none. The viewer then
         // still finds a file under the path it is given.
         if (b.open(QIODevice::WriteOnly) && order->Supplier()) b.write(order->MakeHTMLSheet().toUtf8());
         // A short mail server dialogue with its line ends, enough for the log side of the viewer
         // to have several lines.
         if (l.open(QIODevice::WriteOnly)) l.write("220 ready\r\nEHLO vesmar\r\n250 OK\r\n");
         // Both files are closed before the viewer is opened, because what was written may still
         // be in the buffers of the QFile objects until then.
         b.close();
         l.close();
         GetMailViewer()->Execute(body, log);
       }},
      // Direct mail's address printing: the layout's settings as labels and as post cards, and
      // the previews of both on two customers.
      {QStringLiteral("ラベル印刷設定"), [](TLayoutSweep&) { GetPrintLabelConfigDlg()->Execute(); }},
      {QStringLiteral("ラベル印刷設定 > ハガキ"), [](TLayoutSweep& s) {
         s.OnForm(QStringLiteral("TPrintLabelConfigDlg"), [](QDialog& form) {
           // The cast relies on the handler being registered under this very class name. The
           // choice is made while the dialog is open, so the layout changes from labels to post
           // cards before the sweep's eyes and not ahead of it.
           static_cast<TPrintLabelConfigDlg&>(form).RadioPostCard->setChecked(true);
         });
         GetPrintLabelConfigDlg()->Execute();
         // The dialog object is kept by its getter, so the post card choice would still be there
         // the next time it opens. Labels are chosen again for the entries that follow.
         GetPrintLabelConfigDlg()->RadioLabel->setChecked(true);
       }},
      {QStringLiteral("DM印刷-ラベル"), [](TLayoutSweep&) {
         TCustomerList list;
         // Customers 1 and 2 of this PC's shop are tried. One that can't be loaded is left out, so
         // the list may hold two, one or no customers, and the preview is opened in each case.
         for (int id : {1, 2}) {
           auto c = TCustomer::New();
           if (GetDModuleCustomer()->LoadCustomer(Environment->ShopID, id, c.get())) list.Add(std::move(c));
         }
         GetFormLabelPrint()->SetCustomerList(&list);
         GetFormLabelPrint()->Preview();
         // The print form outlives this entry while the list is a local, so the form's pointer is
         // cleared before the list is destroyed. The post card entry below does the same.
         GetFormLabelPrint()->SetCustomerList(nullptr);
       }},
      {QStringLiteral("DM印刷-はがき"), [](TLayoutSweep&) {
         TCustomerList list;
         auto c = TCustomer::New();
         if (GetDModuleCustomer()->LoadCustomer(Environment->ShopID, 1, c.get())) list.Add(std::move(c));
         GetFormDMPostCardPrint()->SetCustomerList(&list);
         GetFormDMPostCardPrint()->Preview();
         GetFormDMPostCardPrint()->SetCustomerList(nullptr);
       }},
      // The campaign editor with two customers, as an e-mail campaign and as a post card.
      {QStringLiteral("ダイレクトメール作成"), [](TLayoutSweep&) {
         // The same editor is opened twice, each time on a new campaign: first with e-mail as its
         // medium, then with the post card. The medium is set before Execute, since the call
         // returns only when the editor is closed.
         for (uint8_t media : {uint8_t(dmEmail), uint8_t(dmPostCard)}) {
           auto campaign = TDMAction::New();
           campaign->MediaType = media;
           for (int id : {1, 2}) {
             auto c = TCustomer::New();
             if (GetDModuleCustomer()->LoadCustomer(Environment->ShopID, id, c.get())) campaign->Customers()->Add(std::move(c));
           }
           GetDMActionEditor()->Execute(campaign.get(), false);
           // The wait stands inside the loop, ahead of the point where this pass's campaign is
           // destroyed and the editor is opened on the next one.
           WaitForPastDMLoader();
         }
       }},
      // The design editor's windows: the template gallery, the text input and the print preview.
      {QStringLiteral("テンプレート一覧"), [](TLayoutSweep&) {
         TFormDrawTemplateGallery gallery;
         gallery.Execute();
       }},
      {QStringLiteral("文章の入力"), [](TLayoutSweep&) {
         TMemoDlg memo;
         memo.Execute();
       }},
      {QStringLiteral("デザイン > 印刷プレビュー"), [](TLayoutSweep& s) {
         // The page is declared before the preview that is given its address. Locals are destroyed
         // in reverse order, so the preview goes first and doesn't outlive the page.
         TXvDrawPanel page;
         page.SetMMWidth(10000);
         page.SetMMHeight(14800);
         TFormXvDrawPreview preview;
         preview.Execute(&page);
         s.Check(&preview);
       }},
      // The design editor of a campaign with a text and a picture, the picture chosen (the
      // picture's pane under the item list), then the text, then the canvas tab.
      {QStringLiteral("デザインエディタ"), [](TLayoutSweep& s) {
         // The editor gets its settings file in a temporary folder, so nothing a user has stored
         // changes how it opens. The folder is declared before the editor and is therefore removed
         // after it.
         QTemporaryDir dir;
         TFormXvDrawEditor editor(nullptr, dir.filePath(QStringLiteral("editor.ini")));
         editor.SetDesignName(QStringLiteral("春のご案内"));
         auto* text = new TXvDrawTextItem(editor.Page());
         text->SetText(QStringLiteral("謹賀新年"));
         text->show();
         editor.PlaceNewItem(text);
         // The picture is drawn here and saved first because AddFromFile takes a path. The test
         // needs no image file of its own, and the file disappears with the temporary folder.
         QImage image(240, 160, QImage::Format_RGB32);
         image.fill(QColor(250, 200, 120));
         const QString picture = dir.filePath(QStringLiteral("flower.png"));
         image.save(picture);
         editor.AddFromFile(picture);
         // The picture just added is taken to be the last of the page's items, so nothing may be
         // placed on the page between AddFromFile and this line. Selecting it brings up the
         // picture's pane for the first check.
         editor.Page()->SelectItem(editor.Page()->Items().last());
         editor.show();
         s.Check(&editor, QStringLiteral("デザインエディタ"));
         // Selecting the other item changes the pane beside the canvas, so the same window is
         // checked again. Each of the three checks has a name of its own, which keeps their
         // failures apart in the driver's list.
         editor.Page()->SelectItem(text);
         s.Check(&editor, QStringLiteral("デザインエディタ > 文章"));
         editor.PageRight->setCurrentIndex(1);
         s.Check(&editor, QStringLiteral("デザインエディタ > キャンバス"));
       },
       QStringLiteral("design_editor")},
      // The design editor's panes at the editor's pane width, each kind of item's sheet.
      {QStringLiteral("デザイン > ツール"), [](TLayoutSweep& s) {
         TXvDrawPanel page;
         page.SetMMWidth(10000);
         page.SetMMHeight(14800);
         auto* text = new TXvDrawTextItem(&page);
         text->SetText(QStringLiteral("謹賀新年"));
         auto* shape = new TXvDrawShapeItem(&page);
         auto* picture = new TXvDrawPictureItem(&page);
         // The panes stand alone here and not inside the editor, so each is given its size by hand
         // before it is checked: all three are 282 wide. They are declared after the page they
         // work on and are destroyed before it.
         TFormDrawItemProperty items;
         items.resize(282, 560);
         // The three items are of different classes, and a braced list needs one element type,
         // hence the casts to the common base. The class name becomes part of the check's name, so
         // a failure shows which kind of item it belongs to.
         for (TXvDrawItem* item : {static_cast<TXvDrawItem*>(text), static_cast<TXvDrawItem*>(shape),
                                   static_cast<TXvDrawItem*>(picture)}) {
           items.SetItem(item);
           s.Check(&items, QStringLiteral("アイテムのプロパティ > ") + item->ClassName());
         }
         TFormDrawPanelProperty canvas;
         canvas.resize(282, 300);
         canvas.SetPanel(&page);
         s.Check(&canvas, QStringLiteral("キャンバスのプロパティ"));
         TFormItemList list;
         list.resize(282, 200);
         list.SetPanel(&page);
         s.Check(&list, QStringLiteral("オブジェクト一覧"));
       }},
      // The cash book's entry dialog with its money count (the walk of the hub opens each alone).
      {QStringLiteral("経費一覧 > 経費管理 > 金額入力"),
       [](TLayoutSweep& s) {
         // The money count is opened from within the entry dialog, so its button is pressed by a
         // handler that is registered before ButtonAddOut brings TCostDlg up.
         s.OnForm(QStringLiteral("TCostDlg"), [](QDialog& form) { LayoutSweepClick(form, "ButtonBrowse"); });
         s.ShowPage(GetFormCostList());
         s.ClickPageButton(GetFormCostList(), QStringLiteral("ButtonAddOut"));
       },
       QStringLiteral("money")},
      // The file chooser of every export and import, as the program makes it.
      {QStringLiteral("ファイルの選択"),
       [](TLayoutSweep& s) {
         // The dialog is built by the function the program itself uses, but it is checked without
         // being run, so no file is chosen or written. The unique_ptr deletes it at the end of the
         // entry.
         const std::unique_ptr<QFileDialog> dialog =
             MakeFileDialog(nullptr, QStringLiteral("エクスポート"),
                            QStringLiteral("CSVファイル(*.csv)|*.csv|XMLファイル(*.xml)|*.xml|全てのファイル|*"),
                            QStringLiteral("顧客一覧.csv"), TFileDialogMode::Save);
         s.Check(dialog.get(), QStringLiteral("エクスポート"));
       },
       QStringLiteral("file_dialog")},
      {QStringLiteral("データ送受信"), [](TLayoutSweep& s) {
         s.ShowMainPage(QStringLiteral("ButtonCommunicate"));
         // The page is whatever the main button has just brought to the front, so it is asked for
         // after ShowMainPage. The cast gives null when the active page is not a TFormCustomChild.
         s.Walk(qobject_cast<TFormCustomChild*>(ActivePage()));
       }},
      // The master send with the ranking data offered (both [Ranking] switches on).
      {QStringLiteral("データの送信 > マスター（ランキングデータ）"), [](TLayoutSweep&) {
         TRankingEnv& ranking = Environment->Ranking;
         // ranking is a reference to the live settings, while this is a full copy, taken before
         // the switches are changed. Written as a reference too, it would change along with them
         // and there would be nothing to restore.
         const TRankingEnv kept = ranking;
         ranking.UseGlobalRanking = ranking.RankingMaster = true;
         GetSendDlg()->ExecuteMaster(true);
         // Assigning through the reference puts the whole group back in Environment, whatever
         // values the two switches had before.
         ranking = kept;
       }},
      {QStringLiteral("オリジナル"), [](TLayoutSweep& s) {
         s.ShowMainPage(QStringLiteral("ButtonOriginal"));
         s.Walk(qobject_cast<TFormCustomChild*>(ActivePage()));
       }, QStringLiteral("shop_reports")},
      // The shop-report sheets, whose panels the salon's settings may hide.
      {QStringLiteral("オリジナル > スタッフ別成績集計表"),
       [](TLayoutSweep& s) { s.Walk(GetFormAnalyzeForFrellin(), GetFormOriginalMenu()); }},
      {QStringLiteral("オリジナル > スタッフ集計表"),
       [](TLayoutSweep& s) { s.Walk(GetFormStaffTotal_Melrin(), GetFormOriginalMenu()); }},
      {QStringLiteral("オリジナル > 個人別実績表"),
       [](TLayoutSweep& s) { s.Walk(GetFormStaffDaily_Melrin(), GetFormOriginalMenu()); }},
      {QStringLiteral("オリジナル > 成績集計表"),
       [](TLayoutSweep& s) { s.Walk(GetFormAnalyzeForTamsel(), GetFormOriginalMenu()); }},
      {QStringLiteral("オリジナル > 年間集計表 (Melrin)"),
       [](TLayoutSweep& s) { s.Walk(GetFormAnalyzeForMelrin_YearTotal(), GetFormOriginalMenu()); }},
      {QStringLiteral("オリジナル > 来店動機分析"),
       [](TLayoutSweep& s) { s.Walk(GetFormAnalyzeForCobalto(), GetFormOriginalMenu()); }},
      {QStringLiteral("オリジナル > 売上趨勢表"),
       [](TLayoutSweep& s) { s.Walk(GetFormAnalyzeForAmbrel(), GetFormOriginalMenu()); }},
      {QStringLiteral("オリジナル > 給与成績表"),
       [](TLayoutSweep& s) { s.Walk(GetFormStaffTotalForVivelo(), GetFormOriginalMenu()); }},
      {QStringLiteral("オリジナル > 店販集計表"),
       [](TLayoutSweep& s) { s.Walk(GetFormItemTotalForVivelo(), GetFormOriginalMenu()); }},
      {QStringLiteral("オリジナル > ティキブリーズ集計表"),
       [](TLayoutSweep& s) { s.Walk(GetFormTikiBreeze(), GetFormOriginalMenu()); }},
      {QStringLiteral("オリジナル > 本日のNO.1"),
       [](TLayoutSweep& s) { s.Walk(GetFormNo1OfToday(), GetFormOriginalMenu()); }},
      {QStringLiteral("本日のNO.1 > 設定"), [](TLayoutSweep&) { GetNo1OfTodayConfigDlg()->Execute(); }},
      {QStringLiteral("オリジナル > 売上日集計"),
       [](TLayoutSweep& s) { s.Walk(GetFormAnalyzeForCarnow(), GetFormOriginalMenu()); }},
      {QStringLiteral("売上日集計 > 店舗目標"), [](TLayoutSweep&) { GetTargetEditorForCarnow()->Execute(); }},
      {QStringLiteral("オリジナル > スタッフ別作業量集計"),
       [](TLayoutSweep& s) { s.Walk(GetFormAnalyzeForCarnow2(), GetFormOriginalMenu()); }},
      {QStringLiteral("オリジナル > 各店集計表"),
       [](TLayoutSweep& s) { s.Walk(GetFormAnalyzeForOrvanto(), GetFormOriginalMenu()); }},
      {QStringLiteral("オリジナル > 商品販売"),
       [](TLayoutSweep& s) { s.Walk(GetFormDistributedMenuTotal(), GetFormOriginalMenu()); }},
      {QStringLiteral("オリジナル > 年間集計表"),
       [](TLayoutSweep& s) { s.Walk(GetFormAnalyzeOfUmbrio1(), GetFormOriginalMenu()); }},
      {QStringLiteral("オリジナル > 集計表 (Grenna)"),
       [](TLayoutSweep& s) { s.Walk(GetFormAnalyzeForGrenna(), GetFormOriginalMenu()); }},
      {QStringLiteral("オリジナル > 集計表 (QUENO)"),
       [](TLayoutSweep& s) { s.Walk(GetFormAnalyzeForQUENO(), GetFormOriginalMenu()); }},
      {QStringLiteral("オリジナル > 年間集計"),
       [](TLayoutSweep& s) { s.Walk(GetFormAnalyzeForVandry1(), GetFormOriginalMenu()); }},
      {QStringLiteral("オリジナル > 店舗集計 (Vandry)"),
       [](TLayoutSweep& s) { s.Walk(GetFormAnalyzeForVandry2(), GetFormOriginalMenu()); }},
      {QStringLiteral("オリジナル > 個人集計 (Vandry)"),
       [](TLayoutSweep& s) { s.Walk(GetFormAnalyzeForVandry3(), GetFormOriginalMenu()); }},
      {QStringLiteral("オリジナル > スタッフ別集計表 (Dorvel)"),
       [](TLayoutSweep& s) { s.Walk(GetFormStaffTotal_ForDorvel(), GetFormOriginalMenu()); }},
      {QStringLiteral("オリジナル > スタッフ別売上"),
       [](TLayoutSweep& s) { s.Walk(GetFormDistributionTotal(), GetFormOriginalMenu()); }},
      {QStringLiteral("オリジナル > 成績集計表 (Zelvik)"),
       [](TLayoutSweep& s) { s.Walk(GetFormAnalyzeForZelvik(), GetFormOriginalMenu()); }},
      {QStringLiteral("オリジナル > 作業売上集計表"),
       [](TLayoutSweep& s) { s.Walk(GetFormAnalyzeForPelmoraWork(), GetFormOriginalMenu()); }},
      {QStringLiteral("オリジナル > スタッフ別成績集計表 (Kelvo)"),
       [](TLayoutSweep& s) { s.Walk(GetFormAnalyzeForKelvo(), GetFormOriginalMenu()); }},
      {QStringLiteral("オリジナル > 成績集計表 (Solvane)"),
       [](TLayoutSweep& s) { s.Walk(GetFormAnalyzeForSolvane(), GetFormOriginalMenu()); }},
      {QStringLiteral("オリジナル > 成績集計表 (Solvane, 項目選択)"),
       [](TLayoutSweep& s) {
         TFormAnalyzeForSolvane* page = GetFormAnalyzeForSolvane();
         s.ShowPage(page, GetFormOriginalMenu());
         // The panel's state on arrival isn't known, as the walk of the entry above has clicked
         // this page's buttons. The button is used only when the panel is closed, so the check
         // sees it open either way.
         if (!page->FieldPanelOpen()) page->ButtonSelectFieldsClick();
         s.CheckMain();
         page->ButtonCloseFields1Click();
       }},
      {QStringLiteral("オリジナル > 成績集計表 (Tarvik)"),
       [](TLayoutSweep& s) { s.Walk(GetFormAnalyzeForTarvik(), GetFormOriginalMenu()); }},
      {QStringLiteral("オリジナル > スタッフ集計表 (Druvan)"),
       [](TLayoutSweep& s) { s.Walk(GetFormAnalyzeForDruvan1(), GetFormOriginalMenu()); }},
      {QStringLiteral("オリジナル > スタッフ集計表 (Druvan, 項目選択)"),
       [](TLayoutSweep& s) {
         TFormAnalyzeForDruvan1* page = GetFormAnalyzeForDruvan1();
         s.ShowPage(page, GetFormOriginalMenu());
         // As on the Solvane page: the panel is opened only if it isn't open already, checked, and
         // closed again for later visits.
         if (!page->FieldPanelOpen()) page->ButtonSelectFieldsClick();
         s.CheckMain();
         page->ButtonCloseFields1Click();
       }},
      {QStringLiteral("オリジナル > スタッフ集計表 (Lumeri)"),
       [](TLayoutSweep& s) { s.Walk(GetFormAnalyzeForLumeri(), GetFormOriginalMenu()); }},
      {QStringLiteral("オリジナル > 成績一覧"),
       [](TLayoutSweep& s) { s.Walk(GetFormAnalyzeForTulu(), GetFormOriginalMenu()); }},
      {QStringLiteral("オリジナル > 顧客リスト"),
       [](TLayoutSweep& s) { s.Walk(GetFormCustomerListForGVXN(), GetFormOriginalMenu()); }},
      // The ten-day report with its grid shown (after 適用).
      {QStringLiteral("オリジナル > 売上旬報"), [](TLayoutSweep& s) {
         TFormAnalyzeForBrisel* page = GetFormAnalyzeForBrisel();
         page->ButtonApplyClick();
         s.Walk(page, GetFormOriginalMenu());
       }},
      {QStringLiteral("オリジナル > スタッフ成績（Ostavia）"),
       [](TLayoutSweep& s) { s.Walk(GetFormAnalyzeForOstavia(), GetFormOriginalMenu()); }},
      {QStringLiteral("オリジナル > 伝票一覧"),
       [](TLayoutSweep& s) { s.Walk(GetFormSlipListForVantro(), GetFormOriginalMenu()); }},
      {QStringLiteral("オリジナル > 伝票一覧 > 印刷プレビュー"),
       [](TLayoutSweep& s) {
         s.ShowPage(GetFormSlipListForVantro(), GetFormOriginalMenu());
         TVesmarPrintParam param;
         // The flag is set on the parameters before the call and asks PrintSlipList for its
         // preview; no print dialog of the page is involved.
         param.Preview = true;
         GetFormSlipListForVantro()->PrintSlipList(nullptr, &param);
       }},
      {QStringLiteral("オリジナル > スタッフMVP"),
       [](TLayoutSweep& s) { s.Walk(GetFormRankingCrew(), GetFormOriginalMenu()); }},
      {QStringLiteral("スタッフMVP > 設定"), [](TLayoutSweep&) { GetRankingCrewConfigDlg()->Execute(); }},
      {QStringLiteral("集計と分析"), [](TLayoutSweep& s) {
         s.ShowMainPage(QStringLiteral("ButtonAnalyze"));
         s.Walk(qobject_cast<TFormCustomChild*>(ActivePage()));
       }},
      // The ranking pages with their field panels open (the period pages and the monthly ones;
      // the shop-report menu's staff page of its own).
      {QStringLiteral("集計と分析 > ランキング"), [](TLayoutSweep& s) {
         // The getters return different page classes, so the element type is written out as their
         // common base for the loop to treat them alike. A further ranking page joins by being
         // added to this list.
         for (TFormRankingBase* page : std::initializer_list<TFormRankingBase*>{
                  GetFormRankingShop(), GetFormRankingStaff(), GetFormRankingShopGlobal(),
                  GetFormRankingStaffGlobal(), GetFormRankingStaffForReports()}) {
           ShowPage(page, GetFormAnalyze());
           // The panel is opened after the page is shown and before the walk, so the walk meets
           // the narrower table beside the open panel.
           page->SetFieldPanelOpen(true);
           s.Walk(page, GetFormAnalyze());
         }
       }},
      {QStringLiteral("集計と分析 > 再来率集計"),
       [](TLayoutSweep& s) { s.Walk(GetFormReturnRate(), GetFormAnalyze()); }},
      {QStringLiteral("再来率の設定"), [](TLayoutSweep&) { GetReturnRateConfigDlg()->Execute(); }},
      {QStringLiteral("集計と分析 > 曜日・時間帯別集計"),
       [](TLayoutSweep& s) { s.Walk(GetFormTimeDistribution(), GetFormAnalyze()); }},
      {QStringLiteral("集計と分析 > 来店間隔と客単価"),
       [](TLayoutSweep& s) { s.Walk(GetFormCycleAndSales(), GetFormAnalyze()); }},
      // The score chart (its chart sheet fitted and at its own size) and its item dialog.
      {QStringLiteral("集計と分析 > 成績チャート図"),
       [](TLayoutSweep& s) {
         s.Walk(GetFormChart(), GetFormAnalyze());
         // The walk may end on another sheet, so the chart sheet is chosen again before the chart
         // is switched to its own size and the page shown in that state.
         GetFormChart()->PageMain->setCurrentWidget(GetFormChart()->SheetChart);
         GetFormChart()->ButtonChartNormal->Click();
         s.ShowPage(GetFormChart());
         // Nothing is checked after this click; it only returns the chart to the fitted view for
         // whoever opens the page next.
         GetFormChart()->ButtonChartFit->Click();
       }},
      {QStringLiteral("項目の選択"), [](TLayoutSweep&) { GetChartScoreItemSelectDlg()->Execute(); }},
      // The target analysis with its warning and with the analysis, the team score chart as the
      // score chart.
      {QStringLiteral("集計と分析 > 目標と実績"),
       [](TLayoutSweep& s) { s.Walk(GetFormTargetAnalyze(), GetFormAnalyze()); }},
      // The month's shop target stored as entered, so the day grid runs to the month's totals
      // and the chart has its axes (figures in the millions).
      {QStringLiteral("集計と分析 > 目標と実績（目標あり）"),
       [](TLayoutSweep& s) {
         const int year = YearOf(Date()), month = MonthOf(Date());
         auto target = TVesmarScore::NewForOwner(sotShop);
         // The items have to exist before the lines below can look them up by caption.
         target->InitItems();
         // The target's number is made from the year and month, the same pair that SaveTarget is
         // given below.
         target->SetID(EncodeYearMonth(year, month));
         target->Status = sisDone;
         // Each caption is looked up separately, and one the item list doesn't have is passed
         // over, so a salon with other score items still gets the page shown. The two sales items
         // are set as Currency, the customer count below as an integer.
         for (const char* caption : {"技術売上", "総売上"})
           if (TVesmarGeneralItem* item = target->Items()->FindByCaption(QString::fromUtf8(caption)))
             item->SetValue(TScoreVariant(Currency(12000000)));
         if (TVesmarGeneralItem* item = target->Items()->FindByCaption(QStringLiteral("客数")))
           item->SetValue(TScoreVariant(int32_t(1200)));
         // The number is worked out once and used for saving and deleting alike. When no current
         // shop is set, the shop from the settings takes its place.
         const int shop = CurrentShop ? CurrentShop->ID() : Environment->ShopID;
         // The page reads its targets from the database, so the order matters: save, load again,
         // then show. Loading before the save would show the month without a target.
         GetDModuleMonthly()->SaveTarget(shop, year, month, target.get());
         GetFormTargetAnalyze()->RunLoadData();
         s.ShowPage(GetFormTargetAnalyze(), GetFormAnalyze());
         // The stored month is taken out again by the same shop, year and month, so the target
         // made for this entry doesn't remain in the figures of those that follow.
         GetDModuleMonthly()->DeleteTarget(sotShop, shop, year, month);
       },
       QStringLiteral("target_analyze")},
      {QStringLiteral("集計と分析 > 成績チャート（四班）"),
       [](TLayoutSweep& s) {
         s.Walk(GetFormGVXChart(), GetFormAnalyze());
         GetFormGVXChart()->PageMain->setCurrentWidget(GetFormGVXChart()->SheetChart);
         // The steps are those of the score chart: own size, show, and then the fitted view again
         // without another check.
         GetFormGVXChart()->ButtonChartNormal->Click();
         s.ShowPage(GetFormGVXChart());
         GetFormGVXChart()->ButtonChartFit->Click();
       }},
      // The partner organisation's daily report, as the reception page opens it, and its
      // target editor.
      {QStringLiteral("受付と予約 > 日報"),
       [](TLayoutSweep& s) { s.Walk(GetFormDailyReportForGVX(), GetFormFront()); }},
      // The month by the four teams from the analysis menu (its target input opens the editor).
      {QStringLiteral("集計と分析 > 四班集計"),
       [](TLayoutSweep& s) { s.Walk(GetFormMonthlyReportForGVX(), GetFormAnalyze()); }, QStringLiteral("team_report")},
      // The comparisons with the organisation's averages.
      {QStringLiteral("集計と分析 > 全国平均"),
       [](TLayoutSweep& s) { s.Walk(GetFormNationalAverage(), GetFormAnalyze()); }},
      {QStringLiteral("集計と分析 > 客数分析"),
       [](TLayoutSweep& s) { s.Walk(GetFormGVXGatheringAnalyze(), GetFormAnalyze()); }},
      {QStringLiteral("集計と分析 > 単価分析"),
       [](TLayoutSweep& s) { s.Walk(GetFormGVXSalesAnalyze(), GetFormAnalyze()); }},
      {QStringLiteral("四班の目標"),
       [](TLayoutSweep&) {
         TGVXTarget target;
         GetGVXTargetEditor()->Execute(&target);
       }},
      {QStringLiteral("集計と分析 > 郵便番号別集計と推移"),
       [](TLayoutSweep& s) {
         // One page serves several breakdowns of the customers, told apart by the type passed
         // here. It has to be set before the walk, which takes the page as it finds it; the entry
         // below uses the same page with type 1.
         GetFormTransitionOfCustomer()->ShowWithType(GetFormAnalyze(), 6);
         s.Walk(GetFormTransitionOfCustomer(), GetFormAnalyze());
       }},
      {QStringLiteral("集計と分析 > 職業別集計と推移 > 来店一覧"),
       [](TLayoutSweep& s) {
         TFormTransitionOfCustomer* page = GetFormTransitionOfCustomer();
         page->ShowWithType(GetFormAnalyze(), 1);
         // The slip list is opened for the row selected in the totals, and the button gets no
         // other hint, so the first row below the heading is chosen before the click.
         page->GridTotal->SetRow(1);
         s.ClickPageButton(page, QStringLiteral("ButtonSlipList"));
       }},
      {QStringLiteral("集計と分析 > 売上推移"),
       [](TLayoutSweep& s) {
         s.Walk(GetFormTransitionOfTotal(), GetFormAnalyze());
         s.ShowPage(GetFormTransitionOfTotal(), GetFormAnalyze());  // the picture, walked before or not
       }, QStringLiteral("sales_transition")},
      // This year against last year: its sheets, the shop list with the item panel open, and
      // the wait window of the staff tables.
      {QStringLiteral("集計と分析 > 昨年対比"), [](TLayoutSweep& s) {
         TFormCompareLastYear* page = GetFormCompareLastYear();
         s.Walk(page, GetFormAnalyze());
         // The walk clicks through the page and may leave another sheet in front or the item panel
         // open. Both are brought to a known state here before the page is shown for its picture.
         page->PageCompareLastYear->setCurrentWidget(page->SheetData);
         if (page->FieldsPanelCurrentWidth() > 0) page->ButtonCloseFields1Click();
         s.ShowPage(page, GetFormAnalyze());  // the picture: the table with its 合計 column
         page->PageCompareLastYear->setCurrentWidget(page->SheetShop);
         // The panel's width tells whether it is open: 0 means closed. It was closed above for the
         // table, and the shop list is to be seen with it open, so it is opened only when it has
         // no width.
         if (page->FieldsPanelCurrentWidth() == 0) page->ButtonSelectFieldsClick();
         s.ShowPage(page, GetFormAnalyze());
         // The panel and the sheet are put back, so later entries find the page on SheetData with
         // the panel closed.
         page->ButtonCloseFields1Click();
         page->PageCompareLastYear->setCurrentWidget(page->SheetData);
       }, QStringLiteral("compare_last_year")},
      // The mail settings on their connection tab (scripts/screenshots.sh).
      {QStringLiteral("メール一覧 > メール設定 > 接続"), [](TLayoutSweep& s) {
         s.OnForm(QStringLiteral("TMailConfigDlg"), [&s](QDialog& form) {
           // The dialog's first tab widget is looked up by type. Should the form have none, the
           // tab isn't changed and the form is still checked as it stands.
           if (auto* tabs = form.findChild<QTabWidget*>()) tabs->setCurrentIndex(1);
           // The handler makes this check itself, under its own name, because the tab has just
           // been changed while the dialog is open.
           s.Check(&form, QStringLiteral("接続"));
         });
         // The dialog is opened by the same function the program uses. The handler above has to be
         // registered by then.
         EditSendMailSettings();
       }, QStringLiteral("mail_settings")},
      // The customers of a campaign made from the day's reservations: the list with its
      // last-visit column.
      {QStringLiteral("予約一覧 > DM作成 > 顧客リスト"), [](TLayoutSweep& s) {
         s.Main()->ShowReserveBook(GetFormFront());
         s.OnForm(QStringLiteral("TDMActionEditor"), [&s](QDialog& form) {
           auto& editor = static_cast<TDMActionEditor&>(form);
           // The customer sheet is put in front inside the open editor and checked at once under
           // its own name. The cast to the editor's class rests on the handler being registered
           // for TDMActionEditor.
           editor.PageMain->setCurrentWidget(editor.SheetCustomers);
           s.Check(&form, QStringLiteral("顧客リスト"));
         });
         s.ClickPageButton(GetFormReserve(), QStringLiteral("ButtonDM"));
       }, QStringLiteral("dm_customers")},
      {QStringLiteral("昨年対比の処理中"), [](TLayoutSweep& s) {
         TXvWaitDialog& wait = GetDModuleCompareLastYear()->WaitDialog;
         // The wait window is started without any work behind it, just to be looked at. Its form
         // is asked for after Start, and Finish below takes it away again so that it doesn't stay
         // in front of the next windows.
         wait.Start();
         s.Check(wait.Form(), QStringLiteral("昨年対比の処理中"));
         wait.Finish(true);
       }},
      {QStringLiteral("集計と分析 > 技術客比率"),
       [](TLayoutSweep& s) { s.Walk(GetFormTransitionOfTechRate(), GetFormAnalyze()); }},
      // Claims, the staff-by-menu totals in both modes with their settings, the prepaid cards
      // with the preview of their print.
      {QStringLiteral("集計と分析 > クレーム分析"),
       [](TLayoutSweep& s) { s.Walk(GetFormClaimAnalyze(), GetFormAnalyze()); }},
      {QStringLiteral("集計と分析 > スタッフ別技術メニュー集計"),
       [](TLayoutSweep& s) {
         // One page serves both kinds of menu. The mode is set before each of the two walks, so
         // neither entry depends on which of them ran last.
         GetFormStaffMenuTotal()->SetMode(0);
         s.Walk(GetFormStaffMenuTotal(), GetFormAnalyze());
       }},
      {QStringLiteral("集計と分析 > スタッフ別店販メニュー集計"),
       [](TLayoutSweep& s) {
         GetFormStaffMenuTotal()->SetMode(1);
         s.Walk(GetFormStaffMenuTotal(), GetFormAnalyze());
       }},
      {QStringLiteral("メニュー集計設定"), [](TLayoutSweep&) { GetFormStaffMenuTotalCfg()->Execute(0); }},
      {QStringLiteral("集計と分析 > プリペイド集計"),
       [](TLayoutSweep& s) { s.Walk(GetFormPrepaidSummary(), GetFormAnalyze()); }},
      {QStringLiteral("プリペイド一覧印刷プレビュー"), [](TLayoutSweep&) {
         TFormPrepaidSummaryPrint* report = GetFormPrepaidSummaryPrint();
         report->Title = QStringLiteral("プリペイド販売集計");
         // The report takes over whatever the page's grid holds at this moment; this entry neither
         // shows nor loads the page. The entry above walks it, and so should stay in front of this
         // one.
         report->SetGrid(GetFormPrepaidSummary()->GridPrepaid);
         report->Preview();
       }},
      {QStringLiteral("集計と分析 > 作業量集計"),
       [](TLayoutSweep& s) { s.Walk(GetFormWorkAnalyze(), GetFormAnalyze()); }},
      // The yearly totals by month and by month and visit type.
      {QStringLiteral("集計と分析 > 年間集計"), [](TLayoutSweep& s) {
         TFormTotalOfYear* page = GetFormTotalOfYear();
         // The page is walked once without and once with the split by visit type. The box is set
         // before LoadTerm, so the figures are loaded for the state the box shows.
         for (const bool byVisitType : {false, true}) {
           page->CBoxVisitType->setChecked(byVisitType);
           page->LoadTerm();
           s.Walk(page, GetFormAnalyze());
         }
         // Left unticked, which is the state the first pass of the loop started from.
         page->CBoxVisitType->setChecked(false);
       }},
      // Moved cartes, customer categorisation and the range editor with the default count bands.
      {QStringLiteral("集計と分析 > 移動カルテ集計表"),
       [](TLayoutSweep& s) { s.Walk(GetFormMoveCarte(), GetFormAnalyze()); }},
      {QStringLiteral("集計と分析 > 顧客区分別集計表"),
       [](TLayoutSweep& s) { s.Walk(GetFormCustomerCategorize(), GetFormAnalyze()); }},
      {QStringLiteral("範囲項目編集"), [](TLayoutSweep&) {
         // The bands are declared before the editor and filled before SetRanges hands over their
         // address, so they are complete when the editor opens and still exist when it is
         // destroyed.
         TNumberedList bands(true);
         GetDModuleAnalyze()->LoadCustomerCategoryRanges(Environment->ShopID, &bands, nullptr, 0);
         // This dialog has no shared instance: Create returns a new one that the entry owns, and
         // the unique_ptr deletes it after Execute. The salary editors further down are handled in
         // the same way.
         const std::unique_ptr<TRangeEditor> editor(TCustomSmallDlg::Create<TRangeEditor>());
         editor->SetHeaderText(QStringLiteral("来店回数範囲設定"));
         editor->SetRanges(&bands);
         editor->Execute();
       }},
      {QStringLiteral("集計・分析オプション"), [](TLayoutSweep& s) { s.Walk(GetFormAnalyzeOption(), GetFormOption()); }},
      {QStringLiteral("集計項目の編集"), [](TLayoutSweep&) {
         const std::unique_ptr<TLargeCategoryAnalyzeItem> item = TLargeCategoryAnalyzeItem::New();
         GetLargeCategoryAnalyzeItemDlg()->Execute(item.get());
       }},
      {QStringLiteral("店舗日集計"), [](TLayoutSweep& s) { s.Walk(GetFormShopDailyTotal()); }},
      {QStringLiteral("期間集計"), [](TLayoutSweep& s) {
         // The page is the one the daily entry above has just walked in the mode it had. An entry
         // for the daily view that is added after this one should set its mode itself.
         GetFormShopDailyTotal()->SetTotalMode(1);
         s.Walk(GetFormShopDailyTotal());
       }},
      {QStringLiteral("材料比率設定"), [](TLayoutSweep&) { GetMaterialCostRateDlg()->Execute(); }},
      // The chain's allowance tables, each kind (the executive table is the widest).
      {QStringLiteral("金額表"), [](TLayoutSweep&) {
         // Kinds 0 to 3 are opened one after the other in the same viewer; each Execute has to be
         // closed before the next kind comes up.
         for (int kind : {0, 1, 2, 3}) GetNelvaArrayViewer()->Execute(kind);
       }},
      {QStringLiteral("お店の設定"), [](TLayoutSweep&) { EditShopDayCopy(TodayShopData()); }},
      // The daily total list (the analysis menu's walk opens its first tab) with the register
      // columns, and its technique-category tab.
      {QStringLiteral("日集計一覧 > レジ金"), [](TLayoutSweep& s) {
         TFormDailyTotalList* page = GetFormDailyTotalList();
         // The box is ticked before the page is shown, because there is no separate CheckMain
         // here: the columns have to be in place when ShowPage brings the page up. The tick is
         // taken away afterwards.
         page->CBoxShowReg->setChecked(true);
         s.ShowPage(page);
         page->CBoxShowReg->setChecked(false);
       }},
      {QStringLiteral("日集計一覧 > 技術分類別"), [](TLayoutSweep& s) {
         TFormDailyTotalList* page = GetFormDailyTotalList();
         // As above, the tab is chosen before ShowPage, and the first tab is put back for later
         // visits.
         page->TabsMain->setCurrentIndex(1);
         s.ShowPage(page);
         page->TabsMain->setCurrentIndex(0);
       }},
      // The income statement of this month (the list's walk opens it only where the PC may edit).
      {QStringLiteral("損益計算 > 損益計算書"), [](TLayoutSweep&) {
         // The statement is made empty for the current shop and this month, then filled from the
         // database, then opened. It belongs to this entry and is deleted when the editor has
         // closed.
         const std::unique_ptr<TIncomeStatement> statement =
             TIncomeStatement::CreateFor(CurrentShop, YearOf(Date()), MonthOf(Date()));
         GetDModuleCost()->LoadIncomeStatement(statement.get());
         GetIncomeStatementEditor()->Execute(statement.get());
       }},
      {QStringLiteral("オプション"), [](TLayoutSweep& s) {
         s.ShowMainPage(QStringLiteral("ButtonApOption"));
         s.Walk(GetFormOption());
       }},
      {QStringLiteral("今日のお店（ボタン）"), [](TLayoutSweep& s) {
         s.ShowMainPage(QStringLiteral("ButtonToday"));
         s.Walk(qobject_cast<TFormCustomChild*>(ActivePage()));
       }},
      // The tool panel and the status bar.
      {QStringLiteral("ツールパネル > 顧客検索"),
       [](TLayoutSweep& s) {
         s.Main()->ShowFrontPage();
         // The customer box is searched for among the main window's children. Where the main
         // window has none, the entry ends after showing the reception page.
         if (auto* box = s.Main()->findChild<TFrameCustomer*>()) {
           // The search key is written as typed text, without choosing anything from the box's
           // list. A single kana is enough to match many readings, so the result has rows to show.
           box->HComboKey->setEditText(QStringLiteral("さ"));
           box->ButtonRunClick();
         }
       }},
      // The salary menu and the pages it opens (the project page with its print dialog).
      {QStringLiteral("給与管理"), [](TLayoutSweep& s) {
         s.ShowMainPage(QStringLiteral("ButtonSalary"));
         s.Walk(GetFormSalaryMenu());
       }},
      // The project page's score table with its field panel open.
      {QStringLiteral("給与計算 > 成績表"), [](TLayoutSweep& s) {
         TFormSalaryProject* page = GetFormSalaryProject();
         s.ShowPage(page, GetFormSalaryMenu());
         // The panel is opened with the score sheet in front and checked there. Afterwards the
         // panel is closed and the salary sheet put back, in the state the later payroll entries
         // start from.
         page->PageMain->setCurrentWidget(page->SheetScore);
         page->ButtonSelectFieldsClick();
         s.CheckMain();
         page->ButtonCloseFields1Click();
         page->PageMain->setCurrentWidget(page->SheetSalary);
       }},
      // The editors of the salary model, each on the sample slip.
      {QStringLiteral("給与 > 計算式"), [](TLayoutSweep&) {
         // Row 2 is the automatic technique share, the only row of the sample that was given a
         // range selector, so the expression edited here is one of a branching row.
         TQaSalaryRow* row = LayoutSweepSalarySlip()->Rows()->GetItem(2);
         std::unique_ptr<TQaExpressionEditor> dlg(TCustomSmallDlg::Create<TQaExpressionEditor>());
         dlg->Execute(row->Expression()->GetCurrentExpression());
       }},
      {QStringLiteral("給与 > 給与計算項目（範囲で分岐）"), [](TLayoutSweep&) {
         TQaSalaryRow* row = LayoutSweepSalarySlip()->Rows()->GetItem(2);
         std::unique_ptr<TQaSalaryExpressionEditor> dlg(TCustomSmallDlg::Create<TQaSalaryExpressionEditor>());
         dlg->Execute(row->Expression());
       }},
      {QStringLiteral("給与 > 給与計算項目（通常の計算）"), [](TLayoutSweep&) {
         // Called for what it sets up and not for the slip: the score catalogue and the variable
         // names have to be there before a symbol is made from the text 技術売上 below.
         LayoutSweepSalarySlip();
         // A new expression with one symbol and no selector, so the editor opens in its plain
         // form, where the entry above shows it with the range branch.
         TQaSalaryExpression expression;
         expression.Expression()->Symbols()->Add(TQaCalcSymbol::CreateFromText(QStringLiteral("技術売上")));
         std::unique_ptr<TQaSalaryExpressionEditor> dlg(TCustomSmallDlg::Create<TQaSalaryExpressionEditor>());
         dlg->Execute(&expression);
       }},
      {QStringLiteral("給与 > 範囲設定"), [](TLayoutSweep& s) {
         LayoutSweepSalarySlip();
         // The list starts empty, so the wizard is seen as it looks when ranges are set up for the
         // first time. The handler then presses the preview button and checks the form a second
         // time.
         TQaRangeNodeList ranges;
         QString name = QStringLiteral("技術売上");
         std::unique_ptr<TQaRangeWizard> dlg(TCustomSmallDlg::Create<TQaRangeWizard>());
         // With the preview shown as well.
         s.OnForm(QStringLiteral("TQaRangeWizard"), [&s](QDialog& form) {
           LayoutSweepClick(form, "ButtonPreview");
           s.Check(&form);
         });
         dlg->Execute(name, &ranges);
       }},
      {QStringLiteral("給与 > 明細行（金額）"), [](TLayoutSweep&) {
         TQaSalarySlip* slip = LayoutSweepSalarySlip();
         std::unique_ptr<TQaSalaryRowEditor> dlg(TCustomSmallDlg::Create<TQaSalaryRowEditor>());
         // The editor gets the whole slip as well as the row it edits, and it gets it first,
         // because Execute returns only when the dialog is closed.
         dlg->Slip = slip;
         dlg->Execute(slip->Rows()->GetItem(2));
       }},
      {QStringLiteral("給与 > 明細行（合計）"), [](TLayoutSweep&) {
         TQaSalarySlip* slip = LayoutSweepSalarySlip();
         TQaSalaryRow total;
         // The total row is copied before its kind is changed on the next line, so neither that
         // change nor anything the editor does reaches the sample slip the other salary entries
         // share.
         total.Assign(slip->Rows()->GetItem(4));
         total.TotalValueType = 0;
         std::unique_ptr<TQaSalaryRowEditor> dlg(TCustomSmallDlg::Create<TQaSalaryRowEditor>());
         dlg->Slip = slip;
         dlg->Execute(&total);
       }},
      {QStringLiteral("給与 > 明細行の選択"), [](TLayoutSweep&) {
         LayoutSweepSalarySlip();
         std::unique_ptr<TQaSalaryRowSelector> dlg(TCustomSmallDlg::Create<TQaSalaryRowSelector>());
         dlg->ExecuteTemplates(SalaryTemplates);
       }},
      {QStringLiteral("給与 > 給与明細書"), [](TLayoutSweep&) {
         TQaSalarySlip* slip = LayoutSweepSalarySlip();
         std::unique_ptr<TQaSalarySlipEditor> dlg(TCustomSmallDlg::Create<TQaSalarySlipEditor>());
         // Both lists are set before Execute. They are the global ones, which
         // LayoutSweepSalarySlip has made sure of on the line that fetched the slip.
         dlg->TemplateList = SalaryTemplates;
         dlg->RowLibrary = SalaryTemplateRows;
         dlg->Execute(slip);
       }},
      {QStringLiteral("給与 > 給与明細テンプレート"), [](TLayoutSweep&) {
         TQaSalarySlip* slip = LayoutSweepSalarySlip();
         std::unique_ptr<TQaSalarySlipTemplateEditor> dlg(TCustomSmallDlg::Create<TQaSalarySlipTemplateEditor>());
         dlg->SetTemplateList(SalaryTemplates);
         dlg->SetRowLibrary(SalaryTemplateRows);
         dlg->Execute(slip);
       }},
      {QStringLiteral("給与 > 給与項目の選択"), [](TLayoutSweep&) {
         // Only the preparation matters here: the selection dialog takes no list from this entry,
         // so the global templates and score items have to be filled before it opens.
         LayoutSweepSalarySlip();
         GetSalaryRowSelectDlg()->Execute();
       }},
      // The salary ledger folder's pages, shown directly until the salary menu opens them.
      {QStringLiteral("給与 > 給与台帳"), [](TLayoutSweep& s) { s.Walk(GetFormSalaryLedger()); }},
      {QStringLiteral("給与 > 明細一覧"), [](TLayoutSweep& s) { s.Walk(GetFormStaffSalaryList()); }},
      // Last month's slips: the list and a slip (scripts/screenshots.sh).
      {QStringLiteral("給与 > 明細一覧（先月）"), [](TLayoutSweep& s) {
         int year = 0;
         // The helper fills year as well as returning the month, and generates slips if there are
         // none, so it runs before the page is shown and before either value is used.
         const int month = LayoutSweepLastSalaryMonth(year);
         TFormStaffSalaryList* page = GetFormStaffSalaryList();
         ::ShowPage(page, GetFormSalaryMenu());
         // The month is set after the page has been shown, and CheckMain follows it, so what is
         // checked is last month's list.
         page->SetMonth(year, month);
         s.CheckMain();
       }, QStringLiteral("salary_list")},
      {QStringLiteral("給与計算 > 給与明細（先月）"), [](TLayoutSweep& s) {
         int year = 0;
         const int month = LayoutSweepLastSalaryMonth(year);
         TFormSalaryProject* page = GetFormSalaryProject();
         ::ShowPage(page, GetFormSalaryMenu());
         page->OpenMonth(year, month);
         // The row is chosen after OpenMonth, which brings a new set of slips into the grid. The
         // edit button below opens the slip of this row.
         page->GridSalary->SetRow(1);
         s.CheckMain();
         page->ButtonEditSalarySlipClick();
         // The project page is shared with other entries, so it is taken back to the current month
         // in the year its menu holds.
         page->OpenMonth(page->MenuYear, MonthOf(Date()));
       }, QStringLiteral("salary_slip")},
      // The slip print of last month's stored slips (the walk meets this month's, not made yet).
      {QStringLiteral("給与計算 > 印刷（先月）"), [](TLayoutSweep& s) {
         int year = 0;
         const int month = LayoutSweepLastSalaryMonth(year);
         TFormSalaryProject* page = GetFormSalaryProject();
         ::ShowPage(page, GetFormSalaryMenu());
         page->OpenMonth(year, month);
         // The page may have been left on its score sheet by a walk, so the salary sheet is
         // brought to the front before the print button's handler is called.
         page->PageMain->setCurrentWidget(page->SheetSalary);
         page->ButtonPrintClick();
         page->OpenMonth(page->MenuYear, MonthOf(Date()));
       }, QStringLiteral("salary_print")},
      {QStringLiteral("給与 > 月データ確認"), [](TLayoutSweep& s) { s.Walk(GetFormMonthlyDataForNelva()); }},
      // The salary-system page and the simulation (the salary menu will open them), with
      // the sample system.
      {QStringLiteral("給与 > 給与システム設定"), [](TLayoutSweep& s) {
         // The result isn't used; the call is there so that the salary data module exists before
         // the sample and the page are asked for. The simulation below begins in the same way.
         GetDModuleSalary();
         LayoutSweepSalarySlip();
         s.Walk(GetFormSalarySystem());
       }},
      {QStringLiteral("給与 > シミュレーション"), [](TLayoutSweep& s) {
         GetDModuleSalary();
         LayoutSweepSalarySlip();
         TFormSalarySimulation* page = GetFormSalarySimulation();
         // click() and not setChecked(): in Qt a call to setChecked doesn't emit clicked, so the
         // page would not react as it does when staff press the button.
         page->RadioReLoad->click();
         // With no staff in the box the page is walked without a choice. Otherwise the change
         // handler is called by hand, because setCurrentIndex(0) emits no change signal when the
         // first entry is already the current one.
         if (page->ComboStaff->count() > 0) {
           page->ComboStaff->setCurrentIndex(0);
           page->ComboStaffChange();
         }
         s.Walk(page);
       }},
      {QStringLiteral("バージョン情報"), [](TLayoutSweep& s) { s.Main()->popVersion->trigger(); }},
      {QStringLiteral("ボタンのカスタマイズ"), [](TLayoutSweep& s) { s.Main()->CustomizeMainButtons(); }},
      // The caller-ID pop-up, fed as the monitor program feeds it.
      {QStringLiteral("電話着信"), [](TLayoutSweep& s) {
         // The number is passed straight to the controller, under the name "sweep" as its source,
         // so no monitor program has to run. The call returns with the pop-up on screen, and the
         // check can follow directly.
         TFormNumberDisplay* popup = NumberDisplayController()->ShowNumber(QStringLiteral("sweep"), QStringLiteral("0312345678"));
         s.Check(popup);
         // The pop-up comes from the controller and is not deleted here. It is hidden so that it
         // doesn't lie over whatever is opened next.
         popup->hide();
       }},
  };
  return windows;
}
