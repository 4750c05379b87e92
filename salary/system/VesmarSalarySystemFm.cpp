/*
 * Runs the salary settings page: one tab for salary systems with a preview, one for the library of
 * salary rows, and one assigning systems and base salaries to staff. The grids hold plain pointers
 * to objects in the shared lists of the salary data module, so a grid is refilled after its list
 * changes. Changes are saved through that module; new objects join a list only once saved, and
 * failed edits of existing ones are rolled back. A typed base salary is held as pending until the
 * user leaves its row, tab or page. FormCreate has to come before any editing, because it makes
 * the two editors.
 */
#include "salary/system/VesmarSalarySystemFm.h"

#include "salary/editors/QaSalaryRowEditorFm.h"
#include "salary/editors/QaSalarySlipTemplateEditorFm.h"
#include "salary/model/QaSalaryXML.h"
#include "salary/model/VesmarSalaryClasses.h"
#include "salary/storage/VesmarNelvaArrayViewerFm.h"
#include "salary/storage/VesmarSalaryDm.h"

#include "core/model/ShopClasses.h"
#include "core/settings/VesmarEnvironments.h"
#include "platform/rtl/Formats.h"
#include "platform/rtl/SysUtils.h"
#include "ui/controls/JrelStringGrid.h"
#include "ui/controls/VesmarDialogs.h"
#include "ui/forms/FormUtility.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QRadioButton>
#include <QSplitter>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

const QString kTemplateSaveFailed = QStringLiteral("給与システムの保存に失敗しました");
const QString kRowSaveFailed = QStringLiteral("給与項目の保存に失敗しました");
const QString kStaffSaveFailed =
    QStringLiteral("給与設定の保存に失敗しました。\r\n変更は元に戻しました。しばらくしてからもう一度設定してください。");
const QString kXmlFilter = QStringLiteral("XMLファイル(*.xml)|*.xml|全てのファイル|*.*");

// Fills and ink used by DrawListCell and DrawStaffCell. The fill of the current row takes
// precedence over the two column fills, and kDeletedInk is the text colour of a salary system
// whose Status is 1.
constexpr TColor kHeaderColor = 0xFF9A9A;
constexpr TColor kCurrentColor = 0x3EBBFF;
constexpr TColor kKeyColor = 0xBCFCDE;
constexpr TColor kLabelColor = 0x80F5F9;
constexpr TColor kDeletedInk = 0x808080;

// The new button belongs to its Qt parent, so callers keep a plain pointer and never delete it.
TXvButton* ToolButton(QWidget* parent, const char* name, const QString& caption, const QString& hint) {
  auto* b = new TXvButton(parent);
  b->setObjectName(QLatin1String(name));
  b->SetCaption(caption);
  b->setMinimumSize(72, 28);
  SetControlHint(b, hint);
  return b;
}

// Default drawing is switched off, so a grid made here shows nothing until an OnDrawCell handler
// paints it. Selection covers whole rows; the editable staff grid is therefore built separately in
// the constructor.
TStringGrid* ListGrid(QWidget* parent, const char* name) {
  auto* g = new TStringGrid(parent);
  g->setObjectName(QLatin1String(name));
  g->SetDefaultDrawing(false);
  g->SetDefaultRowHeight(18);
  g->SetOptions(g->Options() | goRowSelect);
  return g;
}

// Empties every cell and object and sets the size (at least one data row).
void ClearGrid(TStringGrid* grid, int cols, int dataRows) {
  grid->SetColCount(cols);
  // One row is the header, so 5 data rows give 6 rows and 0 data rows still give 2. The spare row
  // stays blank with a null object, which the row lookups report as nothing selected.
  grid->SetRowCount(std::max(2, dataRows + 1));
  for (int r = 0; r < grid->RowCount(); ++r)
    for (int c = 0; c < cols; ++c) {
      grid->SetCells(c, r, QString());
      grid->SetObjects(c, r, nullptr);
    }
  grid->SetFixedRows(1);
}

// The file name with ".xml" when it has no extension.
QString WithXmlExtension(const QString& name) {
  // Only a name without any suffix is changed: "pay" becomes "pay.xml", while "pay.txt" keeps the
  // ending the user typed.
  return QFileInfo(name).suffix().isEmpty() ? name + QStringLiteral(".xml") : name;
}

// A file name proposed from a caption: characters a file name cannot hold become "_".
QString FileNameOf(const QString& caption) {
  // Works on a copy, so the caption itself is untouched. A caption "A/B" gives "A_B.xml".
  QString name = caption;
  for (QChar& c : name)
    if (QStringLiteral("\\/:*?\"<>|").contains(c)) c = u'_';
  return name + QStringLiteral(".xml");
}

// Both values go into a single arg() call, which replaces the markers in one pass. A file name
// that itself contains "%2" is therefore shown as it is.
void ShowUnreadable(const QString& fileName, const QString& what) {
  ShowError(QStringLiteral("「%1」は%2のファイルとして読み込めませんでした。\r\n"
                           "%2をエクスポートしたXMLファイルを指定してください。")
                .arg(QFileInfo(fileName).fileName(), what));
}

// An object read from an exported XML file the staff choose; none when the choice is
// cancelled or the file does not read as `what`.
template <class TObject, class TReader>
std::unique_ptr<TObject> ImportXmlObject(const QString& title, const QString& what) {
  // The reader fills the new object directly through Target, and the object is handed out only
  // after a successful load, so a partly read one is destroyed here. Cancelling returns null
  // silently, while an unreadable file returns null after a message; callers need only test for
  // null.
  QString fileName;
  if (!Dialogs().OpenFileDialog(title, kXmlFilter, fileName)) return nullptr;
  auto object = std::make_unique<TObject>();
  TReader reader;
  reader.Target = object.get();
  if (!reader.LoadFromFile(fileName)) {
    ShowUnreadable(fileName, what);
    return nullptr;
  }
  return object;
}

// Writes `object` to an XML file the staff choose, named after its caption.
template <class TWriter, class TObject>
void ExportXmlObject(TObject* object, const QString& title) {
  QString fileName = FileNameOf(object->Caption);
  if (!Dialogs().SaveFileDialog(title, kXmlFilter, fileName)) return;
  // Done after the dialog, because the user may have replaced the proposed name with one that has
  // no extension.
  fileName = WithXmlExtension(fileName);
  TWriter writer;
  writer.Target = object;
  // Stays false both when SaveToFile returns false and when it throws an Exception, so the two
  // cases end in the same message. Only the exception leaves a line in the error log.
  bool written = false;
  try {
    written = writer.SaveToFile(fileName);
  } catch (const Exception& e) {
    AddErrorLogLine(QStringLiteral(" [給与システム設定] ") + e.Message());
  }
  if (!written)
    ShowError(QStringLiteral("「%1」に書き出せませんでした。\r\n書き込みのできるフォルダを指定してください。").arg(fileName));
}

}  // namespace

