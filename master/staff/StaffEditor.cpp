/*
 * Edits one staff member in a modal dialog, working on the dialog's own copy, FStaff; nothing here
 * writes that copy back to the member passed in. Execute loads the copy, LoadControls shows it,
 * and most controls then write each change straight into it through their handlers. The check
 * lists for visit types and for managed and captained shops are read only after OK. FLoading and
 * FBirthdayLoading tell the handlers that a change comes from the program and not from the user,
 * so any code that fills controls has to set the matching flag or block signals.
 */
#include "master/staff/StaffEditor.h"

#include "core/model/MenuClasses.h"
#include "core/model/ShopClasses.h"
#include "core/model/TaxRules.h"
#include "core/settings/VesmarEnvironments.h"
#include "master/common/MasterPostNo.h"
#include "platform/rtl/DateUtils.h"
#include "ui/controls/VesmarDialogs.h"
#include "ui/dates/XvDatePicker.h"
#include "ui/forms/FormUtility.h"

#include <algorithm>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// The tag links the edit to its case in EditChanged. Tag 0 means the text is never written to the
// copy, as for the read-only ID.
QLineEdit* StaffEditorEdit(QWidget* parent, const char* name, int tag) {
  auto* e = new QLineEdit(parent);
  e->setObjectName(QString::fromLatin1(name));
  e->setProperty("Tag", tag);
  return e;
}

QListWidget* StaffEditorCheckList(QWidget* parent, const char* name) {
  auto* l = new QListWidget(parent);
  l->setObjectName(QString::fromLatin1(name));
  return l;
}

// Signals are blocked so that filling does not run the itemChanged handlers. A null "all" leaves
// the box empty, and a null "checked" leaves the items unchecked. Each item keeps only the address
// of its object, so the objects must outlive the items.
void StaffEditorFillChecks(QListWidget* box, const TNumberedList* all, const TNumberedList* checked) {
  const QSignalBlocker block(box);
  box->clear();
  if (!all) return;
  for (TNumberedObject* o : *all) {
    auto* item = new QListWidgetItem(o->GetCaption(), box);
    item->setData(Qt::UserRole, QVariant::fromValue<qintptr>(reinterpret_cast<qintptr>(o)));
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(checked && checked->IndexOf(o) >= 0 ? Qt::Checked : Qt::Unchecked);
  }
}

TNumberedObject* StaffEditorItemObject(const QListWidgetItem* item) {
  return reinterpret_cast<TNumberedObject*>(item->data(Qt::UserRole).value<qintptr>());
}

// Rebuilds the list in the order of the box. With the second and fourth items checked, it ends up
// with those two objects in that order, and an object that has no item in the box drops out.
void StaffEditorTakeChecks(QListWidget* box, TNumberedList* list) {
  list->Clear();
  for (int i = 0; i < box->count(); ++i)
    if (box->item(i)->checkState() == Qt::Checked) list->Add(StaffEditorItemObject(box->item(i)));
}

// Enter moves the focus on and is swallowed.
class TStaffEditorEnterFilter : public QObject {
 public:
  using QObject::QObject;
  // Returning false lets an event go on to the widget, so other keys and key releases work as
  // usual. The main Enter key and the one on the keypad have different key codes, hence the two
  // tests.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::KeyPress) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) return false;
    if (auto* w = qobject_cast<QWidget*>(watched))
      if (QWidget* next = w->nextInFocusChain()) next->setFocus(Qt::TabFocusReason);
    return true;
  }
};

}  // namespace

