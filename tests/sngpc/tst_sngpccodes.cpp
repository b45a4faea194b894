// The SNGPC code lists and identifiers from the suite's texts, the units and
// the quantities of a formula, and the windows of the movement files: each a
// table.

#include "sngpc/codes.h"
#include "sngpc/identifiers.h"
#include "sngpc/units.h"
#include "sngpc/windows.h"

#include <QHash>
#include <QTest>

using namespace quenzo;
using namespace quenzo::sngpc;

namespace {

// Turns a table's literal text into a decimal by dereferencing the parse result directly, so every
// text passed here must be one that data::Decimal::parse accepts.
data::Decimal dec(const QString& text) { return *data::Decimal::parse(text); }

// The conversions of a suite (CONVUNID): a quantity in the second unit is
// the quantity in the first divided by the divisor.
std::optional<double> conversions(const QString& from, const QString& to) {
    // Built once, on the first call, and keyed "FROM>TO"; dividing by the divisor gives the
    // quantity in the second unit. For example, GOTA>ML at 20 turns 40 drops into 2 mL, and AMP>MG
    // at 0.02 turns 3 ampoules into 150 mg. PT agrees with itself: 2/0.01 = 200 g and 2/0.00001 =
    // 200000 mg = 200 g. SC does not: 1/0.5 = 2 g, but 1/0.0006 ≈ 1666.67 mg ≈ 1.67 g.
    static const QHash<QString, double> table = {
        {QStringLiteral("GOTA>ML"), 20},   // 20 drops a millilitre
        {QStringLiteral("AMP>MG"), 0.02},  // 50 mg an ampoule
        {QStringLiteral("CX>UN"), 0},      // held with a divisor of 0
        {QStringLiteral("FR>G"), 0.01},    // a flask in grams and in millilitres
        {QStringLiteral("FR>ML"), 0.01},
        {QStringLiteral("PT>G"), 0.01},    // 100 g a pot, twice, in agreement
        {QStringLiteral("PT>MG"), 0.00001},
        {QStringLiteral("SC>G"), 0.5},     // a sachet of 2 g, or of 1.67 g
        {QStringLiteral("SC>MG"), 0.0006},
    };
    // The composed key has to match exactly and case-sensitively, so any folding of case before
    // the lookup is the caller's job.
    const auto found = table.constFind(from + u'>' + to);
    // A pair that is not in the table gives no value, which differs from CX>UN: that pair is found
    // and returns a divisor of 0.
    if (found == table.cend()) return std::nullopt;
    return *found;
}

// Rescales to 6 decimals before turning the value into text, so that results can be compared with
// fixed strings. An empty result prints as "none", the text that arithmetic expects when a
// quotient, product or division fails.
QString shown(const std::optional<data::Decimal>& d) { return d ? d->withScale(6).toString() : QStringLiteral("none"); }

QString shown(const Quantity& q) {
    // Prints the amount at 6 decimals, a blank, and then the unit's name, or "none" when the unit
    // has no value, e.g. 30 mg gives "0.030000 g".
    return q.amount.withScale(6).toString() + u' ' + (q.unit.value ? unitName(*q.unit.value) : QStringLiteral("none"));
}

// Casts the enumerator to int and maps an empty optional to 0. Because of this, the tables cannot
// tell "none" apart from an enumerator whose value is 0.
template <typename T>
int codeOf(const std::optional<T>& v) { return v ? static_cast<int>(*v) : 0; }

// Each window prints as its ISO start and end joined by '/', in the order the vector holds them.
QStringList shown(const std::vector<Window>& windows) {
    QStringList out;
    for (const Window& w : windows) out << w.start.toString(Qt::ISODate) + u'/' + w.end.toString(Qt::ISODate);
    return out;
}

}  // namespace

// Each test slot pairs with a _data slot of the same name, and QTest runs the slot once for every
// row that the _data slot adds.
class TstSngpcCodes : public QObject {
    Q_OBJECT

private slots:
    // ---- Identifiers

