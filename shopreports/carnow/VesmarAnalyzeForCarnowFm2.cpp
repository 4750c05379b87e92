/*
 * Shows the staff workload for a period and a shop choice in two grids that are cut from one
 * dataset, and prints or exports the grid on the current tab. Changes of date, month or shop, and
 * a changed slip store, set the period or shop range and end in LoadData, which rebuilds
 * everything. The order there matters: the check marks are saved, the grids filled, totalled and
 * sized, the column lists rebuilt from those widths, and the saved choice applied last. A list row
 * index is the same as the grid column index, and the saved choice, the hiding of columns and the
 * checkbox handler all depend on that.
 */
#include "shopreports/carnow/VesmarAnalyzeForCarnowFm2.h"

#include "core/model/ShopClasses.h"
#include "core/settings/VesmarEnvironments.h"
#include "core/support/StoreChanges.h"
#include "platform/rtl/Formats.h"
#include "platform/rtl/StringList.h"
#include "reports/VesmarAnalyzeBaseTools.h"
#include "reports/VesmarCustomTermAnalyzeFm.h"
#include "reports/VesmarOriginalSheet.h"
#include "reports/VesmarReportBars.h"
#include "shopreports/carnow/VesmarAnalyzeForCarnowDm.h"
#include "ui/controls/BasisLine.h"
#include "ui/controls/StringGrid.h"
#include "ui/dates/XvDatePicker.h"
#include "ui/forms/FormUtility.h"
#include "ui/printing/CellPaint.h"
#include "ui/printing/VesmarGridPrinter.h"
#include "ui/printing/VesmarPrintDlg.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QScopedValueRollback>
#include <QSplitter>
#include <QTabWidget>
#include <QVBoxLayout>

#include <cmath>

namespace {

// False while Environment is null, so the shop selector then stays hidden and its handler does
// nothing.
bool WorkloadRole(int role) { return Environment && Environment->HasRole(role); }

constexpr int kFieldsPanelWidth = 160;
// Item data slot in the column lists that holds the column's width when shown. Hiding a column
// overwrites its width in the grid, so this copy is what brings it back.
constexpr int kWidthRole = Qt::UserRole + 1;

// The text of a workload field in the tables: money and counts ",0" (money in whole yen),
// rates ",0.0%", the work time as hours:minutes, the group values plainly; an empty field as 0.
QString WorkloadText(const TField& field) {
  // A field with its own text handler goes first, because its data type alone would choose one of
  // the general formats below.
  if (field.OnGetText) return field.DisplayText();
  switch (field.DataType()) {
    case TFieldType::ftCurrency:
      return FormatCurr(QStringLiteral(",0"), field.IsNull() ? Currency() : field.AsCurrency());
    case TFieldType::ftFloat:
      return FormatFloat(QStringLiteral(",0.0%"), field.IsNull() ? 0.0 : field.AsFloat());
    case TFieldType::ftSmallint:
      return FormatFloat(QStringLiteral(",0"), field.IsNull() ? 0.0 : double(field.AsInteger()));
    default:
      // Only an empty integer field needs help here; the other types that reach this branch keep
      // whatever AsString gives them.
      if (field.IsNull() && field.DataType() == TFieldType::ftInteger) return QStringLiteral("0");
      return field.AsString();
  }
}

// A cell of a table read as a whole number ("," "%" and the yen sign taken out); 0 for a
// text that is no whole number.
long long CellWholeNumber(QString text) {
  // "¥1,234" becomes 1234, while "12.5%" becomes "12.5", which is no whole number and counts as 0.
  // Time texts with a colon and "-" count as 0 too.
  text.remove(u',').remove(u'%').remove(u'¥').remove(u'\\').remove(u'￥');
  bool ok = false;
  const long long value = text.trimmed().toLongLong(&ok);
  return ok ? value : 0;
}

// Reads a saved column choice. Parts that are no number are dropped, so "0,2,x,5" gives 0, 2 and
// 5, and an empty text gives an empty list.
QList<int> ColumnList(const QString& text) {
  QList<int> columns;
  for (const QString& part : text.split(u',', Qt::SkipEmptyParts)) {
    bool ok = false;
    const int index = part.trimmed().toInt(&ok);
    if (ok) columns.append(index);
  }
  return columns;
}

}  // namespace

