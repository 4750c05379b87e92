-- The Umbrio yearly table ("年間集計表") of every shop, every figure the page shows: the 31 rows
-- of each month of the range as "row|col|text" (empty cells left out), the amounts as stored.
-- The targets are every shop's stored 技術売上 (item 11) and 店販売上 (item 12) of the month,
-- entered without tax and shown with the tax of the month's highest slip rate.
-- Parameters (bench_sheets --params): @FIRST, @LAST, @END, @MONTHS, @DECMONTHS, @VISITTYPE,
-- @CYCLE (the visit cycle whose MaxDays bound a return).
WITH RECURSIVE
months(c, y, m) AS (
  SELECT 1, CAST(strftime('%Y', @FIRST + 2415018.5) AS INTEGER), CAST(strftime('%m', @FIRST + 2415018.5) AS INTEGER)
  UNION ALL
  SELECT c + 1, CASE WHEN m = 12 THEN y + 1 ELSE y END, CASE WHEN m = 12 THEN 1 ELSE m + 1 END FROM months WHERE c < @MONTHS),
s AS (
  SELECT CAST(strftime('%Y', "Date" + 2415018.5) AS INTEGER) AS y, CAST(strftime('%m', "Date" + 2415018.5) AS INTEGER) AS m,
         COUNT(*) AS cnt, SUM(CASE WHEN TechCount <> 0 THEN 1 ELSE 0 END) AS tc,
         SUM(TechSalesWithoutTax) AS ts, SUM(ItemSalesWithoutTax) AS its, SUM(TotalSalesWithoutTax) AS tt,
         SUM(CASE WHEN Sexuality = 1 THEN 0 ELSE TotalSalesWithoutTax END) AS male,
         SUM(CASE WHEN Sexuality = 1 THEN TotalSalesWithoutTax ELSE 0 END) AS female,
         SUM(CASE WHEN CustomerTypeID = 1 AND IFNULL(IsShopCustomer, 0) = 0 THEN 1 ELSE 0 END) AS nc,
         SUM(CASE WHEN CustomerTypeID = 2 AND IFNULL(IsShopCustomer, 0) = 0 THEN 1 ELSE 0 END) AS rc,
         SUM(CASE WHEN CustomerTypeID = 3 AND IFNULL(IsShopCustomer, 0) = 0 THEN 1 ELSE 0 END) AS fc,
         SUM(CASE WHEN LargeTechCategory_01 <> 0 THEN 1 ELSE 0 END) AS k1,
         SUM(CASE WHEN LargeTechCategory_02 <> 0 THEN 1 ELSE 0 END) AS k2,
         SUM(CASE WHEN LargeTechCategory_03 <> 0 THEN 1 ELSE 0 END) AS k3,
         SUM(CASE WHEN LargeTechCategory_02 <> 0 AND LargeTechCategory_03 <> 0 THEN 1 ELSE 0 END) AS k4,
         SUM(CASE WHEN LargeTechCategory_04 <> 0 THEN 1 ELSE 0 END) AS k5,
         MAX(TaxRate) AS rate
  FROM Slip_R WHERE "Date" >= @FIRST AND "Date" <= @END AND IFNULL(IsClaim, 0) = 0 GROUP BY 1, 2),
tg AS (
  SELECT "Year" AS y, "Month" AS m, SUM(CASE WHEN ItemID = 11 THEN Value_Currency ELSE 0 END) AS tech,
         SUM(CASE WHEN ItemID = 12 THEN Value_Currency ELSE 0 END) AS item
  FROM Target WHERE OwnerType = 0 GROUP BY 1, 2),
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
  SELECT mo.c, s.y IS NOT NULL AS has, s.*, IFNULL(tg.tech, 0) AS tt_, IFNULL(tg.item, 0) AS it_,
         IFNULL(r1.n, 0) AS n1, IFNULL(r1.r, 0) AS r1, IFNULL(r2.n, 0) AS n2, IFNULL(r2.r, 0) AS r2,
         IFNULL(r3.n, 0) AS n3, IFNULL(r3.r, 0) AS r3
  FROM months mo
  LEFT JOIN s ON s.y = mo.y AND s.m = mo.m
  LEFT JOIN tg ON tg.y = mo.y AND tg.m = mo.m
  LEFT JOIN rv r1 ON r1.t = 1 AND r1.y * 12 + r1.m = mo.y * 12 + mo.m - @DECMONTHS
  LEFT JOIN rv r2 ON r2.t = 2 AND r2.y * 12 + r2.m = mo.y * 12 + mo.m - @DECMONTHS
  LEFT JOIN rv r3 ON r3.t = 3 AND r3.y * 12 + r3.m = mo.y * 12 + mo.m - @DECMONTHS),
