/*
 * Shows open customer search results as tabs over one grid, with a side list for choosing the
 * columns. A search fills a result through the customer data module, AddResult hands it to
 * FOpenResults, which owns it, and the tab's data keeps its address for SelectedResult to read.
 * ShowResult redraws the whole grid from the selected result, and searches, tab changes and
 * sorting all end there. Tabs and grid rows hold borrowed pointers, so the tab goes before its
 * result is freed and the grid is redrawn afterwards.
 */
#include "customers/searchpages/FormCustomerSearchResult.h"
#include "customers/searchpages/CustomerSearchResultEntry.h"

#include "core/model/CustomerClasses.h"
#include "core/model/ShopClasses.h"
#include "core/model/TaxRules.h"
#include "core/settings/VesmarEnvironments.h"
#include "customers/data/CustomerDmSupport.h"
#include "customers/data/VesmarCustomerDm.h"
#include "customers/search/VesmarSearch.h"
#include "customers/searchpages/SearchCustomerDlg.h"
#include "customers/searchpages/SearchResultUtility.h"
#include "platform/rtl/Formats.h"
#include "ui/controls/StringGrid.h"
#include "ui/controls/ColumnFit.h"
#include "ui/controls/VesmarDialogs.h"
#include "ui/forms/FormUtility.h"
#include "ui/printing/VesmarPrintDlg.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPointer>
#include <QTabBar>
#include <QVBoxLayout>

#include <algorithm>

// These hooks are set from outside and may be empty. They are tested before each call, since
// calling an empty std::function throws. OnEditCustomer returns false to drop the edit.
std::function<bool(TCustomer*)> TFormCustomerSearchResult::OnEditCustomer;
std::function<void(TCustomerSearchResult*)> TFormCustomerSearchResult::OnCreateDM;
std::function<void(TCustomerSearchResult*, TStringGrid*)> TFormCustomerSearchResult::OnPrint;

namespace {

struct CsrColumn {
  const char* Title;
  int Width;
};

// The position in this table is the field number that FillRow, CsrSortKey, the fitted widths and
// the stored DisplayFields rely on. Moving an entry would change the meaning of stored selections.
const CsrColumn CsrColumns[] = {
    {"ID", 48},        {"名前", 100},      {"ふりがな", 120},   {"性別", 32},        {"〒", 60},
    {"住所", 200},     {"電話番号", 90},   {"店舗名", 100},     {"メールアドレス", 160}, {"年齢", 32},
    {"誕生日", 100},   {"血液型", 48},     {"職業", 100},       {"来店動機", 100},   {"地区", 100},
    {"ランク", 100},   {"最終来店日", 100}, {"最終担当者", 100}, {"来店回数", 100},   {"紹介客数", 100},
};
constexpr int CsrFieldCount = 18;  // the selectable columns; the two counts follow the option

QString CsrCaptionOf(const TNumberedObject* o) { return o ? o->GetCaption() : QString(); }

// Without an Environment nothing is locked.
bool CsrDetailsLocked() {
  return Environment && Environment->Security.HideCustomerAccess && !Environment->Security.CustomerAccessUnlocked;
}

// Keeps the order of the text and drops what is not a number, is out of range or is repeated: "3,
// x,3,25,0" gives 3 and 0.
QList<int> CsrParseFields(const QString& text) {
  QList<int> fields;
  for (const QString& part : text.split(u',', Qt::SkipEmptyParts)) {
    bool ok = false;
    const int n = part.trimmed().toInt(&ok);
    if (ok && n >= 0 && n < CsrFieldCount && !fields.contains(n)) fields << n;
  }
  return fields;
}

// The sort key of a customer in a column: numbers compare as numbers.
QVariant CsrSortKey(const TCustomer* c, int column) {
  switch (column) {
    case 0:
      return c->ID();
    case 1:
      return c->FamilyName + u' ' + c->FirstName;
    case 2:
      return c->KanaFamilyName + u' ' + c->KanaFirstName;
    case 3:
      return c->Sexuality;
    case 9:
      return c->GetAge();
    // Both dates sort by their value, not by the text in the cell.
    case 10:
    case 16:
      return column == 10 ? c->Birthday : c->LastDate;
    case 18:
      // The count is held as text; a missing or empty one converts to 0 and sorts as such.
      return c->ExtraValues()->Values(QStringLiteral("VisitCount")).toInt();
    case 19:
      return c->ExtraValues()->Values(QStringLiteral("IntroCount")).toInt();
    // An invalid value tells SortByColumn to compare the texts in the grid's cells instead.
    default:
      return QVariant();
  }
}


}  // namespace

