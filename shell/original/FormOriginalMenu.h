#pragma once
// TFormOriginalMenu "オリジナル分析": the menu of the reports made for particular salon chains,
// opened by the main window's "オリジナル" button. Each chain's reports sit on one panel
// (PanelOriginal_1 to PanelOriginal_28); a panel shows only when its menu number is switched
// on in [OriginalMenus] (TOriginalMenusEnv, which also holds the numbers of the company and
// of the staff distribution). Company 168 sees panel 25 in place of panel 5; panel 26
// replaces panel 23. Two more panels link to the rankings of the outside aggregation service
// (with its role) and of the partner organisation ([GVXRanking] Enabled and EnabledBrowse).
//
// A report page is opened by its page class name through the page registry
// (SetOriginalReportPage): the subsystem that builds a report registers its accessor at
// start. Until then the report's button is shown by the rules but disabled, and its hint
// says that the report is not available yet. A PC with no panel shown says where they are
// switched on. The "Qzx集計" button shows the data folder's "HTML/Qzx-index.htm" on the browser
// page (or says that the file is missing), and "来店予定" opens the customer list by staff
// on the planned visits of the day a week from today.
//
// Addresses of the rankings ([Marzel] URL, [GVXRanking] RankingURL) may carry a login:
// they are never written to a log or a message. The browser page shows an address without
// its password; outside it, the address goes to the PC's web browser as it stands. The
// partner login password appears masked on the page until the staff ask to see it.

#include "ui/pages/FormCustomChild.h"

#include <QList>
#include <QString>

#include <functional>

class QCheckBox;
class QLabel;
class QUrl;

// The accessor of a report page by its class name ("TFormAnalyzeForTulu" ...; the point
// page of the chain TikiBreeze as "TikiBreeze"); an empty function takes it away again.
void SetOriginalReportPage(const QString& pageClass, std::function<TFormCustomChild*()> accessor);
bool HasOriginalReportPage(const QString& pageClass);
// Every registration removed (the start's hooks fill them again when installed).
void ClearOriginalReportPages();

class TFormOriginalMenu : public TFormCustomChild {
  Q_OBJECT
 public:
  static constexpr int MenuCount = 28;
  static constexpr int StaffRankingCompany = 168;  // sees panel 25 in place of panel 5

  explicit TFormOriginalMenu(QWidget* parent = nullptr);

  QLabel* LabelInfo = nullptr;
  QLabel* Label1 = nullptr;
  TXvPanel* PanelMarzelRanking = nullptr;
  TXvButton* ButtonMarzelRanking = nullptr;
  TXvPanel* PanelRanking = nullptr;
  TXvButton* ButtonRanking = nullptr;
  QLabel* LabelRankingInfo = nullptr;
  QCheckBox* CheckShowPassword = nullptr;  // shows the partner login password in the clear
  QLabel* LabelNoReports = nullptr;        // shown while no panel is switched on
  // Hands a ranking address to the PC's web browser; true when it went. By default
  // QDesktopServices::openUrl.
  std::function<bool(const QUrl& url)> OnOpenUrl;

  // Panel n (1 to 28), nullptr outside.
  TXvPanel* PanelOriginal(int n) const;
  // The report buttons of panel n, in panel order.
  QList<TXvButton*> PanelButtons(int n) const;
  // A button of the page by its name, nullptr when none.
  TXvButton* Button(const QString& name) const;
  // The page class a report button opens; empty for the other buttons.
  QString PageClassOf(const TXvButton* button) const;

  // Applies the visibility rules, then the base's refresh.
  void RefreshPage() override;

  void ButtonMarzelRankingClick();
  void ButtonRankingClick();
  void ButtonQzxClick();
  void ButtonNextVisitClick();
  void ReportButtonClick(const QString& pageClass);

  // The panels shown for these settings (menu numbers 1 to 28), by the rules of the page.
  static QList<int> VisiblePanels(const QList<int>& enabledMenus, int companyID);
  // The login text of the partner ranking panel; empty without a login name. The password
  // is masked unless showPassword.
  static QString RankingLoginText(const QString& loginName, const QString& loginPass, bool showPassword);

 private:
  void UpdateRankingInfo();
  QList<TXvPanel*> FPanels;
  QList<QList<TXvButton*>> FPanelButtons;
  struct TReportButton {
    TXvButton* Button;
    QString PageClass;  // the registry's name of the page
    QString Hint;       // the hint while the page is connected
  };
  QList<TReportButton> FReportButtons;
};

// The one menu page, made on first use.
TFormOriginalMenu* GetFormOriginalMenu();
