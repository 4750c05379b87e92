/*
 * Lets the user pick menus and set menus in a modal picker, and edits the picker's display
 * settings in a second dialog. Execute fixes the kind, empties the selection and loads stock and
 * shop items; ApplyVisitTypeStyle then builds the visit-type tabs or buttons and calls ShowGrid,
 * which fills the list or the card grid. That order matters, because filling depends on the kind
 * and the shop items. Clicks toggle pointers in SelectedMenus and SelectedSetMenus, which the
 * drawing code reads for highlighting and the caller reads after OK. Both dialogs work on
 * Environment->MenuDialog and on per-category flags in the settings file.
 */
#include "slips/editor/MenuSelectDlg.h"
#include "slips/editor/SlipDialogsEntry.h"

#include "core/model/ShopClasses.h"
#include "core/settings/VesmarEnvironments.h"
#include "database/goods/VesmarItemsDm.h"
#include "master/VesmarMasterDm.h"
#include "platform/inifile/IniFiles.h"
#include "platform/rtl/Formats.h"
#include "platform/sys/XvWTSUtils.h"
#include "ui/controls/VesmarDialogs.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QVBoxLayout>

// Sort column and direction are static, so they outlive a closed picker and even a freed one. The
// list grid and the set-menu grid each have their own pair.
int TMenuSelectDlg::ListSortColumn = 0;
int TMenuSelectDlg::SetSortColumn = 0;
bool TMenuSelectDlg::ListSortDesc = false;
bool TMenuSelectDlg::SetSortDesc = false;

namespace {

constexpr TColor MenuSelColorSelected = 0x3EBBFF;
constexpr TColor MenuSelColorFixed = 0xFFD0D0;
constexpr TColor MenuSelColorHeader = 0xFF9A9A;
constexpr TColor MenuSelColorSorted = 0x800000;
constexpr TColor MenuSelColorEmptyCard = 0xEAEAEA;

const QString MenuSelHeaderHint = QStringLiteral("ここをクリックすると、その項目について並べ変わります");

// Kinds 1 and 2 share the item section, so hiding an item category hides it for both. The settings
// dialog spells out the same two section names; a change here must be made there too.
QString MenuSelCategorySection(int kind) {
  return kind == 0 ? QStringLiteral("TechMenuDialogCategory") : QStringLiteral("ItemMenuDialogCategory");
}

// Captions compared case-insensitively for ASCII letters, by bytes otherwise.
int MenuSelCompareText(const QString& a, const QString& b) {
  // Folds only A to Z, by adding 32 ('A' 65 becomes 'a' 97). All other characters, full-width
  // letters included, keep their code and sort by it.
  auto fold = [](QString s) {
    for (QChar& c : s)
      if (c.unicode() >= 'A' && c.unicode() <= 'Z') c = QChar(c.unicode() + 32);
    return s;
  };
  return QString::compare(fold(a), fold(b), Qt::CaseSensitive);
}

// The count comes from the stock record that Execute hangs on each retail item. The flag in "has"
// keeps "no record" apart from a real count of 0, since both return 0.
int MenuSelStockOf(const TVesmarMenuItem* menu, bool& has) {
  auto* stock = dynamic_cast<TVesmarStockHistory*>(menu->RelativeObject());
  has = stock != nullptr;
  return stock ? stock->OldCount : 0;
}

void MenuSelFill(QPainter& p, const QRect& r, TColor color) { p.fillRect(r, ToQColor(color)); }

// The bold flag is set on the painter's font on each call, in both directions, so a bold header
// does not leak into the cells painted after it. The text keeps a margin of 2 pixels on the left
// and right.
void MenuSelText(QPainter& p, const QRect& r, const QString& text, Qt::Alignment align, TColor color,
                 bool bold) {
  QFont f = p.font();
  f.setBold(bold);
  p.setFont(f);
  p.setPen(ToQColor(color));
  p.drawText(r.adjusted(2, 0, -2, 0), static_cast<int>(align | Qt::AlignVCenter), text);
}

}  // namespace

