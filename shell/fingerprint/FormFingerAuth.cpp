/*
 * Shows a modal dialog that either stores a staff member's fingerprint or finds out whose finger
 * was read. GetFormFingerAuth keeps one form for reuse, and FormCreate must succeed first because
 * it opens the reader and fills the staff list. Both modes start sampling and leave the rest to
 * the event loop: DeviceEvent shows each step, and code 0 leads to SamplingFinished, which fetches
 * the record. FRegistering then decides whether the record is written to the staff member's file
 * or compared with the templates loaded from all such files. ComboStaff holds the person to
 * register and, after a successful verification, the person recognised.
 */
#include "shell/fingerprint/FormFingerAuth.h"

#include "core/model/ShopClasses.h"
#include "core/settings/VesmarEnvironments.h"
#include "master/staff/FormStaffAdmin.h"
#include "platform/rtl/SysUtils.h"
#include "ui/controls/VesmarDialogs.h"
#include "ui/forms/FormUtility.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QSaveFile>

namespace {

// The QPointer turns null by itself when the form is deleted, so the next GetFormFingerAuth builds
// a new one.
QPointer<TFormFingerAuth>& FingerAuthInstance() {
  static QPointer<TFormFingerAuth> form;
  return form;
}

// At least two digits: 5 gives "05". The cast makes a negative code print as its 32-bit pattern,
// so -1 gives "FFFFFFFF".
QString FingerAuthHex(int value) {
  return QString::number(static_cast<unsigned>(value), 16).toUpper().rightJustified(2, u'0');
}

// The defaults serve only while Environment is null. Settings are looked up on each call, so a
// change takes effect at the next use.
const TFingerAuthEnv& FingerAuthEnv() {
  static const TFingerAuthEnv defaults{false, 3, 3, 5, 20, true, QString()};
  return Environment ? Environment->FingerAuth : defaults;
}

// Never below 1, since the value is both the number of marks drawn and the number of slides asked
// of the reader.
int FingerAuthSamplingCount() { return std::max(1, FingerAuthEnv().SamplingCount); }

}  // namespace

// The base name is the plain decimal ID, "42.fpd" for staff 42, and LoadTemplates turns it back
// into the ID. Both sides must change together.
QString FingerFileName(int staffID) {
  return IncludeTrailingPathDelimiter(FingerAuthEnv().FingerDataDir) + QString::number(staffID) +
         QStringLiteral(".fpd");
}

// QSaveFile writes to a temporary file and replaces the target only in commit, so a failed save
// leaves an earlier template as it was.
bool SaveFingerFile(const QByteArray& record, const QString& fileName) {
  const QString folder = QFileInfo(fileName).absolutePath();
  if (!QDir().mkpath(folder)) return false;
  // The execute right is what lets the owner enter the folder on Unix systems. The result is not
  // checked, so a refusal here does not stop the save.
  QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  QSaveFile file(fileName);
  if (!file.open(QIODevice::WriteOnly)) return false;
  // Set while the file is still empty, before the template is written into it.
  file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  // Cut or zero-padded to exactly FingerTemplateSize, because LoadFingerFile rejects a shorter
  // file.
  QByteArray bytes = record.left(FingerTemplateSize);
  bytes.resize(FingerTemplateSize, '\0');
  if (file.write(bytes) != FingerTemplateSize) {
    file.cancelWriting();
    return false;
  }
  return file.commit();
}

// Reads no more than FingerTemplateSize bytes, so extra bytes at the end of a longer file are
// ignored. After a short read the result is false but the record holds the partial data.
bool LoadFingerFile(QByteArray& record, const QString& fileName) {
  QFile file(fileName);
  if (!file.open(QIODevice::ReadOnly)) return false;
  record = file.read(FingerTemplateSize);
  return record.size() == FingerTemplateSize;
}

