/*
 * Shows the staff at work in the shop as a list with ID, name and icon, and lets the user add a
 * staff member by way of a time card. SetRowCount rebuilds the rows and asks ListVWorkingStaffData
 * for each one, which reads WorkingStaffs and lets a callback choose the icon. The add button runs
 * the host's callback if there is one, otherwise the frame's own dialog sequence, which extends
 * both WorkingStaffs and TodayTimeCards.
 */
#include "frontdesk/staffframes/VesmarStaffsFrame.h"

#include "core/model/ShopClasses.h"
#include "frontdesk/staffplan/VesmarTimeCardDlg.h"
#include "frontdesk/staffplan/VesmarTimeCards.h"
#include "frontdesk/today/VesmarTodayDm.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/SysUtils.h"
#include "ui/controls/VesmarDialogs.h"
#include "ui/forms/FormUtility.h"
#include "ui/forms/StaffDlg.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QVBoxLayout>

namespace {

TXvButton* StaffsFrameButton(QWidget* parent, const char* name, const QString& caption) {
  auto* b = new TXvButton(parent);
  b->setObjectName(QString::fromLatin1(name));
  b->SetCaption(caption);
  b->setFixedSize(56, 24);
  return b;
}

}  // namespace

TFrameStaffs::TFrameStaffs(QWidget* parent) : TFrameTool(parent) {
  setObjectName(QStringLiteral("FrameStaffs"));
  SetTitle(QStringLiteral("店内のスタッフ"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(2, PanelTitle ? PanelTitle->height() + 2 : 20, 2, 2);
  auto* bar = new QHBoxLayout();
  ButtonHelpStaff = StaffsFrameButton(this, "ButtonHelpStaff", QStringLiteral("他店舗"));
  ButtonStaffIn = StaffsFrameButton(this, "ButtonStaffIn", QStringLiteral("出勤"));
  ButtonStaffOut = StaffsFrameButton(this, "ButtonStaffOut", QStringLiteral("退出"));
  ButtonStaffIn->hide();
  ButtonStaffOut->hide();
  bar->addWidget(ButtonHelpStaff);
  bar->addWidget(ButtonStaffIn);
  bar->addWidget(ButtonStaffOut);
  bar->addStretch();
  layout->addLayout(bar);
  ListVWorkingStaff = new QTreeWidget(this);
  ListVWorkingStaff->setObjectName(QStringLiteral("ListVWorkingStaff"));
  ListVWorkingStaff->setRootIsDecorated(false);
  ListVWorkingStaff->setSelectionBehavior(QAbstractItemView::SelectRows);
  ListVWorkingStaff->setEditTriggers(QAbstractItemView::NoEditTriggers);
  ListVWorkingStaff->header()->setSectionsClickable(false);
  ListVWorkingStaff->setHeaderLabels({QStringLiteral("ID"), QStringLiteral("名前")});
  ListVWorkingStaff->setColumnWidth(0, 40);
  ListVWorkingStaff->setColumnWidth(1, 86);
  layout->addWidget(ListVWorkingStaff, 1);
  // The callback is tested at the click, so the host can set it after construction.
  ButtonHelpStaff->OnClick = [this](QObject*) {
    if (OnHelpStaffButton)
      OnHelpStaffButton();
    else
      ButtonHelpStaffClick();
  };
}

// Supplies one row. It returns false without touching the outputs if there is no list or the row
// is out of range. The icon index is 0 unless the callback changes it.
bool TFrameStaffs::ListVWorkingStaffData(int row, QString& caption, QString& name, TStaff*& staff, int& imageIndex) {
  if (!WorkingStaffs || row < 0 || row >= WorkingStaffs->Count()) return false;
  staff = WorkingStaffs->GetItem(row);
  caption = IntToStr(staff->ID());
  name = staff->GetFullName();
  imageIndex = 0;
  if (OnGetStaffImageIndex) OnGetStaffImageIndex(this, staff, imageIndex);
  return true;
}

// The count is an upper limit: with 5 asked for and 3 staff in the list, the loop ends after 3
// rows.
void TFrameStaffs::SetRowCount(int count) {
  ListVWorkingStaff->clear();
  const TImageList* icons = FormUtility() ? FormUtility()->ImageListStaff_17 : nullptr;
  for (int row = 0; row < count; ++row) {
    QString caption, name;
    TStaff* staff = nullptr;
    int image = 0;
    if (!ListVWorkingStaffData(row, caption, name, staff, image)) break;
    auto* item = new QTreeWidgetItem({caption, name});
    item->setData(0, Qt::UserRole, image);
    // An index outside the image list, such as -1, leaves the row without an icon.
    if (icons && image >= 0 && image < icons->Count()) item->setIcon(0, QIcon(icons->Image(image)));
    ListVWorkingStaff->addTopLevelItem(item);
  }
}

// Every cancel, duplicate or failed save returns before the shared lists change.
void TFrameStaffs::ButtonHelpStaffClick() {
  TStaffDlg* dialog = StaffDlg();
  dialog->MultiSelect = false;
  if (!dialog->Execute() || !dialog->SelectedStaff) return;
  TStaff* staff = dialog->SelectedStaff;
  // Checked before a card is made, so nobody already on the list gets a second card here.
  if (WorkingStaffs->FindByID(staff->ID())) {
    ShowMessage(staff->GetFullName() + QStringLiteral(" はすでに登録されています"));
    return;
  }
  auto card = TTimeCard::NewCard(staff, Date());
  TTimeCardDlg* cardDialog = GetTimeCardDlg();
  if (!cardDialog->ExecuteTimeCard(card.get())) return;
  // The dialog's card holds the edited values; they are copied back before saving.
  card->Assign(cardDialog->Card());
  if (!GetDModuleToday()->SaveTimeCard(card.get())) return;
  // The smart pointer gives up the card only after it was saved. Until then an early return frees
  // it.
  TodayTimeCards->AddItem(card.release(), false);
  WorkingStaffs->Add(staff);
}
