#pragma once
// The post-card design page and its drawing items.
//
// TXvDrawPanel is the page: a paper size in 1/100 mm (MMWidth x MMHeight), the items lying on
// it (child widgets, the lowest first), the one selected item, a millimetre grid, the design's
// file name and change state, and the picture of the whole design (DrawToMetafile). Pixels and
// millimetres follow each other by the page's ScaleFactor (screen pixels per 1/100 mm, fixed at
// creation from the screen; SetDrawScaleFactorOverride fixes it for tests), rounding halves to
// even.
//
// An item (TXvDrawItem: text, picture or shape) keeps its bounds twice: in 1/100 mm, the truth
// the design file and the property pane hold, and in pixels for painting and the mouse. Setting
// a millimetre value moves the pixel bounds; measuring the content (text, picture) sets the pixel
// size and derives the millimetre values again. Every change that alters the design marks the
// item Modified (Locked does not). A selected item paints nine handles; an item is moved or
// resized by dragging it or one of its handles, the page drawing the drag frame.
//
// TXvDrawSelector is the rubber band (an inverted dotted frame); TXvDrawMountPanel the white
// mount the editor shows the page on. Files: XvVCLUtils.h.

#include "customers/photos/VesmarGraphicUtils.h"
#include "platform/rtl/Colors.h"
#include "ui/controls/ImeMode.h"  // TAlignment

#include <QBrush>
#include <QFont>
#include <QImage>
#include <QMenu>
#include <QPen>
#include <QPicture>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>

#include <algorithm>
#include <array>
#include <functional>
#include <memory>

class QMenu;
class TXvDrawPanel;

enum TXvDrawShapeStyle { ssHorzLine, ssVertLine, ssRect, ssRoundRect, ssEllipse };
enum TXvBrushType { btColor, btPattern };
enum TXvDrawPanelOrientation { dpoPortrait, dpoLandscape };

// The most items a page takes, and the longest side of a page (1/100 mm).
constexpr int kDesignMaxItems = 1000;
constexpr int kDesignPageMaxMM = 30000;
// The longest side a picture is kept at (148 mm at about 340 dpi); a larger one is made
// smaller with its proportions, so that a design with pictures stays within what its file
// may hold and reads back.
constexpr int kDesignPictureMaxSide = 2000;
// The tallest letter of a text item, in pixels of the screen the design was made on (the
// file's Font.Height): the editor holds a chosen font to it, the reader refuses a taller one,
// whatever the screen and the page.
constexpr int kDesignMaxFontPixels = 600;
// What one drawing of a design may cost: the pixels of its items' bitmaps (TXvDrawItem::
// DrawPixels). The reader refuses a design beyond it, and no design beyond it is saved, so
// that every design saved reads back; about 140 post cards' worth, drawn in a fraction of a
// second.
constexpr qint64 kDesignMaxDrawPixels = 32LL * 1024 * 1024;
// The characters of all the text items of a design, held likewise: each is measured when it
// is read and laid out at every drawing (a post card holds a few hundred).
constexpr qint64 kDesignMaxTextChars = 100000;

// "水平線", "垂直線", "四角形", "角丸四角形", "円".
QString ShapeStyleName(TXvDrawShapeStyle style);

// The screen pixels per 1/100 mm that new pages take; 0 gives the screen's own again.
void SetDrawScaleFactorOverride(double pixelsPer100thMM);
// The screen's: round(100000 x resolution / (size x 100)) pixels for 1000 mm, over 100000.
double ScreenDrawScaleFactor();

class TXvDrawItem : public QWidget {
  Q_OBJECT
 public:
  // The owner is the page: the item lies on it and tells it of itself.
  explicit TXvDrawItem(TXvDrawPanel* owner);
  ~TXvDrawItem() override;

  virtual QString ClassName() const = 0;

  TXvDrawPanel* Panel() const { return FPanel; }

  int MMLeft() const { return FMM[0]; }
  int MMTop() const { return FMM[1]; }
  int MMWidth() const { return FMM[2]; }
  int MMHeight() const { return FMM[3]; }
  // index 1 left, 2 top, 3 width, 4 height: stores, marks the value set, moves the pixel bounds.
  void SetMM(int index, int value);
  void SetMMLeft(int v) { SetMM(1, v); }
  void SetMMTop(int v) { SetMM(2, v); }
  void SetMMWidth(int v) { SetMM(3, v); }
  void SetMMHeight(int v) { SetMM(4, v); }
  void ApplyMMBounds();
  void FillMMFromPixels();