// Only code 1 uses the value: value 5 gives "失敗:$05". Code 0 clears the line, and an unlisted code
// shows the prompt to slide the finger.
QString FingerStatusText(int code, int value) {
  switch (code) {
    case 0: return QString();
    case 1: return QStringLiteral("失敗:$") + FingerAuthHex(value);
    case 2: return QStringLiteral("指紋を取得中です");
    case 3: return QStringLiteral("指紋取得終了");
    case 4: return QStringLiteral("指紋を確認中です");
    case 5: return QStringLiteral("指を置いてください");
    case 6: return QStringLiteral("時間切れです");
    case 7: return QStringLiteral("右にずれています");
    case 8: return QStringLiteral("左にずれています");
    case 9: return QStringLiteral("下にずれています");
    case 16: return QStringLiteral("上にずれています");
    case 17: return QStringLiteral("指紋の品質が悪い");
    case 18: return QStringLiteral("指紋が異なる");
    case 19: return QStringLiteral("指を滑らせてください");
    case 20: return QStringLiteral("ノイズを含んでいます");
    case 21: return QStringLiteral("短すぎます");
    case 22: return QStringLiteral("滑らす方向が変わりました");
    case 23: return QStringLiteral("斜めに滑って大きすぎます");
    case 24: return QStringLiteral("速すぎます");
    case 25: return QStringLiteral("滑らせ方が悪い");
    case 32: return QStringLiteral("コマンドによる強制停止");
    case 33: return QStringLiteral("STOP");
    default: return QStringLiteral("センサーで指をスライドさせてください");
  }
}

// Builds the controls without touching the device. Loading and opening can fail, and FormCreate
// reports that through its result.
TFormFingerAuth::TFormFingerAuth(std::unique_ptr<IFingerDevice> device, QWidget* parent)
    : TXvModalForm(parent), FDevice(std::move(device)) {
  setObjectName(QStringLiteral("FormFingerAuth"));
  setWindowTitle(QStringLiteral("指紋認証"));
  resize(420, 260);
  PanelMessage = new QLabel(QStringLiteral("センサーで指をスライドさせてください"), this);
  PanelMessage->setObjectName(QStringLiteral("PanelMessage"));
  PanelMessage->setGeometry(16, 8, 388, 24);
  PanelStatus = new QLabel(this);
  PanelStatus->setObjectName(QStringLiteral("PanelStatus"));
  PanelStatus->setGeometry(16, 84, 388, 24);
  PanelRegister = new QWidget(this);
  PanelRegister->setGeometry(16, 116, 388, 60);
  auto* reg = new QHBoxLayout(PanelRegister);
  reg->addWidget(new QLabel(QStringLiteral("スタッフ："), PanelRegister));
  ComboStaff = new QComboBox(PanelRegister);
  ComboStaff->setObjectName(QStringLiteral("ComboStaff"));
  reg->addWidget(ComboStaff, 1);
  reg->addWidget(new QLabel(QStringLiteral("番号："), PanelRegister));
  ComboFingerNo = new QComboBox(PanelRegister);
  ComboFingerNo->setObjectName(QStringLiteral("ComboFingerNo"));
  reg->addWidget(ComboFingerNo);
  ButtonRun = new TXvButton(this);
  ButtonRun->setObjectName(QStringLiteral("ButtonRun"));
  ButtonRun->SetCaption(QStringLiteral("実行"));
  ButtonRun->setGeometry(120, 200, 80, 28);
  ButtonResetDevice = new TXvButton(this);
  ButtonResetDevice->setObjectName(QStringLiteral("ButtonResetDevice"));
  ButtonResetDevice->SetCaption(QStringLiteral("リセット"));
  ButtonResetDevice->setGeometry(208, 200, 80, 28);
  ButtonOK = new TXvButton(this);
  ButtonOK->setObjectName(QStringLiteral("ButtonOK"));
  ButtonOK->SetCaption(QStringLiteral("閉じる"));
  ButtonOK->setGeometry(320, 200, 80, 28);
  for (TXvButton* b : {ButtonRun, ButtonResetDevice, ButtonOK}) b->SetShowRect(true);
  ButtonRun->OnClick = [this](QObject*) { ButtonRunClick(); };
  ButtonResetDevice->OnClick = [this](QObject*) { ButtonResetDeviceClick(); };
  // Closing gives mrCancel, so both Execute methods return false.
  ButtonOK->OnClick = [this](QObject*) { done(mrCancel); };
  connect(ComboStaff, &QComboBox::currentIndexChanged, this, [this] { ComboFingerNo->clear(); });
}

