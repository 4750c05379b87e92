/*
 * Finds customers by a quick search and lets the staff pick one or choose an action for it. The
 * Execute variants all go through Run, which resets the form, optionally searches at once and
 * shows it modally. A search fills FCustomers, LayoutColumns sets the columns for the shop's visit
 * types, and FillList draws the rows, each carrying its index in FCustomers. SelectionChanged
 * turns that index back into SelectedCustomer, which points into FCustomers and so has to be used,
 * or taken out of the list, before the next opening clears it.
 */
#include "customers/quicksearch/EasySearchCustomerDlg.h"
#include "customers/quicksearch/EasySearchEntry.h"

#include "customers/quicksearch/CustomerMask.h"

#include "core/model/CustomerClasses.h"
#include "core/model/MenuClasses.h"
#include "core/model/ShopClasses.h"
#include "core/settings/VesmarEnvironments.h"
#include "customers/data/CustomerLookup.h"
#include "customers/data/DModuleLastVisit.h"
#include "customers/data/VesmarCustomerDm.h"
#include "customers/quicksearch/EasySearchCustomer.h"
#include "platform/rtl/Cp932.h"
#include "platform/rtl/Formats.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/TextLiterals.h"
#include "ui/controls/VesmarDialogs.h"

#include <QGuiApplication>
#include <QScreen>
#include <QComboBox>
#include <QGroupBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QRadioButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The index is the action code that callers pass in and get back, so the order must not change.
const char* const EasySearchActionCaptions[] = {"情報表示", "来店", "予約", "伝票作成"};

// ASCII letters without regard to case, every other byte by its code (CP932).
int EasySearchCompareText(const QString& a, const QString& b) {
  const QByteArray x = ToCp932(a).toUpper(), y = ToCp932(b).toUpper();
  const int c = std::memcmp(x.constData(), y.constData(), static_cast<size_t>(std::min(x.size(), y.size())));
  if (c != 0) return c < 0 ? -1 : 1;
  // When the common length is equal the shorter text comes first: "Ab" before "abc".
  return x.size() < y.size() ? -1 : (x.size() > y.size() ? 1 : 0);
}

QString EasySearchLastVisit(const TCustomer* c) {
  QString text;
  if (c->LastVisitStaff) text = c->LastVisitStaff->GetFullName() + u' ';
  if (c->LastDate > 0) {
    text += FormatDateTime(QStringLiteral("yyyy/mm/dd"), c->LastDate);
    // LastDate counts days with the time as fraction; floor drops the time, so a visit at 45000.75
    // seen on day 45003 gives 3 days, not 2.
    if (Environment && Environment->Slip.ShowElapsedDays)
      text += U("（") + QString::number(static_cast<int>(Date() - std::floor(c->LastDate))) + U("日前）");
  }
  return text;
}

}  // namespace