// Builds the controls and connects them but loads nothing; the period, the shop list and the first
// load follow in FormCreate.
TFormAnalyzeForCarnow2::TFormAnalyzeForCarnow2(QWidget* parent) : TFormCustomChild(parent) {
  WatchStores({QString::fromLatin1(kStoreSlips)});
  setObjectName(QStringLiteral("FormAnalyzeForCarnow2"));
  SetCaption(QStringLiteral("スタッフ別作業量集計"));
  const TReportToolButtons tools =
      MakeReportToolButtons(ToolBar, 100, [this] { ButtonPrintClick(); }, [this] { ButtonExportClick(); });
  ButtonPreview = tools.Preview;
  ButtonPrint = tools.Print;
  ButtonExport = tools.Export;
  ButtonSelectFields = MakeAnalyzeToolButton(ToolBar, "ButtonSelectFields", QStringLiteral("項目選択"),
                                             QStringLiteral("表示する項目を選択します"), 130);
  ButtonSelectFields->OnClick = [this](QObject*) { ShowFieldsPanel(true); };

  auto* area = new QVBoxLayout(ClientArea);
  area->setContentsMargins(0, 0, 0, 0);
  area->setSpacing(0);
  const TReportPeriodBar term = MakeReportPeriodBar(ClientArea, "PanelTerm", true);
  DBoxStartDate = term.StartDate;
  DBoxEndDate = term.EndDate;
  ButtonPrevMonth = term.PrevMonth;
  ButtonNextMonth = term.NextMonth;
  ButtonMonthDirect = term.MonthDirect;
  QHBoxLayout* row = term.Row;
  row->addSpacing(12);
  QLabel* shopLabel = nullptr;
  PanelOffice = MakeAnalyzeSelector(term.Panel, "PanelOffice", "LabelShop", QStringLiteral("店舗"), "ComboShop", 160,
                                    shopLabel, ComboShop);
  row->addWidget(PanelOffice);
  row->addStretch(1);
  area->addWidget(term.Panel);
  PopupMonth = new QMenu(this);
  PopupMonth->setObjectName(QStringLiteral("PopupMonth"));

  auto* pageArea = new QWidget(ClientArea);
  area->addWidget(pageArea, 1);
  LabelBasis = MakeBasisLine(ClientArea);
  area->addWidget(LabelBasis);
  PageMain = MakeSheetPageControl(pageArea);
  // Builds one tab: the grid on the left of a splitter, the column panel on the right. The grid,
  // panel and list come back through reference parameters, so the calls below fill the form's
  // members directly.
  const auto sheet = [this](const char* name, const QString& caption, TStringGrid*& grid, QWidget*& panel,
                            QListWidget*& list, const char* gridName, const char* panelName, const char* listName) {
    QWidget* tab = AddSheetTab(PageMain, name, caption);
    auto* splitter = new QSplitter(Qt::Horizontal, tab);
    tab->layout()->addWidget(splitter);
    auto* holder = new QWidget(splitter);
    auto* holderLayout = new QVBoxLayout(holder);
    holderLayout->setContentsMargins(0, 0, 0, 0);
    grid = MakeSheetGrid(holder, gridName);
    holderLayout->addWidget(grid);
    panel = new QWidget(splitter);
    panel->setObjectName(QString::fromLatin1(panelName));
    auto* panelLayout = new QVBoxLayout(panel);
    panelLayout->setContentsMargins(2, 2, 2, 2);
    panelLayout->addWidget(new QLabel(QStringLiteral("項目を選択してください"), panel));
    list = new QListWidget(panel);
    list->setObjectName(QString::fromLatin1(listName));
    panelLayout->addWidget(list, 1);
    auto* close = MakeAnalyzeButton(panel, "ButtonCloseFields", QStringLiteral("閉じる >>"), 0, 100);
    SetControlHint(close, QStringLiteral("ツールを閉じます"));
    close->OnClick = [this](QObject*) { ShowFieldsPanel(false); };
    panelLayout->addWidget(close);
    splitter->setStretchFactor(0, 1);
    // The grid cannot be dragged down to nothing when the column panel is widened.
    splitter->setCollapsible(0, false);
    return tab;
  };
  Sheet1 = sheet("Sheet1", QStringLiteral("売上と客数"), Grid1, PanelFields1, CLBox1, "Grid1", "PanelFields1", "CLBox1");
  Sheet2 = sheet("Sheet2", QStringLiteral("アプローチその他"), Grid2, PanelFields2, CLBox2, "Grid2", "PanelFields2",
                 "CLBox2");
  for (TStringGrid* grid : {Grid1, Grid2}) {
    grid->SetDefaultRowHeight(18);
    // The grid pointer is captured by value, so each handler keeps painting its own grid after the
    // loop has moved on.
    grid->OnDrawCell = [this, grid](QObject*, QPainter& canvas, int col, int r, const QRect& rect, TGridDrawState) {
      PaintCell(grid, canvas, col, r, rect);
    };
    grid->OnTopLeftChanged = [grid](QObject*) { grid->InvalidateGrid(); };
    AttachSheetMouseSelection(grid);
  }
  connect(CLBox1, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) { CLBoxClickCheck(CLBox1, Grid1, item); });
  connect(CLBox2, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) { CLBoxClickCheck(CLBox2, Grid2, item); });

  DBoxStartDate->OnChange = [this](QObject*) { DBoxDateCloseUp(0); };
  DBoxEndDate->OnChange = [this](QObject*) { DBoxDateCloseUp(1); };
  ButtonPrevMonth->OnClick = [this](QObject*) { ButtonPrevMonthClick(0); };
  ButtonNextMonth->OnClick = [this](QObject*) { ButtonPrevMonthClick(1); };
  // The menu is rebuilt on each click, so it starts from the year of the period shown at that
  // moment.
  ButtonMonthDirect->OnClick = [this](QObject*) {
    BuildMonthPopup(YearOf(StartDate));
    PopupUnder(PopupMonth, ButtonMonthDirect);
  };
  // The activated signal comes only from a choice by the user, so filling the combo or setting its
  // index in code does not start a load.
  connect(ComboShop, qOverload<int>(&QComboBox::activated), this, [this](int index) {
    if (!WorkloadRole(akOffice)) return;
    SetShop(static_cast<TShop*>(ItemObject(ComboShop, index)));
    LoadData();
  });
}