  bool Transparent() const { return FTransparent; }
  void SetTransparent(bool value);
  int RotateAngle() const { return FRotateAngle; }
  virtual void SetRotateAngle(int value);
  TMirrorType Mirror() const { return FMirror; }
  void SetMirror(TMirrorType value);
  TColor Color() const { return FColor; }
  void SetColor(TColor value);
  // The item's font; it follows the page's until one is set.
  QFont ItemFont() const;
  TColor FontColor() const { return FFontColor; }
  void SetItemFont(const QFont& font, TColor color = clWindowText);
  bool ParentFont() const { return FParentFont; }
  bool Locked() const { return FLocked; }
  void SetLocked(bool value);
  bool AutoSize() const { return FAutoSize; }
  void SetAutoSize(bool value) { FAutoSize = value; }
  // The cursor the item last showed (stored in design files, no further meaning).
  Qt::CursorShape ItemCursor() const { return FCursor; }
  void SetItemCursor(Qt::CursorShape shape);

  bool Selected() const { return FSelected; }
  void SetSelected(bool value);
  bool Modified() const { return FModified; }
  void SetModified(bool value) { FModified = value; }
  bool ShowCenterMark() const { return FShowCenterMark; }
  QRect ContentRect() const { return FContentRect; }
  bool Resizing() const { return FResizing; }
  int HandleIndex() const { return FHandleIndex; }

  // The nine 5 x 5 handle rectangles (0 top-left ... 7 left-middle, 8 centre).
  std::array<QRect, 9> HandleRects() const;
  // The first handle containing the point; false when none does.
  bool HandleAtPos(int x, int y, int& index) const;

  // Paints the content onto the canvas: at (0, 0) on the item itself, at its page position
  // on any other canvas (offset given).
  virtual void DrawItem(QPainter& canvas, const QPoint& offset);
  // The pixels a first drawing of the item makes and turns (a shape's none: it is drawn
  // straight onto the canvas).
  virtual qint64 DrawPixels() const { return 0; }
  // Brings the size and the millimetre values up to date from the content and the pixel bounds.
  virtual void UpdateBounds();
  // May adjust a proposed rectangle while a handle is dragged.
  virtual bool CheckResize(QRect& rect);
  // Reading a design has finished: the change state is cleared.
  virtual void Loaded();

  // The drag the page runs (the mouse drag of the item, or a test).
  void BeginDrag(const QPoint& itemPoint);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void Changed();
  void DrawHandles(QPainter& canvas);

  // What the last drawing of the content was made of, and the turned (and masked) bitmap it
  // gave: drawn again as long as nothing of it changed.
  struct TTurnedKey {
    QString Text, Font;
    QRect Content;
    TColor Color, FontColor;
    TAlignment Alignment;
    int Angle;
    TMirrorType Mirror;
    bool Transparent;
    qint64 Picture;
    bool operator==(const TTurnedKey&) const = default;
  };
  TTurnedKey FTurnedKey{};
  QImage FTurned;

  std::array<int, 4> FMM{};
  std::array<bool, 4> FMMSet{};
  bool FTransparent = true;
  int FRotateAngle = 0;
  TMirrorType FMirror = mtNone;
  TColor FColor = clWindow;
  QFont FFont;
  TColor FFontColor = clWindowText;
  bool FParentFont = true;
  bool FLocked = false;
  bool FAutoSize = true;
  Qt::CursorShape FCursor = Qt::ArrowCursor;
  bool FSelected = false;
  bool FModified = false;
  bool FShowCenterMark = true;
  QRect FContentRect;
  bool FResizing = false;
  int FHandleIndex = 0;
  QPoint FDownPoint;
  bool FDragging = false;
  bool FPressed = false;

 private:
  friend class TXvDrawPanel;
  TXvDrawPanel* FPanel = nullptr;
};

class TXvDrawTextItem : public TXvDrawItem {
  Q_OBJECT
 public:
  explicit TXvDrawTextItem(TXvDrawPanel* owner);
  QString ClassName() const override { return QStringLiteral("TXvDrawTextItem"); }
  const QString& Text() const { return FText; }
  void SetText(const QString& text);
  TAlignment Alignment() const { return FAlignment; }
  void SetAlignment(TAlignment value);
  bool LoadFromTextFile(const QString& fileName);
  void DrawItem(QPainter& canvas, const QPoint& offset) override;
  qint64 DrawPixels() const override;
  void UpdateBounds() override;
  // The font changed: measured again and repainted.
  void FontChanged();

