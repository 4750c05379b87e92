/*
 * Builds three modal settings dialogs and moves their values between the Environment records and
 * the controls. Each Execute fills the controls from its record, shows the dialog and, after OK,
 * updates the record and saves it. The dialogs are kept between openings, so Execute has to refill
 * them to drop edits left over from a cancelled opening. The next-memo dialog gathers clicks in a
 * copy of its record, while the other two read their controls after OK. The caller-ID dialog also
 * loads a phone-book file into a grid and writes the grid back.
 */
#include "shell/options/OptionConfigDlgs.h"

#include "core/settings/VesmarEnvironments.h"
#include "core/support/XvUtils.h"
#include "platform/rtl/Cp932.h"
#include "ui/controls/CheckGroupBox.h"
#include "ui/controls/VesmarDialogs.h"
#include "ui/controls/XvSpinEdit.h"
#include "ui/pages/FormCustomChild.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Filled by the Get functions below. A QPointer turns null by itself when its dialog is destroyed,
// so the next Get call makes a new dialog instead of returning a dead pointer.
QPointer<TNextMemoConfigDlg> NextMemoConfigDlgInstance;
QPointer<TMobileImportConfigDlg> MobileImportConfigDlgInstance;
QPointer<TNumberDisplayConfigDlg> NumberDisplayConfigDlgInstance;

// Reads the dialog's width, so the constructors must call resize first: a width of 420 gives a
// body 404 wide. The heights passed leave 44 pixels free at the bottom, as in 420 - 56 - 320.
QWidget* OptionConfigBody(QWidget* dlg, int height) {
  auto* body = new QWidget(dlg);
  body->setGeometry(8, 56, dlg->width() - 16, height);
  return body;
}

// Gives null for a tag outside 1 to 7. Execute dereferences the result unchecked for tags 1 to 7,
// so those cases must stay complete.
bool* NextMemoFlagOfTag(TNextMemoEnv& r, int tag) {
  switch (tag) {
    case 1: return &r.Enabled_Birthday;
    case 2: return &r.Enabled_ComingOfAgeCeremony;
    case 3: return &r.Enabled_Intro;
    case 4: return &r.Enabled_NoAddress;
    case 5: return &r.Enabled_NoTel;
    case 6: return &r.Enabled_NearlyBirthday;
    case 7: return &r.Enabled_Approach;
    default: return nullptr;
  }
}

}  // namespace

// ---- next-visit memo ----

TNextMemoConfigDlg::TNextMemoConfigDlg(QWidget* parent) : TCustomSmallDlg(parent) {
  setObjectName(QStringLiteral("NextMemoConfigDlg"));
  setWindowTitle(QStringLiteral("次回来店メモ設定"));
  SetHeaderText(QStringLiteral("次回来店メモに自動的に表示する項目を設定します"));
  resize(420, 420);
  auto* layout = new QVBoxLayout(OptionConfigBody(this, 320));
  auto* group = new QGroupBox(QStringLiteral("自動的に表示する項目"), this);
  auto* g = new QVBoxLayout(group);
  // In the order of the group; the tags tell the boxes apart.
  const std::pair<int, const char*> boxes[] = {{1, "誕生日"},           {6, "誕生日の前後"},
                                               {2, "今度成人式を迎える"}, {3, "紹介をしていただいた顧客"},
                                               {4, "住所が未入力"},       {5, "電話番号が未入力"},
                                               {7, "1年以内にアプローチがある"}};
  for (const auto& [tag, caption] : boxes) {
    auto* b = new QCheckBox(QString::fromUtf8(caption), group);
    b->setObjectName(QStringLiteral("CBoxNextMemo%1").arg(tag));
    // Indexed by tag, not by position: the box shown second has tag 6 and lands in CBoxes[6].
    // Execute walks tags 1 to 7, so a tag without a box here would be a null pointer there.
    CBoxes[tag] = b;
    g->addWidget(b);
    connect(b, &QCheckBox::toggled, this, [this, tag](bool on) { CheckBoxClick(tag, on); });
  }
  // Hidden but still filled by Execute. Its flag passes through the copy unchanged, so OK keeps
  // the stored value.
  CBoxes[3]->setVisible(false);
  auto* mail = new QGroupBox(QStringLiteral("メールアドレス"), group);
  auto* m = new QHBoxLayout(mail);
  const char* mailItems[] = {"表示しない", "入力済みの顧客", "未入力の顧客"};
  for (int i = 0; i < 3; ++i) {
    RadioMail[i] = new QRadioButton(QString::fromUtf8(mailItems[i]), mail);
    RadioMail[i]->setObjectName(QStringLiteral("RadioMail%1").arg(i));
    m->addWidget(RadioMail[i]);
    // The buttons share one parent, so Qt keeps just one of them on. A change fires toggled for
    // the button going off as well as for the one going on; the off event is ignored.
    connect(RadioMail[i], &QRadioButton::toggled, this, [this, i](bool on) {
      if (on) RadioMailClick(i);
    });
  }
  g->addWidget(mail);
  layout->addWidget(group);
}

