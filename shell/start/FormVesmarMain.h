#pragma once
// TFormVesmarMain: the one main window of Vesmar_J. It hosts every page (TFormCustomChild)
// in its client area, one in front at a time, and covers the area with the panel
// "しばらくお待ちください..." while a page is made or shown.
//
// This is the window's frame: the client area with the cover panel, the column for the
// main command buttons (PanelMainButtons, filled by the command set), the status bar and
// the error handler of the application. FormCreate and FormShow are virtual so the command
// set, timers and shut-down can be added in their own units.

#include "ui/pages/FormCustomChild.h"

#include <QLabel>
#include <QMainWindow>
#include <QPointer>
#include <QWidget>

#include <exception>

class TFormVesmarMain : public QMainWindow, public TPageHost {
  Q_OBJECT
 public:
  explicit TFormVesmarMain(QWidget* parent = nullptr);
  ~TFormVesmarMain() override;
  // Second phase: FormCreate.
  void Init();

  QWidget* PanelMainButtons = nullptr;  // the column of command buttons
  QWidget* PanelClient = nullptr;       // the pages live here
  QLabel* PanelWait = nullptr;          // the cover panel
  QLabel* LabelStatus = nullptr;

  // TPageHost
  QWidget* PageParent() override { return PanelClient; }
  void ShowCover() override;
  void HideCover() override;
  void BringPageToFront(QWidget* page) override;
  QWidget* FrontPage() const { return FFrontPage; }

  // The child-page activation hook.
  virtual void PageActivated(QObject* Sender);
  // A second start asked for this window: show it normally and bring it to the foreground.
  void BringToFront();
  // Every error not handled elsewhere: logged and shown, and the program goes on.
  virtual void ApplicationEvents1Exception(const std::exception& error);

  virtual void FormCreate();
  virtual void FormShow();
  virtual void FormDestroy();
  // The page shown first (the today pages take this over).
  virtual void ShowStartPage();

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void FitPages();
  QPointer<QWidget> FFrontPage;
  bool FShown = false;
};

// The main window, or nullptr.
extern TFormVesmarMain* FormVesmarMain;

// The system facts as a small HTML document (the start page until the today pages exist).
QString SystemInformationHtml();