// Builds both search layouts side by side, PanelAuto with one box and PanelSelect with the radio
// groups; ResetLayout shows one of them at each opening. The handlers are connected at the end,
// once the widgets they use exist.
TEasySearchCustomerDlg::TEasySearchCustomerDlg(QWidget* parent)
    : TXvModalForm(parent), FCustomers(std::make_unique<TCustomerList>()) {
  setObjectName(F("EasySearchCustomerDlg"));
  setWindowTitle(U("顧客検索"));
  resize(696, 487);
  auto* root = new QVBoxLayout(this);
  auto* top = new QHBoxLayout();
  PanelAuto = new QWidget(this);
  PanelAuto->setObjectName(F("PanelAuto"));
  auto* autoRow = new QHBoxLayout(PanelAuto);
  autoRow->setContentsMargins(0, 0, 0, 0);
  EBoxSearchWord_Auto = new QLineEdit(PanelAuto);
  EBoxSearchWord_Auto->setObjectName(F("EBoxSearchWord_Auto"));
  ComboShop = new QComboBox(PanelAuto);
  autoRow->addWidget(EBoxSearchWord_Auto, 1);
  autoRow->addWidget(ComboShop);

  PanelSelect = new QWidget(this);
  PanelSelect->setObjectName(F("PanelSelect"));
  auto* selectRow = new QHBoxLayout(PanelSelect);
  selectRow->setContentsMargins(0, 0, 0, 0);
  auto* wordBox = new QVBoxLayout();
  wordBox->addWidget(new QLabel(U("検索文字"), PanelSelect));
  EBoxSearchWord = new QLineEdit(PanelSelect);
  EBoxSearchWord->setObjectName(F("EBoxSearchWord"));
  wordBox->addWidget(EBoxSearchWord);
  selectRow->addLayout(wordBox, 1);
  auto group = [&](QGroupBox*& box, QRadioButton* (&radios)[3], const char* name, const char* title,
                   const char* const (&captions)[3]) {
    box = new QGroupBox(U(title), PanelSelect);
    box->setObjectName(F(name));
    auto* v = new QVBoxLayout(box);
    v->setContentsMargins(4, 2, 4, 2);
    for (int i = 0; i < 3; ++i) {
      radios[i] = new QRadioButton(U(captions[i]), box);
      radios[i]->setObjectName(QStringLiteral("%1_%2").arg(F(name)).arg(i));
      v->addWidget(radios[i]);
    }
    selectRow->addWidget(box);
  };
  // The position of a caption is the value of its enum (estKana, esmExact and essBoth are 0),
  // because SearchWithChoices passes the radio's index on as the choice. Captions and enums have
  // to be reordered together.
  static const char* const targets[3] = {"ふりがな", "名前（漢字）", "電話番号"};
  static const char* const methods[3] = {"完全一致", "指定の文字から始まる", "指定の文字を含む"};
  static const char* const sexes[3] = {"両方", "男性", "女性"};
  group(RadioGroupTarget, RadioTarget, "RadioGroupTarget", "検索対象", targets);
  group(RadioGroupMethod, RadioMethod, "RadioGroupMethod", "検索方法", methods);
  group(RadioGroupSex, RadioSex, "RadioGroupSex", "性別", sexes);
  for (int i = 0; i < 3; ++i)
    connect(RadioTarget[i], &QRadioButton::toggled, this, [this, i](bool on) {
      // toggled also fires for the radio that goes off; without the test the old target could
      // overwrite the settings of the new one.
      if (on) TargetChanged(i);
    });
  ButtonSearch = new TXvButton(this);
  ButtonSearch->SetCaption(U("検索実行"));
  ButtonClear = new TXvButton(this);
  ButtonClear->SetCaption(U("条件クリア"));
  for (TXvButton* b : {ButtonSearch, ButtonClear}) b->setFixedSize(90, 25);
  top->addWidget(PanelAuto, 1);
  top->addWidget(PanelSelect, 1);
  top->addWidget(ButtonSearch);
  top->addWidget(ButtonClear);
  root->addLayout(top);
  ListCustomer = new QTreeWidget(this);
  ListCustomer->setObjectName(F("ListCustomer"));
  ListCustomer->setRootIsDecorated(false);
  ListCustomer->header()->setSectionsClickable(true);
  root->addWidget(ListCustomer, 1);
  LabelCount = new QLabel(this);
  root->addWidget(LabelCount);
  auto* bottom = new QWidget(this);
  bottom->setObjectName(F("PanelBottom"));
  bottom->setFixedHeight(36);
  ButtonOK = new TXvButton(bottom);
  ButtonOK->SetCaption(F("OK"));
  ButtonOK->setGeometry(500, 5, 83, 25);
  ButtonCancel = new TXvButton(bottom);
  ButtonCancel->SetCaption(U("キャンセル"));
  ButtonCancel->setGeometry(590, 5, 83, 25);
  ButtonShowInfo = new TXvButton(bottom);
  ButtonShowInfo->setObjectName(F("ButtonShowInfo"));
  ButtonShowInfo->SetCaption(U("顧客情報を見る"));
  ButtonShowInfo->setGeometry(8, 5, 120, 25);
  ButtonShowInfo->setVisible(false);
  root->addWidget(bottom);

  ButtonSearch->OnClick = [this](QObject*) { ButtonSearchClick(); };
  ButtonClear->OnClick = [this](QObject*) { ButtonClearClick(); };
  ButtonOK->OnClick = [this](QObject*) {
    if (!SelectedCustomer) return;
    done(mrOk);
  };
  ButtonCancel->OnClick = [this](QObject*) { done(mrCancel); };
  ButtonShowInfo->OnClick = [this](QObject*) { ShowSelectedCustomer(); };
  connect(EBoxSearchWord_Auto, &QLineEdit::returnPressed, this, [this] { ButtonSearchClick(); });
  connect(EBoxSearchWord, &QLineEdit::returnPressed, this, [this] { ButtonSearchClick(); });
  connect(ListCustomer, &QTreeWidget::itemSelectionChanged, this, [this] { SelectionChanged(); });
  connect(ListCustomer, &QTreeWidget::itemDoubleClicked, this, [this] {
    // Selecting the row has already set SelectedCustomer by the time the double click arrives. The
    // close then counts as action 0, whatever buttons are offered.
    if (!SelectedCustomer) return;
    ChosenAction = 0;
    done(mrOk);
  });
  connect(ListCustomer->header(), &QHeaderView::sectionClicked, this, [this](int column) {
    // FColumnTags is empty until the first search has laid out the columns, while the header
    // already has a section to click.
    if (column >= 0 && column < FColumnTags.size()) SortByTag(FColumnTags.at(column));
  });
}

