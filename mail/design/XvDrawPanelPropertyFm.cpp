/*
 * Builds the tool form for a page's background colour, grid and orientation, and keeps it in step
 * with the bound page. Edits go straight from the widget handlers to the page through FPanel, with
 * no confirming step. Values come back through RefreshPanel, which raises FShowing so that the
 * grid and orientation handlers don't write them to the page again. While no page is bound, the
 * handlers change nothing but the form itself.
 */
#include "mail/design/XvDrawPanelPropertyFm.h"

#include "mail/design/XvDrawClasses.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QRadioButton>
#include <QVBoxLayout>

TFormDrawPanelProperty::TFormDrawPanelProperty(QWidget* parent)
    : TFormCustomTool(QStringLiteral("キャンバスのプロパティ"), parent) {
  setObjectName(QStringLiteral("FormDrawPanelProperty"));
  auto* layout = new QVBoxLayout(Body);
  layout->setContentsMargins(4, 4, 4, 4);
  GroupBackground = new QGroupBox(QStringLiteral("背景"), Body);
  GroupBackground->setObjectName(QStringLiteral("GroupBackground"));
  GroupBackground->setFixedHeight(80);
  // The tag tells the colour handler shared by both swatches what to set: 1 the page colour, 2 the
  // grid colour.
  ShapeBackGround = new TColorSwatch(1, GroupBackground);
  ShapeBackGround->setObjectName(QStringLiteral("ShapeBackGround"));
  ShapeBackGround->move(12, 22);
  CBoxShowGrid = new QCheckBox(QStringLiteral("グリッドを表示"), GroupBackground);
  CBoxShowGrid->setObjectName(QStringLiteral("CBoxShowGrid"));
  CBoxShowGrid->move(12, 50);
  CBoxShowGrid->adjustSize();
  ShapeGridColor = new TColorSwatch(2, GroupBackground);
  ShapeGridColor->setObjectName(QStringLiteral("ShapeGridColor"));
  ShapeGridColor->move(150, 50);
  layout->addWidget(GroupBackground);
  GroupOrientation = new QGroupBox(QStringLiteral("用紙方向"), Body);
  GroupOrientation->setObjectName(QStringLiteral("GroupOrientation"));
  GroupOrientation->setFixedHeight(64);
  RadioPortrait = new QRadioButton(QStringLiteral("縦向き"), GroupOrientation);
  RadioPortrait->setObjectName(QStringLiteral("RadioPortrait"));
  RadioPortrait->move(12, 18);
  RadioPortrait->adjustSize();
  RadioLandScape = new QRadioButton(QStringLiteral("横向き"), GroupOrientation);
  RadioLandScape->setObjectName(QStringLiteral("RadioLandScape"));
  RadioLandScape->move(12, 40);
  RadioLandScape->adjustSize();
  ShapeOrientation = new QFrame(GroupOrientation);
  ShapeOrientation->setObjectName(QStringLiteral("ShapeOrientation"));
  ShapeOrientation->setFrameShape(QFrame::Box);
  ShapeOrientation->setAutoFillBackground(true);
  QPalette pal = ShapeOrientation->palette();
  pal.setColor(QPalette::Window, Qt::white);
  ShapeOrientation->setPalette(pal);
  layout->addWidget(GroupOrientation);
  layout->addStretch(1);
  GroupBackground->setMinimumWidth(200);
  // The lying sketch reaches furthest right, to 176 + 33 = 209, so a width of 215 keeps it inside
  // the group.
  GroupOrientation->setMinimumWidth(215);

  auto colorChosen = [this](TColorSwatch& swatch, TColor color) {
    if (!FPanel) return;
    if (swatch.Tag() == 1)
      FPanel->SetPageColor(color);
    else
      FPanel->SetGridColor(color);
  };
  ShapeBackGround->OnColorChosen = colorChosen;
  ShapeGridColor->OnColorChosen = colorChosen;
  connect(CBoxShowGrid, &QCheckBox::toggled, this, [this](bool on) {
    ShapeGridColor->setVisible(on);
    if (FPanel && !FShowing) FPanel->SetShowGrid(on);
  });
  // Switching between the radios toggles both, so this runs twice per switch; it reads the state
  // of RadioPortrait instead of the signal's argument, and both runs give the same orientation.
  auto orientation = [this] {
    if (FPanel && !FShowing) FPanel->SetOrientation(RadioPortrait->isChecked() ? dpoPortrait : dpoLandscape);
    PlaceSketch();
  };
  connect(RadioPortrait, &QRadioButton::toggled, this, orientation);
  connect(RadioLandScape, &QRadioButton::toggled, this, orientation);
  PlaceSketch();
}

// With a null page the widgets keep the values they last showed, as RefreshPanel returns at once.
void TFormDrawPanelProperty::SetPanel(TXvDrawPanel* page) {
  FPanel = page;
  RefreshPanel();
}

void TFormDrawPanelProperty::PlaceSketch() {
  if (RadioLandScape->isChecked())
    ShapeOrientation->setGeometry(176, 20, 33, 25);
  else
    ShapeOrientation->setGeometry(180, 18, 25, 33);
}

void TFormDrawPanelProperty::RefreshPanel() {
  if (!FPanel) return;
  // setChecked fires the toggled handlers at once, so the flag has to be up before the first
  // widget is set and stay up until the last.
  FShowing = true;
  (FPanel->Orientation() == dpoPortrait ? RadioPortrait : RadioLandScape)->setChecked(true);
  ShapeBackGround->SetColor(FPanel->PageColor());
  CBoxShowGrid->setChecked(FPanel->ShowGrid());
  // Set here as well, since toggled isn't emitted when the box already has the page's value: a
  // first page without a grid would otherwise leave the swatch visible.
  ShapeGridColor->setVisible(FPanel->ShowGrid());
  ShapeGridColor->SetColor(FPanel->GridColor());
  PlaceSketch();
  FShowing = false;
}
