// The customer editor's window: building the controls, one opening (Execute), the mode and
// the record lock, the top panel and the general page with their change handlers.
#include "customers/editor/VesmarCustomerEditorFm.h"
#include "customers/editor/CustomerEditorEntry.h"

#include "core/model/ABCVisitClasses.h"
#include "core/model/CustomerClasses.h"
#include "core/model/ShopClasses.h"
#include "core/model/TaxRules.h"
#include "core/model/VesmarSlipClasses.h"
#include "core/settings/VesmarEnvironments.h"
#include "core/support/SharedLockFile.h"
#include "core/support/VesmarUtils.h"
#include "customers/address/VesmarvCardDlgfm.h"
#include "customers/data/CustomerLookup.h"
#include "customers/data/VesmarCustomerDm.h"
#include "customers/editor/CustomerEditorSupport.h"
#include "customers/editor/CustomerEditorWidgets.h"
#include "customers/data/CustomerRelation.h"
#include "customers/editor/VesmarCustomerEditorDlgs.h"
#include "customers/photos/VesmarPhotoDm.h"
#include "customers/photos/VesmarPhotos.h"
#include "customers/postal/PostNoDm.h"
#include "customers/quicksearch/EasySearchCustomerDlg.h"
#include "platform/rtl/Formats.h"
#include "platform/rtl/StringList.h"
#include "platform/sys/XvWTSUtils.h"
#include "ui/controls/CheckGroupBox.h"
#include "ui/controls/ScreenArea.h"
#include "ui/controls/StringGrid.h"
#include "ui/controls/VesmarDialogs.h"
#include "ui/controls/XvSpinEdit.h"
#include "ui/forms/FormUtility.h"
#include "ui/forms/StaffDlg.h"
#include "ui/pages/FormCustomChild.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRadioButton>
#include <QScrollArea>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>

#include <algorithm>

namespace {

// Applied at the end of the constructor to the combos that exist by then, so that long master
// lists show more than Qt's default of ten rows.
constexpr int CustEdDropDownCount = 16;

// Gives nil in two cases: nothing is selected (index -1), or the "（未設定）" entry, whose data is a
// null pointer, is selected. A handler that stores the result therefore clears the field in both
// cases.
void* CustEdObject(QComboBox* combo) {
  return combo->currentIndex() < 0 ? nullptr : combo->currentData().value<void*>();
}

// Matches by address, so the object has to be the very instance the combo was filled from; an
// equal copy is not found. An object that is not in the list (a disabled shop, say) leaves the
// combo blank at -1. Nil selects the "（未設定）" entry where there is one and is otherwise blank too.
void CustEdSelect(QComboBox* combo, const void* object) {
  const int index = combo->findData(QVariant::fromValue<void*>(const_cast<void*>(object)));
  combo->setCurrentIndex(index >= 0 ? index : (object ? -1 : combo->findData(QVariant::fromValue<void*>(nullptr))));
}

// Fills a combo from a master list: the record as each entry's data, "（未設定）" first
// (nil) when asked for.
void CustEdFill(QComboBox* combo, const TNumberedList* list, bool unset, bool enabledOnly = false) {
  // The combo keeps plain pointers to records it does not own. Clearing and refilling also emits
  // currentIndexChanged, because the first entry added to an empty combo becomes current, so
  // callers raise FLoading around this or the refill would be stored as a user's choice.
  combo->clear();
  if (unset) combo->addItem(QStringLiteral("（未設定）"), QVariant::fromValue<void*>(nullptr));
  // A master list that is not there leaves just the unset entry, or an empty combo.
  if (!list) return;
  for (int i = 0; i < list->Count(); ++i) {
    TNumberedObject* o = list->GetItem(i);
    if (enabledOnly && !o->GetEnabled()) continue;
    combo->addItem(o->GetCaption(), QVariant::fromValue<void*>(o));
  }
}

}  // namespace

QString CustomerLockHolderName() { return TSharedLockFile::HolderName(); }
QString CustomerLockValue() { return TSharedLockFile::HolderValue(Now()); }

// ---- construction ------------------------------------------------------------------------

TCustomerEditor::TCustomerEditor(QWidget* parent) : TXvModalForm(parent) {
  // ApplyPlainColors selects the window by this name in its style sheet, so the two have to change
  // together.
  setObjectName(QStringLiteral("CustomerEditor"));
  resize(860, 696);
  setAcceptDrops(true);
  // The working copy must exist before the controls, because the handlers connected below write
  // into it. The caller's record is touched when Execute assigns this copy back after an accepted
  // close.
  FCustomer = TCustomer::New();
  if (ShopCustomer) FCustomer->Assign(ShopCustomer);
  FHistory = std::make_unique<TVesmarSlipList>(true);
  FRelations = std::make_unique<TCustomerRelationList>(true);
  FRelatedRelations = std::make_unique<TCustomerRelationList>(true);
  FPhotos = std::make_unique<TPhotoFileList>();
  FABC = std::make_unique<TABCVisitParam>();
  // A plain owning pointer: the destructor deletes it, and InitControls empties it for each
  // opening.
  FDMRows = new QList<TCustomerDMRow>();
  BuildTopPanel();
  // Created before the page builders run, because BuildGeneralPage adds its sheet to it.
  PageCustomer = CustEdWidget<QTabWidget>(this, "PageCustomer", 8, 186, 844, 470);
  BuildGeneralPage();
  BuildElsePage();
  BuildHistoryPage();
  BuildActionPage();
  BuildRelationPage();
  BuildPhotoPage();
  BuildABCPage();
  BuildPrepaidPage();
  // Connected after the pages are in place: QTabWidget emits currentChanged when its first tab is
  // added, which would call PageCustomerChange on a half-built window.
  connect(PageCustomer, &QTabWidget::currentChanged, this, [this](int) { PageCustomerChange(); });
  // One painter serves all three tab widgets and is told which one it draws through the control
  // argument. A name that finds no widget is skipped.
  for (const char* name : {"PageCustomer", "PageHistory", "PageAction"})
    if (auto* pages = findChild<QTabWidget*>(QString::fromLatin1(name)))
      TFormUtility::SetTabPainter(pages, [this](QPainter& canvas, QTabWidget* control, int index, const QRect& rect,
                                                bool active) { PageCustomerDrawTab(canvas, control, index, rect, active); });
  // Walks the combos built so far; one created after this line would keep Qt's default list
  // height.
  for (QComboBox* c : findChildren<QComboBox*>()) c->setMaxVisibleItems(CustEdDropDownCount);
  // The page of 860×696, seen whole on a 1366×768 screen: it scrolls above its buttons where
  // the screen is smaller. The read-only notice stays beside the buttons.
  ArrangeFixedForm(this, {LabelReadOnly}, {ButtonVisit, ButtonReserve, ButtonOK, ButtonCancel});
  // Has to follow the building of the pages, since it colours the buttons that already exist.
  if (IsRemoteSession()) ApplyPlainColors();
}

TCustomerEditor::~TCustomerEditor() {
  delete FDMRows;
  if (Environment)
    try {
      // The window's history choices are written once, when it is destroyed, not at each closing.
      // An exception leaving a destructor would end the program, which is why a failed write stops
      // here.
      SaveCustomerEditorEnv(Environment->CustomerEditor.HistorySortType, Environment->CustomerEditor.LastHistoryTab,
                            Environment->CustomerEditor.HistoryLoadType, Environment->CustomerEditor.AllowHistoryEdit);
    } catch (const std::exception&) {
      // the settings file cannot be written at the end of the run: nothing to tell anyone
    }
}