void TNextMemoConfigDlg::CheckBoxClick(int tag, bool checked) {
  if (FFilling) return;
  if (bool* flag = NextMemoFlagOfTag(NextMemo, tag)) *flag = checked;
}

// Turns three choices into two flags: index 0 clears both, 1 sets Enabled_MailInput and 2 sets
// Enabled_NoMail.
void TNextMemoConfigDlg::RadioMailClick(int index) {
  if (FFilling) return;
  NextMemo.Enabled_MailInput = index == 1;
  NextMemo.Enabled_NoMail = index == 2;
}

// Gives true when OK stored the values. Without Environment it gives false at once, the same
// result as a cancel.
bool TNextMemoConfigDlg::Execute() {
  if (!Environment) return false;
  NextMemo = Environment->NextMemo;
  // setChecked fires toggled when a state changes, and the handlers would then write into the
  // copy. The flag holds them off, so the copy stays as loaded until the user clicks.
  FFilling = true;
  for (int tag = 1; tag <= 7; ++tag) CBoxes[tag]->setChecked(*NextMemoFlagOfTag(NextMemo, tag));
  // Should both mail flags be set, index 1 is shown.
  RadioMail[NextMemo.Enabled_MailInput ? 1 : NextMemo.Enabled_NoMail ? 2 : 0]->setChecked(true);
  FFilling = false;
  if (ShowModal() != mrOk) return false;
  Environment->NextMemo = NextMemo;
  SaveNextMemoEnv(Environment->NextMemo);
  return true;
}

// ---- mobile import ----

TMobileImportConfigDlg::TMobileImportConfigDlg(QWidget* parent) : TCustomSmallDlg(parent) {
  setObjectName(QStringLiteral("MobileImportConfigDlg"));
  setWindowTitle(QStringLiteral("携帯赤外線受信設定"));
  SetHeaderText(QStringLiteral("携帯からの赤外線送信データを取り込むための設定を行います"));
  resize(460, 320);
  auto* layout = new QVBoxLayout(OptionConfigBody(this, 220));
  CGroupEnabled = new TCheckGroupBox(this);
  CGroupEnabled->setObjectName(QStringLiteral("CGroupEnabled"));
  CGroupEnabled->setTitle(QStringLiteral("携帯からの赤外線受信機能を使用する"));
  auto* g = new QVBoxLayout(CGroupEnabled);
  g->addWidget(new QLabel(QStringLiteral("データを受信するフォルダ："), CGroupEnabled));
  auto* folderRow = new QHBoxLayout;
  EBoxMonitorFolder = new QLineEdit(CGroupEnabled);
  EBoxMonitorFolder->setObjectName(QStringLiteral("EBoxMonitorFolder"));
  ButtonBrowse = new TXvButton(CGroupEnabled);
  ButtonBrowse->SetCaption(QStringLiteral("参照..."));
  ButtonBrowse->setFixedSize(70, 24);
  ButtonBrowse->OnClick = [this](QObject*) {
    // The dialog gets the present text as its start value; on cancel the edit field keeps it.
    QString folder = EBoxMonitorFolder->text();
    if (Dialogs().SelectFolder(QStringLiteral("フォルダを指定してください"), folder)) EBoxMonitorFolder->setText(folder);
  };
  folderRow->addWidget(EBoxMonitorFolder, 1);
  folderRow->addWidget(ButtonBrowse);
  g->addLayout(folderRow);
  auto* intervalRow = new QHBoxLayout;
  intervalRow->addWidget(new QLabel(QStringLiteral("受信を監視する間隔[秒]："), CGroupEnabled));
  SBoxInterval = new TXvSpinEdit(CGroupEnabled);
  SBoxInterval->setObjectName(QStringLiteral("SBoxInterval"));
  SBoxInterval->SetMinValue(1);
  SBoxInterval->SetMaxValue(3600);
  intervalRow->addWidget(SBoxInterval);
  intervalRow->addStretch();
  g->addLayout(intervalRow);
  CBoxSyncWindows = new QCheckBox(QStringLiteral("Windowsの受信設定と合わせる"), CGroupEnabled);
  CBoxShowReceiveStatus = new QCheckBox(QStringLiteral("受信確認のメッセージを表示する"), CGroupEnabled);
  g->addWidget(CBoxSyncWindows);
  g->addWidget(CBoxShowReceiveStatus);
  layout->addWidget(CGroupEnabled);
  connect(CBoxSyncWindows, &QCheckBox::toggled, this, [this] { UpdateControls(); });
}

