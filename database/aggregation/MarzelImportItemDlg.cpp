#include "database/aggregation/MarzelImportItemDlg.h"

#include "core/model/MenuClasses.h"
#include "core/settings/VesmarEnvironments.h"
#include "platform/db/DbError.h"
#include "platform/rtl/SysUtils.h"
#include "ui/controls/VesmarDialogs.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

TXvButton* MarzelDlgButton(QWidget* parent, const char* name, const QString& caption) {
  auto* b = new TXvButton(parent);
  b->setObjectName(QString::fromLatin1(name));
  b->SetCaption(caption);
  return b;
}

QLabel* MarzelDlgLabel(QWidget* parent, const QString& text, int x, int y, int w, int h = 20) {
  auto* l = new QLabel(text, parent);
  l->setGeometry(x, y, w, h);
  return l;
}

// What the staff see of an error; a data-layer error's engine text goes to the error log.
QString MarzelDlgMessage(const std::exception& e) {
  if (const auto* db = dynamic_cast<const EDatabaseError*>(&e); db && !db->Detail().isEmpty())
    AddErrorLogLine(QStringLiteral(" [TMarzelImportItemDlg] ") + db->Message() + QStringLiteral(" [") +
                    db->Detail().simplified() + u']');
  return ExceptionMessage(e);
}

// The file chooser's filter in the form "name|pattern;name|pattern".
QString MarzelDlgFilter(const QString& fileName) {
  return QStringLiteral("%1|%1;CSV|*.csv").arg(fileName);
}

}  // namespace

