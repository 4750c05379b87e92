/*
 * Aggregates customer visits and sales over a period, ranks the customers by a chosen column and
 * passes a chosen span of ranks on to editing, mailing, saving, printing or export. A run loads
 * FAllItems and sorts it; ShowRanking then filters that list by staff and rank into the grid and
 * FShownItems, where grid row r matches FShownItems[r - 1]. The range commands depend on that
 * match: SelectRange turns ranks into FSelected and the FRange fields, and has to run before rows
 * are printed or exported. The sort column and direction are static, and also decide the figure
 * each shown customer carries in ListValue. Column visibility passes between the grid, the check
 * list CLBox1 and the saved environment setting.
 */
#include "customerlists/CustomerRanking.h"

#include "core/model/CustomerExInfoClasses.h"
#include "core/model/CustomerMasters.h"
#include "core/model/MenuClasses.h"
#include "core/model/ShopClasses.h"
#include "core/model/TaxRules.h"
#include "core/settings/VesmarEnvironments.h"
#include "customers/data/VesmarCustomerDm.h"
#include "customerlists/CustomerListHooks.h"
#include "customerlists/CustomerListPrint.h"
#include "customerlists/CustomerRankingPrint.h"
#include "customers/quicksearch/CustomerMask.h"
#include "customers/search/VesmarSearch.h"
#include "platform/db/DbSession.h"
#include "platform/rtl/Cp932.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/Formats.h"
#include "slips/queries/VesmarSlipQueries.h"
#include "slips/storage/VesmarSlipDm.h"
#include "ui/controls/StringGrid.h"
#include "ui/controls/VesmarDialogs.h"
#include "ui/dates/XvDatePicker.h"
#include "ui/forms/FormUtility.h"
#include "ui/printing/VesmarPrintDlg.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QListWidget>
#include <QMenu>
#include <QPointer>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <cmath>
#include <cstring>

namespace {

// The index in this table is the column number used by RankingCompareOnly, CellText,
// IsMoneyColumn, the sums in PrintRows and the saved GridCols setting. Moving a title means
// changing all of those together, and column numbers already saved would then point at other
// columns.
const char* const RankingTitles[TFormCustomerRanking::ColCount] = {
    "順位",         "ID",         "名前",       "来店回数",   "技術売上",       "店販売上", "総売上",
    "指名売上",     "技術単価",   "店販単価",   "総単価",     "紹介数",         "来店間隔", "最終来店日",
    "最終担当者名", "前回来店日", "総来店回数", "総技術売上", "総店販売上",     "性別",     "年齢",
    "ランク",       "郵便番号",   "住所",       "電話番号",   "メールアドレス", "誕生日"};

// A Currency difference in yen, rounded to the nearest (ties to even).
int RankingYenDiff(Currency a, Currency b) {
  // Raw holds ten-thousandths of a yen: a raw difference of 15000 is 1.5 and gives 2, while 5000
  // is 0.5 and gives 0. Amounts half a yen apart or closer therefore count as equal and go on to
  // the next sort key.
  return static_cast<int>(std::nearbyint(static_cast<double>(a.Raw() - b.Raw()) / 10000.0));
}

int RankingCompareText(const QString& a, const QString& b) {
  // Both texts are compared as upper-cased CP932 bytes, so "ab" and "AB" are equal and the order
  // follows the code page rather than Unicode.
  const QByteArray x = ToCp932(a).toUpper(), y = ToCp932(b).toUpper();
  const int c = std::memcmp(x.constData(), y.constData(), static_cast<size_t>(std::min(x.size(), y.size())));
  if (c != 0) return c < 0 ? -1 : 1;
  // With an equal common prefix the shorter text comes first, so "AB" sorts before "ABC" and an
  // empty text before any other.
  return x.size() < y.size() ? -1 : (x.size() > y.size() ? 1 : 0);
}

// These four readers give sorting the plain contact text. CellText reads the same values but
// passes them through CustomerDetailText, so the shown text need not equal the text that was
// sorted.
QString RankingPostNo(const TCustomer* c) { return c->Address()->GetPostNo(); }
QString RankingAddress(const TCustomer* c) { return c->Address()->GetFullAddress(); }
QString RankingTel(const TCustomer* c) { return c->Address()->GetTel(); }
QString RankingMail(const TCustomer* c) { return c->Address()->GetEmail(); }

// Returns a negative, zero or positive number for ascending order. A column without a case, such
// as the rank number in column 0, compares as equal and leaves the decision to the later keys in
// CompareRankingItems.
int RankingCompareOnly(const TCustomerRankingItem* a, const TCustomerRankingItem* b, int column) {
  switch (column) {
    case 1:
      return a->ID() - b->ID();
    case 2:
      return RankingCompareText(a->GetFullName(), b->GetFullName());
    case 3:
      return a->VisitCount - b->VisitCount;
    case 11:
      return a->IntroduceCount - b->IntroduceCount;
    case 16:
      return a->TotalVisitCount - b->TotalVisitCount;
    case 4:
      return RankingYenDiff(a->TechSales, b->TechSales);
    case 5:
      return RankingYenDiff(a->ItemSales, b->ItemSales);
    case 7:
      return RankingYenDiff(a->NamedSales, b->NamedSales);
    case 17:
      return RankingYenDiff(a->TotalTechSales, b->TotalTechSales);
    case 18:
      return RankingYenDiff(a->TotalItemSales, b->TotalItemSales);
    case 6:
      return RankingYenDiff(a->GetTotalSales(), b->GetTotalSales());
    case 8:
      return RankingYenDiff(a->GetAverageTechSales(), b->GetAverageTechSales());
    case 9:
      return RankingYenDiff(a->GetAverageItemSales(), b->GetAverageItemSales());
    case 10:
      return RankingYenDiff(a->GetAverageSales(), b->GetAverageSales());
    case 12:
      // Intervals are compared in whole days: 30.4 against 30.0 rounds to 0 and counts as a tie.
      return static_cast<int>(std::nearbyint(a->GetAverageCycle() - b->GetAverageCycle()));
    case 13:
      // Date values count days, with the time as a fraction, so 09:00 and 15:00 on one day differ
      // by 0.25 and tie.
      return static_cast<int>(std::nearbyint(a->MaxDate - b->MaxDate));
    case 15:
      return static_cast<int>(std::nearbyint(a->TotalMaxDate - b->TotalMaxDate));
    case 14:
      // Staff are ordered by ID, not by the name shown in the cell. A customer without staff sorts
      // below one with staff, and two without are equal.
      if (a->Staff && b->Staff) return a->Staff->ID() - b->Staff->ID();
      return a->Staff ? 1 : (b->Staff ? -1 : 0);
    case 19:
      return int(a->Sexuality) - int(b->Sexuality);
    case 20:
      return a->GetAge() - b->GetAge();
    case 21:
      // Ranks follow their own SortIndex instead of their caption; a customer without a rank sorts
      // lowest.
      if (a->Rank && b->Rank) return a->Rank->SortIndex() - b->Rank->SortIndex();
      return a->Rank ? 1 : (b->Rank ? -1 : 0);
    case 22:
      return RankingCompareText(RankingPostNo(a), RankingPostNo(b));
    case 23:
      return RankingCompareText(RankingAddress(a), RankingAddress(b));
    case 24:
      return RankingCompareText(RankingTel(a), RankingTel(b));
    case 25:
      return RankingCompareText(RankingMail(a), RankingMail(b));
    case 26:
      // The same argument is passed as in CellText, so the order follows the birthday text as it
      // is shown.
      return RankingCompareText(a->GetBirthdayText(QStringLiteral("null")),
                                b->GetBirthdayText(QStringLiteral("null")));
    default:
      return 0;
  }
}

QString RankingYmd(TDateTime d) { return FormatDateTime(QStringLiteral("yyyy/mm/dd"), d); }

}  // namespace

