/*
 * Shows sales, customer counts and optionally register money day by day, with subtotal rows and a
 * final total, and prints or exports the same grid. The handlers store the chosen shop, period,
 * visit type and tax mode in members, and Reload refills the grid for the current tab from them.
 * FillDailyList first collects grouped query results in hashes keyed by day number, then walks the
 * days, writes the cells and sums the cell texts for the subtotals. FormCreate sets period and
 * choices without loading, so a first fill needs RefreshPage or another path to Reload. Screen and
 * print take their cell colours from CellStyle.
 */
#include "backoffice/dailylist/FormDailyTotalList.h"

#include "analyses/data/VesmarAnalyzeDm.h"
#include "backoffice/common/PeriodMonthSteps.h"
#include "frontdesk/cashbook/DModuleCost.h"
#include "core/model/CustomerMasters.h"
#include "core/model/ShopClasses.h"
#include "core/model/TaxRules.h"
#include "core/settings/VesmarEnvironments.h"
#include "platform/db/DbQuery.h"
#include "platform/rtl/Formats.h"
#include "platform/rtl/StringList.h"
#include "reports/VesmarAnalyzeBaseTools.h"
#include "reports/VesmarAnalyzes.h"
#include "reports/VesmarCustomTermAnalyzeFm.h"
#include "slips/queries/VesmarSlipQueries.h"
#include "slips/storage/VesmarSlipDm.h"
#include "ui/controls/StringGrid.h"
#include "ui/controls/VesmarDialogs.h"
#include "ui/dates/XvDatePicker.h"
#include "ui/forms/FormUtility.h"
#include "ui/printing/CellPaint.h"
#include "ui/printing/VesmarGridPrinter.h"
#include "ui/printing/VesmarPrintDlg.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QTabBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// InitControls looks up the tax mode the page starts with under this key.
const QString kDailyListTaxKey = QStringLiteral("FormDailyTotalList");
// The three tool buttons ask for this position and the two after it, 9000 to 9002.
constexpr int kDailyListToolOrder = 9000;

// Without an Environment no role is held: the page then hides the shop choice and starts as for a
// user who is not front staff.
bool DailyListRole(int role) { return Environment && Environment->HasRole(role); }

// The marker object of subtotal and total rows (column 0).
void* DailyTotalRowMark() { return reinterpret_cast<void*>(static_cast<intptr_t>(1)); }

// The whole days of the date, with the time of day cut off. Query rows and the day loop must build
// their keys the same way, or a day's figures would not be found in the hashes.
int DailyDayKey(TDateTime date) { return static_cast<int>(std::floor(date)); }

QString DailyCount(long long value) { return FormatFloat(QStringLiteral(",0"), static_cast<double>(value)); }
QString DailyMoney(Currency value) { return FormatFloat(QStringLiteral(",0"), value.ToExtended()); }
// A plus is put before positive values, while zero stays bare and a negative value brings its own
// sign: 200 gives "+200", -1500 gives "-1,500".
QString DailySigned(long long value) { return (value > 0 ? QStringLiteral("+") : QString()) + DailyCount(value); }

// "2024年4月1日（月）".
QString DailyListDayText(TDateTime date) { return FormatDateTime(QStringLiteral("yyyy\"年\"m\"月\"d\"日（\"ddd\"）\""), date); }

// The figures of one day of the four queries.
struct TDailySales {
  // The amounts as the slips hold them, not yet in the page's tax mode. On a day of tax type 2
  // even the sums named without tax contain the tax, so the day's tax type must be looked at
  // before they are shown.
  Currency Tech, Item, TotalWithout, Tax, TotalWith, Card, Cash, Gift;
};
struct TDailyCustomers {
  int Customers = 0, TechCount = 0, Female = 0, ShopCustomers = 0, NextDates = 0;
};

// Fills whichever of the five parameters the statement names, so one routine serves statements
// with and without a visit type. The dates and shop range are read from the page at the time of
// the call.
void BindDailyParams(TQuery& q, const TFormDailyTotalList* page, int visitTypeID) {
  auto bind = [&q](const char* name, auto apply) {
    // A statement that lacks the parameter is left alone, as FindParam then gives null.
    if (TParam* p = q.Params().FindParam(QLatin1String(name))) apply(*p);
  };
  bind("STARTSHOPID", [page](TParam& p) { p.SetAsInteger(page->StartShopID); });
  bind("ENDSHOPID", [page](TParam& p) { p.SetAsInteger(page->EndShopID); });
  bind("START", [page](TParam& p) { p.SetAsDate(DateOf(page->StartDate)); });
  bind("END", [page](TParam& p) { p.SetAsDate(DateOf(page->EndDate)); });
  bind("VISITTYPEID", [visitTypeID](TParam& p) { p.SetAsInteger(visitTypeID); });
}

// Runs the statement and hands every row to read; the query is closed in every case.
template <class Read>
void RunDailyQuery(TQuery& q, const QString& sql, const TFormDailyTotalList* page, int visitTypeID, Read read) {
  // Declared before anything can throw, so its destructor also closes the query when Open or read
  // fails.
  TDataSetCloser closer(q);
  q.Close();
  q.SetSQLText(sql);
  BindDailyParams(q, page, visitTypeID);
  q.Open();
  // Each statement passed in must select a column named "Date", as the key handed to read is taken
  // from it.
  for (; !q.Eof(); q.Next()) read(q, DailyDayKey(q.FieldByName(QStringLiteral("Date")).AsDateTime()));
}

// The conditions of every statement (the alias's date and shop ranges).
QString DailyRange(const QString& alias) {
  // BETWEEN includes both ends, so the first and last day of the period and a range of one shop
  // (12 to 12) work without a special case.
  return QStringLiteral("%1.\"Date\" BETWEEN :START AND :END AND %1.ShopID BETWEEN :STARTSHOPID AND :ENDSHOPID")
      .arg(alias);
}

}  // namespace

// Sets each visible column to the widest of its design width, its headings and its longest texts.
// The design width is a minimum, and columns beyond the vector start from the grid's default
// width.
void TFormDailyTotalList::FitColumns(const std::vector<int>& design) {
  TStringGrid* grid = GridData;
  const QFontMetrics fm(grid->font());
  for (int c = 0; c < grid->ColCount(); ++c) {
    // A negative width marks a hidden column. Hiding must therefore come before this call, and a
    // column that shall reappear needs a normal width again first.
    if (grid->ColWidths(c) < 0) continue;
    int width = c < static_cast<int>(design.size()) ? design[static_cast<size_t>(c)] : grid->DefaultColWidth();
    // The headings, then of the other rows the longest texts (numbers of one length are about
    // as wide; a year's rows are not measured one by one).
    QStringList longest;
    // Example: for "1,200", "980", "3,400" the first text sets the length to 5, the second is
    // shorter and is passed over, the third joins the first, and two texts are measured. At most 8
    // different texts of the greatest length are kept.
    qsizetype length = 0;
    for (int r = 0; r < grid->RowCount(); ++r) {
      const QString text = grid->Cells(c, r);
      if (r < grid->FixedRows()) {
        width = std::max(width, fm.horizontalAdvance(text + QStringLiteral("  ")) + 4);
      } else if (text.size() > length) {
        // A longer text drops the shorter ones collected so far.
        length = text.size();
        longest = {text};
      } else if (text.size() == length && !longest.contains(text) && longest.size() < 8) {
        longest << text;
      }
    }
    // An empty cell can get into the list while the length is still 0, hence the check for empty
    // texts.
    for (const QString& text : longest)
      if (!text.isEmpty()) width = std::max(width, fm.horizontalAdvance(text + QStringLiteral("  ")) + 4);
    grid->SetColWidths(c, width);
  }
}

