#pragma once
// The program's change history and the version dialog.
//
// VersionHistory.xml (program folder; the root element may have any name): one
// <VersionHistory version="1.2.3" company="3,7"> per version with <Update> (the release date
// in the short date format), <Summary> and <UpdatePoint updatetype="UPGRADE" company="...">
// children. An element whose company list does not hold [General] CompanyID is left out (an
// entry that is no number counts as 0); without the attribute it counts for every company.
// The update types are "BUGFIXSMALL" 2, "BUGFIXLARGE" 3, "UPGRADE" 4 (in any case), else 1.
// The file is read with Qt's DOM, without external entities.
//
// TFormVersionHistory "プログラム更新履歴" shows the whole history (newest first) and the
// changes from the previous version to the current one; TVersionDlg "バージョン情報" the
// installed programs and the PC's facts.

#include "platform/rtl/DateUtils.h"
#include "ui/controls/CustomSmallDlg.h"
#include "ui/pages/FormCustomChild.h"

#include <QFrame>
#include <QString>

#include <memory>
#include <vector>

class QLabel;
class QListWidget;
class QTabWidget;
class QTreeWidget;

struct TVesmarVersionUpdatePoint {
  int ID = 1;  // the update type, 1 to 4
  QString Caption;
};

class TVesmarVersionHistory {
 public:
  int ID = 0;  // VersionToNumber of the version text
  QString Version;
  TDateTime UpdateDate = 0;  // 0 when none
  QString Summary;
  std::vector<TVesmarVersionUpdatePoint> UpdatePoints;
  // The version text, with "（yyyy年mm月dd日）" when the date is set.
  QString GetCaption() const;
};

class TVesmarVersionHistoryList {
 public:
  // Clears the list and reads the file; false when it cannot be read as XML.
  bool LoadFromFile(const QString& fileName, int companyID);
  void SortNewestFirst();
  int Count() const { return static_cast<int>(FItems.size()); }
  const TVesmarVersionHistory* operator[](int index) const { return FItems[static_cast<size_t>(index)].get(); }
  void Clear() { FItems.clear(); }

 private:
  std::vector<std::unique_ptr<TVesmarVersionHistory>> FItems;
};

// "BUGFIXSMALL" 2, "BUGFIXLARGE" 3, "UPGRADE" 4, else 1.
int VersionUpdateType(const QString& attribute);
// True when the comma text is empty (the attribute missing) or holds the company.
bool VersionCompanyMatches(const QString& companyAttribute, bool present, int companyID);

class TFormVersionHistory : public TFormCustomChild {
  Q_OBJECT
 public:
  explicit TFormVersionHistory(QWidget* parent = nullptr);

  TXvButton* ButtonReload = nullptr;  // "再読込"
  QTabWidget* PageControl = nullptr;
  QTreeWidget* TreeVHistory = nullptr;
  QListWidget* ListVLatest = nullptr;
  QLabel* LabelVerTo = nullptr;
  QLabel* LabelVersions = nullptr;
  TVesmarVersionHistoryList History;

  // The three versions: current, at the previous start, previous.
  QString CurrentVersion;
  QString LastVersion;
  QString PreVersion;

  void LoadHistory();
  void FormCreate() override;
};

TFormVersionHistory* GetFormVersionHistory();

// One program file of the version dialog.
class TFrameFileInfo : public QFrame {
  Q_OBJECT
 public:
  explicit TFrameFileInfo(QWidget* parent = nullptr);
  QLabel* LabelCaption = nullptr;
  QLabel* LabelDescription = nullptr;
  QLabel* LabelFile = nullptr;
  QLabel* ImageIcon = nullptr;
  void Setup(const QString& caption, const QString& fileName, bool showWhenMissing, const QString& description);
};

class TVersionDlg : public TCustomSmallDlg {
  Q_OBJECT
 public:
  explicit TVersionDlg(QWidget* parent = nullptr);
  QLabel* LabelProduct = nullptr;
  QLabel* TitleVersion = nullptr;  // "バージョン情報"
  QLabel* TitleSystem = nullptr;   // "システム情報"
  QWidget* PanelVersion = nullptr;
  QWidget* PanelSystem = nullptr;
  std::vector<TFrameFileInfo*> Frames;  // main program, receiver, repair, card, camera
  QLabel* LabelSystem = nullptr;
  void Fill();
  void SelectPage(int index);
  bool Execute();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
};

TVersionDlg* GetVersionDlg();
