#pragma once

#include "data/connection.h"
#include "data/resultset.h"

namespace quenzo::data {

// The main connection to the suite database and every result set on it,
// with their rules. `lojaAtual` is the run's store code, read each time a
// new row is started.
class TDM {
public:
    explicit TDM(const QString& lojaAtual);
    TDM(const TDM&) = delete;
    TDM& operator=(const TDM&) = delete;

    Connection sqlcon1;

    ResultSet EstDet, BSPOES, DadosGer, Estacoes, Usuarios, BSPOAqui, ObsBSPO;

    // Read-only queries, and the two caches over them that reports read.
    ResultSet qryAquisicoes, qryDadosGer;
    ResultSet qryBSPOAqui, qry_DadosGer;

private:
    const QString& lojaAtual_;
};

// The work-area connection of the station and the reporting period on it.
class TDM2 {
public:
    TDM2();
    TDM2(const TDM2&) = delete;
    TDM2& operator=(const TDM2&) = delete;

    Connection SQLConnection1;
    ResultSet Periodo;
};

// Opens `dadosGer` (DadosGer, or a plain query over DADOSGER) on the
// establishment record of the store `loja`, its one row or none. It is
// closed first: a change not yet posted is dropped.
void openEstablishmentRecord(ResultSet& dadosGer, const QString& loja);

}  // namespace quenzo::data
