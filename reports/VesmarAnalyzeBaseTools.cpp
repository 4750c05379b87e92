/*
 * Gives the analysis pages their common parts: selectors and month menus, named controls, painted
 * cells and tabs, the print and export dialogs, and a wait dialog for slow queries. What has to be
 * remembered between calls is kept on the Qt objects themselves, as properties and object names.
 * Settings that must be undone, such as the wait cursor, the print handlers and the progress hook,
 * belong to scope objects whose destructors put them back. Code that fills or presets a selector
 * blocks its signals, so the page's change handler does not run for a choice the user did not
 * make.
 */
#include "reports/VesmarAnalyzeBaseTools.h"

#include "core/model/ShopClasses.h"
#include "core/model/TaxRules.h"
#include "core/settings/VesmarEnvironments.h"
#include "core/support/DModuleCustom.h"
#include "platform/db/DbSession.h"
#include "platform/rtl/Formats.h"
#include "ui/controls/VesmarDialogs.h"
#include "ui/controls/XvButton.h"
#include "ui/controls/XvWaitDialog.h"
#include "ui/dates/DateLocale.h"
#include "ui/dates/XvDatePicker.h"
#include "ui/forms/FormUtility.h"
#include "ui/pages/FormCustomChild.h"
#include "ui/printing/VesmarPrintDlg.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QGuiApplication>
#include <QMenu>
#include <QPainter>
#include <QSignalBlocker>
#include <QTabBar>
#include <QTabWidget>
#include <QWidget>

namespace {

const char* const kMonthPopupTag = "VesmarMonthPopupTag";
// Serves twice: as the object name of a page's painter and as the mark on the bars it already
// watches.
const char* const kAnalyzeTabPainter = "VesmarAnalyzeTabPainter";  // a tab bar painted by the filter

// Paints the tabs of the bars it watches with the shared tab painter.
class TAnalyzeTabPainter : public QObject {
 public:
  using QObject::QObject;

 protected:
  // Returning true keeps the paint event from the bar, so its own drawing does not run after this
  // one; other events pass on.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::Paint) return false;
    auto* bar = qobject_cast<QTabBar*>(watched);
    if (!bar) return false;
    QPainter canvas(bar);
    for (int i = 0; i < bar->count(); ++i)
      FormUtility()->TabDrawCentered(canvas, bar, i, bar->tabRect(i), i == bar->currentIndex());
    return true;
  }
};

}  // namespace

void FillTaxTypeSelector(QComboBox* combo) {
  const QSignalBlocker block(combo);
  combo->clear();
  AddItemObject(combo, GetTaxTypeName(1, 1) + QStringLiteral("表示"), ListNumberObject(1));
  AddItemObject(combo, GetTaxTypeName(2, 2) + QStringLiteral("表示"), ListNumberObject(2));
}

void SelectTaxTypeEntry(QComboBox* combo, uint8_t type) {
  const QSignalBlocker block(combo);
  // Cleared first, so a type without an entry leaves the box empty instead of showing the previous
  // choice.
  combo->setCurrentIndex(-1);
  for (int i = 0; i < combo->count(); ++i)
    if (ItemData(combo, i) == type) combo->setCurrentIndex(i);
}

