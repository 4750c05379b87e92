/*
 * Builds the common frame of the pages and runs the switch from one page to another. ShowPage asks
 * the page whether it may open, brings it to the front, gives it its Back button and has it
 * refresh, with the host's cover up meanwhile. BringPageToFront keeps the one active page and
 * tells the old and the new page of the change; the active page then puts status tips on its hint
 * line. Tool buttons are sorted once after FormCreate and placed again whenever their captions,
 * visibility or the bar's size change.
 */
#include "ui/pages/FormCustomChild.h"

#include "core/settings/VesmarEnvironments.h"
#include "core/support/StoreChanges.h"
#include "platform/sys/XvWTSUtils.h"
#include "ui/pages/FormMessage.h"

#include <QEvent>
#include <QPalette>
#include <QStatusTipEvent>
#include <QTabBar>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>

std::function<void(QObject* Sender)> OnPageActivated;
std::function<void(int HelpContext)> OnHelpContext;

namespace {

// Not owned: the host must be taken out with SetPageHost(nullptr) before it is destroyed.
TPageHost* GPageHost = nullptr;
QPointer<QWidget> GActivePage;

// Dynamic property names, which let any widget carry these values without a class of its own.
const char* const kHelpContext = "VesmarHelpContext";
const char* const kHint = "VesmarHint";
const char* const kLabelColor = "VesmarLabelColor";

bool ShowToolHintSetting() { return Environment ? Environment->ShowToolHint : true; }
bool RemoteSession() { return WTSInfo().RemoteSession; }

void Paint(QWidget* w, TColor color) {
  QPalette p = w->palette();
  p.setColor(QPalette::Window, ToQColor(color));
  w->setPalette(p);
  w->setAutoFillBackground(true);
}

// "A|B" gives "A" here and "B" in LongHint; without a bar both give the whole text.
QString ShortHint(const QString& hint) {
  const int bar = hint.indexOf(u'|');
  return bar < 0 ? hint : hint.left(bar);
}

QString LongHint(const QString& hint) {
  const int bar = hint.indexOf(u'|');
  return bar < 0 ? hint : hint.mid(bar + 1);
}

TXvButton* NewToolButton(QWidget* parent, const char* name, const QString& caption) {
  auto* b = new TXvButton(parent);
  b->setObjectName(QString::fromLatin1(name));
  b->SetCaption(caption);
  b->resize(75, 65);
  return b;
}

void RemoteButtonColors(TXvButton* b) {
  b->SetColor(clSilver);
  b->SetFocusColor(0xFF0000);
  b->Font().Color = clWhite;
  b->SetRectColor(0xFF0000);
  b->SetFocusRectColor(0x800000);
}

}  // namespace

void SetPageHost(TPageHost* host) { GPageHost = host; }
TPageHost* PageHost() { return GPageHost; }

void SetHelpContext(QWidget* control, int helpContext) { control->setProperty(kHelpContext, helpContext); }
int HelpContextOf(const QWidget* control) { return control->property(kHelpContext).toInt(); }

void SetControlHint(QWidget* control, const QString& hint) {
  control->setProperty(kHint, hint);
  control->setToolTip(ShortHint(hint));
  control->setStatusTip(LongHint(hint));
}

QString ControlHint(const QWidget* control) { return control->property(kHint).toString(); }

QString NotBuiltHint(const QString& hint, const QString& missingPart) {
  const QString why = missingPart + QStringLiteral("が組み込まれるまで使用できません");
  // The reason goes at the end, so with a "short|long" hint it lands in the long part: the tooltip
  // stays short and the status tip explains.
  return hint.isEmpty() ? why : hint + QStringLiteral("（") + why + QStringLiteral("）");
}

bool ApplyHookState(QWidget* control, bool connected, const QString& hint, const QString& missingPart) {
  // The control may be null; the answer is still passed through.
  if (!control) return connected;
  control->setEnabled(connected);
  SetControlHint(control, connected ? hint : NotBuiltHint(hint, missingPart));
  return connected;
}

void SetLabelColor(QLabel* label, TColor color) {
  label->setProperty(kLabelColor, static_cast<qlonglong>(color));
  Paint(label, color);
}

TColor LabelColor(const QLabel* label) {
  const QVariant v = label->property(kLabelColor);
  // An unset property is told from a stored 0, which is a colour too.
  return v.isValid() ? static_cast<TColor>(v.toLongLong()) : clNone;
}

// ---- the page ----

