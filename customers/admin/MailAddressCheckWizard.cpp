/*
 * Leads the user through one of three mail-address jobs on a stack of pages and ends on a result
 * page or an error page. ShowSheet does the switching: it changes the page, sets the buttons and
 * prepares the content, so entering the bounce page already collects the bounces. The bounce job
 * works on FCustomers, where grid row r shows entry r - 1; clicks change the entries and
 * FillGridRow redraws the row from them. The bounce job writes nothing to the database until
 * ProcessGrid runs, after a question. The other two jobs are handed to the customer data module,
 * which returns the lines to report.
 */
#include "customers/admin/MailAddressCheckWizard.h"

#include "core/model/CustomerClasses.h"
#include "core/model/ShopClasses.h"
#include "core/settings/VesmarEnvironments.h"
#include "customers/data/CustomerDmSupport.h"
#include "customers/data/VesmarCustomerDm.h"
#include "platform/db/DbSession.h"
#include "platform/rtl/Formats.h"
#include "ui/controls/StringGrid.h"
#include "ui/controls/VesmarDialogs.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QRadioButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <set>
#include <tuple>

// Shared by every instance of the wizard. While no function is assigned it tests as false, which
// CheckErrorMails turns into an error page.
std::function<QStringList()> TMailAddressCheckWizard::OnCollectBounces;

namespace {

// The order must match the widths and titles in the constructor, and the count the 7 used there
// and in FillGridRow.
enum MacwColumn { MacwMark, MacwAddress, MacwID, MacwName, MacwState, MacwAction, MacwNote };

// Returns a reference, so callers can assign through it as well as read. Field 1 is Email1; any
// other number means Email2.
QString& MacwMail(TCustomer* c, int field) { return field == 1 ? c->Address()->Email1 : c->Address()->Email2; }

}  // namespace

// The wizard is built at the first call and then reused. QPointer turns null when the object is
// destroyed, so the next call builds a new one instead of returning a dangling pointer.
TMailAddressCheckWizard* GetMailAddressCheckWizard() {
  static QPointer<TMailAddressCheckWizard> wizard;
  if (!wizard) wizard = new TMailAddressCheckWizard(nullptr);
  return wizard;
}

