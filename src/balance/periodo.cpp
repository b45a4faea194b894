#include "balance/periodo.h"

#include "data/resultset.h"
#include "platform/error.h"

namespace quenzo::balance {

void abrirPeriodo(data::ResultSet& periodo) {
    periodo.open();
    if (periodo.isEmpty()) periodo.append();
    periodo.edit();
}

void gravarPeriodo(data::ResultSet& periodo) {
    try {
        periodo.post();
    } catch (const Error&) {
        periodo.edit();
        periodo.post();
    }
    periodo.close();
}

}  // namespace quenzo::balance
