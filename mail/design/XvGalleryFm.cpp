/*
 * Shows a tree of picture and phrase folders, lists the chosen folder's files on two tabs, and
 * lets them be dragged out as file names, activated or previewed. Choosing a node rebuilds both
 * file lists; phrases are read at once, while a worker thread makes the thumbnails and sends them
 * back through queued signals. Each rebuild raises a generation number, by which late results of
 * an earlier folder are dropped. The selected entry and the grid's keys are plain pointers into
 * those lists, so the worker, the selection and the lists must be reset in that order. The preview
 * window zooms a picture and copies a dragged area; the path dialog edits the named root folders,
 * which are stored in the settings and then rebuild the tree.
 */
#include "mail/design/XvGalleryFm.h"

#include "mail/design/XvDrawTemplateGalleryFm.h"
#include "mail/design/XvMemoDlg.h"
#include "platform/inifile/IniFiles.h"
#include "platform/rtl/StringList.h"
#include "ui/controls/VesmarDialogs.h"

#include <QAbstractListModel>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListView>
#include <QLocale>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QStatusBar>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Set on tree nodes: the folder path that ShowFolder receives when the node becomes current.
constexpr int kGalleryFolderRole = Qt::UserRole + 1;
// Set on the phrase grid's first column: the address of the row's entry, stored as an integer. It
// is valid only until the phrase list is next cleared.
constexpr int kGalleryEntryRole = Qt::UserRole + 2;
// Root folders have depth 0 and a node at depth 16 is still added but not descended into, so the
// tree has at most 17 levels.
constexpr int kGalleryMaxDepth = 16;
// Each step must be a whole number followed by one character, because Percentage() cuts off the
// last character and parses the rest. Index 3, "100%", is the preview's starting step, so
// inserting a step before it means changing that index too.
const char* const kGalleryZoomSteps[] = {"25%", "50%", "75%", "100%", "125%", "150%", "175%", "200%", "300%", "400%", "500%"};

// Carries the name twice: as UTF-8 bytes under the gallery's own type, and as a file URL for
// targets that only know files. The caller takes ownership of the result.
QMimeData* FileMime(const QString& fileName) {
  auto* mime = new QMimeData;
  mime->setData(TFormGallery::DragMimeType(), fileName.toUtf8());
  mime->setUrls({QUrl::fromLocalFile(fileName)});
  return mime;
}

// The phrases: each cell's text 8 pixels inside its sides, as an edit control draws it.
class TPhraseDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  // Paints the whole cell without calling the base class, so background, selection colour and text
  // all have to be handled here. The inset applies to all four sides: a row of 64 pixels leaves 48
  // for the wrapped text.
  void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const bool current = option.state & QStyle::State_Selected;
    const QPalette& pal = option.palette;
    p->fillRect(option.rect, current ? pal.highlight() : pal.base());
    p->setPen(current ? pal.highlightedText().color() : pal.text().color());
    p->drawText(option.rect.adjusted(8, 8, -8, -8), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                index.data().toString());
  }
};

class TPhraseGrid : public QTableWidget {
 public:
  using QTableWidget::QTableWidget;

 protected:
  // Any cell of the row can start the drag: the entry is always looked up in column 0 of that
  // cell's row, and the first row that has one decides the file.
  QMimeData* mimeData(const QList<QTableWidgetItem*>& items) const override {
    for (QTableWidgetItem* item : items) {
      if (!item) continue;  // an empty cell (the fixed row) carries nothing
      const QTableWidgetItem* key = this->item(item->row(), 0);
      if (auto* entry = key ? reinterpret_cast<TGalleryFileInfo*>(key->data(kGalleryEntryRole).value<quintptr>()) : nullptr)
        return FileMime(entry->FileName());
    }
    // Qt starts no drag when it is given no data, so empty rows cannot be dragged.
    return nullptr;
  }
  QStringList mimeTypes() const override { return {TFormGallery::DragMimeType()}; }
};

}  // namespace

// The picture list, its rows made on demand from the gallery's list.
class TGalleryPictureModel : public QAbstractListModel {
 public:
  explicit TGalleryPictureModel(TFormGallery* gallery) : QAbstractListModel(gallery), FGallery(gallery) {}
  // A flat list: a valid parent has no children. The count is the one last given to Reset, not the
  // live count of the gallery's list.
  int rowCount(const QModelIndex& parent = QModelIndex()) const override {
    return parent.isValid() ? 0 : FRows;
  }
  QVariant data(const QModelIndex& index, int role) const override {
    // Between the clearing of the gallery's list and the next Reset the model still reports its
    // old rows, so the row is checked against the list itself.
    if (!index.isValid() || index.row() >= FGallery->GraphicFiles().Count()) return {};
    const TGalleryFileInfo* entry = FGallery->GraphicFiles().Items(index.row());
    switch (role) {
      case Qt::DisplayRole:
        return entry->DisplayName();
      case Qt::ToolTipRole:
        return entry->Hint.isEmpty() ? QVariant() : QVariant(entry->Hint);
      // Until the worker has delivered the thumbnail, or if it could not be made, there is no
      // decoration and the row shows its name alone. The pixmap is made here because QPixmap
      // belongs to the GUI thread; the worker hands over only QImage.
      case Qt::DecorationRole: {
        const QImage thumb = FGallery->Thumb(entry);
        return thumb.isNull() ? QVariant() : QVariant(QPixmap::fromImage(thumb));
      }
      default:
        return {};
    }
  }
  Qt::ItemFlags flags(const QModelIndex& index) const override {
    return QAbstractListModel::flags(index) | Qt::ItemIsDragEnabled;
  }
  QStringList mimeTypes() const override { return {TFormGallery::DragMimeType()}; }
  QMimeData* mimeData(const QModelIndexList& indexes) const override {
    for (const QModelIndex& i : indexes)
      if (i.isValid() && i.row() < FGallery->GraphicFiles().Count()) return FileMime(FGallery->GraphicFiles().Items(i.row())->FileName());
    return nullptr;
  }
  // Must be called after the gallery's picture list has been refilled, since the view asks for
  // rows by the new count as soon as the reset ends.
  void Reset(int rows) {
    beginResetModel();
    FRows = rows;
    endResetModel();
  }
  // Makes the view fetch one row again, which is how a thumbnail that has just arrived gets
  // painted.
  void RowChanged(int row) { Q_EMIT dataChanged(index(row), index(row)); }

