/*
 * Lets the user pick which phone numbers and mail addresses of a vCard go into which of a
 * customer's two slots, and hands the choice back without writing to a customer record here. The
 * card is laid out as grid rows whose item data, not the visible text, carries kind, value and
 * target slot; the OK handler reads those rows back into the import data. In step 1 a customer is
 * chosen first and a second press of OK confirms; in other steps the grid comes at once and no
 * target is set. SetStep has to run before ExecuteFile or ExecuteCard, because it decides which of
 * these flows the dialog follows.
 */
#include "customers/address/VesmarvCardDlgfm.h"
#include "customers/address/vCardImportEntry.h"

#include "core/model/CustomerClasses.h"
#include "core/model/ShopClasses.h"
#include "core/settings/VesmarEnvironments.h"
#include "core/support/XvUtils.h"
#include "customers/data/VesmarCustomerDm.h"
#include "customers/quicksearch/EasySearchCustomer.h"
#include "platform/rtl/TextLiterals.h"
#include "platform/rtl/WidthMap.h"
#include "ui/controls/VesmarDialogs.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// The index is the target value kept in the grid: 0 leaves the value out, 1 and 2 name the slot.
// The order has to match what SetRowTarget and ButtonOKClick expect.
const char* const vCardTelTargets[] = {"インポートしない", "TEL 1 に設定", "TEL 2 に設定"};
const char* const vCardMailTargets[] = {"インポートしない", "メール 1 に設定", "メール 2 に設定"};

// Reads exactly three captions. Each action holds its own copy of the callback and passes it its
// index; the menu belongs to the parent widget.
QMenu* vCardMenu(QWidget* parent, const char* const captions[], const std::function<void(int)>& chosen) {
  auto* menu = new QMenu(parent);
  for (int tag = 0; tag < 3; ++tag) {
    QAction* a = menu->addAction(U(captions[tag]));
    a->setData(tag);
    QObject::connect(a, &QAction::triggered, menu, [chosen, tag] { chosen(tag); });
  }
  return menu;
}

}  // namespace

