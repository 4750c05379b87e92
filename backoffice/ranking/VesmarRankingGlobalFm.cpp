// The monthly rankings from the stored date-wise tables (see VesmarRankingFm.h).
#include "backoffice/ranking/VesmarRankingFm.h"

#include "backoffice/ranking/VesmarRankingDm.h"
#include "core/model/TaxRules.h"
#include "core/settings/VesmarEnvironments.h"
#include "database/RankingColumns.h"
#include "platform/db/DbQuery.h"
#include "platform/db/DbSession.h"
#include "platform/rtl/Colors.h"
#include "platform/rtl/Formats.h"
#include "reports/VesmarAnalyzeBaseTools.h"
#include "ui/controls/BasisLine.h"
#include "ui/controls/StringGrid.h"
#include "ui/forms/FormUtility.h"
#include "ui/printing/VesmarPrintDlg.h"

#include <QFontMetrics>
#include <QListWidget>
#include <QPainter>
#include <QPointer>
#include <QTabWidget>

namespace {

// A null of these types still goes through AsString when the grid is filled, and such columns are
// painted left-aligned. A field of unknown type counts as text, so it is never put through a
// number format.
bool GlobalTextType(TFieldType type) {
  return type == TFieldType::ftString || type == TFieldType::ftMemo || type == TFieldType::ftUnknown;
}

}  // namespace

// Builds the one sheet with its grid and check list and wires the handlers. The header cells hold
// the plain field names, because sorting compares them with SortField; HeaderText shortens a name
// only while it is painted or printed. The select button opens the panel, and pressed again it
// applies the selection just as the close button does.
TFormRankingGlobal::TFormRankingGlobal(QWidget* parent, bool staff) : TFormRankingBase(parent), FStaff(staff) {
  setObjectName(staff ? QStringLiteral("FormRankingStaffGlobal") : QStringLiteral("FormRankingShopGlobal"));
  SetCaption(staff ? QStringLiteral("スタッフランキング") : QStringLiteral("店舗ランキング"));
  SheetList = new QWidget;
  SheetList->setObjectName(QStringLiteral("SheetList"));
  GridRanking = AddRankingGrid(SheetList, "GridRanking", 18);
  PageMain->addTab(SheetList, QStringLiteral("一覧で表示"));
  CLBoxField = AddFieldList("CLBoxField");
  ButtonSelectFields->OnClick = [this](QObject*) {
    if (!FieldPanelOpen())
      SetFieldPanelOpen(true);
    else
      ApplyFieldSelection();
  };
  ButtonCloseFields1->OnClick = [this](QObject*) { ApplyFieldSelection(); };
  GridRanking->OnDrawCell = [this](QObject*, QPainter& canvas, int col, int row, const QRect& rect, TGridDrawState) {
    // The grid can be wider than FColumns, for instance before the first load, so a column without
    // an entry gives nullptr instead of an index past the end.
    const TRankingGridColumn* column =
        col >= 0 && col < static_cast<int>(FColumns.size()) ? &FColumns[static_cast<size_t>(col)] : nullptr;
    if (row == 0) {
      const QString name = GridRanking->Cells(col, 0);
      const bool sort = col > 0 && name == SortField;
      canvas.fillRect(rect, ToQColor(sort ? clNavy : clGridHeaderLight));
      canvas.setPen(ToQColor(sort ? clWhite : clWindowText));
      canvas.drawText(rect, Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextSingleLine, HeaderText(name));
      return;
    }
    PaintRankingCell(GridRanking, canvas, col, row, rect, false, col > 0 && column && GlobalTextType(column->Type),
                     col <= 1, GridRanking->Cells(col, row));
  };
  GridRanking->OnMouseDown = [this](QObject*, Qt::MouseButton, Qt::KeyboardModifiers, int x, int y) {
    int col = -1, row = -1;
    if (GridRanking->MouseToCell(x, y, col, row)) GridPress(col, row);
  };
  GridRanking->OnTopLeftChanged = [this](QObject*) { GridRanking->InvalidateGrid(); };
}

