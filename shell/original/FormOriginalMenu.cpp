#include "shell/original/FormOriginalMenu.h"

#include "core/settings/VesmarEnvironments.h"
#include "customerlists/CustomerListByStaff.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/SysUtils.h"
#include "shell/start/FormBrowser.h"
#include "ui/controls/VesmarDialogs.h"

#include <QCheckBox>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMap>
#include <QPointer>
#include <QScrollArea>
#include <QUrl>
#include <QVBoxLayout>

namespace {

enum class TOriginalAction { Report, Qzx, NextVisit };

struct TOriginalButtonDef {
  int Menu;
  const char* Caption;
  const char* Hint;
  const char* PageClass;  // the registry's name of the report page (Report only)
  TOriginalAction Action = TOriginalAction::Report;
  bool Hidden = false;  // on its panel but never shown
};

constexpr const char* OriginalStaffHint = "各スタッフの成績表を表示します";

// By menu number, in panel order.
const TOriginalButtonDef OriginalButtonDefs[] = {
    {1, "成績表", OriginalStaffHint, "TFormAnalyzeForTulu"},
    {1, "顧客リスト", "顧客リストを表示します", "TFormCustomerListForGVXN"},
    {2, "店舗日集計", "店舗の日集計を表示します", "TFormAnalyzeForCarnow"},
    {2, "スタッフ別", "スタッフ別の集計を表示します", "TFormAnalyzeForCarnow2"},
    {2, "日入力成績", "スタッフの日入力成績を集計します", "TFormStaffDailyTotal"},
    {3, "売上旬報", "売上旬報を表示します", "TFormAnalyzeForBrisel"},
    // Sheets of their own kind are named as their pages are, so that two panels shown side
    // by side never offer two different sheets under one caption.
    {3, "スタッフ別集計表", "スタッフ別成績表を表示します", "TFormStaffTotal_ForDorvel"},
    {4, "スタッフ成績", OriginalStaffHint, "TFormAnalyzeForOstavia"},
    {5, "スタッフ別売上", "成績表を表示します", "TFormDistributionTotal"},
    {5, "商品販売", "成績表を表示します", "TFormDistributedMenuTotal", TOriginalAction::Report, true},
    {6, "スタッフ成績", "成績表を表示します", "TFormAnalyzeForZelvik"},
    {7, "作業売上", "作業売上成績表を表示します", "TFormAnalyzeForPelmoraWork"},
    {8, "本日のNo.1", "本日のNo1を表示します", "TFormNo1OfToday"},
    {9, "スタッフ成績", "スタッフの成績を表示します", "TFormAnalyzeForKelvo"},
    {10, "Qzx集計", "Qzxランキングを表示します", "", TOriginalAction::Qzx},
    {10, "店舗集計", "店舗集計を表示します", "TFormAnalyzeOfUmbrio1"},
    {11, "スタッフ成績", OriginalStaffHint, "TFormAnalyzeForFrellin"},
    {12, "集計表", "集計表を表示します", "TFormAnalyzeForGrenna"},
    {13, "スタッフ成績", OriginalStaffHint, "TFormAnalyzeForSolvane"},
    {14, "スタッフ成績", OriginalStaffHint, "TFormAnalyzeForTarvik"},
    {15, "集計表", "集計表を表示します", "TFormAnalyzeForQUENO"},
    {16, "年間集計", "年間集計表を表示します", "TFormAnalyzeForVandry1"},
    {16, "店舗集計", "店舗集計を表示します", "TFormAnalyzeForVandry2"},
    {16, "個人集計", "個人集計を表示します", "TFormAnalyzeForVandry3"},
    {17, "ティキブリーズ", "ポイント集計を表示します", "TikiBreeze"},
    {18, "昨年対比", "昨年対比を表示します", "TFormCompareLastYear"},
    {18, "スタッフ集計", "スタッフ集計を表示します", "TFormStaffTotal_Melrin"},
    {18, "個人実績表", "個人実績表を表示します", "TFormStaffDaily_Melrin"},
    {18, "年間集計表", "年間集計表を表示します", "TFormAnalyzeForMelrin_YearTotal"},
    {19, "来店ホット", "来店ホットを表示します", "TFormAnalyzeForCobalto"},
    {20, "伝票一覧", "伝票一覧を表示します", "TFormSlipListForVantro"},
    {20, "来店予定", "来店予定の顧客を表示します", "", TOriginalAction::NextVisit},
    {21, "スタッフ集計表", OriginalStaffHint, "TFormAnalyzeForDruvan1"},
    {22, "売上趨勢表", "売上趨勢表を表示します", "TFormAnalyzeForAmbrel"},
    {22, "給与成績表", "給与成績表を表示します", "TFormStaffTotalForVivelo"},
    {22, "店販集計表", "店販集計表を表示します", "TFormItemTotalForVivelo"},
    {23, "スタッフ集計", "スタッフ集計を表示します", "TFormStaffTotal_Melrin"},
    {24, "集計表", "集計表を表示します", "TFormAnalyzeForOrvanto"},
    {25, "スタッフ別売上", "成績表を表示します", "TFormDistributionTotal"},
    {25, "ランキング", "スタッフランキングを表示します", "TFormRankingStaff"},
    {26, "スタッフ集計", "スタッフ集計を表示します", "TFormStaffTotal_Melrin"},
    {26, "スタッフMVP", "スタッフMVPを表示します", "TFormRankingCrew"},
    {27, "スタッフ集計", "スタッフ集計を表示します", "TFormAnalyzeForLumeri"},
    {28, "給与成績表", "給与成績表を表示します", "TFormAnalyzeForTamsel"},
};

const QString OriginalPasswordMask = QStringLiteral("********");  // never the password's length
constexpr TColor OriginalButtonColor = 0xFFE6E6;

QMap<QString, std::function<TFormCustomChild*()>>& OriginalReportPages() {
  static QMap<QString, std::function<TFormCustomChild*()>> pages;
  return pages;
}

QPointer<TFormOriginalMenu> FormOriginalMenuInstance;

TXvButton* OriginalMakeButton(QWidget* parent, const QString& name, const QString& caption, const QString& hint) {
  auto* b = new TXvButton(parent);
  b->setObjectName(name);
  b->SetCaption(caption);
  b->SetMultiLine(true);
  b->SetColor(OriginalButtonColor);
  b->SetShowRect(true);
  b->setFixedSize(100, 60);
  SetControlHint(b, hint);
  return b;
}

TXvPanel* OriginalMakePanel(QWidget* parent, const QString& name) {
  auto* panel = new TXvPanel(parent);
  panel->setObjectName(name);
  panel->SetCaption(QString());  // panels show only their buttons
  auto* row = new QHBoxLayout(panel);
  row->setContentsMargins(4, 4, 4, 4);
  row->setSpacing(6);
  return panel;
}

// True (after saying so) when the setting holds no address.
bool OriginalAddressMissing(const QString& address, const QString& settingName) {
  if (!address.trimmed().isEmpty()) return false;
  ShowError(QStringLiteral("ランキングのアドレスが設定されていません。\r\n設定ファイルの ") + settingName +
            QStringLiteral(" を確認してください。"));
  return true;
}

// Hands an address to the PC's web browser. The address may carry a login, so no message
// and no log line names it.
void OriginalOpenAddress(const std::function<bool(const QUrl&)>& open, const QString& address,
                         const QString& settingName) {
  if (OriginalAddressMissing(address, settingName)) return;
  const QUrl url = QUrl::fromUserInput(address.trimmed());
  if (url.isValid() && open && open(url)) return;
  ShowError(QStringLiteral("ランキングのページを開けませんでした。\r\nブラウザが使えるか、設定ファイルの ") + settingName +
            QStringLiteral(" を確認してください。"));
}

}  // namespace

