/*
 * Decides from the security settings whether a customer detail is shown or masked; the text
 * function asks the kind check, which asks the lock check first.
 */
#include "customers/quicksearch/CustomerMask.h"

#include "core/settings/VesmarEnvironments.h"

bool CustomerDetailsLocked() {
  return Environment && Environment->Security.HideCustomerAccess &&
         !Environment->Security.CustomerAccessUnlocked;
}

bool CustomerDetailHidden(TCustomerDetail kind) {
  // A locked state implies that Environment is set, which the next line relies on.
  if (!CustomerDetailsLocked()) return false;
  return kind != TCustomerDetail::Tel || Environment->Security.HideCustomerTel;
}

QString CustomerDetailText(TCustomerDetail kind, const QString& text, const QString& mask) {
  if (text.isEmpty() || !CustomerDetailHidden(kind)) return text;
  if (!mask.isEmpty()) return mask;
  return kind == TCustomerDetail::PostNo ? QStringLiteral("***") : QStringLiteral("**********");
}
