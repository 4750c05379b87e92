/*
 * Two modal dialogs remove customers: one handles a single customer and asks what becomes of the
 * slips, the other searches for a group and deletes it in bulk. Both keep their steps as pages of
 * a stacked widget, and the page on show tells the OK handler what to do next. Execute starts with
 * Reset, which clears what the previous run left, because one instance is kept and shown again.
 * The OK handlers collect the choices, ask for confirmation and hand the database work to the
 * functions of CustomerDeletion. The dialog stays open on a refusal, so the user can correct the
 * choice and press OK again.
 */
#include "customerlists/CustomerDeleteDlg.h"

#include "core/model/CustomerClasses.h"
#include "core/model/ShopClasses.h"
#include "core/model/VesmarSlipClasses.h"
#include "customers/data/VesmarCustomerDm.h"
#include "customerlists/CustomerDeletion.h"
#include "customerlists/CustomerListQueries.h"
#include "customers/quicksearch/CustomerMask.h"
#include "customers/quicksearch/EasySearchEntry.h"
#include "platform/rtl/Formats.h"
#include "slips/storage/VesmarSlipDm.h"
#include "ui/controls/StringGrid.h"
#include "ui/controls/VesmarDialogs.h"
#include "ui/dates/XvDatePicker.h"
#include "ui/forms/FormUtilitySlips.h"

#include <QButtonGroup>
#include <QCoreApplication>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPointer>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// The format groups the thousands and keeps a single zero: 12345 becomes "12,345" and 0 becomes
// "0".
QString DeleteDlgCount(int n) { return FormatFloat(QStringLiteral(",0"), static_cast<double>(n)); }

// The customer must not be null, but its shop may be; the text then begins with the separating
// space.
QString DeleteDlgTargetName(const TCustomer* c) {
  return (c->Shop ? c->Shop->GetCaption() : QString()) + u' ' + c->GetFullName();
}

// Qt keeps the override cursors on a stack, so each set needs exactly one restore. Tying the pair
// to a scope gives the cursor back on an early return and on an exception too.
struct DeleteDlgWaitCursor {
  DeleteDlgWaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
  ~DeleteDlgWaitCursor() { QGuiApplication::restoreOverrideCursor(); }
};

}  // namespace

// ---- the deletion wizard ----

