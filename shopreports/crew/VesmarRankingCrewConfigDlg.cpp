/*
 * Runs the modal settings dialog of the staff ranking as a load, edit, store cycle on a private
 * copy of the settings. Execute copies the record into FParam, LoadControls turns its two comma
 * lists into list entries, and StoreControls turns the entries back into comma lists once OK is
 * pressed. The add and delete buttons change only the list widget, so Cancel needs no undo. Staff
 * entries carry a raw TStaff pointer as item data, which ListedStaff reads back for the duplicate
 * test and for saving.
 */
#include "shopreports/crew/VesmarRankingCrewConfigDlg.h"

#include "core/model/ShopClasses.h"
#include "core/settings/VesmarEnvironments.h"
#include "core/support/DModuleCustom.h"
#include "shopreports/original/VesmarOriginalDm.h"
#include "ui/controls/VesmarDialogs.h"
#include "ui/forms/StaffDlg.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QVBoxLayout>

namespace {

constexpr int kConfigFirstField = 2;  // from 店舗名 on

TXvButton* CrewConfigButton(QWidget* parent, const char* name, const QString& caption) {
  auto* b = new TXvButton(parent);
  b->setObjectName(QString::fromLatin1(name));
  b->SetCaption(caption);
  b->setFixedSize(72, 26);
  return b;
}

// Blank entries are dropped and the rest trimmed: " 12, ,7," gives "12" and "7".
QStringList CrewCommaList(const QString& text) {
  QStringList list;
  for (const QString& entry : text.split(u',', Qt::SkipEmptyParts))
    if (!entry.trimmed().isEmpty()) list << entry.trimmed();
  return list;
}

}  // namespace

TRankingCrewConfigDlg::TRankingCrewConfigDlg(QWidget* parent) : TCustomSmallDlg(parent) {
  setObjectName(QStringLiteral("RankingCrewConfigDlg"));
  setWindowTitle(QStringLiteral("設定"));
  resize(460, 440);
  auto* body = new QWidget;
  auto* row = new QHBoxLayout(body);
  row->setContentsMargins(12, 8, 12, 6);
  row->setSpacing(12);

  auto* fields = new QVBoxLayout;
  LabelFields = new QLabel(QStringLiteral("成績項目"), body);
  LabelFields->setObjectName(QStringLiteral("LabelFields"));
  CLBoxFields = new QListWidget(body);
  CLBoxFields->setObjectName(QStringLiteral("CLBoxFields"));
  CLBoxFields->setMinimumSize(150, 260);
  fields->addWidget(LabelFields);
  fields->addWidget(CLBoxFields, 1);
  row->addLayout(fields, 1);

  auto* staff = new QVBoxLayout;
  LabelIgnoreStaffs = new QLabel(QStringLiteral("無視するスタッフ"), body);
  LabelIgnoreStaffs->setObjectName(QStringLiteral("LabelIgnoreStaffs"));
  LBoxIgnoreStaffs = new QListWidget(body);
  LBoxIgnoreStaffs->setObjectName(QStringLiteral("LBoxIgnoreStaffs"));
  LBoxIgnoreStaffs->setMinimumSize(150, 260);
  staff->addWidget(LabelIgnoreStaffs);
  staff->addWidget(LBoxIgnoreStaffs, 1);
  row->addLayout(staff, 1);

  auto* buttons = new QVBoxLayout;
  buttons->addSpacing(LabelIgnoreStaffs->sizeHint().height());
  ButtonAdd = CrewConfigButton(body, "ButtonAdd", QStringLiteral("追加"));
  ButtonDel = CrewConfigButton(body, "ButtonDel", QStringLiteral("削除"));
  buttons->addWidget(ButtonAdd);
  buttons->addWidget(ButtonDel);
  buttons->addStretch();
  row->addLayout(buttons);
  SetBodyWidget(body);

  ButtonAdd->OnClick = [this](QObject*) { ButtonAddClick(); };
  ButtonDel->OnClick = [this](QObject*) { ButtonDelClick(); };
}

void TRankingCrewConfigDlg::FormCreate() {
  TCustomSmallDlg::FormCreate();
  SetHeaderText(QStringLiteral("MVPに関する設定を行います"));
}

// FParam has to be filled before LoadControls, which reads it. StoreControls rewrites only Fields
// and IgnoreStaffs, so the record's other members go back as they came in.
bool TRankingCrewConfigDlg::Execute() {
  FParam = Environment->RankingCrew;
  LoadControls();
  if (ShowModal() != mrOk) return false;
  StoreControls();
  Environment->RankingCrew = FParam;
  SaveRankingCrewEnv(FParam);
  return true;
}

