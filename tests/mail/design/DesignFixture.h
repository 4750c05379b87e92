#pragma once
// A design page at the fixed scale of 0.0378 pixels per 1/100 mm (about 3.78 pixels per mm),
// the editor's post card of 100 x 148 mm.
#include "mail/design/XvDrawClasses.h"

#include <memory>

namespace vesmar::test {

inline std::unique_ptr<TXvDrawPanel> NewDesignPage(double scale = 0.0378) {
  SetDrawScaleFactorOverride(scale);
  auto page = std::make_unique<TXvDrawPanel>();
  SetDrawScaleFactorOverride(0);
  page->move(24, 32);
  page->SetMMWidth(10000);
  page->SetMMHeight(14800);
  page->SetPageColor(clWhite);
  page->SetModified(false);
  return page;
}

}  // namespace vesmar::test
