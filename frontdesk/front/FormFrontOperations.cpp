// The reception page's operations: check-in, settlement, slips written directly,
// corrections, and the card-read road.
#include "frontdesk/front/FormFront.h"

#include "cards/data/DModuleCard.h"
#include "cards/data/VesmarCardData.h"
#include "cards/panel/VesmarFrameCardSystemIntf.h"
#include "core/model/CustomerClasses.h"
#include "core/model/ShopClasses.h"
#include "core/settings/VesmarEnvironments.h"
#include "core/support/LogFile.h"
#include "core/support/SharedLockFile.h"
#include "customers/data/VesmarCustomerDm.h"
#include "frontdesk/front/SlipEditorFrontServices.h"
#include "frontdesk/front/VesmarCustomerActionDlg.h"
#include "platform/rtl/DateUtils.h"
#include "slips/editor/SlipEditorEntry.h"
#include "slips/settle/CounterHandOver.h"
#include "slips/settle/SlipSettlement.h"
#include "slips/storage/VesmarSlipDm.h"
#include "ui/controls/VesmarDialogs.h"
#include "ui/forms/FormUtilitySlips.h"

#include <cmath>

namespace {

// Before the settings are loaded the in-shop list counts as shown.
bool FrontOpsShowInShop() { return !Environment || Environment->Front.ShowInShop; }
// The current shop wins over the configured number; 0 means that neither is there yet.
int FrontOpsShopID() { return CurrentShop ? CurrentShop->ID() : (Environment ? Environment->ShopID : 0); }
// A slip without a shop of its own is looked up under the reception's shop.
int FrontOpsSlipShopID(const TVesmarSlip* slip) { return slip->Shop ? slip->Shop->ID() : FrontOpsShopID(); }

std::unique_ptr<TVesmarSlip> FrontOpsNewSlip() {
  auto slip = TVesmarSlip::New();
  slip->SetDate(Date());
  return slip;
}

// A customer for whom IsShopCustomer() holds counts as none here, so no points are recorded for
// such a slip.
bool FrontOpsHasCustomer(const TVesmarSlip* slip) {
  return slip && slip->Customer() && !slip->Customer()->IsShopCustomer();
}

bool FrontOpsCheapEditor() { return Environment && Environment->Front.UseCheapEditor; }

// The text each road writes into the slip's edit memo: the full editor's, or the simplified
// editor's.
QString FrontOpsMemo(const char* full, const char* cheap) {
  return QString::fromUtf8(FrontOpsCheapEditor() ? cheap : full);
}

}  // namespace

// ---- set-up -------------------------------------------------------------------------------

TSlipEditorEntry* TFormFront::Editor() const {
  return FrontOpsCheapEditor() ? CheapSlipEditorEntry() : FullEditor();
}

// The OnGetSlipEditor hook, when set, decides the editor; the shared entry is the fallback. The
// simplified editor is never given here, which is what the detail edit relies on.
TSlipEditorEntry* TFormFront::FullEditor() const {
  return OnGetSlipEditor ? OnGetSlipEditor() : SlipEditorEntry();
}

void TFormFront::SetCardSystem(IFrameCardSystem* cardSystem) {
  FCardSystem = cardSystem;
  FCardPanel = cardSystem ? cardSystem->PanelWidget() : nullptr;
  if (cardSystem)
    cardSystem->SetOnCardRead([this](QObject* sender, TVesmarCardData* card) { CardRead(sender, card); });
}

// A card system that gave no panel widget counts as absent, so callers must test the result for
// null.
IFrameCardSystem* TFormFront::CardSystem() const { return FCardPanel ? FCardSystem : nullptr; }

// ---- common steps -------------------------------------------------------------------------

bool TFormFront::RunEditor(TSlipEditorEntry* editor, TVesmarSlip* slip) {
  // Both hooks go in again before each edit, so that the services the editor finds are the ones
  // bound to this page.
  InstallCounterHandOver();
  InstallSlipEditorFrontServices(this);
  // The customer panel beside the editor shows the slip being edited (a new slip: its
  // customer as chosen so far), never the row chosen before.
  ShowPanelSlip(slip, slip->ID() < 1 || InShopSlipList->IndexOf(slip) >= 0);
  // FBusy stays set after a normal return, and the caller ends the edit with AfterEditor. Only an
  // exception clears it here, because the caller's AfterEditor is then skipped.
  FBusy = true;
  try {
    return editor->EditSlip(slip);
  } catch (...) {
    FBusy = false;
    throw;
  }
}