TStaffEditor::TStaffEditor(QWidget* parent) : TCustomSmallDlg(parent), FStaff(TStaff::New()) {
  setObjectName(QStringLiteral("StaffEditor"));
  setWindowTitle(QStringLiteral("スタッフ"));
  resize(640, 640);
  auto* root = new QWidget(this);
  root->setGeometry(8, 46, 624, 550);
  auto* v = new QVBoxLayout(root);
  v->setContentsMargins(0, 0, 0, 0);

  PanelGeneral = new QWidget(root);
  auto* g = new QGridLayout(PanelGeneral);
  EBoxStaffID = StaffEditorEdit(PanelGeneral, "EBoxStaffID", 0);
  EBoxStaffID->setReadOnly(true);
  LabelNo = new QLabel(PanelGeneral);
  EBoxKanaFamilyName = StaffEditorEdit(PanelGeneral, "EBoxKanaFamilyName", 1);
  EBoxKanaFirstName = StaffEditorEdit(PanelGeneral, "EBoxKanaFirstName", 2);
  EBoxFamilyName = StaffEditorEdit(PanelGeneral, "EBoxFamilyName", 3);
  EBoxFirstName = StaffEditorEdit(PanelGeneral, "EBoxFirstName", 4);
  RadioSexuality = new QButtonGroup(this);
  auto* male = new QRadioButton(QStringLiteral("男性"), PanelGeneral);
  auto* female = new QRadioButton(QStringLiteral("女性"), PanelGeneral);
  RadioSexuality->addButton(male, 0);
  RadioSexuality->addButton(female, 1);
  ComboYearType = new QComboBox(PanelGeneral);
  ComboYearType->setObjectName(QStringLiteral("ComboYearType"));
  // The position in this list is the era number that GetEraOfDate, GetEraYear and EraYearToYear
  // work with: 0 is Western and 4 is 平成. ShowBirthday depends on this order and on there being
  // five entries.
  for (const char* era : {"西暦", "明治", "大正", "昭和", "平成"}) ComboYearType->addItem(QString::fromUtf8(era));
  SBoxYear = new QSpinBox(PanelGeneral);
  SBoxYear->setObjectName(QStringLiteral("SBoxYear"));
  // The same box takes Western years and the small year numbers of an era, so the range has to
  // cover both.
  SBoxYear->setRange(0, 9999);
  ComboMonth = new QComboBox(PanelGeneral);
  ComboMonth->setObjectName(QStringLiteral("ComboMonth"));
  for (int m = 1; m <= 12; ++m) ComboMonth->addItem(QStringLiteral("%1月").arg(m));
  ComboDay = new QComboBox(PanelGeneral);
  ComboDay->setObjectName(QStringLiteral("ComboDay"));
  LabelAge = new QLabel(PanelGeneral);
  LabelEto = new QLabel(PanelGeneral);
  LabelConstellation = new QLabel(PanelGeneral);
  ComboShop = new QComboBox(PanelGeneral);
  ComboShop->setObjectName(QStringLiteral("ComboShop"));
  ComboRank = new QComboBox(PanelGeneral);
  ComboRank->setObjectName(QStringLiteral("ComboRank"));
  CBoxIsEverywhere = new QCheckBox(QStringLiteral("全店舗に表示する"), PanelGeneral);
  CBoxIsEverywhere->hide();
  g->addWidget(new QLabel(QStringLiteral("ID"), PanelGeneral), 0, 0);
  g->addWidget(EBoxStaffID, 0, 1);
  g->addWidget(LabelNo, 0, 2);
  g->addWidget(new QLabel(QStringLiteral("ふりがな"), PanelGeneral), 1, 0);
  g->addWidget(EBoxKanaFamilyName, 1, 1);
  g->addWidget(EBoxKanaFirstName, 1, 2);
  g->addWidget(new QLabel(QStringLiteral("名前"), PanelGeneral), 2, 0);
  g->addWidget(EBoxFamilyName, 2, 1);
  g->addWidget(EBoxFirstName, 2, 2);
  g->addWidget(male, 3, 1);
  g->addWidget(female, 3, 2);
  auto* birth = new QHBoxLayout;
  for (QWidget* w : std::initializer_list<QWidget*>{ComboYearType, SBoxYear, ComboMonth, ComboDay, LabelAge, LabelEto,
                                                     LabelConstellation})
    birth->addWidget(w);
  g->addWidget(new QLabel(QStringLiteral("誕生日"), PanelGeneral), 4, 0);
  g->addLayout(birth, 4, 1, 1, 3);
  g->addWidget(new QLabel(QStringLiteral("所属店舗"), PanelGeneral), 5, 0);
  g->addWidget(ComboShop, 5, 1);
  g->addWidget(new QLabel(QStringLiteral("ランク"), PanelGeneral), 5, 2);
  g->addWidget(ComboRank, 5, 3);
  v->addWidget(PanelGeneral);

  PageControl = new QTabWidget(root);
  v->addWidget(PageControl, 1);
  auto* sheet1 = new QWidget;
  auto* sheet2 = new QWidget;
  PageControl->addTab(sheet1, QStringLiteral("一般的な情報"));
  PageControl->addTab(sheet2, QStringLiteral("その他の情報"));
  auto* s1 = new QGridLayout(sheet1);
  PanelAddress = new QWidget(sheet1);
  auto* a = new QGridLayout(PanelAddress);
  EBoxPostNo1 = StaffEditorEdit(PanelAddress, "EBoxPostNo1", 12);
  EBoxPostNo2 = StaffEditorEdit(PanelAddress, "EBoxPostNo2", 13);
  EBoxAddress1 = StaffEditorEdit(PanelAddress, "EBoxAddress1", 5);
  EBoxAddress2 = StaffEditorEdit(PanelAddress, "EBoxAddress2", 6);
  ButtonPostNoToAddress = new TXvButton(PanelAddress);
  ButtonPostNoToAddress->setObjectName(QStringLiteral("ButtonPostNoToAddress"));
  ButtonPostNoToAddress->SetCaption(QStringLiteral("〒→住所"));
  ButtonPostNoToAddress->setFixedSize(72, 22);
  ButtonAddressToPostNo = new TXvButton(PanelAddress);
  ButtonAddressToPostNo->setObjectName(QStringLiteral("ButtonAddressToPostNo"));
  ButtonAddressToPostNo->SetCaption(QStringLiteral("住所→〒"));
  ButtonAddressToPostNo->setFixedSize(72, 22);
  auto* post = new QHBoxLayout;
  post->addWidget(EBoxPostNo1);
  post->addWidget(EBoxPostNo2);
  post->addWidget(ButtonPostNoToAddress);
  post->addWidget(ButtonAddressToPostNo);
  a->addWidget(new QLabel(QStringLiteral("〒"), PanelAddress), 0, 0);
  a->addLayout(post, 0, 1);
  a->addWidget(new QLabel(QStringLiteral("住所"), PanelAddress), 1, 0);
  a->addWidget(EBoxAddress1, 1, 1);
  a->addWidget(EBoxAddress2, 2, 1);
  s1->addWidget(PanelAddress, 0, 0);
  PanelContacts = new QWidget(sheet1);
  auto* c = new QGridLayout(PanelContacts);
  EBoxTel1 = StaffEditorEdit(PanelContacts, "EBoxTel1", 7);
  EBoxTel2 = StaffEditorEdit(PanelContacts, "EBoxTel2", 8);
  EBoxFax = StaffEditorEdit(PanelContacts, "EBoxFax", 9);
  EBoxEmail1 = StaffEditorEdit(PanelContacts, "EBoxEmail1", 10);
  EBoxEmail2 = StaffEditorEdit(PanelContacts, "EBoxEmail2", 11);
  int r = 0;
  for (auto [label, edit] : {std::pair{"電話番号1", EBoxTel1}, std::pair{"電話番号2", EBoxTel2},
                             std::pair{"FAX", EBoxFax}, std::pair{"メール1", EBoxEmail1}, std::pair{"メール2", EBoxEmail2}}) {
    c->addWidget(new QLabel(QString::fromUtf8(label), PanelContacts), r, 0);
    c->addWidget(edit, r++, 1);
  }
  s1->addWidget(PanelContacts, 1, 0);
  PanelOther = new QWidget(sheet1);
  auto* o = new QGridLayout(PanelOther);
  MBoxMemo = new QPlainTextEdit(PanelOther);
  MBoxMemo->setObjectName(QStringLiteral("MBoxMemo"));
  ComboBloodType = new QComboBox(PanelOther);
  // The position is stored as BloodType, so reordering these entries would change the meaning of
  // saved values.
  for (const char* b : {"不明", "A型", "B型", "O型", "AB型"}) ComboBloodType->addItem(QString::fromUtf8(b));
  DPEnteredDate = new TDateTimePicker(PanelOther);
  DPEnteredDate->SetFormat(QStringLiteral("yyyy'年'MM'月'dd'日（'ddd'）'"));
  o->addWidget(new QLabel(QStringLiteral("備考"), PanelOther), 0, 0);
  o->addWidget(MBoxMemo, 0, 1);
  o->addWidget(new QLabel(QStringLiteral("血液型"), PanelOther), 1, 0);
  o->addWidget(ComboBloodType, 1, 1);
  o->addWidget(new QLabel(QStringLiteral("入社日"), PanelOther), 2, 0);
  o->addWidget(DPEnteredDate, 2, 1);
  s1->addWidget(PanelOther, 2, 0);
  PanelVisitTypes = new QWidget(sheet1);
  auto* vt = new QVBoxLayout(PanelVisitTypes);
  CLBoxVisitType = StaffEditorCheckList(PanelVisitTypes, "CLBoxVisitType");
  ComboPrimaryVisitType = new QComboBox(PanelVisitTypes);
  ComboPrimaryVisitType->setObjectName(QStringLiteral("ComboPrimaryVisitType"));
  vt->addWidget(CLBoxVisitType);
  vt->addWidget(ComboPrimaryVisitType);
  s1->addWidget(PanelVisitTypes, 0, 1, 2, 1);
  PanelDisplayShops = new QWidget(sheet1);
  auto* ds = new QVBoxLayout(PanelDisplayShops);
  ds->addWidget(new QLabel(QStringLiteral("表示する店舗"), PanelDisplayShops));
  CLBoxDisplayShops = StaffEditorCheckList(PanelDisplayShops, "CLBoxDisplayShops");
  ds->addWidget(CLBoxDisplayShops);
  s1->addWidget(PanelDisplayShops, 2, 1);

  auto* s2 = new QGridLayout(sheet2);
  PanelManagerShops = new QWidget(sheet2);
  auto* ms = new QGridLayout(PanelManagerShops);
  CLBoxManagementShops = StaffEditorCheckList(PanelManagerShops, "CLBoxManagementShops");
  CLBoxCaptainedShops = StaffEditorCheckList(PanelManagerShops, "CLBoxCaptainedShops");
  ms->addWidget(new QLabel(QStringLiteral("マネージャとして\n管理する店舗"), PanelManagerShops), 0, 0);
  ms->addWidget(CLBoxManagementShops, 1, 0);
  ms->addWidget(new QLabel(QStringLiteral("店長として\n管理する店舗"), PanelManagerShops), 0, 1);
  ms->addWidget(CLBoxCaptainedShops, 1, 1);
  s2->addWidget(PanelManagerShops, 0, 0);
  PanelManagement = new QGroupBox(QStringLiteral("管理情報"), sheet2);
  PanelManagement->setObjectName(QStringLiteral("PanelManagement"));
  auto* mg = new QGridLayout(PanelManagement);
  EBoxMyNumber = StaffEditorEdit(PanelManagement, "EBoxMyNumber", 14);
  RadioEmploymentType = new QButtonGroup(this);
  auto* fullTime = new QRadioButton(QStringLiteral("正社員"), PanelManagement);
  auto* partTime = new QRadioButton(QStringLiteral("アルバイト"), PanelManagement);
  RadioEmploymentType->addButton(fullTime, 0);
  RadioEmploymentType->addButton(partTime, 1);
  mg->addWidget(new QLabel(QStringLiteral("マイナンバー"), PanelManagement), 0, 0);
  mg->addWidget(EBoxMyNumber, 0, 1);
  mg->addWidget(fullTime, 1, 0);
  mg->addWidget(partTime, 1, 1);
  s2->addWidget(PanelManagement, 1, 0);
  PopupAddress = new QMenu(this);

  // This also finds the line edit inside the spin box. That one has no Tag property, reads as 0
  // and is skipped like the ID box. The loop must come after the edits are created, or they would
  // stay unconnected.
  for (QLineEdit* e : findChildren<QLineEdit*>()) {
    const int tag = e->property("Tag").toInt();
    if (tag >= 1) connect(e, &QLineEdit::textChanged, this, [this, tag](const QString& t) { EditChanged(tag, t); });
  }
  // idClicked comes only from a click, not from setChecked, so showing a member does not trigger
  // it.
  connect(RadioSexuality, &QButtonGroup::idClicked, this, [this](int id) {
    if (!FLoading) FStaff->Sexuality = id;
  });
  connect(RadioEmploymentType, &QButtonGroup::idClicked, this, [this](int id) {
    if (!FLoading) FStaff->EmploymentType = static_cast<uint8_t>(id);
  });
  // The number tells BirthdayChanged which part of the date the user touched: 0 era, 1 year, 2
  // month, 3 day.
  connect(ComboYearType, &QComboBox::currentIndexChanged, this, [this] { BirthdayChanged(0); });
  connect(SBoxYear, &QSpinBox::valueChanged, this, [this] { BirthdayChanged(1); });
  connect(ComboMonth, &QComboBox::currentIndexChanged, this, [this] { BirthdayChanged(2); });
  connect(ComboDay, &QComboBox::currentIndexChanged, this, [this] { BirthdayChanged(3); });
  // activated fires only on a choice by the user. SetCurrentShop can therefore set the index of
  // this same combo box without being called again.
  connect(ComboShop, &QComboBox::activated, this, [this](int index) {
    if (auto* shop = static_cast<TShop*>(ItemObject(ComboShop, index))) SetCurrentShop(shop);
  });
  // Refilling the combo box also fires this signal. Without the FLoading test, adding the "(未選択)"
  // entry in LoadControls would clear FStaff->Rank before the loop there looks it up.
  connect(ComboRank, &QComboBox::currentIndexChanged, this, [this](int index) {
    if (!FLoading) FStaff->Rank = static_cast<TNumberedObject*>(ItemObject(ComboRank, index));
  });
  connect(ComboBloodType, &QComboBox::currentIndexChanged, this, [this](int index) {
    if (!FLoading) FStaff->BloodType = index;
  });
  connect(MBoxMemo, &QPlainTextEdit::textChanged, this, [this] {
    if (!FLoading) FStaff->Memo = MBoxMemo->toPlainText();
  });
  DPEnteredDate->OnChange = [this](QObject*) {
    if (!FLoading) FStaff->EnteredDate = DPEnteredDate->Date();
  };
  // A check here does not reach the copy yet; Execute collects the visit types after OK. Until
  // then only the choices for the primary type follow the checks.
  connect(CLBoxVisitType, &QListWidget::itemChanged, this, [this] {
    if (!FLoading) FillPrimaryVisitTypes();
  });
  connect(ComboPrimaryVisitType, &QComboBox::activated, this, [this](int index) {
    FStaff->PrimaryVisitType = static_cast<TVisitType*>(ItemObject(ComboPrimaryVisitType, index));
  });
  // Unlike the other check lists, this one updates the copy at once. FillDisplayShops rebuilds the
  // box from WorkShops whenever the home shop changes, and checks held only in the box would be
  // lost then.
  connect(CLBoxDisplayShops, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
    if (FLoading) return;
    auto* shop = StaffEditorItemObject(item);
    if (item->checkState() == Qt::Checked)
      FStaff->WorkShops()->Add(shop);
    else
      FStaff->WorkShops()->Remove(shop);
  });
  ButtonPostNoToAddress->OnClick = [this](QObject*) { ButtonPostNoToAddressClick(); };
  ButtonAddressToPostNo->OnClick = [this](QObject*) { ButtonAddressToPostNoClick(); };
}

