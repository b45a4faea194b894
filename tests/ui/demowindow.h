#pragma once

// A window over the demo generator's pharmacy: enough movements for a
// balance run to take a while, on the window's own fresh databases.

#include "demo/generator.h"
#include "demo/options.h"
#include "windowfixture.h"

namespace quenzo::test {

inline void fillWithDemo(Window& w, const QString& scale = QStringLiteral("20")) {
    demo::DemoOptions o;
    o.database = w.db.database();
    o.workArea = w.work.database();
    o.scale = *demo::Scale::fromText(scale);
    o.exercise = 2024;
    o.quarter = 1;
    o.accountName = w.platform.account;
    o.cnpj = kLoja;
    o.cutOver = QDateTime(QDate(2010, 1, 1), QTime(0, 0));
    demo::generateDemo(o);
}

}  // namespace quenzo::test
