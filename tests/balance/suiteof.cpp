#include "suiteof.h"

#include <QFile>
#include <QRegularExpression>

namespace quenzo::test {

TestDatabase suiteOf(const QString& charset, const Fill& fill) {
    if (charset == u"WIN1252") return TestDatabase::suite(fill);
    TestDatabase db = TestDatabase::empty(charset);
    QFile script(QStringLiteral(QUENZO_SQL_DIR "/suite.sql"));
    if (!script.open(QIODevice::ReadOnly)) qFatal("cannot read %s", qPrintable(script.fileName()));
    QString text = QString::fromUtf8(script.readAll());
    text.remove(QRegularExpression(QStringLiteral("^\\s*--[^\n]*$"), QRegularExpression::MultilineOption));
    data::Connection c(db.params());
    for (const QString& statement : text.split(u';'))
        if (!statement.trimmed().isEmpty()) c.execute(statement);
    db.fill(fill);
    return db;
}

}  // namespace quenzo::test
