#pragma once
// TRankingCrewConfigDlg "設定" of the staff MVP sheet: the score items ranked ("成績項目",
// CLBoxFields: the fields of "~Ranking_Crew.db" from 店舗名 on, checked when [RankingCrew]
// Fields is empty or names them) and the staff members left out ("無視するスタッフ",
// LBoxIgnoreStaffs: the staff master's members of [RankingCrew] IgnoreStaffs; "追加" picks one
// with the staff dialog, "削除" takes the selected one out). It edits a copy of the settings
// record: OK stores Fields (empty when every entry is checked) and IgnoreStaffs (the listed
// IDs), copies the record into the settings and writes the section; Cancel writes nothing.
// A missing table (the sheet not built yet in this run) is made empty, so the items still
// show.

#include "core/settings/EnvironmentRecords.h"
#include "ui/controls/CustomSmallDlg.h"

class QLabel;
class QListWidget;
class TStaff;

class TRankingCrewConfigDlg : public TCustomSmallDlg {
  Q_OBJECT
 public:
  explicit TRankingCrewConfigDlg(QWidget* parent = nullptr);

  // True when closed with OK; the settings are then saved.
  bool Execute();
  void LoadControls();
  void StoreControls();
  void ButtonAddClick();
  void ButtonDelClick();
  // The listed staff member of a row of LBoxIgnoreStaffs.
  TStaff* ListedStaff(int row) const;

  const TRankingCrewEnv& Param() const { return FParam; }

  QLabel* LabelFields = nullptr;
  QListWidget* CLBoxFields = nullptr;
  QLabel* LabelIgnoreStaffs = nullptr;
  QListWidget* LBoxIgnoreStaffs = nullptr;
  TXvButton* ButtonAdd = nullptr;
  TXvButton* ButtonDel = nullptr;

 protected:
  void FormCreate() override;

 private:
  TRankingCrewEnv FParam;
};

TRankingCrewConfigDlg* GetRankingCrewConfigDlg();