// ---- the subtotal rule -------------------------------------------------------------------------

bool IsDailyTotalRowDate(int rule, TDateTime day, TDateTime startDate, TDateTime endDate) {
  // This also covers -1, the index of a combo box without a selection.
  if (rule <= 0) return false;
  // Under the rules 1 to 9 the last day closes the block, so no days are left without a subtotal.
  // It is one condition with the others, so a last day that also fits the rule gets one row, not
  // two.
  const bool last = SameDate(day, endDate);
  if (rule == 1) return last || DayOf(day) == 10 || DayOf(day) == 20;
  // The days are counted from the start of the period, not of the month: from 5 April the 14th is
  // 14 - 5 + 1 = 10, so the first subtotal follows the 14th.
  if (rule == 2) return last || (DailyDayKey(day) - DailyDayKey(startDate) + 1) % 10 == 0;
  // DayOfWeek counts from Sunday = 1 to Saturday = 7, so rule 3 gives 1, Sunday, and rule 9 gives
  // 7, Saturday.
  if (rule <= 9) return last || DayOfWeek(day) == rule - 2;
  return false;
}

// ---- the page ----------------------------------------------------------------------------------

TFormDailyTotalList::TFormDailyTotalList(QWidget* parent)
    : TFormCustomChild(parent), Days(std::make_unique<TDateItemList>(true)) {
  setObjectName(QStringLiteral("FormDailyTotalList"));
  SetCaption(QStringLiteral("日集計一覧"));
  ButtonPreview = MakeAnalyzeToolButton(ToolBar, "ButtonPreview", QStringLiteral("プレビュー"),
                                        QStringLiteral("印刷イメージを表示します"), kDailyListToolOrder);
  // Only the print button is offered. Both buttons call the same handler, which goes through the
  // print dialog.
  ButtonPreview->hide();
  ButtonPrint = MakeAnalyzeToolButton(ToolBar, "ButtonPrint", QStringLiteral("印刷実行"),
                                      QStringLiteral("表示している情報を印刷します"), kDailyListToolOrder + 1);
  ButtonExport = MakeAnalyzeToolButton(ToolBar, "ButtonExport", QStringLiteral("エクスポート"),
                                       QStringLiteral("表示している情報を別形式のファイルとして保存します"),
                                       kDailyListToolOrder + 2);
  ButtonPreview->OnClick = [this](QObject*) { ButtonPreviewClick(); };
  ButtonPrint->OnClick = [this](QObject*) { ButtonPreviewClick(); };
  ButtonExport->OnClick = [this](QObject*) { ButtonExportClick(); };

  QWidget* frame = ClientArea;
  PanelTerm = new QWidget(frame);
  PanelTerm->setObjectName(QStringLiteral("PanelTerm"));
  auto* term = new QHBoxLayout(PanelTerm);
  term->setContentsMargins(8, 2, 8, 2);
  DBoxStartDate = MakeAnalyzePicker(PanelTerm, "DBoxStartDate");
  DBoxStartDate->setProperty("Tag", 0);
  DBoxEndDate = MakeAnalyzePicker(PanelTerm, "DBoxEndDate");
  DBoxEndDate->setProperty("Tag", 1);
  const TPeriodMonthButtons months = MakePeriodMonthButtons(
      PanelTerm, this, QStringLiteral("1ヶ月戻る"), QStringLiteral("1ヶ月進む"), 80,
      [this](QObject* sender) { ButtonPrevMonthClick(sender); }, [this] { ButtonMonthDirectClick(); });
  ButtonPrevMonth = months.Prev;
  ButtonNextMonth = months.Next;
  ButtonMonthDirect = months.Direct;
  PopupMonth = months.Popup;
  term->addWidget(MakeAnalyzeLabel(PanelTerm, "LabelTermStart", QStringLiteral("集計期間　開始日")));
  term->addWidget(DBoxStartDate);
  term->addWidget(MakeAnalyzeLabel(PanelTerm, "LabelTermEnd", QStringLiteral("～　終了日")));
  for (QWidget* w : std::initializer_list<QWidget*>{DBoxEndDate, ButtonPrevMonth, ButtonNextMonth, ButtonMonthDirect}) {
    // Freezes the size the control was made with, so that the layout does not stretch or squeeze
    // it. The start picker gets the same below.
    w->setFixedSize(w->size());
    term->addWidget(w);
  }
  DBoxStartDate->setFixedSize(DBoxStartDate->size());
  term->addStretch();
  DBoxStartDate->OnChange = [this](QObject* sender) { DBoxStartDateCloseUp(sender); };
  DBoxEndDate->OnChange = [this](QObject* sender) { DBoxStartDateCloseUp(sender); };

  PanelOption = new QWidget(frame);
  PanelOption->setObjectName(QStringLiteral("PanelOption"));
  auto* option = new QHBoxLayout(PanelOption);
  option->setContentsMargins(8, 2, 8, 2);
  PanelVisitType = new QWidget(PanelOption);
  PanelVisitType->setObjectName(QStringLiteral("PanelVisitType"));
  auto* visit = new QHBoxLayout(PanelVisitType);
  visit->setContentsMargins(0, 0, 0, 0);
  visit->addWidget(MakeAnalyzeLabel(PanelVisitType, "LabelVisitType", QStringLiteral("来店種別")));
  ComboVisitType = new QComboBox(PanelVisitType);
  ComboVisitType->setObjectName(QStringLiteral("ComboVisitType"));
  ComboVisitType->setMinimumWidth(120);
  visit->addWidget(ComboVisitType);
  visit->addSpacing(12);
  visit->addWidget(MakeAnalyzeLabel(PanelVisitType, "LabelInsertTotalRow", QStringLiteral("集計行")));
  ComboInsertTotalRow = new QComboBox(PanelVisitType);
  ComboInsertTotalRow->setObjectName(QStringLiteral("ComboInsertTotalRow"));
  // The position of an entry is the rule number IsDailyTotalRowDate expects, so entries may not be
  // reordered or inserted without changing that function.
  ComboInsertTotalRow->addItems({QStringLiteral("挿入しない"), QStringLiteral("月の10日、20日、月末に挿入"),
                                 QStringLiteral("指定期間で10日ごとに挿入"), QStringLiteral("週ごとに挿入（日曜の後）"),
                                 QStringLiteral("週ごとに挿入（月曜の後）"), QStringLiteral("週ごとに挿入（火曜の後）"),
                                 QStringLiteral("週ごとに挿入（水曜の後）"), QStringLiteral("週ごとに挿入（木曜の後）"),
                                 QStringLiteral("週ごとに挿入（金曜の後）"), QStringLiteral("週ごとに挿入（土曜の後）")});
  KeepComboEntriesWhole(ComboInsertTotalRow);
  visit->addWidget(ComboInsertTotalRow);
  visit->addSpacing(12);
  CBoxShowReg = new QCheckBox(QStringLiteral("レジ金を表示"), PanelVisitType);
  CBoxShowReg->setObjectName(QStringLiteral("CBoxShowReg"));
  visit->addWidget(CBoxShowReg);
  visit->addSpacing(12);
  visit->addWidget(MakeAnalyzeLabel(PanelVisitType, "LabelTaxType", QStringLiteral("金額")));
  ComboTaxType = new QComboBox(PanelVisitType);
  ComboTaxType->setObjectName(QStringLiteral("ComboTaxType"));
  ComboTaxType->setMinimumWidth(100);
  visit->addWidget(ComboTaxType);
  option->addWidget(PanelVisitType);
  PanelOffice = new QWidget(PanelOption);
  PanelOffice->setObjectName(QStringLiteral("PanelOffice"));
  auto* office = new QHBoxLayout(PanelOffice);
  office->setContentsMargins(12, 0, 0, 0);
  office->addWidget(MakeAnalyzeLabel(PanelOffice, "LabelShop", QStringLiteral("店舗")));
  ComboShop = new QComboBox(PanelOffice);
  ComboShop->setObjectName(QStringLiteral("ComboShop"));
  ComboShop->setMinimumWidth(160);
  office->addWidget(ComboShop);
  option->addWidget(PanelOffice);
  option->addStretch();
  // The activated signal of a combo box and the clicked signal of a check box come from the user's
  // action, not from setting the value in code, so filling the lists in InitControls does not
  // start these handlers.
  connect(ComboVisitType, qOverload<int>(&QComboBox::activated), this, [this](int) { ComboVisitTypeChange(); });
  connect(ComboInsertTotalRow, qOverload<int>(&QComboBox::activated), this, [this](int) { ComboInsertTotalRowChange(); });
  connect(CBoxShowReg, &QCheckBox::clicked, this, [this](bool) { CBoxShowRegClick(); });
  connect(ComboTaxType, qOverload<int>(&QComboBox::activated), this, [this](int) { ComboTaxTypeChange(); });
  connect(ComboShop, qOverload<int>(&QComboBox::activated), this, [this](int) { ComboShopChange(); });

  TabsMain = new QTabBar(frame);
  TabsMain->setObjectName(QStringLiteral("TabsMain"));
  TabsMain->addTab(QStringLiteral("客数と売上"));
  TabsMain->addTab(QStringLiteral("技術分類別"));
  TabsMain->setExpanding(false);
  GridData = new TStringGrid(frame);
  GridData->setObjectName(QStringLiteral("GridData"));
  // The grid draws no cells itself: OnDrawCell below paints text and background from CellStyle.
  GridData->SetDefaultDrawing(false);
  GridData->SetDefaultRowHeight(18);
  GridData->SetOptions(GridData->Options() & ~(goEditing | goRangeSelect));
  FormUtility()->AttachSelectRow(GridData);
  GridData->OnDrawCell = [this](QObject*, QPainter& canvas, int col, int row, const QRect& rect, TGridDrawState) {
    PaintShopDailyCell(canvas, rect, GridData->Cells(col, row), CellStyle(col, row, true), GridData->font());
  };
  // The current row is coloured across its whole width, so a move must repaint the old and the new
  // row and not just the two cells.
  GridData->OnSelectCell = [this](QObject*, int, int, bool&) { GridData->InvalidateGrid(); };
  GridData->OnTopLeftChanged = [this](QObject*) { GridData->InvalidateGrid(); };
  for (QScrollBar* bar : {GridData->horizontalScrollBar(), GridData->verticalScrollBar()})
    connect(bar, &QScrollBar::valueChanged, GridData, [this](int) { GridData->InvalidateGrid(); });
  // Connected after the tabs are added: the first tab added becomes current and signals it, which
  // would run a reload before the page has a period.
  connect(TabsMain, &QTabBar::currentChanged, this, [this](int) { TabsMainChange(); });

  auto* layout = new QVBoxLayout(frame);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(PanelTerm);
  layout->addWidget(PanelOption);
  layout->addWidget(TabsMain);
  layout->addWidget(GridData, 1);
}

