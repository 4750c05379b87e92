/*
 * Shows and edits who served the customer on the editor's current slip, writing each choice
 * straight into the slip's objects. BuildVisitTypeArea makes the boxes for a slip and
 * ShowVisitTypeValues then fills them. ShowMenuStaffs and ShowApproaches load the grids and keep
 * each row's slip object in column 0, where later edits look it up. The drop-down cells share
 * ComboCell and the list FStaffEntries, whose positions are the entry numbers the handlers
 * receive. The grids hold plain pointers into the slip, so they must be reloaded when its lines or
 * approaches are added or removed.
 */
#include "slips/editor/SlipEditorStaffs.h"

#include "core/model/CustomerMasters.h"
#include "core/model/MenuClasses.h"
#include "core/model/ShopClasses.h"
#include "core/model/VesmarSlipClasses.h"
#include "core/model/WorkClasses.h"
#include "core/settings/VesmarEnvironments.h"
#include "platform/rtl/Colors.h"
#include "platform/rtl/Formats.h"
#include "slips/editor/ClaimEditor.h"
#include "slips/editor/SlipEditorFrame.h"
#include "ui/controls/VesmarDialogs.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

constexpr TColor kStaffsEnabledColor = 0xC0FFC0;  // a ticked visit type
constexpr TColor kStaffsClaimColor = 0xC0C0FF;    // ticked and claimed

const QString kStaffsNone = QStringLiteral("（指定なし）");

QString StaffsYen(Currency value) { return FormatFloat(QStringLiteral(",0"), value.ToExtended()); }

// Reads a whole number as typed, with or without thousands commas: "12,500" gives 12500. Empty
// text, letters, a decimal such as "12.5" and a value too large for an int give 0, so callers
// cannot tell a bad entry from a typed zero.
int StaffsReadWhole(const QString& text) {
  QString t = text.trimmed();
  t.remove(u',');
  bool ok = false;
  const int v = t.toInt(&ok);
  return ok ? v : 0;
}

bool StaffDistributionOn() { return Environment && Environment->StaffDistribution.Enabled; }

// Null when there is no VisitTypeStaffs(); callers must test for it.
TStaffList* StaffsAllStaff() { return VisitTypeStaffs() ? VisitTypeStaffs()->GetStaffList(nullptr) : nullptr; }

// The headings decide the number of columns; a column without an entry in widths keeps the grid's
// own width. Two rows are the least these grids have, the heading and one body row, even when
// there is nothing to list.
TStringGrid* StaffsGrid(QWidget* parent, const char* name, const QStringList& heads, const std::vector<int>& widths) {
  auto* grid = new TStringGrid(parent);
  grid->setObjectName(QString::fromLatin1(name));
  grid->SetColCount(int(heads.size()));
  grid->SetFixedCols(1);
  grid->SetFixedRows(1);
  grid->SetRowCount(2);
  for (int c = 0; c < heads.size(); ++c) {
    grid->SetCells(c, 0, heads[c]);
    if (c < int(widths.size())) grid->SetColWidths(c, widths[size_t(c)]);
  }
  return grid;
}

}  // namespace

