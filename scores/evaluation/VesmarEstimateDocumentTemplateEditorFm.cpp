#include "scores/evaluation/VesmarEstimateDocumentTemplateEditorFm.h"

#include "scores/evaluation/VesmarEstimateGrids.h"
#include "scores/evaluation/VesmarEstimations.h"
#include "ui/controls/ScreenArea.h"
#include "ui/controls/StringGrid.h"
#include "ui/controls/VesmarDialogs.h"
#include "ui/controls/XvSpinEdit.h"
#include "ui/forms/FormUtility.h"
#include "ui/forms/ListDialog.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollArea>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

TXvButton* TemplateEditorButton(QWidget* parent, const char* name, const QString& caption, const QString& hint = {}) {
  auto* b = new TXvButton(parent);
  b->setObjectName(QString::fromLatin1(name));
  b->SetCaption(caption);
  b->setMinimumSize(64, 25);  // eight in a row fit the dialog's width
  if (!hint.isEmpty()) b->setToolTip(hint);
  return b;
}

QString TemplateEditorCrLf(const QString& text) { return QString(text).replace(u'\n', QStringLiteral("\r\n")); }

}  // namespace

TEstimateDocumentTemplateEditor::TEstimateDocumentTemplateEditor(QWidget* parent)
    : TCustomSmallDlg(parent), FTemplate(TEstimateDocument::New()) {
  setObjectName(QStringLiteral("EstimateDocumentTemplateEditor"));
  setWindowTitle(QStringLiteral("評価表テンプレート"));
  SetHeaderText(QStringLiteral("評価表テンプレートの内容を編集します"));
  resize(640, 560);

  auto* body = new QWidget;
  auto* outer = new QVBoxLayout(body);
  outer->setContentsMargins(8, 8, 8, 8);
  PageMain = new QTabWidget(body);
  PageMain->setObjectName(QStringLiteral("PageMain"));
  outer->addWidget(PageMain);

  // 一般の設定
  auto* general = new QWidget;
  general->setObjectName(QStringLiteral("SheetGeneral"));
  auto* g = new QGridLayout(general);
  g->addWidget(new QLabel(QStringLiteral("評価表の名称："), general), 0, 0);
  EBoxCaption = new QLineEdit(general);
  EBoxCaption->setObjectName(QStringLiteral("EBoxCaption"));
  EBoxCaption->setMaxLength(60);
  g->addWidget(EBoxCaption, 0, 1, 1, 3);
  LBoxCategory = new QListWidget(general);
  LBoxCategory->setObjectName(QStringLiteral("LBoxCategory"));
  LBoxCategory->setMinimumWidth(150);
  g->addWidget(LBoxCategory, 1, 0, 1, 2);
  GridItem = new TStringGrid(general);
  GridItem->setObjectName(QStringLiteral("GridItem"));
  GridItem->SetColCount(2);
  GridItem->SetRowCount(2);
  GridItem->SetFixedCols(1);
  GridItem->SetFixedRows(1);
  GridItem->SetDefaultRowHeight(22);
  GridItem->SetColWidths(0, 48);
  GridItem->SetColWidths(1, 280);
  GridItem->SetOptions(GridItem->Options() | goRowSelect);
  GridItem->SetDefaultDrawing(false);
  GridItem->OnDrawCell = [this](QObject*, QPainter& canvas, int col, int row, const QRect& rect, TGridDrawState) {
    const QString text = GridItem->Cells(col, row);
    if (row == 0)
      EstimatePaintCell(canvas, rect, text, clGridHeader, ecaCentre, true);
    else if (col == 0)
      EstimatePaintCell(canvas, rect, text, clGridFixed, ecaRight);
    else
      EstimatePaintCell(canvas, rect, text, row == GridItem->Row() ? clGridCurrentRow : clWhite, ecaText);
  };
  GridItem->OnClick = [this](QObject*) { GridItem->InvalidateGrid(); };
  g->addWidget(GridItem, 1, 2, 1, 2);
  g->setColumnStretch(2, 1);
  g->setRowStretch(1, 1);
  auto* catButtons = new QHBoxLayout;
  ButtonCategoryUp = TemplateEditorButton(general, "ButtonCategoryUp", QStringLiteral("上へ"), QStringLiteral("分類を上に移動します"));
  ButtonCategoryDown =
      TemplateEditorButton(general, "ButtonCategoryDown", QStringLiteral("下へ"), QStringLiteral("分類を下に移動します"));
  ButtonAddCategory = TemplateEditorButton(general, "ButtonAddCategory", QStringLiteral("分類追加"));
  ButtonDelCategory = TemplateEditorButton(general, "ButtonDelCategory", QStringLiteral("分類削除"));
  for (auto* b : {ButtonCategoryUp, ButtonCategoryDown, ButtonAddCategory, ButtonDelCategory}) catButtons->addWidget(b);
  g->addLayout(catButtons, 2, 0, 1, 2);
  auto* itemButtons = new QHBoxLayout;
  ButtonItemUp = TemplateEditorButton(general, "ButtonItemUp", QStringLiteral("上へ"), QStringLiteral("評価項目を上に移動します"));
  ButtonItemDown =
      TemplateEditorButton(general, "ButtonItemDown", QStringLiteral("下へ"), QStringLiteral("評価項目を下に移動します"));
  ButtonAddItem = TemplateEditorButton(general, "ButtonAddItem", QStringLiteral("項目追加"));
  ButtonDelItem = TemplateEditorButton(general, "ButtonDelItem", QStringLiteral("項目削除"));
  for (auto* b : {ButtonItemUp, ButtonItemDown, ButtonAddItem, ButtonDelItem}) itemButtons->addWidget(b);
  itemButtons->addStretch(1);
  g->addLayout(itemButtons, 2, 2, 1, 2);
  // Each page scrolls inside its tab when the window is lower than the page.
  PageMain->addTab(ScrollingPage(general), QStringLiteral("一般の設定"));

  // 詳細な設定
  auto* detail = new QWidget;
  detail->setObjectName(QStringLiteral("SheetDetail"));
  auto* d = new QGridLayout(detail);
  d->addWidget(new QLabel(QStringLiteral("評価の入力方法"), detail), 0, 0);
  ComboValueType = new QComboBox(detail);
  ComboValueType->setObjectName(QStringLiteral("ComboValueType"));
  ComboValueType->addItem(ValueTypeToText(evtList));
  ComboValueType->addItem(ValueTypeToText(evtNumber));
  d->addWidget(ComboValueType, 0, 1);
  GroupRange = new QGroupBox(QStringLiteral("評価点数の範囲"), detail);
  GroupRange->setObjectName(QStringLiteral("GroupRange"));
  auto* r = new QHBoxLayout(GroupRange);
  r->addWidget(new QLabel(QStringLiteral("最小値"), GroupRange));
  SBoxMinValue = new TXvSpinEdit(GroupRange);
  SBoxMinValue->setObjectName(QStringLiteral("SBoxMinValue"));
  SBoxMinValue->setRange(0, EstimateValueLimit);
  r->addWidget(SBoxMinValue);
  r->addWidget(new QLabel(QStringLiteral("～"), GroupRange));
  r->addWidget(new QLabel(QStringLiteral("最大値"), GroupRange));
  SBoxMaxValue = new TXvSpinEdit(GroupRange);
  SBoxMaxValue->setObjectName(QStringLiteral("SBoxMaxValue"));
  SBoxMaxValue->setRange(0, EstimateValueLimit);
  r->addWidget(SBoxMaxValue);
  r->addWidget(new QLabel(QStringLiteral("※0の場合は制限なしになります"), GroupRange));
  r->addStretch(1);
  d->addWidget(GroupRange, 1, 0, 1, 3);
  VLEditorValueList = new TStringGrid(detail);
  VLEditorValueList->setObjectName(QStringLiteral("VLEditorValueList"));
  VLEditorValueList->SetColCount(2);
  VLEditorValueList->SetRowCount(2);
  VLEditorValueList->SetFixedCols(0);
  VLEditorValueList->SetFixedRows(1);
  VLEditorValueList->SetDefaultRowHeight(20);
  VLEditorValueList->SetColWidths(0, 200);
  VLEditorValueList->SetColWidths(1, 80);
  VLEditorValueList->SetOptions(VLEditorValueList->Options() | goEditing);
  VLEditorValueList->SetCells(0, 0, QStringLiteral("表示名"));
  VLEditorValueList->SetCells(1, 0, QStringLiteral("点数"));
  VLEditorValueList->setMinimumHeight(140);
  // A line typed into the last row gets a new empty row below it.
  VLEditorValueList->OnSetEditText = [this](QObject*, int, int row, const QString& value) {
    if (row == VLEditorValueList->RowCount() - 1 && !value.isEmpty())
      VLEditorValueList->SetRowCount(VLEditorValueList->RowCount() + 1);
  };
  d->addWidget(VLEditorValueList, 2, 0, 1, 2);
  ButtonDefaultValue = TemplateEditorButton(detail, "ButtonDefaultValue", QStringLiteral("標準をセット"),
                                            QStringLiteral("標準の評価リストを設定します"));
  d->addWidget(ButtonDefaultValue, 2, 2, Qt::AlignTop);
  d->addWidget(new QLabel(QStringLiteral("このテンプレートに関する備考"), detail), 3, 0, 1, 3);
  Memo = new QPlainTextEdit(detail);
  Memo->setObjectName(QStringLiteral("Memo"));
  Memo->setMaximumHeight(80);
  d->addWidget(Memo, 4, 0, 1, 3);
  d->setColumnStretch(1, 1);
  PageMain->addTab(ScrollingPage(detail), QStringLiteral("詳細な設定"));
  SetBodyWidget(body);

  connect(EBoxCaption, &QLineEdit::textEdited, this, [this](const QString& text) { FTemplate->SetCaption(text); });
  connect(Memo, &QPlainTextEdit::textChanged, this, [this] {
    if (!FShowing) FTemplate->Memo = TemplateEditorCrLf(Memo->toPlainText());
  });
  connect(ComboValueType, &QComboBox::currentIndexChanged, this, [this](int index) {
    if (FShowing || index < 0) return;
    FTemplate->ValueType = static_cast<uint8_t>(index);
    ShowValueType();
  });
  connect(SBoxMinValue, &QSpinBox::valueChanged, this, [this](int v) {
    if (!FShowing) FTemplate->MinValue = v;
  });
  connect(SBoxMaxValue, &QSpinBox::valueChanged, this, [this](int v) {
    if (!FShowing) FTemplate->MaxValue = v;
  });
  connect(LBoxCategory, &QListWidget::currentRowChanged, this, [this](int) {
    if (!FShowing) ShowItems(1);
  });
  ButtonCategoryUp->OnClick = [this](QObject*) { MoveCategory(-1); };
  ButtonCategoryDown->OnClick = [this](QObject*) { MoveCategory(1); };
  ButtonItemUp->OnClick = [this](QObject*) { MoveItem(-1); };
  ButtonItemDown->OnClick = [this](QObject*) { MoveItem(1); };
  ButtonAddCategory->OnClick = [this](QObject*) { AddCategoryClick(); };
  ButtonDelCategory->OnClick = [this](QObject*) { DeleteCategoryClick(); };
  ButtonAddItem->OnClick = [this](QObject*) { AddItemClick(); };
  ButtonDelItem->OnClick = [this](QObject*) { DeleteItemClick(); };
  ButtonDefaultValue->OnClick = [this](QObject*) { SetDefaultValueList(); };
  ButtonOK->OnClick = [this](QObject*) { ButtonOKClick(); };
}

