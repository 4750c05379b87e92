#pragma once
// TFormSplash: the start-up window of Vesmar_J. While it is shown it runs the start-up
// maintenance of the data folder once per start (every maintenance log text appears on its
// progress line), installs the barcode font from the program folder and says that the
// application is starting. It stays until the first page appears (FreeSplash).
//
// The splash steps run in FormActivate, which the program body calls right after showing
// the splash (so they are done before the main window is created); calling it again runs
// everything but the maintenance again.

#include "platform/rtl/StringList.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QObject>
#include <QString>
#include <QWidget>

#include <memory>

class TFormSplash : public QWidget {
  Q_OBJECT
 public:
  TFormSplash();
  ~TFormSplash() override;

  QLabel* LabelProgramName = nullptr;
  QLabel* LabelProgram = nullptr;
  QLabel* LabelTerminal = nullptr;
  QLabel* LabelMsg = nullptr;
  QLabel* ImageIcon = nullptr;
  QLabel* Image1 = nullptr;

  void FormCreate();
  void FormActivate();
  void FormDestroy();
  // Puts the text on the progress line and shows it at once; the sender is not used. It is
  // the maintenance's log event.
  void SetProgressText(QObject* Sender, const QString& Text);

  bool MaintenanceDone() const { return FMaintenanceDone; }
  // The lines the maintenance wrote.
  TStringList* MaintenanceLog() const { return FLog.get(); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  bool FMaintenanceDone = false;
  QElapsedTimer FLastPaint;  // the last text painted at once
  std::unique_ptr<TStringList> FLog;
};

// The one splash, or nullptr once freed.
extern TFormSplash* FormSplash;
// Frees the splash when it still exists (twice is harmless).
void FreeSplash();

// The barcode font file "PBbarcd.TTF" of the program folder, face "PB Barcode": installed for
// this process only. On success the settings' barcode font name and font are "PB Barcode";
// on failure one line goes to the error log, and the name is cleared (label and receipt
// printing print barcodes with the font only when the name is set).
void InstallBarcodeFont();