// Builds the controls and connects them, but loads no data; the grids are filled by RefreshPage.
// The handlers are wired last, when the controls they use exist.
TFormSalarySystem::TFormSalarySystem(QWidget* parent) : TFormCustomChild(parent) {
  setObjectName(QStringLiteral("FormSalarySystem"));
  SetCaption(QStringLiteral("給与システム"));

  auto* layout = new QHBoxLayout(ClientArea);
  layout->setContentsMargins(0, 0, 0, 0);
  Splitter1 = new QSplitter(Qt::Horizontal, ClientArea);
  Splitter1->setObjectName(QStringLiteral("Splitter1"));
  layout->addWidget(Splitter1);
  PageMain = new QTabWidget(Splitter1);
  PageMain->setObjectName(QStringLiteral("PageMain"));
  Splitter1->addWidget(PageMain);
  PanelPreview = new QWidget(Splitter1);
  PanelPreview->setObjectName(QStringLiteral("PanelPreview"));
  Splitter1->addWidget(PanelPreview);
  auto* previewLayout = new QVBoxLayout(PanelPreview);
  previewLayout->setContentsMargins(0, 0, 0, 0);
  GridPreview = ListGrid(PanelPreview, "GridPreview");
  GridPreview->SetFixedCols(0);
  previewLayout->addWidget(GridPreview);
  Splitter1->setStretchFactor(0, 3);
  Splitter1->setStretchFactor(1, 2);

  // The salary systems.
  SheetTemplate = new QWidget(PageMain);
  SheetTemplate->setObjectName(QStringLiteral("SheetTemplate"));
  auto* templLayout = new QVBoxLayout(SheetTemplate);
  templLayout->setContentsMargins(2, 2, 2, 2);
  PanelTemplateTool = new TXvPanel(SheetTemplate);
  PanelTemplateTool->setObjectName(QStringLiteral("PanelTemplateTool"));
  auto* templTool = new QHBoxLayout(PanelTemplateTool);
  templTool->setContentsMargins(2, 2, 2, 2);
  ButtonAddSalaryTemplate = ToolButton(PanelTemplateTool, "ButtonAddSalaryTemplate", QStringLiteral("新規作成"),
                                       QStringLiteral("新しい給与システムを作成します"));
  ButtonEditSalaryTemplate = ToolButton(PanelTemplateTool, "ButtonEditSalaryTemplate", QStringLiteral("編集"),
                                        QStringLiteral("選択した給与システムを編集します"));
  ButtonDelSalaryTemplate = ToolButton(PanelTemplateTool, "ButtonDelSalaryTemplate", QStringLiteral("削除"),
                                       QStringLiteral("選択した給与システムを削除します"));
  ButtonToolTemplate =
      ToolButton(PanelTemplateTool, "ButtonToolTemplate", QStringLiteral("他の操作"), QStringLiteral("その他の操作"));
  CBoxShowAll = new QCheckBox(QStringLiteral("削除済みも表示"), PanelTemplateTool);
  CBoxShowAll->setObjectName(QStringLiteral("CBoxShowAll"));
  for (QWidget* w : std::initializer_list<QWidget*>{ButtonAddSalaryTemplate, ButtonEditSalaryTemplate,
                                                    ButtonDelSalaryTemplate, ButtonToolTemplate, CBoxShowAll})
    templTool->addWidget(w);
  templTool->addStretch(1);
  templLayout->addWidget(PanelTemplateTool);
  GridTemplate = ListGrid(SheetTemplate, "GridTemplate");
  templLayout->addWidget(GridTemplate, 1);
  PageMain->addTab(SheetTemplate, QStringLiteral("   給与システム   "));

  // The row library.
  SheetRow = new QWidget(PageMain);
  SheetRow->setObjectName(QStringLiteral("SheetRow"));
  auto* rowLayout = new QVBoxLayout(SheetRow);
  rowLayout->setContentsMargins(2, 2, 2, 2);
  auto* rowToolPanel = new TXvPanel(SheetRow);
  auto* rowTool = new QHBoxLayout(rowToolPanel);
  rowTool->setContentsMargins(2, 2, 2, 2);
  ButtonAddSalaryRow = ToolButton(rowToolPanel, "ButtonAddSalaryRow", QStringLiteral("新規作成"),
                                  QStringLiteral("新しい給与項目を作成します"));
  ButtonEditSalaryRow = ToolButton(rowToolPanel, "ButtonEditSalaryRow", QStringLiteral("編集"),
                                   QStringLiteral("選択した給与項目を編集します"));
  ButtonDelSalaryRow = ToolButton(rowToolPanel, "ButtonDelSalaryRow", QStringLiteral("削除"),
                                  QStringLiteral("選択した給与項目を削除します"));
  XvButton1 = ToolButton(rowToolPanel, "XvButton1", QStringLiteral("他の操作"), QStringLiteral("その他の操作"));
  // ButtonToolTemplateClick serves both tool buttons and reads this tag: nonzero opens the menu of
  // the row library, zero the menu of the salary systems.
  XvButton1->Tag = 1;
  for (QWidget* w : std::initializer_list<QWidget*>{ButtonAddSalaryRow, ButtonEditSalaryRow, ButtonDelSalaryRow, XvButton1})
    rowTool->addWidget(w);
  rowTool->addStretch(1);
  rowLayout->addWidget(rowToolPanel);
  GridSalaryRow = ListGrid(SheetRow, "GridSalaryRow");
  // Tells DrawListCell to draw each cell of this grid on a single line.
  SetGridTag(GridSalaryRow, 1);
  rowLayout->addWidget(GridSalaryRow, 1);
  PageMain->addTab(SheetRow, QStringLiteral("   給与明細項目   "));

  // The staff assignment.
  SheetStaffTemplate = new QWidget(PageMain);
  SheetStaffTemplate->setObjectName(QStringLiteral("SheetStaffTemplate"));
  auto* staffLayout = new QVBoxLayout(SheetStaffTemplate);
  staffLayout->setContentsMargins(2, 2, 2, 2);
  auto* filter = new QHBoxLayout;
  RadioShop = new QRadioButton(QStringLiteral("店舗別"), SheetStaffTemplate);
  RadioShop->setObjectName(QStringLiteral("RadioShop"));
  // The tags 1, 2 and 0 identify the filter choice. RadioAllClick compares them with the tag kept
  // on ComboSelect to see whether the choice has really changed.
  RadioShop->setProperty("Tag", 1);
  RadioRank = new QRadioButton(QStringLiteral("ランク別"), SheetStaffTemplate);
  RadioRank->setObjectName(QStringLiteral("RadioRank"));
  RadioRank->setProperty("Tag", 2);
  RadioAll = new QRadioButton(QStringLiteral("全て"), SheetStaffTemplate);
  RadioAll->setObjectName(QStringLiteral("RadioAll"));
  RadioAll->setProperty("Tag", 0);
  RadioAll->setChecked(true);
  ComboSelect = new QComboBox(SheetStaffTemplate);
  ComboSelect->setObjectName(QStringLiteral("ComboSelect"));
  ComboSelect->setMinimumWidth(160);
  ComboSelect->setMaxVisibleItems(20);
  // Matches the tag of RadioAll, which starts checked, so clicking it again at first does no work.
  ComboSelect->setProperty("Tag", 0);
  ComboSelect->hide();
  for (QWidget* w : std::initializer_list<QWidget*>{RadioShop, RadioRank, RadioAll, ComboSelect}) filter->addWidget(w);
  filter->addStretch(1);
  staffLayout->addLayout(filter);
  GridStaff = new TJrelStringGrid(SheetStaffTemplate);
  GridStaff->setObjectName(QStringLiteral("GridStaff"));
  GridStaff->SetDefaultDrawing(false);
  GridStaff->SetDefaultRowHeight(18);
  // Cells of this grid are edited in place, unlike the other lists, which select whole rows and
  // open an editor dialog.
  GridStaff->SetOptions(GridStaff->Options() | goEditing);
  staffLayout->addWidget(GridStaff, 1);
  PageMain->addTab(SheetStaffTemplate, QStringLiteral("   スタッフへの割り当て   "));

  // The pop-up menus of the two "他の操作" buttons.
  PopupTemplate = new QMenu(this);
  PopupTemplate->setObjectName(QStringLiteral("PopupTemplate"));
  popCopyTemplate = PopupTemplate->addAction(QStringLiteral("コピー"));
  PopupTemplate->addSeparator();
  mnImportTemplate = PopupTemplate->addAction(QStringLiteral("インポート..."));
  popExportTemplate = PopupTemplate->addAction(QStringLiteral("エクスポート..."));
  PopupTemplate->addSeparator();
  PopupSalaryRow = new QMenu(this);
  PopupSalaryRow->setObjectName(QStringLiteral("PopupSalaryRow"));
  popCopySalaryRow = PopupSalaryRow->addAction(QStringLiteral("コピー"));
  popImportFromTemplate = PopupSalaryRow->addAction(QStringLiteral("給与システムの項目から読み込む..."));
  PopupSalaryRow->addSeparator();
  popImportSalaryRow = PopupSalaryRow->addAction(QStringLiteral("インポート..."));
  popExportSalaryRow = PopupSalaryRow->addAction(QStringLiteral("エクスポート..."));
  PopupSalaryRow->addSeparator();
  const QString tables[4] = {QStringLiteral("アシスタント表"), QStringLiteral("店長表"), QStringLiteral("幹部表"),
                             QStringLiteral("マネージャ表")};
  // Adds the same four entries to both menus: items 0 to 3 go to the row library menu and 4 to 7
  // to the salary system menu. Item 5, for example, has kind 1 and opens the same table as item 1.
  // The kind is captured by value because it changes with each pass.
  for (int i = 0; i < 8; ++i) {
    QMenu* menu = i < 4 ? PopupSalaryRow : PopupTemplate;
    NelvaItems[i] = menu->addAction(tables[i % 4]);
    const int kind = i % 4;
    connect(NelvaItems[i], &QAction::triggered, this, [this, kind] { popNelvaAssistantClick(kind); });
  }

  // Wiring.
  connect(CBoxShowAll, &QCheckBox::clicked, this, [this] { CBoxShowAllClick(); });
  ButtonAddSalaryTemplate->OnClick = [this](QObject*) { ButtonAddSalaryTemplateClick(); };
  ButtonEditSalaryTemplate->OnClick = [this](QObject*) { ButtonEditSalaryTemplateClick(); };
  ButtonDelSalaryTemplate->OnClick = [this](QObject*) { ButtonDelSalaryTemplateClick(); };
  ButtonToolTemplate->OnClick = [this](QObject*) { ButtonToolTemplateClick(ButtonToolTemplate); };
  XvButton1->OnClick = [this](QObject*) { ButtonToolTemplateClick(XvButton1); };
  ButtonAddSalaryRow->OnClick = [this](QObject*) { ButtonAddSalaryRowClick(); };
  ButtonEditSalaryRow->OnClick = [this](QObject*) { ButtonEditSalaryRowClick(); };
  ButtonDelSalaryRow->OnClick = [this](QObject*) { ButtonDelSalaryRowClick(); };
  connect(popCopyTemplate, &QAction::triggered, this, [this] { popCopyTemplateClick(); });
  connect(mnImportTemplate, &QAction::triggered, this, [this] { mnImportTemplateClick(); });
  connect(popExportTemplate, &QAction::triggered, this, [this] { popExportTemplateClick(); });
  connect(popCopySalaryRow, &QAction::triggered, this, [this] { popCopySalaryRowClick(); });
  connect(popImportFromTemplate, &QAction::triggered, this, [this] { popImportFromTemplateClick(); });
  connect(popImportSalaryRow, &QAction::triggered, this, [this] { popImportSalaryRowClick(); });
  connect(popExportSalaryRow, &QAction::triggered, this, [this] { popExportSalaryRowClick(); });
  for (QRadioButton* radio : {RadioShop, RadioRank, RadioAll})
    connect(radio, &QRadioButton::clicked, this, [this, radio] { RadioAllClick(radio); });
  // The activated signal comes only from a choice by the user. RadioAllClick can therefore clear
  // and refill the box in code without refilling the staff grid at each step.
  connect(ComboSelect, &QComboBox::activated, this, [this] { ComboSelectChange(); });
  // Changing tabs counts as leaving the base salary cell, so a typed value that is still pending
  // is stored now.
  connect(PageMain, &QTabWidget::currentChanged, this, [this] { StorePendingBaseSalary(); });

  for (TStringGrid* grid : {GridTemplate, GridSalaryRow, GridPreview}) {
    // The preview is painted by TemplateEditor, which does not exist until FormCreate has run.
    // FormCreate also hides the preview panel, and it stays hidden until a salary system is
    // selected.
    grid->OnDrawCell = [this, grid](QObject*, QPainter& p, int col, int row, const QRect& r, TGridDrawState) {
      if (grid == GridPreview)
        TemplateEditor->DrawTemplateCell(grid, p, col, row, r);
      else
        DrawListCell(grid, p, col, row, r);
    };
  }
  for (TStringGrid* grid : {GridTemplate, GridSalaryRow, GridPreview, static_cast<TStringGrid*>(GridStaff)}) {
    // Clicks on the header leave the current row alone. The whole grid is repainted because the
    // highlight spans a full row, so both the old and the new row have to be drawn again.
    grid->OnMouseDown = [grid](QObject*, Qt::MouseButton, Qt::KeyboardModifiers, int x, int y) {
      int col = -1, row = -1;
      if (grid->MouseToCell(x, y, col, row) && row >= 1) grid->SetRow(row);
      grid->InvalidateGrid();
    };
    grid->OnTopLeftChanged = [grid](QObject*) { grid->InvalidateGrid(); };
  }
  // Selections made while the grid is being filled are ignored, since its rows may not hold their
  // objects yet. FillTemplateGrid calls GridTemplateSelectCell itself when it has finished.
  GridTemplate->OnSelectCell = [this](QObject*, int, int row, bool&) {
    if (!FFilling && row >= 1) GridTemplateSelectCell(row);
  };
  GridTemplate->OnDblClick = [this](QObject*) { ButtonEditSalaryTemplateClick(); };
  GridSalaryRow->OnDblClick = [this](QObject*) { ButtonEditSalaryRowClick(); };
  GridStaff->OnDrawCell = [this](QObject*, QPainter& p, int col, int row, const QRect& r, TGridDrawState) {
    DrawStaffCell(p, col, row, r);
  };
  GridStaff->OnCheckCellClick = [this](QObject*, int col, int row, bool checked) {
    GridStaffCheckCellClick(col, row, checked);
  };
  GridStaff->OnListBoxClick = [this](QObject*, int col, int row, QString& text) { GridStaffListBoxClick(col, row, text); };
  // Receives the text while it is being typed. The value goes into the staff object at once, but
  // saving is left to the pending mechanism.
  GridStaff->OnSetEditText = [this](QObject*, int col, int row, const QString& text) {
    GridStaffSetEditText(col, row, text);
  };
  GridStaff->OnSelectCell = [this](QObject*, int col, int row, bool&) {
    if (!FFilling) GridStaffSelectCell(col, row);
  };
  // A typed base salary is shown with its separators once its cell is left.
  GridStaff->OnEditDone = [this](QObject*, int col, int row) {
    if (TSalaryStaff* staff = col == 4 && !FFilling ? StaffOfRow(row) : nullptr)
      GridStaff->SetCells(4, row, FormatFloat(QStringLiteral(",0"), staff->BaseSalary.ToDouble()));
  };
}

