/*
 * Shows one shop's settled slips for one day in a grid and lets a front-desk PC add, edit or
 * delete them. ShowDay and SelectShop set the two values a load depends on, FDate and FShop, and
 * then call LoadSlips, which reads the joined query row by row into the grid and adds a totals
 * row. The grid is also the page's memory: the slip ID, sex code and customer type are kept as
 * cell objects, and the totals, the painting, the slip buttons and the printout work from the
 * cells instead of the database. After a successful save or deletion the whole day is read again.
 */
#include "shopreports/vantro/VesmarSlipListForVantroFm.h"

#include "core/model/CustomerMasters.h"
#include "core/model/MenuClasses.h"
#include "core/model/ShopClasses.h"
#include "core/model/TaxRules.h"
#include "core/model/VesmarSlipClasses.h"
#include "core/settings/VesmarEnvironments.h"
#include "core/support/SharedLockFile.h"
#include "platform/db/DbQuery.h"
#include "platform/rtl/Formats.h"
#include "reports/VesmarAnalyzeBaseTools.h"
#include "reports/VesmarOriginalSheet.h"
#include "reports/VesmarReportBars.h"
#include "shopreports/vantro/VesmarSlipListForVantroPrintFm.h"
#include "slips/editor/SlipEditorEntry.h"
#include "slips/queries/VesmarSlipQueries.h"
#include "slips/storage/VesmarSlipDm.h"
#include "ui/controls/StringGrid.h"
#include "ui/controls/VesmarDialogs.h"
#include "ui/dates/XvDatePicker.h"
#include "ui/forms/FormUtility.h"
#include "ui/pages/PageToolButton.h"
#include "ui/printing/VesmarPrintDlg.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

#include <cmath>
#include <cstdint>

namespace {

// The column order is shared knowledge: WriteSlipRow, CellLook and TotalColumns address the
// columns by number, and the print form copies the cells by the same index. Moving a column means
// changing all of them together.
constexpr int kVantroListColumns = 12;
constexpr int kVantroListWidths[kVantroListColumns] = {24, 80, 32, 120, 80, 80, 80, 80, 48, 32, 32, 100};
const char* const kVantroListHeadings[kVantroListColumns] = {"",         "顧客名", "性別", "技術項目", "技術売上", "店販売上",
                                             "消費税", "総売上", "担当", "指名",     "種別",     "次回予定"};
// Must stay the index of the "消費税" heading, since ResetGrid narrows this column by number.
constexpr int kVantroTaxColumn = 6;
constexpr TColor kOfficePanelColor = 0x77FAFD;
// TColor keeps blue in the high byte and red in the low one, so 0x0080FF is red FF, green 80 and
// blue 00.
constexpr TColor kVantroOrange = 0x0080FF;

// The number itself is stored in the pointer and never an address, so these objects must not be
// dereferenced or deleted. An empty cell's nullptr reads back as 0, which is why 0 can mean "no
// slip".
void* VantroIntObject(int value) { return reinterpret_cast<void*>(static_cast<intptr_t>(value)); }
int VantroObjectInt(void* object) { return static_cast<int>(reinterpret_cast<intptr_t>(object)); }

QString VantroYen(const TField& field) { return FormatCurr(QStringLiteral(",0"), field.AsCurrency()); }
QString VantroCount(int value) { return FormatFloat(QStringLiteral(",0"), double(value)); }

// The list of the shop's day: one row per settled slip, its visit row of type 1 and its
// customer beside it when there are ones (a retail-only slip has no visit row).
QString SlipListStatement() {
  // Adds the thirteen category flags with two-digit numbers, from LargeTechCategory_00 to
  // LargeTechCategory_12. TechItemsText builds the same names, so both need the same zero padding.
  QString categories;
  for (int id = 0; id <= 12; ++id) categories += QStringLiteral(", R.LargeTechCategory_%1").arg(id, 2, 10, QLatin1Char('0'));
  // The visit type is tested in the join and not in WHERE: there it would drop the slips whose
  // visit columns are null, and the retail-only slips would vanish from the list.
  return QStringLiteral(
             "SELECT R.ShopID, R.SlipID, R.\"Date\", C.CustomerID, C.FamilyName, C.FirstName, R.Sexuality, "
             "R.TechSalesWithoutTax, R.ItemSalesWithoutTax, R.Tax, R.TotalSalesWithoutTax, R.TotalSalesWithTax, "
             "R.TaxType, R.TaxRate, V.StaffID, V.NamedStaffID, V.CustomerTypeID, V.NextDate%1 "
             "FROM \"Slip_R.db\" R "
             "LEFT OUTER JOIN \"Slip_V.db\" V ON (R.ShopID = V.ShopID AND R.SlipID = V.SlipID AND V.VisitTypeID = 1) "
             "LEFT OUTER JOIN \"Customer.db\" C ON (R.CustomerShopID = C.ShopID AND R.CustomerID = C.CustomerID) "
             "WHERE R.ShopID = :SHOPID AND R.\"Date\" = :DATE "
             "ORDER BY R.SlipID")
      .arg(categories);
}

// Start of the EditMemo of the three slip actions, each of which adds its own ending (":新規", ":編集"
// or ":削除").
QString SlipDateNote(TDateTime day) {
  return QStringLiteral("伝票一覧(") + FormatDateTime(QStringLiteral("yyyy/mm/dd"), day) + u')';
}

// Closes the query on every way out of the load.
struct TQueryCloser {
  TQuery& Query;
  ~TQueryCloser() { Query.Close(); }
};

}  // namespace

