#include "ui/forms/FormUtility.h"

#include <QFileInfo>

#include "core/model/NumberedObjects.h"
#include "core/settings/VesmarEnvironments.h"
#include "core/support/CsvCells.h"
#include "platform/db/DbDataSet.h"
#include "platform/db/DbField.h"
#include "platform/rtl/Cp932.h"
#include "platform/rtl/Formats.h"
#include "platform/rtl/SharedFiles.h"
#include "platform/sys/XvShellLink.h"
#include "platform/sys/XvWTSUtils.h"
#include "ui/controls/StringGrid.h"
#include "ui/controls/VesmarDialogs.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QDesktopServices>
#include <QEvent>
#include <QFile>
#include <QFontMetrics>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QStandardPaths>
#include <QStyledItemDelegate>
#include <QTabBar>
#include <QTabWidget>
#include <QUrl>

#include <cerrno>
#include <cstdio>
#include <memory>

// ---- the palette ----

namespace {

struct TPaletteEntry {
  TColor* Var;
  TColor Default;
  TColor Remote;
  bool Slip;        // set by the slip editor, not by the main window
  bool KeepRemote;  // unchanged in a remote session
};

}  // namespace

TColor clGridHeader = 0xFF9A9A, clGridHeaderGreen = 0xA5BC7E, clGridHeaderLight = 0xFFB9B9,
       clGridFixedGreen = 0xBCFCDE, clGridFixed = 0xFFD0D0, clGridRowLabel = 0x80F5F9,
       clGridHighlight = 0xA5FFFF, clGridCurrentRow = 0x3EBBFF, clGridLavender = 0xF8B1D8,
       clGridViolet = 0xFFCAEA, clGridSalmon = 0xB3B8FD, clReserveVisited = 0x3EBBFF,
       clGridPaleYellow = 0xAFFAFA, clPanelGrey = 0xD4D4D4, clReserveKind3 = 0xFF8888,
       clReserveKind2 = 0x77FAFD, clReserveKind1 = 0x6C7BFD, clReserveKind2And3 = 0x7BF971,
       clReserveOther = 0xF8B1D8, clSlipButton = 0xFFE6E6, clSlipButtonFrame = 0xFF5753,
       clSlipButtonHot = 0xFFB9B9, clSlipButtonHotFrame = 0x3EBBFF, clVisitTypeEnabled = 0xF4CF8A,
       clVisitTypeClaim = 0xB5B5FF;
int ComboDropDownCount = 20;

namespace {

const std::vector<TPaletteEntry>& Palette() {
  static const std::vector<TPaletteEntry> entries = {
      {&clGridHeader, 0xFF9A9A, 0xFFFF00, false, false},
      {&clGridHeaderGreen, 0xA5BC7E, 0x008000, false, false},
      {&clGridHeaderLight, 0xFFB9B9, 0xC0C0C0, false, false},
      {&clGridFixedGreen, 0xBCFCDE, 0x00FF00, false, false},
      {&clGridFixed, 0xFFD0D0, clBtnFace, false, false},
      {&clGridRowLabel, 0x80F5F9, 0x00FFFF, false, false},
      {&clGridHighlight, 0xA5FFFF, 0xA5FFFF, false, true},
      {&clGridCurrentRow, 0x3EBBFF, 0x00FFFF, false, false},
      {&clGridLavender, 0xF8B1D8, 0xFFFF00, false, false},
      {&clGridViolet, 0xFFCAEA, 0xFFFF00, false, false},
      {&clGridSalmon, 0xB3B8FD, 0x8080FF, false, false},
      {&clReserveVisited, 0x3EBBFF, 0x00FF00, false, false},
      {&clGridPaleYellow, 0xAFFAFA, 0xFFFFFF, false, false},
      {&clPanelGrey, 0xD4D4D4, 0xD4D4D4, false, true},
      {&clReserveKind3, 0xFF8888, 0xFFFF00, false, false},
      {&clReserveKind2, 0x77FAFD, 0x00FFFF, false, false},
      {&clReserveKind1, 0x6C7BFD, 0x8080FF, false, false},
      {&clReserveKind2And3, 0x7BF971, 0x00FF00, false, false},
      {&clReserveOther, 0xF8B1D8, 0x800080, false, false},
      {&clSlipButton, 0xFFE6E6, 0xC0C0C0, true, false},
      {&clSlipButtonFrame, 0xFF5753, 0xFF0000, true, false},
      {&clSlipButtonHot, 0xFFB9B9, 0xFF0000, true, false},
      {&clSlipButtonHotFrame, 0x3EBBFF, 0x800000, true, false},
      {&clVisitTypeEnabled, 0xF4CF8A, 0x00FFFF, true, false},
      {&clVisitTypeClaim, 0xB5B5FF, 0x0000FF, true, false},
  };
  return entries;
}

}  // namespace

