#pragma once
// TFormFingerAuth "指紋認証": the fingerprint log-in dialog. Enrolment: choose a staff
// member, take the configured number of slides and store the template in a file named
// after the staff ID. Verification: take one slide and compare it with every stored
// template in folder order; the first match names the member.
//
// Templates: one file per member in [FingerAuth] FingerDataDir, "<StaffID>.fpd", exactly
// one 1048-byte record. The folder is made owner-only (0700) and each file 0600: they are
// this PC's own biometric data, never shared. A file shorter than a record is skipped at
// verification (a partial template would only ever give false matches or none).
//
// GetFormFingerAuth makes the one dialog on first use and opens the reader; when the
// reader's library or the reader is missing it shows why and gives nullptr (nothing else
// happens), and the next call tries again.

#include "shell/fingerprint/FingerDevice.h"
#include "ui/controls/XvButton.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>
#include <vector>

class QComboBox;
class QLabel;
class QWidget;
class TStaff;

struct TStaffFingerData {
  int StaffID = 0;
  int Spare = 0;
  QByteArray Record;
  QString FileName;  // without folder
};

// FingerDataDir with a trailing delimiter, the staff ID in decimal, ".fpd".
QString FingerFileName(int staffID);
// Creates or replaces the file with the record's 1048 bytes (folder made owner-only);
// false on any error.
bool SaveFingerFile(const QByteArray& record, const QString& fileName);
// True only when 1048 bytes were read.
bool LoadFingerFile(QByteArray& record, const QString& fileName);
// The status line of a reader event ("指紋を取得中です" ...).
QString FingerStatusText(int code, int value);

class TFormFingerAuth : public TXvModalForm {
  Q_OBJECT
 public:
  // Builds the dialog on the device; FormCreate opens it.
  explicit TFormFingerAuth(std::unique_ptr<IFingerDevice> device, QWidget* parent = nullptr);
  ~TFormFingerAuth() override;
  // Loads the library and opens the reader; false (after the message) when it cannot.
  bool FormCreate();

  bool ExecuteRegister();
  bool ExecuteVerify();
  TStaff* SelectedStaff() const;
  void SelectStaff(TStaff* staff);
  void SetMode(bool registering);
  bool Registering() const { return FRegistering; }

  // The reader's message: the event code and its value.
  void DeviceEvent(int code, int value);
  void ButtonRunClick();
  void ButtonResetDeviceClick();
  void LoadTemplates();
  void StartRegisterSampling();
  void StartVerifySampling();

  const std::vector<std::unique_ptr<TStaffFingerData>>& Templates() const { return FTemplates; }
  int SlideCount() const { return FSlideCount; }
  // The marks' colours ($00BBGGRR), one per slide.
  QList<TColor> MarkColors() const;
  IFingerDevice* Device() const { return FDevice.get(); }

  QLabel* PanelMessage = nullptr;
  QLabel* PanelStatus = nullptr;
  QWidget* PanelRegister = nullptr;
  QComboBox* ComboStaff = nullptr;
  QComboBox* ComboFingerNo = nullptr;
  TXvButton* ButtonRun = nullptr;
  TXvButton* ButtonResetDevice = nullptr;
  TXvButton* ButtonOK = nullptr;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void SetStatus(const QString& text);
  void ClearMarks();
  void SamplingFinished();

  std::unique_ptr<IFingerDevice> FDevice;
  bool FOpened = false;
  bool FRegistering = true;
  QList<QLabel*> FMarks;
  int FSlideCount = 0;
  std::vector<std::unique_ptr<TStaffFingerData>> FTemplates;
  QString FStatus;
  QByteArray FProbe;
};

TFormFingerAuth* GetFormFingerAuth();
// Frees the dialog (closing the reader); the next GetFormFingerAuth makes a new one.
void FreeFormFingerAuth();
// Gives the staff page its fingerprint enrolment and registration test.
void InstallStaffFingerprintHooks();
