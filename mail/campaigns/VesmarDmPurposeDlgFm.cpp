/*
 * Shows a campaign's registration values and writes the staff's choices back once they are
 * confirmed. Execute rebuilds both combos, selects what the campaign already holds and waits in
 * ShowModal; meanwhile ButtonOKClick decides whether the result may become mrOk. The controls
 * themselves hold the input, so the campaign stays untouched until Execute reads them after the
 * dialog has closed. Storing the campaign in the tables is left to the caller.
 */
#include "mail/campaigns/VesmarDmPurposeDlgFm.h"

#include "core/model/CustomerMasters.h"
#include "core/model/ShopClasses.h"
#include "mail/campaigns/CampaignDialogs.h"
#include "mail/campaigns/VesmarActions.h"
#include "platform/rtl/Formats.h"
#include "ui/controls/ImeMode.h"
#include "ui/controls/VesmarDialogs.h"
#include "ui/forms/FormUtility.h"

#include <QComboBox>
#include <QLineEdit>

namespace {

// In this format mm is the month and nn the minutes, and the quoted parts are copied as they
// stand: 9:07 ends in "09時07分".
QString DMPurposeTimeText(TDateTime time) {
  return FormatDateTime(QStringLiteral("yyyy\"年\"mm\"月\"dd\"日(\"ddd\")\" hh\"時\"nn\"分\""), time);
}

}  // namespace

TDMPurposeDlg::TDMPurposeDlg(QWidget* parent) : TCustomSmallDlg(parent) {
  setObjectName(QStringLiteral("DMPurposeDlg"));
  setWindowTitle(QStringLiteral("DM登録"));
  resize(440, 250);
  const struct {
    const char16_t* Text;
    int Top;
  } labels[] = {{u"作成時刻：", 58}, {u"担当責任者：", 90}, {u"内容の種別：", 122}, {u"使用目的：", 154}};
  for (const auto& l : labels) {
    auto* label = new QLabel(QString::fromUtf16(l.Text), this);
    label->setGeometry(20, l.Top, 96, 22);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  }
  LabelCreateTime = new QLabel(this);
  LabelCreateTime->setObjectName(QStringLiteral("LabelCreateTime"));
  LabelCreateTime->setGeometry(124, 58, 290, 22);
  ComboStaffs = new QComboBox(this);
  ComboStaffs->setObjectName(QStringLiteral("ComboStaffs"));
  ComboStaffs->setGeometry(124, 90, 200, 22);
  ComboActionType = new QComboBox(this);
  ComboActionType->setObjectName(QStringLiteral("ComboActionType"));
  ComboActionType->setGeometry(124, 122, 200, 22);
  EBoxPurpose = new QLineEdit(this);
  EBoxPurpose->setObjectName(QStringLiteral("EBoxPurpose"));
  EBoxPurpose->setGeometry(124, 154, 296, 22);
  ApplyImeMode(EBoxPurpose, imHira);
  ButtonOK->OnClick = [this](QObject*) { ButtonOKClick(); };
}

// Each item carries the pointer of its staff member or type, which is read back later through
// ItemObject. Without a current shop the staff combo stays empty, and OK requires a staff member.
void TDMPurposeDlg::FillLists() {
  ComboStaffs->clear();
  if (CurrentShop)
    for (TStaff* s : *CurrentShop->StaffList()) AddItemObject(ComboStaffs, s->GetFullName(), s);
  ComboActionType->clear();
  if (DMTypeList)
    for (TNumberedObject* type : *DMTypeList) AddItemObject(ComboActionType, type->GetCaption(), type);
}

bool TDMPurposeDlg::Execute(TDMAction* campaign) {
  if (!campaign) return false;
  FCampaign = campaign;
  FillLists();
  SetHeaderText(campaign->GetCaption());
  LabelCreateTime->setText(DMPurposeTimeText(campaign->CreateTime));
  // Qt selects the first item when an empty combo is filled. Resetting to -1 keeps that item from
  // passing as a choice when the campaign has no type or staff member yet.
  ComboActionType->setCurrentIndex(-1);
  if (campaign->DMType) SelectItemObject(ComboActionType, campaign->DMType, false);
  ComboStaffs->setCurrentIndex(-1);
  if (campaign->MainStaff) SelectItemObject(ComboStaffs, campaign->MainStaff, false);
  EBoxPurpose->setText(campaign->Purpose);
  const bool ok = ShowModal() == mrOk;
  FCampaign = nullptr;
  if (!ok) return false;
  // Reached only after mrOk, so the checks in ButtonOKClick have passed and a staff member is set;
  // the type may still be null.
  campaign->UpdateTime = Now();
  campaign->DMType =
      static_cast<TNumberedObject*>(ItemObject(ComboActionType, ComboActionType->currentIndex()));
  campaign->MainStaff = static_cast<TStaff*>(ItemObject(ComboStaffs, ComboStaffs->currentIndex()));
  campaign->Purpose = EBoxPurpose->text();
  return true;
}

void TDMPurposeDlg::ButtonOKClick() {
  // Starts from mrNone so that each early return, and a refused confirmation, leaves the dialog
  // open with its input.
  SetModalResult(mrNone);
  auto* staff = static_cast<TStaff*>(ItemObject(ComboStaffs, ComboStaffs->currentIndex()));
  if (!staff) {
    ShowError(QStringLiteral("担当責任者が入力されていません"));
    return;
  }
  // Trimming serves the test alone: three blanks are refused, while a purpose with blanks around
  // it is stored as typed.
  if (EBoxPurpose->text().trimmed().isEmpty()) {
    ShowError(QStringLiteral("使用目的が入力されていません"));
    return;
  }
  const QString question = QStringLiteral("作成時刻 ： ") + LabelCreateTime->text() + QStringLiteral("\r\n") +
                           QStringLiteral("担当責任者 : ") + staff->GetFullName() + QStringLiteral("\r\n") +
                           QStringLiteral("使用目的 ： ") + EBoxPurpose->text() + QStringLiteral("\r\n\r\n") +
                           QStringLiteral("以上の設定でDMデータの作成を実行します。\r\n") +
                           QStringLiteral("以上の項目は変更ができません。\r\n") +
                           QStringLiteral("よろしいですか？");
  if (ConfirmYesCancel(question)) SetModalResult(mrOk);
}

TDMPurposeDlg* GetDMPurposeDlg() { return CampaignDialogInstance<TDMPurposeDlg>(); }