TMailAddressCheckWizard::TMailAddressCheckWizard(QWidget* parent)
    : TXvModalForm(parent), FCustomers(std::make_unique<TCustomerList>(true)) {
  setObjectName(QStringLiteral("MailAddressCheckWizard"));
  setWindowTitle(QStringLiteral("メールアドレスの保守"));
  resize(600, 460);
  auto* layout = new QVBoxLayout(this);
  Pages = new QStackedWidget(this);
  layout->addWidget(Pages, 1);
  // An empty title or note adds no label; SheetErrorMail passes both empty because it brings its
  // own label, grid and progress bar.
  auto sheet = [this](const char* name, const QString& title, const QString& note) {
    auto* w = new QWidget(Pages);
    w->setObjectName(QString::fromLatin1(name));
    auto* l = new QVBoxLayout(w);
    if (!title.isEmpty()) l->addWidget(new QLabel(title, w));
    if (!note.isEmpty()) l->addWidget(new QLabel(note, w));
    Pages->addWidget(w);
    return w;
  };
  // The unchecked cast relies on the page coming from the sheet lambda above, which gives each
  // page a QVBoxLayout.
  auto memo = [](QWidget* page, const char* name, bool readOnly) {
    auto* m = new QPlainTextEdit(page);
    m->setObjectName(QString::fromLatin1(name));
    m->setReadOnly(readOnly);
    static_cast<QVBoxLayout*>(page->layout())->addWidget(m);
    return m;
  };
  SheetSelect = sheet("SheetSelect", QStringLiteral("処理を選択してください"), QStringLiteral("選択したら「次へ」を押してください"));
  // The three radio buttons share one parent, so Qt lets just one of them be checked at a time.
  RadioCheckErrorMail = new QRadioButton(QStringLiteral("エラーメールのチェック"), SheetSelect);
  RadioDel = new QRadioButton(QStringLiteral("指定したメールアドレスを削除する"), SheetSelect);
  RadioReset = new QRadioButton(QStringLiteral("メールアドレスのチェックと一括変換を行います"), SheetSelect);
  for (QRadioButton* r : {RadioCheckErrorMail, RadioDel, RadioReset}) SheetSelect->layout()->addWidget(r);
  SheetErrorMail = sheet("SheetErrorMail", QString(), QString());
  LabelMailInfo = new QLabel(SheetErrorMail);
  LabelMailInfo->setObjectName(QStringLiteral("LabelMailInfo"));
  LabelMailInfo->setWordWrap(true);
  GridMail = new TStringGrid(SheetErrorMail);
  GridMail->setObjectName(QStringLiteral("GridMail"));
  GridMail->SetColCount(7);
  GridMail->SetRowCount(2);
  GridMail->SetFixedRows(1);
  GridMail->SetFixedCols(0);
  const int widths[] = {20, 210, 64, 120, -1, 100, -1};
  const char* titles[] = {"", "メールアドレス", "顧客ID", "顧客名", "状態", "処理", "備考"};
  for (int c = 0; c < 7; ++c) {
    GridMail->SetColWidths(c, widths[c]);
    GridMail->SetCells(c, 0, QString::fromUtf8(titles[c]));
  }
  PBarMail = new QProgressBar(SheetErrorMail);
  // The casts give the braced list a single element type; without them the loop would not compile.
  for (QWidget* w : {static_cast<QWidget*>(LabelMailInfo), static_cast<QWidget*>(GridMail), static_cast<QWidget*>(PBarMail)})
    SheetErrorMail->layout()->addWidget(w);
  // The cell is looked up for left clicks alone, and row 0 is the header. A click on the mark
  // column toggles deletion, one on the address column opens the input dialog.
  GridMail->OnMouseDown = [this](QObject*, Qt::MouseButton button, Qt::KeyboardModifiers, int x, int y) {
    int col = -1, row = -1;
    if (button != Qt::LeftButton || !GridMail->MouseToCell(x, y, col, row) || row < 1) return;
    if (col == MacwMark) ToggleMark(row);
    if (col == MacwAddress) EditAddressWithDialog(row);
  };
  SheetDel = sheet("SheetDel", QStringLiteral("削除するメールアドレスを指定してください（1行につき1アドレス）"), QString());
  MemoAddress = memo(SheetDel, "MemoAddress", false);
  SheetReset = sheet("SheetReset", QStringLiteral("以下の処理を行います"), QString());
  MemoResetInfo = memo(SheetReset, "MemoResetInfo", true);
  SheetDone = sheet("SheetDone", QStringLiteral("処理が完了しました"), QStringLiteral("「完了」を押してください"));
  MemoResult = memo(SheetDone, "MemoResult", true);
  SheetError = sheet("SheetError", QStringLiteral("エラーが発生しました"), QStringLiteral("「閉じる」を押してください"));
  MemoError = memo(SheetError, "MemoError", true);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  auto button = [this, buttons](const char* name, const QString& caption) {
    auto* b = new TXvButton(this);
    b->setObjectName(QString::fromLatin1(name));
    b->SetCaption(caption);
    b->setFixedSize(88, 26);
    buttons->addWidget(b);
    return b;
  };
  ButtonBack = button("ButtonBack", QStringLiteral("< 戻る"));
  ButtonNext = button("ButtonNext", QStringLiteral("次へ >"));
  ButtonOK = button("ButtonOK", QStringLiteral("完了"));
  ButtonCancel = button("ButtonCancel", QStringLiteral("キャンセル"));
  layout->addLayout(buttons);
  ButtonNext->OnClick = [this](QObject*) { ButtonNextClick(); };
  ButtonCancel->OnClick = [this](QObject*) { ButtonCancelClick(); };
  ButtonOK->OnClick = [this](QObject*) { done(mrOk); };
}

// Defined here because the header merely forward-declares TCustomerList, and the unique_ptr needs
// the complete type to delete it.
TMailAddressCheckWizard::~TMailAddressCheckWizard() = default;

// Starts again at the selection page, since the reused instance still shows the page its last run
// ended on. The result is the code given to done: mrOk or mrCancel from the buttons.
int TMailAddressCheckWizard::Execute() {
  ShowSheet(SheetSelect);
  return ShowModal();
}

