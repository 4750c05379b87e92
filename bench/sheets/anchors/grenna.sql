-- The Grenna monthly shop table ("集計表") of every shop, every figure the page shows: the 35
-- rows of each month of the range as "row|col|text" (empty cells left out), the amounts as
-- stored. Parameters (bench_sheets --params): @FIRST, @LAST, @END, @MONTHS, @DECMONTHS,
-- @VISITTYPE, @CYCLE (the visit cycle whose MaxDays bound a return), @G_PERM, @G_STRAIGHT,
-- @G_COLOR, @G_TREATMENT (category IDs).
WITH RECURSIVE
months(c, y, m) AS (
  SELECT 1, CAST(strftime('%Y', @FIRST + 2415018.5) AS INTEGER), CAST(strftime('%m', @FIRST + 2415018.5) AS INTEGER)
  UNION ALL
  SELECT c + 1, CASE WHEN m = 12 THEN y + 1 ELSE y END, CASE WHEN m = 12 THEN 1 ELSE m + 1 END FROM months WHERE c < @MONTHS),
-- The slips of the range that are no claim, by month and by month and customer type.
s AS (
  SELECT CAST(strftime('%Y', "Date" + 2415018.5) AS INTEGER) AS y, CAST(strftime('%m', "Date" + 2415018.5) AS INTEGER) AS m,
         CustomerTypeID AS t, SUM(CASE WHEN TechCount <> 0 THEN 1 ELSE 0 END) AS tc, SUM(TechSalesWithoutTax) AS ts,
         SUM(ItemSalesWithoutTax) AS its,
         SUM(CASE WHEN NamedStaffID > 0 AND TechCount <> 0 THEN 1 ELSE 0 END) AS ntc,
         SUM(CASE WHEN NamedStaffID > 0 THEN TechSalesWithoutTax ELSE 0 END) AS nts,
         SUM(CASE WHEN NamedStaffID > 0 THEN 1 ELSE 0 END) AS nrows
  FROM Slip_R WHERE "Date" >= @FIRST AND "Date" <= @END AND IFNULL(IsClaim, 0) = 0
  GROUP BY 1, 2, 3),
tot AS (
  SELECT y, m, SUM(tc) AS tc, SUM(ts) AS ts, SUM(its) AS its, SUM(ntc) AS ntc, SUM(nts) AS nts, SUM(nrows) AS nrows
  FROM s GROUP BY y, m),
-- The technique lines of each category set: slips (by shop and number) and sales.
cat AS (
  SELECT CAST(strftime('%Y', "Date" + 2415018.5) AS INTEGER) AS y, CAST(strftime('%m', "Date" + 2415018.5) AS INTEGER) AS m,
         k, COUNT(DISTINCT ShopID * 10000000000 + SlipID) AS n, SUM(SalesWithoutTax) AS sales
  FROM (SELECT T.*, CASE WHEN instr(',' || @G_PERM || ',', ',' || CategoryID || ',') > 0 THEN 0
                         WHEN instr(',' || @G_STRAIGHT || ',', ',' || CategoryID || ',') > 0 THEN 1
                         WHEN instr(',' || @G_COLOR || ',', ',' || CategoryID || ',') > 0 THEN 2
                         WHEN instr(',' || @G_TREATMENT || ',', ',' || CategoryID || ',') > 0 THEN 3 END AS k
        FROM Slip_T T WHERE "Date" >= @FIRST AND "Date" <= @END)
  WHERE k IS NOT NULL GROUP BY 1, 2, 3),