// Builds the controls and their handlers but reads no data: the day and the shop are set in
// FormCreate, and the first list comes with RefreshPage or ShowDay.
TFormSlipListForVantro::TFormSlipListForVantro(QWidget* parent) : TFormCustomChild(parent) {
  setObjectName(QStringLiteral("FormSlipListForVantro"));
  SetCaption(QStringLiteral("伝票一覧"));
  ButtonAddSlip = MakePageToolButton(ToolBar, "ButtonAddSlip", QStringLiteral("伝票の追加"), 1);
  ButtonEditSlip = MakePageToolButton(ToolBar, "ButtonEditSlip", QStringLiteral("伝票の編集"), 2);
  ButtonDelSlip = MakePageToolButton(ToolBar, "ButtonDelSlip", QStringLiteral("伝票の削除"), 3);
  XvButton1 = MakePageToolButton(ToolBar, "XvButton1", QString(), 4, 8);
  XvButton1->setEnabled(false);
  ButtonPrint = MakeReportToolButtons(ToolBar, 5, [this] { ButtonPrintClick(); }).Print;
  SetControlHint(ButtonAddSlip, QStringLiteral("伝票を新しく作成します"));
  SetControlHint(ButtonEditSlip, QStringLiteral("伝票を修正します"));
  SetControlHint(ButtonDelSlip, QStringLiteral("伝票を削除します"));
  ButtonAddSlip->OnClick = [this](QObject*) { ButtonAddSlipClick(); };
  ButtonEditSlip->OnClick = [this](QObject*) { ButtonEditSlipClick(); };
  ButtonDelSlip->OnClick = [this](QObject*) { ButtonDelSlipClick(); };

  // The day: picker and the two day buttons.
  const TReportDayBar dayBar = MakeReportDayBar(ClientArea, "Panel1");
  Panel1 = dayBar.Panel;
  Panel1->setFixedHeight(34);
  DBoxDate = dayBar.Date;
  ButtonPrev = dayBar.Prev;
  ButtonNext = dayBar.Next;
  DBoxDate->OnChange = [this](QObject*) { ShowDay(DBoxDate->Date()); };
  // Both day buttons share one handler, which tells them apart by their Tag.
  for (TXvButton* b : {ButtonPrev, ButtonNext}) b->OnClick = [this](QObject* sender) { ButtonPrevClick(sender); };
  dayBar.Row->addStretch(1);

  // The shop selector of the head office.
  PanelOffice = new QWidget(ClientArea);
  PanelOffice->setObjectName(QStringLiteral("PanelOffice"));
  PanelOffice->setFixedHeight(30);
  PanelOffice->setAutoFillBackground(true);
  QPalette officePalette = PanelOffice->palette();
  officePalette.setColor(QPalette::Window, ToQColor(kOfficePanelColor));
  PanelOffice->setPalette(officePalette);
  auto* office = new QHBoxLayout(PanelOffice);
  office->setContentsMargins(8, 2, 8, 2);
  LabelShop = new QLabel(QStringLiteral("店舗"), PanelOffice);
  LabelShop->setObjectName(QStringLiteral("LabelShop"));
  ComboShop = new QComboBox(PanelOffice);
  ComboShop->setObjectName(QStringLiteral("ComboShop"));
  ComboShop->setFixedWidth(121);
  ComboShop->setMaxVisibleItems(20);
  // Qt sends activated for a choice made by the user and not for an index set in code, so filling
  // the list does not load slips. The handler tests the enabled state and the role again before it
  // changes the shop.
  connect(ComboShop, &QComboBox::activated, this, [this](int index) {
    if (ComboShop->isEnabled() && Environment && Environment->HasRole(akOffice))
      SelectShop(static_cast<TShop*>(ItemObject(ComboShop, index)));
  });
  office->addWidget(LabelShop);
  office->addWidget(ComboShop);
  office->addStretch(1);

  GridSlip = new TStringGrid(ClientArea);
  GridSlip->setObjectName(QStringLiteral("GridSlip"));
  GridSlip->SetBorderStyleSingle(false);
  GridSlip->SetDefaultRowHeight(18);
  // With the default drawing off, a cell looks the way GridSlipDrawCell paints it, colours and
  // alignment included.
  GridSlip->SetDefaultDrawing(false);
  GridSlip->SetOptions(goFixedVertLine | goFixedHorzLine | goVertLine | goHorzLine | goColSizing | goThumbTracking);
  GridSlip->viewport()->setCursor(Qt::PointingHandCursor);
  GridSlip->OnDrawCell = [this](QObject*, QPainter& canvas, int col, int row, const QRect& rect, TGridDrawState) {
    GridSlipDrawCell(canvas, col, row, rect);
  };
  GridSlip->OnTopLeftChanged = [this](QObject*) { GridSlip->InvalidateGrid(); };
  AttachSheetMouseSelection(GridSlip);
  GridSlip->OnDblClick = [this](QObject*) { ButtonEditSlipClick(); };

  auto* client = new QVBoxLayout(ClientArea);
  client->setContentsMargins(0, 0, 0, 0);
  client->setSpacing(0);
  client->addWidget(Panel1);
  client->addWidget(PanelOffice);
  auto* gridBox = new QVBoxLayout;
  gridBox->setContentsMargins(8, 0, 8, 8);  // the margins left, right and at the bottom
  gridBox->addWidget(GridSlip);
  client->addLayout(gridBox, 1);
  // Comes last because it needs the grid. FTaxType is still 0 here, so the page starts with the
  // tax column collapsed.
  ResetGrid();
}

