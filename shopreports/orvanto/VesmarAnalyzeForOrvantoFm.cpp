#include "shopreports/orvanto/VesmarAnalyzeForOrvantoFm.h"

#include "ui/controls/VesmarDialogs.h"

#include <QLabel>
#include <QPointer>
#include <QScopedValueRollback>
#include <QVBoxLayout>

TFormAnalyzeForOrvanto::TFormAnalyzeForOrvanto(QWidget* parent) : TFormCustomTermAnalyze(parent) {
  setObjectName(QStringLiteral("FormAnalyzeForOrvanto"));
  SetCaption(QStringLiteral("各店集計表"));
  // The sheet has no figures of its own: an empty area would leave the staff looking for
  // something to choose.
  LabelNoFigures = new QLabel(QStringLiteral("この表に集計する数字はありません。月・店舗・金額の表示を選んでも、変わるのは"
                                             "見出しだけです。"),
                              ClientArea);
  LabelNoFigures->setObjectName(QStringLiteral("LabelNoFigures"));
  LabelNoFigures->setWordWrap(true);
  auto* client = new QVBoxLayout(ClientArea);
  client->addWidget(LabelNoFigures);
  client->addStretch(1);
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
  // The sheet has no figures yet: said, instead of an empty page or nothing at all.
  ShowMessage(QStringLiteral("この表には印刷する内容がありません。\r\n印刷は行いませんでした。"));
  throw EAbort(QStringLiteral("印刷する内容がありません"));  // the dialog stays open, nothing is logged
}

void TFormAnalyzeForOrvanto::ExportCSV(const QString&) {
  ShowMessage(QStringLiteral("この表には出力する内容がありません。\r\nファイルは作成しませんでした。"));
}

TFormAnalyzeForOrvanto* GetFormAnalyzeForOrvanto() {
  static QPointer<TFormAnalyzeForOrvanto> page;
  if (!page) page = CreateChildPage<TFormAnalyzeForOrvanto>();
  return page;
}