TFormCustomChild::TFormCustomChild(QWidget* parent) : QWidget(parent) {
  TipsPending = true;
  // The constructor leaves the cover up; ShowPage lowers it once the page is in front and
  // refreshed.
  if (GPageHost) GPageHost->ShowCover();
  FCreating = true;
  setObjectName(QStringLiteral("FormCustomChild"));
  Paint(this, 0xEAEAEA);

  ToolBar = new TXvPanel(this);
  ToolBar->setObjectName(QStringLiteral("ToolBar"));
  ToolBar->setFixedHeight(65);
  ToolBar->SetColor(clBtnFace);
  ToolBar->SetBevelOuter(bvNone);
  ToolBar->installEventFilter(this);
  ImageBG = new QLabel(ToolBar);
  ImageBG->setObjectName(QStringLiteral("ImageBG"));
  ButtonBack = NewToolButton(ToolBar, "ButtonBack", QStringLiteral("戻る"));
  ButtonBack->OnClick = [this](QObject* sender) { ButtonBackClick(sender); };
  ButtonHelp = NewToolButton(ToolBar, "ButtonHelp", QStringLiteral("説明"));
  ButtonHelp->OnClick = [this](QObject* sender) { ButtonHelpClick(sender); };
  SetHelpContext(ButtonHelp, std::numeric_limits<int>::max());  // always the last tool button

  LabelTitle = new QLabel(this);
  LabelTitle->setObjectName(QStringLiteral("LabelTitle"));
  LabelTitle->setFixedHeight(24);
  QFont titleFont = LabelTitle->font();
  titleFont.setPointSize(12);
  titleFont.setBold(true);
  LabelTitle->setFont(titleFont);
  QPalette tp = LabelTitle->palette();
  tp.setColor(QPalette::WindowText, ToQColor(clBlue));
  LabelTitle->setPalette(tp);

  LabelHint = new QLabel(this);
  LabelHint->setObjectName(QStringLiteral("LabelHint"));
  LabelHint->setFixedHeight(16);
  SetLabelColor(LabelHint, 0x80F5F9);
  ImageHint = new QLabel(LabelHint);
  ImageHint->setObjectName(QStringLiteral("ImageHint"));
  ImageHint->setGeometry(2, 0, 16, 16);
  ImageHint->setText(QStringLiteral("▶"));
  ImageHint->hide();

  ClientArea = new QWidget(this);
  ClientArea->setObjectName(QStringLiteral("ClientArea"));

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(ToolBar);
  layout->addWidget(LabelTitle);
  layout->addWidget(LabelHint);
  layout->addWidget(ClientArea, 1);
  // An explicitly hidden child does not appear along with its parent; the page waits for
  // BringPageToFront.
  hide();
}

TFormCustomChild::~TFormCustomChild() {
  // The QPointer would clear itself only in the base destructor; until then ActivePage would give
  // a half-destroyed page.
  if (GActivePage == this) GActivePage = nullptr;
}

void TFormCustomChild::Init() {
  FCreating = true;
  // These virtual calls cannot move into the constructor, where overrides of derived classes are
  // not yet reached. Loaded also needs the derived page's controls to exist, since it recolours
  // them.
  Loaded();
  FormCreate();
  NotAvailableText.clear();
  FCreating = false;
}

void TFormCustomChild::Loaded() {
  if (RemoteSession()) ApplyAltColors();
}

void TFormCustomChild::FormCreate() {
  FButtonsArranged = false;
  // The caption must be set before Init for the title line to show it.
  SetTitle(QStringLiteral("  ") + Caption());
  LabelHint->clear();
  FShowHelpButton = false;
  ButtonHelp->hide();
  Paint(this, clWhite);
}

void TFormCustomChild::ShowPageAgain() { ShowPage(this, FBackPage); }

void TFormCustomChild::SetBackPage(QWidget* Page) {
  FBackPage = Page;
  // Visibility comes first, because UpdateToolBar hides a bar without visible buttons. The final
  // realignment is needed even when the order is already fixed, as the new caption can change the
  // button's width.
  ButtonBack->setVisible(Page != nullptr);
  if (Page) ButtonBack->SetCaption(Page->windowTitle() + QStringLiteral(" へ戻る"));
  UpdateToolBar();
  ArrangeToolButtons();
  RealignToolBar();
}

void TFormCustomChild::SetTitle(const QString& Text) {
  FTitle = Text;
  LabelTitle->setText(QStringLiteral(" ") + Text);
}

void TFormCustomChild::SetShowHelpButton(bool Flag) {
  FShowHelpButton = Flag;
  ButtonHelp->setVisible(Flag);
}

void TFormCustomChild::RefreshPage() {
  // Stores are read again before UpdatePage, so that it shows the new data.
  if (WatchedStoresChanged()) StoresChanged();
  UpdatePage();
}