TCustomerDeleteDlg::TCustomerDeleteDlg(QWidget* parent)
    : TCustomSmallDlg(parent), FSlips(std::make_unique<TVesmarSlipList>(true)), FTarget(TCustomer::New()) {
  setObjectName(QStringLiteral("CustomerDeleteDlg"));
  setWindowTitle(QStringLiteral("顧客の削除"));
  SetHeaderText(QStringLiteral("以下の顧客を顧客リストから削除します。"));
  resize(520, 420);
  // The widgets get a Qt parent, which deletes them; the raw pointers kept in the members do not
  // own anything.
  auto* body = new QWidget(this);
  body->setGeometry(12, 52, 496, 320);
  auto* v = new QVBoxLayout(body);
  LabelCustomerID = new QLabel(body);
  LabelCustomerName = new QLabel(body);
  v->addWidget(LabelCustomerID);
  v->addWidget(LabelCustomerName);
  Pages = new QStackedWidget(body);
  v->addWidget(Pages, 1);

  SheetNoSlip = new QLabel(
      QStringLiteral("この顧客はこのまま削除できます。\nよろしければ「OK」ボタンを押してください。"), Pages);
  SheetSlipParam = new QWidget(Pages);
  auto* sp = new QVBoxLayout(SheetSlipParam);
  LabelSlipCount = new QLabel(SheetSlipParam);
  sp->addWidget(LabelSlipCount);
  auto* methods = new QGroupBox(QStringLiteral("伝票の処理方法"), SheetSlipParam);
  auto* mv = new QVBoxLayout(methods);
  GroupMethod = new QButtonGroup(this);
  // The position of a caption is its method number: index 0 is smToShopCustomer and index 3 is
  // smKeepSlips. The number goes unchanged to DeleteCustomerWithSlips, so a caption moved here
  // without the enum would start a different deletion than the one it describes.
  const char* captions[4] = {"店顧客の伝票に変換する（推奨）", "指定した顧客の伝票に変換する",
                             "伝票も全て削除する（集計が変わってしまいます）",
                             "伝票は変更しない（集計などが狂う場合があります）"};
  for (int i = 0; i < 4; ++i) {
    RadioSlipMethod[i] = new QRadioButton(QString::fromUtf8(captions[i]), methods);
    // The id is given explicitly because QButtonGroup would otherwise number the buttons itself
    // with negative values, and Method would no longer yield 0 to 3.
    GroupMethod->addButton(RadioSlipMethod[i], i);
    mv->addWidget(RadioSlipMethod[i]);
  }
  sp->addWidget(methods);
  GroupConvert = new QGroupBox(QStringLiteral("変更後の顧客"), SheetSlipParam);
  auto* gc = new QHBoxLayout(GroupConvert);
  LabelConvertCustomer = new QLabel(GroupConvert);
  ButtonBrowseCustomer = new TXvButton(GroupConvert);
  ButtonBrowseCustomer->SetCaption(QStringLiteral("選択..."));
  gc->addWidget(LabelConvertCustomer, 1);
  gc->addWidget(ButtonBrowseCustomer);
  sp->addWidget(GroupConvert);
  ButtonShowSlipList = new TXvButton(SheetSlipParam);
  ButtonShowSlipList->SetCaption(QStringLiteral("伝票一覧"));
  sp->addWidget(ButtonShowSlipList);
  SheetSlip = new QWidget(Pages);
  auto* ss = new QVBoxLayout(SheetSlip);
  LabelSlipCount2 = new QLabel(SheetSlip);
  ButtonBack = new TXvButton(SheetSlip);
  ButtonBack->SetCaption(QStringLiteral("戻る"));
  GridSlip = new TStringGrid(SheetSlip);
  ss->addWidget(LabelSlipCount2);
  ss->addWidget(ButtonBack);
  ss->addWidget(GridSlip, 1);
  SheetMsg = new QWidget(Pages);
  auto* sm = new QVBoxLayout(SheetMsg);
  LabelMsg = new QLabel(SheetMsg);
  sm->addWidget(LabelMsg);
  for (QWidget* w : {SheetNoSlip, SheetSlipParam, SheetSlip, SheetMsg}) Pages->addWidget(w);

  // idClicked reports clicks of the user, not setChecked from code, so SetMethod can check a
  // button without calling itself again.
  connect(GroupMethod, &QButtonGroup::idClicked, this, [this](int id) { SetMethod(id); });
  ButtonBrowseCustomer->OnClick = [this](QObject*) { ButtonBrowseCustomerClick(); };
  ButtonShowSlipList->OnClick = [this](QObject*) { ButtonShowSlipListClick(); };
  ButtonBack->OnClick = [this](QObject*) { ButtonBackClick(); };
}

TCustomerDeleteDlg::~TCustomerDeleteDlg() = default;

// checkedId is -1 while no button is checked; the lower bound turns that into 0, the conversion to
// the shop customer.
int TCustomerDeleteDlg::Method() const { return std::max(0, GroupMethod->checkedId()); }

// The clamp keeps the index inside the four buttons: -1 checks button 0 and 7 checks button 3. The
// group box for the target is shown for smToCustomer alone, and the test reads the button group
// back, so it goes by what is really checked.
void TCustomerDeleteDlg::SetMethod(int method) {
  RadioSlipMethod[std::clamp(method, 0, 3)]->setChecked(true);
  GroupConvert->setVisible(Method() == smToCustomer);
}

// A number below 1 stands for the shop customer, which gets a fixed caption instead of a name.
// Whoever replaces FTarget has to call this, since nothing else refreshes the label.
void TCustomerDeleteDlg::UpdateTargetLabel() {
  LabelConvertCustomer->setText(FTarget->ID() < 1 ? QStringLiteral("店顧客")
                                                  : DeleteDlgTargetName(FTarget.get()));
}

