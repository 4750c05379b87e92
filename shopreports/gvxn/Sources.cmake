# GVXN: the partner organisation's customer list (over the customer module's ranking).
list(APPEND VESMAR_SHOPREPORT_SOURCES gvxn/VesmarCustomerListForGVXNFm.cpp)