// Saves the check marks as they stand at closing, since a click on a checkbox does not save them.
// The lists are child widgets and still exist here, because Qt deletes children in the base class
// destructor.
TFormAnalyzeForCarnow2::~TFormAnalyzeForCarnow2() { StoreColumnChoice(); }

TFormAnalyzeForCarnow2* GetFormAnalyzeForCarnow2() {
  // QPointer turns null when the page is destroyed, so the next call creates a new page instead of
  // returning a dangling pointer.
  static QPointer<TFormAnalyzeForCarnow2> page;
  if (!page) page = CreateChildPage<TFormAnalyzeForCarnow2>();
  return page;
}

// The period and the pickers are set and InitControls has run before LoadData, which needs both
// the dates and the shop range.
void TFormAnalyzeForCarnow2::FormCreate() {
  TFormCustomChild::FormCreate();
  StartDate = StartOfTheMonth(Date());
  EndDate = EndOfTheMonth(Date());
  DBoxStartDate->SetDate(StartDate);
  DBoxEndDate->SetDate(EndDate);
  InitControls();
  InstallAnalyzeTabPainter(this);
  LoadData();
}

void TFormAnalyzeForCarnow2::InitControls() {
  PageMain->setCurrentIndex(0);
  for (QWidget* panel : {PanelFields1, PanelFields2}) panel->hide();
  const bool office = WorkloadRole(akOffice);
  PanelOffice->setVisible(office);
  ComboShop->setEnabled(office);
  TStringList shops;
  if (ShopList) ShopList->FillStrings(&shops, QStringLiteral("全店合計"), false, true);
  {
    const QSignalBlocker block(ComboShop);
    AssignItems(ComboShop, shops);
  }
  KeepComboEntriesWhole(ComboShop);
  TakeAnalyzeStartShop(ComboShop, [this](TShop* shop) { SetShop(shop); });
}