// The status box has a meaning only together with the Windows sync. In Qt isEnabled is also false
// when a parent widget is disabled, so the group's state counts too.
void TMobileImportConfigDlg::UpdateControls() {
  CBoxShowReceiveStatus->setEnabled(CBoxSyncWindows->isChecked() && CBoxSyncWindows->isEnabled());
}

bool TMobileImportConfigDlg::Execute() {
  if (!Environment) return false;
  const TMobileImportEnv& r = Environment->MobileImport;
  CGroupEnabled->SetChecked(r.Enabled);
  EBoxMonitorFolder->setText(r.MonitorFolder);
  // The record holds milliseconds and the box seconds: 5000 is shown as 5, and an OK writes 5 *
  // 1000 back.
  SBoxInterval->SetValue(r.MonitorInterval / 1000);
  CBoxSyncWindows->setChecked(r.SyncWindows);
  CBoxShowReceiveStatus->setChecked(r.ShowReceiveStatus);
  // Called directly because toggled does not fire when setChecked leaves the state as it was.
  UpdateControls();
  if (ShowModal() != mrOk) return false;
  TMobileImportEnv& w = Environment->MobileImport;
  w.Enabled = CGroupEnabled->Checked();
  w.MonitorFolder = EBoxMonitorFolder->text();
  w.MonitorInterval = SBoxInterval->Value() * 1000;
  w.SyncWindows = CBoxSyncWindows->isChecked();
  w.ShowReceiveStatus = CBoxShowReceiveStatus->isChecked();
  SaveMobileImportEnv(w);
  return true;
}

// ---- caller ID ----