TFormSalarySystem::~TFormSalarySystem() = default;

void TFormSalarySystem::FormCreate() {
  TFormCustomChild::FormCreate();
  SetTitle(QStringLiteral("給与システム設定"));
  // The data module makes the shared salary lists on its creation.
  GetDModuleSalary();
  // Creating the data module comes first because the lists passed to this editor, SalaryTemplates
  // and SalaryTemplateRows, are made by it.
  TemplateEditor = TCustomSmallDlg::Create<TQaSalarySlipTemplateEditor>(this);
  TemplateEditor->SetTemplateList(SalaryTemplates);
  TemplateEditor->SetRowLibrary(SalaryTemplateRows);
  RowEditor = TCustomSmallDlg::Create<TQaSalaryRowEditor>(this);
  PageMain->setCurrentWidget(SheetTemplate);
  // ShowPreview brings the panel back as soon as a salary system is selected.
  PanelPreview->hide();
}

void TFormSalarySystem::RefreshPage() {
  TFormCustomChild::RefreshPage();
  GetDModuleSalary();
  // Has to precede FillStaffGrid, which begins by storing any pending base salary. Clearing the
  // pointer here means a refresh drops the pending entry and does not save it.
  FPendingStaff = nullptr;
  FillTemplateGrid();
  FillRowGrid();
  FillStaffGrid();
  // Without an Environment the chain table entries are hidden, just as when the setting is off.
  const bool nelva = Environment && Environment->Salary.ForNelva;
  for (QAction* item : NelvaItems) item->setVisible(nelva);
}

