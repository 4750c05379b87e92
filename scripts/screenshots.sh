#!/usr/bin/env bash
# Pictures of the counter as staff see it on a 1366×768 screen, into <build>/screenshots/:
#   splash.png, main.png, reserve_a.png, reserve_b.png   taken by Vesmar_J itself
#   reception.png        the reception page with today's customers
#   slip_editor.png      the slip editor of the first customer in the shop (清算)
#   pay_dialog.png       the pay dialog that the editor's 清算 opens
#   reserve_book.png     the reservation book by staff, with its staff columns
#   customer_editor.png  the customer editor of the first customer in the shop
#   money_count.png      the money count of the cash book's entry dialog (金額入力)
#   shop_reports.png     the shop-report menu (オリジナル) with the sheets the salon enables
#   file_dialog.png      the file chooser of an export (Qt's dialog in Japanese)
#   team_report.png      the team monthly report (集計と分析 → 四班集計)
#   evaluation_sheet.png a staff evaluation sheet (データ管理 → 評価入力 → 評価開始)
#   salary_list.png      last month's salary slip list (明細一覧)
#   salary_slip.png      a salary slip of last month (給与計算 → 給与明細), its totals line under it
#   design_editor.png    the post-card design editor of a campaign, its picture chosen
#   target_analyze.png   目標と実績 with the month's shop target (its day grid and chart)
#   salary_print.png     the salary slip print dialog of last month (給与計算 → 印刷)
#   mail_settings.png    the mail settings on their 接続 tab (メール一覧 → メール設定)
#   compare_last_year.png 昨年対比 with its 合計 column
#   dm_customers.png     the customer list of a campaign of the day's reservations (最終来店日)
#   sales_transition.png 売上推移 with its table and chart
# under a virtual X server (xvfb, installed by scripts/setup.sh). Builds first when needed.
#
# The installation is a front-desk PC: a first start of Vesmar_J makes the data folder,
# scripts/seed_demo_day.py fills it with one shop day (staff with reservation columns,
# customers in the shop, settled slips, reservations), a second start takes the program's own
# pictures (VESMAR_SCREENSHOT_DIR), and the layout sweep's driver, started on the same
# installation, opens the counter's windows the way staff do and takes theirs.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
build="${VESMAR_BUILD_DIR:-$top/build}"
program="$build/app/Vesmar_J"
driver="$build/tests/shell/layout/test_shell_layout_driver"
if [ ! -x "$program" ] || [ ! -x "$driver" ]; then
  "$top/scripts/setup.sh"
fi
if ! command -v xvfb-run > /dev/null; then
  echo "screenshots.sh: xvfb-run is missing; scripts/setup.sh installs it (package xvfb)." >&2
  exit 1
fi
screen="-screen 0 1366x768x24"

shots="$build/screenshots"
work="$build/screenshots-data"
rm -rf "$work"
mkdir -p "$shots" "$work/Database" "$work/Logs"
printf '%s\r\n' \
  "[Database]" \
  "DatabaseDir=$work/Database" \
  "LockFileDir=$work/Database/Locks" \
  "TempDir=$work/Temp" \
  "LabelDir=$work/Labels" \
  "LogDir=$work/Logs" \
  "PhotoDir=$work/Photo" \
  "[General]" \
  "CompanyName=デモサロン" \
  "[Communicate]" \
  "CheckURL=" \
  "[OriginalMenus]" \
  "2=1" "11=1" "18=1" "24=1" "25=1" \
  | iconv -f UTF-8 -t CP932 > "$work/Vesmar_J.ini"

program_pictures="splash.png main.png reserve_a.png reserve_b.png"
counter_pictures="reception.png slip_editor.png pay_dialog.png reserve_book.png customer_editor.png
  money_count.png shop_reports.png file_dialog.png
  team_report.png evaluation_sheet.png"
salary_pictures="salary_list.png salary_slip.png"
design_pictures="design_editor.png target_analyze.png"
fit_pictures="salary_print.png mail_settings.png compare_last_year.png dm_customers.png sales_transition.png"
for f in $program_pictures $counter_pictures $salary_pictures $design_pictures $fit_pictures; do rm -f "$shots/$f"; done
# A private lock/socket folder, so that a Vesmar_J running on this PC does not count.
mkdir -p "$work/tmp"
run_program() {
  TMPDIR="$work/tmp" VESMAR_SCREENSHOT_DIR="$1" VESMAR_REMOTE_SESSION=0 \
    timeout 300 xvfb-run -a -s "$screen" "$program" "/INI=$work/Vesmar_J.ini"
}
run_program "$work/first"
if [ ! -s "$work/Database/Vesmar.sqlite" ]; then
  echo "screenshots.sh: the first start made no data folder ($work/Database)" >&2
  exit 1
fi
python3 "$top/scripts/seed_demo_day.py" "$work/Database/Vesmar.sqlite"
run_program "$shots"

# The counter's windows, opened by the layout sweep on the same installation (its checks'
# findings are the sweep's business; the pictures are taken either way).
pictures="$work/pictures"
rm -rf "$pictures"
TMPDIR="$work/tmp" QT_QPA_PLATFORM=xcb VESMAR_REMOTE_SESSION=0 \
  timeout 600 xvfb-run -a -s "$screen" "$driver" --installation "$work" --pictures "$pictures" \
  > "$work/sweep.txt" 2>&1 || true
take() {
  if [ -s "$pictures/$1" ]; then cp "$pictures/$1" "$shots/$2"; fi
}
take reception.png reception.png
take settle_TSlipEditor.png slip_editor.png
take settle_TPayDlg.png pay_dialog.png
take reserve_book.png reserve_book.png
take customer_TCustomerEditor.png customer_editor.png
take money_TMoneyDlg.png money_count.png
take shop_reports.png shop_reports.png
take file_dialog.png file_dialog.png
take team_report.png team_report.png
take evaluation_TEstimateDocumentEditor.png evaluation_sheet.png
# The salary pictures: the seeded day's salon gets last month's slips as the generator makes them.
take salary_list.png salary_list.png
take salary_slip_TQaSalarySlipEditor.png salary_slip.png
take design_editor.png design_editor.png
take target_analyze.png target_analyze.png
take salary_print_TSalaryPrintDlg.png salary_print.png
take mail_settings_TMailConfigDlg.png mail_settings.png
take compare_last_year.png compare_last_year.png
take dm_customers_TDMActionEditor.png dm_customers.png
take sales_transition.png sales_transition.png

missing=0
for f in $program_pictures $counter_pictures $salary_pictures $design_pictures $fit_pictures; do
  if [ ! -s "$shots/$f" ]; then
    echo "screenshots.sh: $shots/$f was not written" >&2
    missing=1
  fi
done
if [ "$missing" -ne 0 ]; then
  echo "screenshots.sh: the sweep's output is in $work/sweep.txt" >&2
  exit 1
fi
echo "screenshots.sh: $(for f in $program_pictures $counter_pictures $salary_pictures $design_pictures $fit_pictures; do printf '%s ' "$shots/$f"; done)"
