/*
 * Lists the stored income statements month by month over a period, for one shop or summed over all
 * shops, and opens the editor on a chosen month. LoadData first collects the stored rows by month
 * and then walks through the whole period, so a month without a statement gets a row too. Column 0
 * of each month row carries its year and month as a number, from which ButtonEditClick builds the
 * statement to load, edit and save. A reload follows the save, so the list shows what is stored.
 */
#include "backoffice/costtotal/VesmarIncomeStatementFm.h"

#include "backoffice/cost/DModuleCost.h"
#include "backoffice/cost/VesmarCostClasses.h"
#include "backoffice/costtotal/VesmarIncomeStatementEditor.h"
#include "backoffice/shopdaily/FormShopDailyTotal.h"
#include "core/model/ShopClasses.h"
#include "core/settings/VesmarEnvironments.h"
#include "platform/db/DbQuery.h"
#include "platform/rtl/Formats.h"
#include "reports/VesmarAnalyzeBaseTools.h"
#include "ui/controls/StringGrid.h"
#include "ui/controls/VesmarDialogs.h"
#include "ui/forms/FormUtility.h"

#include <QHash>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

#include <algorithm>
#include <array>

namespace {

constexpr int kStatementListColumns = 7;
constexpr int kStatementListColName = 1;

// Without an environment no role is granted.
bool StatementRole(int role) { return Environment && Environment->HasRole(role); }

}  // namespace

TFormIncomeStatementList::TFormIncomeStatementList(QWidget* parent) : TFormCustomTermAnalyze(parent) {
  setObjectName(QStringLiteral("FormIncomeStatementList"));
  SetCaption(QStringLiteral("損益計算書一覧"));
  ButtonEdit = MakeAnalyzeToolButton(ToolBar, "ButtonEdit", QStringLiteral("編集"),
                                     QStringLiteral("損益計算書を作成・編集します"), 1);
  ButtonEdit->OnClick = [this](QObject*) { ButtonEditClick(); };
  // The list neither prints nor exports.
  ButtonPrint->hide();
  ButtonExport->hide();

  GridData = new TStringGrid(ClientArea);
  GridData->setObjectName(QStringLiteral("GridData"));
  GridData->SetColCount(kStatementListColumns);
  GridData->SetRowCount(2);
  GridData->SetFixedRows(1);
  GridData->SetFixedCols(1);
  GridData->SetDefaultColWidth(80);
  GridData->SetDefaultRowHeight(18);
  GridData->SetDefaultDrawing(false);
  GridData->SetOptions((GridData->Options() | goRangeSelect | goColSizing) & ~goEditing);
  FormUtility()->AttachSelectRow(GridData);
  GridData->OnDblClick = [this](QObject*) { ButtonEditClick(); };
  GridData->OnDrawCell = [this](QObject*, QPainter& canvas, int col, int row, const QRect& rect, TGridDrawState) {
    TShopDailyCellStyle style;
    if (row == 0)
      style = {clGridHeaderLight, 1, false, 0, 0};
    else if (col == 0)
      style = {clGridRowLabel, 2, false, 0, 0};
    else
      style = {row == GridData->Row() ? clGridCurrentRow : clWhite, static_cast<uint8_t>(col == kStatementListColName ? 0 : 2), false, 0, 0};
    PaintShopDailyCell(canvas, rect, GridData->Cells(col, row), style, GridData->font());
  };
  LabelNoStatement = new QLabel(ClientArea);
  LabelNoStatement->setObjectName(QStringLiteral("LabelNoStatement"));
  LabelNoStatement->setStyleSheet(QStringLiteral("color: #c00000; padding: 4px;"));
  LabelNoStatement->hide();
  auto* client = new QVBoxLayout(ClientArea);
  client->setContentsMargins(0, 0, 0, 0);
  client->addWidget(LabelNoStatement);
  client->addWidget(GridData, 1);
}

TFormIncomeStatementList::~TFormIncomeStatementList() = default;

