/*
 * Compares a shop's monthly figures with the averages of its location and of the whole country,
 * grades each against the national one and shows an advice text picked by the grades. LoadData
 * drives it: it resets three score lists to the same ten figures, lets the data module fill them,
 * builds the grid from the shop's list and matches the two averages to its rows by item ID, then
 * calls ShowComment. The grid keeps raw pointers to the shop's items in column 0 and the grade
 * numbers in column 4, and both the screen and the printout read their look from there through
 * CellLook.
 */
#include "scores/team/VesmarNationalAverageFm.h"

#include "core/model/ShopClasses.h"
#include "core/settings/VesmarEnvironments.h"
#include "platform/rtl/Cp932.h"
#include "platform/rtl/Formats.h"
#include "platform/rtl/SysUtils.h"
#include "reports/VesmarAnalyzeBaseTools.h"
#include "reports/VesmarAnalyzeGridCells.h"
#include "scores/model/QaScoreClasses.h"
#include "scores/team/VesmarGVXDm.h"
#include "scores/team/VesmarGVXReportTools.h"
#include "ui/controls/StringGrid.h"
#include "ui/controls/XvButton.h"
#include "ui/forms/FormUtility.h"
#include "ui/printing/CellPaint.h"
#include "ui/printing/VesmarPrintDlg.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPointer>
#include <QVBoxLayout>

#include <cmath>
#include <limits>

namespace {

// The pointer turns null by itself when the page is destroyed, so GetFormNationalAverage can tell
// that a new one is needed.
QPointer<TFormNationalAverage>& NationalAveragePageInstance() {
  static QPointer<TFormNationalAverage> page;
  return page;
}

struct TNationalItem {
  const char16_t* Caption;
  const char16_t* Format;
};
// The order here gives the IDs 1 to 10 in ResetScores. The captions are keys as well:
// HasNoOwnFigure and ShowComment look figures up by these exact texts, so a changed caption has to
// be changed there too.
const TNationalItem kNationalItems[] = {
    {u"1人平均技術売上", u",0"}, {u"1人平均客数", u",0.0"},     {u"客単価", u",0"},
    {u"カラー率", u".0%"},       {u"パーマ率", u".0%"},         {u"パーマ＆カラー率", u".0%"},
    {u"トリートメント率", u".0%"}, {u"アプローチ率", u".0%"}, {u"店販売上率", u".0%"},
    {u"営業利益率", u".0%"},
};

// The figures the shop's own rates leave out (no own value is collected for them): shown
// as "-", not graded, and not among the figures the comment is chosen by.
bool HasNoOwnFigure(const QString& caption) {
  return caption == QStringLiteral("アプローチ率") || caption == QStringLiteral("営業利益率");
}

constexpr int kFaceSize = 19;
// The face is drawn 2 pixels from the left edge and is 19 wide, so it ends at 21 and leaves 5
// pixels before the word.
constexpr int kGradeIndent = 26;

// A round face of the grade: blue and smiling for the good grades, yellow and straight in
// the middle, red and frowning for the bad ones.
QPixmap MakeGradeFace(int grade) {
  QPixmap face(kFaceSize, kFaceSize);
  face.fill(Qt::transparent);
  QPainter p(&face);
  p.setRenderHint(QPainter::Antialiasing);
  const QColor fill = grade <= 3 ? QColor(0x9c, 0xc8, 0xff) : grade <= 6 ? QColor(0xff, 0xe8, 0x70) : QColor(0xff, 0x90, 0x90);
  p.setPen(QPen(Qt::black, 1));
  p.setBrush(fill);
  p.drawEllipse(QRectF(0.5, 0.5, kFaceSize - 1, kFaceSize - 1));
  p.setBrush(Qt::black);
  p.drawEllipse(QRectF(5, 5.5, 2.2, 2.6));
  p.drawEllipse(QRectF(11.8, 5.5, 2.2, 2.6));
  // The mouth: from a wide smile (grade 1) through a straight line (5) to a frown (9).
  const double bend = (5 - grade) * 1.1;
  QPainterPath mouth;
  mouth.moveTo(5, 12.5);
  mouth.quadTo(9.5, 12.5 + bend, 14, 12.5);
  p.setBrush(Qt::NoBrush);
  p.drawPath(mouth);
  return face;
}

}  // namespace

// A TColor has blue in its high byte and red in its low one, so 0xFF0000 is blue for grades 1 to 3
// and 0x0000FF is red for 7 to 9. Grade 0, not graded, is grey.
TColor GradeFontColor(int grade) {
  if (grade == 0) return static_cast<TColor>(0x808080);
  if (grade <= 3) return static_cast<TColor>(0xFF0000);
  if (grade >= 7) return static_cast<TColor>(0x0000FF);
  return clBlack;
}

