#pragma once

#include <QString>

#include <exception>

namespace quenzo::app {

// What both programs set up first: their name, and Qt's own texts (help,
// errors of the argument parser, dialog buttons) in the module's language.
void prepareProgram(const QString& name);

// What --version prints: the program's name and the module's version.
QString versionLine(const QString& name);

}  // namespace quenzo::app
