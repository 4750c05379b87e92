#pragma once
// TDeletedSlipExportDlg "削除済み伝票エクスポート": writes the deleted sales slips of one shop,
// for all time or for a period, into a CSV file, and TDModuleExport, the data-output module,
// which in this version only prepares its folder.
//
// The rows are written by the slip module's deleted-slip export; the database folder does
// not reach the slip module, so whoever opens the dialog connects it (Exporter). Without an
// exporter the OK button tells the user that the export is not available.
//
// The two input errors (no shop, a start after the end) are raised as exceptions with their
// Japanese texts; the application's error handler shows and logs them and the dialog stays
// open.

#include "core/support/DModuleCustom.h"
#include "platform/rtl/DateUtils.h"
#include "ui/controls/CustomSmallDlg.h"

#include <QString>

#include <functional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QProgressBar;
class QRadioButton;
class TDateTimePicker;
class TShop;

// Shop ID, file, header line, start and end; the progress call-back takes position and
// maximum. Gives the number of rows written.
using TDeletedSlipExporter =
    std::function<int(int shopID, const QString& fileName, bool withHeader, TDateTime startDate, TDateTime endDate,
                      const std::function<void(int position, int max)>& progress)>;

class TDeletedSlipExportDlg : public TCustomSmallDlg {
  Q_OBJECT
 public:
  explicit TDeletedSlipExportDlg(QWidget* parent = nullptr);

  QComboBox* ComboShop = nullptr;
  QRadioButton* RadioAll = nullptr;
  QRadioButton* RadioTerm = nullptr;
  QGroupBox* GroupTerm = nullptr;
  TDateTimePicker* DBoxStart = nullptr;
  TDateTimePicker* DBoxEnd = nullptr;
  QProgressBar* ProgressBar1 = nullptr;
  QCheckBox* CBoxFieldName = nullptr;

  TShop* Shop = nullptr;
  TDateTime StartDate = 0;
  TDateTime EndDate = 0;
  TDeletedSlipExporter Exporter;

  int Execute();
  void InitControls();
  void ApplyTermChoice();
  void ButtonOKClick(QObject* sender);
};

TDeletedSlipExportDlg* GetDeletedSlipExportDlg();
void FreeDeletedSlipExportDlg();  // tests

class TDModuleExport : public TDModuleCustom {
 public:
  TDModuleExport();
  QString ExportDir;  // the program folder + "ExportedFor2"
  // Writes nothing in this version.
  void Export() {}
};

TDModuleExport* GetDModuleExport();
