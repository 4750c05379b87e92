// The simplified slip editor on a real folder: typed cells, the totals, the choice grids and
// the settlement of an in-shop slip.
#include "../settle/SettleMasters.h"

#include "core/model/ShopClasses.h"
#include "core/settings/VesmarEnvironments.h"
#include "platform/rtl/Colors.h"
#include "slips/editor/FormSlip.h"
#include "slips/editor/MenuSelectDlg.h"
#include "slips/editor/VesmarOffInputDlg.h"
#include "slips/editor/VesmarSlipEditorCheapFm.h"
#include "slips/settle/SlipSettlement.h"
#include "slips/storage/VesmarSlipDm.h"
#include "ui/controls/VesmarDialogs.h"

#include <QLabel>
#include <QTest>

namespace vesmar::test {
namespace {

class CheapEditorChecker : public TSlipEditorHandOver {
 public:
  bool CheckSlip(TVesmarSlip*) override {
    ++Checks;
    return Pass;
  }
  bool PayNewSlip(TVesmarSlip*) override { return true; }
  bool Pass = true;
  int Checks = 0;
};

struct CheapEditorWorld {
  CheapEditorWorld() : Masters(Folder) {
    Editor = CheapSlipEditor();
    Editor->SetHandOver(&Checker);
  }
  ~CheapEditorWorld() { FreeCheapSlipEditor(); }
  TSlipStorageFolder Folder;
  SettleMasters Masters;
  TScriptedDialogs Dialogs;
  CheapEditorChecker Checker;
  TCheapSlipEditor* Editor = nullptr;
};

TEST(CheapSlipEditorCells, TypedAmountsAreWholeYenAndOtherTextIsIgnored) {
  CheapEditorWorld w;
  auto slip = w.Masters.NewSlip(w.Folder, Date());
  slip->Items()->AddMenu(w.Masters.Goods);
  w.Editor->PrepareLayout();
  w.Editor->SetSlip(slip.get());
  TVesmarSlipItem* cut = slip->Techs()->GetItem(0);
  TVesmarSlipItem* goods = slip->Items()->GetItem(0);
  struct Row {
    int Kind, Col;
    QString Text;
    TVesmarSlipItem* Line;
    Currency Price, Off;
    int Count;
  };
  const Row rows[] = {
      {0, 2, F("1,200"), cut, Currency(1200), Currency(), 1},
      {0, 2, F("12x"), cut, Currency(1200), Currency(), 1},
      {0, 3, F("200"), cut, Currency(1200), Currency(200), 1},
      // a count from 1 to 99
      {1, 3, F("99"), goods, Currency(2000), Currency(), 99},
      {1, 3, F("0"), goods, Currency(2000), Currency(), 99},
      {1, 3, F("1"), goods, Currency(2000), Currency(), 1},
      {1, 3, F("3"), goods, Currency(2000), Currency(), 3},
      {1, 3, F("100"), goods, Currency(2000), Currency(), 3},
      {1, 5, F("1,000"), goods, Currency(2000), Currency(1000), 3},
  };
  for (const Row& row : rows) {
    // typed into the grid's cell editor
    TStringGrid* grid = row.Kind == 0 ? w.Editor->GridTech : w.Editor->GridItem;
    grid->OnSetEditText(grid, row.Col, 1, row.Text);
    EXPECT_EQ(row.Line->Price, row.Price) << row.Text.toStdString();
    EXPECT_EQ(row.Line->Off, row.Off) << row.Text.toStdString();
    EXPECT_EQ(row.Line->Count, row.Count) << row.Text.toStdString();
  }
  EXPECT_EQ(w.Editor->GridTech->Cells(2, 1), F("1,200"));
  EXPECT_EQ(w.Editor->GridTech->Cells(4, 1), F("1,000"));
  EXPECT_EQ(w.Editor->GridItem->Cells(4, 1), F("6,000"));
  EXPECT_EQ(w.Editor->GridItem->Cells(6, 1), F("5,000"));
  EXPECT_EQ(w.Editor->GridItemTotal->Cells(3, 0), F("3"));
  EXPECT_EQ(w.Editor->GridTechTotal->Cells(4, 0), F("1,000"));
  // The cell editor opens on the amount without its separators.
  QString edit = w.Editor->GridTech->Cells(2, 1);
  w.Editor->GridTech->OnGetEditText(w.Editor->GridTech, 2, 1, edit);
  EXPECT_EQ(edit, F("1200"));
}

// Typing goes into the price and discount of a technique line and the price, count and
// discount of a goods line; the row numbers, names and amounts, and the header row, take none.
TEST(CheapSlipEditorCells, OnlyPricesCountsAndDiscountsTakeTyping) {
  CheapEditorWorld w;
  auto slip = w.Masters.NewSlip(w.Folder, Date());
  slip->Items()->AddMenu(w.Masters.Goods);
  w.Editor->PrepareLayout();
  w.Editor->SetSlip(slip.get());
  const auto typable = [](TStringGrid* g, int row) {
    QString cols;
    for (int c = 0; c < g->ColCount(); ++c) {
      bool can = true;
      g->OnSelectCell(g, c, row, can);
      if (can) cols += QString::number(c);
    }
    return cols;
  };
  EXPECT_EQ(typable(w.Editor->GridTech, 1), F("23"));
  EXPECT_EQ(typable(w.Editor->GridItem, 1), F("235"));
  EXPECT_EQ(typable(w.Editor->GridTech, 0), QString());
  EXPECT_EQ(typable(w.Editor->GridItem, 0), QString());
}

// A double click on a technique line's discount asks for that line's discount; elsewhere on
// the line it asks nothing.
TEST(CheapSlipEditorCells, ADoubleClickOnTheDiscountAsksForIt) {
  CheapEditorWorld w;
  auto slip = w.Masters.NewSlip(w.Folder, Date());  // a cut of 5,000
  w.Editor->PrepareLayout();
  w.Editor->SetSlip(slip.get());
  TStringGrid* g = w.Editor->GridTech;
  g->SetCol(2);
  g->SetRow(1);
  g->OnDblClick(g);
  EXPECT_TRUE(w.Dialogs.Log().isEmpty()) << "the price column";
  Currency source;
  w.Dialogs.Push(TDialogAnswer::FormDriven([&](QDialog&) {
    TOffInputDlg* dlg = OffInputDlg();
    source = dlg->Source;
    EXPECT_FALSE(dlg->DivideTypeVisible()) << "one line: nothing to divide";
    dlg->Value = Currency(700);
    dlg->ButtonYenClick();
    return dlg->ModalResult();
  }));
  g->SetCol(3);
  ASSERT_EQ(g->Col(), 3);
  g->OnDblClick(g);
  EXPECT_EQ(w.Dialogs.Pending(), 0);
  EXPECT_EQ(source, Currency(5000));
  EXPECT_EQ(slip->Techs()->GetItem(0)->Off, Currency(700));
  EXPECT_EQ(g->Cells(4, 1), F("4,300"));
  FreeOffInputDlg();
}

// "全値引" by per cent cuts each line by the rate (the yen fraction of each cut off); in yen
// it is divided by the lines' amounts (比率) or equally (等分), the rest on the last line.
TEST(CheapSlipEditorCells, TheBulkDiscountByRateRatioOrEqualShares) {
  CheapEditorWorld w;
  struct Row {
    const char* Name;
    bool Percent;
    int Divide;  // 0 等分, 1 比率
    int Value;
    int Off1, Off2;
  };
  const Row rows[] = {
      {"10 per cent of 333 and 667", true, 1, 10, 33, 66},
      {"100 yen by the amounts", false, 1, 100, 33, 67},
      {"100 yen in equal shares", false, 0, 100, 50, 50},
  };
  for (const Row& row : rows) {
    auto slip = w.Masters.NewSlip(w.Folder, Date());
    slip->Techs()->AddMenu(w.Masters.CutMenu);
    w.Editor->PrepareLayout();
    w.Editor->SetSlip(slip.get());
    w.Editor->SetLineCell(0, 2, 1, F("333"));
    w.Editor->SetLineCell(0, 2, 2, F("667"));
    w.Dialogs.Push(TDialogAnswer::FormDriven([&](QDialog&) {
      TOffInputDlg* dlg = OffInputDlg();
      dlg->RGroupDivideTypeClick(row.Divide);
      dlg->Value = Currency(row.Value);
      if (row.Percent)
        dlg->ButtonPercentClick();
      else
        dlg->ButtonYenClick();
      return dlg->ModalResult();
    }));
    w.Editor->ButtonAllOffClick();
    EXPECT_EQ(slip->Techs()->GetItem(0)->Off, Currency(row.Off1)) << row.Name;
    EXPECT_EQ(slip->Techs()->GetItem(1)->Off, Currency(row.Off2)) << row.Name;
  }
  FreeOffInputDlg();
}

// "追加" of a technique line offers the set menus too; "削除" takes the line's approach with
// it, and no other.
TEST(CheapSlipEditorCells, AddingATechniqueOffersSetMenusAndDeletingTakesTheLinesApproach) {
  CheapEditorWorld w;
  auto slip = w.Masters.NewSlip(w.Folder, Date());
  slip->Items()->AddMenu(w.Masters.Goods);
  w.Editor->PrepareLayout();
  w.Editor->SetSlip(slip.get());
  bool setMenus = false;
  w.Dialogs.Push(TDialogAnswer::FormDriven([&](QDialog&) {
    TMenuSelectDlg* dlg = MenuSelectDlg();
    setMenus = dlg->PageControl->isTabVisible(dlg->PageControl->indexOf(dlg->PageSetMenu));
    return int(mrCancel);
  }));
  w.Editor->ButtonAddClick(0);
  EXPECT_EQ(w.Dialogs.Pending(), 0);
  EXPECT_TRUE(setMenus);
  EXPECT_EQ(slip->Techs()->Count(), 1) << "cancelled: nothing added";

  slip->Approaches()->AddMenuItem(w.Masters.CutMenu);
  slip->Approaches()->AddMenuItem(w.Masters.Goods);
  ASSERT_EQ(w.Editor->GridTech->Row(), 1);
  w.Editor->ButtonDeleteClick(0);
  EXPECT_EQ(slip->Techs()->Count(), 0);
  EXPECT_EQ(slip->Approaches()->FindByMenu(0, w.Masters.CutMenu->ID()), nullptr);
  EXPECT_NE(slip->Approaches()->FindByMenu(1, w.Masters.Goods->ID()), nullptr) << "the goods line's stays";
}

// The window's font is the setting's size (12 points where it holds none); from 12 points on
// the line columns are 10 wider.
TEST(CheapSlipEditorCells, TheFontSizeAndTheWiderColumns) {
  CheapEditorWorld w;
  const int saved = Environment->CheapSlipEditor.FontSize;
  struct Row {
    int Setting, Points, NameWidth;
  };
  for (const Row& row : {Row{0, 12, 150}, Row{11, 11, 140}, Row{12, 12, 150}, Row{14, 14, 150}}) {
    Environment->CheapSlipEditor.FontSize = row.Setting;
    TCheapSlipEditor editor;
    editor.PrepareLayout();
    EXPECT_EQ(editor.font().pointSize(), row.Points) << row.Setting;
    EXPECT_EQ(editor.GridTech->ColWidths(1), row.NameWidth) << row.Setting;
    EXPECT_EQ(editor.GridItem->ColWidths(1), row.NameWidth) << row.Setting;
  }
  Environment->CheapSlipEditor.FontSize = saved;
}

// "全値引" of the technique part starts from the technique lines' amount and leaves the goods.
TEST(CheapSlipEditorCells, TheBulkDiscountStartsFromTheTechniqueAmount) {
  CheapEditorWorld w;
  auto slip = w.Masters.NewSlip(w.Folder, Date());  // a cut of 5,000
  slip->Items()->GetItem(slip->Items()->AddMenu(w.Masters.Goods))->Count = 2;
  w.Editor->PrepareLayout();
  w.Editor->SetSlip(slip.get());
  QString source;
  w.Dialogs.Push(TDialogAnswer::FormDriven([&](QDialog&) {
    TOffInputDlg* dlg = OffInputDlg();
    source = dlg->LabelSource->text();
    EXPECT_TRUE(dlg->DivideTypeVisible()) << "a bulk discount in yen asks how to divide it";
    dlg->Value = Currency(10);
    QTest::mouseClick(dlg->ButtonPercent, Qt::LeftButton);
    return dlg->ModalResult();
  }));
  w.Editor->ButtonAllOffClick();
  EXPECT_EQ(source, F("5,000"));
  EXPECT_EQ(slip->Techs()->GetDiscountTotal(), Currency(500));
  EXPECT_EQ(slip->Items()->GetDiscountTotal(), Currency());
  FreeOffInputDlg();
}

TEST(CheapSlipEditorTotals, TaxRowsByTaxTypeAndTheChange) {
  CheapEditorWorld w;
  struct Row {
    int TaxType;
    const char* Row2;
    const char* Row3;
  };
  const Row rows[] = {{1, "小計", "消費税"}, {2, "", "(消費税)"}, {0, "小計", ""}};
  for (const Row& row : rows) {
    auto slip = w.Masters.NewSlip(w.Folder, Date());
    slip->TaxType = uint8_t(row.TaxType);
    slip->TaxRate = 0.1;
    w.Editor->PrepareLayout();
    w.Editor->SetSlip(slip.get());
    EXPECT_EQ(w.Editor->GridTotal->Cells(0, 2), QString::fromUtf8(row.Row2)) << row.TaxType;
    EXPECT_EQ(w.Editor->GridTotal->Cells(0, 3), QString::fromUtf8(row.Row3)) << row.TaxType;
    EXPECT_EQ(w.Editor->GridTotal->Cells(0, 4), U("合計")) << row.TaxType;
    if (row.TaxType == 2) { EXPECT_TRUE(w.Editor->GridTotal->Cells(1, 3).startsWith(U("（"))) << row.TaxType; }
    // Received money below the total leaves the change empty; enough shows it.
    w.Editor->EBoxReceived->setText(F("1000"));
    w.Editor->EBoxReceivedChange();
    EXPECT_TRUE(w.Editor->LabelChange->text().isEmpty()) << row.TaxType;
    w.Editor->EBoxReceived->setText(F("10,000"));
    w.Editor->EBoxReceivedChange();
    EXPECT_EQ(slip->ReceivedMoney, Currency(10000));
    EXPECT_FALSE(w.Editor->LabelChange->text().isEmpty()) << row.TaxType;
    // Exactly the amount due, typed or shown: a change of 0.
    const QString due = QString::number(qint64(slip->CashSales.ToDouble()));
    w.Editor->EBoxReceived->setText(due);
    w.Editor->EBoxReceivedChange();
    EXPECT_EQ(slip->GetChange(), Currency()) << row.TaxType;
    EXPECT_FALSE(w.Editor->LabelChange->text().isEmpty()) << row.TaxType;
    w.Editor->LabelChange->clear();
    w.Editor->ShowTotals();
    EXPECT_FALSE(w.Editor->LabelChange->text().isEmpty()) << row.TaxType;
  }
  // A slip without lines shows one empty row in each grid.
  auto empty = w.Masters.NewSlip(w.Folder, Date());
  empty->Techs()->Clear();
  w.Editor->SetSlip(empty.get());
  EXPECT_EQ(w.Editor->GridTech->RowCount(), 2);
  EXPECT_EQ(w.Editor->GridItem->RowCount(), 2);
  EXPECT_EQ(w.Editor->RowLine(0, 1), nullptr);
}

TEST(CheapSlipEditorChoices, CellsSetTheAttributesAndTheStaff) {
  CheapEditorWorld w;
  auto slip = w.Masters.NewSlip(w.Folder, Date());
  slip->VisitTypes()->GetItem(0)->SetStaff(nullptr);
  ASSERT_EQ(CurrentShop, w.Masters.Shop);
  CurrentShop->ActiveStaffList()->AddItem(w.Masters.Hanako, false);
  w.Editor->PrepareLayout();
  w.Editor->SetSlip(slip.get());
  TStringGrid* g = w.Editor->GridChoice;
  int sexRow = -1;
  for (int r = 0; r < g->RowCount(); ++r)
    if (g->Cells(0, r).startsWith(U("性"))) sexRow = r;
  ASSERT_GE(sexRow, 0);
  EXPECT_EQ(g->Cells(2, sexRow), U("女"));
  w.Editor->ChoiceCellClick(g, 2, sexRow);
  EXPECT_EQ(slip->Customer()->Sexuality, 1);
  EXPECT_TRUE(w.Editor->IsChosenCell(g, 2, sexRow));
  EXPECT_FALSE(w.Editor->IsChosenCell(g, 1, sexRow));

  TStringGrid* staff = w.Editor->GridStaff;
  EXPECT_EQ(staff->Cells(1, 0), U("山田 花子"));
  w.Editor->CBoxNamed->setChecked(true);
  w.Editor->ChoiceCellClick(staff, 1, 0);
  TVesmarSlipVisitType* vt = slip->GetFirstEnabledVisitType();
  EXPECT_EQ(vt->Staff, w.Masters.Hanako);
  EXPECT_EQ(vt->NamedStaff, w.Masters.Hanako);
  EXPECT_TRUE(w.Editor->CBoxNamed->isChecked());
}

// Two age bands, four reasons and two jobs in the master lists while a test runs.
struct CheapChoiceMasters {
  CheapChoiceMasters() {
    for (int i = 1; i <= 2; ++i) Generations.push_back(Add(GenerationList, TGeneration::NewWithID(i, QString::number(10 * (i + 1)) + U("代"))));
    for (int i = 1; i <= 4; ++i) Reasons.push_back(Add(ReasonList, TNumberedObject::NewWithID(i, QStringLiteral("動機%1").arg(i))));
    for (int i = 1; i <= 2; ++i) Jobs.push_back(Add(JobList, TNumberedObject::NewWithID(i, QStringLiteral("職業%1").arg(i))));
  }
  ~CheapChoiceMasters() {
    GenerationList->Clear();
    ReasonList->Clear();
    JobList->Clear();
  }
  template <class T>
  static T* Add(TNumberedList* list, std::unique_ptr<T> item) {
    T* raw = item.release();
    list->AddItem(raw, false);
    return raw;
  }
  std::vector<TNumberedObject*> Generations, Reasons, Jobs;
};

QStringList ChoiceRows(TStringGrid* g) {
  QStringList rows;
  for (int r = 0; r < g->RowCount(); ++r) {
    QStringList cells;
    for (int c = 0; c < g->ColCount(); ++c) cells << g->Cells(c, r).replace(F("\r\n"), QString());
    rows << cells.join(u'|');
  }
  return rows;
}

// The choice grid holds each group under its caption, four values to a row; a click on a
// cell chooses its value, and of its group that cell alone shows as chosen ("(未指定)" clears a
// reason or a job). The list boxes choose the same values and follow the grid.
TEST(CheapSlipEditorChoices, EachCellChoosesItsValueAndOnlyIt) {
  CheapEditorWorld w;
  CheapChoiceMasters m;
  CurrentShop->ActiveStaffList()->AddItem(w.Masters.Hanako, false);
  CurrentShop->ActiveStaffList()->AddItem(w.Masters.Jiro, false);
  auto slip = w.Masters.NewSlip(w.Folder, Date());
  w.Editor->PrepareLayout();
  w.Editor->SetSlip(slip.get());
  TStringGrid* g = w.Editor->GridChoice;
  EXPECT_EQ(ChoiceRows(g), (QStringList{U("種別|新規|再来||"), U("性別|男|女||"), U("年代|20代|30代||"),
                                        U("動機|(未指定)|動機1|動機2|動機3"), U("|動機4|||"), U("職業|(未指定)|職業1|職業2|")}));
  TStringGrid* staff = w.Editor->GridStaff;
  EXPECT_EQ(ChoiceRows(staff), (QStringList{U("担当者|山田 花子|佐藤 次郎||")}));

  for (TStringGrid* grid : {g, staff})
    for (int r = 0; r < grid->RowCount(); ++r)
      for (int c = 1; c < grid->ColCount(); ++c) {
        if (!grid->Objects(c, r)) continue;
        w.Editor->ChoiceCellClick(grid, c, r);
        for (int r2 = 0; r2 < grid->RowCount(); ++r2)
          for (int c2 = 1; c2 < grid->ColCount(); ++c2)
            if (grid->Objects(c2, r2) && grid->Objects(0, r2) == grid->Objects(0, r))
              EXPECT_EQ(w.Editor->IsChosenCell(grid, c2, r2), r2 == r && c2 == c)
                  << grid->Cells(c, r).toStdString() << " clicked, " << grid->Cells(c2, r2).toStdString();
      }
  // the last value of each group stays chosen
  TVesmarSlipVisitType* vt = slip->GetFirstEnabledVisitType();
  EXPECT_EQ(vt->CustomerType, w.Masters.Repeat);
  EXPECT_EQ(slip->Customer()->Sexuality, 1);
  EXPECT_EQ(slip->Generation, m.Generations[1]);
  EXPECT_EQ(slip->Reason, m.Reasons[3]);
  EXPECT_EQ(slip->Customer()->Job, m.Jobs[1]);
  EXPECT_EQ(vt->Staff, w.Masters.Jiro);
  EXPECT_EQ(w.Editor->LBoxSex->currentRow(), 1) << "the list box follows: 女";
  EXPECT_EQ(w.Editor->LBoxReason->currentRow(), 4);
  w.Editor->ChoiceCellClick(g, 1, 3);
  EXPECT_EQ(slip->Reason, nullptr) << "(未指定)";
  EXPECT_TRUE(w.Editor->IsChosenCell(g, 1, 3));

  // the list boxes: a row chooses the value of the same caption
  w.Editor->LBoxSex->setCurrentRow(0);
  EXPECT_EQ(slip->Customer()->Sexuality, 0) << "男";
  w.Editor->LBoxReason->setCurrentRow(2);
  EXPECT_EQ(slip->Reason, m.Reasons[1]);
  EXPECT_TRUE(w.Editor->IsChosenCell(g, 3, 3));

  // a click on the grid selects column 1 and on, never the caption column
  bool can = false;
  staff->OnSelectCell(staff, 1, 0, can);
  EXPECT_TRUE(can);
  EXPECT_EQ(vt->Staff, w.Masters.Hanako);
  staff->OnSelectCell(staff, 0, 0, can);
  EXPECT_FALSE(can);
}

// The grid shows the caption cells grey, the chosen values blue, the other values white and
// the empty cells dark, with a line under the last row of each group.
TEST(CheapSlipEditorChoices, TheGridShowsTheChosenValuesAndTheGroups) {
  CheapEditorWorld w;
  CheapChoiceMasters m;
  auto slip = w.Masters.NewSlip(w.Folder, Date());
  slip->Reason = m.Reasons[0];
  w.Editor->PrepareLayout();
  w.Editor->SetSlip(slip.get());
  TStringGrid* g = w.Editor->GridChoice;
  g->resize(g->minimumWidth(), g->RowCount() * (g->RowHeights(0) + 1) + 20);
  const QImage image = g->viewport()->grab().toImage();
  const QColor key = ToQColor(0x00E0E0E0), chosen = ToQColor(0x00FFD8B0), value = Qt::white, empty = ToQColor(0x808080);
  struct Cell {
    int Col, Row;
    QColor Back;
    bool Line;
  };
  const Cell cells[] = {
      {0, 1, key, false},    {1, 0, value, true},  {2, 0, chosen, true}, {3, 0, empty, true},
      {1, 3, value, false},  {2, 3, chosen, false}, {1, 4, value, true}, {2, 4, empty, true},
      {1, 5, chosen, false}, {2, 5, value, false},  {0, 4, key, false},
  };
  for (const Cell& c : cells) {
    const QRect rect = g->CellRect(c.Col, c.Row);
    ASSERT_TRUE(image.rect().contains(rect.bottomRight())) << c.Col << ',' << c.Row;
    EXPECT_EQ(image.pixelColor(rect.left() + 2, rect.top() + 2), c.Back) << c.Col << ',' << c.Row;
    EXPECT_EQ(image.pixelColor(rect.left() + 2, rect.bottom()) == QColor(Qt::black), c.Line) << c.Col << ',' << c.Row;
  }
}

TEST(CheapSlipEditorCustomer, AnIDTheShopDoesNotHoldIsRefused) {
  CheapEditorWorld w;
  auto slip = w.Masters.NewSlip(w.Folder, Date());
  w.Editor->PrepareLayout();
  w.Editor->SetSlip(slip.get());
  w.Dialogs.Push(TDialogAnswer::Message(mrOk));
  w.Editor->EBoxCustomerID->setText(F("404"));
  w.Editor->EBoxCustomerIDEnter();
  EXPECT_EQ(slip->Customer()->ID(), 25);
  EXPECT_EQ(w.Editor->EBoxCustomerID->text(), F("25"));
  EXPECT_EQ(w.Dialogs.Pending(), 0);
  // No number at all (0) asks nothing and keeps the customer.
  w.Editor->EBoxCustomerID->setText(F("0"));
  w.Editor->EBoxCustomerIDEnter();
  EXPECT_EQ(slip->Customer()->ID(), 25);
  EXPECT_EQ(w.Dialogs.Log().size(), 1);
}

// The caption names a stored slip by its number (1 and on), else a new one.
TEST(CheapSlipEditorCustomer, TheCaptionNamesAStoredSlip) {
  CheapEditorWorld w;
  auto slip = w.Masters.NewSlip(w.Folder, Date());
  w.Editor->PrepareLayout();
  w.Editor->SetSlip(slip.get());
  for (const auto& [id, caption] : {std::pair{-1, U("新規伝票")}, std::pair{0, U("新規伝票")}, std::pair{1, U("伝票番号:1")},
                                    std::pair{12, U("伝票番号:12")}}) {
    slip->SetID(id);
    w.Editor->ShowCustomer();
    EXPECT_EQ(w.Editor->windowTitle(), caption) << id;
  }
}

TEST(CheapSlipEditorSettle, ARefusalKeepsTheWindowOpenAndAnInShopSlipSettlesInOneStep) {
  CheapEditorWorld w;
  auto slip = w.Masters.NewSlip(w.Folder, Date());
  slip->SetStatus(1);
  TDModuleSlip* dm = GetDModuleSlip();
  const int inShopID = dm->SaveSlip(slip.get(), true);
  ASSERT_GT(inShopID, 0);

  w.Checker.Pass = false;
  w.Dialogs.Push(TDialogAnswer::FormDriven([&](QDialog& form) {
    auto& ed = static_cast<TCheapSlipEditor&>(form);
    QTest::mouseClick(ed.ButtonOK, Qt::LeftButton);
    EXPECT_EQ(ed.ModalResult(), int(mrNone)) << "the checker stopped the settlement";
    EXPECT_EQ(slip->ID(), inShopID);
    w.Checker.Pass = true;
    QTest::mouseClick(ed.ButtonOK, Qt::LeftButton);
    return ed.ModalResult();
  }));
  ASSERT_TRUE(w.Editor->Execute(slip.get()));
  EXPECT_EQ(w.Checker.Checks, 2);
  EXPECT_EQ(slip->ID(), -1);
  EXPECT_EQ(w.Editor->InShopSlipID(), inShopID);
  // The editor has deleted nothing: the visit is still in the shop until the settlement.
  EXPECT_EQ(w.Folder.Value(F("SELECT COUNT(*) FROM _Slip WHERE SlipID=?"), {inShopID}).toInt(), 1);

  const TSettleResult settled = SettleInShopSlip(slip.get(), nullptr, w.Editor->InShopSlipID());
  ASSERT_TRUE(settled.Ok()) << settled.Error.toStdString();
  EXPECT_EQ(w.Folder.Value(F("SELECT COUNT(*) FROM _Slip WHERE SlipID=?"), {inShopID}).toInt(), 0);
  EXPECT_EQ(w.Folder.Value(F("SELECT COUNT(*) FROM Slip WHERE SlipID=?"), {settled.SettledID}).toInt(), 1);
}

// "精算" moves only an in-shop slip (waiting or in treatment) out of its number; a new slip
// and a settled one being corrected keep theirs.
TEST(CheapSlipEditorSettle, OnlyAnInShopSlipLeavesItsNumber) {
  CheapEditorWorld w;
  struct Row {
    int Status, ID, KeptID, InShopID;
  };
  for (const Row& row : {Row{0, -1, -1, -1}, Row{1, 7, -1, 7}, Row{2, 8, -1, 8}, Row{3, 9, 9, -1}, Row{4, 10, 10, -1}}) {
    auto slip = w.Masters.NewSlip(w.Folder, Date());
    slip->SetStatus(uint8_t(row.Status));
    slip->SetID(row.ID);
    w.Dialogs.Push(TDialogAnswer::FormDriven([&](QDialog& form) {
      auto& ed = static_cast<TCheapSlipEditor&>(form);
      ed.ButtonOKClick();
      return ed.ModalResult();
    }));
    ASSERT_TRUE(w.Editor->Execute(slip.get())) << row.Status;
    EXPECT_EQ(slip->ID(), row.KeptID) << row.Status;
    EXPECT_EQ(w.Editor->InShopSlipID(), row.InShopID) << row.Status;
  }
}

}  // namespace
}  // namespace vesmar::test