// Closes what RunEditor began. A reload that was held back while the editor was open runs now, so
// callers come here after their last use of the edited slip.
void TFormFront::AfterEditor() {
  FBusy = false;
  if (FReloadPending) ApplyPendingReload();
  // The edited slip may have moved between the lists or gone: the panel shows the row
  // chosen now.
  FollowSelection(true);
}

void TFormFront::ShowAgain() {
  if (isVisible()) ShowPage(this, BackPage());
}

// Called when the editor of a new slip is cancelled, so that the customer number does not stay
// locked for the other users of shared data. Without shared data, a lock file or a customer there
// is nothing to release.
void TFormFront::ReleaseNewCustomerLock(const TVesmarSlip* slip) {
  if (!Environment || !Environment->DataShared || !SharedLockFile || !slip || !slip->Customer()) return;
  SharedLockFile->UnlockNewCustomer(slip->Customer()->ID());
}

// Runs only after SaveSlip gave a number above 0, because the history entry carries slip->ID(). A
// failed append is reported to the user but does not undo the stored slip.
void TFormFront::RecordPoints(TSlipEditorEntry* editor, TVesmarSlip* slip) {
  if (!editor->PointPanelEnabled() || editor->IsReadOnly() || !FrontOpsHasCustomer(slip)) return;
  TVesmarCardData* card = editor->GetCardDataOfSlip();
  if (!card) return;
  card->SlipID = slip->ID();
  if (!GetDModuleCard()->AppendPointHistory(card))
    ShowError(QStringLiteral("ポイントの履歴を保存できませんでした。伝票は保存されています。ポイント画面から保存し直してください。"));
}

void TFormFront::SelectGridRow(TStringGrid* grid, TVesmarSlip* slip) {
  // The search starts at row 1, as in the other row searches here. A slip that is not in the grid
  // leaves the active grid and the selection as they were.
  for (int row = 1; row < grid->RowCount(); ++row)
    if (RowSlip(grid, row) == slip) {
      SetActiveGrid(grid);
      grid->SetRow(row);
      grid->setFocus();
      grid->InvalidateGrid();
      return;
    }
}

bool TFormFront::LoadWholeSlipForCards(TVesmarSlip* slip, bool inShop) {
  // The lists hold headers; points counted by visit type need the slip's lines.
  if (!slip->SummaryLoaded || !Environment || Environment->CardSystem.VisitTypeForPoint.isEmpty()) return true;
  // The slip is loaded into itself, so the object held by the list gains its lines and every
  // pointer to it stays valid.
  return GetDModuleSlip()->LoadSlip(FrontOpsSlipShopID(slip), slip->ID(), slip, inShop, AllSlipLoadParts);
}

void TFormFront::PassSlipToCardSystem(TStringGrid* grid, TVesmarSlip* slip) {
  IFrameCardSystem* cards = CardSystem();
  if (!cards || !slip || !Environment || !Environment->CardSystem.Enabled) return;
  // Settled rows go to the card system whatever its type; rows of the other grid go only when
  // SystemType is 4.
  if (grid != GridDone && Environment->CardSystem.SystemType != 4) return;
  try {
    // An exception from the load or the card system ends in the log, so a card problem does not
    // stop the caller's work with the row.
    if (LoadWholeSlipForCards(slip, grid == GridInShop)) cards->SetSlip(slip);
  } catch (const std::exception& e) {
    AddErrorLogLine(QStringLiteral(" [TFormFront.GridDoneSelectCell] カードデータの表示エラー ") +
                    QString::fromUtf8(e.what()));
  }
}

// ---- "来店" / "精算" (without the in-shop list) ---------------------------------------------

