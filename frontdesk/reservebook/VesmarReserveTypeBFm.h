#pragma once
// TFormReserveTypeB ("予約一覧"): the reservation book of one day by groups ([Reserve]
// TableType 1). One tab per reservation group; under it a grid with [Reserve] RowsPerTime
// rows per time slot, one reservation per row, in time order. A reservation that finds no
// free row of its slot is not shown (it stays in DayReserves and in the tables). A visit
// writes an in-shop slip for the reservation's staff member and deletes the reservation.
//
// The lock-folder watch and the deferred reload are those of ReserveBookPage.h; the
// customer-editor hook works as in the book by staff (VesmarReserveFm.h).

#include "frontdesk/reserve/VesmarReserveClasses.h"
#include "frontdesk/reservebook/ReserveBookPage.h"
#include "ui/controls/StringGrid.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QTabBar>
#include <QTabWidget>

#include <functional>


class TFormReserveTypeB : public TReserveBookPage {
  Q_OBJECT
 public:
  explicit TFormReserveTypeB(QWidget* parent = nullptr);

  TXvButton* ButtonAdd = nullptr;
  TXvButton* ButtonDelete = nullptr;
  TXvButton* ButtonEdit = nullptr;
  TXvButton* ButtonConfig = nullptr;
  TXvButton* ButtonNow = nullptr;
  TXvButton* ButtonNextDay = nullptr;
  TXvButton* ButtonPrevDay = nullptr;
  QComboBox* ComboTime = nullptr;
  QTabWidget* PageControl = nullptr;
  QWidget* PanelGroups = nullptr;  // the tabs with the member label and the grid
  QTabBar* TabGroups = nullptr;
  QLabel* LabelMembers = nullptr;
  TStringGrid* GridReserve = nullptr;

  std::function<void(QWidget* backPage)> OnShowConfig;
  std::function<void()> OnShowFront;

  void Reload();
  void BuildGrid();
  void FillGroupTabs();
  void FillGroupGrid();
  void FillRow(int row, const TReserveItem* reserve);
  int FindRowOfTime(bool onlyFree, TDateTime time) const;
  TReserveGroup* SelectedGroup() const;
  TReserveItem* SelectedReserve() const override;
  TDateTime GetSelectedTime() const;
  bool SelectReserveRow(const TReserveItem* reserve);
  void ShowGroupOf(const TReserveItem* reserve);
  void FormCreate() override;

  void ButtonAddClick();
  void ButtonDeleteClick();
  void ButtonEditClick();
  void ButtonNowClick();

 protected:
  void ReloadBook() override { Reload(); }

 private:
  void DrawCell(QPainter& canvas, int col, int row, const QRect& rect);
};

TFormReserveTypeB* GetFormReserveTypeB();
