/*
 * Edits a shop on a working copy, FShop, while FTarget remembers the real one. Execute calls
 * SetShop, which copies the shop, fills the lists and loads the controls; most controls then write
 * into the copy at once, guarded by FLoading while code fills them. The checked visit types and
 * the staff moves are applied only after OK, just before the real shop takes the copy. Staff whose
 * shop changed are collected in FChangedStaff for the caller to save. The holiday rules and
 * opening times are edited inside the copy, with a calendar beside them showing the effect of the
 * rules.
 */
#include "master/shops/ShopEditor.h"

#include "core/model/MenuClasses.h"
#include "core/model/ShopClasses.h"
#include "master/common/MasterPostNo.h"
#include "master/shops/HolidayDefEditor.h"
#include "master/staff/FormStaffAdmin.h"
#include "platform/rtl/Formats.h"
#include "platform/rtl/StringList.h"
#include "ui/controls/StringGrid.h"
#include "ui/controls/VesmarDialogs.h"
#include "ui/dates/CalEx.h"
#include "ui/forms/FormUtility.h"
#include "ui/forms/ListDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimeEdit>
#include <QVBoxLayout>

#include <cmath>

namespace {

const TColor ShopEditorFixedColumn = static_cast<TColor>(0xA5BC7E);
const TColor ShopEditorHeader = static_cast<TColor>(0xFFB9B9);
const TColor ShopEditorSelection = static_cast<TColor>(0x3EBBFF);

TXvButton* ShopEditorButton(QWidget* parent, const char* name, const QString& caption) {
  auto* b = new TXvButton(parent);
  b->setObjectName(QString::fromLatin1(name));
  b->SetCaption(caption);
  b->SetShowRect(true);
  b->setFixedSize(96, 24);
  return b;
}

QLineEdit* ShopEditorEdit(QWidget* parent, const char* name) {
  auto* e = new QLineEdit(parent);
  e->setObjectName(QString::fromLatin1(name));
  return e;
}

QString ShopEditorMonthText(int year, int month) {
  return QStringLiteral("%1年%2月").arg(year, 4, 10, QLatin1Char('0')).arg(month, 2, 10, QLatin1Char('0'));
}

// Thousands separators are dropped before parsing: "1,234.5" gives 1234.5. Text that is no number,
// such as "12a" or an empty box, gives the fallback, and the callers pass the field's present
// value so that it stays unchanged.
double ShopEditorNumber(const QString& text, double fallback) {
  bool ok = false;
  const double v = QString(text).remove(u',').trimmed().toDouble(&ok);
  return ok ? v : fallback;
}

// Enter in an edit moves to the next control.
class TShopEditorEnterFilter : public QObject {
 public:
  using QObject::QObject;
  // Moves the focus on Enter, for the key of the main block and that of the number pad.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::KeyPress) {
      auto* key = static_cast<QKeyEvent*>(event);
      if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
        if (auto* w = qobject_cast<QWidget*>(watched))
          if (QWidget* next = w->nextInFocusChain()) next->setFocus(Qt::TabFocusReason);
        // Returning true consumes the key. Otherwise it would go on to the edit and, left
        // unhandled there, to the dialog, where Enter can press the default button.
        return true;
      }
    }
    return false;
  }
};

}  // namespace