void TFormCustomChild::WatchStores(const QStringList& stores) {
  for (const QString& store : stores)
    if (!FWatchedStores.contains(store)) FWatchedStores << store;
  // The mark covers the whole list, so it is noted again when the list grows. This counts the
  // earlier stores as read too, so the call belongs where the page reads them.
  NoteStoresRead();
}

bool TFormCustomChild::WatchedStoresChanged() const {
  return !FWatchedStores.isEmpty() && StoreChangeMarks(FWatchedStores) != FStoresRead;
}

void TFormCustomChild::NoteStoresRead() { FStoresRead = StoreChangeMarks(FWatchedStores); }

// An override has to note the marks as well, or each later RefreshPage would read the stores
// again.
void TFormCustomChild::StoresChanged() { NoteStoresRead(); }

void TFormCustomChild::UpdateToolBar() {
  // isHidden tells a button's own state; isVisible would be false for all of them while the page
  // itself is not shown.
  bool any = false;
  for (TXvButton* b : ToolBar->findChildren<TXvButton*>(QString(), Qt::FindDirectChildrenOnly))
    if (!b->isHidden()) any = true;
  ToolBar->setVisible(any);
  LabelHint->setVisible(ShowToolHintSetting() && any);
  ImageHint->hide();
  RealignToolBar();
}

QList<TXvButton*> TFormCustomChild::ToolButtonsInOrder() const {
  QList<TXvButton*> buttons;
  for (TXvButton* b : ToolBar->findChildren<TXvButton*>(QString(), Qt::FindDirectChildrenOnly))
    if (!b->isHidden()) buttons.append(b);
  // A button missing from the arranged order, such as one hidden at that time, ranks after the
  // arranged ones: with three arranged it gets rank 3. Equal ranks go by left position.
  auto rank = [this](TXvButton* b) {
    for (int i = 0; i < FToolOrder.size(); ++i)
      if (FToolOrder[i] == b) return i;
    return static_cast<int>(FToolOrder.size());
  };
  std::stable_sort(buttons.begin(), buttons.end(), [&](TXvButton* a, TXvButton* b) {
    const int ra = rank(a), rb = rank(b);
    if (ra != rb) return ra < rb;
    return a->x() < b->x();
  });
  return buttons;
}

void TFormCustomChild::ArrangeToolButtons() {
  // The order is fixed once; FormCreate clears the flag.
  if (FButtonsArranged) return;
  // Far to the right, so that Help also loses a tie against another button with the highest
  // number.
  ButtonHelp->move(10000, ButtonHelp->y());
  QList<TXvButton*> buttons;
  for (TXvButton* b : ToolBar->findChildren<TXvButton*>(QString(), Qt::FindDirectChildrenOnly))
    if (!b->isHidden()) buttons.append(b);
  // By help-context number, ties by left position.
  std::stable_sort(buttons.begin(), buttons.end(), [](TXvButton* a, TXvButton* b) {
    const int ha = HelpContextOf(a), hb = HelpContextOf(b);
    if (ha != hb) return ha < hb;
    return a->x() < b->x();
  });
  FToolOrder.clear();
  const bool remote = RemoteSession();
  const bool hintLine = ShowToolHintSetting();
  for (TXvButton* b : buttons) {
    FToolOrder.append(b);
    // A disabled button with neither caption nor picture only keeps groups of buttons apart.
    b->SetGap(!b->isEnabled() && b->Caption().isEmpty() && b->Glyph().isNull());
    // Disabled buttons keep their colours and their tooltip, which may hold the reason from
    // ApplyHookState.
    if (!b->isEnabled()) continue;
    if (remote) {
      RemoteButtonColors(b);
    } else {
      b->SetColor(0xFFE6E6);
      b->SetFocusColor(0xFFB9B9);
      b->SetFocusRectColor(0x3EBBFF);
      b->SetRectColor(0xFFE6E6);
      b->Font().Color = clBlack;
    }
    b->SetShowRect(true);
    const QString hint = ControlHint(b);
    b->setToolTip(hintLine ? QString() : ShortHint(hint));
  }
  RealignToolBar();
  FButtonsArranged = true;
}

void TFormCustomChild::RealignToolBar() {
  int x = 0;
  for (TXvButton* b : ToolButtonsInOrder()) {
    // The designed width, or more where the caption needs it ("スタッフ管理 へ戻る").
    QVariant design = b->property("DesignWidth");
    // The width is recorded before the first placement, since setGeometry overwrites it. Designed
    // 75 with a caption needing 120 gives 120; when a later caption needs only 60, the button
    // returns to 75 instead of staying wide.
    if (!design.isValid()) {
      design = b->width();
      b->setProperty("DesignWidth", design);
    }
    const int width = std::max(design.toInt(), b->sizeHint().width());
    b->setGeometry(x, 0, width, ToolBar->height());
    x += width;
  }
  const QSize bg = ImageBG->sizeHint();
  ImageBG->setGeometry(ToolBar->width() - bg.width(), 0, bg.width(), ToolBar->height());
}