TSlipStaffTabs::TSlipStaffTabs(TSlipEditorFrame* editor) : QObject(editor->Window()), FEditor(editor) {
  // The visit-type area above the tabs.
  ScrollVisitTypes = new QScrollArea(editor->Window());
  ScrollVisitTypes->setObjectName(QStringLiteral("ScrollVisitTypes"));
  ScrollVisitTypes->setGeometry(8, 36, editor->Window()->width() - 16, 128);
  ScrollVisitTypes->setWidgetResizable(true);
  ScrollVisitTypes->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  PanelVisitTypes = new QWidget;
  // Tight margins: a visit type's box, its 前回詳細 included, is seen whole in the area.
  (new QHBoxLayout(PanelVisitTypes))->setContentsMargins(4, 2, 4, 2);
  ScrollVisitTypes->setWidget(PanelVisitTypes);
  // Makes room for the visit-type area: the pages move down 132 and lose the same height, so their
  // bottom edge stays where it was. A page control at y 40 and 500 high ends up at y 172 and 368
  // high. The shift is relative, so it must be done once per editor.
  const QRect tabs = editor->PageControl->geometry();
  editor->PageControl->setGeometry(tabs.x(), tabs.y() + 132, tabs.width(), tabs.height() - 132);

  // Staff per menu.
  auto* staffLayout = new QVBoxLayout(editor->PageMenuStaffs);
  staffLayout->setContentsMargins(4, 32, 4, 4);
  staffLayout->addWidget(new QLabel(QStringLiteral("技術メニュー別担当者"), editor->PageMenuStaffs));
  GridTechStaff = StaffsGrid(editor->PageMenuStaffs, "GridTechStaff", {QString(), QStringLiteral("名称")}, {20, 140});
  staffLayout->addWidget(GridTechStaff, 1);
  staffLayout->addWidget(new QLabel(QStringLiteral("店販メニュー別担当者"), editor->PageMenuStaffs));
  GridItemStaff = StaffsGrid(editor->PageMenuStaffs, "GridItemStaff", {QString(), QStringLiteral("名称")}, {20, 140});
  staffLayout->addWidget(GridItemStaff, 1);
  for (int kind = 0; kind < 2; ++kind) {
    TStringGrid* grid = MenuStaffGrid(kind);
    editor->AddEditGrid(grid);
    // The number, the name and the blank filler row cannot be selected. On a read-only slip a
    // staff cell can be selected but gets no drop-down, and in ID mode the cell is typed into
    // instead. The callback keeps the column and row the drop-down was opened on, so the choice
    // goes to that cell.
    grid->OnSelectCell = [this, kind, grid](QObject*, int col, int row, bool& can) {
      can = col >= 2 && MenuStaffLine(kind, row);
      if (!can || FEditor->IsReadOnly()) return;
      if (FEditor->CBoxInputByID->isChecked()) return;
      auto* line = MenuStaffLine(kind, row);
      const size_t slot = size_t(col - 2);
      // A line's Staffs may be shorter than the number of columns; a slot past its end counts as
      // no staff.
      OpenComboCell(grid, col, row, slot < line->Staffs.size() ? line->Staffs[slot] : nullptr,
                    [this, kind, col, row](int entry) { MenuStaffChosen(kind, col, row, entry); });
    };
    // Text counts as input in ID mode alone. In drop-down mode the cells hold names, which would
    // read as ID 0 and clear the staff.
    grid->OnSetEditText = [this, kind](QObject*, int col, int row, const QString& value) {
      if (FEditor->CBoxInputByID->isChecked()) SetMenuStaffByID(kind, col, row, value);
    };
  }
  // Set before the signal is connected, so taking over the stored setting does not start a redraw.
  if (Environment) editor->CBoxInputByID->setChecked(Environment->StaffDistribution.InputByID);
  // The cells show either IDs or names, so a change of mode needs the whole grid written again.
  connect(editor->CBoxInputByID, &QCheckBox::toggled, this, [this] {
    if (Slip()) ShowMenuStaffs();
  });

  // Approaches.
  auto* apLayout = new QVBoxLayout(editor->PageApproach);
  apLayout->addWidget(new QLabel(QStringLiteral("技術アプローチ"), editor->PageApproach));
  GridTechAp = StaffsGrid(editor->PageApproach, "GridTechAp",
                          {QString(), QStringLiteral("メニュー名"), QStringLiteral("アプローチスタッフ"), QStringLiteral("アプローチ金額")},
                          {20, 140, 120, 100});
  apLayout->addWidget(GridTechAp, 1);
  apLayout->addWidget(new QLabel(QStringLiteral("店販アプローチ"), editor->PageApproach));
  GridItemAp = StaffsGrid(editor->PageApproach, "GridItemAp",
                          {QString(), QStringLiteral("メニュー名称"), QStringLiteral("アプローチスタッフ"), QStringLiteral("個数"),
                           QStringLiteral("アプローチ金額")},
                          {20, 140, 120, 40, 100});
  apLayout->addWidget(GridItemAp, 1);
  for (int kind = 0; kind < 2; ++kind) {
    TStringGrid* grid = ApproachGrid(kind);
    editor->AddEditGrid(grid);
    grid->SetOptions(grid->Options() | goEditing);
    grid->OnSelectCell = [this, kind, grid](QObject*, int col, int row, bool& can) {
      TVesmarApproachItem* ap = ApproachRow(kind, row);
      can = ap && col >= 2;
      if (!can || FEditor->IsReadOnly()) return;
      if (col == 2)
        OpenComboCell(grid, col, row, ap->Staff, [this, kind, row](int entry) { ApproachStaffChosen(kind, row, entry); });
    };
    // The cell shows "12,500" but the edit starts from "12500".
    grid->OnGetEditText = [](QObject*, int, int, QString& value) { value.remove(u','); };
    grid->OnSetEditText = [this, kind](QObject*, int col, int row, const QString& value) {
      SetApproachCell(kind, col, row, value);
    };
  }

  ComboCell = new QComboBox(editor->Window());
  ComboCell->setObjectName(QStringLiteral("ComboCell"));
  ComboCell->hide();
}