// Builds both pages once; the contents depend on the kind and the settings and are filled by
// Execute. The three grids have default drawing switched off, so whatever appears in a cell is
// painted by the DrawCell handlers below.
TMenuSelectDlg::TMenuSelectDlg(QWidget* parent)
    : TXvModalForm(parent),
      SelectedMenus(std::make_unique<TVesmarMenuList>(false)),
      SelectedSetMenus(std::make_unique<TVesmarSetMenuList>(false)),
      ShopItems(std::make_unique<TVesmarMenuList>(true)),
      StockList(std::make_unique<TVesmarStockHistoryList>()) {
  setObjectName(QStringLiteral("MenuSelectDlg"));
  setWindowTitle(QStringLiteral("メニュー選択"));
  setWindowFlags(Qt::Dialog | Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  setSizeGripEnabled(true);
  resize(783, 606);

  auto* main = new QVBoxLayout(this);
  auto* body = new QHBoxLayout();
  main->addLayout(body, 1);

  auto* left = new QVBoxLayout();
  LabelVisitType = new QLabel(this);
  LabelVisitType->setObjectName(QStringLiteral("LabelVisitType"));
  left->addWidget(LabelVisitType);
  ScrollBoxVisitType = new QScrollArea(this);
  ScrollBoxVisitType->setObjectName(QStringLiteral("ScrollBoxVisitType"));
  ScrollBoxVisitType->setFixedWidth(100);
  // Made without a parent because the scroll area takes ownership in setWidget. The visit-type
  // buttons become its children later, in ApplyVisitTypeStyle.
  PanelVisitTypeButtons = new QWidget();
  ScrollBoxVisitType->setWidget(PanelVisitTypeButtons);
  left->addWidget(ScrollBoxVisitType, 1);
  body->addLayout(left);

  auto* middle = new QVBoxLayout();
  TabVisitType = new QTabBar(this);
  TabVisitType->setObjectName(QStringLiteral("TabVisitType"));
  connect(TabVisitType, &QTabBar::currentChanged, this, [this](int i) { TabVisitTypeChange(i); });
  middle->addWidget(TabVisitType);
  PageControl = new QTabWidget(this);
  PageNormal = new QWidget();
  PageSetMenu = new QWidget();
  PageControl->addTab(PageNormal, QStringLiteral("  通常のメニュー  "));
  PageControl->addTab(PageSetMenu, QStringLiteral("  セットメニュー  "));
  middle->addWidget(PageControl, 1);
  body->addLayout(middle, 1);

  auto* normal = new QVBoxLayout(PageNormal);
  TabCategory = new QTabBar(PageNormal);
  TabCategory->setObjectName(QStringLiteral("TabCategory"));
  connect(TabCategory, &QTabBar::currentChanged, this, [this](int i) { TabCategoryChange(i); });
  normal->addWidget(TabCategory);
  GridList = new TStringGrid(PageNormal);
  GridList->setObjectName(QStringLiteral("GridList"));
  GridList->SetFixedCols(0);
  GridList->SetOptions((GridList->Options() | goRowSelect) & ~goRangeSelect);
  GridList->SetDefaultDrawing(false);
  GridList->OnMouseDown = [this](QObject*, Qt::MouseButton, Qt::KeyboardModifiers, int x, int y) {
    GridListMouseDown(x, y);
  };
  GridList->OnDrawCell = [this](QObject*, QPainter& p, int c, int r, const QRect& rect, TGridDrawState s) {
    GridListDrawCell(p, c, r, rect, s);
  };
  GridList->OnTopLeftChanged = [this](QObject*) { GridList->InvalidateGrid(); };
  GridList->setToolTip(MenuSelHeaderHint);
  normal->addWidget(GridList, 1);
  GridCard = new TStringGrid(PageNormal);
  GridCard->setObjectName(QStringLiteral("GridCard"));
  GridCard->SetFixedCols(0);
  GridCard->SetDefaultDrawing(false);
  GridCard->OnMouseDown = [this](QObject*, Qt::MouseButton, Qt::KeyboardModifiers, int x, int y) {
    GridCardMouseDown(x, y);
  };
  GridCard->OnDrawCell = [this](QObject*, QPainter& p, int c, int r, const QRect& rect, TGridDrawState s) {
    GridCardDrawCell(p, c, r, rect, s);
  };
  GridCard->hide();
  normal->addWidget(GridCard, 1);

  auto* setPage = new QVBoxLayout(PageSetMenu);
  GridSetMenu = new TStringGrid(PageSetMenu);
  GridSetMenu->setObjectName(QStringLiteral("GridSetMenu"));
  GridSetMenu->SetColCount(4);
  GridSetMenu->SetFixedCols(1);
  GridSetMenu->SetOptions((GridSetMenu->Options() | goRowSelect) & ~goRangeSelect);
  GridSetMenu->SetDefaultDrawing(false);
  GridSetMenu->OnMouseDown = [this](QObject*, Qt::MouseButton, Qt::KeyboardModifiers, int x, int y) {
    GridSetMenuMouseDown(x, y);
  };
  GridSetMenu->OnDrawCell = [this](QObject*, QPainter& p, int c, int r, const QRect& rect, TGridDrawState s) {
    GridSetMenuDrawCell(p, c, r, rect, s);
  };
  GridSetMenu->setToolTip(MenuSelHeaderHint);
  setPage->addWidget(GridSetMenu);

  auto* bottom = new QHBoxLayout();
  ButtonConfig = new TXvButton(this);
  ButtonConfig->setObjectName(QStringLiteral("ButtonConfig"));
  ButtonConfig->SetCaption(QStringLiteral("設定"));
  ButtonConfig->setFixedSize(83, 25);
  ButtonConfig->OnClick = [this](QObject*) { ButtonConfigClick(); };
  ButtonOK = new TXvButton(this);
  ButtonOK->setObjectName(QStringLiteral("ButtonOK"));
  ButtonOK->SetCaption(QStringLiteral("OK"));
  ButtonOK->setFixedSize(83, 25);
  // OK runs a handler instead of carrying a modal result, because the window bounds must be saved
  // before the dialog closes. Cancel closes through its modal result alone, so a cancelled picker
  // leaves the saved bounds as they were.
  ButtonOK->OnClick = [this](QObject*) { ButtonOKClick(); };
  ButtonCancel = new TXvButton(this);
  ButtonCancel->setObjectName(QStringLiteral("ButtonCancel"));
  ButtonCancel->SetCaption(QStringLiteral("キャンセル"));
  ButtonCancel->setFixedSize(83, 25);
  ButtonCancel->SetModalResult(mrCancel);
  bottom->addWidget(ButtonConfig);
  bottom->addStretch(1);
  bottom->addWidget(ButtonOK);
  bottom->addWidget(ButtonCancel);
  main->addLayout(bottom);

  PageControl->setCurrentWidget(PageNormal);
  if (WTSInfo().RemoteSession) ApplyPlainColors();
}

// Clears only links that lead into this dialog's own StockList; a relative object set by other
// code stays in place. Without this the items would keep pointers to records that die with the
// dialog.
TMenuSelectDlg::~TMenuSelectDlg() {
  // The retail items point at this dialog's stock records.
  if (ItemMenuList)
    for (TVesmarMenuItem* item : *ItemMenuList)
      if (item->RelativeObject() &&
          StockList->IndexOf(dynamic_cast<TNumberedObject*>(item->RelativeObject())) >= 0)
        item->SetRelativeObject(nullptr);
}

// Recolours only the buttons that exist at the time of the call, so it has to run again whenever
// ApplyVisitTypeStyle has made new visit-type buttons.
void TMenuSelectDlg::ApplyPlainColors() {
  QPalette pal = palette();
  pal.setColor(QPalette::Window, Qt::white);
  setPalette(pal);
  setAutoFillBackground(true);
  for (TXvButton* b : findChildren<TXvButton*>()) {
    b->SetColor(clSilver);
    b->SetFocusColor(0xFF0000);
    b->FocusFont().Color = clWhite;
    b->SetRectColor(0xFF0000);
    b->SetFocusRectColor(0x800000);
  }
}

TVesmarMenuList* TMenuSelectDlg::MasterList() const { return MenuKind == 1 ? ItemMenuList : AllTechMenuList; }

// Returns null for a null visit type, so callers test the result before looping. Kind 0 uses the
// technical categories, the other kinds the item categories.
TVesmarCategoryList* TMenuSelectDlg::CategoriesOf(const TVisitType* visitType) const {
  if (!visitType) return nullptr;
  return MenuKind == 0 ? visitType->TechCategories() : visitType->ItemCategories();
}

// The master record's enabled flag is replaced by the shop's own record when ShopItems holds one
// with the same ID, for kinds 1 and 2 only. An item enabled in the master but disabled in the shop
// is therefore left out, and the reverse is offered. Kind 2 then asks for ForInner, the others for
// ForSale.
bool TMenuSelectDlg::IsMenuSelectable(const TVesmarMenuItem* menu) const {
  if (!menu) return false;
  bool enabled = menu->GetEnabled();
  if (MenuKind == 1 || MenuKind == 2)
    if (const TVesmarMenuItem* own = ShopItems->FindByID(menu->ID())) enabled = own->GetEnabled();
  if (!enabled) return false;
  return MenuKind == 2 ? menu->ForInner : menu->ForSale;
}

// A category with no stored flag counts as shown, so newly added categories appear without a visit
// to the settings dialog. The file is opened again on each call, which lets a change made in the
// settings dialog take effect at the next refill.
bool TMenuSelectDlg::CategoryShownInSettings(const TVesmarCategory* category) const {
  if (!Environment || !category) return true;
  const TIniFile ini(Environment->EnvironmentFileName);
  return ini.ReadBool(MenuSelCategorySection(MenuKind), IntToStr(category->ID()), true);
}

// Tests in order the category's enabled flag, the stored display flag and, when empty categories
// are hidden, whether at least one menu can be selected. The last test depends on MenuKind and
// ShopItems, so both must be set before the answer means anything.
bool TMenuSelectDlg::IsCategoryVisible(const TVesmarCategory* category) const {
  if (!category || !category->GetEnabled() || !CategoryShownInSettings(category)) return false;
  if (!Environment || !Environment->MenuDialog.InvisibleEmpty) return true;
  for (const TVesmarMenuItem* menu : *category->Menus())
    if (IsMenuSelectable(menu)) return true;
  return false;
}

// The shop's primary visit type wins, but only when VisitTypeList also knows its ID; otherwise the
// first entry is used. The result is null when the list is empty, which ApplyVisitTypeStyle allows
// for.
TVisitType* TMenuSelectDlg::StartVisitType() const {
  if (CurrentShop)
    if (TVisitType* primary = CurrentShop->GetPrimaryVisitType())
      if (VisitTypeList->FindByID(primary->ID())) return primary;
  return VisitTypeList->IsEmpty() ? nullptr : VisitTypeList->First();
}

// Kind 0 offers technical menus for sale, kind 1 retail items for sale with their stock, kind 2
// items for inner use without prices. True means OK was pressed, which can happen with nothing
// selected. The selection stays readable until the next call, which empties it first.
bool TMenuSelectDlg::Execute(int kind, TVesmarCategory* initialCategory, bool withSetMenus) {
  const TMenuDialogEnv& env = Environment->MenuDialog;
  // Must be set before anything below: column widths, categories, the settings section and the
  // selectable test all branch on it.
  MenuKind = static_cast<uint8_t>(kind);
  FWithSetMenus = withSetMenus;
  SelectedMenus->Clear();
  SelectedSetMenus->Clear();
  GridList->setVisible(env.GridType == 0);
  TabCategory->setVisible(env.GridType == 0);
  GridCard->setVisible(env.GridType == 1);
  SetListColumns();

  // The master list of the kind, with the stock of every retail item.
  if (MenuKind == 1) {
    const int shopID = CurrentShop ? CurrentShop->ID() : Environment->ShopID;
    GetDModuleItems()->LoadStockList(StockList.get(), shopID, shopID, Date());
    // The link is renewed for every item after each load, so the grids show the figures just read.
    // MenuSelStockOf reads the count back through this pointer.
    for (TVesmarMenuItem* item : *ItemMenuList) item->SetRelativeObject(StockList->GetByItemID(item->ID()));
    StockChanged = false;
  }
  TVesmarMenuList* master = MasterList();
  // A header click reorders the category's own menu list in place, and that order would otherwise
  // still be there at the next opening. Sorting by index here puts the standard order back, for
  // the categories of both sorts.
  master->SortBySortIndex();
  for (TVesmarCategoryList* categories : {TechCategoryList, ItemCategoryList})
    for (TVesmarCategory* category : *categories) category->Menus()->SortBySortIndex();
  // Emptied even when nothing is loaded afterwards, so that shop records of an earlier call cannot
  // override the master's enabled flags. This has to come before ApplyVisitTypeStyle, which
  // already filters menus through ShopItems.
  ShopItems->Clear();
  if ((MenuKind == 1 || MenuKind == 2) && CurrentShop)
    GetDModuleMaster()->LoadShopItemMenus(CurrentShop, ShopItems.get());

  ApplyVisitTypeStyle();

  // Only the list form has category tabs to preselect. The search covers the tabs of the start
  // visit type; when the category is not among them, the first tab stays current.
  if (env.GridType == 0 && initialCategory && IsCategoryVisible(initialCategory)) {
    for (int i = 0; i < TabCategory->count(); ++i) {
      auto* category = static_cast<TVesmarCategory*>(TabCategory->tabData(i).value<void*>());
      if (category && category->ID() == initialCategory->ID()) {
        TabCategory->setCurrentIndex(i);
        ListSortColumn = 0;
        category->Menus()->SortBySortIndex();
        // Filled explicitly because setCurrentIndex emits no change signal when the wanted tab is
        // already the current one, as with a match at index 0.
        FillListGrid();
        break;
      }
    }
  }

  const int setIndex = PageControl->indexOf(PageSetMenu);
  if (!withSetMenus) {
    PageControl->setTabVisible(setIndex, false);
    // An earlier call may have ended on the set-menu page, so the normal page is made current
    // again when set menus are not offered.
    PageControl->setCurrentWidget(PageNormal);
  } else {
    PageControl->setTabVisible(setIndex, true);
    FillSetMenuGrid();
  }

  RestoreBounds();
  return ShowModal() == mrOk;
}

// A saved value below 1 counts as unset: the size falls back to 783 x 606 and the position to the
// centre. On a 1920 x 1080 screen that gives left (1920 - 783) / 2 = 568 and top (1080 - 606) / 2
// = 237. A position that still lies outside 1 to the screen's width or height becomes 8, so the
// title bar stays reachable after a move to a smaller screen.
void TMenuSelectDlg::RestoreBounds() {
  const TMenuDialogEnv& env = Environment->MenuDialog;
  const QScreen* screen = QGuiApplication::primaryScreen();
  const QRect area = screen ? screen->geometry() : QRect(0, 0, 1024, 768);
  const int w = env.LastWidth < 1 ? 783 : env.LastWidth;
  const int h = env.LastHeight < 1 ? 606 : env.LastHeight;
  int l = env.LastLeft < 1 ? (area.width() - w) / 2 : env.LastLeft;
  int t = env.LastTop < 1 ? (area.height() - h) / 2 : env.LastTop;
  if (l < 1 || l > area.width()) l = 8;
  if (t < 1 || t > area.height()) t = 8;
  resize(w, h);
  move(l, t);
}

void TMenuSelectDlg::ButtonOKClick() {
  TMenuDialogEnv& env = Environment->MenuDialog;
  // Sizes under 400 are stored as 400, so a window shrunk very small opens at a usable size next
  // time. A width of 350 is saved as 400, one of 900 as it is.
  env.LastWidth = std::max(width(), 400);
  env.LastHeight = std::max(height(), 400);
  env.LastLeft = x();
  env.LastTop = y();
  SaveMenuDialogEnv(env);
  done(mrOk);
}

// ---- visit types ----

void TMenuSelectDlg::ApplyVisitTypeStyle() {
  const TMenuDialogEnv& env = Environment->MenuDialog;
  // The old buttons are deleted at once, so this method must not be reached from one of their own
  // clicks. VisitTypeButtonClick keeps to that by calling ShowGrid only.
  for (TXvButton* b : VisitTypeButtons) delete b;
  VisitTypeButtons.clear();
  // Removing and adding tabs changes the current index, and each change would call
  // TabVisitTypeChange and refill the grid halfway through. With the signals blocked, the grid is
  // filled once by the ShowGrid call at the end.
  const QSignalBlocker block(TabVisitType);
  while (TabVisitType->count() > 0) TabVisitType->removeTab(0);
  TVisitType* start = StartVisitType();
  if (env.VisitTypeStyle == 0) {
    ScrollBoxVisitType->hide();
    LabelVisitType->hide();
    TabVisitType->show();
    const QFontMetrics fm(TabVisitType->font());
    int tabWidth = 100;
    for (TVisitType* vt : *VisitTypeList) {
      const int index = TabVisitType->addTab(vt->GetCaption());
      TabVisitType->setTabData(index, QVariant::fromValue<void*>(vt));
      // All tabs get the width of the widest caption plus four spaces, but at least 100 pixels.
      // Texts measuring 90 and 130 give 130 for both; a single one of 90 gives 100.
      tabWidth = std::max(tabWidth, fm.horizontalAdvance(vt->GetCaption() + QStringLiteral("    ")));
    }
    TabVisitType->setStyleSheet(QStringLiteral("QTabBar::tab { min-width: %1px; }").arg(tabWidth));
    // IndexOf may not find the start type, and without a start type the index is 0; the max below
    // keeps a -1 from leaving the tab bar with no current tab.
    const int startIndex = start ? VisitTypeList->IndexOf(start) : 0;
    TabVisitType->setCurrentIndex(std::max(0, startIndex));
    ShowGrid(start ? start->ID() : -1);
    return;
  }
  TabVisitType->hide();
  ScrollBoxVisitType->show();
  LabelVisitType->show();
  // With exactly one visit type in the shop there is nothing to choose, so the strip is hidden
  // unless the settings ask for it. No buttons are made then, but ShowGrid at the end still fills
  // the grid. Without a current shop the strip is shown.
  const bool single = CurrentShop && CurrentShop->VisitTypes()->Count() == 1;
  if (single && !env.ShowVisitTypeOnSimple) {
    ScrollBoxVisitType->hide();
    LabelVisitType->hide();
  } else {
    int top = 13;
    const int bw = 75, bh = 65;
    const int left = (ScrollBoxVisitType->width() - bw) / 2;
    for (TVisitType* vt : *VisitTypeList) {
      auto* b = new TXvButton(PanelVisitTypeButtons);
      b->setObjectName(QStringLiteral("ButtonVisitType%1").arg(vt->ID()));
      b->SetButtonType(btHotTrack);
      b->SetShowRect(true);
      b->SetColor(0xFFE6E6);
      b->SetFocusColor(0xFFB9B9);
      b->SetFocusRectColor(0x3EBBFF);
      b->SetRectColor(0xFF5753);
      b->SetMultiLine(true);
      QString caption = vt->GetCaption();
      // A caption wider than the button is broken in two near its middle. With 8 characters "at"
      // is 4 and the line break goes in at index 3, leaving 3 characters above and 5 below. The
      // max covers a one-character caption, where the index would be -1.
      if (QFontMetrics(b->font()).horizontalAdvance(caption) > bw) {
        const int at = static_cast<int>(caption.length() / 2);  // before character "at", counted from 1
        caption.insert(std::max(0, at - 1), QLatin1Char('\n'));
      }
      b->SetCaption(caption);
      b->Tag = vt->ID();
      b->setGeometry(std::max(0, left), top, bw, bh);
      // A visit type with no enabled category of this kind keeps its button but cannot be clicked.
      // The test ignores the display settings and empty categories, so an active button may still
      // lead to an empty grid.
      bool any = false;
      if (TVesmarCategoryList* categories = CategoriesOf(vt))
        for (const TVesmarCategory* c : *categories) any = any || c->GetEnabled();
      b->setEnabled(any);
      const int id = vt->ID();
      b->OnClick = [this, id](QObject*) { VisitTypeButtonClick(id); };
      b->show();
      VisitTypeButtons.push_back(b);
      // Each button takes 65 pixels plus a gap of 8, so the tops run 13, 86, 159. After the last
      // one, "top" is the height the panel needs.
      top += bh + 8;
    }
    // The scroll area does not resize its panel by itself, so without this the lower buttons could
    // not be scrolled to.
    PanelVisitTypeButtons->resize(ScrollBoxVisitType->width() - 4, top);
    if (WTSInfo().RemoteSession) ApplyPlainColors();
  }
  ShowGrid(start ? start->ID() : -1);
}

void TMenuSelectDlg::VisitTypeButtonClick(int visitTypeID) { ShowGrid(visitTypeID); }

void TMenuSelectDlg::TabVisitTypeChange(int index) {
  // The tab bar reports -1 when its last tab goes away; there is no visit type to show then.
  if (index < 0) return;
  if (auto* vt = static_cast<TVisitType*>(TabVisitType->tabData(index).value<void*>())) ShowGrid(vt->ID());
}

void TMenuSelectDlg::ShowGrid(int visitTypeID) {
  if (Environment->MenuDialog.GridType == 1)
    ShowCardGrid(visitTypeID);
  else
    ShowListGrid(visitTypeID);
}

// ---- the list grid ----

void TMenuSelectDlg::SetListColumns() {
  const TMenuDialogEnv& env = Environment->MenuDialog;
  TStringGrid* g = GridList;
  g->SetColCount(5);
  g->SetFixedRows(1);
  QFont f = g->font();
  f.setPointSize(std::max(1, env.FontSize));
  g->setFont(f);
  // Rows are one and a half font heights, rounded half up: a height of 15 gives 22.5 and so 23.
  const int rowHeight = static_cast<int>(std::lround(std::abs(QFontMetrics(f).height()) * 1.5));
  g->SetDefaultRowHeight(rowHeight);
  // Above font size 11 each column grows by one row height, so that larger text still fits the
  // fixed base widths.
  const int widen = env.FontSize > 11 ? rowHeight : 0;
  int widths[5] = {64, 200, 80, 32, 0};
  widths[4] = g->viewport()->width() - widths[0] - widths[1] - widths[2] - 32;
  // All five widths are set before any column is hidden, which brings back a column that an
  // earlier call for another kind had hidden.
  for (int c = 0; c < 5; ++c) g->SetColWidths(c, std::max(8, widths[c]) + widen);
  // A width of -1 hides a column: the price for inner use, the stock for technical menus. The
  // columns keep their numbers, so filling, sorting and drawing need no case for hidden ones.
  if (MenuKind == 2) g->SetColWidths(2, -1);
  if (MenuKind == 0) g->SetColWidths(3, -1);
  const QString headers[5] = {QStringLiteral("ID"), QStringLiteral("名称"), QStringLiteral("料金"),
                              QStringLiteral("在庫"), QStringLiteral("備考")};
  for (int c = 0; c < 5; ++c) g->SetCells(c, 0, headers[c]);
}

// Gives the last column of both grids the room that is left, but at least 60 pixels. Called on
// show and on resize, because the widths computed while filling rest on the viewport as it was
// before layout. A hidden last column is left alone, since setting a width would bring it back.
void TMenuSelectDlg::FitLastColumns() {
  for (TStringGrid* g : {GridList, GridSetMenu}) {
    const int last = g->ColCount() - 1;
    if (last < 1 || g->ColWidths(last) < 0) continue;
    g->SetColWidths(last, std::max(60, g->RoomForCol(last)));
  }
}

void TMenuSelectDlg::showEvent(QShowEvent* event) {
  TXvModalForm::showEvent(event);
  FitLastColumns();
}

void TMenuSelectDlg::resizeEvent(QResizeEvent* event) {
  TXvModalForm::resizeEvent(event);
  FitLastColumns();
}

TVesmarCategory* TMenuSelectDlg::CurrentCategory() const {
  const int index = TabCategory->currentIndex();
  if (index < 0) return nullptr;
  return static_cast<TVesmarCategory*>(TabCategory->tabData(index).value<void*>());
}

// An unknown ID leaves the tabs and the grid as they are. Otherwise the category tabs are rebuilt
// for the visit type, the first is made current and its menus are listed.
void TMenuSelectDlg::ShowListGrid(int visitTypeID) {
  TVisitType* vt = VisitTypeList->FindByID(visitTypeID);
  if (!vt) return;
  FCurrentVisitTypeID = visitTypeID;
  {
    // Blocked so that the changes of the current tab below do not call FillListGrid for tabs that
    // are about to vanish; the single call at the end does the work.
    const QSignalBlocker block(TabCategory);
    while (TabCategory->count() > 0) TabCategory->removeTab(0);
    if (TVesmarCategoryList* categories = CategoriesOf(vt))
      for (TVesmarCategory* c : *categories) {
        if (!c->GetEnabled()) continue;
        const int index = TabCategory->addTab(c->GetCaption());
        TabCategory->setTabData(index, QVariant::fromValue<void*>(c));
      }
    // Runs from the last tab to the first, because removing a tab shifts those behind it. With
    // tabs 0 to 3, dropping 2 moves old 3 to 2, which has been checked already, while 1 and 0 keep
    // their numbers.
    for (int i = TabCategory->count() - 1; i >= 0; --i)
      if (!IsCategoryVisible(static_cast<TVesmarCategory*>(TabCategory->tabData(i).value<void*>())))
        TabCategory->removeTab(i);
    if (TabCategory->count() > 0) TabCategory->setCurrentIndex(0);
  }
  LabelVisitType->setText(vt->GetCaption());
  FillListGrid();
}

void TMenuSelectDlg::TabCategoryChange(int) { FillListGrid(); }

void TMenuSelectDlg::FillListGrid() {
  TStringGrid* g = GridList;
  std::vector<TVesmarMenuItem*> menus;
  if (TVesmarCategory* category = CurrentCategory())
    for (TVesmarMenuItem* m : *category->Menus())
      if (IsMenuSelectable(m)) menus.push_back(m);
  // There are always at least two rows, the header and one more: 3 menus give 4 rows, no menus
  // give 2.
  g->SetRowCount(std::max(static_cast<int>(menus.size()) + 1, 2));
  // Row 1 is blanked, pointer included, because it stays visible when the category has no menus. A
  // click on it then reaches ToggleMenu with null and does nothing.
  for (int c = 0; c < 5; ++c) {
    g->SetCells(c, 1, QString());
    g->SetObjects(c, 1, nullptr);
  }
  int row = 1;
  for (TVesmarMenuItem* m : menus) {
    g->SetCells(0, row, IntToStr(m->ID()));
    g->SetCells(1, row, m->GetCaption());
    g->SetCells(2, row, FormatCurr(QStringLiteral(",0"), m->Price));
    bool has = false;
    const int stock = MenuSelStockOf(m, has);
    g->SetCells(3, row, has ? IntToStr(stock) : QString());
    g->SetCells(4, row, m->Memo);
    // The menu pointer sits in column 0 only, whichever cell is clicked or drawn; the mouse and
    // drawing handlers look it up there.
    g->SetObjects(0, row, m);
    ++row;
  }
  g->InvalidateGrid();
}

// A second click on the same menu removes it again. Entries are found by pointer and are not tied
// to a tab, so a selection made in one category survives a change of category or visit type.
void TMenuSelectDlg::ToggleMenu(TVesmarMenuItem* menu) {
  if (!menu) return;
  if (SelectedMenus->IndexOf(menu) >= 0)
    SelectedMenus->Remove(menu);
  else
    SelectedMenus->Add(menu);
}

void TMenuSelectDlg::ToggleSetMenu(TVesmarSetMenu* setMenu) {
  if (!setMenu) return;
  if (SelectedSetMenus->IndexOf(setMenu) >= 0)
    SelectedSetMenus->Remove(setMenu);
  else
    SelectedSetMenus->Add(setMenu);
}

void TMenuSelectDlg::GridListMouseDown(int x, int y) {
  int col = -1, row = -1;
  if (!GridList->MouseToCell(x, y, col, row)) return;
  if (row == 0) {
    SortMenus(col);
    return;
  }
  ToggleMenu(static_cast<TVesmarMenuItem*>(GridList->Objects(0, row)));
  GridList->InvalidateGrid();
}

// Sorts the current category's menu list itself, not just the rows on screen, then refills the
// grid from it.
void TMenuSelectDlg::SortMenus(int column) {
  ListSortColumn = column;
  const bool desc = ListSortDesc;
  auto compare = [column, desc](const TNumberedObject* a, const TNumberedObject* b) {
    const auto* x = static_cast<const TVesmarMenuItem*>(a);
    const auto* y = static_cast<const TVesmarMenuItem*>(b);
    int r = 0;
    switch (column) {
      case 1:
        r = MenuSelCompareText(x->GetCaption(), y->GetCaption());
        break;
      case 2:
        r = x->Price < y->Price ? -1 : (y->Price < x->Price ? 1 : 0);
        break;
      case 3: {
        bool hx = false, hy = false;
        const int sx = MenuSelStockOf(x, hx), sy = MenuSelStockOf(y, hy);
        // Items with a stock record rank above those without one, whatever the count: a record of
        // 0 still sorts after no record when ascending. Between two records the counts are
        // compared, so 3 against 5 gives -2 and 3 comes first.
        r = hx != hy ? (hx ? 1 : -1) : sx - sy;
        break;
      }
      case 4:
        r = MenuSelCompareText(x->Memo, y->Memo);
        break;
      default:
        // This is the order for the ID column as well: the sort index decides and the ID only
        // breaks ties, so the IDs on screen need not run in sequence.
        r = x->SortIndex() - y->SortIndex();
        if (r == 0) r = x->ID() - y->ID();
        break;
    }
    return desc ? -r : r;
  };
  if (TVesmarCategory* category = CurrentCategory()) {
    category->Menus()->Sort(compare);
    FillListGrid();
  } else {
    MasterList()->Sort(compare);
    GridList->SetRowCount(2);
    for (int c = 0; c < 5; ++c) GridList->SetCells(c, 1, QString()), GridList->SetObjects(c, 1, nullptr);
  }
  // Flips after every header click, whichever column it was on. The comparison above uses a copy
  // taken before the flip.
  ListSortDesc = !ListSortDesc;
}

void TMenuSelectDlg::GridListDrawCell(QPainter& p, int col, int row, const QRect& rect, TGridDrawState) {
  const QString text = GridList->Cells(col, row);
  if (row == 0) {
    const bool sorted = col == ListSortColumn;
    MenuSelFill(p, rect, sorted ? MenuSelColorSorted : MenuSelColorHeader);
    MenuSelText(p, rect, text, Qt::AlignHCenter, sorted ? clWhite : clBlack, true);
    return;
  }
  auto* menu = static_cast<TVesmarMenuItem*>(GridList->Objects(0, row));
  const bool selected = menu && SelectedMenus->IndexOf(menu) >= 0;
  TColor font = clBlack;
  bool bold = false;
  // The stock test comes first and so wins over the prepaid colours. An empty stock cell reads as
  // 0, so a retail item without a stock record is drawn red like one that has run out.
  if (MenuKind == 1 && menu && StrToIntDef(GridList->Cells(3, row), 0) < 1) {
    font = clRed;
  } else if (menu && menu->PrepaidItemType == 1) {
    font = 0x008000;
    bold = true;
  } else if (menu && menu->PrepaidItemType == 2) {
    font = 0x008000;
  }
  if (col == 0) {
    MenuSelFill(p, rect, selected ? MenuSelColorSelected : MenuSelColorFixed);
    MenuSelText(p, rect, text.isEmpty() ? text : text + QLatin1Char(' '), Qt::AlignRight, font, true);
    return;
  }
  MenuSelFill(p, rect, selected ? MenuSelColorSelected : clWhite);
  if (col == 2 || col == 3)
    MenuSelText(p, rect, text.isEmpty() ? text : text + QLatin1Char(' '), Qt::AlignRight, font, bold);
  else
    MenuSelText(p, rect, text.isEmpty() ? text : QLatin1Char(' ') + text, Qt::AlignLeft, font, bold);
}

// ---- the card grid ----

void TMenuSelectDlg::ShowCardGrid(int visitTypeID) {
  TVisitType* vt = VisitTypeList->FindByID(visitTypeID);
  if (!vt) return;
  FCurrentVisitTypeID = visitTypeID;
  const TMenuDialogEnv& env = Environment->MenuDialog;
  TStringGrid* g = GridCard;
  {
    // In the card form the categories are rows instead of tabs. Emptying the tab bar also makes
    // CurrentCategory return null, so no stale category is left behind; the blocker keeps
    // FillListGrid from running meanwhile.
    const QSignalBlocker block(TabCategory);
    while (TabCategory->count() > 0) TabCategory->removeTab(0);
  }
  QFont f = g->font();
  f.setPointSize(std::max(1, env.FontSize));
  g->setFont(f);
  // One column more than the cards per row, because column 0 holds the category captions.
  const int cols = std::max(1, env.CardCols) + 1;
  g->SetColCount(cols);
  g->SetRowCount(2);
  for (int r = 0; r < g->RowCount(); ++r)
    for (int c = 0; c < cols; ++c) g->SetCells(c, r, QString()), g->SetObjects(c, r, nullptr);
  LabelVisitType->setText(vt->GetCaption());
  struct Cell {
    int Col, Row;
    QString Text;
    void* Object;
  };
  // The cells are collected first and written afterwards, since the number of rows is only known
  // once all categories have been laid out.
  std::vector<Cell> cells;
  int row = 1;
  if (TVesmarCategoryList* categories = CategoriesOf(vt))
    for (TVesmarCategory* category : *categories) {
      if (!IsCategoryVisible(category)) continue;
      cells.push_back({0, row, category->GetCaption(), nullptr});
      int col = 1;
      const TVesmarMenuList* menus = category->Menus();
      for (int i = 0; i < menus->Count(); ++i) {
        TVesmarMenuItem* m = menus->GetItem(i);
        if (!IsMenuSelectable(m)) continue;
        const QString text =
            MenuKind == 2 ? m->GetCaption()
                          : m->GetCaption() + QLatin1Char('\n') + FormatCurr(QStringLiteral("%m"), m->Price);
        cells.push_back({col, row, text, m});
        ++col;
        // Wraps when the row is full and the list goes on. With 3 cards per row "cols" is 4, so 7
        // menus fill rows of 3, 3 and 1. With 6 the last menu also fills its row, but the second
        // condition stops a wrap there, as the next category starts a new row anyway.
        if (col >= cols && i < menus->Count() - 1) {
          col = 1;
          ++row;
        }
      }
      ++row;
    }
  // "row" already stands one past the last used row, which equals the row count with the header
  // included: two categories of one row each end at 3, for rows 0 to 2. With no categories the
  // minimum of 2 applies.
  g->SetRowCount(std::max(row, 2));
  g->SetFixedRows(1);
  g->SetRowHeights(0, 16);
  g->SetDefaultColWidth(env.CardWidth);
  g->SetDefaultRowHeight(env.CardHeight);
  g->SetRowHeights(0, 16);
  for (const Cell& c : cells) {
    g->SetCells(c.Col, c.Row, c.Text);
    g->SetObjects(c.Col, c.Row, c.Object);
  }
  g->InvalidateGrid();
}

void TMenuSelectDlg::GridCardMouseDown(int x, int y) {
  int col = -1, row = -1;
  if (!GridCard->MouseToCell(x, y, col, row)) return;
  // Header cells, category captions and unused places hold no pointer, so a click on them falls
  // through without a change.
  if (auto* menu = static_cast<TVesmarMenuItem*>(GridCard->Objects(col, row))) {
    ToggleMenu(menu);
    GridCard->InvalidateGrid();
  }
}

void TMenuSelectDlg::GridCardDrawCell(QPainter& p, int col, int row, const QRect& rect, TGridDrawState) {
  const QString text = GridCard->Cells(col, row);
  if (row == 0) {
    MenuSelFill(p, rect, MenuSelColorFixed);
    return;
  }
  if (col == 0) {
    // A category that runs over several rows has its caption only in the first. In the rows below,
    // the fill reaches 2 pixels higher to cover the grid line, so the caption column looks like
    // one block.
    MenuSelFill(p, text.isEmpty() ? rect.adjusted(0, -2, 0, 0) : rect, MenuSelColorHeader);
    p.setPen(Qt::black);
    p.drawText(rect.adjusted(2, 2, -2, -2), Qt::TextWordWrap, text);
    return;
  }
  auto* menu = static_cast<TVesmarMenuItem*>(GridCard->Objects(col, row));
  const bool selected = menu && SelectedMenus->IndexOf(menu) >= 0;
  MenuSelFill(p, rect, selected ? MenuSelColorSelected : (menu ? clWhite : MenuSelColorEmptyCard));
  bool has = false;
  const int stock = menu ? MenuSelStockOf(menu, has) : 0;
  p.setPen(ToQColor(MenuKind == 1 && has && stock < 1 ? clRed : clBlack));
  // For kinds 0 and 1 the text already has its own line break between caption and price, so it is
  // drawn without wrapping; for kind 2 it is the caption alone, which may wrap.
  p.drawText(rect.adjusted(2, 2, -2, -2), MenuKind == 2 ? Qt::TextWordWrap : 0, text);
}

// ---- the set menus ----

void TMenuSelectDlg::FillSetMenuGrid() {
  TStringGrid* g = GridSetMenu;
  // The last width is only a first value, for example 700 - 300 = 400; FitLastColumns corrects it
  // when the window is shown.
  const int widths[4] = {48, 120, 100, std::max(8, g->viewport()->width() - 300)};
  for (int c = 0; c < 4; ++c) g->SetColWidths(c, widths[c]);
  const QString headers[4] = {QStringLiteral("ID"), QStringLiteral("名称"), QStringLiteral("セット料金"),
                              QStringLiteral("概要")};
  std::vector<TVesmarSetMenu*> sets;
  for (TVesmarSetMenu* s : *SetMenuList)
    if (s->GetEnabled()) sets.push_back(s);
  // Keeps an empty row under the header when no set menu is enabled; the loop below blanks it so
  // that a click there selects nothing.
  g->SetRowCount(std::max(static_cast<int>(sets.size()) + 1, 2));
  g->SetFixedRows(1);
  for (int c = 0; c < 4; ++c) {
    g->SetCells(c, 0, headers[c]);
    g->SetCells(c, 1, QString());
    g->SetObjects(c, 1, nullptr);
  }
  int row = 1;
  for (TVesmarSetMenu* s : sets) {
    g->SetCells(0, row, IntToStr(s->ID()));
    g->SetCells(1, row, s->GetCaption());
    g->SetCells(2, row, FormatCurr(QStringLiteral(",0"), s->GetPrice()));
    g->SetCells(3, row, s->GetMenusText());
    g->SetObjects(0, row, s);
    ++row;
  }
  g->InvalidateGrid();
}

void TMenuSelectDlg::SortSetMenus(int column) {
  SetSortColumn = column;
  const bool desc = SetSortDesc;
  // Reorders SetMenuList itself. Unlike the category lists, it is not sorted back by Execute, so
  // the chosen order is still there at the next opening.
  SetMenuList->Sort([column, desc](const TNumberedObject* a, const TNumberedObject* b) {
    const auto* x = static_cast<const TVesmarSetMenu*>(a);
    const auto* y = static_cast<const TVesmarSetMenu*>(b);
    int r = 0;
    switch (column) {
      case 1:
        r = MenuSelCompareText(x->GetCaption(), y->GetCaption());
        break;
      case 2:
        r = x->GetPrice() < y->GetPrice() ? -1 : (y->GetPrice() < x->GetPrice() ? 1 : 0);
        break;
      case 3:
        r = MenuSelCompareText(x->GetMenusText(), y->GetMenusText());
        break;
      default:
        r = x->ID() - y->ID();
        break;
    }
    return desc ? -r : r;
  });
  SetSortDesc = !SetSortDesc;
  FillSetMenuGrid();
}

void TMenuSelectDlg::GridSetMenuMouseDown(int x, int y) {
  int col = -1, row = -1;
  if (!GridSetMenu->MouseToCell(x, y, col, row)) return;
  if (row == 0) {
    SortSetMenus(col);
    return;
  }
  // As in the list grid, the pointer is kept in column 0 for the whole row; the blank row of an
  // empty grid yields null, which ToggleSetMenu ignores.
  ToggleSetMenu(static_cast<TVesmarSetMenu*>(GridSetMenu->Objects(0, row)));
  GridSetMenu->InvalidateGrid();
}

void TMenuSelectDlg::GridSetMenuDrawCell(QPainter& p, int col, int row, const QRect& rect, TGridDrawState) {
  const QString text = GridSetMenu->Cells(col, row);
  if (row == 0) {
    MenuSelFill(p, rect, MenuSelColorHeader);
    MenuSelText(p, rect, text, Qt::AlignHCenter, clBlack, true);
    return;
  }
  auto* s = static_cast<TVesmarSetMenu*>(GridSetMenu->Objects(0, row));
  const bool selected = s && SelectedSetMenus->IndexOf(s) >= 0;
  if (col == 0) {
    MenuSelFill(p, rect, selected ? MenuSelColorSelected : MenuSelColorFixed);
    MenuSelText(p, rect, text, Qt::AlignRight, clBlack, false);
    return;
  }
  MenuSelFill(p, rect, selected ? MenuSelColorSelected : clWhite);
  if (col == 2)
    MenuSelText(p, rect, text, Qt::AlignRight, clBlack, false);
  else
    MenuSelText(p, rect, text.isEmpty() ? text : QLatin1Char(' ') + text, Qt::AlignLeft, clBlack, false);
}

// After OK in the settings dialog the same steps as in Execute rebuild the view: grid form,
// columns, then visit types and contents. The selection is kept, but the view goes back to the
// start visit type. On Cancel nothing is touched.
void TMenuSelectDlg::ButtonConfigClick() {
  if (!MenuDialogConfigDlg()->Execute(Environment->MenuDialog)) return;
  GridList->setVisible(Environment->MenuDialog.GridType == 0);
  TabCategory->setVisible(Environment->MenuDialog.GridType == 0);
  GridCard->setVisible(Environment->MenuDialog.GridType == 1);
  SetListColumns();
  ApplyVisitTypeStyle();
}

// ---- the settings dialog ----

TMenuDialogConfigDlg::TMenuDialogConfigDlg(QWidget* parent) : TCustomSmallDlg(parent) {
  setObjectName(QStringLiteral("MenuDialogConfigDlg"));
  setWindowTitle(QStringLiteral("メニューダイアログ表示設定"));
  resize(520, 470);
  RGroupVisitTypeStyle = new QGroupBox(QStringLiteral("来店種別の表示方法"), this);
  RGroupVisitTypeStyle->setGeometry(12, 50, 230, 48);
  RadioTabs = new QRadioButton(QStringLiteral("タブ表示"), RGroupVisitTypeStyle);
  RadioTabs->setGeometry(10, 20, 90, 20);
  RadioButtons = new QRadioButton(QStringLiteral("ボタン表示"), RGroupVisitTypeStyle);
  RadioButtons->setGeometry(110, 20, 100, 20);
  auto* gridGroup = new QGroupBox(QStringLiteral("メニューの表示形式"), this);
  gridGroup->setGeometry(12, 104, 230, 150);
  RadioList = new QRadioButton(QStringLiteral("リスト形式"), gridGroup);
  RadioList->setGeometry(10, 20, 100, 20);
  RadioCard = new QRadioButton(QStringLiteral("カード形式"), gridGroup);
  RadioCard->setGeometry(110, 20, 100, 20);
  // One connection is enough: the two radio buttons exclude each other, so choosing either of them
  // toggles this one.
  connect(RadioList, &QRadioButton::toggled, this, [this] { RadioGridTypeClick(); });
  // Makes a labelled number field that accepts 1 to 999. A stored value outside that range is
  // shown as the nearest limit and saved that way on OK.
  auto spin = [](QWidget* parent, const QString& caption, int y, const QString& unit) {
    auto* l = new QLabel(caption, parent);
    l->setGeometry(10, y, 90, 20);
    auto* s = new QSpinBox(parent);
    s->setRange(1, 999);
    s->setGeometry(100, y, 60, 22);
    if (!unit.isEmpty()) (new QLabel(unit, parent))->setGeometry(164, y, 50, 20);
    return s;
  };
  EditCardCols = spin(gridGroup, QStringLiteral("1行の表示数："), 46, QString());
  EditCardWidth = spin(gridGroup, QStringLiteral("幅："), 72, QStringLiteral("ピクセル"));
  EditCardHeight = spin(gridGroup, QStringLiteral("高さ："), 98, QStringLiteral("ピクセル"));
  EditFontSize = spin(this, QStringLiteral("フォントサイズ："), 262, QString());
  EditFontSize->move(112, 262);
  CBoxInvisibleEmpty = new QCheckBox(QStringLiteral("空のカテゴリは表示しない"), this);
  CBoxInvisibleEmpty->setGeometry(12, 292, 230, 20);
  CBoxShowOnSimple = new QCheckBox(QStringLiteral("来店種別が1つの場合でも表示する"), this);
  CBoxShowOnSimple->setGeometry(12, 316, 230, 20);
  CBoxResetBounds = new QCheckBox(QStringLiteral("表示位置とサイズを初期化する"), this);
  CBoxResetBounds->setGeometry(12, 340, 230, 20);
  auto* techGroup = new QGroupBox(QStringLiteral("技術メニュー"), this);
  techGroup->setGeometry(254, 50, 254, 190);
  CLBoxTech = new QListWidget(techGroup);
  CLBoxTech->setObjectName(QStringLiteral("CLBoxTech"));
  CLBoxTech->setGeometry(8, 18, 238, 164);
  auto* itemGroup = new QGroupBox(QStringLiteral("商品メニュー"), this);
  itemGroup->setGeometry(254, 244, 254, 180);
  CLBoxItem = new QListWidget(itemGroup);
  CLBoxItem->setObjectName(QStringLiteral("CLBoxItem"));
  CLBoxItem->setGeometry(8, 18, 238, 154);
}

void TMenuDialogConfigDlg::FormCreate() {
  TCustomSmallDlg::FormCreate();
  SetHeaderText(QStringLiteral("メニューダイアログの表示方法を設定します"));
}

// Card count, width and height matter only to the card form, so they are greyed out for the list
// form. The font size stays open because both forms use it.
void TMenuDialogConfigDlg::RadioGridTypeClick() {
  const bool card = RadioCard->isChecked();
  EditCardCols->setEnabled(card);
  EditCardWidth->setEnabled(card);
  EditCardHeight->setEnabled(card);
}

// Works on a copy, so Cancel returns false with the caller's settings and the file unchanged.
// After OK the category flags are written first, then the copy is handed back and saved.
bool TMenuDialogConfigDlg::Execute(TMenuDialogEnv& settings) {
  const TIniFile readIni(Environment->EnvironmentFileName);
  auto fill = [&readIni](QListWidget* box, const TVesmarCategoryList* categories, const QString& section) {
    box->clear();
    for (const TVesmarCategory* c : *categories) {
      // Disabled categories are not listed and so not written on OK either; a flag stored for one
      // is still there when it is enabled again.
      if (!c->GetEnabled()) continue;
      auto* item = new QListWidgetItem(c->GetCaption(), box);
      item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
      item->setData(Qt::UserRole, c->ID());
      // The default of true matches CategoryShownInSettings: a category without a stored flag is
      // shown in the picker and so appears ticked here.
      item->setCheckState(readIni.ReadBool(section, IntToStr(c->ID()), true) ? Qt::Checked : Qt::Unchecked);
    }
  };
  fill(CLBoxTech, TechCategoryList, QStringLiteral("TechMenuDialogCategory"));
  fill(CLBoxItem, ItemCategoryList, QStringLiteral("ItemMenuDialogCategory"));
  CBoxResetBounds->setChecked(false);
  // A full copy, so the fields this dialog does not show, such as the last window bounds, pass
  // through unchanged.
  TMenuDialogEnv copy = settings;
  (copy.VisitTypeStyle == 0 ? RadioTabs : RadioButtons)->setChecked(true);
  (copy.GridType == 1 ? RadioCard : RadioList)->setChecked(true);
  EditCardCols->setValue(copy.CardCols);
  EditCardWidth->setValue(copy.CardWidth);
  EditCardHeight->setValue(copy.CardHeight);
  EditFontSize->setValue(copy.FontSize);
  CBoxInvisibleEmpty->setChecked(copy.InvisibleEmpty);
  CBoxShowOnSimple->setChecked(copy.ShowVisitTypeOnSimple);
  // Called directly because setChecked emits "toggled" only on a real change, and the fields must
  // match the radio buttons even when the form is the same as last time.
  RadioGridTypeClick();
  if (ShowModal() != mrOk) return false;
  copy.VisitTypeStyle = RadioTabs->isChecked() ? 0 : 1;
  copy.GridType = RadioCard->isChecked() ? 1 : 0;
  copy.CardCols = EditCardCols->value();
  copy.CardWidth = EditCardWidth->value();
  copy.CardHeight = EditCardHeight->value();
  copy.FontSize = EditFontSize->value();
  copy.InvisibleEmpty = CBoxInvisibleEmpty->isChecked();
  copy.ShowVisitTypeOnSimple = CBoxShowOnSimple->isChecked();
  {
    // The block ends the life of this file object before SaveMenuDialogEnv runs below.
    TIniFile ini(Environment->EnvironmentFileName);
    for (auto [box, section] : {std::pair{CLBoxTech, QStringLiteral("TechMenuDialogCategory")},
                                std::pair{CLBoxItem, QStringLiteral("ItemMenuDialogCategory")}})
      for (int i = 0; i < box->count(); ++i)
        ini.WriteBool(section, IntToStr(box->item(i)->data(Qt::UserRole).toInt()),
                      box->item(i)->checkState() == Qt::Checked);
    ProtectSettingsFile(ini.FileName());
  }
  // RestoreBounds reads -1, like any value below 1, as unset and goes back to the default size and
  // a centred position.
  if (CBoxResetBounds->isChecked()) copy.LastWidth = copy.LastHeight = copy.LastLeft = copy.LastTop = -1;
  settings = copy;
  SaveMenuDialogEnv(settings);
  return true;
}

// ---- the single instances ----

namespace {
// The guarded pointer turns null by itself when the dialog is deleted, whether at the end of the
// application or by FreeMenuSelectDlgs, so the accessor below never returns a dead dialog.
QPointer<TMenuSelectDlg>& MenuSelectSlot() {
  static QPointer<TMenuSelectDlg> dialog;
  return dialog;
}
QPointer<TMenuDialogConfigDlg>& MenuConfigSlot() {
  static QPointer<TMenuDialogConfigDlg> dialog;
  return dialog;
}
}  // namespace

// Makes the picker on first use and returns the same one afterwards, so it is shared by all
// callers, and a new Execute clears the selection of the previous caller. It has no parent, hence
// the deletion tied to the end of the application.
TMenuSelectDlg* MenuSelectDlg() {
  QPointer<TMenuSelectDlg>& dialog = MenuSelectSlot();
  if (!dialog) {
    dialog = new TMenuSelectDlg();
    if (auto* app = QCoreApplication::instance())
      QObject::connect(app, &QCoreApplication::aboutToQuit, dialog.data(), &QObject::deleteLater);
  }
  return dialog;
}

TMenuDialogConfigDlg* MenuDialogConfigDlg() {
  QPointer<TMenuDialogConfigDlg>& dialog = MenuConfigSlot();
  if (!dialog) {
    dialog = TCustomSmallDlg::Create<TMenuDialogConfigDlg>();
    if (auto* app = QCoreApplication::instance())
      QObject::connect(app, &QCoreApplication::aboutToQuit, dialog.data(), &QObject::deleteLater);
  }
  return dialog;
}

// Works also when a dialog was never made, since deleting null does nothing. The next call of an
// accessor makes a new dialog.
void FreeMenuSelectDlgs() {
  delete MenuSelectSlot().data();
  delete MenuConfigSlot().data();
}

// Offers single menus only, without the set-menu page. "picked" is emptied first, so it is empty
// after Cancel; after OK it may be empty too. It receives the same menu pointers the grids use,
// not copies, so the caller must not delete them.
bool PickMenusInSlipPicker(int kind, QList<TVesmarMenuItem*>& picked) {
  picked.clear();
  TMenuSelectDlg* dlg = MenuSelectDlg();
  if (!dlg->Execute(kind, nullptr, false)) return false;
  for (TVesmarMenuItem* m : *dlg->SelectedMenus) picked << m;
  return true;
}
