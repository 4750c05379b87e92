#pragma once
// TSendDlg: the one dialog that makes and sends a PC's archives: the update data of a
// period, the master data and a full backup. A run extracts the data (TDModuleCommunicate),
// packs an LHA archive, appends its server path to the download list, optionally uploads it
// to the head-office FTP server into "Customers/Customer_<company>/<folder>", and keeps a
// log of every step; the log goes to "Log_Send.db" (and, for a backup, Backup.log).
//
// A backup packs the data folder's database from a consistent copy taken with the engine's
// online backup while other PCs go on saving (DbSnapshot.h), checked with the quick check
// before the archive is made; the result says so, and a copy that fails the check makes no
// backup (the message tells the staff to restore an earlier one). Archives are packed in
// chunks, so a database of any size takes little memory.
//
// A failed upload leaves "再試行" on the OK button; the retry makes a new archive under a
// new time stamp. The whole-table counters of Vesmar_R.ini are lowered only after an upload
// that succeeded. Without a server in [FTP] ServerName a run makes its archive and sends
// nothing: the dialog says where the server is set (the backup at shut-down, whose dialog
// closes by itself, says it once in a message).
//
// The master data may carry the date-wise ranking tables rebuilt first ("ランキングデータを
// 含める", shown with [Ranking] UseGlobalRanking and RankingMaster): the rebuild belongs to the
// back office, above this folder, and reaches the dialog as its ranking builder, which the
// shell installs at start. Without a builder the box is shown disabled, with a hint.
//
// With [GVXRanking] Enabled a run also makes the partner organisation's upload files in
// [GVXRanking] ExportDir: an update-data run the day files of its period, and the shop and
// staff files on a PC with the master-administration role or while [GVXRanking] SendCount is
// not above 0; a master run the shop and staff files. The log names each file written. After
// an upload that succeeded the ranking sender is started on the export folder and SendCount
// raised by one in the main INI file. The team data module lies above this folder and reaches
// the dialog as its ranking upload, which the shell installs at start; without it a run makes
// no team files. A failure of the team files is told once and logged; the run goes on and
// sends the archive. A sender that cannot start is logged and told in the result, and
// SendCount stays (the next run makes the shop and staff files again); the archive's upload
// still counts as done.

#include "platform/rtl/DateUtils.h"
#include "ui/controls/CustomSmallDlg.h"

#include <QHash>
#include <QStringList>

#include <functional>

class QCheckBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QStackedWidget;
class TXvDatePicker;

class TSendDlg : public TCustomSmallDlg {
  Q_OBJECT
 public:
  // Rebuilds the date-wise ranking tables from start to end (both days), reporting its
  // progress (position, maximum, text) as it goes; errors reach the caller.
  using TRankingBuilder = std::function<void(TDateTime start, TDateTime end,
                                             const std::function<void(int position, int max, const QString& msg)>& progress)>;
  static void SetRankingBuilder(TRankingBuilder builder);
  static const TRankingBuilder& RankingBuilder();

  // The partner organisation's upload files. WriteFiles writes the day files of the period
  // (slips) and the shop and staff files (masters) into [GVXRanking] ExportDir and appends
  // each path as it is written; an error stops it and reaches the dialog (an Exception's
  // message is shown to the staff). StartSender starts the ranking sender on the export
  // folder; false, with the reason, when it could not start.
  struct TRankingUpload {
    std::function<void(TDateTime start, TDateTime end, bool slips, bool masters, QStringList& files)> WriteFiles;
    std::function<bool(QString& error)> StartSender;
  };
  static void SetRankingUpload(TRankingUpload upload);
  static const TRankingUpload& RankingUpload();

  explicit TSendDlg(QWidget* parent = nullptr);

  bool ExecuteSendData();
  bool ExecuteSendDataRange(TDateTime startDate, TDateTime endDate);
  bool ExecuteMaster(bool showMasterType);
  bool ExecuteBackup();
  bool ExecuteBackupFromReminder(bool send);
  bool Execute(int pageMode);
  // One run of the current mode; true when the upload succeeded.
  bool Run();

