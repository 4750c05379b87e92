/*
 * Lets the user save, edit, delete, open and combine stored customer search results. The
 * management page merges the results read from the database with those open on the result page,
 * and each grid row leads its buttons back to one result object. A new search or combination is
 * built in an object of its own, named in the save dialog, stored, and only then handed to the
 * result page. The stored list owns its results, the merged list only refers to them, and opening
 * a result passes it to the result page.
 */
#include "customers/searchpages/SearchResultUtility.h"

#include "core/model/CustomerClasses.h"
#include "core/model/ShopClasses.h"
#include "customers/data/VesmarCustomerDm.h"
#include "customers/search/VesmarSearch.h"
#include "customers/searchpages/FormCustomerSearchResult.h"
#include "customers/searchpages/SearchCustomerDlg.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/Formats.h"
#include "ui/controls/StringGrid.h"
#include "ui/controls/VesmarDialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QVBoxLayout>

namespace {

// The position in this array is the method number: a click on a row of ListMethods hands its index
// to ChooseMethod, and CombinedResultCaption expects the same 0 to 3. Reordering the texts would
// make a row run another operation than it names.
const char* const SruMethods[] = {
    "A と B 両方に該当する顧客（ A AND B ）",
    "A または B に該当する顧客（ A OR B ）",
    "A のみに該当する顧客（ A - B ）",
    "B のみに該当する顧客（ B - A ）",
};

// Groups the digits by thousands, so 12345 becomes 12,345; the 0 in the mask makes an empty list
// show 0.
QString SruCount(int n) { return FormatFloat(QStringLiteral(",0"), static_cast<double>(n)); }

// Text in double quotes is taken over as it stands. Minutes are written nn because m is the month
// here: seven minutes past nine ends in 09時07分.
QString SruStamp() {
  return FormatDateTime(QStringLiteral("yyyy\"年\"m\"月\"d\"日（\"ddd\"）\" hh\"時\"nn\"分\""), Now());
}

// Reads the dialog's size once, so a constructor has to call resize first. For 420 x 300 the body
// is 420 wide and 200 high and starts under the header panel, or at 40 if there is none.
QWidget* SruBody(TCustomSmallDlg* dlg) {
  auto* body = new QWidget(dlg);
  body->setGeometry(0, dlg->PanelHeader ? dlg->PanelHeader->height() : 40, dlg->width(),
                    dlg->height() - 100);
  return body;
}

void SruShowCustomers(QListWidget* list, const TCustomerSearchResult* r) {
  list->clear();
  if (!r) return;
  for (const TCustomer* c : *r->Customers())
    list->addItem(QStringLiteral("%1 %2").arg(c->ID()).arg(c->GetFullName()));
}

// A result without a shop counts as shop 0, so two of them match each other, but neither matches a
// result of shop 3.
int SruShopOf(const TCustomerSearchResult* r) { return r->Option()->Shop ? r->Option()->Shop->ID() : 0; }

}  // namespace

// ---- the save dialog ---------------------------------------------------------------------

TSearchResultSaveDlg::TSearchResultSaveDlg(QWidget* parent) : TCustomSmallDlg(parent) {
  setObjectName(QStringLiteral("SearchResultSaveDlg"));
  setWindowTitle(QStringLiteral("検索結果の保存"));
  resize(420, 300);
  QWidget* body = SruBody(this);
  auto* l = new QGridLayout(body);
  EditCaption = new QLineEdit(body);
  EditCaption->setObjectName(QStringLiteral("EditCaption"));
  MemoResult = new QPlainTextEdit(body);
  MemoResult->setObjectName(QStringLiteral("MemoResult"));
  CheckStoreResult = new QCheckBox(QStringLiteral("検索結果の顧客リストも保存する"), body);
  CheckStoreResult->setObjectName(QStringLiteral("CheckStoreResult"));
  l->addWidget(new QLabel(QStringLiteral("検索結果の見出し："), body), 0, 0);
  l->addWidget(EditCaption, 0, 1);
  l->addWidget(new QLabel(QStringLiteral("メモ："), body), 1, 0);
  l->addWidget(MemoResult, 1, 1);
  l->addWidget(CheckStoreResult, 2, 1);
}

