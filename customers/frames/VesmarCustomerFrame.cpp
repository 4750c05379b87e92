/*
 * Turns the word typed in the search box into an open customer record and passes the outcome on.
 * Enter and the button both end in ButtonRunClick, which classifies the word, tries a customer
 * number directly and sends other words, or a number not found, to the quick search. Both ways
 * load the record, show the editor and save before they meet in CarryOut; only the visit action of
 * the quick search skips editor and save. On both ways a list holds the customer object, so the
 * callbacks receive a borrowed pointer.
 */
#include "customers/frames/VesmarCustomerFrame.h"

#include "core/model/CustomerClasses.h"
#include "core/model/ShopClasses.h"
#include "customers/data/VesmarCustomerDm.h"
#include "customers/editor/VesmarCustomerEditorFm.h"
#include "customers/quicksearch/EasySearchCustomer.h"
#include "customers/quicksearch/EasySearchCustomerDlg.h"
#include "platform/rtl/StringList.h"
#include "ui/controls/VesmarDialogs.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>

#include <algorithm>

TFrameCustomer::TFrameCustomer(QWidget* parent) : TFrameTool(parent) {
  setObjectName(QStringLiteral("FrameCustomer"));
  SetTitle(QStringLiteral("顧客検索"));
  resize(200, 60);
  HComboKey = new QComboBox(this);
  HComboKey->setObjectName(QStringLiteral("HComboKey"));
  HComboKey->setEditable(true);
  // The box does not add typed words itself; OpenCustomerByID inserts the numbers that led to a
  // customer.
  HComboKey->setInsertPolicy(QComboBox::NoInsert);
  HComboKey->setAttribute(Qt::WA_InputMethodEnabled, true);
  HComboKey->setGeometry(4, 28, 130, 22);
  HComboKey->setToolTip(QStringLiteral(
      "□名前は漢字かひらがなで入力してください。\n"
      "□姓名をスペースで区切って指定できます。\n　例：「山 花」で山田花子さん、山本花江さんなど\n"
      "□苗字なしで名前だけで探すときはスペースで始めてください\n　例：「 花子」\n"
      "□数字のみを入力すると顧客IDから検索し、見つからない場合は電話番号で検索します\n"
      "□ハイフン「-」と数字を混ぜると電話番号から検索します\n　例：「-1234」「03-」"));
  HComboKey->lineEdit()->clear();
  HComboKey->lineEdit()->installEventFilter(this);
  ButtonRun = new TXvButton(this);
  ButtonRun->setObjectName(QStringLiteral("ButtonRun"));
  ButtonRun->SetCaption(QStringLiteral("検索"));
  ButtonRun->setGeometry(138, 27, 56, 24);
  ButtonRun->OnClick = [this](QObject*) { ButtonRunClick(); };
  // The box and its button below the title bar, as wide as the tool panel gives room.
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(4, 24, 4, 6);
  row->setSpacing(4);
  row->addWidget(HComboKey, 1);
  row->addWidget(ButtonRun);
  ButtonRun->setFixedWidth(std::max(48, ButtonRun->sizeHint().width()));
  FCustomers = std::make_unique<TCustomerList>(true);
  FStrings = std::make_unique<TStringList>();
}

TFrameCustomer::~TFrameCustomer() = default;

// Returns true for Enter so that the box does not handle the key a second time after the search.
bool TFrameCustomer::eventFilter(QObject* watched, QEvent* event) {
  if (watched == HComboKey->lineEdit() && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      ButtonRunClick();
      return true;
    }
  }
  return TFrameTool::eventFilter(watched, event);
}

void TFrameCustomer::ButtonRunClick() {
  QString word = HComboKey->currentText();
  const int kind = ClassifySearchWord(word);
  if (kind == swNone) return;
  if (kind == swCustomerID && OpenCustomerByID(word.toInt())) return;
  SearchByWord(word);
}

void TFrameCustomer::SearchByWord(const QString& word) {
  TEasySearchCustomerDlg* search = EasySearchCustomerDlg();
  int action = -1;
  if (!search->ExecuteWithWordAndActions(word, {0, 1}, action) || !search->SelectedCustomer) return;
  TCustomer* customer = search->SelectedCustomer;  // stays the search list's
  const int shopID = CustomerShopID(customer);
  // Loads the stored record into the same object before the editor or a callback uses it.
  GetDModuleCustomer()->LoadCustomer(shopID, customer->ID(), customer);
  if (action == 1) {
    CarryOut(customer, true, false);
    return;
  }
  TCustomerEditor* editor = CustomerEditor();
  if (!editor->Execute(customer, true)) return;
  if (GetDModuleCustomer()->SaveCustomer(customer, false) <= 0) {
    ShowError(QStringLiteral("保存に失敗しました"));
    return;
  }
  CarryOut(customer, editor->VisitRequested, editor->ReserveRequested);
}

// Returns true once the record was loaded, even if the editor is cancelled or the save fails,
// because false makes ButtonRunClick start the quick search. On false the unique_ptr frees the
// customer.
bool TFrameCustomer::OpenCustomerByID(int customerID) {
  auto customer = TCustomer::New();
  const int shopID = CurrentShop ? CurrentShop->ID() : 0;
  if (!GetDModuleCustomer()->LoadCustomer(shopID, customerID, customer.get())) return false;
  const QString text = HComboKey->currentText();
  if (HComboKey->findText(text) < 0) HComboKey->insertItem(0, text);
  customer->Shop = customer->Shop ? customer->Shop : CurrentShop;
  // Taken before release() empties the unique_ptr; the rest works through this pointer.
  TCustomer* c = customer.get();
  // The holding list frees it at the end of the run: the reception page may keep it.
  if (ExtractedCustomers)
    ExtractedCustomers->AddItem(customer.release(), false);
  else
    FCustomers->AddItem(customer.release(), false);
  TCustomerEditor* editor = CustomerEditor();
  if (!editor->Execute(c, true)) return true;
  if (GetDModuleCustomer()->SaveCustomer(c, false) <= 0) {
    ShowError(QStringLiteral("保存に失敗しました"));
    return true;
  }
  CarryOut(c, editor->VisitRequested, editor->ReserveRequested);
  return true;
}

// The two requests are independent: with both set the visit is handed over first, and an unset
// callback is skipped.
void TFrameCustomer::CarryOut(TCustomer* customer, bool visit, bool reserve) {
  if (visit && OnVisit) OnVisit(customer);
  if (reserve && OnReserve) OnReserve(customer);
}