    void checkDigits_data() {
        // Every row checks both validators, so a string of CPF length must fail as a CNPJ and a
        // string of CNPJ length must fail as a CPF.
        QTest::addColumn<QString>("digits");
        QTest::addColumn<bool>("cpf");
        QTest::addColumn<bool>("cnpj");
        QTest::newRow("CPF") << "52998224725" << true << false;
        QTest::newRow("another CPF") << "12345678909" << true << false;
        QTest::newRow("CPF, first digit wrong") << "52998224735" << false << false;
        QTest::newRow("CPF, second digit wrong") << "52998224724" << false << false;
        // A string made of one repeated digit is expected to be rejected whatever its check digits
        // would give.
        QTest::newRow("CPF of one repeated digit") << "11111111111" << false << false;
        QTest::newRow("CPF of zeros") << "00000000000" << false << false;
        QTest::newRow("CPF of 10 digits") << "5299822472" << false << false;
        // The validators take only bare digits; stripping punctuation is left to digitsOnly, which
        // the stored rows cover.
        QTest::newRow("CPF with punctuation") << "529.982.247-25" << false << false;
        QTest::newRow("CNPJ") << "12345678000195" << false << true;
        QTest::newRow("another CNPJ") << "11222333000181" << false << true;
        QTest::newRow("CNPJ, first digit wrong") << "11222333000191" << false << false;
        QTest::newRow("CNPJ, second digit wrong") << "11222333000182" << false << false;
        QTest::newRow("CNPJ of one repeated digit") << "11111111111111" << false << false;
        QTest::newRow("CNPJ of zeros") << "00000000000000" << false << false;
        QTest::newRow("CNPJ of 13 digits") << "1234567800019" << false << false;
        QTest::newRow("empty") << "" << false << false;
    }
    void checkDigits() {
        QFETCH(QString, digits);
        QFETCH(bool, cpf);
        QFETCH(bool, cnpj);
        // Both comparisons run on the same input, so one row pins down the verdict of each
        // validator.
        QCOMPARE(validCpf(digits), cpf);
        QCOMPARE(validCnpj(digits), cnpj);
    }

