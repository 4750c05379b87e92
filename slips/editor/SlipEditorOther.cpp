/*
 * Runs two pages of the slip editor, "その他" (memo, visit times, next visit date or reservation) and
 * "施術詳細" (item panels per category). The constructor builds the controls; ShowElse and
 * ShowTechDetailTabs then fill them from the slip, which is asked from the editor frame on each
 * call. Handlers write straight into the slip model and, where other controls depend on the
 * change, redraw from it. FShowing is set while controls are being filled so that their change
 * signals do not write back or redraw again. BeginUse must run before editing and EndUse after it,
 * because together they undo an unsaved reservation when the edit is cancelled.
 */
#include "slips/editor/SlipEditorOther.h"

#include "core/model/MenuClasses.h"
#include "core/model/VesmarSlipClasses.h"
#include "core/model/WorkClasses.h"
#include "core/settings/VesmarEnvironments.h"
#include "core/support/VesmarUtils.h"
#include "platform/rtl/Formats.h"
#include "slips/editor/SlipEditorFrame.h"
#include "slips/editor/MenuSelectDlg.h"
#include "slips/storage/SlipEditorServices.h"
#include "slips/storage/VesmarSlipDm.h"
#include "ui/controls/VesmarDialogs.h"
#include "ui/dates/XvDatePicker.h"
#include "ui/dates/XvTimeEditor.h"
#include "ui/forms/ListDialog.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QMenu>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Holds the callback in a function-local static, so it exists from the first call whatever the
// start-up order. The reference lets SetSlipFixedWordEditor replace it; until then it is empty and
// must be tested before it is called.
std::function<void(const QString&)>& SlipFixedWordEditor() {
  static std::function<void(const QString&)> editor;
  return editor;
}

// Indexed by panel number minus one. The captions, heads, widths, use flags and the switch in
// PanelList follow the same panel order, so a change of order has to be made in all of them.
const char* const kOtherGridNames[5] = {"GridLiquids", "GridWaits", "GridRods", "GridMemo", "GridStyle"};
const char* const kOtherPanelCaptions[5] = {"薬液", "待ち時間", "ロット", "メモ", "スタイル"};

// The span is a fraction of a day: 0.0625 gives 01時間30分. A negative span, such as an end time
// before the start, is shown as zero.
QString OtherDuration(TDateTime span) {
  if (span < 0) span = 0;
  return FormatDateTime(QStringLiteral("hh\"時間\"nn\"分\""), span);
}

TXvButton* OtherButton(QWidget* parent, const QString& name, const QString& caption) {
  auto* b = new TXvButton(parent);
  b->setObjectName(name);
  b->SetCaption(caption);
  b->setFixedHeight(24);
  b->setCursor(Qt::PointingHandCursor);
  return b;
}

// Panel 1 has no list here because liquids are picked in the menu dialog; ButtonAddClick handles
// that panel before it asks for a list.
TNumberedList* OtherMasterList(int panel) {
  switch (panel) {
    case 2: return WaitList;
    case 3: return RodList;
    case 4: return TechMemoList;
    case 5: return StyleList;
    default: return nullptr;
  }
}

// Accepts "1,200" as 1200 and refuses an empty text, "1.5" and "-3". The output is overwritten
// even on failure, so callers may use it only when the result is true.
bool OtherReadWhole(const QString& text, int& value) {
  QString t = text.trimmed();
  t.remove(u',');
  bool ok = false;
  value = t.toInt(&ok);
  return ok && value >= 0;
}

}  // namespace

