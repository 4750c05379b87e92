// The campaign editor: its life, the general page, the medium, the mail text and the design
// page. The recipient and result pages are in VesmarDMActionEditorCustomers.cpp.
#include "mail/campaigns/VesmarDMActionEditorFm.h"

#include "core/model/CustomerClasses.h"
#include "core/model/CustomerMasters.h"
#include "core/model/ShopClasses.h"
#include "core/settings/VesmarEnvironments.h"
#include "core/support/VesmarUtils.h"
#include "customers/data/CustomerLookup.h"
#include "customers/data/DModuleLastVisit.h"
#include "customers/quicksearch/CustomerMask.h"
#include "mail/campaigns/CampaignDialogs.h"
#include "mail/campaigns/VesmarActionDM.h"
#include "mail/campaigns/VesmarActions.h"
#include "mail/campaigns/VesmarDmPurposeDlgFm.h"
#include "mail/campaigns/VesmarMailTemplateGalleryDlg.h"
#include "mail/design/XvDrawClasses.h"
#include "mail/design/XvDrawEditorFm.h"
#include "platform/rtl/Cp932.h"
#include "platform/rtl/Formats.h"
#include "platform/rtl/SysUtils.h"
#include "ui/controls/JrelStringGrid.h"
#include "ui/controls/VesmarDialogs.h"
#include "ui/dates/XvDatePicker.h"
#include "ui/forms/FormUtility.h"
#include "ui/printing/VesmarPrintDlg.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPicture>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QTextCursor>
#include <QVBoxLayout>

