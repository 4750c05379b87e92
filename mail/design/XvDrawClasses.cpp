#include "mail/design/XvDrawClasses.h"

#include "mail/design/XvVCLUtils.h"
#include "platform/rtl/Cp932.h"
#include "platform/rtl/SysUtils.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImageReader>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QStringDecoder>

#include <algorithm>
#include <cmath>

namespace {
double gScaleOverride = 0;
constexpr TColor kNotTransparent = 0xFFFFFE;

QRect RotatedBounds(const QRect& r, int angle) {
  const TPicRect turned = GetRotatedRect(TPicRect{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()}, angle, true);
  return QRect(0, 0, turned.Width(), turned.Height());
}

// Pixels of the colour made transparent.
QImage MaskedColor(const QImage& image, TColor transparent) {
  QImage out = image.convertToFormat(QImage::Format_ARGB32);
  const QRgb key = ToQColor(transparent).rgb() & 0xFFFFFF;
  const int w = out.width(), h = out.height();
  for (int y = 0; y < h; ++y) {
    auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
    for (int x = 0; x < w; ++x)
      if ((line[x] & 0xFFFFFF) == key) line[x] = 0;
  }
  return out;
}
}  // namespace

QString ShapeStyleName(TXvDrawShapeStyle style) {
  switch (style) {
    case ssHorzLine: return QStringLiteral("水平線");
    case ssVertLine: return QStringLiteral("垂直線");
    case ssRect: return QStringLiteral("四角形");
    case ssRoundRect: return QStringLiteral("角丸四角形");
    case ssEllipse: return QStringLiteral("円");
  }
  return QString();
}

void SetDrawScaleFactorOverride(double pixelsPer100thMM) { gScaleOverride = pixelsPer100thMM; }

double ScreenDrawScaleFactor() {
  QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen || screen->physicalSize().height() <= 0) return 96.0 / 2540.0;
  const double resolution = screen->geometry().height();
  const double sizeMM = screen->physicalSize().height();
  const double pixels = std::round(100000.0 * resolution / (sizeMM * 100.0));
  return pixels / 100000.0;
}

// ---- TXvDrawItem ---------------------------------------------------------------------

TXvDrawItem::TXvDrawItem(TXvDrawPanel* owner) : QWidget(owner), FPanel(owner) {
  setMouseTracking(true);
  if (owner) {
    FFont = owner->font();
    owner->ItemAdded(this);
  }
  show();
}

TXvDrawItem::~TXvDrawItem() {
  if (FPanel) FPanel->ItemRemoved(this);
}

void TXvDrawItem::Changed() {
  update();
  FModified = true;
}

void TXvDrawItem::SetMM(int index, int value) {
  if (index < 1 || index > 4) return;
  FMM[static_cast<size_t>(index - 1)] = value;
  FMMSet[static_cast<size_t>(index - 1)] = true;
  ApplyMMBounds();
  FModified = true;
}

void TXvDrawItem::ApplyMMBounds() {
  if (!FPanel) return;
  QRect r = geometry();
  if (FMMSet[0]) r.moveLeft(FPanel->MMToPixel(FMM[0]));
  if (FMMSet[1]) r.moveTop(FPanel->MMToPixel(FMM[1]));
  if (FMMSet[2]) r.setWidth(FPanel->MMToPixel(FMM[2]));
  if (FMMSet[3]) r.setHeight(FPanel->MMToPixel(FMM[3]));
  setGeometry(r);
}

void TXvDrawItem::FillMMFromPixels() {
  if (!FPanel) return;
  const int px[4] = {x(), y(), width(), height()};
  for (int i = 0; i < 4; ++i)
    if (!FMMSet[static_cast<size_t>(i)]) SetMM(i + 1, FPanel->PixelToMM(px[i]));
}

void TXvDrawItem::UpdateBounds() {
  FMMSet = {};
  FillMMFromPixels();
}

bool TXvDrawItem::CheckResize(QRect&) { return true; }

void TXvDrawItem::Loaded() { FModified = false; }

void TXvDrawItem::SetTransparent(bool value) {
  if (value == FTransparent) return;
  FTransparent = value;
  Changed();
}

void TXvDrawItem::SetRotateAngle(int value) {
  if (value == FRotateAngle) return;
  FRotateAngle = value;
  UpdateBounds();
  Changed();
}

void TXvDrawItem::SetMirror(TMirrorType value) {
  if (value == FMirror) return;
  FMirror = value;
  Changed();
}

