// vesmar_gendata: makes an installation folder with an invented salon's data, written by
// the program's own data modules, and prints how fast it went.
//
//   vesmar_gendata [--small | --large] [options] <folder>
//     --small            2 shops, 12 staff, 2,000 customers, 90 days (the default)
//     --large            4 shops, 32 staff, 100,000 customers, 3 years, about 1,000,000 lines
//     --seed N           the random seed (1)
//     --shops N --staff N (per shop) --menus N --items N --customers N
//     --days N | --years N   the period of settled slips, today included
//     --lines N          about N settled slip lines (cycles scaled to it)
//     --in-shop N        today's in-shop slips per shop
//     --batch N          saves per transaction (2,000)
//     --slip-log         write the change log (Slip_Log) for every generated slip
//     --stock            settled saves write the goods' stock rows ([Stock] DecStockBySlip), and
//                        every item is bought in at every shop on the first of each month (the
//                        month's sales and a few more, so no stock goes below zero)
//     --now "yyyy/mm/dd hh:nn"   fix the clock (the same seed and clock give the same tables)
//
// The folder gets Vesmar_J.ini (unless it has one) and Database, Logs ...; Vesmar_J is then
// started with "/INI=<folder>/Vesmar_J.ini".

#include "bench/gen/VesmarGenData.h"

#include "platform/rtl/DateUtils.h"

#include <QApplication>
#include <QDateTime>

#include <cstdio>
#include <exception>

namespace {

int GenDataMainUsage() {
  std::fputs("vesmar_gendata [--small | --large] [--seed N] [--shops N] [--staff N] [--menus N] [--items N]\n"
             "               [--customers N] [--days N | --years N] [--lines N] [--in-shop N] [--batch N]\n"
             "               [--slip-log] [--stock] [--now \"yyyy/mm/dd hh:nn\"] <folder>\n",
             stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const QStringList args = app.arguments();
  TGenDataOptions o = SmallDemoOptions();
  QString folder;
  for (int i = 1; i < args.size(); ++i) {
    const QString& a = args[i];
    auto number = [&](int& target) {
      bool ok = false;
      if (i + 1 < args.size()) target = args[++i].toInt(&ok);
      return ok;
    };
    bool ok = true;
    int n = 0;
    if (a == QLatin1String("--small")) {
      o = SmallDemoOptions();
    } else if (a == QLatin1String("--large")) {
      o = LargeFolderOptions();
    } else if (a == QLatin1String("--seed")) {
      ok = number(n);
      o.Seed = static_cast<uint64_t>(n);
    } else if (a == QLatin1String("--shops")) {
      ok = number(o.Shops);
    } else if (a == QLatin1String("--staff")) {
      ok = number(o.StaffPerShop);
    } else if (a == QLatin1String("--menus")) {
      ok = number(o.TechMenus);
    } else if (a == QLatin1String("--items")) {
      ok = number(o.Items);
    } else if (a == QLatin1String("--customers")) {
      ok = number(o.Customers);
    } else if (a == QLatin1String("--days")) {
      ok = number(o.Days);
    } else if (a == QLatin1String("--years")) {
      ok = number(n);
      o.Days = n * 365;
    } else if (a == QLatin1String("--lines")) {
      ok = number(o.SlipLines);
    } else if (a == QLatin1String("--in-shop")) {
      ok = number(o.InShopSlips);
    } else if (a == QLatin1String("--batch")) {
      ok = number(o.BatchSize);
    } else if (a == QLatin1String("--slip-log")) {
      o.SlipLog = true;
    } else if (a == QLatin1String("--stock")) {
      o.Stock = true;
    } else if (a == QLatin1String("--now") && i + 1 < args.size()) {
      const QDateTime t = QDateTime::fromString(args[++i], QStringLiteral("yyyy/MM/dd HH:mm"));
      ok = t.isValid();
      if (ok)
        o.Now = EncodeDateTime(t.date().year(), t.date().month(), t.date().day(), t.time().hour(), t.time().minute(), 0, 0);
    } else if (!a.startsWith(QLatin1String("--")) && folder.isEmpty()) {
      folder = a;
    } else {
      ok = false;
    }
    if (!ok) return GenDataMainUsage();
  }
  if (folder.isEmpty()) return GenDataMainUsage();
  try {
    const TGenDataReport r = GenerateSalonFolder(folder, o, [](const QString& line) {
      std::printf("  %s\n", line.toUtf8().constData());
      std::fflush(stdout);
    });
    std::printf("%s\n", r.DataFolder.toUtf8().constData());
    std::printf("shops %d, staff %d, menus %d, items %d, customers %d\n", r.Shops, r.Staff, r.TechMenus, r.Items,
                r.Customers);
    std::printf("settled slips %d with %d lines, prepaid courses sold %d, in-shop slips %d\n", r.Slips, r.SlipLines,
                r.Courses, r.InShopSlips);
    std::printf("reservations %d (today and 13 days on), today's time cards %d\n", r.Reservations, r.Attendance);
    if (o.Stock) std::printf("stock-in rows %d\n", r.StockIns);
    std::printf("masters %.1f s, customers %.1f s (%.0f /s), slips %.1f s (%.0f slips/s, %.0f lines/s)\n",
                r.MasterSeconds, r.CustomerSeconds, r.Customers / std::max(0.001, r.CustomerSeconds), r.SlipSeconds,
                r.Slips / std::max(0.001, r.SlipSeconds), r.SlipLines / std::max(0.001, r.SlipSeconds));
    std::printf("slips' CPU time %.1f s (%.0f slips per CPU second, %.3f ms a slip)\n", r.SlipCpuSeconds,
                r.Slips / std::max(0.001, r.SlipCpuSeconds), 1000.0 * r.SlipCpuSeconds / std::max(1, r.Slips));
    std::printf("staff day values, monthly averages and evaluations %d rows in %.1f s\n", r.SheetRows, r.SheetSeconds);
    std::printf("%lld rows in %.1f s: %.0f rows/s (CPU time %.1f s)\n", static_cast<long long>(r.Rows), r.TotalSeconds,
                r.Rows / std::max(0.001, r.TotalSeconds), r.TotalCpuSeconds);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "vesmar_gendata: %s\n", e.what());
    return 1;
  }
  return 0;
}
