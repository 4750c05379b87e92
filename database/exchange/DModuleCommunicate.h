#pragma once
// The data module of the data exchange with the head office.
//
// Sending: the update data of a period (the tables of Vesmar_R.ini), the fixed "extra"
// update, and the master data are written into the work folder (the temporary folder) as
// table files with their delete statements, file lists and settings files; the send dialog
// packs them into an LHA archive and uploads it by FTP (UploadArchive). Every run leaves a
// record in "Log_Send.db" (AddSendLog; the LogID is taken inside the write transaction, so
// PCs finishing at once never share one). The receive log "Log_Recv.db" is read for the
// data-exchange page.
//
// Receiving: ApplyUpdateArchive unpacks a received update archive and applies it. Every
// file is checked and every row read before anything is deleted: each announced delete
// statement against the one form a sender writes (a catalogued table, its catalogued date
// fields, a shop number and two dates); each table file with the engine's quick check; a
// table packed without its delete statement, or a delete statement without its table, is
// a damaged archive (a table whose extraction failed at the sender is announced but
// neither packed nor deleted); every row's ShopID must be the one shop the archive covers
// (the shop its delete statements name, else the shop of its ShopConfig.cfg). Then the
// deletes run with bound values and the rows of the table files replace those of the data
// folder, all in one transaction: a run that is killed leaves the data as before. A refusal
// says in Japanese what was wrong, changes nothing and leaves the archive for a second try.
// An archive with an entry above [Communicate] MaxReceiveFileSize (MB; TLhaReader's
// ReceivedMaxEntrySize when not set) or above the free space is refused before anything is
// unpacked. The work folder (named with the process ID) is removed whatever ends the
// update; one left by a process that was killed goes at the next import.
//
// Support: the program-information file and the support mail with the program folder's
// INI files. Settings files leave the PC only with their secrets removed (MaskIniSecrets).

#include "core/support/DModuleCustom.h"
#include "database/exchange/VesmarCommunicateLog.h"
#include "database/exchange/VesmarUpdateFileMaker.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/StringList.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class TArchiveFile;
class TFtpClient;

class TDModuleCommunicate : public TDModuleCustom {
 public:
  TDModuleCommunicate();
  ~TDModuleCommunicate() override;
  void DataModuleCreate() override;

  QString OutputDir;  // the work folder, with a trailing delimiter
  // After each table: the maker, the table's index, whether its extraction failed.
  std::function<void(TVesmarUpdateFileMaker* maker, int index, bool failed)> OnProgress;
  TVesmarUpdateFileMaker& UpdateFileMaker() { return *FMaker; }

  void SetOutputDir(const QString& folder);
  void MakeUpdateData(QStringList& files, TDateTime startDate, TDateTime endDate);
  void MakeExtraUpdateData(QStringList& files, TDateTime startDate, TDateTime endDate);
  bool MakeMasterFileList(QStringList& files);
  // Empties Staff.MyNumber in an exported Staff table file (nothing for other tables).
  static void ClearPersonalNumbers(TDbSession& session, const QString& tableFile);
  void AddPhotoFiles(QStringList& files, TDateTime startDate, TDateTime endDate);
  void WriteShopConfig(TStringList& lines, QStringList& files);
  void WriteMasterConfig(TStringList& lines, QStringList& files);

  // ---- logs
  // Writes the item (a new LogID when its ID is 0 or less); the LogID written, 0 when the
  // table is missing or the write failed.
  int AddSendLog(TVesmarSendLogItem& item);
  void LoadLogs(bool sendLog, int shopID, bool byDate, TVesmarCommunicateLogItemList& list, TDateTime startDate,
                TDateTime endDate);

  // ---- archives and upload
  // An LHA packer whose settings files go in with their secrets removed.
  std::unique_ptr<TArchiveFile> NewArchiver(const QString& archiveName) const;
  // [FTP] account and options on the client.
  static void SetupFTP(TFtpClient& ftp);
  // Into base (relative to the login folder, or absolute with "/"): list, make folder when
  // no listed name equals it (case ignored), change into it, store the file.
  static void UploadArchive(TFtpClient& ftp, const QString& base, const QString& folder, const QString& fileName);

  // ---- receiving
  // Unpacks and applies a received update archive; gives the tables changed. Raises with a
  // Japanese message and changes nothing when the archive or a delete statement is not valid.
  QStringList ApplyUpdateArchive(const QString& archiveName);
  // While an archive is applied, inside its transaction: after the deletes (0) and after the
  // rows of each table (1 .. total).
  std::function<void(int tablesDone, int total)> OnApplyProgress;

  // ---- program information and support mail
  int ListFolderFiles(const QString& folder, const QString& mask, QStringList& lines) const;
  QString WriteProgramInfo(const QString& folder) const;
  bool SendSupportMail(const QString& attachFile);
  void SendSystemData(TDateTime startDate, TDateTime endDate);
  // The protocol lines of the last support mail (the password never among them).
  QStringList MailLog;

 private:
  std::unique_ptr<TVesmarUpdateFileMaker> FMaker;
  void ExtractTables(QStringList& files, bool withPhotos);
  void SaveMarker(QStringList& files);
};

TDModuleCommunicate* GetDModuleCommunicate();

// Settings text with the values of secret keys emptied (passwords, pass phrases, their
// digests); other lines unchanged. Bytes are CP932 as the INI files hold them.
QByteArray MaskIniSecrets(const QByteArray& iniBytes);

// The program's product version as the program-information file names it.
QString ProgramProductVersion();
