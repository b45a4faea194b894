#pragma once

#include "sngpc/document.h"

#include <QString>
#include <QStringView>

#include <optional>
#include <vector>

namespace quenzo::sngpc {

// The file's code lists from the texts the suite stores. Texts are compared
// by their key: accents off, upper case, letters and digits only ("crm-sp"
// and "CRM SP" are "CRMSP"). A text that maps to no code gives none, for the
// check to list: nothing is guessed.
QString codeKey(QStringView text);

// The prescription a list of Portaria 344 needs (COMPONEN.LISTA, "A1",
// "b2", "Lista C1"): A1-A3 notificação A, B1-B2 notificação B, C2-C3
// notificação especial, C1, C4 and C5 the receita de controle especial em 2
// vias. Other lists need none of these.
std::optional<PrescriptionType> prescriptionTypeOfList(QStringView list);
// The register's own prescription type (COMPONEN.TIPORECEITA, up to 10
// characters) when it is recognisable: a list ("B1"), the file's code ("2"),
// or a name: "A", "NOTIF A", "NRA", "AMARELA" (A); "B", "NOTIF B", "NRB",
// "AZUL" (B); "ESPECIAL", "NOTIF ESP", "NRE" (notificação especial); "RCE",
// "CE", "CONTROLE ESPECIAL", "2 VIAS" (receita de controle especial);
// "ANTIMICROBIANO", "ATM" (antimicrobiano). "C" and "BRANCA" name two kinds
// and are not recognised.
std::optional<PrescriptionType> prescriptionTypeOfRegister(QStringView tipoReceita);

// A controlled ingredient of a formula as the register describes it.
struct PrescribedComponent {
    QString tipoReceita;  // COMPONEN.TIPORECEITA
    QString list;         // COMPONEN.LISTA
};
// An ingredient's prescription: its TIPORECEITA when recognisable, else its list's.
std::optional<PrescriptionType> prescriptionTypeOf(const PrescribedComponent& component);
// A formula's prescription: the strictest its ingredients need (notificação
// A over B over notificação especial over the receitas em 2 vias); none when
// one of them needs none that is known. Stored: "lista B1", "listas B1, C1".
Coded<PrescriptionType> formulaPrescriptionType(const std::vector<PrescribedComponent>& components);
// Notificações (A, B, especial) carry a number; receitas em 2 vias do not.
bool needsNotificationNumber(PrescriptionType type);

// PEDIDOS.CONSELHOPROFISSIONAL: CRM, CRMV, CRO, CRF or RMS, alone or
// followed by a state ("CRM-SP", "crm/sp").
std::optional<QString> councilOf(QStringView stored);
// One of the 27 states, by its code or its name ("SP", "São Paulo").
std::optional<QString> ufOf(QStringView stored);
// PEDIDOS.TIPODOCUMENTO: the code itself ("2"), or the document's name or
// its usual abbreviation: "RG", "CI", "IDENTIDADE", "CARTEIRA DE IDENTIDADE"
// (2); "RNE", "RNM", "CIE" (11); "PASSAPORTE" (13); "CTPS", "CARTEIRA DE
// TRABALHO" (50); "CNPJ" (62); and the other names of the list written out.
// A CPF or a driving licence (CNH) is no document of the list: none.
std::optional<int> documentTypeOf(QStringView stored);
// PEDIDOS.ORGAOEXPEDIDOR: one of the list's issuers, alone or followed by a
// state ("SSP/SP"). DETRAN, among others, is not in the list: none.
std::optional<QString> issuerOf(QStringView stored);

// PERDAS.MOTIVO, free text: the code whose words it holds, accents and
// letter case aside (a word may be cut: "VENC." is "vencimento"):
//  1 furto, roubo              6 controle de qualidade, CQ, amostra, coleta
//  2 avaria, quebra, derramamento, danificado
//                              7 exclusão, Portaria
//  3 vencimento, vencido, validade, expirado
//                              8 desvio (de qualidade), contaminação
//  4 apreensão, Visa, vigilância, fiscalização
//                              9 fabricante, recall
//  5 processo, manipulação, pesagem
//                             10 devolução, fornecedor, distribuidora
// or the code itself. A text with words of two codes ("recolhimento",
// "devolução ao fabricante") or of none gives none.
std::optional<LossReason> lossReasonOf(QStringView motivo);

// PEDIFORM.USO_SNGPC: "1" or "H" human, "2" or "V" veterinary.
std::optional<Use> useOf(QStringView stored);
// COMPONEN.USOCONTINUO: "S" yes, "N" no, anything else unknown (written empty).
std::optional<bool> prolongedUseOf(QStringView stored);


}  // namespace quenzo::sngpc