// Only OK writes to the result, so a cancel leaves it as it was. Nothing is stored in the database
// here; that is the caller's next step.
bool TSearchResultSaveDlg::Execute(TCustomerSearchResult* result, const QString& header) {
  SetHeaderText(header.isEmpty() ? QStringLiteral("以下の設定で、検索結果を保存します") : header);
  EditCaption->setText(result->GetCaption());
  MemoResult->setPlainText(result->Memo);
  // A result with KeepList set must store its customers: the box is ticked and locked, and the
  // same condition is applied again after OK, so StoreResult cannot come out false.
  CheckStoreResult->setChecked(result->StoreResult || result->KeepList());
  CheckStoreResult->setEnabled(!result->KeepList());
  if (ShowModal() != mrOk) return false;
  result->SetCaption(EditCaption->text());
  result->Memo = MemoResult->toPlainText();
  result->StoreResult = CheckStoreResult->isChecked() || result->KeepList();
  return true;
}

// One dialog serves all callers. The QPointer turns null if Qt destroys it, and the next call then
// builds a new one. Execute fills each field, so nothing carries over from the last use.
TSearchResultSaveDlg* GetSearchResultSaveDlg() {
  static QPointer<TSearchResultSaveDlg> dlg;
  if (!dlg) dlg = TCustomSmallDlg::Create<TSearchResultSaveDlg>(nullptr);
  return dlg;
}

// ---- combining two lists -----------------------------------------------------------------

QString CombinedResultCaption(const QString& a, const QString& b, int method) {
  // For the captions X and Y, method 0 gives "X かつ Y", 1 "X または Y" and 2 "X - Y". The default
  // branch serves 3, where the operands change places: "Y - X".
  switch (method) {
    case 0:
      return a + QStringLiteral(" かつ ") + b;
    case 1:
      return a + QStringLiteral(" または ") + b;
    case 2:
      return a + QStringLiteral(" - ") + b;
    default:
      return b + QStringLiteral(" - ") + a;
  }
}

void CombineSearchResults(const TCustomerSearchResult* a, const TCustomerSearchResult* b, int method,
                          TCustomerSearchResult* into) {
  TCustomerList* list = into->Customers();
  const bool owns = list->OwnsObjects();
  list->SetOwnsObjects(true);  // copies
  list->CombineLists(a->Customers(), b->Customers(), method);
  list->SortByID();
  list->SetOwnsObjects(owns);
}

TCustomerListUtilityDlg::TCustomerListUtilityDlg(QWidget* parent) : TCustomSmallDlg(parent) {
  setObjectName(QStringLiteral("CustomerListUtilityDlg"));
  setWindowTitle(QStringLiteral("顧客リストの操作"));
  SetHeaderText(QStringLiteral("2つのリストを組み合わせて新しいリストを作成します"));
  resize(760, 520);
  QWidget* body = SruBody(this);
  auto* l = new QGridLayout(body);
  auto side = [&](int column, const QString& name, QComboBox*& combo, QLabel*& label, QListWidget*& list) {
    combo = new QComboBox(body);
    combo->setObjectName(QStringLiteral("Combo") + name);
    label = new QLabel(body);
    list = new QListWidget(body);
    l->addWidget(new QLabel(name, body), 0, column);
    l->addWidget(combo, 1, column);
    l->addWidget(label, 2, column);
    l->addWidget(list, 3, column);
  };
  side(0, QStringLiteral("A"), ComboA, LabelCountA, ListA);
  side(1, QStringLiteral("B"), ComboB, LabelCountB, ListB);
  ListMethods = new QListWidget(body);
  ListMethods->setObjectName(QStringLiteral("ListMethods"));
  for (const char* m : SruMethods) ListMethods->addItem(QString::fromUtf8(m));
  LabelNew = new QLabel(body);
  ListNew = new QListWidget(body);
  l->addWidget(ListMethods, 4, 0, 1, 2);
  l->addWidget(LabelNew, 0, 2);
  l->addWidget(ListNew, 1, 2, 4, 1);
  // activated reports only choices made by the user, so SetResults can clear and refill the boxes
  // without starting ChooseResult.
  connect(ComboA, &QComboBox::activated, this, [this](int i) { ChooseResult(true, i); });
  connect(ComboB, &QComboBox::activated, this, [this](int i) { ChooseResult(false, i); });
  // Bound to clicks and not to the current row, so the setCurrentRow(-1) calls that reset the
  // selection start no combination.
  connect(ListMethods, &QListWidget::itemClicked, this,
          [this](QListWidgetItem* item) { ChooseMethod(ListMethods->row(item)); });
  ButtonOK->OnClick = [this](QObject*) { ButtonOKClick(); };
  FNewResult = TCustomerSearchResult::New();
}