// Turns a time stored as a fraction of a day into "HH:MM"; a whole-day part is ignored. 0.4375 *
// 24 * 60 = 630 minutes gives "10:30". Zero minutes yield an empty text, so midnight appears as a
// blank cell.
QString FormatOpenTime(double time) {
  const double frac = time - std::floor(time);
  // Rounding guards against fractions that fall just short of a minute. It can reach a full day:
  // 23:59:45 is 1439.75 minutes and rounds to 1440, which the remainder brings back to 0.
  const int minutes = static_cast<int>(std::lround(frac * 24 * 60)) % (24 * 60);
  if (minutes == 0) return QString();
  return QStringLiteral("%1:%2").arg(minutes / 60, 2, 10, QLatin1Char('0')).arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

// Creates the controls once; the dialog is reused, and SetShop refills it for each shop. The
// sheets are added to the tabs in the order the user sees, then each builder fills its own.
TShopEditor::TShopEditor(QWidget* parent) : TCustomSmallDlg(parent), FShop(TShop::New()) {
  setObjectName(QStringLiteral("ShopEditor"));
  setWindowTitle(QStringLiteral("店舗"));
  resize(640, 560);
  PageControl = new QTabWidget(this);
  PageControl->setGeometry(8, 48, 624, 470);
  auto* general = new QWidget;
  auto* detail = new QWidget;
  auto* staff = new QWidget;
  auto* holidays = new QWidget;
  PageControl->addTab(general, QStringLiteral("一般的な情報"));
  PageControl->addTab(detail, QStringLiteral("詳しい情報"));
  PageControl->addTab(staff, QStringLiteral("スタッフ"));
  PageControl->addTab(holidays, QStringLiteral("定休日と営業時間"));
  BuildGeneralSheet(general);
  BuildDetailSheet(detail);
  BuildStaffSheet(staff);
  BuildHolidaySheet(holidays);
  PopupAddress = new QMenu(this);
  PopupMonth = new QMenu(this);
}

// Here the included headers make TShop complete, which the unique_ptr FShop needs for deletion.
TShopEditor::~TShopEditor() = default;

void TShopEditor::BuildGeneralSheet(QWidget* sheet) {
  auto* v = new QVBoxLayout(sheet);
  PanelMain = new QWidget(sheet);
  auto* g = new QGridLayout(PanelMain);
  EBoxShopID = ShopEditorEdit(PanelMain, "EBoxShopID");
  EBoxShopID->setReadOnly(true);
  LabelAutoID = new QLabel(QStringLiteral("自動取得"), PanelMain);
  EBoxShopName = ShopEditorEdit(PanelMain, "EBoxShopName");
  RadioBeauty = new QRadioButton(QStringLiteral("美容"), PanelMain);
  RadioBarber = new QRadioButton(QStringLiteral("理容"), PanelMain);
  CBoxEnabled = new QCheckBox(QStringLiteral("表示する"), PanelMain);
  g->addWidget(new QLabel(QStringLiteral("店舗ID"), PanelMain), 0, 0);
  g->addWidget(EBoxShopID, 0, 1);
  g->addWidget(LabelAutoID, 0, 2);
  g->addWidget(new QLabel(QStringLiteral("店舗名"), PanelMain), 1, 0);
  g->addWidget(EBoxShopName, 1, 1, 1, 2);
  g->addWidget(new QLabel(QStringLiteral("店舗種別"), PanelMain), 2, 0);
  g->addWidget(RadioBeauty, 2, 1);
  g->addWidget(RadioBarber, 2, 2);
  g->addWidget(CBoxEnabled, 3, 1);
  v->addWidget(PanelMain);

  PanelAddress = new QWidget(sheet);
  auto* a = new QGridLayout(PanelAddress);
  EBoxPostNo1 = ShopEditorEdit(PanelAddress, "EBoxPostNo1");
  EBoxPostNo2 = ShopEditorEdit(PanelAddress, "EBoxPostNo2");
  ButtonPostNoToAddress = ShopEditorButton(PanelAddress, "ButtonPostNoToAddress", QStringLiteral("〒→住所"));
  ButtonAddressToPostNo = ShopEditorButton(PanelAddress, "ButtonAddressToPostNo", QStringLiteral("住所→〒"));
  EBoxAddress1 = ShopEditorEdit(PanelAddress, "EBoxAddress1");
  EBoxAddress2 = ShopEditorEdit(PanelAddress, "EBoxAddress2");
  EBoxTel1 = ShopEditorEdit(PanelAddress, "EBoxTel1");
  EBoxTel2 = ShopEditorEdit(PanelAddress, "EBoxTel2");
  EBoxFax = ShopEditorEdit(PanelAddress, "EBoxFax");
  EBoxEmail1 = ShopEditorEdit(PanelAddress, "EBoxEmail1");
  EBoxEmail2 = ShopEditorEdit(PanelAddress, "EBoxEmail2");
  // The two mail edits are never laid out or shown, but they are loaded and connected like the
  // others, so the addresses pass through the copy.
  EBoxEmail1->hide();
  EBoxEmail2->hide();
  auto* post = new QHBoxLayout;
  post->addWidget(EBoxPostNo1);
  post->addWidget(new QLabel(QStringLiteral("-"), PanelAddress));
  post->addWidget(EBoxPostNo2);
  post->addWidget(ButtonPostNoToAddress);
  post->addWidget(ButtonAddressToPostNo);
  a->addWidget(new QLabel(QStringLiteral("〒"), PanelAddress), 0, 0);
  a->addLayout(post, 0, 1);
  const std::pair<const char*, QLineEdit*> rows[] = {{"住所1", EBoxAddress1}, {"住所2", EBoxAddress2},
                                                      {"電話番号 1", EBoxTel1}, {"電話番号 2", EBoxTel2},
                                                      {"FAX番号", EBoxFax}};
  int r = 1;
  for (const auto& [label, edit] : rows) {
    a->addWidget(new QLabel(QString::fromUtf8(label), PanelAddress), r, 0);
    a->addWidget(edit, r++, 1);
  }
  v->addWidget(PanelAddress);

  PanelVisitType = new QWidget(sheet);
  auto* t = new QHBoxLayout(PanelVisitType);
  CLBoxVisitType = new QListWidget(PanelVisitType);
  CLBoxVisitType->setObjectName(QStringLiteral("CLBoxVisitType"));
  ComboPrimaryVisitType = new QComboBox(PanelVisitType);
  ComboPrimaryVisitType->setObjectName(QStringLiteral("ComboPrimaryVisitType"));
  t->addWidget(CLBoxVisitType);
  auto* pv = new QVBoxLayout;
  pv->addWidget(new QLabel(QStringLiteral("標準の来店種別"), PanelVisitType));
  pv->addWidget(ComboPrimaryVisitType);
  pv->addStretch();
  t->addLayout(pv);
  v->addWidget(PanelVisitType, 1);

  connect(EBoxShopName, &QLineEdit::textChanged, this, [this](const QString& s) {
    if (!FLoading) FShop->SetCaption(s);
  });
  connect(RadioBeauty, &QRadioButton::toggled, this, [this](bool on) {
    // Both radio buttons emit toggled on a change; testing "on" lets only the newly checked one
    // set the type.
    if (!FLoading && on) FShop->ShopType = 0;
  });
  connect(RadioBarber, &QRadioButton::toggled, this, [this](bool on) {
    if (!FLoading && on) FShop->ShopType = 1;
  });
  connect(CBoxEnabled, &QCheckBox::toggled, this, [this](bool on) {
    if (!FLoading) FShop->SetEnabled(on);
  });
  // These tags are the keys AddressEdited switches on; the two lists must be changed together.
  const std::pair<int, QLineEdit*> tagged[] = {{5, EBoxAddress1}, {6, EBoxAddress2}, {7, EBoxTel1},
                                               {8, EBoxTel2},     {9, EBoxFax},      {10, EBoxEmail1},
                                               {11, EBoxEmail2},  {12, EBoxPostNo1}, {13, EBoxPostNo2}};
  for (const auto& [tag, edit] : tagged) {
    // A structured binding cannot be captured by a lambda before C++20, so the tag is copied into
    // an ordinary variable first.
    const int k = tag;
    connect(edit, &QLineEdit::textChanged, this, [this, k](const QString& s) { AddressEdited(k, s); });
  }
  ButtonPostNoToAddress->OnClick = [this](QObject*) { ButtonPostNoToAddressClick(); };
  ButtonAddressToPostNo->OnClick = [this](QObject*) { ButtonAddressToPostNoClick(); };
  connect(CLBoxVisitType, &QListWidget::itemChanged, this, [this] {
    // A check mark only refills the list of standard types; the shop's own visit types are
    // collected from the check marks in Execute.
    if (!FLoading) FillPrimaryVisitTypes();
  });
  // The activated signal comes from a choice by the user, not from code, so refilling the combo
  // does not touch the stored ID. The entry "(未選択)" carries null and stores -1.
  connect(ComboPrimaryVisitType, &QComboBox::activated, this, [this](int index) {
    auto* vt = static_cast<TVisitType*>(ItemObject(ComboPrimaryVisitType, index));
    FShop->PrimaryVisitTypeID = vt ? vt->ID() : -1;
  });
}

void TShopEditor::BuildDetailSheet(QWidget* sheet) {
  auto* g = new QGridLayout(sheet);
  EBoxWeightNormal = ShopEditorEdit(sheet, "EBoxWeightNormal");
  EBoxWeightHoliday = ShopEditorEdit(sheet, "EBoxWeightHoliday");
  ComboLocation = new QComboBox(sheet);
  EBoxFloorSpace = ShopEditorEdit(sheet, "EBoxFloorSpace");
  EBoxParking = ShopEditorEdit(sheet, "EBoxParking");
  EBoxCutChairs = ShopEditorEdit(sheet, "EBoxCutChairs");
  EBoxShampooChairs = ShopEditorEdit(sheet, "EBoxShampooChairs");
  CBoxCredit = new QCheckBox(QStringLiteral("クレジットカード"), sheet);
  CBoxPrepaid = new QCheckBox(QStringLiteral("プリペイド"), sheet);
  g->addWidget(new QLabel(QStringLiteral("標準の売上比率"), sheet), 0, 0);
  g->addWidget(new QLabel(QStringLiteral("平日："), sheet), 1, 0);
  g->addWidget(EBoxWeightNormal, 1, 1);
  g->addWidget(new QLabel(QStringLiteral("土日祝日："), sheet), 2, 0);
  g->addWidget(EBoxWeightHoliday, 2, 1);
  g->addWidget(new QLabel(QStringLiteral("立地条件："), sheet), 3, 0);
  g->addWidget(ComboLocation, 3, 1);
  g->addWidget(new QLabel(QStringLiteral("営業スペース："), sheet), 4, 0);
  g->addWidget(EBoxFloorSpace, 4, 1);
  g->addWidget(new QLabel(QStringLiteral("坪"), sheet), 4, 2);
  const std::pair<const char*, QLineEdit*> counts[] = {
      {"駐車場台数：", EBoxParking}, {"カット台数：", EBoxCutChairs}, {"シャンプー台数：", EBoxShampooChairs}};
  int r = 5;
  for (const auto& [label, edit] : counts) {
    g->addWidget(new QLabel(QString::fromUtf8(label), sheet), r, 0);
    g->addWidget(edit, r, 1);
    g->addWidget(new QLabel(QStringLiteral("台"), sheet), r++, 2);
  }
  auto* features = new QLabel(QStringLiteral("機能"), sheet);
  g->addWidget(features, r++, 0);
  g->addWidget(CBoxCredit, r, 0);
  g->addWidget(CBoxPrepaid, r++, 1);
  g->setRowStretch(r, 1);

  connect(EBoxWeightNormal, &QLineEdit::textChanged, this, [this](const QString& s) {
    // Each edit passes the current value as fallback, so the field keeps its last valid number
    // while the text is unfinished.
    if (!FLoading) FShop->SalesWeightNormal = ShopEditorNumber(s, FShop->SalesWeightNormal);
  });
  connect(EBoxWeightHoliday, &QLineEdit::textChanged, this, [this](const QString& s) {
    if (!FLoading) FShop->SalesWeightHoliday = ShopEditorNumber(s, FShop->SalesWeightHoliday);
  });
  connect(EBoxFloorSpace, &QLineEdit::textChanged, this, [this](const QString& s) {
    if (!FLoading) FShop->FloorSpace = ShopEditorNumber(s, FShop->FloorSpace);
  });
  connect(EBoxParking, &QLineEdit::textChanged, this, [this](const QString& s) {
    // The cast cuts off decimals: "3.7" is stored as 3.
    if (!FLoading) FShop->Parking = static_cast<int32_t>(ShopEditorNumber(s, FShop->Parking));
  });
  connect(EBoxCutChairs, &QLineEdit::textChanged, this, [this](const QString& s) {
    if (!FLoading) FShop->CutChairs = static_cast<int32_t>(ShopEditorNumber(s, FShop->CutChairs));
  });
  connect(EBoxShampooChairs, &QLineEdit::textChanged, this, [this](const QString& s) {
    if (!FLoading) FShop->ShampooChairs = static_cast<int32_t>(ShopEditorNumber(s, FShop->ShampooChairs));
  });
  connect(ComboLocation, &QComboBox::currentIndexChanged, this, [this](int index) {
    // Clearing and filling the combo also emits this signal. Without the FLoading test
    // InitControls would overwrite the location that SetShop has just copied.
    if (!FLoading) FShop->Location = static_cast<TNumberedObject*>(ItemObject(ComboLocation, index));
  });
  connect(CBoxCredit, &QCheckBox::toggled, this, [this](bool on) {
    if (!FLoading) FShop->EnabledCredit = on;
  });
  connect(CBoxPrepaid, &QCheckBox::toggled, this, [this](bool on) {
    if (!FLoading) FShop->EnabledPrepaid = on;
  });
}

void TShopEditor::BuildStaffSheet(QWidget* sheet) {
  auto* h = new QHBoxLayout(sheet);
  auto* left = new QVBoxLayout;
  GridStaff = new TStringGrid(sheet);
  GridStaff->setObjectName(QStringLiteral("GridStaff"));
  left->addWidget(GridStaff, 1);
  auto* buttons = new QHBoxLayout;
  ButtonAddStaff = ShopEditorButton(sheet, "ButtonAddStaff", QStringLiteral("この店に追加"));
  ButtonMoveStaff = ShopEditorButton(sheet, "ButtonMoveStaff", QStringLiteral("他店に移動"));
  buttons->addWidget(ButtonAddStaff);
  buttons->addWidget(ButtonMoveStaff);
  buttons->addStretch();
  left->addLayout(buttons);
  h->addLayout(left, 1);
  GridStaffCount = new TStringGrid(sheet);
  GridStaffCount->setObjectName(QStringLiteral("GridStaffCount"));
  GridStaffCount->SetColCount(2);
  GridStaffCount->SetFixedRows(0);
  GridStaffCount->SetFixedCols(0);
  GridStaffCount->SetColWidths(0, 110);
  GridStaffCount->SetColWidths(1, 32);
  GridStaffCount->setFixedWidth(160);
  GridStaffCount->SetDefaultDrawing(false);
  // The count grid has neither fixed cells nor default drawing, so the tint that makes column 0
  // look like a heading is painted here.
  GridStaffCount->OnDrawCell = [this](QObject*, QPainter& p, int col, int row, const QRect& r, TGridDrawState) {
    p.fillRect(r, ToQColor(col == 0 ? ShopEditorFixedColumn : clWhite));
    p.setPen(Qt::black);
    const QString text = GridStaffCount->Cells(col, row);
    if (col == 0)
      p.drawText(r.adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, text);
    else
      p.drawText(r.adjusted(0, 0, -2, 0), Qt::AlignRight | Qt::AlignVCenter, text);
  };
  h->addWidget(GridStaffCount);
  ButtonAddStaff->OnClick = [this](QObject*) { ButtonAddStaffClick(); };
  ButtonMoveStaff->OnClick = [this](QObject*) { ButtonMoveStaffClick(); };
}

void TShopEditor::BuildHolidaySheet(QWidget* sheet) {
  auto* h = new QHBoxLayout(sheet);
  auto* left = new QVBoxLayout;
  left->addWidget(new QLabel(QStringLiteral("定休日"), sheet));
  GridHoliday = new TStringGrid(sheet);
  GridHoliday->setObjectName(QStringLiteral("GridHoliday"));
  GridHoliday->SetColCount(2);
  GridHoliday->SetFixedCols(1);
  GridHoliday->SetFixedRows(1);
  GridHoliday->SetColWidths(0, 24);
  GridHoliday->SetColWidths(1, 180);
  GridHoliday->SetOptions(GridHoliday->Options() | goRowSelect);
  left->addWidget(GridHoliday, 1);
  auto* hb = new QHBoxLayout;
  ButtonAddHoliday = ShopEditorButton(sheet, "ButtonAddHoliday", QStringLiteral("追加"));
  ButtonEditHoliday = ShopEditorButton(sheet, "ButtonEditHoliday", QStringLiteral("編集"));
  ButtonDeleteHoliday = ShopEditorButton(sheet, "ButtonDeleteHoliday", QStringLiteral("削除"));
  for (TXvButton* b : {ButtonAddHoliday, ButtonEditHoliday, ButtonDeleteHoliday}) {
    b->setFixedWidth(60);
    hb->addWidget(b);
  }
  left->addLayout(hb);
  left->addWidget(new QLabel(QStringLiteral("営業時間"), sheet));
  GridOpenTime = new TStringGrid(sheet);
  GridOpenTime->setObjectName(QStringLiteral("GridOpenTime"));
  GridOpenTime->SetColCount(3);
  GridOpenTime->SetRowCount(8);
  GridOpenTime->SetFixedCols(1);
  GridOpenTime->SetFixedRows(1);
  GridOpenTime->SetColWidths(0, 48);
  GridOpenTime->SetColWidths(1, 80);
  GridOpenTime->SetColWidths(2, 80);
  left->addWidget(GridOpenTime, 1);
  // The time editor is a child of the grid's viewport, so a cell rectangle can be used directly as
  // its geometry and it lies over the cell being edited.
  BoxTime = new QTimeEdit(GridOpenTime->viewport());
  BoxTime->setObjectName(QStringLiteral("BoxTime"));
  BoxTime->setDisplayFormat(QStringLiteral("HH:mm"));
  BoxTime->hide();
  h->addLayout(left, 1);

  auto* right = new QVBoxLayout;
  right->addWidget(new QLabel(QStringLiteral("確認"), sheet));
  auto* nav = new QHBoxLayout;
  ButtonPrevMonth = ShopEditorButton(sheet, "ButtonPrevMonth", QStringLiteral("< 前月"));
  // The caption stays empty until ShowCalendarMonth sets it.
  ButtonMonth = ShopEditorButton(sheet, "ButtonMonth", QString());
  ButtonNextMonth = ShopEditorButton(sheet, "ButtonNextMonth", QStringLiteral("次月 >"));
  ButtonPrevMonth->Tag = -1;
  ButtonNextMonth->Tag = 1;
  nav->addWidget(ButtonPrevMonth);
  nav->addWidget(ButtonMonth);
  nav->addWidget(ButtonNextMonth);
  right->addLayout(nav);
  Calendar = new TMonthlyCalendar(sheet);
  Calendar->setMinimumSize(260, 200);
  right->addWidget(Calendar, 1);
  h->addLayout(right, 1);

  for (TStringGrid* g : {GridHoliday, GridOpenTime}) {
    g->SetDefaultDrawing(false);
    // Captures g by value; a reference to the loop variable would dangle once the loop has ended.
    g->OnDrawCell = [this, g](QObject*, QPainter& p, int col, int row, const QRect& r, TGridDrawState) {
      DrawTimeCell(g, p, col, row, r);
    };
  }
  GridHoliday->OnMouseDown = [this](QObject*, Qt::MouseButton, Qt::KeyboardModifiers, int x, int y) {
    int col = -1, row = -1;
    if (GridHoliday->MouseToCell(x, y, col, row) && row >= 1) GridHoliday->SetRow(row);
    GridHoliday->InvalidateGrid();
  };
  GridHoliday->OnDblClick = [this](QObject*) { ButtonEditHolidayClick(); };
  GridOpenTime->OnMouseDown = [this](QObject*, Qt::MouseButton, Qt::KeyboardModifiers, int x, int y) {
    int col = -1, row = -1;
    // Header and weekday cells are also passed on; SelectOpenTimeCell does the range check.
    if (GridOpenTime->MouseToCell(x, y, col, row)) SelectOpenTimeCell(col, row);
  };
  ButtonAddHoliday->OnClick = [this](QObject*) { ButtonAddHolidayClick(); };
  ButtonEditHoliday->OnClick = [this](QObject*) { ButtonEditHolidayClick(); };
  ButtonDeleteHoliday->OnClick = [this](QObject*) { ButtonDeleteHolidayClick(); };
  // Steps the month and carries into the year: December 2023 plus 1 gives month 13, which becomes
  // January 2024; January minus 1 gives 0 and becomes December of the year before.
  auto move = [this](int tag) {
    int y = Calendar->Year(), m = Calendar->Month() + tag;
    if (m < 1) m = 12, --y;
    if (m > 12) m = 1, ++y;
    ShowCalendarMonth(y, m);
  };
  ButtonPrevMonth->OnClick = [move](QObject*) { move(-1); };
  ButtonNextMonth->OnClick = [move](QObject*) { move(1); };
  ButtonMonth->OnClick = [this](QObject*) {
    // The menu is rebuilt at each click so that it starts from the year the calendar shows, not
    // from the one last browsed in the menu.
    BuildMonthMenu(Calendar->Year());
    PopupMonth->popup(ButtonMonth->mapToGlobal(QPoint(0, ButtonMonth->height())));
  };
  // Writes a changed time into the term of the current row. The cell is known from the grid's Row
  // and Col, which SelectOpenTimeCell sets before it shows the editor.
  connect(BoxTime, &QTimeEdit::timeChanged, this, [this](const QTime& t) {
    // Skips changes made by code while the editor is loaded, and changes while it is hidden and
    // belongs to no cell.
    if (FLoading || !BoxTime->isVisible()) return;
    const int row = GridOpenTime->Row(), col = GridOpenTime->Col();
    auto* term = static_cast<TShopOpenTerm*>(GridOpenTime->Objects(0, row));
    if (!term) return;
    // The factor 24.0 makes this a floating-point division: 10:30 is 630 / 1440 = 0.4375. With
    // integers alone the result would be 0 for any time of the day.
    const double time = (t.hour() * 60 + t.minute()) / (24.0 * 60);
    if (col == 1)
      term->SetOpenTime(time);
    else if (col == 2)
      term->SetCloseTime(time);
    GridOpenTime->SetCells(col, row, FormatOpenTime(time));
  });
}

// The constructor has already built the sheets, so the recursive search finds the edits in them.
// An edit created later would need the filter installed separately.
void TShopEditor::FormCreate() {
  TCustomSmallDlg::FormCreate();
  auto* enter = new TShopEditorEnterFilter(this);
  for (QLineEdit* e : findChildren<QLineEdit*>()) e->installEventFilter(enter);
}

void TShopEditor::SetReadOnly(bool value) {
  TCustomSmallDlg::SetReadOnly(value);
  // Disabling a panel disables its children too. The casts give the braced list a single element
  // type, which its deduction needs.
  for (QWidget* w : {PanelMain, PanelAddress, PanelVisitType, static_cast<QWidget*>(ButtonAddStaff),
                     static_cast<QWidget*>(ButtonMoveStaff)})
    w->setEnabled(!value);
}

// Writes one address field into the copy; the tag comes from the table in BuildGeneralSheet. Texts
// set by LoadControls are ignored, while those set by SetPostalAddress pass through here like
// typed ones.
void TShopEditor::AddressEdited(int tag, const QString& s) {
  if (FLoading) return;
  TAddress* a = FShop->Address();
  switch (tag) {
    case 5: a->SetAddress1(s); break;
    case 6: a->SetAddress2(s); break;
    case 7: a->Tel1 = s; break;
    case 8: a->Tel2 = s; break;
    case 9: a->Fax = s; break;
    case 10: a->Email1 = s; break;
    case 11: a->Email2 = s; break;
    case 12: a->SetPostNo1(s); break;
    case 13: a->SetPostNo2(s); break;
    default: break;
  }
}

// Starts a new session. The moves and changed staff of the previous one are dropped, then
// InitControls creates the list entries that LoadControls checks and selects, so these two calls
// cannot be swapped.
void TShopEditor::SetShop(TShop* shop) {
  FTarget = shop;
  FShop->Assign(shop);
  FPendingStaffMoves.clear();
  FChangedStaff.clear();
  InitControls();
  LoadControls();
}

// Refills what depends on the global lists, since they may have changed since the dialog was last
// open, and returns the calendar to the current month and the tabs to the first page.
void TShopEditor::InitControls() {
  FLoading = true;
  CLBoxVisitType->clear();
  if (VisitTypeList)
    for (TVisitType* vt : *VisitTypeList) {
      auto* item = new QListWidgetItem(vt->GetCaption(), CLBoxVisitType);
      // The visit type travels as a plain pointer value in the item data. LoadControls,
      // FillPrimaryVisitTypes and Execute cast it back; the item does not own it.
      item->setData(Qt::UserRole, QVariant::fromValue<qintptr>(reinterpret_cast<qintptr>(vt)));
      item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
      item->setCheckState(Qt::Unchecked);
    }
  ComboLocation->clear();
  // Index 0 is the unset entry and carries null, so the real locations start at index 1.
  AddItemObject(ComboLocation, QStringLiteral("（未設定）"), nullptr);
  if (LocationList)
    for (TNumberedObject* l : *LocationList) AddItemObject(ComboLocation, l->GetCaption(), l);
  const QDate today = QDate::currentDate();
  ShowCalendarMonth(today.year(), today.month());
  PageControl->setCurrentIndex(0);
  FLoading = false;
}

void TShopEditor::LoadControls() {
  // Keeps the change handlers from writing displayed texts back. A weight of 1.234 is shown as
  // "1.23" and would otherwise be cut to that merely by opening the dialog.
  FLoading = true;
  // ButtonAddClick of the shop page gives a new shop the ID -1; from 1 on the shop is taken as
  // stored and its ID is shown.
  const bool existing = FShop->ID() >= 1;
  SetHeaderText(existing ? QStringLiteral("店舗情報の表示と編集を行います") : QStringLiteral("新しい店舗を追加します"));
  EBoxShopID->setVisible(existing);
  LabelAutoID->setVisible(!existing);
  EBoxShopID->setText(existing ? QString::number(FShop->ID()) : QString());
  EBoxShopName->setText(FShop->GetCaption());
  // Any type other than 1 is shown as 美容, so one of the two radio buttons is checked whatever
  // value was stored.
  RadioBeauty->setChecked(FShop->ShopType != 1);
  RadioBarber->setChecked(FShop->ShopType == 1);
  CBoxEnabled->setChecked(FShop->GetEnabled());
  const TAddress* a = FShop->Address();
  EBoxPostNo1->setText(a->PostNo1());
  EBoxPostNo2->setText(a->PostNo2());
  EBoxAddress1->setText(a->Address1());
  EBoxAddress2->setText(a->Address2());
  EBoxTel1->setText(a->Tel1);
  EBoxTel2->setText(a->Tel2);
  EBoxFax->setText(a->Fax);
  EBoxEmail1->setText(a->Email1);
  EBoxEmail2->setText(a->Email2);
  for (int i = 0; i < CLBoxVisitType->count(); ++i) {
    QListWidgetItem* item = CLBoxVisitType->item(i);
    auto* vt = reinterpret_cast<TVisitType*>(item->data(Qt::UserRole).value<qintptr>());
    item->setCheckState(FShop->HasVisitType(vt) ? Qt::Checked : Qt::Unchecked);
  }
  EBoxWeightNormal->setText(FormatFloat(QStringLiteral("0.0#"), FShop->SalesWeightNormal));
  EBoxWeightHoliday->setText(FormatFloat(QStringLiteral("0.0#"), FShop->SalesWeightHoliday));
  // The unset entry is selected first and stays if the shop's location is not in the list;
  // otherwise the match is found by pointer.
  ComboLocation->setCurrentIndex(0);
  for (int i = 1; i < ComboLocation->count(); ++i)
    if (ItemObject(ComboLocation, i) == FShop->Location) ComboLocation->setCurrentIndex(i);
  // A negative number is shown as an empty box. As an empty text does not parse, the stored value
  // stays negative until a number is entered.
  auto number = [](double v) { return v < 0 ? QString() : FormatFloat(QStringLiteral("0.##"), v); };
  EBoxFloorSpace->setText(number(FShop->FloorSpace));
  EBoxParking->setText(number(FShop->Parking));
  EBoxCutChairs->setText(number(FShop->CutChairs));
  EBoxShampooChairs->setText(number(FShop->ShampooChairs));
  CBoxCredit->setChecked(FShop->EnabledCredit);
  CBoxPrepaid->setChecked(FShop->EnabledPrepaid);
  FLoading = false;
  // Runs after the visit types have been checked above, because the choice of standard types is
  // read from those check marks.
  FillPrimaryVisitTypes();
  FillStaff();
  FillHolidays();
  FillOpenTimes();
}

// Offers only the checked visit types as the standard one and selects the entry whose ID the copy
// holds. If that type is not among them, index -1 leaves the combo without a selection.
void TShopEditor::FillPrimaryVisitTypes() {
  const QSignalBlocker block(ComboPrimaryVisitType);
  ComboPrimaryVisitType->clear();
  AddItemObject(ComboPrimaryVisitType, QStringLiteral("(未選択)"), nullptr);
  for (int i = 0; i < CLBoxVisitType->count(); ++i) {
    QListWidgetItem* item = CLBoxVisitType->item(i);
    if (item->checkState() != Qt::Checked) continue;
    auto* vt = reinterpret_cast<TVisitType*>(item->data(Qt::UserRole).value<qintptr>());
    AddItemObject(ComboPrimaryVisitType, vt->GetCaption(), vt);
  }
  int index = -1;
  for (int i = 1; i < ComboPrimaryVisitType->count(); ++i) {
    auto* vt = static_cast<TVisitType*>(ItemObject(ComboPrimaryVisitType, i));
    if (vt && vt->ID() == FShop->PrimaryVisitTypeID) index = i;
  }
  ComboPrimaryVisitType->setCurrentIndex(index);
}

// Shows the members of the copy, moves included, using the staff page's grid routines, and counts
// them by rank. It runs again after each move, as the copy's staff list is the only source of both
// grids.
void TShopEditor::FillStaff() {
  TFormStaffAdmin* page = GetFormStaffAdmin();
  page->InitStaffGrid(GridStaff);
  page->AttachStaffGrid(GridStaff);
  page->FillStaffGrid(FShop->StaffList(), GridStaff);
  GridStaff->SetColWidths(GridStaff->ColCount() - 1, -1);
  const int ranks = RankList ? RankList->Count() : 0;
  // One row per rank and a last one for the total; five ranks make six rows, with the total in row
  // 5.
  GridStaffCount->SetRowCount(ranks + 1);
  for (int i = 0; i < ranks; ++i) {
    TNumberedObject* rank = (*RankList)[i];
    int count = 0;
    for (TStaff* s : *FShop->StaffList())
      if (s->Rank == rank) ++count;
    GridStaffCount->SetCells(0, i, rank->GetCaption());
    GridStaffCount->SetCells(1, i, FormatFloat(QStringLiteral(",0人"), static_cast<double>(count)));
  }
  GridStaffCount->SetCells(0, ranks, QStringLiteral("合計"));
  // The total counts the whole staff list. Members whose rank is not in RankList appear here but
  // in no row above, so the rows may add up to less.
  GridStaffCount->SetCells(1, ranks, FormatFloat(QStringLiteral(",0人"), static_cast<double>(FShop->StaffList()->Count())));
  GridStaffCount->InvalidateGrid();
}

// Adds chosen staff to the copy's lists and records the moves. The members themselves keep their
// present shop until Execute applies the moves, so a cancel has nothing to undo in them.
void TShopEditor::ButtonAddStaffClick() {
  TStaffList offered(false);
  if (ActiveStaffList)
    for (TStaff* s : *ActiveStaffList)
      if (FShop->StaffList()->IndexOf(s) < 0) offered.Add(s);
  TListDialog* dlg = ListDialog();
  dlg->SetMultiSelect(true);
  dlg->SetEnabledOnly(false);
  dlg->SetHeaderText(QStringLiteral("この店に配属するスタッフを選んでください"));
  dlg->SetList(&offered);
  const bool ok = dlg->Execute();
  // The selection is copied out while the dialog still has its list.
  std::vector<TStaff*> chosen;
  if (ok && dlg->Selection())
    for (TNumberedObject* o : *dlg->Selection())
      if (auto* s = dynamic_cast<TStaff*>(o)) chosen.push_back(s);
  // The list dialog is shared and outlives this method, whereas the offered list is a local;
  // detaching it leaves no pointer to a destroyed object. This has to happen on cancel as well, so
  // it precedes the return.
  dlg->SetList(nullptr);
  if (!ok) return;
  for (TStaff* s : chosen) {
    if (s->Active) FShop->ActiveStaffList()->Add(s);
    FShop->StaffList()->Add(s);
    // The move names FTarget, the real shop, not the copy: a member must never point to FShop,
    // which is refilled for each shop.
    FPendingStaffMoves.emplace_back(s, FTarget);
  }
  FillStaff();
}

void TShopEditor::ButtonMoveStaffClick() {
  const int row = GridStaff->Row();
  // The staff grid keeps each member in column 0; the header or a blank row gives no member, and
  // the click does nothing.
  auto* staff = row >= 1 && row < GridStaff->RowCount() ? static_cast<TStaff*>(GridStaff->Objects(0, row)) : nullptr;
  if (!staff) return;
  TShopList offered(false);
  if (ShopList)
    for (TShop* s : *ShopList)
      if (s != FTarget) offered.Add(s);
  TListDialog* dlg = ListDialog();
  dlg->SetMultiSelect(false);
  dlg->SetEnabledOnly(false);
  dlg->SetHeaderText(QStringLiteral("移動する店舗を選んでください"));
  dlg->SetList(&offered);
  const bool ok = dlg->Execute();
  auto* target = ok ? dynamic_cast<TShop*>(dlg->GetSelectedItem()) : nullptr;
  dlg->SetList(nullptr);
  if (!target) return;
  // The member leaves both lists of the copy at once, so the grid and the counts follow; the
  // member's own shop changes after OK.
  FShop->ActiveStaffList()->Extract(staff);
  FShop->StaffList()->Extract(staff);
  FPendingStaffMoves.emplace_back(staff, target);
  FillStaff();
}

// Lists the copy's rules from row 1 on with their running number, and passes their rule texts to
// the calendar, so the preview follows each added, changed or deleted rule.
void TShopEditor::FillHolidays() {
  TShopHolidayList* rules = FShop->Holidays();
  // The header plus the rules, but at least one body row; with no rule that row holds a null
  // object, which CurrentHoliday returns.
  GridHoliday->SetRowCount(std::max(2, rules->Count() + 1));
  // Old pointers are cleared first, so that a deleted rule cannot be reached through the grid.
  for (int r = 0; r < GridHoliday->RowCount(); ++r)
    for (int c = 0; c < 2; ++c) {
      GridHoliday->SetCells(c, r, QString());
      GridHoliday->SetObjects(c, r, nullptr);
    }
  GridHoliday->SetCells(1, 0, QStringLiteral("休みの定義"));
  TStringList lines;
  for (int i = 0; i < rules->Count(); ++i) {
    TShopHolidayItem* rule = (*rules)[i];
    GridHoliday->SetCells(0, i + 1, QString::number(i + 1));
    GridHoliday->SetCells(1, i + 1, rule->GetDescription());
    GridHoliday->SetObjects(0, i + 1, rule);
    lines.Add(rule->GetRuleText());
  }
  Calendar->SetHolidayList(lines);
  GridHoliday->InvalidateGrid();
}

// The rule returned belongs to the copy's list, so changes to it reach the real shop only through
// OK in this dialog. Null for the header or an empty list.
TShopHolidayItem* TShopEditor::CurrentHoliday() const {
  const int row = GridHoliday->Row();
  if (row < 1 || row >= GridHoliday->RowCount()) return nullptr;
  return static_cast<TShopHolidayItem*>(GridHoliday->Objects(0, row));
}

void TShopEditor::ButtonAddHolidayClick() {
  auto rule = TShopHolidayItem::New();
  if (!GetHolidayDefEditor()->Execute(rule.get())) return;
  // The list takes over the rule after the holiday editor confirmed it; on cancel the unique_ptr
  // still holds it and deletes it on return.
  FShop->Holidays()->AddItem(rule.release(), false);
  FillHolidays();
}

void TShopEditor::ButtonEditHolidayClick() {
  TShopHolidayItem* rule = CurrentHoliday();
  // Also reached by a double click on the grid, hence the null check for a click without a rule.
  if (rule && GetHolidayDefEditor()->Execute(rule)) FillHolidays();
}

void TShopEditor::ButtonDeleteHolidayClick() {
  TShopHolidayItem* rule = CurrentHoliday();
  if (!rule) return;
  if (Dialogs().MessageDlg(rule->GetDescription() + QStringLiteral("\r\nを削除します。よろしいですか？"),
                           TMsgDlgType::mtInformation, mbYes | mbCancel) != mrYes)
    return;
  // The grid still refers to the removed rule at this point; the refill that follows replaces its
  // pointers and renumbers the rest.
  FShop->Holidays()->Remove(rule);
  FillHolidays();
}

void TShopEditor::ShowCalendarMonth(int year, int month) {
  // Day 1 exists in each month. Setting it first avoids impossible dates on the way, such as 31
  // February when going from 31 January to the next month.
  Calendar->SetDay(1);
  Calendar->SetYear(year);
  Calendar->SetMonth(static_cast<uint8_t>(month));
  ButtonMonth->SetCaption(ShopEditorMonthText(year, month));
}

// Fills the popup with the twelve months of a year and two entries that reopen it for the year
// before or after. Choosing a month moves the calendar; browsing years changes nothing but the
// menu.
void TShopEditor::BuildMonthMenu(int year) {
  PopupMonth->clear();
  for (int m = 1; m <= 12; ++m) {
    QAction* a = PopupMonth->addAction(QStringLiteral("%1年%2月").arg(year).arg(m));
    a->setData(QStringLiteral("%1/%2/01").arg(year, 4, 10, QLatin1Char('0')).arg(m, 2, 10, QLatin1Char('0')));
    connect(a, &QAction::triggered, this, [this, year, m] { ShowCalendarMonth(year, m); });
  }
  PopupMonth->addSeparator();
  QAction* prev = PopupMonth->addAction(QStringLiteral("前の年"));
  QAction* next = PopupMonth->addAction(QStringLiteral("次の年"));
  for (auto [action, y] : {std::pair{prev, year - 1}, std::pair{next, year + 1}}) {
    // Copied for the same reason as the tag in BuildGeneralSheet: the lambda cannot capture the
    // structured binding y before C++20.
    const int target = y;
    connect(action, &QAction::triggered, this, [this, target] {
      // The rebuild is queued until the signal has been handled. BuildMonthMenu clears the popup
      // and thereby deletes its actions, among them the one whose signal is running at this
      // moment.
      QMetaObject::invokeMethod(
          this,
          [this, target] {
            BuildMonthMenu(target);
            PopupMonth->popup(ButtonMonth->mapToGlobal(QPoint(0, ButtonMonth->height())));
          },
          Qt::QueuedConnection);
    });
  }
}

// Rows 1 to 7 stand for Sunday to Saturday and equal the weekday number passed to GetByDayOfWeek.
// A day without a term gets a "?" after its name and empty times, and its cells cannot be edited.
void TShopEditor::FillOpenTimes() {
  const char* days[] = {"日曜日", "月曜日", "火曜日", "水曜日", "木曜日", "金曜日", "土曜日"};
  GridOpenTime->SetCells(0, 0, QStringLiteral("曜日"));
  GridOpenTime->SetCells(1, 0, QStringLiteral("開店時刻"));
  GridOpenTime->SetCells(2, 0, QStringLiteral("閉店時刻"));
  for (int d = 1; d <= 7; ++d) {
    TShopOpenTerm* term = FShop->OpenTerms()->GetByDayOfWeek(d);
    QString name = QString::fromUtf8(days[d - 1]);
    if (!term) name += u'?';
    GridOpenTime->SetCells(0, d, name);
    GridOpenTime->SetObjects(0, d, term);
    GridOpenTime->SetCells(1, d, term ? FormatOpenTime(term->OpenTime) : QString());
    GridOpenTime->SetCells(2, d, term ? FormatOpenTime(term->CloseTime) : QString());
  }
  // The time editor may still lie over a cell of the shop shown before; hiding it also stops its
  // handler from writing.
  BoxTime->hide();
  GridOpenTime->InvalidateGrid();
}

void TShopEditor::SelectOpenTimeCell(int col, int row) {
  // Only the opening and closing times of the seven weekdays can be edited; clicks on the headings
  // are ignored and leave an open editor in place.
  if (row < 1 || row > 7 || col < 1 || col > 2) return;
  // Column and row must be set before the editor is shown, since its change handler takes the cell
  // to write from the grid.
  GridOpenTime->SetCol(col);
  GridOpenTime->SetRow(row);
  auto* term = static_cast<TShopOpenTerm*>(GridOpenTime->Objects(0, row));
  if (!term) {
    BoxTime->hide();
    return;
  }
  // Loading the editor must not count as an input: writing back would replace the stored time by
  // its value rounded to the minute.
  FLoading = true;
  const double t = col == 1 ? term->OpenTime : term->CloseTime;
  // The same conversion as in FormatOpenTime; the remainder keeps the hour below 24, as QTime
  // requires. Midnight, blank in the grid, opens here as 00:00.
  const int minutes = static_cast<int>(std::lround((t - std::floor(t)) * 24 * 60)) % (24 * 60);
  BoxTime->setTime(QTime(minutes / 60, minutes % 60));
  BoxTime->setGeometry(GridOpenTime->CellRect(col, row));
  BoxTime->show();
  FLoading = false;
}

// Draws both grids of the holiday sheet. The selected rule is marked by the colour of its number
// cell alone, and the opening times have no such mark, because the time editor shows the place.
void TShopEditor::DrawTimeCell(TStringGrid* grid, QPainter& p, int col, int row, const QRect& r) {
  TColor fill = clWhite;
  if (row == 0)
    fill = ShopEditorHeader;
  else if (col == 0)
    fill = grid == GridHoliday && row == grid->Row() ? ShopEditorSelection : ShopEditorFixedColumn;
  p.fillRect(r, ToQColor(fill));
  p.setPen(Qt::black);
  const QString text = grid->Cells(col, row);
  if (row == 0 || grid == GridOpenTime)
    p.drawText(r, Qt::AlignCenter, text);
  else
    p.drawText(r.adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, u' ' + text);
}

void TShopEditor::ButtonPostNoToAddressClick() {
  // The result arrives through the callback, so the boxes are not changed here; SetPostalAddress
  // fills them once there is an address.
  MasterPostNoToAddress(EBoxPostNo1->text(), EBoxPostNo2->text(), ButtonPostNoToAddress, PopupAddress,
                        [this](const QString& p1, const QString& p2, const QString& a) { SetPostalAddress(p1, p2, a); });
}

void TShopEditor::ButtonAddressToPostNoClick() {
  MasterAddressToPostNo(EBoxAddress1->text(), EBoxPostNo1->text(), EBoxPostNo2->text(), ButtonAddressToPostNo,
                        PopupAddress,
                        [this](const QString& p1, const QString& p2, const QString& a) { SetPostalAddress(p1, p2, a); });
}

// Setting the texts emits textChanged, and AddressEdited carries the values into the copy, so
// FLoading must be off here. The focus then goes to the second address line, where the user
// continues typing.
void TShopEditor::SetPostalAddress(const QString& postNo1, const QString& postNo2, const QString& address) {
  EBoxPostNo1->setText(postNo1);
  EBoxPostNo2->setText(postNo2);
  EBoxAddress1->setText(address);
  if (EBoxAddress2->isEnabled() && EBoxAddress2->isVisible()) EBoxAddress2->setFocus();
}

// Runs the dialog for a shop. On cancel the result is false and neither the shop nor any member
// has been changed; on OK the collected changes are applied in the order below, and the caller
// saves the shop and the ChangedStaff.
bool TShopEditor::Execute(TShop* shop) {
  SetShop(shop);
  if (ShowModal() != mrOk) {
    FPendingStaffMoves.clear();
    return false;
  }
  // 1. the visit types are exactly the checked entries
  FShop->VisitTypes()->Clear();
  for (int i = 0; i < CLBoxVisitType->count(); ++i) {
    QListWidgetItem* item = CLBoxVisitType->item(i);
    if (item->checkState() == Qt::Checked)
      FShop->VisitTypes()->Add(reinterpret_cast<TVisitType*>(item->data(Qt::UserRole).value<qintptr>()));
  }
  // 2. the recorded moves
  for (const TStaffMove& move : FPendingStaffMoves) {
    // Moves are applied in the order they were made, so the last one counts: a member added here
    // and then sent to another shop ends there, and is listed once in FChangedStaff.
    move.first->SetShop(move.second);
    if (std::find(FChangedStaff.begin(), FChangedStaff.end(), move.first) == FChangedStaff.end())
      FChangedStaff.push_back(move.first);
  }
  FPendingStaffMoves.clear();
  // 3. the shop takes the copy
  shop->Assign(FShop.get());
  // Reports that the objects in memory have changed; saving is left to the caller.
  return true;
}

TShopEditor* GetShopEditor() {
  // One dialog serves each call. The QPointer turns null if the dialog is destroyed, and it is
  // then created again.
  static QPointer<TShopEditor> dlg;
  if (!dlg) dlg = TCustomSmallDlg::Create<TShopEditor>();
  return dlg;
}