// Creates the controls without reading the slip. The next date pickers are left out because their
// number depends on the slip's visit types; BuildNextDatePickers adds them later.
TSlipOtherTabs::TSlipOtherTabs(TSlipEditorFrame* editor) : QObject(editor->Window()), FEditor(editor) {
  // ---- "その他" ----
  QWidget* page = editor->PageOther;
  auto* g = new QGridLayout(page);
  auto* memoBox = new QGroupBox(QStringLiteral("特記事項"), page);
  auto* mv = new QVBoxLayout(memoBox);
  ButtonFixedWord = OtherButton(memoBox, QStringLiteral("ButtonFixedWord"), QStringLiteral("定型文"));
  ButtonFixedWord->setToolTip(QStringLiteral("定型文を挿入します"));
  PopupFixedWord = new QMenu(ButtonFixedWord);
  MemoSlip = new QPlainTextEdit(memoBox);
  MemoSlip->setObjectName(QStringLiteral("MemoSlip"));
  mv->addWidget(ButtonFixedWord, 0, Qt::AlignLeft);
  mv->addWidget(MemoSlip, 1);
  g->addWidget(memoBox, 0, 0, 2, 1);

  auto* timeBox = new QGroupBox(QStringLiteral("時刻"), page);
  auto* tg = new QGridLayout(timeBox);
  const char* const timeCaptions[3] = {"来店：", "施術開始：", "清算："};
  // Rows are shown as arrival, start, checkout, but the tags index TimeEditors and select the
  // field in TimeChanged. The second row, for example, has tag 2, so it becomes TimeEditors[2] and
  // writes StartTime.
  const int timeTags[3] = {0, 2, 1};
  for (int i = 0; i < 3; ++i) {
    auto* te = new TXvTimeEditor(timeBox);
    te->setObjectName(QStringLiteral("TimeEditor%1").arg(timeTags[i]));
    TimeEditors[size_t(timeTags[i])] = te;
    tg->addWidget(new QLabel(QString::fromUtf8(timeCaptions[i]), timeBox), i, 0);
    tg->addWidget(te, i, 1);
    const int tag = timeTags[i];
    te->OnTimeChange = [this, tag](QObject*) { TimeChanged(tag); };
    editor->AddReadOnlyControl(te);
  }
  LabelStayTime = new QLabel(timeBox);
  LabelWaitTime = new QLabel(timeBox);
  LabelServiceTime = new QLabel(timeBox);
  tg->addWidget(LabelStayTime, 0, 2);
  tg->addWidget(LabelWaitTime, 1, 2);
  tg->addWidget(LabelServiceTime, 2, 2);
  g->addWidget(timeBox, 0, 1);

  auto* nextBox = new QGroupBox(page);
  auto* nv = new QVBoxLayout(nextBox);
  auto* radios = new QHBoxLayout;
  RButtonNextDate = new QRadioButton(QStringLiteral("次回来店予定日"), nextBox);
  RButtonNextReserve = new QRadioButton(QStringLiteral("次回来店予約"), nextBox);
  radios->addWidget(RButtonNextDate);
  radios->addWidget(RButtonNextReserve);
  nv->addLayout(radios);
  ScrollNextDates = new QScrollArea(nextBox);
  ScrollNextDates->setObjectName(QStringLiteral("ScrollNextDates"));
  ScrollNextDates->setWidget(new QWidget);
  ScrollNextDates->setWidgetResizable(true);
  // BuildNextDatePickers fetches this layout with an unchecked cast, so it has to stay a
  // QVBoxLayout.
  new QVBoxLayout(ScrollNextDates->widget());
  nv->addWidget(ScrollNextDates, 1);
  GroupReserve = new QGroupBox(nextBox);
  GroupReserve->setObjectName(QStringLiteral("GroupReserve"));
  auto* rv = new QVBoxLayout(GroupReserve);
  LabelNoReserve = new QLabel(QStringLiteral("予約は入力されていません"), GroupReserve);
  ButtonReserve = OtherButton(GroupReserve, QStringLiteral("ButtonReserve"), QStringLiteral("予約を入力"));
  ButtonReserve->setToolTip(QStringLiteral("次回来店予約を入力します"));
  GroupReserveText = new QGroupBox(QStringLiteral("予約内容"), GroupReserve);
  auto* rtv = new QVBoxLayout(GroupReserveText);
  LabelReserveText = new QLabel(GroupReserveText);
  LabelReserveText->setObjectName(QStringLiteral("LabelReserveText"));
  ButtonDeleteReserve = OtherButton(GroupReserveText, QStringLiteral("ButtonDeleteReserve"), QStringLiteral("この予約を削除"));
  ButtonDeleteReserve->setToolTip(QStringLiteral("次回来店予約を削除します"));
  rtv->addWidget(LabelReserveText, 1);
  rtv->addWidget(ButtonDeleteReserve, 0, Qt::AlignRight);
  rv->addWidget(LabelNoReserve);
  rv->addWidget(ButtonReserve, 0, Qt::AlignLeft);
  rv->addWidget(GroupReserveText, 1);
  nv->addWidget(GroupReserve, 1);
  g->addWidget(nextBox, 1, 1);

  connect(MemoSlip, &QPlainTextEdit::textChanged, this, [this] { MemoChanged(); });
  ButtonFixedWord->OnClick = [this](QObject*) { ButtonFixedWordClick(); };
  // The radio buttons only switch the view and change nothing in the slip. The clicked signal
  // comes from the user, not from setChecked, so ShowNextReserve sets the visibility itself.
  connect(RButtonNextDate, &QRadioButton::clicked, this, [this] {
    ScrollNextDates->show();
    GroupReserve->hide();
  });
  connect(RButtonNextReserve, &QRadioButton::clicked, this, [this] {
    ScrollNextDates->hide();
    GroupReserve->show();
  });
  ButtonReserve->OnClick = [this](QObject*) { ButtonReserveClick(); };
  ButtonDeleteReserve->OnClick = [this](QObject*) { ButtonDeleteReserveClick(); };
  for (QWidget* w : std::initializer_list<QWidget*>{MemoSlip, ButtonFixedWord, ButtonReserve, ButtonDeleteReserve})
    editor->AddReadOnlyControl(w);

  // ---- "施術詳細" ----
  QWidget* detail = editor->PageTechDetail;
  auto* dv = new QVBoxLayout(detail);
  auto* tools = new QHBoxLayout;
  TabCategories = new QTabBar(detail);
  TabCategories->setObjectName(QStringLiteral("TabCategories"));
  ButtonTechDetailMaster = OtherButton(detail, QStringLiteral("ButtonTechDetailMaster"), QStringLiteral("項目の追加と削除"));
  ButtonHelp = OtherButton(detail, QStringLiteral("ButtonHelp"), QStringLiteral("説明"));
  ButtonLoadLast = OtherButton(detail, QStringLiteral("ButtonLoadLast"), QStringLiteral("前回の施術詳細を読込"));
  tools->addWidget(TabCategories, 1);
  tools->addWidget(ButtonTechDetailMaster);
  tools->addWidget(ButtonHelp);
  tools->addWidget(ButtonLoadLast);
  dv->addLayout(tools);
  auto* panels = new QHBoxLayout;
  const QStringList heads[5] = {{QStringLiteral("場所"), QStringLiteral("名称"), QStringLiteral("量[ml]")},
                                {QStringLiteral("状態"), QStringLiteral("時間[分]")},
                                {QStringLiteral("場所"), QStringLiteral("名称")},
                                {QStringLiteral("メモ")},
                                {QStringLiteral("場所"), QStringLiteral("名称")}};
  // Needs one width per heading of the same panel, since the column loop below runs over the
  // headings and uses the same index here.
  const std::vector<int> widths[5] = {{32, 160, 48}, {160, 50}, {32, 120}, {200}, {32, 120}};
  for (int p = 1; p <= 5; ++p) {
    auto* box = new QGroupBox(QString::fromUtf8(kOtherPanelCaptions[p - 1]), detail);
    auto* bv = new QVBoxLayout(box);
    auto* buttons = new QHBoxLayout;
    TXvButton* add = OtherButton(box, QStringLiteral("ButtonAdd%1").arg(p), QStringLiteral("追加"));
    TXvButton* del = OtherButton(box, QStringLiteral("ButtonDelete%1").arg(p), QStringLiteral("削除"));
    TXvButton* up = OtherButton(box, QStringLiteral("ButtonUp%1").arg(p), QStringLiteral("↑"));
    TXvButton* down = OtherButton(box, QStringLiteral("ButtonDown%1").arg(p), QStringLiteral("↓"));
    add->Tag = p;
    del->Tag = p;
    up->Tag = -p;
    down->Tag = p;
    for (TXvButton* b : {add, del, up, down}) {
      buttons->addWidget(b);
      editor->AddReadOnlyControl(b);
    }
    add->OnClick = [this, p](QObject*) { ButtonAddClick(p); };
    del->OnClick = [this, p](QObject*) { ButtonDeleteClick(p); };
    up->OnClick = [this, p](QObject*) { MoveItem(p, -1); };
    down->OnClick = [this, p](QObject*) { MoveItem(p, 1); };
    auto* grid = new TStringGrid(box);
    grid->setObjectName(QString::fromLatin1(kOtherGridNames[p - 1]));
    grid->setProperty("Tag", p);
    grid->SetColCount(int(heads[p - 1].size()));
    grid->SetFixedCols(0);
    grid->SetFixedRows(1);
    // One heading row and one blank row, the minimum ShowPanelGrid also keeps. The blank row has
    // no item behind it, which is why handlers compare the row with the list count.
    grid->SetRowCount(2);
    grid->SetOptions(grid->Options() | goEditing | goRowSelect);
    for (int c = 0; c < heads[p - 1].size(); ++c) {
      grid->SetCells(c, 0, heads[p - 1][c]);
      grid->SetColWidths(c, widths[p - 1][size_t(c)]);
    }
    grid->OnGetEditText = [](QObject*, int, int, QString& value) { value.remove(u','); };
    grid->OnSetEditText = [this, p](QObject*, int col, int row, const QString& value) { SetDetailCell(p, col, row, value); };
    // The heading row cannot be selected. Selecting the place column of panels 1, 3 and 5 opens
    // the place list, but only on a row with an item and not while the grid is being filled or the
    // editor is read-only.
    grid->OnSelectCell = [this, p](QObject*, int col, int row, bool& can) {
      can = row >= 1;
      const bool place = (p == 1 || p == 3 || p == 5) && col == 0;
      if (can && place && !FEditor->IsReadOnly() && !FShowing && PanelList(p) && row <= PanelList(p)->Count())
        OpenPlaceCombo(p, col, row);
    };
    editor->AddEditGrid(grid);
    bv->addLayout(buttons);
    bv->addWidget(grid, 1);
    Panels[size_t(p - 1)] = box;
    Grids[size_t(p - 1)] = grid;
    panels->addWidget(box);
  }
  dv->addLayout(panels, 1);
  // Adding and removing tabs also emits this signal, so ShowTechDetailTabs holds FShowing during
  // the rebuild and draws once at the end.
  connect(TabCategories, &QTabBar::currentChanged, this, [this](int) {
    if (!FShowing) ShowTechDetail();
  });
  ButtonLoadLast->OnClick = [this](QObject*) { ButtonLoadLastClick(); };
  for (QWidget* w : std::initializer_list<QWidget*>{ButtonTechDetailMaster, ButtonLoadLast}) editor->AddReadOnlyControl(w);
}