TFormDailyTotalList::~TFormDailyTotalList() = default;

void TFormDailyTotalList::FormCreate() {
  TFormCustomChild::FormCreate();
  const TDateTime today = Date();
  StartDate = StartOfTheMonth(today);
  // EndOfTheMonth is the last moment of the month. DateOf takes it back to midnight, so that 30
  // April 23:59:59 becomes 30 April, like the dates SetPeriod stores.
  EndDate = DateOf(EndOfTheMonth(today));
  DBoxStartDate->SetDate(StartDate);
  DBoxEndDate->SetDate(EndDate);
  {
    // Without the blocker a change back to the first tab would call TabsMainChange and load data
    // while the page is still being set up.
    const QSignalBlocker block(TabsMain);
    TabsMain->setCurrentIndex(0);
  }
  InstallAnalyzeTabPainter(this);
  InitControls();
  CategoryTablesBuilt = false;
}

// Refills the choices and puts shop, visit type, subtotal rule and tax mode back to their starting
// values. It loads nothing, so the grid needs a Reload afterwards.
void TFormDailyTotalList::InitControls() {
  const bool office = DailyListRole(akOffice);
  PanelOffice->setVisible(office);
  ComboShop->setEnabled(office);
  {
    const QSignalBlocker block(ComboShop);
    ComboShop->clear();
    if (ShopList)
      for (TShop* shop : *ShopList)
        if (shop->GetEnabled()) AddItemObject(ComboShop, shop->GetCaption(), shop);
    // The entry with a null object stands for the sum over the shops. It comes last, so the first
    // entry is an enabled shop as long as there is one.
    AddItemObject(ComboShop, QStringLiteral("全店合計"), nullptr);
  }
  {
    const QSignalBlocker block(ComboVisitType);
    ComboVisitType->clear();
    // The null object here means no restriction by visit type, and matches the null VisitType set
    // below.
    AddItemObject(ComboVisitType, QStringLiteral("全て"), nullptr);
    if (VisitTypeList)
      for (TVisitType* v : *VisitTypeList) AddItemObject(ComboVisitType, v->GetCaption(), v);
    ComboVisitType->setCurrentIndex(0);
  }
  {
    const QSignalBlocker block(ComboInsertTotalRow);
    ComboInsertTotalRow->setCurrentIndex(0);
  }
  for (QComboBox* c : {ComboShop, ComboVisitType, ComboInsertTotalRow}) c->setMaxVisibleItems(ComboDropDownCount);
  VisitType = nullptr;
  // Front staff start on the current shop, even if they also hold the office role. Others start on
  // the first entry of the list, which is the sum over the shops when no shop is enabled.
  if (DailyListRole(akFront)) {
    SetShop(CurrentShop);
  } else {
    SetShop(nullptr);
    if (ComboShop->count() > 0) SetShop(static_cast<TShop*>(ItemObject(ComboShop, 0)));
  }
  Landscape = 1;
  {
    const QSignalBlocker block(ComboTaxType);
    ComboTaxType->clear();
    // The entries carry the mode numbers 1 and 2 as their objects. ComboTaxTypeChange reads the
    // mode from there and not from the position in the list.
    AddItemObject(ComboTaxType, GetTaxTypeName(1, 1) + QStringLiteral("表示"), ListNumberObject(1));
    AddItemObject(ComboTaxType, GetTaxTypeName(2, 1) + QStringLiteral("表示"), ListNumberObject(2));
  }
  TaxMode = static_cast<uint8_t>(GetTotalTaxType(kDailyListTaxKey));
  SelectTaxTypeEntry(ComboTaxType, TaxMode);
}

