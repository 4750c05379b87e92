// The reservation list panel of the shop sheet.
#include "frontdesk/reservelist/VesmarReserveListFrame.h"

#include "core/model/CustomerClasses.h"
#include "customers/data/VesmarCustomerDm.h"
#include "frontdesk/reserve/VesmarReserveDm.h"
#include "frontdesk/reservebook/VesmarReserveFm.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/Formats.h"
#include "ui/controls/VesmarDialogs.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QVBoxLayout>

#include <algorithm>

int ReserveListSortColumn = 0;
// Holds the direction for the next header click: SortByColumn reads it, sorts, then flips it.
bool ReserveListSortDescending = false;

TFrameReserve::TFrameReserve(QWidget* parent) : TFrameTool(parent) {
  setObjectName(QStringLiteral("FrameReserve"));
  SetTitle(QStringLiteral("予約一覧"));
  FReserves = std::make_unique<TReserveItemList>(true);
  auto* tools = new QWidget(this);
  auto* toolsLayout = new QHBoxLayout(tools);
  toolsLayout->setContentsMargins(2, 2, 2, 2);
  ButtonDetail = new TXvButton(tools);
  ButtonDetail->setObjectName(QStringLiteral("ButtonDetail"));
  ButtonDetail->SetCaption(QStringLiteral("来店"));
  ButtonDetail->setFixedSize(64, 24);
  SetControlHint(ButtonDetail, QStringLiteral("選択した予約を来店します"));
  ButtonCustomerInfo = new TXvButton(tools);
  ButtonCustomerInfo->setObjectName(QStringLiteral("ButtonCustomerInfo"));
  ButtonCustomerInfo->setFixedSize(24, 24);
  SetControlHint(ButtonCustomerInfo, QStringLiteral("顧客情報を表示"));
  toolsLayout->addWidget(ButtonDetail);
  toolsLayout->addWidget(ButtonCustomerInfo);
  toolsLayout->addStretch(1);
  ListReserve = new QTreeWidget(this);
  ListReserve->setObjectName(QStringLiteral("ListReserve"));
  ListReserve->setRootIsDecorated(false);
  ListReserve->setSelectionBehavior(QAbstractItemView::SelectRows);
  ListReserve->setEditTriggers(QAbstractItemView::NoEditTriggers);
  ListReserve->setHeaderLabels({QStringLiteral("予約時刻"), QStringLiteral("顧客名")});
  ListReserve->setColumnWidth(0, 60);
  ListReserve->setColumnWidth(1, 88);
  ListReserve->header()->setSectionsClickable(true);
  auto* layout = new QVBoxLayout(this);
  // The top margin keeps the tool row clear of the frame's title.
  layout->setContentsMargins(0, PanelTitle ? PanelTitle->height() : 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(tools);
  layout->addWidget(ListReserve, 1);
  ButtonDetail->OnClick = [this](QObject*) { ButtonDetailClick(); };
  ButtonCustomerInfo->OnClick = [this](QObject*) { ButtonCustomerInfoClick(); };
  connect(ListReserve, &QTreeWidget::itemDoubleClicked, this, [this] { ButtonDetailClick(); });
  connect(ListReserve->header(), &QHeaderView::sectionClicked, this, [this](int c) { SortByColumn(c); });
}

TFrameReserve::~TFrameReserve() = default;

// Loads only the list. The tree shows the result after FillRows, which is why RefreshList runs the
// two together.
void TFrameReserve::LoadToday() { GetDModuleReserve()->LoadDayReserves(FReserves.get(), Date()); }

void TFrameReserve::RefreshList() {
  LoadToday();
  FillRows();
}

// Builds one row per reservation, in the order of FReserves. Each row carries a raw pointer to its
// reservation, so the rows must be rebuilt whenever the list is reloaded.
void TFrameReserve::FillRows() {
  ListReserve->clear();
  for (int i = 0; i < FReserves->Count(); ++i) {
    TReserveItem* r = (*FReserves)[i];
    auto* item = new QTreeWidgetItem(
        {FormatDateTime(QStringLiteral("hh:nn"), r->Time()), r->Customer()->GetFullName()});
    item->setData(0, Qt::UserRole, QVariant::fromValue<void*>(r));
    ListReserve->addTopLevelItem(item);
  }
}

// Sorts a copy of the pointers, brings FReserves into that order and rebuilds the rows from it.
// One direction flag serves both columns.
void TFrameReserve::SortByColumn(int column) {
  ReserveListSortColumn = column;
  const bool descending = ReserveListSortDescending;
  std::vector<TReserveItem*> rows;
  for (int i = 0; i < FReserves->Count(); ++i) rows.push_back((*FReserves)[i]);
  // The stable sort keeps equal entries in their previous order, so customers with the same name
  // stay in time order if the list was sorted by time before.
  std::stable_sort(rows.begin(), rows.end(), [&](const TReserveItem* a, const TReserveItem* b) {
    int c = column == 0 ? CompareReserveTime(a, b)
                        : QString::compare(a->Customer()->GetFullName(), b->Customer()->GetFullName(), Qt::CaseInsensitive);
    // Negating the comparison leaves equal entries equal. Reversing the finished list would turn
    // their order round as well.
    if (descending) c = -c;
    return c < 0;
  });
  // Positions before i are already final, so each move takes an entry from i or later. To turn A,
  // B, C into C, A, B, the first step moves C from 2 to 0 and the others are then in place.
  for (int i = 0; i < int(rows.size()); ++i) FReserves->Move(FReserves->IndexOf(rows[size_t(i)]), i);
  ReserveListSortDescending = !ReserveListSortDescending;
  FillRows();
  ListReserve->setFocus();
}

TReserveItem* TFrameReserve::SelectedReserve() const {
  QTreeWidgetItem* item = ListReserve->currentItem();
  // The tree can have a current item that is not selected; that counts as no selection.
  if (!item || !item->isSelected()) return nullptr;
  return static_cast<TReserveItem*>(item->data(0, Qt::UserRole).value<void*>());
}

// Checks the selected customer in after a confirmation. The steps run from slip to status to
// reload, and the callback comes last, when the list is already up to date.
void TFrameReserve::ButtonDetailClick() {
  TReserveItem* reserve = SelectedReserve();
  if (!reserve) return;
  if (Dialogs().MessageDlg(QStringLiteral("この顧客を来店処理します。\r\nよろしいですか？"), TMsgDlgType::mtInformation,
                           mbYes | mbCancel) != mrYes)
    return;
  // Without a slip the reservation must keep its status, so a negative result ends here.
  if (SaveVisitSlipOfReserve(reserve, false) < 0) return;  // the slip module said why
  reserve->Status = 1;
  GetDModuleReserve()->SaveReserve(reserve);
  // This reloads the list, so the reservation pointer must not be used after it.
  RefreshList();
  if (FOnVisit) FOnVisit(this);
}

void TFrameReserve::ButtonCustomerInfoClick() {
  TReserveItem* reserve = SelectedReserve();
  if (!reserve) return;
  TCustomer* c = reserve->Customer();
  // IDs below 1 belong to customers without a stored record, so there is nothing to load.
  if (c->ID() < 1) {
    ShowMessage(QStringLiteral("未登録の顧客のため情報は表示できません"));
    return;
  }
  if (!OnEditCustomer) return;
  // Loads the record into the reservation's own customer object before editing. The shop is the
  // customer's own, else the current shop, else 0.
  GetDModuleCustomer()->LoadCustomer(c->Shop ? c->Shop->ID() : (CurrentShop ? CurrentShop->ID() : 0), c->ID(), c);
  if (OnEditCustomer(c)) GetDModuleCustomer()->SaveCustomer(c, false);
}
