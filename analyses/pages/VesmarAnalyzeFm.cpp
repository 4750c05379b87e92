/*
 * Builds the analysis menu from two constant tables and links its buttons to their pages through a
 * registry keyed by button name. Other parts put openers into the registry at any time, before or
 * after the menu exists; a change refreshes a living menu. The refresh sets which panels and
 * buttons show, marks each button by whether its key is registered, and stacks the visible panels.
 * A click works out the same key again and calls the opener with the menu and the button's Tag.
 */
#include "analyses/pages/VesmarAnalyzeFm.h"

#include "core/model/ShopClasses.h"
#include "core/settings/VesmarEnvironments.h"

#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// A static inside a function is made on first use, so start-up code in any source file can
// register pages whatever the initialisation order.
QHash<QString, TAnalyzePageOpener>& AnalyzePages() {
  static QHash<QString, TAnalyzePageOpener> pages;
  return pages;
}

// Set by the constructor and null again once the menu is destroyed; it lets a registration find an
// existing menu without creating one.
QPointer<TFormAnalyze>& AnalyzeMenuInstance() {
  static QPointer<TFormAnalyze> page;
  return page;
}

// One button of the menu: its group (index into the six panels), name, caption and Tag.
struct TAnalyzeButtonDef {
  int Panel;
  const char* Name;
  const char* Caption;
  // Handed unchanged to the opener on a click.
  int Tag;
};

// The values index kAnalyzePanels and FPanels, so both orders must change together.
enum : int { pnGVX, pnShopTotal, pnCustomer, pnCategorize, pnStaff, pnRanking };

constexpr const char* kGlobalSuffix = "Global";

// The order within a panel is the order of its buttons from left to right. Names must be unique,
// since they serve both as registry keys and for finding the button.
const TAnalyzeButtonDef kAnalyzeButtons[] = {
    {pnGVX, "ButtonMonthlyReport", "四班集計", 0},
    {pnGVX, "ButtonGatheringAnalyze", "客数分析", 0},
    {pnGVX, "ButtonSalesAnalyze", "単価分析", 0},
    {pnGVX, "ButtonNationalAverage", "全国平均", 0},
    {pnGVX, "ButtonGVXChart", "成績チャート", 0},
    {pnShopTotal, "ButtonShopDailyTotal", "店舗日集計", 0},
    {pnShopTotal, "ButtonTermTotal", "期間集計", 0},
    {pnShopTotal, "ButtonDailyList", "日集計一覧", 0},
    {pnShopTotal, "ButtonTotalOfYear", "年間集計", 0},
    {pnShopTotal, "ButtonTransitionOfTotal", "売上推移", 0},
    {pnShopTotal, "ButtonTransitionOfTechRate", "技術客推移", 0},
    {pnShopTotal, "ButtonTargetAnalyze", "目標と実績", 0},
    {pnShopTotal, "ButtonCompareLastYear", "昨年対比", 0},
    {pnShopTotal, "ButtonClaimAnalyze", "クレーム分析", 0},
    {pnShopTotal, "ButtonPrepaidTotal", "プリペイド", 0},
    {pnShopTotal, "ButtonDailyListStaff", "日集計一覧", 0},  // caption set in FormCreate
    {pnShopTotal, "ButtonChart", "チャート図", 0},
    {pnCustomer, "ButtonReturnRate", "再来率集計", 0},
    {pnCustomer, "ButtonCustomerType", "顧客種別", 0},
    {pnCustomer, "ButtonCycleAndSales", "間隔と単価", 0},
    {pnCustomer, "ButtonMoveCarte", "移動カルテ", 0},
    {pnCustomer, "ButtonCustomerCategorize", "区分集計", 0},
    {pnCategorize, "ButtonByJob", "職業別", 1},
    {pnCategorize, "ButtonByReason", "来店動機別", 2},
    {pnCategorize, "ButtonNewReason", "新規動機別", 8},
    {pnCategorize, "ButtonByGeneration", "年代別", 3},
    {pnCategorize, "ButtonByArea", "地区別", 0},
    {pnCategorize, "ButtonByPostNo", "郵便番号別", 6},
    {pnCategorize, "ButtonTechCategory", "技術分類別", 4},
    {pnCategorize, "ButtonItemCategory", "商品分類別", 5},
    {pnCategorize, "ButtonWeek", "曜日・時間帯", 3},
    {pnCategorize, "ButtonWeather", "天気別", 7},
    {pnCategorize, "ButtonBySex", "男女別", 9},
    {pnCategorize, "ButtonByAvgSales", "単価別", 10},
    {pnStaff, "ButtonStaffMenuTotal_Item", "商品メニュー", 0},
    {pnStaff, "ButtonStaffMenuTotal_Tech", "技術メニュー", 0},
    {pnStaff, "ButtonTechCategoryTotalByStaff", "技術分類別", 0},
    {pnStaff, "ButtonWorkAnalyze", "作業量集計", 0},
    {pnRanking, "ButtonRankingStaff", "スタッフ", 0},
    {pnRanking, "ButtonRankingShop", "店舗", 0},
};