// Defined here, where TCustomerList is a complete type, because destroying FCustomers needs it.
TEasySearchCustomerDlg::~TEasySearchCustomerDlg() = default;

namespace {
std::function<bool(TCustomer*)>& EasySearchEditor() {
  // A static inside the function is built at the first call, so the editor can be registered at
  // any point of the start-up without depending on the order of initialization.
  static std::function<bool(TCustomer*)> edit;
  return edit;
}
}  // namespace

void SetEasySearchCustomerEditor(std::function<bool(TCustomer* customer)> edit) { EasySearchEditor() = std::move(edit); }
bool HasEasySearchCustomerEditor() { return static_cast<bool>(EasySearchEditor()); }

TEasySearchCustomerDlg* EasySearchCustomerDlg() {
  static QPointer<TEasySearchCustomerDlg> dialog;
  if (!dialog) {
    dialog = new TEasySearchCustomerDlg();
    if (auto* app = QCoreApplication::instance())
      QObject::connect(app, &QCoreApplication::aboutToQuit, dialog.data(), &QObject::deleteLater);
  }
  return dialog;
}

bool TEasySearchCustomerDlg::Execute() { return Run(QString(), {}); }

// action is written after a cancel too, so it means something only when the result is true.
bool TEasySearchCustomerDlg::ExecuteWithActions(const QSet<int>& actions, int& action) {
  const bool ok = Run(QString(), actions);
  action = ChosenAction;
  return ok;
}

bool TEasySearchCustomerDlg::ExecuteWithWord(const QString& word, bool showInfoButton) {
  // Run reads the flag, so it is set before the call and taken back afterwards; the dialog is
  // shared, and the next caller would otherwise get the button too.
  FShowInfoButton = showInfoButton;
  const bool ok = Run(word, {});
  FShowInfoButton = false;
  return ok;
}

bool TEasySearchCustomerDlg::ExecuteWithWordAndActions(const QString& word, const QSet<int>& actions, int& action) {
  const bool ok = Run(word, actions);
  action = ChosenAction;
  return ok;
}

// The order matters: ButtonClearClick ends in ResetLayout, which decides the layout that
// ActiveSearchBox goes by, so the word can be entered only after it. The action buttons exist
// before the first search, so that SelectionChanged can switch them.
bool TEasySearchCustomerDlg::Run(const QString& word, const QSet<int>& actions) {
  ChosenAction = 0;
  Actions = actions;
  ButtonClearClick();
  MakeActionButtons();
  if (!word.isEmpty()) {
    ActiveSearchBox()->setText(word);
    ButtonSearchClick();
  }
  ButtonShowInfo->setVisible(FShowInfoButton && static_cast<bool>(EasySearchEditor()));
  ActiveSearchBox()->setFocus();
  RestoreBounds();
  // A close with mrOk but without a customer counts as a cancel, so a true result guarantees that
  // SelectedCustomer is set.
  const bool ok = ShowModal() == mrOk && SelectedCustomer;
  StoreBounds();
  return ok;
}

