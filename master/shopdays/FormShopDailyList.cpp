/*
 * Shows one shop's days of a month in a grid and lets a day be changed through hooks installed
 * from outside. A change of shop or term rebuilds FDays: the days are built for the term,
 * calculated from the shop's rules and then handed to the loader hook; LoadData copies the result
 * into the grid. The grid keeps raw pointers, to the days in column 0 and to the visit types in
 * header row 1, and drawing and editing find their objects there. Once FDays has been rebuilt,
 * LoadData must therefore run before the grid is used again.
 */
#include "master/shopdays/FormShopDailyList.h"

#include "core/model/MenuClasses.h"
#include "core/model/ShopClasses.h"
#include "core/settings/VesmarEnvironments.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/Formats.h"
#include "ui/controls/StringGrid.h"
#include "ui/controls/VesmarDialogs.h"
#include "ui/forms/FormUtility.h"
#include "ui/printing/VesmarGridPrinter.h"
#include "ui/printing/VesmarPrintDlg.h"

#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

namespace {

// The function-local static is constructed on first use, so the hooks can be installed at any
// point of the start without depending on the initialisation order of other units.
TShopDailyHooks& ShopDailyInstalled() {
  static TShopDailyHooks hooks;
  return hooks;
}

bool ShopDailyRole(int role) { return Environment && Environment->HasRole(role); }

QString ShopDailyMonthText(TDateTime date) { return FormatDateTime(QStringLiteral("yyyy\"年\"m\"月\""), date); }

}  // namespace

void SetShopDailyHooks(TShopDailyHooks hooks) { ShopDailyInstalled() = std::move(hooks); }
const TShopDailyHooks& ShopDailyHooks() { return ShopDailyInstalled(); }

TFormShopDailyList::TFormShopDailyList(QWidget* parent)
    : TFormCustomTermAnalyze(parent), FDays(std::make_unique<TShopDailyDataList>(true)) {
  setObjectName(QStringLiteral("FormShopDailyList"));
  SetCaption(QStringLiteral("お店の設定"));
  ButtonEdit = new TXvButton(ToolBar);
  ButtonEdit->setObjectName(QStringLiteral("ButtonEdit"));
  ButtonEdit->SetCaption(QStringLiteral("編集"));
  ButtonEdit->resize(75, 65);
  SetControlHint(ButtonEdit, QStringLiteral("選択している日付のデータを編集します"));
  ButtonEdit->Tag = 1;
  ButtonEdit->OnClick = [this](QObject*) { ButtonEditClick(); };

  auto* layout = new QVBoxLayout(ClientArea);
  layout->setContentsMargins(0, 0, 0, 0);
  GridDaily = new TStringGrid(ClientArea);
  GridDaily->setObjectName(QStringLiteral("GridDaily"));
  GridDaily->SetFixedCols(1);
  GridDaily->SetFixedRows(2);
  GridDaily->SetDefaultDrawing(false);
  GridDaily->SetOptions(GridDaily->Options() | goRowSelect);
  layout->addWidget(GridDaily, 1);
  GridDaily->OnDrawCell = [this](QObject*, QPainter& p, int col, int row, const QRect& r, TGridDrawState) {
    GridDailyDrawCell(p, col, row, r);
  };
  GridDaily->OnMouseDown = [this](QObject*, Qt::MouseButton, Qt::KeyboardModifiers, int x, int y) {
    int col = -1, row = -1;
    // Rows 0 and 1 are the header; a click there leaves the selected row as it is.
    if (GridDaily->MouseToCell(x, y, col, row) && row >= 2) GridDaily->SetRow(row);
    GridDaily->InvalidateGrid();
  };
  GridDaily->OnDblClick = [this](QObject*) {
    // The double click obeys the same condition as the button, which UpdatePage sets.
    if (ButtonEdit->isEnabled()) ButtonEditClick();
  };
}

// Defined here because the header only forward-declares TShopDailyDataList, and the unique_ptr
// needs the complete type to delete it.
TFormShopDailyList::~TFormShopDailyList() = default;

// One shop, one month, no all-shops entry; the page shows no amounts, so no tax display.
void TFormShopDailyList::InitControls() {
  AllowAllShops = false;
  SetTermMode(1);
  TFormCustomTermAnalyze::InitControls();
  SetTaxType(0);
  PrintOrientation = 0;
}

void TFormShopDailyList::UpdatePage() {
  // Both conditions are needed: the front-desk role and an installed editor. A std::function
  // converts to false while it is empty.
  ButtonEdit->setEnabled(ShopDailyRole(akFront) && static_cast<bool>(ShopDailyInstalled().EditShopDay));
}

void TFormShopDailyList::ShopChanged() {
  TFormCustomTermAnalyze::ShopChanged();
  FDays->SetShop(Shop);
  TermChanged();
}

