#pragma once
// TCustomSmallDlg: the base of the program's small modal dialogs: a white header strip with
// an instruction text, a bottom strip with OK and Cancel, a read-only mode with its red
// notice, a finely striped grey background and plain colours in a remote session.
//
// Two-phase creation, since the base calls virtual hooks while being created:
//   auto* dlg = TCustomSmallDlg::Create<TMyDlg>(parent);
// constructs the dialog (the constructor builds the controls), then Init() runs Loaded()
// and FormCreate(), both through the virtual slots. Derived dialogs put their controls
// between PanelHeader and PanelDialogBottom; their handlers call the base ones first.
// ShowModal goes through the dialog service (Dialogs().ExecForm), so tests script it.

#include "ui/controls/XvButton.h"

#include <QLabel>
#include <QString>

class TCustomSmallDlg : public TXvModalForm {
  Q_OBJECT
 public:
  explicit TCustomSmallDlg(QWidget* parent = nullptr);

  template <class T, class... A>
  static T* Create(A&&... args) {
    T* dlg = new T(std::forward<A>(args)...);
    dlg->Init();
    return dlg;
  }
  // Second phase of the creation: Loaded, then FormCreate.
  void Init();

  TXvPanel* PanelHeader = nullptr;
  TXvPanel* PanelDialogBottom = nullptr;
  TXvButton* ButtonOK = nullptr;
  TXvButton* ButtonCancel = nullptr;
  QLabel* LabelReadOnlyMsg = nullptr;

  const QString& HeaderText() const { return FHeaderText; }
  void SetHeaderText(const QString& text);
  bool ReadOnly() const { return FReadOnly; }
  virtual void ApplyPlainColors();
  virtual void SetReadOnly(bool value);

  TColor Color() const { return FColor; }
  void SetColor(TColor value) { FColor = value, update(); }

  int ShowModal() override;
  // Every way of closing (a button's modal result, Esc, the close box) asks FormCloseQuery
  // first: a refusal keeps the dialog open with no modal result.
  void done(int r) override;

  // Puts the dialog's controls (one widget with its own layout) between the header and the
  // bottom strip, in a scroll area: the body takes the room there. Shown, the dialog grows
  // (up to the screen's work area) until the body, the pages of its tabs included, needs no
  // scrolling; it scrolls only where the screen leaves less. Gives the scroll area.
  class QScrollArea* SetBodyWidget(QWidget* body);

 protected:
  virtual void Loaded();
  virtual void FormCreate();
  virtual void FormDestroy() {}
  virtual void FormShow();
  virtual void FormClose() {}
  virtual bool FormCloseQuery() { return true; }
  virtual void FormActivate() {}
  virtual void FormPaint(class QPainter& p, const QRect& clip);

  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void PlaceStrips();
  void GrowToShowBody();
  class QScrollArea* FBodyScroll = nullptr;

  QString FHeaderText;
  bool FReadOnly = false;
  TColor FColor = 0xEAEAEA;
  bool FShowing = false;
};
