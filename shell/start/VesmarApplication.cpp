#include "shell/start/VesmarApplication.h"

#include "core/settings/VesmarEnvironments.h"
#include "core/support/LogFile.h"
#include "platform/db/DbError.h"
#include "platform/db/DbSession.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/Formats.h"
#include "platform/rtl/SysUtils.h"
#include "ui/controls/VesmarDialogs.h"

#include <typeinfo>

std::function<void(const std::exception& error)> OnApplicationException;

TVesmarApplication::TVesmarApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool TVesmarApplication::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (const std::exception& e) {
    DispatchApplicationException(e);
  } catch (...) {
    DispatchApplicationException(Exception(QStringLiteral("不明なエラーが発生しました")));
  }
  return false;
}

QString ErrorClassName(const std::exception& error) {
  if (const auto* e = dynamic_cast<const Exception*>(&error)) return e->ClassName();
  return DemangleTypeName(typeid(error).name());
}

QString ErrorMessage(const std::exception& error) { return ExceptionMessage(error); }

void HandleApplicationException(const std::exception& error) {
  if (dynamic_cast<const EAbort*>(&error)) return;
  const QString message = ErrorMessage(error);
  // The engine's text and the statement of a data-layer error go to the log only.
  AddErrorLogLine(QStringLiteral(" [") + ErrorClassName(error) + QStringLiteral("] ") + ErrorLogText(error));
  // A write refused for damage tells the damage: the background check's finding is not told again.
  if (const auto* db = dynamic_cast<const EDatabaseError*>(&error); db && db->Kind() == TDbErrorKind::Corrupt)
    TDbSession::NoteDamageTold();
  try {
    Dialogs().MessageDlg(message, TMsgDlgType::mtError, mbOK);
  } catch (...) {
    // A dialog that cannot be shown (a test's scripted service without an answer) must
    // not raise out of the error handler.
  }
}

void DispatchApplicationException(const std::exception& error) {
  try {
    if (OnApplicationException)
      OnApplicationException(error);
    else
      HandleApplicationException(error);
  } catch (...) {
  }
}