QStringList CustomerSearchResultTitles() {
  QStringList titles;
  for (const CsrColumn& c : CsrColumns) titles << QString::fromUtf8(c.Title);
  return titles;
}

// Keeps a single page. The QPointer becomes null when the page is destroyed, so the next call
// creates a new one instead of returning a dangling pointer.
TFormCustomerSearchResult* GetFormCustomerSearchResult() {
  static QPointer<TFormCustomerSearchResult> page;
  if (!page) page = CreateChildPage<TFormCustomerSearchResult>();
  return page;
}

// The caller must not use result afterwards: AddResult deletes it when a result with the same
// stored ID is already open.
void ShowCustomerSearchResult(TCustomerSearchResult* result, QWidget* backPage) {
  TFormCustomerSearchResult* page = GetFormCustomerSearchResult();
  page->AddResult(result);
  ShowPage(page, backPage);
}

// The list is created as owner of its results. The first ShowResult stands last because it uses
// the tabs, the grid, the field list and the buttons.
TFormCustomerSearchResult::TFormCustomerSearchResult(QWidget* parent)
    : TFormCustomChild(parent), FOpenResults(std::make_unique<TCustomerSearchResultList>(true)) {
  setObjectName(QStringLiteral("FormCustomerSearchResult"));
  SetCaption(QStringLiteral("顧客検索"));
  SetTitle(QStringLiteral("顧客検索"));
  // The action is copied into the button's handler, so it outlives this helper.
  auto tool = [this](const char* name, const QString& caption, std::function<void()> action) {
    auto* b = new TXvButton(ToolBar);
    b->setObjectName(QString::fromLatin1(name));
    b->SetCaption(caption);
    b->resize(75, 65);
    b->OnClick = [action](QObject*) { action(); };
    return b;
  };
  ButtonNewSearch = tool("ButtonNewSearch", QStringLiteral("新規検索"), [this] { NewSearch(); });
  ButtonRepeatSearch = tool("ButtonRepeatSearch", QStringLiteral("再検索"), [this] { RepeatSearch(); });
  ButtonEditCustomer = tool("ButtonEditCustomer", QStringLiteral("顧客編集"), [this] { EditCustomer(); });
  ButtonDM = tool("ButtonDM", QStringLiteral("DM作成"), [this] {
    if (SelectedResult() && OnCreateDM) OnCreateDM(SelectedResult());
  });
  // The password is asked last, so nobody has to enter it when there is no result or no print
  // hook.
  ButtonPrint = tool("ButtonPrint", QStringLiteral("印刷"), [this] {
    if (SelectedResult() && OnPrint && AskFunctionPassword()) OnPrint(SelectedResult(), GridResult);
  });
  ButtonExport = tool("ButtonExport", QStringLiteral("エクスポート"), [this] { ExportResult(); });
  // The other page works on this page's own list, not on a copy; RefreshPage later rebuilds the
  // tabs from that list.
  ButtonUtility = tool("ButtonUtility", QStringLiteral("結果管理"), [this] {
    TFormSearchResultUtility* page = GetFormSearchResultUtility();
    page->OpenResults = FOpenResults.get();
    ShowPage(page, this);
  });

  auto* layout = new QVBoxLayout(ClientArea);
  auto* tabs = new QHBoxLayout;
  TabsMain = new QTabBar(ClientArea);
  TabsMain->setObjectName(QStringLiteral("TabsMain"));
  ButtonSave = new TXvButton(ClientArea);
  ButtonSave->setObjectName(QStringLiteral("ButtonSave"));
  ButtonSave->SetCaption(QStringLiteral("保存"));
  ButtonSave->setFixedSize(48, 22);
  ButtonSave->OnClick = [this](QObject*) { SaveResult(); };
  ButtonClose = new TXvButton(ClientArea);
  ButtonClose->setObjectName(QStringLiteral("ButtonClose"));
  ButtonClose->SetCaption(QStringLiteral("×"));
  ButtonClose->setFixedSize(22, 22);
  ButtonClose->OnClick = [this](QObject*) { CloseResult(); };
  ButtonFields = new TXvButton(ClientArea);
  ButtonFields->setObjectName(QStringLiteral("ButtonFields"));
  ButtonFields->SetCaption(QStringLiteral("項目選択"));
  ButtonFields->setFixedSize(72, 22);
  ButtonFields->OnClick = [this](QObject*) { PanelFields->setVisible(!PanelFields->isVisible()); };
  tabs->addWidget(TabsMain, 1);
  tabs->addWidget(ButtonSave);
  tabs->addWidget(ButtonClose);
  tabs->addWidget(ButtonFields);
  layout->addLayout(tabs);
  auto* body = new QHBoxLayout;
  GridResult = new TStringGrid(ClientArea);
  GridResult->setObjectName(QStringLiteral("GridResult"));
  GridResult->SetFixedRows(1);
  GridResult->SetFixedCols(3);
  GridResult->SetColCount(CsrFieldCount);
  GridResult->SetRowCount(2);
  body->addWidget(GridResult, 1);
  PanelFields = new QWidget(ClientArea);
  PanelFields->setObjectName(QStringLiteral("PanelFields"));
  PanelFields->setFixedWidth(160);
  auto* fl = new QVBoxLayout(PanelFields);
  auto* fieldsTitle = new QLabel(QStringLiteral("表示する項目"), PanelFields);
  ListFields = new QListWidget(PanelFields);
  ListFields->setObjectName(QStringLiteral("ListFields"));
  auto* closeFields = new TXvButton(PanelFields);
  closeFields->SetCaption(QStringLiteral("閉じる >>"));
  closeFields->setFixedHeight(22);
  closeFields->OnClick = [this](QObject*) { PanelFields->hide(); };
  fl->addWidget(fieldsTitle);
  fl->addWidget(ListFields, 1);
  fl->addWidget(closeFields);
  PanelFields->hide();
  body->addWidget(PanelFields);
  layout->addLayout(body, 1);

  // An empty setting counts as none and gives the first eight columns. Unticking every field
  // therefore brings these back when the page is next created.
  FDisplayFields = CsrParseFields(Environment && !Environment->CustomerSearchResult.DisplayFields.isEmpty()
                                      ? Environment->CustomerSearchResult.DisplayFields
                                      : QStringLiteral("0,1,2,3,4,5,6,7"));
  const QStringList titles = CustomerSearchResultTitles();
  // One item per selectable column in table order, so the row in the list is the field number.
  for (int i = 0; i < CsrFieldCount; ++i) {
    auto* item = new QListWidgetItem(titles[i], ListFields);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(FDisplayFields.contains(i) ? Qt::Checked : Qt::Unchecked);
  }
  // Connected after the list is filled, so setting the first check marks does not run
  // SetFieldVisible for each item.
  connect(ListFields, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
    SetFieldVisible(ListFields->row(item), item->checkState() == Qt::Checked);
  });
  connect(TabsMain, &QTabBar::currentChanged, this, [this](int) { ShowResult(); });
  // A left click in the title row sorts; row 0 is the title.
  GridResult->OnMouseDown = [this](QObject*, Qt::MouseButton button, Qt::KeyboardModifiers, int x, int y) {
    int col = -1, row = -1;
    if (button == Qt::LeftButton && GridResult->MouseToCell(x, y, col, row) && row == 0) SortByColumn(col);
  };
  GridResult->OnDblClick = [this](QObject*) { EditCustomer(); };
  ShowResult();
}

