/*
 * Edits one question in a modal dialog, working on a private copy held in FItem. SetCategories has
 * to run before SetEstimation, which looks for the item's category among the entries already in
 * the combo; Execute then shows the dialog. User edits go straight into the copy through the
 * signal handlers, so once Execute returns true the caller reads the result from Estimation().
 */
#include "scores/evaluation/VesmarEstimationDlg.h"

#include "scores/evaluation/VesmarEstimations.h"
#include "ui/controls/VesmarDialogs.h"
#include "ui/forms/FormUtility.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QVBoxLayout>

TEstimationDlg::TEstimationDlg(QWidget* parent) : TCustomSmallDlg(parent), FItem(TEstimation::New()) {
  setObjectName(QStringLiteral("EstimationDlg"));
  setWindowTitle(QStringLiteral("評価項目"));
  SetHeaderText(QStringLiteral("評価項目の内容を入力してください"));
  resize(420, 330);
  auto* body = new QWidget;
  auto* box = new QVBoxLayout(body);
  box->setContentsMargins(12, 8, 12, 8);
  box->addWidget(new QLabel(QStringLiteral("分類："), body));
  ComboCategory = new QComboBox(body);
  ComboCategory->setObjectName(QStringLiteral("ComboCategory"));
  box->addWidget(ComboCategory);
  box->addWidget(new QLabel(QStringLiteral("評価項目の内容："), body));
  Memo = new QPlainTextEdit(body);
  Memo->setObjectName(QStringLiteral("Memo"));
  box->addWidget(Memo, 1);
  SetBodyWidget(body);
  connect(ComboCategory, &QComboBox::currentIndexChanged, this, [this](int index) {
    FItem->Category = static_cast<TEstimationCategory*>(ItemObject(ComboCategory, index));
  });
  // The memo breaks lines with LF while the caption keeps CR LF, so each break is converted here
  // and turned back in SetEstimation.
  connect(Memo, &QPlainTextEdit::textChanged, this,
          [this] { FItem->SetCaption(Memo->toPlainText().replace(u'\n', QStringLiteral("\r\n"))); });
  // Trimming makes a text of blanks and line breaks count as empty; mrNone then takes back the OK.
  ButtonOK->OnClick = [this](QObject*) {
    if (FItem->GetCaption().trimmed().isEmpty()) {
      ShowError(QStringLiteral("評価項目の内容を入力してください。"));
      SetModalResult(mrNone);
    }
  };
}

TEstimationDlg::~TEstimationDlg() = default;

void TEstimationDlg::SetCategories(TEstimationCategoryList* list) {
  // Clearing and refilling moves the current index, which without the block would overwrite the
  // Category of the held item.
  const QSignalBlocker block(ComboCategory);
  ComboCategory->clear();
  if (!list) return;
  for (TEstimationCategory* c : *list) AddItemObject(ComboCategory, c->GetCaption(), c);
}

void TEstimationDlg::SetEstimation(TEstimation* item) {
  FItem->Create();
  FItem->Assign(item);
  {
    const QSignalBlocker block(ComboCategory);
    // A category missing from the combo leaves the index at -1; as signals are blocked, the copy
    // still keeps its own Category.
    ComboCategory->setCurrentIndex(-1);
    for (int i = 0; i < ComboCategory->count(); ++i)
      if (ItemObject(ComboCategory, i) == FItem->Category) ComboCategory->setCurrentIndex(i);
  }
  const QSignalBlocker block(Memo);
  Memo->setPlainText(QString(FItem->GetCaption()).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
}

bool TEstimationDlg::Execute() { return ShowModal() == mrOk; }

TEstimationDlg* GetEstimationDlg() {
  // QPointer turns null once the dialog is destroyed, so a later call builds a new one.
  static QPointer<TEstimationDlg> dialog;
  if (!dialog) {
    dialog = TCustomSmallDlg::Create<TEstimationDlg>();
    if (auto* app = QCoreApplication::instance())
      QObject::connect(app, &QCoreApplication::aboutToQuit, dialog.data(), &QObject::deleteLater);
  }
  return dialog;
}