void TXvDrawItem::SetColor(TColor value) {
  FColor = value;
  update();
}

QFont TXvDrawItem::ItemFont() const { return FParentFont && FPanel ? FPanel->font() : FFont; }

void TXvDrawItem::SetItemFont(const QFont& font, TColor color) {
  FFont = font;
  FFontColor = color;
  FParentFont = false;
  if (auto* text = dynamic_cast<TXvDrawTextItem*>(this)) text->FontChanged();
  update();
}

void TXvDrawItem::SetLocked(bool value) {
  if (value == FLocked) return;
  FLocked = value;
  update();
}

void TXvDrawItem::SetItemCursor(Qt::CursorShape shape) {
  FCursor = shape;
  setCursor(shape);
}

void TXvDrawItem::SetSelected(bool value) {
  FSelected = value;
  update();
}

std::array<QRect, 9> TXvDrawItem::HandleRects() const {
  const int w = width(), h = height();
  const int mx = (w - 5) / 2, my = (h - 5) / 2;
  return {QRect(0, 0, 5, 5),         QRect(mx, 0, 5, 5),      QRect(w - 5, 0, 5, 5),
          QRect(w - 5, my, 5, 5),    QRect(w - 5, h - 5, 5, 5), QRect(mx, h - 5, 5, 5),
          QRect(0, h - 5, 5, 5),     QRect(0, my, 5, 5),      QRect(mx, my, 5, 5)};
}

bool TXvDrawItem::HandleAtPos(int x, int y, int& index) const {
  const auto rects = HandleRects();
  for (int i = 0; i < 9; ++i)
    if (rects[static_cast<size_t>(i)].contains(x, y)) {
      index = i;
      return true;
    }
  return false;
}

void TXvDrawItem::DrawItem(QPainter&, const QPoint&) {}

void TXvDrawItem::DrawHandles(QPainter& canvas) {
  const auto rects = HandleRects();
  canvas.save();
  canvas.setPen(QPen(Qt::black, 1));
  canvas.setBrush(FLocked ? Qt::white : Qt::black);
  for (int i = 0; i < 8; ++i) canvas.drawRect(rects[static_cast<size_t>(i)].adjusted(0, 0, -1, -1));
  if (FShowCenterMark) {
    canvas.setBrush(Qt::NoBrush);
    canvas.drawEllipse(rects[8].adjusted(0, 0, -1, -1));
  }
  canvas.setBrush(Qt::NoBrush);
  canvas.drawRect(QRect(0, 0, width() - 1, height() - 1));
  canvas.restore();
}

void TXvDrawItem::paintEvent(QPaintEvent*) {
  QPainter p(this);
  DrawItem(p, QPoint(0, 0));
  if (FSelected) DrawHandles(p);
}

void TXvDrawItem::mousePressEvent(QMouseEvent* event) {
  const QPoint pos = event->position().toPoint();
  if (event->button() == Qt::RightButton) {
    if (FPanel && FPanel->PopupMenu() && !FLocked) FPanel->PopupMenu()->popup(event->globalPosition().toPoint());
    return;
  }
  if (FPanel) FPanel->SelectItem(this);
  if (FLocked) return;
  FDownPoint = pos;
  FPressed = true;
  FDragging = false;
}

void TXvDrawItem::mouseMoveEvent(QMouseEvent* event) {
  const QPoint pos = event->position().toPoint();
  if (FPressed && !FDragging) {
    if ((pos - FDownPoint).manhattanLength() >= QApplication::startDragDistance()) BeginDrag(FDownPoint);
  }
  if (FDragging && FPanel) {
    FPanel->DragItemTo(mapToParent(pos));
    return;
  }
  if (FLocked) {
    SetItemCursor(Qt::ForbiddenCursor);
    return;
  }
  int index = 0;
  if (HandleAtPos(pos.x(), pos.y(), index)) {
    FHandleIndex = index;
    static const Qt::CursorShape shapes[9] = {Qt::SizeFDiagCursor, Qt::SizeVerCursor, Qt::SizeBDiagCursor,
                                              Qt::SizeHorCursor,   Qt::SizeFDiagCursor, Qt::SizeVerCursor,
                                              Qt::SizeBDiagCursor, Qt::SizeHorCursor, Qt::ArrowCursor};
    if (index != 8) SetItemCursor(shapes[index]);
  } else {
    SetItemCursor(Qt::ArrowCursor);
  }
}

