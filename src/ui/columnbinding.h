#pragma once

#include "data/value.h"

#include <QDate>
#include <QObject>
#include <QPalette>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

class QComboBox;
class QLineEdit;
class QWidget;

namespace quenzo::data {
class ResultSet;
}

namespace quenzo::ui {

// How a column's value is shown in an edit and read back from what was typed.
struct ColumnFormat {
    std::function<QString(const data::Value&)> show;
    // The value of the typed text: NULL for an empty field, nullopt for a
    // text the column cannot hold (an impossible or unfinished date).
    std::function<std::optional<data::Value>(const QString&)> read;
    QString inputMask;  // Qt's notation; empty for free text
    QString allowed;    // a pattern the whole text must match while typed; empty for any

    static ColumnFormat text();
    static ColumnFormat integer();
    // "dd/mm/yy", typed through a mask.
    static ColumnFormat date();
    // Only the digits are stored; they are shown and typed through `inputMask`
    // (Qt's notation), as the CNPJ is.
    static ColumnFormat digits(const QString& inputMask);
};

// "dd/mm/yy" as typed, blanks included. A two-digit year falls in the 100
// years that start 50 years before `currentYear`. Empty text reads as a null
// date, text that is not a whole date as nullopt.
std::optional<QDate> dateFromText(QStringView text, int currentYear);
QString textFromDate(const QDate& date);
// The digits laid into the literal positions of a Qt input mask, stopping
// where the digits run out: "12345678000199" → "12.345.678/0001-99".
QString digitsThroughMask(QStringView digits, QStringView inputMask);

// Edits bound to the columns of a result set's current row. Each shows its
// column of the current row and follows the result set when its rows change
// or it opens or closes; typing in one puts the row into edit (or starts a row
// when there is none) and sets the column at once. A field whose text the
// column cannot hold shows it in red and sets the column to NULL.
class ColumnBinder : public QObject {
    Q_OBJECT
public:
    ColumnBinder(data::ResultSet& rows, QObject* parent);

    // The format follows the column's type unless one is given; text fields
    // take the column's width as their length.
    void bind(QLineEdit* edit, const QString& column);
    void bind(QLineEdit* edit, const QString& column, ColumnFormat format);
    // An editable combo box: what is typed and what is picked from its list.
    void bind(QComboBox* combo, const QString& column);

    // Sets a column of the current row as typing in its field would (for
    // controls that edit the rows in other ways, such as a grid).
    void setColumn(const QString& column, const data::Value& value);
    // Shows the current row again: needed after the current row moved, which
    // the result set does not announce.
    void reload();

    // The control bound to `column` (any letter case), or nullptr.
    QWidget* control(const QString& column) const;

signals:
    // A column of the current row was set from a field.
    void columnWritten(const QString& column);

private:
    struct Binding {
        QWidget* control;
        QLineEdit* edit;
        QString column;
        ColumnFormat format;
        QPalette palette;  // the field's own, restored when its text reads again
    };
    void add(QWidget* control, QLineEdit* edit, const QString& column, ColumnFormat format);
    void show(Binding& binding);
    void typed(Binding& binding);
    void write(const QString& column, const data::Value& value, QLineEdit* typing);
    ColumnFormat formatOf(const QString& column) const;
    int widthOf(const QString& column) const;

    data::ResultSet& rows_;
    std::vector<Binding> bindings_;
    bool loading_ = false;           // fields are being filled from the row
    QLineEdit* typing_ = nullptr;    // the field whose text is being stored
};

}  // namespace quenzo::ui
