#include "data/sqlshape.h"

#include <QList>

namespace quenzo::data {

namespace {

struct Word {
    QString text;  // upper case
    qsizetype begin, end;
};

bool isWordChar(QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'$'; }

// Words and single punctuation marks outside quotes and parentheses.
QList<Word> topLevelWords(const QString& sql) {
    QList<Word> words;
    int depth = 0;
    for (qsizetype i = 0; i < sql.size();) {
        const QChar c = sql[i];
        if (c == u'\'' || c == u'"') {
            const qsizetype close = sql.indexOf(c, i + 1);
            // Doubled quotes inside a literal simply start the next literal.
            i = close < 0 ? sql.size() : close + 1;
            continue;
        }
        if (c == u'(') ++depth;
        else if (c == u')') --depth;
        if (isWordChar(c)) {
            qsizetype j = i;
            while (j < sql.size() && isWordChar(sql[j])) ++j;
            if (depth == 0) words.append({sql.mid(i, j - i).toUpper(), i, j});
            i = j;
            continue;
        }
        if (depth == 0 && (c == u',' || c == u'*' || c == u';')) words.append({QString(c), i, i + 1});
        ++i;
    }
    return words;
}

}  // namespace

SqlShape SqlShape::of(const QString& sql) {
    SqlShape s;
    s.text = sql;
    const QList<Word> w = topLevelWords(sql);
    if (w.isEmpty() || w[0].text != u"SELECT") return s;
    qsizetype k = 1;
    s.selectEnd = w[0].end;
    while (k + 1 < w.size() && (w[k].text == u"FIRST" || w[k].text == u"SKIP")) {
        s.selectEnd = w[k + 1].end;
        s.limited = true;
        k += 2;
    }
    qsizetype from = -1;
    for (qsizetype i = k; i < w.size(); ++i) {
        if (w[i].text == u"FROM") {
            from = i;
            break;
        }
        if (w[i].text == u"DISTINCT") return s;
    }
    if (from < 0 || from + 1 >= w.size()) return s;
    s.fromPos = w[from].begin;
    s.table = sql.mid(w[from + 1].begin, w[from + 1].end - w[from + 1].begin);
    s.simple = true;
    qsizetype tailEnd = sql.size();  // where the condition and the order end
    for (qsizetype i = from + 2; i < w.size(); ++i) {
        const QString& t = w[i].text;
        if (t == u"JOIN" || t == u"GROUP" || t == u"UNION" || t == u"HAVING" || t == u"PLAN") s.simple = false;
        if (t == u"," && i == from + 2) s.simple = false;  // a second table
        if (t == u"WHERE" && s.conditionBegin < 0) s.conditionBegin = w[i].end;
        if (t == u"ORDER" && i + 1 < w.size() && w[i + 1].text == u"BY") {
            s.orderBy = true;
            s.orderBegin = w[i + 1].end;
            if (s.conditionBegin >= 0 && s.conditionEnd < 0) s.conditionEnd = w[i].begin;
        }
        if (t == u"ROWS" || t == u"FOR" || t == u"WITH") {
            s.limited = s.limited || t == u"ROWS";
            tailEnd = std::min(tailEnd, w[i].begin);
            if (t != u"ROWS") s.simple = false;
        }
        if (t == u";") tailEnd = std::min(tailEnd, w[i].begin);
    }
    if (s.conditionBegin >= 0 && s.conditionEnd < 0) s.conditionEnd = tailEnd;
    // An alias after the table name would have to qualify the row identity.
    if (from + 2 < w.size()) {
        const QString& next = w[from + 2].text;
        if (next != u"WHERE" && next != u"ORDER" && next != u";" && next != u"ROWS") s.simple = false;
    }
    return s;
}

QString SqlShape::condition() const {
    if (conditionBegin < 0) return {};
    return text.mid(conditionBegin, conditionEnd - conditionBegin).trimmed();
}

QStringList SqlShape::orderTerms() const {
    QStringList terms;
    if (!orderBy) return terms;
    qsizetype end = text.size();
    for (const Word& w : topLevelWords(text))
        if (w.begin >= orderBegin && (w.text == u"ROWS" || w.text == u";")) {
            end = w.begin;
            break;
        }
    qsizetype start = orderBegin;
    for (const Word& w : topLevelWords(text)) {
        if (w.begin < orderBegin || w.begin >= end || w.text != u",") continue;
        terms << text.mid(start, w.begin - start).trimmed();
        start = w.end;
    }
    terms << text.mid(start, end - start).trimmed();
    return terms;
}

QStringList SqlShape::namesInConditionAndOrder() const {
    QStringList names;
    auto collect = [&](qsizetype begin, qsizetype end) {
        for (qsizetype i = begin; i < end;) {
            const QChar c = text[i];
            if (c == u'\'') {  // a literal; a doubled quote inside it does not end it
                qsizetype j = i + 1;
                while (j < end && (text[j] != u'\'' || (j + 1 < end && text[j + 1] == u'\''))) j += text[j] == u'\'' ? 2 : 1;
                i = j + 1;
                continue;
            }
            if (isWordChar(c)) {
                qsizetype j = i;
                while (j < end && isWordChar(text[j])) ++j;
                names << text.mid(i, j - i).toUpper();
                i = j;
                continue;
            }
            ++i;
        }
    };
    if (conditionBegin >= 0) collect(conditionBegin, conditionEnd);
    if (orderBy) collect(orderBegin, text.size());
    return names;
}

QString SqlShape::withRowIdentity(bool addIdentity, const QString& tieOrder) const {
    QString out = text;
    qsizetype end = out.size();
    while (end > 0 && (out[end - 1].isSpace() || out[end - 1] == u';')) --end;
    out.truncate(end);
    out += (orderBy ? QStringLiteral(", ") : QStringLiteral(" order by ")) + tieOrder;
    if (addIdentity) {
        QString list = out.mid(selectEnd, fromPos - selectEnd);
        // "*" cannot stand beside another column unless qualified.
        if (list.trimmed() == u"*") list = u' ' + table + QStringLiteral(".* ");
        while (list.endsWith(u' ')) list.chop(1);
        out = out.left(selectEnd) + list + QStringLiteral(", ") + table + QStringLiteral(".RDB$DB_KEY ") + out.mid(fromPos);
    }
    return out;
}

QString tieOrder(const TableDef& table, bool ordered) {
    const QString t = table.name;
    QString terms;
    // In the ledger, a day's opening balance comes before its movements and a
    // stock-count adjustment after them: a count taken on a day is the stock
    // at the end of the day before. A day's movements then follow their kind,
    // history and quantity, so that a run gives the same running balances as
    // the run before it, wherever the server placed the rows. The balance run
    // rewrites the history and quantity of adjustments only, which are
    // therefore left to the row identity: its walks keep their rows in place.
    if (t == u"ESTDET" && ordered)
        terms = QStringLiteral("CASE WHEN ESTDET.ENTRADASAIDA = 'Z' THEN 2 "
                               "WHEN COALESCE(ESTDET.ENTRADASAIDA, '') = '' THEN 0 ELSE 1 END, "
                               "ESTDET.ENTRADASAIDA, "
                               "CASE WHEN ESTDET.ENTRADASAIDA = 'Z' THEN NULL ELSE ESTDET.HISTORICO END, "
                               "CASE WHEN ESTDET.ENTRADASAIDA = 'Z' THEN NULL ELSE ESTDET.QDE END, ");
    return terms + t + QStringLiteral(".RDB$DB_KEY");
}

int ledgerKindRank(const QString& entradaSaida) {
    QStringView kind(entradaSaida);
    while (kind.endsWith(u' ')) kind.chop(1);  // the server compares texts without trailing blanks
    if (kind == u"Z") return 2;
    return kind.isEmpty() ? 0 : 1;
}

}  // namespace quenzo::data
