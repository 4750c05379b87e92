/*
 * Shows the staff plans of the chosen period as a grid and lets a user change them cell by cell.
 * LoadData reads the shop's days and the plans into FDays and FPlans, and FillGrid turns them into
 * shift marks, hanging plain pointers to the staff member, the day and the plan on the grid's
 * cells. The menu and the time-card dialog find their plan again through those pointers and hand
 * it to StorePlan, which saves it and refills or reloads the grid. The grid owns none of these
 * objects, so it has to be filled again whenever the lists behind it are rebuilt.
 */
#include "frontdesk/attendance/VesmarStaffScheduleListFm.h"

#include "core/model/ShopClasses.h"
#include "core/model/ShopDailyClasses.h"
#include "core/settings/VesmarEnvironments.h"
#include "frontdesk/attendance/AttendancePrint.h"
#include "frontdesk/today/VesmarTodayDm.h"
#include "frontdesk/staffplan/VesmarScheduleDm.h"
#include "frontdesk/staffplan/VesmarTimeCardDlg.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/Formats.h"
#include "ui/controls/VesmarDialogs.h"
#include "ui/forms/FormUtility.h"
#include "ui/printing/VesmarPrintDlg.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

#include <cmath>

namespace {

TXvButton* ScheduleListToolButton(QWidget* parent, const char* name, const QString& caption, int order) {
  auto* b = new TXvButton(parent);
  b->setObjectName(QString::fromLatin1(name));
  b->SetCaption(caption);
  b->resize(75, 65);
  SetHelpContext(b, order);
  return b;
}

// The text promises that the stored plans are shown again, so a caller has to follow it with
// LoadData, as StorePlan does.
void ScheduleListPlanFailed() {
  ShowError(QStringLiteral("出勤予定を保存できませんでした。\r\n"
                           "保存されている予定を表示し直しますので、もう一度操作してください。"));
}

}  // namespace

TFormStaffSchedule::TFormStaffSchedule(QWidget* parent)
    : TFormCustomTermAnalyze(parent),
      FPlans(std::make_unique<TDailyStaffScheduleList>(true)),
      FDays(std::make_unique<TShopDailyDataList>(true)) {
  setObjectName(QStringLiteral("FormStaffSchedule"));
  SetCaption(QStringLiteral("スタッフ出勤予定"));
  ButtonEdit = ScheduleListToolButton(ToolBar, "ButtonEdit", QStringLiteral("詳細"), 1);
  SetControlHint(ButtonEdit, QStringLiteral("予定の詳細を表示します"));
  ButtonEdit->OnClick = [this](QObject*) { ButtonEditClick(); };
  SetHelpContext(ButtonPrint, 2);
  ButtonExport->SetCaption(QStringLiteral("CSV出力"));
  SetHelpContext(ButtonExport, 3);

  GridSchedule = new TStringGrid(ClientArea);
  GridSchedule->setObjectName(QStringLiteral("GridSchedule"));
  GridSchedule->SetDefaultRowHeight(18);
  GridSchedule->setToolTip(QStringLiteral("枠を右クリックして選択してください"));
  // With the grid's own drawing off, the look of a cell comes from DrawCell.
  GridSchedule->SetDefaultDrawing(false);
  GridSchedule->OnDrawCell = [this](QObject*, QPainter& canvas, int col, int row, const QRect& rect, TGridDrawState) {
    DrawCell(canvas, col, row, rect);
  };
  GridSchedule->OnTopLeftChanged = [this](QObject*) { GridSchedule->InvalidateGrid(); };
  // A double click does not pass through the button, so ButtonEditClick itself checks that editing
  // is enabled.
  GridSchedule->OnDblClick = [this](QObject*) { ButtonEditClick(); };
  GridSchedule->OnMouseDown = [this](QObject*, Qt::MouseButton button, Qt::KeyboardModifiers, int x, int y) {
    if (button != Qt::RightButton) return;
    int col = -1, row = -1;
    if (GridSchedule->MouseToCell(x, y, col, row)) ShowShiftMenuAt(col, row);
  };
  PopupShift = new QMenu(this);
  LBoxSample = new QListWidget(ClientArea);
  LBoxSample->setMaximumWidth(160);

  auto* body = new QHBoxLayout;
  body->addWidget(GridSchedule, 1);
  body->addWidget(LBoxSample);
  auto* client = new QVBoxLayout(ClientArea);
  client->setContentsMargins(0, 0, 0, 0);
  client->addLayout(body, 1);
}

