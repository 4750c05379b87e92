/*
 * Turns a slip into text rows and draws them with QPainter as a one-page receipt in one of two
 * layouts. SetSlip has to run first: it fills the rows and texts that DrawPage later places from
 * top to bottom. Print and Preview then call SetupPrinter, and the page is drawn by the same
 * DrawPage whether it goes to paper or to the layout, so the two agree. Settings come from the
 * shared Environment, which may be nil; built-in choices apply then. Amounts are formatted in
 * SetSlip, so a slip changed afterwards needs SetSlip again.
 */
#include "slips/settle/ReceiptForms.h"

#include "core/model/CustomerClasses.h"
#include "core/model/ShopClasses.h"
#include "core/model/VesmarSlipClasses.h"
#include "core/settings/VesmarEnvironments.h"
#include "platform/rtl/Colors.h"
#include "platform/rtl/Formats.h"

#include <QFile>
#include <QPageSize>
#include <QPainter>
#include <QPointer>
#include <QPrinter>
#include <QPrinterInfo>

namespace {

// Thousands separators and no decimals: 12345 gives "12,345" and zero gives "0", not an empty
// text.
QString ReceiptYen(Currency value) { return FormatCurr(QStringLiteral(",0"), value); }
QString ReceiptBracketed(Currency value) { return u'（' + ReceiptYen(value) + u'）'; }

// The main staff member of the first visit type ticked on the slip, or nil.
const TStaff* ReceiptFirstStaff(const TVesmarSlip* slip) {
  // A nil slip is accepted because ReplaceTags can run before a slip is set.
  const TVesmarSlipVisitType* vt = slip ? slip->GetFirstEnabledVisitType() : nullptr;
  return vt ? vt->Staff : nullptr;
}

// The size is in pixels, not points, so the text keeps the same units as the fixed rectangles of
// the layouts.
QFont ReceiptFont(int pixels, bool bold = false) {
  QFont font(QStringLiteral("ＭＳ 明朝"));
  font.setPixelSize(pixels);
  font.setBold(bold);
  return font;
}

// The printer named in the settings when the machine has it; the current one otherwise.
void ReceiptSelectPrinter(QPrinter* printer, const QString& name) {
  // Output to a file such as PDF has to leave here: giving QPrinter a valid printer name switches
  // it back to native output.
  if (name.isEmpty() || printer->outputFormat() != QPrinter::NativeFormat) return;
  if (QPrinterInfo::availablePrinterNames().contains(name)) printer->setPrinterName(name);
}

// The pen is saved and restored so the thin line width does not carry over to the full rules drawn
// later with the same painter.
void ReceiptHalfRule(QPainter& canvas, int x1, int x2, int y) {
  canvas.save();
  canvas.setPen(QPen(Qt::black, 0.5));
  canvas.drawLine(x1, y, x2, y);
  canvas.restore();
}

}  // namespace

// The quoted characters are literals for FormatDateTime. The slip must not be nil; both SetSlip
// methods return before this call when it is.
QString ReceiptDateText(const TVesmarSlip* slip) {
  return FormatDateTime(QStringLiteral("yyyy\"年\"mm\"月\"dd\"日\""), slip->Date) + u'（' +
         FormatDateTime(QStringLiteral("ddd"), slip->Date) + u'）';
}

// ---- A5 receipt ------------------------------------------------------------------------------

TFormReceiptForDorvel::TFormReceiptForDorvel(QPrinter* printer, QWidget* parent)
    : TFormLRPreview(printer, parent) {
  setWindowTitle(QStringLiteral("レシート"));
  LightRep1.Title = QStringLiteral("レシート");
  // Starting size only: SetupPrinter sets width and height again for the chosen paper. The margins
  // stay at 24 for both sizes.
  LightRep1.Width = 559;
  LightRep1.Height = 794;
  LightRep1.MarginLeft = LightRep1.MarginRight = 24;
  LightRep1.MarginTop = LightRep1.MarginBottom = 24;
}

