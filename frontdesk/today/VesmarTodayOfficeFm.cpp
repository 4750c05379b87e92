/*
 * Fills three grids for the head office: when each shop's slips last arrived, the sales and
 * register money of the shown day, and the sales of that day's month. FDate and FTaxMode are the
 * shared state. A new day goes through RefreshAll to all three grids, while a new tax mode refills
 * only the day and month grids. FormCreate has to run first, because it sets the date without
 * which those two stay empty. Cells hold formatted text, and the total rows are made by reading
 * that text back, so the formatting helpers and CellNumber must stay in step.
 */
#include "frontdesk/today/VesmarTodayOfficeFm.h"

#include "backoffice/cost/DModuleCost.h"
#include "core/model/ShopClasses.h"
#include "core/model/TaxRules.h"
#include "core/settings/VesmarEnvironments.h"
#include "frontdesk/today/VesmarTodayDm.h"
#include "platform/inifile/IniFiles.h"
#include "platform/rtl/Colors.h"
#include "platform/rtl/Formats.h"
#include "reports/VesmarAnalyzes.h"
#include "ui/forms/FormUtility.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QSplitter>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// The tag is the button's argument: the day buttons pass it to ButtonTodayClick as a number of
// days, with 0 for today. The parent widget owns the button.
TXvButton* OfficeFmButton(QWidget* parent, const char* name, const QString& caption, int tag, int width = 80) {
  auto* b = new TXvButton(parent);
  b->setObjectName(QString::fromLatin1(name));
  b->SetCaption(caption);
  b->Tag = tag;
  b->setFixedSize(width, 26);
  return b;
}

// Starts with the header row and one data row, the smallest size the fill methods keep too.
// Default drawing is off, so nothing appears in the cells until the constructor has set
// OnDrawCell.
TStringGrid* OfficeFmGrid(QWidget* parent, const char* name, int columns) {
  auto* grid = new TStringGrid(parent);
  grid->setObjectName(QString::fromLatin1(name));
  grid->SetColCount(columns);
  grid->SetRowCount(2);
  grid->SetFixedCols(1);
  grid->SetFixedRows(1);
  grid->SetDefaultColWidth(60);
  grid->SetDefaultDrawing(false);
  return grid;
}

// Wipes the header row as well, so each fill writes its headers again afterwards. The row count
// stays as it is; the fill methods trim it at their end.
void OfficeFmClearGrid(TStringGrid* grid) {
  for (int r = 0; r < grid->RowCount(); ++r)
    for (int c = 0; c < grid->ColCount(); ++c) {
      grid->SetCells(c, r, QString());
      grid->SetObjects(c, r, nullptr);
    }
}

void OfficeFmHeaders(TStringGrid* grid, const QStringList& headers) {
  for (int c = 0; c < headers.count(); ++c) grid->SetCells(c, 0, headers[c]);
}

// The grouped text, such as 1,234,567, is also the input of CellNumber when the total row is
// summed. A currency mark or separator added here must be one that CellNumber removes.
QString OfficeFmYen(Currency value) { return FormatFloat(QStringLiteral(",0"), value.ToDouble()); }
QString OfficeFmNumber(int64_t value) { return FormatFloat(QStringLiteral(",0"), static_cast<double>(value)); }

// Without an environment or a stored value the height is 177. A stored value under 64 is raised to
// 64, so a stored 20 cannot bring a panel back too small to use.
int OfficeFmPanelHeight(const char* key) {
  if (!Environment) return 177;
  TIniFile ini(Environment->EnvironmentFileName);
  return std::max(64, ini.ReadInteger(QStringLiteral("TodayOfOffice"), QString::fromLatin1(key), 177));
}

// Text in a cell: aligned, with a blank on the side it leans to.
void OfficeFmDrawText(QPainter& canvas, const QRect& rect, const QString& text, Qt::Alignment align, TColor background,
                      TColor color) {
  // The whole cell is painted before the text, since with default drawing off nothing else would
  // cover what was there before.
  canvas.fillRect(rect, ToQColor(background));
  canvas.setPen(ToQColor(color));
  canvas.drawText(rect.adjusted(3, 0, -3, 0), static_cast<int>(align | Qt::AlignVCenter), text);
}