void TEasySearchCustomerDlg::ShowSelectedCustomer() {
  const auto& edit = EasySearchEditor();
  // A customer without a shop ("?" in the list) cannot be read again.
  if (!SelectedCustomer || !SelectedCustomer->Shop || !edit) return;
  // The editor works on a copy read anew from the database, not on the list's entry, so edits that
  // are given up leave the found customer as it was. The record may have been deleted since the
  // search, hence the test of the load.
  auto customer = TCustomer::New();
  TDModuleCustomer* dm = GetDModuleCustomer();
  if (!dm->LoadCustomer(SelectedCustomer->Shop->ID(), SelectedCustomer->ID(), customer.get())) {
    ShowError(U("顧客情報を読み込めませんでした。\r\n他のパソコンで削除された可能性があります。"));
    return;
  }
  // False from the editor ends here without saving.
  if (!edit(customer.get())) return;
  if (dm->SaveCustomer(customer.get(), false) < 1) ShowError(U("保存に失敗しました"));
}

void TEasySearchCustomerDlg::RestoreBounds() {
  const TEasySearchCustomerEnv bounds = Environment ? Environment->EasySearchCustomer : TEasySearchCustomerEnv();
  QScreen* screen = QGuiApplication::primaryScreen();
  const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
  const int w = std::max(bounds.Last_Width, 696);
  const int h = std::min(std::max(bounds.Last_Height, 487), area.height());
  // A stored position below 1 means centred: in an area of 1024 x 768 the smallest form, 696 x
  // 487, goes to left 164 and top 140. A position beyond the screen, for example from a second
  // monitor that is gone, falls back to 0.
  int left = bounds.Last_Left < 1 ? (area.width() - w) / 2 : bounds.Last_Left;
  if (left > area.width() || left < 0) left = 0;
  int top = bounds.Last_Top < 1 ? (area.height() - h) / 2 : bounds.Last_Top;
  if (top > area.height() || top < 0) top = 0;
  setGeometry(left, top, w, h);
}

void TEasySearchCustomerDlg::StoreBounds() {
  if (!Environment) return;
  // The width of "前回来店", or of the widest last-visit column per visit type.
  int lastVisitWidth = 0;
  for (int i = 0; i < FColumnTags.size(); ++i)
    if (FColumnTags.at(i) == 11 || FColumnTags.at(i) > 20) lastVisitWidth = std::max(lastVisitWidth, ListCustomer->columnWidth(i));
  // A failed save is only logged, so that closing the dialog still returns the customer chosen.
  // The copy in Environment is then left unchanged, as it is assigned after the save.
  try {
    const TEasySearchCustomerEnv bounds{x(), y(), width(), height(), std::max(lastVisitWidth, 160)};
    SaveEasySearchCustomerEnv(bounds.Last_Left, bounds.Last_Top, bounds.Last_Width, bounds.Last_Height,
                              bounds.LastVisitColumnWidth);
    Environment->EasySearchCustomer = bounds;  // the next opening of this run uses them too
  } catch (const std::exception& e) {
    AddErrorLogLine(QStringLiteral(" [TEasySearchCustomerDlg.StoreBounds] ") + ExceptionMessage(e));
  }
}

// Builds the buttons anew for each opening, from right to left, starting at the place of the
// hidden OK button. With OK at 500 and 83 wide, the actions 0, 1 and 3 stand at 500, 409 and 318.
// Codes outside 0 to 3 get no button.
void TEasySearchCustomerDlg::MakeActionButtons() {
  for (TXvButton* b : ActionButtons) delete b;
  ActionButtons.clear();
  ButtonOK->setVisible(Actions.isEmpty());
  int right = ButtonOK->x() + ButtonOK->width();
  for (int a = 0; a <= 3; ++a) {
    if (!Actions.contains(a)) continue;
    auto* b = new TXvButton(ButtonOK->parentWidget());
    b->setObjectName(QStringLiteral("ButtonAction%1").arg(a));
    b->SetCaption(U(EasySearchActionCaptions[a]));
    b->setGeometry(right - ButtonOK->width(), ButtonOK->y(), ButtonOK->width(), ButtonOK->height());
    b->setEnabled(false);
    // Needed because a child added to a parent that is already shown stays hidden until it is
    // shown itself.
    b->show();
    right -= ButtonOK->width() + 8;
    b->OnClick = [this, a](QObject*) {
      // Action 0 (information) closes like a double click: the caller opens the record.
      ChosenAction = a;
      if (SelectedCustomer) done(mrOk);
    };
    ActionButtons << b;
  }
}