    void stored_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("digits");
        QTest::addColumn<QString>("invoice");
        // digitsOnly drops the punctuation and the surrounding blanks here, yet the "letters stay"
        // row shows that a text holding letters comes back whole, blank included.
        QTest::newRow("CNPJ with punctuation") << "12.345.678/0001-95" << "12345678000195" << "12345678000195";
        QTest::newRow("CPF with blanks") << " 529.982.247-25 " << "52998224725" << "52998224725";
        // Here digitsOnly keeps the leading zero, while invoiceNumber drops it; the two functions
        // disagree on purpose for this input.
        QTest::newRow("DCB with its zero") << "02236" << "02236" << "2236";
        QTest::newRow("invoice with zeros") << "000123" << "000123" << "123";
        // invoiceNumber strips leading zeros but leaves one "0" when the whole text is zeros, so
        // it never returns an empty string for zero input.
        QTest::newRow("invoice of zeros") << "0000" << "0000" << "0";
        QTest::newRow("letters stay") << "NF 20" << "NF 20" << "NF 20";
        QTest::newRow("empty") << "" << "" << "";
    }
    void stored() {
        QFETCH(QString, stored);
        QFETCH(QString, digits);
        QFETCH(QString, invoice);
        QCOMPARE(digitsOnly(stored), digits);
        QCOMPARE(invoiceNumber(stored), invoice);
    }

    // ---- Prescriptions

    void prescriptionOfList_data() {
        QTest::addColumn<QString>("list");
        // The codes are compared as ints through codeOf.
        QTest::addColumn<int>("type");  // 0: none
        QTest::newRow("A1") << "A1" << 4;
        // Lower case, a hyphen and surrounding blanks are all tolerated in the list name; " A-3 "
        // gives the same type as "A1".
        QTest::newRow("a2") << "a2" << 4;
        QTest::newRow("A-3 with blanks") << " A-3 " << 4;
        QTest::newRow("B1") << "B1" << 2;
        QTest::newRow("B2") << "B2" << 2;
        QTest::newRow("C1") << "C1" << 1;
        QTest::newRow("C2") << "C2" << 3;
        QTest::newRow("C3") << "c3" << 3;
        QTest::newRow("C4") << "C4" << 1;
        QTest::newRow("C5") << "C5" << 1;
        // A "Lista " prefix in front of the name is accepted.
        QTest::newRow("Lista C1") << "Lista C1" << 1;
        // B3 and D1 are not among the listed names and give no type.
        QTest::newRow("B3 is no list") << "B3" << 0;
        QTest::newRow("D1 needs none of these") << "D1" << 0;
        QTest::newRow("empty") << "" << 0;
    }
    void prescriptionOfList() {
        QFETCH(QString, list);
        QFETCH(int, type);
        QCOMPARE(codeOf(prescriptionTypeOfList(list)), type);
    }

    // Reads the register's TIPORECEITA text, which may be a letter, a colour, an abbreviation, a
    // list name or the bare code itself ("3" gives 3).
    void prescriptionOfRegister_data() {
        QTest::addColumn<QString>("tipoReceita");
        QTest::addColumn<int>("type");
        QTest::newRow("A") << "A" << 4;
        QTest::newRow("notif. A") << "notif. A" << 4;
        QTest::newRow("amarela") << "Amarela" << 4;
        QTest::newRow("NRB") << "NRB" << 2;
        QTest::newRow("azul") << "azul" << 2;
        QTest::newRow("a list") << "B1" << 2;
        QTest::newRow("the code") << "3" << 3;
        QTest::newRow("especial") << "ESPECIAL" << 3;
        QTest::newRow("RCE") << "RCE" << 1;
        QTest::newRow("2 vias") << "2 VIAS" << 1;
        // ANTIMICROB gives 5, a type that none of the list rows above produce.
        QTest::newRow("antimicrobiano") << "ANTIMICROB" << 5;
        // "C" and "BRANCA" each fit more than one type, so they give none rather than a guess.
        QTest::newRow("C names two kinds") << "C" << 0;
        QTest::newRow("branca names two kinds") << "BRANCA" << 0;
        QTest::newRow("empty") << "" << 0;
    }
    void prescriptionOfRegister() {
        QFETCH(QString, tipoReceita);
        QFETCH(int, type);
        QCOMPARE(codeOf(prescriptionTypeOfRegister(tipoReceita)), type);
    }

    // A formula's prescription: the strictest its ingredients need; the
    // register's own type before the list; none when one is unknown.
    void formulaPrescription_data() {
        // Each component is encoded as "TIPORECEITA|LISTA", and an empty side means that field is
        // absent.
        QTest::addColumn<QStringList>("components");  // "TIPORECEITA|LISTA"
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("notification");
        QTest::newRow("one B1") << QStringList{"|B1"} << 2 << "lista B1" << true;
        QTest::newRow("C1 and B1: B") << QStringList{"|C1", "|B1"} << 2 << "listas C1, B1" << true;
        QTest::newRow("A3, B2 and C2: A") << QStringList{"|A3", "|B2", "|C2"} << 4 << "listas A3, B2, C2" << true;
        QTest::newRow("C2 and C1: notificação especial") << QStringList{"|C2", "|C1"} << 3 << "listas C2, C1" << true;
        // A repeated list is named once, in the order of its first appearance: C1, C5, C1 is
        // stored as "listas C1, C5". One list uses the singular "lista".
        QTest::newRow("C1 and C5: 2 vias") << QStringList{"|C1", "|C5", "|C1"} << 1 << "listas C1, C5" << false;
        // The register's NRA outranks the list's C1, giving 4, yet the stored text still names
        // only the list.
        QTest::newRow("the register's own type first") << QStringList{"NRA|C1"} << 4 << "lista C1" << true;
        // An unrecognised register type falls back to the list, so C2 gives 3.
        QTest::newRow("an unknown register type: the list") << QStringList{"BRANCA|C2"} << 3 << "lista C2" << true;
        // A single component with no list leaves the whole formula without a type, even though B1
        // alone would give 2; its place in the text reads "sem lista".
        QTest::newRow("one without a list") << QStringList{"|B1", "|"} << 0 << "listas B1, sem lista" << false;
        QTest::newRow("a list that needs none") << QStringList{"|D1"} << 0 << "lista D1" << false;
        // An empty formula still gets a stored text, "sem componente controlado".
        QTest::newRow("no controlled ingredient") << QStringList{} << 0 << "sem componente controlado" << false;
    }
    void formulaPrescription() {
        QFETCH(QStringList, components);
        QFETCH(int, type);
        QFETCH(QString, stored);
        QFETCH(bool, notification);
        std::vector<PrescribedComponent> formula;
        // section(u'|', 0, 0) is the text before the first bar and section(u'|', 1) is everything
        // after it, so "|" yields two empty strings.
        for (const QString& c : components) formula.push_back({c.section(u'|', 0, 0), c.section(u'|', 1)});
        const Coded<PrescriptionType> found = formulaPrescriptionType(formula);
        QCOMPARE(codeOf(found.value), type);
        QCOMPARE(found.stored, stored);
        // The && short-circuits, so needsNotificationNumber is never called on an empty type; no
        // type counts as needing no notification. In these rows, types 2, 3 and 4 need one and
        // type 1 does not.
        QCOMPARE(found.value && needsNotificationNumber(*found.value), notification);
    }

    // ---- The prescriber's and the buyer's lists

    void lists_data() {
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("stored");
        // An empty code column means the parser should return nothing, and the test compares the
        // two through value_or(QString()).
        QTest::addColumn<QString>("code");  // empty: none
        QTest::newRow("council CRM") << "council" << "CRM" << "CRM";
        QTest::newRow("council lower case") << "council" << "crm" << "CRM";
        // The council's text loses its case, its blanks and a "-SP" or "/rs" state suffix, and
        // "C.R.O." loses its dots.
        QTest::newRow("council with its state") << "council" << " CRM-SP " << "CRM";
        QTest::newRow("council CRMV") << "council" << "CRMV" << "CRMV";
        QTest::newRow("council CRMV/RS") << "council" << "crmv/rs" << "CRMV";
        QTest::newRow("council CRO") << "council" << "C.R.O." << "CRO";
        QTest::newRow("council CRF") << "council" << "CRF" << "CRF";
        QTest::newRow("council RMS") << "council" << "RMS" << "RMS";
        QTest::newRow("council CRN is no prescriber's") << "council" << "CRN" << "";
        // "CRMX" is rejected, so extra letters joined to a council name do not count as a state.
        QTest::newRow("council CRM with no state") << "council" << "CRMX" << "";
        QTest::newRow("council empty") << "council" << "" << "";
        QTest::newRow("UF") << "uf" << "SP" << "SP";
        QTest::newRow("UF lower case") << "uf" << "rj " << "RJ";
        // A state is accepted as its two letters or as its full name, and accents are ignored, so
        // "PARÁ" gives PA.
        QTest::newRow("UF by name") << "uf" << "São Paulo" << "SP";
        QTest::newRow("UF by name, accent") << "uf" << "PARÁ" << "PA";
        QTest::newRow("UF Mato Grosso do Sul") << "uf" << "Mato Grosso do Sul" << "MS";
        QTest::newRow("UF unknown") << "uf" << "XX" << "";
        QTest::newRow("UF empty") << "uf" << "" << "";
        QTest::newRow("document RG") << "document" << "RG" << "2";
        QTest::newRow("document rg") << "document" << "r.g." << "2";
        QTest::newRow("document carteira de identidade") << "document" << "Carteira de Identidade" << "2";
        // A document type may also be given as its number. A number outside the list, such as "3",
        // gives none, just as CPF and CNH do.
        QTest::newRow("document by code") << "document" << "13" << "13";
        QTest::newRow("document RNE") << "document" << "RNE" << "11";
        QTest::newRow("document passaporte") << "document" << "PASSAPORTE" << "13";
        QTest::newRow("document CTPS") << "document" << "CTPS" << "50";
        QTest::newRow("document certidão") << "document" << "Certidão de Nascimento" << "5";
        QTest::newRow("document CNPJ") << "document" << "CNPJ" << "62";
        QTest::newRow("document CPF is not in the list") << "document" << "CPF" << "";
        QTest::newRow("document CNH is not in the list") << "document" << "CNH" << "";
        QTest::newRow("document code not in the list") << "document" << "3" << "";
        QTest::newRow("document empty") << "document" << "" << "";
        QTest::newRow("issuer SSP") << "issuer" << "SSP" << "SSP";
        QTest::newRow("issuer with its state") << "issuer" << "ssp/mg" << "SSP";
        QTest::newRow("issuer SESP") << "issuer" << "SESP" << "SESP";
        // The issuer, too, loses a state suffix, whether it follows a '/' or a '-'.
        QTest::newRow("issuer CRMV of a state") << "issuer" << "CRMV-SP" << "CRMV";
        QTest::newRow("issuer DETRAN is not in the list") << "issuer" << "DETRAN" << "";
        QTest::newRow("issuer empty") << "issuer" << "" << "";
        QTest::newRow("use 1") << "use" << "1" << "1";
        // "h" and "1" both give use 1, and "V" gives 2.
        QTest::newRow("use H") << "use" << "h" << "1";
        QTest::newRow("use V") << "use" << "V" << "2";
        QTest::newRow("use unknown") << "use" << "X" << "";
        QTest::newRow("use empty") << "use" << "" << "";
        QTest::newRow("prolonged S") << "prolonged" << "S" << "S";
        QTest::newRow("prolonged n") << "prolonged" << "n" << "N";
        QTest::newRow("prolonged unknown") << "prolonged" << "X" << "";
    }
    void lists() {
        QFETCH(QString, list);
        QFETCH(QString, stored);
        QFETCH(QString, code);
        // Stays empty unless the chosen parser returns a value, so a rejected input compares as an
        // empty string.
        std::optional<QString> found;
        if (list == u"council") found = councilOf(stored);
        else if (list == u"uf") found = ufOf(stored);
        else if (list == u"issuer") found = issuerOf(stored);
        else if (list == u"document") {
            // documentTypeOf yields a number, printed as text so it can be compared with the code
            // column.
            if (const auto d = documentTypeOf(stored)) found = QString::number(*d);
        } else if (list == u"use") {
            // useOf yields an enumerator, cast to int before it is printed.
            if (const auto u = useOf(stored)) found = QString::number(int(*u));
        } else if (const auto p = prolongedUseOf(stored)) {
            // Maps the parsed bool back to the "S"/"N" text used by the table.
            found = *p ? QStringLiteral("S") : QStringLiteral("N");
        }
        QCOMPARE(found.value_or(QString()), code);
    }

    // The loss's free text: the one code whose words it holds.
    void lossReasons_data() {
        // Code 0 stands for no match and also for text that matches more than one code.
        QTest::addColumn<QString>("motivo");
        QTest::addColumn<int>("code");
        QTest::newRow("furto") << "FURTO" << 1;
        QTest::newRow("roubo na loja") << "Roubo na loja" << 1;
        QTest::newRow("avaria") << "AVARIA" << 2;
        QTest::newRow("quebra") << "QUEBRA" << 2;
        QTest::newRow("frasco quebrado") << "Frasco quebrado no manuseio" << 2;
        QTest::newRow("derramamento") << "DERRAMAMENTO" << 2;
        QTest::newRow("vencimento") << "VENCIMENTO" << 3;
        QTest::newRow("prazo de validade vencido") << "Prazo de validade vencido" << 3;
        // The truncated word "venc." is still enough to match.
        QTest::newRow("venc., cut") << "venc." << 3;
        QTest::newRow("apreensão pela Visa") << "Apreensão pela VISA" << 4;
        QTest::newRow("perda no processo") << "PERDA NO PROCESSO" << 5;
        QTest::newRow("manipulação") << "Perda na manipulação" << 5;
        QTest::newRow("controle de qualidade") << "Coleta para controle de qualidade" << 6;
        QTest::newRow("amostra CQ") << "AMOSTRA CQ" << 6;
        QTest::newRow("exclusão da Portaria") << "Exclusão da Portaria 344" << 7;
        QTest::newRow("desvio de qualidade") << "Desvio de qualidade" << 8;
        QTest::newRow("contaminação") << "CONTAMINAÇÃO" << 8;
        QTest::newRow("recolhimento do fabricante") << "Recolhimento do fabricante" << 9;
        QTest::newRow("devolução ao fornecedor") << "Devolução ao fornecedor" << 10;
        QTest::newRow("devolução à distribuidora") << "DEVOLUÇÃO À DISTRIBUIDORA" << 10;
        // A bare number, even one padded with blanks, is taken as the code itself, but a number
        // outside the codes ("11") gives 0.
        QTest::newRow("the code") << " 3 " << 3;
        QTest::newRow("the code 10") << "10" << 10;
        QTest::newRow("a number of no code") << "11" << 0;
        // "RECOLHIMENTO" by itself does not settle the reason, so it gives 0.
        QTest::newRow("recolhimento: by whom?") << "RECOLHIMENTO" << 0;
        // "fabricante" and "devolução" each point to a different code (9 and 10), so the text
        // gives 0 instead of picking one.
        QTest::newRow("two codes: fabricante and devolução") << "Devolução ao fabricante" << 0;
        QTest::newRow("two codes: contaminação and controle de qualidade")
            << "Contaminação detectada no controle de qualidade" << 0;
        QTest::newRow("two codes: derramamento and pesagem") << "Derramamento durante a pesagem" << 0;
        QTest::newRow("no code") << "Produto empedrado pela umidade" << 0;
        QTest::newRow("empty") << "" << 0;
    }
    void lossReasons() {
        QFETCH(QString, motivo);
        QFETCH(int, code);
        QCOMPARE(codeOf(lossReasonOf(motivo)), code);
    }

    // ---- Units and quantities

    void units_data() {
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("unit");
        // The expected text has the same shape that shown(Quantity) prints: amount, blank, unit.
        QTest::addColumn<QString>("expected");  // amount at 6 decimals and unit
        QTest::newRow("mg") << "30" << "MG" << "0.030000 g";
        QTest::newRow("mg, lower case") << "30.5" << "mg" << "0.030500 g";
        // 0.0005 mg is 0.0000005 g, and it rounds half up to 0.000001 at 6 decimals, while 0.00049
        // mg is 0.00000049 g and rounds down to 0.
        QTest::newRow("mg, half a millionth of a gram rounds up") << "0.0005" << "MG" << "0.000001 g";
        QTest::newRow("mg, less than half") << "0.00049" << "MG" << "0.000000 g";
        QTest::newRow("mcg") << "250" << "MCG" << "0.000250 g";
        // The micro sign and the Greek mu are both read as micro.
        QTest::newRow("micro sign") << "250" << "\u00B5g" << "0.000250 g";
        QTest::newRow("Greek mu") << "250" << "\u03BCG" << "0.000250 g";
        QTest::newRow("kg") << "2" << "KG" << "2000.000000 g";
        // A trailing dot after the unit is ignored.
        QTest::newRow("g with a dot") << "1.25" << "G." << "1.250000 g";
        QTest::newRow("L") << "1.5" << "L" << "1500.000000 mL";
        QTest::newRow("mL") << "20" << "ML" << "20.000000 mL";
        // UN and UI both land on the unit named U.
        QTest::newRow("UN") << "60" << "UN" << "60.000000 U";
        QTest::newRow("UI") << "1000" << "UI" << "1000.000000 U";
        // GOTA is not a known unit, so the suite's table converts it: 40 / 20 = 2 mL.
        QTest::newRow("drops, through the suite") << "40" << "GOTA" << "2.000000 mL";
        // The conversion chains through mg into grams: 3 / 0.02 = 150 mg = 0.15 g.
        QTest::newRow("ampoules, through mg") << "3" << "AMP" << "0.150000 g";
        QTest::newRow("pots, twice in agreement") << "2" << "PT" << "200.000000 g";
        // When the conversion fails, the amount is kept unchanged and the unit becomes none.
        QTest::newRow("a divisor of 0 converts nothing") << "5" << "CX" << "5.000000 none";
        // FR converts to both grams and millilitres, units of different kinds, so neither is
        // chosen.
        QTest::newRow("grams and millilitres both") << "5" << "FR" << "5.000000 none";
        // SC's two gram routes give 2 g and about 1.67 g; because they disagree, the unit is left
        // as none.
        QTest::newRow("two grams that disagree") << "1" << "SC" << "1.000000 none";
        QTest::newRow("unknown") << "1" << "XYZ" << "1.000000 none";
        QTest::newRow("empty") << "1" << "" << "1.000000 none";
    }
    void units() {
        QFETCH(QString, amount);
        QFETCH(QString, unit);
        QFETCH(QString, expected);
        // Passes conversions as the lookup that quantityIn uses for units it does not know itself.
        const Quantity q = quantityIn(dec(amount), unit, conversions);
        QCOMPARE(shown(q), expected);
        // stored keeps the raw unit text verbatim, in its original case and even when empty.
        QCOMPARE(q.unit.stored, unit);
    }

    void arithmetic() {
        QCOMPARE(shown(quotient(dec("0.6"), dec("30"))), QStringLiteral("0.020000"));
        // 0.5 / 30 = 0.01666…, which rounds up to 0.016667 at 6 decimals.
        QCOMPARE(shown(quotient(dec("0.5"), dec("30"))), QStringLiteral("0.016667"));
        QCOMPARE(shown(quotient(dec("2"), dec("3"))), QStringLiteral("0.666667"));
        // A zero divisor gives no value rather than failing.
        QCOMPARE(shown(quotient(dec("1"), dec("0"))), QStringLiteral("none"));
        QCOMPARE(shown(product(dec("0.002"), dec("60"))), QStringLiteral("0.120000"));
        // 0.0000005 rounds half up to 0.000001 at 6 decimals.
        QCOMPARE(shown(product(dec("0.0000005"), dec("1"))), QStringLiteral("0.000001"));
        // A product this large is expected to give no value.
        QCOMPARE(shown(product(dec("123456789.123456"), dec("10000"))), QStringLiteral("none"));
        QCOMPARE(shown(divided(dec("1"), 3)), QStringLiteral("0.333333"));
        // divided takes an int, and both zero and a negative divisor give no value.
        QCOMPARE(shown(divided(dec("1"), 0)), QStringLiteral("none"));
        QCOMPARE(shown(divided(dec("1"), -1)), QStringLiteral("none"));
    }

    // The code comes from FORMAFARMA and UNIDADE together, and it is 0 when the two conflict or
    // neither is recognised.
    void pharmaceuticalUnits_data() {
        QTest::addColumn<QString>("form");  // FORMAFARMA
        QTest::addColumn<QString>("unit");  // UNIDADE
        QTest::addColumn<int>("code");
        QTest::newRow("cápsulas") << "CÁPSULAS" << "CAPS" << 2;
        QTest::newRow("capsula without a unit") << "capsula" << "" << 2;
        // Either field alone is enough: "capsula" with no unit, or "CAP" with no form, gives 2.
        QTest::newRow("the unit alone") << "" << "CAP" << 2;
        QTest::newRow("comprimidos in UN") << "COMPRIMIDOS" << "UN" << 3;
        QTest::newRow("CPR") << "CPR" << "CPR" << 3;
        // A capsule form paired with a tablet unit conflicts, so the code is 0.
        QTest::newRow("capsules or tablets?") << "CÁPSULAS" << "COMP" << 0;
        QTest::newRow("creme") << "CREME" << "G" << 1;
        QTest::newRow("gel in g") << "GEL" << "g" << 1;
        QTest::newRow("solução oral") << "SOLUÇÃO ORAL" << "ML" << 4;
        // "LOÇÃO CAPILAR" still gives 4, so matching "CAP" inside the form's text does not make it
        // a capsule.
        QTest::newRow("loção capilar is no capsule") << "LOÇÃO CAPILAR" << "ML" << 4;
        QTest::newRow("xarope in L") << "XAROPE" << "L" << 4;
        QTest::newRow("sachês in units") << "SACHÊ" << "UN" << 0;
        QTest::newRow("papel without a unit") << "PAPEL" << "" << 0;
        // FR converts to both g and mL, so a pomada in flasks is left undecided.
        QTest::newRow("pomada in flasks of either") << "POMADA" << "FR" << 0;
    }
    void pharmaceuticalUnits() {
        QFETCH(QString, form);
        QFETCH(QString, unit);
        QFETCH(int, code);
        // The shape is built inline as form, unit, a volume of 30, 1 capsule and 1 label, the same
        // field order used in dosages. stored joins form and unit with " / " even when one side is
        // empty, e.g. "capsula / ".
        const Coded<PharmaceuticalUnit> found = pharmaceuticalUnitOf({form, unit, dec("30"), 1, 1}, conversions);
        QCOMPARE(codeOf(found.value), code);
        QCOMPARE(found.stored, form + QStringLiteral(" / ") + unit);
    }

    // A formula's line as a sale gives it: quantity per unit × units is the
    // ledger's exit, line quantity × capsules × labels.
    void dosages_data() {
        QTest::addColumn<QString>("form");
        // The volume column is given as "amount unit" and split into its two parts when the shape
        // is built.
        QTest::addColumn<QString>("volume");  // VOLUMETOTAL and UNIDADE
        QTest::addColumn<int>("capsules");
        QTest::addColumn<int>("labels");
        QTest::addColumn<QString>("line");  // QDE and UNID
        QTest::addColumn<int>("unit");
        QTest::addColumn<QString>("perUnit");
        QTest::addColumn<QString>("units");
        // 2 mg is 0.002 g per capsule, and the units are capsules × labels = 60 × 1.
        QTest::newRow("60 capsules of 2 mg") << "CÁPSULAS" << "60 CAPS" << 60 << 1 << "2 MG" << 2 << "0.002000 g" << "60.000000";
        // 30 capsules × 2 labels = 60 units, and 0.5 mg is 0.0005 g per capsule.
        QTest::newRow("two pots of 30 capsules") << "CÁPSULAS" << "30 CAPS" << 30 << 2 << "0.5 MG" << 2 << "0.000500 g" << "60.000000";
        QTest::newRow("30 tablets") << "COMPRIMIDOS" << "30 UN" << 30 << 1 << "10 MG" << 3 << "0.010000 g" << "30.000000";
        // For a cream, the line is spread over the volume: 0.6 g / 30 g = 0.02 g per gram, and the
        // units are 30 × 1 label.
        QTest::newRow("30 g of cream with 600 mg") << "CREME" << "30 G" << 1 << 1 << "600 MG" << 1 << "0.020000 g" << "30.000000";
        // 0.5 g / 30 = 0.016667 after rounding; two labels make 60 units.
        QTest::newRow("two creams, not exact at 6 decimals") << "CREME" << "30 G" << 1 << 2 << "500 MG" << 1 << "0.016667 g" << "60.000000";
        QTest::newRow("100 mL of solution") << "SOLUÇÃO ORAL" << "100 ML" << 1 << 1 << "250 MG" << 4 << "0.002500 g" << "100.000000";
        // 0.1 L is converted to 100 mL first, so 0.25 g / 100 = 0.0025 g per mL, just as in the
        // row above.
        QTest::newRow("0.1 L of syrup") << "XAROPE" << "0.1 L" << 1 << 1 << "250 MG" << 4 << "0.002500 g" << "100.000000";
        // Even without a pharmaceutical unit, the line is divided over the 10 units of volume: 0.1
        // g / 10 = 0.01 g.
        QTest::newRow("sachês: no pharmaceutical unit") << "SACHÊ" << "10 UN" << 1 << 1 << "100 MG" << 0 << "0.010000 g" << "10.000000";
        // An unknown line unit is not divided: the per-unit amount keeps 2 with no unit, while the
        // units are still 60.
        QTest::newRow("a line unit of none") << "CÁPSULAS" << "60 CAPS" << 60 << 1 << "2 XX" << 2 << "2.000000 none" << "60.000000";
        // A zero volume gives zero per unit and zero units, not the "none" that quotient returns
        // for a zero divisor.
        QTest::newRow("a cream without its volume") << "CREME" << "0 G" << 1 << 1 << "600 MG" << 1 << "0.000000 g" << "0.000000";
    }
    void dosages() {
        QFETCH(QString, form);
        QFETCH(QString, volume);
        QFETCH(int, capsules);
        QFETCH(int, labels);
        QFETCH(QString, line);
        QFETCH(int, unit);
        QFETCH(QString, perUnit);
        QFETCH(QString, units);
        // section(u' ', 0, 0) is the number before the first blank and section(u' ', 1) is the
        // rest, so "60 CAPS" splits into 60 and "CAPS".
        const FormulaShape shape{form, volume.section(u' ', 1), dec(volume.section(u' ', 0, 0)), capsules, labels};
        // The line's quantity and unit are split the same way as the volume.
        const Dosage d = dosageOf(shape, dec(line.section(u' ', 0, 0)), line.section(u' ', 1), conversions);
        QCOMPARE(codeOf(d.pharmaceuticalUnit.value), unit);
        QCOMPARE(shown(d.perUnit), perUnit);
        QCOMPARE(d.units.withScale(6).toString(), units);
    }

    // ---- Windows

    void windowsOfRange_data() {
        // Windows start on from and run for seven days each, with the last one cut short at to;
        // eight days give a seven-day window and then a one-day window.
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("one day") << QDate(2026, 2, 1) << QDate(2026, 2, 1) << QStringList{"2026-02-01/2026-02-01"};
        QTest::newRow("seven days") << QDate(2026, 2, 1) << QDate(2026, 2, 7) << QStringList{"2026-02-01/2026-02-07"};
        QTest::newRow("eight days") << QDate(2026, 2, 1) << QDate(2026, 2, 8)
                                    << QStringList{"2026-02-01/2026-02-07", "2026-02-08/2026-02-08"};
        // Windows count days, not calendar months or years, so a range of thirteen days crossing a
        // month splits into seven days and six days.
        QTest::newRow("across a month") << QDate(2026, 1, 29) << QDate(2026, 2, 10)
                                        << QStringList{"2026-01-29/2026-02-04", "2026-02-05/2026-02-10"};
        QTest::newRow("across a year") << QDate(2025, 12, 28) << QDate(2026, 1, 5)
                                       << QStringList{"2025-12-28/2026-01-03", "2026-01-04/2026-01-05"};
        QTest::newRow("a leap February") << QDate(2028, 2, 25) << QDate(2028, 3, 4)
                                         << QStringList{"2028-02-25/2028-03-02", "2028-03-03/2028-03-04"};
        // A range whose end comes before its start gives no windows.
        QTest::newRow("backwards") << QDate(2026, 2, 7) << QDate(2026, 2, 1) << QStringList{};
    }
    void windowsOfRange() {
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(QStringList, expected);
        const std::vector<Window> found = windows(from, to);
        QCOMPARE(shown(found), expected);
        // daysTo between 0 and 6 means each window spans one to seven days, both ends included.
        for (const Window& w : found) QVERIFY(w.start.daysTo(w.end) >= 0 && w.start.daysTo(w.end) <= 6);
    }

    // Due windows cover the days after coveredUpTo up to the day before today; the day that is
    // still running is never included.
    void windowsDueOn_data() {
        QTest::addColumn<QDate>("coveredUpTo");
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QStringList>("expected");
        // When coveredUpTo is yesterday, no complete day is left uncovered, so nothing is due.
        QTest::newRow("the day after the inventory") << QDate(2026, 1, 31) << QDate(2026, 2, 1) << QStringList{};
        QTest::newRow("the first day after the inventory")
            << QDate(2026, 1, 31) << QDate(2026, 2, 2) << QStringList{"2026-02-01/2026-02-01"};
        QTest::newRow("a week since the last file") << QDate(2026, 2, 7) << QDate(2026, 2, 15) << QStringList{"2026-02-08/2026-02-14"};
        QTest::newRow("a week and a day") << QDate(2026, 2, 7) << QDate(2026, 2, 16)
                                          << QStringList{"2026-02-08/2026-02-14", "2026-02-15/2026-02-15"};
        // Twenty days since the last covered day are split into windows of seven, seven and five
        // days, the last ending the day before today.
        QTest::newRow("from the last day of a year")
            << QDate(2025, 12, 31) << QDate(2026, 1, 20)
            << QStringList{"2026-01-01/2026-01-07", "2026-01-08/2026-01-14", "2026-01-15/2026-01-19"};
        // A today earlier than coveredUpTo gives nothing instead of windows that run backwards.
        QTest::newRow("a clock behind the last file") << QDate(2026, 2, 7) << QDate(2026, 2, 5) << QStringList{};
        // A null coveredUpTo gives no windows at all.
        QTest::newRow("nothing written yet") << QDate() << QDate(2026, 2, 5) << QStringList{};
    }
    void windowsDueOn() {
        QFETCH(QDate, coveredUpTo);
        QFETCH(QDate, today);
        QFETCH(QStringList, expected);
        QCOMPARE(shown(windowsDue(coveredUpTo, today)), expected);
    }
};

// Generates main with a QCoreApplication rather than a GUI application. The moc include below is
// needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TstSngpcCodes)
#include "tst_sngpccodes.moc"