// The tax type and rate of one shop's result row: a stored type 1 or 2 and a stored rate
// from 3% on hold, else those in force on the date.
void OfficeFmTaxOfRow(TDataSet& row, TDateTime date, int& taxType, double& rate) {
  // In the day query this field is an average over the shop's slips, hence the rounding: three
  // slips of type 1 and two of type 2 give 1.4, which becomes 1. A null becomes -1 and so falls
  // through to the type of the date, or to 1 without an environment.
  const TField& typeField = row.FieldByName(QStringLiteral("TaxType"));
  const int stored = typeField.IsNull() ? -1 : static_cast<int>(std::lround(typeField.AsFloat()));
  taxType = stored == 1 || stored == 2 ? stored : (Environment ? Environment->GetTaxTypeOfDate(date) : 1);
  // The rate is a fraction, so 0.08 is taken as stored, while a null, 0 or 8 falls outside the
  // range and the rate of the date is used.
  const TField& rateField = row.FieldByName(QStringLiteral("TaxRate"));
  const double storedRate = rateField.IsNull() ? 0 : rateField.AsFloat();
  rate = storedRate >= 0.03 && storedRate < 1.0 ? storedRate : GetConsumptionTaxRate(date);
}

}  // namespace

// Builds the widgets and wires the events but loads no data. The tax combo gets its entries and
// the splitter its stored sizes only in FormCreate.
TFormVesmarTodayOffice::TFormVesmarTodayOffice(QWidget* parent)
    : TFormCustomChild(parent), FTotals(std::make_unique<TTotalDetailList>()) {
  // The object name is also the key under which the tax display mode is read and stored, so
  // renaming the page would lose the saved choice.
  setObjectName(QStringLiteral("FormVesmarTodayOffice"));
  SetCaption(QStringLiteral("本日"));
  auto* outer = new QVBoxLayout(ClientArea);

  auto* dateBar = new QHBoxLayout();
  LabelDate = new QLabel(ClientArea);
  LabelDate->setObjectName(QStringLiteral("LabelDate"));
  QFont big = LabelDate->font();
  big.setPointSize(big.pointSize() + 4);
  big.setBold(true);
  LabelDate->setFont(big);
  dateBar->addWidget(LabelDate, 1);
  ButtonPrevDay = OfficeFmButton(ClientArea, "ButtonPrevDay", QStringLiteral("<< 前の日"), -1);
  ButtonToday = OfficeFmButton(ClientArea, "ButtonToday", QStringLiteral("本日"), 0);
  ButtonNextDay = OfficeFmButton(ClientArea, "ButtonNextDay", QStringLiteral("次の日 >>"), 1);
  for (TXvButton* b : {ButtonPrevDay, ButtonToday, ButtonNextDay}) {
    dateBar->addWidget(b);
    b->OnClick = [this, b](QObject*) { ButtonTodayClick(b->Tag); };
  }
  dateBar->addWidget(new QLabel(QStringLiteral("金額"), ClientArea));
  ComboTaxType = new QComboBox(ClientArea);
  ComboTaxType->setObjectName(QStringLiteral("ComboTaxType"));
  dateBar->addWidget(ComboTaxType);
  outer->addLayout(dateBar);

  Splitter = new QSplitter(Qt::Vertical, ClientArea);
  Splitter->setObjectName(QStringLiteral("Splitter"));
  outer->addWidget(Splitter, 1);

  PanelRecv = new QWidget(Splitter);
  PanelRecv->setObjectName(QStringLiteral("PanelRecv"));
  auto* recvLayout = new QVBoxLayout(PanelRecv);
  recvLayout->addWidget(new QLabel(QStringLiteral("データ受信状況"), PanelRecv));
  GridRecv = OfficeFmGrid(PanelRecv, "GridRecv", 3);
  GridRecv->SetColWidths(0, 28);
  GridRecv->SetColWidths(1, 100);
  GridRecv->SetColWidths(2, 120);
  recvLayout->addWidget(GridRecv, 1);
  auto* recvBar = new QHBoxLayout();
  LabelRecvWarning = new QLabel(QStringLiteral("しばらくデータを受信していません。受信してください"), PanelRecv);
  LabelRecvWarning->setObjectName(QStringLiteral("LabelRecvWarning"));
  recvBar->addWidget(LabelRecvWarning, 1);
  ButtonRecv = OfficeFmButton(PanelRecv, "ButtonRecv", QStringLiteral("受信"), 0);
  ButtonSend = OfficeFmButton(PanelRecv, "ButtonSend", QStringLiteral("送信"), 0);
  ButtonSend->hide();
  recvBar->addWidget(ButtonRecv);
  recvBar->addWidget(ButtonSend);
  recvLayout->addLayout(recvBar);

  PanelToday = new QWidget(Splitter);
  PanelToday->setObjectName(QStringLiteral("PanelToday"));
  auto* todayLayout = new QVBoxLayout(PanelToday);
  todayLayout->addWidget(new QLabel(QStringLiteral("本日の各店の状況"), PanelToday));
  GridToday = OfficeFmGrid(PanelToday, "GridToday", 11);
  GridToday->SetColWidths(0, 100);
  GridToday->SetColWidths(1, 48);
  todayLayout->addWidget(GridToday, 1);

  PanelThisMonth = new QWidget(Splitter);
  PanelThisMonth->setObjectName(QStringLiteral("PanelThisMonth"));
  auto* monthLayout = new QVBoxLayout(PanelThisMonth);
  LabelThisMonth = new QLabel(PanelThisMonth);
  LabelThisMonth->setObjectName(QStringLiteral("LabelThisMonth"));
  monthLayout->addWidget(LabelThisMonth);
  GridTotal = OfficeFmGrid(PanelThisMonth, "GridTotal", 6);
  GridTotal->SetColWidths(0, 100);
  monthLayout->addWidget(GridTotal, 1);
  Splitter->setStretchFactor(1, 1);

  // Row 0 is tested first so that the corner cell gets the header look. Only the date column
  // depends on state: it turns red when ShopUpToDate, asked with the grid row, says the shop's
  // data is old.
  GridRecv->OnDrawCell = [this](QObject*, QPainter& canvas, int col, int row, const QRect& rect, TGridDrawState) {
    const QString text = GridRecv->Cells(col, row);
    if (row == 0)
      OfficeFmDrawText(canvas, rect, text, Qt::AlignHCenter, clGridHeader, clBlack);
    else if (col == 0)
      OfficeFmDrawText(canvas, rect, text, Qt::AlignRight, clGridFixed, clBlack);
    else if (col == 1)
      OfficeFmDrawText(canvas, rect, text, Qt::AlignLeft, clWhite, clBlack);
    else
      OfficeFmDrawText(canvas, rect, text, Qt::AlignHCenter, clWhite, ShopUpToDate(row) ? clBlack : clRed);
  };
  for (TStringGrid* grid : {GridToday, GridTotal}) {
    // The grid pointer is captured by value, because painting happens long after the loop variable
    // is gone.
    grid->OnDrawCell = [grid](QObject*, QPainter& canvas, int col, int row, const QRect& rect, TGridDrawState) {
      const QString text = grid->Cells(col, row);
      if (row == 0)
        OfficeFmDrawText(canvas, rect, text, Qt::AlignHCenter, clGridHeader, clBlack);
      else if (col == 0)
        OfficeFmDrawText(canvas, rect, text, Qt::AlignLeft, clGridFixed, clBlack);
      else
        OfficeFmDrawText(canvas, rect, text, Qt::AlignRight, clWhite, clBlack);
    };
    grid->setFocusPolicy(Qt::ClickFocus);
  }
  ButtonRecv->OnClick = [this](QObject*) { ButtonRecvClick(); };
  ButtonSend->OnClick = [this](QObject*) { ButtonSendClick(); };
  // Qt emits this signal when a handle is moved, not from setSizes, so restoring the heights in
  // FormCreate does not write them back to the INI file.
  connect(Splitter, &QSplitter::splitterMoved, this, [this] { WritePanelHeights(); });
}

