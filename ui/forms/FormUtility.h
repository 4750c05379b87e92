#pragma once
// Shared routines of nearly every screen, and the invisible utility form FormUtility():
//   - pick lists: combo and list boxes whose entries carry numbered objects;
//   - string grids: CSV export, filling from a dataset, column auto-sizing, small helpers;
//   - loose number parsing of texts with thousands separators, yen and percent signs;
//   - the handlers screens attach to their own grids, tabs and picture combos;
//   - the shared colour palette (variables: screens read them at every paint) with the
//     number of entries dropped-down combos show, and the chart palette SeriesColors().
// The slip-list, reception and totals grids of the same family are in FormUtilitySlips.h.
//
// Entries of combo and list boxes carry their object (or a small number stored as one) in
// Qt::UserRole as a pointer-sized integer; ItemObject/ItemData read it back.
//
// Pictures: the original's image lists are pictures drawn into the form; this build draws
// its own plain pictograms of the same sizes (image 4 of ImageListStaff_17 is the mark of a
// nominated staff member).

#include "core/support/VesmarUtils.h"
#include "platform/rtl/Colors.h"
#include "platform/rtl/StringList.h"

#include <QFont>
#include <QObject>
#include <QPixmap>
#include <QRect>
#include <QString>

#include <bitset>
#include <cstdint>
#include <functional>
#include <vector>

class QComboBox;
class QLabel;
class QListWidget;
class QPainter;
class QTabWidget;
class QWidget;
class TDataSet;
class TField;
class TStringGrid;

// ---- the palette (Windows colour values $BBGGRR) ----
extern TColor clGridHeader;          // header row of most grids
extern TColor clGridHeaderGreen;     // header rows in the green scheme
extern TColor clGridHeaderLight;     // header row of totals and analysis grids
extern TColor clGridFixedGreen;      // second header row and total rows in the green scheme
extern TColor clGridFixed;           // fixed cells and second header rows
extern TColor clGridRowLabel;        // row labels in the fixed first column
extern TColor clGridHighlight;       // marked cells of daily lists and analyses
extern TColor clGridCurrentRow;      // current row of a focused grid
extern TColor clGridLavender;        // claim editor, technical grid of the shop's daily total
extern TColor clGridViolet;          // approach grid of the shop's daily total
extern TColor clGridSalmon;          // cost list, staff schedule, score grids
extern TColor clReserveVisited;      // reservation whose customer has come
extern TColor clGridPaleYellow;      // analyses, income statement, second reservation book
extern TColor clPanelGrey;           // panels of one analysis screen
extern TColor clReserveKind3;        // reservation with visit kind 3 but not 2
extern TColor clReserveKind2;        // with visit kind 2 but not 3
extern TColor clReserveKind1;        // with visit kind 1 and neither 2 nor 3
extern TColor clReserveKind2And3;    // with visit kinds 2 and 3
extern TColor clReserveOther;        // with none of these
extern TColor clSlipButton;          // face of the slip editor's run-time buttons
extern TColor clSlipButtonFrame;     // their frame
extern TColor clSlipButtonHot;       // their face under the mouse
extern TColor clSlipButtonHotFrame;  // their frame under the mouse
extern TColor clVisitTypeEnabled;    // visit-kind controls of an enabled kind
extern TColor clVisitTypeClaim;      // the same when the enabled kind is a claim
extern int ComboDropDownCount;       // entries a dropped-down combo shows (20)

// The plain colours of a remote session: entries 1 to 19 but clGridHighlight and
// clPanelGrey (the main window calls it when it is created), and the slip editor's six.
void SetRemoteGridPalette();
void SetRemoteSlipPalette();
// Every entry back to its default (tests, or a session that ends being remote).
void ResetPalette();

// The chart palette: the 16 standard colours less white and black, red first (14 colours).
TVesmarColorList& SeriesColors();

// ---- pick lists ----
void* ItemObject(const QComboBox* combo, int index);
void* ItemObject(const QListWidget* list, int index);
std::intptr_t ItemData(const QComboBox* combo, int index);
void AddItemObject(QComboBox* combo, const QString& caption, const void* object);
void AddItemObject(QListWidget* list, const QString& caption, const void* object);
// Replaces the entries by the strings, each with its object.
void AssignItems(QComboBox* combo, const TStringList& strings);
void AssignItems(QListWidget* list, const TStringList& strings);

