# Sources of core/settings, relative to the library folder.
list(APPEND VESMAR_CORE_SOURCES
  settings/EnvironmentKeys.cpp
  settings/EnvironmentPaths.cpp
  settings/EnvironmentSecrets.cpp
  settings/EnvironmentSections.cpp
  settings/EnvironmentStartup.cpp
  settings/PrintLabelEnvs.cpp
  settings/TimeCardEnvs.cpp
  settings/VesmarEnvironments.cpp
)
