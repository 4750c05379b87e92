/*
 * Prints or previews a price list of technique menus, grouped by category, with up to five extra
 * columns for shop prices. The dialog stores the checked category and shop IDs in its parameter
 * object, and ExecuteTechListPrint hands that object to the report. FitPreviewImage turns the IDs
 * into a flat list of menus and column titles and opens the shop price table. CountPages and
 * DrawPage then walk that list by the same rules, with a row cursor that runs on from page to
 * page. The table is closed again when the pages are done or an error passes through.
 */
#include "master/menus/TechListPrint.h"

#include "core/model/ShopClasses.h"
#include "master/MasterDmSupport.h"
#include "master/VesmarMasterDm.h"
#include "platform/db/DbSession.h"
#include "platform/db/DbTable.h"
#include "platform/rtl/Colors.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/Formats.h"
#include "ui/controls/VesmarDialogs.h"

#include <QCoreApplication>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPointer>

namespace {

constexpr TColor TechPrintHeadingColor = 0x9FF4AE;
// ID, name, master price and five shops. The widths add up to 44 + 160 + 65 + 5 × 90 = 719, which
// is the width - 1 that DrawPage uses for a heading band; keep the two in step.
constexpr int TechPrintColumnWidths[8] = {44, 160, 65, 90, 90, 90, 90, 90};
constexpr int TechPrintRowHeight = 22;
constexpr int TechPrintTitleHeight = 34;
constexpr int TechPrintSubTitleHeight = 20;
constexpr int TechPrintHeaderHeight = 22;

// Thousands separators and no decimals: 12000 prints as "12,000".
QString TechPrintMoney(Currency value) { return FormatCurr(QStringLiteral(",0"), value); }

// A pixel size is measured in the painter's own units, like the row heights above, so text and
// grid keep their proportions on screen and on paper.
QFont TechPrintFont(int pixelSize, bool bold = false) {
  QFont f(QStringLiteral("ＭＳ Ｐゴシック"));
  f.setPixelSize(pixelSize);
  f.setBold(bold);
  return f;
}

void TechPrintCheckList(QListWidget* list) { list->clear(); }

// The list owns the item through the constructor argument. The ID travels in UserRole, so equal
// captions cause no mix-up when the checks are read back.
void TechPrintAddCheck(QListWidget* list, const QString& caption, int id, bool checked) {
  auto* item = new QListWidgetItem(caption, list);
  item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
  item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
  item->setData(Qt::UserRole, id);
}

// Replaces the contents of ids with the checked IDs as decimal text, in list order. FillLists
// searches for the same text form.
void TechPrintCheckedIDs(const QListWidget* list, TStringList& ids) {
  ids.Clear();
  for (int i = 0; i < list->count(); ++i)
    if (list->item(i)->checkState() == Qt::Checked)
      ids.Add(QString::number(list->item(i)->data(Qt::UserRole).toInt()));
}

}  // namespace

// The shop's own price wins, and the master price steps in when the table is closed or missing or
// the shop has no row. With a master price of 3,000 and a shop price of 2,800 the result is
// "2,800"; a Status above 0 gives an empty cell instead. FindKey moves the table's current record,
// and the fields below are read from it.
QString GetShopMenuPriceText(TTable* shopTable, const TVesmarMenuItem* menu, int shopID) {
  if (!shopTable || !shopTable->Active() || !shopTable->FindKey({shopID, menu->ID()}))
    return TechPrintMoney(menu->Price);
  const TField& status = shopTable->FieldByName(QStringLiteral("Status"));
  if (!status.IsNull() && status.AsInteger() > 0) return QString();
  const TField& price = shopTable->FieldByName(QStringLiteral("Price"));
  // A shop row without a price of its own charges the master price.
  return TechPrintMoney(price.IsNull() ? menu->Price : price.AsCurrency());
}

// ---- the dialog ----