 private:
  TFormGallery* FGallery;
  int FRows = 0;
};

// ---- the worker ------------------------------------------------------------------------------

TMakeThumbThread::TMakeThumbThread(QStringList files, int thumbWidth, int thumbHeight, QObject* parent)
    : QThread(parent), FFiles(std::move(files)), FThumbWidth(thumbWidth), FThumbHeight(thumbHeight) {}

// Runs in the worker thread on its own copy of the file names and reports by position in that
// copy. A file without a thumbnail still emits Progress, so the bar reaches its end. The stop flag
// is looked at after each file, so a stop waits for at most the thumbnail in hand.
void TMakeThumbThread::run() {
  for (int i = 0; i < FFiles.size(); ++i) {
    QImage thumb;
    if (MakeThumbnail(FFiles[i], FThumbWidth, FThumbHeight, thumb)) Q_EMIT ThumbMade(i, thumb);
    Q_EMIT Progress(i);
    if (FStop) break;
  }
}

// ---- the gallery -----------------------------------------------------------------------------

QString TFormGallery::DragMimeType() { return QStringLiteral("application/x-vesmar-gallery-file"); }

// Builds the controls, connects them, and only then reads the settings and fills the tree, as both
// of those use the controls made here.
TFormGallery::TFormGallery(QWidget* parent) : TFormCustomTool(QStringLiteral("部品一覧"), parent) {
  setObjectName(QStringLiteral("FormGallery"));
  auto* layout = new QVBoxLayout(Body);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* top = new QHBoxLayout;
  top->addStretch(1);
  ButtonBrowsePath = new QToolButton(Body);
  ButtonBrowsePath->setObjectName(QStringLiteral("ButtonBrowsePath"));
  ButtonBrowsePath->setText(QStringLiteral("..."));
  ButtonBrowsePath->setToolTip(QStringLiteral("ギャラリーのパスを追加・変更します"));
  top->addWidget(ButtonBrowsePath);
  layout->addLayout(top);
  auto* split = new QSplitter(Qt::Vertical, Body);
  TVGallery = new QTreeWidget(split);
  TVGallery->setObjectName(QStringLiteral("TVGallery"));
  TVGallery->setHeaderHidden(true);
  PageGallery = new QTabWidget(split);
  PageGallery->setObjectName(QStringLiteral("PageGallery"));
  SheetGraphic = new QWidget;
  auto* gl = new QVBoxLayout(SheetGraphic);
  gl->setContentsMargins(0, 0, 0, 0);
  LVGraphic = new QListView(SheetGraphic);
  LVGraphic->setObjectName(QStringLiteral("LVGraphic"));
  LVGraphic->setViewMode(QListView::IconMode);
  LVGraphic->setResizeMode(QListView::Adjust);
  LVGraphic->setMovement(QListView::Static);
  LVGraphic->setDragEnabled(true);
  LVGraphic->setDragDropMode(QAbstractItemView::DragOnly);
  LVGraphic->setContextMenuPolicy(Qt::CustomContextMenu);
  FModel = new TGalleryPictureModel(this);
  // The model goes in before the selection signal is connected below: setModel gives the view a
  // new selection model, and a connection to the earlier one would be lost.
  LVGraphic->setModel(FModel);
  gl->addWidget(LVGraphic);
  SheetText = new QWidget;
  auto* tl = new QVBoxLayout(SheetText);
  tl->setContentsMargins(0, 0, 0, 0);
  GridWord = new TPhraseGrid(SheetText);
  GridWord->setObjectName(QStringLiteral("GridWord"));
  GridWord->setColumnCount(2);
  GridWord->setRowCount(2);
  GridWord->horizontalHeader()->hide();
  GridWord->verticalHeader()->hide();
  GridWord->setSelectionBehavior(QAbstractItemView::SelectRows);
  GridWord->setSelectionMode(QAbstractItemView::SingleSelection);
  GridWord->setEditTriggers(QAbstractItemView::NoEditTriggers);
  GridWord->setItemDelegate(new TPhraseDelegate(GridWord));
  GridWord->setDragEnabled(true);
  GridWord->setDragDropMode(QAbstractItemView::DragOnly);
  // Lets the fixed first row and column shrink to 8 pixels; with the style's own minimum the
  // headers would keep them wider.
  GridWord->horizontalHeader()->setMinimumSectionSize(0);
  GridWord->verticalHeader()->setMinimumSectionSize(0);
  GridWord->verticalHeader()->setDefaultSectionSize(64);
  tl->addWidget(GridWord);
  PageGallery->addTab(SheetGraphic, QStringLiteral("画像（0）"));
  PageGallery->addTab(SheetText, QStringLiteral("文章（0）"));
  layout->addWidget(split, 1);
  PanelStatus = new QWidget(Body);
  PanelStatus->setObjectName(QStringLiteral("PanelStatus"));
  auto* sl = new QHBoxLayout(PanelStatus);
  sl->setContentsMargins(2, 2, 2, 2);
  PBar = new QProgressBar(PanelStatus);
  PBar->setObjectName(QStringLiteral("PBar"));
  PBar->setRange(0, 100);
  PBar->setValue(0);
  sl->addWidget(PBar);
  PanelStatus->hide();
  layout->addWidget(PanelStatus);
  PopupGallery = new QMenu(this);
  popProperty = PopupGallery->addAction(QStringLiteral("プロパティ"));
  popProperty->setObjectName(QStringLiteral("popProperty"));

  // The node is null when the tree loses its current item; the lists then stay as they are.
  connect(TVGallery, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* node) {
    if (node) ShowFolder(node->data(0, kGalleryFolderRole).toString());
  });
  connect(LVGraphic->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this](const QModelIndex& current) { SelectPicture(current.isValid() ? current.row() : -1); });
  connect(LVGraphic, &QListView::doubleClicked, this, [this](const QModelIndex& index) { ActivatePicture(index.row()); });
  connect(LVGraphic, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    // Both tabs share one selected entry, so the last choice may have been a phrase; the
    // properties window is offered for pictures only.
    popProperty->setEnabled(FSelectedInfo && FSelectedInfo->FileKind() == gfkPicture);
    PopupGallery->popup(LVGraphic->viewport()->mapToGlobal(at));
  });
  connect(popProperty, &QAction::triggered, this, [this] {
    if (!FSelectedInfo) return;
    PreviewForm()->ShowInfo(FSelectedInfo);
    PreviewForm()->show();
  });
  connect(GridWord, &QTableWidget::currentCellChanged, this, [this](int row) { SelectPhrase(row); });
  connect(GridWord, &QTableWidget::cellDoubleClicked, this, [this](int row) { ActivatePhrase(row); });
  // Scrolling normally moves the painted pixels and repaints just the uncovered strip; this
  // repaints all visible phrases instead.
  connect(GridWord->verticalScrollBar(), &QScrollBar::valueChanged, GridWord->viewport(), qOverload<>(&QWidget::update));
  connect(ButtonBrowsePath, &QToolButton::clicked, this, [this] { BrowsePaths(); });
  LoadSettings();
  RefreshGallery();
}

