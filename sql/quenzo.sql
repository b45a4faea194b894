-- The module's own table in the suite database, created by the module when
-- missing; the suite's tables are never altered. One row per store: what
-- the SNGPC files already sent say, so that the next movement file starts
-- the day after the last one, without gap or overlap.
CREATE TABLE QUENZOSNGPC (
    CNPJ           VARCHAR(14) NOT NULL,
    DATAINVENTARIO DATE,
    ULTIMAJANELA   DATE,
    CPFTRANSMISSOR VARCHAR(11),
    CONSTRAINT PK_QUENZOSNGPC PRIMARY KEY (CNPJ)
);