void TXvDrawItem::mouseReleaseEvent(QMouseEvent* event) {
  const bool dragged = FDragging;
  FPressed = false;
  FDragging = false;
  if (dragged && FPanel) {
    FPanel->DragItemTo(mapToParent(event->position().toPoint()));
    FPanel->DropItem();
  }
}

void TXvDrawItem::BeginDrag(const QPoint& itemPoint) {
  if (!FPanel || FLocked) return;
  FDragging = true;
  // Resizing when the mouse was on one of the handles 0 to 7 (a sizing cursor).
  FResizing = FCursor == Qt::SizeFDiagCursor || FCursor == Qt::SizeBDiagCursor || FCursor == Qt::SizeVerCursor ||
              FCursor == Qt::SizeHorCursor;
  FPanel->BeginItemDrag(this, mapToParent(itemPoint), FResizing);
}

// ---- text ----------------------------------------------------------------------------

TXvDrawTextItem::TXvDrawTextItem(TXvDrawPanel* owner) : TXvDrawItem(owner) {}

void TXvDrawTextItem::SetText(const QString& text) {
  FText = text;
  UpdateBounds();
  Changed();
}

void TXvDrawTextItem::SetAlignment(TAlignment value) {
  if (value == FAlignment) return;
  FAlignment = value;
  Changed();
}

bool TXvDrawTextItem::LoadFromTextFile(const QString& fileName) {
  QFile f(fileName);
  if (!f.open(QIODevice::ReadOnly)) return false;
  const QByteArray bytes = f.readAll();
  auto decoder = QStringDecoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  QString text = decoder.decode(bytes);
  if (decoder.hasError()) text = FromCp932(bytes);
  text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  if (text.endsWith(u'\n')) text.chop(1);
  text.replace(u'\n', QLatin1String("\r\n"));
  SetText(text);
  return true;
}

QImage TXvDrawTextItem::RenderedText() const {
  const QRect content = FContentRect.isEmpty() ? QRect(0, 0, 1, 1) : FContentRect;
  QImage bitmap(content.size(), QImage::Format_RGB32);
  const TColor back = FColor;
  bitmap.fill(ToQColor(back));
  QPainter p(&bitmap);
  p.setFont(ItemFont());
  p.setPen(ToQColor(FFontColor));
  const QStringList lines = QString(FText).replace(QLatin1String("\r\n"), QLatin1String("\n")).split(u'\n');
  const QFontMetrics fm(ItemFont());
  int y = 0;
  const int flags = FAlignment == taCenter ? Qt::AlignHCenter : FAlignment == taRightJustify ? Qt::AlignRight : Qt::AlignLeft;
  for (const QString& line : lines) {
    if (y >= content.height()) break;  // the lines below the bitmap cannot show
    p.drawText(QRect(0, y, content.width(), fm.height()), flags | Qt::AlignTop | Qt::TextSingleLine, line);
    y += fm.height();
  }
  p.end();
  return bitmap;
}

void TXvDrawTextItem::DrawItem(QPainter& canvas, const QPoint& offset) {
  const TTurnedKey key{FText, ItemFont().toString(), FContentRect, FColor, FFontColor, FAlignment, FRotateAngle, FMirror,
                       FTransparent, 0};
  if (!(key == FTurnedKey) || FTurned.isNull()) {
    const TColor transparent = FTransparent ? FColor : kNotTransparent;
    QImage turned =
        FlipBitmap(RotateBitmap(RenderedText().convertToFormat(QImage::Format_RGB888), FRotateAngle, transparent), FMirror);
    FTurned = FTransparent ? MaskedColor(turned, transparent) : turned;
    FTurnedKey = key;
  }
  canvas.drawImage(offset, FTurned);
}

qint64 TXvDrawTextItem::DrawPixels() const {
  // The text's bitmap, and the turned one the page takes.
  return static_cast<qint64>(FContentRect.width()) * FContentRect.height() + static_cast<qint64>(width()) * height();
}

