/*
 * Shows, per staff member, the shared work sales next to the technique sales of visits without and
 * with a named staff member. LoadData drives it: PrepareGrid lays out the staff rows, the data
 * module builds its work tables, and three queries fill one column each. Staff who turn up only in
 * a query result get a row at the end, and the total row comes after them. Rows are found through
 * the TStaff pointer kept in column 0. A shop change runs the whole load again, because the work
 * tables cover only the chosen shops.
 */
#include "shopreports/pelmora/VesmarAnalyzeForPelmoraWorkFm.h"

#include "core/model/ShopClasses.h"
#include "core/model/TaxRules.h"
#include "core/settings/VesmarEnvironments.h"
#include "core/support/DModuleCustom.h"
#include "master/works/FormWorkList.h"
#include "platform/rtl/Formats.h"
#include "reports/VesmarAnalyzeBaseTools.h"
#include "reports/VesmarOriginalSheet.h"
#include "shopreports/pelmora/VesmarAnalyzeForPelmoraDm.h"
#include "ui/controls/StringGrid.h"
#include "ui/controls/XvButton.h"
#include "ui/printing/CellPaint.h"
#include "ui/printing/VesmarPrintDlg.h"

#include <QBoxLayout>
#include <QPointer>
#include <QTabWidget>

TFormAnalyzeForPelmoraWork::TFormAnalyzeForPelmoraWork(QWidget* parent) : TFormCustomTermAnalyze(parent) {
  setObjectName(QStringLiteral("FormAnalyzeForPelmoraWork"));
  SetCaption(QStringLiteral("作業売上集計表"));
  PageMain = MakeSheetPageControl(ClientArea);
  SheetStaffWork = AddSheetTab(PageMain, "SheetStaffWork", QStringLiteral("スタッフ別作業売上集計"));
  GridData = MakeSheetGrid(SheetStaffWork, "GridData");
  GridData->OnDrawCell = [this](QObject*, QPainter& canvas, int col, int row, const QRect& rect, TGridDrawState) {
    GridDataDrawCell(canvas, col, row, rect);
  };
  GridData->OnMouseDown = [this](QObject*, Qt::MouseButton, Qt::KeyboardModifiers, int x, int y) {
    int col = 0, row = 0;
    // A click on the header or outside the cells leaves the selected row as it was.
    if (GridData->MouseToCell(x, y, col, row) && row >= 1 && row < GridData->RowCount()) GridData->SetRow(row);
    GridData->InvalidateGrid();
  };
  GridData->OnTopLeftChanged = [this](QObject*) { GridData->InvalidateGrid(); };
  ButtonReload = MakeAnalyzeButton(PanelAnalyzeOption, "ButtonReload", QStringLiteral("再集計"), 0, 80);
  SetControlHint(ButtonReload, QStringLiteral("集計を再度実行します"));
  // If the panel's layout is not a box layout the cast gives null, and the button simply stays
  // where it was created.
  if (auto* band = qobject_cast<QBoxLayout*>(PanelAnalyzeOption->layout())) band->insertWidget(1, ButtonReload);
  ButtonReload->OnClick = [this](QObject*) { RunLoadData(); };
  ButtonWorkList = MakeAnalyzeToolButton(ToolBar, "ButtonWorkList", QStringLiteral("作業項目"),
                                         QStringLiteral("作業項目の設定を行います"), 100);
  ButtonWorkList->OnClick = [this](QObject*) { ButtonWorkListClick(); };
}

void TFormAnalyzeForPelmoraWork::InitControls() {
  TFormCustomTermAnalyze::InitControls();
  PrintOrientation = 0;
  // The work list is offered only when the points come from the work master, because only then
  // does this sheet read the master.
  ButtonWorkList->setVisible(Environment->Original_7.WorkPointFromMaster);
}

