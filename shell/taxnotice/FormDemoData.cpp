/*
 * Turns the records of the data folder into demonstration data from a dialog of five buttons. Each
 * click goes through RunOperation, which asks for consent, exports the listed tables, runs one
 * operation of the utility module under the wait dialog and then has the slip module report
 * changed slips. The role and password gate stands outside the form, in ShowDemoDataMaker, so code
 * that opens the form another way has to call AllowDemoData itself. One form instance is shared
 * through a QPointer, and FRunning keeps operations from overlapping.
 */
#include "shell/taxnotice/FormDemoData.h"

#include "core/settings/VesmarEnvironments.h"
#include "customers/postal/PostNoDm.h"
#include "database/utility/DModuleUtility.h"
#include "platform/db/DbSession.h"
#include "platform/db/TableFile.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/Formats.h"
#include "platform/rtl/SysUtils.h"
#include "slips/storage/VesmarSlipDm.h"
#include "ui/controls/PasswordDlg.h"
#include "ui/controls/VesmarDialogs.h"
#include "ui/controls/XvWaitDialog.h"

#include <QDir>
#include <QPointer>
#include <QVBoxLayout>

namespace {

// The QPointer turns null by itself when the form is deleted, so GetFormDemoData can tell a freed
// form from a living one.
QPointer<TFormDemoData>& DemoDataInstance() {
  static QPointer<TFormDemoData> form;
  return form;
}

const QString DemoDataRunningMsg = QStringLiteral("ただいま処理中です。\r\n\r\nしばらくお待ちください…");

// The town of a postal code from the postal table of the data folder; empty when the table
// is missing or knows no single town for the code.
QString DemoDataAddressOfPostNo(const QString& postNo) {
  TDModulePostNo* postal = GetDModulePostNo();
  if (!postal || !Environment) return {};
  try {
    if (postal->DatabaseName() != Environment->DatabaseDir) postal->SetDatabaseName(Environment->DatabaseDir);
    if (!postal->PostNoTableExists()) return {};
    return postal->GetAddressOfPostNo(postNo);
  } catch (const std::exception&) {
    // A failed lookup counts as an unknown town, so a postal table that cannot be read raises no
    // exception into the masking operation this function is handed to.
    return {};
  }
}

}  // namespace

TFormDemoData::TFormDemoData(QWidget* parent) : TCustomSmallDlg(parent) {
  setObjectName(QStringLiteral("FormDemoData"));
  setWindowTitle(QStringLiteral("デモデータ作成"));
  SetHeaderText(QStringLiteral("デモデータの作成を行います"));
  resize(400, 330);
  auto* body = new QWidget(this);
  body->setGeometry(24, 60, 352, 220);
  auto* layout = new QVBoxLayout(body);
  // The buttons stand from top to bottom in the order of the calls below, because each call
  // appends to the layout.
  auto button = [body, layout](const char* name, const char* caption) {
    auto* b = new TXvButton(body);
    b->setObjectName(QString::fromLatin1(name));
    b->SetCaption(QString::fromUtf8(caption));
    b->setMinimumHeight(32);
    layout->addWidget(b);
    return b;
  };
  ButtonHideCustomer = button("ButtonHideCustomer", "顧客情報を伏字にする");
  ButtonChangeDate = button("ButtonChangeDate", "伝票の日付を最近に変更する");
  ButtonSetRandomReference = button("ButtonSetRandomReference", "履歴の顧客関係データにランダムに値を設定する");
  ButtonSetRandomDayParam = button("ButtonSetRandomDayParam", "店の1日データに適当な値を設定");
  ButtonSetStaffCount = button("ButtonSetStaffCount", "スタッフ数を自動設定");

  WaitDialog = std::make_unique<TXvWaitDialog>();
  WaitDialog->Caption = QStringLiteral("しばらくお待ちください...");
  WaitDialog->Msg = DemoDataRunningMsg;
  WaitDialog->CompletedMsg = QStringLiteral("処理は完了しました\r\n\r\n「完了」を押してください");
  WaitDialog->CompletedAction = caShowButton;
}