void TFormIncomeStatementList::Loaded() {
  TFormCustomTermAnalyze::Loaded();
  SetTermMode(3);
}

void TFormIncomeStatementList::InitControls() {
  TFormCustomTermAnalyze::InitControls();
  SetTaxType(0);
  PanelOffice->setVisible(StatementRole(akOffice));
  UpdateEditButton();
}

// A statement belongs to one shop, so the all-shops list can't be edited. The state depends on
// Shop and has to be refreshed whenever the shop changes.
void TFormIncomeStatementList::UpdateEditButton() {
  ButtonEdit->setEnabled(StatementRole(akAdmin) && Shop != nullptr);
}

void TFormIncomeStatementList::ShopChanged() {
  TFormCustomTermAnalyze::ShopChanged();
  UpdateEditButton();
  // Shop changes made while the page is still initializing don't start a query.
  if (!Initializing) RunLoadData();
}

void TFormIncomeStatementList::LoadData() {
  TFormCustomTermAnalyze::LoadData();
  TStringGrid* g = GridData;
  ClearShopDailyGrid(g);
  const char* header[] = {"月", "名称", "店舗経費", "本部経費", "経費合計", "総売上", "純利益"};
  for (int c = 0; c < kStatementListColumns; ++c) g->SetCells(c, 0, QString::fromUtf8(header[c]));

  TQuery& q = GetDModuleCost()->QueryTool;
  TDataSetCloser closer(q);
  q.Close();
  // One shop's rows are taken as stored; for all shops they are summed per month. The caption
  // picked by MAX is not shown, as a fixed text replaces it below.
  if (Shop)
    q.SetSQLText(QStringLiteral("SELECT * FROM \"IncomeStatement.db\" WHERE YM BETWEEN :START AND :END AND ShopID=") +
                 QString::number(Shop->ID()));
  else
    q.SetSQLText(QStringLiteral(
        "SELECT YM,MAX(Caption) AS Caption,SUM(CostShop) AS CostShop,SUM(CostOffice) AS CostOffice,SUM(CostTotal) AS "
        "CostTotal,SUM(TotalSales) AS TotalSales,SUM(Profit) AS Profit FROM \"IncomeStatement.db\" WHERE YM BETWEEN "
        ":START AND :END GROUP BY YM"));
  // Months are compared as year * 100 + month, so March 2024 is 202403. Both ends are included,
  // and the day within the month plays no part.
  q.ParamByName(QStringLiteral("START")).SetAsInteger(YearOf(StartDate) * 100 + MonthOf(StartDate));
  q.ParamByName(QStringLiteral("END")).SetAsInteger(YearOf(EndDate) * 100 + MonthOf(EndDate));
  q.Open();
  struct TStored {
    QString Caption;
    std::array<double, 5> Amounts{};
  };
  QHash<int, TStored> stored;
  const char* amounts[] = {"CostShop", "CostOffice", "CostTotal", "TotalSales", "Profit"};
  for (; !q.Eof(); q.Next()) {
    TStored row;
    row.Caption = Shop ? q.FieldByName(QStringLiteral("Caption")).AsString() : QStringLiteral("損益計算書 全店合計");
    for (size_t i = 0; i < row.Amounts.size(); ++i) row.Amounts[i] = q.FieldByName(QLatin1String(amounts[i])).AsFloat();
    // If a month occurs twice, the row read last replaces the earlier one.
    stored.insert(q.FieldByName(QStringLiteral("YM")).AsInteger(), row);
  }
  q.Close();

  // Months are counted without a gap at the turn of the year, which YM numbers have: November 2023
  // is 24286 and February 2024 is 24289, giving 4 months. A reversed period gives 0.
  const int first = YearOf(StartDate) * 12 + MonthOf(StartDate) - 1;
  const int last = YearOf(EndDate) * 12 + MonthOf(EndDate) - 1;
  const int months = std::max(0, last - first + 1);
  // One row stays below the fixed heading even when the period has no months.
  g->SetRowCount(std::max(2, months + 1));
  int lastYear = -1;
  int missing = 0;
  for (int i = 0; i < months; ++i) {
    const int year = (first + i) / 12, month = (first + i) % 12 + 1;
    const int row = i + 1;
    const TDateTime day = EncodeDate(year, month, 1);
    // The year is written only on the first row and where it changes.
    g->SetCells(0, row, FormatDateTime(year != lastYear ? QStringLiteral("yyyy\"年\"mm\"月\"") : QStringLiteral("mm\"月\""), day));
    lastYear = year;
    // The pointer slot holds the plain number, such as 202403, and must never be dereferenced. It
    // is set for months without a statement too, so they can be edited.
    g->SetObjects(0, row, reinterpret_cast<void*>(static_cast<intptr_t>(year * 100 + month)));
    const auto found = stored.constFind(year * 100 + month);
    if (found == stored.constEnd()) {
      ++missing;
      continue;
    }
    g->SetCells(kStatementListColName, row, found->Caption);
    // Amounts start at column 2, so the field names, the array and the headings must keep the same
    // order.
    for (size_t a = 0; a < found->Amounts.size(); ++a)
      g->SetCells(static_cast<int>(a) + 2, row, FormatFloat(QStringLiteral(",0"), found->Amounts[a]));
  }
  g->SetColWidths(kStatementListColName, 260);
  g->InvalidateGrid();
  // A month without a statement shows only its name: one line says how one is made.
  LabelNoStatement->setVisible(missing > 0);
  // The missing role is tested first, because choosing a shop would not help a user who can't
  // edit.
  if (!StatementRole(akAdmin))
    LabelNoStatement->setText(QStringLiteral("空欄の月は損益計算書がまだ作成されていません。作成と編集は管理者の権限のあるパソコンで行います。"));
  else if (!Shop)
    LabelNoStatement->setText(QStringLiteral("空欄の月は損益計算書がまだ作成されていません。店舗を選び、月を選んで「編集」を押すと作成できます。"));
  else
    LabelNoStatement->setText(QStringLiteral("空欄の月は損益計算書がまだ作成されていません。月を選んで「編集」を押すと作成できます。"));
}

