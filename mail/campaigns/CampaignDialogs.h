#pragma once
// The one instance of a small dialog of the direct-mail parts: made on first use with the
// two-phase creation of TCustomSmallDlg, freed when the application ends.

#include "ui/controls/CustomSmallDlg.h"

#include <QCoreApplication>
#include <QPointer>

template <class T>
T* CampaignDialogInstance() {
  static QPointer<T> dialog;
  if (!dialog) {
    dialog = TCustomSmallDlg::Create<T>();
    if (auto* app = QCoreApplication::instance())
      QObject::connect(app, &QCoreApplication::aboutToQuit, dialog.data(), &QObject::deleteLater);
  }
  return dialog;
}