// Defined here because the header only declares TCustomerSearchResult, and the unique_ptr members
// need the full type to delete their objects.
TCustomerListUtilityDlg::~TCustomerListUtilityDlg() = default;

// Call this before Execute, which shows whatever the boxes and the loaded pair hold. The combo
// items keep plain pointers to the caller's results, so these must live until the modal run ends.
// A null or empty list leaves both boxes disabled.
void TCustomerListUtilityDlg::SetResults(TCustomerSearchResultList* results) {
  FSourceResults = results;
  for (QComboBox* c : {ComboA, ComboB}) {
    c->clear();
    if (results)
      for (TCustomerSearchResult* r : *results) c->addItem(r->GetCaption(), QVariant::fromValue(reinterpret_cast<quintptr>(r)));
    // Qt selects the first item added to an empty combo box; without this line the box would show
    // a result that was never loaded.
    c->setCurrentIndex(-1);
    c->setEnabled(results && results->Count() > 0);
  }
  ListA->clear();
  ListB->clear();
  LabelCountA->clear();
  LabelCountB->clear();
  FLoadedA.reset();
  FLoadedB.reset();
}

// Starts a result that is not yet stored (ID 0). Its option is cleared, so the customer list alone
// carries the combination, and StoreResult and KeepList make sure that list is saved. Loaded is
// true because a save leaves the stored customers alone when it is false, which EditResultClick
// relies on.
void TCustomerListUtilityDlg::ResetNewResult() {
  FNewResult = TCustomerSearchResult::New();
  FNewResult->SetID(0);
  FNewResult->SetCaption(QStringLiteral("新しい顧客リスト"));
  FNewResult->Memo.clear();
  FNewResult->StoreResult = true;
  FNewResult->SetKeepList(true);
  FNewResult->Loaded = true;
  FNewResult->Option()->Clear();
}

// After true, NewResult holds the confirmed combination until the next Execute replaces it. The
// dialog stays its owner, so the caller has to copy it.
bool TCustomerListUtilityDlg::Execute() {
  ResetNewResult();
  FMethod = -1;
  ListMethods->setCurrentRow(-1);
  ListMethods->setEnabled(FLoadedA && FLoadedB);
  ListNew->clear();
  LabelNew->clear();
  ButtonOK->setEnabled(false);
  return ShowModal() == mrOk;
}

TCustomerSearchResult* TCustomerListUtilityDlg::Chosen(bool isA) const { return (isA ? FLoadedA : FLoadedB).get(); }

