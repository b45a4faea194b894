#pragma once

namespace quenzo::data {
class ResultSet;
}

namespace quenzo::balance {

// Opens the reporting period for editing: its first row, or a new row when
// PERIODO has none.
void abrirPeriodo(data::ResultSet& periodo);

// Stores the period being edited: posts it, once more in edit mode when the
// first post fails (a second failure is the caller's), then closes it.
void gravarPeriodo(data::ResultSet& periodo);

}  // namespace quenzo::balance