namespace {

const QString CRLF = QStringLiteral("\r\n");

// The parent widget owns the button, and callers attach the action through OnClick. The width and
// the height of 26 are minimums, so a layout may still stretch it.
TXvButton* MakeButton(QWidget* parent, const char* name, const QString& caption, int width = 120) {
  auto* b = new TXvButton(parent);
  b->setObjectName(QString::fromLatin1(name));
  b->SetCaption(caption);
  b->setMinimumSize(width, 26);
  return b;
}

QLabel* MakeLabel(const QString& text, QWidget* parent) { return new QLabel(text, parent); }

// Draws a recorded picture into a bitmap the size of its bounding rectangle, on white because a
// new QImage holds undefined pixels. The translate moves the rectangle's corner to 0,0: bounds
// that start at (10, 20) are shifted by (-10, -20), so nothing is cut off. An empty picture gives
// a null image, which ShowDesignPicture shows as a cleared label.
QImage PictureImage(const QPicture& picture) {
  const QRect r = picture.boundingRect();
  if (r.isEmpty()) return {};
  QImage image(r.size(), QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter p(&image);
  p.translate(-r.topLeft());
  p.drawPicture(0, 0, picture);
  return image;
}

}  // namespace

// One set of hooks for the whole program, created on first use. An unset hook counts as false:
// PrepareDialog then disables ButtonAddCustomers, and ApplyMedia disables the telephone list's
// print button.
TDMActionEditorHooks& DMActionEditorHooks() {
  static TDMActionEditorHooks hooks;
  return hooks;
}

// Builds the widgets and connects their handlers. The handlers use FWorkCopy, which does not exist
// until FormCreate, so FormCreate has to run before the user can edit anything. The tabs start in
// the order general, customers, design, result; ApplyMedia later moves the design tab.
TDMActionEditor::TDMActionEditor(QWidget* parent) : TCustomSmallDlg(parent) {
  setObjectName(QStringLiteral("DMActionEditor"));
  setWindowTitle(QStringLiteral("ダイレクトメール作成"));
  // Wide enough for the customer list's columns of every medium up to 最終来店日 and
  // 最終担当者 (a 1366-pixel screen shows them all without scrolling sideways).
  resize(1100, 660);

  auto* body = new QWidget(this);
  auto* top = new QVBoxLayout(body);
  top->setContentsMargins(8, 4, 8, 4);
  PageMain = new QTabWidget(body);
  PageMain->setObjectName(QStringLiteral("PageMain"));
  top->addWidget(PageMain);
  SheetGeneral = BuildGeneralPage();
  SheetCustomers = BuildCustomerPage();
  SheetDesign = BuildDesignPage();
  SheetResult = BuildResultPage();
  PageMain->addTab(SheetGeneral, QStringLiteral("一般"));
  PageMain->addTab(SheetCustomers, QStringLiteral("顧客リスト"));
  PageMain->addTab(SheetDesign, QStringLiteral("デザイン"));
  PageMain->addTab(SheetResult, QStringLiteral("結果"));
  SetBodyWidget(body);

  ButtonOK->OnClick = [this](QObject*) { SetModalResult(mrOk); };
  // The results are checked when the result page is first opened, not when the editor opens.
  // Execute clears FResultsChecked for each campaign, and FShowing keeps tab changes made while
  // the controls are being filled from starting the check.
  QObject::connect(PageMain, &QTabWidget::currentChanged, this, [this](int) {
    if (PageMain->currentWidget() == SheetResult && !FResultsChecked && !FShowing) CheckResults();
  });
}

// Covers an editor destroyed while a loader is still attached; otherwise FormCloseQuery or the end
// of Execute has detached it.
TDMActionEditor::~TDMActionEditor() { DetachPastLoader(); }

// Controls that connect textEdited, clicked, activated or idClicked react to the user alone, so
// ShowWorkCopy can set them without writing back. The subject and the body use textChanged, which
// also fires when code sets the text, so their handlers have to test FShowing themselves.
QWidget* TDMActionEditor::BuildGeneralPage() {
  auto* page = new QWidget(this);
  page->setObjectName(QStringLiteral("SheetGeneral"));
  auto* v = new QVBoxLayout(page);
  auto* grid = new QGridLayout();
  v->addLayout(grid);
  EBoxTitle = new QLineEdit(page);
  EBoxTitle->setObjectName(QStringLiteral("EBoxTitle"));
  DBoxDate = new TDateTimePicker(page);
  DBoxDate->setObjectName(QStringLiteral("DBoxDate"));
  CBoxDone = new QCheckBox(QStringLiteral("完了済み"), page);
  CBoxDone->setObjectName(QStringLiteral("CBoxDone"));
  ComboActionType = new QComboBox(page);
  ComboActionType->setObjectName(QStringLiteral("ComboActionType"));
  ComboStaffs = new QComboBox(page);
  ComboStaffs->setObjectName(QStringLiteral("ComboStaffs"));
  EBoxPurpose = new QLineEdit(page);
  EBoxPurpose->setObjectName(QStringLiteral("EBoxPurpose"));
  EBoxMemo = new QLineEdit(page);
  EBoxMemo->setObjectName(QStringLiteral("EBoxMemo"));
  int r = 0;
  grid->addWidget(MakeLabel(QStringLiteral("イベント名："), page), r, 0);
  grid->addWidget(EBoxTitle, r++, 1, 1, 3);
  grid->addWidget(MakeLabel(QStringLiteral("日付："), page), r, 0);
  grid->addWidget(DBoxDate, r, 1);
  grid->addWidget(CBoxDone, r++, 2);
  grid->addWidget(MakeLabel(QStringLiteral("内容の種別："), page), r, 0);
  grid->addWidget(ComboActionType, r++, 1);
  grid->addWidget(MakeLabel(QStringLiteral("担当責任者："), page), r, 0);
  grid->addWidget(ComboStaffs, r++, 1);
  grid->addWidget(MakeLabel(QStringLiteral("使用目的："), page), r, 0);
  grid->addWidget(EBoxPurpose, r++, 1, 1, 3);
  grid->addWidget(MakeLabel(QStringLiteral("備考："), page), r, 0);
  grid->addWidget(EBoxMemo, r++, 1, 1, 3);
  grid->setColumnStretch(3, 1);

  RadioMediaType = new QGroupBox(QStringLiteral("媒体"), page);
  RadioMediaType->setObjectName(QStringLiteral("RadioMediaType"));
  MediaGroup = new QButtonGroup(RadioMediaType);
  new QHBoxLayout(RadioMediaType);
  v->addWidget(RadioMediaType);

  GroupMailDetail = new QGroupBox(QStringLiteral("メールの内容"), page);
  GroupMailDetail->setObjectName(QStringLiteral("GroupMailDetail"));
  auto* mail = new QGridLayout(GroupMailDetail);
  EBoxSubject = new QLineEdit(GroupMailDetail);
  EBoxSubject->setObjectName(QStringLiteral("EBoxSubject"));
  MemoBody = new QPlainTextEdit(GroupMailDetail);
  MemoBody->setObjectName(QStringLiteral("MemoBody"));
  LabelBodyInfo = new QLabel(GroupMailDetail);
  LabelBodyInfo->setObjectName(QStringLiteral("LabelBodyInfo"));
  mail->addWidget(MakeLabel(QStringLiteral("タイトル："), GroupMailDetail), 0, 0);
  mail->addWidget(EBoxSubject, 0, 1);
  mail->addWidget(MakeLabel(QStringLiteral("本文："), GroupMailDetail), 1, 0, Qt::AlignTop);
  mail->addWidget(MemoBody, 1, 1, 2, 1);
  mail->addWidget(LabelBodyInfo, 3, 1);
  auto* templates = new QHBoxLayout();
  ButtonSaveTemplate = MakeButton(GroupMailDetail, "ButtonSaveTemplate", QStringLiteral("テンプレートとして保存"), 170);
  ButtonLoadTemplate = MakeButton(GroupMailDetail, "ButtonLoadTemplate", QStringLiteral("テンプレートを読込む"), 170);
  templates->addWidget(ButtonLoadTemplate);
  templates->addWidget(ButtonSaveTemplate);
  templates->addStretch();
  mail->addLayout(templates, 4, 1);

  PageWords = new QTabWidget(GroupMailDetail);
  PageWords->setObjectName(QStringLiteral("PageWords"));
  SheetTemplateWord = new QWidget(PageWords);
  auto* tw = new QGridLayout(SheetTemplateWord);
  LBoxTemplateWord = new QListWidget(SheetTemplateWord);
  LBoxTemplateWord->setObjectName(QStringLiteral("LBoxTemplateWord"));
  ButtonInsertWord = MakeButton(SheetTemplateWord, "ButtonInsertWord", QStringLiteral("<<追加"), 70);
  ButtonRegWord = MakeButton(SheetTemplateWord, "ButtonRegWord", QStringLiteral("登録"), 60);
  ButtonEditWord = MakeButton(SheetTemplateWord, "ButtonEditWord", QStringLiteral("編集"), 60);
  ButtonDelWord = MakeButton(SheetTemplateWord, "ButtonDelWord", QStringLiteral("削除"), 60);
  tw->addWidget(ButtonInsertWord, 0, 0);
  tw->addWidget(LBoxTemplateWord, 0, 1, 4, 1);
  tw->addWidget(ButtonRegWord, 1, 0);
  tw->addWidget(ButtonEditWord, 2, 0);
  tw->addWidget(ButtonDelWord, 3, 0);
  SheetReplaceWord = new QWidget(PageWords);
  auto* rw = new QGridLayout(SheetReplaceWord);
  LBoxReplaceWord = new QListWidget(SheetReplaceWord);
  LBoxReplaceWord->setObjectName(QStringLiteral("LBoxReplaceWord"));
  // These entries are fixed and are not saved, unlike the phrases of the other tab. The chosen one
  // goes into the body literally, with its # marks.
  for (const char16_t* w : {u"#顧客名#", u"#日付#", u"#担当責任者#", u"#店舗名#", u"#店舗電話#", u"#顧客姓#"})
    LBoxReplaceWord->addItem(QString::fromUtf16(w));
  ButtonInsertReplaceWord = MakeButton(SheetReplaceWord, "ButtonInsertReplaceWord", QStringLiteral("<<追加"), 70);
  rw->addWidget(ButtonInsertReplaceWord, 0, 0, Qt::AlignTop);
  rw->addWidget(LBoxReplaceWord, 0, 1);
  PageWords->addTab(SheetTemplateWord, QStringLiteral("定型文"));
  PageWords->addTab(SheetReplaceWord, QStringLiteral("置換文字"));
  mail->addWidget(PageWords, 0, 2, 5, 1);
  mail->setColumnStretch(1, 3);
  mail->setColumnStretch(2, 2);
  v->addWidget(GroupMailDetail, 1);
  v->addStretch(0);

  // General edits write into the working copy at once.
  QObject::connect(EBoxTitle, &QLineEdit::textEdited, this, [this](const QString& t) {
    FWorkCopy->SetCaption(t);
    Touch();
  });
  DBoxDate->OnChange = [this](QObject*) {
    FWorkCopy->SetDate(DBoxDate->Date());
    Touch();
  };
  QObject::connect(CBoxDone, &QCheckBox::clicked, this, [this](bool on) {
    // Not done: under way once it was sent or printed, else not started.
    FWorkCopy->Status = on ? 2 : (FWorkCopy->OutputTime >= 30 ? 1 : 0);
    Touch();
  });
  QObject::connect(ComboActionType, qOverload<int>(&QComboBox::activated), this, [this](int i) {
    // The cast relies on PrepareDialog having stored TNumberedObject pointers from DMTypeList as
    // the item data. The work copy keeps that same pointer, so the list's object has to outlive
    // it.
    FWorkCopy->DMType = static_cast<TNumberedObject*>(ItemObject(ComboActionType, i));
    Touch();
  });
  QObject::connect(ComboStaffs, qOverload<int>(&QComboBox::activated), this, [this](int i) {
    // As with the type, the pointer is the one PrepareDialog took from the current shop's staff
    // list; no new TStaff is made.
    FWorkCopy->MainStaff = static_cast<TStaff*>(ItemObject(ComboStaffs, i));
    Touch();
  });
  QObject::connect(EBoxPurpose, &QLineEdit::textEdited, this, [this](const QString& t) {
    FWorkCopy->Purpose = t;
    Touch();
  });
  QObject::connect(EBoxMemo, &QLineEdit::textEdited, this, [this](const QString& t) {
    FWorkCopy->Memo = t;
    Touch();
  });
  QObject::connect(MediaGroup, &QButtonGroup::idClicked, this, [this](int id) { RadioMediaTypeClick(id); });
  // textChanged also reports text set by code. Without the FShowing test, ShowMailContent would
  // write the subject back and mark the campaign as changed just by displaying it.
  QObject::connect(EBoxSubject, &QLineEdit::textChanged, this, [this](const QString& t) {
    if (FShowing) return;
    FWorkCopy->MailContent()->SetCaption(t);
    Touch();
  });
  QObject::connect(MemoBody, &QPlainTextEdit::textChanged, this, [this] {
    const QString text = MemoBody->toPlainText();
    // The length label is updated before the FShowing test, so it is also right for text that was
    // loaded rather than typed.
    LabelBodyInfo->setText(QStringLiteral("半角 ") + QString::number(Cp932Length(text)) + QStringLiteral(" 文字"));
    if (FShowing) return;
    FWorkCopy->MailContent()->Body()->SetText(text);
    Touch();
  });
  ButtonInsertWord->OnClick = [this](QObject*) { ButtonInsertWordClick(); };
  ButtonInsertReplaceWord->OnClick = [this](QObject*) { ButtonInsertReplaceWordClick(); };
  QObject::connect(LBoxTemplateWord, &QListWidget::itemDoubleClicked, this, [this] { ButtonInsertWordClick(); });
  QObject::connect(LBoxReplaceWord, &QListWidget::itemDoubleClicked, this, [this] { ButtonInsertReplaceWordClick(); });
  ButtonRegWord->OnClick = [this](QObject*) { ButtonRegWordClick(); };
  ButtonEditWord->OnClick = [this](QObject*) { ButtonEditWordClick(); };
  ButtonDelWord->OnClick = [this](QObject*) { ButtonDelWordClick(); };
  ButtonSaveTemplate->OnClick = [this](QObject*) { ButtonSaveTemplateClick(); };
  ButtonLoadTemplate->OnClick = [this](QObject*) { ButtonLoadTemplateClick(); };
  return page;
}

QWidget* TDMActionEditor::BuildDesignPage() {
  auto* page = new QWidget(this);
  page->setObjectName(QStringLiteral("SheetDesign"));
  auto* h = new QHBoxLayout(page);
  ImageDesign = new QLabel(page);
  ImageDesign->setObjectName(QStringLiteral("ImageDesign"));
  // ShowDesignPicture scales to the label's size less 8 pixels each way, so at this minimum the
  // picture fits into 292 by 412.
  ImageDesign->setMinimumSize(300, 420);
  ImageDesign->setAlignment(Qt::AlignCenter);
  ImageDesign->setFrameShape(QFrame::StyledPanel);
  h->addWidget(ImageDesign, 1);
  auto* v = new QVBoxLayout();
  XvButton2 = MakeButton(page, "XvButton2", QStringLiteral("テンプレートから開く"), 170);
  XvButton3 = MakeButton(page, "XvButton3", QStringLiteral("デザインを編集する"), 170);
  XvButton1 = MakeButton(page, "XvButton1", QStringLiteral("印刷"), 170);
  v->addWidget(XvButton2);
  v->addWidget(XvButton3);
  v->addWidget(XvButton1);
  v->addStretch();
  h->addLayout(v);
  XvButton1->OnClick = [this](QObject*) { XvButton1Click(); };
  XvButton2->OnClick = [this](QObject*) { XvButton2Click(); };
  XvButton3->OnClick = [this](QObject*) { XvButton3Click(); };
  return page;
}

// Creates the objects the constructor's handlers depend on, then adds the radio buttons.
// ApplyMedia comes last because it needs the work copy and the customer page's controls, and it
// brings captions, tabs and columns into line with the new copy's medium.
void TDMActionEditor::FormCreate() {
  TCustomSmallDlg::FormCreate();
  // A hidden drawing page. XvButton2Click loads a template into it, saves it as the campaign's
  // file and renders the picture from it, without opening the design editor.
  FDesignPage = new TXvDrawPanel(this);
  FDesignPage->setObjectName(QStringLiteral("DesignPage"));
  FDesignPage->hide();
  FDrawEditor = new TFormXvDrawEditor(this);
  SetHeaderText(QStringLiteral("DMの設定を行います"));
  FWorkCopy = TDMAction::New();
  FSelected = std::make_unique<TCustomerList>(false);
  FResults = std::make_unique<TDMActionResultList>(true);
  auto tabs = [](QPainter& canvas, QTabWidget* control, int index, const QRect& rect, bool active) {
    FormUtility()->TabDrawCentered(canvas, control, index, rect, active);
  };
  TFormUtility::SetTabPainter(PageMain, tabs);
  TFormUtility::SetTabPainter(PageWords, tabs);
  CBoxShowAll->setChecked(false);
  FResultsChecked = false;
  TStringList names;
  FillMediaTypeNames(&names);
  // The button's id is the position of its name, and RadioMediaTypeClick stores that id as
  // MediaType. The order from FillMediaTypeNames therefore has to match the dm constants;
  // reordering the names would change what a click stores.
  for (int i = 0; i < names.Count(); ++i) {
    auto* b = new QRadioButton(names[i], RadioMediaType);
    b->setObjectName(QStringLiteral("RadioMediaType%1").arg(i));
    MediaGroup->addButton(b, i);
    RadioMediaType->layout()->addWidget(b);
  }
  // The ids 0 to 5 are the values of the campaign's Result, which ShowWorkCopy uses to find the
  // button to check.
  for (int i = 0; i <= 5; ++i) {
    auto* b = new QRadioButton(GetActionResultName(i), RadioResult);
    b->setObjectName(QStringLiteral("RadioResult%1").arg(i));
    ResultGroup->addButton(b, i);
    RadioResult->layout()->addWidget(b);
  }
  ApplyMedia();
}

// Each opening starts on the general page, whichever page was left open the last time.
void TDMActionEditor::FormShow() {
  TCustomSmallDlg::FormShow();
  PageMain->setCurrentWidget(SheetGeneral);
}

// Never refuses to close. The loader is detached on OK and on cancel alike, and on OK the work
// copy gets its time here, before Execute copies it back to the campaign.
bool TDMActionEditor::FormCloseQuery() {
  if (FPastLoader) DetachPastLoader();
  if (ModalResult() == mrOk) FWorkCopy->UpdateTime = Now();
  return true;
}

// Marks the work copy as changed by the user. While FShowing is set the controls are just being
// filled, so the time stays as it is.
void TDMActionEditor::Touch() {
  if (!FShowing) FWorkCopy->UpdateTime = Now();
}

// ---------------------------------------------------------------- Execute

bool TDMActionEditor::Execute(TDMAction* campaign, bool applyRules) {
  if (!campaign) return false;
  // With NeedPurpose on, a campaign not stored yet (ID 0 or less) is first registered with its
  // purpose. This works on the caller's object, before Assign makes the work copy, so the entries
  // reach the editor. Cancelling the purpose dialog or failing to store ends Execute before the
  // editor opens.
  if (Environment && Environment->DM.NeedPurpose && campaign->ID() <= 0) {
    if (!GetDMPurposeDlg()->Execute(campaign)) return false;
    if (GetDModuleAction()->SaveDMAction(campaign) < 0) {
      ShowError(QStringLiteral("DMを登録できませんでした。\r\n"
                               "データフォルダに書き込めるかを確かめてから、もう一度作成してください。"));
      return false;
    }
  }
  // The combo boxes have to be filled before ShowWorkCopy, which looks up the campaign's type and
  // staff among their items. From Assign on, edits go to the work copy, and the caller's campaign
  // stays as it was until the copy is assigned back.
  PrepareDialog();
  FWorkCopy->Assign(campaign);
  FillMissingLastVisits();
  // Drops what was checked for the campaign edited before, so that its results cannot appear under
  // this one.
  FResultsChecked = false;
  FResults->Clear();
  ShowWorkCopy();
  if (applyRules) {
    OmitUnknownAddress();
    OmitRefusal();
    FillCustomerGrid();
  }
  // Reset right before showing, so that only output made during this run can keep the changes
  // after a cancel.
  FOutputDone = false;
  const bool ok = ShowModal() == mrOk;
  if (FPastLoader) DetachPastLoader();
  // A registration stays stored when the editor is cancelled: it records who planned which
  // campaign and why, and the campaign list keeps it.
  if (!ok && !FOutputDone) return false;
  // Reached on OK, but also after a cancel when FOutputDone was set meanwhile: a campaign that has
  // gone out must not lose the record of it. Both cases return true, so the caller cannot tell
  // them apart by the result.
  campaign->Assign(FWorkCopy.get());
  return true;
}

// Recipients taken over from lists that do not carry the last visit (a day's reservations,
// a list by staff) get it here, as the customers a search finds have it.
void TDMActionEditor::FillMissingLastVisits() {
  // Runs after Assign and before ShowWorkCopy, so the grid is filled with the dates already in
  // place. Customers without a stored ID are passed over, and a LastDate under 10 counts as not
  // set. They are collected first so that one call serves them all.
  QList<TCustomer*> missing;
  for (TCustomer* c : *FWorkCopy->Customers())
    if (c && c->ID() > 0 && c->LastDate < 10) missing.append(c);
  if (missing.isEmpty()) return;
  // The last visit is extra information here: when it cannot be read, the error is logged and the
  // editor opens without the missing dates.
  try {
    if (TCustomerVisitController* visits = GetCustomerVisitController()) visits->FillLastVisits(missing);
  } catch (const std::exception& e) {
    AddErrorLogLine(QStringLiteral(" [TDMActionEditor.FillLastVisits] ") + QString::fromUtf8(e.what()));
  }
}

// Refills what depends on the program's present state rather than on the campaign: types, staff,
// past campaigns, the customer lock and the search hook. The lists are cleared first because this
// runs at every Execute.
void TDMActionEditor::PrepareDialog() {
  PanelLoading->hide();
  ButtonOmitDM->setEnabled(false);
  ComboActionType->clear();
  if (DMTypeList)
    for (TNumberedObject* type : *DMTypeList) AddItemObject(ComboActionType, type->GetCaption(), type);
  ComboStaffs->clear();
  if (CurrentShop)
    for (TStaff* s : *CurrentShop->StaffList()) AddItemObject(ComboStaffs, s->GetFullName(), s);
  bool cached = false;
  if (DMActionCache) {
    // The lock is held just for the count. The inner block ends it before StartPastLoader can run,
    // so the loader does not start with the cache still locked by this method.
    auto lock = DMActionCache->Lock();
    cached = DMActionCache->Count() > 0;
  }
  // Past campaigns already in the cache make ButtonOmitDM usable at once. With an empty cache it
  // stays disabled and a loader is started, unless one is still attached.
  if (cached) ButtonOmitDM->setEnabled(true);
  else if (!FPastLoader) StartPastLoader();
  ButtonUnlock->setVisible(CustomerDetailsLocked());
  ButtonAddCustomers->setEnabled(bool(DMActionEditorHooks().EditSearchOption));
}

// Fills the controls from the work copy with FShowing set, so that handlers which also fire for
// changes made by code do not write back or call Touch.
void TDMActionEditor::ShowWorkCopy() {
  FShowing = true;
  TDMAction* w = FWorkCopy.get();
  EBoxTitle->setText(w->GetCaption());
  DBoxDate->SetDate(w->Date);
  if (auto* b = MediaGroup->button(w->MediaType)) b->setChecked(true);
  // Qt selects the first item when an empty combo box is filled. Resetting to -1 keeps a campaign
  // without a type from appearing to have the first one; the staff box below needs the same.
  ComboActionType->setCurrentIndex(-1);
  if (w->DMType) SelectItemObject(ComboActionType, w->DMType, false);
  ComboStaffs->setCurrentIndex(-1);
  if (w->MainStaff) SelectItemObject(ComboStaffs, w->MainStaff, false);
  EBoxMemo->setText(w->Memo);
  DBoxStartDate->SetDate(w->StartDate);
  DBoxEndDate->SetDate(w->EndDate);
  EBoxPurpose->setText(w->Purpose);
  ShowMailContent();
  // The flag is down while ApplyMedia runs and is raised again for the remaining controls.
  // ApplyMedia's own call of ShowMailContent sets it for as long as the mail controls are filled.
  FShowing = false;
  ApplyMedia();
  FShowing = true;
  ShowDesignPicture();
  CBoxDone->setChecked(w->Status == 2);
  // Results belong to a stored campaign, so the tab stays hidden until the ID is 1 or more.
  PageMain->setTabVisible(PageMain->indexOf(SheetResult), w->ID() >= 1);
  MemoResult->setPlainText(w->ResultMemo);
  if (auto* b = ResultGroup->button(w->Result)) b->setChecked(true);
  ApplyPurposeLock();
  FShowing = false;
}

// With NeedPurpose on, these three fields are fixed in the editor. The lock depends on the setting
// alone, so it also holds for campaigns stored before the setting was turned on.
void TDMActionEditor::ApplyPurposeLock() {
  const bool locked = Environment && Environment->DM.NeedPurpose;
  for (QWidget* w : {static_cast<QWidget*>(ComboStaffs), static_cast<QWidget*>(ComboActionType),
                     static_cast<QWidget*>(EBoxPurpose)})
    w->setEnabled(!locked);
}

// Takes dmTelephone as the highest medium. Any other id is dropped before the cast to uint8_t,
// where -1 would turn into 255.
void TDMActionEditor::RadioMediaTypeClick(int index) {
  if (index < 0 || index > dmTelephone) return;
  FWorkCopy->MediaType = static_cast<uint8_t>(index);
  ApplyMedia();
}

// Brings the whole editor into line with the medium: button captions, mail group, design tab, then
// columns and recipients. It runs from FormCreate, from ShowWorkCopy and after each click on a
// medium, so it has to give the same result when repeated.
void TDMActionEditor::ApplyMedia() {
  const int media = FWorkCopy ? int(FWorkCopy->MediaType) : int(dmPostCard);
  const bool email = media == dmEmail;
  const bool paper = media == dmPostCard || media == dmLetter;
  ButtonDoAction->SetCaption(email ? QStringLiteral("メール送信")
                                   : media == dmTelephone ? QStringLiteral("一覧印刷") : QStringLiteral("ラベル印刷"));
  ButtonPreview->setVisible(email);
  ButtonPreview->SetCaption(email ? QStringLiteral("内容確認") : QStringLiteral("プレビュー"));
  GroupMailDetail->setVisible(email);
  ButtonConfig->setEnabled(media != dmTelephone);
  // The telephone list is the customer part's print; without it the button waits for it.
  const bool canPrintList = bool(DMActionEditorHooks().PrintCustomerList);
  ButtonDoAction->setEnabled(media != dmTelephone || canPrintList);
  ButtonDoAction->setToolTip(media == dmTelephone && !canPrintList ? QStringLiteral("顧客一覧の印刷はまだ組み込まれていません")
                                                                   : QString());
  // The design page is the third page for paper media, else hidden at the end.
  const int at = PageMain->indexOf(SheetDesign);
  // Starting from general, customers, design, result, choosing e-mail moves design from 2 to 3 and
  // result becomes the third tab. Going back to a postcard moves it from 3 to 2 again. If it is
  // already in place, nothing moves.
  if (paper) {
    if (at != 2) PageMain->tabBar()->moveTab(at, 2);
  } else if (at != PageMain->count() - 1) {
    PageMain->tabBar()->moveTab(at, PageMain->count() - 1);
  }
  // The index is looked up again because moveTab may have made the earlier one stale; using that
  // could hide the result page instead.
  PageMain->setTabVisible(PageMain->indexOf(SheetDesign), paper);
  if (!FWorkCopy) return;
  if (email) ShowMailContent();
  // The columns have to fit the medium before the rows are filled. The omit steps follow, and the
  // repaint and the count come last so that they show the recipients left after omitting.
  SetupCustomerColumns();
  FillCustomerGrid();
  OmitUnknownAddress();
  OmitRefusal();
  GridCustomers->InvalidateGrid();
  UpdateCount();
  // Set directly rather than through Touch, so merely showing a campaign also gives the work copy
  // a new time. After a cancel without output that time is dropped together with the copy.
  FWorkCopy->UpdateTime = Now();
}

// ---------------------------------------------------------------- mail text

void TDMActionEditor::ShowMailContent() {
  // The earlier state is kept and restored because this runs both inside ShowWorkCopy, with the
  // flag set, and on its own after a template is loaded. Simply clearing it at the end would let
  // the rest of ShowWorkCopy write back.
  const bool showing = FShowing;
  FShowing = true;
  TStringList words;
  LoadMailContentWords(&words);
  LBoxTemplateWord->clear();
  LBoxTemplateWord->addItems(words.ToQStringList());
  TMailContent* content = FWorkCopy->MailContent();
  EBoxSubject->setText(content->GetCaption());
  MemoBody->setPlainText(content->Body()->ToQStringList().join(u'\n'));
  PageWords->setCurrentWidget(SheetTemplateWord);
  FShowing = showing;
}

namespace {
// Inserts at the cursor and replaces any text selected in the body. A list can have a current item
// that is not selected, and then nothing is inserted. The change fires the body's textChanged,
// which stores the new text in the work copy.
void InsertSelectedLine(QListWidget* list, QPlainTextEdit* memo) {
  QListWidgetItem* item = list->currentItem();
  if (!item || !item->isSelected()) return;
  memo->textCursor().insertText(item->text());
}
}  // namespace

void TDMActionEditor::ButtonInsertWordClick() { InsertSelectedLine(LBoxTemplateWord, MemoBody); }
void TDMActionEditor::ButtonInsertReplaceWordClick() { InsertSelectedLine(LBoxReplaceWord, MemoBody); }

// The list box holds the current phrases, and each change writes all of them again. If saving
// fails, the user is told and the change stays in the list box until ShowMailContent next loads
// the stored phrases.
void TDMActionEditor::SaveWords() {
  TStringList words;
  for (int i = 0; i < LBoxTemplateWord->count(); ++i) words.Add(LBoxTemplateWord->item(i)->text());
  try {
    SaveMailContentWords(&words);
  } catch (const std::exception& e) {
    AddErrorLogLine(QStringLiteral(" [DM] 定型文の保存: ") + QString::fromUtf8(e.what()));
    ShowError(QStringLiteral("定型文を保存できませんでした。\r\n") + MailContentWordsFileName() +
              QStringLiteral(" に書き込めるかを確かめてください。"));
  }
}

void TDMActionEditor::ButtonRegWordClick() {
  QString entry;
  if (!Dialogs().InputQuery(QStringLiteral("定型文の登録"), QStringLiteral("登録する定型文を入力してください"), entry))
    return;
  // Trimming serves just this test; a phrase with leading or trailing spaces is stored as typed.
  // The duplicate check below compares exactly, so "abc" and "abc " count as two phrases.
  if (entry.trimmed().isEmpty()) {
    ShowError(QStringLiteral("文字を入力してください"));
    return;
  }
  for (int i = 0; i < LBoxTemplateWord->count(); ++i)
    if (LBoxTemplateWord->item(i)->text() == entry) {
      ShowError(entry + CRLF + CRLF + QStringLiteral("は既に登録されています"));
      return;
    }
  LBoxTemplateWord->addItem(entry);
  // The new phrase becomes the selected one, so the insert button can use it straight away.
  LBoxTemplateWord->setCurrentRow(LBoxTemplateWord->count() - 1);
  SaveWords();
}

void TDMActionEditor::ButtonEditWordClick() {
  QListWidgetItem* item = LBoxTemplateWord->currentItem();
  if (!item) return;
  QString entry = item->text();
  if (!Dialogs().InputQuery(QStringLiteral("定型文の編集"), QStringLiteral("定型文を修正してください"), entry)) return;
  item->setText(entry);
  SaveWords();
}

void TDMActionEditor::ButtonDelWordClick() {
  QListWidgetItem* item = LBoxTemplateWord->currentItem();
  if (!item) return;
  if (!ConfirmYesCancel(QStringLiteral("定型文") + CRLF + CRLF + item->text() + CRLF + CRLF +
                        QStringLiteral("を削除します。よろしいですか？")))
    return;
  // Deleting a QListWidgetItem also takes it out of its list, so SaveWords no longer sees it.
  delete item;
  SaveWords();
}

void TDMActionEditor::ButtonSaveTemplateClick() {
  TMailContent* content = FWorkCopy->MailContent();
  const QString subject = content->GetCaption();
  // An ID of 1 or more means the text came from a stored template, and the question then speaks of
  // overwriting rather than saving.
  const QString question = (content->ID() >= 1 ? QStringLiteral("このメール内容「") + subject + QStringLiteral("」を上書き保存します。")
                                               : QStringLiteral("このメール内容「") + subject + QStringLiteral("」を保存します。")) +
                           CRLF + CRLF + QStringLiteral("よろしいですか？");
  if (!ConfirmYesCancel(question)) return;
  // The template takes its type from the campaign at the moment of saving, since choosing a type
  // on the general page changes the campaign's DMType and not the mail content's.
  content->DMType = FWorkCopy->DMType;
  if (GetDModuleAction()->SaveMailTemplate(content) < 0)
    ShowError(QStringLiteral("テンプレートを保存できませんでした。\r\n"
                             "データフォルダに書き込めるかを確かめてから、もう一度保存してください。"));
}

void TDMActionEditor::ButtonLoadTemplateClick() {
  TMailTemplateGalleryDlg* picker = GetMailTemplateGalleryDlg();
  if (!picker->Execute() || !picker->ChosenTemplate()) return;
  TMailContent* content = FWorkCopy->MailContent();
  content->Assign(picker->ChosenTemplate());
  // A standard template must not be overwritten by the user's text. With the ID at -1, a later
  // save asks about and stores a new template instead.
  if (picker->ChosenIsStandard()) content->SetID(-1);
  ShowMailContent();
  // Needed separately, because ShowMailContent fills the controls with FShowing set and their
  // handlers leave the time alone.
  Touch();
}

// ---------------------------------------------------------------- design

QString TDMActionEditor::DesignFolder() {
  QString folder = Environment ? Environment->DM.DMDesignFilePath : QString();
  if (folder.isEmpty() && Environment) folder = IncludeTrailingPathDelimiter(Environment->InstallationDir) + QStringLiteral("DM");
  // Separators are unified first, then cleanPath drops doubled and trailing ones, and one
  // delimiter is put back. DesignFilePath compares folders as plain strings, so the same folder
  // has to be spelled the same way each time.
  folder.replace(u'\\', u'/');
  return IncludeTrailingPathDelimiter(QDir::cleanPath(folder));
}

// Makes the folder if needed but not the file, so the name is merely free at this moment and the
// caller should save to it soon.
QString TDMActionEditor::NewDesignFileName() {
  const QString folder = DesignFolder();
  ForceDirectories(folder);
  const QString stem = FormatDateTime(QStringLiteral("yyyymmdd_hhnnsszzz"), Now());
  QString name = folder + stem + QStringLiteral(".dpd");
  // When a file with the same time stamp exists, a number is added: stem.dpd, then stem_1.dpd,
  // then stem_2.dpd, until a free name is found.
  for (int n = 1; QFileInfo::exists(name); ++n) name = folder + stem + u'_' + QString::number(n) + QStringLiteral(".dpd");
  return name;
}

QString TDMActionEditor::DesignFilePath(const QString& storedName) {
  // Rows written on Windows PCs separate folders with "\".
  QString name = storedName.trimmed();
  name.replace(u'\\', u'/');
  if (name.isEmpty()) return {};
  const QString folder = DesignFolder();
  // Older rows may hold the whole path; it is taken only when it names a file of the folder.
  const QString path = QDir::cleanPath(QDir::isAbsolutePath(name) ? name : folder + name);
  const QFileInfo info(path);
  if (info.fileName().isEmpty() || info.fileName() == QStringLiteral("..")) return {};
  // The file has to lie directly in the design folder. With the folder D:/DM/, "a.dpd" gives
  // D:/DM/a.dpd, while "..\a.dpd" resolves to D:/a.dpd and gives an empty result, as does
  // "sub/a.dpd". Whether the file exists is not tested here.
  if (IncludeTrailingPathDelimiter(QDir::cleanPath(info.absolutePath())) != folder) return {};
  return path;
}

namespace {
// Campaigns keep the bare file name. DesignFilePath adds the folder back, so the design folder can
// be moved without touching the stored campaigns.
QString StoredDesignName(const QString& path) { return QFileInfo(path).fileName(); }

void ShowBadDesignName() {
  ShowError(QStringLiteral("このDMのデザインファイルは、デザインの保存先フォルダの外を指しているため開けません。\r\n"
                           "「テンプレートから開く」か「デザインを編集する」で、デザインを作り直してください。"));
}
}  // namespace

// Shows the image kept in the campaign and does not open the design file. Scaling is done on a
// copy, so the campaign's picture keeps its full size.
void TDMActionEditor::ShowDesignPicture() {
  const QImage& image = FWorkCopy->Picture;
  if (image.isNull()) {
    ImageDesign->clear();
    return;
  }
  ImageDesign->setPixmap(QPixmap::fromImage(image).scaled(ImageDesign->size() - QSize(8, 8), Qt::KeepAspectRatio,
                                                           Qt::SmoothTransformation));
}

void TDMActionEditor::XvButton2Click() {
  const QString chosen = FDrawEditor->SelectTemplate();
  if (chosen.isEmpty()) return;
  if (!FDesignPage->LoadTemplate(chosen)) {
    ShowError(QStringLiteral("テンプレートを読み込めませんでした。\r\n別のテンプレートを選んでください。"));
    return;
  }
  // The template is copied to a file of its own, so later edits to this campaign's design do not
  // change the template. The campaign's fields are set after the save has worked; on failure the
  // earlier design stays in use.
  const QString file = NewDesignFileName();
  if (!FDesignPage->SaveToFile(file)) {
    ShowError(QStringLiteral("デザインを保存できませんでした。\r\n") + DesignFolder() +
              QStringLiteral(" に書き込めるかを確かめてください。"));
    return;
  }
  FWorkCopy->DesignFileName = StoredDesignName(file);
  FWorkCopy->Picture = PictureImage(FDesignPage->DrawToMetafile());
  Touch();
  ShowDesignPicture();
}

void TDMActionEditor::XvButton3Click() {
  if (!FWorkCopy->DesignFileName.isEmpty()) {
    const QString path = DesignFilePath(FWorkCopy->DesignFileName);
    if (path.isEmpty()) {
      ShowBadDesignName();
      return;
    }
    FDrawEditor->OpenFile(path);
  } else {
    FDrawEditor->NewDesign();
    // The new page gets its name in the design folder in advance, but no file is made yet. That is
    // how an untouched new design is recognised below: it has a name and no file.
    FDrawEditor->Page()->SetFileName(NewDesignFileName());
  }
  // The title names the campaign's design, not its file.
  const QString title = EBoxTitle->text().trimmed();
  FDrawEditor->SetDesignName(title.isEmpty() ? QStringLiteral("ダイレクトメールのデザイン") : title);
  FDrawEditor->ShowModal();
  // Closed without a change (Escape, the window's close): nothing is written, and a new
  // design that was never changed makes no file.
  if (!FDrawEditor->Page()->IsModified()) {
    const QString shown = FDrawEditor->Page()->FileName();
    if (shown.isEmpty() || !QFileInfo::exists(shown)) return;
    // An unchanged page whose file lies in the design folder needs no saving. When the editor
    // saved it somewhere else, this test fails and the code goes on to save a copy in the design
    // folder.
    if (DesignFilePath(shown) == shown) {
      if (StoredDesignName(shown) != FWorkCopy->DesignFileName) {
        // Saved inside the editor under another name of the design folder: that file is the
        // campaign's now.
        FWorkCopy->DesignFileName = StoredDesignName(shown);
        FWorkCopy->Picture = PictureImage(FDrawEditor->Page()->DrawToMetafile());
        Touch();
        ShowDesignPicture();
      }
      return;
    }
  }
  // Reached with changes still unsaved when the editor closed, which are saved here without
  // asking, or with a design saved outside the folder. A file inside the folder is overwritten
  // under its own name.
  QString file = FDrawEditor->Page()->FileName();
  // A design saved elsewhere with the editor's Save As gets a new file of the design folder,
  // so it never replaces another campaign's design of the same name.
  QString target = file.isEmpty() ? QString() : DesignFilePath(file);
  if (target.isEmpty()) target = NewDesignFileName();
  if (target.isEmpty() || !FDrawEditor->SaveFile(target)) {
    ShowError(QStringLiteral("デザインを保存できませんでした。\r\n") + DesignFolder() +
              QStringLiteral(" に書き込めるかを確かめてください。"));
    return;
  }
  // Name and picture change together, and not before the file is written, so the page never shows
  // a picture of a design that could not be saved.
  FWorkCopy->DesignFileName = StoredDesignName(target);
  FWorkCopy->Picture = PictureImage(FDrawEditor->Page()->DrawToMetafile());
  Touch();
  ShowDesignPicture();
}

void TDMActionEditor::XvButton1Click() {
  if (FWorkCopy->DesignFileName.isEmpty()) {
    ShowMessage(QStringLiteral("デザインがありません"));
    return;
  }
  const QString path = DesignFilePath(FWorkCopy->DesignFileName);
  if (path.isEmpty()) {
    ShowBadDesignName();
    return;
  }
  if (!FDrawEditor->OpenFile(path)) {
    ShowError(QStringLiteral("デザインファイルを開けませんでした。\r\n") + path);
    return;
  }
  TNormalPrintDlg* dlg = NormalPrintDlg();
  // Cleared before each use, so that a password check set on the dialog for another print job does
  // not apply to designs.
  dlg->OnCheckPassword = nullptr;
  // One handler serves both buttons, and param->Preview decides between the editor's preview and
  // the chosen printer. Both work on the design opened just above, so that file has to be loaded
  // before the dialog runs.
  auto run = [this](TVesmarCustomPrintDlg* sender, TVesmarPrintParam* param) {
    if (param->Preview) FDrawEditor->ShowPreview();
    else FDrawEditor->PrintDesign(sender->Printer().Printer());
  };
  dlg->OnPreview = run;
  dlg->OnPrint = run;
  dlg->Param->Orientation = 0;
  dlg->Param->JobTitle = CampaignPrintTitle(QStringLiteral("はがきデザインの印刷"));
  dlg->Execute();
}

TDMActionEditor* GetDMActionEditor() { return CampaignDialogInstance<TDMActionEditor>(); }
