/*
 * Turns the texts the suite stores into values of the file's code lists. Every lookup first
 * reduces its text to a key with codeKey, which drops accents, upper-cases and keeps only letters
 * and digits, then finds that key in a table built once on first use. A key with no entry gives no
 * value, so the check can list it. Councils and issuers may carry a trailing state. Loss reasons
 * are read as word stems in free text, and a formula takes the strictest prescription of its
 * ingredients.
 */
#include "sngpc/codes.h"

#include <QHash>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <set>

namespace quenzo::sngpc {

using namespace Qt::Literals::StringLiterals;

namespace {

// Accents off and upper case, every other character kept.
QString folded(QStringView text) {
    // NFD splits an accented letter into its base letter and a combining mark, and the mark is
    // dropped, so "São" becomes "SAO". Spaces and punctuation stay, because lossReasonOf splits
    // words on them.
    QString out;
    for (QChar c : text.toString().normalized(QString::NormalizationForm_D))
        if (c.category() != QChar::Mark_NonSpacing) out += c;
    return out.toUpper();
}

template <typename T>
std::optional<T> lookUp(const QHash<QString, T>& table, const QString& key) {
    // Gives a copy of the value found, or none when the key is absent.
    const auto found = table.constFind(key);
    if (found == table.cend()) return std::nullopt;
    return *found;
}

// The strictness of a prescription: the stricter one is higher.
int strictness(PrescriptionType type) {
    // Used only to compare two types in formulaPrescriptionType; the numbers are an order, not the
    // file's codes.
    switch (type) {
    case PrescriptionType::NotificationA: return 4;
    case PrescriptionType::NotificationB: return 3;
    case PrescriptionType::SpecialNotification: return 2;
    case PrescriptionType::SpecialControl: return 1;
    case PrescriptionType::Antimicrobial: return 0;
    }
    // Reached only by a value outside the enumerators, which then ranks lowest.
    return 0;
}

// The 27 state codes, used both as ufOf's accepted codes and as the suffix codeOfList allows after
// a code.
const QStringList kUfs = {u"AC"_s, u"AL"_s, u"AM"_s, u"AP"_s, u"BA"_s, u"CE"_s, u"DF"_s, u"ES"_s, u"GO"_s,
                          u"MA"_s, u"MG"_s, u"MS"_s, u"MT"_s, u"PA"_s, u"PB"_s, u"PE"_s, u"PI"_s, u"PR"_s,
                          u"RJ"_s, u"RN"_s, u"RO"_s, u"RR"_s, u"RS"_s, u"SC"_s, u"SE"_s, u"SP"_s, u"TO"_s};

// The code of a list whose key is the code itself, or the code followed by
// a state; longer codes are tried first, so "CRMVSP" is CRMV.
std::optional<QString> codeOfList(const QStringList& codes, QStringView stored) {
    // An exact match returns at once, so a code that is also another code plus a state is never
    // split.
    const QString key = codeKey(stored);
    if (codes.contains(key)) return key;
    // The copy is sorted on every call; stable_sort keeps the list's order among codes of equal
    // length.
    QStringList longestFirst = codes;
    std::stable_sort(longestFirst.begin(), longestFirst.end(), [](const QString& a, const QString& b) { return a.size() > b.size(); });
    // A code matches only when what follows it is exactly a state: "crm/sp" gives key "CRMSP", CRM
    // leaves "SP", which is in kUfs, so the result is CRM. A code followed by anything else gives
    // none.
    for (const QString& code : longestFirst)
        if (key.startsWith(code) && kUfs.contains(key.mid(code.size()))) return code;
    return std::nullopt;
}

}  // namespace

QString codeKey(QStringView text) {
    // For example "crm-sp" and "CRM SP" both give "CRMSP".
    QString key;
    for (QChar c : folded(text))
        if (c.isLetterOrNumber()) key += c;
    return key;
}

std::optional<PrescriptionType> prescriptionTypeOfList(QStringView list) {
    static const QHash<QString, PrescriptionType> lists = {
        {u"A1"_s, PrescriptionType::NotificationA},       {u"A2"_s, PrescriptionType::NotificationA},
        {u"A3"_s, PrescriptionType::NotificationA},       {u"B1"_s, PrescriptionType::NotificationB},
        {u"B2"_s, PrescriptionType::NotificationB},       {u"C2"_s, PrescriptionType::SpecialNotification},
        {u"C3"_s, PrescriptionType::SpecialNotification}, {u"C1"_s, PrescriptionType::SpecialControl},
        {u"C4"_s, PrescriptionType::SpecialControl},      {u"C5"_s, PrescriptionType::SpecialControl},
    };
    QString key = codeKey(list);
    // "Lista C1" becomes "LISTAC1" and then "C1"; lists absent from the table, and any other text,
    // give none.
    if (key.startsWith(u"LISTA")) key.remove(0, 5);
    return lookUp(lists, key);
}

std::optional<PrescriptionType> prescriptionTypeOfRegister(QStringView tipoReceita) {
    static const QHash<QString, PrescriptionType> names = [] {
        QHash<QString, PrescriptionType> t;
        auto add = [&](PrescriptionType type, std::initializer_list<const char16_t*> keys) {
            for (const char16_t* k : keys) t.insert(QString::fromUtf16(k), type);
        };
        add(PrescriptionType::SpecialControl, {u"1", u"RCE", u"CE", u"CONTROLEESPECIAL", u"2VIAS", u"RECEITA2VIAS"});
        add(PrescriptionType::NotificationB, {u"2", u"B", u"NOTIFB", u"NRB", u"AZUL", u"RECEITAB"});
        add(PrescriptionType::SpecialNotification, {u"3", u"ESPECIAL", u"NOTIFESP", u"NRE"});
        add(PrescriptionType::NotificationA, {u"4", u"A", u"NOTIFA", u"NRA", u"AMARELA", u"RECEITAA"});
        add(PrescriptionType::Antimicrobial, {u"5", u"ANTIMICROBIANO", u"ANTIMICROB", u"ATM"});
        return t;
    }();
    // The list form is tried first, so "B1" gives notificação B before the names table is
    // consulted.
    if (const auto type = prescriptionTypeOfList(tipoReceita)) return type;
    // The names table also takes the file's codes "1" to "5", which equal the enum values.
    return lookUp(names, codeKey(tipoReceita));
}

std::optional<PrescriptionType> prescriptionTypeOf(const PrescribedComponent& component) {
    // A recognised TIPORECEITA wins even when the ingredient's list would need a stricter
    // prescription.
    if (const auto type = prescriptionTypeOfRegister(component.tipoReceita)) return type;
    return prescriptionTypeOfList(component.list);
}

Coded<PrescriptionType> formulaPrescriptionType(const std::vector<PrescribedComponent>& components) {
    Coded<PrescriptionType> out;
    QStringList lists;
    // An empty formula starts incomplete, so it gets no value.
    bool complete = !components.empty();
    for (const PrescribedComponent& c : components) {
        // Lists are trimmed and kept once each, in first-seen order; a blank one is named "sem
        // lista".
        const QString list = c.list.trimmed().isEmpty() ? QStringLiteral("sem lista") : c.list.trimmed();
        if (!lists.contains(list)) lists << list;
        const auto type = prescriptionTypeOf(c);
        // One unrecognised ingredient clears the value after the loop, whatever the others need.
        // Ingredients of lists B1 and C1 rank 3 and 1, so the formula needs notificação B and is
        // stored as "listas B1, C1".
        if (!type) complete = false;
        else if (!out.value || strictness(*type) > strictness(*out.value)) out.value = type;
    }
    if (!complete) out.value.reset();
    out.stored = lists.isEmpty()     ? QStringLiteral("sem componente controlado")
                 : lists.size() > 1 ? QStringLiteral("listas ") + lists.join(QStringLiteral(", "))
                                    : QStringLiteral("lista ") + lists.front();
    return out;
}

bool needsNotificationNumber(PrescriptionType type) {
    // Antimicrobial and SpecialControl prescriptions need no number.
    return type == PrescriptionType::NotificationA || type == PrescriptionType::NotificationB ||
           type == PrescriptionType::SpecialNotification;
}

std::optional<QString> councilOf(QStringView stored) {
    static const QStringList councils = {u"CRM"_s, u"CRMV"_s, u"CRO"_s, u"CRF"_s, u"RMS"_s};
    return codeOfList(councils, stored);
}

std::optional<QString> ufOf(QStringView stored) {
    static const QHash<QString, QString> names = {
        {u"ACRE"_s, u"AC"_s},          {u"ALAGOAS"_s, u"AL"_s},        {u"AMAZONAS"_s, u"AM"_s},
        {u"AMAPA"_s, u"AP"_s},         {u"BAHIA"_s, u"BA"_s},          {u"CEARA"_s, u"CE"_s},
        {u"DISTRITOFEDERAL"_s, u"DF"_s}, {u"ESPIRITOSANTO"_s, u"ES"_s}, {u"GOIAS"_s, u"GO"_s},
        {u"MARANHAO"_s, u"MA"_s},      {u"MINASGERAIS"_s, u"MG"_s},    {u"MATOGROSSODOSUL"_s, u"MS"_s},
        {u"MATOGROSSO"_s, u"MT"_s},    {u"PARA"_s, u"PA"_s},           {u"PARAIBA"_s, u"PB"_s},
        {u"PERNAMBUCO"_s, u"PE"_s},    {u"PIAUI"_s, u"PI"_s},          {u"PARANA"_s, u"PR"_s},
        {u"RIODEJANEIRO"_s, u"RJ"_s},  {u"RIOGRANDEDONORTE"_s, u"RN"_s}, {u"RONDONIA"_s, u"RO"_s},
        {u"RORAIMA"_s, u"RR"_s},       {u"RIOGRANDEDOSUL"_s, u"RS"_s}, {u"SANTACATARINA"_s, u"SC"_s},
        {u"SERGIPE"_s, u"SE"_s},       {u"SAOPAULO"_s, u"SP"_s},       {u"TOCANTINS"_s, u"TO"_s},
    };
    const QString key = codeKey(stored);
    // The name table is keyed without spaces or accents: "São Paulo" becomes "SAOPAULO" and gives
    // SP. Mato Grosso and Mato Grosso do Sul are separate exact keys, so neither shadows the
    // other.
    if (kUfs.contains(key)) return key;
    return lookUp(names, key);
}

std::optional<int> documentTypeOf(QStringView stored) {
    static const QHash<QString, int> names = [] {
        QHash<QString, int> t;
        auto add = [&](int code, std::initializer_list<const char16_t*> keys) {
            // Each code's own number also maps to it, so "2" gives 2. Numbers never added, such as
            // 3, give none.
            t.insert(QString::number(code), code);
            for (const char16_t* k : keys) t.insert(QString::fromUtf16(k), code);
        };
        add(1, {u"CARTEIRADEREGISTROPROFISSIONAL", u"REGISTROPROFISSIONAL"});
        add(2, {u"RG", u"CI", u"IDENTIDADE", u"CARTEIRADEIDENTIDADE", u"CEDULADEIDENTIDADE", u"REGISTROGERAL"});
        add(4, {u"PEDIDODEAUTORIZACAODETRABALHO"});
        add(5, {u"CERTIDAODENASCIMENTO"});
        add(6, {u"CERTIDAODECASAMENTO"});
        add(7, {u"CERTIFICADODERESERVISTA", u"RESERVISTA"});
        add(8, {u"CARTAPATENTE"});
        add(10, {u"CERTIFICADODEDISPENSADEINCORPORACAO", u"CDI"});
        add(11, {u"CARTEIRADEIDENTIDADEDOESTRANGEIRO", u"RNE", u"RNM", u"CRNM", u"CIE"});
        add(13, {u"PASSAPORTE"});
        add(14, {u"PROTOCOLODAPOLICIAFEDERAL"});
        add(19, {u"INSCRICAOESTADUAL", u"IE"});
        add(20, {u"INSCRICAOMUNICIPAL", u"IM"});
        add(21, {u"ALVARASANITARIOMUNICIPAL", u"LICENCASANITARIAMUNICIPAL"});
        add(22, {u"ALVARASANITARIOESTADUAL", u"LICENCASANITARIAESTADUAL"});
        add(38, {u"AFE", u"AUTORIZACAODEFUNCIONAMENTO", u"AUTORIZACAODEFUNCIONAMENTODEEMPRESA"});
        add(39, {u"AE", u"AUTORIZACAOESPECIAL", u"AUTORIZACAOESPECIALDEFUNCIONAMENTO"});
        add(40, {u"AUTORIZACAOESPECIALSIMPLIFICADA"});
        add(50, {u"CTPS", u"CARTEIRADETRABALHO", u"CARTEIRADETRABALHOEPREVIDENCIASOCIAL"});
        add(62, {u"CNPJ"});
        return t;
    }();
    return lookUp(names, codeKey(stored));
}

std::optional<QString> issuerOf(QStringView stored) {
    static const QStringList issuers = {
        u"CRA"_s,   u"CRE"_s,   u"CREA"_s,  u"CRF"_s,   u"DGPC"_s,  u"DPF"_s,   u"IDAMP"_s,   u"IFP"_s,   u"IN"_s,
        u"JUNTA"_s, u"MAER"_s,  u"MEX"_s,   u"MM"_s,    u"OAB"_s,   u"SEJSP"_s, u"SES"_s,     u"SESP"_s,  u"SJS"_s,
        u"SJTC"_s,  u"SSIPT"_s, u"SSP"_s,   u"VACIV"_s, u"VAMEN"_s, u"PM"_s,    u"ITB"_s,     u"CRM"_s,   u"CBM"_s,
        u"DIC"_s,   u"CFP"_s,   u"CRO"_s,   u"COREN"_s, u"CFN"_s,   u"MRE"_s,   u"CRCI"_s,    u"CRB"_s,   u"CRN"_s,
        u"CFE"_s,   u"CRC"_s,   u"CRP"_s,   u"CRQ"_s,   u"ANVISA"_s, u"GOVEST"_s, u"PREF"_s,  u"CRBM"_s,  u"IPF"_s,
        u"CREFITO"_s, u"CRMV"_s, u"MTE"_s,  u"CRFA"_s,  u"CORECON"_s, u"SDS"_s, u"SRF"_s,
    };
    // "SSP/SP" becomes "SSPSP"; SSP followed by the state SP gives SSP.
    return codeOfList(issuers, stored);
}

std::optional<LossReason> lossReasonOf(QStringView motivo) {
    // Each reason's phrases: words, each of which starts with its stem,
    // one after the other once the small words are left out.
    static const std::vector<std::pair<LossReason, std::vector<QStringList>>> phrases = {
        {LossReason::Theft, {{u"FURT"_s}, {u"ROUB"_s}}},
        {LossReason::Damage, {{u"AVARI"_s}, {u"QUEBR"_s}, {u"DERRAM"_s}, {u"DANIFIC"_s}}},
        {LossReason::Expiry, {{u"VENC"_s}, {u"VALIDADE"_s}, {u"EXPIR"_s}}},
        {LossReason::Seizure, {{u"APREEN"_s}, {u"VISA"_s}, {u"VIGILANCIA"_s}, {u"FISCALIZ"_s}}},
        {LossReason::ProcessLoss, {{u"PROCESS"_s}, {u"MANIPUL"_s}, {u"PESAG"_s}}},
        {LossReason::QualityControlSample, {{u"CONTROLE"_s, u"QUALIDADE"_s}, {u"CQ"_s}, {u"AMOSTR"_s}, {u"COLETA"_s}}},
        {LossReason::ExcludedFromLists, {{u"EXCLUS"_s}, {u"PORTARIA"_s}}},
        {LossReason::QualityDeviation, {{u"DESVIO"_s}, {u"CONTAMIN"_s}}},
        {LossReason::ManufacturerRecall, {{u"FABRICANT"_s}, {u"RECALL"_s}}},
        {LossReason::ReturnToSupplier, {{u"DEVOL"_s}, {u"FORNECEDOR"_s}, {u"DISTRIBUI"_s}}},
    };
    static const QStringList smallWords = {u"A"_s,  u"O"_s,  u"AO"_s, u"E"_s,   u"DE"_s,   u"DA"_s,  u"DO"_s,
                                           u"DAS"_s, u"DOS"_s, u"NO"_s, u"NA"_s, u"PELA"_s, u"PELO"_s, u"P"_s};
    static const QRegularExpression nonWord(QStringLiteral("[^\\w]+"), QRegularExpression::UseUnicodePropertiesOption);

    // Codes 1 to 10 equal the enum values, so the cast needs no table. A numeric key outside that
    // range gives none without trying any words.
    const QString key = codeKey(motivo);
    bool number = false;
    const int code = key.toInt(&number);
    if (number) return code >= 1 && code <= 10 ? std::optional(static_cast<LossReason>(code)) : std::nullopt;

    // \w also matches the underscore, so a lone "_" may survive the split and is removed with the
    // small words.
    QStringList words = folded(motivo).split(nonWord, Qt::SkipEmptyParts);
    words.removeIf([](const QString& w) { return smallWords.contains(w) || w == u"_"; });
    std::set<LossReason> found;
    for (const auto& [reason, list] : phrases)
        for (const QStringList& phrase : list)
            for (qsizetype i = 0; i + phrase.size() <= words.size(); ++i) {
                bool match = true;
                for (qsizetype j = 0; j < phrase.size() && match; ++j) match = words[i + j].startsWith(phrase[j]);
                if (match) found.insert(reason);
            }
    // Every reason found is collected, and exactly one is required. "Devolução ao fabricante" hits
    // both ReturnToSupplier and ManufacturerRecall, so it gives none.
    if (found.size() != 1) return std::nullopt;
    return *found.begin();
}

std::optional<Use> useOf(QStringView stored) {
    static const QHash<QString, Use> uses = {{u"1"_s, Use::Human},       {u"H"_s, Use::Human},
                                             {u"HUMANO"_s, Use::Human},  {u"2"_s, Use::Veterinary},
                                             {u"V"_s, Use::Veterinary},  {u"VETERINARIO"_s, Use::Veterinary}};
    return lookUp(uses, codeKey(stored));
}

std::optional<bool> prolongedUseOf(QStringView stored) {
    // Only the single letters match, so "SIM" or "NAO" give none.
    const QString key = codeKey(stored);
    if (key == u"S") return true;
    if (key == u"N") return false;
    return std::nullopt;
}

}  // namespace quenzo::sngpc
