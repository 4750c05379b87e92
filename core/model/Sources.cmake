# Sources of core/model, relative to the library folder.
list(APPEND VESMAR_CORE_SOURCES
  model/NumberedObjects.cpp
  model/AddressClasses.cpp
  model/ValueTables.cpp
  model/TaxRules.cpp
  model/MenuClasses.cpp
  model/ShopDailyClasses.cpp
  model/ShopClasses.cpp
  model/WorkClasses.cpp
  model/StockClasses.cpp
  model/CustomerMasters.cpp
  model/QaBaseObjects.cpp
  model/ABCVisitClasses.cpp
  model/CustomerExInfoClasses.cpp
  model/CustomerClasses.cpp
  model/VesmarSlipItems.cpp
  model/VesmarSlipVisitTypes.cpp
  model/VesmarSlipClasses.cpp
  model/VesmarValueItems.cpp
  model/VesmarDiscounts.cpp
  model/VesmarTechStaffs.cpp
)