// The worker must have ended before its QThread object goes away, as Qt aborts the program when a
// running thread is destroyed.
TFormGallery::~TFormGallery() { StopThread(); }

// Made on first request and then reused; the gallery is its parent and deletes it. Code that must
// not create the window tests FPreview directly, as SelectPicture does.
TFormPicturePreview* TFormGallery::PreviewForm() {
  if (!FPreview) {
    FPreview = new TFormPicturePreview(this);
    FPreview->setWindowFlag(Qt::Tool);
  }
  return FPreview;
}

// Replaces the root folders by the "name=folder" lines of the settings and sets the icon size to
// the thumbnail size. With no usable line, one default folder under the program folder is put in,
// so the list is never empty afterwards.
void TFormGallery::LoadSettings() {
  FPaths.clear();
  if (TCustomIniFile* ini = IniFile()) {
    TStringList values;
    ini->ReadSectionValues(QStringLiteral("GalleryPath"), values);
    for (int i = 0; i < values.Count(); ++i) {
      const QString& line = values[i];
      const int eq = line.indexOf(u'=');
      // Splits at the first "=", so a folder may contain one itself: "A=/x=y" gives the name "A"
      // and the folder "/x=y". Lines without a name or without "=" are passed over.
      if (eq > 0) FPaths.append({line.left(eq), line.mid(eq + 1)});
    }
    // Kept within 8 to 512 pixels whatever the settings hold: 0 becomes 8 and 2000 becomes 512.
    FThumbWidth = std::clamp(ini->ReadInteger(QStringLiteral("Gallery"), QStringLiteral("ThumbWidth"), 64), 8, 512);
    FThumbHeight = std::clamp(ini->ReadInteger(QStringLiteral("Gallery"), QStringLiteral("ThumbHeight"), 64), 8, 512);
  }
  if (FPaths.isEmpty()) FPaths.append({QStringLiteral("素材集"), DesignProgramFolder() + QStringLiteral("Gallery")});
  LVGraphic->setIconSize(QSize(FThumbWidth, FThumbHeight));
}

// Adds the folder and, by calling itself, its sub-folders in name order. A null parent makes a
// root node.
void TFormGallery::AddFolderNode(QTreeWidgetItem* parent, const QString& caption, const QString& folder, int depth) {
  auto* node = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(TVGallery);
  node->setText(0, caption);
  node->setIcon(0, style()->standardIcon(QStyle::SP_DirClosedIcon));
  node->setData(0, kGalleryFolderRole, folder);
  FFolderInfos.Add(folder);
  if (depth >= kGalleryMaxDepth) return;
  // Symbolic links are left out, so a link that points back up the tree cannot make the walk
  // repeat itself.
  for (const QFileInfo& sub : QDir(folder).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDir::Name))
    AddFolderNode(node, sub.fileName(), sub.filePath(), depth + 1);
}

// Rebuilds the tree from the root folders. With the tree's signals blocked, clearing and refilling
// it cannot call ShowFolder, so the file lists are untouched until a node becomes current.
void TFormGallery::RefreshGallery() {
  TVGallery->setEnabled(false);
  const QSignalBlocker block(TVGallery);
  TVGallery->clear();
  FFolderInfos.Clear();
  for (const auto& [name, folder] : FPaths) AddFolderNode(nullptr, name, folder, 0);
  TVGallery->setEnabled(true);
  if (QTreeWidgetItem* first = TVGallery->topLevelItem(0)) first->setExpanded(true);
}