// The entry whose object is obj becomes selected; when there is none, obj is not nil and
// addIfMissing is set, an entry with obj's caption is appended first. Gives the index
// (-1: none selected).
int SelectItemObject(QComboBox* combo, TObject* obj, bool addIfMissing);
// The first entry whose object is set and equals value; else the default index.
int SelectItemByData(QComboBox* combo, std::intptr_t value, int defaultIndex);
// Selects the entry whose object is obj (-1 when none); never adds.
int SelectListItemObject(QListWidget* list, TObject* obj);
// Enabled on every child widget, then on the control itself.
void SetControlsEnabled(QWidget* control, bool enabled);

// ---- grids ----
using TByteSet = std::bitset<256>;  // column or field numbers 0 to 255; none set = all

// Every row (fixed rows included) as one comma-text line, CR LF, in CP932; hidden columns
// (width -1) left out, a cell "ID" written as """ID""", a cell a spreadsheet would run as a
// formula written as text (CsvTextCell, core/support/CsvCells.h). Gives 0, or the system's error code
// when the file cannot be written (no exception leaves it).
int ExportGridToCsv(TStringGrid* grid, const QString& fileName);
// The save dialog "エクスポート" for a CSV file, fileName proposed and replaced by the choice;
// ".csv" added to a name without a suffix. False when cancelled.
bool AskCsvFileName(QString& fileName,
                    const QString& filter = QStringLiteral("CSVファイル(*.csv)|*.csv|全てのファイル|*.*"));
// The error of a CSV file that could not be written, with what to check.
void ShowCsvWriteError(const QString& fileName);
// The same for rows fromRow to toRow (rows outside the grid skipped) and the columns of
// the set (columns above 255 are never written).
int ExportGridRowsToCsv(TStringGrid* grid, const QString& fileName, int fromRow, int toRow,
                        const TByteSet& columns);
// The comma text one row is written as.
QString GridRowCsvText(TStringGrid* grid, int row, const TByteSet& columns);

// Fills the grid from the dataset: a header row of field names (each field the object of
// its header cell), then one row per record, for the visible fields of the set (field
// indexes 0 to 255, none set = all). Texts: the field's get-text handler; else a numeric
// field's display format; else money ",0", float ",0.0", small integer ",0", the rest the
// field's text. A float shows a percent sign only when its display format has one.
void DataSetToGrid(TDataSet& dataSet, TStringGrid* grid);
void DataSetFieldsToGrid(TDataSet& dataSet, TStringGrid* grid, const TByteSet& fields);
// The text DataSetFieldsToGrid writes for a field of the current record.
QString FieldGridText(const TField& field);

enum TFontStyle : unsigned { fsBold = 1u, fsItalic = 2u, fsUnderline = 4u, fsStrikeOut = 8u };
using TFontStyles = unsigned;
QFont FontWithStyles(const QFont& font, TFontStyles styles);

// Each column as wide as the widest text of its first rowLimit rows (all when negative),
// measured with two blanks appended in the grid's font with the styles; never below
// minWidth (the default width when negative); fixed columns only with includeFixed.
void AutoSizeGridColumns(TStringGrid* grid, int minWidth, bool includeFixed, int rowLimit,
                         TFontStyles fontStyle);
// The width a column needs for a value of the form of sample ("00時00分", "000-0000-0000")
// in the grid's font, drawn 2 pixels in from either side; never below the design width.
int GridValueWidth(const TStringGrid* grid, const QString& sample, int designWidth);
// A list box made at least as wide as its widest entry needs with its frame and arrow in the
// box's font, so that a layout short of room never cuts the entry shown.
void KeepComboEntriesWhole(QComboBox* combo);
// The red line ("LabelReadOnly") at the top of a master page this PC may only read: the
// changes are made in the head office's program.
QLabel* MakeReadOnlyNotice(QWidget* parent);
void SelectLastRow(TStringGrid* grid);
// Texts and objects of the column go to the last column, the later ones one to the left.
void MoveGridColumnToEnd(TStringGrid* grid, int aCol);
double SumGridColumn(TStringGrid* grid, int aCol, int fromRow, int toRow);

// The grid's Tag (the layout the slip grids were set up with).
int GridTag(const TStringGrid* grid);
void SetGridTag(TStringGrid* grid, int tag);