void ClearOriginalReportPages() {
  OriginalReportPages().clear();
  if (FormOriginalMenuInstance) FormOriginalMenuInstance->RefreshPage();
}

void SetOriginalReportPage(const QString& pageClass, std::function<TFormCustomChild*()> accessor) {
  if (accessor)
    OriginalReportPages().insert(pageClass, std::move(accessor));
  else
    OriginalReportPages().remove(pageClass);
  if (FormOriginalMenuInstance) FormOriginalMenuInstance->RefreshPage();
}

bool HasOriginalReportPage(const QString& pageClass) { return OriginalReportPages().contains(pageClass); }

TFormOriginalMenu::TFormOriginalMenu(QWidget* parent) : TFormCustomChild(parent) {
  setObjectName(QStringLiteral("FormOriginalMenu"));
  SetCaption(QStringLiteral("オリジナル分析"));
  auto* layout = new QVBoxLayout(ClientArea);
  layout->setContentsMargins(16, 8, 16, 8);
  LabelInfo = new QLabel(QStringLiteral("オリジナルデータの集計・分析を行います"), ClientArea);
  LabelInfo->setObjectName(QStringLiteral("LabelInfo"));
  layout->addWidget(LabelInfo);
  Label1 = new QLabel(QStringLiteral("オリジナル分析メニュー"), ClientArea);
  Label1->setObjectName(QStringLiteral("Label1"));
  layout->addWidget(Label1);

  auto* scroll = new QScrollArea(ClientArea);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  auto* body = new QWidget(scroll);
  auto* panels = new QVBoxLayout(body);
  panels->setContentsMargins(0, 0, 0, 0);
  panels->setSpacing(4);
  for (int n = 1; n <= MenuCount; ++n) {
    FPanels.append(OriginalMakePanel(body, QStringLiteral("PanelOriginal_%1").arg(n)));
    FPanelButtons.append(QList<TXvButton*>());
    panels->addWidget(FPanels.last());
  }
  for (const TOriginalButtonDef& def : OriginalButtonDefs) {
    TXvPanel* panel = FPanels[def.Menu - 1];
    QList<TXvButton*>& buttons = FPanelButtons[def.Menu - 1];
    TXvButton* b =
        OriginalMakeButton(panel, QStringLiteral("ButtonOriginal%1_%2").arg(def.Menu).arg(buttons.size() + 1),
                           QString::fromUtf8(def.Caption), QString::fromUtf8(def.Hint));
    static_cast<QHBoxLayout*>(panel->layout())->addWidget(b);
    if (def.Hidden) b->hide();
    buttons.append(b);
    switch (def.Action) {
      case TOriginalAction::Qzx:
        b->OnClick = [this](QObject*) { ButtonQzxClick(); };
        break;
      case TOriginalAction::NextVisit:
        b->OnClick = [this](QObject*) { ButtonNextVisitClick(); };
        break;
      case TOriginalAction::Report: {
        const QString pageClass = QString::fromLatin1(def.PageClass);
        b->OnClick = [this, pageClass](QObject*) { ReportButtonClick(pageClass); };
        FReportButtons.append({b, pageClass, QString::fromUtf8(def.Hint)});
        break;
      }
    }
  }
  for (TXvPanel* panel : FPanels) static_cast<QHBoxLayout*>(panel->layout())->addStretch();

  PanelMarzelRanking = OriginalMakePanel(body, QStringLiteral("PanelMarzelRanking"));
  ButtonMarzelRanking = OriginalMakeButton(PanelMarzelRanking, QStringLiteral("ButtonMarzelRanking"),
                                           QStringLiteral("ランキング"), QStringLiteral("ランキングを表示します"));
  ButtonMarzelRanking->OnClick = [this](QObject*) { ButtonMarzelRankingClick(); };
  static_cast<QHBoxLayout*>(PanelMarzelRanking->layout())->addWidget(ButtonMarzelRanking);
  static_cast<QHBoxLayout*>(PanelMarzelRanking->layout())->addStretch();
  panels->addWidget(PanelMarzelRanking);

  PanelRanking = OriginalMakePanel(body, QStringLiteral("PanelRanking"));
  ButtonRanking = OriginalMakeButton(PanelRanking, QStringLiteral("ButtonRanking"), QStringLiteral("ランキング"),
                                     QStringLiteral("ランキングを表示します"));
  ButtonRanking->OnClick = [this](QObject*) { ButtonRankingClick(); };
  LabelRankingInfo = new QLabel(PanelRanking);
  LabelRankingInfo->setObjectName(QStringLiteral("LabelRankingInfo"));
  LabelRankingInfo->setTextInteractionFlags(Qt::TextSelectableByMouse);
  CheckShowPassword = new QCheckBox(QStringLiteral("パスワードを表示"), PanelRanking);
  CheckShowPassword->setObjectName(QStringLiteral("CheckShowPassword"));
  connect(CheckShowPassword, &QCheckBox::toggled, this, [this] { UpdateRankingInfo(); });
  auto* rankingRow = static_cast<QHBoxLayout*>(PanelRanking->layout());
  rankingRow->addWidget(ButtonRanking);
  auto* info = new QVBoxLayout;
  info->addWidget(LabelRankingInfo);
  info->addWidget(CheckShowPassword);
  rankingRow->addLayout(info);
  rankingRow->addStretch();
  panels->addWidget(PanelRanking);

  // A PC on which no report is switched on says so, and where they are switched on.
  LabelNoReports = new QLabel(QStringLiteral("このパソコンにはオリジナル分析が設定されていません。\n"
                                             "設定ファイル（Vesmar_J.ini）の [OriginalMenus] にメニュー番号を「番号=1」の形で書くと、"
                                             "その店舗向けの集計が表示されます（例：11=1）。"),
                              body);
  LabelNoReports->setObjectName(QStringLiteral("LabelNoReports"));
  LabelNoReports->setWordWrap(true);
  LabelNoReports->hide();
  panels->insertWidget(0, LabelNoReports);
  panels->addStretch();
  scroll->setWidget(body);
  layout->addWidget(scroll, 1);
  OnOpenUrl = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
  FormOriginalMenuInstance = this;
}