TMarzelImportItemDlg::TMarzelImportItemDlg(QWidget* parent) : TCustomSmallDlg(parent) {
  setObjectName(QStringLiteral("MarzelImportItemDlg"));
  setWindowTitle(QStringLiteral("MARZEL商品データインポート"));
  resize(560, 470);
  // The files proposed first lie in the installation's folder (that of the main INI file).
  const QString programFolder = IncludeTrailingPathDelimiter(
      Environment ? Environment->InstallationDir : QCoreApplication::applicationDirPath());
  CategoryFileName = programFolder + QStringLiteral("MarzelItemCategory.csv");
  ItemFileName = programFolder + QStringLiteral("MarzelItems.csv");
  if (Environment && !Environment->LogDir.isEmpty())
    LogFileName = IncludeTrailingPathDelimiter(Environment->LogDir) + QStringLiteral("MarzelImport.log");

  PageMain = new QStackedWidget(this);
  PageMain->setObjectName(QStringLiteral("PageMain"));
  SheetStart = new QWidget(PageMain);
  SheetCategoryMap = new QWidget(PageMain);
  SheetOption = new QWidget(PageMain);
  SheetConfirm = new QWidget(PageMain);
  SheetRun = new QWidget(PageMain);
  for (QWidget* sheet : {SheetStart, SheetCategoryMap, SheetOption, SheetConfirm, SheetRun}) PageMain->addWidget(sheet);

  // The file names.
  MarzelDlgLabel(SheetStart, QStringLiteral("MARZELの商品データを取り込みます。\r\n分類ファイルと商品ファイルを指定してください。"),
                 8, 4, 500, 40);
  MarzelDlgLabel(SheetStart, QStringLiteral("分類ファイル："), 8, 60, 100);
  EBoxMarzelCategoryFileName = new QLineEdit(SheetStart);
  EBoxMarzelCategoryFileName->setObjectName(QStringLiteral("EBoxMarzelCategoryFileName"));
  EBoxMarzelCategoryFileName->setGeometry(108, 58, 330, 24);
  ButtonCategoryFile = MarzelDlgButton(SheetStart, "ButtonCategoryFile", QStringLiteral("参照..."));
  ButtonCategoryFile->setGeometry(446, 58, 70, 24);
  MarzelDlgLabel(SheetStart, QStringLiteral("商品ファイル："), 8, 96, 100);
  EBoxMarzelItemFileName = new QLineEdit(SheetStart);
  EBoxMarzelItemFileName->setObjectName(QStringLiteral("EBoxMarzelItemFileName"));
  EBoxMarzelItemFileName->setGeometry(108, 94, 330, 24);
  ButtonItemFile = MarzelDlgButton(SheetStart, "ButtonItemFile", QStringLiteral("参照..."));
  ButtonItemFile->setGeometry(446, 94, 70, 24);
  auto browse = [](QLineEdit* edit, const QString& name) {
    QString file = edit->text();
    if (Dialogs().OpenFileDialog(QStringLiteral("ファイルを開く"), MarzelDlgFilter(name), file)) edit->setText(file);
  };
  ButtonCategoryFile->OnClick = [this, browse](QObject*) {
    browse(EBoxMarzelCategoryFileName, QStringLiteral("MarzelItemCategory.csv"));
  };
  ButtonItemFile->OnClick = [this, browse](QObject*) { browse(EBoxMarzelItemFileName, QStringLiteral("MarzelItems.csv")); };

  // The category map.
  MarzelDlgLabel(SheetCategoryMap, QStringLiteral("分類の割り当て\r\n(Vesmarが0の時は追加)"), 8, 4, 200, 36);
  MarzelDlgLabel(SheetCategoryMap, QStringLiteral("VESMARの商品カテゴリ"), 8, 44, 160);
  LBoxItemCategory = new QListWidget(SheetCategoryMap);
  LBoxItemCategory->setObjectName(QStringLiteral("LBoxItemCategory"));
  LBoxItemCategory->setGeometry(8, 64, 160, 250);
  MarzelDlgLabel(SheetCategoryMap, QStringLiteral("インポート元の商品カテゴリ"), 176, 44, 170);
  LBoxSrc = new QListWidget(SheetCategoryMap);
  LBoxSrc->setObjectName(QStringLiteral("LBoxSrc"));
  LBoxSrc->setGeometry(176, 64, 170, 250);
  VLCategoryMap = new QTableWidget(0, 2, SheetCategoryMap);
  VLCategoryMap->setObjectName(QStringLiteral("VLCategoryMap"));
  VLCategoryMap->setHorizontalHeaderLabels({QStringLiteral("元"), QStringLiteral("VESMAR")});
  VLCategoryMap->verticalHeader()->hide();
  VLCategoryMap->horizontalHeader()->setStretchLastSection(true);
  VLCategoryMap->setGeometry(354, 44, 180, 270);

  // The options.
  MarzelDlgLabel(SheetOption, QStringLiteral("インポート時に商品IDに次の数字を引く"), 8, 12, 260);
  SBoxIDMinus = new QSpinBox(SheetOption);
  SBoxIDMinus->setObjectName(QStringLiteral("SBoxIDMinus"));
  SBoxIDMinus->setRange(0, 99999999);
  SBoxIDMinus->setGeometry(270, 10, 110, 24);
  MarzelDlgLabel(SheetOption, QStringLiteral("大分類："), 8, 52, 80);
  ComboLargeCategory = new QComboBox(SheetOption);
  ComboLargeCategory->setObjectName(QStringLiteral("ComboLargeCategory"));
  ComboLargeCategory->setGeometry(90, 50, 200, 24);
  MarzelDlgLabel(SheetOption, QStringLiteral("仕入先："), 8, 88, 80);
  ComboSupplier = new QComboBox(SheetOption);
  ComboSupplier->setObjectName(QStringLiteral("ComboSupplier"));
  ComboSupplier->setGeometry(90, 86, 200, 24);

  // The confirmation and the run.
  LabelConfirm = MarzelDlgLabel(SheetConfirm, QString(), 8, 8, 500, 120);
  LabelConfirm->setObjectName(QStringLiteral("LabelConfirm"));
  LabelConfirm->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  MemoLog = new QPlainTextEdit(SheetRun);
  MemoLog->setObjectName(QStringLiteral("MemoLog"));
  MemoLog->setReadOnly(true);
  MemoLog->setGeometry(8, 4, 526, 270);
  ProgressBar = new QProgressBar(SheetRun);
  ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
  ProgressBar->setGeometry(8, 282, 526, 20);

  ButtonBack = MarzelDlgButton(PanelDialogBottom, "ButtonBack", QStringLiteral("<< 戻る"));
  ButtonBack->OnClick = [this](QObject*) { PrevPage(); };
}

void TMarzelImportItemDlg::FormCreate() {
  TCustomSmallDlg::FormCreate();
  SetHeaderText(QStringLiteral("MARZEL商品データインポート"));
  PageMain->setGeometry(8, 52, width() - 16, height() - 52 - 44);
  ResetButtons();
  ButtonBack->setGeometry(ButtonOK->x() - 96, ButtonOK->y(), ButtonOK->width(), ButtonOK->height());
}

void TMarzelImportItemDlg::ShowSheet(QWidget* sheet) {
  PageMain->setCurrentWidget(sheet);
  UpdatePage();
}

