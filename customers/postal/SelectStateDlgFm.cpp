/*
 * Lets the user tick the prefectures whose postal codes are to be imported. The caller fills
 * StateList with "name=code" lines and calls Execute, which builds the check list, shows the
 * dialog and leaves the ticked codes in SelectedStates. Choosing an entry of the area box sets all
 * ticks at once, and single ticks can be changed afterwards. The OK button follows the ticks; as
 * the list's signals are blocked during bulk changes, its state is refreshed by hand after each of
 * them.
 */
#include "customers/postal/SelectStateDlgFm.h"

#include "platform/rtl/Colors.h"
#include "platform/rtl/TextLiterals.h"
#include "ui/controls/VesmarDialogs.h"

#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPainter>

namespace {

struct TSelectStateArea {
  const char* Name;
  QList<int> Codes;
};

// The order is that of the area box, and AreaStateCodes finds an area by its position. Each code
// from 1 to 47 stands in exactly one area.
const QList<TSelectStateArea>& SelectStateAreas() {
  static const QList<TSelectStateArea> areas = {
      {"北海道・東北", {1, 2, 3, 4, 5, 6, 7}},     {"関東", {8, 9, 10, 11, 12, 13, 14, 19}},
      {"北信越", {15, 16, 17, 18, 20}},            {"東海・中部", {21, 22, 23, 24}},
      {"近畿", {25, 26, 27, 28, 29, 30}},          {"中国", {31, 32, 33, 34, 35}},
      {"四国", {36, 37, 38, 39}},                  {"九州", {40, 41, 42, 43, 44, 45, 46, 47}},
  };
  return areas;
}

}  // namespace

TSelectStateDlg::TSelectStateDlg(QWidget* parent) : TCustomSmallDlg(parent) {
  setObjectName(F("SelectStateDlg"));
  setWindowTitle(U("都道府県の選択"));
  resize(520, 420);
  Label1 = new QLabel(U("使用する都道府県を選択してください。"), this);
  LabelArea = new QLabel(U("エリア選択："), this);
  ComboAreaSelect = new QComboBox(this);
  ComboAreaSelect->setObjectName(F("ComboAreaSelect"));
  // These two entries take the indexes 0 and 1, so the areas start at 2; AreaStateCodes and
  // ComboAreaSelectChange rely on that.
  ComboAreaSelect->addItem(U("全て選択しない"));
  ComboAreaSelect->addItem(U("全て選択する"));
  for (const TSelectStateArea& a : SelectStateAreas()) ComboAreaSelect->addItem(U(a.Name));
  CLBoxState = new QListWidget(this);
  CLBoxState->setObjectName(F("CLBoxState"));
  // Four columns: the entries run down and wrap into the next column.
  CLBoxState->setFlow(QListView::TopToBottom);
  CLBoxState->setWrapping(true);
  CLBoxState->setResizeMode(QListView::Adjust);
  // The list is 270 high, which gives 13 rows of 20, so 47 entries need four columns; 4 × 118 =
  // 472 fits the width of 488.
  CLBoxState->setGridSize(QSize(118, 20));
  // activated also fires when the current entry is picked again, which restores an area after
  // single ticks were changed.
  connect(ComboAreaSelect, qOverload<int>(&QComboBox::activated), this, [this] { ComboAreaSelectChange(); });
  connect(CLBoxState, &QListWidget::itemChanged, this, [this] { CLBoxStateClickCheck(); });
}

void TSelectStateDlg::FormCreate() {
  TCustomSmallDlg::FormCreate();
  SetHeaderText(U("使用する都道府県を選択してください。"));
  Label1->setGeometry(16, 56, 300, 20);
  LabelArea->setGeometry(300, 56, 80, 20);
  ComboAreaSelect->setGeometry(380, 54, 124, 24);
  CLBoxState->setGeometry(16, 84, 488, 270);
}

void TSelectStateDlg::FormPaint(QPainter& p, const QRect& clip) {
  // The small dialogs' stripes: $EAEAEA with bands of $F3F3F3, 4 pixels every 6.
  p.fillRect(clip, ToQColor(0xEAEAEA));
  for (int y = 0; y < height(); y += 6) p.fillRect(QRect(0, y, width(), 4), ToQColor(0xF3F3F3));
}

// Index 2 gives the first area and 9 the last; 0, 1 and -1 give an empty list.
QList<int> TSelectStateDlg::AreaStateCodes(int areaIndex) {
  const int i = areaIndex - 2;
  if (i < 0 || i >= SelectStateAreas().size()) return {};
  return SelectStateAreas().at(i).Codes;
}

bool TSelectStateDlg::Execute() {
  {
    const QSignalBlocker block(CLBoxState);
    CLBoxState->clear();
    for (const QString& line : StateList) {
      const int eq = line.indexOf(u'=');
      // A line without "=" or without a number after it gives 0 and is left out.
      const int code = eq >= 0 ? line.mid(eq + 1).trimmed().toInt() : 0;
      if (code <= 0) continue;
      auto* item = new QListWidgetItem(line.left(eq), CLBoxState);
      item->setData(Qt::UserRole, code);
      item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
      item->setCheckState(Qt::Checked);
    }
  }
  CLBoxStateClickCheck();
  // Emptied before the dialog shows, so a cancel leaves no codes from an earlier run.
  SelectedStates.clear();
  if (ShowModal() != mrOk) return false;
  ButtonOKClick();
  return !SelectedStates.isEmpty();
}

void TSelectStateDlg::ComboAreaSelectChange() {
  const int index = ComboAreaSelect->currentIndex();
  const QList<int> area = AreaStateCodes(index);
  {
    const QSignalBlocker block(CLBoxState);
    for (int i = 0; i < CLBoxState->count(); ++i) {
      QListWidgetItem* item = CLBoxState->item(i);
      // An area replaces the ticks and does not add to them: prefectures outside it are unticked,
      // and index 0 unticks all.
      const bool on = index == 1 || (index >= 2 && area.contains(item->data(Qt::UserRole).toInt()));
      item->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    }
  }
  CLBoxStateClickCheck();
}

void TSelectStateDlg::CLBoxStateClickCheck() {
  bool any = false;
  for (int i = 0; i < CLBoxState->count() && !any; ++i) any = CLBoxState->item(i)->checkState() == Qt::Checked;
  ButtonOK->setEnabled(any);
}

void TSelectStateDlg::ButtonOKClick() {
  SelectedStates.clear();
  for (int i = 0; i < CLBoxState->count(); ++i) {
    QListWidgetItem* item = CLBoxState->item(i);
    // Written without a leading zero, such as "1", because FillImportTable compares the codes as
    // text.
    if (item->checkState() == Qt::Checked) SelectedStates << QString::number(item->data(Qt::UserRole).toInt());
  }
}
