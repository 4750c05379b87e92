/*
 * Shows HTML help topics in a window with back, forward and contents buttons, and short help texts
 * in a small pop-up. ShowTopic hands the book's root folder to the browser and then sets the
 * source; from there loadResource serves the page and its style sheets and pictures. Signals of
 * the browser keep the buttons and the window title in step with the topic, also when the user
 * follows a link. The pop-up works apart from this and is laid out anew at each ShowText.
 */
#include "ui/help/HelpViewer.h"

#include "platform/rtl/SysUtils.h"
#include "ui/help/HelpBook.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTextDocument>
#include <QToolTip>
#include <QUrl>
#include <QVBoxLayout>

THelpBrowser::THelpBrowser(QWidget* parent) : QTextBrowser(parent) {
  // QTextBrowser passes links whose scheme is neither file nor qrc to the desktop, so they do not
  // reach loadResource.
  setOpenExternalLinks(true);
  setOpenLinks(true);
}

QVariant THelpBrowser::loadResource(int type, const QUrl& name) {
  QUrl url = name;
  if (url.isRelative()) url = source().resolved(name);
  if (!url.isLocalFile() || FRoot.isEmpty()) return QVariant();
  // The canonical path has ".." and symbolic links resolved, so the comparison with the root sees
  // where the file really lies. It is empty for a missing file.
  const QString canonical = QFileInfo(url.toLocalFile()).canonicalFilePath();
  if (canonical.isEmpty() || !IsPathInside(canonical, FRoot)) return QVariant();
  QFile file(canonical);
  if (!file.open(QIODevice::ReadOnly)) return QVariant();
  const QByteArray bytes = file.readAll();
  // Pages and style sheets are decoded here because they may be Shift_JIS; other resources, such
  // as pictures, go out as raw bytes.
  if (type == QTextDocument::HtmlResource) return DecodeHelpHtml(bytes);
  if (type == QTextDocument::StyleSheetResource) return DecodeHelpText(bytes);
  return bytes;
}

THelpViewer::THelpViewer(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("HelpViewer"));
  setWindowTitle(QStringLiteral("ヘルプ"));
  resize(720, 560);
  auto* layout = new QVBoxLayout(this);
  auto* bar = new QHBoxLayout();
  ButtonBack = new QPushButton(QStringLiteral("戻る"), this);
  ButtonForward = new QPushButton(QStringLiteral("進む"), this);
  ButtonContents = new QPushButton(QStringLiteral("目次"), this);
  bar->addWidget(ButtonBack);
  bar->addWidget(ButtonForward);
  bar->addWidget(ButtonContents);
  bar->addStretch();
  layout->addLayout(bar);
  Browser = new THelpBrowser(this);
  layout->addWidget(Browser);
  ButtonBack->setEnabled(false);
  ButtonForward->setEnabled(false);
  connect(ButtonBack, &QPushButton::clicked, Browser, &QTextBrowser::backward);
  connect(ButtonForward, &QPushButton::clicked, Browser, &QTextBrowser::forward);
  connect(ButtonContents, &QPushButton::clicked, this, [this] {
    if (!FContents.isEmpty()) Browser->setSource(QUrl::fromLocalFile(FContents));
  });
  connect(Browser, &QTextBrowser::backwardAvailable, ButtonBack, &QWidget::setEnabled);
  connect(Browser, &QTextBrowser::forwardAvailable, ButtonForward, &QWidget::setEnabled);
  connect(Browser, &QTextBrowser::sourceChanged, this, [this] { UpdateTitle(); });
}

void THelpViewer::ShowTopic(const THelpBook& book, const QString& file) {
  // The root must be set before the source: setSource loads at once, and loadResource refuses
  // files outside the current root.
  Browser->SetRoot(book.Root());
  FContents = book.TopicFile(book.DefaultTopicName());
  ButtonContents->setEnabled(!FContents.isEmpty());
  Browser->setSource(QUrl::fromLocalFile(file));
  UpdateTitle();
  show();
  raise();
  activateWindow();
}

QString THelpViewer::CurrentTopic() const { return Browser->source().toLocalFile(); }

void THelpViewer::UpdateTitle() {
  const QString title = Browser->documentTitle();
  setWindowTitle(title.isEmpty() ? QStringLiteral("ヘルプ") : title + QStringLiteral(" - ヘルプ"));
}

THelpPopup::THelpPopup(QWidget* owner) : QFrame(owner, Qt::Popup | Qt::FramelessWindowHint) {
  setObjectName(QStringLiteral("HelpPopup"));
  setFrameShape(QFrame::Box);
  // A click elsewhere closes a Qt::Popup window; the object stays, so the next ShowText can use it
  // again.
  setAttribute(Qt::WA_DeleteOnClose, false);
  auto* layout = new QVBoxLayout(this);
  Label = new QLabel(this);
  Label->setWordWrap(true);
  Label->setTextFormat(Qt::PlainText);
  Label->setMaximumWidth(360);
  layout->addWidget(Label);
}

void THelpPopup::ShowText(const QString& text, const QPoint& pos, const THHPopup& look) {
  Label->setText(text);
  // Starting from the tooltip palette each time keeps the colours of an earlier text from
  // lingering. 0 counts as a given colour.
  QPalette palette = QToolTip::palette();
  if (look.clrBackground >= 0) palette.setColor(QPalette::Window, ToQColor(look.clrBackground));
  if (look.clrForeground >= 0) palette.setColor(QPalette::WindowText, ToQColor(look.clrForeground));
  setPalette(palette);
  setAutoFillBackground(true);
  if (!look.pszFont.isEmpty()) {
    QFont font = this->font();
    // Only the part before the first comma is used: "Arial, 10" gives the family "Arial".
    font.setFamily(look.pszFont.section(u',', 0, 0).trimmed());
    setFont(font);
  }
  auto margin = [](int value) { return value >= 0 ? value : 8; };
  layout()->setContentsMargins(margin(look.rcMargins.Left), margin(look.rcMargins.Top),
                               margin(look.rcMargins.Right), margin(look.rcMargins.Bottom));
  adjustSize();
  QPoint topLeft(pos.x() - width() / 2, pos.y());
  if (const QScreen* screen = QGuiApplication::screenAt(pos)) {
    const QRect area = screen->availableGeometry();
    // Example: on a screen from 0 to 1919, a pop-up 200 wide asked for at 1900 would start at 1800
    // and is moved to 1719. The inner max keeps the upper bound from falling below the lower one,
    // which std::clamp requires; a pop-up wider than the screen starts at its left edge.
    topLeft.setX(std::clamp(topLeft.x(), area.left(), std::max(area.left(), area.right() - width())));
    topLeft.setY(std::clamp(topLeft.y(), area.top(), std::max(area.top(), area.bottom() - height())));
  }
  move(topLeft);
  show();
}

QString THelpPopup::Text() const { return Label->text(); }