TVesmarSlip* TSlipStaffTabs::Slip() const { return FEditor->Slip(); }

// ---- drop-down entries ----------------------------------------------------------------------

void TSlipStaffTabs::FillStaffEntries(const std::vector<TStaff*>& extra) {
  // Starting again from the single null entry drops staff added for an earlier display. Nulls and
  // staff already listed are skipped in the second loop, so callers may pass the same person many
  // times.
  FStaffEntries.assign(1, nullptr);
  if (TStaffList* all = StaffsAllStaff())
    for (TStaff* s : *all) FStaffEntries.push_back(s);
  for (TStaff* s : extra)
    if (s && std::find(FStaffEntries.begin(), FStaffEntries.end(), s) == FStaffEntries.end()) FStaffEntries.push_back(s);
}

// Gives the entry number of a staff member and appends anyone not yet listed, so the result is a
// valid index for any input. With the null entry and five staff, an unlisted sixth gets entry 6.
int TSlipStaffTabs::StaffEntryOf(TStaff* staff) {
  if (!staff) return 0;
  auto it = std::find(FStaffEntries.begin(), FStaffEntries.end(), staff);
  if (it != FStaffEntries.end()) return int(it - FStaffEntries.begin());
  FStaffEntries.push_back(staff);
  return int(FStaffEntries.size()) - 1;
}

void TSlipStaffTabs::OpenComboCell(TStringGrid* grid, int col, int row, TStaff* current, std::function<void(int)> chosen) {
  // Removes the callback of the cell opened before. Without this, one choice would also be written
  // to that earlier cell.
  ComboCell->disconnect(this);
  ComboCell->clear();
  // Must come before the loop that fills the box: StaffEntryOf may append the current staff, who
  // would otherwise have no item to select. The loop adds one item per entry, which keeps the
  // box's index equal to the index in FStaffEntries.
  const int selected = StaffEntryOf(current);
  for (TStaff* s : FStaffEntries) ComboCell->addItem(s ? s->GetFullName() : kStaffsNone);
  ComboCell->setCurrentIndex(selected);
  // CellRect is used as a position inside the viewport, so the box has to be its child. Changing
  // the parent hides a widget, hence the show() afterwards.
  ComboCell->setParent(grid->viewport());
  ComboCell->setGeometry(grid->CellRect(col, row));
  ComboCell->show();
  // activated comes from the user's choice and not from setCurrentIndex, so opening the box writes
  // nothing to the slip.
  connect(ComboCell, &QComboBox::activated, this, [this, chosen](int entry) {
    ComboCell->hide();
    chosen(entry);
  });
}

// ---- visit types ---------------------------------------------------------------------------