// Defined here, where TXvWaitDialog is a complete type: the header only declares its name, and the
// unique_ptr needs the full type to delete it.
TFormDemoData::~TFormDemoData() = default;

void TFormDemoData::FormCreate() {
  TCustomSmallDlg::FormCreate();
  ButtonCancel->setVisible(false);
  ButtonHideCustomer->OnClick = [this](QObject*) { ButtonHideCustomerClick(); };
  ButtonChangeDate->OnClick = [this](QObject*) { ButtonChangeDateClick(); };
  ButtonSetRandomReference->OnClick = [this](QObject*) { ButtonSetRandomReferenceClick(); };
  ButtonSetRandomDayParam->OnClick = [this](QObject*) { ButtonSetRandomDayParamClick(); };
  ButtonSetStaffCount->OnClick = [this](QObject*) { ButtonSetStaffCountClick(); };
}

// The role is tested before the password, so a PC without the role is told so and not asked for a
// password. Without loaded settings the answer is false with no message.
bool TFormDemoData::AllowDemoData() {
  if (!Environment) return false;
  if (!Environment->HasRole(akAdmin)) {
    ShowError(QStringLiteral("デモデータの作成はマスター管理を行うPCでのみ実行できます。"));
    return false;
  }
  return CheckAccessPassword();
}

QString TFormDemoData::BackupDemoTables(const QStringList& tables) {
  if (!Environment) return {};
  // The name goes down to the second, so backups started in different seconds get folders of their
  // own.
  const QString folder = IncludeTrailingPathDelimiter(Environment->DatabaseDir) + QStringLiteral("Backup/Demo_") +
                         FormatDateTime(QStringLiteral("yyyymmdd_hhnnss"), Now());
  try {
    // ForceDirectories reports failure by its result; throwing here sends it through the same log
    // line and message as a failed export.
    if (!ForceDirectories(folder)) throw Exception(QStringLiteral("cannot create ") + folder);
    TDbSession& db = *TDbSession::ForFolder(Environment->DatabaseDir);
    // The first table that fails ends the loop. Files already exported stay in the folder, but the
    // empty result makes RunOperation stop before it changes data.
    for (const QString& table : tables) TTableFile::Export(db, table, folder);
    return folder;
  } catch (const std::exception& e) {
    AddErrorLogLine(QStringLiteral(" backup before the demo data: ") + QString::fromUtf8(e.what()));
    ShowError(QStringLiteral("データのバックアップができなかったため、処理を中止しました。\r\n"
                             "データフォルダの空き容量と書き込みの権限、設定ファイルのテーブル名を確認してください。"));
    return {};
  }
}

