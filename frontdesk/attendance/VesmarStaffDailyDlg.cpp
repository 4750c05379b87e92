/*
 * Lets the user enter one staff member's daily values in a two-column grid and stores them
 * together. Execute loads the day's values, lists the items, puts the values beside them, takes
 * the staff member's lock on shared data, runs the dialog and saves on OK. The grid's object slots
 * tie cells to data: column 0 holds the item, column 1 its value, if there is one. FValues owns
 * the values, and edits go straight into them. One dialog instance is reused, so each run has to
 * reset the grid and the read-only state.
 */
#include "frontdesk/attendance/VesmarStaffDailyDlg.h"
#include "frontdesk/attendance/StaffDailyEntry.h"

#include "core/settings/VesmarEnvironments.h"
#include "core/support/SharedLockFile.h"
#include "platform/rtl/Formats.h"
#include "ui/controls/VesmarDialogs.h"

#include <QCoreApplication>
#include <QPointer>

namespace {

// A QPointer turns null when the dialog is destroyed elsewhere, so GetStaffDailyDlg makes a new
// one and FreeStaffDailyDlg deletes nothing twice.
QPointer<TStaffDailyDlg> GStaffDailyDlg;

void FreeStaffDailyDlg() { delete GStaffDailyDlg.data(); }

// Releases the staff-daily lock when the dialog's run ends, however it ends.
class TStaffDailyDlgLock {
 public:
  TStaffDailyDlgLock() = default;
  ~TStaffDailyDlgLock() {
    if (FStaffID < 0 || !SharedLockFile) return;
    SharedLockFile->UnlockStaffDaily(FStaffID);
  }
  TStaffDailyDlgLock(const TStaffDailyDlgLock&) = delete;
  TStaffDailyDlgLock& operator=(const TStaffDailyDlgLock&) = delete;
  // Call only after the lock was obtained; otherwise the destructor would release a lock held by
  // someone else.
  void Held(int staffID) { FStaffID = staffID; }

 private:
  // -1 means nothing held. 0 cannot serve for that, because Execute locks under ID 0 when it has
  // no staff member.
  int FStaffID = -1;
};

}  // namespace

TStaffDailyDlg::TStaffDailyDlg(QWidget* parent)
    : TCustomSmallDlg(parent), FValues(std::make_unique<TStaffDailyValueList>(true)) {
  setWindowTitle(QStringLiteral("成績入力"));
  resize(300, 420);
  GridValues = new TStringGrid(this);
  GridValues->setObjectName(QStringLiteral("GridValues"));
  GridValues->setGeometry(8, 56, 284, 290);
  GridValues->SetDefaultRowHeight(20);
  GridValues->SetOptions(GridValues->Options() | goEditing | goAlwaysShowEditor);
  GridValues->OnSetEditText = [this](QObject*, int col, int row, const QString& value) {
    GridValuesSetEditText(col, row, value);
  };
  GridValues->OnKeyDown = [this](QObject*, int& key, Qt::KeyboardModifiers) {
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      GridValuesKeyPress(key);
      // Clearing the key keeps the grid from handling Enter a second time.
      key = 0;
    }
  };
  LabelReadOnly = new QLabel(QStringLiteral("他で編集中のため変更は出来ません"), this);
  LabelReadOnly->setStyleSheet(QStringLiteral("color: red"));
  LabelReadOnly->move(12, 352);
  LabelReadOnly->hide();
}

TStaffDailyDlg::~TStaffDailyDlg() = default;

// Works in both directions, because a read-only run may be followed by an editable one in the same
// dialog. An editor already open is hidden, as it could otherwise still take text.
void TStaffDailyDlg::SetReadOnly(bool value) {
  TCustomSmallDlg::SetReadOnly(value);
  TGridOptions o = GridValues->Options();
  if (value)
    o &= ~(goEditing | goAlwaysShowEditor);
  else
    o |= goEditing | goAlwaysShowEditor;
  GridValues->SetOptions(o);
  if (value) GridValues->HideEditor();
  ButtonOK->setEnabled(!value);
  LabelReadOnly->setVisible(value);
}

void TStaffDailyDlg::FillItems() {
  for (int r = 0; r < GridValues->RowCount(); ++r)
    for (int c = 0; c < GridValues->ColCount(); ++c) {
      GridValues->SetCells(c, r, QString());
      // The pointers left from the previous run refer to values that loading has already freed, so
      // they are cleared before anything reads them.
      GridValues->SetObjects(c, r, nullptr);
    }
  GridValues->SetColCount(2);
  GridValues->SetDefaultColWidth(120);
  TVesmarValueItemList* items = DailyValueItems();
  const int n = items ? items->Count() : 0;
  // One row per item plus the heading, but at least 2, since a fixed row needs a normal row below
  // it. Without items, row 1 has no item object and edits there are ignored.
  GridValues->SetRowCount(std::max(2, n + 1));
  GridValues->SetFixedCols(1);
  GridValues->SetFixedRows(1);
  GridValues->SetCells(0, 0, QStringLiteral("項目名"));
  GridValues->SetCells(1, 0, QStringLiteral("成績"));
  for (int i = 0; i < n; ++i) {
    TVesmarValueItem* item = items->GetItem(i);
    GridValues->SetCells(0, i + 1, item->GetCaption());
    GridValues->SetObjects(0, i + 1, item);
  }
}