TStaffEditor::~TStaffEditor() = default;

void TStaffEditor::FormCreate() {
  TCustomSmallDlg::FormCreate();
  SetHeaderText(QStringLiteral("スタッフ情報の表示と編集を行います"));
  // The filter is owned by the dialog and shared by the edits and combo boxes. The memo is left
  // out, so Enter still starts a new line there.
  auto* enter = new TStaffEditorEnterFilter(this);
  for (QLineEdit* e : findChildren<QLineEdit*>()) e->installEventFilter(enter);
  for (QComboBox* c : findChildren<QComboBox*>()) c->installEventFilter(enter);
}

void TStaffEditor::FormShow() {
  TCustomSmallDlg::FormShow();
  // The dialog object is reused, so the page left open last time has to be reset.
  PageControl->setCurrentIndex(0);
  EBoxFamilyName->setFocus();
}

// The panels are disabled rather than the tab control, so both pages can still be opened and read.
void TStaffEditor::SetReadOnly(bool value) {
  TCustomSmallDlg::SetReadOnly(value);
  for (QWidget* w : {PanelGeneral, PanelAddress, PanelContacts, PanelOther, PanelVisitTypes, PanelDisplayShops,
                     PanelManagerShops, PanelManagement})
    w->setEnabled(!value);
}