void TFormFront::ButtonAddInShopClick() {
  // The unique_ptr owns the slip until a list takes it through release(). A cancelled edit or a
  // failed save therefore destroys it on return.
  auto slip = FrontOpsNewSlip();
  // The simplified editor writes a settled slip at once, whether the in-shop list is shown.
  const bool inShop = FrontOpsShowInShop() && !FrontOpsCheapEditor();
  slip->EditMemo = FrontOpsMemo(FrontOpsShowInShop() ? "受付:来店" : "受付:追加(来店非表示)", "受付:追加(簡易)");
  TSlipEditorEntry* editor = Editor();
  const bool ok = RunEditor(editor, slip.get());
  if (ok) {
    TDModuleSlip* dm = GetDModuleSlip();
    if (inShop) slip->SetStatus(1);
    // The same inShop flag chooses the store and, below, the list, so the two cannot disagree.
    const int saved = dm->SaveSlip(slip.get(), inShop);
    ShowStoreNotice(dm->Notice);
    if (saved > 0 && inShop) {
      InShopSlipList->AddItem(slip.release(), false);
      RefreshInShop();
    } else if (saved > 0) {
      // Points come before release(), after which slip.get() would be null.
      RecordPoints(editor, slip.get());
      DoneSlipList->AddItem(slip.release(), false);
      RefreshDone();
    }
  } else {
    ReleaseNewCustomerLock(slip.get());
  }
  AfterEditor();
  ShowAgain();
}

// ---- "伝票追加" ------------------------------------------------------------------------------

void TFormFront::ButtonAddDoneClick() {
  auto slip = FrontOpsNewSlip();
  // The status is set before the editor opens, because the editor treats a slip by it; the
  // check-in road sets it only afterwards.
  slip->SetStatus(1);
  slip->EditMemo = FrontOpsMemo("受付:伝票追加", "受付:伝票追加(簡易)");
  TSlipEditorEntry* editor = Editor();
  if (RunEditor(editor, slip.get())) {
    // The editor hands an in-shop-status slip back without a number: a new settled slip.
    const int saved = GetDModuleSlip()->SaveSlip(slip.get(), false);
    ShowStoreNotice(GetDModuleSlip()->Notice);
    if (saved > 0) {
      RecordPoints(editor, slip.get());
      DoneSlipList->AddItem(slip.release(), false);
      RefreshDone();
    }
  } else {
    ReleaseNewCustomerLock(slip.get());
  }
  AfterEditor();
  ShowAgain();
}

// ---- "清算" / "伝票編集" / "詳細編集" -----------------------------------------------------------

void TFormFront::ButtonEditClick() { EditSelectedSlip(Editor(), true, true); }

// The same slip in the full editor, without a text in the edit memo.
void TFormFront::ButtonEditSlipDetailClick() { EditSelectedSlip(FullEditor(), false, false); }

