#pragma once
// TFormAnalyzeForOrvanto "各店集計表": the Orvanto chain's shop table page, opened by "集計表" of
// its panel on the shop-report menu. So far it is the period frame alone: one month, the shop
// and tax selectors, the title; it computes no figures, so printing prints nothing and the
// export writes no file (the staff are told so rather than shown a success), and a line in
// the page's area says so.

#include "reports/VesmarCustomTermAnalyzeFm.h"

class QLabel;

class TFormAnalyzeForOrvanto : public TFormCustomTermAnalyze {
  Q_OBJECT
 public:
  explicit TFormAnalyzeForOrvanto(QWidget* parent = nullptr);

  void InitControls() override;
  void LoadData() override;
  void ShopChanged() override;
  void PrintReport(TVesmarCustomPrintDlg* Sender, TVesmarPrintParam* Param) override;
  void ExportCSV(const QString& fileName) override;

  QLabel* LabelNoFigures = nullptr;
};

// The one page, made on first use.
TFormAnalyzeForOrvanto* GetFormAnalyzeForOrvanto();