struct TAnalyzePanelDef {
  const char* Name;
  const char* Title;
};
// In the order of the enum above; the order on screen is set separately in ArrangePanels.
const TAnalyzePanelDef kAnalyzePanels[] = {
    {"PanelGVX", "■GVXデータ分析"},       {"PanelShopTotal", "■店舗集計"},
    {"PanelCustomer", "■顧客集計"},         {"PanelCategorize", "■項目別顧客集計・推移"},
    {"PanelStaff", "■スタッフ集計"},        {"PanelRanking", "■ランキング"},
};

bool AnalyzeRole(int role) { return Environment && Environment->HasRole(role); }

// Without a menu there is nothing to refresh: its first UpdatePage reads the registry as it then
// stands.
void AnalyzeRegistrationsChanged() {
  if (TFormAnalyze* menu = AnalyzeMenuInstance()) menu->UpdatePage();
}

}  // namespace

// A second opener under the same key replaces the first.
void SetAnalyzePageOpener(const QString& key, TAnalyzePageOpener opener) {
  if (opener)
    AnalyzePages().insert(key, std::move(opener));
  else
    AnalyzePages().remove(key);
  AnalyzeRegistrationsChanged();
}

void SetAnalyzePage(const QString& key, std::function<TFormCustomChild*()> accessor) {
  if (!accessor) {
    SetAnalyzePageOpener(key, {});
    return;
  }
  // The accessor runs at each click, not at registration, so a page need not exist before it is
  // wanted; a null page opens nothing.
  SetAnalyzePageOpener(key, [accessor = std::move(accessor)](TFormCustomChild* menu, int) {
    if (TFormCustomChild* page = accessor()) ShowPage(page, menu);
  });
}

// Writes to the registry directly so that the menu is refreshed once at the end and not once per
// button. All the keys share one function and differ by Tag: ButtonByPostNo passes kind 6.
void SetAnalyzeAttributePage(std::function<void(TFormCustomChild* menu, uint8_t kind)> showWithType) {
  for (const QString& name : TFormAnalyze::AttributeButtonNames()) {
    if (showWithType)
      AnalyzePages().insert(name, [showWithType](TFormCustomChild* menu, int tag) {
        showWithType(menu, static_cast<uint8_t>(tag));
      });
    else
      AnalyzePages().remove(name);
  }
  AnalyzeRegistrationsChanged();
}

bool HasAnalyzePage(const QString& key) { return AnalyzePages().contains(key); }

