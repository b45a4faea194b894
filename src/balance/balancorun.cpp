#include "balance/balancorun.h"

#include "platform/error.h"

namespace quenzo::balance {

void Montar_Detalhamento_FB(RoutineContext&) {
    throw Error(QStringLiteral("Esta rotina ainda não está disponível nesta versão do QUENZO."));
}

}  // namespace quenzo::balance
