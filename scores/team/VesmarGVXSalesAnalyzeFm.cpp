/*
 * Shows one shop selection's sales per technique kind, its technique approaches, a pie of the
 * customers and an advice text chosen by comparing three technique rates with the average.
 * LoadData reads the month's own score and then runs ShowTechTypes, ShowApproach and ShowAdvice in
 * turn. ShowTechTypes leaves the kind totals, the average score and the month's customer count in
 * members, and ShowAdvice works from these, so it must come later. The pie turns only while the
 * page is active and its box is checked. Printing takes the grids, chart and advice as they stand,
 * without loading again.
 */
#include "scores/team/VesmarGVXSalesAnalyzeFm.h"

#include "core/settings/VesmarEnvironments.h"
#include "platform/rtl/Formats.h"
#include "reports/VesmarAnalyzeBaseTools.h"
#include "reports/VesmarAnalyzeGridCells.h"
#include "scores/model/QaScoreClasses.h"
#include "scores/model/VesmarGVXClasses.h"
#include "scores/team/VesmarGVXDm.h"
#include "scores/team/VesmarGVXReportTools.h"
#include "ui/controls/StringGrid.h"
#include "ui/controls/XvButton.h"
#include "ui/forms/FormUtility.h"
#include "ui/printing/CellPaint.h"
#include "ui/printing/VesmarGridPrinter.h"
#include "ui/printing/VesmarPrintDlg.h"

#include <QChartView>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPieSeries>
#include <QPlainTextEdit>
#include <QPointer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// QPointer turns null when the page is destroyed, so GetFormGVXSalesAnalyze then creates a new one
// and does not return a dangling pointer.
QPointer<TFormGVXSalesAnalyze>& SalesPageInstance() {
  static QPointer<TFormGVXSalesAnalyze> page;
  return page;
}

QString SaCount(long double n) { return FormatFloat(QStringLiteral(",0"), n); }
QString SaAmount(Currency c) { return FormatFloat(QStringLiteral(",0"), c.ToExtended()); }
// Takes a value that is already in percent: callers multiply a ratio by 100 first, so 30 of 120
// arrives as 25 and shows as "25.0%".
QString SaRate(double percent) { return FormatFloat(QStringLiteral("0.0%"), percent); }

// The average item of a technique kind.
QString SaAverageName(int id) {
  // Kind IDs start at 1 and the array at 0, hence id - 1. The range check keeps an ID such as 0 or
  // 6 from reading outside the array; it gives an empty name. The names are keys into the average
  // score, so they must match its items exactly.
  static const char16_t* const names[] = {u"カット率", u"カラー率", u"パーマ率", u"パーマ＆カラー率", u"トリートメント率"};
  return id >= 1 && id <= 5 ? QString::fromUtf16(names[id - 1]) : QString();
}

}  // namespace