// Can run nested: for SheetErrorMail, CheckErrorMails may call ShowError, which calls this again
// with SheetError. Nothing after that branch touches the buttons, so those of the error page stay;
// code added at the end would run for both calls.
void TMailAddressCheckWizard::ShowSheet(QWidget* sheet) {
  Pages->setCurrentWidget(sheet);
  const bool job = sheet == SheetDel || sheet == SheetReset || sheet == SheetErrorMail;
  ButtonNext->setVisible(sheet == SheetSelect || job);
  // UpdateNext may have disabled the button for an earlier bounce list, so each page starts with
  // it enabled.
  ButtonNext->setEnabled(true);
  ButtonBack->setVisible(job);
  ButtonCancel->setVisible(sheet == SheetSelect || job);
  ButtonOK->setVisible(sheet == SheetDone || sheet == SheetError);
  if (sheet == SheetSelect) {
    RadioCheckErrorMail->setChecked(true);
  } else if (sheet == SheetDel) {
    // Drops the addresses typed in an earlier run, so they are not deleted again by mistake.
    MemoAddress->clear();
  } else if (sheet == SheetReset) {
    QStringList lines;
    GetDModuleCustomer()->GetMailAddressRules(lines);
    MemoResetInfo->setPlainText(lines.join(u'\n'));
  } else if (sheet == SheetErrorMail) {
    CheckErrorMails();
  } else if (sheet == SheetDone) {
    ButtonOK->SetCaption(QStringLiteral("完了"));
  } else if (sheet == SheetError) {
    ButtonOK->SetCaption(QStringLiteral("閉じる"));
  }
}

// Keeps the lines in FResult too, so ResultLines still has them for the caller after the dialog
// closes.
void TMailAddressCheckWizard::ShowDone(const QStringList& lines) {
  FResult = lines;
  MemoResult->setPlainText(lines.join(u'\n'));
  ShowSheet(SheetDone);
}

void TMailAddressCheckWizard::ShowError(const QString& text) {
  MemoError->setPlainText(text.isEmpty() ? QStringLiteral("不明なエラー") : text);
  ShowSheet(SheetError);
}

void TMailAddressCheckWizard::CheckErrorMails() {
  // Hidden first, so rows of an earlier run do not show while the mailbox is read.
  GridMail->hide();
  PBarMail->hide();
  LabelMailInfo->clear();
  if (!OnCollectBounces) {
    ShowError(QStringLiteral("エラーメールを読み取る機能が組み込まれていません。"));
    return;
  }
  QStringList bounces;
  try {
    bounces = OnCollectBounces();
  } catch (const std::exception& e) {
    ShowError(QStringLiteral("エラーメールを読み取れませんでした。\n"
                             "メールの設定（受信サーバー、ユーザー名、パスワード）を確認してください。\n\n") +
              ExceptionMessage(e));
    return;
  }
  // Cleared after the mailbox was read, so a failed read leaves the old entries in the list while
  // the error page is shown.
  FCustomers->Clear();
  std::set<std::tuple<int, int, int>> seen;  // (shop, customer, field)
  auto session = GetDModuleCustomer()->Session();
  for (const QString& address : bounces) {
    // The address fills both placeholders and case is ignored. One address can match several
    // customers, and each gets its own entry.
    const auto rows = session->SelectRows(
        QStringLiteral("SELECT ShopID, CustomerID, FamilyName, FirstName, Email1, Email2 FROM Customer "
                       "WHERE LOWER(Email1) = LOWER(?) OR LOWER(Email2) = LOWER(?)"),
        {address, address});
    for (const auto& row : rows) {
      const int shopID = row[0].toInt(), customerID = row[1].toInt();
      if (shopID <= 0 || customerID <= 0) continue;
      // Says which field matched. When both fields hold the address, the entry stands for Email1.
      const int field = row[4].toString().compare(address, Qt::CaseInsensitive) == 0 ? 1 : 2;
      if (!seen.insert({shopID, customerID, field}).second) continue;  // bounced again
      auto c = TCustomer::New();
      c->SetID(customerID);
      c->Shop = ShopList ? ShopList->FindByID(shopID) : nullptr;
      c->FamilyName = row[2].toString();
      c->FirstName = row[3].toString();
      // Both fields take the bounced address, so the entry is not a copy of the customer's record;
      // Tag says which of the two counts.
      c->Address()->Email1 = address;
      c->Address()->Email2 = address;
      // General customer properties carry the row's state: Tag is the mail field, Enabled the
      // deletion mark, and SortIndex 1 a corrected address. New entries start marked for deletion.
      c->Tag = field;
      c->SetEnabled(true);
      c->SetSortIndex(0);
      c->SetRelativeObject(nullptr);
      FCustomers->AddItem(c.release(), false);
    }
  }
  // One header row plus the entries, but at least 2 rows: 3 entries give 4 rows, and none still
  // gives 2, the second left blank by FillGridRow.
  GridMail->SetRowCount(std::max(2, FCustomers->Count() + 1));
  for (int row = 1; row < GridMail->RowCount(); ++row) FillGridRow(row);
  GridMail->show();
  if (FCustomers->Count() == 0) {
    LabelMailInfo->setText(QStringLiteral("エラーメールは見つかりませんでした"));
  } else {
    LabelMailInfo->setText(
        FormatFloat(QStringLiteral(",0"), static_cast<double>(FCustomers->Count())) +
        QStringLiteral("件のエラーメールが見つかりました。よろしければ「次へ」を押してください。\n"
                       "「○」の部分をクリックすると削除か保留かを切り替えることができます\n"
                       "削除したアドレスは「削除済みアドレス」として残り、確認することもできます\n\n"
                       "メールアドレスの欄をクリックして「...」を押すと、アドレスを修正することができます"));
  }
  UpdateNext();
}

