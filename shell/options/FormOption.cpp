#include "shell/options/FormOption.h"

#include "core/settings/VesmarEnvironments.h"
#include "core/support/SharedLockFile.h"
#include "database/deleted/DeletedSlipExportDlg.h"
#include "database/exchange/SendDlg.h"
#include "platform/db/DbSession.h"
#include "platform/db/TableFile.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/Formats.h"
#include "platform/rtl/SysUtils.h"
#include "shell/options/DistributionListDlg.h"
#include "shell/options/OptionConfigDlgs.h"
#include "shell/options/ReceiptConfigDlg.h"
#include "shell/options/SlipPasswordDlg.h"
#include "shell/options/SummaryMailConfigDlg.h"
#include "shell/options/VersionHistory.h"
#include "shell/services/CheckOnline.h"
#include "shell/services/CleanupDlg.h"
#include "shell/services/CompanionPrograms.h"
#include "shell/start/FormVesmarMain.h"
#include "slips/queries/VesmarSlipQueries.h"
#include "slips/storage/VesmarSlipDm.h"
#include "ui/controls/PasswordDlg.h"
#include "ui/controls/VesmarDialogs.h"

#include <QDesktopServices>
#include <QDir>
#include <QGridLayout>
#include <QLabel>
#include <QPointer>
#include <QUrl>
#include <QVBoxLayout>

namespace {

struct TOptionButtonDef {
  const char* Name;
  const char* Caption;
  const char* Hint;
};

// In the order of the page.
const TOptionButtonDef OptionButtonDefs[] = {
    {"ButtonClearLock", "ロック初期化", "ロックファイルの内容をクリアします"},
    {"ButtonAnalyzeOption", "集計設定", "集計・分析の項目設定などを行います"},
    {"ButtonTableRebuild", "修復", "データが壊れた場合に修復処理を行います"},
    {"ButtonReserveConfig", "予約設定", "予約に関する設定を行います"},
    {"ButtonBackup", "バックアップ", "全データのバックアップを行います"},
    {"ButtonMailConfig", "メール設定", "メール送信者の設定を行います"},
    {"ButtonCleanup", "ディスク掃除", "不要なファイルを削除します"},
    {"ButtonRiZavorePage", "", ""},
    {"ButtonSlipPassword", "伝票のロック", "伝票編集のロック設定を行います"},
    {"ButtonMenuConvert", "メニュー変換", "メニュー料金の一括変換を行います"},
    {"ButtonSlipUtility", "伝票保守", "伝票データの保守を行います"},
    {"ButtonSlipConfig", "伝票設定", "伝票関連の設定を行います"},
    {"ButtonPassword", "パスワード", "各機能のパスワード制御を設定します"},
    {"ButtonReceiptForDorvel", "レシート設定", "レシートの設定を行います"},
    {"ButtonVersionHistory", "更新履歴", "プログラムの更新履歴を表示します"},
    {"ButtonStaffDistribution", "メニュー担当", "スタッフ数による金額の分配比率を設定する"},
    {"ButtonVersion", "バージョン", "プログラムのバージョン情報を表示します"},
    {"ButtonSummaryMailConfig", "成績メール", "成績メールの設定を行います"},
    {"ButtonSummaryMailLog", "メール履歴", "成績メールの送信履歴を表示します"},
    {"ButtonNextMemoConfig", "次回来店メモ", "次回来店メモの表示設定を行います"},
    {"ButtonMarzelItemImport", "MARZEL商品\r\nインポート", "MARZEL商品データのインポートを行います"},
    {"XvButton2", "MARZEL", "MARZEL集計の設定を行います"},
    {"ButtonMobileImportConfig", "携帯受信", "携帯からの赤外線送信を受信するための設定を行います"},
    {"ButtonNumberDisplayConfig", "ナンバー\r\nディスプレイ", "ナンバーディスプレイの設定を行います"},
    {"ButtonSupport", "サポート", "オンラインサポート"},
    {"ButtonRegisterFingerPrint", "指紋登録", "指紋の登録を行います"},
    {"ButtonForTaxChange", "消費税対応", "消費税変更に伴う処理"},
    {"ButtonDeletedSlipList", "削除伝票\r\nエクスポート", "削除済みの伝票一覧をエクスポートします"},
    {"ButtonCostRate", "材料比率", "各カテゴリごとの材料比率を設定します"},
    {"ButtonStaffPasswordAdmin", "パスワード\r\n(スタッフ)", "各機能のパスワード制御を設定します"},
};

// The part each command built elsewhere waits for.
QString OptionPart(const QString& name) {
  static const QMap<QString, QString> parts{
      {QStringLiteral("ButtonAnalyzeOption"), QStringLiteral("集計設定の画面")},
      {QStringLiteral("ButtonReserveConfig"), QStringLiteral("予約設定の画面")},
      {QStringLiteral("ButtonMailConfig"), QStringLiteral("メール設定の画面")},
      {QStringLiteral("ButtonSlipConfig"), QStringLiteral("伝票設定の画面")},
      {QStringLiteral("ButtonSlipUtility"), QStringLiteral("伝票保守の画面")},
      {QStringLiteral("ButtonMarzelItemImport"), QStringLiteral("MARZEL商品インポートの画面")},
      {QStringLiteral("ButtonRegisterFingerPrint"), QStringLiteral("指紋登録の画面")},
      {QStringLiteral("ButtonForTaxChange"), QStringLiteral("消費税対応の画面")},
      {QStringLiteral("ButtonCostRate"), QStringLiteral("材料比率の設定画面")},
      {QStringLiteral("ButtonStaffPasswordAdmin"), QStringLiteral("スタッフのパスワードの画面")},
  };
  return parts.value(name, QStringLiteral("この機能"));
}

QMap<QString, std::function<void()>>& OptionCommands() {
  static QMap<QString, std::function<void()>> commands;
  return commands;
}

QString OptionHint(const char* name) {
  for (const TOptionButtonDef& def : OptionButtonDefs)
    if (QLatin1String(def.Name) == QLatin1String(name)) return QString::fromUtf8(def.Hint);
  return {};
}

// Commands with a dialog of their own: yes/cancel information.
bool OptionConfirm(const QString& text) {
  return Dialogs().MessageDlg(text, TMsgDlgType::mtInformation, mbYes | mbCancel) == mrYes;
}

QPointer<TFormOption> FormOptionInstance;

}  // namespace

