/*
 * Lets the user tick score items for the chart and keeps the choice in the shared chart settings.
 * The constructor turns a fixed table into a score item list and builds one checkbox per item,
 * whose ItemID property links the box back to its item. Execute copies the settings into the
 * boxes, runs the dialog and writes the ticked IDs back after OK. Clicks merely update the label;
 * the limit is enforced when OK is pressed.
 */
#include "analyses/pages/VesmarChartScoreItemSelectDlg.h"

#include "core/settings/VesmarEnvironments.h"
#include "platform/rtl/StringList.h"
#include "scores/model/VesmarScores.h"
#include "ui/controls/VesmarDialogs.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QLabel>
#include <QPointer>
#include <QSet>
#include <QVBoxLayout>

namespace {

constexpr int kChartItemMaxSelected = 8;
constexpr int kChartItemRows = 16;  // the first column; the second holds the rest

// ID, caption, value type (0 integer, 1 money, 2 float).
const struct {
  int ID;
  const char16_t* Caption;
  uint8_t ValueType;
} kChartOfferedItems[] = {
    {11, u"技術売上", 1},   {12, u"店販売上", 1},   {13, u"総売上", 1},       {14, u"客数", 0},
    {15, u"総客数", 0},     {16, u"客単価", 1},     {17, u"総客単価", 1},     {18, u"スタッフ数", 2},
    {19, u"パーヘッド", 1}, {21, u"新規客数", 0},   {22, u"再来客数", 0},     {23, u"固定客数", 0},
    {24, u"紹介客数", 0},   {25, u"指名客数", 0},   {26, u"男性客数", 0},     {27, u"女性客数", 0},
    {31, u"新規客売上", 1}, {32, u"再来客売上", 1}, {33, u"固定客売上", 1},   {34, u"紹介客売上", 1},
    {35, u"指名客売上", 1}, {36, u"男性客売上", 1}, {37, u"女性客売上", 1},   {41, u"カラー客数", 0},
    {42, u"パーマ客数", 0}, {44, u"トリートメント客数", 0}, {61, u"新規再来率", 2}, {62, u"再来固定率", 2},
    {63, u"固定再来率", 2}, {64, u"総再来率", 2},   {511, u"次回予約数", 0},
};

}  // namespace

TChartScoreItemSelectDlg::TChartScoreItemSelectDlg(QWidget* parent)
    : TCustomSmallDlg(parent), FItems(TVesmarScore::NewForOwner(sotShop)) {
  setObjectName(QStringLiteral("ChartScoreItemSelectDlg"));
  setWindowTitle(QStringLiteral("項目の選択"));
  resize(440, 520);
  // Emptied first, so that whatever items the new score brings along get no box; the list then
  // holds the table's entries alone.
  FItems->Items()->Clear();
  for (const auto& offered : kChartOfferedItems)
    FItems->Items()->AddItem(offered.ID, QString::fromUtf16(offered.Caption), offered.ValueType, TScoreVariant());

  auto* body = new QWidget;
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(16, 8, 16, 6);
  CheckListItems = new QWidget(body);
  CheckListItems->setObjectName(QStringLiteral("CheckListItems"));
  auto* grid = new QGridLayout(CheckListItems);
  grid->setContentsMargins(4, 4, 4, 4);
  grid->setHorizontalSpacing(24);
  grid->setVerticalSpacing(2);
  for (int i = 0; i < FItems->Items()->Count(); ++i) {
    const TVesmarGeneralItem* item = FItems->Items()->GetItem(i);
    auto* box = new QCheckBox(item->GetCaption(), CheckListItems);
    box->setObjectName(QStringLiteral("CheckItem_%1").arg(item->ID()));
    box->setProperty("ItemID", item->ID());
    // Fills downwards, then across: index 15 (ID 27) goes to row 15 of column 0, index 16 (ID 31)
    // to row 0 of column 1.
    grid->addWidget(box, i % kChartItemRows, i / kChartItemRows);
    CheckBoxes << box;
    connect(box, &QCheckBox::clicked, this, [this] { CheckListItemsClickCheck(); });
  }
  column->addWidget(CheckListItems);
  LabelSelectionInfo = new QLabel(body);
  LabelSelectionInfo->setObjectName(QStringLiteral("LabelSelectionInfo"));
  column->addWidget(LabelSelectionInfo);
  column->addStretch();
  SetBodyWidget(body);

  ButtonOK->OnClick = [this](QObject*) { ButtonOKClick(); };
}