QLineEdit* TEasySearchCustomerDlg::ActiveSearchBox() const {
  return FChoiceLayout ? EBoxSearchWord : EBoxSearchWord_Auto;
}

void TEasySearchCustomerDlg::ResetLayout() {
  FChoiceLayout = Environment && Environment->SearchCustomer.EasySearchMode != 0;
  PanelAuto->setVisible(!FChoiceLayout);
  PanelSelect->setVisible(FChoiceLayout);
  if (!FChoiceLayout) return;
  // Every opening starts with the same choices: beginning of the text, both sexes, reading.
  RadioMethod[esmStartsWith]->setChecked(true);
  RadioSex[essBoth]->setChecked(true);
  // setChecked on a radio that is already on emits no toggled signal, so TargetChanged has to be
  // called directly in that case; in the other the signal calls it.
  if (RadioTarget[estKana]->isChecked())
    TargetChanged(estKana);
  else
    RadioTarget[estKana]->setChecked(true);
}

void TEasySearchCustomerDlg::TargetChanged(int target) {
  // The settings for text input come first and the telephone case takes them back. Without this
  // reset the input method would stay off after a change from telephone to name.
  EBoxSearchWord->setToolTip(U("検索文字を入力してください"));
  EBoxSearchWord->setAttribute(Qt::WA_InputMethodEnabled, true);
  EBoxSearchWord->setInputMethodHints(Qt::ImhNone);
  switch (target) {
    case estKana:
      EBoxSearchWord->setToolTip(U("検索したい文字をかなで入力してください。\n"
                                   "姓と名の間に空白を入れると、姓と名に分けて検索します。\n"
                                   "例）やまだ　はなこ"));
      break;
    case estName:
      EBoxSearchWord->setToolTip(U("検索したい文字を漢字で入力してください。\n"
                                   "姓と名の間に空白を入れると、姓と名に分けて検索します。\n"
                                   "例）山田　花子"));
      break;
    default:
      EBoxSearchWord->setAttribute(Qt::WA_InputMethodEnabled, false);
      EBoxSearchWord->setInputMethodHints(Qt::ImhDialableCharactersOnly);
      break;
  }
}

void TEasySearchCustomerDlg::SearchWithChoices() {
  int target = estKana, method = esmStartsWith, sex = essBoth;
  for (int i = 0; i < 3; ++i) {
    if (RadioTarget[i]->isChecked()) target = i;
    if (RadioMethod[i]->isChecked()) method = i;
    if (RadioSex[i]->isChecked()) sex = i;
  }
  // This layout has no shop box and searches one shop: the current one, else the configured one,
  // else 1.
  int shopID = CurrentShop ? CurrentShop->ID() : (Environment ? Environment->ShopID : 1);
  const TEasySearchStatement st = MakeEasySearchChoiceStatement(EBoxSearchWord->text(), target, method, sex, shopID);
  FCustomers->Clear();
  SelectedCustomer = nullptr;
  SearchShop = ShopList ? ShopList->FindByID(shopID) : nullptr;
  TVisitTypeList* types = SearchShop ? SearchShop->VisitTypes() : VisitTypeList;
  // Set before LayoutColumns and FillList, which both read it together with SearchShop; a
  // different value between the two would put cells under the wrong headings.
  SingleVisitType = !types || types->Count() == 1;
  LayoutColumns();
  GetDModuleCustomer()->SearchCustomers(st.SQL, FCustomers.get(), st.Params);
  FillList();
  LabelCount->setText(QString::number(FCustomers->Count()) + U("人の顧客が見つかりました"));
}

