#pragma once

#include <QString>

namespace quenzo::data {

inline const QString kDefaultClientLibrary = QStringLiteral("gds32.dll");
inline const QString kClientPathFile = QStringLiteral("c:\\velmora\\CaminhoGDS.txt");

// The client library a connection is given: the folder named by the first
// line of the suite's path file followed by "GDS32.DLL", or the default
// library when there is no such file or its first line is empty. A path
// file that exists but cannot be read raises an Error.
QString clientLibraryFromPathFile();

}  // namespace quenzo::data
