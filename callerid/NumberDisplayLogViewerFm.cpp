/*
 * Loads a whole log file into FLines and shows it as a table whose cells are worked out on demand.
 * LoadLog fills FLines and then resets the model with the new line count; the view asks the model
 * for cells, and the model goes back to ListVLogData, which splits just the line wanted. FLines is
 * the one copy of the text, so the model has to be reset after it changes. A single window serves
 * the process: GetLogViewer makes it and ResetLogViewer frees it.
 */
#include "callerid/NumberDisplayLogViewerFm.h"

#include "callerid/NumberDisplayPlace.h"
#include "platform/rtl/Formats.h"
#include "platform/rtl/SharedFiles.h"
#include "platform/rtl/TextLiterals.h"
#include "ui/controls/VesmarDialogs.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QStatusBar>
#include <QStyle>
#include <QTableView>
#include <QVBoxLayout>

namespace {

const char* const kLogViewFilter = "ログファイル(*.log)|*.log|全てのファイル|*.*";

// The QPointer turns null by itself when the window is destroyed elsewhere, so GetLogViewer then
// makes a new one instead of returning a dangling pointer.
QPointer<TLogViewer>& LogViewerInstance() {
  static QPointer<TLogViewer> viewer;
  return viewer;
}

}  // namespace

// The rows are made when the view asks for them.
class TLogViewerModel : public QAbstractTableModel {
 public:
  explicit TLogViewerModel(TLogViewer* viewer) : QAbstractTableModel(viewer), FViewer(viewer) {}
  // A cell has no children: under a valid parent the count must be 0, or the model would describe
  // a tree.
  int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : FRows; }
  int columnCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : 4; }
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return QVariant();
    static const char* const captions[] = {"日付", "時刻", "種別", "内容"};
    return section >= 0 && section < 4 ? QVariant(U(captions[section])) : QVariant();
  }
  QVariant data(const QModelIndex& index, int role) const override {
    if (!index.isValid()) return QVariant();
    // Nothing is cached: the line is split again for each valid cell and role the view asks for.
    const TLogViewRow row = FViewer->ListVLogData(index.row());
    if (role == Qt::DisplayRole) {
      if (index.column() == 0) return row.Caption;
      // Column 0 is the caption, so column 3 reads SubItems[2], the fourth part of the line. A
      // line of three parts has just two SubItems and leaves that column blank.
      const int sub = index.column() - 1;
      return sub < row.SubItems.size() ? QVariant(row.SubItems.at(sub)) : QVariant();
    }
    if (role == Qt::DecorationRole && index.column() == 0 && row.ImageIndex >= 0)
      return FViewer->RowIcon(row.ImageIndex);
    return QVariant();
  }
  // The row count may change only between the two reset calls; they make the view drop its old
  // indexes and ask again, even when the new file has the same number of lines.
  void Reset(int rows) {
    beginResetModel();
    FRows = rows;
    endResetModel();
  }

 private:
  TLogViewer* FViewer;
  int FRows = 0;
};

TLogViewer::TLogViewer(QWidget* parent) : QWidget(parent, Qt::Tool) {
  setObjectName(QStringLiteral("LogViewer"));
  setWindowTitle(U("ログ表示"));
  resize(480, 337);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  ListVLog = new QTableView(this);
  ListVLog->setObjectName(QStringLiteral("ListVLog"));
  FModel = new TLogViewerModel(this);
  ListVLog->setModel(FModel);
  ListVLog->setEditTriggers(QAbstractItemView::NoEditTriggers);
  ListVLog->setSelectionBehavior(QAbstractItemView::SelectRows);
  ListVLog->setSelectionMode(QAbstractItemView::SingleSelection);
  ListVLog->setShowGrid(false);
  ListVLog->verticalHeader()->hide();
  ListVLog->horizontalHeader()->setSectionsClickable(false);
  const int widths[] = {100, 100, 80, 160};
  for (int i = 0; i < 4; ++i) ListVLog->setColumnWidth(i, widths[i]);
  layout->addWidget(ListVLog);
  StatusBar1 = new QStatusBar(this);
  StatusPanel0 = new QLabel(StatusBar1);
  StatusPanel0->setMinimumWidth(100);
  StatusPanel1 = new QLabel(StatusBar1);
  StatusPanel1->setMinimumWidth(50);
  StatusBar1->addWidget(StatusPanel0);
  StatusBar1->addWidget(StatusPanel1, 1);
  layout->addWidget(StatusBar1);

  PopupMenu1 = new QMenu(this);
  PopupMenu1->addAction(U("ファイルを開く..."), this, [this] { N4Click(); })->setObjectName(QStringLiteral("N4"));
  PopupMenu1->addAction(U("ファイルを別名で保存..."), this, [this] { N5Click(); })->setObjectName(QStringLiteral("N5"));
  ListVLog->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(ListVLog, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { PopupMenu1->popup(ListVLog->viewport()->mapToGlobal(at)); });

  // Placed once, when made; later calls of ShowLog leave the window where the user moved it.
  move(TaskbarCornerPosition(size()));
}

