#include "database/exchange/FormCommunicate.h"

#include "database/exchange/CommunicateConfigDlg.h"

#include "core/model/ShopClasses.h"
#include "core/settings/VesmarEnvironments.h"
#include "database/exchange/DModuleCommunicate.h"
#include "database/exchange/SendDlg.h"
#include "platform/inifile/IniFiles.h"
#include "platform/rtl/Formats.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDate>
#include <QFile>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProcess>
#include <QTabWidget>
#include <QTableWidget>

#include <cmath>

namespace {

TXvButton* FormCommunicateButton(QWidget* parent, const char* name, const QString& caption, const QString& hint, int left,
                                 int width = 75) {
  auto* b = new TXvButton(parent);
  b->setObjectName(QLatin1String(name));
  b->SetCaption(caption);
  b->setGeometry(left, 0, width, 65);
  SetControlHint(b, hint);
  return b;
}

QTableWidgetItem* FormCommunicateCell(const QString& text, Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter) {
  auto* item = new QTableWidgetItem(align & Qt::AlignLeft ? u' ' + text : text);
  item->setTextAlignment(align);
  item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
  return item;
}

QString FormCommunicateDayText(TDateTime d) { return FormatDateTime(QStringLiteral("dd\"日（\"ddd\"）\""), d); }

}  // namespace

TFormCommunicate* GetFormCommunicate() {
  // Freed with the window that holds it, it is made again on the next use.
  static QPointer<TFormCommunicate> page;
  if (!page) page = CreateChildPage<TFormCommunicate>();
  return page;
}