TvCardDlg::TvCardDlg(QWidget* parent)
    : TCustomSmallDlg(parent), FSearchList(std::make_unique<TCustomerList>()) {
  setObjectName(F("vCardDlg"));
  setWindowTitle(U("vCardデータ"));
  resize(460, 420);
  PageControl = new QStackedWidget(this);
  PageControl->setGeometry(8, 56, 444, 320);

  SheetSearchCustomer = new QWidget(PageControl);
  {
    auto* l = new QVBoxLayout(SheetSearchCustomer);
    l->addWidget(new QLabel(U("インポートする顧客を来店中/精算済みのリストから選択するか、\nID,名前で検索して選択してください。"),
                            SheetSearchCustomer));
    TabCustomer = new QTabWidget(SheetSearchCustomer);
    auto* search = new QWidget(TabCustomer);
    auto* sl = new QVBoxLayout(search);
    auto* row = new QHBoxLayout();
    EBoxSearchWord_Auto = new QLineEdit(search);
    ButtonSearch = new TXvButton(search);
    ButtonSearch->SetCaption(U("検索実行"));
    ButtonSearch->setFixedSize(80, 25);
    row->addWidget(EBoxSearchWord_Auto, 1);
    row->addWidget(ButtonSearch);
    sl->addLayout(row);
    ListSearch = new QTreeWidget(search);
    ListSearch->setRootIsDecorated(false);
    ListSearch->setHeaderLabels({F("ID"), U("名前"), U("ふりがな"), U("担当者")});
    sl->addWidget(ListSearch);
    TabCustomer->addTab(search, U(" 顧客を検索 "));
    auto* fresh = new QWidget(TabCustomer);
    auto* nl = new QVBoxLayout(fresh);
    ButtonNewCustomer = new TXvButton(fresh);
    ButtonNewCustomer->SetCaption(U("新規顧客登録"));
    ButtonNewCustomer->setFixedSize(120, 27);
    LabelNewCustomer = new QLabel(U("(未設定)"), fresh);
    nl->addWidget(ButtonNewCustomer);
    nl->addWidget(LabelNewCustomer);
    nl->addStretch();
    // The tab order matters: CurrentTarget takes index 1 as the new customer, and SetStep goes
    // back to index 0, the search.
    TabCustomer->addTab(fresh, U(" 新規の顧客 "));
    l->addWidget(TabCustomer);
  }
  SheetGrid = new QWidget(PageControl);
  {
    auto* l = new QVBoxLayout(SheetGrid);
    LabelMessage = new QLabel(SheetGrid);
    LabelMessage->setWordWrap(true);
    GridParamToSelectedCustomer = new QTableWidget(0, 4, SheetGrid);
    GridParamToSelectedCustomer->setObjectName(F("GridParamToSelectedCustomer"));
    GridParamToSelectedCustomer->setHorizontalHeaderLabels({QString(), U("項目"), U("内容"), U("動作")});
    GridParamToSelectedCustomer->verticalHeader()->hide();
    GridParamToSelectedCustomer->setSelectionBehavior(QAbstractItemView::SelectRows);
    GridParamToSelectedCustomer->setSelectionMode(QAbstractItemView::SingleSelection);
    GridParamToSelectedCustomer->setEditTriggers(QAbstractItemView::NoEditTriggers);
    const int widths[] = {20, 64, 188, 100};
    for (int c = 0; c < 4; ++c) GridParamToSelectedCustomer->setColumnWidth(c, widths[c]);
    l->addWidget(LabelMessage);
    l->addWidget(GridParamToSelectedCustomer, 1);
  }
  PageControl->addWidget(SheetSearchCustomer);
  PageControl->addWidget(SheetGrid);
  // Placed on the dialog and not on a page, so it stays in view when step 1 moves from the search
  // page to the grid.
  CBoxOpenCustomer = new QCheckBox(U("インポート後顧客情報を開く"), this);
  CBoxOpenCustomer->setGeometry(12, 380, 260, 24);
  PopupTel = vCardMenu(this, vCardTelTargets, [this](int tag) { N1Click(tag); });
  PopupMail = vCardMenu(this, vCardMailTargets, [this](int tag) { N2Click(tag); });

  // Only the action column of phone and mail rows opens a menu. popup() returns at once, so the
  // choice arrives later through N1Click or N2Click, which work on the grid's current row.
  connect(GridParamToSelectedCustomer, &QTableWidget::cellClicked, this, [this](int row, int column) {
    if (column != 3) return;
    const int kind = RowKind(row);
    QMenu* menu = kind == vkTel ? PopupTel : (kind == vkMail ? PopupMail : nullptr);
    if (!menu) return;
    // visualItemRect gives viewport coordinates, so the viewport and not the table has to map them
    // to the screen.
    const QRect cell = GridParamToSelectedCustomer->visualItemRect(GridParamToSelectedCustomer->item(row, 3));
    menu->popup(GridParamToSelectedCustomer->viewport()->mapToGlobal(cell.bottomLeft()));
  });
  ButtonSearch->OnClick = [this](QObject*) { ButtonSearchClick(); };
  connect(EBoxSearchWord_Auto, &QLineEdit::returnPressed, this, [this] { ButtonSearchClick(); });
  ButtonNewCustomer->OnClick = [this](QObject*) { ButtonNewCustomerClick(); };
}

TvCardDlg::~TvCardDlg() = default;

void TvCardDlg::FormCreate() {
  TCustomSmallDlg::FormCreate();
  // With mrNone the button does not close the dialog by itself; ButtonOKClick closes it once its
  // checks have passed, which also lets the first press in step 1 just turn the page.
  ButtonOK->SetModalResult(mrNone);
  ButtonOK->OnClick = [this](QObject*) {
    try {
      ButtonOKClick();
    } catch (const Exception& e) {
      // A refusal leaves the dialog open.
      ShowError(QString::fromUtf8(e.what()));
    }
  };
}

namespace {
// The function-local static is built on first use, so a callback can be registered at any point of
// start-up. The setter and the readers share this one object.
std::function<bool(TCustomer*)>& vCardNewCustomerDialog() {
  static std::function<bool(TCustomer*)> dialog;
  return dialog;
}
}  // namespace