// Blanks all cells before filling them, so a row without an entry shows no leftovers from a longer
// list.
void TMailAddressCheckWizard::FillGridRow(int row) {
  TCustomer* c = row - 1 < FCustomers->Count() ? FCustomers->GetItem(row - 1) : nullptr;
  for (int col = 0; col < 7; ++col) GridMail->SetCells(col, row, QString());
  if (!c) return;
  const bool corrected = c->SortIndex() == 1;
  GridMail->SetCells(MacwMark, row, c->GetEnabled() ? QStringLiteral("1") : QStringLiteral("0"));
  GridMail->SetCells(MacwAddress, row, MacwMail(c, c->Tag));
  GridMail->SetCells(MacwID, row, QString::number(c->ID()));
  GridMail->SetCells(MacwName, row, c->GetFullName());
  // The deletion mark comes before a correction, in the same order as ProcessGrid tests them.
  GridMail->SetCells(MacwAction, row,
                     c->GetEnabled() ? QStringLiteral("削除します") : corrected ? QStringLiteral("修正しました") : QString());
}

// Next needs at least one entry that is marked or corrected; an empty list, or one with every mark
// removed and nothing corrected, leaves it disabled.
void TMailAddressCheckWizard::UpdateNext() {
  bool any = false;
  for (TCustomer* c : *FCustomers) any = any || c->GetEnabled() || c->SortIndex() == 1;
  ButtonNext->setEnabled(any);
}

// The range check also ignores clicks on the blank row of an empty list. SortIndex is left alone,
// so a corrected entry that is marked and unmarked again still counts as corrected.
void TMailAddressCheckWizard::ToggleMark(int row) {
  if (row < 1 || row > FCustomers->Count()) return;
  TCustomer* c = FCustomers->GetItem(row - 1);
  c->SetEnabled(!c->GetEnabled());
  FillGridRow(row);
  UpdateNext();
}

void TMailAddressCheckWizard::CorrectAddress(int row, const QString& address) {
  if (row < 1 || row > FCustomers->Count()) return;
  TCustomer* c = FCustomers->GetItem(row - 1);
  const QString text = address.trimmed();
  // The comparison respects case, so changing just upper and lower case counts as a correction. An
  // unchanged text keeps the deletion mark.
  if (text == MacwMail(c, c->Tag)) return;  // the same text: nothing changes
  c->Address()->Email1 = text;
  c->Address()->Email2 = text;
  // The mark has to go, because ProcessGrid tests it first and would otherwise not reach the
  // correction.
  c->SetEnabled(false);
  c->SetSortIndex(1);
  FillGridRow(row);
  UpdateNext();
}

