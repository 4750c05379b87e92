/*
 * Edits the mail address book through two dialogs, one for a single entry and one for the list.
 * The list dialog works on FList, filled from the book at Execute, and opens the entry dialog to
 * add or change an item. That dialog edits its own FItem and copies it to the caller's item on OK.
 * Additions, changes and deletions go to the tables at once through the campaign module, so
 * FChanged records that the book must follow even when the list is then cancelled.
 */
#include "mail/campaigns/VesmarMailAddressDlg.h"

#include "mail/campaigns/CampaignDialogs.h"
#include "mail/campaigns/VesmarActionDM.h"
#include "mail/campaigns/VesmarActions.h"
#include "ui/controls/ImeMode.h"
#include "ui/controls/VesmarDialogs.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QRadioButton>
#include <QStyle>
#include <QTreeWidget>

// ---------------------------------------------------------------- one entry

TMailAddressItemDlg::TMailAddressItemDlg(QWidget* parent)
    : TCustomSmallDlg(parent), FItem(TMailAddressItem::New()) {
  setObjectName(QStringLiteral("MailAddressItemDlg"));
  setWindowTitle(QStringLiteral("メールアドレス"));
  resize(420, 250);
  LabelID = new QLabel(this);
  LabelID->setObjectName(QStringLiteral("LabelID"));
  LabelID->setGeometry(20, 50, 200, 20);
  const struct {
    const char16_t* Text;
    int Top;
  } labels[] = {{u"表示名：", 78}, {u"アドレス：", 108}, {u"備考：", 138}};
  for (const auto& l : labels) {
    auto* label = new QLabel(QString::fromUtf16(l.Text), this);
    label->setGeometry(20, l.Top, 80, 22);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  }
  auto edit = [this](const char* name, int top, TImeMode ime) {
    auto* e = new QLineEdit(this);
    e->setObjectName(QString::fromLatin1(name));
    e->setGeometry(108, top, 290, 22);
    ApplyImeMode(e, ime);
    return e;
  };
  EBoxCaption = edit("EBoxCaption", 78, imHira);
  // Names and memo open with Japanese input, while the address field has it closed because
  // addresses are typed in plain letters.
  EBoxMailAddress = edit("EBoxMailAddress", 108, imClose);
  EBoxMemo = edit("EBoxMemo", 138, imHira);
  RadioPC = new QRadioButton(QStringLiteral("パソコン用メール"), this);
  RadioPC->setObjectName(QStringLiteral("RadioPC"));
  RadioPC->setGeometry(108, 172, 140, 22);
  RadioMobile = new QRadioButton(QStringLiteral("携帯用メール"), this);
  RadioMobile->setObjectName(QStringLiteral("RadioMobile"));
  RadioMobile->setGeometry(256, 172, 140, 22);
  // Every change goes into the working entry at once.
  connect(EBoxCaption, &QLineEdit::textChanged, this, [this](const QString& t) {
    if (!FShowing) FItem->SetCaption(t);
  });
  connect(EBoxMailAddress, &QLineEdit::textChanged, this, [this](const QString& t) {
    if (!FShowing) FItem->MailAddress = t;
  });
  connect(EBoxMemo, &QLineEdit::textChanged, this, [this](const QString& t) {
    if (!FShowing) FItem->Memo = t;
  });
  // The clicked signal comes from the user and not from setChecked, so filling the dialog needs no
  // FShowing test here. Either button reads the state of RadioMobile, which gives the right flag
  // for both.
  for (QRadioButton* radio : {RadioPC, RadioMobile})
    connect(radio, &QRadioButton::clicked, this, [this] { FItem->IsMobile = RadioMobile->isChecked(); });
}

TMailAddressItemDlg::~TMailAddressItemDlg() = default;

