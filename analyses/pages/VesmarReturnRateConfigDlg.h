#pragma once
// TReturnRateConfigDlg "再来率の設定": the settings of the return-rate page: the visit cycle
// the page preselects and the text colours of fixed figures (all the returns a cell's band
// can hold lie before the period's end) and of figures that may still grow. It works on a
// copy of [ReturnRate]; OK copies it into the settings object and writes the section
// (DefaultCycleID and the two colours), Cancel leaves both untouched.

#include "core/settings/EnvironmentRecords.h"
#include "ui/controls/CustomSmallDlg.h"

class QComboBox;
class QLabel;
class TColorBox;

class TReturnRateConfigDlg : public TCustomSmallDlg {
  Q_OBJECT
 public:
  explicit TReturnRateConfigDlg(QWidget* parent = nullptr);

  // The settings' values into the dialog, shown modally; true on OK (then stored and saved).
  bool Execute();
  void SetParam(const TReturnRateEnv& param);
  void ShowParam();
  const TReturnRateEnv& Param() const { return FParam; }

  void ComboCycleChange();
  void CBoxFixedChange();
  void CBoxUnFixedChange();
  void ButtonDefClick();

  QComboBox* ComboCycle = nullptr;
  TColorBox* CBoxFixed = nullptr;
  TColorBox* CBoxUnFixed = nullptr;
  TXvButton* ButtonDef = nullptr;

 protected:
  void FormCreate() override;

 private:
  TReturnRateEnv FParam;
};

TReturnRateConfigDlg* GetReturnRateConfigDlg();
