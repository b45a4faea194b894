#include "routines/layoutconnections.h"

#include "data/datamodules.h"
#include "data/tables.h"

namespace quenzo::routines {

LayoutConnections::LayoutConnections(data::SuiteData& dm, data::WorkAreaData& dm2) {
    auto connect = [this](const QString& name, data::ResultSet& resultSet, const data::TableDef* table = nullptr) {
        sources_.push_back(std::make_unique<reports::ResultSetSource>(resultSet, table));
        connections_.add(name, *sources_.back());
    };
    connect(QStringLiteral("rvdsDadosGer"), dm.establishment);
    // A cache over a plain query has no table of its own; its query reads BSPOAQUI.
    connect(QStringLiteral("rvdsBSPOAqui"), dm.acquisitionsCache, &data::table(u"BSPOAQUI"));
    connect(QStringLiteral("rvdsBSPOES"), dm.balanceLines);
    connect(QStringLiteral("rvdsEstDet"), dm.ledger);
    connect(QStringLiteral("rvdsBSPOOBS"), dm.observations);
    connect(QStringLiteral("rvdsPeriodo"), dm2.period);
}

LayoutConnections::~LayoutConnections() = default;

}  // namespace quenzo::routines