// Asks the worker to stop, blocks until it has, and deletes it; does nothing without one. Signals
// it had already queued are still delivered afterwards, which is why their receivers compare
// generations. A worker that finished by itself also stays in FThread until this is called.
void TFormGallery::StopThread() {
  if (!FThread) return;
  FThread->Stop();
  FThread->wait();
  delete FThread;
  FThread = nullptr;
  FThreadRunning = false;
}

// ThumbIndex is a position in FThumbs, not a row. A null image is the answer for no entry and for
// an index outside the list.
QImage TFormGallery::Thumb(const TGalleryFileInfo* entry) const {
  if (!entry || entry->ThumbIndex < 0 || entry->ThumbIndex >= static_cast<int>(FThumbs.size())) return {};
  return FThumbs[static_cast<size_t>(entry->ThumbIndex)];
}

// Fills both tabs for one folder: pictures by the graphic mask, phrases by the extension "txt" in
// any case. Phrases are read here and now; pictures are only listed, and the worker started at the
// end supplies their thumbnails.
void TFormGallery::ShowFolder(const QString& folder) {
  // The worker works on the lists: it stops before they change.
  StopThread();
  // From here on, results still queued from the previous worker carry an older number and are
  // ignored.
  ++FGeneration;
  // Points into the lists cleared next. The model reset below drops the view's selection without a
  // signal, so nothing else would clear it.
  FSelectedInfo = nullptr;
  FGraphicFiles.Clear();
  FTextFiles.Clear();
  FThumbs.clear();
  const QDir dir(folder);
  const QFileInfoList files = dir.entryInfoList(QDir::Files, QDir::Name);
  for (const QFileInfo& f : files)
    if (ExtensionInMask(f.fileName(), GraphicMask())) FGraphicFiles.Add(f.filePath());
  for (const QFileInfo& f : files)
    if (f.suffix().compare(QLatin1String("txt"), Qt::CaseInsensitive) == 0) FTextFiles.Add(f.filePath());
  // Formats the counts with digit grouping, so 1234 files read "1,234" on the tab.
  const QLocale locale(QLocale::Japanese, QLocale::Japan);
  PageGallery->setTabText(0, QStringLiteral("画像（%1）").arg(locale.toString(FGraphicFiles.Count())));
  PageGallery->setTabText(1, QStringLiteral("文章（%1）").arg(locale.toString(FTextFiles.Count())));
  FModel->Reset(FGraphicFiles.Count());
  // Phrases and pictures share one bar: with 2 phrases and 3 pictures the range is 0 to 5, the
  // loop below brings it to 2 and the worker to 5. The lower limit of 1 matters for an empty
  // folder, because Qt shows a range of 0 to 0 as a busy indicator.
  PBar->setRange(0, std::max(1, FGraphicFiles.Count() + FTextFiles.Count()));
  PBar->setValue(0);

  {
    // Keeps the refilling from calling SelectPhrase through the current-cell signal.
    const QSignalBlocker block(GridWord);
    GridWord->clearContents();
    // Row 0 is a narrow margin, so phrase i sits in row i + 1. At least two rows are kept, which
    // leaves one blank phrase row in a folder without phrases.
    GridWord->setRowCount(std::max(2, FTextFiles.Count() + 1));
    for (int i = 0; i < FTextFiles.Count(); ++i) {
      TGalleryFileInfo* entry = FTextFiles.Items(i);
      QString text;
      try {
        text = ReadDesignTextFile(entry->FileName());
      } catch (const Exception&) {
        text.clear();  // a phrase that cannot be read shows empty
      }
      text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
      auto* key = new QTableWidgetItem;
      key->setData(kGalleryEntryRole, QVariant::fromValue(reinterpret_cast<quintptr>(entry)));
      GridWord->setItem(i + 1, 0, key);
      GridWord->setItem(i + 1, 1, new QTableWidgetItem(text));
      PBar->setValue(PBar->value() + 1);
    }
    GridWord->setColumnWidth(0, 8);
    GridWord->setRowHeight(0, 8);
    GridWord->setColumnWidth(1, std::max(32, GridWord->viewport()->width() - 32));
  }

  if (FGraphicFiles.Count() > 0) {
    QStringList names;
    for (int i = 0; i < FGraphicFiles.Count(); ++i) names << FGraphicFiles.Items(i)->FileName();
    FThread = new TMakeThumbThread(names, FThumbWidth, FThumbHeight);
    // Captured by value, so each signal is judged by the folder its worker was started for and not
    // by the one now shown.
    const quint64 generation = FGeneration;
    connect(FThread, &TMakeThumbThread::ThumbMade, this,
            [this, generation](int index, const QImage& thumb) { ThumbMade(generation, index, thumb); }, Qt::QueuedConnection);
    connect(FThread, &TMakeThumbThread::Progress, this, [this, generation](int) {
      if (generation != FGeneration) return;
      PanelStatus->show();
      PBar->setValue(PBar->value() + 1);
      FThreadRunning = true;
    }, Qt::QueuedConnection);
    connect(FThread, &QThread::finished, this, [this, generation] { ThreadEnded(generation); }, Qt::QueuedConnection);
    FThreadRunning = true;
    FThread->start();
  }
  // Goes to the phrases only when they are all the folder has; in every other case the user's tab
  // is kept.
  if (FGraphicFiles.Count() == 0 && FTextFiles.Count() > 0) PageGallery->setCurrentWidget(SheetText);
}