// Leaving the page may bring both this call and hideEvent. The first one clears the pending entry,
// so the second finds nothing to store.
void TFormSalarySystem::FormDeactivate() {
  StorePendingBaseSalary();
  TFormCustomChild::FormDeactivate();
}

void TFormSalarySystem::hideEvent(QHideEvent* event) {
  StorePendingBaseSalary();
  TFormCustomChild::hideEvent(event);
}

// ---- grids ----------------------------------------------------------------------------

TQaSalarySlip* TFormSalarySystem::TemplateOfRow(int row) const {
  // Gives null for the header, for a row outside the grid and for the blank spare row of an empty
  // list. Handlers rely on that one test before they use the selection.
  return row >= 1 && row < GridTemplate->RowCount() ? static_cast<TQaSalarySlip*>(GridTemplate->Objects(0, row)) : nullptr;
}

TQaSalaryRow* TFormSalarySystem::LibraryRowOfRow(int row) const {
  return row >= 1 && row < GridSalaryRow->RowCount() ? static_cast<TQaSalaryRow*>(GridSalaryRow->Objects(0, row))
                                                      : nullptr;
}

// The object in column 0 ties a grid row to its staff member. Grid row numbers cannot serve as
// list indexes here, because the shop and rank filters leave members out.
TSalaryStaff* TFormSalarySystem::StaffOfRow(int row) const {
  return row >= 1 && row < GridStaff->RowCount() ? static_cast<TSalaryStaff*>(GridStaff->Objects(0, row)) : nullptr;
}

void TFormSalarySystem::FillTemplateGrid() {
  // Keeps the select handler quiet until the rows are complete; it is cleared again before the
  // selection is applied below.
  FFilling = true;
  QList<TQaSalarySlip*> shown;
  for (int i = 0; i < SalaryTemplates->Count(); ++i) {
    TQaSalarySlip* t = SalaryTemplates->GetItem(i);
    // Salary systems with a Status other than 0 appear only while the check box is ticked. They
    // remain in SalaryTemplates either way.
    if (t->Status == 0 || CBoxShowAll->isChecked()) shown << t;
  }
  ClearGrid(GridTemplate, 3, static_cast<int>(shown.size()));
  GridTemplate->SetFixedCols(2);
  GridTemplate->SetCells(1, 0, QStringLiteral("給与システム名"));
  GridTemplate->SetCells(2, 0, QStringLiteral("備考"));
  GridTemplate->SetColWidths(0, 20);
  GridTemplate->SetColWidths(1, 160);
  GridTemplate->SetColWidths(2, 200);
  GridTemplate->SetRowHeights(0, 18);
  for (int r = 1; r < GridTemplate->RowCount(); ++r) GridTemplate->SetRowHeights(r, 28);
  for (int i = 0; i < shown.size(); ++i) ShowTemplateRow(i + 1, shown[i]);
  FFilling = false;
  // The drop-down on the staff tab is built from the same list, so it has to follow each addition,
  // deletion or restoration.
  FillTemplateList();
  // The list may have become shorter than the old row number: with row 5 remembered and 3 systems
  // left, RowCount is 4 and the result is 3. ClearGrid guarantees at least 2 rows, so the upper
  // bound never falls below the lower one, which std::clamp requires.
  GridTemplateSelectCell(std::clamp(GridTemplate->Row(), 1, GridTemplate->RowCount() - 1));
  GridTemplate->InvalidateGrid();
}