void TCustomerListUtilityDlg::ChooseResult(bool isA, int index) {
  QComboBox* combo = isA ? ComboA : ComboB;
  auto* source = reinterpret_cast<TCustomerSearchResult*>(combo->itemData(index).value<quintptr>());
  if (!source) return;
  // A stored result is read again with its customers; an open one never stored is taken as
  // it stands.
  auto loaded = TCustomerSearchResult::New();
  // The read itself happens in this condition. If it fails, the else branch takes the source as it
  // is in memory, just as for a result without an ID.
  if (source->ID() > 0 && GetDModuleCustomer()->LoadSearchResult(source->ID(), loaded.get(), true)) {
  } else {
    loaded->Assign(source);
  }
  (isA ? LabelCountA : LabelCountB)->setText(QStringLiteral("検索結果：") + SruCount(loaded->Customers()->Count()) + QStringLiteral("人"));
  SruShowCustomers(isA ? ListA : ListB, loaded.get());
  (isA ? FLoadedA : FLoadedB) = std::move(loaded);
  // A new pair starts the combination afresh.
  FMethod = -1;
  ListMethods->setCurrentRow(-1);
  ListNew->clear();
  LabelNew->clear();
  ButtonOK->setEnabled(false);
  // The methods stay locked during the checks below, and ChooseMethod refuses while they are. A
  // missing side or two different shops therefore cannot lead to a combination.
  ListMethods->setEnabled(false);
  if (!FLoadedA || !FLoadedB) return;
  if (SruShopOf(FLoadedA.get()) != SruShopOf(FLoadedB.get())) {
    ShowError(QStringLiteral("A,B 2つのリストの顧客店舗IDが異なるため、合成はできません"));
    return;
  }
  ResetNewResult();
  FNewResult->Option()->Shop = FLoadedA->Option()->Shop;
  ListMethods->setEnabled(true);
}

void TCustomerListUtilityDlg::ChooseMethod(int method) {
  if (!FLoadedA || !FLoadedB) {
    ShowError(QStringLiteral("AとB両方とも選択してください"));
    return;
  }
  // ButtonOKClick uses FMethod as an index into SruMethods, so a number outside 0 to 3 is turned
  // away before it is kept.
  if (!ListMethods->isEnabled() || method < 0 || method > 3) return;
  FMethod = method;
  CombineSearchResults(FLoadedA.get(), FLoadedB.get(), method, FNewResult.get());
  SruShowCustomers(ListNew, FNewResult.get());
  LabelNew->setText(QStringLiteral("合成結果：") + SruCount(FNewResult->Customers()->Count()) + QStringLiteral("人"));
  // An empty combination, such as A - B for two equal lists, cannot be confirmed.
  ButtonOK->setEnabled(FNewResult->Customers()->Count() > 0);
}

// Proposes a caption and a memo and lets the save dialog decide. A cancel there keeps this dialog
// open with the combination intact, so the user can choose another method.
void TCustomerListUtilityDlg::ButtonOKClick() {
  if (FMethod < 0 || FNewResult->Customers()->Count() == 0) return;
  const QString a = FLoadedA->GetCaption(), b = FLoadedB->GetCaption();
  FNewResult->SetCaption(CombinedResultCaption(a, b, FMethod));
  QString entry = QString::fromUtf8(SruMethods[FMethod]);
  const int ia = entry.indexOf(QStringLiteral(" A "));
  if (ia >= 0) entry.replace(ia, 3, a);
  const int ib = entry.indexOf(QStringLiteral(" B "));
  if (ib >= 0) entry.replace(ib, 3, b);
  FNewResult->Memo = entry + QStringLiteral("\r\n") + LabelNew->text() + QStringLiteral("\r\n") +
                     QStringLiteral("作成日時：") + SruStamp();
  if (GetSearchResultSaveDlg()->Execute(FNewResult.get())) done(mrOk);
}

TCustomerListUtilityDlg* GetCustomerListUtilityDlg() {
  static QPointer<TCustomerListUtilityDlg> dlg;
  if (!dlg) dlg = TCustomSmallDlg::Create<TCustomerListUtilityDlg>(nullptr);
  return dlg;
}

// ---- incomplete fields -------------------------------------------------------------------

