#pragma once
// Works (units of staff work that score points, money or time), the approaches a staff
// member made during a visit (menus and retail items suggested), and the technique details
// of a treatment per technical category (liquids, waiting times, rods, memo phrases, cut
// styles).
#include "core/model/MenuClasses.h"
#include "core/model/NumberedObjects.h"
#include "platform/rtl/Currency.h"

#include <QString>

#include <memory>

class TStaff;

// ---- works --------------------------------------------------------------------------------

class TVesmarWork : public TNumberedObject {
  VESMAR_NUMBERED_CLASS(TVesmarWork)
 public:
  // The defaults; SortIndex takes the ID the work has at that moment (0).
  void Create() override;
  void Assign(const TNumberedObject* source) override;

  Currency Price;
  int32_t Minutes = 0;
  float Point = 1.0f;
  TVesmarCategory* Category = nullptr;  // from TechCategoryList
  TVisitType* VisitType = nullptr;
};

// 0 "ポイント", 1 "金額", 2 "時間", other an empty text.
QString GetWorkUnitName(int unit);

class TVesmarStaffWork : public TVesmarWork {
  VESMAR_NUMBERED_CLASS(TVesmarStaffWork)
 public:
  // A staff work filled from the given work.
  static std::unique_ptr<TVesmarStaffWork> NewFromWork(const TVesmarWork* work);
  virtual void CreateFromWork(const TVesmarWork* work);
  void Assign(const TNumberedObject* source) override;

  TStaff* Staff = nullptr;
};

class TVesmarWorkList : public TTypedNumberedList<TVesmarWork> {
 public:
  using TNumberedList::Sort;
  using TTypedNumberedList::TTypedNumberedList;
  // SortIndex, then ID, ascending.
  void Sort();
};

class TVesmarStaffWorkList : public TTypedNumberedList<TVesmarStaffWork> {
 public:
  TVesmarStaffWorkList() : TTypedNumberedList(true) {}
  // One staff work per work, in order.
  explicit TVesmarStaffWorkList(const TVesmarWorkList* works);
  void ClearStaff();
};

class TVesmarWorkCategory : public TNumberedObject {
  VESMAR_NUMBERED_CLASS(TVesmarWorkCategory)
 public:
  static std::unique_ptr<TVesmarWorkCategory> NewForCategory(TVesmarCategory* category);
  ~TVesmarWorkCategory() override;
  void Create() override;
  // With a category its ID and caption, without one the caption "未分類".
  virtual void CreateForCategory(TVesmarCategory* category);

  TVesmarCategory* Category = nullptr;
  TVesmarWorkList* Works() const { return FWorks.get(); }  // not owning

 private:
  std::unique_ptr<TVesmarWorkList> FWorks;
};

class TVesmarWorkCategoryList : public TTypedNumberedList<TVesmarWorkCategory> {
 public:
  TVesmarWorkCategoryList() : TTypedNumberedList(true) {}
  // One entry per category, then one for UnclassifiedTechCategory (DefaultCategory);
  // returns the entries made from the list.
  int BuildCategories(const TVesmarCategoryList* categories);
  // Places every work under the entry of its category (no duplicate IDs); works without
  // category go to DefaultCategory. Returns the works placed under their own category.
  int AssignWorks(const TVesmarWorkList* works);
  int Build(const TVesmarCategoryList* categories, const TVesmarWorkList* works);

  TVesmarWorkCategory* DefaultCategory = nullptr;
};

class TVesmarWorkGroup : public TNumberedObject {
  VESMAR_NUMBERED_CLASS(TVesmarWorkGroup)
 public:
  ~TVesmarWorkGroup() override;
  void Create() override;
  void Assign(const TNumberedObject* source) override;
  TVesmarWorkList* Works() const { return FWorks.get(); }  // not owning

 private:
  std::unique_ptr<TVesmarWorkList> FWorks;
};

class TVesmarWorkGroupList : public TTypedNumberedList<TVesmarWorkGroup> {
 public:
  using TTypedNumberedList::TTypedNumberedList;
  // The first group holding a work of that ID; nil when none.
  TVesmarWorkGroup* FindGroupOfWork(int workID) const;
};

extern TVesmarWorkList* WorkList;                  // owning; sorted after loading
extern TVesmarWorkCategoryList* WorkCategoryList;  // owning
extern TVesmarWorkGroupList* WorkGroupList;        // owning
extern TVesmarWorkList* UngroupedWorkList;         // not owning
// Refills UngroupedWorkList with the works of WorkList that are in no group; gives the count.
int RebuildUngroupedWorks();

// ---- approaches ---------------------------------------------------------------------------

