#!/usr/bin/env python3
"""Fills a data folder that Vesmar_J has created with one small shop day for pictures and
trials: shop 1 with two visit types, three staff members, three menus, four customers, three
slips settled today, three customers in the shop now and five reservations of today, and four
slips settled on a day of each of the two months before (the salary's commissions).

    scripts/seed_demo_day.py <data folder>/Vesmar.sqlite

Dates are day numbers since 1899-12-30 and times fractions of a day, as the program stores
them; text columns use the program's CP932 collation, registered here for the writes. Rows
are replaced, so a second run leaves the same day.
"""
import datetime
import sqlite3
import sys

MASTERS = """
INSERT OR REPLACE INTO Shop (ShopID, CompanyID, ShopName, Status, SortIndex) VALUES (1, 0, '銀座本店', 0, 1);
INSERT OR REPLACE INTO Shop_V (ShopID, VisitTypeID) VALUES (1, 1), (1, 2);
INSERT OR REPLACE INTO c_type (CustomerTypeID, Caption, Status) VALUES (1, '新規', 0), (2, '再来', 0), (3, '固定', 0);
INSERT OR REPLACE INTO V_Type (VisitTypeID, Caption, Status, SortIndex, ParentID)
  VALUES (1, 'カット', 0, 1, 0), (2, 'カラー', 0, 2, 0);
INSERT OR REPLACE INTO Staff (StaffID, CompanyID, ShopID, Status, FamilyName, FirstName, SortIndex)
  VALUES (3, 0, 1, 0, '山田', '花子', 1), (4, 0, 1, 0, '佐藤', '次郎', 2), (6, 0, 1, 0, '鈴木', '三郎', 3);
INSERT OR REPLACE INTO Staff_Shop (StaffID, ShopID) VALUES (3, 1), (4, 1), (6, 1);
INSERT OR REPLACE INTO Staff_V (StaffID, VisitTypeID) VALUES (3, 1), (4, 1), (4, 2), (6, 2);
INSERT OR REPLACE INTO Cate_LT (LargeCategoryID, VisitTypeID, Caption, Status, SortIndex)
  VALUES (1, 1, 'カット', 0, 1), (2, 2, 'カラー', 0, 2);
INSERT OR REPLACE INTO Cate_T (CategoryID, VisitTypeID, LargeCategoryID, Caption, Status, SortIndex)
  VALUES (11, 1, 1, 'カット', 0, 1), (21, 2, 2, 'カラー', 0, 2);
INSERT OR REPLACE INTO Menu_T (TechID, Status, Caption, Price, CategoryID, Minutes, SortIndex)
  VALUES (101, 0, 'カット', 5000, 11, 60, 1), (102, 0, 'シャンプー・ブロー', 2000, 11, 30, 2),
         (201, 0, 'カラー', 6000, 21, 90, 3);
INSERT OR REPLACE INTO Customer (CustomerID, ShopID, FamilyName, FirstName, KanaFamilyName, KanaFirstName, Sexuality)
  VALUES (25, 1, '鈴木', '一郎', 'スズキ', 'イチロウ', 0), (26, 1, '田中', '美咲', 'タナカ', 'ミサキ', 1),
         (27, 1, '佐々木', '恵', 'ササキ', 'メグミ', 1), (28, 1, '高橋', '健', 'タカハシ', 'ケン', 0);
"""

# The customers' sex as the slip keeps it (a slip stores its customer's sex when saved;
# a walk-in counts as the salon's default, female).
SEX = {25: 0, 26: 1, 27: 1, 28: 0}
PRICES = {101: 5000, 102: 2000, 201: 6000}
VISIT_OF_MENU = {101: 1, 102: 1, 201: 2}


def at(hour, minute=0):
    return (hour * 60 + minute) / 1440.0


# (table prefix: "" settled, "_" in the shop; slip, status, customer (0 walk-in), in, out,
#  (visit type, staff) pairs, menus)
SLIPS = [
    ("", 1, 3, 25, at(10), at(11, 5), [(1, 3)], [101]),
    ("", 2, 3, 0, at(10, 40), at(11, 30), [(1, 4)], [102]),
    ("", 3, 3, 26, at(11, 15), at(13), [(1, 3), (2, 6)], [101, 201]),
    ("_", 57, 2, 27, at(13, 10), at(13, 10), [(2, 4)], [201]),
    ("_", 58, 1, 28, at(13, 40), at(13, 40), [(1, 3)], [101]),
    ("_", 59, 1, 0, at(13, 55), at(13, 55), [], []),
]

# Settled slips of a day of each of the two months before this one, so that last month's
# salary has its commissions.
EARLIER_SLIPS = [
    ("", 41, 3, 25, at(10), at(11), [(1, 3)], [101]),
    ("", 42, 3, 26, at(11), at(13), [(1, 3), (2, 6)], [101, 201]),
    ("", 43, 3, 28, at(13), at(14), [(1, 4)], [101, 102]),
    ("", 44, 3, 27, at(14), at(15, 30), [(2, 6)], [201]),
]


# Today's reservations: (number, customer, family name, time, (visit type, staff, minutes),
# group). Reservation columns: Yamada 2, Sato 1, Suzuki 1; one group per visit type.
RESERVES = [
    (1, 25, "高橋", at(10), [(1, 3, 60)], 1),
    (2, 26, "伊藤", at(10, 30), [(1, 3, 30), (2, 6, 60)], 1),
    (3, -1, "渡辺", at(11), [(1, 4, 60)], 1),
    (4, 27, "小林", at(14), [(2, 6, 90)], 2),
    (5, 28, "加藤", at(15, 30), [(1, 3, 30)], 1),
]
PERMISSIONS = [(3, 2, 0), (4, 1, 1), (6, 1, 2)]
GROUPS = [(1, 3, "カット"), (1, 4, "カット"), (2, 6, "カラー")]


