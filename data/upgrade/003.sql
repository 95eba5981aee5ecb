-- Version 3: the data sets of a session's tickets are found without reading
-- the tickets. The ticket lists, Save As and Delete walk this index from one
-- data set to the next. The definition is the one of schema.sql.

CREATE INDEX IX_TICKETS_SESSION ON TRAFFICTICKETS (TT_SESID, TT_DATASETID, TT_CURLOC);
