/*
 * Forwards both password calls unchanged to the DModuleSecure functions, where the digest rules
 * live.
 */
#include "ui/controls/XvSecureUtils.h"

#include "core/support/DModuleSecure.h"

QString HashPasswordText(const QString& text) { return AccessPasswordDigest(text); }

bool IsPasswordHashMatch(const QString& text, const QString& hashed) { return AccessPasswordMatches(text, hashed); }