TFormFingerAuth::~TFormFingerAuth() {
  FTemplates.clear();
  // Closes only a reader whose last Open succeeded. The device member is still alive here, as
  // members are destroyed after this body.
  if (FOpened && FDevice) FDevice->Close();
}

bool TFormFingerAuth::FormCreate() {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  // Restores the cursor on every way out, the early returns included.
  struct TRestore {
    ~TRestore() { QApplication::restoreOverrideCursor(); }
  } restore;
  SetStatus(QString());
  QString why;
  if (!FDevice || !FDevice->Load(why)) {
    ShowError(QStringLiteral("SRexFSUx.dll、またはそれが必要とするファイルが見つかりません。\r\n動作環境を確認してください"));
    return false;
  }
  ComboStaff->clear();
  if (ActiveStaffList)
    for (TStaff* s : *ActiveStaffList) AddItemObject(ComboStaff, s->GetFullName(), s);
  // A combo box selects the first item added to it by itself; this undoes that, so nobody is
  // registered without being chosen.
  ComboStaff->setCurrentIndex(-1);
  const int count = FingerAuthSamplingCount();
  for (int i = 0; i < count; ++i) {
    auto* mark = new QLabel(this);
    // Marks are 33 wide with a gap of 4: three of them start at x 64, 101 and 138.
    mark->setGeometry(64 + i * (33 + 4), 40, 33, 33);
    mark->setAutoFillBackground(true);
    FMarks << mark;
  }
  ClearMarks();
  const int n = FDevice->Open();
  if (n != 0) {
    ShowError(QStringLiteral("指紋認証機器を使用できません。\r\n接続状態を確認してください\r\nErrorCode = ") +
              QString::number(n));
    return false;
  }
  // Set only after Open gave 0, as the destructor relies on it to decide about Close.
  FOpened = true;
  SetMode(true);
  return true;
}

void TFormFingerAuth::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), ToQColor(0xEAEAEA));
  for (int y = 0; y < height(); y += 6) p.fillRect(QRect(0, y, width(), 4), ToQColor(0xF3F3F3));
}

void TFormFingerAuth::SetStatus(const QString& text) {
  FStatus = text;
  PanelStatus->setText(text);
}

void TFormFingerAuth::ClearMarks() {
  for (QLabel* mark : FMarks) {
    QPalette pal = mark->palette();
    pal.setColor(QPalette::Window, Qt::white);
    mark->setPalette(pal);
    // The colour is also kept as a property, so that MarkColors can return the TColor without
    // converting it back from the palette.
    mark->setProperty("MarkColor", static_cast<uint>(clWhite));
  }
}

QList<TColor> TFormFingerAuth::MarkColors() const {
  QList<TColor> colors;
  for (QLabel* mark : FMarks) colors << static_cast<TColor>(mark->property("MarkColor").toUInt());
  return colors;
}

// Sets the mode flag that DeviceEvent and SamplingFinished read, and shows or hides the
// registration controls. It starts no sampling.
void TFormFingerAuth::SetMode(bool registering) {
  FRegistering = registering;
  PanelRegister->setVisible(registering);
  ButtonRun->setVisible(registering);
  ButtonResetDevice->setVisible(registering);
  PanelMessage->setText(registering ? QStringLiteral("指紋データの登録を行います") : QStringLiteral("指紋認証を行います"));
}

// The cast relies on FormCreate having attached TStaff pointers to the items. After verification
// the combo is hidden but still holds the result.
TStaff* TFormFingerAuth::SelectedStaff() const {
  return static_cast<TStaff*>(ItemObject(ComboStaff, ComboStaff->currentIndex()));
}

void TFormFingerAuth::SelectStaff(TStaff* staff) {
  if (!staff) {
    ComboStaff->setCurrentIndex(-1);
    return;
  }
  SelectItemObject(ComboStaff, staff, true);
}

// Sampling does not begin here but with the run button. A staff member selected beforehand stays
// selected.
bool TFormFingerAuth::ExecuteRegister() {
  SetMode(true);
  return ShowModal() == mrOk;
}