void BuildMonthPopupItems(QMenu* menu, int year, const std::vector<TMonthPopupEntry>& extra, int tagOffset,
                          QObject* context, const std::function<void(QAction*)>& onClick) {
  // The menu may be rebuilt from the click on one of its own items, so the old items are taken out
  // now but deleted only when control is back in the event loop.
  for (QAction* item : menu->actions()) {
    menu->removeAction(item);
    item->deleteLater();
  }
  auto add = [&](const QString& caption, const QString& hint, int tag) {
    QAction* item = caption == QLatin1String("-") ? menu->addSeparator() : menu->addAction(caption);
    item->setStatusTip(hint);
    // With an offset of 10 the months carry tag 10 and both year entries tag 11; for the year 2024
    // the hints 2023 and 2025 tell those two apart.
    item->setProperty(kMonthPopupTag, tag + tagOffset);
    // The connection holds its own copy of onClick, since the caller's function may be gone when
    // an item is clicked. It ends when context is destroyed.
    if (!item->isSeparator()) QObject::connect(item, &QAction::triggered, context, [onClick, item] { onClick(item); });
  };
  for (int month = 1; month <= 12; ++month) {
    const TDateTime first = EncodeDate(year, month, 1);
    add(AnalyzeMonthText(first), FormatDateTime(QStringLiteral("yyyy/mm/dd"), first), 0);
  }
  add(QStringLiteral("-"), QString(), 0);
  add(QStringLiteral("前の年"), QString::number(year - 1), 1);
  add(QStringLiteral("次の年"), QString::number(year + 1), 1);
  for (const TMonthPopupEntry& entry : extra) add(entry.Caption, entry.Hint, entry.Tag);
}

int MonthPopupItemTag(const QAction* item) { return item ? item->property(kMonthPopupTag).toInt() : -1; }

QString MonthPopupItemHint(const QAction* item) { return item ? item->statusTip() : QString(); }

int MonthPopupHintYear(const QString& hint) {
  bool ok = false;
  const int year = hint.toInt(&ok);
  return ok ? year : 2002;
}

void PopupUnder(QMenu* menu, QWidget* button) { menu->popup(button->mapToGlobal(QPoint(0, button->height()))); }

QString AnalyzeMonthText(TDateTime date) { return FormatDateTime(QStringLiteral("yyyy\"年\"m\"月\""), date); }

QString AnalyzeDayText(TDateTime date) { return FormatDateTime(QStringLiteral("yyyy\"年\"m\"月\"d\"日\""), date); }

TAnalyzeWaitCursor::TAnalyzeWaitCursor() {
  // Without a GUI application there is no cursor to set. FOn remembers that, so the destructor
  // takes back only a cursor that was set here.
  if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    FOn = true;
  }
}

TAnalyzeWaitCursor::~TAnalyzeWaitCursor() {
  if (FOn) QGuiApplication::restoreOverrideCursor();
}

// Can be called again when a page has gained tabs: the painter is found by its name among the
// direct children, and bars already marked are passed over.
void InstallAnalyzeTabPainter(QWidget* page) {
  QObject* painter = page->findChild<QObject*>(QString::fromLatin1(kAnalyzeTabPainter), Qt::FindDirectChildrenOnly);
  if (!painter) {
    painter = new TAnalyzeTabPainter(page);
    painter->setObjectName(QString::fromLatin1(kAnalyzeTabPainter));
  }
  // A sheet alone is no tab to choose: its bar shows only once a second sheet is there.
  // (A bar the page hid itself, its other sheets hidden, stays hidden.)
  for (QTabWidget* tabs : page->findChildren<QTabWidget*>())
    if (!tabs->tabBar()->isHidden() || tabs->count() <= 1) tabs->setTabBarAutoHide(true);
  for (QTabBar* bar : page->findChildren<QTabBar*>()) {
    if (bar->property(kAnalyzeTabPainter).toBool()) continue;
    bar->setProperty(kAnalyzeTabPainter, true);
    bar->setCursor(Qt::PointingHandCursor);
    bar->installEventFilter(painter);
  }
}

TXvButton* MakeAnalyzeButton(QWidget* parent, const char* name, const QString& caption, int tag, int width) {
  auto* b = new TXvButton(parent);
  b->setObjectName(QString::fromLatin1(name));
  b->SetCaption(caption);
  b->Tag = tag;
  b->resize(width, 26);
  return b;
}

TXvButton* MakeAnalyzeToolButton(QWidget* toolBar, const char* name, const QString& caption, const QString& hint,
                                 int order) {
  auto* b = new TXvButton(toolBar);
  b->setObjectName(QString::fromLatin1(name));
  b->SetCaption(caption);
  b->resize(75, 65);
  SetControlHint(b, hint);
  SetHelpContext(b, order);
  return b;
}