void TFormSalarySystem::ShowTemplateRow(int gridRow, const TQaSalarySlip* templ) {
  // The cast is needed because the grid hands out pointers through which handlers later edit the
  // object. The grid does not own it.
  GridTemplate->SetObjects(0, gridRow, const_cast<TQaSalarySlip*>(templ));
  GridTemplate->SetCells(1, gridRow, templ->Caption);
  GridTemplate->SetCells(2, gridRow, templ->Memo);
}

// The drop-down list of the staff grid: the salary systems in use.
void TFormSalarySystem::FillTemplateList() {
  TStringList list;
  FillSlipStrings(SalaryTemplates, &list, false);
  // RefreshPage fills the salary systems before the staff, so this can run when the staff grid has
  // not been given its columns yet. Column 3 has to exist before its list is set.
  if (GridStaff->GridColumns().Count() < 5) GridStaff->SetColCount(5);
  GridStaff->GridColumns().Items(3)->SetListStrings(list);
}

void TFormSalarySystem::FillRowGrid() {
  FFilling = true;
  // The library is shown unfiltered and in list order, so the item at index i stands in grid row i
  // + 1.
  ClearGrid(GridSalaryRow, 6, SalaryTemplateRows->Count());
  GridSalaryRow->SetFixedCols(2);
  const char* heads[] = {"", "項目名", "種類", "入力", "計算", "備考"};
  const int widths[] = {20, 140, 44, 44, 44, 160};
  for (int c = 0; c < 6; ++c) {
    GridSalaryRow->SetCells(c, 0, QString::fromUtf8(heads[c]));
    GridSalaryRow->SetColWidths(c, widths[c]);
  }
  for (int i = 0; i < SalaryTemplateRows->Count(); ++i) ShowLibraryRow(i + 1, SalaryTemplateRows->GetItem(i));
  FFilling = false;
  GridSalaryRow->InvalidateGrid();
}

void TFormSalarySystem::ShowLibraryRow(int gridRow, const TQaSalaryRow* row) {
  GridSalaryRow->SetObjects(0, gridRow, const_cast<TQaSalaryRow*>(row));
  GridSalaryRow->SetCells(1, gridRow, row->Caption);
  GridSalaryRow->SetCells(2, gridRow, GetSalaryRowTypeName(row->RowType));
  // Input and calculation types are shown only for amount and total rows; the two cells stay empty
  // for other row types.
  const bool amount = row->RowType == srAmount || row->RowType == srTotal;
  GridSalaryRow->SetCells(3, gridRow, amount ? GetSalaryValueTypeName(row->ValueType) : QString());
  GridSalaryRow->SetCells(4, gridRow, amount ? GetSalaryCalcTypeName(row->CalcType) : QString());
  GridSalaryRow->SetCells(5, gridRow, row->Memo);
}

void TFormSalarySystem::FillStaffGrid() {
  // Runs before the grid is emptied, while its rows still match the staff members. If saving
  // fails, StoreStaff puts the old values back, and the refill below then shows them.
  StorePendingBaseSalary();
  FFilling = true;
  QList<TSalaryStaff*> shown;
  for (TSalaryStaff* s : *SalaryStaffs)
    if (MatchesStaffFilter(s)) shown << s;
  ClearGrid(GridStaff, 5, static_cast<int>(shown.size()));
  GridStaff->SetFixedCols(2);
  const char* heads[] = {"ID", "スタッフ名", "給与計算", "給与システム", "基本給"};
  const int widths[] = {48, 120, 64, 200, 100};
  for (int c = 0; c < 5; ++c) {
    GridStaff->SetCells(c, 0, QString::fromUtf8(heads[c]));
    GridStaff->SetColWidths(c, widths[c]);
    // The ID and name columns are read-only; only the check box, the salary system and the base
    // salary can be changed.
    GridStaff->GridColumns().Items(c)->CanEdit = c >= 2;
  }
  GridStaff->GridColumns().Items(2)->SetButtonStyle(cbsCheckBox);
  GridStaff->GridColumns().Items(3)->SetButtonStyle(cbsDropList);
  // Typed text read loosely: the cells show the ",0" figures, which integer input would refuse.
  GridStaff->GridColumns().Items(4)->SetButtonStyle(cbsSimple);
  GridStaff->GridColumns().Items(4)->DataType = dtString;
  GridStaff->GridColumns().Items(4)->ImeMode = imDisable;
  for (int i = 0; i < shown.size(); ++i) ShowStaffRow(i + 1, shown[i]);
  FFilling = false;
  // Called after FFilling is released and the columns are set up, so that column 3 offers the
  // current salary systems.
  FillTemplateList();
  GridStaff->InvalidateGrid();
}

void TFormSalarySystem::ShowStaffRow(int gridRow, const TSalaryStaff* staff) {
  GridStaff->SetObjects(0, gridRow, const_cast<TSalaryStaff*>(staff));
  GridStaff->SetCells(0, gridRow, IntToStr(staff->ID()));
  GridStaff->SetCells(1, gridRow, staff->GetFullName());
  // The cell holds "1" or "0" as text, and DrawStaffCell turns it into a circle or a cross.
  GridStaff->SetCells(2, gridRow, staff->SalaryEnabled ? QStringLiteral("1") : QStringLiteral("0"));
  GridStaff->SetCells(3, gridRow, staff->Template ? staff->Template->Caption : QString());
  // Shown as a whole number with thousands separators, for example 250000 as "250,000".
  GridStaff->SetCells(4, gridRow, FormatFloat(QStringLiteral(",0"), staff->BaseSalary.ToDouble()));
}

bool TFormSalarySystem::MatchesStaffFilter(const TSalaryStaff* staff) const {
  if (RadioAll->isChecked()) return true;
  // With a shop or rank filter active but nothing to choose from, no member matches and the staff
  // grid shows just its blank row.
  if (ComboSelect->currentIndex() < 0) return false;
  // The pointer was stored as void* from a TNumberedObject* in RadioAllClick and has to be cast
  // back to exactly that type. Storing a pointer to a derived class there could give a wrong
  // address here.
  auto* chosen = static_cast<TNumberedObject*>(ComboSelect->currentData().value<void*>());
  if (!chosen) return false;
  // Compares IDs, not pointers, so separate objects for the same shop still match. A member
  // without a shop matches no shop.
  if (RadioShop->isChecked()) return staff->Shop() && staff->Shop()->ID() == chosen->ID();
  if (RadioRank->isChecked()) return staff->Rank && staff->Rank->ID() == chosen->ID();
  return false;
}

