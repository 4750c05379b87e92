#pragma once
// TFormFront: the reception page, the counter's home. The customers now in the shop
// (today's in-shop slips, InShopSlipList) above the customers settled today (today's
// settled slips, DoneSlipList) with the day's totals; the buttons of the tool bar act on the
// active list (the one last entered or clicked).
//
// Keeping in step with the other PCs: while the page is the active page on a shared data
// folder ([Database] DataShared), it watches the lock folder. When the counter [InShop] or
// [Done] Serial of Locks.ini differs from the value this PC last saw (KnownInShopSerial,
// KnownDoneSerial), that list is reloaded; a save by this PC records the value it raised,
// so its own saves cause no reload. While an editor opened from the page is showing (FBusy)
// a change is only remembered (FPendingChanges) and applied by ApplyPendingReload once the
// editor has closed. On an unshared folder the lists load at the first showing and after
// another page marked them stale (FrontNeedsReload).
//
// Pages of other parts: the slip editor, the customer editor, the customer search and the
// reservation books come with their parts, which connect them through the hooks below; a
// button whose hook is empty is disabled and its hint says why. The "詳細" button opens the
// shop daily total (or, on a PC with the partner role, the partner's daily team report)
// through the hooks the back-office and score parts set.

#include "core/model/VesmarSlipClasses.h"
#include "ui/controls/StringGrid.h"
#include "ui/controls/XvButton.h"
#include "ui/pages/FormCustomChild.h"

#include <QLabel>
#include <QPointer>

#include <functional>

class QMenu;
class QAction;
class QSplitter;
class TDirMonitor;
class IFrameCardSystem;
class TSlipEditorEntry;
class TVesmarCardData;

// The actions of the quick customer search.
enum TFrontSearchAction : int { fsaNone = 0, fsaShowInfo = 1, fsaCheckIn = 2, fsaReserve = 3, fsaNewSlip = 4 };

// Pending-change bits of FPendingChanges.
enum TFrontPendingChange : int { fpcInShop = 1, fpcDone = 2, fpcReserve = 4 };

class TFormFront : public TFormCustomChild {
  Q_OBJECT
 public:
  using TSlipSelectEvent = std::function<void(QObject* Sender, TVesmarSlip* Slip)>;

  explicit TFormFront(QWidget* parent = nullptr);
  ~TFormFront() override;

  // ---- tool bar ----
  TXvButton* ButtonAddInShop = nullptr;
  TXvButton* ButtonEdit = nullptr;
  TXvButton* ButtonDel = nullptr;
  TXvButton* ButtonSep1 = nullptr;
  TXvButton* ButtonAddDone = nullptr;
  TXvButton* ButtonSep2 = nullptr;
  TXvButton* ButtonReserve = nullptr;
  TXvButton* ButtonSep3 = nullptr;
  TXvButton* ButtonEditSlipDetail = nullptr;
  TXvButton* ButtonCustomerInfo = nullptr;
  TXvButton* ButtonSearchCustomer = nullptr;

  // ---- lists ----
  QSplitter* Splitter1 = nullptr;
  QWidget* PanelInShop = nullptr;
  QLabel* LabelInShop = nullptr;
  TStringGrid* GridInShop = nullptr;
  QWidget* PanelDone = nullptr;
  QLabel* LabelDone = nullptr;
  TStringGrid* GridDone = nullptr;

  // ---- totals panel ----
  QWidget* PanelTotal = nullptr;
  QLabel* LabelCountCaption = nullptr;
  QLabel* LabelTechCaption = nullptr;
  QLabel* LabelItemCaption = nullptr;
  QLabel* LabelSubTotalCaption = nullptr;
  QLabel* LabelTaxCaption = nullptr;
  QLabel* LabelTotalCaption = nullptr;
  QLabel* LabelCount = nullptr;
  QLabel* LabelTechSales = nullptr;
  QLabel* LabelItemSales = nullptr;
  QLabel* LabelSubTotal = nullptr;
  QLabel* LabelTax = nullptr;
  QLabel* LabelTotal = nullptr;
  QLabel* LabelTaxEntry = nullptr;
  TXvButton* ButtonDetail = nullptr;

