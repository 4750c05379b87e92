/*
 * Shows a list of visits, one row each, from SQL handed over by another page, and prints or
 * exports it. ShowWithSQL keeps the SQL and RefreshList runs it: InitGrid clears the grid and
 * restores headers and widths, then LoadFromQuery fills the rows. A change in the slip store runs
 * the kept SQL again through StoresChanged. Screen and print take text from the same grid cells
 * but choose colours and alignment separately, in GridSlipDrawCell and GetPrintCellStyle, so a
 * change to the columns has to be made in both as well as in Sl2Layout.
 */
#include "analyses/pages/VesmarSlipList2Fm.h"

#include "core/model/CustomerMasters.h"
#include "core/model/MenuClasses.h"
#include "core/model/ShopClasses.h"
#include "core/model/TaxRules.h"
#include "core/support/StoreChanges.h"
#include "platform/db/DbQuery.h"
#include "platform/rtl/Formats.h"
#include "reports/VesmarAnalyzeBaseTools.h"
#include "slips/storage/VesmarSlipDm.h"
#include "ui/controls/StringGrid.h"
#include "ui/controls/VesmarDialogs.h"
#include "ui/forms/FormUtility.h"
#include "ui/printing/CellPaint.h"
#include "ui/printing/VesmarGridPrinter.h"
#include "ui/printing/VesmarPrintDlg.h"

#include <QFileInfo>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

namespace {

// Column positions are also written as plain numbers in InitGrid, GridSlipDrawCell and
// GetPrintCellStyle, so inserting a column means adjusting those too.
constexpr int Sl2Columns = 15;
constexpr int Sl2ShopColumn = 1;
constexpr int Sl2StaffColumn = 7;

struct TSl2Column {
  const char* Header;
  int Width;
};
// The order is binding: LoadFromQuery builds its cell texts in this same sequence.
const TSl2Column Sl2Layout[Sl2Columns] = {
    {"日付", 80},     {"顧客店舗", 80}, {"顧客ID", 52},   {"顧客名", 100},  {"性別", 32},
    {"年齢", 32},     {"種別", 32},     {"主担当", 100},  {"技術売上", 52}, {"店販売上", 52},
    {"税抜小計", 52}, {"消費税", 52},   {"税込合計", 52}, {"次回予約", 52}, {"来店時情報", 200},
};

// Whole amounts with thousands separators, so 12345 becomes 12,345.
QString Sl2Money(double value) { return FormatFloat(QStringLiteral(",0"), value); }

}  // namespace

TFormSlipList2::TFormSlipList2(QWidget* parent) : TFormCustomChild(parent) {
  // Registers for the slip store, whose changes are answered in StoresChanged.
  WatchStores({QString::fromLatin1(kStoreSlips)});
  setObjectName(QStringLiteral("FormSlipList2"));
  SetCaption(QStringLiteral("来店データ一覧"));
  ButtonPreview = MakeAnalyzeToolButton(ToolBar, "ButtonPreview", QStringLiteral("プレビュー"),
                                        QStringLiteral("印刷イメージを表示します"), 1);
  // Hidden but still wired to the same handler as the print button; PrintGrid tells preview from
  // print by Param->Preview alone.
  ButtonPreview->hide();
  ButtonPrint = MakeAnalyzeToolButton(ToolBar, "ButtonPrint", QStringLiteral("印刷"),
                                      QStringLiteral("表示している情報を印刷します"), 2);
  ButtonExport = MakeAnalyzeToolButton(ToolBar, "ButtonExport", QStringLiteral("エクスポート"),
                                       QStringLiteral("表示している情報を別形式のファイルとして保存します"), 3);
  ButtonPrint->OnClick = [this](QObject*) { ButtonPrintClick(); };
  ButtonPreview->OnClick = [this](QObject*) { ButtonPrintClick(); };
  ButtonExport->OnClick = [this](QObject*) { ButtonExportClick(); };

  auto* layout = new QVBoxLayout(ClientArea);
  layout->setContentsMargins(4, 4, 4, 4);
  GridSlip = new TStringGrid(ClientArea);
  GridSlip->setObjectName(QStringLiteral("GridSlip"));
  GridSlip->SetDefaultRowHeight(18);
  // Default drawing is off, so every cell's look comes from GridSlipDrawCell.
  GridSlip->SetDefaultDrawing(false);
  GridSlip->SetOptions(goFixedVertLine | goFixedHorzLine | goVertLine | goHorzLine | goColSizing | goThumbTracking);
  GridSlip->SetFixedCols(0);
  GridSlip->viewport()->setCursor(Qt::PointingHandCursor);
  LabelListInfo = new QLabel(ClientArea);
  LabelListInfo->setObjectName(QStringLiteral("LabelListInfo"));
  layout->addWidget(GridSlip, 1);
  layout->addWidget(LabelListInfo);
  GridSlip->OnDrawCell = [this](QObject*, QPainter& canvas, int col, int row, const QRect& rect, TGridDrawState) {
    GridSlipDrawCell(canvas, col, row, rect);
  };
  FormUtility()->AttachSelectRow(GridSlip);
  // The highlight covers a whole row and is worked out from the current row at paint time, so a
  // new selection needs the full grid repainted, not just the cell that was hit.
  GridSlip->OnSelectCell = [this](QObject*, int, int, bool&) { GridSlip->InvalidateGrid(); };
  GridSlip->OnTopLeftChanged = [this](QObject*) { GridSlip->InvalidateGrid(); };
  InitGrid();
}

