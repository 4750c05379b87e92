/*
 * Lets the user choose what the sales summary mail shows, and lists the mails logged as sent. The
 * dialog edits a working copy of the mail settings: it is loaded, spread over the controls, read
 * back after OK, then assigned to the shared Environment and saved. Cancel ends before that, so
 * Environment stays as it was. The log page runs one query for the shops and period held by its
 * base class and copies the rows into a grid; the text box below follows the selected row.
 */
#include "shell/options/SummaryMailConfigDlg.h"

#include "core/model/ShopClasses.h"
#include "core/settings/VesmarEnvironments.h"
#include "platform/db/DbQuery.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/Formats.h"
#include "ui/controls/CheckGroupBox.h"
#include "ui/controls/StringGrid.h"
#include "ui/controls/VesmarDialogs.h"
#include "ui/dates/XvDatePicker.h"
#include "ui/printing/VesmarPrintDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// QPointer turns null when the dialog is destroyed, by FreeSummaryMailConfigDlg or by a parent
// widget, so the getter then builds a new one instead of returning a dangling pointer.
QPointer<TSummaryMailConfigDlg> SummaryMailConfigDlgInstance;

void SummaryMailFillList(QListWidget* list, const TIntSet& checked) {
  list->clear();
  for (int figure = 0; figure < 18; ++figure) {
    const QString name = GetScoreItemName(figure, Environment ? &Environment->SummaryMail : nullptr);
    if (name.isEmpty()) continue;
    auto* item = new QListWidgetItem(name, list);
    item->setData(Qt::UserRole, figure);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    // The constructor has already appended the item to the list, so count() - 1 is its own line.
    item->setCheckState(checked.Contains(list->count() - 1) ? Qt::Checked : Qt::Unchecked);
  }
}

TIntSet SummaryMailCheckedLines(const QListWidget* list) {
  TIntSet set;
  for (int i = 0; i < list->count(); ++i)
    if (list->item(i)->checkState() == Qt::Checked) set.Include(i);
  return set;
}

}  // namespace

TSummaryMailConfigDlg::TSummaryMailConfigDlg(QWidget* parent) : TCustomSmallDlg(parent) {
  setObjectName(QStringLiteral("SummaryMailConfigDlg"));
  setWindowTitle(QStringLiteral("売上メール設定"));
  SetHeaderText(QStringLiteral("成績メールに表示する項目を設定します"));
  resize(560, 520);
  auto* body = new QWidget(this);
  body->setGeometry(8, 56, 544, 420);
  auto* layout = new QVBoxLayout(body);
  auto* lists = new QHBoxLayout;
  auto* dayGroup = new QGroupBox(QStringLiteral("成績項目"), body);
  auto* dl = new QVBoxLayout(dayGroup);
  CLBoxParams = new QListWidget(dayGroup);
  CLBoxParams->setObjectName(QStringLiteral("CLBoxParams"));
  CBoxLastYear_Day = new QCheckBox(QStringLiteral("昨年の同日の成績を含む"), dayGroup);
  CBoxLastYear_Day->setObjectName(QStringLiteral("CBoxLastYear_Day"));
  dl->addWidget(CLBoxParams);
  dl->addWidget(CBoxLastYear_Day);
  lists->addWidget(dayGroup);
  CGroupMonthTotal = new TCheckGroupBox(body);
  CGroupMonthTotal->setObjectName(QStringLiteral("CGroupMonthTotal"));
  CGroupMonthTotal->setTitle(QStringLiteral("累計を表示する"));
  auto* ml = new QVBoxLayout(CGroupMonthTotal);
  CLBoxMonthParams = new QListWidget(CGroupMonthTotal);
  CLBoxMonthParams->setObjectName(QStringLiteral("CLBoxMonthParams"));
  CBoxLastYear_Month = new QCheckBox(QStringLiteral("昨年の同日の成績を含む"), CGroupMonthTotal);
  CBoxLastYear_Month->setObjectName(QStringLiteral("CBoxLastYear_Month"));
  RadioLastYear_0 = new QRadioButton(QStringLiteral("月の合計"), CGroupMonthTotal);
  RadioLastYear_0->setObjectName(QStringLiteral("RadioLastYear_0"));
  RadioLastYear_1 = new QRadioButton(QStringLiteral("同日までの累計"), CGroupMonthTotal);
  RadioLastYear_1->setObjectName(QStringLiteral("RadioLastYear_1"));
  ml->addWidget(CLBoxMonthParams);
  ml->addWidget(CBoxLastYear_Month);
  ml->addWidget(RadioLastYear_0);
  ml->addWidget(RadioLastYear_1);
  lists->addWidget(CGroupMonthTotal);
  layout->addLayout(lists, 1);
  auto* taxGroup = new QGroupBox(QStringLiteral("金額表示"), body);
  auto* tl = new QHBoxLayout(taxGroup);
  // Qt makes radio buttons exclusive among the children of one parent. taxGroup keeps this pair
  // apart from the two last-year buttons in CGroupMonthTotal, so each pair has its own choice.
  RadioTaxType[0] = new QRadioButton(QStringLiteral("税別"), taxGroup);
  RadioTaxType[1] = new QRadioButton(QStringLiteral("税込み"), taxGroup);
  tl->addWidget(RadioTaxType[0]);
  tl->addWidget(RadioTaxType[1]);
  layout->addWidget(taxGroup);
  CGroupMonthTotal->OnClick = [this](QObject*) { UpdateControls(); };
  connect(CBoxLastYear_Month, &QCheckBox::toggled, this, [this] { UpdateControls(); });
}

