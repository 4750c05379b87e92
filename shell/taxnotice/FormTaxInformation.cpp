/*
 * Shows a notice about the consumption tax change, with text and buttons chosen from today's tax
 * type, the PC's roles and who manages the menus. ShowTaxNoticeIfDue decides whether it appears,
 * from a flag for this program run, the stored NoDialog value and the date; ButtonCloseClick
 * writes that value. The price adjustment itself is a function handed in through
 * SetTaxNoticeMenuAdjust. It must be set before the form is built, because the constructor takes a
 * copy.
 */
#include "shell/taxnotice/FormTaxInformation.h"

#include "core/model/TaxRules.h"
#include "core/settings/VesmarEnvironments.h"
#include "platform/rtl/Colors.h"
#include "platform/rtl/Formats.h"
#include "ui/controls/XvButton.h"

#include <QCheckBox>
#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextDocument>
#include <QVBoxLayout>

namespace {

std::function<void()>& TaxNoticeMenuAdjust() {
  static std::function<void()> run;
  return run;
}

QPointer<TFormTaxInformation>& TaxNoticeInstance() {
  static QPointer<TFormTaxInformation> form;
  return form;
}

// Raised when the notice is shown and lowered only by FreeFormTaxInformation, so closing the
// window does not make it come up again in the same run.
bool TaxNoticeShown = false;

const QString TaxNoticeNoAdjustHint = QStringLiteral("メニュー金額の調整はこのプログラムではまだ使えません");

}  // namespace

// An empty function takes the adjustment away again. A form that already exists keeps the copy it
// was built with.
void SetTaxNoticeMenuAdjust(std::function<void()> run) { TaxNoticeMenuAdjust() = std::move(run); }
bool HasTaxNoticeMenuAdjust() { return static_cast<bool>(TaxNoticeMenuAdjust()); }

TDateTime TaxNoticeChangeDate() { return EncodeDate(2019, 10, 1); }
// Two days before the change: the first day on which a shop PC may run the adjustment.
TDateTime TaxNoticeRunFromDate() { return EncodeDate(2019, 9, 29); }

TFormTaxInformation::TFormTaxInformation(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("FormTaxInformation"));
  setWindowTitle(QStringLiteral("消費税率変更に関して"));
  setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint);
  resize(520, 420);
  // Must come before FormCreate, which enables ButtonRun and picks its hint by whether this
  // function is set.
  OnRunMenuAdjust = TaxNoticeMenuAdjust();

  LabelHeader = new QLabel(QStringLiteral("2019年10月からの消費税率変更に関して"), this);
  LabelHeader->setObjectName(QStringLiteral("LabelHeader"));
  QFont headerFont = LabelHeader->font();
  headerFont.setBold(true);
  headerFont.setPointSize(headerFont.pointSize() + 3);
  LabelHeader->setFont(headerFont);
  LabelCurrentInfo = new QLabel(this);
  LabelCurrentInfo->setObjectName(QStringLiteral("LabelCurrentInfo"));
  QFont infoFont = LabelCurrentInfo->font();
  infoFont.setBold(true);
  LabelCurrentInfo->setFont(infoFont);
  MBoxInfo = new QPlainTextEdit(this);
  MBoxInfo->setObjectName(QStringLiteral("MBoxInfo"));
  MBoxInfo->setReadOnly(true);
  MBoxInfo->document()->setDocumentMargin(12);
  ButtonRun = new TXvButton(this);
  ButtonRun->setObjectName(QStringLiteral("ButtonRun"));
  ButtonRun->SetCaption(QStringLiteral("メニュー料金を一括変更する"));
  ButtonRun->setMinimumSize(220, 32);
  CBoxNeverShowDialog = new QCheckBox(QStringLiteral("次回からこの情報を表示しない"), this);
  CBoxNeverShowDialog->setObjectName(QStringLiteral("CBoxNeverShowDialog"));
  ButtonClose = new TXvButton(this);
  ButtonClose->setObjectName(QStringLiteral("ButtonClose"));
  ButtonClose->SetCaption(QStringLiteral("閉じる"));
  ButtonClose->setMinimumSize(100, 32);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(LabelHeader);
  layout->addWidget(LabelCurrentInfo);
  layout->addWidget(MBoxInfo, 1);
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(CBoxNeverShowDialog);
  bottom->addStretch();
  bottom->addWidget(ButtonRun);
  bottom->addWidget(ButtonClose);
  layout->addLayout(bottom);

  ButtonRun->OnClick = [this](QObject*) { ButtonRunClick(); };
  ButtonClose->OnClick = [this](QObject*) { ButtonCloseClick(); };
  // Comes last because FormCreate fills and hides the widgets built above.
  FormCreate();
}