// Gives a repeatable order by comparing the chosen column, then a second figure, then shop and
// customer ID. For column 5 with equal item sales and visit counts of 4 and 2, the second step
// yields 2, so the customer with 4 visits ranks higher.
int CompareRankingItems(const TCustomerRankingItem* a, const TCustomerRankingItem* b, int column) {
  int r = RankingCompareOnly(a, b, column);
  // The second key is the visit count, except when visits are the chosen column; technical sales
  // take over there, because comparing visits again would settle nothing.
  if (r == 0) r = RankingCompareOnly(a, b, column == 3 ? 4 : 3);
  if (r == 0) {
    // Equal figures: the customer key keeps two runs in the same order.
    const int sa = a->Shop ? a->Shop->ID() : 0, sb = b->Shop ? b->Shop->ID() : 0;
    // Customer IDs are compared just when the shops match, and a customer without a shop counts as
    // shop 0.
    r = sa != sb ? sa - sb : a->ID() - b->ID();
  }
  return r;
}

// ---- the range dialog -----------------------------------------------------------------------

TRankingSelectDlg::TRankingSelectDlg(QWidget* parent) : TCustomSmallDlg(parent) {
  setObjectName(QStringLiteral("RankingSelectDlg"));
  setWindowTitle(QStringLiteral("顧客の選択"));
  SetHeaderText(QStringLiteral("顧客の選択"));
  resize(380, 300);
  auto* body = new QWidget(this);
  body->setGeometry(16, 56, 348, 190);
  auto* v = new QVBoxLayout(body);
  v->addWidget(new QLabel(QStringLiteral("処理をする顧客の選択方法"), body));
  // The position of a caption is its mode number: 0 all, 1 the top n, 2 up to the current row, 3 a
  // span of ranks. SelectRange branches on the same numbers, so the order must stay in step with
  // it.
  const char* captions[4] = {"全て選択", "上位から選択", "現在の選択位置まで選択", "任意の順位を選択"};
  for (int i = 0; i < 4; ++i) {
    Radios[i] = new QRadioButton(QString::fromUtf8(captions[i]), body);
    v->addWidget(Radios[i]);
    connect(Radios[i], &QRadioButton::clicked, this, [this, i] { RadioAllSelectClick(i); });
    // The input panels are created inside the loop so that the layout places each one directly
    // under its radio button.
    if (i == 1) {
      PanelTop = new QWidget(body);
      auto* h = new QHBoxLayout(PanelTop);
      h->addWidget(new QLabel(QStringLiteral("上位から"), PanelTop));
      SBoxCount = new QSpinBox(PanelTop);
      // The spin boxes accept the whole int range, so zero, negative and reversed spans can reach
      // SelectRange, which skips ranks that have no customer.
      SBoxCount->setRange(INT_MIN, INT_MAX);
      SBoxCount->setValue(100);
      h->addWidget(SBoxCount);
      h->addWidget(new QLabel(QStringLiteral("人選択"), PanelTop));
      v->addWidget(PanelTop);
    }
    if (i == 3) {
      PanelAny = new QWidget(body);
      auto* h = new QHBoxLayout(PanelAny);
      SBoxStart = new QSpinBox(PanelAny);
      SBoxStart->setRange(INT_MIN, INT_MAX);
      SBoxStart->setValue(1);
      SBoxEnd = new QSpinBox(PanelAny);
      SBoxEnd->setRange(INT_MIN, INT_MAX);
      SBoxEnd->setValue(100);
      h->addWidget(SBoxStart);
      h->addWidget(new QLabel(QStringLiteral("位から"), PanelAny));
      h->addWidget(SBoxEnd);
      h->addWidget(new QLabel(QStringLiteral("位まで"), PanelAny));
      v->addWidget(PanelAny);
    }
  }
  // Has to come after the loop, because SetMode touches the radio buttons and both panels.
  SetMode(0);
}

void TRankingSelectDlg::SetMode(int mode) {
  // A mode outside 0 to 3 falls back to 0, which keeps the index into Radios valid.
  FMode = mode < 0 || mode > 3 ? 0 : mode;
  // setChecked does not emit clicked, so this does not call back into RadioAllSelectClick.
  Radios[FMode]->setChecked(true);
  PanelTop->setVisible(FMode == 1);
  PanelAny->setVisible(FMode == 3);
}

void TRankingSelectDlg::RadioAllSelectClick(int tag) { SetMode(tag); }

int TRankingSelectDlg::GetFirstRank() const { return FMode == 3 ? SBoxStart->value() : 1; }

// Modes 0 and 2 return -1 because their end comes from the grid; SelectRange works it out and
// ignores this value.
int TRankingSelectDlg::GetLastRank() const {
  if (FMode == 1) return SBoxCount->value();
  if (FMode == 3) return SBoxEnd->value();
  return -1;
}

bool TRankingSelectDlg::Execute() { return ShowModal() == mrOk; }

TRankingSelectDlg* GetRankingSelectDlg() {
  // One dialog serves every call, so the mode and numbers last entered are still there the next
  // time. The QPointer turns null if the dialog is destroyed, and the next call then builds a new
  // one.
  static QPointer<TRankingSelectDlg> dialog;
  if (!dialog) {
    dialog = TCustomSmallDlg::Create<TRankingSelectDlg>();
    // A QPointer does not own its object, so deletion is tied to the application quitting.
    if (auto* app = QCoreApplication::instance())
      QObject::connect(app, &QCoreApplication::aboutToQuit, dialog.data(), &QObject::deleteLater);
  }
  return dialog;
}

// ---- the page -------------------------------------------------------------------------------

int TFormCustomerRanking::SortColumn = 3;
// -1 matches no column, so a header click made before any run sorts in descending order.
int TFormCustomerRanking::PrevSortColumn = -1;
bool TFormCustomerRanking::SortDescending = true;

QString TFormCustomerRanking::ColumnTitle(int column) {
  return column >= 0 && column < ColCount ? QString::fromUtf8(RankingTitles[column]) : QString();
}

// These are the columns CellText converts for tax, and GetSortTitle adds the tax type to their
// titles. Both must agree on the set.
bool TFormCustomerRanking::IsMoneyColumn(int c) { return (c >= 4 && c <= 10) || c == 17 || c == 18; }

// The two dates (13 and 15) count as text here, while ID, visit interval and age do not.
bool TFormCustomerRanking::IsTextColumn(int c) {
  return c == 2 || c == 13 || c == 14 || c == 15 || c == 19 || (c >= 21 && c <= 26);
}