// The two buttons are usable only while the monthly block and its last-year box are both ticked.
// They are disabled, not cleared, so the choice survives and is still stored.
void TSummaryMailConfigDlg::UpdateControls() {
  const bool radios = CGroupMonthTotal->Checked() && CBoxLastYear_Month->isChecked();
  RadioLastYear_0->setEnabled(radios);
  RadioLastYear_1->setEnabled(radios);
}

void TSummaryMailConfigDlg::FillLists() {
  SummaryMailFillList(CLBoxParams, SummaryMail.Params);
  SummaryMailFillList(CLBoxMonthParams, SummaryMail.MonthParams);
}

// Writes only to the dialog's own SummaryMail; Execute passes it on. The tax type becomes 1 or 2
// and the last-year type 0 or 1, matching how Execute selects the buttons.
void TSummaryMailConfigDlg::StoreControls() {
  SummaryMail.Params = SummaryMailCheckedLines(CLBoxParams);
  SummaryMail.MonthParams = SummaryMailCheckedLines(CLBoxMonthParams);
  SummaryMail.EnabledMonthTotal = CGroupMonthTotal->Checked();
  SummaryMail.TaxType = RadioTaxType[1]->isChecked() ? 2 : 1;
  SummaryMail.EnabledLastYear_Day = CBoxLastYear_Day->isChecked();
  SummaryMail.EnabledLastYear_Month = CBoxLastYear_Month->isChecked();
  SummaryMail.LastYear_Type = RadioLastYear_0->isChecked() ? 0 : 1;
}

bool TSummaryMailConfigDlg::Execute() {
  if (!Environment) return false;
  // The dialog object is reused, so each call loads the settings anew and resets the controls;
  // ticks left from a cancelled call do not carry over. FillLists reads SummaryMail and must come
  // after the load.
  LoadSummaryMailEnv(SummaryMail);
  FillLists();
  CGroupMonthTotal->SetChecked(SummaryMail.EnabledMonthTotal);
  // Any value other than 2 selects the first button, so a loaded 0 comes back from StoreControls
  // as 1 after OK.
  RadioTaxType[SummaryMail.TaxType == 2 ? 1 : 0]->setChecked(true);
  CBoxLastYear_Day->setChecked(SummaryMail.EnabledLastYear_Day);
  CBoxLastYear_Month->setChecked(SummaryMail.EnabledLastYear_Month);
  (SummaryMail.LastYear_Type == 0 ? RadioLastYear_0 : RadioLastYear_1)->setChecked(true);
  // Setting a box to the state it already has emits no toggled signal, so the enabling is worked
  // out once here.
  UpdateControls();
  if (ShowModal() != mrOk) return false;
  StoreControls();
  // The captions of the further figures belong to the settings object, not to the file.
  SummaryMail.ScoreCaption15 = Environment->SummaryMail.ScoreCaption15;
  SummaryMail.ScoreCaption16 = Environment->SummaryMail.ScoreCaption16;
  SummaryMail.ScoreCaption17 = Environment->SummaryMail.ScoreCaption17;
  // The whole record is replaced, which is why the three captions were copied first: otherwise
  // those of the working copy would overwrite the shared ones.
  Environment->SummaryMail = SummaryMail;
  SaveSummaryMailEnv(Environment->SummaryMail);
  return true;
}

TSummaryMailConfigDlg* GetSummaryMailConfigDlg() {
  if (!SummaryMailConfigDlgInstance) SummaryMailConfigDlgInstance = TCustomSmallDlg::Create<TSummaryMailConfigDlg>();
  return SummaryMailConfigDlgInstance;
}

void FreeSummaryMailConfigDlg() { delete SummaryMailConfigDlgInstance.data(); }

// ---- the log page ----

TFormSummaryMailLog::TFormSummaryMailLog(QWidget* parent) : TFormCustomTermAnalyze(parent) {
  setObjectName(QStringLiteral("FormSummaryMailLog"));
  SetCaption(QStringLiteral("成績メール履歴"));
  auto* layout = new QVBoxLayout(ClientArea);
  GridLog = new TStringGrid(ClientArea);
  GridLog->setObjectName(QStringLiteral("GridLog"));
  GridLog->SetOptions(GridLog->Options() | goRowSelect);
  GridLog->OnSelectCell = [this](QObject*, int, int row, bool&) { ShowBodyOfRow(row); };
  layout->addWidget(GridLog, 2);
  MemoBody = new QPlainTextEdit(ClientArea);
  MemoBody->setObjectName(QStringLiteral("MemoBody"));
  MemoBody->setReadOnly(true);
  layout->addWidget(MemoBody, 1);
}