void TFormIncomeStatementList::ButtonEditClick() {
  // Double-clicks arrive here as well, so the button's state guards both ways in and stands for
  // the role and the selected shop.
  if (!ButtonEdit->isEnabled()) return;
  const int row = GridData->Row();
  if (row < GridData->FixedRows() || row >= GridData->RowCount()) return;
  // Splits 202403 into 2024 and 3. A row without a number gives year 0 and is refused below.
  const auto ym = static_cast<int>(reinterpret_cast<intptr_t>(GridData->Objects(0, row)));
  const int year = ym / 100, month = ym % 100;
  if (year <= 1970 || month < 1 || month > 12) {
    ShowMessage(QStringLiteral("パラメータが不正です"));
    return;
  }
  const std::unique_ptr<TIncomeStatement> statement = TIncomeStatement::CreateFor(Shop, year, month);
  TDModuleCost* cost = GetDModuleCost();
  // The result is not tested: the editor opens even when nothing was loaded, which is how a new
  // month's statement is made.
  cost->LoadIncomeStatement(statement.get());
  // On Cancel the edited statement is simply dropped with its pointer, and nothing is stored.
  if (!GetIncomeStatementEditor()->Execute(statement.get())) return;
  if (cost->SaveIncomeStatement(statement.get()) != 0)
    ShowError(QStringLiteral("損益計算書を保存できませんでした。\r\n保存されている内容は変わっていません。もう一度編集してください。"));
  RunLoadData();
}

TFormIncomeStatementList* GetFormIncomeStatementList() {
  static QPointer<TFormIncomeStatementList> page;
  if (!page) page = CreateChildPage<TFormIncomeStatementList>();
  return page;
}