// Builds the rows in print order: the lines of each group with their sub-totals, the slip totals,
// then the money received and the change. Two technical lines and one product with sub-totals on
// and TaxType other than 2 give 2+3, 1+3 and 5 rows, 14 in all.
void TFormReceiptForDorvel::SetSlip(TVesmarSlip* slip) {
  Slip = slip;
  Rows.clear();
  if (!slip) return;
  const TReceiptForDorvelEnv env = Environment ? Environment->ReceiptForDORVEL : TReceiptForDorvelEnv();
  // DrawPage works out the same flag again for its columns, so both places must keep the same
  // default.
  const bool subTotals = Environment ? env.PrintSubTotal : true;
  DateText = ReceiptDateText(slip);
  const TCustomer* customer = slip->Customer();
  // The shop customer stands for no particular person, so the greeting then starts without a name.
  const bool real = customer && !customer->IsShopCustomer();
  // The fourth entry is a placeholder: it is filled below when a staff member is found, and
  // otherwise prints as a blank line, so the layout below does not move.
  MessageLines = {(real ? customer->GetFullName() + QStringLiteral(" 様 ") : QString()) +
                      QStringLiteral("本日はご来店誠にありがとうございました。"),
                  QStringLiteral("お家に帰られてから何か不都合な点がございましたら"),
                  QStringLiteral("責任を持って手直しをさせて頂きますのでお気軽にご連絡下さい。"), QString()};
  if (const TStaff* staff = ReceiptFirstStaff(slip))
    MessageLines[3] = QStringLiteral("本日の担当は") + staff->GetFullName() + QStringLiteral(" でした。");

  struct Group {
    TVesmarSlipItemList* Lines;
    QString Category;
    bool Technical;
  };
  for (const Group& group : {Group{slip->Techs(), QStringLiteral("ヘアメニュー"), true},
                             Group{slip->Items(), QStringLiteral("お買い上げ商品"), false}}) {
    TVesmarSlipItemList* lines = group.Lines;
    // An empty group leaves no trace, not even sub-totals of zero.
    if (lines->Count() == 0) continue;
    for (int i = 0; i < lines->Count(); ++i) {
      const TVesmarSlipItem* line = lines->GetItem(i);
      TReceiptRow row;
      // The category stands on the first line of its group only; DrawPage also takes it as the
      // sign to draw the rule that opens the group.
      if (i == 0 && subTotals) row.Category = group.Category;
      row.Caption = line->GetCaption();
      row.Count = QString::number(line->Count);
      // A technical line shows its price, a product line the amount from GetAmount().
      row.Amount = ReceiptYen(group.Technical ? line->Price : line->GetAmount());
      // Closes the group under its last line; a group of one line gets the category and the rule
      // on the same row.
      row.Rule = i == lines->Count() - 1;
      Rows.push_back(row);
    }
    if (subTotals) {
      // Rows are filled by position: category, caption, count, list price, discount, amount, rule.
      // A field inserted in TReceiptRow would shift every such list.
      Rows.push_back({QString(), QStringLiteral("小計"), QString(), QString(), QString(),
                      ReceiptYen(lines->GetAmountTotal())});
      Rows.push_back({QString(), QStringLiteral("値引"), QString(), QString(), QString(),
                      ReceiptYen(lines->GetDiscountTotal())});
      Rows.push_back({QString(), QStringLiteral("合計"), QString(), QString(), QString(),
                      ReceiptYen(lines->GetNetTotal())});
      // With TaxType 2 the tax is already inside the prices, so it is shown in brackets as a part
      // of the total and not as a further sum.
      if (slip->TaxType == 2)
        Rows.push_back({QString(), QStringLiteral("（内消費税）"), QString(), QString(), QString(),
                        ReceiptBracketed(lines->GetTax())});
      // Set after the optional tax row, so the rule falls under whichever row came last.
      Rows.back().Rule = true;
    }
  }
  // The single blank as category is trimmed away in DrawPage, so this row opens no group and gets
  // no category rule.
  Rows.push_back({QStringLiteral(" "), QStringLiteral("合計"), QString(), QString(), QString(),
                  ReceiptYen(slip->GetSales(1))});
  // With tax inside the prices the total above is already what the customer pays. Otherwise the
  // tax is listed separately and GetSales(3) follows as the amount to pay.
  if (slip->TaxType == 2) {
    Rows.push_back({QString(), QStringLiteral("（内消費税）"), QString(), QString(), QString(),
                    ReceiptBracketed(slip->GetSales(2)), true});
  } else {
    Rows.push_back({QString(), QStringLiteral("消費税"), QString(), QString(), QString(),
                    ReceiptYen(slip->GetSales(2)), true});
    Rows.push_back({QString(), QStringLiteral("お支払い金額"), QString(), QString(), QString(),
                    ReceiptYen(slip->GetSales(3)), true});
  }
  Rows.push_back({QString(), QStringLiteral("お預り"), QString(), QString(), QString(),
                  ReceiptYen(slip->ReceivedMoney)});
  Rows.push_back(
      {QString(), QStringLiteral("お　釣"), QString(), QString(), QString(), ReceiptYen(slip->GetChange())});

  // This is the staff member at the register, who can differ from the one named in the greeting.
  // Without one the label stands alone.
  StaffText = QStringLiteral("レジ担当：") + (slip->SlipStaff ? slip->SlipStaff->GetFullName() : QString());
  // Padded with zeros to ten digits: 123 becomes "No.0000000123". A longer number is not cut.
  NoText = QStringLiteral("No.") + QStringLiteral("%1").arg(slip->ID(), 10, 10, QLatin1Char('0'));
}