void TCustomerEditor::BuildTopPanel() {
  // The controls get their items and ranges first and are connected at the end of this method, so
  // filling them here does not reach the change handlers.
  PanelCustomer = CustEdWidget<QWidget>(this, "PanelCustomer", 8, 8, 640, 178);
  QWidget* p = PanelCustomer;
  CustEdLabel(p, QStringLiteral("顧客ID"), 8, 4);
  EBoxCustomerID = CustEdWidget<QLineEdit>(p, "EBoxCustomerID", 80, 4, 90);
  EBoxCustomerID->setReadOnly(true);
  CustEdLabel(p, QStringLiteral("ふりがな"), 8, 30);
  EBoxKanaFamilyName = CustEdWidget<QLineEdit>(p, "EBoxKanaFamilyName", 80, 30, 110);
  EBoxKanaFirstName = CustEdWidget<QLineEdit>(p, "EBoxKanaFirstName", 196, 30, 110);
  CustEdLabel(p, QStringLiteral("名前"), 8, 56);
  EBoxFamilyName = CustEdWidget<QLineEdit>(p, "EBoxFamilyName", 80, 56, 110);
  EBoxFirstName = CustEdWidget<QLineEdit>(p, "EBoxFirstName", 196, 56, 110);
  RadioSexuality = CustEdWidget<TXvRadioGroup>(p, "RadioSexuality", 8, 82, 160, 44);
  RadioSexuality->setTitle(QStringLiteral("性別"));
  RadioSexuality->SetColumns(2);
  RadioSexuality->SetItems({QStringLiteral("男性"), QStringLiteral("女性")});
  GroupBirthday = CustEdWidget<TCheckGroupBox>(p, "GroupBirthday", 316, 4, 320, 100);
  GroupBirthday->setTitle(QStringLiteral("生年月日"));
  ComboYearType = CustEdWidget<QComboBox>(GroupBirthday, "ComboYearType", 8, 22, 70);
  SBoxYear = CustEdWidget<TXvSpinEdit>(GroupBirthday, "SBoxYear", 82, 22, 60);
  // Zero has to be allowed because ShowBirthday and BirthdayChange put 0 here where there is no
  // usable era year.
  SBoxYear->SetMinValue(0);
  SBoxYear->SetMaxValue(9999);
  LabelYear = CustEdLabel(GroupBirthday, QStringLiteral("年"), 146, 22, 16);
  SBoxMonth = CustEdWidget<TXvSpinEdit>(GroupBirthday, "SBoxMonth", 166, 22, 50);
  SBoxMonth->SetMinValue(1);
  SBoxMonth->SetMaxValue(12);
  SBoxDay = CustEdWidget<TXvSpinEdit>(GroupBirthday, "SBoxDay", 222, 22, 50);
  SBoxDay->SetMinValue(1);
  SBoxDay->SetMaxValue(31);
  // These two combos lie at the same coordinates as SBoxMonth and SBoxDay, so of each pair one has
  // to stay hidden. ComboDay gets its entries in BirthdayChange, when a month is chosen in
  // ComboMonth.
  ComboMonth = CustEdWidget<QComboBox>(GroupBirthday, "ComboMonth", 166, 22, 50);
  ComboDay = CustEdWidget<QComboBox>(GroupBirthday, "ComboDay", 222, 22, 50);
  for (int m = 1; m <= 12; ++m) ComboMonth->addItem(QStringLiteral("%1月").arg(m));
  ComboMonth->hide();
  ComboDay->hide();
  CBoxYearType = CustEdWidget<QCheckBox>(GroupBirthday, "CBoxYearType", 8, 48, 120);
  CBoxYearType->setText(QStringLiteral("年を入力する"));
  LabelAge = CustEdWidget<QLabel>(GroupBirthday, "LabelAge", 8, 72, 70);
  LabelEto = CustEdWidget<QLabel>(GroupBirthday, "LabelEto", 82, 72, 60);
  LabelConstellation = CustEdWidget<QLabel>(GroupBirthday, "LabelConstellation", 146, 72, 100);
  CustEdLabel(p, QStringLiteral("店舗"), 176, 82, 40);
  ComboShop = CustEdWidget<QComboBox>(p, "ComboShop", 216, 82, 94);
  // The shop is shown but not edited here; SetReadOnly disables this combo again after its loop
  // has enabled the others.
  ComboShop->setEnabled(false);
  CustEdLabel(p, QStringLiteral("前にいた店舗"), 316, 108, 80);
  ComboLastShop = CustEdWidget<QComboBox>(p, "ComboLastShop", 400, 108, 110);
  CustEdLabel(p, QStringLiteral("年代"), 176, 108, 40);
  ComboGeneration = CustEdWidget<QComboBox>(p, "ComboGeneration", 216, 108, 94);
  CustEdLabel(p, QStringLiteral("ランク"), 8, 134, 60);
  ComboCustomerRank = CustEdWidget<QComboBox>(p, "ComboCustomerRank", 80, 134, 110);
  CustEdLabel(p, QStringLiteral("来店回数区分"), 196, 134, 80);
  ComboCountCategory = CustEdWidget<QComboBox>(p, "ComboCountCategory", 280, 134, 110);
  CustEdLabel(p, QStringLiteral("使用金額区分"), 396, 134, 80);
  ComboSalesCategory = CustEdWidget<QComboBox>(p, "ComboSalesCategory", 480, 134, 110);
  LabelNextMemoInfo = CustEdWidget<QLabel>(p, "LabelNextMemoInfo", 8, 156, 300, 20);
  LabelNextMemoInfo->setText(QStringLiteral("　次回来店メモがあります ..."));
  LabelNextMemoInfo->setCursor(Qt::PointingHandCursor);
  // A QLabel has no click signal, so eventFilter turns the mouse release into a jump to SheetElse.
  // BuildGeneralPage installs the same filter again on this label; Qt then moves the filter
  // instead of calling it twice.
  LabelNextMemoInfo->installEventFilter(this);

  ImagePic = CustEdWidget<QLabel>(this, "ImagePic", 656, 8, 196, 120);
  ImagePic->setAlignment(Qt::AlignCenter);
  LabelNoPhoto = CustEdWidget<QLabel>(this, "LabelNoPhoto", 656, 60, 196);
  LabelNoPhoto->setText(QStringLiteral("（写真はありません）"));
  LabelNoPhoto->setAlignment(Qt::AlignCenter);
  LabelPhotoInfo = CustEdWidget<QLabel>(this, "LabelPhotoInfo", 656, 130, 196);
  LabelReadOnly = CustEdWidget<QLabel>(this, "LabelReadOnly", 8, 676, 420);
  LabelReadOnly->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
  LabelReadOnly->setAlignment(Qt::AlignCenter);
  ButtonVisit = CustEdButton(this, "ButtonVisit", QStringLiteral("来店"), 440, 676);
  ButtonReserve = CustEdButton(this, "ButtonReserve", QStringLiteral("予約"), 544, 676);
  ButtonOK = CustEdButton(this, "ButtonOK", QStringLiteral("OK"), 648, 676);
  ButtonCancel = CustEdButton(this, "ButtonCancel", QStringLiteral("キャンセル"), 752, 676, 100);
  ButtonOK->OnClick = [this](QObject*) { ButtonOKClick(); };
  ButtonVisit->OnClick = [this](QObject*) { ButtonVisitClick(); };
  ButtonReserve->OnClick = [this](QObject*) { ButtonReserveClick(); };
  // Needs no handler: Execute accepts mrOk, mrYes and 8, and any other result discards the working
  // copy and gives the lock back.
  ButtonCancel->SetModalResult(mrCancel);

  // Change handlers by tag.
  const std::pair<QLineEdit*, int> names[] = {
      {EBoxKanaFamilyName, 1}, {EBoxKanaFirstName, 2}, {EBoxFamilyName, 3}, {EBoxFirstName, 4}};
  // The numbers are the case labels of EditChange: 1 to 4 here, 5 to 13 on the general page. The
  // tag is copied into a plain variable because a lambda cannot capture a structured binding
  // before C++20.
  for (const auto& [edit, tag] : names) {
    const int t = tag;
    connect(edit, &QLineEdit::textChanged, this, [this, t](const QString& text) { EditChange(t, text); });
  }
  connect(EBoxCustomerID, &QLineEdit::textChanged, this, [this](const QString& text) {
    if (!FLoading && FCustomer) FCustomer->SetID(text.trimmed().toInt());
  });
  // Changing the choice toggles two buttons, one off and one on, and each toggle reads ItemIndex
  // afresh, so the final state is what remains stored: 0 for 男性, 1 for 女性. An index of -1 is
  // skipped, so a record without a valid value is not overwritten.
  for (QRadioButton* b : RadioSexuality->findChildren<QRadioButton*>())
    connect(b, &QRadioButton::toggled, this, [this](bool) {
      if (!FLoading && FCustomer && RadioSexuality->ItemIndex() >= 0)
        FCustomer->Sexuality = static_cast<uint8_t>(RadioSexuality->ItemIndex());
    });
  // BirthdayChange gives three of these numbers extra work: 0 recalculates the year for the new
  // era, 2 and 3 take the month or day from the combos. With 1, 4 and 5 it just reads the spin
  // boxes.
  connect(ComboYearType, &QComboBox::currentIndexChanged, this, [this](int) { BirthdayChange(0); });
  connect(SBoxYear, &QSpinBox::valueChanged, this, [this](int) { BirthdayChange(1); });
  connect(ComboMonth, &QComboBox::currentIndexChanged, this, [this](int) { BirthdayChange(2); });
  connect(ComboDay, &QComboBox::currentIndexChanged, this, [this](int) { BirthdayChange(3); });
  connect(SBoxMonth, &QSpinBox::valueChanged, this, [this](int) { BirthdayChange(4); });
  connect(SBoxDay, &QSpinBox::valueChanged, this, [this](int) { BirthdayChange(5); });
  // Uses clicked and not toggled, because ShowBirthday sets this box from the record and
  // setChecked does not emit clicked; the handler thus runs for the user's own clicks.
  connect(CBoxYearType, &QCheckBox::clicked, this, [this](bool) { CBoxYearTypeClick(); });
  // The numbers must match the cases of ComboChange, which are shared with the general page's
  // combos; a number without a case falls into its default and stores nothing.
  const std::pair<QComboBox*, int> combos[] = {{ComboShop, 4},          {ComboLastShop, 6},
                                               {ComboGeneration, 11},   {ComboCustomerRank, 13},
                                               {ComboCountCategory, 17}, {ComboSalesCategory, 18}};
  for (const auto& [combo, tag] : combos) {
    QComboBox* c = combo;
    const int t = tag;
    connect(c, &QComboBox::currentIndexChanged, this, [this, c, t](int) { ComboChange(t, c); });
  }
}