// Defined here, where TTotalDetailList is a complete type. The header only declares that class,
// and the unique_ptr could not delete it from there.
TFormVesmarTodayOffice::~TFormVesmarTodayOffice() = default;

void TFormVesmarTodayOffice::FormCreate() {
  FDate = Date();
  TFormCustomChild::FormCreate();
  // The order is that of the panels in the splitter: receive, day, month. Only the first and last
  // are stored; the day panel has the stretch factor and takes up the change when the window is
  // resized.
  Splitter->setSizes({OfficeFmPanelHeight("RecvInfoHeight"), 300, OfficeFmPanelHeight("ThisMonthHeight")});
  ComboTaxType->addItem(GetTaxTypeName(1, 1) + QStringLiteral("表示"), 1);
  ComboTaxType->addItem(GetTaxTypeName(2, 1) + QStringLiteral("表示"), 2);
  // The activated signal comes only from a choice by the user, so the setCurrentIndex call in
  // SetTaxMode does not lead back here and store the mode again.
  connect(ComboTaxType, &QComboBox::activated, this, [this] { ComboTaxTypeChange(); });
  int mode = 0;
  if (Environment) {
    // A failed read of the setting must not keep the page from opening; mode 0 is used instead,
    // which also hides the combo.
    try {
      mode = GetTotalTaxType(objectName());
    } catch (...) {
      mode = 0;
    }
  }
  SetTaxMode(mode);
}