TVesmarSlip* TSlipOtherTabs::Slip() const { return FEditor->Slip(); }

// ---- "その他" ---------------------------------------------------------------------------------

void TSlipOtherTabs::BuildNextDatePickers() {
  // Deleting a picker also takes it out of the layout and the scroll widget, so the new ones start
  // from an empty column.
  for (TXvDatePicker* p : NextDatePickers) delete p;
  NextDatePickers.clear();
  TVesmarSlip* slip = Slip();
  if (!slip) return;
  TStringList quick;
  if (Environment) LoadNextDayList(quick, true);
  auto* layout = static_cast<QVBoxLayout*>(ScrollNextDates->widget()->layout());
  int index = 0;
  for (TVesmarSlipVisitType* vt : *slip->VisitTypes()) {
    auto* picker = new TXvDatePicker(ScrollNextDates->widget(), QStringLiteral("DBoxNext_%1").arg(index++));
    picker->SetCaption(vt->GetCaption() + QStringLiteral("："));
    // NextDateChanged finds the picker again by this visit type ID, not by its position.
    picker->setProperty("Tag", vt->ID());
    if (!quick.IsEmpty()) picker->SetToolList(quick);
    const int id = vt->ID();
    picker->OnDateChange = [this, id](QObject*) { NextDateChanged(id); };
    layout->addWidget(picker);
    FEditor->AddReadOnlyControl(picker);
    NextDatePickers.push_back(picker);
  }
}

