// The check of a window before its file is written: each finding on the
// fixture window with one thing changed, the lots' stock walked through the
// window, the stock carried from the inventory, and the inventory's own check.

#include "sngpc/check.h"
#include "sngpcfixture.h"

#include <QTest>

using namespace quenzo;
using namespace quenzo::sngpc;
using namespace quenzo::test;

// Tests the window and inventory checks by starting from the fixture's window or inventory,
// changing one thing, and comparing the finding texts in order. Each data-driven slot's `_data`
// twin builds rows that pair a `MovementChange` lambda (and, for the stock walk, a starting
// `Stock`) with the expected texts. The test slot copies `sampleWindow()`, applies the change, and
// runs `checkWindow` against that stock. `stockCarried` and `inventory` instead call `stockOf`,
// `applyMovements` and `checkInventory` directly. `Stock` is registered as a metatype so it can be
// a QTest data column.
Q_DECLARE_METATYPE(quenzo::sngpc::Stock)

namespace {

// Keeps only each finding's text, in the order `checkWindow` or `checkInventory` returned them, so
// every comparison checks both wording and order.
QStringList texts(const std::vector<Finding>& findings) {
    QStringList out;
    for (const Finding& f : findings) out << f.text();
    return out;
}

// Builds a stock holding a single lot: its key from `lotKey`, and the amount parsed from the
// decimal string, always in grams.
Stock stockOfLot(const LotRef& lot, const char* grams) { return {{lotKey(lot), {dec(grams), Unit::Gram}}}; }

// Enough of the fixture's lot that no exit runs short.
Stock plenty() { return stockOfLot(clonazepamLot(), "100"); }

// Each finding starts with the description of the fixture's source it belongs to. These constants
// are those descriptions for the entry, the sale, the transfer and the loss. The entry shows its
// invoice date, the 2nd, not the day it was received.
const QString kEntry = QStringLiteral("Nota fiscal 000123 de 02/02/2026 (DISTRIBUIDORA ALFA)");
const QString kSale = QStringLiteral("Pedido 01.1234 de 05/02/2026, fórmula 1");
const QString kTransfer = QStringLiteral("Transferência, nota fiscal 456 de 06/02/2026");
const QString kLoss = QStringLiteral("Perda 01.57 de 07/02/2026");
// Suffix closing every "exit larger than the lot's stock" finding; the stock-walk rows append it
// to the shortage text.
const QString kShortOf = QStringLiteral(" — confira o lote informado e as entradas do lote (compras) antes dessa data");

}  // namespace