TLogViewer::~TLogViewer() = default;

// Reads the file again on every call, so calling it on an open viewer refreshes the rows.
void TLogViewer::ShowLog(const QString& fileName) {
  FFileName = fileName;
  LoadLog();
  show();
  raise();
}

void TLogViewer::LoadLog() {
  // Cleared first, so that a file that cannot be read does not leave the previous file's lines
  // under the new name.
  FLines.Clear();
  try {
    FLines.LoadFromFile(FFileName);
  } catch (const EInOutError&) {
    // A log not written yet shows as empty.
  }
  FModel->Reset(FLines.Count());
  StatusPanel0->setText(CountText());
  StatusPanel1->setText(FFileName);
}

// The count is shown with grouped thousands: 1234 lines give "1,234件のログ".
QString TLogViewer::CountText() const { return FormatFloat(QStringLiteral(",0"), static_cast<double>(FLines.Count())) + U("件のログ"); }

TLogViewRow TLogViewer::ListVLogData(int row) const {
  TLogViewRow result;
  if (row < 0 || row >= FLines.Count()) return result;
  TStringList parts;
  parts.Delimiter = u' ';
  parts.SetDelimitedText(FLines[row]);
  // The kind is read from parts[2] below, so at least three parts are needed.
  if (parts.Count() <= 2) return result;
  result.Caption = parts[0];
  for (int i = 1; i < parts.Count(); ++i) result.SubItems.append(parts[i]);
  // For "date time 電話着信 123" the caption is the date, the SubItems are the time, the kind and
  // "123", and the kind selects icon 2.
  const QString& kind = parts[2];
  if (kind == U("ポート接続"))
    result.ImageIndex = 0;
  else if (kind == U("ポート切断"))
    result.ImageIndex = 1;
  else if (kind == U("電話着信"))
    result.ImageIndex = 2;
  else if (kind == U("エラー"))
    result.ImageIndex = 4;
  else
    result.ImageIndex = 5;
  return result;
}

// Indexes without a case of their own, such as the 5 of an unknown kind, get the plain file icon.
QIcon TLogViewer::RowIcon(int imageIndex) const {
  QStyle* s = style();
  switch (imageIndex) {
    case 0: return s->standardIcon(QStyle::SP_DialogApplyButton);
    case 1: return s->standardIcon(QStyle::SP_DialogCancelButton);
    case 2: return s->standardIcon(QStyle::SP_MessageBoxInformation);
    case 4: return s->standardIcon(QStyle::SP_MessageBoxCritical);
    default: return s->standardIcon(QStyle::SP_FileIcon);
  }
}

void TLogViewer::N4Click() {
  // The dialog works on a copy, so cancelling keeps the current file name and rows.
  QString name = FFileName;
  if (!Dialogs().OpenFileDialog(U("ファイルを開く"), U(kLogViewFilter), name)) return;
  FFileName = name;
  LoadLog();
}

// Writes the lines as they were loaded, without reading the source file again; FFileName goes on
// naming the file that was opened.
void TLogViewer::N5Click() {
  QString name = FFileName;
  if (!Dialogs().SaveFileDialog(U("ファイルを別名で保存"), U(kLogViewFilter), name)) return;
  // "calls" becomes "calls.log", while "calls.txt" keeps its own extension.
  if (QFileInfo(name).suffix().isEmpty()) name += QStringLiteral(".log");
  try {
    FLines.SaveToFile(name, TSharedFileKind::CustomerData);  // the callers' numbers and names
  } catch (const EInOutError&) {
    ShowError(U("ログファイルを保存できませんでした。保存先のフォルダと空き容量を確かめてください。\n") + name);
  }
}

// The viewer has no parent, so no other widget frees it; closing its window merely hides it, and
// the next call returns the same object.
TLogViewer* GetLogViewer() {
  QPointer<TLogViewer>& viewer = LogViewerInstance();
  if (!viewer) viewer = new TLogViewer();
  return viewer;
}

void ResetLogViewer() {
  QPointer<TLogViewer>& viewer = LogViewerInstance();
  delete viewer.data();
  viewer = nullptr;
}
