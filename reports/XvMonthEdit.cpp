#include "reports/XvMonthEdit.h"

#include "core/model/TaxRules.h"
#include "platform/rtl/Formats.h"
#include "ui/controls/XvSpinEdit.h"
#include "ui/forms/FormUtility.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>

TXvMonthEditor::TXvMonthEditor(QWidget* parent) : QFrame(parent) {
  setObjectName(QStringLiteral("XvMonthEditor"));
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  SBoxYear = new TXvSpinEdit(this);
  SBoxYear->setObjectName(QStringLiteral("SBoxYear"));
  SBoxYear->SetMinValue(1);
  SBoxYear->SetMaxValue(9999);
  SBoxYear->SetValue(2002);
  SBoxYear->setFixedWidth(64);
  Label1 = new QLabel(QStringLiteral("年"), this);
  Label1->setObjectName(QStringLiteral("Label1"));
  ComboMonth = new QComboBox(this);
  ComboMonth->setObjectName(QStringLiteral("ComboMonth"));
  for (int month = 1; month <= 12; ++month)
    AddItemObject(ComboMonth, QString::number(month) + QStringLiteral("月"), ListNumberObject(month));
  ComboMonth->setMaxVisibleItems(12);
  KeepComboEntriesWhole(ComboMonth);
  layout->addWidget(SBoxYear);
  layout->addWidget(Label1);
  layout->addWidget(ComboMonth);
  layout->addStretch();
  connect(SBoxYear, qOverload<int>(&QSpinBox::valueChanged), this, [this](int) { SBoxYearChange(); });
  connect(ComboMonth, qOverload<int>(&QComboBox::currentIndexChanged), this, [this](int) { ComboMonthChange(); });
  SetFromDate(Date());
}

void TXvMonthEditor::SetMonth(uint16_t month) {
  FMonth = month;
  UpdateControls();
}

void TXvMonthEditor::SetYear(uint16_t year) {
  FYear = year;
  UpdateControls();
}

void TXvMonthEditor::SetFromDate(TDateTime date) {
  FYear = static_cast<uint16_t>(YearOf(date));
  FMonth = static_cast<uint16_t>(MonthOf(date));
  UpdateControls();
}

void TXvMonthEditor::UpdateControls() {
  {
    // The controls follow the value without reporting it back.
    const QSignalBlocker blockYear(SBoxYear);
    const QSignalBlocker blockMonth(ComboMonth);
    SBoxYear->SetValue(FYear);
    ComboMonth->setCurrentIndex(FMonth >= 1 && FMonth <= 12 ? FMonth - 1 : -1);
  }
  if (OnMonthChange) OnMonthChange(this);
}

TDateTime TXvMonthEditor::FirstDate() const { return EncodeDate(FYear, FMonth, 1); }

TDateTime TXvMonthEditor::EndDate() const {
  // The same day as the first of the next month less one, also for December of the year 9999.
  const TDateTime first = FirstDate();
  return first + DaysInAMonth(FYear, FMonth) - 1;
}

QString TXvMonthEditor::MonthString(const QString& format) const { return FormatDateTime(format, FirstDate()); }

void TXvMonthEditor::SBoxYearChange() { SetYear(static_cast<uint16_t>(SBoxYear->Value())); }

void TXvMonthEditor::ComboMonthChange() {
  const int index = ComboMonth->currentIndex();
  if (index >= 0) SetMonth(static_cast<uint16_t>(index + 1));
}
