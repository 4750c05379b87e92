#include "goods/common/GoodsPageTools.h"

#include "core/model/MenuClasses.h"
#include "core/model/StockClasses.h"
#include "core/settings/VesmarEnvironments.h"
#include "ui/controls/JrelStringGrid.h"
#include "ui/controls/VesmarDialogs.h"

#include <QCoreApplication>
#include <QList>
#include <QPainter>
#include <QPointer>
#include <QTabBar>

bool GoodsConfirm(const QString& text) {
  return Dialogs().MessageDlg(text, TMsgDlgType::mtInformation, mbYes | mbCancel) == mrYes;
}

void GoodsCellText(QPainter& p, const QRect& rect, const QString& text, bool rightAligned) {
  if (rightAligned)
    p.drawText(rect.adjusted(0, 0, -2, 0), Qt::AlignRight | Qt::AlignVCenter, text + u' ');
  else
    p.drawText(rect.adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, u' ' + text);
}

void GoodsHeadingCell(QPainter& p, const QRect& rect, const QString& text, TColor fill, TColor ink) {
  p.fillRect(rect, ToQColor(fill));
  QFont font = p.font();
  font.setBold(true);
  p.setFont(font);
  p.setPen(ToQColor(ink));
  p.drawText(rect, Qt::AlignCenter, text);
  font.setBold(false);
  p.setFont(font);
}

bool GoodsStore(const std::function<void()>& write, const QString& message) {
  try {
    write();
    return true;
  } catch (const std::exception& e) {
    AddErrorLogLine(QStringLiteral(" [商品] ") + ErrorLogText(e));
    ShowError(message);
    return false;
  }
}

namespace {
QList<QPointer<QObject>>& GoodsSingletons() {
  static QList<QPointer<QObject>> instances;
  return instances;
}
}  // namespace

void RegisterGoodsSingleton(QObject* instance) { GoodsSingletons().append(instance); }

void KeepGoodsSingleton(QObject* instance) {
  RegisterGoodsSingleton(instance);
  if (auto* app = QCoreApplication::instance())
    QObject::connect(app, &QCoreApplication::aboutToQuit, instance, &QObject::deleteLater);
}

void FreeGoodsSingletons() {
  // The last made first: a page may use a dialog made before it.
  QList<QPointer<QObject>> instances;
  instances.swap(GoodsSingletons());
  for (auto it = instances.rbegin(); it != instances.rend(); ++it) delete it->data();
}

void LinkStockMovements(TVesmarStockHistoryList* movements, std::initializer_list<TVesmarMenuList*> lists) {
  for (TVesmarMenuList* list : lists)
    if (list)
      for (TVesmarMenuItem* item : *list) item->SetRelativeObject(movements->GetByItemID(item->ID()));
}

void UnlinkStockMovements(const TVesmarStockHistoryList* movements) {
  if (!ItemMenuList) return;
  for (TVesmarMenuItem* item : *ItemMenuList)
    if (item->RelativeObject() && movements->IndexOf(static_cast<TVesmarStockHistory*>(item->RelativeObject())) >= 0)
      item->SetRelativeObject(nullptr);
}

QTabBar* MakeGoodsTabBar(QWidget* parent, const char* name) {
  auto* tabs = new QTabBar(parent);
  tabs->setObjectName(QString::fromLatin1(name));
  tabs->setExpanding(false);
  tabs->setUsesScrollButtons(true);
  return tabs;
}

TJrelStringGrid* MakeGoodsEntryGrid(QWidget* parent, int rowHeight) {
  auto* grid = new TJrelStringGrid(parent);
  grid->setObjectName(QStringLiteral("GridItem"));
  grid->SetDefaultDrawing(false);
  grid->SetDefaultRowHeight(rowHeight);
  grid->SetOptions(grid->Options() | goEditing);
  grid->viewport()->setMouseTracking(true);
  return grid;
}

void HookGoodsEntryGrid(TJrelStringGrid* grid, const TGoodsGridHooks& hooks) {
  grid->OnDrawCell = [hooks](QObject*, QPainter& p, int c, int r, const QRect& rect, TGridDrawState) {
    hooks.draw(p, c, r, rect);
  };
  grid->OnSelectCell = [hooks](QObject*, int c, int r, bool& can) { can = hooks.select(c, r); };
  grid->OnSetEditText = [hooks](QObject*, int c, int r, const QString& v) { hooks.edited(c, r, v); };
  grid->OnMouseDown = [grid, hooks](QObject*, Qt::MouseButton, Qt::KeyboardModifiers, int x, int y) {
    int c = -1, r = -1;
    grid->SetEditorMode(grid->MouseToCell(x, y, c, r) && hooks.editable(c, r));
  };
}