// Must run before DrawPage, which takes the right edge from Width and the picture from Logo.
void TFormReceiptForDorvel::SetupPrinter() {
  const TReceiptForDorvelEnv env = Environment ? Environment->ReceiptForDORVEL : TReceiptForDorvelEnv();
  QPrinter* printer = LightRep1.Printer();
  ReceiptSelectPrinter(printer, env.PrinterName);
  // Paper and layout size change together. At 96 pixels an inch, 148 x 210 mm is about 559 x 794
  // pixels and 100 x 148 mm about 378 x 559. Without settings A5 is taken.
  if (!Environment || env.PaperIsA5) {
    printer->setPageSize(QPageSize(QPageSize::A5));
    LightRep1.Width = 559;
    LightRep1.Height = 794;
  } else {
    printer->setPageSize(QPageSize(QSizeF(100, 148), QPageSize::Millimeter, QStringLiteral("378 x 559")));
    LightRep1.Width = 378;
    LightRep1.Height = 559;
  }
  printer->setPageOrientation(QPageLayout::Portrait);
  // The form is reused, so the old logo is dropped first; a cleared setting or a missing file then
  // prints none.
  Logo = QImage();
  if (!env.RogoFileName.isEmpty() && QFile::exists(env.RogoFileName)) Logo.load(env.RogoFileName);
}