// Defined here because the header only forward-declares TShopDailyDataList, and unique_ptr needs
// the complete type to delete it.
TFormStaffSchedule::~TFormStaffSchedule() = default;

void TFormStaffSchedule::InitControls() {
  TFormCustomTermAnalyze::InitControls();
  SetTermMode(1);
  // Emptied first, so a second call does not double the entries; clearing the menu also deletes
  // its old actions together with their connections.
  PopupShift->clear();
  LBoxSample->clear();
  // The loop index is the shift number itself: it selects mark and caption and is what
  // PopupShiftItemClick later stores in the plan.
  for (int shift = 0; shift < 8; ++shift) {
    QAction* item = PopupShift->addAction(GetShiftMark(shift) + u':' + GetShiftCaption(shift));
    item->setData(shift);
    connect(item, &QAction::triggered, this, [this, shift] { PopupShiftItemClick(shift); });
    LBoxSample->addItem(GetShiftMark(shift) + QStringLiteral("…") + GetShiftCaption(shift));
  }
  SetTaxType(0);
}

void TFormStaffSchedule::ShopChanged() {
  TFormCustomTermAnalyze::ShopChanged();
  // The staff list must be set before LoadData, because FillGrid takes its rows from it. Without a
  // shop the rows come from ActiveStaffList.
  FStaffs = Shop ? Shop->StaffList() : ActiveStaffList;
  UpdateEditButton();
  LoadData();
}

void TFormStaffSchedule::UpdateEditButton() {
  bool enabled = false;
  // No single shop means no editing. A PC with both roles gets the current shop through the first
  // branch and other shops through akAdmin.
  if (Shop && Environment) {
    if (Environment->HasRole(akFront) && Shop == CurrentShop)
      enabled = true;
    else
      enabled = Environment->HasRole(akAdmin);
  }
  ButtonEdit->setEnabled(enabled);
}

void TFormStaffSchedule::LoadData() {
  TFormCustomTermAnalyze::LoadData();
  FStart = DateOf(StartDate);
  FEnd = DateOf(EndDate);
  FDays->Clear();
  FDays->SetShop(Shop);
  FDays->Build(FStart, FEnd);
  // Both reads share one handler: if either fails, the error is logged and the plans are rebuilt
  // for the same dates without a shop, so the page goes on to FillGrid instead of letting the
  // exception out.
  try {
    GetDModuleToday()->LoadShopDays(FDays.get(), false);
    GetDModuleSchedule()->LoadRange(FPlans.get(), Shop, FStart, FEnd);
  } catch (const std::exception& e) {
    AddErrorLogLine(QStringLiteral(" [スタッフ出勤予定] ") + QString::fromUtf8(e.what()));
    FPlans->BuildRange(nullptr, FStart, FEnd);
  }
  // Tag carries the closed state from the shop's day to the plan's day: 1 for closed, 0 for open
  // or when no shop day is found. FillGrid, GetSelectedSchedule, drawing and printing read it from
  // there.
  for (TDailyStaffSchedule* day : *FPlans) {
    TShopDailyData* shopDay = FDays->FindByDate(day->Date);
    day->Tag = shopDay && shopDay->Closed ? 1 : 0;
  }
  FillGrid();
}

// Compares by ID, so a plan may refer to a different TStaff object than the one in the row. Row 0
// is the heading, and a row without a staff member is passed over.
int TFormStaffSchedule::FindStaffRow(int staffID) const {
  for (int r = 1; r < GridSchedule->RowCount(); ++r)
    if (auto* staff = static_cast<TStaff*>(GridSchedule->Objects(0, r)); staff && staff->ID() == staffID) return r;
  return -1;
}

