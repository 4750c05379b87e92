/*
 * Shows customers in three views: by first kana, in ID order, and those with incomplete entries.
 * FormCreate fills the shop choice and the kana tabs and runs the first load; later a change of
 * tab, page or shop queries into a TCustomerList, which FillCustomerGrid writes to that view's
 * grid. Grid rows hold raw pointers to the list's customers, so the list must outlive what its
 * grid shows. FillCustomerGrid also records FCurrentGrid and FCurrentList, through which the edit
 * and delete buttons find their customer. Editing goes through CustomerListHooks, loading and
 * saving through GetDModuleCustomer.
 */
#include "customerlists/CustomerListForm.h"

#include "core/model/CustomerClasses.h"
#include "core/model/ShopClasses.h"
#include "core/model/TaxRules.h"
#include "core/settings/VesmarEnvironments.h"
#include "customers/address/vCardImportEntry.h"
#include "customers/data/VesmarCustomerDm.h"
#include "customers/editor/CustomerEditorEntry.h"
#include "customerlists/CustomerDeleteDlg.h"
#include "customerlists/CustomerListHooks.h"
#include "customerlists/CustomerListQueries.h"
#include "customers/quicksearch/CustomerMask.h"
#include "customers/quicksearch/EasySearchEntry.h"
#include "platform/rtl/Formats.h"
#include "ui/controls/StringGrid.h"
#include "ui/controls/VesmarDialogs.h"
#include "ui/forms/FormUtility.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPointer>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// The position here is the column's number elsewhere too: in ListFormWidths, in the cases of
// CellText and in the saved DisplayFields text. Moving a title means changing those together, and
// field choices already saved would then point at other columns.
const char* const ListFormTitles[TFormCustomerList::ColCount] = {
    "ID",   "名前",   "ふりがな", "性別", "〒",       "住所", "電話番号", "メールアドレス",
    "年齢", "誕生日", "血液型",   "職業", "来店動機", "地区", "ランク"};
const int ListFormWidths[TFormCustomerList::ColCount] = {48, 100, 120, 32,  60,  200, 90, 160,
                                                         32, 100, 48,  100, 100, 100, 100};

// A column's width: its design width, or the room of its values where they have a fixed
// form (postal code, telephone number) in the grid's font.
int ListFormWidth(const TStringGrid* grid, int column) {
  switch (column) {
    case 4:
      return GridValueWidth(grid, QStringLiteral("000-0000"), ListFormWidths[column]);
    case 6:
      return GridValueWidth(grid, QStringLiteral("000-0000-0000"), ListFormWidths[column]);
    default:
      return ListFormWidths[column];
  }
}

// Job, reason, area and rank may be unset on a customer; a null pointer gives an empty cell.
QString ListFormCaption(const TNumberedObject* o) { return o ? o->GetCaption() : QString(); }

// Groups thousands, so 1234 becomes "1,234".
QString ListFormCount(int n) { return FormatFloat(QStringLiteral(",0"), static_cast<double>(n)); }

}  // namespace

// A column outside 0 to ColCount - 1 gives an empty string instead of reading past the table.
QString TFormCustomerList::ColumnTitle(int column) {
  return column >= 0 && column < ColCount ? QString::fromUtf8(ListFormTitles[column]) : QString();
}

