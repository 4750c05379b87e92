/*
 * Edits six master lists through six copies of one list frame and writes each change to the table
 * that belongs to the frame. A frame asks the user and then calls back; the handlers here change
 * the object, save it through the master data module and undo the change in memory if a rename or
 * an area's deletion can't be saved. The frame's Tag links the two sides, since it is the index
 * into the table of table names. The lists are global, and the frames are bound to them at each
 * page refresh.
 */
#include "master/lists/FormMasterAdmin2.h"

#include "core/model/CustomerMasters.h"
#include "core/model/ShopClasses.h"
#include "core/settings/VesmarEnvironments.h"
#include "master/VesmarMasterDm.h"
#include "master/lists/FrameNumberedList.h"
#include "ui/controls/VesmarDialogs.h"
#include "ui/forms/FormUtility.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QTabWidget>
#include <QVBoxLayout>

#include <memory>

namespace {

// Names the table and the key column under which one frame's items are saved.
struct TMasterAdmin2Table {
  const char* Table;
  const char* IDField;
};

// By the frame's Tag 1 to 6.
const TMasterAdmin2Table MasterAdmin2Tables[7] = {{"", ""},
                                                  {"Area.db", "AreaID"},
                                                  {"Job.db", "JobID"},
                                                  {"CostKind.db", "CostKindID"},
                                                  {"Reason.db", "ReasonID"},
                                                  {"Weather.db", "WeatherID"},
                                                  {"Generation.db", "GenerationID"}};

// The ID of the expense item that EditItem refuses to rename.
constexpr int MasterAdmin2BuiltInCostKind = 1;

void MasterAdmin2Refused() { ShowMessage(QStringLiteral("この項目は変更できません")); }

}  // namespace

TFormMasterAdmin2::TFormMasterAdmin2(QWidget* parent) : TFormCustomChild(parent) {
  setObjectName(QStringLiteral("FormMasterAdmin2"));
  SetCaption(QStringLiteral("マスターデータ管理"));
  auto* layout = new QVBoxLayout(ClientArea);
  LabelReadOnly = MakeReadOnlyNotice(ClientArea);
  layout->addWidget(LabelReadOnly);
  PageControl = new QTabWidget(ClientArea);
  layout->addWidget(PageControl, 1);
  auto* customers = new QWidget;
  auto* shops = new QWidget;
  PageControl->addTab(customers, QStringLiteral("顧客管理関係"));
  PageControl->addTab(shops, QStringLiteral("店舗管理関係"));
  // NewFrame adds each frame to its sheet's layout, so both sheets need one before the first call.
  new QHBoxLayout(customers);
  new QHBoxLayout(shops);
  // The tags follow the table array, not the order on the sheets: the third frame here has tag 4
  // and so saves to Reason.db under ReasonID. A wrong tag would write items into another list's
  // table.
  AreaListEditor = NewFrame(customers, 1, QStringLiteral("地区"), QStringLiteral("顧客の地区を入力します。"));
  JobListEditor = NewFrame(customers, 2, QStringLiteral("職業"), QStringLiteral("顧客の職業を管理します。"));
  ReasonListEditor = NewFrame(customers, 4, QStringLiteral("来店動機"), QString());
  GenerationListEditor =
      NewFrame(customers, 6, QStringLiteral("年代"), QStringLiteral("顧客の年代を入力します"));
  CostKindEditor = NewFrame(shops, 3, QStringLiteral("経費摘要項目"),
                            QStringLiteral("経費入力時に使用する摘要項目の管理を行います"));
  WeatherListEditor = NewFrame(shops, 5, QStringLiteral("天気"), QString());
  // Keeps the age band at the top of the list from being moved, or displaced by the one below it.
  GenerationListEditor->FixedFirst = true;
  AreaListEditor->OnDeleteItem = [this](QObject*, TNumberedObject* item, const QString&) {
    DeleteArea(item);
  };
}

TFrameNumberedList* TFormMasterAdmin2::NewFrame(QWidget* sheet, int tag, const QString& title,
                                                const QString& hint) {
  auto* frame = new TFrameNumberedList(sheet);
  frame->Tag = tag;
  frame->SetTitle(title);
  if (!hint.isEmpty()) SetControlHint(frame, hint);
  sheet->layout()->addWidget(frame);
  // The frame is captured so that one set of handlers can serve all six lists. The item argument
  // is ignored on adding, as no object exists yet.
  frame->OnAddItem = [this, frame](QObject*, TNumberedObject*, const QString& caption) {
    AddItem(frame, caption);
  };
  frame->OnEditItem = [this, frame](QObject*, TNumberedObject* item, const QString& caption) {
    EditItem(frame, item, caption);
  };
  frame->OnIndexChange = [this, frame](QObject*) { IndexChange(frame); };
  return frame;
}

