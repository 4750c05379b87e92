#pragma once
// The text channel of the roll receipt: plain lines written one after another to the
// current printer, each in the font set before it; closing the channel ends the page.
//
//   TPrinterTextChannel         the interface the receipt writes to
//   TRecordingTextChannel       keeps every line with its font (tests, diagnostics)
//   TPrinterPageTextChannel     draws the lines onto a QPrinter, top to bottom, a new page
//                               when one is full; it cannot print while no printer is
//                               installed (the pay dialog then offers the preview)
//
// RollReceiptChannelFactory() makes the channel the pay dialog prints to: by default one
// on the program's shared printer; tests put a recording channel in its place.

#include <QPicture>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QPrinter;

class TPrinterTextChannel {
 public:
  virtual ~TPrinterTextChannel() = default;
  virtual void SetFont(const QString& name, int size, bool bold) = 0;
  virtual void WriteLine(const QString& text) = 0;
  // Ends the page; raises EPrinterError when the printer refuses the job.
  virtual void Close() = 0;
  // False when the lines could go nowhere (no printer installed).
  virtual bool CanPrint() const { return true; }
};

struct TReceiptTextLine {
  QString Text;
  QString FontName;
  int Size = 0;
  bool Bold = false;
};

class TRecordingTextChannel : public TPrinterTextChannel {
 public:
  void SetFont(const QString& name, int size, bool bold) override;
  void WriteLine(const QString& text) override;
  void Close() override { Closed = true; }

  std::vector<TReceiptTextLine> Lines;
  bool Closed = false;

 private:
  TReceiptTextLine FFont;
};

class TPrinterPageTextChannel : public TPrinterTextChannel {
 public:
  TPrinterPageTextChannel(QPrinter* printer, const QString& title);
  ~TPrinterPageTextChannel() override;
  void SetFont(const QString& name, int size, bool bold) override;
  void WriteLine(const QString& text) override;
  void Close() override;
  bool CanPrint() const override;

 private:
  QPrinter* FPrinter;
  QString FTitle;
  std::vector<TReceiptTextLine> FLines;
  TReceiptTextLine FFont;
};

// The lines drawn as one page at screen scale, as the printer gets them (the preview of a
// receipt when no printer is installed).
QPicture ReceiptLinesPicture(const std::vector<TReceiptTextLine>& lines);

using TReceiptChannelFactory = std::function<std::unique_ptr<TPrinterTextChannel>()>;
// The factory in use (never empty: the default prints on VesmarPrinterDevice()).
TReceiptChannelFactory& RollReceiptChannelFactory();