// Next replaces the OK button's closing; it closes only once the run is done.
void TMarzelImportItemDlg::ResetButtons() {
  ButtonOK->SetModalResult(0);
  ButtonOK->SetCaption(QStringLiteral("次へ >>"));
  ButtonOK->setEnabled(true);
  ButtonOK->OnClick = [this](QObject*) { NextPage(); };
}

int TMarzelImportItemDlg::Execute() {
  ResetButtons();
  LoadSettings();
  MemoLog->clear();
  ShowSheet(SheetStart);
  const int result = ShowModal();
  if (result == mrOk)
    ShowMessage(QStringLiteral("データのインポートを有効にするにはVESMARを再起動する必要があります\r\n\r\n"
                               "VESMARをいったん終了し、再度起動してください"));
  return result;
}

void TMarzelImportItemDlg::UpdatePage() {
  QWidget* sheet = PageMain->currentWidget();
  ButtonBack->setVisible(sheet != SheetStart && sheet != SheetRun);
  ButtonBack->move(ButtonOK->x() - 96, ButtonOK->y());
  ButtonCancel->setEnabled(sheet != SheetRun);
  if (sheet == SheetStart) {
    ButtonOK->SetCaption(QStringLiteral("次へ >>"));
    EBoxMarzelCategoryFileName->setText(CategoryFileName);
    EBoxMarzelItemFileName->setText(ItemFileName);
  } else if (sheet == SheetCategoryMap) {
    LBoxItemCategory->clear();
    if (ItemCategoryList)
      for (int i = 0; i < ItemCategoryList->Count(); ++i) {
        const TVesmarCategory* c = (*ItemCategoryList)[i];
        LBoxItemCategory->addItem(QStringLiteral("%1:%2").arg(c->ID()).arg(c->GetCaption()));
      }
    TMarzelItemImport import;
    FillImport(import);
    LBoxSrc->clear();
    QStringList sources;
    try {
      sources = import.SourceCategories();
      import.AddMissingCodes();
    } catch (const std::exception& e) {
      ShowError(MarzelDlgMessage(e));
    }
    LBoxSrc->addItems(sources);
    CategoryMap.Assign(import.CategoryMap);
    VLCategoryMap->setRowCount(CategoryMap.Count());
    for (int i = 0; i < CategoryMap.Count(); ++i) {
      auto* key = new QTableWidgetItem(CategoryMap.Names(i));
      key->setFlags(key->flags() & ~Qt::ItemIsEditable);
      VLCategoryMap->setItem(i, 0, key);
      VLCategoryMap->setItem(i, 1, new QTableWidgetItem(CategoryMap.ValueFromIndex(i)));
    }
  } else if (sheet == SheetConfirm) {
    LabelConfirm->setText(QStringLiteral("[MARZEL商品データインポート]\n\nインポートを開始します\n\nよろしければ「次へ」を押してください"));
  } else if (sheet == SheetRun) {
    ButtonOK->setEnabled(false);
    const int count = RunImport();
    ButtonOK->setEnabled(true);
    ButtonOK->SetCaption(QStringLiteral("完了"));
    ButtonOK->SetModalResult(count > 0 ? mrOk : mrIgnore);
    ButtonOK->OnClick = nullptr;
  }
}

void TMarzelImportItemDlg::NextPage() {
  QWidget* sheet = PageMain->currentWidget();
  if (sheet == SheetStart) {
    CategoryFileName = EBoxMarzelCategoryFileName->text().trimmed();
    ItemFileName = EBoxMarzelItemFileName->text().trimmed();
    if (!QFileInfo(CategoryFileName).isFile() || !QFileInfo(ItemFileName).isFile()) {
      ShowMessage(QStringLiteral("どちらかあるいは両方のファイルが見つかりません"));
      return;
    }
    ShowSheet(SheetCategoryMap);
  } else if (sheet == SheetCategoryMap) {
    StoreCategoryMap();
    ShowSheet(SheetOption);
  } else if (sheet == SheetOption) {
    ShowSheet(SheetConfirm);
  } else if (sheet == SheetConfirm) {
    ShowSheet(SheetRun);
  }
}

void TMarzelImportItemDlg::PrevPage() {
  if (PageMain->currentWidget() == SheetCategoryMap) ShowSheet(SheetStart);
}