// The tags must match those given in the constructor; an unknown tag is ignored. Address fields go
// into the TAddress of the copy. SetPostalAddress relies on this handler as well, since it only
// sets the texts of the edits.
void TStaffEditor::EditChanged(int tag, const QString& t) {
  if (FLoading) return;
  TAddress* a = FStaff->Address();
  switch (tag) {
    case 1: FStaff->KanaFamilyName = t; break;
    case 2: FStaff->KanaFirstName = t; break;
    case 3: FStaff->FamilyName = t; break;
    case 4: FStaff->FirstName = t; break;
    case 5: a->SetAddress1(t); break;
    case 6: a->SetAddress2(t); break;
    case 7: a->Tel1 = t; break;
    case 8: a->Tel2 = t; break;
    case 9: a->Fax = t; break;
    case 10: a->Email1 = t; break;
    case 11: a->Email2 = t; break;
    case 12: a->SetPostNo1(t); break;
    case 13: a->SetPostNo2(t); break;
    case 14: FStaff->MyNumber = t; break;
    default: break;
  }
}

// The staff pointer must not be null. The home shop is tracked in FShop, apart from the copy,
// because SetCurrentShop needs the previous shop to take it out of WorkShops.
void TStaffEditor::LoadStaff(TStaff* staff) {
  FStaff->Assign(staff);
  FLoadedShop = staff->Shop();
  FShop = FLoadedShop;
  LoadControls();
}

