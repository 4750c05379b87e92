#include "shell/start/MasterHooks.h"

#include "core/model/MenuClasses.h"
#include "core/settings/VesmarEnvironments.h"
#include "database/DModuleMaintenance.h"
#include "database/aggregation/MarzelImportItemDlg.h"
#include "database/exchange/SendDlg.h"
#include "database/utility/DModuleUtility.h"
#include "cards/layouts/CardLayouts.h"
#include "cards/serial/NormalCardSystemFrame.h"
#include "cards/vendor/ZarirCardSystemFrameForQuillon.h"
#include "core/model/CustomerClasses.h"
#include "core/model/ShopClasses.h"
#include "frontdesk/front/SlipEditorFrontServices.h"
#include "frontdesk/info/VesmarCustomerNextMemoViewerFm.h"
#include "frontdesk/reserve/VesmarReserveClasses.h"
#include "frontdesk/reserve/VesmarReserveDlg.h"
#include "frontdesk/reservebook/VesmarReserveConfigFm.h"
#include "master/staff/FormStaffPasswordAdmin.h"
#include "customers/admin/FormCustomerAdmin.h"
#include "customers/admin/MailAddressCheckWizard.h"
#include "customers/editor/CustomerEditorSupport.h"
#include "customers/editor/VesmarCustomerEditorFm.h"
#include "customerlists/CustomerDeleteDlg.h"
#include "customerlists/CustomerListByStaff.h"
#include "customerlists/CustomerListForm.h"
#include "customerlists/CustomerListHooks.h"
#include "customerlists/CustomerListPrint.h"
#include "customerlists/CustomerRanking.h"
#include "customerlists/CustomerRankingPrint.h"
#include "customers/data/VesmarCustomerDm.h"
#include "customers/quicksearch/EasySearchCustomer.h"
#include "customers/quicksearch/EasySearchCustomerDlg.h"
#include "customers/search/VesmarSearch.h"
#include "customers/searchpages/FormCustomerSearchResult.h"
#include "customers/searchpages/SearchCustomerDlg.h"
#include "platform/rtl/SysUtils.h"
#include "shell/options/FormOption.h"
#include "shell/original/FormOriginalMenu.h"
#include "shopreports/brisel/VesmarAnalyzeForBriselFm.h"
#include "shopreports/carnow/VesmarAnalyzeForCarnowDm.h"
#include "shopreports/carnow/VesmarAnalyzeForCarnowFm.h"
#include "shopreports/carnow/VesmarAnalyzeForCarnowFm2.h"
#include "shopreports/frellin/VesmarAnalyzeForFrellinFm.h"
#include "shopreports/melrin/VesmarAnalyzeForMelrin_StaffDailyFm.h"
#include "shopreports/melrin/VesmarAnalyzeForMelrin_StaffTotalFm.h"
#include "shopreports/nelva/VesmarTikiBreezeFm.h"
#include "shopreports/tamsel/VesmarAnalyzeForTamselFm.h"
#include "shopreports/gvxn/VesmarCustomerListForGVXNFm.h"
#include "shopreports/ostavia/VesmarAnalyzeForOstaviaFm.h"
#include "shopreports/tulu/VesmarAnalyzeForTuluFm.h"
#include "analyses/pages/VesmarPrepaidSummaryFm.h"
#include "shopreports/orvanto/VesmarAnalyzeForOrvantoFm.h"
#include "shopreports/umbrio/VesmarAnalyzeOfUmbrio1Fm.h"
#include "shopreports/grenna/VesmarAnalyzeForGrennaFm.h"
#include "shopreports/queno/VesmarAnalyzeForQUENOFm.h"
#include "shopreports/vandry/VesmarAnalyzeForVandry1.h"
#include "shopreports/vandry/VesmarAnalyzeForVandry2Fm.h"
#include "shopreports/vandry/VesmarAnalyzeForVandry3Fm.h"
#include "shopreports/vantro/VesmarSlipListForVantroFm.h"
#include "shopreports/sorbe/VesmarNo1OfTodayFm.h"
#include "shopreports/wupo/VesmarDestributedMenuTotalFm.h"
#include "shopreports/distribution/VesmarDistributionTotalFm.h"
#include "shopreports/dorvel/VesmarStaffTotal_ForDORVEL.h"
#include "shopreports/kelvo/VesmarAnalyzeForKelvoFm.h"
#include "shopreports/solvane/VesmarAnalyzeForSolvaneFm.h"
#include "shopreports/druvan/VesmarAnalyzeForDruvanFm.h"
#include "shopreports/lumeri/VesmarAnalyzeForLumeriFm.h"
#include "shopreports/tarvik/VesmarAnalyzeForTarvikFm.h"
#include "shopreports/pelmora/VesmarAnalyzeForPelmoraWorkFm.h"
#include "shopreports/zelvik/VesmarAnalyzeForZelvikFm.h"
#include "shopreports/crew/VesmarRankingCrewFm.h"
#include "shopreports/ambrel/VesmarAnalyzeForAmbrelFm.h"
#include "shopreports/vivelo/VesmarItemTotalForViveloFm.h"
#include "shopreports/vivelo/VesmarStaffTotalForViveloFm.h"
#include "shopreports/cobalto/VesmarAnalyzeForCobaltoFm.h"
#include "shopreports/melrin/VesmarAnalyzeForMelrin_YearTotalFm.h"
#include "shell/start/AnalysisHooks.h"
#include "analyses/pages/VesmarAnalyzeFm.h"
#include "backoffice/ranking/VesmarRankingFm.h"
#include "shell/start/GoodsHooks.h"
#include "shell/start/TeamHooks.h"
#include "backoffice/cost/VesmarCostListFm.h"
#include "backoffice/ranking/VesmarRankingDm.h"
#include "backoffice/costtotal/VesmarCostTotalFm.h"
#include "backoffice/costtotal/VesmarIncomeStatementFm.h"
#include "backoffice/dailylist/FormDailyTotalList.h"
#include "backoffice/shopdaily/MaterialCostRateDlg.h"
#include "backoffice/shopdaily/ShopDailyEditor.h"
#include "backoffice/staffdaily/VesmarStaffDailyAdminFm.h"
#include "backoffice/staffdaily/VesmarStaffDailyFm.h"
#include "backoffice/staffdaily/VesmarStaffDailyTotalFm.h"
#include "scores/evaluation/VesmarEstimateAdminFm.h"
#include "scores/evaluation/VesmarEstimateListFm.h"
#include "scores/evaluation/VesmarEstimatetTotalFm.h"
#include "scores/targets/VesmarMonthlyDataListFm.h"
#include "salary/pages/VesmarSalaryMenuFm.h"
#include "salary/pages/VesmarSalaryProjectFm.h"
#include "salary/ledger/VesmarSalaryLedgerFm.h"
#include "salary/ledger/VesmarSalaryMonthlyDataCheckForNelva.h"
#include "salary/ledger/VesmarStaffSalaryListFm.h"
#include "salary/system/VesmarSalarySimulationFm.h"
#include "salary/system/VesmarSalarySystemFm.h"

