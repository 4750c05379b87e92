#include "mail/printing/VesmarLabelPrintFm.h"

#include "core/model/AddressClasses.h"
#include "core/model/CustomerClasses.h"
#include "core/model/ShopClasses.h"
#include "core/settings/VesmarEnvironments.h"
#include "customers/postal/PostNoDm.h"
#include "customers/quicksearch/CustomerMask.h"
#include "mail/printing/LightRepPost.h"
#include "mail/printing/LRSuppl.h"
#include "mail/printing/VesmarPrintLabelConfigFm.h"
#include "ui/controls/VesmarDialogs.h"
#include "ui/printing/CellPaint.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPointer>
#include <QPrinter>

#include <algorithm>
#include <cmath>

int LabelMMToPixels(double mm) { return static_cast<int>(std::lround(mm * 96.0 / 25.4)); }

QString LabelAddressText(const TAddress& address, bool wrapAtSpace, QStringList* states) {
  QString text = address.Address1() + QStringLiteral("\r\n") + address.Address2();
  if (wrapAtSpace) {
    text.replace(u' ', QStringLiteral("\r\n"));
    text.replace(u'\u3000', QStringLiteral("\r\n"));
  }
  if (states) {
    for (int i = 0; i < states->size(); ++i) {
      const QString state = states->at(i);
      if (state.isEmpty()) continue;
      const int at = text.indexOf(state);
      if (at < 0) continue;
      text.remove(at, state.size());
      states->move(i, 0);
      break;
    }
  }
  return text;
}

QString LabelCustomerIDText(const TCustomer& customer) {
  const int shopID = customer.Shop ? customer.Shop->ID() : 0;
  return QStringLiteral("%1-%2").arg(shopID, 3, 10, QChar(u'0')).arg(customer.ID(), 10, 10, QChar(u'0'));
}

QString LabelAddressCode(TCustomer& customer) {
  TAddress* address = customer.Address();
  if (!address) return QString();
  if (address->AddressBarcode.isEmpty() && address->GetPostNo().size() >= 7)
    address->AddressBarcode = GetDModulePostNo()->MakeAddressCode(address->GetPostNo(), address->GetFullAddress());
  TLRCustBarItem check;
  check.SetCode(address->AddressBarcode);  // raises on a character the barcode has not
  return check.Code();
}

namespace {
constexpr int kAddressDesignHeight = 31;

TLRItem* LabelTextItem(TLRSubPanel& panel, const QString& name, int height) {
  TLRItem* item = panel.Add<TLRItem>(name);
  item->Transparent = true;
  item->HMargin = 2;
  item->VMargin = 2;
  item->Height = height;
  return item;
}

QFont LabelPixelFont(const QFont& font, int pixelSize = 0) {
  QFont f = ScreenPixelFont(font);
  if (pixelSize > 0) f.setPixelSize(pixelSize);
  return f;
}
}  // namespace