// Passing an empty function takes the registration away again; ExecuteCard then disables the new
// customer button.
void SetvCardNewCustomerDialog(std::function<bool(TCustomer* customer)> dialog) {
  vCardNewCustomerDialog() = std::move(dialog);
}
bool HasvCardNewCustomerDialog() { return static_cast<bool>(vCardNewCustomerDialog()); }

// One shared dialog, built on first call. The QPointer turns null when the dialog is destroyed, so
// a later call builds a new one instead of returning a dangling pointer.
TvCardDlg* GetvCardDlg() {
  static QPointer<TvCardDlg> dialog;
  if (!dialog) {
    dialog = TCustomSmallDlg::Create<TvCardDlg>();
    if (auto* app = QCoreApplication::instance())
      QObject::connect(app, &QCoreApplication::aboutToQuit, dialog.data(), &QObject::deleteLater);
  }
  return dialog;
}

// Puts the dialog back to the start of a flow: the target is dropped and the next OK counts as a
// first press again. Step 1 starts on the customer page, other values on the grid.
void TvCardDlg::SetStep(int step) {
  FStep = step;
  FFirstPressDone = false;
  FTarget = nullptr;
  FTargetIsNew = false;
  ButtonOK->SetCaption(step == 1 ? U("次へ >>") : F("OK"));
  CBoxOpenCustomer->setVisible(step == 1);
  PageControl->setCurrentWidget(step == 1 ? SheetSearchCustomer : SheetGrid);
  if (step == 1) TabCustomer->setCurrentIndex(0);
}

void TvCardDlg::SetMessage(const QString& text) { LabelMessage->setText(QString(text).replace(F("\r\n"), F("\n"))); }

// The step is tested as well because the box keeps its check mark while hidden.
bool TvCardDlg::OpenCustomer() const { return FStep == 1 && CBoxOpenCustomer->isChecked(); }

bool TvCardDlg::ExecuteFile(const QString& fileName) {
  FCard.LoadFromFile(fileName);
  return ExecuteCard();
}

// Shows the card already in FCard. The new customer is created before BuildGrid, which writes the
// names into it, and SetStep with the unchanged step clears the target left from an earlier run.
bool TvCardDlg::ExecuteCard() {
  FNewCustomer = TCustomer::New();
  // ID 0 marks the customer as not registered yet; CurrentTarget accepts it only once its ID is
  // above 0.
  FNewCustomer->SetID(0);
  FNewCustomer->Sexuality = Environment ? Environment->Customer.DefaultSexuality : 1;
  LabelNewCustomer->setText(U("(未設定)"));
  ButtonNewCustomer->setEnabled(HasvCardNewCustomerDialog());
  FImportData.Clear();
  setWindowTitle(U("vCardデータ: Version ") + FCard.Version);
  SetStep(FStep);
  BuildGrid();
  return ShowModal() == mrOk;
}

// Column 0 holds the kind, column 2 the raw value and column 3 the target, each under
// Qt::UserRole. The space before the visible text is padding and never reaches the imported value.
void TvCardDlg::AddRow(const QString& caption, const QString& value, int kind, int target) {
  QTableWidget* g = GridParamToSelectedCustomer;
  const int row = g->rowCount();
  g->insertRow(row);
  auto* first = new QTableWidgetItem();
  first->setData(Qt::UserRole, kind);
  g->setItem(row, 0, first);
  g->setItem(row, 1, new QTableWidgetItem(u' ' + caption));
  g->setItem(row, 2, new QTableWidgetItem(u' ' + value));
  g->setItem(row, 3, new QTableWidgetItem());
  g->item(row, 2)->setData(Qt::UserRole, value);
  if (kind == vkTel || kind == vkMail) SetRowTarget(row, target);
}