TFormSlipListForVantro::~TFormSlipListForVantro() = default;

// The day is set before the page is prepared, so FDate holds a real day by the time RefreshPage
// asks for the list.
void TFormSlipListForVantro::FormCreate() {
  TFormCustomChild::FormCreate();
  FDate = Date();
  InitSlipListPage();
}

// Fills the shop selector with the enabled shops and takes the starting shop into FShop through
// the callback. The selector stays disabled meanwhile and is enabled for the head office alone.
// The buttons are updated at the end because their state depends on FShop.
void TFormSlipListForVantro::InitSlipListPage() {
  const bool office = Environment && Environment->HasRole(akOffice);
  PanelOffice->setVisible(office);
  ComboShop->setEnabled(false);
  ComboShop->clear();
  if (ShopList)
    for (TShop* shop : *ShopList)
      if (shop->GetEnabled()) AddItemObject(ComboShop, shop->GetCaption(), shop);
  TakeAnalyzeStartShop(ComboShop, [this](TShop* shop) { FShop = shop; });
  ComboShop->setEnabled(office);
  UpdateSlipButtons();
}

void TFormSlipListForVantro::RefreshPage() {
  TFormCustomChild::RefreshPage();
  ShowDay(FDate);
}

// Editing needs the front-desk role and a page showing the PC's own shop, compared by ID. With no
// environment, no page shop or no current shop the answer is false, so callers that got true may
// use FShop and CurrentShop without testing them.
bool TFormSlipListForVantro::CanEditSlips() const {
  return Environment && Environment->HasRole(akFront) && FShop && CurrentShop && FShop->ID() == CurrentShop->ID();
}

void TFormSlipListForVantro::UpdateSlipButtons() {
  const bool edit = CanEditSlips();
  for (TXvButton* b : {ButtonAddSlip, ButtonEditSlip, ButtonDelSlip}) b->setEnabled(edit);
}