void TFormAnalyzeForPelmoraWork::PrepareGrid() {
  TStringGrid* g = GridData;
  // Clears texts and pointers of the previous load, including its total row and appended staff,
  // before the rows are laid out again.
  for (int r = 0; r < g->RowCount(); ++r)
    for (int c = 0; c < g->ColCount(); ++c) {
      g->SetCells(c, r, QString());
      g->SetObjects(c, r, nullptr);
    }
  g->SetColCount(5);
  const char* headers[5] = {"ID", "名前", "作業売上", "フリー売上", "指名売上"};
  for (int c = 0; c < 5; ++c) g->SetCells(c, 0, QString::fromUtf8(headers[c]));
  g->SetDefaultColWidth(100);
  g->SetColWidths(0, 32);
  g->SetColWidths(1, 100);
  g->SetFixedCols(2);
  // This list ends with the method while the grid keeps the TStaff pointers, so the staff objects
  // have to live on in the shop's or the global list.
  TStaffList staff(false);
  if (TStaffList* source = Shop ? Shop->StaffList() : AllStaffList) staff.AddRefsFrom(source);
  staff.Sort();
  // Keeps one row below the header when there is no staff. It stays blank, and staff found by the
  // queries are then appended from row 2 on.
  g->SetRowCount(std::max(staff.Count() + 1, 2));
  for (int i = 0; i < staff.Count(); ++i) {
    TStaff* s = staff.GetItem(i);
    g->SetCells(0, i + 1, QString::number(s->ID()));
    g->SetCells(1, i + 1, s->GetFullName());
    g->SetObjects(0, i + 1, s);
  }
  g->SetFixedRows(1);
}

// Rows without a TStaff pointer, such as the blank row of an empty list, are passed over. The
// result is -1 when the staff member has no row yet.
int TFormAnalyzeForPelmoraWork::FindStaffRow(int staffID) const {
  for (int r = 1; r < GridData->RowCount(); ++r)
    if (const auto* s = static_cast<const TStaff*>(GridData->Objects(0, r)); s && s->ID() == staffID) return r;
  return -1;
}

void TFormAnalyzeForPelmoraWork::LoadData() {
  TFormCustomTermAnalyze::LoadData();
  if (Initializing) return;
  TAnalyzeWaitCursor cursor;
  PrepareGrid();
  uint8_t taxType = 0;
  double taxRate = 0;
  LookUpPeriodTax(StartShopID, EndShopID, StartDate, EndDate, 0, taxType, taxRate);
  TDModuleAnalyzeForPelmora* dm = GetDModuleAnalyzeForPelmora();
  // Has to run before the first pass, which reads the table built here.
  dm->BuildWorkSales(StartShopID, EndShopID, StartDate, EndDate);

  const QString visitRange = QStringLiteral("(V.ShopID BETWEEN :STARTSHOPID AND :ENDSHOPID) "
                                            "AND (V.\"Date\" BETWEEN :START AND :END)");
  // Each pass names its grid column, its query and the field to read. The first query needs no
  // range, as its table already holds only the chosen shops and period. The other two split visits
  // by NamedStaffID: without one the sales go to StaffID in column 3, with one they go to the
  // named member in column 4. A visit served by 3 but naming 7 therefore counts for 7 alone.
  const struct {
    int Col;
    QString Sql, Amount;
  } passes[3] = {
      {2, QStringLiteral("SELECT S.StaffID, SUM(S.StaffSales) AS StaffSales FROM \"~Slip_StaffWorkSales_Pm.db\" S "
                         "GROUP BY S.StaffID"),
       QStringLiteral("StaffSales")},
      {3, QStringLiteral("SELECT V.StaffID, SUM(V.TechSalesWithoutTax) AS TechSales FROM \"Slip_V.db\" V WHERE ") +
              visitRange + QStringLiteral(" AND (V.NamedStaffID IS NULL) GROUP BY V.StaffID"),
       QStringLiteral("TechSales")},
      {4, QStringLiteral("SELECT V.NamedStaffID AS StaffID, SUM(V.TechSalesWithoutTax) AS TechSales FROM \"Slip_V.db\" V "
                         "WHERE ") +
              visitRange + QStringLiteral(" GROUP BY V.NamedStaffID"),
       QStringLiteral("TechSales")},
  };
  TQuery& q = dm->QueryTool;
  TStringGrid* g = GridData;
  Currency totals[3];
  for (int p = 0; p < 3; ++p) {
    TDataSetCloser closer(q);
    q.Close();
    q.SetSQLText(passes[p].Sql);
    SetSheetRangeParams(q, StartShopID, EndShopID, StartDate, EndDate);
    q.Open();
    for (; !q.Eof(); q.Next()) {
      const int staffID = q.FieldByName(QStringLiteral("StaffID")).AsInteger();
      int row = FindStaffRow(staffID);
      // Someone outside the listed staff, for example from another shop, gets a new row here, and
      // later passes find it again through its pointer. An ID unknown to AllStaffList is skipped,
      // and its amount stays out of the totals as well.
      if (row < 0) {
        TStaff* staff = AllStaffList ? AllStaffList->FindByID(staffID) : nullptr;
        if (!staff) continue;
        row = g->RowCount();
        g->SetRowCount(row + 1);
        g->SetCells(0, row, QString::number(staffID));
        g->SetCells(1, row, staff->GetFullName());
        g->SetObjects(0, row, staff);
      }
      const Currency amount =
          PriceForTaxMode(taxType, TaxType, q.FieldByName(passes[p].Amount).AsCurrency(), taxRate);
      g->SetCells(passes[p].Col, row, FormatCurr(QStringLiteral(",0"), RoundCurrencyToYen(amount)));
      // The total takes the unrounded amount while the cell shows whole yen, so the total row can
      // differ slightly from the sum of the cells above it.
      totals[p] += amount;
    }
  }
  // Added only after all passes, since they may still append staff rows. It gets no TStaff pointer
  // and so does not stand for a staff member.
  const int totalRow = g->RowCount();
  g->SetRowCount(totalRow + 1);
  g->SetCells(1, totalRow, QStringLiteral("合計"));
  for (int p = 0; p < 3; ++p)
    g->SetCells(passes[p].Col, totalRow, FormatCurr(QStringLiteral(",0"), RoundCurrencyToYen(totals[p])));
}

