/*
 * Gives calendars Japanese names and no week numbers, either directly for one control or through
 * an application-wide event filter that catches each calendar as it is shown.
 */
#include "ui/dates/DateLocale.h"

#include <QCalendarWidget>
#include <QCoreApplication>
#include <QEvent>
#include <QVariant>

namespace {

void CalendarDefaults(QCalendarWidget* calendar) {
  calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
  if (calendar->locale().language() != QLocale::Japanese) calendar->setLocale(JapaneseDateLocale());
}

class TCalendarDefaultsFilter : public QObject {
 public:
  using QObject::QObject;
  bool eventFilter(QObject* watched, QEvent* event) override {
    // Shown: Qt sets a new calendar's defaults while making it.
    if (event->type() == QEvent::Show)
      if (auto* calendar = qobject_cast<QCalendarWidget*>(watched)) CalendarDefaults(calendar);
    // The event is only observed; true would keep it from reaching its widget.
    return false;
  }
};

}  // namespace

void UseJapaneseDates(QWidget* control) {
  if (!control) return;
  control->setLocale(JapaneseDateLocale());
  if (auto* calendar = qobject_cast<QCalendarWidget*>(control)) CalendarDefaults(calendar);
}

void InstallCalendarDefaults() {
  QCoreApplication* app = QCoreApplication::instance();
  // The property on the application marks the filter as installed, so a second call adds none.
  // Before the application exists, the call does nothing.
  if (!app || app->property("VesmarCalendarDefaults").toBool()) return;
  app->setProperty("VesmarCalendarDefaults", true);
  app->installEventFilter(new TCalendarDefaultsFilter(app));
}
