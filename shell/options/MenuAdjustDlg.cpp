#include "shell/options/MenuAdjustDlg.h"

#include "core/model/TaxRules.h"
#include "core/settings/VesmarEnvironments.h"
#include "database/utility/DModuleUtility.h"
#include "master/menus/TechInfoDlg.h"
#include "platform/db/DbSession.h"
#include "platform/db/TableFile.h"
#include "platform/rtl/Formats.h"
#include "platform/rtl/SysUtils.h"
#include "shell/options/FormOption.h"
#include "shell/options/MenuAdjustEntry.h"
#include "ui/controls/VesmarDialogs.h"

#include <QApplication>
#include <QDir>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QTextDocument>

#include <vector>

namespace {

struct TMenuAdjustTableDef {
  const char* Table;
  bool HasCost;
  bool PerShop;
  const char* Description;
};

const TMenuAdjustTableDef MenuAdjustTableDefs[4] = {
    {"Menu_T.db", false, false, "マスターの技術メニュー料金"},
    {"Menu_I.db", true, false, "マスターの商品メニュー料金"},
    {"Menu_TS.db", false, true, "店舗での技術メニュー料金"},
    {"Menu_IS.db", true, true, "店舗での商品メニュー料金"},
};

QPointer<TMenuAdjustDialog>& MenuAdjustDialogInstance() {
  static QPointer<TMenuAdjustDialog> dlg;
  return dlg;
}

TDbSession& MenuAdjustSession() { return *TDbSession::ForFolder(Environment ? Environment->DatabaseDir : QString()); }

void MenuAdjustEnsureLog(TDbSession& db) {
  if (db.TableExists(QString::fromLatin1(TMenuAdjustDialog::LogTableName))) return;
  db.ExecNative(QStringLiteral("CREATE TABLE IF NOT EXISTS \"%1\" (\"TableName\" CHAR(20), \"ShopID\" SMALLINT, "
                               "\"OldRate\" FLOAT, \"NewRate\" FLOAT, \"ExecTime\" TIMESTAMP, \"RowCount\" INTEGER, "
                               "\"BackupDir\" CHAR(255), PRIMARY KEY (\"TableName\", \"ShopID\", \"NewRate\"))")
                    .arg(QString::fromLatin1(TMenuAdjustDialog::LogTableName)));
  db.SchemaChanged();
}

int MenuAdjustShopOf(int number, int shopID) { return MenuAdjustTableDefs[number].PerShop ? shopID : 0; }

double MenuAdjustConvert(double value, int fractionType) {
  return RoundPriceFraction(value / (1.0 + TMenuAdjustDialog::OldRate) * (1.0 + TMenuAdjustDialog::NewRate),
                            fractionType);
}

// Converts one table's rows (of the shop for a shop table); gives the rows changed.
int MenuAdjustTable(TDbSession& db, int number, int shopID, int fractionType) {
  const TMenuAdjustTableDef& def = MenuAdjustTableDefs[number];
  const QString name = QString::fromLatin1(def.Table);
  const QString table = db.TableIdent(name);
  const QString columns = def.HasCost ? QStringLiteral("rowid, Price, Cost") : QStringLiteral("rowid, Price");
  const auto rows = def.PerShop
                        ? db.SelectRows(QStringLiteral("SELECT %1 FROM %2 WHERE ShopID = ?").arg(columns, table), {shopID})
                        : db.SelectRows(QStringLiteral("SELECT %1 FROM %2").arg(columns, table));
  const QString update = def.HasCost ? QStringLiteral("UPDATE %1 SET Price = ?, Cost = ? WHERE rowid = ?").arg(table)
                                     : QStringLiteral("UPDATE %1 SET Price = ? WHERE rowid = ?").arg(table);
  auto converted = [fractionType](const QVariant& v) {
    return v.isNull() ? QVariant() : QVariant(MenuAdjustConvert(v.toDouble(), fractionType));
  };
  for (const auto& row : rows) {
    if (def.HasCost)
      db.ExecNative(update, {converted(row[1]), converted(row[2]), row[0]});
    else
      db.ExecNative(update, {converted(row[1]), row[0]});
  }
  return static_cast<int>(rows.size());
}

class TMenuAdjustCursor {
 public:
  TMenuAdjustCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~TMenuAdjustCursor() { QApplication::restoreOverrideCursor(); }
  TMenuAdjustCursor(const TMenuAdjustCursor&) = delete;
  TMenuAdjustCursor& operator=(const TMenuAdjustCursor&) = delete;
};

}  // namespace