void TFormSummaryMailLog::InitControls() {
  TFormCustomTermAnalyze::InitControls();
  SetTaxType(0);
}

void TFormSummaryMailLog::ShopChanged() {
  TFormCustomTermAnalyze::ShopChanged();
  LoadData();
}

void TFormSummaryMailLog::PrintReport(TVesmarCustomPrintDlg* Sender, TVesmarPrintParam* Param) {
  PrintGridReport(&Sender->Printer().Printer(), Param, Title(), GridLog);
}

void TFormSummaryMailLog::ExportCSV(const QString& fileName) { ExportGridFile(GridLog, fileName); }

// Row 0 holds the titles, so mails start at row 1; column 4 is the body. A row outside the grid
// empties the text box.
void TFormSummaryMailLog::ShowBodyOfRow(int row) {
  if (row >= 1 && row < GridLog->RowCount())
    MemoBody->setPlainText(GridLog->Cells(4, row));
  else
    MemoBody->clear();
}

void TFormSummaryMailLog::LoadData() {
  TFormCustomTermAnalyze::LoadData();
  TQuery q;
  q.SetDatabaseName(Environment ? Environment->DatabaseDir : QString());
  q.SetSQLText(QStringLiteral("SELECT * FROM \"SummaryMailLog.db\" S WHERE S.ShopID BETWEEN :STARTSHOPID AND :ENDSHOPID "
                              "AND S.\"Time\" BETWEEN :START AND :END ORDER BY S.\"Time\""));
  q.ParamByName(QStringLiteral("STARTSHOPID")).SetAsInteger(StartShopID);
  q.ParamByName(QStringLiteral("ENDSHOPID")).SetAsInteger(EndShopID);
  // "Time" holds the moment of sending: the end day is taken whole.
  q.ParamByName(QStringLiteral("START")).SetAsDateTime(DateOf(StartDate));
  // BETWEEN includes both bounds. With start and end on the same day the range runs from 00:00:00
  // to the last millisecond of that day.
  q.ParamByName(QStringLiteral("END")).SetAsDateTime(EndOfTheDay(EndDate));
  q.Open();
  struct Row {
    QString Cells[5];
  };
  std::vector<Row> rows;
  for (q.First(); !q.Eof(); q.Next()) {
    Row r;
    // Quoted parts are copied literally, and nn stands for minutes because mm is already the
    // month.
    r.Cells[0] = FormatDateTime(QStringLiteral("yyyy\"年\"mm\"月\"dd\"日（\"ddd\"）\"hh\"時\"nn\"分\""),
                                q.FieldByName(QStringLiteral("Time")).AsDateTime());
    r.Cells[1] = q.FieldByName(QStringLiteral("To")).AsString();
    r.Cells[2] = q.FieldByName(QStringLiteral("Subject")).AsString();
    r.Cells[3] = FormatDateTime(QStringLiteral("yyyy\"年\"mm\"月\"dd\"日（\"ddd\"）\""),
                                q.FieldByName(QStringLiteral("SummaryDate")).AsDateTime());
    r.Cells[4] = q.FieldByName(QStringLiteral("Body")).AsString();
    rows.push_back(r);
  }
  q.Close();
  GridLog->SetColCount(5);
  GridLog->SetFixedCols(1);
  GridLog->SetFixedRows(1);
  // One title row plus the mails, but at least 2 so that a row remains below the fixed one: 0
  // mails give 2 rows, 3 mails give 4.
  GridLog->SetRowCount(std::max<int>(static_cast<int>(rows.size()) + 1, 2));
  for (int r = 0; r < GridLog->RowCount(); ++r)
    for (int c = 0; c < 5; ++c) GridLog->SetCells(c, r, QString());
  const char* titles[] = {"送信日付時刻", "宛先", "題名", "成績の日付", "内容"};
  const int widths[] = {180, 180, 140, 120, -1};
  for (int c = 0; c < 5; ++c) {
    GridLog->SetCells(c, 0, QString::fromUtf8(titles[c]));
    GridLog->SetColWidths(c, widths[c]);
  }
  for (size_t i = 0; i < rows.size(); ++i)
    for (int c = 0; c < 5; ++c) GridLog->SetCells(c, static_cast<int>(i) + 1, rows[i].Cells[c]);
  // The query sorts by ascending time, so this is the oldest mail of the period. Without mails row
  // 1 is blank and the text box ends up empty.
  ShowBodyOfRow(1);
}

TFormSummaryMailLog* GetFormSummaryMailLog() {
  static QPointer<TFormSummaryMailLog> page;
  if (!page) page = CreateChildPage<TFormSummaryMailLog>();
  return page;
}