TXvPanel* TFormOriginalMenu::PanelOriginal(int n) const {
  return n >= 1 && n <= MenuCount ? FPanels[n - 1] : nullptr;
}

QList<TXvButton*> TFormOriginalMenu::PanelButtons(int n) const {
  return n >= 1 && n <= MenuCount ? FPanelButtons[n - 1] : QList<TXvButton*>();
}

TXvButton* TFormOriginalMenu::Button(const QString& name) const { return findChild<TXvButton*>(name); }

QList<int> TFormOriginalMenu::VisiblePanels(const QList<int>& enabledMenus, int companyID) {
  bool shown[MenuCount + 1] = {};
  for (int n : enabledMenus)
    if (n >= 1 && n <= MenuCount) shown[n] = true;
  if (companyID == StaffRankingCompany) {
    shown[5] = false;
    shown[25] = true;
  }
  if (shown[26]) shown[23] = false;
  QList<int> result;
  for (int n = 1; n <= MenuCount; ++n)
    if (shown[n]) result.append(n);
  return result;
}

QString TFormOriginalMenu::RankingLoginText(const QString& loginName, const QString& loginPass, bool showPassword) {
  if (loginName.isEmpty()) return {};
  return QStringLiteral("ログインID：") + loginName + QStringLiteral("\n") + QStringLiteral("パスワード：") +
         (showPassword ? loginPass : OriginalPasswordMask) + QStringLiteral("\n\n") +
         QStringLiteral("を使用してログインしてください");
}

