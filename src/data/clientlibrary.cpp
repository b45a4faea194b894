/*
 * Decides which client library to load from the suite's path file. Only the first line is read; it
 * is decoded from Windows-1252, cut to 100 characters and given a trailing backslash before
 * "GDS32.DLL" is appended.
 */
#include "data/clientlibrary.h"

#include "platform/error.h"
#include "platform/platform.h"
#include "platform/win1252.h"

#include <QFile>

namespace quenzo::data {

QString clientLibraryFromPathFile() {
    QFile file(platform::current().suitePath(kClientPathFile));
    if (!file.exists()) return kDefaultClientLibrary;
    if (!file.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("Não foi possível ler o arquivo %1: %2").arg(kClientPathFile, file.errorString()));

    QByteArray first = file.readLine();
    while (first.endsWith('\n') || first.endsWith('\r')) first.chop(1);
    QString folder = platform::fromWin1252(first).left(100);
    if (folder.isEmpty()) return kDefaultClientLibrary;
    // The line lives in 100 characters: a separator that does not fit is lost.
    if (!folder.endsWith(u'\\')) folder = (folder + u'\\').left(100);
    return folder + QStringLiteral("GDS32.DLL");
}

}  // namespace quenzo::data
