#pragma once
// TFormCustomerListPrint "顧客一覧": the printed list of customers that the ranking, the
// search results and direct-mail campaigns print through: ID, name, sex, postal number,
// address, telephone and, when asked, a value column (the customers' ListValue), 40 lines a
// page, "- n -" at the foot from two pages on. Hidden customer information is masked as in
// every list (customers/quicksearch/CustomerMask.h). Preview and print first pass the
// function password where [AccessControl] LockCustomerPrinting asks for it.
//
// Printing (not the preview) writes a log: "CustomerListPrint_yyyymmdd_hhnnss.log" in the
// log folder while [CustomerListPrint] EnabledLog is on. It names the customers printed, so
// the file is the PC user's alone.

#include "ui/printing/LRPreview.h"

#include <QFileDevice>
#include <QString>
#include <QStringList>

#include <functional>

class TCustomer;
class TCustomerList;

class TFormCustomerListPrint : public TFormLRPreview {
  Q_OBJECT
 public:
  static constexpr int RowsPerPage = 40;

  explicit TFormCustomerListPrint(QPrinter* printer = nullptr, QWidget* parent = nullptr);

  void SetCustomers(TCustomerList* customers);
  TCustomerList* Customers() const { return FCustomers; }
  int CustomerListCount() const { return FCustomerListCount; }
  int CountPages() const;

  // False (nothing shown or printed) when the function password was refused.
  bool ExecutePreview();
  bool ExecutePrint();

  void Preview() override;
  void Print() override;
  void MakePages() override;

  // The cells of one report line (7 texts, empty past the last customer).
  QStringList LineTexts(int index) const;
  const QStringList& PrintLog() const { return FLog; }

  QString FTitle;
  QString FSubTitle;
  bool FShowListValue = false;
  QString FListValueCaption;

 private:
  void DrawPage(QPainter& canvas, int pageNo, int pageCount, bool logging);
  TCustomerList* FCustomers = nullptr;
  int FCustomerListCount = 0;
  int FCurrentIndex = 0;
  QStringList FLog;
};

TFormCustomerListPrint* GetFormCustomerListPrint();

// The print-log lines shared by the customer reports: "日時：..." and the rule.
QString CustomerReportLogTime();
// Prints the pages of a customer report: "改ページ" goes into the log before each further
// page and "印刷終了" after the last; draw(painter, page) draws one page.
void PrintCustomerReportPages(TLightRep& rep, QStringList& log, int pages, int& currentPage,
                              const std::function<void(QPainter&, int)>& draw);
// The end of a page: its log line (log given when printing) and, for a report of two or
// more pages, "- n -" in the footer.
void EndCustomerReportPage(QPainter& p, QStringList* log, const QRect& footer, int pageNo, int pageCount,
                           int currentIndex, int count);
// Saves the lines as the named file in the log folder (owner-only unless told); false when
// it cannot.
bool SaveCustomerReportLog(const QStringList& lines, const QString& fileName,
                           QFileDevice::Permissions permissions = QFileDevice::ReadOwner | QFileDevice::WriteOwner);
