/*
 * Checks a slip in two steps: CheckSlip collects findings in the check list, and ShowFindings
 * turns that list into rows, a header and the state of the OK button. Execute joins them and opens
 * the dialog only when there is a finding. The highest level in the list decides the outcome, both
 * for the button and for the result. List and slip pointer stay in the dialog between runs, so
 * CheckSlip has to run before ShowFindings for each slip.
 */
#include "slips/settle/SlipChecker.h"

#include "core/model/CustomerClasses.h"
#include "core/model/MenuClasses.h"
#include "core/model/ShopClasses.h"
#include "core/model/VesmarSlipClasses.h"
#include "platform/rtl/DateUtils.h"
#include "ui/controls/VesmarDialogs.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cmath>

void TSlipCheckList::AddCheck(const QString& caption, const QString& message, uint8_t level) {
  auto item = TSlipCheckItem::New();
  item->SetID(Count() + 1);  // the list keeps one record per ID: findings are numbered
  item->Caption = caption;
  item->Message = message;
  item->Level = level;
  // From here the list is responsible for the item; this method frees nothing.
  Add(item.release());
}

uint8_t TSlipCheckList::GetMaxLevel() const {
  uint8_t level = 0;
  for (int i = 0; i < Count(); ++i) level = std::max(level, GetItem(i)->Level);
  return level;
}

namespace {

// Any level other than 1 and 2 gets the critical icon, 0 included. ShowFindings leaves out rows of
// level 0, and Execute calls it only when there is something to report.
QIcon SlipCheckerIcon(int level) {
  QStyle* style = QApplication::style();
  switch (level) {
    case 1:
      return style->standardIcon(QStyle::SP_MessageBoxInformation);
    case 2:
      return style->standardIcon(QStyle::SP_MessageBoxWarning);
    default:
      return style->standardIcon(QStyle::SP_MessageBoxCritical);
  }
}

// The slip's visit type with the ID of the master visit type, or nil.
TVesmarSlipVisitType* SlipCheckerVisitTypeOf(const TVesmarSlip* slip, const TVisitType* master) {
  TVesmarSlipVisitTypeList* list = slip->VisitTypes();
  // Compared by ID, because the slip holds its own visit type records, not the master ones. The
  // caller makes sure that master is set.
  for (int i = 0; i < list->Count(); ++i)
    if (list->GetItem(i)->ID() == master->ID()) return list->GetItem(i);
  return nullptr;
}

}  // namespace