TFormCommunicate::TFormCommunicate(QWidget* parent) : TFormCustomChild(parent) {
  setObjectName(QStringLiteral("FormCommunicate"));
  SetCaption(QStringLiteral("データ送受信"));
  HelpContext = 2;
  const QDate today = ToQDate(Date());
  Year = today.year();
  Month = today.month();
  ButtonRecv = FormCommunicateButton(ToolBar, "ButtonRecv", QStringLiteral("受信"), QStringLiteral("データを受信します"), 80);
  ButtonSend = FormCommunicateButton(ToolBar, "ButtonSend", QStringLiteral("データ送信"), QStringLiteral("データを送信します"), 160);
  ButtonSendMail = FormCommunicateButton(ToolBar, "ButtonSendMail", QStringLiteral("メール送信"), QStringLiteral("集計をメールで送信します"), 240);
  ButtonSendMaster = FormCommunicateButton(ToolBar, "ButtonSendMaster", QStringLiteral("マスター送信"), QStringLiteral("マスターデータを送信します"), 320);
  ButtonCommunicateConfig =
      FormCommunicateButton(ToolBar, "ButtonCommunicateConfig", QStringLiteral("設定"), QStringLiteral("データ送受信の設定を行います"), 400);
  for (auto [b, ctx] : {std::pair{ButtonRecv, 1}, {ButtonSend, 2}, {ButtonSendMail, 3}, {ButtonSendMaster, 4}, {ButtonCommunicateConfig, 5}})
    SetHelpContext(b, ctx);

  auto* layout = new QVBoxLayout(ClientArea);
  auto* period = new QWidget(ClientArea);
  period->setFixedHeight(34);
  ButtonPrevMonth = FormCommunicateButton(period, "ButtonPrevMonth", QStringLiteral("1ヶ月戻る"), {}, 0, 90);
  ButtonPrevMonth->Tag = 0;
  ButtonMonthDirect = FormCommunicateButton(period, "ButtonMonthDirect", QString(), QStringLiteral("月を指定"), 94, 120);
  ButtonNextMonth = FormCommunicateButton(period, "ButtonNextMonth", QStringLiteral("1ヶ月進む"), {}, 218, 90);
  ButtonNextMonth->Tag = 1;
  for (TXvButton* b : {ButtonPrevMonth, ButtonMonthDirect, ButtonNextMonth}) b->resize(b->width(), 30);
  CBoxShowDetail = new QCheckBox(QStringLiteral("詳細ログを表示する"), period);
  CBoxShowDetail->setObjectName(QStringLiteral("CBoxShowDetail"));
  CBoxShowDetail->setGeometry(330, 6, 200, 22);
  layout->addWidget(period);
  auto* body = new QHBoxLayout;
  PageMain = new QTabWidget(ClientArea);
  PageMain->setObjectName(QStringLiteral("PageMain"));
  GridSendShop = new QTableWidget(PageMain);
  GridSendShop->setObjectName(QStringLiteral("GridSendShop"));
  GridRecvShop = new QTableWidget(PageMain);
  GridRecvShop->setObjectName(QStringLiteral("GridRecvShop"));
  for (QTableWidget* g : {GridSendShop, GridRecvShop}) {
    g->verticalHeader()->hide();
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
  }
  PageMain->addTab(GridSendShop, QStringLiteral("データ送信の状況"));
  PageMain->addTab(GridRecvShop, QStringLiteral("データ受信の状況"));
  body->addWidget(PageMain, 1);
  PanelDetail = new QWidget(ClientArea);
  PanelDetail->setFixedWidth(240);
  PanelDetail->hide();
  auto* detail = new QVBoxLayout(PanelDetail);
  detail->setContentsMargins(0, 0, 0, 0);
  MemoDetail = new QPlainTextEdit(PanelDetail);
  MemoDetail->setObjectName(QStringLiteral("MemoDetail"));
  MemoDetail->setReadOnly(true);
  detail->addWidget(MemoDetail);
  body->addWidget(PanelDetail);
  layout->addLayout(body, 1);
  PopupMonth = new QMenu(this);

  ButtonPrevMonth->OnClick = [this](QObject*) { MoveMonth(-1); };
  ButtonNextMonth->OnClick = [this](QObject*) { MoveMonth(1); };
  ButtonMonthDirect->OnClick = [this](QObject*) {
    // Twelve months of the shown year, then the years before and after.
    std::function<void(int)> fill = [this, &fill](int year) {
      PopupMonth->clear();
      for (int m = 1; m <= 12; ++m)
        PopupMonth->addAction(QStringLiteral("%1年%2月").arg(year).arg(m), [this, year, m] { ShowMonth(year, m); });
      PopupMonth->addSeparator();
      PopupMonth->addAction(QStringLiteral("前の年"), [this, year] { Year = year - 1; ButtonMonthDirect->Click(); });
      PopupMonth->addAction(QStringLiteral("次の年"), [this, year] { Year = year + 1; ButtonMonthDirect->Click(); });
    };
    fill(Year);
    PopupMonth->popup(ButtonMonthDirect->mapToGlobal(QPoint(0, ButtonMonthDirect->height())));
  };
  connect(CBoxShowDetail, &QCheckBox::toggled, this, [this] { ApplyDetail(); });
  connect(PageMain, &QTabWidget::currentChanged, this, [this] { ApplyDetail(); });
  for (QTableWidget* g : {GridSendShop, GridRecvShop})
    connect(g, &QTableWidget::currentCellChanged, this, [this] { ApplyDetail(); });
  connect(GridSendShop, &QTableWidget::cellDoubleClicked, this, [this](int row, int) {
    if (!Environment->HasRole(akFront) || row < 0) return;
    const TDateTime day = EncodeDate(Year, Month, row + 1);
    if (GetSendDlg()->ExecuteSendDataRange(day, day)) RefreshMonth();
  });
  ButtonSend->OnClick = [this](QObject*) {
    if (GetSendDlg()->ExecuteSendData()) RefreshMonth();
  };
  ButtonSendMaster->OnClick = [this](QObject*) {
    if (GetSendDlg()->ExecuteMaster(Environment->HasRole(akFront))) RefreshMonth();
  };
  ButtonSendMail->OnClick = [this](QObject*) {
    if (OnSendMail) OnSendMail();
  };
  ButtonRecv->OnClick = [this](QObject*) { ButtonRecvClick(); };
  ButtonCommunicateConfig->OnClick = [this](QObject*) {
    if (GetCommunicateConfigDlg()->Execute()) RefreshPage();
  };
}

