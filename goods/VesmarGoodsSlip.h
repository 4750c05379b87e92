#pragma once
// The slips of the goods register: ordinary settled slips of the current shop (the slip
// lists and daily totals count them with the salon's slips, and their goods lines reach
// the stock through the same settled save). The class adds no field and changes no rule;
// it only tells the register's slips apart.

#include "core/model/VesmarSlipClasses.h"

class TVesmarGoodsSlip : public TVesmarSlip {
  VESMAR_NUMBERED_CLASS(TVesmarGoodsSlip)
};