void TCustomerEditor::BuildGeneralPage() {
  // Made without a parent on purpose: addTab places it in the tab widget, which takes it over.
  SheetGeneral = new QWidget;
  SheetGeneral->setObjectName(QStringLiteral("SheetGeneral"));
  PageCustomer->addTab(SheetGeneral, QStringLiteral("　一般的な情報　"));
  QWidget* g = SheetGeneral;
  PanelAddress = CustEdWidget<QWidget>(g, "PanelAddress", 4, 4, 410, 116);
  CustEdLabel(PanelAddress, QStringLiteral("住所"), 4, 0);
  CustEdLabel(PanelAddress, QStringLiteral("〒"), 4, 22, 20);
  EBoxPostNo1 = CustEdWidget<QLineEdit>(PanelAddress, "EBoxPostNo1", 60, 22, 40);
  CustEdLabel(PanelAddress, QStringLiteral("-"), 102, 22, 8);
  EBoxPostNo2 = CustEdWidget<QLineEdit>(PanelAddress, "EBoxPostNo2", 112, 22, 50);
  ButtonSearchAddress = CustEdButton(PanelAddress, "ButtonSearchAddress", QStringLiteral("〒→住所"), 168, 21);
  ButtonSearchPostNo = CustEdButton(PanelAddress, "ButtonSearchPostNo", QStringLiteral("住所→〒"), 252, 21);
  CustEdLabel(PanelAddress, QStringLiteral("住所1"), 4, 48, 50);
  EBoxAddress1 = CustEdWidget<QLineEdit>(PanelAddress, "EBoxAddress1", 60, 48, 340);
  CustEdLabel(PanelAddress, QStringLiteral("住所2"), 4, 72, 50);
  EBoxAddress2 = CustEdWidget<QLineEdit>(PanelAddress, "EBoxAddress2", 60, 72, 340);
  CustEdLabel(PanelAddress, QStringLiteral("地区"), 4, 94, 50);
  ComboArea = CustEdWidget<QComboBox>(PanelAddress, "ComboArea", 60, 94, 120);
  LabelBarcode = CustEdWidget<QLabel>(PanelAddress, "LabelBarcode", 190, 94, 210);

  PanelAccess = CustEdWidget<QWidget>(g, "PanelAccess", 4, 124, 410, 150);
  CustEdLabel(PanelAccess, QStringLiteral("連絡先"), 4, 0);
  const char* accessLabels[] = {"TEL 1", "TEL 2", "FAX", "メール 1", "メール 2"};
  // The labels sit 24 apart from 22, giving 22, 46, 70, 94 and 118, the same heights as the five
  // edit fields that follow. A new row needs both sides moved together.
  for (int i = 0; i < 5; ++i) CustEdLabel(PanelAccess, QString::fromUtf8(accessLabels[i]), 4, 22 + 24 * i, 56);
  EBoxTel1 = CustEdWidget<QLineEdit>(PanelAccess, "EBoxTel1", 60, 22, 160);
  EBoxTel2 = CustEdWidget<QLineEdit>(PanelAccess, "EBoxTel2", 60, 46, 160);
  EBoxFax = CustEdWidget<QLineEdit>(PanelAccess, "EBoxFax", 60, 70, 160);
  EBoxEmail1 = CustEdWidget<QLineEdit>(PanelAccess, "EBoxEmail1", 60, 94, 250);
  EBoxEmail2 = CustEdWidget<QLineEdit>(PanelAccess, "EBoxEmail2", 60, 118, 250);
  ButtonSendMail1 = CustEdButton(PanelAccess, "ButtonSendMail1", QStringLiteral("送信"), 316, 93, 40);
  ButtonSendMail2 = CustEdButton(PanelAccess, "ButtonSendMail2", QStringLiteral("送信"), 316, 117, 40);
  ButtonSendMail1->setToolTip(QStringLiteral("メールを送信します"));
  ButtonSendMail2->setToolTip(QStringLiteral("メールを送信します"));
  ButtonDeadAddress = CustEdButton(PanelAccess, "ButtonDeadAddress", QStringLiteral("削除済みのアドレス"), 230, 21, 130);
  ButtonDeadAddress->setToolTip(QStringLiteral("自動的に削除されたアドレスを表示します"));
  ButtonImportvCard = CustEdButton(PanelAccess, "ButtonImportvCard", QStringLiteral("vCard"), 230, 45, 60);
  ButtonImportvCard->setToolTip(QStringLiteral("vCardファイルから電話番号・メールデータを取り込みます"));

  PanelMemo = CustEdWidget<QWidget>(g, "PanelMemo", 4, 278, 410, 110);
  CustEdLabel(PanelMemo, QStringLiteral("特記事項"), 4, 0);
  MBoxMemo = CustEdWidget<QPlainTextEdit>(PanelMemo, "MBoxMemo", 4, 22, 400, 84);
  ButtonFixedWord = CustEdButton(PanelMemo, "ButtonFixedWord", QStringLiteral("定型文"), 324, 0);

  QWidget* attr = CustEdWidget<QWidget>(g, "PanelAttributes", 420, 4, 416, 250);
  CustEdLabel(attr, QStringLiteral("職業"), 4, 4, 60);
  ComboJob = CustEdWidget<QComboBox>(attr, "ComboJob", 70, 4, 150);
  CustEdLabel(attr, QStringLiteral("血液型"), 228, 4, 50);
  ComboBlood = CustEdWidget<QComboBox>(attr, "ComboBlood", 282, 4, 80);
  // The position is the stored BloodType: 0 不明, 1 A型, 2 B型, 3 O型, 4 AB型. Reordering the entries
  // would change the meaning of saved records. The list is constant, so InitControls resets its
  // index and does not refill it.
  ComboBlood->addItems({QStringLiteral("不明"), QStringLiteral("A型"), QStringLiteral("B型"), QStringLiteral("O型"),
                        QStringLiteral("AB型")});
  CustEdLabel(attr, QStringLiteral("来店動機"), 4, 30, 60);
  ComboReason = CustEdWidget<QComboBox>(attr, "ComboReason", 70, 30, 120);
  auto* intro = CustEdWidget<QWidget>(attr, "GroupIntroduce", 4, 56, 408, 110);
  CustEdLabel(intro, QStringLiteral("紹介"), 0, 0, 40);
  // The three buttons share one parent, and Qt makes sibling radio buttons exclusive; moving one
  // elsewhere would let two be checked at once.
  RadioNoIntroduce = CustEdWidget<QRadioButton>(intro, "RadioNoIntroduce", 40, 0, 90);
  RadioNoIntroduce->setText(QStringLiteral("紹介なし"));
  RadioIntroducedByStaff = CustEdWidget<QRadioButton>(intro, "RadioIntroducedByStaff", 130, 0, 130);
  RadioIntroducedByStaff->setText(QStringLiteral("スタッフから紹介"));
  RadioIntroducedByCustomer = CustEdWidget<QRadioButton>(intro, "RadioIntroducedByCustomer", 260, 0, 140);
  RadioIntroducedByCustomer->setText(QStringLiteral("他の顧客から紹介"));
  PanelIntroduced = CustEdWidget<QWidget>(intro, "PanelIntroduced", 0, 24, 408, 84);
  CustEdLabel(PanelIntroduced, QStringLiteral("紹介者："), 0, 0, 60);
  LabelIntroducedName = CustEdWidget<QLabel>(PanelIntroduced, "LabelIntroducedName", 60, 0, 260);
  ButtonSearchIntroduced = CustEdButton(PanelIntroduced, "ButtonSearchIntroduced", QStringLiteral("検索"), 330, 0, 60);
  LabelIntroducedRelation = CustEdLabel(PanelIntroduced, QStringLiteral("本人との続柄"), 0, 28, 120);
  ComboIntroducedRelation = CustEdWidget<QComboBox>(PanelIntroduced, "ComboIntroducedRelation", 130, 28, 120);
  LabelIntroducedStaff = CustEdLabel(PanelIntroduced, QStringLiteral("紹介者の担当スタッフ"), 0, 54, 130);
  ComboIntroducedStaff = CustEdWidget<QComboBox>(PanelIntroduced, "ComboIntroducedStaff", 130, 54, 120);
  CustEdLabel(attr, QStringLiteral("紹介していただいた顧客"), 4, 170, 200);
  LBoxIntroduceCustomers = CustEdWidget<QListWidget>(attr, "LBoxIntroduceCustomers", 4, 192, 300, 56);
  LabelIntroduceCount = CustEdWidget<QLabel>(attr, "LabelIntroduceCount", 310, 192, 80);

  CustEdLabel(g, QStringLiteral("前回担当者"), 420, 258, 100);
  GridLastStaffs = CustEdWidget<TStringGrid>(g, "GridLastStaffs", 420, 280, 300, 100);
  PanelDM = CustEdWidget<QWidget>(g, "PanelDM", 4, 392, 410, 40);
  CustEdLabel(PanelDM, QStringLiteral("DM拒否"), 4, 8, 60);
  CBoxLetterDM = CustEdWidget<QCheckBox>(PanelDM, "CBoxLetterDM", 70, 8, 160);
  CBoxLetterDM->setText(QStringLiteral("ハガキのDMを拒否"));
  CBoxEmailDM = CustEdWidget<QCheckBox>(PanelDM, "CBoxEmailDM", 230, 8, 160);
  CBoxEmailDM->setText(QStringLiteral("メールのDMを拒否"));
  // Covers the whole left column: it starts at 4 and ends at 4 + 428 = 432, exactly where PanelDM
  // ends (392 + 40). ShowHiddenInfo raises it above the panels, which matters for PanelMemo, since
  // that one is covered and not hidden.
  PanelHide = CustEdWidget<QWidget>(g, "PanelHide", 4, 4, 410, 428);
  auto* hideText = CustEdLabel(PanelHide, QStringLiteral("情報の表示が許可されていません"), 0, 160, 410);
  hideText->setAlignment(Qt::AlignCenter);
  ButtonUnlock = CustEdButton(PanelHide, "ButtonUnlock", QStringLiteral("表示禁止の解除"), 145, 200, 120);
  PanelHide->hide();
  PopupAddress = new QMenu(this);
  PopupFixedWord = new QMenu(this);

  // Continues the numbering of the top panel's fields, because all of them end in the same
  // EditChange.
  const std::pair<QLineEdit*, int> edits[] = {{EBoxAddress1, 5}, {EBoxAddress2, 6}, {EBoxTel1, 7},  {EBoxTel2, 8},
                                              {EBoxFax, 9},      {EBoxEmail1, 10}, {EBoxEmail2, 11}, {EBoxPostNo1, 12},
                                              {EBoxPostNo2, 13}};
  for (const auto& [edit, tag] : edits) {
    const int t = tag;
    connect(edit, &QLineEdit::textChanged, this, [this, t](const QString& text) { EditChange(t, text); });
  }
  const std::pair<QComboBox*, int> combos[] = {{ComboArea, 1},   {ComboJob, 2},   {ComboBlood, 3},
                                               {ComboReason, 5}, {ComboIntroducedRelation, 10},
                                               {ComboIntroducedStaff, 12}};
  for (const auto& [combo, tag] : combos) {
    QComboBox* c = combo;
    const int t = tag;
    connect(c, &QComboBox::currentIndexChanged, this, [this, c, t](int) { ComboChange(t, c); });
  }
  // The record keeps CR LF line ends while the edit control works with LF, so "a\nb" is stored as
  // "a\r\nb". ShowCustomer makes the opposite change; both have to stay in step or line ends would
  // pile up or disappear.
  connect(MBoxMemo, &QPlainTextEdit::textChanged, this, [this] {
    if (!FLoading && FCustomer) FCustomer->Memo = MBoxMemo->toPlainText().replace(u'\n', QStringLiteral("\r\n"));
  });
  connect(CBoxLetterDM, &QCheckBox::toggled, this, [this](bool on) {
    if (!FLoading && FCustomer) FCustomer->DisabledLetterDM = on;
  });
  connect(CBoxEmailDM, &QCheckBox::toggled, this, [this](bool on) {
    if (!FLoading && FCustomer) FCustomer->DisabledEmailDM = on;
  });
  // Again clicked and not toggled, so that ShowIntroducer can set the three buttons from the
  // record without being called back.
  connect(RadioNoIntroduce, &QRadioButton::clicked, this, [this] { IntroduceClick(0); });
  connect(RadioIntroducedByStaff, &QRadioButton::clicked, this, [this] { IntroduceClick(1); });
  connect(RadioIntroducedByCustomer, &QRadioButton::clicked, this, [this] { IntroduceClick(2); });
  ButtonSearchIntroduced->OnClick = [this](QObject*) { ButtonSearchIntroducedClick(); };
  ButtonSearchAddress->OnClick = [this](QObject*) { ButtonSearchAddressClick(); };
  ButtonSearchPostNo->OnClick = [this](QObject*) { ButtonSearchPostNoClick(); };
  ButtonSendMail1->OnClick = [this](QObject*) { ButtonSendMailClick(1); };
  ButtonSendMail2->OnClick = [this](QObject*) { ButtonSendMailClick(2); };
  ButtonImportvCard->OnClick = [this](QObject*) { ButtonImportvCardClick(); };
  ButtonDeadAddress->OnClick = [this](QObject*) { ButtonDeadAddressClick(); };
  ButtonFixedWord->OnClick = [this](QObject*) { ButtonFixedWordClick(1); };
  ButtonUnlock->OnClick = [this](QObject*) { ButtonUnlockClick(); };
  // Return moves on in the top panel and the general page; in the second postal field it
  // also looks the address up.
  for (QWidget* w : PanelCustomer->findChildren<QWidget*>()) w->installEventFilter(this);
  // The memo is left out so that Return still breaks a line there. Its direct children are left
  // out too, since a QPlainTextEdit is made of inner widgets such as its viewport.
  for (QWidget* w : SheetGeneral->findChildren<QWidget*>())
    if (!qobject_cast<QPlainTextEdit*>(w) && w->parent() != MBoxMemo) w->installEventFilter(this);
}