// Every block draws at y and then moves y on by its own height, so a block can be left out or made
// taller without touching those below it.
void TFormReceiptForDorvel::DrawPage(QPainter& canvas) const {
  const TReceiptForDorvelEnv env = Environment ? Environment->ReceiptForDORVEL : TReceiptForDorvelEnv();
  const bool subTotals = Environment ? env.PrintSubTotal : true;
  const bool advice = Environment ? env.PrintAdvice : true;
  const int left = LightRep1.MarginLeft;
  const int right = LightRep1.Width - LightRep1.MarginRight;
  int y = LightRep1.MarginTop;
  if (!Logo.isNull()) {
    // Only ever shrinks: a 200 pixel high logo becomes 48, a 20 pixel one stays 20. The limit
    // keeps it inside the 52 pixels reserved before the date.
    const QImage logo = Logo.scaledToHeight(std::min(Logo.height(), 48), Qt::SmoothTransformation);
    canvas.drawImage(QPoint(left, y), logo);
  }
  canvas.setFont(ReceiptFont(18, true));
  canvas.setPen(ToQColor(Environment ? env.TitleColor : 0));
  // The built-in title is for running without settings only; a title left empty in the settings
  // prints as empty.
  canvas.drawText(QRect(left, y, right - left, 28), Qt::AlignRight | Qt::AlignVCenter,
                  env.Title.isEmpty() && !Environment ? QStringLiteral("フォルテ満足保証") : env.Title);
  // Back to black, or the rest of the receipt would take the title colour.
  canvas.setPen(Qt::black);
  y += 52;
  canvas.setFont(ReceiptFont(11));
  canvas.drawText(QRect(left, y, right - left, 16), Qt::AlignRight, DateText);
  y += 20;
  for (const QString& line : MessageLines) {
    canvas.drawText(QRect(left, y, right - left, 16), Qt::AlignLeft, line);
    y += 16;
  }
  y += 6;
  canvas.drawLine(left, y, right, y);
  canvas.setFont(ReceiptFont(12, true));
  canvas.drawText(QRect(left, y + 2, right - left, 18), Qt::AlignHCenter, QStringLiteral("本日の明細"));
  y += 22;
  canvas.drawLine(left, y, right, y);
  y += 4;

  // Columns are set from the right edge inwards, and the caption takes what is left. On A5 with
  // sub-totals the caption starts at 140, the count at 405 and the amount at 445, leaving 265
  // pixels for the caption. Without sub-totals the category column vanishes and the caption starts
  // at the margin.
  const int categoryWidth = subTotals ? 110 : 0;
  const int captionX = left + categoryWidth + (subTotals ? 6 : 0);
  const int amountX = right - 90;
  const int countX = amountX - 40;
  canvas.setFont(ReceiptFont(11));
  const int rowHeight = 17;
  const int firstRowY = y;
  for (const TReceiptRow& row : Rows) {
    if (!row.Category.trimmed().isEmpty()) ReceiptHalfRule(canvas, left, left + categoryWidth, y);
    if (categoryWidth > 0)
      canvas.drawText(QRect(left, y, categoryWidth, rowHeight), Qt::AlignLeft | Qt::AlignVCenter,
                      row.Category);
    canvas.drawText(QRect(captionX, y, countX - captionX, rowHeight), Qt::AlignLeft | Qt::AlignVCenter,
                    row.Caption);
    canvas.drawText(QRect(countX, y, 36, rowHeight), Qt::AlignRight | Qt::AlignVCenter, row.Count);
    canvas.drawText(QRect(amountX, y, right - amountX, rowHeight), Qt::AlignRight | Qt::AlignVCenter,
                    row.Amount);
    y += rowHeight;
    // Drawn after y has moved on, so the rule lies under the row just printed.
    if (row.Rule) ReceiptHalfRule(canvas, captionX, right, y);
  }
  if (subTotals) ReceiptHalfRule(canvas, left + categoryWidth + 3, left + categoryWidth + 3, firstRowY);
  y += 10;
  canvas.drawText(QRect(left, y, right - left, 16), Qt::AlignLeft, StaffText);
  canvas.drawText(QRect(left, y, right - left, 16), Qt::AlignRight, NoText);
  y += 24;
  // The block is the same for every slip: printed labels with a rule under each row. It takes 106
  // pixels, which the closing lines move up when it is switched off.
  if (advice) {
    canvas.setFont(ReceiptFont(12, true));
    canvas.drawText(QRect(left, y, right - left, 18), Qt::AlignLeft, QStringLiteral("お手入れアドバイス"));
    y += 20;
    canvas.setFont(ReceiptFont(11));
    const int half = (right - left) / 2;
    canvas.drawText(QRect(left, y, half, 16), Qt::AlignLeft, QStringLiteral("本日のおすすめヘアケア剤"));
    canvas.drawText(QRect(left + half, y, half, 16), Qt::AlignLeft,
                    QStringLiteral("本日のおすすめスタイリング剤"));
    y += 18;
    const QStringList care = {QStringLiteral("シャンプー"), QStringLiteral("トリートメント"),
                              QStringLiteral("その他")};
    const QStringList styling = {QStringLiteral("ベース"), QStringLiteral("メイク"),
                                 QStringLiteral("フィニッシュ")};
    // Both lists need at least three entries, as the loop indexes them directly.
    for (int i = 0; i < 3; ++i) {
      canvas.drawText(QRect(left, y, half, 16), Qt::AlignLeft, care[i]);
      canvas.drawText(QRect(left + half, y, half, 16), Qt::AlignLeft, styling[i]);
      y += 16;
      ReceiptHalfRule(canvas, left, right, y);
      y += 4;
    }
    y += 8;
  }
  canvas.setFont(ReceiptFont(12, true));
  canvas.drawText(QRect(left, y, right - left, 18), Qt::AlignHCenter,
                  QStringLiteral("またのお越しをお待ちしております"));
  y += 22;
  canvas.setFont(ReceiptFont(11));
  // Lines break at CR LF only; "<BR>" and the name tags are not replaced in this footer. An empty
  // footer still yields one blank line.
  for (const QString& line : env.Footer.split(QStringLiteral("\r\n"))) {
    canvas.drawText(QRect(left, y, right - left, 16), Qt::AlignHCenter, line);
    y += 16;
  }
}

