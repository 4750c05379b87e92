/*
 * Builds the customer administration page, a hub of buttons in rows, and starts the work or the
 * page behind each one. A button's object name is its key throughout: in the button table, in the
 * openers that other parts register, and in the questions asked before maintenance jobs.
 * ButtonClick looks for a registered opener first, then for a built-in action, then for a
 * question, which ConfirmAndRun asks before it calls the customer data module. UpdatePage sets
 * which buttons are shown and which still wait for an opener.
 */
#include "customers/admin/FormCustomerAdmin.h"

#include "core/settings/VesmarEnvironments.h"
#include "customers/address/VesmarAddressConverterDlg.h"
#include "customers/admin/MailAddressCheckWizard.h"
#include "customers/data/VesmarCustomerDm.h"
#include "customers/postal/PostNoDm.h"
#include "customers/search/VesmarSearch.h"
#include "customers/searchpages/FormCustomerSearchResult.h"
#include "customers/searchpages/SearchCustomerDlg.h"
#include "customers/searchpages/SearchResultUtility.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/Formats.h"
#include "ui/controls/VesmarDialogs.h"

#include <QGridLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace {

// Name becomes the object name and is read as Latin-1, so it must be plain ASCII; Caption and Hint
// are read as UTF-8. An empty Hint means that no hint is set.
struct CadButton {
  const char* Name;
  const char* Caption;
  const char* Hint;
};

// Group selects the heading, 0 for management and 1 for data maintenance. Rows of one group must
// stand together, because a heading is added at each change of group.
struct CadRow {
  int Group;
  QList<CadButton> Buttons;
};

// Created on first use, so other parts can register openers before the page exists.
QMap<QString, std::function<void(TFormCustomerAdmin*)>>& CadOpeners() {
  static QMap<QString, std::function<void(TFormCustomerAdmin*)>> openers;
  return openers;
}

// The keys also tell ButtonClick which buttons are confirmed jobs. A new key needs its own branch
// in ConfirmAndRun, or the user would agree and nothing would run.
const QMap<QString, QString>& CadQuestions() {
  static const QMap<QString, QString> questions{
      {QStringLiteral("ButtonBarcodeReset"), QStringLiteral("全ての顧客のバーコードデータを郵便番号・住所から再設定します。\r\n\r\nよろしいですか？")},
      {QStringLiteral("ButtonResetGeneration"), QStringLiteral("全ての顧客の年代データを誕生日から再設定します。\r\n\r\nよろしいですか？")},
      {QStringLiteral("ButtonRegulateBirthday"), QStringLiteral("不正な誕生日をチェックします。\r\n\r\nよろしいですか？")},
      {QStringLiteral("ButtonResetNextMemo"), QStringLiteral("次回来店メモの紹介情報を保守します。\r\n\r\nよろしいですか？")},
      {QStringLiteral("ButtonResetTelID"), QStringLiteral("全ての顧客の電話番号データを調整します。\r\n\r\nよろしいですか？")},
  };
  return questions;
}

}  // namespace

// An unknown name yields an empty function and so false; value() adds no entry to the map.
bool HasCustomerAdminOpener(const QString& buttonName) { return static_cast<bool>(CadOpeners().value(buttonName)); }

// An empty function removes the entry instead of being stored, so an entry in the map can be
// called without a further test, as ButtonClick does. The buttons of an existing page change only
// at its next UpdatePage.
void SetCustomerAdminOpener(const QString& buttonName, std::function<void(TFormCustomerAdmin*)> opener) {
  if (!opener)
    CadOpeners().remove(buttonName);
  else
    CadOpeners()[buttonName] = std::move(opener);
}

TFormCustomerAdmin* GetFormCustomerAdmin() {
  // The QPointer turns null when the page is destroyed, and the next call then creates a new one
  // instead of returning a dangling pointer.
  static QPointer<TFormCustomerAdmin> page;
  if (!page) page = CreateChildPage<TFormCustomerAdmin>();
  return page;
}