TFormCustomerRanking::TFormCustomerRanking(QWidget* parent)
    : TFormCustomChild(parent),
      FAllItems(std::make_unique<TCustomerRankingItemList>(true)),
      FSelected(std::make_unique<TCustomerList>(false)) {
  // Creates the widgets and connects their signals. The combos and rank menus stay empty until
  // FormCreate fills them, which needs these widgets to exist.
  setObjectName(QStringLiteral("FormCustomerRanking"));
  SetCaption(QStringLiteral("顧客ランキング"));
  auto* v = new QVBoxLayout(ClientArea);
  auto* period = new QHBoxLayout();
  period->addWidget(new QLabel(QStringLiteral("集計期間　開始日"), ClientArea));
  DBoxStartDate = new TXvDatePicker(ClientArea);
  period->addWidget(DBoxStartDate);
  period->addWidget(new QLabel(QStringLiteral("～　終了日"), ClientArea));
  DBoxEndDate = new TXvDatePicker(ClientArea);
  period->addWidget(DBoxEndDate);
  // The choices on a row of their own below the period: one row holds them all only on a
  // screen much wider than a counter PC's.
  auto* filters = new QHBoxLayout();
  filters->setSpacing(3);
  const auto combo = [this, filters](const char* caption, const char* name) {
    filters->addWidget(new QLabel(QString::fromUtf8(caption), ClientArea));
    auto* c = new QComboBox(ClientArea);
    c->setObjectName(QString::fromLatin1(name));
    c->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    c->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
    filters->addWidget(c);
    return c;
  };
  ComboVisitType = combo("来店種別", "ComboVisitType");
  ComboStaff = combo("担当者", "ComboStaff");
  ComboTaxType = combo("金額", "ComboTaxType");
  ComboCustomerRank = combo("顧客ランク", "ComboCustomerRank");
  ButtonRun = new TXvButton(ClientArea);
  ButtonRun->SetCaption(QStringLiteral("集計実行"));
  period->addWidget(ButtonRun);
  ButtonClearCustomerRank = new TXvButton(ClientArea);
  ButtonClearCustomerRank->SetCaption(QStringLiteral("顧客ランクをクリア"));
  period->addWidget(ButtonClearCustomerRank);
  PanelOffice = new QWidget(ClientArea);
  auto* office = new QHBoxLayout(PanelOffice);
  office->addWidget(new QLabel(QStringLiteral("店舗"), PanelOffice));
  ComboShop = new QComboBox(PanelOffice);
  office->addWidget(ComboShop);
  period->addWidget(PanelOffice);
  period->addStretch(1);
  filters->addStretch(1);
  v->addLayout(period);
  v->addLayout(filters);
  auto* labels = new QHBoxLayout();
  LabelResult = new QLabel(ClientArea);
  LabelSort = new QLabel(ClientArea);
  labels->addWidget(LabelResult);
  labels->addWidget(LabelSort);
  v->addLayout(labels);
  auto* body = new QHBoxLayout();
  GridRanking = new TStringGrid(ClientArea);
  GridRanking->setObjectName(QStringLiteral("GridRanking"));
  body->addWidget(GridRanking, 1);
  // This grid stays hidden; CopyToPrintGrid fills it so that a print can have a total row without
  // touching the grid on screen.
  GridForPrint = new TStringGrid(ClientArea);
  GridForPrint->setObjectName(QStringLiteral("GridForPrint"));
  GridForPrint->setVisible(false);
  CLBox1 = new QListWidget(ClientArea);
  // A maximum width of 0 keeps the check list out of sight while it still holds the column state.
  // ButtonSelectFields switches it between 0 and 160.
  CLBox1->setMaximumWidth(0);
  body->addWidget(CLBox1);
  v->addLayout(body, 1);

  const auto tool = [this](const char* caption, const char* name) {
    auto* b = new TXvButton(ToolBar);
    b->SetCaption(QString::fromUtf8(caption));
    b->setObjectName(QString::fromLatin1(name));
    return b;
  };
  ButtonEditCustomer = tool("顧客編集", "ButtonEditCustomer");
  ButtonDM = tool("DM作成", "ButtonDM");
  ButtonPreview = tool("プレビュー", "ButtonPreview");
  ButtonPrint = tool("印刷", "ButtonPrint");
  ButtonSelectFields = tool("項目選択", "ButtonSelectFields");
  ButtonExport = tool("エクスポート", "ButtonExport");
  ButtonSaveAsSearchResult = tool("検索で保存", "ButtonSaveAsSearchResult");

  PopupTool = new QMenu(this);
  popApplyCustomerRankOnce = PopupTool->addMenu(QStringLiteral("顧客ランクの設定"));
  popApplyCustomerRank = PopupTool->addMenu(QStringLiteral("範囲を指定して顧客ランクを設定..."));

  connect(ButtonRun, &TXvButton::clicked, this, [this] { ButtonRunClick(); });
  connect(ButtonClearCustomerRank, &TXvButton::clicked, this, [this] { ButtonClearCustomerRankClick(); });
  connect(ButtonEditCustomer, &TXvButton::clicked, this, [this] { ButtonEditCustomerClick(); });
  connect(ButtonDM, &TXvButton::clicked, this, [this] { ButtonDMClick(); });
  connect(ButtonPreview, &TXvButton::clicked, this, [this] { ButtonPreviewClick(); });
  connect(ButtonPrint, &TXvButton::clicked, this, [this] { ButtonPrintClick(); });
  connect(ButtonExport, &TXvButton::clicked, this, [this] { ButtonExportClick(); });
  connect(ButtonSaveAsSearchResult, &TXvButton::clicked, this, [this] { ButtonSaveAsSearchResultClick(); });
  connect(ButtonSelectFields, &TXvButton::clicked, this,
          [this] { CLBox1->setMaximumWidth(CLBox1->maximumWidth() > 4 ? 0 : 160); });
  connect(ComboVisitType, &QComboBox::currentIndexChanged, this, [this] { ComboVisitTypeChange(); });
  connect(ComboTaxType, &QComboBox::currentIndexChanged, this, [this] { ComboTaxTypeChange(); });
  // The staff and rank filters work on the list already loaded, so a redraw is enough and nothing
  // is queried again. Before the first run there is nothing to redraw.
  connect(ComboStaff, &QComboBox::currentIndexChanged, this, [this] {
    if (FAllItems->Count() > 0) ShowRanking();
  });
  connect(ComboCustomerRank, &QComboBox::currentIndexChanged, this, [this] {
    if (FAllItems->Count() > 0) ShowRanking();
  });
  // Changing the shop just records it: the ranking on screen stays as it is, and the next run or
  // rank clearing uses the new shop.
  connect(ComboShop, &QComboBox::currentIndexChanged, this, [this](int i) {
    FShop = i >= 0 ? static_cast<TShop*>(ComboShop->itemData(i).value<void*>()) : nullptr;
  });
  // itemChanged also fires when code sets a check state, which is why ShowRanking and
  // ApplyGridCols block the list's signals while they fill it.
  connect(CLBox1, &QListWidget::itemChanged, this,
          [this](QListWidgetItem* item) { CLBox1ClickCheck(CLBox1->row(item)); });
  GridRanking->OnDblClick = [this](QObject*) { ButtonEditCustomerClick(); };
  GridRanking->OnMouseDown = [this](QObject*, Qt::MouseButton button, Qt::KeyboardModifiers, int x, int y) {
    // A run sets an override cursor, so clicks that arrive while one is active are dropped rather
    // than sorting or opening the menu on a list being rebuilt.
    if (QGuiApplication::overrideCursor()) return;
    int col = 0, row = 0;
    if (!GridRanking->MouseToCell(x, y, col, row)) return;
    // Row 0 is the title row, where a press of any button sorts. Elsewhere the right button opens
    // the rank menu, whose single-customer entries act on the grid's current row through
    // CurrentItem.
    if (row == 0 && col >= 0 && col < ColCount) {
      SortByColumn(col);
      ShowRanking();
    } else if (button == Qt::RightButton) {
      PopupTool->popup(GridRanking->mapToGlobal(QPoint(x, y)));
    }
  };
}

