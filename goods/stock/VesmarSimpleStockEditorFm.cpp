/*
 * Lets the user change one stored stock movement in a modal dialog, working on a private copy.
 * Execute loads the copy and then the controls; from there the handlers write dates, counts, memo
 * and price into the copy as they change, and ShowMoney refreshes what depends on them. The kinds
 * and their details are read only on OK, by ApplyKinds, after which Execute assigns the copy back
 * to the caller's movement. FShowing marks values set by code, so that the count and price
 * handlers do not answer them.
 */
#include "goods/stock/VesmarSimpleStockEditorFm.h"

#include "goods/common/GoodsPageTools.h"
#include "core/model/MenuClasses.h"
#include "core/model/ShopClasses.h"
#include "core/model/StockClasses.h"
#include "core/support/VesmarUtils.h"
#include "goods/stock/VesmarStockEditorFm.h"
#include "platform/rtl/Formats.h"
#include "ui/controls/NValEditC.h"
#include "ui/controls/VesmarDialogs.h"
#include "ui/controls/XvSpinEdit.h"
#include "ui/dates/XvDatePicker.h"
#include "ui/forms/FormUtility.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

#include <climits>

TFormSimpleStockEditor::TFormSimpleStockEditor(QWidget* parent)
    : TCustomSmallDlg(parent), FWorking(TVesmarStockHistory::New()) {
  setObjectName(QStringLiteral("FormSimpleStockEditor"));
  setWindowTitle(QStringLiteral("入出庫履歴の編集"));
  SetHeaderText(QStringLiteral("入出庫履歴を編集します"));
  auto* body = new QWidget(this);
  auto* layout = new QHBoxLayout(body);
  auto* form = new QFormLayout;
  EBoxItemID = new QLineEdit(body);
  EBoxItemID->setObjectName(QStringLiteral("EBoxItemID"));
  EBoxItemID->setReadOnly(true);
  EBoxItemName = new QLineEdit(body);
  EBoxItemName->setObjectName(QStringLiteral("EBoxItemName"));
  EBoxItemName->setReadOnly(true);
  EBoxItemName->setMinimumWidth(200);
  DBoxDate = new TDateTimePicker(body);
  DBoxDate->setObjectName(QStringLiteral("DBoxDate"));
  DBoxDate->SetFormat(QStringLiteral("yyyy\"年\"m\"月\"d\"日\"（dddd）"));
  SBoxIn = new TXvSpinEdit(body);
  SBoxIn->setObjectName(QStringLiteral("SBoxIn"));
  SBoxOut = new TXvSpinEdit(body);
  SBoxOut->setObjectName(QStringLiteral("SBoxOut"));
  for (TXvSpinEdit* s : {SBoxIn, SBoxOut}) s->setRange(INT_MIN, INT_MAX);  // no limits
  EBoxMemo = new QLineEdit(body);
  EBoxMemo->setObjectName(QStringLiteral("EBoxMemo"));
  NBoxUnitMoney = new TNValEditC(body);
  NBoxUnitMoney->setObjectName(QStringLiteral("NBoxUnitMoney"));
  CBoxIgnoreTotal = new QCheckBox(QStringLiteral("金額集計を行わない（個数の調整のみ）"), body);
  CBoxIgnoreTotal->setObjectName(QStringLiteral("CBoxIgnoreTotal"));
  LabelTotalIn = new QLabel(body);
  LabelTotalIn->setObjectName(QStringLiteral("LabelTotalIn"));
  LabelTotalOut = new QLabel(body);
  LabelTotalOut->setObjectName(QStringLiteral("LabelTotalOut"));
  LabelStockID = new QLabel(body);
  LabelStockID->setObjectName(QStringLiteral("LabelStockID"));
  LabelStockID->hide();
  form->addRow(QStringLiteral("商品ID："), EBoxItemID);
  form->addRow(QStringLiteral("商品名："), EBoxItemName);
  form->addRow(QStringLiteral("日付："), DBoxDate);
  auto* inRow = new QHBoxLayout;
  inRow->addWidget(SBoxIn);
  inRow->addWidget(LabelTotalIn);
  form->addRow(QStringLiteral("入庫数："), inRow);
  auto* outRow = new QHBoxLayout;
  outRow->addWidget(SBoxOut);
  outRow->addWidget(LabelTotalOut);
  form->addRow(QStringLiteral("出庫数："), outRow);
  form->addRow(QStringLiteral("備考："), EBoxMemo);
  form->addRow(QStringLiteral("仕入単価："), NBoxUnitMoney);
  form->addRow(CBoxIgnoreTotal);
  form->addRow(LabelStockID);
  layout->addLayout(form);
  auto kinds = new QVBoxLayout;
  // This call sets the two combo pointers through its reference parameters, so it has to come
  // before the connects below that use them.
  GroupInKind = MakeStockKindGroup(body, true, ComboInKind, ComboInParam);
  GroupOutKind = MakeStockKindGroup(body, false, ComboOutKind, ComboOutParam);
  kinds->addWidget(GroupInKind);
  kinds->addWidget(GroupOutKind);
  kinds->addStretch();
  layout->addLayout(kinds);
  SetBodyWidget(body);

  DBoxDate->OnChange = [this](QObject*) { FWorking->Date = DBoxDate->Date(); };
  // valueChanged also fires when code sets the value; the FShowing test leaves the refresh to the
  // single ShowMoney at the end of Execute.
  connect(SBoxIn, &QSpinBox::valueChanged, this, [this](int v) {
    if (FShowing) return;
    FWorking->InCount = v;
    ShowMoney();
  });
  connect(SBoxOut, &QSpinBox::valueChanged, this, [this](int v) {
    if (FShowing) return;
    FWorking->OutCount = v;
    ShowMoney();
  });
  // textEdited is emitted for typing only, not for setText, so this handler needs no FShowing
  // test.
  connect(EBoxMemo, &QLineEdit::textEdited, this, [this](const QString& t) { FWorking->Memo = t; });
  NBoxUnitMoney->OnChange = [this](QObject*) {
    if (FShowing) return;
    FWorking->UnitMoney = NBoxUnitMoney->Value();
    ShowMoney();
  };
  // clicked and activated are not emitted by setChecked or setCurrentIndex. Loading therefore does
  // not run these handlers, and Execute has to call SetupParam itself.
  connect(CBoxIgnoreTotal, &QCheckBox::clicked, this, [this] { CBoxIgnoreTotalClick(); });
  connect(ComboInKind, &QComboBox::activated, this, [this] { ComboInKindChange(); });
  connect(ComboOutKind, &QComboBox::activated, this, [this] { ComboOutKindChange(); });
  // The kinds must be in the copy before ShowModal returns, because Execute assigns the copy back
  // right after it.
  ButtonOK->OnClick = [this](QObject*) { ApplyKinds(); };
}