// Fills the whole "その他" page from the slip. It is also the redraw after a reservation is made,
// edited or deleted, since those change the next dates as well.
void TSlipOtherTabs::ShowElse() {
  TVesmarSlip* slip = Slip();
  if (!slip) return;
  FShowing = true;
  TimeEditors[0]->SetTime(TimeOf(slip->InTime));
  TimeEditors[1]->SetTime(TimeOf(slip->OutTime));
  TimeEditors[2]->SetTime(TimeOf(slip->StartTime));
  ShowTimes();
  // Setting the text resets the cursor and the undo history, so it is skipped when the box already
  // shows the slip's memo.
  if (MemoSlip->toPlainText() != slip->Memo) MemoSlip->setPlainText(slip->Memo);
  // Pickers are reused while their number matches the visit types. The loop below pairs them by
  // position, so both must stay in the same order.
  if (int(NextDatePickers.size()) != slip->VisitTypes()->Count()) BuildNextDatePickers();
  for (size_t i = 0; i < NextDatePickers.size(); ++i) {
    TXvDatePicker* picker = NextDatePickers[i];
    TVesmarSlipVisitType* vt = slip->VisitTypes()->GetItem(int(i));
    picker->setVisible(vt->GetEnabled());
    picker->SetBaseDate(DateOf(slip->Date));
    // A next date before the slip's day, including the 0 stored for "none", is shown as empty.
    // Only whole days count: with a slip at 45000.6, a next date of 45000 is still shown.
    if (std::floor(vt->NextDate) < std::floor(slip->Date))
      picker->SetIsNull(true);
    else
      picker->SetDate(vt->NextDate);
  }
  FShowing = false;
  ShowNextReserve();
}

// Uses the time of day only. Arrival 10:00, start 10:15 and checkout 11:30 give a stay of 1:30, a
// wait of 0:15 and a service time of 1:15.
void TSlipOtherTabs::ShowTimes() {
  TVesmarSlip* slip = Slip();
  if (!slip) return;
  LabelStayTime->setText(QStringLiteral("滞在時間：") + OtherDuration(TimeOf(slip->OutTime) - TimeOf(slip->InTime)));
  LabelWaitTime->setText(QStringLiteral("待ち時間：") + OtherDuration(TimeOf(slip->StartTime) - TimeOf(slip->InTime)));
  LabelServiceTime->setText(QStringLiteral("施術時間：") + OtherDuration(TimeOf(slip->OutTime) - TimeOf(slip->StartTime)));
}

