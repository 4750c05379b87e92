/*
 * Lets the staff mark past campaigns and gathers their recipients, so that a new mailing can leave
 * those customers out. SetList and Execute fill the grid, which keeps each campaign's pointer in
 * column 0 of its row. Clicks find the campaign through RowCampaign and change its Marked flag
 * directly, so the marks live on the shared campaigns and outlast a Cancel. After OK, Execute
 * walks the list under its lock and loads the recipients of the marked campaigns into FCollected.
 */
#include "mail/campaigns/VesmarDMListDlg.h"

#include "core/model/CustomerClasses.h"
#include "mail/campaigns/CampaignDialogs.h"
#include "mail/campaigns/VesmarActionDM.h"
#include "mail/campaigns/VesmarActions.h"
#include "platform/rtl/Formats.h"
#include "ui/controls/JrelStringGrid.h"
#include "ui/controls/VesmarDialogs.h"

#include <QPainter>

#include <iterator>

namespace {

constexpr TColor MarkedCampaignColor = 0x3EBBFF;

struct TDMListColumn {
  const char16_t* Title;
  int Width;
};
const TDMListColumn DMListColumns[] = {{u"", 32},     {u"日付", 100},     {u"イベント名", 200},
                                       {u"状態", 64}, {u"内容種別", 100}, {u"媒体種別", 100},
                                       {u"備考", 200}};

}  // namespace

TDMListDlg::TDMListDlg(QWidget* parent)
    : TCustomSmallDlg(parent), FCollected(std::make_unique<TCustomerList>(false)) {
  setObjectName(QStringLiteral("DMListDlg"));
  setWindowTitle(QStringLiteral("DM一覧"));
  SetHeaderText(QStringLiteral("除外するDMを選択してください"));
  resize(860, 520);
  auto* label = new QLabel(QStringLiteral("下で選択したDMを送っている顧客はDM対象から除外されます"), this);
  label->setGeometry(16, 50, 600, 20);
  GridDM = new TJrelStringGrid(this);
  GridDM->setObjectName(QStringLiteral("GridDM"));
  // The height is 520 - 76 - 33 - 8 = 403, so the grid ends at 479 and 41 pixels stay free below
  // it.
  GridDM->setGeometry(12, 76, 836, 520 - 76 - 33 - 8);
  GridDM->SetColCount(static_cast<int>(std::size(DMListColumns)));
  GridDM->SetFixedCols(0);
  GridDM->SetFixedRows(1);
  GridDM->SetRowCount(2);
  GridDM->SetOptions(GridDM->Options() | goRowSelect);
  for (int c = 0; c < GridDM->ColCount(); ++c) {
    TJrelGridColumn* column = GridDM->GridColumns().Items(c);
    column->SetCaption(QString::fromUtf16(DMListColumns[c].Title));
    column->CanEdit = false;
    GridDM->SetColWidths(c, DMListColumns[c].Width);
  }
  GridDM->GridColumns().Items(0)->SetButtonStyle(cbsCheckBox);
  GridDM->GridColumns().Items(0)->CanEdit = true;
  GridDM->OnCheckCellClick = [this](QObject*, int, int row, bool checked) {
    if (TDMAction* a = RowCampaign(row)) a->Marked = checked;
    GridDM->InvalidateGrid();
  };
  GridDM->OnMouseDown = [this](QObject*, Qt::MouseButton button, Qt::KeyboardModifiers, int x, int y) {
    int col = -1, row = -1;
    if (button == Qt::LeftButton && GridDM->MouseToCell(x, y, col, row)) ToggleRow(row);
  };
  GridDM->OnDrawCell = [this](QObject*, QPainter& canvas, int col, int row, const QRect& rect,
                              TGridDrawState state) {
    if (!(state & gdFixed)) GridDMDrawCell(canvas, col, row, rect);
  };
}

// Defined here because the header only forward-declares TCustomerList, and the unique_ptr needs
// the complete type to delete it.
TDMListDlg::~TDMListDlg() = default;