void TFormOriginalMenu::RefreshPage() {
  const TVesmarEnvironment* env = Environment;
  QList<int> enabled;
  if (env && env->OriginalMenus)
    for (int n = 1; n <= MenuCount; ++n)
      if (env->OriginalMenus->IsEnabled(n)) enabled.append(n);
  const QList<int> visible = VisiblePanels(enabled, env ? env->CompanyID : 0);
  for (int n = 1; n <= MenuCount; ++n) FPanels[n - 1]->setVisible(visible.contains(n));

  PanelMarzelRanking->setVisible(env && env->HasMarzelRole());
  ButtonMarzelRanking->SetCaption(env ? env->Marzel.Title : QStringLiteral("ランキング"));
  PanelRanking->setVisible(env && env->GVXRanking.Enabled && env->GVXRanking.EnabledBrowse);
  // Each showing starts with the password masked again.
  CheckShowPassword->setChecked(false);
  UpdateRankingInfo();

  for (const TReportButton& r : FReportButtons) {
    ApplyHookState(r.Button, OriginalReportPages().contains(r.PageClass), r.Hint, QStringLiteral("この集計の画面"));
  }
  LabelNoReports->setVisible(visible.isEmpty() && PanelMarzelRanking->isHidden() && PanelRanking->isHidden());
  TFormCustomChild::RefreshPage();
}