  // Controls, named as the program names them.
  QStackedWidget* PageMain = nullptr;
  QWidget* SheetStart = nullptr;
  QWidget* SheetStartMaster = nullptr;
  QWidget* SheetStartBackup = nullptr;
  QWidget* SheetProgress = nullptr;
  TXvDatePicker* DBoxStart = nullptr;
  TXvDatePicker* DBoxEnd = nullptr;
  QLabel* LabelDateInfo = nullptr;
  QRadioButton* RadioMasterType0 = nullptr;
  QRadioButton* RadioMasterType1 = nullptr;
  QCheckBox* CBoxSendRankingMaster = nullptr;
  QCheckBox* CBoxSend = nullptr;
  QCheckBox* CBoxOpenBackupFolder = nullptr;
  QCheckBox* CBoxCopy = nullptr;
  QCheckBox* CBoxShowConfirm = nullptr;
  QCheckBox* CBoxSendPhoto = nullptr;
  QLabel* LabelLastBackup = nullptr;
  QWidget* GroupBackupTarget = nullptr;
  QLabel* LabelBackupTarget = nullptr;
  QPushButton* ButtonBrowse = nullptr;
  QSpinBox* SBoxConfirmDays = nullptr;  // 1 to 99 days
  QLabel* LabelConfirmDays = nullptr;
  QLabel* LabelMakeUpdateData = nullptr;
  QLabel* LabelMakeArchive = nullptr;
  QLabel* LabelMakeArchiveResult = nullptr;
  QLabel* LabelMakeUpdateResult = nullptr;
  QLabel* LabelUploadResult = nullptr;
  QLabel* LabelUploadStatus = nullptr;
  QLabel* LabelFileName = nullptr;
  QLabel* LabelFilePath = nullptr;
  QLabel* LabelWait = nullptr;
  QLabel* LabelResult = nullptr;
  QProgressBar* GaugeMakeUpdateData = nullptr;
  QProgressBar* GaugeMakeArchive = nullptr;
  QProgressBar* GaugeUpload = nullptr;
  QWidget* PanelMakeUpdate = nullptr;
  QWidget* PanelSendData = nullptr;

  // State of the last run.
  int PageMode = 0;
  int Kind = 1;
  QString SendFileName;
  QStringList LogLines;
  QString PeriodText;
  QString FTPFolder;
  bool AutoRun = false;
  bool AutoRunStarted = false;
  bool NotSentForServer = false;  // the last run had nowhere to send to
  QStringList RankingFiles;       // the team files the last run wrote
  bool RankingSenderFailed = false;
  bool BackupChecked = false;      // the last backup's database copy passed the check
  int OkTag() const { return ButtonOK->Tag; }

  void ButtonOKClick();
  void ButtonBrowseClick();
  void CheckPeriod();
  // True when [FTP] ServerName names a server (not empty, not the placeholder of a fresh
  // installation): without one nothing is sent.
  static bool FtpServerConfigured();
  // Where the staff set the server, for the message that a run did not send.
  static QString FtpServerNotSetText();

 protected:
  void FormShow() override;
  // The reminder's run starts once the window is on screen (its progress seen), and the
  // window closes by itself when it is done.
  void FormActivate() override;

 private:
  void SetPageMode(int mode);
  void InitControls();
  QString MakeDataArchive(TDateTime startDate, TDateTime endDate);
  QString MakeMasterArchive();
  QString MakeBackupArchive();
  void PackArchive(const QString& archive, const QStringList& entries, const QString& baseDir,
                   const QHash<QString, QString>& readFrom = {});
  QString BackupCheckedText() const;
  void AddProgramFiles(QStringList& files, const QString& baseDir);
  void AddDownloadListLine(const QString& serverFolder, const QString& archive);
  void MakeRankingFiles(TDateTime startDate, TDateTime endDate, bool slips, bool masters);
  void RunRankingSender();
  bool WriteSendLog(int status);
  void CopyBackup();
  void SetBackupTargetText(const QString& folder);
};

TSendDlg* GetSendDlg();