// Stores the chosen columns when the page goes. The shared settings are changed only after saving
// has succeeded, and no exception may leave a destructor, as that would end the program.
TFormCustomerSearchResult::~TFormCustomerSearchResult() {
  if (Environment) {
    TCustomerSearchResultEnv env = Environment->CustomerSearchResult;
    QStringList fields;
    for (int f : FDisplayFields) fields << QString::number(f);
    env.DisplayFields = fields.join(u',');
    try {
      SaveCustomerSearchResultEnv(env);
      Environment->CustomerSearchResult = env;
    } catch (...) {
    }
  }
}

bool TFormCustomerSearchResult::CanShowPage() {
  if (Environment && !Environment->CustomerList.Enabled) {
    NotAvailableText = QStringLiteral("この機能は使用できません");
    return false;
  }
  return true;
}

// RebuildTabs keeps the tab signals blocked, so the grid has to be redrawn here explicitly.
void TFormCustomerSearchResult::RefreshPage() {
  TFormCustomChild::RefreshPage();
  RebuildTabs();
  ShowResult();
}

// The address in the tab's data is valid as long as FOpenResults holds the result. Returns null
// when no tab is open, which the callers check.
TCustomerSearchResult* TFormCustomerSearchResult::SelectedResult() const {
  const int index = TabsMain->currentIndex();
  if (index < 0 || index >= TabsMain->count()) return nullptr;
  return reinterpret_cast<TCustomerSearchResult*>(TabsMain->tabData(index).value<quintptr>());
}