class TVesmarApproachItem : public TNumberedObject {
  VESMAR_NUMBERED_CLASS(TVesmarApproachItem)
 public:
  static std::unique_ptr<TVesmarApproachItem> NewForMenuItem(TVesmarMenuItem* menuItem);
  void Create() override;
  // Create, then the menu item; ApSales starts at its price.
  virtual void CreateForMenuItem(TVesmarMenuItem* menuItem);
  void Assign(const TNumberedObject* source) override;
  // "<category>アプローチ" for a technical menu ("未分類" without category),
  // "商品アプローチ" for a retail item, empty without menu item.
  QString GetCaption() const override;

  TVesmarMenuItem* MenuItem = nullptr;
  TStaff* Staff = nullptr;
  Currency ApSales;
  int32_t ApCount = 1;
};

class TVesmarApproachList : public TTypedNumberedList<TVesmarApproachItem> {
 public:
  TVesmarApproachList() : TTypedNumberedList(true) {}
  TVesmarApproachItem* AddMenuItem(TVesmarMenuItem* menuItem);
  // One approach per member menu of the set; gives how many.
  int AddMenuItems(const TVesmarSetMenu* setMenu);
  TVesmarApproachItem* FindByMenuItem(const TVesmarMenuItem* menuItem) const;
  TVesmarApproachItem* FindByMenu(int itemType, int menuID) const;
};

// ---- technique details --------------------------------------------------------------------

class TVesmarTechDetailItem : public TNumberedObject {
  VESMAR_NUMBERED_CLASS(TVesmarTechDetailItem)
 public:
  void Create() override;
  void Assign(const TNumberedObject* source) override;

  TNumberedObject* Place = nullptr;  // head place (column PlaceID)
  TNumberedObject* Style = nullptr;  // style (column StyleID)
  TNumberedObject* Tool = nullptr;   // retail item, rod, waiting time, memo or style (ToolID)
  TStaff* Staff = nullptr;           // (column StaffID)
  int32_t Number = 0;                // the slip editor's own number
  int32_t Value = 0;
  QString Memo;
};

class TVesmarTechDetailItemList : public TTypedNumberedList<TVesmarTechDetailItem> {
 public:
  TVesmarTechDetailItemList() : TTypedNumberedList(true) {}
};

class TVesmarTechDetailCategory : public TNumberedObject {
  VESMAR_NUMBERED_CLASS(TVesmarTechDetailCategory)
 public:
  enum : uint8_t { ufLiquid = 1, ufWait = 2, ufRod = 4, ufMemo = 8, ufCutStyle = 16 };
  ~TVesmarTechDetailCategory() override;
  void Create() override;
  void Assign(const TNumberedObject* source) override;

  // Nil for a nil entry; else a new item with Tool = the entry, appended and returned.
  TVesmarTechDetailItem* AddLiquid(TNumberedObject* entry);
  TVesmarTechDetailItem* AddWait(TNumberedObject* entry);
  TVesmarTechDetailItem* AddRod(TNumberedObject* entry);
  TVesmarTechDetailItem* AddStyle(TNumberedObject* entry);
  // As the others, and the entry's caption becomes the item's Memo.
  TVesmarTechDetailItem* AddMemo(TNumberedObject* entry);

  TVesmarTechDetailItemList* Waits() const { return FWaits.get(); }
  TVesmarTechDetailItemList* Liquids() const { return FLiquids.get(); }
  TVesmarTechDetailItemList* Rods() const { return FRods.get(); }
  TVesmarTechDetailItemList* Memos() const { return FMemos.get(); }
  uint8_t UseFlags = ufLiquid | ufWait | ufMemo;
  TVesmarTechDetailItemList* Styles() const { return FStyles.get(); }
  TVesmarCategory* DefCategoryOfLiquid = nullptr;

 private:
  std::unique_ptr<TVesmarTechDetailItemList> FWaits, FLiquids, FRods, FMemos, FStyles;
};

class TVesmarTechDetail : public TNumberedObject {
  VESMAR_NUMBERED_CLASS(TVesmarTechDetail)
 public:
  ~TVesmarTechDetail() override;
  void Create() override;
  void Assign(const TNumberedObject* source) override;

  TVesmarTechDetailCategory* GetCategory(int index) const;
  // Appends the category; the detail owns it.
  TVesmarTechDetailCategory* AddCategory(TVesmarTechDetailCategory* category);
  TVesmarTechDetailCategory* FindCategoryByID(int id) const;
  int GetCategoryCount() const;
  void ClearCategories();
  // Replaces the categories by copies of the other's.
  void AssignCategories(const TVesmarTechDetail* other);

 private:
  std::unique_ptr<TTypedNumberedList<TVesmarTechDetailCategory>> FCategories;
};

extern TVesmarTechDetail* TechDetailMaster;
extern TNumberedList* HeadPlaceList;
extern TNumberedList* StyleList;
extern TNumberedList* RodList;
extern TNumberedList* WaitList;
extern TNumberedList* TechMemoList;