// The old selection is cleared first, so a cancelled run does not leave the previous person as its
// result. Templates are read anew on each run, which includes fingers registered since the last
// one. Sampling starts before ShowModal, whose event loop then delivers the events.
bool TFormFingerAuth::ExecuteVerify() {
  SetMode(false);
  ComboStaff->setCurrentIndex(-1);
  LoadTemplates();
  StartVerifySampling();
  return ShowModal() == mrOk;
}

void TFormFingerAuth::ButtonRunClick() {
  TStaff* staff = SelectedStaff();
  if (!staff) {
    ShowMessage(QStringLiteral("指紋を登録するスタッフを選択してください"));
    return;
  }
  const QString text = staff->GetFullName() + QStringLiteral(" の指紋を登録します。") + QStringLiteral("\r\n") +
                       QStringLiteral("指紋の取得は %1 回行います。").arg(FingerAuthSamplingCount()) +
                       QStringLiteral("\r\n") + QStringLiteral("準備がよければ、OKを押してください。");
  if (Dialogs().MessageDlg(text, TMsgDlgType::mtInformation, mbOK | mbCancel) != mrOk) return;
  StartRegisterSampling();
}

// Clears the marks and the count, so a retry begins again from the first slide.
void TFormFingerAuth::StartRegisterSampling() {
  ClearMarks();
  FSlideCount = 0;
  // winId makes sure a native window exists, since the library posts its messages to that handle.
  const int n = FDevice->StartSampling(static_cast<quintptr>(winId()), FingerAuthSamplingCount(),
                                       FingerAuthEnv().SamplingTimeout,
                                       [this](int code, int value) { DeviceEvent(code, value); });
  if (n != 0) ShowError(QStringLiteral("指紋取得処理を開始できませんでした\r\nErrorCode = ") + QString::number(n));
}

// One slide is enough to verify, and this mode has its own timeout setting.
void TFormFingerAuth::StartVerifySampling() {
  const int n = FDevice->StartSampling(static_cast<quintptr>(winId()), 1, FingerAuthEnv().AutoTimeout,
                                       [this](int code, int value) { DeviceEvent(code, value); });
  if (n != 0) ShowError(QStringLiteral("指紋取得処理を開始できませんでした\r\nErrorCode = ") + QString::number(n));
}

void TFormFingerAuth::LoadTemplates() {
  FTemplates.clear();
  QDir dir(FingerAuthEnv().FingerDataDir);
  // Sorted as text, so "10.fpd" comes before "9.fpd". SamplingFinished takes the first match in
  // this order.
  const QFileInfoList files = dir.entryInfoList({QStringLiteral("*.fpd")}, QDir::Files, QDir::Name);
  for (const QFileInfo& info : files) {
    bool ok = false;
    const int id = info.completeBaseName().toInt(&ok);
    // Skips names that are not a positive number, such as "abc.fpd" or "0.fpd". SamplingFinished
    // depends on this, as it uses 0 for no match.
    if (!ok || id <= 0) continue;
    auto data = std::make_unique<TStaffFingerData>();
    if (!LoadFingerFile(data->Record, info.absoluteFilePath())) continue;  // a short file is no template
    data->StaffID = id;
    data->FileName = info.fileName();
    FTemplates.push_back(std::move(data));
  }
}

void TFormFingerAuth::DeviceEvent(int code, int value) {
  SetStatus(FingerStatusText(code, value));
  if (code == 3 && FRegistering) {
    // Slides beyond the last mark are still counted but not drawn. With three marks the first code
    // 3 colours index 0 and the third colours index 2.
    if (FSlideCount < FMarks.size()) {
      QLabel* mark = FMarks[FSlideCount];
      QPalette pal = mark->palette();
      pal.setColor(QPalette::Window, ToQColor(0x80FF80));
      mark->setPalette(pal);
      mark->setProperty("MarkColor", static_cast<uint>(0x80FF80));
    }
    ++FSlideCount;
  }
  // Only code 0 moves the dialog on. The others, a timeout included, change the status line and
  // leave the dialog open.
  if (code == 0) SamplingFinished();
}