void SetRemoteGridPalette() {
  for (const TPaletteEntry& e : Palette())
    if (!e.Slip && !e.KeepRemote) *e.Var = e.Remote;
}

void SetRemoteSlipPalette() {
  for (const TPaletteEntry& e : Palette())
    if (e.Slip) *e.Var = e.Remote;
}

void ResetPalette() {
  for (const TPaletteEntry& e : Palette()) *e.Var = e.Default;
  ComboDropDownCount = 20;
}

TVesmarColorList& SeriesColors() {
  static TVesmarColorList* colors = [] {
    auto* list = new TVesmarColorList(cgStandard);
    list->RemoveColor(clWhite);
    list->RemoveColor(clBlack);
    list->RotateToColor(clRed);
    return list;
  }();
  return *colors;
}

// ---- pick lists ----

namespace {

QVariant PointerData(const void* object) {
  return QVariant::fromValue<quintptr>(reinterpret_cast<quintptr>(object));
}

}  // namespace

void* ItemObject(const QComboBox* combo, int index) {
  if (!combo || index < 0 || index >= combo->count()) return nullptr;
  return reinterpret_cast<void*>(combo->itemData(index, Qt::UserRole).value<quintptr>());
}

void* ItemObject(const QListWidget* list, int index) {
  if (!list || index < 0 || index >= list->count()) return nullptr;
  return reinterpret_cast<void*>(list->item(index)->data(Qt::UserRole).value<quintptr>());
}

std::intptr_t ItemData(const QComboBox* combo, int index) {
  return reinterpret_cast<std::intptr_t>(ItemObject(combo, index));
}

void AddItemObject(QComboBox* combo, const QString& caption, const void* object) {
  combo->addItem(caption, PointerData(object));
}

void AddItemObject(QListWidget* list, const QString& caption, const void* object) {
  auto* item = new QListWidgetItem(caption, list);
  item->setData(Qt::UserRole, PointerData(object));
}

void AssignItems(QComboBox* combo, const TStringList& strings) {
  combo->clear();
  for (int i = 0; i < strings.Count(); ++i) AddItemObject(combo, strings[i], strings.Objects(i));
}

void AssignItems(QListWidget* list, const TStringList& strings) {
  list->clear();
  for (int i = 0; i < strings.Count(); ++i) AddItemObject(list, strings[i], strings.Objects(i));
}

int SelectItemObject(QComboBox* combo, TObject* obj, bool addIfMissing) {
  int index = -1;
  for (int i = 0; i < combo->count(); ++i)
    if (ItemObject(combo, i) == obj) {
      index = i;
      break;
    }
  if (index < 0 && obj && addIfMissing) {
    auto* numbered = dynamic_cast<TNumberedObject*>(obj);
    AddItemObject(combo, numbered ? numbered->GetCaption() : QString(), obj);
    index = combo->count() - 1;
  }
  combo->setCurrentIndex(index);
  return index;
}

int SelectItemByData(QComboBox* combo, std::intptr_t value, int defaultIndex) {
  int index = defaultIndex;
  for (int i = 0; i < combo->count(); ++i) {
    const std::intptr_t data = ItemData(combo, i);
    if (data != 0 && data == value) {
      index = i;
      break;
    }
  }
  combo->setCurrentIndex(index);
  return index;
}

int SelectListItemObject(QListWidget* list, TObject* obj) {
  int index = -1;
  for (int i = 0; i < list->count(); ++i)
    if (ItemObject(list, i) == obj) {
      index = i;
      break;
    }
  list->setCurrentRow(index);
  return index;
}

