#pragma once
// TTargetEditor "目標設定": one month's target of a shop or of a staff member, entered item by
// item in a grid (カテゴリ / 項目 / 目標), beside a reference target: the previous month's, the
// same month of last year, or that of a month chosen from the month menu. The reference can be
// copied as it is, or raised by a percentage, into the target. The dialog also sets the input
// status and the tax mode of the amounts. It never writes to the database: the caller loads
// the target before and saves it after (the monthly target list).
//
// Typed values: full-width characters are read as half-width, "," and the yen sign are
// dropped, an empty cell counts as 0; an integer item takes the number rounded to the
// nearest integer (halves to even), a money item rounded to four decimals. A text that is no
// number, or a number the item cannot hold, is refused with a message and the item keeps its
// value. The nine computed items (客単価, 総客単価, パーヘッド, the five shares of 客数 and
// 材料比率) follow every change of any sheet the dialog holds; a zero divisor gives 0.
//
// Opening sets the status to "入力中"; OK asks whether the target is "入力済み" unless it is.
// The dialog can be changed only where [Target] InputByShop (on: the shop role "店舗機能",
// off: the master administration role "マスター管理") allows; elsewhere it is read-only and
// Execute gives false.

#include "ui/controls/CustomSmallDlg.h"

#include <QString>

#include <array>
#include <cstdint>
#include <memory>

class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QMenu;
class QSplitter;
class QTabBar;
class QTabWidget;
class TShop;
class TStaff;
class TStringGrid;
class TVesmarGeneralItem;
class TVesmarScore;
class TXvSpinEdit;

// The category of a score item by its ID: 11-20 "全般", 21-40 "顧客種別", 41-60 "技術別",
// 61-70 "再来率", 71-90 "アプローチ", 91-100 "作業", 101-110 "広告など", 111-120 "経費など",
// others empty.
QString GetTargetCategoryName(int itemID);
// The number a typed target stands for (see above); false when the text is no number.
bool TargetTextToNumber(const QString& text, double& value);

class TTargetEditor : public TCustomSmallDlg {
  Q_OBJECT
 public:
  explicit TTargetEditor(QWidget* parent = nullptr);
  ~TTargetEditor() override;

  // Edits a copy of the score (its ID the year-month key, its owner kind, caption and values
  // set by the caller); true on OK, and only then the score is overwritten by the edit.
  bool Execute(TVesmarScore* score);
  void SetReadOnly(bool value) override;

  TShop* Shop = nullptr;    // the target's shop (also for a staff member's target)
  TStaff* Staff = nullptr;  // the staff member; nil for a shop target

  TVesmarScore* Target() const { return FTarget.get(); }
  // The reference sheet of a tab (0 previous month, 1 last year, 2 the chosen month).
  TVesmarScore* Refer(int tab) const { return FRefers[static_cast<size_t>(tab)].get(); }

  // The rules, on any sheet: the computed items from their sources; a number stored into an
  // item by its value type (false, nothing changed, when the item cannot hold it); every
  // item's value raised by rate percent.
  static void ScoreChanged(TVesmarScore* score);
  static bool SetItemValue(TVesmarGeneralItem* item, double value);
  static void ApplyIncrease(TVesmarScore* score, int rate);

  QComboBox* ComboStatus = nullptr;
  TXvButton* ButtonSetting = nullptr;
  QTabWidget* PageControl = nullptr;
  QWidget* SheetGrid = nullptr;
  QSplitter* Splitter1 = nullptr;
  QLabel* LabelTarget = nullptr;
  TStringGrid* GridTarget = nullptr;
  QLabel* LabelTaxTypeCaption = nullptr;
  QComboBox* ComboTaxType = nullptr;
  QTabBar* TabsRefer = nullptr;
  QLabel* LabelReferInfo = nullptr;
  TStringGrid* GridRefer = nullptr;
  TXvButton* ButtonReloadRefer = nullptr;
  TXvButton* ButtonCopyFromRefer = nullptr;
  QGroupBox* GroupUpAdd = nullptr;
  TXvSpinEdit* SBoxUpRate = nullptr;
  TXvButton* ButtonUpCopyFromRefer = nullptr;
  QCheckBox* CBoxSyncGrid = nullptr;
  TXvButton* ButtonSelectMonth = nullptr;
  QMenu* PopupMonth = nullptr;

  void ComboStatusChange();
  void ComboTaxTypeChange();
  void ButtonOKClick();
  void ButtonReloadReferClick();
  void ButtonCopyFromReferClick();
  void ButtonUpCopyFromReferClick();
  void TabsReferChange();
  void ButtonSettingClick();
  void MonthMenuClick(QAction* item);
  // The month the third tab reads (the first day as "yyyy/mm/dd", the button's hint).
  const QString& ChosenMonthHint() const { return FChosenMonthHint; }

 protected:
  void FormCreate() override;
  void FormActivate() override;

 private:
  void FillSelectors();
  void SetTarget(TVesmarScore* score);
  void ShowTarget();
  void ShowRefer();
  void FillScoreGrid(TVesmarScore* score, TStringGrid* grid);
  void FillScoreRow(TStringGrid* grid, int row);
  void RefreshComputedRows();
  void BuildMonthMenu(int year);
  void LoadRefer(int tab, int year, int month);
  void CopyFromRefer(int rate);
  bool CanEditCell(int col, int row) const;
  void UpdateEditing(int col, int row);
  void GridTargetSetEditText(int col, int row, const QString& value);
  void DrawScoreCell(TStringGrid* grid, class QPainter& canvas, int col, int row, const QRect& rect);
  void GridTopLeftChanged(TStringGrid* grid);

  std::unique_ptr<TVesmarScore> FTarget;
  std::array<std::unique_ptr<TVesmarScore>, 3> FRefers;
  QString FChosenMonthHint;
  bool FFirstActivate = false;
  bool FSyncing = false;
};

TTargetEditor* GetTargetEditor();