// Needs the kind in column 0 to be set already. Only the caption is clamped, the stored number is
// not: 5 shows the caption of slot 2, and ButtonOKClick also treats it as slot 2, while a negative
// target counts as no import in both places.
void TvCardDlg::SetRowTarget(int row, int target) {
  QTableWidgetItem* cell = GridParamToSelectedCustomer->item(row, 3);
  cell->setData(Qt::UserRole, target);
  const bool tel = RowKind(row) == vkTel;
  const int shown = target < 0 ? 0 : (target > 2 ? 2 : target);
  cell->setText(u' ' + U((tel ? vCardTelTargets : vCardMailTargets)[shown]));
}

int TvCardDlg::RowKind(int row) const { return GridParamToSelectedCustomer->item(row, 0)->data(Qt::UserRole).toInt(); }
// Name and reading rows have no target stored, so this gives 0 for them.
int TvCardDlg::RowTarget(int row) const {
  return GridParamToSelectedCustomer->item(row, 3)->data(Qt::UserRole).toInt();
}

// Rebuilds the rows from FCard and proposes targets: the first entry goes to slot 1, the second to
// slot 2, later ones are left out.
void TvCardDlg::BuildGrid() {
  GridParamToSelectedCustomer->setRowCount(0);
  AddRow(U("名前"), FCard.FullName, vkName, 0);
  const QString reading = KatakanaToHiragana(ToFullWidth(FCard.Reading));
  AddRow(U("ふりがな"), reading, vkReading, 0);
  int added = 0;
  for (size_t i = 0; i < FCard.Tels.size(); ++i) {
    const QString number = FCard.Tels[i].Number.trimmed();
    // Blank entries are skipped but keep their position. With the numbers "A", blank, "B", the
    // rows are phone 1 with target 1 and phone 3 with target 0.
    if (number.isEmpty()) continue;
    AddRow(U("電話 ") + QString::number(i + 1), number, vkTel, i == 0 ? 1 : (i == 1 ? 2 : 0));
    ++added;
  }
  for (size_t i = 0; i < FCard.Mails.size(); ++i) {
    const QString address = FCard.Mails[i].Address.trimmed();
    if (address.isEmpty()) continue;
    AddRow(U("メール ") + QString::number(i + 1), address, vkMail, i == 0 ? 1 : (i == 1 ? 2 : 0));
    ++added;
  }
  // Name and reading do not count, so a card without a phone number or mail address cannot be
  // confirmed.
  ButtonOK->setEnabled(added > 0);
  if (added > 0) {
    FNewCustomer->SetFullName(FCard.FullName);
    FNewCustomer->SetKanaName(reading);
  } else {
    SetMessage(U("インポート可能なデータがありませんでした"));
  }
}

// The kind is checked again so that a phone choice cannot land on a mail row if the current row is
// another one by then.
void TvCardDlg::N1Click(int target) {
  const int row = GridParamToSelectedCustomer->currentRow();
  if (row >= 0 && RowKind(row) == vkTel) SetRowTarget(row, target);
}

void TvCardDlg::N2Click(int target) {
  const int row = GridParamToSelectedCustomer->currentRow();
  if (row >= 0 && RowKind(row) == vkMail) SetRowTarget(row, target);
}

// An input that yields no search still empties the old results. Without a current shop the
// statement is built with shop ID 0.
void TvCardDlg::ButtonSearchClick() {
  const TEasySearchStatement st =
      MakeEasySearchStatement(EBoxSearchWord_Auto->text(), CurrentShop ? CurrentShop->ID() : 0);
  ListSearch->clear();
  FSearchList->Clear();
  if (st.Kind == swNone) return;
  GetDModuleCustomer()->SearchCustomers(st.SQL, FSearchList.get(), st.Params);
  for (int i = 0; i < FSearchList->Count(); ++i) {
    TCustomer* c = FSearchList->GetItem(i);
    auto* item = new QTreeWidgetItem(
        ListSearch, {QString::number(c->ID()), c->GetFullName(), c->KanaFamilyName + u' ' + c->KanaFirstName, QString()});
    // The item keeps the index into FSearchList, which is why the tree and the list are always
    // cleared together.
    item->setData(0, Qt::UserRole, i);
  }
}