void TFormTaxInformation::FormCreate() {
  const TDateTime today = Date();
  // Without settings the type is 0, which takes the tax-included branch below; both role tests
  // then fail, so neither the run button nor the check box appears.
  TaxType = Environment ? Environment->GetTaxTypeOfDate(today) : 0;
  TaxRate = GetConsumptionTaxRate(today);

  // Both start hidden and the branches below show what applies. ButtonCloseClick later reads the
  // hidden state of the check box to decide whether to store the choice.
  ButtonRun->setVisible(false);
  CBoxNeverShowDialog->setVisible(false);
  CBoxNeverShowDialog->setChecked(false);
  bool runByDate = true;
  // The rate is a fraction: 0.08 times 100 is shown as "8%".
  LabelCurrentInfo->setText(QStringLiteral("現在の設定：") + GetTaxTypeName(TaxType, 0) + QStringLiteral(" ( ") +
                            FormatFloat(QStringLiteral("0"), TaxRate * 100.0) + QStringLiteral("% )"));
  QString text;
  auto color = [this](TColor c) {
    QPalette pal = LabelCurrentInfo->palette();
    pal.setColor(QPalette::WindowText, ToQColor(c));
    LabelCurrentInfo->setPalette(pal);
  };
  // Type 1 is the tax-excluded menu: its prices hold no tax, so the new rate applies without
  // changing them. Every other value is treated as tax included.
  if (TaxType == 1) {
    color(0xFF0000);
    text = QStringLiteral(
        "現在外税のメニューを使用しておられますので、変更の必要はございません。\r\n\r\n"
        "そのままお使いいただければ10月1日からは自動的に10%の消費税で計算されます。");
    CBoxNeverShowDialog->setVisible(true);
  } else {
    color(0x0000FF);
    text = QStringLiteral("現在内税のメニューを使用しておられます。\r\nメニュー料金の税込み金額を変更する必要があります。\r\n\r\n");
    const bool techAll = Environment && Environment->TechMenu.UseAllMenu;
    const bool itemAll = Environment && Environment->ItemMenu.UseAllMenu;
    // The two role tests are independent, so a PC with both roles gets both texts. A shop needs
    // both menus under head office to lose its button, while head office needs only one to get its
    // own; with one shared menu, both sides can run the change.
    if (Environment && Environment->HasRole(akFront)) {
      if (techAll && itemAll) {
        text += QStringLiteral("メニュー料金の管理は本部で行う設定になっています。\r\n本部または管理者にご連絡ください");
        CBoxNeverShowDialog->setVisible(true);
      } else {
        text += QStringLiteral(
            "メニュー料金の一括変更を以下のボタンから実行できます。\r\n"
            "メニュー料金は即座に変更されますので、\r\n"
            "9月の最終営業日終了後か10月1日の営業前に実行してください。\r\n\r\n"
            "※ボタンは9月29日以降に有効になります");
        ButtonRun->setVisible(true);
        // On 28 September the comparison is negative and the button stays disabled; from 29
        // September on it is enabled. The head office branch leaves runByDate alone, so a PC with
        // only that role has no date limit.
        runByDate = CompareDate(today, TaxNoticeRunFromDate()) >= 0;
      }
    }
    if (Environment && Environment->HasRole(akAdmin)) {
      if (techAll || itemAll) {
        text += QStringLiteral(
            "メニュー料金の一括変更を以下のボタンから実行できます。\r\n"
            "メニュー料金の変更後、マスター送信し、店舗で受信してください。\r\n\r\n"
            "本部での変更はいつでも可能ですが、\r\n"
            "店舗での受信は9月の最終営業日終了後か10月1日の営業前に実行してください");
        ButtonRun->setVisible(true);
      } else {
        text += QStringLiteral("メニュー料金は店舗で管理しておりますので、\r\nそれぞれの店舗でメニュー料金変更処理を行ってください。");
        CBoxNeverShowDialog->setVisible(true);
      }
    }
  }
  // FInfoText keeps the "\r\n" line ends; only the copy for the text box gets "\n".
  FInfoText = text;
  MBoxInfo->setPlainText(QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
  // The hint names only the absent adjustment function; a button disabled by the date is explained
  // in the text instead.
  ButtonRun->setEnabled(runByDate && static_cast<bool>(OnRunMenuAdjust));
  ButtonRun->setToolTip(OnRunMenuAdjust ? QString() : TaxNoticeNoAdjustHint);
}

void TFormTaxInformation::ButtonRunClick() {
  // This way of closing does not itself write NoDialog, so the stored choice stays as it was.
  if (OnRunMenuAdjust) OnRunMenuAdjust();
  close();
}

void TFormTaxInformation::ButtonCloseClick() {
  const bool after = CompareDate(Date(), TaxNoticeChangeDate()) >= 0;
  // Before 1 October the choice is stored only if the check box was offered: ticked gives "1",
  // unticked "0". From that day on "1" is written whatever the box says. isHidden is used because
  // it tells whether the box itself was hidden, regardless of whether the window is on screen.
  if (Environment && (!CBoxNeverShowDialog->isHidden() || after))
    Environment->WriteString(QStringLiteral("TaxInfo"), QStringLiteral("NoDialog"),
                             CBoxNeverShowDialog->isChecked() || after ? QStringLiteral("1") : QStringLiteral("0"));
  close();
}

TFormTaxInformation* ShowTaxNoticeIfDue() {
  if (TaxNoticeShown || !Environment) return nullptr;
  bool ok = false;
  const int noDialog = Environment->ReadString(QStringLiteral("TaxInfo"), QStringLiteral("NoDialog"), QStringLiteral("0"))
                           .trimmed()
                           .toInt(&ok);
  // Text that is no number leaves ok false and counts as "not switched off", so a damaged value
  // still lets the notice appear.
  if (ok && noDialog != 0) return nullptr;
  // Strictly later than the change date: the notice can still appear on 1 October itself, but no
  // longer on 2 October.
  if (CompareDate(Date(), TaxNoticeChangeDate()) > 0) return nullptr;
  TaxNoticeShown = true;
  QPointer<TFormTaxInformation>& form = TaxNoticeInstance();
  // The form has no parent to delete it; it lives until FreeFormTaxInformation. It is shown
  // without blocking, so the caller goes on at once.
  if (!form) form = new TFormTaxInformation();
  form->show();
  return form;
}

// Null until the notice was first shown, and again once it has been freed.
TFormTaxInformation* FormTaxInformation() { return TaxNoticeInstance(); }

void FreeFormTaxInformation() {
  delete TaxNoticeInstance().data();
  // With the flag lowered, a later ShowTaxNoticeIfDue in the same run checks the setting and the
  // date afresh.
  TaxNoticeShown = false;
}
