#pragma once
// What the score pages show on a generated salon and the rest of the generator leaves unset:
//   - the demo PC's roles ([ApplicationKind]): front desk, master administration, salary and
//     the partner organisation's team reports (GVX), which put 四班集計 (with the team targets
//     of its 目標入力), 客数分析, 単価分析, 全国平均 and 成績チャート on the analysis menu and
//     the team daily report 日報 behind 詳細 of 受付と予約 and of 伝票一覧; the register INI
//     adds the goods register;
//   - one staff evaluation template "スタッフ評価表" (items in two of the categories the first
//     start seeds, the default value list) and last month's sheets of it: in each shop every
//     staff member rates himself and the next colleague, so 評価入力 shows a sheet and
//     評価集計 figures.
// Deterministic: the answers follow from the staff and item numbers.

#include "platform/rtl/DateUtils.h"

#include <QString>

// The [ApplicationKind] section of the demo PC's INI.
QString GenDataRoles(bool goodsRegister);
// The evaluation template and the sheets of the month before today's; after the masters are
// loaded. Gives the number of sheets stored.
int GenDataWriteEvaluations(TDateTime today);
