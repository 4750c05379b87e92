#pragma once
// The expected shape of every table an empty data folder holds after the start-up has
// created what was missing: file name, primary index and the fields in order with their
// type letters and sizes ("ShopID S, Memo A200"). Written out table by table so a change of
// the catalogue shows up here.

#include <span>

struct TExpectedTable {
  const char* Name;
  const char* Primary;
  const char* Fields;
};

std::span<const TExpectedTable> ExpectedTables();