QList<TFrameNumberedList*> TFormMasterAdmin2::Frames() const {
  return {AreaListEditor,   JobListEditor,     CostKindEditor,
          ReasonListEditor, WeatherListEditor, GenerationListEditor};
}

// The frames keep plain pointers, so the global lists are read again here. A list that is null
// just leaves its frame empty.
void TFormMasterAdmin2::RefreshPage() {
  TFormCustomChild::RefreshPage();
  BindCustomerLists();
  BindShopLists();
}

void TFormMasterAdmin2::BindCustomerLists() {
  AreaListEditor->SetList(AreaList);
  JobListEditor->SetList(JobList);
  ReasonListEditor->SetList(ReasonList);
  GenerationListEditor->SetList(GenerationList);
}

void TFormMasterAdmin2::BindShopLists() {
  CostKindEditor->SetList(CostKindList);
  WeatherListEditor->SetList(WeatherList);
}

void TFormMasterAdmin2::UpdatePage() {
  // Without an Environment the user counts as not being an administrator.
  const bool admin = Environment && Environment->HasRole(akAdmin);
  for (TFrameNumberedList* f : Frames()) f->setEnabled(admin);
  LabelReadOnly->setVisible(!admin);
}

bool TFormMasterAdmin2::Save(TFrameNumberedList* frame, TNumberedObject* item) {
  // This must count as success: IndexChange saves the whole list, and a failure here would report
  // an error at every move of an age band.
  if (frame == GenerationListEditor && item->ID() == 0) return true;  // the built-in band has no row
  const TMasterAdmin2Table& t = MasterAdmin2Tables[frame->Tag];
  return GetDModuleMaster()->SaveNumberedListItem(item, QString::fromLatin1(t.Table),
                                                  QString::fromLatin1(t.IDField)) >= 0;
}

void TFormMasterAdmin2::AddItem(TFrameNumberedList* frame, const QString& caption) {
  TNumberedList* list = frame->List();
  if (!list) return;
  std::unique_ptr<TNumberedObject> item;
  // Age bands need their own class, since a plain numbered object has no ages.
  if (frame == GenerationListEditor)
    item = TGeneration::NewWithID(-1, caption);  // ages 0 to 0
  else
    item = TNumberedObject::NewWithID(-1, caption);
  const TMasterAdmin2Table& t = MasterAdmin2Tables[frame->Tag];
  // A new item needs a result of at least 1, while Save also accepts 0 for an existing one. The
  // list takes ownership only after the save, so on failure the unique_ptr destroys the item and
  // the list is unchanged.
  if (GetDModuleMaster()->SaveNumberedListItem(item.get(), QString::fromLatin1(t.Table),
                                               QString::fromLatin1(t.IDField)) < 1) {
    ShowError(QStringLiteral("保存できませんでした。しばらくしてからもう一度行ってください。"));
    return;
  }
  list->AddItem(item.release(), false);
}

void TFormMasterAdmin2::EditItem(TFrameNumberedList* frame, TNumberedObject* item, const QString& caption) {
  // Refused before the caption is touched, so there is nothing to undo. The IDs matter only
  // together with their frame: ID 1 is an ordinary item in the other lists.
  if ((frame == CostKindEditor && item->ID() == MasterAdmin2BuiltInCostKind) ||
      (frame == GenerationListEditor && item->ID() == 0)) {
    MasterAdmin2Refused();
    return;
  }
  const QString old = item->GetCaption();
  item->SetCaption(caption);
  if (!Save(frame, item)) {
    // The frame redraws from the objects after this handler, so restoring the caption also brings
    // the old name back on screen.
    item->SetCaption(old);
    ShowError(QStringLiteral("保存できませんでした。しばらくしてからもう一度行ってください。"));
  }
}

void TFormMasterAdmin2::DeleteArea(TNumberedObject* item) {
  // The caption stays: slips and customers of the past keep the area's name.
  item->SetEnabled(false);
  // Saving writes the disabled state to the area's row; if that fails, the area is enabled again
  // to match the table.
  if (!Save(AreaListEditor, item)) {
    item->SetEnabled(true);
    ShowError(QStringLiteral("保存できませんでした。しばらくしてからもう一度行ってください。"));
  }
}

void TFormMasterAdmin2::IndexChange(TFrameNumberedList* frame) {
  if (!frame->List()) return;
  bool saved = true;
  // Save stands before "&& saved" so that it runs for every item. If the second of three fails,
  // the third is still written, and one message is shown at the end. The other way round, the
  // first failure would skip all the rest.
  for (TNumberedObject* item : *frame->List()) saved = Save(frame, item) && saved;
  if (!saved)
    ShowError(QStringLiteral("表示順序を保存できませんでした。しばらくしてからもう一度行ってください。"));
}

TFormMasterAdmin2* GetFormMasterAdmin2() {
  static QPointer<TFormMasterAdmin2> page;
  if (!page) page = CreateChildPage<TFormMasterAdmin2>();
  return page;
}