// Thumbnails are appended as they arrive, so their positions can differ from the rows: if file 1
// of files 0, 1 and 2 fails, file 2 gets ThumbIndex 1.
void TFormGallery::ThumbMade(quint64 generation, int index, const QImage& thumb) {
  // A thumbnail of a folder shown before arrives late: it is not this list's.
  if (generation != FGeneration || index < 0 || index >= FGraphicFiles.Count()) return;
  FThumbs.push_back(thumb);
  FGraphicFiles.Items(index)->ThumbIndex = static_cast<int>(FThumbs.size()) - 1;
  FModel->RowChanged(index);
}

// Called through the event queue after the worker's last progress signal. The repaint shows the
// final thumbnails, and the bar is reset for the next folder.
void TFormGallery::ThreadEnded(quint64 generation) {
  if (generation != FGeneration) return;
  LVGraphic->viewport()->update();
  PBar->setValue(0);
  PanelStatus->hide();
  FThreadRunning = false;
}

// A row outside the list, such as the -1 sent for no current item, clears the choice. An open
// preview follows the selection, but a hidden or unmade one is not brought up.
void TFormGallery::SelectPicture(int row) {
  FSelectedInfo = row >= 0 && row < FGraphicFiles.Count() ? FGraphicFiles.Items(row) : nullptr;
  LVGraphic->setToolTip(FSelectedInfo ? FSelectedInfo->Hint : QString());
  if (FSelectedInfo && FPreview && FPreview->isVisible()) FPreview->ShowInfo(FSelectedInfo);
}

// Undoes the margin row: row 1 is phrase 0, while row 0 and the blank filler row choose nothing.
void TFormGallery::SelectPhrase(int row) {
  FSelectedInfo = row >= 1 && row - 1 < FTextFiles.Count() ? FTextFiles.Items(row - 1) : nullptr;
}

// Selects first, so that the handler finds the activated entry as the selected one. Without an
// entry or a handler nothing is called.
void TFormGallery::ActivatePicture(int row) {
  SelectPicture(row);
  if (FSelectedInfo && OnActivate) OnActivate(*this);
}

void TFormGallery::ActivatePhrase(int row) {
  SelectPhrase(row);
  if (FSelectedInfo && OnActivate) OnActivate(*this);
}

void TFormGallery::StorePaths(const QList<QPair<QString, QString>>& paths) {
  FPaths = paths;
  if (TCustomIniFile* ini = IniFile()) {
    // The section is emptied first, because writing alone would leave the keys of removed or
    // renamed folders behind.
    ini->EraseSection(QStringLiteral("GalleryPath"));
    for (const auto& [name, folder] : paths) ini->WriteString(QStringLiteral("GalleryPath"), name, folder);
    ini->UpdateFile();
  }
  // Put in after the writing, so the default folder is used for this session but not stored as if
  // the user had chosen it.
  if (FPaths.isEmpty()) FPaths.append({QStringLiteral("素材集"), DesignProgramFolder() + QStringLiteral("Gallery")});
  RefreshGallery();
}

void TFormGallery::BrowsePaths() {
  // The dialog works on a copy; when it is cancelled, neither the folders nor the tree change.
  QList<QPair<QString, QString>> paths = FPaths;
  if (GetPathListDlg()->Execute(paths)) StorePaths(paths);
}

// ---- the picture's preview -------------------------------------------------------------------