void TSlipStaffTabs::BuildVisitTypeArea() {
  // Deleting a box deletes its controls and takes it out of the layout. This happens before the
  // slip is tested, so without a slip the area ends up empty.
  for (TVisitTypeBox& b : Boxes) delete b.Box;
  Boxes.clear();
  TVesmarSlip* slip = Slip();
  if (!slip) return;
  auto* row = static_cast<QHBoxLayout*>(PanelVisitTypes->layout());
  // The stretch of the last opening goes too: left behind, each opening would push the
  // boxes further right.
  while (QLayoutItem* item = row->takeAt(0)) delete item;
  const int n = slip->VisitTypes()->Count();
  Boxes.resize(size_t(n));
  ScrollVisitTypes->setVerticalScrollBarPolicy(n > 5 ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAsNeeded);
  for (int i = 0; i < n; ++i) {
    TVesmarSlipVisitType* visit = slip->VisitTypes()->GetItem(i);
    TVisitTypeBox& b = Boxes[size_t(i)];
    b.Box = new QGroupBox(visit->GetCaption(), PanelVisitTypes);
    b.Box->setObjectName(QStringLiteral("ChkGB_%1").arg(i));
    b.Box->setCheckable(true);
    b.Box->setAutoFillBackground(true);
    auto* g = new QGridLayout(b.Box);
    g->setContentsMargins(4, 2, 4, 2);
    g->setVerticalSpacing(2);
    g->addWidget(new QLabel(QStringLiteral("担当者"), b.Box), 0, 0);
    b.Staff = new QComboBox(b.Box);
    b.Staff->setObjectName(QStringLiteral("Cb_Staff%1").arg(i));
    g->addWidget(b.Staff, 0, 1, 1, 2);
    g->addWidget(new QLabel(QStringLiteral("種別"), b.Box), 1, 0);
    b.CustomerType = new QComboBox(b.Box);
    b.CustomerType->setObjectName(QStringLiteral("CbType_%1").arg(i));
    g->addWidget(b.CustomerType, 1, 1, 1, 2);
    b.Named = new QCheckBox(QStringLiteral("指名"), b.Box);
    b.Named->setObjectName(QStringLiteral("ChkNamed_%1").arg(i));
    b.Claim = new QCheckBox(QStringLiteral("クレーム"), b.Box);
    b.Claim->setObjectName(QStringLiteral("ChkClaim_%1").arg(i));
    g->addWidget(b.Named, 2, 0);
    g->addWidget(b.Claim, 2, 1);
    b.ClaimDetail = new TXvButton(b.Box);
    b.ClaimDetail->setObjectName(QStringLiteral("BtnClaim_%1").arg(i));
    b.ClaimDetail->SetCaption(QStringLiteral("クレーム詳細"));
    b.ClaimDetail->setFixedHeight(22);
    b.Last = new TXvButton(b.Box);
    b.Last->setObjectName(QStringLiteral("BtnLast_%1").arg(i));
    b.Last->SetCaption(QStringLiteral("前回詳細"));
    b.Last->setFixedHeight(22);
    g->addWidget(b.ClaimDetail, 3, 0, 1, 2);
    g->addWidget(b.Last, 3, 2);
    row->addWidget(b.Box);

    // The lists.
    b.Staff->addItem(kStaffsNone);
    // The staff pointer travels as the item's data. The first item has none, which reads back as
    // null, meaning no staff. The list holds the staff for this visit type; someone the slip names
    // outside it is added by ShowVisitTypeValues.
    if (VisitTypeStaffs())
      if (TStaffList* list = VisitTypeStaffs()->GetStaffListByID(visit->ID()))
        for (TStaff* s : *list) b.Staff->addItem(s->GetFullName(), QVariant::fromValue<void*>(s));
    if (CustomerTypeList)
      for (TCustomerType* t : *CustomerTypeList) b.CustomerType->addItem(t->GetCaption(), QVariant::fromValue<void*>(t));

    // clicked and activated report user actions, not the values set by ShowVisitTypeValues. Each
    // handler keeps i, so box i must stay paired with visit type i, and the area has to be rebuilt
    // when the slip's visit types change.
    connect(b.Box, &QGroupBox::clicked, this, [this, i] { VisitTypeChanged(i, vrBox); });
    connect(b.Staff, &QComboBox::activated, this, [this, i] { VisitTypeChanged(i, vrStaff); });
    connect(b.CustomerType, &QComboBox::activated, this, [this, i] { VisitTypeChanged(i, vrCustomerType); });
    connect(b.Named, &QCheckBox::clicked, this, [this, i] { VisitTypeChanged(i, vrNamed); });
    connect(b.Claim, &QCheckBox::clicked, this, [this, i] { VisitTypeChanged(i, vrClaim); });
    b.ClaimDetail->OnClick = [this, i](QObject*) { VisitTypeChanged(i, vrClaimDetail); };
    b.Last->OnClick = [this, i](QObject*) { VisitTypeChanged(i, vrLast); };
    // The "前回詳細" button is left out because it shows a text and changes nothing.
    for (QWidget* w : std::initializer_list<QWidget*>{b.Box, b.Staff, b.CustomerType, b.Named, b.Claim, b.ClaimDetail})
      FEditor->AddReadOnlyControl(w);
  }
  row->addStretch();
  // Decided at each build, so the page follows the staff distribution setting the next time the
  // area is built.
  FEditor->PageControl->setTabVisible(FEditor->PageControl->indexOf(FEditor->PageMenuStaffs), StaffDistributionOn());
}

