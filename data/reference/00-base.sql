-- What the program needs to start: the master language, the base session and
-- a first login.

INSERT INTO LANG (LA_ID, LA_NAME) VALUES (1, 'English');

-- The base session: public, never deleted, exported or sent.
INSERT INTO T_SESSION (SE_ID, SE_TIMESTAMP, SE_NAME, SE_STATUS, SE_YEAR, SE_OPNAME, SE_COUNTRYID,
                       SE_GCC, SE_TRAFFIC, SE_ACCOUNTANCY, SE_IsGSM, SE_UID)
VALUES (1, strftime('%Y-%m-%d %H:%M:%S', 'now', 'localtime'), 'Base', 0,
        CAST(strftime('%Y', 'now', 'localtime') AS INTEGER), '', 0, 1, 0, 2, 0, NULL);

-- The first login: Administrator and Responsible.
INSERT INTO USERS (U_ID, U_NAME, U_PASSWD, U_ADMIN, U_RESPONSIBLE) VALUES (1, 'admin', '', 1, 1);