void TEasySearchCustomerDlg::ButtonClearClick() {
  EBoxSearchWord_Auto->clear();
  EBoxSearchWord->clear();
  FCustomers->Clear();
  SelectedCustomer = nullptr;
  ListCustomer->clear();
  LabelCount->clear();
  // Keeps the refill of the shop box from sending change signals.
  const QSignalBlocker block(ComboShop);
  ComboShop->clear();
  int own = Environment ? Environment->ShopID : 1;
  // A configured shop below 1 names no shop, so the current one is preselected instead. When
  // neither is in the list, or the shop is disabled, the first entry stays selected.
  if (own < 1 && CurrentShop) own = CurrentShop->ID();
  if (ShopList)
    for (int i = 0; i < ShopList->Count(); ++i) {
      TShop* s = ShopList->GetItem(i);
      if (!s->GetEnabled()) continue;
      ComboShop->addItem(s->GetCaption(), s->ID());
      if (s->ID() == own) ComboShop->setCurrentIndex(ComboShop->count() - 1);
    }
  // The value 0 is what ButtonSearchClick reads as no limit to one shop.
  ComboShop->addItem(U("全店舗"), 0);
  SelectionChanged();
  ResetLayout();
}

// Gives each column a tag that names its content, since its position depends on the number of
// visit types. With one type the tags are 1, 2, 3, 4, 11, 5, 6, 7 and the telephone is column 5;
// with three they are 1, 2, 3, 4, 21, 22, 23, 5, 6, 7 and it is column 7. FillList has to add its
// cells in the same order.
void TEasySearchCustomerDlg::LayoutColumns() {
  ListCustomer->clear();
  FColumnTags.clear();
  QStringList captions;
  QList<int> widths;
  auto add = [&](const QString& caption, int width, int tag) {
    captions << caption;
    widths << width;
    FColumnTags << tag;
  };
  const int lastWidth =
      Environment ? Environment->ReadString(F("EasySearchCustomer"), F("LastVisitColumnWidth"), F("160")).toInt() : 160;
  add(U("店舗"), 80, 1);
  add(F("ID"), 60, 2);
  add(U("名前"), 80, 3);
  add(U("ふりがな"), 100, 4);
  TVisitTypeList* types = SearchShop ? SearchShop->VisitTypes() : VisitTypeList;
  if (SingleVisitType) {
    add(U("前回来店"), lastWidth, 11);
  } else if (types) {
    for (int i = 0; i < types->Count(); ++i)
      add(U("前回(") + types->GetItem(i)->GetCaption() + u')', lastWidth, 21 + i);
  }
  // Room for a mobile number with its hyphens ("090-0000-0000") in the list's font.
  add(U("電話番号"), std::max(80, ListCustomer->fontMetrics().horizontalAdvance(F("000-0000-0000")) + 20), 5);
  add(U("住所"), 160, 6);
  add(U("備考"), 200, 7);
  ListCustomer->setHeaderLabels(captions);
  for (int i = 0; i < widths.size(); ++i) ListCustomer->setColumnWidth(i, widths.at(i));
}