  // ---- pop-up menus ----
  QMenu* PopupInShop = nullptr;
  QAction* popInShopAdd = nullptr;      // "来店..."
  QAction* popInShopSettle = nullptr;   // "清算..."
  QAction* popInShopCancel = nullptr;   // "来店取消"
  QAction* popInShopWorking = nullptr;  // "施術中"
  QAction* popInShopMemo = nullptr;     // "来店時のメモ..."
  QAction* popInShopCustomer = nullptr; // "顧客の情報..."
  QMenu* PopupDone = nullptr;
  QAction* popDoneEdit = nullptr;       // "伝票編集"
  QAction* popDoneDetail = nullptr;     // "伝票の詳細編集"
  QAction* popDoneDelete = nullptr;     // "削除"
  QAction* popDoneCustomer = nullptr;   // "顧客の情報"

  // The lock-folder watcher.
  TDirMonitor* DMonitorLock = nullptr;

  // ---- fields ----
  TStringGrid* FActiveGrid = nullptr;
  bool FMonitorBusy = false;
  bool FBusy = false;
  bool FReloadPending = false;
  int FPendingChanges = 0;
  TSlipSelectEvent FOnInShopSelect;
  TSlipSelectEvent FOnDoneSelect;
  TVesmarSlip* FPanelSlip = nullptr;

  // ---- hooks of the pages of other parts (empty: the button is disabled) ----
  // The customer editor: edits the customer; true on OK (the caller stores it).
  std::function<bool(TCustomer* customer)> OnEditCustomer;
  // The quick customer search: fills the chosen customer and gives the action chosen with
  // it (TFrontSearchAction); fsaNone when the search was closed without one. "伝票作成"
  // (fsaNewSlip) needs the slip editor and does nothing until it is connected.
  std::function<int(TCustomer* customer)> OnSearchCustomer;
  // The reservation book of [Reserve] TableType, shown with this page as back target.
  std::function<void(QWidget* backPage)> OnShowReserveBook;
  // The next-visit memo viewer for a customer (nil: the viewer follows no one).
  std::function<void(TCustomer* customer, bool show)> OnShowNextMemos;
  // The shop daily total page, one-day mode for the day, and the partner's daily team
  // report with the day as start date; both with this page as back target.
  std::function<void(TDateTime day, QWidget* backPage)> OnShowShopDailyTotal;
  std::function<void(TDateTime day, QWidget* backPage)> OnShowDailyReportForGVX;

  // ---- interface ----
  void RefreshPage() override;
  void RefreshInShop();
  void RefreshDone();
  void CheckLockSerials();
  void ApplyPendingReload();
  void SetActiveGrid(TStringGrid* grid);
  void SelectInShop(TVesmarSlip* slip);
  void SelectDone(TVesmarSlip* slip);
  // A selected slip to the customer panel (select), with the customer's previous visit of
  // the in-shop or the settled tables and the visit history loaded first.
  void ShowSlipCustomer(TVesmarSlip* slip, bool inShop, const TSlipSelectEvent& select);
  // The customer panel: the slip it shows (FPanelSlip), shown through the selection events;
  // FollowSelection shows the chosen row of the active list (force: also when it is the slip
  // shown, whose object a refill may have replaced).
  void ShowPanelSlip(TVesmarSlip* slip, bool inShop);
  void FollowSelection(bool force);
  TVesmarSlip* PanelSlip() const { return FPanelSlip; }
  // Checks the customer in without an editor: a new in-shop slip with status 1 for a copy
  // of the customer, stored and added to the in-shop list. A customer with a reservation of
  // today in this shop that is not yet visited is checked in by it (the booked staff and
  // nomination on the slip, the reservation marked visited). False when it was not stored.
  bool CheckInCustomer(const TCustomer* customer);
  // The tool-bar states that depend on the hooks (call after setting one).
  void UpdateHookButtons();
  bool UsesCustomerTool() const override { return true; }