void TMailAddressCheckWizard::EditAddressWithDialog(int row) {
  if (row < 1 || row > FCustomers->Count()) return;
  TCustomer* c = FCustomers->GetItem(row - 1);
  QString value = MacwMail(c, c->Tag);
  // The value goes in as the current address and comes back as the typed one; when the dialog is
  // cancelled the entry stays as it was.
  if (Dialogs().InputQuery(QStringLiteral("メールアドレスの修正"), QStringLiteral("新しいメールアドレスを入力してください"), value))
    CorrectAddress(row, value);
}

// Works through the entries in list order. An entry neither marked nor corrected is skipped,
// though the progress bar still moves, and a line is reported just for changes the data module
// confirms with true.
void TMailAddressCheckWizard::ProcessGrid() {
  PBarMail->setRange(0, FCustomers->Count());
  PBarMail->setValue(0);
  PBarMail->show();
  QStringList lines;
  TDModuleCustomer* dm = GetDModuleCustomer();
  auto session = dm->Session();
  for (int i = 0; i < FCustomers->Count(); ++i) {
    TCustomer* c = FCustomers->GetItem(i);
    // A placeholder cannot stand for a column name, so one of two fixed names is put into the
    // statement text instead.
    const QString column = c->Tag == 1 ? QStringLiteral("Email1") : QStringLiteral("Email2");
    const int shopID = c->Shop ? c->Shop->ID() : 0;
    if (c->GetEnabled()) {
      // Only while the field still holds the bounced address.
      const QString stored = session->SelectValue(
          QStringLiteral("SELECT %1 FROM Customer WHERE ShopID = ? AND CustomerID = ?").arg(column), {shopID, c->ID()}).toString();
      if (stored.compare(MacwMail(c, c->Tag), Qt::CaseInsensitive) == 0) {
        MacwMail(c, c->Tag) = stored;  // the dead-address row keeps the text as stored
        if (dm->AddDeadAddress(c, c->Tag)) lines << c->GetCaption() + QStringLiteral("のアドレスを削除しました");
      }
    } else if (c->SortIndex() == 1) {
      if (dm->UpdateMailAddress(c, c->Tag)) lines << c->GetCaption() + QStringLiteral("のアドレスを修正しました");
    }
    PBarMail->setValue(i + 1);
    // Lets the progress bar repaint while the loop holds the main thread.
    QApplication::processEvents();
  }
  PBarMail->hide();
  ShowDone(lines);
}

// Acts on the page now shown. Each job ends in ShowDone or ShowError, which moves on to the last
// page.
void TMailAddressCheckWizard::ButtonNextClick() {
  QWidget* page = Pages->currentWidget();
  if (page == SheetSelect) {
    ShowSheet(RadioCheckErrorMail->isChecked() ? SheetErrorMail : RadioDel->isChecked() ? SheetDel : SheetReset);
  } else if (page == SheetErrorMail) {
    // Anything but yes returns to the grid with marks and corrections intact.
    if (!ConfirmYesCancel(QStringLiteral("処理を実行します。よろしいですか？"))) return;
    ProcessGrid();
  } else if (page == SheetDel) {
    try {
      // Lines are trimmed and blank ones dropped, so a trailing line break in the memo does not
      // become an empty address to delete.
      QStringList addresses;
      for (const QString& line : MemoAddress->toPlainText().split(u'\n'))
        if (!line.trimmed().isEmpty()) addresses << line.trimmed();
      QStringList lines;
      GetDModuleCustomer()->DeleteMailAddress(addresses, &lines);
      ShowDone(lines);
    } catch (const std::exception& e) {
      ShowError(QString::fromUtf8(e.what()));
    }
  } else if (page == SheetReset) {
    try {
      QStringList lines;
      GetDModuleCustomer()->ResetMailAddress(&lines);
      ShowDone(lines);
    } catch (const std::exception& e) {
      ShowError(QString::fromUtf8(e.what()));
    }
  }
}

void TMailAddressCheckWizard::ButtonCancelClick() {
  if (ConfirmYesCancel(QStringLiteral("作業を中断します。よろしいですか？"))) done(mrCancel);
}