// Refilling the rows would not be enough here: the shop range is part of the work table queries,
// so the tables have to be built again.
void TFormAnalyzeForPelmoraWork::ShopChanged() {
  TFormCustomTermAnalyze::ShopChanged();
  RunLoadData();
}

void TFormAnalyzeForPelmoraWork::GridDataDrawCell(QPainter& canvas, int col, int row, const QRect& rect) {
  TColor background = clWhite;
  int alignment = 2;
  if (row == 0) {
    background = clSheetHeader;
    alignment = 1;
  } else if (col == 0) {
    background = clSheetFirstCol;
  } else if (col == 1) {
    background = clSheetNameCol;
    alignment = 0;
  }
  // Tested last, so the selection colour replaces the column colours too and marks the row across
  // its full width. The header is left out.
  if (row >= 1 && row == GridData->Row()) background = clSheetSelected;
  DrawSheetCell(canvas, rect, GridData->Cells(col, row), background, alignment);
}

// Follows the screen colours except for the selected row, which is not marked on paper. The name
// column keeps the alignment that param arrives with.
void TFormAnalyzeForPelmoraWork::GetPrintCellParam(int col, int row, TCellParam& param) {
  if (row == 0) {
    param.Color = clSheetHeader;
    param.HorzAlign = 1;
  } else if (col == 0) {
    param.Color = clSheetFirstCol;
    param.HorzAlign = 2;
  } else if (col == 1) {
    param.Color = clSheetNameCol;
  } else {
    param.HorzAlign = 2;
  }
}

void TFormAnalyzeForPelmoraWork::PrintReport(TVesmarCustomPrintDlg* Sender, TVesmarPrintParam* Param) {
  PrintGridReport(&Sender->Printer().Printer(), Param, Title(), GridData,
                  [this](TStringGrid*, QPainter&, int col, int row, TCellParam& param) {
                    GetPrintCellParam(col, row, param);
                  });
}

void TFormAnalyzeForPelmoraWork::ExportCSV(const QString& fileName) { ExportGridFile(GridData, fileName); }

void TFormAnalyzeForPelmoraWork::ButtonWorkListClick() { ShowPage(GetFormWorkList(), this); }

TFormAnalyzeForPelmoraWork* GetFormAnalyzeForPelmoraWork() {
  // QPointer becomes null once the page is destroyed, and the next call then creates a fresh one.
  static QPointer<TFormAnalyzeForPelmoraWork> page;
  if (!page) page = CreateChildPage<TFormAnalyzeForPelmoraWork>();
  return page;
}
