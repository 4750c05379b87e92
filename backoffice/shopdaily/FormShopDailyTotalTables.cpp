// The technique and retail tables of the shop daily total: by category (grouped by visit
// type, with a "合計" row per visit type), by menu (grouped by visit type and category) and
// by set menu (technique only). Amounts pass through the tax display conversion, except the
// set-menu amounts and the purchase amounts of the menu rows, which show as stored.
#include "backoffice/shopdaily/FormShopDailyTotal.h"

#include "backoffice/shopdaily/ShopDailyMenuData.h"
#include "core/model/MenuClasses.h"
#include "core/model/ShopClasses.h"
#include "core/model/TaxRules.h"
#include "core/settings/VesmarEnvironments.h"
#include "platform/rtl/Formats.h"
#include "ui/controls/StringGrid.h"

#include <QFontMetrics>

#include <map>

namespace {

// Marks the column 1 objects of subtotal rows; MakePseudoCategory sets it and FindSubtotalRow
// recognises the rows by it.
constexpr int kPseudoID = -99;

QString Whole(double value) { return FormatFloat(QStringLiteral(",0"), value); }
// The factor of 100 is applied here, so 3 of 8 shows as 37.5%. A zero or negative divisor gives
// "-" instead of a division.
QString Percent(double value, double divisor) {
  if (divisor <= 0) return QStringLiteral("-");
  return FormatFloat(QStringLiteral("0.0%"), value / divisor * 100.0);
}
QString Average(double amount, int count) { return count > 0 ? Whole(amount / count) : QStringLiteral("-"); }

// Kind 0 takes the technique list, any other value the retail list. The callers test the result
// for null before walking it.
TVesmarCategoryList* CategoriesOf(const TVisitType* v, int kind) {
  return kind == 0 ? v->TechCategories() : v->ItemCategories();
}

// Count, sales and cost of one visit type, with the amounts already converted by LookUpVisitType.
// They serve as the divisors of the ratio columns and as the figures of the subtotal rows; the
// zero defaults make those ratios show "-".
struct TVisitTypeSums {
  int Count = 0;
  double Sales = 0;
  double Cost = 0;
};

}  // namespace

// Scans column 1 below the header and compares pointers, not IDs, so the caller must pass the same
// object that was put into the grid. Returns -1 when there is no match.
int TFormShopDailyTotal::FindObjectRow(TStringGrid* grid, const void* object) const {
  // Cleared cells hold a null object, so without this test a null argument would match the first
  // blank row.
  if (!object) return -1;
  for (int r = 1; r < grid->RowCount(); ++r)
    if (grid->Objects(1, r) == object) return r;
  return -1;
}

// Finds a visit type's subtotal row by the pseudo ID and the visit type ID. Column 1 must hold
// categories or null, because the object is cast unchecked; the set menu table keeps set menus
// there, so this lookup does not fit that grid.
int TFormShopDailyTotal::FindSubtotalRow(TStringGrid* grid, int visitTypeID) const {
  for (int r = 1; r < grid->RowCount(); ++r) {
    const auto* c = static_cast<const TVesmarCategory*>(grid->Objects(1, r));
    if (c && c->ID() == kPseudoID && c->VisitType && c->VisitType->ID() == visitTypeID) return r;
  }
  return -1;
}

namespace {

// A subtotal row's object: a category of the visit type with ID -99, kept by the page.
TVesmarCategory* MakePseudoCategory(TNumberedList* owner, TVisitType* visitType) {
  std::unique_ptr<TVesmarCategory> c = TVesmarCategory::NewWithVisitType(visitType);
  c->SetID(kPseudoID);
  c->SetCaption(QStringLiteral("合計"));
  TVesmarCategory* raw = c.release();
  // From here the page's list owns the object and the grid cells hold just the raw pointer. The
  // list must therefore not be emptied while a lookup such as FindSubtotalRow may still read those
  // cells.
  owner->Insert(owner->Count(), raw);  // several share the ID: no check by ID
  return raw;
}

// The visit type's count, converted sales and converted cost from the totals (0 when absent).
TVisitTypeSums LookUpVisitType(const TMenuGroupTotals& totals, int visitTypeID, const TShopDailyRange& range) {
  TVisitTypeSums s;
  // The stored sum of the visit type is converted once, rather than adding up converted rows, so a
  // subtotal can differ from the sum of its rows by rounding.
  if (const TMenuGroupTotal* t = FindGroupTotal(totals, visitTypeID)) {
    s.Count = t->Count;
    s.Sales = PriceForTaxMode(range.PeriodTaxType, range.TaxMode, t->Sales, range.PeriodTaxRate).ToExtended();
    s.Cost = PriceForTaxMode(range.PeriodTaxType, range.TaxMode, t->Cost, range.PeriodTaxRate).ToExtended();
  }
  return s;
}

}  // namespace