// Shows the copy in the controls. FLoading stays on while they are filled, as their change signals
// would otherwise write half-loaded values back into the copy.
void TStaffEditor::LoadControls() {
  FLoading = true;
  EBoxStaffID->setText(QString::number(FStaff->ID()));
  LabelNo->setText(QString::number(FStaff->SortIndex()));
  EBoxKanaFamilyName->setText(FStaff->KanaFamilyName);
  EBoxKanaFirstName->setText(FStaff->KanaFirstName);
  EBoxFamilyName->setText(FStaff->FamilyName);
  EBoxFirstName->setText(FStaff->FirstName);
  if (QAbstractButton* b = RadioSexuality->button(FStaff->Sexuality)) b->setChecked(true);
  ComboShop->clear();
  if (ShopList)
    for (TShop* s : *ShopList) AddItemObject(ComboShop, s->GetCaption(), s);
  // Filling the box selects its first entry by itself. Resetting to -1 leaves nothing selected
  // when FShop is null or not in ShopList, instead of showing a wrong shop.
  ComboShop->setCurrentIndex(-1);
  for (int i = 0; i < ComboShop->count(); ++i)
    if (ItemObject(ComboShop, i) == FShop) ComboShop->setCurrentIndex(i);
  ComboRank->clear();
  AddItemObject(ComboRank, QStringLiteral("(未選択)"), nullptr);
  if (RankList)
    for (TNumberedObject* rank : *RankList) AddItemObject(ComboRank, rank->GetCaption(), rank);
  // Entry 0 is "(未選択)", so the search starts at 1. A rank missing from RankList shows as not
  // selected, while the copy keeps it until the user picks another.
  ComboRank->setCurrentIndex(0);
  for (int i = 1; i < ComboRank->count(); ++i)
    if (ItemObject(ComboRank, i) == FStaff->Rank) ComboRank->setCurrentIndex(i);
  // The panel's columns leave the lists the room of their longest entry.
  // The frame and arrow are the style's: a fixed allowance is a few pixels short in some.
  for (QComboBox* box : {ComboShop, ComboRank}) {
    // With entries 40, 72 and 55 pixels wide, the text width is 72, and the style then adds its
    // own frame and arrow to that.
    int widest = 0;
    for (int i = 0; i < box->count(); ++i) widest = std::max(widest, box->fontMetrics().horizontalAdvance(box->itemText(i)));
    QStyleOptionComboBox opt;
    opt.initFrom(box);
    const QSize text(widest, box->fontMetrics().height());
    box->setMinimumWidth(box->style()->sizeFromContents(QStyle::CT_ComboBox, &opt, text, box).width());
  }
  CBoxIsEverywhere->setChecked(FStaff->IsEverywhere);
  const TAddress* a = FStaff->Address();
  EBoxPostNo1->setText(a->PostNo1());
  EBoxPostNo2->setText(a->PostNo2());
  EBoxAddress1->setText(a->Address1());
  EBoxAddress2->setText(a->Address2());
  EBoxTel1->setText(a->Tel1);
  EBoxTel2->setText(a->Tel2);
  EBoxFax->setText(a->Fax);
  EBoxEmail1->setText(a->Email1);
  EBoxEmail2->setText(a->Email2);
  MBoxMemo->setPlainText(FStaff->Memo);
  // Only the display is clamped: a stored 7 shows as entry 4 and -1 as entry 0. The copy keeps its
  // number because FLoading is on.
  ComboBloodType->setCurrentIndex(std::clamp(FStaff->BloodType, 0, 4));
  DPEnteredDate->SetDate(FStaff->EnteredDate);
  StaffEditorFillChecks(CLBoxVisitType, VisitTypeList, FStaff->VisitTypes());
  StaffEditorFillChecks(CLBoxManagementShops, ShopList, FStaff->ManagedShops());
  StaffEditorFillChecks(CLBoxCaptainedShops, ShopList, FStaff->CaptainShops());
  EBoxMyNumber->setText(FStaff->MyNumber);
  if (QAbstractButton* b = RadioEmploymentType->button(FStaff->EmploymentType)) b->setChecked(true);
  // The panel is hidden without the akAdmin role, but its controls are loaded all the same, and
  // the fields behind them stay unchanged in the copy.
  PanelManagement->setVisible(Environment && Environment->HasRole(akAdmin));
  // The three calls below bring their own guards. FillDisplayShops ends by clearing FLoading, so
  // calling it earlier would lift the protection in the middle of loading. FillPrimaryVisitTypes
  // reads the checks of CLBoxVisitType and so needs that box filled first.
  FLoading = false;
  ShowBirthday();
  FillPrimaryVisitTypes();
  FillDisplayShops();
}

