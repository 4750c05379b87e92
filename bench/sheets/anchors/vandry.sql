-- The Vandry yearly shop table ("年間集計") of every shop, every figure the page shows: the 33
-- rows of each month of the range, then 平均 and 年計, as "row|col|text" (empty cells left
-- out). The amounts are the stored ones (the page shows them in the slips' own tax display).
-- Parameters (bench_sheets --params): @FIRST, @LAST the first days of the range's first and
-- last month, @END the end of its last day, @MONTHS, @DECMONTHS and @SPAN (the return rate's
-- month shift and days), @VISITTYPE, @V_PERM ... @V_TREATMENT (category IDs), @V_OMIT (staff
-- left out of the time cards), all as day serials where they are days.
WITH RECURSIVE
months(c, y, m, ms, me) AS (
  SELECT 1, CAST(strftime('%Y', @FIRST + 2415018.5) AS INTEGER), CAST(strftime('%m', @FIRST + 2415018.5) AS INTEGER),
         @FIRST, julianday(@FIRST + 2415018.5, '+1 month') - 2415018.5
  UNION ALL
  SELECT c + 1, CASE WHEN m = 12 THEN y + 1 ELSE y END, CASE WHEN m = 12 THEN 1 ELSE m + 1 END,
         me, julianday(me + 2415018.5, '+1 month') - 2415018.5
  FROM months WHERE c < @MONTHS),
-- The slips of the range and of the year before it, by month.
s AS (
  SELECT CAST(strftime('%Y', "Date" + 2415018.5) AS INTEGER) AS y, CAST(strftime('%m', "Date" + 2415018.5) AS INTEGER) AS m,
         SUM(CASE WHEN TechCount <> 0 AND IFNULL(IsClaim, 0) = 0 THEN 1 ELSE 0 END) AS tc,
         SUM(CASE WHEN CustomerTypeID = 1 AND IFNULL(IsShopCustomer, 0) = 0 AND IFNULL(IsClaim, 0) = 0 THEN 1 ELSE 0 END) AS nc,
         SUM(CASE WHEN IFNULL(IntroducedType, 0) <> 0 AND TechCount <> 0 THEN 1 ELSE 0 END) AS ic,
         SUM(TechSalesWithoutTax) AS ts, SUM(ItemSalesWithoutTax) AS its, SUM(TotalSalesWithoutTax) AS tt
  FROM Slip_R
  WHERE "Date" >= julianday(@FIRST + 2415018.5, '-12 months') - 2415018.5 AND "Date" <= @END
  GROUP BY 1, 2),
-- Time cards of the normal shift: cards per day with cards.
st AS (
  SELECT mo.c, COUNT(*) * 1.0 / COUNT(DISTINCT D."Date") AS per
  FROM months mo JOIN D_Staff D ON D."Date" >= mo.ms AND D."Date" < mo.me
  WHERE D.Shift = 0 AND instr(',' || @V_OMIT || ',', ',' || D.StaffID || ',') = 0
  GROUP BY mo.c),
-- Slips with a technique line of each category set.
cat AS (
  SELECT CAST(strftime('%Y', "Date" + 2415018.5) AS INTEGER) AS y, CAST(strftime('%m', "Date" + 2415018.5) AS INTEGER) AS m,
         COUNT(DISTINCT CASE WHEN instr(',' || @V_PERM || ',', ',' || CategoryID || ',') > 0 THEN ShopID * 10000000000 + SlipID END) AS k1,
         COUNT(DISTINCT CASE WHEN instr(',' || @V_COLOR || ',', ',' || CategoryID || ',') > 0 THEN ShopID * 10000000000 + SlipID END) AS k2,
         COUNT(DISTINCT CASE WHEN instr(',' || @V_STRAIGHT || ',', ',' || CategoryID || ',') > 0 THEN ShopID * 10000000000 + SlipID END) AS k3,
         COUNT(DISTINCT CASE WHEN instr(',' || @V_TREATMENT || ',', ',' || CategoryID || ',') > 0 THEN ShopID * 10000000000 + SlipID END) AS k4
  FROM Slip_T WHERE "Date" >= @FIRST AND "Date" <= @END GROUP BY 1, 2),
so AS (
  SELECT CAST(strftime('%Y', "Date" + 2415018.5) AS INTEGER) AS y, CAST(strftime('%m', "Date" + 2415018.5) AS INTEGER) AS m,
         SUM(TotalOut) AS outPrice
  FROM Stock WHERE "Date" >= @FIRST AND "Date" <= @END AND IFNULL(IgnoreTotal, 0) = 0 AND OutKind = 0 GROUP BY 1, 2),
-- The visits of the months the return rates show (each column's month @DECMONTHS back) and
-- whether the customer came again for the visit type on a later day within @SPAN days, before
-- the range's end: each visit's next later day is the smallest day of the customer's visits
-- from the day after it on.
rv AS (
  SELECT y, m, t, COUNT(*) AS n, SUM(back) AS r FROM (
    SELECT CAST(strftime('%Y', W."Date" + 2415018.5) AS INTEGER) AS y, CAST(strftime('%m', W."Date" + 2415018.5) AS INTEGER) AS m,
           W.CustomerTypeID AS t, IFNULL(W.nd <= W."Date" + @SPAN, 0) AS back
    FROM (SELECT V.ShopID, V.SlipID, V."Date", V.CustomerShopID, V.CustomerID, V.CustomerTypeID, V.IsClaim, V.IsShopCustomer,
                 MIN(V."Date") OVER (PARTITION BY V.CustomerShopID, V.CustomerID ORDER BY V."Date"
                                          RANGE BETWEEN 1 FOLLOWING AND UNBOUNDED FOLLOWING) AS nd
          FROM Slip_V V
          WHERE V."Date" >= julianday(@FIRST + 2415018.5, '-' || @DECMONTHS || ' months') - 2415018.5
            AND V."Date" <= @END AND V.VisitTypeID = @VISITTYPE) W
    JOIN Customer C ON C.ShopID = W.CustomerShopID AND C.CustomerID = W.CustomerID
    JOIN Slip_R R ON R.ShopID = W.ShopID AND R.SlipID = W.SlipID
    WHERE W."Date" < julianday(@LAST + 2415018.5, '-' || @DECMONTHS || ' months', '+1 month') - 2415018.5
      AND IFNULL(W.IsClaim, 0) = 0 AND W.IsShopCustomer = 0)
  GROUP BY y, m, t),
-- One row per month column with every figure it needs.
f AS (
  SELECT mo.c, s.y IS NOT NULL AS has, s.tc, s.nc, s.ic, s.ts, s.its, s.tt,
         p.y IS NOT NULL AS hasPrior, p.tc AS ptc, p.ts AS pts, p.its AS pits, p.tt AS ptt,
         st.per, cat.k1, cat.k2, cat.k3, cat.k4, so.outPrice,
         r1.n AS n1, r1.r AS r1, r2.n AS n2, r2.r AS r2, r3.n AS n3, r3.r AS r3
  FROM months mo
  LEFT JOIN s ON s.y = mo.y AND s.m = mo.m
  LEFT JOIN s p ON p.y = mo.y - 1 AND p.m = mo.m
  LEFT JOIN st ON st.c = mo.c
  LEFT JOIN cat ON cat.y = mo.y AND cat.m = mo.m
  LEFT JOIN so ON so.y = mo.y AND so.m = mo.m
  LEFT JOIN rv r1 ON r1.t = 1 AND r1.y * 12 + r1.m = mo.y * 12 + mo.m - @DECMONTHS
  LEFT JOIN rv r2 ON r2.t = 2 AND r2.y * 12 + r2.m = mo.y * 12 + mo.m - @DECMONTHS
  LEFT JOIN rv r3 ON r3.t = 3 AND r3.y * 12 + r3.m = mo.y * 12 + mo.m - @DECMONTHS),
-- yen: a whole number; pct: part / whole as "0.0%", "-" when whole is 0 or less.
cells(r, c, v) AS (
  SELECT 1, c, CASE WHEN has THEN printf('%d', CAST(round(tt) AS INTEGER)) END FROM f
  UNION ALL SELECT 2, c, CASE WHEN has THEN printf('%d', CAST(round(ts) AS INTEGER)) END FROM f
  UNION ALL SELECT 3, c, CASE WHEN has THEN printf('%d', CAST(round(its) AS INTEGER)) END FROM f
  UNION ALL SELECT 4, c, CASE WHEN has THEN printf('%d', tc) END FROM f
  UNION ALL SELECT 5, c, CASE WHEN has THEN CASE WHEN tc > 0 THEN printf('%d', CAST(round(ts * 1.0 / tc) AS INTEGER)) ELSE '-' END END FROM f
  UNION ALL SELECT 6, c, CASE WHEN per > 0 THEN printf('%.1f', IFNULL(tc, 0) / per) ELSE '-' END FROM f
  UNION ALL SELECT 7, c, CASE WHEN per > 0 THEN printf('%d', CAST(round(IFNULL(ts, 0) / per) AS INTEGER)) ELSE '-' END FROM f
  UNION ALL SELECT 8, c, CASE WHEN has THEN printf('%d', nc - ic) END FROM f
  UNION ALL SELECT 9, c, CASE WHEN has THEN printf('%d', ic) END FROM f
  UNION ALL SELECT 10, c, CASE WHEN has THEN printf('%d', nc) END FROM f
  UNION ALL SELECT 11, c, CASE WHEN has THEN CASE WHEN n1 > 0 THEN printf('%.1f%%', r1 * 100.0 / n1) ELSE '-' END END FROM f
  UNION ALL SELECT 12, c, CASE WHEN has THEN CASE WHEN n2 > 0 THEN printf('%.1f%%', r2 * 100.0 / n2) ELSE '-' END END FROM f
  UNION ALL SELECT 13, c, CASE WHEN has THEN CASE WHEN n3 > 0 THEN printf('%.1f%%', r3 * 100.0 / n3) ELSE '-' END END FROM f
  UNION ALL SELECT 14, c, CASE WHEN has THEN CASE WHEN IFNULL(n1, 0) + IFNULL(n2, 0) + IFNULL(n3, 0) > 0
         THEN printf('%.1f%%', (IFNULL(r1, 0) + IFNULL(r2, 0) + IFNULL(r3, 0)) * 100.0 / (IFNULL(n1, 0) + IFNULL(n2, 0) + IFNULL(n3, 0)))
         ELSE '-' END END FROM f
  UNION ALL SELECT 15, c, CASE WHEN k1 > 0 THEN printf('%d', k1) END FROM f
  UNION ALL SELECT 16, c, CASE WHEN k2 > 0 THEN printf('%d', k2) END FROM f
  UNION ALL SELECT 17, c, CASE WHEN k3 > 0 THEN printf('%d', k3) END FROM f
  UNION ALL SELECT 18, c, CASE WHEN k4 > 0 THEN printf('%d', k4) END FROM f
  UNION ALL SELECT 19, c, CASE WHEN outPrice IS NOT NULL THEN printf('%d', CAST(round(outPrice) AS INTEGER)) END FROM f
  UNION ALL SELECT 20, c, CASE WHEN has THEN CASE WHEN tc > 0 THEN printf('%.1f%%', nc * 100.0 / tc) ELSE '-' END END FROM f
  UNION ALL SELECT 21, c, CASE WHEN tc > 0 THEN printf('%.1f%%', IFNULL(k1, 0) * 100.0 / tc) ELSE '-' END FROM f
  UNION ALL SELECT 22, c, CASE WHEN tc > 0 THEN printf('%.1f%%', IFNULL(k2, 0) * 100.0 / tc) ELSE '-' END FROM f
  UNION ALL SELECT 23, c, CASE WHEN tc > 0 THEN printf('%.1f%%', IFNULL(k3, 0) * 100.0 / tc) ELSE '-' END FROM f
  UNION ALL SELECT 24, c, CASE WHEN tc > 0 THEN printf('%.1f%%', IFNULL(k4, 0) * 100.0 / tc) ELSE '-' END FROM f
  UNION ALL SELECT 25, c, CASE WHEN outPrice IS NOT NULL AND ts > 0 THEN printf('%.1f%%', outPrice * 100.0 / ts) END FROM f
  UNION ALL SELECT 26, c, CASE WHEN has AND hasPrior THEN CASE WHEN ptt > 0 THEN printf('%.1f%%', tt * 100.0 / ptt) ELSE '-' END END FROM f
  UNION ALL SELECT 27, c, CASE WHEN has AND hasPrior THEN CASE WHEN pts > 0 THEN printf('%.1f%%', ts * 100.0 / pts) ELSE '-' END END FROM f
  UNION ALL SELECT 28, c, CASE WHEN has AND hasPrior THEN CASE WHEN pits > 0 THEN printf('%.1f%%', its * 100.0 / pits) ELSE '-' END END FROM f
  UNION ALL SELECT 29, c, CASE WHEN has AND hasPrior THEN CASE WHEN ptc > 0 THEN printf('%.1f%%', tc * 100.0 / ptc) ELSE '-' END END FROM f
  UNION ALL SELECT 30, c, CASE WHEN has AND hasPrior THEN printf('%d', CAST(round(ptt) AS INTEGER)) END FROM f
  UNION ALL SELECT 31, c, CASE WHEN has AND hasPrior THEN printf('%d', CAST(round(pts) AS INTEGER)) END FROM f
  UNION ALL SELECT 32, c, CASE WHEN has AND hasPrior THEN printf('%d', CAST(round(pits) AS INTEGER)) END FROM f
  UNION ALL SELECT 33, c, CASE WHEN has AND hasPrior THEN printf('%d', ptc) END FROM f),
-- 平均: the shown values over the months with slips or a value above 0; 年計: their sum; both
-- summed in units of the shown last digit (tenths on the rows with one decimal) and rounded a
-- half away from zero.
summary AS (
  SELECT cells.r, CASE WHEN cells.r BETWEEN 11 AND 14 OR cells.r BETWEEN 20 AND 29 OR cells.r = 6 THEN 10 ELSE 1 END AS scale,
         SUM(CAST(round(CAST(REPLACE(IFNULL(cells.v, ''), '%', '') AS REAL)
                  * CASE WHEN cells.r BETWEEN 11 AND 14 OR cells.r BETWEEN 20 AND 29 OR cells.r = 6 THEN 10 ELSE 1 END) AS INTEGER)) AS units,
         SUM(CASE WHEN f.has OR CAST(REPLACE(IFNULL(cells.v, ''), '%', '') AS REAL) > 0 THEN 1 ELSE 0 END) AS k
  FROM cells JOIN f ON f.c = cells.c GROUP BY cells.r),
-- units / d rounded, a half away from zero
rounded AS (
  SELECT r, k, scale, units,
         CASE WHEN k = 0 THEN NULL WHEN units >= 0 THEN (2 * units + k * scale) / (2 * k * scale)
              ELSE -((-2 * units + k * scale) / (2 * k * scale)) END AS avgWhole,
         CASE WHEN k = 0 THEN NULL WHEN units >= 0 THEN (2 * units + k) / (2 * k) ELSE -((-2 * units + k) / (2 * k)) END AS avgUnits,
         CASE WHEN units >= 0 THEN (2 * units + scale) / (2 * scale) ELSE -((-2 * units + scale) / (2 * scale)) END AS totalWhole
  FROM summary)
SELECT r, c, v FROM (
  SELECT r, c, v FROM cells WHERE v IS NOT NULL
  UNION ALL
  SELECT r, @MONTHS + 1, CASE WHEN k = 0 THEN '-'
         WHEN r BETWEEN 11 AND 14 OR r BETWEEN 20 AND 29 THEN printf('%.1f%%', avgUnits / 10.0)
         ELSE printf('%d', avgWhole) END FROM rounded
  UNION ALL
  SELECT r, @MONTHS + 2, printf('%d', totalWhole) FROM rounded
  WHERE r BETWEEN 1 AND 4 OR r = 6 OR r BETWEEN 8 AND 10 OR r BETWEEN 15 AND 19 OR r BETWEEN 30 AND 33)
ORDER BY r, c;
