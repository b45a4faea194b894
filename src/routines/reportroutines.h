#pragma once

#include "routines/routinecontext.h"

namespace quenzo::routines {

// The cover print, behind "Imprimir Formulário de Identificação - Capa":
// posts the establishment record being edited, reopens `dm.establishment` on the
// store's record (left unedited) and runs "report1" of the cover object.
// A post that fails is not written; the user is told, and the cover shows
// the record as stored.
void printCover(RoutineContext& context);

// Opens `dm.observations` on the observations of the store for the exercise, form kind
// and quarter of the store's establishment record (for the form kind
// "Anual", exactly so, the exercise and form kind only), ordered by NUMOBS,
// for the balance forms to print at their end. Reads the record without
// touching `dm.establishment`. Balance routines call it before they run a balance
// report.
void openObservations(RoutineContext& context);

}  // namespace quenzo::routines