  // Sorting (the list is sorted in place by the column, then the grid refilled).
  void SortInShop(int column);
  void SortDone(int column);
  // Sort keys: negative when a comes first, 0 for equal keys.
  static int CompareInShopSlips(TVesmarSlip* a, TVesmarSlip* b, int column);
  static int CompareDoneSlips(TVesmarSlip* a, TVesmarSlip* b, int column);
  // The customer attributes in the name column ([Front] CustomerParamToCaption).
  void ApplyCustomerParamCaptions(TStringGrid* grid, int column);
  void UpdateTotals();
  // The slip of a grid row, or nil.
  static TVesmarSlip* RowSlip(const TStringGrid* grid, int row);
  TVesmarSlip* SelectedSlip(const TStringGrid* grid) const;

  // ---- reception operations (FormFrontOperations.cpp) ----
  // The card panel (not owned; nil: none). Registers CardRead as its card-read event.
  void SetCardSystem(IFrameCardSystem* cardSystem);
  IFrameCardSystem* CardSystem() const;
  // Writes a settled slip for the customer (nil: the shop customer) through the editor;
  // true when it was stored.
  bool AddSlipForCustomer(const TCustomer* customer);
  void CardRead(QObject* Sender, TVesmarCardData* CardData);
  void ButtonAddInShopClick();
  void ButtonAddDoneClick();
  void ButtonEditClick();
  void ButtonEditSlipDetailClick();
  // The full slip editor (SlipEditorEntry() unless a test sets another). With [Front]
  // UseCheapEditor the roads of the page use the simplified editor instead, but for "詳細編集"
  // and the search's "伝票作成", which always use the full one.
  std::function<TSlipEditorEntry*()> OnGetSlipEditor;

  // ---- handlers ----
  void FormCreate() override;
  void FormActivate() override;
  void FormDeactivate() override;
  void DMonitorLockChange();
  void ButtonDelClick();
  void ButtonDetailClick();
  void ButtonSearchCustomerClick();
  void ButtonReserveClick();
  void ButtonCustomerInfoClick();
  void GridMouseDown(TStringGrid* grid, int x, int y);
  void GridMouseMove(TStringGrid* grid, int x, int y);
  void GridDrawCell(TStringGrid* grid, QPainter& canvas, int col, int row, const QRect& rect);
  void PopupInShopPopup();
  void popInShopWorkingClick();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // The editor of the page's roads ([Front] UseCheapEditor: the simplified one) and the full one.
  TSlipEditorEntry* Editor() const;
  TSlipEditorEntry* FullEditor() const;
  // Opens the editor on the slip with FBusy set; true on OK.
  bool RunEditor(TSlipEditorEntry* editor, TVesmarSlip* slip);
  void AfterEditor();
  void RecordPoints(TSlipEditorEntry* editor, TVesmarSlip* slip);
  void ReleaseNewCustomerLock(const TVesmarSlip* slip);
  void EditSelectedSlip(TSlipEditorEntry* editor, bool writeMemo, bool showAgain);
  void ShowAgain();
  void PassSlipToCardSystem(TStringGrid* grid, TVesmarSlip* slip);
  // A listed slip (its header only) is loaded whole before the card panel gets it, when the
  // points count only some visit types; false when the load found no slip.
  bool LoadWholeSlipForCards(TVesmarSlip* slip, bool inShop);
  void SelectGridRow(TStringGrid* grid, TVesmarSlip* slip);
  QPointer<QWidget> FCardPanel;           // guards FCardSystem
  IFrameCardSystem* FCardSystem = nullptr;  // not owned
  void ReloadInShopList();
  void ReloadDoneList();
  void WriteFrontLog(const QString& text);
  void ShowNotBuilt(TXvButton* button, const QString& hint);
  bool CustomerHasVisibleMemos(const TVesmarSlip* slip) const;
};

// The one reception page, made on first use.
TFormFront* GetFormFront();
// The sort columns of the two lists; -1 at start (no sort).
extern int InShopSortColumn;
extern int DoneSortColumn;
