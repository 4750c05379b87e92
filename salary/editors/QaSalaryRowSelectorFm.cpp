#include "salary/editors/QaSalaryRowSelectorFm.h"

#include "salary/editors/EditorControls.h"
#include "ui/controls/VesmarDialogs.h"

#include <QActionGroup>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QSplitter>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

int TQaSalaryRowSelector::SortColumn = -1;
bool TQaSalaryRowSelector::SortDescending = false;

namespace {

constexpr int kRowRole = Qt::UserRole + 1;

// Items compared by the sorted column's text without regard to case.
class TRowItem : public QTreeWidgetItem {
 public:
  using QTreeWidgetItem::QTreeWidgetItem;
  bool operator<(const QTreeWidgetItem& other) const override {
    const int column = treeWidget() ? treeWidget()->sortColumn() : 0;
    return text(column).compare(other.text(column), Qt::CaseInsensitive) < 0;
  }
};

QIcon RowIcon(const QStyle* style, const TQaSalaryRow* row) {
  // One picture per row kind; a hand-entered amount has its own, a deduction another.
  if (row->RowType == srAmount && row->CalcType == scDeduction) return style->standardIcon(QStyle::SP_ArrowDown);
  switch (row->RowType) {
    case srBlank: return style->standardIcon(QStyle::SP_FileIcon);
    case srHeading: return style->standardIcon(QStyle::SP_DirIcon);
    case srTotal: return style->standardIcon(QStyle::SP_DialogApplyButton);
    default:
      return style->standardIcon(row->ValueType == svManual ? QStyle::SP_FileDialogDetailedView
                                                            : QStyle::SP_FileDialogContentsView);
  }
}

}  // namespace

TQaSalaryRowSelector::TQaSalaryRowSelector(QWidget* parent) : TCustomSmallDlg(parent) {
  setObjectName(QStringLiteral("QaSalaryRowSelector"));
  setWindowTitle(QStringLiteral("明細行の選択"));
  SetHeaderText(QStringLiteral("明細行を選択してください"));
  resize(560, 460);
  auto* body = new QWidget;
  auto* v = new QVBoxLayout(body);
  v->setContentsMargins(8, 4, 8, 4);
  auto* top = new QHBoxLayout;
  ButtonViewType = MakeEditorButton(body, "ButtonViewType", QStringLiteral("表示"), QString());
  top->addStretch();
  top->addWidget(ButtonViewType);
  v->addLayout(top);
  PopupViewType = new QMenu(this);
  auto* views = new QActionGroup(PopupViewType);
  static const char16_t* const kViews[4] = {u"大きいアイコン", u"小さいアイコン", u"並べて表示", u"詳細"};
  for (int i = 0; i < 4; ++i) {
    QAction* a = PopupViewType->addAction(QString::fromUtf16(kViews[i]));
    a->setCheckable(true);
    a->setData(i);
    a->setChecked(i == 3);
    views->addAction(a);
    connect(a, &QAction::triggered, this, [this, i] {
      // Icon sizes for the icon views; the detail view shows the columns.
      ListVRows->setIconSize(i == 0 ? QSize(32, 32) : QSize(16, 16));
      ListVRows->header()->setVisible(i == 3);
    });
  }
  ButtonViewType->OnClick = [this](QObject*) {
    PopupViewType->popup(ButtonViewType->mapToGlobal(ButtonViewType->rect().bottomLeft()));
  };

  SplitterSlips = new QSplitter(body);
  SplitterSlips->setObjectName(QStringLiteral("SplitterSlips"));
  ListVSlips = new QListWidget(SplitterSlips);
  ListVSlips->setObjectName(QStringLiteral("ListVSlips"));
  ListVSlips->setViewMode(QListView::IconMode);
  ListVSlips->setResizeMode(QListView::Adjust);
  ListVSlips->setMovement(QListView::Static);
  ListVRows = new QTreeWidget(SplitterSlips);
  ListVRows->setObjectName(QStringLiteral("ListVRows"));
  ListVRows->setRootIsDecorated(false);
  ListVRows->setSelectionMode(QAbstractItemView::ExtendedSelection);
  ListVRows->setSelectionBehavior(QAbstractItemView::SelectRows);
  ListVRows->setEditTriggers(QAbstractItemView::NoEditTriggers);
  ListVRows->setHeaderLabels({QStringLiteral("項目名"), QStringLiteral("摘要"), QStringLiteral("金額")});
  ListVRows->setColumnWidth(0, 160);
  ListVRows->setColumnWidth(1, 120);
  ListVRows->setColumnWidth(2, 80);
  ListVRows->header()->setSectionsClickable(true);
  SplitterSlips->addWidget(ListVSlips);
  SplitterSlips->addWidget(ListVRows);
  SplitterSlips->setStretchFactor(1, 1);
  v->addWidget(SplitterSlips, 1);
  LabelRowInfo = new QLabel(body);
  LabelRowInfo->setObjectName(QStringLiteral("LabelRowInfo"));
  LabelRowInfo->setWordWrap(true);
  LabelRowInfo->setMinimumHeight(48);
  v->addWidget(LabelRowInfo);
  SetBodyWidget(body);
  ButtonOK->setToolTip(QStringLiteral("内容がよければ押してください。\r\nテンプレートが保存されます。"));
  ButtonCancel->setToolTip(QStringLiteral("データの編集を取り消す場合に押してください。\r\nこのテンプレートは保存されません。"));

  connect(ListVSlips, &QListWidget::currentItemChanged, this, [this](QListWidgetItem* item) { ListVSlipsChange(item); });
  connect(ListVRows, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) { ListVRowsChange(item); });
  connect(ListVRows->header(), &QHeaderView::sectionClicked, this, [this](int column) { ListVRowsColumnClick(column); });
}

