#pragma once
// The application object of Vesmar_J and its handler of errors that no page caught.
//
// No exception may cross Qt's event loop: notify catches every exception an event handler
// raises and hands it to the handler in use (the main window's, once it exists), which
// appends one line to VESMAR_Error.log - the time "yyyy/mm/dd hh:nn:ss", " [", the error's
// class name, "] " and the message - and shows the message. EAbort is the silent stop of an
// operation: it is neither logged nor shown. The program goes on after the message.

#include <QApplication>
#include <QString>

#include <exception>
#include <functional>

class TVesmarApplication : public QApplication {
 public:
  TVesmarApplication(int& argc, char** argv);
  bool notify(QObject* receiver, QEvent* event) override;
};

// The handler notify calls; empty means HandleApplicationException.
extern std::function<void(const std::exception& error)> OnApplicationException;

// Logs and shows an error as described above.
void HandleApplicationException(const std::exception& error);
// Routes an error to the handler in use (OnApplicationException or the default).
void DispatchApplicationException(const std::exception& error);
// The class name written into the error log ("EInOutError", "std::bad_alloc" ...).
QString ErrorClassName(const std::exception& error);
// The message shown and logged.
QString ErrorMessage(const std::exception& error);