void TFormReceiptForDorvel::MakePages() {
  LightRep1.BeginLayout();
  LightRep1.LayoutPage([this](QPainter& canvas) { DrawPage(canvas); });
  LightRep1.EndLayout();
}

void TFormReceiptForDorvel::Preview() {
  // The size and logo must be settled before the page is laid out.
  SetupPrinter();
  TFormLRPreview::Preview();
}

void TFormReceiptForDorvel::Print() {
  TFormLRPreview::Print();
  // Printer, paper and orientation have to be set before BeginPrint, since a QPrinter does not
  // take a new printer once its job is running.
  SetupPrinter();
  LightRep1.BeginPrint();
  LightRep1.PrintPage([this](QPainter& canvas) { DrawPage(canvas); });
  LightRep1.EndPrint();
}

// ---- post-card-size receipt ------------------------------------------------------------------

TFormReceiptLetterSize::TFormReceiptLetterSize(QPrinter* printer, QWidget* parent)
    : TFormLRPreview(printer, parent) {
  setWindowTitle(QStringLiteral("レシート"));
  LightRep1.Title = QStringLiteral("レシート");
  // SetupPrinter leaves this size alone, so the layout keeps 342 usable pixels across whatever
  // paper is chosen.
  LightRep1.Width = 378;
  LightRep1.Height = 559;
  LightRep1.MarginLeft = LightRep1.MarginRight = 18;
  LightRep1.MarginTop = LightRep1.MarginBottom = 18;
}

QString TFormReceiptLetterSize::ReplaceTags(const QString& text) const {
  QString out = text;
  const TCustomer* customer = Slip ? Slip->Customer() : nullptr;
  // Without a customer of its own the receipt is made out to "上", the usual form for an unnamed
  // payer: "#顧客名# 様" becomes "上 様".
  out.replace(QStringLiteral("#顧客名#"),
              !customer || customer->IsShopCustomer() ? QStringLiteral("上") : customer->GetFullName());
  const TStaff* staff = ReceiptFirstStaff(Slip);
  out.replace(QStringLiteral("#担当者#"), staff ? staff->GetFullName() : QString());
  // CR LF is what DrawPage splits the header and footer on. The match ignores case, so "<br>"
  // works too.
  out.replace(QStringLiteral("<BR>"), QStringLiteral("\r\n"), Qt::CaseInsensitive);
  return out;
}