TFormAnalyze::TFormAnalyze(QWidget* parent) : TFormCustomChild(parent) {
  setObjectName(QStringLiteral("FormAnalyze"));
  SetCaption(QStringLiteral("集計と分析"));
  auto* layout = new QVBoxLayout(ClientArea);
  layout->setContentsMargins(8, 8, 8, 8);
  LabelInfo = new QLabel(QStringLiteral("データの集計を行います"), ClientArea);
  LabelInfo->setObjectName(QStringLiteral("LabelInfo"));
  layout->addWidget(LabelInfo);

  ScrollBox1 = new QScrollArea(ClientArea);
  ScrollBox1->setObjectName(QStringLiteral("ScrollBox1"));
  ScrollBox1->setFrameShape(QFrame::NoFrame);
  // The body keeps the size ArrangePanels gives it, and the scroll box shows bars when that
  // exceeds its view.
  ScrollBox1->setWidgetResizable(false);
  FBody = new QWidget(ScrollBox1);
  for (const TAnalyzePanelDef& def : kAnalyzePanels) {
    auto* panel = new TXvPanel(FBody);
    panel->setObjectName(QString::fromLatin1(def.Name));
    panel->SetCaption(QString());
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(4, 4, 4, 4);
    column->setSpacing(4);
    auto* title = new QLabel(QString::fromUtf8(def.Title), panel);
    column->addWidget(title);
    // The button row must stay the second item of the column, after the title: the code below
    // reaches it by itemAt(1) with an unchecked cast.
    auto* row = new QHBoxLayout;
    row->setSpacing(4);
    column->addLayout(row);
    FPanels.append(panel);
  }
  PanelGVX = FPanels[pnGVX];
  PanelShopTotal = FPanels[pnShopTotal];
  PanelCustomer = FPanels[pnCustomer];
  PanelCategorize = FPanels[pnCategorize];
  PanelStaff = FPanels[pnStaff];
  PanelRanking = FPanels[pnRanking];

  for (const TAnalyzeButtonDef& def : kAnalyzeButtons) {
    TXvPanel* panel = FPanels[def.Panel];
    auto* b = new TXvButton(panel);
    b->setObjectName(QString::fromLatin1(def.Name));
    b->SetCaption(QString::fromUtf8(def.Caption));
    b->SetMultiLine(true);
    b->Tag = def.Tag;
    b->setFixedSize(75, 65);
    b->setCursor(Qt::PointingHandCursor);
    auto* row = static_cast<QHBoxLayout*>(static_cast<QVBoxLayout*>(panel->layout())->itemAt(1)->layout());
    row->addWidget(b);
    b->OnClick = [this, b](QObject*) { MenuButtonClick(b); };
    // The hint stays empty until FormCreate, which builds it from the final caption.
    FButtons.append({b, QString()});
  }
  // Added after the last button, the stretch keeps the buttons together at the left.
  for (TXvPanel* panel : FPanels)
    static_cast<QHBoxLayout*>(static_cast<QVBoxLayout*>(panel->layout())->itemAt(1)->layout())->addStretch();
  // These lookups go by object name through the page's children, so they work only after the
  // buttons have been made and named.
  ButtonPrepaidTotal = Button(QStringLiteral("ButtonPrepaidTotal"));
  ButtonDailyListStaff = Button(QStringLiteral("ButtonDailyListStaff"));
  ButtonMoveCarte = Button(QStringLiteral("ButtonMoveCarte"));
  ButtonCustomerCategorize = Button(QStringLiteral("ButtonCustomerCategorize"));
  ButtonWeek = Button(QStringLiteral("ButtonWeek"));
  ButtonRankingStaff = Button(QStringLiteral("ButtonRankingStaff"));
  ButtonRankingShop = Button(QStringLiteral("ButtonRankingShop"));

  ScrollBox1->setWidget(FBody);
  layout->addWidget(ScrollBox1, 1);
  // Set last, because a registration change calls UpdatePage, which needs all panels and buttons
  // in place.
  AnalyzeMenuInstance() = this;
}

TFormAnalyze::~TFormAnalyze() = default;

void TFormAnalyze::FormCreate() {
  TFormCustomChild::FormCreate();
  LabelInfo->setText(QStringLiteral("各データの集計を行います") + u'\n' +
                     QStringLiteral("表示したいデータを下の一覧から選択してください"));
  // Must come before the hints are built. The line break is cut out there, so this button's hint
  // names the page 「スタッフ日集計一覧」.
  ButtonDailyListStaff->SetCaption(QStringLiteral("スタッフ") + u'\n' + QStringLiteral("日集計一覧"));
  for (TMenuButton& m : FButtons) {
    QString caption = m.Button->Caption();
    caption.replace(u'\n', QString());
    m.Hint = QStringLiteral("「") + caption + QStringLiteral("」の画面を表示します");
  }
  UpdatePage();
}