bool HasOptionCommand(const QString& buttonName) { return OptionCommands().contains(buttonName); }

void SetOptionCommand(const QString& buttonName, std::function<void()> command) {
  if (command)
    OptionCommands().insert(buttonName, std::move(command));
  else
    OptionCommands().remove(buttonName);
  if (FormOptionInstance) FormOptionInstance->UpdatePage();
}

TFormOption::TFormOption(QWidget* parent) : TFormCustomChild(parent) {
  setObjectName(QStringLiteral("FormOption"));
  SetCaption(QStringLiteral("オプション"));
  auto* layout = new QVBoxLayout(ClientArea);
  layout->setContentsMargins(16, 8, 16, 8);
  LabelInfo = new QLabel(QStringLiteral("特殊な処理、データの修復や動作の設定などを行います"), ClientArea);
  LabelInfo->setObjectName(QStringLiteral("LabelInfo"));
  layout->addWidget(LabelInfo);
  auto* grid = new QGridLayout;
  int index = 0;
  for (const TOptionButtonDef& def : OptionButtonDefs) {
    auto* b = new TXvButton(ClientArea);
    b->setObjectName(QString::fromLatin1(def.Name));
    QString caption = QString::fromUtf8(def.Caption);
    if (caption.isEmpty() && Environment) caption = Environment->RiZavore.CompanyName;
    b->SetCaption(caption);
    b->SetMultiLine(true);
    b->SetColor(0xFFE6E6);
    b->SetShowRect(true);
    b->setFixedSize(100, 60);
    if (*def.Hint) SetControlHint(b, QString::fromUtf8(def.Hint));
    const QString name = b->objectName();
    b->OnClick = [this, name](QObject*) { ButtonClick(name); };
    grid->addWidget(b, index / 6, index % 6);
    FButtons.append(b);
    ++index;
  }
  layout->addLayout(grid);
  layout->addStretch();
  // The outside-aggregation export is never offered on the page.
  Button(QStringLiteral("XvButton2"))->setVisible(false);
  FormOptionInstance = this;
}