unsigned MenuAdjustTablesFor(bool frontDesk, bool admin, bool techUseAllMenu, bool itemUseAllMenu) {
  unsigned tables = 0;
  if (frontDesk) {
    if (!techUseAllMenu) tables |= 1u << 2;
    if (!itemUseAllMenu) tables |= 1u << 3;
  }
  if (admin) {
    if (techUseAllMenu) tables |= 1u << 0;
    if (itemUseAllMenu) tables |= 1u << 1;
  }
  return tables;
}

QString MenuAdjustTableName(int number) {
  return number >= 0 && number < 4 ? QString::fromLatin1(MenuAdjustTableDefs[number].Table) : QString();
}

TMenuAdjustDialog::TMenuAdjustDialog(QWidget* parent) : TCustomSmallDlg(parent) {
  setObjectName(QStringLiteral("MenuAdjustDialog"));
  setWindowTitle(QStringLiteral("メニュー金額の調整"));
  SetHeaderText(QStringLiteral("消費税率の変更に伴ってメニュー金額を一括変更します"));
  MBoxInfo = new QPlainTextEdit(this);
  MBoxInfo->setObjectName(QStringLiteral("MBoxInfo"));
  MBoxInfo->setReadOnly(true);
  MBoxInfo->document()->setDocumentMargin(12);
  MBoxInfo->setGeometry(16, 56, 440, 280);
  ButtonExecute = new TXvButton(this);
  ButtonExecute->setObjectName(QStringLiteral("ButtonExecute"));
  ButtonExecute->SetCaption(QStringLiteral("メニュー料金を一括変更する"));
  ButtonExecute->SetShowRect(true);
  ButtonExecute->SetColor(0xFFE6E6);
  ButtonExecute->setGeometry(136, 348, 200, 36);
  ButtonExecute->OnClick = [this](QObject*) { ButtonExecuteClick(); };
  ProgressBar = new QProgressBar(this);
  ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
  ProgressBar->setGeometry(16, 396, 440, 18);
  ProgressBar->setTextVisible(false);
  ButtonOK->setVisible(false);
}

TMenuAdjustRecord TMenuAdjustDialog::FindRecord(TDbSession& db, int number, int shopID) {
  TMenuAdjustRecord record;
  if (!db.TableExists(QString::fromLatin1(LogTableName))) return record;
  const auto rows = db.SelectRows(
      QStringLiteral("SELECT ExecTime, RowCount, BackupDir FROM %1 WHERE TableName = ? AND ShopID = ? AND NewRate = ?")
          .arg(db.TableIdent(QString::fromLatin1(LogTableName))),
      {TDbSession::StripTableName(MenuAdjustTableName(number)), MenuAdjustShopOf(number, shopID), NewRate});
  if (rows.empty()) return record;
  record.Found = true;
  record.ExecTime = rows[0][0].toDouble();
  record.RowCount = rows[0][1].toInt();
  record.BackupDir = rows[0][2].toString();
  return record;
}

