/*
 * Lays out a customer list as a seven-column table, 40 rows to a page, for the preview or the
 * printer. SetCustomers comes first; ExecutePreview and ExecutePrint then ask for the password and
 * go on to Preview and Print. The preview layout (MakePages) and printing share DrawPage, which
 * takes its rows from the running FCurrentIndex, so both set that to 0 and draw the pages in
 * order. The free functions at the end hold the page loop, the page foot and the log file without
 * touching the form, so that other customer reports can use them.
 */
#include "customerlists/CustomerListPrint.h"

#include "core/model/CustomerClasses.h"
#include "core/settings/VesmarEnvironments.h"
#include "customers/quicksearch/CustomerMask.h"
#include "platform/rtl/Cp932.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/Formats.h"
#include "ui/controls/VesmarDialogs.h"
#include "ui/printing/VesmarPrintDlg.h"

#include <QCoreApplication>
#include <QFile>
#include <QPainter>
#include <QPointer>

namespace {

// The widths add up to 722 (60+120+36+70+220+100+116), the width DrawPage gives the title,
// subtitle and footer. Change both together, or the centred texts no longer line up with the
// table.
constexpr int ListPrintColumnWidths[7] = {60, 120, 36, 70, 220, 100, 116};
constexpr int ListPrintRowHeight = 22;
constexpr int ListPrintTitleHeight = 34;
constexpr int ListPrintSubTitleHeight = 20;

QFont ListPrintFont(int pixelSize, bool bold = false) {
  QFont f(QStringLiteral("ＭＳ Ｐゴシック"));
  f.setPixelSize(pixelSize);
  f.setBold(bold);
  return f;
}

}  // namespace

TFormCustomerListPrint::TFormCustomerListPrint(QPrinter* printer, QWidget* parent)
    : TFormLRPreview(printer, parent) {
  setObjectName(QStringLiteral("FormCustomerListPrint"));
  setWindowTitle(QStringLiteral("顧客一覧"));
}

// The form keeps a plain pointer, so the list must outlive its use here. The count is taken once:
// customers added later are not printed until SetCustomers is called again.
void TFormCustomerListPrint::SetCustomers(TCustomerList* customers) {
  FCustomers = customers;
  FCustomerListCount = customers ? customers->Count() : 0;
}

// Rounds up: 40 customers give (40+39)/40 = 1 page, 41 give 2. An empty list still gets one page
// of empty rows.
int TFormCustomerListPrint::CountPages() const {
  return FCustomerListCount <= 0 ? 1 : (FCustomerListCount + RowsPerPage - 1) / RowsPerPage;
}

QStringList TFormCustomerListPrint::LineTexts(int index) const {
  // The list may have shrunk since SetCustomers, so the index is held against both the stored
  // count and the present one. The seven empty texts let DrawPage read texts[0] to texts[6] for
  // rows past the end too.
  if (!FCustomers || index < 0 || index >= FCustomerListCount || index >= FCustomers->Count())
    return QStringList(7, QString());
  const TCustomer* c = FCustomers->GetItem(index);
  return {QString::number(c->ID()),
          c->GetFullName(),
          c->GetSexName(),
          CustomerDetailText(TCustomerDetail::PostNo, c->Address()->GetPostNo()),
          CustomerDetailText(TCustomerDetail::Address, c->Address()->GetFullAddress()),
          CustomerDetailText(TCustomerDetail::Tel, c->Address()->Tel1),
          FShowListValue ? c->ListValue : QString()};
}