void TFormSlipListForVantro::ShowDay(TDateTime day) {
  // Drops the time of day, because the query compares the slip date for equality with this value.
  // FDate must be set before LoadSlips, which reads it for both the tax type and the slips.
  FDate = std::floor(day);
  DBoxDate->SetDate(FDate);
  TAnalyzeWaitCursor wait;
  LoadSlips();
}

void TFormSlipListForVantro::SelectShop(TShop* shop) {
  // A null choice falls back to the PC's own shop. Shops are compared by ID, with -1 standing for
  // none, so choosing the shop already shown does not load the list again.
  TShop* next = shop ? shop : CurrentShop;
  if ((next ? next->ID() : -1) == (FShop ? FShop->ID() : -1)) return;
  FShop = next;
  UpdateSlipButtons();
  TAnalyzeWaitCursor wait;
  LoadSlips();
}

void TFormSlipListForVantro::ButtonPrevClick(QObject* sender) {
  auto* button = qobject_cast<TXvButton*>(sender);
  // Tag 0 goes one day back. Any other tag, and also a sender that is no TXvButton, goes one day
  // forward.
  ShowDay(FDate + (button && button->Tag == 0 ? -1 : 1));
}

// ---- the list ------------------------------------------------------------------------------

void TFormSlipListForVantro::ResetGrid() {
  // Starts with the heading and one blank row: a grid needs more rows than its fixed ones, so the
  // counts are set before SetFixedCols and SetFixedRows.
  GridSlip->SetRowCount(2);
  GridSlip->SetColCount(kVantroListColumns);
  for (int row = 0; row < GridSlip->RowCount(); ++row)
    for (int col = 0; col < kVantroListColumns; ++col) {
      GridSlip->SetCells(col, row, QString());
      GridSlip->SetObjects(col, row, nullptr);
    }
  GridSlip->SetFixedCols(1);
  GridSlip->SetFixedRows(1);
  for (int col = 0; col < kVantroListColumns; ++col) {
    GridSlip->SetCells(col, 0, QString::fromUtf8(kVantroListHeadings[col]));
    // The widths are written at every reset, which brings the tax column back after a day that had
    // collapsed it. A width the user dragged therefore lasts only until the next load.
    GridSlip->SetColWidths(col, kVantroListWidths[col]);
  }
  // The tax column is shown for tax type 2 alone. Its cells are filled and summed in the other
  // cases too, so only the view differs.
  if (FTaxType != 2) GridSlip->SetColWidths(kVantroTaxColumn, -1);
}

// Reads the list anew for FShop and FDate. Without a shop the query is skipped, and the grid ends
// up with an empty list and its zero counts.
void TFormSlipListForVantro::LoadSlips() {
  FSlipCount = 0;
  FTaxType = 0;
  FTaxRate = 0;
  // Asks for a period of one shop and one day, so both limits are the same value.
  if (FShop)
    GetTaxTypeOfPeriod(*GetDModuleSlip(), FShop->ID(), FShop->ID(), FDate, FDate, 0, FTaxType, FTaxRate);
  // Every cell cleared, also those of rows the new list no longer has.
  for (int row = 0; row < GridSlip->RowCount(); ++row)
    for (int col = 0; col < GridSlip->ColCount(); ++col) {
      GridSlip->SetCells(col, row, QString());
      GridSlip->SetObjects(col, row, nullptr);
    }
  // Has to follow the tax type lookup above, since ResetGrid decides by FTaxType whether the tax
  // column is visible.
  ResetGrid();
  int rows = 0;
  if (FShop) {
    TQuery& q = *GetDModuleSlip()->QueryTool;
    // The query object belongs to the slip data module and is used again for each load, so it is
    // closed before it gets a new statement.
    q.Close();
    q.SetSQLText(SlipListStatement());
    q.ParamByName(QStringLiteral("SHOPID")).SetAsInteger(FShop->ID());
    q.ParamByName(QStringLiteral("DATE")).SetAsDate(FDate);
    q.Open();
    TQueryCloser closer{q};
    for (q.First(); !q.Eof(); q.Next()) {
      ++rows;
      // Grows the grid before the row is written. For the second slip rows is 2 and the grid still
      // has 2 rows (0 and 1), so it becomes 3.
      if (GridSlip->RowCount() <= rows) GridSlip->SetRowCount(rows + 1);
      WriteSlipRow(rows, q);
      ++FSlipCount;
    }
  }
  // Cuts the grid to the heading plus the slips, but never below two rows: with no slips row 1
  // stays and takes the zero totals. AddTotalsRow relies on the last row being the last slip at
  // this point.
  GridSlip->SetRowCount(std::max(2, rows + 1));
  GridSlip->SetFixedRows(1);
  AddTotalsRow();
  GridSlip->InvalidateGrid();
}