// Builds the widgets and connects the handlers; no customer is read before FormCreate.
TFormCustomerList::TFormCustomerList(QWidget* parent)
    : TFormCustomChild(parent),
      FIDList(std::make_unique<TCustomerList>(true)),
      FIncompleteList(std::make_unique<TCustomerList>(true)) {
  setObjectName(QStringLiteral("FormCustomerList"));
  SetCaption(QStringLiteral("顧客管理"));
  auto* v = new QVBoxLayout(ClientArea);
  PanelOffice = new QWidget(ClientArea);
  auto* office = new QHBoxLayout(PanelOffice);
  office->addWidget(new QLabel(QStringLiteral("店舗"), PanelOffice));
  ComboShop = new QComboBox(PanelOffice);
  office->addWidget(ComboShop);
  office->addStretch(1);
  v->addWidget(PanelOffice);
  auto* body = new QHBoxLayout();
  PageCustomer = new QTabWidget(ClientArea);
  body->addWidget(PageCustomer, 1);
  CLBoxField = new QListWidget(ClientArea);
  // Width 0 keeps the field list folded away until ButtonSelectFields opens it.
  CLBoxField->setMaximumWidth(0);
  body->addWidget(CLBoxField);
  v->addLayout(body, 1);

  SheetKana = new QWidget(PageCustomer);
  auto* kv = new QVBoxLayout(SheetKana);
  TabsKana = new QTabBar(SheetKana);
  TabsKana2 = new QTabBar(SheetKana);
  GridKana = new TStringGrid(SheetKana);
  LabelStatusKana = new QLabel(SheetKana);
  kv->addWidget(TabsKana);
  kv->addWidget(TabsKana2);
  kv->addWidget(LabelStatusKana);
  kv->addWidget(GridKana, 1);
  SheetID = new QWidget(PageCustomer);
  auto* iv = new QVBoxLayout(SheetID);
  LabelStatusID = new QLabel(SheetID);
  GridID = new TStringGrid(SheetID);
  iv->addWidget(LabelStatusID);
  iv->addWidget(GridID, 1);
  SheetNotComplete = new QWidget(PageCustomer);
  auto* nv = new QVBoxLayout(SheetNotComplete);
  LabelCheckInfo = new QLabel(SheetNotComplete);
  GridNoComplete = new TStringGrid(SheetNotComplete);
  nv->addWidget(LabelCheckInfo);
  nv->addWidget(GridNoComplete, 1);
  PageCustomer->addTab(SheetKana, QStringLiteral("かな別表示"));
  PageCustomer->addTab(SheetID, QStringLiteral("ID順表示"));
  PageCustomer->addTab(SheetNotComplete, QStringLiteral("入力未完了リスト"));

  const auto tool = [this](const char* caption) {
    auto* b = new TXvButton(ToolBar);
    b->SetCaption(QString::fromUtf8(caption));
    return b;
  };
  ButtonAddCustomer = tool("顧客の追加");
  ButtonEditCustomer = tool("顧客編集");
  ButtonDelCustomer = tool("顧客の削除");
  ButtonEasySearchCustomer = tool("簡易検索");
  ButtonSearchID = tool("顧客IDで開く");
  ButtonSearchCustomer = tool("操作");
  ButtonSelectFields = tool("項目選択");

  ButtonAddCustomer->OnClick = [this](QObject*) { ButtonAddCustomerClick(); };
  ButtonEditCustomer->OnClick = [this](QObject*) { ButtonEditCustomerClick(); };
  ButtonDelCustomer->OnClick = [this](QObject*) { ButtonDelCustomerClick(); };
  ButtonEasySearchCustomer->OnClick = [this](QObject*) { ButtonEasySearchCustomerClick(); };
  ButtonSearchID->OnClick = [this](QObject*) { ButtonSearchIDClick(); };
  ButtonSearchCustomer->OnClick = [this](QObject*) { ButtonSearchCustomerClick(); };
  ButtonSelectFields->OnClick = [this](QObject*) {
    // Toggles between folded and open: a width of 0 is below 11 and becomes 160, and 160 goes back
    // to 0.
    CLBoxField->setMaximumWidth(CLBoxField->maximumWidth() < 11 ? 160 : 0);
  };
  connect(TabsKana, &QTabBar::currentChanged, this, [this] { TabsKanaChange(); });
  connect(TabsKana2, &QTabBar::currentChanged, this, [this] { TabsKana2Change(); });
  connect(PageCustomer, &QTabWidget::currentChanged, this, [this] { PageCustomerChange(); });
  connect(ComboShop, &QComboBox::currentIndexChanged, this, [this] { ComboShopChange(); });
  connect(CLBoxField, &QListWidget::itemChanged, this, [this] { CLBoxFieldClickCheck(); });
  for (TStringGrid* g : {GridKana, GridID, GridNoComplete})
    g->OnDblClick = [this, g](QObject*) {
      // The edit handler takes its customer from FCurrentGrid, so the grid that was double-clicked
      // has to be set first.
      FCurrentGrid = g;
      ButtonEditCustomerClick();
    };
}

