#pragma once
// The design editor's tool panes: TFormCustomTool, a borderless pane with a title bar that folds
// it to the bar and a button that hides it, placed inside the editor's tab pages; and the colour
// swatch the panes share (a click asks for a colour).

#include "platform/rtl/Colors.h"

#include <QFrame>
#include <QString>
#include <QWidget>

#include <functional>

class QLabel;
class QToolButton;
class QVBoxLayout;
class TCustomIniFile;

class TColorSwatch : public QFrame {
  Q_OBJECT
 public:
  explicit TColorSwatch(int tag, QWidget* parent = nullptr);
  int Tag() const { return FTag; }
  TColor Color() const { return FColor; }
  void SetColor(TColor value);
  // A left click: the colour dialog with the swatch's colour; on OK the swatch takes the colour
  // and this runs with it.
  std::function<void(TColorSwatch&, TColor)> OnColorChosen;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  int FTag;
  TColor FColor = clWhite;
};

class TFormCustomTool : public QWidget {
  Q_OBJECT
 public:
  explicit TFormCustomTool(const QString& title, QWidget* parent = nullptr);

  const QString& Title() const { return FTitle; }
  void SetTitle(const QString& text);
  bool Expanded() const { return FExpanded; }
  // Folded: only the title bar, its height remembered; unfolded: the height back.
  void SetExpanded(bool value);
  TCustomIniFile* IniFile() const { return FIniFile; }
  // Stores the settings file; when given, LoadSettings runs.
  void SetIniFile(TCustomIniFile* iniFile);
  virtual void LoadSettings() {}

  QWidget* PanelTitle = nullptr;
  QLabel* LabelTitle = nullptr;
  QToolButton* ButtonExpand = nullptr;
  QToolButton* ButtonClose = nullptr;
  // The pane's own controls go into Body.
  QWidget* Body = nullptr;

  static constexpr int TitleHeight = 25;

 private:
  QString FTitle;
  bool FExpanded = true;
  int FKeptMinimum = 0, FKeptMaximum = QWIDGETSIZE_MAX;
  TCustomIniFile* FIniFile = nullptr;
};