void TFormStaffSchedule::FillGrid() {
  // Texts and pointers are wiped at the old size, before the grid is resized, so no cell keeps a
  // pointer from the previous filling.
  for (int r = 0; r < GridSchedule->RowCount(); ++r)
    for (int c = 0; c < GridSchedule->ColCount(); ++c) {
      GridSchedule->SetCells(c, r, QString());
      GridSchedule->SetObjects(c, r, nullptr);
    }
  const int staffCount = FStaffs ? FStaffs->Count() : 0;
  // One heading row plus one row per staff member, e.g. 12 members give 13 rows. The minimum of 2
  // keeps a normal row beside the fixed one when the list is empty; the columns follow the same
  // rule.
  GridSchedule->SetRowCount(std::max(2, staffCount + 1));
  GridSchedule->SetFixedRows(1);
  GridSchedule->SetColCount(std::max(2, FPlans->Count() + 1));
  GridSchedule->SetFixedCols(1);
  GridSchedule->SetDefaultColWidth(28);
  GridSchedule->SetColWidths(0, 80);
  GridSchedule->SetRowHeights(0, 24);
  GridSchedule->SetCells(0, 0, QStringLiteral("スタッフ名"));
  for (int i = 0; i < staffCount; ++i) {
    GridSchedule->SetCells(0, i + 1, FStaffs->GetItem(i)->GetFullName());
    GridSchedule->SetObjects(0, i + 1, FStaffs->GetItem(i));
  }
  for (int c = 0; c < FPlans->Count(); ++c) {
    TDailyStaffSchedule* day = FPlans->GetItem(c);
    GridSchedule->SetCells(c + 1, 0, FormatDateTime(QStringLiteral("d"), day->Date) + QStringLiteral("\r\n") +
                                         FormatDateTime(QStringLiteral("ddd"), day->Date));
    // Column headings hold the day, row headings the staff member and inner cells the plan; the
    // casts elsewhere rely on this layout.
    GridSchedule->SetObjects(c + 1, 0, day);
    if (staffCount == 0) continue;
    // A closed day gets the mark of shift 2 in all staff rows and no plan pointers.
    if (day->Tag == 1) {
      for (int r = 1; r <= staffCount; ++r) GridSchedule->SetCells(c + 1, r, GetShiftMark(2));
      continue;
    }
    // The default mark goes in first and existing plans then overwrite it, which leaves it on the
    // cells without a plan.
    for (int r = 1; r <= staffCount; ++r) GridSchedule->SetCells(c + 1, r, GetShiftMark(0));
    for (TStaffSchedule* plan : *day->Schedules()) {
      const int row = plan->Staff ? FindStaffRow(plan->Staff->ID()) : -1;
      // The plan's staff member is not in the list shown, so there is no row for it.
      if (row < 0) continue;
      GridSchedule->SetCells(c + 1, row, GetShiftMark(plan->Shift()));
      GridSchedule->SetObjects(c + 1, row, plan);
    }
  }
  GridSchedule->InvalidateGrid();
}

TStaffSchedule* TFormStaffSchedule::GetSelectedSchedule(std::unique_ptr<TStaffSchedule>& made) const {
  made.reset();
  const int col = GridSchedule->Col();
  const int row = GridSchedule->Row();
  if (col < 1 || col >= GridSchedule->ColCount() || row < 1 || row >= GridSchedule->RowCount()) return nullptr;
  if (auto* plan = static_cast<TStaffSchedule*>(GridSchedule->Objects(col, row))) return plan;
  auto* staff = static_cast<TStaff*>(GridSchedule->Objects(0, row));
  auto* day = static_cast<TDailyStaffSchedule*>(GridSchedule->Objects(col, 0));
  if (!staff || !day) return nullptr;
  made = TStaffSchedule::NewSchedule(staff, day->Date);
  made->Shop = Shop;
  // Not enabled marks the plan as new: StorePlan takes that as the sign to add it to the day. The
  // suggested shift matches the mark in the cell, 2 on a closed day and 0 otherwise.
  made->SetEnabled(false);
  made->SetShift(day->Tag == 1 ? 2 : 0);
  return made.get();
}

void TFormStaffSchedule::ShowShiftMenuAt(int col, int row) {
  if (!ButtonEdit->isEnabled()) return;
  if (col < 1 || row < 1 || col >= GridSchedule->ColCount() || row >= GridSchedule->RowCount()) return;
  // The menu's handler receives just the shift number and works on the selected cell, so the
  // clicked cell must be selected before the menu opens.
  GridSchedule->SetCol(col);
  GridSchedule->SetRow(row);
  const QRect cell = GridSchedule->CellRect(col, row);
  PopupShift->popup(GridSchedule->viewport()->mapToGlobal(cell.bottomLeft()));
}