TFormCustomerList::~TFormCustomerList() {
  // CLBoxFieldClickCheck changes DisplayFields in memory without saving, so the chosen columns are
  // written out here.
  if (Environment) SaveCustomerListEnv(Environment->CustomerList);
}

// Refuses the page when the customer list is disabled in the settings and leaves the reason in
// NotAvailableText. Without an Environment the page is allowed.
bool TFormCustomerList::CanShowPage() {
  if (Environment && !Environment->CustomerList.Enabled) {
    NotAvailableText = QStringLiteral("この機能は使用できません");
    return false;
  }
  return true;
}

// Prepares the shop choice, the check settings and the kana tabs, then runs the first load. An
// administrator can switch shops and starts on the first enabled one; other users stay on the
// entry of CurrentShop.
void TFormCustomerList::FormCreate() {
  TFormCustomChild::FormCreate();
  const bool admin = Environment && Environment->HasRole(akAdmin);
  PanelOffice->setVisible(admin);
  ComboShop->setEnabled(admin);
  // Adding the first item changes the current index; unblocked, that would run ComboShopChange and
  // query before the page is set up.
  ComboShop->blockSignals(true);
  int current = 0;
  if (ShopList)
    for (TShop* s : *ShopList)
      if (s->GetEnabled()) {
        if (s == CurrentShop) current = ComboShop->count();
        ComboShop->addItem(s->GetCaption(), QVariant::fromValue<void*>(s));
      }
  ComboShop->setCurrentIndex(admin ? 0 : current);
  ComboShop->blockSignals(false);
  // The combo carries the TShop pointer as item data. With no enabled shop to list, the page falls
  // back to CurrentShop.
  FShop = ComboShop->count() > 0 ? static_cast<TShop*>(ComboShop->currentData().value<void*>()) : CurrentShop;
  FCompleteParams =
      ParseCompleteCheckParams(Environment ? Environment->CustomerList.CompleteCheckParams : QString());
  SetupGrid(GridID);
  TabsKana->blockSignals(true);
  for (const QString& row : KanaRowTabs()) TabsKana->addTab(row);
  TabsKana->blockSignals(false);
  PageCustomer->setCurrentWidget(SheetKana);
  TabsKana->setCurrentIndex(0);
  // The first tab added became current while signals were blocked, so setCurrentIndex(0) changes
  // nothing and emits nothing. This direct call does the initial load.
  TabsKanaChange();
}

// Writes the header row and sets column widths from the saved DisplayFields, rebuilding the field
// list to match. FillCustomerGrid runs it on each fill, so a grid picks up column choices made
// while another grid was current.
void TFormCustomerList::SetupGrid(TStringGrid* grid) {
  grid->SetColCount(ColCount);
  grid->SetFixedCols(3);
  grid->SetFixedRows(1);
  for (int c = 0; c < ColCount; ++c) grid->SetCells(c, 0, ColumnTitle(c));
  const QStringList shown =
      (Environment ? Environment->CustomerList.DisplayFields : QStringLiteral("0,1,2,3,4,5,6,7")).split(u',');
  // Setting a check state emits itemChanged. Unblocked, CLBoxFieldClickCheck would overwrite
  // DisplayFields from a half-built list and reach for items not yet added.
  CLBoxField->blockSignals(true);
  CLBoxField->clear();
  for (int c = 0; c < ColCount; ++c) {
    auto* item = new QListWidgetItem(ColumnTitle(c), CLBoxField);
    // Matches whole list elements, so a saved "10" does not turn on column 1. With the default
    // "0,1,2,3,4,5,6,7", columns 8 to 14 are off and get width -1.
    const bool on = c < 3 || shown.contains(QString::number(c));
    // ID, name and kana lack the enabled flag, so the user cannot untick them; they are also the
    // grid's three fixed columns.
    item->setFlags(c < 3 ? Qt::ItemIsUserCheckable : (Qt::ItemIsUserCheckable | Qt::ItemIsEnabled));
    item->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    grid->SetColWidths(c, on ? ListFormWidth(grid, c) : -1);
  }
  CLBoxField->blockSignals(false);
  CLBoxField->setMaximumWidth(0);
}