// The widgets are children of the dialog and are deleted with it by Qt; the check list belongs to
// the unique_ptr.
TSlipCheckerDlg::TSlipCheckerDlg(QWidget* parent)
    : QDialog(parent), FCheckList(std::make_unique<TSlipCheckList>()) {
  setWindowTitle(QStringLiteral("伝票入力チェック"));
  resize(440, 320);
  auto* layout = new QVBoxLayout(this);
  auto* header = new QHBoxLayout;
  ImageHeader = new QLabel(this);
  ImageHeader->setFixedSize(32, 32);
  LabelHeader = new QLabel(this);
  LabelHeader->setWordWrap(true);
  header->addWidget(ImageHeader, 0, Qt::AlignTop);
  header->addWidget(LabelHeader, 1);
  layout->addLayout(header);
  ListView1 = new QTreeWidget(this);
  ListView1->setColumnCount(2);
  ListView1->setHeaderLabels({QStringLiteral("項目"), QStringLiteral("メッセージ")});
  ListView1->setColumnWidth(0, 200);
  ListView1->setColumnWidth(1, 200);
  ListView1->setRootIsDecorated(false);
  ListView1->setSelectionBehavior(QAbstractItemView::SelectRows);
  ListView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
  ListView1->setIconSize(QSize(16, 16));
  layout->addWidget(ListView1, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  ButtonOK = new QPushButton(QStringLiteral("OK"), this);
  ButtonCancel = new QPushButton(QStringLiteral("キャンセル"), this);
  buttons->addWidget(ButtonOK);
  buttons->addWidget(ButtonCancel);
  layout->addLayout(buttons);
  connect(ButtonOK, &QPushButton::clicked, this, &QDialog::accept);
  connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
}

TSlipCheckerDlg::~TSlipCheckerDlg() = default;

bool TSlipCheckerDlg::CheckSlip() {
  TSlipCheckList& list = *FCheckList;
  // Cleared before the slip is tested, so that neither a second run nor a missing slip leaves old
  // findings behind.
  list.Clear();
  const TVesmarSlip* slip = Slip;
  if (!slip) return true;
  const TCustomer* customer = slip->Customer();
  // A missing customer is an error and blocks saving, while an implausible ID is a warning the
  // user may override.
  if (!customer)
    list.AddCheck(QStringLiteral("顧客"), QStringLiteral("未入力です"), 3);
  else if (!IsPlausibleCustomerID(customer->ID()))
    list.AddCheck(QStringLiteral("顧客"), QStringLiteral("顧客IDを確認してください"), 2);

  // Whole days are compared, so the time of day is cut off: 45000.75 and 45000.40 both become
  // 45000. Without this a slip from this morning would not count as today's.
  const double day = std::floor(slip->Date);
  const double today = std::floor(Date());
  if (day < EncodeDate(1985, 10, 16))
    list.AddCheck(QStringLiteral("日付"), QStringLiteral("日付を確認してください"), 2);
  if (day > today) list.AddCheck(QStringLiteral("日付"), QStringLiteral("日付を確認してください"), 2);
  // Comes on top of the checks above: a slip of status 1 dated tomorrow gets the warning and this
  // error.
  if (slip->Status() == 1 && day != today)
    list.AddCheck(QStringLiteral("日付"), QStringLiteral("日付が今日の日付ではありません"), 3);

  for (TVesmarSlipItemList* lines : {slip->Techs(), slip->Items()})
    for (int i = 0; i < lines->Count(); ++i) {
      const TVesmarSlipItem* line = lines->GetItem(i);
      const TVesmarCategory* category = line->Category();
      // A line without a category, or whose category names no visit type, has nothing to be
      // compared with.
      if (!category || !category->VisitType) continue;
      const TVesmarSlipVisitType* vt = SlipCheckerVisitTypeOf(slip, category->VisitType);
      // A visit type that the slip does not list gives no finding. Each line is reported by
      // itself, so two lines of the same unticked type give two findings.
      if (vt && !vt->GetEnabled())
        list.AddCheck(
            line->GetCaption(),
            QStringLiteral("「") + vt->GetCaption() + QStringLiteral("」にチェックを入れてください"), 3);
    }

  TVesmarSlipVisitTypeList* visitTypes = slip->VisitTypes();
  for (int i = 0; i < visitTypes->Count(); ++i) {
    const TVesmarSlipVisitType* vt = visitTypes->GetItem(i);
    if (!vt->GetEnabled()) continue;
    // Missing staff is an error. Staff not found in ActiveStaffList, or the lack of such a list,
    // gives a level 1 note, which still opens the dialog but leaves OK enabled.
    if (!vt->Staff)
      list.AddCheck(vt->GetCaption(), QStringLiteral("担当者を選択してください"), 3);
    else if (!ActiveStaffList || ActiveStaffList->IndexOf(vt->Staff) < 0)
      list.AddCheck(vt->Staff->GetFullName(), QStringLiteral("この担当者は現在店にいません"), 1);
    if (!vt->CustomerType) list.AddCheck(vt->GetCaption(), QStringLiteral("種別を選択してください"), 3);
  }

  if (customer && customer->IsShopCustomer()) {
    bool prepaid = false;
    for (TVesmarSlipItemList* lines : {slip->Techs(), slip->Items()})
      for (int i = 0; i < lines->Count() && !prepaid; ++i) prepaid = lines->GetItem(i)->PrepaidItemType != 0;
    if (prepaid)
      list.AddCheck(QStringLiteral("プリペイド"), QStringLiteral("店顧客でプリペイドの使用はできません"), 3);
  }
  // Even a level 1 note makes this false; how serious the findings are is weighed in Execute and
  // ShowFindings.
  return list.GetMaxLevel() == 0;
}

void TSlipCheckerDlg::ShowFindings() {
  ListView1->clear();
  for (int i = 0; i < FCheckList->Count(); ++i) {
    const TSlipCheckItem* check = FCheckList->GetItem(i);
    if (check->Level == 0) continue;
    auto* row = new QTreeWidgetItem(ListView1, {check->Caption, check->Message});
    row->setIcon(0, SlipCheckerIcon(check->Level));
    // The index in the check list, which differs from the row number once an entry of level 0 was
    // left out.
    row->setData(0, Qt::UserRole, i);
  }
  const int level = FCheckList->GetMaxLevel();
  ImageHeader->setPixmap(SlipCheckerIcon(level).pixmap(32, 32));
  // Both branches set button, colour and text, because the dialog is reused: OK disabled for one
  // slip would otherwise stay disabled for the next.
  if (level >= 3) {
    ButtonOK->setEnabled(false);
    LabelHeader->setStyleSheet(QStringLiteral("color: #ff0000;"));
    LabelHeader->setText(
        QStringLiteral("入力が必要な項目で未入力の項目があります。\r\n\r\n"
                       "「キャンセル」ボタンを押して再度入力してください。"));
  } else {
    ButtonOK->setEnabled(true);
    LabelHeader->setStyleSheet(QStringLiteral("color: #0000ff;"));
    LabelHeader->setText(
        QStringLiteral("いくつかの項目で不正な入力がある可能性があります。\r\n\r\n"
                       "再入力する場合は「キャンセル」ボタンを押してください。\r\n"
                       "このまま保存する場合は「OK」ボタンを押してください。"));
  }
}

bool TSlipCheckerDlg::Execute(TVesmarSlip* slip) {
  Slip = slip;
  if (CheckSlip()) return true;
  ShowFindings();
  // The answer may arrive as Qt's Accepted or as mrOk, so both count as OK. With a highest level
  // of 2 OK passes the slip; with 3 it does not.
  const int result = Dialogs().ExecForm(*this, QStringLiteral("TSlipCheckerDlg"));
  // OK is disabled with an error: a scripted or stray accept does not pass the slip either.
  return (result == QDialog::Accepted || result == mrOk) && FCheckList->GetMaxLevel() < 3;
}

TSlipCheckerDlg* SlipCheckerDlg() {
  static QPointer<TSlipCheckerDlg> instance;
  // QPointer turns null when the dialog is deleted, so the next call makes a new one.
  if (!instance) instance = new TSlipCheckerDlg(nullptr);
  return instance;
}
