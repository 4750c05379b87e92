#pragma once
// TFormDrawPanelProperty ("キャンバスのプロパティ"): the design page's colour, grid and
// orientation, edited straight on the page.

#include "mail/design/XvCustomToolFm.h"

class QCheckBox;
class QGroupBox;
class QRadioButton;
class TXvDrawPanel;

class TFormDrawPanelProperty : public TFormCustomTool {
  Q_OBJECT
 public:
  explicit TFormDrawPanelProperty(QWidget* parent = nullptr);

  TXvDrawPanel* Panel() const { return FPanel; }
  void SetPanel(TXvDrawPanel* page);
  // Shows the page's values (at binding and after every change the editor makes).
  void RefreshPanel();

  QGroupBox* GroupBackground = nullptr;
  TColorSwatch* ShapeBackGround = nullptr;
  QCheckBox* CBoxShowGrid = nullptr;
  TColorSwatch* ShapeGridColor = nullptr;
  QGroupBox* GroupOrientation = nullptr;
  QRadioButton* RadioPortrait = nullptr;
  QRadioButton* RadioLandScape = nullptr;
  // The paper's sketch: 25 x 33 at (180, 18) upright, 33 x 25 at (176, 20) lying.
  QFrame* ShapeOrientation = nullptr;

 private:
  void PlaceSketch();
  TXvDrawPanel* FPanel = nullptr;
  bool FShowing = false;
};
