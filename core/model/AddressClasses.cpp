/*
 * Keeps the derived address barcode in step with the postal fields: the four postal setters go
 * through SetPostal, which clears the barcode on a real change, while Assign copies the barcode
 * along with the fields it belongs to.
 */
#include "core/model/AddressClasses.h"

void TAddress::Assign(const TAddress* source) {
  if (!source || source == this) return;
  // Writes the fields directly; going through the setters would clear the barcode that is copied
  // last.
  FPostNo1 = source->FPostNo1;
  FPostNo2 = source->FPostNo2;
  FAddress1 = source->FAddress1;
  FAddress2 = source->FAddress2;
  Tel1 = source->Tel1;
  Tel2 = source->Tel2;
  Fax = source->Fax;
  Email1 = source->Email1;
  Email2 = source->Email2;
  AddressBarcode = source->AddressBarcode;
}

QString TAddress::GetPostNo() const {
  if (FPostNo1.isEmpty() && FPostNo2.isEmpty()) return QString();
  return FPostNo1 + u'-' + FPostNo2;
}

QString TAddress::GetFullAddress() const { return FAddress1 + u' ' + FAddress2; }

void TAddress::SetPostal(QString& field, const QString& value) {
  if (SameText(field, value)) return;
  field = value;
  ClearAddressCode();
}

void TAddress::SetPostNo1(const QString& value) { SetPostal(FPostNo1, value); }
void TAddress::SetPostNo2(const QString& value) { SetPostal(FPostNo2, value); }
void TAddress::SetAddress1(const QString& value) { SetPostal(FAddress1, value); }
void TAddress::SetAddress2(const QString& value) { SetPostal(FAddress2, value); }

// Tel2 is returned without a test, so the result may still be blank.
QString TAddress::GetTel() const { return Trim(Tel1).isEmpty() ? Tel2 : Tel1; }
QString TAddress::GetEmail() const { return Trim(Email1).isEmpty() ? Email2 : Email1; }

bool TAddress::IsEmpty() const {
  return FPostNo1.isEmpty() && FPostNo2.isEmpty() && FAddress1.isEmpty() && FAddress2.isEmpty() &&
         Tel1.isEmpty() && Tel2.isEmpty() && Fax.isEmpty() && Email1.isEmpty() && Email2.isEmpty();
}

void THasAddressObject::Create() {
  TNumberedObject::Create();
  FAddress = std::make_unique<TAddress>();
}

void THasAddressObject::Assign(const TNumberedObject* source) {
  if (auto* s = dynamic_cast<const THasAddressObject*>(source)) {
    // Copies into the existing address object, so a pointer obtained earlier from Address() stays
    // valid. An address is made here when Create has not run yet.
    if (!FAddress) FAddress = std::make_unique<TAddress>();
    FAddress->Assign(s->FAddress.get());
  }
  TNumberedObject::Assign(source);
}