void TFormDailyTotalList::RefreshPage() {
  TFormCustomChild::RefreshPage();
  Reload();
}

// ---- period, shop, tax mode --------------------------------------------------------------------

void TFormDailyTotalList::SetPeriod(TDateTime start, TDateTime end) {
  // The check stands before the first assignment, so a refused period leaves dates, pickers and
  // grid as they were. Example: start 2024/05/10 with end 2024/04/30 throws, while equal dates are
  // a valid period of one day.
  if (DateOf(start) > DateOf(end))
    throw Exception(QStringLiteral("期間の指定が不正です") + QStringLiteral("\r\n") +
                    QStringLiteral("%1 > %2").arg(FormatDateTime(QStringLiteral("yyyy/mm/dd"), start),
                                                  FormatDateTime(QStringLiteral("yyyy/mm/dd"), end)));
  // The members are set before the pickers: should setting a picker report a change, SetStartDate
  // and SetEndDate find the same date and return instead of loading again.
  StartDate = DateOf(start);
  EndDate = DateOf(end);
  DBoxStartDate->SetDate(StartDate);
  DBoxEndDate->SetDate(EndDate);
  // Period and shop changes clear this flag, while a new visit type, tax mode or subtotal rule
  // leaves it as it is.
  CategoryTablesBuilt = false;
  Reload();
}

void TFormDailyTotalList::SetStartDate(TDateTime date) {
  // Picking the same day again costs no queries. A start later than the present end is refused by
  // SetPeriod, so a caller that moves both ends must use SetPeriod directly.
  if (SameDate(date, StartDate)) return;
  SetPeriod(date, EndDate);
}

void TFormDailyTotalList::SetEndDate(TDateTime date) {
  if (SameDate(date, EndDate)) return;
  SetPeriod(StartDate, date);
}

// Changes the shop for the queries, the analysis module and the combo box, but does not load. The
// caller has to call Reload, which lets InitControls use it without running queries.
void TFormDailyTotalList::SetShop(TShop* shop) {
  Shop = shop;
  // The statements always filter by a range of shop IDs. Shop 12 gives 12 to 12, no shop gives 0
  // to 9999, so shop IDs have to stay within that range to be part of the sum.
  StartShopID = shop ? shop->ID() : 0;
  EndShopID = shop ? shop->ID() : 9999;
  GetDModuleAnalyze()->SetShop(shop);
  {
    const QSignalBlocker block(ComboShop);
    SelectItemObject(ComboShop, shop, false);
  }
  CategoryTablesBuilt = false;
}

void TFormDailyTotalList::SetTaxMode(uint8_t mode) {
  // The conversion happens while the cells are filled, so a new mode needs a full reload and an
  // unchanged one is left early.
  if (mode == TaxMode) return;
  TaxMode = mode;
  SelectTaxTypeEntry(ComboTaxType, mode);
  Reload();
}

bool TFormDailyTotalList::IsTotalRowDate(TDateTime day) const {
  // FillDailyList asks this once to count the rows and again to write them. The answers must
  // agree, so the combo box may not change between the two passes.
  return IsDailyTotalRowDate(ComboInsertTotalRow->currentIndex(), day, StartDate, EndDate);
}

void TFormDailyTotalList::Reload() {
  // Lives to the end of the function, so the wait cursor covers the whole fill and ends with it
  // even if a query throws.
  TAnalyzeWaitCursor wait;
  if (TabsMain->currentIndex() == 1)
    FillTechCategoryList();
  else
    FillDailyList();
}

// ---- handlers ----------------------------------------------------------------------------------

void TFormDailyTotalList::DBoxStartDateCloseUp(QObject* Sender) {
  // A refused period puts the pickers back on the dates kept.
  struct TRestore {
    TFormDailyTotalList* Page;
    // Runs on a normal return and also while an exception from SetPeriod passes through. After an
    // accepted change the kept dates are already the new ones, so nothing is undone then.
    ~TRestore() {
      Page->DBoxStartDate->SetDate(Page->StartDate);
      Page->DBoxEndDate->SetDate(Page->EndDate);
    }
  } restore{this};
  if (Sender == DBoxStartDate)
    SetStartDate(DBoxStartDate->Date());
  else if (Sender == DBoxEndDate)
    SetEndDate(DBoxEndDate->Date());
}

void TFormDailyTotalList::ButtonPrevMonthClick(QObject* Sender) {
  // One handler serves both buttons: the sender tells the direction, and the resulting start and
  // end go to SetPeriod together, so no half-moved period is ever checked.
  StepPeriodByMonthButton(Sender, StartDate, EndDate, [this](TDateTime start, TDateTime end) { SetPeriod(start, end); });
}

void TFormDailyTotalList::ButtonMonthDirectClick() {
  // The menu starts from the year of the period shown, not from today's.
  OpenPeriodMonthMenu(PopupMonth, ButtonMonthDirect, YearOf(StartDate), this,
                      [this](TDateTime first, TDateTime last) { SetPeriod(first, last); });
}

void TFormDailyTotalList::ComboShopChange() {
  // The combo box is for the office role alone; without it the shop set by InitControls stays.
  if (!DailyListRole(akOffice)) return;
  const int index = ComboShop->currentIndex();
  if (index < 0) return;
  SetShop(static_cast<TShop*>(ItemObject(ComboShop, index)));
  Reload();
}

void TFormDailyTotalList::ComboVisitTypeChange() {
  const int index = ComboVisitType->currentIndex();
  // No selection counts like the first entry: null, without restriction by visit type.
  VisitType = index >= 0 ? static_cast<TVisitType*>(ItemObject(ComboVisitType, index)) : nullptr;
  Reload();
}