TFormCustomerAdmin::TFormCustomerAdmin(QWidget* parent) : TFormCustomChild(parent) {
  setObjectName(QStringLiteral("FormCustomerAdmin"));
  SetCaption(QStringLiteral("顧客管理"));
  SetTitle(QStringLiteral("顧客管理"));
  auto* layout = new QVBoxLayout(ClientArea);
  LabelInfo = new QLabel(QStringLiteral("顧客データの管理を行います\r\n実行したい処理を下の一覧から選択してください"), ClientArea);
  LabelInfo->setObjectName(QStringLiteral("LabelInfo"));
  layout->addWidget(LabelInfo);
  const QList<CadRow> rows{
      {0, {{"ButtonCustomerList", "顧客一覧", ""}, {"ButtonExportRivolo", "リヴォロ総研", "リヴォロ総研プログラム用データを出力します"}}},
      {0,
       {{"ButtonSearchCustomer", "顧客検索", "顧客を検索して情報を表示します"},
        {"ButtonSearchResult", "検索結果", "保存された検索結果を管理します"},
        {"ButtonActionList", "DM一覧", "DMの一覧を表示します"},
        {"XvButton1", "メール一覧", "DMの一覧を表示します"}}},
      {0,
       {{"ButtonCustomerRanking", "ランキング", "顧客のランキングを表示します"},
        {"ButtonCustomerListByStaff", "スタッフ別", ""},
        {"ButtonCustomerNextTime", "来店予定", ""},
        {"ButtonPrepaidCustomer", "プリペイド", "プリペイドを持っている顧客の一覧を表示します"}}},
      {1,
       {{"ButtonResetMailAddress", "メール保守", "メールアドレスの保守を行います"},
        {"ButtonConvertAddress", "住所の変換", "顧客の住所データの変換を行います"},
        {"ButtonResetNextMemo", "来店メモ", "次回来店メモの保守を行います"},
        {"ButtonCleanCustomer", "顧客の整理", "顧客データの整理を行います"}}},
      {1,
       {{"ButtonImportPostNo", "郵便番号", "使用する地域にあわせて郵便番号データを再構築します"},
        {"ButtonBarcodeReset", "バーコード", "全ての顧客の郵便番号バーコードデータをリセットします"},
        {"ButtonRegulateBirthday", "誕生日保守", "全ての顧客の誕生日データを調整します"},
        {"ButtonResetGeneration", "年代再設定", "全ての顧客の年代データをリセットします"},
        {"ButtonResetTelID", "電話番号調整", "全ての顧客の電話番号IDをリセットします"}}},
  };
  // No row has group -1, so the first row gets a heading too. With the groups 0, 0, 0, 1, 1 the
  // headings come before the first and the fourth row.
  int group = -1;
  for (const CadRow& row : rows) {
    if (row.Group != group) {
      group = row.Group;
      auto* label = new QLabel(group == 0 ? QStringLiteral("■顧客管理") : QStringLiteral("■顧客データ保守"), ClientArea);
      label->setObjectName(group == 0 ? QStringLiteral("Label1") : QStringLiteral("Label4"));
      layout->addWidget(label);
    }
    auto* line = new QWidget(ClientArea);
    line->setFixedHeight(70);
    int x = 0;
    for (const CadButton& def : row.Buttons) {
      auto* b = new TXvButton(line);
      b->setObjectName(QString::fromLatin1(def.Name));
      b->SetCaption(QString::fromUtf8(def.Caption));
      b->setGeometry(x, 0, 75, 65);
      // Buttons are 75 wide and placed every 96, which leaves a gap of 21; the fifth button of a
      // row starts at 384.
      x += 96;
      // UpdatePage reads the table's wording back from this property, since the hint on display
      // may by then be the one for a waiting button.
      b->setProperty("HubHint", QString::fromUtf8(def.Hint));
      if (*def.Hint) SetControlHint(b, QString::fromUtf8(def.Hint));
      // The handler captures a copy of the name, because the table is local to the constructor and
      // gone when the button is clicked.
      const QString name = b->objectName();
      b->OnClick = [this, name](QObject*) { ButtonClick(name); };
      FButtons << b;
    }
    layout->addWidget(line);
  }
  layout->addStretch();
  // Must follow the loops above, since UpdatePage looks up buttons by name and uses them at once.
  UpdatePage();
}

// Returns null for a name that is not in the table.
TXvButton* TFormCustomerAdmin::Button(const QString& name) const {
  for (TXvButton* b : FButtons)
    if (b->objectName() == name) return b;
  return nullptr;
}

void TFormCustomerAdmin::UpdatePage() {
  TFormCustomChild::UpdatePage();
  // Without an Environment the button stays hidden.
  Button(QStringLiteral("ButtonExportRivolo"))->setVisible(Environment && Environment->Rivolo.Enabled);
  // These are the buttons without an action of their own in ButtonClick; only a registered opener
  // makes them do anything. Each name must also stand in the constructor's table.
  for (const char* name : {"ButtonCustomerList", "ButtonCustomerRanking", "ButtonCustomerListByStaff",
                           "ButtonCustomerNextTime", "ButtonActionList", "XvButton1", "ButtonCleanCustomer",
                           "ButtonPrepaidCustomer"}) {
    // A page not built yet: the button waits for it and its hint says so.
    TXvButton* b = Button(QString::fromLatin1(name));
    ApplyHookState(b, CadOpeners().contains(b->objectName()), b->property("HubHint").toString(),
                   b->Caption() + QStringLiteral("の画面"));
  }
}

