/*
 * Lets the user choose how the ranking is printed and draws its figures report from a grid. The
 * dialog turns its radios and check list into a print parameter: StoreParam writes the choice, and
 * the column list travels as comma-separated indexes. The report takes such a list and a filled
 * grid, then lays out 40 lines a page; preview and print both go through DrawPage. Its pages share
 * one running row index, FCurrentIndex, so they have to be drawn in order from a reset index.
 * SetGrid and SetPrintCols come before either output.
 */
#include "customerlists/CustomerRankingPrint.h"

#include "core/settings/VesmarEnvironments.h"
#include "customerlists/CustomerListPrint.h"
#include "customerlists/CustomerRanking.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/Formats.h"
#include "ui/controls/StringGrid.h"
#include "ui/controls/VesmarDialogs.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPointer>
#include <QRadioButton>

#include <algorithm>

namespace {

constexpr int RankPrintCellCount = 3 + TFormCustomerRankingPrint::MaxValueColumns;
// The widths add up to 722 (36 + 50 + 116 + 8 × 65), the width DrawPage uses for the title and
// subtitle. Changing one column means changing that number too.
constexpr int RankPrintColumnWidths[RankPrintCellCount] = {36, 50, 116, 65, 65, 65, 65, 65, 65, 65, 65};
constexpr int RankPrintRowHeight = 22;
constexpr int RankPrintTitleHeight = 34;
constexpr int RankPrintSubTitleHeight = 20;

QFont RankPrintFont(int pixelSize, bool bold = false) {
  QFont f(QStringLiteral("ＭＳ Ｐゴシック"));
  f.setPixelSize(pixelSize);
  f.setBold(bold);
  return f;
}

// Reads a comma list into column numbers in the order given. Blanks, text that is no number and
// repeats are dropped, so "4,x,4,7" gives 4 and 7.
QList<int> RankPrintParseCols(const QString& cols) {
  QList<int> list;
  for (const QString& part : cols.split(u',', Qt::SkipEmptyParts)) {
    bool ok = false;
    const int c = part.trimmed().toInt(&ok);
    if (ok && !list.contains(c)) list << c;
  }
  return list;
}

}  // namespace

// ---- the dialog -----------------------------------------------------------------------------

TCustomerRankingPrintDlg::TCustomerRankingPrintDlg(QPrinter* printer, QWidget* parent)
    : TCustomerPrintDlg(printer, parent) {
  setObjectName(QStringLiteral("CustomerRankingPrintDlg"));
  setWindowTitle(QStringLiteral("顧客ランキング印刷"));
  resize(760, 420);
  GroupOption = new QGroupBox(QStringLiteral("オプション"), this);
  GroupOption->setGeometry(464, 52, 288, 66);
  RadioPrintAddress = new QRadioButton(QStringLiteral("住所を印刷する"), GroupOption);
  RadioPrintAddress->setObjectName(QStringLiteral("RadioPrintAddress"));
  RadioPrintAddress->move(8, 18);
  RadioPrintAddress->setChecked(true);
  RadioPrintData = new QRadioButton(QStringLiteral("集計項目を印刷する"), GroupOption);
  RadioPrintData->setObjectName(QStringLiteral("RadioPrintData"));
  RadioPrintData->move(8, 40);
  GroupData = new QGroupBox(QStringLiteral("印刷する項目"), this);
  GroupData->setGeometry(464, 122, 288, 220);
  CLBoxFields = new QListWidget(GroupData);
  CLBoxFields->setObjectName(QStringLiteral("CLBoxFields"));
  CLBoxFields->setGeometry(8, 18, 272, 170);
  CLBoxFields->setFlow(QListView::TopToBottom);
  CLBoxFields->setWrapping(true);
  CLBoxFields->setGridSize(QSize(88, 18));  // three columns
  auto* note = new QLabel(QStringLiteral("※8個まで選択できます（9個目以降は無視されます）"), GroupData);
  note->move(8, 196);
  CBoxPrintTotal = new QCheckBox(QStringLiteral("集計を印刷する"), this);
  CBoxPrintTotal->setObjectName(QStringLiteral("CBoxPrintTotal"));
  CBoxPrintTotal->move(472, 348);
  // The clicked signal comes from the user alone; setChecked does not send it. Code that switches
  // a radio therefore calls RadioPrintAddressClick itself.
  connect(RadioPrintAddress, &QRadioButton::clicked, this, [this] { RadioPrintAddressClick(); });
  connect(RadioPrintData, &QRadioButton::clicked, this, [this] { RadioPrintAddressClick(); });
}