// Joins the typed time to the slip's own day, whatever date the field held before: a slip date of
// 45000.6 and 12:00 give 45000.5. The three durations are then recalculated.
void TSlipOtherTabs::TimeChanged(int tag) {
  TVesmarSlip* slip = Slip();
  if (!slip || FShowing) return;
  const TDateTime t = TimeOf(TimeEditors[size_t(tag)]->Time());
  const TDateTime day = std::floor(slip->Date);
  if (tag == 0)
    slip->InTime = day + t;
  else if (tag == 1)
    slip->OutTime = day + t;
  else
    slip->StartTime = day + t;
  ShowTimes();
}

void TSlipOtherTabs::MemoChanged() {
  if (!FShowing && Slip()) Slip()->Memo = MemoSlip->toPlainText();
}

// An emptied picker stores 0, which ShowElse shows as empty again. Visit types that are missing or
// disabled are left unchanged.
void TSlipOtherTabs::NextDateChanged(int visitTypeID) {
  TVesmarSlip* slip = Slip();
  if (!slip || FShowing) return;
  auto* vt = static_cast<TVesmarSlipVisitType*>(slip->VisitTypes()->FindByID(visitTypeID));
  if (!vt || !vt->GetEnabled()) return;
  for (TXvDatePicker* p : NextDatePickers)
    if (p->property("Tag").toInt() == visitTypeID) vt->NextDate = p->IsNull() ? 0 : p->Date();
}

void TSlipOtherTabs::ButtonFixedWordClick() {
  // The menu is rebuilt on each click, so words changed since the last time appear.
  PopupFixedWord->clear();
  QAction* edit = PopupFixedWord->addAction(QStringLiteral("定型文の追加と削除..."));
  connect(edit, &QAction::triggered, this, [] {
    if (SlipFixedWordEditor()) SlipFixedWordEditor()(QStringLiteral("伝票メモ"));
  });
  // Without a registered word editor the entry stays visible but cannot be chosen.
  edit->setEnabled(bool(SlipFixedWordEditor()));
  PopupFixedWord->addSeparator();
  TStringList words;
  FixedWordGallery().LoadWords(QStringLiteral("Slip"), words);
  for (int i = 0; i < words.Count(); ++i) {
    const QString text = words.Strings(i);
    // The text is captured by value because popup returns at once and the local word list is gone
    // when the entry is chosen.
    PopupFixedWord->addAction(text, this, [this, text] { InsertFixedWord(text); });
  }
  PopupFixedWord->popup(ButtonFixedWord->mapToGlobal(QPoint(0, ButtonFixedWord->height())));
}

// Replaces the selection or inserts at the cursor; the text change then reaches the slip through
// MemoChanged. The check is needed because insertPlainText also edits a box that is read-only for
// typing.
void TSlipOtherTabs::InsertFixedWord(const QString& text) {
  if (FEditor->IsReadOnly()) return;
  MemoSlip->insertPlainText(text);
}

void TSlipOtherTabs::ShowNextReserve() {
  TVesmarSlip* slip = Slip();
  if (!slip) return;
  const TSlipEditorServices& s = SlipEditorServices();
  // Loads the stored reservation only while the slip has none attached, so later redraws keep the
  // one being edited.
  if (!slip->Reservation() && slip->ReserveID > 0 && s.LoadReserve) {
    TSlipNextReserve stored = s.LoadReserve(slip->Shop ? slip->Shop->ID() : 0, slip->ReserveID);
    // A reservation of the slip's own day is the one the visit came by, not its next one.
    const TDateTime when = stored.Item && s.ReserveDate ? s.ReserveDate(stored.Item) : 0;
    // Compares whole days: for a slip on day 45000, a reservation at 45000.5 is not attached and
    // one at 45001.4 is. Without a ReserveDate service the date counts as 0 and nothing is
    // attached.
    if (stored.Owner && std::floor(when) > std::floor(slip->Date))
      slip->SetReservationRecord(std::move(stored.Owner), stored.Item);
  }
  const bool has = slip->Reservation() != nullptr;
  RButtonNextReserve->setChecked(has);
  RButtonNextDate->setChecked(!has);
  ScrollNextDates->setVisible(!has);
  GroupReserve->setVisible(has);
  LabelNoReserve->setVisible(!has);
  GroupReserveText->setVisible(has);
  LabelReserveText->setText(has && s.DescribeReserve ? s.DescribeReserve(slip->Reservation()) : QString());
  ButtonReserve->setVisible(bool(s.NewReserve));
}

