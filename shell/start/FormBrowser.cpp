/*
 * Shows a document in a text browser with a status line below it. Navigate turns the address into
 * a URL and either loads it or, for a web address, writes a small page with a link to it. The
 * status line follows the loaded document and the link under the mouse.
 */
#include "shell/start/FormBrowser.h"

#include <QDir>
#include <QFileInfo>
#include <QVBoxLayout>

TFormBrowser::TFormBrowser(QWidget* parent) : TFormCustomChild(parent) {
  setObjectName(QStringLiteral("FormBrowser"));
  SetCaption(QStringLiteral("ブラウザ"));
  WebBrowser = new QTextBrowser(ClientArea);
  WebBrowser->setObjectName(QStringLiteral("WebBrowser"));
  WebBrowser->setOpenExternalLinks(true);
  StatusBar = new QLabel(ClientArea);
  StatusBar->setObjectName(QStringLiteral("StatusBar"));
  StatusBar->setFixedHeight(20);
  auto* layout = new QVBoxLayout(ClientArea);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(WebBrowser, 1);
  layout->addWidget(StatusBar);
  connect(WebBrowser, &QTextBrowser::sourceChanged, this, &TFormBrowser::WebBrowserDocumentComplete);
  // Qt sends an empty URL when the mouse leaves a link, which clears the status line.
  connect(WebBrowser, &QTextBrowser::highlighted, this,
          [this](const QUrl& link) { StatusBar->setText(link.toDisplayString()); });
}

QUrl TFormBrowser::AddressToUrl(const QString& address) {
  const QString a = address.trimmed();
  const QUrl url(a);
  if (url.isValid() && url.scheme().size() > 1) return url;  // "C:/..." has a one-letter "scheme"
  // A relative path is resolved against the current directory.
  return QUrl::fromLocalFile(QFileInfo(QDir::fromNativeSeparators(a)).absoluteFilePath());
}

// Call this before the page is shown: once it is the active page, the call counts as the same
// visit and the old history stays.
void TFormBrowser::Navigate(const QString& address, const QString& title) {
  const QUrl url = AddressToUrl(address);
  // Opened from another page, the page's history starts anew: 戻る steps back through what
  // was read on this visit, then returns to the calling page, never to an earlier visit's.
  const bool newVisit = ActivePage() != this;
  if (url.isLocalFile() || url.scheme() == QStringLiteral("qrc")) {
    WebBrowser->setSource(url);
    // Cleared after loading, because setSource itself adds to the history.
    if (newVisit) WebBrowser->clearHistory();
  } else {
    // A web address: QTextBrowser fetches no network documents.
    const QString shown = url.toDisplayString().toHtmlEscaped();
    // Both values go into one arg call, so an escape such as "%20" in the address is not taken for
    // a place marker.
    WebBrowser->setHtml(
        QStringLiteral("<p>このページはブラウザで表示します。</p><p><a href=\"%1\">%2</a></p>")
            .arg(QString::fromUtf8(url.toEncoded()).toHtmlEscaped(), shown));
    if (newVisit) WebBrowser->clearHistory();
    // setHtml does not emit sourceChanged, so the status line is set here.
    StatusBar->setText(url.toDisplayString());
  }
  SetTitle(title);
}

void TFormBrowser::ButtonBackClick(QObject* Sender) {
  if (WebBrowser->isBackwardAvailable()) {
    WebBrowser->backward();
    return;
  }
  TFormCustomChild::ButtonBackClick(Sender);
}

void TFormBrowser::WebBrowserDocumentComplete(const QUrl& url) { StatusBar->setText(url.toDisplayString()); }

TFormBrowser* GetFormBrowser() {
  static QPointer<TFormBrowser> page;
  if (!page) page = CreateChildPage<TFormBrowser>();
  return page;
}