void TCustomerRankingPrintDlg::FormCreate() {
  TCustomerPrintDlg::FormCreate();
  RadioPrintAddressClick();
}

// Has to run before SetFixedCount and SetPrintCols, because it throws away the old items with
// their checks and sets the fixed count back to 0.
void TCustomerRankingPrintDlg::SetFieldItems(const QStringList& titles) {
  CLBoxFields->clear();
  for (const QString& t : titles) {
    auto* item = new QListWidgetItem(t, CLBoxFields);
    item->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
    item->setCheckState(Qt::Unchecked);
  }
  FFixedCount = 0;
}

// A fixed item loses ItemIsEnabled, which blocks the user's click and also keeps it out of
// EnabledCheckedCount. Lowering the count unlocks items but leaves them checked.
void TCustomerRankingPrintDlg::SetFixedCount(int n) {
  FFixedCount = std::max(0, n);
  for (int i = 0; i < CLBoxFields->count(); ++i) {
    QListWidgetItem* item = CLBoxFields->item(i);
    if (i < FFixedCount) {
      item->setCheckState(Qt::Checked);
      item->setFlags(Qt::ItemIsUserCheckable);
    } else {
      item->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
    }
  }
}

// The total box needs both this permission and the figures mode, so the handler works out its
// state again.
void TCustomerRankingPrintDlg::SetTotalEnabled(bool value) {
  FTotalEnabled = value;
  RadioPrintAddressClick();
}

// A value other than 1 falls back to the address list.
void TCustomerRankingPrintDlg::SetPrintType(int value) {
  FPrintType = value == 1 ? 1 : 0;
  (FPrintType == 1 ? RadioPrintData : RadioPrintAddress)->setChecked(true);
  RadioPrintAddressClick();
}

// Disabling the box leaves its check alone, so the choice survives a switch to the address list
// and back.
void TCustomerRankingPrintDlg::SetShowTotal(bool value) { CBoxPrintTotal->setChecked(value); }

bool TCustomerRankingPrintDlg::GetShowTotal() const { return CBoxPrintTotal->isChecked(); }

// Starts after the fixed items, which stay checked whatever the list says. Later items missing
// from the list are unchecked, and indexes past the end have no effect.
void TCustomerRankingPrintDlg::SetPrintCols(const QString& cols) {
  const QList<int> listed = RankPrintParseCols(cols);
  for (int i = FFixedCount; i < CLBoxFields->count(); ++i)
    CLBoxFields->item(i)->setCheckState(listed.contains(i) ? Qt::Checked : Qt::Unchecked);
}

// Walks the list from the top, so the indexes come out ascending: three fixed items plus items 4
// and 7 give "0,1,2,4,7".
QString TCustomerRankingPrintDlg::GetPrintCols() const {
  QStringList cols;
  for (int i = 0; i < CLBoxFields->count(); ++i)
    if (CLBoxFields->item(i)->checkState() == Qt::Checked) cols << QString::number(i);
  return cols.join(u',');
}

// Serves both radios: it reads the resulting state instead of asking which one was clicked, then
// enables the column list and the total box to match.
void TCustomerRankingPrintDlg::RadioPrintAddressClick() {
  FPrintType = RadioPrintData->isChecked() ? 1 : 0;
  GroupData->setEnabled(FPrintType == 1);
  CBoxPrintTotal->setEnabled(FPrintType == 1 && FTotalEnabled);
}

void TCustomerRankingPrintDlg::ApplyParam() {
  TCustomerPrintDlg::ApplyParam();
  RadioPrintData->setText(QStringLiteral("選択項目を印刷"));
  RadioPrintAddressClick();
}

// Tests the item's own flag, which stays set when GroupData as a whole is disabled. With three
// fixed items and eight figures checked the result is 8, while GetPrintCols lists 11 indexes.
int TCustomerRankingPrintDlg::EnabledCheckedCount() const {
  int n = 0;
  for (int i = 0; i < CLBoxFields->count(); ++i) {
    const QListWidgetItem* item = CLBoxFields->item(i);
    if ((item->flags() & Qt::ItemIsEnabled) && item->checkState() == Qt::Checked) ++n;
  }
  return n;
}

void TCustomerRankingPrintDlg::StoreParam() {
  TCustomerPrintDlg::StoreParam();
  RadioPrintAddressClick();
  // Nine checked figures throw here, before the three ranking values below are written, so those
  // keep what they held. The address list has no such limit.
  if (FPrintType == 1 && EnabledCheckedCount() > MaxPrintFields)
    throw Exception(QStringLiteral("印刷する項目は8個以上選択できません"));
  RankingParam()->PrintType = FPrintType;
  RankingParam()->ShowTotal = GetShowTotal();
  RankingParam()->PrintCols = GetPrintCols();
}