// Works in three steps: plan and write the caption rows with their objects, fill the category
// figures by finding each row through its object, then fill the subtotal rows. The objects must be
// in the grid before either lookup runs.
void TFormShopDailyTotal::FillCategoryTable(TStringGrid* grid, int kind) {
  const bool materialCost = Environment->ShopDailyTotal.ShowMaterialCost;
  // The rates are read from the main INI file, opened once for the fill when they show.
  const std::unique_ptr<TIniFile> ini = materialCost ? Environment->CreateIniFile() : nullptr;
  // Each of the three fills leaves its own Tag on the grid: 0 here, 1 for the menu table, 2 for
  // the set menu table.
  grid->setProperty("Tag", 0);
  // Drops the old texts and object pointers at the old size; the second clear, after resizing,
  // covers the cells of the new size.
  ClearShopDailyGrid(grid);
  const TMenuKind menuKind = kind == 0 ? TMenuKind::Tech : TMenuKind::Item;
  const int baseCols = kind == 0 ? 7 : 9;
  // The material cost column, when shown, comes last: index 7 for technique, 9 for retail. The
  // header and the cell at cols - 1 both rely on that.
  const int cols = baseCols + (materialCost ? 1 : 0);
  grid->SetColCount(cols);

  // The rows first, so that the lookups below find them.
  struct TRowEntry {
    int Row;
    QString Text0, Text1;
    void *Object0, *Object1;
  };
  std::vector<TRowEntry> rows;
  int row = 1;
  if (VisitTypeList)
    for (TVisitType* v : *VisitTypeList) {
      // The visit type caption is held back until its first row is known. Two enabled categories
      // give three rows, with the caption beside the first category; a visit type with none gives
      // one row, with the caption beside 合計.
      TRowEntry first{row, v->GetCaption(), QString(), v, nullptr};
      bool firstWritten = false;
      if (TVesmarCategoryList* list = CategoriesOf(v, kind))
        for (TVesmarCategory* c : *list) {
          if (!c->GetEnabled()) continue;
          if (!firstWritten) {
            first.Text1 = c->GetCaption();
            first.Object1 = c;
            rows.push_back(first);
            firstWritten = true;
          } else {
            rows.push_back({row, QString(), c->GetCaption(), nullptr, c});
          }
          ++row;
        }
      TVesmarCategory* pseudo = MakePseudoCategory(PseudoRows, v);
      if (!firstWritten)
        rows.push_back({row, v->GetCaption(), QStringLiteral("合計"), v, pseudo});
      else
        rows.push_back({row, QString(), QStringLiteral("合計"), nullptr, pseudo});
      ++row;
    }
  // Keeps one blank body row under the fixed header when there are no visit types.
  grid->SetRowCount(row > 1 ? row : 2);
  grid->SetFixedCols(2);
  grid->SetFixedRows(1);
  grid->SetColWidths(0, 100);
  grid->SetColWidths(1, 100);
  grid->SetColWidths(2, grid->DefaultColWidth());
  ClearShopDailyGrid(grid);
  for (const TRowEntry& e : rows) {
    grid->SetCells(0, e.Row, e.Text0);
    grid->SetObjects(0, e.Row, e.Object0);
    grid->SetCells(1, e.Row, e.Text1);
    grid->SetObjects(1, e.Row, e.Object1);
  }
  QStringList header{"来店種別", "分類名", kind == 0 ? "件数" : "個数", "売上", "平均単価",
                     kind == 0 ? "件数比率" : "個数比率", "売上比率"};
  if (kind == 1) header << QStringLiteral("仕入額") << QStringLiteral("粗利額");
  if (materialCost) header << QStringLiteral("材料費");
  for (int c = 0; c < header.size(); ++c) grid->SetCells(c, 0, header[c]);

  const TShopDailyRange range = Range();
  const int staffID = Staff ? Staff->ID() : 0;
  // One statement gives both the visit-type totals and the category rows.
  const TMenuCrossTotals cross = ComputeVisitTypeCategoryTotals(range, menuKind, staffID);
  // Taken from all the cross totals before any category is skipped below, so amounts without a row
  // of their own still count in the subtotals and divisors.
  const TMenuGroupTotals visitTotals = SumByVisitType(cross);
  const TVesmarCategoryList* global = kind == 0 ? TechCategoryList : ItemCategoryList;
  for (const TMenuGroupTotal& t : SumByID(cross, true)) {
    TVesmarCategory* category = global ? global->FindByID(t.ID) : nullptr;
    // The lookup by ID gives the master object, and the row is found because the visit type's list
    // holds that same object. A disabled category has no row and is skipped.
    const int r = category ? FindObjectRow(grid, category) : -1;
    if (r < 0) continue;
    // A category without a visit type gets zero sums, so both its ratios show "-".
    const TVisitTypeSums vt =
        category->VisitType ? LookUpVisitType(visitTotals, category->VisitType->ID(), range) : TVisitTypeSums{};
    const double sales = PriceForTaxMode(PeriodTaxType, TaxMode, t.Sales, PeriodTaxRate).ToExtended();
    const double cost = PriceForTaxMode(PeriodTaxType, TaxMode, t.Cost, PeriodTaxRate).ToExtended();
    grid->SetCells(2, r, Whole(t.Count));
    grid->SetCells(3, r, Whole(sales));
    grid->SetCells(4, r, Average(sales, t.Count));
    grid->SetCells(5, r, Percent(t.Count, vt.Count));
    grid->SetCells(6, r, Percent(sales, vt.Sales));
    if (kind == 1) {
      grid->SetCells(7, r, Whole(cost));
      grid->SetCells(8, r, Whole(sales - cost));
    }
    // The rate is applied to the converted sales. The INI file was opened under the same flag, so
    // the pointer is set whenever this line runs.
    if (materialCost) grid->SetCells(cols - 1, r, Whole(sales * GetMaterialCostRate(*ini, t.ID, kind)));
  }
  if (VisitTypeList)
    for (TVisitType* v : *VisitTypeList) {
      const int r = FindSubtotalRow(grid, v->ID());
      // A visit type without any totals keeps its 合計 row with the figures blank.
      if (r < 0 || !FindGroupTotal(visitTotals, v->ID())) continue;
      const TVisitTypeSums vt = LookUpVisitType(visitTotals, v->ID(), range);
      grid->SetCells(2, r, Whole(vt.Count));
      grid->SetCells(3, r, Whole(vt.Sales));
      // Unlike the category rows, a zero count leaves this cell empty instead of "-". The ratio
      // and material cost cells of a subtotal row are not written either.
      grid->SetCells(4, r, vt.Count > 0 ? Whole(vt.Sales / vt.Count) : QString());
      if (kind == 1) {
        grid->SetCells(7, r, Whole(vt.Cost));
        grid->SetCells(8, r, Whole(vt.Sales - vt.Cost));
      }
    }
  grid->InvalidateGrid();
}