// Brings the dialog to its first state and then chooses the page: the message page with OK
// disabled for a null customer, SheetNoSlip when no slip is found, otherwise the page with the
// methods. The customer is borrowed, not copied, so it must live until the dialog is done with it.
// ButtonOKClick works on what is stored here and returns false without a customer.
void TCustomerDeleteDlg::Reset(TCustomer* customer) {
  FCustomer = customer;
  LabelCustomerID->clear();
  LabelCustomerName->clear();
  LabelSlipCount->clear();
  LabelSlipCount2->clear();
  LabelMsg->clear();
  Pages->setCurrentWidget(SheetNoSlip);
  SetMethod(0);
  FSlips->Clear();
  SetupSlipGridHeader(GridSlip, false, 0);
  // The target is an object of the dialog's own that starts as a copy of the shop customer. As
  // that one has a number below 1, ButtonOKClick refuses smToCustomer until SetTarget has put
  // another customer here.
  FTarget = TCustomer::New();
  if (ShopCustomer) FTarget->Assign(ShopCustomer);
  UpdateTargetLabel();
  ButtonOK->setEnabled(true);
  if (!customer) {
    LabelCustomerID->setText(QStringLiteral("顧客ID：（未指定）"));
    LabelCustomerName->setText(QStringLiteral("名前：（未指定）"));
    LabelMsg->setText(QStringLiteral("顧客が指定されていません。\r\n「キャンセル」を押してください"));
    Pages->setCurrentWidget(SheetMsg);
    ButtonOK->setEnabled(false);
    return;
  }
  LabelCustomerID->setText(QStringLiteral("顧客ID：") + QString::number(customer->ID()));
  LabelCustomerName->setText(QStringLiteral("名前：") + customer->GetFullName());
  // The slips are read once per Reset. The page choice, the count in the questions and the slip
  // grid all work from this list.
  GetDModuleSlip()->GetSlipHeaderListForCustomer(customer, FSlips.get(), 0);
  // OK stays enabled on this page, and ButtonOKClick recognises the case by the page, not by the
  // list.
  if (FSlips->Count() == 0) {
    Pages->setCurrentWidget(SheetNoSlip);
    ButtonShowSlipList->setEnabled(false);
    return;
  }
  FSlips->SortByDate(false);
  Pages->setCurrentWidget(SheetSlipParam);
  const QString count = DeleteDlgCount(FSlips->Count()) + QStringLiteral("件の伝票が登録されています");
  LabelSlipCount->setText(count);
  LabelSlipCount2->setText(count);
  ButtonShowSlipList->setEnabled(true);
}

// Null is refused silently and the customer being deleted with a message; in both cases the
// earlier target stays. An accepted customer is copied, so a later change to the caller's object
// does not reach the conversion.
bool TCustomerDeleteDlg::SetTarget(const TCustomer* target) {
  if (!target) return false;
  if (FCustomer && target->IsSameCustomer(FCustomer)) {
    ShowError(QStringLiteral("本人を指定することは出来ません"));
    return false;
  }
  FTarget = TCustomer::New();
  FTarget->Assign(target);
  UpdateTargetLabel();
  return true;
}

// The customer leaves the quick search only after SetTarget has accepted it; a refused choice
// stays there and can still be found.
void TCustomerDeleteDlg::ButtonBrowseCustomerClick() {
  TCustomer* chosen = PickCustomerInQuickSearch();
  if (!chosen) return;
  if (SetTarget(chosen)) TakeCustomerOutOfQuickSearch(chosen);  // kept in ExtractedCustomers
}

// OK is disabled while the slips are on show, so the user has to return to the page with the
// methods before the deletion can start. ButtonBackClick enables it again.
void TCustomerDeleteDlg::ButtonShowSlipListClick() {
  FillSlipGrid(FSlips.get(), GridSlip, false, 0);
  // A width of -1 hides the column, as in the VCL grid.
  GridSlip->SetColWidths(2, -1);
  Pages->setCurrentWidget(SheetSlip);
  ButtonOK->setEnabled(false);
}

// The checked method and the target are left as they were, so looking at the slips costs the user
// no input.
void TCustomerDeleteDlg::ButtonBackClick() {
  Pages->setCurrentWidget(SheetSlipParam);
  ButtonOK->setEnabled(true);
}