// A null shop means all shops and opens the ID range to 0 to 9999; a chosen shop with ID 12 gives
// the range 12 to 12.
void TFormAnalyzeForCarnow2::SetShop(TShop* shop) {
  Shop = shop;
  StartShopID = shop ? shop->ID() : 0;
  EndShopID = shop ? shop->ID() : 9999;
}

QString TFormAnalyzeForCarnow2::PeriodText() const {
  const QString format = QStringLiteral("yyyy\"年\"mm\"月\"dd\"日（\"ddd\"）\"");
  QString text = FormatDateTime(format, StartDate);
  // A period of a single day is written as one date, without the "～" and a second date.
  if (!SameDate(StartDate, EndDate)) text += QStringLiteral("～") + FormatDateTime(format, EndDate);
  return text;
}

void TFormAnalyzeForCarnow2::StoresChanged() { LoadData(); }

void TFormAnalyzeForCarnow2::LoadData() {
  TAnalyzeWaitCursor cursor;
  NoteStoresRead();
  // Must come before the lists are rebuilt, because FillColumnLists checks every item and the
  // user's current choice would be lost. On the first load the lists are still empty, so nothing
  // is written and the saved choice survives.
  StoreColumnChoice();
  SetTitle(QStringLiteral("  ") + PeriodText() + QStringLiteral("の") +
           (Shop ? Shop->GetCaption() : QStringLiteral("全店合計")));
  TDModuleAnalyzeForCarnow* dm = GetDModuleAnalyzeForCarnow();
  // DateOf cuts off a time of day, so both ends go in as plain dates.
  dm->BuildStaffWorkload(StartShopID, EndShopID, DateOf(StartDate), DateOf(EndDate));
  // The line under the tables is put together from what the load found: whether there is any work
  // value, whether working minutes are known, and whether the return-rate month had customers.
  QString basis = dm->WorkValueTotal > Currency()
                      ? QStringLiteral("技術売上：作業のある来店種別の技術売上を作業売上（作業の価格）の比で分けた額"
                                       "（作業のない来店種別は主担当の技術売上）。")
                      : QStringLiteral("技術売上：この期間は作業が入力されていないため出ません（作業売上の比で分けます）。");
  basis += QStringLiteral("　総客数・総売上・主担技術・主担店販・指名：クレーム来店を除く主担当の来店。");
  if (dm->ShopWorkMinutes <= 0)
    basis += QStringLiteral("　営業時間が入力されていないため、稼働率は出ません（お店の設定で入力します）。");
  basis += QStringLiteral("　再来率：期間の終わりの%1か月前、%2年%3月の%4来店客のうち120日以内に再来した割合")
               .arg(Environment->Original_2.ReturnMonths)
               .arg(YearOf(dm->ReturnRateMonth))
               .arg(MonthOf(dm->ReturnRateMonth))
               .arg(Shop ? Shop->GetCaption() + QStringLiteral("の") : QString());
  basis += dm->ReturnRateCustomers > 0 ? QStringLiteral("。") : QStringLiteral("（この月の来店客がいないため、どれも 0.0%）。");
  SetBasisLine(LabelBasis, basis);
  // From here to the end of the load CLBoxClickCheck ignores item changes. The old value comes
  // back by itself when the function is left, also through an exception.
  const QScopedValueRollback<bool> filling(FFilling, true);
  FillGrid(Grid1, true);
  FillGrid(Grid2, false);
  // The total row goes in before the columns are sized, so its longer numbers count for the width.
  // Sizing in turn comes before FillColumnLists, which records the widths.
  for (TStringGrid* grid : {Grid1, Grid2}) {
    grid->SetFixedCols(1);
    AppendTotalRow(grid, grid == Grid1);
    AutoSizeGridColumns(grid, 80, true, -1, fsBold);
    grid->InvalidateGrid();
  }
  FillColumnLists();
  RestoreColumnChoice();
}