bool TMailAddressItemDlg::Execute(TMailAddressItem* item) {
  if (!item) return false;
  // Editing runs on this copy, so a Cancel leaves the caller's item as it was.
  FItem->Assign(item);
  // setText emits textChanged; without this flag, showing an entry would write the displayed texts
  // back into FItem.
  FShowing = true;
  // An ID above 0 marks an entry that is already stored; anything else is presented as a new one.
  if (FItem->ID() > 0) {
    LabelID->setText(QStringLiteral("ID：") + QString::number(FItem->ID()));
    SetHeaderText(QStringLiteral("変更する箇所を入力してください"));
  } else {
    LabelID->setText(QStringLiteral("新規追加"));
    SetHeaderText(QStringLiteral("追加するメールアドレスを入力してください"));
  }
  EBoxCaption->setText(FItem->GetCaption());
  EBoxMailAddress->setText(FItem->MailAddress);
  EBoxMemo->setText(FItem->Memo);
  // Both calls are needed, because Qt ignores unticking the checked button of an exclusive pair.
  // When a PC entry follows a mobile one, the first call does nothing, and ticking RadioPC then
  // releases RadioMobile.
  RadioMobile->setChecked(FItem->IsMobile);
  RadioPC->setChecked(!FItem->IsMobile);
  FShowing = false;
  if (ShowModal() != mrOk) return false;
  item->Assign(FItem.get());
  return true;
}

// ---------------------------------------------------------------- the book

TMailAddressDlg::TMailAddressDlg(QWidget* parent)
    : TCustomSmallDlg(parent), FList(std::make_unique<TMailAddressList>(true)) {
  setObjectName(QStringLiteral("MailAddressDlg"));
  setWindowTitle(QStringLiteral("メールアドレス"));
  resize(640, 420);
  ListVAddress = new QTreeWidget(this);
  ListVAddress->setObjectName(QStringLiteral("ListVAddress"));
  // The height is 420 - 50 - 33 - 46 = 291, so the list ends at 341; the buttons below start at
  // 420 - 33 - 38 = 349, a gap of 8 pixels.
  ListVAddress->setGeometry(12, 50, 616, 420 - 50 - 33 - 46);
  ListVAddress->setRootIsDecorated(false);
  ListVAddress->setSelectionBehavior(QAbstractItemView::SelectRows);
  ListVAddress->setSelectionMode(QAbstractItemView::SingleSelection);
  ListVAddress->setEditTriggers(QAbstractItemView::NoEditTriggers);
  ListVAddress->setHeaderLabels(
      {QStringLiteral("表示名"), QStringLiteral("アドレス"), QStringLiteral("備考")});
  ListVAddress->setColumnWidth(0, 200);
  ListVAddress->setColumnWidth(1, 200);
  ListVAddress->header()->setStretchLastSection(true);
  auto button = [this](const char* name, const QString& caption, int left) {
    auto* b = new TXvButton(this);
    b->setObjectName(QString::fromLatin1(name));
    b->SetCaption(caption);
    b->setGeometry(left, 420 - 33 - 38, 88, 27);
    return b;
  };
  // The captions tell what the buttons do: ButtonAddressBook adds, ButtonRegAddress edits and
  // ButtonEditAddress deletes.
  ButtonAddressBook = button("ButtonAddressBook", QStringLiteral("追加"), 12);
  ButtonRegAddress = button("ButtonRegAddress", QStringLiteral("編集"), 108);
  ButtonEditAddress = button("ButtonEditAddress", QStringLiteral("削除"), 204);
  ButtonAddressBook->OnClick = [this](QObject*) { ButtonAddressBookClick(); };
  ButtonRegAddress->OnClick = [this](QObject*) { ButtonRegAddressClick(); };
  ButtonEditAddress->OnClick = [this](QObject*) { ButtonEditAddressClick(); };
  connect(ListVAddress, &QTreeWidget::itemDoubleClicked, this, [this] { ButtonRegAddressClick(); });
}

TMailAddressDlg::~TMailAddressDlg() = default;

bool TMailAddressDlg::Execute(TMailAddressList* list) {
  // A null list means the program's shared address book.
  TMailAddressList* book = list ? list : MailAddresses;
  FChanged = false;
  FList->AssignItems(book);
  FillView();
  const bool ok = ShowModal() == mrOk;
  // After a Cancel the book is still updated if FChanged is set, since those changes were already
  // sent to the tables. The result stays false then, so a caller must not read it as "nothing
  // changed".
  if (ok || FChanged) book->AssignItems(FList.get());
  return ok;
}

