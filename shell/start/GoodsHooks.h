#pragma once
// The goods pages at start: the data-administration hub's goods buttons, the order mail
// through the mail part's send dialog, and the pages of other parts that the goods pages
// open.
void InstallGoodsHooks();
