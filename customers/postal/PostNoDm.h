#pragma once
// The postal-code data module over P_No.db, the national postal-code table that the user
// imports from the postal service's published CSV file (15 values a line, CP932).
//
// Lookups: a typed postal code gives the address of its town, a typed address gives the
// candidate codes; with several candidates a menu of them drops under the edit control that
// was typed into, and OnSelectAddress hands the chosen one to the caller. The same table
// gives the address code of the postal customer barcode (MakeAddressCode) and the barcode
// text (MakeCustomerBarcode); both live in CustomerBarcode.cpp.
//
// The import never leaves a half table behind: it fills a table of its own (P_No_Import),
// and only when every line was read does one transaction drop the old P_No and rename the
// new one into its place. A line with fewer than 15 values, a file that cannot be read or
// an abort in the wait dialog leaves the previous postal data as it was. While it runs the
// import holds the claim on its table (TWorkTableClaim): a second PC does not import at the
// same time, and what an import killed half-way left is dropped at the next start
// (ClearInterruptedImport), not kept until the next import.
//
// The module's tables have no database name of their own until SetDatabaseName (the
// customer data module and the import command set the data folder); made by the program's
// data-module accessor, it starts on the settings' data folder like every module.

#include "core/support/DModuleCustom.h"
#include "platform/rtl/SysUtils.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class QMenu;
class QWidget;
class TStringList;
class TTable;
class TXvWaitDialog;

class EPostNoException : public Exception {
 public:
  using Exception::Exception;
};

// Parts of the address text of a row (a set: or them together).
enum TPostNoAddressPart : unsigned { apState = 1, apCity = 2, apTown = 4 };
using TPostNoAddressParts = unsigned;
constexpr TPostNoAddressParts AllPostNoAddressParts = apState | apCity | apTown;

class TDModulePostNo : public TDModuleCustom {
 public:
  static constexpr const char* TableName = "P_No.db";
  static constexpr const char* ImportTableName = "P_No_Import";

  // Sender, the first three digits of the postal code, the last four, the address text.
  using TSelectAddressEvent =
      std::function<void(TDModulePostNo* sender, const QString& postNo1, const QString& postNo2, const QString& address)>;

  TDModulePostNo();
  ~TDModulePostNo() override;

  void SetDatabaseName(const QString& name);
  const QString& DatabaseName() const { return FDatabaseName; }
  bool PostNoTableExists();

  // Removes every "-" from code (for the caller too); fewer than 3 bytes left raises
  // "少なくとも3桁入力してください", a text that is not a number above 0 "不正な郵便番号です".
  static void ValidatePostNo(QString& code);

  // The address (prefecture, city and town) when exactly one row holds the code; else empty.
  QString GetAddressOfPostNo(QString code);
  bool PopupAddressesOfPostNo(QString code, QWidget* edit, TPostNoAddressParts parts);
  bool PopupPostNosOfAddress(const QString& text, QWidget* edit, TPostNoAddressParts parts);
  // The distinct prefectures of the table; their number.
  int GetStateList(QStringList& list);

  // Imports the CSV file; with selectStates the prefectures are chosen first (Cancel ends
  // it with nothing changed). Raises on a file that cannot be read and on a line with fewer
  // than 15 values; the previous table stays then, as it does after an abort.
  void ImportPostNo(const QString& fileName, bool selectStates);
  // At start: drops the import table of the data folder's database when no import holds it
  // (an import that was killed, or whose PC went down, left it); true when it did. Never
  // raises: a table it cannot drop now stays for the next start.
  static bool ClearInterruptedImport(const QString& dataFolder);

  // ---- the customer barcode (CustomerBarcode.cpp)
  // The validated postal code followed by the address numbers of the address after its
  // town; empty when the table does not exist. Raises EPostNoException.
  QString MakeAddressCode(QString postNo, const QString& address);
  static QString ExtractAddressNumbers(const QString& address);
  // "(" + 20 code characters + check character + ")".
  static QString MakeCustomerBarcode(const QString& addressCode);

  // The 47 prefectures as "name=code" in code order ("北海道=1" .. "沖縄県=47").
  static const QStringList& StateCodeList();

  TSelectAddressEvent OnSelectAddress;
  QMenu* PopupAddress();
  TXvWaitDialog& WaitDialog() { return *FWaitDialog; }

 private:
  struct TPostNoRow {
    QString PostNo;
    QString State, City, Town, Town2;
  };
  std::vector<TPostNoRow> RowsOfPostNo(QString code, bool ordered);
  static QString AddressText(const TPostNoRow& row, TPostNoAddressParts parts);
  bool SettlePopup(const QStringList& lines, QWidget* edit);
  void SelectLine(const QString& line);
  bool ChooseStates(QStringList& selected);
  // Gives the number of rows stored.
  int FillImportTable(TTable& table, const TStringList& lines, const QStringList& states, bool selectStates);
  // The file's lines: CP932 as the postal service writes it, or UTF-8 (with or without a
  // byte-order mark) as its newer files are; raises for bytes that are neither.
  static void LoadPostNoLines(const QString& fileName, TStringList& lines);
  static void DefinePostNoTable(TTable& table);

  QString FDatabaseName;
  std::unique_ptr<QMenu> FPopupAddress;
  std::unique_ptr<TXvWaitDialog> FWaitDialog;
};

TDModulePostNo* GetDModulePostNo();

// A town-area bracket cleaned for the address text: empty when it holds "その他" or "記載",
// else without its brackets, trimmed.
QString CleanPostNoTown2(const QString& town2);
