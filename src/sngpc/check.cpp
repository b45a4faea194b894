#include "sngpc/check.h"

#include "sngpc/codes.h"
#include "sngpc/identifiers.h"
#include "sngpc/units.h"
#include "sngpc/windows.h"
#include "sngpc/writer.h"

#include "platform/text.h"

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>

namespace quenzo::sngpc {

QString Finding::text() const { return source.describe() + QStringLiteral(": ") + problem + QStringLiteral(" — ") + fix; }

LotKey lotKey(const LotRef& lot) { return {digitsOnly(lot.dcb), fileText(lot.lot), digitsOnly(lot.supplierCnpj)}; }

namespace {

constexpr qint64 kMicro = 1000000;

// The schema's exclusive upper bounds of quantities.
constexpr qint64 kQuantityBound = 1000000;          // quantidadeInsumo, quantidadeInsumoPerda
constexpr qint64 kPerUnitBound = 1000000000;        // quantidadeDeInsumoPorUnidadeFarmacotecnica
constexpr qint64 kUnitsBound = 10000;               // quantidadeDeUnidadesFarmacotecnicas

QString day(const QDate& d) { return formatDateTime(u"dd/mm/yyyy", d); }

// A quantity as the module writes numbers: "0,030000".
QString shown(const data::Decimal& d) {
    try {
        return d.withScale(6).toString().replace(u'.', u',');
    } catch (const data::ConversionError&) {
        return d.toString().replace(u'.', u',');
    }
}

QString shown(const Quantity& q) {
    return shown(q.amount) + u' ' + (q.unit.value ? unitName(*q.unit.value) : q.unit.stored.trimmed());
}

QString quoted(const QString& text) { return u'"' + text.trimmed() + u'"'; }

// A quantity at the file's six decimals in millionths; none beyond 18 digits.
std::optional<qint64> micro(const data::Decimal& d) {
    try {
        return d.withScale(6).units;
    } catch (const data::ConversionError&) {
        return std::nullopt;
    }
}

bool inRange(const data::Decimal& d, qint64 bound) {
    const auto m = micro(d);
    return m && *m > 0 && *m < bound * kMicro;
}

// Where the suite keeps a movement's lot, by the kind of movement.
QString lotPlace(Source::Kind kind) {
    switch (kind) {
    case Source::Kind::Order: return QStringLiteral("LOTE do componente na fórmula (COMPEDID)");
    case Source::Kind::Purchase: return QStringLiteral("LOTE na compra");
    case Source::Kind::Transfer: return QStringLiteral("o lote na transferência");
    case Source::Kind::Loss: return QStringLiteral("LOTE na perda");
    case Source::Kind::Stock:
    case Source::Kind::None: break;
    }
    return QStringLiteral("o lote no estoque");
}

bool isDcb(const QString& digits) {
    return digits.size() == 5 && std::all_of(digits.cbegin(), digits.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// A lot the authority can keep a stock of.
bool identified(const LotRef& lot) {
    const QString number = fileText(lot.lot);
    return isDcb(digitsOnly(lot.dcb)) && !number.isEmpty() && number.size() <= 20 && validCnpj(digitsOnly(lot.supplierCnpj));
}

class Checker {
public:
    std::vector<Finding> findings;

    void add(const Source& source, const QString& component, const QString& problem, const QString& fix) {
        Source s = source;
        if (!component.isEmpty()) s.component = component;
        findings.push_back({s, problem, fix});
    }

    void cnpj(const Source& s, const QString& component, const QString& what, const QString& stored, const QString& fix) {
        const QString digits = digitsOnly(stored);
        if (digits.isEmpty()) add(s, component, what + QStringLiteral(" ausente"), fix);
        else if (!validCnpj(digits)) add(s, component, QStringLiteral("%1 %2 inválido").arg(what, quoted(stored)), fix);
    }

    void header(const QString& cnpj, const QString& cpf) {
        this->cnpj({}, {}, QStringLiteral("CNPJ do estabelecimento"), cnpj,
                   QStringLiteral("corrija o CNPJ no cadastro do estabelecimento (Configurar)"));
        const QString digits = digitsOnly(cpf);
        if (!validCpf(digits))
            add({}, {}, digits.isEmpty() ? QStringLiteral("CPF do farmacêutico que transmite ausente")
                                         : QStringLiteral("CPF do farmacêutico que transmite %1 inválido").arg(quoted(cpf)),
                QStringLiteral("informe o CPF do farmacêutico responsável pela conta que envia o arquivo"));
    }

    void window(const MovementFile& f) {
        if (!f.start.isValid() || !f.end.isValid() || f.end < f.start || f.start.daysTo(f.end) >= kWindowDays)
            add({}, {}, QStringLiteral("período de %1 a %2 não é de 1 a 7 dias seguidos").arg(day(f.start), day(f.end)),
                QStringLiteral("gere os arquivos por janelas de até 7 dias"));
    }

    void dated(const MovementFile& f, const Source& s, const QDate& date, const QString& what) {
        if (!date.isValid()) add(s, {}, what + QStringLiteral(" ausente"), QStringLiteral("informe a data no movimento"));
        else if (date < f.start || date > f.end)
            add(s, {}, QStringLiteral("%1 %2 fora do período do arquivo (%3 a %4)").arg(what, day(date), day(f.start), day(f.end)),
                QStringLiteral("o movimento pertence ao arquivo de outro período"));
    }

    void lot(const Source& s, const QString& component, const LotRef& lot) {
        const QString dcb = digitsOnly(lot.dcb);
        if (dcb.isEmpty())
            add(s, component, QStringLiteral("DCB ausente"), QStringLiteral("informe o DCB do componente no cadastro de componentes"));
        else if (!isDcb(dcb))
            add(s, component, QStringLiteral("DCB %1 não tem 5 dígitos").arg(quoted(lot.dcb)),
                QStringLiteral("corrija o DCB do componente no cadastro de componentes (com os zeros à esquerda)"));
        const QString number = fileText(lot.lot);
        if (number.isEmpty())
            add(s, component, QStringLiteral("lote não informado"), QStringLiteral("informe ") + lotPlace(s.kind));
        else if (number.size() > 20)
            add(s, component, QStringLiteral("lote %1 tem mais de 20 caracteres").arg(quoted(lot.lot)),
                QStringLiteral("corrija ") + lotPlace(s.kind));
        cnpj(s, component, QStringLiteral("CNPJ do fornecedor do lote"), lot.supplierCnpj,
             QStringLiteral("informe o CNPJ do fornecedor no cadastro de fornecedores"));
    }

    void unit(const Source& s, const QString& component, const Coded<Unit>& unit) {
        if (!unit.value)
            add(s, component,
                QStringLiteral("unidade %1 não se converte em grama, mililitro nem unidade").arg(quoted(unit.stored)),
                QStringLiteral("cadastre em CONVUNID a conversão de %1 para G, ML ou UN").arg(unit.stored.trimmed()));
    }

    void quantity(const Source& s, const QString& component, const data::Decimal& amount, const QString& shownAmount,
                  qint64 bound, const QString& what, const QString& fix) {
        if (!inRange(amount, bound))
            add(s, component,
                QStringLiteral("%1 %2 fora da faixa do SNGPC (maior que 0 e menor que %3)").arg(what, shownAmount, QString::number(bound)),
                fix);
    }

    void line(const Source& s, const IngredientLine& l, const QString& fix) {
        lot(s, l.component, l.lot);
        quantity(s, l.component, l.quantity.amount, shown(l.quantity), kQuantityBound, QStringLiteral("quantidade"), fix);
        unit(s, l.component, l.quantity.unit);
    }

    void invoice(const Source& s, const Invoice& i, const QString& numberFix, const QString& origin, const QString& originFix, const QString& destination,
                 const QString& destinationFix) {
        static const QRegularExpression nineDigits(QStringLiteral("^[1-9][0-9]{0,8}$"));
        if (!nineDigits.match(invoiceNumber(i.number)).hasMatch())
            add(s, {}, QStringLiteral("número da nota fiscal %1 não é um número de 1 a 9 dígitos").arg(quoted(i.number)),
                numberFix);
        if (!i.date.isValid()) add(s, {}, QStringLiteral("data da nota fiscal ausente"), QStringLiteral("informe a data da nota fiscal"));
        cnpj(s, {}, origin, i.originCnpj, originFix);
        cnpj(s, {}, destination, i.destinationCnpj, destinationFix);
    }

    void entry(const MovementFile& f, const Entry& e) {
        invoice(e.source, e.invoice, QStringLiteral("corrija NOTAFISCAL na compra"), QStringLiteral("CNPJ do fornecedor"), QStringLiteral("informe o CNPJ do fornecedor no cadastro de fornecedores"),
                QStringLiteral("CNPJ de destino"), QStringLiteral("corrija o CNPJ no cadastro do estabelecimento (Configurar)"));
        for (const IngredientLine& l : e.lines) line(e.source, l, QStringLiteral("corrija QUANTIDADE e UNIDADE na compra"));
        dated(f, e.source, e.received, QStringLiteral("data de recebimento"));
    }

    void transfer(const MovementFile& f, const Transfer& t) {
        const QString fix = QStringLiteral("corrija o CNPJ na nota de transferência");
        invoice(t.source, t.invoice, QStringLiteral("corrija o número da nota de transferência"), QStringLiteral("CNPJ de origem"), fix, QStringLiteral("CNPJ de destino"), fix);
        for (const IngredientLine& l : t.lines) line(t.source, l, QStringLiteral("corrija a quantidade na transferência"));
        dated(f, t.source, t.date, QStringLiteral("data da transferência"));
    }

    void loss(const MovementFile& f, const Loss& l) {
        if (!l.reason.value)
            add(l.source, {}, QStringLiteral("motivo %1 não corresponde a um motivo de perda do SNGPC").arg(quoted(l.reason.stored)),
                QStringLiteral("escreva em MOTIVO um destes: furto/roubo, avaria, vencimento, apreensão pela Visa, perda no processo, "
                               "controle de qualidade, exclusão da Portaria 344, desvio de qualidade, recolhimento do fabricante, "
                               "devolução ao fornecedor"));
        line(l.source, l.line, QStringLiteral("corrija QUANTIDADE e UNIDADE na perda"));
        dated(f, l.source, l.date, QStringLiteral("data da perda"));
    }

    void text(const Source& s, const QString& value, int maxLength, const QString& what, const QString& column) {
        const QString t = fileText(value);
        if (t.isEmpty()) add(s, {}, what + QStringLiteral(" ausente"), QStringLiteral("informe ") + column);
        else if (t.size() > maxLength)
            add(s, {}, QStringLiteral("%1 %2 tem mais de %3 caracteres").arg(what, quoted(value)).arg(maxLength),
                QStringLiteral("corrija ") + column);
    }

    template <typename T>
    void coded(const Source& s, const Coded<T>& c, const QString& what, const QString& fix) {
        if (!c.value) add(s, {}, QStringLiteral("%1 %2 fora da lista do SNGPC").arg(what, quoted(c.stored)), fix);
    }

    void sale(const MovementFile& f, const Sale& sale) {
        const Source& s = sale.source;
        if (!sale.prescriptionType.value)
            add(s, {}, QStringLiteral("tipo de receituário não identificado (%1)").arg(sale.prescriptionType.stored),
                QStringLiteral("informe LISTA ou TIPORECEITA dos componentes no cadastro de componentes"));
        else if (needsNotificationNumber(*sale.prescriptionType.value) && fileText(sale.notificationNumber).isEmpty())
            add(s, {}, QStringLiteral("receita sem número de notificação (%1)").arg(sale.prescriptionType.stored),
                QStringLiteral("informe NUMERONOTIFICACAO na fórmula"));
        if (fileText(sale.notificationNumber).size() > 10)
            add(s, {}, QStringLiteral("número de notificação %1 tem mais de 10 caracteres").arg(quoted(sale.notificationNumber)),
                QStringLiteral("corrija NUMERONOTIFICACAO na fórmula"));
        if (!sale.prescriptionDate.isValid())
            add(s, {}, QStringLiteral("data da prescrição ausente"), QStringLiteral("informe DATAPRESCRICAO na fórmula"));

        const Prescriber& p = sale.prescriber;
        text(s, p.name, 100, QStringLiteral("nome do prescritor"), QStringLiteral("MEDICO no pedido"));
        text(s, p.registration, 30, QStringLiteral("número de registro do prescritor"), QStringLiteral("CRM no pedido"));
        coded(s, p.council, QStringLiteral("conselho profissional"),
              QStringLiteral("corrija CONSELHOPROFISSIONAL no pedido: CRM, CRMV, CRO, CRF ou RMS"));
        coded(s, p.uf, QStringLiteral("UF do conselho"), QStringLiteral("corrija UFCONSELHO no pedido"));
        coded(s, sale.use, QStringLiteral("uso"), QStringLiteral("informe USO_SNGPC na fórmula: 1 humano, 2 veterinário"));

        if (sale.buyer) {
            const Buyer& b = *sale.buyer;
            text(s, b.name, 100, QStringLiteral("nome do comprador"), QStringLiteral("NOME no pedido"));
            coded(s, b.documentType, QStringLiteral("tipo de documento do comprador"),
                  QStringLiteral("corrija TIPODOCUMENTO no pedido (RG, passaporte, CTPS...)"));
            text(s, b.documentNumber, 30, QStringLiteral("número do documento do comprador"), QStringLiteral("NUMDOCUMENTO no pedido"));
            coded(s, b.issuer, QStringLiteral("órgão expedidor do documento"),
                  QStringLiteral("corrija ORGAOEXPEDIDOR no pedido (SSP, DPF...)"));
            coded(s, b.uf, QStringLiteral("UF de emissão do documento"), QStringLiteral("corrija UFEMISSAODOCUMENTO no pedido"));
        }
        if (sale.patient) {
            text(s, sale.patient->name, 100, QStringLiteral("nome do paciente"), QStringLiteral("PACIENTE no pedido"));
            if (sale.patient->age < 0 || sale.patient->age > 999)
                add(s, {}, QStringLiteral("idade do paciente %1 fora da faixa (0 a 999)").arg(sale.patient->age),
                    QStringLiteral("corrija a idade do paciente"));
            if (fileText(sale.patient->cid).size() > 4)
                add(s, {}, QStringLiteral("CID %1 tem mais de 4 caracteres").arg(quoted(sale.patient->cid)),
                    QStringLiteral("corrija o CID do paciente"));
        }

        for (const SaleSubstance& sub : sale.substances) {
            lot(s, sub.component, sub.lot);
            quantity(s, sub.component, sub.perUnit.amount, shown(sub.perUnit), kPerUnitBound,
                     QStringLiteral("quantidade por unidade farmacotécnica"), QStringLiteral("corrija QDE do componente na fórmula"));
            unit(s, sub.component, sub.perUnit.unit);
            if (!sub.pharmaceuticalUnit.value)
                add(s, sub.component,
                    QStringLiteral("forma farmacêutica %1 não é cápsula, comprimido, grama nem mililitro").arg(quoted(sub.pharmaceuticalUnit.stored)),
                    QStringLiteral("corrija FORMAFARMA e UNIDADE da fórmula"));
            quantity(s, sub.component, sub.units, shown(sub.units), kUnitsBound, QStringLiteral("quantidade de unidades farmacotécnicas"),
                     QStringLiteral("confira QDECAPSULAS, QDEROTULOS, VOLUMETOTAL e UNIDADE da fórmula"));
        }
        dated(f, s, sale.date, QStringLiteral("data da venda"));
    }

    // The lots' stock walked through a window: entries of a day before its
    // exits; an exit the stock does not cover is listed and not taken.
    void walk(const MovementFile& f, Stock& stock, bool listing) {
        struct Move {
            QDate date;
            bool exit = false;
            const Source* source = nullptr;
            QString component;
            LotRef lot;
            Quantity quantity;
        };
        std::vector<Move> moves;
        for (const Entry& e : f.entries)
            for (const IngredientLine& l : e.lines) moves.push_back({e.received, false, &e.source, l.component, l.lot, l.quantity});
        for (const Sale& s : f.sales)
            for (const SaleSubstance& sub : s.substances)
                if (const auto taken = product(sub.perUnit.amount, sub.units))
                    moves.push_back({s.date, true, &s.source, sub.component, sub.lot, {*taken, sub.perUnit.unit}});
        for (const Transfer& t : f.transfers)
            for (const IngredientLine& l : t.lines) moves.push_back({t.date, true, &t.source, l.component, l.lot, l.quantity});
        for (const Loss& l : f.losses) moves.push_back({l.date, true, &l.source, l.line.component, l.line.lot, l.line.quantity});
        std::stable_sort(moves.begin(), moves.end(), [](const Move& a, const Move& b) {
            return a.date != b.date ? a.date < b.date : !a.exit && b.exit;
        });

        for (const Move& m : moves) {
            const auto amount = micro(m.quantity.amount);
            if (!m.quantity.unit.value || !amount || *amount <= 0 || !identified(m.lot)) continue;  // listed as such
            const Unit unit = *m.quantity.unit.value;
            const LotKey key = lotKey(m.lot);
            const QString lotName = QStringLiteral("lote %1 (DCB %2)").arg(quoted(m.lot.lot), key.dcb);
            auto held = stock.find(key);
            if (held != stock.end() && held->second.unit != unit) {
                if (listing)
                    add(*m.source, m.component,
                        QStringLiteral("%1 em %2, mas o estoque do lote está em %3").arg(lotName, unitName(unit), unitName(held->second.unit)),
                        QStringLiteral("use para o componente a mesma unidade do estoque do lote"));
                continue;
            }
            const qint64 before = held == stock.end() ? 0 : held->second.amount.withScale(6).units;
            if (m.exit && *amount > before) {
                if (listing)
                    add(*m.source, m.component,
                        QStringLiteral("saída de %1 %2 do %3 maior que o estoque do lote no dia (%4 %2)")
                            .arg(shown(data::Decimal{*amount, 6}), unitName(unit), lotName, shown(data::Decimal{before, 6})),
                        QStringLiteral("confira o lote informado e as entradas do lote (compras) antes dessa data"));
                continue;
            }
            stock[key] = {data::Decimal{m.exit ? before - *amount : before + *amount, 6}, unit};
        }
    }
};

}  // namespace

Stock stockOf(const InventoryFile& inventory) {
    Stock stock;
    for (const IngredientLine& l : inventory.lots) {
        const auto amount = micro(l.quantity.amount);
        if (!l.quantity.unit.value || !amount) continue;
        LotStock& s = stock[lotKey(l.lot)];
        s.unit = *l.quantity.unit.value;
        s.amount = data::Decimal{s.amount.withScale(6).units + *amount, 6};
    }
    return stock;
}

void applyMovements(Stock& stock, const MovementFile& file) { Checker().walk(file, stock, false); }

std::vector<Finding> checkWindow(const MovementFile& file, const Stock& atStart) {
    Checker c;
    c.header(file.cnpj, file.cpf);
    c.window(file);
    for (const Entry& e : file.entries) c.entry(file, e);
    for (const Sale& s : file.sales) c.sale(file, s);
    for (const Transfer& t : file.transfers) c.transfer(file, t);
    for (const Loss& l : file.losses) c.loss(file, l);
    Stock stock = atStart;
    c.walk(file, stock, true);
    return c.findings;
}

std::vector<Finding> checkInventory(const InventoryFile& inventory) {
    Checker c;
    c.header(inventory.cnpj, inventory.cpf);
    const Source source{Source::Kind::Stock, {}, 0, 0, {}, {}, {}, inventory.date};
    if (!inventory.date.isValid())
        c.add({}, {}, QStringLiteral("data do inventário ausente"), QStringLiteral("informe a data do estoque"));
    std::map<LotKey, int> seen;
    for (const IngredientLine& l : inventory.lots) {
        c.line(source, l, QStringLiteral("corrija o estoque do lote"));
        if (++seen[lotKey(l.lot)] == 2)
            c.add(source, l.component, QStringLiteral("lote %1 (DCB %2) informado mais de uma vez").arg(quoted(l.lot.lot), digitsOnly(l.lot.dcb)),
                  QStringLiteral("some o estoque do lote numa linha só"));
    }
    return c.findings;
}

}  // namespace quenzo::sngpc