// Builds the controls and their layout only. The score objects are still null here; FormCreate
// makes them, so nothing in the constructor may load or show figures.
TFormGVXSalesAnalyze::TFormGVXSalesAnalyze(QWidget* parent) : TFormCustomTermAnalyze(parent) {
  setObjectName(QStringLiteral("FormGVXSalesAnalyze"));
  SetCaption(QStringLiteral("客単価分析"));
  ButtonCycleAndSales = MakeAnalyzeToolButton(ToolBar, "ButtonCycleAndSales", QStringLiteral("間隔と単価"),
                                              QStringLiteral("来店間隔と単価を表示します"), 1);
  ButtonCycleAndSales->OnClick = [this](QObject*) { ButtonCycleAndSalesClick(); };
  ButtonTechCategory = MakeAnalyzeToolButton(ToolBar, "ButtonTechCategory", QStringLiteral("分類別集計"),
                                             QStringLiteral("技術分類別の推移を表示します"), 2);
  // ButtonTechCategoryClick hands this Tag to the transition page as the breakdown type.
  ButtonTechCategory->Tag = 4;
  ButtonTechCategory->OnClick = [this](QObject*) { ButtonTechCategoryClick(); };
  ButtonWorkAnalyze = MakeAnalyzeToolButton(ToolBar, "ButtonWorkAnalyze", QStringLiteral("スタッフ別"),
                                            QStringLiteral("スタッフ別の技術分類集計を表示します"), 3);
  ButtonWorkAnalyze->OnClick = [this](QObject*) { ButtonWorkAnalyzeClick(); };
  ButtonActionList = MakeAnalyzeToolButton(ToolBar, "ButtonActionList", QStringLiteral("行動"), QStringLiteral("DM作成"), 4);
  ButtonActionList->OnClick = [this](QObject*) { ButtonActionListClick(); };

  LabelTech = MakeAnalyzeLabel(ClientArea, "LabelTech", QStringLiteral("技術分類別売上"));
  GridTech = MakeGVXPlainGrid(ClientArea, "GridTech");
  LabelAP = MakeAnalyzeLabel(ClientArea, "LabelAP", QStringLiteral("技術アプローチ"));
  GridAP = MakeGVXPlainGrid(ClientArea, "GridAP");
  Chart1 = MakeGVXPieChart(ClientArea, "Chart1", QString(), Series1);
  Series1->setLabelsVisible(false);
  CBoxAnimateGraph = new QCheckBox(QStringLiteral("グラフを回転させる"), ClientArea);
  CBoxAnimateGraph->setObjectName(QStringLiteral("CBoxAnimateGraph"));
  Timer1 = new TGVXPieRotator(this, CBoxAnimateGraph);
  // Series1 was set by MakeGVXPieChart above, so the chart must be made before this call. Later
  // loads only clear the slices and keep the series object, so one registration is enough.
  Timer1->AddSeries(Series1);
  MemoMsg = new QPlainTextEdit(ClientArea);
  MemoMsg->setObjectName(QStringLiteral("MemoMsg"));
  MemoMsg->setReadOnly(true);
  MemoMsg->setStyleSheet(QStringLiteral("QPlainTextEdit { padding-left: 20px; padding-right: 20px; }"));

  auto* left = new QVBoxLayout;
  left->setSpacing(2);
  left->addWidget(LabelTech);
  left->addWidget(GridTech, 1);
  left->addWidget(LabelAP);
  left->addWidget(GridAP, 1);
  auto* right = new QVBoxLayout;
  right->setSpacing(2);
  right->addWidget(Chart1, 3);
  right->addWidget(CBoxAnimateGraph);
  right->addWidget(MemoMsg, 2);
  auto* client = new QHBoxLayout(ClientArea);
  client->setContentsMargins(4, 4, 4, 4);
  client->addLayout(left, 1);
  client->addLayout(right, 1);
}

TFormGVXSalesAnalyze::~TFormGVXSalesAnalyze() = default;

// The totals and scores are made before the base's FormCreate, so they exist for whatever that
// call sets off.
void TFormGVXSalesAnalyze::FormCreate() {
  OwnScore = std::make_unique<TQaScore>();
  AverageScore = std::make_unique<TQaScore>();
  TechTypes = std::make_unique<TGVXTotalList>(true);
  ApproachCategories = std::make_unique<TGVXTotalList>(true);
  TFormCustomTermAnalyze::FormCreate();
  PrintOrientation = 0;
}

void TFormGVXSalesAnalyze::InitControls() {
  TFormCustomTermAnalyze::InitControls();
  ButtonExport->hide();
  SetTaxType(0);
  SetTermMode(1);
  CBoxAnimateGraph->setChecked(false);
  // setChecked does not emit clicked, so unchecking the box leaves the timer as it was; it has to
  // be stopped here.
  Timer1->Deactivate();
  UpdateHookButtons();
}

// The hooks are looked at again with each refresh, so one filled after InitControls still reaches
// its button.
void TFormGVXSalesAnalyze::RefreshPage() {
  TFormCustomTermAnalyze::RefreshPage();
  UpdateHookButtons();
}

// Each button follows whether its hook holds a function. The normal hint is passed along as well
// as the name of the page, so the texts here must be kept equal to those in the constructor.
void TFormGVXSalesAnalyze::UpdateHookButtons() {
  const TGVXPageHooks& hooks = GVXPageHooks();
  ApplyHookState(ButtonCycleAndSales, static_cast<bool>(hooks.ShowCycleAndSales), QStringLiteral("来店間隔と単価を表示します"),
                 QStringLiteral("間隔と単価の画面"));
  ApplyHookState(ButtonTechCategory, static_cast<bool>(hooks.ShowTransitionOfCustomer),
                 QStringLiteral("技術分類別の推移を表示します"), QStringLiteral("推移の画面"));
  ApplyHookState(ButtonWorkAnalyze, static_cast<bool>(hooks.ShowTechCategoryTotalByStaff),
                 QStringLiteral("スタッフ別の技術分類集計を表示します"), QStringLiteral("スタッフ別の画面"));
  ApplyHookState(ButtonActionList, static_cast<bool>(hooks.ShowActionList), QStringLiteral("DM作成"),
                 QStringLiteral("DMの画面"));
}