def cp932(a, b):
    x, y = a.encode("cp932", "replace"), b.encode("cp932", "replace")
    return (x > y) - (x < y)


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: seed_demo_day.py <data folder>/Vesmar.sqlite")
    today = (datetime.date.today() - datetime.date(1899, 12, 30)).days
    con = sqlite3.connect(sys.argv[1])
    con.create_collation("CP932", cp932)
    with con:
        con.executescript(MASTERS)
        first = datetime.date.today().replace(day=1)
        # A day of last month and one of the month before (the month whose scores last
        # month's salary reads, with the closing day at the month's end).
        days = [(today, slip) for slip in SLIPS]
        for months_back, back in ((1, 10), (2, 40)):
            day = (first - datetime.timedelta(days=back) - datetime.date(1899, 12, 30)).days
            days += [(day, (p, sid + 10 * (months_back - 1), *rest)) for p, sid, *rest in EARLIER_SLIPS]
        for day, (p, sid, status, cust, tin, tout, visits, menus) in days:
            tech = sum(PRICES[m] for m in menus)
            tax = round(tech * 0.1)
            con.execute(
                f'INSERT OR REPLACE INTO "{p}Slip" (ShopID, SlipID, "Date", Status, CustomerID, CustomerShopID, '
                "InTime, OutTime, PayMethod, CashSales, TaxType, TaxRate, Sexuality) "
                "VALUES (1, ?, ?, ?, ?, 1, ?, ?, 0, ?, 1, 0.1, ?)",
                (sid, day, status, cust, tin, tout, tech + tax, SEX.get(cust, 1)))
            con.execute(
                f'INSERT OR REPLACE INTO "{p}Slip_R" (ShopID, SlipID, "Date", Status, CustomerID, CustomerShopID, '
                "InTime, OutTime, PayMethod, TechSalesWithoutTax, ItemSalesWithoutTax, TotalSalesWithoutTax, Tax, "
                "TotalSalesWithTax, CashSales, CardSales, SpecialOff, TaxType, TaxRate, TechCount, ItemCount) "
                "VALUES (1, ?, ?, ?, ?, 1, ?, ?, 0, ?, 0, ?, ?, ?, ?, 0, 0, 1, 0.1, ?, 0)",
                (sid, day, status, cust, tin, tout, tech, tech, tax, tech + tax, tech + tax, len(menus)))
            for vt, staff in visits:
                con.execute(
                    f'INSERT OR REPLACE INTO "{p}Slip_V" (ShopID, SlipID, VisitTypeID, Status, "Date", StaffID, '
                    "NamedStaffID, IsClaim, CustomerID, CustomerShopID, CustomerTypeID, TechSalesWithoutTax, "
                    "ItemSalesWithoutTax) VALUES (1, ?, ?, ?, ?, ?, 0, 0, ?, 1, 2, ?, 0)",
                    (sid, vt, status, day, staff, cust, sum(PRICES[m] for m in menus if VISIT_OF_MENU[m] == vt)))
            for no, menu in enumerate(menus, 1):
                price, vt = PRICES[menu], VISIT_OF_MENU[menu]
                con.execute(
                    f'INSERT OR REPLACE INTO "{p}Slip_T" (ShopID, SlipID, No, Status, TechID, Price, Off, '
                    "SalesWithoutTax, Tax, SalesWithTax, CategoryID, LargeCategoryID, VisitTypeID, StaffID, \"Date\") "
                    "VALUES (1, ?, ?, ?, ?, ?, 0, ?, ?, ?, ?, ?, ?, ?, ?)",
                    (sid, no, status, menu, price, price, round(price * 0.1), price + round(price * 0.1),
                     21 if vt == 2 else 11, vt, vt, dict(visits).get(vt, 0), day))
        con.executemany("INSERT OR REPLACE INTO Staff_Rs (StaffID, MaxCount, SortIndex) VALUES (?, ?, ?)", PERMISSIONS)
        con.executemany("INSERT OR REPLACE INTO Resev_Gr (GroupID, StaffID, Caption, Status) VALUES (?, ?, ?, 0)", GROUPS)
        for rid, cust, name, time, parts, group in RESERVES:
            minutes = sum(m for _, _, m in parts)
            con.execute("INSERT OR REPLACE INTO Reserved (ShopID, ReservedID, Status, \"Date\", \"Time\", CustomerID, "
                        "FamilyName, FirstName, Sexuality, Minutes, AcceptDate, GroupID, StaffID, CustomerShopID) "
                        "VALUES (1, ?, 0, ?, ?, ?, ?, '', 1, ?, ?, ?, ?, 1)",
                        (rid, today, time, cust, name, minutes, today, group, parts[0][1]))
            for vt, staff, m in parts:
                con.execute("INSERT OR REPLACE INTO Resev_V (ShopID, ReservedID, VisitTypeID, Status, \"Date\", StaffID, "
                            "NamedStaffID, Minutes) VALUES (1, ?, ?, 0, ?, ?, 0, ?)", (rid, vt, today, staff, m))
    con.close()


if __name__ == "__main__":
    main()
