#pragma once
// TFrameTool: a side-panel frame with a title bar that collapses it to the bar, expands it
// again and closes (hides) it. Two-phase creation: construct, then Init() (Loaded), so that
// derived frames are recoloured in a remote session after their own controls exist.
// TFrameTools: the main window's plain list of open tool frames.

#include "ui/controls/XvButton.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

class TFrameTool : public QWidget {
  Q_OBJECT
 public:
  explicit TFrameTool(QWidget* parent = nullptr);
  void Init() { Loaded(); }

  TXvPanel* PanelTitle = nullptr;
  TXvButton* ButtonResize = nullptr;
  TXvButton* ButtonClose = nullptr;

  const QString& Title() const { return FTitle; }
  void SetTitle(const QString& text);
  bool Expanded() const { return FExpanded; }
  void SetExpanded(bool value);
  bool CanClose() const { return FCanClose; }
  void SetCanClose(bool value);
  bool CanExpand() const { return FCanExpand; }
  void SetCanExpand(bool value);
  bool TitleVisible() const { return FTitleVisible; }
  void SetTitleVisible(bool value);
  TColor Color() const { return FColor; }
  void SetColor(TColor value) { FColor = value, update(); }

  void ButtonResizeClick(QObject* sender);
  void ButtonCloseClick(QObject* sender);

 protected:
  virtual void Loaded();
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void PlaceTitle();

  QString FTitle;
  bool FExpanded = true;
  bool FCanClose = false;
  bool FCanExpand = false;
  bool FTitleVisible = true;
  int ExpandedHeight = 0;
  TColor FColor = 0x7E9A50;
};

using TFrameTools = QList<QPointer<TFrameTool>>;