TFormPicturePreview::TFormPicturePreview(QWidget* parent) : QWidget(parent, Qt::Window) {
  setObjectName(QStringLiteral("FormPicturePreview"));
  setWindowTitle(QStringLiteral("画像のプロパティ"));
  resize(480, 400);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* bar = new QHBoxLayout;
  bar->setContentsMargins(4, 4, 4, 4);
  ComboZoom = new QComboBox(this);
  ComboZoom->setObjectName(QStringLiteral("ComboZoom"));
  for (const char* step : kGalleryZoomSteps) ComboZoom->addItem(QString::fromLatin1(step));
  // Set before the signal is connected further down: ApplyZoom uses the picture label, which does
  // not exist yet.
  ComboZoom->setCurrentIndex(3);
  ButtonZoomIn = new QPushButton(QStringLiteral("拡大"), this);
  ButtonZoomIn->setObjectName(QStringLiteral("ButtonZoomIn"));
  ButtonZoomOut = new QPushButton(QStringLiteral("縮小"), this);
  ButtonZoomOut->setObjectName(QStringLiteral("ButtonZoomOut"));
  ButtonStayOnTop = new QToolButton(this);
  ButtonStayOnTop->setObjectName(QStringLiteral("ButtonStayOnTop"));
  ButtonStayOnTop->setCheckable(true);
  ButtonStayOnTop->setText(QStringLiteral("前面"));
  ButtonStayOnTop->setToolTip(QStringLiteral("この画面を常に前面に表示します"));
  ButtonEdit = new QPushButton(QStringLiteral("編集"), this);
  ButtonEdit->setObjectName(QStringLiteral("ButtonEdit"));
  ButtonEdit->setToolTip(QStringLiteral("このファイルを編集する"));
  ButtonCopy = new QPushButton(QStringLiteral("コピー"), this);
  ButtonCopy->setObjectName(QStringLiteral("ButtonCopy"));
  ButtonCopy->setToolTip(QStringLiteral("選択範囲をコピーします"));
  ButtonCopy->setEnabled(false);
  // The casts give the braced list one element type; with the different button classes it could
  // not be deduced.
  for (QWidget* w : {static_cast<QWidget*>(ComboZoom), static_cast<QWidget*>(ButtonZoomIn), static_cast<QWidget*>(ButtonZoomOut),
                     static_cast<QWidget*>(ButtonStayOnTop), static_cast<QWidget*>(ButtonEdit), static_cast<QWidget*>(ButtonCopy)})
    bar->addWidget(w);
  bar->addStretch(1);
  layout->addLayout(bar);
  ScrollBox = new QScrollArea(this);
  ImagePicture = new QLabel;
  ImagePicture->setObjectName(QStringLiteral("ImagePicture"));
  // The label's mouse and paint events go through eventFilter, so band positions are in the
  // label's coordinates, that is, in zoomed pixels.
  ImagePicture->installEventFilter(this);
  ScrollBox->setWidget(ImagePicture);
  layout->addWidget(ScrollBox, 1);
  StatusBar = new QStatusBar(this);
  StatusKind = new QLabel(StatusBar);
  StatusSize = new QLabel(StatusBar);
  StatusBar->addWidget(StatusKind);
  StatusBar->addWidget(StatusSize);
  layout->addWidget(StatusBar);
  connect(ComboZoom, &QComboBox::currentIndexChanged, this, [this] { ApplyZoom(); });
  connect(ButtonZoomIn, &QPushButton::clicked, this, [this] { SetZoomIndex(ComboZoom->currentIndex() + 1); });
  connect(ButtonZoomOut, &QPushButton::clicked, this, [this] { SetZoomIndex(ComboZoom->currentIndex() - 1); });
  connect(ButtonStayOnTop, &QToolButton::toggled, this, [this](bool on) {
    // Qt hides a window when its flags change, so its visibility is noted beforehand and restored
    // afterwards.
    const bool shown = isVisible();
    setWindowFlag(Qt::WindowStaysOnTopHint, on);
    if (shown) show();
  });
  connect(ButtonEdit, &QPushButton::clicked, this, [this] {
    if (!FFileName.isEmpty()) QDesktopServices::openUrl(QUrl::fromLocalFile(FFileName));
  });
  connect(ButtonCopy, &QPushButton::clicked, this, [this] { CopyBand(); });
  // Brings title, status, buttons and label to the state without a picture through the same path
  // that later changes take.
  ShowInfo(nullptr);
}

// Reads the percentage from the combo's text: "150%" gives 150. Text that is not a positive number
// counts as 100, so callers can divide by the result.
int TFormPicturePreview::Percentage() const {
  QString text = ComboZoom->currentText();
  text.chop(1);
  bool ok = false;
  const int value = text.toInt(&ok);
  return ok && value > 0 ? value : 100;
}

// A step past either end is ignored. The combo's change signal then runs ApplyZoom, so it is not
// called here.
void TFormPicturePreview::SetZoomIndex(int index) {
  if (index < 0 || index >= ComboZoom->count()) return;
  ComboZoom->setCurrentIndex(index);
}

// Redraws from the original picture each time, so zooming back and forth loses no quality. The
// band is dropped because its coordinates belong to the previous zoom.
void TFormPicturePreview::ApplyZoom() {
  const int i = ComboZoom->currentIndex();
  ButtonZoomIn->setEnabled(i + 1 < ComboZoom->count());
  ButtonZoomOut->setEnabled(i > 0);
  FBand = QRect();
  ButtonCopy->setEnabled(false);
  if (FPicture.isNull()) {
    ImagePicture->setPixmap(QPixmap());
    ImagePicture->resize(0, 0);
    return;
  }
  const int p = Percentage();
  // Sizes are rounded to the nearest pixel: a width of 333 at 50% is 166.5 and becomes 167. The
  // label is resized to match, since the scroll area does not resize its widget.
  const QSize size = p == 100 ? FPicture.size()
                              : QSize(static_cast<int>(std::lround(FPicture.width() * p / 100.0)),
                                      static_cast<int>(std::lround(FPicture.height() * p / 100.0)));
  ImagePicture->setPixmap(QPixmap::fromImage(p == 100 ? FPicture : FPicture.scaled(size)));
  ImagePicture->resize(size);
}

// Loads the entry's file, or empties the window when there is none. The chosen zoom step is kept
// from picture to picture, so no combo signal comes and ApplyZoom is called directly.
void TFormPicturePreview::ShowInfo(const TGalleryFileInfo* entry) {
  FBand = QRect();
  ButtonCopy->setEnabled(false);
  if (!entry) {
    FFileName.clear();
    FPicture = QImage();
    setWindowTitle(QStringLiteral("ファイルを選択してください"));
    StatusKind->clear();
    StatusSize->clear();
    ApplyZoom();
    return;
  }
  FFileName = entry->FileName();
  FPicture = QImage(FFileName);
  // The caller gets an exception for a file that Qt cannot read as an image; title and status are
  // not changed in that case.
  if (FPicture.isNull()) throw EInOutError(QStringLiteral("画像ファイル %1 を読み込めません。").arg(FFileName));
  setWindowTitle(QFileInfo(FFileName).fileName() + QStringLiteral(" のプロパティ"));
  StatusKind->setText(QFileInfo(FFileName).suffix().toUpper());
  StatusSize->setText(QStringLiteral("%1×%2[px]").arg(FPicture.width()).arg(FPicture.height()));
  ApplyZoom();
}

