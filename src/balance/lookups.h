#pragma once

#include "data/connection.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace quenzo::balance {

// A row of the components register as the balance reads it; texts cut to
// the widths the run works with.
struct Componente {
    QString codigo;      // CODIGO, 13
    QString componente;  // COMPONENTE as stored
    QString grupo;       // GRUPO, 5
    QString unid;        // UNID, the register unit, 4
    QString controlada;  // CONTROLADA, 3
    double fatorCorrecao = 0;
    QString dcb;
    QString lista;

    // Controlled when CONTROLADA starts with "S" in either letter case.
    bool controlled() const;
};

// The register, conversion and laboratory look-ups of one balance run, and
// the transaction its queries read in. Each statement is prepared once; a
// key already read in this run is answered from what was read, so the data
// left are those of one query per look-up.
class Lookups {
public:
    explicit Lookups(data::Connection& connection);

    // Runs a query of the run. All of them share one read-committed
    // transaction, so each sees what is committed when it runs, as in a
    // transaction of its own, but without a commit each: where forced writes
    // are on, a commit is a wait for the disk.
    data::ResultRows read(data::Statement& statement, const QList<data::Value>& params = {});

    // The register row of a description: the first row, in CODIGO order,
    // whose COMPONENTE, upper-cased a to z, equals `description` upper-cased
    // a to z; the same answer on a database of character set NONE or WIN1252.
    std::optional<Componente> byDescription(const QString& description);

    // A description that more than one register row answers, and the codes
    // of those rows, the one taken first.
    struct Ambiguity {
        QString description;
        QStringList codes;
    };
    const QList<Ambiguity>& ambiguities() const { return ambiguities_; }

    // The register row whose CODIGO equals `code` exactly.
    std::optional<Componente> byCode(const QString& code);

    double Divisor_Conversao(const QString& unidOrig, const QString& unidDest);
    // A quantity converted as every phase converts it: divided by the divisor
    // of (unidOrig, unidDest) when the units differ and the divisor is not 0.
    double converter(double quantidade, const QString& unidOrig, const QString& unidDest);
    QString Laboratorio_Loja(const QString& loja);

private:
    data::Connection& connection_;
    std::optional<data::Transaction> reading_;
    data::Statement byDescription_, byCode_;
    QHash<QString, std::optional<Componente>> descriptions_, codes_;
    QHash<std::pair<QString, QString>, double> divisors_;
    QHash<QString, QString> laboratories_;
    QList<Ambiguity> ambiguities_;
};

}  // namespace quenzo::balance