void TMarzelImportItemDlg::StoreCategoryMap() {
  CategoryMap.Clear();
  for (int r = 0; r < VLCategoryMap->rowCount(); ++r) {
    const QTableWidgetItem* key = VLCategoryMap->item(r, 0);
    const QTableWidgetItem* value = VLCategoryMap->item(r, 1);
    if (!key || key->text().isEmpty()) continue;
    CategoryMap.Add(key->text() + u'=' + (value ? value->text().trimmed() : QString()));
  }
}

void TMarzelImportItemDlg::FillImport(TMarzelItemImport& import) const {
  import.CategoryFileName = CategoryFileName;
  import.ItemFileName = ItemFileName;
  import.LogFileName = LogFileName;
  import.CategoryMap.Assign(CategoryMap);
  import.IDChangeValue = SBoxIDMinus->value();
  import.LargeCategory = static_cast<TVesmarLargeCategory*>(ComboLargeCategory->currentData().value<void*>());
  import.Supplier = static_cast<TSupplier*>(ComboSupplier->currentData().value<void*>());
}

int TMarzelImportItemDlg::RunImport() {
  MemoLog->clear();
  TMarzelItemImport import;
  FillImport(import);
  import.OnCategoriesUpdated = [&import] {
    QStringList lines;
    for (int i = 0; i < import.CategoryMap.Count(); ++i) lines << import.CategoryMap[i];
    ShowMessage(lines.join(QStringLiteral("\r\n")));
  };
  import.OnProgress = [this](int maximum, int position) {
    ProgressBar->setMaximum(maximum);
    ProgressBar->setValue(position);
  };
  int count = 0;
  try {
    count = import.RunImport();
  } catch (const std::exception& e) {
    // Nothing was kept: the log says so, the map and the settings stay as they were.
    import.Log.Add(MarzelDlgMessage(e));
    MemoLog->setPlainText(import.Log.Text());
    ShowError(MarzelDlgMessage(e));
    return 0;
  }
  MemoLog->setPlainText(import.Log.Text());
  CategoryMap.Assign(import.CategoryMap);
  SaveSettings();
  if (!import.LogFileName.isEmpty()) {
    try {
      import.AppendLog();
    } catch (const std::exception& e) {
      ShowError(MarzelDlgMessage(e));
    }
  }
  return count;
}

void TMarzelImportItemDlg::LoadSettings() {
  TMarzelItemImport import;
  import.LoadSettings(EnvironmentFileName);
  CategoryMap.Assign(import.CategoryMap);
  SBoxIDMinus->setValue(import.IDChangeValue);
  ComboLargeCategory->clear();
  if (ItemLargeCategoryList)
    for (int i = 0; i < ItemLargeCategoryList->Count(); ++i) {
      TVesmarLargeCategory* c = (*ItemLargeCategoryList)[i];
      ComboLargeCategory->addItem(c->GetCaption(), QVariant::fromValue<void*>(c));
    }
  ComboLargeCategory->setCurrentIndex(ComboLargeCategory->findData(QVariant::fromValue<void*>(import.LargeCategory)));
  ComboSupplier->clear();
  if (SupplierList)
    for (int i = 0; i < SupplierList->Count(); ++i) {
      TSupplier* s = (*SupplierList)[i];
      ComboSupplier->addItem(s->GetCaption(), QVariant::fromValue<void*>(s));
    }
  ComboSupplier->setCurrentIndex(ComboSupplier->findData(QVariant::fromValue<void*>(import.Supplier)));
  if (!import.LargeCategory) ComboLargeCategory->setCurrentIndex(-1);
  if (!import.Supplier) ComboSupplier->setCurrentIndex(-1);
}

void TMarzelImportItemDlg::SaveSettings() {
  TMarzelItemImport import;
  FillImport(import);
  import.SaveSettings(EnvironmentFileName);
}

void TMarzelImportItemDlg::done(int r) {
  if (r != mrOk && r != mrIgnore &&
      Dialogs().MessageDlg(QStringLiteral("処理が完了していませんが終了してよろしいですか?"), TMsgDlgType::mtInformation,
                           mbYes | mbCancel) != mrYes)
    return;
  TCustomSmallDlg::done(r);
}

TMarzelImportItemDlg* GetMarzelImportItemDlg() {
  static QPointer<TMarzelImportItemDlg> dialog;
  if (!dialog) {
    dialog = TCustomSmallDlg::Create<TMarzelImportItemDlg>();
    if (auto* app = QCoreApplication::instance())
      QObject::connect(app, &QCoreApplication::aboutToQuit, dialog.data(), &QObject::deleteLater);
  }
  return dialog;
}
