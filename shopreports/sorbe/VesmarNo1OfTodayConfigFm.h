#pragma once
// TNo1OfTodayConfigDlg "本日のNO1環境設定": the settings of today's No.1 bulletin ([No1OfToday]):
// the large technique categories counted as cut, colour and perm, the colours of the banner,
// the shop names and the date, the picture of the printed header and whether it is fitted
// to its box. The dialog works on a copy; OK stores the copy and writes the section, Cancel
// (or Escape, or the close box) leaves the settings and the INI file as they were.

#include "core/settings/EnvironmentRecords.h"
#include "ui/controls/CustomSmallDlg.h"

class QCheckBox;
class QComboBox;
class QLabel;

class TNo1OfTodayConfigDlg : public TCustomSmallDlg {
  Q_OBJECT
 public:
  explicit TNo1OfTodayConfigDlg(QWidget* parent = nullptr);

  QComboBox* ComboCutLargeCategory = nullptr;    // Tag 1
  QComboBox* ComboColorLargeCategory = nullptr;  // Tag 2
  QComboBox* ComboPermLargeCategory = nullptr;   // Tag 3
  QLabel* LabelNo1Title = nullptr;
  QLabel* LabelShop = nullptr;
  QLabel* LabelDate = nullptr;
  TXvButton* ButtonBrowseTitleColor = nullptr;  // Tag 1
  TXvButton* ButtonBrowseShopColor = nullptr;   // Tag 2
  TXvButton* ButtonBrowseDateColor = nullptr;   // Tag 3
  QLabel* LabelGraphicFile = nullptr;
  QLabel* ImagePreview = nullptr;
  TXvButton* ButtonBrowseFile = nullptr;
  QCheckBox* CBoxStretch = nullptr;

  bool Execute();
  void FillCategoryCombos();
  void ShowSettings();
  const TNo1OfTodayEnv& WorkingCopy() const { return FEnv; }

  void ButtonBrowseFileClick();
  void CBoxStretchClick();
  void ComboCutLargeCategoryChange(QComboBox* Sender, int tag);
  void ButtonBrowseTitleColorClick(int tag);

 protected:
  void FormCreate() override;

 private:
  TNo1OfTodayEnv FEnv;
  bool FShowing = false;
};

TNo1OfTodayConfigDlg* GetNo1OfTodayConfigDlg();
