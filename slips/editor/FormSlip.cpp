/*
 * Hosts one slip in a modal window and decides whether it may be changed. Each entry point binds a
 * slip with SetSlip, which fills the controls while FBinding mutes their handlers, and then sets
 * the read-only state, for editing through CheckEditable, which may also take a record lock. Only
 * the visible tab is refreshed; the others catch up when they are opened. EditSlip and
 * EditSlipList end in ReleaseSlip so that no lock outlives the session, while ShowSlip takes none.
 * Storing an edited slip is left to the caller, except when browsing a list, where BrowseTo saves.
 */
#include "slips/editor/FormSlip.h"

#include "slips/editor/SlipEditorCustomer.h"
#include "slips/editor/SlipEditorLines.h"
#include "slips/editor/SlipEditorOther.h"
#include "slips/editor/SlipEditorStaffs.h"
#include "slips/editor/SlipEditorWorks.h"

#include "core/model/CustomerClasses.h"
#include "core/settings/VesmarEnvironments.h"
#include "core/support/SharedLockFile.h"
#include "platform/rtl/Formats.h"
#include "platform/sys/XvWTSUtils.h"
#include "slips/storage/VesmarSlipDm.h"
#include "ui/controls/VesmarDialogs.h"
#include "ui/controls/ScreenArea.h"
#include "ui/dates/XvDatePicker.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QPointer>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>

namespace {

// Fallback for editors whose own FHandOver is not set. It is only pointed to here, never deleted.
TSlipEditorHandOver* FormSlipHandOver = nullptr;

const QString FormSlipNoteNotAllowed = QStringLiteral("編集は許可されていません");
const QString FormSlipNoteOtherShop = QStringLiteral("他店舗の伝票のため変更は出来ません");
const QString FormSlipNoteInUse = QStringLiteral("他で編集中のため変更は出来ません");
const QString FormSlipNoteLocked = QStringLiteral("編集は禁止されています");
const QString FormSlipNoteViewOnly = QStringLiteral("ここでの編集は出来ません");

// Restores the cursor on every way out of a step.
class FormSlipWaitCursor {
 public:
  FormSlipWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~FormSlipWaitCursor() { QApplication::restoreOverrideCursor(); }
  // Override cursors form a stack, and a copy would restore one more than was set.
  FormSlipWaitCursor(const FormSlipWaitCursor&) = delete;
  FormSlipWaitCursor& operator=(const FormSlipWaitCursor&) = delete;
};

TXvButton* FormSlipButton(QWidget* parent, const QString& name, const QString& caption) {
  auto* b = new TXvButton(parent);
  b->setObjectName(name);
  b->SetCaption(caption);
  b->SetButtonType(btHotTrack);
  b->SetShowRect(true);
  b->SetColor(0xFFE6E6);
  b->SetFocusColor(0xFFB9B9);
  b->SetRectColor(0xFF5753);
  b->SetFocusRectColor(0x3EBBFF);
  b->setCursor(Qt::PointingHandCursor);
  return b;
}

// Compares two texts in a time that does not depend on where they differ.
bool FormSlipSameSecret(const QString& a, const QString& b) {
  // Texts of different length are unequal at once. Otherwise each byte pair is XORed and
  // collected: 0x61 against 0x63 adds 0x02, and as bits are only ever added, no later equal pair
  // can clear it.
  const QByteArray x = a.toUtf8();
  const QByteArray y = b.toUtf8();
  if (x.size() != y.size()) return false;
  unsigned diff = 0;
  for (qsizetype i = 0; i < x.size(); ++i) diff |= static_cast<unsigned>(static_cast<uint8_t>(x[i] ^ y[i]));
  return diff == 0;
}

void FormSlipLogError(const QString& operation, const QString& text) {
  AddErrorLogLine(QStringLiteral(" [") + operation + QStringLiteral("] ") + text);
}

}  // namespace

void SetSlipEditorHandOver(TSlipEditorHandOver* handOver) { FormSlipHandOver = handOver; }
TSlipEditorHandOver* GetSlipEditorHandOver() { return FormSlipHandOver; }

// ---- the tabs' parts shown again (each empty until its tab exists) ---------------------------

void TSlipEditor::RefreshCustomer() {
  if (!FCustomer) return;
  FCustomer->ShowHeader();
}

void TSlipEditor::ApplyVisitFigures() {
  if (FCustomer) FCustomer->ApplyVisitFigures(FCustomer->ABCResult());
}

void TSlipEditor::RefreshVisitTypeArea() {
  if (FStaffs) FStaffs->BuildVisitTypeArea();
}

void TSlipEditor::RefreshVisitTypes() {
  if (FStaffs) FStaffs->ShowVisitTypeValues();
}

void TSlipEditor::RefreshApproach() {
  if (FStaffs) FStaffs->ShowApproaches();
}

void TSlipEditor::RefreshMenuStaffs() {
  if (FStaffs) FStaffs->ShowMenuStaffs();
}

void TSlipEditor::RefreshLines() {
  if (FLines) FLines->RefreshLines();
}

TVesmarCardData* TSlipEditor::GetCardDataOfSlip() const { return FLines ? FLines->CardData() : nullptr; }

void TSlipEditor::RefreshWorks() {
  if (FWorks) FWorks->ShowWorkProcess();
}