void TXvDrawTextItem::UpdateBounds() {
  const QFontMetrics fm(ItemFont());
  const QStringList lines = QString(FText).replace(QLatin1String("\r\n"), QLatin1String("\n")).split(u'\n');
  int w = 0;
  for (const QString& line : lines) w = std::max(w, fm.horizontalAdvance(line));
  // The bitmap the text is drawn into is cut to the page's longest side: what lies beyond can
  // never be shown on the page.
  const qint64 bound = Panel() ? Panel()->PixelBound() : 1;
  const qint64 h = static_cast<qint64>(fm.height()) * lines.size();
  FContentRect = QRect(0, 0, static_cast<int>(std::clamp<qint64>(w, 1, bound)), static_cast<int>(std::clamp<qint64>(h, 1, bound)));
  const QRect turned = RotatedBounds(FContentRect, FRotateAngle);
  resize(turned.width(), turned.height());
  TXvDrawItem::UpdateBounds();
}

void TXvDrawTextItem::FontChanged() {
  UpdateBounds();
  update();
}

// ---- picture -------------------------------------------------------------------------

TXvDrawPictureItem::TXvDrawPictureItem(TXvDrawPanel* owner) : TXvDrawItem(owner) { FTransparent = false; }

void TXvDrawPictureItem::SetProportional(bool value) {
  FProportional = value;
  if (value && !FContentRect.isEmpty())
    resize(width(), static_cast<int>(Round(width() / (static_cast<double>(FContentRect.width()) / FContentRect.height()))));
  Changed();
}

void TXvDrawPictureItem::SetStretch(bool value) {
  if (value == FStretch) return;
  FStretch = value;
  Changed();
}