// Stores the ticked column numbers as comma-separated text; ticking column 8 on top of the default
// gives "0,1,2,3,4,5,6,7,8". New widths go to the current grid at once, while the others follow
// when SetupGrid next runs on them.
void TFormCustomerList::CLBoxFieldClickCheck() {
  QStringList checked;
  for (int c = 0; c < CLBoxField->count(); ++c)
    if (CLBoxField->item(c)->checkState() == Qt::Checked) checked << QString::number(c);
  if (Environment) Environment->CustomerList.DisplayFields = checked.join(u',');
  if (FCurrentGrid)
    for (int c = 3; c < ColCount; ++c)
      FCurrentGrid->SetColWidths(c,
                                 CLBoxField->item(c)->checkState() == Qt::Checked ? ListFormWidth(FCurrentGrid, c) : -1);
}

// Gives the text of one cell; the case numbers follow the order of ListFormTitles, and an unknown
// column gives an empty string.
QString TFormCustomerList::CellText(const TCustomer* c, int column) const {
  switch (column) {
    case 0:
      return QString::number(c->ID());
    case 1:
      return c->GetFullName();
    case 2:
      return c->GetKanaName();
    case 3:
      return c->GetSexName();
    case 4:
      return CustomerDetailText(TCustomerDetail::PostNo, c->Address()->GetPostNo());
    case 5:
      return CustomerDetailText(TCustomerDetail::Address, c->Address()->GetFullAddress().trimmed());
    case 6:
      return CustomerDetailText(TCustomerDetail::Tel, c->Address()->GetTel());
    case 7:
      return CustomerDetailText(TCustomerDetail::Email, c->Address()->GetEmail());
    case 8:
      return c->GetAgeText(1);
    case 9:
      return c->GetBirthdayText(QStringLiteral("null"));
    case 10:
      return GetBloodTypeName(c->BloodType, QStringLiteral("型"));
    case 11:
      return ListFormCaption(c->Job);
    case 12:
      return ListFormCaption(c->Reason);
    case 13:
      return ListFormCaption(c->Area);
    case 14:
      return ListFormCaption(c->Rank);
    default:
      return QString();
  }
}

void TFormCustomerList::FillRow(TStringGrid* grid, int row, TCustomer* customer) {
  // CurrentCustomer reads this pointer back from column 0 to find the customer of the selected
  // row.
  grid->SetObjects(0, row, customer);
  for (int c = 0; c < ColCount; ++c) grid->SetCells(c, row, CellText(customer, c));
}

// Replaces the grid's contents with the list and makes both current. The old cells and pointers
// are wiped first, since the row kept for an empty list would otherwise still show and point to a
// former customer.
void TFormCustomerList::FillCustomerGrid(TStringGrid* grid, TCustomerList* list) {
  for (int r = 0; r < grid->RowCount(); ++r)
    for (int c = 0; c < grid->ColCount(); ++c) {
      grid->SetCells(c, r, QString());
      grid->SetObjects(c, r, nullptr);
    }
  // One header row plus the customers, but at least two rows: 3 customers give 4 rows, and an
  // empty list gives the header and one blank row, whose null object makes CurrentCustomer return
  // null.
  grid->SetRowCount(std::max(list->Count() + 1, 2));
  // The wipe above also blanked the header, so the titles have to be written again.
  SetupGrid(grid);
  for (int i = 0; i < list->Count(); ++i) FillRow(grid, i + 1, list->GetItem(i));
  FCurrentGrid = grid;
  FCurrentList = list;
}