// Settles the method, asks the matching question, deletes, and closes the dialog on success. Every
// false result leaves the dialog open with the choices intact. Without slips there is no question:
// the text of SheetNoSlip already asks the user to confirm with OK.
bool TCustomerDeleteDlg::ButtonOKClick() {
  if (!FCustomer) return false;
  const bool noSlips = Pages->currentWidget() == SheetNoSlip;
  // With no slips there is nothing to convert or delete, so the customer is removed directly. The
  // checked method must not be used here: smDeleteSlips, for one, fails in DeleteCustomerWithSlips
  // when no slip was deleted.
  const int method = noSlips ? smKeepSlips : Method();
  const QString n = QString::number(FSlips->Count());
  const QString name = FCustomer->GetFullName();
  if (!noSlips) {
    QString question;
    switch (method) {
      case smToShopCustomer:
        // The two-argument form of arg fills both places in one pass. With chained calls a
        // customer name that contains "%2" would itself be taken for a place to fill.
        question = QStringLiteral(
                       "%1件の伝票の顧客データを店顧客に変換し、\r\n「%"
                       "2」を削除します。\r\n\r\nこの操作は元に戻せません。\r\n\r\nよろしいですか？")
                       .arg(n, name);
        break;
      case smToCustomer:
        // Tested ahead of the question, so the user is not asked to confirm a conversion that has
        // no target yet.
        if (FTarget->ID() < 1) {
          ShowError(QStringLiteral("変更後の顧客を指定してください"));
          return false;
        }
        question = QStringLiteral(
                       "%1件の伝票の顧客データを「%2」に変換し、\r\n「%"
                       "3」を削除します。\r\n\r\nこの操作は元に戻せません。\r\n\r\nよろしいですか？")
                       .arg(n, DeleteDlgTargetName(FTarget.get()), name);
        break;
      case smDeleteSlips:
        question = QStringLiteral(
                       "%1件の伝票も削除して「%"
                       "2」を削除します。\r\n\r\nこの操作を実行すると伝票データが削除されるため、過去の集計結"
                       "果が変更されます。\r\n\r\nこの操作は元に戻せません。\r\n\r\nよろしいですか？")
                       .arg(n, name);
        break;
      // Reached for smKeepSlips, the one method left, since Method yields 0 to 3.
      default:
        question = QStringLiteral(
                       "%1件の伝票はそのままにして「%"
                       "2」を削除します。\r\n\r\nこの操作を実行すると顧客データのない伝票データができてしまう"
                       "ため、\r\n伝票が表示されないなどの不整合がおきるためおすすめできません。\r\n\r\nこの"
                       "操作は元に戻せません。\r\n\r\nよろしいですか？")
                       .arg(n, name);
        break;
    }
    if (!ConfirmYesCancel(question)) return false;
    // Keeping the slips leaves them without customer data, so this method needs a second yes.
    if (method == smKeepSlips && !ConfirmYesCancel(QStringLiteral("本当によろしいですか？"))) return false;
  }
  QString error;
  bool deleted = false;
  {
    // The inner block ends the wait cursor before ShowError can open, so the message appears with
    // the normal cursor.
    DeleteDlgWaitCursor wait;
    deleted = DeleteCustomerWithSlips(FCustomer, method, FTarget.get(), error);
  }
  if (!deleted) {
    // The error text can be empty when the deletion returns false, as it does for a null customer;
    // the general message covers that.
    ShowError(error.isEmpty() ? QStringLiteral("顧客を削除できませんでした") : error);
    return false;
  }
  SetModalResult(mrOk);
  done(mrOk);
  return true;
}

bool TCustomerDeleteDlg::Execute(TCustomer* customer) {
  Reset(customer);
  // A button with a modal result of its own would close the dialog at each click. With mrNone the
  // click just runs the handler, and ButtonOKClick decides whether to close.
  ButtonOK->SetModalResult(mrNone);
  ButtonOK->OnClick = [this](QObject*) { ButtonOKClick(); };
  return ShowModal() == mrOk;
}

// The dialog is built at the first call and kept for later ones; the caller does not own the
// pointer. QPointer turns null when the dialog is destroyed, so the next call builds a new one
// instead of returning a dead address.
TCustomerDeleteDlg* GetCustomerDeleteDlg() {
  static QPointer<TCustomerDeleteDlg> dialog;
  if (!dialog) {
    dialog = TCustomSmallDlg::Create<TCustomerDeleteDlg>();
    // The dialog has to go while the application object still exists, because a widget cannot
    // outlive it. The deletion is therefore tied to aboutToQuit and not left to the end of the
    // program.
    if (auto* app = QCoreApplication::instance())
      QObject::connect(app, &QCoreApplication::aboutToQuit, dialog.data(), &QObject::deleteLater);
  }
  return dialog;
}

// ---- the bulk deletion ----

