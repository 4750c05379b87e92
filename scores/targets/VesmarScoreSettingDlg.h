#pragma once
// TScoreSettingDlg "成績項目の設定": which of the 67 score items shop targets ("店舗目標") or
// staff targets ("個人目標") show. Execute opens it for one owner kind (its selector is then
// disabled) with the items of that kind's stored choice ticked; OK stores the ticked IDs in
// catalogue order as comma text in [Score] ShopTarget_VisibleItems (kind 0) or
// StaffTarget_VisibleItems (any other kind) of the main INI file and in the settings object,
// so every score sheet made afterwards shows them. None ticked stores an empty text, which
// shows every item again. Cancel stores nothing.

#include "ui/controls/CustomSmallDlg.h"

#include <cstdint>
#include <memory>

class QComboBox;
class QLabel;
class QListWidget;
class TVesmarScore;

class TScoreSettingDlg : public TCustomSmallDlg {
  Q_OBJECT
 public:
  explicit TScoreSettingDlg(QWidget* parent = nullptr);
  ~TScoreSettingDlg() override;

  // Shows the choice of that owner kind; true when closed with OK and the choice stored.
  bool Execute(uint8_t ownerType);
  // The IDs of the ticked entries in list order, as comma text.
  QString CheckedIDs() const;

  QLabel* Label1 = nullptr;
  QComboBox* ComboOwnerType = nullptr;
  QListWidget* CLBoxScore = nullptr;
  TXvButton* ButtonCheckAll = nullptr;
  TXvButton* ButtonUnCheckAll = nullptr;

  void ComboOwnerTypeChange();
  void ButtonCheckAllClick(TXvButton* sender);

 protected:
  void FormCreate() override;

 private:
  void ShowList();
  void StoreChoice();

  std::unique_ptr<TVesmarScore> FScore;
};

TScoreSettingDlg* GetScoreSettingDlg();
