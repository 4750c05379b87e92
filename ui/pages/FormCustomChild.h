#pragma once
// TFormCustomChild: the base of every page shown inside the main window. It gives each page
// the same frame: the tool bar of large buttons with a Back button to the page it came from
// and a Help button, the title line, the hint line, and the client area below them that the
// page fills with its own controls. Pages are opened by the one show routine ShowPage,
// which refuses a page whose own check (CanShowPage) fails and shows the message page with
// the page's reason instead.
//
// Creation is in two phases: the constructor builds the frame (and raises the main
// window's cover panel "しばらくお待ちください..."); a derived page builds its controls in its
// own constructor; Init() then runs Loaded (plain colours in a remote session) and
// FormCreate, both virtual. Pages are single instances made on first use by their global
// accessors (CreateChildPage) and live until the program ends.
//
// Where the pages live and how the cover is drawn belong to the page host, which the main
// window installs (SetPageHost); without one (tests of single pages) a page is a top-level
// window. The host keeps one page in front at a time; the page brought to the front becomes
// the active page and gets FormActivate, the one it replaces FormDeactivate.
//
// Hints: a control's hint is "short|long" (SetControlHint): the short part is its tooltip,
// the long part its status tip. While a page is active and [ToolBar] ShowToolHint is on,
// the status tips of its controls appear on the hint line; the tooltips of the tool
// buttons are then off.

#include "platform/rtl/Colors.h"
#include "ui/controls/XvButton.h"

#include <QLabel>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <cstdint>

#include <functional>

class TFormCustomChild;

// Where pages are placed and how the cover panel shows: the main window.
class TPageHost {
 public:
  virtual ~TPageHost() = default;
  virtual QWidget* PageParent() = 0;  // the parent of every page
  virtual void ShowCover() = 0;
  virtual void HideCover() = 0;
  // Makes the page visible in front of the others (the previous front page is hidden).
  virtual void BringPageToFront(QWidget* page) = 0;
};
void SetPageHost(TPageHost* host);  // nullptr: no host
TPageHost* PageHost();

// The hook through which the main window learns that a page became active (sender: the
// page); empty until the main window sets it.
extern std::function<void(QObject* Sender)> OnPageActivated;
// The hook of the Help buttons: shows the help topic of a context number; empty until a
// help system is installed.
extern std::function<void(int HelpContext)> OnHelpContext;

// The help-context number of a control (0 when none was set); tool buttons are arranged by it.
void SetHelpContext(QWidget* control, int helpContext);
int HelpContextOf(const QWidget* control);
// A control's hint "short|long" (or one text for both).
void SetControlHint(QWidget* control, const QString& hint);
QString ControlHint(const QWidget* control);
// A control that opens a page or dialog of another part through a hook: enabled with its
// hint when the hook is set; else disabled, its hint naming the part that is not built yet
// (NotBuiltHint). Gives connected.
bool ApplyHookState(QWidget* control, bool connected, const QString& hint, const QString& missingPart);
// "<hint>（<part>が組み込まれるまで使用できません）", or the part's sentence alone.
QString NotBuiltHint(const QString& hint, const QString& missingPart);
// A label's colour (its background), kept so that the remote-session colours can find it.
void SetLabelColor(QLabel* label, TColor color);
TColor LabelColor(const QLabel* label);  // clNone when never set

class TFormCustomChild : public QWidget {
  Q_OBJECT
 public:
  explicit TFormCustomChild(QWidget* parent = nullptr);
  ~TFormCustomChild() override;

  // Second phase of the creation.
  void Init();

  // The form's caption (the page's name, used by the Back buttons of other pages).
  QString Caption() const { return windowTitle(); }
  void SetCaption(const QString& text) { setWindowTitle(text); }

  TXvPanel* ToolBar = nullptr;
  QLabel* ImageBG = nullptr;
  TXvButton* ButtonBack = nullptr;
  TXvButton* ButtonHelp = nullptr;
  QLabel* LabelTitle = nullptr;
  QLabel* LabelHint = nullptr;
  QLabel* ImageHint = nullptr;
  QWidget* ClientArea = nullptr;  // the page's own controls go here

  int HelpContext = 0;       // the page's help topic
  bool TipsPending = true;   // until the main window first chose the tool-panel sheet
  QString NotAvailableText;  // why CanShowPage refused

  bool Creating() const { return FCreating; }
  bool ShowHelpButton() const { return FShowHelpButton; }
  bool ButtonsArranged() const { return FButtonsArranged; }
  QWidget* BackPage() const { return FBackPage; }
  const QString& Title() const { return FTitle; }

  void ShowPageAgain();
  void SetBackPage(QWidget* Page);
  void SetTitle(const QString& Text);
  void SetShowHelpButton(bool Flag);

  // Reloads what the page shows: StoresChanged when a watched store changed since the page
  // read it, then UpdatePage. Called after every ShowPage and on the page a Back button
  // returns to.
  virtual void RefreshPage();
  // The stores (StoreChanges.h) that the page shows and other pages save: each call adds to
  // the page's list (the period-page bases watch the settled slips, kStoreSlips, for every
  // page of theirs). A page notes their marks when it reads them (NoteStoresRead);
  // WatchedStoresChanged is true once one has moved since, and RefreshPage then calls
  // StoresChanged, where the page reads again (the base only notes the marks).
  void WatchStores(const QStringList& stores);
  const QStringList& WatchedStores() const { return FWatchedStores; }
  bool WatchedStoresChanged() const;
  void NoteStoresRead();
  virtual void StoresChanged();
  virtual void UpdateToolBar();
  virtual void ArrangeToolButtons();
  virtual void ApplyAltColors();
  virtual void UpdatePage() {}
  virtual QString GetPageKey() const { return objectName(); }
  // True for the pages that work on the customer at the counter (the reception page and the
  // reservation books): the main window brings its customer sheet forward for them.
  virtual bool UsesCustomerTool() const { return false; }
  // False (after setting NotAvailableText) when the page may not be opened on this PC.
  virtual bool CanShowPage() { return true; }

  // Handlers.
  virtual void FormCreate();
  virtual void FormActivate();
  virtual void FormDeactivate();
  virtual void ButtonBackClick(QObject* Sender);
  virtual void ButtonHelpClick(QObject* Sender);
  void ApplicationHint(const QString& hint);

  // The tool buttons in their arranged order, left to right.
  QList<TXvButton*> ToolButtonsInOrder() const;

 protected:
  virtual void Loaded();
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void RealignToolBar();
  bool FShowHelpButton = false;
  bool FCreating = false;
  QPointer<QWidget> FBackPage;
  bool FButtonsArranged = false;
  bool FHintInstalled = false;  // the hint line follows the status tips
  QString FTitle;
  QList<QPointer<TXvButton>> FToolOrder;
  QStringList FWatchedStores;
  uint64_t FStoresRead = 0;  // the watched stores' marks when the page last read them
};

// The one way to open a page. BackPage may be empty (no Back button).
void ShowPage(TFormCustomChild* Page, QWidget* BackPage);
// Makes a page (or any form) visible in front and the active page.
void BringPageToFront(QWidget* page);
// The page in front, or nullptr.
QWidget* ActivePage();

// Constructs a page with the page host's parent and runs its second phase.
template <class T>
T* CreateChildPage() {
  TPageHost* host = PageHost();
  auto* page = new T(host ? host->PageParent() : nullptr);
  page->Init();
  return page;
}