// Subtotals are rows of their own in the grid, so a new rule changes the row count and the grid
// has to be built again.
void TFormDailyTotalList::ComboInsertTotalRowChange() { Reload(); }

// The register columns need further queries and two more columns, so showing them is a reload and
// not just a matter of widths.
void TFormDailyTotalList::CBoxShowRegClick() { Reload(); }

void TFormDailyTotalList::ComboTaxTypeChange() {
  const int index = ComboTaxType->currentIndex();
  if (index >= 0) SetTaxMode(static_cast<uint8_t>(ItemData(ComboTaxType, index)));
}

void TFormDailyTotalList::TabsMainChange() {
  // The register money belongs to the first tab, so the check box is disabled on the other but
  // keeps its state.
  CBoxShowReg->setEnabled(TabsMain->currentIndex() == 0);
  Reload();
}

// ---- the first tab -----------------------------------------------------------------------------

void TFormDailyTotalList::FillDailyList() {
  TStringGrid* g = GridData;
  ClearShopDailyGrid(g);
  const bool reg = CBoxShowReg->isChecked();
  // The two register columns come last, so the positions of the other columns are the same with
  // and without them.
  const int cols = reg ? 23 : 21;
  const int visitTypeID = VisitType ? VisitType->ID() : 0;
  const bool oneVisitType = VisitType != nullptr;
  TDModuleAnalyze* dm = GetDModuleAnalyze();

  // ---- the queries, grouped by day ----
  QHash<int, int> techCustomers;
  // A slip whose claim flag was never set counts as no claim. A plain comparison with false would
  // drop it, as a comparison with NULL is not true in SQL.
  const QString noClaimR = QStringLiteral("(R.IsClaim IS NULL OR R.IsClaim=false)");
  const QString noClaimV = QStringLiteral("(V.IsClaim IS NULL OR V.IsClaim=false)");
  // Slips are told apart by shop and number: for all shops two shops' slips of one number are
  // two customers.
  const QString vSlip = QStringLiteral("V.ShopID*10000000000+V.SlipID");
  // The technique customers of one visit type: its visits whose slip has technique lines. For
  // every visit type they are the customers' slips with technique lines, counted by the
  // customer statement below (a summary row is one slip: no second pass over the rows).
  if (oneVisitType)
    RunDailyQuery(
        dm->QueryDailyTechCount,
        QStringLiteral("SELECT V.\"Date\",COUNT(V.SlipID) AS CNT1,COUNT(DISTINCT %1) AS CNT2 FROM \"Slip_V.db\" V, "
                       "\"Slip_R.db\" R WHERE V.ShopID=R.ShopID AND V.SlipID=R.SlipID AND V.VisitTypeID=:VISITTYPEID "
                       "AND %2 AND %3 AND R.TechCount>0 GROUP BY V.\"Date\"")
            .arg(vSlip, noClaimV, DailyRange(QStringLiteral("V"))),
        this, visitTypeID,
        [&](TQuery& q, int day) { techCustomers.insert(day, q.FieldByName(QStringLiteral("CNT2")).AsInteger()); });

  // A day without rows has no entry in these hashes. Its cells stay empty instead of showing
  // zeros.
  QHash<int, TDailySales> sales;
  QHash<int, TDailyCustomers> customers;
  // Both statements give the same column names, with 0 for what the visit rows do not carry, so
  // one reader serves both. GiftSales exists in the second alone, hence the check in the reader.
  // Claims are left out of the customer counts but stay in the sales sums.
  const QString salesSql =
      oneVisitType
          ? QStringLiteral("SELECT V.\"Date\", SUM(V.TechSalesWithoutTax) AS TechSalesWithoutTax,"
                           "SUM(V.ItemSalesWithoutTax) AS ItemSalesWithoutTax,"
                           "SUM(V.TechSalesWithoutTax+V.ItemSalesWithoutTax) AS TotalSalesWithoutTax,0 AS Tax,"
                           "0 AS TotalSalesWithTax,0 AS CardSales,0 AS CashSales FROM \"Slip_V.db\" V "
                           "WHERE V.VisitTypeID=:VISITTYPEID AND %1 GROUP BY V.\"Date\"")
                .arg(DailyRange(QStringLiteral("V")))
          : QStringLiteral("SELECT R.\"Date\", SUM(R.TechSalesWithoutTax) AS TechSalesWithoutTax,"
                           "SUM(R.ItemSalesWithoutTax) AS ItemSalesWithoutTax,"
                           "SUM(R.TotalSalesWithoutTax) AS TotalSalesWithoutTax,SUM(R.Tax) AS Tax,"
                           "SUM(R.TotalSalesWithTax) AS TotalSalesWithTax,SUM(R.CardSales) AS CardSales,"
                           "SUM(R.CashSales) AS CashSales,SUM(R.SpecialOff) AS GiftSales,"
                           "SUM(CASE WHEN %2 THEN 1 ELSE 0 END) AS CNT,"
                           "SUM(CASE WHEN %2 AND R.TechCount>0 THEN 1 ELSE 0 END) AS TechCustomers,"
                           "SUM(CASE WHEN %2 THEN R.Sexuality END) AS Female,"
                           "SUM(CASE WHEN %2 THEN CAST(R.IsShopCustomer AS INT) END) AS ShopCustomer,"
                           "COUNT(CASE WHEN %2 THEN R.NextDate END) AS NextDate FROM \"Slip_R.db\" R "
                           "WHERE %1 GROUP BY R.\"Date\"")
                .arg(DailyRange(QStringLiteral("R")), noClaimR);
  RunDailyQuery(dm->QueryDailyTotalSales, salesSql, this, visitTypeID, [&](TQuery& q, int day) {
    TDailySales s;
    auto money = [&q](const char* name) { return q.FieldByName(QLatin1String(name)).AsCurrency(); };
    s.Tech = money("TechSalesWithoutTax");
    s.Item = money("ItemSalesWithoutTax");
    s.TotalWithout = money("TotalSalesWithoutTax");
    s.Tax = money("Tax");
    s.TotalWith = money("TotalSalesWithTax");
    s.Card = money("CardSales");
    s.Cash = money("CashSales");
    if (!oneVisitType) s.Gift = money("GiftSales");
    sales.insert(day, s);
    // Over every visit type the same pass counts the customers: the slips that are no claim
    // (a day of claims alone has none).
    if (!oneVisitType) {
      auto count = [&q](const char* name) { return q.FieldByName(QLatin1String(name)).AsInteger(); };
      TDailyCustomers c;
      c.Customers = count("CNT");
      // Leaves the reader for this row alone. The sales were stored before it, so a day with
      // nothing but claims shows amounts but no customers.
      if (c.Customers == 0) return;
      c.Female = count("Female");
      c.ShopCustomers = count("ShopCustomer");
      c.NextDates = count("NextDate");
      customers.insert(day, c);
      techCustomers.insert(day, count("TechCustomers"));
    }
  });

  // The register money: the day's cash sales (those of the sales query when it covers every
  // visit type) and the signed sum of its cash book.
  QHash<int, Currency> cashSales, cashBook;
  // The sales query for one visit type gives 0 as cash sales, so these can be taken over only when
  // it covers the visit types together.
  if (reg && !oneVisitType)
    for (auto it = sales.cbegin(); it != sales.cend(); ++it) cashSales.insert(it.key(), it->Cash);
  if (reg && oneVisitType)
    RunDailyQuery(dm->QueryTool1,
                  QStringLiteral("SELECT R.\"Date\",SUM(R.CashSales) AS Sales FROM \"Slip_R.db\" R WHERE %1 "
                                 "GROUP BY R.\"Date\"")
                      .arg(DailyRange(QStringLiteral("R"))),
                  this, visitTypeID,
                  [&](TQuery& q, int day) { cashSales.insert(day, q.FieldByName(QStringLiteral("Sales")).AsCurrency()); });
  // CostType acts as the sign: a row with 1 and 5,000 and a row with -1 and 1,200 give 3,800 for
  // the day.
  if (reg)
    RunDailyQuery(dm->QueryTool2,
                  QStringLiteral("SELECT C.\"Date\",SUM(C.CostType * C.Price) AS Cost FROM \"Cost.db\" C WHERE %1 "
                                 "GROUP BY C.\"Date\"")
                      .arg(DailyRange(QStringLiteral("C"))),
                  this, visitTypeID,
                  [&](TQuery& q, int day) { cashBook.insert(day, q.FieldByName(QStringLiteral("Cost")).AsCurrency()); });
  QHash<int, TMoneyCount> counts;
  if (reg) GetDModuleCost()->LoadCoinCountsByDay(StartShopID, EndShopID, StartDate, EndDate, counts);
  // The day's tax type and highest rate, each as the slips of that day alone give them.
  QHash<int, TDayTaxType> dayTaxes;
  GetTaxTypesOfDays(*GetDModuleSlip(), StartShopID, EndShopID, StartDate, EndDate, 0, dayTaxes);

  // Counts different slips, so a slip with two visits of this type is one customer. The visit rows
  // give no split by sex: Female is a constant 0 here, and the male and female cells are not
  // written.
  if (oneVisitType)
    RunDailyQuery(
        dm->QueryDailyTotalList,
        QStringLiteral("SELECT V.\"Date\", COUNT(DISTINCT %1) AS CNT,"
                       "CAST(SUM(V.TechSalesWithoutTax/V.TechSalesWithoutTax) AS INT) AS TechCount,0 AS Female,"
                       "SUM(CAST(V.IsShopCustomer AS INT)) AS ShopCustomer, COUNT(V.NextDate) AS NextDate "
                       "FROM \"Slip_V.db\" V WHERE %2 AND V.VisitTypeID=:VISITTYPEID AND %3 GROUP BY V.\"Date\"")
            .arg(vSlip, noClaimV, DailyRange(QStringLiteral("V"))),
        this, visitTypeID, [&](TQuery& q, int day) {
          TDailyCustomers c;
          auto count = [&q](const char* name) { return q.FieldByName(QLatin1String(name)).AsInteger(); };
          c.Customers = count("CNT");
          c.TechCount = count("TechCount");
          c.Female = count("Female");
          c.ShopCustomers = count("ShopCustomer");
          c.NextDates = count("NextDate");
          customers.insert(day, c);
        });

  // ---- the grid ----
  int rowCount = 1;
  // Must count just the rows the fill loop below writes: the heading, each day, and one more after
  // a day with a subtotal. April with rule 1 gives 1 + 30 + 3 = 34, and the final total makes 35.
  for (TDateTime d = StartDate; d <= EndDate; d += 1) rowCount += IsTotalRowDate(d) ? 2 : 1;
  g->SetColCount(cols);
  g->SetRowCount(std::max(3, rowCount + 1));
  g->SetFixedRows(1);
  g->SetFixedCols(2);
  g->SetDefaultColWidth(72);
  // Columns hidden by an earlier fill still have the width -1. Without this reset FitColumns would
  // skip them and they would stay hidden after, say, a change of the tax mode.
  for (int c = 0; c < cols; ++c) g->SetColWidths(c, 72);
  const QString gift = Environment && !Environment->Slip.GiftCaption.isEmpty() ? Environment->Slip.GiftCaption
                                                                              : QStringLiteral("商品券");
  // The order follows the dlc column constants used for the cells. Both tax modes add six
  // headings, so there are 21, or 23 with the register columns.
  QStringList header{QStringLiteral("日"), QStringLiteral("曜"), QStringLiteral("総客数"), QStringLiteral("技術客"),
                     QStringLiteral("男性"), QStringLiteral("女性"), QStringLiteral("店舗客")};
  // With tax included the total already is the gross figure, so the last heading is empty and
  // merely keeps the later headings in place; its column is hidden at the end.
  if (TaxMode == 2)
    header << QStringLiteral("技術売上(込)") << QStringLiteral("店販売上(込)") << QStringLiteral("総売上")
           << QStringLiteral("(内消費税)") << QStringLiteral("切捨分") << QString();
  else
    header << QStringLiteral("技術売上(抜)") << QStringLiteral("店販売上(抜)") << QStringLiteral("税抜小計")
           << QStringLiteral("消費税") << QStringLiteral("切捨分") << QStringLiteral("総売上");
  header << QStringLiteral("現金") << QStringLiteral("現金(税込)") << QStringLiteral("カード") << QStringLiteral("カード(税込)")
         << gift << QStringLiteral("技術客単") << QStringLiteral("総客単価") << QStringLiteral("次回予約数");
  if (reg) header << QStringLiteral("レジ金") << QStringLiteral("レジ差額");
  for (int c = 0; c < cols; ++c) g->SetCells(c, 0, header[c]);

  // running collects the days since the last subtotal, totals the whole period. Both are indexed
  // by column.
  std::vector<long long> running(static_cast<size_t>(cols), 0), totals(static_cast<size_t>(cols), 0);
  auto addRow = [&](int row, std::vector<long long>& into) {
    // The sums are read back from the texts in the cells, so a subtotal adds the converted and
    // rounded figures the user sees. A change to a cell's number format therefore also touches the
    // sums.
    for (int c = dlcCustomers; c < cols; ++c) into[static_cast<size_t>(c)] += StrToIntLoose(g->Cells(c, row));
  };
  // Whole yen of the divided amount, converted like the day's technique sales.
  auto average = [this](Currency amount, int divisor, uint8_t taxType, double rate) -> QString {
    // A day with sales but no customers shows a dash instead of a division by zero.
    if (divisor == 0) return QStringLiteral("-");
    return DailyMoney(PriceForTaxMode(taxType, TaxMode, amount / divisor, rate));
  };
  auto quotient = [](long long amount, long long divisor) -> QString {
    // An average of a block is the block's sales over its customers, not a mean of the daily
    // averages: 100,000 over 7 customers is 14,285.7, shown as 14,286.
    return divisor == 0 ? QStringLiteral("-") : DailyCount(std::llround(static_cast<double>(amount) / divisor));
  };
  int row = 1;
  // Equals no month, so the first row names its month.
  int lastMonth = -1;
  // The loop steps the row once per day, and a subtotal steps it once more inside.
  for (TDateTime d = StartDate; d <= EndDate; d += 1, ++row) {
    const int key = DailyDayKey(d);
    const int month = MonthOf(d);
    // The month is written where it changes: 30 April, 1 May and 2 May at the start of a list read
    // "4月30", "5月01", "02".
    g->SetCells(dlcDay, row, FormatDateTime(month != lastMonth ? QStringLiteral("m\"月\"dd") : QStringLiteral("dd"), d));
    lastMonth = month;
    g->SetCells(dlcWeekday, row, FormatDateTime(QStringLiteral("ddd"), d));
    const int tech = techCustomers.value(key, 0);
    const auto foundCustomers = customers.constFind(key);
    int count = 0;
    if (foundCustomers != customers.constEnd()) {
      const TDailyCustomers& c = *foundCustomers;
      count = c.Customers;
      g->SetCells(dlcCustomers, row, DailyCount(c.Customers));
      g->SetCells(dlcTechCustomers, row, DailyCount(tech));
      if (!oneVisitType) {
        // Female is the sum of the Sexuality values, so a female customer counts 1. The rest are
        // shown as male: 12 customers with a sum of 7 give 5, and a slip without a value falls
        // among these 5.
        g->SetCells(dlcMale, row, DailyCount(c.Customers - c.Female));
        g->SetCells(dlcFemale, row, DailyCount(c.Female));
      }
      g->SetCells(dlcShopCustomers, row, DailyCount(c.ShopCustomers));
      g->SetCells(dlcNextDate, row, DailyCount(c.NextDates));
    }
    const auto foundSales = sales.constFind(key);
    if (foundSales != sales.constEnd()) {
      const TDailySales& s = *foundSales;
      uint8_t taxType = 0;
      double rate = 0;
      // The rate may change within the period, so each day is converted with its own. A day not in
      // the hash is asked for singly.
      if (const auto tax = dayTaxes.constFind(key); tax != dayTaxes.constEnd()) {
        taxType = tax->TaxType;
        rate = tax->TaxRate;
      } else {
        GetTaxTypeOfPeriod(*GetDModuleSlip(), StartShopID, EndShopID, d, d, 0, taxType, rate);
      }
      g->SetCells(dlcTechSales, row, DailyMoney(PriceForTaxMode(taxType, TaxMode, s.Tech, rate)));
      g->SetCells(dlcItemSales, row, DailyMoney(PriceForTaxMode(taxType, TaxMode, s.Item, rate)));
      // The tax is the stored sum and is the same in both tax modes, without conversion.
      g->SetCells(dlcTax, row, DailyMoney(s.Tax));
      if (oneVisitType) {
        // The visit-type rows carry no tax or gross sales: the visit type's sales are shown,
        // converted like its technique and retail sales.
        g->SetCells(dlcTotalSales, row, DailyMoney(PriceForTaxMode(taxType, TaxMode, s.TotalWithout, rate)));
      } else if (TaxMode == 2) {
        g->SetCells(dlcTotalSales, row, DailyMoney(s.TotalWith));
      } else {
        // On a day of tax type 2 the sum without tax still holds the tax, so the net figure comes
        // from the other side: 11,000 with tax less 1,000 tax gives 10,000.
        g->SetCells(dlcTotalSales, row, DailyMoney(taxType == 2 ? s.TotalWith - s.Tax : s.TotalWithout));
        g->SetCells(dlcGrossSales, row, DailyMoney(s.TotalWith));
      }
      // The part cut by the rounding of the totals: on a day entered with tax included the
      // sales hold the tax already (the total with tax less the tax would take it twice).
      g->SetCells(dlcRounded, row,
                  DailyMoney(taxType == 2 ? s.TotalWith - s.TotalWithout : s.TotalWith - (s.TotalWithout + s.Tax)));
      // Cash and card are filled in the columns with tax; dlcCash and dlcCard stay empty and are
      // hidden below.
      g->SetCells(dlcCashWithTax, row, DailyMoney(s.Cash));
      g->SetCells(dlcCardWithTax, row, DailyMoney(s.Card));
      g->SetCells(dlcGift, row, DailyMoney(s.Gift));
      g->SetCells(dlcTechAverage, row, average(s.Tech, tech, taxType, rate));
      g->SetCells(dlcTotalAverage, row, average(s.TotalWithout, count, taxType, rate));
    }
    if (reg) {
      // What the drawer should hold by the books: cash sales of 50,000 and a cash book sum of
      // -3,000 give 47,000. A day missing from a hash adds that type's default value.
      const Currency registerMoney = cashSales.value(key) + cashBook.value(key);
      g->SetCells(dlcRegister, row, DailyMoney(registerMoney));
      // A day on which nobody counted the money shows a dash, so it does not look as if the whole
      // amount were missing. Otherwise the difference is counted less expected: 46,500 against
      // 47,000 gives -500.
      const auto counted = counts.constFind(key);
      if (counted == counts.constEnd() || IsMoneyCountEmpty(*counted))
        g->SetCells(dlcRegisterDiff, row, QStringLiteral("-"));
      else
        g->SetCells(dlcRegisterDiff, row,
                    DailySigned(std::llround((GetMoneyCountTotal(*counted) - registerMoney).ToExtended())));
    }
    // Done before the row moves on to a subtotal, so subtotal rows are never added themselves and
    // nothing is counted twice.
    addRow(row, running);
    addRow(row, totals);
    if (IsTotalRowDate(d)) {
      ++row;
      g->SetCells(dlcDay, row, QStringLiteral("小計"));
      // The mark, not the text, is what SubtotalRow looks for when cells are coloured.
      g->SetObjects(dlcDay, row, DailyTotalRowMark());
      // Fills the average columns too, with sums of averages that mean nothing. The next lines
      // must follow to replace them with true quotients.
      for (int c = dlcCustomers; c < cols; ++c) g->SetCells(c, row, DailyCount(running[static_cast<size_t>(c)]));
      g->SetCells(dlcTechAverage, row, quotient(running[dlcTechSales], running[dlcTechCustomers]));
      g->SetCells(dlcTotalAverage, row, quotient(running[dlcTotalSales], running[dlcCustomers]));
      if (reg) g->SetCells(dlcRegisterDiff, row, DailySigned(running[dlcRegisterDiff]));
      // Starts the next block at zero; totals goes on over the whole period.
      std::fill(running.begin(), running.end(), 0);
    }
  }
  // The day loop ends one row short of this, as the row count was set one higher than the rows it
  // writes.
  const int totalRow = g->RowCount() - 1;
  g->SetCells(dlcDay, totalRow, QStringLiteral("合計"));
  g->SetObjects(dlcDay, totalRow, DailyTotalRowMark());
  for (int c = dlcCustomers; c < cols; ++c) g->SetCells(c, totalRow, DailyCount(totals[static_cast<size_t>(c)]));
  // Unlike the subtotals, the final row leaves an average without customers empty instead of
  // showing a dash.
  auto totalQuotient = [](long long amount, long long divisor) {
    return divisor == 0 ? QString() : DailyCount(std::llround(static_cast<double>(amount) / divisor));
  };
  g->SetCells(dlcTechAverage, totalRow, totalQuotient(totals[dlcTechSales], totals[dlcTechCustomers]));
  g->SetCells(dlcTotalAverage, totalRow, totalQuotient(totals[dlcTotalSales], totals[dlcCustomers]));

  // ---- widths and hidden columns ----
  std::vector<int> design(static_cast<size_t>(cols), 72);
  design[dlcDay] = 36;
  design[dlcWeekday] = 28;
  for (int c = dlcCustomers; c <= dlcShopCustomers; ++c) design[static_cast<size_t>(c)] = 40;
  design[dlcTechSales] = design[dlcItemSales] = 80;
  // Collects the columns to hide. A column may be named twice, as setting its width to -1 again
  // changes nothing.
  std::vector<int> hidden{dlcCash, dlcCard};
  if (TaxMode == 2) hidden.push_back(dlcGrossSales);
  if (!Environment || Environment->RoundType == 0) hidden.push_back(dlcRounded);
  // Figures the visit rows do not carry are hidden with one visit type chosen. The register
  // columns exist only when the box is checked, hence the range check before adding them.
  if (oneVisitType)
    for (int c : {dlcMale, dlcFemale, dlcTax, dlcRounded, dlcGrossSales, dlcCash, dlcCashWithTax, dlcCard, dlcCardWithTax,
                  dlcRegister, dlcRegisterDiff})
      if (c < cols) hidden.push_back(c);
  // The column appears once the period has a positive gift total, so shops that do not use it get
  // a narrower list.
  if (totals[dlcGift] <= 0) hidden.push_back(dlcGift);
  // Must come before FitColumns, which leaves negative widths alone and would otherwise give these
  // columns a width again.
  for (int c : hidden) g->SetColWidths(c, -1);
  FitColumns(design);
  g->InvalidateGrid();
}