// Only the starting point is noted. The band stays null until the mouse moves, so a plain click
// draws nothing and merely removes the previous band.
void TFormPicturePreview::BeginBand(const QPoint& at) {
  FBanding = true;
  FBandStart = at;
  FBand = QRect();
  ButtonCopy->setEnabled(false);
  ImagePicture->update();
}

void TFormPicturePreview::MoveBand(const QPoint& to) {
  // Moves also arrive while another button is held; without a band begun by the left button they
  // are ignored.
  if (!FBanding) return;
  // Normalised whichever way it is drawn.
  FBand = QRect(QPoint(std::min(FBandStart.x(), to.x()), std::min(FBandStart.y(), to.y())),
                QPoint(std::max(FBandStart.x(), to.x()), std::max(FBandStart.y(), to.y())));
  ImagePicture->update();
}

void TFormPicturePreview::EndBand() {
  FBanding = false;
  // QRect counts both end pixels: dragging from 10 to 15 gives a width of 6 and is kept, from 10
  // to 14 gives 5 and is not. One direction is enough, so a long flat band counts.
  const bool large = FBand.width() > 5 || FBand.height() > 5;  // more than 4 pixels apart
  if (!large) FBand = QRect();
  ButtonCopy->setEnabled(large && !FPicture.isNull());
  ImagePicture->update();
}

// Converts the band from zoomed to original pixels and cuts it to the picture. At 200% the factor
// is 0.5, so an edge at 20 becomes 10 and one at 101 becomes 51, rounded from 50.5.
QRect TFormPicturePreview::BandInPicture() const {
  if (FBand.isNull()) return {};
  const double f = 100.0 / Percentage();
  auto c = [f](int v) { return static_cast<int>(std::lround(v * f)); };
  return QRect(QPoint(c(FBand.left()), c(FBand.top())), QPoint(c(FBand.right()), c(FBand.bottom())))
      .intersected(FPicture.rect());
}

// Copies from the unscaled picture, so the result has original resolution at any zoom. A band
// wholly outside the picture copies nothing and stays as it is.
void TFormPicturePreview::CopyBand() {
  const QRect r = BandInPicture();
  if (r.isEmpty()) return;
  QApplication::clipboard()->setImage(FPicture.copy(r));
  FBand = QRect();
  ButtonCopy->setEnabled(false);
  ImagePicture->update();
}

bool TFormPicturePreview::eventFilter(QObject* watched, QEvent* event) {
  if (watched == ImagePicture) {
    switch (event->type()) {
      case QEvent::MouseButtonPress: {
        auto* m = static_cast<QMouseEvent*>(event);
        if (m->button() == Qt::LeftButton) BeginBand(m->position().toPoint());
        break;
      }
      case QEvent::MouseMove:
        MoveBand(static_cast<QMouseEvent*>(event)->position().toPoint());
        break;
      case QEvent::MouseButtonRelease:
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) EndBand();
        break;
      case QEvent::Paint:
        if (!FBand.isNull()) {
          // The label has to paint itself first and the band goes on top. The filter is taken off
          // meanwhile, because the event sent here would otherwise come straight back to this
          // branch without end.
          ImagePicture->removeEventFilter(this);
          QCoreApplication::sendEvent(ImagePicture, event);
          ImagePicture->installEventFilter(this);
          QPainter p(ImagePicture);
          p.setPen(QPen(Qt::black, 1, Qt::DotLine));
          p.drawRect(FBand);
          // The label has already handled this paint event; passing it on would paint the picture
          // over the band.
          return true;
        }
        break;
      default:
        break;
    }
  }
  return QWidget::eventFilter(watched, event);
}

// ---- the folder list -------------------------------------------------------------------------

