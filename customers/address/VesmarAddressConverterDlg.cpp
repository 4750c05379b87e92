/*
 * Guides the user through replacing an address text or postal code throughout the customer table,
 * or through undoing an earlier run. ButtonOKClick moves on from the page shown: start, then
 * parameters and RunConvert, or start, then the log list and RunRestore, and finally the end page.
 * RunConvert collects the old values in FLogHead and FLogConvert, and SaveLog writes them when the
 * end page is confirmed with its box checked. FillRestoreList offers those logs again, and
 * RunRestore writes the old values back and marks the log as used. Writer and reader must
 * therefore agree on the log's sections and keys.
 */
#include "customers/address/VesmarAddressConverterDlg.h"

#include "core/model/AddressClasses.h"
#include "customers/data/CustomerDmSupport.h"
#include "customers/data/VesmarCustomerDm.h"
#include "customers/maintenance/MaintenanceLog.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/Formats.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/TextLiterals.h"
#include "ui/controls/VesmarDialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

using vesmar::customers::F;

namespace {

// Counts records visited, not records changed, for one transaction. With 450 records the commits
// fall after 200, 400 and 450.
constexpr int ConverterChunk = 200;

// One log read back for the restore list.
struct TConverterLog {
  QString FileName;
  QMap<QString, QString> Setting;  // upper-case key -> value
  QStringList Convert;             // "key=value" lines
  // Stays -1 when the log has no readable type; FillRestoreList skips such a log.
  int ConvertType = -1;
  int ConvertCount = 0;
  bool Restored = false;
};

// Returns false only when the file cannot be loaded; a log with missing keys still gives true and
// default values. Lists and settings are added to what the struct holds, so pass a fresh one.
bool ConverterReadLog(const QString& fileName, TConverterLog& log) {
  TStringList lines;
  try {
    lines.LoadFromFile(fileName);
  } catch (const std::exception&) {
    return false;
  }
  log.FileName = fileName;
  QString section;
  for (int i = 0; i < lines.Count(); ++i) {
    const QString line = lines[i];
    const QString trimmed = line.trimmed();
    if (trimmed.isEmpty() || trimmed.startsWith(u';')) continue;
    if (trimmed.startsWith(u'[') && trimmed.endsWith(u']')) {
      section = trimmed.mid(1, trimmed.size() - 2).toUpper();
      continue;
    }
    // Splits at the first equals sign, so an address containing another one stays whole. The key
    // is trimmed but the value is not: RunRestore compares addresses exactly, and spaces count.
    const int eq = line.indexOf(u'=');
    if (eq < 0) continue;
    if (section == QLatin1String("SETTING"))
      log.Setting.insert(line.left(eq).trimmed().toUpper(), line.mid(eq + 1));
    else if (section == QLatin1String("CONVERT"))
      log.Convert << line;
  }
  bool ok = false;
  // A failed toInt gives 0, which is the valid type for address only. The ok flag keeps a missing
  // type apart from it.
  const int type = log.Setting.value(F("CONVERTTYPE")).trimmed().toInt(&ok);
  log.ConvertType = ok ? type : -1;
  log.ConvertCount = log.Setting.value(F("CONVERTCOUNT")).trimmed().toInt();
  log.Restored = log.Setting.value(F("RESTORED")).trimmed().toInt() != 0;
  return true;
}

// The numbers are those of ConvertType(); another value gives an empty text.
QString ConverterKindText(int type) {
  switch (type) {
    case 0:
      return U("住所のみ");
    case 1:
      return U("住所・〒");
    case 2:
      return U("〒のみ");
  }
  return {};
}

QString ConverterContentText(const TConverterLog& log) {
  // Keys were stored in upper case, so the lookup raises them as well. A missing key gives an
  // empty text.
  auto v = [&](const char* key) { return log.Setting.value(QString::fromLatin1(key).toUpper()); };
  if (log.ConvertType == 2)
    return v("PostNo1_Old") + u'-' + v("PostNo2_Old") + QStringLiteral(">>") + v("PostNo1_New") + u'-' +
           v("PostNo2_New");
  QString text = v("Address_Old") + QStringLiteral(">>") + v("Address_New");
  if (log.ConvertType == 1) text += U("(〒→") + v("PostNo1") + u'-' + v("PostNo2") + u')';
  return text;
}

// Replaces one occurrence: "AB" to "X" in "ABAB" gives "XAB". RunRestore calls this again on the
// saved address to work out what the run wrote, so a change here alters which records older logs
// can restore.
QString ConverterReplaceFirst(const QString& text, const QString& oldText, const QString& newText) {
  const int at = text.indexOf(oldText);
  if (at < 0 || oldText.isEmpty()) return text;
  return text.left(at) + newText + text.mid(at + oldText.size());
}

// A missing field and a null one both read as empty text, so the callers can compare without
// testing for either.
QString ConverterFieldText(TDataSet& t, const char* name) {
  TField* f = t.FindField(F(name));
  return (!f || f->IsNull()) ? QString() : f->AsString();
}

// The address code for the row's address as it now stands; cleared when it has none, so
// the barcode never shows the old address.
void ConverterRebuildCode(TDataSet& t) {
  // Reads the values now in the record, so it has to run after the new address and postal code are
  // set and before Post.
  TField* code = t.FindField(F("AddressBarcode"));
  if (!code) return;
  TAddress a;
  a.SetPostNo1(ConverterFieldText(t, "PostNo1"));
  a.SetPostNo2(ConverterFieldText(t, "PostNo2"));
  a.SetAddress1(ConverterFieldText(t, "Address1"));
  a.SetAddress2(ConverterFieldText(t, "Address2"));
  code->SetAsString(CustomerAddressCode(a));
}

// A maxLength of 0 leaves the Qt default in place.
QLineEdit* ConverterEdit(QWidget* parent, const char* name, int maxLength = 0) {
  auto* e = new QLineEdit(parent);
  e->setObjectName(F(name));
  if (maxLength > 0) e->setMaxLength(maxLength);
  return e;
}

TXvButton* ConverterButton(QWidget* parent, const char* name, const QString& caption) {
  auto* b = new TXvButton(parent);
  b->setObjectName(F(name));
  b->SetCaption(caption);
  b->setFixedSize(96, 27);
  return b;
}

const char* const ConverterStartText =
    "住所の一括変換を行います。\r\nこの処理を実行すると顧客データが変更されますので注意してください。\r\n\r\n"
    "実行前にバックアップを実行しておくことを推奨します。\r\nバックアップは[オプション]-[バックアップ]から実行"
    "してください。\r\n\r\n処理を選択し、「次へ」を押してください。\r\n\r\nこの処理が必要でない場合は「キャンセル」"
    "を押してください。";

// The texts carry CRLF line ends; the labels get plain newlines.
QString ConverterLabelText(const QString& text) { return QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")); }

}  // namespace

TAddressConverterDlg::TAddressConverterDlg(QWidget* parent) : TXvModalForm(parent) {
  setObjectName(F("AddressConverterDlg"));
  setWindowTitle(U("住所変換"));
  resize(560, 420);
  auto* root = new QVBoxLayout(this);
  LabelHeader = new QLabel(U("住所の一括変更"), this);
  LabelHeader->setStyleSheet(QStringLiteral("background:white; font-weight:bold; padding:8px;"));
  root->addWidget(LabelHeader);
  PageControl = new QStackedWidget(this);
  root->addWidget(PageControl, 1);

  // Start.
  SheetStart = new QWidget(PageControl);
  {
    auto* l = new QVBoxLayout(SheetStart);
    auto* text = new QLabel(ConverterLabelText(U(ConverterStartText)), SheetStart);
    text->setWordWrap(true);
    l->addWidget(text);
    RadioConvertAddress = new QRadioButton(U("住所の変換を実行する"), SheetStart);
    RadioConvertAddress->setObjectName(F("RadioConvertAddress"));
    RadioRestoreAddress = new QRadioButton(U("以前の変更を元に戻す"), SheetStart);
    RadioRestoreAddress->setObjectName(F("RadioRestoreAddress"));
    l->addWidget(RadioConvertAddress);
    l->addWidget(RadioRestoreAddress);
    l->addStretch();
  }
  // Conversion parameters.
  SheetConvertParam = new QWidget(PageControl);
  {
    auto* l = new QVBoxLayout(SheetConvertParam);
    // Radio buttons exclude each other among children of one parent. These three are therefore
    // independent of the two on the start page.
    RadioAddress = new QRadioButton(U("住所のみ変換する"), SheetConvertParam);
    RadioAddress->setObjectName(F("RadioAddress"));
    RadioAddressWithPostNo = new QRadioButton(U("住所の変換と同時に郵便番号も変換する"), SheetConvertParam);
    RadioAddressWithPostNo->setObjectName(F("RadioAddressWithPostNo"));
    RadioPostNo = new QRadioButton(U("郵便番号のみ変換する"), SheetConvertParam);
    RadioPostNo->setObjectName(F("RadioPostNo"));
    for (QRadioButton* r : {RadioAddress, RadioAddressWithPostNo, RadioPostNo}) {
      l->addWidget(r);
      // A change sends toggled twice, once for the radio going off and once for the one coming on.
      // Reacting to the latter updates the groups once.
      connect(r, &QRadioButton::toggled, this, [this](bool on) {
        if (on) RadioTypeClick();
      });
    }
    GroupAddress = new QGroupBox(U("住所"), SheetConvertParam);
    auto* ga = new QVBoxLayout(GroupAddress);
    EBoxAddress_Old = ConverterEdit(GroupAddress, "EBoxAddress_Old");
    EBoxAddress_New = ConverterEdit(GroupAddress, "EBoxAddress_New");
    ga->addWidget(new QLabel(U("変更前の住所："), GroupAddress));
    ga->addWidget(EBoxAddress_Old);
    ga->addWidget(new QLabel(U("変更後の住所："), GroupAddress));
    ga->addWidget(EBoxAddress_New);
    // Sits inside GroupAddress, so it disappears together with the group when postal codes alone
    // are converted.
    PanelPostNo = new QWidget(GroupAddress);
    auto* pp = new QHBoxLayout(PanelPostNo);
    // The limits of 3 and 4 characters match the exact lengths CheckInputs asks for.
    EBoxPostNo1 = ConverterEdit(PanelPostNo, "EBoxPostNo1", 3);
    EBoxPostNo2 = ConverterEdit(PanelPostNo, "EBoxPostNo2", 4);
    pp->addWidget(new QLabel(U("新しい郵便番号："), PanelPostNo));
    pp->addWidget(EBoxPostNo1);
    pp->addWidget(new QLabel(QStringLiteral("-"), PanelPostNo));
    pp->addWidget(EBoxPostNo2);
    ga->addWidget(PanelPostNo);
    l->addWidget(GroupAddress);
    GroupPostNo = new QGroupBox(U("郵便番号"), SheetConvertParam);
    auto* gp = new QHBoxLayout(GroupPostNo);
    EBoxPostNo1_Old = ConverterEdit(GroupPostNo, "EBoxPostNo1_Old", 3);
    EBoxPostNo2_Old = ConverterEdit(GroupPostNo, "EBoxPostNo2_Old", 4);
    EBoxPostNo1_New = ConverterEdit(GroupPostNo, "EBoxPostNo1_New", 3);
    EBoxPostNo2_New = ConverterEdit(GroupPostNo, "EBoxPostNo2_New", 4);
    gp->addWidget(EBoxPostNo1_Old);
    gp->addWidget(new QLabel(QStringLiteral("-"), GroupPostNo));
    gp->addWidget(EBoxPostNo2_Old);
    gp->addWidget(new QLabel(QStringLiteral("→"), GroupPostNo));
    gp->addWidget(EBoxPostNo1_New);
    gp->addWidget(new QLabel(QStringLiteral("-"), GroupPostNo));
    gp->addWidget(EBoxPostNo2_New);
    l->addWidget(GroupPostNo);
    l->addStretch();
  }
  // Restore list.
  SheetRestoreParam = new QWidget(PageControl);
  {
    auto* l = new QVBoxLayout(SheetRestoreParam);
    ListVRestore = new QTreeWidget(SheetRestoreParam);
    ListVRestore->setObjectName(F("ListVRestore"));
    ListVRestore->setRootIsDecorated(false);
    ListVRestore->setHeaderLabels({U("変換種別"), U("変換内容"), U("変換日時"), U("件数")});
    l->addWidget(ListVRestore);
  }
  // Progress.
  SheetProgress = new QWidget(PageControl);
  {
    auto* l = new QVBoxLayout(SheetProgress);
    LabelProgress = new QLabel(SheetProgress);
    LabelProgress->setObjectName(F("LabelProgress"));
    LabelProgress->setWordWrap(true);
    ProgressBar = new QProgressBar(SheetProgress);
    l->addWidget(LabelProgress);
    l->addWidget(ProgressBar);
    l->addStretch();
  }
  // End.
  SheetEnd = new QWidget(PageControl);
  {
    auto* l = new QVBoxLayout(SheetEnd);
    LabelEnd = new QLabel(SheetEnd);
    LabelEnd->setObjectName(F("LabelEnd"));
    CBoxSaveLog = new QCheckBox(U("データを元に戻せるように変換内容を保存する"), SheetEnd);
    CBoxSaveLog->setObjectName(F("CBoxSaveLog"));
    l->addWidget(LabelEnd);
    l->addWidget(CBoxSaveLog);
    l->addStretch();
  }
  for (QWidget* page : {SheetStart, SheetConvertParam, SheetRestoreParam, SheetProgress, SheetEnd})
    PageControl->addWidget(page);

  auto* buttons = new QHBoxLayout();
  buttons->addStretch();
  ButtonBack = ConverterButton(this, "ButtonBack", U("<< 戻る"));
  ButtonOK = ConverterButton(this, "ButtonOK", U("次へ >>"));
  ButtonCancel = ConverterButton(this, "ButtonCancel", U("キャンセル"));
  buttons->addWidget(ButtonBack);
  buttons->addWidget(ButtonOK);
  buttons->addWidget(ButtonCancel);
  root->addLayout(buttons);
  ButtonBack->OnClick = [this](QObject*) { ButtonBackClick(); };
  ButtonOK->OnClick = [this](QObject*) { ButtonOKClick(); };
  ButtonCancel->OnClick = [this](QObject*) { ButtonCancelClick(); };
  // Must stay last: checking a radio in Reset runs RadioTypeClick, which uses the groups, and
  // Reset itself touches the buttons and the other pages.
  Reset();
}

// The dialog is kept between uses, which is why Execute resets it before showing it.
TAddressConverterDlg* GetAddressConverterDlg() {
  static QPointer<TAddressConverterDlg> dialog;
  if (!dialog) {
    dialog = new TAddressConverterDlg();
    if (auto* app = QCoreApplication::instance())
      QObject::connect(app, &QCoreApplication::aboutToQuit, dialog.data(), &QObject::deleteLater);
  }
  return dialog;
}

// Undoes what a finished run leaves behind: hidden Back and Cancel buttons, a changed caption and
// tag, old inputs and the collected log.
void TAddressConverterDlg::Reset() {
  RadioConvertAddress->setChecked(true);
  RadioAddress->setChecked(true);
  for (QLineEdit* e : {EBoxAddress_Old, EBoxAddress_New, EBoxPostNo1, EBoxPostNo2, EBoxPostNo1_Old, EBoxPostNo2_Old,
                       EBoxPostNo1_New, EBoxPostNo2_New})
    e->clear();
  ButtonBack->setEnabled(false);
  ButtonBack->setVisible(true);
  ButtonCancel->setVisible(true);
  ButtonOK->setEnabled(true);
  ButtonOK->SetCaption(U("次へ >>"));
  ButtonCancel->SetCaption(U("キャンセル"));
  // 0 means no result yet; ShowEnd sets 1 for success and 2 for failure.
  ButtonOK->Tag = 0;
  ShowPage(SheetStart);
  FLogHead.clear();
  FLogConvert.clear();
  FConvertCount = 0;
  FSavedLogFileName.clear();
  ListVRestore->clear();
  ProgressBar->setRange(0, 0);
  ProgressBar->setValue(0);
  // Qt shows a range of 0 to 0 as a busy bar, so the bar ends up with a real range and stands
  // empty.
  ProgressBar->setRange(0, 1);
  CBoxSaveLog->setChecked(true);
  // Called directly because setChecked sends no signal when the radio was already checked.
  RadioTypeClick();
}

bool TAddressConverterDlg::Execute() {
  Reset();
  // The end page closes with mrOk whichever text it shows, so true does not tell whether records
  // were changed.
  return ShowModal() != mrCancel;
}

void TAddressConverterDlg::ShowPage(QWidget* page) { PageControl->setCurrentWidget(page); }

// The number is written to the log as ConvertType and read back for a restore. Renumbering the
// types would make existing logs mean something else.
int TAddressConverterDlg::ConvertType() const {
  if (RadioAddressWithPostNo->isChecked()) return 1;
  if (RadioPostNo->isChecked()) return 2;
  return 0;
}

void TAddressConverterDlg::RadioTypeClick() {
  const int type = ConvertType();
  GroupAddress->setVisible(type != 2);
  GroupPostNo->setVisible(type == 2);
  PanelPostNo->setVisible(type == 1);
}

// Both parameter pages follow directly on the start page, so one target is enough. The inputs are
// kept.
void TAddressConverterDlg::ButtonBackClick() {
  ShowPage(SheetStart);
  ButtonBack->setEnabled(false);
}

void TAddressConverterDlg::ButtonCancelClick() { done(mrCancel); }

void TAddressConverterDlg::ButtonOKClick() {
  QWidget* page = PageControl->currentWidget();
  if (page == SheetStart) {
    // The log list is read at this moment, so it includes a run saved since the dialog was last
    // used.
    if (RadioRestoreAddress->isChecked()) {
      FillRestoreList();
      ShowPage(SheetRestoreParam);
    } else {
      ShowPage(SheetConvertParam);
    }
    ButtonBack->setEnabled(true);
  } else if (page == SheetConvertParam) {
    if (!CheckInputs()) return;
    if (!ConfirmYesCancel(U("変換を実行します。\r\n\r\nよろしいですか？"))) return;
    RunConvert();
  } else if (page == SheetRestoreParam) {
    QTreeWidgetItem* item = ListVRestore->currentItem();
    // Without a selected log the button does nothing and the page stays.
    if (!item) return;
    QString text = item->text(0) + QStringLiteral("\r\n\r\n");
    // Lists columns 1 to 3 under their headings, so the question names the content, time and count
    // of the chosen run.
    for (int c = 1; c <= 3; ++c)
      text += ListVRestore->headerItem()->text(c) + QStringLiteral(" : ") + item->text(c) + QStringLiteral("\r\n");
    text += U("\r\nこの変換内容を元に戻しますか？\r\n\r\n注：この操作は元に戻せません");
    if (!ConfirmYesCancel(text)) return;
    RunRestore(item->data(0, Qt::UserRole).toString());
  } else if (page == SheetEnd) {
    // A conversion's log is written here and not in RunConvert, since the box on the end page
    // decides. After a restore the box is hidden but still checked, hence the isHidden test.
    if (ButtonOK->Tag == 1 && !CBoxSaveLog->isHidden() && CBoxSaveLog->isChecked()) SaveLog();
    done(mrOk);
  }
}

// Lengths must match exactly, 3 and 4 characters. The old address may not be empty because an
// empty text is contained in every address, and the run would then match each record.
bool TAddressConverterDlg::CheckInputs() {
  const int type = ConvertType();
  if (type == 2) {
    if (EBoxPostNo1_Old->text().size() != 3 || EBoxPostNo2_Old->text().size() != 4 ||
        EBoxPostNo1_New->text().size() != 3 || EBoxPostNo2_New->text().size() != 4) {
      ShowWarning(U("全ての郵便番号を入力してください"));
      return false;
    }
    return true;
  }
  if (EBoxAddress_Old->text().isEmpty() || EBoxAddress_New->text().isEmpty()) {
    ShowWarning(U("変更する住所を入力してください"));
    return false;
  }
  if (type == 1 && (EBoxPostNo1->text().size() != 3 || EBoxPostNo2->text().size() != 4)) {
    ShowWarning(U("新しい郵便番号を入力してください"));
    return false;
  }
  return true;
}

// Used twice: as the text on the progress page and, with a leading semicolon, as notes at the top
// of the log, which ConverterReadLog skips.
QStringList TAddressConverterDlg::SummaryLines() const {
  QStringList lines;
  const int type = ConvertType();
  if (type == 2) {
    lines << U("顧客郵便番号の変換") << QString()
          << U("旧郵便番号：") + EBoxPostNo1_Old->text() + u'-' + EBoxPostNo2_Old->text() << U("↓")
          << U("新郵便番号：") + EBoxPostNo1_New->text() + u'-' + EBoxPostNo2_New->text();
    return lines;
  }
  lines << (type == 0 ? U("顧客住所の変換") : U("顧客住所・郵便番号の変換")) << QString()
        << U("旧住所：") + EBoxAddress_Old->text() << U("↓") << U("新住所：") + EBoxAddress_New->text();
  if (type == 1) lines << QString() << U("新郵便番号：") + EBoxPostNo1->text() + u'-' + EBoxPostNo2->text();
  return lines;
}

void TAddressConverterDlg::RunConvert() {
  const int type = ConvertType();
  const QString oldAddress = EBoxAddress_Old->text();
  const QString newAddress = EBoxAddress_New->text();
  // Types 1 and 2 have separate input boxes for the new code. For type 0 the value is read but not
  // used.
  const QString newPost1 = type == 1 ? EBoxPostNo1->text() : EBoxPostNo1_New->text();
  const QString newPost2 = type == 1 ? EBoxPostNo2->text() : EBoxPostNo2_New->text();
  const QString oldPost1 = EBoxPostNo1_Old->text();
  const QString oldPost2 = EBoxPostNo2_Old->text();

  // The loop below handles pending events, so the buttons are put out of reach first; a click
  // during the run could otherwise start it again or close the dialog.
  ButtonBack->setVisible(false);
  ButtonCancel->setVisible(false);
  ButtonOK->setEnabled(false);
  const QStringList summary = SummaryLines();
  LabelProgress->setText(summary.join(u'\n'));
  ShowPage(SheetProgress);

  const QString stamp = FormatDateTime(QStringLiteral("yyyy/mm/dd hh:nn:ss"), Now());
  FLogHead.clear();
  FLogConvert.clear();
  FConvertCount = 0;
  FLogHead << QStringLiteral(";=============================") << U(";変換日時：") + stamp;
  for (const QString& line : summary) FLogHead << u';' + line;
  FLogHead << QStringLiteral(";=============================");
  // This section stays open at the end of the head, because SaveLog adds the record count to it.
  FLogHead << QStringLiteral("[Setting]") << QStringLiteral("Method=0")
           << QStringLiteral("ConvertType=%1").arg(type) << QStringLiteral("DateTime=") + stamp;
  if (type == 2) {
    FLogHead << QStringLiteral("PostNo1_Old=") + oldPost1 << QStringLiteral("PostNo2_Old=") + oldPost2
             << QStringLiteral("PostNo1_New=") + newPost1 << QStringLiteral("PostNo2_New=") + newPost2;
  } else {
    FLogHead << QStringLiteral("Address_Old=") + oldAddress << QStringLiteral("Address_New=") + newAddress
             << QStringLiteral("PostNo1=") + (type == 1 ? newPost1 : QString())
             << QStringLiteral("PostNo2=") + (type == 1 ? newPost2 : QString());
  }

  TDModuleCustomer* dm = GetDModuleCustomer();
  TTable& t = dm->TableCustomer;
  vesmar::customers::OpenCustomerTable(t, QStringLiteral("Customer.db"));
  vesmar::customers::TCustomerCloseGuard close(t);
  const int count = t.RecordCount();
  // An empty table still gets a maximum of 1, as a range of 0 to 0 would show a busy bar.
  ProgressBar->setRange(0, std::max(count, 1));
  auto session = dm->Session();
  std::unique_ptr<TDbTransaction> tx;
  int done = 0;
  for (t.First(); !t.Eof(); t.Next()) {
    // Opened when a record is at hand, so a table of exactly 400 records ends without an empty
    // third transaction.
    if (!tx) tx = std::make_unique<TDbTransaction>(*session);
    const QString address1 = ConverterFieldText(t, "Address1");
    const QString post1 = ConverterFieldText(t, "PostNo1");
    const QString post2 = ConverterFieldText(t, "PostNo2");
    // A postal code must match in both parts. An address matches when the old text occurs anywhere
    // in Address1; Address2 is not searched.
    const bool match = type == 2 ? (post1 == oldPost1 && post2 == oldPost2) : address1.contains(oldAddress);
    if (match) {
      try {
        t.Edit();
        if (type != 2) t.FieldByName(F("Address1")).SetAsString(ConverterReplaceFirst(address1, oldAddress, newAddress));
        if (type != 0) {
          t.FieldByName(F("PostNo1")).SetAsString(newPost1);
          t.FieldByName(F("PostNo2")).SetAsString(newPost2);
        }
        ConverterRebuildCode(t);
        t.Post();
        TStringList values;
        // The address is not touched by type 2, so a placeholder fills its position. The codes
        // keep positions 1 and 2, as RunRestore expects, and a line may read "1-25=@,123,4567".
        values.Add(type == 2 ? QStringLiteral("@") : address1);
        values.Add(post1);
        values.Add(post2);
        // Added after Post has succeeded, so a record that failed is neither listed for restoring
        // nor counted. The key is shop, dash, customer.
        FLogConvert << QStringLiteral("%1-%2=").arg(ConverterFieldText(t, "ShopID"), ConverterFieldText(t, "CustomerID")) +
                           values.CommaText();
        ++FConvertCount;
      } catch (const std::exception& e) {
        // One failing record does not stop the run: its edit is dropped, the error is logged and
        // the loop goes on.
        if (t.State() == TDataSetState::dsEdit) t.Cancel();
        vesmar::customers::LogCustomerError(U("住所変換"), e);
      }
    }
    // Records without a match count as well, so the bar reaches its end. After the commit the
    // pointer is emptied and the next record opens a new transaction.
    if (++done % ConverterChunk == 0) {
      tx->Commit();
      tx.reset();
    }
    ProgressBar->setValue(done);
    QApplication::processEvents();
  }
  // Commits the rest after the last full chunk; there is none when the total is a multiple of 200.
  if (tx) tx->Commit();
  ShowEnd(true, true);
}

void TAddressConverterDlg::FillRestoreList() {
  ListVRestore->clear();
  const QString folder = TMaintenanceLog::LogFolder();
  const QStringList files =
      QDir(folder).entryList({QStringLiteral("AddressConvertLog_*.log")}, QDir::Files, QDir::Name);
  for (const QString& name : files) {
    TConverterLog log;
    if (!ConverterReadLog(folder + name, log)) continue;
    // Leaves out runs already undone, runs that changed nothing and logs without a usable type.
    if (log.Restored || log.ConvertCount <= 0 || log.ConvertType < 0) continue;
    auto* item = new QTreeWidgetItem(ListVRestore);
    item->setText(0, ConverterKindText(log.ConvertType));
    item->setText(1, ConverterContentText(log));
    item->setText(2, log.Setting.contains(F("DATETIME")) ? log.Setting.value(F("DATETIME")) : QStringLiteral("?"));
    item->setText(3, QString::number(log.ConvertCount));
    // The full path travels with the row, and ButtonOKClick hands it to RunRestore.
    item->setData(0, Qt::UserRole, folder + name);
  }
}

// Puts back the saved values of one run, line by line, and then marks its log. A record is written
// only if it still holds what the run left there.
void TAddressConverterDlg::RunRestore(const QString& fileName) {
  ButtonBack->setVisible(false);
  ButtonCancel->setVisible(false);
  ButtonOK->setEnabled(false);
  LabelProgress->setText(U("変換処理を元に戻しています"));
  ShowPage(SheetProgress);
  TConverterLog log;
  if (!ConverterReadLog(fileName, log)) {
    ShowEnd(false, false);
    return;
  }
  auto v = [&](const char* key) { return log.Setting.value(QString::fromLatin1(key).toUpper()); };
  const int type = log.ConvertType;
  // The new code sits under different keys: PostNo1_New and PostNo2_New for type 2, PostNo1 and
  // PostNo2 otherwise.
  const QString newPost1 = type == 2 ? v("PostNo1_New") : v("PostNo1");
  const QString newPost2 = type == 2 ? v("PostNo2_New") : v("PostNo2");

  TDModuleCustomer* dm = GetDModuleCustomer();
  TTable& t = dm->TableCustomer;
  vesmar::customers::OpenCustomerTable(t, QStringLiteral("Customer.db"));
  vesmar::customers::TCustomerCloseGuard close(t);
  auto session = dm->Session();
  const QString table = session->TableIdent(F("Customer.db"));
  ProgressBar->setRange(0, std::max<int>(log.Convert.size(), 1));
  // Unlike the conversion, the restore is one transaction, committed after the last line.
  TDbTransaction tx(*session);
  int done = 0;
  for (const QString& line : log.Convert) {
    ProgressBar->setValue(++done);
    QApplication::processEvents();
    // ConverterReadLog keeps only lines with an equals sign in this section, so the position is
    // valid.
    const int eq = line.indexOf(u'=');
    const QString key = line.left(eq).trimmed();
    TStringList values;
    values.SetCommaText(line.mid(eq + 1));
    // Three values are read by position below, so a shorter line is skipped.
    if (values.Count() < 3) continue;
    QList<int> shops;
    int number = 0;
    // "1-25" means customer 25 of shop 1. A key without a dash, such as "25", holds just the
    // customer number, and the shops that have it are looked up in the table.
    if (const int dash = key.indexOf(u'-'); dash >= 0) {
      shops << key.left(dash).toInt();
      number = key.mid(dash + 1).toInt();
    } else {
      number = key.toInt();
      for (const auto& r : session->SelectRows(
               QStringLiteral("SELECT \"ShopID\" FROM %1 WHERE \"CustomerID\" = ?").arg(table), {number}))
        shops << r[0].toInt();
    }
    // Text that is no number converts to 0 and ends here.
    if (number <= 0) continue;
    for (int shop : shops) {
      // The table key runs customer first, then shop, the reverse of the order in the log.
      if (!t.FindKey({number, shop})) continue;
      // Only what the run wrote goes back: a record changed since keeps its values.
      const QString address1 = ConverterFieldText(t, "Address1");
      bool unchanged = true;
      // Repeats the replacement on the saved address. With "AB" changed to "X", a saved "AB 1-2"
      // must now read "X 1-2"; if it reads "X 1-3", someone has edited it and the record is left
      // alone.
      if (type != 2)
        unchanged = address1 == ConverterReplaceFirst(values[0], v("Address_Old"), v("Address_New"));
      // For type 1 the address and both code parts must all be as written; one difference keeps
      // the whole record from being restored.
      if (type != 0)
        unchanged = unchanged && ConverterFieldText(t, "PostNo1") == newPost1 &&
                    ConverterFieldText(t, "PostNo2") == newPost2;
      if (!unchanged) continue;
      try {
        t.Edit();
        if (type != 2) t.FieldByName(F("Address1")).SetAsString(values[0]);
        if (type != 0) {
          t.FieldByName(F("PostNo1")).SetAsString(values[1]);
          t.FieldByName(F("PostNo2")).SetAsString(values[2]);
        }
        // The code is built again from the restored values, before they are posted.
        ConverterRebuildCode(t);
        t.Post();
      } catch (const std::exception& e) {
        if (t.State() == TDataSetState::dsEdit) t.Cancel();
        vesmar::customers::LogCustomerError(U("住所変換の復元"), e);
      }
    }
  }
  // The log is marked after this commit, so a restore that breaks off earlier leaves it in the
  // list.
  tx.Commit();

  // Restored=1 in [Setting], so the run leaves the restore list.
  TStringList lines;
  bool written = false;
  try {
    lines.LoadFromFile(fileName);
    QStringList out;
    bool inSetting = false;
    bool added = false;
    for (int i = 0; i < lines.Count(); ++i) {
      const QString trimmed = lines[i].trimmed();
      if (trimmed.startsWith(u'[')) {
        // A new section header ends [Setting], so the mark goes in just before it, normally
        // between ConvertCount and [Convert].
        if (inSetting && !added) {
          out << QStringLiteral("Restored=1");
          added = true;
        }
        inSetting = trimmed.compare(QLatin1String("[Setting]"), Qt::CaseInsensitive) == 0;
      } else if (inSetting && trimmed.startsWith(QLatin1String("Restored="), Qt::CaseInsensitive)) {
        // Drops an earlier mark, so the section ends up with a single Restored line.
        continue;
      }
      out << lines[i];
    }
    // Covers a file in which [Setting] is the last section and no further header follows.
    if (inSetting && !added) out << QStringLiteral("Restored=1");
    written = TMaintenanceLog::WriteOwnerOnly(fileName, out);
  } catch (const std::exception&) {
    written = false;
  }
  // The records are already restored at this point, so a failed mark brings a warning and the end
  // page still reports success.
  if (!written)
    ShowWarning(U("変換ログ %1 に復元済みの印を書き込めませんでした。\r\nこのログを再度元に戻さないでください。")
                    .arg(fileName));
  ShowEnd(true, false);
}

// Back and Cancel stay hidden from the run, which leaves one button to close the dialog. The save
// box is offered after a conversion and not after a restore, which has nothing to save.
void TAddressConverterDlg::ShowEnd(bool ok, bool withSaveLog) {
  ShowPage(SheetEnd);
  ButtonOK->setEnabled(true);
  if (ok) {
    LabelEnd->setText(ConverterLabelText(U("変換は完了しました。\r\n\r\n「完了」ボタンを押してください。")));
    ButtonOK->SetCaption(U("完了"));
    ButtonOK->Tag = 1;
  } else {
    LabelEnd->setText(ConverterLabelText(U("変換は失敗しました。\r\n\r\n「閉じる」ボタンを押してください。")));
    ButtonOK->SetCaption(U("閉じる"));
    ButtonOK->Tag = 2;
  }
  CBoxSaveLog->setVisible(withSaveLog);
  CBoxSaveLog->setChecked(true);
}

bool TAddressConverterDlg::SaveLog() {
  QStringList lines = FLogHead;
  // The count is known only after the run and belongs to [Setting], so it has to come before the
  // [Convert] header; behind it the reader would take it for a customer line.
  lines << QStringLiteral("ConvertCount=%1").arg(FConvertCount) << QStringLiteral("[Convert]");
  lines += FLogConvert;
  const QString folder = TMaintenanceLog::LogFolder();
  // The prefix and ending must fit the pattern FillRestoreList searches for. A second log in the
  // same second gets "_2" before the ending and still fits.
  const QString base = QStringLiteral("AddressConvertLog_") + FormatDateTime(QStringLiteral("yyyymmdd_hhnnss"), Now());
  QString name = folder + base + QStringLiteral(".log");
  // Two runs within one second keep both logs.
  for (int n = 2; QFile::exists(name); ++n) name = folder + base + QStringLiteral("_%1.log").arg(n);
  // On failure the user is told that this run cannot be undone, and FSavedLogFileName stays empty.
  if (!TMaintenanceLog::WriteOwnerOnly(name, lines)) {
    ShowError(U("変換ログ %1 を保存できませんでした。\r\nこの変換は元に戻せません。").arg(name));
    return false;
  }
  FSavedLogFileName = name;
  return true;
}