// Edits the attached reservation or makes a new one for the dialog. A new one reaches the slip
// only after the dialog is confirmed, so cancelling leaves the slip without it.
void TSlipOtherTabs::ButtonReserveClick() {
  TVesmarSlip* slip = Slip();
  const TSlipEditorServices& s = SlipEditorServices();
  if (!slip || FEditor->IsReadOnly() || !s.NewReserve || !s.EditReserve) return;
  TSlipNextReserve made;
  TReserveItem* reserve = slip->Reservation();
  if (!reserve) {
    made = s.NewReserve(slip, NextReserveDateOf(slip->Date));
    reserve = made.Item;
    if (!reserve) return;
  }
  if (!s.EditReserve(reserve)) return;  // a reservation made for the dialog goes with `made`
  // Only a newly made reservation has an owner to hand over; one that was already attached stays
  // with the slip.
  if (made.Owner) slip->SetReservationRecord(std::move(made.Owner), made.Item);
  slip->ReservationToStore = true;
  const TDateTime date = s.ReserveDate ? s.ReserveDate(reserve) : 0;
  // Copies the reservation date to every visit type, enabled or not. A date of 30 or less, such as
  // the 0 used without a ReserveDate service, leaves the next dates alone.
  if (date > 30)
    for (TVesmarSlipVisitType* vt : *slip->VisitTypes()) vt->NextDate = date;
  ShowElse();
}

void TSlipOtherTabs::ButtonDeleteReserveClick() {
  TVesmarSlip* slip = Slip();
  if (!slip || !slip->Reservation() || FEditor->IsReadOnly()) return;
  const TSlipEditorServices& s = SlipEditorServices();
  TNumberedObject* record = slip->ReservationRecord();
  // An ID above 0 marks a stored reservation, which needs a confirmation and a successful delete
  // before the slip is touched. An unstored one is simply dropped.
  if (record && record->ID() > 0) {
    // A reservation in the book: deleting it here takes it out of the book.
    if (!ConfirmYesNo(QStringLiteral("次回来店予約を予約台帳から削除します。よろしいですか？"))) return;
    if (!s.DeleteReserve || !s.DeleteReserve(slip->Reservation())) {
      ShowError(QStringLiteral("予約を削除できませんでした。予約台帳を確かめてください。"));
      return;
    }
  }
  slip->SetReservationRecord(nullptr, nullptr);
  slip->ReservationToStore = false;
  // Must be cleared before ShowElse, because ShowNextReserve would otherwise try to load the
  // reservation again by this ID.
  slip->ReserveID = 0;
  for (TVesmarSlipVisitType* vt : *slip->VisitTypes()) vt->NextDate = 0;
  ShowElse();
}

// Remembers the reservation record and its store flag for EndUse. The pointer is kept only for
// comparison and does not own the record.
void TSlipOtherTabs::BeginUse() {
  TVesmarSlip* slip = Slip();
  FReserveAtStart = slip ? slip->ReservationRecord() : nullptr;
  FReserveToStoreAtStart = slip && slip->ReservationToStore;
}

void TSlipOtherTabs::EndUse(bool ok) {
  TVesmarSlip* slip = Slip();
  if (ok || !slip) return;
  // After a cancel, drops a reservation that was attached during the edit and marked for storing.
  // One that ShowNextReserve merely loaded also differs from the start but is not marked, so it
  // stays.
  if (slip->ReservationRecord() && slip->ReservationRecord() != FReserveAtStart && slip->ReservationToStore) {
    slip->SetReservationRecord(nullptr, nullptr);
    slip->ReservationToStore = false;
  } else if (slip->ReservationRecord() == FReserveAtStart) {
    // The record is the same as at the start, so only the flag, which ButtonReserveClick may have
    // set, is put back.
    slip->ReservationToStore = FReserveToStoreAtStart;
  }
}

// ---- "施術詳細" -------------------------------------------------------------------------------

void TSlipOtherTabs::ShowTechDetailTabs() {
  if (!TechDetailMaster) return;
  FShowing = true;
  while (TabCategories->count() > 0) TabCategories->removeTab(0);
  for (int i = 0; i < TechDetailMaster->GetCategoryCount(); ++i) {
    TVesmarTechDetailCategory* c = TechDetailMaster->GetCategory(i);
    TabCategories->addTab(c->GetCaption());
    // The tabs come from the master while the entries belong to the slip; this ID is what
    // CurrentCategory uses to find the slip's own category.
    TabCategories->setTabData(i, c->ID());
  }
  TabCategories->setCurrentIndex(TabCategories->count() > 0 ? 0 : -1);
  FShowing = false;
  ShowTechDetail();
}

// Gives the slip's category for the selected tab, or null without a slip or a tab. Callers have to
// test the result.
TVesmarTechDetailCategory* TSlipOtherTabs::CurrentCategory() const {
  TVesmarSlip* slip = Slip();
  const int i = TabCategories->currentIndex();
  if (!slip || i < 0) return nullptr;
  return slip->TechDetail()->FindCategoryByID(TabCategories->tabData(i).toInt());
}