bool TQaSalaryRowSelector::ExecuteLibrary(TQaSalaryRowList* rows) {
  SetRows(rows);
  SetMode(1);
  return Execute();
}

bool TQaSalaryRowSelector::ExecuteTemplates(TQaSalarySlipList* templates) {
  SetTemplates(templates);
  SetMode(2);
  return Execute();
}

bool TQaSalaryRowSelector::Execute() {
  if (ShowModal() != mrOk) return false;
  CollectSelection();
  return true;
}

void TQaSalaryRowSelector::SetMode(int mode) {
  if (mode == 0) mode = FShownRows && FShownTemplates ? 2 : 1;
  FSelectorMode = mode;
  ListVSlips->setVisible(mode == 2);
  SplitterSlips->setSizes(mode == 2 ? QList<int>{97, 400} : QList<int>{0, 500});
  SplitterSlips->setEnabled(true);
}

void TQaSalaryRowSelector::SetRows(TQaSalaryRowList* rows) {
  FShownRows = rows;
  FillRows();
}

void TQaSalaryRowSelector::FillRows() {
  ListVRows->setUpdatesEnabled(false);
  ListVRows->clear();
  if (FShownRows)
    for (int i = 0; i < FShownRows->Count(); ++i) {
      TQaSalaryRow* row = FShownRows->GetItem(i);
      auto* item = new TRowItem(ListVRows);
      item->setText(0, row->RowType == srBlank ? QStringLiteral("( 空行 )") : row->Caption);
      item->setText(1, row->GetDescription(false));
      if (row->RowType == srAmount)
        item->setText(2, GetSalaryValueTypeName(row->ValueType));
      else if (row->RowType == srTotal)
        item->setText(2, GetSalaryValueTypeName(row->TotalValueType));
      item->setData(0, kRowRole, QVariant::fromValue(static_cast<void*>(row)));
      item->setIcon(0, RowIcon(style(), row));
    }
  SortRows();
  ListVRows->setUpdatesEnabled(true);
  ListVRows->setCurrentItem(nullptr);
  ListVRows->clearSelection();
  ListVRowsChange(nullptr);
}

void TQaSalaryRowSelector::SortRows() {
  if (SortColumn < 0 || SortColumn >= ListVRows->columnCount()) return;
  ListVRows->sortItems(SortColumn, SortDescending ? Qt::DescendingOrder : Qt::AscendingOrder);
}

void TQaSalaryRowSelector::ListVRowsColumnClick(int column) {
  if (column == SortColumn) SortDescending = !SortDescending;
  SortColumn = column;
  SortRows();
}

void TQaSalaryRowSelector::SetTemplates(TQaSalarySlipList* templates) {
  FShownTemplates = templates;
  FillTemplates();
}

void TQaSalaryRowSelector::FillTemplates() {
  ListVSlips->blockSignals(true);
  ListVSlips->clear();
  if (FShownTemplates)
    for (int i = 0; i < FShownTemplates->Count(); ++i) {
      TQaSalarySlip* slip = FShownTemplates->GetItem(i);
      auto* item = new QListWidgetItem(style()->standardIcon(QStyle::SP_FileDialogInfoView), slip->Caption, ListVSlips);
      item->setData(kRowRole, QVariant::fromValue(static_cast<void*>(slip)));
    }
  ListVSlips->setCurrentItem(nullptr);
  ListVSlips->blockSignals(false);
  ListVSlipsChange(nullptr);
}

void TQaSalaryRowSelector::ListVSlipsChange(QListWidgetItem* item) {
  auto* slip = item ? static_cast<TQaSalarySlip*>(item->data(kRowRole).value<void*>()) : nullptr;
  SetRows(slip ? slip->Rows() : nullptr);
}

void TQaSalaryRowSelector::ListVRowsChange(QTreeWidgetItem* item) {
  ButtonOK->setEnabled(item != nullptr);
  auto* row = item ? static_cast<TQaSalaryRow*>(item->data(0, kRowRole).value<void*>()) : nullptr;
  LabelRowInfo->setText(row ? row->GetHint(false) : QString());
}

TQaSalaryRow* TQaSalaryRowSelector::GetSelectedRow() const {
  for (int i = 0; i < ListVRows->topLevelItemCount(); ++i) {
    QTreeWidgetItem* item = ListVRows->topLevelItem(i);
    if (item->isSelected()) return static_cast<TQaSalaryRow*>(item->data(0, kRowRole).value<void*>());
  }
  return nullptr;
}

bool TQaSalaryRowSelector::FormCloseQuery() {
  return ModalResult() != mrOk || !ListVRows->selectedItems().isEmpty();
}

void TQaSalaryRowSelector::CollectSelection() {
  FSelectedRows.clear();
  for (int i = 0; i < ListVRows->topLevelItemCount(); ++i) {
    QTreeWidgetItem* item = ListVRows->topLevelItem(i);
    if (item->isSelected()) FSelectedRows << static_cast<TQaSalaryRow*>(item->data(0, kRowRole).value<void*>());
  }
}
