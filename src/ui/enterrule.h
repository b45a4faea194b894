#pragma once

class QWidget;

namespace quenzo::ui {

// Enter in a data-entry field is consumed and moves the focus as Tab would,
// or to `jumpTo` when the field names a fixed next stop.
void installEnterRule(QWidget* field, QWidget* jumpTo = nullptr);

}  // namespace quenzo::ui