TXvButton* TFormOption::Button(const QString& name) const {
  for (TXvButton* b : FButtons)
    if (b->objectName() == name) return b;
  return nullptr;
}

void TFormOption::UpdatePage() {
  const TVesmarEnvironment* env = Environment;
  auto show = [this](const char* name, bool visible) { Button(QString::fromLatin1(name))->setVisible(visible); };
  show("ButtonMarzelItemImport", env && env->HasMarzelRole());
  show("ButtonRegisterFingerPrint", env && env->FingerAuth.Enabled);
  show("ButtonDeletedSlipList", env && env->Slip.EnabledDeletedListExport);
  show("ButtonCostRate", env && env->ShopDailyTotal.ShowMaterialCost);
  show("XvButton2", false);
  // The buttons whose page is built elsewhere: enabled once it is connected.
  static const char* const external[] = {"ButtonAnalyzeOption", "ButtonReserveConfig", "ButtonMailConfig",
                                         "ButtonSlipConfig",    "ButtonSlipUtility",   "ButtonMarzelItemImport",
                                         "ButtonRegisterFingerPrint", "ButtonForTaxChange", "ButtonCostRate",
                                         "ButtonStaffPasswordAdmin"};
  for (const char* name : external) {
    TXvButton* b = Button(QString::fromLatin1(name));
    ApplyHookState(b, OptionCommands().contains(b->objectName()), OptionHint(name), OptionPart(b->objectName()));
  }
  TXvButton* support = Button(QStringLiteral("ButtonSupport"));
  const bool supportFound = env && !env->Support.SupportExe.isEmpty() &&
                            TCompanionPrograms::FromEnvironment().ProgramExists(env->Support.SupportExe);
  support->setEnabled(supportFound);
  SetControlHint(support, supportFound ? OptionHint("ButtonSupport")
                                       : OptionHint("ButtonSupport") +
                                             QStringLiteral("（サポートプログラムがプログラムフォルダに見つからないため使用できません）"));
  // The maker's page: shown only where there is a page to open, under the maker's name.
  TXvButton* maker = Button(QStringLiteral("ButtonRiZavorePage"));
  const QString makerName = env ? env->RiZavore.CompanyName : QString();
  maker->SetCaption(makerName.isEmpty() ? QStringLiteral("ホームページ") : makerName);
  SetControlHint(maker, (makerName.isEmpty() ? QString() : makerName + QStringLiteral("の")) + QStringLiteral("ホームページを開きます"));
  maker->setVisible(env && !env->RiZavore.URL.isEmpty());
}

void TFormOption::QuitProgram() {
  if (OnQuitProgram)
    OnQuitProgram();
  else if (FormVesmarMain)
    FormVesmarMain->CloseWithoutClosingSteps();
}

bool TFormOption::AllowDestructiveCommand() {
  if (!Environment) return false;
  if (Environment->HasRole(akAdmin)) return true;
  if (Environment->AccessControl.Enabled) return CheckAccessPassword();
  ShowError(QStringLiteral("この処理はマスター管理を行うPCでのみ実行できます。\r\n"
                           "本社プログラムで実行するか、機能制限のパスワードを設定してください。"));
  return false;
}

QString TFormOption::OptionBackupTables(const QString& mask) { return OptionBackupTables(QStringList{mask}); }