// Rebuilds FDays in a fixed order: empty the list, build one term's days, apply the shop's rules,
// then let the loader work on the result. Loading before Recalculate would let the rules run over
// the loaded values. Without a shop the list stays empty, and LoadData then shows one blank row.
void TFormShopDailyList::BuildDays() {
  FDays->Clear();
  FDays->Shop = Shop;
  if (!Shop) return;
  FDays->Build(DateOf(StartDate), DateOf(EndDate));
  FDays->SetShop(Shop);
  for (TShopDailyData* day : *FDays) day->Recalculate(Shop);
  // A day file that cannot be read leaves the days as the shop's rules give them; the
  // engine's text goes to the error log.
  if (!ShopDailyInstalled().LoadShopDays) return;
  // The failure is caught here so that the page still opens; the days keep whatever state they had
  // when the exception came.
  try {
    ShopDailyInstalled().LoadShopDays(FDays.get());
  } catch (const std::exception& e) {
    AddErrorLogLine(QStringLiteral(" [お店の設定] ") + QString::fromUtf8(e.what()));
  }
}

void TFormShopDailyList::TermChanged() {
  // The days come first, so that whatever the base does on a term change already meets the new
  // month.
  BuildDays();
  TFormCustomTermAnalyze::TermChanged();
}

void TFormShopDailyList::UpdateTitle() {
  SetTitle(ShopDailyMonthText(StartDate) + (Shop ? QStringLiteral("の") + Shop->GetCaption() : QString()));
}

void TFormShopDailyList::LoadData() {
  TFormCustomTermAnalyze::LoadData();
  TShop* shop = Shop;
  const int visitTypes = shop ? shop->VisitTypes()->Count() : 0;
  // Seven fixed columns (date, state, opening, closing, hours, weight, weather) come first, then
  // one per visit type: three visit types give ten columns, the staff counts in 7 to 9.
  GridDaily->SetColCount(7 + visitTypes);
  // Two header rows plus the days, so a month of 31 days makes 33 rows. The minimum of 3 keeps one
  // body row when there are no days.
  GridDaily->SetRowCount(std::max(3, FDays->Count() + 2));
  GridDaily->SetFixedRows(2);
  // Wipes texts and pointers of the previous load, so a shorter month or a shop with fewer visit
  // types leaves nothing stale behind.
  for (int r = 0; r < GridDaily->RowCount(); ++r)
    for (int c = 0; c < GridDaily->ColCount(); ++c) {
      GridDaily->SetCells(c, r, QString());
      GridDaily->SetObjects(c, r, nullptr);
    }
  GridDaily->SetCells(0, 0, ShopDailyMonthText(StartDate));
  GridDaily->SetColWidths(0, GridValueWidth(GridDaily, QStringLiteral("0000年00月"), GridDaily->DefaultColWidth()));
  if (visitTypes) GridDaily->SetCells(7, 0, QStringLiteral("スタッフ数"));
  const char* heads[] = {"状態", "開店時刻", "閉店時刻", "営業時間", "売上比率", "天気"};
  for (int c = 0; c < 6; ++c) GridDaily->SetCells(c + 1, 1, QString::fromUtf8(heads[c]));
  for (int i = 0; i < visitTypes; ++i) {
    TVisitType* vt = (*shop->VisitTypes())[i];
    GridDaily->SetCells(7 + i, 1, vt->GetCaption());
    // The header cell carries its visit type; the staff columns below look it up from here.
    GridDaily->SetObjects(7 + i, 1, vt);
  }
  for (int i = 0; i < FDays->Count(); ++i) {
    TShopDailyData* day = (*FDays)[i];
    const int row = i + 2;
    GridDaily->SetObjects(0, row, day);
    GridDaily->SetCells(0, row, FormatDateTime(QStringLiteral("dd\"日(\"ddd\")\""), day->Date));
    GridDaily->SetCells(1, row, day->Closed ? QStringLiteral("定休日") : QStringLiteral("営業日"));
    GridDaily->SetCells(2, row, day->GetOpenTimeText(QStringLiteral("-")));
    GridDaily->SetCells(3, row, day->GetCloseTimeText(QStringLiteral("-")));
    // For example 570 minutes give 570 / 60 = 9 and 570 % 60 = 30, "9時間30分"; zero or less gives
    // "-".
    const int minutes = day->GetOpenMinutes();
    GridDaily->SetCells(4, row, minutes > 0 ? QStringLiteral("%1時間%2分").arg(minutes / 60).arg(minutes % 60)
                                            : QStringLiteral("-"));
    GridDaily->SetCells(5, row, FormatFloat(QStringLiteral("0.0"), day->SalesWeight));
    GridDaily->SetCells(6, row, day->Weather ? day->Weather->GetCaption() : QStringLiteral("（未設定）"));
    // A closed day shows "-", while an open day without staff counts shows a zero count, so the
    // two stay distinguishable.
    for (int v = 0; v < visitTypes; ++v) {
      auto* vt = static_cast<TVisitType*>(GridDaily->Objects(7 + v, 1));
      GridDaily->SetCells(7 + v, row,
                          day->Closed ? QStringLiteral("-")
                                      : FormatFloat(QStringLiteral("0.0人"), day->StaffCounts() ? day->StaffCounts()->GetValue(vt) : 0.0));
    }
  }
  GridDaily->InvalidateGrid();
}