TCustomerCompleteParamsSelectDlg::TCustomerCompleteParamsSelectDlg(QWidget* parent) : TCustomSmallDlg(parent) {
  setObjectName(QStringLiteral("CustomerCompleteParamsSelectDlg"));
  setWindowTitle(QStringLiteral("未完了チェック項目の選択"));
  SetHeaderText(QStringLiteral("未完了として判断する項目を選択してください"));
  resize(320, 330);
  QWidget* body = SruBody(this);
  ListParams = new QListWidget(body);
  ListParams->setObjectName(QStringLiteral("ListParams"));
  (new QVBoxLayout(body))->addWidget(ListParams);
  // The row number is the value that travels in the caller's set: 0 is 名前, 4 is 住所, 6 is メールアドレス.
  // Inserting a field in the middle would change the meaning of the numbers after it.
  for (const char* kind : {"名前", "ふりがな", "誕生日", "郵便番号", "住所", "電話番号", "メールアドレス"}) {
    auto* item = new QListWidgetItem(QString::fromUtf8(kind), ListParams);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(Qt::Unchecked);
  }
  ButtonOK->OnClick = [this](QObject*) { ButtonOKClick(); };
}

// Params is replaced only if at least one row is ticked; an empty choice shows an error and leaves
// the dialog open.
void TCustomerCompleteParamsSelectDlg::ButtonOKClick() {
  std::set<int> chosen;
  for (int i = 0; i < ListParams->count(); ++i)
    if (ListParams->item(i)->checkState() == Qt::Checked) chosen.insert(i);
  if (chosen.empty()) {
    ShowError(QStringLiteral("選択してください"));
    return;
  }
  Params = chosen;
  done(mrOk);
}

// With {0, 4} the rows 名前 and 住所 start ticked and the others are cleared. A number without a row
// is lost on OK, because the set is rebuilt from the rows; a cancel leaves params unchanged.
bool TCustomerCompleteParamsSelectDlg::Execute(std::set<int>& params) {
  Params = params;
  for (int i = 0; i < ListParams->count(); ++i)
    ListParams->item(i)->setCheckState(params.count(i) ? Qt::Checked : Qt::Unchecked);
  if (ShowModal() != mrOk) return false;
  params = Params;
  return true;
}

TCustomerCompleteParamsSelectDlg* GetCustomerCompleteParamsSelectDlg() {
  static QPointer<TCustomerCompleteParamsSelectDlg> dlg;
  if (!dlg) dlg = TCustomSmallDlg::Create<TCustomerCompleteParamsSelectDlg>(nullptr);
  return dlg;
}

// ---- the management page -----------------------------------------------------------------

TFormSearchResultUtility* GetFormSearchResultUtility() {
  static QPointer<TFormSearchResultUtility> page;
  if (!page) page = CreateChildPage<TFormSearchResultUtility>();
  return page;
}

TFormSearchResultUtility::TFormSearchResultUtility(QWidget* parent)
    : TFormCustomChild(parent),
      FStoredResults(std::make_unique<TCustomerSearchResultList>(true)),
      FAllResults(std::make_unique<TCustomerSearchResultList>(false)) {
  setObjectName(QStringLiteral("FormSearchResultUtility"));
  SetCaption(QStringLiteral("検索結果の管理"));
  SetTitle(QStringLiteral("検索結果の管理"));
  auto tool = [this](const char* name, const QString& caption, std::function<void()> action) {
    auto* b = new TXvButton(ToolBar);
    b->setObjectName(QString::fromLatin1(name));
    b->SetCaption(caption);
    b->resize(75, 65);
    b->OnClick = [action](QObject*) { action(); };
    return b;
  };
  ButtonNewSearch = tool("ButtonNewSearch", QStringLiteral("新規検索"), [this] { NewSearchClick(); });
  ButtonEdit = tool("ButtonEdit", QStringLiteral("結果編集"), [this] { EditResultClick(); });
  ButtonDelete = tool("ButtonDelete", QStringLiteral("結果の削除"), [this] { DeleteResultClick(); });
  ButtonOpen = tool("ButtonOpen", QStringLiteral("結果を開く"), [this] { OpenResultClick(); });
  ButtonCombine = tool("ButtonCombine", QStringLiteral("結果の合成"), [this] { CombineClick(); });
  GridResults = new TStringGrid(ClientArea);
  GridResults->setObjectName(QStringLiteral("GridResults"));
  GridResults->SetColCount(5);
  GridResults->SetFixedCols(0);
  GridResults->SetFixedRows(1);
  GridResults->SetRowCount(2);
  for (int c = 0; c < 3; ++c) GridResults->SetColWidths(c, 20);
  GridResults->SetColWidths(3, 160);
  GridResults->SetColWidths(4, 240);
  GridResults->SetCells(3, 0, QStringLiteral("見出し"));
  GridResults->SetCells(4, 0, QStringLiteral("メモ"));
  GridResults->setToolTip(QStringLiteral("クリックして選択し、処理を上のボタンから選んでください"));
  GridResults->viewport()->setCursor(Qt::PointingHandCursor);
  (new QVBoxLayout(ClientArea))->addWidget(GridResults);
}