void TFormSalarySystem::ShowPreview(TQaSalarySlip* templ) {
  if (!templ) {
    PanelPreview->hide();
    return;
  }
  PanelPreview->show();
  SalaryGrid::FillSlipGrid(templ, GridPreview, true, false);
  GridPreview->InvalidateGrid();
}

// Uses the row it is given and not GridTemplate->Row(), because the select event arrives before
// the grid has moved to the new row.
void TFormSalarySystem::GridTemplateSelectCell(int row) {
  TQaSalarySlip* templ = TemplateOfRow(row);
  ShowPreview(templ);
  ButtonDelSalaryTemplate->setEnabled(templ != nullptr);
  if (!templ) return;
  const bool deleted = templ->Status == 1;
  ButtonDelSalaryTemplate->SetCaption(deleted ? QStringLiteral("復元") : QStringLiteral("削除"));
  // ButtonDelSalaryTemplateClick reads this tag to decide between deleting and restoring, so
  // caption and tag have to change together.
  ButtonDelSalaryTemplate->Tag = deleted ? 1 : 0;
}

void TFormSalarySystem::CBoxShowAllClick() { FillTemplateGrid(); }

// ---- templates ------------------------------------------------------------------------

void TFormSalarySystem::AddNewTemplate(std::unique_ptr<TQaSalarySlip> templ) {
  // Replaces whatever ID the slip carries, so that a copied or imported system is not saved under
  // the ID of another one.
  templ->ID = QStringLiteral("-1");
  // Saving comes before the list is touched. On failure the list and the grid stay as they were,
  // and the slip is destroyed when this method returns.
  if (!GetDModuleSalary()->SaveTemplate(templ.get())) {
    ShowError(kTemplateSaveFailed);
    return;
  }
  // Ownership passes to the list here and templ is empty afterwards. The refill then gives the new
  // system its row and its entry in the staff drop-down.
  SalaryTemplates->Add(std::move(templ));
  FillTemplateGrid();
}

void TFormSalarySystem::ButtonAddSalaryTemplateClick() {
  auto templ = std::make_unique<TQaSalarySlip>();
  templ->Caption = QStringLiteral("新しい給与システム");
  if (!TemplateEditor->Execute(templ.get())) return;
  AddNewTemplate(std::move(templ));
}

void TFormSalarySystem::ButtonEditSalaryTemplateClick() {
  TQaSalarySlip* templ = TemplateOfRow(GridTemplate->Row());
  if (!templ) return;
  // The editor works on the live object, which the grid and staff members may point to. This copy
  // allows the contents to be put back after a failed save without changing the object's address.
  TQaSalarySlip before;
  before.Assign(templ);
  if (!TemplateEditor->Execute(templ)) return;
  if (!GetDModuleSalary()->SaveTemplate(templ)) {
    templ->Assign(&before);
    ShowError(kTemplateSaveFailed);
    return;
  }
  // The object is the same one, so redrawing its row is enough. The preview and the drop-down are
  // renewed too, since the caption or rows may have changed.
  ShowTemplateRow(GridTemplate->Row(), templ);
  ShowPreview(templ);
  FillTemplateList();
  GridTemplate->InvalidateGrid();
}

void TFormSalarySystem::ButtonDelSalaryTemplateClick() {
  TQaSalarySlip* templ = TemplateOfRow(GridTemplate->Row());
  if (!templ) return;
  const bool restore = ButtonDelSalaryTemplate->Tag == 1;
  const QString text = restore ? QStringLiteral("削除されている給与システム\r\n「") + templ->Caption + QStringLiteral("」") +
                                     QStringLiteral("\r\n") + QStringLiteral("を復元します。") +
                                     QStringLiteral("\r\n\r\n") + QStringLiteral("よろしいですか？")
                               : QStringLiteral("給与システム\r\n「") + templ->Caption + QStringLiteral("」") +
                                     QStringLiteral("\r\n") + QStringLiteral("を削除します。") +
                                     QStringLiteral("\r\n\r\n") + QStringLiteral("よろしいですか？");
  if (Dialogs().MessageDlg(text, TMsgDlgType::mtInformation, mbYes | mbCancel) != mrYes) return;
  const uint8_t old = templ->Status;
  // Deletion only sets a mark. The object stays in SalaryTemplates, so staff members who point to
  // it keep a valid pointer and the system can be restored later.
  templ->Status = restore ? 0 : 1;
  if (!GetDModuleSalary()->SaveTemplate(templ)) {
    templ->Status = old;
    ShowError(kTemplateSaveFailed);
    return;
  }
  // A system just deleted disappears from the grid unless deleted ones are shown. In that case it
  // stays in grey ink and, while selected, turns the button into the restore button.
  FillTemplateGrid();
}

void TFormSalarySystem::ButtonToolTemplateClick(TXvButton* sender) {
  PopupUnder(sender->Tag != 0 ? PopupSalaryRow : PopupTemplate, sender);
}

void TFormSalarySystem::PopupUnder(QMenu* menu, QWidget* button) {
  // Opens the menu at the lower left corner of the button. popup() returns at once, and the chosen
  // action arrives later through its triggered signal.
  menu->popup(button->mapToGlobal(QPoint(0, button->height())));
}

void TFormSalarySystem::popCopyTemplateClick() {
  TQaSalarySlip* source = TemplateOfRow(GridTemplate->Row());
  if (!source) return;
  auto templ = std::make_unique<TQaSalarySlip>();
  // Assign comes first because it may overwrite the caption set on the next line. AddNewTemplate
  // then gives the copy a new ID and saves it.
  templ->Assign(source);
  templ->Caption = QStringLiteral("コピー ～ ") + source->Caption;
  AddNewTemplate(std::move(templ));
}

void TFormSalarySystem::mnImportTemplateClick() {
  auto templ = ImportXmlObject<TQaSalarySlip, TQaSalarySlipXML>(QStringLiteral("給与システムのインポート"),
                                                                 QStringLiteral("給与システム"));
  // A system whose rows loop would change its slips at every recalculation: not taken.
  if (templ && SlipRowsWithoutCycle(templ.get())) AddNewTemplate(std::move(templ));
}

void TFormSalarySystem::popExportTemplateClick() {
  if (TQaSalarySlip* templ = TemplateOfRow(GridTemplate->Row()))
    ExportXmlObject<TQaSalarySlipXML>(templ, QStringLiteral("給与システムのエクスポート"));
}

// ---- the row library ------------------------------------------------------------------