// One dialog is shared by its callers. The QPointer turns null when the dialog is deleted, so a
// later call builds a new one instead of using a dead pointer.
TCustomerRankingPrintDlg* GetCustomerRankingPrintDlg() {
  static QPointer<TCustomerRankingPrintDlg> dialog;
  if (!dialog) {
    dialog = TCustomSmallDlg::Create<TCustomerRankingPrintDlg>();
    if (auto* app = QCoreApplication::instance())
      QObject::connect(app, &QCoreApplication::aboutToQuit, dialog.data(), &QObject::deleteLater);
  }
  return dialog;
}

// ---- the figures report ---------------------------------------------------------------------

TFormCustomerRankingPrint::TFormCustomerRankingPrint(QPrinter* printer, QWidget* parent)
    : TFormLRPreview(printer, parent) {
  setObjectName(QStringLiteral("FormCustomerRankingPrint"));
  setWindowTitle(QStringLiteral("顧客ランキング印刷"));
}

// Takes the row count once, title row included: 100 data rows give 101. Fill the grid first and
// call this again when its rows change. The grid is not owned here and must outlive its use.
void TFormCustomerRankingPrint::SetGrid(TStringGrid* grid) {
  FGrid = grid;
  FCustomerListCount = grid ? grid->RowCount() : 0;
}

// Columns below 3 are dropped because the report prints rank, ID and name on its own. Sorting
// comes before the cut, so the eight lowest columns are kept: "0,1,2,12,5" becomes 5 and 12.
void TFormCustomerRankingPrint::SetPrintCols(const QString& cols) {
  QList<int> listed = RankPrintParseCols(cols);
  std::sort(listed.begin(), listed.end());
  FValueColumns.clear();
  for (int c : listed)
    if (c >= 3 && FValueColumns.size() < MaxValueColumns) FValueColumns << c;
}

// Rounds up after taking off the title row: 81 grid rows make 80 lines and 2 pages, 82 rows make
// 3. A grid without data still gives one page.
int TFormCustomerRankingPrint::CountPages() const {
  const int lines = std::max(0, FCustomerListCount - 1);
  return lines == 0 ? 1 : (lines + RowsPerPage - 1) / RowsPerPage;
}

// Unused value columns are padded with empty texts, so DrawPage can index 11 cells without
// checking.
QStringList TFormCustomerRankingPrint::HeadTexts() const {
  QStringList heads{QStringLiteral("順位"), QStringLiteral("顧客ID"), QStringLiteral("名前")};
  for (int i = 0; i < MaxValueColumns; ++i)
    heads << (i < FValueColumns.size() && FGrid ? FGrid->Cells(FValueColumns[i], 0) : QString());
  return heads;
}

QStringList TFormCustomerRankingPrint::LineTexts(int line) const {
  const int row = line + 1;
  // The second row test covers a grid that has shrunk since SetGrid; such lines come out blank.
  if (!FGrid || line < 0 || row >= FCustomerListCount || row >= FGrid->RowCount())
    return QStringList(RankPrintCellCount, QString());
  QStringList cells;
  // Without rank numbers the rank cell is blank and grid columns 0 and 1 move under the ID and
  // name headings. The value columns keep their grid indexes in both cases.
  if (FShowRankNo)
    cells << FGrid->Cells(0, row) << FGrid->Cells(1, row) << FGrid->Cells(2, row);
  else
    cells << QString() << FGrid->Cells(0, row) << FGrid->Cells(1, row);
  for (int i = 0; i < MaxValueColumns; ++i)
    cells << (i < FValueColumns.size() ? FGrid->Cells(FValueColumns[i], row) : QString());
  return cells;
}

