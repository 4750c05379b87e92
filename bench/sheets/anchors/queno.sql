-- The QUENO monthly table ("集計表") of every shop, every figure the page shows: rows 1 to 36
-- of each month column (each month beside the same month a year before) as "row|col|text"
-- (empty cells left out; the caption columns are not figures), the amounts as stored. The
-- target is every shop's stored 技術売上 (item 11) of the month.
-- Parameters (bench_sheets --params): @FIRST, @END, @MONTHS, @Q_DECMONTHS, @VISITTYPE,
-- @Q_PERM, @Q_COLOR, @Q_STRAIGHT.
WITH RECURSIVE
months(c, y, m) AS (
  SELECT 1, CAST(strftime('%Y', @FIRST + 2415018.5) AS INTEGER), CAST(strftime('%m', @FIRST + 2415018.5) AS INTEGER)
  UNION ALL
  SELECT c + 1, CASE WHEN m = 12 THEN y + 1 ELSE y END, CASE WHEN m = 12 THEN 1 ELSE m + 1 END FROM months WHERE c < @MONTHS),
-- Each column's two years: k 0 the year before, 1 the month itself.
cols(c, k, y, m) AS (SELECT c, 0, y - 1, m FROM months UNION ALL SELECT c, 1, y, m FROM months),
s AS (
  SELECT CAST(strftime('%Y', "Date" + 2415018.5) AS INTEGER) AS y, CAST(strftime('%m', "Date" + 2415018.5) AS INTEGER) AS m,
         SUM(CASE WHEN TechCount <> 0 THEN 1 ELSE 0 END) AS tc,
         SUM(CASE WHEN CustomerTypeID = 1 AND IFNULL(IsShopCustomer, 0) = 0 THEN 1 ELSE 0 END) AS nc,
         SUM(TechSalesWithoutTax) AS ts, SUM(ItemSalesWithoutTax) AS its, SUM(TotalSalesWithoutTax) AS tt
  FROM Slip_R WHERE "Date" >= julianday(@FIRST + 2415018.5, '-12 months') - 2415018.5 AND "Date" <= @END
    AND IFNULL(IsClaim, 0) = 0
  GROUP BY 1, 2),
cat AS (
  SELECT CAST(strftime('%Y', "Date" + 2415018.5) AS INTEGER) AS y, CAST(strftime('%m', "Date" + 2415018.5) AS INTEGER) AS m,
         CategoryID AS id, COUNT(DISTINCT ShopID * 10000000000 + SlipID) AS n
  FROM Slip_T WHERE "Date" >= julianday(@FIRST + 2415018.5, '-12 months') - 2415018.5 AND "Date" <= @END
    AND CategoryID IN (@Q_PERM, @Q_COLOR, @Q_STRAIGHT)
  GROUP BY 1, 2, 3),
-- Time cards of the normal shift per day with cards, truncated.
st AS (
  SELECT CAST(strftime('%Y', "Date" + 2415018.5) AS INTEGER) AS y, CAST(strftime('%m', "Date" + 2415018.5) AS INTEGER) AS m,
         COUNT(StaffID) / COUNT(DISTINCT "Date") AS staff
  FROM D_Staff WHERE "Date" >= julianday(@FIRST + 2415018.5, '-12 months') - 2415018.5 AND "Date" <= @END AND Shift = 0
  GROUP BY 1, 2),
tg AS (SELECT "Year" AS y, "Month" AS m, SUM(Value_Currency) AS target FROM Target WHERE OwnerType = 0 AND ItemID = 11 GROUP BY 1, 2),
-- Every type's visits of the months the return rates show, back within 90 days.
rv AS (
  SELECT y, m, COUNT(*) AS n, SUM(back) AS r FROM (
    SELECT CAST(strftime('%Y', W."Date" + 2415018.5) AS INTEGER) AS y, CAST(strftime('%m', W."Date" + 2415018.5) AS INTEGER) AS m,
           IFNULL(W.nd <= W."Date" + 90, 0) AS back
    FROM (SELECT V.ShopID, V.SlipID, V."Date", V.CustomerShopID, V.CustomerID, V.IsClaim, V.IsShopCustomer,
                 MIN(V."Date") OVER (PARTITION BY V.CustomerShopID, V.CustomerID ORDER BY V."Date"
                                     RANGE BETWEEN 1 FOLLOWING AND UNBOUNDED FOLLOWING) AS nd
          FROM Slip_V V
          WHERE V."Date" >= julianday(@FIRST + 2415018.5, '-' || @Q_DECMONTHS || ' months') - 2415018.5
            AND V."Date" <= @END AND V.VisitTypeID = @VISITTYPE) W
    JOIN Customer C ON C.ShopID = W.CustomerShopID AND C.CustomerID = W.CustomerID
    JOIN Slip_R R ON R.ShopID = W.ShopID AND R.SlipID = W.SlipID
    WHERE W."Date" < julianday(@END + 2415018.5, 'start of month', '-' || @Q_DECMONTHS || ' months', '+1 month') - 2415018.5
      AND IFNULL(W.IsClaim, 0) = 0 AND W.IsShopCustomer = 0)
  GROUP BY y, m),