TFormCustomerRanking::~TFormCustomerRanking() {
  // The check list still exists at this point, so the column choice can be read from it and kept
  // for the next time the page is opened.
  StoreGridCols();
  if (Environment) SetTotalTaxType(QStringLiteral("FormCustomerRanking"), FTaxDisplayType);
}

void TFormCustomerRanking::FormCreate() {
  TFormCustomChild::FormCreate();
  // Administrators may pick a shop; for other users the shop panel is hidden and its combo
  // disabled, leaving the preselected shop in force.
  const bool admin = Environment && Environment->HasRole(akAdmin);
  PanelOffice->setVisible(admin);
  ComboShop->setEnabled(admin);
  // Signals are blocked while the combo is filled, so the handler that sets FShop does not run;
  // FShop is assigned explicitly once the selection is final.
  ComboShop->blockSignals(true);
  int current = 0;
  if (ShopList)
    for (TShop* s : *ShopList)
      if (s->GetEnabled()) {
        // The count before adding is the index the new entry will get. If the current shop is not
        // among the enabled ones, the index stays 0.
        if (s == CurrentShop) current = ComboShop->count();
        ComboShop->addItem(s->GetCaption(), QVariant::fromValue<void*>(s));
      }
  ComboShop->setCurrentIndex(admin ? 0 : current);
  ComboShop->blockSignals(false);
  FShop = ComboShop->count() > 0 ? static_cast<TShop*>(ComboShop->currentData().value<void*>()) : nullptr;

  ComboVisitType->blockSignals(true);
  // A null pointer as item data stands for the entry without a restriction; the run and
  // FillStaffCombo test for it.
  ComboVisitType->addItem(QStringLiteral("全て"), QVariant::fromValue<void*>(nullptr));
  if (VisitTypeList)
    for (TVisitType* t : *VisitTypeList)
      ComboVisitType->addItem(t->GetCaption(), QVariant::fromValue<void*>(t));
  ComboVisitType->setCurrentIndex(0);
  ComboVisitType->blockSignals(false);
  // Needs the visit type combo to be filled first, since the staff offered depend on the type
  // selected there.
  FillStaffCombo();

  // The period starts out as January 1 of the current year up to today.
  DBoxStartDate->SetDate(EncodeDate(YearOf(Date()), 1, 1));
  DBoxEndDate->SetDate(Date());
  LabelResult->clear();
  LabelSort->clear();
  InitGrid();
  // The sort state is static and would otherwise carry over from an earlier page, so a new page
  // resets it to visit count, highest first.
  SortColumn = 3, SortDescending = true, PrevSortColumn = -1;

  ComboTaxType->blockSignals(true);
  // The item data, 1 or 2, is the tax display type that ComboTaxTypeChange reads back; the combo
  // index is one lower.
  ComboTaxType->addItem(GetTaxTypeName(1, 1) + QStringLiteral("表示"), 1);
  ComboTaxType->addItem(GetTaxTypeName(2, 2) + QStringLiteral("表示"), 2);
  // Read under the same key the destructor writes. Without an environment the display type is 2.
  FTaxDisplayType = Environment ? GetTotalTaxType(QStringLiteral("FormCustomerRanking")) : 2;
  ComboTaxType->setCurrentIndex(FTaxDisplayType == 1 ? 0 : 1);
  ComboTaxType->blockSignals(false);

  ComboCustomerRank->blockSignals(true);
  ComboCustomerRank->addItem(QStringLiteral("全て"), QVariant::fromValue<void*>(nullptr));
  popApplyCustomerRankOnce->clear();
  popApplyCustomerRank->clear();
  if (CustomerRankList)
    for (int i = 0; i < CustomerRankList->Count(); ++i) {
      TNumberedObject* r = CustomerRankList->GetItem(i);
      ComboCustomerRank->addItem(r->GetCaption(), QVariant::fromValue<void*>(r));
      // The menu actions capture the ID and look the rank up again when triggered, whereas the
      // combo keeps the pointer because ShowRanking compares ranks by identity.
      const int id = r->ID();
      popApplyCustomerRankOnce->addAction(r->GetCaption(), this, [this, id] { ApplyCustomerRankOnce(id); });
      popApplyCustomerRank->addAction(r->GetCaption(), this, [this, id] { ApplyCustomerRank(id); });
    }
  ComboCustomerRank->setCurrentIndex(0);
  ComboCustomerRank->blockSignals(false);
  KeepComboEntriesWhole(ComboCustomerRank);
  ButtonClearCustomerRank->setVisible(Environment && Environment->CustomerRanking.EnabledClearCustomerRank);
}

void TFormCustomerRanking::InitGrid() {
  GridRanking->SetColCount(ColCount);
  // One title row and one empty row: the grid keeps this minimum even when there are no customers.
  GridRanking->SetRowCount(2);
  GridRanking->SetFixedRows(1);
  // Rank number, ID and name stay in place while the rest scrolls. These same three columns cannot
  // be unticked in CLBox1 and are fixed in the print dialog.
  GridRanking->SetFixedCols(3);
  GridRanking->SetDefaultColWidth(60);
  GridRanking->SetColWidths(0, 40);
  GridRanking->SetColWidths(1, 40);
  GridRanking->SetColWidths(2, 80);
  for (int c = 0; c < ColCount; ++c) GridRanking->SetCells(c, 0, ColumnTitle(c));
  // Each title in its whole ("最終担当者名", "メールアドレス").
  for (int c = 3; c < ColCount; ++c)
    GridRanking->SetColWidths(c, GridValueWidth(GridRanking, ColumnTitle(c), GridRanking->DefaultColWidth()));
}

void TFormCustomerRanking::FillStaffCombo() {
  auto* type = static_cast<TVisitType*>(ComboVisitType->currentData().value<void*>());
  // Without the block, clearing and refilling would trigger ShowRanking through the staff handler
  // with a half-filled combo. It also means the shown ranking is not refiltered here.
  ComboStaff->blockSignals(true);
  ComboStaff->clear();
  ComboStaff->addItem(QStringLiteral("（指定なし）"), QVariant::fromValue<void*>(nullptr));
  if (AllStaffList)
    for (TStaff* s : *AllStaffList)
      if (!type || s->HasVisitType(type))
        ComboStaff->addItem(s->GetFullName(), QVariant::fromValue<void*>(s));
  ComboStaff->setMaxVisibleItems(ComboStaff->count());
  ComboStaff->setCurrentIndex(0);
  ComboStaff->blockSignals(false);
  KeepComboEntriesWhole(ComboStaff);
}

void TFormCustomerRanking::ComboVisitTypeChange() { FillStaffCombo(); }

void TFormCustomerRanking::ComboTaxTypeChange() {
  const int type = ComboTaxType->currentData().toInt();
  // Choosing the type already in use needs no redraw.
  if (type == FTaxDisplayType) return;
  FTaxDisplayType = type;
  // Amounts are converted when a cell is written, so a redraw suffices: neither a new run nor a
  // new sort is needed.
  ShowRanking();
}