void TFormCustomerListPrint::DrawPage(QPainter& p, int pageNo, int pageCount, bool logging) {
  const int left = LightRep1.MarginLeft;
  const int width = 722;
  int y = LightRep1.MarginTop;
  p.setPen(Qt::black);
  p.setFont(ListPrintFont(20, true));
  p.drawText(QRect(left, y, width, ListPrintTitleHeight), Qt::AlignCenter, FTitle);
  y += ListPrintTitleHeight;
  p.setFont(ListPrintFont(11));
  p.drawText(QRect(left, y, width, ListPrintSubTitleHeight), Qt::AlignLeft | Qt::AlignVCenter, FSubTitle);
  y += ListPrintSubTitleHeight;
  // Without the value column its heading and cells are empty, but the boxes are still drawn, so
  // the table keeps its width.
  const QString heads[7] = {QStringLiteral("顧客ID"),
                            QStringLiteral("名前"),
                            QStringLiteral("性別"),
                            QStringLiteral("〒"),
                            QStringLiteral("住所"),
                            QStringLiteral("電話番号"),
                            FShowListValue
                                ? (FListValueCaption.isEmpty() ? QStringLiteral("備考") : FListValueCaption)
                                : QString()};
  int x = left;
  p.setFont(ListPrintFont(11, true));
  for (int c = 0; c < 7; ++c) {
    const QRect r(x, y, ListPrintColumnWidths[c], ListPrintRowHeight);
    p.fillRect(r, QColor(0xE0, 0xE0, 0xE0));
    p.drawRect(r);
    p.drawText(r, Qt::AlignCenter, heads[c]);
    x += ListPrintColumnWidths[c];
  }
  y += ListPrintRowHeight;
  p.setFont(ListPrintFont(11));
  if (logging) FLog << QString::number(pageNo) + QStringLiteral(" ページ目印刷開始");
  for (int row = 0; row < RowsPerPage; ++row, y += ListPrintRowHeight) {
    // The index runs on past the last customer to fill the page: with 45 customers it stands at 40
    // after page 1 and at 80 after page 2. Each page must therefore be drawn once, in ascending
    // order.
    const int index = FCurrentIndex++;
    const QStringList texts = LineTexts(index);
    if (index < FCustomerListCount && FCustomers && index < FCustomers->Count()) {
      TCustomer* c = FCustomers->GetItem(index);
      // Marks the customer as drawn, in the preview layout as well as in printing.
      c->Tag = 1;
      if (logging)
        FLog << QStringLiteral("   PrintPanel : CurrentIndex=%1（%2,%3）")
                    .arg(index)
                    .arg(c->ID())
                    .arg(c->GetFullName());
    } else if (logging) {
      FLog << QStringLiteral("   PrintPanel : CurrentIndex=%1（ CurrentIndex >= FCustomerListCount）")
                  .arg(index);
    }
    x = left;
    for (int c = 0; c < 7; ++c) {
      const QRect r(x, y, ListPrintColumnWidths[c], ListPrintRowHeight);
      p.drawRect(r);
      const Qt::Alignment align = (c == 0 ? Qt::AlignRight : (c == 2 ? Qt::AlignHCenter : Qt::AlignLeft));
      p.drawText(r.adjusted(3, 0, -3, 0), align | Qt::AlignVCenter, texts[c]);
      x += ListPrintColumnWidths[c];
    }
  }
  EndCustomerReportPage(p, logging ? &FLog : nullptr, QRect(left, y + 8, width, ListPrintSubTitleHeight), pageNo,
                        pageCount, FCurrentIndex, FCustomerListCount);
}

void TFormCustomerListPrint::MakePages() {
  const int pages = CountPages();
  LightRep1.Title = FTitle;
  LightRep1.BeginLayout();
  FCurrentIndex = 0;
  for (int page = 1; page <= pages; ++page)
    LightRep1.LayoutPage([this, page, pages](QPainter& p) { DrawPage(p, page, pages, false); });
  LightRep1.EndLayout();
  ItemCount = FCustomerListCount;
}

void TFormCustomerListPrint::Preview() {
  TFormLRPreview::Preview();
  Dialogs().ExecForm(*this, QStringLiteral("TFormCustomerListPrint"));
}