void TFormFingerAuth::SamplingFinished() {
  FProbe.fill('\0', FingerTemplateSize);
  const int r = FDevice->GetFingerInfo(FProbe);
  if (r != 0) {
    // Retry starts a whole new sampling in the same mode; OK leaves the dialog open without one.
    if (Dialogs().MessageDlg(QStringLiteral("指紋取得に失敗しました\rエラーコード：$") + FingerAuthHex(r),
                             TMsgDlgType::mtError, mbOK | mbRetry) == mrRetry) {
      if (FRegistering)
        StartRegisterSampling();
      else
        StartVerifySampling();
    }
    return;
  }
  if (FRegistering) {
    TStaff* staff = SelectedStaff();
    if (!staff) return;
    // There is one file per staff ID, so registering again replaces the earlier template.
    if (!SaveFingerFile(FProbe, FingerFileName(staff->ID()))) {
      ShowError(QStringLiteral("指紋ファイルの保存に失敗しました"));
      return;
    }
    if (Dialogs().MessageDlg(QStringLiteral("指紋データを登録しました。\r\n続けて他のスタッフを登録しますか？"),
                             TMsgDlgType::mtInformation, mbYes | mbNo) == mrYes) {
      // The modal loop keeps running: the dialog waits for another choice and the run button.
      SetStatus(QStringLiteral("スタッフを選択してください"));
      ClearMarks();
      return;
    }
    done(mrOk);
    return;
  }
  int matched = 0;
  // The first template that compares as 0 wins. Any other result, an error code included, counts
  // as no match.
  for (const auto& t : FTemplates)
    if (FDevice->CompFingerInfo(FingerAuthEnv().SecurityLevel, FProbe, t->Record) == 0) {
      matched = t->StaffID;
      break;
    }
  // A match whose ID is not found in the active staff list is handled like an unknown finger.
  TStaff* staff = matched > 0 && ActiveStaffList ? ActiveStaffList->FindByID(matched) : nullptr;
  if (staff) {
    // Selected before closing, so the caller can read the person from SelectedStaff once
    // ExecuteVerify returns true.
    SelectStaff(staff);
    done(mrOk);
    return;
  }
  ComboStaff->setCurrentIndex(-1);
  // Retry compares against the templates already in memory and does not read the folder again.
  if (Dialogs().MessageDlg(QStringLiteral("登録されていない指紋です"), TMsgDlgType::mtError, mbOK | mbRetry) == mrRetry)
    StartVerifySampling();
}

void TFormFingerAuth::ButtonResetDeviceClick() {
  const int a = FDevice->Close();
  const int b = FDevice->Open();
  // Follows the reopening, so the destructor does not close a reader that failed to open again.
  FOpened = b == 0;
  ShowMessage(QStringLiteral("指紋認証デバイスをリセットしました [$%1, $%2]").arg(FingerAuthHex(a), FingerAuthHex(b)));
}

// The form is stored only after FormCreate succeeded. A failed attempt gives null and leaves
// nothing behind, so the next call tries the device again.
TFormFingerAuth* GetFormFingerAuth() {
  QPointer<TFormFingerAuth>& form = FingerAuthInstance();
  if (form) return form;
  auto* created = new TFormFingerAuth(MakeFingerDevice());
  if (!created->FormCreate()) {
    delete created;
    return nullptr;
  }
  form = created;
  return form;
}

// Does nothing when no form exists. Otherwise the form's destructor also closes the reader.
void FreeFormFingerAuth() { delete FingerAuthInstance().data(); }

void InstallStaffFingerprintHooks() {
  TStaffFingerprintHooks hooks;
  // False both when the reader could not be prepared and when the dialog was cancelled. The staff
  // member is selected first because ExecuteRegister keeps the selection.
  hooks.Enrol = [](TStaff* staff) {
    TFormFingerAuth* form = GetFormFingerAuth();
    if (!form) return false;
    form->SelectStaff(staff);
    return form->ExecuteRegister();
  };
  // Looks only for the file, so it needs neither the reader nor the form and does not check the
  // file's length.
  hooks.IsRegistered = [](int staffID) { return QFileInfo::exists(FingerFileName(staffID)); };
  SetStaffFingerprintHooks(std::move(hooks));
}
