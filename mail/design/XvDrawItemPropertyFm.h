#pragma once
// TFormDrawItemProperty ("アイテムのプロパティ"): the selected item's values, edited straight on
// the item: lock, position and size in millimetres, background, the sheet of its kind (text,
// picture, shape), turning and mirroring.

#include "mail/design/XvCustomToolFm.h"

#include <functional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QTabWidget;
class TNValEdit;
class TXvDrawItem;
class TXvSpinEdit;

class TFormDrawItemProperty : public TFormCustomTool {
  Q_OBJECT
 public:
  explicit TFormDrawItemProperty(QWidget* parent = nullptr);

  TXvDrawItem* Item() const { return FItem; }
  // Binds the item (none: the empty sheet, the groups disabled) and shows its values.
  void SetItem(TXvDrawItem* item);
  // Runs after each change made here (the editor leaves it empty).
  std::function<void(TFormDrawItemProperty&)> OnChange;

  QTabWidget* PageControl = nullptr;
  QCheckBox* CBoxLocked = nullptr;
  QGroupBox* GroupPosition = nullptr;
  TNValEdit* NBoxMMLeft = nullptr;
  TNValEdit* NBoxMMTop = nullptr;
  TNValEdit* NBoxMMWidth = nullptr;
  TNValEdit* NBoxMMHeight = nullptr;
  QGroupBox* GroupBackground = nullptr;
  TColorSwatch* ShapeBackGround = nullptr;
  QCheckBox* CBoxTransparent = nullptr;
  QStackedWidget* Sheets = nullptr;
  QWidget* SheetText = nullptr;
  QWidget* SheetPicture = nullptr;
  QWidget* SheetShape = nullptr;
  QWidget* SheetEmpty = nullptr;
  // text
  QPlainTextEdit* MBoxText = nullptr;
  QLabel* LabelFont = nullptr;
  QPushButton* ButtonBrowseFont = nullptr;
  QPushButton* ButtonLeft = nullptr;
  QPushButton* ButtonRight = nullptr;
  QPushButton* ButtonCenter = nullptr;
  // picture
  QLabel* ImagePreview = nullptr;
  QPushButton* ButtonBrowsePicture = nullptr;
  QCheckBox* CBoxProportional = nullptr;
  // shape
  QComboBox* ComboShapeStyle = nullptr;
  QGroupBox* GroupPen = nullptr;
  TColorSwatch* ShapePen = nullptr;
  QComboBox* ComboPenStyle = nullptr;
  TXvSpinEdit* SBoxPenWidth = nullptr;
  QGroupBox* GroupBrush = nullptr;
  QRadioButton* RadioColor = nullptr;
  TColorSwatch* ShapeBrush = nullptr;
  QComboBox* ComboBrushStyle = nullptr;
  QRadioButton* RadioPattern = nullptr;
  QLabel* ImagePattern = nullptr;
  QPushButton* ButtonBrowsePattern = nullptr;
  // details
  QGroupBox* GroupRotate = nullptr;
  QComboBox* ComboRotate = nullptr;
  TXvSpinEdit* SBoxRotateAngle = nullptr;
  QLabel* LabelDegree = nullptr;
  QGroupBox* RadioMirror = nullptr;
  QRadioButton* RadioMirrorButtons[3] = {};

 private:
  QWidget* BuildTextSheet();
  QWidget* BuildPictureSheet();
  QWidget* BuildShapeSheet();
  void ApplyLockedEnabling();
  void ShowBrushControls();
  void Changed();
  void SetMMFromBox(TNValEdit* box, int index);

  TXvDrawItem* FItem = nullptr;
  bool FShowing = false;
  bool FBackgroundOn = false;
};