void TFormSlipListForVantro::WriteSlipRow(int row, TQuery& q) {
  GridSlip->SetCells(0, row, QString::number(row));
  // The ID kept here is what marks a row as a slip; the buttons, the totals and the sex colour all
  // look for it.
  GridSlip->SetObjects(0, row, VantroIntObject(q.FieldByName(QStringLiteral("SlipID")).AsInteger()));
  GridSlip->SetCells(1, row,
                     q.FieldByName(QStringLiteral("FamilyName")).AsString() + u' ' +
                         q.FieldByName(QStringLiteral("FirstName")).AsString());
  const int sex = q.FieldByName(QStringLiteral("Sexuality")).AsInteger();
  GridSlip->SetCells(2, row, GetSexName(sex));
  GridSlip->SetObjects(2, row, VantroIntObject(sex));
  GridSlip->SetCells(3, row, TechItemsText(q));
  GridSlip->SetCells(4, row, VantroYen(q.FieldByName(QStringLiteral("TechSalesWithoutTax"))));
  GridSlip->SetCells(5, row, VantroYen(q.FieldByName(QStringLiteral("ItemSalesWithoutTax"))));
  GridSlip->SetCells(6, row, VantroYen(q.FieldByName(QStringLiteral("Tax"))));
  GridSlip->SetCells(7, row, VantroYen(q.FieldByName(QStringLiteral("TotalSalesWithTax"))));
  // A slip without a visit row (retail only) has no staff member to show.
  const TField& staff = q.FieldByName(QStringLiteral("StaffID"));
  GridSlip->SetCells(8, row, staff.IsNull() ? QString() : QString::number(staff.AsInteger()));
  GridSlip->SetCells(9, row, q.FieldByName(QStringLiteral("NamedStaffID")).AsInteger() > 0 ? QStringLiteral("指名")
                                                                                           : QString());
  const int typeID = q.FieldByName(QStringLiteral("CustomerTypeID")).AsInteger();
  // A type that is not in the list leaves the cell blank, but its ID is still kept for the colour.
  const TCustomerType* type = CustomerTypeList ? CustomerTypeList->FindByID(typeID) : nullptr;
  GridSlip->SetCells(10, row, type ? type->GetCaption() : QString());
  GridSlip->SetObjects(10, row, VantroIntObject(typeID));
  const TField& next = q.FieldByName(QStringLiteral("NextDate"));
  const TDateTime nextDate = next.IsNull() ? 0 : next.AsDateTime();
  GridSlip->SetCells(11, row,
                     nextDate > 30 ? FormatDateTime(QStringLiteral("mm\"月\"dd\"日(\"ddd\")\""), nextDate) : QString());
}

// Joins the captions of the categories flagged on the slip, each cut to four characters and
// followed by a blank. A category whose column the query does not have, such as an ID above 12, is
// passed over because FindField returns null.
QString TFormSlipListForVantro::TechItemsText(TQuery& q) const {
  QString text;
  if (!TechLargeCategoryList) return text;
  for (const TVesmarLargeCategory* category : *TechLargeCategoryList) {
    const TField* field =
        q.FindField(QStringLiteral("LargeTechCategory_%1").arg(category->ID(), 2, 10, QLatin1Char('0')));
    if (field && !field->IsNull() && field->AsInteger() > 0) text += category->GetCaption().left(4) + u' ';
  }
  return text;
}

