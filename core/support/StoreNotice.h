#pragma once
// What a data module's store has to tell the staff, for its caller to show: data modules show
// no messages themselves. Nothing; why nothing was stored (Busy: another PC is writing;
// Failed: the cause in words the staff can act on); or that it was stored with a problem the
// staff should know of (Warning). ShowStoreNotice (ui/controls/VesmarDialogs.h) shows it; a
// notice of a damaged database is then noted as told, so that the background check's finding
// of the same damage is not told a second time.

#include <QString>

#include <cstdint>

struct TStoreNotice {
  enum TKind : uint8_t { None, Busy, Failed, Warning };
  TKind Kind = None;
  QString Text;
  bool Damage = false;  // Failed on a damaged database

  bool Empty() const { return Kind == None; }
  static TStoreNotice Of(TKind kind, const QString& text, bool damage = false) { return {kind, text, damage}; }
};
