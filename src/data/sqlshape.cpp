/*
 * Reads the shape of a SELECT text and rewrites it so that each row also carries its identity.
 * topLevelWords skips quoted literals and everything inside parentheses, so subqueries and
 * function arguments never supply keywords. SqlShape::of walks those words to find where the
 * select list ends, where FROM stands, the first table and whether there is an ORDER BY; it marks
 * the text simple only for one table with no alias, joins, grouping or unions. withRowIdentity
 * splices at selectEnd and fromPos, so it relies on of() having found both.
 */
#include "data/sqlshape.h"

#include <QList>

namespace quenzo::data {

namespace {

// text is upper-cased for keyword tests; begin and end are offsets into the original text, with
// end exclusive, so callers can cut the original spelling.
struct Word {
    QString text;  // upper case
    qsizetype begin, end;
};

bool isWordChar(QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'$'; }

// Words and single punctuation marks outside quotes and parentheses.
QList<Word> topLevelWords(const QString& sql) {
    QList<Word> words;
    // Counts the open parentheses; a word is kept only at depth 0.
    int depth = 0;
    for (qsizetype i = 0; i < sql.size();) {
        const QChar c = sql[i];
        if (c == u'\'' || c == u'"') {
            // An unclosed quote makes the rest of the text a literal, so no further words are
            // read.
            const qsizetype close = sql.indexOf(c, i + 1);
            // Doubled quotes inside a literal simply start the next literal.
            i = close < 0 ? sql.size() : close + 1;
            continue;
        }
        // Parentheses only change the depth and are never words: in "select count(*) from T" the
        // "*" is at depth 1, which leaves SELECT, COUNT, FROM and T.
        if (c == u'(') ++depth;
        else if (c == u')') --depth;
        if (isWordChar(c)) {
            qsizetype j = i;
            while (j < sql.size() && isWordChar(sql[j])) ++j;
            if (depth == 0) words.append({sql.mid(i, j - i).toUpper(), i, j});
            i = j;
            continue;
        }
        // Other marks, such as "." and "=", are dropped, so "A.B" reads as the two words A and B.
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
    // FIRST and SKIP each take the word after them: in "select first 10 skip 5 a from t",
    // selectEnd lands just after "5".
    while (k + 1 < w.size() && (w[k].text == u"FIRST" || w[k].text == u"SKIP")) {
        s.selectEnd = w[k + 1].end;
        k += 2;
    }
    qsizetype from = -1;
    for (qsizetype i = k; i < w.size(); ++i) {
        if (w[i].text == u"FROM") {
            from = i;
            break;
        }
        // DISTINCT leaves the shape not simple, with fromPos at -1 and table empty.
        if (w[i].text == u"DISTINCT") return s;
    }
    if (from < 0 || from + 1 >= w.size()) return s;
    s.fromPos = w[from].begin;
    s.table = sql.mid(w[from + 1].begin, w[from + 1].end - w[from + 1].begin);
    s.simple = true;
    for (qsizetype i = from + 2; i < w.size(); ++i) {
        const QString& t = w[i].text;
        if (t == u"JOIN" || t == u"GROUP" || t == u"UNION" || t == u"HAVING" || t == u"PLAN" || t == u"FOR" || t == u"WITH")
            s.simple = false;
        // A comma right after the table name means a second table.
        if (t == u"," && i == from + 2) s.simple = false;  // a second table
        if (t == u"ORDER" && i + 1 < w.size() && w[i + 1].text == u"BY") s.orderBy = true;
    }
    // An alias after the table name would have to qualify the row identity.
    if (from + 2 < w.size()) {
        const QString& next = w[from + 2].text;
        // Only WHERE, ORDER, ";" or ROWS may follow the table name; "from T X where" is refused
        // because of X.
        if (next != u"WHERE" && next != u"ORDER" && next != u";" && next != u"ROWS") s.simple = false;
    }
    return s;
}

QString SqlShape::withRowIdentity() const {
    const QString identity = table + QStringLiteral(".RDB$DB_KEY");
    QString out = text;
    qsizetype end = out.size();
    while (end > 0 && (out[end - 1].isSpace() || out[end - 1] == u';')) --end;
    out.truncate(end);
    out += (orderBy ? QStringLiteral(", ") : QStringLiteral(" order by ")) + identity;
    // selectEnd and fromPos still hold here, because every change so far was made after FROM.
    // Example: "select * from T" becomes "select T.*, T.RDB$DB_KEY from T order by T.RDB$DB_KEY".
    QString list = out.mid(selectEnd, fromPos - selectEnd);
    // "*" cannot stand beside another column unless qualified.
    if (list.trimmed() == u"*") list = u' ' + table + QStringLiteral(".* ");
    while (list.endsWith(u' ')) list.chop(1);
    return out.left(selectEnd) + list + QStringLiteral(", ") + identity + u' ' + out.mid(fromPos);
}

}  // namespace quenzo::data
