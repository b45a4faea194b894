#include "balance/phases.h"
#include "balance/quantities.h"
#include "balance/runstate.h"
#include "balance/storequeries.h"

#include "data/datamodules.h"
#include "data/dberror.h"
#include "platform/messages.h"
#include "reports/reportroutines.h"

#include <QSet>

namespace quenzo::balance {

namespace {

using data::Decimal;

constexpr int kScale = 6;  // the ledger's quantities

// Lists whose exits the form shows as not psychotropic, letter case included.
bool nonPsychotropic(const QString& lista) {
    static const QStringList lists{"C1", "C2", "C3", "C4", "C5", "Ad"};
    return lists.contains(lista);
}

// A number as the form writes it: four decimals and the decimal comma. One
// the 15 characters of the column cannot hold fails the line: cut, it
// would be another number.
QString formatted(const Decimal& value) {
    QString text = value.withScale(4).toString();
    text.replace(u'.', u',');
    if (text.size() > 15) throw Error(QStringLiteral("a quantidade %1 não cabe nas 15 posições da coluna").arg(text));
    return text;
}

bool below(const Decimal& value, const Decimal& least) { return value.withScale(kScale).units < least.withScale(kScale).units; }

// "Zero" below `least`, negative values included.
QString quantityText(const Decimal& value, const Decimal& least) { return below(value, least) ? QStringLiteral("Zero") : formatted(value); }

const Decimal kTenThousandth{1, 4}, kThousandth{1, 3};

// A value of `mascara`'s decimals as a decimal of 4 places.
Decimal rounded(QStringView mascara, const Decimal& value) {
    return Decimal::fromDouble(Arredondar_Qde(mascara, value.toDouble()), 4);
}

Decimal plus(const Decimal& a, const Decimal& b) { return {a.withScale(4).units + b.withScale(4).units, 4}; }
Decimal minus(const Decimal& a, const Decimal& b) { return {a.withScale(4).units - b.withScale(4).units, 4}; }

// One substance's figures, summed exactly as the ledger stores them.
struct Totals {
    Decimal opening{0, kScale}, entries{0, kScale}, exits{0, kScale}, losses{0, kScale};
};

void addTo(Decimal& sum, const data::Value& value) { sum.units += value.toDecimal(kScale).units; }

// The substances the form leaves out, each once in ledger order, for the
// consistency panel.
class LeftOut {
public:
    void add(const QString& name, const QString& why) {
        if (names_.contains(name)) return;
        names_.insert(name);
        lines_ << (name.isEmpty() ? QStringLiteral("(sem descrição)") : name) + QStringLiteral(" - ") + why;
    }
    // Shown with the panel: the pharmacist must see what the form does not hold.
    void show(platform::RoutineView& view) const {
        if (lines_.isEmpty()) return;
        view.addConsistencyLine({});
        view.addConsistencyLine(QStringLiteral("   NÃO INCLUÍDOS NO BALANÇO"));
        view.addConsistencyLine(QStringLiteral("   ") + QString(34, u'-'));
        for (const QString& line : lines_) view.addConsistencyLine(line);
        view.showConsistency();
    }

private:
    QSet<QString> names_;
    QStringList lines_;
};

// Appends and posts the balance line of one substance; a line the table
// does not take is told to the user and dropped.
void writeLine(RunState& s, const QString& name, const QString& unit, const Componente& reg, const Totals& t, LeftOut& leftOut) {
    data::ResultSet& lines = s.dm.BSPOES;
    try {
        lines.append();
        lines.setValue(u"DCB", reg.dcb.left(13));
        lines.setValue(u"COMPONENTE", name);
        lines.setValue(u"UNIDADE", unit);
        lines.setValue(u"ESTOQUEINICIAL", quantityText(t.opening, kTenThousandth));
        lines.setValue(u"QDEENTRADA", quantityText(t.entries, kTenThousandth));
        lines.setValue(u"QDESAIDA", quantityText(t.exits, kTenThousandth));
        try {
            const QString exits = quantityText(t.exits, kThousandth);
            const bool npsic = nonPsychotropic(reg.lista);
            lines.setValue(u"QDESAIDANPSIC", npsic ? exits : QStringLiteral("Zero"));
            lines.setValue(u"QDESAIDAPSIC", npsic ? QStringLiteral("Zero") : exits);
        } catch (const Error& e) {
            platform::showMessage(QStringLiteral("Erro o inserir a qde. nas listas.\r\nComponente: %1\r\nClasse: %2\r\nErro: %3")
                                      .arg(name, e.className(), e.message()),
                                  {}, platform::Icon::Error);
        }
        lines.setValue(u"QDEPERDAS", quantityText(t.losses, kThousandth));
        // Counted differences in QDE do not enter the closing stock; it is
        // tested with the opening stock at 3 decimals and written with it at 4.
        const Decimal movements = minus(minus(rounded(u"0.0000", t.entries), rounded(u"0.0000", t.exits)), rounded(u"0.0000", t.losses));
        const Decimal closing = plus(rounded(u"0.0000", t.opening), movements);
        const Decimal tested = plus(rounded(u"0.000", t.opening), movements);
        lines.setValue(u"ESTOQUEFINAL", below(tested, kThousandth) ? QStringLiteral("Zero") : formatted(closing));
        lines.post();
    } catch (const Error& e) {
        if (data::connectionLost(e)) throw;
        platform::showMessage(QStringLiteral("Não foi possível salvar as informações na tabela BSPOES\r\nClasse: %1\r\nErro: %2")
                                  .arg(e.className(), e.message()),
                              {}, platform::Icon::Error);
        // Read again without the refused line, so that it is not written
        // with the next one.
        lines.close();
        lines.open();
        leftOut.add(name, QStringLiteral("a linha não pôde ser gravada"));
    }
}

void dispatch(RunState& s) {
    data::ResultSet& lines = s.dm.BSPOES;
    // The form kind as the establishment editor stores it and derives the
    // period from: exactly "Anual" is a year, anything else a quarter.
    const bool annual = s.formKind == u"Anual";
    if (lines.isEmpty()) {
        if (annual) platform::showMessage(QStringLiteral("Não há movimentação no ano."), QStringLiteral("Atenção!"));
        else platform::showMessage(QStringLiteral("Não há movimentação no ") + s.quarter + QStringLiteral(" trimestre."));
        return;
    }
    reports::abrirObservacoes(s.ctx);
    s.ctx.reports.run(annual ? reports::rvprjctBSPOESAn : reports::rvprjctBSPOESt, QStringLiteral("Report1"));
}

// A description that several register rows answer goes into the balance
// under the first code; the pharmacist must know which one, and that the
// register needs correcting.
void showAmbiguities(RunState& s) {
    const QList<Lookups::Ambiguity>& ambiguities = s.lookups.ambiguities();
    if (ambiguities.isEmpty()) return;
    s.view.addConsistencyLine({});
    s.view.addConsistencyLine(QStringLiteral("   DESCRIÇÕES REPETIDAS"));
    s.view.addConsistencyLine(QStringLiteral("   NO CADASTRO DE COMPONENTES"));
    s.view.addConsistencyLine(QStringLiteral("   ") + QString(34, u'-'));
    for (const Lookups::Ambiguity& a : ambiguities)
        s.view.addConsistencyLine(a.description + QStringLiteral(" - códigos ") + a.codes.join(QStringLiteral(", ")) +
                                  QStringLiteral(": usado o código ") + a.codes.first());
    s.view.showConsistency();
}

}  // namespace

void balanceLines(RunState& s) {
    s.dm.sqlcon1.execute(QStringLiteral("DELETE FROM BSPOES WHERE LOJA = ?"), {s.loja});
    openStoreLines(s.dm.BSPOES, s.loja);
    data::ResultSet& ledger = s.dm.EstDet;
    openStoreLedger(ledger, s.loja);

    // One line per run of equal names whose substance the register holds
    // as controlled, found by the name upper-cased a to z.
    LeftOut leftOut;
    ledger.first();
    while (!ledger.eof()) {
        const QString name = ledger.asString(u"COMPONENTE").left(40);
        const QString unit = ledger.asString(u"UNIDADE").left(4);
        const std::optional<Componente> reg = s.lookups.byDescription(name);
        if (!reg || !reg->controlled()) {
            if (!reg) leftOut.add(name, QStringLiteral("não está no cadastro de componentes (código ") + ledger.asString(u"CODIGO") + u')');
            ledger.next();
        } else {
            Totals t;
            t.opening = ledger.value(u"SALDOANTERIOR").toDecimal(kScale);
            while (!ledger.eof() && ledger.asString(u"COMPONENTE") == name) {
                addTo(t.entries, ledger.value(u"QDEENTRADA"));
                addTo(t.exits, ledger.value(u"QDESAIDA"));
                addTo(t.losses, ledger.value(u"QDEPERDA"));
                ledger.next();
            }
            writeLine(s, name, unit, *reg, t, leftOut);
        }
        s.view.processPendingEvents();
    }
    leftOut.show(s.view);
    showAmbiguities(s);

    openStoreLines(s.dm.BSPOES, s.loja);
    // The store's rows are all written: another run may start while the
    // report is read.
    s.storeLock.reset();
    // Stays open for the report's header, and after it.
    openEstablishment(s.dm.DadosGer, s.loja);
    dispatch(s);

    for (data::ResultSet* r : {&s.dm.BSPOES, &s.dm.EstDet, &s.dm.Componen, &s.dm.cdsPedidos, &s.dm.cdsPediform, &s.dm.cdsCompedid,
                               &s.dm.cdsEntregar, &s.dm.cdsItens, &s.dm.qryEstDet, &s.dm.qryPerdas, &s.dm.qryAquisicoes})
        r->close();
    data::ResultSet& periodo = s.ctx.dm2.Periodo;
    periodo.cancel();
    periodo.close();
    s.view.hidePeriodPanel();
}

}  // namespace quenzo::balance
