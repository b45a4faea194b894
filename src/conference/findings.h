#pragma once

#include <QDate>
#include <QSet>
#include <QString>
#include <QStringList>

#include <vector>

namespace quenzo::conference {

// What the conference reads of a store, as plain rows.

// One ledger row (ESTDET) with what the checks look at.
struct LedgerEntry {
    QString code, substance, unit;
    QDate date;
    QString memo, direction;
    double quantity = 0, balanceBefore = 0, balanceAfter = 0;

    bool countAdjustment() const { return direction == u"Z"; }
    bool movement() const { return direction == u"Entrada" || direction == u"Saida"; }
};

// One balance line (BSPOES): a controlled substance of the form.
struct BalanceLine {
    QString dcb, substance, unit;
};

// One line of the acquisitions balance (BSPOAQUI): a purchase on Form III.
struct Acquisition {
    QString substance, unit;
    double purchasedQuantity = 0;
    QString supplierCnpj, supplier, invoiceNumber;
    QDate invoiceDate;
};

struct ConferenceInput {
    QDate start, end;                       // the balance period
    std::vector<LedgerEntry> ledger;        // in the ledger's order
    std::vector<BalanceLine> lines;         // by name
    std::vector<Acquisition> acquisitions;  // by invoice date and name
    QSet<QString> countedAtStart;           // the codes counted on the period's first day
};

// What an inspector would question.

// A product whose running balance goes below zero.
struct NegativeBalance {
    QString substance, unit;
    QDate firstDay;  // of the first row that leaves it below zero
    double lowest = 0;
    QDate lowestDay;  // the first day it is that low
    // The row before that first one (when the product has one), the row, and the next.
    std::vector<LedgerEntry> around;
};

// A count that differs from the stock the ledger worked out.
struct CountDifference {
    QString substance, unit;  // the unit of the row, the register's
    QDate date;               // of the adjustment row: the day before the count
    QString memo;
    double difference = 0;        // counted minus computed
};

// A controlled substance that moved in the period from an opening stock of
// zero because nobody counted it on the first day.
struct UncountedAtStart {
    QString substance, unit, code;
    QDate firstMovement;
    int movements = 0;
};

// A controlled substance of the form without a DCB.
struct WithoutDcb {
    QString substance, unit;
};

// A DCB the form gives to substances of different units.
struct DcbOfSeveralUnits {
    QString dcb;
    std::vector<BalanceLine> lines;  // every line of the DCB
};

struct Findings {
    std::vector<NegativeBalance> negativeBalances;      // in the ledger's order
    std::vector<CountDifference> countDifferences;      // largest difference first
    std::vector<UncountedAtStart> uncountedAtStart;     // in the ledger's order
    std::vector<WithoutDcb> withoutDcb;                 // by name
    std::vector<DcbOfSeveralUnits> dcbsOfSeveralUnits;  // by DCB
    std::vector<Acquisition> suppliersWithoutCnpj;      // as Form III lists them

    bool empty() const {
        return negativeBalances.empty() && countDifferences.empty() && uncountedAtStart.empty() && withoutDcb.empty() &&
               dcbsOfSeveralUnits.empty() && suppliersWithoutCnpj.empty();
    }
    // The ledger names the findings are about, once each, in the ledger's order.
    QStringList substances(const std::vector<LedgerEntry>& ledger) const;
};

// Each check on its own. Products are runs of ledger rows whose names differ
// at most by trailing blanks, as the server orders and the balance sums them.
std::vector<NegativeBalance> negativeBalances(const std::vector<LedgerEntry>& ledger);
// Adjustments whose count matched the ledger are no finding.
std::vector<CountDifference> countDifferences(const std::vector<LedgerEntry>& ledger);
// A product is counted at the start when a count of the first day has the
// code of one of its rows, as the balance takes its opening stock.
std::vector<UncountedAtStart> uncountedAtStart(const std::vector<LedgerEntry>& ledger, const std::vector<BalanceLine>& lines,
                                               const QSet<QString>& countedAtStart);
std::vector<WithoutDcb> withoutDcb(const std::vector<BalanceLine>& lines);
// Units compared as the form shows them to a reader: blanks and letter case aside.
std::vector<DcbOfSeveralUnits> dcbsOfSeveralUnits(const std::vector<BalanceLine>& lines);
std::vector<Acquisition> suppliersWithoutCnpj(const std::vector<Acquisition>& acquisitions);

Findings check(const ConferenceInput& input);

// The findings as the terminal and the consistency panel print them: a
// heading per kind found, one line per finding.
QStringList findingLines(const Findings& findings);

// A product's running balance over the period, for its chart: the opening
// balance on the first day, every row's closing balance on its day, and the
// last one again on the period's last day; counts marked.
struct BalancePoint {
    QDate day;
    double balance = 0;
    bool counted = false;
};
std::vector<BalancePoint> runningBalance(const ConferenceInput& input, const QString& substance);

}  // namespace quenzo::conference