void TFormGVXSalesAnalyze::FormActivate() {
  TFormCustomTermAnalyze::FormActivate();
  // Starts the timer only if the box is checked, so the user's choice survives leaving the page
  // and coming back.
  Timer1->Activate();
}

void TFormGVXSalesAnalyze::FormDeactivate() {
  Timer1->Deactivate();
  TFormCustomTermAnalyze::FormDeactivate();
}

void TFormGVXSalesAnalyze::ShopChanged() {
  TFormCustomTermAnalyze::ShopChanged();
  // During initialisation a change of shop loads nothing, which avoids reading before the page is
  // set up.
  if (!Initializing) RunLoadData();
}

void TFormGVXSalesAnalyze::LoadData() {
  TFormCustomTermAnalyze::LoadData();
  TAnalyzeWaitCursor cursor;
  // Emptied first, so no item of the month or shop shown before can remain among the new ones.
  OwnScore->Items()->Clear();
  // The score is read by the year and month of StartDate, while the technique and approach totals
  // take the dates up to the end of EndDate. The three Show calls below rely on this score or on
  // what ShowTechTypes derives from it, so the load comes first.
  GetDModuleGVX()->LoadMonthlyScore(YearOf(StartDate), MonthOf(StartDate), StartShopID, EndShopID, OwnScore.get());
  ShowTechTypes();
  ShowApproach();
  ShowAdvice();
}

// ---- technique kinds ---------------------------------------------------------------------------

void TFormGVXSalesAnalyze::ShowTechTypes() {
  // Fills the technique grid and the pie in one pass over the kinds, and sets MonthCustomers,
  // OtherCustomers, TechTypes and AverageScore as it goes.
  TStringGrid* g = GridTech;
  ClearAnalyzeGrid(g);
  g->SetColCount(5);
  g->SetFixedRows(1);
  g->SetFixedCols(1);
  g->SetDefaultColWidth(52);
  g->SetColWidths(0, 100);
  g->SetCells(1, 0, QStringLiteral("人数"));
  g->SetCells(2, 0, QStringLiteral("売上"));
  g->SetCells(3, 0, QStringLiteral("自店比率"));
  g->SetCells(4, 0, QStringLiteral("平均比率"));

  // EndOfTheDay stretches the range over the whole last day; the bare date would stop at its
  // midnight.
  GetDModuleGVX()->LoadTechTypeTotals(StartShopID, EndShopID, StartDate, EndOfTheDay(EndDate), TechTypes.get(), true);
  AverageScore->Items()->Clear();
  GetDModuleGVX()->LoadNationalAverage(YearOf(StartDate), MonthOf(StartDate), AverageScore.get());
  // Rounded to the nearest whole number, and kept in a member because ShowAdvice uses it as the
  // divisor of its shares.
  MonthCustomers = static_cast<int>(std::lround(static_cast<double>(OwnScore->Items()->GetValue(QStringLiteral("総客数"), false, 0))));
  const long double monthTechSales = OwnScore->Items()->GetValue(QStringLiteral("技術売上"), false, 0);

  // Removes the old slices but not the series, to which the chart and the rotator still point.
  Series1->clear();
  const int n = TechTypes->Count();
  // One heading row, n kinds and the total row make n + 2: five kinds give 7 rows, with the total
  // in row 6.
  g->SetRowCount(std::max(2, n + 2));
  long long counted = 0;
  for (int i = 0; i < n; ++i) {
    const TGVXTotal* t = TechTypes->GetItem(i);
    const int row = i + 1;
    g->SetCells(0, row, t->GetCaption());
    g->SetCells(1, row, SaCount(t->CustomerCount));
    g->SetCells(2, row, SaAmount(t->TechSales));
    // Without customers a dash stands in place of a division by zero. Otherwise 45 of 180
    // customers shows as "25.0%".
    g->SetCells(3, row, MonthCustomers >= 1 ? SaRate(static_cast<double>(t->CustomerCount) / MonthCustomers * 100)
                                            : QStringLiteral("-"));
    // The average is shown as stored, without a factor of 100, since it is already in percent like
    // the shop's rate beside it.
    g->SetCells(4, row, SaRate(static_cast<double>(AverageScore->Items()->GetValue(SaAverageName(t->ID()), false, 0))));
    AddGVXPieSlice(Series1, t->CustomerCount, t->GetCaption());
    counted += t->CustomerCount;
  }
  // This row comes from the month's score and is not the sum of the rows above, so the two may
  // differ.
  g->SetCells(0, n + 1, QStringLiteral("総客"));
  g->SetCells(1, n + 1, SaCount(MonthCustomers));
  g->SetCells(2, n + 1, SaCount(monthTechSales));
  // A treatment customer is counted in another kind too, so the rest can be negative; a pie
  // slice cannot (Qt would draw its amount), so it then shows none.
  OtherCustomers = MonthCustomers - counted;
  // With 100 customers and kinds adding up to 110, OtherCustomers keeps -10 while the slice gets
  // 0.
  AddGVXPieSlice(Series1, static_cast<double>(std::max<long long>(0, OtherCustomers)), QStringLiteral("その他"));
  // AddGVXPieSlice switches labels on for every slice of 5 % or more at each call, so they can
  // only be hidden after the last slice. The printed copy takes over this state, and the legend
  // names the slices in both.
  Series1->setLabelsVisible(false);
  // The columns widened to their texts, so no caption or figure is cut.
  FitAnalyzeColumns(g);
  g->InvalidateGrid();
}

