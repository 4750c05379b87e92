/*
 * Sets up a live register page for a test and captures its receipts, so that a test can drive the
 * page and then read what it wrote. The constructor fills the shared lists before creating the
 * page, then swaps in the recording channel and refreshes the page; the destructor undoes this in
 * the opposite order. Scan feeds the barcode box, and ReceiptTexts reads the recordings that Kept
 * owns.
 */
#pragma once
// The register's tests: a data folder with the slip tables and the settlement masters
// (shop 1 "銀座店", staff 山田 花子 (3)), retail items 301 "ヘアオイル" at 1,000 and 302
// "ミスト" at 555 with their "21" barcodes, age bands 20代 (2), jobs 会社員 (5), motives
// 紹介 (7), and a fresh register page on the offscreen platform.

#include "../../slips/settle/SettleMasters.h"

#include "core/model/CustomerMasters.h"
#include "core/settings/VesmarEnvironments.h"
#include "goods/VesmarGoodsSlip.h"
#include "goods/register/FormPosReg.h"
#include "slips/settle/ReceiptTextChannel.h"
#include "ui/controls/VesmarDialogs.h"
#include "ui/pages/FormCustomChild.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>

namespace vesmar::test {

class PosRegFixture : public ::testing::Test {
 protected:
  PosRegFixture() : Masters(Folder) {
    Oil = Folder.AddMenu(301, U("ヘアオイル"), "1000", 1);
    Mist = Folder.AddMenu(302, U("ミスト"), "555", 1);
    Oil->MakeBarcode();
    Mist->MakeBarcode();
    GenerationList->AddItem(UnknownGeneration, true);
    auto twenties = TGeneration::New();
    twenties->SetID(2);
    twenties->SetCaption(U("20代"));
    Twenties = twenties.get();
    GenerationList->AddItem(twenties.release(), false);
    Clerk = TNumberedObject::NewWithID(5, U("会社員")).release();
    JobList->AddItem(Clerk, false);
    Referral = TNumberedObject::NewWithID(7, U("紹介")).release();
    ReasonList->AddItem(Referral, false);
    Environment->Slip.PayDialogWaitSec = 0;
    Environment->Slip.ReceiptType = 0;
    // A dialog that no test scripted is recorded as a failure, but the test goes on, since
    // ADD_FAILURE does not stop it.
    Dialogs.OnUnscripted = [](const QString& q) {
      ADD_FAILURE() << "unscripted dialog: " << q.toStdString();
    };
    Page = CreateChildPage<TFormPosReg>();
    // Each call makes a new recording, so the same index in Receipts and Kept means the same
    // receipt, in the order the page asked for channels.
    Page->ReceiptChannel = [this] {
      auto channel = std::make_unique<TRecordingTextChannel>();
      Receipts.push_back(channel.get());
      return std::unique_ptr<TPrinterTextChannel>(new TReceiptForward(channel.release(), Kept));
    };
    Page->RefreshPage();
  }
  // The lists are not members of the fixture, so entries left in them would carry over into the
  // next test.
  ~PosRegFixture() override {
    delete Page;
    GenerationList->Clear();
    JobList->Clear();
    ReasonList->Clear();
  }

  // Keeps each recorded receipt after the page let its channel go.
  class TReceiptForward : public TPrinterTextChannel {
   public:
    // Hands the recording to kept and holds only a bare pointer to it; a growing vector moves its
    // unique_ptrs, not the recordings, so the pointer stays valid.
    TReceiptForward(TRecordingTextChannel* channel, std::vector<std::unique_ptr<TRecordingTextChannel>>& kept)
        : FChannel(channel) {
      kept.emplace_back(channel);
    }
    void SetFont(const QString& name, int size, bool bold) override { FChannel->SetFont(name, size, bold); }
    void WriteLine(const QString& text) override { FChannel->WriteLine(text); }
    void Close() override { FChannel->Close(); }

   private:
    TRecordingTextChannel* FChannel;
  };

  void Scan(const QString& code) {
    Page->EBoxBarcode->setText(code);
    Page->EBoxBarcodeEnter();
  }
  QStringList ReceiptTexts(int index = 0) const {
    QStringList lines;
    for (const TReceiptTextLine& l : Kept.at(size_t(index))->Lines) lines << l.Text;
    return lines;
  }

  // Must stay declared before Masters, which is constructed from it.
  TSlipStorageFolder Folder;
  SettleMasters Masters;
  TScriptedDialogs Dialogs;
  TVesmarMenuItem* Oil = nullptr;
  TVesmarMenuItem* Mist = nullptr;
  TGeneration* Twenties = nullptr;
  TNumberedObject* Clerk = nullptr;
  TNumberedObject* Referral = nullptr;
  TFormPosReg* Page = nullptr;
  std::vector<TRecordingTextChannel*> Receipts;
  std::vector<std::unique_ptr<TRecordingTextChannel>> Kept;
};

}  // namespace vesmar::test
