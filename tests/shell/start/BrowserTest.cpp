// The browser page: documents from files, the page's own history on Back, and the way back
// to the calling page once the history is used up.

#include "shell/start/FormBrowser.h"
#include "platform/rtl/TextLiterals.h"

#include "platform/sys/XvWTSUtils.h"
#include "shell/start/FormVesmarMain.h"
#include "support/TestSupport.h"

#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

using vesmar::test::TempFolder;
using vesmar::test::WriteBytes;


// Drives the browser page inside a shown main window and checks what its back button leads to. The
// fixture writes two small HTML documents into a temporary folder. Tests load them with Navigate
// and then show the page with a calling page as second argument. The stub calling page counts its
// UpdatePage calls, so a return to it shows up as a refresh. The address conversion is checked on
// its own, without a window.
class TCallingPage : public TFormCustomChild {
 public:
  explicit TCallingPage(QWidget* parent) : TFormCustomChild(parent) { SetCaption(U("店舗レポート")); }
  int Refreshes = 0;
  void UpdatePage() override { ++Refreshes; }
};

class Browser : public ::testing::Test {
 protected:
  void SetUp() override {
    // Shared state, set before the main window is built so that no value from an earlier test
    // reaches it.
    WTSInfo().RemoteSession = false;
    Main = std::make_unique<TFormVesmarMain>();
    Main->Init();
    Main->show();
    WriteBytes(Folder.File(QStringLiteral("a.html")),
               "<html><body><p id=\"a\">first ranking</p></body></html>");
    WriteBytes(Folder.File(QStringLiteral("b.html")), "<html><body><p>second ranking</p></body></html>");
  }
  // Members are destroyed in reverse order, so Folder would go before Main. The reset here closes
  // the window while its documents still exist.
  void TearDown() override { Main.reset(); }
  std::unique_ptr<TFormVesmarMain> Main;
  TempFolder Folder;
};

TEST_F(Browser, NavigateThenBackThroughHistoryThenToTheCallingPage) {
  auto* caller = CreateChildPage<TCallingPage>();
  ShowPage(caller, nullptr);
  TFormBrowser* page = GetFormBrowser();
  EXPECT_EQ(page->Caption(), U("ブラウザ"));

  page->Navigate(Folder.File(QStringLiteral("a.html")), U("売上ランキング"));
  ShowPage(page, caller);
  EXPECT_EQ(page->WebBrowser->source(), QUrl::fromLocalFile(Folder.File(QStringLiteral("a.html"))));
  EXPECT_TRUE(page->WebBrowser->toPlainText().contains(QStringLiteral("first ranking")));
  // The label shows the title with a leading blank, while Title() further down gives it without
  // one.
  EXPECT_EQ(page->LabelTitle->text(), U(" 売上ランキング"));

  page->Navigate(QUrl::fromLocalFile(Folder.File(QStringLiteral("b.html"))).toString(), U("指名ランキング"));
  EXPECT_TRUE(page->WebBrowser->toPlainText().contains(QStringLiteral("second ranking")));
  EXPECT_EQ(page->Title(), U("指名ランキング"));
  EXPECT_TRUE(page->WebBrowser->isBackwardAvailable()) << "the history grows";

  // Showing the pages may already have refreshed the caller, so only the difference from this
  // count matters.
  const int before = caller->Refreshes;
  QTest::mouseClick(page->ButtonBack, Qt::LeftButton);
  EXPECT_TRUE(page->WebBrowser->toPlainText().contains(QStringLiteral("first ranking")));
  EXPECT_EQ(ActivePage(), page) << "a step back in the page's history";
  EXPECT_EQ(caller->Refreshes, before);

  QTest::mouseClick(page->ButtonBack, Qt::LeftButton);
  EXPECT_EQ(ActivePage(), caller) << "no history left: back to the calling page";
  EXPECT_TRUE(caller->isVisible());
  EXPECT_EQ(caller->Refreshes, before + 1);
}

// A second visit from another page: 戻る returns to that page, not to the first visit's document.
TEST_F(Browser, ANewVisitStartsItsOwnHistory) {
  auto* first = CreateChildPage<TCallingPage>();
  auto* second = CreateChildPage<TCallingPage>();
  TFormBrowser* page = GetFormBrowser();
  ShowPage(first, nullptr);
  page->Navigate(Folder.File(QStringLiteral("a.html")), U("売上ランキング"));
  ShowPage(page, first);
  QTest::mouseClick(page->ButtonBack, Qt::LeftButton);
  ASSERT_EQ(ActivePage(), first);

  ShowPage(second, nullptr);
  page->Navigate(Folder.File(QStringLiteral("b.html")), U("指名ランキング"));
  ShowPage(page, second);
  // The same page object showed a.html during the first visit, yet that document must not be
  // reachable from here.
  EXPECT_FALSE(page->WebBrowser->isBackwardAvailable());
  QTest::mouseClick(page->ButtonBack, Qt::LeftButton);
  EXPECT_EQ(ActivePage(), second) << "back to the page that opened this visit";
}

TEST_F(Browser, WebAddressIsOfferedAsALink) {
  TFormBrowser* page = GetFormBrowser();
  page->Navigate(QStringLiteral("https://support.example.jp/manual?shop=1&page=<top>"), U("マニュアル"));
  const QString html = page->WebBrowser->toHtml();
  // In the markup the & of the query is escaped as &amp;, and <top> is percent-encoded as
  // %3Ctop%3E, so the address cannot add a tag of its own.
  EXPECT_TRUE(html.contains(QStringLiteral("https://support.example.jp/manual?shop=1&amp;page=%3Ctop%3E")))
      << html.toStdString();
  EXPECT_FALSE(html.contains(QStringLiteral("<top>")));
  EXPECT_EQ(page->Title(), U("マニュアル"));
}

TEST(BrowserAddress, AddressToUrl) {
  struct Row {
    const char* address;
    const char* url;
  } rows[] = {{"/srv/vesmar/manual/index.html", "file:///srv/vesmar/manual/index.html"},
              {"file:///tmp/rank.html", "file:///tmp/rank.html"},
              {"http://www.example.jp/a b.html", "http://www.example.jp/a%20b.html"},
              {"  https://example.jp/  ", "https://example.jp/"}};
  // Paths gain the file scheme, file URLs stay as they are, an inner blank becomes %20 and outer
  // blanks are dropped.
  for (const Row& r : rows)
    EXPECT_EQ(TFormBrowser::AddressToUrl(U(r.address)).toString(QUrl::FullyEncoded), U(r.url)) << r.address;
  EXPECT_TRUE(TFormBrowser::AddressToUrl(QStringLiteral("rank.html")).isLocalFile());
}

}  // namespace
