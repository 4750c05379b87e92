#pragma once
// TMaterialCostRateDlg "材料比率設定": the material cost rate of every technique category
// (GridTech, [CostRate_Tech]) and every retail category (GridItem, [CostRate_Item]) of the
// main INI file, disabled categories included. OK checks every rate cell first: the first
// one that is not a decimal number is named in the message and the dialog stays open with
// nothing saved; then every row is written, also the unchanged ones. Cancel writes nothing.

#include "ui/controls/CustomSmallDlg.h"

class TStringGrid;

class TMaterialCostRateDlg : public TCustomSmallDlg {
  Q_OBJECT
 public:
  explicit TMaterialCostRateDlg(QWidget* parent = nullptr);

  bool Execute();
  void LoadRates();
  bool ValidateRates();
  void SaveRates();
  void ButtonOKClick();

  TStringGrid* GridTech = nullptr;
  TStringGrid* GridItem = nullptr;

 protected:
  void FormCreate() override;
};

TMaterialCostRateDlg* GetMaterialCostRateDlg();