// Column 0 of both grids is dataset field 1. In the first grid column c is field c + 1, so column
// 24 is field 25; in the second, column c from 1 on is field c + 25. AppendTotalRow uses these
// fixed column positions, so a change in the field order must be carried over there.
void TFormAnalyzeForCarnow2::FillGrid(TStringGrid* grid, bool first) {
  TMemDataSet& s = GetDModuleAnalyzeForCarnow()->CDSStaff;
  std::vector<int> fields;
  if (first) {
    for (int i = 1; i <= 25 && i < s.FieldCount(); ++i) fields.push_back(i);
  } else {
    fields.push_back(1);
    for (int i = 26; i < s.FieldCount(); ++i) fields.push_back(i);
  }
  // The dataset is walked once, row by row, and the texts are kept, because the row count must be
  // known before the grid is sized and filled.
  std::vector<QStringList> rows;
  if (s.Active())
    for (s.First(); !s.Eof(); s.Next()) {
      QStringList texts;
      for (int f : fields) texts.append(WorkloadText(s.Fields(f)));
      rows.push_back(texts);
    }
  grid->SetColCount(int(fields.size()));
  // One row more than the data for the header. This also drops the total row of the previous load.
  grid->SetRowCount(int(rows.size()) + 1);
  grid->SetFixedRows(1);
  for (int c = 0; c < int(fields.size()); ++c) {
    const TField& field = s.Fields(fields[size_t(c)]);
    grid->SetCells(c, 0, field.DisplayLabel.isEmpty() ? field.FieldName() : field.DisplayLabel);
    for (size_t r = 0; r < rows.size(); ++r) grid->SetCells(c, int(r) + 1, rows[r][c]);
  }
}

// Adds up the displayed cell texts, not the dataset values, so the total agrees with the rounded
// figures in the rows. Call it once after each FillGrid: a second call would count the first total
// as a data row.
void TFormAnalyzeForCarnow2::AppendTotalRow(TStringGrid* grid, bool first) {
  const int dataRows = grid->RowCount() - 1;
  const int total = grid->RowCount();
  grid->SetRowCount(total + 1);
  for (int c = 0; c < grid->ColCount(); ++c) grid->SetCells(c, total, QString());
  grid->SetCells(0, total, QStringLiteral("合計"));
  std::vector<long long> sums(size_t(grid->ColCount()), 0);
  for (int c = 1; c < grid->ColCount(); ++c) {
    // Work time and work share in the first table, the rates (再来率 on) in the second: no sums.
    if (first ? c <= 2 : c >= 9) continue;
    for (int r = 1; r <= dataRows; ++r) sums[size_t(c)] += CellWholeNumber(grid->Cells(c, r));
    grid->SetCells(c, total, FormatFloat(QStringLiteral(",0"), double(sums[size_t(c)])));
  }
  // Columns 23 and 24 have just received plain sums, which are replaced here by quotients of the
  // totals: with sums[13] at 300,000 and sums[12] at 40, column 23 shows 7,500. A divisor of zero
  // gives "-". The check makes sure that both columns exist.
  if (first && grid->ColCount() > 24) {
    grid->SetCells(23, total, sums[12] > 0 ? FormatFloat(QStringLiteral(",0"), double(sums[13]) / double(sums[12]))
                                          : QStringLiteral("-"));
    grid->SetCells(24, total, sums[22] > 0 && sums[19] > 0
                                  ? FormatFloat(QStringLiteral(",0"), double(sums[22]) / double(sums[19]))
                                  : QStringLiteral("-"));
  }
}

// Starts with every column checked and remembers the width it has just been given, so it must run
// while no column is hidden yet.
void TFormAnalyzeForCarnow2::FillColumnLists() {
  const std::pair<QListWidget*, TStringGrid*> lists[] = {{CLBox1, Grid1}, {CLBox2, Grid2}};
  for (const auto& [list, grid] : lists) {
    const QSignalBlocker block(list);
    list->clear();
    for (int c = 0; c < grid->ColCount(); ++c) {
      auto* item = new QListWidgetItem(grid->Cells(c, 0), list);
      item->setData(kWidthRole, grid->ColWidths(c));
      if (c == 0)
        item->setFlags(Qt::ItemIsUserCheckable);  // the name column cannot be unchecked
      else
        item->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled | Qt::ItemIsSelectable);
      item->setCheckState(Qt::Checked);
    }
  }
}

