-- The station's work-area database: only the reporting period. Create it
-- with DEFAULT CHARACTER SET WIN1252. Like suite.sql, this script is also the
-- module's description of the table.

CREATE TABLE PERIODO (
    DATAINICIAL DATE,
    DATAFINAL   DATE,
    HORAINICIAL TIME,
    HORAFINAL   TIME,
    CHAVE       VARCHAR(1),
    ESTACAO     VARCHAR(2),
    NPEDIDO     INTEGER,
    NFORMULA    INTEGER,
    VALORTOTAL  DECIMAL(15,8),
    VALORTOTAL2 DECIMAL(15,8)
);