// Moves the home shop and keeps WorkShops in step. If the member is shown in A and B with home
// shop A, choosing C removes A and adds C, which leaves B and C. A null shop only removes the old
// one.
void TStaffEditor::SetCurrentShop(TShop* shop) {
  if (FShop) FStaff->WorkShops()->Remove(FShop);
  FShop = shop;
  if (FShop) FStaff->WorkShops()->Add(FShop);
  // Needed when Execute passes a shop, since the combo box still shows the one that was loaded.
  for (int i = 0; i < ComboShop->count(); ++i)
    if (ItemObject(ComboShop, i) == FShop) ComboShop->setCurrentIndex(i);
  FillDisplayShops();
}

void TStaffEditor::FillDisplayShops() {
  // The signal blocker in StaffEditorFillChecks has ended by the time the flags change below, and
  // setFlags fires itemChanged too. FLoading keeps that from being taken for a check by the user.
  FLoading = true;
  StaffEditorFillChecks(CLBoxDisplayShops, ShopList, FStaff->WorkShops());
  for (int i = 0; i < CLBoxDisplayShops->count(); ++i) {
    QListWidgetItem* item = CLBoxDisplayShops->item(i);
    // The home shop stays checked but cannot be unchecked, because a disabled item takes no
    // clicks. Execute still collects it, as it looks only at the check state.
    if (FShop && StaffEditorItemObject(item) == FShop) item->setFlags(item->flags() & ~Qt::ItemIsEnabled);
  }
  FLoading = false;
}