// Colours a box by its state. An unticked box takes the panel's own colour even if it is marked as
// a claim. The colour shows because the box was built with autoFillBackground.
void TSlipStaffTabs::PaintBox(int index) {
  TVesmarSlip* slip = Slip();
  TVisitTypeBox& b = Boxes[size_t(index)];
  if (!b.Box || !slip) return;
  TVesmarSlipVisitType* visit = slip->VisitTypes()->GetItem(index);
  QPalette pal = b.Box->palette();
  const bool on = visit->GetEnabled();
  if (on)
    pal.setColor(QPalette::Window, ToQColor(visit->IsClaim ? kStaffsClaimColor : kStaffsEnabledColor));
  else
    pal.setColor(QPalette::Window, PanelVisitTypes->palette().color(QPalette::Window));
  b.Box->setPalette(pal);
}

void TSlipStaffTabs::ShowVisitTypeValues() {
  TVesmarSlip* slip = Slip();
  if (!slip) return;
  // While this is set VisitTypeChanged returns at once, so filling the controls cannot write back
  // into the slip.
  FShowing = true;
  for (int i = 0; i < int(Boxes.size()) && i < slip->VisitTypes()->Count(); ++i) {
    TVisitTypeBox& b = Boxes[size_t(i)];
    if (!b.Box) continue;
    TVesmarSlipVisitType* visit = slip->VisitTypes()->GetItem(i);
    b.Box->setChecked(visit->GetEnabled());
    int staffIndex = b.Staff->findData(QVariant::fromValue<void*>(visit->Staff));
    // The slip may name someone who is not in this visit type's list. They are added to the box so
    // that the slip's staff is shown instead of a blank; the item stays until the area is rebuilt.
    if (visit->Staff && staffIndex < 0) {
      b.Staff->addItem(visit->Staff->GetFullName(), QVariant::fromValue<void*>(visit->Staff));
      staffIndex = b.Staff->count() - 1;
    }
    b.Staff->setCurrentIndex(visit->Staff ? staffIndex : 0);
    const int typeIndex = b.CustomerType->findData(QVariant::fromValue<void*>(visit->CustomerType));
    // The customer type is left blank for a visit type that is neither ticked nor has staff. In
    // other cases a type missing from the list also gives -1, which shows blank.
    b.CustomerType->setCurrentIndex(!visit->Staff && !visit->GetEnabled() ? -1 : typeIndex);
    b.Named->setChecked(visit->Nominated);
    b.Claim->setChecked(visit->IsClaim);
    b.ClaimDetail->setVisible(visit->IsClaim);
    PaintBox(i);
  }
  FShowing = false;
}