// ---- approaches --------------------------------------------------------------------------------

void TFormGVXSalesAnalyze::ShowApproach() {
  TStringGrid* g = GridAP;
  // Emptied before the load, as its entries are read by index below and old ones would be added to
  // the totals.
  ApproachCategories->Clear();
  ClearAnalyzeGrid(g);
  g->SetColCount(3);
  g->SetFixedRows(1);
  g->SetFixedCols(1);
  g->SetColWidths(0, 100);
  g->SetCells(1, 0, QStringLiteral("件数"));
  g->SetCells(2, 0, QStringLiteral("金額"));
  GetDModuleGVX()->LoadApproachCategoryTotals(StartShopID, EndShopID, StartDate, EndOfTheDay(EndDate),
                                              ApproachCategories.get());
  const int n = ApproachCategories->Count();
  // The same layout as the technique grid: heading, n categories and a total in row n + 1. Without
  // categories the total stands directly under the heading, with zeros.
  g->SetRowCount(std::max(2, n + 2));
  long long count = 0;
  Currency sales;
  for (int i = 0; i < n; ++i) {
    const TGVXTotal* t = ApproachCategories->GetItem(i);
    g->SetCells(0, i + 1, t->GetCaption());
    g->SetCells(1, i + 1, SaCount(t->TechApCount));
    g->SetCells(2, i + 1, SaAmount(t->TechApSales));
    count += t->TechApCount;
    sales += t->TechApSales;
  }
  // Unlike in the technique grid, this total is summed from the rows shown.
  g->SetCells(0, n + 1, QStringLiteral("合計"));
  g->SetCells(1, n + 1, SaCount(count));
  g->SetCells(2, n + 1, SaAmount(sales));
  // The columns widened to their texts, so no caption or figure is cut.
  FitAnalyzeColumns(g);
  g->InvalidateGrid();
}

// ---- advice ------------------------------------------------------------------------------------

void TFormGVXSalesAnalyze::ShowAdvice() {
  // Three rates are each compared with the average, and the three results form the key of a text
  // in the advice file. TechTypes, AverageScore and MonthCustomers must already be filled by
  // ShowTechTypes.
  MemoMsg->clear();
  const auto share = [this](int id) {
    const TGVXTotal* t = TechTypes->FindOrAdd(id, true);
    // A kind without an entry, or a month without customers, counts as 0 percent, so a comparison
    // is still made and a key is always formed.
    return MonthCustomers > 0 && t ? static_cast<double>(t->CustomerCount) / MonthCustomers * 100 : 0.0;
  };
  const auto code = [this](double value, int id) {
    const int c = CompareWithAverage(value, static_cast<double>(AverageScore->Items()->GetValue(SaAverageName(id), false, 0)));
    // A result of -1 is folded into 1. This also keeps the minus sign out of the key, where
    // results of 1, -1 and 1 give "111".
    return c == -1 ? 1 : c;
  };
  // The order fixes the digits of the key: colour (2), perm (3), treatment (5). The number passed
  // to share and the one passed to code must be the same kind, or a rate would be held against
  // another kind's average.
  const int g1 = code(share(2), 2), g2 = code(share(3), 3), g3 = code(share(5), 5);
  AdviceKey = GVXAdviceKey(g1, g2, g3);
  const QString text = ReadGVXAdvice(GVXAdviceFile(QStringLiteral("Msg_Sales.ini")), QStringLiteral("TechRate"), AdviceKey);
  // The leading break leaves an empty line at the top, and two breaks after each "。" set the
  // sentences apart. Without a text only the leading break remains.
  MemoMsg->setPlainText(u'\n' + BreakGVXAdvice(text, 2));
}

