#pragma once
// A small data folder with slips, customers and a few tables whose names and fields show
// the dialect's quirks (reserved words, Japanese names, "_" prefixes).

#include "platform/db/DbQuery.h"
#include "platform/db/DbSession.h"
#include "platform/db/DbTable.h"
#include "support/TestSupport.h"

namespace vesmar::test {

class DbFolder {
 public:
  DbFolder();
  ~DbFolder();
  const QString& Path() const { return FFolder.Path(); }
  TDbSession& Session() { return *FSession; }
  std::shared_ptr<TDbSession> SessionPtr() { return FSession; }
  // The fixture tables: Slip_R, Slip_V, Cycle, Customer, Slip_T, Target, _Slip, __Tmp, and the work
  // tables ~Work and ~Ranking_Shop.
  void Fill();
  TempFolder& Folder() { return FFolder; }

 private:
  TempFolder FFolder;
  std::shared_ptr<TDbSession> FSession;
};

// Rows of a query as text: fields joined by "|", rows by ";", null as NULL.
QString QueryText(TDbSession& session, const QString& sql);
QString FieldText(const TField& f);

}  // namespace vesmar::test