QString TFormOption::OptionBackupTables(const QStringList& masks) {
  if (!Environment) return {};
  const QString folder = IncludeTrailingPathDelimiter(Environment->DatabaseDir) + QStringLiteral("Backup/Option_") +
                         FormatDateTime(QStringLiteral("yyyymmdd_hhnnss"), Now());
  try {
    if (!ForceDirectories(folder)) throw Exception(QStringLiteral("cannot create ") + folder);
    for (const QString& mask : masks) TTableFile::ExportFamily(*TDbSession::ForFolder(Environment->DatabaseDir), mask, folder);
    return folder;
  } catch (const std::exception& e) {
    AddErrorLogLine(QStringLiteral(" backup before an irreversible run: ") + QString::fromUtf8(e.what()));
    ShowError(QStringLiteral("データのバックアップができなかったため、処理を中止しました。\r\n"
                             "データフォルダの空き容量と書き込みの権限を確認してください。"));
    return {};
  }
}

void TFormOption::ButtonClearLockClick() {
  if (!AllowDestructiveCommand()) return;
  if (!OptionConfirm(QStringLiteral("ロックファイルを初期化します。よろしいですか？"))) return;
  if (SharedLockFile) SharedLockFile->ClearAll();
}

bool TFormOption::HandOverToProgram(const QString& program, const QStringList& arguments, const QString& what,
                                    const QStringList& backupMasks) {
  const TCompanionPrograms programs = TCompanionPrograms::FromEnvironment();
  // Checked before anything is copied: without the program nothing happens, and the
  // program keeps running.
  if (!programs.ProgramExists(program)) {
    ShowError(QStringLiteral("%1のプログラム「%2」がプログラムフォルダにないため、%1を実行できません。\r\n"
                             "プログラムフォルダ：%3\r\nプログラムを入れ直すか、サポートにお問い合わせください。")
                  .arg(what, program, programs.ProgramDir));
    return false;
  }
  if (OptionBackupTables(backupMasks).isEmpty()) return false;
  QString error;
  if (!programs.StartProgram(program, arguments, &error)) {
    AddErrorLogLine(QStringLiteral(" [TFormOption] ") + error);
    ShowError(QStringLiteral("%1のプログラム「%2」を起動できませんでした。\r\n%1は行っていません。").arg(what, program));
    return false;
  }
  UpdateStarted = true;
  QuitProgram();
  return true;
}

void TFormOption::ButtonTableRebuildClick() {
  if (!Environment || !AllowDestructiveCommand()) return;
  // The repair ends the program: asked on an unshared folder too.
  const QString question =
      Environment->DataShared
          ? QStringLiteral("データ修復を実行する場合は全てのマシンのプログラムを閉じておかなければなりません。"
                           "\r\n\r\nデータ修復を実行してよろしいですか？")
          : QStringLiteral("データ修復を実行すると、プログラムを終了して修復プログラムを起動します。"
                           "\r\n\r\nデータ修復を実行してよろしいですか？");
  if (!OptionConfirm(question)) return;
  const TCompanionPrograms programs = TCompanionPrograms::FromEnvironment();
  HandOverToProgram(QStringLiteral("ZUVodaz.exe"),
                    {programs.ProgramDir + QStringLiteral("rebuild.txt"), programs.ExecutablePath, QStringLiteral("/C")},
                    QStringLiteral("データ修復"), {QStringLiteral("*")});
}

void TFormOption::ButtonMenuConvertClick() {
  if (!Environment || !AllowDestructiveCommand()) return;
  if (Dialogs().MessageDlg(QStringLiteral("メニュー金額の一括変換を行います。\r\n"
                                          "この操作を実行するとメニュー金額が全て変わってしまいます。\r\n"
                                          "弊社の指示がない場合は実行しないで下さい。\r\n\r\n実行しますか？"),
                           TMsgDlgType::mtWarning, mbYes | mbCancel) != mrYes)
    return;
  if (Environment->DataShared &&
      !OptionConfirm(QStringLiteral("データ変換を実行する場合は全てのマシンのプログラムを閉じておかなければなりません。"
                                    "\r\n\r\nデータ変換を実行してよろしいですか？")))
    return;
  HandOverToProgram(QStringLiteral("mn_0404.exe"),
                    {QStringLiteral("/HOST=") + TCompanionPrograms::FromEnvironment().ExecutablePath},
                    QStringLiteral("メニュー変換"), {QStringLiteral("Menu*")});
}

