#pragma once
// The log viewer of the caller-ID monitor: one row per log line, split at blanks, with an
// icon per kind ("ポート接続" 0, "ポート切断" 1, "電話着信" 2, "エラー" 4, any other 5).

#include "platform/rtl/StringList.h"

#include <QIcon>
#include <QList>
#include <QStringList>
#include <QWidget>

class QLabel;
class QMenu;
class QStatusBar;
class QTableView;
class TLogViewerModel;

// One row as the list shows it: the date, the further parts (time, kind, content, further
// words) and the icon; empty for a line of two parts or fewer.
struct TLogViewRow {
  QString Caption;
  QStringList SubItems;
  int ImageIndex = -1;
};

class TLogViewer : public QWidget {
  Q_OBJECT
 public:
  explicit TLogViewer(QWidget* parent = nullptr);
  ~TLogViewer() override;

  void ShowLog(const QString& fileName);
  void LoadLog();
  TLogViewRow ListVLogData(int row) const;
  int RowCount() const { return FLines.Count(); }
  const QString& FileName() const { return FFileName; }
  QString CountText() const;
  QIcon RowIcon(int imageIndex) const;

  void N4Click();
  void N5Click();

  QTableView* ListVLog = nullptr;
  QStatusBar* StatusBar1 = nullptr;
  QLabel* StatusPanel0 = nullptr;
  QLabel* StatusPanel1 = nullptr;
  QMenu* PopupMenu1 = nullptr;

 private:
  QString FFileName;
  TStringList FLines;
  TLogViewerModel* FModel = nullptr;
};

// The viewer, made on first use and kept.
TLogViewer* GetLogViewer();
// Frees the viewer (tests).
void ResetLogViewer();
