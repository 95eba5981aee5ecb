-- Version 2: call lengths are numbers, and the database keeps its own facts.
--
-- TRAFFICTICKETS.TT_TIME accepts only a number (the call's length as a
-- fraction of a day) or nothing. SQLite cannot add a CHECK to an existing
-- table, so the table is rebuilt: created anew, filled, the old one dropped,
-- the new one renamed, its indexes made again. The definitions are the ones
-- of schema.sql.

-- Lengths that an earlier writer left as "h:mm:ss" text become the fraction
-- of a day they stand for, as every writer now stores them. Any other text
-- was no length (the traffic count read it as 0) and becomes NULL.
UPDATE TRAFFICTICKETS SET TT_TIME = (
  SELECT CASE
           WHEN t NOT GLOB '*[^0-9:]*' AND length(t) - length(replace(t, ':', '')) = 2
                AND h <> '' AND m <> '' AND s <> '' AND CAST(m AS INTEGER) < 60 AND CAST(s AS INTEGER) < 60
             THEN (CAST(h AS INTEGER) * 3600 + CAST(m AS INTEGER) * 60 + CAST(s AS INTEGER)) / 86400.0
         END
  FROM (SELECT t, substr(t, 1, instr(t, ':') - 1) AS h, substr(r, 1, instr(r, ':') - 1) AS m,
               substr(r, instr(r, ':') + 1) AS s
        FROM (SELECT t, substr(t, instr(t, ':') + 1) AS r
              FROM (SELECT trim(CAST(TT_TIME AS TEXT)) AS t))))
WHERE typeof(TT_TIME) NOT IN ('real', 'integer', 'null');

CREATE TABLE TRAFFICTICKETS_V2 (
  TT_SESID INTEGER DEFAULT 0,
  TT_DATASETID INTEGER DEFAULT 0,
  TT_CURLOC TEXT COLLATE NOCASE,
  TT_DURATION REAL DEFAULT 0,
  TT_CALLERLOC TEXT COLLATE NOCASE,
  TT_RECEIVLOC TEXT COLLATE NOCASE,
  TT_TIME REAL DEFAULT 0 CHECK (TT_TIME IS NULL OR typeof(TT_TIME) IN ('real', 'integer')),
  TT_SERVID INTEGER DEFAULT 0,
  TT_CAP_CALLER INTEGER DEFAULT 0,
  TT_CAP_CALLED INTEGER DEFAULT 0
);

-- In the order the rows were written.
INSERT INTO TRAFFICTICKETS_V2 (TT_SESID, TT_DATASETID, TT_CURLOC, TT_DURATION, TT_CALLERLOC, TT_RECEIVLOC,
                               TT_TIME, TT_SERVID, TT_CAP_CALLER, TT_CAP_CALLED)
  SELECT TT_SESID, TT_DATASETID, TT_CURLOC, TT_DURATION, TT_CALLERLOC, TT_RECEIVLOC,
         TT_TIME, TT_SERVID, TT_CAP_CALLER, TT_CAP_CALLED
  FROM TRAFFICTICKETS ORDER BY rowid;

DROP TABLE TRAFFICTICKETS;

ALTER TABLE TRAFFICTICKETS_V2 RENAME TO TRAFFICTICKETS;

CREATE INDEX IX_TICKETS_DATASET ON TRAFFICTICKETS (TT_DATASETID, TT_CALLERLOC, TT_RECEIVLOC);

CREATE INDEX IX_TICKETS_SERVICE ON TRAFFICTICKETS (TT_SESID, TT_SERVID);

-- The program's own facts about the database (see schema.sql).
CREATE TABLE DBINFO (
  DI_KEY TEXT COLLATE NOCASE PRIMARY KEY,
  DI_VALUE TEXT
);
