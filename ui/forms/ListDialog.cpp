/*
 * Shows the records of a numbered list in a list box that the dialog paints itself, and lets the
 * user pick one or several. SetList turns the records into list entries, and EntryRecord leads
 * from a row back to its record. The event filter takes mouse and key events before the list box
 * does and hands them to the LBox... methods, which change the current row or FSelection and then
 * ask for a repaint. LBoxDrawItem reads that same state to choose the colours, so a change of
 * state without a repaint stays invisible. SetMultiSelect drops the current row, so it belongs
 * before SetList.
 */
#include "ui/forms/ListDialog.h"

#include "platform/sys/XvWTSUtils.h"
#include "ui/controls/VesmarDialogs.h"
#include "ui/forms/FormUtility.h"

#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>

namespace {

TListDialog* GListDialog = nullptr;

constexpr int ListTop = 48;
constexpr int ListBottomGap = 33 + 8;

// Paints every entry through the dialog's LBoxDrawItem, fixed 16 pixels high.
class TListBoxDelegate : public QStyledItemDelegate {
 public:
  explicit TListBoxDelegate(TListDialog* dialog) : QStyledItemDelegate(dialog), FDialog(dialog) {}
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    FDialog->LBoxDrawItem(*painter, index.row(), option.rect);
  }
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
    return QSize(option.rect.width(), 16);
  }

 private:
  TListDialog* FDialog;
};

}  // namespace

TListDialog::TListDialog(QWidget* parent) : TCustomSmallDlg(parent) {
  setObjectName(QStringLiteral("ListDialog"));
  setWindowTitle(QStringLiteral("項目の選択"));
  LBox = new QListWidget(this);
  LBox->setObjectName(QStringLiteral("LBox"));
  // Holds because the delegate gives each entry the same 16 pixel height.
  LBox->setUniformItemSizes(true);
  LBox->setItemDelegate(new TListBoxDelegate(this));
  // Without tracking, Qt sends move events only while a button is down, and the tooltip would not
  // follow the pointer.
  LBox->viewport()->setMouseTracking(true);
  // Mouse events arrive at the viewport and key events at the list box itself, so both need the
  // filter.
  LBox->viewport()->installEventFilter(this);
  LBox->installEventFilter(this);
  FSelection = std::make_unique<TNumberedList>(false);
  resizeEvent(nullptr);
}

TListDialog::~TListDialog() {
  // Clearing the pointer lets ListDialog() build a new dialog instead of returning a deleted one.
  if (GListDialog == this) GListDialog = nullptr;
}

void TListDialog::FormCreate() {
  TCustomSmallDlg::FormCreate();
  if (WTSInfo().RemoteSession) {
    FSelectedColor = clBlue;
    FSelectedFontColor = clWhite;
  } else {
    FSelectedColor = 0xF8B1D8;
    FSelectedFontColor = clBlack;
  }
}

// The cast is unchecked: the objects attached to the entries must be TNumberedObject records.
TNumberedObject* TListDialog::EntryRecord(int index) const {
  return static_cast<TNumberedObject*>(ItemObject(LBox, index));
}

// Keeps the pointer for later refills and drawing, so the list must stay alive while it is set
// here. A null list just empties the box. Otherwise the first entry becomes current, so in single
// mode Enter can accept it at once. FSelection is left as it was.
void TListDialog::SetList(TNumberedList* list) {
  FList = list;
  LBox->clear();
  if (list) {
    TStringList strings;
    list->FillStrings(&strings, QString(), true, FEnabledOnly);
    AssignItems(LBox, strings);
    if (LBox->count() > 0) LBox->setCurrentRow(0);
  }
  LBox->viewport()->update();
}

// The filter works only while the entries are being filled in, so the stored list is loaded again,
// which also moves the current row back to the first entry.
void TListDialog::SetEnabledOnly(bool value) {
  FEnabledOnly = value;
  SetList(FList);
}

// Starts a fresh choice: no current row and an empty FSelection. Until a row becomes current
// again, GetSelectedItem returns null.
void TListDialog::SetMultiSelect(bool value) {
  FMultiSelect = value;
  LBox->setSelectionMode(value ? QAbstractItemView::MultiSelection : QAbstractItemView::SingleSelection);
  LBox->clearSelection();
  LBox->setCurrentRow(-1);
  FSelection->Clear();
  LBox->viewport()->update();
}

// Follows the current row in both modes. A click in multi-select mode changes FSelection but not
// the current row, so callers read Selection() there.
TNumberedObject* TListDialog::GetSelectedItem() const {
  const int index = LBox->currentRow();
  return index < 0 ? nullptr : EntryRecord(index);
}

bool TListDialog::Execute() { return ShowModal() == mrOk; }