// Heading rows are excluded first, because heading cells can carry objects of their own on the
// second tab.
bool TFormDailyTotalList::SubtotalRow(int row) const {
  return row >= GridData->FixedRows() && GridData->Objects(dlcDay, row) != nullptr;
}

// ---- painting, print, export -------------------------------------------------------------------

TShopDailyCellStyle TFormDailyTotalList::CellStyle(int col, int row, bool screen) const {
  // The second tab has two heading rows and the first has one, so row 1 is a heading there and a
  // day here.
  const bool second = TabsMain->currentIndex() == 1;
  const TStringGrid* g = GridData;
  if (row == 0) {
    if (!second) return {clGridHeader, 1, true, 0, 0};
    // The condition before the question mark covers both tests: a heading cell with an object, or
    // in the first column, gets alignment 0, the others 2.
    return {clGridHeader, 0, true, g->Objects(col, 0) || col == 0 ? 0 : 2, 0};
  }
  if (second && row == 1) return {clGridFixed, 1, true, 0, 0};
  const bool total = SubtotalRow(row);
  // The day and weekday columns return before the current-row colour is looked at, so they keep
  // their own colour on the selected row.
  if (col == dlcDay) return {total ? clGridHighlight : clGridHeaderGreen, 2, false, 0, 0};
  if (col == dlcWeekday) return {total ? clGridHighlight : clGridFixedGreen, 1, false, 0, 0};
  TColor color = total ? clGridHighlight : clWhite;
  // Applies to the screen alone. PrintCell passes false, so the row that happens to be selected is
  // not coloured on paper, while subtotal colours are.
  if (screen && row == g->Row()) color = clGridCurrentRow;
  return {color, 2, false, 0, 0};
}