namespace {

// The grade number itself is stored as the pointer value of the grid's object slot and must not be
// dereferenced. An empty slot is null and reads back as 0, not graded.
void* GradeObject(int grade) { return reinterpret_cast<void*>(static_cast<intptr_t>(grade)); }
int GradeOf(const void* object) { return static_cast<int>(reinterpret_cast<intptr_t>(object)); }

}  // namespace

// ---- grades --------------------------------------------------------------------------------

int NationalRatio(double own, double national) {
  // Returns -1 when there is nothing to compare with. Written as a negated test so that NaN is
  // caught along with zero and negative averages.
  if (!(national > 0)) return -1;
  // Multiplied first, so a whole percentage of whole figures stays whole (120 % is 120).
  const double r = std::trunc(own * 100 / national);
  // Converting a double outside the range of int is undefined in C++, so a huge ratio from a tiny
  // average is limited before the cast.
  if (r >= static_cast<double>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
  if (r <= static_cast<double>(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
  return static_cast<int>(r);
}

int GetGrade(double own, double national) {
  // Needed before the steps below: the -1 of a missing average would otherwise fall through to 9,
  // the worst grade.
  if (!(national > 0)) return 0;
  const int r = NationalRatio(own, national);
  // The ratio is cut, not rounded, before it is compared. Own 4800 against 5000 is 96 and grade 5;
  // own 4799 is 95.98, cut to 95, and grade 6.
  if (r >= 120) return 1;
  if (r >= 115) return 2;
  if (r >= 110) return 3;
  if (r >= 105) return 4;
  if (r >= 96) return 5;
  if (r >= 91) return 6;
  if (r >= 86) return 7;
  if (r >= 76) return 8;
  return 9;
}

QString GradeWord(int grade) {
  static const char16_t* const words[] = {u"評価なし", u"かなり素晴らしい", u"素晴らしい", u"良い",
                                           u"やや良い", u"普通",             u"やや悪い",   u"悪い",
                                           u"問題あり", u"根本的に問題あり"};
  // Index 0 is the text for not graded; a number outside 0 to 9 gives an empty string instead of
  // reading past the table.
  return grade >= 0 && grade <= 9 ? QString::fromUtf16(words[grade]) : QString();
}

// Takes the ratios of 客単価 (r2) and 1人平均客数 (r3) and answers 2 only if the second is known and
// strictly lower. 95 and 90 give 2; a tie, or -1 for r3, gives 1.
int WeakestFigure(int r2, int r3) { return r3 >= 0 && r3 < r2 ? 2 : 1; }

// ---- the page ------------------------------------------------------------------------------

TFormNationalAverage::TFormNationalAverage(QWidget* parent) : TFormCustomTermAnalyze(parent) {
  setObjectName(QStringLiteral("FormNationalAverage"));
  SetCaption(QStringLiteral("全国平均との比較"));
  ButtonActionList = MakeAnalyzeToolButton(ToolBar, "ButtonActionList", QStringLiteral("行動"), QStringLiteral("DM作成"), 1);
  ButtonActionList->OnClick = [this](QObject*) { ButtonActionListClick(); };

  PanelGrid = new QWidget(ClientArea);
  PanelGrid->setObjectName(QStringLiteral("PanelGrid"));
  GridData = MakeAnalyzeGrid(PanelGrid, "GridData", false);
  GridData->SetDefaultRowHeight(21);
  GridData->OnDrawCell = [this](QObject*, QPainter& canvas, int col, int row, const QRect& rect, TGridDrawState) {
    GridDataDrawCell(canvas, col, row, rect);
  };
  // GridDataMouseDown: the analysis grid makes a pressed data row the current row; the
  // highlight follows it, and a scroll repaints the whole grid (GridDataTopLeftChanged).
  GridData->OnTopLeftChanged = [this](QObject*) { GridData->InvalidateGrid(); };
  auto* gridLayout = new QVBoxLayout(PanelGrid);
  gridLayout->setContentsMargins(0, 0, 0, 0);
  gridLayout->addWidget(GridData);

  Panel1 = new QWidget(ClientArea);
  Panel1->setObjectName(QStringLiteral("Panel1"));
  LabelMsgInfo = MakeAnalyzeLabel(Panel1, "LabelMsgInfo", QString());
  auto* infoLayout = new QHBoxLayout(Panel1);
  infoLayout->setContentsMargins(0, 0, 0, 0);
  infoLayout->addWidget(LabelMsgInfo);
  // ShowComment still writes the pair of grade and weak point, such as [3-1], to the label in this
  // hidden panel.
  Panel1->hide();

  MemoMsg = new QPlainTextEdit(ClientArea);
  MemoMsg->setObjectName(QStringLiteral("MemoMsg"));
  MemoMsg->setReadOnly(true);
  MemoMsg->setStyleSheet(QStringLiteral("QPlainTextEdit { padding-left: 20px; padding-right: 20px; }"));

  LabelNote = MakeAnalyzeLabel(ClientArea, "LabelNote",
                               QStringLiteral("※アプローチ率と営業利益率は自店舗の値を集計しないため評価せず、"
                                              "コメントは客単価と1人平均客数の低い方で選んでいます。"));
  LabelNote->setWordWrap(true);

  auto* client = new QVBoxLayout(ClientArea);
  client->setContentsMargins(0, 0, 0, 0);
  client->addWidget(PanelGrid);
  client->addWidget(LabelNote);
  client->addWidget(Panel1);
  client->addWidget(MemoMsg, 1);

  // Drawn once and kept; the face of a grade is at index grade - 1, as grade 0 has none.
  for (int grade = 1; grade <= 9; ++grade) Faces << MakeGradeFace(grade);
}

TFormNationalAverage::~TFormNationalAverage() = default;

void TFormNationalAverage::FormCreate() {
  // The lists are made before the base class runs, since ResetScores and LoadData use them without
  // a null check.
  OwnScore = std::make_unique<TQaScore>();
  AreaScore = std::make_unique<TQaScore>();
  NationalScore = std::make_unique<TQaScore>();
  TFormCustomTermAnalyze::FormCreate();
}

void TFormNationalAverage::InitControls() {
  TFormCustomTermAnalyze::InitControls();
  ButtonExport->hide();
  SetTaxType(0);
  SetTermMode(1);
  UpdateHookButtons();
}

void TFormNationalAverage::RefreshPage() {
  TFormCustomTermAnalyze::RefreshPage();
  // Asked again on each refresh, so a hook that was set after the page was built still reaches the
  // button.
  UpdateHookButtons();
}

void TFormNationalAverage::UpdateHookButtons() {
  ApplyHookState(ButtonActionList, static_cast<bool>(GVXPageHooks().ShowActionList), QStringLiteral("DM作成"),
                 QStringLiteral("DMの画面"));
}

void TFormNationalAverage::ShopChanged() {
  TFormCustomTermAnalyze::ShopChanged();
  // During initialisation a shop change alone loads nothing.
  if (!Initializing) RunLoadData();
}

void TFormNationalAverage::UpdateTitle() {
  // The quoted parts of the format are literal text, and a single m prints the month without a
  // leading zero. No shop means the total of all shops.
  SetTitle(QStringLiteral("  ") + FormatDateTime(QStringLiteral("yyyy\"年\"m\"月\""), StartDate) + QStringLiteral("の") +
           (Shop ? Shop->GetCaption() : QStringLiteral("全店合計")));
}

// Puts the same ten figures at 0 into each list, so a month without averages leaves 0, which
// GetGrade treats as not graded. Clearing also ends the use of the item pointers held by the grid,
// so the rows have to be rebuilt after each call, as LoadData does.
void TFormNationalAverage::ResetScores() {
  for (TQaScore* score : {OwnScore.get(), AreaScore.get(), NationalScore.get()}) {
    score->Items()->Clear();
    int id = 1;
    for (const TNationalItem& item : kNationalItems)
      score->Items()->Add(TQaScoreItem::CreateWithFormat(QString::number(id++), QString::fromUtf16(item.Caption),
                                                          QString::fromUtf16(item.Format), 0)
                              .release());
  }
}

int TFormNationalAverage::FindItemRow(const QString& id) const {
  if (id.isEmpty()) return -1;
  // Row 0 is the header. The search reads the items in column 0, so it finds nothing until
  // LoadData has set them there.
  for (int r = 1; r < GridData->RowCount(); ++r)
    if (const auto* item = static_cast<const TQaScoreItem*>(GridData->Objects(0, r)); item && item->ID == id) return r;
  return -1;
}

void TFormNationalAverage::LoadData() {
  TFormCustomTermAnalyze::LoadData();
  TAnalyzeWaitCursor cursor;
  ResetScores();
  const int year = YearOf(StartDate), month = MonthOf(StartDate);
  // -1 stands for no location, either because all shops are shown or because the shop has none
  // set.
  const int location = Shop && Shop->Location ? Shop->Location->ID() : -1;
  TDModuleGVX* gvx = GetDModuleGVX();
  gvx->LoadShopRates(year, month, StartShopID, EndShopID, OwnScore.get());
  gvx->LoadNationalAverage(year, month, NationalScore.get());
  gvx->LoadAreaAverage(year, month, location, AreaScore.get());

  TStringGrid* g = GridData;
  ClearAnalyzeGrid(g);
  g->SetColCount(5);
  const int items = OwnScore->Items()->Count();
  // At least two rows, since one of them is the fixed header and a grid needs a row beside its
  // fixed ones. Ten figures give 11 rows.
  g->SetRowCount(std::max(2, items + 1));
  g->SetFixedRows(1);
  g->SetFixedCols(1);
  g->SetColWidths(0, 120);
  g->SetColWidths(4, 240);
  g->SetCells(1, 0, QStringLiteral("自店舗"));
  g->SetCells(2, 0, QStringLiteral("同立地平均"));
  g->SetCells(3, 0, QStringLiteral("全国平均"));
  g->SetCells(4, 0, QStringLiteral("評価"));
  for (int i = 0; i < items; ++i) {
    TQaScoreItem* item = OwnScore->Items()->GetItem(i);
    g->SetCells(0, i + 1, item->Caption);
    g->SetObjects(0, i + 1, item);
    g->SetCells(1, i + 1, HasNoOwnFigure(item->Caption) ? QStringLiteral("-") : item->FormatValue(QString()));
  }
  // The grid is given its full height and the advice text takes the space left over. With rows of
  // 21 pixels and 11 of them this is 21 * 12 + 16 = 268.
  PanelGrid->setFixedHeight(g->DefaultRowHeight() * (g->RowCount() + 1) + 16);

  for (const TQaScoreItem* item : *AreaScore->Items())
    if (const int row = FindItemRow(item->ID); row > 0) g->SetCells(2, row, item->FormatValue(QString()));
  for (const TQaScoreItem* item : *NationalScore->Items()) {
    const int row = FindItemRow(item->ID);
    // An average without a matching row in the shop's list is left out.
    if (row <= 0) continue;
    g->SetCells(3, row, item->FormatValue(QString()));
    const auto* own = static_cast<const TQaScoreItem*>(g->Objects(0, row));
    // A figure the shop does not collect gets 0 here; graded as an ordinary value it would count
    // as a very bad one.
    const int grade =
        HasNoOwnFigure(own->Caption) ? 0 : GetGrade(static_cast<double>(own->Value), static_cast<double>(item->Value));
    g->SetCells(4, row, GradeWord(grade));
    g->SetObjects(4, row, GradeObject(grade));
  }
  // The columns widened to their texts, so no caption or figure is cut.
  FitAnalyzeColumns(g);
  g->InvalidateGrid();
  ShowComment();
}

QString TFormNationalAverage::CommentFileName(int grade, int weakest) const {
  // Grade 3 with weak point 1 gives 技術売上3-1.txt in the comment folder.
  return IncludeTrailingPathDelimiter(Environment->GVX.CommentPath) +
         QStringLiteral("技術売上%1-%2.txt").arg(grade).arg(weakest);
}

void TFormNationalAverage::ShowComment() {
  const auto own = [this](const char16_t* name) {
    return static_cast<double>(OwnScore->Items()->GetValue(QString::fromUtf16(name), false, 0));
  };
  const auto national = [this](const char16_t* name) {
    return static_cast<double>(NationalScore->Items()->GetValue(QString::fromUtf16(name), false, 0));
  };
  // The first number of the pair grades technique sales per person; the second says which of the
  // two figures behind it is further below the national average. Ratios of 110, 95 and 102 give
  // grade 3 and weak point 1, so [3-1]. Without national figures it is [0-1].
  const int g = GetGrade(own(u"1人平均技術売上"), national(u"1人平均技術売上"));
  const int r2 = NationalRatio(own(u"客単価"), national(u"客単価"));
  const int r3 = NationalRatio(own(u"1人平均客数"), national(u"1人平均客数"));
  const int w = WeakestFigure(r2, r3);
  CommentGrade = g;
  CommentWeakest = w;
  const QString pair = QString::asprintf("[%d-%d]", g, w);
  QFile file(CommentFileName(g, w));
  if (file.exists() && file.open(QIODevice::ReadOnly)) {
    // The comment files are read as CP932, the Japanese Windows code page, not as UTF-8, so files
    // saved in another encoding would show garbled text.
    QString text = FromCp932(file.readAll());
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    MemoMsg->setPlainText(text);
  } else {
    // No file for this grade and weak point: said in words, with the file that would hold it.
    const QString folder = Environment ? Environment->GVX.CommentPath.trimmed() : QString();
    MemoMsg->setPlainText(
        QStringLiteral("この評価（%1）へのコメントはまだ用意されていません。\n").arg(pair) +
        (folder.isEmpty()
             ? QStringLiteral("コメントの文書のフォルダーが設定されていません（設定ファイルの [GVX] CommentPath）。")
             : QStringLiteral("コメントの文書「%1」をフォルダー「%2」に置くと、ここに表示されます。")
                   .arg(QFileInfo(CommentFileName(g, w)).fileName(), QDir::toNativeSeparators(folder))));
  }
  LabelMsgInfo->setText(pair);
}

// ---- cells ---------------------------------------------------------------------------------

void TFormNationalAverage::CellLook(int col, int row, bool highlight, TColor& back, TColor& font, int& align,
                                    int& grade) const {
  font = clBlack;
  // Only data rows of column 4 hold a grade. The objects in column 0 are real pointers and must
  // not go through GradeOf.
  grade = col == 4 && row > 0 ? GradeOf(GridData->Objects(4, row)) : 0;
  if (row == 0) {
    back = clGridHeader;
    align = 1;
    return;
  }
  // Printing passes highlight as false, so the row selected on the screen is not shaded on paper.
  if (highlight && row == GridData->Row())
    back = clGridCurrentRow;
  else
    back = col == 0 ? clGridRowLabel : clWhite;
  align = col == 0 || col == 4 ? 0 : 2;
  if (col == 4) font = GradeFontColor(grade);
}

void TFormNationalAverage::GridDataDrawCell(QPainter& canvas, int col, int row, const QRect& rect) {
  TColor back = clWhite, font = clBlack;
  int align = 2, grade = 0;
  CellLook(col, row, true, back, font, align, grade);
  // The header of column 4 is an ordinary cell; only the grade cells below it are painted by hand,
  // because of the face.
  if (col != 4 || row == 0) {
    PaintAnalyzeCell(canvas, rect, GridData->Cells(col, row), back, align, false, font);
    return;
  }
  // The word 26 pixels right of the left edge, the face before it.
  canvas.fillRect(rect, ToQColor(back));
  canvas.save();
  canvas.setPen(ToQColor(font));
  canvas.setFont(GridData->font());
  canvas.drawText(rect.adjusted(kGradeIndent, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                  GridData->Cells(col, row));
  canvas.restore();
  // The range check leaves cells of grade 0 without a face and keeps the index inside Faces.
  if (grade >= 1 && grade <= Faces.size()) canvas.drawPixmap(rect.left() + 2, rect.top() + 1, Faces[grade - 1]);
}

// ---- other pages and print -----------------------------------------------------------------

void TFormNationalAverage::ButtonActionListClick() {
  // Without a hook the click does nothing.
  if (const auto& show = GVXPageHooks().ShowActionList) show(this);
}

void TFormNationalAverage::PrintCellStyle(QPainter& canvas, int col, int row, TCellParam& param) const {
  TColor back = clWhite, font = clBlack;
  int align = 2, grade = 0;
  CellLook(col, row, false, back, font, align, grade);
  param.Color = back;
  param.HorzAlign = static_cast<unsigned char>(align);
  canvas.setPen(ToQColor(font));
  if (col == 4 && row > 0) {
    // The cell filled here with its face; the printer then writes the word after the indent.
    canvas.fillRect(param.Rect, ToQColor(back));
    if (grade >= 1 && grade <= Faces.size()) canvas.drawPixmap(param.Rect.left() + 2, param.Rect.top() + 1, Faces[grade - 1]);
    // With a brush the printer could fill the cell again and cover the face that was just drawn.
    param.BrushStyle = Qt::NoBrush;
    param.MarginX = kGradeIndent;
  }
}

void TFormNationalAverage::PrintReport(TVesmarCustomPrintDlg*, TVesmarPrintParam* Param) {
  const auto style = [this](TStringGrid*, QPainter& canvas, int col, int row, TCellParam& param) {
    PrintCellStyle(canvas, col, row, param);
  };
  // Stands in when no parameters are passed and takes the page's own orientation. It is a local
  // that lives until PrintGridReport returns.
  TVesmarPrintParam fallback;
  fallback.Orientation = PrintOrientation;
  PrintGridReport(&VesmarPrinterDevice(), Param ? Param : &fallback, Title(), GridData, style);
}

TFormNationalAverage* GetFormNationalAverage() {
  QPointer<TFormNationalAverage>& page = NationalAveragePageInstance();
  // Made on first use and again after the page was destroyed; otherwise callers share the same
  // page.
  if (!page) page = CreateChildPage<TFormNationalAverage>();
  return page;
}