// Starts below the heading; returns -1 when no row shows the item.
int TStaffDailyDlg::FindItemRow(int itemID) const {
  for (int r = 1; r < GridValues->RowCount(); ++r)
    if (auto* item = static_cast<TVesmarValueItem*>(GridValues->Objects(0, r)); item && item->ID() == itemID) return r;
  return -1;
}

// Items without a stored value keep an empty cell and a null object in column 1, which tells
// GridValuesSetEditText to create the value.
void TStaffDailyDlg::ShowValues() {
  for (TStaffDailyValue* value : *FValues) {
    if (!value->Item) continue;
    const int row = FindItemRow(value->Item->ID());
    if (row < 0) continue;
    GridValues->SetCells(1, row, value->GetValueText());
    GridValues->SetObjects(1, row, value);
  }
  GridValues->SetRow(1);
}

void TStaffDailyDlg::GridValuesSetEditText(int col, int row, const QString& value) {
  if (col != 1 || row < 1 || row >= GridValues->RowCount()) return;
  auto* daily = static_cast<TStaffDailyValue*>(GridValues->Objects(1, row));
  // The value is made at the first edit, so an item the user never touches gets no row in storage.
  if (!daily) {
    auto* item = static_cast<TVesmarValueItem*>(GridValues->Objects(0, row));
    if (!item) return;
    auto made = TStaffDailyValue::NewValue(FStaff, item);
    daily = made.get();
    FValues->AddItem(made.release(), false);
    GridValues->SetObjects(1, row, daily);
  }
  daily->SetValueText(value);
  if (TInplaceEdit* editor = GridValues->InplaceEditor()) editor->setCursorPosition(editor->text().length());
}

// Enter acts as "next": with 3 items it moves from row 1 to 2 to 3, and on row 3 it presses OK.
// The check for an enabled button stops this in read-only mode.
void TStaffDailyDlg::GridValuesKeyPress(int) {
  if (GridValues->Row() < GridValues->RowCount() - 1)
    GridValues->SetRow(GridValues->Row() + 1);
  else if (ButtonOK->isEnabled())
    ButtonOK->Click();
}

// Returns true only when the values were stored; cancelling, a read-only run and a failed save all
// give false.
bool TStaffDailyDlg::Execute(TStaff* staff, TDateTime date) {
  FStaff = staff;
  FDate = date;
  SetHeaderText(FormatDateTime(QStringLiteral("yyyy\"年\"m\"月\"d\"日 \""), date) + (staff ? staff->GetFullName() : QString()) +
                QStringLiteral(" の成績を入力してください"));
  GetDModuleDaily()->LoadStaffDayValues(staff, FValues.get(), date);
  FillItems();
  ShowValues();

  // Lives until Execute returns, so the lock also covers the save after the dialog has closed.
  TStaffDailyDlgLock lock;
  bool readOnly = false;
  const int staffID = staff ? staff->ID() : 0;
  // Data that is not shared needs no lock and stays editable.
  if (Environment && Environment->DataShared && SharedLockFile) {
    try {
      if (SharedLockFile->TryLockStaffDaily(staffID))
        lock.Held(staffID);
      else
        readOnly = true;
    } catch (const std::exception& e) {
      // Without the lock folder no other PC could see this edit: read-only.
      AddErrorLogLine(QStringLiteral(" [StaffDailyLock] ") + QString::fromUtf8(e.what()));
      readOnly = true;
    }
  }
  SetReadOnly(readOnly);
  if (ShowModal() != mrOk) return false;
  if (readOnly) return false;
  TDModuleDaily* dm = GetDModuleDaily();
  if (!dm->SaveStaffValues(FValues.get(), date)) {
    ShowError(QStringLiteral("成績を保存できませんでした。何も保存されていません。\r\n"
                             "しばらくしてからもう一度入力してください。"));
    return false;
  }
  return true;
}

TStaffDailyDlg* GetStaffDailyDlg() {
  if (!GStaffDailyDlg) {
    GStaffDailyDlg = TCustomSmallDlg::Create<TStaffDailyDlg>();
    // The cleanup routine is registered once, even if the dialog is created again later.
    static bool registered = false;
    if (!registered) {
      qAddPostRoutine(FreeStaffDailyDlg);
      registered = true;
    }
  }
  return GStaffDailyDlg;
}

bool EditStaffDailyValues(TStaff* staff, TDateTime date) { return GetStaffDailyDlg()->Execute(staff, date); }