// Needs the slip rows and FSlipCount to be complete, and appends one row below them. With three
// slips the last row is 3, the totals go to row 4 and the grid has 5 rows; with none they go into
// the blank row 1. The new row gets no slip ID, so the slip buttons ignore it.
void TFormSlipListForVantro::AddTotalsRow() {
  int women = 0;
  qint64 sums[kVantroListColumns] = {};
  const int last = GridSlip->RowCount() - 1;
  for (int row = 1; row <= last; ++row) {
    if (SlipIDOfRow(row) == 0) continue;
    if (SexCodeOfRow(row) == 1) ++women;  // a sex code of 2 (unknown) is no woman
    // The amounts are taken from the texts WriteSlipRow formatted, such as "1,200", so a change of
    // that format also reaches these sums.
    for (int col : TotalColumns) sums[col] += StrToIntLoose(GridSlip->Cells(col, row));
  }
  // Men are the slips left after the women, so the two numbers add up to the slip count; a slip
  // with any code other than 1 is counted here.
  const int men = std::max(0, FSlipCount - women);
  int totals = last;
  if (FSlipCount > 0) {
    totals = last + 1;
    GridSlip->SetRowCount(totals + 1);
    for (int col = 0; col < kVantroListColumns; ++col) {
      GridSlip->SetCells(col, totals, QString());
      GridSlip->SetObjects(col, totals, nullptr);
    }
    for (int col : TotalColumns) GridSlip->SetCells(col, totals, FormatFloat(QStringLiteral(",0"), double(sums[col])));
  }
  GridSlip->SetCells(1, totals, VantroCount(FSlipCount) + QStringLiteral("人"));
  GridSlip->SetCells(3, totals, QStringLiteral("男性:") + VantroCount(men) + QStringLiteral("人/女性:") + VantroCount(women) +
                                    QStringLiteral("人"));
}

// The heading and rows outside the grid give 0, so callers can pass the grid's current row
// unchecked.
int TFormSlipListForVantro::SlipIDOfRow(int row) const {
  return row >= 1 && row < GridSlip->RowCount() ? VantroObjectInt(GridSlip->Objects(0, row)) : 0;
}
int TFormSlipListForVantro::SexCodeOfRow(int row) const {
  return row >= 1 && row < GridSlip->RowCount() ? VantroObjectInt(GridSlip->Objects(2, row)) : 0;
}
int TFormSlipListForVantro::CustomerTypeOfRow(int row) const {
  return row >= 1 && row < GridSlip->RowCount() ? VantroObjectInt(GridSlip->Objects(10, row)) : 0;
}

// ---- painting ------------------------------------------------------------------------------

TFormSlipListForVantro::TCellLook TFormSlipListForVantro::CellLook(int col, int row) const {
  if (row == 0) return {clSheetTitle, clBlack, 1};
  TCellLook look{clWhite, clBlack, 1};
  if (col == 0) look = {clSheetDateCol, clBlack, 2};
  else if (col == 1 || col == 3 || col == 11) look.Alignment = 0;
  else if (TotalColumns.contains(col)) look.Alignment = 2;
  // The slip ID is tested first, because a sex code of 0 cannot be told from the empty object of
  // the totals row.
  if (col == 2 && SlipIDOfRow(row) != 0) look.Font = SexCodeOfRow(row) > 0 ? clRed : clBlue;
  if (col == 10) {
    switch (CustomerTypeOfRow(row)) {
      case 1: look.Font = clBlue; break;
      case 2: look.Font = kVantroOrange; break;
      case 3: look.Font = clGreen; break;
      default: break;
    }
  }
  // Set last so that the selection replaces the background of every column, the number column
  // included, while the font colours stay.
  if (row == GridSlip->Row()) look.Background = clSheetSelected;
  return look;
}

void TFormSlipListForVantro::GridSlipDrawCell(QPainter& canvas, int col, int row, const QRect& rect) {
  const TCellLook look = CellLook(col, row);
  PaintAnalyzeCell(canvas, rect, GridSlip->Cells(col, row), look.Background, look.Alignment, false, look.Font);
}

// ---- slips ---------------------------------------------------------------------------------

void TFormSlipListForVantro::ButtonAddSlipClick() {
  // The new slip belongs to the PC's own shop and the day on show. It is stored only when the
  // editor is accepted, and a negative result of SaveSlip leaves the list as it is; the module's
  // notice is shown in both cases.
  if (!CanEditSlips()) return;
  auto slip = TVesmarSlip::New();
  slip->Shop = CurrentShop;
  slip->SetDate(FDate);
  slip->SetStatus(1);
  slip->EditMemo = SlipDateNote(FDate) + QStringLiteral(":新規");
  if (SlipEditorEntry()->EditSlip(slip.get())) {
    const int saved = GetDModuleSlip()->SaveSlip(slip.get(), false);
    ShowStoreNotice(GetDModuleSlip()->Notice);
    if (saved >= 0) LoadSlips();
  } else if (Environment && Environment->DataShared && SharedLockFile && slip->Customer()) {
    // The editor was left without acceptance and no save will follow, so on shared data the lock
    // for this customer's ID is given back.
    SharedLockFile->UnlockNewCustomer(slip->Customer()->ID());
  }
}