// QtTest runs the private slots in order, and feeds each slot from the rows of the `_data` slot of
// the same name.
class TstSngpcCheck : public QObject {
    Q_OBJECT

private slots:
    // Same source fields for every row; only the kind changes, and the kind chooses which fields
    // the description uses. For example, an order uses "01", 1234 and formula 2, while a purchase
    // uses invoice "77" and the trimmed supplier. The kind travels as an `int` column and is cast
    // back in `sources`.
    void sources_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("expected");
        QTest::newRow("order") << int(Source::Kind::Order) << "Pedido 01.1234 de 05/02/2026, fórmula 2, CLONAZEPAM";
        QTest::newRow("purchase") << int(Source::Kind::Purchase) << "Nota fiscal 77 de 05/02/2026 (ALFA), CLONAZEPAM";
        QTest::newRow("transfer") << int(Source::Kind::Transfer) << "Transferência, nota fiscal 77 de 05/02/2026, CLONAZEPAM";
        QTest::newRow("loss") << int(Source::Kind::Loss) << "Perda 01.1234 de 05/02/2026, CLONAZEPAM";
        QTest::newRow("stock") << int(Source::Kind::Stock) << "Inventário de 05/02/2026, CLONAZEPAM";
        QTest::newRow("the file") << int(Source::Kind::None) << "Arquivo, CLONAZEPAM";
    }
    void sources() {
        QFETCH(int, kind);
        QFETCH(QString, expected);
        // Fields in order: kind, "01", 1234, formula 2, invoice "77", supplier "ALFA " with a
        // trailing space, component, date. The expected "(ALFA)" shows that the supplier is
        // trimmed.
        const Source s{Source::Kind(kind), QStringLiteral("01"), 1234, 2, QStringLiteral("77"), QStringLiteral("ALFA "),
                       QStringLiteral("CLONAZEPAM"), feb(5)};
        QCOMPARE(s.describe(), expected);
    }

    // Each finding from one change to a window that has none; a lot held in
    // plenty, so that only the change shows.
    void findings_data() {
        QTest::addColumn<MovementChange>("change");
        QTest::addColumn<QStringList>("expected");

        // The fixture window with no change gives no findings, and every other row relies on that:
        // whatever it expects comes from its one change.
        QTest::newRow("nothing changed") << MovementChange([](MovementFile&) {}) << QStringList{};
        QTest::newRow("the pharmacy's CNPJ") << MovementChange([](MovementFile& f) { f.cnpj = QStringLiteral("12.345.678/0001-96"); })
                                             << QStringList{"Arquivo: CNPJ do estabelecimento \"12.345.678/0001-96\" inválido — "
                                                            "corrija o CNPJ no cadastro do estabelecimento (Configurar)"};
        // A CPF of one repeated digit has to be refused on that ground, because its check digits
        // are consistent under the usual mod-11 rule.
        QTest::newRow("a CPF of one repeated digit")
            << MovementChange([](MovementFile& f) { f.cpf = QStringLiteral("111.111.111-11"); })
            << QStringList{"Arquivo: CPF do farmacêutico que transmite \"111.111.111-11\" inválido — "
                           "informe o CPF do farmacêutico responsável pela conta que envia o arquivo"};
        // The 1st to the 8th is eight days counted inclusively, one more than the seven a window
        // may span.
        QTest::newRow("eight days") << MovementChange([](MovementFile& f) { f.end = feb(8); })
                                    << QStringList{"Arquivo: período de 01/02/2026 a 08/02/2026 não é de 1 a 7 dias seguidos — "
                                                   "gere os arquivos por janelas de até 7 dias"};
        // A DCB of only a space counts as absent, the same as an empty one.
        QTest::newRow("a purchase without its DCB")
            << MovementChange([](MovementFile& f) { f.entries[0].lines[0].lot.dcb = QStringLiteral(" "); })
            << QStringList{kEntry + ", CLONAZEPAM: DCB ausente — informe o DCB do componente no cadastro de componentes"};
        // Only the DCB finding appears: no shortage is reported for this sale, although the key
        // "2236" holds no stock under `plenty()`, which holds "02236". So an exit whose DCB is
        // malformed is left out of the stock walk.
        QTest::newRow("a sale's DCB of 4 digits: no stock walked for it")
            << MovementChange([](MovementFile& f) { f.sales[0].substances[0].lot.dcb = QStringLiteral("2236"); })
            << QStringList{kSale + ", CLONAZEPAM: DCB \"2236\" não tem 5 dígitos — corrija o DCB do componente no cadastro de "
                                   "componentes (com os zeros à esquerda)"};
        QTest::newRow("a loss without its lot") << MovementChange([](MovementFile& f) { f.losses[0].line.lot.lot.clear(); })
                                                << QStringList{kLoss + ", CLONAZEPAM: lote não informado — informe LOTE na perda"};
        QTest::newRow("a lot of 21 characters")
            << MovementChange([](MovementFile& f) { f.entries[0].lines[0].lot.lot = QStringLiteral("ABCDEFGHIJKLMNOPQRSTU"); })
            << QStringList{kEntry + ", CLONAZEPAM: lote \"ABCDEFGHIJKLMNOPQRSTU\" tem mais de 20 caracteres — corrija LOTE na compra"};
        // An invoice-level finding: its prefix has no component name, and a CNPJ of only spaces
        // counts as absent.
        QTest::newRow("a supplier registered without its CNPJ")
            << MovementChange([](MovementFile& f) { f.entries[0].invoice.originCnpj = QStringLiteral("   "); })
            << QStringList{kEntry + ": CNPJ do fornecedor ausente — informe o CNPJ do fornecedor no cadastro de fornecedores"};
        // This differs from the fixture's supplier only in the last digit. The `stockWalk` row
        // giving "61190096000192" finds no fault, so this one fails on the check digit alone.
        QTest::newRow("a lot's supplier with a wrong check digit")
            << MovementChange([](MovementFile& f) { f.sales[0].substances[0].lot.supplierCnpj = QStringLiteral("61190096000193"); })
            << QStringList{kSale + ", CLONAZEPAM: CNPJ do fornecedor do lote \"61190096000193\" inválido — informe o CNPJ do "
                                   "fornecedor no cadastro de fornecedores"};
        QTest::newRow("an invoice number with letters") << MovementChange([](MovementFile& f) {
            // Both the invoice number and the source's invoice are changed, so the prefix shows
            // NF20 and `kEntry` no longer matches.
            f.entries[0].invoice.number = f.entries[0].source.invoice = QStringLiteral("NF20");
        }) << QStringList{"Nota fiscal NF20 de 02/02/2026 (DISTRIBUIDORA ALFA): número da nota fiscal \"NF20\" não é um número "
                          "de 1 a 9 dígitos — corrija NOTAFISCAL na compra"};
        QTest::newRow("an invoice number of 10 digits") << MovementChange([](MovementFile& f) {
            // Only the invoice number changes here; the source still describes invoice 456, so the
            // prefix stays `kTransfer`.
            f.transfers[0].invoice.number = QStringLiteral("1234567890");
        }) << QStringList{kTransfer + ": número da nota fiscal \"1234567890\" não é um número de 1 a 9 dígitos — corrija o número "
                                      "da nota de transferência"};
        QTest::newRow("a B1 prescription without its notification")
            << MovementChange([](MovementFile& f) { f.sales[0].notificationNumber = QStringLiteral(" "); })
            << QStringList{kSale + ": receita sem número de notificação (lista B1) — informe NUMERONOTIFICACAO na fórmula"};
        // A special-control prescription (list C1) needs no notification number, so clearing it
        // gives no finding.
        QTest::newRow("a receita em 2 vias has no notification") << MovementChange([](MovementFile& f) {
            f.sales[0].prescriptionType = {PrescriptionType::SpecialControl, QStringLiteral("lista C1")};
            f.sales[0].notificationNumber.clear();
        }) << QStringList{};
        // An unrecognized type reports the raw text it was read from, in parentheses.
        QTest::newRow("a prescription of no known type") << MovementChange([](MovementFile& f) {
            f.sales[0].prescriptionType = {std::nullopt, QStringLiteral("listas B1, sem lista")};
        }) << QStringList{kSale + ": tipo de receituário não identificado (listas B1, sem lista) — informe LISTA ou TIPORECEITA "
                                  "dos componentes no cadastro de componentes"};
        QTest::newRow("a notification of 11 characters")
            << MovementChange([](MovementFile& f) { f.sales[0].notificationNumber = QStringLiteral("SP123456789"); })
            << QStringList{kSale + ": número de notificação \"SP123456789\" tem mais de 10 caracteres — corrija NUMERONOTIFICACAO "
                                   "na fórmula"};
        QTest::newRow("a sale without its prescription's date")
            << MovementChange([](MovementFile& f) { f.sales[0].prescriptionDate = {}; })
            << QStringList{kSale + ": data da prescrição ausente — informe DATAPRESCRICAO na fórmula"};
        QTest::newRow("a council outside the list")
            << MovementChange([](MovementFile& f) { f.sales[0].prescriber.council = {std::nullopt, QStringLiteral("CRN")}; })
            << QStringList{kSale + ": conselho profissional \"CRN\" fora da lista do SNGPC — corrija CONSELHOPROFISSIONAL no pedido: "
                                   "CRM, CRMV, CRO, CRF ou RMS"};
        QTest::newRow("a council's state outside the list")
            << MovementChange([](MovementFile& f) { f.sales[0].prescriber.uf = {std::nullopt, QStringLiteral("XX")}; })
            << QStringList{kSale + ": UF do conselho \"XX\" fora da lista do SNGPC — corrija UFCONSELHO no pedido"};
        QTest::newRow("a prescriber without registration")
            << MovementChange([](MovementFile& f) { f.sales[0].prescriber.registration.clear(); })
            << QStringList{kSale + ": número de registro do prescritor ausente — informe CRM no pedido"};
        // An empty raw value is still quoted, as "".
        QTest::newRow("a use of none") << MovementChange([](MovementFile& f) { f.sales[0].use = {std::nullopt, QString()}; })
                                       << QStringList{kSale + ": uso \"\" fora da lista do SNGPC — informe USO_SNGPC na fórmula: "
                                                              "1 humano, 2 veterinário"};
        // The buyer is reached through `->`; the raw "CPF" is refused because it is not among the
        // SNGPC document types.
        QTest::newRow("a buyer identified by CPF")
            << MovementChange([](MovementFile& f) { f.sales[0].buyer->documentType = {std::nullopt, QStringLiteral("CPF")}; })
            << QStringList{kSale + ": tipo de documento do comprador \"CPF\" fora da lista do SNGPC — corrija TIPODOCUMENTO no "
                                   "pedido (RG, passaporte, CTPS...)"};
        QTest::newRow("a document issued by DETRAN")
            << MovementChange([](MovementFile& f) { f.sales[0].buyer->issuer = {std::nullopt, QStringLiteral("DETRAN")}; })
            << QStringList{kSale + ": órgão expedidor do documento \"DETRAN\" fora da lista do SNGPC — corrija ORGAOEXPEDIDOR no "
                                   "pedido (SSP, DPF...)"};
        // 0.0000004 g is above zero, yet it is reported out of range and printed at six decimals
        // as 0,000000.
        QTest::newRow("nothing in each capsule")
            << MovementChange([](MovementFile& f) { f.sales[0].substances[0].perUnit.amount = dec("0.0000004"); })
            << QStringList{kSale + ", CLONAZEPAM: quantidade por unidade farmacotécnica 0,000000 g fora da faixa do SNGPC (maior "
                                   "que 0 e menor que 1000000000) — corrija QDE do componente na fórmula"};
        // The upper bound is exclusive: exactly 10000 units is already out of range.
        QTest::newRow("10,000 capsules") << MovementChange([](MovementFile& f) { f.sales[0].substances[0].units = dec("10000"); })
                                         << QStringList{kSale + ", CLONAZEPAM: quantidade de unidades farmacotécnicas 10000,000000 "
                                                                "fora da faixa do SNGPC (maior que 0 e menor que 10000) — confira "
                                                                "QDECAPSULAS, QDEROTULOS, VOLUMETOTAL e UNIDADE da fórmula"};
        QTest::newRow("sachês") << MovementChange([](MovementFile& f) {
            f.sales[0].substances[0].pharmaceuticalUnit = {std::nullopt, QStringLiteral("SACHÊ / UN")};
        }) << QStringList{kSale + ", CLONAZEPAM: forma farmacêutica \"SACHÊ / UN\" não é cápsula, comprimido, grama nem mililitro — "
                                  "corrija FORMAFARMA e UNIDADE da fórmula"};
        QTest::newRow("a purchase in flasks") << MovementChange([](MovementFile& f) {
            f.entries[0].lines[0].quantity = {dec("10"), {std::nullopt, QStringLiteral("FR")}};
        }) << QStringList{kEntry + ", CLONAZEPAM: unidade \"FR\" não se converte em grama, mililitro nem unidade — cadastre em "
                                   "CONVUNID a conversão de FR para G, ML ou UN"};
        // Quantities bought have a different bound from the amount per unit (below 1000000 rather
        // than 1000000000), and 1000000 g itself is refused.
        QTest::newRow("a ton bought") << MovementChange([](MovementFile& f) { f.entries[0].lines[0].quantity = grams("1000000"); })
                                      << QStringList{kEntry + ", CLONAZEPAM: quantidade 1000000,000000 g fora da faixa do SNGPC (maior "
                                                              "que 0 e menor que 1000000) — corrija QUANTIDADE e UNIDADE na compra"};
        QTest::newRow("a loss of no reason")
            << MovementChange([](MovementFile& f) { f.losses[0].reason = {std::nullopt, QStringLiteral("SUMIU")}; })
            << QStringList{kLoss + ": motivo \"SUMIU\" não corresponde a um motivo de perda do SNGPC — escreva em MOTIVO um destes: "
                                   "furto/roubo, avaria, vencimento, apreensão pela Visa, perda no processo, controle de qualidade, "
                                   "exclusão da Portaria 344, desvio de qualidade, recolhimento do fabricante, devolução ao fornecedor"};
        // A sale on the 8th falls outside the window of the 1st to the 7th. `plenty()` still
        // covers it, so the date is the only finding.
        QTest::newRow("a sale of another window") << MovementChange([](MovementFile& f) { f.sales[0].date = feb(8); })
                                                  << QStringList{kSale + ": data da venda 08/02/2026 fora do período do arquivo "
                                                                         "(01/02/2026 a 07/02/2026) — o movimento pertence ao "
                                                                         "arquivo de outro período"};
        QTest::newRow("a transfer to a wrong CNPJ")
            << MovementChange([](MovementFile& f) { f.transfers[0].invoice.destinationCnpj = QStringLiteral("98765432000199"); })
            << QStringList{kTransfer + ": CNPJ de destino \"98765432000199\" inválido — corrija o CNPJ na nota de transferência"};
        // The lot's stock is in grams, so an exit in mL cannot be taken from it. The finding names
        // the lot by code and zero-padded DCB.
        QTest::newRow("a loss in mL of a lot held in grams") << MovementChange([](MovementFile& f) {
            f.losses[0].line.quantity = {dec("0.5"), {Unit::Millilitre, QStringLiteral("ML")}};
        }) << QStringList{kLoss + ", CLONAZEPAM: lote \"CLZ2601\" (DCB 02236) em mL, mas o estoque do lote está em g — use para o "
                                  "componente a mesma unidade do estoque do lote"};
        // The changes are made losses-first, but the findings follow the file: file-level first,
        // then entries, sales and losses.
        QTest::newRow("several at once, in the file's order") << MovementChange([](MovementFile& f) {
            f.losses[0].reason = {std::nullopt, QStringLiteral("?")};
            f.sales[0].prescriber.name.clear();
            f.entries[0].lines[0].lot.lot.clear();
            f.cpf.clear();
        }) << QStringList{"Arquivo: CPF do farmacêutico que transmite ausente — informe o CPF do farmacêutico responsável pela "
                          "conta que envia o arquivo",
                          kEntry + ", CLONAZEPAM: lote não informado — informe LOTE na compra",
                          kSale + ": nome do prescritor ausente — informe MEDICO no pedido",
                          kLoss + ": motivo \"?\" não corresponde a um motivo de perda do SNGPC — escreva em MOTIVO um destes: "
                                  "furto/roubo, avaria, vencimento, apreensão pela Visa, perda no processo, controle de qualidade, "
                                  "exclusão da Portaria 344, desvio de qualidade, recolhimento do fabricante, devolução ao fornecedor"};
    }
    void findings() {
        QFETCH(MovementChange, change);
        QFETCH(QStringList, expected);
        // Each row starts from a fresh copy of the fixture window, so no change leaks into the
        // next row.
        MovementFile f = sampleWindow();
        change(f);
        // `plenty()` holds 100 g of the lot, enough that no exit runs short; only the changed
        // field can produce a finding.
        QCOMPARE(texts(checkWindow(f, plenty())), expected);
    }

    // The lot's stock through the window: 10 g received on the 3rd, 0.12 g
    // dispensed on the 5th, 1 g transferred on the 6th, 0.5 g lost on the 7th.
    void stockWalk_data() {
        QTest::addColumn<MovementChange>("change");
        QTest::addColumn<Stock>("atStart");
        QTest::addColumn<QStringList>("expected");
        // The sale's 0.12 g set against an empty lot; several rows below expect this finding.
        const QString saleShort = kSale + ", CLONAZEPAM: saída de 0,120000 g do lote \"CLZ2601\" (DCB 02236) maior que o estoque do "
                                          "lote no dia (0,000000 g)" + kShortOf;
        // Starting from no stock: the 10 g received on the 3rd covers all three exits (0.12 + 1 +
        // 0.5 = 1.62 g).
        QTest::newRow("bought before it is dispensed") << MovementChange([](MovementFile&) {}) << Stock{} << QStringList{};
        // On the same day, entries are applied before exits, so the 10 g received on the 5th
        // covers the sale that day.
        QTest::newRow("received the day it is dispensed: entries first")
            << MovementChange([](MovementFile& f) { f.entries[0].received = feb(5); }) << Stock{} << QStringList{};
        // Only the sale runs short. The 10 g arriving on the 6th then covers the transfer (1 g)
        // and the loss (0.5 g).
        QTest::newRow("dispensed the day before it is received")
            << MovementChange([](MovementFile& f) { f.entries[0].received = feb(6); }) << Stock{} << QStringList{saleShort};
        // Without the entry, only the starting stock can feed the three exits.
        const MovementChange noEntry = [](MovementFile& f) { f.entries.clear(); };
        // 1.62 g is exactly the exits' sum; ending at zero is allowed.
        QTest::newRow("exactly the stock") << noEntry << stockOfLot(clonazepamLot(), "1.62") << QStringList{};
        // 1.619999 − 0.12 − 1 leaves 0.499999 g, which is short of the 0.5 g loss by a millionth.
        QTest::newRow("a millionth short")
            << noEntry << stockOfLot(clonazepamLot(), "1.619999")
            << QStringList{kLoss + ", CLONAZEPAM: saída de 0,500000 g do lote \"CLZ2601\" (DCB 02236) maior que o estoque do lote no "
                                   "dia (0,499999 g)" + kShortOf};
        // 1 − 0.12 leaves 0.88 g; the 1 g transfer is reported and not subtracted. The loss's 0.5
        // g is then taken from the 0.88 g, so only one finding appears.
        QTest::newRow("an exit the stock does not cover is not taken")
            << noEntry << stockOfLot(clonazepamLot(), "1")
            << QStringList{kTransfer + ", CLONAZEPAM: saída de 1,000000 g do lote \"CLZ2601\" (DCB 02236) maior que o estoque do lote "
                                       "no dia (0,880000 g)" + kShortOf};
        // Stock is kept per lot: 100 g of CLZ2512 covers nothing in CLZ2601, so each exit meets 0
        // g.
        QTest::newRow("another lot's stock does not count")
            << noEntry << stockOfLot({QStringLiteral("02236"), QStringLiteral("CLZ2512"), kDistributor}, "100")
            << QStringList{saleShort,
                           kTransfer + ", CLONAZEPAM: saída de 1,000000 g do lote \"CLZ2601\" (DCB 02236) maior que o estoque do "
                                       "lote no dia (0,000000 g)" + kShortOf,
                           kLoss + ", CLONAZEPAM: saída de 0,500000 g do lote \"CLZ2601\" (DCB 02236) maior que o estoque do lote "
                                   "no dia (0,000000 g)" + kShortOf};
        // The sale's supplier CNPJ is given as bare digits, while the stock is keyed from the
        // fixture lot. No finding means `lotKey` treats both spellings as one lot.
        QTest::newRow("the lot written with punctuation is the same lot") << MovementChange([](MovementFile& f) {
            f.entries.clear();
            f.sales[0].substances[0].lot.supplierCnpj = QStringLiteral("61190096000192");
        }) << stockOfLot(clonazepamLot(), "1.62") << QStringList{};
    }
    void stockWalk() {
        QFETCH(MovementChange, change);
        // Unlike `findings`, each row gives its own starting stock instead of `plenty()`.
        QFETCH(Stock, atStart);
        QFETCH(QStringList, expected);
        MovementFile f = sampleWindow();
        change(f);
        QCOMPARE(texts(checkWindow(f, atStart)), expected);
    }

    // The authority's stock: the inventory, then each window's movements.
    void stockCarried() {
        InventoryFile inventory = sampleInventory();
        inventory.lots.push_back(inventory.lots.front());  // a lot given twice counts twice
        // Adds up the inventory's lines per lot key, then `applyMovements` takes the window's
        // entries and exits from that total.
        Stock stock = stockOf(inventory);
        applyMovements(stock, sampleWindow());
        // Two lots: the one from the inventory and CLZ2601, which appears only in the window's
        // movements.
        QCOMPARE(stock.size(), std::size_t(2));
        const LotStock held = stock.at(lotKey(clonazepamLot()));
        // CLZ2601 had no inventory stock: 10 received − 0.12 − 1 − 0.5 = 8.38 g. `withScale(6)`
        // fixes six decimals so the string does not depend on each amount's own scale.
        QCOMPARE(held.amount.withScale(6).toString(), QStringLiteral("8.380000"));
        QCOMPARE(held.unit, Unit::Gram);
        // 5 g is the sum of the two identical inventory lines for the front lot.
        QCOMPARE(stock.at(lotKey(inventory.lots.front().lot)).amount.withScale(6).toString(), QStringLiteral("5.000000"));
    }

    void inventory() {
        // The fixture inventory has no findings, so each text below comes from the added lines.
        QCOMPARE(texts(checkInventory(sampleInventory())), QStringList{});
        InventoryFile twice = sampleInventory();
        twice.lots.push_back(twice.lots.front());
        twice.lots.push_back(twice.lots.front());
        // The third line loses its DCB and gets zero grams. Only the second line shares the first
        // line's key, so the duplicate is reported once.
        twice.lots.back().lot.dcb.clear();
        twice.lots.back().quantity = grams("0");
        // In line order: the second line's duplicate, then the third line's missing DCB and its
        // zero quantity, since the range excludes 0.
        QCOMPARE(texts(checkInventory(twice)),
                 (QStringList{"Inventário de 31/01/2026, CLONAZEPAM: lote \"CLZ2512\" (DCB 02236) informado mais de uma vez — some o "
                              "estoque do lote numa linha só",
                              "Inventário de 31/01/2026, CLONAZEPAM: DCB ausente — informe o DCB do componente no cadastro de componentes",
                              "Inventário de 31/01/2026, CLONAZEPAM: quantidade 0,000000 g fora da faixa do SNGPC (maior que 0 e menor "
                              "que 1000000) — corrija o estoque do lote"}));
    }
};

// The `.moc` include is needed because the `Q_OBJECT` class is declared in this .cpp file; the
// test runs without a GUI application.
QTEST_GUILESS_MAIN(TstSngpcCheck)
#include "tst_sngpccheck.moc"