TTechPrintDlg::TTechPrintDlg(QPrinter* printer, QWidget* parent) : TVesmarCustomPrintDlg(printer, parent) {
  setObjectName(QStringLiteral("TechPrintDlg"));
  setWindowTitle(QStringLiteral("技術メニュー印刷"));
  resize(760, 420);
  auto* l1 = new QLabel(QStringLiteral("出力するカテゴリ"), this);
  l1->move(464, 52);
  CLBoxTechCategory = new QListWidget(this);
  CLBoxTechCategory->setObjectName(QStringLiteral("CLBoxTechCategory"));
  CLBoxTechCategory->setGeometry(464, 70, 288, 160);
  CLBoxTechCategory->setFlow(QListView::TopToBottom);
  CLBoxTechCategory->setWrapping(true);
  // Three columns of 94 take 282 of the 288 pixels; a wider cell would push the third column out
  // of view.
  CLBoxTechCategory->setGridSize(QSize(94, 18));  // three columns
  auto* l2 = new QLabel(QStringLiteral("出力する店舗( 5つまで )"), this);
  l2->move(464, 236);
  CLBoxShop = new QListWidget(this);
  CLBoxShop->setObjectName(QStringLiteral("CLBoxShop"));
  CLBoxShop->setGeometry(464, 254, 288, 120);
}

// The parameter is filled before FillLists, because the lists take their check marks from it.
void TTechPrintDlg::FormCreate() {
  TVesmarCustomPrintDlg::FormCreate();
  SetHeaderText(QStringLiteral("技術メニューの一覧を印刷します"));
  // Every enabled category is checked the first time; no shop is.
  TechParam()->CategoryIDs.Clear();
  if (TechCategoryList)
    for (TVesmarCategory* c : *TechCategoryList)
      if (c->GetEnabled()) TechParam()->CategoryIDs.Add(QString::number(c->ID()));
  TechParam()->ShopIDs.Clear();
  FillLists();
}

// Rebuilds both lists from the master lists and restores the checks by ID. A stored ID whose
// category or shop is now disabled gets no entry, so it drops out at the next StoreParam.
void TTechPrintDlg::FillLists() {
  TechPrintCheckList(CLBoxTechCategory);
  if (TechCategoryList)
    for (TVesmarCategory* c : *TechCategoryList)
      if (c->GetEnabled())
        TechPrintAddCheck(CLBoxTechCategory, c->GetCaption(), c->ID(),
                          TechParam()->CategoryIDs.IndexOf(QString::number(c->ID())) >= 0);
  TechPrintCheckList(CLBoxShop);
  if (ShopList)
    for (TShop* s : *ShopList)
      if (s->GetEnabled())
        TechPrintAddCheck(CLBoxShop, s->GetCaption(), s->ID(),
                          TechParam()->ShopIDs.IndexOf(QString::number(s->ID())) >= 0);
}

void TTechPrintDlg::ApplyParam() {
  TVesmarCustomPrintDlg::ApplyParam();
  // The lists are read again each time: the master lists are the ones of this moment.
  FillLists();
}

void TTechPrintDlg::StoreParam() {
  TVesmarCustomPrintDlg::StoreParam();
  TechPrintCheckedIDs(CLBoxTechCategory, TechParam()->CategoryIDs);
  // Shops are collected in a local list first, so a selection of more than five raises and leaves
  // the stored ShopIDs as they were. Five is also the size of the report's shop arrays and the
  // number of its shop columns.
  TStringList shops;
  TechPrintCheckedIDs(CLBoxShop, shops);
  if (shops.Count() > 5) throw Exception(QStringLiteral("店舗の選択は5つまでです"));
  TechParam()->ShopIDs.Assign(shops);
}

// ---- the report ----

TFormTechListPrint::TFormTechListPrint(QPrinter* printer, QWidget* parent) : TFormLRPreview(printer, parent) {
  setObjectName(QStringLiteral("FormTechListPrint"));
  setWindowTitle(QStringLiteral("技術メニュー一覧"));
  Title = windowTitle();
}