TFormRankingGlobal::~TFormRankingGlobal() = default;

QString TFormRankingGlobal::Table() const {
  return FStaff ? QStringLiteral("Ranking_Staff.db") : QStringLiteral("Ranking_Shop.db");
}

// Returns a reference into the settings, so an assignment through it changes the stored list at
// once. The shop and the staff page each have their own list.
QString& TFormRankingGlobal::DisplayCols() const {
  return FStaff ? Environment->Ranking.DisplayCols_Staff : Environment->Ranking.DisplayCols_Shop;
}

// Puts the sorting back to 技術売上 and drops the statement. LoadData makes a new one before
// LoadRankingGrid uses it.
void TFormRankingGlobal::InitControls() {
  TFormRankingBase::InitControls();
  SetTermMode(1);
  SortField = QStringLiteral("技術売上");
  RankingSQL.clear();
}

// TitlePattern keeps its "%s" so that LoadRankingGrid can put in the new sort column after each
// header press without working out month and tax display again.
void TFormRankingGlobal::UpdateTitle() {
  TFormRankingBase::UpdateTitle();
  TitlePattern = (FStaff ? QStringLiteral("スタッフランキング：%s（") : QStringLiteral("店舗ランキング：%s（")) +
                 AnalyzeMonthText(StartDate) + QStringLiteral("）") + TaxModeText();
  SetTitle(QString(TitlePattern).replace(QStringLiteral("%s"), SortField));
}

// The order matters: the module rebuilds the month's rows first, then BuildRankingSQL reads the
// table's columns, and LoadRankingGrid runs the statement made from them.
void TFormRankingGlobal::LoadData() {
  TFormRankingBase::LoadData();
  FLoaded = true;
  TAnalyzeWaitCursor wait;
  const bool rebuilt = Environment->Ranking.RankingMaster;
  if (rebuilt) {
    TDModuleRanking* dm = GetDModuleRanking();
    if (FStaff)
      dm->BuildStaffRanking(0, Environment->Ranking.VisitType_Staff, StartDate, EndDate);
    else
      dm->BuildShopRanking(0, Environment->Ranking.VisitType_Staff, StartDate, EndDate);
  }
  // Rows this page rebuilt count the visit type of the settings; of rows built elsewhere
  // (the master archive counts every visit type) the table keeps no basis to tell.
  // Every row of the staff table is counted by slip, whoever built it.
  if (FStaff) {
    QStringList lines;
    if (rebuilt) lines << VisitTypeBasis(QString(), QStringLiteral("紹介客数"));
    lines << StaffVisitCountBasis(TStaffVisitCount::BySlip);
    // VisitTypeBasis gives an empty text when every visit type counts; removing it keeps a stray
    // separator out of the joined line.
    lines.removeAll(QString());
    SetBasisLine(LabelBasis, lines.join(u'　'));
  }
  BuildRankingSQL();
  LoadRankingGrid();
}

// Compares without regard to case, so a table whose field names differ from the list only in case
// still finds its fold and its decimals.
const TRankingColumnDef* TFormRankingGlobal::ListedColumn(const QString& name) const {
  for (const TRankingColumnDef& def : FStaff ? RankingStaffDayColumns() : RankingShopDayColumns())
    if (name.compare(QString::fromUtf8(def.Name), Qt::CaseInsensitive) == 0) return &def;
  return nullptr;
}

