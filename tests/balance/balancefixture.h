#pragma once

#include "routines/suitedata.h"
#include "platform/messages.h"
#include "routines/routinecontext.h"
#include "settings/runvalues.h"
#include "suiteof.h"
#include "support/recordingview.h"

#include <QDate>
#include <QDateTime>
#include <QStringList>

#include <functional>

namespace quenzo::test {

inline const QString kLoja = QStringLiteral("12345678000199");
inline const QString kOtherLoja = QStringLiteral("99999999000100");
inline const QDate kStart(2024, 1, 1), kEnd(2024, 3, 31);
// The first lines of the consistency panel, as every run writes them.
inline const QStringList kHeader = {QStringLiteral("   DESCRIÇÕES NÃO ENCONTRADAS"), QStringLiteral("   NO CADASTRO DE COMPONENTES"),
                                    QStringLiteral("   ----------------------------------")};

// The register and conversions every scenario shares, with the store's
// establishment record (quarterly, first quarter) and laboratory unless a
// scenario leaves them out.
Fill balanceBase(bool establishment = true, bool laboratory = true);

TableRows pedidos(const QList<QList<data::Value>>& rows);
TableRows pediform(const QList<QList<data::Value>>& rows);
TableRows compedid(const QList<QList<data::Value>>& rows);
TableRows itens(const QList<QList<data::Value>>& rows);
TableRows nfiscal(const QList<QList<data::Value>>& rows);
TableRows compras(const QList<QList<data::Value>>& rows);
TableRows perdas(const QList<QList<data::Value>>& rows);
// The store's stock counts: DATABALANCO, CODIGO, QDE, UNID; and the count
// dates they need in DATASBAL.
Fill stockCounts(const QList<QList<data::Value>>& rows);

QDateTime at(const QDate& d, int h, int m = 0);

// A scenario's movements, each on an order or invoice of its own, and its
// stock counts. Exits are taken after the version cut-over, in grams.
class Scenario {
public:
    Scenario& dispense(const QDate& d, const QString& substance, double quantity, const QString& unit = QStringLiteral("G")) {
        ++n_;
        fill_ << pedidos({{"01", n_, d, QTime(16, 0), "PEDIDO", "LAB1"}}) << pediform({{"01", n_, 1, 0, nullptr, 1, 1}})
              << compedid({{"01", n_, 1, 1, substance, unit, quantity, nullptr, nullptr}});
        return *this;
    }
    Scenario& purchase(const QDate& d, const QString& code, const QString& substance, double quantity) {
        ++n_;
        const QString nf = QStringLiteral("NF%1").arg(n_);
        fill_ << nfiscal({{"01", n_, d, nf, "F1", d}}) << compras({{"01", n_, d, nf, "F1", substance, code, "FORN", "L1", quantity, "G"}});
        return *this;
    }
    Scenario& loss(const QDate& d, const QString& substance, double quantity) {
        ++n_;
        fill_ << perdas({{"01", n_, at(d, 10), substance, quantity, "G", "Perda", "LAB1"}});
        return *this;
    }
    Scenario& rows(const Fill& more) {  // any other rows
        fill_ += more;
        return *this;
    }
    Scenario& count(const QDate& d, const QString& code, const data::Value& quantity, const QString& unit = QStringLiteral("G")) {
        counts_.append({d, code, quantity, unit});
        return *this;
    }
    Scenario& registered(const QList<data::Value>& row) {  // CODIGO, COMPONENTE, UNID, CONTROLADA, DCB, LISTA
        fill_ << TableRows{"COMPONEN", {"CODIGO", "COMPONENTE", "UNID", "CONTROLADA", "DCB", "LISTA"}, {row}};
        return *this;
    }
    // With the register, conversions and laboratories every scenario
    // shares, and the establishment record unless left out.
    Fill fill(bool establishment = true) const { return balanceBase(establishment) + fill_ + stockCounts(counts_); }

private:
    Fill fill_;
    QList<QList<data::Value>> counts_;
    int n_ = 0;
};

// A recording view that also keeps every gauge the routine set up: its
// maximum and the last position written to it.
class GaugeView : public RecordingView {
public:
    struct Gauge {
        int maximum = 0;
        int last = 0;
        bool operator==(const Gauge&) const = default;
    };
    void setProgressMaximum(int maximum) override {
        RecordingView::setProgressMaximum(maximum);
        gauges.append({maximum, 0});
    }
    void setProgressPosition(int position) override {
        RecordingView::setProgressPosition(position);
        if (!gauges.isEmpty()) gauges.last().last = position;
    }
    void processPendingEvents() override {
        RecordingView::processPendingEvents();
        if (onPump) onPump();
    }
    QList<Gauge> gauges;
    // Called wherever the routine lets the window handle its events, for a
    // test to look at the database in the middle of a run.
    std::function<void()> onPump;
};

// One balance run of the store on fresh databases, with all it shows and
// every report it runs recorded.
struct BalanceRun {
    explicit BalanceRun(const Fill& fill, const QString& charset = QStringLiteral("WIN1252"),
                        const Fill& period = {{"PERIODO", {"DATAINICIAL", "DATAFINAL"}, {{kStart, kEnd}}}});

    void go();

    // The ledger rows of a store in the order they were written, each as
    // its values joined by " | ".
    QStringList ledger(const QString& columns, const QString& loja = kLoja) const;
    // Rows of any query, numbers without their trailing zeros ("7.5", "-0.5", "10").
    QStringList rows(const QString& sql, const QList<data::Value>& params = {}) const;
    // The store's ledger rows in the order the run walks them.
    QStringList walked(const QString& columns) const;
    // The store's balance lines by COMPONENTE.
    QStringList lines(const QString& columns) const;
    void execute(const QString& sql) const;

    TestDatabase db, work;
    RunValues run;
    routines::SuiteData suite{run.loja};
    routines::WorkAreaData workArea;
    GaugeView view;
    RecordingReports reports;
    platform::RecordingMessageSink sink;
    platform::ScopedMessageSink scope;
    RoutineContext ctx{run, suite, workArea, view, reports};
};

}  // namespace quenzo::test