// ---- loose numbers ----
// Every ",", yen sign and "%" removed, blanks trimmed, then converted; 0 when not a number.
int StrToIntLoose(const QString& text);
int TextToIntLoose(const QString& text);
double StrToFloatLoose(const QString& text);

// ---- shell ----
// Opens the file or folder with the desktop's program for it; false when none would.
bool ShellOpen(const QString& fileName);
// The settings' data folder and program folder (nothing without a settings object).
bool OpenDataFolder();
bool OpenProgramFolder();
// Special folders by their Windows numbers: 0 the desktop, 11 the start menu (here the
// user's applications folder, where launcher files go), 5 documents, 26 application data,
// 39 pictures; empty for any other number. At most 260 characters, as there.
QString GetSpecialFolderPath(int folderID);
QString GetDesktopPath();
QString GetStartMenuPath();
// Writes a launcher named Name + ".desktop" (this platform's shortcut file) on the desktop
// when Where is "DESKTOP", otherwise in the start-menu sub-folder Where (created with its
// parents), starting Path with Parameter in the normal window state; true when written.
// A file that cannot be written raises EShellLinkSaveError.
bool CreateShortcut(const QString& where, const QString& name, const QString& path, const QString& parameter);

// ---- pictures ----

class TImageList : public TObject {
 public:
  TImageList(int width, int height) : FWidth(width), FHeight(height) {}
  int Width() const { return FWidth; }
  int Height() const { return FHeight; }
  int Count() const { return static_cast<int>(FImages.size()); }
  void Add(const QPixmap& image) { FImages.push_back(image); }
  const QPixmap& Image(int index) const;
  // Draws the image at the point; nothing for an index outside the list.
  void Draw(QPainter& canvas, int x, int y, int index) const;

 private:
  int FWidth, FHeight;
  std::vector<QPixmap> FImages;
};

// ---- the utility form ----

class TFormUtility : public QObject {
  Q_OBJECT

 public:
  explicit TFormUtility(QObject* parent = nullptr);
  ~TFormUtility() override;

  TImageList* ImageListStaff_17 = nullptr;          // 17 x 17
  TImageList* ImageListCustomerType = nullptr;      // 18 x 18
  TImageList* ImageListCustomerInfo = nullptr;      // 18 x 18
  TImageList* ImageListCustomerNextMemo = nullptr;  // 18 x 18

  // Hand cursor over a data row whose cell 0 carries an object, the default elsewhere.
  void GridHandCursorMouseMove(TStringGrid* sender, Qt::KeyboardModifiers shift, int x, int y);
  // A click on a non-fixed row makes it the current row and repaints.
  void GridSelectRowMouseDown(TStringGrid* sender, Qt::MouseButton button, Qt::KeyboardModifiers shift, int x,
                              int y);
  // Grids have no mouse-move notice of their own: this routes their viewport's mouse moves
  // to GridHandCursorMouseMove.
  void AttachHandCursor(TStringGrid* grid);
  // The grid's mouse-down notice becomes GridSelectRowMouseDown.
  void AttachSelectRow(TStringGrid* grid);

  // Tab painter: fills with the parent's colour, the tab's text centred (bold, and centred
  // vertically, for the active tab; at the bottom for the others). Control is a QTabBar or
  // a QTabWidget.
  void TabDrawCentered(QPainter& canvas, QWidget* control, int tabIndex, const QRect& rect, bool active);
  // The tabs of the page control are drawn by drawTab (the control, the tab's index, its
  // rectangle in the tab bar, whether it is the current tab) in place of the style's; the
  // tabs are sized for a bold caption.
  using TDrawTabEvent =
      std::function<void(QPainter& canvas, QTabWidget* control, int tabIndex, const QRect& rect, bool active)>;
  static void SetTabPainter(QTabWidget* control, TDrawTabEvent drawTab);

  // The combo becomes a picture chooser: "(未指定)" (object -1), then one entry per image
  // (object = image index), painted by ImageComboDrawItem.
  void SetupImageCombo(TImageList* imageList, QComboBox* combo);
  void ImageComboDrawItem(QPainter& canvas, QComboBox* control, int index, const QRect& rect, bool selected);
  // Remote session: ImageListCustomerType and number - 1; else ImageListStaff_17 and
  // number + 10. True when a list is given and the index is not negative.
  bool GetTypeImage(int number, TImageList*& imageList, int& index) const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
};

// The one utility form, made on first use.
TFormUtility* FormUtility();
