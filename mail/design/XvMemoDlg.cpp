/*
 * Edits a text in a modal dialog and moves it between the memo, which separates lines by a single
 * line feed, and text or files with CR LF. Loading goes through ReadDesignTextFile and SetText,
 * saving through GetText. Execute empties the memo first, so a text set before it is lost; the
 * caller fetches the result with GetText afterwards. LoadFile and SaveFile report failure as
 * false, and the click handlers turn that into a message.
 */
#include "mail/design/XvMemoDlg.h"

#include "platform/rtl/Cp932.h"
#include "platform/rtl/SysUtils.h"
#include "ui/controls/VesmarDialogs.h"

#include <QFile>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QStringDecoder>
#include <QVBoxLayout>

namespace {
const QString kTextFilter = QStringLiteral("テキストファイル(*.txt)|*.txt|全てのファイル|*.*");
}

QString ReadDesignTextFile(const QString& fileName) {
  QFile f(fileName);
  if (!f.open(QIODevice::ReadOnly))
    throw EInOutError(QStringLiteral("ファイル %1 を読み込めません。").arg(fileName));
  // Reads at most 16 MiB; anything beyond that is left out of the text.
  const QByteArray bytes = f.read(16 * 1024 * 1024);
  // Stateless makes a sequence cut off at the end count as an error instead of being kept for a
  // next call.
  auto decoder = QStringDecoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  // The decoding happens in the conversion to QString, so hasError has its answer only after this
  // line. A CP932 "あ" (82 A0) is no valid UTF-8 and leads to the second reading.
  QString text = decoder.decode(bytes);
  if (decoder.hasError()) text = FromCp932(bytes);
  return text;
}

TMemoDlg::TMemoDlg(QWidget* parent) : TXvModalForm(parent) {
  setObjectName(QStringLiteral("MemoDlg"));
  setWindowTitle(QStringLiteral("文章の入力"));
  resize(420, 300);
  auto* layout = new QVBoxLayout(this);
  MBox = new QPlainTextEdit(this);
  MBox->setObjectName(QStringLiteral("MBox"));
  MBox->setLineWrapMode(QPlainTextEdit::NoWrap);
  MBox->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  MBox->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  layout->addWidget(MBox, 1);
  auto* buttons = new QHBoxLayout;
  auto make = [&](const char* name, const QString& caption) {
    auto* b = new QPushButton(caption, this);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    return b;
  };
  ButtonLoad = make("ButtonLoad", QStringLiteral("読込"));
  ButtonSave = make("ButtonSave", QStringLiteral("保存"));
  ButtonOK = make("ButtonOK", QStringLiteral("OK"));
  ButtonCancel = make("ButtonCancel", QStringLiteral("キャンセル"));
  buttons->addWidget(ButtonLoad);
  buttons->addWidget(ButtonSave);
  buttons->addStretch(1);
  buttons->addWidget(ButtonOK);
  buttons->addWidget(ButtonCancel);
  layout->addLayout(buttons);
  connect(ButtonOK, &QPushButton::clicked, this, [this] { done(mrOk); });
  connect(ButtonCancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
  connect(ButtonLoad, &QPushButton::clicked, this, [this] { LoadClick(); });
  connect(ButtonSave, &QPushButton::clicked, this, [this] { SaveClick(); });
}

bool TMemoDlg::Execute() {
  MBox->clear();
  return ShowModal() == mrOk;
}

QString TMemoDlg::GetText() const {
  QString out;
  // An empty memo still splits into one empty line, so the result is then a single CR LF, not an
  // empty string.
  const QStringList lines = MBox->toPlainText().split(u'\n');
  for (const QString& line : lines) out += line + QStringLiteral("\r\n");
  return out;
}

void TMemoDlg::SetText(const QString& text) {
  QString t = text;
  t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  // Drops just one final line end, because GetText adds one to each line: "a", "b" with CR LF
  // after both comes back unchanged, and blank lines at the end survive.
  if (t.endsWith(u'\n')) t.chop(1);
  MBox->setPlainText(t);
}

bool TMemoDlg::LoadFile(const QString& fileName) {
  try {
    // The memo is replaced only after the file was read, so a failed load keeps the typed text.
    SetText(ReadDesignTextFile(fileName));
    return true;
  } catch (const Exception&) {
    return false;
  }
}

bool TMemoDlg::SaveFile(const QString& fileName) const {
  QSaveFile f(fileName);
  if (!f.open(QIODevice::WriteOnly)) return false;
  f.write(ToCp932(GetText()));
  // QSaveFile replaces the target only here; an earlier write error makes commit return false and
  // leaves the old file in place.
  return f.commit();
}

void TMemoDlg::LoadClick() {
  QString fileName;
  if (!Dialogs().OpenFileDialog(QStringLiteral("読込"), kTextFilter, fileName)) return;
  if (!LoadFile(fileName)) ShowError(QStringLiteral("ファイル %1 を読み込めませんでした。\nファイルを確かめてください。").arg(fileName));
}

void TMemoDlg::SaveClick() {
  QString fileName;
  // A cancelled dialog ends here without a message.
  if (!Dialogs().SaveFileDialog(QStringLiteral("保存"), kTextFilter, fileName)) return;
  if (!SaveFile(fileName))
    ShowError(QStringLiteral("ファイル %1 に保存できませんでした。\n保存先のフォルダを確かめてください。").arg(fileName));
}