TNumberDisplayConfigDlg::TNumberDisplayConfigDlg(QWidget* parent) : TCustomSmallDlg(parent) {
  setObjectName(QStringLiteral("NumberDisplayConfigDlg"));
  setWindowTitle(QStringLiteral("ナンバーディスプレイ設定"));
  SetHeaderText(QStringLiteral("ナンバーディスプレイ機能の動作に関する設定を行います"));
  resize(500, 480);
  auto* layout = new QVBoxLayout(OptionConfigBody(this, 380));
  PageControl = new QTabWidget(this);
  layout->addWidget(PageControl);
  auto* general = new QWidget(PageControl);
  auto* gl = new QVBoxLayout(general);
  CGroupEnabled = new TCheckGroupBox(general);
  CGroupEnabled->setObjectName(QStringLiteral("CGroupEnabled"));
  CGroupEnabled->setTitle(QStringLiteral("ナンバーディスプレイを使用する"));
  auto* g = new QVBoxLayout(CGroupEnabled);
  CBoxRunModuleOnStart = new QCheckBox(QStringLiteral("VESMAR起動時にモジュールを起動する"), CGroupEnabled);
  g->addWidget(CBoxRunModuleOnStart);
  g->addWidget(new QLabel(QStringLiteral("ナンバーディスプレイモジュール"), CGroupEnabled));
  ListModules = new QListWidget(CGroupEnabled);
  ListModules->setObjectName(QStringLiteral("ListModules"));
  g->addWidget(ListModules);
  auto* moduleButtons = new QHBoxLayout;
  ButtonAddModule = new TXvButton(CGroupEnabled);
  ButtonAddModule->SetCaption(QStringLiteral("追加"));
  ButtonDeleteModule = new TXvButton(CGroupEnabled);
  ButtonDeleteModule->SetCaption(QStringLiteral("削除"));
  for (TXvButton* b : {ButtonAddModule, ButtonDeleteModule}) {
    b->setFixedSize(70, 24);
    moduleButtons->addWidget(b);
  }
  moduleButtons->addStretch();
  g->addLayout(moduleButtons);
  auto* checkRow = new QHBoxLayout;
  CBoxCheckModule = new QCheckBox(QStringLiteral("モジュールの起動確認"), CGroupEnabled);
  CBoxCheckModule->setObjectName(QStringLiteral("CBoxCheckModule"));
  SBoxCheckInterval = new TXvSpinEdit(CGroupEnabled);
  SBoxCheckInterval->setObjectName(QStringLiteral("SBoxCheckInterval"));
  SBoxCheckInterval->SetMinValue(1);
  SBoxCheckInterval->SetMaxValue(86400);
  checkRow->addWidget(CBoxCheckModule);
  checkRow->addWidget(SBoxCheckInterval);
  checkRow->addWidget(new QLabel(QStringLiteral("秒ごと"), CGroupEnabled));
  checkRow->addStretch();
  g->addLayout(checkRow);
  auto* bookRow = new QHBoxLayout;
  bookRow->addWidget(new QLabel(QStringLiteral("電話帳ファイル名："), CGroupEnabled));
  EBoxPhoneBook = new QLineEdit(CGroupEnabled);
  EBoxPhoneBook->setObjectName(QStringLiteral("EBoxPhoneBook"));
  bookRow->addWidget(EBoxPhoneBook, 1);
  g->addLayout(bookRow);
  gl->addWidget(CGroupEnabled);
  PageControl->addTab(general, QStringLiteral("全般"));

  auto* book = new QWidget(PageControl);
  auto* bl = new QVBoxLayout(book);
  GridPhoneBook = new QTableWidget(0, 2, book);
  GridPhoneBook->setObjectName(QStringLiteral("GridPhoneBook"));
  GridPhoneBook->setHorizontalHeaderLabels({QStringLiteral("電話番号"), QStringLiteral("名前")});
  GridPhoneBook->horizontalHeader()->setStretchLastSection(true);
  bl->addWidget(GridPhoneBook);
  auto* telButtons = new QHBoxLayout;
  ButtonAddTel = new TXvButton(book);
  ButtonAddTel->SetCaption(QStringLiteral("追加"));
  SetControlHint(ButtonAddTel, QStringLiteral("電話番号を追加します"));
  ButtonDeleteTel = new TXvButton(book);
  ButtonDeleteTel->SetCaption(QStringLiteral("削除"));
  SetControlHint(ButtonDeleteTel, QStringLiteral("電話番号を削除します"));
  for (TXvButton* b : {ButtonAddTel, ButtonDeleteTel}) {
    b->setFixedSize(70, 24);
    telButtons->addWidget(b);
  }
  telButtons->addStretch();
  bl->addLayout(telButtons);
  PageControl->addTab(book, QStringLiteral("電話帳"));

  ButtonAddModule->OnClick = [this](QObject*) { ButtonAddModuleClick(); };
  // Deleting a QListWidgetItem also takes it out of its list. With no current item this deletes a
  // null pointer, which does nothing.
  ButtonDeleteModule->OnClick = [this](QObject*) { delete ListModules->currentItem(); };
  ButtonAddTel->OnClick = [this](QObject*) { ButtonAddTelClick(); };
  ButtonDeleteTel->OnClick = [this](QObject*) { ButtonDeleteTelClick(); };
  connect(CBoxCheckModule, &QCheckBox::toggled, this, [this] { UpdateControls(); });
}

