// Vesmar_J for the start-up tests: the program itself, run as a child process of the test,
// with a dialog service that prints every question on standard output and answers it from
// VESMAR_DRIVER_ANSWERS (modal results separated by commas, taken in order; when they run
// out the question gets No, Cancel or OK, in that order of preference; an answer of -1 raises
// EInOutError in place of an answer, as a file write that failed while it was asked). With
// VESMAR_DRIVER_REPORT=1 the main window is described once it is shown:
//   "window: status=<first status panel>"
//   "window: page=<text of the page in front>"
//   "window: enabled=<names of the enabled command buttons>"
//   "window: salary=<the main INI file the salary settings work on>" when every shared salary
//   object is there, else "window: salary=missing"
// and then closed, unless VESMAR_DRIVER_STAY=1 keeps it open. VESMAR_DRIVER_DIALOGS=n holds
// the report back until n questions have been printed (one that comes after the window).
// VESMAR_DRIVER_SAVE=<shop>-<customer> saves that customer with a new memo after the report,
// as the customer editor does, and prints "save: stored" or "save: refused".
// VESMAR_DRIVER_SLIP=1 settles a new slip of the PC's shop first, as the slip editor does
// (the module shows its own message when the save is refused), lets the events that came
// meanwhile run, and prints "slip: stored" or "slip: refused".
// VESMAR_DRIVER_RELEASE=1 lets the background work that VESMAR_TEST_BACKGROUND_DELAY_MS holds
// back go once the main window is shown, so that it runs after the window however long the
// start took.
// VESMAR_DRIVER_RELEASE=2 lets it go only once the slip of VESMAR_DRIVER_SLIP has been
// settled, and the save of VESMAR_DRIVER_SAVE waits for the next question (the finding of
// the check) before it runs.

#include "core/model/CustomerClasses.h"
#include "core/model/ShopClasses.h"
#include "core/model/VesmarSlipClasses.h"
#include "customers/data/VesmarCustomerDm.h"
#include "salary/model/QaSalaryClasses.h"
#include "salary/model/VesmarSalaryClasses.h"
#include "platform/rtl/SysUtils.h"
#include "shell/start/FormVesmarMain.h"
#include "slips/storage/VesmarSlipDm.h"
#include "shell/start/VesmarStart.h"
#include "ui/controls/VesmarDialogs.h"
#include "ui/controls/XvButton.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTextBrowser>
#include <QTimer>

#include <cstdio>

namespace {

void DriverPrint(const QString& line) {
  QString text = line;
  text.replace(QStringLiteral("\r\n"), QStringLiteral(" / "));
  text.replace(u'\n', u' ');
  std::fputs((text + u'\n').toUtf8().constData(), stdout);
  std::fflush(stdout);
}

int DriverDialogCount = 0;

class TDriverDialogs : public TDialogService {
 public:
  TDriverDialogs() {
    for (const QString& a : qEnvironmentVariable("VESMAR_DRIVER_ANSWERS").split(u',', Qt::SkipEmptyParts))
      FAnswers << a.trimmed().toInt();
  }
  int MessageDlg(const QString& text, TMsgDlgType, TMsgDlgButtons buttons, const QString&) override {
    DriverPrint(QStringLiteral("dialog: ") + text);
    ++DriverDialogCount;
    if (!FAnswers.isEmpty()) {
      const int answer = FAnswers.takeFirst();
      if (answer == -1) throw EInOutError(QStringLiteral("ファイル driver.ini に書き込めません: Read-only file system"));
      return answer;
    }
    if (buttons & mbNo) return mrNo;
    if (buttons & mbCancel) return mrCancel;
    return mrOk;
  }

 private:
  QList<int> FAnswers;
};

void DriverReport() {
  TFormVesmarMain* main = FormVesmarMain;
  DriverPrint(QStringLiteral("window: status=") + main->SBarPanel0->text());
  QString page;
  if (QWidget* front = main->FrontPage())
    if (auto* browser = front->findChild<QTextBrowser*>()) page = browser->toPlainText();
  DriverPrint(QStringLiteral("window: page=") + page);
  QStringList enabled;
  for (TXvButton* b : main->PanelMainButtons->findChildren<TXvButton*>())
    if (b->isEnabled()) enabled << b->objectName();
  enabled.sort();
  DriverPrint(QStringLiteral("window: enabled=") + enabled.join(u','));
  const bool salary = SalaryScoreItems && SalaryTemplates && SalaryTemplateRows && SalaryStaffs && SalaryCalculator &&
                      SalaryConfig;
  DriverPrint(QStringLiteral("window: salary=") +
              (salary ? QDir::toNativeSeparators(SalaryConfig->FileName) : QStringLiteral("missing")));
  if (qEnvironmentVariableIntValue("VESMAR_DRIVER_SLIP") == 1) {
    auto slip = TVesmarSlip::New();
    slip->Shop = CurrentShop;
    slip->SetDate(Date());
    const bool stored = GetDModuleSlip()->SaveSlip(slip.get(), false) > 0;
    QCoreApplication::processEvents();
    DriverPrint(stored ? QStringLiteral("slip: stored") : QStringLiteral("slip: refused"));
    if (qEnvironmentVariableIntValue("VESMAR_DRIVER_RELEASE") == 2) {
      const int asked = DriverDialogCount;
      qputenv("VESMAR_TEST_BACKGROUND_DELAY_MS", "0");
      QElapsedTimer waited;
      waited.start();
      while (DriverDialogCount == asked && waited.elapsed() < 60000) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
  }
  if (const QString save = qEnvironmentVariable("VESMAR_DRIVER_SAVE"); !save.isEmpty()) {
    auto customer = TCustomer::New();
    const bool loaded = GetDModuleCustomer()->LoadCustomer(save.section(u'-', 0, 0).toInt(),
                                                           save.section(u'-', 1, 1).toInt(), customer.get());
    customer->Memo = QStringLiteral("driver");
    DriverPrint(loaded && GetDModuleCustomer()->SaveCustomer(customer.get(), false) >= 0
                    ? QStringLiteral("save: stored")
                    : QStringLiteral("save: refused"));
  }
  // Unattended: no closing questions (the backup reminder among them).
  if (qEnvironmentVariableIsEmpty("VESMAR_DRIVER_STAY")) main->CloseWithoutQuestions();
}

void DriverStartup() {
  static TDriverDialogs dialogs;
  SetDialogService(&dialogs);
  if (qEnvironmentVariableIsEmpty("VESMAR_DRIVER_REPORT")) return;
  auto* timer = new QTimer(QCoreApplication::instance());
  QObject::connect(timer, &QTimer::timeout, timer, [timer] {
    if (!FormVesmarMain || !FormVesmarMain->isVisible() || !FormVesmarMain->FrontPage()) return;
    if (qEnvironmentVariableIntValue("VESMAR_DRIVER_RELEASE") == 1) qputenv("VESMAR_TEST_BACKGROUND_DELAY_MS", "0");
    if (DriverDialogCount < qEnvironmentVariableIntValue("VESMAR_DRIVER_DIALOGS")) return;
    timer->stop();
    DriverReport();
  });
  timer->start(100);
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(DriverStartup)

int main(int argc, char** argv) { return RunVesmarJ(argc, argv); }