// Copies one control's state into the slip's visit type, then refreshes whatever depends on it.
// The slip is changed first in each case, since the displays read from it.
void TSlipStaffTabs::VisitTypeChanged(int index, int role) {
  TVesmarSlip* slip = Slip();
  if (!slip || FShowing || index < 0 || index >= int(Boxes.size()) || index >= slip->VisitTypes()->Count()) return;
  TVisitTypeBox& b = Boxes[size_t(index)];
  TVesmarSlipVisitType* visit = slip->VisitTypes()->GetItem(index);
  const TSlipEnv* env = Environment ? &Environment->Slip : nullptr;
  switch (role) {
    case vrBox:
      visit->SetEnabled(b.Box->isChecked());
      if (visit->GetEnabled()) {
        // A ticked visit type gets a next date no earlier than the slip's. An unset date, 0,
        // becomes the slip date, while a later one is kept. Unticking sets it back to 0.
        if (visit->NextDate < slip->Date) visit->NextDate = slip->Date;
        if (StaffDistributionOn()) {
          slip->ApplyMainStaffToLines();
          ShowMenuStaffs();
        }
      } else {
        visit->NextDate = 0;
      }
      if (FEditor->PageControl->currentWidget() == FEditor->PageOther) FEditor->RefreshOther();
      // Ticking also changes the box's colour and whether its customer type is blank, so the
      // values are shown again.
      ShowVisitTypeValues();
      break;
    case vrStaff:
      visit->SetStaff(static_cast<TStaff*>(b.Staff->currentData().value<void*>()));
      // The order matters: approaches are linked first, then their sales are updated, and the grid
      // is drawn last so that it shows the result of both.
      if (env && (env->ApplyMainStaffToApproach_Tech || env->ApplyMainStaffToApproach_Item)) {
        if (env->ApplyMainStaffToApproach_Tech) slip->LinkTechApproaches(false);
        if (env->ApplyMainStaffToApproach_Item) slip->LinkItemApproaches(false);
      }
      if (env && env->ForceApproachSalesToItemSales) slip->UpdateApproachSales();
      ShowApproaches();
      if (StaffDistributionOn()) {
        slip->ApplyMainStaffToLines();
        ShowMenuStaffs();
      }
      break;
    case vrCustomerType:
      visit->CustomerType = static_cast<TCustomerType*>(b.CustomerType->currentData().value<void*>());
      slip->UpdateIsNewCustomer();
      FEditor->RefreshCustomer();
      break;
    case vrNamed:
      visit->SetNominated(b.Named->isChecked());
      break;
    case vrClaim:
      visit->IsClaim = b.Claim->isChecked();
      b.ClaimDetail->setVisible(visit->IsClaim);
      PaintBox(index);
      break;
    case vrClaimDetail: {
      TClaimEditor* claims = ClaimEditor();
      // Set at each opening, because the editor's read-only state can differ from one opening to
      // the next.
      claims->SetReadOnly(FEditor->IsReadOnly());
      claims->Execute(visit);
      break;
    }
    case vrLast:
      ShowMessage(visit->GetDescription());
      break;
    default:
      break;
  }
}

// ---- staff per menu -------------------------------------------------------------------------

int TSlipStaffTabs::StaffSlotCount() const {
  // Four slots when there is no environment or the setting is zero or negative, so the grid has at
  // least one staff column.
  const int n = Environment ? Environment->StaffDistribution.MaxStaffCount : 4;
  return n > 0 ? n : 4;
}

TVesmarSlipItem* TSlipStaffTabs::MenuStaffLine(int kind, int row) const {
  // The heading row has no line, and ShowMenuStaffs stores null for the filler row, so callers get
  // null for both and must test for it.
  if (row < 1) return nullptr;
  return static_cast<TVesmarSlipItem*>(MenuStaffGrid(kind)->Objects(0, row));
}

