#pragma once
// TCheckGroupBox: a group box with a check box in its caption that enables or disables
// every control inside it (at every depth); its own check box always stays enabled.

#include "ui/controls/XvButton.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QRect>

class TInnerCheckBox : public QCheckBox {
 public:
  using QCheckBox::QCheckBox;
};

class TCheckGroupBox : public QGroupBox {
  Q_OBJECT
 public:
  explicit TCheckGroupBox(QWidget* parent = nullptr);
  explicit TCheckGroupBox(const QString& caption, QWidget* parent = nullptr);

  bool Checked() const { return FChecked; }
  void SetChecked(bool value);
  bool EffectEnabled() const { return FEffectEnabled; }
  void SetEffectEnabled(bool value);
  Qt::CheckState State() const { return CheckBox->checkState(); }
  void SetState(Qt::CheckState value);
  bool CheckAllArea = false;
  bool ShowCheckBox() const { return FShowCheckBox; }
  void SetShowCheckBox(bool value);
  TNotifyEvent OnCheck;
  TNotifyEvent OnClick;

  void SetChildrenEnabled(bool value);
  TInnerCheckBox* InnerCheckBox() const { return CheckBox; }
  QRect CaptionRect() const { return FCaptionRect; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void CheckBoxClick();
  void SetChildrenEnabledOf(QWidget* parent, bool value);

  TInnerCheckBox* CheckBox = nullptr;
  QRect FCaptionRect;
  bool FChecked = false;
  bool FEffectEnabled = true;
  bool FShowCheckBox = true;
};
