#pragma once
// The shop's own 13-digit JAN barcodes: the check digit, the splitting of a scanned code
// into kind, category and ID, and the printing of barcode sheets.
//
//   "20" + ID in 10 digits          technique menu
//   "21" + ID in 10 digits          retail item
//   "45", "49" + 10 digits          JAN code printed on bought goods, read like "21"
//   "25" + category (2) + ID (8)    customer attribute for the goods register: 01 sex
//                                   (ID 0 男性, 1 女性), 02 age band, 03 occupation, 04 motive
//   "22" to "27" + category + ID    accepted by the parser
//
// Printing: BeginBarcodePrint, any number of print calls (one page each), EndBarcodePrint.
// All routines share one barcode image (BarcodePrintImage) and one first-page flag, so one
// job runs at a time, on the main thread. The image's picture is drawn one picture pixel
// per printer pixel.

#include "core/model/MenuClasses.h"
#include "core/model/NumberedObjects.h"
#include "platform/rtl/SysUtils.h"
#include "ui/barcode/BarImage.h"

#include <QString>

class QPrinter;

// The JAN/EAN-13 check digit (0 to 9) of a 12-digit body. Raises Exception
// "コードの長さが不正です" for another length and EConvertError for a non-digit.
int CalcJanCheckDigit(const QString& code);
// The body followed by its check digit.
QString AddJanCheckDigit(const QString& code);
// Splits a 13-digit store code. True, or an Exception with "コードの長さが不正です",
// "チェックディジットが不正です" or "不明なコードです" (EConvertError for a non-digit in
// the body); the out values are not to be used after an exception.
bool ParseStoreBarcode(const QString& code, int& kind, int& category, QString& id);

// The image shared by the print routines (null outside a print job).
TBarImage* BarcodePrintImage();

// Opens a job titled "バーコード" on the printer (nullptr: the program's shared printer,
// whose PDF output asks for its file; BeginPrinterJob of VesmarPrinter.h). The printer must
// outlive the job. EndBarcodePrint raises when the printer reports a failure;
// AbandonBarcodePrint ends a job that failed half-way without a word.
void BeginBarcodePrint(QPrinter* printer = nullptr);
void EndBarcodePrint();
void AbandonBarcodePrint();
// One page with the caption in bold, the price and memo, and the barcode when the record
// has a 13-character Barcode (then true).
bool PrintMenuBarcode(const TVesmarMenuItem& menu);
// One page with the record's kind-25 code of the category; always true.
bool PrintObjectBarcode(int category, const TNumberedObject& record);
// The two sex codes (category 01, ID 0 "男性" and ID 1 "女性"), one page each; always true.
bool PrintSexBarcodes();