// The SQL must deliver every field LoadFromQuery reads, among them CustomerCaption, NextDate and
// LargeTechCategory_01 to _12. The text is stored before RefreshList because that method takes it
// from FSQLText.
void TFormSlipList2::ShowWithSQL(const QString& sql, QWidget* backPage) {
  TAnalyzeWaitCursor cursor;
  ShowPage(this, backPage);
  FSQLText = sql;
  RefreshList();
}

// InitGrid has to precede the load, since it empties the old rows. The label comes last because
// LoadFromQuery composes its text from the number of rows read.
void TFormSlipList2::RefreshList() {
  NoteStoresRead();
  InitGrid();
  LoadFromQuery();
  LabelListInfo->setText(FListInfo);
}

void TFormSlipList2::StoresChanged() {
  // Before the first ShowWithSQL there is no query to repeat, so the change is only noted as read.
  if (FSQLText.isEmpty()) {
    NoteStoresRead();
    return;
  }
  RefreshList();
}

void TFormSlipList2::InitGrid() {
  // Texts and objects are both cleared while the old size still stands; a leftover object in the
  // staff column would mark a row as named.
  for (int r = 0; r < GridSlip->RowCount(); ++r)
    for (int c = 0; c < GridSlip->ColCount(); ++c) {
      GridSlip->SetCells(c, r, QString());
      GridSlip->SetObjects(c, r, nullptr);
    }
  GridSlip->SetColCount(Sl2Columns);
  GridSlip->SetDefaultColWidth(52);
  // Widths are set afresh at each refresh, so columns the user has dragged return to the layout.
  for (int c = 0; c < Sl2Columns; ++c) {
    GridSlip->SetCells(c, 0, QString::fromUtf8(Sl2Layout[c].Header));
    GridSlip->SetColWidths(c, Sl2Layout[c].Width);
  }
  // The dates take their widest form whole (digits and weekday names differ in width).
  GridSlip->SetColWidths(0, GridValueWidth(GridSlip, QStringLiteral(" 00月00日(水)"), Sl2Layout[0].Width));
  GridSlip->SetColWidths(13, GridValueWidth(GridSlip, QStringLiteral(" 00月00日"), Sl2Layout[13].Width));
}

// The object is only a flag set by LoadFromQuery; what it points to is not used.
bool TFormSlipList2::RowNamed(int row) const { return GridSlip->Objects(Sl2StaffColumn, row) != nullptr; }