void SetControlsEnabled(QWidget* control, bool enabled) {
  for (QObject* child : control->children())
    if (auto* w = qobject_cast<QWidget*>(child)) {
      if (!w->children().isEmpty()) SetControlsEnabled(w, enabled);
      w->setEnabled(enabled);
    }
  control->setEnabled(enabled);
}

// ---- grids: CSV ----

QString GridRowCsvText(TStringGrid* grid, int row, const TByteSet& columns) {
  const bool all = columns.none();
  TStringList cells;
  for (int col = 0; col < grid->ColCount(); ++col) {
    if (grid->ColWidths(col) < 0) continue;  // hidden
    if (!all && (col > 255 || !columns.test(static_cast<size_t>(col)))) continue;
    if (all && col > 255) continue;
    // A spreadsheet shows every cell as the grid does: one it would run as a formula is
    // written as text.
    QString text = CsvTextCell(grid->Cells(col, row));
    if (text == QStringLiteral("ID")) text = QStringLiteral("\"ID\"");
    cells.Add(text);
  }
  return cells.CommaText();
}

namespace {

// A grid's file names customers, staff or pay: it never gives others rights.
int WriteFileBytes(const QString& fileName, const QByteArray& bytes) {
  errno = 0;
  if (WriteSharedFile(fileName, bytes, TSharedFileKind::CustomerData)) return 0;
  return errno ? errno : EIO;
}

}  // namespace

int ExportGridRowsToCsv(TStringGrid* grid, const QString& fileName, int fromRow, int toRow,
                        const TByteSet& columns) {
  try {
    QString text;
    for (int row = std::max(fromRow, 0); row <= toRow && row < grid->RowCount(); ++row) {
      text += GridRowCsvText(grid, row, columns);
      text += QStringLiteral("\r\n");
    }
    return WriteFileBytes(fileName, ToCp932(text));
  } catch (...) {
    return EIO;
  }
}

int ExportGridToCsv(TStringGrid* grid, const QString& fileName) {
  return ExportGridRowsToCsv(grid, fileName, 0, grid->RowCount() - 1, TByteSet());
}

bool AskCsvFileName(QString& fileName, const QString& filter) {
  if (!Dialogs().SaveFileDialog(QStringLiteral("エクスポート"), filter, fileName)) return false;
  if (QFileInfo(fileName).suffix().isEmpty()) fileName += QStringLiteral(".csv");
  return true;
}

void ShowCsvWriteError(const QString& fileName) {
  ShowError(QStringLiteral("CSVファイルを書き込めませんでした。\r\n保存先のフォルダと空き容量を確かめてください。\r\n") + fileName);
}

// ---- grids: datasets ----

QString FieldGridText(const TField& field) {
  if (field.OnGetText) return field.DisplayText();
  if (IsNumericFieldType(field.DataType()) && !field.DisplayFormat.isEmpty()) return field.DisplayText();
  switch (field.DataType()) {
    case TFieldType::ftCurrency:
      return FormatCurr(QStringLiteral(",0"), field.AsCurrency());
    case TFieldType::ftFloat:
      // Only a display format that says so shows a rate: a plain number is no percentage.
      return FormatFloat(QStringLiteral(",0.0"), field.AsFloat());
    case TFieldType::ftSmallint:
      return FormatFloat(QStringLiteral(",0"), double(field.AsInteger()));
    default:
      return field.Text();
  }
}

void DataSetToGrid(TDataSet& dataSet, TStringGrid* grid) { DataSetFieldsToGrid(dataSet, grid, TByteSet()); }