// A panel dragged shut reports size 0 and is stored as 64, so it is visible again the next time
// the page is made.
void TFormVesmarTodayOffice::WritePanelHeights() const {
  if (!Environment) return;
  const QList<int> sizes = Splitter->sizes();
  if (sizes.count() < 3) return;
  TIniFile ini(Environment->EnvironmentFileName);
  ini.WriteInteger(QStringLiteral("TodayOfOffice"), QStringLiteral("RecvInfoHeight"), std::max(64, sizes[0]));
  ini.WriteInteger(QStringLiteral("TodayOfOffice"), QStringLiteral("ThisMonthHeight"), std::max(64, sizes[2]));
}

// The mode is set before the grids are filled, because both read FTaxMode while converting
// amounts. An unchanged mode runs no queries and only updates the combo's visibility. A mode that
// is not in the combo, such as 0, gives index -1 and clears the selection.
void TFormVesmarTodayOffice::SetTaxMode(int mode) {
  if (mode != FTaxMode) {
    FTaxMode = mode;
    const int index = ComboTaxType->findData(mode);
    ComboTaxType->setCurrentIndex(index);
    FillTodayGrid();
    FillTotalGrid();
  }
  ComboTaxType->setVisible(FTaxMode != 0);
}

// The display changes first and the choice is stored afterwards. If storing fails, the error is
// swallowed and the chosen mode still holds for as long as this page exists.
void TFormVesmarTodayOffice::ComboTaxTypeChange() {
  SetTaxMode(ComboTaxType->currentData().toInt());
  if (Environment) {
    try {
      SetTotalTaxType(objectName(), FTaxMode);
    } catch (...) {
    }
  }
}

void TFormVesmarTodayOffice::RefreshPage() {
  TFormCustomChild::RefreshPage();
  // Each button needs both the communication setting and a connected hook. This is worked out at
  // every refresh, so hooks connected after construction are taken into account.
  const bool enabledSend = Environment && Environment->Communicate.EnabledSend;
  const bool enabledReceive = Environment && Environment->Communicate.EnabledReceive;
  ButtonSend->setEnabled(enabledSend && bool(OnShowSendDialog));
  ButtonRecv->setEnabled(enabledReceive && bool(OnStartReceiver));
  RefreshAll();
}

void TFormVesmarTodayOffice::RefreshAll() {
  SetTitle(QStringLiteral("  ") + (Company ? Company->GetCaption() : QString()));
  LabelDate->setText(QStringLiteral("  ") + FormatDateTime(QStringLiteral("yyyy\"年\"m\"月\"d\"日 \"dddd"), FDate));
  FillRecvGrid();
  FillTodayGrid();
  FillTotalGrid();
}

// Tags -1 and 1 step from the shown day, while 0 jumps to the current date whatever is shown.
// Dates are compared without their time part, so pressing the today button on today's page reloads
// nothing. There is no upper limit, and future days can be shown.
void TFormVesmarTodayOffice::ButtonTodayClick(int tag) {
  const TDateTime date = tag == 0 ? Date() : FDate + tag;
  if (std::floor(date) == std::floor(FDate)) return;
  FDate = std::floor(date);
  RefreshAll();
}

// ---- receive grid -------------------------------------------------------------------------

bool TFormVesmarTodayOffice::IsUpToDate(TDateTime lastDate) { return DaysBetween(Date(), lastDate) <= 7; }