TEstimateDocumentTemplateEditor::~TEstimateDocumentTemplateEditor() = default;

void TEstimateDocumentTemplateEditor::SetTemplate(TEstimateDocument* templ) {
  FTemplate->Create();
  FTemplate->Assign(templ);
  FShowing = true;
  EBoxCaption->setText(FTemplate->GetCaption());
  ComboValueType->setCurrentIndex(FTemplate->ValueType <= evtNumber ? FTemplate->ValueType : -1);
  SBoxMinValue->setValue(FTemplate->MinValue);
  SBoxMaxValue->setValue(FTemplate->MaxValue);
  Memo->setPlainText(QString(FTemplate->Memo).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
  FShowing = false;
  FillValueList();
  ShowValueType();
  ShowCategories(0);
  PageMain->setCurrentIndex(0);
}

bool TEstimateDocumentTemplateEditor::Execute() { return ShowModal() == mrOk; }

void TEstimateDocumentTemplateEditor::FillValueList() {
  VLEditorValueList->SetRowCount(std::max<int>(2, FTemplate->ValueList.size() + 2));
  for (int r = 1; r < VLEditorValueList->RowCount(); ++r) {
    const int i = r - 1;
    const bool has = i < FTemplate->ValueList.size();
    VLEditorValueList->SetCells(0, r, has ? EstimateLineLabel(FTemplate->ValueList[i]) : QString());
    const QString& line = has ? FTemplate->ValueList[i] : QString();
    const int eq = line.indexOf(u'=');
    VLEditorValueList->SetCells(1, r, has && eq >= 0 ? line.mid(eq + 1) : QString());
  }
}

QStringList TEstimateDocumentTemplateEditor::EditedValueList() const {
  QStringList lines;
  for (int r = 1; r < VLEditorValueList->RowCount(); ++r) {
    const QString label = VLEditorValueList->Cells(0, r).trimmed();
    if (label.isEmpty()) continue;
    lines.append(label + u'=' + VLEditorValueList->Cells(1, r).trimmed());
  }
  return lines;
}

void TEstimateDocumentTemplateEditor::SetDefaultValueList() {
  FTemplate->ValueList = DefaultEstimateValueList();
  FillValueList();
}

void TEstimateDocumentTemplateEditor::ShowValueType() {
  GroupRange->setVisible(FTemplate->ValueType == evtNumber);
  VLEditorValueList->setVisible(FTemplate->ValueType == evtList);
  ButtonDefaultValue->setVisible(FTemplate->ValueType == evtList);
}

TEstimationCategory* TEstimateDocumentTemplateEditor::CurrentCategory() const {
  const int i = LBoxCategory->currentRow();
  return i >= 0 && i < FTemplate->Categories()->Count() ? FTemplate->Categories()->GetItem(i) : nullptr;
}

void TEstimateDocumentTemplateEditor::ShowCategories(int index) {
  FShowing = true;
  LBoxCategory->clear();
  for (TEstimationCategory* c : *FTemplate->Categories()) LBoxCategory->addItem(c->GetCaption());
  LBoxCategory->setCurrentRow(index < LBoxCategory->count() ? index : LBoxCategory->count() - 1);
  FShowing = false;
  ShowItems(1);
}

void TEstimateDocumentTemplateEditor::ShowItems(int row) {
  TEstimationCategory* c = CurrentCategory();
  QList<TEstimation*> items;
  if (c)
    for (TEstimation* e : *c->Items())
      if (e->GetEnabled()) items.append(e);
  GridItem->SetRowCount(std::max<int>(2, items.size() + 1));
  GridItem->SetCells(0, 0, QStringLiteral("ID"));
  GridItem->SetCells(1, 0, QStringLiteral("評価項目"));
  GridItem->SetColWidths(1, std::max(120, GridItem->viewport()->width() - 48 - 32));
  for (int r = 1; r < GridItem->RowCount(); ++r) {
    TEstimation* e = r - 1 < items.size() ? items[r - 1] : nullptr;
    GridItem->SetCells(0, r, e ? QString::number(e->ID()) : QString());
    GridItem->SetCells(1, r, e ? e->GetCaption() : QString());
    GridItem->SetObjects(1, r, e);
    EstimateFitRowHeight(GridItem, r, GridItem->Cells(1, r));
  }
  GridItem->SetRow(std::clamp(row, 1, GridItem->RowCount() - 1));
  GridItem->InvalidateGrid();
}

void TEstimateDocumentTemplateEditor::AddCategoryClick() {
  if (!FCatalogue) return;
  TListDialog* dlg = ListDialog();
  dlg->SetMultiSelect(false);
  dlg->SetEnabledOnly(true);
  dlg->SetList(FCatalogue);
  if (!dlg->Execute()) return;
  auto* chosen = static_cast<TEstimationCategory*>(dlg->GetSelectedItem());
  if (!chosen || FTemplate->Categories()->FindByID(chosen->ID())) {
    ShowMessage(QStringLiteral("分類が選択されていないか、すでに登録されています"));
    return;
  }
  auto added = TEstimationCategory::New();
  added->AssignHeader(chosen);
  FTemplate->Categories()->Add(std::move(added));
  ShowCategories(FTemplate->Categories()->Count() - 1);
}

void TEstimateDocumentTemplateEditor::DeleteCategoryClick() {
  TEstimationCategory* c = CurrentCategory();
  if (!c) return;
  QString text = QStringLiteral("評価分類「") + c->GetCaption() + QStringLiteral("」を個の評価表から削除します。");
  if (c->Items()->Count() > 0) text += QStringLiteral("\r\nまた、この分類に属している評価項目も同時に削除されます。");
  text += QStringLiteral("\r\nよろしいですか？");
  if (!ConfirmYesNo(text)) return;
  const int index = LBoxCategory->currentRow();
  FTemplate->Categories()->Remove(c);
  ShowCategories(std::max(0, index - 1));
}

void TEstimateDocumentTemplateEditor::MoveCategory(int step) {
  const int i = LBoxCategory->currentRow();
  const int j = i + step;
  if (i < 0 || j < 0 || j >= FTemplate->Categories()->Count()) return;
  FTemplate->Categories()->Exchange(i, j);
  ShowCategories(j);
}

void TEstimateDocumentTemplateEditor::AddItemClick() {
  TEstimationCategory* c = CurrentCategory();
  TEstimationCategory* source = c && FCatalogue ? FCatalogue->FindByID(c->ID()) : nullptr;
  if (!source) return;
  TListDialog* dlg = ListDialog();
  dlg->SetMultiSelect(true);
  dlg->SetEnabledOnly(true);
  dlg->SetList(source->Items());
  if (!dlg->Execute()) return;
  for (TNumberedObject* item : *dlg->Selection()) c->Items()->AddItem(item, true);
  ShowItems(GridItem->RowCount());
}

void TEstimateDocumentTemplateEditor::DeleteItemClick() {
  TEstimationCategory* c = CurrentCategory();
  auto* item = static_cast<TEstimation*>(GridItem->Objects(1, GridItem->Row()));
  if (!c || !item) return;
  if (!ConfirmYesNo(QStringLiteral("評価項目\r\n\r\n") + item->GetCaption() +
                    QStringLiteral("\r\n\r\nを削除します。よろしいですか？")))
    return;
  const int row = GridItem->Row();
  c->Items()->Remove(item);
  ShowItems(row);
}

void TEstimateDocumentTemplateEditor::MoveItem(int step) {
  TEstimationCategory* c = CurrentCategory();
  const int target = GridItem->Row() + step;
  if (!c || target < 1 || target >= GridItem->RowCount()) return;
  auto* item = static_cast<TEstimation*>(GridItem->Objects(1, GridItem->Row()));
  auto* other = static_cast<TEstimation*>(GridItem->Objects(1, target));
  if (!item || !other) return;
  c->Items()->Exchange(c->Items()->IndexOf(item), c->Items()->IndexOf(other));
  ShowItems(GridItem->Row() + step);
}

void TEstimateDocumentTemplateEditor::ButtonOKClick() {
  FTemplate->ValueList = EditedValueList();
  if (FTemplate->GetCaption().trimmed().isEmpty()) {
    ShowError(QStringLiteral("評価表の名称を入力してください。"));
    SetModalResult(mrNone);
    return;
  }
  if (FTemplate->ValueType == evtNumber && FTemplate->MinValue > 0 && FTemplate->MaxValue > 0 &&
      FTemplate->MinValue > FTemplate->MaxValue) {
    ShowError(QStringLiteral("評価点数の範囲は、最小値を最大値以下にしてください。"));
    SetModalResult(mrNone);
    return;
  }
  if (FTemplate->ValueType == evtList) {
    bool any = false;
    for (const QString& line : FTemplate->ValueList) any = any || EstimateLinePoints(line) > 0;
    bool beyond = false;
    for (const QString& line : FTemplate->ValueList)
      beyond = beyond || EstimateLinePoints(line) < 0 || EstimateLinePoints(line) > EstimateValueLimit;
    if (!any || beyond) {
      ShowError(QStringLiteral("評価の点数は1～32767の数字で、少なくとも1つ入力してください。"));
      SetModalResult(mrNone);
      return;
    }
  }
  // A template is stored as one row per item: without items nothing would be kept.
  if (FTemplate->GetEstimationCount() == 0) {
    ShowError(QStringLiteral("評価項目がありません。\r\n分類と評価項目を追加してください。"));
    SetModalResult(mrNone);
    return;
  }
  bool empty = false;
  for (TEstimationCategory* c : *FTemplate->Categories()) empty = empty || c->Items()->Count() == 0;
  if (empty && !ConfirmYesNo(QStringLiteral("いくつかの分類には評価項目が追加されていません。\r\n"
                                            "それらの分類は削除されますが、よろしいですか？")))
    SetModalResult(mrNone);
}

TEstimateDocumentTemplateEditor* GetEstimateDocumentTemplateEditor() {
  static QPointer<TEstimateDocumentTemplateEditor> dialog;
  if (!dialog) {
    dialog = TCustomSmallDlg::Create<TEstimateDocumentTemplateEditor>();
    if (auto* app = QCoreApplication::instance())
      QObject::connect(app, &QCoreApplication::aboutToQuit, dialog.data(), &QObject::deleteLater);
  }
  return dialog;
}