TFormSimpleStockEditor::~TFormSimpleStockEditor() = default;

// The enabled other shops with the movement's shop chosen, or the phrases with its memo.
void TFormSimpleStockEditor::SetupParam(QComboBox* kind, QComboBox* param, bool inSide) {
  // With enabled shops only, no shop is chosen by default; only one whose ID equals RefShopID
  // becomes current.
  SetupStockKindDetail(kind, param, inSide, true, FWorking->RefShopID, FWorking->Memo);
}

void TFormSimpleStockEditor::ComboInKindChange() { SetupParam(ComboInKind, ComboInParam, true); }
void TFormSimpleStockEditor::ComboOutKindChange() { SetupParam(ComboOutKind, ComboOutParam, false); }

// Returns true only after OK. In the other cases, a null movement included, the caller's movement
// is left untouched.
bool TFormSimpleStockEditor::Execute(TVesmarStockHistory* movement) {
  if (!movement) return false;
  FillStockKindCombo(ComboInKind, true);
  FillStockKindCombo(ComboOutKind, false);
  FWorking->Assign(movement);
  // The money as stored came along in Assign; the editor shows it as count x unit price.
  FWorking->SetAutoMoney(true);
  if (FWorking->InKind == 1 || FWorking->OutKind == 4) FWorking->Memo.clear();  // made again from the shop
  FShowing = true;
  LabelStockID->setText(QString::number(FWorking->StockID));
  EBoxItemID->setText(QString::number(FWorking->ID()));
  TVesmarMenuItem* item = FWorking->Item();
  EBoxItemName->setText(item ? item->GetCaption() : QStringLiteral("（削除された商品）"));
  DBoxDate->SetDate(FWorking->Date);
  SBoxIn->SetValue(FWorking->InCount);
  SBoxOut->SetValue(FWorking->OutCount);
  EBoxMemo->setText(FWorking->Memo);
  // findData gives -1 for a kind the combo does not offer, such as out kind 1. The combo then
  // shows no choice and ApplyKinds skips it, so the stored kind survives an OK.
  ComboInKind->setCurrentIndex(ComboInKind->findData(int(FWorking->InKind)));
  ComboOutKind->setCurrentIndex(ComboOutKind->findData(int(FWorking->OutKind)));
  FShowing = false;
  // The details depend on the kinds chosen just above. ShowMoney comes after FShowing is cleared
  // because it sets and clears the same flag, which would end the loading phase early.
  SetupParam(ComboInKind, ComboInParam, true);
  SetupParam(ComboOutKind, ComboOutParam, false);
  ShowMoney();
  if (ShowModal() != mrOk) return false;
  movement->Assign(FWorking.get());
  return true;
}