void TXvDrawPictureItem::SetPicture(const QImage& picture) {
  if (picture.width() > kDesignPictureMaxSide || picture.height() > kDesignPictureMaxSide)
    FPicture = picture.scaled(kDesignPictureMaxSide, kDesignPictureMaxSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
  else
    FPicture = picture;
  FContentRect = FPicture.isNull() ? QRect() : QRect(0, 0, FPicture.width(), FPicture.height());
  resize(FContentRect.size());
  FBaseRect = FContentRect;
  UpdateBounds();
  FModified = true;
  update();
}

bool TXvDrawPictureItem::LoadFromPictureFile(const QString& fileName) {
  QString ext = QFileInfo(fileName).suffix();
  for (QChar& c : ext)
    if (c >= u'a' && c <= u'z') c = QChar(c.unicode() - 32);
  FPictureTypeStr = ext;
  QImageReader reader(fileName);
  // A large photo is read at the size the item keeps, never whole.
  const QSize full = reader.size();
  if (full.width() > kDesignPictureMaxSide || full.height() > kDesignPictureMaxSide)
    reader.setScaledSize(full.scaled(kDesignPictureMaxSide, kDesignPictureMaxSide, Qt::KeepAspectRatio));
  QImage loaded = reader.read();
  if (loaded.isNull()) {
    FShowCenterMark = false;
    return false;
  }
  QImage bitmap(loaded.size(), QImage::Format_RGB888);
  bitmap.fill(Qt::white);
  QPainter p(&bitmap);
  p.drawImage(0, 0, loaded);
  p.end();
  FColor = FromQColor(bitmap.pixelColor(0, bitmap.height() - 1));
  SetPicture(bitmap);
  FShowCenterMark = true;
  return true;
}

void TXvDrawPictureItem::SetRotateAngle(int value) { TXvDrawItem::SetRotateAngle(value); }

void TXvDrawPictureItem::DrawItem(QPainter& canvas, const QPoint& offset) {
  if (FPicture.isNull()) return;
  const TTurnedKey key{QString(), QString(), QRect(), FColor, 0, taLeftJustify, FRotateAngle, FMirror, FTransparent,
                       FPicture.cacheKey()};
  if (!(key == FTurnedKey) || FTurned.isNull()) {
    const TColor transparent = FTransparent ? FColor : kNotTransparent;
    QImage turned =
        FlipBitmap(RotateBitmap(FPicture.convertToFormat(QImage::Format_RGB888), FRotateAngle, transparent), FMirror);
    FTurned = FTransparent ? MaskedColor(turned, transparent) : turned;
    FTurnedKey = key;
  }
  canvas.drawImage(QRect(offset, size()), FTurned);
}

qint64 TXvDrawPictureItem::DrawPixels() const {
  if (FPicture.isNull()) return 0;
  // The picture turned (at its own size), and the one the page takes at the item's size.
  return static_cast<qint64>(FPicture.width()) * FPicture.height() + static_cast<qint64>(width()) * height();
}

void TXvDrawPictureItem::UpdateBounds() {
  if (!FBaseRect.isEmpty()) {
    const QRect turned = RotatedBounds(FBaseRect, FRotateAngle);
    resize(turned.width(), turned.height());
  }
  TXvDrawItem::UpdateBounds();
}

bool TXvDrawPictureItem::CheckResize(QRect& rect) {
  if (FProportional && !FContentRect.isEmpty()) {
    const double q = static_cast<double>(FContentRect.width()) / FContentRect.height();
    switch (FHandleIndex) {
      case 0:
      case 2: rect.setTop(rect.bottom() + 1 - static_cast<int>(Round(rect.width() / q))); break;
      case 1:
      case 5: rect.setWidth(static_cast<int>(Round(rect.height() * q))); break;
      case 3:
      case 4:
      case 6:
      case 7: rect.setHeight(static_cast<int>(Round(rect.width() / q))); break;
      default: break;
    }
  }
  if (FRotateAngle == 0) FBaseRect = QRect(0, 0, std::abs(rect.width()), std::abs(rect.height()));
  return true;
}

void TXvDrawPictureItem::ApplyResize(const QRect& rect) {
  if (FRotateAngle == 0) FBaseRect = QRect(0, 0, rect.width(), rect.height());
}

// ---- shape ---------------------------------------------------------------------------

TXvDrawShapeItem::TXvDrawShapeItem(TXvDrawPanel* owner) : TXvDrawItem(owner) {
  SetMM(3, 3000);
  SetMM(4, 3000);
  FModified = false;
}

void TXvDrawShapeItem::SetShapeStyle(TXvDrawShapeStyle value) {
  if (value == FShapeStyle) return;
  FShapeStyle = value;
  Changed();
}

void TXvDrawShapeItem::SetBrushType(TXvBrushType value) {
  if (value == FBrushType) return;
  FBrushType = value;
  if (value == btColor) FBrush.setTextureImage(QImage()), FBrush.setStyle(Qt::SolidPattern);
  Changed();
}

void TXvDrawShapeItem::SetPen(const QPen& pen) {
  FPen = pen;
  Changed();
}

void TXvDrawShapeItem::SetPenMode(int mode) {
  FPenMode = mode;
  Changed();
}

void TXvDrawShapeItem::SetBrush(const QBrush& brush) {
  FBrush = brush;
  Changed();
}

void TXvDrawShapeItem::SetRoundWidth(int value) {
  if (value == FRoundWidth) return;
  FRoundWidth = value;
  Changed();
}

void TXvDrawShapeItem::SetRoundHeight(int value) {
  if (value == FRoundHeight) return;
  FRoundHeight = value;
  Changed();
}

void TXvDrawShapeItem::SetPattern(const QImage& pattern) {
  FPattern = pattern;
  Changed();
}

void TXvDrawShapeItem::DrawItem(QPainter& canvas, const QPoint& offset) {
  canvas.save();
  canvas.setPen(FPen);
  QBrush brush = FBrush;
  if (FBrushType == btPattern && !FPattern.isNull()) brush.setTextureImage(FPattern);
  canvas.setBrush(brush);
  const QRect r(offset, size());
  const int w = width(), h = height();
  switch (FShapeStyle) {
    case ssHorzLine: canvas.drawLine(r.left(), r.top() + h / 2, r.left() + r.width(), r.top() + h / 2); break;
    case ssVertLine: canvas.drawLine(r.left() + w / 2, r.top(), r.left() + w / 2, r.top() + r.height()); break;
    case ssRect: canvas.drawRect(r.adjusted(0, 0, -1, -1)); break;
    case ssRoundRect:
      canvas.drawRoundedRect(r.adjusted(0, 0, -1, -1), FRoundWidth / 2.0, FRoundHeight / 2.0);
      break;
    case ssEllipse: canvas.drawEllipse(r.adjusted(0, 0, -1, -1)); break;
  }
  canvas.restore();
}

// ---- selector ------------------------------------------------------------------------

void TXvDrawSelector::Toggle(const QPoint& to) {
  FFrameShown = !FFrameShown;
  FPrevious = to;
  if (FCanvas) FCanvas->update();
}

void TXvDrawSelector::BeginSelect(int x, int y) {
  if (FPendingErase) {
    FFrameShown = false;
    FPendingErase = false;
  }
  FStart = FCurrent = FPrevious = QPoint(x, y);
  FActive = true;
  FSelRect = QRect();
  FFrameShown = true;
  if (FCanvas) FCanvas->update();
}

void TXvDrawSelector::MoveSelect(int x, int y) {
  if (!FActive) return;
  FCurrent = QPoint(x, y);
  FPrevious = FCurrent;
  FFrameShown = true;
  if (FCanvas) FCanvas->update();
}

void TXvDrawSelector::EndSelect(bool keepFrame) {
  if (keepFrame) {
    FPendingErase = true;
  } else {
    FFrameShown = false;
    if (FCanvas) FCanvas->update();
  }
  FActive = false;
  if (std::abs(FStart.x() - FCurrent.x()) > 4 || std::abs(FStart.y() - FCurrent.y()) > 4) {
    FSelRect = QRect(QPoint(std::min(FStart.x(), FCurrent.x()), std::min(FStart.y(), FCurrent.y())),
                     QPoint(std::max(FStart.x(), FCurrent.x()), std::max(FStart.y(), FCurrent.y())));
    if (OnSelect) OnSelect(*this, FSelRect);
  }
}

// ---- page ----------------------------------------------------------------------------

TXvDrawPanel::TXvDrawPanel(QWidget* parent) : QWidget(parent), FSelector(this) {
  FScaleFactor = gScaleOverride > 0 ? gScaleOverride : ScreenDrawScaleFactor();
  setAutoFillBackground(false);
  RegisterDrawClasses();
}

TXvDrawPanel::~TXvDrawPanel() {
  FSelectedItem = nullptr;
  for (TXvDrawItem* item : Items()) item->FPanel = nullptr;
}

int TXvDrawPanel::MMToPixel(int mm) const { return static_cast<int>(Round(mm * FScaleFactor)); }
int TXvDrawPanel::PixelToMM(int px) const { return static_cast<int>(Round(px / FScaleFactor)); }

void TXvDrawPanel::SetMMWidth(int value) {
  FMMWidth = value;
  resize(MMToPixel(value), height());
  FModified = true;
  if (OnResize) OnResize(*this);
}

void TXvDrawPanel::SetMMHeight(int value) {
  FMMHeight = value;
  resize(width(), MMToPixel(value));
  FModified = true;
  if (OnResize) OnResize(*this);
}

void TXvDrawPanel::SetShowGrid(bool value) {
  FShowGrid = value;
  update();
}

void TXvDrawPanel::SetGridColor(TColor value) {
  FGridColor = value;
  update();
}

void TXvDrawPanel::SetOrientation(TXvDrawPanelOrientation value) {
  if (value == FOrientation) return;
  FOrientation = value;
  const int w = FMMWidth, h = FMMHeight;
  if (value == dpoLandscape) {
    SetMMWidth(std::max(w, h));
    SetMMHeight(std::min(w, h));
  } else {
    SetMMWidth(std::min(w, h));
    SetMMHeight(std::max(w, h));
  }
  for (TXvDrawItem* item : Items()) item->ApplyMMBounds();
  SetModified(true);
}

void TXvDrawPanel::SetPageColor(TColor value) {
  FColor = value;
  FModified = true;
  update();
}

void TXvDrawPanel::SetPopupMenu(QMenu* menu) { FPopupMenu = menu; }

QList<TXvDrawItem*> TXvDrawPanel::Items() const {
  QList<TXvDrawItem*> items;
  for (QObject* child : children())
    if (auto* item = qobject_cast<TXvDrawItem*>(child)) items << item;
  return items;
}

void TXvDrawPanel::ItemAdded(TXvDrawItem* item) {
  item->FPanel = this;
}

void TXvDrawPanel::ItemRemoved(TXvDrawItem* item) {
  if (FSelectedItem == item) FSelectedItem = nullptr;
  if (FDragItem == item) FDragItem = nullptr;
}

void TXvDrawPanel::SelectItem(TXvDrawItem* item) {
  if (item == FSelectedItem) return;
  if (FSelectedItem) FSelectedItem->SetSelected(false);
  FSelectedItem = item;
  if (item) item->SetSelected(true);
  if (OnSelectItem) OnSelectItem(*this);
}

void TXvDrawPanel::SetFileName(const QString& name) {
  FFileName = name;
  SetModified(false);
  if (OnFileChange) OnFileChange(*this);
}

void TXvDrawPanel::RemoveItems() {
  SelectItem(nullptr);
  for (TXvDrawItem* item : Items()) {
    item->setParent(nullptr);
    item->FPanel = nullptr;
    delete item;
  }
}

bool TXvDrawPanel::ReadDesign(const QString& fileName) {
  SelectItem(nullptr);
  LoadComponentFromTextFile(*this, fileName);  // the items replaced only when the file read
  return true;
}

bool TXvDrawPanel::LoadFromFile(const QString& fileName) {
  ReadDesign(fileName);
  SetFileName(fileName);
  if (OnResize) OnResize(*this);
  return true;
}

bool TXvDrawPanel::LoadTemplate(const QString& fileName) {
  ReadDesign(fileName);
  SetFileName(QString());
  if (OnResize) OnResize(*this);
  return true;
}

bool TXvDrawPanel::SaveToFile(const QString& fileName) {
  SelectItem(nullptr);
  SaveComponentToTextFile(*this, fileName);
  SetFileName(fileName);
  return true;
}

const QPicture& TXvDrawPanel::DrawToMetafile() {
  // The items are painted onto one bitmap of the page, and the picture holds that bitmap: a
  // picture keeps every bitmap drawn into it as a compressed image, which made a page of many
  // large items take many seconds; every use of the picture draws it at the page's size.
  QImage sheet(size().expandedTo(QSize(1, 1)), QImage::Format_RGB32);
  sheet.fill(ToQColor(FColor));
  QPainter items(&sheet);
  for (TXvDrawItem* item : Items()) item->DrawItem(items, item->pos());
  items.end();
  FPicture = QPicture();
  QPainter p(&FPicture);
  p.drawImage(0, 0, sheet);
  p.end();
  FPicture.setBoundingRect(QRect(0, 0, width(), height()));
  return FPicture;
}

qint64 TXvDrawPanel::DrawPixels() const {
  qint64 pixels = 0;
  for (const TXvDrawItem* item : Items()) pixels += item->DrawPixels();
  return pixels;
}

qint64 TXvDrawPanel::TextChars() const {
  qint64 chars = 0;
  for (const TXvDrawItem* item : Items())
    if (const auto* text = qobject_cast<const TXvDrawTextItem*>(item)) chars += text->Text().size();
  return chars;
}

void TXvDrawPanel::Clear() {
  RemoveItems();
  FModified = true;
}

bool TXvDrawPanel::IsModified() const {
  if (FModified) return true;
  for (TXvDrawItem* item : Items())
    if (item->Modified()) return true;
  return false;
}

void TXvDrawPanel::SetModified(bool value) {
  FModified = value;
  for (TXvDrawItem* item : Items()) item->SetModified(value);
}

void TXvDrawPanel::Loaded() {
  FModified = false;
  for (TXvDrawItem* item : Items()) item->Loaded();
}

std::unique_ptr<TXvDrawPanel> TXvDrawPanel::NewReadingPage() const {
  // What a file does not say stays as this page has it.
  auto page = std::make_unique<TXvDrawPanel>();
  page->FScaleFactor = FScaleFactor;
  page->setFont(font());
  page->FMMWidth = FMMWidth;
  page->FMMHeight = FMMHeight;
  page->resize(size());
  page->FShowGrid = FShowGrid;
  page->FGridColor = FGridColor;
  page->FOrientation = FOrientation;
  page->FColor = FColor;
  page->FPopupMenu = FPopupMenu;
  return page;
}

void TXvDrawPanel::TakeDesign(TXvDrawPanel& read) {
  RemoveItems();
  SetMMWidth(read.FMMWidth);
  SetMMHeight(read.FMMHeight);
  FOrientation = read.FOrientation;  // the sides as read: no turning
  FShowGrid = read.FShowGrid;
  FGridColor = read.FGridColor;
  FColor = read.FColor;
  FPopupMenu = read.FPopupMenu;
  for (TXvDrawItem* item : read.Items()) {
    item->setParent(this);
    item->FPanel = this;
    item->show();
  }
  update();
  Loaded();
}

void TXvDrawPanel::BeginItemDrag(TXvDrawItem* item, const QPoint& pagePoint, bool resizing) {
  FDragItem = item;
  FDragStart = pagePoint;
  FDragRect = item->geometry();
  FDragResizing = resizing;
  update();
}

void TXvDrawPanel::DragItemTo(const QPoint& p) {
  if (!FDragItem) return;
  if (FDragResizing) {
    const int l = FDragRect.left(), t = FDragRect.top();
    const int r = FDragRect.left() + FDragRect.width(), b = FDragRect.top() + FDragRect.height();
    int nl = l, nt = t, nr = r, nb = b;
    switch (FDragItem->HandleIndex()) {
      case 0: nl = p.x(), nt = p.y(); break;
      case 1: nt = p.y(); break;
      case 2: nt = p.y(), nr = p.x(); break;
      case 3: nr = p.x(); break;
      case 4: nr = p.x(), nb = p.y(); break;
      case 5: nb = p.y(); break;
      case 6: nl = p.x(), nb = p.y(); break;
      case 7: nl = p.x(); break;
      default: break;
    }
    // A handle dragged past the opposite side gives the normalised rectangle.
    QRect next(QPoint(std::min(nl, nr), std::min(nt, nb)), QPoint(std::max(nl, nr) - 1, std::max(nt, nb) - 1));
    FDragItem->CheckResize(next);
    FDragRect = next.normalized();
  } else {
    FDragRect.translate(p - FDragStart);
  }
  FDragStart = p;
  update();
}

void TXvDrawPanel::DropItem() {
  if (!FDragItem) return;
  TXvDrawItem* item = FDragItem;
  if (FDragResizing)
    item->setGeometry(FDragRect);
  else
    item->move(FDragRect.topLeft());
  FDragStart = QPoint();
  FDragRect = QRect();
  FDragItem = nullptr;
  item->FResizing = false;
  item->UpdateBounds();
  item->SetModified(true);
  update();
}

void TXvDrawPanel::PaintGrid(QPainter& p) {
  QPen solid(ToQColor(FGridColor), 1, Qt::SolidLine), dotted(ToQColor(FGridColor), 1, Qt::DotLine);
  for (int v = 500;; v += 500) {
    const int x = MMToPixel(v);
    p.setPen(v % 1000 == 0 ? solid : dotted);
    p.drawLine(x, 0, x, height());
    if (x > width()) break;
  }
  for (int v = 500;; v += 500) {
    const int y = MMToPixel(v);
    p.setPen(v % 1000 == 0 ? solid : dotted);
    p.drawLine(0, y, width(), y);
    if (y > height()) break;
  }
}

void TXvDrawPanel::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), ToQColor(FColor));
  if (FShowGrid) PaintGrid(p);
  p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
  p.setBrush(Qt::NoBrush);
  if (!FDragRect.isNull()) {
    p.setPen(QPen(Qt::white, 1));
    p.drawRect(FDragRect.adjusted(0, 0, -1, -1));
  }
  const QRect band = FSelector.Frame();
  if (!band.isNull()) {
    p.setPen(QPen(Qt::white, 1, Qt::DotLine));
    p.drawRect(band);
  }
}