void TFormSlipListForVantro::ButtonEditSlipClick() {
  // Also runs on a double click, where the current row may be the totals row; its ID of 0 ends the
  // call.
  const int slipID = SlipIDOfRow(GridSlip->Row());
  if (slipID == 0 || !FShop) return;
  auto slip = TVesmarSlip::New();
  // The slip is read by the page's shop, not the PC's own, since the head office may be looking at
  // another one. Loading comes before the check of the right because the read-only viewer needs
  // the slip as well.
  if (!GetDModuleSlip()->LoadSlip(FShop->ID(), slipID, slip.get(), false, AllSlipLoadParts)) {
    ShowError(QStringLiteral("伝票を読み込めませんでした。一覧を更新してからもう一度お試しください。"));
    return;
  }
  if (!CanEditSlips()) {
    SlipViewerEntry()->ShowSlip(slip.get());
    return;
  }
  slip->EditMemo = SlipDateNote(FDate) + QStringLiteral(":編集");
  if (!SlipEditorEntry()->EditSlip(slip.get())) return;
  const int saved = GetDModuleSlip()->SaveSlip(slip.get(), false);
  ShowStoreNotice(GetDModuleSlip()->Notice);
  if (saved >= 0) LoadSlips();
}

void TFormSlipListForVantro::ButtonDelSlipClick() {
  // The handler checks the right itself: the disabled button is no guard against a caller.
  if (!CanEditSlips()) return;
  const int slipID = SlipIDOfRow(GridSlip->Row());
  if (slipID == 0) return;
  if (Dialogs().MessageDlg(QStringLiteral("この伝票を削除します。よろしいですか？"), TMsgDlgType::mtInformation,
                           mbYes | mbCancel) != mrYes)
    return;
  // The loaded slip goes through the module's deletion, which also writes the change log.
  auto slip = TVesmarSlip::New();
  // FShop needs no null test here, as CanEditSlips has already required it.
  if (!GetDModuleSlip()->LoadSlip(FShop->ID(), slipID, slip.get(), false, AllSlipLoadParts)) {
    ShowError(QStringLiteral("伝票を読み込めませんでした。一覧を更新してからもう一度お試しください。"));
    return;
  }
  slip->EditMemo = SlipDateNote(FDate) + QStringLiteral(":削除");
  if (!GetDModuleSlip()->DeleteSlip(slip.get(), false, false)) {
    ShowError(QStringLiteral("伝票を削除できませんでした。もう一度お試しください。"));
    return;
  }
  ShowStoreNotice(GetDModuleSlip()->Notice);
  LoadSlips();
}

// ---- printing ------------------------------------------------------------------------------

QString TFormSlipListForVantro::ReportTitle() const {
  return QStringLiteral("伝票一覧（") + FormatDateTime(QStringLiteral("yyyy\"年\"mm\"月\"dd\"日(\"ddd\")\""), FDate) +
         u' ' + (FShop ? FShop->GetCaption() : QString());
}

void TFormSlipListForVantro::ButtonPrintClick() {
  ExecuteAnalyzePrint(1, Title(), [this](TVesmarCustomPrintDlg* sender, TVesmarPrintParam* param) {
    PrintSlipList(sender, param);
  });
}

void TFormSlipListForVantro::PrintSlipList(TVesmarCustomPrintDlg*, TVesmarPrintParam* param) {
  TFormSlipListForVantroPrint* form = GetFormSlipListForVantroPrint();
  form->SetTitle(ReportTitle());
  // The print form is one shared object, so the title and the grid are handed over before each
  // run. It reads the cells as they stand on the screen, totals row included. Without a parameter
  // the list goes straight to the printer.
  form->SetSourceGrid(GridSlip);
  if (param && param->Preview)
    form->Preview();
  else
    form->Print();
}

TFormSlipListForVantro* GetFormSlipListForVantro() {
  static QPointer<TFormSlipListForVantro> page;
  // QPointer turns null when the page is destroyed, so the next call creates a new page instead of
  // returning a dangling pointer.
  if (!page) page = CreateChildPage<TFormSlipListForVantro>();
  return page;
}