 private:
  QImage RenderedText() const;
  QString FText;
  TAlignment FAlignment = taLeftJustify;
};

class TXvDrawPictureItem : public TXvDrawItem {
  Q_OBJECT
 public:
  explicit TXvDrawPictureItem(TXvDrawPanel* owner);
  QString ClassName() const override { return QStringLiteral("TXvDrawPictureItem"); }
  const QString& PictureTypeStr() const { return FPictureTypeStr; }
  bool Proportional() const { return FProportional; }
  void SetProportional(bool value);
  bool Stretch() const { return FStretch; }
  void SetStretch(bool value);
  const QImage& Picture() const { return FPicture; }
  // The picture changed: the item takes its size (turned by the angle). A picture larger
  // than kDesignPictureMaxSide a side is kept made smaller to it.
  void SetPicture(const QImage& picture);
  bool LoadFromPictureFile(const QString& fileName);
  QRect BaseRect() const { return FBaseRect; }
  void SetRotateAngle(int value) override;
  void DrawItem(QPainter& canvas, const QPoint& offset) override;
  qint64 DrawPixels() const override;
  void UpdateBounds() override;
  bool CheckResize(QRect& rect) override;
  // The resize of a drag: BaseRect follows while the angle is 0.
  void ApplyResize(const QRect& rect);

 private:
  QString FPictureTypeStr;
  bool FProportional = true;
  bool FStretch = true;
  QImage FPicture;
  QRect FBaseRect;
};

class TXvDrawShapeItem : public TXvDrawItem {
  Q_OBJECT
 public:
  explicit TXvDrawShapeItem(TXvDrawPanel* owner);
  QString ClassName() const override { return QStringLiteral("TXvDrawShapeItem"); }
  TXvDrawShapeStyle ShapeStyle() const { return FShapeStyle; }
  void SetShapeStyle(TXvDrawShapeStyle value);
  TXvBrushType BrushType() const { return FBrushType; }
  void SetBrushType(TXvBrushType value);
  // Pen: colour, style (Qt's), width; its mode (pmBlack 0 ... pmCopy 4 ... pmNotXor 15) is
  // stored, drawing always copies.
  const QPen& Pen() const { return FPen; }
  void SetPen(const QPen& pen);
  int PenMode() const { return FPenMode; }
  void SetPenMode(int mode);
  const QBrush& Brush() const { return FBrush; }
  void SetBrush(const QBrush& brush);
  int RoundWidth() const { return FRoundWidth; }
  void SetRoundWidth(int value);
  int RoundHeight() const { return FRoundHeight; }
  void SetRoundHeight(int value);
  const QImage& Pattern() const { return FPattern; }
  void SetPattern(const QImage& pattern);
  void DrawItem(QPainter& canvas, const QPoint& offset) override;

 private:
  TXvDrawShapeStyle FShapeStyle = ssRect;
  TXvBrushType FBrushType = btColor;
  QPen FPen{Qt::black, 1, Qt::SolidLine};
  int FPenMode = 4;  // pmCopy
  QBrush FBrush{Qt::white, Qt::SolidPattern};
  int FRoundWidth = 30;
  int FRoundHeight = 30;
  QImage FPattern;
};

class TXvDrawSelector {
 public:
  explicit TXvDrawSelector(QWidget* canvas = nullptr) : FCanvas(canvas) {}
  void BeginSelect(int x, int y);
  void MoveSelect(int x, int y);
  void EndSelect(bool keepFrame);
  bool Active() const { return FActive; }
  bool PendingErase() const { return FPendingErase; }
  // Normalised: a band drawn up or to the left gives the same rectangle as one drawn down and right.
  QRect SelRect() const { return FSelRect; }
  // The frame on screen now (empty when none).
  QRect Frame() const {
    if (!FFrameShown) return QRect();
    return QRect(QPoint(std::min(FStart.x(), FPrevious.x()), std::min(FStart.y(), FPrevious.y())),
                 QPoint(std::max(FStart.x(), FPrevious.x()), std::max(FStart.y(), FPrevious.y())));
  }
  std::function<void(TXvDrawSelector& sender, const QRect& rect)> OnSelect;

 private:
  void Toggle(const QPoint& to);
  QWidget* FCanvas;
  bool FActive = false;
  bool FPendingErase = false;
  bool FFrameShown = false;
  QPoint FStart, FCurrent, FPrevious;
  QRect FSelRect;
};

class TXvDrawPanel : public QWidget {
  Q_OBJECT
 public:
  explicit TXvDrawPanel(QWidget* parent = nullptr);
  ~TXvDrawPanel() override;