void TFormReceiptLetterSize::SetSlip(TVesmarSlip* slip) {
  // Stored before the texts are built, because ReplaceTags reads the customer and staff from Slip.
  Slip = slip;
  Rows.clear();
  if (!slip) return;
  TReceiptEnv env = Environment ? Environment->Receipt : TReceiptEnv();
  if (!Environment) {
    env.Title = QStringLiteral("領　収　証");
    env.FooterText = QStringLiteral("またのご来店をお待ちしております。");
  }
  DateText = ReceiptDateText(slip);
  TitleText = env.Title;
  HeaderText = ReplaceTags(env.HeaderText);
  FooterText = ReplaceTags(env.FooterText);
  // The amount caption has index 2 although it is printed rightmost; the two discount captions
  // follow at 3 and 4. DrawPage shows those columns when the list has more than three entries, so
  // the length acts as the switch.
  ColumnCaptions = {QStringLiteral("摘要"), QStringLiteral("数"), QStringLiteral("料金")};
  if (!env.TotalOffOnly) ColumnCaptions << QStringLiteral("定価") << QStringLiteral("値引");

  for (int i = 0; i < slip->Techs()->Count(); ++i) {
    const TVesmarSlipItem* line = slip->Techs()->GetItem(i);
    // With TotalOffOnly the line shows its price before discount, and the discount appears in the
    // totals alone. Otherwise price, discount and net amount stand side by side. The count of a
    // technical line is always printed as 1.
    if (env.TotalOffOnly)
      Rows.push_back({QString(), line->GetCaption(), QStringLiteral("1"), QString(), QString(),
                      ReceiptYen(line->Price)});
    else
      Rows.push_back({QString(), line->GetCaption(), QStringLiteral("1"), ReceiptYen(line->Price),
                      ReceiptYen(line->Off), ReceiptYen(line->GetNetAmount())});
  }
  for (int i = 0; i < slip->Items()->Count(); ++i) {
    const TVesmarSlipItem* line = slip->Items()->GetItem(i);
    if (env.TotalOffOnly)
      Rows.push_back({QString(), line->GetCaption(), QString::number(line->Count), QString(), QString(),
                      ReceiptYen(line->GetAmount())});
    else
      Rows.push_back({QString(), line->GetCaption(), QString::number(line->Count),
                      ReceiptYen(line->GetAmount()), ReceiptYen(line->Off),
                      ReceiptYen(line->GetNetAmount())});
  }
  // A slip without lines has no row to mark, and back() on an empty vector is undefined.
  if (!Rows.empty()) Rows.back().Rule = true;
  auto total = [this](const QString& caption, const QString& amount, bool rule = false) {
    Rows.push_back({QString(), caption, QString(), QString(), QString(), amount, rule});
  };
  total(QStringLiteral("定価計"), ReceiptYen(slip->GetSales(6)));
  if (slip->TaxType == 2) {
    total(QStringLiteral("値引計"), ReceiptYen(slip->GetSales(7)));
    total(QStringLiteral("お支払合計"), ReceiptYen(slip->GetSales(1)));
    total(QStringLiteral("（内消費税）"), ReceiptBracketed(slip->GetSales(2)), true);
  } else {
    // The discount row appears once, either before the sub-total or after the tax. After the tax
    // it is raised by the tax rate, a fraction: 500 off at 0.1 prints as 550.
    if (!env.OffWithTax) total(QStringLiteral("値引計"), ReceiptYen(slip->GetSales(7)));
    total(QStringLiteral("小計"), ReceiptYen(slip->GetSales(1)));
    total(QStringLiteral("消費税"), ReceiptYen(slip->GetSales(2)));
    if (env.OffWithTax)
      total(QStringLiteral("値引計"), ReceiptYen(slip->GetSales(7) * (1.0 + slip->TaxRate)));
    total(QStringLiteral("お支払合計"), ReceiptYen(slip->GetSales(3)), true);
  }
  total(QStringLiteral("お預かり"), ReceiptYen(slip->ReceivedMoney));
  total(QStringLiteral("お釣"), ReceiptYen(slip->GetChange()), true);
}

void TFormReceiptLetterSize::SetupPrinter() {
  const TReceiptEnv env = Environment ? Environment->Receipt : TReceiptEnv();
  QPrinter* printer = LightRep1.Printer();
  // The printer comes first, as the paper sizes searched below are those of the selected one.
  ReceiptSelectPrinter(printer, env.PrinterName);
  bool paperSet = false;
  // The name must match exactly. When it is empty or unknown, a real printer keeps its current
  // paper; only file output falls back to the post card.
  if (!env.PaperName.isEmpty() && printer->outputFormat() == QPrinter::NativeFormat) {
    for (const QPageSize& size : QPrinterInfo(*printer).supportedPageSizes())
      if (size.name() == env.PaperName) {
        printer->setPageSize(size);
        paperSet = true;
        break;
      }
  }
  if (!paperSet && printer->outputFormat() != QPrinter::NativeFormat)
    printer->setPageSize(QPageSize(QPageSize::Postcard));
  printer->setPageOrientation(QPageLayout::Portrait);
}