cells(r, c, v) AS (
  SELECT 1, c, printf('%d', CAST(round(tt_ + round(tt_ * IFNULL(rate, 0))) AS INTEGER)) FROM f
  UNION ALL SELECT 5, c, printf('%d', CAST(round(it_ + round(it_ * IFNULL(rate, 0))) AS INTEGER)) FROM f
  UNION ALL SELECT 2, c, printf('%d', CAST(round(ts) AS INTEGER)) FROM f WHERE has
  UNION ALL SELECT 3, c, CASE WHEN tt_ > 0 THEN printf('%.1f%%', ts * 100.0 / tt_) ELSE '-' END FROM f WHERE has
  UNION ALL SELECT 6, c, printf('%d', CAST(round(its) AS INTEGER)) FROM f WHERE has
  UNION ALL SELECT 7, c, CASE WHEN it_ > 0 THEN printf('%.1f%%', its * 100.0 / it_) ELSE '-' END FROM f WHERE has
  UNION ALL SELECT 9, c, '-' FROM f WHERE has
  UNION ALL SELECT 10, c, CASE WHEN tt > 0 THEN printf('%.1f%%', its * 100.0 / tt) ELSE '-' END FROM f WHERE has
  UNION ALL SELECT 11, c, printf('%d', cnt) FROM f WHERE has
  UNION ALL SELECT 12, c, printf('%d', CAST(round(male) AS INTEGER)) FROM f WHERE has
  UNION ALL SELECT 13, c, printf('%d', CAST(round(female) AS INTEGER)) FROM f WHERE has
  UNION ALL SELECT 14, c, printf('%d', nc) FROM f WHERE has
  UNION ALL SELECT 15, c, printf('%d', rc) FROM f WHERE has
  UNION ALL SELECT 16, c, printf('%d', fc) FROM f WHERE has
  UNION ALL SELECT 17, c, CASE WHEN n1 > 0 THEN printf('%.1f%%', r1 * 100.0 / n1) ELSE '-' END FROM f WHERE has
  UNION ALL SELECT 18, c, CASE WHEN n2 > 0 THEN printf('%.1f%%', r2 * 100.0 / n2) ELSE '-' END FROM f WHERE has
  UNION ALL SELECT 19, c, CASE WHEN n3 > 0 THEN printf('%.1f%%', r3 * 100.0 / n3) ELSE '-' END FROM f WHERE has
  UNION ALL SELECT 20, c, CASE WHEN n1 + n2 + n3 > 0 THEN printf('%.1f%%', (r1 + r2 + r3) * 100.0 / (n1 + n2 + n3)) ELSE '-' END
    FROM f WHERE has
  UNION ALL SELECT 21, c, CASE WHEN tc > 0 THEN printf('%d', CAST(round(ts * 1.0 / tc) AS INTEGER)) ELSE '-' END FROM f WHERE has
  UNION ALL SELECT 22, c, printf('%d', k1) FROM f WHERE has
  UNION ALL SELECT 23, c, CASE WHEN tc > 0 THEN printf('%.1f%%', k1 * 100.0 / tc) ELSE '-' END FROM f WHERE has
  UNION ALL SELECT 24, c, printf('%d', k2) FROM f WHERE has
  UNION ALL SELECT 25, c, CASE WHEN tc > 0 THEN printf('%.1f%%', k2 * 100.0 / tc) ELSE '-' END FROM f WHERE has
  UNION ALL SELECT 26, c, printf('%d', k3) FROM f WHERE has
  UNION ALL SELECT 27, c, CASE WHEN tc > 0 THEN printf('%.1f%%', k3 * 100.0 / tc) ELSE '-' END FROM f WHERE has
  UNION ALL SELECT 28, c, printf('%d', k4) FROM f WHERE has
  UNION ALL SELECT 29, c, CASE WHEN tc > 0 THEN printf('%.1f%%', k4 * 100.0 / tc) ELSE '-' END FROM f WHERE has
  UNION ALL SELECT 30, c, printf('%d', k5) FROM f WHERE has
  UNION ALL SELECT 31, c, CASE WHEN tc > 0 THEN printf('%.1f%%', k5 * 100.0 / tc) ELSE '-' END FROM f WHERE has)
SELECT r, c, v FROM cells WHERE v IS NOT NULL ORDER BY r, c;