// ---- one opening -------------------------------------------------------------------------

bool TCustomerEditor::Execute(TCustomer* customer, bool showButtons) {
  // One window serves all openings, so what the last one left behind is cleared first. The caller
  // reads these two flags after an accepted close to learn whether to go on to a visit or a
  // reservation.
  VisitRequested = false;
  ReserveRequested = false;
  ButtonVisit->setVisible(showButtons);
  ButtonReserve->setVisible(showButtons);
  // Remembered apart from the working copy, so that ReleaseLock gives back the lock of exactly the
  // ID it was taken for.
  FOpenedID = customer->ID();
  // An unlock lasts for one opening. It has to be withdrawn before PrepareCustomer, whose
  // ShowHiddenInfo already decides what can be seen.
  FSessionUnlocked = false;
  FLockHeld = false;
  // Loading comes before DecideMode, because SetReadOnly looks at the loaded record: its mail
  // addresses, its undeliverable addresses and the number of photos.
  PrepareCustomer(customer);
  DecideMode();
  FOpen = true;
  int result = mrCancel;
  try {
    result = ShowModal();
  } catch (...) {
    // Without this an exception from the dialog would leave the customer locked for the other PCs.
    // The exception itself goes on to the caller.
    FOpen = false;
    ReleaseLock();
    throw;
  }
  FOpen = false;
  // 8 is the result set by ButtonReserveClick, and mrYes comes from ButtonVisitClick. Both count
  // as OK, so the edits are taken over before the caller moves on.
  const bool accepted = result == mrOk || result == mrYes || result == 8;
  if (accepted) {
    // Two things are collected only now: unchecking the birthday group is turned into NoBirthday
    // here, and StoreRegularTechs reads the check marks. Both must happen before Assign or the
    // caller's record would miss them.
    if (!GroupBirthday->Checked()) FCustomer->Birthday = TCustomer::NoBirthday;
    StoreRegularTechs();
    customer->Assign(FCustomer.get());
    VisitRequested = result == mrYes;
    ReserveRequested = result == 8;
  }
  if (FLockHeld) {
    if (!accepted) {
      ReleaseLock();
    } else {
      // The caller saves next: the save releases the key; when it does not save, the key
      // goes as soon as control is back in the event loop.
      QTimer::singleShot(0, this, [this] { ReleaseLock(); });
    }
  }
  return accepted;
}

void TCustomerEditor::ReleaseLock() {
  // Can be called repeatedly: the flag drops on the first call, so a later one, such as the
  // delayed call from Execute, does nothing.
  if (!FLockHeld) return;
  FLockHeld = false;
  if (!SharedLockFile || FOpenedID < 0) return;
  // The stored value is read again and removed only when it is still this program's own. If the
  // save has already released the lock and another holder has taken it since, that holder's entry
  // stays.
  if (TSharedLockFile::IsOwnValue(SharedLockFile->CustomerLockValue(FOpenedID)))
    SharedLockFile->UnlockCustomer(FOpenedID);
}

void TCustomerEditor::DecideMode() {
  // Without a current shop there is nothing to compare, and the record does not count as another
  // shop's.
  const bool otherShop = CurrentShop && CustomerShopID(FCustomer.get()) != CurrentShop->ID();
  // Tested before the lock, so a record that may not be edited anyway is opened without taking a
  // lock and does not keep others from editing it.
  if ((Environment && Environment->Customer.ReadOnly) || otherShop) {
    SetReadOnly(true);
    LabelReadOnly->setText(QStringLiteral("編集は許可されていません"));
    return;
  }
  if (Environment && Environment->DataShared && SharedLockFile) {
    // Free, this program's own, or left by a program of this PC that no longer runs (an end
    // without closing the editor): taken; held by another PC or another session: read-only.
    if (!SharedLockFile->TakeCustomerLock(FOpenedID, Now())) {
      SetReadOnly(true);
      LabelReadOnly->setText(QStringLiteral("他で編集中のため変更は出来ません"));
      return;
    }
    // Set only after the lock was obtained; Execute and ReleaseLock rely on it to give back
    // nothing that was not taken. Where the data is not shared it stays false and the record is
    // editable without a lock.
    FLockHeld = true;
  }
  SetReadOnly(false);
  LabelReadOnly->clear();
}

void TCustomerEditor::PrepareCustomer(TCustomer* customer) {
  // The order matters. InitControls reads the copied customer's shop for the prepaid page and
  // fills the combos; the introduced customers and photos are loaded next; ShowCustomer then
  // selects from those combos and displays what was loaded.
  FCustomer->Assign(customer);
  InitControls();
  GetDModuleCustomer()->GetIntroducedCustomers(CustomerShopID(FCustomer.get()), FCustomer->ID(),
                                               FCustomer->IntroducedCustomers());
  // Emptied outside the try, so that a failed load cannot leave the previous customer's photos in
  // the window. The failure is logged and the editor still opens.
  FPhotos->Clear();
  try {
    GetDModulePhoto()->LoadPhotoFiles(FCustomer.get(), FPhotos.get());
  } catch (const std::exception& e) {
    AddErrorLogLine(QStringLiteral(" 顧客の写真の読み込み: ") + QString::fromUtf8(e.what()));
  }
  ShowCustomer();
  ShowLastStaffs();
}