void TFormDailyTotalList::PrintCell(int col, int row, TCellParam& cell) const {
  const TShopDailyCellStyle style = CellStyle(col, row, false);
  cell.Color = style.Color;
  cell.HorzAlign = style.Align;
  cell.Font.setBold(style.Bold);
}

// Gives, for example, "日集計一覧（客数と売上） 全店合計" and below it "2024年4月1日（月）～2024年4月30日（火）". A chosen
// visit type follows the shop name in brackets.
QString TFormDailyTotalList::PrintTitle() const {
  QString title = Caption() + QStringLiteral("（") + TabsMain->tabText(TabsMain->currentIndex()) + QStringLiteral("） ") +
                  (Shop ? Shop->GetCaption() : QStringLiteral("全店合計"));
  if (VisitType) title += QStringLiteral("（") + VisitType->GetCaption() + QStringLiteral("）");
  title += QStringLiteral("\r\n") + DailyListDayText(StartDate) + QStringLiteral("～") + DailyListDayText(EndDate);
  // With this setting the title becomes one line, the break turning into a space.
  if (Environment && Environment->Print.IgnoreWrap) title.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
  return title;
}

// Built apart from PrintTitle because a file name can hold no line break. The shop is added at the
// end when one is chosen; the sum over the shops adds nothing.
QString TFormDailyTotalList::ExportFileName() const {
  QString name = Caption() + QStringLiteral("（") + TabsMain->tabText(TabsMain->currentIndex()) + QStringLiteral("）") +
                 DailyListDayText(StartDate) + QStringLiteral("～") + DailyListDayText(EndDate);
  if (Shop) name += u' ' + Shop->GetCaption();
  return name;
}