void TFormCustomChild::ApplyAltColors() {
  Paint(this, clWhite);
  SetLabelColor(LabelHint, 0x80FFFF);
  for (TXvButton* b : findChildren<TXvButton*>()) {
    RemoteButtonColors(b);
  }
  // Only labels coloured through SetLabelColor can be found; one painted by other means reports
  // clNone and keeps its colour.
  for (QLabel* l : findChildren<QLabel*>())
    if (LabelColor(l) == static_cast<TColor>(0xEDADD9)) SetLabelColor(l, 0xFFFF00);
  for (TXvPanel* p : findChildren<TXvPanel*>()) p->SetColor(clWhite);
}

void TFormCustomChild::FormActivate() {
  if (ShowToolHintSetting()) FHintInstalled = true;
  if (OnPageActivated) OnPageActivated(this);
}

void TFormCustomChild::FormDeactivate() {
  if (ShowToolHintSetting()) FHintInstalled = false;
}

void TFormCustomChild::ApplicationHint(const QString& hint) {
  const QString text = LongHint(hint);
  // The two full-width spaces leave room for the arrow, which lies over the left end of this
  // label. An empty hint clears the line and hides the arrow.
  LabelHint->setText(QStringLiteral("　　") + text);
  ImageHint->setVisible(!LabelHint->isHidden() && !text.isEmpty());
}

void TFormCustomChild::ButtonBackClick(QObject*) {
  QWidget* back = FBackPage;
  if (!back) return;
  // Going back bypasses ShowPage, so the page returned to keeps its own Back target and is not
  // asked CanShowPage again.
  BringPageToFront(back);
  if (auto* child = qobject_cast<TFormCustomChild*>(back)) child->RefreshPage();
}

void TFormCustomChild::ButtonHelpClick(QObject*) {
  // The page's number is passed on, not the button's, which serves only for sorting.
  if (OnHelpContext) OnHelpContext(HelpContext);
}

bool TFormCustomChild::event(QEvent* e) {
  // Qt passes a status tip from the control up through its parents. Returning true stops it at the
  // active page, so windows further up do not get it.
  if (e->type() == QEvent::StatusTip && FHintInstalled) {
    ApplicationHint(static_cast<QStatusTipEvent*>(e)->tip());
    return true;
  }
  // A tab bar filled while the page was hidden does not ask its layout for room again (its
  // tabs would stay out of sight, at no height): each one asks when the page is shown.
  if (e->type() == QEvent::Show)
    for (QTabBar* bar : findChildren<QTabBar*>()) bar->updateGeometry();
  return QWidget::event(e);
}

bool TFormCustomChild::eventFilter(QObject* watched, QEvent* e) {
  // A caption changed at run time asks for room (LayoutRequest): the buttons are placed again.
  if (watched == ToolBar && (e->type() == QEvent::Resize || e->type() == QEvent::LayoutRequest)) RealignToolBar();
  // The event is only observed and goes on to the tool bar.
  return QWidget::eventFilter(watched, e);
}

// ---- the show routine ----

QWidget* ActivePage() { return GActivePage; }

void BringPageToFront(QWidget* page) {
  if (!page) return;
  if (GPageHost) {
    GPageHost->BringPageToFront(page);
  } else {
    page->show();
    page->raise();
  }
  // Bringing the active page to the front again raises it but does not repeat the activation
  // handlers.
  if (GActivePage == page) return;
  QPointer<QWidget> previous = GActivePage;
  // Set before the handlers run, so ActivePage already gives the new page inside FormDeactivate,
  // FormActivate and the OnPageActivated hook. Forms of other classes become active too, but get
  // no handler calls.
  GActivePage = page;
  if (auto* old = qobject_cast<TFormCustomChild*>(previous.data())) old->FormDeactivate();
  if (auto* now = qobject_cast<TFormCustomChild*>(page)) now->FormActivate();
}

void ShowPage(TFormCustomChild* Page, QWidget* BackPage) {
  // Checked before anything changes: a refused page is neither raised nor given a Back page.
  if (!Page->CanShowPage()) {
    ShowMessagePage(Page->NotAvailableText, BackPage);
    return;
  }
  if (GPageHost) GPageHost->ShowCover();
  try {
    BringPageToFront(Page);
    Page->SetBackPage(BackPage);
    Page->RefreshPage();
  } catch (...) {
    // The cover must not stay over the window when a page fails to load; the exception still
    // reaches the caller.
    if (GPageHost) GPageHost->HideCover();
    throw;
  }
  if (GPageHost) GPageHost->HideCover();
}
