/*
 * Builds a filled suite test database in a given charset; WIN1252 takes the plain suite path.
 */
#include "suiteof.h"

namespace quenzo::test {

TestDatabase suiteOf(const QString& charset, const Fill& fill) {
    if (charset == u"WIN1252") return TestDatabase::suite(fill);
    TestDatabase db = TestDatabase::suiteIn(charset);
    db.fill(fill);
    return db;
}

}  // namespace quenzo::test