QString TFormCommunicate::ReceivedFileKind(const QString& fileName) {
  const QString n = fileName.toUpper();
  if (n.contains(QStringLiteral("_MASTER_"))) return QStringLiteral("マスターデータ");
  if (n.contains(QStringLiteral("_DATA_"))) return QStringLiteral("更新データ");
  if (n.contains(QStringLiteral("PROGRAM"))) return QStringLiteral("プログラム更新");
  if (n.contains(QStringLiteral("CONFIT"))) return QStringLiteral("設定変更");
  return QStringLiteral("その他");
}

void TFormCommunicate::RefreshPage() {
  TFormCustomChild::RefreshPage();
  ButtonSend->setVisible(Environment->HasRole(akFront));
  ButtonSendMaster->setVisible(Environment->HasRole(akAdmin));
  // Sending and receiving follow the exchange settings; a button they switch off says so.
  const QString off = QStringLiteral("（「設定」で許可されていないため使用できません）");
  const bool send = Environment->Communicate.EnabledSend;
  const bool receive = Environment->Communicate.EnabledReceive;
  ButtonSend->setEnabled(send);
  SetControlHint(ButtonSend, QStringLiteral("データを送信します") + (send ? QString() : off));
  ButtonSendMaster->setEnabled(send);
  SetControlHint(ButtonSendMaster, QStringLiteral("マスターデータを送信します") + (send ? QString() : off));
  ButtonRecv->setEnabled(receive);
  SetControlHint(ButtonRecv, QStringLiteral("データを受信します") + (receive ? QString() : off));
  // The send-mail dialog belongs to the mail part.
  ApplyHookState(ButtonSendMail, bool(OnSendMail), QStringLiteral("集計をメールで送信します"),
                 QStringLiteral("メール送信の画面"));
  RefreshMonth();
}

void TFormCommunicate::MoveMonth(int delta) {
  QDate d = QDate(Year, Month, 1).addMonths(delta);
  ShowMonth(d.year(), d.month());
}

void TFormCommunicate::ShowMonth(int year, int month) {
  Year = year;
  Month = month;
  RefreshMonth();
}

