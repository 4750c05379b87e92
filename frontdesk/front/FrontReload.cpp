/*
 * Binds a second name to the slip model's flag, so a change through either name is seen through
 * both.
 */
#include "frontdesk/front/FrontReload.h"

#include "core/model/VesmarSlipClasses.h"

bool& FrontNeedsReload = FrontListsStale;