TFormLabelPrint::TFormLabelPrint(QPrinter* printer, QWidget* parent)
    : TFormLRPreview(printer, parent), SPanelLabel(LRGrid.Panel) {
  setObjectName(QStringLiteral("FormLabelPrint"));
  LightRep1.Title = QStringLiteral("ラベル印刷");
  setWindowTitle(QStringLiteral("DM印刷-ラベル"));
  StatusPanel2->setFixedWidth(200);
  LRItemTop = LabelTextItem(SPanelLabel, QStringLiteral("LRItemTop"), 0);
  LRItemTop->Visible = false;  // a spacer: its height is the label's inner top margin
  LRItemPostNo = LabelTextItem(SPanelLabel, QStringLiteral("LRItemPostNo"), 17);
  LRItemAddress = LabelTextItem(SPanelLabel, QStringLiteral("LRItemAddress"), kAddressDesignHeight);
  LRItemAddress->WordWrap = true;
  LRItemName = LabelTextItem(SPanelLabel, QStringLiteral("LRItemName"), 22);
  QFont name(QStringLiteral("ＭＳ Ｐゴシック"));
  name.setPixelSize(15);
  LRItemName->Font = name;
  LRItemCustomerID = LabelTextItem(SPanelLabel, QStringLiteral("LRItemCustomerID"), 14);
  LRItemCustomerID->VMargin = 0;
  {
    QFont id = LRItemCustomerID->Font;
    id.setPixelSize(11);
    LRItemCustomerID->Font = id;
  }
  LRItemCustBar = SPanelLabel.Add<TLRCustBarItem>(QStringLiteral("LRItemCustBar"));
  LRItemRect = SPanelLabel.Add<TLRItemR>(QStringLiteral("LRItemRect"));
  LRItemRect->Transparent = true;
  LRItemRect->LineTop = LRItemRect->LineLeft = LRItemRect->LineRight = LRItemRect->LineBottom = lsSingle;
  LRItemBarcode = LabelTextItem(SPanelLabel, QStringLiteral("LRItemBarcode"), 20);
  LRItemBarcode->Layout = tlBottom;
  // Every text held to its item and to its label: nothing runs over the neighbouring labels.
  SPanelLabel.ClipToPanel = true;
  for (TLRItem* item : {LRItemPostNo, LRItemAddress, LRItemName, LRItemCustomerID, LRItemBarcode}) item->ClipText = true;
  LRGrid.BeforePrint = [this](TLRGridPanel&) { LayoutPanel(); };
  SPanelLabel.BeforePrint = [this](TLRSubPanel&) { FillLabel(); };
}

TFormLabelPrint::~TFormLabelPrint() = default;

void TFormLabelPrint::SetCustomerList(TCustomerList* list) {
  FCustomers = list;
  FCount = list ? list->Count() : 0;
}

void TFormLabelPrint::FitPreviewImage() {
  const TPrintLabelEnv* env = Environment->GetPrintLabelEnv();
  LightRep1.MarginLeft = LabelMMToPixels(env->MarginLeft_MM);
  LightRep1.MarginRight = LabelMMToPixels(env->MarginRight_MM);
  LightRep1.MarginTop = LabelMMToPixels(env->MarginTop_MM);
  LightRep1.MarginBottom = LabelMMToPixels(env->MarginBottom_MM);
  FLabelTopMargin = LabelMMToPixels(env->LabelMargin_V_MM);
  FLabelSideMargin = LabelMMToPixels(env->LabelMargin_H_MM);
  LRItemTop->Text = QStringLiteral("TOP");
  LRItemTop->Height = FLabelTopMargin;
  LRItemPostNo->Font = LabelPixelFont(env->FontPostNo.Font);
  LRItemAddress->Font = LabelPixelFont(env->FontAddress.Font);
  LRItemName->Font = LabelPixelFont(env->FontCustomerName.Font);
  // The grid fills the page inside the report's margins.
  LRGrid.Left = LightRep1.MarginLeft;
  LRGrid.Top = LightRep1.MarginTop;
  LRGrid.Width = LightRep1.Width - LightRep1.MarginLeft - LightRep1.MarginRight;
  LRGrid.Height = LightRep1.Height - LightRep1.MarginTop - LightRep1.MarginBottom;
  LRGrid.ColCount = env->ColCount;
  LRGrid.RowCount = env->RowCount;
  if (env->ColCount > 0) SPanelLabel.Width = LRGrid.Width / env->ColCount - FLabelSideMargin;
  if (env->RowCount > 0) SPanelLabel.Height = LRGrid.Height / env->RowCount;
  if (!env->PrintBarcode)
    FBarcodeMode = 0;
  else
    FBarcodeMode = BarcodeFontInstalled() && env->UseBarcodeFont ? 2 : 1;
  FStates.clear();
  if (!env->PrintState) GetDModulePostNo()->GetStateList(FStates);
  // The picture of the preview: the page's own size.
  ImagePreview->resize(LightRep1.Width, LightRep1.Height);
}