TFormSearchResultUtility::~TFormSearchResultUtility() = default;

// Reads the stored results anew and lays the open ones over them. An open result replaces the
// stored object with its ID, so the row leads to the object the result page shows. With 5 and 7
// stored, and 7 and an unsaved result open, the rows are 5, the open 7 and the unsaved one.
void TFormSearchResultUtility::RefreshPage() {
  TFormCustomChild::RefreshPage();
  // Cleared first because it points to results that FStoredResults owns and destroys in the next
  // line.
  FAllResults->Clear();
  FStoredResults->Clear();
  GetDModuleCustomer()->LoadSearchResultList(FStoredResults.get());
  for (TCustomerSearchResult* r : *FStoredResults) FAllResults->AddItem(r, false);
  if (OpenResults)
    for (TCustomerSearchResult* open : *OpenResults) {
      TCustomerSearchResult* listed = open->ID() > 0 ? FAllResults->FindByID(open->ID()) : nullptr;
      if (listed)
        FAllResults->SetItem(FAllResults->IndexOf(listed), open);
      else
        FAllResults->AddItem(open, false);
    }
  FillGrid();
}

// List item 0 lies in row 1, under the header: three results need four rows. An empty list still
// gets row 1, blank and with a null object, for which SelectedResult returns null.
void TFormSearchResultUtility::FillGrid() {
  const int rows = std::max(1, FAllResults->Count());
  GridResults->SetRowCount(rows + 1);
  for (int row = 1; row <= rows; ++row) {
    TCustomerSearchResult* r = row - 1 < FAllResults->Count() ? FAllResults->GetItem(row - 1) : nullptr;
    GridResults->SetCells(0, row, r && r->ID() != 0 ? QStringLiteral("●") : QString());
    GridResults->SetCells(1, row, r && r->StoreResult ? QStringLiteral("●") : QString());
    GridResults->SetCells(2, row, r && r->KeepList() ? QStringLiteral("●") : QString());
    GridResults->SetCells(3, row, r ? u' ' + r->GetCaption() : QString());
    // The line breaks are replaced in a copy, so the result keeps its own memo.
    GridResults->SetCells(4, row, r ? u' ' + QString(r->Memo).replace(QStringLiteral("\r\n"), QStringLiteral(" ")) : QString());
    GridResults->SetObjects(0, row, r);
  }
}

void TFormSearchResultUtility::SelectRow(int row) { GridResults->SetRow(row); }

TCustomerSearchResult* TFormSearchResultUtility::SelectedResult() const {
  const int row = GridResults->Row();
  if (row < 1 || row >= GridResults->RowCount()) return nullptr;
  return static_cast<TCustomerSearchResult*>(GridResults->Objects(0, row));
}

void TFormSearchResultUtility::ShowResultPage(TCustomerSearchResult* result) {
  TFormCustomerSearchResult* page = GetFormCustomerSearchResult();
  page->AddResult(result);
  ShowPage(page, this);
}