void TListDialog::LBoxDrawItem(QPainter& canvas, int index, const QRect& rect) {
  if (!FList || index < 0 || index >= LBox->count()) return;
  TNumberedObject* record = EntryRecord(index);
  const bool selected = FMultiSelect ? FSelection->IndexOf(record) >= 0 : index == LBox->currentRow();
  canvas.fillRect(rect, ToQColor(selected ? FSelectedColor : clWhite));
  canvas.setPen(ToQColor(selected ? FSelectedFontColor : clBlack));
  canvas.setFont(LBox->font());
  canvas.drawText(rect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                  QStringLiteral(" ") + LBox->item(index)->text());
}

// A click below the last entry gives index -1: in single mode that removes the current row, in
// multi-select mode it changes nothing.
void TListDialog::LBoxMouseDown(Qt::MouseButton, int x, int y) {
  QListWidgetItem* item = LBox->itemAt(x, y);
  const int index = item ? LBox->row(item) : -1;
  if (!FMultiSelect) {
    LBox->setCurrentRow(index);
  } else if (index >= 0) {
    TNumberedObject* record = EntryRecord(index);
    if (FSelection->IndexOf(record) >= 0)
      FSelection->Remove(record);
    else
      FSelection->Add(record);
  }
  // Repaints the whole viewport because the entry that lost its highlight must be redrawn as well
  // as the clicked one.
  LBox->viewport()->update();
}

void TListDialog::LBoxKeyPress(int key) {
  if ((key == Qt::Key_Return || key == Qt::Key_Enter) && LBox->currentRow() >= 0) done(mrOk);
}

// Qt reports the second press of a double click as its own event, so only the first press goes
// through LBoxMouseDown and a record is toggled once, not twice.
void TListDialog::LBoxDblClick() { done(mrOk); }

// The list box moves its current row by itself on the key press; the repaint on release brings the
// painted highlight into line with it.
void TListDialog::LBoxKeyUp(int key) {
  if (key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_Left || key == Qt::Key_Right)
    LBox->viewport()->update();
}

void TListDialog::LBoxMouseMove(int x, int y) {
  QListWidgetItem* item = LBox->itemAt(x, y);
  if (!item) return;
  TNumberedObject* record = EntryRecord(LBox->row(item));
  const QString text = record ? record->GetDescription() : QString();
  if (LBox->viewport()->toolTip() != text) LBox->viewport()->setToolTip(text);
}

// The index counts positions in FList, not rows of LBox, and an index out of range gives an empty
// string.
QString TListDialog::LBoxData(int index) const {
  if (!FList || index < 0 || index >= FList->Count()) return QString();
  return FList->GetItem(index)->GetCaption();
}

bool TListDialog::eventFilter(QObject* watched, QEvent* event) {
  if (watched == LBox->viewport()) {
    switch (event->type()) {
      case QEvent::MouseButtonPress: {
        auto* e = static_cast<QMouseEvent*>(event);
        const QPoint p = e->position().toPoint();
        if (e->button() == Qt::LeftButton) {
          LBoxMouseDown(e->button(), p.x(), p.y());
          return true;  // the dialog keeps the selection, not the list box
        }
        break;
      }
      case QEvent::MouseButtonDblClick:
        LBoxDblClick();
        return true;
      case QEvent::MouseMove: {
        const QPoint p = static_cast<QMouseEvent*>(event)->position().toPoint();
        LBoxMouseMove(p.x(), p.y());
        break;
      }
      default:
        break;
    }
  } else if (watched == LBox) {
    if (event->type() == QEvent::KeyPress) {
      auto* e = static_cast<QKeyEvent*>(event);
      if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        LBoxKeyPress(e->key());
        // Consumes Enter even when no row is current, so it goes no further to the list box or the
        // dialog.
        return true;
      }
    } else if (event->type() == QEvent::KeyRelease) {
      LBoxKeyUp(static_cast<QKeyEvent*>(event)->key());
    }
  }
  return TCustomSmallDlg::eventFilter(watched, event);
}

// The constructor passes null to lay out the list without a real resize, and the base class is
// then left out. For a dialog of 400 by 300 the list gets 384 by 211 pixels, since 300 - 48 - 41 =
// 211.
void TListDialog::resizeEvent(QResizeEvent* event) {
  if (event) TCustomSmallDlg::resizeEvent(event);
  if (LBox) LBox->setGeometry(8, ListTop, width() - 16, height() - ListTop - ListBottomGap);
}

TListDialog* ListDialog() {
  if (!GListDialog) {
    GListDialog = TCustomSmallDlg::Create<TListDialog>();
    // The flag outlives the dialog, so a dialog made again after a deletion does not register the
    // clean-up twice.
    static bool registered = false;
    if (!registered) {
      qAddPostRoutine(FreeListDialog);
      registered = true;
    }
  }
  return GListDialog;
}

// The destructor resets GListDialog, and deleting null does nothing, so a second call is harmless.
void FreeListDialog() { delete GListDialog; }