void TEasySearchCustomerDlg::ButtonSearchClick() {
  if (FChoiceLayout) {
    SearchWithChoices();
    return;
  }
  const int shopID = ComboShop->currentData().toInt();
  SearchShop = (shopID > 0 && ShopList) ? ShopList->FindByID(shopID) : nullptr;
  // A shop that ShopList does not know gives 0, so the search covers all shops, in agreement with
  // the null SearchShop used for the columns.
  const TEasySearchStatement st = MakeEasySearchStatement(EBoxSearchWord_Auto->text(), SearchShop ? shopID : 0);
  // Returns before anything is cleared, so an empty word leaves the earlier result and its
  // selection in place.
  if (st.Kind == swNone) {
    ShowWarning(U("検索条件を再入力してください"));
    return;
  }
  FCustomers->Clear();
  SelectedCustomer = nullptr;
  TVisitTypeList* types = SearchShop ? SearchShop->VisitTypes() : VisitTypeList;
  SingleVisitType = !types || types->Count() == 1;
  LayoutColumns();
  GetDModuleCustomer()->SearchCustomers(st.SQL, FCustomers.get(), st.Params);
  if (TCustomerVisitController* visits = GetCustomerVisitController()) {
    visits->Shop = SearchShop;
    // The lookups for all found customers run between BeginLookup and EndLookup, after the shop is
    // set.
    visits->BeginLookup();
    for (int i = 0; i < FCustomers->Count(); ++i) {
      // The same flag decides in FillList what is read: LastVisitStaff and LastDate for the single
      // column, the LastStaffs texts for one column per visit type.
      if (SingleVisitType)
        visits->FillLastVisit(FCustomers->GetItem(i), nullptr, false);
      else
        visits->FillLastVisitTexts(FCustomers->GetItem(i));
    }
    visits->EndLookup();
  }
  if (FSortTag >= 0) {
    const bool descending = FSortDescending;
    // SortByTag treats a repeated tag as a click on the same heading and reverses it. Flipping the
    // flag first keeps the order the user chose; without it every new search would turn the list
    // round. SortByTag also calls FillList.
    FSortDescending = !descending;  // SortByTag toggles back
    SortByTag(FSortTag);
  } else {
    FillList();
  }
  LabelCount->setText(QString::number(FCustomers->Count()) + U("人の顧客が見つかりました"));
}

void TEasySearchCustomerDlg::FillList() {
  ListCustomer->clear();
  TVisitTypeList* types = SearchShop ? SearchShop->VisitTypes() : VisitTypeList;
  for (int i = 0; i < FCustomers->Count(); ++i) {
    TCustomer* c = FCustomers->GetItem(i);
    QStringList cells;
    cells << (c->Shop ? c->Shop->GetCaption() : QStringLiteral("?")) << QString::number(c->ID())
          << c->FamilyName + u' ' + c->FirstName << c->KanaFamilyName + u' ' + c->KanaFirstName;
    if (SingleVisitType) {
      cells << EasySearchLastVisit(c);
    } else if (types) {
      for (int t = 0; t < types->Count(); ++t) cells << c->LastStaffs()->Values(QString::number(types->GetItem(t)->ID()));
    }
    const QString tel = c->Address()->Tel1;
    const QString address = c->Address()->GetFullAddress().trimmed();
    // The line break pair is replaced before the single "\n"; the other way round a "\r" would
    // stay in the cell.
    cells << CustomerDetailText(TCustomerDetail::Tel, tel) << CustomerDetailText(TCustomerDetail::Address, address)
          << QString(c->Memo).replace(QStringLiteral("\r\n"), QStringLiteral(" ")).replace(u'\n', u' ');
    auto* item = new QTreeWidgetItem(ListCustomer, cells);
    // The row remembers the customer's index in FCustomers, so each change to the order of that
    // list has to be followed by a new FillList.
    item->setData(0, Qt::UserRole, i);
  }
  ListCustomer->clearSelection();
  SelectedCustomer = nullptr;
  SelectionChanged();
}

