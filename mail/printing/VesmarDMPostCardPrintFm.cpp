#include "mail/printing/VesmarDMPostCardPrintFm.h"

#include "core/model/AddressClasses.h"
#include "core/model/CustomerClasses.h"
#include "core/settings/VesmarEnvironments.h"
#include "customers/postal/PostNoDm.h"
#include "customers/quicksearch/CustomerMask.h"
#include "mail/printing/LightRepPost.h"
#include "mail/printing/VesmarLabelPrintFm.h"
#include "mail/printing/VesmarPrintLabelConfigFm.h"
#include "ui/controls/VesmarDialogs.h"
#include "ui/printing/CellPaint.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPointer>
#include <QPrinter>

namespace {
TLRItem* CardTextItem(TLRSubPanel& panel, const QString& name, int top, int height) {
  TLRItem* item = panel.Add<TLRItem>(name);
  item->Transparent = true;
  item->HMargin = 2;
  item->VMargin = 2;
  item->SetBounds(0, top, 300, height);
  return item;
}

int FontPixelHeight(const QFont& font) { return ScreenPixelFont(font).pixelSize(); }
}  // namespace

TFormDMPostCardPrint::TFormDMPostCardPrint(QPrinter* printer, QWidget* parent)
    : TFormLRPreview(printer, parent), LRPanelMain(LRLayoutPanel1.Panel) {
  setObjectName(QStringLiteral("FormDMPostCardPrint"));
  setWindowTitle(QStringLiteral("DM印刷-はがき"));
  LightRep1.Title = windowTitle();
  StatusPanel2->setFixedWidth(200);
  // The Japanese post card, 100 x 148 mm.
  LightRep1.Width = LabelMMToPixels(100);
  LightRep1.Height = LabelMMToPixels(148);
  LightRep1.MarginLeft = LightRep1.MarginTop = LightRep1.MarginRight = LightRep1.MarginBottom = 0;
  LRItemPostNo = CardTextItem(LRPanelMain, QStringLiteral("LRItemPostNo"), 0, 17);
  LRItemAddress = CardTextItem(LRPanelMain, QStringLiteral("LRItemAddress"), 20, 60);
  LRItemAddress->WordWrap = true;
  LRItemName = CardTextItem(LRPanelMain, QStringLiteral("LRItemName"), 84, 22);
  QFont name(QStringLiteral("ＭＳ Ｐゴシック"));
  name.setPixelSize(15);
  LRItemName->Font = name;
  LRItemCustomerID = CardTextItem(LRPanelMain, QStringLiteral("LRItemCustomerID"), 110, 14);
  {
    QFont id = LRItemCustomerID->Font;
    id.setPixelSize(11);
    LRItemCustomerID->Font = id;
  }
  LRItemBarcode = CardTextItem(LRPanelMain, QStringLiteral("LRItemBarcode"), 130, 20);
  LRItemBarcode->Layout = tlBottom;
  LRItemCustBar = LRPanelMain.Add<TLRCustBarItem>(QStringLiteral("LRItemCustBar"));
  LRItemCustBar->Top = 130;
  LRPanelMain.Width = LightRep1.Width;
  LRPanelMain.Height = LightRep1.Height;
  // Every text held to its line and the card (an address of any length, a post number of any
  // number of digits).
  LRPanelMain.ClipToPanel = true;
  for (TLRItem* item : {LRItemPostNo, LRItemAddress, LRItemName, LRItemCustomerID, LRItemBarcode}) item->ClipText = true;
  for (const auto& item : LRPanelMain.Items()) FDesignTops.push_back(item->Top);
  LRLayoutPanel1.Panel.BeforePrint = [this](TLRSubPanel&) { FillCard(); };
}

TFormDMPostCardPrint::~TFormDMPostCardPrint() = default;

void TFormDMPostCardPrint::SetCustomerList(TCustomerList* list) {
  FCustomers = list;
  FCount = list ? list->Count() : 0;
}

QString TFormDMPostCardPrint::BarcodeNote() const { return StatusPanel2->text(); }

void TFormDMPostCardPrint::FitPreviewImage() {
  const TPrintLabelEnv* env = Environment->GetPrintLabelEnv();
  FTopOffset = LabelMMToPixels(env->PostCardTopMargin);
  const int leftMargin = LabelMMToPixels(env->PostCardLeftMargin);
  LRItemCustomerID->Visible = env->PrintCustomerID;
  QString note;
  FFontMode = false;
  if (!env->PrintBarcode) {
    LRItemCustBar->Visible = false;
    LRItemBarcode->Visible = false;
  } else {
    note = QStringLiteral("バーコード印字");
    FFontMode = BarcodeFontInstalled() && env->UseBarcodeFont;
    LRItemCustBar->Visible = !FFontMode;
    LRItemBarcode->Visible = FFontMode;
    if (FFontMode) {
      LRItemBarcode->Font = *Environment->BarcodeFont;
      note += QStringLiteral("[フォント使用]");
    }
  }
  StatusPanel2->setText(note);
  LRItemCustBar->Height = 12;
  QFont barFont = LRItemBarcode->Font;
  barFont.setPixelSize(10);
  LRItemBarcode->Font = barFont;
  LRItemPostNo->Font = ScreenPixelFont(env->FontPostNo.Font);
  LRItemAddress->Font = ScreenPixelFont(env->FontAddress.Font);
  LRItemName->Font = ScreenPixelFont(env->FontCustomerName.Font);
  // The lines from the print position down, each below the one before it.
  auto height = [](const TLRItem* item) { return FontPixelHeight(item->Font) + 2 * item->VMargin; };
  LRItemPostNo->Top = FDesignTops[0] + FTopOffset;
  LRItemPostNo->Height = height(LRItemPostNo);
  LRItemAddress->Top = LRItemPostNo->Top + LRItemPostNo->Height + LRItemAddress->VMargin;
  LRItemAddress->Height = 4 * FontPixelHeight(LRItemAddress->Font) + 2 * LRItemAddress->VMargin;
  LRItemName->Top = LRItemAddress->Top + LRItemAddress->Height + LRItemName->VMargin;
  LRItemName->Height = height(LRItemName);
  LRItemCustomerID->Top = LRItemName->Top + LRItemName->Height + LRItemCustomerID->VMargin;
  LRItemCustomerID->Height = height(LRItemCustomerID);
  LRItemBarcode->Top = LRItemCustomerID->Top + 3 * LRItemCustomerID->Height;
  LRItemCustBar->Top = LRItemBarcode->Top;
  for (TLRItem* item : {LRItemPostNo, LRItemAddress, LRItemName, LRItemCustomerID, LRItemBarcode}) {
    item->HMargin = leftMargin;
    item->Left = 0;
    item->Width = LightRep1.Width;
  }
  LRItemCustBar->Left = leftMargin;
  FStates.clear();
  if (!env->PrintState) GetDModulePostNo()->GetStateList(FStates);
  ImagePreview->resize(LightRep1.Width, LightRep1.Height);
}