f AS (
  SELECT cols.c, cols.k, cols.y, cols.m, s.y IS NOT NULL AS has, IFNULL(s.tc, 0) AS tc, s.nc, IFNULL(s.ts, 0) AS ts, s.its, s.tt,
         IFNULL(st.staff, 0) AS staff
  FROM cols LEFT JOIN s ON s.y = cols.y AND s.m = cols.m LEFT JOIN st ON st.y = cols.y AND st.m = cols.m),
ks(i, id) AS (VALUES (0, @Q_PERM), (1, @Q_COLOR), (2, @Q_STRAIGHT)),
cells(r, c, v) AS (
  SELECT 1 + k, c, printf('%d', CAST(round(ts) AS INTEGER)) FROM f WHERE has
  UNION ALL SELECT 6 + k, c, printf('%d', CAST(round(its) AS INTEGER)) FROM f WHERE has
  UNION ALL SELECT 8 + k, c, printf('%d', CAST(round(tt) AS INTEGER)) FROM f WHERE has
  UNION ALL SELECT 10 + k, c, printf('%d', tc) FROM f WHERE has
  UNION ALL SELECT 12 + k, c, printf('%d', nc) FROM f WHERE has
  UNION ALL SELECT 19 + k, c, printf('%d', CAST(round(ts * 1.0 / tc) AS INTEGER)) FROM f WHERE has AND tc > 0
  UNION ALL SELECT 21 + 2 * ks.i + f.k, f.c, printf('%d(%.1f%%)', cat.n, cat.n * 100.0 / f.tc)
    FROM f CROSS JOIN ks JOIN cat ON cat.y = f.y AND cat.m = f.m AND cat.id = ks.id WHERE f.has AND f.tc > 0
  UNION ALL SELECT 31 + k, c, printf('%d', staff) FROM f
  UNION ALL SELECT 33 + k, c, printf('%d', CAST(round(ts * 1.0 / staff) AS INTEGER)) FROM f WHERE staff > 0
  UNION ALL SELECT 35 + k, c, printf('%d', CAST(round(tc * 1.0 / staff) AS INTEGER)) FROM f WHERE staff > 0
  UNION ALL SELECT 3, ty.c, CASE WHEN ly.ts > 0 THEN printf('%.1f%%', ty.ts * 100.0 / ly.ts) ELSE '-' END
    FROM f ty JOIN f ly ON ly.c = ty.c AND ly.k = 0 WHERE ty.k = 1
  UNION ALL SELECT 4, f.c, printf('%d', CAST(round(IFNULL(tg.target, 0)) AS INTEGER))
    FROM f LEFT JOIN tg ON tg.y = f.y AND tg.m = f.m WHERE f.k = 1
  UNION ALL SELECT 5, f.c, printf('%.1f%%', f.ts * 100.0 / tg.target)
    FROM f JOIN tg ON tg.y = f.y AND tg.m = f.m WHERE f.k = 1 AND tg.target > 0
  UNION ALL SELECT 14, f.c, CASE WHEN rv.n > 0 THEN printf('%.1f%%', rv.r * 100.0 / rv.n) ELSE '-' END
    FROM f LEFT JOIN rv ON rv.y * 12 + rv.m = f.y * 12 + f.m - @Q_DECMONTHS WHERE f.k = 1)
SELECT r, c, v FROM cells WHERE v IS NOT NULL ORDER BY r, c;