void TMenuAdjustDialog::Prepare() {
  const TDateTime today = Date();
  TaxType = Environment ? Environment->GetTaxTypeOfDate(today) : 0;
  TaxRate = GetConsumptionTaxRate(today);
  TechUseAllMenu = Environment && Environment->TechMenu.UseAllMenu;
  ItemUseAllMenu = Environment && Environment->ItemMenu.UseAllMenu;
  ShopID = TDModuleUtility::CurrentShopID();
  SelectedTables = MenuAdjustTablesFor(Environment && Environment->HasRole(akFront),
                                       Environment && Environment->HasRole(akAdmin), TechUseAllMenu, ItemUseAllMenu);
  DoneTables = 0;
  std::vector<TMenuAdjustRecord> records(4);
  if (SelectedTables) {
    TDbSession& db = MenuAdjustSession();
    for (int n = 0; n < 4; ++n)
      if (SelectedTables & (1u << n)) {
        records[n] = FindRecord(db, n, ShopID);
        if (records[n].Found) DoneTables |= 1u << n;
      }
  }

  auto managed = [](bool all) { return all ? QStringLiteral("本部で管理する") : QStringLiteral("店舗で管理する"); };
  QStringList lines;
  lines << QStringLiteral("====== 現在の税入力設定 ======") << QString();
  lines << QStringLiteral("■税入力設定：") + GetTaxTypeName(TaxType, 0) + u' ' +
               FormatFloat(QStringLiteral("0"), TaxRate * 100.0) + QStringLiteral(" %");
  lines << QStringLiteral("■技術メニューの料金を") + managed(TechUseAllMenu);
  lines << QStringLiteral("■商品メニューの料金を") + managed(ItemUseAllMenu);
  lines << QString();
  auto description = [](int n) { return QStringLiteral("・") + QString::fromUtf8(MenuAdjustTableDefs[n].Description); };
  if (TaxType == 1) {
    lines << QStringLiteral("税別入力のため料金変更の必要はありません") << QStringLiteral("10月1日以降は消費税10%で計算されます");
  } else if (SelectedTables) {
    if (PendingTables()) {
      lines << QStringLiteral("以下の変更を行います");
      for (int n = 0; n < 4; ++n)
        if (PendingTables() & (1u << n)) lines << description(n);
    }
    if (DoneTables) {
      if (PendingTables()) lines << QString();
      lines << QStringLiteral("以下は変更済みのため、もう一度は変更しません");
      for (int n = 0; n < 4; ++n)
        if (DoneTables & (1u << n))
          lines << description(n) + QStringLiteral("（") +
                       FormatDateTime(QStringLiteral("yyyy/mm/dd hh:nn"), records[n].ExecTime) +
                       QStringLiteral(" に変更）");
    }
  } else {
    lines << QStringLiteral("ここでのメニューの変更はできません");
  }
  MBoxInfo->setPlainText(lines.join(u'\n'));
  ButtonExecute->setEnabled(TaxType == 2 && PendingTables() != 0);
  ButtonCancel->SetCaption(QStringLiteral("キャンセル"));
  ButtonCancel->setEnabled(true);
  ProgressBar->setMaximum(1);
  ProgressBar->setValue(0);
}

bool TMenuAdjustDialog::Execute() {
  Changed = false;
  Prepare();
  ShowModal();
  return Changed;
}