void TEasySearchCustomerDlg::SortByTag(int tag) {
  // The same heading again reverses the order; another heading starts ascending.
  FSortDescending = (tag == FSortTag) ? !FSortDescending : false;
  FSortTag = tag;
  const int column = static_cast<int>(FColumnTags.indexOf(tag));
  TVisitTypeList* types = SearchShop ? SearchShop->VisitTypes() : VisitTypeList;
  auto key = [&](const TCustomer* c, const TCustomer* d) -> int {
    auto num = [](long long a, long long b) { return a < b ? -1 : (a > b ? 1 : 0); };
    switch (tag) {
      case 1:
        return num(c->Shop ? c->Shop->ID() : 0, d->Shop ? d->Shop->ID() : 0);
      case 2:
        return num(c->ID(), d->ID());
      case 3:
        return EasySearchCompareText(c->FamilyName + u' ' + c->FirstName, d->FamilyName + u' ' + d->FirstName);
      case 4:
        return EasySearchCompareText(c->KanaFamilyName + u' ' + c->KanaFirstName,
                                     d->KanaFamilyName + u' ' + d->KanaFirstName);
      case 5:
        return EasySearchCompareText(c->Address()->Tel1, d->Address()->Tel1);
      case 6:
        return EasySearchCompareText(c->Address()->GetFullAddress(), d->Address()->GetFullAddress());
      case 7:
        return EasySearchCompareText(c->Memo, d->Memo);
      case 11: {
        // A customer without staff counts as -1 and so sorts before staff numbers from 0 up. Equal
        // staff are ordered by the day of the visit, without its time.
        const int s = num(c->LastVisitStaff ? c->LastVisitStaff->ID() : -1, d->LastVisitStaff ? d->LastVisitStaff->ID() : -1);
        return s != 0 ? s : num(static_cast<long long>(std::floor(c->LastDate)), static_cast<long long>(std::floor(d->LastDate)));
      }
      default:
        // Tag 21 is visit type 0, tag 22 type 1. The upper bound matters because the shop now
        // searched may have fewer types than the one the tag came from.
        if (tag >= 21 && types && tag - 21 < types->Count()) {
          const QString id = QString::number(types->GetItem(tag - 21)->ID());
          return EasySearchCompareText(c->LastStaffs()->Values(id), d->LastStaffs()->Values(id));
        }
        return 0;
    }
  };
  // A sort kept from an earlier search may name a column this layout lacks; the rows then stay in
  // the order found. Tag 11 is still sorted, since its key needs only the customer's own fields.
  if (column < 0 && tag != 11) {
    FillList();
    return;
  }
  std::vector<TCustomer*> order;
  for (int i = 0; i < FCustomers->Count(); ++i) order.push_back(FCustomers->GetItem(i));
  std::stable_sort(order.begin(), order.end(), [&](const TCustomer* a, const TCustomer* b) {
    const int k = key(a, b);
    // Both directions use a strict comparison, as stable_sort requires; negating the ascending
    // test would call equal customers smaller than each other. Equal rows keep their previous
    // order either way.
    return FSortDescending ? k > 0 : k < 0;
  });
  // Places 0 to i-1 are final at each step. For B, C, A to become A, B, C the first move takes A
  // from 2 to 0, and the other two are then in place. The index is looked up each time because
  // every move shifts the entries between.
  for (int i = 0; i < static_cast<int>(order.size()); ++i) FCustomers->Move(FCustomers->IndexOf(order[i]), i);
  FillList();
  if (column >= 0)
    ListCustomer->header()->setSortIndicator(column, FSortDescending ? Qt::DescendingOrder : Qt::AscendingOrder);
  ListCustomer->header()->setSortIndicatorShown(column >= 0);
}

void TEasySearchCustomerDlg::SelectionChanged() {
  const QList<QTreeWidgetItem*> items = ListCustomer->selectedItems();
  // The list may already be empty here, after a clear; the stored index is used only when a row is
  // selected.
  SelectedCustomer = items.isEmpty() ? nullptr : FCustomers->GetItem(items.front()->data(0, Qt::UserRole).toInt());
  ButtonOK->setEnabled(SelectedCustomer != nullptr);
  for (TXvButton* b : ActionButtons) b->setEnabled(SelectedCustomer != nullptr);
}

// The customer stays in the dialog's list, so the pointer is for use before the next search or
// opening, which clears that list.
TCustomer* PickCustomerInQuickSearch() {
  TEasySearchCustomerDlg* dlg = EasySearchCustomerDlg();
  if (!dlg->Execute()) return nullptr;
  return dlg->SelectedCustomer;
}

TCustomer* TakeCustomerFromQuickSearch() {
  TEasySearchCustomerDlg* dlg = EasySearchCustomerDlg();
  if (!dlg->Execute() || !dlg->SelectedCustomer) return nullptr;
  TCustomer* chosen = dlg->SelectedCustomer;
  // Taken out of the list, so that the Clear of the next opening no longer reaches the customer;
  // from here on it is the caller's to look after.
  dlg->Customers()->ExtractCustomer(chosen);
  return chosen;
}

// For callers that ran the dialog through another Execute variant and want to keep the customer
// they got from it beyond the next opening.
void TakeCustomerOutOfQuickSearch(TCustomer* customer) { EasySearchCustomerDlg()->Customers()->ExtractCustomer(customer); }