// The unique_ptr holds the result until release, so a cancelled dialog or a failed save frees it.
// Only a stored result reaches the result page, which takes over the pointer.
bool TFormSearchResultUtility::NewSearchClick() {
  auto result = TCustomerSearchResult::New();
  if (!SearchCustomerDlg()->Execute(result->Option())) return false;
  TDModuleCustomer* dm = GetDModuleCustomer();
  dm->RunSearch(result.get());
  dm->AddSearchCounts(result.get());
  result->SetCaption(QStringLiteral("検索結果：") + SruCount(result->Customers()->Count()) + QStringLiteral("人"));
  result->Memo = result->GetCaption() + QStringLiteral("\r\n") + QStringLiteral("検索日時：") + SruStamp();
  if (!GetSearchResultSaveDlg()->Execute(result.get())) return false;
  if (dm->SaveSearchResult(result.get()) < 0) {
    ShowError(QStringLiteral("保存に失敗しました"));
    return false;
  }
  ShowResultPage(result.release());
  return true;
}

// Works on a copy read without its customers, so a cancel or a failed save does not touch the
// listed object. Results that were never stored, with an ID below 1, are refused.
bool TFormSearchResultUtility::EditResultClick() {
  TCustomerSearchResult* r = SelectedResult();
  if (!r || r->ID() < 1) return false;
  auto fresh = TCustomerSearchResult::New();
  if (!GetDModuleCustomer()->LoadSearchResult(r->ID(), fresh.get(), false)) return false;
  if (!GetSearchResultSaveDlg()->Execute(fresh.get())) return false;
  // The customers stored before stay stored: nothing is written over the list.
  fresh->Loaded = false;
  if (GetDModuleCustomer()->SaveSearchResult(fresh.get()) < 0) {
    ShowError(QStringLiteral("保存に失敗しました"));
    return false;
  }
  // RefreshPage reads only the stored results again, so if r is an open one it must get the new
  // values here. Do not use r after RefreshPage, which destroys the old stored objects.
  r->SetCaption(fresh->GetCaption());
  r->Memo = fresh->Memo;
  r->StoreResult = fresh->StoreResult;
  RefreshPage();
  return true;
}

bool TFormSearchResultUtility::DeleteResultClick() {
  TCustomerSearchResult* r = SelectedResult();
  if (!r) return false;
  if (!ConfirmYesCancel(QStringLiteral("検索結果\r\n\r\n") + r->GetCaption() +
                        QStringLiteral("\r\n\r\nを削除します。よろしいですか？")))
    return false;
  if (r->ID() < 1 || GetDModuleCustomer()->DeleteSearchResult(r) <= 0) return false;
  const int id = r->ID();
  FAllResults->Remove(r);
  if (OpenResults && OpenResults->IndexOf(r) >= 0) GetFormCustomerSearchResult()->RemoveResult(r);
  // If r was the open object, the stored list holds a different object with the same ID, so the
  // search goes by ID. The ID was copied beforehand because the removals may destroy r.
  if (TCustomerSearchResult* stored = FStoredResults->FindByID(id)) FStoredResults->Remove(stored);
  FillGrid();
  return true;
}

bool TFormSearchResultUtility::OpenResultClick() {
  TCustomerSearchResult* r = SelectedResult();
  if (!r) return false;
  TCustomerSearchResult* shown = r;
  if (r->ID() > 0) {
    // An object already open belongs to the result page and is not in FStoredResults, so it is
    // only reloaded and there is nothing to extract.
    const bool open = OpenResults && OpenResults->IndexOf(r) >= 0;
    if (!GetDModuleCustomer()->LoadSearchResult(r->ID(), r, true)) return false;
    if (!open) FStoredResults->Extract(r);  // the result page owns it from now on
  }
  FAllResults->Remove(shown);
  ShowResultPage(shown);
  return true;
}

// Offers stored and open results alike. The dialog keeps its own NewResult, so a copy is saved and
// passed on.
bool TFormSearchResultUtility::CombineClick() {
  TCustomerListUtilityDlg* dlg = GetCustomerListUtilityDlg();
  dlg->SetResults(FAllResults.get());
  if (!dlg->Execute()) return false;
  auto result = TCustomerSearchResult::New();
  result->Assign(dlg->NewResult());
  if (GetDModuleCustomer()->SaveSearchResult(result.get()) < 0) {
    ShowError(QStringLiteral("保存に失敗しました"));
    return false;
  }
  ShowResultPage(result.release());
  return true;
}