void TSlipEditor::RefreshOther() {
  if (FOther) FOther->ShowElse();
}

void TSlipEditor::RefreshTechDetail() {
  if (FOther) FOther->ShowTechDetailTabs();
}

// The order must match the pages array in the constructor, which pairs captions and page pointers
// by index.
const QStringList& TSlipEditor::PageCaptions() {
  static const QStringList captions{QStringLiteral("伝票明細"),        QStringLiteral("アプローチ"),
                                    QStringLiteral("作業担当者"),      QStringLiteral("その他"),
                                    QStringLiteral("施術詳細"),        QStringLiteral("修正履歴"),
                                    QStringLiteral("メニュー別担当者")};
  return captions;
}

TSlipEditor::TSlipEditor(QWidget* parent, const QString& name)
    : TXvModalForm(parent),
      FUpdateLogs(std::make_unique<TVesmarSlipUpdateLogList>()),
      FLoadLog(std::make_unique<TStringList>()),
      FTraceLog(std::make_unique<TStringList>()) {
  setObjectName(name);
  setWindowTitle(QStringLiteral("伝票入力"));
  resize(1000, 800);
  setSizeGripEnabled(true);

  LabelStatus = new QLabel(QStringLiteral("状態："), this);
  LabelStatus->setGeometry(8, 10, 40, 20);
  ComboStatus = new QComboBox(this);
  ComboStatus->setObjectName(QStringLiteral("ComboStatus"));
  ComboStatus->setGeometry(50, 8, 110, 22);
  // Items are added in status order, so the combo index is the status number. SetSlip and
  // ComboStatusChange both rely on that.
  for (int status = 0; status <= 5; ++status) ComboStatus->addItem(GetSlipStatusName(status));
  // activated reports only choices made by the user, not setCurrentIndex calls from the code.
  connect(ComboStatus, &QComboBox::activated, this, [this](int) { ComboStatusChange(); });

  LabelDate = new QLabel(QStringLiteral("日付："), this);
  LabelDate->setGeometry(176, 10, 40, 20);
  DBoxDate = new TDateTimePicker(this);
  DBoxDate->setObjectName(QStringLiteral("DBoxDate"));
  DBoxDate->SetFormat(QStringLiteral("yyyy'年'MM'月'dd'日（'ddd'）'"));
  DBoxDate->setGeometry(216, 6, 180, 24);
  // Without the FBinding test, showing a slip's date would write it straight back through SetDate.
  DBoxDate->OnChange = [this](QObject*) {
    if (!FBinding && FSlip) FSlip->SetDate(DBoxDate->Date());
  };

  PageControl = new QTabWidget(this);
  PageControl->setObjectName(QStringLiteral("PageControl"));
  PageControl->setGeometry(8, 38, width() - 16, height() - 38 - 48);
  // Pointers to the page members, in the order of PageCaptions. A new tab needs an entry in both
  // places.
  QWidget** pages[] = {&PageLines,      &PageApproach,  &PageWorks,     &PageOther,
                       &PageTechDetail, &PageUpdateLog, &PageMenuStaffs};
  const QStringList& captions = PageCaptions();
  for (int i = 0; i < captions.size(); ++i) {
    *pages[i] = new QWidget(PageControl);
    PageControl->addTab(*pages[i], captions[i]);
  }
  // The active tab's caption in bold.
  PageControl->setStyleSheet(QStringLiteral("QTabBar::tab:selected { font-weight: bold; }"));
  connect(PageControl, &QTabWidget::currentChanged, this, [this](int index) { PageControlChange(index); });

  // The change history.
  GridUpdateLog = new TStringGrid(PageUpdateLog);
  GridUpdateLog->setObjectName(QStringLiteral("GridUpdateLog"));
  GridUpdateLog->SetColCount(4);
  GridUpdateLog->SetFixedCols(1);
  GridUpdateLog->SetFixedRows(1);
  GridUpdateLog->SetRowCount(2);
  GridUpdateLog->SetOptions(GridUpdateLog->Options() | goRowSelect);
  const int logWidths[] = {48, 200, 100, 200};  // 変更日時 holds the date and the time to the second
  for (int c = 0; c < 4; ++c) GridUpdateLog->SetColWidths(c, logWidths[c]);
  auto* logLayout = new QVBoxLayout(PageUpdateLog);
  logLayout->addWidget(GridUpdateLog);

  // The point panel of the line tab and the notes under the lines.
  PanelPoint = new QWidget(PageLines);
  PanelPoint->setObjectName(QStringLiteral("PanelPoint"));
  PanelPoint->hide();
  LabelSetMenuNote = new QLabel(QStringLiteral("※青はセットメニュー"), PageLines);
  LabelSetMenuNote->setGeometry(8, 8, 160, 18);
  LabelSetMenuNote->hide();
  LabelPrepaidNote = new QLabel(QStringLiteral("※緑はプリペイドメニュー"), PageLines);
  LabelPrepaidNote->setGeometry(176, 8, 180, 18);
  LabelPrepaidNote->hide();
  CBoxInputByID = new QCheckBox(QStringLiteral("IDで入力する"), PageMenuStaffs);
  CBoxInputByID->setObjectName(QStringLiteral("CBoxInputByID"));
  CBoxInputByID->setGeometry(8, 8, 140, 20);

  // The bottom strip.
  const int bottom = height() - 40;
  LabelReadOnly = new QLabel(this);
  LabelReadOnly->setObjectName(QStringLiteral("LabelReadOnly"));
  LabelReadOnly->setGeometry(8, bottom + 8, 260, 20);
  QPalette red = LabelReadOnly->palette();
  red.setColor(QPalette::WindowText, ToQColor(clRed));
  LabelReadOnly->setPalette(red);
  QFont bold = LabelReadOnly->font();
  bold.setBold(true);
  LabelReadOnly->setFont(bold);
  LabelReadOnly->hide();
  LabelCompleted = new QLabel(this);
  LabelCompleted->setObjectName(QStringLiteral("LabelCompleted"));
  LabelCompleted->setGeometry(280, bottom + 8, 160, 20);
  CBoxCompleted = new QCheckBox(QStringLiteral("入力完了"), this);
  CBoxCompleted->setObjectName(QStringLiteral("CBoxCompleted"));
  CBoxCompleted->setGeometry(280, bottom + 8, 90, 20);
  // clicked is not sent by setChecked, so filling the box from a slip does not count as a change
  // by the user.
  connect(CBoxCompleted, &QCheckBox::clicked, this, [this] { CBoxCompletedClick(); });
  CBoxLocked = new QCheckBox(QStringLiteral("編集を禁止する"), this);
  CBoxLocked->setObjectName(QStringLiteral("CBoxLocked"));
  CBoxLocked->setGeometry(376, bottom + 8, 120, 20);
  connect(CBoxLocked, &QCheckBox::clicked, this, [this] { CBoxLockedClick(); });
  ButtonUnlock = FormSlipButton(this, QStringLiteral("ButtonUnlock"), QStringLiteral("編集禁止の解除"));
  ButtonUnlock->setGeometry(500, bottom + 4, 110, 28);
  ButtonUnlock->OnClick = [this](QObject*) { ButtonUnlockClick(); };
  ButtonUnlock->hide();
  ButtonPrior = FormSlipButton(this, QStringLiteral("ButtonPrior"), QStringLiteral("前の伝票"));
  ButtonPrior->setGeometry(616, bottom + 4, 84, 28);
  ButtonPrior->OnClick = [this](QObject*) { ButtonPriorClick(); };
  ButtonPrior->hide();
  ButtonNext = FormSlipButton(this, QStringLiteral("ButtonNext"), QStringLiteral("次の伝票"));
  ButtonNext->setGeometry(704, bottom + 4, 84, 28);
  ButtonNext->OnClick = [this](QObject*) { ButtonNextClick(); };
  ButtonNext->hide();
  ButtonOK = FormSlipButton(this, QStringLiteral("ButtonOK"), QStringLiteral("OK"));
  ButtonOK->setGeometry(800, bottom + 4, 90, 28);
  ButtonOK->OnClick = [this](QObject*) { ButtonOKClick(); };
  ButtonCancel = FormSlipButton(this, QStringLiteral("ButtonCancel"), QStringLiteral("キャンセル"));
  ButtonCancel->setGeometry(900, bottom + 4, 90, 28);
  ButtonCancel->OnClick = [this](QObject*) { ButtonCancelClick(); };

  // Hidden diagnostics for support (never shown to the staff).
  PopupDebug = new QMenu(this);
  PopupDebug->addAction(QStringLiteral("LoadLog"), this, [this] { MenuLoadLogClick(); });
  PopupDebug->addAction(QStringLiteral("SlipInfomation"), this, [this] { MenuSlipInfomationClick(); });
  PopupDebug->addAction(QStringLiteral("Save SlipInfomation"), this,
                        [this] { MenuSaveSlipInfomationClick(); });

  // Decided once per window. A change of the card settings shows only in an editor created
  // afterwards.
  FPointPanelEnabled =
      Environment && Environment->CardSystem.Enabled && Environment->CardSystem.SystemType == 4;
  FLines = new TSlipLinesTab(this);
  FStaffs = new TSlipStaffTabs(this);
  // The customer panel sits between the header and the visit-type area.
  FCustomer = new TSlipCustomerPanel(this);
  // Makes a 96 pixel strip for the customer panel. The visit-type area moves down, and the tabs
  // start 96 lower and lose 96 in height, so their bottom edge stays above the button strip.
  FStaffs->ScrollVisitTypes->move(FStaffs->ScrollVisitTypes->x(), FStaffs->ScrollVisitTypes->y() + 96);
  PageControl->setGeometry(PageControl->x(), PageControl->y() + 96, PageControl->width(), PageControl->height() - 96);
  FWorks = new TSlipWorkTabs(this);
  FOther = new TSlipOtherTabs(this);
  // Comes after all the tab parts, because it measures and moves what exists by then.
  // ApplyPlainColors likewise recolours only the buttons already created.
  ArrangeWindow();
  if (WTSInfo().RemoteSession) ApplyPlainColors();
}