void TFormCustomerSearchResult::RebuildTabs() {
  // Used below only for comparing addresses, so it does no harm if that result has meanwhile left
  // the list.
  TCustomerSearchResult* selected = SelectedResult();
  // Without the blocker each removed or added tab could run ShowResult on a half-built tab bar.
  const QSignalBlocker block(TabsMain);
  while (TabsMain->count() > 0) TabsMain->removeTab(0);
  int select = -1;
  for (TCustomerSearchResult* r : *FOpenResults) {
    const int i = TabsMain->addTab(u' ' + r->GetCaption() + u' ');
    TabsMain->setTabData(i, QVariant::fromValue(reinterpret_cast<quintptr>(r)));
    if (r == selected) select = i;
  }
  // If the former selection is gone the first tab is taken; with an empty list the index stays -1.
  if (select < 0 && TabsMain->count() > 0) select = 0;
  TabsMain->setCurrentIndex(select);
}

// Takes over the result in every case: it goes into the list, or is deleted in favour of one
// already open.
void TFormCustomerSearchResult::AddResult(TCustomerSearchResult* result) {
  if (!result) return;
  for (int i = 0; i < TabsMain->count(); ++i) {
    auto* open = reinterpret_cast<TCustomerSearchResult*>(TabsMain->tabData(i).value<quintptr>());
    // Only results with an ID above 0 are matched by ID. Unsaved ones count as different unless it
    // is the very same object.
    if (open == result || (result->ID() > 0 && open->ID() == result->ID())) {
      if (open != result) delete result;  // the one already open stays
      TabsMain->setCurrentIndex(i);
      ShowResult();
      return;
    }
  }
  // The counter advances only for results without a caption, so named ones use up no number.
  if (result->GetCaption().isEmpty()) result->SetCaption(QStringLiteral("検索結果 %1").arg(ResultCounter++));
  FOpenResults->AddItem(result, false);
  // The first tab added becomes current at once, before its data is set; the signal would then
  // make ShowResult find no result.
  const QSignalBlocker block(TabsMain);
  const int i = TabsMain->addTab(u' ' + result->GetCaption() + u' ');
  TabsMain->setTabData(i, QVariant::fromValue(reinterpret_cast<quintptr>(result)));
  TabsMain->setCurrentIndex(i);
  ShowResult();
}

// The work tables come first because the statement may read them, and the counts last because they
// belong to the customers found. After the Clear the grid still holds the old customers' pointers,
// so the caller has to redraw it.
bool TFormCustomerSearchResult::RunSearchOf(TCustomerSearchResult* result) {
  TDModuleCustomer* dm = GetDModuleCustomer();
  TCustomerSearchOption* o = result->Option();
  dm->PrepareSearchTables(o);
  result->Customers()->Clear();
  dm->SearchCustomers(o->GetSQL()->ToQStringList(), result->Customers(), o->GetSQLParams());
  dm->AddSearchCounts(result);
  result->Loaded = true;
  return true;
}

bool TFormCustomerSearchResult::NewSearch() {
  // Until release() the result belongs to this function, so cancelling the dialog frees it.
  auto result = TCustomerSearchResult::New();
  if (!SearchCustomerDlg()->Execute(result->Option())) return false;
  RunSearchOf(result.get());
  AddResult(result.release());
  return true;
}

