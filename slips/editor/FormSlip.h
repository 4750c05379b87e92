#pragma once
// TSlipEditor: the full sales-slip editor, one modal window in which every part of a slip is
// shown and, where allowed, edited. Three identical instances exist side by side so that a
// past slip can be opened from inside an open editor:
//   SlipEditor()     the reception page (settlement of an in-shop slip), slip lists, stock list
//   SlipViewer()     read-only display of settled slips
//   SubSlipEditor()  editing a past slip from the customer panel and the customer editor
//
// Entry points (the caller keeps the slip alive and, after true, saves it itself):
//   EditSlip(slip)      edit (or view, when the read-only rules say so); true on OK
//   ShowSlip(slip)      view only; never takes or releases a record lock; always false
//   EditSlipList(list)  browse a list of settled slips; saves a slip when asked to
//
// Settling an in-shop slip (status 1 or 2) from the reception page:
//   TSlipEditor* ed = SlipEditor();
//   ed->LoadLog()->Assign(...);                  // optional: the slip module's load log
//   if (ed->EditSlip(slip)) {
//     // slip->ID() is now -1 and ed->InShopSlipID() is the in-shop number it had; the
//     // in-shop rows are still stored. Save the settled slip and remove those rows in one
//     // step (TDModuleSlip::SettleInShopSlip(slip, ed->InShopSlipID(), ...)); when that
//     // fails, put the number back (slip->SetID(ed->InShopSlipID())): the visit is kept.
//   } else if (!ed->IsReadOnly()) {
//     // Cancel: the caller may store the typed in-shop slip back.
//   }
// The editor itself never deletes the in-shop rows: a settlement whose save then fails
// loses nothing.
//
// The slip checker and the pay dialog are reached through TSlipEditorHandOver, which the
// counter road installs at start (SetSlipEditorHandOver); each editor may also be given
// its own (SetHandOver, used by tests). Without one, the check passes and no payment is
// asked.
//
// Read-only rules (CheckEditable, after each binding):
//   1. [Slip] ReadOnly                       -> read-only, "編集は許可されていません"
//   2. data folder not shared                -> read-only when the slip's shop is not the
//                                               current shop, "他店舗の伝票のため変更は出来ません"
//   3. data folder shared                    -> the slip's date-and-customer key in [Slip]
//      of Locks.ini: present -> read-only, "他で編集中のため変更は出来ません"; absent -> this
//      editor writes it (test and set in one step) and keeps it as its own key
//   4. still editable and the time lock applies -> read-only, "編集は禁止されています", the
//      unlock button shown and the own key removed again; the unlock button asks for
//      [Slip] EditPassword (an empty setting never unlocks) and takes the key again
// The key this editor wrote is removed on every way out (OK, Cancel, an error inside the
// window, the next slip of a list); a key written by another PC is never removed.
//
// The tabs: "伝票明細", "アプローチ", "作業担当者", "その他", "施術詳細", "修正履歴",
// "メニュー別担当者". This unit builds the window frame, the buttons, the status and date
// controls, the read-only switch and the change-history tab. The line, visit-type, customer,
// work and detail tabs see the window through TSlipEditorFrame (SlipEditorFrame.h): they fill
// its pages (Page...) and register their input controls with AddReadOnlyControl /
// AddEditGrid so that the read-only switch reaches them; their refreshers are the Refresh...
// hooks below.

#include "core/model/VesmarSlipClasses.h"
#include "slips/editor/SlipEditorEntry.h"
#include "slips/editor/SlipEditorFrame.h"
#include "slips/settle/SlipHandOver.h"
#include "platform/rtl/StringList.h"
#include "slips/utils/VesmarSlipUtils.h"
#include "ui/controls/StringGrid.h"
#include "ui/controls/XvButton.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <QTabWidget>

#include <memory>
#include <vector>

class QMenu;
class QScrollArea;
class TDateTimePicker;
class TSlipLinesTab;
class TSlipStaffTabs;
class TSlipCustomerPanel;
class TSlipWorkTabs;
class TSlipOtherTabs;
class TVesmarCardData;

class TSlipEditor : public TXvModalForm, public TSlipEditorEntry, public TSlipEditorFrame {
  Q_OBJECT
 public:
  explicit TSlipEditor(QWidget* parent = nullptr, const QString& name = QStringLiteral("SlipEditor"));
  ~TSlipEditor() override;

  // ---- entry points ----
  bool EditSlip(TVesmarSlip* slip) override;
  bool ShowSlip(TVesmarSlip* slip) override;
  void EditSlipList(TVesmarSlipList* list) override;

  // ---- state read by callers ----
  bool IsReadOnly() const override { return FReadOnly; }
  TVesmarSlip* Slip() const override { return FSlip; }
  QWidget* Window() override { return this; }
  // After OK on an in-shop slip: the in-shop number the slip had (its ID is then -1);
  // -1 otherwise.
  int InShopSlipID() const override { return FInShopSlipID; }
  // The load log the caller hands in before the call (shown by the hidden "LoadLog" item).
  TStringList* LoadLog() const override { return FLoadLog.get(); }
  TVesmarSlipUpdateLogList* UpdateLogs() const { return FUpdateLogs.get(); }
  // The record key this editor holds in Locks.ini; empty when it holds none.
  const QString& HeldLockKey() const { return FLockKey; }
  bool PointPanelEnabled() const override { return FPointPanelEnabled; }
  // The card record of the point panel (the points the settlement records); nil before the
  // line tab exists.
  TVesmarCardData* GetCardDataOfSlip() const override;
  // The line tab "伝票明細" (lines, discounts, totals, payment, points).
  TSlipLinesTab* Lines() const override { return FLines; }
  // The visit-type area, the staff-per-menu and the approach tabs.
  TSlipStaffTabs* Staffs() const override { return FStaffs; }
  // The customer panel, the work-process tab, and the "その他" and "施術詳細" tabs.
  TSlipCustomerPanel* CustomerPanel() const { return FCustomer; }
  TSlipWorkTabs* Works() const { return FWorks; }
  TSlipOtherTabs* Other() const { return FOther; }