TXvButton* TFormAnalyze::Button(const QString& name) const { return findChild<TXvButton*>(name); }

// Taken from the table: a button added to PanelCategorize counts as an attribute button unless it
// is excluded here by name.
QStringList TFormAnalyze::AttributeButtonNames() {
  QStringList names;
  for (const TAnalyzeButtonDef& def : kAnalyzeButtons)
    if (def.Panel == pnCategorize && qstrcmp(def.Name, "ButtonWeek") != 0) names << QString::fromLatin1(def.Name);
  return names;
}

// With global rankings on, ButtonRankingShop gives "ButtonRankingShopGlobal". There is no falling
// back to the plain name, so the button depends on the global registration alone.
QString TFormAnalyze::PageKeyOf(const TXvButton* button) const {
  if (!button) return {};
  const bool global = Environment && Environment->Ranking.UseGlobalRanking;
  if (global && (button == ButtonRankingShop || button == ButtonRankingStaff))
    return button->objectName() + QLatin1String(kGlobalSuffix);
  return button->objectName();
}

void TFormAnalyze::UpdatePage() {
  TFormCustomChild::UpdatePage();
  const TVesmarEnvironment* env = Environment;
  PanelGVX->setVisible(AnalyzeRole(akGVX));
  bool prepaid = false;
  // The role's branch does not look at the current shop. A role holder whose shop list has no
  // prepaid shop still gets the test of the current shop.
  if (AnalyzeRole(akOffice) && ShopList && ShopList->HasPrepaidShop())
    prepaid = true;
  else
    prepaid = CurrentShop && CurrentShop->EnabledPrepaid;
  ButtonPrepaidTotal->setVisible(prepaid);
  ButtonMoveCarte->setVisible(env && env->MoveCarte.Enabled);
  ButtonCustomerCategorize->setVisible(env && env->CustomerCategorize.Enabled);
  for (const TMenuButton& m : FButtons) {
    QString part = m.Button->Caption();
    part.replace(u'\n', QString());
    // Uses the same key as the click, so a button's state matches what it would open, also after
    // the ranking setting has changed.
    ApplyHookState(m.Button, AnalyzePages().contains(PageKeyOf(m.Button)), m.Hint,
                   QStringLiteral("「") + part + QStringLiteral("」の画面"));
  }
  // Last, since the stacking depends on the visibility set above.
  ArrangePanels();
}

void TFormAnalyze::ArrangePanels() {
  int top = 4;
  int width = 0;
  for (TXvPanel* panel : {PanelGVX, PanelShopTotal, PanelCustomer, PanelRanking, PanelCategorize, PanelStaff}) {
    // isHidden tells whether the panel itself was hidden; isVisible would also be false for every
    // panel while the page is not on screen.
    if (panel->isHidden()) continue;
    // Recomputes the layout first, so that the size hint takes account of buttons just shown or
    // hidden.
    panel->layout()->activate();
    const QSize size = panel->sizeHint();
    panel->setGeometry(8, top, size.width(), size.height());
    // A first panel 100 high at top 4 puts the next one at 4 + 100 + 4 = 108; a hidden panel
    // leaves no gap.
    top += size.height() + 4;
    // The widest panel decides, with a margin of 8 on both sides: 300 gives 316.
    width = std::max(width, 8 + size.width() + 8);
  }
  FBody->resize(width, top);
}

void TFormAnalyze::MenuButtonClick(TXvButton* button) {
  const auto it = AnalyzePages().constFind(PageKeyOf(button));
  // A button without a registered opener does nothing.
  if (it == AnalyzePages().constEnd() || !*it) return;
  (*it)(this, button->Tag);
}

TFormAnalyze* GetFormAnalyze() {
  static QPointer<TFormAnalyze> page;
  if (!page) page = CreateChildPage<TFormAnalyze>();
  return page;
}