// The text ends inside an open bracket; BuildRankingSQL adds the quoted field, the closing bracket
// and the alias. For 技術売上 folded as a sum this gives SUM(D."技術売上") AS "技術売上". The list's fold goes
// before the data type, which decides only for columns the list does not know.
QString TFormRankingGlobal::Aggregate(const TRankingGridColumn& column) const {
  if (const TRankingColumnDef* def = ListedColumn(column.Name)) {
    switch (def->Fold) {
      case TRankingFold::Sum:
        return QStringLiteral("SUM(D.");
      case TRankingFold::Average:
        return QStringLiteral("AVG(D.");
      case TRankingFold::Largest:
        return QStringLiteral("MAX(D.");
    }
  }
  switch (column.Type) {
    case TFieldType::ftInteger:
    case TFieldType::ftLargeint:
    case TFieldType::ftCurrency:
      return QStringLiteral("SUM(D.");
    case TFieldType::ftFloat:
      return QStringLiteral("AVG(D.");
    default:
      return QStringLiteral("MAX(D.");
  }
}

// Fills FColumns, the header cells, the check list and the select list in one pass, so that one
// number means the same column in all of them. The numbers kept in DisplayCols rest on this. With
// the table columns Date, ShopID, A, B the shop page gives A number 1 and B number 2. Leaving out
// a further column moves every number after it and so changes what a stored list shows.
void TFormRankingGlobal::BuildRankingSQL() {
  const QString table = Table();
  // Keys, dates and remarks are no ranking figures. TaxType and TaxRate are left out here because
  // they are added to the statement separately below, for converting the money and not for
  // showing.
  const QStringList excluded =
      (FStaff ? QStringLiteral("Date,ShopID,StaffID,YM,TaxType,TaxRate,備考") : QStringLiteral("Date,ShopID,YM,TaxType,TaxRate,備考"))
          .split(u',');
  RankingSQL = FStaff ? QStringLiteral("SELECT D.StaffID,") : QStringLiteral("SELECT D.ShopID,");
  // Filling the list sets check states; the blocker keeps the list's signals from reaching a
  // handler while list and grid do not match yet.
  const QSignalBlocker quiet(CLBoxField);
  CLBoxField->clear();
  auto* rank = new QListWidgetItem(QStringLiteral("順位"), CLBoxField);
  rank->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
  rank->setCheckState(Qt::Checked);
  for (int r = 0; r < GridRanking->RowCount(); ++r)
    for (int c = 0; c < GridRanking->ColCount(); ++c) {
      GridRanking->SetCells(c, r, QString());
      GridRanking->SetObjects(c, r, nullptr);
    }
  FColumns.clear();
  // Entry 0 stands for the rank, which is no field of the table. It keeps the other entries at
  // their grid column's index.
  FColumns.push_back({QString(), TFieldType::ftInteger, -1});
  std::shared_ptr<TDbSession> session = GetDModuleRanking()->Session();
  int position = 0;
  for (const TDbColumnInfo& info : session->Columns(table)) {
    // Counts the excluded columns too, so Position is the place in the table while c is the place
    // in the grid.
    const int at = position++;
    if (excluded.contains(info.Name, Qt::CaseInsensitive)) continue;
    const int c = static_cast<int>(FColumns.size());
    FColumns.push_back({info.Name, info.DataType, at});
    if (c >= GridRanking->ColCount()) GridRanking->SetColCount(c + 1);
    GridRanking->SetCells(c, 0, info.Name);
    auto* item = new QListWidgetItem(info.Name, CLBoxField);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
    item->setCheckState(ListHolds(DisplayCols(), c) ? Qt::Checked : Qt::Unchecked);
    // Column and alias by the catalogue's name of the field, quoted: a caption cannot change
    // the statement.
    const QString field = session->FieldIdent(table, info.Name);
    RankingSQL += Aggregate(FColumns.back()) + field + QStringLiteral(") AS ") + field + u',';
  }
  GridRanking->SetColCount(std::max(static_cast<int>(FColumns.size()), 2));
  GridRanking->SetFixedCols(2);
  // The rank and the first offered column are the grid's two fixed columns, so their items are
  // disabled and the user cannot change their checks. The count is tested first because item 1 is
  // missing when the table offers no column.
  if (CLBoxField->count() > 1)
    for (int i = 0; i < 2; ++i) CLBoxField->item(i)->setFlags(CLBoxField->item(i)->flags() & ~Qt::ItemIsEnabled);
  // The rows are grouped, so each group needs a single tax type and rate; the largest of the month
  // stands for all its days.
  RankingSQL += QStringLiteral("MAX(D.TaxType) AS TaxType, MAX(D.TaxRate) AS TaxRate\r\n");
  RankingSQL += QStringLiteral("FROM ") + TDbSession::QuoteIdent(table) + QStringLiteral(" D\r\n");
  RankingSQL += QStringLiteral("WHERE D.\"Date\" BETWEEN :START AND :END\r\n");
  // The staff page groups by StaffID alone, so a staff member's rows from several shops become one
  // row.
  RankingSQL += FStaff ? QStringLiteral("GROUP BY D.StaffID\r\n") : QStringLiteral("GROUP BY D.ShopID\r\n");
}

