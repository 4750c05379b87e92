// The page base on the offscreen platform, hosted by the main window: the show routine,
// refused pages, Back, the cover panel, the tool bar and the hint line.

#include "ui/pages/FormCustomChild.h"
#include "core/support/SharedLockFile.h"
#include "core/support/StoreChanges.h"
#include "platform/rtl/TextLiterals.h"

#include "platform/sys/XvWTSUtils.h"
#include "ui/pages/FormMessage.h"
#include "shell/start/FormVesmarMain.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QStatusTipEvent>
#include <QTabBar>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

namespace {


class TTestPage : public TFormCustomChild {
 public:
  explicit TTestPage(QWidget* parent) : TFormCustomChild(parent) {}
  bool Allowed = true;
  int Refreshes = 0;
  int Activations = 0;
  bool FailRefresh = false;
  bool CanShowPage() override {
    if (Allowed) return true;
    NotAvailableText = U("このPCでは使用できません");
    return false;
  }
  void UpdatePage() override {
    ++Refreshes;
    if (FailRefresh) throw EInOutError(U("読めません"));
  }
  void FormActivate() override {
    ++Activations;
    TFormCustomChild::FormActivate();
  }
  int Reads = 0;  // StoresChanged calls
  void StoresChanged() override {
    ++Reads;
    TFormCustomChild::StoresChanged();
  }
  TXvButton* AddToolButton(const QString& name, int helpContext, int left) {
    auto* b = new TXvButton(ToolBar);
    b->setObjectName(name);
    b->SetCaption(name);
    b->setGeometry(left, 0, 75, 65);
    SetHelpContext(b, helpContext);
    return b;
  }
};

class PageBase : public ::testing::Test {
 protected:
  void SetUp() override {
    WTSInfo().RemoteSession = false;
    Main = std::make_unique<TFormVesmarMain>();
    Main->Init();
    Main->resize(900, 600);
    Main->show();
  }
  void TearDown() override {
    Main.reset();  // frees the pages with it
    WTSInfo().RemoteSession = false;
  }
  TTestPage* NewPage(const char* caption) {
    // As a page's own constructor does: the caption first, then the second phase.
    auto* page = new TTestPage(PageHost()->PageParent());
    page->SetCaption(U(caption));
    page->Init();
    return page;
  }
  std::unique_ptr<TFormVesmarMain> Main;
};

TEST_F(PageBase, BackReturnsToTheCallingPageAndRefreshesIt) {
  TTestPage* a = NewPage("顧客");
  TTestPage* b = NewPage("伝票");
  ShowPage(a, nullptr);
  EXPECT_TRUE(a->isVisible());
  EXPECT_TRUE(a->ButtonBack->isHidden()) << "no back page, no Back button";
  EXPECT_EQ(a->Refreshes, 1);

  ShowPage(b, a);
  EXPECT_TRUE(b->isVisible());
  EXPECT_FALSE(a->isVisible()) << "one page in front";
  EXPECT_EQ(ActivePage(), b);
  EXPECT_EQ(b->ButtonBack->Caption(), U("顧客 へ戻る"));
  EXPECT_EQ(b->Refreshes, 1);
  EXPECT_FALSE(b->TipsPending) << "the main window saw the page become active";

  QTest::mouseClick(b->ButtonBack, Qt::LeftButton);
  EXPECT_TRUE(a->isVisible());
  EXPECT_FALSE(b->isVisible());
  EXPECT_EQ(ActivePage(), a);
  EXPECT_EQ(a->Refreshes, 2) << "the page returned to is refreshed";
  EXPECT_EQ(a->BackPage(), nullptr) << "A keeps its own back page";
  EXPECT_EQ(a->Activations, 2);

  // Shown again from another page: the Back button names the new one.
  TTestPage* c = NewPage("予約");
  ShowPage(c, nullptr);
  ShowPage(b, c);
  EXPECT_EQ(b->ButtonBack->Caption(), U("予約 へ戻る"));
  b->ButtonBack->Click();
  EXPECT_EQ(ActivePage(), c);
}

// A page that shows what other pages store reads again when it is shown (or returned to) after
// one of its stores changed: once per change, before UpdatePage, and never for a store it does
// not watch or a change it has read itself.
TEST_F(PageBase, APageReadsAgainWhenShownAfterAWatchedStoreChanged) {
  TTestPage* a = NewPage("目標と実績");
  TTestPage* b = NewPage("目標入力");
  const QString watched = U("試験の目標");
  a->WatchStores({watched, U("試験の評価")});
  ShowPage(a, nullptr);
  EXPECT_EQ(a->Reads, 0) << "nothing changed since the page was made";
  ShowPage(b, a);
  MarkStoreChanged(U("試験のほかの表"));
  b->ButtonBack->Click();
  EXPECT_EQ(a->Reads, 0) << "a store the page does not show";
  ShowPage(b, a);
  MarkStoreChanged(watched);
  MarkStoreChanged(watched);
  EXPECT_TRUE(a->WatchedStoresChanged());
  b->ButtonBack->Click();
  EXPECT_EQ(a->Reads, 1) << "two saves, one reading";
  EXPECT_EQ(a->Refreshes, 3);
  EXPECT_FALSE(a->WatchedStoresChanged());
  ShowPage(a, nullptr);
  EXPECT_EQ(a->Reads, 1);
  // What the page read itself after its own save is not read again.
  MarkStoreChanged(U("試験の評価"));
  a->NoteStoresRead();
  ShowPage(a, nullptr);
  EXPECT_EQ(a->Reads, 1);
  EXPECT_FALSE(b->WatchedStoresChanged()) << "a page that watches nothing";
}

// The settled slips move their mark on this PC's saves and on another PC's, through the
// [Done] counter of the shared Locks.ini: a page that watches them (besides a store of its
// own: the watches add up) reads again when shown after either, once per change.
TEST_F(PageBase, APageThatShowsSlipsFollowsTheSavesOfThisPcAndOfAnother) {
  vesmar::test::TempFolder lockFolder;
  const QString lockFile = lockFolder.File(U("Locks.ini"));
  TSharedLockFile thisPc(lockFile), otherPc(lockFile);
  const QString slips = QString::fromLatin1(kStoreSlips);
  SetSharedStoreMark(slips, [&thisPc] { return thisPc.GetDoneSerial(); });
  TTestPage* a = NewPage("店舗日集計");
  TTestPage* b = NewPage("オリジナル");
  a->WatchStores({U("試験の目標")});
  a->WatchStores({slips});
  EXPECT_EQ(a->WatchedStores(), QStringList({U("試験の目標"), slips}));
  ShowPage(a, nullptr);
  EXPECT_EQ(a->Reads, 0);
  // Another PC settles a slip: only its counter in Locks.ini moves.
  ShowPage(b, a);
  otherPc.IncDoneSerial();
  b->ButtonBack->Click();
  EXPECT_EQ(a->Reads, 1) << "another PC's slip";
  ShowPage(a, nullptr);
  EXPECT_EQ(a->Reads, 1) << "read already";
  // This PC's save: its own mark (and the counter it raises).
  MarkStoreChanged(slips);
  ShowPage(a, nullptr);
  EXPECT_EQ(a->Reads, 2) << "this PC's slip";
  // The first PC of the day clears the counters: a counter that went back is a change too.
  otherPc.ClearAll();
  ShowPage(a, nullptr);
  EXPECT_EQ(a->Reads, 3);
  // The target store still counts.
  MarkStoreChanged(U("試験の目標"));
  ShowPage(a, nullptr);
  EXPECT_EQ(a->Reads, 4);
  SetSharedStoreMark(slips, {});
}

// Tabs added while the page was hidden, after its layout had placed the empty tab bar, are in
// view when the page is shown.
TEST_F(PageBase, ATabBarFilledWhileThePageWasHiddenIsShownWithItsTabs) {
  TTestPage* a = NewPage("評価表管理");
  auto* layout = new QVBoxLayout(a->ClientArea);
  auto* bar = new QTabBar(a->ClientArea);
  layout->addWidget(bar);
  layout->addWidget(new QWidget(a->ClientArea), 1);
  ShowPage(a, nullptr);
  QCoreApplication::processEvents();
  a->hide();
  for (const char* caption : {"未分類", "規律", "積極性"}) bar->addTab(U(caption));
  ShowPage(a, nullptr);
  QCoreApplication::processEvents();
  EXPECT_GT(bar->height(), 10);
  EXPECT_TRUE(bar->rect().contains(bar->tabRect(2)));
}

// A hint "short|long": the short part is the tooltip, the long part the status tip; one text
// is both; a hint that begins with the bar has no short part.
TEST(PageBaseHints, TheShortAndTheLongPartOfAHint) {
  const struct {
    const char* Hint;
    const char* Tip;
    const char* Status;
  } cases[] = {{"印刷|一覧を印刷します", "印刷", "一覧を印刷します"},
               {"一覧を印刷します", "一覧を印刷します", "一覧を印刷します"},
               {"|説明だけ", "", "説明だけ"},
               {"短い|", "短い", ""}};
  for (const auto& c : cases) {
    QWidget w;
    SetControlHint(&w, U(c.Hint));
    EXPECT_EQ(w.toolTip(), U(c.Tip)) << c.Hint;
    EXPECT_EQ(w.statusTip(), U(c.Status)) << c.Hint;
    EXPECT_EQ(ControlHint(&w), U(c.Hint));
  }
}

// A tool button whose caption grows while the page is shown pushes the buttons after it to
// the right; a page freed while another is in front leaves that one the active page.
TEST_F(PageBase, ACaptionThatGrowsMovesTheNextButtonsAndAFreedPageLeavesTheActiveOne) {
  TTestPage* a = NewPage("伝票");
  TXvButton* first = a->AddToolButton(U("ButtonFirst"), 1, 0);
  TXvButton* second = a->AddToolButton(U("ButtonSecond"), 2, 80);
  ShowPage(a, nullptr);
  QCoreApplication::processEvents();
  const int before = second->x();
  first->SetCaption(U("とても長いボタンの名前をここに書きます"));
  QCoreApplication::processEvents();
  EXPECT_GT(second->x(), before);
  EXPECT_GE(second->x(), first->geometry().right());
  TTestPage* b = NewPage("予約");
  ShowPage(b, nullptr);
  delete a;
  EXPECT_EQ(ActivePage(), b);
}

TEST_F(PageBase, RefusedPageIsNotShownAndTheMessagePageSaysWhy) {
  TTestPage* a = NewPage("本日");
  TTestPage* refused = NewPage("給与");
  refused->Allowed = false;
  ShowPage(a, nullptr);
  ShowPage(refused, a);
  EXPECT_FALSE(refused->isVisible());
  EXPECT_EQ(refused->Refreshes, 0);
  TFormMessage* message = GetFormMessage();
  EXPECT_TRUE(message->isVisible());
  EXPECT_EQ(ActivePage(), message);
  EXPECT_EQ(message->LabelMessage->text(), U("このPCでは使用できません"));
  EXPECT_EQ(message->ButtonBack->Caption(), U("本日 へ戻る"));
  EXPECT_FALSE(Main->PanelWait->isVisible());

  message->ButtonBack->Click();
  EXPECT_TRUE(a->isVisible());
  EXPECT_EQ(a->Refreshes, 2);
  EXPECT_FALSE(refused->isVisible());
}

TEST_F(PageBase, CoverPanelFromCreationUntilTheNextShowAndAfterAnError) {
  TTestPage* a = NewPage("A");
  EXPECT_TRUE(Main->PanelWait->isVisible()) << "creating a page raises the cover";
  EXPECT_EQ(Main->PanelWait->text(), U("しばらくお待ちください..."));
  ShowPage(a, nullptr);
  EXPECT_FALSE(Main->PanelWait->isVisible());

  TTestPage* failing = NewPage("B");
  failing->FailRefresh = true;
  EXPECT_THROW(ShowPage(failing, a), EInOutError);
  EXPECT_FALSE(Main->PanelWait->isVisible()) << "the cover comes down whatever happens";
}

TEST_F(PageBase, ToolButtonsSortByHelpContextThenLeftPosition) {
  TTestPage* a = NewPage("A");
  TTestPage* b = NewPage("B");
  b->AddToolButton(QStringLiteral("ButtonX"), 30, 0);
  b->AddToolButton(QStringLiteral("ButtonY"), 10, 300);
  b->AddToolButton(QStringLiteral("ButtonZ"), 10, 150);
  b->AddToolButton(QStringLiteral("ButtonHidden"), 1, 0)->hide();
  b->SetShowHelpButton(true);
  ShowPage(a, nullptr);
  ShowPage(b, a);
  EXPECT_TRUE(b->ButtonsArranged());
  QStringList order;
  int lastX = -1;
  for (TXvButton* button : b->ToolButtonsInOrder()) {
    order << button->objectName();
    EXPECT_GT(button->x(), lastX) << button->objectName().toStdString();
    lastX = button->x();
  }
  EXPECT_EQ(order,
            (QStringList{QStringLiteral("ButtonBack"), QStringLiteral("ButtonZ"), QStringLiteral("ButtonY"),
                         QStringLiteral("ButtonX"), QStringLiteral("ButtonHelp")}));
  EXPECT_EQ(b->ButtonHelp->Caption(), U("説明"));
  EXPECT_TRUE(b->ToolBar->isVisible());
  EXPECT_TRUE(b->LabelHint->isVisible());
}

// A disabled tool button with neither caption nor picture is a gap between groups: it keeps
// its place and draws nothing (the tool bar shows through); a disabled button with a caption
// and an enabled one without stay buttons.
TEST_F(PageBase, ADisabledToolButtonWithoutCaptionIsAGap) {
  TTestPage* a = NewPage("A");
  TTestPage* b = NewPage("B");
  TXvButton* spacer = b->AddToolButton(QStringLiteral("ButtonSpacer"), 20, 0);
  spacer->SetCaption(QString());
  spacer->setEnabled(false);
  TXvButton* disabled = b->AddToolButton(QStringLiteral("ButtonDisabled"), 30, 0);
  disabled->setEnabled(false);
  TXvButton* blank = b->AddToolButton(QStringLiteral("ButtonBlank"), 40, 0);
  blank->SetCaption(QString());
  ShowPage(a, nullptr);
  ShowPage(b, a);
  EXPECT_TRUE(spacer->Gap());
  EXPECT_FALSE(disabled->Gap());
  EXPECT_FALSE(blank->Gap());
  EXPECT_TRUE(b->ToolButtonsInOrder().contains(spacer)) << "the gap keeps its place";
  const QImage bar = b->ToolBar->grab().toImage();
  const QPoint middle = spacer->geometry().center();
  EXPECT_EQ(bar.pixelColor(middle), bar.pixelColor(QPoint(middle.x(), spacer->geometry().top() + 2)));
  EXPECT_EQ(bar.pixelColor(spacer->geometry().topLeft() + QPoint(1, 1)), bar.pixelColor(middle))
      << "no frame is drawn";
  const QPoint inDisabled = disabled->geometry().topLeft() + QPoint(1, 1);
  EXPECT_NE(bar.pixelColor(inDisabled), bar.pixelColor(middle)) << "the disabled button with a caption keeps its frame";
}

TEST_F(PageBase, ToolBarWithOnlyHiddenButtonsHidesItselfAndTheHintLine) {
  TTestPage* a = NewPage("A");
  ShowPage(a, nullptr);
  EXPECT_FALSE(a->ToolBar->isVisible());
  EXPECT_FALSE(a->LabelHint->isVisible());
  EXPECT_TRUE(a->LabelTitle->isVisible());
  EXPECT_EQ(a->LabelTitle->text(), U("   A"));
}

TEST_F(PageBase, HintLineShowsTheLongHintOfTheActivePage) {
  TTestPage* a = NewPage("A");
  TTestPage* b = NewPage("B");
  TXvButton* save = b->AddToolButton(QStringLiteral("ButtonSave"), 5, 0);
  SetControlHint(save, U("保存|伝票を保存します"));
  ShowPage(a, nullptr);
  ShowPage(b, a);
  EXPECT_TRUE(save->toolTip().isEmpty()) << "tooltips are off while the hint line is on";
  QStatusTipEvent tip(save->statusTip());
  QApplication::sendEvent(save, &tip);
  EXPECT_EQ(b->LabelHint->text(), U("　　伝票を保存します"));
  EXPECT_TRUE(b->ImageHint->isVisible());
  QStatusTipEvent leave{QString()};
  QApplication::sendEvent(save, &leave);
  EXPECT_EQ(b->LabelHint->text(), U("　　"));
  EXPECT_FALSE(b->ImageHint->isVisible());
  b->ApplicationHint(U("短い|長い説明"));
  EXPECT_EQ(b->LabelHint->text(), U("　　長い説明"));

  // A page that is not active does not follow the hints.
  b->ButtonBack->Click();
  a->ApplicationHint(QString());
  QStatusTipEvent again(save->statusTip());
  QApplication::sendEvent(save, &again);
  EXPECT_EQ(b->LabelHint->text(), U("　　長い説明"));
}

TEST_F(PageBase, RemoteSessionUsesPlainColours) {
  WTSInfo().RemoteSession = true;
  struct TColoured : TTestPage {
    explicit TColoured(QWidget* parent) : TTestPage(parent) {
      Pink = new QLabel(ClientArea);
      SetLabelColor(Pink, 0xEDADD9);
      Other = new QLabel(ClientArea);
      SetLabelColor(Other, 0x123456);
    }
    QLabel* Pink;
    QLabel* Other;
  };
  auto* page = CreateChildPage<TColoured>();
  EXPECT_EQ(LabelColor(page->Pink), 0xFFFF00);
  EXPECT_EQ(LabelColor(page->Other), 0x123456);
  EXPECT_EQ(LabelColor(page->LabelHint), 0x80FFFF);
  EXPECT_EQ(page->ButtonBack->Color(), clSilver);
  EXPECT_EQ(page->ToolBar->Color(), clWhite);
  TTestPage* from = NewPage("A");
  from->AddToolButton(QStringLiteral("ButtonRun"), 1, 0);
  ShowPage(from, nullptr);
  ShowPage(page, from);
  EXPECT_EQ(page->ButtonBack->Color(), clSilver);
  EXPECT_EQ(page->ButtonBack->RectColor(), 0xFF0000);
}

TEST(PageBaseWithoutHost, PagesAreWindowsOfTheirOwn) {
  WTSInfo().RemoteSession = false;
  std::unique_ptr<TTestPage> a(CreateChildPage<TTestPage>());
  std::unique_ptr<TTestPage> b(CreateChildPage<TTestPage>());
  a->SetCaption(QStringLiteral("A"));
  ShowPage(a.get(), nullptr);
  ShowPage(b.get(), a.get());
  EXPECT_TRUE(b->isVisible());
  b->ButtonBack->Click();
  EXPECT_EQ(ActivePage(), a.get());
  EXPECT_EQ(a->Refreshes, 2);
}

}  // namespace