void TFormReceiptLetterSize::DrawPage(QPainter& canvas) const {
  const int left = LightRep1.MarginLeft;
  const int right = LightRep1.Width - LightRep1.MarginRight;
  int y = LightRep1.MarginTop;
  canvas.setFont(ReceiptFont(10));
  canvas.drawText(QRect(left, y, right - left, 14), Qt::AlignRight, DateText);
  y += 18;
  canvas.setFont(ReceiptFont(18, true));
  canvas.drawText(QRect(left, y, right - left, 26), Qt::AlignHCenter, TitleText);
  y += 32;
  canvas.setFont(ReceiptFont(10));
  for (const QString& line : HeaderText.split(QStringLiteral("\r\n"))) {
    canvas.drawText(QRect(left, y, right - left, 14), Qt::AlignLeft, line);
    y += 14;
  }
  y += 6;
  canvas.setFont(ReceiptFont(11, true));
  canvas.drawText(QRect(left, y, right - left, 16), Qt::AlignHCenter, QStringLiteral("本日の明細"));
  y += 20;
  // Columns: caption, count, list price, discount, amount.
  const bool offColumns = ColumnCaptions.size() > 3;
  // Worked out from the right edge at 360: with discount columns the amount starts at 296,
  // discount at 244, list price at 184 and count at 156, leaving 138 pixels for the caption.
  // Without them the count moves to 268 and the caption gets 250.
  const int amountX = right - 64;
  const int offX = offColumns ? amountX - 52 : amountX;
  const int listX = offColumns ? offX - 60 : amountX;
  const int countX = listX - 28;
  canvas.setFont(ReceiptFont(10, true));
  // value() gives an empty text for a missing index, so a page drawn before SetSlip has blank
  // headings instead of failing.
  canvas.drawText(QRect(left, y, countX - left, 14), Qt::AlignLeft, ColumnCaptions.value(0));
  canvas.drawText(QRect(countX, y, 26, 14), Qt::AlignRight, ColumnCaptions.value(1));
  if (offColumns) {
    canvas.drawText(QRect(listX, y, 58, 14), Qt::AlignRight, ColumnCaptions.value(3));
    canvas.drawText(QRect(offX, y, 50, 14), Qt::AlignRight, ColumnCaptions.value(4));
  }
  canvas.drawText(QRect(amountX, y, right - amountX, 14), Qt::AlignRight, ColumnCaptions.value(2));
  y += 15;
  canvas.drawLine(left, y, right, y);
  y += 2;
  canvas.setFont(ReceiptFont(10));
  for (const TReceiptRow& row : Rows) {
    canvas.drawText(QRect(left, y, countX - left, 14), Qt::AlignLeft | Qt::AlignVCenter, row.Caption);
    canvas.drawText(QRect(countX, y, 26, 14), Qt::AlignRight | Qt::AlignVCenter, row.Count);
    if (offColumns) {
      canvas.drawText(QRect(listX, y, 58, 14), Qt::AlignRight | Qt::AlignVCenter, row.ListPrice);
      canvas.drawText(QRect(offX, y, 50, 14), Qt::AlignRight | Qt::AlignVCenter, row.Off);
    }
    canvas.drawText(QRect(amountX, y, right - amountX, 14), Qt::AlignRight | Qt::AlignVCenter, row.Amount);
    y += 15;
    // Unlike on the A5 receipt, the rule spans the full width, as there is no category column to
    // spare.
    if (row.Rule) ReceiptHalfRule(canvas, left, right, y);
  }
  y += 10;
  for (const QString& line : FooterText.split(QStringLiteral("\r\n"))) {
    canvas.drawText(QRect(left, y, right - left, 14), Qt::AlignHCenter, line);
    y += 14;
  }
}

void TFormReceiptLetterSize::MakePages() {
  LightRep1.BeginLayout();
  LightRep1.LayoutPage([this](QPainter& canvas) { DrawPage(canvas); });
  LightRep1.EndLayout();
}

void TFormReceiptLetterSize::Preview() {
  SetupPrinter();
  TFormLRPreview::Preview();
}

void TFormReceiptLetterSize::Print() {
  TFormLRPreview::Print();
  // Placed ahead of BeginPrint so the job starts with the chosen printer and paper.
  SetupPrinter();
  LightRep1.BeginPrint();
  LightRep1.PrintPage([this](QPainter& canvas) { DrawPage(canvas); });
  LightRep1.EndPrint();
}

TFormReceiptForDorvel* ReceiptForDorvelForm() {
  // The QPointer turns nil when the form is deleted, so the next call makes and initialises a new
  // one instead of returning a dangling pointer.
  static QPointer<TFormReceiptForDorvel> instance;
  if (!instance) {
    instance = new TFormReceiptForDorvel(nullptr, nullptr);
    instance->Init();
  }
  return instance;
}

TFormReceiptLetterSize* ReceiptLetterSizeForm() {
  static QPointer<TFormReceiptLetterSize> instance;
  if (!instance) {
    instance = new TFormReceiptLetterSize(nullptr, nullptr);
    instance->Init();
  }
  return instance;
}