// Grid row 1 belongs to entry 0 of FUpToDate. Rows outside the list count as up to date, so the
// blank row left when there are no shops is not drawn in red.
bool TFormVesmarTodayOffice::ShopUpToDate(int row) const {
  const size_t index = static_cast<size_t>(row - 1);
  return row < 1 || index >= FUpToDate.size() || FUpToDate[index];
}

void TFormVesmarTodayOffice::FillRecvGrid() {
  OfficeFmClearGrid(GridRecv);
  OfficeFmHeaders(GridRecv, {QStringLiteral("ID"), QStringLiteral("店舗名"), QStringLiteral("データ更新日")});
  // This list has to be rebuilt together with the rows: one entry is pushed for each row written,
  // and disabled shops get neither.
  FUpToDate.clear();
  bool allUpToDate = true;
  int row = 1;
  if (ShopList) {
    for (TShop* shop : *ShopList) {
      if (!shop->GetEnabled()) continue;
      if (GridRecv->RowCount() <= row) GridRecv->SetRowCount(row + 1);
      GridRecv->SetCells(0, row, IntToStr(shop->ID()));
      GridRecv->SetCells(1, row, shop->GetCaption());
      const TDateTime last = GetDModuleToday()->GetLastSlipDate(shop->ID());
      bool upToDate = true;
      // A negative date stands for no slip date. Such a shop shows "-" and still counts as up to
      // date, so it does not bring up the warning by itself.
      if (last >= 0) {
        GridRecv->SetCells(2, row, FormatDateTime(QStringLiteral("yyyy\"年\"mm\"月\"dd\"日（\"ddd\"）\""), last));
        upToDate = IsUpToDate(last);
      } else {
        GridRecv->SetCells(2, row, QStringLiteral("-"));
      }
      FUpToDate.push_back(upToDate);
      allUpToDate = allUpToDate && upToDate;
      ++row;
    }
  }
  GridRecv->SetRowCount(std::max(2, row));
  GridRecv->SetFixedRows(1);
  LabelRecvWarning->setVisible(!allUpToDate);
  GridRecv->update();
}

// ---- day grid -----------------------------------------------------------------------------