void TFormSlipList2::LoadFromQuery() {
  // One blank data row stays below the header even when the query returns nothing.
  GridSlip->SetRowCount(2);
  for (int c = 0; c < Sl2Columns; ++c) {
    GridSlip->SetCells(c, 1, QString());
    GridSlip->SetObjects(c, 1, nullptr);
  }
  // The query object belongs to the slip data module and is borrowed here. It is closed before its
  // SQL is replaced, and the closer ends it on every way out, including an exception.
  TQuery& q = *GetDModuleSlip()->QueryGetSlipList;
  q.Close();
  q.SetSQLText(FSQLText);
  TDataSetCloser close(q);
  q.Open();
  int rows = 0;
  bool otherShop = false;
  for (; !q.Eof(); q.Next()) {
    const int r = ++rows;
    // The row count is not known in advance, so the grid grows as records arrive; row 0 is the
    // header and the first record goes to row 1.
    if (GridSlip->RowCount() <= r) GridSlip->SetRowCount(r + 1);
    const TDateTime date = q.FieldByName(QStringLiteral("Date")).AsDateTime();
    const int shopID = q.FieldByName(QStringLiteral("ShopID")).AsInteger();
    const int customerShop = q.FieldByName(QStringLiteral("CustomerShopID")).AsInteger();
    QString shop;
    // The shop is written only for a customer registered at another shop than the visited one. If
    // the shop list lacks it, its number is shown instead.
    if (customerShop != shopID) {
      const TShop* s = ShopList ? ShopList->FindByID(customerShop) : nullptr;
      shop = s ? s->GetCaption() : QString::number(customerShop);
      otherShop = true;
    }
    const TField& sex = q.FieldByName(QStringLiteral("Sexuality"));
    const TField& birthday = q.FieldByName(QStringLiteral("Birthday"));
    // Age on the day of the visit, not today; -1 stands for no birthday.
    const int age = birthday.IsNull() ? -1 : GetAge(birthday.AsDateTime(), date);
    const int typeID = q.FieldByName(QStringLiteral("CustomerTypeID")).AsInteger();
    const TCustomerType* type = CustomerTypeList ? CustomerTypeList->FindByID(typeID) : nullptr;
    const int staffID = q.FieldByName(QStringLiteral("StaffID")).AsInteger();
    // Staff who are not found appear as their ID in brackets, such as (12), so the row stays
    // traceable.
    const TStaff* staff = AllStaffList ? AllStaffList->FindByID(staffID) : nullptr;
    const bool named = q.FieldByName(QStringLiteral("NamedStaffID")).AsInteger() > 0;
    const int taxType = q.FieldByName(QStringLiteral("TaxType")).AsInteger();
    const double rate = q.FieldByName(QStringLiteral("TaxRate")).AsFloat();
    const double tech = q.FieldByName(QStringLiteral("TechSalesWithoutTax")).AsCurrency().ToDouble();
    const double item = q.FieldByName(QStringLiteral("ItemSalesWithoutTax")).AsCurrency().ToDouble();
    const double withTax = q.FieldByName(QStringLiteral("TotalSalesWithTax")).AsCurrency().ToDouble();
    const double tax = q.FieldByName(QStringLiteral("Tax")).AsCurrency().ToDouble();
    // For tax type 2 the subtotal is derived from the taxed total: 1,100 with 100 tax gives 1,000.
    // Other types use the stored untaxed total.
    const double subtotal = taxType == 2 ? withTax - tax
                                         : q.FieldByName(QStringLiteral("TotalSalesWithoutTax")).AsCurrency().ToDouble();
    const TDateTime next = q.FieldByName(QStringLiteral("NextDate")).AsDateTime();
    QString categories;
    // The field number doubles as the category ID: a positive LargeTechCategory_03 adds the
    // caption of category 3. Categories missing from the list are skipped.
    for (int n = 1; n <= 12; ++n) {
      const QString field = QStringLiteral("LargeTechCategory_%1").arg(n, 2, 10, QLatin1Char('0'));
      if (q.FieldByName(field).AsInteger() <= 0) continue;
      const TVesmarLargeCategory* category = TechLargeCategoryList ? TechLargeCategoryList->FindByID(n) : nullptr;
      if (category) categories += category->GetCaption() + u' ';
    }
    // Must hold exactly Sl2Columns texts, as the loop below indexes it by column. Ages of 0 or
    // less are left blank. For tax type 2 the technique and item sales are divided by 1 + rate, so
    // 1,100 at rate 0.1 appears as 1,000. A next date is a day count, and values up to 30 are
    // treated as no booking.
    const QStringList cells{
        FormatDateTime(QStringLiteral("mm\"月\"dd\"日(\"ddd\")\""), date),
        shop,
        QString::number(q.FieldByName(QStringLiteral("CustomerID")).AsInteger()),
        q.FieldByName(QStringLiteral("CustomerCaption")).AsString(),
        GetSexName(sex.IsNull() ? -1 : sex.AsInteger()),
        age > 0 ? QString::number(age) : QString(),
        type ? type->GetCaption() : QString::number(typeID),
        staff ? staff->GetFullName() : QStringLiteral("(%1)").arg(staffID),
        Sl2Money(taxType == 2 ? tech / (1 + rate) : tech),
        Sl2Money(taxType == 2 ? item / (1 + rate) : item),
        Sl2Money(subtotal),
        Sl2Money(tax),
        Sl2Money(withTax),
        next > 30 ? FormatDateTime(QStringLiteral("mm\"月\"dd\"日\""), next) : QString(),
        categories,
    };
    for (int c = 0; c < Sl2Columns; ++c) GridSlip->SetCells(c, r, cells[c]);
    // The grid's own address serves as a convenient non-null marker for a named visit; nothing is
    // owned or freed through it.
    GridSlip->SetObjects(Sl2StaffColumn, r, named ? GridSlip : nullptr);
  }
  // Never fewer than two rows, so that the fixed header row still has a row beneath it.
  GridSlip->SetRowCount(std::max(2, rows + 1));
  GridSlip->SetFixedRows(1);
  // Without a customer from another shop every cell of this column is blank, so it gets -1 in
  // place of its normal width.
  GridSlip->SetColWidths(Sl2ShopColumn, otherShop ? 80 : -1);
  FListInfo = FormatFloat(QStringLiteral(",0"), static_cast<double>(rows)) + QStringLiteral(" 件の来店データ");
}

