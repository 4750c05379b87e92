#include "shopreports/orvanto/VesmarAnalyzeForOrvantoFm.h"

#include "ui/controls/VesmarDialogs.h"

#include <QPointer>
#include <QScopedValueRollback>

TFormAnalyzeForOrvanto::TFormAnalyzeForOrvanto(QWidget* parent) : TFormCustomTermAnalyze(parent) {
  setObjectName(QStringLiteral("FormAnalyzeForOrvanto"));
  SetCaption(QStringLiteral("各店集計表"));
}

void TFormAnalyzeForOrvanto::InitControls() {
  TFormCustomTermAnalyze::InitControls();
  const QScopedValueRollback<bool> initializing(Initializing, true);
  SetTermMode(1);
}

void TFormAnalyzeForOrvanto::LoadData() { TFormCustomTermAnalyze::LoadData(); }

void TFormAnalyzeForOrvanto::ShopChanged() {
  TFormCustomTermAnalyze::ShopChanged();
  RunLoadData();
}

void TFormAnalyzeForOrvanto::PrintReport(TVesmarCustomPrintDlg* Sender, TVesmarPrintParam* Param) {
  TFormCustomTermAnalyze::PrintReport(Sender, Param);
}

void TFormAnalyzeForOrvanto::ExportCSV(const QString&) {
  ShowMessage(QStringLiteral("この表には出力する内容がありません。\r\nファイルは作成しませんでした。"));
}

TFormAnalyzeForOrvanto* GetFormAnalyzeForOrvanto() {
  static QPointer<TFormAnalyzeForOrvanto> page;
  if (!page) page = CreateChildPage<TFormAnalyzeForOrvanto>();
  return page;
}