void TFormSalarySystem::AddNewLibraryRow(std::unique_ptr<TQaSalaryRow> row) {
  // Same rule as for salary systems: the row is saved as a new one, even if it was copied or
  // imported with an ID of its own.
  row->RowID = -1;
  if (!GetDModuleSalary()->SaveTemplateRow(row.get())) {
    ShowError(kRowSaveFailed);
    return;
  }
  SalaryTemplateRows->Add(std::move(row));
  FillRowGrid();
}

void TFormSalarySystem::ButtonAddSalaryRowClick() {
  auto row = std::make_unique<TQaSalaryRow>();
  row->Caption = QStringLiteral("新しい給与項目");
  // The one RowEditor serves both adding and editing. Slip is cleared before each use because a
  // library row is edited outside any salary slip.
  RowEditor->Slip = nullptr;
  if (!RowEditor->Execute(row.get())) return;
  AddNewLibraryRow(std::move(row));
}

void TFormSalarySystem::ButtonEditSalaryRowClick() {
  // Remembered before the dialog opens, so that the redraw below goes to the row the object came
  // from.
  const int gridRow = GridSalaryRow->Row();
  TQaSalaryRow* row = LibraryRowOfRow(gridRow);
  if (!row) return;
  TQaSalaryRow before;
  // Snapshot for undoing the edit when the save fails, because the editor changes the library row
  // itself.
  before.Assign(row);
  RowEditor->Slip = nullptr;
  if (!RowEditor->Execute(row)) return;
  if (!GetDModuleSalary()->SaveTemplateRow(row)) {
    row->Assign(&before);
    ShowError(kRowSaveFailed);
    return;
  }
  ShowLibraryRow(gridRow, row);
  GridSalaryRow->InvalidateGrid();
}

void TFormSalarySystem::ButtonDelSalaryRowClick() {
  TQaSalaryRow* row = LibraryRowOfRow(GridSalaryRow->Row());
  if (!row) return;
  const QString text = QStringLiteral("給与項目\r\n「") + row->Caption + QStringLiteral("」") + QStringLiteral("\r\n") +
                       QStringLiteral("を削除します。") + QStringLiteral("\r\n\r\n") + QStringLiteral("よろしいですか？");
  if (Dialogs().MessageDlg(text, TMsgDlgType::mtInformation, mbYes | mbCancel) != mrYes) return;
  // The stored row is deleted first; if that fails, the list and the grid still agree with the
  // stored data.
  if (!GetDModuleSalary()->DeleteTemplateRow(row)) {
    ShowError(QStringLiteral("給与項目の削除に失敗しました"));
    return;
  }
  // The list owns its rows, so the pointer must not be used after this line. The grid still holds
  // it, which is why the refill follows immediately.
  SalaryTemplateRows->Delete(SalaryTemplateRows->IndexOf(row));
  FillRowGrid();
}

void TFormSalarySystem::popCopySalaryRowClick() {
  TQaSalaryRow* source = LibraryRowOfRow(GridSalaryRow->Row());
  if (!source) return;
  auto row = std::make_unique<TQaSalaryRow>();
  row->Assign(source);
  row->Caption = QStringLiteral("コピー ～ ") + source->Caption;
  AddNewLibraryRow(std::move(row));
}

void TFormSalarySystem::popImportSalaryRowClick() {
  if (auto row = ImportXmlObject<TQaSalaryRow, TQaSalaryRowXML>(QStringLiteral("給与項目のインポート"),
                                                                QStringLiteral("給与項目")))
    AddNewLibraryRow(std::move(row));
}

void TFormSalarySystem::popExportSalaryRowClick() {
  if (TQaSalaryRow* row = LibraryRowOfRow(GridSalaryRow->Row()))
    ExportXmlObject<TQaSalaryRowXML>(row, QStringLiteral("給与項目のエクスポート"));
}

void TFormSalarySystem::popImportFromTemplateClick() {
  TSalaryRowSelectDlg* dlg = GetSalaryRowSelectDlg();
  if (!dlg->Execute()) return;
  TQaSalaryRow* chosen = dlg->GetSelectedRow();
  if (!chosen) return;
  // The library gets a row of its own with the chosen contents, since the chosen one is still held
  // elsewhere.
  auto row = std::make_unique<TQaSalaryRow>();
  row->Assign(chosen);
  AddNewLibraryRow(std::move(row));
}

// ---- staff assignment -----------------------------------------------------------------

void TFormSalarySystem::RadioAllClick(QRadioButton* sender) {
  const int tag = sender->property("Tag").toInt();
  // The clicked signal also comes from a button that is already checked. Returning here keeps the
  // shop or rank selected in the box and avoids a needless refill.
  if (tag == ComboSelect->property("Tag").toInt()) return;
  ComboSelect->setVisible(!RadioAll->isChecked());
  ComboSelect->clear();
  if (RadioShop->isChecked()) {
    for (int i = 0; i < ShopList->Count(); ++i) {
      TNumberedObject* shop = ShopList->GetItem(i);
      // Disabled shops are not offered, while the ranks below are all listed. The object pointer
      // goes along as void* for MatchesStaffFilter.
      if (shop->GetEnabled()) ComboSelect->addItem(shop->GetCaption(), QVariant::fromValue<void*>(shop));
    }
  } else if (RadioRank->isChecked()) {
    for (int i = 0; i < RankList->Count(); ++i) {
      TNumberedObject* rank = RankList->GetItem(i);
      ComboSelect->addItem(rank->GetCaption(), QVariant::fromValue<void*>(rank));
    }
  }
  ComboSelect->setProperty("Tag", tag);
  // Selects the first entry before the refill, because MatchesStaffFilter rejects each member
  // while nothing is selected.
  if (ComboSelect->count() > 0) ComboSelect->setCurrentIndex(0);
  FillStaffGrid();
}

void TFormSalarySystem::ComboSelectChange() { FillStaffGrid(); }

TFormSalarySystem::TStaffSettings TFormSalarySystem::SettingsOf(const TSalaryStaff* staff) {
  // The base salary is kept in its raw form, so that putting it back restores exactly the same
  // value. The template pointer is only borrowed.
  return {staff->SalaryEnabled, staff->Template, staff->BaseSalary.Raw()};
}

// Callers change the staff member first and pass the settings from before the change. If saving
// fails, those settings are put back, the grid is corrected and a message is shown; the false
// result tells the caller to stop.
bool TFormSalarySystem::StoreStaff(TSalaryStaff* staff, const TStaffSettings& saved) {
  if (GetDModuleSalary()->SaveStaffDef(staff)) return true;
  staff->SalaryEnabled = saved.SalaryEnabled;
  staff->Template = saved.Template;
  staff->BaseSalary = Currency::FromRaw(saved.BaseSalaryRaw);
  // Searches for the member by pointer, because it need not be in the current row. If the filter
  // does not show the member, nothing is redrawn.
  for (int r = 1; r < GridStaff->RowCount(); ++r)
    if (StaffOfRow(r) == staff) ShowStaffRow(r, staff);
  GridStaff->InvalidateGrid();
  ShowError(kStaffSaveFailed);
  return false;
}

