# Sources of shell/fingerprint: the fingerprint log-in dialog and its reader layer.
list(APPEND VESMAR_SHELL_SOURCES
  fingerprint/FingerDevice.cpp
  fingerprint/FormFingerAuth.cpp
)