TCustomerMaintenanceDlg::TCustomerMaintenanceDlg(QWidget* parent)
    : TCustomSmallDlg(parent), FCustomers(std::make_unique<TCustomerList>(true)) {
  setObjectName(QStringLiteral("CustomerMaintenanceDlg"));
  setWindowTitle(QStringLiteral("顧客データメンテナンス"));
  SetHeaderText(QStringLiteral("顧客データを一括で削除します。"));
  resize(600, 440);
  auto* body = new QWidget(this);
  body->setGeometry(12, 52, 576, 340);
  auto* v = new QVBoxLayout(body);
  Pages = new QStackedWidget(body);
  v->addWidget(Pages, 1);
  SheetStart = new QWidget(Pages);
  auto* ss = new QVBoxLayout(SheetStart);
  RadioAll = new QRadioButton(QStringLiteral("履歴が全くない顧客"), SheetStart);
  RadioTerm = new QRadioButton(QStringLiteral("指定した日付以降来店していない顧客"), SheetStart);
  GroupTerm = new QGroupBox(SheetStart);
  auto* gt = new QVBoxLayout(GroupTerm);
  auto* line = new QHBoxLayout();
  DBoxStart = new TXvDatePicker(GroupTerm);
  line->addWidget(DBoxStart);
  line->addWidget(new QLabel(QStringLiteral("以降来店していない"), GroupTerm));
  gt->addLayout(line);
  gt->addWidget(new QLabel(
      QStringLiteral("※それ以前に来店していた場合、その履歴は「店顧客」のデータになります"), GroupTerm));
  ss->addWidget(RadioAll);
  ss->addWidget(RadioTerm);
  ss->addWidget(GroupTerm);
  SheetConfirm = new QWidget(Pages);
  auto* sc = new QVBoxLayout(SheetConfirm);
  ListVCustomer = new QTreeWidget(SheetConfirm);
  ListVCustomer->setHeaderLabels({QStringLiteral("ID"), QStringLiteral("名前"), QStringLiteral("電話番号"),
                                  QStringLiteral("住所"), QStringLiteral("備考")});
  // Four widths for five columns: the last one, 備考, takes the remaining space because a tree view
  // stretches its last section by default.
  const int widths[4] = {64, 100, 80, 160};
  for (int i = 0; i < 4; ++i) ListVCustomer->setColumnWidth(i, widths[i]);
  PanelConfirm = new QLabel(SheetConfirm);
  sc->addWidget(ListVCustomer, 1);
  sc->addWidget(PanelConfirm);
  SheetResult = new QWidget(Pages);
  auto* sr = new QVBoxLayout(SheetResult);
  LabelRes = new QLabel(SheetResult);
  sr->addWidget(LabelRes);
  for (QWidget* w : {SheetStart, SheetConfirm, SheetResult}) Pages->addWidget(w);
  // The button sits on the bottom panel, outside the pages, so it is visible on all of them;
  // Reset, Search and Delete switch it on and off.
  ButtonBack = new TXvButton(PanelDialogBottom);
  ButtonBack->SetCaption(QStringLiteral("<< 戻る"));
  ButtonBack->setGeometry(150, 4, 83, 25);
  // toggled is emitted for clicks and for setChecked alike, so the date group follows the radio
  // button in both cases.
  connect(RadioTerm, &QRadioButton::toggled, GroupTerm, &QWidget::setVisible);
  ButtonBack->OnClick = [this](QObject*) { ButtonBackClick(); };
}

TCustomerMaintenanceDlg::~TCustomerMaintenanceDlg() = default;

// Serves the start of a run and the Back button. The shop customer is prepared first because the
// deletion converts the slips to it and throws when it is null.
void TCustomerMaintenanceDlg::Reset() {
  InitShopCustomer();
  RadioAll->setChecked(true);
  // Set explicitly because toggled is not emitted when the button was unchecked already, as on the
  // first run.
  GroupTerm->setVisible(false);
  ButtonBack->setEnabled(false);
  ButtonOK->setEnabled(true);
  ButtonCancel->setEnabled(true);
  ButtonOK->SetCaption(QStringLiteral("次へ >>"));
  FFinished = false;
  PanelConfirm->clear();
  ListVCustomer->clear();
  FCustomers->Clear();
  Pages->setCurrentWidget(SheetStart);
  // Offers 1 January two years back: on any day of 2024 that is 1 January 2022.
  DBoxStart->SetDate(EncodeDate(YearOf(Date()) - 2, 1, 1));
}

