#include "options.h"

#include "platform/win1252.h"

#include <QRegularExpression>

#include <algorithm>

namespace quenzo::demo {

namespace {

Scale proportional(const QString& name, int orders) {
    // The proportions of a large pharmacy's quarter: 15,000 orders.
    auto part = [&](int quarterCount) { return int(std::llround(double(quarterCount) * orders / 15000.0)); };
    Scale s;
    s.name = name;
    s.orders = orders;
    s.formulas = 2 * orders;
    s.invoices = std::max(4, part(2000));
    s.invoiceLines = std::max(3 * s.invoices, part(8000));
    s.losses = std::max(4, part(500));
    s.countedProducts = std::max(60, part(600));
    s.countDates = 3;
    s.registerItems = std::max(300, part(5000));
    return s;
}

bool encodable(const QString& text) { return platform::fromWin1252(platform::toWin1252(text)) == text; }

}  // namespace

std::optional<Scale> Scale::fromText(const QString& text) {
    const QString t = text.trimmed().toLower();
    if (t == u"quarter") return proportional(t, 15000);
    if (t == u"small") return proportional(t, 1000);
    if (t == u"demo") {
        // Few enough orders that the forms fit on a few pages.
        Scale s = proportional(t, 300);
        s.countedProducts = 60;
        return s;
    }
    bool ok = false;
    const int orders = t.toInt(&ok);
    if (!ok || orders < 1 || orders > 100000) return std::nullopt;
    return proportional(QString::number(orders), orders);
}

std::pair<int, int> lastCompleteQuarter(const QDate& today) {
    const int current = (today.month() - 1) / 3 + 1;
    return current == 1 ? std::pair{today.year() - 1, 4} : std::pair{today.year(), current - 1};
}

QString quarterName(int quarter) {
    static const QStringList names = {QStringLiteral("Primeiro"), QStringLiteral("Segundo"), QStringLiteral("Terceiro"),
                                      QStringLiteral("Quarto")};
    return names.value(quarter - 1);
}

QString cnpjCheckDigits(const QString& twelve) {
    QString digits = twelve;
    for (int round = 0; round < 2; ++round) {
        // Weights 2 to 9 from the right, starting again after 9.
        int sum = 0;
        for (int i = int(digits.size()) - 1, w = 2; i >= 0; --i, w = w == 9 ? 2 : w + 1)
            sum += digits[i].digitValue() * w;
        const int r = sum % 11;
        digits += QChar(u'0' + (r < 2 ? 0 : 11 - r));
    }
    return digits.right(2);
}

std::optional<QString> cnpjDigits(const QString& text) {
    static const QRegularExpression shape(QStringLiteral("^(\\d{2})\\.?(\\d{3})\\.?(\\d{3})/?(\\d{4})-?(\\d{2})$"));
    const auto m = shape.match(text.trimmed());
    if (!m.hasMatch()) return std::nullopt;
    return m.captured(1) + m.captured(2) + m.captured(3) + m.captured(4) + m.captured(5);
}

std::optional<QDateTime> parseCutOver(const QString& text) {
    static const QRegularExpression shape(
        QStringLiteral("^(\\d{2})/(\\d{2})/(\\d{2}|\\d{4}) {1,2}(\\d{2}):(\\d{2}):(\\d{2})$"));
    const auto m = shape.match(text.trimmed());
    if (!m.hasMatch()) return std::nullopt;
    int year = m.captured(3).toInt();
    if (m.captured(3).size() == 2) year += 2000;  // the suite's two-digit years are this century's
    const QDate date(year, m.captured(2).toInt(), m.captured(1).toInt());
    const QTime time(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
    if (!date.isValid() || !time.isValid()) return std::nullopt;
    return QDateTime(date, time, Qt::UTC);
}

QString cutOverText(const QDateTime& cutOver) {
    return cutOver.date().toString(QStringLiteral("dd/MM/yy")) + u' ' + cutOver.time().toString(QStringLiteral("HH:mm:ss"));
}

QDateTime cutOverInsideQuarter(int exercise, int quarter) {
    QDate day = QDate(exercise, 3 * quarter - 2, 1).addDays(30);
    while (day.dayOfWeek() != Qt::Wednesday) day = day.addDays(1);
    return QDateTime(day, QTime(14, 0), Qt::UTC);
}

QString validationError(const DemoOptions& o) {
    if (o.database.trimmed().isEmpty()) return QStringLiteral("Informe o banco de dados com --banco.");
    if (o.exercise < 2000 || o.exercise > 2099) return QStringLiteral("O exercício deve ser um ano entre 2000 e 2099.");
    if (o.quarter < 1 || o.quarter > 4) return QStringLiteral("O trimestre deve ser 1, 2, 3 ou 4.");
    if (o.accountName.isEmpty() || o.accountName.size() > 60 || !encodable(o.accountName))
        return QStringLiteral("Informe a conta do Windows da estação (até 60 caracteres) com --conta.");
    if (o.cnpj.size() != 14 || !std::all_of(o.cnpj.begin(), o.cnpj.end(), [](QChar c) { return c.isDigit(); }))
        return QStringLiteral("O CNPJ da loja deve ter 14 dígitos.");
    if (o.station.isEmpty() || o.station.size() > 2 || !encodable(o.station))
        return QStringLiteral("O código da estação deve ter 1 ou 2 caracteres.");
    if (!o.cutOver.isValid()) return QStringLiteral("Informe o corte de versão como dd/mm/aa hh:nn:ss.");
    if (o.laboratory.trimmed().isEmpty() || o.laboratory.size() > 10 || !encodable(o.laboratory))
        return QStringLiteral("O laboratório da loja deve ter de 1 a 10 caracteres.");
    // USUARIO keeps 30 letters and SENHA 12: two letters per character.
    if (o.user.isEmpty() || o.user.size() > 15 || !encodable(o.user))
        return QStringLiteral("O nome do usuário deve ter de 1 a 15 caracteres.");
    if (o.password.size() > 6 || !encodable(o.password)) return QStringLiteral("A senha deve ter no máximo 6 caracteres.");
    return {};
}

}  // namespace quenzo::demo