void TStaffEditor::FillPrimaryVisitTypes() {
  const QSignalBlocker block(ComboPrimaryVisitType);
  ComboPrimaryVisitType->clear();
  AddItemObject(ComboPrimaryVisitType, QStringLiteral("(未選択)"), nullptr);
  // Without a primary type, "(未選択)" is shown. If the primary type is set but no longer checked,
  // the box stays at -1 and the copy keeps the type, so checking it again brings it back. With A
  // and B checked and B primary, the entries are "(未選択)", A and B, and the index becomes 2.
  int index = FStaff->PrimaryVisitType ? -1 : 0;
  for (int i = 0; i < CLBoxVisitType->count(); ++i) {
    QListWidgetItem* item = CLBoxVisitType->item(i);
    if (item->checkState() != Qt::Checked) continue;
    TNumberedObject* vt = StaffEditorItemObject(item);
    AddItemObject(ComboPrimaryVisitType, vt->GetCaption(), vt);
    if (vt == FStaff->PrimaryVisitType) index = ComboPrimaryVisitType->count() - 1;
  }
  ComboPrimaryVisitType->setCurrentIndex(index);
}

// February 2024 gives 29 entries, February 2023 gives 28. Signals are blocked because clearing the
// box would otherwise call BirthdayChanged with index -1, that is day 0. Callers must set the day
// index afterwards.
void TStaffEditor::RefillDays(int year, int month) {
  const QSignalBlocker block(ComboDay);
  ComboDay->clear();
  for (int d = 1; d <= DaysInAMonth(year, month); ++d) ComboDay->addItem(QStringLiteral("%1日").arg(d));
}

// Shows the birthday of the copy in all its controls. FBirthdayLoading covers the whole method,
// since each control set here would otherwise report a change while the others still show the old
// date.
void TStaffEditor::ShowBirthday() {
  FBirthdayLoading = true;
  int y = 0, m = 0, d = 0;
  DecodeDate(FStaff->Birthday, y, m, d);
  // A birthday that is not set shows as the Western 1899-12-30; an era after the five
  // offered shows in the Western calendar.
  int era = FStaff->Birthday < 1 ? 0 : GetEraOfDate(FStaff->Birthday);
  if (era > 4) era = 0;
  ComboYearType->setCurrentIndex(era);
  SBoxYear->setValue(GetEraYear(era, FStaff->Birthday));
  ComboMonth->setCurrentIndex(m - 1);
  // The day list must fit the month before the day is chosen: with the 28 entries of a February
  // still in it, the 31st would have no entry to select.
  RefillDays(y, m);
  ComboDay->setCurrentIndex(d - 1);
  // A negative age leaves the label empty.
  const int age = FStaff->GetAge();
  LabelAge->setText(age >= 0 ? QString::number(age) + QStringLiteral("歳") : QString());
  LabelEto->setText(GetZodiacSign(FStaff->Birthday));
  LabelConstellation->setText(GetStarSign(FStaff->Birthday));
  FBirthdayLoading = false;
}

