#include "routines/forms.h"

#include "data/datamodules.h"
#include "routines/deadline.h"
#include "routines/routinecontext.h"

#include <QDate>
#include <QHash>

namespace quenzo::routines {

namespace {

QString formOf(const QString& object) {
    static const QHash<QString, QString> forms = {
        {rvprjctBspoCapa.name, QStringLiteral("Formulário I - Identificação")},
        {rvprjctBSPOAquiT.name, QStringLiteral("Formulário III - Balanço de Aquisições")},
        {rvprjctBSPOAquiA.name, QStringLiteral("Formulário III - Balanço de Aquisições")},
        {rvprjctBSPOESt.name, QStringLiteral("Formulário II - Balanço Completo de Entradas e Saídas")},
        {rvprjctBSPOESAn.name, QStringLiteral("Formulário II - Balanço Completo de Entradas e Saídas")},
        {rvprjctBSPOESA.name, QStringLiteral("Formulário II - Balanço Completo de Entradas e Saídas")},
        {rvprjctEstDet.name, QStringLiteral("Estoque Detalhado")},
    };
    return forms.value(object, object);
}

}  // namespace

reports::DocumentInfo formInfo(RoutineContext& ctx, const QString& form) {
    const QString& loja = ctx.run.loja;
    const data::ResultRows record = ctx.dm.connection.query(
        QStringLiteral("Select FIRMA, ANUALTRIMESTRAL, EXERCICIO, TRIMESTRE from DADOSGER where CGC = ?"), {loja});
    QString firma, period;
    if (!record.rows.empty()) {
        const data::Row& r = record.rows[0];
        firma = r[0].toString();
        const FilingPeriod p = filingPeriod(QDate::currentDate(), r[1].toString(), r[2].toString(), r[3].toString());
        period = p.annual() ? QStringLiteral("ano de %1").arg(p.year) : QStringLiteral("%1º trimestre de %2").arg(p.quarter).arg(p.year);
    }
    reports::DocumentInfo info;
    QStringList title = {form};
    if (!period.isEmpty()) title << period;
    title << QStringLiteral("CNPJ ") + loja;
    info.title = title.join(QStringLiteral(" - "));
    info.subject = firma.isEmpty() ? form : form + QStringLiteral(" de ") + firma;
    QStringList keywords = {QStringLiteral("CNPJ ") + loja};
    if (!period.isEmpty()) keywords << period;
    keywords << form;
    info.keywords = keywords.join(QStringLiteral("; "));
    info.author = firma;
    return info;
}

void runForm(RoutineContext& ctx, const reports::ReportObject& object, const QString& reportName) {
    ctx.reports.setDocumentInfo(formInfo(ctx, formOf(object.name)));
    ctx.reports.run(object, reportName);
}

}  // namespace quenzo::routines