void TSlipStaffTabs::ShowMenuStaffs() {
  TVesmarSlip* slip = Slip();
  const int slots = StaffSlotCount();
  const bool byID = FEditor->CBoxInputByID->isChecked();
  // Collects the staff named on the lines before the grids are written, so that those missing from
  // the all-staff list can also be chosen in the drop-downs.
  std::vector<TStaff*> named;
  if (slip)
    for (TVesmarSlipItemList* list : {slip->Techs(), slip->Items()})
      for (TVesmarSlipItem* line : *list)
        for (TStaff* s : line->Staffs) named.push_back(s);
  FillStaffEntries(named);
  for (int kind = 0; kind < 2; ++kind) {
    TStringGrid* grid = MenuStaffGrid(kind);
    TVesmarSlipItemList* lines = slip ? (kind == 0 ? slip->Techs() : slip->Items()) : nullptr;
    const int n = lines ? lines->Count() : 0;
    grid->SetColCount(2 + slots);
    // Three lines give four rows with the heading; no lines still give two, the second one blank.
    grid->SetRowCount(std::max(2, n + 1));
    for (int c = 0; c < slots; ++c) {
      grid->SetCells(2 + c, 0, QStringLiteral("担当者 %1").arg(c + 1));
      grid->SetColWidths(2 + c, 120);
    }
    // Typing is allowed in ID mode alone; in drop-down mode the combo box does the input.
    grid->SetOptions(byID ? grid->Options() | goEditing : grid->Options() & ~TGridOptions(goEditing));
    for (int r = 1; r < grid->RowCount(); ++r) {
      TVesmarSlipItem* line = r <= n ? lines->GetItem(r - 1) : nullptr;
      grid->SetObjects(0, r, line);
      grid->SetCells(0, r, line ? QString::number(r) : QString());
      grid->SetCells(1, r, line ? line->GetCaption() : QString());
      for (int c = 0; c < slots; ++c) {
        // Staff past the last column are not shown, but they stay on the line.
        TStaff* s = line && size_t(c) < line->Staffs.size() ? line->Staffs[size_t(c)] : nullptr;
        grid->SetObjects(2 + c, r, s);
        grid->SetCells(2 + c, r, !s ? QString() : byID ? QString::number(s->ID()) : s->GetFullName());
      }
    }
  }
  GridTechStaff->SetRow(1);
  GridTechStaff->SetCol(2);
}

void TSlipStaffTabs::SetMenuStaffByID(int kind, int col, int row, const QString& text) {
  TVesmarSlipItem* line = MenuStaffLine(kind, row);
  if (!line || col < 2 || FEditor->IsReadOnly()) return;
  const size_t slot = size_t(col - 2);
  // Fills the gap with nulls when a later column is used first. On a line with one staff member,
  // column 4 is slot 2: the list grows to three and slot 1 stays null, which ShowMenuStaffs shows
  // as an empty cell.
  if (line->Staffs.size() <= slot) line->Staffs.resize(slot + 1, nullptr);
  const int id = StaffsReadWhole(text);
  TStaff* staff = nullptr;
  // Typed IDs are looked up in ActiveStaffList, not among the drop-down entries. Zero, unreadable
  // text and an unknown ID clear both the slot and the cell; a known ID leaves the typed text
  // standing.
  if (id > 0 && ActiveStaffList) staff = static_cast<TStaff*>(ActiveStaffList->FindByID(id));
  line->Staffs[slot] = staff;
  TStringGrid* grid = MenuStaffGrid(kind);
  grid->SetObjects(col, row, staff);
  if (!staff) grid->SetCells(col, row, QString());
}

// entry is a position in FStaffEntries as it was when the drop-down was filled. Entry 0 stores
// null, so the slot is emptied but the list keeps its length, and staff in later columns do not
// move.
void TSlipStaffTabs::MenuStaffChosen(int kind, int col, int row, int entry) {
  TVesmarSlipItem* line = MenuStaffLine(kind, row);
  if (!line || col < 2 || entry < 0 || entry >= int(FStaffEntries.size())) return;
  const size_t slot = size_t(col - 2);
  if (line->Staffs.size() <= slot) line->Staffs.resize(slot + 1, nullptr);
  TStaff* staff = FStaffEntries[size_t(entry)];
  line->Staffs[slot] = staff;
  TStringGrid* grid = MenuStaffGrid(kind);
  grid->SetObjects(col, row, staff);
  grid->SetCells(col, row, staff ? staff->GetFullName() : QString());
}

// ---- approaches -----------------------------------------------------------------------------

TVesmarApproachItem* TSlipStaffTabs::ApproachRow(int kind, int row) const {
  if (row < 1) return nullptr;
  return static_cast<TVesmarApproachItem*>(ApproachGrid(kind)->Objects(0, row));
}