void TvCardDlg::ButtonNewCustomerClick() {
  const auto& dialog = vCardNewCustomerDialog();
  if (!dialog) return;
  // The callback edits a copy, so a cancelled dialog leaves FNewCustomer as it was.
  auto copy = TCustomer::New();
  copy->Assign(FNewCustomer.get());
  if (!dialog(copy.get())) return;
  FNewCustomer->Assign(copy.get());
  LabelNewCustomer->setText(FNewCustomer->ID() > 0 ? FNewCustomer->GetCaption().trimmed() : U("(未設定)"));
}

// Returns the selected search result or the registered new customer, or null if there is none. The
// pointer stays owned by FSearchList or FNewCustomer, so a new search invalidates a result taken
// from the list.
TCustomer* TvCardDlg::CurrentTarget(bool& isNew) {
  isNew = false;
  if (TabCustomer->currentIndex() == 1) {
    isNew = FNewCustomer && FNewCustomer->ID() > 0;
    return isNew ? FNewCustomer.get() : nullptr;
  }
  const QList<QTreeWidgetItem*> items = ListSearch->selectedItems();
  return items.isEmpty() ? nullptr : FSearchList->GetItem(items.front()->data(0, Qt::UserRole).toInt());
}

void TvCardDlg::ButtonOKClick() {
  // The first press in step 1 only fixes the target and shows the grid for confirmation; nothing
  // is collected until the next press.
  if (FStep == 1 && !FFirstPressDone) {
    bool isNew = false;
    TCustomer* target = CurrentTarget(isNew);
    if (!target) {
      ShowWarning(U("顧客を選択してください"));
      return;
    }
    FTarget = target;
    FTargetIsNew = isNew;
    SetMessage(target->GetCaption().trimmed() + U("\r\nのデータとして以下の値をインポートします\r\nよろしいですか？"));
    PageControl->setCurrentWidget(SheetGrid);
    ButtonOK->SetCaption(F("OK"));
    FFirstPressDone = true;
    return;
  }
  TvCardImportData data;
  for (int row = 0; row < GridParamToSelectedCustomer->rowCount(); ++row) {
    const int kind = RowKind(row);
    const int target = RowTarget(row);
    if ((kind != vkTel && kind != vkMail) || target < 1) continue;
    const QString value = GridParamToSelectedCustomer->item(row, 2)->data(Qt::UserRole).toString();
    QString& slot = kind == vkTel ? (target == 1 ? data.Tel1 : data.Tel2) : (target == 1 ? data.Mail1 : data.Mail2);
    // A filled slot means two rows chose the same target, such as two phones both set to TEL 1.
    // Testing for empty is enough because BuildGrid adds no blank phone or mail rows.
    if (!slot.isEmpty())
      throw Exception(kind == vkTel ? U("電話のインポート先が重複しています") : U("メールのインポート先が重複しています"));
    slot = value;
  }
  if (!data.HasData()) throw Exception(U("インポート項目がありません"));
  // Stored only after every check has passed, so a refused press leaves FImportData unchanged.
  FImportData = data;
  SetModalResult(mrOk);
  done(mrOk);
}

// Runs step 1 in a dialog of its own. A cancel returns false and leaves choice untouched.
bool RunvCardImport(const QString& fileName, TvCardImportChoice& choice) {
  TvCardDlg dlg;
  dlg.Init();
  dlg.SetStep(1);
  if (!dlg.ExecuteFile(fileName)) return false;
  choice.TargetIsNew = dlg.TargetIsNew();
  if (const TCustomer* fresh = dlg.NewCustomer()) {
    choice.NewCustomer = TCustomer::New();
    // The customers belong to the local dialog and go away with it, so the new one is copied and
    // the target is passed on as shop ID and customer ID, with shop ID 0 if it has no shop.
    choice.NewCustomer->Assign(fresh);
  }
  if (const TCustomer* target = dlg.TargetCustomer()) {
    choice.HasTarget = true;
    choice.TargetShopID = target->Shop ? target->Shop->ID() : 0;
    choice.TargetID = target->ID();
  }
  choice.Data = dlg.ImportData();
  choice.OpenCustomer = dlg.OpenCustomer();
  return true;
}