void TDMListDlg::SetList(TDMActionList* list) {
  FList = list;
  FillGrid();
}

// The pointer is read from column 0 whatever column was clicked. The blank row of an empty list
// gives nullptr too, since FillGrid clears its object.
TDMAction* TDMListDlg::RowCampaign(int row) const {
  if (row < GridDM->FixedRows() || row >= GridDM->RowCount()) return nullptr;
  return static_cast<TDMAction*>(GridDM->Objects(0, row));
}

void TDMListDlg::ToggleRow(int row) {
  TDMAction* a = RowCampaign(row);
  if (!a) return;
  a->Marked = !a->Marked;
  GridDM->SetCells(0, row, a->Marked ? QStringLiteral("1") : QStringLiteral("0"));
  GridDM->InvalidateGrid();
}

void TDMListDlg::FillGrid() {
  std::unique_lock<std::recursive_mutex> lock;
  if (FList) lock = FList->Lock();
  const int count = FList ? FList->Count() : 0;
  // One data row stays below the titles even without campaigns: 0 campaigns give 2 rows with row 1
  // blank, 3 give 4 rows with item 0 in row 1.
  GridDM->SetRowCount(std::max(1, count) + 1);
  // The objects are cleared along with the texts; otherwise the blank row of a list that has
  // become empty would still hand out its former campaign.
  for (int r = 1; r < GridDM->RowCount(); ++r)
    for (int c = 0; c < GridDM->ColCount(); ++c) {
      GridDM->SetCells(c, r, QString());
      GridDM->SetObjects(c, r, nullptr);
    }
  for (int i = 0; i < count; ++i) {
    TDMAction* a = FList->GetItem(i);
    const int r = i + 1;
    GridDM->SetObjects(0, r, a);
    GridDM->SetCells(0, r, a->Marked ? QStringLiteral("1") : QStringLiteral("0"));
    GridDM->SetCells(1, r, FormatDateTime(QStringLiteral("yyyy\"年\"mm\"月\"dd\"日\""), a->Date));
    GridDM->SetCells(2, r, a->GetCaption());
    GridDM->SetCells(3, r, GetActionStatusName(a->Status));
    GridDM->SetCells(4, r, a->DMType ? a->DMType->GetCaption() : QString());
    GridDM->SetCells(5, r, GetMediaTypeName(a->MediaType));
    GridDM->SetCells(6, r, a->Memo);
  }
  GridDM->InvalidateGrid();
}

void TDMListDlg::GridDMDrawCell(QPainter& canvas, int col, int row, const QRect& rect) {
  TDMAction* a = RowCampaign(row);
  const bool marked = a && a->Marked;
  canvas.fillRect(rect, ToQColor(marked ? MarkedCampaignColor : clWhite));
  canvas.setPen(ToQColor(clWindowText));
  // The mark is drawn from the campaign itself, and the return keeps the "1" or "0" stored in this
  // cell from being painted as text.
  if (col == 0) {
    if (marked) canvas.drawText(rect, Qt::AlignCenter, QStringLiteral("○"));
    return;
  }
  canvas.drawText(rect.adjusted(4, 0, -4, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                  GridDM->Cells(col, row));
}

bool TDMListDlg::Execute() {
  // Emptied before the dialog opens, so a Cancel leaves no customers from an earlier run.
  FCollected->Clear();
  FillGrid();
  if (ShowModal() != mrOk) return false;
  if (!FList) return true;
  // Locked only after the dialog has closed, so the list is not held while the staff chooses.
  // FCollected receives pointers to the campaigns' customers and must be used before those go.
  auto lock = FList->Lock();
  for (TDMAction* a : *FList) {
    if (!a->Marked) continue;
    GetDModuleAction()->LoadDMCustomers(a);
    for (TCustomer* c : *a->Customers()) FCollected->AddItem(c, false);
  }
  return true;
}

TDMListDlg* GetDMListDlg() { return CampaignDialogInstance<TDMListDlg>(); }