  QString ClassName() const { return QStringLiteral("TXvDrawPanel"); }
  double ScaleFactor() const { return FScaleFactor; }
  int MMToPixel(int mm) const;
  int PixelToMM(int px) const;
  // The longest side of the page, at least a post card's 148 mm, in pixels: the bound of
  // every size on the page that becomes pixels (font heights, line widths, text bitmaps).
  int PixelBound() const { return MMToPixel(std::max({14800, FMMWidth, FMMHeight})); }
  // The pixels a first drawing of the design makes and turns: the sum of its items'.
  qint64 DrawPixels() const;
  // The characters of its text items.
  qint64 TextChars() const;

  int MMWidth() const { return FMMWidth; }
  int MMHeight() const { return FMMHeight; }
  void SetMMWidth(int value);
  void SetMMHeight(int value);
  bool ShowGrid() const { return FShowGrid; }
  void SetShowGrid(bool value);
  TColor GridColor() const { return FGridColor; }
  void SetGridColor(TColor value);
  TXvDrawPanelOrientation Orientation() const { return FOrientation; }
  void SetOrientation(TXvDrawPanelOrientation value);
  TColor PageColor() const { return FColor; }
  void SetPageColor(TColor value);
  QMenu* PopupMenu() const { return FPopupMenu; }
  void SetPopupMenu(QMenu* menu);

  // The items in child order, the lowest first.
  QList<TXvDrawItem*> Items() const;
  TXvDrawItem* SelectedItem() const { return FSelectedItem; }
  void SelectItem(TXvDrawItem* item);
  const QString& FileName() const { return FFileName; }
  void SetFileName(const QString& name);
  bool LoadFromFile(const QString& fileName);
  bool LoadTemplate(const QString& fileName);
  bool SaveToFile(const QString& fileName);
  // The design as a picture of the page's pixel size: the page colour and every item at its
  // place (no grid, frame or handles). Owned by the page, redrawn by the next call.
  const QPicture& DrawToMetafile();
  void Clear();
  bool IsModified() const;
  void SetModified(bool value);
  // Reading a design has finished (the page's and every item's change state cleared).
  void Loaded();
  // A hidden page of this one's scale and font that a design is read into first, and the
  // taking over of such a page's design: its paper, settings and items replace this page's
  // (unmodified, as read).
  std::unique_ptr<TXvDrawPanel> NewReadingPage() const;
  void TakeDesign(TXvDrawPanel& read);

  TXvDrawSelector& Selector() { return FSelector; }
  QPoint DragStart() const { return FDragStart; }
  QRect DragRect() const { return FDragRect; }
  // The item drag: begun by the item at a page point; each move gives the mouse's page point;
  // the drop applies the frame (normalised) to the item.
  void BeginItemDrag(TXvDrawItem* item, const QPoint& pagePoint, bool resizing);
  void DragItemTo(const QPoint& pagePoint);
  void DropItem();

  std::function<void(TXvDrawPanel&)> OnSelectItem;
  std::function<void(TXvDrawPanel&)> OnFileChange;
  std::function<void(TXvDrawPanel&)> OnResize;

  // Called by an item when it is made on this page.
  void ItemAdded(TXvDrawItem* item);
  void ItemRemoved(TXvDrawItem* item);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void PaintGrid(QPainter& p);
  void RemoveItems();
  bool ReadDesign(const QString& fileName);
  int FMMWidth = 0;
  int FMMHeight = 0;
  bool FShowGrid = true;
  TColor FGridColor = clSilver;
  TXvDrawPanelOrientation FOrientation = dpoPortrait;
  TColor FColor = clWhite;
  QPointer<QMenu> FPopupMenu;
  double FScaleFactor = 0.0378;
  QPointer<TXvDrawItem> FSelectedItem;
  QPicture FPicture;
  QString FFileName;
  bool FModified = false;
  TXvDrawSelector FSelector;
  QPointer<TXvDrawItem> FDragItem;
  QPoint FDragStart;
  QRect FDragRect;
  bool FDragResizing = false;
};

class TXvDrawMountPanel : public QWidget {
  Q_OBJECT
 public:
  explicit TXvDrawMountPanel(QWidget* parent = nullptr);
  TXvDrawPanel* DrawPanel() const { return FDrawPanel; }
  void SetDrawPanel(TXvDrawPanel* page);
  QRect PageRect() const { return FPageRect; }
  void LayOut();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QPointer<TXvDrawPanel> FDrawPanel;
  QRect FPageRect;
};
