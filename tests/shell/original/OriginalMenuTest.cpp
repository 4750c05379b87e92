// The shop-report menu: which panels the settings show, the report buttons that wait for
// their pages, the pages it opens itself, and the two ranking panels with their addresses
// and the partner login.

#include "shell/original/FormOriginalMenu.h"

#include "core/settings/VesmarEnvironments.h"
#include "core/support/DModuleCustom.h"
#include "customerlists/CustomerListByStaff.h"
#include "database/DModuleNew.h"
#include "platform/db/DbSession.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/TextLiterals.h"
#include "shell/start/FormBrowser.h"
#include "shell/start/FormVesmarMain.h"
#include "support/Installation.h"
#include "support/MasterTables.h"
#include "support/TestSupport.h"
#include "ui/controls/VesmarDialogs.h"
#include "ui/dates/XvDatePicker.h"

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QRadioButton>
#include <QTest>
#include <QUrl>

#include <QMap>

#include <gtest/gtest.h>

#include <memory>

using namespace vesmar::test;

namespace {

// An installation with the given INI lines after [ApplicationKind] and [General].
class TOriginalMenuFolder {
 public:
  explicit TOriginalMenuFolder(const QString& moreIni = QString(), int companyID = 7, const QString& roles = QString()) {
    WriteInstallation(FTemp.Path(), QStringLiteral("[ApplicationKind]\nFRONT=1\n%1[General]\nCompanyID=%2\nShopID=1\n")
                                            .arg(roles)
                                            .arg(companyID) +
                                        moreIni);
    LoadInstallationSettings(FTemp.Path());
    // The report pages a start registered (an earlier test of the program may have run one)
    // are not this menu's: each test registers the pages it needs.
    ClearOriginalReportPages();
    Dialogs.OnUnscripted = [](const QString& q) { ADD_FAILURE() << "unscripted dialog: " << q.toStdString(); };
  }
  ~TOriginalMenuFolder() {
    ResetDataModules();
    TDbSession::ReleaseThreadSessions();
    TDModuleCustom::SetDataFolderSettingsProvider({});
    FinalizeEnvironments();
  }
  TOriginalMenuFolder(const TOriginalMenuFolder&) = delete;
  TOriginalMenuFolder& operator=(const TOriginalMenuFolder&) = delete;

  // The menu page shown, with the addresses it hands to the web browser recorded.
  TFormOriginalMenu* Show() {
    TFormOriginalMenu* page = GetFormOriginalMenu();
    page->OnOpenUrl = [this](const QUrl& url) {
      Opened << url;
      return true;
    };
    ShowPage(page, nullptr);
    return page;
  }

  TScriptedDialogs Dialogs;
  QList<QUrl> Opened;

