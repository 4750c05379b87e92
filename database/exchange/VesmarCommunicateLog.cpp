#include "database/exchange/VesmarCommunicateLog.h"

#include "core/model/ShopClasses.h"
#include "core/settings/VesmarEnvironments.h"
#include "platform/rtl/Formats.h"

#include <algorithm>
#include <cmath>

TVesmarLogItem::TVesmarLogItem() {
  const TDateTime now = Now();
  Date = std::floor(now);
  Time = now - std::floor(now);
  Shop = CurrentShop;
}

QString TVesmarLogItem::GetCaption() const { return QString(); }

QString TVesmarSendLogItem::GetCaption() const {
  return QStringLiteral("送信ログ ") + FormatDateTime(QStringLiteral("yyyy/mm/dd"), Date);
}

void TVesmarCommunicateLogItemList::SortByDate() {
  std::stable_sort(FItems.begin(), FItems.end(), [](const auto& a, const auto& b) {
    return std::floor(a->Date) < std::floor(b->Date);
  });
}

TVesmarSendLogItem* TVesmarCommunicateLogItemList::FindLogItem(bool byDate, bool onlyCompleted, TDateTime date) const {
  const double day = std::floor(date);
  for (auto it = FItems.rbegin(); it != FItems.rend(); ++it) {
    TVesmarSendLogItem* item = it->get();
    if (onlyCompleted && item->Status != 0) continue;
    if (byDate) {
      if (std::floor(item->Date) == day) return item;
    } else if (std::floor(item->StartDate) <= day && day <= std::floor(item->EndDate)) {
      return item;
    }
  }
  return nullptr;
}

bool AutoDialConnect() { return Environment && Environment->Communicate.AutoConnect; }

void AutoDialHangup() {}

QString MailListToCommaText(const QString& text) {
  QString s = text;
  s.replace(u';', u',');
  return s;
}