void TFormCustomerRankingPrint::DrawPage(QPainter& p, int pageNo, int pageCount, bool logging) {
  const int left = LightRep1.MarginLeft;
  const int width = 722;
  int y = LightRep1.MarginTop;
  p.setPen(Qt::black);
  p.setFont(RankPrintFont(20, true));
  p.drawText(QRect(left, y, width, RankPrintTitleHeight), Qt::AlignCenter, FTitle);
  y += RankPrintTitleHeight;
  p.setFont(RankPrintFont(11));
  p.drawText(QRect(left, y, width, RankPrintSubTitleHeight), Qt::AlignLeft | Qt::AlignVCenter, FSubTitle);
  y += RankPrintSubTitleHeight;
  const QStringList heads = HeadTexts();
  int x = left;
  p.setFont(RankPrintFont(11, true));
  for (int c = 0; c < RankPrintCellCount; ++c) {
    const QRect r(x, y, RankPrintColumnWidths[c], RankPrintRowHeight);
    p.fillRect(r, QColor(0xE0, 0xE0, 0xE0));
    p.drawRect(r);
    p.drawText(r, Qt::AlignCenter, heads[c]);
    x += RankPrintColumnWidths[c];
  }
  y += RankPrintRowHeight;
  p.setFont(RankPrintFont(11));
  if (logging) FLog << QString::number(pageNo) + QStringLiteral(" ページ目印刷開始");
  for (int line = 0; line < RowsPerPage; ++line, y += RankPrintRowHeight) {
    // Moves on for blank lines too, so a page uses up exactly 40 indexes: page 1 covers grid rows
    // 1 to 40 and page 2 starts at 41. LineTexts counts from 0, hence the minus one.
    const int index = FCurrentIndex++;
    const QStringList cells = LineTexts(index - 1);
    if (logging) {
      if (index < FCustomerListCount)
        FLog << QStringLiteral("   PrintPanel : CurrentIndex=%1（%2,%3）").arg(index).arg(cells[1], cells[2]);
      else
        FLog << QStringLiteral("   PrintPanel : CurrentIndex=%1（ CurrentIndex >= FCustomerListCount）").arg(index);
    }
    x = left;
    for (int c = 0; c < RankPrintCellCount; ++c) {
      const QRect r(x, y, RankPrintColumnWidths[c], RankPrintRowHeight);
      p.drawRect(r);
      // Cell 3 shows the first chosen column. The value -1 marks a fixed cell or an unused value
      // cell; both are right-aligned except the name.
      const int gridColumn = c >= 3 && c - 3 < FValueColumns.size() ? FValueColumns[c - 3] : -1;
      const bool text = c == 2 || (gridColumn >= 0 && TFormCustomerRanking::IsTextColumn(gridColumn));
      p.drawText(r.adjusted(3, 0, -3, 0), (text ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter, cells[c]);
      x += RankPrintColumnWidths[c];
    }
  }
  EndCustomerReportPage(p, logging ? &FLog : nullptr, QRect(left, y + 8, width, RankPrintSubTitleHeight), pageNo,
                        pageCount, FCurrentIndex, FCustomerListCount);
}

void TFormCustomerRankingPrint::MakePages() {
  const int pages = CountPages();
  LightRep1.Title = FTitle;
  LightRep1.BeginLayout();
  // DrawPage continues from this index, so it must be back at 1, the first row after the titles,
  // before page 1 is laid out.
  FCurrentIndex = 1;
  for (int page = 1; page <= pages; ++page)
    LightRep1.LayoutPage([this, page, pages](QPainter& p) { DrawPage(p, page, pages, false); });
  LightRep1.EndLayout();
  ItemCount = std::max(0, FCustomerListCount - 1);
}

void TFormCustomerRankingPrint::Preview() {
  TFormLRPreview::Preview();
  Dialogs().ExecForm(*this, QStringLiteral("TFormCustomerRankingPrint"));
}

void TFormCustomerRankingPrint::Print() {
  TFormLRPreview::Print();
  const int pages = CountPages();
  // The log covers one print run and can still be read through PrintLog when no file is saved.
  FLog.clear();
  FLog << QStringLiteral("========== 顧客ランキング印刷ログ ==========") << CustomerReportLogTime()
       << QString(40, u'=') << QStringLiteral("印刷開始");
  LightRep1.Title = FTitle;
  // An earlier preview or print has left the index past its last page.
  FCurrentIndex = 1;
  PrintCustomerReportPages(LightRep1, FLog, pages, CurrentPage,
                           [this, pages](QPainter& p, int page) { DrawPage(p, page, pages, true); });
  if (Environment && Environment->CustomerListPrint.EnabledLog)
    SaveCustomerReportLog(FLog,
                          QStringLiteral("CustomerRankingListPrint_") +
                              FormatDateTime(QStringLiteral("yyyymmdd_hhnnss"), Now()) + QStringLiteral(".log"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup);
}

// Init runs once, when the form is built; later calls return the same form with its previous grid
// and columns until they are set again.
TFormCustomerRankingPrint* GetFormCustomerRankingPrint() {
  static QPointer<TFormCustomerRankingPrint> form;
  if (!form) {
    form = new TFormCustomerRankingPrint();
    form->Init();
    if (auto* app = QCoreApplication::instance())
      QObject::connect(app, &QCoreApplication::aboutToQuit, form.data(), &QObject::deleteLater);
  }
  return form;
}