  void SetHandOver(TSlipEditorHandOver* handOver) { FHandOver = handOver; }

  // ---- the steps of one use ----
  void SetSlip(TVesmarSlip* slip);
  void CheckEditable();
  void SetReadOnly(bool flag);
  void ReleaseSlip();
  void RefreshAll();
  void RefreshActivePage() override;
  void RefreshUpdateLogs();

  // ---- handlers ----
  void ButtonOKClick();
  void ButtonCancelClick();
  void ButtonUnlockClick();
  void ButtonPriorClick();
  void ButtonNextClick();
  void ComboStatusChange();
  void CBoxCompletedClick();
  void CBoxLockedClick();
  void PageControlChange(int index);
  void MenuLoadLogClick();
  void MenuSlipInfomationClick();
  void MenuSaveSlipInfomationClick();

  // ---- hooks of the tabs (empty until a tab's contents exist) ----
  void RefreshCustomer() override;    // the customer panel (SlipEditorCustomer.h)
  void RefreshVisitTypeArea();        // SlipEditorStaffs.h
  void RefreshVisitTypes() override;  // SlipEditorStaffs.h
  void RefreshLines() override;       // the line tab (SlipEditorLines.h)
  void RefreshApproach() override;    // SlipEditorStaffs.h
  void RefreshWorks();                // SlipEditorWorks.h
  void RefreshOther() override;       // SlipEditorOther.h
  void RefreshTechDetail();           // SlipEditorOther.h
  void RefreshMenuStaffs() override;  // SlipEditorStaffs.h
  // Called at the end of ReleaseSlip (the customer's visit figures when [ABC] Enabled).
  void ApplyVisitFigures();

  void AddReadOnlyControl(QWidget* control) override;
  void AddEditGrid(TCustomGrid* grid) override;
  void SetCustomerChangeEnabled(bool enabled) override;

  // ---- components ----
  QLabel* LabelStatus = nullptr;
  QComboBox* ComboStatus = nullptr;
  QLabel* LabelDate = nullptr;
  TDateTimePicker* DBoxDate = nullptr;  // the slip date (never empty)
  // (the pages the tabs fill and their shared controls: TSlipEditorFrame)
  QWidget* PageUpdateLog = nullptr;  // "修正履歴"
  TStringGrid* GridUpdateLog = nullptr;
  QLabel* LabelReadOnly = nullptr;
  QLabel* LabelCompleted = nullptr;
  QCheckBox* CBoxCompleted = nullptr;  // "入力完了"
  QCheckBox* CBoxLocked = nullptr;     // "編集を禁止する"
  TXvButton* ButtonUnlock = nullptr;   // "編集禁止の解除"
  TXvButton* ButtonPrior = nullptr;    // "前の伝票"
  TXvButton* ButtonNext = nullptr;     // "次の伝票"
  TXvButton* ButtonOK = nullptr;
  TXvButton* ButtonCancel = nullptr;
  QMenu* PopupDebug = nullptr;  // hidden diagnostics
  // Everything above the bottom strip (the strip with OK and Cancel stays in sight; the
  // body scrolls where the screen is smaller than the form).
  QScrollArea* ScrollBody = nullptr;
  QWidget* PanelBody = nullptr;

  // The tab captions in page order.
  static const QStringList& PageCaptions();

 private:
  bool CheckSlipWith();
  bool PayNewSlipWith();
  bool TakeLock(const QString& key);
  void DropLock();
  bool LoadCurrentOfList();
  void BrowseTo(bool next);
  int RunModal();
  void ApplyPlainColors();
  void ArrangeWindow();

  TVesmarSlip* FSlip = nullptr;  // not owned
  bool FReadOnly = false;
  TVesmarSlipList* FSlipList = nullptr;  // not owned
  std::unique_ptr<TVesmarSlipUpdateLogList> FUpdateLogs;
  std::unique_ptr<TStringList> FLoadLog;
  std::unique_ptr<TStringList> FTraceLog;
  bool FPointPanelEnabled = false;
  bool FHasSetMenu = false;
  bool FHasPrepaid = false;
  bool FBinding = false;
  bool FCustomerChangeEnabled = true;
  int FInShopSlipID = -1;
  QString FLockKey;  // the key this editor wrote into Locks.ini
  TSlipEditorHandOver* FHandOver = nullptr;
  TSlipLinesTab* FLines = nullptr;    // child object of the editor
  TSlipStaffTabs* FStaffs = nullptr;  // child object of the editor
  TSlipCustomerPanel* FCustomer = nullptr;
  TSlipWorkTabs* FWorks = nullptr;
  TSlipOtherTabs* FOther = nullptr;
  std::vector<QPointer<QWidget>> FReadOnlyControls;
  std::vector<QPointer<TCustomGrid>> FEditGrids;
  std::vector<bool> FGridEditing;
};

// The slip page under its other name.
using TFormSlip = TSlipEditor;

// The three instances, each made on first use (owner: the application).
TSlipEditor* SlipEditor();
TSlipEditor* SlipViewer();
TSlipEditor* SubSlipEditor();
// Frees the three and forgets the shared hand-over (tests).
void FreeSlipEditors();