// Closes its own earlier opening first, so it can be called repeatedly. If the table does not
// exist, the flag stays false and shop columns show master prices.
void TFormTechListPrint::OpenShopTable() {
  CloseShopTable();
  TDModuleMaster* m = GetDModuleMaster();
  if (!m->TableMenuFilter.Session()->TableExists(QStringLiteral("Menu_TS.db"))) return;
  vesmar::master::OpenTable(m->TableMenuFilter, QStringLiteral("Menu_TS.db"));
  FShopTableOpen = true;
}

// TableMenuFilter belongs to the shared data module, so it is closed only if this report opened
// it. A second call does nothing.
void TFormTechListPrint::CloseShopTable() {
  if (FShopTableOpen) GetDModuleMaster()->TableMenuFilter.Close();
  FShopTableOpen = false;
}

// Gathers what the pages are drawn from, so it has to run before CountPages and DrawPage. Title
// and Param must be set by then. FMenus holds plain pointers into the master lists, which must
// stay alive until drawing is finished.
void TFormTechListPrint::FitPreviewImage() {
  TFormLRPreview::FitPreviewImage();
  LightRep1.Title = Title;
  OpenShopTable();
  FHeadingText.clear();
  FMenus.clear();
  const TStringList* categories = Param ? &Param->CategoryIDs : nullptr;
  if (TechCategoryList && categories)
    for (TVesmarCategory* c : *TechCategoryList) {
      // Categories come out in the order of the master list, not in that of the parameter. Without
      // a parameter nothing is collected and the report has one page without rows.
      if (categories->IndexOf(QString::number(c->ID())) < 0) continue;
      FHeadingText += c->GetCaption() + u' ';
      for (TVesmarMenuItem* m : *c->Menus())
        if (m->GetEnabled()) FMenus.push_back(m);
    }
  const int shops = Param ? Param->ShopIDs.Count() : 0;
  // All five slots are reset, since the form is reused and may hold shops of an earlier run. A tag
  // of 0 marks an unused column. A shop that is no longer found gets question marks as its title,
  // but its ID is kept for the price lookup.
  for (int i = 0; i < 5; ++i) {
    FShopTitles[i].clear();
    FShopTags[i] = 0;
    if (i >= shops) continue;
    const int id = StrToIntDef(Param->ShopIDs[i], 0);
    TShop* shop = ShopList ? ShopList->FindByID(id) : nullptr;
    FShopTitles[i] = shop ? shop->GetCaption() : QStringLiteral("?????");
    FShopTags[i] = id;
  }
  ItemCount = MenuCount();
}

// The flag is needed besides the pointer: a menu without a category has a null category, which
// equals the starting value of FLastCategory, and its heading would be missed.
bool TFormTechListPrint::IsNewCategory(const TVesmarMenuItem* menu) const {
  return !FHeadingStarted || menu->Category() != FLastCategory;
}

// Must run once before page 1 of every pass. The cursor stays at the end after a pass, so a print
// after a preview would otherwise find no rows.
void TFormTechListPrint::StartRows() {
  FNextIndex = 0;
  FLastCategory = nullptr;
  FHeadingStarted = false;
}

// Counts one row per menu and one per change of category, and has to match what DrawPage does. Two
// categories with 30 and 15 menus need 31 + 16 = 47 rows, so at 40 rows a page (47 + 39) / 40
// gives 2 pages. An empty list still gives one page with title and header.
int TFormTechListPrint::CountPages() const {
  if (FMenus.empty()) return 1;
  int rows = 0;
  const TVesmarCategory* last = nullptr;
  bool started = false;
  for (const TVesmarMenuItem* m : FMenus) {
    if (!started || m->Category() != last) ++rows;
    started = true;
    last = m->Category();
    ++rows;
  }
  return (rows + RowsPerPage - 1) / RowsPerPage;
}