bool TFormCustomerSearchResult::RepeatSearch() {
  TCustomerSearchResult* result = SelectedResult();
  // With its own SQL the option does not build a statement from its criteria, so changing them in
  // the dialog would have no effect on the search.
  if (!result || result->Option()->HasOwnSQL) return false;
  if (!SearchCustomerDlg()->Execute(result->Option())) return false;
  RunSearchOf(result);
  ShowResult();
  return true;
}

// Writes one customer into a grid row, with the cells in the order of CsrColumns. The masks are
// written into the cells themselves, so an export of the grid contains them as well.
void TFormCustomerSearchResult::FillRow(int row, TCustomer* c, bool extraCount, bool extraIntro) {
  const bool locked = CsrDetailsLocked();
  const TAddress* a = c->Address();
  QStringList cells;
  cells << QString::number(c->ID()) << c->FamilyName + u' ' + c->FirstName
        << c->KanaFamilyName + u' ' + c->KanaFirstName << c->GetSexName()
        << (locked ? QStringLiteral("***") : a->GetPostNo())
        << (locked ? QStringLiteral("**********") : a->Address1() + u' ' + a->Address2()) << a->GetTel()
        << (c->Shop ? c->Shop->GetCaption() : QStringLiteral("?"))
        << (locked ? QStringLiteral("**********") : a->GetEmail()) << c->GetAgeText(1)
        << c->GetBirthdayText(QStringLiteral("null")) << GetBloodTypeName(c->BloodType, QStringLiteral("型"))
        << CsrCaptionOf(c->Job) << CsrCaptionOf(c->Reason) << CsrCaptionOf(c->Area) << CsrCaptionOf(c->Rank)
        << (c->LastDate > 10 ? FormatDateTime(QStringLiteral("yyyy/mm/dd"), c->LastDate) : QString())
        << (c->LastVisitStaff ? c->LastVisitStaff->GetFullName() : QString());
  // The counts are appended without gaps: if only introductions are searched, their count stands
  // in column 18, not 19.
  if (extraCount) cells << c->ExtraValues()->Values(QStringLiteral("VisitCount"));
  if (extraIntro) cells << c->ExtraValues()->Values(QStringLiteral("IntroCount"));
  for (int col = 0; col < cells.size(); ++col) GridResult->SetCells(col, row, cells[col]);
  // Column 0 carries a borrowed pointer to the customer, which EditCustomer reads back.
  GridResult->SetObjects(0, row, c);
}

void TFormCustomerSearchResult::ShowResult() {
  TCustomerSearchResult* r = SelectedResult();
  const bool extraCount = r && r->Option()->VisitCountInfo.Enabled;
  const bool extraIntro = r && r->Option()->IntroduceInfo.Enabled;
  // With only one of the two counts there are 19 columns, with both 20.
  const int columns = CsrFieldCount + (extraCount ? 1 : 0) + (extraIntro ? 1 : 0);
  const int count = r ? r->Customers()->Count() : 0;
  GridResult->SetColCount(columns);
  // One title row plus the customers, but at least 2, so that an empty result still has a blank
  // row under the title.
  GridResult->SetRowCount(std::max(2, count + 1));
  // The pointers are cleared along with the texts, so no row keeps a customer of the result shown
  // before, and EditCustomer finds null in a blank row.
  for (int row = 0; row < GridResult->RowCount(); ++row)
    for (int col = 0; col < columns; ++col) {
      GridResult->SetCells(col, row, QString());
      GridResult->SetObjects(col, row, nullptr);
    }
  const QStringList titles = CustomerSearchResultTitles();
  for (int col = 0; col < CsrFieldCount; ++col) GridResult->SetCells(col, 0, titles[col]);
  int extra = CsrFieldCount;
  if (extraCount) GridResult->SetCells(extra++, 0, titles[18]);
  if (extraIntro) GridResult->SetCells(extra++, 0, titles[19]);
  for (int i = 0; i < count; ++i) FillRow(i + 1, r->Customers()->GetItem(i), extraCount, extraIntro);
  ApplyDisplayFields();
  UpdateButtons();
}

