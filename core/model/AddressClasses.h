#pragma once
// Postal address with telephone, fax and mail addresses, and the record base that carries
// one (shops, staff, suppliers, the company, customers). A change of the postal number or
// of an address line drops the derived address code, so the customer barcode of direct
// mail is worked out again.

#include "core/model/NumberedObjects.h"

#include <QString>

class TAddress : public TObject {
 public:
  // Copies all ten fields; a nil source changes nothing.
  void Assign(const TAddress* source);
  // PostNo1 + "-" + PostNo2; empty when both are empty.
  QString GetPostNo() const;
  // Address1 + " " + Address2, always with the blank.
  QString GetFullAddress() const;
  void ClearAddressCode() { AddressBarcode.clear(); }
  // Store the value and drop AddressBarcode, but only when the value differs from the
  // stored one other than in the case of the letters a-z.
  void SetPostNo1(const QString& value);
  void SetPostNo2(const QString& value);
  void SetAddress1(const QString& value);
  void SetAddress2(const QString& value);
  // Tel1 when it holds more than blanks and control characters, else Tel2 (as stored).
  QString GetTel() const;
  QString GetEmail() const;
  // True when the nine fields PostNo1 .. Email2 are empty (AddressBarcode not looked at).
  bool IsEmpty() const;

  const QString& PostNo1() const { return FPostNo1; }
  const QString& PostNo2() const { return FPostNo2; }
  const QString& Address1() const { return FAddress1; }
  const QString& Address2() const { return FAddress2; }

  QString Tel1;
  QString Tel2;
  QString Fax;
  QString Email1;
  QString Email2;
  QString AddressBarcode;

 private:
  void SetPostal(QString& field, const QString& value);

  QString FPostNo1;
  QString FPostNo2;
  QString FAddress1;
  QString FAddress2;
};

class THasAddressObject : public TNumberedObject {
  VESMAR_NUMBERED_CLASS(THasAddressObject)
 public:
  // The base defaults, then a new empty Address.
  void Create() override;
  // From another THasAddressObject its address fields are copied into this record's own
  // address; then the base fields.
  void Assign(const TNumberedObject* source) override;

  // Owned; never nil once Create has run.
  TAddress* Address() const { return FAddress.get(); }

 private:
  std::unique_ptr<TAddress> FAddress;
};