void TFormOption::ButtonReceiptForDorvelClick() {
  const int type = Environment ? Environment->Slip.ReceiptType : 0;
  if (type == 3)
    GetDorvelReceiptConfigDlg()->Execute();
  else if (type == 4)
    GetLetterReceiptConfigDlg()->Execute();
  else
    ShowMessage(QStringLiteral("設定はありません"));
}

void TFormOption::ButtonSupportClick() {
  if (!Environment) return;
  TCompanionPrograms::FromEnvironment().StartProgram(Environment->Support.SupportExe, {});
}

void TFormOption::ButtonNumberDisplayConfigClick() {
  if (!GetNumberDisplayConfigDlg()->Execute()) return;
  if (OnNumberDisplayChanged)
    OnNumberDisplayChanged();
  else if (FormVesmarMain)
    FormVesmarMain->SetupNumberDisplayTimer();
}

void TFormOption::ButtonClick(const QString& name) {
  const auto command = OptionCommands().constFind(name);
  if (command != OptionCommands().constEnd()) {
    const bool destructive = name == QLatin1String("ButtonSlipUtility") || name == QLatin1String("ButtonForTaxChange");
    if (destructive && !AllowDestructiveCommand()) return;
    (*command)();
    return;
  }
  if (name == QLatin1String("ButtonClearLock")) return ButtonClearLockClick();
  if (name == QLatin1String("ButtonTableRebuild")) return ButtonTableRebuildClick();
  if (name == QLatin1String("ButtonMenuConvert")) return ButtonMenuConvertClick();
  if (name == QLatin1String("ButtonReceiptForDorvel")) return ButtonReceiptForDorvelClick();
  if (name == QLatin1String("ButtonSupport")) return ButtonSupportClick();
  if (name == QLatin1String("ButtonNumberDisplayConfig")) return ButtonNumberDisplayConfigClick();
  if (name == QLatin1String("ButtonBackup")) {
    GetSendDlg()->ExecuteBackup();
  } else if (name == QLatin1String("ButtonCleanup")) {
    GetCleanupDlg()->Execute();
  } else if (name == QLatin1String("ButtonRiZavorePage")) {
    if (Environment && !Environment->RiZavore.URL.isEmpty())
      QDesktopServices::openUrl(QUrl(Environment->RiZavore.URL));
  } else if (name == QLatin1String("ButtonSlipPassword")) {
    GetSlipPasswordDlg()->Execute();
  } else if (name == QLatin1String("ButtonPassword")) {
    GetPasswordConfigDlg()->Execute();
  } else if (name == QLatin1String("ButtonVersionHistory")) {
    ShowPage(GetFormVersionHistory(), this);
  } else if (name == QLatin1String("ButtonStaffDistribution")) {
    GetDistributionListDlg()->Execute();
  } else if (name == QLatin1String("ButtonVersion")) {
    GetVersionDlg()->Execute();
  } else if (name == QLatin1String("ButtonSummaryMailConfig")) {
    GetSummaryMailConfigDlg()->Execute();
  } else if (name == QLatin1String("ButtonSummaryMailLog")) {
    ShowPage(GetFormSummaryMailLog(), this);
  } else if (name == QLatin1String("ButtonNextMemoConfig")) {
    GetNextMemoConfigDlg()->Execute();
  } else if (name == QLatin1String("ButtonMobileImportConfig")) {
    GetMobileImportConfigDlg()->Execute();
  } else if (name == QLatin1String("ButtonDeletedSlipList")) {
    TDeletedSlipExportDlg* dlg = GetDeletedSlipExportDlg();
    dlg->Exporter = [](int shopID, const QString& fileName, bool withHeader, TDateTime startDate, TDateTime endDate,
                       const std::function<void(int, int)>& progress) {
      return ExportDeletedSlips(*GetDModuleSlip(), shopID, fileName, startDate, endDate, withHeader,
                                [progress](TObject*, const QString&, int position, int max, const QString&) {
                                  progress(position, max);
                                });
    };
    dlg->Execute();
  }
}

TFormOption* GetFormOption() {
  static QPointer<TFormOption> page;
  if (!page) page = CreateChildPage<TFormOption>();
  return page;
}
