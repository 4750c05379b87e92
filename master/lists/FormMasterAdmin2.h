#pragma once
// TFormMasterAdmin2 "マスターデータ管理": six numbered-list frames (areas, jobs, expense
// items, visit reasons, weather, age bands) on two sheets; every change is written at once
// to the list's table. Without the master-administration role the frames are disabled and
// the red notice shows.
//
// Deleting an area disables it and keeps its caption, so past data keeps the name. The
// built-in expense item (ID 1) cannot be renamed, and the built-in age band "不明" (ID 0,
// which has no row) can be neither renamed nor moved nor saved.

#include "ui/pages/FormCustomChild.h"

#include "core/model/NumberedObjects.h"

class QLabel;
class QTabWidget;
class TFrameNumberedList;

class TFormMasterAdmin2 : public TFormCustomChild {
  Q_OBJECT
 public:
  explicit TFormMasterAdmin2(QWidget* parent = nullptr);

  void RefreshPage() override;
  void UpdatePage() override;
  void BindCustomerLists();
  void BindShopLists();

  TFrameNumberedList* AreaListEditor = nullptr;
  TFrameNumberedList* JobListEditor = nullptr;
  TFrameNumberedList* CostKindEditor = nullptr;
  TFrameNumberedList* ReasonListEditor = nullptr;
  TFrameNumberedList* WeatherListEditor = nullptr;
  TFrameNumberedList* GenerationListEditor = nullptr;
  QTabWidget* PageControl = nullptr;
  QLabel* LabelReadOnly = nullptr;

 private:
  TFrameNumberedList* NewFrame(QWidget* sheet, int tag, const QString& title, const QString& hint);
  void AddItem(TFrameNumberedList* frame, const QString& caption);
  void EditItem(TFrameNumberedList* frame, TNumberedObject* item, const QString& caption);
  void DeleteArea(TNumberedObject* item);
  void IndexChange(TFrameNumberedList* frame);
  bool Save(TFrameNumberedList* frame, TNumberedObject* item);
  QList<TFrameNumberedList*> Frames() const;
};

TFormMasterAdmin2* GetFormMasterAdmin2();