void TFormCustomerRanking::ButtonRunClick() {
  if (ComboVisitType->currentIndex() < 0) return;
  // The destructor brings back the cursor and the button on every way out, including an exception
  // from the database calls. The disabled button also prevents a second run from starting inside
  // the first.
  struct RankingRunGuard {
    explicit RankingRunGuard(TXvButton* b) : Button(b) {
      Button->setEnabled(false);
      QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~RankingRunGuard() {
      QGuiApplication::restoreOverrideCursor();
      Button->setEnabled(true);
    }
    TXvButton* Button;
  } guard(ButtonRun);
  auto* type = static_cast<TVisitType*>(ComboVisitType->currentData().value<void*>());
  const int shopID = FShop ? FShop->ID() : 0;
  TDModuleCustomer* cm = GetDModuleCustomer();
  // The period and visit type are passed here and not to LoadRankingItems, so the tables have to
  // be built before the items are loaded. The type is 0 when all visit types are chosen.
  cm->BuildRankingTables(shopID, type ? type->ID() : 0, DBoxStartDate->Date(), DBoxEndDate->Date(), false);
  // From here until ShowRanking, the grid and FShownItems still refer to the previous run's items,
  // so nothing in between may read them.
  FAllItems->Clear();
  cm->LoadRankingItems(FAllItems.get(), FShop, false);
  uint8_t taxType = 0;
  // Fills FTaxRate for the same shop and period as the run; CellText needs it to convert amounts.
  GetTaxTypeOfPeriod(*GetDModuleSlip(), shopID, shopID, DBoxStartDate->Date(), DBoxEndDate->Date(), 0,
                     taxType, FTaxRate);
  // The loaded amounts are treated as tax type 2, the starting point for every conversion in
  // CellText.
  FStoredTaxType = 2;
  // A new run keeps the direction the user chose; a click on the header of the order shown
  // then reverses it.
  PrevSortColumn = SortColumn;
  // Sorting comes before showing, because ShowRanking numbers the rows in list order.
  SortItems();
  ShowRanking();
}

void TFormCustomerRanking::SortItems() {
  const int column = SortColumn;
  const bool descending = SortDescending;
  FAllItems->Sort([column, descending](const TNumberedObject* a, const TNumberedObject* b) {
    const int r = CompareRankingItems(static_cast<const TCustomerRankingItem*>(a),
                                      static_cast<const TCustomerRankingItem*>(b), column);
    // Negating the result reverses the tie-breaking keys as well, so descending order is the exact
    // mirror of ascending. Visits of 5 against 3 give 2, negated to -2, which puts the 5 first.
    return descending ? -r : r;
  });
}

void TFormCustomerRanking::SortByColumn(int column) {
  // A new column starts in descending order and a repeated click reverses it: clicking 6, 6, 4
  // sorts by 6 descending, 6 ascending, then 4 descending.
  SortDescending = column == PrevSortColumn ? !SortDescending : true;
  SortColumn = column;
  PrevSortColumn = column;
  SortItems();
}

QString TFormCustomerRanking::GetSortTitle() const {
  // Column 0 has no figure of its own, so it gives an empty title; the page title, report caption
  // and export file name then go without one.
  if (SortColumn <= 0 || SortColumn >= ColCount) return QString();
  QString title = ColumnTitle(SortColumn);
  if (IsMoneyColumn(SortColumn)) title += u'[' + GetTaxTypeName(FTaxDisplayType, 2) + u']';
  return title;
}

// Gives the text of a cell for the grid and for ListValue. Column 0 returns an empty string
// because FillRow writes the rank number itself.
QString TFormCustomerRanking::CellText(const TCustomerRankingItem* item, int column) const {
  const auto money = [this](Currency amount) {
    return FormatCurr(QStringLiteral(",0"),
                      PriceForTaxMode(FStoredTaxType, FTaxDisplayType, amount, FTaxRate));
  };
  // Averages can have fractions of a yen, so they are rounded before the tax conversion, with ties
  // going to the even number: 1234.5 becomes 1234 and 1235.5 becomes 1236.
  const auto roundYen = [](Currency c) {
    return Currency(static_cast<long long>(std::nearbyint(c.ToDouble())));
  };
  switch (column) {
    case 1:
      return QString::number(item->ID());
    case 2:
      return item->GetFullName();
    case 3:
      return FormatFloat(QStringLiteral(",0"), static_cast<double>(item->VisitCount));
    case 4:
      return money(item->TechSales);
    case 5:
      return money(item->ItemSales);
    case 6:
      return money(item->GetTotalSales());
    case 7:
      return money(item->NamedSales);
    case 8:
      return money(roundYen(item->GetAverageTechSales()));
    case 9:
      return money(roundYen(item->GetAverageItemSales()));
    case 10:
      return money(roundYen(item->GetAverageSales()));
    case 11:
      return FormatFloat(QStringLiteral(",0"), static_cast<double>(item->IntroduceCount));
    case 12:
      // The format drops an empty decimal: 30 shows as "30日" and 30.5 as "30.5日".
      return FormatFloat(QStringLiteral("0.#"), static_cast<double>(item->GetAverageCycle())) +
             QStringLiteral("日");
    case 13:
      // Values below 30, including 0, are not shown as dates, so the cell stays blank.
      return item->MaxDate >= 30 ? RankingYmd(item->MaxDate) : QString();
    case 14:
      return item->Staff ? item->Staff->GetFullName() : QString();
    case 15:
      return item->TotalMaxDate >= 30 ? RankingYmd(item->TotalMaxDate) : QString();
    case 16:
      return FormatFloat(QStringLiteral(",0"), static_cast<double>(item->TotalVisitCount));
    case 17:
      return money(item->TotalTechSales);
    case 18:
      return money(item->TotalItemSales);
    case 19:
      return item->GetSexName() + QStringLiteral("性");
    case 20:
      return item->GetAge() > 0 ? item->GetAgeText(1) : QString();
    case 21:
      return item->Rank ? item->Rank->GetCaption() : QString();
    case 22:
      return CustomerDetailText(TCustomerDetail::PostNo, RankingPostNo(item));
    case 23:
      return CustomerDetailText(TCustomerDetail::Address, RankingAddress(item));
    case 24:
      return CustomerDetailText(TCustomerDetail::Tel, RankingTel(item));
    case 25:
      return CustomerDetailText(TCustomerDetail::Email, RankingMail(item));
    case 26:
      return item->GetBirthdayText(QStringLiteral("null"));
    default:
      return QString();
  }
}

void TFormCustomerRanking::FillRow(int row, TCustomerRankingItem* item) {
  GridRanking->SetCells(0, row, QString::number(row));
  // The item is attached to column 0 alone. CurrentItem, PrintRows and ExportRange look there to
  // find a row's customer or to recognise an empty row.
  GridRanking->SetObjects(0, row, item);
  for (int c = 1; c < ColCount; ++c) GridRanking->SetCells(c, row, CellText(item, c));
}

// Rebuilds the grid from FAllItems with the current filters but without sorting, so callers that
// change the order must call SortItems first.
void TFormCustomerRanking::ShowRanking() {
  const QString sortTitle = GetSortTitle();
  SetTitle(QStringLiteral("顧客ランキング ") + sortTitle);
  auto* staff = static_cast<TStaff*>(ComboStaff->currentData().value<void*>());
  TNumberedObject* rank = ComboCustomerRank->currentIndex() >= 1
                              ? static_cast<TNumberedObject*>(ComboCustomerRank->currentData().value<void*>())
                              : nullptr;
  // The ticks are saved before CLBox1 is rebuilt with everything checked; ApplyGridCols reads them
  // back below. Without this step a redraw would lose the columns the user had just switched off.
  StoreGridCols();
  // Pointers are cleared along with the texts, so rows left over from a longer list do not keep
  // referring to earlier items.
  for (int r = 1; r < GridRanking->RowCount(); ++r)
    for (int c = 0; c < ColCount; ++c) {
      GridRanking->SetCells(c, r, QString());
      GridRanking->SetObjects(c, r, nullptr);
    }
  FShownItems.clear();
  int row = 0;
  for (int i = 0; i < FAllItems->Count(); ++i) {
    TCustomerRankingItem* item = FAllItems->GetItem(i);
    // The filter compares pointers, and a null staff or rank means no restriction.
    if (staff && item->Staff != staff) continue;
    if (rank && item->Rank != rank) continue;
    // Numbering counts customers that pass the filters, so the ranks run from 1 without gaps
    // within the filtered list.
    ++row;
    if (GridRanking->RowCount() <= row) GridRanking->SetRowCount(row + 1);
    FillRow(row, item);
    // Keeps this list in step with the grid: the customer just written to row r lands at index r -
    // 1, which is how SelectRange finds it.
    FShownItems << item;
    // The figure handed on with the customer.
    if (SortColumn <= 2)
      item->ListValue.clear();
    else if (SortColumn == 13 || SortColumn == 15)
      item->ListValue = FormatDateTime(QStringLiteral("yyyy\"年\"mm\"月\"dd\"日\""),
                                       SortColumn == 13 ? item->MaxDate : item->TotalMaxDate);
    else if (SortColumn == 20)
      item->ListValue = item->GetAgeText(1);
    else
      item->ListValue = CellText(item, SortColumn);
  }
  // Five customers give 6 rows. None gives 2, leaving an empty row below the titles.
  GridRanking->SetRowCount(std::max(row + 1, 2));
  GridRanking->SetFixedRows(1);
  AutoSizeGridColumns(GridRanking, 60, false, 20, fsBold);
  // The widths are recorded after auto-sizing and before ApplyGridCols hides columns, so
  // CLBox1ClickCheck has a real width to restore.
  for (int c = 0; c < ColCount; ++c) FColWidths[c] = GridRanking->ColWidths(c);
  CLBox1->blockSignals(true);
  CLBox1->clear();
  for (int c = 0; c < ColCount; ++c) {
    auto* item = new QListWidgetItem(ColumnTitle(c), CLBox1);
    // The first three entries are not enabled, so the user cannot untick them.
    item->setFlags(c < 3 ? Qt::ItemIsUserCheckable : (Qt::ItemIsUserCheckable | Qt::ItemIsEnabled));
    item->setCheckState(Qt::Checked);
  }
  CLBox1->blockSignals(false);
  ApplyGridCols();
  GridRanking->setVisible(true);
  LabelResult->setText(FormatFloat(QStringLiteral(",0"), static_cast<double>(FShownItems.size())) +
                       QStringLiteral("人の顧客"));
  LabelSort->setText(QStringLiteral("ランキング項目：") + sortTitle);
}

void TFormCustomerRanking::ApplyGridCols() {
  const QString cols = Environment ? Environment->CustomerRanking.GridCols : QString();
  // An empty setting leaves all columns visible, as ShowRanking has just set them up.
  if (cols.trimmed().isEmpty()) return;
  const QStringList listed = cols.split(u',');
  CLBox1->blockSignals(true);
  for (int c = 0; c < ColCount; ++c) {
    // With "0,1,2,3,6" saved, columns 3 and 6 stay visible and the other columns from 4 on are
    // hidden. The first three are shown whether listed or not.
    const bool on = c < 3 || listed.contains(QString::number(c));
    CLBox1->item(c)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    // A width of -1 marks a hidden column, and ExportRange leaves out columns with a negative
    // width.
    if (!on) GridRanking->SetColWidths(c, -1);
  }
  CLBox1->blockSignals(false);
}

void TFormCustomerRanking::StoreGridCols() {
  // An empty check list means no ranking has been shown yet; storing it would overwrite the saved
  // choice with nothing.
  if (!Environment || CLBox1->count() == 0) return;
  QStringList checked;
  for (int c = 0; c < CLBox1->count(); ++c)
    if (CLBox1->item(c)->checkState() == Qt::Checked) checked << QString::number(c);
  Environment->CustomerRanking.GridCols = checked.join(u',');
  SaveCustomerRankingEnv(Environment->CustomerRanking);
}

void TFormCustomerRanking::CLBox1ClickCheck(int index) {
  if (index < 0 || index >= ColCount) return;
  GridRanking->SetColWidths(index, CLBox1->item(index)->checkState() == Qt::Checked ? FColWidths[index] : -1);
}

TCustomerRankingItem* TFormCustomerRanking::CurrentItem() const {
  const int r = GridRanking->Row();
  // Returns null on the title row and, because no item is attached there, on the empty row of an
  // empty ranking. Callers have to test for it.
  if (r < 1 || r >= GridRanking->RowCount()) return nullptr;
  return static_cast<TCustomerRankingItem*>(GridRanking->Objects(0, r));
}

// ---- ranges ----

void TFormCustomerRanking::SelectRange(int mode, int first, int last) {
  // Turns a mode and a pair of ranks into FSelected and the FRange fields. Mode 0 takes all rows,
  // and first and last matter just where the mode uses them.
  FSelected->Clear();
  const int rows = GridRanking->RowCount();
  int from = 1, to = rows - 1;
  if (mode == 1) to = last;
  if (mode == 2) to = GridRanking->Row();
  if (mode == 3) from = first, to = last;
  // The limits are stored unclipped, so they may lie outside the grid; PrintRows and the table
  // export clip them again.
  FRangeStart = from;
  FRangeEnd = to;
  FRangeMode = mode;
  for (int rank = from; rank <= to; ++rank) {
    const int i = rank - 1;
    // Ranks without a customer are skipped. With 3 customers shown and ranks 2 to 4 asked for,
    // customers 2 and 3 are selected. A last rank below the first selects none.
    if (i < 0 || i >= FShownItems.size()) continue;
    FSelected->AddItem(FShownItems[i], false);
  }
}

bool TFormCustomerRanking::SelectCustomers() {
  // The old range and selection are dropped before the dialog opens, so cancelling leaves nothing
  // selected instead of the previous choice.
  FRangeStart = FRangeEnd = -1;
  TRankingSelectDlg* dlg = GetRankingSelectDlg();
  FSelected->Clear();
  if (!dlg->Execute()) return false;
  SelectRange(dlg->Mode(), dlg->GetFirstRank(), dlg->GetLastRank());
  return true;
}

QList<QStringList> TFormCustomerRanking::PrintRows(bool withTotal) const {
  QList<QStringList> rows;
  rows << GridRanking->Rows(0);
  // The start is raised to 1 because the title row is already in the list, and the end is held
  // within the grid. Rows without an item are left out.
  for (int r = std::max(FRangeStart, 1); r <= FRangeEnd && r < GridRanking->RowCount(); ++r)
    if (GridRanking->Objects(0, r)) rows << GridRanking->Rows(r);
  if (withTotal) {
    // Columns that are not summed show "-", since averages, dates and ages have no meaningful
    // total.
    QStringList total(ColCount, QStringLiteral("-"));
    total[0] = total[1] = QString();
    total[2] = QStringLiteral("合計");
    for (int c : {3, 4, 5, 6, 7, 11, 16, 17, 18}) {
      long long sum = 0;
      // Adds up the cell texts, so the total matches the converted and rounded figures printed
      // above it: "1,200" and "800" give "2,000". StrToIntLoose therefore has to accept the
      // thousands separators. Index 0 holds the titles and is skipped.
      for (int i = 1; i < rows.size(); ++i) sum += StrToIntLoose(rows[i].value(c));
      total[c] = FormatFloat(QStringLiteral(",0"), static_cast<double>(sum));
    }
    rows << total;
  }
  return rows;
}

bool TFormCustomerRanking::ExportRange(const QString& fileName) {
  // Modes 0 to 2 start with the title row; mode 3 holds only its ranks.
  const int from = FRangeMode == 3 ? FRangeStart : 0;
  // Hidden columns are left out of both formats, so the file follows the columns on screen.
  TByteSet columns;
  for (int c = 0; c < ColCount; ++c)
    if (GridRanking->ColWidths(c) >= 0) columns.set(static_cast<size_t>(c));
  // The extension alone decides the format: ".db" in any letter case gives a table file,
  // everything else goes out as CSV.
  if (!fileName.endsWith(QStringLiteral(".db"), Qt::CaseInsensitive))
    return ExportGridRowsToCsv(GridRanking, fileName, from, FRangeEnd, columns) == 0;
  // A table file of the chosen rows and the shown columns, as the grid shows them.
  const QString temp = fileName + QStringLiteral(".part");
  // The table is written to a ".part" file, so an existing target stays untouched until the new
  // one is complete. A leftover from an interrupted export is removed first.
  QFile::remove(temp);
  try {
    {
      // The session lives in an inner block so that it is closed before the file is renamed; an
      // open file may refuse to be moved.
      auto session = TDbSession::OpenFile(temp, true);
      QStringList defs, marks;
      for (int c = 0; c < ColCount; ++c)
        if (columns.test(static_cast<size_t>(c))) {
          defs << TDbSession::QuoteIdent(ColumnTitle(c)) + QStringLiteral(" TEXT");
          // One placeholder for each exported column, so their number matches the values bound in
          // the INSERT.
          marks << QStringLiteral("?");
        }
      // The table is named after the file, so "a.b.db" gives a table "a.b". Quoting is needed
      // because the user is free to choose that name.
      const QString table = TDbSession::QuoteIdent(QFileInfo(fileName).completeBaseName());
      session->ExecNative(QStringLiteral("CREATE TABLE %1 (%2)").arg(table, defs.join(u',')));
      // Row 0 is not inserted: its titles have already become the column names.
      for (int r = std::max(FRangeStart, 1); r <= FRangeEnd && r < GridRanking->RowCount(); ++r) {
        if (!GridRanking->Objects(0, r)) continue;
        QVariantList values;
        for (int c = 0; c < ColCount; ++c)
          if (columns.test(static_cast<size_t>(c))) values << GridRanking->Cells(c, r);
        session->ExecNative(QStringLiteral("INSERT INTO %1 VALUES (%2)").arg(table, marks.join(u',')),
                            values);
      }
    }
    // QFile::rename does not overwrite an existing file, so the old one has to go first.
    QFile::remove(fileName);
    return QFile::rename(temp, fileName);
  } catch (const std::exception& e) {
    QFile::remove(temp);
    ShowError(QStringLiteral("ファイルを書き込めませんでした。保存先を確かめてください"));
    return false;
  }
}

void TFormCustomerRanking::ButtonExportClick() {
  TRankingSelectDlg* dlg = GetRankingSelectDlg();
  if (!dlg->Execute()) return;
  // Sets the FRange fields that ExportRange works from, so it has to come before the export.
  SelectRange(dlg->Mode(), dlg->GetFirstRank(), dlg->GetLastRank());
  // The password is asked before the save dialog; declining it ends the command with nothing
  // written.
  if (!AskFunctionPassword()) return;
  QString fileName = QStringLiteral("顧客ランキング-") + GetSortTitle() + QStringLiteral(".csv");
  if (!Dialogs().SaveFileDialog(
          QString(), QStringLiteral("CSVファイル(*.csv)|*.csv|Paradoxテーブル(*.db)|*.db|全てのファイル|*.*"),
          fileName))
    return;
  ExportRange(fileName);
}

// ---- commands on customers ----

void TFormCustomerRanking::ButtonEditCustomerClick() {
  TCustomerRankingItem* item = CurrentItem();
  if (!item || !CustomerListHooks().EditCustomer) return;
  TDModuleCustomer* cm = GetDModuleCustomer();
  // Loads the stored record into this same item before the editor opens on it. A customer without
  // a shop is looked up under shop 0.
  cm->LoadCustomer(item->Shop ? item->Shop->ID() : 0, item->ID(), item);
  if (!CustomerListHooks().EditCustomer(item)) return;
  if (cm->SaveCustomer(item, false) >= 1)
    FillRow(GridRanking->Row(), item);
  else
    ShowError(QStringLiteral("保存に失敗しました"));
}

void TFormCustomerRanking::ApplyCustomerRankOnce(int rankID) {
  TCustomerRankingItem* item = CurrentItem();
  if (!item || !CustomerRankList) return;
  TDModuleCustomer* cm = GetDModuleCustomer();
  cm->LoadCustomer(item->Shop ? item->Shop->ID() : 0, item->ID(), item);
  TNumberedObject* rank = CustomerRankList->FindByID(rankID);
  // An ID that is no longer in the rank list ends here, before the rank is changed or stored.
  if (!rank) return;
  item->Rank = rank;
  cm->SetCustomerRank(item, rank);
  // Just this row is refreshed; a customer who no longer matches the rank filter stays visible
  // until the next ShowRanking.
  FillRow(GridRanking->Row(), item);
}

void TFormCustomerRanking::ApplyCustomerRank(int rankID) {
  TNumberedObject* rank = CustomerRankList ? CustomerRankList->FindByID(rankID) : nullptr;
  // The checks run in order: the rank must exist before the range dialog opens, and at least one
  // customer must be selected before the question is asked.
  if (!rank || !SelectCustomers() || FSelected->Count() < 1) return;
  if (!ConfirmYesCancel(QStringLiteral("選択された") +
                        FormatFloat(QStringLiteral(",0"), static_cast<double>(FSelected->Count())) +
                        QStringLiteral("人の顧客ランクを「") + rank->GetCaption() +
                        QStringLiteral("」に設定します。\r\nよろしいですか？")))
    return;
  for (TCustomer* c : *FSelected) {
    // The rank is set on the object and also stored through the data module.
    c->Rank = rank;
    GetDModuleCustomer()->SetCustomerRank(c, rank);
  }
  // A full redraw is needed because the new rank can move customers out of, or into, the active
  // rank filter.
  ShowRanking();
}

void TFormCustomerRanking::ButtonClearCustomerRankClick() {
  if (!ConfirmYesCancel(QStringLiteral("すべての顧客の顧客ランクをクリアします。\r\nよろしいですか？")))
    return;
  GetDModuleCustomer()->ClearCustomerRanks(FShop);
  // The loaded items are reset to match the stored ranks, which saves a new run.
  for (int i = 0; i < FAllItems->Count(); ++i) FAllItems->GetItem(i)->Rank = nullptr;
  ShowRanking();
}

void TFormCustomerRanking::ButtonDMClick() {
  if (!SelectCustomers() || !CustomerListHooks().CreateDM) return;
  TCustomerList copies(true);
  // The hook gets a list of its own that ends with this method, so it must be done with the list
  // by the time it returns.
  for (const TCustomer* c : *FSelected) copies.AddItem(const_cast<TCustomer*>(c), true);
  // The last number follows the rule for ListValue: columns 0 to 2 have no figure to hand on and
  // pass 2, the others pass 1.
  CustomerListHooks().CreateDM(&copies, LabelSort->text(), GetSortTitle(), SortColumn > 2 ? 1 : 2, nullptr,
                               true);
}

void TFormCustomerRanking::ButtonSaveAsSearchResultClick() {
  if (!SelectCustomers()) return;
  // The sort label serves as a suggested heading, which the user can change; cancelling saves
  // nothing.
  QString heading = LabelSort->text();
  if (!Dialogs().InputQuery(QStringLiteral("検索結果として保存"), QStringLiteral("見出しを入力してください"),
                            heading))
    return;
  TCustomerSearchResult result;
  result.StoreResult = true;
  result.Option()->HasOwnSQL = true;
  result.SetKeepList(true);
  result.Loaded = true;
  result.SetCaption(heading);
  for (const TCustomer* c : *FSelected) result.Customers()->AddItem(const_cast<TCustomer*>(c), true);
  // The result is a local object, so whatever is to be kept must be stored during this call.
  GetDModuleCustomer()->SaveSearchResult(&result);
}

QString TFormCustomerRanking::ConditionText() const {
  // Reads the combos at the moment of the call and puts the visit type and staff captions behind
  // the customer count in the subtitles.
  return QStringLiteral("（来店種別:") + ComboVisitType->currentText() + QStringLiteral("  スタッフ:") +
         ComboStaff->currentText() + QStringLiteral("）");
}

void TFormCustomerRanking::ButtonPreviewClick() {
  if (!SelectCustomers()) return;
  TFormCustomerListPrint* report = GetFormCustomerListPrint();
  report->FTitle = Caption();
  report->FSubTitle = LabelResult->text() + ConditionText();
  report->FShowListValue = true;
  report->FListValueCaption = GetSortTitle();
  report->SetCustomers(FSelected.get());
  report->ExecutePreview();
  // The flag is switched off again so that a later use of the report does not show the ranking
  // figure.
  report->FShowListValue = false;
}

void TFormCustomerRanking::ButtonPrintClick() {
  // The range is chosen before the print dialog opens, because PrintRanking runs as its callback
  // and reads FSelected and the FRange fields.
  if (!SelectCustomers()) return;
  // The dialog asks for the function password itself where the setting locks customer
  // printing (TCustomerPrintDlg), before the preview and before the print.
  TCustomerRankingPrintDlg* dlg = GetCustomerRankingPrintDlg();
  // The log name stays empty when no log directory is set.
  dlg->LogFileName = Environment && !Environment->LogDir.isEmpty()
                         ? IncludeTrailingPathDelimiter(Environment->LogDir) + QStringLiteral("CustomerPrint.log")
                         : QString();
  dlg->Param->Orientation = 0;
  dlg->Param->JobTitle = Title();
  dlg->OnPreview = [this](TVesmarCustomPrintDlg* sender, TVesmarPrintParam* param) { PrintRanking(sender, param); };
  // Preview and print share one handler; param->Preview tells it which was asked for.
  dlg->OnPrint = dlg->OnPreview;
  QStringList titles;
  // CLBox1 lists all columns in order, so positions in the dialog's field list are column numbers.
  for (int i = 0; i < CLBox1->count(); ++i) titles << CLBox1->item(i)->text();
  dlg->SetFieldItems(titles);
  dlg->SetFixedCount(3);
  dlg->SetTotalEnabled(true);
  // Without an environment the dialog starts from default settings.
  const TCustomerRankingEnv& env = Environment ? Environment->CustomerRanking : TCustomerRankingEnv();
  dlg->SetPrintType(env.PrintType);
  dlg->SetShowTotal(env.ShowTotal);
  dlg->SetPrintCols(env.PrintCols);
  dlg->Execute();
}

void TFormCustomerRanking::PrintRanking(TVesmarCustomPrintDlg* sender, TVesmarPrintParam* param) {
  // The cast relies on ButtonPrintClick attaching this handler to a TCustomerRankingPrintDlg.
  auto* dlg = static_cast<TCustomerRankingPrintDlg*>(sender);
  const QString subTitle = LabelResult->text() + ConditionText();
  // Type 0 prints the customers in FSelected as a list with the ranking figure; the other types
  // print grid rows through GridForPrint.
  if (dlg->PrintType() == 0) {
    TFormCustomerListPrint* report = GetFormCustomerListPrint();
    report->FTitle = Caption();
    report->FSubTitle = subTitle;
    report->FShowListValue = true;
    report->FListValueCaption = GetSortTitle();
    report->SetCustomers(FSelected.get());
    // A guard object switches the value column off again even if the preview or print throws.
    struct RankingValueColumnOff {
      TFormCustomerListPrint* Report;
      ~RankingValueColumnOff() { Report->FShowListValue = false; }
    } off{report};
    if (param->Preview)
      report->Preview();
    else
      report->Print();
  } else {
    // The total row follows the choice made in the dialog for this print.
    CopyToPrintGrid(dlg->GetShowTotal());
    TFormCustomerRankingPrint* report = GetFormCustomerRankingPrint();
    report->FTitle = Caption();
    report->FSubTitle = subTitle;
    report->SetGrid(GridForPrint);
    report->SetPrintCols(dlg->GetPrintCols());
    report->SetShowRankNo(true);
    if (param->Preview)
      report->Preview();
    else
      report->Print();
  }
  if (Environment) {
    // The choices are saved from inside the callback, so a preview already makes them the starting
    // values of the next print dialog.
    Environment->CustomerRanking.PrintType = static_cast<uint8_t>(dlg->PrintType());
    Environment->CustomerRanking.ShowTotal = dlg->GetShowTotal();
    Environment->CustomerRanking.PrintCols = dlg->GetPrintCols();
    SaveCustomerRankingEnv(Environment->CustomerRanking);
  }
}

void TFormCustomerRanking::CopyToPrintGrid(bool showTotal) {
  // All columns are copied, hidden ones included; SetPrintCols later picks those to print.
  const QList<QStringList> rows = PrintRows(showTotal);
  GridForPrint->SetColCount(GridRanking->ColCount());
  GridForPrint->SetRowCount(static_cast<int>(rows.size()));
  // QList::value returns an empty string past the end, so a row shorter than the grid gives blank
  // cells.
  for (int r = 0; r < rows.size(); ++r)
    for (int c = 0; c < GridForPrint->ColCount(); ++c) GridForPrint->SetCells(c, r, rows[r].value(c));
}

TFormCustomerRanking* GetFormCustomerRanking() {
  // One page is shared by all callers. The QPointer turns null when the page is destroyed, and the
  // next call creates a new one.
  static QPointer<TFormCustomerRanking> page;
  if (!page) page = CreateChildPage<TFormCustomerRanking>();
  return page;
}

TCustomerListHooks& CustomerListHooks() {
  // Created on first use, so other modules can fill in the hooks at any time. This page tests
  // EditCustomer and CreateDM before calling them, since either may be unset.
  static TCustomerListHooks hooks;
  return hooks;
}