void TFormDMPostCardPrint::PrepareCodes() {
  const TPrintLabelEnv* env = Environment->GetPrintLabelEnv();
  FCodes.clear();
  FRefused.assign(static_cast<size_t>(FCount), false);
  for (int i = 0; i < FCount; ++i) {
    TCustomer* c = (*FCustomers)[i];
    QString code;
    if (env->PrintBarcode && c && c->Address()) {
      try {
        TLRCustBarItem check;
        check.SetCode(c->Address()->AddressBarcode);
        code = check.Code();
      } catch (const std::exception& e) {
        AddErrorLogLine(QStringLiteral(" [TFormDMPostCardPrint] 顧客ID %1: %2").arg(c->ID()).arg(ExceptionMessage(e)));
        FRefused[static_cast<size_t>(i)] = true;
      }
    }
    FCodes << code;
  }
}

void TFormDMPostCardPrint::FillCard() {
  const TPrintLabelEnv* env = Environment->GetPrintLabelEnv();
  if (FNext >= FCount) {
    for (TLRItem* item : {LRItemPostNo, LRItemAddress, LRItemName, LRItemCustomerID, LRItemBarcode}) item->Text.clear();
    LRItemCustBar->SetCode(QString());
    return;
  }
  const int index = FNext;
  TCustomer* c = (*FCustomers)[index];
  const TAddress* address = c ? c->Address() : nullptr;
  if (CustomerDetailsLocked()) {
    LRItemPostNo->Text = QStringLiteral("***");
    LRItemAddress->Text = QStringLiteral("**********");
  } else {
    LRItemPostNo->Text = QStringLiteral("〒") + (address ? address->GetPostNo() : QString());
    LRItemAddress->Text =
        address ? LabelAddressText(*address, env->WrapAtSpace, env->PrintState ? nullptr : &FStates) : QString();
  }
  LRItemName->Text = (c ? c->GetFullName() : QString()) + QStringLiteral(" 様");
  LRItemCustomerID->Text = c ? LabelCustomerIDText(*c) : QString();
  const bool refused = FRefused[static_cast<size_t>(index)];
  const QString code = FCodes.value(index);
  LRItemCustBar->SetCode(code);
  LRItemCustBar->Visible = env->PrintBarcode && !FFontMode && !refused;
  LRItemBarcode->Text = refused ? QString() : TDModulePostNo::MakeCustomerBarcode(code);
  LRItemBarcode->Visible = env->PrintBarcode && FFontMode && !refused;
  if (FPrinting && c) FPrinted.push_back(c);
  ++FNext;
}

void TFormDMPostCardPrint::MakePages() {
  PrepareCodes();
  FPrinting = false;
  FNext = 0;
  LightRep1.BeginLayout();
  do {
    LightRep1.LayoutPage([this](QPainter& p) { LRLayoutPanel1.DrawPage(p); });
  } while (FNext < FCount);
  LightRep1.EndLayout();
  ItemCount = FCount;
}

void TFormDMPostCardPrint::Preview() {
  TFormLRPreview::Preview();
  Dialogs().ExecForm(*this, QStringLiteral("TFormDMPostCardPrint"));
}

void TFormDMPostCardPrint::Print() {
  TFormLRPreview::Print();
  if (FCount == 0) return;
  PrepareCodes();
  FPrinted.clear();
  FNext = 0;
  // The card is the page: its print position is measured from the card's edges.
  QPrinter* printer = LightRep1.Printer();
  const QPageLayout keptLayout = printer->pageLayout();
  const bool keptFullPage = printer->fullPage();
  printer->setPageSize(QPageSize(QSizeF(100, 148), QPageSize::Millimeter, QStringLiteral("はがき")));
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
      LightRep1.PrintPage([this](QPainter& p) { LRLayoutPanel1.DrawPage(p); });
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
  for (TCustomer* c : FPrinted) c->Tag = 1;
  FPrinted.clear();
}

TFormDMPostCardPrint* GetFormDMPostCardPrint() {
  static QPointer<TFormDMPostCardPrint> form;
  if (!form) {
    form = new TFormDMPostCardPrint();
    form->Init();
    if (auto* app = QCoreApplication::instance())
      QObject::connect(app, &QCoreApplication::aboutToQuit, form.data(), &QObject::deleteLater);
  }
  return form;
}