// Four ways out. In shop and confirmed: the slip is settled and moves to the settled list. In shop
// and cancelled: it stays, with the typed changes stored. Settled and confirmed: it is saved
// again. Settled and cancelled: the stored state is loaded back. The editor works on the list's
// own object throughout, so each way must leave that object and the list in step.
void TFormFront::EditSelectedSlip(TSlipEditorEntry* editor, bool writeMemo, bool showAgain) {
  TStringGrid* grid = FActiveGrid;
  TVesmarSlip* slip = SelectedSlip(grid);
  if (!slip) return;
  const bool inShop = grid == GridInShop;
  TDModuleSlip* dm = GetDModuleSlip();
  // The list may hold only the header, so the whole slip is read before editing. A failed load
  // stops here, before anything could be saved from an incomplete slip.
  if (!dm->LoadSlip(FrontOpsSlipShopID(slip), slip->ID(), slip, inShop, AllSlipLoadParts)) {
    ShowError(QStringLiteral("伝票を読み込めませんでした。一覧を更新してからもう一度お試しください。"));
    return;
  }
  // The editor receives the log of exactly this load, so it is copied before dm is used again.
  editor->LoadLog()->Assign(*dm->LoadLog());
  if (writeMemo)
    slip->EditMemo = inShop ? FrontOpsMemo("受付:来店中編集", "受付:来店中編集(簡易)")
                            : FrontOpsMemo("受付:精算済編集", "受付:精算済編集(簡易)");
  const bool ok = RunEditor(editor, slip);
  FBusy = false;
  if (inShop && ok) {
    // The settlement gets null instead of card data when the point panel is off, the editor is
    // read-only or the slip has no customer that counts.
    TVesmarCardData* card = editor->PointPanelEnabled() && !editor->IsReadOnly() && FrontOpsHasCustomer(slip)
                                ? editor->GetCardDataOfSlip()
                                : nullptr;
    const TSettleResult settled = SettleInShopSlip(slip, card, editor->InShopSlipID());
    if (settled.Ok()) {
      // The maximum keeps the known serial from going backwards when dm holds an older one.
      KnownInShopSerial = std::max(KnownInShopSerial, dm->LastInShopSerial);
      // Extract is used rather than Delete because the same object goes on to DoneSlipList and is
      // selected there afterwards.
      InShopSlipList->Extract(slip);
      RefreshInShop();
      DoneSlipList->AddItem(slip, false);
      RefreshDone();
      SelectGridRow(GridDone, slip);
    } else {
      // Nothing was stored: the visit stays in the shop with what was typed.
      if (slip->ID() <= 0) slip->SetID(editor->InShopSlipID());
      AddErrorLogLine(QStringLiteral(" [TFormFront.Settle] ") + settled.Error);
      RefreshInShop();
    }
  } else if (inShop) {
    // Leaving the editor without settling still stores the visit as in-shop, so typed lines are
    // kept. A read-only editor writes nothing.
    if (!editor->IsReadOnly()) {
      dm->SaveSlip(slip, true);
      ShowStoreNotice(dm->Notice);
    }
    RefreshInShop();
  } else if (ok) {
    const int saved = dm->SaveSlip(slip, false);
    ShowStoreNotice(dm->Notice);
    if (saved > 0) RecordPoints(editor, slip);
    // floor drops the time of day: a slip at 45000.75 and today's 45000 both give 45000. A slip
    // still dated today only has its row redrawn; one moved to another day leaves the list, which
    // shows today's slips.
    if (std::floor(slip->Date) == std::floor(Date())) {
      for (int row = 1; row < GridDone->RowCount(); ++row)
        if (RowSlip(GridDone, row) == slip) SetSlipGridRow(GridDone, row, slip, false, 0);
      if (Environment && Environment->Front.CustomerParamToCaption) ApplyCustomerParamCaptions(GridDone, 4);
      UpdateTotals();
      GridDone->InvalidateGrid();
    } else {
      // The list gives up the slip here, so nothing below may use the pointer.
      DoneSlipList->Delete(DoneSlipList->IndexOf(slip));
      RefreshDone();
    }
  } else {
    // The editor works on the list's slip: a cancelled correction shows the stored slip
    // again.
    dm->LoadSlip(FrontOpsSlipShopID(slip), slip->ID(), slip, false, AllSlipLoadParts);
    RefreshDone();
  }
  AfterEditor();
  if (showAgain) ShowAgain();
}

// ---- entry for other pages ----------------------------------------------------------------

bool TFormFront::AddSlipForCustomer(const TCustomer* customer) {
  // A null customer is allowed and opens the editor on a slip without one. The result is true only
  // when the slip was stored; a cancelled edit and a failed save both give false, on which
  // CardRead ejects the card.
  auto slip = FrontOpsNewSlip();
  if (customer) {
    slip->AssignCustomer(customer);
    slip->TakeCustomerAttributes();
    // LoadLastSlips receives only the slip, so the customer must already be assigned to it.
    GetDModuleSlip()->LoadLastSlips(slip.get(), false);
  }
  slip->SetStatus(1);
  slip->EditMemo = FrontOpsMemo("受付:伝票追加", "受付:伝票追加(簡易)");
  TSlipEditorEntry* editor = Editor();
  if (!RunEditor(editor, slip.get())) {
    FBusy = false;
    ReleaseNewCustomerLock(slip.get());
    AfterEditor();
    return false;
  }
  const bool stored = GetDModuleSlip()->SaveSlip(slip.get(), false) > 0;
  ShowStoreNotice(GetDModuleSlip()->Notice);
  if (stored) {
    RecordPoints(editor, slip.get());
    DoneSlipList->AddItem(slip.release(), false);
    RefreshDone();
  }
  AfterEditor();
  ShowAgain();
  return stored;
}

// ---- card read ----------------------------------------------------------------------------

