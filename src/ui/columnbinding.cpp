/*
 * Ties line edits and editable combo boxes to the columns of one result set. A ColumnFormat pairs
 * a show function, from stored value to field text, with a read function, from text back to a
 * value, or nothing when the text is unreadable. A format may also carry an input mask and an
 * allowed-character pattern. ColumnBinder refills the fields whenever the result set signals a
 * change, and writes every text change back through the field's format. loading_ and typing_ keep
 * these two directions from feeding each other.
 */
#include "ui/columnbinding.h"

#include "data/resultset.h"
#include "data/tables.h"
#include "platform/text.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QRegularExpressionValidator>
#include <QScopeGuard>

namespace quenzo::ui {

using data::Value;

namespace {

bool blank(QChar c) { return c == u'_' || c == u' '; }
bool digit(QChar c) { return c >= u'0' && c <= u'9'; }

// The text of a masked field without its blanks and literals.
QString digitsOf(QStringView text) {
    QString out;
    for (QChar c : text)
        if (digit(c)) out += c;
    return out;
}

int currentYear() { return QDate::currentDate().year(); }

}  // namespace

// ---------------------------------------------------------------------------
// Formats

ColumnFormat ColumnFormat::text() {
    return {[](const Value& v) { return v.toString(); },
            [](const QString& t) -> std::optional<Value> { return t.isEmpty() ? Value() : Value(t); },
            {},
            {}};
}

ColumnFormat ColumnFormat::integer() {
    return {[](const Value& v) { return v.isNull() ? QString() : QString::number(v.toInt()); },
            [](const QString& t) -> std::optional<Value> {
                if (t.isEmpty()) return Value();
                bool ok = false;
                const int n = t.toInt(&ok);
                if (!ok) return std::nullopt;
                return Value(n);
            },
            {},
            QStringLiteral("[0-9]{0,9}")};
}

ColumnFormat ColumnFormat::date() {
    return {[](const Value& v) { return textFromDate(v.toDate()); },
            [](const QString& t) -> std::optional<Value> {
                const std::optional<QDate> d = dateFromText(t, currentYear());
                if (!d) return std::nullopt;
                return Value(*d);
            },
            QStringLiteral("00/00/99;_"),
            {}};
}

ColumnFormat ColumnFormat::digits(const QString& inputMask) {
    const QString mask = inputMask.section(u';', 0, 0);
    return {[mask](const Value& v) { return digitsThroughMask(digitsOf(v.toString()), mask); },
            [](const QString& t) -> std::optional<Value> {
                const QString d = digitsOf(t);
                // Only the digits are stored, so the mask's literals and blanks never reach the
                // column.
                return d.isEmpty() ? Value() : Value(d);
            },
            inputMask,
            {}};
}

std::optional<QDate> dateFromText(QStringView text, int currentYear) {
    bool empty = true;
    for (QChar c : text)
        if (!blank(c) && c != u'/') empty = false;
    // A field holding only blanks and slashes is an empty date: a null QDate, not a failure.
    if (empty) return QDate();

    const QList<QStringView> parts = text.split(u'/');
    if (parts.size() != 3) return std::nullopt;
    int numbers[3];
    for (int i = 0; i < 3; ++i) {
        const QStringView p = parts[i];
        if (p.size() != 2) return std::nullopt;
        for (QChar c : p)
            if (!digit(c)) return std::nullopt;
        numbers[i] = p.toInt();
    }
    const int start = currentYear - 50;
    // Two-digit years fall in the hundred years starting 50 before currentYear, and the +100 turns
    // C++'s negative remainder positive. With currentYear 2024, start is 1974. Then 80 gives 1974
    // + 6 = 1980, and 30 gives (30 - 74) % 100 = -44, then 56, so 2030.
    const int year = start + ((numbers[2] - start % 100) % 100 + 100) % 100;
    const QDate date(year, numbers[1], numbers[0]);
    if (!date.isValid()) return std::nullopt;
    return date;
}

QString textFromDate(const QDate& date) { return date.isValid() ? formatDateTime(u"dd/mm/yy", date) : QString(); }

QString digitsThroughMask(QStringView digits, QStringView inputMask) {
    QString out;
    qsizetype next = 0;
    // The loop stops when the digits run out, so literals after the last digit are not shown. With
    // mask 00.000, digits 12 give 12 and digits 12345 give 12.345.
    for (qsizetype i = 0; i < inputMask.size() && next < digits.size(); ++i) {
        const QChar m = inputMask[i];
        if (m == u'9' || m == u'0') {
            out += digits[next++];
        } else if (m == u'\\' && i + 1 < inputMask.size()) {
            out += inputMask[++i];
        } else {
            out += m;
        }
    }
    // Digits the mask has no room for are still shown.
    out += digits.mid(next);
    return out;
}

// ---------------------------------------------------------------------------
// Binder

ColumnBinder::ColumnBinder(data::ResultSet& rows, QObject* parent) : QObject(parent), rows_(rows) {
    // A listener cannot be taken off a result set: one left behind by a
    // destroyed binder does nothing.
    rows_.addListener([self = QPointer<ColumnBinder>(this)] {
        if (self) self->reload();
    });
}

ColumnFormat ColumnBinder::formatOf(const QString& column) const {
    const data::TableDef& table = rows_.table();
    const int i = table.indexOf(column);
    // An unknown column is shown as text, and widthOf gives it no length limit.
    if (i < 0) return ColumnFormat::text();
    using T = data::ColumnDef::Type;
    switch (table.columns[i].type) {
    case T::Integer: return ColumnFormat::integer();
    case T::Date: return ColumnFormat::date();
    default: return ColumnFormat::text();
    }
}

int ColumnBinder::widthOf(const QString& column) const {
    const data::TableDef& table = rows_.table();
    const int i = table.indexOf(column);
    return i < 0 ? 0 : table.columns[i].width;
}

void ColumnBinder::bind(QLineEdit* edit, const QString& column) { bind(edit, column, formatOf(column)); }

void ColumnBinder::bind(QLineEdit* edit, const QString& column, ColumnFormat format) {
    add(edit, edit, column, std::move(format));
}

void ColumnBinder::bind(QComboBox* combo, const QString& column) {
    combo->setEditable(true);
    combo->setInsertPolicy(QComboBox::NoInsert);
    add(combo, combo->lineEdit(), column, formatOf(column));
}

void ColumnBinder::add(QWidget* control, QLineEdit* edit, const QString& column, ColumnFormat format) {
    // A mask already fixes the field's length, so the column width is used only when there is no
    // mask.
    if (!format.inputMask.isEmpty()) {
        edit->setInputMask(format.inputMask);
    } else {
        const int width = widthOf(column);
        if (width > 0) edit->setMaxLength(width);
    }
    if (!format.allowed.isEmpty())
        edit->setValidator(new QRegularExpressionValidator(QRegularExpression(format.allowed), edit));
    // The original palette is kept so the red of an unreadable value can be undone.
    bindings_.push_back({control, edit, column, std::move(format), edit->palette()});
    const size_t index = bindings_.size() - 1;
    // Every change of the text counts, whether typed, completed or picked from a list.
    connect(edit, &QLineEdit::textChanged, this, [this, index] { typed(bindings_[index]); });
    show(bindings_[index]);
}

QWidget* ColumnBinder::control(const QString& column) const {
    for (const Binding& b : bindings_)
        if (b.column.compare(column, Qt::CaseInsensitive) == 0) return b.control;
    return nullptr;
}

void ColumnBinder::reload() {
    for (Binding& b : bindings_)
        if (b.edit != typing_) show(b);
}

void ColumnBinder::show(Binding& b) {
    const bool open = rows_.isOpen();
    QString text;
    if (open) text = b.format.show(rows_.value(b.column));
    // setText raises textChanged, and loading_ makes typed ignore it, so showing a value never
    // writes it back.
    loading_ = true;
    b.edit->setText(text);
    b.edit->setReadOnly(!open);
    b.edit->setPalette(b.palette);
    loading_ = false;
}

void ColumnBinder::typed(Binding& b) {
    if (loading_) return;
    if (!rows_.isOpen()) {
        show(b);  // nothing to write to: the field goes back to empty
        return;
    }
    const std::optional<Value> value = b.format.read(b.edit->displayText());
    QPalette palette = b.palette;
    // A text that cannot be read turns red and writes null to the column.
    if (!value) palette.setColor(QPalette::Text, Qt::red);
    b.edit->setPalette(palette);
    write(b.column, value.value_or(Value()), b.edit);
}

void ColumnBinder::setColumn(const QString& column, const Value& value) { write(column, value, nullptr); }

void ColumnBinder::write(const QString& column, const Value& value, QLineEdit* typing) {
    // Starting the edit may start a row and refill the fields: the one being
    // typed in keeps its text.
    const auto restore = qScopeGuard([this, previous = typing_] { typing_ = previous; });
    // The guard restores the previous typing_ on every exit, so a write nested inside another
    // through a refill leaves the outer field protected.
    typing_ = typing;
    // Only a row in Browse is put into edit; a row in any other state is written as it stands.
    if (rows_.state() == data::ResultSet::State::Browse) rows_.edit();
    rows_.setValue(column, value);
    for (Binding& b : bindings_)
        if (b.edit != typing && b.column.compare(column, Qt::CaseInsensitive) == 0) show(b);
    emit columnWritten(column);
}

}  // namespace quenzo::ui