void TFormDailyTotalList::ButtonPreviewClick() {
  const QString title = PrintTitle();
  // The title is copied into the callback, so dialog and printout carry the same text. The grid
  // itself is read when the callback runs, with the columns as they are shown then.
  ExecuteAnalyzePrint(Landscape, title, [this, title](TVesmarCustomPrintDlg*, TVesmarPrintParam* param) {
    PrintGridReport(nullptr, param, title, GridData,
                    [this](TStringGrid*, QPainter&, int col, int row, TCellParam& cell) { PrintCell(col, row, cell); });
  });
}

void TFormDailyTotalList::ButtonExportClick() {
  QString fileName = ExportFileName();
  // A refusal here ends the export without a message.
  if (!AskAnalyzeExportFile(fileName)) return;
  // Any result other than 0 counts as a failed write and is told to the user with the file name.
  if (ExportGridToCsv(GridData, fileName) != 0)
    ShowError(QStringLiteral("ファイルに書き込めませんでした：") + fileName +
              QStringLiteral("\r\n保存先のフォルダと空き容量を確かめてください。"));
}

TFormDailyTotalList* GetFormDailyTotalList() {
  // QPointer turns null by itself when the page is destroyed, so the next call makes a new page
  // instead of returning a dangling pointer. As long as the page lives, callers share the one
  // instance and its state.
  static QPointer<TFormDailyTotalList> page;
  if (!page) page = CreateChildPage<TFormDailyTotalList>();
  return page;
}
