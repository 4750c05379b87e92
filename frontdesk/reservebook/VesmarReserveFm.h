#pragma once
// TFormReserve ("予約一覧"): the reservation book of one day by staff ([Reserve] TableType 0).
// The book grid has one row per time slot (from row 2) and, per staff member who takes
// reservations, MaxCount columns; each enabled visit type of a reservation fills the rows of
// its minutes in the first free column of its main staff member, the next visit type starting
// where the previous one ended. A reservation that finds no row, no staff column or no free
// column stays in DayReserves unplaced: the warning label counts it and the list shows it in
// red with the reasons. Under the book the count grid shows per staff member and slot how many
// reservations there are, without a limit (the reservation dialog draws the same grid).
//
// A visit is made only on the reservation's own day: a new in-shop slip filled from the
// reservation with status 1, FrontNeedsReload set, the reservation kept as visited.
//
// Keeping in step with the other PCs: the lock-folder watch of ReserveBookPage.h reloads the
// day. This PC's own saves record the value they raised, so they cause no reload.
//
// The customer editor and the campaign editor of the direct mail come with their parts,
// which fill OnEditCustomer and OnMakeDM; while a hook is empty its button is disabled and
// its hint says why (UpdateHookButtons after setting one).

#include "frontdesk/reserve/VesmarReserveClasses.h"
#include "frontdesk/staffplan/VesmarTimeCards.h"
#include "frontdesk/reservebook/ReserveBookPage.h"
#include "ui/controls/StringGrid.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QTabWidget>

#include <functional>
#include <memory>
#include <vector>

class QTableWidget;

class TFormReserve : public TReserveBookPage {
  Q_OBJECT
 public:
  using TReserveSelectEvent = std::function<void(QObject* Sender, TVesmarSlip* Slip)>;
  explicit TFormReserve(QWidget* parent = nullptr);
  ~TFormReserve() override;

  TXvButton* ButtonAdd = nullptr;       // "予約追加"
  TXvButton* ButtonDelete = nullptr;    // "予約取消"
  TXvButton* ButtonEdit = nullptr;      // "編集・来店"
  TXvButton* ButtonConfig = nullptr;    // "予約設定"
  TXvButton* ButtonDM = nullptr;        // "DM作成"
  TXvButton* ButtonNow = nullptr;       // "現在時刻"
  TXvButton* ButtonNextDay = nullptr;
  TXvButton* ButtonPrevDay = nullptr;
  TXvButton* ButtonPrevStaff = nullptr;
  TXvButton* ButtonNextStaff = nullptr;
  QComboBox* ComboTime = nullptr;
  QTabWidget* PageControl = nullptr;
  QWidget* SheetBook = nullptr;  // "予約表"
  QWidget* SheetList = nullptr;  // "予約一覧"
  TStringGrid* GridReserve = nullptr;
  TStringGrid* GridCount = nullptr;
  TStringGrid* GridList = nullptr;
  QLabel* LabelWarning = nullptr;
  QLabel* LabelNoColumns = nullptr;  // shown while no staff member has a reservation column

  TReserveSelectEvent OnReserveSelect;
  // Hooks of pages of other parts (empty: the step does nothing).
  std::function<void(QWidget* backPage)> OnShowConfig;      // the settings page
  std::function<void()> OnShowFront;                        // the reception page after a visit
  // The direct-mail campaign of the day's customers: the caption and copies of the customers
  // (the caller owns neither); the campaign editor and its save belong to the mail part.
  std::function<void(const QString& caption, const std::vector<const TCustomer*>& customers)> OnMakeDM;
  void UpdateHookButtons() override;
  bool UsesCustomerTool() const override { return true; }

  void ReloadDay();
  void RebuildAll();
  void BuildGrid();
  int RowOfTime(TDateTime time) const;
  int FindFreeColumn(const TStaff* staff, int firstRow, int lastRow) const;
  // The number of unplaced visit types.
  int PlaceReserves();
  void FillList();
  TColor GetReserveColor(const TReserveItem* reserve) const;
  bool StaffWorking(const TReservePermission* permission) const;

  TReserveItem* SelectedReserve() const override;
  TDateTime GetSelectedTime() const;
  TStaff* GetSelectedStaff() const;
  void SelectCell(int col, int row);
  void ScrollToReserve(const TReserveItem* reserve);
  void MoveStaff(int step);
  void FormCreate() override;
  // "yyyy年m月d日(ddd)の予約客へのDM" of the shown date.
  QString DMCaption() const;

  void ButtonAddClick();
  void ButtonDeleteClick();
  void ButtonEditClick();
  void ButtonDMClick();
  void ButtonNowClick();
  // The slot that holds the time becomes the top and selected row (after the last slot, the last).
  void ScrollToTime(TDateTime time) override;
  void AddReserveForCustomer(const TCustomer* customer);
  // The visit of a reservation: refused on another day (false); else a new in-shop slip.
  bool VisitReserve(TReserveItem* reserve);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void ReloadBook() override { ReloadDay(); }

 private:
  // The dialog on a new reservation; on OK it is saved and, on the shown day, placed.
  void ExecuteNewReserve(std::unique_ptr<TReserveItem> reserve);
  void DrawReserveCell(QPainter& canvas, int col, int row, const QRect& rect);
  void DrawListCell(QPainter& canvas, int col, int row, const QRect& rect);
  std::unique_ptr<TDailyStaffSchedule> FDaySchedule;
};

TFormReserve* GetFormReserve();

// The count grid of the day in ReserveTimes, ReservePermissions and DayReserves (the book
// and the reservation dialog draw it alike).
void BuildReserveCountGrid(TStringGrid* grid);
void FillReserveCountGrid(TStringGrid* grid);
// The same into the reservation dialog's table (read-only, coloured as the book's).
void PrepareReserveCountTable(QTableWidget* grid);
// The colour of a count cell: free = MaxCount - count; 1 $00FFFF, 2 $FF0000, 3 and more
// white, none or less $0000FF.
TColor ReserveCountColor(int maxCount, int count);
// The slip of a reservation's visit, not stored: the customer's previous visits handed over,
// then every visit type with its booked staff and nomination (byStaff false, the staff book)
// or the reservation's one staff member (the group book); a visit type booked without staff
// keeps the previous visit's staff. A customer not registered yet gets a new customer number,
// which the slip keeps.
std::unique_ptr<TVesmarSlip> MakeVisitSlipOfReserve(const TReserveItem* reserve, bool byStaff);
// That slip stored as an in-shop slip (status 1, a new slip). Gives the slip number
// (FrontNeedsReload set) or -1 when it was not stored. Every road that checks a reserved
// customer in (the books, the reservation list, the reception page) goes through here.
int SaveVisitSlipOfReserve(const TReserveItem* reserve, bool byStaff);
// Full name, or the kana name when the full name is blank.
QString ReserveDisplayName(const TCustomer* customer);
// Rows of a visit type of the minutes: ceil(minutes / span), 1 when span <= 0.
int ReserveRowsOfMinutes(int minutes, int span);