void DataSetFieldsToGrid(TDataSet& dataSet, TStringGrid* grid, const TByteSet& fields) {
  for (int row = 0; row < grid->RowCount(); ++row)
    for (int col = 0; col < grid->ColCount(); ++col) {
      grid->SetCells(col, row, QString());
      grid->SetObjects(col, row, nullptr);
    }
  const bool all = fields.none();
  struct Freeze {
    TDataSet& D;
    explicit Freeze(TDataSet& d) : D(d) { D.DisableControls(); }
    ~Freeze() { D.EnableControls(); }
  } freeze(dataSet);

  std::vector<TField*> shown;
  for (int i = 0; i < dataSet.FieldCount() && i <= 255; ++i) {
    TField& f = dataSet.Fields(i);
    if (f.Visible && (all || fields.test(static_cast<size_t>(i)))) shown.push_back(&f);
  }
  std::vector<QStringList> rows;
  for (dataSet.First(); !dataSet.Eof(); dataSet.Next()) {
    QStringList texts;
    for (TField* f : shown) texts.append(FieldGridText(*f));
    rows.push_back(texts);
  }
  grid->SetColCount(static_cast<int>(shown.size()));
  grid->SetRowCount(std::max<int>(static_cast<int>(rows.size()) + 1, 2));
  grid->SetFixedRows(1);
  grid->SetDefaultColWidth(56);
  for (int col = 0; col < static_cast<int>(shown.size()); ++col) {
    grid->SetCells(col, 0, shown[size_t(col)]->FieldName());
    grid->SetObjects(col, 0, shown[size_t(col)]);
    for (size_t r = 0; r < rows.size(); ++r) grid->SetCells(col, int(r) + 1, rows[r][col]);
  }
}

// ---- grids: small helpers ----

QFont FontWithStyles(const QFont& font, TFontStyles styles) {
  QFont f = font;
  f.setBold(styles & fsBold);
  f.setItalic(styles & fsItalic);
  f.setUnderline(styles & fsUnderline);
  f.setStrikeOut(styles & fsStrikeOut);
  return f;
}

void AutoSizeGridColumns(TStringGrid* grid, int minWidth, bool includeFixed, int rowLimit,
                         TFontStyles fontStyle) {
  const QFontMetrics fm(FontWithStyles(grid->font(), fontStyle));
  const int least = minWidth < 0 ? grid->DefaultColWidth() : minWidth;
  const int rows = rowLimit < 0 ? grid->RowCount() : std::min(rowLimit, grid->RowCount());
  for (int col = includeFixed ? 0 : grid->FixedCols(); col < grid->ColCount(); ++col) {
    int width = least;
    for (int row = 0; row < rows; ++row)
      width = std::max(width, fm.horizontalAdvance(grid->Cells(col, row) + QStringLiteral("  ")));
    grid->SetColWidths(col, width);
  }
}

int GridValueWidth(const TStringGrid* grid, const QString& sample, int designWidth) {
  return std::max(designWidth, QFontMetrics(grid->font()).horizontalAdvance(sample) + 6);
}

QLabel* MakeReadOnlyNotice(QWidget* parent) {
  auto* label = new QLabel(QStringLiteral("　変更はできません。変更するときは本社プログラムで行ってください。"), parent);
  label->setObjectName(QStringLiteral("LabelReadOnly"));
  QPalette pal = label->palette();
  pal.setColor(QPalette::WindowText, ToQColor(clRed));
  label->setPalette(pal);
  return label;
}

void KeepComboEntriesWhole(QComboBox* combo) {
  const QFontMetrics fm = combo->fontMetrics();
  int text = 0;
  for (int i = 0; i < combo->count(); ++i) text = std::max(text, fm.horizontalAdvance(combo->itemText(i)));
  QStyleOptionComboBox opt;
  opt.initFrom(combo);
  opt.editable = combo->isEditable();
  const int width = combo->style()->sizeFromContents(QStyle::CT_ComboBox, &opt, QSize(text, fm.height()), combo).width();
  combo->setMinimumWidth(std::max(combo->minimumSizeHint().width(), width));
}

void SelectLastRow(TStringGrid* grid) { grid->SetRow(grid->RowCount() - 1); }

void MoveGridColumnToEnd(TStringGrid* grid, int aCol) {
  const int last = grid->ColCount() - 1;
  if (aCol < 0 || aCol >= last) return;
  for (int row = 0; row < grid->RowCount(); ++row) {
    const QString text = grid->Cells(aCol, row);
    void* object = grid->Objects(aCol, row);
    for (int col = aCol; col < last; ++col) {
      grid->SetCells(col, row, grid->Cells(col + 1, row));
      grid->SetObjects(col, row, grid->Objects(col + 1, row));
    }
    grid->SetCells(last, row, text);
    grid->SetObjects(last, row, object);
  }
}

double SumGridColumn(TStringGrid* grid, int aCol, int fromRow, int toRow) {
  if (aCol < 0 || toRow < fromRow) return 0;
  double sum = 0;
  for (int row = fromRow; row <= toRow; ++row) sum += StrToFloatLoose(grid->Cells(aCol, row));
  return sum;
}