void TFormOriginalMenu::UpdateRankingInfo() {
  const TVesmarEnvironment* env = Environment;
  const bool hasLogin = !PanelRanking->isHidden() && env && !env->GVXRanking.LoginName.isEmpty();
  LabelRankingInfo->setText(hasLogin ? RankingLoginText(env->GVXRanking.LoginName, env->GVXRanking.LoginPass,
                                                        CheckShowPassword->isChecked())
                                     : QString());
  CheckShowPassword->setVisible(hasLogin && !env->GVXRanking.LoginPass.isEmpty());
}

void TFormOriginalMenu::ReportButtonClick(const QString& pageClass) {
  const auto it = OriginalReportPages().constFind(pageClass);
  if (it == OriginalReportPages().constEnd() || !*it) return;
  if (TFormCustomChild* page = (*it)()) ShowPage(page, this);
}

QString TFormOriginalMenu::PageClassOf(const TXvButton* button) const {
  for (const TReportButton& r : FReportButtons)
    if (r.Button == button) return r.PageClass;
  return {};
}

void TFormOriginalMenu::ButtonQzxClick() {
  if (!Environment) return;
  const QString page = IncludeTrailingPathDelimiter(Environment->DatabaseDir) + QStringLiteral("HTML/Qzx-index.htm");
  // The ranking's pages are put into the data folder from outside; without them the browser
  // would show an empty page.
  if (!QFileInfo(page).isFile()) {
    ShowError(QStringLiteral("Qzxランキングのページがありません。\r\n") + QDir::toNativeSeparators(page) +
              QStringLiteral("\r\nランキングのページ（HTML フォルダ）をデータフォルダに置いてから開いてください。"));
    return;
  }
  TFormBrowser* browser = GetFormBrowser();
  browser->Navigate(page, QStringLiteral("Qzxランキング"));
  ShowPage(browser, this);
}

void TFormOriginalMenu::ButtonNextVisitClick() {
  TFormCustomerListByStaff* page = GetFormCustomerListByStaff();
  page->SetDateKind(1);
  page->SetDates(Date() + 7, Date() + 7);
  ShowPage(page, this);
}

void TFormOriginalMenu::ButtonMarzelRankingClick() {
  if (!Environment) return;
  const QString& address = Environment->Marzel.URL;
  const QString setting = QStringLiteral("[Marzel] URL");
  if (!Environment->Marzel.ShowInner) {
    OriginalOpenAddress(OnOpenUrl, address, setting);
    return;
  }
  if (OriginalAddressMissing(address, setting)) return;
  TFormBrowser* browser = GetFormBrowser();
  browser->Navigate(address, QStringLiteral("ランキング"));
  ShowPage(browser, this);
}

void TFormOriginalMenu::ButtonRankingClick() {
  if (Environment) OriginalOpenAddress(OnOpenUrl, Environment->GVXRanking.RankingURL, QStringLiteral("[GVXRanking] RankingURL"));
}

TFormOriginalMenu* GetFormOriginalMenu() {
  static QPointer<TFormOriginalMenu> page;
  if (!page) page = CreateChildPage<TFormOriginalMenu>();
  return page;
}