TChartScoreItemSelectDlg::~TChartScoreItemSelectDlg() = default;

void TChartScoreItemSelectDlg::FormCreate() {
  TCustomSmallDlg::FormCreate();
  SetHeaderText(QStringLiteral("成績項目の選択(8個まで)"));
}

int TChartScoreItemSelectDlg::CheckedCount() const {
  int count = 0;
  for (const QCheckBox* box : CheckBoxes) count += box->isChecked() ? 1 : 0;
  return count;
}

QString TChartScoreItemSelectDlg::CheckedIDs() const {
  TStringList ids;
  for (const QCheckBox* box : CheckBoxes)
    if (box->isChecked()) ids.Add(IntToStr(box->property("ItemID").toInt()));
  return ids.CommaText();
}

// Leaves surplus ticks in place and only turns the label into a bold red warning; the click that
// brings the count back to eight restores the plain style.
void TChartScoreItemSelectDlg::CheckListItemsClickCheck() {
  const int count = CheckedCount();
  QFont font = LabelSelectionInfo->font();
  if (count <= kChartItemMaxSelected) {
    LabelSelectionInfo->setText(QStringLiteral("%1 個の項目を選択中です").arg(count));
    LabelSelectionInfo->setStyleSheet(QString());
    font.setBold(false);
  } else {
    LabelSelectionInfo->setText(QStringLiteral("選択できるのは8個までです"));
    LabelSelectionInfo->setStyleSheet(QStringLiteral("color: #ff0000;"));
    font.setBold(true);
  }
  LabelSelectionInfo->setFont(font);
}

void TChartScoreItemSelectDlg::ButtonOKClick() {
  // Up to eight, zero included, the button's own result stands.
  if (CheckedCount() <= kChartItemMaxSelected) return;
  // Taking back the modal result keeps the dialog open for a correction.
  SetModalResult(mrNone);
  ShowError(QStringLiteral("選択できるのは8個までです"));
}

bool TChartScoreItemSelectDlg::Execute() {
  TStringList selected;
  selected.SetCommaText(Environment ? Environment->Chart.SelectedScores : QString());
  QSet<QString> ids;
  // Spaces around an ID are ignored and repeated IDs collapse. An ID that has no box here is
  // dropped from the settings at the next OK.
  for (int i = 0; i < selected.Count(); ++i) ids.insert(selected[i].trimmed());
  for (QCheckBox* box : CheckBoxes) box->setChecked(ids.contains(IntToStr(box->property("ItemID").toInt())));
  // setChecked emits no clicked signal, so the label has to be refreshed by hand or it would still
  // show the previous count.
  CheckListItemsClickCheck();
  if (ShowModal() != mrOk) return false;
  // With no Environment the dialog opens with nothing ticked, and OK still gives true although
  // nothing is stored.
  if (Environment) {
    Environment->Chart.SelectedScores = CheckedIDs();
    SaveChartEnv(Environment->Chart);
  }
  return true;
}

TChartScoreItemSelectDlg* GetChartScoreItemSelectDlg() {
  // One dialog serves every call. The QPointer turns null when the dialog is deleted, so a later
  // call builds a new one instead of returning a dangling pointer.
  static QPointer<TChartScoreItemSelectDlg> dialog;
  if (!dialog) {
    dialog = TCustomSmallDlg::Create<TChartScoreItemSelectDlg>();
    if (auto* app = QCoreApplication::instance())
      QObject::connect(app, &QCoreApplication::aboutToQuit, dialog.data(), &QObject::deleteLater);
  }
  return dialog;
}
