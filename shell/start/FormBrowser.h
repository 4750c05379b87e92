#pragma once
// TFormBrowser ("ブラウザ"): the page that shows one HTML document inside the main window -
// the manual of the options hub and the HTML rankings of the shop-report menu. The document
// is shown by QTextBrowser: local files and file: addresses are shown in the page; a web
// address (http, https) cannot be shown by it, so the page shows the address as a link that
// opens the PC's web browser.
//
// Back steps back in the page's own history; with no step left it returns to the page it
// came from, so the user is never stuck on the page.

#include "ui/pages/FormCustomChild.h"

#include <QLabel>
#include <QTextBrowser>
#include <QUrl>

class TFormBrowser : public TFormCustomChild {
  Q_OBJECT
 public:
  explicit TFormBrowser(QWidget* parent = nullptr);

  QTextBrowser* WebBrowser = nullptr;
  QLabel* StatusBar = nullptr;

  // Shows the address and takes the title as the page title; the caller then shows the page
  // with ShowPage.
  void Navigate(const QString& address, const QString& title);
  void ButtonBackClick(QObject* Sender) override;
  void WebBrowserDocumentComplete(const QUrl& url);

  // The address as a URL: a local path becomes a file: URL.
  static QUrl AddressToUrl(const QString& address);
};

// The one browser page, made on first use.
TFormBrowser* GetFormBrowser();