TMailAddressItem* TMailAddressDlg::GetSelected() const {
  const QList<QTreeWidgetItem*> rows = ListVAddress->selectedItems();
  if (rows.isEmpty()) return nullptr;
  auto* item = static_cast<TMailAddressItem*>(rows.first()->data(0, Qt::UserRole).value<void*>());
  // The row holds a bare pointer, so it is looked up in FList before anyone uses it; one that is
  // no longer listed counts as no selection.
  return FList->IndexOf(item) >= 0 ? item : nullptr;
}

void TMailAddressDlg::FillView() {
  ListVAddress->setUpdatesEnabled(false);
  // Clearing also drops the selection, so callers that want to keep a row selected call SelectItem
  // after the refill.
  ListVAddress->clear();
  const QIcon pc = style()->standardIcon(QStyle::SP_ComputerIcon);
  const QIcon mobile = style()->standardIcon(QStyle::SP_FileDialogInfoView);
  for (TMailAddressItem* item : *FList) {
    auto* row = new QTreeWidgetItem(ListVAddress, {item->GetCaption(), item->MailAddress, item->Memo});
    row->setIcon(0, item->IsMobile ? mobile : pc);
    row->setData(0, Qt::UserRole, QVariant::fromValue<void*>(item));
  }
  ListVAddress->setUpdatesEnabled(true);
}

// Compares pointers, not contents, so two entries with the same name and address stay distinct. If
// the item has no row, the selection is left alone.
void TMailAddressDlg::SelectItem(const TMailAddressItem* item) {
  for (int i = 0; i < ListVAddress->topLevelItemCount(); ++i) {
    QTreeWidgetItem* row = ListVAddress->topLevelItem(i);
    if (row->data(0, Qt::UserRole).value<void*>() == item) {
      ListVAddress->setCurrentItem(row);
      return;
    }
  }
}

void TMailAddressDlg::ButtonAddressBookClick() {
  auto item = TMailAddressItem::New();
  item->SetCaption(QStringLiteral("新しい宛先"));
  if (!GetMailAddressItemDlg()->Execute(item.get())) return;
  // A result below 1 means the entry was not stored. The unique_ptr then frees it and the list
  // stays as it was.
  if (GetDModuleAction()->SaveMailAddress(item.get()) < 1) {
    ShowError(QStringLiteral("登録に失敗しました"));
    return;
  }
  // Released only after the save has succeeded; from here on FList holds the entry.
  TMailAddressItem* added = item.release();
  FList->AddItem(added, false);
  FChanged = true;
  FillView();
  SelectItem(added);
}

void TMailAddressDlg::ButtonRegAddressClick() {
  TMailAddressItem* item = GetSelected();
  if (!item) return;
  // The entry dialog writes into the listed item before the save is tried, so its former values
  // are kept here to restore them if the save fails.
  auto stored = TMailAddressItem::New();
  stored->Assign(item);
  if (!GetMailAddressItemDlg()->Execute(item)) return;
  if (GetDModuleAction()->SaveMailAddress(item) >= 1) {
    FChanged = true;
  } else {
    item->Assign(stored.get());  // the table keeps the stored values: so does the book
    ShowError(QStringLiteral("保存に失敗しました"));
  }
  FillView();
  SelectItem(item);
}

void TMailAddressDlg::ButtonEditAddressClick() {
  TMailAddressItem* item = GetSelected();
  if (!item) return;
  const QString question = item->GetCaption() + QStringLiteral(" ( ") + item->MailAddress +
                           QStringLiteral(" )\r\n\r\nを削除します。よろしいですか？");
  // Anything but Yes, including closing the question, keeps the entry.
  if (Dialogs().MessageDlg(question, TMsgDlgType::mtInformation, mbYes | mbCancel) != mrYes) return;
  // The item is passed to the module before Remove takes it out of FList, and it is not used
  // afterwards.
  GetDModuleAction()->DeleteMailAddress(item);
  FList->Remove(item);
  FChanged = true;
  FillView();
}

TMailAddressItemDlg* GetMailAddressItemDlg() { return CampaignDialogInstance<TMailAddressItemDlg>(); }

TMailAddressDlg* GetMailAddressDlg() { return CampaignDialogInstance<TMailAddressDlg>(); }