void TNumberDisplayConfigDlg::UpdateControls() {
  SBoxCheckInterval->setEnabled(CBoxCheckModule->isChecked() && CBoxCheckModule->isEnabled());
}

// Lists the chosen module relative to the program folder: with C:/App as that folder,
// C:/App/nd/mod.exe becomes nd/mod.exe. Without a known program folder the name is kept as chosen.
void TNumberDisplayConfigDlg::ButtonAddModuleClick() {
  QString fileName;
  if (!Dialogs().OpenFileDialog(QStringLiteral("ナンバーディスプレイモジュール"), QStringLiteral("プログラム|*"), fileName))
    return;
  const QString programDir = Environment ? Environment->ProgramDir : QString();
  ListModules->addItem(programDir.isEmpty() ? fileName : QDir(programDir).relativeFilePath(fileName));
}

// Appends a row with the number and an empty name, and makes it current so the user can go on from
// there. A cancelled query adds no row.
void TNumberDisplayConfigDlg::ButtonAddTelClick() {
  QString entry;
  if (!Dialogs().InputQuery(QStringLiteral("電話番号の追加"),
                            QStringLiteral("追加する電話番号を入力してください\r\n「-」や「()」は不要です"), entry))
    return;
  const int row = GridPhoneBook->rowCount();
  GridPhoneBook->insertRow(row);
  GridPhoneBook->setItem(row, 0, new QTableWidgetItem(ExtractDigits(entry)));
  GridPhoneBook->setItem(row, 1, new QTableWidgetItem(QString()));
  GridPhoneBook->setCurrentCell(row, 0);
}

void TNumberDisplayConfigDlg::ButtonDeleteTelClick() {
  const int row = GridPhoneBook->currentRow();
  // currentRow is -1 when no cell is current, for example in an empty grid.
  if (row >= 0 && row < GridPhoneBook->rowCount()) GridPhoneBook->removeRow(row);
}

// An empty name stays empty, which Execute relies on to mean no phone book; joined with the folder
// it would name the program folder itself, and that exists. Nothing is put between folder and
// name, so ProgramDir must end with a separator: C:/App/ and tel.txt give C:/App/tel.txt.
QString TNumberDisplayConfigDlg::PhoneBookPath(const QString& name) {
  if (name.isEmpty() || QDir::isAbsolutePath(name)) return name;
  return (Environment ? Environment->ProgramDir : QString()) + name;
}

// Replaces the grid's rows with the file's entries. The grid is cleared first, so a file that
// cannot be opened leaves it empty.
void TNumberDisplayConfigDlg::LoadPhoneBook(const QString& fileName) {
  GridPhoneBook->setRowCount(0);
  QFile file(fileName);
  if (!file.open(QIODevice::ReadOnly)) return;
  const QStringList lines = FromCp932(file.readAll()).split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
  for (const QString& line : lines) {
    // The break after the last entry yields an empty last part, which must not become a row.
    if (line.isEmpty()) continue;
    // Splits at the first equals sign, so a name may contain more of them: 0312=A=B gives the
    // number 0312 and the name A=B. A line without one becomes a number with an empty name.
    const int eq = line.indexOf(u'=');
    const int row = GridPhoneBook->rowCount();
    GridPhoneBook->insertRow(row);
    GridPhoneBook->setItem(row, 0, new QTableWidgetItem(eq < 0 ? line : line.left(eq)));
    GridPhoneBook->setItem(row, 1, new QTableWidgetItem(eq < 0 ? QString() : line.mid(eq + 1)));
  }
}

