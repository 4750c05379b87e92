#pragma once
// TFormAnalyze "集計と分析": the menu of the totals and analyses, opened by the main window's
// "集計と分析" button without a page to return to. It shows no data: a scroll box of six
// titled button groups (PanelGVX, PanelShopTotal, PanelCustomer, PanelCategorize, PanelStaff,
// PanelRanking); each button opens one page with the menu as the page to return to.
//
// Every showing (UpdatePage) recomputes from the settings and the shop records:
//   - PanelGVX shows only with the partner-organisation role;
//   - ButtonPrepaidTotal: with the all-shops role when any shop uses prepaid; otherwise when
//     the PC's current shop does; never without a current shop;
//   - ButtonMoveCarte / ButtonCustomerCategorize follow [MoveCarte] / [CustomerCategorize]
//     Enabled;
//   - the visible panels are stacked: PanelGVX, PanelShopTotal, PanelCustomer, PanelRanking,
//     PanelCategorize, PanelStaff, each at Left 8, the first at Top 4, each next 4 below the
//     one before.
// A page that may not be opened on this PC refuses itself in the show routine.
//
// The pages join the menu by button name (SetAnalyzePage, SetAnalyzePageOpener), as each part
// that builds one registers it at start; until then its button is disabled and its hint says
// that the page is not built yet. The two ranking buttons open the registration of their own
// name, or, with [Ranking] UseGlobalRanking on, that of their name + "Global" (the monthly
// rankings). The eleven attribute buttons of PanelCategorize hand their Tag (the attribute
// kind) to the customer transition page (SetAnalyzeAttributePage); "曜日・時間帯", whose Tag
// is 3 too, opens the time distribution under its own name.

#include "ui/pages/FormCustomChild.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>

class QLabel;
class QScrollArea;

// Opens the page of a menu button; menu is the page to return to, tag the button's Tag.
using TAnalyzePageOpener = std::function<void(TFormCustomChild* menu, int tag)>;
// An empty opener takes the registration away again.
void SetAnalyzePageOpener(const QString& key, TAnalyzePageOpener opener);
// The page the accessor gives (prepared for the button) is shown with the menu as back page.
void SetAnalyzePage(const QString& key, std::function<TFormCustomChild*()> accessor);
// The customer transition page for the eleven attribute buttons: ShowWithType(menu, kind).
void SetAnalyzeAttributePage(std::function<void(TFormCustomChild* menu, uint8_t kind)> showWithType);
bool HasAnalyzePage(const QString& key);

class TFormAnalyze : public TFormCustomChild {
  Q_OBJECT
 public:
  explicit TFormAnalyze(QWidget* parent = nullptr);
  ~TFormAnalyze() override;

  QLabel* LabelInfo = nullptr;
  QScrollArea* ScrollBox1 = nullptr;
  TXvPanel* PanelGVX = nullptr;
  TXvPanel* PanelShopTotal = nullptr;
  TXvPanel* PanelCustomer = nullptr;
  TXvPanel* PanelCategorize = nullptr;
  TXvPanel* PanelStaff = nullptr;
  TXvPanel* PanelRanking = nullptr;
  TXvButton* ButtonPrepaidTotal = nullptr;
  TXvButton* ButtonDailyListStaff = nullptr;
  TXvButton* ButtonMoveCarte = nullptr;
  TXvButton* ButtonCustomerCategorize = nullptr;
  TXvButton* ButtonWeek = nullptr;
  TXvButton* ButtonRankingStaff = nullptr;
  TXvButton* ButtonRankingShop = nullptr;

  // A button of the menu by its name, nullptr when none.
  TXvButton* Button(const QString& name) const;
  // The six panels in form order.
  QList<TXvPanel*> Panels() const { return FPanels; }
  // The names of the eleven attribute buttons.
  static QStringList AttributeButtonNames();
  // The registration a button opens now (its name, or name + "Global" for the rankings).
  QString PageKeyOf(const TXvButton* button) const;

  void FormCreate() override;
  void UpdatePage() override;
  void MenuButtonClick(TXvButton* button);

 private:
  void ArrangePanels();
  QWidget* FBody = nullptr;
  QList<TXvPanel*> FPanels;
  struct TMenuButton {
    TXvButton* Button;
    QString Hint;  // the hint while its page is registered
  };
  QList<TMenuButton> FButtons;
};

// The one menu page, made on first use.
TFormAnalyze* GetFormAnalyze();