void TFormCustomerSearchResult::ApplyDisplayFields() {
  for (int col = 0; col < GridResult->ColCount(); ++col) {
    // The count columns cannot be unticked; they are shown whenever the option brings them.
    const bool shown = col >= CsrFieldCount || FDisplayFields.contains(col);
    GridResult->SetColWidths(col, shown ? CsrColumns[std::min(col, 19)].Width : -1);
  }
  // Names, kana, postal codes, addresses, telephone numbers and mail addresses shown whole
  // (a long address up to a limit).
  struct TFit { int Col, Max; };
  // Hidden columns are passed over, since fitting one would give it a width again.
  for (const TFit fit : {TFit{1, 240}, TFit{2, 240}, TFit{4, 120}, TFit{5, 400}, TFit{6, 160}, TFit{8, 280}})
    if (FDisplayFields.contains(fit.Col)) FitColumnToTexts(GridResult, fit.Col, CsrColumns[fit.Col].Width, fit.Max);
}

void TFormCustomerSearchResult::SetFieldVisible(int field, bool visible) {
  if (field < 0 || field >= CsrFieldCount) return;
  if (visible && !FDisplayFields.contains(field)) FDisplayFields << field;
  if (!visible) FDisplayFields.removeAll(field);
  // Keeps the stored text in ascending order. The grid does not depend on it, as columns are
  // hidden rather than moved.
  std::sort(FDisplayFields.begin(), FDisplayFields.end());
  // Changes the settings in memory only; the destructor saves them.
  if (Environment) {
    QStringList fields;
    for (int f : FDisplayFields) fields << QString::number(f);
    Environment->CustomerSearchResult.DisplayFields = fields.join(u',');
  }
  if (ListFields->item(field)) {
    // Setting the check mark would otherwise emit itemChanged and call this method again.
    const QSignalBlocker block(ListFields);
    ListFields->item(field)->setCheckState(visible ? Qt::Checked : Qt::Unchecked);
  }
  ApplyDisplayFields();
}

void TFormCustomerSearchResult::SortByColumn(int column) {
  TCustomerSearchResult* r = SelectedResult();
  if (!r || column < 0 || column >= GridResult->ColCount()) return;
  // The extra columns take the field numbers 18 and 19 whichever of them is shown.
  int field = column;
  // If only introductions are shown, a click on column 18 means field 19; with both counts, column
  // and field agree.
  if (column >= CsrFieldCount && !r->Option()->VisitCountInfo.Enabled) field = 19;
  // SortIndex holds the column + 1, negative for the reverse order.
  const int current = r->SortIndex();
  // A second click on the same column turns the order round: for column 3 the index goes 4, -4, 4.
  // Adding 1 lets column 0 carry a sign too.
  const bool reverse = current == field + 1;
  r->SetSortIndex(reverse ? -(field + 1) : field + 1);
  // The sort works on a copy because the comparison looks up cell texts by a customer's position
  // in the list. List and grid must stay unchanged until it is finished.
  QList<TCustomer*> customers;
  for (TCustomer* c : *r->Customers()) customers << c;
  const int textColumn = column;
  std::stable_sort(customers.begin(), customers.end(), [&](TCustomer* a, TCustomer* b) {
    const QVariant ka = CsrSortKey(a, field), kb = CsrSortKey(b, field);
    int cmp = 0;
    if (ka.isValid() && kb.isValid())
      cmp = ka.typeId() == QMetaType::QString ? CompareText(ka.toString(), kb.toString())
                                              : (ka.toDouble() < kb.toDouble() ? -1 : ka.toDouble() > kb.toDouble());
    else
      cmp = CompareText(GridResult->Cells(textColumn, r->Customers()->IndexOf(a) + 1),
                        GridResult->Cells(textColumn, r->Customers()->IndexOf(b) + 1));
    // Equal keys are ordered by ID, which is reversed along with the rest.
    if (cmp == 0) cmp = a->ID() - b->ID();
    return reverse ? cmp > 0 : cmp < 0;
  });
  const bool owns = r->Customers()->OwnsObjects();
  // Ownership is switched off while the list is emptied; otherwise Clear would free the very
  // customers about to be added again.
  r->Customers()->SetOwnsObjects(false);
  r->Customers()->Clear();
  for (TCustomer* c : customers) r->Customers()->AddItem(c, false);
  r->Customers()->SetOwnsObjects(owns);
  ShowResult();
}