void TFormCustomerList::TabsKanaChange() {
  // Removing and adding tabs moves the current index, and each move would otherwise start a
  // customer query. The second row is rebuilt silently and loaded once at the end.
  TabsKana2->blockSignals(true);
  while (TabsKana2->count() > 0) TabsKana2->removeTab(0);
  for (const QString& k : KanaRowCharacters(TabsKana->tabText(TabsKana->currentIndex())))
    TabsKana2->addTab(k);
  TabsKana2->setCurrentIndex(0);
  TabsKana2->blockSignals(false);
  TabsKana2Change();
}

// Loads the customers whose kana starts with the selected character, for the chosen shop, into a
// new list and shows it.
void TFormCustomerList::TabsKana2Change() {
  const QString kana = TabsKana2->tabText(TabsKana2->currentIndex());
  // tabText gives an empty string when there is no current tab, so nothing is queried then.
  if (kana.isEmpty()) return;
  auto list = std::make_unique<TCustomerList>(true);
  const QString caption = QStringLiteral("「") + kana + QStringLiteral("」で始まる顧客");
  GetDModuleCustomer()->SearchCustomers(KanaCustomerListSQL(FShop ? FShop->ID() : 0, kana), list.get());
  // The plain pointer is taken before the move, which leaves the unique_ptr empty. FKanaLists then
  // keeps the list alive for the grid rows and FCurrentList that refer to it.
  TCustomerList* shown = list.get();
  FKanaLists.emplace_back(kana, std::move(list));
  FillCustomerGrid(GridKana, shown);
  LabelStatusKana->setText(caption + QStringLiteral(" : ") + ListFormCount(shown->Count()) +
                           QStringLiteral(" 人"));
}

// Returns null for a character that has not been loaded yet.
TCustomerList* TFormCustomerList::KanaList(const QString& kana) const {
  for (const auto& [key, list] : FKanaLists)
    if (key == kana) return list.get();
  return nullptr;
}

void TFormCustomerList::LoadIDList() {
  // GridID still holds the old row pointers after this. FillCustomerGrid overwrites them without
  // following them, so nothing that reads the rows may be put in between.
  FIDList->Clear();
  GetDModuleCustomer()->SearchCustomers(IDCustomerListSQL(FShop ? FShop->ID() : 0), FIDList.get());
  FillCustomerGrid(GridID, FIDList.get());
  LabelStatusID->setText(QStringLiteral("ID番号順顧客一覧") + QStringLiteral(" : ") +
                         ListFormCount(FIDList->Count()) + QStringLiteral(" 人"));
}

// Takes the checks that define an incomplete entry and saves them at once. The list is reloaded
// just when its page is showing; otherwise PageCustomerChange loads it with the new checks when
// the page is opened.
void TFormCustomerList::SetCompleteParams(const QList<int>& kinds) {
  FCompleteParams = kinds;
  if (Environment) {
    Environment->CustomerList.CompleteCheckParams = CompleteCheckParamsText(kinds);
    SaveCustomerListEnv(Environment->CustomerList);
  }
  if (PageCustomer->currentWidget() == SheetNotComplete) LoadIncompleteList();
}

void TFormCustomerList::LoadIncompleteList() {
  FIncompleteList->Clear();
  GetDModuleCustomer()->SearchCustomers(IncompleteCustomerListSQL(FShop ? FShop->ID() : 0, FCompleteParams),
                                        FIncompleteList.get());
  FillCustomerGrid(GridNoComplete, FIncompleteList.get());
  LabelCheckInfo->setText(IncompleteListCaption(FCompleteParams) + QStringLiteral(" : ") +
                          ListFormCount(FIncompleteList->Count()) + QStringLiteral(" 人"));
}

