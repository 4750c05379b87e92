#pragma once
// The reservation test folder plus the day-record and daily-value tables, with writers for
// stored shop days and time cards and daily report items kept in the global item lists
// until the folder ends.

#include "frontdesk/reserve/ReserveTestFolder.h"

#include "core/model/VesmarValueItems.h"
#include "database/DModuleNew.h"
#include "platform/rtl/DateUtils.h"

namespace vesmar::test {

class TAttendanceTestFolder : public TReserveTestFolder {
 public:
  explicit TAttendanceTestFolder(const QString& moreIni = QString()) : TReserveTestFolder(moreIni) {
    TDModuleNew creator(Environment->DatabaseDir, [](const QString&) {}, {7, 1});
    for (const char* table : {"D_Shop.db", "D_Staff.db", "D_Visit.db", "D_Staff_V.db", "D_Item_G.db"})
      creator.CreateTableIfMissing(QString::fromLatin1(table));
    TDModuleUpgrade upgrade(Environment->DatabaseDir, [](const QString&) {}, {1, 0});
    upgrade.RunAllUpgradeSteps();
  }
  ~TAttendanceTestFolder() {
    ValueItems->Clear();
    AllValueItems->Clear();
  }

  // A stored shop day; closed days keep empty times.
  void AddShopDay(TDateTime date, int shopID, bool closed, int openH = 10, int closeH = 19) {
    if (closed)
      Session().ExecNative(QStringLiteral("INSERT INTO D_Shop (\"Date\", ShopID, Enabled, IsHoliday) VALUES (?, ?, 1, 1)"),
                           {date, shopID});
    else
      Session().ExecNative(QStringLiteral("INSERT INTO D_Shop (\"Date\", ShopID, Enabled, IsHoliday, OpenTime, CloseTime) "
                                          "VALUES (?, ?, 1, 0, ?, ?)"),
                           {date, shopID, EncodeTime(openH, 0, 0, 0), EncodeTime(closeH, 0, 0, 0)});
  }
  // A stored time card (times as hour*100+minute, 0 = none).
  void AddCard(TDateTime date, int shopID, int staffID, int shift, int attendance, int in, int out, int breakMinutes,
               const QString& memo = QString()) {
    auto t = [](int hm) { return hm ? EncodeTime(hm / 100, hm % 100, 0, 0) : 0.0; };
    Session().ExecNative(QStringLiteral("INSERT INTO D_Staff (\"Date\", ShopID, StaffID, Status, Shift, Attendance, InTime, "
                                        "OutTime, Memo, BlunkMinutes) VALUES (?, ?, ?, 0, ?, ?, ?, ?, ?, ?)"),
                         {date, shopID, staffID, shift, attendance, t(in), t(out), memo, breakMinutes});
  }
  TVesmarValueItem* AddItem(int id, const QString& caption, uint8_t type) {
    auto item = TVesmarValueItem::New();
    item->SetID(id);
    item->SetCaption(caption);
    item->DataType = type;
    TVesmarValueItem* raw = item.release();
    AllValueItems->AddItem(raw, false);
    ValueItems->AddItem(raw, false);
    return raw;
  }
};

}  // namespace vesmar::test