// Shows the confirmation page, builds the statement and lists what it finds. The statement stays
// in FSearchSQL because Delete needs the same one again, for the slips to convert and the rows to
// back up; the list in FCustomers names the customers to delete.
void TCustomerMaintenanceDlg::Search() {
  Pages->setCurrentWidget(SheetConfirm);
  PanelConfirm->setText(QStringLiteral("該当する顧客を検索しています..."));
  DeleteDlgWaitCursor wait;
  // The date 0 asks for the customers without any history; otherwise the chosen day is the limit.
  FSearchSQL = MaintenanceSearchSQL(RadioAll->isChecked() ? 0 : DBoxStart->Date());
  FCustomers->Clear();
  GetDModuleCustomer()->SearchCustomers(FSearchSQL, FCustomers.get());
  ListVCustomer->clear();
  // The tree items take texts, not pointers, and belong to the tree, so FCustomers can be cleared
  // later without leaving anything behind in the view.
  for (const TCustomer* c : *FCustomers)
    new QTreeWidgetItem(
        ListVCustomer,
        {QString::number(c->ID()), c->GetFullName(),
         CustomerDetailText(TCustomerDetail::Tel, c->Address()->GetTel()),
         CustomerDetailText(TCustomerDetail::Address, c->Address()->GetFullAddress()), c->ListValue});
  const bool any = FCustomers->Count() > 0;
  PanelConfirm->setText(any ? DeleteDlgCount(FCustomers->Count()) + QStringLiteral("人の顧客が見つかりました")
                            : QStringLiteral("該当する顧客は見つかりませんでした"));
  // With nothing found, OK stays disabled and Delete cannot be reached from the button; Back and
  // Cancel remain.
  ButtonOK->setEnabled(any);
  ButtonBack->setEnabled(true);
}

// A refused question changes nothing and leaves the confirmation page as it is. After a yes,
// success and failure both end on the result page, where OK closes with mrOk. A true from Execute
// therefore means the run came to its end, not that customers were deleted.
void TCustomerMaintenanceDlg::Delete() {
  if (!ConfirmYesCancel(
          QStringLiteral("顧客の削除を実行します。\r\nこの処理は元に戻せません。\r\n\r\nよろしいですか？")))
    return;
  // Back and Cancel are not enabled again here: from the result page the way on is OK, and the
  // next Reset restores them.
  ButtonOK->setEnabled(false);
  ButtonBack->setEnabled(false);
  ButtonCancel->setEnabled(false);
  PanelConfirm->setText(QStringLiteral("顧客を削除しています..."));
  try {
    DeleteDlgWaitCursor wait;
    // The count covers the customers really deleted, so it can be lower than the number found.
    const int count = DeleteCustomersOfSelection(FSearchSQL, FCustomers.get(), ShopCustomer, FBackupTable);
    LabelRes->setText(QStringLiteral("処理は全て完了しました\r\n\r\n") + DeleteDlgCount(count) +
                      QStringLiteral("人の顧客データを削除しました"));
    ButtonOK->SetCaption(QStringLiteral("完了"));
  } catch (const std::exception&) {
    // Nothing was changed: the deletion is one transaction.
    LabelRes->setText(QStringLiteral("削除中にエラーが発生しました。顧客データは変更されていません"));
    ButtonOK->SetCaption(QStringLiteral("閉じる"));
  }
  FFinished = true;
  Pages->setCurrentWidget(SheetResult);
  ButtonOK->setEnabled(true);
}

void TCustomerMaintenanceDlg::ButtonOKClick() {
  // Tested first, since after a run OK must close whatever page is on show.
  if (FFinished) {
    SetModalResult(mrOk);
    done(mrOk);
  } else if (Pages->currentWidget() == SheetStart) {
    Search();
  } else if (Pages->currentWidget() == SheetConfirm) {
    Delete();
  }
}

// Going back is a full restart: the found customers are dropped and the choice and the date return
// to their defaults.
void TCustomerMaintenanceDlg::ButtonBackClick() { Reset(); }

bool TCustomerMaintenanceDlg::Execute() {
  Reset();
  ButtonOK->SetModalResult(mrNone);
  ButtonOK->OnClick = [this](QObject*) { ButtonOKClick(); };
  return ShowModal() == mrOk;
}

// Kept and released in the same way as the dialog of GetCustomerDeleteDlg.
TCustomerMaintenanceDlg* GetCustomerMaintenanceDlg() {
  static QPointer<TCustomerMaintenanceDlg> dialog;
  if (!dialog) {
    dialog = TCustomSmallDlg::Create<TCustomerMaintenanceDlg>();
    if (auto* app = QCoreApplication::instance())
      QObject::connect(app, &QCoreApplication::aboutToQuit, dialog.data(), &QObject::deleteLater);
  }
  return dialog;
}
