#include "shell/services/CleanupDlg.h"

#include "core/settings/VesmarEnvironments.h"
#include "platform/rtl/SysUtils.h"
#include "ui/controls/VesmarDialogs.h"
#include "ui/controls/XvWaitDialog.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QTreeWidget>

namespace {

QTreeWidget* NewList(QWidget* parent, const QString& name, const QStringList& columns,
                     const QList<int>& widths) {
  auto* list = new QTreeWidget(parent);
  list->setObjectName(name);
  list->setRootIsDecorated(false);
  list->setHeaderLabels(columns);
  for (int i = 0; i < widths.size(); ++i) list->setColumnWidth(i, widths[i]);
  list->headerItem()->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
  return list;
}

}  // namespace

TCleanupDlg::TCleanupDlg(QWidget* parent) : TCustomSmallDlg(parent) {
  setObjectName(QStringLiteral("CleanupDlg"));
  setWindowTitle(QStringLiteral("ディスクの掃除"));
  resize(520, 470);
  ListVDust = NewList(this, QStringLiteral("ListVDust"),
                      {QStringLiteral("ファイルの種類"), QStringLiteral("サイズ"), QStringLiteral("説明")},
                      {160, 80, 240});
  ListVFiles = NewList(this, QStringLiteral("ListVFiles"),
                       {QStringLiteral("ファイル名"), QStringLiteral("サイズ"), QStringLiteral("場所")},
                       {200, 80, 200});
  CheckBoxShowFiles = new QCheckBox(QStringLiteral("ファイルを表示する"), this);
  CheckBoxShowFiles->setObjectName(QStringLiteral("CheckBoxShowFiles"));
  LabelMsg = new QLabel(this);
  LabelMsg->setObjectName(QStringLiteral("LabelMsg"));
  LabelMsg->setWordWrap(true);
  WaitDialog = std::make_unique<TXvWaitDialog>();
  WaitDialog->Caption = QStringLiteral("しばらくお待ちください...");
  WaitDialog->Msg = QStringLiteral("ファイルを削除しています。\r\n\r\nしばらくお待ちください。");
  WaitDialog->CompletedMsg = QStringLiteral("不要なファイルの掃除が完了しました。");
  WaitDialog->AllowAbort = true;
}

TCleanupDlg::~TCleanupDlg() {
  // Detach the change event before the kind records go.
  ListVDust->disconnect(this);
}

void TCleanupDlg::FormCreate() {
  TCustomSmallDlg::FormCreate();
  SetHeaderText(QStringLiteral("不要なファイルを削除します"));
  ListVDust->setGeometry(8, 56, 504, 177);
  ListVFiles->setGeometry(8, 237, 504, 148);
  CheckBoxShowFiles->setGeometry(8, 388, 200, 20);
  LabelMsg->setGeometry(8, 408, 504, 20);
  CheckBoxShowFiles->setChecked(true);
  connect(ListVDust, &QTreeWidget::itemChanged, this, [this] { ListVDustChange(); });
  connect(ListVDust, &QTreeWidget::currentItemChanged, this, [this] { ListVDustChange(); });
  connect(CheckBoxShowFiles, &QCheckBox::toggled, this, [this] { CheckBoxShowFilesClick(); });
  ButtonOK->SetModalResult(mrNone);
  ButtonOK->OnClick = [this](QObject*) { ButtonOKClick(); };
}

void TCleanupDlg::FillList() {
  FFilling = true;
  ListVDust->clear();
  for (TCleanupFiles* kind : Files) {
    auto* item = new QTreeWidgetItem(
        ListVDust, {kind->GetCaption(), CleanupSizeText(kind->TotalSize()), kind->Description});
    item->setData(0, Qt::UserRole, kind->ID());
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(0, kind->Checked ? Qt::Checked : Qt::Unchecked);
    item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
  }
  if (ListVDust->topLevelItemCount()) ListVDust->setCurrentItem(ListVDust->topLevelItem(0));
  FFilling = false;
  ListVDustChange();
}

void TCleanupDlg::StoreChecks() {
  for (int i = 0; i < ListVDust->topLevelItemCount(); ++i) {
    QTreeWidgetItem* item = ListVDust->topLevelItem(i);
    if (TCleanupFiles* kind = Files.FindByID(item->data(0, Qt::UserRole).toInt()))
      kind->Checked = item->checkState(0) == Qt::Checked;
  }
}

void TCleanupDlg::ListVDustChange() {
  if (FFilling) return;
  StoreChecks();
  ListVFiles->clear();
  if (QTreeWidgetItem* current = ListVDust->currentItem()) {
    if (TCleanupFiles* kind = Files.FindByID(current->data(0, Qt::UserRole).toInt())) {
      for (const TCleanupFile& f : kind->Files) {
        const QFileInfo info(f.Path);
        auto* item =
            new QTreeWidgetItem(ListVFiles, {info.fileName(), CleanupSizeText(f.Size), info.absolutePath()});
        item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
      }
    }
  }
  bool canConfirm = false;
  LabelMsg->setText(CleanupMessage(Files.CheckedSize(), &canConfirm));
  ButtonOK->setEnabled(canConfirm && !ReadOnly());
}

void TCleanupDlg::CheckBoxShowFilesClick() {
  const bool show = CheckBoxShowFiles->isChecked();
  ListVDust->resize(ListVDust->width(), show ? 177 : 329);
  ListVFiles->setVisible(show);
}

void TCleanupDlg::ButtonOKClick() {
  StoreChecks();
  if (Files.CheckedSize() < 1) return;
  WaitDialog->Start();
  const bool completed = Files.DeleteFiles(QString(), LogDir, [this](int count, int done) {
    bool aborted = false;
    WaitDialog->SetProgress(count, done, aborted);
    return !aborted;
  });
  WaitDialog->Finish(completed);
  if (completed) {
    Files.SaveChecks(IniFileName);
    SetModalResult(mrOk);
    return;
  }
  // Stopped: show what is left and stay open.
  Files.CollectFiles(Folders);
  Files.LoadChecks(IniFileName);
  FillList();
}

bool TCleanupDlg::Execute() {
  if (Folders.InstallationDir.isEmpty()) Folders = TCleanupFolders::FromEnvironment();
  if (IniFileName.isEmpty() && Environment) IniFileName = Environment->EnvironmentFileName;
  if (LogDir.isEmpty()) LogDir = Folders.LogDir;
  Files.CollectFiles(Folders);
  Files.LoadChecks(IniFileName);
  FillList();
  CheckBoxShowFilesClick();
  return ShowModal() == mrOk;
}

bool TCleanupDlg::CleanupOnTerminate() { return ::CleanupOnTerminate(TCleanupFolders::FromEnvironment()); }

TCleanupDlg* GetCleanupDlg() {
  static QPointer<TCleanupDlg> dialog;
  if (!dialog) {
    dialog = TCustomSmallDlg::Create<TCleanupDlg>();
    if (auto* app = QCoreApplication::instance())
      QObject::connect(app, &QCoreApplication::aboutToQuit, dialog.data(), &QObject::deleteLater);
  }
  return dialog;
}
