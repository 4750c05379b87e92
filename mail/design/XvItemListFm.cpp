/*
 * Lists the items of a draw panel in reverse order and passes the row the user picks back to the
 * panel. RefreshList builds the rows anew, and ItemOfRow repeats the same reversal to find the
 * item behind a row, so the two must stay in step. The rows keep no item pointers, so RefreshList
 * has to run after the panel's items change. FFilling marks a rebuild, during which selection
 * signals are ignored.
 */
#include "mail/design/XvItemListFm.h"

#include "mail/design/XvDrawClasses.h"

#include <QHeaderView>
#include <QMenu>
#include <QPainter>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

constexpr int kImageRole = Qt::UserRole + 1;
constexpr int kLockedRole = Qt::UserRole + 2;

// The list's small pictures: a letter in a box by kind, a padlock beside it for a locked item.
QIcon ItemIcon(int index, bool locked) {
  // The box takes the left 16 pixels; the extra 14 make room for the padlock.
  QPixmap pixmap(locked ? 30 : 16, 16);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  static const QColor colors[] = {Qt::gray, QColor(0, 0, 160), QColor(0, 128, 0), QColor(160, 80, 0)};
  static const char16_t letters[] = {u'?', u'文', u'画', u'図'};
  // The index is not checked and must be 0 to 3, the values ItemImageIndex returns; a new kind
  // needs an entry in both arrays.
  p.setPen(colors[index]);
  p.drawRect(0, 0, 15, 15);
  QFont f = p.font();
  f.setPixelSize(11);
  p.setFont(f);
  p.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, QString(QChar(letters[index])));
  if (locked) {
    p.setPen(Qt::black);
    // Qt counts arc angles in sixteenths of a degree, so 180 * 16 is the upper half circle of the
    // shackle.
    p.drawArc(20, 2, 7, 8, 0, 180 * 16);
    p.fillRect(19, 7, 10, 8, Qt::darkYellow);
  }
  return QIcon(pixmap);
}

}  // namespace

QString ItemKindName(const TXvDrawItem* item) {
  // A null item fails each cast and ends as "不明"; the two functions below give it an empty text
  // and image 0 in the same way.
  if (qobject_cast<const TXvDrawTextItem*>(item)) return QStringLiteral("文章");
  if (qobject_cast<const TXvDrawPictureItem*>(item)) return QStringLiteral("画像");
  if (qobject_cast<const TXvDrawShapeItem*>(item)) return QStringLiteral("図形");
  return QStringLiteral("不明");
}

QString ItemInfoText(const TXvDrawItem* item) {
  if (auto* t = qobject_cast<const TXvDrawTextItem*>(item)) return t->Text();
  if (auto* pic = qobject_cast<const TXvDrawPictureItem*>(item))
    return pic->PictureTypeStr() + QStringLiteral("(%1×%2)").arg(pic->Picture().width()).arg(pic->Picture().height());
  if (auto* s = qobject_cast<const TXvDrawShapeItem*>(item)) return ShapeStyleName(s->ShapeStyle());
  return QString();
}

int ItemImageIndex(const TXvDrawItem* item) {
  if (qobject_cast<const TXvDrawTextItem*>(item)) return 1;
  if (qobject_cast<const TXvDrawPictureItem*>(item)) return 2;
  if (qobject_cast<const TXvDrawShapeItem*>(item)) return 3;
  return 0;
}

TFormItemList::TFormItemList(QWidget* parent) : TFormCustomTool(QStringLiteral("オブジェクト一覧"), parent) {
  setObjectName(QStringLiteral("FormItemList"));
  auto* layout = new QVBoxLayout(Body);
  layout->setContentsMargins(0, 0, 0, 0);
  LVItemList = new QTreeWidget(Body);
  LVItemList->setObjectName(QStringLiteral("LVItemList"));
  LVItemList->setColumnCount(2);
  LVItemList->setHeaderLabels({QStringLiteral("種別"), QStringLiteral("情報")});
  LVItemList->setRootIsDecorated(false);
  LVItemList->setSelectionBehavior(QAbstractItemView::SelectRows);
  LVItemList->setUniformRowHeights(true);
  LVItemList->header()->resizeSection(0, 64);
  LVItemList->header()->setStretchLastSection(true);
  LVItemList->setContextMenuPolicy(Qt::CustomContextMenu);
  layout->addWidget(LVItemList);
  connect(LVItemList, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* row) {
    // Clearing the tree and marking a row also change the current item. Without the FFilling test
    // a rebuild would select items on the panel by itself; row is null when no row is current.
    if (FFilling || !FPanel || !row) return;
    FPanel->SelectItem(ItemOfRow(LVItemList->indexOfTopLevelItem(row)));
  });
  connect(LVItemList, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    // The position arrives in viewport coordinates, so it is mapped from the viewport and not from
    // the tree, whose header would shift it.
    if (FPanel && FPanel->PopupMenu()) FPanel->PopupMenu()->popup(LVItemList->viewport()->mapToGlobal(at));
  });
}

void TFormItemList::SetPanel(TXvDrawPanel* page) {
  // The page is not owned and must stay alive until it is replaced here; null empties the list.
  FPanel = page;
  RefreshList();
}

TXvDrawItem* TFormItemList::ItemOfRow(int row) const {
  if (!FPanel) return nullptr;
  const QList<TXvDrawItem*> items = FPanel->Items();
  // With 5 items, row 0 gives index 4 and row 4 gives index 0. Row -1 gives 5 and row 5 gives -1,
  // both outside the list, so the result is null.
  const int i = static_cast<int>(items.size()) - 1 - row;
  return i >= 0 && i < items.size() ? items[i] : nullptr;
}

void TFormItemList::RefreshList() {
  FFilling = true;
  LVItemList->clear();
  if (FPanel) {
    const QList<TXvDrawItem*> items = FPanel->Items();
    for (int row = 0; row < items.size(); ++row) {
      TXvDrawItem* item = items[items.size() - 1 - row];
      auto* line = new QTreeWidgetItem(LVItemList);
      line->setText(0, ItemKindName(item));
      QString info = ItemInfoText(item);
      // Joins the lines of a text item, since the tree assumes that its rows have equal heights.
      info.replace(QLatin1String("\r\n"), QLatin1String(" "));
      line->setText(1, info);
      const int image = ItemImageIndex(item);
      line->setData(0, kImageRole, image);
      line->setData(0, kLockedRole, item->Locked());
      line->setIcon(0, ItemIcon(image, item->Locked()));
      // Marks the panel's selection while FFilling is still set, so it is not sent back to the
      // panel.
      if (item == FPanel->SelectedItem()) LVItemList->setCurrentItem(line);
    }
  }
  FFilling = false;
}