 private:
  TempFolder FTemp;
};

QList<int> OriginalMenuShownPanels(const TFormOriginalMenu* page) {
  QList<int> shown;
  for (int n = 1; n <= TFormOriginalMenu::MenuCount; ++n)
    if (!page->PanelOriginal(n)->isHidden()) shown << n;
  return shown;
}

class TOriginalMenuReport : public TFormCustomChild {
 public:
  explicit TOriginalMenuReport(QWidget* parent) : TFormCustomChild(parent) { SetCaption(U("スタッフ集計")); }
};

void OriginalMenuClick(TXvButton* button) {
  ASSERT_NE(button, nullptr);
  ASSERT_TRUE(button->isVisible()) << button->objectName().toStdString();
  QTest::mouseClick(button, Qt::LeftButton);
}

TEST(OriginalMenuRules, PanelsByMenuNumbersAndCompany) {
  struct Row {
    const char* name;
    QList<int> enabled;
    int company;
    QList<int> shown;
  };
  const Row rows[] = {
      {"nothing switched on", {}, 7, {}},
      {"numbers as switched on", {1, 3, 28}, 7, {1, 3, 28}},
      {"numbers outside the panels", {0, 29, 255, 4}, 7, {4}},
      {"company 168 swaps 5 for 25", {5}, 168, {25}},
      {"company 168 without 5 still sees 25", {2}, 168, {2, 25}},
      {"another company keeps 5", {5}, 169, {5}},
      {"26 hides 23", {23, 26}, 7, {26}},
      {"23 alone stays", {23}, 7, {23}},
  };
  for (const Row& r : rows)
    EXPECT_EQ(TFormOriginalMenu::VisiblePanels(r.enabled, r.company), r.shown) << r.name;
}

TEST(OriginalMenuRules, PartnerLoginText) {
  EXPECT_EQ(TFormOriginalMenu::RankingLoginText(QString(), QStringLiteral("pw"), true), QString());
  EXPECT_EQ(TFormOriginalMenu::RankingLoginText(QStringLiteral("salon01"), QStringLiteral("pw-9876"), true),
            U("ログインID：salon01\nパスワード：pw-9876\n\nを使用してログインしてください"));
  const QString masked = TFormOriginalMenu::RankingLoginText(QStringLiteral("salon01"), QStringLiteral("pw-9876"), false);
  EXPECT_FALSE(masked.contains(QStringLiteral("pw-9876")));
  EXPECT_TRUE(masked.contains(U("ログインID：salon01")));
}

TEST(OriginalMenuPage, PanelsFollowTheIniKeys) {
  {
    TOriginalMenuFolder folder;
    TFormOriginalMenu* page = folder.Show();
    EXPECT_EQ(page->Caption(), U("オリジナル分析"));
    EXPECT_EQ(OriginalMenuShownPanels(page), QList<int>()) << "no [OriginalMenus] key";
    EXPECT_TRUE(page->PanelMarzelRanking->isHidden());
    EXPECT_TRUE(page->PanelRanking->isHidden()) << "EnabledBrowse is off by default";
    // Nothing on the page: one line says so and where the reports are switched on.
    EXPECT_TRUE(page->LabelNoReports->isVisibleTo(page));
    EXPECT_TRUE(page->LabelNoReports->text().contains(QStringLiteral("[OriginalMenus]")));
  }
  {
    TOriginalMenuFolder folder(QStringLiteral("[GVXRanking]\nEnabled=1\nEnabledBrowse=1\n"));
    TFormOriginalMenu* page = folder.Show();
    EXPECT_FALSE(page->LabelNoReports->isVisibleTo(page)) << "the partner ranking alone is something to show";
  }
  {
    TOriginalMenuFolder folder(QStringLiteral("[OriginalMenus]\n4=1\n5=1\n3=0\n23=1\n26=1\n40=1\n"), 168);
    TFormOriginalMenu* page = folder.Show();
    EXPECT_EQ(OriginalMenuShownPanels(page), (QList<int>{4, 25, 26}));
    EXPECT_FALSE(page->LabelNoReports->isVisibleTo(page));
  }
  {
    // The Wupo panel carries the distributed-menu page's button, never shown.
    TOriginalMenuFolder folder(QStringLiteral("[OriginalMenus]\n5=1\n"));
    TFormOriginalMenu* page = folder.Show();
    ASSERT_EQ(page->PanelButtons(5).size(), 2);
    EXPECT_TRUE(page->PanelButtons(5)[0]->isVisibleTo(page));
    EXPECT_FALSE(page->PanelButtons(5)[1]->isVisibleTo(page));
    EXPECT_EQ(page->PageClassOf(page->PanelButtons(5)[1]), QStringLiteral("TFormDistributedMenuTotal"));
  }
  // The chains' staff sheets: the Dorvel total after the ten-day report, each with the hint
  // of its sheet.
  const struct {
    int Panel, Index;
    const char *Caption, *Hint, *PageClass;
  } sheets[] = {{3, 1, "スタッフ別集計表", "スタッフ別成績表を表示します", "TFormStaffTotal_ForDorvel"},
                {5, 0, "スタッフ別売上", "成績表を表示します", "TFormDistributionTotal"},
                {6, 0, "スタッフ成績", "成績表を表示します", "TFormAnalyzeForZelvik"},
                {7, 0, "作業売上", "作業売上成績表を表示します", "TFormAnalyzeForPelmoraWork"},
                {9, 0, "スタッフ成績", "スタッフの成績を表示します", "TFormAnalyzeForKelvo"},
                {25, 0, "スタッフ別売上", "成績表を表示します", "TFormDistributionTotal"}};
  for (const auto& sheet : sheets) {
    SCOPED_TRACE(sheet.Panel);
    TOriginalMenuFolder folder(QStringLiteral("[OriginalMenus]\n%1=1\n").arg(sheet.Panel));
    TFormOriginalMenu* page = folder.Show();
    ASSERT_GT(page->PanelButtons(sheet.Panel).size(), sheet.Index);
    TXvButton* button = page->PanelButtons(sheet.Panel)[sheet.Index];
    EXPECT_EQ(button->objectName(), QStringLiteral("ButtonOriginal%1_%2").arg(sheet.Panel).arg(sheet.Index + 1));
    EXPECT_EQ(button->Caption(), QString::fromUtf8(sheet.Caption));
    EXPECT_TRUE(ControlHint(button).startsWith(QString::fromUtf8(sheet.Hint))) << ControlHint(button).toStdString();
    EXPECT_EQ(page->PageClassOf(button), QString::fromUtf8(sheet.PageClass));
  }
}

// The panels of the demo salon side by side: one caption never names two different sheets.
TEST(OriginalMenuPage, TheDemoPanelsNameEachSheetApart) {
  TOriginalMenuFolder folder(QStringLiteral("[OriginalMenus]\n2=1\n11=1\n18=1\n24=1\n25=1\n"));
  TFormOriginalMenu* page = folder.Show();
  QMap<QString, QString> sheetOf;
  for (int panel : {2, 11, 18, 24, 25})
    for (TXvButton* b : page->PanelButtons(panel)) {
      if (!b->isVisibleTo(page)) continue;
      const QString sheet = page->PageClassOf(b);
      if (sheetOf.contains(b->Caption()))
        EXPECT_EQ(sheetOf.value(b->Caption()), sheet) << b->Caption().toStdString();
      sheetOf.insert(b->Caption(), sheet);
    }
  EXPECT_EQ(sheetOf.value(QStringLiteral("スタッフ成績")), QStringLiteral("TFormAnalyzeForFrellin"));
  EXPECT_EQ(sheetOf.value(QStringLiteral("スタッフ別売上")), QStringLiteral("TFormDistributionTotal"));
}

TEST(OriginalMenuPage, ReportButtonsWaitForTheirPages) {
  // Panel 22's three sheets, and the staff totals of panel 18, taken away here should they be
  // registered at start, so that every button of panel 22 waits for its page.
  for (const char* pageClass : {"TFormAnalyzeForAmbrel", "TFormStaffTotalForVivelo", "TFormItemTotalForVivelo",
                                "TFormStaffTotal_Melrin"})
    SetOriginalReportPage(QString::fromLatin1(pageClass), {});
  TOriginalMenuFolder folder(QStringLiteral("[OriginalMenus]\n18=1\n22=1\n26=1\n"));
  TFormOriginalMenu* page = folder.Show();
  const QList<TXvButton*> buttons = page->PanelButtons(22);
  ASSERT_EQ(buttons.size(), 3);
  EXPECT_EQ(buttons[1]->Caption(), U("給与成績表"));
  for (TXvButton* b : buttons) {
    EXPECT_TRUE(b->isVisible()) << b->objectName().toStdString();
    EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
    EXPECT_TRUE(ControlHint(b).contains(U("この集計の画面が組み込まれるまで使用できません"))) << b->objectName().toStdString();
  }

  // One page serves the staff totals of three chains.
  const QList<TXvButton*> melrin = page->PanelButtons(18);
  ASSERT_EQ(melrin.size(), 4);
  EXPECT_FALSE(melrin[1]->isEnabled());
  TOriginalMenuReport* report = CreateChildPage<TOriginalMenuReport>();
  SetOriginalReportPage(QStringLiteral("TFormStaffTotal_Melrin"), [report] { return report; });
  for (TXvButton* b : {melrin[1], page->PanelButtons(23)[0], page->PanelButtons(26)[0]}) {
    EXPECT_TRUE(b->isEnabled()) << b->objectName().toStdString();
    EXPECT_EQ(ControlHint(b), U("スタッフ集計を表示します")) << b->objectName().toStdString();
  }
  EXPECT_FALSE(buttons[0]->isEnabled());
  EXPECT_FALSE(page->PanelButtons(26)[1]->isEnabled());
  OriginalMenuClick(melrin[1]);
  EXPECT_EQ(ActivePage(), report);
  EXPECT_EQ(report->BackPage(), page);

  SetOriginalReportPage(QStringLiteral("TFormStaffTotal_Melrin"), {});
  EXPECT_FALSE(melrin[1]->isEnabled());
  EXPECT_TRUE(ControlHint(melrin[1]).contains(U("この集計の画面が組み込まれるまで使用できません")));
  delete report;
}

TEST(OriginalMenuPage, QzxRankingFromTheDataFolder) {
  TOriginalMenuFolder folder(QStringLiteral("[OriginalMenus]\n10=1\n"));
  const QString file = QDir(Environment->DatabaseDir).filePath(QStringLiteral("HTML/Qzx-index.htm"));
  QDir().mkpath(QFileInfo(file).path());
  WriteBytes(file, "<html><body><p>Qzx weekly</p></body></html>");
  TFormOriginalMenu* page = folder.Show();
  TXvButton* qzx = page->PanelButtons(10)[0];
  EXPECT_TRUE(qzx->isEnabled());
  EXPECT_FALSE(page->PanelButtons(3)[0]->isEnabled()) << "no page is registered for the ten-day sales report here";
  OriginalMenuClick(qzx);
  TFormBrowser* browser = GetFormBrowser();
  EXPECT_EQ(ActivePage(), browser);
  EXPECT_EQ(browser->Title(), U("Qzxランキング"));
  EXPECT_EQ(browser->WebBrowser->source(), QUrl::fromLocalFile(file));
  EXPECT_TRUE(browser->WebBrowser->toPlainText().contains(QStringLiteral("Qzx weekly")));
  EXPECT_EQ(browser->BackPage(), page);
}

// Without the ranking's pages in the data folder the button says which file is missing and
// stays on the menu.
TEST(OriginalMenuPage, QzxRankingWithoutItsPagesSaysWhatIsMissing) {
  TOriginalMenuFolder folder(QStringLiteral("[OriginalMenus]\n10=1\n"));
  TFormOriginalMenu* page = folder.Show();
  folder.Dialogs.Push(TDialogAnswer::Message(mrOk));
  OriginalMenuClick(page->PanelButtons(10)[0]);
  EXPECT_EQ(ActivePage(), page);
  ASSERT_EQ(folder.Dialogs.Log().size(), 1);
  EXPECT_EQ(folder.Dialogs.Last().Type, TMsgDlgType::mtError);
  EXPECT_TRUE(folder.Dialogs.Last().Text.contains(QStringLiteral("Qzxランキングのページがありません")));
  EXPECT_TRUE(folder.Dialogs.Last().Text.contains(QStringLiteral("Qzx-index.htm")));
}

TEST(OriginalMenuPage, PlannedVisitsAWeekAhead) {
  TOriginalMenuFolder folder(QStringLiteral("[OriginalMenus]\n20=1\n"));
  TDModuleNew creator(Environment->DatabaseDir, [](const QString&) {}, {7, 1});
  creator.CreateBaseTables();
  creator.CreateAllTableGroups();
  TVesmarClock::SetFixedNow(EncodeDateTime(2026, 3, 10, 9, 30, 0, 0));
  TFormOriginalMenu* page = folder.Show();
  TFormCustomerListByStaff* list = GetFormCustomerListByStaff();
  list->SetDateKind(0);
  OriginalMenuClick(page->PanelButtons(20)[1]);
  EXPECT_EQ(ActivePage(), list);
  EXPECT_EQ(list->BackPage(), page);
  EXPECT_TRUE(list->RadioNextDate->isChecked());
  EXPECT_EQ(list->DBoxStartDate->Date(), EncodeDate(2026, 3, 17));
  EXPECT_EQ(list->DBoxEndDate->Date(), EncodeDate(2026, 3, 17));
  TVesmarClock::ClearFixedNow();
}

TEST(OriginalMenuPage, OutsideAggregationRanking) {
  const QString address = QStringLiteral("https://salon01:pw-9876@rank.example.jp/r?shop=1");
  {
    TOriginalMenuFolder folder(
        QStringLiteral("[Marzel]\nTitle=週間ランキング\nURL=%1\n").arg(address), 7, QStringLiteral("MARZEL=1\n"));
    TFormOriginalMenu* page = folder.Show();
    EXPECT_FALSE(page->PanelMarzelRanking->isHidden());
    EXPECT_EQ(page->ButtonMarzelRanking->Caption(), U("週間ランキング"));
    OriginalMenuClick(page->ButtonMarzelRanking);
    TFormBrowser* browser = GetFormBrowser();
    EXPECT_EQ(ActivePage(), browser);
    EXPECT_EQ(browser->Title(), U("ランキング"));
    EXPECT_EQ(browser->BackPage(), page);
    EXPECT_TRUE(browser->WebBrowser->toPlainText().contains(QStringLiteral("rank.example.jp")));
    for (const QString& shown : {browser->WebBrowser->toPlainText(), browser->StatusBar->text()})
      EXPECT_FALSE(shown.contains(QStringLiteral("pw-9876"))) << shown.toStdString();
    EXPECT_TRUE(folder.Opened.isEmpty());
  }
  {
    TOriginalMenuFolder folder(QStringLiteral("[Marzel]\nShowInner=0\nURL=%1\n").arg(address), 7,
                               QStringLiteral("MARZEL=1\n"));
    TFormOriginalMenu* page = folder.Show();
    EXPECT_EQ(page->ButtonMarzelRanking->Caption(), U("ランキング"));
    OriginalMenuClick(page->ButtonMarzelRanking);
    EXPECT_EQ(folder.Opened, QList<QUrl>{QUrl(address)});
  }
  {
    TOriginalMenuFolder folder(QStringLiteral("[Marzel]\nShowInner=0\n"), 7, QStringLiteral("MARZEL=1\n"));
    TFormOriginalMenu* page = folder.Show();
    folder.Dialogs.Push(TDialogAnswer::Message(mrOk));
    OriginalMenuClick(page->ButtonMarzelRanking);
    EXPECT_TRUE(folder.Opened.isEmpty());
    ASSERT_EQ(folder.Dialogs.Log().size(), 1);
    EXPECT_TRUE(folder.Dialogs.Last().Text.contains(QStringLiteral("[Marzel] URL")));
  }
}

TEST(OriginalMenuPage, PartnerRankingAndItsLogin) {
  const QString login = QStringLiteral("[GVXRanking]\nEnabledBrowse=1\nRankingURL=https://gvx.example.jp/rank\n");
  {
    TOriginalMenuFolder folder(login + QStringLiteral("LoginName=salon01\nLoginPass=pw-9876\n"));
    TFormOriginalMenu* page = folder.Show();
    ASSERT_FALSE(page->PanelRanking->isHidden());
    EXPECT_TRUE(page->LabelRankingInfo->text().contains(U("ログインID：salon01")));
    EXPECT_FALSE(page->LabelRankingInfo->text().contains(QStringLiteral("pw-9876")));
    page->CheckShowPassword->setChecked(true);
    EXPECT_TRUE(page->LabelRankingInfo->text().contains(U("パスワード：pw-9876")));
    page->RefreshPage();
    EXPECT_FALSE(page->LabelRankingInfo->text().contains(QStringLiteral("pw-9876"))) << "masked at each showing";
    OriginalMenuClick(page->ButtonRanking);
    EXPECT_EQ(folder.Opened, QList<QUrl>{QUrl(QStringLiteral("https://gvx.example.jp/rank"))});
  }
  {
    TOriginalMenuFolder folder(login + QStringLiteral("LoginPass=pw-9876\n"));
    TFormOriginalMenu* page = folder.Show();
    EXPECT_FALSE(page->PanelRanking->isHidden());
    EXPECT_EQ(page->LabelRankingInfo->text(), QString()) << "no login name";
    EXPECT_TRUE(page->CheckShowPassword->isHidden());
  }
  {
    TOriginalMenuFolder folder(QStringLiteral("[GVXRanking]\nEnabled=0\nEnabledBrowse=1\nLoginName=salon01\n"));
    TFormOriginalMenu* page = folder.Show();
    EXPECT_TRUE(page->PanelRanking->isHidden());
    EXPECT_EQ(page->LabelRankingInfo->text(), QString());
  }
}

TEST(OriginalMenuPage, OpenedByTheMainWindow) {
  TOriginalMenuFolder folder;
  TDModuleNew creator(Environment->DatabaseDir, [](const QString&) {}, {7, 1});
  for (const char* table : kMasterTables) creator.CreateTableIfMissing(QString::fromLatin1(table));
  auto main = std::make_unique<TFormVesmarMain>();
  main->Init();
  main->show();
  ASSERT_TRUE(main->ButtonOriginal->isEnabled());
  QTest::mouseClick(main->ButtonOriginal, Qt::LeftButton);
  EXPECT_EQ(ActivePage(), GetFormOriginalMenu());
  main.reset();
}

}  // namespace