-- The visits of the months the return rates show and whether the customer came again on a
-- later day within the cycle's days, before the range's end (the next later day as above).
rv AS (
  SELECT y, m, t, COUNT(*) AS n, SUM(back) AS r FROM (
    SELECT CAST(strftime('%Y', W."Date" + 2415018.5) AS INTEGER) AS y, CAST(strftime('%m', W."Date" + 2415018.5) AS INTEGER) AS m,
           W.CustomerTypeID AS t, IFNULL(W.nd <= W."Date" + (SELECT MaxDays FROM Cycle WHERE CycleID = @CYCLE), 0) AS back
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
f AS (
  SELECT mo.c, mo.y, mo.m, t.tc, t.ts, t.its, t.ntc, t.nts, t.nrows,
         IFNULL(r1.n, 0) AS n1, IFNULL(r1.r, 0) AS r1, IFNULL(r2.n, 0) AS n2, IFNULL(r2.r, 0) AS r2,
         IFNULL(r3.n, 0) AS n3, IFNULL(r3.r, 0) AS r3
  FROM months mo JOIN tot t ON t.y = mo.y AND t.m = mo.m
  LEFT JOIN rv r1 ON r1.t = 1 AND r1.y * 12 + r1.m = mo.y * 12 + mo.m - @DECMONTHS
  LEFT JOIN rv r2 ON r2.t = 2 AND r2.y * 12 + r2.m = mo.y * 12 + mo.m - @DECMONTHS
  LEFT JOIN rv r3 ON r3.t = 3 AND r3.y * 12 + r3.m = mo.y * 12 + mo.m - @DECMONTHS),
ks(k) AS (VALUES (0), (1), (2), (3)),
ts(t) AS (VALUES (1), (2), (3)),
cells(r, c, v) AS (
  SELECT 1, c, printf('%d', CAST(round(ts) AS INTEGER)) FROM f
  UNION ALL SELECT 34, c, printf('%d', CAST(round(ts) AS INTEGER)) FROM f
  UNION ALL SELECT 2, c, printf('%d', CAST(round(its) AS INTEGER)) FROM f
  UNION ALL SELECT 3, c, printf('%d', tc) FROM f
  UNION ALL SELECT 33, c, printf('%d', tc) FROM f
  UNION ALL SELECT 4, c, CASE WHEN tc > 0 THEN printf('%d', CAST(round(ts * 1.0 / tc) AS INTEGER)) ELSE '-' END FROM f
  UNION ALL SELECT 35, c, CASE WHEN tc > 0 THEN printf('%d', CAST(round(ts * 1.0 / tc) AS INTEGER)) ELSE '-' END FROM f
  UNION ALL SELECT 5, c, CASE WHEN nrows > 0 THEN printf('%d', CAST(round(nts) AS INTEGER)) ELSE '0' END FROM f
  UNION ALL SELECT 6, c, CASE WHEN nrows > 0 THEN printf('%d', ntc) ELSE '0' END FROM f
  UNION ALL SELECT 7, c, CASE WHEN ntc > 0 THEN printf('%d', CAST(round(nts * 1.0 / ntc) AS INTEGER)) ELSE '-' END FROM f
  UNION ALL SELECT 8 + 3 * ks.k, f.c, printf('%d', CAST(round(cat.sales) AS INTEGER))
    FROM f CROSS JOIN ks JOIN cat ON cat.y = f.y AND cat.m = f.m AND cat.k = ks.k
  UNION ALL SELECT 9 + 3 * ks.k, f.c, printf('%d', cat.n)
    FROM f CROSS JOIN ks JOIN cat ON cat.y = f.y AND cat.m = f.m AND cat.k = ks.k
  UNION ALL SELECT 10 + 3 * ks.k, f.c, CASE WHEN cat.n > 0 THEN printf('%d', CAST(round(cat.sales * 1.0 / cat.n) AS INTEGER)) ELSE '-' END
    FROM f CROSS JOIN ks LEFT JOIN cat ON cat.y = f.y AND cat.m = f.m AND cat.k = ks.k
  UNION ALL SELECT 20 + 4 * (ts.t - 1), f.c,
    CASE WHEN (CASE ts.t WHEN 1 THEN n1 WHEN 2 THEN n2 ELSE n3 END) > 0
         THEN printf('%.1f%%', (CASE ts.t WHEN 1 THEN r1 WHEN 2 THEN r2 ELSE r3 END) * 100.0 /
                               (CASE ts.t WHEN 1 THEN n1 WHEN 2 THEN n2 ELSE n3 END)) ELSE '-' END
    FROM f CROSS JOIN ts
  UNION ALL SELECT 21 + 4 * (ts.t - 1), f.c, printf('%d', s.tc)
    FROM f CROSS JOIN ts JOIN s ON s.y = f.y AND s.m = f.m AND s.t = ts.t
  UNION ALL SELECT 22 + 4 * (ts.t - 1), f.c, printf('%d', CAST(round(s.ts) AS INTEGER))
    FROM f CROSS JOIN ts JOIN s ON s.y = f.y AND s.m = f.m AND s.t = ts.t
  UNION ALL SELECT 23 + 4 * (ts.t - 1), f.c, CASE WHEN s.tc > 0 THEN printf('%d', CAST(round(s.ts * 1.0 / s.tc) AS INTEGER)) END
    FROM f CROSS JOIN ts JOIN s ON s.y = f.y AND s.m = f.m AND s.t = ts.t
  UNION ALL SELECT 32, c, CASE WHEN n1 + n2 + n3 > 0 THEN printf('%.1f%%', (r1 + r2 + r3) * 100.0 / (n1 + n2 + n3)) ELSE '-' END FROM f)
SELECT r, c, v FROM cells WHERE v IS NOT NULL ORDER BY r, c;