void TFormLabelPrint::LayoutPanel() {
  const TPrintLabelEnv* env = Environment->GetPrintLabelEnv();
  LRItemCustomerID->Visible = env->PrintCustomerID;
  for (TLRItem* item : {LRItemTop, LRItemPostNo, LRItemAddress, LRItemName, LRItemCustomerID, LRItemBarcode}) {
    item->HMargin = FLabelSideMargin;
    item->Left = 0;
    item->Width = SPanelLabel.Width - FLabelSideMargin;
  }
  LRItemRect->Visible = env->PrintRect;
  LRItemRect->SetBounds(0, 0, SPanelLabel.Width, SPanelLabel.Height);
  LRItemCustBar->Visible = FBarcodeMode == 1;
  LRItemBarcode->Visible = FBarcodeMode == 2;
  if (FBarcodeMode == 2) LRItemBarcode->Font = *Environment->BarcodeFont;
  const bool narrow = LRGrid.ColCount < 3;
  QFont barFont = LRItemBarcode->Font;
  barFont.setPixelSize(narrow ? 10 : 8);  // font size 10 / 8 in the label's pixels
  LRItemBarcode->Font = barFont;
  LRItemBarcode->HMargin = 0;
  LRItemBarcode->Width = SPanelLabel.Width;
  LRItemCustBar->Height = narrow ? 12 : 10;
  LRItemCustBar->Width = SPanelLabel.Width;
  LRItemAddress->Height = kAddressDesignHeight;
  int top = FLabelTopMargin;
  for (TCustomLRItem* item : std::initializer_list<TCustomLRItem*>{LRItemPostNo, LRItemAddress, LRItemName,
                                                                   LRItemCustomerID, LRItemCustBar, LRItemBarcode}) {
    if (!item->Visible && item != LRItemPostNo && item != LRItemAddress && item != LRItemName) continue;
    item->Top = top;
    top += item->Height;
  }
  FAddressHeight = LRItemAddress->Height;
  FBelowAddress.clear();
  for (TCustomLRItem* item : std::initializer_list<TCustomLRItem*>{LRItemName, LRItemCustomerID, LRItemCustBar,
                                                                   LRItemBarcode})
    FBelowAddress.emplace_back(item, item->Top);
}

void TFormLabelPrint::StackLabelItems() {
  // An address of more lines than its item holds pushes the lines below it down instead of
  // printing over the name, as far as the label leaves room for them; the rest of the
  // address is cut.
  const QRect room(0, 0, std::max(1, LRItemAddress->Width - 2 * LRItemAddress->HMargin), 100000);
  QString text = LRItemAddress->DisplayText();
  text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  const int need = QFontMetrics(LRItemAddress->Font).boundingRect(room, Qt::TextWordWrap, text).height() +
                   2 * LRItemAddress->VMargin;
  int below = 0;  // the bottom of the lowest item under the address, at its design place
  for (const auto& [item, top] : FBelowAddress)
    if (item->Visible) below = std::max(below, top + item->Height);
  const int spare = std::max(0, SPanelLabel.Height - below);
  const int shift = std::clamp(need - FAddressHeight, 0, spare);
  LRItemAddress->Height = FAddressHeight + shift;
  for (size_t i = 0; i < FBelowAddress.size(); ++i) FBelowAddress[i].first->Top = FBelowAddress[i].second + shift;
}

void TFormLabelPrint::PrepareCodes() {
  FCodes.clear();
  FRefused.assign(static_cast<size_t>(FCount), false);
  for (int i = 0; i < FCount; ++i) {
    TCustomer* c = (*FCustomers)[i];
    QString code;
    if (FBarcodeMode != 0 && c) {
      try {
        code = LabelAddressCode(*c);
      } catch (const std::exception& e) {
        // The label prints without barcode; the others keep theirs.
        AddErrorLogLine(QStringLiteral(" [TFormLabelPrint] 顧客ID %1: %2").arg(c->ID()).arg(ExceptionMessage(e)));
        code.clear();
        FRefused[static_cast<size_t>(i)] = true;
      }
    }
    FCodes << code;
  }
}