#include <utility>
#include "shell/options/MenuAdjustEntry.h"
#include "shell/taxnotice/FormTaxInformation.h"
#include "shell/options/SlipUtilityDlg.h"
#include "ui/controls/StringGrid.h"
#include "ui/controls/VesmarDialogs.h"
#include "ui/pages/FormCustomChild.h"
#include "customers/postal/PostNoDm.h"
#include "frontdesk/attendance/VesmarAttendanceListFm.h"
#include "frontdesk/attendance/VesmarAttendanceListOfDayFm.h"
#include "frontdesk/attendance/VesmarStaffScheduleListFm.h"
#include "frontdesk/today/VesmarTodayDm.h"
#include "mail/campaigns/FixedWordGalleryEditorFm.h"
#include "mail/campaigns/VesmarDMActionEditorFm.h"
#include "mail/campaigns/VesmarActionDM.h"
#include "mail/campaigns/VesmarActionListFm.h"
#include "scores/team/VesmarGVXReportTools.h"
#include "mail/campaigns/VesmarActions.h"
#include "mail/mailbox/VesmarMailListFm.h"
#include "mail/campaigns/VesmarMailConfigFm.h"
#include "mail/transport/VesmarMailUtils.h"
#include "mail/campaigns/VesmarSendMailDlg.h"
#include "analyses/data/VesmarAnalyzeDm.h"
#include "analyses/pages/VesmarAnalyzeFm.h"
#include "master/admin/FormDataAdmin.h"
#include "master/common/MasterPostNo.h"
#include "master/discounts/FormDiscountAdmin.h"
#include "master/menus/MenuDialogHooks.h"
#include "master/shopdays/FormShopDailyList.h"
#include "master/staff/FormStaffAdmin.h"
#include "shell/fingerprint/FormFingerAuth.h"
#include "slips/editor/DiscountEditor.h"
#include "slips/editor/SlipEditorOther.h"
#include "slips/editor/MenuSelectDlg.h"
#include "slips/editor/SlipConfigDlg.h"
#include "slips/editor/VesmarOffInputDlg.h"
#include "slips/storage/SlipEditorServices.h"
#include "slips/editor/VesmarIntroDlgFm.h"
#include "slips/settle/CounterHandOver.h"
#include "slips/storage/VesmarSlipDm.h"