void TFormAnalyzeForCarnow2::RestoreColumnChoice() {
  const TOriginal_2Env& env = Environment->Original_2;
  const std::tuple<QListWidget*, TStringGrid*, QString> lists[] = {{CLBox1, Grid1, env.Grid1Cols},
                                                                   {CLBox2, Grid2, env.Grid2Cols}};
  for (const auto& [list, grid, text] : lists) {
    // A blank text means no choice has been saved, and all columns stay visible. It cannot mean
    // that everything was unchecked, because index 0 is always stored.
    if (text.trimmed().isEmpty()) continue;
    const QList<int> shown = ColumnList(text);
    const QSignalBlocker block(list);
    for (int i = 1; i < list->count(); ++i) {
      // A column missing from the saved list is hidden, also one that did not exist when the list
      // was saved; it appears once it is checked.
      const bool checked = shown.contains(i);
      list->item(i)->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
      // The list's signals are blocked, so CLBoxClickCheck does not run and the column has to be
      // hidden here. Width -1 hides it.
      if (!checked) grid->SetColWidths(i, -1);
    }
  }
}

// Writes the checked indexes of both lists to the settings: five columns with the third unchecked
// give "0,1,3,4". With an empty list it leaves the settings alone, so a form that has never loaded
// cannot overwrite a saved choice.
void TFormAnalyzeForCarnow2::StoreColumnChoice() {
  if (!Environment || CLBox1->count() == 0 || CLBox2->count() == 0) return;
  const auto checked = [](QListWidget* list) {
    QStringList indexes;
    for (int i = 0; i < list->count(); ++i)
      if (list->item(i)->checkState() == Qt::Checked) indexes.append(QString::number(i));
    return indexes.join(u',');
  };
  TOriginal_2Env& env = Environment->Original_2;
  env.Grid1Cols = checked(CLBox1);
  env.Grid2Cols = checked(CLBox2);
  SaveOriginal2Env(env);
}

// Applies one checkbox to its column at once. The choice reaches the settings only at the next
// load or when the form is destroyed.
void TFormAnalyzeForCarnow2::CLBoxClickCheck(QListWidget* list, TStringGrid* grid, QListWidgetItem* item) {
  if (FFilling || !item) return;
  const int col = list->row(item);
  // The name column is never hidden, and a row without a matching grid column is ignored.
  if (col <= 0 || col >= grid->ColCount()) return;
  grid->SetColWidths(col, item->checkState() == Qt::Checked ? item->data(kWidthRole).toInt() : -1);
  grid->InvalidateGrid();
}

void TFormAnalyzeForCarnow2::ShowFieldsPanel(bool open) {
  QWidget* panel = PageMain->currentWidget() == Sheet2 ? PanelFields2 : PanelFields1;
  panel->setVisible(open);
  if (open) {
    auto* splitter = static_cast<QSplitter*>(panel->parentWidget());
    // Leaves the grid at least one pixel even if the splitter has no usable width yet. At a width
    // of 1000 the grid gets 840 and the panel 160.
    const int all = std::max(splitter->width(), kFieldsPanelWidth + 1);
    splitter->setSizes({all - kFieldsPanelWidth, kFieldsPanelWidth});
  }
}

void TFormAnalyzeForCarnow2::PaintCell(TStringGrid* grid, QPainter& canvas, int col, int row, const QRect& rect) {
  const QString text = grid->Cells(col, row);
  if (row == 0) {
    PaintAnalyzeCell(canvas, rect, text, clGridHeader, 1);
    return;
  }
  // Tested before the name column, so the highlight of the current row runs across the name as
  // well.
  if (grid->Row() == row) {
    PaintAnalyzeCell(canvas, rect, text, clGridCurrentRow, col == 0 ? 0 : 2);
    return;
  }
  if (col == 0)
    PaintAnalyzeCell(canvas, rect, text, clGridRowLabel, 0);
  else
    PaintAnalyzeCell(canvas, rect, text, clWhite, 2);
}