void TFormCustomerAdmin::ButtonClick(const QString& name) {
  // Openers come first, so one registered under a built-in button's name replaces that action,
  // including the question of a maintenance job.
  if (CadOpeners().contains(name)) {
    CadOpeners()[name](this);
  } else if (name == QStringLiteral("ButtonSearchCustomer")) {
    ButtonSearchCustomerClick();
  } else if (name == QStringLiteral("ButtonSearchResult")) {
    TFormSearchResultUtility* page = GetFormSearchResultUtility();
    // Handed over on each click and before the page is shown, so it works on the result list that
    // the search result page holds at that moment.
    page->OpenResults = GetFormCustomerSearchResult()->OpenResults();
    ShowPage(page, this);
  } else if (name == QStringLiteral("ButtonExportRivolo")) {
    ButtonExportRivoloClick();
  } else if (name == QStringLiteral("ButtonResetMailAddress")) {
    GetMailAddressCheckWizard()->Execute();
  } else if (name == QStringLiteral("ButtonConvertAddress")) {
    GetAddressConverterDlg()->Execute();
  } else if (name == QStringLiteral("ButtonImportPostNo")) {
    ButtonImportPostNoClick();
  } else if (CadQuestions().contains(name)) {
    ConfirmAndRun(name);
  }
}

void TFormCustomerAdmin::ButtonSearchCustomerClick() {
  TFormCustomerSearchResult* page = GetFormCustomerSearchResult();
  ShowPage(page, this);
  // ShowPage need not have switched pages, so the active page is checked first. A new search
  // starts only when the result page is in front and holds no results.
  if (ActivePage() == page && page->OpenResults()->Count() == 0) page->NewSearch();
}

// Any answer but Yes returns false before the data module is fetched. True means that the job was
// called; it says nothing about the job's outcome.
bool TFormCustomerAdmin::ConfirmAndRun(const QString& name) {
  if (Dialogs().MessageDlg(CadQuestions().value(name), TMsgDlgType::mtInformation, mbYes | mbCancel) != mrYes)
    return false;
  TDModuleCustomer* dm = GetDModuleCustomer();
  if (name == QStringLiteral("ButtonBarcodeReset")) dm->ResetAddressBarcodes();
  else if (name == QStringLiteral("ButtonResetGeneration")) dm->UpdateGenerations(true);
  else if (name == QStringLiteral("ButtonRegulateBirthday")) dm->RegulateBirthday();
  else if (name == QStringLiteral("ButtonResetNextMemo")) dm->RebuildIntroductionMemos();
  else if (name == QStringLiteral("ButtonResetTelID")) dm->ResetTelIDs(true);
  return true;
}

void TFormCustomerAdmin::ButtonImportPostNoClick() {
  QString fileName;
  if (!Dialogs().OpenFileDialog(QStringLiteral("郵便番号データ"), QStringLiteral("郵便番号データ(*.csv)|*.csv|全てのファイル|*.*"),
                                fileName))
    return;
  TDModulePostNo* postNo = GetDModulePostNo();
  // The database folder has to be set before the import starts. Without an Environment the module
  // keeps the setting it has.
  if (Environment) postNo->SetDatabaseName(Environment->DatabaseDir);
  postNo->ImportPostNo(fileName, true);
}

// Asks for the search conditions, then for the file, and only then works on tables, so cancelling
// either dialog leaves them untouched.
void TFormCustomerAdmin::ButtonExportRivoloClick() {
  auto option = TCustomerSearchOption::New();
  // The proposed name carries date and time to the minute, for example "顧客リスト 20240305_1430.csv";
  // "nn" stands for minutes, as "mm" is the month.
  QString fileName =
      QStringLiteral("顧客リスト ") + FormatDateTime(QStringLiteral("yyyymmdd_hhnn"), Now()) + QStringLiteral(".csv");
  if (!SearchCustomerDlg()->Execute(option.get())) return;
  if (!Dialogs().SaveFileDialog(QStringLiteral("リヴォロ総研"), QStringLiteral("CSV|*.csv|全てのファイル|*.*"), fileName))
    return;
  TDModuleCustomer* dm = GetDModuleCustomer();
  // The order matters: the search tables are prepared for the same option whose SQL then selects
  // the customers into "~cust_search.db", and the CSV is written last.
  dm->PrepareSearchTables(option.get());
  dm->ExportCustomersToTable(option->GetSQL()->ToQStringList(), QStringLiteral("~cust_search.db"), option->GetSQLParams());
  // -1: the function password was refused, nothing written.
  if (dm->ExportCustomerCSV(fileName) < 0) return;
  ShowMessage(QStringLiteral("出力しました"));
}