// Draws the next page from the shared cursor, so pages must be drawn in order and once each per
// pass; pageNo affects only the footer.
void TFormTechListPrint::DrawPage(QPainter& p, int pageNo, int pageCount) {
  const int left = LightRep1.MarginLeft;
  const int width = 720;
  int y = LightRep1.MarginTop;
  p.setPen(Qt::black);
  // Title band.
  p.setFont(TechPrintFont(20, true));
  p.drawText(QRect(left, y, width, TechPrintTitleHeight), Qt::AlignCenter, Title);
  y += TechPrintTitleHeight;
  p.setFont(TechPrintFont(11));
  p.drawText(QRect(left, y, 560, TechPrintSubTitleHeight), Qt::AlignLeft | Qt::AlignVCenter, FHeadingText);
  p.drawText(
      QRect(left + 560, y, 160, TechPrintSubTitleHeight), Qt::AlignRight | Qt::AlignVCenter,
      FormatDateTime(QStringLiteral("yyyy\"年\"m\"月\"d\"日（\"ddd\"）\""), Date()) + QStringLiteral("出力"));
  y += TechPrintSubTitleHeight;
  // Column header band.
  const QString captions[3] = {QStringLiteral("ID"), QStringLiteral("名称"), QStringLiteral("価格")};
  int x = left;
  p.setFont(TechPrintFont(11, true));
  for (int c = 0; c < 8; ++c) {
    const QRect r(x, y, TechPrintColumnWidths[c], TechPrintHeaderHeight);
    p.fillRect(r, ToQColor(0xE0E0E0));
    p.drawRect(r);
    p.drawText(r, Qt::AlignCenter, c < 3 ? captions[c] : FShopTitles[c - 3]);
    x += TechPrintColumnWidths[c];
  }
  y += TechPrintHeaderHeight;
  // Body: 40 rows.
  p.setFont(TechPrintFont(11));
  if (!FMenus.empty())
    for (int row = 0; row < RowsPerPage; ++row, y += TechPrintRowHeight) {
      QString texts[8];
      bool heading = false;
      if (FNextIndex < MenuCount()) {
        TVesmarMenuItem* m = FMenus[static_cast<size_t>(FNextIndex)];
        // A heading uses up a row without advancing FNextIndex, so the same menu is printed on the
        // following row. A category that runs over a page break gets no second heading.
        if (IsNewCategory(m)) {
          heading = true;
          FHeadingStarted = true;
          FLastCategory = m->Category();
          texts[1] = m->Category() ? m->Category()->GetCaption() : QString();
        } else {
          texts[0] = QString::number(m->ID());
          texts[1] = m->GetCaption();
          texts[2] = TechPrintMoney(m->Price);
          for (int s = 0; s < 5; ++s)
            if (FShopTags[s] > 0)
              texts[3 + s] = GetShopMenuPriceText(
                  FShopTableOpen ? &GetDModuleMaster()->TableMenuFilter : nullptr, m, FShopTags[s]);
          ++FNextIndex;
        }
      }
      // Rows after the last menu are still drawn with empty texts, so the grid fills the page.
      const QRect rowRect(left, y, width - 1, TechPrintRowHeight);
      if (heading) {
        // One coloured band: only the ID item keeps its left border.
        p.fillRect(rowRect, ToQColor(TechPrintHeadingColor));
        p.drawRect(rowRect);
        p.drawLine(left + TechPrintColumnWidths[0], y, left + TechPrintColumnWidths[0],
                   y + TechPrintRowHeight);
        p.drawText(QRect(left + TechPrintColumnWidths[0] + 3, y, width, TechPrintRowHeight),
                   Qt::AlignLeft | Qt::AlignVCenter, texts[1]);
        // The loop header still adds the row height to y, so skipping the cells does not make the
        // next row overlap.
        continue;
      }
      x = left;
      for (int c = 0; c < 8; ++c) {
        const QRect r(x, y, TechPrintColumnWidths[c], TechPrintRowHeight);
        p.fillRect(r, Qt::white);
        p.drawRect(r);
        // Only the name column is aligned left; the ID and the prices are aligned right.
        const bool number = c == 0 || c >= 2;
        p.drawText(r.adjusted(3, 0, -3, 0), (number ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter,
                   texts[c]);
        x += TechPrintColumnWidths[c];
      }
    }
  // Footer.
  if (pageCount >= 2)
    p.drawText(QRect(left, y + 8, width, TechPrintSubTitleHeight), Qt::AlignCenter,
               QStringLiteral("- %1 -").arg(pageNo));
}

// The page count is worked out before the first page, because each footer needs to know whether
// there is more than one page.
void TFormTechListPrint::MakePages() {
  const int pages = CountPages();
  LightRep1.BeginLayout();
  StartRows();
  for (int page = 1; page <= pages; ++page)
    LightRep1.LayoutPage([this, page, pages](QPainter& p) { DrawPage(p, page, pages); });
  LightRep1.EndLayout();
}

// The shared table is closed before the form opens, so it is not held while the user reads the
// preview. A page drawn after that point would show master prices in its shop columns.
void TFormTechListPrint::Preview() {
  try {
    TFormLRPreview::Preview();
  } catch (...) {
    CloseShopTable();
    throw;
  }
  CloseShopTable();
  Dialogs().ExecForm(*this, QStringLiteral("TFormTechListPrint"));
}

// The page count is taken after the base call, and StartRows rewinds the cursor in case a layout
// pass has already used it. NewPage goes between pages, so no blank sheet comes first or last. On
// an error the table is closed and the exception goes on to the caller.
void TFormTechListPrint::Print() {
  try {
    TFormLRPreview::Print();
    const int pages = CountPages();
    LightRep1.BeginPrint();
    StartRows();
    for (int page = 1; page <= pages; ++page) {
      if (page > 1) LightRep1.NewPage();
      LightRep1.PrintPage([this, page, pages](QPainter& p) { DrawPage(p, page, pages); });
      CurrentPage = page;
    }
    LightRep1.EndPrint();
  } catch (...) {
    CloseShopTable();
    throw;
  }
  CloseShopTable();
}

// One dialog is kept for repeated use, so the parameter with the last checks remains between
// calls. If it is destroyed, QPointer turns null and a new one is made.
TTechPrintDlg* GetTechPrintDlg() {
  static QPointer<TTechPrintDlg> dialog;
  if (!dialog) {
    dialog = TCustomSmallDlg::Create<TTechPrintDlg>();
    if (auto* app = QCoreApplication::instance())
      QObject::connect(app, &QCoreApplication::aboutToQuit, dialog.data(), &QObject::deleteLater);
  }
  return dialog;
}

TFormTechListPrint* GetFormTechListPrint() {
  static QPointer<TFormTechListPrint> form;
  if (!form) {
    form = new TFormTechListPrint();
    form->Init();
    if (auto* app = QCoreApplication::instance())
      QObject::connect(app, &QCoreApplication::aboutToQuit, form.data(), &QObject::deleteLater);
  }
  return form;
}

// One handler serves both events and decides by param->Preview. It captures the title by value
// because the dialog keeps the handler after this function returns; each call replaces the earlier
// handlers. The cast relies on the dialog's parameter being a TTechPrintParam. The report keeps
// only a pointer to it, so the dialog must live as long as the report uses it.
void ExecuteTechListPrint(const QString& jobTitle, const QString& reportTitle) {
  TTechPrintDlg* dlg = GetTechPrintDlg();
  dlg->Param->Orientation = 0;
  dlg->Param->JobTitle = jobTitle;
  const auto print = [reportTitle](TVesmarCustomPrintDlg*, TVesmarPrintParam* param) {
    TFormTechListPrint* report = GetFormTechListPrint();
    report->Title = reportTitle;
    report->Param = static_cast<TTechPrintParam*>(param);
    if (param->Preview)
      report->Preview();
    else
      report->Print();
  };
  dlg->OnPreview = print;
  dlg->OnPrint = print;
  dlg->Execute();
}