int GridTag(const TStringGrid* grid) { return grid->property("Tag").toInt(); }
void SetGridTag(TStringGrid* grid, int tag) { grid->setProperty("Tag", tag); }

// ---- loose numbers ----

namespace {

QString LooseNumberText(const QString& text) {
  QString s = text;
  // The yen sign is byte 0x5C of the code page, read as "\" or as "¥".
  s.remove(u',').remove(u'\\').remove(QChar(0x00A5)).remove(u'%');
  return Trim(s);
}

}  // namespace

int StrToIntLoose(const QString& text) { return StrToIntDef(LooseNumberText(text), 0); }
int TextToIntLoose(const QString& text) { return StrToIntLoose(text); }
double StrToFloatLoose(const QString& text) { return StrToFloatDef(LooseNumberText(text), 0); }

// ---- shell ----

bool ShellOpen(const QString& fileName) {
  if (fileName.isEmpty()) return false;
  return QDesktopServices::openUrl(QUrl::fromLocalFile(NormalizePath(fileName)));
}

bool OpenDataFolder() { return Environment && ShellOpen(Environment->DatabaseDir); }
bool OpenProgramFolder() { return Environment && ShellOpen(Environment->ProgramDir); }

QString GetSpecialFolderPath(int folderID) {
  QStandardPaths::StandardLocation location;
  switch (folderID) {
    case 0:
      location = QStandardPaths::DesktopLocation;
      break;
    case 5:
      location = QStandardPaths::DocumentsLocation;
      break;
    case 11:
      location = QStandardPaths::ApplicationsLocation;
      break;
    case 26:
      location = QStandardPaths::GenericDataLocation;
      break;
    case 39:
      location = QStandardPaths::PicturesLocation;
      break;
    default:
      return QString();
  }
  return QStandardPaths::writableLocation(location).left(260);
}

QString GetDesktopPath() { return GetSpecialFolderPath(0); }
QString GetStartMenuPath() { return GetSpecialFolderPath(11); }

bool CreateShortcut(const QString& where, const QString& name, const QString& path,
                    const QString& parameter) {
  QString folder;
  if (where == QStringLiteral("DESKTOP")) {
    folder = GetDesktopPath();
  } else {
    folder = IncludeTrailingPathDelimiter(GetStartMenuPath()) + NormalizePath(where);
  }
  ForceDirectories(folder);
  TXvShellLink link;
  link.Path = path;
  link.Paramater = parameter;
  link.ShowState = ssNormal;
  link.SaveToFile(IncludeTrailingPathDelimiter(folder) + name + QStringLiteral(".desktop"));
  return true;
}

// ---- pictures ----

const QPixmap& TImageList::Image(int index) const {
  if (index < 0 || index >= Count()) RaiseListIndexError(index);
  return FImages[static_cast<size_t>(index)];
}

void TImageList::Draw(QPainter& canvas, int x, int y, int index) const {
  if (index < 0 || index >= Count()) return;
  canvas.drawPixmap(x, y, FImages[static_cast<size_t>(index)]);
}

namespace {

// A plain pictogram: a coloured disc with a short label.
QPixmap Pictogram(int w, int h, TColor color, const QString& label) {
  QPixmap pm(w, h);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(ToQColor(clGray));
  p.setBrush(ToQColor(color));
  p.drawEllipse(QRectF(0.5, 0.5, w - 1.0, h - 1.0));
  QFont font(QStringLiteral("ＭＳ Ｐゴシック"));
  font.setPixelSize(h - 6);
  font.setBold(true);
  p.setFont(font);
  p.setPen(ToQColor(clBlack));
  p.drawText(QRect(0, 0, w, h), Qt::AlignCenter, label);
  return pm;
}

TFormUtility* GFormUtility = nullptr;

void FreeFormUtility() {
  delete GFormUtility;
  GFormUtility = nullptr;
}

}  // namespace

