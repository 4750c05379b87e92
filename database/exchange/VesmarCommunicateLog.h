#pragma once
// The records of the send log ("Log_Send.db", written by the send dialog) and of the
// receive log ("Log_Recv.db", written by the receiver), and the list the data-exchange page
// looks days up in. Both tables have the same fields; rows of both are read into
// TVesmarSendLogItem.
//
// Also the small connection helpers the data exchange and the mail dialogs share: the
// dial-up around a transfer (this platform has no dial-up connection: both do nothing
// beyond what the settings ask) and the ";" to "," address lists.

#include "platform/rtl/DateUtils.h"
#include "platform/rtl/StringList.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class TShop;

class TVesmarLogItem {
 public:
  TVesmarLogItem();
  virtual ~TVesmarLogItem() = default;
  int ID = 0;           // LogID
  int Status = -1;      // 0 completed, 1 cancelled or failed
  TDateTime Time = 0;   // time of day
  TDateTime Date = 0;   // the day
  QStringList Detail;   // the run's log lines
  TShop* Shop = nullptr;  // not owned
  int ShopID = 0;       // the shop's number (kept also when the shop is not in the master)
  virtual QString GetCaption() const;
};

class TVesmarCommunicateLogItem : public TVesmarLogItem {
 public:
  QString FileName;
  int Kind = 0;  // 1 update data, 2 master data, 7 backup
  TDateTime StartDate = 0;
  TDateTime EndDate = 0;
};

class TVesmarSendLogItem : public TVesmarCommunicateLogItem {
 public:
  QString GetCaption() const override;  // "送信ログ yyyy/mm/dd"
};

class TVesmarCommunicateLogItemList {
 public:
  int Count() const { return static_cast<int>(FItems.size()); }
  TVesmarSendLogItem* GetItem(int index) const { return FItems[static_cast<size_t>(index)].get(); }
  void Add(std::unique_ptr<TVesmarSendLogItem> item) { FItems.push_back(std::move(item)); }
  void Clear() { FItems.clear(); }
  // Ascending by Date, compared by day; equal days keep their order.
  void SortByDate();
  // From the last item to the first: the first that matches, or nullptr. OnlyCompleted skips
  // items whose Status is not 0. ByDate: the item's Date is that day; otherwise
  // StartDate <= day <= EndDate, compared by day.
  TVesmarSendLogItem* FindLogItem(bool byDate, bool onlyCompleted, TDateTime date) const;

 private:
  std::vector<std::unique_ptr<TVesmarSendLogItem>> FItems;
};

// [Communicate] AutoConnect: true when a dial-up was asked for. There is no dial-up
// connection on this platform, so nothing is dialled.
bool AutoDialConnect();
// [Communicate] AutoDisConnect: nothing to hang up here either.
void AutoDialHangup();
QString MailListToCommaText(const QString& text);