// The ID and incomplete pages are queried anew each time they are opened.
void TFormCustomerList::PageCustomerChange() {
  if (PageCustomer->currentWidget() == SheetID)
    LoadIDList();
  else if (PageCustomer->currentWidget() == SheetNotComplete)
    LoadIncompleteList();
}

void TFormCustomerList::ComboShopChange() {
  auto* shop = static_cast<TShop*>(ComboShop->currentData().value<void*>());
  // Choosing the same shop again would only repeat the query.
  if (shop == FShop) return;
  FShop = shop;
  if (PageCustomer->currentWidget() == SheetKana)
    TabsKana2Change();
  else
    PageCustomerChange();
}

// Returns the customer of the selected row in FCurrentGrid, or null when no grid is current, when
// the header is selected, or on the blank row of an empty list.
TCustomer* TFormCustomerList::CurrentCustomer() const {
  if (!FCurrentGrid) return nullptr;
  const int r = FCurrentGrid->Row();
  if (r < 1 || r >= FCurrentGrid->RowCount()) return nullptr;
  return static_cast<TCustomer*>(FCurrentGrid->Objects(0, r));
}

// Files the customer under the first character of the family name's kana. Returns false when that
// kana is empty or its list has not been loaded.
bool TFormCustomerList::AddToKanaList(TCustomer* customer) {
  const QString first = customer->KanaFamilyName.left(1);
  TCustomerList* list = first.isEmpty() ? nullptr : KanaList(first);
  if (!list) return false;
  list->AddItem(customer, true);
  return true;
}

// Opens the editor and saves if it was accepted; without an editor hook, or on cancel, nothing is
// saved. Pass a null grid or row 0 for a customer who has no row to redraw.
void TFormCustomerList::EditAndSave(TCustomer* customer, TStringGrid* grid, int row) {
  if (!CustomerListHooks().EditCustomer || !CustomerListHooks().EditCustomer(customer)) return;
  if (GetDModuleCustomer()->SaveCustomer(customer, false) > 0) {
    if (grid && row > 0) FillRow(grid, row, customer);
  } else {
    ShowError(QStringLiteral("保存に失敗しました"));
  }
}

void TFormCustomerList::ButtonAddCustomerClick() {
  auto customer = TCustomer::New();
  if (!RegisterNewCustomer(customer.get())) return;
  if (!CustomerListHooks().EditCustomer || !CustomerListHooks().EditCustomer(customer.get())) {
    // RegisterNewCustomer ran before the editor opened, so cancelling has to give the ID back.
    GetDModuleCustomer()->ReleaseNewCustomerID(customer->ID());
    return;
  }
  if (GetDModuleCustomer()->SaveCustomer(customer.get(), false, true) < 1) {
    ShowError(QStringLiteral("保存に失敗しました"));
    return;
  }
  AddToKanaList(customer.get());
  // Redraws from the list, so a customer just added to the list on display gets a row.
  if (FCurrentGrid && FCurrentList) FillCustomerGrid(FCurrentGrid, FCurrentList);
}

void TFormCustomerList::ButtonEditCustomerClick() {
  TCustomer* c = CurrentCustomer();
  if (!c) return;
  // Loads the stored data into the very object the row points to, so the editor starts from the
  // current record and the row's pointer stays valid.
  GetDModuleCustomer()->LoadCustomer(c->Shop ? c->Shop->ID() : 0, c->ID(), c);
  EditAndSave(c, FCurrentGrid, FCurrentGrid->Row());
  FCurrentGrid->setFocus();
}

void TFormCustomerList::ButtonDelCustomerClick() {
  TCustomer* c = CurrentCustomer();
  if (!c || !FCurrentList) return;
  if (!GetCustomerDeleteDlg()->Execute(c)) return;
  FCurrentList->Remove(c);
  // Rows after the removed customer move up by one, and the row pointer to it is dropped, so the
  // whole grid is filled again.
  FillCustomerGrid(FCurrentGrid, FCurrentList);
}