void TCustomerEditor::InitControls() {
  // Held to the end of the method: each refill and index change below emits signals, and without
  // the flag the handlers would write the first entries of the lists into the customer.
  FLoading = true;
  // Disabled shops are left out of both shop lists. A customer who belongs to one gets a blank
  // combo, while the record keeps its shop.
  CustEdFill(ComboShop, ShopList, false, true);
  CustEdFill(ComboLastShop, ShopList, true, true);
  CustEdFill(ComboJob, JobList, true);
  CustEdFill(ComboArea, AreaList, true);
  CustEdFill(ComboArea2, AreaList, true);
  CustEdFill(ComboReason, ReasonList, true);
  CustEdFill(ComboPermaStyle, PermaStyleList, true);
  CustEdFill(ComboColorStyle, ColorStyleList, true);
  CustEdFill(ComboHairStyle, HairStyleList, true);
  CustEdFill(ComboHairLength, HairStyleList, true);
  CustEdFill(ComboIntroducedStaff, AllStaffList, true);
  CustEdFill(ComboCustomerRank, CustomerRankList, true);
  CustEdFill(ComboCustomerRank2, CustomerRankList, true);
  CustEdFill(ComboSalesCategory, SalesCategoryList, true);
  CustEdFill(ComboCountCategory, CountCategoryList, true);
  CustEdFill(ComboABCGeneration, ABCGenerationList, true);
  // Filled without the unset entry, so a customer without a generation shows a blank combo.
  CustEdFill(ComboGeneration, GenerationList, false);
  ComboIntroducedRelation->clear();
  // The kind goes into the entry's data; ShowIntroducer finds the entry by it and ComboChange
  // stores it, so neither depends on the position.
  for (int kind = 0; kind < 13; ++kind) ComboIntroducedRelation->addItem(GetRelationTypeName(kind), kind);
  ComboYearType->clear();
  // Here the position is the era number itself, 0 being the Western calendar. BirthdayChange
  // passes currentIndex straight to the era functions, so no entry may be added or moved.
  for (int era = 0; era < 6; ++era) ComboYearType->addItem(era == 0 ? QStringLiteral("西暦") : GetEraName(era, 1));
  ComboBlood->setCurrentIndex(0);
  ComboHistoryType->clear();
  for (int limit = 0; limit < 7; ++limit) ComboHistoryType->addItem(HistoryLimitName(limit));
  const int loadType = Environment ? Environment->CustomerEditor.HistoryLoadType : 0;
  // Keeps a setting outside the seven entries usable: 9 becomes 6 and -1 becomes 0.
  ComboHistoryType->setCurrentIndex(std::clamp(loadType, 0, 6));
  ComboSortType->setCurrentIndex(Environment && Environment->CustomerEditor.HistorySortType == 1 ? 1 : 0);
  ComboABCTermType->clear();
  ComboABCTermType->addItems({GetABCVisitTermName(0), GetABCVisitTermName(1)});
  ComboABCTermType->setCurrentIndex(Environment && Environment->ABC.VisitTermType == 1 ? 1 : 0);
  CLBoxRegularTech->clear();
  if (RegularTechList)
    for (int i = 0; i < RegularTechList->Count(); ++i) {
      // Giving the list as parent adds the item to it and hands it over. The ID stored under
      // UserRole is what StoreRegularTechs later looks up, and the user-checkable flag is what
      // lets the box be clicked.
      auto* item = new QListWidgetItem(RegularTechList->GetItem(i)->GetCaption(), CLBoxRegularTech);
      item->setData(Qt::UserRole, RegularTechList->GetItem(i)->ID());
      item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
      item->setCheckState(Qt::Unchecked);
    }
  // The window is reused, so the rows and loaded marks of the previous customer have to go, or
  // they would appear under the new one.
  FHistoryLoaded = false;
  FDMLoaded = false;
  FHistory->Clear();
  FDMRows->clear();
  PageCustomer->setCurrentWidget(SheetGeneral);
  PageHistory->setCurrentIndex(0);
  GroupBirthday->SetChecked(true);
  // The ABC page only with [ABC] Enabled; the prepaid page where a shop takes prepaid cards,
  // then third.
  const bool abc = Environment && Environment->ABC.Enabled;
  PageCustomer->setTabVisible(PageCustomer->indexOf(SheetABC), abc);
  const TShop* shop = FCustomer->Shop ? FCustomer->Shop : CurrentShop;
  const bool prepaid = (shop && shop->EnabledPrepaid) || (CurrentShop && CurrentShop->EnabledPrepaid);
  // The page is taken out and put back because its position depends on the shop. removeTab does
  // not delete the page widget, but the caption goes with the tab and has to be read beforehand.
  // The index 3 used below counts from zero and includes hidden tabs.
  const int prepaidIndex = PageCustomer->indexOf(SheetPrepaid);
  const QString prepaidCaption = PageCustomer->tabText(prepaidIndex);
  PageCustomer->removeTab(prepaidIndex);
  if (prepaid)
    PageCustomer->insertTab(3, SheetPrepaid, prepaidCaption);
  else
    PageCustomer->addTab(SheetPrepaid, prepaidCaption);
  PageCustomer->setTabVisible(PageCustomer->indexOf(SheetPrepaid), prepaid);
  // Selected once more because removing and inserting tabs can change the current one.
  PageCustomer->setCurrentWidget(SheetGeneral);
  FLoading = false;
}

// ---- showing the record ------------------------------------------------------------------