// Collects the sold menus under their categories, counts the rows, sizes the grid, then writes the
// blocks. The counting and writing loops must skip empty categories and add total rows by the same
// rules, or rows would fall outside the grid or stay blank.
void TFormShopDailyTotal::FillMenuTable(TStringGrid* grid, int kind) {
  // The enabled categories of every visit type, in order, each with the menus that sold.
  struct TMenuFigures {
    TVesmarMenuItem* Menu;
    int Count;
    double Amount;
  };
  struct TCategoryCopy {
    TVisitType* VisitType;
    TVesmarCategory* Category;
    std::vector<TMenuFigures> Menus;
  };
  std::vector<TCategoryCopy> copies;
  std::map<const TVesmarCategory*, size_t> copyOf;
  if (VisitTypeList)
    for (TVisitType* v : *VisitTypeList)
      if (TVesmarCategoryList* list = CategoriesOf(v, kind))
        for (TVesmarCategory* c : *list)
          if (c->GetEnabled()) {
            // Stores the index the next push_back will fill. An index stays valid while the vector
            // grows, which a pointer to an element would not.
            copyOf.emplace(c, copies.size());
            copies.push_back({v, c, {}});
          }
  grid->setProperty("Tag", 1);
  ClearShopDailyGrid(grid);

  const TMenuKind menuKind = kind == 0 ? TMenuKind::Tech : TMenuKind::Item;
  const TShopDailyRange range = Range();
  const int staffID = Staff ? Staff->ID() : 0;
  const TMenuCrossTotals cross = ComputeVisitTypeMenuTotals(range, menuKind, staffID);
  const TMenuGroupTotals visitTotals = SumByVisitType(cross);
  const TVesmarMenuList* menus = kind == 0 ? TechMenuList : ItemMenuList;
  for (const TMenuGroupTotal& t : SumByID(cross, false)) {
    TVesmarMenuItem* menu = menus ? menus->FindByID(t.ID) : nullptr;
    if (!menu || !menu->Category()) continue;
    const auto it = copyOf.find(menu->Category());
    // A menu whose category is disabled or not listed gets no row, but its amounts remain in
    // visitTotals and so in the total row and the ratios.
    if (it == copyOf.end()) continue;
    copies[it->second].Menus.push_back(
        {menu, t.Count, static_cast<double>(PriceForTaxMode(PeriodTaxType, TaxMode, t.Sales, PeriodTaxRate).ToExtended())});
  }

  // Count the rows first: every category with menus, plus one total row per block.
  int rowCount = 1;
  const TVisitType* counted = nullptr;
  for (const TCategoryCopy& c : copies) {
    if (c.Menus.empty()) continue;
    if (c.VisitType != counted) {
      // A change of visit type adds the total row of the block just ended; the last block's is
      // added after the loop. Visit type A with categories of 2 and 3 menus and B with 1 menu give
      // 1 + 5 + 1 + 1 + 1 = 9 rows, header included.
      if (counted) ++rowCount;
      counted = c.VisitType;
    }
    rowCount += static_cast<int>(c.Menus.size());
  }
  if (counted) ++rowCount;
  const int cols = kind == 0 ? 9 : 11;
  grid->SetColCount(cols);
  grid->SetRowCount(rowCount > 1 ? rowCount : 2);
  grid->SetFixedCols(2);
  grid->SetFixedRows(1);
  ClearShopDailyGrid(grid);

  const QFontMetrics metrics(grid->font());
  int width1 = 100, width3 = 100;
  int row = 1;
  const TVisitType* open = nullptr;
  TVisitTypeSums vt;
  // Reads row, open and vt by reference and moves row on, so it must run before open and vt change
  // to the next visit type.
  auto writeTotal = [&] {
    grid->SetCells(1, row, QStringLiteral("合計"));
    grid->SetObjects(1, row, MakePseudoCategory(PseudoRows, const_cast<TVisitType*>(open)));
    grid->SetCells(4, row, Whole(vt.Count));
    grid->SetCells(5, row, Whole(vt.Sales));
    grid->SetCells(6, row, Average(vt.Sales, vt.Count));
    if (kind == 1) {
      // The block's purchase is the converted cost from the totals, while the menu rows multiply
      // the menu's own cost by the count, so the rows need not add up to it.
      grid->SetCells(9, row, Whole(vt.Cost));
      grid->SetCells(10, row, Whole(vt.Sales - vt.Cost));
    }
    ++row;
  };
  for (const TCategoryCopy& c : copies) {
    if (c.Menus.empty()) continue;
    if (c.VisitType != open) {
      if (open) writeTotal();
      open = c.VisitType;
      grid->SetCells(0, row, open->GetCaption());
      grid->SetObjects(0, row, const_cast<TVisitType*>(open));
      vt = LookUpVisitType(visitTotals, open->ID(), range);
    }
    // The master category stands for its block (it outlives the grid, unlike a copy).
    grid->SetCells(1, row, c.Category->GetCaption());
    // Set on the first row of the category's block, so FindObjectRow returns that row; the block's
    // other rows have no object in column 1.
    grid->SetObjects(1, row, c.Category);
    width1 = std::max(width1, metrics.horizontalAdvance(c.Category->GetCaption() + QStringLiteral("  ")));
    for (const TMenuFigures& m : c.Menus) {
      grid->SetCells(2, row, QString::number(m.Menu->ID()));
      grid->SetCells(3, row, m.Menu->GetCaption());
      width3 = std::max(width3, metrics.horizontalAdvance(m.Menu->GetCaption() + QStringLiteral("  ")));
      grid->SetCells(4, row, Whole(m.Count));
      grid->SetCells(5, row, Whole(m.Amount));
      grid->SetCells(6, row, Average(m.Amount, m.Count));
      grid->SetCells(7, row, Percent(m.Count, vt.Count));
      grid->SetCells(8, row, Percent(m.Amount, vt.Sales));
      if (kind == 1) {
        // With a cost of 500, a count of 3 and sales of 4,000, the purchase is 1,500 and the gross
        // profit 2,500.
        const double purchase = m.Menu->Cost.ToExtended() * m.Count;
        grid->SetCells(9, row, Whole(purchase));
        grid->SetCells(10, row, Whole(m.Amount - purchase));
      }
      ++row;
    }
  }
  // The loop writes a total when the next visit type starts, which never happens for the last
  // block.
  if (open) writeTotal();

  QStringList header{"来店種別", "分類名", "ID", "メニュー項目", kind == 0 ? "件数" : "個数", "売上", "平均単価",
                     kind == 0 ? "件数比率" : "個数比率", "売上比率"};
  if (kind == 1) header << QStringLiteral("仕入額") << QStringLiteral("粗利額");
  // The header has to follow the last clear, which empties row 0 as well.
  for (int c = 0; c < header.size(); ++c) grid->SetCells(c, 0, header[c]);
  grid->SetColWidths(0, 100);
  grid->SetColWidths(1, width1);
  grid->SetColWidths(2, 64);
  grid->SetColWidths(3, width3);
  for (int c = 4; c < cols; ++c) grid->SetColWidths(c, 80);
  grid->InvalidateGrid();
}