TPathListDlg::TPathListDlg(QWidget* parent) : TXvModalForm(parent) {
  setObjectName(QStringLiteral("PathListDlg"));
  setWindowTitle(QStringLiteral("パスの追加と削除"));
  resize(520, 320);
  auto* layout = new QHBoxLayout(this);
  Grid = new QTableWidget(0, 2, this);
  Grid->setObjectName(QStringLiteral("Grid"));
  Grid->setHorizontalHeaderLabels({QStringLiteral("表示名"), QStringLiteral("パス")});
  Grid->horizontalHeader()->setStretchLastSection(true);
  Grid->verticalHeader()->hide();
  Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
  Grid->setSelectionMode(QAbstractItemView::SingleSelection);
  layout->addWidget(Grid, 1);
  auto* buttons = new QVBoxLayout;
  // Adds each button to the column as it is made, so the order of the calls below is the order on
  // screen.
  auto make = [&](const char* name, const QString& caption) {
    auto* b = new QPushButton(caption, this);
    b->setObjectName(QString::fromLatin1(name));
    // In a dialog an auto-default button can be pressed by Enter; switched off, the key is left to
    // editing names in the grid.
    b->setAutoDefault(false);
    buttons->addWidget(b);
    return b;
  };
  ButtonAdd = make("ButtonAdd", QStringLiteral("追加"));
  ButtonDelete = make("ButtonDelete", QStringLiteral("削除"));
  ButtonUp = make("ButtonUp", QStringLiteral("上へ"));
  ButtonDown = make("ButtonDown", QStringLiteral("下へ"));
  ButtonBrowse = make("ButtonBrowse", QStringLiteral("参照..."));
  buttons->addStretch(1);
  ButtonOK = make("ButtonOK", QStringLiteral("OK"));
  ButtonCancel = make("ButtonCancel", QStringLiteral("キャンセル"));
  layout->addLayout(buttons);
  connect(ButtonAdd, &QPushButton::clicked, this, [this] { AddFolder(); });
  connect(ButtonDelete, &QPushButton::clicked, this, [this] { DeleteCurrent(); });
  connect(ButtonUp, &QPushButton::clicked, this, [this] { MoveCurrent(-1); });
  connect(ButtonDown, &QPushButton::clicked, this, [this] { MoveCurrent(1); });
  connect(ButtonBrowse, &QPushButton::clicked, this, [this] { BrowseCurrent(); });
  connect(ButtonOK, &QPushButton::clicked, this, [this] { done(mrOk); });
  connect(ButtonCancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
  connect(Grid, &QTableWidget::currentCellChanged, this, [this] { UpdateButtons(); });
  UpdateButtons();
}

// Depends on the row count as well as the current row, so methods that add, remove or swap rows
// call it themselves besides the current-cell signal.
void TPathListDlg::UpdateButtons() {
  const int row = Grid->currentRow();
  const bool chosen = row >= 0 && row < Grid->rowCount();
  ButtonDelete->setEnabled(chosen);
  ButtonUp->setEnabled(chosen && row > 0);
  ButtonDown->setEnabled(chosen && row + 1 < Grid->rowCount());
  ButtonBrowse->setEnabled(chosen);
}

// Fills the grid from the list and shows the dialog modally. The caller's list is replaced only on
// OK. The dialog is reused, so rows of an earlier call are removed first.
bool TPathListDlg::Execute(QList<QPair<QString, QString>>& paths) {
  Grid->setRowCount(0);
  for (const auto& [name, folder] : paths) {
    const int row = Grid->rowCount();
    Grid->insertRow(row);
    Grid->setItem(row, 0, new QTableWidgetItem(name));
    auto* path = new QTableWidgetItem(folder);
    // Names are edited in the cell, whereas a path changes only through the folder dialog.
    path->setFlags(path->flags() & ~Qt::ItemIsEditable);
    Grid->setItem(row, 1, path);
  }
  // Starts with no row chosen, which leaves just adding, OK and cancel enabled.
  Grid->setCurrentCell(-1, -1);
  UpdateButtons();
  if (ShowModal() != mrOk) return false;
  paths = Rows();
  return true;
}

QList<QPair<QString, QString>> TPathListDlg::Rows() const {
  QList<QPair<QString, QString>> rows;
  for (int r = 0; r < Grid->rowCount(); ++r) {
    const QString name = Grid->item(r, 0) ? Grid->item(r, 0)->text().trimmed() : QString();
    const QString folder = Grid->item(r, 1) ? Grid->item(r, 1)->text() : QString();
    // A key of the settings file cannot hold "=" nor be empty: such a row names its folder.
    QString key = name;
    // "A=B" becomes "AB", and a name of "=" alone falls back to the folder's last part, such as
    // "Parts" for "/data/Parts". A row with no folder, or whose folder has no last part either,
    // like "/", is left out of the result.
    key.remove(u'=');
    if (key.isEmpty()) key = QFileInfo(folder).fileName();
    if (!folder.isEmpty() && !key.isEmpty()) rows.append({key, folder});
  }
  return rows;
}

// Appends the folder under its own last part as the name and makes the new row current. Cancelling
// the folder dialog adds nothing.
void TPathListDlg::AddFolder() {
  QString folder;
  if (!Dialogs().SelectFolder(QStringLiteral("パスの選択"), folder)) return;
  const int row = Grid->rowCount();
  Grid->insertRow(row);
  Grid->setItem(row, 0, new QTableWidgetItem(QFileInfo(folder).fileName()));
  auto* path = new QTableWidgetItem(folder);
  path->setFlags(path->flags() & ~Qt::ItemIsEditable);
  Grid->setItem(row, 1, path);
  Grid->setCurrentCell(row, 1);
  UpdateButtons();
}

void TPathListDlg::BrowseCurrent() {
  const int row = Grid->currentRow();
  if (row < 0) return;
  // The present path is handed to the folder dialog and the choice comes back in the same
  // variable; the row's name is left alone.
  QString folder = Grid->item(row, 1) ? Grid->item(row, 1)->text() : QString();
  if (!Dialogs().SelectFolder(QStringLiteral("パスの選択"), folder)) return;
  Grid->item(row, 1)->setText(folder);
}

void TPathListDlg::DeleteCurrent() {
  const int row = Grid->currentRow();
  if (row < 0) return;
  Grid->removeRow(row);
  // The current-cell signal can come while the removed row is still counted, so the buttons are
  // worked out again from the final count.
  UpdateButtons();
}

// Exchanges the row with its neighbour, step being -1 for up and 1 for down; a move past either
// end does nothing.
void TPathListDlg::MoveCurrent(int step) {
  const int row = Grid->currentRow(), other = row + step;
  if (row < 0 || other < 0 || other >= Grid->rowCount()) return;
  const int column = Grid->currentColumn();
  for (int c = 0; c < 2; ++c) {
    // Both items are taken out before either is put back: setItem deletes the item it replaces,
    // and an item may belong to only one cell at a time.
    QTableWidgetItem* a = Grid->takeItem(row, c);
    QTableWidgetItem* b = Grid->takeItem(other, c);
    Grid->setItem(row, c, b);
    Grid->setItem(other, c, a);
  }
  // The cursor stays where it was.
  Grid->setCurrentCell(row, column);
  UpdateButtons();
}

// One dialog for the whole program, made on first use without a parent and not deleted here. As a
// widget it may be used from the GUI thread only.
TPathListDlg* GetPathListDlg() {
  static TPathListDlg* dlg = nullptr;
  if (!dlg) dlg = new TPathListDlg;
  return dlg;
}