QLabel* MakeAnalyzeLabel(QWidget* parent, const char* name, const QString& caption) {
  auto* l = new QLabel(caption, parent);
  if (name) l->setObjectName(QString::fromLatin1(name));
  return l;
}

// label and combo are handed back through the references, but the panel owns both and deletes them
// with itself.
QWidget* MakeAnalyzeSelector(QWidget* parent, const char* panelName, const char* labelName, const QString& caption,
                             const char* comboName, int comboWidth, QLabel*& label, QComboBox*& combo) {
  auto* panel = new QWidget(parent);
  panel->setObjectName(QString::fromLatin1(panelName));
  auto* layout = new QHBoxLayout(panel);
  layout->setContentsMargins(0, 0, 0, 0);
  label = MakeAnalyzeLabel(panel, labelName, caption);
  combo = new QComboBox(panel);
  combo->setObjectName(QString::fromLatin1(comboName));
  combo->setMinimumWidth(comboWidth);
  layout->addWidget(label);
  layout->addWidget(combo);
  return panel;
}

TDateTimePicker* MakeAnalyzePicker(QWidget* parent, const char* name) {
  auto* p = new TDateTimePicker(parent);
  p->setObjectName(QString::fromLatin1(name));
  p->SetFormat(QStringLiteral("yyyy/mm/dd(ddd)"));
  p->resize(124, 24);
  return p;
}

QHBoxLayout* MakeAnalyzeDayBar(QWidget* parent, TXvButton*& prev, QDateEdit*& date, TXvButton*& next) {
  // The layout is made without a parent, so the caller has to place it in another layout or a
  // widget; the three controls already belong to parent.
  auto* bar = new QHBoxLayout;
  prev = new TXvButton(parent);
  prev->setObjectName(QStringLiteral("ButtonPrev"));
  prev->SetCaption(QStringLiteral("前の日"));
  prev->Tag = 0;
  date = new QDateEdit(parent);
  date->setObjectName(QStringLiteral("DBoxDate"));
  UseJapaneseDates(date);
  date->setCalendarPopup(true);
  date->setDisplayFormat(QStringLiteral("yyyy/MM/dd"));
  next = new TXvButton(parent);
  next->setObjectName(QStringLiteral("ButtonNext"));
  next->SetCaption(QStringLiteral("次の日"));
  next->Tag = 1;
  bar->addWidget(prev);
  bar->addWidget(date);
  bar->addWidget(next);
  return bar;
}

// Gives setShop the current shop for the akFront role and otherwise the first shop of the list.
// With an empty list the page is left with nullptr.
void TakeAnalyzeStartShop(QComboBox* combo, const std::function<void(TShop*)>& setShop) {
  if (Environment && Environment->HasRole(akFront)) {
    setShop(CurrentShop);
    const QSignalBlocker block(combo);
    SelectItemObject(combo, CurrentShop, false);
    return;
  }
  setShop(nullptr);
  if (combo->count() == 0) return;
  {
    // The block covers only this change, because setShop is called directly afterwards; it has
    // ended by the time that call runs.
    const QSignalBlocker block(combo);
    combo->setCurrentIndex(0);
  }
  setShop(static_cast<TShop*>(ItemObject(combo, 0)));
}

// Alignment 0 is left, 1 is centre and other values are right. The added blank keeps the text off
// the cell's edge, and indent counts only for left alignment.
void PaintAnalyzeCell(QPainter& canvas, const QRect& rect, const QString& text, TColor background, int alignment,
                      bool bold, TColor fontColor, bool lines, int indent) {
  canvas.save();
  canvas.fillRect(rect, ToQColor(background));
  QFont font = canvas.font();
  font.setBold(bold);
  canvas.setFont(font);
  canvas.setPen(ToQColor(fontColor));
  QString shown = text;
  int flags = Qt::AlignVCenter;
  if (alignment == 0) {
    shown.prepend(u' ');
    flags |= Qt::AlignLeft;
  } else if (alignment == 1) {
    flags |= Qt::AlignHCenter;
  } else {
    shown.append(u' ');
    flags |= Qt::AlignRight;
  }
  if (!lines) flags |= Qt::TextSingleLine;
  canvas.drawText(rect.adjusted(alignment == 0 ? indent : 0, 0, 0, 0), flags, shown);
  canvas.restore();
}