void TFormShopDailyList::GridDailyDrawCell(QPainter& p, int col, int row, const QRect& rect) {
  QRect r = rect;
  QFont f = p.font();
  f.setBold(row < 2);
  p.setFont(f);
  if (row < 2) {
    // The two-level header: columns 0 to 6 read as one cell over both rows, and the staff
    // counts' heading as one cell over the visit-type columns.
    if (col <= 6 && row == 1) r.setTop(r.top() - 2);
    // Column 7 holds the staff heading; from column 8 on the fill reaches two pixels to the left
    // and covers the grid line between the cells.
    if (col >= 8 && row == 0) r.setLeft(r.left() - 2);
    p.fillRect(r, ToQColor(clGridHeader));
    p.setPen(Qt::black);
    const QString text = GridDaily->Cells(col, row);
    p.drawText(r, Qt::AlignCenter, text);
    return;
  }
  auto* day = static_cast<TShopDailyData*>(GridDaily->Objects(0, row));
  // The blank body row has no day, so it is not highlighted even when it is the grid's current
  // row.
  const bool current = row == GridDaily->Row() && day;
  TColor fill = clWhite;
  TColor ink = clBlack;
  const QString text = GridDaily->Cells(col, row);
  if (col == 0) {
    fill = current ? static_cast<TColor>(0x3EBBFF) : (day && day->GetEnabled() ? 0x80F5F9 : 0xA5FFFF);
    // The order decides the ink: a day not enabled is grey, but a holiday turns red even then.
    if (day && !day->GetEnabled()) ink = 0x808080;
    if (day && day->IsHoliday) ink = clRed;
  } else {
    if (current) fill = 0x3EBBFF;
    if (col == 1 && day && day->Closed) ink = clRed;
  }
  p.fillRect(r, ToQColor(fill));
  p.setPen(ToQColor(ink));
  if (col == 1 || col == 6)
    p.drawText(r.adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, u' ' + text);
  else
    p.drawText(r.adjusted(0, 0, -2, 0), Qt::AlignRight | Qt::AlignVCenter, text);
}

void TFormShopDailyList::ButtonEditClick() {
  if (!ButtonEdit->isEnabled()) return;
  const int row = GridDaily->Row();
  // The row is checked against the header and the row count before its day is read; a blank row
  // yields null and the click ends below.
  auto* day = row >= 2 && row < GridDaily->RowCount() ? static_cast<TShopDailyData*>(GridDaily->Objects(0, row)) : nullptr;
  const TShopDailyHooks& hooks = ShopDailyInstalled();
  if (!day || !hooks.EditShopDay || !hooks.EditShopDay(day)) return;
  // The day is marked enabled before the save, so the save hook receives it in that state. The
  // grid is then refilled from FDays without a rebuild, which keeps the edited object.
  day->SetEnabled(true);
  if (hooks.SaveShopDay) hooks.SaveShopDay(day);
  LoadData();
}

void TFormShopDailyList::ExportCSV(const QString& fileName) { ExportGridFile(GridDaily, fileName); }

void TFormShopDailyList::PrintReport(TVesmarCustomPrintDlg* Sender, TVesmarPrintParam* Param) {
  TVesmarGridPrinter p(&Sender->Printer().Printer());
  p.Title = Title();
  p.SetOrientation(Param->Orientation);
  p.OnDrawCell = [](TStringGrid*, QPainter&, int col, int row, TCellParam& cell) {
    if (row < 2) {
      cell.Color = clGridHeader;
      cell.Font.setBold(true);
      cell.HorzAlign = 1;
    } else if (col == 0) {
      cell.Color = 0x80F5F9;
      cell.HorzAlign = 2;
    }
  };
  p.SetGrid(GridDaily);
  if (Param->Preview)
    p.Preview();
  else
    p.Print();
}

TFormShopDailyList* GetFormShopDailyList() {
  // QPointer becomes null when the page is destroyed, so the next call creates a new one instead
  // of returning a dangling pointer.
  static QPointer<TFormShopDailyList> page;
  if (!page) page = CreateChildPage<TFormShopDailyList>();
  return page;
}