void TFormStaffSchedule::StorePlan(TStaffSchedule* plan, std::unique_ptr<TStaffSchedule>& made) {
  if (!plan->GetEnabled()) {
    auto* day = static_cast<TDailyStaffSchedule*>(GridSchedule->Objects(GridSchedule->Col(), 0));
    // Ownership passes to the day's list while `plan` still points to the same object. For a plan
    // that is already in the list `made` is empty, so it is not added twice.
    if (day && made) day->Schedules()->AddItem(made.release(), false);
  }
  if (GetDModuleSchedule()->SaveSchedule(plan) < 0) {
    ScheduleListPlanFailed();
    // Reading again drops the unsaved change from memory and ends in FillGrid, so the method can
    // leave here. `plan` must not be used after this.
    LoadData();
    return;
  }
  FillGrid();
}

void TFormStaffSchedule::PopupShiftItemClick(int shift) {
  std::unique_ptr<TStaffSchedule> made;
  TStaffSchedule* plan = GetSelectedSchedule(made);
  if (!plan) return;
  plan->SetShift(shift);
  StorePlan(plan, made);
}

void TFormStaffSchedule::ButtonEditClick() {
  if (!ButtonEdit->isEnabled()) return;
  std::unique_ptr<TStaffSchedule> made;
  TStaffSchedule* plan = GetSelectedSchedule(made);
  if (!plan) return;
  const bool enabled = plan->GetEnabled();
  TTimeCardDlg* dlg = GetTimeCardDlg();
  if (!dlg->ExecuteSchedule(plan)) return;  // a plan made for an empty cell goes with `made`
  plan->Assign(dlg->Card());
  // Assign copies the dialog's card over the plan, so the flag noted before is put back; StorePlan
  // needs it to tell a new plan from a stored one.
  plan->SetEnabled(enabled);
  StorePlan(plan, made);
}

void TFormStaffSchedule::ExportCSV(const QString& fileName) { ExportGridFile(GridSchedule, fileName); }

void TFormStaffSchedule::PrintReport(TVesmarCustomPrintDlg* Sender, TVesmarPrintParam* Param) {
  PrintGridReport(&Sender->Printer().Printer(), Param, Title(), GridSchedule,
                  [](TStringGrid* grid, QPainter& canvas, int col, int row, TCellParam& p) {
                    canvas.setPen(ToQColor(clBlack));
                    if (row == 0) {
                      auto* day = static_cast<TDailyStaffSchedule*>(grid->Objects(col, 0));
                      p.Color = day && day->Tag == 1 ? 0xB3B8FD : 0xFFB9B9;
                      p.HorzAlign = 1;
                    } else if (col == 0) {
                      p.Color = 0x80F5F9;
                    } else {
                      p.HorzAlign = 1;
                      auto* plan = static_cast<TStaffSchedule*>(grid->Objects(col, row));
                      // A cell without a plan gives -1 and prints in black, closed days included;
                      // shifts 1, 2 and 3 have their own text colours.
                      const int shift = plan ? plan->Shift() : -1;
                      const TColor font = shift == 1 ? clRed : shift == 2 ? 0x808080 : shift == 3 ? clBlue : clBlack;
                      canvas.setPen(ToQColor(font));
                    }
                  });
}

void TFormStaffSchedule::RefreshPage() {
  TFormCustomTermAnalyze::RefreshPage();
  LoadData();
}

void TFormStaffSchedule::DrawCell(QPainter& canvas, int col, int row, const QRect& rect) {
  const QString text = GridSchedule->Cells(col, row);
  if (row == 0) {
    auto* day = static_cast<TDailyStaffSchedule*>(GridSchedule->Objects(col, 0));
    // The heading is stored with a CR LF between day number and weekday; it is drawn with a plain
    // line feed. The corner cell has no day object and takes the colour of an open day.
    DrawAttendanceCell(canvas, rect, QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")),
                       day && day->Tag == 1 ? 0xB3B8FD : 0xFFB9B9, 1);
    return;
  }
  if (col == 0) {
    DrawAttendanceCell(canvas, rect, text, row == GridSchedule->Row() ? 0x3EBBFF : 0x80F5F9, 0);
    return;
  }
  const bool selected = row == GridSchedule->Row() && col == GridSchedule->Col();
  DrawAttendanceCell(canvas, rect, text, selected ? 0x3EBBFF : clWhite, 1);
}

TFormStaffSchedule* GetFormStaffSchedule() {
  // The QPointer turns null when the page is destroyed, so the next call creates a new one instead
  // of returning a dead pointer.
  static QPointer<TFormStaffSchedule> page;
  if (!page) page = CreateChildPage<TFormStaffSchedule>();
  return page;
}