void TXvDrawPanel::mousePressEvent(QMouseEvent* event) {
  SelectItem(nullptr);
  if (event->button() == Qt::LeftButton) {
    const QPoint p = event->position().toPoint();
    FSelector.BeginSelect(p.x(), p.y());
  }
}

void TXvDrawPanel::mouseMoveEvent(QMouseEvent* event) {
  const QPoint p = event->position().toPoint();
  FSelector.MoveSelect(p.x(), p.y());
}

void TXvDrawPanel::mouseReleaseEvent(QMouseEvent*) {
  if (FSelector.Active()) FSelector.EndSelect(false);
}

void TXvDrawPanel::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (OnResize) OnResize(*this);
}

// ---- mount ---------------------------------------------------------------------------

TXvDrawMountPanel::TXvDrawMountPanel(QWidget* parent) : QWidget(parent) {}

void TXvDrawMountPanel::SetDrawPanel(TXvDrawPanel* page) {
  FDrawPanel = page;
  if (page) {
    page->setParent(this);
    page->OnResize = [this](TXvDrawPanel&) { LayOut(); };
    page->show();
  }
  LayOut();
}

void TXvDrawMountPanel::LayOut() {
  if (!FDrawPanel) {
    FPageRect = QRect();
    update();
    return;
  }
  FDrawPanel->move(24, 32);
  FPageRect = FDrawPanel->geometry();
  resize(24 + FDrawPanel->width() + 24, 32 + FDrawPanel->height() + 32);
  update();
}

void TXvDrawMountPanel::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), Qt::white);
  if (!FPageRect.isNull()) {
    p.setPen(QPen(Qt::black, 1));
    p.drawRect(FPageRect.adjusted(-1, -1, 0, 0));
  }
}