void TSlipEditor::ArrangeWindow() {
  // The parts were placed for a window of 1000×800 with the bottom strip at its foot. A lower
  // screen takes the difference off the tabs, whose pages lay out their parts in the room
  // they get: the whole editor, the lines' 追加 buttons included, is seen without scrolling
  // (a 1366×768 screen). The body scrolls only where the screen is lower still.
  constexpr int MinTabsHeight = 360;
  const int room = ScreenClientLimit(this).height();
  // Takes the missing height off the tabs, but never pushes them below MinTabsHeight. With a
  // window of 800, room for 700 and tabs of 600, less is min(100, 240) = 100 and the window fits.
  // With room for 500 it is min(300, 240) = 240, so the window stays 560 high and has to scroll.
  const int less = std::min(height() - room, PageControl->height() - MinTabsHeight);
  if (room > 0 && less > 0) {
    PageControl->resize(PageControl->width(), PageControl->height() - less);
    // The tabs are already shorter at this point, so adding less gives their former bottom edge.
    // Only parts below that edge move up. Direct children are enough, since nested widgets travel
    // with their parents.
    for (QWidget* w : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
      if (w->y() >= PageControl->y() + PageControl->height() + less) w->move(w->x(), w->y() - less);
    resize(width(), height() - less);
  }
  ScrollBody = ArrangeFixedForm(this, {LabelReadOnly, LabelCompleted, CBoxCompleted, CBoxLocked},
                                {ButtonUnlock, ButtonPrior, ButtonNext, ButtonOK, ButtonCancel});
  PanelBody = ScrollBody->widget();
}

TSlipEditor::~TSlipEditor() {
  // A window freed while it still holds a record lock (program end) gives the key back.
  DropLock();
}

void TSlipEditor::ApplyPlainColors() {
  QPalette pal = palette();
  pal.setColor(QPalette::Window, Qt::white);
  setPalette(pal);
  setAutoFillBackground(true);
  for (TXvButton* b : findChildren<TXvButton*>()) {
    b->SetColor(clSilver);
    b->FocusFont().Color = clWhite;
    b->SetFocusColor(clBlue);
    b->SetRectColor(clBlue);
    b->SetFocusRectColor(clNavy);
  }
}

// Registers a control that SetReadOnly switches from now on. The current state is applied at once,
// so a control registered late does not stay editable in a read-only window. The list keeps
// guarded pointers, and a control destroyed in the meantime is skipped.
void TSlipEditor::AddReadOnlyControl(QWidget* control) {
  if (!control) return;
  FReadOnlyControls.emplace_back(control);
  control->setEnabled(!FReadOnly);
}

void TSlipEditor::AddEditGrid(TCustomGrid* grid) {
  if (!grid) return;
  FEditGrids.emplace_back(grid);
  // Remembered before the flag is taken away below. FEditGrids and FGridEditing run in parallel,
  // and SetReadOnly gives editing back only to grids that had it when they were registered.
  FGridEditing.push_back((grid->Options() & goEditing) != 0);
  if (FReadOnly) grid->SetOptions(grid->Options() & ~goEditing);
}

// ---- entry points ----

int TSlipEditor::RunModal() { return ShowModal(); }

// Returns true only when the window closes with OK; the slip itself is not stored here. The
// editor's settings and the staff distribution choice are saved on that path alone, so cancelling
// keeps the former ones.
bool TSlipEditor::EditSlip(TVesmarSlip* slip) {
  if (!slip) return false;
  FSlipList = nullptr;
  FInShopSlipID = -1;
  {
    // The inner block ends before RunModal, so the wait cursor covers just the loading and not the
    // time the window is open.
    FormSlipWaitCursor wait;
    PageControl->setCurrentIndex(0);
    SetSlip(slip);
    ButtonUnlock->hide();
    CheckEditable();
  }
  ButtonOK->show();
  ButtonPrior->hide();
  ButtonNext->hide();
  FOther->BeginUse();
  int result = mrCancel;
  try {
    result = RunModal();
  } catch (...) {
    // BeginUse is matched by one EndUse on each way out, and an exception counts as not confirmed.
    // The lock is given back before the exception goes on to the caller.
    FOther->EndUse(false);
    ReleaseSlip();
    throw;
  }
  FOther->EndUse(result == mrOk);
  ReleaseSlip();
  if (result != mrOk) return false;
  if (Environment) {
    SaveSlipEnv(Environment->Slip);
    if (Environment->StaffDistribution.Enabled) {
      TStaffDistributionEnv& d = Environment->StaffDistribution;
      d.InputByID = CBoxInputByID->isChecked();
      SaveStaffDistributionEnv(d.Enabled, d.MaxStaffCount, d.ApplyMainStaffToFirst, d.InputByID);
    }
  }
  return true;
}

// View only: CheckEditable is not called, so no record lock is taken and none has to be released.
// The OK button is shown but disabled by SetReadOnly, and the result is false however the window
// closes.
bool TSlipEditor::ShowSlip(TVesmarSlip* slip) {
  if (!slip) return false;
  FSlipList = nullptr;
  FInShopSlipID = -1;
  {
    FormSlipWaitCursor wait;
    PageControl->setCurrentIndex(0);
    SetSlip(slip);
    // Follows SetSlip, which shows and fills the controls but does not decide whether they are
    // enabled.
    SetReadOnly(true);
    LabelReadOnly->setText(FormSlipNoteViewOnly);
  }
  ButtonOK->show();
  ButtonPrior->hide();
  ButtonNext->hide();
  ButtonUnlock->hide();
  RunModal();
  return false;
}

bool TSlipEditor::LoadCurrentOfList() {
  TVesmarSlip* slip = FSlipList ? FSlipList->Current : nullptr;
  if (!slip) return false;
  // A slip without a shop is looked up under the current shop, and under 0 when there is none
  // either.
  const int shopID = slip->Shop ? slip->Shop->ID() : (CurrentShop ? CurrentShop->ID() : 0);
  GetDModuleSlip()->LoadSlip(shopID, slip->ID(), slip, false, AllSlipLoadParts);
  SetSlip(slip);
  CheckEditable();
  return true;
}

void TSlipEditor::EditSlipList(TVesmarSlipList* list) {
  if (!list) return;
  PageControl->setCurrentIndex(0);
  // Starts at the first slip when the list has no current one. An empty list still has none after
  // this, and the window is not shown at all.
  if (!list->IsEmpty() && !list->Current) list->First();
  FSlipList = list;
  FInShopSlipID = -1;
  if (!list->Current) {
    FSlipList = nullptr;
    return;
  }
  // OK is hidden while browsing. Slips are stored by the question BrowseTo asks before each step.
  ButtonOK->hide();
  ButtonPrior->show();
  ButtonNext->show();
  ButtonUnlock->hide();
  try {
    {
      FormSlipWaitCursor wait;
      LoadCurrentOfList();
    }
    RunModal();
  } catch (...) {
    ReleaseSlip();
    FSlipList = nullptr;
    throw;
  }
  ReleaseSlip();
  FSlipList = nullptr;
}

// Moves to the neighbouring slip in a fixed order: ask and save, release the old slip, step, then
// load and lock the new one. Cancelling the question, or a failed check, returns before anything
// is released, so the user stays on the same slip with its lock intact.
void TSlipEditor::BrowseTo(bool next) {
  if (!FSlipList || !FSlip) return;
  // A slip shown read-only (another PC edits it, another shop's, locked) is never stored
  // from here: the step goes on without the question.
  if (!FReadOnly) {
    const int answer = ConfirmYesNoCancel(QStringLiteral("現在の伝票を保存しますか？"));
    if (answer == mrCancel) return;
    if (answer == mrYes) {
      // A slip with status 0 is saved without the hand-over's check, just as ButtonOKClick closes
      // it unchecked.
      if (FSlip->Status() != 0 && !CheckSlipWith()) return;
      GetDModuleSlip()->SaveSlip(FSlip, false);
      ShowStoreNotice(GetDModuleSlip()->Notice);
    }
  }
  // Stepping past an end leaves the list without a current slip, so the shown one is kept here to
  // return to. Releasing comes before the step because ReleaseSlip works on the slip still bound.
  TVesmarSlip* shown = FSlip;
  ReleaseSlip();
  if (next)
    FSlipList->Next();
  else
    FSlipList->Prior();
  FormSlipWaitCursor wait;
  if (FSlipList->Current) {
    LoadCurrentOfList();
    return;
  }
  // Past either end: stay on the slip shown, with its lock taken again.
  FSlipList->SetCurrent(shown);
  // Bound again as it is in memory, without LoadSlip; only the editability and the lock are worked
  // out anew.
  SetSlip(shown);
  CheckEditable();
  ShowMessage(QStringLiteral("編集する伝票はありません"));
}

void TSlipEditor::ButtonPriorClick() { BrowseTo(false); }
void TSlipEditor::ButtonNextClick() { BrowseTo(true); }

// ---- binding ----

void TSlipEditor::SetSlip(TVesmarSlip* slip) {
  // Stays set while the controls are filled, so that their change handlers do not write the shown
  // values back into the slip.
  FBinding = true;
  FSlip = slip;
  if (FSlip) FSlip->AutoCalc = true;
  if (ShopCustomer) InitShopCustomer();
  PanelPoint->setVisible(FPointPanelEnabled);
  RefreshAll();

  // Hidden on each binding and shown again further down only when status and settings ask for it.
  // The window is reused, so the tab could still be visible from the slip before.
  PageControl->setTabVisible(PageControl->indexOf(PageUpdateLog), false);
  const int status = FSlip ? FSlip->Status() : 0;
  const TSlipEnv* env = Environment ? &Environment->Slip : nullptr;
  bool showCompleted = false;
  bool showLocked = false;
  bool showLog = false;
  // Statuses 0 to 2 caption the buttons for the next step of the visit. The completed and locked
  // boxes and the history are offered from status 3 on, and each only if its setting is switched
  // on.
  switch (status) {
    case 0:
      ButtonOK->SetCaption(QStringLiteral("来店"));
      ButtonCancel->SetCaption(QStringLiteral("キャンセル"));
      break;
    case 1:
    case 2:
      ButtonOK->SetCaption(QStringLiteral("清算"));
      ButtonCancel->SetCaption(QStringLiteral("閉じる"));
      break;
    default:
      ButtonOK->SetCaption(QStringLiteral("OK"));
      ButtonCancel->SetCaption(QStringLiteral("キャンセル"));
      showCompleted = env && env->CompletedType == 1;
      showLocked = env && env->LockType == 1;
      showLog = env && env->EnabledUpdateLog;
      break;
  }
  CBoxCompleted->setVisible(showCompleted);
  CBoxLocked->setVisible(showLocked);
  if (showLog) PageControl->setTabVisible(PageControl->indexOf(PageUpdateLog), true);
  // A status above 5 has no item and leaves the combo blank; ComboStatusChange ignores that index.
  ComboStatus->setCurrentIndex(status <= 5 ? status : -1);
  if (FSlip) {
    DBoxDate->SetDate(FSlip->Date);
    CBoxCompleted->setChecked(FSlip->Completed);
    CBoxLocked->setChecked(FSlip->IsLocked);
  }
  // The label and the check box occupy the same place in the bottom strip, so exactly one of them
  // is visible.
  LabelCompleted->setVisible(!showCompleted);
  LabelCompleted->setText(FSlip && FSlip->IsCompleted() ? QStringLiteral("入力は完了しています") : QString());
  FBinding = false;
}

void TSlipEditor::RefreshAll() {
  // Reset first, because the loop only ever turns these flags on. One matching line among the
  // technical or retail lines is enough to show a note.
  FHasSetMenu = false;
  FHasPrepaid = false;
  if (FSlip) {
    for (const TVesmarSlipItemList* lines : {FSlip->Techs(), FSlip->Items()})
      for (const TVesmarSlipItem* line : *lines) {
        FHasSetMenu = FHasSetMenu || line->SetMenu;
        FHasPrepaid = FHasPrepaid || line->PrepaidItemType != 0;
      }
  }
  LabelSetMenuNote->setVisible(FHasSetMenu);
  LabelPrepaidNote->setVisible(FHasPrepaid);
  // The area is built for the slip's visit types before RefreshVisitTypes puts values into it. The
  // customer panel is made compact only when there is exactly one visit type.
  RefreshVisitTypeArea();
  if (FCustomer) FCustomer->UseCompactPanel(FSlip && FSlip->VisitTypes()->Count() == 1);
  RefreshCustomer();
  RefreshVisitTypes();
  RefreshActivePage();
}

// Refreshes just the tab in front. Code that changes data shown on several tabs can rely on
// PageControlChange to refresh the others as they are opened.
void TSlipEditor::RefreshActivePage() {
  QWidget* page = PageControl->currentWidget();
  if (page == PageLines)
    RefreshLines();
  else if (page == PageApproach)
    RefreshApproach();
  else if (page == PageWorks)
    RefreshWorks();
  else if (page == PageOther)
    RefreshOther();
  else if (page == PageTechDetail)
    RefreshTechDetail();
  else if (page == PageUpdateLog)
    RefreshUpdateLogs();
  else if (page == PageMenuStaffs)
    RefreshMenuStaffs();
}

void TSlipEditor::PageControlChange(int) {
  if (FSlip) RefreshActivePage();
}

// ---- read-only state and the record lock ----

bool TSlipEditor::TakeLock(const QString& key) {
  // Without a lock file there is nothing to compete for: the call succeeds, FLockKey stays empty
  // and DropLock has nothing to give back.
  if (!SharedLockFile) return true;
  try {
    if (!SharedLockFile->TryLockSlip(key)) return false;
  } catch (const std::exception& e) {
    // A lock that cannot be written counts as not obtained. The user gets a message, the cause
    // goes to the error log, and the slip opens read-only.
    FormSlipLogError(QStringLiteral("TSlipEditor.CheckEditable"), QString::fromUtf8(e.what()));
    ShowError(
        QStringLiteral("ロックファイル(Locks.ini)に書き込めないため、伝票を読み取り専用で開きます。\r\n"
                       "ロックフォルダの設定と接続を確認してください。"));
    return false;
  }
  // Kept only after success, as the exact text that was locked. The user can change the slip's
  // date while it is open, so DropLock must not work the key out again from the slip.
  FLockKey = key;
  return true;
}

void TSlipEditor::DropLock() {
  // An empty key means no lock is held, which makes repeated calls harmless; several ways out call
  // this one after another.
  if (FLockKey.isEmpty()) return;
  if (SharedLockFile) SharedLockFile->UnlockSlip(FLockKey);
  FLockKey.clear();
}

void TSlipEditor::CheckEditable() {
  if (!FSlip) return;
  DropLock();  // a key of a slip shown before (list browsing) never stays behind
  bool readOnly = false;
  QString note;
  const bool shared = Environment && Environment->DataShared;
  // The first matching rule decides. The general setting forbids all editing, unshared data allows
  // only the shop's own slips, and shared data depends on winning the record lock.
  if (Environment && Environment->Slip.ReadOnly) {
    readOnly = true;
    note = FormSlipNoteNotAllowed;
  } else if (!shared) {
    // A missing shop counts as -1 on either side. A slip of shop 2 opened in shop 1 is read-only;
    // equal numbers leave it editable.
    const int slipShop = FSlip->Shop ? FSlip->Shop->ID() : -1;
    const int current = CurrentShop ? CurrentShop->ID() : (Environment ? Environment->ShopID : -1);
    readOnly = slipShop != current;
    note = FormSlipNoteOtherShop;
  } else {
    readOnly = !TakeLock(FSlip->GetDateCustomerKey());
    note = FormSlipNoteInUse;
  }
  ButtonUnlock->hide();
  // Asked only when nothing else forbids editing, so the unlock button appears just for a slip
  // that the password can open. A slip that is merely viewed needs no record lock, so the one
  // taken above goes back and ButtonUnlockClick takes it again.
  if (!readOnly && FSlip->UpdateLocked(true)) {
    readOnly = true;
    note = FormSlipNoteLocked;
    ButtonUnlock->show();
    DropLock();
  }
  // The note may be filled in even when editing is allowed; SetReadOnly then hides the label.
  LabelReadOnly->setText(note);
  SetReadOnly(readOnly);
}

void TSlipEditor::SetReadOnly(bool flag) {
  FReadOnly = flag;
  LabelReadOnly->setVisible(flag);
  for (QWidget* w :
       std::initializer_list<QWidget*>{ComboStatus, DBoxDate, CBoxCompleted, CBoxLocked, ButtonOK})
    w->setEnabled(!flag);
  for (const QPointer<QWidget>& w : FReadOnlyControls)
    if (w) w->setEnabled(!flag);
  // The index links each grid with its remembered editing flag, so a grid destroyed meanwhile is
  // skipped and not removed from the list.
  for (size_t i = 0; i < FEditGrids.size(); ++i) {
    TCustomGrid* grid = FEditGrids[i];
    if (!grid) continue;
    if (flag) {
      grid->SetOptions(grid->Options() & ~goEditing);
    } else if (FGridEditing[i]) {
      grid->SetOptions(grid->Options() | goEditing);
    }
  }
  // Applied after the general enabling, as a narrower rule: with the customer lock switched on, a
  // slip past status 0 can be edited but not given another customer.
  if (!flag && FSlip)
    SetCustomerChangeEnabled(!(Environment && Environment->Slip.EnabledCustomerLock && FSlip->Status() > 0));
}

void TSlipEditor::SetCustomerChangeEnabled(bool enabled) {
  FCustomerChangeEnabled = enabled;
  if (FCustomer) FCustomer->SetCustomerChangeEnabled(enabled);
  FTraceLog->Add(QStringLiteral("SetCustomerChangeEnabled : ") + (enabled ? QStringLiteral("True") : QStringLiteral("False")));
}

// Lifts the read-only state for this session of the window. The lock flag stored in the slip stays
// as it is; the user can clear it with the check box, which is enabled again.
void TSlipEditor::ButtonUnlockClick() {
  if (!FSlip) return;
  QString entry;
  if (!Dialogs().InputQuery(
          QStringLiteral("パスワードの入力"),
          QStringLiteral("編集するにはパスワードが必要です\r\nパスワードを入力してください"), entry, true))
    return;
  const QString password = Environment ? Environment->Slip.EditPassword : QString();
  // No password set: nothing unlocks the slip.
  if (password.isEmpty() || !FormSlipSameSecret(entry, password)) {
    ShowError(QStringLiteral("パスワードが無効です"));
    return;
  }
  // CheckEditable gave the record lock back when it found the slip locked, so it has to be won
  // again here. If someone else holds it by now, the slip stays read-only, with the reason changed
  // to being in use.
  if (Environment && Environment->DataShared && !TakeLock(FSlip->GetDateCustomerKey())) {
    LabelReadOnly->setText(FormSlipNoteInUse);
    ButtonUnlock->hide();
    SetReadOnly(true);
    return;
  }
  ButtonUnlock->hide();
  SetReadOnly(false);
}

// Ends the work on a slip, whether it was confirmed, cancelled or left by an exception. With ABC
// switched on, the customer panel's figures are applied once more at this point.
void TSlipEditor::ReleaseSlip() {
  DropLock();
  if (Environment && Environment->ABC.Enabled && FSlip) ApplyVisitFigures();
}

// ---- the controls ----

void TSlipEditor::ComboStatusChange() {
  // Index -1 is the blank combo of a status without an item and must not be stored as a status.
  if (FBinding || !FSlip || ComboStatus->currentIndex() < 0) return;
  FSlip->SetStatus(ComboStatus->currentIndex());
}

void TSlipEditor::CBoxCompletedClick() {
  if (!FBinding && FSlip) FSlip->SetCompleted(CBoxCompleted->isChecked());
}

void TSlipEditor::CBoxLockedClick() {
  if (!FBinding && FSlip) FSlip->IsLocked = CBoxLocked->isChecked();
}

bool TSlipEditor::CheckSlipWith() {
  // The editor's own hand-over wins over the one installed for all editors. With neither set, the
  // check counts as passed.
  TSlipEditorHandOver* h = FHandOver ? FHandOver : FormSlipHandOver;
  return !h || h->CheckSlip(FSlip);
}

bool TSlipEditor::PayNewSlipWith() {
  // Same choice as in CheckSlipWith; without a hand-over the payment step is passed over as
  // successful.
  TSlipEditorHandOver* h = FHandOver ? FHandOver : FormSlipHandOver;
  return !h || h->PayNewSlip(FSlip);
}

void TSlipEditor::ButtonOKClick() {
  if (!FSlip || FReadOnly) return;
  switch (FSlip->Status()) {
    case 0:
      done(mrOk);
      break;
    case 1:
    case 2:
      // Both steps can refuse, and then the window stays open with the slip's ID untouched. That
      // is why the ID is changed only below, directly before closing.
      if (!CheckSlipWith()) return;
      if (Environment && Environment->Slip.EnabledPayDialog && !PayNewSlipWith()) return;
      // The in-shop rows stay until the caller's settled save has succeeded.
      FInShopSlipID = FSlip->ID();
      // The ID is noted before it is replaced: a slip with ID 57 leaves 57 in FInShopSlipID and
      // carries -1 itself. EditSlip and the other entry points set FInShopSlipID back to -1 at
      // their start.
      FSlip->SetID(-1);
      done(mrOk);
      break;
    case 3:
    case 4:
    case 5:
      if (CheckSlipWith()) done(mrOk);
      break;
    default:
      break;
  }
}

void TSlipEditor::ButtonCancelClick() { done(mrCancel); }

// ---- the change history ----

void TSlipEditor::RefreshUpdateLogs() {
  // Loaded afresh each time the history tab is shown. A failed load leaves an empty table and a
  // line in the error log, without a message, and the rest of the slip stays usable.
  FUpdateLogs->Clear();
  if (FSlip) {
    try {
      GetDModuleSlip()->LoadSlipLogs(FSlip, FUpdateLogs.get(), false);
    } catch (const std::exception& e) {
      FUpdateLogs->Clear();
      FormSlipLogError(QStringLiteral("TSlipEditor.RefreshUpdateLogs"), QString::fromUtf8(e.what()));
    }
  }
  TStringGrid* g = GridUpdateLog;
  // One header row plus one per entry, but at least one data row: 3 entries give 4 rows, none
  // gives 2. That first data row is cleared next, since without entries the loop would leave old
  // texts in it.
  g->SetRowCount(std::max(FUpdateLogs->Count() + 1, 2));
  for (int c = 0; c < 4; ++c) g->SetCells(c, 1, QString());
  g->SetCells(0, 0, QStringLiteral("更新No"));
  g->SetCells(1, 0, QStringLiteral("更新時刻"));
  g->SetCells(2, 0, QStringLiteral("状態"));
  g->SetCells(3, 0, QStringLiteral("備考"));
  int row = 1;
  for (const TVesmarSlipUpdateLog* log : *FUpdateLogs) {
    g->SetCells(0, row, IntToStr(log->No));
    g->SetCells(1, row,
                FormatDateTime(QStringLiteral("yyyy\"年\"mm\"月\"dd\"日\" hh\"時\"nn\"分\"ss\"秒\""),
                               log->UpdateTime));
    g->SetCells(2, row, GetCheckStatusText(log->Status));
    g->SetCells(3, row, QString());
    g->SetObjects(0, row, const_cast<TVesmarSlipUpdateLog*>(log));
    ++row;
  }
}

// ---- hidden diagnostics ----

void TSlipEditor::MenuLoadLogClick() { ShowMessage(FLoadLog->Text()); }

void TSlipEditor::MenuSlipInfomationClick() {
  if (FSlip) ShowMessage(FSlip->GetDumpText());
}

void TSlipEditor::MenuSaveSlipInfomationClick() {
  if (!FSlip) return;
  // The dump holds customer data: a file of this user only.
  const QString fileName = QDir::temp().filePath(QStringLiteral("SlipInfomation_%1.txt").arg(FSlip->ID()));
  QFile file(fileName);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return;
  file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  file.write(FSlip->GetDumpText().toUtf8());
}

// ---- the three instances ----

namespace {

// Guarded pointers to three separate windows, so that a second slip can be opened while one is
// being edited. Each pointer turns null when its window is destroyed.
struct FormSlipInstances {
  QPointer<TSlipEditor> Editor, Viewer, Sub;
};

FormSlipInstances& FormSlipAll() {
  static FormSlipInstances all;
  return all;
}

// Creates the window on first use and again after it was freed. It has no parent, so it is deleted
// either through aboutToQuit or by FreeSlipEditors, whichever comes first.
TSlipEditor* FormSlipMake(QPointer<TSlipEditor>& slot, const QString& name) {
  if (!slot) {
    slot = new TSlipEditor(nullptr, name);
    if (auto* app = QCoreApplication::instance())
      QObject::connect(app, &QCoreApplication::aboutToQuit, slot.data(), &QObject::deleteLater);
  }
  return slot;
}

}  // namespace

TSlipEditor* SlipEditor() { return FormSlipMake(FormSlipAll().Editor, QStringLiteral("SlipEditor")); }
TSlipEditor* SlipViewer() { return FormSlipMake(FormSlipAll().Viewer, QStringLiteral("SlipViewer")); }
TSlipEditor* SubSlipEditor() { return FormSlipMake(FormSlipAll().Sub, QStringLiteral("SubSlipEditor")); }
// The entry functions return the same three windows, seen through their TSlipEditorEntry base.
TSlipEditorEntry* SlipEditorEntry() { return SlipEditor(); }
TSlipEditorEntry* SlipViewerEntry() { return SlipViewer(); }
TSlipEditorEntry* SubSlipEditorEntry() { return SubSlipEditor(); }

// Windows that were never created are null, and deleting them does nothing. The destructor of a
// window that still holds a record lock gives it back here.
void FreeSlipEditors() {
  FormSlipInstances& all = FormSlipAll();
  delete all.Editor.data();
  delete all.Viewer.data();
  delete all.Sub.data();
  // The counter's checker and pay dialog belong to the page that installed them.
  SetSlipEditorHandOver(nullptr);
}
