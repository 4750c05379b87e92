/*
 * Builds a property pane with two tabs that shows the values of one item and writes the user's
 * edits straight into it. SetItem chooses the item, fills the controls and turns to the sheet for
 * its kind. The handlers connected while the pane is built then change FItem and report through
 * Changed(), which calls OnChange. FShowing is on while code fills the controls, so that the
 * signals this causes are not taken for edits. Several lists and button groups are read by
 * position, as an angle, an enum value or a table entry, so their order is part of the logic.
 */
#include "mail/design/XvDrawItemPropertyFm.h"

#include "mail/design/XvDrawClasses.h"
#include "mail/design/XvGalleryUtils.h"
#include "ui/controls/NValEdit.h"
#include "ui/controls/VesmarDialogs.h"
#include "ui/controls/XvSpinEdit.h"

#include <QButtonGroup>
#include <QFontInfo>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabWidget>
#include <QVBoxLayout>

#include <cmath>

namespace {

// The seven pen styles of the list, in its order (the last, inside frame, draws as solid).
const Qt::PenStyle kListPenStyles[] = {Qt::SolidLine,      Qt::DashLine, Qt::DotLine,  Qt::DashDotLine,
                                   Qt::DashDotDotLine, Qt::NoPen,    Qt::SolidLine};
// The eight brush styles of the list, in its order.
const Qt::BrushStyle kListBrushStyles[] = {Qt::SolidPattern, Qt::NoBrush,      Qt::HorPattern,   Qt::VerPattern,
                                       Qt::FDiagPattern, Qt::BDiagPattern, Qt::CrossPattern, Qt::DiagCrossPattern};

// Draws the sample line for one entry of the pen list, whose entries have no text. Qt::NoPen
// leaves the picture plain white.
QIcon PenStyleIcon(Qt::PenStyle style) {
  QPixmap pixmap(80, 14);
  pixmap.fill(Qt::white);
  QPainter p(&pixmap);
  p.setPen(QPen(Qt::black, 1, style));
  p.drawLine(0, 7, 80, 7);
  return QIcon(pixmap);
}

// Draws the sample for one entry of the brush list. Qt::NoBrush would give an empty white box, so
// that entry gets words instead.
QIcon BrushStyleIcon(Qt::BrushStyle style) {
  QPixmap pixmap(80, 14);
  pixmap.fill(Qt::white);
  QPainter p(&pixmap);
  if (style == Qt::NoBrush) {
    p.drawText(pixmap.rect(), Qt::AlignCenter, QStringLiteral("(塗りなし)"));
  } else {
    p.fillRect(pixmap.rect(), QBrush(Qt::black, style));
  }
  return QIcon(pixmap);
}

// Makes one of the four position and size boxes. Its two decimals match the item's unit, a
// hundredth of what the box shows, so no digit is lost between them.
TNValEdit* NewMMBox(QWidget* parent, const char* name) {
  auto* box = new TNValEdit(parent);
  box->setObjectName(QString::fromLatin1(name));
  box->SetMaxDigits(7);
  box->SetFixDecimal(2);
  box->setFixedWidth(72);
  return box;
}

// Finds the list position of a pen style. The search stops before the seventh entry, which repeats
// Qt::SolidLine, so a solid pen shows as entry 0 even when it was chosen through entry 6. A style
// outside the list also gives 0.
int PenStyleIndex(Qt::PenStyle style) {
  for (int i = 0; i < 6; ++i)
    if (kListPenStyles[i] == style) return i;
  return 0;
}

// Finds the list position of a brush style. A style the list lacks, such as Qt::TexturePattern,
// falls back to 0, the solid one.
int BrushStyleIndex(Qt::BrushStyle style) {
  for (int i = 0; i < 8; ++i)
    if (kListBrushStyles[i] == style) return i;
  return 0;
}

// Fits an image into a label's box without enlarging it: for a box of 160 x 100, an image of 400 x
// 200 becomes 160 x 80, while one of 50 x 40 stays as it is. A null image gives a null pixmap,
// which empties the label.
QPixmap Thumb(const QImage& image, QSize box) {
  if (image.isNull()) return QPixmap();
  return QPixmap::fromImage(image.size().width() <= box.width() && image.size().height() <= box.height()
                                ? image
                                : image.scaled(box, Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

// A tab's content in a scroll area of its own: a pane lower than the content scrolls, and
// no group is pressed over the next.
QScrollArea* Scrolled(QWidget* content) {
  auto* area = new QScrollArea;
  area->setFrameShape(QFrame::NoFrame);
  // The content takes the width of the area, which is why the horizontal bar can be off; without
  // this it would keep its own size and could be cut at the right.
  area->setWidgetResizable(true);
  area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The area becomes the content's parent here, and the tab widget later becomes the area's, so
  // neither needs to be deleted by hand.
  area->setWidget(content);
  return area;
}

}  // namespace

// Creates the controls of both tabs first, then connects the edits that belong to no single sheet,
// and last shows the state without an item. The sheets for text, picture and shape come from their
// own Build methods, which connect their own edits. SetItem touches controls of both tabs and of
// the three sheets, so it can't be called before they exist.
TFormDrawItemProperty::TFormDrawItemProperty(QWidget* parent)
    : TFormCustomTool(QStringLiteral("アイテムのプロパティ"), parent) {
  setObjectName(QStringLiteral("FormDrawItemProperty"));
  auto* outer = new QVBoxLayout(Body);
  outer->setContentsMargins(2, 2, 2, 2);
  PageControl = new QTabWidget(Body);
  PageControl->setObjectName(QStringLiteral("PageControl"));
  outer->addWidget(PageControl);

  // 標準
  auto* standard = new QWidget;
  auto* sl = new QVBoxLayout(standard);
  sl->setContentsMargins(4, 4, 4, 4);
  CBoxLocked = new QCheckBox(QStringLiteral("変更を禁止する"), standard);
  CBoxLocked->setObjectName(QStringLiteral("CBoxLocked"));
  sl->addWidget(CBoxLocked);
  GroupPosition = new QGroupBox(QStringLiteral("位置と大きさ"), standard);
  GroupPosition->setObjectName(QStringLiteral("GroupPosition"));
  auto* pg = new QGridLayout(GroupPosition);
  NBoxMMLeft = NewMMBox(GroupPosition, "NBoxMMLeft");
  NBoxMMTop = NewMMBox(GroupPosition, "NBoxMMTop");
  NBoxMMWidth = NewMMBox(GroupPosition, "NBoxMMWidth");
  NBoxMMHeight = NewMMBox(GroupPosition, "NBoxMMHeight");
  pg->addWidget(new QLabel(QStringLiteral("X"), GroupPosition), 0, 0);
  pg->addWidget(NBoxMMLeft, 0, 1);
  pg->addWidget(new QLabel(QStringLiteral("Y"), GroupPosition), 0, 2);
  pg->addWidget(NBoxMMTop, 0, 3);
  pg->addWidget(new QLabel(QStringLiteral("W"), GroupPosition), 1, 0);
  pg->addWidget(NBoxMMWidth, 1, 1);
  pg->addWidget(new QLabel(QStringLiteral("H"), GroupPosition), 1, 2);
  pg->addWidget(NBoxMMHeight, 1, 3);
  sl->addWidget(GroupPosition);
  GroupBackground = new QGroupBox(QStringLiteral("背景"), standard);
  GroupBackground->setObjectName(QStringLiteral("GroupBackground"));
  auto* bg = new QHBoxLayout(GroupBackground);
  ShapeBackGround = new TColorSwatch(1, GroupBackground);
  ShapeBackGround->setObjectName(QStringLiteral("ShapeBackGround"));
  bg->addWidget(new QLabel(QStringLiteral("背景色"), GroupBackground));
  bg->addWidget(ShapeBackGround);
  CBoxTransparent = new QCheckBox(QStringLiteral("背景を透明にする"), GroupBackground);
  CBoxTransparent->setObjectName(QStringLiteral("CBoxTransparent"));
  bg->addWidget(CBoxTransparent);
  bg->addStretch(1);
  sl->addWidget(GroupBackground);
  Sheets = new QStackedWidget(standard);
  Sheets->setObjectName(QStringLiteral("Sheets"));
  SheetText = BuildTextSheet();
  SheetPicture = BuildPictureSheet();
  SheetShape = BuildShapeSheet();
  SheetEmpty = new QWidget;
  SheetEmpty->setObjectName(QStringLiteral("SheetEmpty"));
  // The first sheet added, the text one, becomes current at once, before the handler below is
  // connected.
  for (QWidget* w : {SheetText, SheetPicture, SheetShape, SheetEmpty}) Sheets->addWidget(w);
  // The pane is as large as the kind of item shown needs, not as the largest kind.
  connect(Sheets, &QStackedWidget::currentChanged, this, [this](int current) {
    // A stacked widget takes the largest size hint of its pages, but counts a page with the
    // Ignored policy as zero. Giving Preferred to the current page alone makes its needs decide
    // the size.
    for (int i = 0; i < Sheets->count(); ++i)
      Sheets->widget(i)->setSizePolicy(i == current ? QSizePolicy::Preferred : QSizePolicy::Ignored,
                                       i == current ? QSizePolicy::Preferred : QSizePolicy::Ignored);
    Sheets->updateGeometry();
  });
  // This goes from the text sheet to the empty one and so runs the handler above for the first
  // time. Connected later, the handler would miss it and the pane would start at the size of the
  // largest sheet.
  Sheets->setCurrentWidget(SheetEmpty);
  sl->addWidget(Sheets, 1);
  PageControl->addTab(Scrolled(standard), QStringLiteral("標準"));

  // 詳細
  auto* detail = new QWidget;
  auto* dl = new QVBoxLayout(detail);
  dl->setContentsMargins(4, 4, 4, 4);
  GroupRotate = new QGroupBox(QStringLiteral("回転"), detail);
  GroupRotate->setObjectName(QStringLiteral("GroupRotate"));
  auto* rl = new QHBoxLayout(GroupRotate);
  ComboRotate = new QComboBox(GroupRotate);
  ComboRotate->setObjectName(QStringLiteral("ComboRotate"));
  // The first four positions times 90 are the angle, and position 4 means a free angle. The
  // handler below and SetItem both count on this order.
  ComboRotate->addItems({QStringLiteral("なし"), QStringLiteral("90度"), QStringLiteral("180度"), QStringLiteral("270度"),
                         QStringLiteral("角度を指定")});
  SBoxRotateAngle = new TXvSpinEdit(GroupRotate);
  SBoxRotateAngle->setObjectName(QStringLiteral("SBoxRotateAngle"));
  SBoxRotateAngle->SetMinValue(0);
  SBoxRotateAngle->SetMaxValue(360);
  LabelDegree = new QLabel(QStringLiteral("度"), GroupRotate);
  rl->addWidget(ComboRotate);
  rl->addWidget(SBoxRotateAngle);
  rl->addWidget(LabelDegree);
  rl->addStretch(1);
  dl->addWidget(GroupRotate);
  RadioMirror = new QGroupBox(QStringLiteral("反転"), detail);
  RadioMirror->setObjectName(QStringLiteral("RadioMirror"));
  auto* ml = new QVBoxLayout(RadioMirror);
  auto* mirrors = new QButtonGroup(this);
  const QString mirrorNames[] = {QStringLiteral("なし"), QStringLiteral("横に反転"), QStringLiteral("縦に反転")};
  for (int i = 0; i < 3; ++i) {
    RadioMirrorButtons[i] = new QRadioButton(mirrorNames[i], RadioMirror);
    // The id is cast to TMirrorType when clicked, and SetItem uses the item's mirror value as the
    // index of the button, so the captions must keep the order of that enum.
    mirrors->addButton(RadioMirrorButtons[i], i);
    ml->addWidget(RadioMirrorButtons[i]);
  }
  dl->addWidget(RadioMirror);
  dl->addStretch(1);
  PageControl->addTab(Scrolled(detail), QStringLiteral("詳細"));

  // Edits.
  connect(CBoxLocked, &QCheckBox::toggled, this, [this](bool on) {
    // SetItem also changes this box, and that must not be written back to the item. After a real
    // click the other groups have to follow the new state at once, hence ApplyLockedEnabling.
    if (FShowing || !FItem) return;
    FItem->SetLocked(on);
    ApplyLockedEnabling();
    Changed();
  });
  // The numbers are the index that SetMMFromBox hands to the item's SetMM: 1 left, 2 top, 3 width,
  // 4 height.
  const std::pair<TNValEdit*, int> boxes[] = {{NBoxMMLeft, 1}, {NBoxMMTop, 2}, {NBoxMMWidth, 3}, {NBoxMMHeight, 4}};
  for (const auto& [box, tag] : boxes) {
    // Plain copies, because a lambda can't portably capture the names of a structured binding
    // before C++20.
    TNValEdit* b = box;
    const int t = tag;
    connect(b, &QLineEdit::editingFinished, this, [this, b, t] { SetMMFromBox(b, t); });
    // Enter sends editingFinished as well as returnPressed, so SetMMFromBox runs twice. Once the
    // item holds the value, the second run finds no difference and reports nothing.
    connect(b, &QLineEdit::returnPressed, this, [this, b, t] { SetMMFromBox(b, t); });
  }
  ShapeBackGround->OnColorChosen = [this](TColorSwatch&, TColor color) {
    if (!FItem) return;
    FItem->SetColor(color);
    Changed();
  };
  connect(CBoxTransparent, &QCheckBox::toggled, this, [this](bool on) {
    if (FShowing || !FItem) return;
    FItem->SetTransparent(on);
    Changed();
  });
  // QComboBox::activated comes from the user's choice and not from setCurrentIndex. Position 3,
  // for example, sets 270 degrees at once. Position 4 changes nothing in the item yet: it shows
  // the angle box with the present angle and leaves the change to that box.
  connect(ComboRotate, &QComboBox::activated, this, [this](int index) {
    if (FShowing || !FItem) return;
    const bool free = index == 4;
    SBoxRotateAngle->setVisible(free);
    LabelDegree->setVisible(free);
    if (free) {
      // SetValue can send valueChanged, whose handler would write the angle back and report a
      // change although the user has entered none.
      FShowing = true;
      SBoxRotateAngle->SetValue(FItem->RotateAngle());
      FShowing = false;
      return;
    }
    FItem->SetRotateAngle(index * 90);
    Changed();
  });
  // Runs for each new value of the box, so the item turns while the user steps through the angles.
  connect(SBoxRotateAngle, &QSpinBox::valueChanged, this, [this](int value) {
    if (FShowing || !FItem) return;
    FItem->SetRotateAngle(value);
    Changed();
  });
  connect(mirrors, &QButtonGroup::idClicked, this, [this](int id) {
    if (FShowing || !FItem) return;
    FItem->SetMirror(static_cast<TMirrorType>(id));
    Changed();
  });
  SetItem(nullptr);
}

// Builds the sheet for a text item: the text itself, its font and its alignment. The sheet has no
// parent when returned; the constructor hands it to Sheets, which then owns it. The handlers look
// up FItem when they run, so one sheet serves whichever text item is shown.
QWidget* TFormDrawItemProperty::BuildTextSheet() {
  auto* sheet = new QWidget;
  sheet->setObjectName(QStringLiteral("SheetText"));
  auto* l = new QVBoxLayout(sheet);
  l->setContentsMargins(0, 0, 0, 0);
  auto* group = new QGroupBox(QStringLiteral("文章"), sheet);
  auto* gl = new QVBoxLayout(group);
  MBoxText = new QPlainTextEdit(group);
  MBoxText->setObjectName(QStringLiteral("MBoxText"));
  gl->addWidget(MBoxText, 1);
  auto* fontRow = new QHBoxLayout;
  LabelFont = new QLabel(group);
  LabelFont->setObjectName(QStringLiteral("LabelFont"));
  ButtonBrowseFont = new QPushButton(QStringLiteral("フォント..."), group);
  ButtonBrowseFont->setObjectName(QStringLiteral("ButtonBrowseFont"));
  ButtonBrowseFont->setToolTip(QStringLiteral("フォントを変更します"));
  fontRow->addWidget(LabelFont, 1);
  fontRow->addWidget(ButtonBrowseFont);
  gl->addLayout(fontRow);
  auto* alignRow = new QHBoxLayout;
  auto* aligns = new QButtonGroup(this);
  // The position becomes the button's id, and a click casts that id to TAlignment. Right therefore
  // comes before centre, as in that enum; sorting the buttons by their look would swap the two
  // alignments.
  const std::pair<QPushButton**, QString> buttons[] = {
      {&ButtonLeft, QStringLiteral("左寄せ")}, {&ButtonRight, QStringLiteral("右寄せ")}, {&ButtonCenter, QStringLiteral("中央")}};
  int tag = 0;
  for (const auto& [slot, caption] : buttons) {
    auto* b = new QPushButton(caption, group);
    b->setCheckable(true);
    aligns->addButton(b, tag++);
    alignRow->addWidget(b);
    *slot = b;
  }
  ButtonLeft->setObjectName(QStringLiteral("ButtonLeft"));
  ButtonRight->setObjectName(QStringLiteral("ButtonRight"));
  ButtonCenter->setObjectName(QStringLiteral("ButtonCenter"));
  gl->addLayout(alignRow);
  l->addWidget(group);
  connect(MBoxText, &QPlainTextEdit::textChanged, this, [this] {
    auto* t = qobject_cast<TXvDrawTextItem*>(FItem);
    if (FShowing || !t) return;
    QString text = MBoxText->toPlainText();
    // The edit gives line ends as LF while the item keeps CR LF, so "a", LF, "b" is stored as four
    // characters. SetItem does the reverse.
    text.replace(u'\n', QLatin1String("\r\n"));
    t->SetText(text);
    Changed();
  });
  connect(ButtonBrowseFont, &QPushButton::clicked, this, [this] {
    if (!FItem) return;
    // The dialog works on a copy, so cancelling it leaves the item's font as it was.
    QFont font = FItem->ItemFont();
    if (!Dialogs().SelectFont(QStringLiteral("フォントの選択"), font)) return;
    // The reader's limit, so that the design reads back (a file keeps the height in pixels).
    const int pixels = font.pixelSize() > 0 ? font.pixelSize() : QFontInfo(font).pixelSize();
    // A font set in points has a pixelSize() of -1, so in that case the size was taken from
    // QFontInfo, which gives the size really used on screen. A font of exactly the limit passes
    // unchanged.
    if (pixels > kDesignMaxFontPixels) {
      font.setPixelSize(kDesignMaxFontPixels);
      Dialogs().MessageDlg(QStringLiteral("文字の大きさは %1 ピクセルまでです。%1 ピクセルにしました。").arg(kDesignMaxFontPixels),
                           TMsgDlgType::mtInformation, mbOK);
    }
    // The dialog gives a font without a colour, so the item's present font colour is handed back
    // with it.
    FItem->SetItemFont(font, FItem->FontColor());
    if (auto* t = qobject_cast<TXvDrawTextItem*>(FItem)) t->FontChanged();
    LabelFont->setText(FItem->ItemFont().family());
    Changed();
  });
  connect(aligns, &QButtonGroup::idClicked, this, [this](int id) {
    auto* t = qobject_cast<TXvDrawTextItem*>(FItem);
    if (FShowing || !t) return;
    t->SetAlignment(static_cast<TAlignment>(id));
    Changed();
  });
  return sheet;
}

// Builds the sheet for a picture item: a preview, the button that loads another file and the
// switch for keeping the proportions. As with the text sheet, the constructor passes the result to
// Sheets, which owns it from then on.
QWidget* TFormDrawItemProperty::BuildPictureSheet() {
  auto* sheet = new QWidget;
  sheet->setObjectName(QStringLiteral("SheetPicture"));
  auto* l = new QVBoxLayout(sheet);
  l->setContentsMargins(0, 0, 0, 0);
  auto* group = new QGroupBox(QStringLiteral("画像"), sheet);
  auto* gl = new QVBoxLayout(group);
  ImagePreview = new QLabel(group);
  ImagePreview->setObjectName(QStringLiteral("ImagePreview"));
  // SetItem and the load handler use this size as the box for Thumb. Being fixed, it does not
  // change with the picture shown.
  ImagePreview->setFixedSize(160, 100);
  ImagePreview->setAlignment(Qt::AlignCenter);
  ImagePreview->setFrameShape(QFrame::Box);
  gl->addWidget(ImagePreview, 0, Qt::AlignHCenter);
  ButtonBrowsePicture = new QPushButton(QStringLiteral("画像を変更"), group);
  ButtonBrowsePicture->setObjectName(QStringLiteral("ButtonBrowsePicture"));
  CBoxProportional = new QCheckBox(QStringLiteral("縦横比を固定"), group);
  CBoxProportional->setObjectName(QStringLiteral("CBoxProportional"));
  gl->addWidget(ButtonBrowsePicture);
  gl->addWidget(CBoxProportional);
  gl->addStretch(1);
  l->addWidget(group);
  connect(ButtonBrowsePicture, &QPushButton::clicked, this, [this] {
    auto* pic = qobject_cast<TXvDrawPictureItem*>(FItem);
    if (!pic) return;
    QString fileName;
    const QString filter = QStringLiteral("画像ファイル|%1|全てのファイル|*.*").arg(GraphicMask().toLower());
    if (!Dialogs().OpenFileDialog(QStringLiteral("画像の選択"), filter, fileName)) return;
    // When loading fails, the handler stops after the message: the preview keeps its picture and
    // no change is reported.
    if (!pic->LoadFromPictureFile(fileName)) {
      ShowError(QStringLiteral("画像ファイル %1 を読み込めませんでした。\n画像のファイルを確かめてください。").arg(fileName));
      return;
    }
    ImagePreview->setPixmap(Thumb(pic->Picture(), ImagePreview->size()));
    Changed();
  });
  connect(CBoxProportional, &QCheckBox::toggled, this, [this](bool on) {
    auto* pic = qobject_cast<TXvDrawPictureItem*>(FItem);
    if (FShowing || !pic) return;
    pic->SetProportional(on);
    Changed();
  });
  return sheet;
}

// Builds the sheet for a shape item: its form, its pen, and a filling that is either a colour with
// a style or a bitmap pattern. A handler takes a copy of the item's pen, alters one property and
// sets it again, so the other properties of the pen survive.
QWidget* TFormDrawItemProperty::BuildShapeSheet() {
  auto* sheet = new QWidget;
  sheet->setObjectName(QStringLiteral("SheetShape"));
  auto* l = new QVBoxLayout(sheet);
  l->setContentsMargins(0, 0, 0, 0);
  auto* styleRow = new QHBoxLayout;
  ComboShapeStyle = new QComboBox(sheet);
  ComboShapeStyle->setObjectName(QStringLiteral("ComboShapeStyle"));
  // The handler casts the list position to the style and SetItem uses the style as the position,
  // so the list must follow the enum from its first value without gaps.
  for (int s = ssHorzLine; s <= ssEllipse; ++s) ComboShapeStyle->addItem(ShapeStyleName(static_cast<TXvDrawShapeStyle>(s)));
  styleRow->addWidget(new QLabel(QStringLiteral("形状"), sheet));
  styleRow->addWidget(ComboShapeStyle, 1);
  l->addLayout(styleRow);
  GroupPen = new QGroupBox(QStringLiteral("線"), sheet);
  GroupPen->setObjectName(QStringLiteral("GroupPen"));
  auto* pl = new QGridLayout(GroupPen);
  ShapePen = new TColorSwatch(2, GroupPen);
  ShapePen->setObjectName(QStringLiteral("ShapePen"));
  ComboPenStyle = new QComboBox(GroupPen);
  ComboPenStyle->setObjectName(QStringLiteral("ComboPenStyle"));
  ComboPenStyle->setIconSize(QSize(80, 14));
  // The entries carry a picture and no text. Their position is the index into kListPenStyles, so
  // the list must be filled from that table in its order.
  for (Qt::PenStyle s : kListPenStyles) ComboPenStyle->addItem(PenStyleIcon(s), QString());
  SBoxPenWidth = new TXvSpinEdit(GroupPen);
  SBoxPenWidth->setObjectName(QStringLiteral("SBoxPenWidth"));
  SBoxPenWidth->SetMinValue(1);
  SBoxPenWidth->SetMaxValue(100);
  pl->addWidget(ShapePen, 0, 0);
  pl->addWidget(ComboPenStyle, 0, 1, 1, 2);
  pl->addWidget(new QLabel(QStringLiteral("太さ"), GroupPen), 1, 0);
  pl->addWidget(SBoxPenWidth, 1, 1);
  l->addWidget(GroupPen);
  GroupBrush = new QGroupBox(QStringLiteral("塗り"), sheet);
  GroupBrush->setObjectName(QStringLiteral("GroupBrush"));
  auto* fl = new QGridLayout(GroupBrush);
  RadioColor = new QRadioButton(QStringLiteral("色"), GroupBrush);
  RadioColor->setObjectName(QStringLiteral("RadioColor"));
  ShapeBrush = new TColorSwatch(3, GroupBrush);
  ShapeBrush->setObjectName(QStringLiteral("ShapeBrush"));
  ComboBrushStyle = new QComboBox(GroupBrush);
  ComboBrushStyle->setObjectName(QStringLiteral("ComboBrushStyle"));
  ComboBrushStyle->setIconSize(QSize(80, 14));
  for (Qt::BrushStyle s : kListBrushStyles) ComboBrushStyle->addItem(BrushStyleIcon(s), QString());
  RadioPattern = new QRadioButton(QStringLiteral("パターン"), GroupBrush);
  RadioPattern->setObjectName(QStringLiteral("RadioPattern"));
  ImagePattern = new QLabel(GroupBrush);
  ImagePattern->setObjectName(QStringLiteral("ImagePattern"));
  ImagePattern->setFixedSize(40, 40);
  ImagePattern->setFrameShape(QFrame::Box);
  ButtonBrowsePattern = new QPushButton(QStringLiteral("参照..."), GroupBrush);
  ButtonBrowsePattern->setObjectName(QStringLiteral("ButtonBrowsePattern"));
  fl->addWidget(RadioColor, 0, 0);
  fl->addWidget(ShapeBrush, 0, 1);
  fl->addWidget(ComboBrushStyle, 0, 2);
  fl->addWidget(RadioPattern, 1, 0);
  fl->addWidget(ImagePattern, 1, 1);
  fl->addWidget(ButtonBrowsePattern, 1, 2);
  l->addWidget(GroupBrush);
  l->addStretch(1);

  // Casts FItem anew at each call, since the item shown changes during the life of the sheet. It
  // gives null without an item or for another kind of item. The handlers capture it by value
  // because they outlive this method.
  auto shapeOf = [this] { return qobject_cast<TXvDrawShapeItem*>(FItem); };
  connect(ComboShapeStyle, &QComboBox::activated, this, [this, shapeOf](int index) {
    if (TXvDrawShapeItem* s = shapeOf()) {
      s->SetShapeStyle(static_cast<TXvDrawShapeStyle>(index));
      Changed();
    }
  });
  // Needs no FShowing test, as activated isn't sent when SetItem sets the index. Entry 6 stores
  // Qt::SolidLine, just as entry 0 does.
  connect(ComboPenStyle, &QComboBox::activated, this, [this, shapeOf](int index) {
    if (TXvDrawShapeItem* s = shapeOf()) {
      QPen pen = s->Pen();
      pen.setStyle(kListPenStyles[index]);
      s->SetPen(pen);
      Changed();
    }
  });
  // Unlike activated, valueChanged is also sent when code sets the value, so FShowing has to be
  // tested here.
  connect(SBoxPenWidth, &QSpinBox::valueChanged, this, [this, shapeOf](int value) {
    TXvDrawShapeItem* s = shapeOf();
    if (FShowing || !s) return;
    QPen pen = s->Pen();
    pen.setWidth(value);
    s->SetPen(pen);
    Changed();
  });
  ShapePen->OnColorChosen = [this, shapeOf](TColorSwatch&, TColor color) {
    if (TXvDrawShapeItem* s = shapeOf()) {
      QPen pen = s->Pen();
      pen.setColor(ToQColor(color));
      s->SetPen(pen);
      Changed();
    }
  };
  ShapeBrush->OnColorChosen = [this, shapeOf](TColorSwatch&, TColor color) {
    if (TXvDrawShapeItem* s = shapeOf()) {
      // The brush's bitmap goes; the colour with the list's style.
      const Qt::BrushStyle style = kListBrushStyles[std::max(0, ComboBrushStyle->currentIndex())];
      s->SetBrush(QBrush(ToQColor(color), style));
      Changed();
    }
  };
  connect(ComboBrushStyle, &QComboBox::activated, this, [this, shapeOf](int index) {
    if (TXvDrawShapeItem* s = shapeOf()) {
      // The brush is built from colour and style alone, so a texture in the old brush is not
      // carried over.
      s->SetBrush(QBrush(s->Brush().color(), kListBrushStyles[index]));
      Changed();
    }
  });
  connect(ButtonBrowsePattern, &QPushButton::clicked, this, [this, shapeOf] {
    TXvDrawShapeItem* s = shapeOf();
    if (!s) return;
    QString fileName;
    if (!Dialogs().OpenFileDialog(QStringLiteral("パターンの選択"), QStringLiteral("ビットマップ(*.bmp)|*.bmp"), fileName)) return;
    const QImage pattern(fileName);
    // A side of 1024 pixels is still accepted and 1025 is not. A bitmap that is too large gets the
    // same message as an unreadable one, and in both cases the item and the preview stay as they
    // were.
    if (pattern.isNull() || pattern.width() > 1024 || pattern.height() > 1024) {
      ShowError(QStringLiteral("ビットマップ %1 を読み込めませんでした。\nファイルを確かめてください。").arg(fileName));
      return;
    }
    ImagePattern->setPixmap(Thumb(pattern, ImagePattern->size()));
    s->SetPattern(pattern);
    Changed();
  });
  // Shared by both radio buttons. When one is switched on, the other is already off, so the state
  // of RadioColor alone tells the type. While SetItem fills the sheet this returns at once, which
  // is why SetItem calls ShowBrushControls itself.
  auto brushType = [this, shapeOf] {
    TXvDrawShapeItem* s = shapeOf();
    if (FShowing || !s) return;
    s->SetBrushType(RadioColor->isChecked() ? btColor : btPattern);
    ImagePattern->setPixmap(Thumb(s->Pattern(), ImagePattern->size()));
    ShowBrushControls();
    Changed();
  };
  // A switch between the two buttons sends two toggled signals, one off and one on. Acting on the
  // "on" signal alone gives one change instead of two.
  connect(RadioColor, &QRadioButton::toggled, this, [brushType](bool on) {
    if (on) brushType();
  });
  connect(RadioPattern, &QRadioButton::toggled, this, [brushType](bool on) {
    if (on) brushType();
  });
  return sheet;
}

// Shows the controls of the chosen filling and hides those of the other. It reads the radio
// button, not the item, so the button must be set before the call.
void TFormDrawItemProperty::ShowBrushControls() {
  const bool color = RadioColor->isChecked();
  ShapeBrush->setVisible(color);
  ComboBrushStyle->setVisible(color);
  ImagePattern->setVisible(!color);
  ButtonBrowsePattern->setVisible(!color);
}

// Tells the owner of the pane that the item has been edited. Handlers call it after writing to the
// item, so OnChange finds the new values there; without a receiver nothing happens.
void TFormDrawItemProperty::Changed() {
  if (OnChange) OnChange(*this);
}

// Writes one of the four boxes to the item, with index choosing the measure: 1 left, 2 top, 3
// width, 4 height. The box can also finish editing when it merely loses the focus, so an equal
// value returns early; otherwise tabbing through the boxes would count as a change.
void TFormDrawItemProperty::SetMMFromBox(TNValEdit* box, int index) {
  if (FShowing || !FItem) return;
  // Rounds instead of cutting off: 1.15 * 100 in double is slightly below 115, and a plain cast
  // would make it 114.
  const int value = static_cast<int>(std::lround(static_cast<double>(box->Value()) * 100));
  const int current = index == 1 ? FItem->MMLeft() : index == 2 ? FItem->MMTop() : index == 3 ? FItem->MMWidth() : FItem->MMHeight();
  if (value == current) return;
  FItem->SetMM(index, value);
  Changed();
}

// Enables the groups according to the item's lock. CBoxLocked is left out on purpose of the list,
// because a locked item could otherwise not be unlocked here. The background group also needs
// FBackgroundOn, which SetItem sets for text and picture items, so SetItem must decide it before
// calling this.
void TFormDrawItemProperty::ApplyLockedEnabling() {
  const bool editable = FItem && !FItem->Locked();
  for (QWidget* w : {static_cast<QWidget*>(GroupPosition), SheetText, SheetPicture, SheetShape,
                     static_cast<QWidget*>(GroupRotate), static_cast<QWidget*>(RadioMirror)})
    w->setEnabled(editable);
  GroupBackground->setEnabled(editable && FBackgroundOn);
}

// Shows an item, or the empty state for null, and makes it the target of later edits. FItem
// changes first and FShowing covers the whole filling, because setting a control can send the same
// signals as the user does; without the flag, half-filled controls could be written into the new
// item.
void TFormDrawItemProperty::SetItem(TXvDrawItem* item) {
  FItem = item;
  FShowing = true;
  if (!item) {
    CBoxLocked->setChecked(false);
    CBoxLocked->setEnabled(false);
    for (QWidget* w : {static_cast<QWidget*>(GroupPosition), static_cast<QWidget*>(GroupBackground),
                       static_cast<QWidget*>(GroupRotate), static_cast<QWidget*>(RadioMirror)})
      w->setEnabled(false);
    Sheets->setCurrentWidget(SheetEmpty);
    FShowing = false;
    return;
  }
  CBoxLocked->setEnabled(true);
  CBoxLocked->setChecked(item->Locked());
  GroupPosition->setEnabled(true);
  // Starts as off for each item; the text and picture branches turn it on. A shape therefore keeps
  // the background group disabled, even right after a text item.
  FBackgroundOn = false;
  // The item counts in hundredths and the box shows whole units, so 1050 appears as 10.50.
  // SetMMFromBox multiplies by 100 again.
  NBoxMMLeft->SetValue(item->MMLeft() / 100.0L);
  NBoxMMTop->SetValue(item->MMTop() / 100.0L);
  NBoxMMWidth->SetValue(item->MMWidth() / 100.0L);
  NBoxMMHeight->SetValue(item->MMHeight() / 100.0L);
  const int angle = item->RotateAngle();
  SBoxRotateAngle->SetValue(angle);
  const bool right = angle % 90 == 0;
  // 270 gives position 3, and 360 gives 4 % 4 = 0, the entry for no rotation. An angle such as 45
  // is no multiple of 90 and gives position 4, with the angle box visible.
  ComboRotate->setCurrentIndex(right ? angle / 90 % 4 : 4);
  SBoxRotateAngle->setVisible(!right);
  LabelDegree->setVisible(!right);
  // The clamp keeps the index within the three buttons, whatever mirror value the item holds.
  RadioMirrorButtons[std::clamp(static_cast<int>(item->Mirror()), 0, 2)]->setChecked(true);
  if (auto* t = qobject_cast<TXvDrawTextItem*>(item)) {
    FBackgroundOn = true;
    ShapeBackGround->SetColor(item->Color());
    CBoxTransparent->setChecked(item->Transparent());
    QString text = t->Text();
    // Reverses the conversion made when the text is edited, so the edit works with plain LF.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    MBoxText->setPlainText(text);
    LabelFont->setText(t->ItemFont().family());
    (t->Alignment() == taRightJustify ? ButtonRight : t->Alignment() == taCenter ? ButtonCenter : ButtonLeft)->setChecked(true);
    Sheets->setCurrentWidget(SheetText);
  } else if (auto* pic = qobject_cast<TXvDrawPictureItem*>(item)) {
    FBackgroundOn = true;
    ShapeBackGround->SetColor(item->Color());
    CBoxTransparent->setChecked(item->Transparent());
    ImagePreview->setPixmap(Thumb(pic->Picture(), ImagePreview->size()));
    CBoxProportional->setChecked(pic->Proportional());
    Sheets->setCurrentWidget(SheetPicture);
  } else if (auto* s = qobject_cast<TXvDrawShapeItem*>(item)) {
    // Setting these lists sends no activated signal, but the width box and the radio buttons below
    // can send theirs; FShowing stops those handlers.
    ComboShapeStyle->setCurrentIndex(s->ShapeStyle());
    ComboPenStyle->setCurrentIndex(PenStyleIndex(s->Pen().style()));
    SBoxPenWidth->SetValue(s->Pen().width());
    ShapePen->SetColor(FromQColor(s->Pen().color()));
    ComboBrushStyle->setCurrentIndex(BrushStyleIndex(s->Brush().style()));
    ShapeBrush->SetColor(FromQColor(s->Brush().color()));
    ImagePattern->setPixmap(Thumb(s->Pattern(), ImagePattern->size()));
    (s->BrushType() == btColor ? RadioColor : RadioPattern)->setChecked(true);
    // Has to follow the radio button just set. Its toggled handler does not do this here, as it
    // returns while FShowing is on, and no signal comes at all if the button was already checked.
    ShowBrushControls();
    Sheets->setCurrentWidget(SheetShape);
  } else {
    Sheets->setCurrentWidget(SheetEmpty);
  }
  // Comes after the branches because it uses the FBackgroundOn they decide.
  ApplyLockedEnabling();
  FShowing = false;
  // Moving the focus can make a box finish its editing after FShowing is off. By then the boxes
  // hold the new item's own values, so SetMMFromBox finds nothing to change.
  if (PageControl->isVisible()) PageControl->setFocus();
}