// Only the tables named in the list are copied, so a caller must name each table its operation
// changes. Exceptions from the operation end here: they are logged and shown, not passed on to the
// click handler.
void TFormDemoData::RunOperation(const QStringList& tables, const std::function<void()>& operation) {
  // The wait dialog lets events through between rows: a click meanwhile starts nothing.
  if (FRunning) return;
  FRunning = true;
  // The destructor lowers the flag on each way out: a "No", a failed backup, an exception or a
  // normal end. Without it an early return would leave the buttons dead.
  struct TDemoDataRunningScope {
    bool& Flag;
    ~TDemoDataRunningScope() { Flag = false; }
  } running{FRunning};
  // Cleared after the FRunning test, so a click during an operation does not wipe the folder of
  // the one that is running.
  FLastBackupFolder.clear();
  if (Dialogs().MessageDlg(QStringLiteral("この操作を実行するとデータは元に戻せません。\r\n\r\n実行しますか？"),
                           TMsgDlgType::mtInformation, mbYes | mbNo) != mrYes)
    return;
  FLastBackupFolder = BackupDemoTables(tables);
  if (FLastBackupFolder.isEmpty()) return;
  TDModuleUtility* utility = GetDModuleUtility();
  TXvWaitDialog* wait = WaitDialog.get();
  wait->Msg = DemoDataRunningMsg;
  wait->Start();
  // The wait dialog's handler only while the operation runs (the dialog may be freed later).
  struct TDemoDataProgressScope {
    TDModuleUtility* Utility;
    TDModuleUtility::TUtilityProgressEvent Previous;
    ~TDemoDataProgressScope() { Utility->OnProgress = std::move(Previous); }
  } scope{utility, utility->OnProgress};
  utility->OnProgress = [wait](TObject*, int position, int max, const QString& caption) {
    // Progress that arrives once the wait dialog has stopped is dropped.
    if (!wait->Running()) return;
    bool aborted = false;
    wait->Msg = caption;
    wait->SetProgress(max, position, aborted);
  };
  try {
    operation();
  } catch (const std::exception& e) {
    wait->Abort(true);
    // The progress captions have overwritten Msg, so the standard text is put back on the failure
    // path as well as after success.
    wait->Msg = DemoDataRunningMsg;
    AddErrorLogLine(QStringLiteral(" demo data: ") + QString::fromUtf8(e.what()));
    ShowError(QStringLiteral("処理を完了できませんでした。データは処理の前のままです。\r\n\r\n") + ExceptionMessage(e));
    return;
  }
  if (wait->Running()) wait->Finish(true);
  wait->Msg = DemoDataRunningMsg;
  // Most operations rewrite slips: the pages that show them read again.
  GetDModuleSlip()->NoteSettledSlipsChanged();
  ShowStoreNotice(GetDModuleSlip()->Notice);
}

void TFormDemoData::ButtonHideCustomerClick() {
  RunOperation({QStringLiteral("Customer")}, [] {
    TDModuleUtility* utility = GetDModuleUtility();
    // The lookup has to be in place before MaskCustomers starts. It is a plain function with no
    // captured state, so it may stay set after the form is gone.
    utility->AddressOfPostNo = DemoDataAddressOfPostNo;
    utility->MaskCustomers();
  });
}

void TFormDemoData::ButtonChangeDateClick() {
  QStringList tables;
  // The table list is fetched before RunOperation and so outside its catch; a failure is shown
  // here, before any question or backup.
  try {
    tables = TDModuleUtility::DemoShiftTables();
  } catch (const std::exception& e) {
    ShowError(ExceptionMessage(e));
    return;
  }
  // A table named twice would be exported twice into the same folder: Slip, D_Visit, Slip becomes
  // Slip, D_Visit.
  tables.removeDuplicates();
  RunOperation(tables, [] { GetDModuleUtility()->ShiftDates(); });
}

void TFormDemoData::ButtonSetRandomReferenceClick() {
  RunOperation({QStringLiteral("Slip"), QStringLiteral("Slip_R")}, [] { GetDModuleUtility()->RandomizeSlipCustomerData(); });
}

void TFormDemoData::ButtonSetRandomDayParamClick() {
  RunOperation({QStringLiteral("D_Shop")}, [] { GetDModuleUtility()->FillShopDays(); });
}

void TFormDemoData::ButtonSetStaffCountClick() {
  RunOperation({QStringLiteral("D_Visit")}, [] { GetDModuleUtility()->FillDailyStaffCounts(); });
}

TFormDemoData* GetFormDemoData() {
  QPointer<TFormDemoData>& form = DemoDataInstance();
  // Built on the first request and reused afterwards; after FreeFormDemoData the next call builds
  // a new one.
  if (!form) form = TCustomSmallDlg::Create<TFormDemoData>();
  return form;
}

// Deleting null does nothing, so this may be called when no form was ever made, or twice.
void FreeFormDemoData() { delete DemoDataInstance().data(); }

void ShowDemoDataMaker() {
  // The gate comes first, so a refused user does not even cause the form to be built.
  if (!TFormDemoData::AllowDemoData()) return;
  GetFormDemoData()->ShowModal();
}