void TCustomerEditor::ShowCustomer() {
  // FLoading is a plain flag and not a counter: ShowBirthday sets it and leaves it false. That is
  // why it is dropped before that call and raised again after it; without the second raise,
  // selecting the combos below would run ComboChange.
  FLoading = true;
  TCustomer* c = FCustomer.get();
  setWindowTitle(c->GetCaption());
  EBoxCustomerID->setText(QString::number(c->ID()));
  EBoxKanaFamilyName->setText(c->KanaFamilyName);
  EBoxKanaFirstName->setText(c->KanaFirstName);
  EBoxFamilyName->setText(c->FamilyName);
  EBoxFirstName->setText(c->FirstName);
  // A value above 1 leaves both buttons unselected. The handler ignores that state, so the stored
  // value survives until the user picks one.
  RadioSexuality->SetItemIndex(c->Sexuality <= 1 ? c->Sexuality : -1);
  const TAddress* a = c->Address();
  EBoxPostNo1->setText(a->PostNo1());
  EBoxPostNo2->setText(a->PostNo2());
  EBoxAddress1->setText(a->Address1());
  EBoxAddress2->setText(a->Address2());
  EBoxTel1->setText(a->Tel1);
  EBoxTel2->setText(a->Tel2);
  EBoxFax->setText(a->Fax);
  EBoxEmail1->setText(a->Email1);
  EBoxEmail2->setText(a->Email2);
  LabelBarcode->setText(a->AddressBarcode);
  // Works on a temporary copy, because QString::replace changes the string it is called on and
  // would otherwise alter the record's own line ends.
  MBoxMemo->setPlainText(QString(c->Memo).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
  CBoxLetterDM->setChecked(c->DisabledLetterDM);
  CBoxEmailDM->setChecked(c->DisabledEmailDM);
  FLoading = false;
  ShowBirthday();
  FLoading = true;
  // A customer without a shop is shown under the current one. This is display only: FLoading is
  // on, so the record's Shop stays nil.
  CustEdSelect(ComboShop, c->Shop ? c->Shop : CurrentShop);
  CustEdSelect(ComboArea, c->Area);
  CustEdSelect(ComboArea2, c->Area);
  CustEdSelect(ComboJob, c->Job);
  CustEdSelect(ComboReason, c->Reason);
  CustEdSelect(ComboHairStyle, c->HairStyle);
  CustEdSelect(ComboHairLength, c->HairStyle);
  CustEdSelect(ComboPermaStyle, c->PermaStyle);
  CustEdSelect(ComboColorStyle, c->ColorStyle);
  CustEdSelect(ComboLastShop, c->LastShop);
  CustEdSelect(ComboCustomerRank, c->Rank);
  CustEdSelect(ComboCustomerRank2, c->Rank);
  CustEdSelect(ComboABCGeneration, c->ABCGeneration);
  CustEdSelect(ComboCountCategory, c->CountCategory);
  CustEdSelect(ComboSalesCategory, c->SalesCategory);
  // An unknown number is shown as 不明 without being written back.
  ComboBlood->setCurrentIndex(c->BloodType <= 4 ? c->BloodType : 0);
  LBoxIntroduceCustomers->clear();
  TCustomerList* introduced = c->IntroducedCustomers();
  for (int i = 0; i < introduced->Count(); ++i) LBoxIntroduceCustomers->addItem(introduced->GetItem(i)->GetCaption());
  LabelIntroduceCount->setText(QString::number(introduced->Count()) + QStringLiteral("人"));
  ButtonDeadAddress->setEnabled(c->DeadMailAddresses()->Count() > 0);
  ApplySendMailButtons();
  FLoading = false;
  // Called with the flag down, since ShowIntroducer raises and lowers it for itself.
  ShowIntroducer();
  ShowNextMemos();
  ShowDefaultPhoto();
  ShowHiddenInfo();
}

void TCustomerEditor::ShowBirthday() {
  FLoading = true;
  TCustomer* c = FCustomer.get();
  int y = 0, m = 1, d = 1;
  DecodeDate(c->Birthday, y, m, d);
  // For a birthday of 50.0 or less no era is worked out: the combo goes to entry 3 with year 0,
  // and the group's check mark follows HasBirthday. Later dates get their era and year calculated,
  // and the group is always checked.
  if (c->Birthday <= 50.0) {
    ComboYearType->setCurrentIndex(3);
    SBoxYear->SetValue(0);
    GroupBirthday->SetChecked(c->HasBirthday());
  } else {
    const int era = GetEraOfDate(c->Birthday);
    ComboYearType->setCurrentIndex(era);
    SBoxYear->SetValue(std::max(0, GetEraYear(era, c->Birthday)));
    GroupBirthday->SetChecked(true);
  }
  SBoxMonth->SetValue(m);
  SBoxDay->SetValue(d);
  ComboMonth->setCurrentIndex(m - 1);
  LabelAge->setText(c->GetAgeText(1));
  LabelEto->setText(c->GetAnimalSign());
  LabelConstellation->setText(c->HasBirthday() ? c->GetStarSign() : QString());
  // With an unknown year the era, the year and its label disappear and only month and day remain.
  // The check box means "year entered", the opposite of HasNoBirthYear.
  const bool yearKnown = !c->HasNoBirthYear();
  CBoxYearType->setChecked(yearKnown);
  ComboYearType->setVisible(yearKnown);
  SBoxYear->setVisible(yearKnown);
  LabelYear->setVisible(yearKnown);
  CustEdSelect(ComboGeneration, c->Generation);
  FLoading = false;
}

void TCustomerEditor::BirthdayChange(int tag) {
  // Builds one date from the controls and stores it with SetBirthday. Each early return below
  // leaves the last valid birthday in the record, so a half-finished entry does no harm to it.
  if (FLoading || !FCustomer) return;
  TCustomer* c = FCustomer.get();
  const int era = std::max(0, ComboYearType->currentIndex());
  // A new era keeps the date and changes only the number in the year box. The flag stops that
  // change from coming back here as tag 1.
  if (tag == 0) {
    FLoading = true;
    SBoxYear->SetValue(std::max(0, GetEraYear(era, c->Birthday)));
    FLoading = false;
  }
  int month = SBoxMonth->Value(), day = SBoxDay->Value();
  if (tag == 2) month = ComboMonth->currentIndex() + 1;
  if (tag == 3) day = ComboDay->currentIndex() + 1;
  // When the year is not entered, a reserved year takes its place, so month and day can still be
  // kept as an ordinary date.
  const int year = CBoxYearType->isChecked() ? EraYearToYear(era, SBoxYear->Value()) : TCustomer::UnknownBirthYear;
  if (year < 1 || month < 1 || month > 12) return;
  // Brings the day into the month: 31 with April gives 30, and 29 with February of a common year
  // gives 28. Without it TryEncodeDate would refuse the date and the change of month would be
  // lost.
  day = std::clamp(day, 1, DaysInAMonth(year, month));
  // The day list has to fit the chosen month. Rebuilding it moves ComboDay's index several times,
  // and each move would call this method with tag 3 if the flag were not raised.
  if (tag == 2) {
    FLoading = true;
    ComboDay->clear();
    for (int i = 1; i <= DaysInAMonth(year, month); ++i) ComboDay->addItem(QStringLiteral("%1日").arg(i));
    ComboDay->setCurrentIndex(day - 1);
    FLoading = false;
  }
  TDateTime date = 0;
  if (!TryEncodeDate(year, month, day, date)) return;
  c->SetBirthday(date);
  if (year == TCustomer::UnknownBirthYear) c->UpdateGeneration(0);
  FLoading = true;
  LabelAge->setText(c->GetAgeText(1));
  LabelEto->setText(c->GetAnimalSign());
  LabelConstellation->setText(c->GetStarSign());
  // The stored generation may have changed along with the birthday, so the combo is selected again
  // from the record.
  CustEdSelect(ComboGeneration, c->Generation);
  FLoading = false;
}

void TCustomerEditor::CBoxYearTypeClick() {
  if (FLoading || !FCustomer) return;
  try {
    FCustomer->SetBirthYearUnknown(!CBoxYearType->isChecked());
  } catch (const std::exception&) {
    // 29 February cannot go back into a common year: the year stays unknown.
    ShowMessage(QStringLiteral("2月29日は%1年にはありません。年を入力し直してください。").arg(FCustomer->BirthYear));
  }
  // Runs after a refusal too: ShowBirthday sets the check box and the year fields from the record,
  // so the window agrees with what was really stored.
  FCustomer->UpdateGeneration(0);
  ShowBirthday();
}

void TCustomerEditor::ShowIntroducer() {
  FLoading = true;
  TCustomer* c = FCustomer.get();
  // The kinds are 0 none, 1 staff and 2 customer. IntroducedStaff has two roles: with kind 1 it is
  // the introducer, shown in the name label; with kind 2 it is the staff member in charge of the
  // introducing customer, shown in the combo.
  const int kind = c->IntroducedType;
  RadioNoIntroduce->setChecked(kind == 0);
  RadioIntroducedByStaff->setChecked(kind == 1);
  RadioIntroducedByCustomer->setChecked(kind == 2);
  PanelIntroduced->setVisible(kind != 0);
  if (kind == 1)
    LabelIntroducedName->setText(c->IntroducedStaff ? c->IntroducedStaff->GetFullName() : QStringLiteral("（未設定）"));
  else if (kind == 2)
    LabelIntroducedName->setText(c->IntroducedCustomer ? c->IntroducedCustomer->GetCaption()
                                                       : QStringLiteral("（未設定）"));
  else
    LabelIntroducedName->clear();
  // Both fields belong to kind 2 alone. The casts give labels and combos one common type, which
  // the braced list needs.
  for (QWidget* w : {static_cast<QWidget*>(LabelIntroducedRelation), static_cast<QWidget*>(ComboIntroducedRelation),
                     static_cast<QWidget*>(LabelIntroducedStaff), static_cast<QWidget*>(ComboIntroducedStaff)})
    w->setVisible(kind == 2);
  ComboIntroducedRelation->setCurrentIndex(ComboIntroducedRelation->findData(int(c->IntroducedRelationID)));
  CustEdSelect(ComboIntroducedStaff, c->IntroducedStaff);
  FLoading = false;
}

void TCustomerEditor::IntroduceClick(int kind) {
  if (FLoading || !FCustomer) return;
  // Only the kind changes. The staff member or customer chosen earlier stays in the record, so
  // switching away and back shows the same introducer again.
  FCustomer->IntroducedType = static_cast<uint8_t>(kind);
  ShowIntroducer();
}

void TCustomerEditor::ButtonSearchIntroducedClick() {
  TCustomer* c = FCustomer.get();
  // The same button serves two kinds: staff opens the staff dialog, anything else the customer
  // search. Leaving either without a choice keeps the introducer as it was.
  if (c->IntroducedType == 1) {
    TStaffDlg* dlg = StaffDlg();
    if (dlg->Execute() && dlg->SelectedStaff) c->IntroducedStaff = dlg->SelectedStaff;
    ShowIntroducer();
    return;
  }
  TEasySearchCustomerDlg* search = EasySearchCustomerDlg();
  if (!search->Execute() || !search->SelectedCustomer) return;
  TCustomer* chosen = search->SelectedCustomer;
  // A customer cannot be his own introducer; this compares with the working copy and leaves the
  // earlier introducer in place.
  if (chosen->IsSameCustomer(c)) {
    ShowMessage(QStringLiteral("本人を指定することは出来ません"));
    return;
  }
  c->IntroducedCustomer = search->Customers()->ExtractCustomer(chosen);
  // Proposes the staff member who last served the introducer, counted up to today. A negative ID
  // means none was found and clears the field; the user can still choose another in
  // ComboIntroducedStaff.
  const int staffID = GetLastStaffIDOfCustomer(c->IntroducedCustomer, nullptr, Date());
  c->IntroducedStaff = (staffID >= 0 && AllStaffList) ? AllStaffList->FindByID(staffID) : nullptr;
  ShowIntroducer();
}

bool TCustomerEditor::InfoUnlocked() const {
  // Visible in any of three cases: no settings are loaded, hiding is switched off, or the password
  // was entered during this opening.
  return !Environment || !Environment->Security.HideCustomerAccess || FSessionUnlocked;
}

void TCustomerEditor::ShowHiddenInfo() {
  // A customer with an empty address is not covered, so the address of a new one can be typed in
  // without unlocking.
  const bool hide = !InfoUnlocked() && !FCustomer->Address()->IsEmpty();
  PanelAddress->setVisible(!hide);
  PanelAccess->setVisible(!hide);
  PanelDM->setVisible(!hide);
  PanelHide->setVisible(hide);
  // Without a password in the settings there is nothing to enter, so the button is not offered and
  // the cover stays.
  ButtonUnlock->setVisible(Environment && !Environment->Security.CustomerAccessPassword.isEmpty());
  if (hide) PanelHide->raise();
}

void TCustomerEditor::ButtonUnlockClick() {
  if (!Environment) return;
  // Asked before the password prompt, so no entry is accepted during the waiting time. Each wrong
  // entry is reported to the throttle and a right one resets it.
  if (!TCustomerAccessThrottle::Allowed(Now())) {
    ShowMessage(QStringLiteral("パスワードの入力に続けて失敗しました。しばらく待ってからもう一度入力してください。"));
    return;
  }
  QString entry;
  if (!Dialogs().InputQuery(QStringLiteral("パスワードの入力"),
                            QStringLiteral("表示するにはパスワードが必要です\nパスワードを入力してください"), entry, true))
    return;
  // A copy, because the check takes it by reference together with the upgraded flag; when that
  // flag comes back set, the copy is what replaces the stored password below.
  QString stored = Environment->Security.CustomerAccessPassword;
  bool upgraded = false;
  if (!CheckCustomerAccessPassword(entry, stored, upgraded)) {
    TCustomerAccessThrottle::Failed(Now());
    ShowMessage(QStringLiteral("パスワードが無効です"));
    return;
  }
  TCustomerAccessThrottle::Succeeded();
  if (upgraded) {
    Environment->Security.CustomerAccessPassword = stored;
    // A failed save is logged and nothing more: the entry was right, so the information is still
    // shown, and the settings in memory already hold the new value.
    try {
      SaveSecurityEnv(Environment->Security);
    } catch (const std::exception& e) {
      AddErrorLogLine(QStringLiteral(" 顧客情報のパスワードの保存: ") + QString::fromUtf8(e.what()));
    }
  }
  FSessionUnlocked = true;
  ShowHiddenInfo();
}

// ---- change handlers ---------------------------------------------------------------------

void TCustomerEditor::EditChange(int tag, const QString& text) {
  // Text set by the program goes through here too unless FLoading is up. ApplyFoundAddress,
  // TakevCardFile and ButtonDeadAddressClick count on this: they only fill the fields, and this
  // handler carries the values into the record.
  if (FLoading || !FCustomer) return;
  TCustomer* c = FCustomer.get();
  TAddress* a = c->Address();
  switch (tag) {
    case 1: c->KanaFamilyName = text; break;
    case 2: c->KanaFirstName = text; break;
    case 3: c->FamilyName = text; break;
    case 4: c->FirstName = text; break;
    case 5: a->SetAddress1(text); break;
    case 6: a->SetAddress2(text); break;
    case 7: a->Tel1 = text; break;
    case 8: a->Tel2 = text; break;
    case 9: a->Fax = text; break;
    case 10:
      a->Email1 = text;
      ApplySendMailButtons();
      break;
    case 11:
      a->Email2 = text;
      ApplySendMailButtons();
      break;
    case 12:
      a->SetPostNo1(text);
      // After three characters typing goes on in the second field. The checks keep the focus from
      // being sent to a field that is hidden or disabled.
      if (text.size() >= 3 && EBoxPostNo2->isVisibleTo(this) && EBoxPostNo2->isEnabled()) EBoxPostNo2->setFocus();
      break;
    case 13: a->SetPostNo2(text); break;
    default: break;
  }
}

void TCustomerEditor::ComboChange(int tag, QComboBox* combo) {
  if (FLoading || !FCustomer) return;
  TCustomer* c = FCustomer.get();
  // Meaningful for combos filled with records. ComboBlood and ComboIntroducedRelation hold no
  // object pointer, so cases 3 and 10 use the index or the number instead.
  auto* object = static_cast<TNumberedObject*>(CustEdObject(combo));
  switch (tag) {
    // The area appears in two combos. The one that was not touched is set to match (tag 1 updates
    // ComboArea2, tag 15 updates ComboArea), with the flag up so that it does not report back.
    // Rank does the same with 13 and 16.
    case 1:
    case 15:
      c->Area = object;
      FLoading = true;
      CustEdSelect(tag == 1 ? ComboArea2 : ComboArea, object);
      FLoading = false;
      break;
    case 2: c->Job = object; break;
    case 3: c->BloodType = static_cast<uint8_t>(std::max(0, combo->currentIndex())); break;
    case 4: c->Shop = static_cast<TShop*>(object); break;
    case 5: c->Reason = object; break;
    case 6: c->LastShop = static_cast<TShop*>(object); break;
    case 7: c->HairStyle = object; break;
    case 8: c->PermaStyle = object; break;
    case 9: c->ColorStyle = object; break;
    case 10: c->IntroducedRelationID = static_cast<uint8_t>(std::max(0, combo->currentData().toInt())); break;
    case 11: c->Generation = static_cast<TGeneration*>(object); break;
    case 12: c->IntroducedStaff = static_cast<TStaff*>(object); break;
    case 13:
    case 16:
      c->Rank = object;
      FLoading = true;
      CustEdSelect(tag == 13 ? ComboCustomerRank2 : ComboCustomerRank, object);
      FLoading = false;
      break;
    case 14: c->ABCGeneration = object; break;
    case 17: c->CountCategory = object; break;
    case 18: c->SalesCategory = object; break;
    default: break;
  }
}

void TCustomerEditor::StoreRegularTechs() {
  // The list is rebuilt from the check marks, since ticking an item stores nothing by itself. Each
  // ID is looked up in the master list, and one that is no longer there is dropped.
  TNumberedList* techs = FCustomer->RegularTechs();
  techs->Clear();
  for (int i = 0; i < CLBoxRegularTech->count(); ++i) {
    QListWidgetItem* item = CLBoxRegularTech->item(i);
    if (item->checkState() != Qt::Checked || !RegularTechList) continue;
    if (TNumberedObject* tech = RegularTechList->FindByID(item->data(Qt::UserRole).toInt())) techs->Add(tech);
  }
}

// ---- read-only mode ----------------------------------------------------------------------

void TCustomerEditor::SetReadOnly(bool flag) {
  FReadOnly = flag;
  LabelReadOnly->setVisible(flag);
  // Enables or disables every input below the window in one sweep, whatever its state was. All
  // exceptions therefore have to come after the loop; one set earlier, for example by
  // ShowCustomer, is overwritten here.
  for (QWidget* w : findChildren<QWidget*>()) {
    if (qobject_cast<QTabBar*>(w->parentWidget())) continue;  // the tab bars' scroll buttons
    // The line edit inside a spin box follows the spin box, which the loop handles itself.
    if (qobject_cast<QLineEdit*>(w) && qobject_cast<QAbstractSpinBox*>(w->parentWidget())) continue;
    if (qobject_cast<QLineEdit*>(w) || qobject_cast<QPlainTextEdit*>(w) || qobject_cast<QAbstractButton*>(w) ||
        qobject_cast<QAbstractSpinBox*>(w) || qobject_cast<TXvRadioGroup*>(w) || qobject_cast<QComboBox*>(w) ||
        qobject_cast<TXvButton*>(w))
      w->setEnabled(!flag);
  }
  // The loop has just enabled the birthday fields one by one, so the group's check state is
  // applied again to put them back in line with it.
  if (!flag) GroupBirthday->SetChecked(GroupBirthday->Checked());
  // These stay usable in a read-only record, because they close the window or only change what is
  // seen.
  ButtonCancel->setEnabled(true);
  LabelReadOnly->setEnabled(true);
  ButtonUnlock->setEnabled(true);
  CBoxStretch->setEnabled(true);
  ButtonSendMail1->setEnabled(!FCustomer->Address()->Email1.isEmpty());
  ButtonSendMail2->setEnabled(!FCustomer->Address()->Email2.isEmpty());
  EBoxCustomerID->setReadOnly(true);
  EBoxCustomerID->setEnabled(false);
  ComboShop->setEnabled(false);
  // When editing, two buttons depend on more than the mode: there must be undeliverable addresses
  // to show, or a photo to edit.
  if (!flag) {
    ButtonDeadAddress->setEnabled(FCustomer->DeadMailAddresses()->Count() > 0);
    ButtonEditPhoto->setEnabled(FPhotos->Count() > 0);
  }
}

// ---- closing -----------------------------------------------------------------------------

void TCustomerEditor::ButtonOKClick() { SetModalResult(mrOk); }
void TCustomerEditor::ButtonVisitClick() { SetModalResult(mrYes); }
// The same number is tested in Execute, which turns it into ReserveRequested.
void TCustomerEditor::ButtonReserveClick() { SetModalResult(8); }

void TCustomerEditor::showEvent(QShowEvent* event) {
  TXvModalForm::showEvent(event);
  // In a read-only record the name field is disabled and could not take the focus.
  if (FReadOnly)
    ButtonCancel->setFocus();
  else
    EBoxFamilyName->setFocus();
}

void TCustomerEditor::ApplyPlainColors() {
  setStyleSheet(QStringLiteral("QDialog#CustomerEditor { background: white; }"));
  for (TXvButton* b : findChildren<TXvButton*>()) {
    b->SetColor(0xC0C0C0);
    b->SetFocusColor(0xFF0000);
    b->SetRectColor(0xFF0000);
    b->SetFocusRectColor(0x800000);
  }
}

bool TCustomerEditor::eventFilter(QObject* watched, QEvent* event) {
  if (watched == LabelNextMemoInfo && event->type() == QEvent::MouseButtonRelease) {
    PageCustomer->setCurrentWidget(SheetElse);
    return true;
  }
  if (watched == ImageRelation && event->type() == QEvent::MouseButtonPress) {
    SelectRelationAt(static_cast<QMouseEvent*>(event)->position().toPoint());
    return true;
  }
  if (event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    auto* w = qobject_cast<QWidget*>(watched);
    // Return moves to the next usable field of the two panels. The key is used up here, so it does
    // not reach the form, where Return could press a default button and close the window.
    if (w && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
        (PanelCustomer->isAncestorOf(w) || SheetGeneral->isAncestorOf(w))) {
      const bool postNo2 = w == EBoxPostNo2;
      QWidget* next = w->nextInFocusChain();
      // The focus chain is a ring, so the search ends when it comes back to the starting widget;
      // without that test it would not end if no other field could take the focus.
      while (next && next != w && (!next->isVisibleTo(this) || !next->isEnabled() || next->focusPolicy() == Qt::NoFocus))
        next = next->nextInFocusChain();
      if (next && next != w) next->setFocus();
      // The lookup comes after the move, so the focus has settled before the address list opens.
      if (postNo2) ButtonSearchAddressClick();
      return true;
    }
  }
  return TXvModalForm::eventFilter(watched, event);
}

// ---- postal codes, mail, vCard, undeliverable addresses, fixed phrases -------------------

void TCustomerEditor::ApplyFoundAddress(const QString& postNo, const QString& address) {
  // The code arrives as one string and is split after three digits: "1000001" becomes "100" and
  // "0001". Setting the first part can move the focus to the second field by way of EditChange;
  // the last line then puts it on the second address line, where typing continues.
  EBoxPostNo1->setText(postNo.left(3));
  EBoxPostNo2->setText(postNo.mid(3));
  EBoxAddress1->setText(address);
  if (EBoxAddress2->isVisibleTo(this) && EBoxAddress2->isEnabled()) EBoxAddress2->setFocus();
}

namespace {

TPostNoAddressParts CustEdAddressParts() {
  // Without settings, all parts of the address are used. Otherwise each switch adds its own bit,
  // and with all three off the result is 0.
  if (!Environment) return AllPostNoAddressParts;
  const TPostNoEnv& env = Environment->PostNo;
  return (env.IncludeState ? apState : 0u) | (env.IncludeCity ? apCity : 0u) | (env.IncludeTown ? apTown : 0u);
}

}  // namespace

void TCustomerEditor::ButtonSearchAddressClick() {
  const QString code = EBoxPostNo1->text() + EBoxPostNo2->text();
  TDModulePostNo* postNo = GetDModulePostNo();
  if (!postNo->PostNoTableExists()) return;  // the older "PostNo.db" is not carried over
  // The choice comes back through this callback, so it has to be set before the list opens. The
  // search in the other direction uses the same slot, which is why each search sets it anew.
  postNo->OnSelectAddress = [this](TDModulePostNo*, const QString& p1, const QString& p2, const QString& address) {
    ApplyFoundAddress(p1 + p2, address);
  };
  postNo->PopupAddressesOfPostNo(code, EBoxPostNo2, CustEdAddressParts());
}

void TCustomerEditor::ButtonSearchPostNoClick() {
  const QString text = EBoxAddress1->text();
  TDModulePostNo* postNo = GetDModulePostNo();
  if (!postNo->PostNoTableExists()) return;
  // A single ASCII character is refused as too vague, while one Japanese character is enough: "a"
  // is rejected, "港" is searched. The empty test comes first because at(0) needs at least one
  // character.
  if (text.isEmpty() || (text.size() < 2 && text.at(0).unicode() < 0x80)) {
    ShowMessage(QStringLiteral("文字を入力してください"));
    return;
  }
  postNo->OnSelectAddress = [this](TDModulePostNo*, const QString& p1, const QString& p2, const QString& address) {
    ApplyFoundAddress(p1 + p2, address);
  };
  postNo->PopupPostNosOfAddress(text, EBoxAddress1, CustEdAddressParts());
}

void TCustomerEditor::ApplySendMailButtons() {
  // The PC's own mail program, or the mail part's sending dialog once it is built.
  const auto& hooks = CustomerEditorHooks();
  // The setting picks one of two routes, and the route counts as available only when its hook has
  // been set. ButtonSendMailClick makes the same choice, so the two have to be changed together.
  const bool mailer = Environment && Environment->SendMail.UseDefaultMailer ? bool(hooks.OpenUrl) : bool(hooks.SendMail);
  const TAddress* a = FCustomer->Address();
  for (auto [button, address] : {std::pair{ButtonSendMail1, a->Email1}, std::pair{ButtonSendMail2, a->Email2}}) {
    button->setEnabled(mailer && !address.isEmpty());
    button->setToolTip(mailer ? QStringLiteral("メールを送信します")
                              : NotBuiltHint(QStringLiteral("メールを送信します"), QStringLiteral("メール送信の画面")));
  }
}

void TCustomerEditor::ButtonSendMailClick(int tag) {
  // Takes the address from the field, so one just typed can be used before the customer is saved.
  // A hook that is not set means nothing is sent.
  const QString address = (tag == 1 ? EBoxEmail1 : EBoxEmail2)->text();
  if (address.isEmpty()) return;
  const auto& hooks = CustomerEditorHooks();
  if (Environment && Environment->SendMail.UseDefaultMailer) {
    if (hooks.OpenUrl) hooks.OpenUrl(QStringLiteral("mailto:") + address);
  } else if (hooks.SendMail) {
    hooks.SendMail(address);
  }
}

void TCustomerEditor::ButtonImportvCardClick() {
  QString fileName;
  if (!Dialogs().OpenFileDialog(QStringLiteral("vCardファイルを開く"), QStringLiteral("名刺ファイル(vCard)|*.vcf"),
                                fileName) ||
      fileName.isEmpty())
    return;
  TakevCardFile(fileName);
}

bool TCustomerEditor::TakevCardFile(const QString& fileName) {
  // False means the file was not taken because no customer is open for editing. True means it was
  // dealt with, even when the user declined the import.
  if (!FOpen || FReadOnly) return false;
  TvCardDlg* dlg = GetvCardDlg();
  dlg->SetMessage(FCustomer->GetCaption() + QStringLiteral("\nのデータとして以下の値をインポートします\nよろしいですか？"));
  dlg->SetStep(0);
  if (!dlg->ExecuteFile(fileName)) return true;
  const TvCardImportData& data = dlg->ImportData();
  // Only values present in the card replace a field: a card with just one phone number leaves the
  // second number and both mail addresses as they were.
  if (!data.Tel1.isEmpty()) EBoxTel1->setText(data.Tel1);
  if (!data.Tel2.isEmpty()) EBoxTel2->setText(data.Tel2);
  if (!data.Mail1.isEmpty()) EBoxEmail1->setText(data.Mail1);
  if (!data.Mail2.isEmpty()) EBoxEmail2->setText(data.Mail2);
  return true;
}

void TCustomerEditor::ButtonDeadAddressClick() {
  // The dialog works on the editor's working copy, so addresses put back reach the caller's record
  // only with OK. The two fields are refreshed here because they still show the old text.
  if (DeadAddressDlg()->Execute(FCustomer.get())) {
    EBoxEmail1->setText(FCustomer->Address()->Email1);
    EBoxEmail2->setText(FCustomer->Address()->Email2);
  }
  ShowNextMemos();
}

void TCustomerEditor::ButtonFixedWordClick(int tag) {
  // One menu serves both phrase buttons and is rebuilt at each click, which also picks up phrases
  // added since the last time.
  PopupFixedWord->clear();
  const QString caption = tag == 1 ? QStringLiteral("顧客メモ") : QStringLiteral("次回来店メモ");
  QAction* edit = PopupFixedWord->addAction(QStringLiteral("定型文の追加と削除..."));
  // The caption is captured by value: popup returns at once, and the action is triggered after
  // this method has ended. The phrases below are copied for the same reason.
  connect(edit, &QAction::triggered, this, [caption] {
    if (CustomerEditorHooks().EditFixedWords) CustomerEditorHooks().EditFixedWords(caption);
  });
  edit->setEnabled(bool(CustomerEditorHooks().EditFixedWords));
  if (!edit->isEnabled()) edit->setToolTip(NotBuiltHint(QString(), QStringLiteral("定型文の編集画面")));
  PopupFixedWord->addSeparator();
  if (Environment) {
    TStringList words;
    // The one phrase store, which the phrase editor writes.
    FixedWordGallery().LoadWords(tag == 1 ? QStringLiteral("Customer") : QStringLiteral("NextMemo"), words);
    for (int i = 0; i < words.Count(); ++i) {
      const QString phrase = words[i];
      QAction* a = PopupFixedWord->addAction(phrase);
      connect(a, &QAction::triggered, this, [this, tag, phrase] {
        if (tag == 1)
          MBoxMemo->insertPlainText(phrase);
        else
          AddNextMemoWithText(phrase);
      });
    }
  }
  TXvButton* button = tag == 1 ? ButtonFixedWord : ButtonNextMemoFixedWord;
  PopupFixedWord->popup(button->mapToGlobal(QPoint(0, button->height())));
}

TCustomerEditor* CustomerEditor() {
  // Created at first use and kept for later openings. The QPointer does not own the window; it
  // turns nil when the window is deleted, and the next call would build a new one. Deletion is
  // requested when the application quits, so the destructor, which saves the settings, does not
  // wait for the end of static objects.
  static QPointer<TCustomerEditor> editor;
  if (!editor) {
    editor = new TCustomerEditor();
    if (auto* app = QCoreApplication::instance())
      QObject::connect(app, &QCoreApplication::aboutToQuit, editor.data(), &QObject::deleteLater);
  }
  return editor;
}

// True means that the given customer has been changed in memory and still has to be stored by the
// caller.
bool EditCustomerInEditor(TCustomer* customer, bool showButtons) { return CustomerEditor()->Execute(customer, showButtons); }
