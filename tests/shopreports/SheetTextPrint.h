#pragma once
// Texts and rows of texts compared as std::string, so that a failing expectation shows them
// readably.
#include <QString>
#include <QStringList>

#include <string>

namespace vesmar::test {

inline std::string Text(const QString& text) { return text.toStdString(); }
inline std::string Lines(const QStringList& rows) { return '\n' + rows.join(u'\n').toStdString(); }

}  // namespace vesmar::test