namespace {

// The postal module's look-up with the editor's apply as its choice handler; false
// (the editor falls back) when its table does not exist or holds nothing for the text.
bool MasterHooksPostal(bool byCode, const QString& text, QWidget* anchor, const TMasterPostNoApply& apply) {
  TDModulePostNo* module = GetDModulePostNo();
  if (!module || !module->PostNoTableExists()) return false;
  module->OnSelectAddress = [apply](TDModulePostNo*, const QString& p1, const QString& p2, const QString& address) {
    apply(p1, p2, address);
  };
  return byCode ? module->PopupAddressesOfPostNo(text, anchor, AllPostNoAddressParts)
                : module->PopupPostNosOfAddress(text, anchor, AllPostNoAddressParts);
}

// "印刷" of the search result page: the ranking's print dialog, then the customer list (the
// addresses) or the figures of the chosen columns of the result.
void MasterHooksPrintSearchResult(TCustomerSearchResult* result, TStringGrid* grid) {
  if (!result || !grid) return;
  if (Environment && Environment->DM.NeedPurpose) {
    // The purpose of each customer print is recorded by the direct-mail part; where the
    // setting asks for it nothing is printed without it.
    ShowMessage(QStringLiteral("この設定では、顧客一覧の印刷に利用目的の登録が必要です。\r\n"
                               "DMの画面が組み込まれるまで、検索結果は印刷できません。"));
    return;
  }
  TCustomerRankingPrintDlg* dlg = GetCustomerRankingPrintDlg();
  dlg->LogFileName = Environment && !Environment->LogDir.isEmpty()
                         ? IncludeTrailingPathDelimiter(Environment->LogDir) + QStringLiteral("CustomerPrint.log")
                         : QString();
  dlg->Param->Orientation = 0;
  dlg->Param->JobTitle = GetFormCustomerSearchResult()->Title();
  QStringList titles;
  for (int c = 0; c < grid->ColCount(); ++c) titles << grid->Cells(c, 0);
  dlg->SetFieldItems(titles);
  dlg->SetFixedCount(2);
  dlg->SetTotalEnabled(false);
  const TCustomerSearchResultEnv env = Environment ? Environment->CustomerSearchResult : TCustomerSearchResultEnv();
  dlg->SetPrintType(env.PrintType);
  dlg->SetPrintCols(env.PrintCols);
  dlg->OnPreview = [result, grid](TVesmarCustomPrintDlg* sender, TVesmarPrintParam* param) {
    auto* d = static_cast<TCustomerRankingPrintDlg*>(sender);
    const QString title = result->GetCaption();
    const QString subTitle = result->Memo.trimmed();
    if (d->PrintType() == 0) {
      TFormCustomerListPrint* report = GetFormCustomerListPrint();
      report->FTitle = title;
      report->FSubTitle = subTitle;
      report->SetCustomers(result->Customers());
      if (param->Preview) report->Preview();
      else report->Print();
    } else {
      TFormCustomerRankingPrint* report = GetFormCustomerRankingPrint();
      report->FTitle = title;
      report->FSubTitle = subTitle;
      report->SetGrid(grid);
      report->SetPrintCols(d->GetPrintCols());
      report->SetShowRankNo(false);
      if (param->Preview) report->Preview();
      else report->Print();
    }
    if (Environment) {
      Environment->CustomerSearchResult.PrintType = static_cast<uint8_t>(d->PrintType());
      Environment->CustomerSearchResult.PrintCols = d->GetPrintCols();
      SaveCustomerSearchResultEnv(Environment->CustomerSearchResult);
    }
  };
  dlg->OnPrint = dlg->OnPreview;
  dlg->Execute();
}

// The customer hub's list pages, and what those pages open of other folders.
void InstallCustomerListHooks() {
  SetCustomerAdminOpener(QStringLiteral("ButtonCustomerList"),
                         [](TFormCustomerAdmin* hub) { ShowPage(GetFormCustomerList(), hub); });
  SetCustomerAdminOpener(QStringLiteral("ButtonCustomerRanking"),
                         [](TFormCustomerAdmin* hub) { ShowPage(GetFormCustomerRanking(), hub); });
  for (const auto& [button, dateKind] : {std::pair{"ButtonCustomerListByStaff", 0}, std::pair{"ButtonCustomerNextTime", 1}})
    SetCustomerAdminOpener(QString::fromLatin1(button), [dateKind](TFormCustomerAdmin* hub) {
      TFormCustomerListByStaff* page = GetFormCustomerListByStaff();
      page->SetDateKind(dateKind);
      ShowPage(page, hub);
    });
  SetCustomerAdminOpener(QStringLiteral("ButtonCleanCustomer"),
                         [](TFormCustomerAdmin*) { GetCustomerMaintenanceDlg()->Execute(); });
  // "プリペイド": the customers who hold a prepaid card still valid, on the prepaid page's list.
  SetCustomerAdminOpener(QStringLiteral("ButtonPrepaidCustomer"), [](TFormCustomerAdmin* hub) {
    TFormPrepaidSummary* page = GetFormPrepaidSummary();
    page->PageMain->setCurrentWidget(page->SheetValid);
    ShowPage(page, hub);
  });
  TFormCustomerSearchResult::OnPrint = MasterHooksPrintSearchResult;
  TFormCustomerSearchResult::OnEditCustomer = [](TCustomer* customer) { return CustomerEditor()->Execute(customer, false); };
  TCustomerListHooks& lists = CustomerListHooks();
  lists.EditCustomer = [](TCustomer* customer) { return CustomerEditor()->Execute(customer, false); };
  lists.DetailedSearch = [](QWidget* backPage) {
    TFormCustomerSearchResult* page = GetFormCustomerSearchResult();
    ShowPage(page, backPage);
    if (ActivePage() == page && page->OpenResults()->Count() == 0) page->NewSearch();
  };
}

// Runs the campaign editor on a campaign and stores it when the editor gives true; false
// (told once) when the store failed.
bool EditAndStoreDM(TDMAction* campaign, bool applyRules) {
  if (!GetDMActionEditor()->Execute(campaign, applyRules)) return false;
  const int stored = GetDModuleAction()->SaveDMAction(campaign);
  if (stored == DMActionSentElsewhere) {
    ShowError(DMActionSentElsewhereText());
    return false;
  }
  if (stored < 0) {
    ShowError(QStringLiteral("DMを保存できませんでした。\r\n"
                             "データフォルダに書き込めるかを確かめてから、もう一度作成してください。"));
    return false;
  }
  return true;
}


// The campaign editor of the direct-mail part and what it borrows of the customer part (the
// search-condition dialog, the customer list print), and the pages that make campaigns: the
// search results, the staff lists and the ranking, and the customer editor's DM page.
void InstallDMEditorHooks() {
  DMActionEditorHooks().EditSearchOption = [](TCustomerSearchOption* option) {
    return SearchCustomerDlg()->Execute(option);
  };
  DMActionEditorHooks().PrintCustomerList = [](TCustomerList* customers, const QString& title,
                                               const QString& subTitle, bool preview) {
    TFormCustomerListPrint* report = GetFormCustomerListPrint();
    report->FTitle = title;
    report->FSubTitle = subTitle;
    report->SetCustomers(customers);
    if (preview) report->Preview();
    else report->Print();
  };
  TFormCustomerSearchResult::OnCreateDM = [](TCustomerSearchResult* result) {
    auto campaign = TDMAction::New();
    campaign->AssignCustomers(result->Customers());
    EditAndStoreDM(campaign.get(), false);
  };
  CustomerListHooks().CreateDM = [](TCustomerList* customers, const QString& caption, const QString& valueCaption,
                                    int valueKind, TStaff* mainStaff, bool asNewCampaign) {
    auto campaign = TDMAction::New();
    if (!caption.isEmpty()) campaign->SetCaption(caption);
    campaign->ValueCaption = valueCaption;
    campaign->ValueKind = static_cast<uint8_t>(valueKind);
    campaign->MainStaff = mainStaff;
    campaign->AssignCustomers(customers);
    return EditAndStoreDM(campaign.get(), asNewCampaign);
  };
  CustomerEditorHooks().EditDM = [](int campaignID) {
    TDMActionList campaigns(true);
    GetDModuleAction()->LoadDMActions(&campaigns, CurrentShop);
    TDMAction* campaign = campaigns.FindCampaign(CurrentShop ? CurrentShop->ID() : 0, campaignID);
    if (!campaign) {
      ShowError(QStringLiteral("このDMは見つかりませんでした。\r\n別のパソコンで削除された可能性があります。"));
      return false;
    }
    GetDModuleAction()->LoadDMCustomers(campaign);
    return EditAndStoreDM(campaign, false);
  };
}

// The direct-mail parts that other folders reach: the fixed-phrase editor (customer editor,
// slip editor) and the campaigns that reached a customer (the customer editor's DM page).
void InstallMailCampaignHooks() {
  auto editFixedWords = [](const QString& caption) { GetFixedWordGalleryEditor()->Execute(caption); };
  CustomerEditorHooks().EditFixedWords = editFixedWords;
  SetSlipFixedWordEditor(editFixedWords);
  // The mail-address check reads the bounces of the shop's mailbox.
  TMailAddressCheckWizard::OnCollectBounces = CollectBouncedAddresses;
  // The customer editor's mail buttons open the composer on that address (with
  // UseDefaultMailer on the editor opens "mailto:" itself).
  CustomerEditorHooks().SendMail = [](const QString& address) {
    QString to = address;
    GetSendMailDlg()->ComposeTo(to);
  };
  SetOptionCommand(QStringLiteral("ButtonMailConfig"), [] { EditSendMailSettings(); });
  // The daily summary mail of the shop daily total and the day's slip list.
  SetSummaryMailSender(
      [](QString& to, QString& subject, QString& body) { return GetSendMailDlg()->SendMail(to, subject, true, body); });
  CustomerEditorHooks().LoadDMRows = [](TCustomer* customer) {
    TDMActionList campaigns(true);
    GetDModuleAction()->LoadDMActionListOfCustomer(customer, &campaigns);
    QList<TCustomerDMRow> rows;
    for (TDMAction* a : campaigns)
      rows.append({a->Date, a->GetCaption(), a->Status, a->DMType ? a->DMType->GetCaption() : QString(),
                   a->MediaType, a->Memo, a->ID()});
    return rows;
  };
}

// The campaign list: the customer hub's "DM一覧" and the "行動" buttons of the partner
// organisation's report pages, each with the calling page as back page.
void InstallActionListHooks() {
  SetCustomerAdminOpener(QStringLiteral("ButtonActionList"),
                         [](TFormCustomerAdmin* hub) { ShowPage(GetFormActionList(), hub); });
  GVXPageHooks().ShowActionList = [](QWidget* back) { ShowPage(GetFormActionList(), back); };
}

// The mailbox page on the customer hub, with the customer editor and the quick search of the
// customer part (its check-in and reservation follow-ups are the main window's).
void InstallMailboxHooks() {
  SetCustomerAdminOpener(QStringLiteral("XvButton1"), [](TFormCustomerAdmin* hub) { ShowPage(GetFormMailList(), hub); });
  TFormMailList::OnEditCustomer = [](TCustomer* customer, bool withFollowUps) {
    TCustomerEditor* editor = CustomerEditor();
    if (!editor->Execute(customer, withFollowUps)) return 0;
    return editor->VisitRequested ? 2 : editor->ReserveRequested ? 3 : 1;
  };
  TFormMailList::OnPickCustomer = [](int& shopID, int& customerID) {
    TEasySearchCustomerDlg* search = EasySearchCustomerDlg();
    if (!search->Execute() || !search->SelectedCustomer) return false;
    shopID = CustomerShopID(search->SelectedCustomer);
    customerID = search->SelectedCustomer->ID();
    return true;
  };
}

// The counter's pages borrow the customer part's quick search and the slip part's menu
// picker and settings; the slip editors reach the front desk's services and the settlement
// dialogs from the start, whichever page opens them first.
void InstallCounterHooks() {
  TReserveDlg::OnSearchCustomer = []() -> const TCustomer* {
    TEasySearchCustomerDlg* search = EasySearchCustomerDlg();
    if (!search->Execute() || !search->SelectedCustomer) return nullptr;
    TCustomer* chosen = search->SelectedCustomer;  // the search list's; the dialog copies it
    GetDModuleCustomer()->LoadCustomer(CustomerShopID(chosen), chosen->ID(), chosen);
    return chosen;
  };
  TReserveDlg::OnSearchTel = [](const QString& tel, TCustomerList* found) {
    const TEasySearchStatement st =
        MakeEasySearchChoiceStatement(tel, estTel, esmContains, essBoth, CurrentShop ? CurrentShop->ID() : 0);
    GetDModuleCustomer()->SearchCustomers(st.SQL, found, st.Params);
  };
  TReserveDlg::OnSelectMenus = [](TVesmarMenuList* chosen) {
    TMenuSelectDlg* dlg = MenuSelectDlg();
    if (!dlg->Execute(0, nullptr, true)) return false;
    for (TVesmarMenuItem* m : *dlg->SelectedMenus) chosen->AddItem(m, false);  // set menus are not reserved
    return true;
  };
  // The referring customer and the card pair's customer: the quick search without actions.
  SetIntroCustomerPicker([](const TCustomer*) -> TCustomer* {
    TEasySearchCustomerDlg* search = EasySearchCustomerDlg();
    if (!search->Execute() || !search->SelectedCustomer) return nullptr;
    return search->Customers()->ExtractCustomer(search->SelectedCustomer);
  });
  SetQuillonPairCustomerPicker([]() -> std::unique_ptr<TCustomer> {
    TEasySearchCustomerDlg* search = EasySearchCustomerDlg();
    if (!search->Execute() || !search->SelectedCustomer) return nullptr;
    auto picked = TCustomer::New();
    picked->Assign(search->SelectedCustomer);
    return picked;
  });
  // The card-system page of the slip settings from the card panel.
  SetCardOptionsOpener([] { SlipConfigDlg()->Execute(4); });
  // The card layouts' next-visit line: the day and time of the slip's reservation.
  SetCardNextReservation([](const TVesmarSlip* slip, TDateTime& day, TDateTime& time) {
    const TReserveItem* reserve = slip ? slip->Reservation() : nullptr;
    if (!reserve) return false;
    day = reserve->Date;
    time = reserve->Time();
    return true;
  });
  InstallCounterHandOver();
  InstallSlipEditorFrontServices(nullptr);
  TSlipEditorServices& services = SlipEditorServices();
  services.EditCustomer = [](TCustomer* customer) { return CustomerEditor()->Execute(customer, false); };
  services.ShowNextMemos = [](TCustomer* customer) { NextMemoViewer()->ShowMemos(customer ? customer->NextMemos() : nullptr); };
}

// The shop-report pages built so far join the shop-report menu by their page class.
void InstallShopReportPages() {
  SetOriginalReportPage(QStringLiteral("TFormAnalyzeForFrellin"),
                        [] { return static_cast<TFormCustomChild*>(GetFormAnalyzeForFrellin()); });
  SetOriginalReportPage(QStringLiteral("TFormAnalyzeForOrvanto"),
                        [] { return static_cast<TFormCustomChild*>(GetFormAnalyzeForOrvanto()); });
  SetOriginalReportPage(QStringLiteral("TFormDistributedMenuTotal"),
                        [] { return static_cast<TFormCustomChild*>(GetFormDistributedMenuTotal()); });
  SetOriginalReportPage(QStringLiteral("TFormStaffDailyTotal"),
                        [] { return static_cast<TFormCustomChild*>(GetFormStaffDailyTotal()); });
  // The shop-report menu's staff ranking is a page of its own (technique sales from the shares).
  SetOriginalReportPage(QStringLiteral("TFormRankingStaff"),
                        [] { return static_cast<TFormCustomChild*>(GetFormRankingStaffForReports()); });
  // One staff totals page for the "スタッフ集計" of panels 18, 23 and 26.
  SetOriginalReportPage(QStringLiteral("TFormStaffTotal_Melrin"),
                        [] { return static_cast<TFormCustomChild*>(GetFormStaffTotal_Melrin()); });
  SetOriginalReportPage(QStringLiteral("TFormStaffDaily_Melrin"),
                        [] { return static_cast<TFormCustomChild*>(GetFormStaffDaily_Melrin()); });
  SetOriginalReportPage(QStringLiteral("TFormAnalyzeForTamsel"),
                        [] { return static_cast<TFormCustomChild*>(GetFormAnalyzeForTamsel()); });
  SetOriginalReportPage(QStringLiteral("TFormAnalyzeOfUmbrio1"),
                        [] { return static_cast<TFormCustomChild*>(GetFormAnalyzeOfUmbrio1()); });
  SetOriginalReportPage(QStringLiteral("TFormAnalyzeForGrenna"),
                        [] { return static_cast<TFormCustomChild*>(GetFormAnalyzeForGrenna()); });
  SetOriginalReportPage(QStringLiteral("TFormAnalyzeForQUENO"),
                        [] { return static_cast<TFormCustomChild*>(GetFormAnalyzeForQUENO()); });
  SetOriginalReportPage(QStringLiteral("TFormAnalyzeForVandry1"),
                        [] { return static_cast<TFormCustomChild*>(GetFormAnalyzeForVandry1()); });
  SetOriginalReportPage(QStringLiteral("TFormAnalyzeForVandry2"),
                        [] { return static_cast<TFormCustomChild*>(GetFormAnalyzeForVandry2()); });
  SetOriginalReportPage(QStringLiteral("TFormAnalyzeForVandry3"),
                        [] { return static_cast<TFormCustomChild*>(GetFormAnalyzeForVandry3()); });
  SetOriginalReportPage(QStringLiteral("TFormStaffTotal_ForDorvel"),
                        [] { return static_cast<TFormCustomChild*>(GetFormStaffTotal_ForDorvel()); });
  SetOriginalReportPage(QStringLiteral("TFormDistributionTotal"),
                        [] { return static_cast<TFormCustomChild*>(GetFormDistributionTotal()); });
  SetOriginalReportPage(QStringLiteral("TFormAnalyzeForZelvik"),
                        [] { return static_cast<TFormCustomChild*>(GetFormAnalyzeForZelvik()); });
  SetOriginalReportPage(QStringLiteral("TFormAnalyzeForPelmoraWork"),
                        [] { return static_cast<TFormCustomChild*>(GetFormAnalyzeForPelmoraWork()); });
  SetOriginalReportPage(QStringLiteral("TFormAnalyzeForKelvo"),
                        [] { return static_cast<TFormCustomChild*>(GetFormAnalyzeForKelvo()); });
  SetOriginalReportPage(QStringLiteral("TFormAnalyzeForSolvane"),
                        [] { return static_cast<TFormCustomChild*>(GetFormAnalyzeForSolvane()); });
  // The Tarvik sheet, "スタッフ成績" of the Nimbra panel.
  SetOriginalReportPage(QStringLiteral("TFormAnalyzeForTarvik"),
                        [] { return static_cast<TFormCustomChild*>(GetFormAnalyzeForTarvik()); });
  SetOriginalReportPage(QStringLiteral("TFormAnalyzeForTulu"),
                        [] { return static_cast<TFormCustomChild*>(GetFormAnalyzeForTulu()); });
  SetOriginalReportPage(QStringLiteral("TFormCustomerListForGVXN"),
                        [] { return static_cast<TFormCustomChild*>(GetFormCustomerListForGVXN()); });
  SetOriginalReportPage(QStringLiteral("TFormAnalyzeForBrisel"),
                        [] { return static_cast<TFormCustomChild*>(GetFormAnalyzeForBrisel()); });
  SetOriginalReportPage(QStringLiteral("TFormAnalyzeForOstavia"),
                        [] { return static_cast<TFormCustomChild*>(GetFormAnalyzeForOstavia()); });
  SetOriginalReportPage(QStringLiteral("TFormSlipListForVantro"),
                        [] { return static_cast<TFormCustomChild*>(GetFormSlipListForVantro()); });
  SetOriginalReportPage(QStringLiteral("TFormAnalyzeForMelrin_YearTotal"),
                        [] { return static_cast<TFormCustomChild*>(GetFormAnalyzeForMelrin_YearTotal()); });
  SetOriginalReportPage(QStringLiteral("TFormAnalyzeForCobalto"),
                        [] { return static_cast<TFormCustomChild*>(GetFormAnalyzeForCobalto()); });
  SetOriginalReportPage(QStringLiteral("TFormAnalyzeForAmbrel"),
                        [] { return static_cast<TFormCustomChild*>(GetFormAnalyzeForAmbrel()); });
  SetOriginalReportPage(QStringLiteral("TFormStaffTotalForVivelo"),
                        [] { return static_cast<TFormCustomChild*>(GetFormStaffTotalForVivelo()); });
  SetOriginalReportPage(QStringLiteral("TFormItemTotalForVivelo"),
                        [] { return static_cast<TFormCustomChild*>(GetFormItemTotalForVivelo()); });
  // The TikiBreeze point sheet, which the menu names "TikiBreeze".
  SetOriginalReportPage(QStringLiteral("TikiBreeze"), [] { return static_cast<TFormCustomChild*>(GetFormTikiBreeze()); });
  SetOriginalReportPage(QStringLiteral("TFormNo1OfToday"),
                        [] { return static_cast<TFormCustomChild*>(GetFormNo1OfToday()); });
  SetOriginalReportPage(QStringLiteral("TFormAnalyzeForCarnow"),
                        [] { return static_cast<TFormCustomChild*>(GetFormAnalyzeForCarnow()); });
  SetOriginalReportPage(QStringLiteral("TFormAnalyzeForCarnow2"),
                        [] { return static_cast<TFormCustomChild*>(GetFormAnalyzeForCarnow2()); });
  // The Carnow targets of one visit type that earlier versions stored reach the shops' monthly
  // targets at the start's maintenance.
  MaintenanceHooks().CopyVisitTypeTargets = [] { return GetDModuleAnalyzeForCarnow()->CopyVisitTypeTargets(); };
  SetOriginalReportPage(QStringLiteral("TFormRankingCrew"),
                        [] { return static_cast<TFormCustomChild*>(GetFormRankingCrew()); });
  SetOriginalReportPage(QStringLiteral("TFormAnalyzeForDruvan1"),
                        [] { return static_cast<TFormCustomChild*>(GetFormAnalyzeForDruvan1()); });
  SetOriginalReportPage(QStringLiteral("TFormAnalyzeForLumeri"),
                        [] { return static_cast<TFormCustomChild*>(GetFormAnalyzeForLumeri()); });
}

// The salary pages join the salary menu by their page class.
void InstallSalaryPages() {
  SetSalaryMenuPage(QStringLiteral("TFormSalaryProject"), [] { return static_cast<TFormCustomChild*>(GetFormSalaryProject()); });
  SetSalaryMenuPage(QStringLiteral("TFormSalarySystem"), [] { return static_cast<TFormCustomChild*>(GetFormSalarySystem()); });
  SetSalaryMenuPage(QStringLiteral("TFormSalarySimulation"),
                    [] { return static_cast<TFormCustomChild*>(GetFormSalarySimulation()); });
  SetSalaryMenuPage(QStringLiteral("TFormSalaryLedger"), [] { return static_cast<TFormCustomChild*>(GetFormSalaryLedger()); });
  SetSalaryMenuPage(QStringLiteral("TFormStaffSalaryList"),
                    [] { return static_cast<TFormCustomChild*>(GetFormStaffSalaryList()); });
  SetSalaryMenuPage(QStringLiteral("TFormMonthlyDataForNelva"),
                    [] { return static_cast<TFormCustomChild*>(GetFormMonthlyDataForNelva()); });
}

// The ranking pages join the analysis menu: those of a period, and the monthly ones that the
// menu opens instead with [Ranking] UseGlobalRanking.
void InstallRankingPages() {
  SetAnalyzePage(QStringLiteral("ButtonRankingShop"), [] { return static_cast<TFormCustomChild*>(GetFormRankingShop()); });
  SetAnalyzePage(QStringLiteral("ButtonRankingStaff"),
                 [] { return static_cast<TFormCustomChild*>(GetFormRankingStaff()); });
  SetAnalyzePage(QStringLiteral("ButtonRankingShopGlobal"),
                 [] { return static_cast<TFormCustomChild*>(GetFormRankingShopGlobal()); });
  SetAnalyzePage(QStringLiteral("ButtonRankingStaffGlobal"),
                 [] { return static_cast<TFormCustomChild*>(GetFormRankingStaffGlobal()); });
}

}  // namespace