QString TMenuAdjustDialog::RunAdjust() {
  const unsigned tables = PendingTables();
  int count = 0;
  for (int n = 0; n < 4; ++n)
    if (tables & (1u << n)) ++count;
  ProgressBar->setMaximum(count + 1);
  ProgressBar->setValue(0);
  TDbSession& db = MenuAdjustSession();

  // The menu tables as they are before the change.
  QString backupRoot = Environment ? Environment->Backup.BackupDir : QString();
  if (backupRoot.isEmpty() && Environment) backupRoot = ExtractFilePath(EnvironmentFileName) + QStringLiteral("Backup");
  const QString folder = IncludeTrailingPathDelimiter(backupRoot) + QStringLiteral("Menu/") +
                         FormatDateTime(QStringLiteral("yyyymmdd_hhnnss"), Now());
  try {
    if (!ForceDirectories(folder)) throw Exception(QStringLiteral("cannot create ") + folder);
    TTableFile::ExportFamily(db, QStringLiteral("Menu_*"), folder);
  } catch (const std::exception& e) {
    AddErrorLogLine(QStringLiteral(" [MenuAdjust] backup: ") + QString::fromUtf8(e.what()));
    throw EMenuAdjustBackupError(QStringLiteral("バックアップに失敗しました"));
  }
  ProgressBar->setValue(ProgressBar->value() + 1);

  const int fractionType = Environment ? Environment->FractionType : 0;
  TDbTransaction transaction(db);
  MenuAdjustEnsureLog(db);
  const QString log = db.TableIdent(QString::fromLatin1(LogTableName));
  for (int n = 0; n < 4; ++n) {
    if (!(tables & (1u << n))) continue;
    // Another PC may have converted it since the dialog opened.
    if (FindRecord(db, n, ShopID).Found)
      throw Exception(MenuAdjustTableName(n) + QStringLiteral(" is already converted"));
    const int rows = MenuAdjustTable(db, n, ShopID, fractionType);
    db.ExecNative(QStringLiteral("INSERT INTO %1 (TableName, ShopID, OldRate, NewRate, ExecTime, RowCount, BackupDir) "
                                 "VALUES (?, ?, ?, ?, ?, ?, ?)")
                      .arg(log),
                  {TDbSession::StripTableName(MenuAdjustTableName(n)), MenuAdjustShopOf(n, ShopID), OldRate, NewRate,
                   static_cast<double>(Now()), rows, folder});
    ProgressBar->setValue(ProgressBar->value() + 1);
  }
  transaction.Commit();
  DoneTables |= tables;
  return folder;
}

void TMenuAdjustDialog::ButtonExecuteClick() {
  if (!ButtonExecute->isEnabled() || !PendingTables()) return;
  if (Dialogs().MessageDlg(QStringLiteral("メニュー料金の一括変更を行います。\r\nこの操作は元に戻せません。\r\nよろしいですか？"),
                           TMsgDlgType::mtWarning, mbYes | mbCancel) != mrYes)
    return;
  ButtonExecute->setEnabled(false);
  ButtonCancel->setEnabled(false);
  bool done = false;
  {
    TMenuAdjustCursor cursor;
    try {
      RunAdjust();
      done = true;
    } catch (const EMenuAdjustBackupError& e) {
      ShowError(e.Message() + QStringLiteral("\r\nメニュー料金は変更していません。\r\n"
                                             "バックアップ先フォルダの空き容量と書き込みの権限を確認してください。"));
    } catch (const std::exception& e) {
      AddErrorLogLine(QStringLiteral(" [MenuAdjust] ") + QString::fromUtf8(e.what()));
      ShowError(QStringLiteral("メニュー料金の一括変更ができませんでした。\r\nメニュー料金は変更前のままです。\r\n"
                               "他のPCで変更済みでないか確認してください。"));
    }
  }
  if (done) {
    Changed = true;
    ButtonCancel->SetCaption(QStringLiteral("閉じる"));
    if (Environment) Environment->WriteString(QStringLiteral("TaxInfo"), QStringLiteral("NoDialog"), QStringLiteral("1"));
    ShowMessage(QStringLiteral("完了しました\r\nVESMARを再起動し、メニュー管理で料金の変更を確認してください\r\n"
                               "必要があれば個別に料金の修正を行ってください"));
  } else {
    // Nothing changed: the run may be tried again once the cause is mended.
    ButtonExecute->setEnabled(TaxType == 2 && PendingTables() != 0);
  }
  ButtonCancel->setEnabled(true);
}

TMenuAdjustDialog* GetMenuAdjustDialog() {
  QPointer<TMenuAdjustDialog>& dlg = MenuAdjustDialogInstance();
  if (!dlg) dlg = TCustomSmallDlg::Create<TMenuAdjustDialog>();
  return dlg;
}

void FreeMenuAdjustDialog() { delete MenuAdjustDialogInstance().data(); }

bool ExecuteMenuAdjustDialog() { return GetMenuAdjustDialog()->Execute(); }

void ExecuteMenuAdjustFromOptions() {
  if (!ExecuteMenuAdjustDialog()) return;
  ShowMessage(QStringLiteral("変更を反映するにはVESMARの再起動が必要です"));
  GetFormOption()->QuitProgram();
}