void TFormSimpleStockEditor::ShowMoney() {
  // When the change came from the price box itself the values already match, and the box is not
  // rewritten under the user's typing. FShowing stops SetValue from leading back here through
  // OnChange.
  if (NBoxUnitMoney->Value() != FWorking->UnitMoney) {
    FShowing = true;
    NBoxUnitMoney->SetValue(FWorking->UnitMoney);
    FShowing = false;
  }
  LabelTotalIn->setText(QStringLiteral("金額小計：") + FormatCurr(QStringLiteral(",0"), FWorking->GetInMoney()));
  LabelTotalOut->setText(QStringLiteral("金額小計：") + FormatCurr(QStringLiteral(",0"), FWorking->GetOutMoney()));
  CBoxIgnoreTotal->setChecked(FWorking->IgnoreTotal());
  LabelTotalIn->setEnabled(!FWorking->IgnoreTotal());
  LabelTotalOut->setEnabled(!FWorking->IgnoreTotal());
  // A side can be given a kind only from a count of 1 on; at zero or below its group is greyed,
  // though its combo keeps the choice.
  GroupInKind->setEnabled(FWorking->InCount >= 1);
  GroupOutKind->setEnabled(FWorking->OutCount >= 1);
}

void TFormSimpleStockEditor::CBoxIgnoreTotalClick() {
  // The labels grey or ungrey; their figures follow at the next change of a count or price.
  FWorking->SetIgnoreTotal(CBoxIgnoreTotal->isChecked());
  LabelTotalIn->setEnabled(!FWorking->IgnoreTotal());
  LabelTotalOut->setEnabled(!FWorking->IgnoreTotal());
}

// The out side is applied after the in side and both share Memo and RefShopID, so the later one
// wins: with in kind 1 and out kind 5 the shop comes from the in side and the memo from the out
// phrase.
void TFormSimpleStockEditor::ApplyKinds() {
  if (ComboInKind->currentIndex() >= 0) FWorking->InKind = static_cast<uint8_t>(StockKindOfCombo(ComboInKind));
  if (ComboOutKind->currentIndex() >= 0) FWorking->OutKind = static_cast<uint8_t>(StockKindOfCombo(ComboOutKind));
  // An editable combo holds phrases, which carry no TShop, so only a fixed list may be read as
  // shops.
  auto chosenShop = [](QComboBox* param) {
    return param->isEditable() ? nullptr : static_cast<TShop*>(ItemObject(param, param->currentIndex()));
  };
  if (FWorking->InKind == 1) {
    TShop* shop = chosenShop(ComboInParam);
    FWorking->RefShopID = shop ? shop->ID() : -1;
    if (shop) FWorking->Memo = shop->GetCaption() + QStringLiteral("から移動");
  } else if (FWorking->InKind == 3) {
    FWorking->Memo = ComboInParam->currentText();
  }
  if (FWorking->OutKind == 4) {
    TShop* shop = chosenShop(ComboOutParam);
    FWorking->RefShopID = shop ? shop->ID() : -1;
    if (shop) FWorking->Memo = shop->GetCaption() + QStringLiteral("へ移動");
  } else if (FWorking->OutKind == 5) {
    FWorking->Memo = ComboOutParam->currentText();
  }
}

// QDialog sends both accept and reject through done, so this one place covers every button.
// isHidden tells whether the combo itself was hidden, whatever the state of its parents; a shop
// list is passed too, but KeepStockPhrase ignores it.
void TFormSimpleStockEditor::done(int r) {
  if (!ComboInParam->isHidden()) KeepStockPhrase(ComboInParam, true);
  if (!ComboOutParam->isHidden()) KeepStockPhrase(ComboOutParam, false);
  TCustomSmallDlg::done(r);
}

TFormSimpleStockEditor* SimpleStockEditor() {
  // QPointer turns null by itself when the dialog is destroyed, so no stale pointer is handed on.
  static QPointer<TFormSimpleStockEditor> dialog;
  return GoodsDialog(dialog);
}