// Starts from the stored birthday and replaces only the part the user touched, so the other parts
// do not depend on what the controls show. Changes made by the program are turned away by the two
// flags.
void TStaffEditor::BirthdayChanged(int tag) {
  if (FBirthdayLoading || FLoading) return;
  int y = 0, m = 0, d = 0;
  DecodeDate(FStaff->Birthday, y, m, d);
  const int era = std::max(0, ComboYearType->currentIndex());
  switch (tag) {
    case 0: {  // the same Western year counted in the new era; the date stays
      FBirthdayLoading = true;
      // For a birthday in 1990, going from Western to 平成 changes the box from 1990 to 2. The flag
      // keeps this from coming back as a year entered by the user.
      SBoxYear->setValue(GetEraYear(era, FStaff->Birthday));
      FBirthdayLoading = false;
      return;
    }
    case 1: y = EraYearToYear(era, SBoxYear->value()); break;
    case 2:
      m = ComboMonth->currentIndex() + 1;
      RefillDays(y, m);
      // The day is cut to the length of the new month. From 31 January 2023 to February, the list
      // has 28 entries, so the date becomes 28 February; going back to January then keeps the
      // 28th.
      d = std::min(d, ComboDay->count());
      {
        // Without the blocker, the new index would call this method again for the day while the
        // stored birthday still has the old month.
        const QSignalBlocker block(ComboDay);
        ComboDay->setCurrentIndex(d - 1);
      }
      break;
    case 3: d = ComboDay->currentIndex() + 1; break;
    default: break;
  }
  TDateTime date = 0;
  // A date can fail although each part looks valid: 29 February 2000 with the year set to 2001
  // does not exist. ShowBirthday then puts the year back to 2000.
  if (!TryEncodeDate(y, m, d, date)) {
    // The copy keeps its birthday; the controls show it again.
    ShowError(QStringLiteral("%1/%2/%3 は正しい日付ではありません").arg(y).arg(m).arg(d));
    ShowBirthday();
    return;
  }
  // The date is stored first because GetAge works from the copy. Only the labels need refreshing,
  // as the controls already show the date.
  FStaff->Birthday = date;
  const int age = FStaff->GetAge();
  LabelAge->setText(age >= 0 ? QString::number(age) + QStringLiteral("歳") : QString());
  LabelEto->setText(GetZodiacSign(date));
  LabelConstellation->setText(GetStarSign(date));
}

// The result comes back through the callback, which fills the edits by way of SetPostalAddress;
// this method itself changes nothing.
void TStaffEditor::ButtonPostNoToAddressClick() {
  MasterPostNoToAddress(EBoxPostNo1->text(), EBoxPostNo2->text(), ButtonPostNoToAddress, PopupAddress,
                        [this](const QString& p1, const QString& p2, const QString& a) { SetPostalAddress(p1, p2, a); });
}

// Goes the opposite way, from the first address line to the postal code, and hands over the
// current code as well. The result takes the same path through SetPostalAddress.
void TStaffEditor::ButtonAddressToPostNoClick() {
  MasterAddressToPostNo(EBoxAddress1->text(), EBoxPostNo1->text(), EBoxPostNo2->text(), ButtonAddressToPostNo,
                        PopupAddress,
                        [this](const QString& p1, const QString& p2, const QString& a) { SetPostalAddress(p1, p2, a); });
}

// Setting the texts fires textChanged, and EditChanged copies them into the address, so nothing is
// stored here directly. The second address line is left as it is and gets the focus so that the
// user can complete it.
void TStaffEditor::SetPostalAddress(const QString& postNo1, const QString& postNo2, const QString& address) {
  EBoxPostNo1->setText(postNo1);
  EBoxPostNo2->setText(postNo2);
  EBoxAddress1->setText(address);
  if (EBoxAddress2->isEnabled()) EBoxAddress2->setFocus();
}

// Returns true only after OK, with the result in the copy. A shop passed in replaces the loaded
// one; this has to follow LoadStaff, which sets FShop from the member.
bool TStaffEditor::Execute(TStaff* staff, TShop* shop) {
  LoadStaff(staff);
  if (shop) SetCurrentShop(shop);
  PageControl->setCurrentIndex(0);
  // On cancel, the edits already made remain in the copy until the next LoadStaff overwrites them,
  // so the copy must not be used after a false result.
  if (ShowModal() != mrOk) return false;
  StaffEditorTakeChecks(CLBoxVisitType, FStaff->VisitTypes());
  // WorkShops has followed the checks already; taking them again puts the list in the order of the
  // box.
  StaffEditorTakeChecks(CLBoxDisplayShops, FStaff->WorkShops());
  StaffEditorTakeChecks(CLBoxManagementShops, FStaff->ManagedShops());
  StaffEditorTakeChecks(CLBoxCaptainedShops, FStaff->CaptainShops());
  return true;
}

// One dialog serves all calls, so the copy and the controls keep their state between them. If the
// dialog is destroyed, the QPointer turns null and the next call creates a new one.
TStaffEditor* GetStaffEditor() {
  static QPointer<TStaffEditor> dlg;
  if (!dlg) dlg = TCustomSmallDlg::Create<TStaffEditor>();
  return dlg;
}