void TFormSlipList2::GridSlipDrawCell(QPainter& canvas, int col, int row, const QRect& rect) {
  const QString text = GridSlip->Cells(col, row);
  if (row == 0) {
    PaintAnalyzeCell(canvas, rect, text, clGridHeader, 1);
    return;
  }
  const bool selected = row == GridSlip->Row();
  // The selected row replaces each column's own colour, so every branch below passes its normal
  // colour through here.
  const auto background = [selected](TColor normal) { return selected ? clGridCurrentRow : normal; };
  if (col == 0) {
    PaintAnalyzeCell(canvas, rect, text, background(clGridHeaderGreen), 0);
  } else if (col >= 1 && col <= 3) {
    // Of the three customer columns only the number, column 2, is aligned differently.
    PaintAnalyzeCell(canvas, rect, text, background(clGridFixedGreen), col == 2 ? 2 : 0);
  } else if (col >= 4 && col <= 6) {
    PaintAnalyzeCell(canvas, rect, text, background(clWhite), 1);
  } else if (col == Sl2StaffColumn) {
    PaintAnalyzeCell(canvas, rect, text, background(clWhite), 0, false, clBlack, false, 20);
    // Drawn after the cell, since painting the background afterwards would cover the icon.
    if (RowNamed(row)) FormUtility()->ImageListStaff_17->Draw(canvas, rect.x(), rect.y(), 4);
  } else if (col >= 8 && col <= 12) {
    PaintAnalyzeCell(canvas, rect, text, background(clWhite), 2);
  } else {
    PaintAnalyzeCell(canvas, rect, text, background(clWhite), 0);
  }
}

// Counterpart of GridSlipDrawCell for paper, without the highlight of the selected row. It changes
// only the parameters; columns not mentioned keep what the printer passed in.
void TFormSlipList2::GetPrintCellStyle(int col, int row, TCellParam& param) const {
  if (row == 0) {
    param.Color = clGridHeader;
    param.HorzAlign = 1;
    return;
  }
  if (col == 0) param.Color = clGridHeaderGreen;
  if (col >= 1 && col <= 3) param.Color = clGridFixedGreen;
  if (col == 2) param.HorzAlign = 2;
  if (col >= 4 && col <= 6) param.HorzAlign = 1;
  // The named icon becomes a text mark in print. Other rows get two full-width spaces so that the
  // names start at about the same position.
  if (col == Sl2StaffColumn) param.Text = (RowNamed(row) ? QStringLiteral("[指]") : QStringLiteral("　　")) + param.Text;
  if (col >= 8 && col <= 12) param.HorzAlign = 2;
}

void TFormSlipList2::PrintGrid(TVesmarCustomPrintDlg* Sender, TVesmarPrintParam* Param) {
  TVesmarGridPrinter printer(&Sender->Printer().Printer());
  printer.SetOrientation(Param->Orientation);
  printer.Title = Title();
  // The hook captures this page and paints nothing itself. It is set before the preview or print
  // starts, as that is when cells are drawn.
  printer.OnDrawCell = [this](TStringGrid*, QPainter&, int col, int row, TCellParam& param) {
    GetPrintCellStyle(col, row, param);
  };
  printer.SetGrid(GridSlip);
  if (Param->Preview)
    printer.Preview();
  else
    printer.Print();
}

void TFormSlipList2::ButtonPrintClick() {
  // Print and export both ask for the function password first and do nothing when it is not given.
  if (!AskFunctionPassword()) return;
  ExecuteAnalyzePrint(1, Title(), [this](TVesmarCustomPrintDlg* sender, TVesmarPrintParam* param) {
    PrintGrid(sender, param);
  });
}

void TFormSlipList2::ButtonExportClick() {
  if (!AskFunctionPassword()) return;
  QString fileName = Title().trimmed() + QStringLiteral(".csv");
  // A slash or backslash in the title would be read as a folder separator, so both are swapped for
  // their full-width forms before the name is proposed.
  fileName.replace(u'/', u'／').replace(u'\\', u'＼');
  if (!AskCsvFileName(fileName, QStringLiteral("CSV|*.csv|Text|*.txt|ALL|*.*"))) return;
  // Any result other than 0 is reported as a failed write, together with the file name.
  if (ExportGridToCsv(GridSlip, fileName) != 0)
    ShowError(QStringLiteral("ファイルを書き込めませんでした。保存先を確かめてください。\n") + fileName);
}

TFormSlipList2* GetFormSlipList2() {
  // The guarded pointer turns null when the page is destroyed, so the next call creates a new
  // page; until then every caller shares the same one and its last SQL.
  static QPointer<TFormSlipList2> page;
  if (!page) page = CreateChildPage<TFormSlipList2>();
  return page;
}