// ---- the period -----------------------------------------------------------------------------

void TFormAnalyzeForCarnow2::DBoxDateCloseUp(int tag) {
  TDateTimePicker* picker = tag == 0 ? DBoxStartDate : DBoxEndDate;
  TDateTime& side = tag == 0 ? StartDate : EndDate;
  // Compares by day only, so a picker that reports the date already in use does not cause another
  // load.
  if (SameDate(picker->Date(), side)) return;
  side = DateOf(picker->Date());
  LoadData();
}

void TFormAnalyzeForCarnow2::ButtonPrevMonthClick(int tag) {
  ShiftSheetTermByMonths(StartDate, EndDate, tag == 0 ? -1 : 1);
  // StartDate and EndDate already hold the new values, so a change reported by the pickers finds
  // the same day in DBoxDateCloseUp and ends there. The figures are then loaded once, below.
  DBoxStartDate->SetDate(StartDate);
  DBoxEndDate->SetDate(EndDate);
  LoadData();
}

void TFormAnalyzeForCarnow2::BuildMonthPopup(int year) {
  BuildReportMonthMenu(PopupMonth, ButtonMonthDirect, year, this, [this](TDateTime first) {
    StartDate = first;
    // The chosen month is always taken whole: 1 February 2024 gives an end on 29 February.
    EndDate = EndOfTheMonth(first);
    DBoxStartDate->SetDate(StartDate);
    DBoxEndDate->SetDate(EndDate);
    LoadData();
  });
}

// ---- print and export -----------------------------------------------------------------------

TStringGrid* TFormAnalyzeForCarnow2::ActiveGrid() const { return PageMain->currentWidget() == Sheet2 ? Grid2 : Grid1; }

// Preview and print share this handler. The grid is picked inside PrintReport, so the tab that is
// current when the callback runs is the one printed.
void TFormAnalyzeForCarnow2::ButtonPrintClick() {
  ExecuteAnalyzePrint(1, Title(), [this](TVesmarCustomPrintDlg* sender, TVesmarPrintParam* param) {
    PrintReport(sender, param);
  });
}

void TFormAnalyzeForCarnow2::PrintReport(TVesmarCustomPrintDlg* Sender, TVesmarPrintParam* Param) {
  PrintGridReport(&Sender->Printer().Printer(), Param, QStringLiteral("スタッフ別作業量集計表\n") + PeriodText(),
                  ActiveGrid(), [](TStringGrid*, QPainter&, int col, int row, TCellParam& param) {
                    PrintCellStyle(col, row, param);
                  });
}

// HorzAlign is 0 for left, 1 for centred and 2 for right. Data cells keep the colour already in
// param, and the highlight of the current row is not carried over to paper.
void TFormAnalyzeForCarnow2::PrintCellStyle(int col, int row, TCellParam& param) {
  if (row == 0) {
    param.Color = 0xFFB9B9;
    param.HorzAlign = 1;
  } else if (col == 0) {
    param.Color = 0x80F5F9;
    param.HorzAlign = 0;
  } else {
    param.HorzAlign = 2;
  }
}

// The tab caption is part of the name, so exports of the two tables for the same period do not get
// the same file name.
QString TFormAnalyzeForCarnow2::GetExportFileName() const {
  return QStringLiteral("スタッフ別作業量集計-") + PageMain->tabText(PageMain->currentIndex()).trimmed() +
         QStringLiteral("-(") + PeriodText() + QStringLiteral(").csv");
}

void TFormAnalyzeForCarnow2::ButtonExportClick() {
  QString fileName = GetExportFileName();
  // The generated name is only the starting value for the dialog; if the dialog returns false,
  // nothing is written.
  if (!AskCsvFileName(fileName, QStringLiteral("カンマ区切り（*.csv）|*.csv"))) return;
  if (ExportGridToCsv(ActiveGrid(), fileName) != 0) ShowCsvWriteError(fileName);
}