void TFormVesmarTodayOffice::FillTodayGrid() {
  OfficeFmClearGrid(GridToday);
  OfficeFmHeaders(GridToday, {QStringLiteral("店舗名"), QStringLiteral("総客数"), QStringLiteral("技術売上"),
                              QStringLiteral("店販売上"), QStringLiteral("総売上"), QStringLiteral("現金売上"),
                              QStringLiteral("カード売上"), QStringLiteral("レジ入金"), QStringLiteral("レジ出金"),
                              QStringLiteral("レジ金"), QStringLiteral("過不足金")});
  // The grid has already been cleared at this point, so without a date only the headers remain.
  if (FDate <= 0) return;
  // The query object belongs to the data module, not to this page. It is therefore closed before
  // use and on both ways out, including an exception, which is passed on to the caller.
  TQuery& q = *GetDModuleToday()->QueryTool;
  q.Close();
  // Gives at most one row per shop, with claim slips left out; a null IsClaim counts as no claim.
  // The averaged type and the highest rate feed OfficeFmTaxOfRow, which settles on one type and
  // rate for the whole shop.
  q.SetSQLText(QStringLiteral(
      "SELECT R.ShopID,COUNT(R.SlipID) AS CNT,SUM(R.TechSalesWithoutTax) AS TechSales,"
      "SUM(R.ItemSalesWithoutTax) AS ItemSales,SUM(R.TotalSalesWithoutTax) AS TotalSales,"
      "SUM(R.CashSales) AS CashSales,SUM(R.CardSales) AS CardSales,AVG(R.TaxType) AS TaxType,"
      "MAX(R.TaxRate) AS TaxRate\r\n"
      "FROM \"Slip_R.db\" R\r\n"
      "WHERE R.\"Date\"=:DATE AND (R.IsClaim IS NULL OR R.IsClaim=false)\r\n"
      "GROUP BY R.ShopID"));
  q.ParamByName(QStringLiteral("DATE")).SetAsDate(std::floor(FDate));
  int row = 1;
  try {
    q.Open();
    TDModuleCost* cash = GetDModuleCost();
    if (ShopList) {
      for (TShop* shop : *ShopList) {
        if (!shop->GetEnabled()) continue;
        if (GridToday->RowCount() <= row) GridToday->SetRowCount(row + 1);
        GridToday->SetObjects(0, row, shop);
        GridToday->SetCells(0, row, shop->GetCaption());
        const int id = shop->ID();
        // The cash taken in the register, claim slips included: the cash book's figure, which
        // the computed register money below adds up with the day's entries.
        const Currency cashSales = cash->GetCashSalesOfDay(id, id, FDate);
        // Locate moves the query to this shop's row, which the lambdas below then read. A shop
        // without a row shows "-" in the sales columns, but its register columns are still worked
        // out, with cashSales included.
        if (q.Locate(QStringLiteral("ShopID"), QVariant(id))) {
          int taxType = 0;
          double rate = 0;
          OfficeFmTaxOfRow(q, FDate, taxType, rate);
          auto money = [&q](const char* name) {
            const TField& f = q.FieldByName(QString::fromLatin1(name));
            return f.IsNull() ? Currency() : f.AsCurrency();
          };
          // Only the three sales columns are converted to the chosen tax display. Cash and card
          // amounts are money actually taken and are shown as they are.
          auto shown = [&](const char* name) { return OfficeFmYen(PriceForTaxMode(taxType, FTaxMode, money(name), rate)); };
          GridToday->SetCells(1, row, OfficeFmNumber(q.FieldByName(QStringLiteral("CNT")).AsInteger()));
          GridToday->SetCells(2, row, shown("TechSales"));
          GridToday->SetCells(3, row, shown("ItemSales"));
          GridToday->SetCells(4, row, shown("TotalSales"));
          GridToday->SetCells(5, row, OfficeFmYen(cashSales));
          GridToday->SetCells(6, row, OfficeFmYen(money("CardSales")));
        } else {
          for (int c = 1; c <= 6; ++c) GridToday->SetCells(c, row, QStringLiteral("-"));
        }
        GridToday->SetCells(7, row, OfficeFmYen(cash->GetCostSumByTypeOfDay(id, id, FDate, 1)));
        GridToday->SetCells(8, row, OfficeFmYen(cash->GetCostSumByTypeOfDay(id, id, FDate, -1)));
        // Cash sales of 50,000 and a cash-book balance of 15,000 give 65,000. If 64,500 is
        // counted, the last column shows -500.
        const Currency computed = cashSales + cash->GetCostBalanceOfDay(id, id, FDate);
        TMoneyCount count{};
        cash->LoadCoinCountOfDay(id, id, FDate, count);
        // No count entered is not the same as a count of zero: the dashes keep the whole computed
        // sum from appearing as a shortage.
        if (IsMoneyCountEmpty(count)) {
          GridToday->SetCells(9, row, QStringLiteral("-"));
          GridToday->SetCells(10, row, QStringLiteral("-"));
        } else {
          const Currency real = GetMoneyCountTotal(count);
          const Currency difference = real - computed;
          GridToday->SetCells(9, row, OfficeFmYen(real));
          // The sign is written separately and the amount made positive, so a minus cannot appear
          // twice. An exact match reads ±0, which the total row counts as 0.
          const QString sign = difference > Currency()   ? QStringLiteral("+")
                               : difference < Currency() ? QStringLiteral("-")
                                                         : QStringLiteral("±");
          GridToday->SetCells(10, row, sign + OfficeFmYen(difference < Currency() ? -difference : difference));
        }
        ++row;
      }
    }
  } catch (...) {
    q.Close();
    throw;
  }
  q.Close();
  // Here row is the number of rows in use, header included: three shops give 4. Setting it drops
  // the old total row and any surplus shops from an earlier fill, and it must come before
  // AddTotalRow, which appends after the last row.
  GridToday->SetRowCount(std::max(2, row));
  GridToday->SetFixedRows(1);
  AddTotalRow(GridToday, false);
  GridToday->update();
}

// ---- month grid ---------------------------------------------------------------------------

