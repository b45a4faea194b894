/*
 * Fills a ConferenceInput for one store: the period bounds, then the ledger, balance lines and
 * acquisitions from three queries filtered by LOJA, then the codes of the first day's counts. Each
 * query loop maps result columns by position onto the struct's members, so a column list and its
 * struct must change together.
 */
#include "conference/conferencereader.h"

#include "balance/ledger.h"
#include "balance/reading.h"

namespace quenzo::conference {

ConferenceInput readConference(routines::Reader& reader, const QString& loja, const routines::StoredPeriod& period) {
    ConferenceInput input;
    input.start = period.start;
    input.end = period.end;
    // The ledger is ordered by balance::ledgerOrderBy() so that rows of one product come out
    // adjacent; the checks in findings.cpp group products by runs of consecutive rows and depend
    // on that grouping.
    for (const data::Row& r :
         reader.read(QStringLiteral("Select CODIGO, COMPONENTE, UNIDADE, DATA, HISTORICO, ENTRADASAIDA, QDE, SALDOANTERIOR, SALDOFINAL "
                                    "from ESTDET where LOJA = ? order by ") +
                         balance::ledgerOrderBy(),
                     {loja})
             .rows)
        input.ledger.push_back({r[0].toString(), r[1].toString(), r[2].toString(), r[3].toDate(), r[4].toString(), r[5].toString(),
                                r[6].toDouble(), r[7].toDouble(), r[8].toDouble()});
    for (const data::Row& r :
         reader.read(QStringLiteral("Select DCB, COMPONENTE, UNIDADE from BSPOES where LOJA = ? order by COMPONENTE"), {loja}).rows)
        input.lines.push_back({r[0].toString(), r[1].toString(), r[2].toString()});
    for (const data::Row& r : reader.read(QStringLiteral("Select COMPONENTE, UNIDADE, QDECOMPRADA, CNPJFORNECEDOR, FORNECEDOR, NOTAFISCAL, "
                                                         "DATANF from BSPOAQUI where LOJA = ? order by DATANF, COMPONENTE"),
                                          {loja})
                                  .rows)
        input.acquisitions.push_back(
            {r[0].toString(), r[1].toString(), r[2].toDouble(), r[3].toString(), r[4].toString(), r[5].toString(), r[6].toDate()});
    // Only the codes are kept: a product counts as counted at the start when any of its ledger
    // rows carries one of these codes.
    for (const balance::StockCount& c : balance::countsAtStart(reader, loja, period.start)) input.countedAtStart.insert(c.code);
    return input;
}

}  // namespace quenzo::conference
