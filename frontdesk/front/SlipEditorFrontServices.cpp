/*
 * Supplies the slip editors with functions for visit figures, reservations and customers, so that
 * they can use the front desk without including it. Most of the work is turning a slip into its
 * next reservation; the other hooks pass calls to dialogs, data modules and the page's own
 * handlers. A reservation travels as a TSlipNextReserve, which owns the item and also holds a
 * plain pointer to it.
 */
#include "frontdesk/front/SlipEditorFrontServices.h"

#include "core/model/ABCVisitClasses.h"
#include "core/model/MenuClasses.h"
#include "core/model/VesmarSlipClasses.h"
#include "core/settings/VesmarEnvironments.h"
#include "frontdesk/front/FormFront.h"
#include "frontdesk/info/VesmarABCDm.h"
#include "frontdesk/reserve/VesmarReserveClasses.h"
#include "frontdesk/reserve/VesmarReserveDlg.h"
#include "frontdesk/reserve/VesmarReserveDm.h"
#include "platform/rtl/Formats.h"
#include "slips/storage/SlipEditorServices.h"
#include "ui/controls/VesmarDialogs.h"

#include <QPointer>

namespace {

// The plain pointer is read before the move, since reserve is null afterwards. Item is valid only
// as long as Owner lives.
TSlipNextReserve FrontServicesWrap(std::unique_ptr<TReserveItem> reserve) {
  TSlipNextReserve made;
  made.Item = reserve.get();
  made.Owner = std::move(reserve);
  return made;
}

TSlipNextReserve FrontServicesNewReserve(TVesmarSlip* slip, TDateTime date) {
  auto reserve = TReserveItem::New();
  reserve->Date = date;
  reserve->AssignCustomer(slip->Customer());
  for (TVesmarSlipVisitType* vt : *slip->VisitTypes()) {
    // Only enabled visit types are carried over, and one that the reservation does not know is
    // skipped.
    if (!vt->GetEnabled()) continue;
    auto* mine = static_cast<TVesmarSlipVisitType*>(reserve->VisitTypes()->FindByID(vt->ID()));
    if (!mine) continue;
    mine->SetEnabled(true);
    mine->SetStaff(vt->Staff);
    mine->SetNominatedStaff(vt->NamedStaff);
  }
  // Each menu is added once: two lines with the same ID give one menu, and a line whose ID is not
  // in TechMenuList gives none.
  for (TVesmarSlipItem* line : *slip->Techs())
    if (TechMenuList)
      if (TNumberedObject* menu = TechMenuList->FindByID(line->ID()))
        if (!reserve->Menus()->FindByID(menu->ID())) reserve->Menus()->AddItem(menu, false);
  reserve->SourceSlipID = slip->ID();
  if (Environment && Environment->Reserve.TableType == 1) reserve->Group = nullptr;
  return FrontServicesWrap(std::move(reserve));
}

// One line for the date, then one for each visit type with a staff member; types without staff are
// left out.
QString FrontServicesDescribe(const TReserveItem* reserve) {
  QString text = FormatDateTime(QStringLiteral("yyyy\"年\"mm\"月\"dd\"日(\"ddd\")\""), reserve->Date) + QStringLiteral("\r\n");
  for (TVesmarSlipVisitType* vt : *reserve->VisitTypes()) {
    if (!vt->Staff) continue;
    text += vt->GetCaption() + u':' + vt->Staff->GetFullName();
    if (vt->NamedStaff) text += QStringLiteral("[指名]");
    text += QStringLiteral("\r\n");
  }
  return text;
}

}  // namespace

void InstallSlipEditorFrontServices(TFormFront* front) {
  TSlipEditorServices s;
  s.CalcVisitFigures = [](int shopID, int customerID, int termKind, TABCVisitParam* figures) {
    return GetDModuleABC()->CalcCustomer(shopID, customerID, termKind, figures);
  };
  s.NewReserve = FrontServicesNewReserve;
  s.EditReserve = [](TReserveItem* reserve) { return GetReserveDlg()->Execute(reserve); };
  s.ReserveDate = [](const TReserveItem* reserve) { return reserve->Date; };
  s.DescribeReserve = FrontServicesDescribe;
  // The source number is set again here because a reservation made from a new slip was created
  // before that slip had its number.
  s.StoreReserve = [](TReserveItem* reserve, int, int sourceSlipID) {
    reserve->SourceSlipID = sourceSlipID;
    const int id = GetDModuleReserve()->SaveReserve(reserve);
    if (id <= 0)
      ShowError(QStringLiteral("次回来店予約を保存できませんでした。伝票は保存されています。\r\n"
                               "予約台帳から予約を入力し直してください。"));
    return id;
  };
  s.DeleteReserve = [](TReserveItem* reserve) { return GetDModuleReserve()->DeleteReserve(reserve); };
  s.LoadReserve = [](int shopID, int reserveID) {
    auto reserve = TReserveItem::New();
    // Visit types and menus are read only after the header was found; otherwise the caller gets an
    // empty result.
    if (!GetDModuleReserve()->LoadReserve(shopID, reserveID, reserve.get())) return TSlipNextReserve{};
    GetDModuleReserve()->LoadReserveVisitTypes(reserve.get());
    GetDModuleReserve()->LoadReserveMenus(reserve.get());
    return FrontServicesWrap(std::move(reserve));
  };
  // The hooks can outlive the page. QPointer turns null when the page is destroyed, so the memo
  // viewer then does nothing and the customer editor gives false.
  QPointer<TFormFront> page(front);
  s.ShowNextMemos = [page](TCustomer* customer) {
    if (page && page->OnShowNextMemos) page->OnShowNextMemos(customer, true);
  };
  s.EditCustomer = [page](TCustomer* customer) { return page && page->OnEditCustomer && page->OnEditCustomer(customer); };
  SetSlipEditorServices(s);
}