// ---- other pages -------------------------------------------------------------------------------

void TFormGVXSalesAnalyze::ButtonActionListClick() {
  // Calling an empty std::function throws std::bad_function_call, so each of these handlers tests
  // its hook and does nothing when it is not filled.
  if (const auto& show = GVXPageHooks().ShowActionList) show(this);
}

void TFormGVXSalesAnalyze::ButtonCycleAndSalesClick() {
  if (const auto& show = GVXPageHooks().ShowCycleAndSales) show(this);
}

void TFormGVXSalesAnalyze::ButtonTechCategoryClick() {
  if (const auto& show = GVXPageHooks().ShowTransitionOfCustomer) show(this, ButtonTechCategory->Tag);
}

void TFormGVXSalesAnalyze::ButtonWorkAnalyzeClick() {
  if (const auto& show = GVXPageHooks().ShowTechCategoryTotalByStaff) show(this);
}

// ---- print -------------------------------------------------------------------------------------

void TFormGVXSalesAnalyze::PrintReport(TVesmarCustomPrintDlg*, TVesmarPrintParam* Param) {
  TVesmarGridPrinter printer(&VesmarPrinterDevice());
  printer.ResetLayout();
  // Without a Param the page's own orientation, set in FormCreate, applies.
  printer.SetOrientation(Param ? Param->Orientation : PrintOrientation);
  printer.Title = Title();
  // The same style serves both grids, so paper shows the colours and alignments of the screen. The
  // pen is set for every cell, so no colour left on the canvas carries over into the text.
  const auto style = [](TStringGrid*, QPainter& canvas, int col, int row, TCellParam& param) {
    canvas.setPen(Qt::black);
    StyleGVXPlainPrintCell(col, row, param);
  };
  printer.AddGrid(LabelTech->text(), GridTech, style);
  printer.AddGrid(LabelAP->text(), GridAP, style);
  // AutoSize has to come before SetContentSize, which builds on the content width and height the
  // printer then holds. A content of 400 by 300 becomes 480 by 780.
  printer.AutoSize();
  // Room below the grids for the pie and the advice.
  printer.SetContentSize(std::max(printer.ContentWidth, 480), printer.ContentHeight + 480);
  const QString advice = MemoMsg->toPlainText();
  // Set before Preview or Print, which draw the pages. The advice is captured by value, so the
  // handler holds its own copy of the text.
  printer.OnDrawPage = [this, advice](TVesmarPrinter* sender, QPainter& canvas) {
    auto* p = static_cast<TVesmarGridPrinter*>(sender);
    // DrawChartAndAdvice: the pie in the upper half of the area below the grids, the advice in
    // the lower half, inset by a fifteenth of the area's height.
    const int left = p->MarginLeft, top = RectBottom(p->GridsRect);
    const int right = p->ContentWidth - p->MarginRight, bottom = p->ContentHeight - p->MarginBottom;
    const int height = bottom - top;
    // With no room left below the grids neither pie nor advice is drawn.
    if (height <= 0 || right <= left) return;
    // For example, top 300 and bottom 780 give a height of 480 and a middle of 540, so the pie
    // takes 300 to 539. The - 1 is needed because a QRect made from two points includes both.
    const int middle = top + height / 2;
    DrawGVXPieChart(canvas, Chart1, QRect(QPoint(left, top), QPoint(right - 1, middle - 1)));
    const int d = height / 15;
    // The sides are inset by d, top and bottom by twice as much. With a height of 480, d is 32 and
    // the text runs from 604 to 715.
    const QRect area(QPoint(left + d, middle + 2 * d), QPoint(right - d - 1, bottom - 2 * d - 1));
    canvas.setFont(ScreenPixelFont(font()));
    canvas.setPen(Qt::black);
    if (area.width() > 0 && area.height() > 0)
      canvas.drawText(area, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, advice);
  };
  // A missing Param prints at once, without a preview.
  if (Param && Param->Preview)
    printer.Preview();
  else
    printer.Print();
  Chart1->update();
}

// Hands out the one shared page, creating it at the first call or after the former one was
// destroyed.
TFormGVXSalesAnalyze* GetFormGVXSalesAnalyze() {
  QPointer<TFormGVXSalesAnalyze>& page = SalesPageInstance();
  if (!page) page = CreateChildPage<TFormGVXSalesAnalyze>();
  return page;
}
