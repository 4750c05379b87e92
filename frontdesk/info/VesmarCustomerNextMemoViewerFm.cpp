/*
 * Shows the visible memos of one customer in a small window that stays on top and is shared by the
 * whole program. NextMemoViewer creates it on first use, and ShowMemos stores the list pointer,
 * refills the rows and brings the window forward. Its bounds are read from the settings file on
 * construction and written back on closing. The memo list is borrowed, so its holder must make the
 * viewer let go before freeing it.
 */
#include "frontdesk/info/VesmarCustomerNextMemoViewerFm.h"

#include "core/model/QaBaseObjects.h"
#include "core/settings/VesmarEnvironments.h"
#include "platform/inifile/IniFiles.h"
#include "ui/controls/XvButton.h"
#include "ui/forms/FormUtility.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

namespace {

const QString kNextMemoViewerSection = QStringLiteral("NextMemoViewer");

// Returns nil without an Environment or a file name. Reading then falls back to the built-in
// bounds and saving does nothing.
std::unique_ptr<TCustomIniFile> NextMemoViewerIni() {
  if (!Environment || Environment->EnvironmentFileName.isEmpty()) return nullptr;
  return std::make_unique<TIniFile>(Environment->EnvironmentFileName);
}

// A QPointer turns null when the window is deleted, so the next NextMemoViewer() call creates a
// new one instead of using a dead pointer.
QPointer<TFormNextMemoViewer> GNextMemoViewer;

}  // namespace

TFormNextMemoViewer::TFormNextMemoViewer(QWidget* parent) : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint) {
  setObjectName(QStringLiteral("FormNextMemoViewer"));
  setWindowTitle(QStringLiteral("来店時メモ"));
  auto* v = new QVBoxLayout(this);
  v->setContentsMargins(2, 2, 2, 2);
  ListMemos = new QListWidget(this);
  ListMemos->setObjectName(QStringLiteral("ListMemos"));
  ListMemos->setIconSize(QSize(18, 18));
  v->addWidget(ListMemos, 1);
  auto* bottom = new QHBoxLayout;
  bottom->addStretch(1);
  ButtonClose = new TXvButton(this);
  ButtonClose->setObjectName(QStringLiteral("ButtonClose"));
  ButtonClose->SetCaption(QStringLiteral("閉じる"));
  ButtonClose->setFixedSize(75, 22);
  ButtonClose->OnClick = [this](QObject*) { close(); };
  bottom->addWidget(ButtonClose);
  v->addLayout(bottom);
  // Without a screen a size of 1024x768 stands in, so the position can still be worked out.
  const QScreen* screen = QGuiApplication::primaryScreen();
  setGeometry(StoredBounds(screen ? screen->geometry().size() : QSize(1024, 768)));
}

QRect TFormNextMemoViewer::StoredBounds(const QSize& screen) {
  int width = 400, height = 128, left = -1, top = -1;
  if (auto ini = NextMemoViewerIni()) {
    width = ini->ReadInteger(kNextMemoViewerSection, QStringLiteral("Width"), 400);
    height = ini->ReadInteger(kNextMemoViewerSection, QStringLiteral("Height"), 128);
    left = ini->ReadInteger(kNextMemoViewerSection, QStringLiteral("Left"), -1);
    top = ini->ReadInteger(kNextMemoViewerSection, QStringLiteral("Top"), -1);
  }
  if (width < 0) width = 400;
  if (height < 0) height = 128;
  // A negative value means not stored. On a 1920x1080 screen the defaults give left 1920 / 2 - 400
  // = 560 and top 1080 / 3 - 128 = 232. A wide window on a small screen could go below 0, which
  // the max in the result prevents.
  if (left < 0) left = screen.width() / 2 - width;
  if (top < 0) top = screen.height() / 3 - height;
  return QRect(std::max(0, left), std::max(0, top), width, height);
}

void TFormNextMemoViewer::SaveBounds() const {
  auto ini = NextMemoViewerIni();
  if (!ini) return;
  const QRect r = geometry();
  ini->WriteInteger(kNextMemoViewerSection, QStringLiteral("Width"), r.width());
  ini->WriteInteger(kNextMemoViewerSection, QStringLiteral("Height"), r.height());
  ini->WriteInteger(kNextMemoViewerSection, QStringLiteral("Left"), r.x());
  ini->WriteInteger(kNextMemoViewerSection, QStringLiteral("Top"), r.y());
}

// A failed save is logged and goes no further, so the window still closes. Closing only hides it;
// the object remains and is used again.
void TFormNextMemoViewer::closeEvent(QCloseEvent* event) {
  try {
    SaveBounds();
  } catch (const std::exception& e) {
    AddErrorLogLine(QStringLiteral(" [TFormNextMemoViewer.SaveBounds] ") + QString::fromUtf8(e.what()));
  }
  QWidget::closeEvent(event);
}

// Keeps the pointer and not a copy of the memos; nil empties the list.
void TFormNextMemoViewer::SetMemos(const TCustomerNextMemoList* memos) {
  FMemos = memos;
  FillList();
}

void TFormNextMemoViewer::ShowMemos(const TCustomerNextMemoList* memos) {
  SetMemos(memos);
  show();
  raise();
}

void TFormNextMemoViewer::FillList() {
  ListMemos->clear();
  int visible = 0;
  if (FMemos) {
    const TImageList* images = FormUtility()->ImageListCustomerNextMemo;
    for (int i = 0; i < FMemos->Count(); ++i) {
      const TCustomerNextMemo* memo = FMemos->GetItem(i);
      if (!memo->Visible) continue;
      auto* row = new QListWidgetItem(memo->Caption, ListMemos);
      // The image number comes from the memo data, so it is checked against the list; outside the
      // range the row has no icon.
      if (images && memo->ImageIndex >= 0 && memo->ImageIndex < images->Count())
        row->setIcon(QIcon(images->Image(memo->ImageIndex)));
      ++visible;
    }
  }
  // The height follows the number of rows while the width stays as the user left it. Four memos
  // need 24 * 4 + 24 = 120 and get the minimum of 128; five get 144.
  resize(width(), std::max(128, 24 * visible + 24));
}

TFormNextMemoViewer* NextMemoViewer() {
  if (!GNextMemoViewer) GNextMemoViewer = new TFormNextMemoViewer(nullptr);
  return GNextMemoViewer;
}

// Lets callers ask without creating the window, which NextMemoViewer() would do.
bool NextMemoViewerExists() { return bool(GNextMemoViewer); }