void TFormCustomerListPrint::Print() {
  TFormLRPreview::Print();
  const int pages = CountPages();
  FLog.clear();
  FLog << QStringLiteral("========== 顧客リスト印刷ログ ==========") << CustomerReportLogTime()
       << QStringLiteral("顧客数：") +
              FormatFloat(QStringLiteral(",0"), static_cast<double>(FCustomerListCount))
       << QString(40, u'=') << QStringLiteral("印刷開始");
  LightRep1.Title = FTitle;
  FCurrentIndex = 0;
  PrintCustomerReportPages(LightRep1, FLog, pages, CurrentPage,
                           [this, pages](QPainter& p, int page) { DrawPage(p, page, pages, true); });
  // FLog keeps the lines for PrintLog() either way; the setting decides about the file alone. In
  // the time format "nn" stands for the minutes, since "mm" is the month.
  if (Environment && Environment->CustomerListPrint.EnabledLog)
    SaveCustomerReportLog(FLog, QStringLiteral("CustomerListPrint_") +
                                    FormatDateTime(QStringLiteral("yyyymmdd_hhnnss"), Now()) +
                                    QStringLiteral(".log"));
}

bool TFormCustomerListPrint::ExecutePreview() {
  if (!AskFunctionPassword()) return false;
  Preview();
  return true;
}

// Also false when the print dialog, which comes after the password, is cancelled. Without a dialog
// hook or a printer that question is skipped and printing goes on.
bool TFormCustomerListPrint::ExecutePrint() {
  if (!AskFunctionPassword()) return false;
  QPrinter* printer = LightRep1.Printer();
  if (AskPrintDialog && printer && !AskPrintDialog(*printer)) return false;
  Print();
  return true;
}

TFormCustomerListPrint* GetFormCustomerListPrint() {
  // The QPointer turns null when the form is destroyed, so the next call builds a fresh one. The
  // form has no parent to delete it; aboutToQuit does that instead.
  static QPointer<TFormCustomerListPrint> form;
  if (!form) {
    form = new TFormCustomerListPrint();
    form->Init();
    if (auto* app = QCoreApplication::instance())
      QObject::connect(app, &QCoreApplication::aboutToQuit, form.data(), &QObject::deleteLater);
  }
  return form;
}

QString CustomerReportLogTime() {
  return QStringLiteral("日時：") + FormatDateTime(QStringLiteral("yyyy/mm/dd hh:nn:ss"), Now());
}

void PrintCustomerReportPages(TLightRep& rep, QStringList& log, int pages, int& currentPage,
                              const std::function<void(QPainter&, int)>& draw) {
  rep.BeginPrint();
  for (int page = 1; page <= pages; ++page) {
    // The break comes before each page but the first, so no blank sheet follows the last one.
    if (page > 1) {
      log << QStringLiteral("改ページ");
      rep.NewPage();
    }
    rep.PrintPage([&draw, page](QPainter& p) { draw(p, page); });
    // Set once PrintPage has returned, so code that draws a page should rely on its page argument
    // and not on this value.
    currentPage = page;
  }
  rep.EndPrint();
  log << QStringLiteral("印刷終了");
}

void EndCustomerReportPage(QPainter& p, QStringList* log, const QRect& footer, int pageNo, int pageCount,
                           int currentIndex, int count) {
  if (log)
    *log << QStringLiteral("%1 ページ目印刷終了（CurrentIndex=%2 MaxCount=%3）").arg(pageNo).arg(currentIndex).arg(count);
  if (pageCount >= 2) p.drawText(footer, Qt::AlignCenter, QStringLiteral("- %1 -").arg(pageNo));
}

bool SaveCustomerReportLog(const QStringList& lines, const QString& fileName, QFileDevice::Permissions permissions) {
  if (!Environment || Environment->LogDir.isEmpty()) return false;
  QFile file(QDir(Environment->LogDir).filePath(fileName));
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
  // The permissions are set while the file is still empty, before any customer names are written
  // to it.
  file.setPermissions(permissions);
  file.write(ToCp932(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")));
  return file.error() == QFileDevice::NoError;
}