// Also runs alone after a header press: the ORDER BY goes onto a copy, and RankingSQL stays free
// of any order for the next sort. If SortField is not among the columns, no order is added and the
// ranks follow the order in which the database returns the rows.
void TFormRankingGlobal::LoadRankingGrid() {
  TStringGrid* grid = GridRanking;
  QString sql = RankingSQL;
  // The order is the month's figure (the result column), and only a column of the table.
  for (size_t c = 1; c < FColumns.size(); ++c)
    if (!SortField.isEmpty() && FColumns[c].Name == SortField) {
      sql += QStringLiteral("ORDER BY ") + TDbSession::QuoteIdent(SortField) + QStringLiteral(" DESC\r\n");
      break;
    }
  // The query belongs to the ranking module and not to this page, so it is closed before its
  // statement changes and again after reading.
  TQuery& q = GetDModuleRanking()->QueryRanking;
  q.Close();
  q.SetSQLText(sql);
  q.ParamByName(QStringLiteral("START")).SetAsDateTime(StartDate);
  q.ParamByName(QStringLiteral("END")).SetAsDateTime(EndDate);
  q.Open();
  // Empties the old figures but keeps the header in row 0. Without this a month with no rows would
  // still show the previous first line, because the grid never shrinks below two rows.
  for (int r = 1; r < grid->RowCount(); ++r)
    for (int c = 0; c < grid->ColCount(); ++c) grid->SetCells(c, r, QString());
  int row = 1;
  for (; !q.Eof(); q.Next(), ++row) {
    if (row >= grid->RowCount()) grid->SetRowCount(row + 1);
    // Each row's money from its own tax type and rate.
    const int rowTaxType = q.FieldByName(QStringLiteral("TaxType")).AsInteger();
    const double rowTaxRate = q.FieldByName(QStringLiteral("TaxRate")).AsFloat();
    for (int c = 1; c < grid->ColCount() && c < static_cast<int>(FColumns.size()); ++c) {
      const TRankingGridColumn& column = FColumns[static_cast<size_t>(c)];
      TField* field = q.FindField(column.Name);
      if (!field) continue;
      QString text;
      const TRankingColumnDef* listed = ListedColumn(column.Name);
      // A missing number leaves the cell blank, so it can be told from a real 0.
      if (field->IsNull() && !GlobalTextType(column.Type)) {
        text.clear();
      } else if (column.Type == TFieldType::ftInteger || column.Type == TFieldType::ftLargeint ||
                 column.Type == TFieldType::ftSmallint) {
        text = FormatFloat(QStringLiteral(",0"), field->AsFloat());
      } else if (column.Type == TFieldType::ftFloat) {
        // One decimal as the list says; a real number it does not know too.
        text = FormatFloat(!listed || listed->OneDecimal ? QStringLiteral("0.0") : QStringLiteral(",0"),
                           field->AsFloat());
      } else if (column.Type == TFieldType::ftCurrency) {
        // The month's total is rounded to whole yen before the conversion, not after it.
        // rowTaxType is how the row was stored, TaxType what the page displays.
        const Currency yen = RoundCurrencyToYen(field->AsCurrency());
        text = FormatCurr(QStringLiteral(",0"), PriceForTaxMode(rowTaxType, TaxType, yen, rowTaxRate));
      } else {
        text = field->AsString();
      }
      grid->SetCells(c, row, text);
    }
  }
  q.Close();
  // Three results leave row at 4, which is the header and three lines. No result leaves it at 1,
  // and the minimum of 2 keeps one line below the fixed header.
  grid->SetRowCount(std::max(row, 2));
  grid->SetFixedRows(1);
  // The rank is the line's position, so equal figures get different ranks.
  for (int r = 1; r < grid->RowCount(); ++r) grid->SetCells(0, r, QString::number(r));
  FitColumns(grid, CLBoxField, 1, 1, true);
  grid->SetColWidths(0, 32);
  SetTitle(QString(TitlePattern).replace(QStringLiteral("%s"), SortField));
  grid->InvalidateGrid();
}