TVesmarTechDetailItemList* TSlipOtherTabs::PanelList(int panel) const {
  TVesmarTechDetailCategory* c = CurrentCategory();
  if (!c) return nullptr;
  switch (panel) {
    case 1: return c->Liquids();
    case 2: return c->Waits();
    case 3: return c->Rods();
    case 4: return c->Memos();
    case 5: return c->Styles();
    default: return nullptr;
  }
}

// Shows only the panels whose flag is set in the category and refreshes only those. Without a
// category all five are hidden.
void TSlipOtherTabs::ShowTechDetail() {
  TVesmarTechDetailCategory* c = CurrentCategory();
  const uint8_t flags[5] = {TVesmarTechDetailCategory::ufLiquid, TVesmarTechDetailCategory::ufWait,
                            TVesmarTechDetailCategory::ufRod, TVesmarTechDetailCategory::ufMemo,
                            TVesmarTechDetailCategory::ufCutStyle};
  for (int p = 1; p <= 5; ++p) {
    const bool shown = c && (c->UseFlags & flags[p - 1]) != 0;
    Panels[size_t(p - 1)]->setVisible(shown);
    if (shown) ShowPanelGrid(p);
  }
}

void TSlipOtherTabs::ShowPanelGrid(int panel) {
  TStringGrid* grid = PanelGrid(panel);
  TVesmarTechDetailItemList* list = PanelList(panel);
  FShowing = true;
  const int n = list ? list->Count() : 0;
  // Item i stands in row i + 1 below the heading: three items give four rows, and an empty list
  // still gives two.
  grid->SetRowCount(std::max(2, n + 1));
  for (int r = 1; r < grid->RowCount(); ++r) {
    TVesmarTechDetailItem* item = r <= n ? list->GetItem(r - 1) : nullptr;
    // Cells are cleared first so that the blank row and unused columns do not keep text from an
    // earlier item or category.
    for (int col = 0; col < grid->ColCount(); ++col) grid->SetCells(col, r, QString());
    grid->SetObjects(0, r, item);
    if (!item) continue;
    const QString place = item->Place ? item->Place->GetCaption() : QString();
    const QString name = item->Tool ? item->Tool->GetCaption() : QString();
    switch (panel) {
      case 1:
        grid->SetCells(0, r, place);
        grid->SetCells(1, r, name);
        grid->SetCells(2, r, QString::number(item->Value));
        break;
      case 2:
        grid->SetCells(0, r, name);
        grid->SetCells(1, r, QString::number(item->Value));
        break;
      case 4:
        grid->SetCells(0, r, item->Memo);
        break;
      default:
        grid->SetCells(0, r, place);
        grid->SetCells(1, r, name);
        break;
    }
  }
  // FShowing is a plain flag, not a counter, so this also ends a caller's guard.
  // ShowTechDetailTabs therefore finishes its own guarded part before it draws the panels.
  FShowing = false;
}

// Liquids come from the menu dialog, opened at the category's default; the other panels use a
// multiple-choice list of their master entries. Both paths end in AddEntries, and a cancelled
// dialog adds nothing.
void TSlipOtherTabs::ButtonAddClick(int panel) {
  TVesmarTechDetailCategory* c = CurrentCategory();
  if (panel == 1) {
    if (!c) return;
    TMenuSelectDlg* dlg = MenuSelectDlg();
    if (!dlg->Execute(2, c->DefCategoryOfLiquid, false)) return;
    std::vector<TNumberedObject*> chosen;
    for (TVesmarMenuItem* m : *dlg->SelectedMenus) chosen.push_back(m);
    AddEntries(panel, chosen);
    return;
  }
  TNumberedList* master = OtherMasterList(panel);
  if (!c || !master) {
    ShowError(QStringLiteral("エラー"));
    return;
  }
  TListDialog* dlg = ListDialog();
  dlg->SetMultiSelect(true);
  dlg->SetEnabledOnly(true);
  dlg->setWindowTitle(QStringLiteral("施術詳細項目選択"));
  dlg->SetList(master);
  if (!dlg->Execute()) return;
  std::vector<TNumberedObject*> chosen;
  for (int i = 0; i < dlg->Selection()->Count(); ++i) chosen.push_back(dlg->Selection()->GetItem(i));
  AddEntries(panel, chosen);
}

// Adds the entries to the selected category in the order given, then redraws the panels once.
void TSlipOtherTabs::AddEntries(int panel, const std::vector<TNumberedObject*>& entries) {
  TVesmarTechDetailCategory* c = CurrentCategory();
  if (!c) return;
  for (TNumberedObject* e : entries) {
    switch (panel) {
      case 1: c->AddLiquid(e); break;
      case 2: c->AddWait(e); break;
      case 3: c->AddRod(e); break;
      case 4: c->AddMemo(e); break;
      case 5: c->AddStyle(e); break;
      default: break;
    }
  }
  ShowTechDetail();
}

