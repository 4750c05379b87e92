#pragma once
// TFormSalarySimulation "給与シミュレーション": what one staff member would earn under each
// salary system in use, from the scores of a chosen period (a stored fixed score set, or a
// collection run for the period). One trial slip per salary system, each on its own tab;
// score values can be changed and the slip of the selected tab recalculated. Nothing is
// stored: slips and changed scores live only in the page's own project.
//
// The staff list is taken once, at creation. Loading or collecting scores does not rebuild
// the trial slips; choosing the staff member again does.

#include "ui/pages/FormCustomChild.h"

#include <memory>

class QComboBox;
class QLabel;
class QPainter;
class QRadioButton;
class QSplitter;
class QTabBar;
class QTabWidget;
class TDateTimePicker;
class TQaSalarySlip;
class TQaSalarySlipEditor;
class TQaScore;
class TStringGrid;
class TVesmarSalaryProject;

class TFormSalarySimulation : public TFormCustomChild {
  Q_OBJECT
 public:
  explicit TFormSalarySimulation(QWidget* parent = nullptr);
  ~TFormSalarySimulation() override;

  void FormCreate() override;

  TVesmarSalaryProject* SimProject() const { return FSimProject.get(); }
  // The trial slip of a tab; none outside the tabs.
  TQaSalarySlip* SlipOfTab(int index) const;

  QTabWidget* PageMain = nullptr;
  QWidget* SheetSalary = nullptr;
  QWidget* SheetScore = nullptr;
  QWidget* Panel1 = nullptr;
  QComboBox* ComboStaff = nullptr;
  TXvButton* ButtonReCalc = nullptr;
  QTabBar* TabsTemplates = nullptr;
  QLabel* LabelNoScore = nullptr;
  TStringGrid* GridSalary = nullptr;
  QSplitter* Splitter1 = nullptr;
  TStringGrid* GridStaffScore = nullptr;
  QWidget* Panel2 = nullptr;
  QRadioButton* RadioOpenScore = nullptr;
  QRadioButton* RadioReLoad = nullptr;
  TXvButton* ButtonOpenScore = nullptr;
  QWidget* PanelTerm = nullptr;
  TDateTimePicker* DBoxStartDate = nullptr;
  TDateTimePicker* DBoxEndDate = nullptr;
  TXvButton* ButtonPrevMonth = nullptr;
  TXvButton* ButtonNextMonth = nullptr;
  TXvButton* ButtonThisMonth = nullptr;
  TXvButton* ButtonReloadScore = nullptr;
  TStringGrid* GridScore = nullptr;
  QLabel* LabelStatus = nullptr;

  // Handlers (public for the tests).
  void ComboStaffChange();
  void TabsTemplatesChange();
  void ButtonReCalcClick();
  void RadioOpenScoreClick();
  void ButtonOpenScoreClick();
  void DBoxStartDateCloseUp(TDateTimePicker* sender);
  void ButtonPrevMonthClick(int tag);
  void ButtonReloadScoreClick();

  void InitSimulation();
  void BuildStaffSlips();
  void FillStaffScoreGrid(TQaScore* score);
  void ApplyEditedScores(TQaScore* score);
  void CollectScores();
  void FillScoreGrid();

 private:
  void ShowSelectedSlip();
  void GridScoreDrawCell(QPainter& canvas, int col, int row, const QRect& rect);
  void GridStaffScoreDrawCell(QPainter& canvas, int col, int row, const QRect& rect);
  QList<TQaSalarySlip*> FTabSlips;  // the slip of each tab, in tab order (owned by the project)

  std::unique_ptr<TVesmarSalaryProject> FSimProject;
  TQaSalarySlipEditor* FSlipEditor = nullptr;
  QList<TQaSalarySlip*> FSimTemplates;  // the salary systems in use, not owned
  bool FBuilding = false;
};

TFormSalarySimulation* GetFormSalarySimulation();