// Writes the rows in the form LoadPhoneBook reads, in grid order. Gives false when the file cannot
// be opened or committed.
bool TNumberDisplayConfigDlg::SavePhoneBook(const QString& fileName) const {
  QString text;
  for (int r = 0; r < GridPhoneBook->rowCount(); ++r) {
    // item gives null for a cell that was never set; such a cell is written as empty text.
    const QTableWidgetItem* number = GridPhoneBook->item(r, 0);
    const QTableWidgetItem* name = GridPhoneBook->item(r, 1);
    text += (number ? number->text() : QString()) + u'=' + (name ? name->text() : QString()) + QStringLiteral("\r\n");
  }
  // QSaveFile writes to a temporary file and replaces the target in commit, so a failed write
  // leaves the old phone book as it was.
  QSaveFile file(fileName);
  if (!file.open(QIODevice::WriteOnly)) return false;
  file.write(ToCp932(text));
  return file.commit();
}

bool TNumberDisplayConfigDlg::Execute() {
  if (!Environment) return false;
  const TNumberDisplayEnv& r = Environment->NumberDisplay;
  CGroupEnabled->SetChecked(r.Enabled);
  CBoxRunModuleOnStart->setChecked(r.RunModuleOnStart);
  ListModules->clear();
  // The record keeps the modules as one comma-separated text: "a, b" gives the items a and b, and
  // OK joins them to "a,b".
  for (const QString& m : r.Modules.split(u',', Qt::SkipEmptyParts)) ListModules->addItem(m.trimmed());
  CBoxCheckModule->setChecked(r.CheckModule);
  SBoxCheckInterval->SetValue(r.CheckInterval);
  EBoxPhoneBook->setText(r.PhoneBook);
  // Cleared here because LoadPhoneBook runs only when the file exists; otherwise the rows of the
  // previous opening would remain.
  GridPhoneBook->setRowCount(0);
  if (QFileInfo::exists(PhoneBookPath(r.PhoneBook))) LoadPhoneBook(PhoneBookPath(r.PhoneBook));
  PageControl->setCurrentIndex(0);
  UpdateControls();
  if (ShowModal() != mrOk) return false;
  TNumberDisplayEnv& w = Environment->NumberDisplay;
  w.Enabled = CGroupEnabled->Checked();
  w.RunModuleOnStart = CBoxRunModuleOnStart->isChecked();
  QStringList modules;
  for (int i = 0; i < ListModules->count(); ++i) modules << ListModules->item(i)->text();
  w.Modules = modules.join(u',');
  w.CheckModule = CBoxCheckModule->isChecked();
  w.CheckInterval = SBoxCheckInterval->Value();
  w.PhoneBook = EBoxPhoneBook->text();
  SaveNumberDisplayEnv(w);
  // The settings are already saved at this point. A failed phone-book write therefore shows a
  // message but keeps them, and the result is still true. An empty file name skips the write.
  if (!w.PhoneBook.isEmpty() && !SavePhoneBook(PhoneBookPath(w.PhoneBook)))
    ShowError(QStringLiteral("電話帳ファイルを保存できませんでした。\r\nファイル名とフォルダの書き込み権限を確認してください。"));
  return true;
}

// Creates the dialog on the first call and returns the same one afterwards, so callers must not
// keep edits in it across openings or delete it themselves while others use it.
TNextMemoConfigDlg* GetNextMemoConfigDlg() {
  if (!NextMemoConfigDlgInstance) NextMemoConfigDlgInstance = TCustomSmallDlg::Create<TNextMemoConfigDlg>();
  return NextMemoConfigDlgInstance;
}

TMobileImportConfigDlg* GetMobileImportConfigDlg() {
  if (!MobileImportConfigDlgInstance) MobileImportConfigDlgInstance = TCustomSmallDlg::Create<TMobileImportConfigDlg>();
  return MobileImportConfigDlgInstance;
}

TNumberDisplayConfigDlg* GetNumberDisplayConfigDlg() {
  if (!NumberDisplayConfigDlgInstance)
    NumberDisplayConfigDlgInstance = TCustomSmallDlg::Create<TNumberDisplayConfigDlg>();
  return NumberDisplayConfigDlgInstance;
}

// Deleting a null pointer does nothing, so dialogs that were never opened need no check. The
// QPointers turn null, and a later Get call starts with a new dialog.
void FreeOptionConfigDlgs() {
  delete NextMemoConfigDlgInstance.data();
  delete MobileImportConfigDlgInstance.data();
  delete NumberDisplayConfigDlgInstance.data();
}