TFormUtility::TFormUtility(QObject* parent) : QObject(parent) {
  setObjectName(QStringLiteral("FormUtility"));
  ImageListStaff_17 = new TImageList(17, 17);
  // 0-3 staff states, 4 the nomination mark, 5-10 spare states, 11-20 customer types 1-10.
  const QString staffLabels[] = {QStringLiteral("S"),  QStringLiteral("休"), QStringLiteral("出"),
                                 QStringLiteral("退"), QStringLiteral("指"), QStringLiteral("1"),
                                 QStringLiteral("2"),  QStringLiteral("3"),  QStringLiteral("4"),
                                 QStringLiteral("5"),  QStringLiteral("6")};
  for (const QString& label : staffLabels)
    ImageListStaff_17->Add(Pictogram(17, 17, label == QStringLiteral("指") ? 0x3E9BFF : 0xFFE6E6, label));
  for (int i = 1; i <= 10; ++i)
    ImageListStaff_17->Add(Pictogram(17, 17, SeriesColors().GetSeriesColor(i - 1), QString::number(i)));
  ImageListCustomerType = new TImageList(18, 18);
  for (int i = 1; i <= 10; ++i)
    ImageListCustomerType->Add(Pictogram(18, 18, SeriesColors().GetSeriesColor(i - 1), QString::number(i)));
  ImageListCustomerInfo = new TImageList(18, 18);
  for (const QString& label : {QStringLiteral("情"), QStringLiteral("写"), QStringLiteral("関"),
                               QStringLiteral("宛"), QStringLiteral("誕")})
    ImageListCustomerInfo->Add(Pictogram(18, 18, 0xAFFAFA, label));
  ImageListCustomerNextMemo = new TImageList(18, 18);
  for (const QString& label : {QStringLiteral("次"), QStringLiteral("済")})
    ImageListCustomerNextMemo->Add(Pictogram(18, 18, 0xBCFCDE, label));
}

TFormUtility::~TFormUtility() {
  delete ImageListStaff_17;
  delete ImageListCustomerType;
  delete ImageListCustomerInfo;
  delete ImageListCustomerNextMemo;
}

TFormUtility* FormUtility() {
  if (!GFormUtility) {
    GFormUtility = new TFormUtility();
    // Its pictures must go while the application still exists.
    static bool registered = false;
    if (!registered) {
      qAddPostRoutine(FreeFormUtility);
      registered = true;
    }
  }
  return GFormUtility;
}

void TFormUtility::GridHandCursorMouseMove(TStringGrid* sender, Qt::KeyboardModifiers, int x, int y) {
  int col = -1, row = -1;
  const bool inside = sender->MouseToCell(x, y, col, row);
  if (inside && row > 0 && sender->Objects(0, row))
    sender->viewport()->setCursor(Qt::PointingHandCursor);
  else
    sender->viewport()->unsetCursor();
}

void TFormUtility::GridSelectRowMouseDown(TStringGrid* sender, Qt::MouseButton, Qt::KeyboardModifiers, int x,
                                          int y) {
  int col = -1, row = -1;
  if (!sender->MouseToCell(x, y, col, row)) return;
  if (row >= sender->FixedRows() && row < sender->RowCount()) {
    sender->SetRow(row);
    sender->InvalidateGrid();
  }
}

void TFormUtility::AttachHandCursor(TStringGrid* grid) {
  grid->viewport()->setMouseTracking(true);
  grid->viewport()->installEventFilter(this);
}

void TFormUtility::AttachSelectRow(TStringGrid* grid) {
  grid->OnMouseDown = [this](QObject* sender, Qt::MouseButton button, Qt::KeyboardModifiers shift, int x,
                             int y) {
    if (auto* g = qobject_cast<TStringGrid*>(sender)) GridSelectRowMouseDown(g, button, shift, x, y);
  };
}

bool TFormUtility::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseMove)
    if (auto* viewport = qobject_cast<QWidget*>(watched))
      if (auto* grid = qobject_cast<TStringGrid*>(viewport->parentWidget())) {
        auto* e = static_cast<QMouseEvent*>(event);
        const QPoint p = e->position().toPoint();
        GridHandCursorMouseMove(grid, e->modifiers(), p.x(), p.y());
      }
  return QObject::eventFilter(watched, event);
}