void TFormVesmarTodayOffice::FillTotalGrid() {
  // Unlike the day grid, this one returns before clearing, so without a date the grid and its
  // label keep what they had.
  if (FDate <= 0) return;
  LabelThisMonth->setText(QStringLiteral("今月の売上（") + FormatDateTime(QStringLiteral("yyyy\"年\"m\"月\""), FDate) +
                          QStringLiteral("）"));
  OfficeFmClearGrid(GridTotal);
  OfficeFmHeaders(GridTotal, {QStringLiteral("店舗名"), QStringLiteral("総客数"), QStringLiteral("技術売上"),
                              QStringLiteral("店販売上"), QStringLiteral("総売上"), QStringLiteral("客単価")});
  // The range is the full calendar month, not the month up to the shown day: for 15 March it runs
  // from 1 to 31 March.
  GetDModuleToday()->LoadShopTotals(FTotals.get(), StartOfTheMonth(FDate), EndOfTheMonth(FDate));
  FTotals->SortByID();
  int row = 1;
  for (TTotalDetail* item : *FTotals) {
    if (GridTotal->RowCount() <= row) GridTotal->SetRowCount(row + 1);
    auto shown = [&](Currency amount) { return OfficeFmYen(PriceForTaxMode(item->TaxType, FTaxMode, amount, item->TaxRate)); };
    GridTotal->SetCells(0, row, item->GetCaption());
    GridTotal->SetCells(1, row, OfficeFmNumber(item->GroupCustomerCount));
    GridTotal->SetCells(2, row, shown(item->TechSales));
    GridTotal->SetCells(3, row, shown(item->ItemSales));
    GridTotal->SetCells(4, row, shown(item->TotalSales));
    GridTotal->SetCells(5, row, shown(item->GetAverageTechSales()));
    ++row;
  }
  GridTotal->SetRowCount(std::max(2, row));
  GridTotal->SetFixedRows(1);
  AddTotalRow(GridTotal, true);
  GridTotal->update();
}

// ---- total row ----------------------------------------------------------------------------

int64_t TFormVesmarTodayOffice::CellNumber(const QString& text) {
  // Group separators have to go because toLongLong does not accept them. Text that is not a whole
  // number after the removals counts as 0 altogether; "12.5" gives 0, not 12.
  QString t = text.trimmed();
  t.remove(u',');
  t.remove(u'¥');
  t.remove(u'￥');
  // In Japanese encodings the yen sign shares its code with the backslash, so an amount may carry
  // either character.
  t.remove(u'\\');
  t.remove(u'%');
  bool ok = false;
  const int64_t value = t.toLongLong(&ok);
  return ok ? value : 0;
}

// Expects the grid to end with its last data row; called twice in a row, it would add the first
// total into the second. It sums the rounded texts on screen, so the total always agrees with the
// cells above it.
void TFormVesmarTodayOffice::AddTotalRow(TStringGrid* grid, bool monthGrid) {
  const int totalRow = grid->RowCount();
  grid->SetRowCount(totalRow + 1);
  grid->SetCells(0, totalRow, QStringLiteral("合計"));
  for (int c = 1; c < grid->ColCount(); ++c) {
    int64_t sum = 0;
    for (int r = 1; r < totalRow; ++r) sum += CellNumber(grid->Cells(c, r));
    grid->SetCells(c, totalRow, OfficeFmNumber(sum));
  }
  // An average cannot be summed, so the value the loop wrote in column 5 is replaced. Technical
  // sales of 50,000 and 90,000 with 10 and 30 customers give 140,000 / 40 = 3,500. With no
  // customers a dash avoids the division by zero.
  if (monthGrid) {
    const int64_t count = CellNumber(grid->Cells(1, totalRow));
    const int64_t tech = CellNumber(grid->Cells(2, totalRow));
    grid->SetCells(5, totalRow,
                   count == 0 ? QStringLiteral("-") : FormatFloat(QStringLiteral(",0"), static_cast<double>(tech) / count));
  }
}

// ---- buttons ------------------------------------------------------------------------------

void TFormVesmarTodayOffice::ButtonRecvClick() {
  // The program ends only when the receiver is running; otherwise the staff stay here
  // (the starter has told them why).
  if (OnStartReceiver && OnStartReceiver() && OnQuitProgram) OnQuitProgram();
}

void TFormVesmarTodayOffice::ButtonSendClick() {
  // Calling an empty std::function throws, so the hook is tested here as well as in RefreshPage.
  if (OnShowSendDialog) OnShowSendDialog();
}

TFormVesmarTodayOffice* GetFormVesmarTodayOffice() {
  // The QPointer becomes null when the page is destroyed, so the next call makes a new page
  // instead of returning a dangling pointer.
  static QPointer<TFormVesmarTodayOffice> page;
  if (!page) page = CreateChildPage<TFormVesmarTodayOffice>();
  return page;
}