void TSlipOtherTabs::ButtonDeleteClick(int panel) {
  TVesmarTechDetailItemList* list = PanelList(panel);
  TStringGrid* grid = PanelGrid(panel);
  const int row = grid->Row();
  // Row 1 is item 0. In an empty list the blank row 1 can still be selected, and the count check
  // stops it here.
  if (!list || row < 1 || row > list->Count()) return;
  list->Delete(row - 1);
  ShowPanelGrid(panel);
}

// Moves the selected item by one place and does nothing at either end. From grid row 3 with step
// -1, item 2 goes to index 1 and row 2 is selected, so repeated clicks keep moving the same item.
void TSlipOtherTabs::MoveItem(int panel, int step) {
  TVesmarTechDetailItemList* list = PanelList(panel);
  TStringGrid* grid = PanelGrid(panel);
  const int from = grid->Row() - 1;
  const int to = from + step;
  if (!list || from < 0 || from >= list->Count() || to < 0 || to >= list->Count()) return;
  list->Move(from, to);
  ShowPanelGrid(panel);
  grid->SetRow(to + 1);
}

// Stores only the liquid amount, the waiting minutes and the memo; text typed in other columns
// does not reach the item. An invalid number leaves the old value in place.
void TSlipOtherTabs::SetDetailCell(int panel, int col, int row, const QString& text) {
  TVesmarTechDetailItemList* list = PanelList(panel);
  if (FShowing || FEditor->IsReadOnly() || !list || row < 1 || row > list->Count()) return;
  TVesmarTechDetailItem* item = list->GetItem(row - 1);
  int value = 0;
  if ((panel == 1 && col == 2) || (panel == 2 && col == 1)) {
    if (OtherReadWhole(text, value)) item->Value = value;
  } else if (panel == 4 && col == 0) {
    item->Memo = text;
  }
}

void TSlipOtherTabs::OpenPlaceCombo(int panel, int col, int row) {
  TStringGrid* grid = PanelGrid(panel);
  auto* combo = new QComboBox(grid->viewport());
  // The blank first entry means no place, so entry k stands for item k - 1 of HeadPlaceList.
  combo->addItem(QStringLiteral(" "));
  if (HeadPlaceList)
    for (int i = 0; i < HeadPlaceList->Count(); ++i) combo->addItem(HeadPlaceList->GetItem(i)->GetCaption());
  combo->setGeometry(grid->CellRect(col, row));
  combo->show();
  connect(combo, &QComboBox::activated, this, [this, combo, panel, row](int entry) {
    // The combo is still emitting its signal here, so it may only be deleted later, once control
    // is back in the event loop.
    combo->deleteLater();
    PlaceChosen(panel, row, entry);
  });
}

void TSlipOtherTabs::PlaceChosen(int panel, int row, int entry) {
  TVesmarTechDetailItemList* list = PanelList(panel);
  // The row was fixed when the combo opened, so it is checked again against the list as it is now.
  if (!list || row < 1 || row > list->Count()) return;
  TVesmarTechDetailItem* item = list->GetItem(row - 1);
  item->Place = entry >= 1 && HeadPlaceList && entry <= HeadPlaceList->Count() ? HeadPlaceList->GetItem(entry - 1) : nullptr;
  ShowPanelGrid(panel);
}

void TSlipOtherTabs::ButtonLoadLastClick() {
  TVesmarSlip* slip = Slip();
  if (!slip || FEditor->IsReadOnly()) return;
  TVesmarSlip* last = slip->GetLastVisitSlip();
  // The database is asked only when the slip does not have its last visit loaded yet.
  if (!last && Environment) {
    TSlipEnv& env = Environment->Slip;
    const TIntSet kept = env.LastSlipLoadSections;
    // Section 8 is added for this one load. The settings object is shared, so the saved set is put
    // back after success and also when the load throws.
    env.LastSlipLoadSections.Include(8);
    try {
      GetDModuleSlip()->LoadLastSlips(slip, false);
    } catch (...) {
      env.LastSlipLoadSections = kept;
      throw;
    }
    env.LastSlipLoadSections = kept;
    last = slip->GetLastVisitSlip();
  }
  if (!last) return;
  slip->TechDetail()->AssignCategories(last->TechDetail());
  // The tabs are rebuilt and the first one is selected, whichever was open before.
  ShowTechDetailTabs();
}

// ---- the editor's side ----------------------------------------------------------------------

void SetSlipFixedWordEditor(std::function<void(const QString& caption)> editor) {
  // May be called before or after the tabs are built, since the callback is looked up at each
  // click. An empty function disables the menu entry again.
  SlipFixedWordEditor() = std::move(editor);
}