void ExecuteAnalyzePrint(int orientation, const QString& jobTitle,
                         const std::function<void(TVesmarCustomPrintDlg*, TVesmarPrintParam*)>& run) {
  TNormalPrintDlg* dlg = NormalPrintDlg();
  dlg->Param->Orientation = static_cast<uint8_t>(orientation);
  dlg->Param->JobTitle = jobTitle;
  dlg->OnPrint = run;
  dlg->OnPreview = run;
  // The dialog is not made here and can outlive this call. Clearing the handlers in a destructor
  // works even when Execute throws, so run and what it captured are not called later.
  struct TUnbind {
    TNormalPrintDlg* Dlg;
    ~TUnbind() {
      Dlg->OnPrint = nullptr;
      Dlg->OnPreview = nullptr;
    }
  } unbind{dlg};
  dlg->Execute();
}

bool AskAnalyzeExportFile(QString& fileName) {
  // A slash in the proposed name would be read as a folder, so 2024/05 becomes 2024／05. The
  // caller's own string is changed, before the dialog is asked.
  fileName.replace(u'/', u'／').replace(u'\\', u'＼');
  return AskCsvFileName(fileName, QStringLiteral("CSVファイル(*.csv)|*.csv|XMLファイル(*.xml)|*.xml|全てのファイル|*.*"));
}

// ---- the wait dialog of a slow load ----

TAnalyzeSlowLoadWait::TAnalyzeSlowLoadWait(double seconds, std::function<void()> onShown)
    : FThreshold(seconds), FStart(Now()), FOnShown(std::move(onShown)) {
  // Only a program with windows shows one; without a data folder there is nothing to watch.
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return;
  try {
    const QString folder = TDModuleCustom::DataFolderSettings().DatabaseDir;
    if (!folder.isEmpty()) FSession = TDbSession::ForFolder(folder);
  } catch (const std::exception&) {
    FSession.reset();  // the load reports its own failure
  }
  // The previous hook is kept for the destructor to put back, so nested waits have to end in the
  // reverse order of their start. Tick does not pass its calls on to that earlier hook.
  if (FSession) FPrevious = FSession->SetProgressHook([this] { Tick(); });
}

TAnalyzeSlowLoadWait::~TAnalyzeSlowLoadWait() {
  // The hook is put back first, so no further Tick of this object can reach the dialog while it
  // finishes.
  if (FSession) FSession->SetProgressHook(std::move(FPrevious));
  if (FWait) FWait->Finish(true);
}

// A TDateTime counts in days: a difference of 0.0001 is 8.64 seconds.
double TAnalyzeSlowLoadWait::Seconds() const { return (Now() - FStart) * 86400.0; }

// Runs from the session's progress hook, in the middle of the load, so the dialog is repainted
// directly rather than left to the event loop. A load that ends within the threshold shows no
// dialog.
void TAnalyzeSlowLoadWait::Tick() {
  if (FWait) {
    FWait->Repaint();
    return;
  }
  if (Seconds() <= FThreshold) return;
  // FWait is set before Start and FOnShown, so a Tick that arrives during either repaints this
  // dialog instead of making a second one.
  FWait = std::make_unique<TXvWaitDialog>();
  FWait->SetWaitType(wtAnimation);
  FWait->Msg = QStringLiteral("集計しています。しばらくお待ちください...");
  FWait->Start();
  if (FOnShown) FOnShown();
}