void MakeDMForCustomers(const QString& caption, const std::vector<const TCustomer*>& customers) {
  auto campaign = TDMAction::New();
  campaign->SetCaption(caption);
  for (const TCustomer* c : customers)
    if (c) campaign->Customers()->AddItem(const_cast<TCustomer*>(c), true);
  EditAndStoreDM(campaign.get(), false);
}

void InstallMasterHooks() {
  InstallCustomerListHooks();
  InstallMailCampaignHooks();
  InstallDMEditorHooks();
  InstallMailboxHooks();
  InstallActionListHooks();
  InstallCounterHooks();
  SetSelectMenusHook([](int kind, QList<TVesmarMenuItem*>& picked) {
    TMenuSelectDlg* dlg = MenuSelectDlg();
    if (!dlg->Execute(kind, nullptr, false)) return false;
    picked.clear();
    for (TVesmarMenuItem* m : *dlg->SelectedMenus) picked << m;
    return true;
  });
  SetDiscountInputHook([](Currency amount, Currency& discount) {
    TOffInputDlg* dlg = OffInputDlg();
    dlg->SetDivideTypeVisible(false);
    if (!dlg->Execute(amount, discount)) return false;
    discount = dlg->Value;
    return true;
  });
  SetDiscountEditor([](TVesmarDiscount* discount) { return DiscountEditor()->Execute(discount); });
  TMasterPostNoModule postal;
  postal.AddressesOfPostNo = [](const QString& code, QWidget* anchor, const TMasterPostNoApply& apply) {
    return MasterHooksPostal(true, code, anchor, apply);
  };
  postal.PostNosOfAddress = [](const QString& address, QWidget* anchor, const TMasterPostNoApply& apply) {
    return MasterHooksPostal(false, address, anchor, apply);
  };
  SetMasterPostNoModule(std::move(postal));
  InstallStaffFingerprintHooks();
  InstallAnalysisHooks();
  InstallGoodsHooks();
  InstallShopReportPages();
  InstallRankingPages();
  InstallSalaryPages();
  // The shop-day list reads and writes the days through the day-records module and edits one
  // with the back office's day editor (on a copy: a cancelled edit leaves the day as it was).
  TShopDailyHooks days;
  days.LoadShopDays = [](TShopDailyDataList* list) { GetDModuleToday()->LoadShopDays(list, true); };
  days.SaveShopDay = [](TShopDailyData* day) { return GetDModuleToday()->SaveShopDay(day); };
  days.EditShopDay = [](TShopDailyData* day) { return EditShopDayCopy(day); };
  SetShopDailyHooks(std::move(days));
  // The front desk's attendance pages on the data-administration hub and the staff page.
  SetDataAdminPage(QStringLiteral("ButtonAttendanceList"),
                   [] { return static_cast<TFormCustomChild*>(GetFormAttendanceList()); });
  SetDataAdminPage(QStringLiteral("ButtonDailyAttendanceList"),
                   [] { return static_cast<TFormCustomChild*>(GetFormDailyAttendanceList()); });
  SetDataAdminPage(QStringLiteral("ButtonSchedule"), [] { return static_cast<TFormCustomChild*>(GetFormStaffSchedule()); });
  // The date-wise rankings of the back office, rebuilt by the master send before it packs them.
  TSendDlg::SetRankingBuilder(BuildRankingsForMasterSend);
  // The partner organisation's upload files of a send and its ranking sender.
  InstallTeamHooks();
  // The cash book of the back office.
  SetDataAdminPage(QStringLiteral("ButtonCost"), [] { return static_cast<TFormCustomChild*>(GetFormCostList()); });
  // Its totals: the cost totals and the monthly income statements.
  SetDataAdminPage(QStringLiteral("ButtonCostTotal"), [] { return static_cast<TFormCustomChild*>(GetFormCostTotal()); });
  SetDataAdminPage(QStringLiteral("XvButton1"),
                   [] { return static_cast<TFormCustomChild*>(GetFormIncomeStatementList()); });
  // The daily total list of the back office on the analysis menu.
  SetAnalyzePage(QStringLiteral("ButtonDailyList"), [] { return static_cast<TFormCustomChild*>(GetFormDailyTotalList()); });
  // The staff daily values of the back office.
  SetDataAdminPage(QStringLiteral("ButtonStaffDaily"), [] { return static_cast<TFormCustomChild*>(GetFormStaffDaily()); });
  SetDataAdminPage(QStringLiteral("ButtonDailyStaffAdmin"),
                   [] { return static_cast<TFormCustomChild*>(GetFormStaffDailyAdmin()); });
  SetDataAdminPage(QStringLiteral("ButtonDailyStaffTotal"),
                   [] { return static_cast<TFormCustomChild*>(GetFormStaffDailyTotal()); });
  SetStaffAttendancePage([] { return static_cast<TFormCustomChild*>(GetFormAttendanceList()); });
  // The monthly target list of the scores part.
  SetDataAdminPage(QStringLiteral("ButtonMonthlyDataList"),
                   [] { return static_cast<TFormCustomChild*>(GetFormMonthlyDataList()); });
  // The staff evaluation sheets: input, the catalogue and templates, the month's totals.
  SetDataAdminPage(QStringLiteral("ButtonEstimate"), [] { return static_cast<TFormCustomChild*>(GetFormEstimateList()); });
  SetDataAdminPage(QStringLiteral("ButtonEstimateAdmin"),
                   [] { return static_cast<TFormCustomChild*>(GetFormEstimateAdmin()); });
  SetDataAdminPage(QStringLiteral("ButtonEstimateTotal"),
                   [] { return static_cast<TFormCustomChild*>(GetFormEstimateTotal()); });
  // The options hub's commands built in other folders; the pages come back to the hub.
  SetOptionCommand(QStringLiteral("ButtonMarzelItemImport"), [] { GetMarzelImportItemDlg()->Execute(); });
  SetOptionCommand(QStringLiteral("ButtonStaffPasswordAdmin"),
                   [] { ShowPage(GetFormStaffPasswordAdmin(), GetFormOption()); });
  SetOptionCommand(QStringLiteral("ButtonReserveConfig"), [] { ShowPage(GetFormReserveConfig(), GetFormOption()); });
  SetOptionCommand(QStringLiteral("ButtonSlipUtility"), [] { GetSlipUtilityDlg()->Execute(); });
  SetOptionCommand(QStringLiteral("ButtonRegisterFingerPrint"), [] {
    if (TFormFingerAuth* page = GetFormFingerAuth()) page->ExecuteRegister();
  });
  SetOptionCommand(QStringLiteral("ButtonForTaxChange"), ExecuteMenuAdjustFromOptions);
  SetOptionCommand(QStringLiteral("ButtonCostRate"), [] { GetMaterialCostRateDlg()->Execute(); });
  // The notice only opens the dialog; the dialog's own message asks for the restart.
  SetTaxNoticeMenuAdjust([] { ExecuteMenuAdjustDialog(); });
  // The slip settings of the options hub (receipts, completion, card system, drawer), all
  // groups.
  SetOptionCommand(QStringLiteral("ButtonSlipConfig"), [] { SlipConfigDlg()->Execute(0); });
  // The slip maintenance loads settled slips through the slip store.
  TDModuleUtility::SetSlipLoader([](int shopID, int slipID, TVesmarSlip* slip) {
    return GetDModuleSlip()->LoadSlip(shopID, slipID, slip, false, AllSlipLoadParts);
  });
}