// Goes through the totals twice: first for the overall sums and the number of rows, then to write
// them. There is no visit type grouping and no total row.
void TFormShopDailyTotal::FillSetMenuTable(TStringGrid* grid) {
  grid->setProperty("Tag", 2);
  ClearShopDailyGrid(grid);
  grid->SetColCount(7);
  grid->SetFixedCols(2);
  const QStringList header{"ID", "名称", "件数", "売上", "平均単価", "件数比率", "売上比率"};
  const TMenuGroupTotals totals = ComputeSetMenuTotals(Range(), Staff ? Staff->ID() : 0);
  double allCount = 0, allSales = 0;
  int listed = 0;
  for (const TMenuGroupTotal& t : totals) {
    // Sets missing from the master list are included in the sums but not listed. With counts of 6
    // and 2 where the second set is missing, the one row shows 75.0%.
    allCount += t.Count;
    allSales += t.Sales.ToExtended();
    // Uses the same test as the writing loop below, so the row count matches the rows written.
    if (SetMenuList && SetMenuList->FindByID(t.ID)) ++listed;
  }
  grid->SetRowCount(listed > 0 ? listed + 1 : 2);
  grid->SetFixedRows(1);
  ClearShopDailyGrid(grid);
  for (int c = 0; c < header.size(); ++c) grid->SetCells(c, 0, header[c]);
  const QFontMetrics metrics(grid->font());
  int width1 = 100;
  int row = 1;
  for (const TMenuGroupTotal& t : totals) {
    TVesmarSetMenu* set = SetMenuList ? SetMenuList->FindByID(t.ID) : nullptr;
    if (!set) continue;
    const double sales = t.Sales.ToExtended();
    grid->SetCells(0, row, QString::number(set->ID()));
    grid->SetCells(1, row, set->GetCaption());
    grid->SetObjects(0, row, set);
    // The set menu is also kept in column 1, the column FindObjectRow searches.
    grid->SetObjects(1, row, set);
    grid->SetCells(2, row, Whole(t.Count));
    grid->SetCells(3, row, Whole(sales));
    grid->SetCells(4, row, Average(sales, t.Count));
    grid->SetCells(5, row, Percent(t.Count, allCount));
    grid->SetCells(6, row, Percent(sales, allSales));
    width1 = std::max(width1, metrics.horizontalAdvance(set->GetCaption() + QStringLiteral("ww")));
    ++row;
  }
  grid->SetColWidths(0, 64);
  grid->SetColWidths(1, width1);
  for (int c = 2; c < 7; ++c) grid->SetColWidths(c, 80);
  grid->InvalidateGrid();
}