void TRankingCrewConfigDlg::LoadControls() {
  CLBoxFields->clear();
  const QStringList chosen = CrewCommaList(FParam.Fields);
  TDModuleOriginal* dm = GetDModuleOriginal();
  TTable& crew = dm->TableRanking_Crew;
  // The data module's table object is shared with the ranking sheet, so it is closed before being
  // pointed at the file. Only its field list is read here, never its records.
  crew.Close();
  crew.SetTableName(QStringLiteral("~Ranking_Crew.db"));
  if (!crew.Exists()) dm->CreateCrewTable();
  {
    TDataSetCloser closer(crew);
    crew.Open();
    for (int i = kConfigFirstField; i < crew.FieldCount(); ++i) {
      const QString name = crew.Fields(i).FieldName();
      auto* item = new QListWidgetItem(name, CLBoxFields);
      item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
      item->setCheckState(chosen.isEmpty() || chosen.contains(name) ? Qt::Checked : Qt::Unchecked);
    }
  }
  LBoxIgnoreStaffs->clear();
  for (const QString& entry : CrewCommaList(FParam.IgnoreStaffs)) {
    bool ok = false;
    int id = entry.toInt(&ok);
    // An entry that is no number is looked up as -1. An ID without a staff member gets no row, and
    // so drops out of the setting at the next OK.
    if (!ok) id = -1;
    TStaff* staff = AllStaffList ? AllStaffList->FindByID(id) : nullptr;
    if (!staff) continue;
    auto* item = new QListWidgetItem(staff->GetFullName(), LBoxIgnoreStaffs);
    // The item refers to the staff object without owning it; deleting the row leaves the staff
    // member alone.
    item->setData(Qt::UserRole, QVariant::fromValue(static_cast<void*>(staff)));
  }
}

TStaff* TRankingCrewConfigDlg::ListedStaff(int row) const {
  // item() gives null for a row out of range, which callers must expect as a null result.
  const QListWidgetItem* item = LBoxIgnoreStaffs->item(row);
  return item ? static_cast<TStaff*>(item->data(Qt::UserRole).value<void*>()) : nullptr;
}

void TRankingCrewConfigDlg::StoreControls() {
  QStringList checked;
  for (int i = 0; i < CLBoxFields->count(); ++i)
    if (CLBoxFields->item(i)->checkState() == Qt::Checked) checked << CLBoxFields->item(i)->text();
  // An empty string stands for every item, so a full selection does not depend on the present
  // field names.
  FParam.Fields = checked.size() == CLBoxFields->count() ? QString() : checked.join(u',');
  QStringList ids;
  for (int i = 0; i < LBoxIgnoreStaffs->count(); ++i)
    if (const TStaff* staff = ListedStaff(i)) ids << QString::number(staff->ID());
  FParam.IgnoreStaffs = ids.join(u',');
}

void TRankingCrewConfigDlg::ButtonAddClick() {
  TStaffDlg* picker = StaffDlg();
  picker->MultiSelect = false;
  if (!picker->Execute() || !picker->SelectedStaff) return;
  TStaff* chosen = picker->SelectedStaff;
  // Duplicates are recognised by ID, not by pointer or name; picking a listed member again changes
  // nothing.
  for (int i = 0; i < LBoxIgnoreStaffs->count(); ++i)
    if (const TStaff* listed = ListedStaff(i); listed && listed->ID() == chosen->ID()) return;
  auto* item = new QListWidgetItem(chosen->GetFullName(), LBoxIgnoreStaffs);
  item->setData(Qt::UserRole, QVariant::fromValue(static_cast<void*>(chosen)));
}

void TRankingCrewConfigDlg::ButtonDelClick() {
  const int row = LBoxIgnoreStaffs->currentRow();
  // takeItem hands ownership to the caller, hence the delete. currentRow is -1 when nothing is
  // current.
  if (row >= 0) delete LBoxIgnoreStaffs->takeItem(row);
}

TRankingCrewConfigDlg* GetRankingCrewConfigDlg() {
  // QPointer does not own the dialog but turns null when it is destroyed, so a later call builds a
  // new one. Deletion is tied to aboutToQuit for that reason.
  static QPointer<TRankingCrewConfigDlg> dialog;
  if (!dialog) {
    dialog = TCustomSmallDlg::Create<TRankingCrewConfigDlg>();
    if (auto* app = QCoreApplication::instance())
      QObject::connect(app, &QCoreApplication::aboutToQuit, dialog.data(), &QObject::deleteLater);
  }
  return dialog;
}