void TFormCommunicate::RefreshMonth() {
  const TDateTime first = EncodeDate(Year, Month, 1);
  const int days = QDate(Year, Month, 1).daysInMonth();
  const TDateTime last = first + days - 1;
  const QString monthText = QStringLiteral("%1年%2月").arg(Year).arg(Month);
  ButtonMonthDirect->SetCaption(monthText);
  SetTitle(QStringLiteral("  ") + monthText + QStringLiteral("のデータ送受信状況"));
  const int shop = CurrentShop ? CurrentShop->ID() : Environment->ShopID;
  TDModuleCommunicate* dm = GetDModuleCommunicate();
  dm->LoadLogs(true, shop, false, SendLogs, first, last);
  dm->LoadLogs(false, shop, true, RecvLogs, first, last);
  RecvLogs.SortByDate();

  const QString temp = IncludeTrailingPathDelimiter(Environment->TempDir);
  GridSendShop->clear();
  GridSendShop->setColumnCount(4);
  GridSendShop->setHorizontalHeaderLabels({QStringLiteral("日付"), QStringLiteral("送信"), QStringLiteral("送信日"), QStringLiteral("送信ファイル名")});
  for (auto [c, w] : {std::pair{0, 60}, {1, 28}, {2, 90}, {3, 240}}) GridSendShop->setColumnWidth(c, w);
  GridSendShop->setRowCount(days);
  for (int i = 0; i < days; ++i) {
    const TDateTime day = first + i;
    GridSendShop->setItem(i, 0, FormCommunicateCell(FormCommunicateDayText(day), Qt::AlignRight | Qt::AlignVCenter));
    TVesmarSendLogItem* log = SendLogs.FindLogItem(false, true, day);
    if (!log) continue;
    auto* mark = FormCommunicateCell(QStringLiteral("○"), Qt::AlignCenter);
    mark->setData(Qt::UserRole, log->ID);
    GridSendShop->setItem(i, 1, mark);
    GridSendShop->setItem(i, 2, FormCommunicateCell(FormatDateTime(QStringLiteral("yyyy\"年\"mm\"月\"dd\"日\""), log->Date)));
    auto* file = FormCommunicateCell(log->FileName);
    if (!QFile::exists(temp + log->FileName)) file->setForeground(QColor(128, 128, 128));
    GridSendShop->setItem(i, 3, file);
  }

  const QString received = IncludeTrailingPathDelimiter(Environment->InstallationDir) + QStringLiteral("Received/Honsha/");
  GridRecvShop->clear();
  GridRecvShop->setColumnCount(3);
  GridRecvShop->setHorizontalHeaderLabels({QStringLiteral("日付"), QStringLiteral("種別"), QStringLiteral("送信ファイル名")});
  for (auto [c, w] : {std::pair{0, 60}, {1, 119}, {2, 240}}) GridRecvShop->setColumnWidth(c, w);
  GridRecvShop->setRowCount(RecvLogs.Count());
  double lastDay = -1;
  for (int i = 0; i < RecvLogs.Count(); ++i) {
    const TVesmarSendLogItem* r = RecvLogs.GetItem(i);
    const double day = std::floor(r->Date);
    GridRecvShop->setItem(i, 0, FormCommunicateCell(day != lastDay ? FormCommunicateDayText(day) : QString(),
                                                    Qt::AlignRight | Qt::AlignVCenter));
    lastDay = day;
    GridRecvShop->setItem(i, 1, FormCommunicateCell(ReceivedFileKind(r->FileName)));
    auto* file = FormCommunicateCell(r->FileName);
    if (!QFile::exists(received + r->FileName)) file->setForeground(QColor(128, 128, 128));
    GridRecvShop->setItem(i, 2, file);
  }
  // The days, marks and dates in their whole (the file names may run on to the right).
  for (auto [grid, columns] : {std::pair{GridSendShop, 3}, std::pair{GridRecvShop, 2}})
    for (int c = 0; c < columns; ++c) {
      const int design = grid->columnWidth(c);
      grid->resizeColumnToContents(c);
      const QTableWidgetItem* header = grid->horizontalHeaderItem(c);
      const int title = header ? grid->horizontalHeader()->fontMetrics().horizontalAdvance(header->text()) + 12 : 0;
      grid->setColumnWidth(c, std::max({design, title, grid->columnWidth(c)}));
    }
  ApplyDetail();
}

void TFormCommunicate::ApplyDetail() {
  if (!CBoxShowDetail->isChecked()) {
    PanelDetail->hide();
    MemoDetail->clear();
    return;
  }
  PanelDetail->show();
  const bool send = PageMain->currentWidget() == GridSendShop;
  QTableWidget* grid = send ? GridSendShop : GridRecvShop;
  const int row = grid->currentRow();
  QStringList lines;
  if (send && row >= 0) {
    if (TVesmarSendLogItem* log = SendLogs.FindLogItem(false, true, EncodeDate(Year, Month, 1) + row)) lines = log->Detail;
  } else if (!send && row >= 0 && row < RecvLogs.Count()) {
    lines = RecvLogs.GetItem(row)->Detail;
  }
  MemoDetail->setPlainText(lines.join(u'\n'));
}

void TFormCommunicate::ButtonRecvClick() {
  const QString program = Environment->ProgramDir + QStringLiteral("zovuze.exe");
  const QString self = QCoreApplication::instance() ? QCoreApplication::applicationFilePath() : QString();
  const QStringList args{QStringLiteral("/H"), QStringLiteral("/Host=\"") + self + u'"'};
  if (StartProgram)
    StartProgram(program, args);
  else
    QProcess::startDetached(program, args);  // a missing receiver is not checked, as before
  // A locale-free date: the shut-down's receive rule reads it back on any PC.
  TIniFile(Environment->EnvironmentFileName)
      .WriteString(QStringLiteral("Receive"), QStringLiteral("LastDate"), ToQDate(Date()).toString(Qt::ISODate));
  if (OnQuitForReceive) OnQuitForReceive();
}