void TFormLabelPrint::FillLabel() {
  const TPrintLabelEnv* env = Environment->GetPrintLabelEnv();
  if (FNext < FCount) {
    const int index = FNext;
    TCustomer* c = (*FCustomers)[index];
    const TAddress* address = c ? c->Address() : nullptr;
    const bool hidden = CustomerDetailsLocked();
    if (hidden) {
      LRItemPostNo->Text = QStringLiteral("***");
      LRItemAddress->Text = QStringLiteral("**********");
    } else {
      LRItemPostNo->Text = QStringLiteral("〒") + (address ? address->GetPostNo() : QString());
      LRItemAddress->Text = address ? LabelAddressText(*address, env->WrapAtSpace, env->PrintState ? nullptr : &FStates)
                                    : QString();
    }
    LRItemName->Text = (c ? c->GetFullName() : QString()) + QStringLiteral(" 様");
    LRItemCustomerID->Text = c ? LabelCustomerIDText(*c) : QString();
    const QString code = FCodes.value(index);
    LRItemCustBar->SetCode(FBarcodeMode == 1 ? code : QString());
    const bool refused = index < static_cast<int>(FRefused.size()) && FRefused[static_cast<size_t>(index)];
    LRItemCustBar->Visible = FBarcodeMode == 1 && !refused;
    LRItemBarcode->Text = FBarcodeMode == 2 && !code.isEmpty() ? TDModulePostNo::MakeCustomerBarcode(code) : QString();
    LRItemBarcode->Visible = FBarcodeMode == 2 && !refused;
    StackLabelItems();
    if (FPrinting && c) FPrinted.push_back(c);
    ++FNext;
    return;
  }
  for (TLRItem* item : {LRItemPostNo, LRItemAddress, LRItemName, LRItemCustomerID, LRItemBarcode}) item->Text.clear();
  LRItemCustBar->SetCode(QString());
  LRItemCustBar->Visible = false;
  LRItemBarcode->Visible = false;
  LRItemRect->Visible = false;
}

void TFormLabelPrint::DrawPage(QPainter& canvas) { LRGrid.DrawPage(canvas); }

void TFormLabelPrint::MakePages() {
  PrepareCodes();
  FPrinting = false;
  FNext = 0;
  LightRep1.BeginLayout();
  do {
    LightRep1.LayoutPage([this](QPainter& p) { DrawPage(p); });
  } while (FNext < FCount && LRGrid.ColCount > 0 && LRGrid.RowCount > 0);
  LightRep1.EndLayout();
  ItemCount = FCount;
}

void TFormLabelPrint::Preview() {
  TFormLRPreview::Preview();
  Dialogs().ExecForm(*this, QStringLiteral("TFormLabelPrint"));
}

void TFormLabelPrint::Print() {
  TFormLRPreview::Print();
  if (FCount == 0 || LRGrid.ColCount < 1 || LRGrid.RowCount < 1) return;
  PrepareCodes();
  FPrinted.clear();
  FNext = 0;
  // The sheet is the report's A4 page and the layout's margins are measured from its edges; the
  // shared printer gets its own paper back after the job.
  QPrinter* printer = LightRep1.Printer();
  const QPageLayout keptLayout = printer->pageLayout();
  const bool keptFullPage = printer->fullPage();
  printer->setPageSize(QPageSize(QPageSize::A4));
  printer->setPageOrientation(QPageLayout::Portrait);
  printer->setFullPage(true);
  auto giveBack = [&] {
    printer->setFullPage(keptFullPage);
    printer->setPageLayout(keptLayout);
  };
  FPrinting = true;
  try {
    LightRep1.BeginPrint();
    for (;;) {
      LightRep1.PrintPage([this](QPainter& p) { DrawPage(p); });
      if (FNext >= FCount) break;
      LightRep1.NewPage();
      ++CurrentPage;
    }
    LightRep1.EndPrint();
  } catch (...) {
    FPrinting = false;
    FPrinted.clear();
    giveBack();
    throw;
  }
  giveBack();
  FPrinting = false;
  // Marked as printed only once the whole job was handed to the printer.
  for (TCustomer* c : FPrinted) c->Tag = 1;
  FPrinted.clear();
}

TFormLabelPrint* GetFormLabelPrint() {
  static QPointer<TFormLabelPrint> form;
  if (!form) {
    form = new TFormLabelPrint();
    form->Init();
    if (auto* app = QCoreApplication::instance())
      QObject::connect(app, &QCoreApplication::aboutToQuit, form.data(), &QObject::deleteLater);
  }
  return form;
}