void TFormCustomerList::ButtonEasySearchCustomerClick() {
  TCustomer* chosen = TakeCustomerFromQuickSearch();
  if (!chosen) return;
  GetDModuleCustomer()->LoadCustomer(chosen->Shop ? chosen->Shop->ID() : 0, chosen->ID(), chosen);
  // The customer came from the quick search and not from a grid, so there is no row to redraw.
  EditAndSave(chosen, nullptr, 0);
}

// Asks for a customer number and shop, loads that record into a fresh object and edits it. The
// grids are left as they are, since the object belongs to none of their lists.
void TFormCustomerList::ButtonSearchIDClick() {
  int number = 0;
  TShop* shop = nullptr;
  if (!AskCustomerNumber(number, FShop, shop)) return;
  auto customer = TCustomer::New();
  if (!GetDModuleCustomer()->LoadCustomer(shop ? shop->ID() : 0, number, customer.get())) {
    ShowMessage(QStringLiteral("指定した顧客は見つかりませんでした\r\n店舗：") +
                (shop ? shop->GetCaption() : QString()) + QStringLiteral("  顧客ID：") +
                QString::number(number));
    return;
  }
  if (!CustomerListHooks().EditCustomer || !CustomerListHooks().EditCustomer(customer.get())) return;
  if (GetDModuleCustomer()->SaveCustomer(customer.get(), false) < 1)
    ShowError(QStringLiteral("保存に失敗しました"));
}

void TFormCustomerList::ButtonSearchCustomerClick() {
  if (CustomerListHooks().DetailedSearch) CustomerListHooks().DetailedSearch(this);
}

// Imports a vCard into a new or existing customer. The base record is prepared first and the
// card's values laid over it; then it is saved, after the editor if the user asked for it.
void TFormCustomerList::popImportClick() {
  QString fileName;
  if (!Dialogs().OpenFileDialog(QString(), QStringLiteral("名刺ファイル(*.vcf)|*.vcf"), fileName)) return;
  TvCardImportChoice choice;
  try {
    if (!RunvCardImport(fileName, choice)) return;
  } catch (const std::exception& e) {
    ShowError(QString::fromUtf8(e.what()));
    return;
  }
  auto customer = TCustomer::New();
  if (choice.TargetIsNew && choice.NewCustomer)
    customer->Assign(choice.NewCustomer.get());
  else if (choice.HasTarget)
    GetDModuleCustomer()->LoadCustomer(choice.TargetShopID, choice.TargetID, customer.get());
  else
    return;
  const TvCardImportData& d = choice.Data;
  // An empty card field leaves the customer's value alone: a card with just a first telephone
  // number replaces Tel1 and keeps Tel2 and both mail addresses.
  if (!d.Tel1.isEmpty()) customer->Address()->Tel1 = d.Tel1;
  if (!d.Tel2.isEmpty()) customer->Address()->Tel2 = d.Tel2;
  if (!d.Mail1.isEmpty()) customer->Address()->Email1 = d.Mail1;
  if (!d.Mail2.isEmpty()) customer->Address()->Email2 = d.Mail2;
  // With OpenCustomer set, cancelling the editor drops the import; without it the record is saved
  // straight away.
  if (choice.OpenCustomer &&
      (!CustomerListHooks().EditCustomer || !CustomerListHooks().EditCustomer(customer.get())))
    return;
  if (GetDModuleCustomer()->SaveCustomer(customer.get(), false, choice.TargetIsNew) < 1)
    ShowError(QStringLiteral("保存に失敗しました"));
}

TFormCustomerList* GetFormCustomerList() {
  // QPointer turns null when the page is destroyed, so the next call creates a new page instead of
  // returning a dead pointer.
  static QPointer<TFormCustomerList> page;
  if (!page) page = CreateChildPage<TFormCustomerList>();
  return page;
}