void TFormFront::CardRead(QObject*, TVesmarCardData* CardData) {
  // Handles a card only while this page is in front. The order of the checks decides the outcome:
  // a blank card first, then a customer in the shop, then one settled today, and the action dialog
  // only when none of these applies.
  if (!CardData || ActivePage() != this) return;
  const bool debug = Environment && Environment->CardSystem.DebugMode;
  // A card without a customer number goes further only in debug mode.
  if (CardData->CustomerID <= 0 && !debug) return;
  IFrameCardSystem* cards = CardSystem();
  if (cards && cards->IsBlankCard()) {
    // A blank card needs a selected settled slip to take its data from; with the in-shop grid
    // active the read is ignored.
    TVesmarSlip* slip = FActiveGrid == GridDone ? SelectedSlip(GridDone) : nullptr;
    if (!slip) return;
    LoadWholeSlipForCards(slip, false);
    cards->SetSlip(slip);
    return;
  }
  // Gives the first row with the card's customer, or -1. Rows count from 1, so "row > 0" means
  // found, and a customer with slips in rows 2 and 5 gets row 2.
  auto findRow = [&](TStringGrid* grid) {
    for (int row = 1; row < grid->RowCount(); ++row) {
      TVesmarSlip* slip = RowSlip(grid, row);
      if (slip && slip->Customer() && slip->Customer()->ID() == CardData->CustomerID) return row;
    }
    return -1;
  };
  if (FrontOpsShowInShop()) {
    // The in-shop list is searched first, so a customer who settled this morning and is back in
    // the shop gets the running visit opened, not the old slip selected.
    const int row = findRow(GridInShop);
    if (row > 0) {
      SetActiveGrid(GridInShop);
      GridInShop->SetRow(row);
      GridInShop->setFocus();
      // ButtonEditClick works on the selected slip of the active grid, so grid and row must be set
      // before it.
      ButtonEditClick();
      return;
    }
  }
  if (const int row = findRow(GridDone); row > 0) {
    SetActiveGrid(GridDone);
    GridDone->SetRow(row);
    GridDone->setFocus();
    GridDone->InvalidateGrid();
    return;
  }
  TCustomerActionDlg* dlg = CustomerActionDlg();
  // The dialog is one shared object, so the button's visibility is set before it is shown.
  dlg->SetCardClearVisible(true);
  TCustomer* customer = CardData->Customer();
  const int action = dlg->Execute(customer);
  // The dialog shows the customer as the card gave it. Whatever was chosen, the stored record is
  // then loaded over the same object, so the actions below work with the shop's data.
  if (customer && customer->ID() > 0) {
    const int shopID = customer->Shop ? customer->Shop->ID() : FrontOpsShopID();
    GetDModuleCustomer()->LoadCustomer(shopID, customer->ID(), customer);
  }
  switch (action) {
    case caCheckIn:
      // Without the in-shop list there is nothing to check in to, and the card is only ejected.
      if (FrontOpsShowInShop()) CheckInCustomer(customer);
      if (cards) cards->EjectCard(true);
      break;
    case caShowInfo:
    case caEditInfo:
      if (OnEditCustomer && customer) {
        // The customer editor counts as busy like a slip editor, and the flag must also be cleared
        // when it throws.
        FBusy = true;
        bool ok = false;
        try {
          ok = OnEditCustomer(customer);
        } catch (...) {
          FBusy = false;
          throw;
        }
        FBusy = false;
        if (ok) GetDModuleCustomer()->SaveCustomer(customer, false);
        // A reload held back while the customer editor was open is made up for here, as
        // AfterEditor is not called on this road.
        if (FReloadPending) ApplyPendingReload();
      }
      if (cards) cards->EjectCard(true);
      break;
    case caReserve:
      break;  // the card stays in the device
    case caClearCard:
      if (ConfirmYesCancel(QStringLiteral("カード内容を消去します。よろしいですか？")) && cards) cards->ClearCard();
      break;
    case caSettle:
      // After a stored slip the card stays in the device; it is ejected only when no slip was
      // stored.
      if (!AddSlipForCustomer(customer) && cards) cards->EjectCard(true);
      break;
    default:
      if (cards) cards->EjectCard(true);
      break;
  }
}