void TFormCustomerSearchResult::RemoveResult(TCustomerSearchResult* result) {
  int index = -1;
  for (int i = 0; i < TabsMain->count(); ++i)
    if (reinterpret_cast<TCustomerSearchResult*>(TabsMain->tabData(i).value<quintptr>()) == result) index = i;
  if (index < 0) return;
  {
    // Keeps ShowResult from running in the middle of the removal; it is called once at the end.
    const QSignalBlocker block(TabsMain);
    TabsMain->removeTab(index);
    // The tab to the left is chosen: closing tab 2 selects 1, and closing tab 0 selects the new
    // first one.
    if (TabsMain->count() > 0) TabsMain->setCurrentIndex(std::max(0, index - 1));
  }
  FOpenResults->Remove(result);  // frees it
  ShowResult();
}

void TFormCustomerSearchResult::CloseResult() {
  if (TCustomerSearchResult* r = SelectedResult()) RemoveResult(r);
}

bool TFormCustomerSearchResult::SaveResult() {
  TCustomerSearchResult* r = SelectedResult();
  if (!r) return false;
  // An ID below 1 means the result has not been stored yet, so the dialog comes first. Cancelling
  // it returns false without an error message.
  if (r->ID() < 1 && !GetSearchResultSaveDlg()->Execute(r)) return false;
  if (GetDModuleCustomer()->SaveSearchResult(r) < 0) {
    ShowError(QStringLiteral("保存に失敗しました"));
    return false;
  }
  // The caption may have been changed in the dialog, so the tab takes it over again.
  TabsMain->setTabText(TabsMain->currentIndex(), u' ' + r->GetCaption() + u' ');
  return true;
}

void TFormCustomerSearchResult::ExportResult() {
  TCustomerSearchResult* r = SelectedResult();
  if (!r || !AskFunctionPassword()) return;
  QString fileName = r->GetCaption().trimmed() + QStringLiteral(".csv");
  if (!Dialogs().SaveFileDialog(QStringLiteral("エクスポート"),
                                QStringLiteral("CSVファイル(*.csv)|*.csv|全てのファイル|*.*"), fileName))
    return;
  // Writes the grid, so the file follows the order and texts on the screen. A result other than 0
  // means that writing failed.
  if (ExportGridToCsv(GridResult, fileName) != 0)
    ShowError(QStringLiteral("ファイル %1 に書き込めませんでした。保存先を確かめてください。").arg(fileName));
}

void TFormCustomerSearchResult::EditCustomer() {
  TCustomerSearchResult* r = SelectedResult();
  if (!r || !OnEditCustomer) return;
  const int row = GridResult->Row();
  auto* c = static_cast<TCustomer*>(GridResult->Objects(0, row));
  // A blank row has no customer. The shop is needed too, since customers are loaded by shop ID and
  // customer ID together.
  if (!c || !c->Shop) return;
  TDModuleCustomer* dm = GetDModuleCustomer();
  // The edit works on a freshly loaded copy, so a cancelled edit or a failed save leaves the
  // customer in the list as it was.
  auto full = TCustomer::New();
  if (!dm->LoadCustomer(c->Shop->ID(), c->ID(), full.get())) return;
  if (!OnEditCustomer(full.get())) return;
  if (dm->SaveCustomer(full.get(), false) < 0) {
    ShowError(QStringLiteral("保存に失敗しました"));
    return;
  }
  // The contents are copied into the existing object, so the pointers in the list and the grid
  // stay valid. Only this row is redrawn and the sort order is kept.
  c->Assign(full.get());
  FillRow(row, c, r->Option()->VisitCountInfo.Enabled, r->Option()->IntroduceInfo.Enabled);
}

// Buttons whose hook is not set stay disabled even when a result is open.
void TFormCustomerSearchResult::UpdateButtons() {
  TCustomerSearchResult* r = SelectedResult();
  for (TXvButton* b : {ButtonSave, ButtonClose, ButtonExport}) b->setEnabled(r != nullptr);
  ButtonRepeatSearch->setEnabled(r && !r->Option()->HasOwnSQL);
  ButtonEditCustomer->setEnabled(r && OnEditCustomer);
  ButtonDM->setEnabled(r && OnCreateDM);
  ButtonPrint->setEnabled(r && OnPrint);
}