// The shown columns are read back from the widths, so FitColumns must run first; it gives
// unchecked columns -1. With columns 0, 1 and 3 visible the list becomes "0,1,3". Column 0 gets
// its width of 32 beforehand and is therefore always in the list, which matters because an empty
// list would mean every column.
void TFormRankingGlobal::ApplyFieldSelection() {
  SetFieldPanelOpen(false);
  FitColumns(GridRanking, CLBoxField, 1, 1, true);
  GridRanking->SetColWidths(0, 32);
  QStringList shown;
  for (int c = 0; c < GridRanking->ColCount(); ++c)
    if (GridRanking->ColWidths(c) > 0) shown << QString::number(c);
  DisplayCols() = shown.join(u',');
}

// A press on a header runs the query again with that column's name as SortField. The rank header
// does nothing, since no field stands behind it.
void TFormRankingGlobal::GridPress(int col, int row) {
  if (row == 0) {
    if (col >= 1) {
      SortField = GridRanking->Cells(col, 0);
      LoadRankingGrid();
    }
  } else if (row > 0) {
    GridRanking->SetRow(row);
  }
  GridRanking->InvalidateGrid();
}

// Prints the grid's cells under the current title, with the sort column marked as on the screen.
// Alignment goes by the column's place here, while the screen goes by the field type.
void TFormRankingGlobal::PrintReport(TVesmarCustomPrintDlg*, TVesmarPrintParam* param) {
  PrintGridReport(nullptr, param->Preview, 1, Title(), GridRanking,
                  [this](TStringGrid*, QPainter& canvas, int col, int row, TCellParam& style) {
                    if (row == 0) {
                      const bool sort = col > 0 && GridRanking->Cells(col, 0) == SortField;
                      style.Color = sort ? clNavy : clGridHeaderLight;
                      canvas.setPen(ToQColor(sort ? clWhite : clWindowText));
                      style.Text = HeaderText(style.Text);
                      style.HorzAlign = 1;
                      return;
                    }
                    canvas.setPen(ToQColor(clWindowText));
                    style.Color = col <= 1 ? clGridRowLabel : clWhite;
                    style.HorzAlign = col >= 2 ? 2 : 0;
                  });
}

void TFormRankingGlobal::ExportCSV(const QString& fileName) { ExportGridFile(GridRanking, fileName); }

// The QPointer turns null when the page is destroyed, so the next call creates a new page instead
// of returning a dangling pointer.
TFormRankingShopGlobal* GetFormRankingShopGlobal() {
  static QPointer<TFormRankingShopGlobal> page;
  if (!page) page = CreateChildPage<TFormRankingShopGlobal>();
  return page;
}

TFormRankingStaffGlobal* GetFormRankingStaffGlobal() {
  static QPointer<TFormRankingStaffGlobal> page;
  if (!page) page = CreateChildPage<TFormRankingStaffGlobal>();
  return page;
}
