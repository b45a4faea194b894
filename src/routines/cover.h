#pragma once

#include "routines/routinecontext.h"

namespace quenzo::routines {

// The cover print, behind "Imprimir Formulário de Identificação - Capa":
// posts the establishment record being edited, reopens the editor's records
// on the store's own (unedited) and prints the cover with it. A post that
// fails is not written; the user is told, and the cover shows the record as
// stored.
void printCover(RoutineContext& ctx);

}  // namespace quenzo::routines