void TSlipStaffTabs::ShowApproaches() {
  TVesmarSlip* slip = Slip();
  std::vector<TVesmarApproachItem*> rows[2];
  std::vector<TStaff*> named;
  if (slip)
    for (TVesmarApproachItem* ap : *slip->Approaches()) {
      // Approaches with ItemType 1 go to the goods grid. Those with any other type, or with no
      // menu, go to the technique grid.
      const int kind = ap->MenuItem && ap->MenuItem->ItemType == 1 ? 1 : 0;
      rows[kind].push_back(ap);
      named.push_back(ap->Staff);
    }
  FillStaffEntries(named);
  for (int kind = 0; kind < 2; ++kind) {
    TStringGrid* grid = ApproachGrid(kind);
    grid->SetRowCount(std::max<int>(2, int(rows[kind].size()) + 1));
    for (int r = 1; r < grid->RowCount(); ++r) {
      // Cleared first because ShowApproachRow returns without writing on a row that has no
      // approach, which would leave the text of the last display.
      for (int c = 0; c < grid->ColCount(); ++c) grid->SetCells(c, r, QString());
      // Has to be stored before ShowApproachRow, which finds its approach through this object.
      grid->SetObjects(0, r, r <= int(rows[kind].size()) ? rows[kind][size_t(r - 1)] : nullptr);
      ShowApproachRow(kind, r);
    }
  }
}

void TSlipStaffTabs::ShowApproachRow(int kind, int row) {
  TStringGrid* grid = ApproachGrid(kind);
  TVesmarApproachItem* ap = ApproachRow(kind, row);
  if (!ap) return;
  grid->SetCells(0, row, QString::number(row));
  grid->SetCells(1, row, ap->MenuItem ? ap->MenuItem->GetCaption() : QString());
  // Goods have a count in column 3, which moves their sales to column 4.
  const int salesCol = kind == 0 ? 3 : 4;
  if (ap->Staff) {
    StaffEntryOf(ap->Staff);
    grid->SetCells(2, row, ap->Staff->GetFullName());
    if (kind == 1) grid->SetCells(3, row, QString::number(ap->ApCount));
    grid->SetCells(salesCol, row, StaffsYen(ap->ApSales));
  } else {
    // Without staff the count and sales are shown blank, whatever values the approach still holds.
    grid->SetCells(2, row, kStaffsNone);
    if (kind == 1) grid->SetCells(3, row, QString());
    grid->SetCells(salesCol, row, QString());
  }
}

void TSlipStaffTabs::ApproachStaffChosen(int kind, int row, int entry) {
  TVesmarApproachItem* ap = ApproachRow(kind, row);
  TVesmarSlip* slip = Slip();
  if (!ap || !slip || entry < 0 || entry >= int(FStaffEntries.size())) return;
  if (entry == 0) {
    ap->Staff = nullptr;
  } else {
    ap->Staff = FStaffEntries[size_t(entry)];
    const TVesmarSlipItemList* lines = kind == 0 ? slip->Techs() : slip->Items();
    // The first line with the same menu ID supplies the figures. If no line matches, the approach
    // keeps the sales and count it had.
    for (TVesmarSlipItem* line : *lines) {
      if (!ap->MenuItem || line->ID() != ap->MenuItem->ID()) continue;
      // Without an environment the net amount is used.
      const bool net = !Environment || Environment->Slip.ItemSalesToApproachSales;
      ap->ApSales = net ? line->GetNetAmount() : line->Price;
      ap->ApCount = line->Count;
      break;
    }
  }
  ShowApproachRow(kind, row);
}

void TSlipStaffTabs::SetApproachCell(int kind, int col, int row, const QString& text) {
  TVesmarApproachItem* ap = ApproachRow(kind, row);
  // Sales and count are credited to a person, so typing has no effect until staff is chosen.
  if (!ap || !ap->Staff || FEditor->IsReadOnly()) return;
  const int value = StaffsReadWhole(text);
  if (kind == 0 && col == 3)
    ap->ApSales = Currency(value);
  else if (kind == 1 && col == 3)
    ap->ApCount = value;
  else if (kind == 1 && col == 4)
    ap->ApSales = Currency(value);
  else
    return;
  // Writes the stored value back in display form: typing 12500 as sales shows "12,500", and
  // unreadable text shows 0.
  ShowApproachRow(kind, row);
}