void TFormSalarySystem::GridStaffCheckCellClick(int col, int row, bool checked) {
  TSalaryStaff* staff = StaffOfRow(row);
  if (col != 2 || !staff) return;
  // Has to be taken before the flag changes, since it is what StoreStaff falls back to.
  const TStaffSettings saved = SettingsOf(staff);
  staff->SalaryEnabled = checked;
  if (!StoreStaff(staff, saved)) return;
  GridStaff->SetRow(row);
  GridStaff->InvalidateGrid();
}

void TFormSalarySystem::GridStaffListBoxClick(int col, int row, const QString& text) {
  TSalaryStaff* staff = StaffOfRow(row);
  if (col != 3 || !staff || text.isEmpty()) return;
  const QString current = staff->Template ? staff->Template->Caption : QString();
  // Choosing the system the member already has causes no save.
  if (text == current) return;
  const TStaffSettings saved = SettingsOf(staff);
  const TStringList& list = GridStaff->GridColumns().Items(3)->ListStrings();
  const int index = list.IndexOf(text);
  // The objects of the drop-down list are the salary systems themselves, so the chosen text leads
  // directly to the pointer. A text that is not in the list leaves the member without a system.
  staff->Template = index >= 0 ? static_cast<TQaSalarySlip*>(list.Objects(index)) : nullptr;
  if (!StoreStaff(staff, saved)) return;
  GridStaff->SetRow(row);
  GridStaff->InvalidateGrid();
}

void TFormSalarySystem::GridStaffSetEditText(int col, int row, const QString& text) {
  TSalaryStaff* staff = StaffOfRow(row);
  if (FFilling || col != 4 || !staff) return;
  // True only for the first change made to this member. The snapshot is taken once, so with 200000
  // stored and "2", "25", "250" typed, a failed save goes back to 200000 and not to 25. An entry
  // pending for another member is stored first.
  if (FPendingStaff != staff) {
    StorePendingBaseSalary();
    FPendingStaff = staff;
    FPendingSaved = SettingsOf(staff);
  }
  staff->BaseSalary = Currency(StrToIntLoose(text));
}

// The grid still reports the cell being left, while the parameter names the row being entered.
// Going from row 3 to row 4 out of the base salary column stores the member of row 3; moving
// within row 3 stores nothing here.
void TFormSalarySystem::GridStaffSelectCell(int col, int row) {
  Q_UNUSED(col);
  if (GridStaff->Col() == 4 && GridStaff->Row() >= 1 && row != GridStaff->Row()) {
    if (TSalaryStaff* staff = StaffOfRow(GridStaff->Row())) {
      const TStaffSettings saved = FPendingStaff == staff ? FPendingSaved : SettingsOf(staff);
      // Cleared before saving, so that StorePendingBaseSalary does not save the same entry a
      // second time.
      if (FPendingStaff == staff) FPendingStaff = nullptr;
      StoreStaff(staff, saved);
    }
    GridStaff->InvalidateGrid();
  }
}

void TFormSalarySystem::StorePendingBaseSalary() {
  TSalaryStaff* staff = FPendingStaff;
  if (!staff) return;
  // Cleared before the save because a failure opens a message, and losing the focus could call
  // this method again. The check below compares only the pointer, so a member that is gone from
  // the list is never accessed.
  FPendingStaff = nullptr;
  // The member may have left the list since (the list is made anew by the data module).
  if (!SalaryStaffs || SalaryStaffs->IndexOf(staff) < 0) return;
  StoreStaff(staff, FPendingSaved);
}

// ---- chain tables ---------------------------------------------------------------------

void TFormSalarySystem::popNelvaAssistantClick(int kind) { GetNelvaArrayViewer()->Execute(kind); }

// ---- painting -------------------------------------------------------------------------

void TFormSalarySystem::DrawListCell(TStringGrid* grid, QPainter& p, int col, int row, const QRect& rect) {
  // Default drawing is off, so background, text and header all have to be painted here.
  QFont font = p.font();
  font.setBold(row == 0);
  p.setFont(font);
  const QString text = grid->Cells(col, row);
  if (row == 0) {
    p.fillRect(rect, ToQColor(kHeaderColor));
    p.setPen(Qt::black);
    p.drawText(rect, Qt::AlignCenter, text);
    return;
  }
  TColor fill = clWhite;
  if (row == grid->Row())
    fill = kCurrentColor;
  else if (col == 0)
    fill = kKeyColor;
  else if (col == 1)
    fill = kLabelColor;
  p.fillRect(rect, ToQColor(fill));
  // Only GridTemplate keeps salary systems in column 0. The other grid painted here holds library
  // rows, for which this cast would be wrong.
  const auto* templ = grid == GridTemplate ? static_cast<const TQaSalarySlip*>(grid->Objects(0, row)) : nullptr;
  p.setPen(templ && templ->Status == 1 ? ToQColor(kDeletedInk) : QColor(Qt::black));
  const QRect r = rect.adjusted(2, 0, -2, 0);
  // Names, and all columns of the row library, are drawn on one line. The remaining text of a
  // salary system, such as its memo, wraps within its taller row of 28.
  if (col == 1 || GridTag(grid) == 1)
    p.drawText(r, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, u' ' + text);
  else
    p.drawText(r, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, text);
}

void TFormSalarySystem::DrawStaffCell(QPainter& p, int col, int row, const QRect& rect) {
  QFont font = p.font();
  font.setBold(row == 0);
  p.setFont(font);
  const QString text = GridStaff->Cells(col, row);
  if (row == 0) {
    p.fillRect(rect, ToQColor(kHeaderColor));
    p.setPen(Qt::black);
    p.drawText(rect, Qt::AlignCenter, text);
    return;
  }
  TColor fill = clWhite;
  // The current row is read from the grid at paint time, so code that moves it has to invalidate
  // the grid to move the highlight.
  if (row == GridStaff->Row())
    fill = kCurrentColor;
  else if (col == 0)
    fill = kKeyColor;
  else if (col == 1)
    fill = kLabelColor;
  p.fillRect(rect, ToQColor(fill));
  p.setPen(Qt::black);
  if (col == 2)
    p.drawText(rect, Qt::AlignCenter, text == QStringLiteral("1") ? QStringLiteral("○") : QStringLiteral("×"));
  else
    p.drawText(rect.adjusted(2, 0, -2, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, u' ' + text);
}

TFormSalarySystem* GetFormSalarySystem() {
  // QPointer becomes null by itself when the page is destroyed, so the next call makes a new page
  // and no dangling pointer is returned.
  static QPointer<TFormSalarySystem> page;
  if (!page) page = CreateChildPage<TFormSalarySystem>();
  return page;
}