void TFormUtility::TabDrawCentered(QPainter& canvas, QWidget* control, int tabIndex, const QRect& rect,
                                   bool active) {
  QString text;
  if (auto* tabs = qobject_cast<QTabWidget*>(control))
    text = tabs->tabText(tabIndex);
  else if (auto* bar = qobject_cast<QTabBar*>(control))
    text = bar->tabText(tabIndex);
  const QWidget* parent = control->parentWidget() ? control->parentWidget() : control;
  canvas.fillRect(rect, parent->palette().color(QPalette::Window));
  QFont font = control->font();
  font.setBold(active);
  canvas.setFont(font);
  canvas.drawText(rect, Qt::AlignHCenter | Qt::TextSingleLine | (active ? Qt::AlignVCenter : Qt::AlignBottom),
                  text);
}

namespace {

// Paints the tabs of a tab bar through the page control's painter, in place of the style.
class TTabBarPainter : public QObject {
 public:
  TTabBarPainter(QTabWidget* control, TFormUtility::TDrawTabEvent drawTab)
      : QObject(control->tabBar()), FControl(control), FDrawTab(std::move(drawTab)) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::Paint || !FDrawTab) return QObject::eventFilter(watched, event);
    QTabBar* bar = FControl->tabBar();
    const QRect dirty = static_cast<QPaintEvent*>(event)->rect();
    QPainter canvas(bar);
    for (int i = 0; i < bar->count(); ++i) {
      const QRect rect = bar->tabRect(i);
      if (!bar->isTabVisible(i) || !rect.intersects(dirty)) continue;
      canvas.save();
      FDrawTab(canvas, FControl, i, rect, i == bar->currentIndex());
      canvas.restore();
    }
    return true;
  }

 private:
  QTabWidget* FControl;
  TFormUtility::TDrawTabEvent FDrawTab;
};

}  // namespace

void TFormUtility::SetTabPainter(QTabWidget* control, TDrawTabEvent drawTab) {
  QTabBar* bar = control->tabBar();
  // The bar measures its tabs with its own font: bold, so the active caption fits.
  QFont font = control->font();
  font.setBold(true);
  bar->setFont(font);
  bar->installEventFilter(new TTabBarPainter(control, std::move(drawTab)));
  bar->update();
}

namespace {

class TImageComboDelegate : public QStyledItemDelegate {
 public:
  TImageComboDelegate(QComboBox* combo, TFormUtility* utility)
      : QStyledItemDelegate(combo), FCombo(combo), FUtility(utility) {}
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    FUtility->ImageComboDrawItem(*painter, FCombo, index.row(), option.rect,
                                 option.state & QStyle::State_Selected);
  }
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    auto* images = static_cast<TImageList*>(FCombo->property("ImageList").value<void*>());
    return QSize(option.rect.width(), images ? images->Height() : 16);
  }

 private:
  QComboBox* FCombo;
  TFormUtility* FUtility;
};

}  // namespace

void TFormUtility::SetupImageCombo(TImageList* imageList, QComboBox* combo) {
  combo->clear();
  combo->setProperty("ImageList", QVariant::fromValue<void*>(imageList));
  combo->setItemDelegate(new TImageComboDelegate(combo, this));
  AddItemObject(combo, QStringLiteral("(未指定)"), reinterpret_cast<void*>(std::intptr_t(-1)));
  if (!imageList) return;
  combo->setIconSize(QSize(imageList->Width(), imageList->Height()));
  for (int i = 0; i < imageList->Count(); ++i)
    combo->addItem(QIcon(imageList->Image(i)), QString(),
                   PointerData(reinterpret_cast<void*>(std::intptr_t(i))));
}

void TFormUtility::ImageComboDrawItem(QPainter& canvas, QComboBox* control, int index, const QRect& rect,
                                      bool selected) {
  canvas.fillRect(rect, Qt::white);
  const std::intptr_t data = ItemData(control, index);
  if (data == -1) {
    canvas.setPen(ToQColor(clGray));
    canvas.drawText(rect, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, QStringLiteral("(未指定)"));
    return;
  }
  if (auto* images = static_cast<TImageList*>(control->property("ImageList").value<void*>()))
    images->Draw(canvas, rect.x(), rect.y(), int(data));
}

bool TFormUtility::GetTypeImage(int number, TImageList*& imageList, int& index) const {
  if (WTSInfo().RemoteSession) {
    imageList = ImageListCustomerType;
    index = number - 1;
  } else {
    imageList = ImageListStaff_17;
    index = number + 10;
  }
  return imageList && index >= 0;
}
